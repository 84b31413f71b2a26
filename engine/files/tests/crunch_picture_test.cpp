// Tests of the compressor's picture methods: hand-made block streams through the decoder,
// the packer's streams and error measure on small pictures worked out by hand, the copy
// search, damaged streams inside exactly-sized buffers, method 10 around method 9, the
// picture-module methods 6 to 8, and round-trip quality on a 640 x 528 picture.
#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testplatform.h"
#include "tests/support/zo_testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using zotest::bytes;
using zotest::hex;

namespace
{

constexpr int32_t kRefused = 0x7FFFFFFF;

// A 16-bit picture, pixels R5G6B5 low byte first.
struct picture {
    int32_t width = 0, height = 0;
    bytes data;

    picture() = default;
    picture(int32_t w, int32_t h, uint32_t fill = 0)
        : width(w), height(h), data((size_t)(w * h * 2))
    {
        for (int32_t k = 0; k < w * h; k++)
            set(k % w, k / w, fill);
    }
    uint32_t at(int32_t x, int32_t y) const
    {
        size_t i = ((size_t)y * width + x) * 2;
        return data[i] | data[i + 1] << 8;
    }
    void set(int32_t x, int32_t y, uint32_t c)
    {
        size_t i = ((size_t)y * width + x) * 2;
        data[i] = (uint8_t)c;
        data[i + 1] = (uint8_t)(c >> 8);
    }
    void fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c)
    {
        for (int32_t j = y; j < y + h; j++)
            for (int32_t i = x; i < x + w; i++)
                set(i, j, c);
    }
};

uint32_t rgb565(int32_t r, int32_t g, int32_t b)
{
    return (uint32_t)(r << 11 | g << 5 | b);
}

constexpr uint32_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF;

bytes pack(int32_t method, const picture &p, const picture &reference, int32_t q)
{
    int32_t size = (int32_t)p.data.size();
    bytes out((size_t)zo_crunch_getsize(size), 0xEE);
    int32_t answer = method == 9 ? zo_crunch_pack9(p.data.data(), reference.data.data(), out.data(),
                                                   p.width, p.height, &size, q)
                                 : zo_crunch_pack10(p.data.data(), reference.data.data(),
                                                    out.data(), p.width, p.height, &size, q);
    EXPECT_EQ(0, answer);
    out.resize((size_t)size);
    return out;
}

bytes pack9(const picture &p, int32_t q)
{
    return pack(9, p, picture(p.width, p.height), q);
}

struct decoded {
    int32_t answer;
    picture pixels;
    ptrdiff_t sourcemoved;
};

// Bounded decode: the stream alone in its own block and a destination of exactly the
// picture's bytes, prefilled with 0xA5A5, so a read or write past either is caught.
decoded unpack(int32_t method, const bytes &stream, int32_t w, int32_t h,
               const picture *reference = nullptr)
{
    std::vector<uint8_t> src(stream);
    decoded u{0, picture(w, h, 0xA5A5), 0};
    void *s = src.data(), *d = u.pixels.data.data();
    u.answer = zo_crunch_unpackpicturebounded(nullptr, &s, (int32_t)src.size(),
                                              reference ? reference->data.data() : nullptr, &d, w,
                                              h, w * h * 2, method);
    u.sourcemoved = (uint8_t *)s - src.data();
    if (u.answer == 0) {
        EXPECT_EQ(u.pixels.data.data() + w * h * 2, d);
    } else {
        EXPECT_EQ(src.data(), s) << "cursors stay put on failure";
        EXPECT_EQ(u.pixels.data.data(), d);
    }
    return u;
}

double psnr(const picture &a, const picture &b)
{
    double sum = 0;
    for (int32_t y = 0; y < a.height; y++)
        for (int32_t x = 0; x < a.width; x++) {
            uint32_t p = a.at(x, y), q = b.at(x, y);
            // compare the 8-bit channels the pixels stand for
            double dr = (double)((int32_t)(p >> 11) - (int32_t)(q >> 11)) * 8;
            double dg = (double)((int32_t)(p >> 5 & 63) - (int32_t)(q >> 5 & 63)) * 4;
            double db = (double)((int32_t)(p & 31) - (int32_t)(q & 31)) * 8;
            sum += dr * dr + dg * dg + db * db;
        }
    double mse = sum / (3.0 * a.width * a.height);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// A photograph-like 640 x 528 scene: sky gradient, a sun with a soft rim, hills with
// shading, a textured field, hard-edged buildings with windows, and sensor noise.
picture scene()
{
    const int32_t w = 640, h = 528;
    picture p(w, h);
    std::mt19937 rng(2024);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            double r = 40 + 100.0 * y / h, g = 90 + 110.0 * y / h, b = 230 - 60.0 * y / h;
            double ds = std::sqrt((double)((x - 470) * (x - 470) + (y - 110) * (y - 110)));
            if (ds < 60) {
                r = 255, g = 230, b = 120;
            } else if (ds < 90) {
                double t = (ds - 60) / 30;
                r = r * t + 255 * (1 - t), g = g * t + 200 * (1 - t), b = b * t + 120 * (1 - t);
            }
            double hill = 300 + 40 * std::sin(x / 57.0) + 25 * std::sin(x / 13.0 + 1);
            if (y > hill) {
                double shade = 0.6 + 0.4 * std::cos((x + y) / 40.0);
                r = 60 * shade, g = (120 + (y - hill) / 3) * shade, b = 40 * shade;
            }
            if (y > 420) { // field: fine stripes and grain
                int32_t stripe = (x / 3 + y / 5) % 4;
                r = 110 + stripe * 12, g = 90 + stripe * 9, b = 50;
            }
            if (x > 60 && x < 230 && y > 180 && y < 400) { // building with windows
                r = 170, g = 160, b = 150;
                if ((x - 70) % 30 < 14 && (y - 190) % 40 < 20)
                    r = 30, g = 40, b = 70;
            }
            int32_t noise = (int32_t)(rng() % 9) - 4;
            auto clamp = [](double v) { return v < 0 ? 0 : v > 255 ? 255 : (int32_t)v; };
            p.set(x, y,
                  rgb565(clamp(r + noise) >> 3, clamp(g + noise) >> 2, clamp(b + noise) >> 3));
        }
    return p;
}

