// The instructions' paging arrows point the way they page: the "next" sprites have
// their broad side on the left and their point on the right, the "previous" sprites
// the other way round, in every state (normal, focused, disabled).
#include "disc/tests/disc_fixture.h"

namespace
{

struct Rect {
    int32_t x, y, w, h;
};

// Pixels of the rectangle that differ from its top-left corner (the sprite's ground),
// counted in its left and right halves.
std::pair<int, int> inkByHalf(zo_tbitmap *p, const Rect &r)
{
    int32_t a0, r0, g0, b0;
    zo_bitmap_getpixel(p, r.x, r.y, &a0, &r0, &g0, &b0);
    std::pair<int, int> ink{0, 0};
    for (int32_t y = r.y; y < r.y + r.h; y++)
        for (int32_t x = r.x; x < r.x + r.w; x++) {
            int32_t a, red, g, b;
            zo_bitmap_getpixel(p, x, y, &a, &red, &g, &b);
            if (a == a0 && red == r0 && g == g0 && b == b0)
                continue;
            (x < r.x + r.w / 2 ? ink.first : ink.second)++;
        }
    return ink;
}

} // namespace

TEST_F(DiscTest, InstructionPagingArrowsPointTheWayTheyPage)
{
    zo_tfield *set = field("config/SpriteSets/UIManagerScreens.cfg");
    ASSERT_NE(set, nullptr);
    zo_tbitmap *picture = zo_bitmap_load("bitmaps/uimanager_screens.kvx");
    ASSERT_NE(picture, nullptr);
    int checked = 0;
    const int32_t count = zo_field_getnamedkeyint(set, "SpriteCount", 0);
    for (int32_t i = 0; i < count; i++) {
        const std::string key = std::to_string(i);
        const char *name = zo_field_getnamedkeyvalue(set, ("SpriteName" + key).c_str());
        const char *rect = zo_field_getnamedkeyvalue(set, ("Sprite" + key).c_str());
        ASSERT_TRUE(name && rect);
        const std::string n = name;
        const bool next = n.rfind("InstructionNext", 0) == 0;
        if (!next && n.rfind("InstructionPrevious", 0) != 0)
            continue;
        SCOPED_TRACE(n);
        Rect r{};
        ASSERT_EQ(sscanf(rect, "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h), 4);
        const std::pair<int, int> ink = inkByHalf(picture, r);
        ASSERT_GT(ink.first + ink.second, r.w * r.h / 8) << "the arrow is drawn";
        if (next)
            EXPECT_GT(ink.first, ink.second * 2) << "broad side left, point right";
        else
            EXPECT_GT(ink.second, ink.first * 2) << "broad side right, point left";
        checked++;
    }
    EXPECT_EQ(checked, 6) << "previous and next in three states";
    zo_bitmap_free(picture);
    zo_field_free(set);
}
