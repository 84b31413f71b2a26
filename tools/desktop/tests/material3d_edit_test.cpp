// The material property dialog: its window and resources, the values it opens with,
// scripted sessions through clicks, typing, its close button and the end of input, each
// applying what it shows, the script binding, and the dialog's look against a golden
// frame (tests/data/material3d_edit_golden.png).
//
// To regenerate the golden frame after an intended change of the look:
//   ZO_UPDATE_GOLDEN=1 ./test_desktop --gtest_filter='MaterialEditTest.Golden*'
// then look at the new picture before committing it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"
#include "platform/sdk/sdk.h"
#include "platform/wii/zo_lowdriver.h"
#include "tests/support/zo_testgoldenpng.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testscreen.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/zo_material3d_edit.h"

namespace
{

enum {
    NOMIPMAP = ZO_MATERIAL3D_NOMIPMAP,
    DYNAMIC = ZO_MATERIAL3D_DYNAMIC,
    NOCOMPRESSION = ZO_MATERIAL3D_NOCOMPRESSION,
    NOFILTERING = ZO_MATERIAL3D_NOFILTERING,
};

const char *const k_animationboxes[] = {"No animation", "Block animation", "Scrolling animation",
                                        "Wave animation"};

std::string golden(const char *name)
{
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/data/" + name;
}

zo_twbressource *ressource(zo_twbwindow *window, const char *name)
{
    for (int32_t i = 0; window && i < window->nbressource; i++)
        if (std::strcmp(window->ressource[i].name, name) == 0)
            return &window->ressource[i];
    return nullptr;
}

// Called at every presented frame while a test's hook is in place.
std::function<void()> g_onflush;
int32_t flushhook()
{
    int32_t result = zo_lowdriver_screenflush2d(); // presents and polls the input
    if (g_onflush)
        g_onflush();
    return result;
}

class MaterialEditTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;
    zo_tmaterial3d *m = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        zo_mouse_resetclipping();
        m = zo_material3d_new();
        m->bitmap = zo_bitmap_create("leaf", 8, 8, 32);
    }
    void TearDown() override
    {
        g_onflush = nullptr;
        zo_material3d_free(m);
        zo_plugin_callbackfree();
    }

    // Sets the fields the dialog shows.
    void set(int32_t type, int32_t flags, int32_t speed = 0, int32_t bx = 0, int32_t by = 0)
    {
        m->animtype = type;
        m->flags = flags;
        m->animspeed = speed;
        m->blocksizex = bx;
        m->blocksizey = by;
    }

    // Queues a session on a window laid out as the dialog's, then runs the dialog.
    void session(const std::function<void(zo_twbwindow *)> &queue)
    {
        zo_tmaterial3dedit scratch{};
        zo_twbwindow *probe = zo_material3d_editcreatewindow(&scratch);
        ASSERT_NE(probe, nullptr);
        queue(probe);
        zo_winbox_windowkill(probe);
        zo_material3d_edit(m);
    }
    static void click(zo_twbwindow *w, const char *name)
    {
        ASSERT_TRUE(zotest::clickRessource(w, name)) << name;
    }
    // Clicks the integer input, empties it and types the value, then Enter.
    static void retype(zo_twbwindow *w, const char *input, const std::string &value)
    {
        click(w, input);
        for (int32_t i = 0; i < 8; i++)
            zotest::inputTypeKey(8);
        for (unsigned char c : value)
            zotest::inputTypeKey(c);
        zotest::inputTypeKey(13);
    }
    // Close, with input left over: the dialog ended by the button, not by the input.
    static void close(zo_twbwindow *w)
    {
        click(w, "Close");
        zotest::inputWait(3);
    }
    static void drain()
    {
        while (zotest::inputPending() > 0)
            zo_mouse_displaydynamic();
    }
};

} // namespace