class CrunchPicture : public ::testing::Test
{
protected:
    zotest::TestPlatform platform;
    zotest::DriverRun driver{[] {
        zotest::DriverOptions o;
        o.memorysize = 32 << 20;
        return o;
    }()};
    int32_t usedblocks = 0;

    void SetUp() override
    {
        zotest::captureConsole();
        usedblocks = zo_lowmem_getnbusedblock();
    }
    void TearDown() override
    {
        EXPECT_EQ(zo_lowmem_getnbusedblock(), usedblocks) << "memory blocks were leaked";
        zo_sys_setdebugmode(0);
        zo_plugin_callbackfree();
    }
};

} // namespace

// ---- the decoder on hand-made streams ----

TEST_F(CrunchPicture, Decode_EachModeWritesItsPixels)
{
    // reference for the copy: every pixel a colour of its own position
    picture ref(8, 8);
    for (int32_t y = 0; y < 8; y++)
        for (int32_t x = 0; x < 8; x++)
            ref.set(x, y, (uint32_t)(y * 8 + x + 1));
    struct {
        const char *what;
        int32_t w, h;
        bytes stream;
        // expected colour of pixel (x, y) of the first block
        std::function<uint32_t(int32_t, int32_t)> pixel;
    } cases[] = {
        {"flat red", 8, 8, {0x40, 0xF8, 0x00}, [](int32_t, int32_t) { return kRed; }},
        {"quadrants: c0 red, c3 black, indices 0 1 2 3",
         8,
         8,
         {0x80, 0xF8, 0x00, 0x00, 0x00, 0x1B},
         [](int32_t x, int32_t y) {
             // red 31 and 0: the thirds are 62 / 3 = 20 and 31 / 3 = 10
             const uint32_t q[4] = {31u << 11, 20u << 11, 10u << 11, 0};
             return q[(y / 4) * 2 + x / 4];
         }},
        {"2x2 cells: c0 green 63, c3 black, rows of indices",
         8,
         8,
         {0xC0, 0x07, 0xE0, 0x00, 0x00, 0x1B, 0xE4, 0x00, 0xFF},
         [](int32_t x, int32_t y) {
             const uint32_t g[4] = {63u << 5, 42u << 5, 21u << 5, 0};
             const uint8_t rows[4] = {0x1B, 0xE4, 0x00, 0xFF};
             return g[rows[y / 2] >> (6 - 2 * (x / 2)) & 3];
         }},
        {"gradient: red 31 top-left, 0 bottom-left, blue 31 on the right",
         8,
         8,
         {0xD0, 0xF8, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x1F},
         [](int32_t x, int32_t y) {
             const int32_t left[8] = {31, 26, 22, 17, 13, 8, 4, 0};
             int32_t l = left[y];
             // each row runs from (l, 0, 0) to (0, 0, 31)
             return rgb565(l * (7 - x) / 7, 0, 31 * x / 7);
         }},
        {"four small blocks whose c0 equals c3 are flat whatever the indices",
         8,
         8,
         {0xE0, 0xF8, 0x00, 0xF8, 0x00, 0x1B, 0xE4, 0x5A, 0xFF, 0x07, 0xE0,
          0x07, 0xE0, 0x12, 0x34, 0x56, 0x78, 0x00, 0x1F, 0x00, 0x1F, 0x9A,
          0xBC, 0xDE, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x55, 0xAA, 0xFF},
         [](int32_t x, int32_t y) {
             const uint32_t c[4] = {kRed, kGreen, kBlue, kWhite};
             return c[(y / 4) * 2 + x / 4];
         }},
        {"copy 0x88: the reference block at the same place",
         8,
         8,
         {0x00, 0x88},
         [&ref](int32_t x, int32_t y) { return ref.at(x, y); }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        decoded u = unpack(9, c.stream, c.w, c.h, &ref);
        ASSERT_EQ(0, u.answer);
        EXPECT_EQ((ptrdiff_t)c.stream.size(), u.sourcemoved);
        for (int32_t y = 0; y < 8; y++)
            for (int32_t x = 0; x < 8; x++)
                ASSERT_EQ(c.pixel(x, y), u.pixels.at(x, y)) << x << "," << y;
    }
}

TEST_F(CrunchPicture, Decode_ColoursAreHighByteFirstInTheStreamAndLowByteFirstInPixels)
{
    decoded u = unpack(9, {0x40, 0xF8, 0x00}, 8, 8);
    ASSERT_EQ(0, u.answer);
    EXPECT_EQ("00 f8 00 f8", hex(u.pixels.data.data(), 4));
}

TEST_F(CrunchPicture, Decode_CopiesAreDisplacedFromTheBlock)
{
    picture ref(16, 16);
    for (int32_t y = 0; y < 16; y++)
        for (int32_t x = 0; x < 16; x++)
            ref.set(x, y, (uint32_t)(y * 16 + x + 1));
    // four copies of the reference's top-left block: 0x88 in place, then for the blocks at
    // (8, 0), (0, 8) and (8, 8) from 8 left (0x80), 8 up (0x08), 8 left and 8 up (0x00)
    decoded u = unpack(9, {0x00, 0x88, 0x80, 0x08, 0x00}, 16, 16, &ref);
    ASSERT_EQ(0, u.answer);
    for (int32_t y = 0; y < 16; y++)
        for (int32_t x = 0; x < 16; x++)
            ASSERT_EQ(ref.at(x % 8, y % 8), u.pixels.at(x, y)) << x << "," << y;
    // the top-left block from 3 right and 2 down: v = (3 + 8) | (2 + 8) << 4
    u = unpack(9, {0x00, 0xAB, 0x88, 0x88, 0x00}, 16, 16, &ref);
    ASSERT_EQ(0, u.answer);
    for (int32_t y = 0; y < 16; y++)
        for (int32_t x = 0; x < 16; x++) {
            int32_t sx = x < 8 && y < 8 ? x + 3 : x >= 8 && y >= 8 ? x - 8 : x;
            int32_t sy = x < 8 && y < 8 ? y + 2 : x >= 8 && y >= 8 ? y - 8 : y;
            ASSERT_EQ(ref.at(sx, sy), u.pixels.at(x, y)) << x << "," << y;
        }
}

TEST_F(CrunchPicture, Decode_SixteenColourListEndsAtARepeatOfItsFirstColour)
{
    // codes 3 and 3, then colour 0 red and its repeat: a one-entry list, 36 bytes of data
    bytes oneentry = {0xF0, 0xF8, 0x00, 0xF8, 0x00};
    oneentry.resize(1 + 36, 0x00);
    decoded u = unpack(9, oneentry, 8, 8);
    ASSERT_EQ(0, u.answer);
    EXPECT_EQ(37, u.sourcemoved);
    EXPECT_EQ(picture(8, 8, kRed).data, u.pixels.data);

    // sixteen colours (no repeat of colour 0): 32 bytes of list, indices 0 to 15 twice per row
    bytes full = {0xF0};
    for (uint32_t k = 0; k < 16; k++) {
        full.push_back((uint8_t)((k + 1) >> 8));
        full.push_back((uint8_t)(k + 1));
    }
    for (int32_t k = 0; k < 32; k++)
        full.push_back((uint8_t)((2 * k % 16) << 4 | (2 * k + 1) % 16));
    u = unpack(9, full, 8, 8);
    ASSERT_EQ(0, u.answer);
    EXPECT_EQ(65, u.sourcemoved);
    for (int32_t k = 0; k < 64; k++)
        ASSERT_EQ((uint32_t)(k % 16 + 1), u.pixels.at(k % 8, k / 8)) << k;
}

TEST_F(CrunchPicture, Decode_ControlBytesAreReadWhenTheNextCodeNeedsThem)
{
    // three flat blocks and a gradient: the fourth code (3) ends the first control byte,
    // so the gradient's sub-code (1) opens a new one between the code and the data
    bytes s = {0x57, 0x00, 0x1F, 0x07, 0xE0, 0xF8, 0x00, 0x40};
    for (int32_t k = 0; k < 4; k++)
        s.insert(s.end(), {0xFF, 0xFF});
    decoded u = unpack(9, s, 32, 8);
    ASSERT_EQ(0, u.answer);
    EXPECT_EQ((ptrdiff_t)s.size(), u.sourcemoved);
    EXPECT_EQ(kBlue, u.pixels.at(7, 7));
    EXPECT_EQ(kGreen, u.pixels.at(8, 0));
    EXPECT_EQ(kRed, u.pixels.at(23, 7));
    EXPECT_EQ(kWhite, u.pixels.at(28, 3));
}

TEST_F(CrunchPicture, Decode_PixelsOutsideWholeBlocksKeepTheirValues)
{
    decoded u = unpack(9, {0x40, 0xF8, 0x00}, 13, 11);
    ASSERT_EQ(0, u.answer);
    for (int32_t y = 0; y < 11; y++)
        for (int32_t x = 0; x < 13; x++)
            ASSERT_EQ(x < 8 && y < 8 ? kRed : 0xA5A5u, u.pixels.at(x, y)) << x << "," << y;
    // smaller than a block: the stream is its first control byte alone
    u = unpack(9, {0x00}, 7, 7);
    ASSERT_EQ(0, u.answer);
    EXPECT_EQ(1, u.sourcemoved);
    EXPECT_EQ(picture(7, 7, 0xA5A5).data, u.pixels.data);
}

// ---- damaged streams ----

// The picture methods' densest streams stay within their unpack bound: a flat picture,
// and (methods 9 and 10) one copied whole from its reference.
TEST_F(CrunchPicture, UnpackBoundHoldsForTheDensestStreams)
{
    const picture flat(256, 256, kBlue);
    for (int32_t method = 6; method <= 10; method++) {
        int32_t size = (int32_t)flat.data.size();
        bytes out((size_t)zo_crunch_getsize(size));
        int32_t answer = -1;
        if (method == 6)
            answer = zo_crunch_pack6(flat.data.data(), out.data(), 256, 256, &size);
        else if (method == 7)
            answer = zo_crunch_pack7(flat.data.data(), out.data(), 256, 256, &size);
        else if (method == 8)
            answer = zo_crunch_pack8(flat.data.data(), out.data(), 256, 256, &size);
        else
            size = (int32_t)pack(method, flat, flat, 64).size(), answer = 0;
        ASSERT_EQ(answer, 0) << method;
        EXPECT_LE((int64_t)flat.data.size(), zo_crunch_getunpackbound(method, size))
            << "method " << method << ", " << size << " packed bytes";
    }
}

TEST_F(CrunchPicture, Damage_HandMadeStreamsAreRefused)
{
    picture ref(40, 16, 0x1234);
    bytes sixteenbad = {0xF0, 0xF8, 0x00, 0xF8, 0x00};
    sixteenbad.resize(1 + 36, 0x00);
    sixteenbad.back() = 0x01; // index 1 of a one-entry list
    struct {
        const char *what;
        int32_t w, h;
        bytes stream;
        bool reference;
    } cases[] = {
        {"nothing at all", 8, 8, {}, true},
        {"no room for the first control byte of a tiny picture", 4, 4, {}, true},
        {"flat cut inside its colour", 8, 8, {0x40, 0xF8}, true},
        {"quadrants without the index byte", 8, 8, {0x80, 1, 2, 3, 4}, true},
        {"sub-code missing its control byte", 40, 8, {0x57, 0, 1, 0, 1, 0, 1}, true},
        {"copy from 8 left of the picture", 8, 8, {0x00, 0x80}, true},
        {"copy from 1 above the picture", 16, 16, {0x00, 0x79}, true},
        {"copy past the right edge", 16, 8, {0x00, 0x88, 0x89}, true},
        {"copy past the bottom edge", 16, 16, {0x00, 0x88, 0x88, 0x98, 0x88}, true},
        {"copy without a reference", 8, 8, {0x00, 0x88}, false},
        {"index past a one-entry colour list", 8, 8, sixteenbad, true},
        {"colour list cut short", 8, 8, {0xF0, 0xF8, 0x00, 0x12, 0x34}, true},
    };
    for (auto &c : cases) {
        decoded u = unpack(9, c.stream, c.w, c.h, c.reference ? &ref : nullptr);
        EXPECT_EQ(-1, u.answer) << c.what;
    }
}

TEST_F(CrunchPicture, Damage_DestinationsTooSmallAndBadSizesAreRefused)
{
    picture red(8, 8, kRed), zero(8, 8);
    struct {
        int32_t w, h, size, answer;
    } cases[] = {
        {8, 8, 127, -1},        // one byte short of the picture
        {8, 8, 128, 0},         // exact
        {8, 8, 0, 0},           // nothing asked: nothing done
        {8, 8, -2, -1},         // negative size
        {0, 8, 128, -1},        // no width
        {8, -8, 128, -1},       // negative height
        {65536, 65536, 128, -1} // more pixels than an int counts
    };
    for (int32_t method : {9, 10}) {
        bytes stream = pack(method, red, zero, 10);
        for (auto &c : cases) {
            picture o(8, 8, 0x1111);
            void *s = stream.data(), *d = o.data.data();
            int32_t answer = method == 9 ? zo_crunch_unpack9(&s, nullptr, &d, c.w, c.h, c.size)
                                         : zo_crunch_unpack10(&s, nullptr, &d, c.w, c.h, c.size);
            EXPECT_EQ(c.answer, answer) << c.w << "x" << c.h << " size " << c.size;
            if (answer == 0 && c.size > 0) {
                EXPECT_EQ(stream.data() + stream.size(), s);
                EXPECT_EQ(red.data, o.data);
            } else {
                EXPECT_EQ(stream.data(), s);
                EXPECT_EQ(picture(8, 8, 0x1111).data, o.data);
            }
        }
    }
}

TEST_F(CrunchPicture, Damage_MethodTenCountAndLzAreChecked)
{
    picture p = scene();
    picture small(64, 48);
    for (int32_t y = 0; y < 48; y++)
        for (int32_t x = 0; x < 64; x++)
            small.set(x, y, p.at(x * 5, y * 7));
    bytes packed = pack(10, small, picture(64, 48), 10);
    ASSERT_EQ(0, unpack(10, packed, 64, 48).answer);
    struct {
        const char *what;
        std::function<void(bytes &)> damage;
    } cases[] = {
        {"count of zero", [](bytes &b) { b[0] = b[1] = b[2] = b[3] = 0; }},
        {"count beyond any picture of this size", [](bytes &b) { b[3] = 0x40; }},
        {"count one larger than the block stream", [](bytes &b) { b[0]++; }},
        {"count one smaller than the block stream", [](bytes &b) { b[0]--; }},
        {"cut inside the count", [](bytes &b) { b.resize(3); }},
        {"cut inside the LZ stream", [](bytes &b) { b.resize(b.size() - 1); }},
    };
    for (auto &c : cases) {
        bytes bad = packed;
        c.damage(bad);
        EXPECT_EQ(-1, unpack(10, bad, 64, 48).answer) << c.what;
    }
}

TEST_F(CrunchPicture, Damage_FlippedBitsNeverReachOutsideTheBuffers)
{
    std::mt19937 rng(5);
    picture p = scene();
    picture small(48, 40);
    for (int32_t y = 0; y < 40; y++)
        for (int32_t x = 0; x < 48; x++)
            small.set(x, y, p.at(400 + x, 380 + y));
    picture ref(48, 40);
    for (int32_t y = 0; y < 40; y++)
        for (int32_t x = 0; x < 48; x++)
            ref.set(x, y, p.at(402 + x, 381 + y));
    for (int32_t method : {9, 10}) {
        bytes packed = pack(method, small, ref, 3);
        int32_t refused = 0;
        for (int32_t trial = 0; trial < 300; trial++) {
            bytes bad = packed;
            int32_t flips = 1 + (int32_t)(rng() % 3);
            for (int32_t k = 0; k < flips; k++)
                bad[rng() % bad.size()] ^= (uint8_t)(1u << (rng() % 8));
            if (rng() % 4 == 0)
                bad.resize(rng() % bad.size());
            decoded u = unpack(method, bad, 48, 40, &ref);
            EXPECT_TRUE(u.answer == 0 || u.answer == -1);
            EXPECT_LE(u.sourcemoved, (ptrdiff_t)bad.size());
            refused += u.answer != 0;
        }
        EXPECT_GT(refused, 0) << "some damage must be seen, method " << method;
    }
}

// ---- the packer ----

TEST_F(CrunchPicture, Pack_GoldenStreams)
{
    picture shifted(8, 16);
    // rows 0..7 white above rows 8..15 black, packed against a reference whose rows run
    // white, white, B, B, black x 7, B, white x 4 (B one step of red above black)
    const uint32_t B = rgb565(1, 0, 0);
    const uint32_t rows[16] = {kWhite, kWhite, B, B, 0,      0,      0,      0,
                               0,      0,      0, B, kWhite, kWhite, kWhite, kWhite};
    picture searchref(8, 16);
    for (int32_t y = 0; y < 16; y++)
        searchref.fill(0, y, 8, 1, rows[y]);
    picture blackblocks(8, 16); // two black blocks
    auto quads = [](uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br) {
        picture q(8, 8);
        q.fill(0, 0, 4, 4, tl);
        q.fill(4, 0, 4, 4, tr);
        q.fill(0, 4, 4, 4, bl);
        q.fill(4, 4, 4, 4, br);
        return q;
    };
    // 2x2 cells of white and black as a chequerboard; one colour pair per 4x4 sub-block
    // as a pixel chequerboard; red across and blue down in 8 steps
    picture cells(8, 8), small(8, 8), gradient(8, 8);
    const uint32_t pairs[4][2] = {{kRed, kGreen}, {kBlue, kWhite}, {0, kWhite}, {kRed, kBlue}};
    const int32_t steps[8] = {0, 4, 9, 13, 18, 22, 27, 31};
    for (int32_t y = 0; y < 8; y++)
        for (int32_t x = 0; x < 8; x++) {
            cells.set(x, y, (x / 2 + y / 2) % 2 ? 0 : kWhite);
            small.set(x, y, pairs[y / 4 * 2 + x / 4][(x + y) % 2]);
            gradient.set(x, y, rgb565(steps[x], 0, steps[y]));
        }
    struct {
        const char *what;
        picture p, ref;
        int32_t q;
        const char *stream;
    } cases[] = {
        {"two flat blocks", picture(16, 8, kRed), picture(16, 8), 10, "50 f8 00 f8 00"},
        {"two flat blocks, q 0", picture(16, 8, 0x7BEF), picture(16, 8), 0, "50 7b ef 7b ef"},
        {"quadrants: c0 is the first brightest, c3 the first darkest", quads(kWhite, 0, 0, kWhite),
         picture(8, 8), 10, "80 ff ff 00 00 3c"},
        {"quadrants, brightest on the right", quads(0, kWhite, kWhite, 0), picture(8, 8), 10,
         "80 ff ff 00 00 c3"},
        {"2x2 cells: the ends start at the top-left pixel", cells, picture(8, 8), 10,
         "c0 ff ff 00 00 33 cc 33 cc"},
        // corners: the 2x2 averages of red 0, 32 (left) or 216, 248 (right), same for blue
        {"gradient", gradient, picture(8, 8), 10, "d0 10 02 e8 02 10 1d e8 1d"},
        {"four small blocks", small, picture(8, 8), 10,
         "e0 f8 00 07 e0 33 cc 33 cc 00 1f ff ff 33 cc 33 cc 00 00 ff ff 33 cc 33 cc f8 00 00 1f "
         "33 cc 33 cc"},
        {"a black block is the zeroed reference", picture(8, 8), picture(8, 8), 10, "00 88"},
        {"smaller than a block", picture(7, 30, kRed), picture(7, 30), 10, "00"},
        {"the same picture as reference copies in place", picture(16, 16, 0x1234),
         picture(16, 16, 0x1234), 0, "00 88 88 88 88"},
        // both black blocks find rows 2..9 (two rows of B), rows 3..10 (one, kept) and
        // rows 4..11 (one, as good but later); the other windows hold white: the top block
        // copies 3 down (0xB8), the bottom one 5 up (0x38)
        {"the search keeps the first of the smallest errors", blackblocks, searchref, 64,
         "00 b8 38"},
    };
    for (auto &c : cases) {
        bytes s = pack(9, c.p, c.ref, c.q);
        EXPECT_EQ(c.stream, hex(s.data(), s.size())) << c.what;
        decoded u = unpack(9, s, c.p.width, c.p.height, &c.ref);
        ASSERT_EQ(0, u.answer) << c.what;
        EXPECT_EQ((ptrdiff_t)s.size(), u.sourcemoved) << c.what;
    }
}

TEST_F(CrunchPicture, Pack_ThreeColoursEndInSixteenColoursAtQZero)
{
    // colours red, green, blue along the diagonals: no palette of two ends holds them all
    const uint32_t colour[3] = {kRed, kGreen, kBlue};
    picture p(8, 8);
    for (int32_t y = 0; y < 8; y++)
        for (int32_t x = 0; x < 8; x++)
            p.set(x, y, colour[(x + y) % 3]);
    bytes s = pack9(p, 0);
    // list: red (top-left), green (farthest from red), blue (farthest from both), then
    // the list has run out of colours and repeats green
    std::string want = "f0 f8 00 07 e0 00 1f";
    for (int32_t k = 0; k < 13; k++)
        want += " 07 e0";
    std::string indices;
    for (int32_t y = 0; y < 8; y++)
        for (int32_t x = 0; x < 8; x += 2) {
            char b[8];
            snprintf(b, sizeof b, " %x%x", (x + y) % 3, (x + 1 + y) % 3);
            indices += b;
        }
    EXPECT_EQ(want + indices, hex(s.data(), s.size()));
    decoded u = unpack(9, s, 8, 8);
    ASSERT_EQ(0, u.answer);
    EXPECT_EQ(p.data, u.pixels.data);
}

TEST_F(CrunchPicture, Pack_DebugModePrintsTheModeCounts)
{
    picture p(16, 16);
    p.fill(0, 0, 8, 8, kRed);
    p.fill(8, 0, 8, 8, kGreen);
    p.fill(0, 8, 8, 8, kBlue);
    p.fill(8, 8, 8, 8, kWhite);
    pack9(p, 10);
    EXPECT_TRUE(zotest::consoleLines().empty()) << "nothing is printed outside debug mode";
    zo_sys_setdebugmode(1);
    pack9(p, 10);
    ASSERT_EQ(1u, zotest::consoleLines().size());
    EXPECT_EQ("cl8:4,cp8:0,cl4:0,cl2:0,grd:0,cl1:0,cl0:0", zotest::consoleLines()[0]);
    zotest::consoleLines().clear();
    picture half(16, 8);
    half.fill(8, 0, 8, 8, kWhite);
    pack9(half, 10);
    ASSERT_EQ(1u, zotest::consoleLines().size());
    EXPECT_EQ("cl8:1,cp8:1,cl4:0,cl2:0,grd:0,cl1:0,cl0:0", zotest::consoleLines()[0]);
}

TEST_F(CrunchPicture, Pack_TheCopySearchFindsADisplacedBlock)
{
    // a noisy block of eight colours at (8, 8); the reference holds it 3 right and 5 up,
    // and different noise everywhere else
    std::mt19937 rng(11);
    const uint32_t colours[8] = {0x1234, 0x8F00, 0x00FF, 0xFFE0, 0x7777, 0x4210, 0xC618, 0x0841};
    picture p(24, 24), ref(24, 24);
    for (int32_t y = 0; y < 24; y++)
        for (int32_t x = 0; x < 24; x++) {
            p.set(x, y, colours[rng() % 8]);
            ref.set(x, y, colours[rng() % 8]);
        }
    for (int32_t y = 0; y < 8; y++)
        for (int32_t x = 0; x < 8; x++)
            ref.set(11 + x, 3 + y, p.at(8 + x, 8 + y));
    bytes s = pack(9, p, ref, 0);
    decoded u = unpack(9, s, 24, 24, &ref);
    ASSERT_EQ(0, u.answer);
    for (int32_t y = 0; y < 8; y++)
        for (int32_t x = 0; x < 8; x++)
            ASSERT_EQ(p.at(8 + x, 8 + y), u.pixels.at(8 + x, 8 + y));
    // the middle block is a copy from there: a reference painted red there gives red
    picture painted = ref;
    painted.fill(11, 3, 8, 8, kRed);
    u = unpack(9, s, 24, 24, &painted);
    ASSERT_EQ(0, u.answer);
    for (int32_t y = 0; y < 8; y++)
        for (int32_t x = 0; x < 8; x++)
            ASSERT_EQ(kRed, u.pixels.at(8 + x, 8 + y));
    zo_sys_setdebugmode(1);
    pack(9, p, ref, 0);
    ASSERT_EQ(1u, zotest::consoleLines().size());
    EXPECT_EQ(0u, zotest::consoleLines()[0].find("cl8:0,cp8:1,")) << zotest::consoleLines()[0];
}

TEST_F(CrunchPicture, Pack_QuantizationOutsideItsRangeIsClamped)
{
    picture p = scene();
    picture small(32, 32);
    for (int32_t y = 0; y < 32; y++)
        for (int32_t x = 0; x < 32; x++)
            small.set(x, y, p.at(100 + x * 3, 280 + y * 3));
    EXPECT_EQ(pack9(small, 0), pack9(small, -7));
    EXPECT_EQ(pack9(small, 64), pack9(small, 1000));
    EXPECT_NE(pack9(small, 0), pack9(small, 64));
}

TEST_F(CrunchPicture, Pack_BadArgumentsWriteNothing)
{
    picture p(16, 16, kRed), ref(16, 16);
    bytes out(200, 0xEE);
    struct {
        const char *what;
        int32_t w, h, size;
        bool reference;
        int32_t answer;
    } cases[] = {
        {"size 0 does nothing", 16, 16, 0, true, 0}, {"negative size", 16, 16, -1, true, -1},
        {"no width", 0, 16, 512, true, -1},          {"negative height", 16, -16, 512, true, -1},
        {"no reference", 16, 16, 512, false, -1},
    };
    for (auto &c : cases) {
        for (int32_t method : {9, 10}) {
            int32_t size = c.size;
            const void *r = c.reference ? ref.data.data() : nullptr;
            int32_t answer =
                method == 9 ? zo_crunch_pack9(p.data.data(), r, out.data(), c.w, c.h, &size, 10)
                            : zo_crunch_pack10(p.data.data(), r, out.data(), c.w, c.h, &size, 10);
            EXPECT_EQ(c.answer, answer) << c.what << ", method " << method;
            EXPECT_EQ(c.size, size) << c.what;
        }
    }
    EXPECT_EQ(bytes(200, 0xEE), out);
}

// ---- the error measure ----

TEST_F(CrunchPicture, BlockError_SmoothedRowsAgainstThresholds)
{
    auto block = [](uint8_t r, uint8_t g, uint8_t b) {
        bytes blk;
        for (int32_t k = 0; k < 64; k++)
            blk.insert(blk.end(), {r, g, b});
        return blk;
    };
    bytes black = block(0, 0, 0), red8 = block(8, 0, 0);
    bytes spot = black;
    spot[0] = spot[1] = spot[2] = 255; // one white pixel top-left
    struct {
        const char *what;
        const bytes &a, &b;
        int32_t t, want;
    } cases[] = {
        {"identical blocks, threshold 0", spot, spot, 0, 0},
        // flat blocks smooth to 12/16 of themselves: black (12, 96, 96), red 8 (13, 95, 99),
        // so each row runs to 2 dY = 16, dU = -8, dV = 24 and adds 48
        {"flat black against flat red 8", black, red8, 24, 8 * 48},
        {"the same, one below the largest running sum", black, red8, 23, kRefused},
        {"the same, the other way round", red8, black, 24, 8 * 48},
        // at 2048 the white pixel's neighbours are taken in: the smoothed Y of row 0 is
        // 162, 39 and of row 1 39, 25 (black 12): rows add 2 (150 + 27) and 2 (27 + 13)
        {"a white spot at a high threshold", black, spot, 2048, 354 + 80},
        {"a white spot at a low threshold", black, spot, 300, kRefused},
    };
    for (auto &c : cases)
        EXPECT_EQ(c.want, zo_crunch_packgetblock9error(c.a.data(), c.b.data(), c.t)) << c.what;
}

// ---- method 10 and the work area ----

TEST_F(CrunchPicture, MethodTen_IsTheBlockStreamCountThenItsLz)
{
    picture p = scene();
    picture small(96, 64);
    for (int32_t y = 0; y < 64; y++)
        for (int32_t x = 0; x < 96; x++)
            small.set(x, y, p.at(300 + x, 250 + y));
    picture zero(96, 64);
    bytes nine = pack(9, small, zero, 10);
    bytes ten = pack(10, small, zero, 10);
    ASSERT_GE(ten.size(), 4u);
    EXPECT_EQ(nine.size(), zotest::getLE32(ten, 0));
    bytes lz(ten.begin() + 4, ten.end());
    bytes back(nine.size());
    void *s = lz.data(), *d = back.data();
    ASSERT_EQ(0, zo_crunch_unpackbounded(&s, (int32_t)lz.size(), &d, (int32_t)nine.size(), 3));
    EXPECT_EQ(nine, back);
    decoded a = unpack(9, nine, 96, 64), b = unpack(10, ten, 96, 64);
    ASSERT_EQ(0, a.answer);
    ASSERT_EQ(0, b.answer);
    EXPECT_EQ((ptrdiff_t)ten.size(), b.sourcemoved);
    EXPECT_EQ(a.pixels.data, b.pixels.data);
}

TEST_F(CrunchPicture, MethodTen_FramesDecodeInOneWorkArea)
{
    // three frames of a scene panning right by 2 pixels, each packed against the
    // previous decoded frame, as a video stream does
    picture p = scene();
    const int32_t w = 128, h = 96;
    std::vector<uint8_t> work((size_t)zo_crunch_getsize(w * h * 2));
    picture previous(w, h), decodedframe(w, h);
    // the copies counted on the debug statistics line
    auto copies = [](const picture &f, const picture &reference) {
        zo_sys_setdebugmode(1);
        zotest::consoleLines().clear();
        pack(9, f, reference, 10);
        zo_sys_setdebugmode(0);
        EXPECT_EQ(1u, zotest::consoleLines().size());
        std::string line = zotest::consoleLines().empty() ? "cp8:-1" : zotest::consoleLines()[0];
        return std::stoi(line.substr(line.find("cp8:") + 4));
    };
    for (int32_t frame = 0; frame < 3; frame++) {
        picture f(w, h);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                f.set(x, y, p.at(200 + x + 2 * frame, 150 + y));
        bytes s = pack(10, f, previous, 10);
        std::vector<uint8_t> src(s);
        void *sp = src.data(), *dp = decodedframe.data.data();
        int32_t used = zo_lowmem_getnbusedblock();
        ASSERT_EQ(0, zo_crunch_fastunpack10(work.data(), &sp, previous.data.data(), &dp, w, h,
                                            w * h * 2));
        EXPECT_EQ(used, zo_lowmem_getnbusedblock()) << "the fast decoder allocates nothing";
        EXPECT_EQ(src.data() + src.size(), sp);
        decoded bounded = unpack(10, s, w, h, &previous);
        ASSERT_EQ(0, bounded.answer);
        EXPECT_EQ(decodedframe.data, bounded.pixels.data);
        EXPECT_GT(psnr(f, decodedframe), 30.0) << frame;
        if (frame > 0) {
            // the previous frame serves: blocks of the panned scene are copied from 2
            // pixels aside (measured: 56 and 53 of the 192 blocks), none from a zeroed one
            EXPECT_GT(copies(f, previous), (w / 8) * (h / 8) / 4);
            EXPECT_EQ(0, copies(f, picture(w, h)));
        }
        previous = decodedframe;
    }
}

// ---- quality ----

// Round trips of the 640 x 528 scene (675840 bytes of pixels) with a zeroed reference.
// Measured: PSNR 55.95 dB in 340560 bytes at q = 0, 32.39 dB in 39673 bytes at q = 10,
// 29.16 dB in 14755 bytes at q = 64; the bounds below leave half a decibel.
TEST_F(CrunchPicture, Quality_RoundTripPsnrOfA640x528Scene)
{
    picture p = scene();
    picture zero(640, 528);
    struct {
        int32_t q;
        double minpsnr;
    } cases[] = {{0, 55.4}, {10, 31.8}, {64, 28.6}};
    size_t previoussize = SIZE_MAX;
    for (auto &c : cases) {
        bytes s = pack(9, p, zero, c.q);
        decoded u = unpack(9, s, 640, 528, &zero);
        ASSERT_EQ(0, u.answer) << c.q;
        EXPECT_EQ((ptrdiff_t)s.size(), u.sourcemoved);
        double db = psnr(p, u.pixels);
        RecordProperty("psnr_q" + std::to_string(c.q), std::to_string(db));
        RecordProperty("bytes_q" + std::to_string(c.q), std::to_string(s.size()));
        EXPECT_GE(db, c.minpsnr) << "q " << c.q << ", " << s.size() << " bytes";
        EXPECT_LT(s.size(), previoussize) << "a looser q packs smaller, q " << c.q;
        previoussize = s.size();
        bytes ten = pack(10, p, zero, c.q);
        EXPECT_LT(ten.size(), s.size()) << "LZ finds what the blocks leave, q " << c.q;
        decoded u10 = unpack(10, ten, 640, 528, &zero);
        ASSERT_EQ(0, u10.answer);
        EXPECT_EQ(u.pixels.data, u10.pixels.data);
    }
}

// ---- methods 6 to 8 ----

// They are the picture module's storage states 6 to 8 of a 16-bit picture: the packed
// bytes are the state's data, and they unpack to what the picture module's own round trip
// gives at 16 bits.
TEST_F(CrunchPicture, PictureStates_AreThePictureModulesStates)
{
    zo_bitmap_install();
    picture p(16, 8);
    for (int32_t k = 0; k < 128; k++)
        p.set(k % 16, k / 16, (uint32_t)(k * 517));
    typedef int32_t (*packfn)(const void *, void *, int32_t, int32_t, int32_t *);
    typedef int32_t (*unpackfn)(void **, void **, int32_t, int32_t, int32_t);
    struct {
        int32_t state;
        packfn packer;
        unpackfn unpacker;
    } cases[] = {{6, zo_crunch_pack6, zo_crunch_unpack6},
                 {7, zo_crunch_pack7, zo_crunch_unpack7},
                 {8, zo_crunch_pack8, zo_crunch_unpack8}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.state);
        zo_tbitmap *probe = zo_bitmap_create("probe", 16, 8, 16);
        memcpy(probe->picture, p.data.data(), p.data.size());
        ASSERT_EQ(0, zo_bitmap_crunch(probe, c.state));
        bytes expectpacked(probe->picture, probe->picture + probe->size);
        ASSERT_EQ(0, zo_bitmap_crunch(probe, 0));
        zo_bitmap_convert(probe, 16);
        bytes expectpixels(probe->picture, probe->picture + probe->size);
        zo_bitmap_free(probe);

        bytes out((size_t)zo_crunch_getsize(256), 0xEE);
        int32_t size = 256;
        int32_t answer = c.packer(p.data.data(), out.data(), 16, 8, &size);
        ASSERT_EQ(0, answer);
        out.resize((size_t)size);
        EXPECT_EQ(expectpacked, out);
        picture o(16, 8);
        void *s = out.data(), *d = o.data.data();
        ASSERT_EQ(0, c.unpacker(&s, &d, 16, 8, size));
        EXPECT_EQ(out.data() + size, s);
        EXPECT_EQ(o.data.data() + 256, d);
        EXPECT_EQ(expectpixels, o.data);
        // bounded: the packed count is all the stream there is
        decoded u = unpack(c.state, out, 16, 8);
        ASSERT_EQ(0, u.answer);
        EXPECT_EQ(expectpixels, u.pixels.data);
        EXPECT_EQ(-1, unpack(c.state, bytes(out.begin(), out.end() - 1), 16, 8).answer);
    }
}
