// The throw fights' rules without a running game: the frenzy gauge, the screen
// splashes, the opponents' decisions, the flights and the projectile pools.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/kernel/zo_plugin.h"
#include "framework/wg_cursor.h"
#include "framework/wg_utils.h"
#include "game/minigames/throwfight/tests/throwfight_fixture.h"

namespace
{

TEST_F(ThrowFightTest, GaugeFillsByTruncatedStepsAndStartsTheFrenzyAtTheSeventhHit)
{
    MiniGameThrowFight::sPlayer &p = game->Player(0);
    ASSERT_EQ(p.mGauge, 0) << "Init's gauge";
    const int expected[7] = {38, 50, 62, 74, 86, 98, 100};
    for (int hit = 0; hit < 7; hit++) {
        MiniGameThrowFight::ThrowingObject r = playerThrow();
        game->UpdatePlayerHit(&r);
        EXPECT_EQ(p.mGauge, expected[hit]) << "hit " << hit + 1;
        EXPECT_EQ(p.mFrenzy, hit == 6) << "hit " << hit + 1;
    }
    EXPECT_EQ(p.mScore, 70);
    EXPECT_TRUE(game->mOpponents[0]->mHit) << "the opponent's splash plays";

    // in frenzy hits score but never raise the gauge
    game->mPlayerRecords[0].mGauge = 90;
    MiniGameThrowFight::ThrowingObject r = playerThrow(true);
    game->UpdatePlayerHit(&r);
    EXPECT_EQ(p.mGauge, 90);
    EXPECT_EQ(p.mScore, 80);
}

TEST_F(ThrowFightTest, FrenzyThrowCostsTwiceAndEndsOnlyAtReleaseOrHit)
{
    MiniGameThrowFight::sPlayer &p = game->Player(0);
    p.mFrenzy = true;
    p.mGauge = 100;
    p.mHand.push_back(1);
    game->UpdatePlayer(p, 0);
    EXPECT_EQ(p.mGauge, 90) << "A: once, not clamped";
    EXPECT_TRUE(p.mThrowPending);
    p.mThrowPending = false;
    p.mReleasePending = true;
    game->InitializeProjectileTrajectory(p, 0);
    EXPECT_EQ(p.mGauge, 80) << "release: twice";
    ASSERT_EQ(game->mFlying.size(), 1u);
    EXPECT_TRUE(game->mFlying[0]->mFrenzyThrow);
    EXPECT_TRUE(p.mFrenzy);

    // at 45 a press of A takes it to 35 without ending the frenzy; the release does
    p.mGauge = 45;
    p.mHand.push_back(2);
    game->UpdatePlayer(p, 0);
    EXPECT_EQ(p.mGauge, 35);
    EXPECT_TRUE(p.mFrenzy) << "never ended at A";
    game->InitializeProjectileTrajectory(p, 0);
    EXPECT_EQ(p.mGauge, 38) << "25 clamped";
    EXPECT_FALSE(p.mFrenzy);

    // a hit taken in frenzy at 50 costs 15: 35, clamped to 38, frenzy over
    p.mFrenzy = true;
    p.mGauge = 50;
    p.mStanding = 1;
    MiniGameThrowFight::ThrowingObject hit;
    hit.mThrower = 2;
    hit.mTargetIndex = 0;
    game->UpdateAIHit(&hit);
    EXPECT_EQ(p.mGauge, 38);
    EXPECT_FALSE(p.mFrenzy);
    EXPECT_TRUE(p.mSplashPlaying);

    // a ducked player is not hit
    p.mStanding = 0;
    p.mGauge = 70;
    game->UpdateAIHit(&hit);
    EXPECT_EQ(p.mGauge, 70);
}

TEST_F(ThrowFightTest, SplashFramesAndRestarts)
{
    struct Case {
        float t;
        int frame;
    } cases[] = {{0.0f, 0}, {15.0f, 0}, {16.0f, 1}, {250.0f, 8}, {480.0f, 15}, {500.0f, 15}};
    for (const Case &c : cases)
        EXPECT_EQ(MiniGameThrowFight::SplashFrame(c.t, 500.0f), c.frame) << c.t;

    // a second hit restarts the player's splash time, the opponent's goes on
    MiniGameThrowFight::sPlayer &p = game->Player(0);
    p.mSplashPlaying = true;
    p.mSplashTime = 300.0f;
    MiniGameThrowFight::ThrowingObject hit;
    hit.mThrower = 2;
    hit.mTargetIndex = 0;
    game->UpdateAIHit(&hit);
    EXPECT_EQ(p.mSplashTime, 0.0f);
    AIEntity *o = game->mOpponents[0];
    o->mHit = true;
    o->mSplashTime = 300.0f;
    MiniGameThrowFight::ThrowingObject r = playerThrow();
    game->UpdatePlayerHit(&r);
    EXPECT_EQ(o->mSplashTime, 300.0f);

    // past the duration the splash ends
    const float step = MiniGameThrowFight::FrameMs();
    ASSERT_GT(step, 0.0f);
    p.mSplashTime = 500.0f - step / 2.0f;
    game->UpdateSplash();
    EXPECT_FALSE(p.mSplashPlaying);
    EXPECT_EQ(p.mSplashFrame, 0);
    o->mSplashTime = 500.0f - step / 2.0f;
    o->UpdateSplash();
    EXPECT_FALSE(o->mHit);
}

// An opponent in play (state 2) with a drawn set of times; the pointer's centre is on
// its screen rectangle or not.
void standUp(MiniGameThrowFight *game, AIEntity *o, float aggressiveness, float aimedAt,
             float stand, bool aimed)
{
    AIEntityParameters p;
    p.mAggressiveness = aggressiveness;
    p.mMinAimedAtTime = p.mMaxAimedAtTime = aimedAt;
    p.mMinStandTime = p.mMaxStandTime = stand;
    p.mMinDuckedTime = p.mMaxDuckedTime = 1000.0f;
    o->Init(zo_vector3d(0, 0, 500), p, MiniGameMode::eSinglePlayer, game);
    game->mGameState = MiniGameThrowFight::eStatePlay;
    const zo_vector2d c = WGCursor::getinstance()->GetCenteredPosition(0);
    const float d = aimed ? 10.0f : -10.0f;
    o->SetTopLeftCorner(zo_vector2d(c.x - d, c.y - d));
    o->SetBottomRightCorner(zo_vector2d(c.x + d, c.y + d));
    o->Update();
    ASSERT_EQ(o->mState, AIEntity::eStanding);
}

TEST_F(ThrowFightTest, OpponentDecisions)
{
    AIEntity *o = game->mOpponents[0];
    WGUtils::Rand(0, 1); // the stream is seeded by the driver's start

    // aggressiveness 1, aimed at every frame: never ducks
    standUp(game, o, 1.0f, 0.0f, 1000.0f, true);
    for (int f = 0; f < 200; f++) {
        o->Update();
        ASSERT_EQ(o->mState, AIEntity::eStanding) << "frame " << f;
    }

    // aggressiveness 0: ducks as soon as the aimed-at time is reached
    standUp(game, o, 0.0f, 0.0f, 1000.0f, true);
    o->Update();
    EXPECT_EQ(o->mState, AIEntity::eDucked);

    // aggressiveness 1, reloaded: throws at the stand time
    standUp(game, o, 1.0f, 1000.0f, 0.0f, false);
    o->mReloaded = true;
    o->Update();
    EXPECT_EQ(o->mState, AIEntity::eThrowing);

    // aggressiveness 0: the first stand-time decision declines and leaves it bold, the
    // next one throws
    standUp(game, o, 0.0f, 1000.0f, 0.0f, false);
    o->mReloaded = true;
    o->Update();
    EXPECT_EQ(o->mState, AIEntity::eStanding);
    EXPECT_TRUE(o->mForcedBoldness);
    o->Update();
    EXPECT_EQ(o->mState, AIEntity::eThrowing);
    EXPECT_FALSE(o->mForcedBoldness) << "spent";
    // nothing to take from the pools: it stays ready to throw, trying every frame
    for (int f = 0; f < 20; f++)
        o->Update();
    EXPECT_EQ(o->mState, AIEntity::eThrowing);
    EXPECT_TRUE(o->mHand.empty());

    // not reloaded: the stand time sends it down to reload
    standUp(game, o, 1.0f, 1000.0f, 0.0f, false);
    o->Update();
    EXPECT_EQ(o->mState, AIEntity::eDucked);

    // an aimed-at time of 0 decides every frame, pointer or not: never a throw
    for (bool aimed : {false, true}) {
        standUp(game, o, 1.0f, 0.0f, 0.0f, aimed);
        o->mReloaded = true;
        for (int f = 0; f < 100; f++) {
            o->Update();
            ASSERT_EQ(o->mState, AIEntity::eStanding) << "frame " << f;
        }
    }

    // the end of play stops it
    game->mGameState = MiniGameThrowFight::eStateEnd;
    o->Update();
    EXPECT_EQ(o->mState, AIEntity::eStopped);
}

TEST_F(ThrowFightTest, ReleaseDrawsTheArcAboveTheLine)
{
    MiniGameThrowFight::sPlayer &p = game->Player(0);
    game->mThrowStart[0] = zo_vector3d(10.0f, -100.0f, -400.0f);
    p.mAimPoint = zo_vector2d(128.0f, 100.0f);
    p.mHand.push_back(3);
    p.mHand.push_back(4);
    game->InitializeProjectileTrajectory(p, 0);
    ASSERT_EQ(game->mFlying.size(), 1u);
    const MiniGameThrowFight::ThrowingObject &r = *game->mFlying[0];
    const zo_vector3d D = WGUtils::CursorToWorldRayDirection(p.mAimPoint);
    // no running game: the ray starts at the origin
    EXPECT_NEAR(r.mTarget.x, 1900.0f * D.x, 1e-3f);
    EXPECT_NEAR(r.mTarget.z, 1900.0f * D.z, 1e-3f);
    const zo_vector3d S = game->mThrowStart[0], T = r.mTarget;
    EXPECT_NEAR(r.mControl1.x, S.x + 0.25f * (T.x - S.x), 1e-3f);
    EXPECT_NEAR(r.mControl1.y, S.y + 0.25f * (T.y - S.y) - 100.0f, 1e-3f);
    EXPECT_NEAR(r.mControl2.z, S.z + 0.5f * (T.z - S.z), 1e-3f);
    EXPECT_NEAR(r.mControl2.y, S.y + 0.5f * (T.y - S.y) - 200.0f, 1e-3f);
    EXPECT_EQ(r.mProjectileIndex, 3) << "first in, first out";
    EXPECT_EQ(r.mDuration, 1000.0f);
    EXPECT_EQ(r.mActive, 1);
    const zo_vector3d mid = r.PositionAt(0.5f);
    EXPECT_LT(mid.y, S.y + 0.5f * (T.y - S.y)) << "the arc rises (y points down)";
}

TEST_F(ThrowFightTest, FlightHitsOnceWhenPassingTheTargetAndLandedRecordsGo)
{
    AIEntity *o = game->mOpponents[0];
    o->mPosition = zo_vector3d(0.0f, 0.0f, 500.0f);
    const float step = MiniGameThrowFight::FrameMs();
    ASSERT_GT(step, 0.0f);
    auto *r = new MiniGameThrowFight::ThrowingObject(playerThrow());
    r->mStart = zo_vector3d(0.0f, 0.0f, 0.0f);
    r->mControl1 = zo_vector3d(0.0f, 0.0f, 250.0f);
    r->mControl2 = zo_vector3d(0.0f, 0.0f, 500.0f);
    r->mTarget = zo_vector3d(0.0f, 0.0f, 750.0f); // z = 750 u along the flight
    game->mFlying.push_back(r);
    int frames = 0;
    while (!r->mResolved && frames < 200) {
        game->CalculPositionThrowBall();
        frames++;
    }
    ASSERT_TRUE(r->mResolved);
    EXPECT_GT(r->PositionAt(r->mElapsed / 1000.0f).z, 500.0f);
    EXPECT_LE(r->PositionAt((r->mElapsed - step) / 1000.0f).z, 500.0f)
        << "the first frame past the opponent's z";
    EXPECT_EQ(game->Player(0).mScore, 10);
    game->CalculPositionThrowBall();
    EXPECT_EQ(game->Player(0).mScore, 10) << "a hit moment is handled once";

    // three flights, the first and the last landing in the same frame
    for (MiniGameThrowFight::ThrowingObject *f : game->mFlying)
        delete f;
    game->mFlying.clear();
    for (int k = 0; k < 3; k++) {
        auto *f = new MiniGameThrowFight::ThrowingObject;
        f->mProjectileIndex = k + 1;
        f->mElapsed = k == 1 ? 0.0f : 1000.0f;
        f->mThrower = 0;
        game->mFlying.push_back(f);
    }
    game->CalculPositionThrowBall();
    ASSERT_EQ(game->mFlying.size(), 1u);
    EXPECT_EQ(game->mFlying[0]->mProjectileIndex, 2);
}

int32_t gMessages = 0;
std::string gLastMessage;
int32_t countMessage()
{
    const char *text = (const char *)zo_plugin_callbackgetvoidparameter(0);
    gMessages++;
    gLastMessage = text ? text : "";
    return 0;
}

TEST_F(ThrowFightTest, PoolsHandOutByColourAndIndexFromOne)
{
    SpawnManager pools;
    pools.InitializeEntityList(eColorBlue, SpawnManager::eWaterBalloon, 4);
    pools.InitializeEntityList(eColorRed, SpawnManager::eWaterBalloon, 6);
    pools.InitializeEntityList(eColorGreen, SpawnManager::eWaterBalloon, 4);
    pools.InitializeEntityList(eColorYellow, SpawnManager::eWaterBalloon, 6);
    ASSERT_EQ(pools.GetEntries().size(), 20u);
    for (size_t n = 0; n < 20; n++)
        EXPECT_EQ(pools.GetEntries()[n].mIndex, int(n) + 1);
    EXPECT_EQ(pools.GetEntries()[10].mColor, eColorGreen);
    EXPECT_EQ(SpawnManager::ConfigPath(eColorYellow, SpawnManager::eWaterBalloon),
              WEString("config/Objects/waterballoon_yellow.cfg"));
    EXPECT_EQ(SpawnManager::ConfigPath(eColorRed, SpawnManager::eSnowball),
              WEString("config/Objects/Snowball.cfg"));

    // the green ones are 11 to 14; all in use, none more
    std::vector<int> got;
    int index = -1;
    for (int k = 0; k < 5; k++) {
        index = -1;
        pools.GetAvailableProjectile(eColorGreen, index);
        got.push_back(index);
    }
    EXPECT_EQ(got, (std::vector<int>{11, 12, 13, 14, -1}));
    pools.SetAvailableProjectile(12);
    index = -1;
    pools.GetAvailableProjectile(eColorGreen, index);
    EXPECT_EQ(index, 12);
    pools.SetAvailableProjectile(0);  // outside: nothing
    pools.SetAvailableProjectile(99); // outside: nothing
    EXPECT_EQ(pools.GetActorInList(99), nullptr);

    zo_tplugincallback *cb =
        zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&countMessage);
    gMessages = 0;
    EXPECT_EQ(SpawnManager::ConfigPath(eColorNone, SpawnManager::eWaterBalloon),
              WEString("config/Objects/"));
    zo_plugin_callbackdelete(cb);
    EXPECT_EQ(gMessages, 1);
    EXPECT_EQ(gLastMessage, "No ballon color defined in spwaner");
    pools.Unload();
}

