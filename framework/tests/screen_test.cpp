// Buttons, screens and cursors: buttons made of an image and a label, their state
// sprites and rollover; the screens' choice of the widget under each cursor, the order
// of exit and enter, presses from player 0's A; screens read from configuration files;
// the cursors' smoothing, clamping, forced positions, drawing and saved set-ups.
#include "framework/tests/draw_fixture.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_font.h"
#include "engine/classes/zo_sys.h"
#include "framework/wg_app.h"
#include "framework/wg_button.h"
#include "framework/wg_cursor.h"
#include "framework/wg_font.h"
#include "framework/wg_image.h"
#include "framework/wg_input.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_sprite.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_input.h"

namespace
{

// Sprite rectangles are x, y, width, height in pixels. "WhiteBackground" and "CursorStandard" are
// looked up by name when a button lacks its state sprite or a cursor is drawn, so renaming them
// here breaks those tests. No "CursorAim" is listed, and one test depends on that gap.
const char k_sprites[] = "SpriteCount(\"5\")\nTextureSize(\"256\")\nTextureName(\"ui\")\n"
                         "SpriteName0(\"Up\")\nSprite0(\"0,0,32,16\")\n"
                         "SpriteName1(\"Over\")\nSprite1(\"0,16,32,16\")\n"
                         "SpriteName2(\"Down\")\nSprite2(\"0,32,32,16\")\n"
                         "SpriteName3(\"WhiteBackground\")\nSprite3(\"64,64,4,4\")\n"
                         "SpriteName4(\"CursorStandard\")\nSprite4(\"100,0,12,24\")\n";

// Records the events widgets receive, by widget name.
struct Log {
    std::vector<std::string> lines;
    static int record(WGWidget *w, WGEventType type, WGInput::eButtons, void *data)
    {
        // Indexed by the event type, so the order has to follow WGEventType: 0 press, 1 release, 4
        // enter, 5 exit. The two "?" make an unexpected type show up in a comparison instead of
        // passing unseen.
        static const char *names[] = {"press", "release", "?", "?", "enter", "exit"};
        static_cast<Log *>(data)->lines.push_back(std::string(names[type]) + " " + w->GetName());
        return 1;
    }
    std::vector<std::string> take()
    {
        // Swapping empties the log, so each check sees just the events since the last take(), and
        // an empty result proves silence.
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
};
using Lines = std::vector<std::string>;

class Screens : public DrawTest
{
protected:
    // A pointer rather than a plain member, so that TearDown can end the application between
    // releasing the framework and freeing the world.
    std::unique_ptr<WGApp> app;
    zo_tworld3d *world = nullptr;

