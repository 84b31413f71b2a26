// The garden's pop-up menu at 17 ms frames: the radial and list layouts, the opening and
// closing animation, hidden and disabled items, the tooltips and needed scores, the
// title, nested levels and the order of the menu's and the item's handling.
#include "game/menu/tests/menu_fixture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_eng3d.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_sprite.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_utils.h"
#include "game/minigames/garden/contextmenu.h"

namespace
{

// Narrows 16-bit game text to a std::string by keeping the low byte of each character, so it suits
// comparisons of texts whose characters fit in one byte. The loop ends at the zero terminator, and
// a null pointer gives an empty string instead of a read.
std::string textOf(const WEUnicodeTextPtr &text)
{
    std::string out;
    for (const unsigned short *p = text; p && *p; p++)
        out.push_back((char)*p);
    return out;
}

// Expected texts are looked up by ID in the loaded subtitle table, so an expectation built on this
// follows the language data and tests only that the right ID was chosen.
std::string localised(const char *id)
{
    return textOf(WGSubTitle::getinstance()->GetUnicodeFromID(id));
}

// Every sprite the menus name, as data: 32 x 32 pixel buttons, a 64 x 48 background.
std::string menuSprites()
{
    struct S {
        const char *name;
        int w, h;
    } sprites[] = {
        {"MenuBackgroundRadial", 64, 48}, {"MenuBackground", 64, 48},
        {"MiniGameBack", 40, 40},         {"Dummy", 8, 8},
        {"MiniGameSpriteSet_3", 40, 40},  {"LevelSucceeded", 16, 16},
        {"BronzeMenuBtnEnable", 32, 32},  {"BronzeMenuBtnRollover", 32, 32},
        {"SilverMenuBtnEnable", 32, 32},  {"SilverMenuBtnRollover", 32, 32},
        {"GoldMenuBtnEnable", 32, 32},    {"GoldMenuBtnRollover", 32, 32},
        {"MenuBtnDisable", 32, 32},       {"JewelMenuBtnEnable", 32, 32},
        {"JewelMenuBtnRollover", 32, 32}, {"PersoMenuBtnEnable", 32, 32},
        {"PersoMenuBtnRollover", 32, 32}, {"PersoMenuBtnDisable", 32, 32},
        {"SeasonMenuBtnEnable", 32, 32},  {"SeasonMenuBtnRollover", 32, 32},
        {"SeasonMenuBtnDisable", 32, 32}, {"PlainBtn", 32, 32},
        {"PlainBtnOver", 32, 32},
    };
    // The count comes from the array itself, so a row added to the table also raises the
    // SpriteCount written in the header.
    const int n = (int)(sizeof sprites / sizeof sprites[0]);
    std::string s = "SpriteCount(\"" + std::to_string(n) +
                    "\")\nTextureSize(\"256\")\nTextureName(\"contextmenu\")\n";
    // Each row gives two numbered entries. Row 5, for example, becomes
    // SpriteName5("LevelSucceeded") and Sprite5("0,0,16,16"). The rectangles all start at 0,0 and
    // overlap in the texture, which does no harm because the tests compare sprite names and sizes,
    // not pixels.
    for (int i = 0; i < n; i++)
        s += "SpriteName" + std::to_string(i) + "(\"" + sprites[i].name + "\")\nSprite" +
             std::to_string(i) + "(\"0,0," + std::to_string(sprites[i].w) + "," +
             std::to_string(sprites[i].h) + "\")\n";
    return s;
}

// Collects what the items' callbacks saw. The menu pointer is there so that the state can be read
// at the moment of the call, which is what reveals whether the menu acted before or after the
// callback.
struct CallRecord {
    std::vector<std::string> calls; // "<event>:<button>:<menu state at the call>"
    ContextualMenu *menu = nullptr;
};

// Installed on each item by add(), with the fixture's record as its data. A release of A while the
// menu is opening is stored as "1:90:0": event 1, button 90, state 0. Without a menu the state is
// written as -1.
int recordCall(WGWidget *, WGEventType type, WGInput::eButtons button, void *data)
{
    CallRecord *r = static_cast<CallRecord *>(data);
    r->calls.push_back(std::to_string((int)type) + ":" + std::to_string((int)button) + ":" +
                       std::to_string(r->menu ? r->menu->GetState() : -1));
    return 0;
}

// Fixture for the tests below. A test calls make() first, then add() for its items, then usually
// Reset() and Open(), and moves time on with frames(). Before make() there is no menu for add() or
// frames() to work on.
class ContextMenu : public MenuWidgetTest
{
protected:
    WGScreen *screen = nullptr; // the screen manager's
    std::unique_ptr<ContextualMenu> menu;
    CallRecord record;

    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        // The sprite set has to be on the simulated disc before it is loaded, and loaded before a
        // menu is made, because menus and items ask for their sprites by name.
        driver.platform().addDiscFile("sets/contextmenu.cfg", menuSprites());
        WGSpriteSetManager::getinstance()->LoadSpriteSet((char *)"sets/contextmenu.cfg", nullptr);
        screen = new WGScreen;
        WGScreenDesc desc;
        desc.name = "Garden";
        screen->Create(&desc);
        screen->Display();
    }
    void TearDown() override
    {
        // The menu goes first: its destructor takes its widgets off the screen, so the screen must
        // still exist when it runs. The base fixture is torn down only afterwards.
        menu.reset();
        MenuWidgetTest::TearDown();
    }

