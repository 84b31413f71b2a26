// Whack-a-mole played headless through the harness: the solo play-through of level 0
// with its committed taps, and two players pressing together on a tight grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "framework/wg_cursor.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/coregame.h"
#include "game/core/uimanager.h"
#include "game/minigames/whackamole/minigamewhackamole.h"
#include "game/minigames/whackamole/molehole.h"
#include "game/minigames/whackamole/tests/mole_play.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{
using namespace moletest;

// The nine hole screen points of the play-through's grid, tapped in this order once
// the first volley is out (taken from a first run of the fixture).
const zo_vector2d kTaps[9] = {{170.8f, 101.8f}, {127.6f, 101.8f}, {84.4f, 101.8f},
                              {181.7f, 128.8f}, {127.6f, 128.8f}, {73.5f, 128.8f},
                              {200.2f, 175.8f}, {127.6f, 175.8f}, {55.0f, 175.8f}};

} // namespace

// A script driven by frame numbers: "step" is the phase, "at" the frame of its last change and
// "held" the buttons now down. The required score is 90 and a mole gives 10, so the first volley
// passes the level only if all nine taps land.
TEST(MolePlay, SoloLevel0TapsTheNineHolesOfTheFirstVolley)
{
    zotest::GameRun run(moleOptions(1, gameplay(9, 15, 320.0f), 1500));
    int step = 0, at = 0, tap = 0;
    uint32_t held = 0;
    zo_vector2d target = kLeaf;
    run.onFrame = [&](int32_t frame) {
        MiniGameWhackAMole *g = moles();
        // A press lasts two frames: made at frame 100, it is sent at 100 and 101 and let go at
        // 102. The script stands still meanwhile, since the switch runs only with nothing held.
        if (held && frame >= at + 2)
            held = 0;
        if (g && !held) {
            switch (step) {
            case 0: // rest on "Play", then press it
                // "at" starts at 0, so the first press comes at frame 40 at the earliest, with the
                // pointer resting on the leaf until then.
                if (g->mGameState == MiniGameWhackAMole::eStateScreen && frame >= at + 40) {
                    held = SDK_REMOTE_A;
                    at = frame;
                    step = 1;
                }
                break;
            case 1: // the first volley, the pointer already on the first hole
                if (g->mGameState != MiniGameWhackAMole::eStateScreen)
                    target = kTaps[0];
                // Tapping waits for all nine holes to be occupied; starting sooner could spend a
                // tap on an empty hole, and each point is tapped only once.
                if (g->mGameState == MiniGameWhackAMole::eStatePlay && occupied(g) == 9) {
                    step = 2;
                    at = frame;
                } else if (g->mGameState == MiniGameWhackAMole::eStateScreen && frame >= at + 60) {
                    // Still on the screen 60 frames after the press, so the press had no effect:
                    // go back and try again, which takes another 40 frames.
                    step = 0;
                    at = frame;
                }
                break;
            case 2: // rest on the tap point and press it
                // The pointer needs time to settle on the new point. With the 3 frames after each
                // press, a tap takes 15 frames: the nine presses fall 12, 27 and so on up to 132
                // frames after the volley is seen.
                if (frame >= at + 12) {
                    held = SDK_REMOTE_A;
                    at = frame;
                    step = 3;
                }
                break;
            case 3: // the press let go: on to the next point
                if (frame >= at + 3) {
                    at = frame;
                    if (++tap == 9) {
                        step = 4;
                        target = kLeaf;
                    } else {
                        target = kTaps[tap];
                        step = 2;
                    }
                }
                break;
            default: // the end prompt and the score screen's "Continue"
                // Pressing again every 40 frames gets through both the prompt and the score screen
                // without having to tell them apart.
                if (g->mGameState != MiniGameWhackAMole::eStatePlay && frame >= at + 40) {
                    held = SDK_REMOTE_A;
                    at = frame;
                }
                break;
            }
        }
        if (!run.report().ends.empty())
            run.quit();
        // the pointer sits at the cursor's top-left corner: aim its centre
        const bool tapping = target.x != kLeaf.x;
        zotest::GameRun::setRemote(0, target.x - (tapping ? kCentre.x : 0.0f),
                                   target.y - (tapping ? kCentre.y : 0.0f), held);
    };
    zotest::GameReport r = run.run();
    // An assertion, because the next line reads the first end and there is none if the frames ran
    // out before the game finished.
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(90, 0));
    for (const char *sound : {"MUS_MG_2", "S_MG_WH_KO"})
        EXPECT_NE(std::find(r.sounds.begin(), r.sounds.end(), sound), r.sounds.end()) << sound;
    // 90 passes the level: bronze recorded for mini-game 1 and saved
    ASSERT_EQ(r.saveAnswer, 1);
    EXPECT_EQ(r.slots[0].medals[1], 1);
    EXPECT_EQ(r.savedMedal(1), (zotest::bytes{0, 0, 0, 1}));
}

