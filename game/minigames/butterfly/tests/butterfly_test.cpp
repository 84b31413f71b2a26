// The butterfly entity on its own: creation, the flight in on the whole-millisecond
// timer, the wandering and the constant speed, the wobble and where it stops, the
// confinement, turning, resting, leaving and the caught state.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_actor.h"
#include "engine/classes/zo_eng3d.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "framework/wg_app.h"
#include "framework/wg_camera.h"
#include "framework/wg_utils.h"
#include "game/core/coregame.h"
#include "game/core/tests/world_fixture.h"
#include "game/minigames/butterfly/butterfly.h"
#include "tests/support/zo_testrender3d.h"

namespace
{

// Runs single butterflies without the game mode: each test creates one, sets its state directly
// and steps it with Update. Except where a test forces the timer, the expected distances rest on
// frames of 16 ms, so a speed of 0.05 means 0.8 units a frame.
class ButterflyEntity : public WorldTest
{
protected:
    // the 3D engine projects the screen positions through the game's camera
    std::unique_ptr<zotest::Render3DRecorder> recorder;

    // The base fixture comes first because the camera is hung on its game. The recorder has to be
    // in place before the 3D engine is installed, as it stands in for the renderer.
    void SetUp() override
    {
        WorldTest::SetUp();
        zo_profile_disable();
        recorder = std::make_unique<zotest::Render3DRecorder>();
        recorder->setCapability(3, 0);
        zo_eng3d_install(0x020, 90);
        game->mCamera = new WGCamera;
        game->mCamera->InitPosition({0, 0, 1000}, 0, 0, 0);
    }
    // Undone in the opposite order: the game goes while the engine is still installed, and the
    // recorder outlives the engine that draws through it.
    void TearDown() override
    {
        releaseGame();
        zo_eng3d_uninstall();
        recorder.reset();
        WorldTest::TearDown();
    }
    // A butterfly ready for a test: Init has moved it from flying in to resting, at the given
    // place and worth 5 points. Low and high are equal by default, which keeps the speed constant
    // and the distances predictable. Null when the creation fails, so callers assert on it.
    Butterfly *make(zo_vector3d at, float low = 0.05f, float high = 0.05f)
    {
        Butterfly *b = Butterfly::Create("config/Characters/Dizoze_Boy.cfg", Butterfly::eRed);
        if (!b)
            return nullptr;
        entities.push_back(b);
        b->InitActor();
        b->Init(at, 0, 0, 0, low, high, 5);
        return b;
    }
    // The bounds are stored as both minimums and then both maximums, x before y.
    static void bound(Butterfly *b, float minX, float minY, float maxX, float maxY)
    {
        b->mFlightBounds[0] = minX;
        b->mFlightBounds[1] = minY;
        b->mFlightBounds[2] = maxX;
        b->mFlightBounds[3] = maxY;
    }
    // Sends a resting butterfly to a destination.
    static void send(Butterfly *b, zo_vector3d to)
    {
        // Sets the destination and state by hand, so the test chooses the route where the game
        // would draw a random one.
        b->mDestination = to;
        b->mState = Butterfly::eFlying;
    }
    static float distance(zo_vector3d a, zo_vector3d b)
    {
        return zo_vector3d(a.x - b.x, a.y - b.y, a.z - b.z).Length();
    }
    // Asks the actor itself whether it is displayed. That is separate from the butterfly's own
    // mOnScreen flag, and the leaving test checks both.
    static bool shown(Butterfly *b) { return zo_actor_getdisplaystate(b->GetActor()) != 0; }
};

} // namespace

