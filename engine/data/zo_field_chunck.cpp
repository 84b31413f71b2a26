// Field chunk form: FIEL holding VERS, PACK, NAME, NODE (the key count, then per key
// KEY_ VALU CTRL IDEN COLO and the sub-field's FIEL), ETXT and GRPH; the older layout
// below version 2067 holds the names and values as two packed blocks. Every count,
// slot and nesting level is checked against the chunks that hold it.
#include "engine/data/zo_field.h"

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_crunch.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_grapheditor.h"

#include <cstring>

static const char field_source[] = "zo_field";

// The engine version written into VERS (zo_orvandel_getversion once the start-up
// module exists) and the versions that changed the layout.
enum {
    FIELD_VERSION = 6400,
    FIELD_VERSIONFIRST = 256, // older chunks are not fields
    FIELD_VERSIONNODE = 2067, // the first version with NODE
};

// The compressor gives back at most this many bytes per packed byte.
static const int64_t FIELD_MAXRATIO = 1024;

// ---------------------------------------------------------------------------
// Reading

static void field_damaged(const char *what)
{
    char text[512];
    zo_str_copy(text, "zo_field_loadchunck() error: ");
    zo_str_append(text, what);
    zo_winbox_printconsol(text);
}

// Asks the memory manager for a block sized by the file before it is allocated: a
// file must never be able to exhaust memory, so the field is refused otherwise.
static bool field_canhold(int64_t bytes, const char *tag, bool *damaged)
{
    if (zo_lowmem_canload("zo_field_loadchunck", tag, bytes))
        return true;
    *damaged = true;
    return false;
}

// A raw slot from the open chunk: what the chunk holds up to the slot's width, the
// rest zero, and the last byte always the terminator.
static void field_readslot(int32_t file, char *slot, int32_t size)
{
    int32_t payload = zo_filechunck_getcurrentpayload(file);
    int32_t n = payload < size ? (payload > 0 ? payload : 0) : size;
    std::memset(slot, 0, (size_t)size);
    if (n > 0)
        zo_filechunck_read(file, slot, n);
    slot[size - 1] = 0;
}

static void field_readname(int32_t file, int32_t limit, char *name)
{
    if (zo_filechunck_openread(file, limit, "NAME", 0) < 0)
        return;
    int32_t payload = zo_filechunck_getcurrentpayload(file), n = 0, p = 0;
    zo_filechunck_readuint16(file, &n);
    zo_filechunck_readuint16(file, &p);
    if (payload >= 4 && n >= 1 && n <= 512 && p > 0 && p <= payload - 4) {
        zo_file_error = 0;
        zo_filechunck_readdata(file, p, n, name, 3);
        if (zo_file_error != 0)
            name[0] = 0;
        name[n - 1] = 0;
    } else {
        field_damaged("bad [NAME]!");
    }
    zo_filechunck_close(file);
}

static zo_tfield *field_readopen(int32_t file, int32_t limit, int32_t depth, bool *damaged);

// ---------------------------------------------------------------------------
// The open FIEL chunk seen in place in a memory file. A sub-chunk the file layer's
// search would find cleanly, or would miss without a word, is taken from the bytes;
// anything else (a damaged header, a chunk running out of its parent) is left to the
// file layer from the same place, so that both ways read the same.

struct field_view {
    const uint8_t *bytes = nullptr;
    int64_t payload = 0; // file position of the open chunk's payload
    int64_t end = 0;     // file position of its end
};

enum : int64_t {
    FIELD_MISSING = -1, // the search finds nothing, and says nothing
    FIELD_ASKFILE = -2, // the file layer has to search
};

static field_view field_openview(int32_t file, int32_t limit)
{
    field_view v;
    int32_t held = 0, at = 0;
    const uint8_t *bytes = zo_file_getmemorybytes(file, &held, &at);
    const int32_t start = zo_filechunck_getcurrentstart(file);
    const int32_t end = zo_filechunck_getcurrentend(file);
    if (!bytes || end <= 0 || end > held || end > limit)
        return v;
    v.bytes = bytes;
    v.payload = (int64_t)start + 8;
    v.end = end;
    return v;
}

