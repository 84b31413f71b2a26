// Fruit harvesting's game mode on its own: the tuning file of each level, the counts
// kept within 64, the spawn points read from the file, the kind of an added fruit, an
// empty pool, the score kept at 0 or above, and a fruit both baskets catch at once.
#include <gtest/gtest.h>

#include <string>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/kernel/zo_sys.h"
#include "framework/wg_camera.h"
#include "framework/wg_minigame.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/coregame.h"
#include "game/core/tests/world_fixture.h"
#include "game/core/uimanager.h"
#include "game/minigames/fruitharvesting/minigamefruitharvesting.h"

namespace
{

// Drives MiniGameFruitHarvesting directly, without the game loop around it: a test writes tuning
// text to the test disc, builds a mode from it, calls single methods or steps, and reads the
// mode's fields. The fixture holds one mode at a time, and makeMode replaces it, so pointers taken
// from an earlier mode are dead afterwards. makeMode only loads the tuning; spawn points, pooled
// fruits, baskets and timers must be set up by the test before it calls AddFruit or UpdateGame.
// Random choices come from the global seed zo_sys_random, which SetUp resets so that each test
// sees the same draws on every run.
class FruitModeTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // These object files must be on the disc before fillPool or a basket's Create names them.
        for (const char *f : {"apple_red", "apple_rotten", "apple_gold", "basket_model"})
            addDiscFile(std::string("config/Objects/") + f + ".cfg",
                        "Name(\"Boy\")\nModel(\"models/boy.mdl\")\n");
        zo_sys_random = 777;
    }
    void TearDown() override
    {
        // The mode goes first, while the world that its actors were made in still stands. A test
        // that never built one deletes null, which does nothing.
        delete mode;
        mode = nullptr;
        delete UIManager::getexistinginstance();
        WorldTest::TearDown();
    }

    // A mode of the level whose tuning file holds text.
    MiniGameFruitHarvesting *makeMode(const std::string &text, unsigned level = 0,
                                      MiniGameMode::Mode gameplay = MiniGameMode::eSinglePlayer)
    {
        // The text is stored under the path of the same level that the constructor gets, and
        // before LoadConfig looks for it.
        addDiscFile(MiniGameFruitHarvesting::TuningPath(level), text);
        delete mode;
        mode = new MiniGameFruitHarvesting(gameplay, level);
        mode->LoadConfig();
        return mode;
    }

    // n fruits of a kind in the mode's pool.
    void fillPool(int kind, int n)
    {
        // Indexed by the same number as mPools, so the order has to follow the values of
        // FruitType, where eRegular is 0.
        static const char *const files[3] = {"config/Objects/apple_red.cfg",
                                             "config/Objects/apple_rotten.cfg",
                                             "config/Objects/apple_gold.cfg"};
        for (int i = 0; i < n; i++) {
            FruitHarvestingFruit *f = FruitHarvestingFruit::Create(files[kind], nullptr, -1);
            f->InitActor();
            // From here the fruit belongs to the mode, which deletes whatever its pools hold.
            mode->mPools[kind].push_back(f);
        }
    }

    MiniGameFruitHarvesting *mode = nullptr;
};

TEST_F(FruitModeTest, EachLevelReadsItsOwnTuningFile)
{
    struct Case {
        unsigned level;
        const char *file;
    } cases[] = {{0, "FruitHarvesting_1bronze.cfg"},
                 {1, "FruitHarvesting_2silver.cfg"},
                 {2, "FruitHarvesting_3gold.cfg"},
                 {3, "FruitHarvesting.cfg"},
                 {99, "FruitHarvesting.cfg"}};
    // Levels 3 and 99 share one file, so the last case overwrites the text of the case before it
    // and must read back 199, not 103.
    for (const Case &c : cases) {
        const std::string path = std::string("config/MiniGame/gameplay/") + c.file;
        EXPECT_EQ(MiniGameFruitHarvesting::TuningPath(c.level), path);
        // The required score carries the level number, 101 for level 1, so a mode that read
        // another level's file would show the wrong value.
        makeMode("SCORE_REQUIRED(\"" + std::to_string(100 + c.level) +
                     "\")\nPLAYER_SPEED(\"2.9,7\")\nMAX_FRUITS(\"5.99\")\n"
                     "REFERENCE_POINT(\"1,2,3\")\nTREE_ACTOR_NAME(\"Tree\")\n",
                 c.level);
        EXPECT_EQ(mode->mScoreRequired, int(100 + c.level)) << c.file;
        EXPECT_EQ(mode->mPlayerSpeed, 2) << "a float, truncated, first element";
        // 5.99 gives 5 and not 6: the count is cut off, not rounded.
        EXPECT_EQ(mode->mMaxFruits, 5);
        EXPECT_EQ(mode->mReference.z, 3.0f);
        EXPECT_STREQ(mode->mTreeActorName.getstrbuffer(), "Tree");
    }
}

