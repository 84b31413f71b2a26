// Fixture of the base editor's command tests: the toolkit installed headless, its
// dialogs answered by hooks from queues (file names, selector and list answers, number
// dialogs, requests, the field editor) with what each was asked recorded, and the
// editor's current objects and project lists emptied after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/zo_base.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_mouse.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/editors/zo_baseed.h"

namespace baseedtest
{

struct Asked {
    std::string title, filter;
    std::vector<std::string> entries; // selectors: the pending list as offered
    int32_t flags = 0;
};

// Queues of answers (taken front first; an empty queue cancels, or keeps the value of a
// number dialog) and the record of every dialog shown.
struct Dialogs {
    std::deque<std::string> files;
    std::deque<int32_t> selects;   // index into the offered entries, -1 cancels
    std::deque<std::string> texts; // the selector's text output, when it has one
    std::deque<int32_t> lists;     // list selector answers
    std::deque<int32_t> numbers;   // number dialog values
    std::deque<int32_t> requests;  // 0 Ok, -1 Cancel; Ok once used up
    std::deque<std::string> strings;
    std::function<zo_tfield *(zo_tfield *)> field; // the field editor; keeps the field unset
    std::function<void(size_t)> beforefile;        // run before the n-th file answer
    std::vector<Asked> asked;
    size_t fileanswers = 0;
};

inline Dialogs g;

inline std::vector<std::string> pending()
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < zo_winbox_getnbselect(); i++) {
        char text[512] = "";
        zo_winbox_getselect(i, nullptr, text, nullptr);
        out.push_back(text);
    }
    return out;
}

inline const char *textparameter(uint32_t slot)
{
    const char *t = (const char *)zo_plugin_callbackgetvoidparameter(slot);
    return t ? t : "";
}

inline int32_t filehook()
{
    if (g.beforefile)
        g.beforefile(g.fileanswers);
    g.fileanswers++;
    g.asked.push_back({textparameter(0), textparameter(1), {}, 0});
    std::string answer;
    if (!g.files.empty()) {
        answer = g.files.front();
        g.files.pop_front();
    }
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), answer.c_str());
    return 0;
}

inline int32_t answerlist(std::deque<int32_t> &queue, const char *title, int32_t flags, char *text)
{
    Asked a{title, "", pending(), flags};
    zo_winbox_freeselect();
    int32_t answer = -1;
    if (!queue.empty()) {
        answer = queue.front();
        queue.pop_front();
    }
    if (answer >= (int32_t)a.entries.size())
        answer = -1;
    if (text && !g.texts.empty()) {
        std::strcpy(text, g.texts.front().c_str());
        g.texts.pop_front();
    }
    g.asked.push_back(a);
    return answer;
}

inline int32_t selecthook()
{
    return answerlist(g.selects, textparameter(0), zo_plugin_callbackgetintparameter(5),
                      (char *)zo_plugin_callbackgetvoidparameter(2));
}

inline int32_t listselecthook()
{
    return answerlist(g.lists, "(list)", zo_plugin_callbackgetintparameter(4), nullptr);
}

inline int32_t modifyhook()
{
    g.asked.push_back({textparameter(0), "", {}, 0});
    int32_t value = zo_plugin_callbackgetintparameter(1);
    const int32_t lo = zo_plugin_callbackgetintparameter(2);
    const int32_t hi = zo_plugin_callbackgetintparameter(3);
    g.asked.back().entries = {std::to_string(value), std::to_string(lo), std::to_string(hi)};
    if (!g.numbers.empty()) {
        value = g.numbers.front();
        g.numbers.pop_front();
    }
    zo_plugin_callbacksetintparameter(1, value);
    return 0;
}

inline int32_t requesthook()
{
    g.asked.push_back({textparameter(0), "", {}, 0});
    int32_t answer = 0;
    if (!g.requests.empty()) {
        answer = g.requests.front();
        g.requests.pop_front();
    }
    return answer;
}

inline int32_t stringhook()
{
    g.asked.push_back({textparameter(0), "", {}, 0});
    if (!g.strings.empty()) {
        std::strcpy((char *)zo_plugin_callbackgetvoidparameter(1), g.strings.front().c_str());
        g.strings.pop_front();
    }
    return 0;
}

inline void *fieldhook()
{
    g.asked.push_back({textparameter(1), "", {}, 0});
    zo_tfield *field = (zo_tfield *)zo_plugin_callbackgetvoidparameter(0);
    return g.field ? g.field(field) : field;
}

// The titles of the dialogs shown, in order.
inline std::vector<std::string> titles()
{
    std::vector<std::string> out;
    for (const Asked &a : g.asked)
        out.push_back(a.title);
    return out;
}

class BaseEditorCommandTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        g = Dialogs{};
        hooks();
        zo_baseed_resetview();
        zo_baseed_setcursormode(0);
    }
    void TearDown() override
    {
        zo_tbaseed *e = ptr_tbaseed;
        if (e->base)
            zo_base_free(e->base);
        e->base = nullptr;
        e->basefile[0] = 0;
        while (zo_baseed_getnbfield() > 0)
            zo_baseed_deleteindexedfield(0);
        while (zo_baseed_getnbbasic() > 0)
            zo_baseed_deletebasic(0);
        zo_plugin_callbackfree();
        g = Dialogs{};
    }
    static void hooks()
    {
        zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&filehook);
        zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&selecthook);
        zo_plugin_callbackinsert("zo_winbox_listselectcb", (zo_tfunction)&listselecthook);
        zo_plugin_callbackinsert("zo_winbox_modifycb", (zo_tfunction)&modifyhook);
        zo_plugin_callbackinsert("zo_winbox_requestcb", (zo_tfunction)&requesthook);
        zo_plugin_callbackinsert("zo_winbox_stringmodifycb", (zo_tfunction)&stringhook);
        zo_plugin_callbackinsert("zo_winbox_fieldcb", (zo_tfunction)&fieldhook);
    }

    // Input queued for the editor's windows: a click on the named resource, and an
    // input field emptied, typed into and confirmed with Return.
    static void click(zo_twbwindow *w, const char *name)
    {
        ASSERT_TRUE(zotest::clickRessource(w, name)) << name;
        zotest::inputWait(2);
    }
    static void retype(zo_twbwindow *w, const char *input, const std::string &value)
    {
        click(w, input);
        for (int32_t i = 0; i < 12; i++)
            zotest::inputTypeKey(8);
        for (unsigned char c : value)
            zotest::inputTypeKey(c);
        zotest::inputTypeKey(13);
        zotest::inputWait(2);
    }
    // Runs the display until the queued input is all taken.
    static void drain()
    {
        while (zotest::inputPending() > 0)
            zo_mouse_displaydynamic();
    }
    // Lays out a probe window as the command's own window (create), lets queue put the
    // session's input on it, then kills the probe; the command run next takes the input.
    template <class Values>
    static void windowsession(zo_twbwindow *(*create)(zo_tbase *, Values *), zo_tbase *base,
                              const std::function<void(zo_twbwindow *)> &queue)
    {
        Values scratch{};
        zo_twbwindow *probe = create(base, &scratch);
        ASSERT_NE(probe, nullptr);
        queue(probe);
        zo_winbox_windowkill(probe);
    }
};

} // namespace baseedtest
