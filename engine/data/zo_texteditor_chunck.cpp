// The text document's ETXT chunk: VERS, PACK, NAME, TEXT (line count and lines),
// XLIN (entries) and BITM (pictures), with the older layouts selected by version.
// Every count and size is checked against the chunk that holds it.
#include "engine/data/zo_texteditor.h"

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_crunch.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/winbox/zo_winbox.h"

#include <cstring>

static const char texteditor_source[] = "zo_texteditor";

// The engine version written into VERS (zo_orvandel_getversion once the start-up
// module exists) and the versions that changed the layout.
enum {
    TEXTEDITOR_VERSION = 6400,
    TEXTEDITOR_VERSIONNAME = 258,       // NAME present
    TEXTEDITOR_VERSIONTEXT = 2052,      // the document holds text
    TEXTEDITOR_VERSIONRAWTEXT = 4437,   // TEXT holds the lines as the document keeps them
    TEXTEDITOR_VERSIONENTRYSIZE = 5457, // XLIN starts with the entries size
    TEXTEDITOR_VERSIONPACKEDNAME = 6227 // NAME is a packed string
};

// The compressor gives back at most this many bytes per packed byte; a larger
// unpacked size is damage, not data.
static const int64_t TEXTEDITOR_MAXRATIO = 1024;

// ---------------------------------------------------------------------------
// Reading

static void texteditor_damaged(const char *tag)
{
    char text[512];
    zo_str_copy(text, "zo_winbox_texteditorloadchunck() error: damaged [");
    zo_str_append(text, tag);
    zo_str_append(text, "]!");
    zo_winbox_printconsol(text);
}

// NAME: a packed string, or a plain 512-byte string field in older files.
static bool texteditor_readname(int32_t file, int32_t limit, int32_t version, char *name)
{
    if (zo_filechunck_openread(file, limit, "NAME", 0) < 0)
        return false;
    int32_t payload = zo_filechunck_getcurrentpayload(file);
    name[0] = 0;
    if (version >= TEXTEDITOR_VERSIONPACKEDNAME) {
        int32_t n = 0, p = 0;
        zo_filechunck_readuint16(file, &n);
        zo_filechunck_readuint16(file, &p);
        if (payload >= 4 && n >= 1 && n <= 512 && p > 0 && p <= payload - 4) {
            zo_file_error = 0;
            zo_filechunck_readdata(file, p, n, name, 3);
            if (zo_file_error != 0)
                name[0] = 0;
            name[n - 1] = 0;
        } else {
            texteditor_damaged("NAME");
        }
    } else {
        // what the chunk holds of the 512-byte field, always terminated
        int32_t n = payload < 511 ? (payload > 0 ? payload : 0) : 511;
        if (n > 0)
            zo_filechunck_read(file, name, n);
        name[n] = 0;
    }
    zo_filechunck_close(file);
    return true;
}

// Asks the memory manager for a block sized by the file before it is allocated; the
// document is refused with a message otherwise.
static bool texteditor_canhold(int64_t bytes, const char *tag)
{
    return zo_lowmem_canload("zo_winbox_texteditorloadchunck", tag, bytes) != 0;
}

// Checks that a packed block unpacks to exactly n cells of the size; reports a refusal
// under the chunk's tag.
static bool texteditor_checkpacked(const void *block, int32_t packed, int32_t method, int32_t n,
                                   int32_t cellsize, const char *tag)
{
    int64_t bytes = (int64_t)n * cellsize;
    if (packed <= 0 || bytes > (int64_t)packed * TEXTEDITOR_MAXRATIO || bytes > INT32_MAX) {
        texteditor_damaged(tag);
        return false;
    }
    if (!texteditor_canhold(bytes, tag))
        return false;
    void *plain = zo_mem_allocdebug((int32_t)bytes, texteditor_source, __LINE__);
    void *source = const_cast<void *>(block), *destination = plain;
    bool ok = zo_crunch_unpackbounded(&source, packed, &destination, (int32_t)bytes, method) == 0;
    zo_mem_deallocdebug(plain, texteditor_source, __LINE__);
    if (!ok)
        texteditor_damaged(tag);
    return ok;
}

// Reads `bytes` of the open chunk into a new block (null when the chunk is short).
static void *texteditor_readblock(int32_t file, int32_t bytes)
{
    if (bytes <= 0)
        return nullptr;
    void *block = zo_mem_clearallocdebug(bytes, texteditor_source, __LINE__);
    zo_file_error = 0;
    zo_filechunck_read(file, block, bytes);
    if (zo_file_error != 0) {
        zo_mem_deallocdebug(block, texteditor_source, __LINE__);
        return nullptr;
    }
    return block;
}

