// The paint program's main window driven headless: the request hook answers the quit
// questions and, at its first call (the scripted input used up), queues the clicks a
// test aims at the window the program opened; the selectors and file dialogs answer
// through their hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/zo_kolvane.h"

namespace
{

// Each request runs the next step (the answer: 0 Ok, -1 Cancel); past the steps Ok.
std::vector<std::function<int32_t()>> g_steps;
// The text of each question in the order asked; index i here belongs to index i of the poll
// counts.
std::vector<std::string> g_requests;
std::vector<int32_t> g_pending; // input polls still queued at each request
size_t g_step = 0;

// Text and poll count are stored before the step runs, because the step itself queues input. A
// count above zero therefore means that a click raised the question while idle polls were left,
// not that the script had run dry.
int32_t request()
{
    g_requests.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    g_pending.push_back(zotest::inputPending());
    // Once the steps are used up the answer is Ok, which lets the quit question end the program; a
    // test with one step still terminates.
    if (g_step < g_steps.size())
        return g_steps[g_step++]();
    return 0;
}

std::vector<std::string> g_selectentries;
std::vector<std::string> g_selecttitles;
// The index of the chosen entry, or -1 for a selector closed without a choice.
int32_t g_selectanswer = -1;

int32_t addselect()
{
    g_selectentries.push_back((const char *)zo_plugin_callbackgetvoidparameter(1));
    return 0;
}

int32_t select()
{
    g_selecttitles.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    return g_selectanswer;
}

std::string g_file; // what every file selector answers
int32_t fileselect()
{
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), g_file.c_str());
    return 0;
}

// Integer dialogs keep their start values (cancelled).
int32_t modify()
{
    return 0;
}

const char kQuestion[] = "Do you want to quit Kolvane?";

// A test fills the step list, calls the main loop and checks what it returns. The loop comes back
// to the request hook whenever the scripted input runs out, so each step sees the effect of the
// clicks queued by the one before.
class KolvaneMainTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        reset();
        // Registers the program's script functions, which the test that starts the program by name
        // needs.
        zo_kolvane_ginstall(nullptr);
        zo_plugin_callbackinsert("zo_winbox_requestcb", (zo_tfunction)&request);
        zo_plugin_callbackinsert("zo_winbox_addselectcb", (zo_tfunction)&addselect);
        zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&select);
        zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileselect);
        zo_plugin_callbackinsert("zo_winbox_modifycb", (zo_tfunction)&modify);
    }
    // What the hooks saw and answer, back to the start.
    static void reset()
    {
        g_steps.clear();
        g_requests.clear();
        g_pending.clear();
        g_step = 0;
        g_selectentries.clear();
        g_selecttitles.clear();
        g_selectanswer = -1;
        g_file.clear();
    }
    void TearDown() override
    {
        zo_file_kill("kolvanemain.tga");
        // The record is zeroed and not freed through: the tests free the picture that the main
        // loop returns, and leaving the program has already released the brush and the undo copy.
        std::memset(ptr_tkolvane, 0, sizeof *ptr_tkolvane);
    }

    // Read afresh at each use, since the window exists only while the main loop runs.
    static zo_twbwindow *window() { return ptr_tkolvane->window; }
    // A step that queues clicks on the named resources of the program's window, some
    // idle polls after them (so a later request shows whether input was left), and
    // answers Cancel.
    static std::function<int32_t()> clicks(std::vector<std::string> names)
    {
        // The names are captured by value because the step runs long after the argument is gone.
        // The window is looked up when the step runs, as it is not open yet when the step is
        // built.
        return [names] {
            for (const std::string &name : names)
                EXPECT_TRUE(zotest::clickRessource(window(), name.c_str())) << name;
            zotest::inputWait(3);
            // Cancel keeps the program running, so that it gets to process the clicks just queued.
            return -1;
        };
    }
    // Red follows x and green follows y, so pixels differ by position; the factor 16 stays within
    // 255 for sides up to 16.
    static zo_tbitmap *picture(int32_t w, int32_t h, int32_t bits)
    {
        zo_tbitmap *p = zo_bitmap_create("orchard", w, h, bits);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                zo_bitmap_drawpixel(p, x, y, 255, 16 * x, 16 * y, 90, ZO_BITMAP_COPY, 255, 255, 255,
                                    255);
        return p;
    }
};

} // namespace

