// The sound editor's edits, info line, plug-in filters, save dialogs and playing, driven
// headless through the dialog hooks and the stand-in's virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_sound.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"
#include "platform/sdk/adpcm.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/zo_soundeditor.h"

namespace
{

// File name that fileselect answers with. The tests treat an empty name as a cancelled dialog, so
// SetUp clears it and a test sets it before the call that should find a file.
std::string g_file;
// The filter string of each file dialog, in the order they opened. The last entry belongs to the
// newest dialog, and an unchanged size shows that no name was asked.
std::vector<std::string> g_filters;
int32_t g_listselects = 0;

int32_t fileselect()
{
    // The filter goes into a std::string, so the tests can still read it after the dialog call has
    // returned. The file name travels the other way, into the buffer passed as parameter 2.
    g_filters.push_back((const char *)zo_plugin_callbackgetvoidparameter(1));
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), g_file.c_str());
    return 0;
}

int32_t listselect()
{
    g_listselects++;
    return 0; // level 0
}

void loadextension()
{
    // The load hook writes its extension into parameter 1, while the save hook below uses
    // parameter 2 and checks it for null first. Different extensions show which hook built a
    // filter.
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(1), "ogg");
}

int32_t saveextension()
{
    if (char *buffer = (char *)zo_plugin_callbackgetvoidparameter(2))
        std::strcpy(buffer, "flac");
    return 0;
}

class SoundeditorTest : public ::testing::Test
{
protected:
    // As a member it is built before SetUp and destroyed after TearDown, so the file calls in
    // TearDown still run inside it.
    zotest::WinboxRun run;
    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        g_file.clear();
        g_filters.clear();
        g_listselects = 0;
        zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileselect);
        zo_plugin_callbackinsert("zo_winbox_listselectcb", (zo_tfunction)&listselect);
    }
    void TearDown() override
    {
        // Both names are removed whatever the test did, also after a failed assertion, so no test
        // finds a file left by another.
        zo_file_kill("edit.wav");
        zo_file_kill("edit.snd");
    }
    // Reads both channels of one frame and returns the left one unless right is set.
    static int32_t sample(zo_tsound *s, int32_t frame, bool right = false)
    {
        int32_t l = 0, r = 0;
        zo_sound_getsample(s, frame, &l, &r);
        return right ? r : l;
    }
};

} // namespace

TEST_F(SoundeditorTest, InfoLineOfTheDefaultSound)
{
    // The third argument is 0 for mono and 1 for stereo. Samples take two bytes, so 500 mono
    // frames give 1000 bytes and 1000 stereo frames give 4000.
    zo_tsound *s = zo_sound_create("Sound", 11050, 0, 500);
    char info[512];
    zo_soundeditor_info(s, info);
    EXPECT_STREQ(info, "Sound: 11050 Hz mono 500 samples 1000 bytes ");
    zo_sound_free(s);
    s = zo_sound_create("Two", 22050, 1, 1000);
    zo_soundeditor_info(s, info);
    EXPECT_STREQ(info, "Two: 22050 Hz stereo 1000 samples 4000 bytes ");
    zo_sound_free(s);
}