    void SetUp() override
    {
        DrawTest::SetUp();
        zo_font_install();
        world = zo_world3d_createemptyworld3d();
        ASSERT_NE(world, nullptr);
        app.reset(new WGApp(WGApp::WithoutStartUp()));
        // Buttons made under this 16-ms step get a rollover duration derived from it, 0.11 x 16 =
        // 1.76 s; changing the step changes what that test must expect.
        zo_sys::forcetimer(16.0f);
        addDiscFile("sprites/ui.cfg", k_sprites);
        ASSERT_NE(
            WGSpriteSetManager::getinstance()->LoadSpriteSet((char *)"sprites/ui.cfg", nullptr),
            nullptr);
    }
    void TearDown() override
    {
        // The order is the reverse of creation: the framework objects go while the application
        // still exists, the world goes after both, and the font system follows because it was
        // installed before the world.
        releaseFramework();
        app.reset();
        zo_world3d_free(world);
        zo_font_uninstall();
        zo_sys::forcetimer(0.0f);
        DrawTest::TearDown();
    }
    // The fixed-width font "Body" (6 x 8 glyphs at its configured size).
    void loadFont()
    {
        // The order matters: LoadFontList is handed the directory and the world, so the material
        // named "Body" and both files must be in place before it runs. 96 characters from 32 on
        // cover codes 32 to 127.
        zo_tmaterial3d *m = zo_material3d_new();
        zo_material3d_setbitmap(m, zo_bitmap_create("Body", 64, 64, 16));
        zo_world3d_insertmaterial3d(world, m);
        addDiscFile("config/Font/Body.cfg",
                    "StartChar(\"32\")\nNbChar(\"96\")\nCharSizeX(\"16\")\nCharSizeY(\"16\")\n"
                    "ScreenSizeX(\"6\")\nScreenSizeY(\"8\")\nNbCharX(\"16\")\nProportional(\"0\")\n"
                    "SpaceSizeX(\"4\")\n");
        addDiscFile("games/g/Fonts.cfg", "FONT_COUNT(\"1\")\n1(\"Body\")\n");
        WGFont::getinstance()->LoadFontList("games/g", world);
    }
    WGWidget *widget(WGScreen *s, const char *name, float x, float y, float w, float h, float z,
                     Log *log)
    {
        WGWidgetDesc d;
        d.name = name;
        d.x = x;
        d.y = y;
        d.width = w;
        d.height = h;
        d.z = z;
        WGWidget *made = new WGWidget;
        made->Create(&d);
        made->SetWidgetCallBack(Log::record, log);
        // EXPECT, not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a pointer.
        EXPECT_EQ(s->AddWidget(made), 1);
        return made;
    }
    WGScreen *screen(const char *name)
    {
        WGScreenDesc d;
        d.name = name;
        WGScreen *s = new WGScreen;
        s->Create(&d);
        return s;
    }
    static void cursorAt(float x, float y) { WGCursor::getinstance()->ForcePosition({x, y}, 0); }
    // 0 means the script was accepted. A failing ASSERT here leaves just this helper; the test
    // runs on, already marked as failed.
    void script(const char *text) { ASSERT_EQ(sdk_input_parsescript(text, "test"), 0); }
    // One frame of input: the low driver reads the remotes, every device is serviced.
    static void inputFrame()
    {
        flush();
        WGInput::Update();
    }
};

TEST_F(Screens, TheNearestWidgetUnderACursorEntersAndTiesGoToTheEarlier)
{
    Log log;
    WGScreen *s = screen("Main");
    // A smaller z is nearer. "near" and "tie" share rectangle and depth, so the order of adding
    // them decides.
    widget(s, "far", 0, 0, 50, 50, 5.0f, &log);
    widget(s, "near", 10, 10, 50, 50, 3.0f, &log);
    widget(s, "tie", 10, 10, 50, 50, 3.0f, &log);
    widget(s, "away", 100, 100, 20, 20, 1.0f, &log);
    s->Display();
    // 20, 20 lies in the first three widgets and outside "away", so one of three overlapping
    // widgets has to be chosen.
    cursorAt(20, 20);
    s->Update();
    EXPECT_EQ(log.take(), (Lines{"enter near"}));
    s->Update();
    EXPECT_TRUE(log.take().empty()) << "one enter on arrival";

    cursorAt(110, 110);
    s->Update();
    EXPECT_EQ(log.take(), (Lines{"exit near", "enter away"})) << "exit first, same frame";
    cursorAt(200, 200);
    s->Update();
    EXPECT_EQ(log.take(), (Lines{"exit away"}));
    EXPECT_EQ(s->GetHoveredWidget(0), nullptr);

    // hiding sends exit to widgets under cursor 0 and keeps the slot
    cursorAt(5, 5);
    s->Update();
    EXPECT_EQ(log.take(), (Lines{"enter far"}));
    s->Hide();
    EXPECT_EQ(log.take(), (Lines{"exit far"}));
    // The depth 5 identifies "far": the slot outlives Hide, which is why showing the screen again
    // gives no second enter.
    EXPECT_EQ(s->GetHoveredWidget(0)->GetZIndex(), 5.0f);
    s->Update();
    EXPECT_TRUE(log.take().empty()) << "a hidden screen sends nothing";
    s->Display();
    s->Update();
    EXPECT_TRUE(log.take().empty()) << "no enter again while the slot holds the widget";
}

TEST_F(Screens, PressAndReleaseComeFromPlayerZerosAOnALaterFrame)
{
    Log log;
    WGScreen *s = screen("Main");
    widget(s, "b", 0, 0, 50, 50, 1.0f, &log);
    s->Display();
    cursorAt(100, 100);
    // A goes down on the frame the cursor arrives: enter only
    script("hold 0 A\nwait 1\nfree 0 A\nwait 2\nhold 0 A\nwait 1\nfree 0 A\nwait 3\n");
    // Runs input until A reads 3, its state on the frame it goes down; five frames bound the wait
    // should the script not get there.
    for (int i = 0; i < 5 && WGInput::getinstance()->GetButtonState(WGInput::A, 0) != 3; i++)
        inputFrame();
    ASSERT_EQ(WGInput::getinstance()->GetButtonState(WGInput::A, 0), 3);
    // The cursor arrives on the very frame of the press. That frame yields the enter, and the
    // press is dropped and not sent later.
    cursorAt(10, 10);
    s->Update();
    EXPECT_EQ(log.take(), (Lines{"enter b"}));
    std::vector<std::string> seen;
    for (int i = 0; i < 8; i++) {
        inputFrame();
        // Forced again in each frame so that the remote's own pointing cannot carry the cursor off
        // the widget.
        cursorAt(10, 10);
        s->Update();
        for (const std::string &l : log.take())
            seen.push_back(l);
    }
    EXPECT_EQ(seen, (Lines{"release b", "press b", "release b"}))
        << "the release of the held A, then a full click";
}

TEST_F(Screens, ScreenFilesBuildTheWidgetsTheyNameAndSkipTheRest)
{
    loadFont();
    // Keys are numbered from 1 and the count says how far to look. Gaps are passed over: 4 widgets
    // are announced, 2 are built, and the built ones move up to indices 0 and 1.
    addDiscFile("screens/menu.cfg",
                "SCREEN_NAME(\"Menu\")\nWIDGET_COUNT(\"4\")\n"
                "Type_1(\"label\")\nName_1(\"Title\")\nID_1(\"\")\nFontName_1(\"Body\")\n"
                "Type_3(\"button\")\nName_3(\"Play\")\nUnfocusedSpriteName_3(\"Up\")\n"
                "Position_3(\"10,20,1\")\nDimension_3(\"40,16\")\nColor_3(\"255,255,255,255\")\n"
                "Type_4(\"Sprite\")\nName_4(\"Odd\")\n");
    WGScreenManager *m = WGScreenManager::getinstance();
    WGScreen *s = m->CreateOneScreenFromCFG("screens/menu.cfg");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->GetName(), "Menu");
    EXPECT_EQ(m->GetCurrentScreen(), s);
    EXPECT_EQ(s->IsDisplayed(), 0);
    ASSERT_EQ(s->GetWidgetCount(), 2) << "widget 2 has no type, widget 4 an unknown one";
    EXPECT_NE(dynamic_cast<WGLabel *>(s->GetWidget(0)), nullptr);
    WGButton *play = dynamic_cast<WGButton *>(s->GetWidgetByName("Play"));
    ASSERT_NE(play, nullptr) << "types in any case";
    EXPECT_FLOAT_EQ(play->GetZIndex(), 1.0f + zo_driver::getznearlimit());
    EXPECT_EQ(s->GetWidgetByName("play"), nullptr);
    EXPECT_EQ(m->GetScreen("menu"), nullptr) << "names keep their case";

