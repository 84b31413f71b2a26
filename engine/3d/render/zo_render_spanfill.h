// The span fillers' row walks, shared by the files that define the fillers: one row walk
// instantiated per family, blend and texture kind, so each filler is a straight loop with
// no per-pixel test of its mode; runs are computed in groups of pixels whose lanes do not
// depend on each other. The fillers are spread over several files (see SPAN_DEFINE's
// lists below), so their instantiations compile side by side.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/render/zo_render_lanes.h"
#include "engine/3d/render/zo_render_spanblend.h"
#include "engine/3d/render/zo_render_spanrow.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"

enum Family { FLAT, GOUR, MAP, GOURMAP };
enum Blend { PLAIN, TRANS, ADD, SUB, MUL, BINARY, ALPHA };
enum { NOKIND = -1 };

// Shift toward minus infinity, whatever the compiler does with negative operands.
static inline int32_t asr(int32_t v, int32_t s)
{
    return v >= 0 ? v >> s : ~(~v >> s);
}

// Integer addition that wraps instead of overflowing.
static inline int32_t wadd(int32_t a, int32_t b)
{
    return (int32_t)((uint32_t)a + (uint32_t)b);
}

static inline int32_t clamp255(int32_t v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The ends of a row of the edge table, xl .. xr - 1 from left to right; answers the
// column (0 or 1) holding the left end, 1 when the row was stored reversed.
static inline int32_t rowends(const zo_trenderspanrow *row, int32_t &xl, int32_t &xr)
{
    xl = zo_sys_ftoi(row->x[0]);
    xr = zo_sys_ftoi(row->x[1]);
    if (xl <= xr)
        return 0;
    const int32_t t = xl;
    xl = xr;
    xr = t;
    return 1;
}

// R5G6B5 from 8-bit channels.
static inline uint16_t pack(int32_t r, int32_t g, int32_t b)
{
    return (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

#if ZO_RENDER_LANES
// The channels (8 bits, not yet clamped) of pixels of colours s0, s1, s2 in blend B, each
// plus its dither (d0 for red and blue, d1 for green); a blend that reads the screen
// (Reads) mixes the colours with the old R5G6B5 pixels, by alpha a for the translucent
// ones. Products in unsigned lanes (VU): they wrap as the scalar ones do. The vectors go
// by reference, so a caller of any instruction set may use it.
template <Blend B, bool Reads, class VU, class VI, class VH>
static inline void blendchannels(const VI &s0, const VI &s1, const VI &s2, const VI &a,
                                 const VI &d0, const VI &d1, const VH &old, VI &r, VI &g, VI &b)
{
    if constexpr (!Reads) {
        r = s0 + d0;
        g = s1 + d1;
        b = s2 + d0;
    } else {
        const VI o32 = __builtin_convertvector(old, VI);
        const VI D0 = ((o32 >> 11) & 31) << 3, D1 = ((o32 >> 5) & 63) << 2, D2 = (o32 & 31) << 3;
        if constexpr (B == TRANS || B == ALPHA) {
            r = D0 + d0 + ((VI)((VU)a * (VU)(s0 - D0)) >> 8);
            g = D1 + d1 + ((VI)((VU)a * (VU)(s1 - D1)) >> 8);
            b = D2 + d0 + ((VI)((VU)a * (VU)(s2 - D2)) >> 8);
        } else if constexpr (B == ADD) {
            r = D0 + s0 + d0;
            g = D1 + s1 + d1;
            b = D2 + s2 + d0;
        } else if constexpr (B == SUB) {
            r = D0 - s0 + d0;
            g = D1 - s1 + d1;
            b = D2 - s2 + d0;
        } else {
            r = d0 + ((VI)((VU)D0 * (VU)s0) >> 7);
            g = d1 + ((VI)((VU)D1 * (VU)s1) >> 7);
            b = d0 + ((VI)((VU)D2 * (VU)s2) >> 7);
        }
    }
}
#endif

#if ZO_RENDER_WIDE && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define ZO_RENDER_WINDOW 1
#include <immintrin.h>

// The 16-bit texels of eight lanes of a 512 x 512 texture at rows row and columns col
// (each 0 .. 511), read from a window of 16 texels from column base (0 .. 496) on row r
// and on the row after it (wrapping to row 0): two row reads and a permutation instead of
// eight reads. False, with nothing read, when a lane falls outside the window. The lanes
// go by reference: the caller need not share this function's instruction set.
__attribute__((target("avx2"))) static inline bool
windowtexels(const uint8_t *pixels, const zo_render_lanes::vi &row, const zo_render_lanes::vi &col,
             int32_t r, int32_t base, zo_render_lanes::vi &out)
{
    using namespace zo_render_lanes;
    const vi dr = (row - r) & 511, dc = col - base;
    const vi outside = (dr & ~1) | (dc & ~15);
    __m256i m, at, below;
    std::memcpy(&m, &outside, sizeof m);
    if (!_mm256_testz_si256(m, m))
        return false;
    const vi lower = -dr; // all ones on the lanes of the second row
    std::memcpy(&at, &dc, sizeof at);
    std::memcpy(&below, &lower, sizeof below);
    const __m256i top = _mm256_loadu_si256(
        reinterpret_cast<const __m256i *>(pixels + 2 * ((size_t)r * 512 + (size_t)base)));
    const __m256i bottom = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(
        pixels + 2 * ((size_t)((r + 1) & 511) * 512 + (size_t)base)));
    // each lane takes the pair of texels holding its own, then shifts its own down
    const __m256i pair = _mm256_srli_epi32(at, 1);
    const __m256i both = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(top, pair),
                                            _mm256_permutevar8x32_epi32(bottom, pair), below);
    const __m256i shift = _mm256_slli_epi32(_mm256_and_si256(at, _mm256_set1_epi32(1)), 4);
    const __m256i texel =
        _mm256_and_si256(_mm256_srlv_epi32(both, shift), _mm256_set1_epi32(0xFFFF));
    std::memcpy(&out, &texel, sizeof out);
    return true;
}
#else
#define ZO_RENDER_WINDOW 0
#endif

#if ZO_RENDER_WINDOW
// Sixteen lanes, one texture block, for the 16-bit kinds on processors with 512-bit
// vectors: the same integer operations lane for lane as the eight-lane groups.
#define ZO_RENDER_SIXTEENFN __attribute__((target("avx2,avx512f,avx512bw")))

namespace sixteenlane
{
typedef int32_t wi __attribute__((vector_size(64)));
typedef uint32_t wu __attribute__((vector_size(64)));
typedef uint16_t wh __attribute__((vector_size(32)));
typedef float wf __attribute__((vector_size(64)));

ZO_RENDER_SIXTEENFN inline wi splat(int32_t x)
{
    return wi{} + x;
}

// The 16-bit texels of a window of two rows of 32 texels, from texel top and texel
// bottom of a 512 x 512 texture, at at (32 times the row in the window plus the column),
// each in the low half of its lane (the high half holds another texel of the window).
ZO_RENDER_SIXTEENFN inline wi window(const uint8_t *pixels, wi at, int32_t top, int32_t bottom)
{
    const __m512i first = _mm512_loadu_si512(pixels + 2 * (size_t)top);
    const __m512i second = _mm512_loadu_si512(pixels + 2 * (size_t)bottom);
    __m512i a;
    std::memcpy(&a, &at, sizeof a);
    const __m512i both = _mm512_permutex2var_epi16(first, a, second);
    wi t;
    std::memcpy(&t, &both, sizeof t);
    return t;
}

// Asks for the cache line bytes after p (an address, not an object: past the end of a
// buffer too) before it is read.
ZO_RENDER_SIXTEENFN inline void prefetch(const void *p, size_t bytes)
{
    _mm_prefetch(reinterpret_cast<const char *>((uintptr_t)p + bytes), _MM_HINT_T0);
}

// The 16-bit texels at rows tv and columns tu (each 0 .. 511) of a 512 x 512 texture, in
// the low half of each lane: from a window of 32 texels from column base (0 .. 480) on
// row r and on the row after it (wrapping to row 0) when every lane falls in it, else
// gathered lane by lane.
ZO_RENDER_SIXTEENFN inline wi texels(const uint8_t *pixels, wi tu, wi tv, int32_t r, int32_t base)
{
    const wi dr = (tv - r) & 511, dc = tu - base;
    const wi outside = (dr & ~1) | (dc & ~31);
    __m512i m;
    std::memcpy(&m, &outside, sizeof m);
    if (_mm512_test_epi32_mask(m, m) == 0)
        return window(pixels, dr << 5 | dc, r * 512 + base, ((r + 1) & 511) * 512 + base);
    // each lane reads the aligned pair of texels holding its own (both inside the
    // texture), then shifts its own down
    const wi at = tv << 9 | tu;
    __m512i pair;
    const wi even = at & ~1;
    std::memcpy(&pair, &even, sizeof pair);
    const __m512i both =
        _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xFFFF, pair, pixels, 2);
    wi t;
    std::memcpy(&t, &both, sizeof t);
    return (wi)((wu)t >> (wu)((at & 1) << 4)) & 0xFFFF;
}

// Channels R, G, B (8 bits) of 16-bit texels or screen pixels of a kind.
template <int Kind> ZO_RENDER_SIXTEENFN inline void color(wi v, wi &r, wi &g, wi &b)
{
    if (Kind == ZO_RENDER_KIND12) {
        r = ((v >> 8) & 15) << 4;
        g = ((v >> 4) & 15) << 4;
        b = (v & 15) << 4;
    } else {
        r = ((v >> 11) & 31) << 3;
        g = ((v >> 5) & 63) << 2;
        b = (v & 31) << 3;
    }
}

// Lane j holds four[at[j]] (each at 0 .. 3).
ZO_RENDER_SIXTEENFN inline wi pick4(const int32_t *four, wi at)
{
    __m128i v;
    __m512i a;
    std::memcpy(&v, four, sizeof v);
    std::memcpy(&a, &at, sizeof a);
    const __m512i p =
        _mm512_maskz_permutexvar_epi32(0xFFFF, a, _mm512_maskz_broadcast_i32x4(0xFFFF, v));
    wi r;
    std::memcpy(&r, &p, sizeof r);
    return r;
}

// (a * b) >> s, the product wrapping, the shift arithmetic.
template <int S> ZO_RENDER_SIXTEENFN inline wi mul(wi a, wi b)
{
    return (wi)((wu)a * (wu)b) >> S;
}

// The lane state of a block of sixteen pixels: the sub-texel offset, dither, colours and
// alpha.
// Two channels of sixteen lanes in 16-bit lanes, one in each half; signed.
typedef uint16_t wp __attribute__((vector_size(64)));
typedef int16_t wps __attribute__((vector_size(64)));

// The lanes of a in the low half, of b in the high half.
ZO_RENDER_SIXTEENFN inline wp halves(wh a, wh b)
{
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                   17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
}

ZO_RENDER_SIXTEENFN inline wp halves(uint16_t a, uint16_t b)
{
    return halves(wh{} + a, wh{} + b);
}

ZO_RENDER_SIXTEENFN inline wh lowhalf(wp v)
{
    return __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

ZO_RENDER_SIXTEENFN inline wh highhalf(wp v)
{
    return __builtin_shufflevector(v, v, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                   31);
}

// The low halves of the lanes of a in both halves of the result.
ZO_RENDER_SIXTEENFN inline wp lowwords(wi a)
{
    const wp v = (wp)a;
    return __builtin_shufflevector(v, v, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30,
                                   0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
}

// The high halves of the lanes of a in the low half of the result, of b in the high half.
ZO_RENDER_SIXTEENFN inline wp highwords(wi a, wi b)
{
    return __builtin_shufflevector((wp)a, (wp)b, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27,
                                   29, 31, 33, 35, 37, 39, 41, 43, 45, 47, 49, 51, 53, 55, 57, 59,
                                   61, 63);
}

// The lane state of a block of sixteen pixels: the sub-texel offset, dither, colours and
// alpha.
struct Block {
    wi offset, dither0, dither1, flat0, flat1, flat2, alpha, c0, c1, c2;
    // plain and translucent blends whose tints and alpha are all 0 .. 255 (the red
    // intensity of plain gourmap always is; translucent gourmap checks its colours block by
    // block) work in 16-bit lanes, red and green side by side: the dither, the flat tints
    // and alpha as such (alpha doubled)
    bool narrow;
    // every Gouraud colour of the pixels drawn lies in 0 .. 255, so no block need check
    bool colorsnarrow;
    wp ditherrg, flatrg, alpharg;
    wh dither0h, flat2h;
    // the same for two blocks side by side: the dither, the flat tints (shifted as
    // Pairchannels says) and alpha doubled, a lane a pixel
    wp dither0p, dither1p, flatrp, flatgp, flatbp, alphap;
    // masks of the red and green bits of a texel of the kind and of a pixel, the row bit
    // of a place in the texel window: set once, so they stay in registers rather than being made
    // again block after block
    wp redbits, greenbits, redpack, greenpack;
    wp fivebits, sixbits; // the top 5 and 6 bits of an 8-bit channel
    wu rowbit;
};

// v, which the compiler no longer takes for a constant it can make again where used.
template <typename V> ZO_RENDER_SIXTEENFN inline V opaque(V v)
{
    asm("" : "+v"(v));
    return v;
}

// (a * b) >> 16 of 16-bit lanes, unsigned and signed.
ZO_RENDER_SIXTEENFN inline wp mulhigh(wp a, wp b)
{
    __m512i x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    x = _mm512_mulhi_epu16(x, y);
    std::memcpy(&a, &x, sizeof a);
    return a;
}

ZO_RENDER_SIXTEENFN inline wh mulhigh(wh a, wh b)
{
    __m256i x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    x = _mm256_mulhi_epu16(x, y);
    std::memcpy(&a, &x, sizeof a);
    return a;
}

ZO_RENDER_SIXTEENFN inline wp mulhighsigned(wp a, wp b)
{
    __m512i x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    x = _mm512_mulhi_epi16(x, y);
    std::memcpy(&a, &x, sizeof a);
    return a;
}

typedef int16_t ws __attribute__((vector_size(32)));

ZO_RENDER_SIXTEENFN inline wh mulhighsigned(wh a, wh b)
{
    __m256i x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    x = _mm256_mulhi_epi16(x, y);
    std::memcpy(&a, &x, sizeof a);
    return a;
}

// A block in 16-bit lanes: texel channel c (8 bits) times a tint t (0 .. 255), shifted
// down by 8, is the high half of (c << 8) * t, and c << 8 is the texel's channel bits
// moved to the top (no product reaches 16 bits). t2 holds the texels in both halves;
// red and green (tints tintrg) come out side by side, blue (tint tintb) apart.
template <int Kind>
ZO_RENDER_SIXTEENFN inline void narrowtint(wp t2, wp tintrg, wh tintb, wp &rg, wh &b)
{
    wp top; // each channel's 8 bits times 256
    wh topb;
    if (Kind == ZO_RENDER_KIND12) {
        top = (t2 & halves(0x0F00, 0x00F0)) << halves(4, 8);
        topb = lowhalf(t2) << 12;
    } else {
        top = (t2 << halves(0, 5)) & halves(0xF800, 0xFC00);
        topb = lowhalf(t2) << 11;
    }
    rg = mulhigh(top, tintrg);
    b = mulhigh(topb, tintb);
}

// R5G6B5 of channels within 0 .. 255, red and green side by side.
ZO_RENDER_SIXTEENFN inline wh narrowpack(wp rg, wh b)
{
    const wp p = (rg << halves(8, 3)) & halves(0xF800, 0x07E0);
    return lowhalf(p) | highhalf(p) | b >> 3;
}

// A plain block: each channel plus its dither stays within 0 .. 254, so the clamp leaves
// it as it is.
template <int Kind>
ZO_RENDER_SIXTEENFN inline wh narrowpixels(wp t2, wp tintrg, wh tintb, const Block &s)
{
    wp rg;
    wh b;
    narrowtint<Kind>(t2, tintrg, tintb, rg, b);
    return narrowpack(rg + s.ditherrg, b + s.dither0h);
}

// A translucent block, tints and alpha 0 .. 255: alpha times the difference (within
// -252 .. 247), shifted down by 8, is the signed high half of (difference << 7) *
// (alpha << 1). The screen channel plus it lies between the texel's and the screen's
// channel (floored toward the lower), so each channel plus its dither stays within
// 0 .. 255 and the clamp leaves it as it is.
template <int Kind>
ZO_RENDER_SIXTEENFN inline wh narrowtrans(wp t2, wp tintrg, wh tintb, wh old, const Block &s)
{
    wp rg;
    wh b;
    narrowtint<Kind>(t2, tintrg, tintb, rg, b);
    // the screen's channels: (old >> 11) << 3, ((old >> 5) & 63) << 2, (old & 31) << 3
    const wp drg = (halves(old, old) >> halves(8, 3)) & halves(0xF8, 0xFC);
    const wh db = (old << 3) & 0xF8;
    const wp a = s.alpharg;
    rg = drg + s.ditherrg + mulhighsigned((rg - drg) << 7, a);
    b = db + s.dither0h + mulhighsigned((b - db) << 7, lowhalf(a));
    return narrowpack(rg, b);
}

// Two blocks side by side, 32 pixels in 16-bit lanes (the first block in lanes 0 .. 15),
// for the plain and translucent blends whose tints and alpha are all 0 .. 255: each
// channel in a vector of its own.

// The low halves of the lanes of a in lanes 0 .. 15 of the result, of b in 16 .. 31.
ZO_RENDER_SIXTEENFN inline wp lowwords(wi a, wi b)
{
    return __builtin_shufflevector((wp)a, (wp)b, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26,
                                   28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58,
                                   60, 62);
}

// Where a texel of a kind holds its channels: the red and green bits (masked in place)
// times the tint shifted up by redshift and greenshift, and the blue bits shifted up by
// blueshift times the tint, are each channel's 8 bits times 256 times the tint (no
// shifted tint of 0 .. 255 reaches 16 bits).
template <int Kind> struct Pairchannels {
    static constexpr uint16_t redmask = Kind == ZO_RENDER_KIND12 ? 0x0F00 : 0xF800;
    static constexpr uint16_t greenmask = Kind == ZO_RENDER_KIND12 ? 0x00F0 : 0x07E0;
    static constexpr int redshift = Kind == ZO_RENDER_KIND12 ? 4 : 0;
    static constexpr int greenshift = Kind == ZO_RENDER_KIND12 ? 8 : 5;
    static constexpr int blueshift = Kind == ZO_RENDER_KIND12 ? 12 : 11;
    static constexpr int kind = Kind;
};

// The tinted channels (8 bits) of 32 texels t: tints tr, tg (shifted as Pairchannels
// says) and tb (0 .. 255).
template <int Kind>
ZO_RENDER_SIXTEENFN inline void pairtint(wp t, wp tr, wp tg, wp tb, const Block &s, wp &r, wp &g,
                                         wp &b)
{
    r = mulhigh(t & s.redbits, tr);
    g = mulhigh(t & s.greenbits, tg);
    b = mulhigh(t << Pairchannels<Kind>::blueshift, tb);
}

// R5G6B5 of 32 pixels whose channels lie within 0 .. 255.
ZO_RENDER_SIXTEENFN inline wp pairpack(wp r, wp g, wp b, const Block &s)
{
    return ((r << 8) & s.redpack) | ((g << 3) & s.greenpack) | b >> 3;
}

// 32 plain pixels: each channel plus its dither stays within 0 .. 254.
template <int Kind>
ZO_RENDER_SIXTEENFN inline wp pairpixels(wp t, wp tr, wp tg, wp tb, const Block &s)
{
    wp r, g, b;
    pairtint<Kind>(t, tr, tg, tb, s, r, g, b);
    return pairpack(r + s.dither0p, g + s.dither1p, b + s.dither0p, s);
}

// 32 translucent pixels over the screen's old ones: as
// narrowtrans, each channel plus its dither stays within 0 .. 255.
template <int Kind>
ZO_RENDER_SIXTEENFN inline wp pairtrans(wp t, wp tr, wp tg, wp tb, wp old, const Block &s)
{
    wp r, g, b;
    pairtint<Kind>(t, tr, tg, tb, s, r, g, b);
    const wp dr = (old >> 8) & s.fivebits, dg = (old >> 3) & s.sixbits,
             db = (old << 3) & s.fivebits;
    r = dr + s.dither0p + mulhighsigned((r - dr) << 7, s.alphap);
    g = dg + s.dither1p + mulhighsigned((g - dg) << 7, s.alphap);
    b = db + s.dither0p + mulhighsigned((b - db) << 7, s.alphap);
    return pairpack(r, g, b, s);
}

// One block of sixteen pixels at out for a textured family (MAP, GOURMAP), a blend that
// reads no texel alpha and a 16-bit kind, from its texels (in the low half of each lane).
template <Family F, Blend B, int Kind>
ZO_RENDER_SIXTEENFN inline void pixels(wi texel, const Block &s, uint16_t *out)
{
    if constexpr (B == PLAIN) {
        if (s.narrow) {
            const wp t2 = lowwords(texel);
            wh pixel;
            if constexpr (F == MAP) {
                pixel = narrowpixels<Kind>(t2, s.flatrg, s.flat2h, s);
            } else {
                const wp i = highwords(s.c0, s.c0) & 255;
                pixel = narrowpixels<Kind>(t2, i, lowhalf(i), s);
            }
            std::memcpy(out, &pixel, sizeof pixel);
            return;
        }
    }
    if constexpr (B == TRANS) {
        bool narrow = s.narrow;
        wp irg = s.flatrg;
        wh ib = s.flat2h;
        if constexpr (F == GOURMAP) {
            // the colours' integer parts, narrow when each is 0 .. 255
            irg = highwords(s.c0, s.c1);
            ib = lowhalf(highwords(s.c2, s.c2));
            if (!s.colorsnarrow) {
                const wp both = irg | halves(ib, ib);
                __m512i m;
                std::memcpy(&m, &both, sizeof m);
                narrow = narrow && _mm512_test_epi16_mask(m, _mm512_set1_epi16((short)0xFF00)) == 0;
            }
        }
        if (narrow) {
            wh old;
            std::memcpy(&old, out, sizeof old);
            const wh pixel = narrowtrans<Kind>(lowwords(texel), irg, ib, old, s);
            std::memcpy(out, &pixel, sizeof pixel);
            return;
        }
    }
    wi T0, T1, T2, S0, S1, S2;
    color<Kind>(texel, T0, T1, T2);
    if constexpr (F == MAP) {
        S0 = mul<8>(T0, s.flat0);
        S1 = mul<8>(T1, s.flat1);
        S2 = mul<8>(T2, s.flat2);
    } else if constexpr (B == PLAIN) { // the 16-bit kinds tint by the red channel alone
        const wi i = (s.c0 >> 16) & 255;
        S0 = mul<8>(T0, i);
        S1 = mul<8>(T1, i);
        S2 = mul<8>(T2, i);
    } else {
        S0 = mul<8>(T0, s.c0 >> 16);
        S1 = mul<8>(T1, s.c1 >> 16);
        S2 = mul<8>(T2, s.c2 >> 16);
    }
    wi r8, g8, b8;
    if constexpr (B == PLAIN) {
        r8 = S0 + s.dither0;
        g8 = S1 + s.dither1;
        b8 = S2 + s.dither0;
    } else {
        wh old;
        std::memcpy(&old, out, sizeof old);
        wi D0, D1, D2;
        color<ZO_RENDER_KIND16>(__builtin_convertvector(old, wi), D0, D1, D2);
        if constexpr (B == TRANS) {
            r8 = D0 + s.dither0 + mul<8>(s.alpha, S0 - D0);
            g8 = D1 + s.dither1 + mul<8>(s.alpha, S1 - D1);
            b8 = D2 + s.dither0 + mul<8>(s.alpha, S2 - D2);
        } else if constexpr (B == ADD) {
            r8 = D0 + S0 + s.dither0;
            g8 = D1 + S1 + s.dither1;
            b8 = D2 + S2 + s.dither0;
        } else if constexpr (B == SUB) {
            r8 = D0 - S0 + s.dither0;
            g8 = D1 - S1 + s.dither1;
            b8 = D2 - S2 + s.dither0;
        } else {
            static_assert(B == MUL, "blends that read no texel alpha");
            r8 = s.dither0 + mul<7>(D0, S0);
            g8 = s.dither1 + mul<7>(D1, S1);
            b8 = s.dither0 + mul<7>(D2, S2);
        }
    }
    // clamp to 0 .. 255, then R5G6B5
    const wi zero = splat(0), top = splat(255);
    r8 = r8 < 0 ? zero : (r8 > 255 ? top : r8);
    g8 = g8 < 0 ? zero : (g8 > 255 ? top : g8);
    b8 = b8 < 0 ? zero : (b8 > 255 ? top : b8);
    const wh pixel = __builtin_convertvector((r8 >> 3) << 11 | (g8 >> 2) << 5 | b8 >> 3, wh);
    std::memcpy(out, &pixel, sizeof pixel);
}
} // namespace sixteenlane

// Whole texture blocks of sixteen pixels of the 16-bit kinds on the 256-bit path, for the
// plain and translucent blends whose tints and alpha all lie in 0 .. 255: the pixels in
// 16-bit lanes, a channel to a vector, with the integer operations of the sixteen-lane
// pairs (see Pairchannels). Vectors go by reference, so callers of any instruction set
// may use these.
#define ZO_RENDER_WIDELANEFN __attribute__((target("avx2")))

namespace widelane
{
typedef uint16_t wh __attribute__((vector_size(32)));
typedef int16_t ws __attribute__((vector_size(32)));

ZO_RENDER_WIDELANEFN inline wh mulhigh(wh a, wh b)
{
    __m256i x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    x = _mm256_mulhi_epu16(x, y);
    std::memcpy(&a, &x, sizeof a);
    return a;
}

ZO_RENDER_WIDELANEFN inline wh mulhighsigned(wh a, wh b)
{
    __m256i x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    x = _mm256_mulhi_epi16(x, y);
    std::memcpy(&a, &x, sizeof a);
    return a;
}

// Lanes 0 .. 7 of a, then of b (each 0 .. 65535), as sixteen 16-bit lanes.
ZO_RENDER_WIDELANEFN inline void words(const zo_render_lanes::vi &a, const zo_render_lanes::vi &b,
                                       wh &out)
{
    __m256i x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    // the pack interleaves the halves of a and b; the permutation puts them in order
    const __m256i p = _mm256_permute4x64_epi64(_mm256_packus_epi32(x, y), 0xD8);
    std::memcpy(&out, &p, sizeof out);
}

// Whether every lane of a and b lies in 0 .. 255.
ZO_RENDER_WIDELANEFN inline bool channels(const zo_render_lanes::vi &a,
                                          const zo_render_lanes::vi &b)
{
    const zo_render_lanes::vi outside = (a | b) & ~255;
    __m256i m;
    std::memcpy(&m, &outside, sizeof m);
    return _mm256_testz_si256(m, m) != 0;
}

// The lane constants of a run of a 16-bit kind on the 256-bit path's block walk, by the
// dither row of its screen row and its first dither column: the dither of sixteen lanes
// (as such, and shifted up by 8 for the translucent blend), the sub-texel offsets of the
// even lanes (0, 2, .. 14) and the odd lanes' less theirs (as such, and shifted up by 16
// for the rows).
struct alignas(32) Rowlanes {
    uint16_t dither0[16], dither1[16], blend0[16], blend1[16];
    uint32_t offseteven[8], offsetodd[8], offsetevenhigh[8], offsetoddhigh[8];
};

// Those of dither row dy and column dx (each 0 .. 3), made once from the dither and
// offset matrices: lane j takes column (dx + j) & 3, as startrun gives the groups.
inline const Rowlanes &rowlanes(int32_t dy, int32_t dx)
{
    static const struct Table {
        Rowlanes v[4][4];
    } table = [] {
        Table t;
        for (int32_t r = 0; r < 4; r++)
            for (int32_t c = 0; c < 4; c++) {
                Rowlanes &k = t.v[r][c];
                for (int32_t j = 0; j < 16; j++) {
                    const int32_t at = (c + j) & 3;
                    k.dither0[j] = (uint16_t)zo_render_ditheringmatrix[0][r][at];
                    k.dither1[j] = (uint16_t)zo_render_ditheringmatrix[1][r][at];
                    k.blend0[j] = (uint16_t)(k.dither0[j] << 8);
                    k.blend1[j] = (uint16_t)(k.dither1[j] << 8);
                }
                for (int32_t j = 0; j < 8; j++) {
                    const uint32_t even = (uint32_t)zo_render_bilinearmatrix32[r][(c + 2 * j) & 3];
                    const uint32_t odd =
                        (uint32_t)zo_render_bilinearmatrix32[r][(c + 2 * j + 1) & 3] - even;
                    k.offseteven[j] = even;
                    k.offsetodd[j] = odd;
                    k.offsetevenhigh[j] = even << 16;
                    k.offsetoddhigh[j] = odd << 16;
                }
            }
        return t;
    }();
    return table.v[dy][dx];
}

// The masks of a kind's texel channels (red and green in place) and of a pixel's, kept
// by the caller (as memory operands they cost no instruction to make).
struct Masks {
    wh red, green, redpack, greenpack, fivebits, sixbits;
};

template <int Kind> inline void startmasks(Masks &m)
{
    using C = sixteenlane::Pairchannels<Kind>;
    for (int32_t j = 0; j < 16; j++) {
        m.red[j] = C::redmask;
        m.green[j] = C::greenmask;
        m.redpack[j] = 0xF800;
        m.greenpack[j] = 0x07E0;
        m.fivebits[j] = 0xF8;
        m.sixbits[j] = 0xFC;
    }
}

// Sixteen pixels at out from texels t with tints tr, tg (shifted as Pairchannels says)
// and tb: plain, or translucent (Trans) by alpha2 (alpha doubled) over the pixels there.
// As pairpixels and pairtrans, each channel plus its dither stays within 0 .. 255.
template <int Kind, bool Trans>
ZO_RENDER_WIDELANEFN inline void pixels(const wh &t, const wh &tr, const wh &tg, const wh &tb,
                                        const wh &dither0, const wh &dither1, const wh &alpha2,
                                        const Masks &m, uint16_t *out)
{
    using C = sixteenlane::Pairchannels<Kind>;
    wh r = mulhigh(t & m.red, tr), g = mulhigh(t & m.green, tg), b = mulhigh(t << C::blueshift, tb);
    if constexpr (Trans) {
        wh old;
        std::memcpy(&old, out, sizeof old);
        const wh dr = (old >> 8) & m.fivebits, dg = (old >> 3) & m.sixbits,
                 db = (old << 3) & m.fivebits;
        r = dr + dither0 + mulhighsigned((r - dr) << 7, alpha2);
        g = dg + dither1 + mulhighsigned((g - dg) << 7, alpha2);
        b = db + dither0 + mulhighsigned((b - db) << 7, alpha2);
    } else {
        r += dither0;
        g += dither1;
        b += dither0;
    }
    const wh pixel = ((r << 8) & m.redpack) | ((g << 3) & m.greenpack) | b >> 3;
    std::memcpy(out, &pixel, sizeof pixel);
}

// Whether the whole depths d0 (pixels 0 .. 7) and d1 (8 .. 15) pass the test against the
// z-buffer at z, all of the first count (1 .. 16); then stored there when Write is set.
// Lanes past count are neither read nor written, unless whole says that all sixteen depths
// at z lie in the buffer: then they are read whole (cheaper than under a mask), and those
// past count written back as they were.
template <bool Write>
ZO_RENDER_WIDELANEFN inline bool depths(uint32_t *z, const __m256i &d0, const __m256i &d1,
                                        int32_t count, bool whole = false)
{
    __m256i *at = reinterpret_cast<__m256i *>(z);
    if (count >= 16) {
        const __m256i z0 = _mm256_loadu_si256(at), z1 = _mm256_loadu_si256(at + 1);
        // a depth passes where it is the unsigned minimum of itself and the stored one
        const __m256i pass = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_min_epu32(d0, z0), d0),
                                              _mm256_cmpeq_epi32(_mm256_min_epu32(d1, z1), d1));
        if (!_mm256_testc_si256(pass, _mm256_set1_epi32(-1)))
            return false;
        if (Write) {
            _mm256_storeu_si256(at, d0);
            _mm256_storeu_si256(at + 1, d1);
        }
        return true;
    }
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i m0 = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lane),
                  m1 = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - 8), lane);
    if (whole) {
        const __m256i z0 = _mm256_loadu_si256(at), z1 = _mm256_loadu_si256(at + 1);
        const __m256i fail = _mm256_or_si256(
            _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_min_epu32(d0, z0), d0), m0),
            _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_min_epu32(d1, z1), d1), m1));
        if (!_mm256_testz_si256(fail, fail))
            return false;
        if (Write) {
            _mm256_storeu_si256(at, _mm256_blendv_epi8(z0, d0, m0));
            _mm256_storeu_si256(at + 1, _mm256_blendv_epi8(z1, d1, m1));
        }
        return true;
    }
    int *zi = reinterpret_cast<int *>(z);
    const __m256i z0 = _mm256_maskload_epi32(zi, m0), z1 = _mm256_maskload_epi32(zi + 8, m1);
    const __m256i fail =
        _mm256_or_si256(_mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_min_epu32(d0, z0), d0), m0),
                        _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_min_epu32(d1, z1), d1), m1));
    if (!_mm256_testz_si256(fail, fail))
        return false;
    if (Write) {
        _mm256_maskstore_epi32(zi, m0, d0);
        _mm256_maskstore_epi32(zi + 8, m1, d1);
    }
    return true;
}

