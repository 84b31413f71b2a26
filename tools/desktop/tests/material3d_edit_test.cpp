// The material property dialog: its window and resources, the values it opens with,
// scripted sessions through clicks, typing, its close button and the end of input, each
// applying what it shows, "Edit texture" through the paint program (its quit question
// and file dialog answered by hooks), the script binding, and the dialog's look against
// a golden frame (tests/data/material3d_edit_golden.png).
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
#include "engine/data/zo_field.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"
#include "platform/sdk/sdk.h"
#include "platform/wii/zo_lowdriver.h"
#include "tests/support/zo_testgoldenpng.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testscreen.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/zo_kolvane.h"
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

// Builds the path from this source file's own place: the part of __FILE__ before the last slash,
// then /data/ and the name. A relative __FILE__ makes the result depend on the directory the test
// is started from.
std::string golden(const char *name)
{
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/data/" + name;
}

// Finds a resource by its exact name, the first one if a name repeats. It gives null for a null
// window or an unknown name. The pointer leads into the window, so it must not be used after the
// window is killed.
zo_twbressource *ressource(zo_twbwindow *window, const char *name)
{
    for (int32_t i = 0; window && i < window->nbressource; i++)
        if (std::strcmp(window->ressource[i].name, name) == 0)
            return &window->ressource[i];
    return nullptr;
}

// Called at every presented frame while a test's hook is in place.
std::function<void()> g_onflush;
// Takes the place of the driver's flush, so it has to call the driver itself, or no frame would be
// presented and no input polled. The test's function runs afterwards and finds the frame complete.
// The driver's result is passed on.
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
        // A clipping area left by earlier code could hold the scripted pointer away from the
        // places the tests click.
        zo_mouse_resetclipping();
        m = zo_material3d_new();
        m->bitmap = zo_bitmap_create("leaf", 8, 8, 32);
    }
    void TearDown() override
    {
        // The function may have captured a test's local variables by reference, and those are gone
        // by now.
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
        // The probe's resources point into this record, so it must outlive the window. It is
        // separate from the material, which the probe therefore leaves alone.
        zo_tmaterial3dedit scratch{};
        zo_twbwindow *probe = zo_material3d_editcreatewindow(&scratch);
        ASSERT_NE(probe, nullptr);
        // The order matters: the queue function needs the open probe to find its positions, the
        // probe must be gone before the real dialog appears, and all input must be queued by then
        // because the dialog call does not return until it has ended.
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
        // Eight backspaces are more than the five digits of the largest value, 65535, so whatever
        // the field held is removed before typing.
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
        // These idle polls are the evidence: a dialog that missed the button would run on and use
        // them up, and the tests would then find nothing pending.
        zotest::inputWait(3);
    }
    static void drain()
    {
        // Uses up the input that outlived the dialog, so that it cannot leak into the next case of
        // a loop.
        while (zotest::inputPending() > 0)
            zo_mouse_displaydynamic();
    }
};

// The paint program's questions: each runs the next step (0 Ok, -1 Cancel); past the
// steps Ok. Its file dialogs answer g_file.
std::vector<std::function<int32_t()>> g_steps;
size_t g_step = 0;
std::string g_file;

// The index moves on before the step runs, so g_step already counts the step being executed. Past
// the end the answer is Ok, which lets the paint program quit and keeps the test from running on.
int32_t requesthook()
{
    return g_step < g_steps.size() ? g_steps[g_step++]() : 0;
}

// Copies g_file into the buffer passed as callback parameter 2, so g_file has to be filled before
// a step presses a button that opens the file dialog.
int32_t fileselecthook()
{
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), g_file.c_str());
    return 0;
}

const char k_option[] = "importer_texturecompression";

// A screen point queued later as a click.
struct Point {
    int32_t x = 0, y = 0;
    void click() const
    {
        // An idle poll comes first, which keeps successive clicks apart.
        zotest::inputWait(1);
        zotest::inputClick(x, y);
    }
};

// Adds to the dialog's fixture what a run of the paint program needs: answers for its questions
// and file dialogs, a fixed compression option, and the cleaning of its global record.
class MaterialPaintTest : public MaterialEditTest
{
protected:
    std::string m_saved; // the compression option as the engine field held it

