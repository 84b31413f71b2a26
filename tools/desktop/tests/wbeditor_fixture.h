// Fixture of the window editor's tests: the toolkit installed headless, an editor record
// started and freed per test, resources added by type and name, and the dialogs'
// hooks answering what a test sets.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/zo_wbeditor.h"

namespace wbtest
{

inline std::string g_file;                // what every file selector answers
inline std::vector<std::string> g_titles; // titles of the file selectors and selectors
inline std::vector<int32_t> g_selects;    // answers of the next selectors, -1 past them
inline std::vector<std::string> g_requests;
inline int32_t g_request = 0; // answer of the request box

inline int32_t fileselect()
{
    g_titles.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), g_file.c_str());
    return 0;
}

inline int32_t select()
{
    g_titles.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    if (g_selects.empty())
        return -1;
    const int32_t answer = g_selects.front();
    g_selects.erase(g_selects.begin());
    return answer;
}

inline int32_t request()
{
    g_requests.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    return g_request;
}

// The whole content of a file of the file layer.
inline std::string readfile(const char *name)
{
    const int32_t size = zo_file_getsize(name);
    if (size <= 0)
        return "";
    std::string text((size_t)size, '\0');
    int32_t handle = -1;
    zo_file_open(name, &handle, 1);
    if (handle < 0)
        return "";
    zo_file_read(handle, &text[0], size);
    zo_file_close(handle);
    return text;
}

inline void writefile(const char *name, const std::string &text)
{
    int32_t handle = -1;
    zo_file_openreplace(name, &handle);
    ASSERT_GE(handle, 0);
    zo_file_write(handle, text.data(), (int32_t)text.size());
    zo_file_close(handle);
}

} // namespace wbtest

class WbeditorTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;
    zo_twbeditor e{};

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        wbtest::g_file.clear();
        wbtest::g_titles.clear();
        wbtest::g_selects.clear();
        wbtest::g_requests.clear();
        wbtest::g_request = 0;
        zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&wbtest::fileselect);
        zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&wbtest::select);
        zo_plugin_callbackinsert("zo_winbox_requestcb", (zo_tfunction)&wbtest::request);
        zo_wbeditor_start(&e);
    }
    void TearDown() override { zo_wbeditor_free(&e); }

    // A resource of the type and name at (x, y) units; its index.
    int32_t add(int32_t type, const char *name, int32_t x = 0, int32_t y = 0)
    {
        const int32_t i = zo_wbeditor_addressource(&e);
        EXPECT_GE(i, 0);
        e.ressource[i].type = type;
        e.ressource[i].x = x;
        e.ressource[i].y = y;
        zo_str_copy(e.ressource[i].property[ZO_WBP_NAME], name);
        return i;
    }
    const char *prop(int32_t i, int32_t p) const { return e.ressource[i].property[p]; }
    void handle(int32_t i, int32_t *x, int32_t *y) const { zo_wbeditor_getscreenpos(&e, i, x, y); }
    // The pointer at (x, y) with the movement since the last poll taken up.
    static void pointerat(int32_t x, int32_t y)
    {
        zotest::inputMove(x, y);
        zotest::inputWait(1);
        while (zotest::inputPending() > 0)
            zo_screen_flush();
    }
};