// The same for sixteen pixels all at the whole depth d: it passes where it is the unsigned
// minimum of itself and the stored ones.
template <bool Write> ZO_RENDER_WIDELANEFN inline bool depths(uint32_t *z, const __m256i &d)
{
    __m256i *at = reinterpret_cast<__m256i *>(z);
    const __m256i least = _mm256_min_epu32(_mm256_loadu_si256(at), _mm256_loadu_si256(at + 1));
    const __m256i pass = _mm256_cmpeq_epi32(_mm256_min_epu32(d, least), d);
    if (!_mm256_testc_si256(pass, _mm256_set1_epi32(-1)))
        return false;
    if (Write) {
        _mm256_storeu_si256(at, d);
        _mm256_storeu_si256(at + 1, d);
    }
    return true;
}

// The same for the depths a0 (pixels 0 .. 7) and a1 (8 .. 15), converted toward zero.
template <bool Write>
ZO_RENDER_WIDELANEFN inline bool depths(uint32_t *z, const zo_render_lanes::vf &a0,
                                        const zo_render_lanes::vf &a1, int32_t count,
                                        bool whole = false)
{
    __m256 f0, f1;
    std::memcpy(&f0, &a0, sizeof f0);
    std::memcpy(&f1, &a1, sizeof f1);
    return depths<Write>(z, _mm256_cvttps_epi32(f0), _mm256_cvttps_epi32(f1), count, whole);
}
} // namespace widelane
#endif

