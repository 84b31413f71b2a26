// Chunk container: the stack of open chunks, finding a chunk by tag inside the
// innermost open one, writing chunks with their sizes, and the values, packed
// data blocks and packed strings inside chunk payloads.
#include "engine/files/zo_filechunck.h"

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_crunch.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"

#include <cstring>

static const int32_t CHUNCK_HEADER = 8;

// ---------------------------------------------------------------------------
// The stack

static zo_tfilechunck *chunck_entry(int32_t index)
{
    return &ptr_tfileglobal->filechunck[index];
}

// Index of the file's innermost open chunk, -1 when it has none.
static int32_t chunck_innermost(int32_t file)
{
    for (int32_t i = ptr_tfileglobal->nbfilechunck - 1; i >= 0; i--)
        if (chunck_entry(i)->file == file)
            return i;
    return -1;
}

static int32_t chunck_hasflag(int32_t file, int32_t flag)
{
    for (int32_t i = ptr_tfileglobal->nbfilechunck - 1; i >= 0; i--)
        if (chunck_entry(i)->file == file && (chunck_entry(i)->flags & flag))
            return 1;
    return 0;
}

static int32_t chunck_canread(int32_t file)
{
    return chunck_hasflag(file, ZO_FILECHUNCK_READ);
}
static int32_t chunck_canwrite(int32_t file)
{
    return chunck_hasflag(file, ZO_FILECHUNCK_WRITE);
}

// The stack keeps its cells while chunks open and close inside one another and is freed
// when the last one closes, so nesting costs no allocation per chunk.
static void chunck_push(int32_t flags, int32_t start, int32_t end, int32_t size, int32_t file)
{
    zo_tfileglobal *g = ptr_tfileglobal;
    if (g->nbfilechunck >= g->filechunckcapacity) {
        int32_t capacity = g->filechunckcapacity < 8 ? 8 : g->filechunckcapacity * 2;
        g->filechunck = (zo_tfilechunck *)zo_mem_reallocdebug(
            g->filechunck, capacity * (int32_t)sizeof(zo_tfilechunck), __FILE__, __LINE__);
        g->filechunckcapacity = capacity;
    }
    zo_tfilechunck *e = &g->filechunck[g->nbfilechunck++];
    e->flags = flags;
    e->start = start;
    e->end = end;
    e->size = size;
    e->file = file;
}

static void chunck_pop(int32_t index)
{
    zo_tfileglobal *g = ptr_tfileglobal;
    if (index < 0 || index >= g->nbfilechunck)
        return;
    std::memmove(&g->filechunck[index], &g->filechunck[index + 1],
                 (size_t)(g->nbfilechunck - index - 1) * sizeof(zo_tfilechunck));
    if (--g->nbfilechunck == 0) {
        zo_mem_deallocdebug(g->filechunck, __FILE__, __LINE__);
        g->filechunck = nullptr;
        g->filechunckcapacity = 0;
    }
}

void zo_filechunck_drop(int32_t file)
{
    for (int32_t i = ptr_tfileglobal->nbfilechunck - 1; i >= 0; i--)
        if (chunck_entry(i)->file == file)
            chunck_pop(i);
}

void zo_filechunck_update(int32_t file, int32_t bytes)
{
    for (int32_t i = 0; i < ptr_tfileglobal->nbfilechunck; i++) {
        zo_tfilechunck *e = chunck_entry(i);
        if (e->file == file && (e->flags & ZO_FILECHUNCK_WRITE))
            e->size += bytes;
    }
}

// A write inside the file's open chunks did not reach the file: their sizes no
// longer describe what the file holds.
static void chunck_writefailed(int32_t file)
{
    for (int32_t i = 0; i < ptr_tfileglobal->nbfilechunck; i++) {
        zo_tfilechunck *e = chunck_entry(i);
        if (e->file == file && (e->flags & ZO_FILECHUNCK_WRITE))
            e->flags |= ZO_FILECHUNCK_WRITEERROR;
    }
}

// Writes under the gate; the chunk sizes count what was asked for.
static int32_t chunck_put(int32_t file, const void *buffer, int32_t bytes)
{
    if (!chunck_canwrite(file))
        return 0;
    if (bytes > 0) {
        int32_t written = zo_file_write(file, buffer, bytes);
        if (written != bytes || zo_file_error != 0)
            chunck_writefailed(file);
    }
    zo_filechunck_update(file, bytes);
    return bytes;
}

// ---------------------------------------------------------------------------
// Opening and closing chunks

