// Fixture of the text editor's tests: the toolkit installed headless, documents built
// from and read back as lists of lines, an editor record driven without its window
// (keys and queued keys run to the end), and the start-up cursor reset per test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/zo_texteditor.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/zo_texted.h"

using Lines = std::vector<std::string>;

inline zo_ttexteditor *makedoc(const Lines &lines)
{
    zo_ttexteditor *d = zo_winbox_texteditornew();
    for (const std::string &l : lines)
        zo_winbox_texteditorinsertline(d, l.c_str(), -1, -1, -1);
    return d;
}

inline Lines linesof(zo_ttexteditor *d)
{
    zo_winbox_texteditorcrunch(d, 0);
    Lines out;
    for (int32_t i = 0; i < zo_winbox_texteditorgetnbline(d); i++) {
        char *t = nullptr;
        zo_winbox_texteditorgetline(d, &t, nullptr, nullptr, i);
        out.push_back(t ? t : "");
    }
    return out;
}

inline zo_ttexteditorentry entryof(zo_ttexteditor *d, int32_t i)
{
    zo_ttexteditorentry e{0, 0};
    zo_winbox_texteditorgetline(d, nullptr, &e.attribute, &e.picture, i);
    return e;
}

class TextedTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;
    zo_ttexted e{};
    bool begun = false;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        zo_winbox_texteditorsetstartupcursor(0, 0);
        ptr_twinbox->texteditorscroll[0] = ptr_twinbox->texteditorscroll[1] = 0;
        zo_texted_clearclip();
    }
    void TearDown() override
    {
        if (begun) {
            zo_texted_end(&e);
            zo_winbox_texteditorfree(e.document);
        }
        zo_texted_clearclip();
    }

    // An editor on the lines with the cursor at (column, line).
    void open(const Lines &lines, int32_t column = 0, int32_t line = 0, int32_t options = 0)
    {
        zo_winbox_texteditorsetstartupcursor(column, line);
        zo_texted_begin(&e, makedoc(lines), 80, 20, options);
        begun = true;
        zo_texted_clamp(&e);
    }
    // Each key, then whatever it queued.
    void keys(const std::vector<int32_t> &codes)
    {
        for (int32_t k : codes) {
            zo_texted_key(&e, k);
            drain();
        }
    }
    void type(const std::string &text)
    {
        for (unsigned char c : text)
            keys({c});
    }
    void drain()
    {
        while (!zo_texted_queueempty(&e))
            if (int32_t k = zo_texted_next(&e, 0))
                zo_texted_key(&e, k);
    }
    void block(int32_t column, int32_t line)
    {
        e.anchorcolumn = column;
        e.anchorline = line;
    }
    static int32_t column() { return ptr_twinbox->texteditorstartupcursor[0]; }
    static int32_t line() { return ptr_twinbox->texteditorstartupcursor[1]; }
    Lines text() { return linesof(e.document); }
};
