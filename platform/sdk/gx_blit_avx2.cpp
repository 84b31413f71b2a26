// Blits (gx_blit.h) with 256-bit vectors, 8 pixels a step: each step's texels gathered
// from the row's texel row at the column table's columns, then tint, alpha test,
// read-only depth test and blend with the plain form's integer arithmetic lane by lane
// (this file is compiled for AVX2 and called only on processors that have it).
#include "platform/sdk/gx_blit.h"

#if defined(__x86_64__) && defined(__AVX2__)

#include "platform/sdk/gx_lanes_avx2.h"

namespace
{

template <bool WHITE, gxblendkind BLEND> void blitrows(const gxblit &b)
{
    const gxrasterstate &st = *b.st;
    const int32_t w = b.x1 - b.x0;
    const vint constrb = lanes8::tintrb(b.channel), constag = lanes8::tintag(b.channel);
    const vint depth = _mm256_set1_epi32(int32_t(b.depth));
    const auto row = [&](uint32_t *crow, const uint32_t *zrow, const uint32_t *texelrow) {
        const int *texels = reinterpret_cast<const int *>(texelrow);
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
            const vint src =
                _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), texels, col, live, 4);
            drawstep<!WHITE, BLEND>(st, crow + x, live, src, constrb, constag,
                                    x + 8 <= GX_MAX_EFB_WIDTH);
        }
    };
    gx_blitrows(b, row);
}

using blitfunction = void (*)(const gxblit &);

template <bool WHITE> struct blitforms {
    template <gxblendkind BLEND> static blitfunction form() { return blitrows<WHITE, BLEND>; }
};

} // namespace

bool gx_blitwide(const gxblit &b)
{
    return gxblitby<blitforms>(b);
}

#else

bool gx_blitwide(const gxblit &)
{
    return false;
}

#endif
