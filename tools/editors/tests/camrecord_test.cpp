// The scene flights that become data (the recorded camera keys, the numbered pictures)
// and the base preview and test run, on scripted input with a forced frame time or a
// frame-timer hook, the dialogs answered through the toolkit's hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/data/zo_field.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_screen.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/editors/tests/worldcmd_support.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_worldcmd.h"

using worldcmdtest::dialogs;

namespace
{

// The flights write the camera's final place back into the global editor state, so each test
// starts by putting it at (0, 0, 500) with angles 0 and speed 1. The expected positions and
// pictures depend on that start.
class SceneFlightTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;
    zo_tscn3d *scene = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        zotest::captureConsole();
        worldcmdtest::hookdialogs();
        zo_tbaseed *e = ptr_tbaseed;
        e->speed = 1.0f;
        e->camerapos[0] = e->camerapos[1] = 0.0f;
        e->camerapos[2] = 500.0f;
        e->cameraang[0] = e->cameraang[1] = e->cameraang[2] = 0;
        scene = worldcmdtest::boxscene("pond", 0, 0, 0, 100);
    }
    void TearDown() override
    {
        zo_scn3d_free(scene);
        // These are the numbers that the tests write, with a few next to them (4, 9) that a render
        // going one picture too far would leave behind. name() uses the test's current base, so a
        // test that changes base has its own files removed.
        for (int32_t n : {1, 2, 3, 4, 7, 8, 9, 9998, 9999})
            zo_file_kill(name(n).c_str());
    }
    std::string base = "shot"; // each test its own, so that tests may run side by side
    std::string name(int32_t n) const
    {
        char out[600];
        zo_worldcmd_picturename(out, base.c_str(), n);
        return out;
    }
    // One render from the chosen start frame at fps, the typed keys as queued.
    void render(int32_t start, int32_t fps, const std::string &target = "")
    {
        auto &d = dialogs();
        d.files = {target.empty() ? name(1) : target};
        d.values = {start, fps};
        zo_baseed_scn3drender(scene);
    }
};

} // namespace

