// Storage states 6, 7 and 8: the coders' block streams packed with method 5, the depth
// they leave, the round trip within a stated quality, and damaged packed data.
#include "bitmap_fixture.h"

#include "engine/files/zo_crunch.h"
#include "engine/picture/zo_bitmapcoder.h"

#include <cmath>

namespace
{

// A smooth picture with some edges, like a texture: waves in every channel, a
// diagonal band, and (with alpha) an alpha ramp that is neither all 0 nor all 255.
zo_tbitmap *texture(int32_t sizex, int32_t sizey, int32_t bitpixel, bool alpha)
{
    zo_tbitmap *p = zo_bitmap_create("texture", sizex, sizey, bitpixel);
    for (int32_t y = 0; y < sizey; y++)
        for (int32_t x = 0; x < sizex; x++) {
            int32_t band = ((x + y) / 12) % 2 ? 40 : 0;
            int32_t r = (int32_t)(120 + 90 * std::sin(x / 9.0)) + band;
            int32_t g = (int32_t)(128 + 80 * std::cos(y / 7.0));
            int32_t b = (int32_t)(100 + 60 * std::sin((x + 2 * y) / 15.0)) - band;
            int32_t a = alpha ? (int32_t)(128 + 120 * std::cos((x - y) / 11.0)) : 255;
            zo_bitmap_drawpixel(p, x, y, a, r, g, b, 0, 255, 255, 255, 255);
        }
    return p;
}

// Peak signal-to-noise ratio over red, green, blue (and alpha when asked), in dB.
double psnr(zo_tbitmap *a, zo_tbitmap *b, bool alpha)
{
    double sum = 0;
    int64_t n = 0;
    for (int32_t y = 0; y < a->sizey; y++)
        for (int32_t x = 0; x < a->sizex; x++) {
            int32_t ca[4], cb[4];
            zo_bitmap_getpixel(a, x, y, &ca[0], &ca[1], &ca[2], &ca[3]);
            zo_bitmap_getpixel(b, x, y, &cb[0], &cb[1], &cb[2], &cb[3]);
            for (int32_t k = alpha ? 0 : 1; k < 4; k++, n++)
                sum += (double)(ca[k] - cb[k]) * (ca[k] - cb[k]);
        }
    return sum == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * (double)n / sum);
}

// The coder's stream of the picture, packed with method 5, as the state should hold it.
bytes packedstream(zo_tbitmap *picture, int32_t state)
{
    zo_tbitmap *copy = zo_bitmap_copy(picture);
    int32_t m = ptr_tglobalbitmap->quantization ? 4 : 2;
    int32_t n = state == 6   ? zo_bitmap_getzotcsize(copy, -1)
                : state == 7 ? zo_bitmap_getdctsize(copy)
                             : zo_bitmap_getvqsize(copy, m);
    bytes stream((size_t)n), out((size_t)zo_crunch_getsize(n));
    if (state == 6)
        zo_bitmap_converttozotc(copy, stream.data(), -1);
    else if (state == 7)
        zo_bitmap_converttodct(copy, stream.data());
    else
        zo_bitmap_converttovq(copy, m, stream.data());
    zo_bitmap_free(copy);
    int32_t size = n;
    EXPECT_EQ(zo_crunch_pack(stream.data(), nullptr, out.data(), 0, &size, 5), 0);
    out.resize((size_t)size);
    return out;
}

