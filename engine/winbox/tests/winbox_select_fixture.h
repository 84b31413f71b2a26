// Fixture of the selection and value dialog tests: the toolkit's fixture, probe
// windows laid out as a dialog lays out its own (so that clicks can be queued before
// the modal dialog runs), and a hook recorder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_mouse.h"
#include "engine/script/zo_vub.h"
#include "engine/winbox/tests/winbox_core_fixture.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testwinbox.h"

// What a hook saw in its parameter slots, and what it answers and leaves behind.
struct WinboxHookCall {
    int32_t count = 0;
    uintptr_t slot[8] = {};
    float fslot[8] = {};
    int32_t answer = 0;
    int32_t outslot = -1; // slot given outvalue before returning
    int32_t outvalue = 0;
    float outfloat = 0.0f;
    bool isfloat = false;
};
inline WinboxHookCall g_winboxhook;
inline int32_t winboxHook()
{
    WinboxHookCall &h = g_winboxhook;
    h.count++;
    for (uint32_t i = 0; i < 8; i++) {
        h.slot[i] = (uintptr_t)zo_plugin_callbackgetvoidparameter(i);
        h.fslot[i] = zo_plugin_callbackgetfloatparameter(i);
    }
    if (h.outslot >= 0) {
        if (h.isfloat)
            zo_plugin_callbacksetfloatparameter(h.outslot, h.outfloat);
        else
            zo_plugin_callbacksetintparameter(h.outslot, h.outvalue);
    }
    return h.answer;
}

class WinboxDialogTest : public WinboxTest
{
protected:
    void SetUp() override
    {
        WinboxTest::SetUp();
        zo_mouse_resetclipping(); // the pointer may go anywhere on the screen
        g_winboxhook = WinboxHookCall();
    }
    void TearDown() override
    {
        zo_winbox_freeselect(); // entries a dialog left pending
        WinboxTest::TearDown();
        zo_vub_install(); // the script registry outlives the engine's memory: empty it
    }

    // A window of w x h units at (x, y) like the dialog's; the test adds the resources
    // it aims at, queues its clicks and kills it before the dialog runs.
    static zo_twbwindow *probe(const char *name, int32_t w, int32_t h, int32_t x, int32_t y)
    {
        return zo_winbox_windowcreate(
            name, zo_winbox_windowcreatebitmap(name, w, h, nullptr, 0, 0, 0), nullptr, 0, x, y);
    }
    static void button(zo_twbwindow *window, const char *name, int32_t x, int32_t y)
    {
        zo_winbox_windowcreatebuttonressource(window, name, name, nullptr, x, y, 0, 0, 0);
    }
    // Typed one key a poll, as a person types, then Enter.
    static void type(const std::string &text)
    {
        for (unsigned char c : text)
            zotest::inputTypeKey(c);
        zotest::inputTypeKey(13);
    }
    static std::vector<int32_t> screen()
    {
        return area(0, 0, zo_screen_getsizex(), zo_screen_getsizey());
    }
};