TEST_F(SoundeditorTest, VolumeSaturatesAndNormalizeAsksItsPeak)
{
    zo_tsound *s = zo_sound_create("v", 8000, 1, 4);
    // Doubling 16384 gives 32768, one above the range, so it clips to 32767; -16385 gives -32770
    // and clips to -32768. The right channel holds the negated values, so both limits are met on
    // both sides.
    const int32_t values[4] = {16384, -16385, 1000, -32768};
    for (int32_t i = 0; i < 4; i++)
        zo_sound_setsample(s, i, values[i], -values[i]);
    zo_soundeditor_volume(s, 2.0f);
    EXPECT_EQ(sample(s, 0), 32767);
    EXPECT_EQ(sample(s, 1), -32768);
    EXPECT_EQ(sample(s, 2), 2000);
    EXPECT_EQ(sample(s, 0, true), -32768);
    EXPECT_EQ(sample(s, 1, true), 32767);

    struct row {
        float factor;
        int32_t peak;
    };
    // The peak is 32767 times the factor, capped at 65535: factor 2 gives 65534, just under the
    // cap, and factor 3 would give 98301.
    for (const row &r : {row{1.0f, 32767}, row{2.0f, 65534}, row{3.0f, 65535}, row{200.0f, 65535}})
        EXPECT_EQ(zo_soundeditor_normalizepeak(r.factor), r.peak) << r.factor;
    // One sample of 100 is left as the loudest, so a peak of 32767 must lift exactly that value to
    // 32767.
    zo_sound_setsample(s, 0, 100, 0);
    for (int32_t i = 1; i < 4; i++)
        zo_sound_setsample(s, i, 0, 0);
    zo_sound_normalize(s, zo_soundeditor_normalizepeak(1.0f));
    EXPECT_EQ(sample(s, 0), 32767);

    // an all-zero sound stays as it is
    zo_sound_clear(s);
    zo_sound_normalize(s, zo_soundeditor_normalizepeak(125.0f));
    for (int32_t i = 0; i < 4; i++)
        EXPECT_EQ(sample(s, i), 0);
    zo_sound_free(s);
}

// The editor's own loop gives the sound module's volume change sample for sample, at
// both ends of the factor's range and past the clipping points, mono and stereo.
TEST_F(SoundeditorTest, VolumeMatchesTheSoundModuleSampleForSample)
{
    // The first ten frames take these values, and the right channel takes them in reverse order,
    // so frame 0 pairs 32767 with 16383.
    const int32_t edges[] = {32767, -32768, 32766, -32767, 0, 1, -1, 16384, -16384, 16383};
    for (int32_t stereo = 0; stereo <= 1; stereo++) {
        // Factors such as 0.999 and 1.7 give fractional products, so a different way of rounding
        // would show up as well as different clipping.
        for (float factor : {0.01f, 0.5f, 0.999f, 1.0f, 1.7f, 2.0f, 3.3f, 100.0f}) {
            const int32_t frames = 1000;
            zo_tsound *ours = zo_sound_create("o", 22050, stereo, frames);
            // The fixed seed is set again for each factor, so a failure repeats with the same
            // samples. The unsigned arithmetic wraps by definition, and the upper 16 bits less
            // 32768 cover -32768 to 32767.
            uint32_t seed = 12345;
            for (int32_t i = 0; i < frames; i++) {
                seed = seed * 1103515245u + 12345u;
                const int32_t l = i < 10 ? edges[i] : (int32_t)(seed >> 16) - 32768;
                seed = seed * 1103515245u + 12345u;
                const int32_t r = i < 10 ? edges[9 - i] : (int32_t)(seed >> 16) - 32768;
                zo_sound_setsample(ours, i, l, stereo ? r : l);
            }
            // The copy has to be taken before either volume change, so that both loops start from
            // the same samples.
            zo_tsound *theirs = zo_sound_copy(ours);
            zo_soundeditor_volume(ours, factor);
            zo_sound_changevolume(theirs, factor);
            ASSERT_EQ(zo_sound_getsize(ours), zo_sound_getsize(theirs));
            // Differences are counted and checked once, so a mismatch reports one line per factor
            // instead of up to 1000.
            int32_t differ = 0;
            for (int32_t i = 0; i < frames; i++)
                differ += sample(ours, i) != sample(theirs, i) ||
                          sample(ours, i, true) != sample(theirs, i, true);
            EXPECT_EQ(differ, 0) << "stereo " << stereo << " factor " << factor;
            zo_sound_free(ours);
            zo_sound_free(theirs);
        }
    }
}