// Looks at a butterfly twice: straight after Create, with the default speeds and still flying in,
// and after Init, which replaces the speeds, sets the points and puts it at rest.
TEST_F(ButterflyEntity, CreationNamesTheClassAndSetsTheStartingValues)
{
    Butterfly *b = Butterfly::Create("config/Characters/Dizoze_Boy.cfg", nullptr, -1);
    ASSERT_NE(b, nullptr);
    entities.push_back(b);
    EXPECT_STREQ(b->GetActorName(), "Boy_Butterfly_0");
    // The class name is only lent for the construction; left set, it would carry over to the next
    // entity.
    EXPECT_EQ(WGEntity::m_pClassName, nullptr);
    EXPECT_EQ(b->mState, Butterfly::eFlyingIn);
    EXPECT_EQ(b->mCurrentSpeed, 0.025f);
    EXPECT_EQ(b->mTargetSpeed, 0.04f);
    EXPECT_EQ(b->mHighestSpeed, 0.04f);
    EXPECT_EQ(b->mLowestSpeed, 0.025f);
    EXPECT_EQ(b->mColorType, Butterfly::eBlue);
    EXPECT_FALSE(b->mOnScreen);
    EXPECT_FALSE(b->mLeave);
    EXPECT_TRUE(b->mConfined);

    Butterfly *c = make({1, 2, 3}, 0.01f, 0.03f);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mColorType, Butterfly::eRed);
    EXPECT_EQ(c->mState, Butterfly::eResting);
    EXPECT_EQ(c->mCurrentSpeed, 0.01f);
    EXPECT_EQ(c->mLowestSpeed, 0.01f);
    EXPECT_EQ(c->mTargetSpeed, 0.03f);
    EXPECT_EQ(c->mHighestSpeed, 0.03f);
    EXPECT_EQ(c->mPoints, 5);
    EXPECT_EQ(c->mPosition.z, 3.0f);
}

TEST_F(ButterflyEntity, TheFlightInLastsThreeSecondsOfWholeMillisecondsAndEndsOnItsDestination)
{
    // the game speed scales other times but not this one; 16.6 ms frames count 16
    WGApp app{WGApp::WithoutStartUp()};
    // If the game speed counted, frames of 32 ms would end the flight after 94 updates, and the
    // check after 187 would fail. Counting the full 16.6 ms would end it after 181.
    app.mGameSpeed = 2.0f;
    zo_sys_forcetimer(16.6f);
    Butterfly *b = make({0, 0, 0});
    ASSERT_NE(b, nullptr);
    b->SetVisible(false);
    const zo_vector3d start(-300.0f, 40.0f, -4750.0f), to(123.25f, -71.5f, -1700.0f);
    b->Reset(start, to);
    EXPECT_TRUE(shown(b));
    EXPECT_EQ(b->mState, Butterfly::eFlyingIn);
    // 187 frames of 16 ms are 2.992 s
    for (int i = 0; i < 187; i++)
        b->Update();
    EXPECT_EQ(b->mState, Butterfly::eFlyingIn);
    // 2992 of 3000 ms is about 0.9973 of the way, so z should be near -1708, still some 8 units
    // short of the destination.
    const float t = 187.0f * 16.0f / 3000.0f;
    EXPECT_NEAR(b->mPosition.x, start.x + (to.x - start.x) * t, 1e-2f);
    EXPECT_NEAR(b->mPosition.z, start.z + (to.z - start.z) * t, 1e-1f);
    EXPECT_GT(distance(b->mPosition, to), 1.0f);
    // The 188th frame makes 3008 ms. Plain interpolation would overshoot z by about 8 units, so
    // the exact comparisons below show that the butterfly is put on the destination itself.
    b->Update();
    EXPECT_EQ(b->mState, Butterfly::eResting);
    EXPECT_EQ(b->mArrivalTime, 0.0f);
    EXPECT_EQ(b->mPosition.x, to.x);
    EXPECT_EQ(b->mPosition.y, to.y);
    EXPECT_EQ(b->mPosition.z, to.z);
    EXPECT_EQ(b->mAngles[0], zo_eng3d::degtoang(-60.0f));
}