TEST_F(FruitModeTest, CountsAreKeptWithin64AndSpawnPointsFollowTheFile)
{
    // Both ends of the range are reached from outside, and 64 itself is allowed. The last row lies
    // inside the range and passes through unchanged.
    struct Case {
        const char *maxFruits, *points;
        int expectFruits, expectPoints;
    } cases[] = {{"1000000", "100000", 64, 64},
                 {"-3", "-7", 0, 0},
                 {"64.5", "64", 64, 64},
                 {"3", "2", 3, 2}};
    for (const Case &c : cases) {
        // Only point 1 gets keys of its own. Points are numbered from 0, so a count of 2 gives
        // points 0 and 1, and point 1 is the one checked below.
        std::string text =
            std::string("MAX_FRUITS(\"") + c.maxFruits + "\")\nTOTAL_FRUIT_SPAWN_POINTS(\"" +
            c.points +
            "\")\nREFERENCE_POINT(\"100,200,300\")\n"
            "FRUIT_SPAWN_POINT_Z_OFFSET(\"-150\")\n"
            "FRUIT_SPAWN_POINT_1_X_POS(\"-40\")\nFRUIT_SPAWN_POINT_1_Y_POS(\"-90\")\n"
            "FRUIT_SPAWN_POINT_1_RESPAWN_TIME(\"2\")\n"
            "FRUIT_SPAWN_POINT_1_FRUIT_SPEED(\"4\")\n";
        makeMode(text);
        EXPECT_EQ(mode->mMaxFruits, c.expectFruits) << c.maxFruits;
        mode->InitSpawns();
        mode->InitSpawns(); // read again, not added twice
        ASSERT_EQ(mode->mSpawns->GetActiveCount(), c.expectPoints) << c.points;
        // With a count of 0 there is no element 1 to look at.
        if (c.expectPoints >= 2) {
            // only z is taken from the reference point
            const FruitHarvestingSpawn *s = mode->mSpawns->mActive[1];
            EXPECT_EQ(s->GetPosition().x, -40.0f);
            EXPECT_EQ(s->GetPosition().y, -90.0f);
            // 300 from the reference point plus the offset of -150. Had x and y been offset too,
            // they would read 60 and 110.
            EXPECT_EQ(s->GetPosition().z, 150.0f);
            EXPECT_EQ(s->mRespawnTime, 2.0f);
            EXPECT_EQ(s->GetFruitMaxSpeed(), 4);
        }
    }
}

