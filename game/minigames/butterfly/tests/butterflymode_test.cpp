// The butterfly game without the frame loop: its level file, the stations, the colour
// draws, the flock's refill and replacement, the special butterfly's windows, the
// nearest search and the sharing out between two players, and the net's swing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/classes/zo_eng3d.h"
#include "engine/kernel/zo_sys.h"
#include "framework/we_particle2d.h"
#include "framework/wg_screen.h"
#include "game/minigames/butterfly/tests/butterfly_fixture.h"

namespace
{

// The zone sits at the origin with layers 500 apart and the camera at z 1000. Since y grows
// downward, its y of -300 is a point above the zone. The round numbers let the station test below
// work out its expected table by hand.
const char kStations[] = "ZONE_POS(\"0,0,0\")\nSKY_POS_OFFSET(\"0,0,-7000\")\n"
                         "FLYING_ZONE_LAYER_DISTANCE_WII(\"500\")\nCAMERA_POS(\"0,-300,1000\")\n";

using ButterflyMode = ButterflyGameTest;

} // namespace

// The factory is given just an id and a level, so the mode reaches it through GameGlobals. In
// two-player mode the level number has no say in the file: level 1 still gives levelMP.cfg.
TEST_F(ButterflyMode, TheFactoryMakesTheGameForId0WithItsLevelFileByMode)
{
    const struct {
        MiniGameMode::Mode mode;
        int level;
        const char *file;
    } cases[] = {
        {MiniGameMode::eSinglePlayer, 0, "config/MiniGame/Butterfly/level0.cfg"},
        {MiniGameMode::eSinglePlayer, 2, "config/MiniGame/Butterfly/level2.cfg"},
        {MiniGameMode::eMultiPlayer, 1, "config/MiniGame/Butterfly/levelMP.cfg"},
    };
    for (const auto &c : cases) {
        // The mode has to be set before CreateMiniGame, which takes no mode argument and picks the
        // level file and the player count by it.
        GameGlobals::getinstance()->SetGameplayMode(c.mode);
        std::unique_ptr<MiniGame> mode(CoreGame::CreateMiniGame(0, c.level));
        auto *g = dynamic_cast<MiniGameButterfly *>(mode.get());
        ASSERT_NE(g, nullptr);
        EXPECT_STREQ(g->mLevelFile.getstrbuffer(), c.file);
        EXPECT_EQ(g->GetMiniGameId(), 0);
        EXPECT_EQ(g->PlayerCount(), c.mode == MiniGameMode::eMultiPlayer ? 2 : 1);
    }
    // This second game is built directly, with its mode passed in, to check the fixed ids and the
    // starting flags. No level is loaded here, so the test sets the requirement and the score
    // itself.
    MiniGameButterfly g(MiniGameMode::eSinglePlayer, 0);
    EXPECT_STREQ(g.GetGameTitleId(), "W_MG_BUTTERFLY");
    EXPECT_STREQ(g.GetObjectiveId(true), "BC_OBJECTIVE");
    EXPECT_STREQ(g.GetObjectiveId(false), "BC_OBJECTIVE_MP");
    EXPECT_STREQ(g.GetIntructionCfgPath(), "config/Interface/Instructions/ButterflyCatching.cfg");
    EXPECT_TRUE(g.mLeaveOrdered);
    EXPECT_FALSE(g.mEmitterInserted);
    // a signed comparison: equal passes, one less fails, a negative requirement passes 0
    g.mScoreRequired = 50;
    g.mScore[0] = 50;
    EXPECT_TRUE(g.IsLevelPassed());
    g.mScore[0] = 49;
    EXPECT_FALSE(g.IsLevelPassed());
    g.mScore[0] = 0;
    // With an unsigned comparison -1 would turn into the largest value and a score of 0 would
    // fail.
    g.mScoreRequired = -1;
    EXPECT_TRUE(g.IsLevelPassed());
}

