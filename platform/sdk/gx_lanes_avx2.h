// Lane steps shared by the graphics stand-in's 256-bit files (gx_raster_avx2.cpp,
// gx_box_avx2.cpp, gx_blit_avx2.cpp, gx_vertex_avx2.cpp and the 256-bit steps of
// gx_small_avx512.cpp): include only from files compiled for AVX2. Every step is static
// or in an unnamed namespace, so each file keeps its own copy.
#pragma once

#include <immintrin.h>

#include "platform/sdk/gx_lanes.h"
#include "platform/sdk/gx_raster.h"
#include "platform/sdk/gx_state.h"

typedef __m256i vint;
typedef __m256 vfloat;

LANESTEP vint ones()
{
    return _mm256_set1_epi32(-1);
}

LANESTEP vint notv(vint a)
{
    return _mm256_xor_si256(a, ones());
}

// The lanes below n (n <= 8), all ones.
LANESTEP vint lanesbelow(int32_t n)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Where depth a passes the test against the buffer's b, unsigned: less, or less or equal.
LANESTEP vint depthlessv(vint a, vint b)
{
    return notv(_mm256_cmpeq_epi32(_mm256_max_epu32(a, b), a));
}

LANESTEP vint depthlessequalv(vint a, vint b)
{
    return _mm256_cmpeq_epi32(_mm256_max_epu32(a, b), b);
}

namespace
{

// The operations gx_lanes.h's steps are made of, on 8 lanes.
struct gxlanes8 {
    typedef __m256i vint;
    typedef __m256 vfloat;
    enum { N = 8 };
    GX_LANEOPS(256)
    LANESTEP vint laneindex() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
    // a vector's live lanes: all ones in each live lane
    typedef __m256i mask;
    // the lanes of the n pixels left (all of them from n = 8 up)
    LANESTEP mask livebelow(int32_t n) { return n >= 8 ? ones() : lanesbelow(n); }
    LANESTEP bool none(mask live) { return _mm256_testz_si256(live, live); }
    // The 8 words of a frame row from p: a plain load when they lie inside the row
    // (inrow; lanes outside the span read words they leave as they are), else only the
    // live lanes.
    LANESTEP vint load(const uint32_t *p, mask live, bool inrow)
    {
        if (inrow)
            return _mm256_loadu_si256(reinterpret_cast<const vint *>(p));
        return _mm256_maskload_epi32(reinterpret_cast<const int *>(p), live);
    }
    // Writes the live lanes of v to the row from p: inside the row, the other lanes are
    // written back as old holds them (storeover: the words load read) or as store reads
    // them.
    LANESTEP void storeover(uint32_t *p, mask live, vint v, vint old, bool inrow)
    {
        if (inrow)
            _mm256_storeu_si256(reinterpret_cast<vint *>(p), _mm256_blendv_epi8(old, v, live));
        else
            _mm256_maskstore_epi32(reinterpret_cast<int *>(p), live, v);
    }
    LANESTEP void store(uint32_t *p, mask live, vint v, bool inrow)
    {
        storeover(p, live, v, inrow ? _mm256_loadu_si256(reinterpret_cast<const vint *>(p)) : v,
                  inrow);
    }
    // the live lanes where depth passes the test against the buffer's old: less, or less
    // or equal
    template <bool LEQUAL> LANESTEP mask depthpasses(mask live, vint depth, vint old)
    {
        return _mm256_and_si256(live,
                                LEQUAL ? depthlessequalv(depth, old) : depthlessv(depth, old));
    }
    // opaquewords' byte order and blendwords' alpha spread, in each 128-bit part
    LANESTEP vint opaqueorder()
    {
        return _mm256_setr_epi8(0, 8, 4, 12, 1, 9, 5, 12, 2, 10, 6, 12, 3, 11, 7, 12, 0, 8, 4, 12,
                                1, 9, 5, 12, 2, 10, 6, 12, 3, 11, 7, 12);
    }
    LANESTEP vint alphaspread()
    {
        return _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1,
                                3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    }
};

typedef gxlanework<gxlanes8> lanes8;

} // namespace

