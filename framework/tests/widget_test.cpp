// Widgets, labels and images driven directly at a fixed frame time: centring and
// alignment, the resize and blink animations, events and the cursor, descriptions
// read from configuration files, text placement, label fades, effects and centring,
// and the quads images draw (corners, quarter turn, spin, fallback sprite).
#include "framework/tests/draw_fixture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/3d/render/zo_render.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_sys.h"
#include "engine/data/zo_field.h"
#include "framework/wg_app.h"
#include "framework/wg_button.h"
#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_sprite.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"
#include "framework/wg_widget.h"

namespace
{

// A set of three sprites, each given as x, y, width and height in the texture. WhiteBackground has
// to be among them, since images without a sprite fall back to that name.
const char k_sprites[] = "SpriteCount(\"3\")\nTextureSize(\"256\")\nTextureName(\"ui\")\n"
                         "SpriteName0(\"Panel\")\nSprite0(\"10,20,32,16\")\n"
                         "SpriteName1(\"WhiteBackground\")\nSprite1(\"0,0,4,4\")\n"
                         "SpriteName2(\"Knob\")\nSprite2(\"64,64,8,8\")\n";

// Fixture that adds an application, a fixed frame of 16 ms and helpers that build widgets and read
// descriptions from text. Speeds in the tests are per millisecond, so 0.01 moves 0.16 units a
// frame.
class Widgets : public DrawTest
{
protected:
    std::unique_ptr<WGApp> app;