template <int Kind> struct Texels {
    const uint8_t *pixels = nullptr;
    const uint8_t *palette = nullptr;
    static constexpr int32_t shift = Kind == ZO_RENDER_KIND8 ? 16 : 15;
    static constexpr int32_t mask = Kind == ZO_RENDER_KIND8 ? 255 : 511;

    // False when the record holds no picture the fillers can read.
    bool take(const zo_trendertexture *t)
    {
        const zo_tbitmap *p = t ? t->picture : nullptr;
        if (!p || !p->picture || p->crunch != 0)
            return false;
        if (Kind == ZO_RENDER_KIND8) {
            if (p->sizex != 256 || p->sizey != 256 || p->bitpixel != 8 || !p->palette)
                return false;
            palette = p->palette;
        } else if (p->sizex != 512 || p->sizey != 512 || p->bitpixel != 16) {
            return false;
        }
        pixels = p->picture;
        return true;
    }

    int32_t index(int32_t u, int32_t v) const
    {
        return ((asr(v, shift) & mask) << (Kind == ZO_RENDER_KIND8 ? 8 : 9)) +
               (asr(u, shift) & mask);
    }

    // The texel at i as stored: a palette entry (A, R, G, B from the low byte up) or a
    // 16-bit pixel.
    uint32_t raw(int32_t i) const
    {
        if (Kind == ZO_RENDER_KIND8)
            return zo_sys_getle32(palette + pixels[i] * 4);
        return zo_sys_getle16(pixels + 2 * i);
    }

    // Channels R, G, B (8 bits) of a texel as stored.
    static void color(uint32_t v, int32_t &r, int32_t &g, int32_t &b)
    {
        if (Kind == ZO_RENDER_KIND8) {
            r = (int32_t)((v >> 8) & 255);
            g = (int32_t)((v >> 16) & 255);
            b = (int32_t)(v >> 24);
        } else if (Kind == ZO_RENDER_KIND12) {
            r = (int32_t)((v >> 8) & 15) << 4;
            g = (int32_t)((v >> 4) & 15) << 4;
            b = (int32_t)(v & 15) << 4;
        } else {
            r = (int32_t)((v >> 11) & 31) << 3;
            g = (int32_t)((v >> 5) & 63) << 2;
            b = (int32_t)(v & 31) << 3;
        }
    }

    static int32_t alpha(uint32_t v)
    {
        if (Kind == ZO_RENDER_KIND8)
            return (int32_t)(v & 255);
        return (int32_t)((v >> 12) & 15) << 4;
    }

#if ZO_RENDER_LANES
    // The same, eight lanes at a time; only the reads go one lane at a time.
    zo_render_lanes::vi index(zo_render_lanes::vi u, zo_render_lanes::vi v) const
    {
        return ((v >> shift) & mask) << (Kind == ZO_RENDER_KIND8 ? 8 : 9) | ((u >> shift) & mask);
    }

    // The texel at one lane's index, as stored.
    int32_t rawlane(int32_t i) const
    {
        if (Kind == ZO_RENDER_KIND8)
            return (int32_t)zo_sys_getle32(palette + pixels[i] * 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        uint16_t h;
        std::memcpy(&h, pixels + 2 * i, 2);
        return h;
#else
        return (int32_t)zo_sys_getle16(pixels + 2 * i);
#endif
    }

    // The texels of eight lanes, put straight into a vector (going through memory would
    // stall on the wide read of narrow writes).
    zo_render_lanes::vi raw(zo_render_lanes::vi at) const
    {
        return zo_render_lanes::vi{rawlane(at[0]), rawlane(at[1]), rawlane(at[2]), rawlane(at[3]),
                                   rawlane(at[4]), rawlane(at[5]), rawlane(at[6]), rawlane(at[7])};
    }

    // The texels of eight lanes at coordinates (u, v), each at most one texel past the
    // unoffset coordinates of its lane, which start at (u0, v0) on lane 0 and step by
    // (us, vs). The wide path reads the 16-bit kinds from a window of two texture rows
    // when every lane falls in it.
    template <bool Wide>
    zo_render_lanes::vi lanes(zo_render_lanes::vi u, zo_render_lanes::vi v, int32_t u0, int32_t v0,
                              int32_t us, int32_t vs) const
    {
#if ZO_RENDER_WINDOW
        if constexpr (Wide && Kind != ZO_RENDER_KIND8) {
            // the smallest row and column of the unoffset lanes, when nothing wraps
            const int32_t last = 7; // the last of eight lanes
            const int32_t umin = us < 0 ? wadd(u0, (int32_t)((uint32_t)us * (uint32_t)last)) : u0;
            const int32_t vmin = vs < 0 ? wadd(v0, (int32_t)((uint32_t)vs * (uint32_t)last)) : v0;
            const int32_t r = asr(vmin, shift) & mask;
            int32_t base = asr(umin, shift) & mask;
            if (base > mask + 1 - 16)
                base = mask + 1 - 16;
            const zo_render_lanes::vi row = (v >> shift) & mask, col = (u >> shift) & mask;
            zo_render_lanes::vi out;
            if (windowtexels(pixels, row, col, r, base, out))
                return out;
        }
#endif
        return raw(index(u, v));
    }

    static void color(zo_render_lanes::vi v, zo_render_lanes::vi &r, zo_render_lanes::vi &g,
                      zo_render_lanes::vi &b)
    {
        if (Kind == ZO_RENDER_KIND8) {
            const zo_render_lanes::vu w = (zo_render_lanes::vu)v;
            r = (zo_render_lanes::vi)((w >> 8) & 255);
            g = (zo_render_lanes::vi)((w >> 16) & 255);
            b = (zo_render_lanes::vi)(w >> 24);
        } else if (Kind == ZO_RENDER_KIND12) {
            r = ((v >> 8) & 15) << 4;
            g = ((v >> 4) & 15) << 4;
            b = (v & 15) << 4;
        } else {
            r = ((v >> 11) & 31) << 3;
            g = ((v >> 5) & 63) << 2;
            b = (v & 31) << 3;
        }
    }

    static zo_render_lanes::vi alpha(zo_render_lanes::vi v)
    {
        if (Kind == ZO_RENDER_KIND8)
            return v & 255;
        return ((v >> 12) & 15) << 4;
    }
#endif
};

template <> struct Texels<NOKIND> {
    bool take(const zo_trendertexture *) { return true; }
};

#if ZO_RENDER_LANES
// zo_sys_ftoi of eight lanes: toward zero, saturating, 0 for a value that is not a number.
static inline zo_render_lanes::vi ftoilanes(zo_render_lanes::vf x)
{
    using namespace zo_render_lanes;
    const vf top = splatf(2147483648.0f), bottom = splatf(-2147483648.0f);
    const vi inside = (x >= bottom) & (x < top);
    vi r = __builtin_convertvector(inside ? x : splatf(0.0f), vi);
    r = x >= top ? splat(INT32_MAX) : r;
    return x < bottom ? splat(INT32_MIN) : r;
}
#endif

// The texture walk of a run: perspective-correct every 16 pixels, linear between. u, v, w
// are the interpolated numerators and w at the next block's first pixel, U, V the
// corrected coordinates there. Whole blocks are worked out ahead, up to AHEAD at a time,
// when at least eight are left.
enum { BLOCKS_AHEAD = 32 };

// The blocks worked out ahead: first coordinates and steps, and, when worked out for
// sixteen lanes, each block's texel window (its row and first column; on the 256-bit path
// only its place: top, bottom, windowu, windowv). For sixteen lanes, the slot after them
// (BLOCKS_AHEAD) holds a block worked out on its own.
struct alignas(64) Blocksahead {
    int32_t firstu[BLOCKS_AHEAD + 1], firstv[BLOCKS_AHEAD + 1], stepu[BLOCKS_AHEAD + 1],
        stepv[BLOCKS_AHEAD + 1];
    int32_t row[BLOCKS_AHEAD + 1], base[BLOCKS_AHEAD + 1];
    // where every lane falls in the window: the first texels of its two rows (else top is
    // -1), and the first coordinates less the window's, so a lane's position in the window
    // is its coordinates shifted down
    int32_t top[BLOCKS_AHEAD + 1], bottom[BLOCKS_AHEAD + 1], windowu[BLOCKS_AHEAD + 1],
        windowv[BLOCKS_AHEAD + 1];
    // on the 256-bit path: windowv and the row step shifted up by 16, so a lane's row in
    // the window is the sign bit of its sum
    int32_t windowvhigh[BLOCKS_AHEAD + 1], stepvhigh[BLOCKS_AHEAD + 1];
    // when worked out for sixteen lanes: the numerators and w after each block (u, v, w
    // and a spare lane), and the corrected coordinates there; the sums are read sixteen
    // blocks at a time, those past the blocks worked out too (set from the start, then
    // left from earlier blocks, and not used)
    float sums[BLOCKS_AHEAD][4] = {}, cu[BLOCKS_AHEAD], cv[BLOCKS_AHEAD];
};

// The texel window of a block of sixteen lanes of a 512 x 512 texture whose unoffset
// coordinates start at (u0, v0) and step by (us, vs): the row and the first column of the
// lane with the smallest of each when nothing wraps, the column at most 512 - 32.
static inline void blockwindow(int32_t u0, int32_t v0, int32_t us, int32_t vs, int32_t &row,
                               int32_t &base)
{
    const int32_t last = 15;
    const int32_t umin = us < 0 ? wadd(u0, (int32_t)((uint32_t)us * (uint32_t)last)) : u0;
    const int32_t vmin = vs < 0 ? wadd(v0, (int32_t)((uint32_t)vs * (uint32_t)last)) : v0;
    row = asr(vmin, 15) & 511;
    base = asr(umin, 15) & 511;
    if (base > 512 - 32)
        base = 512 - 32;
}

#if ZO_RENDER_WINDOW
// Sixteen lanes converted toward zero: INT32_MIN for a value out of range or not a number.
ZO_RENDER_SIXTEENFN static inline sixteenlane::wi truncatedsixteen(sixteenlane::wf x)
{
    __m512 v;
    std::memcpy(&v, &x, sizeof v);
    const __m512i t = _mm512_mask_cvttps_epi32(_mm512_setzero_si512(), 0xFFFF, v);
    sixteenlane::wi r;
    std::memcpy(&r, &t, sizeof r);
    return r;
}

// zo_sys_ftoi of sixteen lanes x from their truncated values t: toward zero, saturating,
// 0 for a value that is not a number.
ZO_RENDER_SIXTEENFN static inline sixteenlane::wi saturatedsixteen(sixteenlane::wf x,
                                                                   sixteenlane::wi t)
{
    t = x >= 2147483648.0f ? sixteenlane::splat(INT32_MAX) : t;
    return x != x ? sixteenlane::splat(0) : t;
}

ZO_RENDER_SIXTEENFN static inline sixteenlane::wi ftoisixteen(sixteenlane::wf x)
{
    return saturatedsixteen(x, truncatedsixteen(x));
}

// Whether a lane of a, b, c or d holds INT32_MIN.
ZO_RENDER_SIXTEENFN static inline bool anyleast(sixteenlane::wi a, sixteenlane::wi b,
                                                sixteenlane::wi c, sixteenlane::wi d)
{
    const sixteenlane::wi m0 = a < b ? a : b, m1 = c < d ? c : d, m = m0 < m1 ? m0 : m1;
    __m512i v;
    std::memcpy(&v, &m, sizeof v);
    return _mm512_cmpeq_epi32_mask(v, _mm512_set1_epi32(INT32_MIN)) != 0;
}
#endif

struct Blocks {
    enum { AHEAD = BLOCKS_AHEAD };
    float u, v, w, gu, gv, gw, U, V;
    // the blocks worked out ahead (kept by the caller, for all runs); at is the next of
    // them, count all
    Blocksahead *store;
    int32_t at = 0, count = 0;
    // on the 256-bit path, how many of the blocks worked out, from the first, fall wholly
    // in their texel windows with the first one's steps (0: none, or not worked out so)
    int32_t uniform = 0;
    // the length (1 .. 15) of a shorter block drawn right after the whole blocks still to
    // be worked out, which is then worked out with the last of them (0: none); tailat is
    // its place among the blocks worked out (-1: none)
    int32_t tail = 0, tailat = -1;
    // the number of whole blocks from u, v, w whose sums are already in the store (made
    // while their depths were tested), for the next blocks worked out ahead (0: none)
    int32_t summed = 0;

    Blocks(float u0, float v0, float w0, float du, float dv, float dw, Blocksahead *s)
        : u(u0), v(v0), w(w0), gu(du), gv(dv), gw(dw), U(u0 / w0), V(v0 / w0), store(s)
    {
    }

    // The next n (1 .. AHEAD) whole blocks: the sums go one after the other, then the
    // divisions and conversions of each block, independent of the others, eight at a
    // time; each value is the one a block-by-block walk gives.
    void ahead(int32_t n)
    {
        // the corrected coordinates at each block's first pixel (0 .. n - 1) and after it
        float cu[AHEAD + 1], cv[AHEAD + 1];
        float nu[AHEAD], nv[AHEAD], nw[AHEAD];
        for (int32_t k = 0; k < n; k++) {
            u += 16.0f * gu;
            v += 16.0f * gv;
            w += 16.0f * gw;
            nu[k] = u;
            nv[k] = v;
            nw[k] = w;
        }
        for (int32_t k = n; k < AHEAD; k++) { // unused lanes
            nu[k] = nv[k] = 0.0f;
            nw[k] = 1.0f;
        }
        cu[0] = U;
        cv[0] = V;
#if ZO_RENDER_LANES
        using namespace zo_render_lanes;
        for (int32_t k = 0; k < n; k += 8) {
            vf a, b, c;
            std::memcpy(&a, nu + k, sizeof a);
            std::memcpy(&b, nv + k, sizeof b);
            std::memcpy(&c, nw + k, sizeof c);
            const vf x = a / c, y = b / c;
            std::memcpy(cu + k + 1, &x, sizeof x);
            std::memcpy(cv + k + 1, &y, sizeof y);
        }
        for (int32_t k = 0; k < n; k += 8) {
            vf from, to, fromv, tov;
            std::memcpy(&from, cu + k, sizeof from);
            std::memcpy(&to, cu + k + 1, sizeof to);
            std::memcpy(&fromv, cv + k, sizeof fromv);
            std::memcpy(&tov, cv + k + 1, sizeof tov);
            const vi fu = ftoilanes(from), fv = ftoilanes(fromv);
            const vi su = ftoilanes(to - from) >> 4, sv = ftoilanes(tov - fromv) >> 4;
            std::memcpy(store->firstu + k, &fu, sizeof fu);
            std::memcpy(store->firstv + k, &fv, sizeof fv);
            std::memcpy(store->stepu + k, &su, sizeof su);
            std::memcpy(store->stepv + k, &sv, sizeof sv);
        }
#else
        for (int32_t k = 0; k < n; k++) {
            cu[k + 1] = nu[k] / nw[k];
            cv[k + 1] = nv[k] / nw[k];
            store->firstu[k] = zo_sys_ftoi(cu[k]);
            store->firstv[k] = zo_sys_ftoi(cv[k]);
            store->stepu[k] = asr(zo_sys_ftoi(cu[k + 1] - cu[k]), 4);
            store->stepv[k] = asr(zo_sys_ftoi(cv[k + 1] - cv[k]), 4);
        }
#endif
        U = cu[n];
        V = cv[n];
        at = 0;
        count = n;
        uniform = 0;
    }

#if ZO_RENDER_WINDOW
    // The three running sums side by side (u, v, w and a spare lane), each lane the same
    // float addition as on its own.
    typedef float f4 __attribute__((vector_size(16)));

    // The sums' step over a whole block.
    f4 blockstep() const
    {
        return f4{16.0f * gu, 16.0f * gv, 16.0f * gw, 0.0f};
    }

    // The sums after the k-th of the whole blocks from u, v, w, from those after the one
    // before it (sum) by a block's step (by); kept in the store.
    ZO_RENDER_SIXTEENFN inline f4 sumblock(f4 sum, f4 by, int32_t k) const
    {
        sum += by;
        std::memcpy(store->sums[k], &sum, sizeof sum);
        return sum;
    }

    // ahead for blocks of sixteen lanes: sixteen blocks to a vector, each with its texel
    // window; the same values. When these are the last whole blocks (last) and fewer than
    // AHEAD, a shorter block set by tail follows them in the next lane, with the values
    // next gives it.
    ZO_RENDER_SIXTEENFN void aheadsixteen(int32_t n, bool last)
    {
        using namespace sixteenlane;
        float(*sums)[4] = store->sums, *cu = store->cu, *cv = store->cv;
        f4 sum = {u, v, w, 0.0f};
        if (summed == n) {
            std::memcpy(&sum, sums[n - 1], sizeof sum);
        } else {
            const f4 by = blockstep();
            for (int32_t k = 0; k < n; k++)
                sum = sumblock(sum, by, k);
        }
        summed = 0;
        u = sum[0];
        v = sum[1];
        w = sum[2];
        // the shorter block: the numerators at its last pixel; with none, that lane is
        // unused like those past it (u and v 0, w 1)
        const int32_t t = last && n < AHEAD ? tail : 0;
        const float f = (float)(t - 1);
        const float endu = t > 0 ? u + gu * f : 0.0f, endv = t > 0 ? v + gv * f : 0.0f,
                    endw = t > 0 ? w + gw * f : 1.0f;
        const int32_t lanes = t > 0 ? n + 1 : n;
        // lane 15 holds the corrected coordinates before the vector's first block
        wf lastu = wf{} + U, lastv = wf{} + V;
        for (int32_t k = 0; k < lanes; k += 16) {
            // the sums of sixteen blocks as u, v and w of a lane each: those of the first
            // n blocks read, the shorter block's and the unused lanes' set below (no sums
            // are stored for them: a load spanning stores still in flight waits for them
            // to reach the cache)
            wf s0, s1, s2, s3;
            std::memcpy(&s0, sums[k], sizeof s0);
            std::memcpy(&s1, sums[k + 4], sizeof s1);
            std::memcpy(&s2, sums[k + 8], sizeof s2);
            std::memcpy(&s3, sums[k + 12], sizeof s3);
            const wf uv01 = __builtin_shufflevector(s0, s1, 0, 4, 8, 12, 16, 20, 24, 28, 1, 5, 9,
                                                    13, 17, 21, 25, 29);
            const wf uv23 = __builtin_shufflevector(s2, s3, 0, 4, 8, 12, 16, 20, 24, 28, 1, 5, 9,
                                                    13, 17, 21, 25, 29);
            const wf w01 = __builtin_shufflevector(s0, s1, 2, 6, 10, 14, 18, 22, 26, 30, 2, 6, 10,
                                                   14, 18, 22, 26, 30);
            const wf w23 = __builtin_shufflevector(s2, s3, 2, 6, 10, 14, 18, 22, 26, 30, 2, 6, 10,
                                                   14, 18, 22, 26, 30);
            const wf a = __builtin_shufflevector(uv01, uv23, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19,
                                                 20, 21, 22, 23);
            const wf b = __builtin_shufflevector(uv01, uv23, 8, 9, 10, 11, 12, 13, 14, 15, 24, 25,
                                                 26, 27, 28, 29, 30, 31);
            const wf c = __builtin_shufflevector(w01, w23, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19,
                                                 20, 21, 22, 23);
            const wi place = wi{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15} + k;
            wf x, y;
            if (k + 16 <= n) {
                x = a / c;
                y = b / c;
            } else {
                x = (place < n ? a : (place == n ? wf{} + endu : wf{})) /
                    (place < n ? c : wf{} + (place == n ? endw : 1.0f));
                y = (place < n ? b : (place == n ? wf{} + endv : wf{})) /
                    (place < n ? c : wf{} + (place == n ? endw : 1.0f));
            }
            // each block's first corrected coordinates: the end of the block before it
            const wf fromu = __builtin_shufflevector(lastu, x, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                                     24, 25, 26, 27, 28, 29, 30);
            const wf fromv = __builtin_shufflevector(lastv, y, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                                     24, 25, 26, 27, 28, 29, 30);
            // converted toward zero; only a lane out of range (rare) needs the saturation
            wi fu = truncatedsixteen(fromu), fv = truncatedsixteen(fromv),
               su = truncatedsixteen(x - fromu), sv = truncatedsixteen(y - fromv);
            if (__builtin_expect(anyleast(fu, fv, su, sv), 0)) {
                fu = saturatedsixteen(fromu, fu);
                fv = saturatedsixteen(fromv, fv);
                su = saturatedsixteen(x - fromu, su);
                sv = saturatedsixteen(y - fromv, sv);
            }
            su = su >> 4;
            sv = sv >> 4;
            if (t > 0 && n < k + 16) {
                // the shorter block's steps: its span over its length
                const wf length = wf{} + (float)t;
                su = place == n ? ftoisixteen((x - fromu) / length) : su;
                sv = place == n ? ftoisixteen((y - fromv) / length) : sv;
            }
            // the window, as blockwindow gives it
            const wi umin = su < 0 ? (wi)((wu)fu + (wu)su * 15u) : fu;
            const wi vmin = sv < 0 ? (wi)((wu)fv + (wu)sv * 15u) : fv;
            const wi row = (vmin >> 15) & 511, column = (umin >> 15) & 511;
            const wi base = column > 512 - 32 ? splat(512 - 32) : column;
            // with coordinates and steps this small no lane's sum wraps: a lane's
            // coordinates, offset (less than a texel) included, lie from the smallest to
            // the largest unoffset ones plus a texel, and every lane falls in the window
            // when that range spans at most the window's 32 columns past the smallest
            // lane's and 2 rows
            const wi small = ((((wu)fu + (1u << 30)) | ((wu)fv + (1u << 30))) < (1u << 31)) &
                             ((((wu)su + (1u << 25)) | ((wu)sv + (1u << 25))) < (1u << 26));
            const wi umax = (wi)((wu)(su < 0 ? fu : (wi)((wu)fu + (wu)su * 15u)) + 32767u);
            const wi vmax = (wi)((wu)(sv < 0 ? fv : (wi)((wu)fv + (wu)sv * 15u)) + 32767u);
            const wi ufirst = umin >> 15, vfirst = vmin >> 15;
            const wi inside = small & ((umax >> 15) - ufirst + column - base <= 31) &
                              ((vmax >> 15) - vfirst <= 1);
            const wi top = inside ? row * 512 + base : splat(-1);
            const wi bottom = ((row + 1) & 511) * 512 + base;
            const wi windowu = (wi)((wu)fu - (wu)(ufirst - column + base) * 32768u);
            const wi windowv = (wi)((wu)fv - (wu)vfirst * 32768u);
            std::memcpy(store->top + k, &top, sizeof top);
            std::memcpy(store->bottom + k, &bottom, sizeof bottom);
            std::memcpy(store->windowu + k, &windowu, sizeof windowu);
            std::memcpy(store->windowv + k, &windowv, sizeof windowv);
            std::memcpy(store->firstu + k, &fu, sizeof fu);
            std::memcpy(store->firstv + k, &fv, sizeof fv);
            std::memcpy(store->stepu + k, &su, sizeof su);
            std::memcpy(store->stepv + k, &sv, sizeof sv);
            std::memcpy(store->row + k, &row, sizeof row);
            std::memcpy(store->base + k, &base, sizeof base);
            std::memcpy(cu + k, &x, sizeof x);
            std::memcpy(cv + k, &y, sizeof y);
            lastu = x;
            lastv = y;
        }
        U = cu[n - 1];
        V = cv[n - 1];
        at = 0;
        count = lanes;
        tailat = t > 0 ? n : -1;
        if (t > 0)
            tail = 0;
    }

    // next for blocks of sixteen lanes: the block's slot in the store, with its texel
    // window.
    ZO_RENDER_SIXTEENFN inline int32_t nextsixteen(int32_t left)
    {
        if (at < count ? left >= 16 || at == tailat : left >= 16 * 4) {
            if (at == count) {
                const int32_t rest = left / 16;
                aheadsixteen(rest < AHEAD ? rest : AHEAD, rest < AHEAD);
            }
            return at++;
        }
        int32_t ui, vi, us, vs, row, base;
        next(left, ui, vi, us, vs);
        blockwindow(ui, vi, us, vs, row, base);
        store->firstu[AHEAD] = ui;
        store->firstv[AHEAD] = vi;
        store->stepu[AHEAD] = us;
        store->stepv[AHEAD] = vs;
        store->row[AHEAD] = row;
        store->base[AHEAD] = base;
        store->top[AHEAD] = -1;
        return AHEAD;
    }
#endif

#if ZO_RENDER_WINDOW
    // ahead for the 256-bit path's sixteen-lane fetch, eight blocks to a vector from the
    // sums to the texel windows without going through the store between its steps: the
    // same values, and each block's texel window of 16 columns on two rows from the row
    // and first column of the lane with the smallest of each (the column at most
    // 512 - 16). Where every lane of a block falls in it (as aheadsixteen decides for its
    // wider window), top and bottom hold the first texels of its two rows and windowu,
    // windowv the first coordinates less the window's; else top is -1.
    void aheadwide(int32_t n)
    {
        using namespace zo_render_lanes;
        // the sums one block after the other, u, v, w side by side (the same float
        // additions as ahead's), unless the depth test made them alongside
        float(*sums)[4] = store->sums;
        f4 sum = {u, v, w, 0.0f};
        if (summed == n) {
            std::memcpy(&sum, sums[n - 1], sizeof sum);
        } else {
            const f4 by = blockstep();
            for (int32_t k = 0; k < n; k++) {
                sum += by;
                std::memcpy(sums[k], &sum, sizeof sum);
            }
        }
        summed = 0;
        u = sum[0];
        v = sum[1];
        w = sum[2];
        // lane 0 of previous: the corrected coordinates before the vector's first block
        vf previousu = splatf(U), previousv = splatf(V);
        // the stores below cannot change the store's place (kept in a local, it is not
        // read again after each of them)
        Blocksahead *const st = store;
        // the sums of two blocks, read a block's sums at a time: a read spanning two of the
        // stores above, still in flight, would wait for them to reach the cache
        const auto two = [sums](int32_t k) {
            f4 first, second;
            std::memcpy(&first, sums[k], sizeof first);
            std::memcpy(&second, sums[k + 1], sizeof second);
            return (vf)__builtin_shufflevector(first, second, 0, 1, 2, 3, 4, 5, 6, 7);
        };
        // the leading blocks that fall in their windows with the first block's steps
        int32_t same = 0, firststepu = 0, firststepvhigh = 0;
        bool leading = true;
        for (int32_t k = 0; k < n; k += 8) {
            const vf s0 = two(k), s1 = two(k + 2), s2 = two(k + 4), s3 = two(k + 6);
            // u, v and w of the eight blocks, in the order 0, 2, 4, 6, 1, 3, 5, 7
            const vf t0 = __builtin_shufflevector(s0, s1, 0, 8, 1, 9, 4, 12, 5, 13);
            const vf t1 = __builtin_shufflevector(s0, s1, 2, 10, 3, 11, 6, 14, 7, 15);
            const vf t2 = __builtin_shufflevector(s2, s3, 0, 8, 1, 9, 4, 12, 5, 13);
            const vf t3 = __builtin_shufflevector(s2, s3, 2, 10, 3, 11, 6, 14, 7, 15);
            vf a = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
            vf b = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
            vf c = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
            if (k + 8 > n) { // the blocks past n: u and v 0, w 1
                const vi used = vi{0, 2, 4, 6, 1, 3, 5, 7} < n - k;
                a = used ? a : vf{};
                b = used ? b : vf{};
                c = used ? c : splatf(1.0f);
            }
            const vf x = a / c, y = b / c;
            // after each block in block order, and before it (the block before's)
            const vf afteru = __builtin_shufflevector(x, x, 0, 4, 1, 5, 2, 6, 3, 7);
            const vf afterv = __builtin_shufflevector(y, y, 0, 4, 1, 5, 2, 6, 3, 7);
            const vf shiftedu = __builtin_shufflevector(x, x, 7, 0, 4, 1, 5, 2, 6, 3);
            const vf shiftedv = __builtin_shufflevector(y, y, 7, 0, 4, 1, 5, 2, 6, 3);
            const vf fromu =
                __builtin_shufflevector(previousu, shiftedu, 0, 9, 10, 11, 12, 13, 14, 15);
            const vf fromv =
                __builtin_shufflevector(previousv, shiftedv, 0, 9, 10, 11, 12, 13, 14, 15);
            previousu = shiftedu;
            previousv = shiftedv;
            const vf du = afteru - fromu, dv = afterv - fromv;
            // converted toward zero; coordinates and steps this small wrap in no lane's sum
            // (see aheadsixteen), and a lane that is not (rare) may be out of the integer
            // range: then the conversions saturate
            vi fu, fv, su, sv, small;
            const auto smalllanes = [&]() {
                small = ((((vu)fu + (1u << 30)) | ((vu)fv + (1u << 30))) < (1u << 31)) &
                        ((((vu)su + (1u << 25)) | ((vu)sv + (1u << 25))) < (1u << 26));
            };
            truncatedlanes(fromu, fu);
            truncatedlanes(fromv, fv);
            truncatedlanes(du, su);
            truncatedlanes(dv, sv);
            su = su >> 4;
            sv = sv >> 4;
            smalllanes();
            if (__builtin_expect(!alllanes(small), 0)) {
                fu = ftoilanes(fromu);
                fv = ftoilanes(fromv);
                su = ftoilanes(du) >> 4;
                sv = ftoilanes(dv) >> 4;
                smalllanes();
            }
            // the values below matter only where the lanes are small (elsewhere top is -1),
            // so the lanes' ends are the least and greatest of the first and last lanes'
            // coordinates, and the window's first column (unwrapped) is ufirst less its
            // column plus base
            const vi uend = (vi)((vu)fu + (vu)su * 15u), vend = (vi)((vu)fv + (vu)sv * 15u);
            const vi umin = fu < uend ? fu : uend, vmin = fv < vend ? fv : vend;
            const vi umax = fu < uend ? uend : fu, vmax = fv < vend ? vend : fv;
            const vi row = (vmin >> 15) & 511, column = (umin >> 15) & 511;
            vi base;
            leastlanes(column, 512 - 16, base);
            const vi ufirst = umin >> 15, vfirst = vmin >> 15;
            const vi ulast = (vi)((vu)umax + 32767u) >> 15, vlast = (vi)((vu)vmax + 32767u) >> 15;
            const vi first = ufirst - column + base;
            vi ufits, vfits;
            belowlanes(ulast - first, 16, ufits);
            belowlanes(vlast - vfirst, 2, vfits);
            const vi inside = small & ufits & vfits;
            const vi place = row * 512 + base;
            const vi top = inside ? place : splat(-1);
            const vi bottom = (place + 512) & (512 * 512 - 1); // the next row, wrapping to 0
            const vi windowu = (vi)((vu)fu - (vu)first * 32768u);
            const vi windowvhigh = (vi)(((vu)fv - (vu)vfirst * 32768u) << 16);
            const vi stepvhigh = (vi)((vu)sv << 16);
            std::memcpy(st->top + k, &top, sizeof top);
            std::memcpy(st->bottom + k, &bottom, sizeof bottom);
            std::memcpy(st->windowu + k, &windowu, sizeof windowu);
            std::memcpy(st->windowvhigh + k, &windowvhigh, sizeof windowvhigh);
            std::memcpy(st->stepvhigh + k, &stepvhigh, sizeof stepvhigh);
            std::memcpy(st->firstu + k, &fu, sizeof fu);
            std::memcpy(st->firstv + k, &fv, sizeof fv);
            std::memcpy(st->stepu + k, &su, sizeof su);
            std::memcpy(st->stepv + k, &sv, sizeof sv);
            if (leading) {
                if (k == 0) {
                    firststepu = su[0];
                    firststepvhigh = stepvhigh[0];
                }
                const vi alike =
                    inside & (su == firststepu) & (stepvhigh == firststepvhigh) & (ramp() < n - k);
                const int32_t run = __builtin_ctz(~(uint32_t)lanebits(alike));
                same += run;
                leading = run == 8;
            }
            if (k + 8 >= n) { // the corrected coordinates after the last block
                U = afteru[(n - 1) & 7];
                V = afterv[(n - 1) & 7];
            }
        }
        at = 0;
        count = n;
        uniform = same;
    }

    // Eight lanes converted toward zero: INT32_MIN for a value out of range or not a
    // number. The lanes go by reference: the caller need not share this function's
    // instruction set.
    ZO_RENDER_WIDELANEFN static inline void truncatedlanes(const zo_render_lanes::vf &x,
                                                           zo_render_lanes::vi &out)
    {
        __m256 v;
        std::memcpy(&v, &x, sizeof v);
        const __m256i t = _mm256_cvttps_epi32(v);
        std::memcpy(&out, &t, sizeof out);
    }

    // Whether every lane of the mask m is set.
    ZO_RENDER_WIDELANEFN static inline bool alllanes(const zo_render_lanes::vi &m)
    {
        __m256i x;
        std::memcpy(&x, &m, sizeof x);
        return _mm256_testc_si256(x, _mm256_set1_epi32(-1)) != 0;
    }

    // Bit j set where lane j of the mask m is set.
    ZO_RENDER_WIDELANEFN static inline int32_t lanebits(const zo_render_lanes::vi &m)
    {
        __m256 x;
        std::memcpy(&x, &m, sizeof x);
        return _mm256_movemask_ps(x);
    }

    // The lesser of each lane of a and b.
    ZO_RENDER_WIDELANEFN static inline void leastlanes(const zo_render_lanes::vi &a, int32_t b,
                                                       zo_render_lanes::vi &out)
    {
        __m256i x;
        std::memcpy(&x, &a, sizeof x);
        x = _mm256_min_epi32(x, _mm256_set1_epi32(b));
        std::memcpy(&out, &x, sizeof out);
    }

    // The lanes of a below b (all ones), the others 0.
    ZO_RENDER_WIDELANEFN static inline void belowlanes(const zo_render_lanes::vi &a, int32_t b,
                                                       zo_render_lanes::vi &out)
    {
        __m256i x;
        std::memcpy(&x, &a, sizeof x);
        x = _mm256_cmpgt_epi32(_mm256_set1_epi32(b), x);
        std::memcpy(&out, &x, sizeof out);
    }

#endif

    // The next block, at most 16 of the left pixels: its first coordinates (ui, vi) and
    // steps (us, vs); answers its length.
    inline int32_t next(int32_t left, int32_t &ui, int32_t &vi, int32_t &us, int32_t &vs)
    {
        if (left >= 16 && (at < count || left >= 16 * 8)) {
            if (at == count)
                ahead(left / 16 < AHEAD ? left / 16 : AHEAD);
            ui = store->firstu[at];
            vi = store->firstv[at];
            us = store->stepu[at];
            vs = store->stepv[at];
            at++;
            return 16;
        }
        const int32_t n = left >= 16 ? 16 : left;
        ui = zo_sys_ftoi(U);
        vi = zo_sys_ftoi(V);
        if (n == 16) { // fewer than eight whole blocks left: one on its own
            u += 16.0f * gu;
            v += 16.0f * gv;
            w += 16.0f * gw;
            const float U2 = u / w, V2 = v / w;
            us = asr(zo_sys_ftoi(U2 - U), 4);
            vs = asr(zo_sys_ftoi(V2 - V), 4);
            U = U2;
            V = V2;
            return n;
        }
        const float lu = u + gu * (float)(n - 1), lv = v + gv * (float)(n - 1),
                    lw = w + gw * (float)(n - 1);
        us = zo_sys_ftoi((lu / lw - U) / (float)n);
        vs = zo_sys_ftoi((lv / lw - V) / (float)n);
        return n;
    }
};

// The per-row constants and the stepping state of one filler while it walks a run; Lanes
// computes groups as vectors, otherwise lane by lane; Wide16 draws whole texture blocks
// of a 16-bit kind sixteen lanes at a time.
template <Family F, Blend B, int Kind, bool Lanes, bool Wide, bool Wide16 = false> struct Walk {
    static constexpr bool textured = F == MAP || F == GOURMAP;
    static constexpr bool gouraud = F == GOUR || F == GOURMAP;
    // the 16-bit gourmap forms tint by the red channel alone
    static constexpr bool intensity =
        F == GOURMAP && Kind != ZO_RENDER_KIND8 && (B == PLAIN || B == BINARY);
    static constexpr bool reads = B != PLAIN && B != BINARY;
    // the 256-bit path tests a row's depths in blocks and draws whole texture blocks of the
    // 16-bit kinds' plain and translucent blends in 16-bit lanes (rowwide, runwide)
    static constexpr bool wideblocks = ZO_RENDER_WINDOW && Wide && !Wide16 && textured &&
                                       Kind != ZO_RENDER_KIND8 && (B == PLAIN || B == TRANS);
    static constexpr int32_t LANES = 8;
    static_assert(LANES % 4 == 0 && 16 % LANES == 0, "groups keep the dither columns and "
                                                     "fit the texture blocks");

    Texels<textured ? Kind : NOKIND> tex;
    int32_t flat[3];
    int32_t alpha;
    // the dither row of the current screen row: red and blue, green, sub-texel offset
    const int32_t *drb, *dg, *bilinear;
    uint16_t *line;
    uint32_t *zline;
    // the pixels of the screen row (line) on the 256-bit path's block walk (0: unknown)
    int32_t rowpixels = 0;
    int32_t k[3] = {0, 0, 0}, kstep[3] = {0, 0, 0};
    float z, zstep;

    // The dither and sub-texel offset of each lane for a run starting at dither column
    // dx; groups start at multiples of LANES, a multiple of 4, so every group of the run
    // (and every texture block, 16 pixels long) has the same columns.
    int32_t d0[LANES], d1[LANES], o[LANES];
    int32_t column = 0; // the run's dither column dx
    // whether the lanes' dither and offsets (startrun) are those of column: a run of
    // sixteen-lane blocks, or of the 256-bit path's blocks, fills them only when it draws
    // pixels in groups
    bool lanesfilled = false;
#if ZO_RENDER_WINDOW
    // the lane constants of the run on the 256-bit path's block walk (startrunwide)
    const widelane::Rowlanes *rowlanes = nullptr;
#endif
    // the Gouraud colour of lane j over lane 0, for the steps of the current row
    uint32_t kj[3][LANES];
    // every Gouraud colour of the row's pixels lies in 0 .. 255 (set by the sixteen-lane row
    // walk)
    bool colorsnarrow = false;
#if ZO_RENDER_LANES
    // the same state as vectors, held by a run in locals (the walker itself keeps the
    // alignment of its scalars): the run's lane constants and the stepping of a group
    struct Lanestate {
        zo_render_lanes::vi dither0, dither1, offset, flat0, flat1, flat2, alpha;
        zo_render_lanes::vu c0, c1, c2, cstep0, cstep1, cstep2, u, v, ustep, vstep;
        int32_t us, vs; // the texture steps of one pixel
    };
#endif
#if ZO_RENDER_WINDOW
    // a run's constants for blockwide: the dither of sixteen lanes, the flat tints (shifted
    // as Pairchannels says) and alpha doubled, and whether the flat tints and alpha all lie
    // in 0 .. 255 (the Gouraud colours are checked block by block)
    struct Widestate {
        widelane::wh dither0, dither1, tr, tg, tb, alpha2;
        bool narrow;
        // the sub-texel offsets of the even lanes (0, 2, .. 14) and the odd lanes' less
        // theirs, for the sixteen-lane fetch (runwide)
        zo_render_lanes::vu offseteven, offsetodd;
        widelane::Masks masks;
    };
#endif

    inline void startrun(int32_t dx)
    {
        column = dx;
        lanesfilled = true;
        for (int32_t j = 0; j < LANES; j++) {
            d0[j] = drb[(dx + j) & 3];
            d1[j] = dg[(dx + j) & 3];
            o[j] = bilinear[(dx + j) & 3];
        }
    }

    inline void startrow()
    {
        for (int32_t c = 0; c < 3; c++)
            for (int32_t j = 0; j < LANES; j++)
                kj[c][j] = (uint32_t)j * (uint32_t)kstep[c];
    }

    // Pixels x .. x + n - 1 of the run; the texture coordinates start at (ui, vi) and
    // step by (us, vs). Each group of LANES pixels is computed lane by lane with no
    // dependence between lanes: pixel j of a group takes the colour and coordinates of
    // the group's start plus j steps (the integer steps wrap, so this is the sum pixel by
    // pixel), and only the texel reads and the written depths go one pixel at a time.
    inline void pixels(int32_t x, int32_t n, int32_t ui, int32_t vi, int32_t us, int32_t vs)
    {
        uint32_t uj[LANES], vj[LANES];
        if constexpr (textured) {
            uj[0] = vj[0] = 0;
            for (int32_t j = 1; j < LANES; j++) {
                uj[j] = uj[j - 1] + (uint32_t)us;
                vj[j] = vj[j - 1] + (uint32_t)vs;
            }
        }
        uint16_t *out = line + x;
        for (int32_t base = 0; base < n; base += LANES) {
            const int32_t m = n - base < LANES ? n - base : LANES;
            int32_t S0[LANES], S1[LANES], S2[LANES], A[LANES], I[3][LANES];
            if constexpr (gouraud)
                for (int32_t j = 0; j < LANES; j++)
                    for (int32_t c = 0; c < 3; c++)
                        I[c][j] = asr((int32_t)((uint32_t)k[c] + kj[c][j]), 16);
            uint32_t texel[LANES], texelalpha[LANES];
            if constexpr (textured) {
                int32_t at[LANES], atalpha[LANES];
                for (int32_t j = 0; j < LANES; j++) {
                    const int32_t u = (int32_t)((uint32_t)ui + uj[j]),
                                  v = (int32_t)((uint32_t)vi + vj[j]);
                    at[j] = tex.index(wadd(u, o[j]), wadd(v, o[j]));
                    if constexpr (B == BINARY || B == ALPHA)
                        atalpha[j] = tex.index(u, v);
                }
                // every index is masked into the texture, so all lanes may be read
                for (int32_t j = 0; j < LANES; j++)
                    texel[j] = tex.raw(at[j]);
                if constexpr (B == BINARY || B == ALPHA)
                    for (int32_t j = 0; j < LANES; j++)
                        texelalpha[j] = tex.raw(atalpha[j]);
                ui = (int32_t)((uint32_t)ui + (uint32_t)LANES * (uint32_t)us);
                vi = (int32_t)((uint32_t)vi + (uint32_t)LANES * (uint32_t)vs);
            }
            for (int32_t j = 0; j < LANES; j++) {
                if constexpr (F == FLAT) {
                    S0[j] = flat[0];
                    S1[j] = flat[1];
                    S2[j] = flat[2];
                } else if constexpr (F == GOUR) {
                    S0[j] = I[0][j];
                    S1[j] = I[1][j];
                    S2[j] = I[2][j];
                } else {
                    int32_t T0, T1, T2;
                    Texels<Kind>::color(texel[j], T0, T1, T2);
                    if constexpr (F == MAP) {
                        S0[j] = asr(T0 * flat[0], 8);
                        S1[j] = asr(T1 * flat[1], 8);
                        S2[j] = asr(T2 * flat[2], 8);
                    } else if constexpr (intensity) {
                        const int32_t i = I[0][j] & 255;
                        S0[j] = asr(T0 * i, 8);
                        S1[j] = asr(T1 * i, 8);
                        S2[j] = asr(T2 * i, 8);
                    } else {
                        S0[j] = asr(T0 * I[0][j], 8);
                        S1[j] = asr(T1 * I[1][j], 8);
                        S2[j] = asr(T2 * I[2][j], 8);
                    }
                }
                if constexpr (B == ALPHA)
                    A[j] = asr(Texels<Kind>::alpha(texelalpha[j]) * alpha, 8);
                else
                    A[j] = alpha;
            }
            if constexpr (gouraud)
                for (int32_t c = 0; c < 3; c++)
                    k[c] = (int32_t)((uint32_t)k[c] + (uint32_t)LANES * (uint32_t)kstep[c]);
            bool drawn[LANES];
            if constexpr (B == BINARY) {
                // the depth steps by float addition, pixel after pixel
                for (int32_t j = 0; j < m; j++) {
                    drawn[j] = Texels<Kind>::alpha(texelalpha[j]) >= 128;
                    if (drawn[j])
                        zline[x + base + j] = zo_sys_ftou(z);
                    z += zstep;
                }
            }
            int32_t D0[LANES], D1[LANES], D2[LANES];
            if constexpr (reads) {
                uint16_t old[LANES] = {};
                if (m == LANES)
                    std::memcpy(old, out + base, sizeof old);
                else
                    for (int32_t j = 0; j < m; j++)
                        old[j] = out[base + j];
                for (int32_t j = 0; j < LANES; j++) {
                    D0[j] = ((old[j] >> 11) & 31) << 3;
                    D1[j] = ((old[j] >> 5) & 63) << 2;
                    D2[j] = (old[j] & 31) << 3;
                }
            }
            uint16_t pixel[LANES];
            for (int32_t j = 0; j < LANES; j++) {
                int32_t r, g, b;
                if constexpr (!reads) {
                    r = S0[j] + d0[j];
                    g = S1[j] + d1[j];
                    b = S2[j] + d0[j];
                } else if constexpr (B == TRANS || B == ALPHA) {
                    r = D0[j] + d0[j] + asr(A[j] * (S0[j] - D0[j]), 8);
                    g = D1[j] + d1[j] + asr(A[j] * (S1[j] - D1[j]), 8);
                    b = D2[j] + d0[j] + asr(A[j] * (S2[j] - D2[j]), 8);
                } else if constexpr (B == ADD) {
                    r = D0[j] + S0[j] + d0[j];
                    g = D1[j] + S1[j] + d1[j];
                    b = D2[j] + S2[j] + d0[j];
                } else if constexpr (B == SUB) {
                    r = D0[j] - S0[j] + d0[j];
                    g = D1[j] - S1[j] + d1[j];
                    b = D2[j] - S2[j] + d0[j];
                } else {
                    r = d0[j] + asr(D0[j] * S0[j], 7);
                    g = d1[j] + asr(D1[j] * S1[j], 7);
                    b = d0[j] + asr(D2[j] * S2[j], 7);
                }
                pixel[j] = pack(clamp255(r), clamp255(g), clamp255(b));
            }
            if constexpr (B == BINARY) {
                for (int32_t j = 0; j < m; j++)
                    if (drawn[j])
                        out[base + j] = pixel[j];
            } else if (m == LANES) {
                std::memcpy(out + base, pixel, sizeof pixel);
            } else {
                for (int32_t j = 0; j < m; j++)
                    out[base + j] = pixel[j];
            }
        }
    }

#if ZO_RENDER_LANES
    // The same as vectors of LANES lanes: every lane computes what the lane loops above
    // compute, in the same integer operations (wrapping sums, arithmetic shifts). The
    // stepping state lives in named vectors so it can stay in registers.

    // One group of m pixels (1 .. LANES) at out; steps the state past the group.
    template <bool Full>
    inline void grouplanes(Lanestate &st, uint16_t *out, int32_t *zat, int32_t m)
    {
        using namespace zo_render_lanes;
        vi S0, S1, S2, A = st.alpha, I0, I1, I2;
        if constexpr (gouraud) {
            I0 = (vi)st.c0 >> 16;
            I1 = (vi)st.c1 >> 16;
            I2 = (vi)st.c2 >> 16;
            st.c0 += st.cstep0;
            st.c1 += st.cstep1;
            st.c2 += st.cstep2;
        }
        vi texel, texelalpha;
        if constexpr (textured) {
            // every index is masked into the texture, so all lanes may be read
            const int32_t u0 = st.u[0], v0 = st.v[0];
            texel = tex.template lanes<Wide>((vi)(st.u + (vu)st.offset), (vi)(st.v + (vu)st.offset),
                                             u0, v0, st.us, st.vs);
            if constexpr (B == BINARY || B == ALPHA)
                texelalpha = tex.template lanes<Wide>((vi)st.u, (vi)st.v, u0, v0, st.us, st.vs);
            st.u += st.ustep;
            st.v += st.vstep;
        }
        if constexpr (F == FLAT) {
            S0 = st.flat0;
            S1 = st.flat1;
            S2 = st.flat2;
        } else if constexpr (F == GOUR) {
            S0 = I0;
            S1 = I1;
            S2 = I2;
        } else {
            vi T0, T1, T2;
            Texels<Kind>::color(texel, T0, T1, T2);
            // products in unsigned lanes: they wrap as the scalar ones do
            if constexpr (F == MAP) {
                S0 = (vi)((vu)T0 * (vu)st.flat0) >> 8;
                S1 = (vi)((vu)T1 * (vu)st.flat1) >> 8;
                S2 = (vi)((vu)T2 * (vu)st.flat2) >> 8;
            } else if constexpr (intensity) {
                const vu i = (vu)(I0 & 255);
                S0 = (vi)((vu)T0 * i) >> 8;
                S1 = (vi)((vu)T1 * i) >> 8;
                S2 = (vi)((vu)T2 * i) >> 8;
            } else {
                S0 = (vi)((vu)T0 * (vu)I0) >> 8;
                S1 = (vi)((vu)T1 * (vu)I1) >> 8;
                S2 = (vi)((vu)T2 * (vu)I2) >> 8;
            }
        }
        if constexpr (B == ALPHA)
            A = (vi)((vu)Texels<Kind>::alpha(texelalpha) * (vu)A) >> 8;
        vi drawn;
        if constexpr (B == BINARY) {
            drawn = Texels<Kind>::alpha(texelalpha) >= 128;
            // the depth steps by float addition, pixel after pixel
            const uint32_t mask = bits(drawn);
            for (int32_t j = 0; j < m; j++) {
                if (mask >> j & 1)
                    zline[*zat + j] = zo_sys_ftou(z);
                z += zstep;
            }
            *zat += m;
        }
        vh old = {};
        if (reads || B == BINARY) {
            if (Full) {
                old = loadh(out);
            } else {
                uint16_t part[LANES] = {};
                std::memcpy(part, out, (size_t)m * 2);
                std::memcpy(&old, part, sizeof old);
            }
        }
        vi r, g, b;
        blendchannels<B, reads, vu>(S0, S1, S2, A, st.dither0, st.dither1, old, r, g, b);
        vh pixel = packclamped(r, g, b);
        if constexpr (B == BINARY)
            pixel = __builtin_convertvector(drawn, vh) ? pixel : old;
        if (Full) {
            storeh(out, pixel);
        } else {
            uint16_t part[LANES];
            std::memcpy(part, &pixel, sizeof part);
            std::memcpy(out, part, (size_t)m * 2);
        }
    }

    // The lane constants of a run and the Gouraud colours of its first group.
    inline void startlanes(Lanestate &l) const
    {
        using namespace zo_render_lanes;
        static_assert(LANES == 8, "one vector per group");
        std::memcpy(&l.dither0, d0, sizeof l.dither0);
        std::memcpy(&l.dither1, d1, sizeof l.dither1);
        std::memcpy(&l.offset, o, sizeof l.offset);
        l.flat0 = splat(flat[0]);
        l.flat1 = splat(flat[1]);
        l.flat2 = splat(flat[2]);
        l.alpha = splat(alpha);
        if constexpr (gouraud) {
            groupcolors(l, (uint32_t)k[0], (uint32_t)k[1], (uint32_t)k[2]);
            l.cstep0 = splatu((uint32_t)LANES * (uint32_t)kstep[0]);
            l.cstep1 = splatu((uint32_t)LANES * (uint32_t)kstep[1]);
            l.cstep2 = splatu((uint32_t)LANES * (uint32_t)kstep[2]);
        }
    }

    // The Gouraud colours of a group whose first pixel's are k0, k1, k2.
    inline void groupcolors(Lanestate &l, uint32_t k0, uint32_t k1, uint32_t k2) const
    {
        using namespace zo_render_lanes;
        vu j0, j1, j2;
        std::memcpy(&j0, kj[0], sizeof j0);
        std::memcpy(&j1, kj[1], sizeof j1);
        std::memcpy(&j2, kj[2], sizeof j2);
        l.c0 = j0 + k0;
        l.c1 = j1 + k1;
        l.c2 = j2 + k2;
    }

    // The texture walk of a block from its first coordinates (ui, vi) and steps (us, vs).
    static inline void texturelanes(Lanestate &l, int32_t ui, int32_t vi, int32_t us, int32_t vs)
    {
        using namespace zo_render_lanes;
        l.u = splatu((uint32_t)ui) + (vu)ramp() * (uint32_t)us;
        l.v = splatu((uint32_t)vi) + (vu)ramp() * (uint32_t)vs;
        l.us = us;
        l.vs = vs;
        l.ustep = splatu((uint32_t)LANES * (uint32_t)us);
        l.vstep = splatu((uint32_t)LANES * (uint32_t)vs);
    }

    // A whole run of length pixels from x (its texture walk in blocks, when textured),
    // with the lane state held in locals from its first pixel to its last.
    inline void runlanes(int32_t x, int32_t length, Blocks *blocks)
    {
        Lanestate l; // locals the stores to the screen cannot alias
        startlanes(l);
        uint16_t *out = line + x;
        int32_t zat = x;
        int32_t done = 0;
#if ZO_RENDER_WINDOW
        Widestate wide;
        if constexpr (wideblocks)
            startwide(wide);
#endif
        while (done < length) {
            int32_t n = length - done;
            if constexpr (textured) {
                int32_t ui, vi, us, vs;
                n = blocks->next(n, ui, vi, us, vs);
                texturelanes(l, ui, vi, us, vs);
            }
            // blocks are whole groups but for the run's last
            int32_t base = 0;
#if ZO_RENDER_WINDOW
            if constexpr (wideblocks)
                if (n == 16 && wide.narrow && blockwide(l, wide, out + done))
                    base = 16;
#endif
            for (; base + LANES <= n; base += LANES)
                grouplanes<true>(l, out + done + base, &zat, LANES);
            if (base < n)
                grouplanes<false>(l, out + done + base, &zat, n - base);
            done += n;
        }
    }
#endif

#if ZO_RENDER_WINDOW
    // startrun on the 256-bit path's block walk for a run from dither column dx on a row of
    // dither row dy: the lane constants from the table, the lanes' own (for the blocks
    // drawn in groups) made only when such a block comes.
    inline void startrunwide(int32_t dy, int32_t dx)
    {
        column = dx;
        lanesfilled = false;
        rowlanes = &widelane::rowlanes(dy, dx);
    }

    // A run's constants for blockwide, from its dither and the flat tints and alpha.
    inline void startwide(Widestate &w) const
    {
        using C = sixteenlane::Pairchannels<Kind == ZO_RENDER_KIND12 ? ZO_RENDER_KIND12
                                                                     : ZO_RENDER_KIND16>;
        for (int32_t j = 0; j < 16; j++) {
            w.dither0[j] = (uint16_t)d0[j % LANES];
            w.dither1[j] = (uint16_t)d1[j % LANES];
        }
        const auto tint = [](int32_t c) { return c >= 0 && c <= 255; };
        w.narrow = (B == PLAIN || tint(alpha)) &&
                   (F == GOURMAP || (tint(flat[0]) && tint(flat[1]) && tint(flat[2])));
        w.tr = widelane::wh{} + (uint16_t)((uint32_t)flat[0] << C::redshift);
        w.tg = widelane::wh{} + (uint16_t)((uint32_t)flat[1] << C::greenshift);
        w.tb = widelane::wh{} + (uint16_t)flat[2];
        w.alpha2 = widelane::wh{} + (uint16_t)((uint32_t)alpha << 1);
        widelane::startmasks<C::kind>(w.masks);
        // read from memory where used, rather than made again block after block
        asm("" : "+m"(w.masks));
        for (int32_t j = 0; j < LANES; j++) {
            w.offseteven[j] = (uint32_t)o[(2 * j) % LANES];
            w.offsetodd[j] = (uint32_t)o[(2 * j + 1) % LANES] - (uint32_t)o[(2 * j) % LANES];
        }
    }

    // The texture block of sixteen pixels at out whose lane state l is that of its first
    // group, in 16-bit lanes; the state steps past the block. False, with nothing drawn or
    // stepped, when a Gouraud colour of the block lies outside 0 .. 255 (the translucent
    // blend tints by all three).
    inline bool blockwide(Lanestate &l, const Widestate &w, uint16_t *out)
    {
        using namespace zo_render_lanes;
        using C = sixteenlane::Pairchannels<Kind == ZO_RENDER_KIND12 ? ZO_RENDER_KIND12
                                                                     : ZO_RENDER_KIND16>;
        widelane::wh tr = w.tr, tg = w.tg, tb = w.tb;
        if constexpr (F == GOURMAP) {
            // the colours' integer parts over the block's two groups
            const vi c0 = (vi)l.c0 >> 16, n0 = (vi)(l.c0 + l.cstep0) >> 16;
            if constexpr (B == PLAIN) { // the red channel's intensity alone
                widelane::words(c0 & 255, n0 & 255, tb);
                tr = tb << C::redshift;
                tg = tb << C::greenshift;
            } else {
                const vi c1 = (vi)l.c1 >> 16, n1 = (vi)(l.c1 + l.cstep1) >> 16;
                const vi c2 = (vi)l.c2 >> 16, n2 = (vi)(l.c2 + l.cstep2) >> 16;
                if (!widelane::channels(c0 | n0 | c1, n1 | c2 | n2))
                    return false;
                widelane::words(c0, n0, tr);
                widelane::words(c1, n1, tg);
                widelane::words(c2, n2, tb);
                tr = tr << C::redshift;
                tg = tg << C::greenshift;
            }
            l.c0 += l.cstep0 + l.cstep0;
            l.c1 += l.cstep1 + l.cstep1;
            l.c2 += l.cstep2 + l.cstep2;
        }
        // every index is masked into the texture, so all lanes may be read
        const vu u1 = l.u + l.ustep, v1 = l.v + l.vstep;
        const vi t0 = tex.template lanes<Wide>((vi)(l.u + (vu)l.offset), (vi)(l.v + (vu)l.offset),
                                               (int32_t)l.u[0], (int32_t)l.v[0], l.us, l.vs);
        const vi t1 = tex.template lanes<Wide>((vi)(u1 + (vu)l.offset), (vi)(v1 + (vu)l.offset),
                                               (int32_t)u1[0], (int32_t)v1[0], l.us, l.vs);
        l.u = u1 + l.ustep;
        l.v = v1 + l.vstep;
        widelane::wh t;
        widelane::words(t0, t1, t);
        widelane::pixels<C::kind, B == TRANS>(t, tr, tg, tb, w.dither0, w.dither1, w.alpha2,
                                              w.masks, out);
        return true;
    }

    // The texel window of 16 columns on two rows of a block of n lanes (1 .. 16) whose
    // unoffset coordinates start at (u0, v0) and step by (us, vs), as aheadwide places a
    // whole block's: where every lane falls in it, true with the first texels of its two
    // rows (top, bottom), the first coordinates less the window's (windowu) and the same
    // for the rows shifted up by 16 (windowvhigh); else false.
    static inline bool shortwindow(int32_t u0, int32_t v0, int32_t us, int32_t vs, int32_t n,
                                   int32_t &top, int32_t &bottom, int32_t &windowu,
                                   int32_t &windowvhigh)
    {
        // coordinates and steps this small wrap in no lane's sum (see aheadsixteen)
        const bool small =
            ((((uint32_t)u0 + (1u << 30)) | ((uint32_t)v0 + (1u << 30))) < (1u << 31)) &&
            ((((uint32_t)us + (1u << 25)) | ((uint32_t)vs + (1u << 25))) < (1u << 26));
        if (!small)
            return false;
        const int32_t last = n - 1;
        const int32_t uend = u0 + us * last, vend = v0 + vs * last;
        const int32_t umin = us < 0 ? uend : u0, vmin = vs < 0 ? vend : v0;
        const int32_t umax = (us < 0 ? u0 : uend) + 32767, vmax = (vs < 0 ? v0 : vend) + 32767;
        const int32_t row = asr(vmin, 15) & 511, column = asr(umin, 15) & 511;
        const int32_t base = column > 512 - 16 ? 512 - 16 : column;
        const int32_t ufirst = asr(umin, 15), vfirst = asr(vmin, 15);
        if (asr(umax, 15) - ufirst + column - base > 15 || asr(vmax, 15) - vfirst > 1)
            return false;
        top = row * 512 + base;
        bottom = ((row + 1) & 511) * 512 + base;
        windowu = (int32_t)((uint32_t)u0 - (uint32_t)(ufirst - column + base) * 32768u);
        windowvhigh = (int32_t)(((uint32_t)v0 - (uint32_t)vfirst * 32768u) << 16);
        return true;
    }

    // A run of length pixels from x on the 256-bit path's block walk. While the tints and
    // alpha lie in 0 .. 255, each whole texture block whose lanes all fall in its texel
    // window (worked out ahead with its coordinates) is fetched sixteen lanes at once and
    // drawn in 16-bit lanes, the Gouraud colours of the even and odd lanes stepped apart
    // (a row whose colours all lie in 0 .. 255 checks none of its blocks); the other
    // blocks go by blockwide or in groups, and the run's last, shorter block in groups, as
    // runlanes draws them. Kept out of line (with everything it calls inlined), so the row
    // walk's four calls share one copy. The block loop holds its state in named vectors of
    // its own instruction set, so it stays in registers or is read from memory as it is.
    ZO_RENDER_WIDEFN __attribute__((noinline)) void runwide(int32_t x, int32_t length,
                                                            Blocks *blocks)
    {
        using namespace zo_render_lanes;
        using C = sixteenlane::Pairchannels<Kind == ZO_RENDER_KIND12 ? ZO_RENDER_KIND12
                                                                     : ZO_RENDER_KIND16>;
        // the blocks go in 16-bit lanes while the flat tints and alpha lie in 0 .. 255 (the
        // Gouraud colours are checked block by block), and the translucent blocks' blend
        // takes an alpha of 1 .. 255 (0 draws the screen's pixels dithered again)
        const auto tint = [](int32_t c) { return c >= 0 && c <= 255; };
        const bool narrow = (B == PLAIN || (alpha >= 1 && alpha <= 255)) &&
                            (F == GOURMAP || (tint(flat[0]) && tint(flat[1]) && tint(flat[2])));
        if (!narrow) {
            if (!lanesfilled)
                startrun(column);
            if constexpr (gouraud)
                startrow();
            runlanes(x, length, blocks);
            return;
        }
        // the lane state of the blocks drawn in groups (locals the stores to the screen
        // cannot alias), made when the first of them comes: most runs have none (nor need
        // the row's lane colours and the run's lane tables, made then too)
        Lanestate l;
        Widestate wide;
        bool lanesready = false;
        const auto fallback = [&]() {
            if (!lanesready) {
                if (!lanesfilled)
                    startrun(column);
                startwide(wide);
                if constexpr (gouraud)
                    startrow();
                startlanes(l);
            }
            lanesready = true;
        };
        const auto vector = [](const auto &v) ZO_RENDER_WIDELANEFN {
            __m256i r;
            static_assert(sizeof v == sizeof r, "a 256-bit vector");
            std::memcpy(&r, &v, sizeof r);
            return r;
        };
        // the lane constants: the even lanes' numbers, their sub-texel offsets and the odd
        // lanes' over them (for the rows, shifted up by 16), dither, alpha and masks
        const widelane::Rowlanes &lanes = *rowlanes;
        const __m256i evenlanes = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
        const __m256i offseteven = vector(lanes.offseteven), offsetodd = vector(lanes.offsetodd);
        const __m256i offsetevenhigh = vector(lanes.offsetevenhigh),
                      offsetoddhigh = vector(lanes.offsetoddhigh);
        const __m256i dither0 = vector(lanes.dither0), dither1 = vector(lanes.dither1);
        zo_trenderspanblend blend;
        if constexpr (B == TRANS)
            zo_render_spanblendshifted(blend, alpha, lanes.blend0, lanes.blend1);
        // made once: where registers run out the compiler reads them from where it keeps
        // them rather than making them again block after block
        const auto opaque = [](__m256i c) ZO_RENDER_WIDELANEFN {
            asm("" : "+x"(c));
            return c;
        };
        const __m256i even = opaque(evenlanes), sixteen = opaque(_mm256_set1_epi32(16));
        const __m256i redbits = opaque(_mm256_set1_epi16((short)C::redmask)),
                      greenbits = opaque(_mm256_set1_epi16((short)C::greenmask));
        const __m256i redpack = opaque(_mm256_set1_epi16((short)0xF800)),
                      greenpack = opaque(_mm256_set1_epi16(0x07E0));
        const __m256i lowbyte = opaque(_mm256_set1_epi16(0xFF)),
                      highbyte = opaque(_mm256_set1_epi16((short)0xFF00));
        // the flat tints (shifted as Pairchannels says)
        const __m256i flatr =
                          _mm256_set1_epi16((short)(uint16_t)((uint32_t)flat[0] << C::redshift)),
                      flatg =
                          _mm256_set1_epi16((short)(uint16_t)((uint32_t)flat[1] << C::greenshift)),
                      flatb = _mm256_set1_epi16((short)(uint16_t)flat[2]);
        // the colours of the block's even lanes, those of the odd lanes a step further, and
        // their steps over a block
        __m256i ce0 = _mm256_setzero_si256(), ce1 = ce0, ce2 = ce0;
        __m256i kstep0 = ce0, kstep1 = ce0, kstep2 = ce0, cblock0 = ce0, cblock1 = ce0,
                cblock2 = ce0;
        if constexpr (gouraud) {
            const __m256i evenstep0 = _mm256_mullo_epi32(even, _mm256_set1_epi32(kstep[0]));
            const __m256i evenstep1 = _mm256_mullo_epi32(even, _mm256_set1_epi32(kstep[1]));
            const __m256i evenstep2 = _mm256_mullo_epi32(even, _mm256_set1_epi32(kstep[2]));
            ce0 = _mm256_add_epi32(evenstep0, _mm256_set1_epi32(k[0]));
            ce1 = _mm256_add_epi32(evenstep1, _mm256_set1_epi32(k[1]));
            ce2 = _mm256_add_epi32(evenstep2, _mm256_set1_epi32(k[2]));
            kstep0 = _mm256_set1_epi32(kstep[0]);
            kstep1 = _mm256_set1_epi32(kstep[1]);
            kstep2 = _mm256_set1_epi32(kstep[2]);
            cblock0 = _mm256_set1_epi32((int32_t)(16u * (uint32_t)kstep[0]));
            cblock1 = _mm256_set1_epi32((int32_t)(16u * (uint32_t)kstep[1]));
            cblock2 = _mm256_set1_epi32((int32_t)(16u * (uint32_t)kstep[2]));
        }
        // the integer parts of a channel's colours, the even lanes' and the odd lanes', in
        // 16-bit lanes in lane order
        const auto highwords = [](__m256i e, __m256i step) ZO_RENDER_WIDELANEFN {
            return _mm256_blend_epi16(_mm256_srli_epi32(e, 16), _mm256_add_epi32(e, step), 0xAA);
        };
        const bool checked = F == GOURMAP && B != PLAIN && !colorsnarrow;
        // the tints of the block whose even lanes' colours are ce0, ce1, ce2 (shifted as
        // Pairchannels says); false where the translucent blend's colours of the lanes
        // whose bits are set in highbytes (the high byte of each) leave 0 .. 255
        // a row whose colours do not step (the same at every pixel) and whose blocks need
        // not check them keeps its blocks' tints, made once (steady)
        bool steady = false;
        __m256i steadyr = flatr, steadyg = flatg, steadyb = flatb;
        const auto tints = [&](__m256i &tr, __m256i &tg, __m256i &tb,
                               __m256i highbytes) ZO_RENDER_WIDELANEFN {
            tr = steadyr;
            tg = steadyg;
            tb = steadyb;
            if constexpr (F == GOURMAP) {
                if (steady)
                    return true;
                if constexpr (B == PLAIN) { // the red channel's intensity alone
                    tb = _mm256_and_si256(highwords(ce0, kstep0), lowbyte);
                    tr = _mm256_slli_epi16(tb, C::redshift);
                    tg = _mm256_slli_epi16(tb, C::greenshift);
                } else {
                    tr = highwords(ce0, kstep0);
                    tg = highwords(ce1, kstep1);
                    tb = highwords(ce2, kstep2);
                    if (checked) {
                        const __m256i all = _mm256_or_si256(_mm256_or_si256(tr, tg), tb);
                        if (!_mm256_testz_si256(all, highbytes))
                            return false;
                    }
                    tr = _mm256_slli_epi16(tr, C::redshift);
                    tg = _mm256_slli_epi16(tg, C::greenshift);
                }
            }
            return true;
        };
        if constexpr (F == GOURMAP) {
            if ((kstep[0] | kstep[1] | kstep[2]) == 0 && !checked) {
                tints(steadyr, steadyg, steadyb, highbyte);
                steady = true;
            }
        }
        const uint8_t *pixels = tex.pixels;
        // a block's lanes over its first coordinates (less the window's) by its steps: the
        // even lanes' (their numbers times the steps, plus their sub-texel offsets), and
        // the odd lanes' over the even lanes' (a step and their offsets' difference); the
        // rows' shifted up by 16. Made again only when a block's steps differ from the
        // block's before (never, along an affine stretch).
        struct Stepped {
            int32_t stepu, stepvhigh;
            __m256i evenu, evenv, oddu, oddv;
        };
        const auto stepped = [&](Stepped &t, int32_t stepu,
                                 int32_t stepvhigh) ZO_RENDER_WIDELANEFN {
            const __m256i su = _mm256_set1_epi32(stepu), sv = _mm256_set1_epi32(stepvhigh);
            t.stepu = stepu;
            t.stepvhigh = stepvhigh;
            t.evenu = _mm256_add_epi32(_mm256_mullo_epi32(even, su), offseteven);
            t.evenv = _mm256_add_epi32(_mm256_mullo_epi32(even, sv), offsetevenhigh);
            t.oddu = _mm256_add_epi32(su, offsetodd);
            t.oddv = _mm256_add_epi32(sv, offsetoddhigh);
        };
        // the sixteen pixels of a block whose lanes all fall in its texel window (the first
        // texels of its rows top and bottom, its first coordinates less the window's and
        // the rows' shifted up by 16, and its lanes by its steps), with tints tr, tg, tb,
        // over the pixels old (read by the translucent blend)
        const auto blockpixels = [&](int32_t top, int32_t bottom, int32_t windowu,
                                     int32_t windowvhigh, const Stepped &steps, __m256i tr,
                                     __m256i tg, __m256i tb, __m256i old) ZO_RENDER_WIDELANEFN {
            // the texels: the places of the even lanes, then the odd lanes' a step and an
            // offset further, each the column in bits 15 .. 18 and (shifted up by 16) the
            // row in the sign bit
            const __m256i eu = _mm256_add_epi32(_mm256_set1_epi32(windowu), steps.evenu);
            const __m256i ev = _mm256_add_epi32(_mm256_set1_epi32(windowvhigh), steps.evenv);
            const __m256i ou = _mm256_add_epi32(eu, steps.oddu);
            const __m256i ov = _mm256_add_epi32(ev, steps.oddv);
            const __m256i first =
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixels + 2 * (size_t)top));
            const __m256i second =
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixels + 2 * (size_t)bottom));
            // a lane takes the pair of texels holding its own (the column over 2) from the
            // row it needs; an odd column's texel is the pair's high half: the even lanes
            // shift by 16 for it, the odd lanes by 16 for an even column
            const __m256i pe = _mm256_srli_epi32(eu, 16), po = _mm256_srli_epi32(ou, 16);
            const __m256i evenpair = _mm256_castps_si256(
                _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(first, pe)),
                                 _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(second, pe)),
                                 _mm256_castsi256_ps(ev)));
            const __m256i oddpair = _mm256_castps_si256(
                _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(first, po)),
                                 _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(second, po)),
                                 _mm256_castsi256_ps(ov)));
            const __m256i low =
                _mm256_srlv_epi32(evenpair, _mm256_and_si256(_mm256_srli_epi32(eu, 11), sixteen));
            const __m256i high =
                _mm256_sllv_epi32(oddpair, _mm256_andnot_si256(_mm256_srli_epi32(ou, 11), sixteen));
            const __m256i t = _mm256_blend_epi16(low, high, 0xAA);
            // the pixels, as pairpixels and pairtrans make them
            __m256i r = _mm256_mulhi_epu16(_mm256_and_si256(t, redbits), tr);
            __m256i g = _mm256_mulhi_epu16(_mm256_and_si256(t, greenbits), tg);
            __m256i b = _mm256_mulhi_epu16(_mm256_slli_epi16(t, C::blueshift), tb);
            if constexpr (B == TRANS) {
                return zo_render_spanblendtrans(r, g, b, old, blend);
            } else {
                (void)old;
                r = _mm256_add_epi16(r, dither0);
                g = _mm256_add_epi16(g, dither1);
                b = _mm256_add_epi16(b, dither0);
            }
            return _mm256_or_si256(
                _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(r, 8), redpack),
                                _mm256_and_si256(_mm256_slli_epi16(g, 3), greenpack)),
                _mm256_srli_epi16(b, 3));
        };
        uint16_t *out = line + x;
        int32_t zat = x;
        int32_t done = 0;
        const Blocksahead &a = *blocks->store;
        // the run's last, shorter block: its texture walk and texel window, worked out as
        // soon as every whole block before it is (its divisions then overlap the blocks'
        // drawing rather than wait for it)
        struct {
            int32_t n, ui, vi, us, vs, top, bottom, windowu, windowvhigh;
            bool windowed;
        } last = {};
        bool lastready = false;
        // the lanes by the steps of the blocks drawn last (none yet: the steps of the first
        // block never match them)
        const __m256i none = _mm256_setzero_si256();
        Stepped steps = {0, 1, none, none, none, none};
        const auto lastahead = [&]() {
            last.n = blocks->next(length & 15, last.ui, last.vi, last.us, last.vs);
            last.windowed = shortwindow(last.ui, last.vi, last.us, last.vs, last.n, last.top,
                                        last.bottom, last.windowu, last.windowvhigh);
            lastready = true;
        };
        // the blocks from i up to end, which all fall in their texel windows with the steps
        // taken and need no check of their tints: made one after the other without a test
        // (Steady: their tints are made once)
        const auto uniformblocks = [&](auto steadiness, int32_t &i,
                                       int32_t end) ZO_RENDER_WIDELANEFN {
            constexpr bool Steady = decltype(steadiness)::value;
            for (; i < end; i++, done += 16) {
                __m256i tr = steadyr, tg = steadyg, tb = steadyb;
                if constexpr (!Steady)
                    tints(tr, tg, tb, highbyte);
                __m256i *at = reinterpret_cast<__m256i *>(out + done);
                const __m256i old = B == TRANS ? _mm256_loadu_si256(at) : _mm256_setzero_si256();
                _mm256_storeu_si256(at, blockpixels(a.top[i], a.bottom[i], a.windowu[i],
                                                    a.windowvhigh[i], steps, tr, tg, tb, old));
                if constexpr (gouraud && !Steady) {
                    ce0 = _mm256_add_epi32(ce0, cblock0);
                    ce1 = _mm256_add_epi32(ce1, cblock1);
                    ce2 = _mm256_add_epi32(ce2, cblock2);
                }
            }
        };
        while (length - done >= 16) {
            // the next blocks worked out ahead, as many as the run takes (held in locals:
            // the stores to the screen may alias the walk's counters)
            if (blocks->at == blocks->count) {
                const int32_t left = (length - done) / 16;
                blocks->aheadwide(left < Blocks::AHEAD ? left : Blocks::AHEAD);
            }
            const int32_t from = blocks->at, wanted = from + (length - done) / 16;
            const int32_t to = wanted < blocks->count ? wanted : blocks->count;
            const int32_t uniform = blocks->uniform;
            blocks->at = to;
            if (wanted <= blocks->count && (length & 15) != 0)
                lastahead();
            int32_t i = from;
            if (!checked && i < uniform) {
                if (a.stepu[i] != steps.stepu || a.stepvhigh[i] != steps.stepvhigh)
                    stepped(steps, a.stepu[i], a.stepvhigh[i]);
                const int32_t end = to < uniform ? to : uniform;
                if (steady || F != GOURMAP)
                    uniformblocks(std::true_type{}, i, end);
                else
                    uniformblocks(std::false_type{}, i, end);
            }
            for (; i < to; i++, done += 16) {
                __m256i tr, tg, tb;
                const bool inside = a.top[i] >= 0 && tints(tr, tg, tb, highbyte);
                if (__builtin_expect(inside, 1)) {
                    __m256i *at = reinterpret_cast<__m256i *>(out + done);
                    const __m256i old =
                        B == TRANS ? _mm256_loadu_si256(at) : _mm256_setzero_si256();
                    if (__builtin_expect(
                            a.stepu[i] != steps.stepu || a.stepvhigh[i] != steps.stepvhigh, 0))
                        stepped(steps, a.stepu[i], a.stepvhigh[i]);
                    _mm256_storeu_si256(at, blockpixels(a.top[i], a.bottom[i], a.windowu[i],
                                                        a.windowvhigh[i], steps, tr, tg, tb, old));
                } else {
                    fallback();
                    if constexpr (gouraud)
                        groupcolors(l, (uint32_t)_mm256_cvtsi256_si32(ce0),
                                    (uint32_t)_mm256_cvtsi256_si32(ce1),
                                    (uint32_t)_mm256_cvtsi256_si32(ce2));
                    texturelanes(l, a.firstu[i], a.firstv[i], a.stepu[i], a.stepv[i]);
                    if (!blockwide(l, wide, out + done)) {
                        grouplanes<true>(l, out + done, &zat, LANES);
                        grouplanes<true>(l, out + done + LANES, &zat, LANES);
                    }
                }
                if (gouraud && !steady) {
                    ce0 = _mm256_add_epi32(ce0, cblock0);
                    ce1 = _mm256_add_epi32(ce1, cblock1);
                    ce2 = _mm256_add_epi32(ce2, cblock2);
                }
            }
        }
        if (done < length) {
            // the run's last block, shorter than 16: where its lanes all fall in its texel
            // window, drawn as the whole blocks are, its pixels read and written under a
            // mask (the lanes past it work on whatever they find, and go nowhere)
            if (!lastready)
                lastahead();
            const int32_t n = last.n, ui = last.ui, vi = last.vi, us = last.us, vs = last.vs;
            const int32_t top = last.top, bottom = last.bottom, windowu = last.windowu,
                          windowvhigh = last.windowvhigh;
            __m256i tr, tg, tb;
            const __m256i wordlanes =
                _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
            const __m256i drawn = _mm256_cmpgt_epi16(_mm256_set1_epi16((short)n), wordlanes);
            if (last.windowed && tints(tr, tg, tb, _mm256_and_si256(highbyte, drawn))) {
                uint16_t *at = out + done;
                stepped(steps, us, (int32_t)((uint32_t)vs << 16));
                if (x + done + 16 <= rowpixels) {
                    // the sixteen pixels from its first lie in the row: read and written
                    // whole (cheaper than under a mask), those past it as they were
                    __m256i *whole = reinterpret_cast<__m256i *>(at);
                    const __m256i old = _mm256_loadu_si256(whole);
                    const __m256i pixel =
                        blockpixels(top, bottom, windowu, windowvhigh, steps, tr, tg, tb, old);
                    _mm256_storeu_si256(whole, _mm256_blendv_epi8(old, pixel, drawn));
                    return;
                }
                // the pixel pairs under a mask, the last pixel of an odd count on its own
                const __m256i pairs = _mm256_cmpgt_epi32(_mm256_set1_epi32(n >> 1),
                                                         _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
                __m256i old = _mm256_setzero_si256();
                if constexpr (B == TRANS) {
                    old = _mm256_maskload_epi32(reinterpret_cast<const int *>(at), pairs);
                    if (n & 1)
                        old = _mm256_blendv_epi8(
                            old, _mm256_set1_epi16((short)at[n - 1]),
                            _mm256_cmpeq_epi16(wordlanes, _mm256_set1_epi16((short)(n - 1))));
                }
                const __m256i pixel =
                    blockpixels(top, bottom, windowu, windowvhigh, steps, tr, tg, tb, old);
                _mm256_maskstore_epi32(reinterpret_cast<int *>(at), pairs, pixel);
                if (n & 1) {
                    alignas(32) uint16_t part[16];
                    _mm256_store_si256(reinterpret_cast<__m256i *>(part), pixel);
                    at[n - 1] = part[n - 1];
                }
                return;
            }
            fallback();
            if constexpr (gouraud)
                groupcolors(l, (uint32_t)_mm256_cvtsi256_si32(ce0),
                            (uint32_t)_mm256_cvtsi256_si32(ce1),
                            (uint32_t)_mm256_cvtsi256_si32(ce2));
            texturelanes(l, ui, vi, us, vs);
            int32_t base = 0;
            for (; base + LANES <= n; base += LANES)
                grouplanes<true>(l, out + done + base, &zat, LANES);
            if (base < n)
                grouplanes<false>(l, out + done + base, &zat, n - base);
        }
    }

    // Pixels xl .. xr - 1 of row y on the 256-bit path (arguments as rowsixteen's) with the
    // depth test folded into the fill as rowsixteen folds it: from the first pixel on the
    // screen, blocks of sixteen pixels whose depths lie in closed form and all pass are
    // tested, stored (by the blends that store them) and drawn as the run that starts
    // there, a stretch at a time; from the first block that does not wholly pass, the rest
    // of the row goes by the span query's runs, the first of them carrying on that run
    // when it starts where the blocks stopped. What the query and the run walk write, byte
    // for byte.
    inline void rowwide(int32_t y, int32_t xl, int32_t xr, float wl, const int32_t k0[3], float ul,
                        float vl, float gu, float gv, float gw, float dstart, float step,
                        Blocksahead *ahead, int32_t sizex)
    {
        using namespace zo_render_lanes;
        constexpr bool write = B == PLAIN;
        float d = dstart;
        int32_t x = xl;
        // pixels off the row pass nothing; the depth still advances across them
        for (; x < 0 && x < xr; x++)
            d += step;
        const int32_t last = xr - 1 >= sizex ? sizex - 1 : xr - 1;
        if (x > last)
            return;
        rowpixels = sizex;
        const int32_t off = x - xl;
        Blocks blocks(ul + gu * (float)off, vl + gv * (float)off, wl + gw * (float)off, gu, gv, gw,
                      ahead);
        startrunwide(y & 3, (2 * x) & 3);
        // the colours step linearly from x to last: all of them lie in 0 .. 255 when both
        // ends do (then no sum between wraps), and no block need check its own
        colorsnarrow = gouraud;
        if constexpr (gouraud)
            for (int32_t c = 0; c < 3; c++) {
                const int64_t from = wadd(k0[c], (int32_t)((uint32_t)kstep[c] * (uint32_t)off));
                const int64_t to = from + (int64_t)kstep[c] * (last - x);
                colorsnarrow =
                    colorsnarrow && from >= 0 && from < (256 << 16) && to >= 0 && to < (256 << 16);
            }
        // n pixels from x0 of the run the blocks walk
        const auto draw = [&](int32_t x0, int32_t n) {
            if constexpr (gouraud)
                for (int32_t c = 0; c < 3; c++)
                    k[c] = wadd(k0[c], (int32_t)((uint32_t)kstep[c] * (uint32_t)(x0 - xl)));
            runwide(x0, n, &blocks);
        };
        const vf lanes = __builtin_convertvector(ramp(), vf);
        int32_t gx = x;
        while (gx <= last) {
            float delta = 0.0f;
            const int32_t left = last - gx + 1;
            const int32_t n = zo_render_depthprogression(d, step, left, &delta);
            if (n < 16 && n < left)
                break;
            const int32_t groups = n / 16;
            // a shorter block ending the row right after the stretch lies in the same
            // closed form: tested once its blocks pass, it is drawn with them
            const int32_t tail = n == left ? n & 15 : 0;
            // the depths of the stretch step by whole blocks exactly (every sum lies on its
            // grid), each in 0 .. 2^31
            vf at0 = (d - vf{}) + lanes * (delta - vf{});
            vf at1 = at0 + (8.0f * delta - vf{});
            const vf by = 16.0f * delta - vf{};
            uint32_t *zrow = zline + gx;
            // the texture walk's sums of the first blocks that pass (as many as are worked
            // out ahead at once), made alongside (they start where the blocks worked out
            // ahead end)
            Blocks::f4 sum = {blocks.u, blocks.v, blocks.w, 0.0f};
            const Blocks::f4 sumstep = blocks.blockstep();
            float(*sums)[4] = ahead->sums;
            int32_t g = 0;
            // the first blocks, as many as are worked out ahead at once, with their sums;
            // the rest without
            const int32_t summed = groups < Blocks::AHEAD ? groups : Blocks::AHEAD;
            // the blocks of the stretch that pass, in order; a stretch at one depth (a row
            // parallel to the screen) converts it once (Level)
            const auto test = [&](auto level) ZO_RENDER_WIDELANEFN {
                constexpr bool Level = decltype(level)::value;
                __m256 f;
                std::memcpy(&f, &at0, sizeof f);
                const __m256i one = _mm256_cvttps_epi32(f);
                const auto passes = [&](uint32_t *z) ZO_RENDER_WIDELANEFN {
                    if constexpr (Level)
                        return widelane::depths<write>(z, one);
                    if (!widelane::depths<write>(z, at0, at1, 16))
                        return false;
                    at0 += by;
                    at1 += by;
                    return true;
                };
                bool passed = true;
                for (; g < summed; g++) {
                    // the next row's depths here, which the polygon's next row part most
                    // likely reads, come into the cache while this part is drawn
                    __builtin_prefetch(
                        (const void *)((uintptr_t)(zrow + 16 * g) + (size_t)sizex * 4));
                    if (!passes(zrow + 16 * g)) {
                        passed = false;
                        break;
                    }
                    sum += sumstep;
                    std::memcpy(sums[g], &sum, sizeof sum);
                }
                if (passed)
                    for (; g < groups; g++) {
                        __builtin_prefetch(
                            (const void *)((uintptr_t)(zrow + 16 * g) + (size_t)sizex * 4));
                        if (!passes(zrow + 16 * g))
                            break;
                    }
            };
            if (delta == 0.0f)
                test(std::true_type{});
            else
                test(std::false_type{});
            blocks.summed = g < Blocks::AHEAD ? g : Blocks::AHEAD;
            // the shorter block's sixteen depths lie in the row when it does not end it
            if (g == groups && tail > 0 &&
                widelane::depths<write>(zrow + 16 * g, at0, at1, tail, gx + 16 * g + 16 <= sizex)) {
                draw(gx, 16 * g + tail); // the row's last pixels all passed
                return;
            }
            if (g > 0)
                draw(gx, 16 * g);
            blocks.summed = 0;
            gx += 16 * g;
            d = d + (float)(16 * g) * delta;
            if (g < groups || tail > 0)
                break;
        }
        if (gx > last)
            return;
        const int32_t nbrun = zo_render_zbufferruns(y, gx, last, d, step, write);
        const int32_t *runs = ptr_trendersoft->zbufscan;
        for (int32_t run = 0; run < nbrun; run++) {
            const int32_t start = runs[2 * run], length = runs[2 * run + 1] - start + 1;
            if (start == gx && gx > x) { // the run the blocks drew goes on
                draw(start, length);
                continue;
            }
            const int32_t at = start - xl;
            if constexpr (gouraud)
                for (int32_t c = 0; c < 3; c++)
                    k[c] = wadd(k0[c], (int32_t)((uint32_t)kstep[c] * (uint32_t)at));
            startrunwide(y & 3, (2 * start) & 3);
            Blocks b(ul + gu * (float)at, vl + gv * (float)at, wl + gw * (float)at, gu, gv, gw,
                     ahead);
            runwide(start, length, &b);
        }
    }