TEST_F(SoundeditorTest, InsertDeleteAndAppendWorkInFrames)
{
    zo_tsound *mono = zo_sound_create("m", 8000, 0, 20);
    zo_soundeditor_insert(mono, 5, 10);
    EXPECT_EQ(zo_sound_getsize(mono), 60) << "10 mono frames add 20 bytes";
    // The sound now has 30 frames, so position 31 lies outside it and the insert is refused. A
    // count of 0 adds nothing either, and the size stays at 60 bytes.
    zo_soundeditor_insert(mono, 31, 10); // past the end
    zo_soundeditor_insert(mono, 0, 0);
    EXPECT_EQ(zo_sound_getsize(mono), 60);
    // Frames 25 to 34 reach past the 30 there are. The whole request is refused, not shortened to
    // the five frames that exist; the next delete, 20 to 24, fits and leaves 25.
    zo_soundeditor_delete(mono, 25, 10); // beyond the end
    EXPECT_EQ(zo_sound_getnbsample(mono), 30);
    zo_soundeditor_delete(mono, 20, 5);
    EXPECT_EQ(zo_sound_getnbsample(mono), 25);

    // a stereo sound appended to a mono one: its bytes unchanged, twice the frames
    zo_tsound *stereo = zo_sound_create("s", 8000, 1, 6);
    zo_sound_setsample(stereo, 0, 1234, -4321);
    // Six stereo frames are 24 bytes, which count as 12 mono frames. They go in at frame 2, so the
    // left and right samples of the first stereo frame become mono frames 2 and 3.
    zo_soundeditor_append(mono, stereo, 2);
    EXPECT_EQ(zo_sound_getnbsample(mono), 25 + 12);
    EXPECT_EQ(sample(mono, 2), 1234);
    EXPECT_EQ(sample(mono, 3), -4321);
    zo_sound_free(stereo);
    zo_sound_free(mono);
}

TEST_F(SoundeditorTest, FiltersCarryThePluginExtensionsAndOnlyEngineFilesAskALevel)
{
    // These two hooks are registered here and not in SetUp, because the append test expects the
    // plain filter "snd,wav".
    zo_plugin_callbackinsert("zo_sound_extensionload", (zo_tfunction)&loadextension);
    zo_plugin_callbackinsert("zo_sound_extensionsave", (zo_tfunction)&saveextension);
    // g_file is still empty, so the load returns null, but the dialog did open and its filter is
    // recorded.
    EXPECT_EQ(zo_sound_editorload(), nullptr) << "cancelled";
    ASSERT_EQ(g_filters.size(), 1u);
    EXPECT_EQ(g_filters[0], "snd,wav,ogg");

    zo_tsound *s = zo_sound_create("Sound", 11050, 0, 500);
    g_file = "edit.wav";
    zo_sound_editorsaveas(s);
    EXPECT_EQ(g_filters.back(), "snd,wav,flac");
    EXPECT_EQ(g_listselects, 0) << "a WAV file asks no level";
    // The samples alone take 1000 bytes, so a larger file holds its header as well.
    EXPECT_GT(zo_file_getsize("edit.wav"), 1000);
    EXPECT_STREQ(ptr_tglobalsound->editorname, "edit.wav");

    g_file = "edit.snd";
    // Saving under this name also makes it the editor's current name, which the plain save below
    // relies on.
    zo_sound_editorsaveas(s);
    EXPECT_EQ(g_listselects, 1);
    // "Save" over the existing file asks no name and keeps a backup
    const size_t asked = g_filters.size();
    zo_sound_editorsave(s);
    EXPECT_EQ(g_filters.size(), asked);
    EXPECT_GT(zo_file_getsize("edit.snd.bak"), 0);
    // TearDown does not know the backup's name, so it is removed here.
    zo_file_kill("edit.snd.bak");

    // Reads back the WAV file written by the first save, so this step depends on that one.
    g_file = "edit.wav";
    zo_tsound *back = zo_sound_editorload();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(zo_sound_getnbsample(back), 500);
    zo_sound_free(back);
    zo_sound_free(s);
}

