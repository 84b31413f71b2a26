// Lane arithmetic of the graphics stand-in written once for both vector widths: templates
// over a width's operations (gxlanes8 in gx_lanes_avx2.h, gxlanes16 in
// gx_lanes_avx512.h), each step the plain span's arithmetic lane by lane. Include only
// through those two headers, from files compiled for their instruction sets. Everything
// here lies in an unnamed namespace, so each file keeps its own copy and no vector code
// is shared between files built with different instruction sets.
#pragma once

#include <cstdint>

#include "platform/sdk/gx_raster.h"

#define LANESTEP static inline __attribute__((always_inline))
#define LANEMEMBER inline __attribute__((always_inline))

// The operations of a width's V that are named alike at both widths (W: 256 or 512),
// each one instruction; the width's V adds its lane index and byte orders.
// clang-format off
#define GX_LANEOPS(W)                                                                         \
    LANESTEP vfloat fset1(float a) { return _mm##W##_set1_ps(a); }                           \
    LANESTEP vfloat fzero() { return _mm##W##_setzero_ps(); }                                \
    LANESTEP vfloat fadd(vfloat a, vfloat b) { return _mm##W##_add_ps(a, b); }               \
    LANESTEP vfloat fmul(vfloat a, vfloat b) { return _mm##W##_mul_ps(a, b); }               \
    LANESTEP vfloat fdiv(vfloat a, vfloat b) { return _mm##W##_div_ps(a, b); }               \
    LANESTEP vfloat fmax(vfloat a, vfloat b) { return _mm##W##_max_ps(a, b); }               \
    LANESTEP vfloat fmin(vfloat a, vfloat b) { return _mm##W##_min_ps(a, b); }               \
    LANESTEP vint cvtt(vfloat a) { return _mm##W##_cvttps_epi32(a); }                        \
    LANESTEP vfloat cvtf(vint a) { return _mm##W##_cvtepi32_ps(a); }                         \
    LANESTEP vint set1(int32_t a) { return _mm##W##_set1_epi32(a); }                         \
    LANESTEP vint set1_16(int16_t a) { return _mm##W##_set1_epi16(a); }                      \
    LANESTEP vint add32(vint a, vint b) { return _mm##W##_add_epi32(a, b); }                 \
    LANESTEP vint mullo32(vint a, vint b) { return _mm##W##_mullo_epi32(a, b); }             \
    LANESTEP vint and_(vint a, vint b) { return _mm##W##_and_si##W(a, b); }                  \
    LANESTEP vint or_(vint a, vint b) { return _mm##W##_or_si##W(a, b); }                    \
    LANESTEP vint srli32(vint a, int n) { return _mm##W##_srli_epi32(a, n); }                \
    LANESTEP vint slli32(vint a, int n) { return _mm##W##_slli_epi32(a, n); }                \
    LANESTEP vint srli16(vint a, int n) { return _mm##W##_srli_epi16(a, n); }                \
    LANESTEP vint add16(vint a, vint b) { return _mm##W##_add_epi16(a, b); }                 \
    LANESTEP vint sub16(vint a, vint b) { return _mm##W##_sub_epi16(a, b); }                 \
    LANESTEP vint mullo16(vint a, vint b) { return _mm##W##_mullo_epi16(a, b); }             \
    LANESTEP vint minu16(vint a, vint b) { return _mm##W##_min_epu16(a, b); }                \
    LANESTEP vint addsu8(vint a, vint b) { return _mm##W##_adds_epu8(a, b); }                \
    LANESTEP vint subsu8(vint a, vint b) { return _mm##W##_subs_epu8(a, b); }                \
    LANESTEP vint packs32(vint a, vint b) { return _mm##W##_packs_epi32(a, b); }             \
    LANESTEP vint packus16(vint a, vint b) { return _mm##W##_packus_epi16(a, b); }           \
    LANESTEP vint shuffle8(vint a, vint order) { return _mm##W##_shuffle_epi8(a, order); }
// clang-format on

namespace
{

// The steps made of a width's operations V (V::vint, V::vfloat, V::N lanes).
template <class V> struct gxlanework : V {
    typedef typename V::vint vint;
    typedef typename V::vfloat vfloat;

    // gxtodepth on each lane: zf + 1/2 held between 0 and 2^24 - 1, then truncated.
    // Below 0 the sum truncates to 0 as the plain rule's 0 does; from 2^24 - 1 up it
    // rounds to 2^24 or more and is held at 2^24 - 1; between them it lies below 2^24 -
    // 1/2, the float spacing there being 1. Max and min answer their second operand
    // when either is not a number, so a value that is not one stays one and converts to
    // the smallest integer, as the plain rule's conversion does.
    LANESTEP vint todepth(vfloat zf)
    {
        const vfloat low = V::fmax(V::fzero(), V::fadd(zf, V::fset1(0.5f)));
        return V::cvtt(V::fmin(V::fset1(16777215.0f), low));
    }

    // A colour attribute converted as gxtochannel does before its clamp.
    LANESTEP vint unclampedchannel(vfloat v) { return V::cvtt(V::fadd(v, V::fset1(0.5f))); }

    // Opaque frame words from converted (not yet clamped) red, green and blue: saturating
    // packs clamp each to 0..255 as gxtochannel does (the conversion's smallest integer,
    // for a value outside the 32-bit range, saturating to 0), and a byte shuffle puts
    // each pixel's bytes in place with alpha 255.
    LANESTEP vint opaquewords(vint r, vint g, vint b)
    {
        // within each 128-bit part: b0..b3 r0..r3 g0..g3 and four bytes of 255
        const vint bytes = V::packus16(V::packs32(b, r), V::packs32(g, V::set1(255)));
        return V::shuffle8(bytes, V::opaqueorder());
    }

    // The channels are worked two to a 32-bit lane: red and blue (the word's bytes 2 and
    // 0), alpha and green (bytes 3 and 1, the word shifted down by 8), each in the low
    // byte of a 16-bit half. Every product below is of two channel values, or of a
    // channel and 256 less one, and stays below 2^16, so 16-bit lanes hold it whole.
    LANESTEP vint pairs(vint argb) { return V::and_(argb, V::set1(0x00FF00FF)); }

    LANESTEP vint highpairs(vint argb) { return V::and_(V::srli32(argb, 8), V::set1(0x00FF00FF)); }

    // Red and blue of rb with the green of ag, as an opaque frame word.
    LANESTEP vint opaqueword(vint rb, vint ag)
    {
        const vint green = V::and_(V::slli32(ag, 8), V::set1(0xFF00));
        return V::or_(V::or_(rb, green), V::set1(int32_t(0xFF000000u)));
    }

    // Texels argb tinted: each channel times (its tint + 1), shifted down by 8, the
    // multipliers in pairs as pairs() holds the channels (rb: red + 1 in the high half,
    // blue + 1 in the low one; ag: alpha + 1, green + 1).
    LANESTEP vint tint(vint argb, vint rb, vint ag)
    {
        const vint lowpairs = V::srli16(V::mullo16(pairs(argb), rb), 8);
        const vint high = V::srli16(V::mullo16(highpairs(argb), ag), 8);
        return V::or_(lowpairs, V::slli32(high, 8));
    }

    // tint's multipliers for the channels red, green, blue and alpha (0..255) in c.
    LANESTEP vint tintrb(const int32_t *c) { return V::set1((c[0] + 1) << 16 | (c[2] + 1)); }

    LANESTEP vint tintag(const int32_t *c) { return V::set1((c[3] + 1) << 16 | (c[1] + 1)); }

    // The blend of source words s over frame words d (the per-channel rules of
    // gxblendchannel), as opaque frame words. Translucency is d + ((a (s - d)) >> 8), the
    // same whole number as (d (256 - a) + a s) >> 8, which lies in 0..255.
    template <gxblendkind BLEND> LANESTEP vint blendwords(vint s, vint d)
    {
        const vint opaque = V::set1(int32_t(0xFF000000u));
        if constexpr (BLEND == GXBLEND_TRANS) {
            // alpha into both halves of each lane
            const vint a = V::shuffle8(s, V::alphaspread());
            const vint inva = V::sub16(V::set1_16(256), a);
            const vint rb =
                V::srli16(V::add16(V::mullo16(pairs(d), inva), V::mullo16(pairs(s), a)), 8);
            const vint ag =
                V::srli16(V::add16(V::mullo16(highpairs(d), inva), V::mullo16(highpairs(s), a)), 8);
            return opaqueword(rb, ag);
        } else if constexpr (BLEND == GXBLEND_ADD) {
            return V::or_(V::addsu8(s, d), opaque);
        } else if constexpr (BLEND == GXBLEND_MUL) {
            const vint most = V::set1_16(255);
            const vint rb = V::minu16(V::srli16(V::mullo16(pairs(d), pairs(s)), 7), most);
            const vint ag = V::minu16(V::srli16(V::mullo16(highpairs(d), highpairs(s)), 7), most);
            return opaqueword(rb, ag);
        } else if constexpr (BLEND == GXBLEND_SUB) {
            return V::or_(V::subsu8(d, s), opaque);
        } else {
            return V::or_(s, opaque);
        }
    }

    // The lanes' steps along a row of an edge value stepping by step a pixel: k step in
    // lane k, and N steps from one vector to the next (32-bit lanes, wrapping as the
    // edge values' 32-bit lanes do).
    LANESTEP vint lanesteps(int64_t step)
    {
        return V::mullo32(V::laneindex(), V::set1(int32_t(uint32_t(uint64_t(step)))));
    }

    LANESTEP vint vectorstep(int64_t step)
    {
        return V::set1(int32_t(uint32_t(uint64_t(step)) * uint32_t(V::N)));
    }

    // A row's edge values in the lanes from its first one, w.
    LANESTEP vint startlanes(int64_t w, vint lanesteps)
    {
        return V::add32(V::set1(int32_t(uint32_t(uint64_t(w)))), lanesteps);
    }
};

// A triangle's interpolation from its corners (gxgradients) in a width's vectors, with
// the plain span's float sums and products in its order.
template <class V> struct gxlanegradients {
    typedef typename V::vint vint;
    typedef typename V::vfloat vfloat;
    vfloat inv, z0, dz1, dz2, iw0, diw1, diw2, q0;
    vfloat a0[3], da1[3], da2[3];
    // a depth the same at the three corners is vertex 0's at every pixel
    bool flatdepth;

    LANEMEMBER void setgradients(const gxgradients &g)
    {
        inv = V::fset1(g.inv);
        z0 = V::fset1(g.z0);
        dz1 = V::fset1(g.dz1);
        dz2 = V::fset1(g.dz2);
        iw0 = V::fset1(g.iw0);
        diw1 = V::fset1(g.diw1);
        diw2 = V::fset1(g.diw2);
        q0 = V::fset1(g.q0);
#pragma GCC unroll 3
        for (int i = 0; i < 3; i++) {
            a0[i] = V::fset1(g.attr0[i]);
            da1[i] = V::fset1(g.da1[i]);
            da2[i] = V::fset1(g.da2[i]);
        }
        flatdepth = g.dz1 == 0.0f && g.dz2 == 0.0f;
    }

    // The barycentric weight of edge values w (relative to vertex 0, as the plain span).
    LANEMEMBER vfloat weight(vint w) const
    {
        return V::fmul(V::cvtf(w), inv);
    }

    // The depth at the pixels of weights b1, b2, as a float.
    LANEMEMBER vfloat depthat(vfloat b1, vfloat b2) const
    {
        return flatdepth ? z0 : V::fadd(V::fadd(z0, V::fmul(b1, dz1)), V::fmul(b2, dz2));
    }

    // The reciprocal of 1/w at the pixels of weights b1, b2: the factor q of a triangle in
    // perspective.
    LANEMEMBER vfloat perspective(vfloat b1, vfloat b2) const
    {
        return V::fdiv(V::fset1(1.0f), V::fadd(V::fadd(iw0, V::fmul(b1, diw1)), V::fmul(b2, diw2)));
    }

    // Colour channel i at the pixels of weights b1, b2 and perspective q, converted (not
    // yet clamped).
    LANEMEMBER vint channel(int i, vfloat b1, vfloat b2, vfloat q) const
    {
        const vfloat v =
            V::fmul(V::fadd(V::fadd(a0[i], V::fmul(b1, da1[i])), V::fmul(b2, da2[i])), q);
        return gxlanework<V>::unclampedchannel(v);
    }
};

// The same with an affine triangle's channels that are the same at its corners held as
// their value.
template <class V, bool AFFINE> struct gxlaneshader : gxlanegradients<V> {
    typedef typename V::vint vint;
    typedef typename V::vfloat vfloat;
    vint constant[3];
    bool isconstant[3];

    LANEMEMBER void set(const gxgradients &g)
    {
        this->setgradients(g);
#pragma GCC unroll 3
        for (int i = 0; i < 3; i++) {
            isconstant[i] = AFFINE && g.channel[i] >= 0;
            constant[i] = V::set1(g.channel[i]);
        }
    }

    // Pixels of a channel, converted (not yet clamped, unless constant).
    LANEMEMBER vint channel(int i, vfloat b1, vfloat b2, vfloat q) const
    {
        if (AFFINE && isconstant[i])
            return constant[i];
        return gxlanegradients<V>::channel(i, b1, b2, q);
    }

    // The opaque frame words at the pixels of weights b1, b2.
    LANEMEMBER vint words(vfloat b1, vfloat b2) const
    {
        const vfloat q = AFFINE ? this->q0 : this->perspective(b1, b2);
        return gxlanework<V>::opaquewords(channel(0, b1, b2, q), channel(1, b1, b2, q),
                                          channel(2, b1, b2, q));
    }
};

// The depth tests of the colour rows, fixed at compile time: none, less, less or equal
// (gx_colourrows512's depth).
enum { GXCOLOURDEPTH_NONE, GXCOLOURDEPTH_LESS, GXCOLOURDEPTH_LEQUAL };

// A colour-only triangle's rows in V's vectors: the colour alone, written without blend or
// alpha test (a lit mesh's state). A pixel's alpha never reaches the frame, so it is not
// worked out, and the depth test before the texture stage and the one after it pass the
// same pixels. The depth test is fixed at compile time (DEPTH, with or without its write),
// every constant the steps read is held in a register, the edge values step as 32-bit
// lanes (every one inside the triangle fits), and the three channels are clamped and
// packed into frame words together (an affine triangle whose three channels are the same
// at its corners has one frame word).
template <class V, bool AFFINE, int DEPTH, bool ZUPDATE> struct gxcolourrows : gxlanegradients<V> {
    typedef typename V::vint vint;
    typedef typename V::vfloat vfloat;
    typedef gxlanework<V> L;
    vint lanestep1, lanestep2, step1, step2;
    bool flatcolour;
    vint flatword;

    LANEMEMBER gxcolourrows(const gxgradients &g)
    {
        this->setgradients(g);
        lanestep1 = L::lanesteps(g.step1);
        lanestep2 = L::lanesteps(g.step2);
        step1 = L::vectorstep(g.step1);
        step2 = L::vectorstep(g.step2);
        flatcolour = AFFINE && g.channel[0] >= 0 && g.channel[1] >= 0 && g.channel[2] >= 0;
        flatword = V::set1(int32_t(0xFF000000u | uint32_t(g.channel[0]) << 16 |
                                   uint32_t(g.channel[1]) << 8 | uint32_t(g.channel[2])));
    }

    // The frame words at the pixels of weights b1, b2.
    LANEMEMBER vint words(vfloat b1, vfloat b2) const
    {
        if (AFFINE && flatcolour)
            return flatword;
        const vfloat q = AFFINE ? this->q0 : this->perspective(b1, b2);
        return L::opaquewords(this->channel(0, b1, b2, q), this->channel(1, b1, b2, q),
                              this->channel(2, b1, b2, q));
    }

    LANEMEMBER void row(uint32_t *crow, uint32_t *zrow, int32_t x0, int32_t x1, int64_t w1,
                        int64_t w2) const
    {
        vint l1 = L::startlanes(w1, lanestep1);
        vint l2 = L::startlanes(w2, lanestep2);
        const int32_t n = x1 - x0 + 1;
        uint32_t *c = crow + x0;
        uint32_t *z = DEPTH != GXCOLOURDEPTH_NONE ? zrow + x0 : nullptr;
        for (int32_t k = 0; k < n; k += V::N) {
            const bool inrow = x0 + k + V::N <= GX_MAX_EFB_WIDTH;
            typename V::mask live = V::livebelow(n - k);
            const vfloat b1 = this->weight(l1);
            const vfloat b2 = this->weight(l2);
            l1 = V::add32(l1, step1);
            l2 = V::add32(l2, step2);
            if (DEPTH != GXCOLOURDEPTH_NONE) {
                const vint depth = L::todepth(this->depthat(b1, b2));
                const vint old = V::load(z + k, live, inrow);
                live = V::template depthpasses<DEPTH == GXCOLOURDEPTH_LEQUAL>(live, depth, old);
                if (ZUPDATE)
                    V::storeover(z + k, live, depth, old, inrow);
                if (V::none(live))
                    continue;
            }
            V::store(c + k, live, words(b1, b2), inrow);
        }
    }
};

template <class V, bool AFFINE, int DEPTH, bool ZUPDATE>
void gxcolourspans(const gxrasterstate &st, const gxgradients &g, const gxspanrow *rows, int32_t n);

// The colour rows in V's vectors for depth test depth (GXCOLOURDEPTH_*), written or not;
// null for another depth.
template <class V, bool AFFINE> gxrowsfunction gxcolourfor(int32_t depth, bool zupdate)
{
    switch (depth) {
    case GXCOLOURDEPTH_NONE:
        return gxcolourspans<V, AFFINE, GXCOLOURDEPTH_NONE, false>;
    case GXCOLOURDEPTH_LESS:
        return zupdate ? gxcolourspans<V, AFFINE, GXCOLOURDEPTH_LESS, true>
                       : gxcolourspans<V, AFFINE, GXCOLOURDEPTH_LESS, false>;
    case GXCOLOURDEPTH_LEQUAL:
        return zupdate ? gxcolourspans<V, AFFINE, GXCOLOURDEPTH_LEQUAL, true>
                       : gxcolourspans<V, AFFINE, GXCOLOURDEPTH_LEQUAL, false>;
    default:
        return nullptr;
    }
}

// F::form<BLEND>() for the blend kind blend (every kind but GXBLEND_OTHER): the form of
// a drawing made for each blend at compile time.
template <class F> LANESTEP auto gxforblend(gxblendkind blend)
{
    switch (blend) {
    case GXBLEND_TRANS:
        return F::template form<GXBLEND_TRANS>();
    case GXBLEND_ADD:
        return F::template form<GXBLEND_ADD>();
    case GXBLEND_MUL:
        return F::template form<GXBLEND_MUL>();
    case GXBLEND_SUB:
        return F::template form<GXBLEND_SUB>();
    default:
        return F::template form<GXBLEND_NONE>();
    }
}

// Blit b drawn by FORMS<WHITE>::form<BLEND>() for its tint and blend: false, drawing
// nothing, for GXBLEND_OTHER.
template <template <bool> class FORMS, class BLIT> LANESTEP bool gxblitby(const BLIT &b)
{
    if (b.st->blend == GXBLEND_OTHER)
        return false;
    (b.white ? gxforblend<FORMS<true>>(b.st->blend) : gxforblend<FORMS<false>>(b.st->blend))(b);
    return true;
}

// Sets shader up with the triangle's gradients the first time a pixel needs them
// (*ready false).
template <class SHADER>
LANESTEP void gxsetonce(SHADER &shader, bool *ready, const gxcorner &v0, const gxcorner &v1,
                        const gxcorner &v2, int64_t area)
{
    if (*ready)
        return;
    gxgradients g;
    gx_setgradients(v0, v1, v2, area, &g);
    shader.set(g);
    *ready = true;
}

// A triangle's rows, each drawn by t.row; a lone pixel is quicker through the plain span
// than through a vector pass.
template <class T>
LANESTEP void gxeachrow(T &t, const gxrasterstate &st, const gxgradients &g, const gxspanrow *rows,
                        int32_t n)
{
    for (int32_t i = 0; i < n; i++) {
        const gxspanrow &r = rows[i];
        if (r.x1 == r.x0)
            gx_spanplain(st, g, r.crow, r.zrow, r.x0, r.x1, r.w1, r.w2);
        else
            t.row(r.crow, r.zrow, r.x0, r.x1, r.w1, r.w2);
    }
}

template <class V, bool AFFINE, int DEPTH, bool ZUPDATE>
void gxcolourspans(const gxrasterstate &st, const gxgradients &g, const gxspanrow *rows, int32_t n)
{
    const gxcolourrows<V, AFFINE, DEPTH, ZUPDATE> t(g);
    gxeachrow(t, st, g, rows, n);
}

} // namespace