static void chunck_damaged(const char *tag, int32_t position)
{
    char text[512], number[512];
    zo_str_copy(text, "zo_filechunck_openread() error: [");
    zo_str_append(text, tag);
    zo_str_append(text, "] damaged chunck at ");
    zo_str_inttodec(number, position);
    zo_str_append(text, number);
    zo_winbox_printconsol(text);
}

// A header's 4-byte tag equals tag, ignoring the case of ASCII letters (a zero byte
// ends the header's tag early).
static bool chunck_sametag(const uint8_t *header, const char *tag)
{
    for (int32_t i = 0; i < 5; i++) {
        uint32_t a = i < 4 ? header[i] : 0, b = (unsigned char)tag[i];
        a = (a >= 'A' && a <= 'Z') ? a + 32 : a;
        b = (b >= 'A' && b <= 'Z') ? b + 32 : b;
        if (a != b)
            return false;
        if (a == 0)
            return true;
    }
    return false;
}

// The search of zo_filechunck_openread over the bytes of a memory file: the same walk
// from first, header by header, without a read per header. The file is left where the
// walk through the file would leave it: behind the header found, or where it stopped.
static int32_t chunck_findinmemory(int32_t file, const uint8_t *bytes, int32_t held,
                                   const char *tag, int64_t first, int64_t rangeend)
{
    int64_t position = first;
    int32_t found = -1;
    for (;;) {
        if (position + CHUNCK_HEADER > held) {
            position = held; // a short header read stops at the end
            break;
        }
        const uint8_t *header = bytes + position;
        int32_t size = (int32_t)zo_sys_getle32(header + 4);
        int64_t chunkstart = position;
        position += CHUNCK_HEADER;
        if (chunck_sametag(header, tag)) {
            if (size < CHUNCK_HEADER || chunkstart + size > rangeend) {
                chunck_damaged(tag, (int32_t)chunkstart);
                break;
            }
            chunck_push(ZO_FILECHUNCK_READ, (int32_t)chunkstart, (int32_t)(chunkstart + size), 0,
                        file);
            found = (int32_t)chunkstart;
            break;
        }
        if (size < CHUNCK_HEADER)
            break;
        position += size - CHUNCK_HEADER;
        if (position > held)
            position = held; // a seek stops at the file's end
        if (position + CHUNCK_HEADER >= rangeend)
            break;
    }
    zo_file_seek(file, (int32_t)position, 0);
    return found;
}

int32_t zo_filechunck_openread(int32_t file, int32_t limit, const char *tag, int32_t start)
{
    if (!tag || start < 0)
        return -1;
    int32_t inner = chunck_innermost(file);
    int64_t first, rangeend;
    if (inner >= 0) {
        zo_tfilechunck *e = chunck_entry(inner);
        if (!(e->flags & ZO_FILECHUNCK_READ))
            return -1; // a write chunk has no end yet
        first = (int64_t)e->start + CHUNCK_HEADER + start;
        rangeend = e->end;
        if (first >= rangeend || e->end > limit)
            return -1;
    } else {
        first = start;
        rangeend = limit;
        if (first >= rangeend)
            return -1;
    }
    int32_t held = 0, at = 0;
    if (const uint8_t *bytes = zo_file_getmemorybytes(file, &held, &at)) {
        if (first <= held)
            return chunck_findinmemory(file, bytes, held, tag, first, rangeend);
        zo_file_seek(file, (int32_t)first, 0);
        return -1;
    }
    zo_file_seek(file, (int32_t)first, 0);
    if (zo_file_error != 0 || zo_file_getpos(file) != first)
        return -1;

    for (;;) {
        // the header in one read: the tag, then the little-endian size
        uint8_t header[CHUNCK_HEADER];
        if (zo_file_read(file, header, CHUNCK_HEADER) != CHUNCK_HEADER)
            return -1;
        char name[5] = {(char)header[0], (char)header[1], (char)header[2], (char)header[3], 0};
        int32_t size = zo_sys_getle(header + 4, 4, false);
        int64_t chunkstart = (int64_t)zo_file_getpos(file) - CHUNCK_HEADER;
        if (zo_str_cmpcase(name, tag) == 0) {
            // a chunk is at least its header and ends inside the range searched
            if (size < CHUNCK_HEADER || chunkstart + size > rangeend) {
                chunck_damaged(tag, (int32_t)chunkstart);
                return -1;
            }
            chunck_push(ZO_FILECHUNCK_READ, (int32_t)chunkstart, (int32_t)(chunkstart + size), 0,
                        file);
            return (int32_t)chunkstart;
        }
        if (size < CHUNCK_HEADER)
            return -1; // the tree is damaged
        zo_file_seek(file, size - CHUNCK_HEADER, 1);
        // go on while the position reached + 8 is below the range's end, so an empty
        // chunk that closes the range behind a skipped one is not looked at
        if ((int64_t)zo_file_getpos(file) + CHUNCK_HEADER >= rangeend)
            return -1;
    }
}