TEST_F(SoundeditorTest, PlayEndsByItselfAndLoopOnEscape)
{
    zo_twbwindow *w = zo_winbox_windowcreate(
        "Sound editor", zo_winbox_windowcreatebitmap("Sound editor", 267, 163, nullptr, 0, 0, 0),
        nullptr, 0, -1, -1);
    ASSERT_NE(w, nullptr);
    // a sine coded as the console's voices play it (0.1 s at 22050 Hz)
    const int32_t n = 2205;
    std::vector<int16_t> sine(n);
    for (int32_t i = 0; i < n; i++)
        sine[i] = int16_t(12000 * std::sin(i * 2 * M_PI * 440 / 22050));
    std::vector<uint8_t> stream(size_t(sdk_adpcm_streamsize(n)));
    ASSERT_EQ(sdk_adpcm_encode(sine.data(), n, 22050, stream.data()), int32_t(stream.size()));
    zo_tsoundeditor s{};
    // The sound carries the coded bytes packed as 16-bit words, so its length is half the stream's
    // byte count and not the 2205 samples of the sine.
    s.sound = zo_sound_create("sine", 22050, 0, int32_t(stream.size()) / 2);
    sdk_adpcm_towords(stream.data(), int32_t(stream.size()), (int16_t *)s.sound->data);
    s.volume = 255;
    s.pitch = 256;
    // The queued waits serve as a clock. None left would mean that playing lasted until the input
    // ran out, and all 400 left that it returned without playing.
    zotest::inputWait(400);
    zo_soundeditor_play(&s, w, 2, 1);
    const int32_t left = zotest::inputPending();
    EXPECT_GT(left, 0) << "the voice finished before the input ran out";
    EXPECT_LT(left, 400) << "the voice played for some frames";

    // looping: only Escape (or the end of the input) stops it
    while (zotest::inputPending() > 0)
        zo_screen_flush();
    zotest::inputWait(20);
    // The waits after the key tell the two ways of stopping apart: some must remain if Escape
    // ended the loop, and none if the input simply ran out.
    zotest::inputTypeKey(27);
    zotest::inputWait(50);
    zo_soundeditor_play(&s, w, 4, 1);
    EXPECT_EQ(zo_keyboard_getlastkey(), 27);
    EXPECT_GT(zotest::inputPending(), 0) << "stopped at the Escape";
    zo_sound_free(s.sound);
    zo_winbox_windowkill(w);
}

TEST_F(SoundeditorTest, TheTraceStartStopsAtTheLastFrame)
{
    zo_tsound *s = zo_sound_create("up", 8000, 0, 16);
    for (int32_t i = 0; i < 16; i++)
        zo_sound_setsample(s, i, 20000, 20000); // never crosses zero
    // With no crossing to find, the search ends at index 15, the last of the 16 frames.
    EXPECT_EQ((int32_t)zo_soundeditor_tracestart(s, 0.0f, 1.0f), 15);
    // The signal falls below zero at frame 5 and rises again at frame 9. The answer 9 shows that
    // the falling crossing is passed over.
    for (int32_t i = 0; i < 16; i++)
        zo_sound_setsample(s, i, i < 5 ? 20000 : i < 9 ? -20000 : 20000, 0);
    EXPECT_EQ((int32_t)zo_soundeditor_tracestart(s, 0.0f, 1.0f), 9) << "the rising crossing";
    zo_sound_free(s);
}

