// PCX pictures: version 5 files of one plane of 8 bits, raw or run-length packed, with
// their 256-colour palette behind the byte 12 at the end of the file. Each line holds
// bytes-per-line bytes, of which the first sizex are pixels.
#include "engine/picture/zo_bitmapfile.h"

#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"

enum {
    PCX_HEADER = 128,
    PCX_PALETTE = 769, // the marker byte 12 and 256 entries red, green, blue
    PCX_MARKER = 12,
};

int32_t zo_bitmap_pcxdecrunch(const uint8_t **source, const uint8_t *sourceend,
                              uint8_t **destination, int32_t size)
{
    const uint8_t *p = *source;
    uint8_t *q = *destination, *qend = q + size;
    while (q < qend && p < sourceend) {
        int32_t b = *p++;
        if (b <= 192) {
            *q++ = (uint8_t)b; // up to 192 a byte is a pixel of its own
            continue;
        }
        if (p >= sourceend)
            break;
        int32_t value = *p++;
        for (int32_t n = b - 192; n > 0 && q < qend; n--)
            *q++ = (uint8_t)value;
    }
    int32_t written = (int32_t)(q - *destination);
    *source = p;
    *destination = q;
    return written;
}

static zo_tbitmap *pcx_read(const char *name, const uint8_t *data, int32_t size, const char **why)
{
    // the header, at least one byte of pixel data, the palette
    if (size <= PCX_HEADER + PCX_PALETTE) {
        *why = "file too short!";
        return nullptr;
    }
    if (data[1] != 5 || data[3] != 8 || data[65] != 1) {
        *why = "unsupported PCX kind!";
        return nullptr;
    }
    if (data[size - PCX_PALETTE] != PCX_MARKER) {
        *why = "no palette!";
        return nullptr;
    }
    int32_t sizex = (int32_t)zo_sys_getle16(data + 8) - (int32_t)zo_sys_getle16(data + 4) + 1;
    int32_t sizey = (int32_t)zo_sys_getle16(data + 10) - (int32_t)zo_sys_getle16(data + 6) + 1;
    // a line holds at least the width; a field below it is taken as the width
    int32_t stride = (int32_t)zo_sys_getle16(data + 66);
    if (stride < sizex)
        stride = sizex;
    int64_t linesbytes = (int64_t)stride * (sizey > 0 ? sizey : 0);
    if (linesbytes > (int64_t)size * ZO_BITMAP_MAXEXPANSION || linesbytes > INT32_MAX) {
        *why = "picture too large for its file!";
        return nullptr;
    }
    zo_tbitmap *picture = zo_bitmap_newfilepicture(name, sizex, sizey, 8, size, why);
    if (!picture)
        return nullptr;
    // the line buffer is as large as the picture or larger
    if (!zo_lowmem_canalloc(linesbytes)) {
        zo_bitmap_free(picture);
        *why = "not enough memory!";
        return nullptr;
    }
    const uint8_t *entries = data + size - PCX_PALETTE + 1;
    for (int32_t i = 0; i < 256; i++) {
        uint8_t *e = picture->palette + 4 * i;
        e[0] = 255;
        zo_dsp_move(entries + 3 * i, e + 1, 3);
        zo_bitmap_setpalette16(picture->palette, i);
    }
    // the lines as stored, then their first sizex bytes; what the data lacks stays zero
    uint8_t *lines = (uint8_t *)zo_mem_clearallocdebug((int32_t)linesbytes, __FILE__, __LINE__);
    const uint8_t *p = data + PCX_HEADER, *end = data + size - PCX_PALETTE;
    if (data[2] == 0) {
        int64_t n = end - p < linesbytes ? end - p : linesbytes;
        zo_dsp_move(p, lines, (int32_t)n);
    } else {
        uint8_t *q = lines;
        zo_bitmap_pcxdecrunch(&p, end, &q, (int32_t)linesbytes);
    }
    for (int32_t y = 0; y < sizey; y++)
        zo_dsp_move(lines + (int64_t)y * stride, picture->picture + (int64_t)y * sizex, sizex);
    zo_mem_deallocdebug(lines, __FILE__, __LINE__);
    return picture;
}

zo_tbitmap *zo_bitmap_loadpcx(const char *name)
{
    return zo_bitmap_loadfile("zo_bitmap_loadpcx", name, pcx_read);
}
