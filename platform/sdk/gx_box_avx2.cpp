// The graphics stand-in's small triangles: a triangle whose bounding box is at most 16
// pixels wide, set up and drawn whole with 256-bit vectors (this file is compiled for
// AVX2, without fused multiply-add, and called only on processors that have it). The
// box is walked in vectors of 8 lanes: a box of 2 pixels or fewer a row takes four rows
// to a vector, one of 4 or fewer two, one of 8 or fewer one and a wider one two vectors a
// row. A lane's three edge values give its coverage (the top-left rule as a bias) and
// two of them its interpolation, every pixel worked out with the plain span's
// arithmetic (gx_raster.cpp) in the same order and with the same roundings, so the
// bytes are those of the rows drawn through gx_spanrows. Where the processor has AVX-512
// the same boxes take its masked steps (gx_small_avx512.cpp).
#include "platform/sdk/gx_raster.h"
#include "platform/sdk/gx_state.h"

#if defined(__x86_64__) && defined(__AVX2__)

#include "platform/sdk/gx_lanes_avx2.h"

namespace
{

enum {
    SUBPIXEL = 16,
    // corners further from the box than this (in 1/16 pixel) take the general path: an
    // edge value at a pixel of the box is then below 2^29 in size
    NEAR = 1 << 13
};

// A vector holds R = 8 / L pieces of L pixels, piece r in lanes r L .. r L + L - 1, each
// from its own row. p holds each piece's first word; an empty piece (no bit in used)
// points where another does and is read but never written.

// The pieces' words. Inside the frame row (inrow: the pieces end before the row does)
// whole pieces are read; else only the live lanes, the others reading as 0.
template <int L> LANESTEP vint loadpieces(uint32_t *const *p, vint live, bool inrow)
{
    if (!inrow) {
        alignas(32) int32_t lane[8], mask[8];
        _mm256_store_si256(reinterpret_cast<vint *>(mask), live);
        for (int i = 0; i < 8; i++)
            lane[i] = mask[i] ? int32_t(p[i / L][i % L]) : 0;
        return _mm256_load_si256(reinterpret_cast<const vint *>(lane));
    }
    if (L == 8)
        return _mm256_loadu_si256(reinterpret_cast<const vint *>(p[0]));
    if (L == 4)
        return _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p[0]))),
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(p[1])), 1);
    const __m128i low =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p[0])),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p[1])));
    const __m128i high =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p[2])),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p[3])));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Writes the live lanes of v to the pieces with a bit in used (bit r: piece r); inside
// the row the other lanes of those pieces are written back as old holds them.
template <int L>
LANESTEP void storepieces(uint32_t *const *p, uint32_t used, vint live, vint v, vint old,
                          bool inrow)
{
    if (!inrow) {
        alignas(32) int32_t lane[8], mask[8];
        _mm256_store_si256(reinterpret_cast<vint *>(mask), live);
        _mm256_store_si256(reinterpret_cast<vint *>(lane), v);
        for (int i = 0; i < 8; i++)
            if (mask[i])
                p[i / L][i % L] = uint32_t(lane[i]);
        return;
    }
    const vint w = _mm256_blendv_epi8(old, v, live);
    if (L == 8) {
        _mm256_storeu_si256(reinterpret_cast<vint *>(p[0]), w);
        return;
    }
    const __m128i low = _mm256_castsi256_si128(w), high = _mm256_extracti128_si256(w, 1);
    if (L == 4) {
        if (used & 1)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(p[0]), low);
        if (used & 2)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(p[1]), high);
        return;
    }
    if (used & 1)
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p[0]), low);
    if (used & 2)
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p[1]), _mm_unpackhi_epi64(low, low));
    if (used & 4)
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p[2]), high);
    if (used & 8)
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p[3]), _mm_unpackhi_epi64(high, high));
}