#endif

#if ZO_RENDER_WINDOW
    // The lane constants of sixteen-lane blocks from the run's dither and offsets, and
    // the Gouraud colours of the current pixel with their steps over a block.
    ZO_RENDER_SIXTEENFN inline void startsixteen(sixteenlane::Block &s, sixteenlane::wu cstep[3])
    {
        using namespace sixteenlane;
        // lane j takes column (dx + j) & 3 of the dither and offset rows, as startrun
        // gives the groups (read from the rows themselves: a wide read of startrun's
        // narrow writes would wait for them)
        const wi lane = (wi{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15} + column) & 3;
        s.offset = pick4(bilinear, lane);
        s.dither0 = pick4(drb, lane);
        s.dither1 = pick4(dg, lane);
        s.flat0 = splat(flat[0]);
        s.flat1 = splat(flat[1]);
        s.flat2 = splat(flat[2]);
        s.alpha = splat(alpha);
        const auto tint = [](int32_t c) { return c >= 0 && c <= 255; };
        s.narrow = (B == PLAIN || (B == TRANS && tint(alpha))) &&
                   (F == GOURMAP || (tint(flat[0]) && tint(flat[1]) && tint(flat[2])));
        s.colorsnarrow = colorsnarrow;
        s.dither0h = __builtin_convertvector(s.dither0, wh);
        s.ditherrg = halves(s.dither0h, __builtin_convertvector(s.dither1, wh));
        s.flatrg =
            halves(__builtin_convertvector(s.flat0, wh), __builtin_convertvector(s.flat1, wh));
        s.flat2h = __builtin_convertvector(s.flat2, wh);
        s.alpharg = halves((wh{} + (uint16_t)alpha) << 1, (wh{} + (uint16_t)alpha) << 1);
        if constexpr (B == PLAIN || B == TRANS) {
            using C = Pairchannels<Kind>;
            s.dither0p = lowwords(s.dither0);
            s.dither1p = lowwords(s.dither1);
            s.flatrp = wp{} + (uint16_t)((uint32_t)flat[0] << C::redshift);
            s.flatgp = wp{} + (uint16_t)((uint32_t)flat[1] << C::greenshift);
            s.flatbp = wp{} + (uint16_t)flat[2];
            s.alphap = s.alpharg;
            s.redbits = opaque(wp{} + C::redmask);
            s.greenbits = opaque(wp{} + C::greenmask);
            s.redpack = opaque(wp{} + 0xF800);
            s.greenpack = opaque(wp{} + 0x07E0);
            s.fivebits = opaque(wp{} + 0xF8);
            s.sixbits = opaque(wp{} + 0xFC);
        }
        s.rowbit = opaque(wu{} + 32u);
        cstep[0] = cstep[1] = cstep[2] = wu{};
        if constexpr (gouraud) {
            const wu ramp = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
            s.c0 = (wi)((wu)splat(k[0]) + ramp * (uint32_t)kstep[0]);
            s.c1 = (wi)((wu)splat(k[1]) + ramp * (uint32_t)kstep[1]);
            s.c2 = (wi)((wu)splat(k[2]) + ramp * (uint32_t)kstep[2]);
            for (int32_t c = 0; c < 3; c++)
                cstep[c] = (wu)splat((int32_t)(16u * (uint32_t)kstep[c]));
        }
    }

    // The texels of the next texture block of the walk (left pixels remain in the run; a
    // block shorter than 16 is the run's last), each in the low half of its lane.
    ZO_RENDER_SIXTEENFN inline sixteenlane::wi blocktexels(const sixteenlane::Block &s,
                                                           Blocks *blocks, int32_t left)
    {
        using namespace sixteenlane;
        const wu ramp = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        const Blocksahead &a = *blocks->store;
        const int32_t i = blocks->nextsixteen(left);
        const wu us = ramp * (uint32_t)a.stepu[i] + (wu)s.offset,
                 vs = ramp * (uint32_t)a.stepv[i] + (wu)s.offset;
        if (a.top[i] >= 0) {
            // each lane's place in the window, in closed form: the column, and the row
            // (bit 15 of the row's coordinate) in bit 5, the bit that picks the row the
            // permutation reads
            const wu dc = (us + (uint32_t)a.windowu[i]) >> 15;
            const wu dr = (vs + (uint32_t)a.windowv[i]) >> 10;
            return window(tex.pixels, (wi)(dc | (dr & s.rowbit)), a.top[i], a.bottom[i]);
        }
        const wi tu = (wi)((us + (uint32_t)a.firstu[i]) >> 15) & 511;
        const wi tv = (wi)((vs + (uint32_t)a.firstv[i]) >> 15) & 511;
        return texels(tex.pixels, tu, tv, a.row[i], a.base[i]);
    }

    // The Gouraud colours step past a block.
    ZO_RENDER_SIXTEENFN inline void stepsixteen(sixteenlane::Block &s,
                                                const sixteenlane::wu cstep[3])
    {
        using namespace sixteenlane;
        if constexpr (gouraud) {
            s.c0 = (wi)((wu)s.c0 + cstep[0]);
            s.c1 = (wi)((wu)s.c1 + cstep[1]);
            s.c2 = (wi)((wu)s.c2 + cstep[2]);
        }
    }

    // The next count (1 .. 32) pixels of the walk at out (left pixels remain in the run,
    // at least count): two texture blocks, the second of them count - 16 pixels long when
    // shorter (the run's last), or, for 16 or fewer, one block. The pixels past count are
    // neither read nor written. The plain and translucent blends whose tints and alpha all
    // lie in 0 .. 255 draw both in one set of 16-bit lanes; the others block by block.
    ZO_RENDER_SIXTEENFN inline void blockpair(sixteenlane::Block &s, const sixteenlane::wu cstep[3],
                                              Blocks *blocks, int32_t left, uint16_t *out,
                                              int32_t count)
    {
        using namespace sixteenlane;
        const __mmask32 pixelmask = count >= 32 ? ~(__mmask32)0 : (__mmask32)((1u << count) - 1);
        const wi first = blocktexels(s, blocks, left);
        // a lone block's second half is never written: any texels do
        const wi second = count > 16 ? blocktexels(s, blocks, left - 16) : first;
        if constexpr (B == PLAIN || B == TRANS) {
            using C = Pairchannels<Kind>;
            bool narrow = s.narrow;
            wp tr = s.flatrp, tg = s.flatgp, tb = s.flatbp;
            wi c0, c1, c2; // the colours past both blocks
            if constexpr (F == GOURMAP) {
                // the colours' integer parts over both blocks
                const wi n0 = (wi)((wu)s.c0 + cstep[0]), n1 = (wi)((wu)s.c1 + cstep[1]),
                         n2 = (wi)((wu)s.c2 + cstep[2]);
                if constexpr (B == PLAIN) {
                    tb = highwords(s.c0, n0) & 255; // the red channel's intensity alone
                    tr = tb << C::redshift;
                    tg = tb << C::greenshift;
                } else {
                    tr = highwords(s.c0, n0);
                    tg = highwords(s.c1, n1);
                    tb = highwords(s.c2, n2);
                    if (!s.colorsnarrow) { // of the pixels drawn
                        const wp all = tr | tg | tb;
                        __m512i m;
                        std::memcpy(&m, &all, sizeof m);
                        narrow = narrow && _mm512_mask_test_epi16_mask(
                                               pixelmask, m, _mm512_set1_epi16((short)0xFF00)) == 0;
                    }
                    tr = tr << C::redshift;
                    tg = tg << C::greenshift;
                }
                c0 = count > 16 ? (wi)((wu)n0 + cstep[0]) : n0;
                c1 = count > 16 ? (wi)((wu)n1 + cstep[1]) : n1;
                c2 = count > 16 ? (wi)((wu)n2 + cstep[2]) : n2;
            }
            if (narrow) {
                const wp t = lowwords(first, second);
                wp pixel;
                if constexpr (B == PLAIN) {
                    pixel = pairpixels<Kind>(t, tr, tg, tb, s);
                } else {
                    wp old;
                    if (count >= 32) {
                        std::memcpy(&old, out, sizeof old);
                    } else {
                        const __m512i o = _mm512_maskz_loadu_epi16(pixelmask, out);
                        std::memcpy(&old, &o, sizeof old);
                    }
                    pixel = pairtrans<Kind>(t, tr, tg, tb, old, s);
                }
                if (count >= 32) {
                    std::memcpy(out, &pixel, sizeof pixel);
                } else {
                    __m512i p;
                    std::memcpy(&p, &pixel, sizeof p);
                    _mm512_mask_storeu_epi16(out, pixelmask, p);
                }
                if constexpr (F == GOURMAP) {
                    s.c0 = c0;
                    s.c1 = c1;
                    s.c2 = c2;
                }
                return;
            }
        }
        if (count >= 32) {
            sixteenlane::pixels<F, B, Kind>(first, s, out);
            stepsixteen(s, cstep);
            sixteenlane::pixels<F, B, Kind>(second, s, out + 16);
            stepsixteen(s, cstep);
            return;
        }
        // the blocks drawn whole through a copy of the pixels (read, where the blend reads
        // them, and written back under the mask)
        uint16_t part[32];
        __m512i copy = _mm512_maskz_loadu_epi16(pixelmask, out);
        std::memcpy(part, &copy, sizeof part);
        sixteenlane::pixels<F, B, Kind>(first, s, part);
        stepsixteen(s, cstep);
        if (count > 16) {
            sixteenlane::pixels<F, B, Kind>(second, s, part + 16);
            stepsixteen(s, cstep);
        }
        std::memcpy(&copy, part, sizeof part);
        _mm512_mask_storeu_epi16(out, pixelmask, copy);
    }

    // n whole texture blocks of the walk at out, then a shorter block of tail (0 .. 15)
    // pixels that ends the run (0: none), two blocks at a time.
    ZO_RENDER_SIXTEENFN inline void blockssixteen(sixteenlane::Block &s,
                                                  const sixteenlane::wu cstep[3], Blocks *blocks,
                                                  int32_t n, uint16_t *out, int32_t tail = 0)
    {
        const int32_t total = 16 * n + tail;
        int32_t i = 0;
        for (; i + 32 <= total; i += 32)
            blockpair(s, cstep, blocks, total - i, out + i, 32);
        if (i < total)
            blockpair(s, cstep, blocks, total - i, out + i, total - i);
    }

    // A textured run of length pixels from x: its whole texture blocks sixteen lanes at a
    // time, then its last part, if shorter, in groups.
    ZO_RENDER_SIXTEENFN inline void runsixteen(int32_t x, int32_t length, Blocks *blocks)
    {
        using namespace sixteenlane;
        Block s;
        wu cstep[3];
        startsixteen(s, cstep);
        uint16_t *out = line + x;
        const int32_t done = length & ~15;
        blockssixteen(s, cstep, blocks, length / 16, out);
        if (done < length) {
            if constexpr (gouraud)
                for (int32_t c = 0; c < 3; c++)
                    k[c] = (int32_t)((uint32_t)k[c] + (uint32_t)done * (uint32_t)kstep[c]);
            if (!lanesfilled)
                startrun(column);
            if constexpr (gouraud)
                startrow();
            runlanes(x + done, length - done, blocks);
        }
    }

    // Pixels xl .. xr - 1 of row y (depths from 512 / wl to 512 / wr, Gouraud colours from
    // k0, texture numerators from ul, vl, wl by gu, gv, gw) with the depth test folded into
    // the fill. From the first pixel on the screen, blocks of sixteen pixels whose depths
    // lie in closed form and all pass are tested, stored (by the blends that store them)
    // and drawn as the run that starts there, a stretch of blocks at a time; from the
    // first block that does not wholly pass, the rest of the row goes by the span query's
    // runs, the first of them carrying on that run's texture walk when it starts where the
    // blocks stopped. What the query and the run walk write, byte for byte.
    ZO_RENDER_SIXTEENFN inline void rowsixteen(int32_t y, int32_t xl, int32_t xr, float wl,
                                               float wr, const int32_t k0[3], float ul, float vl,
                                               float gu, float gv, float gw, Blocksahead *ahead,
                                               int32_t sizex)
    {
        using namespace sixteenlane;
        constexpr bool write = B == PLAIN;
        const float dstart = 512.0f / wl;
        const float step = (512.0f / wr - dstart) / (float)(xr - xl);
        float d = dstart;
        int32_t x = xl;
        // pixels off the row pass nothing; the depth still advances across them
        for (; x < 0 && x < xr; x++)
            d += step;
        const int32_t last = xr - 1 >= sizex ? sizex - 1 : xr - 1;
        if (x > last)
            return;
        const int32_t off = x - xl;
        Blocks blocks(ul + gu * (float)off, vl + gv * (float)off, wl + gw * (float)off, gu, gv, gw,
                      ahead);
        column = (2 * x) & 3;
        lanesfilled = false;
        colorsnarrow = gouraud;
        if constexpr (gouraud)
            for (int32_t c = 0; c < 3; c++) {
                k[c] = wadd(k0[c], (int32_t)((uint32_t)kstep[c] * (uint32_t)off));
                // the colours step linearly from x to last: all of them lie in 0 .. 255
                // when both ends do (then no sum between wraps)
                const int64_t from = k[c], to = from + (int64_t)kstep[c] * (last - x);
                colorsnarrow =
                    colorsnarrow && from >= 0 && from < (256 << 16) && to >= 0 && to < (256 << 16);
            }
        Block s;
        wu cstep[3];
        startsixteen(s, cstep);
        const wf lanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        int32_t gx = x;
        while (gx <= last) {
            float delta = 0.0f;
            const int32_t left = last - gx + 1;
            const int32_t n = zo_render_depthprogression(d, step, left, &delta);
            if (n < 16 && n < left)
                break;
            const int32_t groups = n / 16 < Blocks::AHEAD ? n / 16 : Blocks::AHEAD;
            // a shorter block ending the row right after the stretch lies in the same
            // closed form: tested once its blocks pass, it is worked out and drawn with them
            const int32_t tail = n == left && n / 16 < Blocks::AHEAD ? n & 15 : 0;
            // the depths of the stretch step by whole blocks exactly (every sum lies on
            // its grid), each in 0 .. 2^31
            wf at = (wf{} + d) + lanes * (wf{} + delta);
            const wf by = wf{} + 16.0f * delta;
            uint32_t *zrow = zline + gx;
            // the texture walk's sums of the blocks that pass, made alongside (they start
            // where the blocks worked out ahead end)
            Blocks::f4 sum = {blocks.u, blocks.v, blocks.w, 0.0f};
            const Blocks::f4 sumstep = blocks.blockstep();
            int32_t g = 0;
            for (; g < groups; g++, at += by) {
                const wi depth = __builtin_convertvector(at, wi);
                __m512i a, z;
                std::memcpy(&a, &depth, sizeof a);
                z = _mm512_loadu_si512(zrow + 16 * g);
                // the next row's depths and pixels here, which the polygon's next row part
                // most likely reads, come into the cache while this part is drawn (a
                // prefetch never faults, past the buffers' end included)
                prefetch(zrow + 16 * g, (size_t)sizex * 4);
                if (g & 1)
                    prefetch(line + gx + 16 * g, (size_t)sizex * 2);
                if (_mm512_cmple_epu32_mask(a, z) != 0xFFFF)
                    break;
                if (write)
                    _mm512_storeu_si512(zrow + 16 * g, a);
                sum = blocks.sumblock(sum, sumstep, g);
            }
            // the shorter block, when the whole ones passed: the same test under a mask
            bool tailed = false;
            if (g == groups && tail > 0) {
                const __mmask16 tailmask = (__mmask16)((1u << tail) - 1);
                const wi depth = __builtin_convertvector(at, wi);
                __m512i a;
                std::memcpy(&a, &depth, sizeof a);
                const __m512i z = _mm512_maskz_loadu_epi32(tailmask, zrow + 16 * g);
                tailed = _mm512_mask_cmple_epu32_mask(tailmask, a, z) == tailmask;
                if (write && tailed)
                    _mm512_mask_storeu_epi32(zrow + 16 * g, tailmask, a);
            }
            blocks.summed = g;
            if (tailed) { // the row's last pixels all passed
                blocks.tail = tail;
                blockssixteen(s, cstep, &blocks, groups, line + gx, tail);
                return;
            }
            blockssixteen(s, cstep, &blocks, g, line + gx);
            blocks.summed = 0;
            gx += 16 * g;
            d = d + (float)(16 * g) * delta;
            if (g < groups || tail > 0)
                break;
        }
        if (gx > last)
            return;
        const int32_t nbrun = zo_render_zbufferruns(y, gx, last, d, step, write);
        const int32_t *runs = ptr_trendersoft->zbufscan;
        for (int32_t run = 0; run < nbrun; run++) {
            const int32_t start = runs[2 * run], length = runs[2 * run + 1] - start + 1;
            const int32_t at = start - xl;
            if constexpr (gouraud)
                for (int32_t c = 0; c < 3; c++)
                    k[c] = wadd(k0[c], (int32_t)((uint32_t)kstep[c] * (uint32_t)at));
            if (start == gx && gx > x) { // the run the blocks drew goes on
                runsixteen(start, length, &blocks);
                continue;
            }
            column = (2 * start) & 3;
            lanesfilled = false;
            Blocks b(ul + gu * (float)at, vl + gv * (float)at, wl + gw * (float)at, gu, gv, gw,
                     ahead);
            runsixteen(start, length, &b);
        }
    }