    ContextualMenu *make(ContextualMenu::eType type)
    {
        // The new menu is fully built before reset() deletes an earlier one, so on a second call
        // both menus have widgets on the screen for a moment. record.menu is then pointed at the
        // new menu so that callbacks don't read the state of a deleted one.
        menu.reset(new ContextualMenu("TestMenu", screen, type));
        record.menu = menu.get();
        return menu.get();
    }
    // A null parent puts the item on the top level. The normal and the rollover icon are the same
    // sprite, so a change of sprite in these tests comes from the disabled state and not from
    // pointing.
    ContextualMenuItem *add(const char *icon, ContextualMenuItem *parent = nullptr,
                            bool medal = false, const char *disable = "MenuBtnDisable")
    {
        ContextualMenuItemDesc d;
        d.SetIcon(icon);
        d.SetIconRollover(icon);
        d.SetIconDisable(disable);
        d.hasMedal = medal;
        ContextualMenuItem *item = menu->AddItem(parent, &d);
        item->SetButtonCallBack(&recordCall, &record);
        return item;
    }
    // One frame is the menu's update followed by the clock tick. Nothing here updates the screen,
    // so pointer events reach a button only when a test sends them itself or calls
    // screen->Update().
    void frames(int n)
    {
        for (int i = 0; i < n; i++) {
            menu->Update();
            tick();
        }
    }
    // The opened menu's button centre minus the menu's centre.
    static zo_vector2d offsetOf(ContextualMenu *m, ContextualMenuItem *item)
    {
        WGImage *b = item->mButton;
        return zo_vector2d(b->GetX() + 0.5f * b->GetWidth() - m->GetCentre().x,
                           b->GetY() + 0.5f * b->GetHeight() - m->GetCentre().y);
    }
    // Checks a button's centre in polar form around the menu's centre. Angles are integers with
    // 8192 to a full turn: 2048 is a quarter, and 6144 points straight up because y grows
    // downwards. With radius 0 the angle no longer matters and the check means "exactly in the
    // centre".
    static void expectAt(ContextualMenu *m, ContextualMenuItem *item, int32_t angle, float radius)
    {
        zo_vector2d o = offsetOf(m, item);
        EXPECT_NEAR(o.x, zo_eng3d::getfcos(angle) * radius, 1e-3f) << "angle " << angle;
        EXPECT_NEAR(o.y, zo_eng3d::getfsin(angle) * radius, 1e-3f) << "angle " << angle;
    }
    static std::string spriteOf(ContextualMenuItem *item)
    {
        return item->mButton->GetSprite() ? item->mButton->GetSprite()->GetName() : "";
    }
};

} // namespace

// Compares widget counts before and after, so a widget that the menu or one of its items fails to
// remove from the screen shows up as a difference.
TEST_F(ContextMenu, ConstructionAddsFiveHiddenWidgetsAndTheDestructorTakesThemAllBack)
{
    const int before = screen->GetWidgetCount();
    make(ContextualMenu::eList);
    EXPECT_EQ(screen->GetWidgetCount(), before + 5);
    EXPECT_EQ(menu->GetState(), ContextualMenu::eClosed);
    // -3 is the id of a menu that has not been given a mini-game yet; the path and title tables
    // treat it like an unknown id.
    EXPECT_EQ(menu->GetMiniGameId(), -3);
    EXPECT_FLOAT_EQ(menu->GetStartAngle(), 0.0f);
    EXPECT_EQ(std::string(menu->GetBackground()->GetSprite()->GetName()), "MenuBackground");
    EXPECT_FALSE(menu->GetBackground()->IsVisible());
    EXPECT_FALSE(menu->GetBackground()->IsEnabled());
    EXPECT_FALSE(menu->GetFrame()->IsVisible());
    EXPECT_FALSE(menu->GetTitle()->IsVisible());
    EXPECT_FALSE(menu->GetTooltip()->IsVisible());
    EXPECT_EQ(textOf(menu->GetTitle()->GetText()), localised("W_MG_PLAY"));
    EXPECT_EQ(textOf(menu->GetTooltip()->GetText()), localised("GL_MG_SCORE"));
    // An item with a medal costs two widgets and a plain one costs one, whatever its level, which
    // gives the 3 added to the menu's own 5.
    ContextualMenuItem *a = add("BronzeMenuBtnEnable", nullptr, true);
    add("PlainBtn", a);
    EXPECT_EQ(screen->GetWidgetCount(), before + 5 + 3) << "button, medal, nested button";
    // Buttons start disabled and fully transparent; it is the opening animation that fades them in
    // and enables them.
    EXPECT_FALSE(a->mButton->IsEnabled());
    EXPECT_EQ(a->mButton->GetColor().a, 0);
    // 32 pixels of a 640 x 528 screen
    EXPECT_FLOAT_EQ(a->mButton->GetWidth(), WGUtils::GetUnitSizeFromRealWidth(32.0f));
    EXPECT_FLOAT_EQ(a->mButton->GetHeight(), WGUtils::GetUnitSizeFromRealHeight(32.0f));
    menu.reset();
    EXPECT_EQ(screen->GetWidgetCount(), before);

    make(ContextualMenu::eRadial);
    EXPECT_EQ(std::string(menu->GetBackground()->GetSprite()->GetName()), "MenuBackgroundRadial");
    // The ring starts at 2688 and turns while it opens. It ends at 4736, which is 2048 or a
    // quarter turn further.
    EXPECT_FLOAT_EQ(menu->GetStartAngle(), 2688.0f);
}

