// The mode factory's mini-games and the level each is made at: the level the result
// screen records as the medal.
#include <gtest/gtest.h>

#include <memory>

#include "game/core/coregame.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"
#include "game/core/tests/game_fixture.h"

using ModeFactory = GameTest;

TEST_F(ModeFactory, EveryMiniGameReportsTheLevelItWasMadeAt)
{
    // two players included: a mode that plays a two-player file still reports the level
    // it was asked for
    for (MiniGameMode::Mode players : {MiniGameMode::eSinglePlayer, MiniGameMode::eMultiPlayer}) {
        GameGlobals::getinstance()->SetGameplayMode(players);
        for (int id = 0; id <= 9; id++) {
            for (int level = 0; level <= 2; level++) {
                SCOPED_TRACE(testing::Message()
                             << "id " << id << " level " << level << " players " << int(players));
                std::unique_ptr<MiniGame> mode(CoreGame::CreateMiniGame(id, level));
                ASSERT_NE(mode, nullptr);
                EXPECT_EQ(mode->GetMiniGameId(), id);
                EXPECT_EQ(mode->GetDifficultyLevel(), level);
            }
        }
    }
    // the menus, the garden and the modes without levels stay at 0
    for (int id : {-2, -1, 10, 11, 12}) {
        std::unique_ptr<MiniGame> mode(CoreGame::CreateMiniGame(id, 2));
        ASSERT_NE(mode, nullptr) << id;
        EXPECT_EQ(mode->GetDifficultyLevel(), 0) << id;
    }
}
