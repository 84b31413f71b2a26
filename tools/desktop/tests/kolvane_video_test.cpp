// The paint program's video tools: the presets and sound frequencies of the "Create
// video" window edited through scripted clicks and typing, a picture sequence generated
// into a .vid, the stream's properties on the console, and playing a stream or a file
// that does not open.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_mouse.h"
#include "engine/media/zo_videostream.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/zo_kolvane.h"

namespace
{

// Its length also selects the next answer, so a test that clears it starts again at the front of
// g_answers.
std::vector<std::string> g_titles;  // file selectors asked, in order
std::vector<std::string> g_answers; // what they answer, in order; "" past them

int32_t fileselect()
{
    // Taken before the title is added: the first selector reads answer 0, the second answer 1.
    // Past the end the hook answers with an empty string, which the tests use as a cancelled
    // selector.
    const size_t n = g_titles.size();
    g_titles.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2),
                n < g_answers.size() ? g_answers[n].c_str() : "");
    return 0;
}

class KolvaneVideoTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        zotest::captureConsole();
        zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileselect);
        g_titles.clear();
        g_answers.clear();
    }
    // Runs after every test, even one stopped by a failed assertion, so no frame or video is left
    // for the next one to find.
    void TearDown() override
    {
        for (int32_t n = 0; n < 3; n++)
            zo_file_kill(("clip" + std::to_string(n) + ".tga").c_str());
        zo_file_kill("clip.vid");
    }
    // Clicks the integer input, empties it and types the value.
    static void retype(zo_twbwindow *w, const char *input, const std::string &value)
    {
        // The input is only queued here and takes effect when the window runs. A failed assertion
        // leaves this helper, not the test that called it.
        ASSERT_TRUE(zotest::clickRessource(w, input)) << input;
        // 8 is Backspace. The longest 32-bit integer, -2147483648, has 11 characters, so twelve
        // presses empty the input whatever it held.
        for (int32_t i = 0; i < 12; i++)
            zotest::inputTypeKey(8);
        zotest::inputText(value);
        // 13 is Enter, typed last to finish the entry.
        zotest::inputTypeKey(13);
    }
    // Three 4 x 2 Targa frames clip0 .. clip2, each of one colour.
    static void makeclip()
    {
        // Red is 0, 80 and 160 in the three frames. The numbered names make them a sequence: the
        // tests choose clip0.tga alone and get all three frames.
        for (int32_t n = 0; n < 3; n++) {
            zo_tbitmap *p = zo_bitmap_create("clip", 4, 2, 32);
            for (int32_t y = 0; y < 2; y++)
                for (int32_t x = 0; x < 4; x++)
                    zo_bitmap_drawpixel(p, x, y, 255, 80 * n, 40, 8, ZO_BITMAP_COPY, 255, 255, 255,
                                        255);
            ASSERT_EQ(zo_bitmap_savetga(p, ("clip" + std::to_string(n) + ".tga").c_str()), 0);
            zo_bitmap_free(p);
        }
    }
};

} // namespace

TEST_F(KolvaneVideoTest, PresetsAndFrequenciesAsTables)
{
    // The rate in kilobytes a second is divided by the frames a second and cut to a whole number:
    // 200 / 15 gives 13. At 0 frames there is nothing to divide by, so the given komax of 26 comes
    // back.
    struct Preset {
        int32_t rate, fps, komax, expected;
    };
    for (const Preset &p : {Preset{200, 15, 26, 13}, Preset{100, 25, 26, 4},
                            Preset{1200, 1, 26, 1200}, Preset{400, 0, 26, 26}})
        EXPECT_EQ(zo_kolvane_videopreset(p.rate, p.fps, p.komax), p.expected) << p.rate;
    // An edited value drops to the next lower frequency on offer and is never rounded up: 11024
    // becomes 8000 although 11025 is one away. Below 8000 the result is 0.
    struct Frequency {
        int32_t edited, expected;
    };
    for (const Frequency &f : {Frequency{30000, 22050}, Frequency{7999, 0}, Frequency{8000, 8000},
                               Frequency{11024, 8000}, Frequency{11025, 11025},
                               Frequency{44100, 44100}, Frequency{0, 0}})
        EXPECT_EQ(zo_kolvane_videofrequency(f.edited), f.expected) << f.edited;
}