// The radius grows by 0.08 per millisecond, so by 17 x 0.08 = 1.36 a frame. After 25 frames it is
// 34 and still short of 35; the 26th would give 35.36, which is cut to 35 and opens the menu.
TEST_F(ContextMenu, OpeningGrowsByTheFrameTimeAndEndsOpenAfter26FramesOf17ms)
{
    make(ContextualMenu::eList);
    ContextualMenuItem *items[3] = {add("BronzeMenuBtnEnable"), add("SilverMenuBtnEnable"),
                                    add("GoldMenuBtnEnable")};
    menu->Reset();
    menu->Open();
    struct Step {
        int frame;
        int state;
        // Alphas are truncated, not rounded. At frame 13, t = 17.68 / 35 = 0.505, so the buttons
        // get 255 x 0.505 = 128.8, stored as 128, and the background gets 150 x 0.505 = 75.8,
        // stored as 75.
        int buttonAlpha, backgroundAlpha;
    } steps[] = {
        // radius 1.36 x frame: t = 1.36 f / 35
        {1, ContextualMenu::eOpening, 9, 5},
        {13, ContextualMenu::eOpening, 128, 75},
        {25, ContextualMenu::eOpening, 247, 145},
        {26, ContextualMenu::eOpen, 255, 150},
    };
    int done = 0;
    for (const Step &s : steps) {
        // The steps hold absolute frame numbers, so only the difference to the last one is run: 1,
        // 12, 12 and then 1 frame.
        frames(s.frame - done);
        done = s.frame;
        EXPECT_EQ(menu->GetState(), s.state) << "frame " << s.frame;
        EXPECT_EQ(items[0]->mButton->GetColor().a, s.buttonAlpha) << "frame " << s.frame;
        EXPECT_EQ(menu->GetBackground()->GetColor().a, s.backgroundAlpha) << "frame " << s.frame;
        // the list menu fades its picture and title with the background
        EXPECT_EQ(menu->GetFrame()->GetColor().a, 255 * s.backgroundAlpha / 150);
        EXPECT_TRUE(menu->GetBackground()->IsVisible());
        EXPECT_TRUE(menu->GetTitle()->IsVisible());
    }
    EXPECT_FLOAT_EQ(menu->GetRadius(), 35.0f);
    EXPECT_FLOAT_EQ(menu->GetProgress(), 1.0f);
    for (ContextualMenuItem *i : items)
        EXPECT_TRUE(i->mButton->IsEnabled());
    // at full size the frame has its sprite's size
    EXPECT_FLOAT_EQ(menu->GetFrame()->GetWidth(), WGUtils::GetUnitSizeFromRealWidth(40.0f));

    // game speed halves the growth
    menu->Close();
    // Closing shrinks the radius at the same rate, so 26 frames are enough to bring it from 35
    // back to 0. The next opening therefore starts from nothing.
    frames(26);
    EXPECT_EQ(menu->GetState(), ContextualMenu::eClosed);
    app->ChangeSpeed(0.5f);
    menu->Open();
    frames(26);
    EXPECT_EQ(menu->GetState(), ContextualMenu::eOpening);
    // At half speed a frame adds 0.68, so 26 frames reach 17.68, about half of the full radius,
    // and the menu is still opening.
    EXPECT_NEAR(menu->GetRadius(), 26 * 0.68f, 1e-3f);
}