// Each round writes one pair of raw counts into a level text, loads it and checks both the held
// counts and the plain values that pass through unchanged.
TEST_F(ButterflyMode, TheLevelFileIsReadWithTheCountsHeldInRange)
{
    // The butterfly maximum is held to 0..75 and the number of windows to 0..64, so -3 gives 0,
    // 200 gives 75 and 500 gives 64. The first pair lies inside both ranges and is kept as it is.
    const struct {
        const char *max, *count;
        int wantMax, wantCount;
    } cases[] = {{"12", "2", 12, 2}, {"-3", "-1", 0, 0}, {"200", "500", 75, 64}};
    for (const auto &c : cases) {
        std::string level = std::string(kStations) + "MAX_BUTTERFLY_NUMBER(\"" + c.max +
                            "\")\nORANGE_BUTTERFLY_PRESENCE_COUNT(\"" + c.count +
                            "\")\nORANGE_BUTTERFLY_PRESENCE_POURCENT1(\"50\")\n"
                            "ORANGE_BUTTERFLY_PRESENCE_POURCENT2(\"75.5\")\n"
                            "RED_BUTTERFLY_SCORE_VALUE(\"20\")\nPINK_BUTTERFLY_SPEED_MAX_VALUE("
                            "\"0.08\")\nGREEN_BUTTERFLY_PRESENCE_POURCENTAGE(\"30\")\n"
                            "ORANGE_BUTTERFLY_SCORE_VALUE(\"100\")\nNUNCHUCK_ACC_TO_LAUNCH_NET("
                            "\"2.5\")\nSCORE_REQUIRED(\"-5\")\n";
        makeGame(level);
        EXPECT_EQ(bf->mMaxButterflyNumber, c.wantMax) << c.max;
        EXPECT_EQ(bf->mPresenceCount, c.wantCount) << c.count;
        // The list of starts is sized by the held count, not by the keys present: the third round
        // has 64 entries although the file names two.
        ASSERT_EQ(int(bf->mPresenceStarts.size()), c.wantCount);
        if (c.wantCount >= 2) {
            EXPECT_EQ(bf->mPresenceStarts[0], 50.0f);
            EXPECT_EQ(bf->mPresenceStarts[1], 75.5f);
        }
        // The colour table is indexed by colour: 1 is red, 2 green and 4 pink. Orange has no row
        // there and keeps its values in mSpecial.
        EXPECT_EQ(bf->mColours[1].points, 20);
        EXPECT_EQ(bf->mColours[4].highestSpeed, 0.08f);
        EXPECT_EQ(bf->mColours[2].presence, 30);
        EXPECT_EQ(bf->mSpecial.points, 100);
        EXPECT_EQ(bf->mNunchuckAccToLaunchNet, 2.5f) << "kept though play does not use it";
        // Unlike the two counts, the requirement is not held to zero, and a negative one makes a
        // level that a score of 0 passes.
        EXPECT_EQ(bf->mScoreRequired, -5);
        EXPECT_EQ(bf->mSkyPos.z, -7000.0f);
        delete bf;
        bf = nullptr;
    }
}

// A station is a box given as left, top, depth, width and height, and it grows in proportion to
// its distance from the camera so that it covers the same share of the view.
TEST_F(ButterflyMode, StationsWidenWithTheirDistanceAroundTheCamerasLine)
{
    makeGame(kStations);
    // The tests that lay out stations by hand set the camera origin first, because the boxes are
    // placed around the camera's line.
    bf->mCameraOrigin = bf->mCameraPos;
    bf->InitButterflyStations();
    // The depths step by the layer distance: 300, -200, -700. The first is 700 from the camera at
    // 1000, so its width is 0.8 x 700 = 560, its height 700 / 7 = 100, its left -560 / 2 = -280
    // and its top -300 - 100 / 2 = -350.
    const float want[3][5] = {{-280, -350, 300, 560, 100},
                              {-480, -385.714294f, -200, 960, 171.428574f},
                              {-680, -421.428558f, -700, 1360, 242.857147f}};
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 5; k++)
            EXPECT_NEAR(bf->mStations[i][k], want[i][k], 1e-3f) << i << " " << k;
    // the middle station comes twice as often as each outer one
    int counts[3] = {0, 0, 0};
    for (int n = 0; n < 20000; n++)
        counts[MiniGameButterfly::RandomStation()]++;
    // The stream is not seeded here, so the margin must outlast chance: over 20000 draws the
    // standard deviation of a share is below 0.004, and 0.02 is more than five times that.
    EXPECT_NEAR(counts[1] / 20000.0, 0.5, 0.02);
    EXPECT_NEAR(counts[0] / 20000.0, 0.25, 0.02);
    EXPECT_NEAR(counts[2] / 20000.0, 0.25, 0.02);
}