TEST_F(KolvaneMainTest, NullOpensAScreenSizedPictureAndQuitAsksBeforeLeaving)
{
    // The first step presses the button and the second refuses the question it raises. The third
    // question, asked when the idle polls run out, gets the default Ok.
    g_steps = {clicks({"Quit"}), [] { return -1; }};
    // Goes through the script binding, so a null argument from a script is covered as well.
    zo_tbitmap *p = (zo_tbitmap *)zotest::callVoid("zo_kolvane_main", {nullptr});
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(zo_bitmap_getname(p), "Kolvane");
    EXPECT_EQ(zo_bitmap_getsizex(p), zo_screen_getsizex());
    EXPECT_EQ(zo_bitmap_getsizey(p), zo_screen_getsizey());
    EXPECT_EQ(zo_bitmap_getbitpixel(p), 24);
    // the used-up input, the "Quit" button refused while its polls were left, then Ok
    ASSERT_EQ(g_requests.size(), 3u);
    for (const std::string &text : g_requests)
        EXPECT_EQ(text, kQuestion);
    EXPECT_GT(g_pending[1], 0) << "the second question came from the button";
    // The record outlives the run, so the released pointers and the start settings can still be
    // read here.
    zo_tkolvane *k = ptr_tkolvane;
    EXPECT_EQ(k->window, nullptr);
    EXPECT_EQ(k->brush, nullptr);
    EXPECT_EQ(k->undobitmap, nullptr);
    EXPECT_EQ(k->drawmode, ZO_KOLVANE_STARTDRAWMODE);
    EXPECT_EQ(k->flags, ZO_KOLVANE_CHANNELS);
    EXPECT_EQ(k->precision, 255);
    zo_bitmap_free(p);
}

TEST_F(KolvaneMainTest, TheCloseBoxAsksTheSameQuestionAndCancelKeepsTheProgram)
{
    auto close = [] {
        zotest::closeWindow(window());
        zotest::inputWait(3);
        return -1;
    };
    // The first question comes from the empty script; each of the other two answers a click on the
    // close box queued by the step before. Refusing the second must leave the window usable, or
    // the second close could not raise the third.
    g_steps = {close, close, [] { return 0; }};
    zo_tbitmap *p = zo_kolvane_main(picture(4, 4, 32));
    ASSERT_EQ(g_requests.size(), 3u);
    for (size_t i = 0; i < g_requests.size(); i++) {
        EXPECT_EQ(g_requests[i], kQuestion);
        // Question 0 is asked with the queue empty, so only the later ones can show leftover
        // polls.
        if (i > 0) {
            EXPECT_GT(g_pending[i], 0) << "request " << i << " came from the close box";
        }
    }
    EXPECT_EQ(zo_bitmap_getsizex(p), 4) << "the picture handed in, unchanged";
    zo_bitmap_free(p);
}