    // a count above the keys present, an image whose sprite is missing
    addDiscFile("screens/big.cfg", "SCREEN_NAME(\"Menu\")\nWIDGET_COUNT(\"2000000000\")\n"
                                   "Type_1(\"Image\")\nSpriteName_1(\"Gone\")\n");
    WGScreen *big = m->CreateOneScreenFromCFG("screens/big.cfg");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->GetWidgetCount(), 1) << "an image that failed Create stays";
    EXPECT_EQ(m->CreateOneScreenFromCFG("screens/none.cfg"), nullptr);

    // two screens of one name: Display makes the first current
    big->Display();
    // Display goes by the name: both screens are "Menu", so the lookup ends at the older one, s,
    // which itself was not shown, and Render has nothing to draw.
    EXPECT_EQ(m->GetCurrentScreen(), s);
    EXPECT_EQ(m->Render(), 0) << "the first one is not displayed";
    delete big;
    EXPECT_EQ(m->GetScreenCount(), 1);
}

TEST_F(Screens, ButtonsGrowToTheirTextAndPlaceItByTheAlignment)
{
    loadFont();
    WGFont *fonts = WGFont::getinstance();
    ASSERT_EQ(fonts->GetFontIndex("Body"), 0);
    WGButtonDesc d;
    d.name = "Play";
    d.x = 20;
    d.y = 30;
    d.width = 100;
    d.height = 40;
    d.fontName = "Body";
    d.fontSize = {3, 5};
    d.textAlignment = ALIGN_TOP_LEFT;
    d.normalSprite = "Up";
    d.text = WGUtils::CreateUnicodeFromString(WEString("PLAY"));
    WGButton b;
    ASSERT_EQ(b.Create(&d), 1);
    ASSERT_NE(b.GetImageWidget(), nullptr);
    ASSERT_NE(b.GetLabelWidget(), nullptr);
    EXPECT_STREQ(b.GetImageWidget()->GetName(), "ImageButton_Play");
    EXPECT_STREQ(b.GetLabelWidget()->GetName(), "LabelButton_Play");
    EXPECT_EQ(b.GetImageWidget()->IsEnabled(), 0);
    EXPECT_EQ(b.GetLabelWidget()->IsEnabled(), 0);
    EXPECT_EQ(b.GetLabelWidget()->GetShadow(), 0);
    EXPECT_FLOAT_EQ(b.GetLabelWidget()->GetX(), 25.0f) << "5 % of 100 from the left";
    // The vertical margin is also 5 % of the width: 30 + 5 = 35. From the height of 40 it would be
    // 2 units, giving 32.
    EXPECT_FLOAT_EQ(b.GetLabelWidget()->GetY(), 35.0f) << "and from the top";
    EXPECT_FLOAT_EQ(b.GetWidth(), 100.0f);

    // a text wider than its button
    fonts->SetFontSize(0, 3, 5);
    std::u16string wide(40, u'W');
    const float textWidth =
        fonts->GetUnicodeTextPixelSize(0, reinterpret_cast<unsigned short *>(&wide[0]));
    ASSERT_GT(textWidth, 100.0f);
    d.text = WGUtils::CreateUnicodeFromString(WEString(std::string(40, 'W').c_str()));
    WGButton wideButton;
    ASSERT_EQ(wideButton.Create(&d), 1);
    EXPECT_FLOAT_EQ(wideButton.GetWidth(), textWidth);
    EXPECT_FLOAT_EQ(wideButton.GetInitialDimension().x, textWidth);

    // the image and the label's four glyphs are drawn
    b.Render();
    size_t images = 0, glyphs = 0;
    // The mode tells the layers apart: MAPALPHA is the image, another mode is a glyph, with one
    // layer for each letter of "PLAY".
    for (const Layer &l : frame())
        (l.mode == ZO_RENDER_MAPALPHA ? images : glyphs)++;
    EXPECT_EQ(images, 1u);
    EXPECT_EQ(glyphs, 4u);

    WGButton bare;
    WGButtonDesc none;
    ASSERT_EQ(bare.Create(&none), 1);
    EXPECT_EQ((unsigned short *)bare.GetText(), nullptr);
    EXPECT_EQ(bare.GetID(), nullptr);
    EXPECT_EQ(bare.Render(), 1);
    EXPECT_TRUE(frame().empty());
}