    void SetUp() override
    {
        DrawTest::SetUp();
        app.reset(new WGApp(WGApp::WithoutStartUp()));
        zo_sys::forcetimer(16.0f);
    }
    void TearDown() override
    {
        // The framework's shared objects are released while the application still exists, then the
        // application goes, and the base fixture comes down last.
        releaseFramework();
        app.reset();
        zo_sys::forcetimer(0.0f);
        DrawTest::TearDown();
    }
    void loadSprites(const char *text = k_sprites)
    {
        // The text has to be on the test disc before the manager is asked to load it by path.
        addDiscFile("sprites/ui.cfg", text);
        ASSERT_NE(
            WGSpriteSetManager::getinstance()->LoadSpriteSet((char *)"sprites/ui.cfg", nullptr),
            nullptr);
    }
    // A widget of the given rectangle, created from a plain description.
    template <class W = WGWidget> W *make(float x, float y, float w, float h)
    {
        WGWidgetDesc d;
        d.x = x;
        d.y = y;
        d.width = w;
        d.height = h;
        // The caller owns the widget. The description is a local that ends with this function, so
        // the widget may not keep a pointer to it.
        W *widget = new W;
        widget->Create(&d);
        return widget;
    }
    zo_tfield *fieldOf(const std::string &text)
    {
        // Each call replaces the same file, so a test can read one description after another. The
        // caller frees the returned field.
        addDiscFile("config/w.cfg", text);
        return WGUtils::CreateFieldFromFile("config/w.cfg");
    }
};

// Records the events a callback receives and answers a set value.
struct Calls {
    std::vector<int> events;
    int answer = 1;
    // Static, so that it can be passed as a plain function; data brings back the Calls object,
    // which must live as long as the widget can call it.
    static int record(WGWidget *, WGEventType type, WGInput::eButtons, void *data)
    {
        Calls *c = static_cast<Calls *>(data);
        c->events.push_back(type);
        return c->answer;
    }
};

TEST_F(Widgets, CentringUsesTheScreenAs255UnitsAndAlignmentPlacesByTheTable)
{
    std::unique_ptr<WGWidget> w(make(0, 0, 55, 15));
    // (255 - 55) / 2 is 100, and (255 - 15) / 2 is 120 for the height.
    w->HCenterTo(nullptr);
    EXPECT_FLOAT_EQ(w->GetX(), 100.0f);
    w->VCenterTo(nullptr);
    EXPECT_FLOAT_EQ(w->GetY(), 120.0f);

    // The box leaves 100 - 55 = 45 units free across and 50 - 15 = 35 down, so a centred widget
    // lies 22.5 and 17.5 units in.
    std::unique_ptr<WGWidget> box(make(20, 40, 100, 50));
    // The offsets 2 and 3 push inward from an edge and are left out on an axis that is centred.
    // Alignment 8 gives x = 120 - 55 - 2 = 63 and y = 90 - 15 - 3 = 72, while 0 uses neither
    // offset.
    struct Case {
        int align;
        float x, y;
    } cases[] = {
        {0, 20 + 22.5f, 40 + 17.5f},
        {1, 22, 40 + 17.5f},
        {2, 20 + 100 - 55 - 2, 40 + 17.5f},
        {3, 22, 43},
        {4, 42.5f, 43},
        {5, 63, 43},
        {6, 22, 40 + 50 - 15 - 3},
        {7, 42.5f, 72},
        {8, 63, 72},
    };
    for (const Case &c : cases) {
        // Moved away first, so a right place cannot be left over from the row before.
        w->MoveTo(0, 0);
        w->AlignTo(box.get(), (E_TEXT_ALIGNMENT)c.align, 2, 3);
        EXPECT_FLOAT_EQ(w->GetX(), c.x) << "alignment " << c.align;
        EXPECT_FLOAT_EQ(w->GetY(), c.y) << "alignment " << c.align;
        EXPECT_FLOAT_EQ(w->GetInitialPosition().x, c.x) << "the initial position follows";
    }
    w->MoveTo(7, 9);
    w->AlignTo(box.get(), (E_TEXT_ALIGNMENT)9, 2, 3);
    EXPECT_FLOAT_EQ(w->GetX(), 7.0f) << "an unknown alignment leaves the place";
    EXPECT_FLOAT_EQ(w->GetInitialPosition().x, 7.0f) << "but refreshes the initial position";
    w->MoveTo(1, 1);
    w->AlignTo(nullptr, ALIGN_CENTER, 0, 0);
    // The widget stands at 1 but its initial position is still 7, so a null reference returns
    // before that is refreshed.
    EXPECT_FLOAT_EQ(w->GetInitialPosition().x, 7.0f) << "a null reference does nothing";
}

TEST_F(Widgets, AResizeKeepsTheCentreAndLandsExactly)
{
    std::unique_ptr<WGWidget> w(make(100, 50, 10, 10));
    // The width grows from 10 to 20 at 0.01 * 16 = 0.16 a frame. 10 / 0.16 is 62.5, so 62 full
    // steps leave 0.08 for a shorter last one. The height is already 10.
    w->Scale(20.0f, 10.0f, 0.01f);
    int frames = 0;
    float lastWidth = 10.0f;
    // The limit of 200 frames keeps a resize that never ends from hanging the test.
    while (w->IsScaling() && frames < 200) {
        w->Update();
        frames++;
        // The centre starts at 100 + 5 = 105. To hold it, x moves left by half of what the width
        // gains and ends at 95.
        EXPECT_NEAR(w->GetX() + w->GetWidth() * 0.5f, 105.0f, 1e-3f) << "frame " << frames;
        // The landing frame is left out of this check, because its step is what remains and not
        // 0.16.
        if (w->IsScaling()) {
            EXPECT_NEAR(w->GetWidth() - lastWidth, 0.16f, 1e-4f) << "frame " << frames;
        }
        lastWidth = w->GetWidth();
    }
    EXPECT_EQ(frames, 63) << "62 steps of 0.16, then the landing";
    // Compared exactly: the last step sets the target size, so rounding from the 62 steps before
    // does not stay in the result.
    EXPECT_EQ(w->GetWidth(), 20.0f);
    EXPECT_EQ(w->GetHeight(), 10.0f);
    EXPECT_NEAR(w->GetX(), 95.0f, 1e-3f);

    // shrinking, and a move landing on its target
    w->Scale(4.0f, 4.0f, 1.0f);
    // A speed of 1 is 16 units a frame, which is just the 20 - 4 the width has to lose, so one
    // update finishes both sides.
    w->Update();
    EXPECT_EQ(w->GetWidth(), 4.0f);
    EXPECT_NEAR(w->GetX() + 2.0f, 105.0f, 1e-3f);
    EXPECT_NEAR(w->GetY() + 2.0f, 55.0f, 1e-3f);
    w->Translate(0.0f, 0.0f, 1.0f);
    // The way from about (103, 53) to the origin takes some 7 frames of 16 units, well inside the
    // limit of 20.
    for (int i = 0; i < 20 && w->IsTranslating(); i++)
        w->Update();
    EXPECT_EQ(w->GetX(), 0.0f);
    EXPECT_EQ(w->GetY(), 0.0f);

    // a hidden widget stays still
    w->Translate(50.0f, 0.0f, 1.0f);
    // The move has been started but may not advance while the widget is hidden.
    w->SetVisible(0);
    w->Update();
    EXPECT_EQ(w->GetX(), 0.0f);
}

TEST_F(Widgets, AFollowerKeepsItsOffsetOnlyWhileStill)
{
    std::unique_ptr<WGWidget> parent(make(10, 10, 5, 5));
    std::unique_ptr<WGWidget> child(make(30, 40, 5, 5));
    // The offset is taken at this moment: (30 - 10, 40 - 10) = (20, 30). With the parent at (20,
    // 15) the child belongs at (40, 45).
    child->FollowParent(parent.get());
    parent->MoveTo(20, 15);
    child->Update();
    EXPECT_FLOAT_EQ(child->GetX(), 40.0f);
    EXPECT_FLOAT_EQ(child->GetY(), 45.0f);
    // 0.001 * 16 gives 0.016 units a frame. Had the child still followed its parent to (0, 0), it
    // would stand at x = 20 and not at 40.016.
    child->Translate(100.0f, 45.0f, 0.001f);
    parent->MoveTo(0, 0);
    child->Update();
    EXPECT_NEAR(child->GetX(), 40.016f, 1e-4f) << "a moving follower only moves itself";
}

TEST_F(Widgets, BlinkTogglesTheAlphaEveryPeriodAndPeriodZeroEndsItOpaque)
{
    std::unique_ptr<WGWidget> w(make(0, 0, 10, 10));
    zo_sys::forcetimer(100.0f);
    // At 100 ms a frame the period of 0.5 s is five frames, and the alpha goes back and forth
    // between 255 and the 100 given here.
    w->Blink(0.5f, 100);
    std::vector<int> alphas;
    for (int frame = 1; frame <= 20; frame++) {
        app->UpdateTimers();
        if (frame % 5 == 3) // mid-phase: toggles fall on frame 5 or 6 as the sums round
            alphas.push_back(w->GetColor().a);
    }
    EXPECT_EQ(alphas, (std::vector<int>{255, 100, 255, 100}));
    app->UpdateTimers();
    app->UpdateTimers();
    w->Blink(0.0f, 100);
    EXPECT_EQ(w->GetColor().a, 255);
    for (int frame = 0; frame < 10; frame++)
        app->UpdateTimers();
    EXPECT_EQ(w->GetColor().a, 255) << "the blink stopped";
    w->Blink(0.5f, 40);
    // Seven frames are 0.7 s, after the first toggle at 0.5 s and before the second at 1 s, so the
    // alpha must be at its low value.
    for (int frame = 0; frame < 7; frame++)
        app->UpdateTimers();
    EXPECT_EQ(w->GetColor().a, 40) << "a blink switched on again runs again";
}

TEST_F(Widgets, EventsChangeStateAndCursorAndTheCallbackDecides)
{
    // A widget and a button share one cursor, so the cursor states below depend on the order of
    // these events.
    std::unique_ptr<WGWidget> plain(make(0, 0, 10, 10));
    std::unique_ptr<WGButton> button(make<WGButton>(0, 0, 10, 10));
    WGCursor *cursor = WGCursor::getinstance();
    Calls calls;
    plain->SetWidgetCallBack(Calls::record, &calls);

    EXPECT_EQ(plain->OnEvent(WG_EVENT_ENTER, WGInput::A), 1);
    EXPECT_EQ(plain->GetState(), WGWidget::eRollOver);
    EXPECT_EQ(cursor->GetCurrentState(0), WGCursor::eStandard) << "only buttons select";
    EXPECT_EQ(button->OnEvent(WG_EVENT_ENTER, WGInput::A), 1);
    EXPECT_EQ(cursor->GetCurrentState(0), WGCursor::eSelected);

    EXPECT_EQ(plain->OnEvent(WG_EVENT_PRESS, WGInput::A), 1);
    EXPECT_EQ(plain->GetState(), WGWidget::ePressed);
    EXPECT_EQ(cursor->GetCurrentState(0), WGCursor::eAim);
    // The press on the plain widget has already set the cursor to aim. Entering a button would
    // select, but it must not take the aim away.
    EXPECT_EQ(button->OnEvent(WG_EVENT_ENTER, WGInput::A), 1);
    EXPECT_EQ(cursor->GetCurrentState(0), WGCursor::eAim) << "aim is kept on enter";

    EXPECT_EQ(plain->OnEvent(WG_EVENT_EXIT, WGInput::A), 1);
    EXPECT_EQ(plain->GetState(), WGWidget::eNormal);
    EXPECT_EQ(cursor->GetCurrentState(0), WGCursor::eStandard) << "pointer button 101 is up";

    calls.answer = 0;
    // The callback's answer is passed back as the result of the event, here 0.
    EXPECT_EQ(plain->OnEvent(WG_EVENT_RELEASE, WGInput::A), 0);
    // Enter, press, exit and release in the order they came. The button's two events are missing
    // because the callback was set on the plain widget alone.
    EXPECT_EQ(calls.events, (std::vector<int>{4, 0, 5, 1}));

    // hidden or disabled: 1, no callback, no change
    for (int hidden : {1, 0}) {
        // The first round hides the widget and leaves it enabled; the second shows it and disables
        // it, so each condition is tested by itself.
        plain->SetVisible(hidden ? 0 : 1);
        plain->SetEnabled(hidden ? 1 : 0);
        // No event above sets this state, so a cursor touched by the ignored press would show.
        cursor->SetCurrentState(WGCursor::eWaiting, 0);
        EXPECT_EQ(plain->OnEvent(WG_EVENT_PRESS, WGInput::A), 1);
        EXPECT_EQ(cursor->GetCurrentState(0), WGCursor::eWaiting);
    }
    EXPECT_EQ(plain->GetState(), WGWidget::eDisabled);
    EXPECT_EQ(calls.events.size(), 4u);
}

TEST_F(Widgets, HitTestsIncludeBoundsAndAskChildrenFirst)
{
    std::unique_ptr<WGWidget> parent(make(10, 10, 20, 20));
    // The child lies outside its parent's rectangle, so a hit on it can come only from asking the
    // child itself.
    WGWidget *child = make(100, 100, 5, 5);
    parent->AddChild(child);
    EXPECT_EQ(parent->IsUnderPosition(zo_vector2d(10, 30)), 1) << "bounds included";
    EXPECT_EQ(parent->IsUnderPosition(zo_vector2d(30.01f, 30)), 0);
    // A disabled parent no longer answers for its own area, but the question still reaches its
    // children.
    parent->SetEnabled(0);
    EXPECT_EQ(parent->IsUnderPosition(zo_vector2d(20, 20)), 0);
    EXPECT_EQ(parent->IsUnderPosition(zo_vector2d(102, 102)), 1) << "an enabled child answers";
    // IsUnderCursor is tested with the cursor inside the child's 100 to 105 square, far from the
    // parent.
    WGCursor::getinstance()->ForcePosition(zo_vector2d(104, 101), 0);
    EXPECT_EQ(parent->IsUnderCursor(), 1);
}

TEST_F(Widgets, DescriptionsFromAFileOverwriteDefaultsWithZeros)
{
    zo_tfield *field = fieldOf("Name_3(\"Title\")\nPosition_3(\"12,34,2.5\")\n"
                               "Dimension_3(\"50,20\")\nExitedSoundName_3(\"whoosh\")\n"
                               "Color_4(\"1,2,3,4\")\n");
    ASSERT_NE(field, nullptr);
    WGWidget reader;
    WGWidgetDesc d;
    d.enteredSoundName = "kept";
    // The index 3 becomes the suffix of each key, so Color_4 is in the file but does not belong to
    // this widget. Missing colours are overwritten with 0, whereas missing sounds keep what the
    // description held.
    reader.FillWidgetDescFromField(field, &d, 3);
    EXPECT_STREQ(d.name.getstrbuffer(), "Title");
    EXPECT_EQ(d.x, 12.0f);
    EXPECT_EQ(d.y, 34.0f);
    // The depth in the file is counted from the near limit, so the limit is added to the 2.5 that
    // was read.
    EXPECT_FLOAT_EQ(d.z, 2.5f + zo_driver::getznearlimit());
    EXPECT_EQ(d.width, 50.0f);
    EXPECT_EQ(d.height, 20.0f);
    EXPECT_EQ(d.r + d.g + d.b + d.a, 0) << "no Color_3: transparent black";
    EXPECT_STREQ(d.enteredSoundName.getstrbuffer(), "kept") << "sounds only when present";
    EXPECT_STREQ(d.exitedSoundName.getstrbuffer(), "whoosh");

    WGLabelDesc ld;
    WGLabel label;
    zo_field_free(field);
    // The elements of Params_ are, in order, alignment, multi-line, italic offset, symbol spacing,
    // shadow, effect, effect duration and the amplitude's x and y. The last is left out here and
    // reads 0.
    field = fieldOf("Params_2(\"1,1,0.5,2,0,4,0.6,3\")\nFontSize_2(\"7\")\n");
    label.FillWidgetDescFromField(field, &ld, 2);
    EXPECT_EQ(ld.alignment, 1);
    EXPECT_EQ(ld.multiLine, 1);
    EXPECT_FLOAT_EQ(ld.italicOffset, 0.5f);
    EXPECT_FLOAT_EQ(ld.symbolSpacing, 2.0f);
    EXPECT_EQ(ld.shadow, 0);
    EXPECT_EQ(ld.effect, 4);
    EXPECT_FLOAT_EQ(ld.effectDuration, 0.6f);
    EXPECT_EQ(ld.effectAmplitude.x, 3.0f);
    EXPECT_EQ(ld.effectAmplitude.y, 0.0f) << "a missing element reads 0";
    EXPECT_EQ(ld.fontSize.x, 7.0f);
    EXPECT_EQ(ld.fontSize.y, 0.0f);
    EXPECT_EQ(WGLabelDesc().shadow, 1) << "only a file leaves the shadow out";
    // short values: elements past the last read 0, never the whole value
    zo_field_free(field);
    // GetIntFromField answers with the whole value when the index is too high, so a plain call
    // would read 200 for green as well. The description reader must find out first whether the
    // element exists.
    field = fieldOf("Params_5(\"1\")\nPosition_5(\"12,34\")\nColor_5(\"200\")\n");
    WGLabelDesc shortDesc;
    label.FillWidgetDescFromField(field, &shortDesc, 5);
    EXPECT_EQ(shortDesc.alignment, 1);
    EXPECT_EQ(shortDesc.shadow, 0);
    EXPECT_EQ(shortDesc.effectAmplitude.x, 0.0f);
    EXPECT_FLOAT_EQ(shortDesc.z, zo_driver::getznearlimit());
    EXPECT_EQ(shortDesc.r, 200);
    EXPECT_EQ(shortDesc.g, 0);

    WGButtonDesc bd;
    WGButton button;
    zo_field_free(field);
    field = fieldOf("TextColor_1(\"9,8,7,6\")\nUnfocusedSpriteName_1(\"Panel\")\n");
    // Checked before the file is read, to show that the centre alignment afterwards comes from the
    // missing key and not from the default.
    EXPECT_EQ(bd.textAlignment, ALIGN_LEFT);
    button.FillWidgetDescFromField(field, &bd, 1);
    EXPECT_EQ(bd.textAlignment, ALIGN_CENTER) << "a missing Align_ reads 0";
    EXPECT_EQ(bd.textColor.r, 9);
    EXPECT_EQ(bd.textColor.b, 7);
    // The fourth element, 6, is in the file but is not taken for the text's alpha.
    EXPECT_EQ(bd.textColor.a, 255) << "the alpha stays";
    EXPECT_STREQ(bd.normalSprite.getstrbuffer(), "Panel");
    EXPECT_EQ(bd.fontSize.x, 0.0f);
    zo_field_free(field);
}

TEST_F(Widgets, TextPlacementKeepsAFivePercentMarginOrATenthForCentredLines)
{
    // For the rows that are not centred the margin is 5, 5 percent of the width 100, and it is
    // used on both axes: alignment 3 gives (25, 35), and alignment 8 gives 120 - 30 - 5 = 85 and
    // 70 - 10 - 5 = 55.
    const zo_vector2d box(100, 40), at(20, 30), text(30, 10);
    struct Case {
        // With centred set, the margin is 0.1 and y is less by half the text height: 30 + 0.1 - 5
        // = 25.1 for alignment 3. An unknown alignment such as 12 gives (0, 0).
        int align, centred;
        float x, y;
    } cases[] = {
        {3, 0, 25, 35},       {0, 0, 55, 45},    {8, 0, 85, 55},
        {3, 1, 20.1f, 25.1f}, {2, 1, 89.9f, 40}, {12, 0, 0, 0},
    };
    for (const Case &c : cases) {
        zo_vector2d p =
            WGWidget::GetLabelPosition(box, at, text, (E_TEXT_ALIGNMENT)c.align, c.centred);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.align << " centred " << c.centred;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.align << " centred " << c.centred;
    }
}

TEST_F(Widgets, LabelsFadeInStepByStepAndFadeAwayWhenHidden)
{
    WGLabelDesc d;
    // A font that cannot be found leaves the index at -1. The label is still created and can be
    // faded and placed, which is what this test needs.
    d.fontName = "none";
    std::unique_ptr<WGLabel> label(new WGLabel);
    ASSERT_EQ(label->Create(&d), 1);
    EXPECT_EQ(label->GetFontIndex(), -1);
    EXPECT_EQ(label->GetWidth(), 0.0f) << "no font: no width";
    EXPECT_EQ(label->GetHeight(), 5.0f) << "the font height";
    // The third argument makes the text fade in from alpha 0, and a negative duration sets no time
    // limit.
    label->SetText(WEString("Hello"), 1, 1, -1.0f);
    EXPECT_EQ(label->GetAlpha(), 0);
    std::vector<int> alphas;
    for (int i = 0; i < 4; i++) {
        // The fade moves 80 for each Render, not by elapsed time, and is held at 255: 240 + 80
        // does not become 320.
        label->Render();
        alphas.push_back(label->GetAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<int>{80, 160, 240, 255}));
    label->SetVisible(0);
    label->Render();
    EXPECT_EQ(label->GetAlpha(), 175) << "a hidden label fading in fades away";
    // 175 falls to 95, then 15, then is held at 0 instead of going below it.
    for (int i = 0; i < 3; i++)
        label->Render();
    EXPECT_EQ(label->GetAlpha(), 0);

    // Without the fade-in the text starts at 255, so the first fading draw leaves 255 - 80 = 175.
    label->SetText(WEString("x"), 1, 0, -1.0f);
    label->SetFadeOutActive(1);
    label->Render();
    EXPECT_EQ(label->GetAlpha(), 175);

    label->SetX(10);
    label->SetWidth(56);
    // (256 - 56) / 2 is 100. A plain widget centred on the screen uses 255, so the two kinds would
    // end up half a unit apart.
    label->HCenter();
    EXPECT_FLOAT_EQ(label->GetX(), 100.0f) << "labels centre on 256 units";
    EXPECT_FLOAT_EQ(label->GetCenter().x, 128.0f);
    label->SetY(50);
    // With a height of 5 the box runs from 47.5 to 52.5, so its upper bound is a hit and 53 is
    // not.
    EXPECT_EQ(label->IsUnderPosition(zo_vector2d(120, 47.5f)), 1) << "a box centred on y";
    EXPECT_EQ(label->IsUnderPosition(zo_vector2d(120, 53)), 0);
}

TEST_F(Widgets, ALabelHidesItselfAfterItsDisplayDuration)
{
    WGLabelDesc d;
    std::unique_ptr<WGLabel> label(new WGLabel);
    ASSERT_EQ(label->Create(&d), 1);
    zo_sys::forcetimer(100.0f);
    // 2 s at 100 ms a frame is 20 frames.
    label->SetText(WEString("Bonus"), 1, 0, 2.0f);
    int frames = 0;
    while (label->IsVisible() && frames < 100) {
        // Timers advance before the label is updated, so the label can notice the end of its
        // duration in that same frame.
        app->UpdateTimers();
        label->Update();
        frames++;
    }
    EXPECT_EQ(frames, 20);
}

TEST_F(Widgets, APulseGrowsTheFontByItsAmplitudeAtHalfTimeAndEndsAtZero)
{
    WGLabelDesc d;
    d.effect = 1;
    d.effectDuration = 0.3f;
    std::unique_ptr<WGLabel> label(new WGLabel);
    ASSERT_EQ(label->Create(&d), 1);
    ASSERT_NE(label->GetEffectTimer(), nullptr);
    zo_sys::forcetimer(50.0f);
    label->SetText(WEString("Go"), 1, 0, -1.0f);
    // Read before the pulse has moved, as the base for the heights compared below.
    const float height = label->GetHeight();
    // Three frames of 50 ms are 0.15 s, half of the 0.3 s effect and the peak of the pulse.
    for (int i = 0; i < 3; i++)
        app->UpdateTimers();
    label->Update();
    EXPECT_NEAR(label->GetEffectExtraSize().x, 1.0f, 1e-3f) << "0.15 s";
    EXPECT_NEAR(label->GetEffectExtraSize().y, 1.0f, 1e-3f);
    EXPECT_NEAR(label->GetHeight(), height + 1.0f, 1e-3f);
    // The font has grown by 1, so it is moved up by half of that.
    EXPECT_NEAR(label->GetEffectOffset().y, -0.5f, 1e-3f) << "kept centred";
    // Four more frames make 0.35 s. That is one frame past the end, so rounding in the timer
    // cannot leave the effect still running.
    for (int i = 0; i < 4; i++)
        app->UpdateTimers();
    label->Update();
    EXPECT_EQ(label->GetEffectExtraSize().x, 0.0f) << "0.3 s";
    EXPECT_EQ(label->GetEffectOffset().y, 0.0f);
    EXPECT_FLOAT_EQ(label->GetHeight(), height);
}

TEST_F(Widgets, ImagesDrawTheirSpriteCornerByCornerAndAQuarterTurnWhenVertical)
{
    loadSprites();
    // The same rectangle is drawn lying and standing; the vertical flag changes the axis and the
    // texture, not the corners on the screen.
    for (int vertical : {0, 1}) {
        WGImageDesc d;
        d.x = 40;
        d.y = 60;
        d.width = 20;
        d.height = 100;
        d.r = 10;
        d.a = 99;
        d.spriteName = "Panel"; // 10, 20, 32 x 16
        d.vertical = vertical;
        WGImage image;
        ASSERT_EQ(image.Create(&d), 1);
        // The axis runs along the middle of the image. Lying, it goes from (40, 110) to (60, 110),
        // where 110 = 60 + 100 / 2. Standing, it goes upward from (50, 160) to (50, 60).
        EXPECT_FLOAT_EQ(image.GetAxisStart().x, vertical ? 50.0f : 40.0f);
        EXPECT_FLOAT_EQ(image.GetAxisStart().y, vertical ? 160.0f : 110.0f);
        EXPECT_FLOAT_EQ(image.GetAxisEnd().x, vertical ? 50.0f : 60.0f);
        EXPECT_FLOAT_EQ(image.GetAxisEnd().y, vertical ? 60.0f : 110.0f);
        EXPECT_EQ(image.Render(), 1);
        std::vector<Layer> layers = frame();
        ASSERT_EQ(layers.size(), 1u);
        EXPECT_EQ(layers[0].alpha, 99);
        EXPECT_EQ(layers[0].mode, ZO_RENDER_MAPALPHA);
        ASSERT_EQ(layers[0].vertex.size(), 4u);
        // Screen corners in the order top-left, bottom-left, bottom-right, top-right, which the
        // texture table below follows.
        const float x[4] = {40, 40, 60, 60}, y[4] = {60, 160, 160, 60};
        // texture top-left, bottom-left, bottom-right, top-right, or turned
        const float u[2][4] = {{10, 10, 42, 42}, {42, 10, 10, 42}};
        // The sprite spans u 10 to 42 and v 20 to 36. Standing, the screen's top-left corner takes
        // the texture's top-right, (42, 20), and the others turn with it.
        const float v[2][4] = {{20, 36, 36, 20}, {20, 20, 36, 36}};
        for (int i = 0; i < 4; i++) {
            const std::vector<float> &p = layers[0].vertex[i];
            EXPECT_NEAR(p[0], pixelX(x[i]), 1e-2f) << vertical << i;
            EXPECT_NEAR(p[1], pixelY(y[i]), 1e-2f) << vertical << i;
            EXPECT_NEAR(depthOf(p), zo_driver::getznearlimit(), 1e-3f);
            EXPECT_NEAR(mapU(p), u[vertical][i], 1e-2f) << vertical << i;
            EXPECT_NEAR(mapV(p), v[vertical][i], 1e-2f) << vertical << i;
        }
        image.SetVisible(0);
        image.Render();
        EXPECT_TRUE(frame().empty());
    }
}

TEST_F(Widgets, ASpinningImageTurnsItsSpeedEveryDrawing)
{
    loadSprites();
    WGImageDesc d;
    d.x = 100;
    d.y = 100;
    d.width = 20;
    d.height = 20;
    d.spriteName = "Knob";
    d.spinning = 1;
    WGImage image;
    ASSERT_EQ(image.Create(&d), 1);
    // The spin is in degrees for each drawing, so 60 drawings give 120 whatever the frame time.
    image.SetSpinSpeed(2.0f);
    app->ChangeSpeed(0.0f); // the spin does not follow the game speed
    for (int i = 0; i < 60; i++) {
        image.Render();
        frame();
    }
    EXPECT_FLOAT_EQ(image.GetAngle(), 120.0f);
    // The spin is stopped first; otherwise the next Render would turn the image past the 90
    // degrees being tested.
    image.SetSpinSpeed(0.0f);
    image.SetAngle(90.0f);
    image.Render();
    std::vector<Layer> layers = frame();
    ASSERT_EQ(layers.size(), 1u);
    // a quarter turn moves the top-left corner onto another corner of the same square
    const std::vector<float> &p = layers[0].vertex[0];
    // The image's centre is (110, 110), and a quarter turn leaves a corner 10 units from it on
    // both axes. The absolute differences accept any corner, so the last check rules out the one
    // it started from.
    const float cx = pixelX(110), cy = pixelY(110);
    EXPECT_NEAR(std::fabs(p[0] - cx), pixelX(10) - pixelX(0), 0.05f);
    EXPECT_NEAR(std::fabs(p[1] - cy), pixelY(10) - pixelY(0), 0.05f);
    EXPECT_FALSE(std::fabs(p[0] - pixelX(100)) < 0.05f && std::fabs(p[1] - pixelY(100)) < 0.05f)
        << "the corner moved";
}

TEST_F(Widgets, MissingSpritesFailCreationAndFallBackToWhiteBackground)
{
    WGImageDesc d;
    d.width = 10;
    d.height = 10;
    d.spriteName = "Gone";
    WGImage image;
    // Creation answers 0 for the missing sprite but still sets up the widget part, so the image
    // can be drawn and given a sprite afterwards.
    EXPECT_EQ(image.Create(&d), 0);
    EXPECT_STREQ(image.GetName(), "") << "the widget part is set up";
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(image.Render(), 1) << "no sprite and no fallback: nothing drawn";
        EXPECT_TRUE(frame().empty());
    }
    // The set is loaded after the image was made, so the fallback must be looked up while drawing
    // and not once at creation.
    loadSprites();
    image.SetVisible(0);
    image.Render();
    EXPECT_TRUE(frame().empty());
    ASSERT_NE(image.GetSprite(), nullptr) << "a hidden image takes the fallback too";
    EXPECT_STREQ(image.GetSprite()->GetName(), "WhiteBackground");

    // names: the string form ignores case, the text form does not
    image.SetSprite((char *)"Panel");
    WGSprite *panel = image.GetSprite();
    ASSERT_NE(panel, nullptr);
    image.SetSprite(WEString("PANEL"));
    EXPECT_EQ(image.GetSprite(), panel);
    // The held name does not match in this form, so the set is asked again and returns the same
    // sprite.
    image.SetSprite((char *)"PANEL");
    EXPECT_EQ(image.GetSprite(), panel) << "looked up again, the set ignores case";
    // An unknown name drops the sprite the image had.
    image.SetSprite((char *)"Missing");
    EXPECT_EQ(image.GetSprite(), nullptr);
    // Once the sprite is null, naming an existing one does not bring it back through this call.
    image.SetSprite((char *)"Panel");
    EXPECT_EQ(image.GetSprite(), nullptr) << "an image without sprite is not given one";
    image.SetVisible(1);
    // Drawing is what fills the empty place, with WhiteBackground as before, so one layer appears.
    image.Render();
    EXPECT_EQ(frame().size(), 1u);
}

} // namespace