TEST_F(KolvaneMainTest, AnUnknownDepthResetsTheFieldAndStillRecordsUndo)
{
    // Six backspaces (key 8) are more than the two digits in the field, so the new text starts
    // from an empty one, and Enter (key 13) confirms it. The caller adds the idle polls and the
    // answer.
    auto retype = [](const char *value) {
        EXPECT_TRUE(zotest::clickRessource(window(), "Bit per pixel [8;16;24;32]"));
        for (int32_t i = 0; i < 6; i++)
            zotest::inputTypeKey(8);
        zotest::inputText(value);
        zotest::inputTypeKey(13);
    };
    int32_t depthafter12 = 0;
    // A change made by one step is checked at the start of the next: 32 becomes 16, then 12 is
    // refused, then the undo is pressed.
    g_steps = {
        [&] {
            retype("16");
            zotest::inputWait(3);
            return -1;
        },
        [&] {
            EXPECT_EQ(zo_bitmap_getbitpixel(ptr_tkolvane->bitmap), 16);
            retype("12");
            zotest::inputWait(3);
            return -1;
        },
        [&] {
            depthafter12 = ptr_tkolvane->bitperpixel;
            EXPECT_EQ(zo_bitmap_getbitpixel(ptr_tkolvane->bitmap), 16);
            // the undo copy is the picture as it was before 12: 16 bits, not 32
            EXPECT_EQ(zo_bitmap_getbitpixel(ptr_tkolvane->undobitmap), 16);
            return clicks({"Undo"})();
        },
    };
    zo_tbitmap *p = zo_kolvane_main(picture(8, 8, 32));
    EXPECT_EQ(depthafter12, 16);
    // Still 16 after the undo: if the refused 12 had recorded nothing, the copy would date from
    // the first change and bring back 32 bits.
    EXPECT_EQ(zo_bitmap_getbitpixel(p), 16);
    zo_bitmap_free(p);
}

TEST_F(KolvaneMainTest, SwatchesShiftTheHistoryTakeTheColourAndDropTheBrush)
{
    zo_tbitmap *start = picture(4, 4, 32);
    // Entry e gets the colour (200, e, 255 - e, 7), so each swatch can be told from the others by
    // its green and blue.
    const int32_t entries[3] = {3, 70, 200};
    for (int32_t e : entries)
        zo_bitmap_setpalette(start, e, 200, e, 255 - e, 7);
    // Copied while the program is still open, because leaving it releases pointers such as the
    // brush; only plain values and the null brush are checked afterwards.
    zo_tkolvane seen = {};
    g_steps = {
        [] {
            // A brush has to exist first, or its being dropped by a swatch click could not be
            // seen.
            ptr_tkolvane->brush = zo_bitmap_create("brush", 3, 3, 32);
            return clicks({"Color3", "Color70", "Color200"})();
        },
        [&] {
            seen = *ptr_tkolvane;
            return 0;
        },
    };
    zo_bitmap_free(zo_kolvane_main(start));
    // Each click moves the history back by one: after 3, 70 and 200 the newest is current, 70 is
    // last and 3 is the oldest.
    EXPECT_EQ(seen.oldpalette, 3);
    EXPECT_EQ(seen.lastpalette, 70);
    EXPECT_EQ(seen.currentpalette, 200);
    EXPECT_EQ(seen.brush, nullptr);
    // Entry 200 read as alpha, red, green, blue: 200, 200, 255 - 200 = 55 and 7.
    EXPECT_EQ(seen.brushcolor[0], 200);
    EXPECT_EQ(seen.brushcolor[1], 200);
    EXPECT_EQ(seen.brushcolor[2], 55);
    EXPECT_EQ(seen.brushcolor[3], 7);
}

TEST_F(KolvaneMainTest, EachModeNameSelectsTheModeItNames)
{
    const std::vector<std::string> names = {"drawflat",      "drawgour",     "drawflatadd",
                                            "drawgouradd",   "drawflatsub",  "drawgoursub",
                                            "drawflatalpha", "drawgouralpha"};
    // The list position is not the mode number: positions 6 and 7, the alpha modes, stand for 8
    // and 9.
    const int32_t modes[] = {0, 1, 2, 3, 4, 5, 8, 9};
    // Starts at -1 to include the closed selector, then takes each of the eight entries in a run
    // of its own.
    for (int32_t chosen = -1; chosen < 8; chosen++) {
        SCOPED_TRACE(chosen);
        reset();
        g_selectanswer = chosen;
        int32_t mode = -1;
        std::string render;
        g_steps = {clicks({"Mode"}), [&] {
                       mode = ptr_tkolvane->drawmode;
                       render = ptr_tkolvane->rendername;
                       return 0;
                   }};
        zo_bitmap_free(zo_kolvane_main(picture(2, 2, 32)));
        EXPECT_EQ(g_selectentries, names);
        ASSERT_EQ(g_selecttitles.size(), 1u);
        const int32_t expected = chosen < 0 ? ZO_KOLVANE_STARTDRAWMODE : modes[chosen];
        EXPECT_EQ(mode, expected) << "a closed selector keeps the mode";
        EXPECT_EQ(render, zo_kolvane_getdrawmodename(expected));
    }
}

