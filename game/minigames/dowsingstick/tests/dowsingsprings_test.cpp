// The dowsing stick's springs and digging on the fixture's flat ground: where the
// springs go, the proximity levels and their sound, the dig rules and outcomes, the
// result animations, and the ring of holes.
#include "game/minigames/dowsingstick/tests/dowsing_fixture.h"

#include <cmath>

#include "engine/base/zo_eventbox.h"
#include "tests/support/zo_testconsole.h"

namespace
{

// Straight-line distance over all three axes, height included, so a result of exactly 0 in the
// checks below means that two points coincide, not just that they are close.
float dist(const zo_vector3d &a, const zo_vector3d &b)
{
    return zo_vector3d(a.x - b.x, a.y - b.y, a.z - b.z).Length();
}

} // namespace

// Order matters here: the floor and the pillars stand before the level loads, and the avatars take
// their places before the springs are located, because the first spring's distance is measured
// from where the avatar is at that moment.
TEST_F(DowsingTest, SpringsKeepTheirDistancesFromTheAvatarEachOtherAndTheOtherPlayer)
{
    addFloor();
    // pillars (obstacles) every 250 units over the area
    std::vector<zo_vector3d> pillars;
    // Nine columns (x -850 to 1150) by ten rows (z -1000 to 1250) give 90 pillars. Each is 30
    // wide, which leaves 220 between neighbours, and a strip of 40 along both sides still leaves a
    // lane 140 wide for springs.
    for (float x = -850; x < 1200; x += 250)
        for (float z = -1000; z < 1350; z += 250) {
            pillars.push_back({x, 0, z});
            addBox({x, 0, z}, {15, 300, 15}, 4);
        }
    load(MiniGameMode::eMultiPlayer);
    const zo_vector3d avatars[2] = {{-100, 0, -300}, {100, 0, 300}};
    for (int p = 0; p < 2; p++)
        dowsing->mPlayers[p].character->Init(avatars[p], 0, 0, 0);
    locateAll();
    // With no fallback used, each spring below was placed under the rules, so the distance checks
    // test the rules and not the emergency placement.
    EXPECT_EQ(dowsing->mFallbackPlacements, 0);
    for (int p = 0; p < 2; p++) {
        const auto &springs = dowsing->mPlayers[p].springs;
        ASSERT_EQ(springs.size(), 3u);
        // The avatar's distance binds the first spring alone; each later spring is measured from
        // the one before it, further down.
        EXPECT_GE(dist(springs[0].position, avatars[p]), 500.0f) << p;
        for (size_t i = 0; i < springs.size(); i++) {
            const zo_vector3d s = springs[i].position;
            EXPECT_EQ(springs[i].index, i);
            EXPECT_EQ(dist(springs[i].spring->mPosition, s), 0.0f);
            EXPECT_FALSE(springs[i].spring->GetActor() == nullptr);
            // on the floor's top, inside the area, clear of the obstacle strip
            EXPECT_NEAR(s.y, 0.0f, 1.0f);
            // The area starts at (-857, -1001), so x must lie in -817..1159 and z in -961..1310.
            EXPECT_GE(s.x, -857.0f + 40.0f);
            EXPECT_LE(s.x, -857.0f + 2016.0f);
            EXPECT_GE(s.z, -1001.0f + 40.0f);
            EXPECT_LE(s.z, -1001.0f + 2311.0f);
            for (const zo_vector3d &q : pillars) {
                // Distance to the pillar's square outline: the gap on an axis is 0 while the
                // spring is within the pillar's width on it. A spring 55 away in x and 20 in z has
                // gaps of 40 and 5, so it is 40.3 clear. The bound of 39.9 leaves room for
                // rounding of the 40 wanted.
                const float dx = std::max(std::fabs(s.x - q.x) - 15.0f, 0.0f);
                const float dz = std::max(std::fabs(s.z - q.z) - 15.0f, 0.0f);
                EXPECT_GE(std::sqrt(dx * dx + dz * dz), 39.9f) << "clear of every obstacle";
            }
            if (i > 0) {
                EXPECT_GE(dist(s, springs[i - 1].position), 700.0f) << p << " " << i;
            }
            // 1 - p picks the other player. The distance between the players' springs is shorter
            // than the one along a player's own chain, 300 against 700.
            for (const auto &o : dowsing->mPlayers[1 - p].springs)
                EXPECT_GE(dist(s, o.position), 300.0f);
            EXPECT_EQ(std::string(springs[i].spring->mCurrentAnimName), "idleclean");
        }
    }
}