TEST_F(ButterflyMode, ColourDrawsFollowTheCumulativePresenceAndTheRestIsBlue)
{
    // The shares add up to 90 on purpose, leaving draws that no colour claims.
    makeGame("BLUE_BUTTERFLY_PRESENCE_POURCENTAGE(\"10\")\nRED_BUTTERFLY_PRESENCE_POURCENTAGE("
             "\"20\")\nGREEN_BUTTERFLY_PRESENCE_POURCENTAGE(\"30\")\n"
             "DARKBLUE_BUTTERFLY_PRESENCE_POURCENTAGE(\"20\")\n"
             "PINK_BUTTERFLY_PRESENCE_POURCENTAGE(\"10\")\n");
    // The running totals are 10, 30, 60, 80 and 90, and a draw belongs to the first total it is
    // below: 59 is green, 60 is dark blue. Draws from 90 to 100 are below none of them and fall
    // back to blue.
    const struct {
        int from, to;
        Butterfly::eColorType colour;
    } ranges[] = {{0, 9, Butterfly::eBlue},    {10, 29, Butterfly::eRed},
                  {30, 59, Butterfly::eGreen}, {60, 79, Butterfly::eDarkBlue},
                  {80, 89, Butterfly::ePink},  {90, 100, Butterfly::eBlue}};
    for (const auto &r : ranges)
        for (int d = r.from; d <= r.to; d++)
            EXPECT_EQ(bf->ColourForDraw(d), r.colour) << d;
}

// With the flock at its greatest size and no respawn delay, refill and replacement compete for the
// same few spare butterflies, the case where a search for a free one could spin or pick one
// already listed.
TEST_F(ButterflyMode, AFullPoolWithInstantRespawnNeverHangsNorListsAButterflyTwice)
{
    // The forced timer makes each frame exactly 17 ms, so the tests can count time in frames.
    zo_sys_forcetimer(17.0f);
    makeGame(std::string(kStations) + "MAX_BUTTERFLY_NUMBER(\"75\")\n"
                                      "BUTTERFLY_RESPAWN_TIME(\"0\")\n");
    makeFlock();
    bf->mCameraOrigin = bf->mCameraPos;
    bf->InitButterflyStations();
    int caught = 0;
    // 30 s of 17 ms frames, a catch every frame
    for (int frame = 0; frame < 1765; frame++) {
        bf->mActive = bf->GetActiveButterflies(true);
        // A set drops repeats, so equal sizes mean that no pool index is listed twice.
        const std::set<int> distinct(bf->mActive.begin(), bf->mActive.end());
        ASSERT_EQ(distinct.size(), bf->mActive.size()) << "frame " << frame;
        ASSERT_LE(bf->mActive.size(), 75u);
        Butterfly *b = bf->mPool[bf->mActive[size_t(frame) % bf->mActive.size()]];
        if (b->mState != Butterfly::eCaught) {
            // No net is updated in this loop, so a swing would never end. Clearing the flag by
            // hand stands in for a finished swing and lets the next frame catch again.
            bf->mNets[0]->mBusy = 0;
            bf->CatchButterfly(*b, DizozeGame::eWiimote1);
            caught++;
        }
        bf->RespawnCaught();
    }
    EXPECT_GT(caught, 1000);
    // the pool is whole again: every butterfly on screen or waiting in the list
    int onScreen = 0;
    for (Butterfly *b : bf->mPool)
        onScreen += b->mOnScreen ? 1 : 0;
    // One may be missing, since the last frame's catch takes a butterfly off the screen after that
    // frame's refill.
    EXPECT_GE(onScreen, 74);
}