TEST_F(ThrowFightTest, ModelNamesGiveTheirObjects)
{
    struct Case {
        const char *model, *spine, *head, *dummy;
    } cases[] = {
        {"boy1_model_WF", "Boy1_Spine0", "Boy1_Head", "Dummy_Balloon"},
        {"BOY1_MODEL_HIVER", "Boy1_Spine0", "Boy1_Head", "Dummy_Balloon"},
        {"Girl1_model_Hiver_Alt", "Spine0", "Head", "Dummy_Balloon_Girl1"},
        {"jardiniere_model_Hiver", "Jardiniaire_Spine0", "Jardiniaire_Head",
         "Dummy_Balloon_Jardiniere"},
        {"Jardinier_Model_Alt", "Jardinier_Spine0", "Jardinier_Head", "Dummy_Balloon_Jardinier"},
        {"Dizoze_Boy", "", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(MiniGameThrowFight::GetSpineName(c.model), c.spine) << c.model;
        EXPECT_STREQ(MiniGameThrowFight::GetHeadName(c.model), c.head) << c.model;
        EXPECT_STREQ(MiniGameThrowFight::GetPlayerDummyName(c.model), c.dummy) << c.model;
    }
    EXPECT_TRUE(MiniGameThrowFight::ChangeOrder(3, 1));
    EXPECT_FALSE(MiniGameThrowFight::ChangeOrder(2, 2)) << "a strict order for sorting";
}

} // namespace
