// The menu screen base: its background and flowers, its cursors and the three patterns
// that finish the widgets of a screen file (title label, leaf button, caption).
#include "game/menu/tests/menu_fixture.h"

#include <string>

#include "engine/classes/zo_driver.h"
#include "framework/wg_button.h"
#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_sprite.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_utils.h"
#include "game/menu/dizozemenuscreen.h"
#include "game/menu/menutext.h"

namespace
{

// The using-declaration makes BuildScreen callable from the tests whatever access the base gives
// it. The base gets a null pointer, so these tests run with no menu behind the screen.
class TestScreen : public DizozeMenuScreen
{
public:
    TestScreen() : DizozeMenuScreen(nullptr) {}
    using DizozeMenuScreen::BuildScreen;
};

// Two numbered widgets, matching WIDGET_COUNT. "TitleLbl" carries the text ID "BACK", which the
// title pattern is checked against, and "Caption" is the label that FinishCaption moves later.
const char k_screen[] = "SCREEN_NAME(\"Test\")\nWIDGET_COUNT(\"2\")\n"
                        "Type_1(\"Label\")\nName_1(\"TitleLbl\")\nID_1(\"BACK\")\n"
                        "FontName_1(\"FontTitle\")\nFontSize_1(\"16,20\")\n"
                        "Position_1(\"10,28,20\")\nDimension_1(\"100,20\")\n"
                        "Color_1(\"255,255,255,255\")\n"
                        "Type_2(\"Label\")\nName_2(\"Caption\")\nID_2(\"GO\")\n"
                        "Position_2(\"10,60,20\")\nDimension_2(\"100,20\")\n";

// Copies 16-bit units up to the terminating zero so that gtest can compare them as a string. A
// null pointer gives an empty string.
std::u16string textOf(unsigned short *text)
{
    std::u16string out;
    for (; text && *text; text++)
        out.push_back(char16_t(*text));
    return out;
}

class MenuScreens : public MenuWidgetTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the screen file is added to its driver's disc, and
        // each test then opens the file by name.
        MenuWidgetTest::SetUp();
        driver.platform().addDiscFile("screen.cfg", std::string(k_screen));
    }
};

} // namespace

