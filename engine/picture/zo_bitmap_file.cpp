// Helpers every picture file format shares: whole files read and written, the thin
// loader around a format's parser with its one refusal message, and the pictures the
// readers and writers make.
#include "engine/picture/zo_bitmapfile.h"

#include "engine/files/zo_file.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"

uint8_t *zo_bitmap_readfile(const char *name, int32_t *size)
{
    if (size)
        *size = 0;
    int32_t n = name ? zo_file_getsize(name) : 0;
    // out of memory ends the program, so a file that cannot be held is not read
    if (n <= 0 || !zo_lowmem_canalloc(n))
        return nullptr;
    int32_t h;
    zo_file_open(name, &h, 1);
    if (h < 0)
        return nullptr;
    uint8_t *data = (uint8_t *)zo_mem_allocdebug(n, __FILE__, __LINE__);
    int32_t got = zo_file_read(h, data, n);
    zo_file_close(h);
    if (got <= 0) {
        zo_mem_deallocdebug(data, __FILE__, __LINE__);
        return nullptr;
    }
    if (size)
        *size = got;
    return data;
}

int32_t zo_bitmap_writefile(const char *name, const void *data, int32_t size)
{
    if (!name || !name[0] || size < 0)
        return -1;
    // the new file takes the old one's place only when it is closed whole
    int32_t h;
    zo_file_openreplace(name, &h);
    if (h < 0)
        return -1;
    int32_t failed = zo_file_write(h, data, size) != size || zo_file_error != 0;
    zo_file_close(h);
    return failed || zo_file_error != 0 ? -1 : 0;
}

zo_tbitmap *zo_bitmap_loadfile(const char *function, const char *name, zo_tbitmapparser parse)
{
    // a missing or empty file is no refusal: the dispatch's fallback asks for many
    int32_t n = name ? zo_file_getsize(name) : 0;
    if (n <= 0)
        return nullptr;
    int32_t size;
    uint8_t *data = zo_bitmap_readfile(name, &size);
    if (!data) {
        zo_sys_loaderror(function, name,
                         zo_lowmem_canalloc(n) ? "file not read!" : "not enough memory!");
        return nullptr;
    }
    const char *why = "damaged file!";
    zo_tbitmap *picture = parse(name, data, size, &why);
    zo_mem_deallocdebug(data, __FILE__, __LINE__);
    if (!picture)
        zo_sys_loaderror(function, name, why);
    return picture;
}

zo_tbitmap *zo_bitmap_newfilepicture(const char *path, int32_t sizex, int32_t sizey,
                                     int32_t bitpixel, int32_t filesize, const char **why)
{
    int32_t raw = zo_bitmap_getrawsize(sizex, sizey, bitpixel);
    const char *refusal = nullptr;
    if (raw < 0)
        refusal = "bad picture size!";
    else if (filesize <= 0 || (int64_t)raw > (int64_t)filesize * ZO_BITMAP_MAXEXPANSION)
        refusal = "picture too large for its file!";
    else if (!zo_lowmem_canalloc(raw))
        refusal = "not enough memory!";
    if (refusal) {
        if (why)
            *why = refusal;
        return nullptr;
    }
    return zo_bitmap_create(path, sizex, sizey, bitpixel);
}

zo_tbitmap *zo_bitmap_newsavecopy(zo_tbitmap *picture, int32_t bitpixel)
{
    zo_tbitmap *copy = zo_bitmap_copy(picture);
    if (!copy)
        return nullptr;
    if (zo_bitmap_decrunch(copy) == 0)
        zo_bitmap_convert(copy, bitpixel);
    int32_t raw = zo_bitmap_getrawsize(copy->sizex, copy->sizey, bitpixel);
    if (copy->crunch != 0 || copy->bitpixel != bitpixel || !copy->picture || raw < 1 ||
        copy->size < raw) {
        zo_bitmap_free(copy);
        return nullptr;
    }
    // a writer writes the pixels alone, not what raw data may hold behind them
    if (copy->size > raw) {
        copy->picture = (uint8_t *)zo_mem_reallocdebug(copy->picture, raw, __FILE__, __LINE__);
        copy->size = raw;
    }
    return copy;
}
