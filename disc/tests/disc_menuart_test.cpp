// The menus' leaf buttons against the backgrounds they stand on: a leaf drawn in the
// colour of the grass under it cannot be seen.
#include "disc/tests/disc_fixture.h"

#include <cstdlib>

namespace
{

struct Rgba {
    int32_t a = 0, r = 0, g = 0, b = 0;
};

Rgba pixel(zo_tbitmap *p, int32_t x, int32_t y)
{
    Rgba c;
    zo_bitmap_getpixel(p, x, y, &c.a, &c.r, &c.g, &c.b);
    return c;
}

int32_t distance(const Rgba &p, const Rgba &q)
{
    return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
}

} // namespace

TEST_F(DiscTest, LeafButtonsStandOutFromTheMenuBackgrounds)
{
    // the leaf sprites of the shared menu set (64 x 32 texture pixels each) and the
    // buttons' places on the 256-unit screen: size 75 x 40 at y 205, left leaves at
    // x 10 or 15, right leaves at x 166; the backgrounds span the screen one texture
    // pixel a unit
    struct Leaf {
        const char *name;
        int32_t u, v, x;
    };
    const Leaf leaves[] = {{"btn_leafleft", 0, 0, 15},
                           {"btn_leafleft_over", 64, 0, 15},
                           {"btn_leafright", 0, 32, 166},
                           {"btn_leafright_over", 64, 32, 166},
                           {"btn_leafleft (credits)", 0, 0, 10}};
    const char *backgrounds[] = {"menu_credits_bg", "menu_multichar_bg", "menu_profilecreate_bg",
                                 "menu_profileselect_bg", "menu_minigame_bg"};
    zo_tbitmap *common = zo_bitmap_load("bitmaps/menu_common.kvx");
    ASSERT_NE(common, nullptr);
    zo_bitmap_convert(common, 32);
    for (const char *name : backgrounds) {
        zo_tbitmap *ground = zo_bitmap_load((std::string("bitmaps/") + name + ".kvx").c_str());
        ASSERT_NE(ground, nullptr) << name;
        zo_bitmap_convert(ground, 32);
        for (const Leaf &l : leaves) {
            SCOPED_TRACE(std::string(name) + ", " + l.name);
            int64_t sum = 0, count = 0;
            for (int32_t j = 0; j < 32; j++)
                for (int32_t i = 0; i < 64; i++) {
                    const Rgba leaf = pixel(common, l.u + i, l.v + j);
                    if (leaf.a < 128)
                        continue;
                    const Rgba under = pixel(ground, l.x + i * 75 / 64, 205 + j * 40 / 32);
                    sum += distance(leaf, under);
                    count++;
                }
            ASSERT_GT(count, 64 * 32 / 3) << "the leaf covers a good part of its sprite";
            // the mean difference over red, green and blue of the leaf and the grass
            EXPECT_GE(sum / count, 90);
        }
        zo_bitmap_free(ground);
    }
    zo_bitmap_free(common);
}
