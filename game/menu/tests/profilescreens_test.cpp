// The single-player road on the disc's screen files: the slot buttons by profile (the
// delete captions inside their buttons), the delete confirmation (yes re-initialises
// and saves, no changes nothing), the new profile typed on the keyboard with its
// avatar, and the two-player character screen's go.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/wg_button.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_sprite.h"
#include "game/core/character.h"
#include "game/core/controllerstatus.h"
#include "game/core/dizozegame.h"
#include "game/core/gameglobals.h"
#include "game/core/profile.h"
#include "game/core/tests/world_fixture.h"
#include "game/menu/charselect.h"
#include "game/menu/charselectmulti.h"
#include "game/menu/dizozemenu.h"
#include "game/menu/keyboard.h"
#include "game/menu/profilechoose.h"
#include "game/menu/profiledelete.h"
#include "game/menu/profilenew.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testsupport.h"

// Holds one loaded menu and at most one screen on it. The tests send events straight to the
// widgets and call Update themselves, so nothing advances between two lines of a test unless the
// test asks for it.
class ProfileScreensTest : public WorldTest
{
protected:
    DizozeMenu *menu = nullptr;
    // Owned by the fixture: show() replaces it and TearDown deletes the last one.
    DizozeMenuScreen *screen = nullptr;