static bool field_sametag(const uint8_t *header, const char *tag)
{
    for (int32_t i = 0; i < 4; i++) {
        uint32_t a = header[i], b = (unsigned char)tag[i];
        a = (a >= 'A' && a <= 'Z') ? a + 32 : a;
        b = (b >= 'A' && b <= 'Z') ? b + 32 : b;
        if (a != b)
            return false;
    }
    return true;
}

// The file position of the 4-letter tag's sub-chunk searched from place (a payload
// offset), header by header as zo_filechunck_openread searches.
static int64_t field_find(const field_view &v, const char *tag, int32_t place)
{
    if (!v.bytes || place < 0)
        return FIELD_ASKFILE;
    int64_t position = v.payload + place;
    if (position >= v.end)
        return FIELD_MISSING;
    for (;;) {
        if (position + 8 > v.end)
            return FIELD_ASKFILE;
        const uint8_t *header = v.bytes + position;
        const int32_t size = (int32_t)zo_sys_getle32(header + 4);
        if (field_sametag(header, tag))
            return size < 8 || position + size > v.end ? FIELD_ASKFILE : position;
        if (size < 8)
            return FIELD_MISSING;
        position += size;
        if (position + 8 >= v.end)
            return FIELD_MISSING;
    }
}

static int32_t field_chunksize(const field_view &v, int64_t at)
{
    return (int32_t)zo_sys_getle32(v.bytes + at + 4);
}

// zo_filechunck_readvalue over the view.
static int32_t field_readviewvalue(int32_t file, int32_t limit, const field_view &v,
                                   const char *tag, int32_t *value)
{
    const int64_t at = field_find(v, tag, 0);
    if (at == FIELD_ASKFILE)
        return zo_filechunck_readvalue(file, limit, tag, value);
    if (at == FIELD_MISSING || field_chunksize(v, at) - 8 < 4)
        return -1;
    *value = (int32_t)zo_sys_getle32(v.bytes + at + 8);
    return 0;
}

// NAME from the view; false when the file layer has to read it (and report on it).
static bool field_readviewname(const field_view &v, char *name)
{
    const int64_t at = field_find(v, "NAME", 0);
    if (at == FIELD_MISSING)
        return true;
    if (at == FIELD_ASKFILE)
        return false;
    const int32_t payload = field_chunksize(v, at) - 8;
    const uint8_t *p = v.bytes + at + 8;
    if (payload < 4)
        return false;
    const int32_t n = p[0] | (p[1] << 8), packed = p[2] | (p[3] << 8);
    if (n < 1 || n > 512 || packed <= 0 || packed > payload - 4)
        return false;
    void *source = (void *)(p + 4), *destination = name;
    if (zo_crunch_unpackbounded(&source, packed, &destination, n, 3) != 0)
        return false;
    name[n - 1] = 0;
    return true;
}

// A NODE of no keys from the view: 1 read (*after behind it), 0 missing, -1 for the
// file layer to read.
static int32_t field_readviewemptynode(const field_view &v, int32_t *after, bool *damaged)
{
    const int64_t at = field_find(v, "NODE", 0);
    if (at == FIELD_MISSING)
        return 0;
    if (at == FIELD_ASKFILE)
        return -1;
    const int32_t size = field_chunksize(v, at);
    if (size - 8 < 4 || zo_sys_getle32(v.bytes + at + 8) != 0)
        return -1;
    field_canhold(0, "NODE", damaged);
    *after = (int32_t)(at + size - v.payload);
    return 1;
}

// An empty sub-chunk (ETXT or GRPH: no text, no graph) at or after place.
static bool field_viewempty(const field_view &v, const char *tag, int32_t place, bool *missing)
{
    const int64_t at = field_find(v, tag, place);
    *missing = at == FIELD_MISSING;
    return at >= 0 && field_chunksize(v, at) == 8;
}

// Nesting of fields (through sub-fields and through graphs' cells) stops at the cap.
static bool field_deepenough(int32_t depth, bool *damaged)
{
    if (depth <= ZO_FIELD_MAXDEPTH)
        return true;
    field_damaged("fields nested too deeply!");
    *damaged = true;
    return false;
}

