// The font table: the font list and configurations read, indices as positions, names
// without case, sizes, measuring and printing, and fonts the world cannot make.
#include "framework/tests/draw_fixture.h"

#include <string>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_base.h"
#include "engine/classes/zo_font.h"
#include "engine/kernel/zo_sys.h"
#include "framework/wg_debug.h"
#include "framework/wg_font.h"
#include "framework/wg_minigame.h"

namespace
{

// Drives the font table through WGFont's public calls and checks the result three ways: return
// values, console messages, and glyph quads caught in drawn frames. A test writes a list and
// configurations to the simulated disc, puts materials into the world, loads the list, then prints
// and measures with glyphs(). SetUp installs the font module before it creates the world, and
// TearDown releases the framework first, while both still exist. Tests that need real glyphs first
// try to make a font from a world material and skip themselves when the engine returns none.
class Fonts : public DrawTest
{
protected:
    zo_tworld3d *world = nullptr;

    void SetUp() override
    {
        DrawTest::SetUp();
        zo_font_install();
        world = zo_world3d_createemptyworld3d();
        ASSERT_NE(world, nullptr);
    }
    void TearDown() override
    {
        releaseFramework(); // the table frees its fonts while the font module stands
        zo_world3d_free(world);
        zo_font_uninstall();
        DrawTest::TearDown();
    }