// Samples come at the flight's frame times and keys at fixed steps of 8 ms, so each key has to be
// worked out between the two samples around it.
TEST_F(SceneFlightTest, KeysFromSamplesFollowTheSplineAndTheShortWay)
{
    // 50 frames of 20 ms: times 2, 5, 7, 10, 12 .. 125, and 125 keys
    const int32_t n = 50;
    std::vector<int32_t> time(n), ax(n), ay(n), az(n);
    std::vector<float> x(n), y(n), z(n);
    for (int32_t i = 0; i < n; i++) {
        // Milliseconds become key units of 8 ms, rounded down: 20 >> 3 is 2, 40 >> 3 is 5, and the
        // last sample, 1000 >> 3, is 125.
        time[(size_t)i] = (20 * (i + 1)) >> 3;
        x[(size_t)i] = 10.0f * (float)i, y[(size_t)i] = 0.0f, z[(size_t)i] = -5.0f * (float)i;
        // The angle rises by one per sample, so the angle of a key tells which samples it was
        // taken from.
        ax[(size_t)i] = 40 + i, ay[(size_t)i] = 0, az[(size_t)i] = 0;
    }
    EXPECT_EQ(time[0], 2);
    EXPECT_EQ(time[1], 5);
    EXPECT_EQ(time[2], 7);
    EXPECT_EQ(time[3], 10);
    // The last argument is the number of keys and not the last key's time: keys 0 to 124 are made,
    // and the sample at 125 serves just as the end of the final stretch.
    zo_worldcmd_keysfromsamples(scene, n, time.data(), x.data(), y.data(), z.data(), ax.data(),
                                ay.data(), az.data(), 125);
    ASSERT_EQ(zo_scn3d_getnbcameraanim(scene), 125);
    float px, py, pz;
    int32_t a1, a2, a3;
    for (int32_t k : {0, 1}) {
        zo_scn3d_getcameraanimangle(scene, k, &px, &py, &pz, &a1, &a2, &a3);
        EXPECT_EQ(a1, 40) << "key " << k << " lies before the first sample: its angles";
    }
    zo_scn3d_getcameraanimangle(scene, 5, &px, &py, &pz, &a1, &a2, &a3);
    EXPECT_EQ(a1, 41) << "key 5 is sample 1's time";
    EXPECT_NEAR(px, 10.0f, 0.01f) << "the spline passes through the samples";
    // Key 124 lies between sample 48 (time 122, angle 88) and sample 49 (time 125, angle 89), two
    // thirds of the way; both bounds are allowed so that the check does not depend on rounding.
    zo_scn3d_getcameraanimangle(scene, 124, &px, &py, &pz, &a1, &a2, &a3);
    EXPECT_GE(a1, 88);
    EXPECT_LE(a1, 89) << "the last key comes just before the last sample";
    // The keys are dropped so that the count in the next block comes from its own call.
    zo_scn3d_freecameraanim(scene);

    // 8000 then 100: through 8191 and 0, never back through 4000
    {
        // A full turn is 8192 units. Going up from 8000 to 100 is 292 units, going down is 7900.
        // The short way moves about 29 units a key, so key 1 is near 8029 and key 7 near 8204,
        // which is 12 after the wrap.
        int32_t t[2] = {0, 10}, b0[2] = {8000, 100}, b1[2] = {0, 0}, b2[2] = {0, 0};
        float p[2] = {0.0f, 0.0f};
        zo_worldcmd_keysfromsamples(scene, 2, t, p, p, p, b0, b1, b2, 10);
        ASSERT_EQ(zo_scn3d_getnbcameraanim(scene), 10);
        int32_t previous = 8000;
        for (int32_t k = 1; k < 10; k++) {
            zo_scn3d_getcameraanimangle(scene, k, &px, &py, &pz, &a1, &a2, &a3);
            // Angles in the lower half turn get 8192 added, so that 12 reads as 8204 and the keys
            // can be compared as one rising row. On the long way back key 1 would be 7210, below
            // the starting 8000, and fail at once.
            const int32_t unwrapped = (a1 & 8191) < 4096 ? (a1 & 8191) + 8192 : (a1 & 8191);
            EXPECT_GT(unwrapped, previous) << "key " << k;
            // The bound is strict because key 9 still lies before the second sample at time 10.
            EXPECT_LT(unwrapped, 8192 + 100) << "key " << k;
            previous = unwrapped;
        }
        zo_scn3d_freecameraanim(scene);
    }

    // two samples at one time: that key takes the first one's angles (no division by 0)
    {
        int32_t t[3] = {0, 0, 4}, b0[3] = {300, 900, 100}, b1[3] = {0, 0, 0}, b2[3] = {0, 0, 0};
        float p[3] = {0.0f, 1.0f, 2.0f};
        zo_worldcmd_keysfromsamples(scene, 3, t, p, p, p, b0, b1, b2, 4);
        ASSERT_EQ(zo_scn3d_getnbcameraanim(scene), 4);
        zo_scn3d_getcameraanimangle(scene, 0, &px, &py, &pz, &a1, &a2, &a3);
        EXPECT_EQ(a1, 300);
        // Between times 0 and 4 the second of the two equal-time samples is the starting point:
        // 900 + (100 - 900) * 2 / 4 = 500. Starting from the first one would give 200.
        zo_scn3d_getcameraanimangle(scene, 2, &px, &py, &pz, &a1, &a2, &a3);
        EXPECT_EQ(a1, 500) << "halfway from sample 1 (900) to sample 2 (100)";
    }
}

