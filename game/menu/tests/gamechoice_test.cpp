// The party's game choice screen on the disc's layout: positions and mini-game ids, the
// first button disabled, highlighting, the title kept on the screen, the random choice
// that never repeats the highlighted game, and starts only with the second remote.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/kernel/zo_sys.h"
#include "framework/we_picture.h"
#include "framework/wg_button.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_sprite.h"
#include "game/core/controllerstatus.h"
#include "game/core/gameglobals.h"
#include "game/core/tests/world_fixture.h"
#include "game/menu/dizozemenu.h"
#include "game/menu/gamechoice.h"
#include "tests/support/zo_testsupport.h"

// Drives the party's game choice screen with the widget events a remote would raise, and reads the
// outcome back from the screen, the menu and the global gameplay mode. SetUp has to put the layout
// file and a made-up sprite set in place before the screen is built from them. A choice takes two
// steps: releasing a button moves the screen's state to 1, and the request is looked for in the
// menu after the next Update. The flag for the second remote is static and outlives a test, so it
// is cleared before and after each one.
class GameChoiceTest : public WorldTest
{
protected:
    DizozeMenu *menu = nullptr;
    DizozeMenuScreenMultiGame *screen = nullptr;

    void SetUp() override
    {
        WorldTest::SetUp();
        const std::string disc = ZO_TEST_GAMEDISC;
        // The layout comes from the disc folder but is registered under ConfigPath, the same path
        // the screen uses, so the positions checked below are those of the disc's own layout.
        driver.platform().addDiscFile(
            DizozeMenuScreenMultiGame::ConfigPath,
            zotest::readFile(disc + "/" + DizozeMenuScreenMultiGame::ConfigPath));
        // the party pictures, as data
        std::string set = "SpriteCount(\"11\")\nTextureSize(\"256\")\nTextureName(\"party\")\n";
        // The bound is inclusive: indices 0 to 10 give eleven names, which must agree with the
        // SpriteCount of 11 above. The sprites share one rectangle because the tests compare
        // names, not areas.
        for (int i = 0; i <= 10; i++)
            set += "SpriteName" + std::to_string(i) + "(\"" +
                   DizozeMenuScreenMultiGame::mMinigameSpriteName[i] + "\")\nSprite" +
                   std::to_string(i) + "(\"0,0,64,48\")\n";
        driver.platform().addDiscFile("sets/party.cfg", set);
        WGSpriteSetManager::getinstance()->LoadSpriteSet((char *)"sets/party.cfg", nullptr);
        ComplementaryControllerErrorManager::mPlayerTwoConnected = false;
        menu = new DizozeMenu;
        screen = new DizozeMenuScreenMultiGame(menu);
        screen->CreateScreens();
    }

    void TearDown() override
    {
        // The screen was built with a pointer to the menu, so it is deleted while the menu still
        // exists, and both go before the world is torn down.
        delete screen;
        delete menu;
        ComplementaryControllerErrorManager::mPlayerTwoConnected = false;
        WorldTest::TearDown();
    }

    WGButton *game(int i) { return screen->GetGameButton(i); }

    // The ASSERT leaves only this helper: with a null widget the test is marked failed but its
    // body runs on.
    static void release(WGWidget *w)
    {
        ASSERT_NE(w, nullptr);
        w->OnEvent(WG_EVENT_PRESS, WGInput::A);
        w->OnEvent(WG_EVENT_RELEASE, WGInput::A);
    }
};