// What the triangle's pixels share, as vectors: its interpolation from the corners.
template <bool AFFINE, gxsmalldepth DEPTH> struct smallshader : gxlaneshader<gxlanes8, AFFINE> {
    static constexpr bool ZTEST = DEPTH != GXSMALLDEPTH_NONE;

    // The pixels of live whose edge values (less their biases' removal: w1, w2 hold
    // them whole) are w1, w2, in the pieces c (frame) and z (depth).
    template <int L>
    inline __attribute__((always_inline)) void shade(const gxrasterstate &st, vint live, vint w1,
                                                     vint w2, uint32_t *const *c,
                                                     uint32_t *const *z, uint32_t used, bool inrow)
    {
        // relative to vertex 0, as the plain span
        const vfloat b1 = this->weight(w1);
        const vfloat b2 = this->weight(w2);
        if (ZTEST && (DEPTH != GXSMALLDEPTH_ANY || st.ztest)) {
            const vint depth = todepthv(this->depthat(b1, b2));
            const vint old = loadpieces<L>(z, live, inrow);
            // with no alpha test a depth test before the texture stage and one after it
            // pass the same pixels
            const vint pass = DEPTH == GXSMALLDEPTH_LEQUAL ? depthlessequalv(depth, old)
                              : DEPTH == GXSMALLDEPTH_LESS
                                  ? depthlessv(depth, old)
                                  : compareunsigned(st.zfunction, depth, old);
            live = _mm256_and_si256(live, pass);
            if (DEPTH != GXSMALLDEPTH_ANY || st.zupdate)
                storepieces<L>(z, used, live, depth, old, inrow);
        }
        if (DEPTH == GXSMALLDEPTH_ANY && !st.colourupdate)
            return;
        const vint src = this->words(b1, b2);
        const vint old = inrow ? loadpieces<L>(c, live, true) : _mm256_setzero_si256();
        storepieces<L>(c, used, live, src, old, inrow);
    }
};

// The box of width x height pixels from (x0, y0) in vectors of R = 8 / L rows of L
// pixels (two vectors a row when HALVES is 2, L being 8).
template <int L, int HALVES, bool AFFINE, gxsmalldepth DEPTH>
void smalltriangle(const gxrasterstate &st, const gxcorner &v0, const gxcorner &v1,
                   const gxcorner &v2, int64_t area, const gxsmalledges &e, int32_t x0, int32_t y0,
                   int32_t width, int32_t height)
{
    const bool inrow = x0 + L * HALVES <= GX_MAX_EFB_WIDTH;
    const vint lanebit =
        _mm256_sllv_epi32(_mm256_set1_epi32(1), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    smallshader<AFFINE, DEPTH> shader;
    gxsmallwalk<L, HALVES>(
        v0, v1, v2, area, e, x0, y0, width, height, DEPTH != GXSMALLDEPTH_NONE && st.ztest, shader,
        [&](uint32_t inside, vint w1, vint w2, uint32_t *const *c, uint32_t *const *z,
            uint32_t used) __attribute__((always_inline)) {
            const vint live = _mm256_cmpeq_epi32(
                _mm256_and_si256(_mm256_set1_epi32(int32_t(inside)), lanebit), lanebit);
            shader.template shade<L>(st, live, w1, w2, c, z, used, inrow);
        });
}

// by the box's width (up to 2, 4, 8 and 16 pixels), then affine, then depth form
#define ZO_SMALL_DEPTHS(L, HALVES, AFFINE)                                                         \
    {                                                                                              \
        smalltriangle<L, HALVES, AFFINE, GXSMALLDEPTH_NONE>,                                       \
            smalltriangle<L, HALVES, AFFINE, GXSMALLDEPTH_LESS>,                                   \
            smalltriangle<L, HALVES, AFFINE, GXSMALLDEPTH_LEQUAL>,                                 \
            smalltriangle<L, HALVES, AFFINE, GXSMALLDEPTH_ANY>                                     \
    }
#define ZO_SMALL_KIND(L, HALVES)                                                                   \
    {                                                                                              \
        ZO_SMALL_DEPTHS(L, HALVES, false), ZO_SMALL_DEPTHS(L, HALVES, true)                        \
    }
const gxsmallfunction kSmall[4][2][4] = {ZO_SMALL_KIND(2, 1), ZO_SMALL_KIND(4, 1),
                                         ZO_SMALL_KIND(8, 1), ZO_SMALL_KIND(8, 2)};
#undef ZO_SMALL_KIND
#undef ZO_SMALL_DEPTHS

// The AVX-512 small triangles where the processor has them, asked at the first small
// triangle (this file's code runs only on processors with AVX2; gx_small_avx512.cpp's
// only on those with AVX-512).
inline __attribute__((always_inline)) const gxsmallkernels *masked512()
{
    static const gxsmallkernels *const kernels =
        gx_cpuavx512() && __builtin_cpu_supports("avx512vl") ? gx_small512kernels() : nullptr;
    return kernels;
}

// The depth form a state takes: the usual tests with their write and the colour
// written at compile time, the rest as the state says.
gxsmalldepth smalldepthof(const gxrasterstate &st)
{
    if (!st.ztest)
        return st.colourupdate ? GXSMALLDEPTH_NONE : GXSMALLDEPTH_ANY;
    if (!st.zupdate || !st.colourupdate)
        return GXSMALLDEPTH_ANY;
    return st.zfunction == GX_LEQUAL ? GXSMALLDEPTH_LEQUAL
           : st.zfunction == GX_LESS ? GXSMALLDEPTH_LESS
                                     : GXSMALLDEPTH_ANY;
}

// Edge k from corner (px, py) to (qx, qy), the corners taken from the box's first pixel
// centre.
inline void setedge(gxsmalledges *e, int k, int32_t px, int32_t py, int32_t qx, int32_t qy)
{
    const int32_t dx = qx - px, dy = qy - py;
    // 0 on a top or left edge (dy < 0, or dy == 0 and dx > 0), else 1; worked out without
    // branches, as the edges' directions follow no pattern
    e->bias[k] = 1 - (int32_t(dy < 0) | (int32_t(dy == 0) & int32_t(dx > 0)));
    e->u[k] = dy * px - dx * py - e->bias[k];
    e->step[k] = -dy * SUBPIXEL;
    e->down[k] = dx * SUBPIXEL;
}

} // namespace

