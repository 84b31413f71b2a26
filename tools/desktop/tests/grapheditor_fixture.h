// Shared set-up of the graph editor's tests: the toolkit installed headless, its dialogs
// answered by hooks (selectors from a queue of choices, the request, the field editor,
// the file selector), and helpers to read the 16-bit screen.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_screen.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/zo_grapheditor.h"

namespace graphtest
{

// What the hooked dialogs answer and what they were asked.
struct Dialogs {
    std::deque<int32_t> choices; // selector answers in order; -1 (closed) once used up
    std::vector<std::string> titles;
    int32_t request = 0; // 0 Ok, -1 Cancel
    int32_t requests = 0;
    std::string file; // the file selector's answer ("" cancels)
    std::function<zo_tfield *(zo_tfield *)> field = [](zo_tfield *f) { return f; };
};

inline Dialogs &dialogs()
{
    static Dialogs d;
    return d;
}

inline int32_t selectHook()
{
    Dialogs &d = dialogs();
    d.titles.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    if (d.choices.empty())
        return -1;
    const int32_t answer = d.choices.front();
    d.choices.pop_front();
    return answer;
}

inline int32_t requestHook()
{
    dialogs().requests++;
    return dialogs().request;
}

inline void *fieldHook()
{
    return dialogs().field((zo_tfield *)zo_plugin_callbackgetvoidparameter(0));
}

inline int32_t fileHook()
{
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), dialogs().file.c_str());
    return 0;
}

inline uint16_t rgb(int32_t r, int32_t g, int32_t b)
{
    return (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

inline uint16_t pixel(int32_t x, int32_t y)
{
    return zo_screen_getbuffer()[y * zo_screen_getsizex() + x];
}

// Pixels of the value in the rectangle.
inline int32_t countPixels(int32_t x0, int32_t y0, int32_t w, int32_t h, uint16_t value)
{
    int32_t n = 0;
    for (int32_t y = y0; y < y0 + h; y++)
        for (int32_t x = x0; x < x0 + w; x++)
            n += pixel(x, y) == value;
    return n;
}

// A graph node with a colour, at a canvas position.
inline zo_tgrapheditornode *addNode(zo_tgrapheditor *g, const char *name, int32_t x, int32_t y,
                                    int32_t r = 200, int32_t gr = 0, int32_t b = 0)
{
    zo_grapheditor_insertnode(g);
    zo_tgrapheditornode *n = &g->node[g->nbnode - 1];
    std::strcpy(n->name, name);
    n->x = x;
    n->y = y;
    n->color[0] = 255;
    n->color[1] = r;
    n->color[2] = gr;
    n->color[3] = b;
    return n;
}

class GraphEditorTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        zo_mouse_resetclipping();
        dialogs() = Dialogs();
        zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&selectHook);
        zo_plugin_callbackinsert("zo_winbox_requestcb", (zo_tfunction)&requestHook);
        zo_plugin_callbackinsert("zo_winbox_fieldcb", (zo_tfunction)&fieldHook);
        zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileHook);
        ptr_tglobalgrapheditor[0] = 0;
    }
    void TearDown() override
    {
        ptr_tglobalgrapheditor[0] = 0;
        while (zotest::inputPending() > 0)
            zo_mouse_displaydynamic();
    }
};

} // namespace graphtest