TEST_F(KolvaneVideoTest, TheWindowHoldsItsValuesAsEdited)
{
    zo_tkolvanevideo v;
    // The defaults must be set before the window is created, as it is built from them.
    zo_kolvane_videodefaults(&v);
    EXPECT_EQ(v.crunch, 10);
    EXPECT_EQ(v.lostfactor, 1);
    EXPECT_EQ(v.framepersecond, 15);
    EXPECT_EQ(v.komax, 26);
    EXPECT_EQ(v.frequency, 0);
    zo_twbwindow *w = zo_kolvane_createvideowindow(&v);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(zotest::clickRessource(w, "CD-Rom  2x"));
    retype(w, "Sound frequency", "30000");
    retype(w, "End frame", "5");
    // The end is entered first, so the start of 10 meets an end of 5 and is pulled back to it.
    retype(w, "Start frame", "10");
    // Abort ends the run but leaves the window in place, which is why the same window can run a
    // second time and is killed only at the end.
    ASSERT_TRUE(zotest::clickRessource(w, "Abort"));
    zo_kolvane_runvideowindow(w, &v);
    EXPECT_EQ(v.komax, 13) << "200 kilobytes a second at 15 frames";
    EXPECT_EQ(v.frequency, 22050);
    EXPECT_EQ(v.endframe, 5);
    EXPECT_EQ(v.startframe, 5) << "the start is held at the end";

    v.framepersecond = 0; // a preset at frame rate 0 leaves the value
    ASSERT_TRUE(zotest::clickRessource(w, "CD-Rom  4x"));
    retype(w, "Sound frequency", "7999");
    ASSERT_TRUE(zotest::clickRessource(w, "Unlimited "));
    // This second click is the telling one: Unlimited has just set the value to 0, and the preset
    // must not change it while the frame rate is 0.
    ASSERT_TRUE(zotest::clickRessource(w, "CD-Rom  4x"));
    ASSERT_TRUE(zotest::clickRessource(w, "Abort"));
    zo_kolvane_runvideowindow(w, &v);
    EXPECT_EQ(v.komax, 0);
    EXPECT_EQ(v.frequency, 0);
    zo_winbox_windowkill(w);
}

TEST_F(KolvaneVideoTest, ASequenceIsGeneratedIntoAVidAndReadsBackWithItsFrames)
{
    makeclip();
    zo_tkolvanevideo v;
    zo_kolvane_videodefaults(&v);
    zo_twbwindow *w = zo_kolvane_createvideowindow(&v);
    ASSERT_NE(w, nullptr);
    // Input and Output each open a file selector, so the answers stand in the order of those two
    // clicks.
    g_answers = {"clip0.tga", "clip.vid"};
    ASSERT_TRUE(zotest::clickRessource(w, "Input"));
    ASSERT_TRUE(zotest::clickRessource(w, "Output"));
    ASSERT_TRUE(zotest::clickRessource(w, "Generate"));
    zo_kolvane_runvideowindow(w, &v);
    zo_winbox_windowkill(w);
    const std::vector<std::string> titles = {"Select input", "Select output"};
    EXPECT_EQ(g_titles, titles);
    EXPECT_TRUE(zotest::consoleSaw("Press Ok to finish.")) << zotest::consoleText();

    zo_tvideostream *s = zo_videostream_new();
    ASSERT_EQ(zo_videostream_open(s, "clip.vid", 1), 1);
    EXPECT_EQ(zo_videostream_getnbframe(s), 3);
    // The rate comes from the defaults, while size and frame count come from the Targa files.
    // Together they show that the settings and the pictures both reached the video.
    EXPECT_EQ(zo_videostream_getframepersecond(s), 15);
    EXPECT_EQ(zo_videostream_getsizex(s), 4);
    EXPECT_EQ(zo_videostream_getsizey(s), 2);
    zo_videostream_close(s);
    zo_videostream_free(s);

    // the sequence's properties: no sound, so 0 after Frequency and Stereo
    zotest::consoleLines().clear();
    // Without this the hook would count on from two titles and answer with an empty string instead
    // of clip0.tga.
    g_titles.clear();
    g_answers = {"clip0.tga"};
    zo_kolvane_printvideoinfo();
    EXPECT_EQ(g_titles, std::vector<std::string>{"Select video"});
    const std::vector<std::string> lines = zotest::consoleLines();
    // The picture sequence itself is read here, not the generated video. The name has lost its
    // extension, and the printout starts with an empty line.
    const std::vector<std::string> expected = {"",           "Video informations:", "Name: clip0",
                                               "Nbframe: 3", "Framepersecond: 15",  "Sizex: 4",
                                               "Sizey: 2",   "Frequency: 0",        "Stereo: 0"};
    EXPECT_EQ(lines, expected) << zotest::consoleText();
}

