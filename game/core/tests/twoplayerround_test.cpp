// A two-player round of every mini-game, played through the whole game from its menu:
// the party mode's game choice starts the game with both remotes connected, each
// remote plays its own side through the mode's own script, the round runs to its end
// and its two-player result screen, "Continue" ends it and the menu takes the control
// back on the game choice. The checks: both players scored through their own play, the
// result screen shows each player's own score, the end event carries what the game
// sends for two players, and the game is gone with nothing reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/core/minigame.h"
#include "game/core/tests/twoplayer_round.h"
#include "game/menu/dizozemenu.h"
#include "game/minigames/butterfly/tests/butterfly_play.h"
#include "game/minigames/charactercreation/tests/cc_play.h"
#include "game/minigames/dowsingstick/tests/dowsing_run.h"
#include "game/minigames/fruitharvesting/tests/fruit_play.h"
#include "game/minigames/gardeninghose/tests/hose_play.h"
#include "game/minigames/kitchengarden/tests/kitchen_play.h"
#include "game/minigames/throwfight/tests/throwfight_play.h"
#include "game/minigames/whackamole/tests/mole_play.h"
#include "platform/sdk/sdk_input.h"

namespace
{

using twoplayer::Outcome;

// The mode's per-player scores, read from its own record.
template <class Mode, class Read> std::function<bool(MiniGame *, int32_t[2])> scoresOf(Read read)
{
    return [read](MiniGame *mode, int32_t scores[2]) {
        Mode *g = dynamic_cast<Mode *>(mode);
        if (!g)
            return false;
        for (int p = 0; p < 2; p++)
            scores[p] = read(g, p);
        return true;
    };
}

// What every round shares: the game ran, showed its two-player result screen with each
// player's own score (both above 0), ended with player one's score and 0 as every game
// does, and went; the menu runs again on the game choice.
void expectCleanRound(const Outcome &out)
{
    ASSERT_GE(out.startFrame, 0) << "the game never started";
    ASSERT_TRUE(out.ended) << "the game never ended";
    ASSERT_TRUE(out.resultShown) << "no two-player result screen";
    for (int p = 0; p < 2; p++) {
        SCOPED_TRACE("player " + std::to_string(p + 1));
        EXPECT_GT(out.played[p], 0) << "the player's play scored nothing";
        EXPECT_EQ(out.result[p], out.played[p]) << "the result screen shows the player's score";
    }
    EXPECT_EQ(out.end[0], out.played[0]);
    EXPECT_EQ(out.end[1], 0);
    ASSERT_GE(out.menuBackFrame, 0) << "the menu never ran again";
    EXPECT_EQ(out.menuScreen, DizozeMenu::eScreenMultiGame);
    EXPECT_TRUE(out.gameDeleted);
    EXPECT_EQ(out.report.deepest.back(), "DizozeMenu");
    EXPECT_TRUE(out.report.quitByHarness) << "the run ran out of frames";
    EXPECT_TRUE(out.report.messages.empty()) << out.report.messages.front();
}

// The first remote's A on the in-game screens' leaf, two frames out of every 40: the
// answer to the instructions, the end prompt and the result screen.
uint32_t leafPresses(int32_t frame)
{
    return frame % 40 < 2 ? SDK_REMOTE_A : 0;
}

// Outside play the first remote answers the screens on the leaf; in play each remote
// takes the position and buttons its player's pilot gives.
void remotes(int32_t frame, bool inPlay, const zo_vector2d at[2], const uint32_t held[2])
{
    for (int p = 0; p < 2; p++) {
        if (inPlay)
            zotest::GameRun::setRemote(p, at[p].x, at[p].y, held[p]);
        else
            zotest::GameRun::setRemote(p, 203.5f, 225.0f, p == 0 ? leafPresses(frame) : 0);
    }
}

// One player's hammer: rests on an active mole (player one takes the first hole out,
// player two the last one, never the other's), presses A, and takes the next one.
struct Whacker {
    int player = 0;
    int hole = -1;
    int32_t at = 0;
    uint32_t held = 0;