// There are two ways back to a full flock: GetActiveButterflies(true) tops up the list at once
// with another butterfly, while RespawnCaught puts the caught one itself back to rest after the
// delay.
TEST_F(ButterflyMode, RefillAndReplacementBringNewButterfliesFlyingInFromTheBack)
{
    zo_sys_forcetimer(17.0f);
    makeGame(std::string(kStations) + "MAX_BUTTERFLY_NUMBER(\"5\")\n"
                                      "BUTTERFLY_RESPAWN_TIME(\"100\")\n");
    makeFlock();
    bf->mCameraOrigin = bf->mCameraPos;
    bf->InitButterflyStations();
    bf->mActive = bf->GetActiveButterflies(true);
    ASSERT_EQ(bf->mActive.size(), 5u);
    EXPECT_TRUE(std::is_sorted(bf->mActive.begin(), bf->mActive.end()));
    Butterfly *first = bf->mPool[bf->mActive[0]];
    bf->CatchButterfly(*first, DizozeGame::eWiimote1);
    EXPECT_FALSE(first->mOnScreen);
    // the next refill brings one new butterfly, flying in from depth -4750
    const std::vector<int> before = bf->mActive;
    // The caught butterfly is off the screen, so it drops out of the list and leaves one place to
    // fill. The size stays 5.
    bf->mActive = bf->GetActiveButterflies(true);
    ASSERT_EQ(bf->mActive.size(), 5u);
    // The refill appends, so the newcomer is the last entry. The check against the earlier list
    // shows it is not one of the butterflies that were already flying.
    Butterfly *fresh = bf->mPool[bf->mActive.back()];
    EXPECT_EQ(std::count(before.begin(), before.end(), bf->mActive.back()), 0);
    EXPECT_EQ(fresh->mState, Butterfly::eFlyingIn);
    EXPECT_EQ(fresh->mArrivalStart.z, MiniGameButterfly::kArrivalDepth);
    // replacement only once the respawn time passed 100 ms: 6 frames of 17 ms
    for (int f = 0; f < 5; f++) {
        bf->RespawnCaught();
        EXPECT_EQ(first->mState, Butterfly::eCaught) << f;
    }
    bf->RespawnCaught();
    EXPECT_EQ(first->mState, Butterfly::eResting);
    // Passing false lists without topping up. The replacement comes on top of the five from the
    // refill, so the flock can stand above the level's maximum of 5 for a while.
    EXPECT_EQ(bf->GetActiveButterflies(false).size(), 6u) << "the replacement joins";
}