// 50 frames of 20 ms are 1000 ms, which makes 1000 / 8 = 125 keys and a reported rate of 50 frames
// a second.
TEST_F(SceneFlightTest, RecordingOneSecondAtTwentyMillisecondsGivesOneHundredTwentyFiveKeys)
{
    worldcmdtest::ForcedTimer timer(20.0f);
    zo_scn3d_insertcameraanimangle(scene, 0, 1, 2, 3, 0, 0, 0);
    worldcmdtest::frames(50);
    zo_baseed_scn3drecordcamera(scene);
    EXPECT_EQ(zotest::inputPending(), 0);
    EXPECT_EQ(zo_scn3d_getnbcameraanim(scene), 125) << "the old keys are replaced";
    EXPECT_TRUE(zotest::consoleSaw("Fps: 50.00000")) << zotest::consoleText();

    // the recording asks for the driver's 3D (kept while render_hardwarerender allows)
    worldcmdtest::hardwareseen().clear();
    // The forced time is lifted so that the frame time comes from the timer hook, which notes the
    // hardware state each time it is asked. Two frames of 20 ms give 40 / 8 = 5 keys.
    zo_sys_forcetimer(0.0f);
    zo_plugin_callbackinsert("zo_driver_gettimercb", (zo_tfunction)&worldcmdtest::hardwaretimer);
    worldcmdtest::frames(2);
    zo_baseed_scn3drecordcamera(scene);
    EXPECT_EQ(zo_scn3d_getnbcameraanim(scene), 5) << "40 ms flown";
    // The loop below would pass on an empty list, so this check first makes sure that the hook was
    // called at all.
    ASSERT_FALSE(worldcmdtest::hardwareseen().empty());
    for (int32_t hardware : worldcmdtest::hardwareseen())
        EXPECT_EQ(hardware, 1);
    zo_field_setnamedkeyvalue(zo_sys_getfield(), "render_hardwarerender", "0");
    // The entries of the run before hold 1 and would fail the check for 0.
    worldcmdtest::hardwareseen().clear();
    worldcmdtest::frames(1);
    zo_baseed_scn3drecordcamera(scene);
    ASSERT_FALSE(worldcmdtest::hardwareseen().empty());
    for (int32_t hardware : worldcmdtest::hardwareseen())
        EXPECT_EQ(hardware, 0) << "render_hardwarerender 0 keeps the software path";
    // The system field is shared by the whole program, so the setting goes back to 1 before the
    // next flight.
    zo_field_setnamedkeyvalue(zo_sys_getfield(), "render_hardwarerender", "1");
    zo_sys_forcetimer(20.0f);

    // the left button flies forward along the view (toward +z at angles 0 here)
    zo_tbaseed *e = ptr_tbaseed;
    const float z = e->camerapos[2];
    // The press spans two polls before the release, and then key 27, Escape, ends the flight.
    // Input queued in one poll alone could be pressed and released before a frame sees it held.
    sdk_input_endpoll();
    sdk_input_button(zotest::InputLeft, 1);
    sdk_input_endpoll();
    sdk_input_endpoll();
    sdk_input_button(zotest::InputLeft, 0);
    sdk_input_endpoll();
    zotest::inputTypeKey(27);
    zo_baseed_scn3drecordcamera(scene);
    EXPECT_GT(e->camerapos[2], z);
    const float flown = e->camerapos[2] - z;
    // Speed 1 times 20 ms times 1/16 is 1.25 units a frame. The check accepts any whole number of
    // such steps, so it does not depend on how many frames saw the button down.
    const float step = 1.0f * 20.0f * 0.0625f;
    EXPECT_NEAR(flown / step, std::round(flown / step), 1e-3) << "whole frames of s x d / 16";
}

// 5 >> 3 is 0, so the flight yields no key. The two keys put in beforehand must be gone as well: 0
// is expected, not 2.
TEST_F(SceneFlightTest, EscapeAtOnceLeavesNoCameraKeys)
{
    worldcmdtest::ForcedTimer timer(5.0f); // less than one 8 ms key flown
    zo_scn3d_insertcameraanimangle(scene, 0, 1, 2, 3, 0, 0, 0);
    zo_scn3d_insertcameraanimangle(scene, 1, 1, 2, 3, 0, 0, 0);
    worldcmdtest::frames(1);
    zo_baseed_scn3drecordcamera(scene);
    EXPECT_EQ(zo_scn3d_getnbcameraanim(scene), 0);
    zo_baseed_scn3drecordcamera(nullptr); // nothing for a null scene
}