bool gx_smalltrianglewide(const gxrasterstate &st, const gxcorner &v0, const gxcorner &v1,
                          const gxcorner &v2, int64_t area, int32_t x0, int32_t y0, int32_t x1,
                          int32_t y1)
{
    const int32_t width = x1 - x0, height = y1 - y0;
    if (!gx_smalldraws(st) || width < 1 || width > 16 || height < 1)
        return false;
    // a read-only depth test at one depth answers for a whole pending row at once
    if (st.ztest && !st.zupdate && v1.z == v0.z && v2.z == v0.z)
        return false;
    // the corners from the box's first pixel centre, each within [-NEAR, NEAR)
    const int64_t ox = int64_t(x0) * SUBPIXEL + SUBPIXEL / 2;
    const int64_t oy = int64_t(y0) * SUBPIXEL + SUBPIXEL / 2;
    const int64_t ax = v0.x - ox, ay = v0.y - oy, bx = v1.x - ox, by = v1.y - oy, cx = v2.x - ox,
                  cy = v2.y - oy;
    if ((uint64_t(ax + NEAR) | uint64_t(ay + NEAR) | uint64_t(bx + NEAR) | uint64_t(by + NEAR) |
         uint64_t(cx + NEAR) | uint64_t(cy + NEAR)) >= uint64_t(2 * NEAR))
        return false;
    gxsmalledges e;
    setedge(&e, 0, int32_t(bx), int32_t(by), int32_t(cx), int32_t(cy));
    setedge(&e, 1, int32_t(cx), int32_t(cy), int32_t(ax), int32_t(ay));
    setedge(&e, 2, int32_t(ax), int32_t(ay), int32_t(bx), int32_t(by));
    const int affine = int(v1.iw == v0.iw) & int(v2.iw == v0.iw);
    const int kind = (width > 2) + (width > 4) + (width > 8);
    const gxsmalldepth depth = smalldepthof(st);
    const gxsmallkernels *masked = gx_raster512on ? masked512() : nullptr;
    const gxsmallfunction f = masked && depth != GXSMALLDEPTH_ANY ? masked->f[kind][affine][depth]
                                                                  : kSmall[kind][affine][depth];
    f(st, v0, v1, v2, area, e, x0, y0, width, height);
    return true;
}

bool gx_raster512()
{
    return gx_raster512on && masked512();
}

#else

bool gx_raster512()
{
    return false;
}

bool gx_smalltrianglewide(const gxrasterstate &, const gxcorner &, const gxcorner &,
                          const gxcorner &, int64_t, int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

#endif
