// BMP pictures: uncompressed files of 8, 16 or 24 bits with an information header of
// 40 bytes or more, rows padded to 4 bytes, stored bottom-up (positive height) or
// top-down (negative height).
#include "engine/picture/zo_bitmapfile.h"

#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"

#include <climits>

enum {
    BMP_FILEHEADER = 14,
    BMP_INFOHEADER = 40, // the smallest information header read
    BMP_SIGNATURE = 0x4D42,
};

// File pixels into the engine's layouts, in place: 16 bits X1 R5 G5 B5 to R5 G6 B5
// (green moves up one bit), 24 bits blue, green, red to red, green, blue.
static void bmp_convert(uint8_t *pixels, int32_t count, int32_t bits)
{
    for (int32_t i = 0; i < count; i++) {
        if (bits == 16) {
            uint8_t *p = pixels + 2 * i;
            int32_t w = (int32_t)zo_sys_getle16(p);
            zo_sys_putle16(p, ((w >> 10) & 31) << 11 | ((w >> 5) & 31) << 6 | (w & 31));
        } else if (bits == 24) {
            uint8_t *p = pixels + 3 * i, b = p[0];
            p[0] = p[2];
            p[2] = b;
        }
    }
}

static zo_tbitmap *bmp_read(const char *name, const uint8_t *data, int32_t size, const char **why)
{
    if (size < BMP_FILEHEADER + BMP_INFOHEADER || zo_sys_getle16(data) != BMP_SIGNATURE) {
        *why = "not a BMP file!";
        return nullptr;
    }
    int64_t offset = zo_sys_getle32(data + 10);
    int64_t infosize = zo_sys_getle32(data + 14);
    int32_t sizex = (int32_t)zo_sys_getle32(data + 18), height = (int32_t)zo_sys_getle32(data + 22);
    int32_t bits = (int32_t)zo_sys_getle16(data + 28);
    int32_t compression = (int32_t)zo_sys_getle32(data + 30);
    int64_t used = zo_sys_getle32(data + 46);
    if (infosize < BMP_INFOHEADER || compression != 0 || (bits != 8 && bits != 16 && bits != 24)) {
        *why = "unsupported BMP kind!";
        return nullptr;
    }
    if (sizex < 1 || height == 0 || height == INT_MIN) {
        *why = "bad picture size!";
        return nullptr;
    }
    // a negative height stores the top row first
    bool topdown = height < 0;
    int32_t sizey = topdown ? -height : height;
    // the colour table follows the information header; 0 colours used means all
    int64_t table = BMP_FILEHEADER + infosize;
    int64_t colors = bits == 8 ? (used == 0 || used > 256 ? 256 : used) : 0;
    if (table + colors * 4 > size) {
        *why = "file too short!";
        return nullptr;
    }
    // an offset inside the headers cannot be the pixels': they follow the table then
    if (offset < table + colors * 4)
        offset = table + colors * 4;
    if (offset >= size) {
        *why = "no pixel data!";
        return nullptr;
    }
    zo_tbitmap *picture = zo_bitmap_newfilepicture(name, sizex, sizey, bits, size, why);
    if (!picture)
        return nullptr;
    if (bits == 8) {
        // entries beyond the table are opaque black
        for (int32_t i = 0; i < 256; i++) {
            uint8_t *e = picture->palette + 4 * i;
            e[0] = 255, e[1] = e[2] = e[3] = 0;
            if (i < colors) {
                const uint8_t *c = data + table + 4 * i;
                e[1] = c[2], e[2] = c[1], e[3] = c[0];
            }
            zo_bitmap_setpalette16(picture->palette, i);
        }
    }
    // rows padded to a multiple of 4 bytes; the whole pixels that a short file lacks
    // stay zero
    const int32_t pixelbytes = bits / 8, rowbytes = sizex * pixelbytes;
    const int64_t stride = ((int64_t)sizex * bits + 31) / 32 * 4;
    for (int32_t r = 0; r < sizey; r++) {
        int64_t from = offset + (int64_t)r * stride;
        if (from >= size)
            break;
        int64_t n = size - from < rowbytes ? (size - from) / pixelbytes * pixelbytes : rowbytes;
        int32_t row = topdown ? r : sizey - 1 - r;
        zo_dsp_move(data + from, picture->picture + (int64_t)row * rowbytes, (int32_t)n);
    }
    bmp_convert(picture->picture, sizex * sizey, bits);
    return picture;
}

zo_tbitmap *zo_bitmap_loadbmp(const char *name)
{
    return zo_bitmap_loadfile("zo_bitmap_loadbmp", name, bmp_read);
}
