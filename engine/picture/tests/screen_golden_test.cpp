// A whole screen against a golden picture: boxes, lines, a blit and a paragraph printed
// left, centred and justified with a small font, flushed through the driver and read
// back from the frame the platform shows. ZO_UPDATE_GOLDEN=1 rewrites the golden file.
#include "engine/picture/tests/font_fixture.h"

#include <cstdlib>

#include "platform/sdk/sdk.h"

namespace
{

// Draws one fixed scene, flushes it and checks the result in two steps: the shown frame against a
// capture of the screen buffer, then against the stored picture. The stored file is looked up
// beside this source file, so the path follows the place the source was compiled from. In update
// mode the file is rewritten before it is loaded, so the same run also tests saving, packing and
// loading.
std::string golden(const char *name)
{
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/data/" + name;
}

const char paragraph[] = "The quick brown fox jumps over the lazy dog while five boxing "
                         "wizards jump quickly\\and a new line starts here.";

TEST_F(FontTest, ScreenMatchesGoldenPicture)
{
    zo_tfont *f = font("small", 32, 96, 8, 1);
    zo_screen_drawbox(20, 20, 200, 100, 255, 40, 80, 200, 0, 256, 256, 256, 256);
    // Covers a 100 x 60 corner of the first box, so the half blend is seen over blue and over
    // black.
    zo_screen_drawbox(120, 60, 200, 100, 128, 255, 200, 0, 8, 256, 256, 256, 256);
    zo_screen_drawline(0, 0, 639, 527, 255, 255, 255, 255, 0, 256, 256, 256, 256);
    zo_screen_drawline(639, 0, 0, 527, 255, 255, 0, 0, 2, 256, 256, 256, 256);
    zo_tbitmap *tile = gradient(32, 32, 32);
    zo_screen_drawbitmap(400, 40, tile, 8, 256, 256, 256, 256);
    // Enlarges 32 to 96 across, a fractional step, and 32 to 64 down, a whole one.
    zo_screen_drawbitmapzoom(450, 40, 96, 64, 0, 0, 32, 32, tile, 0, 256, 256, 256, 256);
    zo_bitmap_free(tile);
    const int32_t width = 240;
    zo_font_strprintwrap(f, paragraph, 20.0f, 200.0f, 256, 256, 256, 256, width, 0);
    zo_font_strprintwrap(f, paragraph, 440.0f, 300.0f, 256, 256, 200, 100, width, 1);
    zo_font_strprintwrap(f, paragraph, 380.0f, 400.0f, 256, 128, 256, 256, width, 3);
    // the count matches the bands of ink of the left-aligned print: one per line
    int32_t lines = zo_font_strgetwrapnbline(f, paragraph, width);
    EXPECT_GT(lines, 2);
    auto band = [](int32_t n) {
        int32_t ink = 0;
        for (int32_t y = 200 + n * 8; y < 208 + n * 8; y++)
            for (int32_t x = 20; x < 20 + width; x++)
                ink += raw(x, y) == 0xFFFF;
        return ink;
    };
    for (int32_t n = 0; n < lines; n++)
        EXPECT_GT(band(n), 0) << "line " << n;
    EXPECT_EQ(band(lines), 0);

    // Has to come before the frame is read, because the platform shows only what was flushed.
    zo_screen_flush();
    zo_tbitmap *shown = zo_bitmap_create("shown", 640, 528, 24);
    for (int32_t y = 0; y < 528; y++)
        for (int32_t x = 0; x < 640; x++) {
            uint8_t rgb[3];
            ASSERT_EQ(sdk_readframepixel(x, y, rgb), 0);
            std::memcpy(shown->picture + (y * 640 + x) * 3, rgb, 3);
        }
    zo_tbitmap *captured = zo_bitmap_create("captured", 640, 528, 24);
    zo_screen_capturebitmap(0, 0, captured);
    EXPECT_EQ(pixels(shown), pixels(captured)) << "the frame shows the screen buffer";

    const std::string path = golden("screen_golden.kvx");
    if (std::getenv("ZO_UPDATE_GOLDEN")) {
        // Packing changes a picture in place, and shown is still needed raw for the comparison.
        zo_tbitmap *keep = zo_bitmap_copy(shown);
        ASSERT_EQ(zo_bitmap_crunch(keep, 5), 0);
        ASSERT_EQ(zo_bitmap_save(keep, "screen.kvx"), 0);
        zotest::writeFile(path, zotest::readFile(driver.platform().userFile("screen.kvx")));
        zo_bitmap_free(keep);
    }
    driver.platform().addDiscFile("golden.kvx", zotest::readFile(path));
    zo_tbitmap *expected = zo_bitmap_load("golden.kvx");
    ASSERT_NE(expected, nullptr) << path;
    // Level 0 unpacks the loaded picture; packed bytes could not be compared with raw pixels.
    ASSERT_EQ(zo_bitmap_crunch(expected, 0), 0);
    EXPECT_EQ(expected->sizex, 640);
    EXPECT_EQ(expected->bitpixel, 24);
    // Comparing inside EXPECT_TRUE keeps the pixel values out of the failure message.
    EXPECT_TRUE(pixels(expected) == pixels(shown)) << "screen differs from " << path;
    zo_bitmap_free(expected);
    zo_bitmap_free(shown);
    zo_bitmap_free(captured);
}

} // namespace
