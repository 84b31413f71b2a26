// The DCT block coder: 8 x 8 blocks in luminance, colour differences and alpha, each
// through the scaled float DCT of Arai, Agui and Nakajima, quantized with the JPEG
// standard's example tables and cut to their first coefficients in zig-zag order.
#include "engine/picture/zo_bitmapcoder.h"

#include <climits>

// clang-format off
const int32_t zo_bitmap_dctsort[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// The example luminance and chrominance quantization tables of the JPEG standard
// (ITU-T T.81, Annex K, Tables K.1 and K.2), row-major, each value times 8 to match the
// scale of the transform's outputs.
const float zo_bitmap_dctluminancequantizer[64] = {
    8 * 16, 8 * 11, 8 * 10, 8 * 16, 8 * 24,  8 * 40,  8 * 51,  8 * 61,
    8 * 12, 8 * 12, 8 * 14, 8 * 19, 8 * 26,  8 * 58,  8 * 60,  8 * 55,
    8 * 14, 8 * 13, 8 * 16, 8 * 24, 8 * 40,  8 * 57,  8 * 69,  8 * 56,
    8 * 14, 8 * 17, 8 * 22, 8 * 29, 8 * 51,  8 * 87,  8 * 80,  8 * 62,
    8 * 18, 8 * 22, 8 * 37, 8 * 56, 8 * 68,  8 * 109, 8 * 103, 8 * 77,
    8 * 24, 8 * 35, 8 * 55, 8 * 64, 8 * 81,  8 * 104, 8 * 113, 8 * 92,
    8 * 49, 8 * 64, 8 * 78, 8 * 87, 8 * 103, 8 * 121, 8 * 120, 8 * 101,
    8 * 72, 8 * 92, 8 * 95, 8 * 98, 8 * 112, 8 * 100, 8 * 103, 8 * 99,
};

const float zo_bitmap_dctchrominancequantizer[64] = {
    8 * 17, 8 * 18, 8 * 24, 8 * 47, 8 * 99, 8 * 99, 8 * 99, 8 * 99,
    8 * 18, 8 * 21, 8 * 26, 8 * 66, 8 * 99, 8 * 99, 8 * 99, 8 * 99,
    8 * 24, 8 * 26, 8 * 56, 8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99,
    8 * 47, 8 * 66, 8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99,
    8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99,
    8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99,
    8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99,
    8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99, 8 * 99,
};
// clang-format on

namespace
{

enum {
    DCT_LUMA = 24,  // luminance coefficients stored per block
    DCT_CHROMA = 8, // coefficients of each other channel
    DCT_BLOCK = 40, // bytes of a block without alpha
    DCT_ALPHA = 48, // with alpha
};

const float *dct_table(int32_t table)
{
    return table == 0 ? zo_bitmap_dctluminancequantizer : zo_bitmap_dctchrominancequantizer;
}

// One 8-point forward pass over v[0], v[step] ... v[7 step]; outputs left scaled.
void dct_forward8(float *v, int32_t step)
{
    float d0 = v[0], d1 = v[step], d2 = v[2 * step], d3 = v[3 * step];
    float d4 = v[4 * step], d5 = v[5 * step], d6 = v[6 * step], d7 = v[7 * step];
    float t0 = d0 + d7, t7 = d0 - d7, t1 = d1 + d6, t6 = d1 - d6;
    float t2 = d2 + d5, t5 = d2 - d5, t3 = d3 + d4, t4 = d3 - d4;
    // even part
    float a = t0 + t3, b = t0 - t3, c = t1 + t2, e = t1 - t2;
    v[0] = a + c;
    v[4 * step] = a - c;
    float z1 = (e + b) * 0.707106781f;
    v[2 * step] = b + z1;
    v[6 * step] = b - z1;
    // odd part
    float p = t4 + t5, q = t5 + t6, r = t6 + t7;
    float z5 = (p - r) * 0.382683433f;
    float z2 = 0.541196100f * p + z5;
    float z4 = 1.306562965f * r + z5;
    float z3 = q * 0.707106781f;
    float z11 = t7 + z3, z13 = t7 - z3;
    v[5 * step] = z13 + z2;
    v[3 * step] = z13 - z2;
    v[step] = z11 + z4;
    v[7 * step] = z11 - z4;
}

// The matching inverse pass; scale multiplies every output (1/64 in the row pass).
void dct_inverse8(float *v, int32_t step, float scale)
{
    float i0 = v[0], i1 = v[step], i2 = v[2 * step], i3 = v[3 * step];
    float i4 = v[4 * step], i5 = v[5 * step], i6 = v[6 * step], i7 = v[7 * step];
    // even part
    float a = i0 + i4, b = i0 - i4, c = i2 + i6, e = (i2 - i6) * 1.414213562f - c;
    float s0 = a + c, s3 = a - c, s1 = b + e, s2 = b - e;
    // odd part
    float z13 = i5 + i3, z10 = i5 - i3, z11 = i1 + i7, z12 = i1 - i7;
    float s7 = z11 + z13;
    float f = (z11 - z13) * 1.414213562f;
    float z5 = (z10 + z12) * 1.847759065f;
    float g = 1.082392200f * z12 - z5;
    float h = -2.613125930f * z10 + z5;
    float s6 = h - s7;
    float s5 = f - s6;
    float s4 = g + s5;
    v[0] = (s0 + s7) * scale;
    v[7 * step] = (s0 - s7) * scale;
    v[step] = (s1 + s6) * scale;
    v[6 * step] = (s1 - s6) * scale;
    v[2 * step] = (s2 + s5) * scale;
    v[5 * step] = (s2 - s5) * scale;
    v[4 * step] = (s3 + s4) * scale;
    v[3 * step] = (s3 - s4) * scale;
}

// Truncation toward zero; a value beyond the int32_t range (only a script's own
// working block can lead there) saturates instead of being undefined.
int32_t dct_truncate(float v)
{
    if (v >= 2147483520.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return (int32_t)v;
}

int64_t dct_blockcount(const zo_tbitmap *picture)
{
    return (int64_t)((picture->sizex + 7) / 8) * ((picture->sizey + 7) / 8);
}

// Forward-transforms the 64 samples with the table and writes the first count values
// as signed bytes, those from drop on as 0.
void dct_codechannel(const int32_t sample[64], int32_t table, int32_t count, int32_t drop,
                     uint8_t *out)
{
    int32_t *buffer = ptr_tglobalbitmap->dctbuffer;
    for (int32_t i = 0; i < 64; i++)
        buffer[i] = sample[i];
    zo_bitmap_blockconverttodct(table);
    for (int32_t k = 0; k < count; k++)
        out[k] = k >= drop ? 0 : (uint8_t)(int8_t)buffer[k];
}

// Reads count signed bytes as the first coefficients (the rest 0) and transforms back.
void dct_decodechannel(const uint8_t *in, int32_t table, int32_t count, int32_t sample[64])
{
    int32_t *buffer = ptr_tglobalbitmap->dctbuffer;
    for (int32_t k = 0; k < 64; k++)
        buffer[k] = k < count ? (int8_t)in[k] : 0;
    zo_bitmap_blockconvertfromdct(table);
    for (int32_t i = 0; i < 64; i++)
        sample[i] = buffer[i];
}

} // namespace

void zo_bitmap_blockconverttodct(int32_t table)
{
    int32_t *buffer = ptr_tglobalbitmap->dctbuffer;
    float v[64];
    for (int32_t i = 0; i < 64; i++)
        v[i] = (float)buffer[i];
    for (int32_t row = 0; row < 8; row++)
        dct_forward8(v + 8 * row, 1);
    for (int32_t column = 0; column < 8; column++)
        dct_forward8(v + column, 8);
    const float *q = dct_table(table);
    for (int32_t k = 0; k < 64; k++) {
        int32_t n = zo_bitmap_dctsort[k];
        float c = v[n] / q[n];
        // clamping before truncating toward zero gives the same values
        buffer[k] = c >= 127.0f ? 127 : c <= -128.0f ? -128 : (int32_t)c;
    }
}

void zo_bitmap_blockconvertfromdct(int32_t table)
{
    int32_t *buffer = ptr_tglobalbitmap->dctbuffer;
    const float *q = dct_table(table);
    float v[64];
    for (int32_t k = 0; k < 64; k++) {
        int32_t n = zo_bitmap_dctsort[k];
        v[n] = (float)buffer[k] * q[n];
    }
    for (int32_t column = 0; column < 8; column++)
        dct_inverse8(v + column, 8, 1.0f);
    for (int32_t row = 0; row < 8; row++)
        dct_inverse8(v + 8 * row, 1, 0.015625f);
    for (int32_t i = 0; i < 64; i++)
        buffer[i] = dct_truncate(v[i]);
}

int32_t zo_bitmap_getdctsize(zo_tbitmap *picture)
{
    if (!picture)
        return 0;
    int64_t size =
        dct_blockcount(picture) * (zo_bitmap_isalphapresent(picture) ? DCT_ALPHA : DCT_BLOCK);
    return size > INT32_MAX ? 0 : (int32_t)size;
}

int32_t zo_bitmap_converttodct(zo_tbitmap *picture, void *out)
{
    if (!picture || !out)
        return -1;
    int32_t alpha = zo_bitmap_isalphapresent(picture);
    if (zo_bitmap_coderbegin(picture) != 0)
        return -1;
    // the levels 1 to 64 all drop the same coefficients
    bool drop = ptr_tglobalbitmap->quantization != 0;
    uint8_t *o = (uint8_t *)out;
    for (int32_t by = 0; by < picture->sizey; by += 8)
        for (int32_t bx = 0; bx < picture->sizex; bx += 8) {
            int32_t ys[64], cb[64], cr[64], as[64];
            for (int32_t i = 0; i < 64; i++) {
                int32_t c[4];
                zo_bitmap_coderread(picture, bx + (i & 7), by + (i >> 3), c);
                zo_bitmap_pixelconvertrgbtoyuv(c[1], c[2], c[3], &ys[i], &cb[i], &cr[i]);
                as[i] = c[0];
            }
            dct_codechannel(ys, 0, DCT_LUMA, drop ? 16 : DCT_LUMA, o);
            dct_codechannel(cb, 1, DCT_CHROMA, drop ? 4 : DCT_CHROMA, o + 24);
            dct_codechannel(cr, 1, DCT_CHROMA, drop ? 4 : DCT_CHROMA, o + 32);
            if (alpha)
                dct_codechannel(as, 1, DCT_CHROMA, drop ? 4 : DCT_CHROMA, o + 40);
            o += alpha ? DCT_ALPHA : DCT_BLOCK;
        }
    return alpha;
}

int32_t zo_bitmap_convertfromdct(zo_tbitmap *picture, const void *data, int32_t alpha)
{
    if (!picture || !data)
        return -1;
    int32_t depth = alpha ? 32 : 24;
    zo_bitmap_convert(picture, depth);
    if (zo_bitmap_coderbegin(picture) != 0 || picture->bitpixel != depth)
        return -1;
    int32_t direct = zo_bitmap_coderdirect(picture);
    const uint8_t *in = (const uint8_t *)data;
    for (int32_t by = 0; by < picture->sizey; by += 8)
        for (int32_t bx = 0; bx < picture->sizex; bx += 8) {
            int32_t ys[64], cb[64], cr[64], as[64];
            dct_decodechannel(in, 0, DCT_LUMA, ys);
            dct_decodechannel(in + 24, 1, DCT_CHROMA, cb);
            dct_decodechannel(in + 32, 1, DCT_CHROMA, cr);
            if (alpha)
                dct_decodechannel(in + 40, 1, DCT_CHROMA, as);
            for (int32_t i = 0; i < 64; i++) {
                int32_t r, g, b;
                zo_bitmap_pixelconvertyuvtorgb(ys[i], cb[i], cr[i], &r, &g, &b);
                zo_bitmap_coderput(picture, direct, bx + (i & 7), by + (i >> 3),
                                   alpha ? as[i] : 255, r, g, b);
            }
            in += alpha ? DCT_ALPHA : DCT_BLOCK;
        }
    return 0;
}
