// GIF pictures: the first image of a GIF87a or GIF89a file read into an 8-bit picture,
// and any picture written as a single-image GIF87a with a 256-colour global table. Both
// sides carry their own LZW coder; codes are packed least significant bit first.
#include "engine/picture/zo_bitmapfile.h"

#include "engine/data/zo_str.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"

enum {
    GIF_SCREEN = 13,    // signature and logical screen descriptor
    GIF_DESCRIPTOR = 9, // image descriptor after its separator
    GIF_MAXCODES = 4096,
    GIF_MAXSIDE = 65535,
    GIF_HASHSIZE = 5003, // the encoder's open-addressing table, a prime
    GIF_BLOCK = 254,     // data bytes in each written sub-block
};

// (1 << n) - 1: a code of n bits, or the valid bits of the accumulator
static const uint32_t gif_mask[16] = {0x0000, 0x0001, 0x0003, 0x0007, 0x000F, 0x001F,
                                      0x003F, 0x007F, 0x00FF, 0x01FF, 0x03FF, 0x07FF,
                                      0x0FFF, 0x1FFF, 0x3FFF, 0x7FFF};

// ---------------------------------------------------------------------------
// Decoder

// Codes taken least significant bit first from the data sub-blocks; the stream ends at
// a block count of 0 or at the end of the input.
struct gif_bits {
    const uint8_t *p, *end;
    int32_t blockleft;
    uint32_t accumulator;
    int32_t count;
};

static int32_t gif_readcode(gif_bits *b, int32_t width)
{
    while (b->count < width) {
        if (b->blockleft == 0) {
            if (b->p >= b->end || *b->p == 0)
                return -1;
            b->blockleft = *b->p++;
        }
        if (b->p >= b->end)
            return -1;
        b->accumulator |= (uint32_t)*b->p++ << b->count;
        b->blockleft--;
        b->count += 8;
    }
    int32_t code = (int32_t)(b->accumulator & gif_mask[width]);
    b->accumulator >>= width;
    b->count -= width;
    return code;
}

// Where the next complete line goes: rows in order, or the four interlace passes.
struct gif_rows {
    uint8_t *pixels;
    int32_t sizex, sizey, interlaced;
    int32_t row, pass, column;
};

static const int32_t gif_passstart[4] = {0, 4, 2, 1};
static const int32_t gif_passstep[4] = {8, 8, 4, 2};

// Stores one pixel; answers false once every row of the picture is written, so data
// beyond the last line is never used.
static inline bool gif_put(gif_rows *r, uint8_t pixel)
{
    r->pixels[(int64_t)r->row * r->sizex + r->column] = pixel;
    if (++r->column < r->sizex)
        return true;
    r->column = 0;
    if (!r->interlaced)
        return ++r->row < r->sizey;
    r->row += gif_passstep[r->pass];
    while (r->row >= r->sizey) {
        if (++r->pass == 4)
            return false;
        r->row = gif_passstart[r->pass];
    }
    return true;
}

// Decodes the image data (code size byte, sub-blocks) into the zeroed pixels. Damaged or
// cut data ends decoding; what it did not reach stays zero.
static void gif_decode(const uint8_t *data, const uint8_t *end, gif_rows *rows)
{
    if (data >= end)
        return;
    int32_t s = *data++;
    if (s < 2 || s > 8)
        return;
    uint16_t *prefix = (uint16_t *)zo_mem_allocdebug(GIF_MAXCODES * 2, __FILE__, __LINE__);
    uint8_t *suffix = (uint8_t *)zo_mem_allocdebug(GIF_MAXCODES, __FILE__, __LINE__);
    uint8_t *stack = (uint8_t *)zo_mem_allocdebug(GIF_MAXCODES + 1, __FILE__, __LINE__);
    gif_bits bits = {data, end, 0, 0, 0};
    const int32_t clear = 1 << s, endcode = clear + 1;
    int32_t width = s + 1, limit = 1 << width, next = clear + 2, old = -1, first = 0;
    for (;;) {
        int32_t code = gif_readcode(&bits, width);
        if (code < 0 || code == endcode || code > next)
            break;
        if (code == clear) {
            width = s + 1;
            limit = 1 << width;
            next = clear + 2;
            old = -1;
            continue;
        }
        const int32_t incode = code;
        int32_t depth = 0;
        if (code == next) {
            // the string not yet in the table: the previous one and its own first pixel
            if (old < 0)
                break;
            stack[depth++] = (uint8_t)first;
            code = old;
        }
        // every entry's prefix is an older code, so the chain ends at a root
        while (code >= clear && depth < GIF_MAXCODES) {
            stack[depth++] = suffix[code];
            code = prefix[code];
        }
        if (code >= clear)
            break;
        first = code;
        bool more = gif_put(rows, (uint8_t)first);
        while (more && depth > 0)
            more = gif_put(rows, stack[--depth]);
        if (!more)
            break;
        if (next < GIF_MAXCODES && old >= 0) {
            prefix[next] = (uint16_t)old;
            suffix[next] = (uint8_t)first;
            if (++next >= limit && width < 12) {
                width++;
                limit <<= 1;
            }
        }
        old = incode;
    }
    zo_mem_deallocdebug(stack, __FILE__, __LINE__);
    zo_mem_deallocdebug(suffix, __FILE__, __LINE__);
    zo_mem_deallocdebug(prefix, __FILE__, __LINE__);
}