// A button alignment of a screen file outside the enumeration is refused with a line
// naming the key and the file; the button keeps the centred alignment of a file without
// the key. A description's own number outside it places the label at 0, 0.
TEST_F(Screens, ButtonAlignmentsOutsideTheEnumerationAreRefused)
{
    loadFont();
    WGScreenManager *m = WGScreenManager::getinstance();
    // The values sit on both edges: 8 is the highest accepted, 9 and -1 are one step outside, and
    // -2147483648 is the smallest 32-bit integer. "3" shows that a valid number replaces the
    // centred default.
    const struct {
        const char *align; // null: no key
        int kept;
        const char *line; // null: no line
    } cases[] = {
        {"42", ALIGN_CENTER, "42 out of range 0..8, 0 kept"},
        {"9", ALIGN_CENTER, "9 out of range 0..8, 0 kept"},
        {"-1", ALIGN_CENTER, "-1 out of range 0..8, 0 kept"},
        {"-2147483648", ALIGN_CENTER, "-2147483648 out of range 0..8, 0 kept"},
        {"8", ALIGN_BOTTOM_RIGHT, nullptr},
        {"3", ALIGN_TOP_LEFT, nullptr},
        {nullptr, ALIGN_CENTER, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.align ? c.align : "no key");
        std::string file = "SCREEN_NAME(\"Bad\")\nWIDGET_COUNT(\"2\")\nType_2(\"button\")\n"
                           "Name_2(\"B\")\nFontName_2(\"Body\")\nFontSize_2(\"3,5\")\n"
                           "Dimension_2(\"100,40\")\nID_2(\"NOPE\")\n";
        if (c.align)
            file += "Align_2(\"" + std::string(c.align) + "\")\n";
        addDiscFile("screens/bad.cfg", file);
        zotest::consoleLines().clear();
        WGScreen *s = m->CreateOneScreenFromCFG("screens/bad.cfg");
        ASSERT_NE(s, nullptr);
        WGButton *b = dynamic_cast<WGButton *>(s->GetWidgetByName("B"));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetTextAlignment(), c.kept);
        const std::string line = std::string("WGButton::FillWidgetDescFromField : \"Align_2\" in "
                                             "\"screens/bad.cfg\": ") +
                                 (c.line ? c.line : "");
        bool seen = false;
        // rfind with position 0 tests for a prefix. Accepted values must leave no line from this
        // function at all, so the search ignores the rest of the line.
        for (const std::string &l : zotest::consoleLines())
            seen = seen || l.rfind("WGButton::FillWidgetDescFromField", 0) == 0;
        if (c.line)
            EXPECT_TRUE(zotest::consoleSaw(line)) << zotest::consoleText();
        else
            EXPECT_FALSE(seen) << zotest::consoleText();
        // Deleted in each round, so that the next "Bad" is not a second screen of the same name.
        delete s;
    }

    // a description's own alignment outside the enumeration: the label at 0, 0
    WGButtonDesc d;
    d.name = "Own";
    d.x = 20;
    d.y = 30;
    d.width = 100;
    d.height = 40;
    d.fontName = "Body";
    d.fontSize = {3, 5};
    d.text = WGUtils::CreateUnicodeFromString(WEString("PLAY"));
    for (int align : {-1, 9, 42}) {
        d.textAlignment = align;
        WGButton b;
        ASSERT_EQ(b.Create(&d), 1);
        ASSERT_NE(b.GetLabelWidget(), nullptr);
        // The 0 is absolute: the label does not even get the button's own 20, 30.
        EXPECT_FLOAT_EQ(b.GetLabelWidget()->GetX(), 0.0f) << align;
        EXPECT_FLOAT_EQ(b.GetLabelWidget()->GetY(), 0.0f) << align;
        b.SetText(WGUtils::CreateUnicodeFromString(WEString("AGAIN")));
        EXPECT_FLOAT_EQ(b.GetLabelWidget()->GetX(), 0.0f) << align;
    }
}

