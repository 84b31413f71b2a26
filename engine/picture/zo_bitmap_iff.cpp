// IFF pictures of the chunky kind: a big-endian FORM of type "PBM " whose BMHD, CMAP
// and BODY chunks give the size, the palette and the 8-bit pixels, raw or packed with
// ByteRun1, row after row, each row padded to an even number of bytes.
#include "engine/picture/zo_bitmapfile.h"

#include "engine/data/zo_str.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"

enum {
    IFF_HEADER = 8,      // tag and length of a chunk
    IFF_FORMHEADER = 12, // FORM, its length and the form type
    IFF_BMHD = 11, // bytes of BMHD read: width, height, position, planes, masking, compression
};

// IFF numbers are big-endian: the n bytes (1 to 4) most significant first.
static int64_t iff_be(const uint8_t *p, int32_t n)
{
    uint32_t v = 0;
    for (int32_t i = 0; i < n; i++)
        v = v << 8 | p[i];
    return v;
}

static bool iff_istag(const uint8_t *p, const char *tag)
{
    char text[5];
    zo_dsp_move(p, text, 4);
    text[4] = 0;
    return zo_str_cmpcase(text, tag) == 0;
}

// Walks the chunks from start by their lengths (odd lengths padded by one byte) while a
// header fits before end; answers the found chunk's position, or -1.
static int64_t iff_find(const uint8_t *data, int64_t start, int64_t end, const char *tag,
                        int64_t *length)
{
    for (int64_t at = start; at + IFF_HEADER <= end;) {
        int64_t n = iff_be(data + at + 4, 4);
        if (iff_istag(data + at, tag)) {
            *length = n;
            return at;
        }
        at += IFF_HEADER + n + (n & 1);
    }
    return -1;
}

int32_t zo_bitmap_findchunkiff(const char *name, const char *tag, int32_t *start, int32_t *end)
{
    if (!tag || !start || !end)
        return -1;
    int32_t size;
    uint8_t *data = zo_bitmap_readfile(name, &size);
    if (!data)
        return -1;
    int32_t r = -1;
    if (*start >= 0 && *start < size && *end <= size) {
        int64_t length = 0, at = iff_find(data, *start, *end, tag, &length);
        if (at >= 0 && at + IFF_HEADER + length <= INT32_MAX) {
            *start = (int32_t)at;
            *end = (int32_t)(at + IFF_HEADER + length);
            r = 0;
        }
    }
    zo_mem_deallocdebug(data, __FILE__, __LINE__);
    return r;
}

int32_t zo_bitmap_iffdecrunch(const uint8_t **source, const uint8_t *sourceend,
                              uint8_t **destination, int32_t size)
{
    const uint8_t *p = *source;
    uint8_t *q = *destination, *qend = q + size;
    while (q < qend && p < sourceend) {
        int32_t n = *p++;
        if (n < 128) {
            // n + 1 bytes as they are
            for (int32_t k = n + 1; k > 0 && q < qend && p < sourceend; k--)
                *q++ = *p++;
        } else if (n > 128) {
            // the next byte 257 - n times
            if (p >= sourceend)
                break;
            int32_t value = *p++;
            for (int32_t k = 257 - n; k > 0 && q < qend; k--)
                *q++ = (uint8_t)value;
        }
        // 128 is no operation
    }
    int32_t written = (int32_t)(q - *destination);
    *source = p;
    *destination = q;
    return written;
}

static zo_tbitmap *iff_read(const char *name, const uint8_t *data, int32_t size, const char **why)
{
    if (size < IFF_FORMHEADER || !iff_istag(data, "FORM") || !iff_istag(data + 8, "PBM ")) {
        *why = "not a PBM form!";
        return nullptr;
    }
    // the chunks inside the form; a form length that overstates is cut to the file
    int64_t length;
    int64_t bmhd = iff_find(data, IFF_FORMHEADER, size, "BMHD", &length);
    if (bmhd < 0 || length < IFF_BMHD || bmhd + IFF_HEADER + IFF_BMHD > size) {
        *why = "no BMHD chunk!";
        return nullptr;
    }
    const uint8_t *h = data + bmhd + IFF_HEADER;
    int32_t sizex = (int32_t)iff_be(h, 2), sizey = (int32_t)iff_be(h + 2, 2);
    int32_t planes = h[8], compression = h[10];
    if (planes != 8) {
        *why = "not 8 planes!";
        return nullptr;
    }
    int64_t cmaplength;
    int64_t cmap = iff_find(data, IFF_FORMHEADER, size, "CMAP", &cmaplength);
    int64_t bodylength;
    int64_t body = iff_find(data, IFF_FORMHEADER, size, "BODY", &bodylength);
    if (cmap < 0 || body < 0) {
        *why = cmap < 0 ? "no CMAP chunk!" : "no BODY chunk!";
        return nullptr;
    }
    zo_tbitmap *picture = zo_bitmap_newfilepicture(name, sizex, sizey, 8, size, why);
    if (!picture)
        return nullptr;
    // every row holds an even number of bytes: an odd width carries one pad byte
    const int32_t stride = sizex + (sizex & 1);
    const int64_t rowsbytes = (int64_t)stride * sizey;
    if (rowsbytes > INT32_MAX || !zo_lowmem_canalloc(rowsbytes)) {
        zo_bitmap_free(picture);
        *why = "not enough memory!";
        return nullptr;
    }
    // as many entries as the chunk holds; the others are opaque black
    int64_t cmaphave = size - (cmap + IFF_HEADER);
    int64_t entries = (cmaplength < cmaphave ? cmaplength : cmaphave) / 3;
    for (int32_t i = 0; i < 256; i++) {
        uint8_t *e = picture->palette + 4 * i;
        e[0] = 255, e[1] = e[2] = e[3] = 0;
        if (i < entries)
            zo_dsp_move(data + cmap + IFF_HEADER + 3 * i, e + 1, 3);
        zo_bitmap_setpalette16(picture->palette, i);
    }
    // the rows one after another; what the data lacks stays zero
    uint8_t *rows = stride == sizex
                        ? picture->picture
                        : (uint8_t *)zo_mem_clearallocdebug((int32_t)rowsbytes, __FILE__, __LINE__);
    const uint8_t *p = data + body + IFF_HEADER;
    const int64_t have = size - (body + IFF_HEADER);
    const uint8_t *end = p + (bodylength < have ? bodylength : have);
    if (compression == 0) {
        int64_t n = end - p < rowsbytes ? end - p : rowsbytes;
        zo_dsp_move(p, rows, (int32_t)n);
    } else {
        uint8_t *q = rows;
        zo_bitmap_iffdecrunch(&p, end, &q, (int32_t)rowsbytes);
    }
    if (rows != picture->picture) {
        for (int32_t y = 0; y < sizey; y++)
            zo_dsp_move(rows + (int64_t)y * stride, picture->picture + (int64_t)y * sizex, sizex);
        zo_mem_deallocdebug(rows, __FILE__, __LINE__);
    }
    return picture;
}

zo_tbitmap *zo_bitmap_loadiff(const char *name)
{
    return zo_bitmap_loadfile("zo_bitmap_loadiff", name, iff_read);
}