TEST_F(DowsingTest, AloneTheOtherPlayerTestAlwaysPasses)
{
    addFloor();
    // no place of the area is 10 km from anything: with two players this could not pass
    setLevel(0, "MINIMUM_DISTANCE_BETWEEN_OTHERS_HIDDEN_SPOT(\"10000\")\n");
    load(MiniGameMode::eSinglePlayer);
    EXPECT_TRUE(dowsing->mPlayers[1].springs.empty());
    // The empty braces give the origin. The test passes there because player two has no springs to
    // compare with, however large the required distance is.
    EXPECT_TRUE(dowsing->VerifyIfTooNearOfOtherPlayerHiddenSpot(PlayerIds::ePlayer1, {}));
    locateAll();
    EXPECT_EQ(dowsing->mFallbackPlacements, 0);
    EXPECT_NEAR(dowsing->mPlayers[0].springs[2].position.y, 0.0f, 1.0f);
}

TEST_F(DowsingTest, WithoutGroundInitEndsWithSpringsAtHeightZero)
{
    load(MiniGameMode::eMultiPlayer);
    // Emptied first, so that the message looked for at the end must come from the placement and
    // not from loading.
    zotest::consoleLines().clear();
    locateAll();
    // Two players with three springs each: without ground, all six placements fall back.
    EXPECT_EQ(dowsing->mFallbackPlacements, 6);
    for (const auto &p : dowsing->mPlayers)
        for (const auto &s : p.springs) {
            EXPECT_EQ(s.position.y, 0.0f);
            EXPECT_GE(s.position.x, -857.0f + 40.0f);
            EXPECT_LE(s.position.z, -1001.0f + 2311.0f);
        }
    EXPECT_NE(zotest::consoleText().find("LocateOneHiddenSpot : no place passes the rules"),
              std::string::npos);
}

TEST_F(DowsingTest, BadPlayerNumbersAreReportedAndChangeNothing)
{
    addFloor();
    load(MiniGameMode::eSinglePlayer);
    zotest::consoleLines().clear();
    // 2 is one past the last player and -1 is below the first, so both ends of the range are
    // tried. Both calls report under the same name, CreateOneHiddenSpot, which is why the second
    // search starts just after the first match.
    dowsing->CreateOneHiddenSpot(PlayerIds::ePlayerId(2));
    dowsing->LocateOneHiddenSpot(PlayerIds::ePlayerId(-1), 0);
    const std::string text = zotest::consoleText();
    const std::string message =
        "MiniGameDowsingStick::CreateOneHiddenSpot : Invalid player number!";
    const size_t first = text.find(message);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(message, first + 1), std::string::npos) << "both operations report";
    EXPECT_EQ(dowsing->mPlayers[0].springs.size(), 3u);
}