// Shown item i of n stands at the start angle plus (i + 1) x 8192 / n, in integer arithmetic. For
// three items that is 2730, 5461 and 8192. The multiplication comes before the division: twice
// 2730 would give 5460 and miss the second place by one. The last item always lands on the start
// angle itself, a full turn on.
TEST_F(ContextMenu, RadialItemsStandAtTheStartAnglePlusIntegerSharesOfATurn)
{
    make(ContextualMenu::eRadial);
    ContextualMenuItem *items[3] = {add("PersoMenuBtnEnable"), add("JewelMenuBtnEnable"),
                                    add("SeasonMenuBtnEnable")};
    menu->Reset();
    menu->SetPosition(zo_vector2d(100.0f, 150.0f));
    menu->Open();
    frames(26);
    ASSERT_EQ(menu->GetState(), ContextualMenu::eOpen);
    EXPECT_FLOAT_EQ(menu->GetStartAngle(), 4736.0f);
    // the owner places the menu every frame; once the background has its size the
    // centre stands above the point by half of it. The layout of the last frame used the
    // angle before it reached its end, so one more frame lays the ring out at 4736.
    menu->SetPosition(zo_vector2d(100.0f, 150.0f));
    frames(1);
    expectAt(menu.get(), items[0], 4736 + 2730, 35.0f);
    expectAt(menu.get(), items[1], 4736 + 5461, 35.0f);
    expectAt(menu.get(), items[2], 4736 + 8192, 35.0f);
    EXPECT_FLOAT_EQ(menu->GetCentre().x, 100.0f);
    EXPECT_FLOAT_EQ(menu->GetCentre().y, 150.0f - 0.5f * WGUtils::GetUnitSizeFromRealHeight(48.0f));

    // a hidden item is left out: the two others share the ring and it stays in the middle
    items[1]->AddFlag(ContextualMenuItem::Hidden);
    frames(1);
    expectAt(menu.get(), items[0], 4736 + 4096, 35.0f);
    expectAt(menu.get(), items[2], 4736 + 8192, 35.0f);
    EXPECT_FALSE(items[1]->mButton->IsVisible());
    // The hidden button is not left at its old place on the ring: its centre is the menu's centre,
    // hence radius 0 and an angle that plays no part.
    expectAt(menu.get(), items[1], 0, 0.0f);
}

// Neighbours on the arc are 1593 apart, about 70 degrees. With three items the first stands at
// 4551, so the second comes to 4551 + 1593 = 6144, three quarters of a turn, which is straight up.
TEST_F(ContextMenu, ListItemsStandOnAnArcWithTheMiddleOne35AboveTheCentre)
{
    make(ContextualMenu::eList);
    ContextualMenuItem *items[3] = {add("BronzeMenuBtnEnable"), add("SilverMenuBtnEnable"),
                                    add("GoldMenuBtnEnable")};
    menu->Reset();
    menu->Open();
    // The menu is open after 26 frames; the 27th lays the items out with the radius and angle at
    // their final values.
    frames(27);
    expectAt(menu.get(), items[0], 4551, 35.0f);
    expectAt(menu.get(), items[1], 4551 + 1593, 35.0f);
    expectAt(menu.get(), items[2], 4551 + 2 * 1593, 35.0f);
    zo_vector2d middle = offsetOf(menu.get(), items[1]);
    EXPECT_NEAR(middle.x, 0.0f, 1e-3f);
    EXPECT_NEAR(middle.y, -35.0f, 1e-3f);
    // the frame and the picture hang centred 35 below the centre
    WGImage *f = menu->GetFrame();
    EXPECT_FLOAT_EQ(f->GetX() + 0.5f * f->GetWidth(), menu->GetCentre().x);
    EXPECT_FLOAT_EQ(f->GetY() + 0.5f * f->GetHeight(), menu->GetCentre().y + 35.0f);
}

// With no item shown there is no share of the turn to work out, since the number of shown items is
// zero. The animation must still run to its end and leave the menu open.
TEST_F(ContextMenu, ALevelWithOnlyHiddenItemsLaysNothingOut)
{
    make(ContextualMenu::eRadial);
    ContextualMenuItem *a = add("PlainBtn"), *b = add("PlainBtn");
    a->AddFlag(ContextualMenuItem::Hidden);
    b->AddFlag(ContextualMenuItem::Hidden);
    menu->Reset();
    menu->Open();
    frames(30);
    EXPECT_EQ(menu->GetState(), ContextualMenu::eOpen);
    EXPECT_FALSE(a->mButton->IsVisible());
    EXPECT_FALSE(b->mButton->IsVisible());
}

// The Disabled flag belongs to the item's owner. The menu reads it each frame to choose the icon
// and to decide whether to enable the button, and it wins over Rollover when both are set.
TEST_F(ContextMenu, ADisabledItemKeepsItsDisableIconAndIsNeverEnabledByTheMenu)
{
    make(ContextualMenu::eList);
    ContextualMenuItem *silver = add("SilverMenuBtnEnable");
    ContextualMenuItem *gold = add("GoldMenuBtnEnable");
    gold->AddFlag(ContextualMenuItem::Disabled);
    menu->Reset();
    menu->Open();
    frames(27);
    EXPECT_TRUE(silver->mButton->IsEnabled());
    EXPECT_FALSE(gold->mButton->IsEnabled());
    EXPECT_EQ(spriteOf(gold), "MenuBtnDisable");
    // pointed at: still the disable icon, and the disabled button gets no event
    gold->AddFlag(ContextualMenuItem::Rollover);
    frames(1);
    EXPECT_EQ(spriteOf(gold), "MenuBtnDisable");
    // The event is sent to the button itself, as a click would be. Since the button is disabled,
    // neither the menu's handling nor the item's callback runs, and the record stays empty.
    gold->mButton->OnEvent(WG_EVENT_RELEASE, WGInput::A);
    EXPECT_TRUE(record.calls.empty());
    // an item enabled again by its owner comes back with its icon at the next frame
    gold->RemoveFlag(ContextualMenuItem::Disabled);
    gold->RemoveFlag(ContextualMenuItem::Rollover);
    frames(1);
    EXPECT_TRUE(gold->mButton->IsEnabled());
    EXPECT_EQ(spriteOf(gold), "GoldMenuBtnEnable");
    // closing disables the enabled ones only
    gold->AddFlag(ContextualMenuItem::Disabled);
    frames(1);
    // The button is switched on by hand while its item carries Disabled, so that closing has
    // something to leave alone. Code that disabled each button regardless of the flag would fail
    // the last expectation.
    gold->mButton->SetEnabled(1);
    menu->Close();
    frames(27);
    EXPECT_EQ(menu->GetState(), ContextualMenu::eClosed);
    EXPECT_FALSE(silver->mButton->IsEnabled());
    EXPECT_TRUE(gold->mButton->IsEnabled()) << "a Disabled item is left as it is";
}