    // Writes a fixed-cell configuration: 96 characters from code 32, 16 x 16 pixel cells, shown at
    // 6 x 8 screen units. The sizes expected in the tests follow from these numbers, so changing
    // them here means recomputing those. Only the proportional flag varies, and it decides the
    // font type the table asks for.
    void addFontConfig(const std::string &name, int proportional)
    {
        addDiscFile("config/Font/" + name + ".cfg",
                    "StartChar(\"32\")\nNbChar(\"96\")\nCharSizeX(\"16\")\nCharSizeY(\"16\")\n"
                    "ScreenSizeX(\"6\")\nScreenSizeY(\"8\")\nNbCharX(\"16\")\nProportional(\"" +
                        std::to_string(proportional) + "\")\nSpaceSizeX(\"4\")\n");
    }
    // A world material named like the font, with a 64 x 64 picture.
    void addMaterial(const char *name)
    {
        zo_tmaterial3d *m = zo_material3d_new();
        // The name is given to the picture, not to the material itself, and it is the name a
        // material font is looked up by.
        zo_material3d_setbitmap(m, zo_bitmap_create(name, 64, 64, 16));
        zo_world3d_insertmaterial3d(world, m);
    }
    WGFont *fonts() { return WGFont::getinstance(); }
    // Whether the engine makes fonts from world materials (else the cases that need
    // them are skipped).
    bool materialFonts()
    {
        // The probe material stays in the world for the rest of the test, so no later font should
        // be named "probe".
        addMaterial("probe");
        zo_tfont *probe = zo_font_new("probe", nullptr, world, "probe", 32, 96, 16, 16, 6.0f, 8.0f,
                                      16, ZO_FONT_MATERIAL);
        // The probe font never enters the table, so it is freed here and not by the framework's
        // release.
        if (probe)
            zo_font_free(probe);
        return probe != nullptr;
    }
    // The glyph quads of one frame whose top lies in top..bottom: their count and the
    // leftmost and rightmost x, in screen units.
    struct Extent {
        // Start values beyond any screen position, so the first vertex replaces both. With no
        // glyph found they stay as they are, so check the count before trusting the extent.
        float left = 1e9f, right = -1e9f;
        size_t glyphs = 0;
    };
    // Takes a new frame on each call, so text must be printed again before another band of it can
    // be measured. Layers of other render modes are ignored.
    Extent glyphs(float top, float bottom)
    {
        Extent e;
        for (const Layer &l : frame()) {
            if (l.mode != ZO_RENDER_GOURMAPALPHA)
                continue;
            // Maps the clip window to 0..256 screen units; with a window of 0 to 528, a vertex at
            // 82.5 becomes 40. Only the first vertex decides the band, so a glyph is counted once,
            // by its top.
            float y = (l.vertex.at(0)[1] - ptr_teng3d->fclipymin) * 256.0f /
                      (ptr_teng3d->fclipyend - ptr_teng3d->fclipymin);
            // The top is inclusive and the bottom exclusive, so 40..48 and 48..56 separate two
            // neighbouring lines of height 8 without counting a glyph twice.
            if (y < top || y >= bottom)
                continue;
            e.glyphs++;
            for (const std::vector<float> &v : l.vertex) {
                float x = (v[0] - ptr_teng3d->fclipxmin) * 256.0f /
                          (ptr_teng3d->fclipxend - ptr_teng3d->fclipxmin);
                e.left = x < e.left ? x : e.left;
                e.right = x > e.right ? x : e.right;
            }
        }
        return e;
    }
    // Widens byte by byte, which gives correct text for ASCII only.
    static std::u16string u(const char *s) { return std::u16string(s, s + strlen(s)); }
    // Gives the writable, zero-terminated units that the font calls take. The pointer is valid
    // only while the string lives and is not resized, so callers keep the string in a local
    // variable.
    static unsigned short *units(std::u16string &s)
    {
        return reinterpret_cast<unsigned short *>(&s[0]);
    }
};

TEST_F(Fonts, WithoutAMiniGameTheTableIsEmptyAndEveryCallANoOp)
{
    WGFont *f = fonts();
    // No list has been loaded, so even index 0 is out of range below, just as -1 and 3 are.
    EXPECT_EQ(f->GetFontCount(), 0);
    EXPECT_EQ(f->GetFontIndex("FontTitle"), -1);
    EXPECT_EQ(f->GetDefaultScreenCharSize(0).x, 0.0f);
    EXPECT_EQ(f->GetDefaultScreenCharSize(-1).y, 0.0f);
    f->SetFontSize(0, 10.0f, 12.0f);
    f->SetFontSize("nothing", 10.0f, 12.0f);
    f->SetDefaultFontSize(3);
    std::u16string text = u("hello");
    EXPECT_EQ(f->GetHeightText(0, units(text), 100), 0.0f);
    EXPECT_EQ(f->GetUnicodeTextPixelSize(0, units(text)), 0.0f);
    EXPECT_EQ(f->GetUnicodeTextPixelSize("nothing", units(text)), 0.0f);
    f->PrintUnicode(units(text), 10.0f, 10.0f, Color(255, 255, 255), 0, 100.0f, WGFont::eAlignLeft);
    EXPECT_TRUE(frame().empty());
}

TEST_F(Fonts, AMissingListOrACountOfZeroDefinesNoFont)
{
    struct Case {
        const char *list; // null: no file
        const char *seen;
    };
    // The case without a file has to come first: a list written by a later case stays on the disc.
    // The last case has a key 1 but no count, which must act like a count of zero.
    const Case cases[] = {
        {nullptr, "File 'games/none/Fonts.cfg' not found."},
        {"FONT_COUNT(\"0\")\n1(\"A\")\n", nullptr},
        {"1(\"A\")\n", nullptr},
    };
    for (const Case &c : cases) {
        if (c.list)
            addDiscFile("games/none/Fonts.cfg", c.list);
        // Emptied for each case, otherwise a message from the case before could satisfy the
        // checks.
        zotest::consoleLines().clear();
        fonts()->LoadFontList("games/none", world);
        EXPECT_TRUE(zotest::consoleSaw("No font defined")) << zotest::consoleText();
        if (c.seen) {
            EXPECT_TRUE(zotest::consoleSaw(c.seen)) << zotest::consoleText();
        }
        // The configuration of A is never looked for, which shows that key 1 is not read without a
        // positive count.
        EXPECT_FALSE(zotest::consoleSaw("File 'config/Font/A.cfg' not found."));
        EXPECT_EQ(fonts()->GetFontCount(), 0);
    }
}

TEST_F(Fonts, KeysOneToTheCountAreReadAndMissingConfigurationsReported)
{
    // Keys 0 and 3 lie just outside the range 1 to 2. None of the names but Body has a
    // configuration, so any key that is read leaves a "not found" message.
    addDiscFile("games/g/Fonts.cfg", "FONT_COUNT(\"2\")\n0(\"Zero\")\n1(\"Gone\")\n2(\"Body\")\n"
                                     "3(\"Three\")\n");
    addFontConfig("Body", 0);
    zotest::consoleLines().clear();
    fonts()->LoadFontList("games/g", world);
    EXPECT_TRUE(zotest::consoleSaw("File 'config/Font/Gone.cfg' not found."))
        << zotest::consoleText();
    EXPECT_FALSE(zotest::consoleSaw("File 'config/Font/Zero.cfg' not found.")) << "key 0";
    EXPECT_FALSE(zotest::consoleSaw("File 'config/Font/Three.cfg' not found.")) << "past count";
    EXPECT_FALSE(zotest::consoleSaw("File 'config/Font/Body.cfg' not found."));
    // The world holds no material for Body either, yet this message stays away: it reports an
    // empty list, not a list whose fonts could not be made.
    EXPECT_FALSE(zotest::consoleSaw("No font defined"));
}

TEST_F(Fonts, AFontWhoseMaterialTheWorldLacksIsLeftOutAndPrintsNothing)
{
    // The configuration exists, so the failures below can only come from the missing material.
    addFontConfig("Body", 1);
    zotest::consoleLines().clear();
    // Passes the world to the table; InsertFont has no parameter for it.
    fonts()->LoadFontList("games/g", world); // no list: nothing
    EXPECT_EQ(fonts()->InsertFont((char *)"Body"), 0) << "no material Body in the world";
    // Failure is reported differently by the two calls: InsertFont returns 0, the wrapper returns
    // -1, since 0 would be a valid index.
    EXPECT_EQ(fonts()->InsertFontWrapper("Body", 32, 96, 16, 16, 6, 8, 16, 1), -1);
    EXPECT_EQ(fonts()->GetFontIndex("Body"), -1);
    std::u16string text = u("hello");
    fonts()->PrintUnicode(units(text), 0.0f, 0.0f, Color(255, 255, 255), 0, 100.0f,
                          WGFont::eAlignLeft);
    EXPECT_TRUE(frame().empty());
}

// Material fonts take their glyphs from the world's materials; these cases run once
// the engine makes them.
TEST_F(Fonts, MaterialFontsAreIndexedByPositionMeasuredAndResized)
{
    // Both materials must be in the world before the probe, which is made from TITLE.
    addMaterial("TITLE");
    addMaterial("Body");
    zo_tfont *probe = zo_font_new("probe", nullptr, world, "TITLE", 32, 96, 16, 16, 6.0f, 8.0f, 16,
                                  ZO_FONT_MATERIAL);
    if (!probe)
        GTEST_SKIP() << "the engine makes no material fonts yet";
    zo_font_free(probe);

    // Key 1 has neither configuration nor material and takes up no position, so key 2 becomes
    // index 0 and key 3 index 1.
    addDiscFile("games/g/Fonts.cfg", "FONT_COUNT(\"3\")\n1(\"Gone\")\n2(\"TITLE\")\n3(\"Body\")\n");
    addFontConfig("TITLE", 0);
    addFontConfig("Body", 1);
    fonts()->LoadFontList("games/g", world);
    ASSERT_EQ(fonts()->GetFontCount(), 2);
    EXPECT_EQ(fonts()->GetFontIndex("Title"), 0) << "the missing first font shifts the rest";
    EXPECT_EQ(fonts()->GetFontIndex("BODY"), 1);
    // Proportional 0 in the configuration gives the plain material type, 1 the proportional one.
    EXPECT_EQ(zo_font_gettype(fonts()->GetFont(0)->getbaseclass()), ZO_FONT_MATERIAL);
    EXPECT_EQ(zo_font_gettype(fonts()->GetFont(1)->getbaseclass()), ZO_FONT_MATERIALPROPORTIONAL);

    fonts()->SetFontSize(0, 10.0f, 12.0f);
    EXPECT_EQ(fonts()->GetFont(0)->getscreensizey(), 12.0f);
    // Goes back to the configured 6 x 8, which the table keeps apart from the current size.
    fonts()->SetDefaultFontSize(0);
    EXPECT_EQ(fonts()->GetFont(0)->getscreensizey(), 8.0f);
    EXPECT_EQ(fonts()->GetDefaultScreenCharSize(0).x, 6.0f);

    // three lines of one word each at glyph height 8
    std::u16string text = u("aaaa\\bbbb\\cccc");
    // The backslash is the line break. A word is 4 x 6 = 24 units wide, far below the 200 allowed,
    // so wrapping adds no line and the height is 3 x 8.
    EXPECT_EQ(fonts()->GetHeightText(0, units(text), 200), 24.0f);
}

TEST_F(Fonts, PrintingAlignsEachLineOnX)
{
    if (!materialFonts())
        GTEST_SKIP() << "the engine makes no material fonts yet";
    addMaterial("Body");
    addDiscFile("games/g/Fonts.cfg", "FONT_COUNT(\"1\")\n1(\"Body\")\n");
    addFontConfig("Body", 0); // 16-pixel cells shown 6 x 8 units
    fonts()->LoadFontList("games/g", world);
    ASSERT_EQ(fonts()->GetFontCount(), 1);
    fonts()->SetDepth(0, 50.0f);
    std::u16string text = u("ab cd");
    // five cells of 16 pixels, 6 units each
    EXPECT_FLOAT_EQ(fonts()->GetUnicodeTextPixelSize(0, units(text)), 30.0f);
    EXPECT_FLOAT_EQ(fonts()->GetUnicodeTextPixelSize("BODY", units(text)), 30.0f);
    // Takes a frame before printing starts, so that the first measurement sees only its own text.
    frame();
    struct Case {
        WGFont::AlignType align;
        float left;
    };
    // The text is 30 units wide and x is 100: centred it starts at 100 - 15 = 85, right-aligned at
    // 100 - 30 = 70. Justified with a wrap width of 0 there is nothing to fill, so it starts at
    // 100 like left-aligned text.
    const Case cases[] = {{WGFont::eAlignLeft, 100.0f},
                          {WGFont::eAlignCenter, 85.0f},
                          {WGFont::eAlignRight, 70.0f},
                          {WGFont::eAlignJustify, 100.0f}};
    for (const Case &c : cases) {
        fonts()->PrintUnicode(units(text), 100.0f, 40.0f, Color(255, 255, 255), 0, 0.0f, c.align);
        Extent e = glyphs(40.0f, 48.0f);
        // Five cells but four quads, because the space draws nothing.
        EXPECT_EQ(e.glyphs, 4u) << c.align;
        EXPECT_NEAR(e.left, c.left, 0.01f) << c.align;
        EXPECT_NEAR(e.right - e.left, 30.0f, 0.01f) << c.align;
    }
    // justified: every line but the last fills the wrap width; the last is left-aligned
    std::u16string two = u("aa bb cc dd");
    // "aa bb" takes 5 cells or 30 units, while "aa bb cc" would take 48 and exceed 45, so the text
    // breaks after two words. It is printed anew before each measurement because glyphs() uses up
    // the frame.
    fonts()->PrintUnicode(units(two), 100.0f, 40.0f, Color(255, 255, 255), 0, 45.0f,
                          WGFont::eAlignLeft);
    Extent left1 = glyphs(40.0f, 48.0f);
    fonts()->PrintUnicode(units(two), 100.0f, 40.0f, Color(255, 255, 255), 0, 45.0f,
                          WGFont::eAlignLeft);
    Extent left2 = glyphs(48.0f, 56.0f);
    fonts()->PrintUnicode(units(two), 100.0f, 40.0f, Color(255, 255, 255), 0, 45.0f,
                          WGFont::eAlignJustify);
    Extent justified1 = glyphs(40.0f, 48.0f);
    fonts()->PrintUnicode(units(two), 100.0f, 40.0f, Color(255, 255, 255), 0, 45.0f,
                          WGFont::eAlignJustify);
    Extent justified2 = glyphs(48.0f, 56.0f);
    EXPECT_EQ(left1.glyphs, 4u);
    EXPECT_EQ(left2.glyphs, 4u) << "two lines of two words";
    EXPECT_NEAR(left1.left, 100.0f, 0.01f);
    EXPECT_NEAR(justified1.left, 100.0f, 0.01f);
    // Left-aligned, the line ends near 130; justified, it reaches towards 145. The margin of one
    // unit keeps rounding from passing as spreading.
    EXPECT_GT(justified1.right, left1.right + 1.0f) << "the first line is spread";
    EXPECT_NEAR(justified2.left, left2.left, 0.01f);
    EXPECT_NEAR(justified2.right, left2.right, 0.01f) << "the last line is not";
    // wrapped at 45 units: two lines of 8 units
    EXPECT_EQ(fonts()->GetHeightText(0, units(two), 45), 16.0f);
}

TEST_F(Fonts, TheDebugOverlayPrintsItsLinesWithFontTitle)
{
    if (!materialFonts())
        GTEST_SKIP() << "the engine makes no material fonts yet";
    addMaterial("FontTitle");
    addDiscFile("games/g/Fonts.cfg", "FONT_COUNT(\"1\")\n1(\"FontTitle\")\n");
    addFontConfig("FontTitle", 0);
    addDiscFile("config/WiiGame.cfg", "DebugTextColor(\"200,150,100,250\")\n"
                                      "DebugBackgroundColor(\"0,0,0,128\")\n");
    fonts()->LoadFontList("games/g", world);
    fonts()->SetDepth(0, 50.0f);
    // The list is already loaded at this point, so the overlay can find FontTitle at position 0.
    WGDebug *d = WGDebug::getinstance();
    ASSERT_EQ(d->mFontIndex, 0);
    frame();
    d->Print("hi");
    // An empty line must add no glyph: the count below stays at the two of "hi".
    d->Print("%s", "");
    d->Update();
    std::vector<Layer> layers = frame();
    int32_t texts = 0, bands = 0;
    for (const Layer &l : layers) {
        if (l.mode == ZO_RENDER_GOURMAPALPHA) {
            texts++;
            // 250 is the fourth number of DebugTextColor, so the configured alpha reaches the
            // drawn glyphs.
            EXPECT_EQ(l.alpha, 250);
        } else if (l.mode == ZO_RENDER_FLATTRANS) {
            bands++;
        }
    }
    EXPECT_EQ(texts, 2) << "the glyphs of hi";
    EXPECT_EQ(bands, 1);
    // The overlay resizes the table's own font: it was loaded with height 8.
    EXPECT_EQ(fonts()->GetFont(0)->getscreensizey(), 10.0f) << "glyph 7 x 10 for few lines";
    // With thirty more lines the overlay picks a smaller glyph, 9 units high instead of 10.
    for (int i = 0; i < 30; i++)
        d->Print("line %d", i);
    d->Update();
    frame();
    EXPECT_EQ(fonts()->GetFont(0)->getscreensizey(), 9.0f);
}

TEST_F(Fonts, TheDebugOverlayPrintsTextsPlacedInTheWorldBesideTheirPoint)
{
    if (!materialFonts())
        GTEST_SKIP() << "the engine makes no material fonts yet";
    addMaterial("FontTitle");
    addDiscFile("games/g/Fonts.cfg", "FONT_COUNT(\"1\")\n1(\"FontTitle\")\n");
    addFontConfig("FontTitle", 0);
    addDiscFile("config/WiiGame.cfg", "DebugTextColor(\"200,150,100,250\")\n");
    fonts()->LoadFontList("games/g", world);
    fonts()->SetDepth(0, 50.0f);
    zo_base *base = zo_base::newbase();
    ASSERT_NE(base, nullptr);
    // the camera looks along +z from (0, -100, 0): a point straight ahead is the middle
    *zo_world3d_getmatrix(zo_base_getworld3d(base->getbaseclass())) = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    WGMiniGame *game = new WGMiniGame;
    // Base and camera are set by hand, because the game is never loaded or installed here.
    game->mBase = base;
    game->mCameraPosition = zo_vector3d(0.0f, -100.0f, 0.0f);
    // Fixes the step at 16 ms, so the lifetime of the timed message below can be counted in
    // frames. It is set back to 0 at the end, or later tests would keep it.
    zo_sys_forcetimer(16.0f);

    WGDebug *d = WGDebug::getinstance();
    frame();
    // The point shares the camera's x and y, so it projects to the middle, 128, 128. With the
    // offset of 5 units the text starts at 123, 123, and the narrow band accepts only that height.
    d->mMessages3D.push_back({{0.0f, -100.0f, 400.0f}, zo_string("ab")});
    d->Update();
    Extent e = glyphs(122.9f, 123.1f);
    EXPECT_EQ(e.glyphs, 2u) << "5 units above the middle";
    EXPECT_NEAR(e.left, 123.0f, 0.01f) << "5 units left of the middle";
    EXPECT_TRUE(d->mMessages3D.empty()) << "shown for one frame";
    d->Update();
    EXPECT_EQ(glyphs(0.0f, 256.0f).glyphs, 0u);

    // a point to the right and below lands right of and below the middle
    d->mTimedMessages3D.push_back({{40.0f, -60.0f, 400.0f}, 0.02f, zo_string("abc")});
    std::vector<size_t> shown;
    for (int update = 0; update < 3; update++) {
        d->Update();
        // Text for a point in the middle would start at 123, just above this band, so being
        // counted already shows that the point landed lower.
        Extent t = glyphs(123.5f, 256.0f);
        shown.push_back(t.glyphs);
        if (t.glyphs) {
            EXPECT_GT(t.left, 123.5f);
        }
    }
    // After the first frame 20 - 16 = 4 ms remain, enough for a second showing; by the third
    // update the message is gone.
    EXPECT_EQ(shown, (std::vector<size_t>{3, 3, 0})) << "0.02 s at 16 ms: two frames";
    EXPECT_TRUE(d->mTimedMessages3D.empty());

    zo_sys_forcetimer(0.0f);
    // The base is detached before the game is deleted, so that the call to free below is the one
    // that releases it.
    game->mBase = nullptr;
    delete game;
    base->free();
}

} // namespace