// One key of NODE: its sub-chunks, each searched from where the previous one of this
// NODE ended. False when the key has none of them: the count promised more keys
// than the NODE holds.
static bool field_readkey(zo_tfieldkey *k, int32_t file, int32_t limit, int32_t *place,
                          int32_t depth, bool *damaged)
{
    static const char *const tags[] = {"KEY_", "VALU", "CTRL", "IDEN", "COLO", "FIEL"};
    bool found = false;
    for (int32_t t = 0; t < 6 && !*damaged; t++) {
        if (zo_filechunck_openread(file, limit, tags[t], *place) < 0)
            continue;
        found = true;
        switch (t) {
        case 0:
            field_readslot(file, k->name, ZO_FIELD_NAMESIZE);
            break;
        case 1:
            field_readslot(file, k->value, ZO_FIELD_VALUESIZE);
            break;
        case 2:
            field_readslot(file, k->control, ZO_FIELD_CONTROLSIZE);
            break;
        case 3:
            if (zo_filechunck_getcurrentpayload(file) >= 4)
                zo_filechunck_readint(file, &k->id);
            break;
        case 4:
            if (zo_filechunck_getcurrentpayload(file) >= 4)
                zo_filechunck_readint(file, &k->color);
            break;
        default:
            if (field_deepenough(depth + 1, damaged))
                k->field = field_readopen(file, limit, depth + 1, damaged);
            break;
        }
        *place = zo_filechunck_close(file);
    }
    return found;
}

// NODE: the key count, then the keys.
static bool field_readnode(zo_tfield *f, int32_t file, int32_t limit, int32_t depth, bool *damaged,
                           int32_t *after)
{
    if (zo_filechunck_openread(file, limit, "NODE", 0) < 0)
        return false;
    int32_t payload = zo_filechunck_getcurrentpayload(file), count = -1;
    if (payload >= 4)
        zo_filechunck_readint(file, &count);
    // every key stored brings at least one sub-chunk of 8 header bytes
    if (count < 0 || count > (payload - 4) / 8) {
        field_damaged("bad key count in [NODE]!");
        *damaged = true;
    } else {
        field_canhold((int64_t)count * (int64_t)sizeof(zo_tfieldkey), "NODE", damaged);
    }
    int32_t place = 4;
    for (int32_t i = 0; !*damaged && i < count; i++) {
        zo_tfieldkey *k = (zo_tfieldkey *)zo_array_insertcelldebug(
            &f->nbkey, (void **)&f->key, (int32_t)sizeof(zo_tfieldkey), f->nbkey, field_source,
            __LINE__);
        if (!field_readkey(k, file, limit, &place, depth, damaged) && !*damaged) {
            field_damaged("[NODE] holds fewer keys than its count!");
            *damaged = true;
        }
    }
    *after = zo_filechunck_close(file);
    return true;
}

// A block of n slots of the older layout: int32 n, then the slots packed with the
// PACK method (packed length = payload - 4).
static char *field_readblock(int32_t file, int32_t limit, const char *tag, int32_t slot,
                             int32_t method, int32_t *n, bool *damaged)
{
    if (zo_filechunck_openread(file, limit, tag, 0) < 0)
        return nullptr;
    int32_t payload = zo_filechunck_getcurrentpayload(file), count = -1;
    if (payload >= 4)
        zo_filechunck_readint(file, &count);
    int32_t stored = payload - 4;
    int64_t bytes = (int64_t)count * slot;
    bool sizes = count >= 0 && bytes <= INT32_MAX && method >= 0 && method <= ZO_CRUNCH_LZHUFFMAN &&
                 (method == 0 ? stored == bytes
                              : (count == 0 || (stored > 0 && bytes <= stored * FIELD_MAXRATIO)));
    char *block = nullptr;
    if (sizes && count > 0 && !field_canhold(bytes, tag, damaged)) {
        zo_filechunck_close(file);
        return nullptr;
    }
    if (sizes && count > 0) {
        block = (char *)zo_mem_clearallocdebug((int32_t)bytes, field_source, __LINE__);
        zo_file_error = 0;
        zo_filechunck_readdata(file, stored, (int32_t)bytes, block, method);
        sizes = zo_file_error == 0;
    }
    zo_filechunck_close(file);
    if (!sizes) {
        zo_mem_deallocdebug(block, field_source, __LINE__);
        char text[512];
        zo_str_copy(text, "bad [");
        zo_str_append(text, tag);
        zo_str_append(text, "]!");
        field_damaged(text);
        *damaged = true;
        return nullptr;
    }
    *n = count;
    // a present chunk of no slots still counts as found
    return block ? block : (char *)zo_mem_clearallocdebug(1, field_source, __LINE__);
}

