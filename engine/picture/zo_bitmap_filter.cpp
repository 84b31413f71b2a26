// Whole-picture filters: the two smoothing filters and the conversions between height
// pictures and normal maps. Each reads a private copy of the picture as it was and
// writes every pixel through zo_bitmap_drawpixel, so the channel write mask applies.
#include "engine/3d/core/zo_eng3d.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapdraw.h"

#include <cmath>

// Colour of pixel (x, y) of a raw picture, the position clamped into the picture so
// that its edge pixels repeat outward.
static inline void filter_read(const zo_tbitmap *p, int32_t bytes, int32_t x, int32_t y,
                               int32_t c[4])
{
    x = x < 0 ? 0 : x >= p->sizex ? p->sizex - 1 : x;
    y = y < 0 ? 0 : y >= p->sizey ? p->sizey - 1 : y;
    zo_bitmap_readcolor(p->picture + ((int64_t)y * p->sizex + x) * bytes, p->bitpixel, p->palette,
                        c);
}

// A point of a smoothing neighbourhood and its weight.
struct filter_tpoint {
    int32_t dx, dy, weight;
};

// 3 x 3: the pixel 8 times and its eight neighbours, 16 in all.
static constexpr filter_tpoint filter_smooth3[] = {
    {0, 0, 8}, {-1, -1, 1}, {0, -1, 1}, {1, -1, 1}, {-1, 0, 1},
    {1, 0, 1}, {-1, 1, 1},  {0, 1, 1},  {1, 1, 1},
};

// 17 points: the pixel twice, its eight neighbours and eight points two pixels away
// along the axes and diagonals, 18 in all.
static constexpr filter_tpoint filter_smooth17[] = {
    {0, 0, 2},  {-1, -1, 1}, {0, -1, 1}, {1, -1, 1}, {-1, 0, 1}, {1, 0, 1},
    {-1, 1, 1}, {0, 1, 1},   {1, 1, 1},  {0, -2, 1}, {0, 2, 1},  {-2, 0, 1},
    {2, 0, 1},  {-2, -2, 1}, {2, -2, 1}, {2, 2, 1},  {-2, 2, 1},
};

// The weighted sum S of a channel divided by the total weight, halves rounded down.
static inline int32_t filter_divide16(int32_t s)
{
    int32_t v = (s >> 4) + ((s & 15) > 8 ? 1 : 0);
    return v > 255 ? 255 : v;
}

static inline int32_t filter_divide18(int32_t s)
{
    int32_t v = (s % 18 > 9 ? s + 18 : s) / 18;
    return v > 255 ? 255 : v;
}

template <size_t N, int32_t (*DIVIDE)(int32_t)>
static void filter_smooth(zo_tbitmap *picture, const filter_tpoint (&points)[N])
{
    const int32_t bytes = zo_bitmap_drawbegin(picture);
    if (!bytes)
        return;
    zo_tbitmap *copy = zo_bitmap_copy(picture);
    for (int32_t y = 0; y < copy->sizey; y++)
        for (int32_t x = 0; x < copy->sizex; x++) {
            int32_t s[4] = {0, 0, 0, 0}, c[4];
            for (const filter_tpoint &p : points) {
                filter_read(copy, bytes, x + p.dx, y + p.dy, c);
                for (int32_t i = 0; i < 4; i++)
                    s[i] += p.weight * c[i];
            }
            zo_bitmap_drawpixel(picture, x, y, DIVIDE(s[0]), DIVIDE(s[1]), DIVIDE(s[2]),
                                DIVIDE(s[3]), ZO_BITMAP_COPY, 255, 255, 255, 255);
        }
    zo_bitmap_free(copy);
}

void zo_bitmap_smooth(zo_tbitmap *picture)
{
    filter_smooth<9, filter_divide16>(picture, filter_smooth3);
}

void zo_bitmap_smoothmore(zo_tbitmap *picture)
{
    filter_smooth<17, filter_divide18>(picture, filter_smooth17);
}

// Height of a pixel: the length of its colour (alpha ignored), truncated.
static inline int32_t filter_height(const zo_tbitmap *p, int32_t bytes, int32_t x, int32_t y)
{
    int32_t c[4];
    filter_read(p, bytes, x, y, c);
    return (int32_t)zo_eng3d_sqrt((float)(c[1] * c[1] + c[2] * c[2] + c[3] * c[3]));
}

void zo_bitmap_heighttonormalmap(zo_tbitmap *picture)
{
    if (!picture)
        return;
    const int32_t depth = picture->bitpixel;
    zo_tbitmap *copy = zo_bitmap_copy(picture);
    const int32_t bytes = zo_bitmap_drawbegin(copy);
    if (bytes) {
        zo_bitmap_convert(picture, 24);
        if (picture->bitpixel == 24 && zo_bitmap_drawbegin(picture)) {
            for (int32_t y = copy->sizey - 1; y >= 0; y--)
                for (int32_t x = copy->sizex - 1; x >= 0; x--) {
                    const int32_t h = filter_height(copy, bytes, x, y);
                    const int32_t dx = filter_height(copy, bytes, x + 1, y) - h;
                    const int32_t dy = filter_height(copy, bytes, x, y + 1) - h;
                    const int32_t n = (int32_t)(std::sqrt((float)(dx * dx + dy * dy)) / 1.42f);
                    zo_bitmap_drawpixel(picture, x, y, 255, dx + 127, dy + 127, 255 - n,
                                        ZO_BITMAP_COPY, 255, 255, 255, 255);
                }
        }
    }
    zo_bitmap_free(copy);
    zo_bitmap_convert(picture, depth);
}

// Height from the blue of a normal map: 192..255 spread over 0..252.
static inline int32_t filter_depthofblue(int32_t blue)
{
    int32_t v = (blue - 192) * 4;
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

int32_t zo_bitmap_normaltoheightmap(zo_tbitmap *picture)
{
    if (!picture)
        return 0;
    const int32_t depth = picture->bitpixel;
    zo_tbitmap *copy = zo_bitmap_copy(picture);
    const int32_t bytes = zo_bitmap_drawbegin(copy);
    bool done = false;
    if (bytes && depth == 8) {
        // a grey ramp, and each index set to its grey directly
        for (int32_t n = 0; n < 256; n++) {
            uint8_t *e = picture->palette + 4 * n;
            e[0] = 255, e[1] = e[2] = e[3] = (uint8_t)n;
        }
        zo_bitmap_updatepalette(picture);
        if (zo_bitmap_drawbegin(picture) == 1) {
            const int64_t count = (int64_t)copy->sizex * copy->sizey;
            int32_t c[4];
            for (int64_t i = 0; i < count; i++) {
                zo_bitmap_readcolor(copy->picture + i, 8, copy->palette, c);
                picture->picture[i] = (uint8_t)filter_depthofblue(c[3]);
            }
            done = true;
        }
    } else if (bytes) {
        zo_bitmap_convert(picture, 24);
        if (picture->bitpixel == 24 && zo_bitmap_drawbegin(picture)) {
            int32_t c[4];
            for (int32_t y = 0; y < copy->sizey; y++)
                for (int32_t x = 0; x < copy->sizex; x++) {
                    filter_read(copy, bytes, x, y, c);
                    const int32_t v = filter_depthofblue(c[3]);
                    zo_bitmap_drawpixel(picture, x, y, 255, v, v, v, ZO_BITMAP_COPY, 255, 255, 255,
                                        255);
                }
            done = true;
        }
    }
    zo_bitmap_free(copy);
    zo_bitmap_convert(picture, depth);
    return done && picture->bitpixel == depth ? 0 : -1;
}