TEST_F(ButterflyMode, NearestSearchKeepsTheTwoClosestUnder1000)
{
    makeGame("PICKING_ZONE_SIZE(\"20\")\n");
    makeFlock();
    cursorAt(0, 100.0f, 100.0f);
    // Offsets are measured from the cursor at 100, 100, so dx and dy give the distance directly.
    auto place = [this](int i, float dx, float dy) {
        bf->mPool[i]->mScreenPosition = zo_vector2d(100.0f + dx, 100.0f + dy);
    };
    place(0, 20, 0);
    place(1, 0, 10);
    place(2, 30, 0);
    Butterfly *nearest = nullptr, *second = nullptr;
    // The distances are 20, 10 and 30, so index 1 is nearest and index 0 second, whatever their
    // order in the list.
    bf->GetNearestButterflies(DizozeGame::eWiimote1, false, {0, 1, 2}, nearest, second);
    EXPECT_EQ(nearest, bf->mPool[1]);
    EXPECT_EQ(second, bf->mPool[0]);
    // 1000 or more is never chosen; outputs stay as they were
    place(3, 1000, 0);
    place(4, 0, 5000);
    // Both outputs start at a known butterfly to show that the search leaves them untouched when
    // nothing is near enough. A caller must therefore set them before the call.
    nearest = second = bf->mSpecialButterfly;
    bf->GetNearestButterflies(DizozeGame::eWiimote1, false, {3, 4}, nearest, second);
    EXPECT_EQ(nearest, bf->mSpecialButterfly);
    EXPECT_EQ(second, bf->mSpecialButterfly);
    // the special butterfly is compared after the pool
    bf->mSpecialButterfly->mScreenPosition = zo_vector2d(105.0f, 100.0f);
    nearest = second = nullptr;
    // True lets the special butterfly take part. At distance 5 it beats the 10 of index 1, which
    // moves down to second.
    bf->GetNearestButterflies(DizozeGame::eWiimote1, true, {0, 1, 2}, nearest, second);
    EXPECT_EQ(nearest, bf->mSpecialButterfly);
    EXPECT_EQ(second, bf->mPool[1]);

    // the catch box: strict on every side; half height 20 x 640 / 528 = 24
    EXPECT_EQ(bf->CatchBoxHalfHeight(), 24);
    Butterfly *b = bf->mPool[5];
    b->mOnScreen = true;
    b->mState = Butterfly::eFlying;
    const struct {
        float dx, dy;
        bool in;
    } box[] = {{19.9f, 0, true}, {20, 0, false}, {-20, 0, false},
               {0, 23.9f, true}, {0, 24, false}, {0, -24, false}};
    for (const auto &c : box) {
        place(5, c.dx, c.dy);
        EXPECT_EQ(bf->CanBeCaught(*b, 0), c.in) << c.dx << "," << c.dy;
    }
    // The butterfly is placed right on the cursor, so the state alone decides: one still flying in
    // or already caught is refused even there.
    place(5, 0, 0);
    for (int state : {Butterfly::eFlyingIn, Butterfly::eCaught}) {
        b->mState = state;
        EXPECT_FALSE(bf->CanBeCaught(*b, 0)) << state;
    }
}

// When both players' nearest butterfly is the same one, the closer cursor gets it and the other
// player falls back to their second nearest.
TEST_F(ButterflyMode, TwoPlayersWantingOneButterflyShareItByDistance)
{
    makeGame("", MiniGameMode::eMultiPlayer);
    makeFlock();
    Butterfly *shared = bf->mPool[0], *second1 = bf->mPool[1], *second2 = bf->mPool[2];
    shared->mScreenPosition = zo_vector2d(100.0f, 100.0f);
    const struct {
        float x1, x2;
        // In the first case player 1 is 3 away and player 2 is 10 away, so player 1 takes the
        // shared one. The second case swaps the distances and so the outcome.
        Butterfly *catch1, *catch2;
    } cases[] = {{103, 110, shared, second2}, {110, 103, second1, shared}};
    for (const auto &c : cases) {
        cursorAt(0, c.x1, 100.0f);
        cursorAt(1, c.x2, 100.0f);
        Butterfly *catch1 = nullptr, *catch2 = nullptr;
        bf->ManageMultiplayerCatching(shared, second1, shared, second2, catch1, catch2);
        EXPECT_EQ(catch1, c.catch1) << c.x1;
        EXPECT_EQ(catch2, c.catch2) << c.x1;
    }
    // different choices: each takes their own; no choice for one: the other takes theirs
    Butterfly *catch1 = nullptr, *catch2 = nullptr;
    bf->ManageMultiplayerCatching(second1, nullptr, second2, nullptr, catch1, catch2);
    EXPECT_EQ(catch1, second1);
    EXPECT_EQ(catch2, second2);
    catch1 = catch2 = nullptr;
    bf->ManageMultiplayerCatching(nullptr, nullptr, second2, nullptr, catch1, catch2);
    EXPECT_EQ(catch1, nullptr);
    EXPECT_EQ(catch2, second2);
    // equal distances: a seeded stream gives both outcomes about evenly
    cursorAt(0, 95.0f, 100.0f);
    cursorAt(1, 105.0f, 100.0f);
    // Both cursors are now 5 away, so the winner is drawn at random. The fixed seed makes the run
    // repeatable.
    zo_sys_initrandom(7);
    int toTwo = 0;
    for (int n = 0; n < 2000; n++) {
        catch1 = catch2 = nullptr;
        bf->ManageMultiplayerCatching(shared, second1, shared, second2, catch1, catch2);
        // These are the two allowed outcomes: one player has the shared butterfly and the other
        // their own second, never both the same and never one left without.
        ASSERT_TRUE((catch1 == shared && catch2 == second2) ||
                    (catch1 == second1 && catch2 == shared));
        toTwo += catch2 == shared ? 1 : 0;
    }
    EXPECT_NEAR(toTwo / 2000.0, 0.5, 0.05);
}

