// The leaf button and the main-menu label: their hover boxes, sounds, looks and flowers
// frame by frame at 17 ms.
#include "game/menu/tests/menu_fixture.h"

#include <cmath>
#include <memory>

#include "engine/classes/zo_driver.h"
#include "framework/we_picture.h"
#include "framework/wg_subtitle.h"
#include "game/menu/mainmenulabel.h"
#include "game/menu/menuleafbutton.h"
#include "game/menu/menutext.h"

namespace
{

// A full turn is 8192 units, so one radian is about 1303.8 units and a step of 0.03 rad about 39.
const float k_turnunits = 8192.0f / (2.0f * 3.14159265f); // engine angle units per radian

// Accepts null and gives an empty string for it, so callers that must tell "no text" from "empty
// text" need a check of their own.
std::u16string textOf(unsigned short *text)
{
    std::u16string out;
    for (; text && *text; text++)
        out.push_back(char16_t(*text));
    return out;
}

// Makes a leaf button and steps it through frames. The button is handed out in a unique_ptr held
// by the test body, so it is destroyed before the fixture's TearDown takes away what it was built
// on.
class LeafButtons : public MenuWidgetTest
{
protected:
    // A left leaf at (15, 205), 75 x 40, depth near + 19, as the menus make their back
    // buttons.
    std::unique_ptr<MenuLeafButton>
    makeButton(MenuLeafButton::ButtonType type = MenuLeafButton::eLeftLeaf)
    {
        std::unique_ptr<MenuLeafButton> b(new MenuLeafButton(nullptr, type));
        WGButtonDesc desc;
        // The base sprite has to match the type, as the hover look is expected to be this name
        // with "_over" added.
        desc.normalSprite = type == MenuLeafButton::eLeftLeaf ? "btn_leafleft" : "btn_leafright";
        desc.width = 75.0f;
        desc.height = 40.0f;
        desc.x = 15.0f;
        desc.y = 205.0f;
        desc.z = zo_driver::getznearlimit() + 19.0f;
        desc.name = "Back";
        // An EXPECT is used because an ASSERT returns without a value, which a function with a
        // result does not allow.
        EXPECT_EQ(b->Create(&desc), 1);
        return b;
    }
    // One frame as the game runs it: the widget's update, then the timers.
    template <class W> void frame(W &w, int n = 1)
    {
        // The update runs before the clock moves, so the first update after creation sees no time
        // passed, the second 17 ms and the third 34 ms. The frame counts in the tests below build
        // on this order.
        for (int i = 0; i < n; i++) {
            w.Update();
            tick();
        }
    }
};

} // namespace

TEST_F(LeafButtons, TheCursorsTopLeftCornerMustLieStrictlyInsideTheRectangle)
{
    auto b = makeButton();
    // The rectangle runs from 15 to 90 across and from 205 to 245 down. A point exactly on an
    // edge, such as (15, 220) or (50, 245), is outside, while (15.01, 205.01) is inside.
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {
        {15.0f, 220.0f, false}, {90.0f, 220.0f, false},  {50.0f, 205.0f, false},
        {50.0f, 245.0f, false}, {15.01f, 205.01f, true}, {89.99f, 244.99f, true},
        {52.0f, 225.0f, true},  {14.0f, 225.0f, false},  {52.0f, 250.0f, false},
    };
    for (const Case &c : cases) {
        pointAt(c.x, c.y);
        // CheckCursorOnButton answers at once from the cursor's place, with no update in between;
        // IsHovered changes only when an update runs the hover step.
        EXPECT_EQ(b->CheckCursorOnButton(), c.inside) << c.x << "," << c.y;
        // the hover test agrees once its 0.02 s have passed
        frame(*b, 2);
        EXPECT_EQ(b->IsHovered(), c.inside) << c.x << "," << c.y;
    }
}

