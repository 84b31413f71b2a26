// In-game screens over a game mode's HUD screen at 17 ms frames: the manager's types
// and the cursor set-up kept around a screen, widgets read from layouts, the
// instructions' pages (automatic and manual paging, pictures, answers, damaged files)
// and the result screens (the medal record, the teaser lines, the two-player look,
// the points text, continue).
#include "game/core/tests/game_fixture.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/classes/zo_sys.h"
#include "framework/we_picture.h"
#include "framework/wg_app.h"
#include "framework/wg_button.h"
#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_sprite.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_utils.h"
#include "game/core/controllerstatus.h"
#include "game/core/gameglobals.h"
#include "game/core/ingamescreen.h"
#include "game/core/instructionscreen.h"
#include "game/core/minigame.h"
#include "game/core/profile.h"
#include "game/core/resultscreen.h"
#include "game/core/uimanager.h"
#include "platform/sdk/sdk_input.h"

namespace
{

// Seconds per frame. The paging tests multiply frame counts by it, so 294 frames come to about 5
// seconds.
constexpr float kFrame = 0.017f;

// Keeps the low byte of each 16-bit unit, which is enough for plain ASCII. Other characters are
// cut short, but expected texts from localised() go through the same cut and still compare equal.
// A null text gives an empty string.
std::string textOf(const WEUnicodeTextPtr &text)
{
    std::string out;
    for (const unsigned short *p = text; p && *p; p++)
        out.push_back((char)*p);
    return out;
}

// A missing widget and one that is not a label both fail the cast and give the marker text, so a
// comparison fails with a readable message instead of a crash.
std::string textOf(WGWidget *widget)
{
    WGLabel *label = dynamic_cast<WGLabel *>(widget);
    return label ? textOf(label->GetText()) : std::string("<no label>");
}

// Changes the ASCII letters alone, 'a' (97) to 'A' (65) for example, and leaves every other byte
// as it is.
std::string upper(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return s;
}

// Looks the id up in the subtitle table, so the expected texts follow the loaded language data and
// the tests do not spell out the wording.
std::string localised(const char *id)
{
    return textOf(WGSubTitle::getinstance()->GetUnicodeFromID(id));
}

// Every sprite the screens ask for, in one data-only set.
std::string spriteSet()
{
    // The tests compare sprites by name, so a name that a screen asks for has to be listed here to
    // be found.
    const std::vector<std::string> names = {"Player1_Point",
                                            "btn_leafleft",
                                            "btn_leafleft_over",
                                            "btn_leafleft_gray",
                                            "btn_leafright",
                                            "btn_leafright_over",
                                            "btn_leafright_gray",
                                            "Back",
                                            "Obj",
                                            "Obj2",
                                            "Pic0",
                                            "Pic1",
                                            "Pic2",
                                            "OBJECTIVE",
                                            "MedalBronze",
                                            "MedalSilver",
                                            "MedalGold",
                                            "MedalComplete",
                                            "P1_S1_WIN",
                                            "P1_S1_LOSE",
                                            "P3_S1_WIN",
                                            "P3_S1_LOSE",
                                            "Knob",
                                            "LowBatIcon",
                                            "NotConnectedIcon"};
    // The count is taken from the list, so adding a name needs no second edit.
    std::string text = "SpriteCount(\"" + std::to_string(names.size()) +
                       "\")\nTextureSize(\"256\")\nTextureName(\"t\")\n";
    // Entries are numbered from 0, unlike the layouts, whose widgets start at 1. All sprites share
    // one rectangle because no test looks at their pixels.
    for (size_t i = 0; i < names.size(); i++)
        text += "SpriteName" + std::to_string(i) + "(\"" + names[i] + "\")\nSprite" +
                std::to_string(i) + "(\"0,0,16,16\")\n";
    return text;
}

// Holds the five widgets the instructions screen takes from its layout. There is no "playButton"
// among them, yet the manager test finds one on the HUD: the screen adds that itself. The page
// buttons' names matter, since the tests look them up by name.
const char k_instructionLayout[] = "WIDGET_COUNT(\"5\")\n"
                                   "Type_1(\"Image\")\nName_1(\"InGameScreenBackground\")\n"
                                   "Position_1(\"8,8\")\nDimension_1(\"240,240\")\n"
                                   "SpriteName_1(\"Back\")\n"
                                   "Type_2(\"Label\")\nName_2(\"Title\")\nPosition_2(\"20,24\")\n"
                                   "FontName_2(\"FontTitle\")\nFontSize_2(\"20,20\")\n"
                                   "Type_3(\"Label\")\nName_3(\"TutorialPosition\")\n"
                                   "Position_3(\"118,186\")\n"
                                   "Type_4(\"Button\")\nName_4(\"PreviousTuto\")\n"
                                   "Position_4(\"88,180\")\nDimension_4(\"18,18\")\n"
                                   "Type_5(\"Button\")\nName_5(\"NextTuto\")\n"
                                   "Position_5(\"150,180\")\nDimension_5(\"18,18\")\n";

// Three instruction pages of one picture each (the first of them `pictures`), for
// suffix S.
std::string instructions(const std::string &S, int pictures = 1)
{
    // The objective comes first and makes a page of its own, so the three instructions below give
    // four pages in all.
    std::string t = "OBJECTIVE_ID" + S + "(\"SCR_RESULTS\")\nOBJECTIVE_SPRITE" + S +
                    "(\"Obj\")\nOBJECTIVE_SPRITE" + S + "_SHAKE(\"1\")\nINSTRUCTION_COUNT" + S +
                    "(\"3\")\n";
    for (int i = 0; i < 3; i++) {
        const std::string p = std::to_string(i);
        // Just the first instruction gets the extra pictures, so one file offers both a page whose
        // pictures take turns and pages with a single picture.
        const int n = i == 0 ? pictures : 1;
        t += "INSTRUCTION_" + p + S + "(\"SCR_GOOD" + std::to_string(i + 1) + "\")\n";
        t += "IMAGES_FOR_INSTRUCTION_COUNT_" + p + S + "(\"" + std::to_string(n) + "\")\n";
        // With `pictures` 3 and suffix "_SINGLE" the last key for instruction 0 is
        // IMAGES_FOR_INSTRUCTION_0_2_SINGLE, holding "Pic2".
        for (int j = 0; j < n; j++)
            t += "IMAGES_FOR_INSTRUCTION_" + p + "_" + std::to_string(j) + S + "(\"Pic" +
                 std::to_string(j) + "\")\n";
    }
    return t;
}

// A game mode with the values the screens ask of it.
class ScreenMode : public MiniGame
{
public:
    explicit ScreenMode(int difficulty = 0) : MiniGame(difficulty) {}
    void Load() override {}
    void Unload() override {}
    void InitLocalValues() override {}
    void Restart() override {}
    // Tests change the instructions by putting another text at this same path before they open the
    // screen.
    const char *GetIntructionCfgPath() override { return "config/Test/Instructions.cfg"; }
    const char *GetGameTitleId() override { return "SCR_RESULTS"; }
    // The one-player result screen shows this text, upper-cased, in its "Objective" label.
    const char *GetObjectiveId(bool) override { return "SCR_SCORE"; }
    // Doubles as the index into the profile's medals: the results tests read and write mMedals[3].
    int GetMiniGameId() override { return 3; }
    int IsLevelPassed() override { return passed; }
    // Returned as it stands by IsLevelPassed(). It goes back to 0 with each remake(), so a test
    // sets it after making the mode and before opening the result screen.
    int passed = 0;
};

// An in-game screen with nothing of its own, for the base's steps.
class BareScreen : public InGameScreen
{
public:
    // desc() is static because it runs before the base is constructed, when no member could be
    // used yet.
    explicit BareScreen(MiniGame *game) : InGameScreen(desc(game)) {}
    void Update() override {}
    void Render() override {}
    int GetType() override { return eInstructions; }
    static InGameScreenDesc desc(MiniGame *game)
    {
        // Only the game is filled in, which is enough for LoadWidgets() to add widgets to that
        // game's HUD.
        InGameScreenDesc d;
        d.mGame = game;
        return d;
    }
};

// Runs a real manager and HUD against files served by the test platform. A test may change files
// or the gameplay mode after SetUp() as long as it does so before the screen is opened, since that
// is when they are read.
class Screens : public GameTest
{
protected:
    std::unique_ptr<WGApp> app;
    std::unique_ptr<ScreenMode> mode;