TEST_F(SoundeditorTest, TheEditorRunsHeadlessAndItsScriptNamesAnswer)
{
    // A name is put in first, so that the emptying can be seen.
    zo_str_copy(ptr_tglobalsound->editorname, "old.snd");
    EXPECT_EQ(zo_sound_editor(nullptr), nullptr);
    EXPECT_STREQ(ptr_tglobalsound->editorname, "") << "emptied at the start";
    EXPECT_EQ(zo_sound_editor(zo_sound_create("mine", 8000, 1, 10)), nullptr);

    zo_sound_ginstall(nullptr);
    EXPECT_EQ(zotest::callVoid("zo_sound_editor", {nullptr}), nullptr);
    // The error count keeps running, so the check uses the difference: two calls with a null
    // sound, two more errors.
    const int32_t errors = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_sound_editorsave", {nullptr}), 0);
    EXPECT_EQ(zotest::callInt("zo_sound_editorsaveas", {nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), errors + 2) << "a null sound is the script's error";
    EXPECT_EQ(zotest::callVoid("zo_sound_editorload"), nullptr) << "cancelled";
}

namespace
{

// Answer of the float dialog. SetUp does not reset it, so a test that opens this dialog sets its
// own value first.
float g_float = 1.0f;
std::vector<int32_t> g_ints; // answers of the integer dialogs in order
// Titles from the float, integer, text editor and request hooks together, in order. File dialogs
// are recorded in g_filters instead.
std::vector<std::string> g_titles;
std::vector<std::string> g_playlist; // lines the play list editor leaves
// Answer of the request dialog: -1 cancels, and 0 lets the action go on.
int32_t g_request = 0;

int32_t floatmodify()
{
    g_titles.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    zo_plugin_callbacksetfloatparameter(1, g_float);
    return 0;
}

int32_t modify()
{
    g_titles.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    // Takes one answer per dialog from the front. With none left, the value is not touched and the
    // dialog still returns 0.
    if (!g_ints.empty()) {
        zo_plugin_callbacksetintparameter(1, g_ints.front());
        g_ints.erase(g_ints.begin());
    }
    return 0;
}

int32_t texteditor()
{
    g_titles.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    zo_ttexteditor *d = (zo_ttexteditor *)zo_plugin_callbackgetvoidparameter(1);
    // The lines are added to the editor the caller passed in; the hook itself removes nothing from
    // it.
    for (const std::string &line : g_playlist)
        zo_winbox_texteditorinsertline(d, line.c_str(), -1, -1, -1);
    return 0;
}

int32_t request()
{
    g_titles.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    return g_request;
}

// Adds a window and an editor state to the base fixture, so that menu codes can be run through
// action() with the dialogs answered from the globals above.
class SoundeditorActionTest : public SoundeditorTest
{
protected:
    zo_twbwindow *w = nullptr;
    zo_tsoundeditor s{};

    void SetUp() override
    {
        // The base goes first, since it checks the installation and clears the state the hooks
        // share.
        SoundeditorTest::SetUp();
        g_titles.clear();
        g_ints.clear();
        g_playlist.clear();
        g_request = 0;
        zo_plugin_callbackinsert("zo_winbox_floatmodifycb", (zo_tfunction)&floatmodify);
        zo_plugin_callbackinsert("zo_winbox_modifycb", (zo_tfunction)&modify);
        zo_plugin_callbackinsert("zo_winbox_texteditorcb", (zo_tfunction)&texteditor);
        zo_plugin_callbackinsert("zo_winbox_requestcb", (zo_tfunction)&request);
        w = zo_winbox_windowcreate(
            "Sound editor",
            zo_winbox_windowcreatebitmap("Sound editor", 267, 163, nullptr, 0, 0, 0), nullptr, 0,
            -1, -1);
        ASSERT_NE(w, nullptr);
        // The same rate, mono layout and length as the default sound, so a test that wants to see
        // a reset must change the sound first.
        s.sound = zo_sound_create("Sound", 11050, 0, 500);
        s.volume = 255;
        s.pitch = 256;
    }
    void TearDown() override
    {
        // Actions may replace s.sound, so whatever it points to at the end is freed here and a
        // test must not free it itself. The play list stays null until action 513 makes one.
        zo_sound_free(s.sound);
        if (s.playlist)
            zo_winbox_texteditorfree(s.playlist);
        zo_winbox_windowkill(w);
        SoundeditorTest::TearDown();
    }
    int32_t action(int32_t code) { return zo_soundeditor_action(&s, w, code); }
};

} // namespace

TEST_F(SoundeditorActionTest, EditsThroughTheirDialogs)
{
    zo_sound_setsample(s.sound, 0, 20000, 20000);
    zo_sound_setsample(s.sound, 1, -100, -100);
    g_float = 2.0f;
    // 20000 doubled is 40000, which clips to 32767, while -100 becomes -200.
    EXPECT_EQ(action(263), ZO_SOUNDEDITOR_REDRAW);
    EXPECT_EQ(g_titles.back(), "Volume factor");
    EXPECT_EQ(sample(s.sound, 0), 32767);
    EXPECT_EQ(sample(s.sound, 1), -200);

    // Three times 32767 is capped at 65535. The loudest sample is now 32767, so the scale is about
    // 2 and -200 becomes -400.
    g_float = 3.0f;
    action(264);
    EXPECT_EQ(g_titles.back(), "Normalize factor");
    EXPECT_EQ(sample(s.sound, 1), -400) << "the peak 65535 doubles every sample";

    // The dialogs take the offset first and then the size. Ten mono frames add 20 bytes to the
    // 1000.
    g_ints = {0, 10};
    action(265);
    EXPECT_EQ(zo_sound_getsize(s.sound), 1020);
    g_ints = {0, 0}; // size 0 changes nothing
    action(266);
    EXPECT_EQ(zo_sound_getnbsample(s.sound), 510);

    g_ints = {8000};
    action(261);
    EXPECT_EQ(zo_sound_getfreq(s.sound), 8000);
    EXPECT_EQ(zo_sound_getnbsample(s.sound), 510) << "only the rate changes";

    // This also puts the rate back to 11050, which the append check further down relies on.
    EXPECT_EQ(action(1), ZO_SOUNDEDITOR_TEST);
    EXPECT_EQ(zo_sound_getnbsample(s.sound), 500) << "a new default sound";

    // "Append sound" asks for a file, then the frame offset; a stereo file's bytes go in
    // unconverted
    zo_tsound *stereo = zo_sound_create("st", 22050, 1, 30);
    // 30 stereo frames are 120 bytes, or 60 frames in the mono target, so 500 grows to 560. The
    // file's 22050 Hz is not taken over.
    zo_sound_savewav(stereo, "edit.wav");
    zo_sound_free(stereo);
    g_file = "edit.wav";
    g_ints = {100};
    action(269);
    EXPECT_EQ(g_filters.back(), "snd,wav");
    EXPECT_EQ(g_titles.back(), "Offset");
    EXPECT_EQ(zo_sound_getnbsample(s.sound), 560);
    EXPECT_EQ(zo_sound_getfreq(s.sound), 11050);
    g_file.clear(); // cancelled: nothing
    action(269);
    EXPECT_EQ(zo_sound_getnbsample(s.sound), 560);
}

TEST_F(SoundeditorActionTest, PlayListIsWrittenInTheTextEditorAndRunLineByLine)
{
    // Without a play list not even the warning is shown, as the empty title list confirms.
    EXPECT_EQ(action(514), ZO_SOUNDEDITOR_REDRAW) << "no play list: nothing";
    EXPECT_TRUE(g_titles.empty());

    zo_tsound *other = zo_sound_create("other", 8000, 1, 40);
    zo_sound_savewav(other, "edit.wav");
    zo_sound_free(other);
    g_playlist = {"edit.wav"};
    action(513);
    ASSERT_NE(s.playlist, nullptr);
    EXPECT_EQ(g_titles.back(), "Playslist editor");

    g_request = -1; // "Cancel": the sound stays
    action(514);
    EXPECT_EQ(g_titles.back(),
              "Warning, this will delete the current sound, do you want to run playlist?");
    EXPECT_EQ(zo_sound_getnbsample(s.sound), 500);
    g_request = 0;
    // The loaded file replaces the sound: 40 stereo frames where 500 mono ones were.
    action(514);
    EXPECT_EQ(zo_sound_getnbsample(s.sound), 40) << "the last sound of the list stays";
    EXPECT_EQ(zo_sound_getstereo(s.sound), 1);

    // a line that does not load ends the run with a new default sound
    g_playlist = {"missing.wav"};
    // The current sound is the 40-frame stereo one here, so the name and length checked below can
    // come only from a new default sound.
    action(513);
    action(514);
    EXPECT_STREQ(zo_sound_getname(s.sound), "Sound");
    EXPECT_EQ(zo_sound_getnbsample(s.sound), 500);
}

TEST_F(SoundeditorTest, AFailedSaveNamesTheFileInRed)
{
    zo_tsound *s = zo_sound_create("Sound", 11050, 0, 50);
    // The path leads out of the working folder, which makes the save fail.
    g_file = "../outside.wav";
    // Taken before the save, so that the line read below is known to be new. The fatal check stops
    // the test before an older line could be judged.
    const uint32_t before = zo_winbox_getconsolprintcount();
    zo_sound_editorsaveas(s);
    ASSERT_GT(zo_winbox_getconsolprintcount(), before);
    char line[512] = "";
    int32_t color = 0;
    // The highest index holds the newest console line.
    zo_winbox_getconsolline(ZO_WINBOX_CONSOLNBLINE - 1, line, &color);
    EXPECT_NE(std::string(line).find("outside.wav"), std::string::npos) << line;
    EXPECT_EQ(color, 0x8000);
    zo_sound_free(s);
}
