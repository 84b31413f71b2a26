// The picture chunk KVXB and .kvx files, and the dispatch of every picture format by
// the file name's extension with the loader and saver hooks.
#include "engine/picture/zo_bitmapfile.h"

#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"

static const char *const KVX_LOADHOOK = "zo_bitmap_extensionload";
static const char *const KVX_SAVEHOOK = "zo_bitmap_extensionsave";

// Versions of the KVXB layouts (see zo_bitmap_loadchunck).
enum {
    KVX_NOVERSION = 0x500,     // a chunk without VERS
    KVX_NAMEDCHUNKS = 0x502,   // SIZX, SIZY... instead of HEAD
    KVX_MEMORYPALETTE = 0x506, // PALE holds the 1536-byte block, before: 768 bytes RGB
    KVX_LENGTHNAME = 0x1851,   // NAME: int32 length and bytes; PALE packed with method 3
    KVX_PACKEDNAME = 0x1853,   // NAME: a packed string
    KVX_HEADSIZE = 16 + 6 * 4, // name, an unused value, sizex, sizey, bitpixel, crunch, size
};

// ---------------------------------------------------------------------------
// KVXB chunk, read

// Opens the sub-chunk of the open KVXB chunk and moves to its payload: answers the
// payload's byte count, or -1 when there is no such chunk (nothing is left open).
static int32_t kvx_open(int32_t file, int32_t limit, const char *tag)
{
    int32_t start = zo_filechunck_openread(file, limit, tag, 0);
    if (start < 0)
        return -1;
    zo_filechunck_seek(file, start + 8, 0);
    return zo_filechunck_getcurrentend(file) - start - 8;
}

// Bytes of the open sub-chunk into a buffer; 0 when all arrived.
static int32_t kvx_readbytes(int32_t file, void *buffer, int32_t bytes)
{
    return zo_file_read(file, buffer, bytes) == bytes && zo_file_error == 0 ? 0 : -1;
}

// The legacy header of versions below KVX_NAMEDCHUNKS.
static int32_t kvx_readhead(int32_t file, int32_t limit, zo_tbitmap *picture)
{
    int32_t n = kvx_open(file, limit, "HEAD");
    if (n < 0)
        return -1;
    uint8_t head[KVX_HEADSIZE];
    int32_t r = n >= KVX_HEADSIZE ? kvx_readbytes(file, head, KVX_HEADSIZE) : -1;
    zo_filechunck_close(file);
    if (r != 0)
        return -1;
    zo_dsp_move(head, picture->name, 16);
    picture->name[15] = 0; // a 16-byte field keeps at most 15 characters
    int32_t *fields[5] = {&picture->sizex, &picture->sizey, &picture->bitpixel, &picture->crunch,
                          &picture->size};
    for (int32_t i = 0; i < 5; i++)
        *fields[i] = (int32_t)zo_sys_getle32(head + 20 + 4 * i);
    return 0;
}

// NAME in the layout of the version.
static int32_t kvx_readname(int32_t file, int32_t limit, int32_t version, char *name)
{
    int32_t n = kvx_open(file, limit, "NAME");
    if (n < 0)
        return -1;
    int32_t r = -1;
    name[0] = 0;
    if (version >= KVX_PACKEDNAME) {
        // uint16 length with terminator, uint16 packed size, packed bytes (method 3)
        int32_t length = 0, packed = 0;
        if (n >= 4) {
            zo_filechunck_readuint16(file, &length);
            zo_filechunck_readuint16(file, &packed);
        }
        if (n >= 4 && length >= 1 && length <= ZO_STR_SIZE && packed >= 1 && packed <= n - 4) {
            zo_filechunck_readdata(file, packed, length, name, 3);
            name[length - 1] = 0;
            r = zo_file_error == 0 ? 0 : -1;
        }
    } else if (version >= KVX_LENGTHNAME) {
        int32_t length = -1;
        if (n >= 4)
            zo_filechunck_readint(file, &length);
        if (length >= 0 && length <= n - 4) {
            // the record holds 511 characters: a longer name is cut there
            int32_t keep = length < ZO_STR_SIZE - 1 ? length : ZO_STR_SIZE - 1;
            r = kvx_readbytes(file, name, keep);
            name[keep] = 0;
        }
    } else {
        // a fixed 512-byte field
        int32_t keep = n < ZO_STR_SIZE ? n : ZO_STR_SIZE;
        r = kvx_readbytes(file, name, keep);
        name[keep < ZO_STR_SIZE ? keep : ZO_STR_SIZE - 1] = 0;
    }
    zo_filechunck_close(file);
    if (r != 0)
        name[0] = 0;
    return r;
}