TEST_F(MaterialEditTest, WindowHoldsItsResourcesInOrderBoundToTheValues)
{
    zo_tmaterial3dedit v{};
    zo_twbwindow *w = zo_material3d_editcreatewindow(&v);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->name, "Material property");
    EXPECT_EQ(w->flag, 0);
    EXPECT_EQ(w->menu, nullptr);
    EXPECT_EQ(w->sizex, 2 * 200 + 2);
    EXPECT_EQ(w->sizey, 2 * 88 + 2);
    EXPECT_EQ(w->x, (zo_screen_getsizex() - w->sizex) / 2) << "centred";
    EXPECT_EQ(w->y, (zo_screen_getsizey() - w->sizey - w->headsizey) / 2);

    struct Row {
        const char *name;
        int32_t type, x, y; // units
        int32_t mask, comp, min, max;
        const int32_t *value;
    };
    const int32_t C = ZO_WBRES_CHECKBOX, I = ZO_WBRES_INPUT;
    const Row rows[] = {
        {"No animation", C, 2, 2, 0, 0, 0, 0, &v.animation},
        {"Wave animation", C, 97, 12, 0, 3, 0, 0, &v.animation},
        {"Block animation", C, 97, 2, 0, 1, 0, 0, &v.animation},
        {"Animation speed", I, 2, 23, 0, 0, 0, 65535, &v.speed},
        {"Block size x", I, 2, 35, 0, 0, 0, 7, &v.blockx},
        {"Block size y", I, 97, 35, 0, 0, 0, 7, &v.blocky},
        {"Line 1", ZO_WBRES_LINE, 2, 68, 0, 0, 0, 0, nullptr},
        {"Edit texture", ZO_WBRES_BUTTON, 2, 75, 0, 0, 0, 0, nullptr},
        {"Close", ZO_WBRES_BUTTON, 174, 75, 0, 0, 0, 0, nullptr},
        {"Mipmap", C, 2, 47, 0, 1, 0, 0, &v.mipmap},
        {"Dynamic", C, 97, 47, 0, 1, 0, 0, &v.dynamic},
        {"Scrolling animation", C, 2, 12, 0, 2, 0, 0, &v.animation},
        {"Compression", C, 97, 57, 0, 1, 0, 0, &v.compression},
        {"Filtering", C, 2, 57, 0, 1, 0, 0, &v.filtering},
    };
    ASSERT_EQ(w->nbressource, (int32_t)(sizeof rows / sizeof rows[0]));
    for (int32_t i = 0; i < w->nbressource; i++) {
        const Row &r = rows[i];
        const zo_twbressource &res = w->ressource[i];
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(res.name, r.name);
        EXPECT_STREQ(res.text, r.type == ZO_WBRES_LINE ? "" : r.name);
        EXPECT_EQ(res.type, r.type);
        EXPECT_EQ(res.posx, 2 * r.x);
        EXPECT_EQ(res.posy, 2 * r.y);
        EXPECT_EQ(res.shortcut, 0);
        EXPECT_EQ(res.bitmap, nullptr);
        EXPECT_EQ(res.ptrlong, r.value);
        if (r.type == C) {
            EXPECT_EQ(res.mask, r.mask);
            EXPECT_EQ(res.comp, r.comp);
        }
        if (r.type == I) {
            EXPECT_EQ(res.min, r.min);
            EXPECT_EQ(res.max, r.max);
        }
    }
    EXPECT_EQ(ressource(w, "Line 1")->sizex, 2 * 198);
    // the inputs' widths in characters: 5 for the speed, 1 for each block size
    EXPECT_GT(ressource(w, "Animation speed")->sizex, ressource(w, "Block size x")->sizex);
    EXPECT_EQ(ressource(w, "Block size x")->sizex, ressource(w, "Block size y")->sizex);
    zo_winbox_windowkill(w);
}