TEST_F(Screens, ALabelWithAnAlignmentTheFontLacksPrintsLeftAligned)
{
    loadFont();
    for (int alignment : {0, 11}) {
        WGLabelDesc d;
        d.fontName = "Body";
        d.alignment = alignment; // as a screen file's "Params_" may give
        d.x = 40;
        d.y = 60;
        d.shadow = 0;
        d.text = WGUtils::CreateUnicodeFromString(WEString("AB"));
        WGLabel label;
        ASSERT_EQ(label.Create(&d), 1);
        EXPECT_EQ(label.Render(), 1);
        // Starts far to the right, so that the minimum ends as the left edge of the text. A text
        // centred on or ending at x 40 would put that edge further left and fail.
        float left = 1e9f;
        size_t glyphs = 0;
        for (const Layer &l : frame()) {
            glyphs++;
            for (const std::vector<float> &v : l.vertex)
                left = v[0] < left ? v[0] : left;
        }
        EXPECT_EQ(glyphs, 2u) << alignment;
        EXPECT_NEAR(left, pixelX(40), 0.5f) << alignment;
    }
}

TEST_F(Screens, StateSpritesFollowEventsAndTheRolloverFlickersUntilExitOrRelease)
{
    WGButtonDesc d;
    d.name = "B";
    d.width = 32;
    d.height = 16;
    d.normalSprite = "Up";
    d.rollOverSprite = "Over";
    d.pressedSprite = "Down";
    d.rollover = 1;
    WGButton b;
    ASSERT_EQ(b.Create(&d), 1);
    WGTimer *t = b.GetRolloverTimer();
    EXPECT_STREQ(t->mName.getstrbuffer(), "rollover timer");
    EXPECT_EQ(t->mLoop, 1);
    EXPECT_EQ(t->mFollowGameSpeed, 0);
    EXPECT_FLOAT_EQ(t->mDuration, 0.11f * 16.0f);
    EXPECT_EQ(t->mRunning, 0);

    b.OnEvent(WG_EVENT_ENTER, WGInput::A);
    EXPECT_EQ(t->mRunning, 1);
    EXPECT_STREQ(b.GetImageWidget()->GetSprite()->GetName(), "Over");
    std::vector<int> states;
    // One forced frame now lasts the timer's whole duration, 1760 ms, so each UpdateTimers expires
    // the looping timer once and flips the state once.
    zo_sys::forcetimer(1000.0f * t->mDuration);
    for (int i = 0; i < 3; i++) {
        app->UpdateTimers();
        states.push_back(b.GetState());
    }
    EXPECT_EQ(states, (std::vector<int>{2, 1, 2}));
    b.Render();
    EXPECT_STREQ(b.GetImageWidget()->GetSprite()->GetName(), "Down");
    b.OnEvent(WG_EVENT_EXIT, WGInput::A);
    EXPECT_EQ(b.GetState(), 0) << "the state before the enter";
    EXPECT_EQ(t->mRunning, 0);
    EXPECT_STREQ(b.GetImageWidget()->GetSprite()->GetName(), "Up");

    b.OnEvent(WG_EVENT_ENTER, WGInput::A);
    // One expiry moves the state from 1 to 2 before the release, so that stopping can be told
    // apart from the reset that the exit above does.
    app->UpdateTimers();
    b.OnEvent(WG_EVENT_RELEASE, WGInput::A);
    EXPECT_EQ(t->mRunning, 0);
    EXPECT_EQ(b.GetState(), 2) << "the release stops the flicker where it is";
    // Drops the layers b left behind, so the count at the end of the test covers o alone.
    frame();

    // a button naming only its normal sprite falls back while rolled over
    WGButtonDesc only;
    only.normalSprite = "Up";
    only.width = 10;
    only.height = 10;
    WGButton o;
    ASSERT_EQ(o.Create(&only), 1);
    o.OnEvent(WG_EVENT_ENTER, WGInput::A);
    // No rollover sprite was named, so the enter leaves the image empty until Render puts in the
    // fallback sprite.
    EXPECT_EQ(o.GetImageWidget()->GetSprite(), nullptr);
    o.Render();
    EXPECT_STREQ(o.GetImageWidget()->GetSprite()->GetName(), "WhiteBackground");
    EXPECT_EQ(frame().size(), 1u);
}