// Close() doesn't check whether the menu is already closed: it starts the closing animation, whose
// first frame finds the radius at 0 and ends it. That one frame is what hides widgets someone made
// visible in the meantime.
TEST_F(ContextMenu, CloseOnAClosedMenuRunsOneClosingFrameAndHidesTheFrameWidgets)
{
    make(ContextualMenu::eList);
    add("PlainBtn");
    menu->Reset();
    menu->GetFrame()->SetVisible(1);
    menu->GetBackground()->SetVisible(1);
    menu->GetTitle()->SetVisible(1);
    menu->Close();
    frames(1);
    EXPECT_EQ(menu->GetState(), ContextualMenu::eClosed);
    EXPECT_FLOAT_EQ(menu->GetRadius(), 0.0f);
    EXPECT_FALSE(menu->GetFrame()->IsVisible());
    EXPECT_FALSE(menu->GetPicture()->IsVisible());
    EXPECT_FALSE(menu->GetBackground()->IsVisible());
    EXPECT_FALSE(menu->GetTitle()->IsVisible());
    // closed: a frame changes nothing
    menu->GetTitle()->SetVisible(1);
    frames(3);
    EXPECT_TRUE(menu->GetTitle()->IsVisible());

    // reopened while closing, it grows again from where it stands
    menu->Open();
    frames(10);
    menu->Close();
    frames(4);
    const float r = menu->GetRadius();
    EXPECT_NEAR(r, 6 * 1.36f, 1e-3f);
    menu->Open();
    frames(1);
    EXPECT_NEAR(menu->GetRadius(), r + 1.36f, 1e-3f);
}

// The level picks both the medal's name and the position in the file's comma list: level 1 of
// "100,300,500" is Silver with 300, level 2 is Gold with 500. A missing file or a missing key
// counts as a score of 0.
TEST_F(ContextMenu, LevelTooltipsNameTheLevelAndTheScoreOfItsFile)
{
    driver.platform().addDiscFile("config/MiniGame/Butterfly/level1.cfg",
                                  "SCORE_REQUIRED(\"100,300,500\")\n");
    driver.platform().addDiscFile("config/MiniGame/Butterfly/level2.cfg",
                                  "SCORE_REQUIRED(\"100,300,500\")\n");
    driver.platform().addDiscFile("config/MiniGame/Butterfly/level0.cfg", "TIME(\"60\")\n");
    driver.platform().addDiscFile("config/MiniGame/DizozeingHose/level_1.cfg",
                                  "SCORE_REQUIRED(\"600\")\n");
    driver.platform().addDiscFile("config/MiniGame/.cfg", "SCORE_REQUIRED(\"7,8,9\")\n");
    make(ContextualMenu::eList);
    struct Case {
        int id, level;
        std::string tooltip;
    } cases[] = {
        {0, 1, "Silver\\(300)"}, {0, 2, "Gold\\(500)"}, {0, 0, "Bronze\\(0)"}, // no SCORE_REQUIRED
        {3, 1, "Silver\\(600)"}, // one number: the whole value
        {5, 1, "Silver\\(0)"},   // no file
        {0, 7, "Bronze\\(0)"},   // no such level: the bronze name, no file
        {12, 1, "Silver\\(8)"},  // an unknown id reads "config/MiniGame/.cfg"
    };
    for (const Case &c : cases) {
        // The id has to be set before the tooltip is built, because it selects the directory and
        // the name pattern of the level file.
        menu->SetMinigameName(c.id);
        menu->SetupLevelTooltip(c.level);
        EXPECT_EQ(textOf(menu->GetTooltip()->GetText()), c.tooltip) << c.id << "/" << c.level;
    }
    // The expected tooltips above are written out as English words, so they hold only if the
    // loaded subtitle table gives this very word.
    EXPECT_EQ(localised("GL_SILVER"), "Silver");
}

