// Picture record: creation (depths, sizes, names, the size cap), the default palette
// and its 16-bit copies, release with the owner's callback, copy and merge.
#include "bitmap_fixture.h"

#include "engine/kernel/zo_mem.h"

#include <climits>
#include <cstring>

namespace
{

// Arguments for zo_bitmap_create, followed by the name, sizes and depth the picture must report
// afterwards.
struct CreateCase {
    const char *name;
    int32_t sizex, sizey, bitpixel;
    const char *wantname;
    int32_t wantx, wanty, wantbits;
};

// Directories end at a slash, a backslash or a colon, and the name stops at its first dot, so
// wood.a.kvx becomes wood. Sizes below 1 become 1. Depths round up to the next of 8, 16, 24 and
// 32, with anything lower giving 8 and anything higher 32.
const CreateCase kCreate[] = {
    {"maps/stone.tga", 0, -5, 12, "stone", 1, 1, 16},
    {"c:\\tex\\wood.a.kvx", 3, 2, 1, "wood", 3, 2, 8},
    {"plain", 2, 2, 24, "plain", 2, 2, 24},
    {"d:grass", 2, 1, 25, "grass", 2, 1, 32},
    {"", 1, 1, 0, "", 1, 1, 8},
    {"x", 1, 1, -7, "x", 1, 1, 8},
    {"x", 1, 1, 9, "x", 1, 1, 16},
    {"x", 1, 1, 17, "x", 1, 1, 24},
    {"x", 1, 1, 1000, "x", 1, 1, 32},
};

TEST_F(BitmapTest, CreateRoundsDepthCorrectsSizesAndKeepsTheFileName)
{
    for (const CreateCase &c : kCreate) {
        SCOPED_TRACE(c.name);
        zo_tbitmap *p = zo_bitmap_create(c.name, c.sizex, c.sizey, c.bitpixel);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(zo_bitmap_getname(p), c.wantname);
        EXPECT_EQ(zo_bitmap_getsizex(p), c.wantx);
        EXPECT_EQ(zo_bitmap_getsizey(p), c.wanty);
        EXPECT_EQ(zo_bitmap_getbitpixel(p), c.wantbits);
        EXPECT_EQ(zo_bitmap_getcrunch(p), 0);
        // The size follows the corrected values, not the arguments: stone asks for 0 x -5 at 12
        // bits and gets 1 x 1 at 16, which is 2 bytes.
        EXPECT_EQ(zo_bitmap_getsize(p), c.wantx * c.wanty * c.wantbits / 8);
        EXPECT_EQ(pixels(p), bytes((size_t)p->size, 0));
        EXPECT_EQ(zo_bitmap_getparentclass(p), nullptr);
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapTest, DefaultPaletteIsThreeTwoThreeWithoutAlpha)
{
    // A 32-bit picture is used here, as the palette exists at every depth and not just for 8-bit
    // pixels.
    zo_tbitmap *p = zo_bitmap_create("p", 1, 1, 32);
    using V = std::vector<int32_t>;
    EXPECT_EQ(entry(p, 0), (V{0, 0, 0, 0}));
    EXPECT_EQ(entry(p, 255), (V{0, 255, 255, 255}));
    EXPECT_EQ(entry(p, 0x18), (V{0, 0, 255, 0}));
    EXPECT_EQ(entry(p, 0x24), (V{0, 36, 0, 145}));
    EXPECT_EQ(entry(p, 0xE0), (V{0, 255, 0, 0}));
    // The index holds red in bits 7-5, green in 4-3 and blue in 2-0, each scaled to 255 and
    // rounded down. 0x4B is 010 01 011, so red is 2 * 255 / 7 = 72, green 85 and blue 3 * 255 / 7
    // = 109.
    EXPECT_EQ(entry(p, 0x4B), (V{0, 72, 85, 109}));
    // every 16-bit copy is the stored 5-6-5 pixel of the entry's colour
    const uint8_t *pal = (const uint8_t *)zo_bitmap_getptrpalette(p);
    for (int32_t i = 0; i < 256; i++) {
        int32_t w = zo_bitmap_pixelconvert24to16(pal[4 * i + 1], pal[4 * i + 2], pal[4 * i + 3]);
        ASSERT_EQ(pal[1024 + 2 * i], w & 0xFF) << i;
        ASSERT_EQ(pal[1024 + 2 * i + 1], w >> 8) << i;
    }
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, RawSizeIsCappedSoThatThirtyTwoBitsFitAnInt)
{
    // The cap counts four bytes per pixel whatever the depth. 536870911 pixels need 2147483644
    // bytes and just fit; one pixel more would need 2^31, so it is refused even at 8 bits. 46341 x
    // 46341 already exceeds an int as a pixel count.
    struct {
        int32_t x, y, bits, want;
    } cases[] = {
        {64, 64, 24, 12288},  {1, 536870911, 32, 2147483644}, {1, 536870912, 8, -1},
        {65536, 8192, 8, -1}, {46341, 46341, 8, -1},          {0, 5, 8, -1},
        {5, -1, 8, -1},       {INT32_MAX, INT32_MAX, 8, -1},  {3, 5, 16, 30},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zo_bitmap_getrawsize(c.x, c.y, c.bits), c.want) << c.x << " x " << c.y;
}

TEST_F(BitmapTest, CreateRefusesAPictureTooLargeWithAMessage)
{
    // The message gives the shortened name, not the path. The fixture's block count at the end
    // also requires a refused creation to leave nothing allocated.
    EXPECT_EQ(zo_bitmap_create("maps/huge.tga", 70000, 70000, 8), nullptr);
    EXPECT_EQ(zo_bitmap_create("wide", INT32_MAX, 2, 32), nullptr);
    EXPECT_TRUE(printed("zo_bitmap_create() error: [huge] picture too large!"));
    EXPECT_TRUE(printed("zo_bitmap_create() error: [wide] picture too large!"));
}

// What the release callback saw: how often it ran, the pointer it was given and the number of
// memory blocks in use at that moment.
struct Owner {
    int calls = 0;
    void *seen = nullptr;
    int32_t blocksatcall = -1;
};
// Global because the callback receives nothing but the owner pointer. Tests that count calls must
// reset it first, since it keeps its values from one test to the next.
Owner g_owner;

// Stands in for an owner's release function: it only records, so the block count it takes is not
// disturbed by the callback itself.
void releaseowner(void *owner)
{
    g_owner.calls++;
    g_owner.seen = owner;
    g_owner.blocksatcall = zo_lowmem_getnbusedblock();
}

TEST_F(BitmapTest, FreeTellsTheOwnerOnceBeforeAnyBlockIsFreed)
{
    g_owner = Owner();
    zo_tbitmap *p = zo_bitmap_create("p", 4, 4, 8);
    // Taken after creation, so the picture's three blocks are included. If the callback sees this
    // same number, nothing had been freed when it ran.
    int32_t before = zo_lowmem_getnbusedblock();
    int marker = 0;
    zo_bitmap_setparentclass(p, &marker, releaseowner);
    EXPECT_EQ(zo_bitmap_getparentclass(p), &marker);
    zo_bitmap_free(p);
    EXPECT_EQ(g_owner.calls, 1);
    EXPECT_EQ(g_owner.seen, &marker);
    EXPECT_EQ(g_owner.blocksatcall, before);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before - 3); // record, palette and pixels
}

TEST_F(BitmapTest, CopyIsDeepKeepsThePackedStateAndDropsTheOwner)
{
    g_owner = Owner();
    zo_tbitmap *p = gradient(16, 16, 24);
    int marker = 0;
    zo_bitmap_setparentclass(p, &marker, releaseowner);
    ASSERT_EQ(zo_bitmap_crunch(p, 5), 0);
    // The packed bytes are copied as they are, so the size compared below is the packed byte
    // count.
    zo_tbitmap *c = zo_bitmap_copy(p);
    EXPECT_EQ(zo_bitmap_getcrunch(c), 5);
    EXPECT_EQ(zo_bitmap_getsize(c), zo_bitmap_getsize(p));
    EXPECT_EQ(pixels(c), pixels(p));
    EXPECT_NE(c->picture, p->picture);
    EXPECT_NE(c->palette, p->palette);
    EXPECT_EQ(0, memcmp(c->palette, p->palette, ZO_BITMAP_PALETTESIZE));
    // Had the copy kept the owner, freeing both pictures would release that owner twice.
    EXPECT_EQ(zo_bitmap_getparentclass(c), nullptr);
    EXPECT_STREQ(zo_bitmap_getname(c), "gradient");

    // the copy unpacks on its own; the source stays packed
    EXPECT_EQ((uint32_t)zo_bitmap_getrawpixel(c, 1, 0), 0xFF4E2904u); // bytes 4, 41, 78
    EXPECT_EQ(zo_bitmap_getcrunch(c), 0);
    EXPECT_EQ(zo_bitmap_getcrunch(p), 5);
    zo_bitmap_free(c);
    EXPECT_EQ(g_owner.calls, 0);
    zo_bitmap_free(p);
    EXPECT_EQ(g_owner.calls, 1);
}

TEST_F(BitmapTest, MergeMovesSourceIntoDestinationRecord)
{
    g_owner = Owner();
    zo_tbitmap *dst = zo_bitmap_create("old", 2, 2, 8);
    int marker = 0;
    zo_bitmap_setparentclass(dst, &marker, releaseowner);
    zo_tbitmap *src = gradient(8, 4, 32);
    zo_bitmap_setpalette(src, 7, 1, 2, 3, 4);
    ASSERT_EQ(zo_bitmap_crunch(src, 3), 0);
    bytes srcdata = pixels(src);
    uint8_t *srcpalette = src->palette;
    // Counts both records with their palettes and pixels. The merge must free two blocks and
    // allocate none that stay.
    int32_t before = zo_lowmem_getnbusedblock();

    zo_bitmap_merge(dst, src);
    EXPECT_EQ(g_owner.calls, 1); // dst's owner was told
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before - 2) << "dst's palette and pixels freed";
    EXPECT_STREQ(zo_bitmap_getname(dst), "gradient");
    EXPECT_EQ(zo_bitmap_getsizex(dst), 8);
    EXPECT_EQ(zo_bitmap_getsizey(dst), 4);
    EXPECT_EQ(zo_bitmap_getbitpixel(dst), 32);
    EXPECT_EQ(zo_bitmap_getcrunch(dst), 3);
    EXPECT_EQ(pixels(dst), srcdata);
    // The same pointer, not just equal content: the palette block changes hands instead of being
    // copied.
    EXPECT_EQ(dst->palette, srcpalette);
    EXPECT_EQ(entry(dst, 7), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(zo_bitmap_getparentclass(dst), nullptr);

    // the src record goes alone; dst now owns the blocks that came from src
    zo_mem_deallocdebug(src, __FILE__, __LINE__);
    zo_bitmap_free(dst);
    // Still one call: the merge told the old owner and cleared it, so the final free has nobody
    // left to tell.
    EXPECT_EQ(g_owner.calls, 1);
}

TEST_F(BitmapTest, NamesAreCutTo511Characters)
{
    zo_tbitmap *p = zo_bitmap_create("p", 1, 1, 8);
    std::string longname(700, 'n');
    zo_bitmap_setname(p, longname.c_str());
    EXPECT_EQ(std::string(zo_bitmap_getname(p)), std::string(511, 'n'));
    // A shorter name must replace the long one completely, with none of its characters left
    // behind.
    zo_bitmap_setname(p, "short");
    EXPECT_STREQ(zo_bitmap_getname(p), "short");
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, GlobalSettings)
{
    EXPECT_EQ(zo_bitmap_getglobalflag(), 15);
    zo_bitmap_setglobalflag(0x35);
    EXPECT_EQ(zo_bitmap_getglobalflag(), 0x35);
    // Installing again puts the flags back to their default of 15.
    zo_bitmap_install();
    EXPECT_EQ(zo_bitmap_getglobalflag(), 15);
    struct {
        // Levels are limited to 0 through 64: 80 becomes 64 and -3 becomes 0.
        int32_t in, want;
    } levels[] = {{80, 64}, {-3, 0}, {0, 0}, {64, 64}, {10, 10}};
    for (const auto &l : levels) {
        zo_bitmap_setquantization(l.in);
        EXPECT_EQ(ptr_tglobalbitmap->quantization, l.want) << l.in;
    }
}

TEST_F(BitmapTest, NullPictureIsIgnoredEverywhere)
{
    // Serves as every output argument below; it must still be -1 afterwards, as the reads may not
    // write results for a null picture.
    int32_t a = -1;
    EXPECT_EQ(zo_bitmap_copy(nullptr), nullptr);
    EXPECT_EQ(zo_bitmap_getname(nullptr), nullptr);
    EXPECT_EQ(zo_bitmap_getsizex(nullptr), 0);
    EXPECT_EQ(zo_bitmap_getsize(nullptr), 0);
    EXPECT_EQ(zo_bitmap_getpicture(nullptr), nullptr);
    EXPECT_EQ(zo_bitmap_getptrpalette(nullptr), nullptr);
    EXPECT_EQ(zo_bitmap_getrawpixel(nullptr, 0, 0), 0);
    EXPECT_EQ(zo_bitmap_isalphapresent(nullptr), 0);
    EXPECT_EQ(zo_bitmap_crunch(nullptr, 5), -1);
    zo_bitmap_getpixel(nullptr, 0, 0, &a, &a, &a, &a);
    zo_bitmap_getpalette(nullptr, 0, &a, &a, &a, &a);
    EXPECT_EQ(a, -1);
    zo_bitmap_free(nullptr);
    zo_bitmap_setname(nullptr, "x");
    zo_bitmap_setparentclass(nullptr, &a, releaseowner);
    zo_bitmap_setrawpixel(nullptr, 0, 0, 1);
    zo_bitmap_setsize(nullptr, 2, 2);
    zo_bitmap_changesize(nullptr, 2, 2);
    zo_bitmap_setpalette(nullptr, 0, 1, 1, 1, 1);
    zo_bitmap_setallpalette(nullptr, nullptr);
    zo_bitmap_changepalette(nullptr, 0, 1, 1, 1, 1);
    zo_bitmap_changeallpalette(nullptr, nullptr);
    zo_bitmap_updatepalette(nullptr);
    zo_bitmap_convert(nullptr, 8);
    zo_bitmap_converttoargb16(nullptr);
    zo_bitmap_convertfromargb15(nullptr);
    zo_bitmap_drawpixel(nullptr, 0, 0, 1, 1, 1, 1, 0, 256, 256, 256, 256);
    zo_tbitmap *p = zo_bitmap_create("p", 1, 1, 8);
    // With null on either side the merge must do nothing: p keeps its name and its blocks, and is
    // still freed normally.
    zo_bitmap_merge(p, nullptr);
    zo_bitmap_merge(nullptr, p);
    EXPECT_STREQ(zo_bitmap_getname(p), "p");
    zo_bitmap_free(p);
}

} // namespace
