// The running half of the base wrapper: installing, the frame with its quit report and
// the camera reach the base's operations through the wrapper.
#include "engine/classes/tests/classes_fixture.h"

#include "engine/3d/core/zo_eng3d.h"
#include "engine/classes/zo_base.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "tests/support/zo_testrender3d.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Runs a base through its wrapper and checks the effects on the record and through the module's
// own functions. The fixture supplies a screen, a recording renderer, the 3D engine and a timer
// callback with a fixed answer of 16, so the clock after a frame is predictable. The test then
// goes through install, two frames, lock, camera, uninstall and free in that order.
int32_t frametime()
{
    return 16;
}

class BaseRunWrapper : public ClassTest
{
protected:
    std::unique_ptr<zotest::Render3DRecorder> recorder;

    void SetUp() override
    {
        zo_bitmap_install();
        zo_screen_setmode(640, 528, 16, -1, "");
        ClassTest::SetUp();
        recorder = std::make_unique<zotest::Render3DRecorder>();
        zo_eng3d_install(ZO_ENG3D_HARDWARE, 90);
        zo_plugin_callbackinsert("zo_driver_gettimercb", (zo_tfunction)&frametime);
    }
    void TearDown() override
    {
        // The engine goes first, while the recorder made before it still exists.
        zo_eng3d_uninstall();
        recorder.reset();
        zo_plugin_callbackfree();
        ClassTest::TearDown();
    }
};

TEST_F(BaseRunWrapper, TheWrapperInstallsRunsFramesAndReportsTheQuit)
{
    zo_base *base = zo_base::newbase();
    zo_tbase *record = base->getbaseclass();
    base->install();
    EXPECT_EQ(main_tbase, record);
    base->startmanage();
    base->endmanage();
    // With no quit flag set, flush answers -1; the clock then stands at 16, one step of the fixed
    // timer.
    EXPECT_EQ(base->flush(), -1);
    EXPECT_EQ(record->clock, 16);
    base->setflagquit(4);
    base->startmanage();
    base->endmanage();
    // The value given to setflagquit comes back from the flush of the next frame.
    EXPECT_EQ(base->flush(), 4);

    base->lock();
    EXPECT_EQ(zo_base_getlock(record), 1);
    base->unlock();
    EXPECT_EQ(zo_base_getlock(record), 0);
    base->setcameraang(1, 2, 3);
    base->setcamerapos(4, 5, 6);
    int32_t ax, ay, az;
    base->getcameraang(&ax, &ay, &az);
    EXPECT_EQ(az, 3);
    float x = 0, y = 0, z = 0;
    base->setcamerafollow(&x, &y, &z, 0, 0, 0, 10.0f, 100.0f);
    // The followed values and the angles are all zero, so the results equal the last two
    // arguments.
    EXPECT_EQ(y, 10.0f);
    EXPECT_EQ(z, 100.0f);

    // Uninstalling clears main_tbase but does not release the base; free does that.
    base->uninstall();
    EXPECT_EQ(main_tbase, nullptr);
    base->free();
    EXPECT_EQ(blocksTagged("zo_base.h"), 0);
}

} // namespace