void zo_filechunck_openwrite(int32_t file, const char *tag)
{
    char name[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < 4 && tag && tag[i]; i++)
        name[i] = tag[i];
    chunck_push(ZO_FILECHUNCK_WRITE, zo_file_getpos(file), 0, 0, file);
    // the tag twice: the second copy holds the place of the size
    for (int32_t k = 0; k < 2; k++) {
        int32_t written = zo_file_write(file, name, 4);
        if (written != 4 || zo_file_error != 0)
            chunck_writefailed(file);
    }
    zo_filechunck_update(file, CHUNCK_HEADER);
}

int32_t zo_filechunck_close(int32_t file)
{
    int32_t inner = chunck_innermost(file);
    if (inner < 0)
        return 0;
    zo_tfilechunck e = *chunck_entry(inner);
    chunck_pop(inner);
    if (e.flags & ZO_FILECHUNCK_WRITE) {
        int32_t position = zo_file_getpos(file);
        zo_file_seek(file, e.start + 4, 0);
        int32_t written = zo_file_writeint(file, e.size);
        int32_t failed = (e.flags & ZO_FILECHUNCK_WRITEERROR) || written != 4 || zo_file_error != 0;
        zo_file_seek(file, position, 0);
        if (failed || zo_file_error != 0) {
            chunck_writefailed(file); // the enclosing chunks hold the same bytes
            zo_winbox_printconsol("zo_filechunck_close() error: chunck not completely written!");
            zo_file_error = -1;
            return -1;
        }
        return e.size;
    }
    int32_t parent = chunck_innermost(file);
    int32_t S = parent >= 0 ? chunck_entry(parent)->start : -CHUNCK_HEADER;
    int32_t next = e.end - S - CHUNCK_HEADER;
    return next > 0 ? next : 0;
}

// ---------------------------------------------------------------------------
// Bytes and packed data

void zo_filechunck_seek(int32_t file, int32_t offset, int32_t mode)
{
    if (chunck_canread(file))
        zo_file_seek(file, offset, mode);
}

int32_t zo_filechunck_read(int32_t file, void *buffer, int32_t bytes)
{
    if (!chunck_canread(file))
        return 0;
    zo_file_read(file, buffer, bytes);
    return bytes;
}

int32_t zo_filechunck_write(int32_t file, const void *buffer, int32_t bytes)
{
    return chunck_put(file, buffer, bytes);
}

int32_t zo_filechunck_readcpu(int32_t file, void *buffer, int32_t bytes)
{
    if (!chunck_canread(file))
        return 0;
    zo_file_readcpu(file, buffer, bytes);
    return bytes;
}

int32_t zo_filechunck_writecpu(int32_t file, void *buffer, int32_t bytes)
{
    if (!chunck_canwrite(file))
        return 0;
    if (bytes > 0) {
        int32_t written = zo_file_writecpu(file, buffer, bytes);
        if (written != bytes || zo_file_error != 0)
            chunck_writefailed(file);
    }
    zo_filechunck_update(file, bytes);
    return bytes;
}

void zo_filechunck_readdata(int32_t file, int32_t stored, int32_t unpacked, void *buffer,
                            int32_t method)
{
    if (!chunck_canread(file) || stored <= 0 || !buffer)
        return;
    if (method == 0) {
        zo_file_read(file, buffer, stored);
        return;
    }
    int32_t held = 0, at = 0;
    if (const uint8_t *memory = zo_file_getmemorybytes(file, &held, &at)) {
        // a memory file's packed bytes are unpacked where they lie
        if (held - at >= stored) {
            void *source = (void *)(memory + at), *destination = buffer;
            zo_file_seek(file, at + stored, 0);
            if (unpacked > 0 &&
                zo_crunch_unpackbounded(&source, stored, &destination, unpacked, method) != 0) {
                zo_winbox_printconsol("zo_filechunck_readdata() error: damaged packed data!");
                zo_file_error = -1;
            }
            return;
        }
    }
    // stored comes from the file: the block is asked for before it is allocated
    if (!zo_lowmem_canload("zo_filechunck_readdata", "data", stored)) {
        zo_file_error = -1;
        return;
    }
    uint8_t *packed = (uint8_t *)zo_mem_allocdebug(stored, __FILE__, __LINE__);
    int32_t got = zo_file_read(file, packed, stored);
    void *source = packed, *destination = buffer;
    if (unpacked > 0 && (got != stored || zo_crunch_unpackbounded(&source, stored, &destination,
                                                                  unpacked, method) != 0)) {
        zo_winbox_printconsol("zo_filechunck_readdata() error: damaged packed data!");
        zo_file_error = -1;
    }
    zo_mem_deallocdebug(packed, __FILE__, __LINE__);
}

