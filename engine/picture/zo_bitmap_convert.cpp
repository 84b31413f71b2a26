// Depth conversion of whole pictures (8 bits through colour clusters in a luma and
// chroma space), the two 16-bit texture forms with alpha, and the per-value colour
// formulas that scripts use to pack and unpack colours.
#include "engine/picture/zo_bitmap.h"

#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"

#include <climits>

static bool bitmap_depthknown(int32_t bitpixel)
{
    return bitpixel == 8 || bitpixel == 16 || bitpixel == 24 || bitpixel == 32;
}

// Unpacks a picture of a known depth and allocates the converted block of the new
// depth; null (nothing changed) when either fails.
static uint8_t *bitmap_begin(zo_tbitmap *picture, const char *function, int32_t bitpixel,
                             int32_t *size)
{
    if (!picture || !bitmap_depthknown(picture->bitpixel) || zo_bitmap_decrunch(picture) != 0)
        return nullptr;
    *size = zo_bitmap_getrawsize(picture->sizex, picture->sizey, bitpixel);
    if (*size < 0) {
        zo_sys_loaderror(function, picture->name, "picture too large!");
        return nullptr;
    }
    return (uint8_t *)zo_mem_allocdebug(*size, __FILE__, __LINE__);
}

static void bitmap_end(zo_tbitmap *picture, uint8_t *data, int32_t bitpixel, int32_t size)
{
    zo_mem_deallocdebug(picture->picture, __FILE__, __LINE__);
    picture->picture = data;
    picture->bitpixel = bitpixel;
    picture->size = size;
}

static int64_t bitmap_count(const zo_tbitmap *picture)
{
    return (int64_t)picture->sizex * picture->sizey;
}

static inline void bitmap_put16(uint8_t *out, uint32_t w)
{
    zo_sys_putle16(out, w);
}

void zo_bitmap_convert16(zo_tbitmap *picture)
{
    int32_t size;
    if (!picture || picture->bitpixel == 16)
        return;
    uint8_t *out = bitmap_begin(picture, "zo_bitmap_convert16", 16, &size);
    if (!out)
        return;
    const uint8_t *in = picture->picture;
    const uint8_t *copies = picture->palette + ZO_BITMAP_PALETTE16;
    int64_t n = bitmap_count(picture);
    switch (picture->bitpixel) {
    case 8:
        for (int64_t i = 0; i < n; i++) {
            out[2 * i] = copies[2 * in[i]];
            out[2 * i + 1] = copies[2 * in[i] + 1];
        }
        break;
    case 24:
        for (int64_t i = 0; i < n; i++, in += 3)
            bitmap_put16(out + 2 * i, (in[0] & 0xF8u) << 8 | (in[1] & 0xFCu) << 3 | in[2] >> 3);
        break;
    default:
        for (int64_t i = 0; i < n; i++, in += 4)
            bitmap_put16(out + 2 * i, (in[1] & 0xF8u) << 8 | (in[2] & 0xFCu) << 3 | in[3] >> 3);
        break;
    }
    bitmap_end(picture, out, 16, size);
}

// To 24 or 32 bits through each pixel's colour: 32 bits keep alpha, red, green and
// blue; 24 bits drop the alpha.
static void bitmap_convertrgb(zo_tbitmap *picture, const char *name, int32_t bits)
{
    int32_t size;
    if (!picture || picture->bitpixel == bits)
        return;
    uint8_t *out = bitmap_begin(picture, name, bits, &size);
    if (!out)
        return;
    const uint8_t *in = picture->picture;
    int32_t from = picture->bitpixel / 8, to = bits / 8, first = 4 - to;
    int64_t n = bitmap_count(picture);
    int32_t c[4];
    uint8_t *o = out;
    for (int64_t i = 0; i < n; i++, in += from) {
        zo_bitmap_readcolor(in, picture->bitpixel, picture->palette, c);
        for (int32_t k = first; k < 4; k++)
            *o++ = (uint8_t)c[k];
    }
    bitmap_end(picture, out, bits, size);
}

void zo_bitmap_convert24(zo_tbitmap *picture)
{
    bitmap_convertrgb(picture, "zo_bitmap_convert24", 24);
}

void zo_bitmap_convert32(zo_tbitmap *picture)
{
    bitmap_convertrgb(picture, "zo_bitmap_convert32", 32);
}