// TEXT: the line count and the lines. Plain lines go into the line array; packed
// ones (level not 0) stay one block of the chunk's remaining size.
static bool texteditor_readtext(zo_ttexteditor *d, int32_t file, int32_t limit, int32_t version)
{
    if (zo_filechunck_openread(file, limit, "TEXT", 0) < 0)
        return false;
    int32_t payload = zo_filechunck_getcurrentpayload(file), count = -1;
    if (payload >= 4)
        zo_filechunck_readint(file, &count);
    int32_t stored = payload - 4;
    int64_t bytes = (int64_t)count * ZO_TEXTEDITOR_LINESIZE;
    bool ok = false, refused = false;
    if (count < 0 || bytes > INT32_MAX) {
    } else if (version >= TEXTEDITOR_VERSIONRAWTEXT && d->level != 0) {
        d->line = (char *)texteditor_readblock(file, stored);
        d->linesize = stored;
        d->nbline = count;
        ok = count == 0 || d->line != nullptr;
    } else {
        // plain lines: stored as they are, or packed with the level's method in old files
        int32_t method = version >= TEXTEDITOR_VERSIONRAWTEXT ? 0 : d->level;
        bool sizes = method == 0
                         ? stored == bytes
                         : (count == 0 || (stored > 0 && bytes <= stored * TEXTEDITOR_MAXRATIO));
        if (sizes && count > 0 &&
            !texteditor_canhold((int64_t)zo_array_capacity(count) * ZO_TEXTEDITOR_LINESIZE,
                                "TEXT")) {
            refused = true;
        } else if (sizes) {
            ok = true;
            if (count > 0) {
                zo_array_createdebug(&d->nbline, (void **)&d->line, ZO_TEXTEDITOR_LINESIZE, count,
                                     texteditor_source, __LINE__);
                zo_file_error = 0;
                if (!d->line)
                    ok = false;
                else if (method == 0)
                    zo_filechunck_read(file, d->line, stored);
                else
                    zo_filechunck_readdata(file, stored, (int32_t)bytes, d->line, method);
                ok = ok && zo_file_error == 0;
            }
            d->linesize = (int32_t)bytes;
        }
        if (version < TEXTEDITOR_VERSIONRAWTEXT)
            d->level = 0;
    }
    zo_filechunck_close(file);
    if (!ok && !refused)
        texteditor_damaged("TEXT");
    return ok;
}

// XLIN: as many entries as lines, plain (pairs of little-endian integers) or, for a
// packed document of the newer layout, one packed block.
static bool texteditor_readentries(zo_ttexteditor *d, int32_t file, int32_t limit, int32_t version)
{
    if (zo_filechunck_openread(file, limit, "XLIN", 0) < 0)
        return false;
    int32_t payload = zo_filechunck_getcurrentpayload(file), entrysize = 0, count = -1, head = 4;
    if (version >= TEXTEDITOR_VERSIONENTRYSIZE) {
        head = 8;
        if (payload >= 8) {
            zo_filechunck_readint(file, &entrysize);
            zo_filechunck_readint(file, &count);
        }
    } else if (payload >= 4) {
        zo_filechunck_readint(file, &count);
    }
    int32_t stored = payload - head;
    bool ok = false;
    if (count != d->nbline) {
        // a line without its entry (or the reverse) would be read out of bounds
    } else if (d->level != 0 && version >= TEXTEDITOR_VERSIONENTRYSIZE) {
        if (entrysize > 0 && entrysize <= stored) {
            d->entry = (zo_ttexteditorentry *)texteditor_readblock(file, entrysize);
            d->entrysize = entrysize;
            ok = d->entry != nullptr;
        } else {
            ok = count == 0 && entrysize == 0;
        }
    } else if ((int64_t)count * ZO_TEXTEDITOR_ENTRYSIZE == stored) {
        ok = true;
        if (count > 0) {
            zo_array_createdebug(&d->nbentry, (void **)&d->entry,
                                 (int32_t)sizeof(zo_ttexteditorentry), count, texteditor_source,
                                 __LINE__);
            for (int32_t i = 0; d->entry && i < count; i++) {
                zo_filechunck_readint(file, &d->entry[i].attribute);
                zo_filechunck_readint(file, &d->entry[i].picture);
            }
            ok = d->entry != nullptr;
        }
        d->entrysize = count * ZO_TEXTEDITOR_ENTRYSIZE;
    }
    if (ok)
        d->nbentry = count;
    zo_filechunck_close(file);
    if (!ok)
        texteditor_damaged("XLIN");
    return ok;
}