TEST_F(KolvaneVideoTest, AnOutputThatDoesNotOpenIsOneRedLineAndEndsTheDialog)
{
    makeclip();
    zo_tkolvanevideo v;
    zo_kolvane_videodefaults(&v);
    zo_twbwindow *w = zo_kolvane_createvideowindow(&v);
    ASSERT_NE(w, nullptr);
    g_answers = {"clip0.tga", "no/such/folder/clip.vid"};
    ASSERT_TRUE(zotest::clickRessource(w, "Input"));
    ASSERT_TRUE(zotest::clickRessource(w, "Output"));
    ASSERT_TRUE(zotest::clickRessource(w, "Generate"));
    // Queued only as a marker. If the dialog went on after the error, this click would open a
    // third selector and the input queue would be empty.
    ASSERT_TRUE(zotest::clickRessource(w, "Input")); // never reached: the dialog ended
    zo_kolvane_runvideowindow(w, &v);
    zo_winbox_windowkill(w);
    EXPECT_TRUE(
        zotest::consoleSaw("zo_kolvane_createvideo() error: [no/such/folder/clip.vid] not opened!"))
        << zotest::consoleText();
    EXPECT_FALSE(zotest::consoleSaw("Press Ok to finish."));
    EXPECT_EQ(g_titles.size(), 2u);
    EXPECT_GT(zotest::inputPending(), 0) << "the last click was left";
    // Uses up the click that was left, so that it cannot reach the second dialog below.
    while (!zo_mouse_isinputclosed())
        zo_mouse_displaydynamic();

    // an input that does not open leaves the dialog as it was, without a message
    zotest::consoleLines().clear();
    // Clears what the first run left in v, so the window starts without an input.
    zo_kolvane_videodefaults(&v);
    w = zo_kolvane_createvideowindow(&v);
    g_titles.clear();
    // Only one answer for two selectors: Output then gets an empty string. That it is asked at all
    // shows that Generate without an input did not end the dialog.
    g_answers = {"missing.tga"};
    ASSERT_TRUE(zotest::clickRessource(w, "Input"));
    ASSERT_TRUE(zotest::clickRessource(w, "Generate"));
    ASSERT_TRUE(zotest::clickRessource(w, "Output"));
    zo_kolvane_runvideowindow(w, &v);
    zo_winbox_windowkill(w);
    EXPECT_EQ(g_titles.size(), 2u) << "the dialog went on";
    EXPECT_TRUE(zotest::consoleLines().empty()) << zotest::consoleText();
}

TEST_F(KolvaneVideoTest, PlayingAStreamAndAFileThatDoesNotOpen)
{
    // Drops the hooks set so far, the file selector included. The program's own functions are then
    // installed again so that the call by name below can find its target.
    zo_plugin_callbackfree();
    zo_kolvane_ginstall(nullptr);
    makeclip();
    // a missing file plays nothing and returns; the binding reads its five arguments
    EXPECT_EQ(zotest::callInt("zo_kolvane_viewvideo",
                              {(const void *)"missing.vid", (const void *)"", 0, 0, 0}),
              0);
    // There is no result to compare: the test is that both calls return, once with an empty second
    // argument and once with a null one.
    zo_kolvane_viewvideo("clip0.tga", "", 0, 0, 0);
    zo_kolvane_viewvideo("clip0.tga", nullptr, 0, 0, 4);
    // the printed info of a cancelled selector is nothing
    zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileselect);
    zotest::consoleLines().clear();
    // The selector hook is back and g_answers is still empty, so it answers with an empty string
    // and nothing may be printed.
    zo_kolvane_printvideoinfo();
    EXPECT_TRUE(zotest::consoleLines().empty());
}
