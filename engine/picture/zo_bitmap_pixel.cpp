// Pixel access, resizing, palette entries with their 16-bit copies, the nearest
// palette entry, and the alpha tests.
#include "engine/picture/zo_bitmap.h"

#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"

#include <climits>

// Reads and writes single pixels, resizes the canvas, edits the palette and tests alpha on a
// picture in memory. Code that touches pixel bytes calls zo_bitmap_decrunch first, because offsets
// are computed for raw rows without padding. Both resizers get a zeroed block from
// bitmap_newcanvas, fill it from the old pixels and hand it to bitmap_replace, so a refused size
// leaves the old size and pixels in place. Palette entries are four bytes, alpha, red, green,
// blue, and a change to them must be followed by zo_bitmap_setpalette16 to keep the 16-bit copies
// in step.
static bool bitmap_inside(const zo_tbitmap *picture, int32_t x, int32_t y)
{
    return x >= 0 && x < picture->sizex && y >= 0 && y < picture->sizey;
}

// An unknown depth gives 0, which callers use to refuse the picture; in zo_bitmap_setrawpixel it
// makes the write loop do nothing.
static int32_t bitmap_bytesperpixel(int32_t bitpixel)
{
    switch (bitpixel) {
    case 8:
        return 1;
    case 16:
        return 2;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

// The result is 0 for a null picture, a position outside or a failed unpack, so a caller cannot
// tell these from a pixel whose value is 0.
int32_t zo_bitmap_getrawpixel(zo_tbitmap *picture, int32_t x, int32_t y)
{
    if (!picture || !bitmap_inside(picture, x, y) || zo_bitmap_decrunch(picture) != 0)
        return 0;
    int32_t bytes = bitmap_bytesperpixel(picture->bitpixel);
    if (!bytes)
        return 0;
    const uint8_t *p = picture->picture + ((int64_t)y * picture->sizex + x) * bytes;
    uint32_t v = 0;
    // The lowest address holds the lowest byte: 24-bit bytes 10 20 30 (hexadecimal) give 302010,
    // and the fill below makes that FF302010.
    for (int32_t i = bytes - 1; i >= 0; i--)
        v = v << 8 | p[i];
    if (bytes == 3)
        v |= 0xFF000000u;
    return (int32_t)v;
}

void zo_bitmap_setrawpixel(zo_tbitmap *picture, int32_t x, int32_t y, int32_t value)
{
    if (!picture || !bitmap_inside(picture, x, y) || zo_bitmap_decrunch(picture) != 0)
        return;
    int32_t bytes = bitmap_bytesperpixel(picture->bitpixel);
    uint8_t *p = picture->picture + ((int64_t)y * picture->sizex + x) * bytes;
    // Surplus high bytes of the value are dropped: 1FF hexadecimal written to an 8-bit picture
    // stores FF.
    for (int32_t i = 0; i < bytes; i++)
        p[i] = (uint8_t)((uint32_t)value >> (8 * i));
}

// Unlike the raw access, a position outside is moved to the nearest edge: x = 700 in a picture 640
// wide reads column 639. Each output pointer may be null, and on failure the outputs keep their
// former values.
void zo_bitmap_getpixel(zo_tbitmap *picture, int32_t x, int32_t y, int32_t *alpha, int32_t *red,
                        int32_t *green, int32_t *blue)
{
    if (!picture)
        return;
    if (x > picture->sizex - 1)
        x = picture->sizex - 1;
    if (x < 0)
        x = 0;
    if (y > picture->sizey - 1)
        y = picture->sizey - 1;
    if (y < 0)
        y = 0;
    if (zo_bitmap_decrunch(picture) != 0)
        return;
    int32_t bytes = bitmap_bytesperpixel(picture->bitpixel);
    if (!bytes)
        return;
    const uint8_t *p = picture->picture + ((int64_t)y * picture->sizex + x) * bytes;
    int32_t c[4];
    zo_bitmap_readcolor(p, picture->bitpixel, picture->palette, c);
    if (alpha)
        *alpha = c[0];
    if (red)
        *red = c[1];
    if (green)
        *green = c[2];
    if (blue)
        *blue = c[3];
}

// Replaces the pixel data by a new zero-filled block of the new canvas; answers the
// block, or null (with a message) when the new size is refused.
static uint8_t *bitmap_newcanvas(zo_tbitmap *picture, const char *function, int32_t sizex,
                                 int32_t sizey, int32_t *size)
{
    *size = zo_bitmap_getrawsize(sizex, sizey, picture->bitpixel);
    if (*size < 0 || !bitmap_bytesperpixel(picture->bitpixel)) {
        zo_sys_loaderror(function, picture->name, "bad size or depth!");
        return nullptr;
    }
    // The size is checked before unpacking, so a refused request does not cost an unpack. The
    // callers read the old pixels as raw rows afterwards.
    if (zo_bitmap_decrunch(picture) != 0)
        return nullptr;
    return (uint8_t *)zo_mem_clearallocdebug(*size, __FILE__, __LINE__);
}

// Takes ownership of data and frees the old block, so it must run after the last read of the old
// pixels. It leaves crunch alone, relying on bitmap_newcanvas having unpacked the picture.
static void bitmap_replace(zo_tbitmap *picture, uint8_t *data, int32_t sizex, int32_t sizey,
                           int32_t size)
{
    zo_mem_deallocdebug(picture->picture, __FILE__, __LINE__);
    picture->picture = data;
    picture->sizex = sizex;
    picture->sizey = sizey;
    picture->size = size;
}

// Crops or extends without scaling, anchored at the top left. Going from 4x4 to 6x3 copies 3 rows
// of 4 pixels and leaves columns 4 and 5 zero, which is index 0 in an 8-bit picture.
void zo_bitmap_setsize(zo_tbitmap *picture, int32_t sizex, int32_t sizey)
{
    if (!picture || (sizex == picture->sizex && sizey == picture->sizey))
        return;
    int32_t size;
    uint8_t *data = bitmap_newcanvas(picture, "zo_bitmap_setsize", sizex, sizey, &size);
    if (!data)
        return;
    int32_t bytes = bitmap_bytesperpixel(picture->bitpixel);
    int32_t w = sizex < picture->sizex ? sizex : picture->sizex;
    int32_t h = sizey < picture->sizey ? sizey : picture->sizey;
    for (int32_t y = 0; y < h; y++)
        zo_dsp_move(picture->picture + (int64_t)y * picture->sizex * bytes,
                    data + (int64_t)y * sizex * bytes, w * bytes);
    bitmap_replace(picture, data, sizex, sizey, size);
}

// Scales by picking the nearest lower source pixel, without blending, so it also works on 8-bit
// indices. From width 2 to 5 the step is 512 / 5 = 102, and the positions 0, 102, 204, 306, 408
// pick columns 0, 0, 0, 1, 1. Truncating the step keeps the last position below the old side, so
// no read passes the source.
void zo_bitmap_changesize(zo_tbitmap *picture, int32_t sizex, int32_t sizey)
{
    if (!picture || sizex < 1 || sizey < 1 || (sizex == picture->sizex && sizey == picture->sizey))
        return;
    int32_t size;
    uint8_t *data = bitmap_newcanvas(picture, "zo_bitmap_changesize", sizex, sizey, &size);
    if (!data)
        return;
    int32_t bytes = bitmap_bytesperpixel(picture->bitpixel);
    // 8.8 fixed-point steps, truncated; no half-pixel offset
    int64_t stepx = (int64_t)picture->sizex * 256 / sizex;
    int64_t stepy = (int64_t)picture->sizey * 256 / sizey;
    uint8_t *out = data;
    int64_t fy = 0;
    for (int32_t j = 0; j < sizey; j++, fy += stepy) {
        const uint8_t *row = picture->picture + (fy >> 8) * picture->sizex * bytes;
        int64_t fx = 0;
        for (int32_t i = 0; i < sizex; i++, fx += stepx) {
            const uint8_t *p = row + (fx >> 8) * bytes;
            for (int32_t k = 0; k < bytes; k++)
                *out++ = p[k];
        }
    }
    bitmap_replace(picture, data, sizex, sizey, size);
}

void zo_bitmap_getpalette(zo_tbitmap *picture, int32_t index, int32_t *alpha, int32_t *red,
                          int32_t *green, int32_t *blue)
{
    // The cast turns a negative index into a large number, so one comparison rejects both ends.
    if (!picture || (uint32_t)index > 255)
        return;
    const uint8_t *e = picture->palette + 4 * index;
    if (alpha)
        *alpha = e[0];
    if (red)
        *red = e[1];
    if (green)
        *green = e[2];
    if (blue)
        *blue = e[3];
}

void zo_bitmap_setpalette(zo_tbitmap *picture, int32_t index, int32_t alpha, int32_t red,
                          int32_t green, int32_t blue)
{
    if (!picture || (uint32_t)index > 255)
        return;
    uint8_t *e = picture->palette + 4 * index;
    e[0] = (uint8_t)alpha;
    e[1] = (uint8_t)red;
    e[2] = (uint8_t)green;
    e[3] = (uint8_t)blue;
    zo_bitmap_setpalette16(picture->palette, index);
}

// Needed after entry bytes were written directly, since the 16-bit copies do not follow by
// themselves.
void zo_bitmap_updatepalette(zo_tbitmap *picture)
{
    if (!picture)
        return;
    for (int32_t i = 0; i < 256; i++)
        zo_bitmap_setpalette16(picture->palette, i);
}

void zo_bitmap_setallpalette(zo_tbitmap *picture, const void *entries)
{
    if (!picture || !entries)
        return;
    zo_dsp_move(entries, picture->palette, 1024);
    zo_bitmap_updatepalette(picture);
}

// Compares squared distances, with alpha weighing as much as a colour channel. On a tie the lowest
// index wins. For byte inputs the largest distance is 4 * 255 * 255 = 260100, below the starting
// value, so entry 0 is a real match and not a default.
int32_t zo_bitmap_getnearestcolor(const uint8_t *palette, int32_t a, int32_t r, int32_t g,
                                  int32_t b)
{
    int64_t best = INT32_MAX;
    int32_t index = 0;
    for (int32_t i = 0; i < 256; i++) {
        const uint8_t *e = palette + 4 * i;
        int64_t da = e[0] - a, dr = e[1] - r, dg = e[2] - g, db = e[3] - b;
        int64_t d = da * da + dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            index = i;
            if (d == 0)
                break; // nothing can be strictly nearer
        }
    }
    return index;
}

// Changes one entry while keeping the look of the picture: pixels using it move to whichever entry
// of the coming palette is nearest to the old colour, possibly the same index. If unpacking fails,
// the palette still changes but the pixels are not remapped.
void zo_bitmap_changepalette(zo_tbitmap *picture, int32_t index, int32_t alpha, int32_t red,
                             int32_t green, int32_t blue)
{
    if (!picture || (uint32_t)index > 255)
        return;
    // the remapping rewrites raw indices, so packed data is unpacked first
    if (picture->bitpixel == 8 && zo_bitmap_decrunch(picture) == 0) {
        // the palette as it will be: entry index with its new colour
        uint8_t future[1024];
        zo_dsp_move(picture->palette, future, 1024);
        uint8_t *e = future + 4 * index;
        e[0] = (uint8_t)alpha, e[1] = (uint8_t)red, e[2] = (uint8_t)green, e[3] = (uint8_t)blue;
        const uint8_t *old = picture->palette + 4 * index;
        uint8_t target = (uint8_t)zo_bitmap_getnearestcolor(future, old[0], old[1], old[2], old[3]);
        uint8_t *p = picture->picture;
        for (int32_t i = 0; i < picture->size; i++)
            if (p[i] == index)
                p[i] = target;
    }
    // This must come last, because the search above reads the old colour from the picture's
    // palette.
    zo_bitmap_setpalette(picture, index, alpha, red, green, blue);
}

void zo_bitmap_changeallpalette(zo_tbitmap *picture, const void *entries)
{
    if (!picture || !entries)
        return;
    const uint8_t *fresh = (const uint8_t *)entries;
    bool same = true;
    for (int32_t i = 0; i < 1024 && same; i++)
        same = fresh[i] == picture->palette[i];
    // An equal palette skips the remapping, which saves the work and also keeps indices apart when
    // two entries share a colour; the search would merge them into the lower one.
    if (!same && picture->bitpixel == 8 && zo_bitmap_decrunch(picture) == 0) {
        uint8_t table[256];
        for (int32_t i = 0; i < 256; i++) {
            const uint8_t *old = picture->palette + 4 * i;
            // The table is finished before a pixel is touched, so each pixel is mapped once from
            // its old index, at the cost of 256 searches however large the picture is.
            table[i] = (uint8_t)zo_bitmap_getnearestcolor(fresh, old[0], old[1], old[2], old[3]);
        }
        uint8_t *p = picture->picture;
        for (int32_t i = 0; i < picture->size; i++)
            p[i] = table[p[i]];
    }
    zo_bitmap_setallpalette(picture, entries);
}

// Alpha that is neither all 0 nor all 255: any other value, or both 0 and 255 seen.
static int32_t bitmap_mixedalpha(const uint8_t *alpha, int64_t count, int32_t stride)
{
    // A uniform 0 or a uniform 255 gives 0, while a single 128 gives 1 at once.
    bool seen0 = false, seen255 = false;
    for (int64_t i = 0; i < count; i++, alpha += stride) {
        if (*alpha == 0)
            seen0 = true;
        else if (*alpha == 255)
            seen255 = true;
        else
            return 1;
        if (seen0 && seen255)
            return 1;
    }
    return 0;
}

static int32_t bitmap_alphapresent(zo_tbitmap *picture, bool fast)
{
    if (!picture)
        return 0;
    // zotc and DCT blocks record alpha in their depth
    if (picture->crunch == 6 || picture->crunch == 7)
        return picture->bitpixel == 32 ? 1 : 0;
    // The palette's 256 entries are tested, including those that no pixel uses; the pixels need no
    // unpacking.
    if (picture->bitpixel == 8)
        return bitmap_mixedalpha(picture->palette, 256, 4);
    if (picture->bitpixel != 32)
        return 0;
    if (fast)
        return 1;
    if (zo_bitmap_decrunch(picture) != 0)
        return 0;
    // Alpha is the first byte of a 32-bit pixel, hence the start at offset 0 with a stride of 4.
    return bitmap_mixedalpha(picture->picture, (int64_t)picture->sizex * picture->sizey, 4);
}

int32_t zo_bitmap_isalphapresent(zo_tbitmap *picture)
{
    return bitmap_alphapresent(picture, false);
}

// Avoids unpacking and scanning, so a 32-bit picture answers 1 even when it is fully opaque, where
// the full test gives 0 for raw data.
int32_t zo_bitmap_isalphapresentfast(zo_tbitmap *picture)
{
    return bitmap_alphapresent(picture, true);
}
