// DDS pictures holding DXT1, DXT3 or DXT5 blocks: the first mipmap level, decoded with
// the zotc block decoder, whose three modes are those block kinds.
#include "engine/picture/zo_bitmapcoder.h"
#include "engine/picture/zo_bitmapfile.h"

#include "engine/kernel/zo_mem.h"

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

static uint32_t dds_le32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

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

zo_tbitmap *zo_bitmap_loaddds(const char *name)
{
    int32_t filesize = 0;
    uint8_t *file = name ? zo_bitmap_readfile(name, &filesize) : nullptr;
    if (!file)
        return nullptr;
    static const struct {
        const char *fourcc;
        int32_t bitpixel, mode;
    } kinds[] = {{"dxt1", 24, 0}, {"dxt3", 32, 1}, {"dxt5", 32, 2}};
    int32_t kind = -1;
    uint32_t sizex = 0, sizey = 0;
    if (filesize >= DDS_DATA && dds_same(file, "dds ") && dds_le32(file + DDS_HEADERSIZE) == 124 &&
        dds_le32(file + DDS_FORMATSIZE) == 32) {
        sizex = dds_le32(file + DDS_WIDTH);
        sizey = dds_le32(file + DDS_HEIGHT);
        for (int32_t k = 0; k < 3; k++)
            if (dds_same(file + DDS_FOURCC, kinds[k].fourcc))
                kind = k;
    }
    zo_tbitmap *picture = nullptr;
    if (kind >= 0 && sizex >= 1 && sizey >= 1 && sizex <= INT32_MAX && sizey <= INT32_MAX)
        picture = zo_bitmap_newfilepicture("zotc", (int32_t)sizex, (int32_t)sizey,
                                           kinds[kind].bitpixel, filesize);
    if (picture) {
        // the file holds the whole block grid, sides rounded up to 4
        int32_t mode = kinds[kind].mode;
        int32_t need = zo_bitmap_getzotcsize(picture, mode);
        int32_t blockbytes = mode ? 16 : 8;
        int32_t have = (filesize - DDS_DATA) / blockbytes * blockbytes; // whole blocks
        const uint8_t *blocks = file + DDS_DATA;
        uint8_t *padded = nullptr;
        if (have < need) {
            // zero blocks decode as zero pixels in all three modes; a block cut short
            // counts as missing
            padded = (uint8_t *)zo_mem_clearallocdebug(need, __FILE__, __LINE__);
            memcpy(padded, blocks, (size_t)have);
            blocks = padded;
        }
        if (need < 1 || zo_bitmap_convertfromzotc(picture, blocks, mode) != 0) {
            zo_bitmap_free(picture);
            picture = nullptr;
        }
        zo_mem_deallocdebug(padded, __FILE__, __LINE__);
    }
    zo_mem_deallocdebug(file, __FILE__, __LINE__);
    return picture;
}