TEST_F(GameChoiceTest, PositionsNameTheirGamesAndTheFirstStartsDisabled)
{
    // position -> mini-game id, and the shared teasers
    const int ids[10] = {1, 2, 3, 0, 4, 9, 8, 7, 6, 5};
    // An array position is not a game id: position 0 holds id 1 and position 3 holds id 0. The
    // message counts from 1, so position 0 is reported as Minigame1.
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(DizozeMenuScreenMultiGame::mMinigameIndex[i], ids[i]) << i;
        EXPECT_NE(game(i), nullptr) << "Minigame" << i + 1;
    }
    EXPECT_STREQ(DizozeMenuScreenMultiGame::mMinigameTeaser[4],
                 DizozeMenuScreenMultiGame::mMinigameTeaser[5]);
    EXPECT_STREQ(DizozeMenuScreenMultiGame::mMinigameTeaser[8],
                 DizozeMenuScreenMultiGame::mMinigameTeaser[9]);
    EXPECT_EQ(screen->GetSelected(), 0);
    // The button of the highlighted game is the disabled one, and position 0 is highlighted from
    // the start.
    EXPECT_FALSE(game(0)->IsEnabled());
    EXPECT_STREQ(screen->GetPictureSprite(), "WM");
    ASSERT_NE(screen->GetPicture(), nullptr);
    EXPECT_FLOAT_EQ(screen->GetPicture()->GetCenterPosition().x, 192.0f);
    EXPECT_FLOAT_EQ(screen->GetPicture()->GetCenterPosition().y, 154.5f);

    // pointing at a game highlights it and enables the one before
    game(3)->OnEvent(WG_EVENT_ENTER, WGInput::A);
    EXPECT_EQ(screen->GetSelected(), 3);
    EXPECT_STREQ(screen->GetPictureSprite(), "BF");
    EXPECT_TRUE(game(0)->IsEnabled());
    auto *title = dynamic_cast<WGLabel *>(screen->GetScreen()->GetWidgetByName("GameTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_GE(title->GetX(), 2.0f - 3.0f) << "the title stays on the screen";
    // The title is centred on 71 but its left edge is held at 2, and then 3 is taken off. A width
    // of 100 gives 71 - 50 - 3 = 18; a width of 160 would give -9, is raised to 2 and ends at -1.
    EXPECT_FLOAT_EQ(title->GetX(), std::max(71.0f - title->GetWidth() / 2.0f, 2.0f) - 3.0f);
    auto *teaser = dynamic_cast<WGLabel *>(screen->GetScreen()->GetWidgetByName("GameTeaser"));
    ASSERT_NE(teaser, nullptr);
    EXPECT_FLOAT_EQ(teaser->GetX(), 192.0f - teaser->GetWidth() / 2.0f - 3.0f);

    // the random entry shows its own picture but leaves the selection
    game(3)->OnEvent(WG_EVENT_EXIT, WGInput::A);
    screen->GetRandomButton()->OnEvent(WG_EVENT_ENTER, WGInput::A);
    EXPECT_STREQ(screen->GetPictureSprite(), "JC");
    // The selection has to survive the random entry's hover, as it is the game the random draw
    // leaves out.
    EXPECT_EQ(screen->GetSelected(), 3);
}

TEST_F(GameChoiceTest, StartingNeedsTheSecondRemote)
{
    release(game(0)); // disabled: nothing at all
    // Button 1 is enabled, so here it is the missing second remote alone that keeps the state at
    // 0.
    release(game(1));
    screen->Update();
    EXPECT_EQ(screen->GetState(), 0) << "remote 2 disconnected";
    EXPECT_EQ(menu->GetRequest(), MiniGame::eRequestNone);
    release(screen->GetRandomButton());
    EXPECT_EQ(screen->GetState(), 0);

    ComplementaryControllerErrorManager::mPlayerTwoConnected = true;
    // Starts from the single player mode so that the later check for eMultiPlayer shows a change
    // made by the start.
    GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::eSinglePlayer);
    // Position 0 is highlighted and so disabled; without this its release would be ignored, as it
    // was at the top of the test.
    game(0)->SetEnabled(1);
    game(0)->OnEvent(WG_EVENT_ENTER, WGInput::A);
    release(game(0));
    EXPECT_EQ(screen->GetState(), 1);
    screen->Update();
    EXPECT_EQ(GameGlobals::getinstance()->GetGameplayMode(), MiniGameMode::eMultiPlayer);
    EXPECT_EQ(menu->GetRequest(), MiniGame::eRequestStartChild)
        << "id " << DizozeMenuScreenMultiGame::mMinigameIndex[screen->GetSelected()];
    EXPECT_EQ(DizozeMenuScreenMultiGame::mMinigameIndex[screen->GetSelected()], 1);
    screen->Update();
    EXPECT_EQ(screen->GetState(), 2) << "started once";
}

TEST_F(GameChoiceTest, RandomNeverPicksTheHighlightedGame)
{
    // A fixed seed makes the thousand draws the same on each run, so a failure can be repeated.
    zo_sys_initrandom(76);
    screen->HighlightGame(3);
    std::set<int> seen;
    for (int i = 0; i < 1000; i++) {
        const int r = screen->DrawRandomGame();
        ASSERT_NE(r, 3);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 10);
        seen.insert(r);
    }
    // Ten positions less the highlighted one leave nine. With even draws the chance that one of
    // them stays out for 1000 rounds is practically nil.
    EXPECT_EQ(seen.size(), 9u) << "every other game comes up";

    ComplementaryControllerErrorManager::mPlayerTwoConnected = true;
    release(screen->GetRandomButton());
    // The release itself settles the drawn game and moves the state to 1, with no Update in
    // between.
    EXPECT_NE(screen->GetSelected(), 3);
    EXPECT_EQ(screen->GetState(), 1);
}