TEST_F(MaterialEditTest, OpensWithTheMaterialsAnimationAndSwitchesMarked)
{
    struct Case {
        int32_t type, flags;
        const char *marked; // the animation box marked, null for none
        int32_t mipmap, filtering, compression, dynamic;
    };
    const Case cases[] = {
        {0, 0, "No animation", 1, 1, 1, 0},
        {1, NOFILTERING, "Block animation", 1, 0, 1, 0},
        {2, NOMIPMAP, "Scrolling animation", 0, 1, 1, 0},
        {3, NOCOMPRESSION, "Wave animation", 1, 1, 0, 0},
        {4, 0, nullptr, 1, 1, 1, 0},
        {0, DYNAMIC, "No animation", 0, 1, 0, 1},
        {3, NOMIPMAP | DYNAMIC | NOCOMPRESSION | NOFILTERING, "Wave animation", 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " flags " << c.flags);
        set(c.type, c.flags, 300, 2, 6);
        zo_tmaterial3dedit v{};
        zo_material3d_editread(m, &v);
        zo_twbwindow *w = zo_material3d_editcreatewindow(&v);
        ASSERT_NE(w, nullptr);
        // a compare-mode box shows its mark while its variable equals its compare value
        auto marked = [&](const char *name) {
            const zo_twbressource *r = ressource(w, name);
            return r && *r->ptrlong == r->comp;
        };
        for (const char *box : k_animationboxes)
            EXPECT_EQ(marked(box), c.marked && std::strcmp(box, c.marked) == 0) << box;
        EXPECT_EQ(marked("Mipmap"), c.mipmap == 1);
        EXPECT_EQ(marked("Filtering"), c.filtering == 1);
        EXPECT_EQ(marked("Compression"), c.compression == 1);
        EXPECT_EQ(marked("Dynamic"), c.dynamic == 1);
        EXPECT_EQ(*ressource(w, "Animation speed")->ptrlong, 300);
        EXPECT_EQ(*ressource(w, "Block size x")->ptrlong, 2);
        EXPECT_EQ(*ressource(w, "Block size y")->ptrlong, 6);
        zo_winbox_windowkill(w);
    }
}

TEST_F(MaterialEditTest, ScriptedSessionsApplyWhatTheyChose)
{
    struct Case {
        const char *what;
        int32_t type, flags;                       // before
        std::function<void(zo_twbwindow *)> queue; // ends with Close unless said
        int32_t etype, eflags, espeed, ebx, eby;   // after
        bool byclose;                              // ended by Close, input left
    };
    auto clicks = [](std::vector<const char *> names) {
        return [names](zo_twbwindow *w) {
            for (const char *n : names)
                click(w, n);
            close(w);
        };
    };
    const Case cases[] = {
        {"wave", 0, 0, clicks({"Wave animation"}), 3, 0, 10, 1, 2, true},
        {"block twice falls back to none", 2, 0, clicks({"Block animation", "Block animation"}), 0,
         0, 10, 1, 2, true},
        {"scroll then block", 0, 0, clicks({"Scrolling animation", "Block animation"}), 1, 0, 10, 1,
         2, true},
        {"no animation on a frame cycle", 4, 0, clicks({"No animation"}), 0, 0, 10, 1, 2, true},
        {"switches off", 0, 0, clicks({"Mipmap", "Filtering", "Compression"}), 0,
         NOMIPMAP | NOFILTERING | NOCOMPRESSION, 10, 1, 2, true},
        {"switches on", 0, NOMIPMAP | NOFILTERING | NOCOMPRESSION,
         clicks({"Mipmap", "Filtering", "Compression"}), 0, 0, 10, 1, 2, true},
        {"dynamic", 0, 0, clicks({"Dynamic"}), 0, DYNAMIC, 10, 1, 2, true},
        {"dynamic off keeps the switches it cleared", 0, DYNAMIC, clicks({"Dynamic"}), 0,
         NOMIPMAP | NOCOMPRESSION, 10, 1, 2, true},
        {"speed above its range", 0, 0,
         [](zo_twbwindow *w) {
             retype(w, "Animation speed", "70000");
             close(w);
         },
         0, 0, 65535, 1, 2, true},
        {"block sizes", 1, 0,
         [](zo_twbwindow *w) {
             retype(w, "Block size x", "9");
             retype(w, "Block size y", "5");
             close(w);
         },
         1, 0, 10, 7, 5, true},
        {"the close button applies", 0, 0,
         [](zo_twbwindow *w) {
             click(w, "Wave animation");
             click(w, "Mipmap");
             zotest::closeWindow(w);
             zotest::inputWait(3);
         },
         3, NOMIPMAP, 10, 1, 2, true},
        {"the end of input applies", 0, 0,
         [](zo_twbwindow *w) {
             click(w, "Scrolling animation");
             retype(w, "Animation speed", "77");
         },
         2, 0, 77, 1, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set(c.type, c.flags, 10, 1, 2);
        zo_tbitmap *picture = m->bitmap;
        session(c.queue);
        EXPECT_EQ(m->animtype, c.etype);
        EXPECT_EQ(m->flags, c.eflags);
        EXPECT_EQ(m->animspeed, c.espeed);
        EXPECT_EQ(m->blocksizex, c.ebx);
        EXPECT_EQ(m->blocksizey, c.eby);
        EXPECT_EQ(m->bitmap, picture);
        EXPECT_EQ(zotest::inputPending() > 0, c.byclose);
        drain();
    }
}

TEST_F(MaterialEditTest, ClosingUnchangedKeepsTheRecordButDynamicGainsItsFlags)
{
    struct Case {
        int32_t type, flags, eflags;
    };
    const Case cases[] = {
        {0, 0, 0},
        {3, NOFILTERING, NOFILTERING},
        {2, NOMIPMAP | NOCOMPRESSION, NOMIPMAP | NOCOMPRESSION},
        {4, 0, 0},
        {1, DYNAMIC, DYNAMIC | NOMIPMAP | NOCOMPRESSION},
        {4, DYNAMIC | NOFILTERING, DYNAMIC | NOFILTERING | NOMIPMAP | NOCOMPRESSION},
    };
    for (const Case &c : cases) {
        for (bool byinput : {false, true}) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " flags " << c.flags
                                            << (byinput ? " ended by the input" : " Close"));
            set(c.type, c.flags, 4321, 3, 7);
            m->nextframe = 5;
            unsigned char before[sizeof *m];
            std::memcpy(before, m, sizeof *m);
            if (byinput)
                zo_material3d_edit(m); // nothing queued: it returns instead of waiting
            else
                session([](zo_twbwindow *w) { close(w); });
            EXPECT_EQ(m->animtype, c.type) << "type 4 stays unless a box is chosen";
            EXPECT_EQ(m->flags, c.eflags);
            if (c.flags == c.eflags) {
                EXPECT_EQ(std::memcmp(before, m, sizeof *m), 0) << "byte for byte the same";
            }
            drain();
        }
    }
}