// Both lookups are static and need no menu. File patterns differ from game to game, so the full
// paths are spelled out: one has an underscore before the number, two keep their files in a
// "Levels" directory, and two carry the medal's name.
TEST_F(ContextMenu, TheLevelFileTableAndTheTitlesCoverTheTenIdsAndAGenericRest)
{
    const char *paths[10] = {
        "config/MiniGame/Butterfly/level1.cfg",
        "config/MiniGame/gameplay/whackamole_1_2silver.cfg",
        "config/MiniGame/gameplay/FruitHarvesting_2silver.cfg",
        "config/MiniGame/DizozeingHose/level_1.cfg",
        "config/MiniGame/Snowman/level1.cfg",
        "config/MiniGame/WaterBomb/Levels/level1.cfg",
        "config/MiniGame/Snowball/Levels/level1.cfg",
        "config/MiniGame/DowsingStick/level1.cfg",
        "config/MiniGame/KitchenDizoze/level1.cfg",
        "config/MiniGame/Scarecrow/level1.cfg",
    };
    const char *titles[10] = {"W_MG_BUTTERFLY", "W_MG_MOLE",      "W_MG_HARVEST",  "W_MG_HOSE",
                              "W_MG_SNOWMAN",   "W_MG_WATERBOMB", "W_MG_SNOWBALL", "W_MG_DOWSER",
                              "W_MG_KITCHEN_G", "W_MG_SCARECROW"};
    for (int id = 0; id < 10; id++) {
        EXPECT_EQ(ContextualMenu::LevelFilePath(id, 1), paths[id]) << id;
        EXPECT_STREQ(ContextualMenu::MiniGameTitleID(id), titles[id]) << id;
    }
    // For ids 1 and 2 the number in the file name is the level plus one, followed by the medal:
    // level 0 gives "1bronze" and level 2 gives "3gold". The other games use the level number
    // unchanged.
    EXPECT_EQ(ContextualMenu::LevelFilePath(1, 0),
              "config/MiniGame/gameplay/whackamole_1_1bronze.cfg");
    EXPECT_EQ(ContextualMenu::LevelFilePath(2, 2),
              "config/MiniGame/gameplay/FruitHarvesting_3gold.cfg");
    // Ids on both sides of the table's range 0 to 9 are tried, among them -3, the value a new menu
    // starts with. They share a path with an empty directory name and the generic title.
    for (int id : {-3, -1, 10, 12}) {
        EXPECT_EQ(ContextualMenu::LevelFilePath(id, 1), "config/MiniGame/.cfg") << id;
        EXPECT_STREQ(ContextualMenu::MiniGameTitleID(id), "W_MG_GENERIC") << id;
    }
    make(ContextualMenu::eList);
    menu->SetMinigameName(12);
    EXPECT_EQ(menu->GetMiniGameId(), 12);
    EXPECT_EQ(textOf(menu->GetTitle()->GetText()), localised("W_MG_GENERIC"));
    menu->SetMinigameName(3);
    EXPECT_EQ(textOf(menu->GetTitle()->GetText()), localised("W_MG_HOSE"));
    menu->SetMinigameSpriteSet("MiniGameSpriteSet_3");
    EXPECT_EQ(std::string(menu->GetPicture()->GetSprite()->GetName()), "MiniGameSpriteSet_3");
}

// The menu recognises an item by its icon's name. The bronze icon stands for level 0, so for
// mini-game 3 its tooltip takes the score from level_0.cfg.
TEST_F(ContextMenu, PointingAtAButtonShowsItsTooltipOnTopOfItAndLeavingHidesIt)
{
    driver.platform().addDiscFile("config/MiniGame/DizozeingHose/level_0.cfg",
                                  "SCORE_REQUIRED(\"250\")\n");
    make(ContextualMenu::eList);
    ContextualMenuItem *bronze = add("BronzeMenuBtnEnable");
    ContextualMenuItem *plain = add("PlainBtn");
    menu->SetMinigameName(3);
    menu->Reset();
    menu->Open();
    frames(27);
    WGImage *b = bronze->mButton;
    // The pointer has to be on the button as well as the event sent, because each frame compares
    // the pointer's position with the hovered button and hides the tooltip when they no longer
    // meet.
    pointAt(b->GetX() + 0.5f * b->GetWidth(), b->GetY() + 0.5f * b->GetHeight());
    b->OnEvent(WG_EVENT_ENTER, WGInput::A);
    EXPECT_EQ(menu->GetHoveredWidget(), b);
    EXPECT_TRUE(bronze->HasFlag(ContextualMenuItem::Rollover));
    WGLabel *tip = menu->GetTooltip();
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(textOf(tip->GetText()), "Bronze\\(250)");
    // The tooltip is centred across the button and its bottom edge touches the button's top edge.
    EXPECT_FLOAT_EQ(tip->GetX() + 0.5f * tip->GetWidth(), b->GetX() + 0.5f * b->GetWidth());
    EXPECT_FLOAT_EQ(tip->GetY() + tip->GetHeight(), b->GetY());
    frames(1);
    EXPECT_TRUE(tip->IsVisible());
    // the pointer moves off without an event: the frame hides the tooltip
    pointAt(1.0f, 1.0f);
    frames(1);
    EXPECT_FALSE(tip->IsVisible());
    b->OnEvent(WG_EVENT_EXIT, WGInput::A);
    EXPECT_EQ(menu->GetHoveredWidget(), nullptr);
    EXPECT_FALSE(bronze->HasFlag(ContextualMenuItem::Rollover));
    // an item the menu does not know has no tooltip
    plain->mButton->OnEvent(WG_EVENT_ENTER, WGInput::A);
    EXPECT_EQ(menu->GetHoveredWidget(), nullptr);
    // The two are kept separately: Rollover is set on whichever item is entered, while the hovered
    // widget is kept only for items that have a tooltip.
    EXPECT_TRUE(plain->HasFlag(ContextualMenuItem::Rollover));
    // the dog menu's items name their action
    struct Case {
        const char *icon, *text;
    } cases[] = {{"PersoMenuBtnRollover", "M_CHAR_CHOOSE"},
                 {"JewelMenuBtnEnable", "M_HELP"},
                 {"SeasonMenuBtnEnable", "M_SEASON_CHNG"}};
    for (const Case &c : cases) {
        ContextualMenuItem *i = add(c.icon);
        // A new item's button starts disabled and would drop the event. The menu is already open,
        // so one frame is enough to enable it.
        frames(1);
        i->mButton->OnEvent(WG_EVENT_ENTER, WGInput::A);
        EXPECT_EQ(textOf(tip->GetText()), localised(c.text)) << c.icon;
    }
}