TEST_F(DowsingTest, ProximityLevelsAndTheInsaneSoundOncePerEntry)
{
    addFloor();
    load(MiniGameMode::eSinglePlayer);
    putSpring(0, {0, 0, 0});
    struct Case {
        float z;
        int level;
    };
    // the ranges are 100, 250, 500, 900, each bound included
    const Case cases[] = {{1000, 0}, {900, 1}, {500, 2}, {250, 3}, {100, 4},
                          {50, 4},   {101, 3}, {0, 4},   {950, 0}, {20, 4}};
    std::vector<int> levels;
    // The steps depend on their order, since the sound answers a change of level: 50 follows 100
    // without leaving level 4 and stays silent, while 101 drops to level 3 and arms the sound
    // again for 0.
    for (const Case &c : cases) {
        stand(0, {0, 0, c.z});
        dowsing->UpdateHiddenSpotRangeDetection(PlayerIds::ePlayer1);
        levels.push_back(dowsing->mPlayers[0].rangeLevel);
        EXPECT_EQ(dowsing->mPlayers[0].distance, c.z);
        EXPECT_EQ(dowsing->mPlayers[0].stickIcon.GetStick().GetTremblingSpeed(),
                  ShakingIcon::TremblingSpeedOf(c.level));
    }
    for (size_t i = 0; i < levels.size(); i++)
        EXPECT_EQ(levels[i], cases[i].level) << cases[i].z;
    // entered at 100, 0 (after 101) and 20 (after 950)
    EXPECT_EQ(count("S_MG_DI_IN"), 3);
}

// One dig of the table: the avatar stands at `avatar` facing +z (its dig point 50 in
// front), its spring at `spring`, an old hole at `hole` when given.
struct DigCase {
    const char *what;
    zo_vector3d avatar;
    zo_vector3d spring;
    bool oldHole;
    // Read when oldHole is set; otherwise it stays at the origin and no hole is dug there.
    zo_vector3d hole;
    // Puts a box right on the dig point, 50 in front of the avatar.
    bool obstacle;
    bool digs;
    bool finds;
};

TEST_F(DowsingTest, DigTable)
{
    // The find is judged from the avatar, not from the dig point at z 50. In the second row the
    // spring is 100 from the avatar and 50 from the dig point, and is not found; in the third it
    // is 70 from the avatar and 120 from the dig point, and is found. The last row has a spring 60
    // away, so the obstacle alone refuses the dig.
    const DigCase cases[] = {
        {"beside an old hole, away from the spring: refused",
         {0, 0, 0},
         {0, 0, 600},
         true,
         {0, 0, 70},
         false,
         false,
         false},
        {"beside an old hole, within digging range of the spring: allowed",
         {0, 0, 0},
         {0, 0, 100},
         true,
         {0, 0, 70},
         false,
         true,
         false},
        {"avatar in range, dig point out of range: found",
         {0, 0, 0},
         {0, 0, -70},
         false,
         {},
         false,
         true,
         true},
        {"far from everything: a failed dig",
         {0, 0, 0},
         {0, 0, 600},
         false,
         {},
         false,
         true,
         false},
        {"on an obstacle: refused", {0, 0, 0}, {0, 0, 60}, false, {}, true, false, false},
    };
    for (const DigCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a new game and floor, because holes, springs or the obstacle of an earlier
        // row would change whether the next dig is allowed.
        releaseGame();
        game = new CoreGame;
        game->mBase = zo_base::newbase();
        addFloor();
        if (c.obstacle)
            addBox({0, 0, 50}, {10, 10, 10}, 4);
        load(MiniGameMode::eSinglePlayer);
        putSpring(0, c.spring);
        if (c.oldHole)
            dowsing->TriggerDowsingHole(c.hole, false);
        // An old hole has already taken slot 0, so the new dig is expected at slot 1 in those rows
        // and at slot 0 in the others.
        const int holesBefore = dowsing->mNextHole;
        stand(0, c.avatar);
        sounds().clear();
        // Refreshes the stored distance and level for the place the avatar was just put, before
        // the button is handled.
        dowsing->UpdateHiddenSpotRangeDetection(PlayerIds::ePlayer1);
        ASSERT_TRUE(press("A"));
        dowsing->UpdatePlayerInput();
        const auto &p = dowsing->mPlayers[0];
        EXPECT_EQ(p.busy, c.digs);
        EXPECT_EQ(count("S_MG_DI_DHIT"), c.digs ? 1 : 0);
        // A refused dig must not use up a hole of the ring.
        EXPECT_EQ(dowsing->mNextHole, holesBefore + (c.digs ? 1 : 0));
        if (c.digs) {
            const auto &hole = dowsing->mHoles[holesBefore];
            EXPECT_EQ(hole.kept, c.finds);
            EXPECT_TRUE(hole.shown);
            // dug 50 in front, on the floor
            EXPECT_NEAR(hole.position.z, c.avatar.z + 50.0f, 0.01f);
            EXPECT_NEAR(hole.position.y, 0.0f, 1.0f);
            EXPECT_EQ(std::string(p.character->mCurrentAnimName), "dig");
            EXPECT_EQ(std::string(hole.hole->mCurrentAnimName), "digging");
        }
        if (c.finds) {
            // A find moves the spring to the hole: in the third row it goes from z -70 to z 50, so
            // the water rises where the avatar dug.
            EXPECT_EQ(dist(p.springs[0].position, dowsing->mHoles[holesBefore].position), 0.0f);
            EXPECT_EQ(std::string(p.springs[0].spring->mCurrentAnimName), "splash");
        }
        dowsing->Unload();
        delete dowsing;
        dowsing = nullptr;
    }
}

