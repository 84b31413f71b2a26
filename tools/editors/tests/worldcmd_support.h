// Test support of the world, scene and flight commands: the toolkit's dialogs answered
// from queues through their hooks, a frame time forced for the loops, small scenes.
#pragma once

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_keyboard.h"
#include "tests/support/zo_testinput.h"

namespace worldcmdtest
{

struct Dialogs {
    std::vector<std::string> titles;  // file selectors, in order
    std::vector<std::string> filters; // their extension lists
    std::deque<std::string> files;    // answers of the file selectors; empty: cancelled
    std::vector<std::string> modify;  // titles of the integer dialogs
    std::vector<int32_t> initial;     // the values they were opened with
    std::vector<int32_t> ranges;      // min, max of each
    std::deque<int32_t> values;       // what they answer; past them the value is kept
    std::vector<std::string> entries; // entries offered to the list selector
    int32_t listanswer = -1;
};

inline Dialogs &dialogs()
{
    static Dialogs d;
    return d;
}

inline int32_t fileselecthook()
{
    Dialogs &d = dialogs();
    d.titles.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    d.filters.push_back((const char *)zo_plugin_callbackgetvoidparameter(1));
    std::string answer;
    if (!d.files.empty()) {
        answer = d.files.front();
        d.files.pop_front();
    }
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), answer.c_str());
    return 0;
}

inline int32_t modifyhook()
{
    Dialogs &d = dialogs();
    d.modify.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    d.initial.push_back(zo_plugin_callbackgetintparameter(1));
    d.ranges.push_back(zo_plugin_callbackgetintparameter(2));
    d.ranges.push_back(zo_plugin_callbackgetintparameter(3));
    if (!d.values.empty()) {
        zo_plugin_callbacksetintparameter(1, d.values.front());
        d.values.pop_front();
    }
    return 0;
}

inline int32_t addselecthook()
{
    dialogs().entries.push_back((const char *)zo_plugin_callbackgetvoidparameter(1));
    return 0;
}

inline int32_t listselecthook()
{
    return dialogs().listanswer;
}

// Installs the hooks with empty queues.
inline void hookdialogs()
{
    dialogs() = Dialogs();
    zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileselecthook);
    zo_plugin_callbackinsert("zo_winbox_modifycb", (zo_tfunction)&modifyhook);
    zo_plugin_callbackinsert("zo_winbox_addselectcb", (zo_tfunction)&addselecthook);
    zo_plugin_callbackinsert("zo_winbox_listselectcb", (zo_tfunction)&listselecthook);
}

// A scene holding one box of half size h at (x, y, z), collision id 1.
inline zo_tscn3d *boxscene(const char *name, float x, float y, float z, float h)
{
    zo_tscn3d *s = zo_scn3d_new();
    zo_scn3d_setname(s, name);
    zo_scn3d_createbox(s, name, x, y, z, h, h, h, 0, ZO_RENDER_FLAT, 255, 200, 120, 40);
    for (int32_t i = 0; i < zo_scn3d_getnbobj3d(s); i++)
        zo_obj3d_setcollisionid(zo_scn3d_getindexedobj3d(s, i), 1);
    return s;
}

// `count` frames of scripted input, the last one typing key (0: none). A loop takes one
// poll a frame, at its flush, and reads a typed key in the frame after the poll that
// brought it; the first poll is taken here, so the key of poll n is read in frame n.
inline void frames(int32_t count, int32_t key = 27)
{
    if (count > 1)
        zotest::inputWait(count - 1);
    if (key) {
        sdk_input_type(key);
        sdk_input_endpoll();
    } else {
        zotest::inputWait(1);
    }
    zo_driver_readinput();
}

// Takes every queued poll and typed key.
inline void drain()
{
    for (int32_t guard = 0; zotest::inputPending() > 0 && guard < 100000; guard++) {
        zo_driver_readinput();
        zo_keyboard_inkey();
    }
}

// The 3D engine's hardware bit seen at each frame-time read.
inline std::vector<int32_t> &hardwareseen()
{
    static std::vector<int32_t> seen;
    return seen;
}

// A frame-time hook answering 20 ms, noting the hardware bit each frame.
inline int32_t hardwaretimer()
{
    hardwareseen().push_back((ptr_teng3d->flags & ZO_ENG3D_HARDWARE) != 0);
    return 20;
}

// The frame time the loops read while the guard lives.
struct ForcedTimer {
    explicit ForcedTimer(float ms) { zo_sys_forcetimer(ms); }
    ~ForcedTimer() { zo_sys_forcetimer(0.0f); }
};

} // namespace worldcmdtest