TEST_F(ButterflyEntity, EqualSpeedsStayConstantAndUnequalOnesWanderBetweenTheirBounds)
{
    const struct {
        float low, high;
    } cases[] = {{0.05f, 0.05f}, {0.02f, 0.2f}};
    for (const auto &c : cases) {
        Butterfly *b = make({0, 0, 0}, c.low, c.high);
        ASSERT_NE(b, nullptr);
        // Confinement is on by default and this test sets no bounds, so it is switched off to
        // leave the way to x = 5000 open. Even at 0.2 the 200 frames cover only 640 units, so the
        // butterfly never arrives.
        b->mConfined = false;
        send(b, {5000, 0, 0});
        bool varied = false;
        float before = distance(b->mPosition, b->mDestination);
        for (int i = 0; i < 200; i++) {
            b->Update();
            const float left = distance(b->mPosition, b->mDestination);
            if (c.low == c.high) {
                EXPECT_EQ(b->mCurrentSpeed, c.low) << i;
                EXPECT_EQ(b->mTargetSpeed, c.low) << i;
                // 0.05 x 16 ms a frame toward it; the wobble is across the way
                EXPECT_NEAR(before - left, 0.8f, 0.02f) << i;
            } else {
                EXPECT_GE(b->mCurrentSpeed, c.low) << i;
                EXPECT_LE(b->mCurrentSpeed, c.high) << i;
                // Being inside the limits is not enough: a speed stuck at the low one would pass
                // both checks above, so it has to move away by more than 0.01 at least once.
                varied = varied || std::fabs(b->mCurrentSpeed - c.low) > 0.01f;
            }
            before = left;
        }
        if (c.low != c.high) {
            EXPECT_TRUE(varied) << "the speed wandered";
        }
    }
}

TEST_F(ButterflyEntity, TheWobbleStopsWithinTenUnitsOfTheDestination)
{
    // the butterfly flies along x: any y or z is wobble
    const struct {
        float from;
        bool wobbles;
    } cases[] = {{9.5f, false}, {300.0f, true}};
    for (const auto &c : cases) {
        Butterfly *b = make({0, 0, 0}, 0.01f, 0.01f);
        ASSERT_NE(b, nullptr);
        b->mConfined = false;
        send(b, {c.from, 0, 0});
        b->mNoisePhase = 0.49f; // a new wobble in the first frame
        float widest = 0.0f;
        for (int i = 0; i < 120 && b->mState == Butterfly::eFlying; i++) {
            b->Update();
            widest = std::fmax(widest, std::fabs(b->mPosition.y));
            EXPECT_EQ(b->mPosition.z, 0.0f);
        }
        if (c.wobbles) {
            EXPECT_GT(widest, 0.0f) << c.from;
        } else {
            EXPECT_EQ(widest, 0.0f) << c.from;
        }
    }
}

TEST_F(ButterflyEntity, ConfinementHoldsXAndYInTheBoundsUnlessSwitchedOff)
{
    for (bool confined : {true, false}) {
        Butterfly *b = make({0, 0, 0}, 0.2f, 0.2f);
        ASSERT_NE(b, nullptr);
        bound(b, -50, -20, 50, 20);
        b->mConfined = confined;
        // The destination lies 500 units away, outside the bounds on both axes. At 3.2 units a
        // frame the free butterfly covers 320 of them, ending near x 256 and y -192, well beyond
        // the limits tested below.
        send(b, {400, -300, 0});
        float maxX = -1000.0f, minY = 1000.0f;
        for (int i = 0; i < 100; i++) {
            b->Update();
            maxX = std::fmax(maxX, b->mPosition.x);
            minY = std::fmin(minY, b->mPosition.y);
            if (confined) {
                EXPECT_LE(b->mPosition.x, 50.0f) << i;
                EXPECT_GE(b->mPosition.y, -20.0f) << i;
            }
        }
        if (confined) {
            // Equality shows both that the butterfly reached the edge and that it was stopped
            // exactly there.
            EXPECT_EQ(maxX, 50.0f);
            EXPECT_EQ(minY, -20.0f);
        } else {
            EXPECT_GT(b->mPosition.x, 100.0f);
            EXPECT_LT(b->mPosition.y, -60.0f);
        }
    }
}

