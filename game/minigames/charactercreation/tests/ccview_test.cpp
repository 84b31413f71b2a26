// Snowman making and scarecrow crafting as the example's camera shows them with the built
// disc's scenes: the camera stands at ground height, so the picture's lower part looks
// under the lawn's plane; the scenery must show ground there, not the empty black past
// its edges.
#include <gtest/gtest.h>

#include "game/minigames/charactercreation/charactercreationgames.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

struct ViewCase {
    int32_t id;
    int32_t gameplayMode;
    const char *name;
};

} // namespace

TEST(CharacterCreationView, TheExampleStandsOverGroundNotOverBlack)
{
    const ViewCase cases[] = {{4, 1, "snowman making"},
                              {4, 2, "snowman making, two"},
                              {9, 1, "scarecrow crafting"},
                              {9, 2, "scarecrow crafting, two"}};
    for (const ViewCase &c : cases) {
        SCOPED_TRACE(c.name);
        zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, c.id, 900, 0, c.gameplayMode));
        int32_t shownFor = 0, black = -1, lit = -1;
        run.onFrame = [&](int32_t frame) {
            auto *g = zotest::runningModeAs<MiniGameCharacterCreation>();
            // A on the instructions' right leaf now and then starts the example
            const bool press =
                g && g->mGameState == MiniGame::eStateScreen && frame % 40 >= 20 && frame % 40 < 22;
            for (int r = 0; r < c.gameplayMode; r++)
                zotest::GameRun::setRemote(r, 203.5f, 225.0f, press ? uint32_t(SDK_REMOTE_A) : 0u);
            if (!g || g->mStep != MiniGameCharacterCreation::eStepExample ||
                g->GetExample().GetState() != Example::eShown || ++shownFor < 5)
                return;
            black = zotest::shownColourPermille(0.70f, 1.0f, 0, 0, 0, 8);
            lit = zotest::shownLitPermille(0.70f, 1.0f);
            run.quit();
        };
        run.run();
        ASSERT_GE(shownFor, 5) << "the example came up";
        EXPECT_LT(black, 20) << "black share of the lower rows (/1000)";
        EXPECT_GT(lit, 980) << "lit share of the lower rows (/1000)";
    }
}
