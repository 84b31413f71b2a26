// Whack-a-mole's view with the disc's own gameplay files, world and moles: once the
// camera has reached its play position, every hole's hit box (from 30 left of the
// mole's head to 30 right of the hole, 25 above the head to 8 below the hole, screen
// units) lies on the screen and overlaps no other box of its row, so a slap between two
// moles side by side reaches one of them at most.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/coregame.h"
#include "game/minigames/whackamole/minigamewhackamole.h"
#include "game/minigames/whackamole/molehole.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

struct Box {
    float left, right, top, bottom;
};

bool overlap(const Box &a, const Box &b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

struct MoleLevel {
    const char *name;
    int32_t gameplayMode;
    int32_t level;
};

class MoleView : public testing::TestWithParam<MoleLevel>
{
};

} // namespace

TEST_P(MoleView, EveryHitBoxIsOnTheScreenAndClearOfItsRow)
{
    zotest::GameRun run(
        zotest::childOptions(ZO_TEST_GAMEDISC, 1, 1400, GetParam().level, GetParam().gameplayMode));
    // the head seen highest above its hole, as an offset from the hole
    zo_vector3d rise(0.0f, 0.0f, 0.0f);
    int32_t played = 0, heads = 0;
    Box boxes[MiniGameWhackAMole::kHoleCount] = {};
    run.onFrame = [&](int32_t frame) {
        auto *g = zotest::runningModeAs<MiniGameWhackAMole>();
        // A on the instructions' right leaf now and then answers them and starts play
        const bool press = frame % 40 >= 20 && frame % 40 < 22 && g &&
                           g->mGameState == MiniGameWhackAMole::eStateScreen;
        zotest::GameRun::setRemote(0, 203.5f, 225.0f, press ? uint32_t(SDK_REMOTE_A) : 0u);
        if (!g || g->mGameState != MiniGameWhackAMole::eStatePlay)
            return;
        for (MoleHole *hole : g->mHoles)
            if (hole && hole->IsMoleActive()) {
                const zo_vector3d head = hole->GetMoleHeadPosition();
                heads++;
                if (head.y - hole->mPosition.y < rise.y)
                    rise = zo_vector3d(head.x - hole->mPosition.x, head.y - hole->mPosition.y,
                                       head.z - hole->mPosition.z);
            }
        if (++played < 240)
            return;
        for (int i = 0; i < MiniGameWhackAMole::kHoleCount; i++) {
            const zo_vector3d p = g->mHoles[i]->mPosition;
            const zo_vector2d h = WGUtils::Convert3DPositionToScreenPosition(
                g_pMiniGame->mCamera, zo_vector3d(p.x + rise.x, p.y + rise.y, p.z + rise.z));
            const zo_vector2d s = g->mHoleScreenPoints[i];
            boxes[i] = {h.x - 30.0f, s.x + 30.0f, h.y - 25.0f, s.y + 8.0f};
        }
        run.quit();
    };
    run.run();
    ASSERT_EQ(played, 240) << "the game reached its play";
    ASSERT_GT(heads, 0) << "moles came out";
    ASSERT_LT(rise.y, 0.0f) << "a head rose above its hole";
    for (int i = 0; i < MiniGameWhackAMole::kHoleCount; i++) {
        const Box &a = boxes[i];
        SCOPED_TRACE("hole " + std::to_string(i) + ": " + std::to_string(a.left) + ".." +
                     std::to_string(a.right) + " x " + std::to_string(a.top) + ".." +
                     std::to_string(a.bottom));
        EXPECT_GE(a.left, 0.0f);
        EXPECT_LE(a.right, 256.0f);
        EXPECT_GE(a.top, 0.0f);
        EXPECT_LE(a.bottom, 256.0f);
        // rows of three: holes 0 to 2, 3 to 5, 6 to 8
        for (int j = i + 1; j < (i / 3 + 1) * 3; j++)
            EXPECT_FALSE(overlap(a, boxes[j]))
                << "with hole " << j << ": " << boxes[j].left << ".." << boxes[j].right << " x "
                << boxes[j].top << ".." << boxes[j].bottom;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Disc, MoleView, testing::Values(
    MoleLevel{"Bronze", 1, 0},
    MoleLevel{"Silver", 1, 1},
    MoleLevel{"Gold", 1, 2},
    MoleLevel{"TwoPlayers", 2, 0}),
    [](const testing::TestParamInfo<MoleLevel> &info) { return std::string(info.param.name); });
// clang-format on
