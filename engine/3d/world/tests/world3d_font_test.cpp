// Material fonts taken from a world's materials: the quads they print, the widths a
// proportional one scans from the material's texture, the missing material, and bitmap
// glyphs printed as render points.
#include "engine/3d/world/tests/world3d_run_fixture.h"

#include <array>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_font.h"

namespace
{

class WorldFont : public WorldRunTest
{
protected:
    zo_tworld3d *w = nullptr;

    void SetUp() override
    {
        WorldRunTest::SetUp();
        zo_font_install();
        w = emptyworld("fonts");
    }
    void TearDown() override
    {
        while (zo_tfont *f = zo_font_getindexedfont(0))
            zo_font_free(f);
        zo_font_uninstall();
        if (w->flags & ZO_WORLD3D_MATERIALINSTALLED)
            zo_world3d_uninstallmaterial3d(w);
        WorldRunTest::TearDown();
    }

    // A 32-bit sheet of side n, transparent but for the ink rectangles given as
    // (x0, y0, x1, y1) inclusive.
    static zo_tbitmap *sheet(const char *name, int32_t n,
                             std::initializer_list<std::array<int32_t, 4>> ink)
    {
        zo_tbitmap *p = zo_bitmap_create(name, n, n, 32);
        for (const auto &r : ink)
            for (int32_t y = r[1]; y <= r[3]; y++)
                for (int32_t x = r[0]; x <= r[2]; x++)
                    zo_bitmap_drawpixel(p, x, y, 255, 255, 255, 255, ZO_BITMAP_COPY, 255, 255, 255,
                                        255);
        return p;
    }

    void addmaterial(zo_tbitmap *picture)
    {
        zo_tmaterial3d *m = zo_material3d_new();
        zo_material3d_setbitmap(m, picture);
        zo_world3d_insertmaterial3d(w, m);
    }