    // The base fixture comes first because it provides the driver. The sprites, layout,
    // instructions and gameplay mode are all in place before remake() creates the mode and its
    // screens.
    void SetUp() override
    {
        GameTest::SetUp();
        app.reset(new WGApp(WGApp::WithoutStartUp()));
        // The timer takes milliseconds, so this is 17 per frame. A fixed step makes the page times
        // come out the same on every run.
        zo_sys::forcetimer(kFrame * 1000.0f);
        driver.platform().addDiscFile("config/SpriteSets/Test.cfg", spriteSet());
        // The loader takes a non-const path, hence the cast. A failed load stops the set-up here,
        // before any mode is made.
        ASSERT_NE(WGSpriteSetManager::getinstance()->LoadSpriteSet(
                      (char *)"config/SpriteSets/Test.cfg", nullptr),
                  nullptr);
        layout(k_instructionLayout);
        driver.platform().addDiscFile("config/Test/Instructions.cfg", instructions("_SINGLE"));
        GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::eSinglePlayer);
        remake(0);
    }
    // Takes things down in the reverse of their making: the mode is cleared while the app still
    // exists, then deleted, and the app goes before the base fixture.
    void TearDown() override
    {
        mode->Clear();
        mode.reset();
        // Asks for the existing instance so that none is created just to be deleted. Deleting a
        // null pointer does nothing if there was none.
        delete UIManager::getexistinginstance();
        app.reset();
        // The forced step is set through a static call and is not tied to this fixture, so it is
        // put back rather than left at 17 for the next test.
        zo_sys::forcetimer(0.0f);
        GameTest::TearDown();
    }
    // Replaces the layout at the path the instructions screen reads. Call it before
    // openInstructions(), as a screen already open keeps its widgets.
    void layout(const std::string &text)
    {
        driver.platform().addDiscFile("config/Interface/InGameScreenInstructions.cfg", text);
    }
    // A new mode started at the level, with its screens.
    void remake(int difficulty)
    {
        // The old mode is cleared before the new one replaces it, so its screens are gone before
        // its successor makes its own.
        if (mode)
            mode->Clear();
        mode.reset(new ScreenMode(difficulty));
        // The screens are created before Init(). The manager and HUD belong to this mode, so
        // pointers to them or to their widgets must not be kept across a remake().
        mode->CreateScreens("");
        mode->Init();
    }
    InGameScreenManager *manager() { return mode->GetInGameScreenManager(); }
    WGScreen *hud() { return mode->GetHud(); }
    // Returns null when no screen is open or the open one is of another type. The check inside
    // does not stop the caller, so tests that use the pointer straight away assert it first.
    InGameScreenInstructions *openInstructions()
    {
        EXPECT_TRUE(
            manager()->InitAndProcessInGameScreen(mode.get(), InGameScreen::eInstructions, 0, 0));
        return dynamic_cast<InGameScreenInstructions *>(manager()->GetCurrentScreen());
    }
    // Plays one frame in a fixed order: the timers move on first, then the HUD's widgets, and the
    // manager last, which updates the screen and copies its answer. What a callback recorded
    // beforehand therefore takes effect within this one call.
    void step()
    {
        frame();
        app->UpdateTimers();
        hud()->Update();
        manager()->Update();
    }
    // Calls the handler directly as if button A had been released over its widget, without any
    // pointer position. The handler just records the request, so a step() has to follow before the
    // page or the answer changes.
    static void release(WGWidgetCallBack callback, void *screen)
    {
        callback(nullptr, WG_EVENT_RELEASE, WGInput::A, screen);
    }
    // The label counts from 1 while GetCurrentPage() counts from 0: "3 / 4" is page 2.
    std::string counter() { return textOf(hud()->GetWidgetByName("TutorialPosition")); }
};

