// The avatar chooser (game mode 11) over the sixteen avatars: a winter profile starts on
// the first winter avatar, go takes the selector's avatar on the press and ends with
// (0, 0), whose handling saves "GARD"; back keeps the avatar; the factory makes it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/kernel/zo_sys.h"
#include "framework/wg_screen.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/dizozegame.h"
#include "game/core/events.h"
#include "game/core/profile.h"
#include "game/core/tests/world_fixture.h"
#include "game/menu/avatarchooser.h"
#include "game/menu/charselect.h"
#include "game/menu/menuleafbutton.h"
#include "tests/support/zo_testsupport.h"

namespace
{

// Drives the avatar chooser the way a hosting game would and watches three results: the current
// profile's avatar, the save file and the end events. The fixture's start() loads the chooser,
// makes its screens, binds the actors and starts it; the tests then feed events straight into its
// buttons and call Update. EndSeen copies each end event's two results into the fixture's ends
// vector. TearDown unloads, clears and deletes a chooser that a test has left behind.
struct EndSeen : EventDispatcher::EventListener {
    // Borrowed from the fixture, which must outlive the listener.
    std::vector<std::pair<int, int>> *ends;
    explicit EndSeen(std::vector<std::pair<int, int>> *e) : ends(e) {}
    int OnEventMiniGameEnd(const Event &event) override
    {
        auto &args = static_cast<EventArgsMiniGameEnd &>(event.Args());
        ends->push_back({args.mFirstResult, args.mSecondResult});
        return 0;
    }
};

} // namespace

class AvatarChooserTest : public WorldTest
{
protected:
    MiniGameAvatarChooser *chooser = nullptr;
    std::vector<std::pair<int, int>> ends;

    void SetUp() override
    {
        WorldTest::SetUp();
        addBannerPictures();
        // Each avatar gets the same small definition under its own path, so all of them load and
        // only the index tells them apart.
        for (int i = 0; i < DizozeGame::eNbGardenCharacter; i++)
            addDiscFile(DizozeGame::GetCharacterFile(i).getstrbuffer(),
                        "Name(\"Boy\")\nModel(\"models/boy.mdl\")\n");
        addDiscFile(MiniGameAvatarChooser::ScreenPath, "Player1SelectorPosition(\"128,150\")\n");
        Profile *p = ProfileManager::getinstance()->GetCurrentProfile();
        // The saved avatar 9 differs from index 8, where the winter selector starts, so merely
        // showing the chooser cannot be mistaken for a saved choice.
        p->mSeason = 1;
        p->mAvatar = 9;
    }

    void TearDown() override
    {
        // Null when a test never started a chooser or has already deleted it.
        if (chooser) {
            chooser->Unload();
            chooser->Clear();
            delete chooser;
        }
        // The base fixture goes last, since the chooser was loaded into the world it set up.
        WorldTest::TearDown();
    }

    // Loaded, screens made, actors bound and started, as the hosting game runs it.
    void start()
    {
        chooser = new MiniGameAvatarChooser(MiniGameMode::eSinglePlayer);
        // Added before Start so that no end event can be missed.
        chooser->AddListener(new EndSeen(&ends));
        chooser->Load();
        chooser->CreateScreens("");
        // The list may hold null for an avatar that did not load. Binding comes after Load, which
        // fills the list.
        for (Character *c : chooser->GetCharacterList())
            if (c)
                c->InitActor();
        chooser->Start();
        chooser->Init();
    }

    static int avatar() { return ProfileManager::getinstance()->GetCurrentProfile()->mAvatar; }
};

TEST_F(AvatarChooserTest, GoTakesTheShownAvatarOnThePressAndSaves)
{
    start();
    ASSERT_EQ(chooser->GetCharacterList().size(), 16u);
    DizozeMenuHelperCharacterSelector *s = chooser->GetSelector();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetCurrentIndex(), 8) << "a winter profile sees the winter avatars";
    s->NextCharacter();
    // Two steps are needed, 8 to 9 to 10: after one step the shown avatar would equal the saved 9,
    // and a write could not be told from no write.
    s->NextCharacter();
    ASSERT_NE(chooser->GetGoButton(), nullptr);
    chooser->GetGoButton()->OnEvent(WG_EVENT_RELEASE, WGInput::A);
    chooser->Update();
    EXPECT_EQ(avatar(), 9) << "a release does nothing";
    EXPECT_FALSE(zotest::fileExists(flashFile("GARD.sav")));
    // any button's press
    chooser->GetGoButton()->OnEvent(WG_EVENT_PRESS, WGInput::B);
    // Checked before the next Update, which shows that the press event itself stores the avatar.
    EXPECT_EQ(avatar(), 10);
    // Update runs twice so that a repeated end event would show up as a second pair in ends.
    chooser->Update();
    chooser->Update();
    EXPECT_EQ(ends, (std::vector<std::pair<int, int>>{{0, 0}})) << "ended once";
    const zotest::bytes file = zotest::readFile(flashFile("GARD.sav"));
    // An ASSERT, because the iterators below would run past the end of a shorter file. The first
    // profile record starts at byte 20, so the avatar fills bytes 2124 to 2127.
    ASSERT_EQ(file.size(), 6500u);
    // the current profile is slot 0: its avatar at 2104, big-endian
    EXPECT_EQ(zotest::bytes(file.begin() + 20 + 2104, file.begin() + 20 + 2108),
              (zotest::bytes{0, 0, 0, 10}));
    EXPECT_EQ(chooser->GetMiniGameId(), 11);
}

TEST_F(AvatarChooserTest, BackKeepsTheAvatar)
{
    start();
    chooser->GetSelector()->NextCharacter();
    ASSERT_NE(chooser->GetBackButton(), nullptr);
    chooser->GetBackButton()->OnEvent(WG_EVENT_PRESS, WGInput::A);
    chooser->Update();
    EXPECT_EQ(avatar(), 9);
    // Only the number of end events is checked here, not their results.
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(AvatarChooserTest, TheFactoryMakesItAndItGoesOnceAfterClear)
{
    MiniGame *made = CoreGame::CreateMiniGame(MiniGameAvatarChooser::Id, 0);
    ASSERT_NE(dynamic_cast<MiniGameAvatarChooser *>(made), nullptr);
    EXPECT_EQ(made->GetMiniGameId(), 11);
    // This one is deleted without ever being loaded, so the destructor must cope with that state
    // as well.
    delete made;

    // cleared, then deleted: the main screen is deleted once
    start();
    chooser->Unload();
    chooser->Clear();
    // Clear must leave the pointer null, or the destructor would delete the same screen again.
    EXPECT_EQ(chooser->mMainScreen, nullptr);
    delete chooser;
    // Keeps TearDown from unloading and deleting the chooser a second time.
    chooser = nullptr;
}