// Names and values of the older layout; the keys have no controls, ids or colours.
static bool field_readold(zo_tfield *f, int32_t file, int32_t limit, int32_t method, bool *damaged)
{
    int32_t nbname = 0, nbvalue = 0;
    char *names = field_readblock(file, limit, "KEY_", ZO_FIELD_NAMESIZE, method, &nbname, damaged);
    if (!names)
        return false;
    char *values =
        field_readblock(file, limit, "VALU", ZO_FIELD_VALUESIZE, method, &nbvalue, damaged);
    if (!values) {
        zo_mem_deallocdebug(names, field_source, __LINE__);
        return false;
    }
    if (nbname > 0 &&
        !field_canhold((int64_t)nbname * (int64_t)sizeof(zo_tfieldkey), "KEY_", damaged)) {
        zo_mem_deallocdebug(names, field_source, __LINE__);
        zo_mem_deallocdebug(values, field_source, __LINE__);
        return false;
    }
    if (nbname > 0)
        zo_array_insertblockdebug(&f->nbkey, (void **)&f->key, (int32_t)sizeof(zo_tfieldkey), 0,
                                  nbname, field_source, __LINE__);
    for (int32_t i = 0; i < f->nbkey; i++) {
        std::memcpy(f->key[i].name, names + (intptr_t)i * ZO_FIELD_NAMESIZE, ZO_FIELD_NAMESIZE);
        f->key[i].name[ZO_FIELD_NAMESIZE - 1] = 0;
        if (i < nbvalue) {
            std::memcpy(f->key[i].value, values + (intptr_t)i * ZO_FIELD_VALUESIZE,
                        ZO_FIELD_VALUESIZE);
            f->key[i].value[ZO_FIELD_VALUESIZE - 1] = 0;
        }
    }
    zo_mem_deallocdebug(names, field_source, __LINE__);
    zo_mem_deallocdebug(values, field_source, __LINE__);
    return true;
}

// Reads a field from the FIEL (or KINF) chunk that is open. Null, with the chunk
// still open, for a chunk that holds no field (an empty one among them) or is
// damaged; damage also sets *damaged, which the outermost reader reports.
static zo_tfield *field_readopen(int32_t file, int32_t limit, int32_t depth, bool *damaged)
{
    const field_view v = field_openview(file, limit);
    int32_t version = 0, pack = 0;
    if (field_readviewvalue(file, limit, v, "VERS", &version) != 0 || version < FIELD_VERSIONFIRST)
        return nullptr;
    if (field_readviewvalue(file, limit, v, "PACK", &pack) != 0)
        return nullptr;
    zo_tfield *f = zo_field_new();
    if (!field_readviewname(v, f->name))
        field_readname(file, limit, f->name);
    bool ok;
    if (version >= FIELD_VERSIONNODE) {
        int32_t after = 0;
        const int32_t node = field_readviewemptynode(v, &after, damaged);
        if (node < 0)
            ok = field_readnode(f, file, limit, depth, damaged, &after) && !*damaged;
        else
            ok = node == 1 && !*damaged;
        bool missing = false;
        if (ok && !field_viewempty(v, "ETXT", after, &missing) && !missing &&
            zo_filechunck_openread(file, limit, "ETXT", after) >= 0) {
            zo_filechunck_close(file);
            f->texteditor = zo_winbox_texteditorloadchunck(file, limit, after);
        }
        // the field's graph; an empty GRPH chunk is no graph
        if (ok && !field_viewempty(v, "GRPH", after, &missing) && !missing &&
            zo_filechunck_openread(file, limit, "GRPH", after) >= 0) {
            zo_filechunck_close(file);
            int32_t graphdamaged = 0;
            f->grapheditor =
                zo_grapheditor_loadchunckdepth(file, limit, after, depth, &graphdamaged);
            if (graphdamaged) {
                *damaged = true;
                ok = false;
            }
        }
    } else {
        ok = field_readold(f, file, limit, pack, damaged);
    }
    if (!ok) {
        zo_field_free(f);
        return nullptr;
    }
    return f;
}

