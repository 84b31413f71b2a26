// The hose game mode without the frame loop: its files (configuration, levels, maps,
// routes), the points each water message earns, and the end bonus.
#include "game/minigames/gardeninghose/tests/hose_fixture.h"

#include <memory>

#include "framework/wg_timer.h"
#include "game/core/coregame.h"
#include "game/core/uimanager.h"
#include "game/minigames/gardeninghose/hosehud.h"
#include "tests/support/zo_testconsole.h"

namespace
{

// Each test writes the disc files it needs, loads them into a game object and calls the mode's
// methods directly. Time never passes by itself: a test sets the water timer by hand, and one call
// of UpdatePlayground is then one water step.
class HoseMode : public HoseTest
{
protected:
    // The name is appended to the folder the mode reads from, so a test gives only the bare file
    // name that the level or configuration refers to.
    void addFile(const std::string &name, const std::string &text) const
    {
        driver.platform().addDiscFile("config/MiniGame/DizozeingHose/" + name, text);
    }
    // A one-row circuit: start -> straight -> sprinkler -> finish. Keys of extra come
    // first, so they win.
    void addLevel(const std::string &extra = "") const
    {
        // With NUMBER_OF_LEVELS at 1 the only map number is 0, so MAP_NAME "m" leads to m0.cfg.
        // This helper writes that map too, so a test that wants another circuit must call addMap
        // after addLevel, not before.
        addFile("level_t.cfg", extra +
                                   "SCORE_REQUIRED(\"250\")\nGAME_ZONE_HEIGHT(\"5\")\n"
                                   "GAME_ZONE_WIDTH(\"5\")\nGAME_ZONE_SCALE_FACTOR(\"1\")\n"
                                   "SEC_BEFORE_WATER_START(\"20\")\nWATER_SPEED(\"0.5\")\n"
                                   "WATER_ACCELERATION_FACTOR(\"2\")\nNUMBER_OF_LEVELS(\"1\")\n"
                                   "MAP_NAME(\"m\")\nGAME_ZONE_CENTER_OFFSET_PLAYER1(\"100,100\")\n"
                                   "GAME_ZONE_CENTER_OFFSET_PLAYER2(\"180,100\")\n");
        // A key is row_column and a value is kind,orientation. The start at orientation 0 lets
        // water out on the right, and the finish needs orientation 2 because only then is its left
        // side open to water coming along the row.
        addMap("m0.cfg", {{"0_0", "5,0"}, {"0_1", "1,0"}, {"0_2", "7,0"}, {"0_3", "6,2"}});
    }
    // Scores of the single and the two-player values.
    static void setValues(MiniGameDizozeingHose &g)
    {
        // The values go in by index, so they rely on the order of the score enum: new tile 10,
        // sprinkler 50, finish 100, tenth 2, first 20. If that order changes, the sums expected
        // below change too.
        const int values[5] = {10, 50, 100, 2, 20};
        for (int v = 0; v < 5; v++)
            g.mScoreValues[v] = values[v];
    }
    // One water tick for the player: the water timer shows more than 0.01 s.
    static void waterFrame(MiniGameDizozeingHose &g, unsigned player)
    {
        // 0.02 is just above the 0.01 limit. The tick restarts the timer, so it has to be set
        // again before each call or the next update would do nothing.
        g.mWaterTimers[player]->mElapsed = 0.02f;
        g.UpdatePlayground(player);
    }
};

TEST_F(HoseMode, TheFactoryMakesTheHoseGameForId3)
{
    for (unsigned level : {0u, 2u}) {
        // The factory hands over ownership, so the base pointer keeps the object while the cast
        // result only looks at it.
        std::unique_ptr<MiniGame> mode(CoreGame::CreateMiniGame(3, int(level)));
        auto *hose = dynamic_cast<MiniGameDizozeingHose *>(mode.get());
        ASSERT_NE(hose, nullptr);
        EXPECT_EQ(hose->GetDifficultyLevel(), int(level));
        EXPECT_EQ(hose->GetMiniGameId(), 3);
        EXPECT_EQ(hose->mPlayerCount, 1);
        EXPECT_STREQ(hose->GetGameTitleId(), "W_MG_HOSE");
        EXPECT_STREQ(hose->GetObjectiveId(true), "GH_OBJECTIVE");
        EXPECT_STREQ(hose->GetObjectiveId(false), "GH_OBJECTIVE_MP");
        EXPECT_STREQ(hose->GetIntructionCfgPath(),
                     "config/Interface/Instructions/DizozeingHose.cfg");
    }
    MiniGameDizozeingHose two(MiniGameMode::eMultiPlayer, 1);
    EXPECT_EQ(two.mPlayerCount, 2);
    EXPECT_NE(two.mWaterTimers[1], nullptr);
    // The -1 differs from the 0 that LoadConfig stores for a missing key, so an unconfigured mode
    // can be told from one with an incomplete file.
    for (int v : two.mScoreValues)
        EXPECT_EQ(v, -1) << "until configured";
}

TEST_F(HoseMode, ConfigurationByModeAndTheLevelsGrid)
{
    // The solo and multi values differ by one (10 and 11, 20 and 21), so reading the wrong set of
    // keys shows up at once. No sprinkler key is given, to cover the missing case.
    addFile("DizozeingHose.cfg",
            "TILE_SIZE(\"64\")\nWATER_DOT_SIZE(\"12\")\nLEVEL_SINGLE_0(\"level_t.cfg\")\n"
            "LEVEL_MULTI_0(\"level_m.cfg\")\nSCORE_SOLO_NEW_TILE_START(\"10\")\n"
            "SCORE_SOLO_FIRST_TO_FINISH(\"20\")\nSCORE_MULTI_NEW_TILE_START(\"11\")\n"
            "SCORE_MULTI_FIRST_TO_FINISH(\"21\")\nCAM_POS_INIT(\"1,2,3\")\n");
    // The level key is built from the mode and the difficulty: a single game at difficulty 0 takes
    // LEVEL_SINGLE_0, and the two-player game below takes LEVEL_MULTI_0 from the same file.
    game->LoadConfig();
    EXPECT_STREQ(game->mLevelFile.getstrbuffer(), "level_t.cfg");
    EXPECT_EQ(game->mScoreValues[MiniGameDizozeingHose::eScoreNewTile], 10);
    EXPECT_EQ(game->mScoreValues[MiniGameDizozeingHose::eScoreFirst], 20);
    EXPECT_EQ(game->mScoreValues[MiniGameDizozeingHose::eScoreSprinkler], 0) << "missing: 0";
    EXPECT_EQ(game->mPathSize, 64);
    EXPECT_EQ(game->mCamStartPosition.z, 3.0f);
    MiniGameDizozeingHose two(MiniGameMode::eMultiPlayer, 0);
    two.LoadConfig();
    EXPECT_STREQ(two.mLevelFile.getstrbuffer(), "level_m.cfg");
    EXPECT_EQ(two.mScoreValues[MiniGameDizozeingHose::eScoreNewTile], 11);
    EXPECT_EQ(two.mScoreValues[MiniGameDizozeingHose::eScoreFirst], 21);

    // a grid side above 12 is held to 12; both players get the one map
    addLevel("GAME_ZONE_WIDTH(\"20\")\n");
    two.mPathSize = 64;
    two.LoadLevelWithPlaygrounds(WEString("level_t.cfg"));
    EXPECT_EQ(two.mColumns, 12);
    EXPECT_EQ(two.mRows, 5);
    EXPECT_EQ(two.mRequiredScore, 250);
    EXPECT_EQ(two.mBuildTime, 20.0f);
    EXPECT_EQ(two.mMapNumber, 0);
    ASSERT_NE(two.mPlaygrounds[0], nullptr);
    ASSERT_NE(two.mPlaygrounds[1], nullptr);
    EXPECT_EQ(two.mPlaygrounds[1]->mPlayer, 1);
    EXPECT_EQ(two.mPlaygrounds[0]->GetColumns(), 12);
    // The step is WATER_SPEED unchanged, so at 0.5 an ordinary tile takes two ticks to fill.
    EXPECT_EQ(two.mPlaygrounds[0]->mWaterStep, 0.5f);
    EXPECT_EQ(two.mPlaygrounds[1]->GetTile(0, 3)->GetType(), Tile::eFinish);
    EXPECT_EQ(two.mPlaygrounds[1]->mCentre.x, 180.0f);
    // Row 4, column 11 is the last cell of the 5 x 12 grid. The map doesn't name it, yet it holds
    // an empty tile, not a null pointer.
    ASSERT_NE(two.mPlaygrounds[0]->GetTile(4, 11), nullptr);
    EXPECT_EQ(two.mPlaygrounds[0]->GetTile(4, 11)->GetType(), Tile::eEmpty);
}

TEST_F(HoseMode, WaterPathsAreReadOnceAndShortOnesRefused)
{
    // Each list covers one case: three straight points are accepted, one corner point is too few,
    // and a quantity of 100000 is cut to 256. The half list names no points at all, so its size
    // comes from the quantity and not from the keys present.
    std::string paths = "WATER_PATH_STRAIGHT_QTY(\"3\")\nWATER_PATH_STRAIGHT_0(\"0,32\")\n"
                        "WATER_PATH_STRAIGHT_1(\"32,32\")\nWATER_PATH_STRAIGHT_2(\"64,32\")\n"
                        "WATER_PATH_CORNER_QTY(\"1\")\nWATER_PATH_CORNER_0(\"32,0\")\n"
                        "WATER_PATH_STRAIGHT_HALF_QTY(\"100000\")\n";
    addFile("DizozeingHoseWaterPaths.cfg", paths);
    const std::vector<zo_vector2d *> *straight = &game->mStraightTemplate;
    // Old lines are dropped first, so the message looked for at the end can only come from these
    // two runs.
    zotest::consoleLines().clear();
    for (int run = 0; run < 2; run++) {
        // The second call must leave three points and not six, so loading again may not append to
        // what is there.
        game->LoadWaterPaths();
        ASSERT_EQ(game->mStraightTemplate.size(), 3u) << "run " << run;
        EXPECT_EQ(game->mStraightTemplate[2]->x, 64.0f);
        EXPECT_TRUE(game->mCornerTemplate.empty()) << "one point is refused";
        EXPECT_EQ(game->mStraightHalfTemplate.size(), 256u) << "at most 256 points";
    }
    EXPECT_EQ(&game->mStraightTemplate, straight) << "the tiles' lists stay the same";
    EXPECT_TRUE(zotest::consoleSaw("MiniGameDizozeingHose::LoadWaterPaths(): WATER_PATH_CORNER_QTY "
                                   "needs at least 2 points in "
                                   "config/MiniGame/DizozeingHose/DizozeingHoseWaterPaths.cfg"))
        << zotest::consoleText();
}

TEST_F(HoseMode, EachMessageEarnsItsPoints)
{
    addLevel();
    // LoadConfig is not called in this test, so the tile size and the score values are set by hand
    // before the level is loaded.
    game->mPathSize = 64;
    setValues(*game);
    game->LoadLevelWithPlaygrounds(WEString("level_t.cfg"));
    game->mPlayerState[0] = MiniGameDizozeingHose::ePlayerWaterComplete;
    // no water tick while the timer shows 0.01 s or less
    game->mWaterTimers[0]->mElapsed = 0.01f;
    game->UpdatePlayground(0);
    EXPECT_EQ(game->mPlaygrounds[0]->mCurrentColumn, 0);
    // a new tile before the player's panning ends earns nothing
    waterFrame(*game, 0);
    // The start tile counts as full from the beginning, so the very first tick already moves the
    // water into column 1.
    EXPECT_EQ(game->mPlaygrounds[0]->mCurrentColumn, 1);
    EXPECT_EQ(game->mScore[0], 0);
    EXPECT_EQ(game->mWaterTimers[0]->GetTime(), 0.0f) << "restarted by the tick";
    // Points for a new tile depend on this flag, which IsPanningFinished reads from the shared
    // UIManager.
    UIManager::getinstance()->mPanningDone[0] = true;
    ASSERT_TRUE(HoseHud::IsPanningFinished(0));
    // straight fills in two ticks, then the sprinkler (10), its middle (50), the finish
    // (100 + first 20)
    const int scores[] = {0, 0, 10, 60, 60, 180};
    // At 0.5 a tick the straight goes to 0.5 and 1.0 for nothing, entering the sprinkler gives 10,
    // its middle gives 50, filling it up gives nothing, and the finish adds 120, which makes 180.
    for (int expected : scores) {
        waterFrame(*game, 0);
        EXPECT_EQ(game->mScore[0], expected);
    }
    EXPECT_EQ(game->mResult[0], MiniGameDizozeingHose::eResultFinished);
    EXPECT_EQ(game->mFirstFinisher, 1);
    // a player who is done gets no more water ticks
    game->mPlayerState[0] = MiniGameDizozeingHose::ePlayerDone;
    waterFrame(*game, 0);
    EXPECT_EQ(game->mPlaygrounds[0]->mCurrentColumn, 3);
    EXPECT_EQ(game->mScore[0], 180);
    // a blocked water marks the result and earns nothing
    addMap("m0.cfg", {{"0_0", "5,0"}, {"0_1", "1,1"}});
    // Loading again reads the changed map, where the straight at orientation 1 is open only at top
    // and bottom and refuses water from the left. The score of 180 survives the load; a block
    // takes it away only in InitStateGameEnd.
    game->LoadLevelWithPlaygrounds(WEString("level_t.cfg"));
    game->mPlayerState[0] = MiniGameDizozeingHose::ePlayerWaterTimeUp;
    waterFrame(*game, 0);
    EXPECT_EQ(game->mResult[0], MiniGameDizozeingHose::eResultBlocked);
    EXPECT_EQ(game->mScore[0], 180);
}

TEST_F(HoseMode, FirstToFinishGoesToEveryFinisherOfTheFirstFrame)
{
    addLevel();
    // the finish right after the start: the first tick finishes
    addMap("m0.cfg", {{"0_0", "5,0"}, {"0_1", "6,2"}});
    struct Case {
        int marker;   // first-finisher marker before the frame
        int expected; // points of each finisher
    } cases[] = {{0, 120}, {1, 120}, {2, 100}};
    // The marker is 0 while nobody has finished and 1 once someone has in the current frame; at 2
    // the extra 20 is gone. From 0, player one's finish sets it to 1, and player two, updated in
    // the same frame, still gets 100 + 20.
    for (const Case &c : cases) {
        MiniGameDizozeingHose two(MiniGameMode::eMultiPlayer, 0);
        two.mPathSize = 64;
        setValues(two);
        two.LoadLevelWithPlaygrounds(WEString("level_t.cfg"));
        two.mFirstFinisher = c.marker;
        for (unsigned p : {0u, 1u}) {
            two.mPlayerState[p] = MiniGameDizozeingHose::ePlayerWaterComplete;
            waterFrame(two, p);
            EXPECT_EQ(two.mScore[p], c.expected) << "marker " << c.marker << " player " << p;
        }
    }
}

TEST_F(HoseMode, TheEndBonusCountsWholeSecondsAndABlockLosesAll)
{
    struct Case {
        int result, score, tenth;
        float timeLeft;
        int bonus, final;
    } cases[] = {
        {MiniGameDizozeingHose::eResultFinished, 200, 2, 3.9f, 60, 260},
        {MiniGameDizozeingHose::eResultFinished, 200, 2, 0.9f, 0, 200},
        {MiniGameDizozeingHose::eResultFinished, 200, 2, 0.0f, 0, 200},
        {MiniGameDizozeingHose::eResultFinished, 200, 0, 5.0f, 0, 200},
        {MiniGameDizozeingHose::eResultBlocked, 130, 2, 7.0f, -130, 0},
        {MiniGameDizozeingHose::eResultBlocked, 0, 2, 7.0f, 0, 0},
    };
    // A finish pays whole seconds x 10 x the value of a tenth: 3.9 s counts as 3, so 3 x 10 x 2 =
    // 60, and 0.9 s pays nothing. A block ignores the time left and uses minus the score as its
    // bonus, so 130 ends at 0 and never below.
    for (const Case &c : cases) {
        // InitStateGameEnd adds the bonus to the score, so each case needs a new game.
        MiniGameDizozeingHose g(MiniGameMode::eSinglePlayer, 0);
        g.mScoreValues[MiniGameDizozeingHose::eScoreTenth] = c.tenth;
        g.mResult[0] = c.result;
        g.mScore[0] = c.score;
        g.mTimeLeftAtComplete[0] = c.timeLeft;
        g.InitStateGameEnd();
        EXPECT_EQ(g.mEndBonus[0], c.bonus) << c.result << " " << c.timeLeft;
        EXPECT_EQ(g.mScore[0], c.final) << c.result << " " << c.timeLeft;
        EXPECT_EQ(g.mGameState, MiniGameDizozeingHose::eStateEnd);
        // A score equal to the required one passes. No level is loaded here, so the limit is
        // whatever the constructor left.
        EXPECT_EQ(g.IsLevelPassed(), c.final >= g.mRequiredScore);
    }
}

} // namespace