// PALE of an 8-bit picture into its zeroed palette block.
static int32_t kvx_readpalette(int32_t file, int32_t limit, int32_t version, uint8_t *palette)
{
    int32_t n = kvx_open(file, limit, "PALE");
    if (n < 0)
        return -1;
    int32_t r = -1;
    if (version >= KVX_LENGTHNAME) {
        // the whole payload is the 1024 entry bytes packed with method 3
        if (n >= 1) {
            zo_filechunck_readdata(file, n, ZO_BITMAP_PALETTE16, palette, 3);
            r = zo_file_error == 0 ? 0 : -1;
        }
        for (int32_t i = 0; r == 0 && i < 256; i++)
            zo_bitmap_setpalette16(palette, i);
    } else if (version >= KVX_MEMORYPALETTE) {
        if (n >= ZO_BITMAP_PALETTESIZE)
            r = kvx_readbytes(file, palette, ZO_BITMAP_PALETTESIZE);
    } else if (n >= 768) {
        // red, green, blue triplets; alpha stays 0
        uint8_t rgb[768];
        r = kvx_readbytes(file, rgb, 768);
        for (int32_t i = 0; r == 0 && i < 256; i++) {
            zo_dsp_move(rgb + 3 * i, palette + 4 * i + 1, 3);
            zo_bitmap_setpalette16(palette, i);
        }
    }
    zo_filechunck_close(file);
    return r;
}

// The record's fields as the file gave them describe a picture the engine can hold.
static bool kvx_isvalid(const zo_tbitmap *p)
{
    if (p->sizex < 1 || p->sizey < 1 || (uint32_t)p->crunch >= ZO_BITMAP_NBCRUNCH)
        return false;
    if (p->bitpixel != 8 && p->bitpixel != 16 && p->bitpixel != 24 && p->bitpixel != 32)
        return false;
    int32_t raw = zo_bitmap_getrawsize(p->sizex, p->sizey, p->bitpixel);
    if (raw < 0)
        return false;
    // raw data holds at least the pixels (a .kvq picture keeps its file's signature
    // behind them); packed data is at least one byte
    return p->crunch == 0 ? p->size >= raw : p->size >= 1;
}

// The picture of the open KVXB chunk, or null with *why set.
static zo_tbitmap *kvx_readchunck(int32_t file, int32_t limit, const char **why)
{
    zo_tbitmap *p =
        (zo_tbitmap *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tbitmap), __FILE__, __LINE__);
    int32_t version = KVX_NOVERSION;
    int32_t n = kvx_open(file, limit, "VERS");
    if (n >= 0) {
        if (n >= 4)
            zo_filechunck_readint(file, &version);
        zo_filechunck_close(file);
    }
    bool ok = n < 0 || n >= 4;
    if (ok && version < KVX_NAMEDCHUNKS) {
        ok = kvx_readhead(file, limit, p) == 0;
    } else if (ok) {
        ok = kvx_readname(file, limit, version, p->name) == 0 &&
             zo_filechunck_readvalue(file, limit, "SIZX", &p->sizex) == 0 &&
             zo_filechunck_readvalue(file, limit, "SIZY", &p->sizey) == 0 &&
             zo_filechunck_readvalue(file, limit, "BITP", &p->bitpixel) == 0 &&
             zo_filechunck_readvalue(file, limit, "PACK", &p->crunch) == 0 &&
             zo_filechunck_readvalue(file, limit, "SIZE", &p->size) == 0;
    }
    ok = ok && kvx_isvalid(p);
    *why = "damaged picture chunk!";
    if (ok) {
        p->palette = (uint8_t *)zo_mem_clearallocdebug(ZO_BITMAP_PALETTESIZE, __FILE__, __LINE__);
        if (p->bitpixel == 8)
            ok = kvx_readpalette(file, limit, version, p->palette) == 0;
    }
    if (ok) {
        n = kvx_open(file, limit, "PICT");
        ok = n >= p->size;
        if (ok && !zo_lowmem_canalloc(p->size)) {
            ok = false;
            *why = "not enough memory!";
        }
        if (ok) {
            p->picture = (uint8_t *)zo_mem_allocdebug(p->size, __FILE__, __LINE__);
            ok = kvx_readbytes(file, p->picture, p->size) == 0;
        }
        if (n >= 0)
            zo_filechunck_close(file);
    }
    if (!ok) {
        zo_mem_deallocdebug(p->picture, __FILE__, __LINE__);
        zo_mem_deallocdebug(p->palette, __FILE__, __LINE__);
        zo_mem_deallocdebug(p, __FILE__, __LINE__);
        return nullptr;
    }
    if (!p->name[0])
        zo_str_copy(p->name, "Null_picture");
    return p;
}