// Studio-range luma and chroma, integer form; >> is an arithmetic shift. The sums run
// on 64 bits so that any script value is defined; channel values give the same results.
static inline void bitmap_rgbtoyuv(int64_t r, int64_t g, int64_t b, int32_t *y, int32_t *u,
                                   int32_t *v)
{
    *y = (int32_t)(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    *u = (int32_t)(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    *v = (int32_t)(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

static inline int32_t bitmap_clamp255(int64_t value)
{
    return value < 0 ? 0 : value > 255 ? 255 : (int32_t)value;
}

static inline void bitmap_yuvtorgb(int64_t y, int64_t u, int64_t v, int32_t *r, int32_t *g,
                                   int32_t *b)
{
    int64_t c = 298 * (y - 16);
    *r = bitmap_clamp255((c + 409 * (v - 128) + 128) >> 8);
    *g = bitmap_clamp255((c - 100 * (u - 128) - 208 * (v - 128) + 128) >> 8);
    *b = bitmap_clamp255((c + 516 * (u - 128) + 128) >> 8);
}

// The 256 clusters of the 8-bit conversion: pixel counts, sums and truncated means of
// alpha, Y, Cb, Cr. An empty cluster (count 0) keeps its last means. The means lie
// apart from the sums so that the nearest-cluster search runs over one small array.
struct bitmap_clusters {
    int64_t count[256];
    int64_t sum[256][4];
    int32_t mean[4][256]; // channel by channel
    // the means of used clusters and, for empty ones, a value farther from any colour
    // than every used cluster, so that the nearest search needs no test
    int32_t search[4][256];
    uint32_t key[256]; // BITMAP_NOKEY while the cluster is empty
};

// Marks an empty cluster in the key table; no key reaches it.
static const uint32_t BITMAP_NOKEY = 0xFFFFFFFFu;
// Search value of an empty cluster: (1000 - 255)^2 exceeds any distance between
// colours, 4 x 255^2.
static const int32_t BITMAP_FAR = 1000;

static inline uint32_t bitmap_key(const int32_t c[4])
{
    return (uint32_t)(c[0] & 0xF8) << 24 | (uint32_t)(c[1] & 0xFC) << 16 |
           (uint32_t)(c[2] & 0xF8) << 8 | (uint32_t)(c[3] & 0xF8);
}

static void bitmap_clustermeans(bitmap_clusters *t, int32_t k)
{
    int32_t m[4];
    for (int32_t i = 0; i < 4; i++)
        t->search[i][k] = t->mean[i][k] = m[i] = (int32_t)(t->sum[k][i] / t->count[k]);
    t->key[k] = bitmap_key(m);
}

static void bitmap_clusteradd(bitmap_clusters *t, int32_t k, const int32_t c[4])
{
    t->count[k]++; // an empty cluster's sums are 0
    for (int32_t i = 0; i < 4; i++)
        t->sum[k][i] += c[i];
    bitmap_clustermeans(t, k);
}

// Folds every other used cluster whose key equals cluster k's (as it grows) into k.
static void bitmap_clusterfold(bitmap_clusters *t, int32_t k)
{
    for (int32_t j = 0; j < 256; j++) {
        if (j == k || t->key[j] == BITMAP_NOKEY || t->key[j] != t->key[k])
            continue;
        t->count[k] += t->count[j];
        t->count[j] = 0;
        for (int32_t i = 0; i < 4; i++) {
            t->sum[k][i] += t->sum[j][i];
            t->sum[j][i] = 0;
        }
        t->key[j] = BITMAP_NOKEY;
        for (int32_t i = 0; i < 4; i++)
            t->search[i][j] = BITMAP_FAR;
        bitmap_clustermeans(t, k);
    }
}

// The nearest used cluster by the squared distance over the four values (each 0..255,
// so the sum fits an int32_t), lowest index of a tie. Two plain passes that the
// compiler vectorises: this search runs for most pixels of a many-coloured picture.
static int32_t bitmap_clusternearest(const bitmap_clusters *t, const int32_t c[4])
{
    int32_t d[256];
    int32_t best = INT32_MAX;
    for (int32_t i = 0; i < 256; i++) {
        int32_t d0 = t->search[0][i] - c[0], d1 = t->search[1][i] - c[1];
        int32_t d2 = t->search[2][i] - c[2], d3 = t->search[3][i] - c[3];
        d[i] = d0 * d0 + d1 * d1 + d2 * d2 + d3 * d3;
        best = d[i] < best ? d[i] : best;
    }
    for (int32_t i = 0; i < 256; i++)
        if (d[i] == best)
            return i;
    return 0;
}

// The first cluster whose key is the given one (or, when empty is set, that is empty),
// or -1. Scanned sixteen at a time so that the compiler vectorises the comparisons.
static int32_t bitmap_findkey(const uint32_t *keys, uint32_t key, bool empty)
{
    const uint32_t other = empty ? BITMAP_NOKEY : key;
    for (int32_t block = 0; block < 256; block += 16) {
        int32_t hit = 0;
        for (int32_t i = block; i < block + 16; i++)
            hit |= (keys[i] == key) | (keys[i] == other);
        if (hit)
            for (int32_t i = block; i < block + 16; i++)
                if (keys[i] == key || keys[i] == other)
                    return i;
    }
    return -1;
}

// Places one sampled pixel (alpha, Y, Cb, Cr) at column x.
static void bitmap_clusterpixel(bitmap_clusters *t, const int32_t c[4], int32_t x, int32_t sizex)
{
    int32_t k = bitmap_findkey(t->key, bitmap_key(c), true);
    if (k >= 0) {
        bitmap_clusteradd(t, k, c);
        return;
    }
    // all 256 in use: the nearest grows, and every sixteenth column merges look-alikes
    k = bitmap_clusternearest(t, c);
    bitmap_clusteradd(t, k, c);
    if ((sizex - 1 - x) % 16 == 0)
        bitmap_clusterfold(t, k);
}

static inline void bitmap_readayuv(const uint8_t *p, int32_t bitpixel, const uint8_t *palette,
                                   int32_t c[4])
{
    int32_t argb[4];
    zo_bitmap_readcolor(p, bitpixel, palette, argb);
    c[0] = argb[0];
    bitmap_rgbtoyuv(argb[1], argb[2], argb[3], &c[1], &c[2], &c[3]);
}

// Cache of the mapping step: the raw 8- or 32-bit value of a pixel to its index.
enum { BITMAP_MAPCACHE = 4096 }; // a power of two

void zo_bitmap_convert8(zo_tbitmap *picture)
{
    if (!picture || !bitmap_depthknown(picture->bitpixel))
        return;
    if (picture->bitpixel != 8)
        zo_bitmap_convert32(picture);
    int32_t size;
    uint8_t *out = bitmap_begin(picture, "zo_bitmap_convert8", 8, &size);
    if (!out)
        return;
    if (picture->bitpixel != 8 && picture->bitpixel != 32) {
        zo_mem_deallocdebug(out, __FILE__, __LINE__); // the 32-bit step was refused
        return;
    }
    bitmap_clusters *t = (bitmap_clusters *)zo_mem_clearallocdebug((int32_t)sizeof(bitmap_clusters),
                                                                   __FILE__, __LINE__);
    for (int32_t i = 0; i < 256; i++) {
        t->key[i] = BITMAP_NOKEY;
        for (int32_t k = 0; k < 4; k++)
            t->search[k][i] = BITMAP_FAR;
    }
    const int32_t sx = picture->sizex, sy = picture->sizey, bitpixel = picture->bitpixel;
    const int32_t bytes = bitpixel / 8;
    const uint8_t *in = picture->picture;
    const uint8_t *palette = picture->palette;

    // very large pictures sample about 2048 x 2048 positions
    int32_t stepx = 1, stepy = 1;
    if ((int64_t)sx * sy >= 8388608) {
        stepx = sx / 2048 + 1;
        stepy = sy / 2048 + 1;
    }
    int32_t c[4];
    for (int32_t y = sy - 1; y >= 0; y -= stepy) {
        const uint8_t *row = in + (int64_t)y * sx * bytes;
        for (int32_t x = 0; x < sx; x += stepx) {
            bitmap_readayuv(row + (int64_t)x * bytes, bitpixel, palette, c);
            bitmap_clusterpixel(t, c, x, sx);
        }
    }

    // every pixel takes the first cluster of its key, else the nearest one
    uint32_t cachevalue[BITMAP_MAPCACHE];
    uint8_t cacheindex[BITMAP_MAPCACHE];
    bool cacheused[BITMAP_MAPCACHE] = {};
    int64_t n = bitmap_count(picture);
    for (int64_t i = 0; i < n; i++, in += bytes) {
        uint32_t value =
            bytes == 1 ? in[0] : (uint32_t)in[0] << 24 | in[1] << 16 | in[2] << 8 | in[3];
        uint32_t slot = (value * 2654435761u) >> 20 & (BITMAP_MAPCACHE - 1);
        if (cacheused[slot] && cachevalue[slot] == value) {
            out[i] = cacheindex[slot];
            continue;
        }
        bitmap_readayuv(in, bitpixel, palette, c);
        int32_t index = bitmap_findkey(t->key, bitmap_key(c), false);
        if (index < 0)
            index = bitmap_clusternearest(t, c);
        out[i] = (uint8_t)index;
        cacheused[slot] = true;
        cachevalue[slot] = value;
        cacheindex[slot] = (uint8_t)index;
    }

    // the palette from the clusters' means; never-used clusters give (0, 0, 135, 0)
    for (int32_t i = 0; i < 256; i++) {
        int32_t r, g, b;
        bitmap_yuvtorgb(t->mean[1][i], t->mean[2][i], t->mean[3][i], &r, &g, &b);
        uint8_t *e = picture->palette + 4 * i;
        e[0] = (uint8_t)t->mean[0][i], e[1] = (uint8_t)r, e[2] = (uint8_t)g, e[3] = (uint8_t)b;
    }
    zo_mem_deallocdebug(t, __FILE__, __LINE__);
    bitmap_end(picture, out, 8, size);
    zo_bitmap_updatepalette(picture);
}

void zo_bitmap_convert(zo_tbitmap *picture, int32_t bitpixel)
{
    if (!picture || picture->bitpixel == bitpixel)
        return;
    switch (bitpixel) {
    case 8:
        zo_bitmap_convert8(picture);
        break;
    case 16:
        zo_bitmap_convert16(picture);
        break;
    case 24:
        zo_bitmap_convert24(picture);
        break;
    case 32:
        zo_bitmap_convert32(picture);
        break;
    default:
        break;
    }
}

// Texture forms: each channel keeps its top bits.
static void bitmap_totexture(zo_tbitmap *picture, const char *function, bool form15)
{
    int32_t size;
    uint8_t *out = bitmap_begin(picture, function, 16, &size);
    if (!out)
        return;
    const uint8_t *in = picture->picture;
    int32_t from = picture->bitpixel / 8;
    int64_t n = bitmap_count(picture);
    int32_t c[4];
    for (int64_t i = 0; i < n; i++, in += from) {
        zo_bitmap_readcolor(in, picture->bitpixel, picture->palette, c);
        uint32_t w;
        if (form15)
            w = (uint32_t)(c[0] >> 7) << 15 | (uint32_t)(c[1] >> 3) << 10 |
                (uint32_t)(c[2] >> 3) << 5 | (uint32_t)(c[3] >> 3);
        else
            w = (uint32_t)(c[0] >> 4) << 12 | (uint32_t)(c[1] >> 4) << 8 |
                (uint32_t)(c[2] >> 4) << 4 | (uint32_t)(c[3] >> 4);
        bitmap_put16(out + 2 * i, w);
    }
    bitmap_end(picture, out, 16, size);
}

static void bitmap_fromtexture(zo_tbitmap *picture, const char *function, bool form15)
{
    int32_t size;
    if (!picture || picture->bitpixel != 16)
        return;
    uint8_t *out = bitmap_begin(picture, function, 32, &size);
    if (!out)
        return;
    const uint8_t *in = picture->picture;
    int64_t n = bitmap_count(picture);
    for (int64_t i = 0; i < n; i++, in += 2) {
        uint32_t w = zo_sys_getle16(in);
        uint8_t *o = out + 4 * i;
        if (form15) {
            o[0] = (uint8_t)(w & 0x8000 ? 128 : 0);
            o[1] = (uint8_t)(((w >> 10) & 31) << 3);
            o[2] = (uint8_t)(((w >> 5) & 31) << 3);
            o[3] = (uint8_t)((w & 31) << 3);
        } else {
            o[0] = (uint8_t)(((w >> 12) & 15) << 4);
            o[1] = (uint8_t)(((w >> 8) & 15) << 4);
            o[2] = (uint8_t)(((w >> 4) & 15) << 4);
            o[3] = (uint8_t)((w & 15) << 4);
        }
    }
    bitmap_end(picture, out, 32, size);
}

void zo_bitmap_converttoargb16(zo_tbitmap *picture)
{
    bitmap_totexture(picture, "zo_bitmap_converttoargb16", false);
}

void zo_bitmap_convertfromargb16(zo_tbitmap *picture)
{
    bitmap_fromtexture(picture, "zo_bitmap_convertfromargb16", false);
}

void zo_bitmap_converttoargb15(zo_tbitmap *picture)
{
    bitmap_totexture(picture, "zo_bitmap_converttoargb15", true);
}

void zo_bitmap_convertfromargb15(zo_tbitmap *picture)
{
    bitmap_fromtexture(picture, "zo_bitmap_convertfromargb15", true);
}

// Per-value formulas. Left shifts go through unsigned arithmetic so that any script
// value is defined; right shifts of the signed inputs stay arithmetic.
static inline int32_t bitmap_shl(int32_t value, int32_t bits)
{
    return (int32_t)((uint32_t)value << bits);
}

static inline void bitmap_out(int32_t *to, int32_t value)
{
    if (to)
        *to = value;
}

// The word's two bytes exchanged: what a big-endian processor reads from a stored pixel.
static inline int32_t bitmap_cpu(int32_t word)
{
    return (word & 0xFF) << 8 | (word >> 8 & 0xFF);
}

int32_t zo_bitmap_pixelconvert24to8(int32_t r, int32_t g, int32_t b)
{
    return (r & 0xE0) | (g & 0xE0) >> 3 | b >> 6;
}

void zo_bitmap_pixelconvert8to24(int32_t v, int32_t *r, int32_t *g, int32_t *b)
{
    bitmap_out(r, v & 0xE0);
    bitmap_out(g, (v & 0x1C) << 3);
    bitmap_out(b, (v & 3) << 6);
}

int32_t zo_bitmap_pixelconvert24to16(int32_t r, int32_t g, int32_t b)
{
    return (r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3;
}

void zo_bitmap_pixelconvert16to24(int32_t v, int32_t *r, int32_t *g, int32_t *b)
{
    bitmap_out(r, (v >> 8) & 0xF8);
    bitmap_out(g, (v >> 3) & 0xFC);
    bitmap_out(b, bitmap_shl(v, 3) & 0xF8);
}

int32_t zo_bitmap_pixelconvert24to15(int32_t r, int32_t g, int32_t b)
{
    return 0x8000 | (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3;
}

void zo_bitmap_pixelconvert15to24(int32_t v, int32_t *r, int32_t *g, int32_t *b)
{
    bitmap_out(r, (v >> 7) & 0xF8);
    bitmap_out(g, (v >> 2) & 0xF8);
    bitmap_out(b, bitmap_shl(v, 3) & 0xF8);
}

int32_t zo_bitmap_pixelconvert16to15(int32_t v)
{
    return 0x8000 | (v & 0xFFC0) >> 1 | (v & 0x1F);
}

int32_t zo_bitmap_pixelconvert15to16(int32_t v)
{
    return (v & 0x7FE0) << 1 | (v & 0x1F);
}

int32_t zo_bitmap_pixelconvert32to16(int32_t a, int32_t r, int32_t g, int32_t b)
{
    return (a & 0xF0) << 8 | (r & 0xF0) << 4 | (g & 0xF0) | b >> 4;
}

void zo_bitmap_pixelconvert16to32(int32_t v, int32_t *a, int32_t *r, int32_t *g, int32_t *b)
{
    bitmap_out(a, (v >> 8) & 0xF0);
    bitmap_out(r, (v >> 4) & 0xF0);
    bitmap_out(g, v & 0xF0);
    bitmap_out(b, bitmap_shl(v, 4) & 0xF0);
}

int32_t zo_bitmap_pixelconvert32to15(int32_t a, int32_t r, int32_t g, int32_t b)
{
    return (a & 0x80) << 8 | (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3;
}

void zo_bitmap_pixelconvert15to32(int32_t v, int32_t *a, int32_t *r, int32_t *g, int32_t *b)
{
    bitmap_out(a, (v >> 8) & 0x80);
    bitmap_out(r, (v >> 7) & 0xF8);
    bitmap_out(g, (v >> 2) & 0xF8);
    bitmap_out(b, bitmap_shl(v, 3) & 0xF8);
}

void zo_bitmap_pixelconvertrgbtoyuv(int32_t r, int32_t g, int32_t b, int32_t *y, int32_t *u,
                                    int32_t *v)
{
    int32_t yy, uu, vv;
    bitmap_rgbtoyuv(r, g, b, &yy, &uu, &vv);
    bitmap_out(y, yy);
    bitmap_out(u, uu);
    bitmap_out(v, vv);
}

void zo_bitmap_pixelconvertyuvtorgb(int32_t y, int32_t u, int32_t v, int32_t *r, int32_t *g,
                                    int32_t *b)
{
    int32_t rr, gg, bb;
    bitmap_yuvtorgb(y, u, v, &rr, &gg, &bb);
    bitmap_out(r, rr);
    bitmap_out(g, gg);
    bitmap_out(b, bb);
}

int32_t zo_bitmap_pixelconvertyuv24to8(int32_t y, int32_t u, int32_t v)
{
    return (y & 0xF0) | (u & 0xC0) >> 4 | v >> 6;
}

void zo_bitmap_pixelconvertyuv8to24(int32_t w, int32_t *y, int32_t *u, int32_t *v)
{
    bitmap_out(y, w & 0xF0);
    bitmap_out(u, (w & 0x0C) << 4);
    bitmap_out(v, (w & 3) << 6);
}

int32_t zo_bitmap_pixelconvertyuv24to16(int32_t y, int32_t u, int32_t v)
{
    return bitmap_shl(y, 8) | (u & 0xF0) | (v & 0xF0) >> 4;
}

void zo_bitmap_pixelconvertyuv16to24(int32_t w, int32_t *y, int32_t *u, int32_t *v)
{
    bitmap_out(y, (w >> 8) & 0xFF);
    bitmap_out(u, w & 0xF0);
    bitmap_out(v, (w & 0x0F) << 4);
}

int32_t zo_bitmap_pixelconvert24to16cpu(int32_t r, int32_t g, int32_t b)
{
    return bitmap_cpu(zo_bitmap_pixelconvert24to16(r, g, b));
}

void zo_bitmap_pixelconvert16to24cpu(int32_t v, int32_t *r, int32_t *g, int32_t *b)
{
    zo_bitmap_pixelconvert16to24(bitmap_cpu(v), r, g, b);
}

int32_t zo_bitmap_pixelconvert24to15cpu(int32_t r, int32_t g, int32_t b)
{
    return bitmap_cpu(zo_bitmap_pixelconvert24to15(r, g, b));
}

void zo_bitmap_pixelconvert15to24cpu(int32_t v, int32_t *r, int32_t *g, int32_t *b)
{
    zo_bitmap_pixelconvert15to24(bitmap_cpu(v), r, g, b);
}

int32_t zo_bitmap_pixelconvert32to16cpu(int32_t a, int32_t r, int32_t g, int32_t b)
{
    return bitmap_cpu(zo_bitmap_pixelconvert32to16(a, r, g, b));
}

void zo_bitmap_pixelconvert16to32cpu(int32_t v, int32_t *a, int32_t *r, int32_t *g, int32_t *b)
{
    zo_bitmap_pixelconvert16to32(bitmap_cpu(v), a, r, g, b);
}

int32_t zo_bitmap_pixelconvert32to15cpu(int32_t a, int32_t r, int32_t g, int32_t b)
{
    return bitmap_cpu(zo_bitmap_pixelconvert32to15(a, r, g, b));
}

void zo_bitmap_pixelconvert15to32cpu(int32_t v, int32_t *a, int32_t *r, int32_t *g, int32_t *b)
{
    zo_bitmap_pixelconvert15to32(bitmap_cpu(v), a, r, g, b);
}

int32_t zo_bitmap_pixelconvertyuv24to16cpu(int32_t y, int32_t u, int32_t v)
{
    return bitmap_cpu(zo_bitmap_pixelconvertyuv24to16(y, u, v));
}

void zo_bitmap_pixelconvertyuv16to24cpu(int32_t w, int32_t *y, int32_t *u, int32_t *v)
{
    zo_bitmap_pixelconvertyuv16to24(bitmap_cpu(w), y, u, v);
}
