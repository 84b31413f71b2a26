// The graphics stand-in's colour-only rows 16 pixels at a time in 512-bit vectors (this
// file is compiled for AVX-512 F, VL and BW, without fused multiply-add, and called only
// on processors that have them). A step is the
// 256-bit colour rows' own arithmetic (gx_raster_avx2.cpp) lane by lane, so the bytes
// are theirs and the plain span's; the live pixels are a mask, so the depth and frame
// words are read and written only where they are drawn and the row's end and the
// frame's right edge need no path of their own.
#include "platform/sdk/gx_raster.h"

#if defined(__x86_64__) && defined(__AVX512F__) && defined(__AVX512BW__)

#include "platform/sdk/gx_lanes_avx512.h"

namespace
{

// Depth tests fixed at compile time: none, less, less or equal.
enum { DEPTH_NONE, DEPTH_LESS, DEPTH_LEQUAL };

template <bool AFFINE, int DEPTH, bool ZUPDATE>
struct colourtriangle : gxlanecolour<gxlanes16, AFFINE> {
    LANEMEMBER colourtriangle(const gxgradients &g) { this->set(g); }

    LANEMEMBER void row(uint32_t *crow, uint32_t *zrow, int32_t x0, int32_t x1, int64_t w1,
                        int64_t w2) const
    {
        wint l1 = lanes16::startlanes(w1, this->lanestep1);
        wint l2 = lanes16::startlanes(w2, this->lanestep2);
        const int32_t n = x1 - x0 + 1;
        uint32_t *c = crow + x0;
        uint32_t *z = DEPTH != DEPTH_NONE ? zrow + x0 : nullptr;
        for (int32_t k = 0; k < n; k += 16) {
            __mmask16 live = n - k >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - k)) - 1);
            const wfloat b1 = this->weight(l1);
            const wfloat b2 = this->weight(l2);
            l1 = _mm512_add_epi32(l1, this->step1);
            l2 = _mm512_add_epi32(l2, this->step2);
            if (DEPTH != DEPTH_NONE) {
                const wint depth = lanes16::todepth(this->depthat(b1, b2));
                const wint old = _mm512_maskz_loadu_epi32(live, z + k);
                live = _mm512_mask_cmp_epu32_mask(
                    live, depth, old, DEPTH == DEPTH_LEQUAL ? _MM_CMPINT_LE : _MM_CMPINT_LT);
                if (ZUPDATE)
                    _mm512_mask_storeu_epi32(z + k, live, depth);
                if (!live)
                    continue;
            }
            _mm512_mask_storeu_epi32(c + k, live, this->words(b1, b2));
        }
    }
};

template <bool AFFINE, int DEPTH, bool ZUPDATE>
void colourrows(const gxrasterstate &st, const gxgradients &g, const gxspanrow *rows, int32_t n)
{
    const colourtriangle<AFFINE, DEPTH, ZUPDATE> t(g);
    gxeachrow(t, st, g, rows, n);
}

template <bool AFFINE> gxrowsfunction colourfor(int32_t depth, bool zupdate)
{
    switch (depth) {
    case DEPTH_NONE:
        return colourrows<AFFINE, DEPTH_NONE, false>;
    case DEPTH_LESS:
        return zupdate ? colourrows<AFFINE, DEPTH_LESS, true>
                       : colourrows<AFFINE, DEPTH_LESS, false>;
    case DEPTH_LEQUAL:
        return zupdate ? colourrows<AFFINE, DEPTH_LEQUAL, true>
                       : colourrows<AFFINE, DEPTH_LEQUAL, false>;
    default:
        return nullptr;
    }
}

} // namespace

gxrowsfunction gx_colourrows512(bool affine, int32_t depth, bool zupdate)
{
    if (!gx_raster512())
        return nullptr;
    return affine ? colourfor<true>(depth, zupdate) : colourfor<false>(depth, zupdate);
}

#else

gxrowsfunction gx_colourrows512(bool, int32_t, bool)
{
    return nullptr;
}

#endif
