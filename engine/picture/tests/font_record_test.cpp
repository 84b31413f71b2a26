// Font records: creation with fixed and proportional widths, links and their removal
// when a font is freed, the font list, settings and the effect table.
#include "engine/picture/tests/font_fixture.h"

namespace
{

// Checks the font records: widths scanned from the ink of a sheet, refused and clamped creation
// arguments, links between fonts, the font list, the owner callback and the effect table. Fonts
// enter a global list when created, and TearDown frees those still in it, so most tests leave
// their fonts behind. The sheets are not freed here either, as they go with their font. Freeing a
// font also takes it out of the fonts that link to it.
TEST_F(FontTest, ProportionalWidthsFromTheInk)
{
    zo_tbitmap *p = zo_bitmap_create("s", 48, 16, 32);
    auto ink = [&](int32_t cell, int32_t from, int32_t to) {
        for (int32_t x = from; x <= to; x++) {
            uint8_t *px = p->picture + (3 * p->sizex + cell * 16 + x) * 4;
            // Sets only the first byte, the alpha, to 1 in row 3: the faintest alpha already
            // counts as ink, whatever the colour.
            px[0] = 1;
        }
    };
    ink(0, 5, 7);
    ink(1, 2, 14);
    // Codes 65 to 67, three cells to a row. A width is the last inked column plus 3, counted from
    // the cell's left edge, so the blank columns before the ink stay in it. The 99.0f screen sizes
    // have no effect on a bitmap font.
    zo_tfont *f = zo_font_new("prop", p, nullptr, "", 65, 3, 16, 16, 99.0f, 99.0f, 3, 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(zo_font_getproportionnalsizex(f, 65), 10) << "7 + 3";
    EXPECT_EQ(zo_font_getproportionnalsizex(f, 66), 16) << "14 + 3 limited to the cell";
    EXPECT_EQ(zo_font_getproportionnalsizex(f, 67), 8) << "empty glyph: the space size";
    EXPECT_EQ(zo_font_getproportionnalsizex(f, 32), 8);
    EXPECT_EQ(zo_font_getscreensizex(f), 16.0f) << "bitmap fonts keep their cell size";
    EXPECT_EQ(f->separator, 92);
    zo_font_setscreensize(f, 3.0f, 4.0f);
    EXPECT_EQ(zo_font_getscreensizey(f), 16.0f);

    // an 8-bit sheet with the default palette has no alpha anywhere
    zo_tbitmap *p8 = zo_bitmap_create("s8", 32, 16, 8);
    std::memset(p8->picture, 0xFF, p8->size);
    zo_tfont *f8 = zo_font_new("p8", p8, nullptr, "", 65, 2, 16, 16, 0, 0, 2, 1);
    // With no ink found the glyph is taken as empty and gets the space size.
    EXPECT_EQ(zo_font_getproportionnalsizex(f8, 65), 8);
    // a 24-bit sheet is opaque everywhere
    zo_tfont *f24 = zo_font_new("p24", zo_bitmap_create("s", 32, 16, 24), nullptr, "", 65, 2, 16,
                                16, 0, 0, 2, 1);
    // The last column, 15, counts as ink: 15 + 3 = 18, limited to the cell's 16.
    EXPECT_EQ(zo_font_getproportionnalsizex(f24, 66), 16);

    // Code 32 has no glyph in this sheet, so its width is kept as the font's space size. Widths
    // are held between 0 and the cell size.
    zo_font_setproportionnalsizex(f, 32, 99);
    EXPECT_EQ(f->spacesizex, 16);
    zo_font_setproportionnalsizex(f, 65, -4);
    EXPECT_EQ(zo_font_getproportionnalsizex(f, 65), 0);
}

TEST_F(FontTest, CreationRefusesMissingPictureAndClampsSizes)
{
    EXPECT_EQ(zo_font_new("none", nullptr, nullptr, "", 32, 10, 8, 8, 0, 0, 4, 0), nullptr);
    // A material name does not replace the picture: without one, this type is refused too.
    EXPECT_EQ(zo_font_new("material", nullptr, nullptr, "m", 32, 10, 8, 8, 8, 8, 4, 2), nullptr);
    EXPECT_EQ(zo_font_getnbfont(), 0);
    // zero sizes would divide by zero when printing and scanning
    zo_tfont *f =
        zo_font_new("zero", zo_bitmap_create("s", 8, 8, 32), nullptr, "", 65, 4, 0, 0, 0, 0, 0, 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->charsizex, 1);
    EXPECT_EQ(f->nbcharx, 1);
    zo_font_strprint(f, "ABCD", 0, 0, 256, 256, 256, 256);
    EXPECT_GE(zo_font_strgettextsize(f, "ABCD"), 0);
}

TEST_F(FontTest, LinksListAndUnlinkOnFree)
{
    zo_tfont *caps = font("caps", 65, 26, 8, 0);
    zo_tfont *d1 = font("d1", 48, 10, 8, 0);
    zo_tfont *d2 = font("d2", 48, 10, 8, 0);
    // Linking a font to itself and linking d1 twice both add nothing, so the count below is 2 and
    // not 4.
    zo_font_linkfont(caps, caps);
    zo_font_linkfont(caps, d1);
    zo_font_linkfont(caps, d1);
    zo_font_linkfont(caps, d2);
    EXPECT_EQ(zo_font_getnblinkedfont(caps), 2);
    EXPECT_EQ(zo_font_getnbfont(), 3);
    // A negative index answers the first font, one past the end answers null. TearDown's loop
    // relies on that null to stop.
    EXPECT_EQ(zo_font_getindexedfont(-3), caps);
    EXPECT_EQ(zo_font_getindexedfont(2), d2);
    EXPECT_EQ(zo_font_getindexedfont(3), nullptr);
    EXPECT_EQ(zo_font_getnextfont(d1), d2);
    // Names are matched without regard to case.
    EXPECT_EQ(zo_font_getnamedfont("D1"), d1);

    zo_font_free(d2);
    EXPECT_EQ(zo_font_getnblinkedfont(caps), 1) << "a freed font leaves no dangling link";
    EXPECT_EQ(zo_font_getlinkedfont(caps, 0), d1);
    // The "1" has to come through the link array just after its removal; a stale entry for d2
    // would be read here.
    zo_font_strprint(caps, "A1", 0, 0, 256, 256, 256, 256);
    zo_font_free(d1);
    EXPECT_EQ(caps->linkfont, nullptr) << "the emptied link array is released";
}

TEST_F(FontTest, OwnerIsToldOnFree)
{
    // Static because a lambda handed over as a plain function pointer cannot capture locals.
    static int32_t told = 0;
    static void *who = nullptr;
    zo_tfont *f = font("f", 65, 2, 8, 0);
    // Only its address is used, as an identity to compare; the value is never read.
    int owner;
    zo_font_setparentclass(f, &owner, [](void *o) {
        told++;
        who = o;
    });
    zo_font_free(f);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(who, &owner);
}

TEST_F(FontTest, EffectTableSizeAndEnable)
{
    zo_font_seteffecttablesize(1000);
    EXPECT_EQ(zo_font_geteffecttablesize(), 512);
    // Giving the table a size does not switch it on.
    EXPECT_EQ(ptr_tglobalfont->effecttableenabled, 0);
    zo_font_enableeffecttable();
    EXPECT_EQ(ptr_tglobalfont->effecttableenabled, 1);
    zo_font_seteffecttablesize(0);
    // The table was enabled before its size went to 0, so the flag must end up cleared, not merely
    // stay unset.
    zo_font_enableeffecttable();
    EXPECT_EQ(ptr_tglobalfont->effecttableenabled, 0) << "no table: nothing to enable";
    zo_font_seteffecttablecell(0, 1.0f, 1, 2, 3, 4, 5.0f); // outside: ignored
}

} // namespace

#include "engine/classes/zo_font.h"

namespace
{

TEST_F(FontTest, ClassWrapperIsBoundAndGoesWithTheFont)
{
    zo_font *w = zo_font::newfont("w", zo_bitmap::create("s", 16, 8, 32), nullptr, "", 65, 2, 8, 8,
                                  0.0f, 0.0f, 2, 0);
    ASSERT_NE(w, nullptr);
    // The wrapper and the record know each other: the record's parent class leads back to w.
    EXPECT_EQ(zo_font::getparentclass(w->getbaseclass()), w);
    EXPECT_EQ(w->pixeltoscreenx(3.0f), 3.0f);
    EXPECT_EQ(zo_font::newfont("n", nullptr, nullptr, "", 65, 2, 8, 8, 0, 0, 2, 0), nullptr);
    w->free(); // the leak check at the end sees the wrapper and the sheet's wrapper gone
    EXPECT_EQ(zo_font_getnbfont(), 0);
}

} // namespace
