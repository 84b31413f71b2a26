// Script functions of pictures, the screen and fonts, run from the callback registry
// as a plug-in runs them: the number of names, a picture made, drawn, saved and
// printed on through the wrappers, and null objects reported with their answers.
#include "engine/picture/tests/font_fixture.h"

#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testscript.h"

namespace
{

using zotest::callFloat;
using zotest::callInt;
using zotest::callVoid;
using zotest::errorCount;

// Runs the wrappers against the real picture, screen and font state that FontTest sets up. SetUp
// fills the callback registry, after which a test calls a function by its name with a list of
// argument slots and reads values written back from those same slots.
class PictureScriptTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        // Counted after the base SetUp, so the difference holds just the blocks that registering
        // adds.
        int32_t before = zo_lowmem_getnbusedblock();
        zo_vubtools_registerplugincallback();
        registryblocks(before);
    }
    // The registry's entries live until its free, after the leak check: they count as
    // blocks the test started with.
    void registryblocks(int32_t before) { usedblocks += zo_lowmem_getnbusedblock() - before; }
};

TEST_F(PictureScriptTest, EachModuleRegistersItsNames)
{
    // Installing the modules again adds registry entries, so this test has to credit those blocks
    // too.
    int32_t before = zo_lowmem_getnbusedblock();
    // The counts are exact: adding or removing a script function in a module means changing its
    // number here.
    EXPECT_EQ(zotest::namesRegisteredBy(&zo_bitmap_ginstall), 132);
    EXPECT_EQ(zotest::namesRegisteredBy(&zo_screen_ginstall), 37);
    EXPECT_EQ(zotest::namesRegisteredBy(&zo_font_ginstall), 62);
    registryblocks(before);
}

TEST_F(PictureScriptTest, CreateDrawSaveAndPrintThroughTheWrappers)
{
    auto *p = static_cast<zo_tbitmap *>(callVoid("zo_bitmap_create", {"dir/pic.tga", 16, 8, 32}));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(static_cast<char *>(callVoid("zo_bitmap_getname", {p})), "pic");
    // The box starts at 2,2 and is 4 by 4, so it covers 2 to 5 on both axes and the pixel read at
    // 3,3 lies inside.
    EXPECT_EQ(callInt("zo_bitmap_drawbox", {p, 2, 2, 4, 4, 255, 255, 0, 0, 0, 256, 256, 256, 256}),
              0);
    EXPECT_EQ(callInt("zo_bitmap_getpixel", {p, 3, 3, 0, 0, 0, 0}), 0);
    EXPECT_EQ(zotest::slotInt(4), 255) << "red written back into the fifth argument";
    EXPECT_EQ(callInt("zo_bitmap_save", {p, "pic.kvx"}), 0);
    zo_tbitmap *back = zo_bitmap_load("pic.kvx");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(pixels(back), pixels(p));
    zo_bitmap_free(back);

    // Drawn at 10,10, the picture's red pixel 3,3 lands on screen pixel 13,13. The 16-bit screen
    // keeps five bits of red, so 255 reads back as 31 * 8 = 248.
    EXPECT_EQ(callInt("zo_screen_drawbitmap", {10, 10, p, 0, 256, 256, 256, 256}), 0);
    EXPECT_EQ(callInt("zo_screen_getpixel", {13, 13, 0, 0, 0}), 0);
    EXPECT_EQ(zotest::slotInt(2), 248);
    EXPECT_EQ(callInt("zo_screen_getsizex"), 640);
    EXPECT_EQ(callInt("zo_screen_getmodesize", {0}), 640 * 528 * 2);
    EXPECT_EQ(callInt("zo_screen_setbitpixel", {32}), 0);
    EXPECT_EQ(callInt("zo_screen_getsize"), 640 * 528 * 2);
    EXPECT_EQ(callInt("zo_screen_getmodebitpixel", {0}), 16) << "only the current copy changed";
    // Put back to 16 before the printing below, which checks a raw 16-bit pixel.
    callInt("zo_screen_setbitpixel", {16});

    zo_tfont *f = font("f", 32, 96, 8, 0);
    // Four characters, the space included, at 8 pixels each give 32.
    EXPECT_EQ(callInt("zo_font_strgettextsize", {f, "AB C"}), 32);
    EXPECT_EQ(callInt("zo_font_strprint", {f, "A", 100.0f, 100.0f, 256, 256, 256, 256}), 0);
    EXPECT_EQ(raw(101, 101), 0xFFFF);
    EXPECT_EQ(callFloat("zo_font_pixeltoscreenx", {f, 4.0f}), 4.0f);
    // The setter answers 0 even though the size reads back as 512, not 1000.
    EXPECT_EQ(callInt("zo_font_seteffecttablesize", {1000}), 0);
    EXPECT_EQ(callInt("zo_font_geteffecttablesize"), 512);
    EXPECT_EQ(callVoid("zo_font_getnamedfont", {"F"}), f);
    EXPECT_EQ(callInt("zo_bitmap_writedctblock", {-1, 0, 5}), 5);
    EXPECT_EQ(callInt("zo_bitmap_readdctblock", {8, 0}), 0);
    EXPECT_EQ(callInt("zo_bitmap_free", {p}), 0);
}