TEST_F(ButterflyEntity, TurningIsFiveDegreesAFrameWithoutFolding)
{
    const int limit = zo_eng3d::degtoang(5.0f);
    // The speed is tiny on purpose of the arithmetic: 0.016 units a frame out of 3000 leave the
    // direction, and so the wanted yaw, unchanged while it turns.
    Butterfly *b = make({0, 0, 0}, 0.001f, 0.001f);
    ASSERT_NE(b, nullptr);
    b->mConfined = false;
    // the destination toward -x: from the butterfly it lies along +x, yaw 2048
    send(b, {-3000, 0, 0});
    const int wanted = WGUtils::ComputeYawAngle(1.0f, 0.0f);
    b->mAngles[1] = 0;
    for (int i = 1; i * limit < wanted; i++) {
        b->Update();
        EXPECT_EQ(b->mAngles[1], i * limit);
    }
    // The first update takes the remaining part of a step, shorter than the limit; the second
    // shows that the yaw then stays without swinging past.
    b->Update();
    b->Update();
    EXPECT_EQ(b->mAngles[1], wanted);
    EXPECT_EQ(b->mAngles[0], zo_eng3d::degtoang(-60.0f));
    // from just below a full turn the difference is not folded: it turns back down
    b->mAngles[1] = 8000;
    b->Update();
    // Down to 2048 is 5952 units, while going up through the full turn of 8192 would be only 2240.
    // The yaw still drops by one step, as the plain difference is negative.
    EXPECT_EQ(b->mAngles[1], 8000 - limit);
}

TEST_F(ButterflyEntity, ArrivalRestsBrieflyAndALeaveOrderExitsThroughASide)
{
    Butterfly *b = make({0, 0, 0}, 0.1f, 0.1f);
    ASSERT_NE(b, nullptr);
    bound(b, -200, -80, 200, 80);
    b->IsOnScreen(true);
    // About 0.7 units away, less than the 1.6 covered in a frame, so a single update arrives.
    send(b, {0.5f, 0, -0.5f});
    b->Update();
    // 1 + 9r ms, less the 16 ms of the frame of arrival
    EXPECT_EQ(b->mState, Butterfly::eResting);
    // The pause is shorter than the frame it began in, so what is left is between -15 and -6: the
    // rest is already over.
    EXPECT_GE(b->mRestTime, 1.0f - 16.0f);
    EXPECT_LT(b->mRestTime, 10.0f - 16.0f);

    b->mLeave = true;
    b->Update();
    ASSERT_EQ(b->mState, Butterfly::eLeaving);
    EXPECT_TRUE(b->mDestination.x == -200.0f || b->mDestination.x == 200.0f);
    EXPECT_GE(b->mDestination.y, -80.0f);
    EXPECT_LE(b->mDestination.y, 80.0f);
    EXPECT_EQ(b->mDestination.z, -0.5f);
    const float speed = b->mCurrentSpeed;
    int frames = 0;
    // The count stops the loop if the butterfly never gets out. The side is 200 units away, about
    // 125 frames at 1.6 each, or a few more when it leaves at a slant.
    while (b->mState == Butterfly::eLeaving && frames < 1000) {
        b->Update();
        EXPECT_EQ(b->mCurrentSpeed, speed);
        frames++;
    }
    EXPECT_EQ(b->mState, Butterfly::eResting);
    EXPECT_GT(frames, 100) << "200 units at 1.6 a frame";
    // The order has to be cleared with the exit; otherwise the butterfly would leave again as soon
    // as it was brought back and rested.
    EXPECT_FALSE(b->mLeave);
    EXPECT_FALSE(b->mOnScreen);
    EXPECT_FALSE(shown(b));
}

TEST_F(ButterflyEntity, ACaughtButterflyStaysStillButFollowsTheCameraOnScreen)
{
    Butterfly *b = make({10, -20, -500});
    ASSERT_NE(b, nullptr);
    // Gives it a destination before the state is overwritten, so that staying still comes from
    // being caught and not from having nowhere to go.
    send(b, {400, 0, -500});
    b->mState = Butterfly::eCaught;
    b->mAngles[1] = 77;
    b->Update();
    const zo_vector2d first = b->mScreenPosition;
    EXPECT_NE(first.x, 0.0f);
    game->mCamera->mPosition.x += 100.0f;
    b->Update();
    EXPECT_EQ(b->mPosition.x, 10.0f);
    EXPECT_EQ(b->mPosition.y, -20.0f);
    EXPECT_EQ(b->mAngles[1], 77);
    // A flying butterfly is pitched to -60 degrees, so a pitch still at 0 shows that the flight
    // step did not run.
    EXPECT_EQ(b->mAngles[0], 0);
    EXPECT_NE(b->mScreenPosition.x, first.x) << "the camera moved";
}