#endif

    // A run of length pixels from x; a textured one walks its texture in blocks.
    inline void run(int32_t x, int32_t length, Blocks *blocks)
    {
#if ZO_RENDER_LANES
        if (Lanes) {
#if ZO_RENDER_WINDOW
            if constexpr (Wide16) {
                runsixteen(x, length, blocks);
                return;
            }
#endif
            runlanes(x, length, blocks);
            return;
        }
#endif
        if (!textured) {
            pixels(x, length, 0, 0, 0, 0);
            return;
        }
        for (int32_t done = 0; done < length;) {
            int32_t ui, vi, us, vs;
            const int32_t n = blocks->next(length - done, ui, vi, us, vs);
            pixels(x + done, n, ui, vi, us, vs);
            done += n;
        }
    }

    // The four pixels a run of the flat plain filler repeats from its first, at dither
    // column dx.
    inline void flatpixels(int32_t dx, uint16_t p[4]) const
    {
        for (int32_t i = 0; i < 4; i++) {
            const int32_t c = (dx + i) & 3;
            p[i] = pack(clamp255(flat[0] + drb[c]), clamp255(flat[1] + dg[c]),
                        clamp255(flat[2] + drb[c]));
        }
    }

    // A run of the flat plain filler repeats four pixels, one per dither column.
    inline void flatpattern(int32_t x, int32_t n, int32_t dx)
    {
        uint16_t p[4];
        flatpixels(dx, p);
        uint16_t *out = line + x;
        int32_t i = 0;
        if (n >= 16) {
            uint16_t sixteen[16];
            for (int32_t j = 0; j < 16; j++)
                sixteen[j] = p[j & 3];
            for (; i + 16 <= n; i += 16)
                std::memcpy(out + i, sixteen, sizeof sixteen);
        }
        for (; i < n; i++)
            out[i] = p[i & 3];
    }
};