TEST_F(SceneFlightTest, RenderWritesNumberedPicturesOfTheScreen)
{
    auto &d = dialogs();
    // the render asks for no hardware: the software rasteriser draws the pictures
    worldcmdtest::hardwareseen().clear();
    zo_plugin_callbackinsert("zo_driver_gettimercb", (zo_tfunction)&worldcmdtest::hardwaretimer);
    worldcmdtest::frames(2);
    render(7, 10);
    ASSERT_FALSE(worldcmdtest::hardwareseen().empty());
    for (int32_t hardware : worldcmdtest::hardwareseen())
        EXPECT_EQ(hardware, 0);
    EXPECT_EQ(d.titles, std::vector<std::string>{"Select target render"});
    EXPECT_EQ(d.filters, std::vector<std::string>{"kvx"});
    EXPECT_EQ(d.modify, (std::vector<std::string>{"Start frame", "Frames per second"}));
    EXPECT_EQ(d.initial, (std::vector<int32_t>{0, 10}));
    // The limits are stored as pairs: 1 to 9999 for the start frame, which fits the four digits of
    // the file names, and 1 to 100 for the rate.
    EXPECT_EQ(d.ranges, (std::vector<int32_t>{1, 9999, 1, 100}));
    EXPECT_TRUE(zo_file_exist(name(7).c_str()));
    EXPECT_TRUE(zo_file_exist(name(8).c_str()));
    EXPECT_FALSE(zo_file_exist(name(9).c_str())) << "Escape in the second frame";
    EXPECT_EQ(name(7), "shot0007.kvx");
    EXPECT_EQ(name(1234), "shot1234.kvx");
    EXPECT_EQ(name(56), "shot0056.kvx");

    zo_tbitmap *p = zo_bitmap_load(name(8).c_str());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(zo_bitmap_getsizex(p), zo_screen_getsizex());
    EXPECT_EQ(zo_bitmap_getsizey(p), zo_screen_getsizey());
    EXPECT_EQ(zo_bitmap_getbitpixel(p), 16);
    EXPECT_EQ(zo_bitmap_getcrunch(p), 1) << "packed with method 1";
    // The picture is stored packed, so it has to be unpacked before single pixels can be read.
    ASSERT_EQ(zo_bitmap_decrunch(p), 0);
    // the box fills the middle of the view, the corner stays black
    const int32_t cx = zo_screen_getsizex() / 2, cy = zo_screen_getsizey() / 2;
    EXPECT_NE(zo_bitmap_getrawpixel(p, cx, cy), 0);
    EXPECT_EQ(zo_bitmap_getrawpixel(p, 0, 0), 0);
    zo_bitmap_free(p);
}

TEST_F(SceneFlightTest, RenderStopsAfterTheLastNumberAndStepsTheCounterByTheRate)
{
    base = "last";
    // 9998: two pictures, though input remains
    worldcmdtest::frames(6, 0);
    render(9998, 10);
    EXPECT_TRUE(zo_file_exist(name(9998).c_str()));
    EXPECT_TRUE(zo_file_exist(name(9999).c_str()));
    EXPECT_GT(zotest::inputPending(), 0);
    zo_file_kill(name(9998).c_str());
    zo_file_kill(name(9999).c_str());

    // 25 a second: picture f shows counter 25 f (the last of three: 50)
    worldcmdtest::drain();
    worldcmdtest::frames(3);
    render(1, 25);
    EXPECT_TRUE(zo_file_exist(name(3).c_str()));
    // Files count from 1 but the scene counter from 0: pictures 1, 2 and 3 show 0, 25 and 50.
    EXPECT_EQ(zo_scn3d_getcount(scene), 50u);

    // a cancelled target renders nothing
    auto &d = dialogs();
    // With no file queued the target dialog answers as cancelled. Clearing the modify list as well
    // lets its emptiness afterwards show that the start and rate were not asked for.
    d.files.clear();
    d.modify.clear();
    zo_baseed_scn3drender(scene);
    EXPECT_TRUE(d.modify.empty());
    zo_baseed_scn3drender(nullptr);
}

TEST_F(SceneFlightTest, RenderStopsAtThePictureItCouldNotWrite)
{
    worldcmdtest::frames(5, 0);
    render(1, 10, "no/such/dir/shot0001.kvx");
    // One line naming the first picture and none naming the second: the loop ended at the failed
    // write and did not go on to the next number, although input was left.
    EXPECT_EQ(zotest::consoleLinesNaming("no/such/dir/shot0001.kvx"), 1u) << zotest::consoleText();
    EXPECT_EQ(zotest::consoleLinesNaming("no/such/dir/shot0002.kvx"), 0u);
    EXPECT_GT(zotest::inputPending(), 0);
}

// ---------------------------------------------------------------------------
// Base preview and test run

