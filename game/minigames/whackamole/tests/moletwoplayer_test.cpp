// A two-player whack-a-mole played headless through the harness, for what every
// two-player mode shares: the controller status overlay's in-play flag (set from the end
// of the countdown to time up), the hold of the game while player two's remote is gone
// during play, minus to go on alone, and the avatars' emotion pictures on the
// two-player results.
#include <gtest/gtest.h>

#include <string>

#include "framework/we_picture.h"
#include "framework/wg_sprite.h"
#include "game/core/controllerstatus.h"
#include "game/core/coregame.h"
#include "game/core/gameglobals.h"
#include "game/core/ingamescreen.h"
#include "game/core/resultscreen.h"
#include "game/core/tests/twoplayer_round.h"
#include "game/core/uimanager.h"
#include "game/minigames/whackamole/minigamewhackamole.h"
#include "game/minigames/whackamole/tests/mole_play.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

using Overlay = ComplementaryControllerErrorManager;

using namespace moletest;

// Moles that stay put, a short game, two players.
zotest::GameOptions twoPlayers(int levelTime, int frames)
{
    return moleOptions(2, gameplay(3, levelTime, 320.0f), frames);
}

using twoplayer::asTheMenusLeaveIt;

} // namespace

// The frame callback walks a step counter from 0 to 4, and each step waits for a game state or a
// number of frames before moving on, so the test does not depend on how long the screens and
// countdown last. The callback only records what it sees, and the checks follow once the run is
// over.
TEST(MoleTwoPlayers, RemoteTwoLostHoldsOnlyPlayAndMinusGoesOnAlone)
{
    zotest::GameRun run(twoPlayers(20, 1500));
    int step = 0, at = 0;
    // Buttons held on remote one, with at as the frame of the last press or step. A press set at
    // frame 100 is sent on frames 100 and 101 and dropped at 102.
    uint32_t held = 0;
    bool offeredBeforePlay = false, pausedBeforePlay = false, offeredInPlay = false;
    bool heldWhileMissing = false, exitShown = false;
    float timeAtHold = -1.0f, timeLater = -1.0f;
    bool single = false, remoteTwoGone = false;
    run.onFrame = [&](int32_t frame) {
        if (frame == 0)
            asTheMenusLeaveIt(0, 2);
        MiniGameWhackAMole *g = moles();
        Overlay *overlay = Overlay::getexistinginstance();
        if (held && frame >= at + 2)
            held = 0;
        // The mode and the overlay can both be absent on a frame, and while a button is down
        // nothing is sampled, so each step sees the game only after the press has ended.
        if (g && overlay && !held) {
            const bool playing = g->mGameState == MiniGameWhackAMole::eStatePlay;
            // Once step 3 is reached the hold is expected, so the flags from before play stop
            // collecting there.
            if (!playing && g->mGameState != MiniGameWhackAMole::eStateEnd && step < 3) {
                offeredBeforePlay |= overlay->IsExitOffered();
                pausedBeforePlay |= Overlay::IsApplicationPaused();
            }
            switch (step) {
            case 0: // "Play"
                if (g->mGameState == MiniGameWhackAMole::eStateScreen && frame >= at + 40) {
                    held = SDK_REMOTE_A;
                    at = frame;
                    step = 1;
                }
                break;
            case 1: // remote two goes during the countdown: nothing holds yet
                // The flag is never cleared again, so from this frame to the end of the run remote
                // two is reported as disconnected.
                if (g->mGameState == MiniGameWhackAMole::eStateCountdown) {
                    remoteTwoGone = true;
                    at = frame;
                    step = 2;
                }
                break;
            case 2: // play starts with remote two still gone: the game is held
                if (playing) {
                    // This is overwritten on each frame of play until the hold is seen, so the
                    // value checked belongs to the frame of the hold.
                    offeredInPlay = overlay->IsExitOffered();
                    if (Overlay::IsApplicationPaused() && overlay->IsPlayerTwoNotConnected()) {
                        heldWhileMissing = true;
                        timeAtHold = UIManager::getinstance()->GetTimeLeft();
                        at = frame;
                        step = 3;
                    }
                }
                break;
            case 3: // thirty frames later the game time has not moved; minus
                // With the hold at frame 500, the second time is read at 530. The overlay is read
                // before minus goes down, because the press is what should end the hold.
                if (frame >= at + 30) {
                    timeLater = UIManager::getinstance()->GetTimeLeft();
                    exitShown = overlay->IsPlayerTwoNotConnected() && overlay->IsOn();
                    held = SDK_REMOTE_MINUS;
                    at = frame;
                    step = 4;
                }
                break;
            default:
                // This is read again on each frame after minus is released, and the last value
                // read while the mode still runs is the one checked.
                single =
                    GameGlobals::getinstance()->GetGameplayMode() == MiniGameMode::eSinglePlayer;
                break;
            }
        }
        if (!run.report().ends.empty())
            run.quit();
        zotest::GameRun::setRemote(0, kLeaf.x, kLeaf.y, held);
        zotest::GameRun::setRemote(1, kLeaf.x, kLeaf.y, 0);
        if (remoteTwoGone) {
            // The copy is taken after setRemote has written this frame's pointer, so only the
            // connected field differs. Doing this before setRemote would let that call write over
            // the state.
            sdk_tremote gone = *sdk_input_getremote(1);
            gone.connected = 0;
            sdk_input_setremote(1, &gone);
        }
    };
    zotest::GameReport r = run.run();
    EXPECT_FALSE(offeredBeforePlay) << "the in-play flag is clear before play";
    EXPECT_FALSE(pausedBeforePlay) << "a missing remote holds nothing before play";
    EXPECT_TRUE(offeredInPlay) << "the in-play flag is set once play runs";
    // Without a hold both times would still be -1 and compare equal, so the test has to stop here.
    ASSERT_TRUE(heldWhileMissing) << "play with remote two gone is held";
    EXPECT_TRUE(exitShown);
    EXPECT_GT(timeAtHold, 0.0f);
    // An exact comparison is right for these floats, since a held clock must not change at all.
    EXPECT_EQ(timeAtHold, timeLater) << "the game time stands while held";
    EXPECT_TRUE(single) << "minus goes on with one player";
    // The size is asserted first because the next line indexes the list.
    ASSERT_EQ(r.ends.size(), 1u) << "minus ends the game mode";
    EXPECT_EQ(r.ends[0], std::make_pair(0, 0));
}