#if ZO_RENDER_WINDOW
// zo_sys_ftoi of four lanes (toward zero, saturating, 0 for a value that is not a number),
// for the 256-bit path's row set-up.
static inline int32_t __attribute__((vector_size(16)))
widerowftoi(float __attribute__((vector_size(16))) x)
{
    typedef float f4 __attribute__((vector_size(16)));
    typedef int32_t i4 __attribute__((vector_size(16)));
    const i4 over = x >= 2147483648.0f, under = x < -2147483648.0f, nan = x != x;
    const f4 t = (over | under | nan) ? f4{} : x;
    const i4 v = __builtin_convertvector(t, i4);
    return over ? i4{} + INT32_MAX : (under ? i4{} + INT32_MIN : v);
}

// Whether every lane of d is 0.
ZO_RENDER_WIDELANEFN static inline bool widerowzero(int32_t __attribute__((vector_size(16))) d)
{
    __m128i m;
    std::memcpy(&m, &d, sizeof m);
    return _mm_testz_si128(m, m) != 0;
}

// Whether every lane of d lies in -2^27 .. 2^27 - 1 (then d times 16 fits 32 bits).
ZO_RENDER_WIDELANEFN static inline bool widerowsmall(int32_t __attribute__((vector_size(16))) d)
{
    typedef uint32_t u4 __attribute__((vector_size(16)));
    const u4 outside = ((u4)d + (1u << 27)) >> 28;
    __m128i m;
    std::memcpy(&m, &outside, sizeof m);
    return _mm_testz_si128(m, m) != 0;
}
#endif

