// The GIF and Targa writers against outside readers: each written file must equal the
// committed one, whose decode by an outside reader (made by data/make_fixtures.sh) is
// committed beside it and must give the picture's own colours.
#include "engine/picture/tests/bitmapfile_fixture.h"

#include <cstdlib>

class BitmapFileSave : public BitmapFileTest
{
protected:
    // With ZO_FIXTURE_OUT set, the written file is also left there (make_fixtures.sh).
    static void keep(const char *name, const bytes &file)
    {
        if (const char *dir = std::getenv("ZO_FIXTURE_OUT"))
            zotest::writeFile(std::string(dir) + "/" + name, file);
    }
};

TEST_F(BitmapFileSave, GifDecodesAlikeInAnOutsideReader)
{
    // noise in 256 colours, so that the code table fills and starts over, and a flat
    // band of long strings
    zo_tbitmap *p = zo_bitmap_create("noise", 96, 64, 8);
    bytes noise = zotest::pattern(96 * 64, 21);
    std::copy(noise.begin(), noise.end(), p->picture);
    std::fill(p->picture + 96 * 40, p->picture + 96 * 50, 3);
    for (int32_t i = 0; i < 256; i++)
        zo_bitmap_setpalette(p, i, 255, i, (i * 7) & 255, (i * 13) & 255);
    ASSERT_EQ(zo_bitmap_savegif(p, "noise.gif"), 0);
    bytes file = written("noise.gif");
    keep("saved_noise.gif", file);
    EXPECT_EQ(file, fixture("saved_noise.gif"));
    EXPECT_EQ(compare(p, fixture("saved_noise.gif.rgb"), 3), "");
    zo_tbitmap *q = zo_bitmap_loadgif("noise.gif");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(pixels(q), pixels(p));
    zo_bitmap_free(q);
    zo_bitmap_free(p);
}

TEST_F(BitmapFileSave, TgaDecodesAlikeInAnOutsideReader)
{
    zo_tbitmap *p = gradient(7, 5, 32);
    ASSERT_EQ(zo_bitmap_savetga(p, "alpha.tga"), 0);
    bytes file = written("alpha.tga");
    keep("saved_alpha.tga", file);
    EXPECT_EQ(file, fixture("saved_alpha.tga"));
    EXPECT_EQ(compare(p, fixture("saved_alpha.tga.rgba"), 4), "");
    zo_tbitmap *q = zo_bitmap_loadtga("alpha.tga");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(pixels(q), pixels(p));
    zo_bitmap_free(q);
    zo_bitmap_free(p);
}
