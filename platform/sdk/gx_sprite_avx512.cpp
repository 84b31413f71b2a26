// The graphics stand-in's sprite quads in 512-bit vectors (this file is compiled for
// AVX-512 F and BW, without fused multiply-add, and called only on processors that have
// them). A textured, affine quad without depth test is drawn row by row, each row's
// pixels of both triangles in one pass of 16 pixels a step: every lane takes the texel
// position of the triangle its pixel belongs to, worked out with that triangle's
// arithmetic exactly as the plain span does it (the edge values, their one rounding to
// float, the float sums and products in the same order, the floor and the wrap), and
// the texels, tint, alpha test and blend are then those of the plain span lane by lane.
#include "platform/sdk/gx_blit.h"
#include "platform/sdk/gx_sprite.h"
#include "platform/sdk/gx_state.h"

#include <cmath>

#if defined(__x86_64__) && defined(__AVX512F__) && defined(__AVX512BW__)

#include "platform/sdk/gx_lanes_avx512.h"

namespace
{

typedef __mmask16 wmask;

// A step's texels come from one texel row within this many texels when they allow.
constexpr int32_t WINDOW = 48;

// The lanes below n (0 <= n <= 16).
WIDESTEP uint32_t lanesbelow(int64_t n)
{
    return (1u << uint32_t(std::min<int64_t>(std::max<int64_t>(n, 0), 16))) - 1u;
}

// The lanes of the step from column x whose columns lie in first..last.
WIDESTEP wmask columns(int32_t x, int64_t first, int64_t last)
{
    return wmask(lanesbelow(last - x + 1) & ~lanesbelow(first - x));
}

// a <op> b on the alpha lanes (0..255).
WIDESTEP wmask comparemask(GXCompare c, wint a, wint b)
{
    switch (c) {
    case GX_NEVER:
        return 0;
    case GX_LESS:
        return _mm512_cmp_epi32_mask(a, b, _MM_CMPINT_LT);
    case GX_EQUAL:
        return _mm512_cmp_epi32_mask(a, b, _MM_CMPINT_EQ);
    case GX_LEQUAL:
        return _mm512_cmp_epi32_mask(a, b, _MM_CMPINT_LE);
    case GX_GREATER:
        return _mm512_cmp_epi32_mask(a, b, _MM_CMPINT_NLE);
    case GX_NEQUAL:
        return _mm512_cmp_epi32_mask(a, b, _MM_CMPINT_NE);
    case GX_GEQUAL:
        return _mm512_cmp_epi32_mask(a, b, _MM_CMPINT_NLT);
    default:
        return 0xFFFF;
    }
}

// a <op> b on unsigned lanes (the depth buffer's words), for the live lanes.
WIDESTEP wmask compareunsigned(wmask live, GXCompare c, wint a, wint b)
{
    switch (c) {
    case GX_NEVER:
        return 0;
    case GX_LESS:
        return _mm512_mask_cmp_epu32_mask(live, a, b, _MM_CMPINT_LT);
    case GX_EQUAL:
        return _mm512_mask_cmp_epu32_mask(live, a, b, _MM_CMPINT_EQ);
    case GX_LEQUAL:
        return _mm512_mask_cmp_epu32_mask(live, a, b, _MM_CMPINT_LE);
    case GX_GREATER:
        return _mm512_mask_cmp_epu32_mask(live, a, b, _MM_CMPINT_NLE);
    case GX_NEQUAL:
        return _mm512_mask_cmp_epu32_mask(live, a, b, _MM_CMPINT_NE);
    case GX_GEQUAL:
        return _mm512_mask_cmp_epu32_mask(live, a, b, _MM_CMPINT_NLT);
    default:
        return live;
    }
}

WIDESTEP wmask alphapasses(const gxrasterstate &st, wint a)
{
    const wmask p0 = comparemask(st.alphacomp[0], a, _mm512_set1_epi32(st.alpharef[0]));
    const wmask p1 = comparemask(st.alphacomp[1], a, _mm512_set1_epi32(st.alpharef[1]));
    switch (st.alphaop) {
    case GX_AOP_AND:
        return wmask(p0 & p1);
    case GX_AOP_OR:
        return wmask(p0 | p1);
    case GX_AOP_XOR:
        return wmask(p0 ^ p1);
    default:
        return wmask(~(p0 ^ p1));
    }
}

// The step's texels src tinted by the multipliers rb, ag (unless WHITE), alpha tested
// and blended into the frame words from p in the lanes drawn. Inside the frame row
// (inrow) the lanes not drawn are written back as they were read (a masked store is
// slower), past its end only the lanes drawn are touched.
template <bool WHITE, gxblendkind BLEND>
WIDESTEP void drawstep(const gxrasterstate &st, uint32_t *p, wmask drawn, wint src, wint rb,
                       wint ag, bool inrow)
{
    if (!WHITE)
        src = lanes16::tint(src, rb, ag);
    if (st.alphatest) {
        drawn = wmask(drawn & alphapasses(st, _mm512_srli_epi32(src, 24)));
        if (!drawn)
            return;
    }
    if (inrow) {
        const wint d = _mm512_loadu_si512(p);
        _mm512_storeu_si512(p, _mm512_mask_mov_epi32(d, drawn, lanes16::blendwords<BLEND>(src, d)));
        return;
    }
    const wint d =
        BLEND != GXBLEND_NONE ? _mm512_maskz_loadu_epi32(drawn, p) : _mm512_setzero_si512();
    _mm512_mask_storeu_epi32(p, drawn, lanes16::blendwords<BLEND>(src, d));
}

// What the texel fetch reads, the same for both triangles.
struct texture {
    const uint32_t *texels;
    uint32_t width, height;
    uint32_t maskx, masky;
    uint8_t wraps, wrapt;
    bool windowed; // texel rows of WINDOW texels or more
    bool pow2;     // a power-of-two width: a row's offset is a shift
    int32_t shift;
};

// A texel position wrapped as the plain rule does (gxwraptexel, or the repeat's mask).
WIDESTEP wint wrap(wint p, uint32_t size, uint32_t mask, uint8_t mode)
{
    if (mask)
        return _mm512_and_si512(p, _mm512_set1_epi32(int32_t(mask)));
    if (mode == GX_CLAMP)
        return _mm512_min_epi32(_mm512_max_epi32(p, _mm512_setzero_si512()),
                                _mm512_set1_epi32(int32_t(size) - 1));
    alignas(64) int32_t lane[16];
    _mm512_store_si512(lane, p);
    for (int32_t &v : lane)
        v = int32_t(gxwraptexel(v, size, mode));
    return _mm512_load_si512(lane);
}

// The texels of a window of WINDOW texels from row, at the window's columns rel.
WIDESTEP wint window(const uint32_t *row, wint rel)
{
    const wint a = _mm512_loadu_si512(row);
    const wint b = _mm512_loadu_si512(row + 16);
    const wint c = _mm512_loadu_si512(row + 32);
    // two vectors by the low 5 bits, the third where bit 5 is set
    const wint ab = _mm512_permutex2var_epi32(a, rel, b);
    return _mm512_mask_permutexvar_epi32(ab, _mm512_test_epi32_mask(rel, _mm512_set1_epi32(32)),
                                         rel, c);
}

// The lane of v of the lowest lane set in m (m != 0).
WIDESTEP int32_t lanevalue(wint v, wmask m)
{
    return _mm512_cvtsi512_si32(_mm512_permutexvar_epi32(_mm512_set1_epi32(__builtin_ctz(m)), v));
}

// The texels at the wrapped positions x, y of the live lanes (others: 0): from a
// window of one or two texel rows when they lie in it (a triangle's rounding may put
// some lanes of a row on the next texel row), else gathered.
WIDESTEP wint fetch(const texture &t, wint x, wint y, wmask live, int32_t estimate)
{
    if (t.windowed) {
        // the window starts near the step's least texel column as the row's estimate
        // puts it, and on lane 0's texel row, which is drawn on every step but where the
        // triangles' columns leave a gap (then any row in the texture will do for the
        // loads): the window holds every drawn lane or is not taken
        const int32_t y0 = std::min(std::max(_mm512_cvtsi512_si32(y), 0), int32_t(t.height) - 1);
        const int32_t start = std::min(std::max(estimate, 0), int32_t(t.width) - WINDOW);
        const wint rel = _mm512_sub_epi32(x, _mm512_set1_epi32(start));
        if (_mm512_mask_cmplt_epu32_mask(live, rel, _mm512_set1_epi32(WINDOW)) == live) {
            const wmask first = _mm512_mask_cmpeq_epi32_mask(live, y, _mm512_set1_epi32(y0));
            const uint32_t *texels = t.texels + uint32_t(start);
            const wint texel = window(texels + size_t(uint32_t(y0)) * t.width, rel);
            if (first == live)
                return texel;
            const wmask rest = wmask(live & ~first);
            const int32_t y1 = lanevalue(y, rest);
            const wmask second = _mm512_mask_cmpeq_epi32_mask(rest, y, _mm512_set1_epi32(y1));
            if (second == rest)
                return _mm512_mask_mov_epi32(texel, second,
                                             window(texels + size_t(uint32_t(y1)) * t.width, rel));
        }
    }
    const wint row = t.pow2 ? _mm512_slli_epi32(y, unsigned(t.shift))
                            : _mm512_mullo_epi32(y, _mm512_set1_epi32(int32_t(t.width)));
    return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), live, _mm512_add_epi32(row, x),
                                       t.texels, 4);
}

