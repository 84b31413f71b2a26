// The graphics stand-in's colour-only rows 16 pixels at a time in 512-bit vectors (this
// file is compiled for AVX-512 F, VL and BW, without fused multiply-add, and called only
// on processors that have them): gx_lanes.h's colour rows on 16 lanes, the 256-bit colour
// rows' arithmetic (gx_raster_avx2.cpp) lane by lane, so the bytes are theirs and the
// plain span's. The live pixels are a mask, so the depth and frame words are read and
// written only where they are drawn and the row's end and the frame's right edge need no
// path of their own.
#include "platform/sdk/gx_raster.h"

#if defined(__x86_64__) && defined(__AVX512F__) && defined(__AVX512BW__)

#include "platform/sdk/gx_lanes_avx512.h"

gxrowsfunction gx_colourrows512(bool affine, int32_t depth, bool zupdate)
{
    if (!gx_raster512())
        return nullptr;
    return affine ? gxcolourfor<gxlanes16, true>(depth, zupdate)
                  : gxcolourfor<gxlanes16, false>(depth, zupdate);
}

#else

gxrowsfunction gx_colourrows512(bool, int32_t, bool)
{
    return nullptr;
}

#endif