TEST_F(DowsingTest, ADuringTheDigOrItsResultDoesNothingAndAWinMovesOn)
{
    addFloor();
    // Two springs, so that the first win moves on to another spring and the second completes the
    // search.
    setLevel(0, "NUMBER_OF_ITEM(\"2\")\n");
    load(MiniGameMode::eSinglePlayer);
    putSpring(0, {0, 0, 40});
    Character *avatar = stand(0, {0, 0, 0});
    auto &p = dowsing->mPlayers[0];
    dowsing->UpdateHiddenSpotRangeDetection(PlayerIds::ePlayer1);
    ASSERT_TRUE(press("B"));
    dowsing->UpdatePlayerInput();
    ASSERT_TRUE(p.busy);
    ASSERT_EQ(dowsing->mNextHole, 1);
    // the "dig" and then the "win" play out; A is pressed in each and walking is held
    std::vector<std::string> seen;
    const zo_vector3d at = avatar->mPosition;
    sdk_input_parsescript("hold 0 up\nwait 2\n", "test");
    // Waits until the held button is really reported, for at most 10 frames. Without it, the check
    // that a busy avatar does not walk could pass merely because no input had arrived.
    for (int f = 0; f < 10 && !DizozeGame::GetControllerInput(0, WGInput::PadUp,
                                                              WEInputDevice::ButtonState::Held);
         f++)
        frame();
    // Capped at 60 frames, so an avatar that stays busy fails the checks below instead of hanging
    // the test. A is pressed once per animation, when its name first appears.
    for (int f = 0; f < 60 && p.busy; f++) {
        if (seen.empty() || seen.back() != avatar->mCurrentAnimName) {
            seen.push_back(avatar->mCurrentAnimName);
            ASSERT_TRUE(press("A"));
            dowsing->UpdatePlayerInput();
        }
        dowsing->UpdatePlayerMovement();
        frames(1);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"dig", "win"}));
    EXPECT_FALSE(p.busy);
    EXPECT_EQ(dowsing->mNextHole, 1) << "no dig while busy";
    EXPECT_EQ(dist(avatar->mPosition, at), 0.0f) << "no walking while busy";
    EXPECT_EQ(std::string(avatar->mCurrentAnimName), "wait");
    dowsing->UpdatePlayerMovement();
    EXPECT_GT(dist(avatar->mPosition, at), 0.0f) << "free again, it walks";
    sdk_input_parsescript("free 0 up\nwait 2\n", "test");
    frames(3);
    EXPECT_EQ(p.currentSpring, 1);
    EXPECT_EQ(p.found, 1);
    EXPECT_FALSE(dowsing->mAllFound);
    EXPECT_EQ(count("S_MG_DI_DFND"), 1);
    EXPECT_EQ(count("S_MG_DI_DNO"), 0);

    // the last spring: the current spring stays and every spring is found
    putSpring(0, {0, 0, 40});
    dowsing->UpdateHiddenSpotRangeDetection(PlayerIds::ePlayer1);
    ASSERT_TRUE(press("A"));
    dowsing->UpdatePlayerInput();
    for (int f = 0; f < 60 && p.busy; f++)
        frames(1);
    // With two springs the last index is 1; moving on as after the first win would give 2, past
    // the end.
    EXPECT_EQ(p.currentSpring, 1);
    EXPECT_EQ(p.found, 2);
    EXPECT_TRUE(dowsing->mAllFound);
}