// One triangle's texel positions: what every row shares, then a row's edge values from
// its first column, stepped 16 pixels at a time.
struct positions {
    wfloat inv, q, attr0[2], da1[2], da2[2], side[2];
    wint mask[2], lanestep1, lanestep2, step1, step2;
    // every texel position inside the triangle lies well within the range where the
    // floor needs no clamp (lanes outside it may not; they are never drawn)
    bool bounded;
    // the texel column (s times the width, unwrapped) at a row's first pixel, worked
    // out roughly in doubles, and its change a pixel along the row: where a step's
    // texel window starts
    double column, columnstep;
    double sattr0, sda1, sda2, sinv, sscale;
    // a coordinate the same along each row (see the 256-bit sprite span): worked out
    // once a row from the triangle's first pixel on it
    bool rowfixed[2];
    wint rowposition[2];
    // the edge values of the step's 16 pixels, as 32-bit lanes (exact inside the
    // triangle, where they lie below 2^31)
    wint lanes1, lanes2;
    const gxedge *e1, *e2;
    // under a read-only depth test, the triangle's one depth and whether it passes
    // against the pending clear depth
    wint depth;
    bool passespending;

    void setup(const gxrasterstate &st, const gxquadhalf &h, const texture &t)
    {
        const gxgradients &g = h.g;
        e1 = &h.e[1];
        e2 = &h.e[2];
        inv = _mm512_set1_ps(g.inv);
        q = _mm512_set1_ps(g.q0);
        bounded = true;
        for (int i = 0; i < 2; i++) {
            attr0[i] = _mm512_set1_ps(g.attr0[4 + i]);
            da1[i] = _mm512_set1_ps(g.da1[4 + i]);
            da2[i] = _mm512_set1_ps(g.da2[4 + i]);
            const uint32_t size = i == 0 ? t.width : t.height;
            side[i] = _mm512_set1_ps(float(size));
            mask[i] = _mm512_set1_epi32(int32_t(i == 0 ? t.maskx : t.masky));
            for (double v : {double(g.attr0[4 + i]), double(g.attr0[4 + i]) + double(g.da1[4 + i]),
                             double(g.attr0[4 + i]) + double(g.da2[4 + i])})
                bounded = bounded && std::fabs(v * double(g.q0) * double(size)) < 1e7;
            rowfixed[i] =
                (g.step1 == 0 || g.da1[4 + i] == 0.0f) && (g.step2 == 0 || g.da2[4 + i] == 0.0f);
            rowposition[i] = _mm512_setzero_si512();
        }
        lanestep1 = lanes16::lanesteps(g.step1);
        lanestep2 = lanes16::lanesteps(g.step2);
        step1 = lanes16::vectorstep(g.step1);
        step2 = lanes16::vectorstep(g.step2);
        sattr0 = double(g.attr0[4]);
        sda1 = double(g.da1[4]);
        sda2 = double(g.da2[4]);
        sinv = double(g.inv);
        sscale = double(g.q0) * double(t.width);
        columnstep = (sda1 * double(g.step1) + sda2 * double(g.step2)) * sinv * sscale;
        column = 0.0;
        const uint32_t z = gxtodepth(g.z0);
        depth = _mm512_set1_epi32(int32_t(z));
        passespending = gxcompare(st.zfunction, z, g_gx.pendingz);
    }