// One rule drives the whole game here: press A whenever it waits for an answer. The short level
// time lets the clock run out by itself, and the flag and picture names are recorded on the way.
TEST(MoleTwoPlayers, TimeUpClearsTheInPlayFlagAndTheResultsShowTheAvatarsEmotions)
{
    zotest::GameRun run(twoPlayers(2, 1500));
    int at = 0;
    uint32_t held = 0;
    // offeredAtEnd starts as true so that a run which never reaches the end state fails the check
    // instead of passing unseen.
    bool offeredInPlay = false, offeredAtEnd = true;
    std::string sprites[2], sets[2];
    run.onFrame = [&](int32_t frame) {
        if (frame == 0)
            asTheMenusLeaveIt(1, 6); // Dizoze_Boy_alt and Dizoze_jardiniere
        MiniGameWhackAMole *g = moles();
        Overlay *overlay = Overlay::getexistinginstance();
        if (held && frame >= at + 2)
            held = 0;
        if (g && overlay && !held) {
            if (g->mGameState == MiniGameWhackAMole::eStatePlay)
                offeredInPlay |= overlay->IsExitOffered();
            // Each frame of the end state overwrites the value, so the last one sampled counts.
            if (g->mGameState == MiniGameWhackAMole::eStateEnd)
                offeredAtEnd = overlay->IsExitOffered();
            // The manager may be missing, and the cast gives null for any screen other than the
            // two-player score, so the names are read only when the results are up.
            InGameScreenManager *m = g->GetInGameScreenManager();
            auto *score =
                m ? dynamic_cast<InGameScreenScoreMulti *>(m->GetCurrentScreen()) : nullptr;
            // The names are taken once. While player one's picture has no sprite the string stays
            // empty and the next frame tries again.
            if (score && sprites[0].empty()) {
                WEPicture *pictures[2] = {score->mPlayer1Picture, score->mPlayer2Picture};
                for (int p = 0; p < 2; p++)
                    if (pictures[p] && pictures[p]->GetSprite()) {
                        // Strings are kept rather than pointers, since the checks run after the
                        // game has finished with its screens.
                        sprites[p] = pictures[p]->GetSprite()->GetName();
                        sets[p] = pictures[p]->GetSprite()->GetSpriteSetName();
                    }
            }
            // "Play", the end prompt, then "Continue" on the results
            const bool waiting = g->mGameState == MiniGameWhackAMole::eStateScreen ||
                                 g->mGameState == MiniGameWhackAMole::eStateEnd;
            // Presses are at least 40 frames apart: one at frame 40 that leaves the game waiting
            // is followed by another at 80.
            if (waiting && frame >= at + 40) {
                held = SDK_REMOTE_A;
                at = frame;
            }
        }
        if (!run.report().ends.empty())
            run.quit();
        zotest::GameRun::setRemote(0, kLeaf.x, kLeaf.y, held);
        zotest::GameRun::setRemote(1, kLeaf.x, kLeaf.y, 0);
    };
    zotest::GameReport r = run.run();
    EXPECT_TRUE(offeredInPlay);
    EXPECT_FALSE(offeredAtEnd) << "time up clears the in-play flag";
    // a draw at 0 and 0: both win, each from its avatar's own emotion set
    EXPECT_EQ(sprites[0], "P3_S2_WIN");
    // The set names carry the avatars picked at frame 0, which shows that each player's choice
    // reaches the results and that the two are not swapped.
    EXPECT_EQ(sets[0], "config/GUI/CharacterEmotion_Dizoze_Boy_alt_win.cfg");
    EXPECT_EQ(sprites[1], "P2_S1_WIN");
    EXPECT_EQ(sets[1], "config/GUI/CharacterEmotion_Dizoze_jardiniere_win.cfg");
    ASSERT_EQ(r.ends.size(), 1u);
}