    void update(MiniGameWhackAMole *g, int32_t frame, int otherHole)
    {
        if (held && frame >= at + 2) {
            held = 0;
            hole = -1;
        }
        if (hole >= 0 && !g->mHoles[hole]->IsMoleActive())
            hole = -1;
        for (int n = 0; hole < 0 && n < MiniGameWhackAMole::kHoleCount; n++) {
            const int i = player == 0 ? n : MiniGameWhackAMole::kHoleCount - 1 - n;
            if (i != otherHole && g->mHoles[i] && g->mHoles[i]->IsMoleActive()) {
                hole = i;
                at = frame;
            }
        }
        if (hole >= 0 && !held && frame >= at + 15) {
            held = SDK_REMOTE_A;
            at = frame;
        }
    }
    zo_vector2d aim(MiniGameWhackAMole *g) const
    {
        if (hole < 0)
            return moletest::kLeaf;
        const zo_vector2d c = g->mHoleScreenPoints[hole];
        return zo_vector2d(c.x - moletest::kCentre.x, c.y - moletest::kCentre.y);
    }
};

} // namespace

// Both nets catch at each volley of releases at the centre.
TEST(TwoPlayerRound, ButterflyCatching)
{
    twoplayer::Round round(butterflytest::options(2, 6), 0);
    butterflytest::Seen seen;
    butterflytest::script(round.run(), 2, 4, seen);
    round.scores =
        scoresOf<MiniGameButterfly>([](MiniGameButterfly *g, int p) { return g->mScore[p]; });
    const Outcome &out = round.play();
    expectCleanRound(out);
    EXPECT_EQ(seen.volleys, 4);
    EXPECT_EQ(out.played[0] + out.played[1], 20 * seen.volleys) << "one catch a player a volley";
}

// Each remote turns the straight and the corner of its own grid and presses its own
// Complete: both circuits carry the water to the finish.
TEST(TwoPlayerRound, GardeningHose)
{
    zotest::GameOptions o = hosetest::hoseOptions(2);
    // the disc's sound and font lists beside the test's grid
    o.discFiles[std::string(hosetest::kFolder) + "DizozeingHose.cfg"] +=
        "SOUNDS_LIST_PATH(\"config/MiniGame/DizozeingHose/Sounds.cfg\")\n"
        "FONTS_LIST_PATH(\"config/MiniGame/dizoze/Fonts.cfg\")\n";
    twoplayer::Round round(o, 3);
    const hosetest::EndState &end = hosetest::play(round.run(), 2, true);
    round.scores = scoresOf<MiniGameDizozeingHose>(
        [](MiniGameDizozeingHose *g, int p) { return g->mScore[p]; });
    const Outcome &out = round.play();
    expectCleanRound(out);
    ASSERT_TRUE(end.reached);
    for (int p = 0; p < 2; p++)
        EXPECT_EQ(end.result[p], MiniGameDizozeingHose::eResultFinished) << p;
}

// The fruits fall 40 units inside where the baskets start: each player walks under
// the point over its side and catches there.
TEST(TwoPlayerRound, FruitHarvesting)
{
    zotest::GameOptions o = fruittest::fruitOptions(2);
    o.discFiles["config/MiniGame/gameplay/FruitHarvesting_1bronze.cfg"] =
        fruittest::tuning(2, 9, 40);
    twoplayer::Round round(o, 2);
    static fruittest::Walker walkers[2];
    for (int p = 0; p < 2; p++) {
        walkers[p] = fruittest::Walker();
        walkers[p].player = p;
        walkers[p].x = p == 0 ? -23.0f : 23.0f;
    }
    round.run().onFrame = [](int32_t frame) {
        MiniGameFruitHarvesting *g = fruittest::fruitGame();
        const bool play = g && g->mGameState == MiniGameFruitHarvesting::eStatePlay;
        zo_vector2d at[2];
        uint32_t held[2] = {0, 0};
        for (int p = 0; p < 2 && play; p++)
            held[p] = walkers[p].update(g);
        remotes(frame, play, at, held);
    };
    round.scores = scoresOf<MiniGameFruitHarvesting>(
        [](MiniGameFruitHarvesting *g, int p) { return g->mScore[p]; });
    const Outcome &out = round.play();
    expectCleanRound(out);
    for (int p = 0; p < 2; p++)
        EXPECT_GT(walkers[p].steps, 0) << "player " << p + 1 << " walked";
}