    // The position (s or t, wrapped) at 16 pixels with barycentric weights b1, b2.
    template <bool MASKED>
    LANEMEMBER wint position(const texture &t, int i, wfloat b1, wfloat b2) const
    {
        const wfloat a =
            _mm512_mul_ps(_mm512_add_ps(_mm512_add_ps(attr0[i], _mm512_mul_ps(b1, da1[i])),
                                        _mm512_mul_ps(b2, da2[i])),
                          q);
        wfloat v = _mm512_mul_ps(a, side[i]);
        if (!bounded)
            v = _mm512_max_ps(_mm512_min_ps(v, _mm512_set1_ps(1e9f)), _mm512_set1_ps(-1e9f));
        const wint p = _mm512_cvt_roundps_epi32(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        if (MASKED)
            return _mm512_and_si512(p, mask[i]);
        return i == 0 ? wrap(p, t.width, t.maskx, t.wraps) : wrap(p, t.height, t.masky, t.wrapt);
    }

    // Row y from column x (the triangle's first pixel on it is first).
    template <bool MASKED>
    LANEMEMBER void startrow(const texture &t, int32_t x, int32_t y, int32_t first)
    {
        const int64_t w1 = e1->at(x, y), w2 = e2->at(x, y);
        lanes1 = lanes16::startlanes(w1, lanestep1);
        lanes2 = lanes16::startlanes(w2, lanestep2);
        column = (sattr0 + (double(w1) * sda1 + double(w2) * sda2) * sinv) * sscale;
        if (rowfixed[0] || rowfixed[1]) {
            const wfloat b1 = _mm512_mul_ps(_mm512_set1_ps(float(e1->at(first, y))), inv);
            const wfloat b2 = _mm512_mul_ps(_mm512_set1_ps(float(e2->at(first, y))), inv);
            for (int i = 0; i < 2; i++)
                if (rowfixed[i])
                    rowposition[i] = position<MASKED>(t, i, b1, b2);
        }
    }

    // The step's positions, then on to the next step.
    template <bool MASKED> LANEMEMBER void next(const texture &t, wint *px, wint *py)
    {
        const wfloat b1 = _mm512_mul_ps(_mm512_cvtepi32_ps(lanes1), inv);
        const wfloat b2 = _mm512_mul_ps(_mm512_cvtepi32_ps(lanes2), inv);
        *px = rowfixed[0] ? rowposition[0] : position<MASKED>(t, 0, b1, b2);
        *py = rowfixed[1] ? rowposition[1] : position<MASKED>(t, 1, b1, b2);
        skip();
    }

    LANEMEMBER void skip()
    {
        lanes1 = _mm512_add_epi32(lanes1, step1);
        lanes2 = _mm512_add_epi32(lanes2, step2);
    }
};

// The quad's rows: for each, the columns of each triangle, then 16 pixels a step.
template <bool WHITE, gxblendkind BLEND, bool MASKED>
void quadrows(const gxrasterstate &st, const texture &t, gxquadhalf *half, const bool *live,
              int32_t y0, int32_t y1)
{
    positions p[2];
    for (int i = 0; i < 2; i++) {
        if (live[i]) {
            p[i].setup(st, half[i], t);
        } else {
            p[i].depth = _mm512_setzero_si512();
            p[i].passespending = false;
        }
    }
    const bool both = live[0] && live[1];
    const int only = live[0] ? 0 : 1;
    // a window from 2 texels before the least column a step's estimate gives
    const double spread = std::min(p[only].columnstep * 15.0, 0.0) - 2.0;
    const gxgradients &g = half[live[0] ? 0 : 1].g;
    const wint constrb = lanes16::tintrb(g.channel), constag = lanes16::tintag(g.channel);
    for (int32_t y = y0; y < y1; y++) {
        int64_t first[2] = {0, 0}, last[2] = {-1, -1};
        bool has[2];
        for (int i = 0; i < 2; i++) {
            gxquadhalf &h = half[i];
            has[i] = live[i] && y >= h.y0 && y <= h.y1 && h.row(&first[i], &last[i]);
        }
        // a row still holding the pending clear depth passes the read-only test at one
        // depth everywhere or nowhere; other rows are tested pixel by pixel
        const bool pending = st.ztest && g_gx.depthpending[y];
        for (int i = 0; i < 2; i++)
            has[i] = has[i] && !(pending && !p[i].passespending);
        if (!has[0] && !has[1])
            continue;
        const uint32_t *zrow = st.ztest && !pending ? gx_framedepthrow(uint32_t(y)) : nullptr;
        const int32_t lo = int32_t(has[0] && has[1] ? std::min(first[0], first[1])
                                   : has[0]         ? first[0]
                                                    : first[1]);
        const int32_t hi = int32_t(has[0] && has[1] ? std::max(last[0], last[1])
                                   : has[0]         ? last[0]
                                                    : last[1]);
        // both triangles' positions on every step of the row (a triangle without
        // pixels on it leaves no lanes drawn), so that the steps take no branches
        for (int i = 0; i < 2; i++)
            if (live[i])
                p[i].template startrow<MASKED>(t, lo, y, int32_t(has[i] ? first[i] : lo));
        if (!has[0])
            first[0] = 1, last[0] = 0;
        if (!has[1])
            first[1] = 1, last[1] = 0;
        uint32_t *crow = gx_framecolourrow(uint32_t(y));
        for (int32_t x = lo; x <= hi; x += 16) {
            const wmask in0 = columns(x, first[0], last[0]);
            const wmask in1 = columns(x, first[1], last[1]);
            wmask drawn = wmask(in0 | in1);
            wint px, py;
            if (both) {
                wint px1, py1;
                p[0].template next<MASKED>(t, &px, &py);
                p[1].template next<MASKED>(t, &px1, &py1);
                px = _mm512_mask_mov_epi32(px, in1, px1);
                py = _mm512_mask_mov_epi32(py, in1, py1);
            } else {
                p[only].template next<MASKED>(t, &px, &py);
            }
            if (zrow && drawn) {
                const wint old = _mm512_maskz_loadu_epi32(drawn, zrow + x);
                drawn = wmask(compareunsigned(in0, st.zfunction, p[0].depth, old) |
                              compareunsigned(in1, st.zfunction, p[1].depth, old));
            }
            if (!drawn)
                continue;
            const double column = p[only].column + p[only].columnstep * double(x - lo) + spread;
            // (a column outside the texture, or not a number, starts the window at 0)
            const wint src =
                fetch(t, px, py, drawn, column >= 0.0 && column < 65536.0 ? int32_t(column) : 0);
            drawstep<WHITE, BLEND>(st, crow + x, drawn, src, constrb, constag,
                                   x + 16 <= GX_MAX_EFB_WIDTH);
        }
    }
}

using quadfunction = void (*)(const gxrasterstate &, const texture &, gxquadhalf *, const bool *,
                              int32_t, int32_t);

template <bool WHITE, bool MASKED> struct quadforms {
    template <gxblendkind BLEND> static quadfunction form()
    {
        return quadrows<WHITE, BLEND, MASKED>;
    }
};

// Whether two triangles' diagonals are one edge taken both ways: then each pixel of a
// row lies in one triangle at most, as the top-left rule gives it.
bool sharediagonal(const gxquadhalf &a, const gxquadhalf &b)
{
    const gxedge &d = a.e[a.diagonal], &e = b.e[b.diagonal];
    return d.a == -e.a && d.b == -e.b && d.c == -e.c && d.bias + e.bias == 1;
}

// ---- blits (gx_blit.h) ----

// How a blit step's texels are read: from a window of 16, 32 or 48 texels of the row's
// texel row (the step's columns less the window's start, permuted), or gathered.
enum { GATHER, WINDOW16, WINDOW32, WINDOW48 };

struct blitstep {
    wint column; // the texel columns, or the window's columns
    int32_t start, kind;
    wmask lanes;
};

// The texels at columns col of a window of kind from p.
WIDESTEP wint windowed(int32_t kind, const uint32_t *p, wint col, wmask lanes)
{
    switch (kind) {
    case WINDOW16:
        return _mm512_permutexvar_epi32(col, _mm512_loadu_si512(p));
    case WINDOW32:
        return _mm512_permutex2var_epi32(_mm512_loadu_si512(p), col, _mm512_loadu_si512(p + 16));
    case WINDOW48:
        return window(p, col);
    default:
        return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, col, p, 4);
    }
}