TEST_F(Screens, CursorsSmoothTowardsThePointerWithinTheScreen)
{
    WGCursor *c = WGCursor::getinstance();
    EXPECT_EQ(c->GetPosition(0).x, 128.0f);
    EXPECT_EQ(c->GetDimension(0).y, 24.0f);
    c->ForcePosition({100, 50}, 0);
    EXPECT_FLOAT_EQ(c->GetCenteredPosition(0).x, 106.0f);
    EXPECT_FLOAT_EQ(c->GetCenteredPosition(0).y, 62.0f);

    // the idle remote points at the screen centre: 128 units
    inputFrame();
    c->ForcePosition({28, 128 - 0.0f}, 0);
    c->Update();
    EXPECT_EQ(c->GetPosition(0).x, 28.0f) << "a forced position holds one update";
    // The remote's position comes in pixels of a 640 x 528 picture and the cursor works in 256 x
    // 256 units, hence the two factors.
    const zo_vector2d target = WEGameController::getinstance()->GetWiimoteAbsolutePosition(0);
    const float tx = target.x * 256.0f / 640.0f, ty = target.y * 256.0f / 528.0f;
    // Placed 100 units left of the target and level with it, so the gap is purely horizontal. The
    // first Update uses up the forced position's hold and the second one moves.
    c->ForcePosition({tx - 100.0f, ty}, 0);
    c->Update();
    c->Update();
    EXPECT_NEAR(c->GetPosition(0).x, tx - 100.0f + 100.0f * 0.3622f, 0.01f)
        << "0.15 + 100 x (0.532 - 0.15) / 180 of the gap";
    float before = tx - c->GetPosition(0).x;
    // The fraction shrinks with the gap: 63.78 units are left, giving 0.15 + 63.78 x 0.382 / 180 =
    // 0.285, between the two bounds.
    c->Update();
    float fraction = (before - (tx - c->GetPosition(0).x)) / before;
    EXPECT_LT(fraction, 0.3622f);
    EXPECT_GT(fraction, 0.15f);

    // beyond the right edge: x = 256 - 12
    script("point 0 1 0\nwait 3\n");
    for (int i = 0; i < 3; i++)
        inputFrame();
    c->ForcePosition({244.0f, ty}, 0);
    c->Update();
    for (int i = 0; i < 3; i++)
        c->Update();
    EXPECT_FLOAT_EQ(c->GetPosition(0).x, 244.0f);

    // saved set-ups leave the set names out
    WGCursor::CursorData saved = c->GetCursorData(0);
    EXPECT_STREQ(saved.mSpriteNames[0].getstrbuffer(), "CursorStandard");
    // Gives the cursor another sprite and, with it, a set name. Restoring brings "CursorStandard"
    // back while the set name stays as this call left it.
    c->SetStateSprite(WGCursor::eStandard, (char *)"Up", 0);
    EXPECT_STREQ(c->GetStateSpriteSetName(WGCursor::eStandard, 0), "sprites/ui.cfg");
    c->SetCursorData(0, saved);
    EXPECT_STREQ(c->GetStateSpriteSetName(WGCursor::eStandard, 0), "sprites/ui.cfg");
    EXPECT_STREQ(c->GetCursorData(0).mSpriteNames[0].getstrbuffer(), "CursorStandard");
}