TEST_F(LeafButtons, EnteringAndLeavingEachSoundOnceAndSwapTheLeafSprite)
{
    for (auto type : {MenuLeafButton::eLeftLeaf, MenuLeafButton::eRightLeaf}) {
        auto b = makeButton(type);
        const std::string leaf =
            type == MenuLeafButton::eLeftLeaf ? "btn_leafleft" : "btn_leafright";
        // Starts outside the leaf and lets the hover step settle, so that the sound counted next
        // can come only from entering.
        pointAt(0.0f, 0.0f);
        frame(*b, 4);
        EXPECT_TRUE(takeSounds().empty());
        pointAt(40.0f, 220.0f);
        // Six frames hold several hover steps with the cursor inside, yet one sound is expected:
        // it belongs to the entry, not to the step.
        frame(*b, 6);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"S_MENU_EMPTY_CLICK"});
        // Both the normal and the roll-over sprite are switched, so the leaf looks the same
        // whichever of the two states the widget draws.
        EXPECT_EQ(std::string(b->GetSpriteName(WGWidget::eNormal)), leaf + "_over");
        EXPECT_EQ(std::string(b->GetSpriteName(WGWidget::eRollOver)), leaf + "_over");
        EXPECT_FLOAT_EQ(b->GetLeftFlower()->GetScale(), 0.8f);
        pointAt(200.0f, 10.0f);
        frame(*b, 6);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"S_MENU_EMPTY_CLICK"});
        EXPECT_EQ(std::string(b->GetSpriteName(WGWidget::eNormal)), leaf);
        EXPECT_FLOAT_EQ(b->GetLeftFlower()->GetScale(), 0.7f);
        EXPECT_FLOAT_EQ(b->GetRightFlower()->GetScale(), 0.7f);
    }
}

TEST_F(LeafButtons, TenHoveredFramesOf17msTurnTheFlowersByFiveSteps)
{
    auto b = makeButton();
    pointAt(0.0f, 0.0f);
    // The updates see 0, 17 and 34 ms, so the third is the first past 0.02 s; it acts and the wait
    // begins again. The next one sees 17 ms and does nothing, so of the ten frames below the 2nd,
    // 4th, 6th, 8th and 10th turn the flowers.
    frame(*b, 3); // the hover step runs every second frame from here on
    pointAt(40.0f, 220.0f);
    int turns = 0, last = 0;
    for (int i = 0; i < 10; i++) {
        frame(*b);
        // Adds 1 for each frame in which the angle changed, so the steps themselves are counted
        // and not just the final angle.
        turns += b->GetLeftFlower()->GetAngle() != last;
        last = b->GetLeftFlower()->GetAngle();
    }
    EXPECT_EQ(turns, 5) << "a 17 ms frame is not more than 0.02 s: every second frame";
    const float left = b->GetLeftFlower()->GetAngle() / k_turnunits;
    const float right = b->GetRightFlower()->GetAngle() / k_turnunits;
    // Five steps of 0.03 rad make 0.15. Angles are whole units, so each step may lose a fraction:
    // 5 * 39 = 195 against 195.6, and one unit a step is allowed.
    EXPECT_NEAR(left, 0.15f, 5.0f / k_turnunits);
    EXPECT_NEAR(right, -0.15f, 5.0f / k_turnunits);
    EXPECT_EQ(b->GetLeftFlower()->GetAngle(), -b->GetRightFlower()->GetAngle());
}

TEST_F(LeafButtons, ADisabledButtonChangesNothingButStillAnswersTheCursorTest)
{
    auto b = makeButton();
    b->SetEnabled(0);
    pointAt(40.0f, 220.0f);
    // Ten frames are 170 ms, well past the 0.02 s wait, so it is the disabled state and not the
    // timer that keeps the button still.
    frame(*b, 10);
    EXPECT_TRUE(takeSounds().empty());
    EXPECT_FALSE(b->IsHovered());
    EXPECT_EQ(b->GetLeftFlower()->GetAngle(), 0);
    EXPECT_FLOAT_EQ(b->GetLeftFlower()->GetScale(), 0.7f);
    EXPECT_EQ(std::string(b->GetSpriteName(WGWidget::eNormal)), "btn_leafleft");
    // The cursor test ignores the enabled state, so a caller that acts on it has to check
    // IsEnabled as well.
    EXPECT_TRUE(b->CheckCursorOnButton());
}

