// The application's part of a frame on the driver's real frames: the engine's frame
// time scaled by the game speed, and the frame step measured exactly by the driver.
#include "framework/tests/framework_fixture.h"

#include <memory>

#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"
#include "framework/wg_app.h"
#include "framework/wg_wiierror.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"

namespace
{

class AppTest : public FrameworkTest
{
protected:
    void startTimer(int32_t stepms)
    {
        sdk_setframestep(stepms);
        zo_driver_settimer();
        // the first frames after the timer's start are measured short
        for (int i = 0; i < 3; i++)
            flush();
    }
};

} // namespace

TEST_F(AppTest, EngineFrameTimeFollowsTheGameSpeed)
{
    startTimer(20);
    std::unique_ptr<WGApp> app(new WGApp);
    const struct {
        float speed;
        int32_t engine; // ms the engine sees
    } cases[] = {{0.5f, 10}, {1.0f, 20}, {0.0f, 20}, {2.0f, 40}};
    for (const auto &c : cases) {
        app->ChangeSpeed(c.speed);
        flush();
        WGWiiError::m_fNoControllerTimer = 300.0f;
        app->Update();
        EXPECT_EQ(zo_driver_gettimer(), c.engine) << "speed " << c.speed;
        EXPECT_FLOAT_EQ(zo_driver_getftimer(), float(c.engine)) << "speed " << c.speed;
        EXPECT_EQ(WGWiiError::m_fNoControllerTimer, 0.0f);
    }
    app->ChangeSpeed(1.0f);
    app->Update();
    zo_sys_forcetimer(0.0f);
}

TEST_F(AppTest, FrameStepIsWhatTheDriverMeasures)
{
    // 60 Hz format: 100 frames at 17 ms make exactly 1.7 s of the virtual clock
    sdk_settvformat(5);
    startTimer(17);
    std::unique_ptr<WGApp> app(new WGApp);
    OSTime t0 = OSGetTime();
    for (int i = 0; i < 100; i++) {
        flush();
        app->Update();
        ASSERT_EQ(zo_driver_gettimer(), 17) << "frame " << i;
    }
    EXPECT_EQ(OSGetTime() - t0, OSMillisecondsToTicks(1700));
}