// Bytes of a colour table announced by flags bit 7, else 0.
static int32_t gif_tablesize(int32_t flags)
{
    return flags & 0x80 ? 3 << ((flags & 7) + 1) : 0;
}

// Position of the byte after the image separator, or -1 when the file has no image.
// Extension blocks are skipped by their sub-block counts, so a 0x2C inside one is data;
// a stray byte between blocks is passed over.
static int32_t gif_findimage(const uint8_t *data, int32_t size, int32_t at)
{
    while (at < size) {
        int32_t b = data[at++];
        if (b == 0x2C)
            return at;
        if (b == 0x3B)
            return -1; // the trailer: no image
        if (b != 0x21)
            continue;
        at++; // the extension's label
        for (;;) {
            if (at >= size)
                return -1;
            int32_t n = data[at++];
            if (n == 0)
                break;
            at += n;
        }
    }
    return -1;
}

static zo_tbitmap *gif_read(const char *name, const uint8_t *data, int32_t size, const char **why)
{
    char signature[7] = {0};
    if (size >= GIF_SCREEN)
        zo_dsp_move(data, signature, 6);
    if (size < GIF_SCREEN ||
        (zo_str_cmpcase(signature, "GIF89A") != 0 && zo_str_cmpcase(signature, "GIF87A") != 0)) {
        *why = "not a GIF file!";
        return nullptr;
    }
    // entries that no table of the file sets stay black
    uint8_t colors[768];
    zo_dsp_fill(colors, 0, 768);
    int32_t at = GIF_SCREEN, global = gif_tablesize(data[10]);
    if (at + global > size) {
        *why = "file too short!";
        return nullptr;
    }
    zo_dsp_move(data + at, colors, global);
    at = gif_findimage(data, size, at + global);
    if (at < 0 || at + GIF_DESCRIPTOR > size) {
        *why = "no image!";
        return nullptr;
    }
    const uint8_t *d = data + at;
    int32_t sizex = (int32_t)zo_sys_getle16(d + 4), sizey = (int32_t)zo_sys_getle16(d + 6);
    int32_t flags = d[8];
    int32_t local = gif_tablesize(flags);
    at += GIF_DESCRIPTOR;
    if (at + local > size) {
        *why = "file too short!";
        return nullptr;
    }
    // the local table lies over the global one
    zo_dsp_move(data + at, colors, local);
    zo_tbitmap *picture = zo_bitmap_newfilepicture(name, sizex, sizey, 8, size, why);
    if (!picture)
        return nullptr;
    for (int32_t i = 0; i < 256; i++) {
        picture->palette[4 * i] = 255;
        zo_dsp_move(colors + 3 * i, picture->palette + 4 * i + 1, 3);
        zo_bitmap_setpalette16(picture->palette, i);
    }
    gif_rows rows = {picture->picture, sizex, sizey, flags & 0x40, 0, 0, 0};
    gif_decode(data + at + local, data + size, &rows);
    return picture;
}

zo_tbitmap *zo_bitmap_loadgif(const char *name)
{
    return zo_bitmap_loadfile("zo_bitmap_loadgif", name, gif_read);
}

// ---------------------------------------------------------------------------
// Encoder

struct gif_writer {
    uint8_t *out;
    int64_t at;
    uint32_t accumulator;
    int32_t count;
    uint8_t block[256];
    int32_t blocksize;
};

static void gif_putbyte(gif_writer *w, int32_t b)
{
    w->out[w->at++] = (uint8_t)b;
}

static void gif_flushblock(gif_writer *w)
{
    if (w->blocksize == 0)
        return;
    gif_putbyte(w, w->blocksize);
    zo_dsp_move(w->block, w->out + w->at, w->blocksize);
    w->at += w->blocksize;
    w->blocksize = 0;
}

static void gif_putcode(gif_writer *w, int32_t code, int32_t width)
{
    w->accumulator &= gif_mask[w->count];
    w->accumulator |= (uint32_t)code << w->count;
    w->count += width;
    while (w->count >= 8) {
        w->block[w->blocksize++] = (uint8_t)w->accumulator;
        w->accumulator >>= 8;
        w->count -= 8;
        if (w->blocksize == GIF_BLOCK)
            gif_flushblock(w);
    }
}

