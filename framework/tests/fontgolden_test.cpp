// The game's general font printed left-aligned, centred, right-aligned and justified
// through the hardware 3D path into the console's graphics, its frame compared with a
// golden picture. ZO_UPDATE_GOLDEN=1 rewrites it.
#include "framework/tests/framework_fixture.h"

#include <string>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_font.h"
#include "engine/startup/zo_orvandel.h"
#include "framework/wg_font.h"
#include "platform/sdk/sdk.h"

namespace
{

class FontGolden : public FrameworkTest
{
protected:
    zo_tworld3d *world = nullptr;

    void SetUp() override
    {
        zo_bitmap_install();
        FrameworkTest::SetUp();
        zo_profile_disable();
        zo_orvandel_updateoption();
        zo_orvandel_installeng3d(304);
        ASSERT_TRUE(zo_eng3d_getflag() & ZO_ENG3D_HARDWARE);
        zo_font_install();
        world = zo_world3d_createemptyworld3d();
        ASSERT_NE(world, nullptr);
    }
    void TearDown() override
    {
        releaseFramework(); // the table frees its fonts while the font module stands
        if (world && (world->flags & ZO_WORLD3D_MATERIALINSTALLED))
            zo_world3d_uninstallmaterial3d(world);
        zo_world3d_free(world);
        zo_font_uninstall();
        if (ptr_teng3d->installed)
            zo_orvandel_uninstalleng3d();
        // the engine options read for the install
        zo_field_free(zo_sys_getfield());
        zo_sys_setfield(nullptr);
        FrameworkTest::TearDown();
    }

    // The leftmost and rightmost lit columns of the frame between two rows, in pixels;
    // left > right when none is lit.
    static void litColumns(int32_t top, int32_t bottom, int32_t *left, int32_t *right)
    {
        *left = 640;
        *right = -1;
        for (int32_t y = top; y < bottom; y++)
            for (int32_t x = 0; x < 640; x++) {
                uint8_t rgb[3] = {0, 0, 0};
                sdk_readframepixel(x, y, rgb);
                if (rgb[0] + rgb[1] + rgb[2] > 384) {
                    *left = x < *left ? x : *left;
                    *right = x > *right ? x : *right;
                }
            }
    }
    // The frame row of a height in screen units.
    static int32_t row(float units) { return (int32_t)(units * 528.0f / 256.0f); }
    static std::u16string u(const char *s) { return std::u16string(s, s + strlen(s)); }
    static unsigned short *units(std::u16string &s)
    {
        return reinterpret_cast<unsigned short *>(&s[0]);
    }
};

} // namespace

TEST_F(FontGolden, LeftCentredRightAndJustifiedTextMatchTheGolden)
{
    // the game's general font (sheet and settings from the game's disc), its glyph
    // sheet a world material of its name
    for (const char *file : {"bitmaps/FontGeneral.kvx", "config/Font/FontGeneral.cfg"})
        driver.platform().addDiscFile(file,
                                      zotest::readFile(std::string(ZO_TEST_GAMEDISC) + "/" + file));
    zo_tbitmap *sheet = zo_bitmap_load("bitmaps/FontGeneral.kvx");
    ASSERT_NE(sheet, nullptr);
    zo_bitmap_setname(sheet, "FontGeneral");
    zo_tmaterial3d *m = zo_material3d_new();
    zo_material3d_setbitmap(m, sheet);
    zo_world3d_insertmaterial3d(world, m);
    zo_world3d_installmaterial3d(world);
    addDiscFile("games/g/Fonts.cfg", "FONT_COUNT(\"1\")\n1(\"FontGeneral\")\n");
    WGFont *fonts = WGFont::getinstance();
    fonts->LoadFontList("games/g", world);
    ASSERT_EQ(fonts->GetFontCount(), 1);

    std::u16string left = u("Left along x");
    std::u16string centred = u("Centred on x");
    std::u16string right = u("Right up to x");
    std::u16string justified = u("Justified words spread out across the column: "
                                 "supercalifragilisticexpialidocious stays left.");
    const Color white(255, 255, 255);
    zo_eng3d_clearscreen();
    zo_eng3d_begin3d();
    fonts->PrintUnicode(units(left), 16.0f, 20.0f, white, 0, 0.0f, WGFont::eAlignLeft);
    fonts->PrintUnicode(units(centred), 128.0f, 50.0f, white, 0, 0.0f, WGFont::eAlignCenter);
    fonts->PrintUnicode(units(right), 240.0f, 80.0f, white, 0, 0.0f, WGFont::eAlignRight);
    fonts->PrintUnicode(units(justified), 16.0f, 110.0f, white, 0, 224.0f, WGFont::eAlignJustify);
    // the same paragraph left-aligned in the same width, for comparison
    fonts->PrintUnicode(units(justified), 16.0f, 150.0f, white, 0, 224.0f, WGFont::eAlignLeft);
    zo_eng3d_end3d();
    zo_eng3d_flush();

    // 2.5 pixels a unit across, 528 / 256 down
    struct Band {
        const char *what;
        float top, bottom; // screen units
        float left, right; // the expected lit extent in pixels; -1: not checked
    };
    const float pitch = 2.5f;
    // the sheet's glyphs stand 4 cell units off their cells' left edges: 2 screen units
    // at 8 units a 16-unit cell
    const float bearing = 4.0f * 8.0f / 16.0f;
    int32_t l = 0, r = 0;
    const Band bands[] = {
        {"left", 20.0f, 32.0f, (16.0f + bearing) * pitch, -1.0f},
        {"right", 80.0f, 92.0f, -1.0f, 240.0f * pitch},
        {"justified first line", 110.0f, 121.0f, (16.0f + bearing) * pitch, -1.0f},
    };
    for (const Band &b : bands) {
        litColumns(row(b.top), row(b.bottom), &l, &r);
        ASSERT_LE(l, r) << b.what << ": nothing drawn";
        if (b.left >= 0.0f) {
            EXPECT_NEAR(l, b.left, 4.0f) << b.what;
        }
        if (b.right >= 0.0f) {
            EXPECT_NEAR(r, b.right, 4.0f) << b.what;
        }
    }
    litColumns(row(50.0f), row(62.0f), &l, &r);
    ASSERT_LE(l, r) << "centred: nothing drawn";
    EXPECT_NEAR((l + r) / 2.0f, 128.0f * pitch, 4.0f) << "centred";
    // justified, the first line's spaces widen while the left-aligned one keeps them;
    // the last lines match
    int32_t jl = 0, jr = 0, ll = 0, lr = 0;
    litColumns(row(110.0f), row(121.0f), &jl, &jr);
    litColumns(row(150.0f), row(161.0f), &ll, &lr);
    EXPECT_EQ(jl, ll);
    EXPECT_GT(jr, lr + 8) << "the first line is spread";
    EXPECT_LE(jr, 240.0f * pitch);
    litColumns(row(121.0f), row(132.0f), &jl, &jr);
    litColumns(row(161.0f), row(172.0f), &ll, &lr);
    EXPECT_EQ(jl, ll);
    EXPECT_EQ(jr, lr) << "the last line is left-aligned";
    expectGolden("font_alignments");
}