// Two presses in the same frame at the same point show who is served first and how many moles one
// press takes. Player 2 then presses alone, to prove that the earlier 0 was not due to a remote
// that does nothing.
TEST(MolePlay, TwoPlayersPressingTogetherPlayerOneTakesEveryMoleUnderThePointer)
{
    // a tight grid: the centre hole's box overlaps its neighbours'
    zotest::GameRun run(moleOptions(2, gameplay(9, 30, 160.0f), 700));
    // The -1 values mean "not measured yet", so a script that stops early cannot be mistaken for a
    // score of 0.
    int step = 0, at = 0, covered = -1;
    int scoresBefore[2] = {-1, -1}, scoresAfter[2] = {-1, -1};
    uint32_t held = 0;
    zo_vector2d target = kLeaf;
    bool aimed = false;
    zo_vector2d second = kLeaf;
    int secondScore = -1;
    run.onFrame = [&](int32_t frame) {
        MiniGameWhackAMole *g = moles();
        if (held && frame >= at + 2)
            held = 0;
        if (g && !held) {
            switch (step) {
            case 0:
                if (g->mGameState == MiniGameWhackAMole::eStateScreen && frame >= at + 40) {
                    held = SDK_REMOTE_A;
                    at = frame;
                    step = 1;
                }
                break;
            case 1:
                if (g->mGameState == MiniGameWhackAMole::eStatePlay && occupied(g) == 9) {
                    // Read from the running game, since the points depend on the grid offset;
                    // kTaps fits only the 320 grid. From here on the pointers are shifted to aim
                    // with the cursor's centre.
                    target = g->mHoleScreenPoints[MiniGameWhackAMole::kCentreHole];
                    aimed = true;
                    at = frame;
                    step = 2;
                } else if (g->mGameState == MiniGameWhackAMole::eStateScreen && frame >= at + 60) {
                    step = 0;
                    at = frame;
                }
                break;
            case 2: // both press in the same frame
                if (frame >= at + 15) {
                    // Counted just before the press, with the game's own hit box test at player
                    // 1's cursor: once hit, the moles are no longer active and could not be
                    // counted.
                    const zo_vector2d c = WGCursor::getinstance()->GetCenteredPosition(0);
                    covered = 0;
                    for (int i = 0; i < MiniGameWhackAMole::kHoleCount; i++)
                        covered += g->mHoles[i]->IsMoleActive() && g->InHitBox(i, c);
                    scoresBefore[0] = g->mScore[0];
                    scoresBefore[1] = g->mScore[1];
                    held = SDK_REMOTE_A;
                    at = frame;
                    step = 3;
                }
                break;
            case 3: // then player 2 alone on a mole still out
                // Five frames leave room for the two-frame press to be handled before the scores
                // are read.
                if (frame >= at + 5) {
                    scoresAfter[0] = g->mScore[0];
                    scoresAfter[1] = g->mScore[1];
                    // The first mole still active will do. It is looked for after the joint press,
                    // so it is one that neither player has hit.
                    for (int i = 0; i < MiniGameWhackAMole::kHoleCount; i++)
                        if (g->mHoles[i]->IsMoleActive()) {
                            second = g->mHoleScreenPoints[i];
                            break;
                        }
                    at = frame;
                    step = 4;
                }
                break;
            case 4:
                if (frame >= at + 15) {
                    held = SDK_REMOTE_A;
                    at = frame;
                    step = 5;
                }
                break;
            case 5:
                if (frame >= at + 5) {
                    // Reaching step 6 is the script's proof of completion, checked after the run
                    // before the scores are trusted.
                    secondScore = g->mScore[1];
                    run.quit();
                    step = 6;
                }
                break;
            default:
                break;
            }
        }
        // Both aim at the same point until step 4, when player 2 moves to the other mole and
        // player 1 stays behind.
        const zo_vector2d aims[2] = {target, step >= 4 ? second : target};
        // A press and its change of step happen in the same frame, so the step already names who
        // presses: player 1 for "Play" (step 1), both for the joint press (step 3), player 2 alone
        // from step 5.
        for (int r = 0; r < 2; r++)
            zotest::GameRun::setRemote(
                r, aims[r].x - (aimed ? kCentre.x : 0.0f), aims[r].y - (aimed ? kCentre.y : 0.0f),
                step == 3 || (r == 0 && step < 3) || (r == 1 && step >= 5) ? held : 0);
    };
    run.run();
    ASSERT_EQ(step, 6) << "the presses were made";
    EXPECT_GT(secondScore, 0) << "player 2 alone hits";
    EXPECT_EQ(scoresBefore[0], 0);
    // With a single mole covered, the next check could not tell "one mole a press" from "every
    // mole covered". Three covered moles would have to give 30.
    EXPECT_GE(covered, 2) << "the pointer covers several moles";
    EXPECT_EQ(scoresAfter[0], 10 * covered) << "one press hits every mole it covers";
    EXPECT_EQ(scoresAfter[1], 0) << "player 1 went first";
}