int32_t zo_filechunck_writedata(int32_t file, int32_t bytes, const void *buffer, int32_t method)
{
    if (!chunck_canwrite(file) || bytes <= 0 || !buffer)
        return 0;
    if (method == 0)
        return chunck_put(file, buffer, bytes);
    int32_t capacity = zo_crunch_getsize(bytes);
    uint8_t *packed =
        capacity > 0 ? (uint8_t *)zo_mem_allocdebug(capacity, __FILE__, __LINE__) : nullptr;
    int32_t size = bytes, written = 0;
    if (packed && zo_crunch_pack(buffer, nullptr, packed, 0, &size, method) == 0)
        written = chunck_put(file, packed, size);
    else
        zo_winbox_printconsol("zo_filechunck_writedata() error: data not packed!");
    zo_mem_deallocdebug(packed, __FILE__, __LINE__);
    return written;
}

// ---------------------------------------------------------------------------
// Values

// Reads width bytes of the open read chunk; answers 0 and reads nothing without one.
// Bytes the file does not hold read as 0.
static int32_t chunck_get(int32_t file, int32_t width, uint8_t *bytes)
{
    if (!chunck_canread(file))
        return 0;
    std::memset(bytes, 0, (size_t)width);
    int32_t held = 0, at = 0;
    if (const uint8_t *memory = zo_file_getmemorybytes(file, &held, &at)) {
        // a memory file's bytes are copied where they lie
        int32_t n = held - at < width ? held - at : width;
        if (n > 0) {
            std::memcpy(bytes, memory + at, (size_t)n);
            zo_file_seek(file, at + n, 0);
        }
        zo_file_error = 0;
        return width;
    }
    zo_file_read(file, bytes, width);
    return width;
}

static int32_t chunck_putle(int32_t file, int32_t width, uint32_t value)
{
    uint8_t b[4];
    zo_sys_putle(b, width, value);
    return chunck_put(file, b, width);
}

// A little-endian number of 1, 2 or 4 bytes of the open chunk, sign-extended or not;
// without an open read chunk the value keeps what it held.
static int32_t chunck_readle(int32_t file, int32_t width, bool sign, int32_t *value)
{
    uint8_t b[4];
    int32_t r = chunck_get(file, width, b);
    if (r && value)
        *value = zo_sys_getle(b, width, sign);
    return r;
}

int32_t zo_filechunck_readint8(int32_t file, int32_t *value)
{
    return chunck_readle(file, 1, true, value);
}

int32_t zo_filechunck_readuint8(int32_t file, int32_t *value)
{
    return chunck_readle(file, 1, false, value);
}

int32_t zo_filechunck_writeint8(int32_t file, int32_t value)
{
    return chunck_putle(file, 1, (uint32_t)value);
}

int32_t zo_filechunck_readint16(int32_t file, int32_t *value)
{
    return chunck_readle(file, 2, true, value);
}

int32_t zo_filechunck_readuint16(int32_t file, int32_t *value)
{
    return chunck_readle(file, 2, false, value);
}

int32_t zo_filechunck_writeint16(int32_t file, int32_t value)
{
    return chunck_putle(file, 2, (uint32_t)value);
}

int32_t zo_filechunck_readint(int32_t file, void *value)
{
    int32_t v = 0;
    int32_t r = chunck_readle(file, 4, false, &v);
    if (r && value)
        zo_dsp_move(&v, value, 4);
    return r;
}

int32_t zo_filechunck_writeint(int32_t file, int32_t value)
{
    return chunck_putle(file, 4, (uint32_t)value);
}

int32_t zo_filechunck_readfloat(int32_t file, float *value)
{
    int32_t v = 0;
    int32_t r = chunck_readle(file, 4, false, &v);
    if (r && value)
        std::memcpy(value, &v, 4);
    return r;
}

int32_t zo_filechunck_writefloat(int32_t file, float value)
{
    uint32_t v;
    std::memcpy(&v, &value, 4);
    return chunck_putle(file, 4, v);
}