TEST_F(MenuScreens, BackgroundAndSixFlowersWithTheirNamesPlacesAndDepths)
{
    TestScreen s;
    ASSERT_NE(s.BuildScreen("screen.cfg"), nullptr);
    s.SetBackground("MenuMain_bg", true);
    WGScreen *screen = s.GetScreen();
    // Two labels come from the file, one widget is the background and six are flowers: 9 in all.
    EXPECT_EQ(screen->GetWidgetCount(), 2 + 1 + 6);
    // Depths are compared as offsets from the near limit, so the expected values hold wherever
    // that limit lies.
    const float nearz = zo_driver::getznearlimit();
    WGWidget *bg = screen->GetWidgetByName("MenuMain_bg");
    ASSERT_NE(bg, nullptr);
    EXPECT_FLOAT_EQ(bg->GetWidth(), 256.0f);
    EXPECT_FLOAT_EQ(bg->GetHeight(), 256.0f);
    EXPECT_FLOAT_EQ(bg->GetZIndex(), nearz + 1500.0f);
    // The flowers come in three pairs of equal size and depth, one at the left and one at the
    // right. For example, flower1 is at x 20 and flower11 at x 228, both 10 by 12 at offset 997.
    // All six offsets are below the background's 1500.
    struct Case {
        const char *name;
        float x, y, w, h, depth;
    } cases[] = {
        {"btn_mgselect_flower1", 20, 28, 10, 12, 997},
        {"btn_mgselect_flower11", 228, 34, 10, 12, 997},
        {"btn_mgselect_flower2", 26, 31, 14, 16, 998},
        {"btn_mgselect_flower21", 215, 28, 14, 16, 998},
        {"btn_mgselect_flower3", 13, 33, 7, 10, 999},
        {"btn_mgselect_flower31", 235, 27, 7, 10, 999},
    };
    for (const Case &c : cases) {
        WGWidget *w = screen->GetWidgetByName(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_FLOAT_EQ(w->GetX(), c.x) << c.name;
        EXPECT_FLOAT_EQ(w->GetY(), c.y) << c.name;
        EXPECT_FLOAT_EQ(w->GetWidth(), c.w) << c.name;
        EXPECT_FLOAT_EQ(w->GetHeight(), c.h) << c.name;
        EXPECT_FLOAT_EQ(w->GetZIndex(), nearz + c.depth) << c.name;
    }
    // a screen file that cannot be read still gives a screen to put widgets on
    TestScreen empty;
    EXPECT_NE(empty.BuildScreen("missing.cfg"), nullptr);
    EXPECT_EQ(empty.GetScreen()->GetWidgetCount(), 0);
}

TEST_F(MenuScreens, CursorsFollowTheModeAndEveryNewScreenHasOneAgain)
{
    // The cursor list is a singleton shared by all screens, so its count shows what creating a
    // screen does to cursors left over from an earlier one.
    WGCursor *cursors = WGCursor::getinstance();
    // The expected cursor size is 50 by 50 in real size, converted to the units in which
    // GetDimension answers.
    const zo_vector2d size = WGUtils::GetUnitSizeFromRealSize(zo_vector2d(50.0f, 50.0f));
    {
        // The inner scope destroys this screen and its two-player setup before the next one is
        // made. Without it, the last check would run with both screens alive.
        TestScreen s;
        EXPECT_EQ(cursors->GetNbrCursors(), 1);
        s.InitCursor(MiniGameMode::eMultiPlayer);
        EXPECT_EQ(cursors->GetNbrCursors(), 2);
        for (int i = 0; i < 2; i++) {
            EXPECT_FLOAT_EQ(cursors->GetDimension(i).x, size.x) << i;
            EXPECT_FLOAT_EQ(cursors->GetDimension(i).y, size.y) << i;
        }
    }
    TestScreen next;
    EXPECT_EQ(cursors->GetNbrCursors(), 1) << "every screen starts with one cursor";
}

TEST_F(MenuScreens, TitleLabelLeafButtonAndCaptionPatterns)
{
    TestScreen s;
    s.BuildScreen("screen.cfg");
    const float nearz = zo_driver::getznearlimit();
    const float depth = 900.0f;
    // The depth goes in by pointer and may be left out, as the "NoSuchLabel" call does. Here 900
    // must come back as the near limit plus 900.
    WGLabel *title = s.InitTitleLabel("TitleLbl", &depth);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(textOf(title->GetText()),
              textOf(MenuText::UpperCase(WGSubTitle::getinstance()->GetUnicodeFromID("BACK"))));
    // Centred on a width of 256 units, then moved 3 to the left: a title 100 wide starts at 128 -
    // 50 - 3 = 75.
    EXPECT_FLOAT_EQ(title->GetX(), 128.0f - title->GetWidth() / 2.0f - 3.0f);
    EXPECT_FLOAT_EQ(title->GetZIndex(), nearz + depth);
    EXPECT_EQ(s.InitTitleLabel("NoSuchLabel"), nullptr) << "skipped";

    MenuLeafButton *go = s.CreateLeafButton(MenuLeafButton::eRightLeaf, 166.0f, "Go", "GO");
    ASSERT_NE(go, nullptr);
    // The button must also be registered with the screen under the name it was given, since later
    // lookups go by name.
    EXPECT_EQ(s.GetScreen()->GetWidgetByName("Go"), go);
    EXPECT_EQ(go->GetButtonType(), MenuLeafButton::eRightLeaf);
    EXPECT_FLOAT_EQ(go->GetX(), 166.0f);
    EXPECT_FLOAT_EQ(go->GetY(), 205.0f);
    EXPECT_FLOAT_EQ(go->GetWidth(), 75.0f);
    EXPECT_FLOAT_EQ(go->GetHeight(), 40.0f);
    EXPECT_FLOAT_EQ(go->GetZIndex(), nearz + 19.0f);
    EXPECT_TRUE(go->IsVisible());
    EXPECT_EQ(std::string(go->GetSpriteName(WGWidget::eDisabled)), "btn_leafright_gray");
    EXPECT_EQ(std::string(go->GetSpriteName(WGWidget::ePressed)), "btn_leafright_press");
    ASSERT_NE(go->GetCaption(), nullptr);
    // The caption has its own depth, 17 against the button's 19, so the two never share one.
    EXPECT_FLOAT_EQ(go->GetCaption()->GetZIndex(), nearz + 17.0f);

    WGLabel *caption = dynamic_cast<WGLabel *>(s.GetScreen()->GetWidgetByName("Caption"));
    ASSERT_NE(caption, nullptr);
    DizozeMenuScreen::FinishCaption(caption);
    EXPECT_FLOAT_EQ(caption->GetX(), 128.0f - caption->GetWidth() / 2.0f - 3.0f);
    // The same label is finished a second time, now with a button, so the new position must
    // replace the screen-centred one.
    DizozeMenuScreen::FinishCaption(caption, go);
    // The button's middle is 166 + 37.5 = 203.5. A caption 100 wide therefore starts at 203.5 - 50
    // - 3 = 150.5.
    EXPECT_FLOAT_EQ(caption->GetX(), 166.0f + 75.0f / 2.0f - caption->GetWidth() / 2.0f - 3.0f)
        << "centred on the button's picture";
}