TEST_F(FruitModeTest, TheDrawnKindAndAnEmptyPool)
{
    // The ratios are compared with a draw from 1 to 100, so 101 holds for any draw and 0 for none.
    // That makes the kind certain whatever the seed is.
    struct Case {
        int infested, golden;
        FruitHarvestingFruit::FruitType kind;
    } cases[] = {{101, 0, FruitHarvestingFruit::eInfested},
                 {0, 101, FruitHarvestingFruit::eGolden},
                 {0, 0, FruitHarvestingFruit::eRegular},
                 {1, 0, FruitHarvestingFruit::eRegular}}; // Rand(1, 100) < 1 never holds
    for (const Case &c : cases) {
        makeMode("TOTAL_FRUIT_SPAWN_POINTS(\"1\")\nFRUIT_SPAWN_POINT_0_X_POS(\"7\")\n"
                 "FRUITS_HOLDING_TIME(\"3\")\nFRUITS_ANIMATING_TIME(\"2\")\n");
        mode->mInfestedRatio = c.infested;
        mode->mGoldenRatio = c.golden;
        mode->InitSpawns();
        // Only the pool of the expected kind is filled. Drawing another kind would find an empty
        // pool, add nothing and stop at the size check.
        fillPool(c.kind, 1);
        mode->AddFruit();
        ASSERT_EQ(mode->mFruits.size(), 1u);
        FruitHarvestingFruit *f = mode->mFruits[0];
        EXPECT_EQ(f->GetFruitType(), c.kind);
        EXPECT_EQ(f->mPosition.x, 7.0f);
        EXPECT_EQ(f->mHoldingTime, 3);
        EXPECT_EQ(f->mAnimatingTime, 2);
        EXPECT_EQ(f->mAngles[1], c.kind == FruitHarvestingFruit::eInfested ? 2048 : 0);
        EXPECT_TRUE(mode->mPools[c.kind].empty());
        // The file gives a single point and the fruit has taken it, so no active point is left for
        // the next call.
        EXPECT_EQ(mode->mSpawns->GetActiveCount(), 0);
        // no point free: nothing happens
        mode->AddFruit();
        EXPECT_EQ(mode->mFruits.size(), 1u);
        // a free point but an empty pool: the point is given back, no fruit added
        mode->mSpawns->AddSpawn({9, 0, 0}, 1.0f, 1);
        mode->AddFruit();
        EXPECT_EQ(mode->mFruits.size(), 1u);
        EXPECT_EQ(mode->mSpawns->GetActiveCount(), 1);
        // The one inactive point is still the first fruit's; the new one is back among the active
        // points.
        EXPECT_EQ(mode->mSpawns->GetInactiveCount(), 1);
        // The pool was emptied by AddFruit, so the fruit is handed back by hand and then dropped
        // from mFruits. That leaves it in one list when the next case replaces the mode.
        mode->mPools[c.kind].push_back(f); // the mode deletes it with the pools
        mode->mFruits.clear();
    }
}

TEST_F(FruitModeTest, ScoresNeverGoBelowZero)
{
    makeMode("PTS_REGULAR_FRUIT(\"10\")\nPTS_INFESTED_FRUIT(\"-5\")\nPTS_GOLDEN_FRUIT(\"50\")\n"
             "SCORE_REQUIRED(\"13\")\n");
    // The steps build on each other, and each row gives both scores after its step. Player one
    // goes 10, 5, then 0 and stays there; player two's penalty at 0 changes nothing. Kind 7 is
    // none of the three kinds and scores nothing.
    struct Step {
        int player;
        FruitHarvestingFruit::FruitType kind;
        int score1, score2;
    } steps[] = {
        {0, FruitHarvestingFruit::eRegular, 10, 0},    {0, FruitHarvestingFruit::eInfested, 5, 0},
        {1, FruitHarvestingFruit::eInfested, 5, 0},    {1, FruitHarvestingFruit::eGolden, 5, 50},
        {0, FruitHarvestingFruit::eInfested, 0, 50},   {0, FruitHarvestingFruit::eInfested, 0, 50},
        {0, FruitHarvestingFruit::FruitType(7), 0, 50}};
    for (const Step &s : steps) {
        mode->IncrementScore(s.player, s.kind);
        EXPECT_EQ(mode->mScore[0], s.score1);
        EXPECT_EQ(mode->mScore[1], s.score2);
    }
    // Set by hand to leave fewer points than the penalty takes: the penalty is not skipped, which
    // would leave 3, but stops at 0.
    mode->mScore[0] = 3;
    mode->IncrementScore(0, FruitHarvestingFruit::eInfested);
    EXPECT_EQ(mode->mScore[0], 0) << "3 - 5 is stored as 0";
    mode->mScore[0] = 12;
    EXPECT_FALSE(mode->IsLevelPassed());
    mode->mScore[0] = 13;
    EXPECT_TRUE(mode->IsLevelPassed()) << "equal to the required score passes";
}