TEST_F(Screens, CursorDrawingStopsAtTheFirstMissingSprite)
{
    WGCursor *c = WGCursor::getinstance();
    c->SetNbrCursors(2);
    c->ForcePosition({10, 20}, 0);
    c->ForcePosition({10, 20}, 1);
    c->Render();
    std::vector<Layer> layers = frame();
    ASSERT_EQ(layers.size(), 2u) << "both cursors drawn";
    EXPECT_NEAR(layers[0].vertex[0][0], pixelX(10), 1e-2f);
    // Vertex 2 is the bottom right corner: 20 + 24 = 44 in y, and 100 + 12 = 112 in texture u.
    EXPECT_NEAR(layers[0].vertex[2][1], pixelY(44), 1e-2f);
    EXPECT_NEAR(mapU(layers[0].vertex[2]), 112.0f, 1e-2f);
    // Drawing goes through the cursors in order and ends at the first one lacking a sprite, so
    // cursor 0 takes cursor 1 down with it. In the reverse case below, cursor 0 is already drawn.
    c->SetCurrentState(WGCursor::eAim, 0); // no "CursorAim" sprite
    c->Render();
    EXPECT_TRUE(frame().empty()) << "neither cursor is drawn";
    c->SetCurrentState(WGCursor::eStandard, 0);
    c->SetCurrentState(WGCursor::eAim, 1);
    c->Render();
    EXPECT_EQ(frame().size(), 1u);
}

