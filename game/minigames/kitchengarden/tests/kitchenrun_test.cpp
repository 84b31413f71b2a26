// The kitchen-garden mode run through the harness on the built disc with two players
// who never pick: the crates' places in the world, the instructions, the countdown,
// vegetables growing one period after it at the level's pace, the end at time 0, the
// press-A prompt and the score screen, and the end event.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/core/coregame.h"
#include "game/minigames/kitchengarden/minigamekitchendizoze.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

MiniGameKitchenDizoze *kitchen()
{
    return zotest::runningModeAs<MiniGameKitchenDizoze>();
}

TEST(KitchenGardenRun, ARoundEndsWithTheScoreScreen)
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, 8, 900, 0, 2);
    o.discFiles["config/MiniGame/KitchenDizoze/GenericParameters.cfg"] =
        "RANGE_PICKUP_VEGETABLE(\"150\")\nRANGE_DROP_IN_BASKET(\"100\")\nPLAYER_SPEED(\"0.3\")\n"
        "CAMERA_POS(\"0,-900,700\")\nCAMERA_ROT(\"-900,4096,0\")\nPLAYER0(\"-100,0,0\")\n"
        "PLAYER1(\"100,0,0\")\n";
    o.discFiles["config/MiniGame/KitchenDizoze/level0.cfg"] =
        "GAME_DURATION(\"4\")\nSCORE_REQUIRED(\"45\")\nCABBAGE_SPAWN_RATIO(\"1\")\n"
        "MAX_VEGETABLES_ON_FIELD(\"5\")\nVEGETABLE_LIFESPAN(\"10\")\n"
        "VEGETABLE_SPAWN_TIMER(\"0.5\")\nSCORE_PER_CABBAGE(\"10\")\n";
    zotest::GameRun run(o);
    static int32_t playFrom, firstGrowth, lastPress;
    static int growing;
    static bool ended;
    static bool twoPlayers;
    static zo_vector3d crates[2];
    playFrom = firstGrowth = -1;
    twoPlayers = false;
    crates[0] = crates[1] = zo_vector3d(0, 0, 0);
    lastPress = growing = 0;
    ended = false;
    run.onFrame = [&run](int32_t frame) {
        MiniGameKitchenDizoze *g = kitchen();
        uint32_t held = 0;
        if (g) {
            const int state = g->mGameState;
            if (state == MiniGameKitchenDizoze::eStatePlay && playFrom < 0) {
                playFrom = frame;
                twoPlayers = g->mMode == MiniGameMode::eMultiPlayer;
                crates[0] = g->mCrates[0];
                crates[1] = g->mCrates[1];
            }
            if (firstGrowth < 0 && g->mField.GetOnFieldCount() > 0)
                firstGrowth = frame;
            if (g->mField.GetOnFieldCount() > growing)
                growing = g->mField.GetOnFieldCount();
            ended = ended || state == MiniGameKitchenDizoze::eStateEnd;
            const bool answer = state == MiniGameKitchenDizoze::eStateScreen ||
                                state == MiniGameKitchenDizoze::eStateEnd;
            if (answer && frame >= lastPress + 40)
                lastPress = frame;
            if (answer && lastPress > 0 && frame < lastPress + 2)
                held = SDK_REMOTE_A;
        }
        if (!run.report().ends.empty())
            run.quit();
        for (int r = 0; r < 2; r++)
            zotest::GameRun::setRemote(r, 203.5f, 225.0f, held);
    };
    zotest::GameReport r = run.run();
    ASSERT_GE(playFrom, 0);
    ASSERT_GE(firstGrowth, playFrom);
    // one period of 0.5 s after play begins: about 30 frames of 17 ms
    EXPECT_GE(firstGrowth - playFrom, 28);
    EXPECT_LE(firstGrowth - playFrom, 32);
    EXPECT_EQ(growing, 5) << "never more than the level's maximum";
    EXPECT_TRUE(ended);
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(0, 0));
    const bool worldLoaded =
        std::find(r.console.begin(), r.console.end(),
                  "Loading level \"levels/KitchenDizoze/kitchengarden_wii.wld\"") !=
        r.console.end();
    EXPECT_TRUE(worldLoaded) << "the world named by KitchenDizoze.cfg";
    // each crate of the imported world stands at its own place on the ground south of
    // the patch: the centre of its box in x and z, its bottom in y
    ASSERT_TRUE(twoPlayers);
    const float expected[2][3] = {{-60, 0, 570}, {-220, 0, 570}};
    for (int i = 0; i < 2; i++) {
        EXPECT_FLOAT_EQ(crates[i].x, expected[i][0]) << "crate " << i + 1;
        EXPECT_FLOAT_EQ(crates[i].y, expected[i][1]) << "crate " << i + 1;
        EXPECT_FLOAT_EQ(crates[i].z, expected[i][2]) << "crate " << i + 1;
    }
}

// The disc's own fixed camera, once play has begun, sees the patch: its earth fills much
// of the lower middle of the frame (a camera turned away from it sees the lawn and the
// sky), and the sky stands at the top.
TEST(KitchenGardenRun, ThePlayViewShowsThePatch)
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, 8, 400);
    zotest::GameRun run(o);
    static int32_t playFrom, lastPress, earth, sky;
    playFrom = earth = sky = -1;
    lastPress = 0;
    run.onFrame = [&run](int32_t frame) {
        MiniGameKitchenDizoze *g = kitchen();
        uint32_t held = 0;
        if (g) {
            const int state = g->mGameState;
            if (state == MiniGameKitchenDizoze::eStatePlay && playFrom < 0)
                playFrom = frame;
            if (state == MiniGameKitchenDizoze::eStateScreen && frame >= lastPress + 40)
                lastPress = frame;
            if (state == MiniGameKitchenDizoze::eStateScreen && lastPress > 0 &&
                frame < lastPress + 2)
                held = SDK_REMOTE_A;
        }
        if (playFrom >= 0 && frame == playFrom + 60) {
            earth = zotest::shownColourPermille(0.55f, 0.8f, 110, 80, 50, 16);
            sky = zotest::shownBluePermille(0.0f, 0.03f);
            run.quit();
        }
        zotest::GameRun::setRemote(0, 203.5f, 225.0f, held);
    };
    run.run();
    ASSERT_GE(playFrom, 0) << "play never began";
    EXPECT_GT(earth, 400) << "the patch is not in view";
    EXPECT_GT(sky, 800) << "no sky above the garden";
}

} // namespace