TEST_F(PictureScriptTest, NullObjectsAreReportedWithTheWrappersAnswer)
{
    // The argument arrays live as long as the local cases array; a Case copied out of this test
    // would point at dead storage.
    struct Case {
        const char *name;
        std::initializer_list<zotest::SlotArg> args;
        int32_t answer;
    };
    const Case cases[] = {
        {"zo_bitmap_getsizex", {nullptr}, -1},
        {"zo_bitmap_getpixel", {nullptr, 0, 0, 0, 0, 0, 0}, -1},
        {"zo_bitmap_crunch", {nullptr, 0}, -1},
        {"zo_bitmap_setname", {nullptr, "x"}, 0},
        {"zo_bitmap_setpalette", {nullptr, 0, 0, 0, 0, 0}, 0},
        {"zo_bitmap_savetxc", {nullptr, "x.txc"}, -1},
        {"zo_bitmap_ginstall", {nullptr}, 0},
        {"zo_font_strprint", {nullptr, "A", 0.0f, 0.0f, 1, 1, 1, 1}, 0},
        {"zo_font_strgettextsize", {nullptr, "A"}, 0},
        {"zo_font_settarget", {nullptr}, 0},
        {"zo_screen_ginstall", {nullptr}, 0},
    };
    for (const Case &c : cases) {
        // Taken anew for each case, since an answer of 0 is also what successful calls give: the
        // added report is what proves the refusal.
        int32_t before = errorCount();
        EXPECT_EQ(callInt(c.name, c.args), c.answer) << c.name;
        EXPECT_EQ(errorCount(), before + 1) << c.name << " reports the null object";
    }
    int32_t before = errorCount();
    EXPECT_EQ(callVoid("zo_bitmap_copy", {nullptr}), nullptr);
    // A real first picture, so that the null second argument is what merge reports.
    zo_tbitmap *p = zo_bitmap_create("p", 1, 1, 8);
    EXPECT_EQ(callInt("zo_bitmap_merge", {p, nullptr}), 0);
    EXPECT_EQ(callFloat("zo_font_getscreensizex", {nullptr}), 0.0f);
    EXPECT_EQ(errorCount(), before + 3);
    EXPECT_EQ(callInt("zo_bitmap_free", {nullptr}), 0);
    EXPECT_EQ(callInt("zo_screen_drawbitmap", {0, 0, nullptr, 0, 1, 1, 1, 1}), 0);
    EXPECT_EQ(errorCount(), before + 3) << "free and the screen's blits take null silently";
    zo_bitmap_free(p);
}

} // namespace
