// Targa pictures: colour-mapped and true-colour files, raw or run-length packed, at 8,
// 16, 24 or 32 bits, read into a picture of the same depth; every picture written as an
// uncompressed 32-bit Targa, top row first.
#include "engine/picture/zo_bitmapfile.h"

#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"

enum {
    TGA_HEADER = 18,
    TGA_MAXSIDE = 65535,
    TGA_RIGHTFIRST = 0x10, // descriptor bit: each row is stored right to left
    TGA_TOPFIRST = 0x20,   // descriptor bit: the first row stored is the top row
};

// One colour-map entry of 2 (A1 R5 G5 B5), 3 (blue, green, red) or 4 (blue, green, red,
// alpha) bytes into a palette entry of alpha 255; 5-bit channels are not filled.
static void tga_mapentry(const uint8_t *p, int32_t bytes, uint8_t *entry)
{
    entry[0] = 255;
    if (bytes == 2) {
        int32_t w = (int32_t)zo_sys_getle16(p);
        entry[1] = (uint8_t)(((w >> 10) & 31) << 3);
        entry[2] = (uint8_t)(((w >> 5) & 31) << 3);
        entry[3] = (uint8_t)((w & 31) << 3);
    } else if (bytes >= 3) {
        entry[1] = p[2];
        entry[2] = p[1];
        entry[3] = p[0];
    }
}

// Run-length packets into at most total bytes of pixels of n bytes; stops when the
// picture is full, in the middle of a packet if need be, or when the input ends.
static void tga_unpack(const uint8_t *p, const uint8_t *end, uint8_t *out, int32_t total, int32_t n)
{
    int32_t produced = 0;
    while (produced < total && p < end) {
        int32_t header = *p++;
        int32_t count = (header & 0x7F) + 1;
        if (header & 0x80) {
            if (end - p < n)
                break;
            for (; count > 0 && produced < total; count--, produced += n)
                zo_dsp_move(p, out + produced, n);
            p += n;
        } else {
            // whole pixels only: a pixel cut by the end of the data stays zero
            int64_t bytes = (int64_t)count * n;
            if (bytes > total - produced)
                bytes = total - produced;
            if (bytes > (end - p) / n * n)
                bytes = (end - p) / n * n;
            zo_dsp_move(p, out + produced, (int32_t)bytes);
            produced += (int32_t)bytes;
            p += bytes;
        }
    }
}

// File pixels into the engine's layouts, in place.
static void tga_convert(uint8_t *pixels, int32_t count, int32_t depth)
{
    for (int32_t i = 0; i < count; i++) {
        if (depth == 16) {
            // A1 R5 G5 B5 to R5 G6 B5: green moves up one bit, alpha is dropped
            uint8_t *p = pixels + 2 * i;
            int32_t w = (int32_t)zo_sys_getle16(p);
            zo_sys_putle16(p, ((w >> 10) & 31) << 11 | ((w >> 5) & 31) << 6 | (w & 31));
        } else if (depth == 24) {
            uint8_t *p = pixels + 3 * i, b = p[0];
            p[0] = p[2];
            p[2] = b;
        } else if (depth == 32) {
            // blue, green, red, alpha to alpha, red, green, blue
            uint8_t *p = pixels + 4 * i, b = p[0], g = p[1];
            p[0] = p[3];
            p[1] = p[2];
            p[2] = g;
            p[3] = b;
        }
    }
}

// Row i becomes row sizey - 1 - i.
static void tga_fliprows(uint8_t *pixels, int32_t rowbytes, int32_t sizey)
{
    uint8_t *swap = (uint8_t *)zo_mem_allocdebug(rowbytes, __FILE__, __LINE__);
    for (int32_t i = 0, j = sizey - 1; i < j; i++, j--) {
        uint8_t *a = pixels + (int64_t)i * rowbytes, *b = pixels + (int64_t)j * rowbytes;
        zo_dsp_move(a, swap, rowbytes);
        zo_dsp_move(b, a, rowbytes);
        zo_dsp_move(swap, b, rowbytes);
    }
    zo_mem_deallocdebug(swap, __FILE__, __LINE__);
}

// Pixel i of every row becomes pixel sizex - 1 - i.
static void tga_mirrorrows(uint8_t *pixels, int32_t sizex, int32_t sizey, int32_t n)
{
    for (int32_t y = 0; y < sizey; y++) {
        uint8_t *row = pixels + (int64_t)y * sizex * n;
        for (int32_t i = 0, j = sizex - 1; i < j; i++, j--)
            for (int32_t k = 0; k < n; k++) {
                uint8_t b = row[i * n + k];
                row[i * n + k] = row[j * n + k];
                row[j * n + k] = b;
            }
    }
}

