// The throw fights played headless through the harness. The solo snowball fight at
// level 0 against one opponent that never ducks, reloads or throws: B held until a
// snowball is in the hand, the pointer on the opponent, A; seven times. The
// water-bomb fight in two-player mode checks the balloon colours of every fighter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "framework/wg_cursor.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/uimanager.h"
#include "game/minigames/throwfight/tests/throwfight_play.h"
#include "game/minigames/throwfight/throwfightvariants.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{
using namespace throwfighttest;

struct Seen {
    int hits = 0;
    int gaugeAfterHit[7] = {};
    bool frenzyAfterHit[7] = {};
    int scoreAtEnd = -1;
    bool boxMeasured = false;
};

TEST(ThrowFightPlay, SoloSnowballSevenHitsReachFrenzyAndPassTheLevel)
{
    zotest::GameRun run(snowOptions());
    static Seen seen;
    seen = Seen();
    static int step, at;
    static uint32_t held;
    static zo_vector2d aim;
    step = 0;
    at = 0;
    held = 0;
    aim = kLeaf;
    run.onFrame = [&run](int32_t frame) {
        MiniGameThrowFight *g = fight();
        if (g) {
            MiniGameThrowFight::sPlayer &p = g->Player(0);
            AIEntity *o = g->mOpponents[0];
            switch (step) {
            case 0: // the instructions' "Play"
                if (frame >= at + 40 && (frame - at) % 40 == 0)
                    held = SDK_REMOTE_A;
                else if (frame >= at + 42)
                    held = 0;
                if (g->mGameState == MiniGameThrowFight::eStatePlay) {
                    held = 0;
                    step = 1;
                    at = frame;
                }
                break;
            case 1: // duck: B held until a snowball is in the hand
                if (frame >= at + 2) {
                    held = SDK_REMOTE_B;
                    if (!p.mHand.empty()) {
                        held = 0;
                        step = 2;
                        at = frame;
                    }
                }
                break;
            case 2: // stand up, the pointer on the opponent's upper body, A
                if (o && o->mBottomRight.x > o->mTopLeft.x) {
                    seen.boxMeasured = true;
                    aim = aimAt(o, 0);
                }
                if (held == 0 && frame >= at + 4 && o) {
                    // A once the pointer has come onto the rectangle
                    if (onTarget(o, 0)) {
                        held = SDK_REMOTE_A;
                        at = frame;
                    }
                } else if (held == SDK_REMOTE_A && frame >= at + 2) {
                    held = 0;
                    step = 3;
                    at = frame;
                }
                break;
            case 3: // the flight: the next duck once it has hit or landed
                if (p.mScore / 10 > seen.hits) {
                    seen.gaugeAfterHit[seen.hits] = p.mGauge;
                    seen.frenzyAfterHit[seen.hits] = p.mFrenzy;
                    seen.hits++;
                    step = seen.hits >= 7 ? 4 : 1;
                    at = frame;
                } else if (g->mFlying.empty() && frame >= at + 5) {
                    step = frame > 1000 ? 4 : 1;
                    at = frame;
                }
                break;
            default: // the end prompt and the score screen's "Continue": A every 40 frames
                aim = kLeaf;
                if (g->mGameState == MiniGameThrowFight::eStateEnd && seen.scoreAtEnd < 0)
                    seen.scoreAtEnd = p.mScore;
                if (seen.scoreAtEnd >= 0 && (frame - at) % 40 == 0)
                    held = SDK_REMOTE_A;
                else
                    held = 0;
                break;
            }
        }
        if (!run.report().ends.empty())
            run.quit();
        zotest::GameRun::setRemote(0, aim.x, aim.y, held);
    };
    zotest::GameReport r = run.run();
    EXPECT_TRUE(seen.boxMeasured) << "the opponent's screen rectangle is measured in play";
    ASSERT_EQ(seen.hits, 7);
    const int gauges[7] = {38, 50, 62, 74, 86, 98, 100};
    for (int h = 0; h < 7; h++) {
        EXPECT_EQ(seen.gaugeAfterHit[h], gauges[h]) << "hit " << h + 1;
        EXPECT_EQ(seen.frenzyAfterHit[h], h == 6) << "hit " << h + 1;
    }
    EXPECT_EQ(seen.scoreAtEnd, 70);
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(70, 0));
    for (const char *sound : {"MUS_MG_2", "S_MG_SB_THROW", "S_MG_SB_HIT"})
        EXPECT_NE(std::find(r.sounds.begin(), r.sounds.end(), sound), r.sounds.end()) << sound;
    // 70 passes the level's 50: bronze recorded for mini-game 6 and saved
    ASSERT_EQ(r.saveAnswer, 1);
    EXPECT_EQ(r.slots[0].medals[6], 1);
    EXPECT_EQ(r.savedMedal(6), (zotest::bytes{0, 0, 0, 1}));
}