// Each recorded entry holds the menu's state at the time of the callback. If the callback ran
// before the menu's own handling, the last three entries would end in 1, the open state, instead
// of 0, 0 and 2.
TEST_F(ContextMenu, TheItemsCallbackComesAfterTheMenusOwnHandlingAndTheAnswerIsOne)
{
    make(ContextualMenu::eRadial);
    ContextualMenuItem *top = add("PlainBtn");
    ContextualMenuItem *jewel = add("JewelMenuBtnEnable");
    ContextualMenuItem *inner = add("PlainBtn", top);
    ContextualMenuItem *back = add("PlainBtn", top);
    back->AddFlag(ContextualMenuItem::BackToParent);
    menu->Reset();
    menu->Open();
    frames(27);
    ASSERT_EQ(menu->GetState(), ContextualMenu::eOpen);

    // B released, or A released on a plain item: only the callback
    EXPECT_EQ(ContextualMenu::ContextMenuButtonCallBack(inner->mButton, WG_EVENT_RELEASE,
                                                        WGInput::B, inner),
              1);
    EXPECT_EQ(
        ContextualMenu::ContextMenuButtonCallBack(top->mButton, WG_EVENT_PRESS, WGInput::A, top),
        1);
    EXPECT_EQ(menu->GetCurrentItem(), menu->GetRoot());
    EXPECT_EQ(menu->GetState(), ContextualMenu::eOpen);

    // A released on an item with children: the nested level opens, and the callback sees
    // the menu opening
    top->mButton->OnEvent(WG_EVENT_RELEASE, WGInput::A);
    EXPECT_EQ(menu->GetCurrentItem(), top);
    EXPECT_EQ(menu->GetState(), ContextualMenu::eOpening);
    // Changing level restarts the animation from radius 0, unlike reopening a closing menu. The
    // buttons of the level just left are cleared and disabled at once, without waiting for a
    // frame.
    EXPECT_FLOAT_EQ(menu->GetRadius(), 0.0f);
    EXPECT_EQ(jewel->mButton->GetColor().a, 0);
    EXPECT_FALSE(jewel->mButton->IsEnabled());
    frames(27);
    // the item of the nested level stands in the middle
    zo_vector2d c = offsetOf(menu.get(), top);
    EXPECT_NEAR(c.x, 0.0f, 1e-4f);
    EXPECT_NEAR(c.y, 0.0f, 1e-4f);

    // back to the parent's level
    back->mButton->OnEvent(WG_EVENT_RELEASE, WGInput::A);
    EXPECT_EQ(menu->GetCurrentItem(), menu->GetRoot());
    EXPECT_EQ(menu->GetState(), ContextualMenu::eOpening);
    frames(27);

    // the jewel item closes the menu
    jewel->mButton->OnEvent(WG_EVENT_RELEASE, WGInput::A);
    EXPECT_EQ(menu->GetState(), ContextualMenu::eClosing);

    // Events are 0 for press and 1 for release, buttons 89 for B and 90 for A, and states 0
    // opening, 1 open and 2 closing.
    const std::vector<std::string> expected = {
        "1:89:1", // B released
        "0:90:1", // pressed
        "1:90:0", // children: opening
        "1:90:0", // back to the parent: opening
        "1:90:2", // jewel: closing
    };
    EXPECT_EQ(record.calls, expected);
}