// BITM: the picture count and one KVXB chunk per picture.
static bool texteditor_readpictures(zo_ttexteditor *d, int32_t file, int32_t limit)
{
    if (zo_filechunck_openread(file, limit, "BITM", 0) < 0)
        return false;
    int32_t payload = zo_filechunck_getcurrentpayload(file), count = -1;
    if (payload >= 4)
        zo_filechunck_readint(file, &count);
    // every picture is stored as a chunk of at least its 8-byte header
    bool ok = count >= 0 && count <= (payload - 4) / 8;
    if (ok && count > 0)
        zo_array_createdebug(&d->nbbitmap, (void **)&d->bitmap, (int32_t)sizeof(zo_tbitmap *),
                             count, texteditor_source, __LINE__);
    // each picture is the next KVXB chunk, searched from the end of the previous one; a
    // picture whose chunk is missing stays empty and the next search starts again there
    int32_t payloadstart = zo_filechunck_getcurrentstart(file) + 8, start = 4;
    for (int32_t i = 0; ok && i < count; i++) {
        if (zo_filechunck_openread(file, limit, "KVXB", start) < 0)
            continue;
        int32_t end = zo_filechunck_getcurrentend(file);
        zo_filechunck_close(file);
        d->bitmap[i] = zo_bitmap_loadchunck(file, limit, start);
        start = end - payloadstart;
    }
    zo_filechunck_close(file);
    if (!ok)
        texteditor_damaged("BITM");
    return ok;
}

// A document whose lines are packed but whose entries are plain (versions 4437 to
// 5456) is made plain at once; any other packed document is checked whole, so that
// unpacking it later cannot fail.
static bool texteditor_settle(zo_ttexteditor *d, int32_t version)
{
    if (d->level == 0)
        return true;
    if (d->nbline == 0) {
        zo_mem_deallocdebug(d->line, texteditor_source, __LINE__);
        zo_mem_deallocdebug(d->entry, texteditor_source, __LINE__);
        d->line = nullptr;
        d->entry = nullptr;
        d->level = 0;
        d->linesize = d->entrysize = 0;
        return true;
    }
    if (!texteditor_checkpacked(d->line, d->linesize, d->level, d->nbline, ZO_TEXTEDITOR_LINESIZE,
                                "TEXT"))
        return false;
    if (version >= TEXTEDITOR_VERSIONENTRYSIZE) {
        return texteditor_checkpacked(d->entry, d->entrysize, d->level, d->nbline,
                                      ZO_TEXTEDITOR_ENTRYSIZE, "XLIN");
    }
    // unpack the lines alone and keep the plain entries
    int32_t count = 0;
    char *lines = nullptr;
    zo_array_createdebug(&count, (void **)&lines, ZO_TEXTEDITOR_LINESIZE, d->nbline,
                         texteditor_source, __LINE__);
    void *source = d->line, *destination = lines;
    zo_crunch_unpackbounded(&source, d->linesize, &destination, d->nbline * ZO_TEXTEDITOR_LINESIZE,
                            d->level);
    zo_mem_deallocdebug(d->line, texteditor_source, __LINE__);
    d->line = lines;
    d->linesize = d->nbline * ZO_TEXTEDITOR_LINESIZE;
    d->level = 0;
    return true;
}

// A plain document's lines end within their cells, zeros behind the terminator.
static void texteditor_terminatelines(zo_ttexteditor *d)
{
    if (d->level != 0)
        return;
    for (int32_t i = 0; i < d->nbline; i++) {
        char *cell = d->line + (intptr_t)i * ZO_TEXTEDITOR_LINESIZE;
        cell[ZO_TEXTEDITOR_LINESIZE - 1] = 0;
        size_t n = std::strlen(cell);
        std::memset(cell + n, 0, ZO_TEXTEDITOR_LINESIZE - n);
    }
}

