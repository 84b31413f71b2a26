// The camera controller over a game with a base: shake, viewpoints, the follow modes,
// the constrained mode's movement and clamps, the rail placement and camera paths, on
// forced frames of 16.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/classes/zo_base.h"
#include "engine/kernel/zo_sys.h"
#include "framework/tests/draw_fixture.h"
#include "framework/wg_app.h"
#include "framework/wg_camera.h"
#include "framework/wg_entity.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"

namespace
{

class CameraTest : public DrawTest
{
protected:
    WGMiniGame *game = nullptr;
    WGCamera *camera = nullptr;

    void SetUp() override
    {
        DrawTest::SetUp();
        zo_sys_forcetimer(16.0f);
        game = new WGMiniGame;
        game->mBase = zo_base::newbase();
        ASSERT_NE(game->mBase, nullptr);
        game->mCamera = camera = new WGCamera;
    }

    void TearDown() override
    {
        delete game; // the camera and the base with it
        zo_sys_forcetimer(0.0f);
        DrawTest::TearDown();
    }

    void baseAngles(int32_t *a) const
    {
        zo_base_getcameraang(game->mBase->getbaseclass(), &a[0], &a[1], &a[2]);
    }
    zo_vector3d basePosition() const
    {
        zo_vector3d p;
        zo_base_getcamerapos(game->mBase->getbaseclass(), &p.x, &p.y, &p.z);
        return p;
    }
};

void expectAt(const zo_vector3d &got, const zo_vector3d &want, float tolerance,
              const std::string &what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

} // namespace

TEST_F(CameraTest, ShakeDiesOutAndNeverTouchesTheStoredAngles)
{
    camera->mMode = 0;
    camera->mAngles[0] = 100;
    camera->mAngles[1] = 200;
    camera->mAngles[2] = 300;
    camera->AddShake(5.0f);
    // 5 x 0.84^n falls below 0.1 at n = 23
    bool moved = false;
    for (int frame = 1; frame <= 22; frame++) {
        camera->Update();
        ASSERT_EQ(camera->mShaking, 1) << frame;
        int32_t a[3];
        baseAngles(a);
        moved |= a[0] != 100 || a[1] != 200 || a[2] != 300;
        EXPECT_EQ(game->mCameraAngles[0], a[0]);
        EXPECT_EQ(camera->mAngles[0], 100);
        EXPECT_EQ(camera->mAngles[1], 200);
        EXPECT_EQ(camera->mAngles[2], 300);
    }
    EXPECT_TRUE(moved);
    camera->Update();
    EXPECT_EQ(camera->mShaking, 0);
    EXPECT_EQ(camera->mShakeIntensity, 0.0f);
    int32_t a[3];
    baseAngles(a);
    EXPECT_EQ(a[0], 100);
    EXPECT_EQ(a[1], 200);
    EXPECT_EQ(a[2], 300);
}

TEST_F(CameraTest, UpdateHandsTheUnshakenPositionToTheGameRecord)
{
    camera->mMode = 0;
    camera->mPosition = {1, 2, 3};
    camera->AddShake(50.0f);
    camera->Update();
    EXPECT_EQ(game->mCameraPosition.x, 1.0f);
    EXPECT_EQ(game->mCameraPosition.z, 3.0f);
    expectAt(basePosition(), {1, 2, 3}, 0.0f, "shake moves only the angles");
}

TEST_F(CameraTest, ViewpointsSaveAndRestoreModeAndFieldOfView)
{
    zo_eng3d_setfov(1000);
    camera->mMode = 2;
    camera->mPosition = {9, 9, 9};
    // no viewpoint yet: only the reference changes
    camera->SetViewpoint(nullptr, 1);
    EXPECT_EQ(camera->mMode, 2);
    EXPECT_EQ(zo_eng3d_getfov(), 1000);
    EXPECT_EQ(camera->mPosition.x, 9.0f);
    EXPECT_EQ(camera->mIdleSway, 0);

    WGViewpoint first, second;
    first.mPosition = {10, 20, 30};
    first.mAngles[1] = 512;
    first.mFov = 1200;
    second.mFov = 1400;
    camera->SetViewpoint(&first, 0);
    EXPECT_EQ(camera->mMode, 0);
    EXPECT_EQ(camera->mPosition.y, 20.0f);
    EXPECT_EQ(camera->mAngles[1], 512);
    EXPECT_EQ(zo_eng3d_getfov(), 1200);
    camera->SetViewpoint(&second, 1); // the first saved values stay
    EXPECT_EQ(zo_eng3d_getfov(), 1400);
    camera->SetViewpoint(nullptr, 0);
    EXPECT_EQ(camera->mMode, 2);
    EXPECT_EQ(zo_eng3d_getfov(), 1000);
    EXPECT_EQ(camera->mViewpoint, nullptr);
}

TEST_F(CameraTest, IdleSwayMovesTheHandedOverCameraInModeZeroOnly)
{
    WGViewpoint view;
    view.mPosition = {0, 0, 0};
    view.mFov = 1000;
    camera->SetViewpoint(&view, 1);
    camera->Update();
    EXPECT_NE(basePosition().y, 0.0f);
    EXPECT_EQ(camera->mPosition.y, 0.0f);
    camera->mMode = 2; // follow: no sway
    camera->mLookAtEnabled = 0;
    const float phase = camera->mSwayPhase;
    camera->Update();
    EXPECT_EQ(camera->mSwayPhase, phase);
}

TEST_F(CameraTest, JumpFollowPlacesAroundTheTargetAndLooksAtThePoint)
{
    camera->mMode = 2;
    camera->mFollowTarget = {100, 0, 50};
    camera->mFollowAngles[1] = 2048; // sin 1, cos 0
    camera->mFollowHeight = -30;
    camera->mFollowDistance = 200;
    camera->mLookAt = {100, 0, 50};
    camera->Update();
    // x = 100 - 200 sin(ay) cos(ax), y = 0 - 30 + 200 sin(ax), z = 50 + 200 cos(ay) cos(ax)
    expectAt(camera->mPosition, {-100, -30, 50}, 0.01f, "placed");
    expectAt(camera->mFollowPosition, {-100, -30, 50}, 0.01f, "follow position");
    // looking at (100, 0, 50) from there: +x is yaw 2048
    EXPECT_EQ(camera->mAngles[1], 2048);
    EXPECT_EQ(camera->mAngles[0], WGUtils::ComputePitchAngle(1.0f, 0.0f));
}

TEST_F(CameraTest, SpringFollowStepsTowardThePlacement)
{
    camera->mMode = 1;
    camera->mLookAtEnabled = 0;
    camera->mFollowTarget = {1000, 0, 0};
    camera->Update();
    // a = 1000 x 0.001 - 0 = 1; v = 16; p = 256
    EXPECT_NEAR(camera->mFollowVelocity.x, 16.0f, 1e-4f);
    EXPECT_NEAR(camera->mPosition.x, 256.0f, 1e-3f);
    camera->Update();
    // a = (1000 - 256) x 0.001 - 16 x 0.1 = -0.856; v = 16 - 13.696 = 2.304; p = 292.864
    EXPECT_NEAR(camera->mFollowVelocity.x, 2.304f, 1e-3f);
    EXPECT_NEAR(camera->mPosition.x, 292.864f, 1e-2f);
}

TEST_F(CameraTest, RotationTimerTurnsTheFollowAnglesForItsTime)
{
    camera->mMode = 2;
    camera->mLookAtEnabled = 0;
    camera->mFollowAngularVelocity[1] = 2.5f;
    camera->mRotationTimer = 20.0f;
    camera->Update(); // step 16: +40
    EXPECT_EQ(camera->mFollowAngles[1], 40.0f);
    camera->Update(); // only 4 left: +10
    EXPECT_EQ(camera->mFollowAngles[1], 50.0f);
    EXPECT_EQ(camera->mRotationTimer, 0.0f);
    camera->Update();
    EXPECT_EQ(camera->mFollowAngles[1], 50.0f);
    camera->mRotationTimer = -1.0f; // without end
    camera->Update();
    camera->Update();
    EXPECT_EQ(camera->mFollowAngles[1], 130.0f);
    EXPECT_EQ(camera->mRotationTimer, -1.0f);
}

TEST_F(CameraTest, ConstrainedPositionMovement)
{
    struct Case {
        const char *what;
        int32_t mode;
        zo_vector3d desired, want;
    };
    // speed 10 x frame 16 = 160 a frame; mode 1: 10 + 10 x d / 100 up to 20
    const Case cases[] = {
        {"mode 0 reaches a near target exactly", 0, {30, 40, 0}, {30, 40, 0}},
        {"mode 0 steps toward a far one", 0, {0, 0, 1000}, {0, 0, 160}},
        {"mode 1 snaps within its distance", 1, {0.5f, 0, 0}, {0.5f, 0, 0}},
        {"mode 1 at most the maximum", 1, {0, 0, 1000}, {0, 0, 320}},
        {"mode 2 jumps", 2, {500, 600, 700}, {500, 600, 700}},
    };
    for (const Case &c : cases) {
        camera->mMode = 4;
        camera->mPosition = {0, 0, 0};
        camera->mConstraint.mPosMoveMode = c.mode;
        camera->mConstraint.mDesiredPosition = c.desired;
        camera->Update();
        expectAt(camera->mPosition, c.want, 1e-3f, c.what);
    }
    // mode 1 at 40 away: 10 + 10 x 0.4 = 14 a unit of time, 224 a frame, more than the
    // distance, so it overshoots: the speed rule has no snapping beyond its distance
    camera->mPosition = {0, 0, 0};
    camera->mConstraint.mPosMoveMode = 1;
    camera->mConstraint.mDesiredPosition = {40, 0, 0};
    camera->Update();
    EXPECT_NEAR(camera->mPosition.x, 224.0f, 1e-3f);
}

TEST_F(CameraTest, ConstrainedPositionClamps)
{
    struct Case {
        int32_t mode;
        float min, max, want;
    };
    // the y axis moves from 5 toward 100 in one jump
    const Case cases[] = {
        {0, 0, 50, 100}, {1, 0, 50, 5},      {2, 0, 50, 50},    {3, 200, 300, 200},
        {4, 0, 50, 50},  {4, 120, 150, 120}, {4, 120, 60, 120}, // minimum above maximum: the
                                                                // maximum first, then the minimum
    };
    for (const Case &c : cases) {
        camera->mMode = 4;
        camera->mPosition = {0, 5, 0};
        WGCamera::ConstraintDesc &d = camera->mConstraint;
        d.mPosMoveMode = 2;
        d.mDesiredPosition = {70, 100, 80};
        d.mPosClamp[1] = c.mode;
        d.mPosMin[1] = c.min;
        d.mPosMax[1] = c.max;
        camera->Update();
        EXPECT_EQ(camera->mPosition.y, c.want) << "clamp mode " << c.mode;
        EXPECT_EQ(camera->mPosition.x, 70.0f) << "x moves";
        EXPECT_EQ(camera->mPosition.z, 80.0f) << "z moves";
    }
}

TEST_F(CameraTest, ConstrainedAngleMovementAndClampsOnTheDesiredAngles)
{
    WGCamera::ConstraintDesc &d = camera->mConstraint;
    camera->mMode = 4;
    d.mPosMoveMode = 2;
    d.mAngMoveMode = 2;
    d.mDesiredAngles[1] = 700;
    camera->Update();
    EXPECT_EQ(camera->mAngles[1], 700);

    // mode 0: 5 a unit of time, 80 a frame, along the difference vector
    d.mAngMoveMode = 0;
    d.mAngSpeed = 5;
    camera->mAngles[0] = camera->mAngles[1] = 0;
    d.mDesiredAngles[0] = 300;
    d.mDesiredAngles[1] = 400;
    camera->Update();
    EXPECT_EQ(camera->mAngles[0], 48); // 300 / 500 x 80
    EXPECT_EQ(camera->mAngles[1], 64);
    d.mDesiredAngles[0] = 48 + 70; // within one frame's step: taken
    d.mDesiredAngles[1] = 64;
    camera->Update();
    EXPECT_EQ(camera->mAngles[0], 118);

    // mode 1: w = 2 + (10 - 2) x e / 100 (whole numbers), limited to 10
    d.mAngMoveMode = 1;
    d.mAngSpeed = 2;
    d.mAngMaxSpeed = 10;
    d.mAngDistForMaxSpeed = 100;
    d.mAngSnapDistance = 3;
    camera->mAngles[0] = camera->mAngles[1] = 0;
    d.mDesiredAngles[0] = 50;  // w = 2 + 4 = 6: 96
    d.mDesiredAngles[1] = -25; // w = 2 - 2 = 0: no step
    camera->Update();
    EXPECT_EQ(camera->mAngles[0], 96);
    EXPECT_EQ(camera->mAngles[1], 0);
    d.mDesiredAngles[0] = 98; // within the snap distance
    camera->Update();
    EXPECT_EQ(camera->mAngles[0], 98);

    // no distance for the maximum speed: any difference asks for the full speed
    d.mAngDistForMaxSpeed = 0;
    d.mDesiredAngles[0] = 1000;
    camera->Update();
    EXPECT_EQ(camera->mAngles[0], 98 + 160);

    // clamps act on the desired angles: 1 takes the just moved angle
    d.mAngMoveMode = 0;
    d.mAngSpeed = 1;
    camera->mAngles[0] = camera->mAngles[1] = camera->mAngles[2] = 0;
    d.mDesiredAngles[0] = 0;
    d.mDesiredAngles[1] = 0;
    d.mDesiredAngles[2] = 1000;
    d.mAngClamp[2] = 1;
    camera->Update();
    EXPECT_EQ(camera->mAngles[2], 16);
    EXPECT_EQ(d.mDesiredAngles[2], 16);
    d.mAngClamp[2] = 4;
    d.mAngMin[2] = -50;
    d.mAngMax[2] = 40;
    d.mDesiredAngles[2] = 1000;
    camera->Update();
    EXPECT_EQ(camera->mAngles[2], 32) << "the angle still moves this frame";
    EXPECT_EQ(d.mDesiredAngles[2], 40);
}

TEST_F(CameraTest, TravelSetsTheGoalsWithoutChangingTheMode)
{
    camera->mMode = 2;
    camera->mConstraint.mPosClamp[0] = camera->mConstraint.mPosClamp[2] = 1;
    camera->mConstraint.mPosClamp[1] = 1;
    camera->SetCameraTravel({1, 2, 3}, {10.7f, 20.2f, -30.9f}, {4, 5, 6}, {40.5f, 50, 60});
    EXPECT_EQ(camera->mMode, 2);
    EXPECT_EQ(camera->mPosition.x, 1.0f);
    EXPECT_EQ(camera->mAngles[0], 10);
    EXPECT_EQ(camera->mAngles[2], -30);
    EXPECT_EQ(camera->mConstraint.mDesiredPosition.z, 6.0f);
    EXPECT_EQ(camera->mConstraint.mDesiredAngles[0], 40);
    EXPECT_EQ(camera->mConstraint.mPosClamp[0], 0);
    EXPECT_EQ(camera->mConstraint.mPosClamp[1], 1);
    EXPECT_EQ(camera->mConstraint.mPosClamp[2], 0);
}

TEST_F(CameraTest, GameSpeedScalesTheFrame)
{
    WGApp *app = new WGApp(WGApp::WithoutStartUp());
    app->ChangeSpeed(0.5f);
    camera->mMode = 4;
    camera->mConstraint.mPosMoveMode = 0;
    camera->mConstraint.mDesiredPosition = {1000, 0, 0};
    camera->Update();
    EXPECT_NEAR(camera->mPosition.x, 80.0f, 1e-3f);
    app->ChangeSpeed(0.0f); // paused: nothing moves
    camera->Update();
    EXPECT_NEAR(camera->mPosition.x, 80.0f, 1e-3f);
    delete app;
}

TEST_F(CameraTest, RailCameraKeepsEntitiesInView)
{
    zo_base_insertmodel(game->mBase->getbaseclass(), "m");
    zo_base_insertactor(game->mBase->getbaseclass(), "a", 0, -1000, 0, 0, 0, 0, 0);
    zo_base_insertactor(game->mBase->getbaseclass(), "b", 0, 1000, 0, 0, 0, 0, 0);
    WGEntity *first = new WGEntity("missing.cfg", nullptr, -1);
    WGEntity *second = new WGEntity("missing.cfg", nullptr, -1);
    first->mActor = zo_base_getnamedactor(game->mBase->getbaseclass(), "a");
    second->mActor = zo_base_getnamedactor(game->mBase->getbaseclass(), "b");
    // the first positions become the positions when the base starts
    zo_actor_setpos(first->mActor, -1000, 0, 0);
    zo_actor_setpos(second->mActor, 1000, 0, 0);

    camera->mMode = 0;
    camera->UpdateFixedRailCamera({0, 0, -100}, nullptr, nullptr, 100, 500, 60, -20, true);
    EXPECT_EQ(camera->mPosition.z, 0.0f) << "no entity: nothing";
    // h = 1000: 1000 / sin 30 / sin 60 = 2309, limited to 500
    camera->UpdateFixedRailCamera({0, 0, -100}, first, second, 100, 500, 60, -20, true);
    expectAt(camera->mPosition, {0, -20, -500}, 1e-3f, "two far entities");
    expectAt(basePosition(), {0, -20, -500}, 1e-3f, "updated");
    // looking back at the shifted midpoint (0, -20, 0): +z is yaw 4096
    EXPECT_EQ(camera->mAngles[1], 4096);
    // one entity: the minimum distance from it
    camera->UpdateFixedRailCamera({0, 0, -100}, nullptr, second, 100, 500, 60, 0, false);
    expectAt(camera->mPosition, {1000 - 99.5037f, 0, -9.95037f}, 1e-2f, "one entity");
    EXPECT_EQ(camera->mAngles[1], 4096) << "angles left as they were";
    // entities close together: raised to the minimum
    zo_actor_setpos(second->mActor, -990, 0, 0);
    camera->UpdateFixedRailCamera({-995, 0, -100}, first, second, 100, 500, 60, 0, false);
    expectAt(camera->mPosition, {-995, 0, -100}, 1e-2f, "close entities");
    delete first;
    delete second;
}

TEST_F(CameraTest, PathTravelAndItsEnd)
{
    zo_eng3d_setfov(1000);
    WGCameraPath path;
    const zo_vector3d none(0, 0, 0);
    ASSERT_EQ(path.AddPoint({0, 0, 0}, 0, 0, 0, none, none, 32.0f), 1);
    ASSERT_EQ(path.AddPoint({320, 0, 0}, 0, 800, 0, none, none, 32.0f), 1);
    ASSERT_EQ(path.AddPoint({320, 0, 320}, 0, 1600, 0, none, none, 32.0f), 1);
    EXPECT_EQ(WGCameraPath().Start(1.0f, 0), 0) << "fewer than two points";
    ASSERT_EQ(path.Start(1.0f, 0), 1);
    camera->mMode = 1;
    camera->SetPath(&path);
    EXPECT_EQ(camera->mMode, 3);
    zo_eng3d_setfov(1500);

    // 16 of 32: half way along the first segment, straight with zero tangents
    camera->Update();
    EXPECT_NEAR(camera->mPosition.x, 160.0f, 1e-3f);
    EXPECT_EQ(camera->mAngles[1], 0);
    camera->Update(); // t = 1: on to the second segment, at its start
    EXPECT_NEAR(camera->mPosition.x, 320.0f, 1e-3f);
    EXPECT_NEAR(camera->mPosition.z, 0.0f, 1e-3f);
    // the velocity 50 x 0.5^2 = 12.5 found in the first step turns it by 200
    EXPECT_EQ(camera->mAngles[1], 200);
    camera->Update();
    EXPECT_NEAR(camera->mPosition.z, 160.0f, 1e-3f);
    EXPECT_EQ(camera->mMode, 3);
    camera->Update(); // past the last point of a path that does not loop
    EXPECT_EQ(camera->mMode, 1);
    EXPECT_EQ(camera->mPath, nullptr);
    EXPECT_EQ(path.mRunning, 0);
    EXPECT_EQ(zo_eng3d_getfov(), 1000) << "the path's saved field of view";

    // a looping path goes on from its last point to its first
    ASSERT_EQ(path.Start(1.0f, 1), 1);
    camera->SetPath(&path);
    for (int i = 0; i < 4; i++)
        camera->Update();
    EXPECT_EQ(camera->mMode, 3);
    EXPECT_EQ(path.mCurrent, 2);
    EXPECT_EQ(path.mNext, 0);
    camera->InitPosition({0, 0, 0}, 0, 0, 0); // ends the path
    EXPECT_EQ(camera->mMode, 1);
    EXPECT_EQ(camera->mPath, nullptr);
}