TEST_F(DowsingTest, AFailedDigEndsInWaitWithoutProgress)
{
    addFloor();
    load(MiniGameMode::eSinglePlayer);
    putSpring(0, {0, 0, 900});
    Character *avatar = stand(0, {0, 0, 0});
    dowsing->UpdateHiddenSpotRangeDetection(PlayerIds::ePlayer1);
    ASSERT_TRUE(press("A"));
    dowsing->UpdatePlayerInput();
    std::vector<std::string> seen;
    for (int f = 0; f < 60 && dowsing->mPlayers[0].busy; f++) {
        if (seen.empty() || seen.back() != avatar->mCurrentAnimName)
            seen.push_back(avatar->mCurrentAnimName);
        frames(1);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"dig", "fail"}));
    EXPECT_EQ(dowsing->mPlayers[0].found, 0);
    // The same spring stays the target after a failure, and the hole is left unkept so that the
    // ring may reuse it.
    EXPECT_EQ(dowsing->mPlayers[0].currentSpring, 0);
    EXPECT_EQ(count("S_MG_DI_DNO"), 1);
    EXPECT_FALSE(dowsing->mHoles[0].kept);
}

TEST_F(DowsingTest, TheRingMovesTheOldestUnkeptHolesAndNeverAKeptOne)
{
    addFloor();
    load(MiniGameMode::eSinglePlayer);
    dowsing->TriggerDowsingHole({1, 0, 1}, true);
    // Dig d lands in hole d up to 19. Dig 20 wraps round to hole 0, finds it kept and settles on
    // hole 1, whose x becomes 200.
    for (int d = 1; d <= 20; d++)
        dowsing->TriggerDowsingHole({float(10 * d), 0, 0}, d == 5);
    // 21 digs: hole 0 (kept) stays, and so does hole 5 (dig 5 kept); the 21st dig
    // passes over hole 0 and takes the oldest unkept one, hole 1
    EXPECT_EQ(dist(dowsing->mHoles[0].position, {1, 0, 1}), 0.0f);
    EXPECT_TRUE(dowsing->mHoles[0].kept);
    EXPECT_EQ(dist(dowsing->mHoles[5].position, {50, 0, 0}), 0.0f);
    EXPECT_EQ(dist(dowsing->mHoles[1].position, {200, 0, 0}), 0.0f);
    EXPECT_EQ(dist(dowsing->mHoles[2].position, {20, 0, 0}), 0.0f);
    EXPECT_EQ(dowsing->mNextHole, 2);
    dowsing->TriggerDowsingHole({210, 0, 0}, false);
    EXPECT_EQ(dist(dowsing->mHoles[2].position, {210, 0, 0}), 0.0f);

    // a ring of kept holes only: the search gives up after one turn
    for (auto &h : dowsing->mHoles)
        h.kept = true;
    dowsing->TriggerDowsingHole({7, 0, 7}, false);
    // The search starts at hole 3 and comes back to it, then takes it although it is kept. The
    // mark therefore protects a hole as long as an unkept one is left, and a dig still gets its
    // hole when none is.
    EXPECT_EQ(dist(dowsing->mHoles[3].position, {7, 0, 7}), 0.0f);
    EXPECT_EQ(dowsing->mNextHole, 4);
}