TEST_F(KolvaneMainTest, LoadReplacesThePictureAndAFailedLoadLeavesABlankOne)
{
    // 5 x 3 differs from the 9 x 9 picture handed in, so the size alone proves which one came
    // back.
    zo_tbitmap *file = picture(5, 3, 32);
    ASSERT_EQ(zo_bitmap_savetga(file, "kolvanemain.tga"), 0);
    zo_bitmap_free(file);

    // the picture handed in is freed by "Load": the leak and address checkers watch it
    g_file = "kolvanemain.tga";
    g_steps = {clicks({"Load"})};
    zo_tbitmap *p = zo_kolvane_main(picture(9, 9, 32));
    EXPECT_EQ(zo_bitmap_getsizex(p), 5);
    EXPECT_EQ(zo_bitmap_getsizey(p), 3);
    EXPECT_EQ(zo_bitmap_getcrunch(p), 0);
    EXPECT_STREQ(ptr_tkolvane->filename, "kolvanemain.tga");
    zo_bitmap_free(p);

    reset();
    g_file = "missing.tga";
    g_steps = {clicks({"Load"})};
    p = zo_kolvane_main(picture(9, 9, 32));
    // The old picture is not kept when loading fails; the result has the same name, size and depth
    // as a start without a picture.
    EXPECT_STREQ(zo_bitmap_getname(p), "Kolvane");
    EXPECT_EQ(zo_bitmap_getsizex(p), zo_screen_getsizex());
    EXPECT_EQ(zo_bitmap_getbitpixel(p), 24);
    zo_bitmap_free(p);
}

TEST_F(KolvaneMainTest, NewPictureAsksFirstAndUndoAnswersTheOtherRecord)
{
    // "New" refused keeps the picture; accepted (sizes cancelled) makes a screen-sized one
    g_steps = {clicks({"New"}), [] { return -1; }, clicks({"New"}), [] { return 0; }};
    zo_tbitmap *p = zo_kolvane_main(picture(6, 6, 32));
    ASSERT_GE(g_requests.size(), 4u);
    EXPECT_EQ(g_requests[1], "Delete current picture?");
    EXPECT_EQ(g_requests[3], "Delete current picture?");
    EXPECT_EQ(zo_bitmap_getsizex(p), zo_screen_getsizex());
    EXPECT_EQ(ptr_tkolvane->undobitmap, nullptr) << "the undo copy is freed on leaving";
    zo_bitmap_free(p);

    // an undo hands back the copy: the answer is another record than the one passed
    reset();
    // The size dialogs are cancelled, so the size stays 6, yet "Set size" has recorded a copy by
    // then and the undo in the second step swaps it in.
    g_steps = {clicks({"Undo", "Set size"}), clicks({"Undo"})};
    zo_tbitmap *given = picture(6, 6, 32);
    p = zo_kolvane_main(given);
    // The pointer is only compared, never read: after the swap the passed record is the undo copy,
    // which leaving the program frees. A caller must go on with the returned picture.
    EXPECT_NE(p, given) << "the copy made before the size change";
    EXPECT_EQ(zo_bitmap_getsizex(p), 6);
    zo_bitmap_free(p);
}