template <bool WHITE, gxblendkind BLEND> void blitrows(const gxblit &b)
{
    const gxrasterstate &st = *b.st;
    const int32_t w = b.x1 - b.x0, steps = (w + 15) / 16;
    blitstep step[GXBLIT_STEPS];
    for (int32_t k = 0; k < steps; k++) {
        blitstep &s = step[k];
        s.lanes = wmask(lanesbelow(w - k * 16));
        s.kind = GATHER;
        s.start = 0;
        for (int32_t kind = WINDOW16; kind <= WINDOW48 && s.kind == GATHER; kind++) {
            const int32_t size = 16 * kind;
            if (b.spread[k] < size && b.texwidth >= size) {
                s.kind = kind;
                s.start = std::min(b.least[k], b.texwidth - size);
            }
        }
        s.column =
            _mm512_sub_epi32(_mm512_loadu_si512(b.column + k * 16), _mm512_set1_epi32(s.start));
    }
    const wint constrb = lanes16::tintrb(b.channel), constag = lanes16::tintag(b.channel);
    const wint depth = _mm512_set1_epi32(int32_t(b.depth));
    const auto row = [&](uint32_t *crow, const uint32_t *zrow, const uint32_t *texels) {
        for (int32_t k = 0; k < steps; k++) {
            const blitstep &s = step[k];
            const int32_t x = b.x0 + k * 16;
            wmask drawn = s.lanes;
            if (zrow) {
                const wint old = _mm512_maskz_loadu_epi32(drawn, zrow + x);
                drawn = compareunsigned(drawn, st.zfunction, depth, old);
                if (!drawn)
                    continue;
            }
            const wint src = windowed(s.kind, texels + s.start, s.column, drawn);
            drawstep<WHITE, BLEND>(st, crow + x, drawn, src, constrb, constag,
                                   x + 16 <= GX_MAX_EFB_WIDTH);
        }
    };
    gx_blitrows(b, row);
}