struct Colours {
    bool seen = false;
    int players[2] = {-1, -1};
    int opponents[3] = {-1, -1, -1};
    int opponentCount = -1;
};

Colours colours(const zotest::GameOptions &options)
{
    zotest::GameRun run(options);
    static Colours c;
    c = Colours();
    run.onFrame = [&run](int32_t frame) {
        MiniGameThrowFight *g = fight();
        if (g && g->mGameState == MiniGameThrowFight::eStateScreen && frame > 5 && !c.seen) {
            c.seen = true;
            c.opponentCount = g->mOpponentCount;
            for (int i = 0; i < 2; i++)
                c.players[i] = g->mPlayerRecords[i].mColor;
            for (int i = 0; i < g->mOpponentCount; i++)
                c.opponents[i] = g->mOpponents[i] ? g->mOpponents[i]->mColor : -2;
            run.quit();
        }
        zotest::GameRun::setRemote(0, 128.0f, 128.0f, 0);
    };
    run.run();
    return c;
}

TEST(ThrowFightPlay, WaterBombColoursEveryFighter)
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, 5, 60, 0, 2);
    Colours c = colours(o);
    ASSERT_TRUE(c.seen);
    ASSERT_EQ(c.opponentCount, 3);
    EXPECT_EQ(c.players[0], eColorRed);
    EXPECT_EQ(c.players[1], eColorBlue);
    EXPECT_EQ(c.opponents[0], eColorGreen);
    EXPECT_EQ(c.opponents[1], eColorYellow);
    EXPECT_EQ(c.opponents[2], eColorGreen);

    // a level of one opponent colours that one; a count above 3 is held to 3
    struct Case {
        const char *count;
        int expected;
    } cases[] = {{"1", 1}, {"7", 3}};
    for (const Case &k : cases) {
        std::string gameplay = "NB_PLAYER_IA(\"";
        gameplay += k.count;
        gameplay += "\")\nBUISSIN_IA_0(\"0,0,650\")\nPOS_CAMERA(\"0,-160,-750\")\n";
        o.discFiles["config/MiniGame/gameplay/waterbomb.cfg"] = gameplay;
        o.gameplayMode = 1;
        c = colours(o);
        ASSERT_TRUE(c.seen) << k.count;
        EXPECT_EQ(c.opponentCount, k.expected) << k.count;
        EXPECT_EQ(c.opponents[0], eColorGreen) << k.count;
        EXPECT_EQ(c.players[0], eColorRed) << k.count;
    }
}

} // namespace

TEST(ThrowFightPlay, AThrowFightAsTheFirstModeBuildsItsScreensTwiceAndEnds)
{
    // the hosting game's start builds the root's screens twice: the splash pictures of the
    // first screen must not be deleted again when the mode ends
    for (int id : {5, 6}) {
        SCOPED_TRACE(id);
        zotest::GameOptions o = snowOptions();
        o.startChild = false;
        o.firstMode = id;
        o.frames = 40;
        zotest::GameRun run(o);
        size_t splashes = 0;
        run.onFrame = [&](int32_t) {
            if (MiniGameThrowFight *g = fight())
                splashes = g->Player(0).mSplashImages.size();
        };
        zotest::GameReport r = run.run();
        EXPECT_EQ(r.frames, 40);
        EXPECT_EQ(splashes, size_t(MiniGameThrowFight::kSplashFrames))
            << "one set of splash pictures, on the screen shown";
    }
}