TEST_F(Screens, ManagerOpensByTypeReplacesTheScreenAndRestoresTheCursors)
{
    WGCursor *cursors = WGCursor::getinstance();
    // Two cursors with a sprite of their own differ from the screen's single pointer, so both the
    // change and the return can be seen.
    cursors->SetNbrCursors(2);
    cursors->SetStateSprite(WGCursor::eStandard, (char *)"Knob", 0);
    cursors->SetStateSprite(WGCursor::eStandard, (char *)"Knob", 1);
    // The HUD's own widgets, counted before any screen opens. The same number at the end shows
    // that no screen left a widget behind.
    const int before = hud()->GetWidgetCount();

    InGameScreenInstructions *instructions = openInstructions();
    ASSERT_NE(instructions, nullptr);
    EXPECT_EQ(manager()->GetScreenType(), InGameScreen::eInstructions);
    EXPECT_EQ(cursors->GetNbrCursors(), 1);
    // All four cursor states get the pointer sprite, so the cursor keeps its look whatever state
    // it is in.
    for (int s = 0; s < 4; s++)
        EXPECT_STREQ(cursors->GetCursorData(0).mSpriteNames[s].getstrbuffer(), "Player1_Point");
    EXPECT_GT(hud()->GetWidgetCount(), before);
    EXPECT_NE(hud()->GetWidgetByName("playButton"), nullptr);

    // a score screen over the instructions deletes them first
    ASSERT_TRUE(manager()->InitAndProcessInGameScreen(mode.get(), InGameScreen::eScore, 50, 0));
    EXPECT_NE(dynamic_cast<InGameScreenScoreSingle *>(manager()->GetCurrentScreen()), nullptr);
    EXPECT_EQ(hud()->GetWidgetByName("playButton"), nullptr);
    EXPECT_EQ(hud()->GetWidgetByName("TutorialLbl"), nullptr);
    EXPECT_NE(hud()->GetWidgetByName("continueButton"), nullptr);
    // The screen change must not take the first screen's pointer for the game's cursor set-up. The
    // return to two "Knob" cursors below would fail if it did.
    EXPECT_EQ(cursors->GetNbrCursors(), 1);

    // an unknown type leaves no screen at all
    EXPECT_FALSE(manager()->InitAndProcessInGameScreen(mode.get(),
                                                       (InGameScreen::eInGameScreenType)5, 0, 0));
    // The refused request still closes the score screen that was open, and the type falls back to
    // 0.
    EXPECT_EQ(manager()->GetCurrentScreen(), nullptr);
    EXPECT_EQ(manager()->GetScreenType(), 0);
    EXPECT_EQ(hud()->GetWidgetCount(), before);
    EXPECT_EQ(cursors->GetNbrCursors(), 2);
    for (int c = 0; c < 2; c++)
        EXPECT_STREQ(cursors->GetCursorData(c).mSpriteNames[0].getstrbuffer(), "Knob");

    // The same eScore request now gives the two-player screen: the gameplay mode picks the class
    // when the screen is opened.
    GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::eMultiPlayer);
    ASSERT_TRUE(manager()->InitAndProcessInGameScreen(mode.get(), InGameScreen::eScore, 5, 6));
    EXPECT_NE(dynamic_cast<InGameScreenScoreMulti *>(manager()->GetCurrentScreen()), nullptr);
    // The cursor is placed on the vertical line x = 128, the same line the title is centred
    // around.
    EXPECT_EQ(cursors->GetPosition(0).x, 128.0f);
}

// A game's cursor drawn from a set of its own (a target) keeps that set once a screen,
// whose pointer is another set's, has come and gone: the cursor draws its sprite again.
TEST_F(Screens, ACursorOfAnotherSetFindsItsSetAgainWhenTheScreenCloses)
{
    // A second set with one sprite that the main set lacks, so looking for "Target" in the wrong
    // set finds nothing.
    driver.platform().addDiscFile("config/SpriteSets/Targets.cfg",
                                  "SpriteCount(\"1\")\nTextureSize(\"256\")\nTextureName(\"u\")\n"
                                  "SpriteName0(\"Target\")\nSprite0(\"0,0,16,16\")\n");
    ASSERT_NE(WGSpriteSetManager::getinstance()->LoadSpriteSet(
                  (char *)"config/SpriteSets/Targets.cfg", nullptr),
              nullptr);
    WGCursor *cursors = WGCursor::getinstance();
    cursors->SetNbrCursors(2);
    // Cursor 0 draws "Target" from the second set and cursor 1 draws "Knob" from the main one, so
    // one shared set name could not restore both.
    for (int c = 0; c < 2; c++)
        for (int s = 0; s < 4; s++)
            cursors->SetStateSprite(WGCursor::eCursorState(s), (char *)(c ? "Knob" : "Target"), c);

    ASSERT_NE(openInstructions(), nullptr);
    // While the screen is open cursor 0 points to the main set, because its pointer sprite lives
    // there. This is the value that must be undone on closing.
    EXPECT_STREQ(cursors->GetStateSpriteSetName(WGCursor::eStandard, 0),
                 "config/SpriteSets/Test.cfg");
    manager()->KillCurrentScreenAndResetResponse();

    EXPECT_EQ(cursors->GetNbrCursors(), 2);
    for (int s = 0; s < 4; s++) {
        const auto state = WGCursor::eCursorState(s);
        EXPECT_STREQ(cursors->GetStateSpriteSetName(state, 0), "config/SpriteSets/Targets.cfg")
            << "state " << s;
        EXPECT_STREQ(cursors->GetStateSpriteSetName(state, 1), "config/SpriteSets/Test.cfg")
            << "state " << s;
        // Looks the set up by its restored name and finds the sprite in it. The sprite name alone
        // is not enough, since it has a meaning only together with its set.
        WGSpriteSet *set = WGSpriteSetManager::getinstance()->GetSpriteSet(
            cursors->GetStateSpriteSetName(state, 0));
        ASSERT_NE(set, nullptr);
        EXPECT_NE(set->GetSprite((char *)"Target"), nullptr);
    }
}

