// Blits (gx_blit.h) with 256-bit vectors, 8 pixels a step: each step's texels gathered
// from the row's texel row at the column table's columns, then tint, alpha test,
// read-only depth test and blend with the plain form's integer arithmetic lane by lane
// (this file is compiled for AVX2 and called only on processors that have it).
#include "platform/sdk/gx_blit.h"

#if defined(__x86_64__) && defined(__AVX2__)

#include "platform/sdk/gx_lanes_avx2.h"

namespace
{

// The lanes below n (0 <= n <= 8), all ones.
LANESTEP vint lanesbelow(int32_t n)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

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

// The channels two to a 32-bit lane, each in the low byte of a 16-bit half: red and
// blue, then alpha and green (every product below stays below 2^16).
LANESTEP vint pairs(vint argb)
{
    return _mm256_and_si256(argb, _mm256_set1_epi32(0x00FF00FF));
}

LANESTEP vint highpairs(vint argb)
{
    return _mm256_and_si256(_mm256_srli_epi32(argb, 8), _mm256_set1_epi32(0x00FF00FF));
}

LANESTEP vint opaqueword(vint rb, vint ag)
{
    const vint green = _mm256_and_si256(_mm256_slli_epi32(ag, 8), _mm256_set1_epi32(0xFF00));
    return _mm256_or_si256(_mm256_or_si256(rb, green), _mm256_set1_epi32(int32_t(0xFF000000u)));
}

// gxblendchannel's rules per channel, as opaque frame words (translucency d + ((a (s -
// d)) >> 8) is (d (256 - a) + a s) >> 8).
template <gxblendkind BLEND> LANESTEP vint blendwords(vint s, vint d)
{
    const vint opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
    if constexpr (BLEND == GXBLEND_TRANS) {
        const vint spread =
            _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3,
                             -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
        const vint a = _mm256_shuffle_epi8(s, spread);
        const vint inva = _mm256_sub_epi16(_mm256_set1_epi16(256), a);
        const vint rb = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(pairs(d), inva), _mm256_mullo_epi16(pairs(s), a)),
            8);
        const vint ag = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(highpairs(d), inva),
                                                           _mm256_mullo_epi16(highpairs(s), a)),
                                          8);
        return opaqueword(rb, ag);
    } else if constexpr (BLEND == GXBLEND_ADD) {
        return _mm256_or_si256(_mm256_adds_epu8(s, d), opaque);
    } else if constexpr (BLEND == GXBLEND_MUL) {
        const vint most = _mm256_set1_epi16(255);
        const vint rb =
            _mm256_min_epu16(_mm256_srli_epi16(_mm256_mullo_epi16(pairs(d), pairs(s)), 7), most);
        const vint ag = _mm256_min_epu16(
            _mm256_srli_epi16(_mm256_mullo_epi16(highpairs(d), highpairs(s)), 7), most);
        return opaqueword(rb, ag);
    } else if constexpr (BLEND == GXBLEND_SUB) {
        return _mm256_or_si256(_mm256_subs_epu8(d, s), opaque);
    } else {
        return _mm256_or_si256(s, opaque);
    }
}

template <bool WHITE, gxblendkind BLEND> void blitrows(const gxblit &b)
{
    const gxrasterstate &st = *b.st;
    const int32_t w = b.x1 - b.x0;
    const vint constrb = _mm256_set1_epi32((b.channel[0] + 1) << 16 | (b.channel[2] + 1));
    const vint constag = _mm256_set1_epi32((b.channel[3] + 1) << 16 | (b.channel[1] + 1));
    const vint depth = _mm256_set1_epi32(int32_t(b.depth));
    for (int32_t y = b.y0; y < b.y1; y++) {
        uint32_t *crow;
        const uint32_t *zrow;
        if (!gx_blitrow(b, y, &crow, &zrow))
            continue;
        const int *texels = reinterpret_cast<const int *>(b.row[y - b.y0]);
        for (int32_t i = 0; i < w; i += 8) {
            const int32_t x = b.x0 + i;
            vint live = lanesbelow(w - i);
            if (zrow) {
                const vint old =
                    _mm256_maskload_epi32(reinterpret_cast<const int *>(zrow + x), live);
                live = _mm256_and_si256(live, compareunsigned(st.zfunction, depth, old));
                if (_mm256_testz_si256(live, live))
                    continue;
            }
            const vint col = _mm256_loadu_si256(reinterpret_cast<const vint *>(b.column + i));
            vint src = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), texels, col, live, 4);
            if (!WHITE) {
                const vint rb = _mm256_srli_epi16(_mm256_mullo_epi16(pairs(src), constrb), 8);
                const vint ag = _mm256_srli_epi16(_mm256_mullo_epi16(highpairs(src), constag), 8);
                src = _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8));
            }
            if (st.alphatest) {
                live = _mm256_and_si256(live, alphapassesv(st, _mm256_srli_epi32(src, 24)));
                if (_mm256_testz_si256(live, live))
                    continue;
            }
            // inside the row the lanes not drawn are written back as they were read
            if (x + 8 <= GX_MAX_EFB_WIDTH) {
                vint *p = reinterpret_cast<vint *>(crow + x);
                const vint d = _mm256_loadu_si256(p);
                _mm256_storeu_si256(p, _mm256_blendv_epi8(d, blendwords<BLEND>(src, d), live));
                continue;
            }
            int *p = reinterpret_cast<int *>(crow + x);
            const vint d = _mm256_maskload_epi32(p, live);
            _mm256_maskstore_epi32(p, live, blendwords<BLEND>(src, d));
        }
    }
}

using blitfunction = void (*)(const gxblit &);

template <bool WHITE> blitfunction forblend(gxblendkind blend)
{
    switch (blend) {
    case GXBLEND_TRANS:
        return blitrows<WHITE, GXBLEND_TRANS>;
    case GXBLEND_ADD:
        return blitrows<WHITE, GXBLEND_ADD>;
    case GXBLEND_MUL:
        return blitrows<WHITE, GXBLEND_MUL>;
    case GXBLEND_SUB:
        return blitrows<WHITE, GXBLEND_SUB>;
    default:
        return blitrows<WHITE, GXBLEND_NONE>;
    }
}

} // namespace

bool gx_blitwide(const gxblit &b)
{
    if (b.st->blend == GXBLEND_OTHER)
        return false;
    (b.white ? forblend<true>(b.st->blend) : forblend<false>(b.st->blend))(b);
    return true;
}

#else

bool gx_blitwide(const gxblit &)
{
    return false;
}

#endif
