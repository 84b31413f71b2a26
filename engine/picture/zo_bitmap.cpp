// The picture record: creation with the default palette, copy, merge, release, the
// owner fields, the simple accessors and the module's global drawing settings.
#include "engine/picture/zo_bitmap.h"

#include "engine/data/zo_str.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"

#include <climits>

// quantization starts at the engine option's default until start-up applies the option
static zo_tglobalbitmap bitmap_global = {0, {0}, 10};
// Points at the same record the functions below change, so a value written through it takes effect
// at once but does not pass the limits of zo_bitmap_setquantization.
zo_tglobalbitmap *const ptr_tglobalbitmap = &bitmap_global;

// Answers the bytes of the unpacked pixels, or -1 if the size is invalid or too large. Rows have
// no padding: 3 x 2 at 24 bits is 18 bytes.
int32_t zo_bitmap_getrawsize(int32_t sizex, int32_t sizey, int32_t bitpixel)
{
    if (sizex < 1 || sizey < 1 || bitpixel < 1)
        return -1;
    // every picture must be convertible to 32 bits, so the cap is 4 bytes a pixel
    int64_t pixels = (int64_t)sizex * sizey;
    // The product is 64-bit, so it cannot wrap before the test. 16384 x 32768 is one pixel over
    // the limit and is refused.
    if (pixels > INT32_MAX / 4)
        return -1;
    int64_t bytes = pixels * bitpixel / 8;
    // Can only be exceeded by depths above 32 bits, since the cap already covers 4 bytes a pixel.
    return bytes > INT32_MAX ? -1 : (int32_t)bytes;
}

// Rebuilds the R5 G6 B5 copy of entry n, kept in the same block behind the 4-byte entries. Call it
// after each change of an entry, or 16-bit drawing keeps the old colour. n is not checked and must
// be 0 to 255.
void zo_bitmap_setpalette16(uint8_t *palette, int32_t n)
{
    const uint8_t *e = palette + 4 * n;
    int32_t r = e[1], g = e[2], b = e[3];
    uint8_t *c = palette + ZO_BITMAP_PALETTE16 + 2 * n;
    // Low byte first: pure green gives 0xE0 and then 0x07, the value 0x07E0.
    c[0] = (uint8_t)(((g >> 2) & 7) << 5 | b >> 3);
    c[1] = (uint8_t)((r >> 3) << 3 | g >> 5);
}

// Default palette: the index reads RRRGGBBB, all alphas 0.
static void bitmap_defaultpalette(uint8_t *palette)
{
    for (int32_t i = 0; i < 256; i++) {
        uint8_t *e = palette + 4 * i;
        e[0] = 0;
        // Spreads 3 bits over the full range, so 7 becomes 255 and 3 becomes 109; the 2 green bits
        // reach 255 as 3 x 85.
        e[1] = (uint8_t)((i >> 5) * 255 / 7);
        e[2] = (uint8_t)(((i >> 3) & 3) * 85);
        e[3] = (uint8_t)((i & 7) * 255 / 7);
        zo_bitmap_setpalette16(palette, i);
    }
}

// Sets only the flags; the quantization level keeps its value.
void zo_bitmap_install()
{
    bitmap_global.globalflag = 15;
}

// Rounds the depth up to 8, 16, 24 or 32, so 15 becomes 16 and anything above 24 becomes 32, and
// raises sizes below 1 to 1. Only too many pixels can then make it fail with null.
zo_tbitmap *zo_bitmap_create(const char *name, int32_t sizex, int32_t sizey, int32_t bitpixel)
{
    if (bitpixel <= 8)
        bitpixel = 8;
    else if (bitpixel <= 16)
        bitpixel = 16;
    else if (bitpixel <= 24)
        bitpixel = 24;
    else
        bitpixel = 32;
    if (sizex < 1)
        sizex = 1;
    if (sizey < 1)
        sizey = 1;
    char file[ZO_STR_SIZE];
    zo_str_getfilename(file, name ? name : "");
    // Checked before the first allocation, so the failure path has nothing to release.
    int32_t size = zo_bitmap_getrawsize(sizex, sizey, bitpixel);
    if (size < 0) {
        zo_sys_loaderror("zo_bitmap_create", file, "picture too large!");
        return nullptr;
    }
    // Cleared memory leaves the owner fields null, so a new picture has no one to notify.
    zo_tbitmap *picture =
        (zo_tbitmap *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tbitmap), __FILE__, __LINE__);
    zo_str_copy(picture->name, file);
    picture->sizex = sizex;
    picture->sizey = sizey;
    picture->bitpixel = bitpixel;
    picture->crunch = 0;
    picture->size = size;
    picture->palette = (uint8_t *)zo_mem_clearallocdebug(ZO_BITMAP_PALETTESIZE, __FILE__, __LINE__);
    bitmap_defaultpalette(picture->palette);
    picture->picture = (uint8_t *)zo_mem_clearallocdebug(size, __FILE__, __LINE__);
    return picture;
}