namespace
{

std::vector<std::string> g_fast; // baseeditor_fastrendering seen each frame
std::vector<int32_t> g_mode;     // the edit mode seen each frame
std::vector<int32_t> g_hardware; // the 3D engine's hardware bit seen each frame

bool g_quit = false; // the installed base asks to quit in the next frame

// The engine asks this hook for the frame time, which lets it look at the editor's state while a
// run is under way; once the run returns, the mode and the fast rendering value are already put
// back. Each call reports 20 ms, so clocks advance in steps of 20.
int32_t frametimer()
{
    // The request waits until a base is installed as main_tbase, and is cleared once used so that
    // it ends one run and not the next.
    if (g_quit && main_tbase) {
        zo_base_setflagquit(main_tbase, 4);
        g_quit = false;
    }
    const char *v = zo_field_getnamedkeyvalue(zo_sys_getfield(), "baseeditor_fastrendering");
    g_fast.push_back(v ? v : "(absent)");
    g_mode.push_back(zo_baseed_geteditmode());
    g_hardware.push_back((ptr_teng3d->flags & ZO_ENG3D_HARDWARE) != 0);
    return 20;
}

// The base holds a world with a box scene, because a base without a world does not run. The timer
// hook is put in for every test, so the tests read what happened during a run from the g_ lists.
class BaseEditorRunTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;
    zo_tbase *base = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        worldcmdtest::hookdialogs();
        base = zo_base_new();
        zo_base_insertworld3d(
            base, zo_world3d_build("yard", worldcmdtest::boxscene("yard", 0, 0, 0, 100)));
        g_fast.clear();
        g_mode.clear();
        zo_plugin_callbackinsert("zo_driver_gettimercb", (zo_tfunction)&frametimer);
    }
    void TearDown() override { zo_base_free(base); }
    // The value as given: the key's control (a switch) is lifted for values it would
    // rewrite, and put back afterwards.
    static void fast(const char *value)
    {
        zo_tfield *f = zo_sys_getfield();
        const int32_t key = zo_field_getkeyindex(f, "baseeditor_fastrendering");
        // A fatal gtest assertion needs a function returning void, which is why the setter reports
        // a missing key this way; it leaves this helper and not the calling test.
        ASSERT_GE(key, 0);
        zo_field_setindexedkeycontrol(f, key, "");
        zo_field_setindexedkeyvalue(f, key, value);
    }
    static std::string fast()
    {
        const char *v = zo_field_getnamedkeyvalue(zo_sys_getfield(), "baseeditor_fastrendering");
        return v ? v : "(absent)";
    }
};

} // namespace

// The run forces the value to "0" and afterwards restores on or off, not the old text: "5" comes
// back as "1".
TEST_F(BaseEditorRunTest, TestRunTurnsFastRenderingOffAndPutsItBack)
{
    struct Case {
        const char *before, *after;
    };
    zo_tfield *f = zo_sys_getfield();
    const int32_t key = zo_field_getkeyindex(f, "baseeditor_fastrendering");
    ASSERT_GE(key, 0);
    // Taken as a copy, since fast() overwrites the control in the field; the end of the test puts
    // it back from here.
    const std::string control = zo_field_getindexedkeycontrol(f, key);
    for (const Case &c : {Case{"1", "1"}, Case{"0", "0"}, Case{"5", "1"}}) {
        fast(c.before);
        g_fast.clear();
        g_mode.clear();
        g_hardware.clear();
        worldcmdtest::frames(3, 0);
        zo_baseed_test(base);
        // Without this check a run that drew no frame would pass the loops below.
        ASSERT_FALSE(g_fast.empty());
        for (const std::string &seen : g_fast)
            EXPECT_EQ(seen, "0") << "during the run, from " << c.before;
        for (int32_t mode : g_mode)
            EXPECT_EQ(mode, ZO_BASEED_TESTRUN);
        for (int32_t hardware : g_hardware)
            EXPECT_EQ(hardware, 1) << "the run asks for the driver's 3D";
        EXPECT_EQ(fast(), c.after) << "from " << c.before;
        EXPECT_EQ(zo_baseed_geteditmode(), ZO_BASEED_EDITING);
        EXPECT_EQ(zo_base_isinstalled(base), 0);
    }
    zo_field_setindexedkeycontrol(f, key, control.c_str());
}