using blitfunction = void (*)(const gxblit &);

template <bool WHITE> struct blitforms {
    template <gxblendkind BLEND> static blitfunction form() { return blitrows<WHITE, BLEND>; }
};

} // namespace

bool gx_spritequad512(const gxrasterstate &st, gxquadhalf half[2], const bool live[2], int32_t y0,
                      int32_t y1)
{
    // a depth test that writes, or at more than one depth, is left to the triangles
    if ((st.ztest && st.zupdate) || !st.texels || !st.colourupdate || st.blend == GXBLEND_OTHER ||
        (st.tev != GXTEV_TEXEL && st.tev != GXTEV_MODULATE))
        return false;
    for (int i = 0; i < 2; i++) {
        if (!live[i])
            continue;
        const gxgradients &g = half[i].g;
        if (!g.affine || !g.edges32 || (st.ztest && (g.dz1 != 0.0f || g.dz2 != 0.0f)))
            return false;
        if (st.tev == GXTEV_MODULATE)
            for (int c = 0; c < 4; c++)
                if (g.channel[c] < 0 || (live[0] && g.channel[c] != half[0].g.channel[c]))
                    return false;
    }
    if (live[0] && live[1] && !sharediagonal(half[0], half[1]))
        return false;
    texture t;
    t.texels = st.texels;
    t.width = st.width;
    t.height = st.height;
    t.maskx = st.maskx;
    t.masky = st.masky;
    t.wraps = st.wraps;
    t.wrapt = st.wrapt;
    t.windowed = st.width >= uint32_t(WINDOW);
    t.pow2 = (st.width & (st.width - 1)) == 0;
    t.shift = __builtin_ctz(st.width | 0x10000u);
    const int32_t *ch = half[live[0] ? 0 : 1].g.channel;
    const bool white =
        st.tev == GXTEV_TEXEL || (ch[0] == 255 && ch[1] == 255 && ch[2] == 255 && ch[3] == 255);
    const bool masked = st.maskx && st.masky;
    const quadfunction f = white ? (masked ? gxforblend<quadforms<true, true>>(st.blend)
                                           : gxforblend<quadforms<true, false>>(st.blend))
                                 : (masked ? gxforblend<quadforms<false, true>>(st.blend)
                                           : gxforblend<quadforms<false, false>>(st.blend));
    f(st, t, half, live, y0, y1);
    return true;
}