// The LZW stream of the pixels with 8-bit roots: clear code 256, end code 257.
static void gif_encode(gif_writer *w, const uint8_t *pixels, int32_t n)
{
    const int32_t clear = 256, endcode = 257;
    int32_t *hash = (int32_t *)zo_mem_allocdebug(GIF_HASHSIZE * 4, __FILE__, __LINE__);
    uint16_t *codes = (uint16_t *)zo_mem_allocdebug(GIF_HASHSIZE * 2, __FILE__, __LINE__);
    zo_dsp_fill(hash, -1, GIF_HASHSIZE * 4);
    int32_t width = 9, maxcode = 511, next = clear + 2;
    gif_putcode(w, clear, width);
    int32_t prefix = pixels[0];
    for (int32_t i = 1; i < n; i++) {
        const int32_t p = pixels[i];
        const int32_t key = (p << 12) + prefix;
        int32_t slot = (p << 4) ^ prefix;
        bool found = hash[slot] == key;
        if (!found && hash[slot] >= 0) {
            const int32_t step = slot == 0 ? 1 : GIF_HASHSIZE - slot;
            do {
                slot -= step;
                if (slot < 0)
                    slot += GIF_HASHSIZE;
                found = hash[slot] == key;
            } while (!found && hash[slot] > 0);
        }
        if (found) {
            prefix = codes[slot];
            continue;
        }
        gif_putcode(w, prefix, width);
        if (next > maxcode) {
            width++;
            maxcode = width == 12 ? GIF_MAXCODES : (1 << width) - 1;
        }
        prefix = p;
        if (next < GIF_MAXCODES) {
            codes[slot] = (uint16_t)next++;
            hash[slot] = key;
        } else {
            // the table is full: start over
            zo_dsp_fill(hash, -1, GIF_HASHSIZE * 4);
            next = clear + 2;
            gif_putcode(w, clear, width);
            width = 9;
            maxcode = 511;
        }
    }
    gif_putcode(w, prefix, width);
    if (next > maxcode) {
        width++;
        maxcode = width == 12 ? GIF_MAXCODES : (1 << width) - 1;
    }
    gif_putcode(w, endcode, width);
    if (w->count > 0)
        gif_putcode(w, 0, 8 - w->count); // the last byte filled up with zero bits
    gif_flushblock(w);
    zo_mem_deallocdebug(codes, __FILE__, __LINE__);
    zo_mem_deallocdebug(hash, __FILE__, __LINE__);
}

static void gif_put16(gif_writer *w, int32_t v)
{
    zo_sys_putle16(w->out + w->at, (uint32_t)v);
    w->at += 2;
}

int32_t zo_bitmap_savegif(zo_tbitmap *picture, const char *name)
{
    if (!picture)
        return -1;
    zo_tbitmap *copy = zo_bitmap_newsavecopy(picture, 8);
    if (!copy)
        return -1;
    if (copy->sizex > GIF_MAXSIDE || copy->sizey > GIF_MAXSIDE) {
        zo_bitmap_free(copy);
        return -1;
    }
    // at most one code of 12 bits a pixel, a clear code every 3838 codes and a count
    // byte every 254 bytes
    const int64_t capacity =
        GIF_SCREEN + 768 + 1 + GIF_DESCRIPTOR + 1 + 2 * (int64_t)copy->size + 64;
    if (capacity > INT32_MAX) {
        zo_bitmap_free(copy);
        return -1;
    }
    gif_writer w = {};
    w.out = (uint8_t *)zo_mem_allocdebug((int32_t)capacity, __FILE__, __LINE__);
    zo_dsp_move("GIF87a", w.out, 6);
    w.at = 6;
    gif_put16(&w, copy->sizex);
    gif_put16(&w, copy->sizey);
    gif_putbyte(&w, 0xF7); // global table of 256 entries, 8 bits of colour resolution
    gif_putbyte(&w, 0);    // background index
    gif_putbyte(&w, 0);    // aspect
    for (int32_t i = 0; i < 256; i++)
        for (int32_t k = 1; k < 4; k++)
            gif_putbyte(&w, copy->palette[4 * i + k]);
    gif_putbyte(&w, 0x2C);
    gif_put16(&w, 0);
    gif_put16(&w, 0);
    gif_put16(&w, copy->sizex);
    gif_put16(&w, copy->sizey);
    gif_putbyte(&w, 0); // no local table, not interlaced
    gif_putbyte(&w, 8); // code size
    gif_encode(&w, copy->picture, copy->size);
    gif_putbyte(&w, 0);
    gif_putbyte(&w, 0x3B);
    zo_bitmap_free(copy);
    int32_t r = zo_bitmap_writefile(name, w.out, (int32_t)w.at);
    zo_mem_deallocdebug(w.out, __FILE__, __LINE__);
    return r;
}