// The game time comes from the HUD's countdown, so the test moves the clock there and calls the
// update once for each time. The start is a percentage of the game's duration: 50 percent of 20 s
// is 10 s.
TEST_F(ButterflyMode, TheSpecialButterflyComesInItsWindowWithStarsAndLosesThemWhenCaught)
{
    zo_sys_forcetimer(17.0f);
    makeGame(std::string(kStations) + "GAME_DURATION(\"20\")\nORANGE_BUTTERFLY_PRESENCE_COUNT("
                                      "\"1\")\nORANGE_BUTTERFLY_PRESENCE_POURCENT1(\"50\")\n"
                                      "ORANGE_BUTTERFLY_PRESENCE_TIME(\"2\")\n"
                                      "ORANGE_BUTTERFLY_SCORE_VALUE(\"100\")\n");
    makeFlock();
    bf->mCameraOrigin = bf->mCameraPos;
    bf->InitButterflyStations();
    WGScreen screen;
    WGScreenDesc desc;
    desc.name = "hud";
    screen.Create(&desc);
    UIManager *hud = UIManager::getinstance();
    hud->Init(&screen, MiniGameMode::eSinglePlayer, false, false);
    WEParticle2dManager *particles = WEParticle2dManager::getinstance();
    Butterfly *s = bf->mSpecialButterfly;
    // the window runs from 10 s to 15 s of game time
    const struct {
        float elapsed;
        bool comes;
    } times[] = {{9.9f, false}, {15.05f, false}, {10.1f, true}};
    // The order matters: the time that brings the butterfly comes last because it uses up the
    // window. The late time before it does not, or the butterfly could not come at 10.1 s.
    for (const auto &t : times) {
        hud->ForceCountdownTimerValues(20.0f, t.elapsed, false, false, 0.0f);
        bf->UpdateSpecialButterfly();
        EXPECT_EQ(s->mOnScreen, t.comes) << t.elapsed;
        EXPECT_EQ(bf->mEmitterInserted, t.comes) << t.elapsed;
        EXPECT_EQ(particles->GetEmitterCount(), t.comes ? 1 : 0) << t.elapsed;
    }
    // The index now points past the single window, so nothing further is due.
    EXPECT_EQ(bf->mNextWindow, 1);
    EXPECT_FALSE(bf->mLeaveOrdered);
    EXPECT_EQ(s->mState, Butterfly::eFlyingIn);
    EXPECT_EQ(s->mArrivalStart.z, MiniGameButterfly::kArrivalDepth);
    // The catch pays the special score to player 1 and removes the stars at once: the emitter
    // leaves the manager and its live particles go with it.
    bf->CatchButterfly(*s, DizozeGame::eWiimote1);
    EXPECT_EQ(bf->mScore[0], 100);
    EXPECT_FALSE(bf->mEmitterInserted);
    EXPECT_EQ(particles->GetEmitterCount(), 0);
    EXPECT_EQ(bf->mStarEmitter->GetParticleCount(), 0);
    // the next window does not exist: the caught butterfly rests again and its own
    // update of the frame turns the leave order into leaving
    bf->UpdateSpecialButterfly();
    EXPECT_TRUE(bf->mLeaveOrdered);
    EXPECT_EQ(s->mState, Butterfly::eLeaving);
    EXPECT_FALSE(s->mOnScreen);
    // The HUD is a shared instance that outlives this test while its screen is a local, so it is
    // cleared before the screen goes.
    hud->Clear();
}