int32_t zo_filechunck_readdouble(int32_t file, double *value)
{
    uint8_t b[8];
    int32_t r = chunck_get(file, 8, b);
    uint64_t v = (uint64_t)zo_sys_getle32(b + 4) << 32 | zo_sys_getle32(b);
    if (r && value)
        std::memcpy(value, &v, 8);
    return r;
}

int32_t zo_filechunck_writedouble(int32_t file, double value)
{
    uint64_t v;
    std::memcpy(&v, &value, 8);
    uint8_t b[8];
    zo_sys_putle32(b, (uint32_t)v);
    zo_sys_putle32(b + 4, (uint32_t)(v >> 32));
    return chunck_put(file, b, 8);
}

int32_t zo_filechunck_readstring(int32_t file, char *buffer)
{
    if (!chunck_canread(file) || !buffer)
        return 0;
    zo_file_read(file, buffer, 512);
    buffer[511] = 0; // a string buffer holds at most 511 characters
    return 512;
}

int32_t zo_filechunck_writestring(int32_t file, const char *text)
{
    char buffer[512];
    std::memset(buffer, 0, sizeof buffer);
    zo_str_copy(buffer, text);
    return chunck_put(file, buffer, 512);
}

// Packed string: uint16 n (length + terminator), uint16 p, p bytes packed with method 3.
int32_t zo_filechunck_readpackedstring(int32_t file, char *buffer)
{
    if (!chunck_canread(file) || !buffer)
        return 0;
    int32_t n = 0, p = 0;
    zo_filechunck_readuint16(file, &n);
    zo_filechunck_readuint16(file, &p);
    if (n < 1 || n > 512) {
        // the text and its terminator never exceed a string buffer
        zo_winbox_printconsol("zo_filechunck_readpackedstring() error: bad string size!");
        zo_file_seek(file, p, 1);
        buffer[0] = 0;
        return 4 + p;
    }
    buffer[0] = 0;
    zo_filechunck_readdata(file, p, n, buffer, 3);
    buffer[n - 1] = 0;
    return 4 + p;
}

int32_t zo_filechunck_writepackedstring(int32_t file, const char *text)
{
    if (!chunck_canwrite(file))
        return 0;
    char copy[512];
    zo_str_copy(copy, text);
    int32_t n = zo_str_getsize(copy) + 1;
    uint8_t *packed = (uint8_t *)zo_mem_allocdebug(zo_crunch_getsize(n), __FILE__, __LINE__);
    int32_t p = n;
    zo_crunch_pack(copy, nullptr, packed, 0, &p, 3);
    int32_t r = zo_filechunck_writeint16(file, n);
    r += zo_filechunck_writeint16(file, p);
    r += chunck_put(file, packed, p);
    zo_mem_deallocdebug(packed, __FILE__, __LINE__);
    return r;
}

// ---------------------------------------------------------------------------
// Queries

int32_t zo_filechunck_getcurrentstart(int32_t file)
{
    for (int32_t i = ptr_tfileglobal->nbfilechunck - 1; i >= 0; i--) {
        zo_tfilechunck *e = chunck_entry(i);
        if (e->file == file && (e->flags & ZO_FILECHUNCK_READ))
            return e->start;
    }
    return 0;
}

int32_t zo_filechunck_getcurrentend(int32_t file)
{
    for (int32_t i = ptr_tfileglobal->nbfilechunck - 1; i >= 0; i--) {
        zo_tfilechunck *e = chunck_entry(i);
        if (e->file == file && (e->flags & ZO_FILECHUNCK_READ))
            return e->end;
    }
    return 0;
}

int32_t zo_filechunck_getcurrentpayload(int32_t file)
{
    return zo_filechunck_getcurrentend(file) - zo_filechunck_getcurrentstart(file) - CHUNCK_HEADER;
}

int32_t zo_filechunck_readvalue(int32_t file, int32_t limit, const char *tag, int32_t *value)
{
    if (zo_filechunck_openread(file, limit, tag, 0) < 0)
        return -1;
    int32_t r = -1;
    if (zo_filechunck_getcurrentpayload(file) >= 4 && zo_filechunck_readint(file, value) == 4 &&
        zo_file_error == 0)
        r = 0;
    zo_filechunck_close(file);
    return r;
}

int32_t zo_filechunck_getsize(int32_t file)
{
    for (int32_t i = 0; i < ptr_tfileglobal->nbfilechunck; i++) {
        zo_tfilechunck *e = chunck_entry(i);
        if (e->file != file)
            continue;
        return (e->flags & ZO_FILECHUNCK_WRITE) ? e->size : e->end - e->start;
    }
    return 0;
}
