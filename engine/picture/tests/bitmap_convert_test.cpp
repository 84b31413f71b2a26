// Depth conversion: every pair of depths on known pixels, 8 bits through colour
// clusters, the 16-bit texture forms, and the per-value colour formulas.
#include "bitmap_fixture.h"

#include <climits>
#include <functional>
#include <map>
#include <set>

namespace
{

using V = std::vector<int32_t>;

// One 2 x 1 source per depth; pixel 1 carries the colour, pixel 0 stays zero.
zo_tbitmap *source(int32_t bits)
{
    zo_tbitmap *p = zo_bitmap_create("src", 2, 1, bits);
    switch (bits) {
    case 8:
        zo_bitmap_setpalette(p, 0x24, 77, 36, 0, 145);
        p->picture[1] = 0x24;
        break;
    case 16:
        p->picture[2] = 0x1F, p->picture[3] = 0xF8;
        break;
    case 24:
        p->picture[3] = 10, p->picture[4] = 20, p->picture[5] = 30;
        break;
    default:
        p->picture[4] = 200, p->picture[5] = 10, p->picture[6] = 20, p->picture[7] = 30;
        break;
    }
    return p;
}

TEST_F(BitmapTest, ConvertBetweenDepths)
{
    struct {
        int32_t from, to;
        bytes pixel1; // pixel 0 is the conversion of a zero pixel
        bytes pixel0;
    } cases[] = {
        {8, 16, {0x12, 0x20}, {0x00, 0x00}}, // the 16-bit copy of entry 0x24
        {24, 16, {0xA3, 0x08}, {0, 0}},
        {32, 16, {0xA3, 0x08}, {0, 0}},
        {8, 24, {36, 0, 145}, {0, 0, 0}},
        {16, 24, {248, 0, 248}, {0, 0, 0}},
        {32, 24, {10, 20, 30}, {0, 0, 0}},
        {8, 32, {77, 36, 0, 145}, {0, 0, 0, 0}},
        {16, 32, {255, 248, 0, 248}, {255, 0, 0, 0}},
        {24, 32, {255, 10, 20, 30}, {255, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        zo_tbitmap *p = source(c.from);
        ASSERT_EQ(zo_bitmap_crunch(p, 1), 0); // conversions unpack first
        zo_bitmap_convert(p, c.to);
        EXPECT_EQ(zo_bitmap_getbitpixel(p), c.to);
        EXPECT_EQ(zo_bitmap_getcrunch(p), 0);
        EXPECT_EQ(zo_bitmap_getsize(p), 2 * c.to / 8);
        bytes want = c.pixel0;
        want.insert(want.end(), c.pixel1.begin(), c.pixel1.end());
        EXPECT_EQ(pixels(p), want);
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapTest, ConvertToTheSameOrAnUnknownDepthDoesNothing)
{
    zo_tbitmap *p = gradient(8, 8, 32);
    ASSERT_EQ(zo_bitmap_crunch(p, 5), 0);
    bytes packed = pixels(p);
    for (int32_t bits : {32, 12, 0, -8}) {
        zo_bitmap_convert(p, bits);
        EXPECT_EQ(zo_bitmap_getcrunch(p), 5) << bits;
        EXPECT_EQ(zo_bitmap_getbitpixel(p), 32);
        EXPECT_EQ(pixels(p), packed);
    }
    zo_bitmap_free(p);
}

// The colour a palette entry gets from a cluster holding only this colour: its round
// trip through luma and chroma.
V roundtrip(int32_t r, int32_t g, int32_t b)
{
    int32_t y, u, v;
    V out(3);
    zo_bitmap_pixelconvertrgbtoyuv(r, g, b, &y, &u, &v);
    zo_bitmap_pixelconvertyuvtorgb(y, u, v, &out[0], &out[1], &out[2]);
    return out;
}

TEST_F(BitmapTest, ConvertTo8GivesOneClusterPerColourInScanOrderAndBackTo32)
{
    const V colours[8] = {{255, 0, 0}, {0, 255, 0},     {0, 0, 255},   {255, 255, 255},
                          {0, 0, 0},   {128, 128, 128}, {255, 255, 0}, {10, 200, 30}};
    zo_tbitmap *p = zo_bitmap_create("p", 4, 2, 24);
    for (int32_t i = 0; i < 8; i++)
        for (int32_t k = 0; k < 3; k++)
            p->picture[3 * i + k] = (uint8_t)colours[i][k];
    zo_bitmap_convert(p, 8);
    ASSERT_EQ(zo_bitmap_getbitpixel(p), 8);
    EXPECT_EQ(zo_bitmap_getsize(p), 8);
    // the last row is met first
    EXPECT_EQ(pixels(p), (bytes{4, 5, 6, 7, 0, 1, 2, 3}));
    EXPECT_EQ(entry(p, 4), (V{255, 255, 1, 0})); // red after Y 82, Cb 90, Cr 240
    for (int32_t i = 0; i < 8; i++) {
        int32_t n = (i + 4) % 8;
        V want = roundtrip(colours[i][0], colours[i][1], colours[i][2]);
        EXPECT_EQ(entry(p, n), (V{255, want[0], want[1], want[2]})) << i;
    }
    for (int32_t n = 8; n < 256; n++)
        ASSERT_EQ(entry(p, n), (V{0, 0, 135, 0})) << n;
    // the 16-bit copies follow the new entries
    const uint8_t *pal = p->palette;
    EXPECT_EQ(pal[1024 + 2 * 9] | pal[1024 + 2 * 9 + 1] << 8,
              zo_bitmap_pixelconvert24to16(0, 135, 0));

    zo_bitmap_convert(p, 32);
    for (int32_t i = 0; i < 8; i++) {
        V want = roundtrip(colours[i][0], colours[i][1], colours[i][2]);
        EXPECT_EQ(color(p, i % 4, i / 4), (V{255, want[0], want[1], want[2]})) << i;
    }
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, ConvertTo8MapsLookAlikesToTheFirstClusterOfTheirKey)
{
    // keys keep alpha & 0xF8, Y & 0xFC, Cb & 0xF8, Cr & 0xF8: greys 0 and 1 share Y 16,
    // and alphas 0 and 7 share a key
    zo_tbitmap *p = make(4, 1, 32, {0, 0, 0, 0, 7, 1, 1, 1, 8, 0, 0, 0, 0, 200, 200, 200});
    zo_bitmap_convert(p, 8);
    EXPECT_EQ(pixels(p), (bytes{0, 0, 1, 2}));
    EXPECT_EQ(entry(p, 0), (V{3, 0, 0, 0})); // the means of both: alpha 3, Y 16
    zo_bitmap_free(p);
}

// 256 clusters are filled, then one more colour joins its nearest cluster, whose
// means then share their key with another cluster. Only when the pixel lies a multiple
// of sixteen columns before the row's end are the two folded together; the emptied
// cluster then takes the next pixel that reaches it.
TEST_F(BitmapTest, ConvertTo8FoldsClustersEverySixteenthColumnFromTheRowEnd)
{
    // greys have Cb = Cr = 128; grey 0 gives Y 16, grey 5 Y 20, grey 9 Y 24, grey 40 Y 50
    struct {
        int32_t width;
        bool folded;
    } cases[] = {{257, true}, {258, false}, {272, false}, {273, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        zo_tbitmap *p = zo_bitmap_create("p", c.width, 1, 32);
        auto put = [&](int32_t x, int32_t a, int32_t grey) {
            uint8_t *q = p->picture + 4 * x;
            q[0] = (uint8_t)a, q[1] = q[2] = q[3] = (uint8_t)grey;
        };
        put(0, 8, 0); // cluster 0: alpha 8, Y 16
        put(1, 0, 5); // cluster 1: alpha 0, Y 20
        // clusters 2 to 255: far-away greys (Y 50 and above) with their own keys
        for (int32_t i = 0; i < 254; i++)
            put(2 + i, 8 * (i / 8), 40 + 25 * (i % 8));
        // alpha 7, Y 24: a new key at distance 65 of clusters 0 and 1; 0 wins the tie
        // and its means become alpha 7, Y 20, the key of cluster 1
        put(256, 7, 9);
        for (int32_t x = 257; x < c.width; x++)
            put(x, 0, 40); // cluster 2's colour
        zo_bitmap_convert(p, 8);
        // folded: cluster 0 holds three pixels (alpha 5); else two (alpha 7)
        EXPECT_EQ(entry(p, 0), (V{c.folded ? 5 : 7, 5, 5, 5}));
        // cluster 0 is the first of the shared key, so all three pixels map to it
        EXPECT_EQ(p->picture[0], 0);
        EXPECT_EQ(p->picture[1], 0);
        EXPECT_EQ(p->picture[256], 0);
        bool reused = c.folded && c.width > 257;
        // a folded cluster keeps its last means until a pixel takes it again
        EXPECT_EQ(entry(p, 1), reused ? (V{0, 40, 40, 40}) : (V{0, 5, 5, 5}));
        // cluster 2's colour lands in the emptied cluster 1, which comes first
        EXPECT_EQ(p->picture[2], reused ? 1 : 2);
        if (c.width > 257) {
            EXPECT_EQ(p->picture[c.width - 1], p->picture[2]);
        }
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapTest, ConvertTo8FromSixteenBitsGoesThroughThirtyTwo)
{
    zo_tbitmap *p = make(2, 1, 16, {0x1F, 0xF8, 0xE0, 0x07});
    zo_bitmap_convert(p, 8);
    EXPECT_EQ(pixels(p), (bytes{0, 1}));
    V magenta = roundtrip(248, 0, 248), green = roundtrip(0, 252, 0);
    EXPECT_EQ(entry(p, 0), (V{255, magenta[0], magenta[1], magenta[2]}));
    EXPECT_EQ(entry(p, 1), (V{255, green[0], green[1], green[2]}));
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, TextureFormsKeepTheTopBitsOfEachChannel)
{
    struct {
        int32_t from;
        uint32_t argb16, argb15; // words of pixel 1
        V back16, back15;        // pixel 1 read back as 32 bits
    } cases[] = {
        {32, 0xCF80, 0xFE00, {192, 240, 128, 0}, {128, 248, 128, 0}},
        {24, 0xF011, 0x8443, {240, 0, 16, 16}, {128, 8, 16, 24}},
        {16, 0xFF0F, 0xFC1F, {240, 240, 0, 240}, {128, 248, 0, 248}},
        {8, 0x4209, 0x1012, {64, 32, 0, 144}, {0, 32, 0, 144}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        zo_tbitmap *p = source(c.from);
        if (c.from == 32) // alpha 200, red 255, green 128, blue 0
            p->picture[4] = 200, p->picture[5] = 255, p->picture[6] = 128, p->picture[7] = 0;
        zo_tbitmap *q = zo_bitmap_copy(p);
        zo_bitmap_converttoargb16(p);
        zo_bitmap_converttoargb15(q);
        EXPECT_EQ(zo_bitmap_getbitpixel(p), 16);
        EXPECT_EQ((uint32_t)zo_bitmap_getrawpixel(p, 1, 0), c.argb16);
        EXPECT_EQ((uint32_t)zo_bitmap_getrawpixel(q, 1, 0), c.argb15);
        zo_bitmap_convertfromargb16(p);
        zo_bitmap_convertfromargb15(q);
        EXPECT_EQ(zo_bitmap_getbitpixel(p), 32);
        EXPECT_EQ(zo_bitmap_getsize(p), 8);
        EXPECT_EQ(color(p, 1, 0), c.back16);
        EXPECT_EQ(color(q, 1, 0), c.back15);
        zo_bitmap_free(q);
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapTest, FromTextureFormNeedsSixteenBits)
{
    zo_tbitmap *p = source(24);
    bytes before = pixels(p);
    zo_bitmap_convertfromargb16(p);
    zo_bitmap_convertfromargb15(p);
    EXPECT_EQ(zo_bitmap_getbitpixel(p), 24);
    EXPECT_EQ(pixels(p), before);
    zo_bitmap_free(p);
}

// The per-value converters, called by name with their inputs; out-arguments and
// results are compared in order.
using Converter = std::function<V(const V &)>;

template <typename F> Converter result3(F f)
{
    return [f](const V &i) { return V{f(i[0], i[1], i[2])}; };
}
template <typename F> Converter result4(F f)
{
    return [f](const V &i) { return V{f(i[0], i[1], i[2], i[3])}; };
}
template <typename F> Converter result1(F f)
{
    return [f](const V &i) { return V{f(i[0])}; };
}
template <typename F> Converter out3(F f)
{
    return [f](const V &i) {
        V o(3, -1);
        f(i[0], &o[0], &o[1], &o[2]);
        return o;
    };
}
template <typename F> Converter out4(F f)
{
    return [f](const V &i) {
        V o(4, -1);
        f(i[0], &o[0], &o[1], &o[2], &o[3]);
        return o;
    };
}
template <typename F> Converter in3out3(F f)
{
    return [f](const V &i) {
        V o(3, -1);
        f(i[0], i[1], i[2], &o[0], &o[1], &o[2]);
        return o;
    };
}

const std::map<std::string, Converter> &converters()
{
    static const std::map<std::string, Converter> table = {
        {"24to8", result3(zo_bitmap_pixelconvert24to8)},
        {"8to24", out3(zo_bitmap_pixelconvert8to24)},
        {"24to16", result3(zo_bitmap_pixelconvert24to16)},
        {"16to24", out3(zo_bitmap_pixelconvert16to24)},
        {"24to15", result3(zo_bitmap_pixelconvert24to15)},
        {"15to24", out3(zo_bitmap_pixelconvert15to24)},
        {"16to15", result1(zo_bitmap_pixelconvert16to15)},
        {"15to16", result1(zo_bitmap_pixelconvert15to16)},
        {"32to16", result4(zo_bitmap_pixelconvert32to16)},
        {"16to32", out4(zo_bitmap_pixelconvert16to32)},
        {"32to15", result4(zo_bitmap_pixelconvert32to15)},
        {"15to32", out4(zo_bitmap_pixelconvert15to32)},
        {"rgbtoyuv", in3out3(zo_bitmap_pixelconvertrgbtoyuv)},
        {"yuvtorgb", in3out3(zo_bitmap_pixelconvertyuvtorgb)},
        {"yuv24to8", result3(zo_bitmap_pixelconvertyuv24to8)},
        {"yuv8to24", out3(zo_bitmap_pixelconvertyuv8to24)},
        {"yuv24to16", result3(zo_bitmap_pixelconvertyuv24to16)},
        {"yuv16to24", out3(zo_bitmap_pixelconvertyuv16to24)},
        {"24to16cpu", result3(zo_bitmap_pixelconvert24to16cpu)},
        {"16to24cpu", out3(zo_bitmap_pixelconvert16to24cpu)},
        {"24to15cpu", result3(zo_bitmap_pixelconvert24to15cpu)},
        {"15to24cpu", out3(zo_bitmap_pixelconvert15to24cpu)},
        {"32to16cpu", result4(zo_bitmap_pixelconvert32to16cpu)},
        {"16to32cpu", out4(zo_bitmap_pixelconvert16to32cpu)},
        {"32to15cpu", result4(zo_bitmap_pixelconvert32to15cpu)},
        {"15to32cpu", out4(zo_bitmap_pixelconvert15to32cpu)},
        {"yuv24to16cpu", result3(zo_bitmap_pixelconvertyuv24to16cpu)},
        {"yuv16to24cpu", out3(zo_bitmap_pixelconvertyuv16to24cpu)},
    };
    return table;
}

struct ConvertCase {
    const char *name;
    V in, out;
};

const ConvertCase kPixelConvert[] = {
    {"24to8", {200, 100, 50}, {204}},
    {"24to8", {255, 255, 255}, {255}},
    {"8to24", {183}, {160, 160, 192}},
    {"24to16", {200, 100, 50}, {0xcb26}},
    {"24to16", {255, 255, 255}, {0xffff}},
    {"16to24", {0xf81f}, {248, 0, 248}},
    {"16to24", {0x1234}, {16, 68, 160}},
    {"24to15", {200, 100, 50}, {0xe586}},
    {"24to15", {0, 0, 0}, {0x8000}},
    {"15to24", {0xfe00}, {248, 128, 0}},
    {"15to24", {0x1234}, {32, 136, 160}},
    {"16to15", {0xffff}, {0xffff}},
    {"16to15", {0x1234}, {0x8914}},
    {"15to16", {0xffff}, {0xffdf}},
    {"15to16", {0x1234}, {0x2454}},
    {"32to16", {200, 255, 128, 0}, {0xcf80}},
    {"32to16", {0x12, 0x34, 0x56, 0x78}, {0x1357}},
    {"16to32", {0xcf80}, {192, 240, 128, 0}},
    {"16to32", {0x1234}, {16, 32, 48, 64}},
    {"32to15", {200, 255, 128, 0}, {0xfe00}},
    {"32to15", {127, 8, 16, 255}, {0x45f}},
    {"15to32", {0xfe00}, {128, 248, 128, 0}},
    {"15to32", {0x1234}, {0, 32, 136, 160}},
    {"rgbtoyuv", {255, 0, 0}, {82, 90, 240}},
    {"rgbtoyuv", {10, 200, 30}, {122, 82, 57}},
    {"rgbtoyuv", {0, 0, 0}, {16, 128, 128}},
    {"yuvtorgb", {82, 90, 240}, {255, 1, 0}},
    {"yuvtorgb", {16, 128, 128}, {0, 0, 0}},
    {"yuvtorgb", {235, 128, 128}, {255, 255, 255}},
    {"yuvtorgb", {0, 0, 0}, {0, 135, 0}},
    {"yuv24to8", {200, 100, 50}, {196}},
    {"yuv8to24", {183}, {176, 64, 192}},
    {"yuv24to16", {200, 100, 50}, {0xc863}},
    {"yuv16to24", {0xc863}, {200, 96, 48}},
    {"24to16cpu", {200, 100, 50}, {0x26cb}},
    {"16to24cpu", {0x1ff8}, {248, 0, 248}},
    {"24to15cpu", {200, 100, 50}, {0x86e5}},
    {"15to24cpu", {0x00fe}, {248, 128, 0}},
    {"32to16cpu", {200, 255, 128, 0}, {0x80cf}},
    {"16to32cpu", {0x80cf}, {192, 240, 128, 0}},
    {"32to15cpu", {200, 255, 128, 0}, {0x00fe}},
    {"15to32cpu", {0x00fe}, {128, 248, 128, 0}},
    {"yuv24to16cpu", {200, 100, 50}, {0x63c8}},
    {"yuv16to24cpu", {0x63c8}, {200, 96, 48}},
};

TEST_F(BitmapTest, PixelConverters)
{
    std::set<std::string> covered;
    for (const ConvertCase &c : kPixelConvert) {
        auto it = converters().find(c.name);
        ASSERT_NE(it, converters().end()) << c.name;
        EXPECT_EQ(it->second(c.in), c.out) << c.name;
        covered.insert(c.name);
    }
    EXPECT_EQ(covered.size(), converters().size());
    EXPECT_EQ(covered.size(), 28u);
}

TEST_F(BitmapTest, CpuConvertersExchangeTheWordsBytes)
{
    struct {
        const char *cpu, *plain;
        bool packs; // the word is the result (else the input)
    } pairs[] = {
        {"24to16cpu", "24to16", true},       {"16to24cpu", "16to24", false},
        {"24to15cpu", "24to15", true},       {"15to24cpu", "15to24", false},
        {"32to16cpu", "32to16", true},       {"16to32cpu", "16to32", false},
        {"32to15cpu", "32to15", true},       {"15to32cpu", "15to32", false},
        {"yuv24to16cpu", "yuv24to16", true}, {"yuv16to24cpu", "yuv16to24", false},
    };
    auto swap = [](int32_t w) { return (w & 0xFF) << 8 | (w >> 8 & 0xFF); };
    for (const auto &p : pairs) {
        const Converter &cpu = converters().at(p.cpu), &plain = converters().at(p.plain);
        for (int32_t v = 0; v < 0x10000; v += 0x0101 + 6) {
            if (p.packs) {
                V in = {v & 0xFF, v >> 8 & 0xFF, (v * 7) & 0xFF, (v * 13) & 0xFF};
                ASSERT_EQ(cpu(in)[0], swap(plain(in)[0])) << p.cpu << " " << v;
            } else {
                ASSERT_EQ(cpu({swap(v)}), plain({v})) << p.cpu << " " << v;
            }
        }
    }
}

TEST_F(BitmapTest, ConvertersAcceptAnyScriptValue)
{
    // negative and oversized values follow the formulas without undefined shifts
    int32_t r = 0, g = 0, b = 0, a = 0;
    zo_bitmap_pixelconvert16to24(-1, &r, &g, &b);
    EXPECT_EQ(V({r, g, b}), (V{0xF8, 0xFC, 0xF8}));
    zo_bitmap_pixelconvert16to32(-1, &a, &r, &g, &b);
    EXPECT_EQ(V({a, r, g, b}), (V{0xF0, 0xF0, 0xF0, 0xF0}));
    EXPECT_EQ(zo_bitmap_pixelconvertyuv24to16(-1, 0, 0), (int32_t)0xFFFFFF00);
    zo_bitmap_pixelconvertyuvtorgb(1000, -1000, 5000, &r, &g, &b);
    EXPECT_EQ(V({r, g, b}), (V{255, 0, 0}));
    zo_bitmap_pixelconvertyuvtorgb(INT32_MAX, 128, 128, &r, &g, &b);
    EXPECT_EQ(V({r, g, b}), (V{255, 255, 255}));
    int32_t y = 0, u = 0, v = 0;
    zo_bitmap_pixelconvertrgbtoyuv(INT32_MIN, 0, 0, &y, &u, &v);
    EXPECT_EQ(u, (int32_t)((-38 * (int64_t)INT32_MIN + 128) >> 8) + 128);
}

} // namespace