    void SetUp() override
    {
        MaterialEditTest::SetUp();
        g_steps.clear();
        g_step = 0;
        g_file.clear();
        zo_plugin_callbackinsert("zo_winbox_requestcb", (zo_tfunction)&requesthook);
        zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileselecthook);
        // block packing for a compressed texture, lossless packing otherwise
        zo_tfield *field = zo_sys_getfield();
        ASSERT_NE(field, nullptr);
        const int32_t index = zo_field_getkeyindex(field, k_option);
        ASSERT_GE(index, 0);
        // The old value is copied into a string of the test before the next line replaces it, so
        // TearDown can put it back.
        m_saved = zo_field_getnamedkeyvalue(field, k_option);
        zo_field_setindexedkeyvalue(field, index, "zotc");
    }
    void TearDown() override
    {
        // The option lives in the engine's own field and not in the fixture, so without this it
        // would stay changed for later tests.
        zo_tfield *field = zo_sys_getfield();
        zo_field_setindexedkeyvalue(field, zo_field_getkeyindex(field, k_option), m_saved.c_str());
        zo_file_kill("materialedit.tga");
        MaterialEditTest::TearDown();
        // the program's record keeps the last picture's address: it is the material's now
        std::memset(ptr_tkolvane, 0, sizeof *ptr_tkolvane);
    }
    // The middle is the position plus half the size: a button at 100 that is 40 wide gives 120.
    // The window must still be open here. The point stays usable afterwards because the dialog
    // opens at the same place as the probe.
    static Point centre(zo_twbwindow *w, const char *name)
    {
        return {zo_winbox_windowgetrealposxressource(w, name) +
                    zo_winbox_windowgetsizexressource(w, name) / 2,
                zo_winbox_windowgetrealposyressource(w, name) +
                    zo_winbox_windowgetsizeyressource(w, name) / 2};
    }
    // A 32-bit picture without alpha of one colour.
    static zo_tbitmap *plain(const char *name, int32_t w, int32_t h, int32_t red)
    {
        zo_tbitmap *p = zo_bitmap_create(name, w, h, 32);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                zo_bitmap_drawpixel(p, x, y, 255, red, 40, 200, ZO_BITMAP_COPY, 255, 255, 255, 255);
        return p;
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
    // The layout is written in units of 2 pixels: 200 x 88 units and 2 pixels more give 402 x 178.
    // The rows below use the same units, so Close at 174, 75 is expected at pixel 348, 150.
    EXPECT_EQ(w->sizex, 2 * 200 + 2);
    EXPECT_EQ(w->sizey, 2 * 88 + 2);
    EXPECT_EQ(w->x, (zo_screen_getsizex() - w->sizex) / 2) << "centred";
    // The height of the window's head counts in the vertical centring, unlike in the horizontal
    // one.
    EXPECT_EQ(w->y, (zo_screen_getsizey() - w->sizey - w->headsizey) / 2);

    struct Row {
        const char *name;
        int32_t type, x, y; // units
        int32_t mask, comp, min, max;
        const int32_t *value;
    };
    const int32_t C = ZO_WBRES_CHECKBOX, I = ZO_WBRES_INPUT;
    // The order is part of the test, as the rows are compared by index. The four animation boxes
    // share one variable and differ in their compare values 0 to 3, which is what makes them
    // exclude each other. The two switch columns have a variable for each box.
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
    // The loop below indexes the rows by the window's count, so a different count has to stop the
    // test here.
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
        // Compares addresses, not values: the resource must be bound to this very field of the
        // record.
        EXPECT_EQ(res.ptrlong, r.value);
        // The compare and range fields are checked just for the kinds of resource that use them;
        // in the other rows the zeros are fillers.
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
    // The flags say what is switched off, the boxes what is switched on, so flags 0 marks mipmap,
    // filtering and compression. DYNAMIC by itself also clears the mipmap and compression boxes,
    // though neither of their flags is set. Type 4 has no box, so none is marked.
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
        // The read copies the material's state into v, and the window is then bound to v. The
        // checks below look through the resources' pointers and so cover both steps.
        zo_material3d_editread(m, &v);
        zo_twbwindow *w = zo_material3d_editcreatewindow(&v);
        ASSERT_NE(w, nullptr);
        // a compare-mode box shows its mark while its variable equals its compare value
        auto marked = [&](const char *name) {
            const zo_twbressource *r = ressource(w, name);
            return r && *r->ptrlong == r->comp;
        };
        // For type 4 the expected name is null. It is tested before the comparison, and all four
        // boxes are then expected unmarked.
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
    // Makes a queue function that clicks the names in order and then Close. The list is captured
    // by value because the function is called long after this one has returned.
    auto clicks = [](std::vector<const char *> names) {
        return [names](zo_twbwindow *w) {
            for (const char *n : names)
                click(w, n);
            close(w);
        };
    };
    // The cases start with speed 10 and block sizes 1 and 2. A second click on a marked animation
    // box sets the type back to 0. Setting Dynamic on an open dialog adds just its own flag, but a
    // material that opens as dynamic has its mipmap and compression boxes cleared. Unticking
    // Dynamic does not mark them again, so both NO flags are stored.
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
             // 70000 is beyond the input's maximum and is stored as 65535.
             retype(w, "Animation speed", "70000");
             close(w);
         },
         0, 0, 65535, 1, 2, true},
        {"block sizes", 1, 0,
         [](zo_twbwindow *w) {
             // The block sizes range from 0 to 7: the 9 becomes 7, while the 5 stays.
             retype(w, "Block size x", "9");
             retype(w, "Block size y", "5");
             close(w);
         },
         1, 0, 10, 7, 5, true},
        {"the close button applies", 0, 0,
         [](zo_twbwindow *w) {
             click(w, "Wave animation");
             click(w, "Mipmap");
             // Ends the dialog by the window's own close button. The changes are applied just as
             // with Close; there is no way here to discard them.
             zotest::closeWindow(w);
             zotest::inputWait(3);
         },
         3, NOMIPMAP, 10, 1, 2, true},
        {"the end of input applies", 0, 0,
         [](zo_twbwindow *w) {
             // No Close is queued. The dialog ends when the input runs out and still applies both
             // changes, so nothing is pending afterwards.
             click(w, "Scrolling animation");
             retype(w, "Animation speed", "77");
         },
         2, 0, 77, 1, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set(c.type, c.flags, 10, 1, 2);
        // Remembered to show that a session without Edit texture leaves the material's picture
        // pointer as it was.
        zo_tbitmap *picture = m->bitmap;
        session(c.queue);
        EXPECT_EQ(m->animtype, c.etype);
        EXPECT_EQ(m->flags, c.eflags);
        EXPECT_EQ(m->animspeed, c.espeed);
        EXPECT_EQ(m->blocksizex, c.ebx);
        EXPECT_EQ(m->blocksizey, c.eby);
        EXPECT_EQ(m->bitmap, picture);
        // Tells the two endings apart: the waits queued by close survive when the button ended the
        // dialog, and nothing survives when the input did.
        EXPECT_EQ(zotest::inputPending() > 0, c.byclose);
        drain();
    }
}

