// Snowman making and scarecrow crafting played headless through the harness from the
// built disc. An autopilot reads the example's items, the picking zones and the anchors
// of the running game, carries each example item from its zone to its anchor with the
// remote, then presses Complete; the end sequence and the score screen are passed with A.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "framework/wg_utils.h"
#include "game/core/coregame.h"
#include "game/core/objectentity.h"
#include "game/core/uimanager.h"
#include "game/minigames/charactercreation/charactercreationdatas.h"
#include "game/minigames/charactercreation/charactercreationgames.h"
#include "game/minigames/charactercreation/tests/cc_play.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

using namespace cctest;

// What the run saw.
struct Seen {
    bool play = false, end = false;
    int placed = 0;
    int itemsOnExample = 0;
    int score[2] = {0, 0};
    float finish[2] = {0.0f, 0.0f};
    int bonus[2] = {0, 0};
    std::string levelFile;
    // the first item grabbed, and the item grabbed from the same zone after it was let
    // go over empty ground
    const void *firstGrab = nullptr;
    const void *regrab = nullptr;
};

std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &l : lines)
        text += l + "\n";
    return text;
}

// The autopilot: per example item, rest on its zone, press A, carry it to its anchor
// (held), let go once it snapped; then Complete, then A on every prompt.
const Seen &autopilot(zotest::GameRun &run, bool dropOnGroundFirst)
{
    static Seen seen;
    static bool dropFirst, recorded;
    static int step, item, at;
    static uint32_t held;
    static zo_vector2d target, target2;
    seen = Seen();
    dropFirst = dropOnGroundFirst;
    recorded = true;
    step = item = at = 0;
    held = 0;
    target = target2 = zo_vector2d(203.5f, 225.0f);
    run.onFrame = [&run](int32_t frame) {
        MiniGameCharacterCreation *g = running();
        if (g && seen.levelFile.empty())
            seen.levelFile = g->mLevelFile.getstrbuffer();
        if (g && !recorded && g->mCarried[0]) {
            // the grab lands a frame or two after the press
            recorded = true;
            if (!seen.firstGrab)
                seen.firstGrab = g->mCarried[0];
            else if (!seen.regrab)
                seen.regrab = g->mCarried[0];
        }
        if (g) {
            const int state = g->mGameState;
            const std::vector<VectorObject> &items = g->mExample.GetItems();
            switch (step) {
            case 0: // the instructions: "Play"
                if (state == MiniGame::eStateScreen && frame >= at + 40) {
                    held = frame - at < 42 ? SDK_REMOTE_A : 0;
                    if (frame >= at + 42)
                        at = frame;
                } else if (state != MiniGame::eStateScreen) {
                    held = 0;
                    step = 1;
                }
                break;
            case 1: // wait for play, then to the next item's zone
                if (state == MiniGame::eStatePlay) {
                    seen.play = true;
                    seen.itemsOnExample = int(items.size());
                    if (item >= int(items.size())) {
                        step = 4;
                        at = frame;
                        break;
                    }
                    itemZone(g, items[size_t(item)], &target);
                    step = 2;
                    at = frame;
                }
                break;
            case 2: // rest on the zone, then hold A and carry the item to its anchor
                if (frame == at + 25)
                    held = SDK_REMOTE_A;
                if (frame == at + 27) {
                    recorded = false;
                    if (dropFirst) {
                        // over the sky, where no anchor is
                        target = zo_vector2d(230.0f, 30.0f);
                        step = 6;
                        at = frame;
                        break;
                    }
                    itemAnchor(g, 0, items[size_t(item)], &target);
                    step = 3;
                    at = frame;
                }
                break;
            case 3: // let go once it sits on the anchor
                if (g->mCarried[0] && g->mCarried[0]->mSnapped && frame >= at + 4) {
                    held = 0;
                    seen.placed++;
                    item++;
                    step = 1;
                    at = frame;
                } else if (frame > at + 60) {
                    held = 0; // never snapped: give up on this item
                    item++;
                    step = 1;
                }
                break;
            case 6: // let go over empty ground, then take the same item again
                if (frame == at + 20) {
                    held = 0;
                    dropFirst = false;
                    step = 1;
                }
                break;
            case 4: { // Complete
                target = completeButton(0);
                // the second remote confirms at the same time on its own button
                target2 = completeButton(1);
                if (frame == at + 20)
                    held = SDK_REMOTE_A;
                if (frame == at + 22) {
                    held = 0;
                    step = 5;
                    at = frame;
                }
                break;
            }
            case 5:
            default: // the end prompt and the score screen's "Continue"
                if (g->mStep == MiniGameCharacterCreation::eStepEndHud && !seen.end) {
                    seen.end = true;
                    for (int p = 0; p < 2; p++) {
                        seen.score[p] = g->mScores[p];
                        seen.finish[p] = g->mFinishTimes[p];
                        seen.bonus[p] = int(g->mTimeBonuses[p]);
                    }
                }
                target = zo_vector2d(203.5f, 225.0f);
                if (seen.end && frame >= at + 40) {
                    held = frame - at < 42 ? SDK_REMOTE_A : 0;
                    if (frame >= at + 42)
                        at = frame;
                }
                break;
            }
        }
        if (!run.report().ends.empty())
            run.quit();
        zotest::GameRun::setRemote(0, target.x, target.y, held);
        zotest::GameRun::setRemote(1, target2.x, target2.y, step == 4 ? held : 0);
    };
    return seen;
}