TEST_F(LeafButtons, FlowersSitByTheLeafTypeAndTheCaptionIsCentredInUpperCase)
{
    // Left and right name the flower, not its side: on the right leaf the left flower stands at x
    // 50 and the right one at x 20.
    struct Case {
        MenuLeafButton::ButtonType type;
        float lx, ly, rx, ry;
    } cases[] = {{MenuLeafButton::eLeftLeaf, 27.0f, 236.0f, 63.0f, 236.0f},
                 {MenuLeafButton::eRightLeaf, 50.0f, 236.0f, 20.0f, 236.0f}};
    for (const Case &c : cases) {
        auto b = makeButton(c.type);
        ASSERT_NE(b->GetLeftFlower(), nullptr);
        EXPECT_FLOAT_EQ(b->GetLeftFlower()->GetPosition().x, c.lx);
        EXPECT_FLOAT_EQ(b->GetLeftFlower()->GetPosition().y, c.ly);
        EXPECT_FLOAT_EQ(b->GetRightFlower()->GetPosition().x, c.rx);
        EXPECT_FLOAT_EQ(b->GetRightFlower()->GetPosition().y, c.ry);
        // The layers step towards the near limit: the button at + 19, its flowers at + 18 and the
        // caption at + 17.
        EXPECT_FLOAT_EQ(b->GetLeftFlower()->GetZOrder(), b->GetZIndex() - 1.0f);
        EXPECT_NE(b->GetLeftFlower()->GetSprite(), nullptr);
        EXPECT_EQ(b->GetCaption(), nullptr);

        const float depth = zo_driver::getznearlimit() + 17.0f;
        b->SetButtonText((char *)"BACK", depth);
        b->SetButtonText((char *)"BACK", depth); // replaced, not leaked
        WGLabel *caption = b->GetCaption();
        ASSERT_NE(caption, nullptr);
        const std::u16string expected =
            textOf(MenuText::UpperCase(WGSubTitle::getinstance()->GetUnicodeFromID("BACK")));
        // Without this an unknown ID could leave both texts empty and the comparison below would
        // pass with nothing to compare.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(textOf(caption->GetText()), expected);
        EXPECT_EQ(std::string(caption->GetFontName()), "FontLeaf");
        EXPECT_EQ(caption->GetShadow(), 0);
        EXPECT_FLOAT_EQ(caption->GetZIndex(), depth);
        // on the middle of the leaf's face, which lies off the button's middle
        const float face = c.type == MenuLeafButton::eLeftLeaf ? 3.5f : -3.5f;
        // The button's middle is 15 + 37.5 = 52.5, so the face's middle is 56 on a left leaf and
        // 49 on a right one. A caption 40 wide with characters 10 wide would start at 56 - 20 -
        // 2.7 = 33.3 on the left leaf.
        EXPECT_FLOAT_EQ(caption->GetX(), 15.0f + 37.5f + face - caption->GetWidth() / 2.0f -
                                             0.27f * caption->GetCurrentCharSize().x);
        EXPECT_FLOAT_EQ(caption->GetY(), 205.0f + 20.0f - caption->GetHeight() / 2.0f);
    }
}

TEST(MenuText, UpperCaseCoversLatin1LettersOnly)
{
    // 0xE9 and 0xFE are letters whose capitals lie 0x20 below. 0xF7 is the division sign inside
    // the same range, and 0xDF and 0xFF have no capital within Latin-1, so these three must stay
    // as they are.
    const unsigned short in[] = {'a', 'Z', '1', 0xE9, 0xF7, 0xDF, 0xFF, 0xFE, '!', 0};
    const std::u16string expected = {u'A', u'Z', u'1', 0xC9, 0xF7, 0xDF, 0xFF, 0xDE, u'!'};
    EXPECT_EQ(textOf(MenuText::UpperCase(const_cast<unsigned short *>(in))), expected);
    EXPECT_EQ((unsigned short *)MenuText::UpperCase(nullptr), nullptr);
}

namespace
{

// Adds the label to the leaf button's fixture to reuse its frame stepping, so both widgets are
// timed in the same way.
class MenuLabels : public LeafButtons
{
protected:
    // "Credits" as the main screen makes it, at y 175.
    std::unique_ptr<MainMenuLabel> makeLabel()
    {
        std::unique_ptr<MainMenuLabel> l(new MainMenuLabel(nullptr));
        WGLabelDesc desc;
        desc.fontName = "FontGeneral";
        desc.fontSize = zo_vector2d(16.0f, 16.0f);
        desc.width = 100.0f;
        desc.height = 20.0f;
        desc.x = 0.0f;
        desc.y = 175.0f;
        desc.z = zo_driver::getznearlimit() + 19.0f;
        desc.r = 26;
        desc.g = 104;
        desc.b = 109;
        desc.name = "CreditsBtn";
        desc.textID = "CREDITS";
        EXPECT_EQ(l->Create(&desc), 1);
        l->SetVisible(1);
        // Centring needs the created label's width, so it comes after Create, and the flowers are
        // made last, when the label stands in its final place.
        l->MoveTo(128.0f - l->GetWidth() / 2.0f, l->GetY());
        l->CreateFlowers();
        return l;
    }
};

} // namespace