TEST_F(MaterialEditTest, ClosingUnchangedKeepsTheRecordButDynamicGainsItsFlags)
{
    struct Case {
        int32_t type, flags, eflags;
    };
    // A dynamic material opens with mipmap and compression unmarked, and closing writes what the
    // boxes show. So DYNAMIC comes back with NOMIPMAP and NOCOMPRESSION added, although nothing
    // was clicked. The other flag sets come back unchanged.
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
            // The dialog does not show this field. A value other than 0 lets the byte comparison
            // notice if closing resets it.
            m->nextframe = 5;
            unsigned char before[sizeof *m];
            std::memcpy(before, m, sizeof *m);
            if (byinput)
                zo_material3d_edit(m); // nothing queued: it returns instead of waiting
            else
                session([](zo_twbwindow *w) { close(w); });
            EXPECT_EQ(m->animtype, c.type) << "type 4 stays unless a box is chosen";
            EXPECT_EQ(m->flags, c.eflags);
            // The whole record can be compared only where the flags are expected to stay; the
            // dynamic cases differ in them by design.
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
    // The count is taken as a base because earlier code may have reported errors already. The
    // check below expects exactly one more, and the raised value then serves for the call with a
    // real material.
    int32_t errors = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_material3d_edit", {nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), ++errors) << "a null material is reported";

    set(3, DYNAMIC, 9, 1, 1);
    // Nothing is queued, so the dialog opens, ends with the input and applies. The two flags it
    // adds to DYNAMIC are the visible proof that it ran.
    EXPECT_EQ(zotest::callInt("zo_material3d_edit", {(void *)m}), 0);
    EXPECT_EQ(zotest::errorCount(), errors);
    EXPECT_EQ(m->flags, DYNAMIC | NOMIPMAP | NOCOMPRESSION) << "the dialog ran and applied";
    EXPECT_EQ(m->animtype, 3);
}