template <Family F, Blend B, int Kind, bool Lanes, bool Wide = false, bool Wide16 = false>
static void fillrows()
{
    using W = Walk<F, B, Kind, Lanes, Wide, Wide16>;
    constexpr bool textured = W::textured, gouraud = W::gouraud;
    const zo_trenderpolygon *p = ptr_trenderpolygon;
    const zo_trendersoft *s = ptr_trendersoft;
    uint16_t *screen = zo_render_softscreen();
    const zo_trenderspanrow *table = (const zo_trenderspanrow *)ptr_teng3d->spanbuffer;
    if (!screen || !table || p->firstrow >= p->endrow)
        return;
    // the rows that test their depths in blocks need the z-buffer (the span query draws
    // nothing without it)
    if ((Wide16 || W::wideblocks) && !s->zbuffer)
        return;
    W walk;
    if (textured &&
        !walk.tex.take(p->material ? (const zo_trendertexture *)p->material->handle3d : nullptr))
        return;
    walk.flat[0] = zo_sys_ftoi(p->first[3]);
    walk.flat[1] = zo_sys_ftoi(p->first[4]);
    walk.flat[2] = zo_sys_ftoi(p->first[5]);
    walk.alpha = p->alpha;
    const int32_t first = p->firstrow < 0 ? 0 : p->firstrow;
    const int32_t end = p->endrow > s->sizey ? s->sizey : p->endrow;
    const int32_t last = end > s->nbedgerow ? s->nbedgerow : end;
    const int32_t(*bilinear)[4] =
        Kind == ZO_RENDER_KIND8 ? zo_render_bilinearmatrix8 : zo_render_bilinearmatrix32;
    const int32_t *runs = s->zbufscan;
    Blocksahead ahead;
    // the walk's dither rows, sub-texel offsets and screen and z-buffer rows of row y
    const auto startline = [&](int32_t y) {
        const int32_t dy = y & 3;
        walk.drb = zo_render_ditheringmatrix[0][dy];
        walk.dg = zo_render_ditheringmatrix[1][dy];
        walk.bilinear = bilinear[dy];
        walk.line = screen + (size_t)y * s->sizex;
        walk.zline = s->zbuffer + (size_t)y * s->sizex;
    };
    for (int32_t y = first; y < last; y++) {
        const zo_trenderspanrow *row = table + y;
        int32_t xl, xr;
        const int32_t l = rowends(row, xl, xr), r = 1 - l;
        if (xr - 1 < xl)
            continue;
        const float wl = row->w[l], wr = row->w[r];
        int32_t nbrun = 0;
        if constexpr (!Wide16 && !W::wideblocks) {
            nbrun = B == PLAIN ? zo_render_zbufferspan(xl, xr - 1, y, wl, wr)
                               : zo_render_zbufferspanreadonly(xl, xr - 1, y, wl, wr);
            if (nbrun == 0)
                continue;
        }
        const int32_t count = xr - xl + 1;
        int32_t k0[3] = {0, 0, 0};
#if ZO_RENDER_WINDOW
        if constexpr (W::wideblocks) {
            // four lanes to a vector, each lane the operation the other paths do alone: the
            // colours and the depth (lane 3) at both ends, the steps of the texture walk and
            // of the depth, and the colours' integer parts and steps
            typedef float f4 __attribute__((vector_size(16)));
            typedef int32_t i4 __attribute__((vector_size(16)));
            typedef double d4 __attribute__((vector_size(32)));
            const f4 left = f4{gouraud ? row->color[0][l] : 0.0f, gouraud ? row->color[1][l] : 0.0f,
                               gouraud ? row->color[2][l] : 0.0f, 512.0f} /
                            wl;
            const f4 right =
                f4{gouraud ? row->color[0][r] : 0.0f, gouraud ? row->color[1][r] : 0.0f,
                   gouraud ? row->color[2][r] : 0.0f, 512.0f} /
                wr;
            const float ul = row->u[l], vl = row->v[l], n = (float)count;
            const f4 steps = f4{row->u[r] - ul, row->v[r] - vl, wr - wl, right[3] - left[3]} /
                             f4{n, n, n, (float)(xr - xl)};
            if constexpr (gouraud) {
                const i4 channels = {-1, -1, -1, 0};
                const i4 k = widerowftoi(left), difference = widerowftoi(right - left) & channels;
                // the difference times 16 over the count, truncated: a double holds the
                // product and the quotient's rounding never reaches the next integer
                // (0 where the colours do not change along the row)
                i4 quotient = {0, 0, 0, 0};
                if (widerowsmall(difference)) {
                    if (!widerowzero(difference)) {
                        const d4 q = __builtin_convertvector(difference, d4) * 16.0 / (double)count;
                        quotient = __builtin_convertvector(q, i4);
                    }
                } else {
                    for (int32_t c = 0; c < 3; c++)
                        quotient[c] = (int32_t)(((int64_t)difference[c] * 16) / count);
                }
                for (int32_t c = 0; c < 3; c++) {
                    k0[c] = k[c];
                    walk.kstep[c] = asr(quotient[c], 4);
                }
            }
            startline(y);
            walk.rowwide(y, xl, xr, wl, k0, ul, vl, steps[0], steps[1], steps[2], left[3], steps[3],
                         &ahead, s->sizex);
            continue;
        }
#endif
        if (gouraud) {
            for (int32_t c = 0; c < 3; c++) {
                const float fl = row->color[c][l] / wl, fr = row->color[c][r] / wr;
                k0[c] = zo_sys_ftoi(fl);
                if (F == GOUR) {
                    walk.kstep[c] = zo_sys_ftoi((fr - fl) / (float)count);
                    continue;
                }
                // the difference times 16 over the count, truncated; in 32 bits where the
                // product fits (colours of the channel range take 2^28 at most), a
                // narrower and quicker division with the same quotient
                const int32_t difference = zo_sys_ftoi(fr - fl);
                const int32_t quotient = difference >= -(1 << 27) && difference < (1 << 27)
                                             ? difference * 16 / count
                                             : (int32_t)(((int64_t)difference * 16) / count);
                walk.kstep[c] = asr(quotient, 4);
            }
            // the sixteen-lane and block walks step the colours of the row's lanes when they
            // draw pixels in groups
            if (!Wide16 && !W::wideblocks)
                walk.startrow();
        }
        float ul = 0.0f, vl = 0.0f, gu = 0.0f, gv = 0.0f, gw = 0.0f;
        if (textured) {
            ul = row->u[l];
            vl = row->v[l];
            gu = (row->u[r] - ul) / (float)count;
            gv = (row->v[r] - vl) / (float)count;
            gw = (wr - wl) / (float)count;
        }
        float zl = 0.0f;
        if (B == BINARY) {
            zl = 512.0f / wl;
            walk.zstep = (512.0f / wr - zl) / (float)(xr - xl);
        }
        startline(y);
#if ZO_RENDER_WINDOW
        if constexpr (Wide16) {
            walk.rowsixteen(y, xl, xr, wl, wr, k0, ul, vl, gu, gv, gw, &ahead, s->sizex);
            continue;
        }
#endif
        for (int32_t run = 0; run < nbrun; run++) {
            const int32_t start = runs[2 * run], length = runs[2 * run + 1] - start + 1;
            const int32_t off = start - xl;
            const int32_t dx = (2 * start) & 3;
            if (F == FLAT && B == PLAIN) {
                walk.flatpattern(start, length, dx);
                continue;
            }
            walk.startrun(dx);
            if (gouraud)
                for (int32_t c = 0; c < 3; c++)
                    walk.k[c] = wadd(k0[c], (int32_t)((uint32_t)walk.kstep[c] * (uint32_t)off));
            if (B == BINARY)
                walk.z = zl + walk.zstep * (float)off;
            if (!textured) {
                walk.run(start, length, nullptr);
                continue;
            }
            Blocks blocks(ul + gu * (float)off, vl + gv * (float)off, wl + gw * (float)off, gu, gv,
                          gw, &ahead);
            walk.run(start, length, &blocks);
        }
    }
}