    void SetUp() override
    {
        WorldTest::SetUp();
        addBannerPictures();
        // the built disc (screens, keyboard, fonts, the menu's lists) under the test's files
        std::filesystem::copy(ZO_TEST_GAMEDISC, driver.platform().disc(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        // Written after the copy, so that these small definitions replace the ones the disc may
        // have brought. Every garden character then uses the same boy model.
        for (int i = 0; i < DizozeGame::eNbGardenCharacter; i++)
            addDiscFile(DizozeGame::GetCharacterFile(i).getstrbuffer(),
                        "Name(\"Boy\")\nModel(\"models/boy.mdl\")\n");
        // A static flag that outlives the fixture. It is cleared here and again in TearDown, so a
        // test that connects player two cannot change the next one.
        ComplementaryControllerErrorManager::mPlayerTwoConnected = false;
        menu = new DizozeMenu;
        // profiles from flash memory, the avatars and the disc's sprite sets, sounds, fonts
        menu->Load();
        // The list may hold null entries, which are skipped.
        for (Character *c : menu->GetCharacterList())
            if (c)
                c->InitActor();
    }

    void TearDown() override
    {
        // The screen goes first because it was built on the menu pointer. Deleting null is
        // harmless when a test showed no screen.
        delete screen;
        // The menu is still null if SetUp stopped before creating it. Otherwise it is unloaded and
        // cleared before it is deleted.
        if (menu) {
            menu->Unload();
            menu->Clear();
            delete menu;
        }
        ComplementaryControllerErrorManager::mPlayerTwoConnected = false;
        WorldTest::TearDown();
    }

    // Replaces the current screen with a new one of type S. The old screen is deleted first, so
    // pointers to it or its widgets must not be used after this call. The new one is stored before
    // CreateScreens runs, so TearDown can free it even if a check fails there.
    template <class S> S *show()
    {
        delete screen;
        S *s = new S(menu);
        screen = s;
        s->CreateScreens();
        return s;
    }

    static ProfileManager *profiles() { return ProfileManager::getinstance(); }

    // A full click, press then release, for buttons that act on the release. The events go
    // directly to the widget without any pointer test. A null widget fails the test, but only this
    // helper returns early.
    static void release(WGWidget *w)
    {
        ASSERT_NE(w, nullptr);
        w->OnEvent(WG_EVENT_PRESS, WGInput::A);
        w->OnEvent(WG_EVENT_RELEASE, WGInput::A);
    }

    // Three named profiles, saved.
    void threeProfiles()
    {
        const char *names[] = {"Anna", "Ben", "Cleo"};
        for (int s = 0; s < 3; s++) {
            profiles()->GetProfile(s)->SetName(names[s]);
            // Avatars 3, 4 and 5, so each slot's record differs in more than its name.
            profiles()->GetProfile(s)->mAvatar = s + 3;
        }
        profiles()->Save();
    }

    // Reads one slot's bytes from the save file afresh on each call. Records follow one another
    // from byte 20, so slot 1 starts at 20 + RecordSize. The file must already have been saved, or
    // the range would lie outside the bytes read.
    zotest::bytes record(int slot)
    {
        const zotest::bytes file = zotest::readFile(flashFile("GARD.sav"));
        const size_t at = 20 + (size_t)slot * Profile::RecordSize;
        return zotest::bytes(file.begin() + (long)at,
                             file.begin() + (long)at + Profile::RecordSize);
    }
};

TEST_F(ProfileScreensTest, SlotsShowTheirProfilesAndChoosingActsOnTheRelease)
{
    // Only slot 1 gets a name, and only in memory. Slots 0 and 2 stay empty, which gives one
    // selector of each kind to compare.
    profiles()->GetProfile(1)->SetName("Ben");
    auto *choose = show<DizozeMenuScreenProfileChoose>();
    ASSERT_EQ(choose->GetProfileCount(), 3);
    DizozeMenuHelperProfileSelector *empty = choose->GetSelector(0), *used = choose->GetSelector(1);
    ASSERT_NE(empty->GetDeleteButton(), nullptr);
    EXPECT_FALSE(empty->GetDeleteButton()->IsVisible());
    EXPECT_FALSE(empty->GetDeleteButton()->IsEnabled());
    EXPECT_TRUE(used->GetDeleteButton()->IsVisible());
    std::u16string shown;
    for (const unsigned short *t = used->GetCreateButton()->GetText(); t && *t; t++)
        shown += (char16_t)*t;
    EXPECT_EQ(shown, u"Ben") << "a used slot shows the name as typed";

    // an empty slot's delete never opens the confirmation; its create leads to screen 6
    release(empty->GetDeleteButton());
    // The events reach the hidden button all the same, so it is the handling behind it that must
    // ignore them.
    EXPECT_FALSE(menu->IsChangePending());
    release(empty->GetCreateButton());
    EXPECT_EQ(profiles()->GetCurrentProfile(), profiles()->GetProfile(0));
    // The change is only pending, because the menu itself is not updated. That is why the same
    // screen can go on and take the delete click next, which replaces the pending screen.
    EXPECT_EQ(menu->GetNextScreenId(), DizozeMenu::eScreenProfileNew);
    // a used slot's delete leads to screen 9; its create starts the garden once
    release(used->GetDeleteButton());
    EXPECT_EQ(menu->GetNextScreenId(), DizozeMenu::eScreenConfirmDelete);
    EXPECT_EQ(profiles()->GetCurrentProfile(), profiles()->GetProfile(1));
    // Press and release are sent apart here, with an Update between them, to show that the press
    // alone chooses nothing.
    used->GetCreateButton()->OnEvent(WG_EVENT_PRESS, WGInput::A);
    EXPECT_FALSE(used->Update()) << "chosen on the release";
    used->GetCreateButton()->OnEvent(WG_EVENT_RELEASE, WGInput::A);
    EXPECT_TRUE(used->Update());
    // Set to the wrong mode on purpose, so that the check below proves the screen sets single
    // player itself.
    GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::eMultiPlayer);
    choose->Update();
    EXPECT_EQ(GameGlobals::getinstance()->GetGameplayMode(), MiniGameMode::eSinglePlayer);
    EXPECT_EQ(menu->GetRequest(), MiniGame::eRequestStartChild);
}

TEST_F(ProfileScreensTest, DeleteCaptionsStayInsideTheirButtonsBorder)
{
    threeProfiles();
    auto *choose = show<DizozeMenuScreenProfileChoose>();
    WGSprite *sprite = WGSpriteSetManager::getinstance()->GetSprite((char *)"btn_delete");
    ASSERT_NE(sprite, nullptr);
    for (int s = 0; s < 3; s++) {
        SCOPED_TRACE(s);
        WGButton *button = choose->GetSelector(s)->GetDeleteButton();
        ASSERT_NE(button, nullptr);
        WGLabel *caption = button->GetLabelWidget();
        ASSERT_NE(caption, nullptr);
        // the border is one texel of the button's picture, stretched to the button; the
        // caption's line is as tall as its font
        const float bordery = button->GetHeight() / float(sprite->GetHeight());
        const zo_vector2d size = caption->GetCurrentCharSize();
        ASSERT_GT(size.y, 0.0f);
        EXPECT_GE(caption->GetY(), button->GetY() + bordery);
        EXPECT_LE(caption->GetY() + size.y, button->GetY() + button->GetHeight() - bordery);
        // the caption sits in the lower part, the delete button beside its create button
        EXPECT_GT(caption->GetY(), button->GetY() + button->GetHeight() / 2.0f);
        WGButton *create = choose->GetSelector(s)->GetCreateButton();
        // The middles of the two buttons are compared, not their tops, so they may differ in
        // height. One unit of difference is allowed.
        EXPECT_NEAR(button->GetY() + button->GetHeight() / 2.0f,
                    create->GetY() + create->GetHeight() / 2.0f, 1.0f);
    }
}

TEST_F(ProfileScreensTest, ProfileCountIsKeptToTheThreeSlots)
{
    const std::string base = "SCREEN_NAME(\"ScreenProfileChoose\")\nWIDGET_COUNT(\"0\")\n";
    struct Case {
        const char *count;
        // The fraction is cut off (2.9 gives 2), 7 is limited to the three slots, and a negative
        // count or one that is not a number gives 0.
        int expected;
    } cases[] = {{"2.9", 2}, {"7", 3}, {"-1", 0}, {"x", 0}};
    for (const Case &c : cases) {
        // The screen's own file is replaced before each show(), because the count is read while
        // the screen is being created. WIDGET_COUNT is 0, so the file supplies no widgets.
        driver.platform().addDiscFile(DizozeMenuScreenProfileChoose::ConfigPath,
                                      base + "PROFILE_COUNT(\"" + c.count + "\")\n");
        auto *choose = show<DizozeMenuScreenProfileChoose>();
        EXPECT_EQ(choose->GetProfileCount(), c.expected) << c.count;
        // no button on this screen: nothing can be chosen, nothing crashes
        EXPECT_EQ(choose->GetSelector(0) ? choose->GetSelector(0)->GetCreateButton() : nullptr,
                  nullptr);
        choose->Update();
    }
}

TEST_F(ProfileScreensTest, DeleteYesReinitialisesTheSlotAndNoKeepsIt)
{
    threeProfiles();
    // Taken after the save, so that later comparisons are against bytes that were really in the
    // file.
    const zotest::bytes before0 = record(0), before1 = record(1), before2 = record(2);

    // no: nothing changes, the slot stays current
    profiles()->SetCurrentProfile(1);
    auto *confirm = show<DizozeMenuScreenConfirmDelete>();
    release(confirm->GetNoButton());
    EXPECT_EQ(menu->GetNextScreenId(), DizozeMenu::eScreenProfileChoose);
    EXPECT_EQ(record(1), before1);
    EXPECT_EQ(profiles()->GetCurrentProfile(), profiles()->GetProfile(1));
    EXPECT_TRUE(profiles()->IsProfileCreated(1));

    // yes: slot 1 reads "?", the others are byte-identical
    release(confirm->GetYesButton());
    EXPECT_FALSE(profiles()->IsProfileCreated(1));
    // Fetched again after the deletion instead of using an earlier pointer, and checked to be the
    // current profile as well.
    Profile *fresh = profiles()->GetProfile(1);
    EXPECT_EQ(profiles()->GetCurrentProfile(), fresh);
    EXPECT_STREQ(fresh->GetSlotLabel(), "SLOT1");
    EXPECT_EQ(fresh->mSlot, 1);
    EXPECT_EQ(record(0), before0);
    EXPECT_EQ(record(2), before2);
    const zotest::bytes after1 = record(1);
    EXPECT_NE(after1, before1);
    // The name is a single question mark followed by the terminating zero, so nothing of "Ben" can
    // be read after it.
    EXPECT_EQ(after1[Profile::OffName], '?');
    EXPECT_EQ(after1[Profile::OffName + 1], 0);

    // a slot outside the three: the message, nothing saved
    const zotest::bytes file = zotest::readFile(flashFile("GARD.sav"));
    DizozeMenuScreenConfirmDelete::DeleteAndInitializeProfile(3);
    EXPECT_TRUE(zotest::consoleSaw("Invalid id number in deleteandinit savegame "))
        << zotest::consoleText();
    EXPECT_EQ(zotest::readFile(flashFile("GARD.sav")), file);
}

TEST_F(ProfileScreensTest, NewProfileSavesTheTypedNameAndAvatar)
{
    // The typed name goes into the current profile, so slot 0 is chosen before the screen is
    // shown.
    profiles()->SetCurrentProfile(0);
    auto *fresh = show<DizozeMenuScreenProfileNew>();
    DizozeMenuHelperKeyboard *keyboard = fresh->GetKeyboard();
    ASSERT_NE(keyboard, nullptr);
    ASSERT_EQ(keyboard->GetKeyCount(0), 36);
    WGScreen *s = fresh->GetScreen();
    // Keys act on the press, so no release is sent, unlike the fixture's release().
    auto press = [](WGWidget *w) {
        ASSERT_NE(w, nullptr);
        w->OnEvent(WG_EVENT_PRESS, WGInput::A);
    };
    // three spaces: refused, the screen stays
    for (int i = 0; i < 3; i++)
        press(keyboard->GetSpaceButton());
    // A name of spaces only counts as no name. Go returns false, the state stays at editing, and
    // the save file, which this test has not created yet, must still be missing.
    EXPECT_FALSE(fresh->Go());
    EXPECT_EQ(fresh->GetState(), DizozeMenuScreenProfileNew::eEditing);
    EXPECT_FALSE(zotest::fileExists(flashFile("GARD.sav")));
    // Takes the three spaces out again. If they stayed, the text would be five characters long and
    // the length check below would fail.
    for (int i = 0; i < 3; i++)
        press(keyboard->GetDeleteButton());

    // caps, a, caps, b; the avatar stepped twice
    press(keyboard->GetCapsLockButton());
    press(s->GetWidgetByName("keyb_0"));
    press(keyboard->GetCapsLockButton());
    press(s->GetWidgetByName("keyb_1"));
    fresh->GetSelector()->NextCharacter();
    fresh->GetSelector()->NextCharacter();
    ASSERT_EQ(keyboard->GetTextLength(), 2u);
    ASSERT_TRUE(fresh->Go());
    EXPECT_EQ(fresh->GetState(), DizozeMenuScreenProfileNew::eDone);
    const zotest::bytes slot0 = record(0);
    // Built from a plain pointer, so the string ends at the first zero in the record. This checks
    // that the saved name is terminated as well as spelled right.
    EXPECT_EQ(std::string((const char *)&slot0[Profile::OffName]), "Ab");
    EXPECT_EQ(zotest::bytes(slot0.begin() + Profile::OffNameMode,
                            slot0.begin() + Profile::OffNameMode + 4),
              (zotest::bytes{0, 0, 0, 0}))
        << "mode 0";
    EXPECT_EQ(zotest::bytes(slot0.begin() + 2104, slot0.begin() + 2108),
              (zotest::bytes{0, 0, 0, 2}));
    // the next frame starts the garden, once
    fresh->Update();
    EXPECT_EQ(menu->GetRequest(), MiniGame::eRequestStartChild);
    EXPECT_EQ(fresh->GetState(), DizozeMenuScreenProfileNew::eStarted);
}

TEST_F(ProfileScreensTest, TwoPlayerGoNeedsTheSecondRemote)
{
    auto *multi = show<DizozeMenuScreenMultiCharacter>();
    // The two players begin on different characters, 0 and 2, which are also the values that a
    // successful Go must store.
    EXPECT_EQ(multi->GetSelector(1)->GetCurrentIndex(), 0);
    EXPECT_EQ(multi->GetSelector(2)->GetCurrentIndex(), 2);
    GameGlobals *globals = GameGlobals::getinstance();
    // Values that differ from both selectors, so a refused Go that had already written its choice
    // would be noticed.
    globals->mPlayerOneCharacter = 5;
    globals->mPlayerTwoCharacter = 6;
    EXPECT_FALSE(multi->Go());
    EXPECT_FALSE(menu->IsChangePending());
    EXPECT_EQ(globals->mPlayerOneCharacter, 5);
    // Only this flag changes between the two calls, so it alone accounts for the different answer.
    ComplementaryControllerErrorManager::mPlayerTwoConnected = true;
    EXPECT_TRUE(multi->Go());
    EXPECT_EQ(globals->mPlayerOneCharacter, 0);
    EXPECT_EQ(globals->mPlayerTwoCharacter, 2);
    EXPECT_EQ(menu->GetNextScreenId(), DizozeMenu::eScreenMultiGame);
}