// The KVXB chunk found from start, or null: silently when there is none (callers look
// for optional pictures), with one message naming the function and the name otherwise.
static zo_tbitmap *kvx_load(int32_t file, int32_t limit, int32_t start, const char *function,
                            const char *name, bool *found)
{
    *found = zo_filechunck_openread(file, limit, "KVXB", start) >= 0;
    if (!*found)
        return nullptr;
    const char *why = "";
    zo_tbitmap *picture = kvx_readchunck(file, limit, &why);
    zo_filechunck_close(file);
    if (!picture)
        zo_sys_loaderror(function, name, why);
    return picture;
}

zo_tbitmap *zo_bitmap_loadchunck(int32_t file, int32_t limit, int32_t start)
{
    bool found;
    return kvx_load(file, limit, start, "zo_bitmap_loadchunck", "KVXB", &found);
}

// ---------------------------------------------------------------------------
// KVXB chunk, write

static void kvx_writevalue(int32_t file, const char *tag, int32_t value)
{
    zo_filechunck_openwrite(file, tag);
    zo_filechunck_writeint(file, value);
    zo_filechunck_close(file);
}

int32_t zo_bitmap_savechunck(zo_tbitmap *picture, int32_t file)
{
    zo_filechunck_openwrite(file, "KVXB");
    if (picture) {
        kvx_writevalue(file, "VERS", ZO_BITMAP_KVXVERSION);
        zo_filechunck_openwrite(file, "NAME");
        zo_filechunck_writepackedstring(file, picture->name);
        zo_filechunck_close(file);
        kvx_writevalue(file, "SIZX", picture->sizex);
        kvx_writevalue(file, "SIZY", picture->sizey);
        kvx_writevalue(file, "BITP", picture->bitpixel);
        kvx_writevalue(file, "PACK", picture->crunch);
        kvx_writevalue(file, "SIZE", picture->size);
        if (picture->bitpixel == 8) {
            zo_filechunck_openwrite(file, "PALE");
            zo_filechunck_writedata(file, ZO_BITMAP_PALETTE16, picture->palette, 3);
            zo_filechunck_close(file);
        }
        zo_filechunck_openwrite(file, "PICT");
        if (picture->picture && picture->size > 0)
            zo_filechunck_write(file, picture->picture, picture->size);
        zo_filechunck_close(file);
    }
    // a write that failed inside marks every enclosing chunk, so the last close tells
    return zo_filechunck_close(file) < 0 ? -1 : 0;
}

// ---------------------------------------------------------------------------
// .kvx files

zo_tbitmap *zo_bitmap_load(const char *name)
{
    int32_t limit = zo_file_getloadsize("zo_bitmap_load", name);
    if (limit <= 0)
        return nullptr;
    int32_t h;
    zo_file_open(name, &h, 1);
    if (h < 0)
        return nullptr;
    bool found;
    zo_tbitmap *picture = kvx_load(h, limit, 0, "zo_bitmap_load", name, &found);
    zo_file_close(h);
    if (!found)
        zo_sys_loaderror("zo_bitmap_load", name, "no KVXB chunk!");
    return picture;
}

int32_t zo_bitmap_save(zo_tbitmap *picture, const char *name)
{
    if (!picture || !name || !name[0])
        return -1;
    int32_t h;
    zo_file_openreplace(name, &h);
    if (h < 0)
        return -1;
    int32_t r = zo_bitmap_savechunck(picture, h);
    zo_file_close(h);
    return r != 0 || zo_file_error != 0 ? -1 : 0;
}

// ---------------------------------------------------------------------------
// Dispatch by extension

static zo_tbitmap *kvx_loaddds(const char *name)
{
    return zo_bitmap_loaddds(name);
}

struct kvx_reader {
    const char *extension;
    zo_tbitmap *(*load)(const char *name);
};

// The built-in readers in the order in which extensions are compared and tried.
static const kvx_reader kvx_readers[] = {
    {"kvx", zo_bitmap_load},    {"kvq", zo_bitmap_loadkvq}, {"txc", zo_bitmap_loadtxc},
    {"iff", zo_bitmap_loadiff}, {"lbm", zo_bitmap_loadiff}, {"pcx", zo_bitmap_loadpcx},
    {"tga", zo_bitmap_loadtga}, {"gif", zo_bitmap_loadgif}, {"bmp", zo_bitmap_loadbmp},
    {"dds", kvx_loaddds},
};

