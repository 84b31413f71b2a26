// DDS pictures holding DXT1, DXT3 or DXT5 blocks: the first mipmap level, decoded with
// the zotc block decoder, whose three modes are those block kinds.
#include "engine/picture/zo_bitmapcoder.h"
#include "engine/picture/zo_bitmapfile.h"

#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"

#include <cstring>

// The header: "DDS ", then 124 bytes (numbers 32-bit little-endian). Offsets from the
// file's start.
enum {
    DDS_HEADERSIZE = 4, // must be 124
    DDS_HEIGHT = 12,
    DDS_WIDTH = 16,
    DDS_FORMATSIZE = 76, // pixel format record, must be 32
    DDS_FOURCC = 84,
    DDS_DATA = 128, // the first level's blocks
};

// The four characters equal the text, letters compared without case.
static bool dds_same(const uint8_t *p, const char *text)
{
    for (int32_t i = 0; i < 4; i++) {
        int32_t c = p[i];
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        if (c != text[i])
            return false;
    }
    return true;
}

static zo_tbitmap *dds_read(const char *, const uint8_t *file, int32_t filesize, const char **why)
{
    static const struct {
        const char *fourcc;
        int32_t bitpixel, mode;
    } kinds[] = {{"dxt1", 24, 0}, {"dxt3", 32, 1}, {"dxt5", 32, 2}};
    if (filesize < DDS_DATA || !dds_same(file, "dds ") ||
        zo_sys_getle32(file + DDS_HEADERSIZE) != 124 ||
        zo_sys_getle32(file + DDS_FORMATSIZE) != 32) {
        *why = "not a DDS file!";
        return nullptr;
    }
    uint32_t sizex = zo_sys_getle32(file + DDS_WIDTH), sizey = zo_sys_getle32(file + DDS_HEIGHT);
    int32_t kind = -1;
    for (int32_t k = 0; k < 3; k++)
        if (dds_same(file + DDS_FOURCC, kinds[k].fourcc))
            kind = k;
    if (kind < 0) {
        *why = "not DXT1, DXT3 or DXT5 blocks!";
        return nullptr;
    }
    if (sizex < 1 || sizey < 1 || sizex > INT32_MAX || sizey > INT32_MAX) {
        *why = "bad picture size!";
        return nullptr;
    }
    zo_tbitmap *picture = zo_bitmap_newfilepicture("zotc", (int32_t)sizex, (int32_t)sizey,
                                                   kinds[kind].bitpixel, filesize, why);
    if (!picture)
        return nullptr;
    // the file holds the whole block grid, sides rounded up to 4
    int32_t mode = kinds[kind].mode;
    int32_t need = zo_bitmap_getzotcsize(picture, mode);
    int32_t blockbytes = mode ? 16 : 8;
    int32_t have = (filesize - DDS_DATA) / blockbytes * blockbytes; // whole blocks
    const uint8_t *blocks = file + DDS_DATA;
    uint8_t *padded = nullptr;
    if (need >= 1 && have < need) {
        if (!zo_lowmem_canalloc(need)) {
            zo_bitmap_free(picture);
            *why = "not enough memory!";
            return nullptr;
        }
        // zero blocks decode as zero pixels in all three modes; a block cut short
        // counts as missing
        padded = (uint8_t *)zo_mem_clearallocdebug(need, __FILE__, __LINE__);
        memcpy(padded, blocks, (size_t)have);
        blocks = padded;
    }
    if (need < 1 || zo_bitmap_convertfromzotc(picture, blocks, mode) != 0) {
        zo_bitmap_free(picture);
        picture = nullptr;
        *why = "blocks not decoded!";
    }
    zo_mem_deallocdebug(padded, __FILE__, __LINE__);
    return picture;
}

zo_tbitmap *zo_bitmap_loaddds(const char *name)
{
    return zo_bitmap_loadfile("zo_bitmap_loaddds", name, dds_read);
}