TEST_F(BaseEditorRunTest, TestRunEndsWhenTheBaseQuitsOrLogicalKeyZeroIsDown)
{
    // a base quitting in its first frame: one frame, the rest of the input left
    worldcmdtest::frames(20, 0);
    // The hook passes the request on during the first frame, so the flag being false afterwards
    // proves that the base was installed at that moment.
    g_quit = true;
    zo_baseed_test(base);
    EXPECT_FALSE(g_quit);
    EXPECT_EQ(base->clock, 20) << "one frame of 20 ms";
    EXPECT_GT(zotest::inputPending(), 10);
    // The number of hook calls that a run of one frame makes. The next run is measured from an
    // empty list too, so a larger count there means more than one frame.
    const size_t one = g_mode.size();

    // logical key 0 down ends the run with input still queued behind it
    worldcmdtest::drain();
    g_mode.clear();
    zotest::inputWait(2);
    zotest::inputPressKey(0);
    zotest::inputWait(40);
    zo_baseed_test(base);
    EXPECT_GT(zotest::inputPending(), 20);
    // Two frames of 20 ms pass while the input waits, before key 0 goes down.
    EXPECT_GE(base->clock, 40) << "the frames before the key";
    EXPECT_GT(g_mode.size(), one) << "several frames ran before the key";

    // nothing for a null base or one without a world
    zo_baseed_test(nullptr);
    zo_tbase *empty = zo_base_new();
    zo_world3d_free(zo_base_getworld3d(empty));
    // The world has just been freed, so the base must not keep pointing to it: both runs and
    // zo_base_free look at this base afterwards.
    empty->world = nullptr;
    g_mode.clear();
    zo_baseed_test(empty);
    zo_baseed_testbase(empty);
    EXPECT_TRUE(g_mode.empty());
    zo_base_free(empty);
}

TEST_F(BaseEditorRunTest, PreviewShowsEveryActorAndKeepsTheFlownCamera)
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_tscn3d *skin = worldcmdtest::boxscene("crate", 0, 0, 0, 10);
    zo_base_insertmodel(base, "crate");
    zo_model_insertskin(base, zo_base_getindexedmodel(base, 0), skin);
    zo_base_insertactor(base, "box1", 0, 300, 0, 0, 0, 0, 0);
    zo_tactor *actor = zo_base_getindexedactor(base, 0);
    ASSERT_NE(actor, nullptr);
    // Hidden beforehand, so that the display state checked after the preview can have been turned
    // on by the preview alone.
    zo_actor_setdisplayoff(actor);

    e->speed = 1.0f;
    e->camerapos[0] = e->camerapos[1] = 0.0f;
    e->camerapos[2] = 120.0f; // 20 in front of the box's face
    zotest::inputWait(5);
    zotest::inputTypeKey('+');
    zotest::inputTypeKey('c');
    worldcmdtest::frames(2);
    zo_baseed_testbase(base);
    EXPECT_EQ(zotest::inputPending(), 0);
    // One '+' took the speed from 1 to 3, and the preview leaves the new speed in the editor
    // state.
    EXPECT_EQ(e->speed, 3.0f);
    // The box's face is at z 100 and the camera starts at 120, closer than the 50 that collision
    // allows, so it is pushed out to 100 + 50 = 150.
    EXPECT_NEAR(e->camerapos[2], 150.0f, 0.5f) << "collision keeps the camera 50 from the wall";
    EXPECT_NE(zo_actor_getdisplaystate(actor), 0);
    ASSERT_FALSE(g_mode.empty());
    for (int32_t mode : g_mode)
        EXPECT_EQ(mode, ZO_BASEED_VIEW);
    ASSERT_FALSE(g_hardware.empty());
    for (int32_t hardware : g_hardware)
        EXPECT_EQ(hardware, 1) << "the preview asks for the driver's 3D";
    EXPECT_EQ(zo_baseed_geteditmode(), ZO_BASEED_EDITING);
    EXPECT_EQ(zo_base_isinstalled(base), 0);

    // without a base: the editor's world, else its scene; neither: nothing
    ASSERT_EQ(e->world3d, nullptr);
    ASSERT_EQ(e->scn3d, nullptr);
    worldcmdtest::frames(2);
    zo_baseed_testbase(nullptr);
    EXPECT_GT(zotest::inputPending(), 0) << "nothing ran";
    worldcmdtest::drain();
    zo_baseed_setptrscn3d(worldcmdtest::boxscene("pond", 0, 0, 0, 100));
    // The first preview left the camera at 150, where the check below would pass even if no
    // collision had run.
    e->camerapos[2] = 120.0f;
    zotest::inputWait(2);
    zotest::inputTypeKey('c');
    worldcmdtest::frames(2);
    zo_baseed_testbase(nullptr);
    EXPECT_EQ(zotest::inputPending(), 0);
    EXPECT_NEAR(e->camerapos[2], 150.0f, 0.5f) << "the scene preview ran";
    // The pointer is kept aside because the next call clears it in the editor. Detaching the scene
    // before freeing it keeps the editor from holding a freed scene.
    zo_tscn3d *s = e->scn3d;
    zo_baseed_setptrscn3d(nullptr);
    zo_scn3d_free(s);
}