TEST(CharacterCreationPlay, SoloSnowmanCopiedPerfectlyEarnsTheTimeBonus)
{
    zotest::GameRun run(
        options(4, 1, 0, "config/MiniGame/Snowman/level0.cfg", levelFile(4, 6, "Snowman")));
    const Seen &seen = autopilot(run, true);
    zotest::GameReport r = run.run();
    EXPECT_EQ(seen.levelFile, "config/MiniGame/Snowman/level0.cfg");
    // let go over the sky, the item went back to the pile and came out of it again
    ASSERT_NE(seen.firstGrab, nullptr);
    EXPECT_EQ(seen.regrab, seen.firstGrab);
    ASSERT_TRUE(seen.play) << joined(r.console);
    EXPECT_EQ(seen.itemsOnExample, 4);
    EXPECT_EQ(seen.placed, 4);
    ASSERT_TRUE(seen.end);
    EXPECT_GT(seen.finish[0], 0.0f);
    const int bonus = int(10.0f * seen.finish[0]) * 5;
    EXPECT_EQ(seen.bonus[0], bonus);
    EXPECT_EQ(seen.score[0], 400 + bonus);
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(400 + bonus, 0));
    EXPECT_TRUE(r.messages.empty()) << r.messages.front();
    for (const char *sound :
         {"MUS_MG_1", "S_MG_GRAB", "S_MG_DROP", "S_MG_DROP_BAD", "S_MG_SN_START"})
        EXPECT_NE(std::find(r.sounds.begin(), r.sounds.end(), sound), r.sounds.end()) << sound;
    // the level is passed: bronze recorded for mini-game 4 and saved
    ASSERT_EQ(r.saveAnswer, 1);
    EXPECT_EQ(r.slots[0].medals[4], 1);
    EXPECT_EQ(r.savedMedal(4), (zotest::bytes{0, 0, 0, 1}));
}

TEST(CharacterCreationPlay, ScarecrowFiveAnchorsAndTwoPlayersReadTheGoldFile)
{
    // two players at level 0 read level2.cfg; player 2 only confirms
    zotest::GameRun run(
        options(9, 2, 0, "config/MiniGame/Scarecrow/level2.cfg", levelFile(3, 5, "Scarecrow")));
    const Seen &seen = autopilot(run, false);
    zotest::GameReport r = run.run();
    EXPECT_EQ(seen.levelFile, "config/MiniGame/Scarecrow/level2.cfg");
    ASSERT_TRUE(seen.play) << joined(r.console);
    EXPECT_EQ(seen.placed, 3);
    ASSERT_TRUE(seen.end);
    // player 1: three good anchors and the bonus; player 2: three required anchors empty
    const int bonus = int(10.0f * seen.finish[0]) * 5;
    EXPECT_EQ(seen.score[0], 300 + bonus);
    EXPECT_EQ(seen.score[1], 0);
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(300 + bonus, 0));
    EXPECT_TRUE(r.messages.empty()) << r.messages.front();
}

} // namespace