TEST_F(FruitModeTest, AFruitBothBasketsCatchScoresForOnePlayerByTheDraw)
{
    makeMode("PTS_REGULAR_FRUIT(\"1\")\nMAX_FRUITS(\"1\")\n", 0, MiniGameMode::eMultiPlayer);
    // the projection of the 3D engine, and a camera turned half a turn to look along +z
    zo_eng3d_install(0, 90);
    game->mCamera = new WGCamera;
    game->mCamera->mPosition = zo_vector3d(0, -90, -550);
    game->mCamera->mAngles[0] = game->mCamera->mAngles[2] = 0;
    game->mCamera->mAngles[1] = 4096;
    for (int i = 0; i < 2; i++) {
        mode->mBaskets[i] =
            FruitHarvestingBasket::Create("config/Objects/basket_model.cfg", nullptr, -1);
        mode->mBaskets[i]->InitActor();
        // Both baskets stand on the same point, so a fruit caught by one is within reach of the
        // other in the same frame.
        mode->mBaskets[i]->Init({-63, -35, -150}, 0, 0, 0);
    }
    mode->mCountdown->Init(100.0f, 0, 1, "FHCountdown", 0, nullptr, nullptr, nullptr, nullptr);
    mode->mNextSpawnDelay = 1e9f; // no fruit added by the spawn timer
    // The point lies straight above the baskets, and its respawn time of 0 lets it be used again
    // in each round.
    mode->mSpawns->AddSpawn({-63, -100, -150}, 0.0f, 1);
    fillPool(FruitHarvestingFruit::eRegular, 1);

    // the height at which the fruit's bottom is in the band over the basket point
    const WGCamera *camera = game->mCamera;
    const zo_vector2d b = WGUtils::Convert3DPositionToScreenPosition(camera, {-63, -35, -150});
    // 0 means not found, since the search below covers only negative heights.
    float caughtY = 0.0f;
    // y grows downward, so this climbs from the basket point in quarter units and stops at the
    // first height that scores. Asking the collision test itself avoids a fixed height that would
    // go stale when the camera or the band changes.
    for (float y = -35.0f; y > -100.0f; y -= 0.25f) {
        const zo_vector2d f = WGUtils::Convert3DPositionToScreenPosition(camera, {-63, y, -150});
        bool scored = false;
        FruitHarvestingBasket::CollisionInScreenUnits(f.x, f.y, b.x, b.y, 5.0f, &scored);
        if (scored) {
            caughtY = y;
            break;
        }
    }
    ASSERT_LT(caughtY, 0.0f) << "the camera shows the basket";

    int wins[2] = {0, 0};
    for (int round = 0; round < 40; round++) {
        mode->AddFruit();
        ASSERT_EQ(mode->mFruits.size(), 1u);
        FruitHarvestingFruit *f = mode->mFruits[0];
        f->StartSequence();
        // Set after StartSequence, so the fruit skips its time on the tree and can be caught in
        // the very next update.
        f->mState = FruitHarvestingFruit::eFalling;
        f->mPosition = zo_vector3d(-63, caughtY, -150);
        // the one draw of the frame decides: 0 gives the fruit to player 2
        const uint32_t seed = zo_sys_random;
        const int expected = WGUtils::Rand(0, 1) == 0 ? 1 : 0;
        zo_sys_random = seed;
        const int before[2] = {mode->mScore[0], mode->mScore[1]};
        mode->UpdateGame();
        EXPECT_EQ(mode->mScore[expected], before[expected] + 1) << round;
        // The loser's score must not move, which also rules out the fruit counting for both.
        EXPECT_EQ(mode->mScore[1 - expected], before[1 - expected]) << round;
        wins[expected]++;
        EXPECT_TRUE(mode->mFruits.empty()) << "the caught fruit went back to its pool";
        // An elapsed time of 1 is past the respawn time of 0, so Update makes the point active
        // again. Without it the next round's AddFruit would find no free point.
        for (FruitHarvestingSpawn *s : mode->mSpawns->mInactive)
            s->mTimer.mElapsed = 1.0f; // its respawn time has passed
        mode->mSpawns->Update();
    }
    // A loose bound over 40 rounds, there to show that neither player wins by position.
    EXPECT_GT(wins[0], 5);
    EXPECT_GT(wins[1], 5);
    // The test calls UpdateGame directly and never sets a state, so the mode keeps the one it was
    // built with. Play that had ended would show eStateEnd.
    EXPECT_EQ(mode->mGameState, MiniGameFruitHarvesting::eStateScreen) << "still playing";
    zo_eng3d_uninstall();
}