struct kvx_writer {
    const char *extension;
    int32_t (*save)(zo_tbitmap *picture, const char *name);
};

static const kvx_writer kvx_writers[] = {
    {"tga", zo_bitmap_savetga}, {"gif", zo_bitmap_savegif}, {"kvq", zo_bitmap_savekvq},
    {"txc", zo_bitmap_savetxc}, {"kvx", zo_bitmap_save},
};

// The loader hook's picture for the extension, or null.
static zo_tbitmap *kvx_loadhook(const char *name, const char *extension)
{
    zo_tplugincallback *entry =
        zo_plugin_callbackfindextension(KVX_LOADHOOK, extension, 1, nullptr);
    for (; entry; entry = zo_plugin_callbackfindextension(KVX_LOADHOOK, extension, 1, entry)) {
        zo_plugin_callbacksetvoidparameter(0, (void *)name);
        zo_plugin_callbacksetvoidparameter(1, nullptr);
        zo_tbitmap *picture = (zo_tbitmap *)zo_plugin_callbackrunvoidfunction(entry);
        if (picture)
            return picture;
    }
    return nullptr;
}

// Runs the first saver hook that writes the extension: 0, or -1 when none does.
static int32_t kvx_savehook(zo_tbitmap *picture, const char *name, const char *extension)
{
    zo_tplugincallback *entry =
        zo_plugin_callbackfindextension(KVX_SAVEHOOK, extension, 2, nullptr);
    if (!entry)
        return -1;
    zo_plugin_callbacksetvoidparameter(0, picture);
    zo_plugin_callbacksetvoidparameter(1, (void *)name);
    zo_plugin_callbacksetvoidparameter(2, nullptr);
    zo_plugin_callbackrunintfunction(entry);
    return 0;
}

// Tries every built-in extension on the name's base (directory and file name up to its
// first '.'); a picture found under another name than .kvx is named as asked.
static zo_tbitmap *kvx_fallback(const char *name)
{
    char base[ZO_STR_SIZE], file[ZO_STR_SIZE], trial[ZO_STR_SIZE];
    zo_str_getfiledirectory(base, name);
    zo_str_getfilename(file, name);
    zo_str_append(base, file);
    for (const kvx_reader &reader : kvx_readers) {
        zo_str_copy(trial, base);
        zo_str_append(trial, ".");
        zo_str_append(trial, reader.extension);
        bool kvx = reader.load == zo_bitmap_load;
        if (kvx && zo_file_getsize(trial) == 0)
            continue;
        zo_tbitmap *picture = reader.load(trial);
        if (picture) {
            if (!kvx)
                zo_str_copy(picture->name, file);
            return picture;
        }
    }
    return nullptr;
}

zo_tbitmap *zo_bitmap_loadall(const char *name)
{
    if (!name || !name[0])
        return nullptr;
    char extension[ZO_STR_SIZE];
    zo_str_getfileextension(extension, name);
    for (const kvx_reader &reader : kvx_readers) {
        if (zo_str_cmpcase(extension, reader.extension) != 0)
            continue;
        // a reader that fails leads to the fallback, which may try it again
        zo_tbitmap *picture = reader.load(name);
        return picture ? picture : kvx_fallback(name);
    }
    zo_tbitmap *picture = kvx_loadhook(name, extension);
    return picture ? picture : kvx_fallback(name);
}

int32_t zo_bitmap_saveall(zo_tbitmap *picture, const char *name)
{
    if (!picture || !name || !name[0])
        return -1;
    char extension[ZO_STR_SIZE];
    zo_str_getfileextension(extension, name);
    for (const kvx_writer &writer : kvx_writers)
        if (zo_str_cmpcase(extension, writer.extension) == 0)
            return writer.save(picture, name);
    if (kvx_savehook(picture, name, extension) == 0)
        return 0;
    return zo_bitmap_save(picture, name);
}

// ---------------------------------------------------------------------------
// Hooks

int32_t zo_bitmap_insertloadextension(zo_tfunction function)
{
    zo_plugin_callbackinsert(KVX_LOADHOOK, function);
    return 0;
}

int32_t zo_bitmap_insertsaveextension(zo_tfunction function)
{
    zo_plugin_callbackinsert(KVX_SAVEHOOK, function);
    return 0;
}

int32_t zo_bitmap_deleteloadextension(zo_tfunction function)
{
    zo_plugin_callbackdeletefunction(KVX_LOADHOOK, function);
    return 0;
}

int32_t zo_bitmap_deletesaveextension(zo_tfunction function)
{
    zo_plugin_callbackdeletefunction(KVX_SAVEHOOK, function);
    return 0;
}