TEST_F(Screens, LayoutsMakeLabelsImagesAndButtonsOnly)
{
    struct Row {
        const char *name, *text;
        std::vector<std::string> made;
    };
    // Kinds are matched without regard to case ("label", "IMAGE") and unknown ones are skipped. A
    // missing number does not end the reading: with Type_2 absent, widget 3 is still made. The
    // count is an upper limit, so 100000 with one widget's keys gives one widget, and no count
    // gives none.
    const Row rows[] = {
        {"three keys, one unknown kind",
         "WIDGET_COUNT(\"3\")\nType_1(\"label\")\nName_1(\"L\")\nType_2(\"Picture\")\n"
         "Name_2(\"P\")\nType_3(\"IMAGE\")\nName_3(\"I\")\n",
         {"L", "I"}},
        {"a gap in the numbers",
         "WIDGET_COUNT(\"3\")\nType_1(\"Button\")\nName_1(\"B\")\nType_3(\"Label\")\n"
         "Name_3(\"L\")\n",
         {"B", "L"}},
        {"a count beyond the keys",
         "WIDGET_COUNT(\"100000\")\nType_1(\"Label\")\nName_1(\"L\")\n",
         {"L"}},
        {"no count", "Type_1(\"Label\")\nName_1(\"L\")\n", {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        driver.platform().addDiscFile("config/Test/Layout.cfg", r.text);
        const int before = hud()->GetWidgetCount();
        {
            // The inner block ends the screen's life before the last count, which shows that its
            // destructor takes its widgets off the HUD.
            BareScreen screen(mode.get());
            screen.LoadWidgets(WEString("config/Test/Layout.cfg"));
            std::vector<std::string> made;
            // Names are compared in order, so the widgets must also come in the order of their
            // numbers in the file.
            for (WGWidget *w : screen.GetWidgets())
                made.push_back(w->GetName());
            EXPECT_EQ(made, r.made);
            EXPECT_EQ(hud()->GetWidgetCount(), before + (int)r.made.size());
        }
        EXPECT_EQ(hud()->GetWidgetCount(), before);
    }
    BareScreen screen(mode.get());
    // A file that does not exist leaves the widget list empty and is not an error.
    screen.LoadWidgets(WEString("config/Test/Missing.cfg"));
    EXPECT_TRUE(screen.GetWidgets().empty());
}

TEST_F(Screens, TitleIsUpperCasedAndCentred)
{
    InGameScreenInstructions *screen = openInstructions();
    ASSERT_NE(screen, nullptr);
    WGWidget *title = hud()->GetWidgetByName("Title");
    EXPECT_EQ(textOf(title), upper(localised("SCR_RESULTS")));
    // Centred on x = 128 and then moved 3 to the left: a title 100 wide would start at 128 - 50 -
    // 3 = 75.
    EXPECT_FLOAT_EQ(title->GetX(), 128.0f - title->GetWidth() * 0.5f - 3.0f);
    // The title and the page counter share one depth. A greater Z index lies further back, as the
    // background check below relies on.
    EXPECT_EQ(title->GetZIndex(), hud()->GetWidgetByName("TutorialPosition")->GetZIndex());
    WGWidget *background = hud()->GetWidgetByName("InGameScreenBackground");
    EXPECT_GT(background->GetZIndex(), title->GetZIndex()) << "the background lies behind";
}

TEST_F(Screens, TheTitleStandsUnderAnOverlayIndicatorOverItAndGoesBackWhenItGoes)
{
    WGInput::getinstance(); // the input layer's connection callbacks come first
    // Takes ownership of the singleton so that it is deleted at the end of this test, before the
    // fixture is torn down.
    std::unique_ptr<ComplementaryControllerErrorManager> overlay(
        ComplementaryControllerErrorManager::getinstance());
    overlay->Load();
    overlay->SetOn(true);
    ASSERT_NE(openInstructions(), nullptr);
    WGWidget *title = hud()->GetWidgetByName("Title");
    // a title of a long game name, centred on the indicators' row
    title->SetWidth(140.0f);
    // Places the widened title as the screen would: 128 - 70 - 3 = 55, so it spans 55 to 195.
    title->MoveTo(128.0f - 70.0f - 3.0f, title->GetY());
    // The height before any indicator shows. The overlap checks need it, because by then the title
    // has already moved.
    const float made = title->GetY();
    const struct {
        const char *name;
        int player;     // whose indicator is shown
        bool twoPlayer; // the overlay's layout
    } cases[] = {
        {"player one's low battery, one player: the icon in the middle", 0, false},
        {"player two's remote missing, two players: the icon at the right", 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Switched on again in each pass, since the previous one ended with the overlay off.
        overlay->SetOn(true);
        overlay->SetPlayerTwoNeeded(c.twoPlayer);
        if (c.player == 0) {
            // The battery state comes in through the input layer by a script, so it takes several
            // frames with overlay updates to arrive. The missing remote in the other case is set
            // on the overlay directly and needs a single step.
            ASSERT_EQ(sdk_input_parsescript("connect 0 core battery 0 1\nwait 40\n", "test"), 0);
            for (int i = 0; i < 10; i++) {
                // step() does not update the overlay, so this loop does it before each frame.
                overlay->Update();
                step();
            }
        } else {
            overlay->SetPlayerTwoNotConnected(true);
            step();
        }
        ASSERT_TRUE(overlay->IsIndicatorShown(c.player));
        float left, right, top, bottom;
        // The four checks that follow prove that the box would cross the title at its old height.
        // Without that overlap, the test of the move would show nothing.
        ASSERT_TRUE(overlay->GetIndicatorBox(c.player, &left, &right, &top, &bottom));
        // the indicator lies over the title where its layout puts it
        ASSERT_LT(left, title->GetX() + title->GetWidth());
        ASSERT_GT(right, title->GetX());
        ASSERT_LT(top, made + title->GetHeight());
        ASSERT_GT(bottom, made);
        // The title's top must be at or below the box's bottom, by at most 4. It moves down only,
        // and its x stays at 55.
        EXPECT_GE(title->GetY(), bottom) << "the title runs under the indicator";
        EXPECT_LE(title->GetY(), bottom + 4.0f) << "the title moves no further than needed";
        EXPECT_FLOAT_EQ(title->GetX(), 55.0f) << "still centred";
        overlay->SetOn(false);
        // The title is put back by the screen's own update, so it takes one step after the overlay
        // is switched off.
        step();
        EXPECT_EQ(title->GetY(), made) << "back in its place once the indicator goes";
        overlay->SetPlayerTwoNotConnected(false);
    }
}

TEST_F(Screens, InstructionsCycleEveryFiveSecondsAndWrap)
{
    InGameScreenInstructions *screen = openInstructions();
    ASSERT_NE(screen, nullptr);
    // The objective page plus three instructions.
    ASSERT_EQ(screen->GetPageCount(), 4);
    EXPECT_EQ(counter(), "1 / 4");
    WGButton *previous = dynamic_cast<WGButton *>(hud()->GetWidgetByName("PreviousTuto"));
    WGButton *next = dynamic_cast<WGButton *>(hud()->GetWidgetByName("NextTuto"));
    EXPECT_FALSE(previous->IsEnabled());
    EXPECT_TRUE(next->IsEnabled());
    std::vector<std::string> seen{counter()};
    std::vector<int> at{0};
    // 1300 frames are 22.1 seconds: time for the four turns at 5, 10, 15 and 20 seconds but not
    // for a fifth, so exactly five counter texts are seen.
    for (int f = 1; f <= 1300; f++) {
        step();
        // Notes each change of the counter with its frame, so the gaps between entries give how
        // long each page stayed.
        if (counter() != seen.back()) {
            seen.push_back(counter());
            at.push_back(f);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1 / 4", "2 / 4", "3 / 4", "4 / 4", "1 / 4"}));
    for (size_t i = 1; i < at.size(); i++)
        EXPECT_NEAR((at[i] - at[i - 1]) * kFrame, 5.0f, 2 * kFrame) << "page " << i;
    // the last page had "next" disabled; back on page 0 "previous" is
    EXPECT_FALSE(previous->IsEnabled());
    EXPECT_TRUE(next->IsEnabled());
    EXPECT_EQ(screen->GetCurrentPage(), 0);
}

TEST_F(Screens, APageTurnedByHandStaysTenSeconds)
{
    InGameScreenInstructions *screen = openInstructions();
    // About one second passes first, so the page is turned in the middle of an interval. The ten
    // seconds must count from the turn by hand, not from when the screen opened.
    for (int f = 0; f < 60; f++)
        step();
    release(InGameScreenInstructions::OnInstructionNextButtonCallBack, screen);
    step();
    EXPECT_EQ(counter(), "2 / 4");
    EXPECT_TRUE(hud()->GetWidgetByName("PreviousTuto")->IsEnabled());
    int frames = 0;
    // The limit of 1000 frames, 17 seconds, ends the loop if the page never turns. The time check
    // then fails instead of the test hanging.
    while (counter() == "2 / 4" && frames < 1000) {
        step();
        frames++;
    }
    // About 588 frames, with two frames allowed for rounding to whole steps.
    EXPECT_NEAR(frames * kFrame, 10.0f, 2 * kFrame);
    EXPECT_EQ(counter(), "3 / 4");
    // then back to the usual five
    frames = 0;
    while (counter() == "3 / 4" && frames < 1000) {
        step();
        frames++;
    }
    EXPECT_NEAR(frames * kFrame, 5.0f, 2 * kFrame);
    // By now the counter has moved on to "4 / 4", so going back one page gives "3 / 4" again.
    release(InGameScreenInstructions::OnInstructionPreviousButtonCallBack, screen);
    step();
    EXPECT_EQ(counter(), "3 / 4");
}

TEST_F(Screens, PlayWinsOverBackInOneFrameAndTheManagerCopiesTheAnswer)
{
    struct Row {
        bool play, back;
        int response;
    };
    // Play answers 3 and back answers 4. With both in the same frame the answer is 3, whichever
    // callback came first.
    for (const Row &r : {Row{true, true, 3}, Row{true, false, 3}, Row{false, true, 4}}) {
        InGameScreenInstructions *screen = openInstructions();
        ASSERT_NE(screen, nullptr);
        step();
        EXPECT_EQ(manager()->GetResponse(), 0);
        if (r.play)
            release(InGameScreenInstructions::OnPlayButtonCallBack, screen);
        if (r.back)
            release(InGameScreenInstructions::OnBackLabelCallBack, screen);
        // The callback leaves the response alone. The screen sets it in its next update, and the
        // manager copies it in that same step.
        EXPECT_EQ(screen->GetResponse(), 0) << "answered on the next update";
        step();
        EXPECT_EQ(screen->GetResponse(), r.response);
        EXPECT_EQ(manager()->GetResponse(), r.response);
        // Closing also clears the manager's copy. Otherwise the old answer could be taken for the
        // next screen's.
        manager()->KillCurrentScreenAndResetResponse();
        EXPECT_EQ(manager()->GetResponse(), 0);
    }
    // entering a button is no answer
    InGameScreenInstructions *screen = openInstructions();
    // Entering the button and pressing the label are both ignored: only a release counts as an
    // answer.
    InGameScreenInstructions::OnPlayButtonCallBack(nullptr, WG_EVENT_ENTER, WGInput::A, screen);
    InGameScreenInstructions::OnPlayLabelCallBack(nullptr, WG_EVENT_PRESS, WGInput::A, screen);
    step();
    EXPECT_EQ(manager()->GetResponse(), 0);
}

TEST_F(Screens, PicturesOfAPageTakeTurnsEveryOneAndAHalfSeconds)
{
    // The file is replaced before the screen opens, because the pages are built at that point.
    driver.platform().addDiscFile("config/Test/Instructions.cfg", instructions("_SINGLE", 3));
    InGameScreenInstructions *screen = openInstructions();
    // Turning to the page by hand gives it ten seconds, longer than the 8.5 seconds watched below.
    // An automatic turn after five would cut the sequence short.
    release(InGameScreenInstructions::OnInstructionNextButtonCallBack, screen);
    step();
    ASSERT_EQ(screen->GetCurrentPage(), 1);
    // A reference into the screen's page, so it holds as long as this screen stays open.
    const std::vector<WEPicture *> &pictures = screen->GetPage(1).mPictures;
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0]->GetAlpha(), 255);
    std::vector<int> order{screen->GetCurrentPicture()};
    std::vector<int> at{0};
    for (int f = 1; f < 500; f++) {
        step();
        if (screen->GetCurrentPicture() != order.back()) {
            order.push_back(screen->GetCurrentPicture());
            at.push_back(f);
        }
    }
    // Changes fall near 1.5, 3, 4.5, 6 and 7.5 seconds. With the first picture that makes six
    // entries, going twice round the three pictures.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    for (size_t i = 1; i < at.size(); i++)
        EXPECT_NEAR((at[i] - at[i - 1]) * kFrame, 1.5f, 2 * kFrame);
    // each new picture is shown at full alpha and fades in; the previous fades out
    EXPECT_EQ(pictures[(size_t)order.back()]->GetAlpha(), 255);
    EXPECT_TRUE(pictures[(size_t)order.back()]->mVisible);
    // a one-picture page never changes picture
    release(InGameScreenInstructions::OnInstructionNextButtonCallBack, screen);
    step();
    ASSERT_EQ(screen->GetCurrentPage(), 2);
    // 200 frames are 3.4 seconds, more than two picture intervals.
    for (int f = 0; f < 200; f++) {
        step();
        EXPECT_EQ(screen->GetCurrentPicture(), 0);
    }
}

TEST_F(Screens, TwoPlayerModeReadsTheMultiKeys)
{
    // Set after the mode was made but before the screen opens, which is enough for the "_MULTI"
    // keys to be used.
    GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::eMultiPlayer);
    driver.platform().addDiscFile("config/Test/Instructions.cfg",
                                  instructions("_SINGLE") + "OBJECTIVE_ID_MULTI(\"SCR_SCORE\")\n"
                                                            "INSTRUCTION_COUNT_MULTI(\"1\")\n"
                                                            "INSTRUCTION_0_MULTI(\"SCR_LOST\")\n");
    InGameScreenInstructions *screen = openInstructions();
    // The file holds both sets of keys. The "_SINGLE" ones would give four pages, so two pages
    // show that the "_MULTI" ones were read: the objective and one instruction.
    ASSERT_EQ(screen->GetPageCount(), 2);
    EXPECT_EQ(textOf(screen->GetPage(0).mLabel), localised("SCR_SCORE"));
    EXPECT_EQ(textOf(screen->GetPage(1).mLabel), localised("SCR_LOST"));
    // Without an image count key the page simply has no pictures.
    EXPECT_TRUE(screen->GetPage(1).mPictures.empty());
}

TEST_F(Screens, DamagedInstructionFilesShowWhatTheyHold)
{
    // counts beyond the keys, a page without its text id, a page without pictures
    driver.platform().addDiscFile("config/Test/Instructions.cfg",
                                  "OBJECTIVE_ID_SINGLE(\"SCR_RESULTS\")\n"
                                  "OBJECTIVE_SPRITE_SINGLE(\"Obj\")\n"
                                  "INSTRUCTION_COUNT_SINGLE(\"500000\")\n"
                                  "INSTRUCTION_0_SINGLE(\"SCR_GOOD1\")\n"
                                  "IMAGES_FOR_INSTRUCTION_COUNT_0_SINGLE(\"900000\")\n"
                                  "IMAGES_FOR_INSTRUCTION_0_0_SINGLE(\"Pic0\")\n"
                                  "INSTRUCTION_2_SINGLE(\"SCR_GOOD3\")\n");
    InGameScreenInstructions *screen = openInstructions();
    ASSERT_NE(screen, nullptr);
    // never more pages or pictures than the file has keys
    EXPECT_LE(screen->GetPageCount(), 1 + 7);
    // Instruction 2 has a key although instruction 1 has none, so the gap must not end the
    // reading: the objective, 0, 1 and 2 make at least four pages. The file has seven keys, which
    // gives the upper bound of 1 + 7.
    ASSERT_GE(screen->GetPageCount(), 4);
    EXPECT_LE(screen->GetPage(1).mPictures.size(), 7u);
    EXPECT_EQ(textOf(screen->GetPage(1).mLabel), localised("SCR_GOOD1"));
    // Page 2 is instruction 1, since the objective takes page 0.
    EXPECT_EQ(textOf(screen->GetPage(2).mLabel), "") << "no text-id key: no text";
    EXPECT_EQ(textOf(screen->GetPage(3).mLabel), localised("SCR_GOOD3"));
    // page 2 has no picture: it is shown until the player pages on
    release(InGameScreenInstructions::OnInstructionNextButtonCallBack, screen);
    step();
    release(InGameScreenInstructions::OnInstructionNextButtonCallBack, screen);
    step();
    ASSERT_EQ(screen->GetCurrentPage(), 2);
    // 1200 frames are 20.4 seconds, twice the time a page turned by hand would stay, and the page
    // is still the same.
    for (int f = 0; f < 1200; f++)
        step();
    EXPECT_EQ(screen->GetCurrentPage(), 2);
    EXPECT_EQ(counter(), "3 / " + std::to_string(screen->GetPageCount()));
}

TEST_F(Screens, LayoutWithoutBackgroundOrTitleStillOpens)
{
    // None of the widgets the screen looks for by name is in this layout, and the instructions
    // file is empty as well. The screen must open and run without them.
    layout("WIDGET_COUNT(\"1\")\nType_1(\"Label\")\nName_1(\"Other\")\n");
    driver.platform().addDiscFile("config/Test/Instructions.cfg", "");
    InGameScreenInstructions *screen = openInstructions();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetPageCount(), 1) << "the objective page, without text or picture";
    // 6.8 seconds, beyond the usual five. With a single page there is nowhere to turn to, so page
    // 0 stays.
    for (int f = 0; f < 400; f++)
        step();
    EXPECT_EQ(screen->GetCurrentPage(), 0);
    // Play still answers, so the player can leave even this empty screen.
    release(InGameScreenInstructions::OnPlayButtonCallBack, screen);
    step();
    EXPECT_EQ(manager()->GetResponse(), 3);
}

class Results : public Screens
{
protected:
    // Adds the two result layouts to the base's files. In the two-player one the points labels
    // start with FontLeafBig, white, at y 145. That is the winner's look, and the loser's is a
    // change from it.
    void SetUp() override
    {
        Screens::SetUp();
        driver.platform().addDiscFile(
            "config/Interface/InGameScreenScore.cfg",
            "WIDGET_COUNT(\"5\")\nType_1(\"Label\")\nName_1(\"Title\")\n"
            "Type_2(\"Label\")\nName_2(\"Objective\")\nType_3(\"Label\")\nName_3(\"Scored\")\n"
            "Type_4(\"Image\")\nName_4(\"ScoreBackground\")\nPosition_4(\"20,120\")\n"
            "Dimension_4(\"120,24\")\nType_5(\"Label\")\nName_5(\"Teaser\")\n");
        driver.platform().addDiscFile(
            "config/Interface/ScoreScreenMulti.cfg",
            "WIDGET_COUNT(\"7\")\nType_1(\"Label\")\nName_1(\"Teaser\")\n"
            "Type_2(\"Image\")\nName_2(\"Player1ScoreBackground\")\nPosition_2(\"30,142\")\n"
            "Dimension_2(\"80,20\")\nType_3(\"Label\")\nName_3(\"Player1ScoredPoints\")\n"
            "Position_3(\"40,145\")\nFontName_3(\"FontLeafBig\")\nColor_3(\"255,255,255,255\")\n"
            "Type_4(\"Image\")\nName_4(\"Player2ScoreBackground\")\nPosition_4(\"148,142\")\n"
            "Dimension_4(\"80,20\")\nType_5(\"Label\")\nName_5(\"Player2ScoredPoints\")\n"
            "Position_5(\"158,145\")\nFontName_5(\"FontLeafBig\")\nColor_5(\"255,255,255,255\")\n"
            "Type_6(\"Image\")\nName_6(\"DrawBackground\")\nPosition_6(\"98,60\")\n"
            "Dimension_6(\"60,20\")\nType_7(\"Label\")\nName_7(\"DrawLabel\")\nID_7(\"DRAW\")\n");
    }
    // Fetched anew at each use, so the tests write to the same profile that the screen records in.
    Profile *profile() { return ProfileManager::getinstance()->GetCurrentProfile(); }
    // Gives null when the manager made the other result screen, so the caller's assertion also
    // checks the choice between one and two players.
    template <class S> S *open(int score1, int score2)
    {
        EXPECT_TRUE(manager()->InitAndProcessInGameScreen(mode.get(), InGameScreen::eScore, score1,
                                                          score2));
        return dynamic_cast<S *>(manager()->GetCurrentScreen());
    }
};

TEST_F(Results, OnePlayerRecordsTheMedalOnceAndNeverLowersIt)
{
    struct Row {
        const char *name;
        int difficulty, stored, passed;
        int medal;
        bool alreadyGold;
        const char *teaser; // null: the congratulation alone; "" a retry line
        const char *sprite;
    };
    // A pass earns difficulty + 1: difficulty 1 gives 2, silver. The profile keeps the higher of
    // the stored and the earned medal, so bronze (1) over silver (2) stays 2. A failure records
    // nothing. The picture follows the difficulty even on a failure, and difficulty 7 is held to
    // gold. The teaser's second half follows the recorded medal, so the bronze win still names
    // SCR_NXT_SILVER.
    const Row rows[] = {
        {"silver", 1, 0, 1, 2, false, "SCR_NXT_SILVER", "MedalSilver"},
        {"gold again", 2, 3, 1, 3, true, nullptr, "MedalGold"},
        {"bronze over silver", 0, 2, 1, 2, false, "SCR_NXT_SILVER", "MedalBronze"},
        {"failed", 1, 1, 0, 1, false, "", "MedalSilver"},
        {"difficulty beyond gold", 7, 0, 0, 0, false, "", "MedalGold"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        profile()->mMedals[3] = r.stored;
        // The difficulty is fixed when the mode is made, so each row needs a new mode. `passed` is
        // set afterwards because the new mode starts at 0.
        remake(r.difficulty);
        mode->passed = r.passed;
        auto *screen = open<InGameScreenScoreSingle>(250, 0);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(profile()->GetLevel(3), r.medal);
        EXPECT_EQ(screen->mAlreadyGold, r.alreadyGold);
        EXPECT_EQ(screen->mLevelPassed, r.passed != 0);
        ASSERT_NE(screen->mMedalPicture->GetSprite(), nullptr);
        EXPECT_STREQ(screen->mMedalPicture->GetSprite()->GetName(), r.sprite);
        const std::string teaser = textOf(hud()->GetWidgetByName("Teaser"));
        // The screen picks its line from a list, so any retry line is accepted. The same goes for
        // the congratulations below.
        if (r.teaser && !*r.teaser) {
            bool retry = false;
            for (const char *id : InGameScreenScoreSingle::mRetryString)
                retry = retry || teaser == upper(localised(id));
            EXPECT_TRUE(retry) << teaser;
        } else {
            bool congratulated = false;
            for (const char *id : InGameScreenScoreSingle::mCongratsString) {
                // The space is part of the text even when no second line follows, as in the "gold
                // again" row.
                const std::string line = upper(localised(id)) + " ";
                if (teaser == line + (r.teaser ? upper(localised(r.teaser)) : ""))
                    congratulated = true;
            }
            EXPECT_TRUE(congratulated) << teaser;
        }
        EXPECT_EQ(textOf(hud()->GetWidgetByName("Scored")), "250 PTS");
        EXPECT_EQ(textOf(hud()->GetWidgetByName("Objective")), upper(localised("SCR_SCORE")));
        // the medal is recorded once: nothing changes while the screen runs
        profile()->mMedals[3] = r.stored;
        // The stored value was just written back, so a second recording would show. In the silver
        // row it would raise the 0 to 2 again.
        for (int f = 0; f < 3; f++)
            step();
        EXPECT_EQ(profile()->GetLevel(3), r.stored);
    }
}

TEST_F(Results, PointsFollowTheLanguage)
{
    struct Row {
        const char *language, *text;
    };
    // The language code is matched without regard to case. Languages without a unit of their own,
    // such as "en", get "PTS".
    for (const Row &r : {Row{"ge", "250 PKT"}, Row{"GE", "250 PKT"}, Row{"it", "250 P.TI"},
                         Row{"fr", "250 PTS"}, Row{"en", "250 PTS"}}) {
        app->mLanguage = r.language;
        EXPECT_EQ(textOf(WGUtils::CreateUnicodeFromString(InGameScreenScore::PointsText(250))),
                  r.text);
    }
    // Set before the screen opens, to show that the label uses the same text as the direct call.
    app->mLanguage = "ge";
    open<InGameScreenScoreSingle>(250, 0);
    EXPECT_EQ(textOf(hud()->GetWidgetByName("Scored")), "250 PKT");
}

TEST_F(Results, TwoPlayersByTheMargin)
{
    GameGlobals *globals = GameGlobals::getinstance();
    globals->SetGameplayMode(MiniGameMode::eMultiPlayer);
    // The character numbers choose the start of the picture names, and the result adds "_WIN" or
    // "_LOSE".
    globals->mPlayerOneCharacter = 0; // "P3_S1"
    globals->mPlayerTwoCharacter = 4; // "P1_S1"
    struct Row {
        int score1, score2;
        const char *teaser;
        const char *picture1, *picture2;
        bool loser1, loser2, draw;
    };
    // The teaser follows the margin, whoever won: 20 and 50 give LOW, 300 gives MED and 600 gives
    // HIGH. A draw takes MED as well. It shows both win pictures, yet both points labels get the
    // loser's look.
    const Row rows[] = {
        {120, 100, "SCR_WIN_LOW", "P3_S1_WIN", "P1_S1_LOSE", false, true, false},
        {100, 150, "SCR_WIN_LOW", "P3_S1_LOSE", "P1_S1_WIN", true, false, false},
        {700, 100, "SCR_WIN_HIGH", "P3_S1_WIN", "P1_S1_LOSE", false, true, false},
        {100, 400, "SCR_WIN_MED", "P3_S1_LOSE", "P1_S1_WIN", true, false, false},
        {100, 100, "SCR_WIN_MED", "P3_S1_WIN", "P1_S1_WIN", true, true, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.score1) + " " + std::to_string(r.score2));
        auto *screen = open<InGameScreenScoreMulti>(r.score1, r.score2);
        ASSERT_NE(screen, nullptr);
        // Compared as it stands in the table: unlike the one-player teaser, this one is not
        // upper-cased.
        EXPECT_EQ(textOf(hud()->GetWidgetByName("Teaser")), localised(r.teaser));
        ASSERT_NE(screen->mPlayer1Picture->GetSprite(), nullptr);
        ASSERT_NE(screen->mPlayer2Picture->GetSprite(), nullptr);
        EXPECT_STREQ(screen->mPlayer1Picture->GetSprite()->GetName(), r.picture1);
        EXPECT_STREQ(screen->mPlayer2Picture->GetSprite()->GetName(), r.picture2);
        for (int p = 0; p < 2; p++) {
            WGLabel *label = dynamic_cast<WGLabel *>(
                hud()->GetWidgetByName(p == 0 ? "Player1ScoredPoints" : "Player2ScoredPoints"));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(textOf(label), std::to_string(p == 0 ? r.score1 : r.score2) + " PTS");
            // The loser's points change font and colour and stand 4 higher, at 141 instead of the
            // layout's 145. The winner's keep the layout's values.
            const bool loser = p == 0 ? r.loser1 : r.loser2;
            EXPECT_STREQ(label->GetFontName(), loser ? "FontGeneral" : "FontLeafBig") << p;
            EXPECT_EQ(label->GetColor().r, loser ? 106 : 255) << p;
            EXPECT_EQ(label->GetColor().g, loser ? 154 : 255) << p;
            EXPECT_FLOAT_EQ(label->GetY(), loser ? 141.0f : 145.0f) << p;
        }
        // The layout makes the draw widgets every time, so the screen has to hide them when there
        // is a winner.
        EXPECT_EQ(hud()->GetWidgetByName("DrawLabel")->IsVisible(), r.draw ? 1 : 0);
        EXPECT_EQ(hud()->GetWidgetByName("DrawBackground")->IsVisible(), r.draw ? 1 : 0);
        if (r.draw) {
            EXPECT_EQ(textOf(hud()->GetWidgetByName("DrawLabel")), upper(localised("DRAW")));
        }
    }
    // a character outside the garden's has no picture
    globals->mPlayerTwoCharacter = 40;
    // The number 40 has no picture name, and the screen still opens with an empty picture.
    auto *screen = open<InGameScreenScoreMulti>(1, 2);
    EXPECT_EQ(screen->mPlayer2Picture->GetSprite(), nullptr);
}

TEST_F(Results, ContinueAnswersThreeOnTheNextUpdate)
{
    // The button and its label have separate callbacks and must act alike. The second pass opens
    // over a screen that has already answered 3, so the check for 0 also shows that the old answer
    // is not carried over.
    for (bool label : {false, true}) {
        auto *screen = open<InGameScreenScoreSingle>(10, 0);
        ASSERT_NE(screen, nullptr);
        InGameScreenScore::OnContinueButtonCallBack(nullptr, WG_EVENT_ENTER, WGInput::A, screen);
        step();
        EXPECT_EQ(manager()->GetResponse(), 0);
        release(label ? InGameScreenScore::OnContinueLabelCallBack
                      : InGameScreenScore::OnContinueButtonCallBack,
                screen);
        // As with the instructions, the release is just recorded and the answer comes with the
        // next update.
        EXPECT_EQ(screen->GetResponse(), 0);
        step();
        EXPECT_EQ(manager()->GetResponse(), 3);
    }
}

} // namespace