TEST_F(FruitModeTest, TheSpawnDelayTheCapAndTheEnd)
{
    // Shortest and longest delay are equal, so a new draw gives 0.5 whatever the seed. Any other
    // value in mNextSpawnDelay therefore proves that no draw took place.
    makeMode("MAX_FRUITS(\"2\")\nMIN_FRUIT_SPAWN_TIME(\"0.5\")\nMAX_FRUIT_SPAWN_TIME(\"0.5\")\n"
             "TOTAL_FRUIT_SPAWN_POINTS(\"3\")\nFRUITS_HOLDING_TIME(\"5\")\n");
    mode->InitSpawns();
    fillPool(FruitHarvestingFruit::eRegular, 2);
    mode->mCountdown->Init(100.0f, 0, 1, "FHCountdown", 0, nullptr, nullptr, nullptr, nullptr);
    mode->mCountdown->Start();
    // So long that the timer never runs out by itself; the test sets the elapsed time by hand.
    mode->mSpawnTimer->Init(1e9f, 0, 1, "FHSpawnTimer", 0, nullptr, nullptr, nullptr, nullptr);
    mode->mSpawnTimer->Start();
    mode->mNextSpawnDelay = 0.5f;
    mode->mGameState = MiniGameFruitHarvesting::eStatePlay;
    // strictly past the delay
    mode->mSpawnTimer->mElapsed = 0.5f;
    mode->UpdateGame();
    EXPECT_EQ(mode->mFruits.size(), 0u);
    for (int i = 1; i <= 2; i++) {
        mode->mSpawnTimer->mElapsed = 0.6f;
        mode->UpdateGame();
        ASSERT_EQ(mode->mFruits.size(), size_t(i));
        EXPECT_EQ(mode->mSpawnTimer->GetTime(), 0.0f) << "restarted with each fruit";
        EXPECT_TRUE(mode->mFruits.back()->SequenceActivated()) << "started in the same frame";
    }
    // at the cap the timer runs on and the delay is not drawn again
    mode->mNextSpawnDelay = 0.7f;
    mode->mSpawnTimer->mElapsed = 3.0f;
    mode->mFruits[0]->mState = FruitHarvestingFruit::eDone; // it landed
    mode->UpdateGame();
    EXPECT_EQ(mode->mFruits.size(), 1u) << "collected, and nothing added in the same frame";
    EXPECT_EQ(mode->mPools[0].size(), 1u);
    EXPECT_EQ(mode->mNextSpawnDelay, 0.7f);
    EXPECT_EQ(mode->mSpawnTimer->GetTime(), 3.0f);
    // The timer still stands at 3 s, past the 0.7 delay, so the fruit comes at once and the delay
    // is drawn anew as 0.5.
    mode->UpdateGame();
    EXPECT_EQ(mode->mFruits.size(), 2u) << "added on the first frame below the cap";
    EXPECT_EQ(mode->mNextSpawnDelay, 0.5f);

    // the countdown at exactly 0 ends play; the next frames keep the fruits on the tree
    // and the baskets disabled
    for (int i = 0; i < 2; i++) {
        mode->mBaskets[i] =
            FruitHarvestingBasket::Create("config/Objects/basket_model.cfg", nullptr, -1);
        mode->mBaskets[i]->InitActor();
    }
    // Just above 0 still counts as play, which pins the end to the moment the time reaches 0.
    mode->mCountdown->mTimeLeft = 0.001f;
    mode->UpdateGame();
    EXPECT_EQ(mode->mGameState, MiniGameFruitHarvesting::eStatePlay);
    mode->mCountdown->mTimeLeft = 0.0f;
    mode->UpdateGame();
    ASSERT_EQ(mode->mGameState, MiniGameFruitHarvesting::eStateEnd);
    // One frame in the end state, stepped through Update instead of UpdateGame, is enough to mark
    // the fruits and disable the baskets.
    mode->Update();
    for (FruitHarvestingFruit *f : mode->mFruits)
        EXPECT_TRUE(f->mStaysOnTree);
    for (FruitHarvestingBasket *b : mode->mBaskets)
        EXPECT_FALSE(b->mEnabled);
}

} // namespace
