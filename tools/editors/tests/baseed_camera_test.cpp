// The base editor's camera operations: presets, the view-mode step, the cursor mode,
// the speed keys and turning inertia, and the modal camera loops run on scripted input
// with 30 ms frames until Escape.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/data/zo_field.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_mouse.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/editors/zo_baseed.h"

namespace
{

int32_t frametime()
{
    return 30;
}
float fframetime()
{
    return 30.0f;
}

class BaseEditorCameraTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;
    zo_tplugincallback *timers[2] = {};

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        option("baseeditor_displaygrid", "0");
        option("orvandel_viewmode", "2");
    }
    void TearDown() override
    {
        for (zo_tplugincallback *t : timers)
            if (t)
                zo_plugin_callbackdelete(t);
    }
    static void option(const char *key, const char *value)
    {
        zo_field_setnamedkeyvalue(zo_sys_getfield(), key, value);
    }
    static std::string viewmode()
    {
        const char *v = zo_field_getnamedkeyvalue(zo_sys_getfield(), "orvandel_viewmode");
        return v ? v : "";
    }
    void fixedframes()
    {
        timers[0] = zo_plugin_callbackinsert("zo_driver_gettimercb", (zo_tfunction)&frametime);
        timers[1] = zo_plugin_callbackinsert("zo_driver_getftimercb", (zo_tfunction)&fframetime);
    }
    // The pointer at a known place with no movement pending: two polls taken now.
    static void settle()
    {
        zotest::inputMove(300, 200);
        zotest::inputWait(1);
        zo_driver_readinput();
        zo_driver_readinput();
    }
};

TEST_F(BaseEditorCameraTest, PresetsViewModeStepAndCursorMode)
{
    zo_tbaseed *e = ptr_tbaseed;
    e->camerapos[0] = 7.0f;
    e->cameraang[0] = 5;
    e->cursorpos[1] = 9.0f;
    zo_baseed_setleftview();
    EXPECT_EQ(e->cameraang[0], 0);
    EXPECT_EQ(e->cameraang[1], 2048);
    EXPECT_EQ(e->camerapos[0], 7.0f) << "a preset turns the camera only";
    zo_baseed_settopview();
    EXPECT_EQ(e->cameraang[0], -2048);
    EXPECT_EQ(e->cameraang[1], 0);
    zo_baseed_setfrontview();
    EXPECT_EQ(e->cameraang[0], 0);
    EXPECT_EQ(e->cursorpos[1], 9.0f);
    e->cameraang[2] = 3;
    zo_baseed_resetview();
    EXPECT_EQ(e->camerapos[0], 0.0f);
    EXPECT_EQ(e->camerapos[1], -1000.0f);
    EXPECT_EQ(e->camerapos[2], 2000.0f);
    EXPECT_EQ(e->cameraang[2], 0);
    EXPECT_EQ(e->cursorpos[1], 0.0f);

    struct Step {
        const char *from, *to;
    };
    for (const Step &s : {Step{"2", "0"}, Step{"0", "1"}, Step{"1", "2"}}) {
        option("orvandel_viewmode", s.from);
        zo_baseed_changeview();
        EXPECT_EQ(viewmode(), s.to) << "from " << s.from;
    }

    struct Mode {
        int32_t given, kept;
    };
    for (const Mode &m : {Mode{3, 1}, Mode{2, 0}, Mode{1, 1}, Mode{-2, 0}}) {
        e->cursorpos[0] = e->cursorpos[1] = e->cursorpos[2] = 4.0f;
        zo_baseed_setcursormode(m.given);
        EXPECT_EQ(zo_baseed_getcursormode(), m.kept) << m.given;
        EXPECT_EQ(e->cursorpos[0], 0.0f);
        EXPECT_EQ(e->cursorpos[2], 0.0f);
    }
    EXPECT_EQ(zo_baseed_printstatus(nullptr), 0);
}

TEST_F(BaseEditorCameraTest, SpeedKeysAndTurningInertia)
{
    EXPECT_EQ(zo_baseed_speedkey(16.0f, '+'), 33.0f);
    EXPECT_EQ(zo_baseed_speedkey(16.0f, '-'), 8.0f);
    EXPECT_EQ(zo_baseed_speedkey(16.0f, 'a'), 16.0f);
    EXPECT_EQ(zo_baseed_speedkey(16.0f, 0), 16.0f);
    struct Damp {
        int32_t from, to;
    };
    const Damp cases[] = {{9, 7},  {-9, -7}, {2, 0},  {-2, 0},   {1, 0},     {0, 0},
                          {-1, 0}, {3, 2},   {-3, 0}, {100, 87}, {-100, -86}};
    // (the shift rounds toward minus infinity: -3 -> -2 -> -2 - (-1) = -1 -> 0)
    for (const Damp &d : cases)
        EXPECT_EQ(zo_baseed_dampturn(d.from), d.to) << d.from;
    // held turning decays to 0 in a bounded number of frames
    int32_t v = 1000, frames = 0;
    while (v != 0 && frames < 100) {
        v = zo_baseed_dampturn(v);
        frames++;
    }
    EXPECT_EQ(v, 0);
    EXPECT_LT(frames, 60);
}