// The quality bounds (PSNR in dB) sit 1.5 dB or so below what the coders reach on this
// texture. VQ with 4 x 4 blocks scores high here because the 45 x 37 picture has fewer
// than 256 blocks, each its own codeword.
TEST_F(BitmapTest, LossyStatesRoundTripWithinTheirQuality)
{
    struct {
        int32_t state, bitpixel;
        bool alpha;
        int32_t quantization, packeddepth;
        double minpsnr;
    } cases[] = {
        {6, 24, false, 10, 24, 30}, {6, 32, true, 10, 32, 31},  {6, 16, false, 10, 24, 30},
        {7, 24, false, 0, 24, 28},  {7, 24, false, 10, 24, 27}, {7, 32, true, 10, 32, 27.5},
        {8, 24, false, 0, 24, 32},  {8, 24, false, 10, 24, 35}, {8, 32, true, 0, 32, 26.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << ", " << c.bitpixel
                                        << " bits, quantization " << c.quantization);
        zo_bitmap_setquantization(c.quantization);
        zo_tbitmap *original = texture(45, 37, c.bitpixel, c.alpha);
        zo_tbitmap *p = zo_bitmap_copy(original);
        bytes want = packedstream(p, c.state);
        ASSERT_EQ(zo_bitmap_crunch(p, c.state), 0);
        EXPECT_EQ(zo_bitmap_getcrunch(p), c.state);
        EXPECT_EQ(zo_bitmap_getbitpixel(p), c.packeddepth);
        EXPECT_EQ(pixels(p), want) << "the stream packed with method 5, size its byte count";
        // the quantization is read only when packing
        zo_bitmap_setquantization(c.quantization ? 0 : 10);
        ASSERT_EQ(zo_bitmap_crunch(p, 0), 0);
        EXPECT_EQ(zo_bitmap_getcrunch(p), 0);
        EXPECT_EQ(zo_bitmap_getsize(p), 45 * 37 * c.packeddepth / 8);
        double quality = psnr(original, p, c.alpha);
        EXPECT_GE(quality, c.minpsnr);
        zo_bitmap_free(original);
        zo_bitmap_free(p);
    }
}

// The coders' exact cases hold through the storage states.
TEST_F(BitmapTest, LossyStatesKeepTheCodersExactCases)
{
    // flat grey through the DCT comes back as 126, 129, 126
    zo_tbitmap *grey = zo_bitmap_create("grey", 9, 9, 24);
    for (int32_t i = 0; i < grey->size; i++)
        grey->picture[i] = 128;
    ASSERT_EQ(zo_bitmap_crunch(grey, 7), 0);
    ASSERT_EQ(zo_bitmap_crunch(grey, 0), 0);
    for (int32_t i = 0; i < 81; i++)
        ASSERT_EQ(color(grey, i % 9, i / 9), (std::vector<int32_t>{255, 126, 129, 126})) << i;
    // one colour through VQ, both block sides: the 5-6-5 word of the colour everywhere
    for (int32_t level : {0, 10}) {
        zo_bitmap_setquantization(level);
        zo_tbitmap *one = zo_bitmap_create("one", 7, 5, 32);
        for (int32_t i = 0; i < 35; i++)
            zo_bitmap_setrawpixel(one, i % 7, i / 7, 0x33A1C4FF);
        ASSERT_EQ(zo_bitmap_crunch(one, 8), 0);
        EXPECT_EQ(one->bitpixel, 24) << "opaque: the colour form";
        ASSERT_EQ(zo_bitmap_crunch(one, 0), 0);
        for (int32_t i = 0; i < 35; i++)
            ASSERT_EQ(color(one, i % 7, i / 7), (std::vector<int32_t>{255, 0xC0, 0xA0, 0x30}));
        zo_bitmap_free(one);
    }
    // a flat zotc block comes back exactly when the colour fits the 5-6-5 word
    zo_tbitmap *flat = zo_bitmap_create("flat", 6, 6, 24);
    for (int32_t i = 0; i < flat->size; i += 3)
        flat->picture[i] = 200, flat->picture[i + 1] = 52, flat->picture[i + 2] = 88;
    bytes before = pixels(flat);
    ASSERT_EQ(zo_bitmap_crunch(flat, 6), 0);
    ASSERT_EQ(zo_bitmap_crunch(flat, 0), 0);
    EXPECT_EQ(pixels(flat), before);
    zo_bitmap_free(grey);
    zo_bitmap_free(flat);
}