TEST_F(Screens, EndToEndThePointerAndAReachAButtonOfAScreenFileInOrder)
{
    // a label, an image and a button at (150, 150), 50 x 50 units; the remote points at
    // about (170, 170) units, then A is pressed and released there
    addDiscFile(
        "screens/play.cfg",
        "SCREEN_NAME(\"Play\")\nWIDGET_COUNT(\"3\")\n"
        "Type_1(\"Label\")\nName_1(\"Title\")\nPosition_1(\"10,10,0\")\n"
        "Type_2(\"Image\")\nName_2(\"Back\")\nSpriteName_2(\"Over\")\n"
        "Position_2(\"0,100,5\")\nDimension_2(\"40,40\")\nColor_2(\"255,255,255,255\")\n"
        "Type_3(\"Button\")\nName_3(\"Go\")\nUnfocusedSpriteName_3(\"Up\")\n"
        "FocusedSpriteName_3(\"Over\")\nActivatedSpriteName_3(\"Down\")\n"
        "Position_3(\"150,150,1\")\nDimension_3(\"50,50\")\nColor_3(\"255,255,255,255\")\n");
    WGScreen *s = WGScreenManager::getinstance()->CreateOneScreenFromCFG("screens/play.cfg");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetWidgetCount(), 3);
    Log log;
    WGWidget *go = s->GetWidgetByName("Go");
    ASSERT_NE(go, nullptr);
    go->SetWidgetCallBack(Log::record, &log);
    s->Display();
    zo_sys::forcetimer(0.0f);
    // 0.33 of the half screen puts the pointer at 128 + 0.33 x 128 = 170.2 units, inside the
    // button's 150 to 200. The 40 frames of waiting let the smoothed cursor get there before A
    // goes down.
    script("point 0 0.33 0.33\nwait 40\nhold 0 A\nwait 2\nfree 0 A\nwait 5\n");
    // Stops as soon as three events are logged; the limit of 70 leaves room beyond the script's 40
    // + 2 + 5 = 47 frames.
    for (int frame = 0; frame < 70 && log.lines.size() < 3; frame++) {
        flush();
        app->Update();
    }
    EXPECT_EQ(log.take(), (Lines{"enter Go", "press Go", "release Go"}));
    EXPECT_GT(WGCursor::getinstance()->GetPosition(0).x, 150.0f);
    // The pressed state stays after the release, which does not put the button back to its hovered
    // or normal state.
    EXPECT_EQ(go->GetState(), WGWidget::ePressed);
    EXPECT_EQ(WGCursor::getinstance()->GetCurrentState(0), WGCursor::eAim);
}

} // namespace