TEST_F(BaseEditorCameraTest, MoveTurnsWithThePointerUntilEscape)
{
    fixedframes();
    zo_tbaseed *e = ptr_tbaseed;
    const float x = e->camerapos[0], y = e->camerapos[1], z = e->camerapos[2];
    settle();
    // frame 1 sees no movement; frame 2 the pointer 10 to the right; frame 3 none; frame
    // 4 reads Escape
    zotest::inputMove(310, 200);
    zotest::inputWait(1);
    zotest::inputTypeKey(27);
    zo_baseed_move(nullptr);
    // inertia x: 0 -> 0; -10 -> -7 (a1 -4); -7 -> -5 (a1 -3); -5 -> -3 (a1 -2); the
    // frames last 30 ms and the angle moves by (inertia x 30) >> 6
    EXPECT_EQ(e->cameraang[1], -9);
    EXPECT_EQ(e->cameraang[0], 0);
    EXPECT_EQ(e->camerapos[0], x) << "no button: the camera turns in place";
    EXPECT_EQ(e->camerapos[1], y);
    EXPECT_EQ(e->camerapos[2], z);
    EXPECT_EQ(zo_baseed_geteditmode(), 0) << "the view is uninstalled";
    EXPECT_EQ(zotest::inputPending(), 0);
}

TEST_F(BaseEditorCameraTest, PanFliesForwardWithTheLeftButtonAndKeepsTheNewSpeed)
{
    fixedframes();
    zo_tbaseed *e = ptr_tbaseed;
    e->speed = 16.0f;
    settle();
    // '+' in the first frame, then the left button held for a frame, then Escape
    zotest::inputTypeKey('+');
    sdk_input_endpoll();
    sdk_input_button(zotest::InputLeft, 1);
    sdk_input_endpoll();
    sdk_input_button(zotest::InputLeft, 0);
    sdk_input_endpoll();
    zotest::inputTypeKey(27);
    const float z = e->camerapos[2];
    zo_baseed_pan(nullptr);
    EXPECT_EQ(e->speed, 33.0f);
    // '+' is read in the second frame, the press seen in the third: one frame at speed 33
    // flies 33 x 30 / 16 toward -z (the camera looks toward -z at angles 0); the release
    // in the fourth frame no longer counts as held
    EXPECT_NEAR(e->camerapos[2], z - 33.0f * 30.0f / 16.0f, 0.01f);
    e->speed = 16.0f;
}

TEST_F(BaseEditorCameraTest, RotateWithAStillPointerKeepsThePosition)
{
    fixedframes();
    zo_tbaseed *e = ptr_tbaseed;
    e->cameraang[0] = 300;
    e->cameraang[1] = -700;
    const float x = e->camerapos[0], y = e->camerapos[1], z = e->camerapos[2];
    settle();
    zotest::inputWait(3);
    zotest::inputTypeKey(27);
    zo_baseed_rotate(nullptr);
    EXPECT_EQ(e->cameraang[0], 300);
    EXPECT_EQ(e->cameraang[1], -700);
    EXPECT_NEAR(e->camerapos[0], x, 0.01f);
    EXPECT_NEAR(e->camerapos[1], y, 0.01f);
    EXPECT_NEAR(e->camerapos[2], z, 0.01f);
}

TEST_F(BaseEditorCameraTest, LoopsEndWhenTheInputEnds)
{
    // nothing queued: headless, the loops return at once
    for (void (*loop)(zo_tbase *) : {&zo_baseed_move, &zo_baseed_rotate, &zo_baseed_pan}) {
        loop(nullptr);
        EXPECT_EQ(zo_baseed_geteditmode(), 0);
    }
}

TEST_F(BaseEditorCameraTest, ScriptWrappersReportANullBase)
{
    zo_plugin_callbackfree();
    zo_baseed_ginstall(nullptr);
    const int32_t errors = zotest::errorCount();
    for (const char *name : {"zo_baseed_printstatus", "zo_baseed_move", "zo_baseed_rotate",
                             "zo_baseed_pan", "zo_baseed_aquirecamera"})
        EXPECT_EQ(zotest::callInt(name, {nullptr}), 0) << name;
    EXPECT_EQ(zotest::errorCount(), errors + 5);
    // the view's own wrappers pass a null base on: update sorts the project alone
    EXPECT_EQ(zotest::callInt("zo_baseed_update", {nullptr}), 0);
    EXPECT_EQ(zotest::callInt("zo_baseed_setcursormode", {3}), 0);
    EXPECT_EQ(zotest::callInt("zo_baseed_getcursormode"), 1);
    EXPECT_EQ(zotest::errorCount(), errors + 5);
    zo_plugin_callbackfree();
}

} // namespace