zo_ttexteditor *zo_winbox_texteditorloadchunck(int32_t file, int32_t limit, int32_t start)
{
    if (zo_filechunck_openread(file, limit, "ETXT", start) < 0) {
        const char *message = "zo_winbox_texteditorloadchunck() error: [ETXT] not found!";
        zo_winbox_printdirectconsol(message, 0x8000);
        if (zo_sys_islogenabled())
            zo_file_appendconsolelog(message);
        return nullptr;
    }
    int32_t version = 0;
    if (zo_filechunck_readvalue(file, limit, "VERS", &version) != 0) {
        zo_filechunck_close(file);
        return nullptr;
    }
    zo_ttexteditor *d = zo_winbox_texteditornew();
    bool ok = zo_filechunck_readvalue(file, limit, "PACK", &d->level) == 0;
    if (ok && (d->level < 0 || d->level > ZO_CRUNCH_LZHUFFMAN)) {
        texteditor_damaged("PACK");
        ok = false;
    }
    if (ok && version >= TEXTEDITOR_VERSIONNAME)
        ok = texteditor_readname(file, limit, version, d->name);
    ok = ok && version >= TEXTEDITOR_VERSIONTEXT;
    ok = ok && texteditor_readtext(d, file, limit, version);
    ok = ok && texteditor_readentries(d, file, limit, version);
    ok = ok && texteditor_readpictures(d, file, limit);
    ok = ok && texteditor_settle(d, version);
    zo_filechunck_close(file);
    if (!ok) {
        zo_winbox_texteditorfree(d);
        return nullptr;
    }
    texteditor_terminatelines(d);
    return d;
}

zo_ttexteditor *zo_winbox_texteditorload(const char *name)
{
    int32_t size = zo_file_getsize(name);
    if (size <= 0)
        return zo_winbox_texteditornew();
    int32_t h = -1;
    zo_file_open(name, &h, 1);
    if (h < 0)
        return zo_winbox_texteditornew();
    zo_ttexteditor *d = zo_winbox_texteditorloadchunck(h, size, 0);
    zo_file_close(h);
    return d;
}

// ---------------------------------------------------------------------------
// Writing

static void texteditor_writevalue(int32_t file, const char *tag, int32_t value)
{
    zo_filechunck_openwrite(file, tag);
    zo_filechunck_writeint(file, value);
    zo_filechunck_close(file);
}

void zo_winbox_texteditorsavechunck(zo_ttexteditor *document, int32_t file)
{
    zo_ttexteditor *d = document;
    zo_filechunck_openwrite(file, "ETXT");
    if (d) {
        texteditor_writevalue(file, "VERS", TEXTEDITOR_VERSION);
        texteditor_writevalue(file, "PACK", d->level);
        zo_filechunck_openwrite(file, "NAME");
        zo_filechunck_writepackedstring(file, d->name);
        zo_filechunck_close(file);

        zo_filechunck_openwrite(file, "TEXT");
        zo_filechunck_writeint(file, d->nbline);
        if (d->level == 0) {
            d->linesize = d->nbline * ZO_TEXTEDITOR_LINESIZE;
            if (d->nbline > 0)
                zo_filechunck_write(file, d->line, d->linesize);
        } else {
            zo_filechunck_write(file, d->line, d->linesize);
        }
        zo_filechunck_close(file);

        zo_filechunck_openwrite(file, "XLIN");
        if (d->level == 0) {
            d->entrysize = d->nbentry * ZO_TEXTEDITOR_ENTRYSIZE;
            zo_filechunck_writeint(file, d->entrysize);
            zo_filechunck_writeint(file, d->nbentry);
            for (int32_t i = 0; i < d->nbentry; i++) {
                zo_filechunck_writeint(file, d->entry[i].attribute);
                zo_filechunck_writeint(file, d->entry[i].picture);
            }
        } else {
            zo_filechunck_writeint(file, d->entrysize);
            zo_filechunck_writeint(file, d->nbentry);
            zo_filechunck_write(file, d->entry, d->entrysize);
        }
        zo_filechunck_close(file);

        zo_filechunck_openwrite(file, "BITM");
        zo_filechunck_writeint(file, d->nbbitmap);
        // saved pictures are in storage state 6; an empty place writes an empty KVXB
        // chunk, which reads back as no picture
        for (int32_t i = 0; i < d->nbbitmap; i++) {
            if (d->bitmap[i])
                zo_bitmap_crunch(d->bitmap[i], 6);
            zo_bitmap_savechunck(d->bitmap[i], file);
        }
        zo_filechunck_close(file);
    }
    zo_filechunck_close(file);
}

void zo_winbox_texteditorsave(zo_ttexteditor *document, const char *name)
{
    zo_file_savereplace(
        name,
        [](const void *d, int32_t h) { zo_winbox_texteditorsavechunck((zo_ttexteditor *)d, h); },
        document);
}
