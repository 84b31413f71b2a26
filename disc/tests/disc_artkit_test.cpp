// What the disc's generators share from disc/artkit: the UTF-8 reader and the sprite
// painter and finder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disc/artkit/zo_arttool.h"
#include "disc/artkit/zo_canvas.h"
#include "disc/artkit/zo_utf8.h"

TEST(DiscArtkit, Utf8ReadsOneToFourBytesAndRefusesBrokenSequences)
{
    struct Case {
        std::string text;
        bool ok;
        uint32_t code;
        size_t next;
    } cases[] = {
        {"A", true, 0x41, 1},
        {"\xC3\xA9x", true, 0xE9, 2},           // é
        {"\xE2\x82\xAC", true, 0x20AC, 3},      // €
        {"\xF0\x9F\x8C\xB1", true, 0x1F331, 4}, // a seedling, beyond U+FFFF
        {"\x80", false, 0, 0},                  // a continuation byte alone
        {"\xF8\x80\x80\x80\x80", false, 0, 0},  // no sequence starts with F8
        {"\xC3", false, 0, 0},                  // cut by the end
        {"\xE2\x82", false, 0, 0},
        {"\xE2\x41\xAC", false, 0, 0}, // a continuation byte missing
    };
    for (const Case &c : cases) {
        size_t at = 0;
        uint32_t code = 0;
        EXPECT_EQ(zo_utf8_next(c.text, &at, &code), c.ok) << c.text;
        EXPECT_EQ(at, c.next) << c.text;
        if (c.ok) {
            EXPECT_EQ(code, c.code) << c.text;
        }
    }
}

TEST(DiscArtkit, PaintSetsTheSpritesRectangleWhereTheColourIsNotZero)
{
    const std::vector<zo_tartsprite> sprites = {{"a", 1, 1, 2, 2}, {"b", 3, 0, 1, 1}};
    zo_tcanvas c = zo_canvas_new(4, 4, 7);
    // (0, 0) of the sprite answers 0 and keeps the canvas's pixel
    zo_arttool_paint(c, sprites, "a", [](int x, int y) { return uint32_t(x + 2 * y); });
    zo_arttool_paint(c, sprites, "missing", [](int, int) { return 9u; });
    EXPECT_EQ(c.px, (std::vector<uint32_t>{7, 7, 7, 7, 7, 7, 1, 7, 7, 2, 3, 7, 7, 7, 7, 7}));
    ASSERT_NE(zo_arttool_findsprite(sprites, "b"), nullptr);
    EXPECT_EQ(zo_arttool_findsprite(sprites, "b")->x, 3);
    EXPECT_EQ(zo_arttool_findsprite(sprites, "c"), nullptr);
}
