// Every mini-game of the built disc prints its instructions screen: a game mode draws
// only with the fonts its own list loads (the parent's go with the parent's unload), so a
// game whose level file names no font list shows its screens without a letter. The
// title's rows must show the title's green once the screen is up.
#include <gtest/gtest.h>

#include <string>

#include "game/core/ingamescreen.h"
#include "game/core/minigame.h"
#include "tests/support/zo_testgame.h"

namespace
{

struct GameCase {
    int32_t id;
    int32_t gameplayMode;
    const char *name;
};

} // namespace

TEST(InstructionText, EveryGameScreenPrintsItsTitle)
{
    const GameCase cases[] = {{0, 1, "butterfly catching"},  {0, 2, "butterfly catching, two"},
                              {1, 1, "whack-a-mole"},        {2, 1, "fruit harvesting"},
                              {3, 1, "garden hose"},         {4, 1, "snowman making"},
                              {4, 2, "snowman making, two"}, {5, 1, "water bomb fight"},
                              {6, 1, "snowball fight"},      {7, 1, "dowsing"},
                              {7, 2, "dowsing, two"},        {8, 1, "kitchen garden"},
                              {9, 1, "scarecrow crafting"}};
    for (const GameCase &c : cases) {
        SCOPED_TRACE(c.name);
        zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, c.id, 600, 0, c.gameplayMode));
        int32_t shownFor = 0, titleGreen = -1;
        run.onFrame = [&](int32_t) {
            MiniGame *g = zotest::runningMode();
            InGameScreenManager *screens = g ? g->GetInGameScreenManager() : nullptr;
            if (!screens || screens->GetScreenType() != InGameScreen::eInstructions)
                return;
            // the screen fades in over its first frames
            if (++shownFor < 40)
                return;
            titleGreen = zotest::shownColourPermille(0.10f, 0.16f, 104, 152, 32, 8);
            run.quit();
        };
        run.run();
        ASSERT_GE(shownFor, 40) << "the instructions screen came up";
        EXPECT_GT(titleGreen, 100) << "the title's letters show (" << titleGreen << "/1000)";
    }
}
