// Colour reduction to n palette colours by a histogram of 16-bit colour keys, dithering
// of a reduced picture against its original, and the count of distinct colours.
#include "engine/picture/zo_bitmapcoder.h"

#include "engine/kernel/zo_mem.h"

#include <algorithm>
#include <cstring>

namespace
{

enum { COLOR_KEYS = 65536 };

// The working tables of a reduction, indexed by key. Sums are 64-bit so that a large
// picture of one colour cannot wrap them.
struct color_tables {
    int64_t count[COLOR_KEYS];    // merged counts
    int64_t original[COLOR_KEYS]; // the copy of the selection test, then the unmerged counts
    int64_t sum[COLOR_KEYS][4];   // alpha (alpha path only), red, green, blue
    uint8_t chosen[COLOR_KEYS];   // taken for a palette entry
    uint8_t map[COLOR_KEYS];      // key to palette index
};

// A pixel's key: 5-6-5 colour on the colour path, 4-4-4-4 with alpha on the alpha path.
int32_t color_key(const uint8_t *p, bool alphapath)
{
    if (alphapath)
        return (p[0] >> 4) << 12 | (p[1] >> 4) << 8 | (p[2] & 0xF0) | p[3] >> 4;
    return (p[1] & 0xF8) << 8 | (p[2] & 0xFC) << 3 | p[3] >> 3;
}

// The key's own colour, alpha, red, green, blue (alpha 255 on the colour path).
void color_keycolor(int32_t key, bool alphapath, int32_t c[4])
{
    if (alphapath) {
        c[0] = (key >> 8) & 0xF0, c[1] = (key >> 4) & 0xF0, c[2] = key & 0xF0,
        c[3] = (key << 4) & 0xF0;
    } else {
        c[0] = 255, c[1] = (key >> 8) & 0xF8, c[2] = (key >> 3) & 0xFC, c[3] = (key << 3) & 0xF8;
    }
}

int32_t color_keyof(const int32_t c[4], bool alphapath)
{
    uint8_t p[4] = {(uint8_t)c[0], (uint8_t)c[1], (uint8_t)c[2], (uint8_t)c[3]};
    return color_key(p, alphapath);
}

// The selection test: the n largest counts (the lowest key of a tie first) hold S
// pixels, the others R; true when S / 128 is above R.
bool color_enough(color_tables *t, int32_t n, int64_t total)
{
    int64_t *c = t->original;
    memcpy(c, t->count, sizeof t->count);
    std::nth_element(c, c + n - 1, c + COLOR_KEYS, [](int64_t a, int64_t b) { return a > b; });
    int64_t s = 0;
    for (int32_t i = 0; i < n; i++)
        s += c[i];
    return (s >> 7) > total - s;
}

// Every key's count and sums go into the key of its own colour cut with mask.
void color_merge(color_tables *t, int32_t mask, bool alphapath)
{
    for (int32_t key = 0; key < COLOR_KEYS; key++) {
        if (!t->count[key])
            continue;
        int32_t c[4];
        color_keycolor(key, alphapath, c);
        for (int32_t i = 0; i < 4; i++)
            c[i] &= mask;
        int32_t to = color_keyof(c, alphapath);
        if (to == key)
            continue;
        t->count[to] += t->count[key];
        t->count[key] = 0;
        for (int32_t i = 0; i < 4; i++) {
            t->sum[to][i] += t->sum[key][i];
            t->sum[key][i] = 0;
        }
    }
}

// The lowest key not yet chosen that holds the largest value of the table, or -1.
int32_t color_largest(const color_tables *t, const int64_t *table)
{
    int32_t best = -1;
    for (int32_t key = 0; key < COLOR_KEYS; key++)
        if (!t->chosen[key] && (best < 0 || table[key] > table[best]))
            best = key;
    return best;
}

void color_reduce(zo_tbitmap *picture, int32_t n)
{
    color_tables *t =
        (color_tables *)zo_mem_clearallocdebug((int32_t)sizeof(color_tables), __FILE__, __LINE__);
    int64_t pixels = (int64_t)picture->sizex * picture->sizey;
    const uint8_t *px = picture->picture;
    bool black = true;
    for (int64_t i = 0; i < pixels && black; i++)
        black = px[4 * i + 1] + px[4 * i + 2] + px[4 * i + 3] == 0;
    bool alphapath = black || zo_bitmap_isalphapresent(picture);
    for (int64_t i = 0; i < pixels; i++) {
        const uint8_t *p = px + 4 * i;
        int32_t key = color_key(p, alphapath);
        t->count[key]++;
        for (int32_t c = 0; c < 4; c++)
            t->sum[key][c] += p[c];
    }

    // lower the precision until the n most frequent bins hold nearly every pixel
    uint32_t mask = 0xFFFFFFFFu;
    while (!color_enough(t, n, pixels)) {
        mask <<= 1;
        if ((mask & 0xFF) == 0)
            break;
        color_merge(t, (int32_t)(mask & 0xFF), alphapath);
    }

    memset(t->original, 0, sizeof t->original);
    for (int64_t i = 0; i < pixels; i++)
        t->original[color_key(px + 4 * i, alphapath)]++;
    memset(picture->palette, 0, ZO_BITMAP_PALETTESIZE);

    // palette: the largest merged bins, then (when those are used up) the largest
    // unmerged keys, the two tables changing roles each time the current one is empty
    const int64_t *current = t->count, *other = t->original;
    for (int32_t i = 0; i < n; i++) {
        int32_t key = color_largest(t, current);
        if (key >= 0 && current[key] == 0) {
            std::swap(current, other);
            key = color_largest(t, current);
        }
        if (key < 0)
            break;
        t->chosen[key] = 1;
        t->map[key] = (uint8_t)i;
        uint8_t *e = picture->palette + 4 * i;
        int32_t c[4];
        if (t->count[key] > 0) {
            for (int32_t k = 0; k < 4; k++)
                c[k] = (int32_t)(t->sum[key][k] / t->count[key]);
            if (!alphapath)
                c[0] = 255;
        } else {
            color_keycolor(key, alphapath, c);
        }
        e[0] = (uint8_t)c[0], e[1] = (uint8_t)c[1], e[2] = (uint8_t)c[2], e[3] = (uint8_t)c[3];
    }

    // every other key that a pixel uses goes to the nearest entry by its own colour
    int32_t weight = alphapath ? 3 : 0;
    for (int32_t key = 0; key < COLOR_KEYS; key++) {
        if (t->chosen[key] || !t->original[key])
            continue;
        int32_t c[4];
        color_keycolor(key, alphapath, c);
        int64_t best = INT64_MAX;
        for (int32_t i = 0; i < n; i++) {
            const uint8_t *e = picture->palette + 4 * i;
            int64_t da = c[0] - e[0], dr = c[1] - e[1], dg = c[2] - e[2], db = c[3] - e[3];
            int64_t d = weight * da * da + dr * dr + dg * dg + db * db;
            if (d < best)
                best = d, t->map[key] = (uint8_t)i;
        }
    }

    uint8_t *out = (uint8_t *)zo_mem_allocdebug((int32_t)pixels, __FILE__, __LINE__);
    for (int64_t i = 0; i < pixels; i++)
        out[i] = t->map[color_key(px + 4 * i, alphapath)];
    zo_mem_deallocdebug(picture->picture, __FILE__, __LINE__);
    picture->picture = out;
    picture->bitpixel = 8;
    picture->size = (int32_t)pixels;
    for (int32_t i = n; i < 256; i++)
        memcpy(picture->palette + 4 * i, picture->palette, 4);
    zo_bitmap_updatepalette(picture);
    zo_mem_deallocdebug(t, __FILE__, __LINE__);
}

int32_t color_clamp(int32_t v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

int32_t color_clamperror(int32_t v)
{
    return v < -16 ? -16 : v > 16 ? 16 : v;
}

} // namespace

void zo_bitmap_limitcolor(zo_tbitmap *picture, int32_t n)
{
    if (!picture || n > 256)
        return;
    if (n == 256) {
        zo_bitmap_convert(picture, 8);
        return;
    }
    if (n < 2)
        n = 2;
    zo_bitmap_convert(picture, 32);
    if (zo_bitmap_coderbegin(picture) != 0 || picture->bitpixel != 32)
        return;
    color_reduce(picture, n);
}

void zo_bitmap_dither(zo_tbitmap *picture, zo_tbitmap *reference)
{
    if (!picture || !reference || zo_bitmap_decrunch(picture) != 0)
        return;
    for (int32_t y = 0; y < picture->sizey; y++) {
        int32_t error[4] = {0, 0, 0, 0};
        for (int32_t x = 0; x < picture->sizex; x++) {
            int32_t c[4] = {0, 0, 0, 0}, want[4] = {0, 0, 0, 0}, got[4] = {0, 0, 0, 0};
            zo_bitmap_getpixel(picture, x, y, &c[0], &c[1], &c[2], &c[3]);
            zo_bitmap_getpixel(reference, x, y, &want[0], &want[1], &want[2], &want[3]);
            zo_bitmap_drawpixel(picture, x, y, color_clamp(c[0] + error[0]),
                                color_clamp(c[1] + error[1]), color_clamp(c[2] + error[2]),
                                color_clamp(c[3] + error[3]), ZO_BITMAP_COPY, 255, 255, 255, 255);
            zo_bitmap_getpixel(picture, x, y, &got[0], &got[1], &got[2], &got[3]);
            for (int32_t k = 0; k < 4; k++) {
                int32_t d = want[k] - got[k];
                if ((y & 1) && !(x & 1))
                    d += d >> 1;
                else if (!(y & 1) && (x & 1))
                    d += d >> 2;
                error[k] = color_clamperror(error[k] + d);
            }
        }
    }
}

int32_t zo_bitmap_getnbcolor(zo_tbitmap *picture)
{
    if (!picture)
        return 0;
    if (picture->bitpixel == 8) {
        uint32_t entry[256];
        for (int32_t i = 0; i < 256; i++) {
            const uint8_t *e = picture->palette + 4 * i;
            entry[i] = (uint32_t)e[0] << 24 | e[1] << 16 | e[2] << 8 | e[3];
        }
        std::sort(entry, entry + 256);
        return (int32_t)(std::unique(entry, entry + 256) - entry);
    }
    if (zo_bitmap_coderbegin(picture) != 0)
        return 0;
    // the same count as comparing every pixel with all earlier ones, by sorting
    int32_t pixels = picture->sizex * picture->sizey;
    uint32_t *colors =
        (uint32_t *)zo_mem_allocdebug((int32_t)(pixels * sizeof(uint32_t)), __FILE__, __LINE__);
    int32_t bytes = picture->bitpixel / 8;
    for (int32_t i = 0; i < pixels; i++) {
        int32_t c[4];
        zo_bitmap_readcolor(picture->picture + (int64_t)i * bytes, picture->bitpixel,
                            picture->palette, c);
        colors[i] = (uint32_t)c[0] << 24 | c[1] << 16 | c[2] << 8 | c[3];
    }
    std::sort(colors, colors + pixels);
    int32_t count = (int32_t)(std::unique(colors, colors + pixels) - colors);
    zo_mem_deallocdebug(colors, __FILE__, __LINE__);
    return count;
}