void zo_bitmap_free(zo_tbitmap *picture)
{
    if (!picture)
        return;
    // The owner is told first, while the record and its pixels still exist. It receives its own
    // pointer, not the picture.
    if (picture->parentclass && picture->parentcallback)
        picture->parentcallback(picture->parentclass);
    zo_mem_deallocdebug(picture->picture, __FILE__, __LINE__);
    zo_mem_deallocdebug(picture->palette, __FILE__, __LINE__);
    zo_mem_deallocdebug(picture, __FILE__, __LINE__);
}

zo_tbitmap *zo_bitmap_copy(zo_tbitmap *picture)
{
    if (!picture)
        return nullptr;
    zo_tbitmap *copy =
        (zo_tbitmap *)zo_mem_allocdebug((int32_t)sizeof(zo_tbitmap), __FILE__, __LINE__);
    // The source comes first in this call, unlike memcpy. The copied pointers still belong to the
    // original until they are replaced below.
    zo_dsp_move(picture, copy, (int32_t)sizeof(zo_tbitmap));
    // The copy starts without an owner; otherwise releasing it would notify the original's owner.
    copy->parentclass = nullptr;
    copy->parentcallback = nullptr;
    copy->palette = (uint8_t *)zo_mem_allocdebug(ZO_BITMAP_PALETTESIZE, __FILE__, __LINE__);
    zo_dsp_move(picture->palette, copy->palette, ZO_BITMAP_PALETTESIZE);
    // packed data is copied as it is stored, state and size included
    copy->picture = nullptr;
    if (picture->size > 0 && picture->picture) {
        copy->picture = (uint8_t *)zo_mem_allocdebug(picture->size, __FILE__, __LINE__);
        zo_dsp_move(picture->picture, copy->picture, picture->size);
    }
    return copy;
}

// Moves the pixels and palette of src into dst without copying them. The src record is not
// released and still points at the same buffers, so only one of the two may go through
// zo_bitmap_free. dst and src must be different pictures.
void zo_bitmap_merge(zo_tbitmap *dst, zo_tbitmap *src)
{
    if (!dst || !src)
        return;
    if (dst->parentclass && dst->parentcallback)
        dst->parentcallback(dst->parentclass);
    if (src->parentclass && src->parentcallback)
        src->parentcallback(src->parentclass);
    // both owners were told and may be gone: neither record may keep pointing at them
    dst->parentclass = src->parentclass = nullptr;
    dst->parentcallback = src->parentcallback = nullptr;
    // The old buffers must go before the move overwrites the only pointers to them.
    zo_mem_deallocdebug(dst->picture, __FILE__, __LINE__);
    zo_mem_deallocdebug(dst->palette, __FILE__, __LINE__);
    zo_dsp_move(src, dst, (int32_t)sizeof(zo_tbitmap));
}

char *zo_bitmap_getname(zo_tbitmap *picture)
{
    return picture ? picture->name : nullptr;
}

// Stores the name as given, whereas creation first reduces it to the file name.
void zo_bitmap_setname(zo_tbitmap *picture, const char *name)
{
    if (picture)
        zo_str_copy(picture->name, name);
}

// 0 means a null picture, since creation never makes a side shorter than 1.
int32_t zo_bitmap_getsizex(zo_tbitmap *picture)
{
    return picture ? picture->sizex : 0;
}

int32_t zo_bitmap_getsizey(zo_tbitmap *picture)
{
    return picture ? picture->sizey : 0;
}

int32_t zo_bitmap_getbitpixel(zo_tbitmap *picture)
{
    return picture ? picture->bitpixel : 0;
}

int32_t zo_bitmap_getcrunch(zo_tbitmap *picture)
{
    return picture ? picture->crunch : 0;
}

// The stored size, which for a packed picture is that of the packed data.
int32_t zo_bitmap_getsize(zo_tbitmap *picture)
{
    return picture ? picture->size : 0;
}

// These bytes are pixels only while zo_bitmap_getcrunch answers 0.
void *zo_bitmap_getpicture(zo_tbitmap *picture)
{
    return picture ? picture->picture : nullptr;
}

void *zo_bitmap_getptrpalette(zo_tbitmap *picture)
{
    return picture ? picture->palette : nullptr;
}

void *zo_bitmap_getparentclass(zo_tbitmap *picture)
{
    return picture ? picture->parentclass : nullptr;
}

// Replaces the owner without notifying the previous one; passing null detaches it.
void zo_bitmap_setparentclass(zo_tbitmap *picture, void *parentclass,
                              zo_tbitmapcallback parentcallback)
{
    if (!picture)
        return;
    picture->parentclass = parentclass;
    picture->parentcallback = parentcallback;
}

int32_t zo_bitmap_getglobalflag()
{
    return bitmap_global.globalflag;
}

// Replaces the whole mask, so flags to be kept must be included.
void zo_bitmap_setglobalflag(int32_t mask)
{
    bitmap_global.globalflag = mask;
}

void zo_bitmap_setquantization(int32_t level)
{
    // Limits the level to 0 to 64: -5 becomes 0 and 100 becomes 64.
    bitmap_global.quantization = level < 0 ? 0 : level > 64 ? 64 : level;
}