static zo_tbitmap *tga_read(const char *name, const uint8_t *data, int32_t size, const char **why)
{
    if (size < TGA_HEADER) {
        *why = "file too short!";
        return nullptr;
    }
    int32_t type = data[2], depth = data[16], descriptor = data[17];
    int32_t maporigin = (int32_t)zo_sys_getle16(data + 3);
    int32_t maplength = (int32_t)zo_sys_getle16(data + 5), mapbits = data[7];
    int32_t sizex = (int32_t)zo_sys_getle16(data + 12), sizey = (int32_t)zo_sys_getle16(data + 14);
    if (type != 1 && type != 2 && type != 9 && type != 10) {
        *why = "unknown image type!";
        return nullptr;
    }
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32) {
        *why = "unknown pixel depth!";
        return nullptr;
    }
    // the map is present whenever it has a length; its entries are whole bytes
    int32_t entrybytes = (mapbits + 7) / 8;
    int64_t at = TGA_HEADER + data[0];
    int64_t mapat = at;
    at += (int64_t)maplength * entrybytes;
    // a file that ends before its first pixel holds no picture
    if (at >= size) {
        *why = "no pixel data!";
        return nullptr;
    }
    zo_tbitmap *picture = zo_bitmap_newfilepicture(name, sizex, sizey, depth, size, why);
    if (!picture)
        return nullptr;
    if (depth == 8) {
        // map entry k is palette entry origin + k; entries the map leaves out are
        // opaque black
        for (int32_t i = 0; i < 256; i++) {
            uint8_t *entry = picture->palette + 4 * i;
            entry[0] = 255, entry[1] = entry[2] = entry[3] = 0;
            int32_t k = i - maporigin;
            if (k >= 0 && k < maplength)
                tga_mapentry(data + mapat + (int64_t)k * entrybytes, entrybytes, entry);
            zo_bitmap_setpalette16(picture->palette, i);
        }
    }
    const uint8_t *pixels = data + at, *end = data + size;
    if (type >= 9) {
        tga_unpack(pixels, end, picture->picture, picture->size, depth / 8);
    } else {
        // whole pixels; those that a short file lacks stay zero
        int64_t n = (end - pixels) / (depth / 8) * (depth / 8);
        if (n > picture->size)
            n = picture->size;
        zo_dsp_move(pixels, picture->picture, (int32_t)n);
    }
    if (!(descriptor & TGA_TOPFIRST))
        tga_fliprows(picture->picture, sizex * (depth / 8), sizey);
    if (descriptor & TGA_RIGHTFIRST)
        tga_mirrorrows(picture->picture, sizex, sizey, depth / 8);
    tga_convert(picture->picture, sizex * sizey, depth);
    return picture;
}

zo_tbitmap *zo_bitmap_loadtga(const char *name)
{
    return zo_bitmap_loadfile("zo_bitmap_loadtga", name, tga_read);
}

int32_t zo_bitmap_savetga(zo_tbitmap *picture, const char *name)
{
    if (!picture)
        return -1;
    zo_tbitmap *copy = zo_bitmap_newsavecopy(picture, 32);
    if (!copy)
        return -1;
    if (copy->sizex > TGA_MAXSIDE || copy->sizey > TGA_MAXSIDE ||
        copy->size > INT32_MAX - TGA_HEADER) {
        zo_bitmap_free(copy);
        return -1;
    }
    int32_t total = TGA_HEADER + copy->size;
    uint8_t *file = (uint8_t *)zo_mem_clearallocdebug(total, __FILE__, __LINE__);
    file[2] = 2; // true colour, uncompressed
    file[7] = 2;
    zo_sys_putle16(file + 12, (uint32_t)copy->sizex);
    zo_sys_putle16(file + 14, (uint32_t)copy->sizey);
    file[16] = 32;
    file[17] = TGA_TOPFIRST;
    // alpha, red, green, blue to blue, green, red, alpha
    const uint8_t *p = copy->picture;
    uint8_t *q = file + TGA_HEADER;
    for (int32_t i = 0; i < copy->size; i += 4) {
        q[i] = p[i + 3];
        q[i + 1] = p[i + 2];
        q[i + 2] = p[i + 1];
        q[i + 3] = p[i];
    }
    zo_bitmap_free(copy);
    int32_t r = zo_bitmap_writefile(name, file, total);
    zo_mem_deallocdebug(file, __FILE__, __LINE__);
    return r;
}