// Each avatar walks to its own spring and digs it up; the time runs out.
TEST(TwoPlayerRound, DowsingStick)
{
    zotest::GameOptions o = dowsingtest::options(2, "25");
    o.frames = 3000;
    twoplayer::Round round(o, 7);
    static dowsingtest::Pilot pilots[2];
    for (dowsingtest::Pilot &p : pilots) {
        p = dowsingtest::Pilot();
        p.stopAfterFirst = true;
    }
    round.run().onFrame = [](int32_t frame) {
        for (int p = 0; p < 2; p++)
            zotest::GameRun::setRemote(p, kLeafX, kLeafY, pilots[p].buttons(dowsing(), p, frame));
    };
    round.scores = scoresOf<MiniGameDowsingStick>(
        [](MiniGameDowsingStick *g, int p) { return g->mPlayers[p].score; });
    const Outcome &out = round.play();
    expectCleanRound(out);
}

// Each hammer hits its own moles.
TEST(TwoPlayerRound, WhackAMole)
{
    twoplayer::Round round(moletest::moleOptions(2, moletest::gameplay(3, 8, 320.0f), 1500), 1);
    static Whacker whackers[2];
    static int hits[2];
    for (int p = 0; p < 2; p++) {
        whackers[p] = Whacker();
        whackers[p].player = p;
        hits[p] = 0;
    }
    round.run().onFrame = [](int32_t frame) {
        MiniGameWhackAMole *g = moletest::moles();
        const bool play = g && g->mGameState == MiniGameWhackAMole::eStatePlay;
        zo_vector2d at[2];
        uint32_t held[2] = {0, 0};
        for (int p = 0; p < 2 && play; p++) {
            whackers[p].update(g, frame, whackers[1 - p].hole);
            at[p] = whackers[p].aim(g);
            held[p] = whackers[p].held;
            hits[p] += held[p] && frame == whackers[p].at;
        }
        remotes(frame, play, at, held);
    };
    round.scores =
        scoresOf<MiniGameWhackAMole>([](MiniGameWhackAMole *g, int p) { return g->mScore[p]; });
    const Outcome &out = round.play();
    expectCleanRound(out);
    for (int p = 0; p < 2; p++)
        EXPECT_LE(out.played[p], 10 * hits[p]) << "no more than 10 a press of the player's own";
}

// Each gardener pulls up cabbages for its own crate.
TEST(TwoPlayerRound, KitchenGarden)
{
    zotest::GameOptions o = kitchentest::options();
    o.frames = 2000;
    // the crates take vegetables from anywhere on the patch: a player's vegetables go
    // in as soon as they are in hand
    std::string &generic = o.discFiles["config/MiniGame/KitchenDizoze/GenericParameters.cfg"];
    const std::string range = "RANGE_DROP_IN_BASKET(\"150\")";
    ASSERT_NE(generic.find(range), std::string::npos);
    generic.replace(generic.find(range), range.size(), "RANGE_DROP_IN_BASKET(\"600\")");
    twoplayer::Round round(o, 8);
    static kitchentest::Pilot pilots[2];
    for (kitchentest::Pilot &p : pilots)
        p = kitchentest::Pilot();
    round.run().onFrame = [](int32_t frame) {
        MiniGameKitchenDizoze *g = kitchentest::kitchen();
        for (int p = 0; p < 2; p++) {
            pilots[p].avoid = pilots[1 - p].chosen;
            zotest::GameRun::setRemote(p, kitchentest::kLeafX, kitchentest::kLeafY,
                                       pilots[p].buttons(g, frame, p));
        }
    };
    round.scores = scoresOf<MiniGameKitchenDizoze>(
        [](MiniGameKitchenDizoze *g, int p) { return g->mPlayerData[p].score; });
    const Outcome &out = round.play();
    expectCleanRound(out);
}