TEST_F(MaterialEditTest, GoldenFrameOfTheDialog)
{
    // One fixed colour behind the dialog, so that the saved frame does not depend on what was on
    // the screen before.
    zotest::fillScreen(0x18E3);
    set(3, NOFILTERING, 1200, 2, 5);
    const std::string shown = run.platform().userFile("material3d_edit.png");
    int32_t frames = 0;
    g_onflush = [&] {
        // Saves the first presented frame and just counts the later ones. The count also shows
        // that the hook was called at all, which is checked before the picture is compared.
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
    // Removed before the comparison, so that later frames no longer reach a function that refers
    // to this test's local variables.
    zo_plugin_callbackdelete(hook);
    ASSERT_GT(frames, 0);
    zotest::expectGoldenPng(shown, golden("material3d_edit_golden.png"));
}

TEST_F(MaterialPaintTest, TheAnswerIsStoredAndPreparedByTheMaterialsOwnFlag)
{
    struct Case {
        const char *what;
        int32_t flags;
        bool picture;         // the material has a picture to hand over
        int32_t side;         // of the prepared answer
        int32_t crunch, bits; // its storage state and depth
        int32_t eflags;       // after the dialog
    };
    // Each case clicks the Compression box before Edit texture, so box and flag disagree while the
    // picture is prepared. With flags 0 the box is cleared, yet the answer is stored with state 6,
    // and NOCOMPRESSION arrives on closing. With NOCOMPRESSION it is the reverse: state 5, then
    // flags 0. The 40 x 24 picture comes back as 16 x 16, the program's own new one as 512 x 512.
    const Case cases[] = {
        // the box was cleared before the edit: the material's flag still says compress
        {"compressible", 0, true, 16, 6, 24, NOCOMPRESSION},
        {"not compressible", NOCOMPRESSION, true, 16, 5, 24, 0},
        {"no picture: the program's new one", NOCOMPRESSION, false, 512, 5, 24, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_step = 0;
        set(0, c.flags);
        zo_bitmap_free(m->bitmap);
        m->bitmap = c.picture ? plain("leaf", 40, 24, 90) : nullptr;
        // Still 0, 0 here. The step captures both by reference, and session fills them from the
        // probe before the paint program can run the step.
        Point wave, close;
        // the program quits at its first question, queuing the clicks that follow it
        g_steps = {[&] {
            wave.click();
            close.click();
            zotest::inputWait(3);
            return 0;
        }};
        // Just the two clicks up to Edit texture are queued now. Clicks meant for the dialog
        // afterwards would be taken by the paint program, so the step adds them when the program
        // is about to quit.
        session([&](zo_twbwindow *w) {
            wave = centre(w, "Wave animation");
            close = centre(w, "Close");
            click(w, "Compression");
            click(w, "Edit texture");
        });
        EXPECT_EQ(g_step, 1u) << "the paint program ran and asked once";
        ASSERT_NE(m->bitmap, nullptr);
        EXPECT_EQ(zo_bitmap_getsizex(m->bitmap), c.side);
        EXPECT_EQ(zo_bitmap_getsizey(m->bitmap), c.side);
        EXPECT_EQ(zo_bitmap_getcrunch(m->bitmap), c.crunch);
        EXPECT_EQ(zo_bitmap_getbitpixel(m->bitmap), c.bits);
        if (!c.picture) {
            EXPECT_STREQ(zo_bitmap_getname(m->bitmap), "Kolvane");
        }
        // The animation click was queued from within the paint program, so type 3 shows that the
        // dialog kept working after the program returned.
        EXPECT_EQ(m->animtype, 3) << "the dialog went on after the program";
        EXPECT_EQ(m->flags, c.eflags) << "the compression box applied on closing";
        // The step's three waits are still there, so Close ended the dialog.
        EXPECT_GT(zotest::inputPending(), 0) << "ended by Close";
        drain();
    }
}

TEST_F(MaterialPaintTest, APictureLoadedInThePaintProgramReplacesTheOneItFreed)
{
    // Size and colour differ from the picture the material holds: 40 x 24 with red 250 against 64
    // x 64 with red 10. Both the side and the red of the answer therefore tell which picture came
    // back.
    zo_tbitmap *file = plain("orchard", 40, 24, 250);
    ASSERT_EQ(zo_bitmap_savetga(file, "materialedit.tga"), 0);
    zo_bitmap_free(file);
    g_file = "materialedit.tga";

    struct Case {
        const char *what;
        std::vector<const char *> buttons; // one press of the program's a question
        int32_t side;                      // of the prepared answer
        bool loaded;                       // the answer shows the loaded colour
    };
    // The load gives the file's picture, prepared to side 16. The undo brings back the copy of the
    // first picture with its side of 64.
    const Case cases[] = {
        // the load frees the picture handed in: the checkers watch it
        {"load", {"Load"}, 16, true},
        // the undo answers the copy made before the load, another record than the one
        // handed in, which the load freed
        {"load then undo", {"Load", "Undo"}, 64, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_step = 0;
        zo_bitmap_free(m->bitmap);
        m->bitmap = plain("leaf", 64, 64, 10);
        // Kept as a number because the load frees the picture; the address is compared later but
        // never followed.
        const uintptr_t given = (uintptr_t)m->bitmap;
        zo_tbitmap *answered = nullptr;
        Point close;
        g_steps.clear();
        // The button name is captured by value, since the step runs after this loop has ended.
        for (const char *button : c.buttons)
            g_steps.push_back([button] {
                // Uses the paint program's own open window, which exists while it asks its
                // question. The answer -1 refuses to quit, and the program goes on to take the
                // queued press.
                EXPECT_TRUE(zotest::clickRessource(ptr_tkolvane->window, button)) << button;
                zotest::inputWait(3);
                return -1; // go on
            });
        // The last step notes which picture the program holds just before it quits, queues the
        // dialog's Close, and answers Ok.
        g_steps.push_back([&] {
            answered = ptr_tkolvane->bitmap;
            close.click();
            zotest::inputWait(3);
            return 0;
        });
        session([&](zo_twbwindow *w) {
            close = centre(w, "Close");
            click(w, "Edit texture");
        });
        EXPECT_EQ(g_step, g_steps.size());
        ASSERT_NE(answered, nullptr);
        EXPECT_EQ(m->bitmap, answered) << "the material holds what the program answered";
        if (!c.loaded) {
            // Checked just for the undo. Its copy was made while the handed-in picture still
            // existed, so the two cannot share an address, whereas a loaded picture might be given
            // the freed memory again.
            EXPECT_NE((uintptr_t)answered, given);
        }
        EXPECT_EQ(zo_bitmap_getsizex(m->bitmap), c.side);
        EXPECT_EQ(zo_bitmap_getcrunch(m->bitmap), 6);
        // The stored picture is packed, so it is unpacked before a pixel is read.
        zo_bitmap_crunch(m->bitmap, 0);
        int32_t a = 0, r = 0, g = 0, b = 0;
        zo_bitmap_getpixel(m->bitmap, 3, 3, &a, &r, &g, &b);
        // The limit of 200 lies far from both 10 and 250, which leaves room for the small colour
        // changes of a lossy packing.
        EXPECT_EQ(r > 200, c.loaded) << "red " << r;
        EXPECT_GT(zotest::inputPending(), 0) << "ended by Close";
        drain();
    }
}