zo_tfield *zo_field_loadchunckdepth(int32_t file, int32_t limit, int32_t start, int32_t depth,
                                    int32_t *damaged)
{
    if (zo_filechunck_openread(file, limit, "FIEL", start) < 0 &&
        zo_filechunck_openread(file, limit, "KINF", start) < 0) {
        zo_winbox_printcolorconsol("zo_field_loadchunck() error: [FIEL] not found!", 0x8000);
        return nullptr;
    }
    bool bad = false;
    zo_tfield *f =
        field_deepenough(depth, &bad) ? field_readopen(file, limit, depth, &bad) : nullptr;
    zo_filechunck_close(file);
    if (bad) {
        zo_field_free(f);
        if (damaged)
            *damaged = 1;
        return nullptr;
    }
    return f;
}

zo_tfield *zo_field_loadchunck(int32_t file, int32_t limit, int32_t start)
{
    return zo_field_loadchunckdepth(file, limit, start, 0, nullptr);
}

zo_tfield *zo_field_load(const char *name)
{
    int32_t size = zo_file_getloadsize("zo_field_load", name);
    if (size <= 0)
        return nullptr;
    int32_t h = -1;
    zo_file_open(name, &h, 1);
    if (h < 0)
        return nullptr;
    zo_tfield *f = zo_field_loadchunck(h, size, 0);
    zo_file_close(h);
    return f;
}

// ---------------------------------------------------------------------------
// Writing

static void field_writevalue(int32_t file, const char *tag, int32_t value)
{
    zo_filechunck_openwrite(file, tag);
    zo_filechunck_writeint(file, value);
    zo_filechunck_close(file);
}

static void field_writeslot(int32_t file, const char *tag, const char *slot, int32_t size)
{
    zo_filechunck_openwrite(file, tag);
    zo_filechunck_write(file, slot, size);
    zo_filechunck_close(file);
}

void zo_field_savechunck(zo_tfield *field, int32_t file)
{
    zo_filechunck_openwrite(file, "FIEL");
    if (field) {
        field_writevalue(file, "VERS", FIELD_VERSION);
        field_writevalue(file, "PACK", zo_sys_getpack());
        zo_filechunck_openwrite(file, "NAME");
        zo_filechunck_writepackedstring(file, field->name);
        zo_filechunck_close(file);
        zo_filechunck_openwrite(file, "NODE");
        zo_filechunck_writeint(file, field->nbkey);
        for (int32_t i = 0; i < field->nbkey; i++) {
            const zo_tfieldkey &k = field->key[i];
            field_writeslot(file, "KEY_", k.name, ZO_FIELD_NAMESIZE);
            field_writeslot(file, "VALU", k.value, ZO_FIELD_VALUESIZE);
            field_writeslot(file, "CTRL", k.control, ZO_FIELD_CONTROLSIZE);
            field_writevalue(file, "IDEN", k.id);
            field_writevalue(file, "COLO", (int32_t)k.color);
            zo_field_savechunck(k.field, file);
        }
        zo_filechunck_close(file);
        zo_winbox_texteditorsavechunck(field->texteditor, file);
        zo_grapheditor_savechunck(field->grapheditor, file);
    }
    zo_filechunck_close(file);
}

void zo_field_save(zo_tfield *field, const char *name)
{
    zo_file_savereplace(
        name, [](const void *f, int32_t h) { zo_field_savechunck((zo_tfield *)f, h); }, field);
}