// Each thrower ducks for a projectile and throws it at its own opponent; the time runs
// out.
void throwFight(int id)
{
    twoplayer::Round round(throwfighttest::stillFightOptions(id, 10, 2), id);
    static throwfighttest::Thrower throwers[2];
    for (int p = 0; p < 2; p++) {
        throwers[p] = throwfighttest::Thrower();
        throwers[p].player = p;
        throwers[p].opponent = p == 0 ? 0 : 2;
    }
    round.run().onFrame = [](int32_t frame) {
        MiniGameThrowFight *g = throwfighttest::fight();
        const bool play = g && g->mGameState == MiniGameThrowFight::eStatePlay;
        zo_vector2d at[2];
        uint32_t held[2] = {0, 0};
        for (int p = 0; p < 2 && play; p++) {
            throwers[p].update(g, frame);
            at[p] = throwers[p].aim;
            held[p] = throwers[p].held;
        }
        remotes(frame, play, at, held);
    };
    round.scores = scoresOf<MiniGameThrowFight>(
        [](MiniGameThrowFight *g, int p) { return g->mPlayerRecords[p].mScore; });
    const Outcome &out = round.play();
    expectCleanRound(out);
    for (int p = 0; p < 2; p++)
        EXPECT_LE(out.played[p], 10 * throwers[p].throws) << "10 a hit of the player's own throws";
}

TEST(TwoPlayerRound, WaterBombFight)
{
    throwFight(5);
}

TEST(TwoPlayerRound, SnowballFight)
{
    throwFight(6);
}

// Each player copies the example on its own figure and presses its own Complete; the
// round ends once both have.
void characterCreation(int id, const char *kind)
{
    const std::string file = std::string("config/MiniGame/") + kind + "/level2.cfg";
    twoplayer::Round round(cctest::options(id, 2, 0, file, cctest::levelFile(3, 5, kind)), id);
    static cctest::Builder builders[2];
    static int32_t startAt;
    startAt = -1;
    for (int p = 0; p < 2; p++) {
        builders[p] = cctest::Builder();
        builders[p].player = p;
    }
    round.run().onFrame = [](int32_t frame) {
        MiniGameCharacterCreation *g = cctest::running();
        const bool play = g && g->mGameState == MiniGame::eStatePlay;
        if (play && startAt < 0)
            startAt = frame;
        zo_vector2d at[2];
        uint32_t held[2] = {0, 0};
        for (int p = 0; p < 2 && play; p++) {
            // player two starts a little later, so that the two never take from one
            // pile in the same frame
            if (frame >= startAt + 12 * p)
                builders[p].update(g, frame);
            at[p] = builders[p].target;
            held[p] = builders[p].held;
        }
        remotes(frame, play, at, held);
    };
    round.scores = scoresOf<MiniGameCharacterCreation>(
        [](MiniGameCharacterCreation *g, int p) { return g->mScores[p]; });
    const Outcome &out = round.play();
    expectCleanRound(out);
    for (int p = 0; p < 2; p++) {
        EXPECT_GT(builders[p].examples, 0);
        EXPECT_EQ(builders[p].placed, builders[p].examples)
            << "player " << p + 1 << " placed every item";
    }
}

TEST(TwoPlayerRound, SnowmanMaking)
{
    characterCreation(4, "Snowman");
}

TEST(TwoPlayerRound, ScarecrowCrafting)
{
    characterCreation(9, "Scarecrow");
}
