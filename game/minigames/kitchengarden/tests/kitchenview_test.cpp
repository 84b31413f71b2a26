// The kitchen garden's fixed camera with the disc's own settings and world: in play,
// every cell of the patch (where the vegetables grow) and both crates (where the bags
// are emptied) stand inside the view, below the HUD's top row.
#include <gtest/gtest.h>

#include <string>

#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/minigames/kitchengarden/minigamekitchendizoze.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

TEST(KitchenGardenView, EveryCellAndBothCratesAreInView)
{
    zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, 8, 900));
    zo_vector2d cells[KitchenPatch::kCellCount], crates[2];
    int32_t played = 0;
    run.onFrame = [&](int32_t frame) {
        auto *g = zotest::runningModeAs<MiniGameKitchenDizoze>();
        // A on the instructions' right leaf now and then answers them and starts play
        const bool press = frame % 40 >= 20 && frame % 40 < 22 && g &&
                           g->mGameState == MiniGameKitchenDizoze::eStateScreen;
        zotest::GameRun::setRemote(0, 203.5f, 225.0f, press ? SDK_REMOTE_A : 0u);
        if (!g || g->mGameState != MiniGameKitchenDizoze::eStatePlay || ++played < 10)
            return;
        const WGCamera *camera = g_pMiniGame->mCamera;
        for (int i = 0; i < KitchenPatch::kCellCount; i++)
            cells[i] = WGUtils::Convert3DPositionToScreenPosition(
                camera, g->mField.GetPatch().GetCell(i).position);
        for (int p = 0; p < 2; p++)
            crates[p] = WGUtils::Convert3DPositionToScreenPosition(camera, g->mCrates[p]);
        run.quit();
    };
    run.run();
    ASSERT_EQ(played, 10) << "the game reached its play";
    // the HUD's score panel and timer take the top rows
    const float top = 48.0f, bottom = 256.0f, left = 0.0f, right = 256.0f;
    auto inView = [&](const zo_vector2d &s, const std::string &what) {
        EXPECT_TRUE(s.x > left && s.x < right && s.y > top && s.y < bottom)
            << what << " at (" << s.x << ", " << s.y << ")";
    };
    for (int i = 0; i < KitchenPatch::kCellCount; i++)
        inView(cells[i], "cell " + std::to_string(i));
    for (int p = 0; p < 2; p++)
        inView(crates[p], "crate of player " + std::to_string(p + 1));
}