void gx_texelpositions512(double base, double slope, double span, double n0, int32_t count,
                          int32_t *out)
{
    const __m512d d = _mm512_set1_pd(span), inv = _mm512_set1_pd(1.0 / span);
    const __m512d one = _mm512_set1_pd(1.0);
    __m512d n = _mm512_add_pd(_mm512_set1_pd(n0),
                              _mm512_setr_pd(0.0, 16.0, 32.0, 48.0, 64.0, 80.0, 96.0, 112.0));
    for (int32_t i = 0; i < count; i += 8) {
        const __m512d num =
            _mm512_add_pd(_mm512_set1_pd(base), _mm512_mul_pd(_mm512_set1_pd(slope), n));
        __m512d q = _mm512_roundscale_pd(_mm512_mul_pd(num, inv),
                                         _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __mmask8 up =
            _mm512_cmp_pd_mask(_mm512_add_pd(_mm512_mul_pd(q, d), d), num, _CMP_LE_OQ);
        q = _mm512_mask_add_pd(q, up, q, one);
        const __mmask8 down = _mm512_cmp_pd_mask(_mm512_mul_pd(q, d), num, _CMP_GT_OQ);
        q = _mm512_mask_sub_pd(q, down, q, one);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), _mm512_cvtpd_epi32(q));
        n = _mm512_add_pd(n, _mm512_set1_pd(128.0));
    }
}

bool gx_blit512(const gxblit &b)
{
    return gxblitby<blitforms>(b);
}

#else

bool gx_spritequad512(const gxrasterstate &, gxquadhalf *, const bool *, int32_t, int32_t)
{
    return false;
}

bool gx_blit512(const gxblit &)
{
    return false;
}

void gx_texelpositions512(double, double, double, double, int32_t, int32_t *) {}

#endif