TEST_F(MenuLabels, TheHitBoxIsTheTextWidenedByEightWithStrictEdges)
{
    auto l = makeLabel();
    EXPECT_EQ(l->GetShadow(), 0);
    const float x = l->GetX(), y = l->GetY(), w = l->GetHitWidth();
    EXPECT_FLOAT_EQ(w, l->GetWidth());
    // The box reaches from x - 8 to x + w + 8 and from y - 8 to y + 34, with the edges themselves
    // outside. Each edge is tried once exactly on it and once 0.1 within.
    struct Case {
        float px, py;
        bool inside;
    } cases[] = {
        {x - 8.0f, y + 5.0f, false},     {x - 7.9f, y + 5.0f, true},
        {x + w + 8.0f, y + 5.0f, false}, {x + w + 7.9f, y + 5.0f, true},
        {x + 1.0f, y - 8.0f, false},     {x + 1.0f, y - 7.9f, true},
        {x + 1.0f, y + 34.0f, false},    {x + 1.0f, y + 33.9f, true},
    };
    for (const Case &c : cases) {
        pointAt(c.px, c.py);
        EXPECT_EQ(l->CheckCursorOnButton(), c.inside) << c.px - x << "," << c.py - y;
    }
}

TEST_F(MenuLabels, HoverSwitchesTheLookAndSoundsOnEveryEntryAndExit)
{
    auto l = makeLabel();
    EXPECT_EQ(l->IsInactive(), 1);
    EXPECT_FALSE(l->GetLeftFlower()->mVisible);
    EXPECT_EQ(l->GetColor().r, 26);
    EXPECT_EQ(std::string(l->GetFontName()), "FontGeneral");

    pointAt(l->GetX() + 2.0f, l->GetY() + 2.0f);
    // One frame is enough: unlike the leaf button, the label answers the cursor on its first
    // update, without the 0.02 s wait.
    frame(*l);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"S_MENU_EMPTY_CLICK"});
    EXPECT_EQ(l->IsInactive(), 0);
    EXPECT_TRUE(l->GetLeftFlower()->mVisible);
    EXPECT_TRUE(l->GetRightFlower()->mVisible);
    EXPECT_EQ(std::string(l->GetFontName()), "FontLeaf");
    EXPECT_EQ(l->GetColor().r, 255);
    EXPECT_EQ(l->GetColor().g, 255);
    EXPECT_FLOAT_EQ(l->GetCurrentCharSize().x, 14.0f);
    // The active look has another font and size and so another width, and the label is centred on
    // 128 again. A width of 80 gives 128 - 40 - 3 = 85.
    EXPECT_FLOAT_EQ(l->GetX(), 128.0f - l->GetWidth() / 2.0f - 3.0f);
    // Staying inside repeats no sound; only the change of state makes one.
    frame(*l, 3);
    EXPECT_TRUE(takeSounds().empty());

    pointAt(250.0f, 10.0f);
    frame(*l);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"S_MENU_EMPTY_CLICK"});
    EXPECT_EQ(l->IsInactive(), 1);
    EXPECT_FALSE(l->GetLeftFlower()->mVisible);
    // The colour and size go back to those given at creation, so the label has to keep them while
    // the active look is on.
    EXPECT_EQ(l->GetColor().g, 104);
    EXPECT_FLOAT_EQ(l->GetCurrentCharSize().y, 16.0f);

    // in and out again between two updates: only the state at each update counts
    pointAt(l->GetX() + 2.0f, l->GetY() + 2.0f);
    pointAt(250.0f, 10.0f);
    frame(*l);
    EXPECT_TRUE(takeSounds().empty());
}

TEST_F(MenuLabels, FlowersTurnEveryHoveredFrameOnceTheFirst20msHavePassed)
{
    auto l = makeLabel();
    pointAt(l->GetX() + 2.0f, l->GetY() + 2.0f);
    frame(*l); // the stopwatch shows 0 at this update
    EXPECT_EQ(l->GetLeftFlower()->GetAngle(), 0);
    frame(*l); // 0.017 s
    EXPECT_EQ(l->GetLeftFlower()->GetAngle(), 0);
    // Here the stopwatch is not restarted after a step, so all 40 frames turn the flowers: 40 *
    // 0.03 = 1.2 rad, with one unit allowed for each step's rounding.
    frame(*l, 40); // from 0.034 s on: every frame
    const float turned = l->GetLeftFlower()->GetAngle() / k_turnunits;
    EXPECT_NEAR(turned, 40 * 0.03f, 40.0f / k_turnunits);
    // Both flowers turn the same way, whereas those of the leaf button turn against each other.
    EXPECT_EQ(l->GetLeftFlower()->GetAngle(), l->GetRightFlower()->GetAngle());
    // the flowers stand beside the active look's text
    EXPECT_LT(l->GetLeftFlower()->GetPosition().x, l->GetX());
}
