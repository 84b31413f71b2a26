// Fonts for the font tests, built here: glyph sheets whose glyph for code c is a block
// of ink in columns 1 to 1 + c % 5 and rows 1 to 6 of its cell.
#pragma once

#include "engine/picture/tests/screen_fixture.h"

class FontTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        zo_font_install();
    }
    void TearDown() override
    {
        while (zo_font_getindexedfont(0))
            zo_font_free(zo_font_getindexedfont(0));
        zo_font_uninstall();
        ScreenTest::TearDown();
    }

    // A 32-bit sheet of count cells of cell x cell pixels, perrow to a row, for codes
    // from start on; ink is opaque white.
    static zo_tbitmap *sheet(int32_t start, int32_t count, int32_t cell, int32_t perrow)
    {
        int32_t rows = (count + perrow - 1) / perrow;
        zo_tbitmap *p = zo_bitmap_create("glyphs", perrow * cell, rows * cell, 32);
        for (int32_t i = 0; i < count; i++) {
            int32_t c = start + i, cx = (i % perrow) * cell, cy = (i / perrow) * cell;
            for (int32_t y = 1; y <= 6 && y < cell; y++)
                for (int32_t x = 1; x <= 1 + c % 5 && x < cell; x++) {
                    uint8_t *px = p->picture + ((cy + y) * p->sizex + cx + x) * 4;
                    px[0] = px[1] = px[2] = px[3] = 255;
                }
        }
        return p;
    }
    static zo_tfont *font(const char *name, int32_t start, int32_t count, int32_t cell,
                          int32_t type)
    {
        return zo_font_new(name, sheet(start, count, cell, 16), nullptr, "", start, count, cell,
                           cell, 0.0f, 0.0f, 16, type);
    }
};