// a <op> b on signed 32-bit lanes, all ones where true.
LANESTEP vint comparev(GXCompare c, vint a, vint b)
{
    switch (c) {
    case GX_NEVER:
        return _mm256_setzero_si256();
    case GX_LESS:
        return _mm256_cmpgt_epi32(b, a);
    case GX_EQUAL:
        return _mm256_cmpeq_epi32(a, b);
    case GX_LEQUAL:
        return notv(_mm256_cmpgt_epi32(a, b));
    case GX_GREATER:
        return _mm256_cmpgt_epi32(a, b);
    case GX_NEQUAL:
        return notv(_mm256_cmpeq_epi32(a, b));
    case GX_GEQUAL:
        return notv(_mm256_cmpgt_epi32(b, a));
    default:
        return ones();
    }
}

// The same on unsigned lanes (the depth buffer's words).
LANESTEP vint compareunsigned(GXCompare c, vint a, vint b)
{
    const vint sign = _mm256_set1_epi32(int32_t(0x80000000u));
    return comparev(c, _mm256_xor_si256(a, sign), _mm256_xor_si256(b, sign));
}

LANESTEP vint clamp255v(vint v)
{
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

// gxtochannel on each lane.
LANESTEP vint tochannelv(vfloat v)
{
    return clamp255v(lanes8::unclampedchannel(v));
}

// gxtodepth on each lane (gx_lanes.h).
LANESTEP vint todepthv(vfloat zf)
{
    return lanes8::todepth(zf);
}

// The state's alpha test on alpha lanes a (0..255), all ones where it passes.
LANESTEP vint alphapassesv(const gxrasterstate &st, vint a)
{
    const vint p0 = comparev(st.alphacomp[0], a, _mm256_set1_epi32(st.alpharef[0]));
    const vint p1 = comparev(st.alphacomp[1], a, _mm256_set1_epi32(st.alpharef[1]));
    switch (st.alphaop) {
    case GX_AOP_AND:
        return _mm256_and_si256(p0, p1);
    case GX_AOP_OR:
        return _mm256_or_si256(p0, p1);
    case GX_AOP_XOR:
        return _mm256_xor_si256(p0, p1);
    default:
        return notv(_mm256_xor_si256(p0, p1));
    }
}

// A step's texels src tinted by the multipliers rb, ag (when TINT), alpha tested and
// blended into the 8 frame words from p in the live lanes. Inside the frame row (inrow)
// each word is read once and the lanes not drawn are written back as they were read;
// past it only the live lanes are touched.
template <bool TINT, gxblendkind BLEND>
LANESTEP void drawstep(const gxrasterstate &st, uint32_t *p, vint live, vint src, vint rb, vint ag,
                       bool inrow)
{
    if (TINT)
        src = lanes8::tint(src, rb, ag);
    if (st.alphatest) {
        live = _mm256_and_si256(live, alphapassesv(st, _mm256_srli_epi32(src, 24)));
        if (_mm256_testz_si256(live, live))
            return;
    }
    if (!inrow) {
        int *q = reinterpret_cast<int *>(p);
        const vint d =
            BLEND != GXBLEND_NONE ? _mm256_maskload_epi32(q, live) : _mm256_setzero_si256();
        _mm256_maskstore_epi32(q, live, lanes8::blendwords<BLEND>(src, d));
        return;
    }
    vint *q = reinterpret_cast<vint *>(p);
    const vint d = _mm256_loadu_si256(q);
    _mm256_storeu_si256(q, _mm256_blendv_epi8(d, lanes8::blendwords<BLEND>(src, d), live));
}

// A small triangle's box of width x height pixels from (x0, y0) (edges e) walked in
// vectors of R = 8 / L rows of L pixels, piece r of a vector in lanes r L .. r L + L - 1
// (two vectors a row when HALVES is 2, L being 8). At the first vector with pixels
// inside, shader.set takes the triangle's gradients; then, for each vector with pixels
// inside, shade(inside, w1, w2, c, z, used): the lanes inside (bit i for lane i), the
// edge values 1 and 2 with their biases' removal undone, each piece's first frame word
// and depth word (the frame's when depth is false) and the pieces with pixels inside
// (bit r for piece r; an empty piece points where the first used one does).
template <int L, int HALVES, class SHADER, class SHADE>
LANESTEP void gxsmallwalk(const gxcorner &v0, const gxcorner &v1, const gxcorner &v2, int64_t area,
                          const gxsmalledges &e, int32_t x0, int32_t y0, int32_t width,
                          int32_t height, bool depth, SHADER &shader, SHADE shade)
{
    constexpr int R = 8 / L;
    const vint lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const vint column = _mm256_and_si256(lane, _mm256_set1_epi32(L - 1));
    const vint row = _mm256_srli_epi32(lane, L == 8 ? 3 : L == 4 ? 2 : 1);
    vint u[3], groupdown[3], half[3], bias[3];
#pragma GCC unroll 3
    for (int k = 0; k < 3; k++) {
        u[k] = _mm256_add_epi32(
            _mm256_set1_epi32(e.u[k]),
            _mm256_add_epi32(_mm256_mullo_epi32(column, _mm256_set1_epi32(e.step[k])),
                             _mm256_mullo_epi32(row, _mm256_set1_epi32(e.down[k]))));
        groupdown[k] = _mm256_set1_epi32(e.down[k] * R);
        half[k] = _mm256_set1_epi32(e.step[k] * 8);
        bias[k] = _mm256_set1_epi32(e.bias[k]);
    }
    // the lanes of the box's columns (the first half's, HALVES being 2), bit i for lane i
    const uint32_t columns = ((1u << (width < L ? width : L)) - 1) * (L == 8   ? 1
                                                                      : L == 4 ? 0x11
                                                                               : 0x55);
    const uint32_t highcolumns = HALVES == 2 ? (1u << (width - 8)) - 1 : 0;
    bool ready = false; // set up at the first vector with pixels inside
    for (int32_t top = 0; top < height; top += R) {
        const vint u0 = u[0], u1 = u[1], u2 = u[2];
#pragma GCC unroll 3
        for (int k = 0; k < 3; k++)
            u[k] = _mm256_add_epi32(u[k], groupdown[k]);
        // the lanes of the box's rows, inside where none of the three is negative
        const int32_t rows = height - top < R ? height - top : R;
        const uint32_t inbox = columns & ((1u << (rows * L)) - 1);
        const uint32_t inside = ~uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(
                                    _mm256_or_si256(_mm256_or_si256(u0, u1), u2)))) &
                                inbox;
        vint hu1, hu2;
        uint32_t highinside = 0;
        if (HALVES == 2) {
            const vint hu0 = _mm256_add_epi32(u0, half[0]);
            hu1 = _mm256_add_epi32(u1, half[1]);
            hu2 = _mm256_add_epi32(u2, half[2]);
            highinside = ~uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(
                             _mm256_or_si256(_mm256_or_si256(hu0, hu1), hu2)))) &
                         highcolumns;
        }
        if (!inside && !highinside)
            continue;
        gxsetonce(shader, &ready, v0, v1, v2, area);
        uint32_t used = 0;
        for (int r = 0; r < R; r++)
            used |= uint32_t(((inside | highinside) >> (r * L)) & ((1u << L) - 1) ? 1 : 0) << r;
        uint32_t *c[R], *z[R];
        const int32_t first = __builtin_ctz(used);
        for (int r = 0; r < R; r++) {
            const uint32_t y = uint32_t(y0 + top + ((used >> r) & 1 ? r : first));
            c[r] = gx_framecolourrow(y) + x0;
            z[r] = depth ? gx_framedepthrow(y) + x0 : c[r];
        }
        if (inside)
            shade(inside, _mm256_add_epi32(u1, bias[1]), _mm256_add_epi32(u2, bias[2]), c, z, used);
        if (HALVES == 2 && highinside) {
            uint32_t *hc[1] = {c[0] + 8}, *hz[1] = {z[0] + 8};
            shade(highinside, _mm256_add_epi32(hu1, bias[1]), _mm256_add_epi32(hu2, bias[2]), hc,
                  hz, 1u);
        }
    }
}