TEST_F(BitmapTest, PalettedPicturesPackAtTheDepthTheirPaletteAlphaGives)
{
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        zo_tbitmap *p = gradient(8, 8, 8);
        if (alpha)
            zo_bitmap_setpalette(p, 250, 255, 1, 2, 3); // an unused entry of alpha 255
        bytes palette(p->palette, p->palette + ZO_BITMAP_PALETTESIZE);
        ASSERT_EQ(zo_bitmap_crunch(p, 6), 0);
        EXPECT_EQ(p->bitpixel, alpha ? 32 : 24);
        ASSERT_EQ(zo_bitmap_crunch(p, 0), 0);
        EXPECT_EQ(p->bitpixel, alpha ? 32 : 24);
        EXPECT_EQ(bytes(p->palette, p->palette + ZO_BITMAP_PALETTESIZE), palette);
        zo_bitmap_free(p);
    }
}

// The stream of state 8 starts with its block side: 2 at quantization 0, else 4. Small
// pictures have the shorter stream with side 2, large ones with side 4; both unpack.
TEST_F(BitmapTest, VqStateTakesItsBlockSideFromTheQuantization)
{
    for (int32_t side : {10, 192}) {
        for (int32_t level : {0, 1, 64}) {
            SCOPED_TRACE(testing::Message() << side << " pixels, level " << level);
            zo_bitmap_setquantization(level);
            zo_tbitmap *original = texture(side, side, 24, false);
            zo_tbitmap *p = zo_bitmap_copy(original);
            ASSERT_EQ(zo_bitmap_crunch(p, 8), 0);
            int32_t m = level ? 4 : 2;
            bytes stream((size_t)zo_bitmap_getvqsize(p, m));
            void *source = p->picture, *destination = stream.data();
            ASSERT_EQ(
                zo_crunch_unpackbounded(&source, p->size, &destination, (int32_t)stream.size(), 5),
                0);
            EXPECT_EQ(stream[0], m);
            ASSERT_EQ(zo_bitmap_crunch(p, 0), 0);
            EXPECT_GE(psnr(original, p, false), 20.0);
            zo_bitmap_free(original);
            zo_bitmap_free(p);
        }
    }
}

TEST_F(BitmapTest, DamagedLossyStatesAreRefusedAndKeepThePicture)
{
    for (int32_t state : {6, 7, 8}) {
        SCOPED_TRACE(state);
        console().clear();
        zo_tbitmap *p = texture(20, 12, 32, true);
        ASSERT_EQ(zo_bitmap_crunch(p, state), 0);
        bytes packed = pixels(p);
        int32_t depth = p->bitpixel, size = p->size;
        p->size = size / 2; // the stream cut short
        EXPECT_EQ(zo_bitmap_decrunch(p), -1);
        EXPECT_EQ(zo_bitmap_getrawpixel(p, 1, 1), 0);
        EXPECT_EQ(p->crunch, state);
        EXPECT_EQ(p->bitpixel, depth);
        EXPECT_TRUE(printed("zo_bitmap_decrunch() error: [texture] storage state " +
                            std::to_string(state) + ": damaged data!"));
        // a depth that the stream cannot have been coded at
        p->size = size;
        p->bitpixel = state == 8 ? 12 : 16;
        EXPECT_EQ(zo_bitmap_decrunch(p), -1);
        p->bitpixel = depth;
        EXPECT_EQ(pixels(p), packed);
        EXPECT_EQ(zo_bitmap_decrunch(p), 0);
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapTest, LossyStatesPackFromAnotherPackedState)
{
    zo_tbitmap *original = texture(16, 16, 24, false);
    zo_tbitmap *p = zo_bitmap_copy(original);
    bytes want = packedstream(p, 6);
    ASSERT_EQ(zo_bitmap_crunch(p, 5), 0);
    ASSERT_EQ(zo_bitmap_crunch(p, 6), 0);
    EXPECT_EQ(pixels(p), want);
    // and from one lossy state to another: through the decoded pixels
    ASSERT_EQ(zo_bitmap_crunch(p, 7), 0);
    EXPECT_EQ(p->crunch, 7);
    ASSERT_EQ(zo_bitmap_crunch(p, 0), 0);
    EXPECT_GE(psnr(original, p, false), 26.0);
    zo_bitmap_free(original);
    zo_bitmap_free(p);
}

} // namespace