    std::vector<int32_t> widths(zo_tfont *f)
    {
        std::vector<int32_t> out;
        for (int32_t c = f->startchar; c < f->startchar + f->nbchar; c++)
            out.push_back(zo_font_getproportionnalsizex(f, c));
        return out;
    }
};

TEST_F(WorldFont, AMaterialFontPrintsOneQuadPerGlyphInModeTwentyFive)
{
    addmaterial(sheet("other", 64, {}));
    addmaterial(sheet("Glyphs", 256, {}));
    zo_world3d_installmaterial3d(w);
    zo_tfont *f = zo_font_new("title", nullptr, w, "GLYPHS", 32, 96, 16, 16, 8.0f, 10.0f, 16, 2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->materialindex,
              zo_world3d_getmaterial3dindex(w, zo_world3d_getnamedmaterial3d(w, "glyphs")));
    EXPECT_EQ(f->screensizex, 8.0f) << "a material font keeps the screen sizes given";
    EXPECT_EQ(f->spacesizex, 16);
    EXPECT_EQ(widths(f), std::vector<int32_t>(96, 16));

    zo_font_setitalicoffset(2.0f);
    zo_eng3d_begin3d();
    zo_font_strprint(f, "Ab", 100.0f, 50.0f, 200, 10, 20, 30);
    // the quads of the immediate renderer: the buffer holds the last one
    const zo_teng3d *e = ptr_teng3d;
    ASSERT_EQ(e->nbrendervertex, 4);
    const zo_trenderslot &slot = ptr_trenderdirect->slot[0];
    EXPECT_EQ(slot.material, f->materialindex);
    EXPECT_EQ(slot.rendermode, ZO_RENDER_GOURMAPALPHA);
    EXPECT_EQ(slot.alpha, 200);
    EXPECT_EQ(slot.blue, 30);
    recorder->clear();
    zo_eng3d_end3d();
    EXPECT_EQ(recorder->count("render3dshader"), 2) << "two quads, one layer each";
    zo_font_setitalicoffset(0.0f);
}

TEST_F(WorldFont, TheQuadCornersSpanTheCellsTexelsAndLeanByTheItalicOffset)
{
    addmaterial(sheet("glyphs", 256, {}));
    zo_world3d_installmaterial3d(w);
    zo_tfont *f = zo_font_new("t", nullptr, w, "glyphs", 32, 96, 16, 16, 8.0f, 10.0f, 16, 2);
    ASSERT_NE(f, nullptr);
    zo_font_setitalicoffset(2.0f);
    // 'b' (code 98, cell 66): column 2, row 4 of the grid
    zo_eng3d_begin3d();
    zo_render_abort(); // nothing pending
    zo_font_strprint(f, "b", 100.0f, 50.0f, 255, 255, 255, 255);
    const zo_teng3dpoint *p = ptr_teng3d->renderpoint;
    struct Corner {
        float x, y, u, v;
    };
    const Corner expect[4] = {
        {100, 50, 32, 64}, {108, 50, 47, 64}, {110, 60, 47, 79}, {102, 60, 32, 79}};
    const float z = ptr_tglobalfont->depth;
    for (int32_t k = 0; k < 4; k++) {
        EXPECT_EQ(p[k].x, expect[k].x) << k;
        EXPECT_EQ(p[k].y, expect[k].y) << k;
        EXPECT_EQ(p[k].z, z) << k;
        EXPECT_EQ(p[k].u[0], expect[k].u) << k;
        EXPECT_EQ(p[k].v[0], expect[k].v) << k;
        EXPECT_EQ(p[k].red, 255.0f) << k;
    }
    zo_eng3d_end3d();
    zo_font_setitalicoffset(0.0f);
}

TEST_F(WorldFont, AProportionalMaterialFontScansItsTextureAtTwoHundredFiftySix)
{
    // cached at 128: each sheet pixel becomes two; cells of 16 are 8 pixels here
    // glyph 0: ink in columns 0..2 -> 0..5 at 256 -> width 5 + 1
    // glyph 1: empty -> the space size, 8
    // glyph 2: ink up to the cell's last column -> 15 + 1, limited to 16
    addmaterial(sheet("prop", 128, {{0, 0, 2, 3}, {16, 1, 23, 1}}));
    zo_tfont *f3 = zo_font_new("p", nullptr, w, "prop", 65, 3, 16, 16, 16.0f, 16.0f, 16, 3);
    ASSERT_NE(f3, nullptr);
    EXPECT_EQ(f3->spacesizex, 8);
    EXPECT_EQ(widths(f3), (std::vector<int32_t>{6, 8, 16}));
    zo_tfont *f2 = zo_font_new("q", nullptr, w, "prop", 65, 3, 16, 16, 16.0f, 16.0f, 16, 2);
    ASSERT_NE(f2, nullptr);
    EXPECT_EQ(widths(f2), (std::vector<int32_t>{16, 16, 16})) << "type 2 scans nothing";
    // both fetched the texture and freed it: the fixture's block count checks the rest
}

TEST_F(WorldFont, AMissingMaterialOrWorldMakesNoFont)
{
    addmaterial(sheet("glyphs", 64, {}));
    const int32_t before = zo_font_getnbfont();
    struct Case {
        const char *what;
        zo_tworld3d *world;
        const char *material;
        int32_t type;
    };
    const Case cases[] = {
        {"no such material", w, "nothing", 2},
        {"no world", nullptr, "glyphs", 3},
        {"a negative type is a material type", w, "nothing", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zo_font_new("x", nullptr, c.world, c.material, 32, 8, 8, 8, 8, 8, 8, c.type),
                  nullptr)
            << c.what;
    EXPECT_EQ(zo_font_getnbfont(), before) << "nothing was added to the list";
    EXPECT_NE(zo_font_new("x", nullptr, w, "GLYPHS", 32, 8, 8, 8, 8, 8, 8, -1), nullptr);
}

TEST_F(WorldFont, RenderPointsDrawTheOpaquePixelsOfABitmapGlyph)
{
    // a 2 x 2 glyph: alpha 255 and 128 draw, 127 and 0 do not
    zo_tbitmap *p = zo_bitmap_create("dots", 2, 2, 32);
    const int32_t alpha[4] = {255, 127, 0, 128};
    for (int32_t i = 0; i < 4; i++)
        zo_bitmap_drawpixel(p, i % 2, i / 2, alpha[i], 255, 255, 255, ZO_BITMAP_COPY, 255, 255, 255,
                            255);
    zo_tfont *f = zo_font_new("dots", p, nullptr, "", 65, 1, 2, 2, 0, 0, 1, 0);
    ASSERT_NE(f, nullptr);
    ptr_tglobalfont->target = (void *)1;
    zo_eng3d_begin3d();
    recorder->clear();
    zo_font_strprint(f, "A", 10.0f, 20.0f, 255, 90, 80, 70);
    zo_eng3d_end3d();
    EXPECT_EQ(recorder->count("render3dshader"), 2) << "one point per opaque pixel";
    const zo_trenderslot &slot = ptr_trenderdirect->slot[0];
    EXPECT_EQ(slot.rendermode, ZO_RENDER_FLAT);
    EXPECT_EQ(slot.red, 90);
    ptr_tglobalfont->target = nullptr;
}

} // namespace