// The item with BackToRoot sits two levels below the top, under b, which is under a. From there a
// step back to the parent would show a's level, so ending at the root tells the two flags apart.
TEST_F(ContextMenu, BackToRootShowsTheTopLevelFromAnyDepth)
{
    make(ContextualMenu::eList);
    ContextualMenuItem *a = add("PlainBtn");
    ContextualMenuItem *b = add("PlainBtn", a);
    ContextualMenuItem *c = add("PlainBtn", b);
    c->AddFlag(ContextualMenuItem::BackToRoot);
    menu->Reset();
    menu->Open();
    frames(27);
    a->mButton->OnEvent(WG_EVENT_RELEASE, WGInput::A);
    // Each level needs its full opening before the next click, since its buttons take no events
    // until they have been enabled.
    frames(27);
    b->mButton->OnEvent(WG_EVENT_RELEASE, WGInput::A);
    frames(27);
    ASSERT_EQ(menu->GetCurrentItem(), b);
    c->mButton->OnEvent(WG_EVENT_RELEASE, WGInput::A);
    EXPECT_EQ(menu->GetCurrentItem(), menu->GetRoot());
    EXPECT_EQ(menu->GetHoveredWidget(), nullptr);
    EXPECT_FLOAT_EQ(menu->GetRadius(), 0.0f);
    // SetCurrentItemMenu with an item without children changes nothing
    menu->SetCurrentItemMenu(c);
    menu->SetCurrentItemMenu(nullptr);
    EXPECT_EQ(menu->GetCurrentItem(), menu->GetRoot());
}

// Callers and button callbacks hold plain pointers to items, so an item must keep its address for
// as long as the menu lives. Adding 40 more to the same level would break the first pointer if the
// items were stored by value in an array that moves as it grows.
TEST_F(ContextMenu, ItemsStayWhereTheyWereHandedOutWhileTheirLevelGrows)
{
    make(ContextualMenu::eRadial);
    ContextualMenuItem *first = add("PlainBtn");
    std::vector<ContextualMenuItem *> items{first};
    for (int i = 0; i < 40; i++)
        items.push_back(add("PlainBtn"));
    ASSERT_EQ(menu->GetRoot()->GetChildCount(), 41);
    for (int i = 0; i < 41; i++)
        EXPECT_EQ(menu->GetRoot()->GetChild(i), items[(size_t)i]);
    menu->Reset();
    menu->Open();
    frames(27);
    // the first button's callback still reaches the first item
    first->mButton->OnEvent(WG_EVENT_ENTER, WGInput::A);
    EXPECT_TRUE(first->HasFlag(ContextualMenuItem::Rollover));
    EXPECT_EQ(record.calls, std::vector<std::string>{"4:90:1"});
}

// SetStatus(true) is checked after a frame has been run, while SetStatus(false) hides the medal at
// once. On an item without a medal the call is ignored and the stored status stays false.
TEST_F(ContextMenu, MedalsFollowTheirStatusAndSitCentredOnTheirButton)
{
    make(ContextualMenu::eList);
    ContextualMenuItem *m = add("BronzeMenuBtnEnable", nullptr, true);
    ContextualMenuItem *plain = add("SilverMenuBtnEnable");
    ASSERT_NE(m->mMedal, nullptr);
    EXPECT_EQ(plain->mMedal, nullptr);
    EXPECT_EQ(std::string(m->mMedal->GetName()), "MedalStatus");
    menu->Reset();
    menu->Open();
    frames(27);
    EXPECT_FALSE(m->mMedal->IsVisible());
    m->SetStatus(true);
    plain->SetStatus(true); // no medal: nothing
    EXPECT_FALSE(plain->mMedalStatus);
    frames(1);
    EXPECT_TRUE(m->mMedal->IsVisible());
    EXPECT_EQ(m->mMedal->GetColor().a, 255);
    WGImage *b = m->mButton, *d = m->mMedal;
    EXPECT_FLOAT_EQ(d->GetX() + 0.5f * d->GetWidth(), b->GetX() + 0.5f * b->GetWidth());
    EXPECT_FLOAT_EQ(d->GetY() + 0.5f * d->GetHeight(), b->GetY() + 0.5f * b->GetHeight());
    m->SetStatus(false);
    EXPECT_FALSE(m->mMedal->IsVisible());
}

// Here the events come from the screen's own hit test instead of being sent by hand: pointing at
// the button and updating the screen records an enter, event 4, and moving away records an exit,
// event 5.
TEST_F(ContextMenu, TheScreensDispatchReachesTheItemThroughThePointerAndA)
{
    make(ContextualMenu::eRadial);
    ContextualMenuItem *a = add("PlainBtn");
    menu->Reset();
    menu->Open();
    // The button must be enabled and at its final place before its position is used for the
    // pointer, otherwise the screen would find nothing there to send the event to.
    frames(27);
    WGImage *b = a->mButton;
    pointAt(b->GetX() + 0.5f * b->GetWidth(), b->GetY() + 0.5f * b->GetHeight());
    screen->Update();
    EXPECT_EQ(record.calls, std::vector<std::string>{"4:90:1"});
    pointAt(250.0f, 250.0f);
    screen->Update();
    EXPECT_EQ(record.calls.back(), "5:90:1");
    EXPECT_FALSE(a->HasFlag(ContextualMenuItem::Rollover));
}