TEST_F(MaterialEditTest, NullMaterialAndTheScriptBinding)
{
    zo_material3d_edit(nullptr); // nothing to show: returns at once
    EXPECT_EQ(zotest::inputPending(), 0);

    zo_plugin_callbackfree();
    zo_material3d_ginstall(nullptr);
    int32_t errors = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_material3d_edit", {nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), ++errors) << "a null material is reported";

    set(3, DYNAMIC, 9, 1, 1);
    EXPECT_EQ(zotest::callInt("zo_material3d_edit", {(void *)m}), 0);
    EXPECT_EQ(zotest::errorCount(), errors);
    EXPECT_EQ(m->flags, DYNAMIC | NOMIPMAP | NOCOMPRESSION) << "the dialog ran and applied";
    EXPECT_EQ(m->animtype, 3);
}

TEST_F(MaterialEditTest, GoldenFrameOfTheDialog)
{
    zotest::fillScreen(0x18E3);
    set(3, NOFILTERING, 1200, 2, 5);
    const std::string shown = run.platform().userFile("material3d_edit.png");
    int32_t frames = 0;
    g_onflush = [&] {
        if (frames++ == 0) {
            ASSERT_EQ(sdk_saveframe(shown.c_str()), 0);
        }
    };
    zo_tplugincallback *hook =
        zo_plugin_callbackinsert("zo_driver_screenflush2dcb", (zo_tfunction)&flushhook);
    ASSERT_NE(hook, nullptr);
    session([](zo_twbwindow *w) {
        zotest::inputMove(4, 4); // the pointer away from the window
        close(w);
    });
    zo_plugin_callbackdelete(hook);
    ASSERT_GT(frames, 0);
    zotest::expectGoldenPng(shown, golden("material3d_edit_golden.png"));
}
