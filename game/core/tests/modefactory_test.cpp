// The mode factory's mini-games and the level each is made at: the level the result
// screen records as the medal.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "game/core/coregame.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"
#include "game/core/minigameid.h"
#include "game/core/tests/game_fixture.h"
#include "tests/support/zo_testsupport.h"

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

TEST_F(ModeFactory, EveryMiniGameNamesItselfFromItsIdentityRow)
{
    // a title of its own, both objectives, an instructions file of the built disc and
    // music; the mode the factory makes answers its row
    std::set<std::string> titles;
    for (int id = eGameButterfly; id <= eGameScarecrow; id++) {
        const MiniGameIdentity &row = MiniGameIdentityOf(MiniGameId(id));
        SCOPED_TRACE(testing::Message() << "id " << id << " " << row.titleId);
        EXPECT_EQ(row.id, id);
        EXPECT_TRUE(titles.insert(row.titleId).second) << "a title used twice";
        EXPECT_STRNE(row.objectiveSolo, "");
        EXPECT_STRNE(row.objectiveTwo, row.objectiveSolo);
        EXPECT_STRNE(row.music, "");
        EXPECT_TRUE(row.onePlayer && row.twoPlayers);
        EXPECT_FALSE(
            zotest::readFile(std::string(ZO_TEST_GAMEDISC) + "/" + row.instructions).empty());
        std::unique_ptr<MiniGame> mode(CoreGame::CreateMiniGame(id, 0));
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(&mode->GetIdentity(), &row);
        EXPECT_STREQ(mode->GetGameTitleId(), row.titleId);
        EXPECT_STREQ(mode->GetIntructionCfgPath(), row.instructions);
        EXPECT_STREQ(mode->GetObjectiveId(true), row.objectiveSolo);
        EXPECT_STREQ(mode->GetObjectiveId(false), row.objectiveTwo);
    }
    // an id without a row answers the base's: no id, no texts
    const MiniGameIdentity &none = MiniGameIdentityOf(MiniGameId(42));
    EXPECT_EQ(none.id, eGameNone);
    EXPECT_STREQ(none.titleId, "");
    EXPECT_STREQ(none.instructions, "");
}