#if ZO_RENDER_LANES
typedef float f4 __attribute__((vector_size(16)));
typedef int32_t i4 __attribute__((vector_size(16)));
typedef uint32_t u4 __attribute__((vector_size(16)));

// zo_sys_ftoi of four lanes: toward zero, saturating, a value that is not a number 0.
static inline i4 ftoi4(f4 x)
{
    const i4 over = x >= 2147483648.0f, nan = x != x;
    f4 t = (over | nan) ? f4{} : x;
    t = t < -2147483648.0f ? f4{} - 2147483648.0f : t;
    const i4 v = __builtin_convertvector(t, i4);
    return over ? i4{} + INT32_MAX : v;
}

#define ZO_RENDER_FUSEDROWS fusedrows
#define ZO_RENDER_FUSEDFN
#include "engine/3d/render/zo_render_spanfused.h"
#if ZO_RENDER_WIDE
// the same for sixteen lanes: every function that passes their 512-bit vectors carries
// their instruction set
#define ZO_RENDER_FUSEDROWS fusedrowssixteen
#define ZO_RENDER_FUSEDFN ZO_RENDER_FN16
#include "engine/3d/render/zo_render_spanfused.h"
#endif
#endif

// The untextured and the 8-bit kind's fillers (name, family, blend, texture kind), a group
// to a file; the 512 x 512 kinds' fillers, whose row walks are the largest, one to a file
// (zo_render_span_<name>.cpp).
// clang-format off
#define SPAN_FILLERS_UNTEXTURED(X) \
    X(flat16, FLAT, PLAIN, NOKIND) \
    X(flattrans16, FLAT, TRANS, NOKIND) \
    X(flatadd16, FLAT, ADD, NOKIND) \
    X(flatsub16, FLAT, SUB, NOKIND) \
    X(flatmul16, FLAT, MUL, NOKIND) \
    X(gour16, GOUR, PLAIN, NOKIND) \
    X(gourtrans16, GOUR, TRANS, NOKIND) \
    X(gouradd16, GOUR, ADD, NOKIND) \
    X(goursub16, GOUR, SUB, NOKIND) \
    X(gourmul16, GOUR, MUL, NOKIND)
#define SPAN_FILLERS_MAP8(X) \
    X(map8, MAP, PLAIN, ZO_RENDER_KIND8) \
    X(maptrans8, MAP, TRANS, ZO_RENDER_KIND8) \
    X(mapadd8, MAP, ADD, ZO_RENDER_KIND8) \
    X(mapsub8, MAP, SUB, ZO_RENDER_KIND8) \
    X(mapmul8, MAP, MUL, ZO_RENDER_KIND8) \
    X(mapbinary8, MAP, BINARY, ZO_RENDER_KIND8) \
    X(mapalpha8, MAP, ALPHA, ZO_RENDER_KIND8)
#define SPAN_FILLERS_GOURMAP8(X) \
    X(gourmap8, GOURMAP, PLAIN, ZO_RENDER_KIND8) \
    X(gourmaptrans8, GOURMAP, TRANS, ZO_RENDER_KIND8) \
    X(gourmapadd8, GOURMAP, ADD, ZO_RENDER_KIND8) \
    X(gourmapsub8, GOURMAP, SUB, ZO_RENDER_KIND8) \
    X(gourmapmul8, GOURMAP, MUL, ZO_RENDER_KIND8) \
    X(gourmapbinary8, GOURMAP, BINARY, ZO_RENDER_KIND8) \
    X(gourmapalpha8, GOURMAP, ALPHA, ZO_RENDER_KIND8)
// clang-format on

#if ZO_RENDER_WIDE
template <Family F, Blend B, int Kind> ZO_RENDER_WIDEFN static void fillwide()
{
    fillrows<F, B, Kind, true, true>();
}
#endif

#if ZO_RENDER_WINDOW
// Textured families of the 16-bit kinds whose blends read no texel alpha draw whole
// blocks sixteen lanes at a time; the others as on the 256-bit path.
template <Family F, Blend B, int Kind>
constexpr bool sixteenlanes = (F == MAP || F == GOURMAP) && Kind != ZO_RENDER_KIND8 &&B
                                                                != BINARY &&B != ALPHA;

template <Family F, Blend B, int Kind>
__attribute__((target("avx2,avx512f,avx512bw"), flatten)) static void fillsixteen()
{
    fillrows<F, B, Kind, true, true, true>();
}
#endif

#if ZO_RENDER_WIDE
template <Family F, Blend B> ZO_RENDER_WIDEFN static void fusedwide()
{
    fusedrows<F, B, zo_render_lanes8>();
}

template <Family F, Blend B> ZO_RENDER_WIDEFN16 static void fusedwide16()
{
    fusedrowssixteen<F, B, zo_render_lanes16>();
}
#endif

template <Family F, Blend B, int Kind> static void fillbypath()
{
    constexpr bool fused = F == FLAT || F == GOUR;
    switch (zo_render_spanpath()) {
#if ZO_RENDER_WIDE
    case ZO_RENDER_SPANWIDE16:
        if constexpr (fused)
            fusedwide16<F, B>();
#if ZO_RENDER_WINDOW
        else if constexpr (sixteenlanes<F, B, Kind>)
            fillsixteen<F, B, Kind>();
#endif
        else
            fillwide<F, B, Kind>();
        return;
    case ZO_RENDER_SPANWIDE:
        if constexpr (fused)
            fusedwide<F, B>();
        else
            fillwide<F, B, Kind>();
        return;
#endif
#if ZO_RENDER_LANES
    case ZO_RENDER_SPANLANES:
        if constexpr (fused)
            fusedrows<F, B, zo_render_lanes8>();
        else
            fillrows<F, B, Kind, true>();
        return;
#endif
    default:
        fillrows<F, B, Kind, false>();
    }
}

// A filler of a list above, defined.
#define SPAN_DEFINE(name, family, blend, kind)                                                     \
    void zo_render_##name()                                                                        \
    {                                                                                              \
        fillbypath<family, blend, kind>();                                                         \
    }
