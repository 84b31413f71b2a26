// The paint program's old paletted picture format .kvq: a 50-byte text header that
// begins "KOLVN ", 256 palette entries red, green, blue, the 8-bit pixels row after row,
// and the signature "Q_Marvesh_Tolk".
#include "engine/picture/zo_bitmapfile.h"

#include "engine/data/zo_str.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"

enum {
    KVQ_HEADER = 50,
    KVQ_PALETTE = 768,
    KVQ_DATA = KVQ_HEADER + KVQ_PALETTE, // first byte of the pixels
    KVQ_MAXSIDE = 65536,                 // a side is stored as 4 hexadecimal digits of side - 1
};

static const char KVQ_SIGNATURE[] = "Q_Marvesh_Tolk";
static const int32_t KVQ_SIGNATURESIZE = (int32_t)sizeof KVQ_SIGNATURE - 1;

// n bytes of the file compared with the text without regard to case.
static bool kvq_is(const uint8_t *p, const char *text, int32_t n)
{
    char field[8];
    zo_dsp_move(p, field, n);
    field[n] = 0;
    return zo_str_cmpcase(field, text) == 0;
}

// A size field: up to 4 hexadecimal digits of either case, read up to the first other
// character.
static int32_t kvq_side(const uint8_t *p)
{
    int32_t value = 0;
    for (int32_t i = 0; i < 4; i++) {
        int32_t c = p[i], digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value * 16 + digit;
    }
    return value + 1;
}

static zo_tbitmap *kvq_read(const char *name, const uint8_t *data, int32_t size, const char **why)
{
    // a file without a single pixel byte behind its palette holds no picture
    if (size <= KVQ_DATA || !kvq_is(data, "KOLVN ", 6)) {
        *why = "not a KVQ file!";
        return nullptr;
    }
    if (!kvq_is(data + 16, "00FF", 4)) {
        *why = "not 256 colours!";
        return nullptr;
    }
    int32_t sizex = kvq_side(data + 6), sizey = kvq_side(data + 11);
    // everything behind the palette is the picture's data, the writer's signature included
    int32_t stored = size - KVQ_DATA;
    zo_tbitmap *picture = nullptr;
    if (kvq_is(data + 21, "FC", 2)) {
        // packed with compressor method 1: kept packed, unpacked on first use
        if (zo_bitmap_getrawsize(sizex, sizey, 8) < 0) {
            *why = "bad picture size!";
            return nullptr;
        }
        picture = zo_bitmap_create(name, 1, 1, 8);
        zo_mem_deallocdebug(picture->picture, __FILE__, __LINE__);
        picture->sizex = sizex;
        picture->sizey = sizey;
        picture->crunch = 1;
        picture->size = stored;
        picture->picture =
            (uint8_t *)zo_mem_copyallocdebug(data + KVQ_DATA, stored, __FILE__, __LINE__);
    } else {
        // raw pixels; pixels that a short file lacks stay zero, so the data block is
        // never smaller than the picture
        picture = zo_bitmap_newfilepicture(name, sizex, sizey, 8, size, why);
        if (!picture)
            return nullptr;
        if (stored > picture->size) {
            zo_mem_deallocdebug(picture->picture, __FILE__, __LINE__);
            picture->picture =
                (uint8_t *)zo_mem_copyallocdebug(data + KVQ_DATA, stored, __FILE__, __LINE__);
            picture->size = stored;
        } else {
            zo_dsp_move(data + KVQ_DATA, picture->picture, stored);
        }
    }
    for (int32_t i = 0; i < 256; i++) {
        uint8_t *e = picture->palette + 4 * i;
        e[0] = 255;
        zo_dsp_move(data + KVQ_HEADER + 3 * i, e + 1, 3);
        zo_bitmap_setpalette16(picture->palette, i);
    }
    return picture;
}

zo_tbitmap *zo_bitmap_loadkvq(const char *name)
{
    return zo_bitmap_loadfile("zo_bitmap_loadkvq", name, kvq_read);
}

// The last 4 of the 8 lower-case hexadecimal digits of the value.
static void kvq_puthex(uint8_t *p, int32_t value)
{
    char text[ZO_STR_SIZE];
    zo_str_inttohex(text, value);
    zo_dsp_move(text + 6, p, 4);
}

int32_t zo_bitmap_savekvq(zo_tbitmap *picture, const char *name)
{
    if (!picture)
        return -1;
    zo_tbitmap *copy = zo_bitmap_newsavecopy(picture, 8);
    if (!copy)
        return -1;
    if (copy->sizex > KVQ_MAXSIDE || copy->sizey > KVQ_MAXSIDE) {
        zo_bitmap_free(copy);
        return -1;
    }
    int32_t total = KVQ_DATA + copy->size + KVQ_SIGNATURESIZE;
    uint8_t *file = (uint8_t *)zo_mem_allocdebug(total, __FILE__, __LINE__);
    // "KOLVN wwww*hhhh 00FF NC 00000000" + 17 spaces + 0x1A: the code is always NC,
    // since the copy is raw
    static const char head[] = "KOLVN 0000*0000 00FF NC 00000000                 \x1A";
    static_assert(sizeof head - 1 == KVQ_HEADER, "the header is 50 bytes");
    zo_dsp_move(head, file, KVQ_HEADER);
    kvq_puthex(file + 6, copy->sizex - 1);
    kvq_puthex(file + 11, copy->sizey - 1);
    for (int32_t i = 0; i < 256; i++)
        zo_dsp_move(copy->palette + 4 * i + 1, file + KVQ_HEADER + 3 * i, 3);
    zo_dsp_move(copy->picture, file + KVQ_DATA, copy->size);
    zo_dsp_move(KVQ_SIGNATURE, file + KVQ_DATA + copy->size, KVQ_SIGNATURESIZE);
    zo_bitmap_free(copy);
    int32_t r = zo_bitmap_writefile(name, file, total);
    zo_mem_deallocdebug(file, __FILE__, __LINE__);
    return r;
}