// Backing out before play must still report an end, with both values 0. The highest state seen
// during the run shows whether play ever began to start.
TEST(MolePlay, BackOnTheInstructionsEndsWithNothingAndNoCountdown)
{
    zotest::GameRun run(moleOptions(1, gameplay(3, 15, 320.0f), 300));
    const zo_vector2d back(52.5f, 225.0f); // the lower-left leaf
    // -1 stands for a mode that is not running yet; the wait is counted from the first frame it is
    // seen.
    int at = -1, highest = -1;
    uint32_t held = 0;
    run.onFrame = [&](int32_t frame) {
        MiniGameWhackAMole *g = moles();
        if (g) {
            highest = std::max(highest, int(g->mGameState));
            if (at < 0)
                at = frame;
            // One press of two frames, never repeated: if the mode is first seen at frame 60, the
            // button is down at 100 and 101 only.
            held = frame >= at + 40 && frame < at + 42 ? SDK_REMOTE_A : 0;
        }
        if (!run.report().ends.empty())
            run.quit();
        zotest::GameRun::setRemote(0, back.x, back.y, held);
    };
    zotest::GameReport r = run.run();
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(0, 0));
    // Equality also fails when the instructions screen was never reached, so a run that stopped
    // too early does not pass.
    EXPECT_EQ(highest, int(MiniGameWhackAMole::eStateScreen)) << "the countdown never started";
}

// Only player 2 scores, while player 1 just works the screens. The reported pair can then show
// whether player 2's points find their way into it.
TEST(MolePlay, TheTwoPlayerEndCarriesPlayerOnesScoreAndZero)
{
    zotest::GameRun run(moleOptions(2, gameplay(3, 3, 320.0f), 900));
    int step = 0, at = 0, secondScore = -1;
    uint32_t held = 0;
    zo_vector2d second = kLeaf;
    run.onFrame = [&](int32_t frame) {
        MiniGameWhackAMole *g = moles();
        if (held && frame >= at + 2)
            held = 0;
        if (g && !held) {
            switch (step) {
            case 0: // "Play"
                if (g->mGameState == MiniGameWhackAMole::eStateScreen && frame >= at + 40) {
                    held = SDK_REMOTE_A;
                    at = frame;
                    step = 1;
                }
                break;
            case 1: // player 2 aims at the first mole out
                // The test on "step" ends the search at the first active mole, so a later hole
                // cannot replace the chosen point.
                for (int i = 0; step == 1 && i < MiniGameWhackAMole::kHoleCount; i++)
                    if (g->mGameState == MiniGameWhackAMole::eStatePlay &&
                        g->mHoles[i]->IsMoleActive()) {
                        second = g->mHoleScreenPoints[i];
                        at = frame;
                        step = 2;
                    }
                break;
            case 2:
                if (frame >= at + 15) {
                    held = SDK_REMOTE_A;
                    at = frame;
                    step = 3;
                }
                break;
            case 3:
                // Read while the script still has the game at hand; the end report does not carry
                // this score.
                if (frame >= at + 5) {
                    secondScore = g->mScore[1];
                    step = 4;
                }
                break;
            default: // the end prompt and "Continue" with player 1's remote
                if (g->mGameState != MiniGameWhackAMole::eStatePlay && frame >= at + 40) {
                    held = SDK_REMOTE_A;
                    at = frame;
                }
                break;
            }
        }
        if (!run.report().ends.empty())
            run.quit();
        const bool aiming = step >= 2 && step <= 3;
        // The remotes take turns: player 1 presses on the leaf in step 1 and from step 4 on,
        // player 2 only in steps 2 and 3. Player 1 therefore never aims at a mole and keeps a
        // score of 0.
        zotest::GameRun::setRemote(0, kLeaf.x, kLeaf.y, step == 1 || step >= 4 ? held : 0);
        zotest::GameRun::setRemote(1, aiming ? second.x - kCentre.x : kLeaf.x,
                                   aiming ? second.y - kCentre.y : kLeaf.y, aiming ? held : 0);
    };
    zotest::GameReport r = run.run();
    // Without points for player 2, the pair (0, 0) below would prove nothing.
    EXPECT_GT(secondScore, 0) << "player 2 scored";
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(0, 0)) << "player one's score, and 0";
}