// The first part checks a swing on the spot for three cursor positions, the second a swing that
// must travel and then return over time.
TEST_F(ButterflyMode, TheNetTurnsWithTheFirstCursorSwingsAndGlidesHome)
{
    zo_sys_forcetimer(17.0f);
    makeGame("", MiniGameMode::eMultiPlayer);
    makeFlock();
    ButterflyNet *net = bf->mNets[1];
    // The last argument is the return time in seconds. Zero makes the net jump home in the frame
    // that ends the swing.
    net->Init({0, 250, 600}, 0, 0, 0, 0.0f);
    // The yaw runs evenly from 140 degrees at x 0 to 220 at x 256. The middle, 128, gives 180
    // degrees, which is 4096 where a full turn is 8192.
    const struct {
        float x;
        int yaw;
    } yaws[] = {{128, 4096}, {256, zo_eng3d::degtoang(220.0f)}, {0, zo_eng3d::degtoang(140.0f)}};
    for (const auto &y : yaws) {
        // both nets follow cursor 0; cursor 1 is elsewhere
        WGCursor::getinstance()->ForcePosition(zo_vector2d(y.x, 100.0f), 0);
        WGCursor::getinstance()->ForcePosition(zo_vector2d(10.0f, 10.0f), 1);
        net->CatchButterfly({0, 250, 560}); // within 130 of the rest: no travel
        EXPECT_EQ(net->mAngles[1], y.yaw) << y.x;
        EXPECT_EQ(net->mAngles[0], zo_eng3d::degtoang(110.0f));
        EXPECT_EQ(net->mAngles[2], zo_eng3d::degtoang(180.0f));
        EXPECT_EQ(net->mPosition.y, 380.0f);
        EXPECT_EQ(net->mBusy, 1);
        // the swing: 193 units a 17 ms frame from 2503 until below 1024, then home at
        // once with a return of no time
        int frames = 0;
        // The limit of 100 turns a net that never finishes into a failed check instead of an
        // endless loop.
        while (net->mBusy && frames < 100) {
            net->Update();
            frames++;
        }
        // After seven frames the pitch is 2503 - 7 x 193 = 1152, still above 1024. The eighth
        // brings 959 and ends the swing.
        EXPECT_EQ(frames, 8) << y.x;
        EXPECT_EQ(net->mPosition.z, 600.0f);
        EXPECT_EQ(net->mAngles[1], y.yaw) << "home is the swing's start";
        EXPECT_EQ(net->mAngles[0], zo_eng3d::degtoang(110.0f));
    }
    // a far butterfly: the net travels 3 units a ms first, then glides back over 0.5 s
    net->Init({0, 250, 600}, 0, 0, 0, 0.5f);
    WGCursor::getinstance()->ForcePosition(zo_vector2d(128.0f, 100.0f), 0);
    net->CatchButterfly({0, 0, -1000});
    net->Update();
    // The offset is taken from the held position, whose y is 380 and not the 250 given to Init.
    // One frame covers 3 x 17 = 51 units.
    const zo_vector3d moved(net->mPosition.x, net->mPosition.y - 380.0f, net->mPosition.z - 600.0f);
    EXPECT_NEAR(moved.Length(), 51.0f, 0.01f);
    EXPECT_LT(net->mPosition.z, 600.0f);
    // The count starts at 1 because one update has already run.
    int frames = 1;
    while (net->mPhase == ButterflyNet::ePhaseSwing && frames < 200) {
        net->Update();
        frames++;
    }
    EXPECT_EQ(net->mPhase, ButterflyNet::ePhaseReturn);
    int back = 0;
    while (net->mBusy && back < 200) {
        net->Update();
        back++;
    }
    // 500 / 17 is 29.4, so the return may end a frame to either side of 29.
    EXPECT_NEAR(back, 29, 1) << "0.5 s of 17 ms frames";
    EXPECT_EQ(net->mPosition.z, 600.0f);
}

// Four level texts are played in both modes through the whole life of a game. Besides the checks
// on the list and the window count, getting to the end without a crash or a hang is itself the
// result.
TEST_F(ButterflyMode, MalformedLevelFilesLoadAndPlayWithoutHarm)
{
    zo_sys_forcetimer(17.0f);
    // The texts cover an empty file, counts far out of range with negative times and sizes, a
    // camera that is not a number or is enormous, and shares and speed limits that contradict each
    // other.
    const char *const levels[] = {
        "",
        "MAX_BUTTERFLY_NUMBER(\"100000\")\nBUTTERFLY_RESPAWN_TIME(\"-5\")\n"
        "PICKING_ZONE_SIZE(\"-40\")\nGAME_DURATION(\"1\")\n",
        "MAX_BUTTERFLY_NUMBER(\"75\")\nSKY_POS_OFFSET(\"0,0,0\")\nCAMERA_POS(\"nan,1e30,-1e30\")\n"
        "ORANGE_BUTTERFLY_PRESENCE_COUNT(\"2000000000\")\n"
        "ORANGE_BUTTERFLY_PRESENCE_POURCENT1(\"-100\")\nORANGE_BUTTERFLY_PRESENCE_TIME("
        "\"99999\")\nGAME_DURATION(\"30\")\nRETURNING_DELAY_DURATION(\"-1\")\n",
        "BLUE_BUTTERFLY_PRESENCE_POURCENTAGE(\"-50\")\nRED_BUTTERFLY_PRESENCE_POURCENTAGE(\"500\")"
        "\n"
        "MAX_BUTTERFLY_NUMBER(\"40\")\nFLYING_ZONE_LAYER_DISTANCE_WII(\"-1e38\")\n"
        "BLUE_BUTTERFLY_SPEED_MIN_VALUE(\"5\")\nBLUE_BUTTERFLY_SPEED_MAX_VALUE(\"-5\")\n"
        "GAME_DURATION(\"30\")\n",
    };
    for (MiniGameMode::Mode mode : {MiniGameMode::eSinglePlayer, MiniGameMode::eMultiPlayer}) {
        GameGlobals::getinstance()->SetGameplayMode(mode);
        for (const char *level : levels) {
            makeGame(level, mode);
            bf->Load();
            bf->CreateScreens("");
            bf->Start();
            bf->Init();
            // A count of 2000000000 must be cut to 64 before the list of starts is sized by it.
            EXPECT_LE(bf->mPresenceCount, 64);
            // The play state is set directly, so the frames below go straight into play.
            bf->mGameState = MiniGameButterfly::eStatePlay;
            // The loop also stops when play ends by itself: 200 frames are 3.4 s, longer than the
            // level that lasts 1 s.
            for (int frame = 0; frame < 200 && bf->mGameState == MiniGameButterfly::eStatePlay;
                 frame++) {
                bf->UpdateGame();
                const std::set<int> distinct(bf->mActive.begin(), bf->mActive.end());
                ASSERT_EQ(distinct.size(), bf->mActive.size()) << level;
                ASSERT_LE(int(bf->mActive.size()), 75) << level;
                bf->Render();
            }
            // The game is taken down in the reverse order of its setup, Clear and then Unload,
            // before it is deleted and the next text gets a new one.
            bf->Clear();
            bf->Unload();
            delete bf;
            bf = nullptr;
        }
    }
}
