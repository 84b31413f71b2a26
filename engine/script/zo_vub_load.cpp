// Compiled module files: the VUBX chunk of a class (writer and reader), loading .vux
// and packed .vuz files by name, and saving one class or all of them.
//
// VUBX holds, in this order: VERS, CLAS, NSTK (call stack), NSTK (data stack), NLAB,
// LABE, NKWD, KYWD, KYWT, NTBS, TABS, NDTS, DATS, NTAB, TABL, NDAT, DATA, NTBB, TABB,
// NDTB, DATB, NVAR, VARB, GSRC, INFO. Numbers are int32 little-endian; a "name" is an
// int32 length n counting the terminator (1 to 512) and n bytes.
#include "engine/data/zo_texteditor.h"
#include "engine/script/compiler/zo_vubcompiler.h"
#include "engine/script/zo_vub.h"

#include <cstring>

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/files/zo_filememory.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vub_internal.h"
#include "engine/script/zo_vubwrap.h"

// The banner written into INFO; readers ignore it.
static const char vub_info[] = "Vub script runtime, module version 0x1900";

// A stack capacity asked by a module is only a starting size (the machine grows its
// stacks while it runs), so a larger request is cut to this.
static const int32_t VUB_MAXSTACK = 65536;

// ---------------------------------------------------------------------------
// Writing

static void vub_writename(int32_t file, const char *name)
{
    char text[ZO_STR_SIZE];
    zo_str_copy(text, name);
    int32_t n = zo_str_getsize(text) + 1;
    zo_filechunck_writeint(file, n);
    zo_filechunck_write(file, text, n);
}

static void vub_writeintchunk(int32_t file, const char *tag, int32_t value)
{
    zo_filechunck_openwrite(file, tag);
    zo_filechunck_writeint(file, value);
    zo_filechunck_close(file);
}

static const char *vub_entryname(zo_tstringarray *names, int32_t e)
{
    const char *text = zo_stringarray_getstring(names, e);
    return text ? text : "";
}

// A name table with one int32 per entry (TABS, TABL, TABB).
static void vub_writetable(int32_t file, const char *tag, zo_tstringarray *names,
                           const int32_t *values, int32_t count)
{
    zo_filechunck_openwrite(file, tag);
    for (int32_t e = 0; e < count; e++) {
        vub_writename(file, vub_entryname(names, e));
        zo_filechunck_writeint(file, values[e]);
    }
    zo_filechunck_close(file);
}

static void vub_writebytes(int32_t file, const char *tag, const uint8_t *data, int32_t size)
{
    zo_filechunck_openwrite(file, tag);
    if (size > 0 && data)
        zo_filechunck_write(file, data, size);
    zo_filechunck_close(file);
}

// The three value forms of an operand as a module keeps them. A load resolves every
// operand again from its text, its kind and its number, so a stored address would be
// read by nobody and would only carry this run's heap layout into the file: a number
// keeps its forms (the one operand a load takes as stored); call slots and targets are
// kept unbound, as every load leaves them; kinds whose int and float forms are an
// address (string literal, this, another class) and names that matched nothing keep
// zeros; every other kind keeps its number (variable type, label, table entry).
// lvalue is written only for a number: anywhere else it is an address.
static zo_tvuboperand vub_storedoperand(const zo_tvub *c, const zo_tvuboperand *op)
{
    zo_tvuboperand stored = *op;
    const char *text = zo_stringarray_getstring(c->operandtext, op->text);
    if (text && zo_vub_isnumbertext(text))
        return stored;
    stored.lvalue = 0;
    switch (op->kind) {
    case ZO_VUB_KINDCFUNCTION:
    case ZO_VUB_KINDVUBCLASS:
    case ZO_VUB_KINDVUBLABEL:
        stored.ivalue = -1;
        stored.fvalue = -1.0f;
        break;
    case ZO_VUB_KINDINT:
    case ZO_VUB_KINDFLOAT:
    case ZO_VUB_KINDSTRING:
    case ZO_VUB_KINDTHIS:
    case ZO_VUB_KINDCLASS:
        stored.ivalue = 0;
        stored.fvalue = 0.0f;
        break;
    default:
        break;
    }
    return stored;
}

static void vub_writeinstructions(int32_t file, const zo_tvub *c)
{
    zo_filechunck_openwrite(file, "KYWD");
    for (int32_t i = 0; i < c->nbinstruction; i++) {
        const zo_tvubinstruction *ins = &c->instruction[i];
        int32_t nboperand = ins->operands ? ins->nboperand : 0;
        zo_filechunck_writeint(file, ins->line);
        zo_filechunck_writeint(file, ins->sourceline);
        zo_filechunck_writeint(file, ins->id);
        zo_filechunck_writeint(file, nboperand);
        for (int32_t k = 0; k < nboperand; k++) {
            zo_tvuboperand op = vub_storedoperand(c, &ins->operands[k]);
            zo_filechunck_writeint(file, op.text);
            zo_filechunck_writeint(file, op.kind);
            zo_filechunck_writeint(file, op.ivalue);
            zo_filechunck_writefloat(file, op.fvalue);
            // a number's long form, low word only (a load widens it with its sign)
            zo_filechunck_writeint(file, (int32_t)(uint32_t)(uintptr_t)op.lvalue);
            zo_filechunck_writeint(file, op.membertype);
            zo_filechunck_writeint(file, op.memberoffset);
        }
    }
    zo_filechunck_close(file);
}

static void vub_writevariables(int32_t file, const zo_tvub *c)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    zo_filechunck_openwrite(file, "VARB");
    for (int32_t i = 0; i < c->nbvariable; i++) {
        int32_t number = c->variable[i];
        if (number < 0 || number >= g->nbvariable)
            continue;
        const zo_tvubvariable *v = &g->variables[number];
        vub_writename(file, vub_entryname(g->variablename, number));
        zo_filechunck_writeint(file, v->type);
        int32_t low = (int32_t)(uint32_t)(uintptr_t)v->value; // the int, float or long word
        if (v->type >= ZO_VUB_TYPEINT && v->type <= ZO_VUB_TYPELONG)
            zo_filechunck_writeint(file, low);
    }
    zo_filechunck_close(file);
}

void zo_vub_savechunck(zo_tvub *script, int32_t file)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    zo_filechunck_openwrite(file, "VUBX");
    if (!script) {
        zo_filechunck_close(file);
        return;
    }
    zo_tvub *c = script;
    vub_writeintchunk(file, "VERS", ZO_VUB_VERSION);
    zo_filechunck_openwrite(file, "CLAS");
    zo_filechunck_writepackedstring(file, c->name);
    zo_filechunck_close(file);
    vub_writeintchunk(file, "NSTK", g->callstacksize);
    vub_writeintchunk(file, "NSTK", g->datastacksize);

    vub_writeintchunk(file, "NLAB", c->nblabel);
    zo_filechunck_openwrite(file, "LABE");
    for (int32_t e = 0; e < c->nblabel; e++) {
        zo_filechunck_writeint(file, c->label[e].instruction);
        vub_writename(file, vub_entryname(c->labelname, e));
        zo_filechunck_writeint(file, c->label[e].line);
    }
    zo_filechunck_close(file);
    vub_writeintchunk(file, "NKWD", c->nbinstruction);
    vub_writeinstructions(file, c);
    zo_filechunck_openwrite(file, "KYWT");
    zo_stringarray_savechunck(c->operandtext, file);
    zo_filechunck_close(file);

    vub_writeintchunk(file, "NTBS", c->nbstringentry);
    vub_writetable(file, "TABS", c->stringname, c->stringoffset, c->nbstringentry);
    vub_writeintchunk(file, "NDTS", c->stringdatasize);
    vub_writebytes(file, "DATS", c->stringdata, c->stringdatasize);
    vub_writeintchunk(file, "NTAB", c->nbdatalabel);
    vub_writetable(file, "TABL", c->datalabelname, c->datalabelcell, c->nbdatalabel);
    vub_writeintchunk(file, "NDAT", c->nbdatacell);
    zo_filechunck_openwrite(file, "DATA");
    for (int32_t i = 0; i < c->nbdatacell; i++) {
        int32_t word;
        std::memcpy(&word, &c->datacell[i], 4); // the cell's first four bytes
        zo_filechunck_writeint(file, word);
    }
    zo_filechunck_close(file);
    vub_writeintchunk(file, "NTBB", c->nbbytelabel);
    vub_writetable(file, "TABB", c->bytelabelname, c->byteoffset, c->nbbytelabel);
    vub_writeintchunk(file, "NDTB", c->bytedatasize);
    vub_writebytes(file, "DATB", c->bytedata, c->bytedatasize);

    vub_writeintchunk(file, "NVAR", c->nbvariable);
    vub_writevariables(file, c);
    // the source document, packed; a class without one gets an empty ETXT
    zo_filechunck_openwrite(file, "GSRC");
    if (c->source)
        zo_winbox_texteditorcrunch(c->source, 2);
    zo_winbox_texteditorsavechunck(c->source, file);
    zo_filechunck_close(file);
    vub_writebytes(file, "INFO", (const uint8_t *)vub_info, (int32_t)sizeof(vub_info) - 1);
    zo_filechunck_close(file);
}

int32_t zo_vub_save(zo_tvub *script, const char *filename)
{
    int32_t h = -1;
    zo_file_openreplace(filename, &h);
    if (h < 0)
        return -1;
    zo_file_error = 0;
    zo_vub_savechunck(script, h);
    int32_t failed = zo_file_error != 0;
    zo_file_close(h);
    return failed || zo_file_error != 0 ? -1 : 0;
}

static void vub_saveall(int32_t file)
{
    for (int32_t i = 0; i < ptr_tvubcontainer->nbclass; i++)
        zo_vub_savechunck(ptr_tvubcontainer->classes[i], file);
}

// ---------------------------------------------------------------------------
// Reading. Every count and size is checked against the bytes its chunk holds before
// anything is allocated for it, so a damaged file is refused, never trusted.

enum { VUB_READ, VUB_FOUND, VUB_SKIPPED, VUB_FAILED };

static void vub_report(const char *tag, const char *what)
{
    char text[ZO_STR_SIZE];
    zo_str_copy(text, "zo_vub_loadchunck() error: [");
    zo_str_append(text, tag);
    zo_str_append(text, "] ");
    zo_str_append(text, what);
    zo_vub_error("Internal error", text, 0);
}

// Bytes left in the innermost open chunk.
static int64_t vub_left(int32_t file)
{
    return (int64_t)zo_filechunck_getcurrentend(file) - zo_file_getpos(file);
}

static int32_t vub_readint(int32_t file, int32_t *value)
{
    *value = 0;
    if (vub_left(file) < 4)
        return -1;
    zo_filechunck_readint(file, value);
    return 0;
}

static int32_t vub_readfloat(int32_t file, float *value)
{
    *value = 0.0f;
    if (vub_left(file) < 4)
        return -1;
    zo_filechunck_readfloat(file, value);
    return 0;
}

// A name into a 512-byte buffer; the length must lie in 1..512 and inside the chunk,
// and the name must not be empty.
static int32_t vub_readname(int32_t file, char *name)
{
    int32_t n = 0;
    name[0] = 0;
    if (vub_readint(file, &n) != 0 || n < 1 || n > ZO_VUB_NAMESIZE || vub_left(file) < n)
        return -1;
    zo_filechunck_read(file, name, n);
    name[n - 1] = 0;
    return name[0] ? 0 : -1;
}

// Opens a required sub-chunk searched from `start` in the VUBX payload; reports it
// under `tag` when missing.
static int32_t vub_open(int32_t file, int32_t size, const char *tag, const char *reported,
                        int32_t start)
{
    if (zo_filechunck_openread(file, size, tag, start) >= 0)
        return 0;
    vub_report(reported, "not found!");
    return -1;
}

// A count chunk (NLAB, NKWD ...): one int32, not negative, and records of at least
// `minimum` bytes each must fit the chunk that follows; checked when that is opened.
static int32_t vub_readcount(int32_t file, int32_t size, const char *tag, int32_t *count)
{
    if (vub_open(file, size, tag, tag, 0) != 0)
        return -1;
    int32_t r = vub_readint(file, count);
    zo_filechunck_close(file);
    if (r != 0 || *count < 0) {
        vub_report(tag, "damaged!");
        return -1;
    }
    return 0;
}

// Whether `count` records of at least `minimum` bytes each fit the rest of the chunk;
// no table holds more than 2^24 entries, so their arrays stay far from the int range.
static int32_t vub_fits(int32_t file, int32_t count, int32_t minimum)
{
    return count >= 0 && count <= (1 << 24) && (int64_t)count * minimum <= vub_left(file);
}

static void *vub_newarray(int32_t *count, void **cells, int32_t cellsize, int32_t n)
{
    if (n > 0)
        zo_array_createdebug(count, cells, cellsize, n, __FILE__, __LINE__);
    return *cells;
}

// A name table (LABE without the line, TABS, TABL, TABB): per entry a name and an int32.
static int32_t vub_readtable(int32_t file, int32_t size, const char *tag, int32_t n,
                             zo_tstringarray **names, int32_t *count, int32_t **values)
{
    if (vub_open(file, size, tag, tag, 0) != 0)
        return -1;
    int32_t ok = vub_fits(file, n, 9);
    if (ok) {
        vub_newarray(count, (void **)values, (int32_t)sizeof(int32_t), n);
        *names = zo_stringarray_new();
    }
    for (int32_t e = 0; ok && e < n; e++) {
        char name[ZO_VUB_NAMESIZE];
        ok = vub_readname(file, name) == 0 && vub_readint(file, &(*values)[e]) == 0 &&
             zo_stringarray_insertstring(*names, name) == e;
    }
    zo_filechunck_close(file);
    if (!ok)
        vub_report(tag, "damaged!");
    return ok ? 0 : -1;
}

// A byte block (DATS, DATB) of the size its count chunk gave.
static int32_t vub_readbytes(int32_t file, int32_t size, const char *tag, int32_t n, int32_t *count,
                             uint8_t **data)
{
    if (vub_open(file, size, tag, tag, 0) != 0)
        return -1;
    int32_t ok = n >= 0 && n <= vub_left(file);
    if (ok && n > 0) {
        vub_newarray(count, (void **)data, 1, n);
        zo_filechunck_read(file, *data, n);
    }
    zo_filechunck_close(file);
    if (!ok)
        vub_report(tag, "damaged!");
    return ok ? 0 : -1;
}

static int32_t vub_readlabels(int32_t file, int32_t size, zo_tvub *c)
{
    int32_t n = 0;
    if (vub_readcount(file, size, "NLAB", &n) != 0 || vub_open(file, size, "LABE", "LABE", 0))
        return -1;
    int32_t ok = vub_fits(file, n, 13);
    if (ok) {
        vub_newarray(&c->nblabel, (void **)&c->label, (int32_t)sizeof(zo_tvublabel), n);
        c->labelname = zo_stringarray_new();
    }
    for (int32_t e = 0; ok && e < n; e++) {
        char name[ZO_VUB_NAMESIZE];
        ok = vub_readint(file, &c->label[e].instruction) == 0 && vub_readname(file, name) == 0 &&
             vub_readint(file, &c->label[e].line) == 0 &&
             zo_stringarray_insertstring(c->labelname, name) == e;
    }
    zo_filechunck_close(file);
    if (!ok)
        vub_report("LABE", "damaged!");
    return ok ? 0 : -1;
}

static int32_t vub_readoperand(int32_t file, zo_tvuboperand *op)
{
    int32_t lvalue = 0;
    int32_t r = vub_readint(file, &op->text) | vub_readint(file, &op->kind) |
                vub_readint(file, &op->ivalue) | vub_readfloat(file, &op->fvalue) |
                vub_readint(file, &lvalue) | vub_readint(file, &op->membertype) |
                vub_readint(file, &op->memberoffset);
    op->lvalue = lvalue;
    return r;
}

static int32_t vub_readinstructions(int32_t file, int32_t size, zo_tvub *c)
{
    int32_t n = 0;
    if (vub_readcount(file, size, "NKWD", &n) != 0 || vub_open(file, size, "KYWD", "KYWD", 0))
        return -1;
    int32_t ok = vub_fits(file, n, 16);
    if (ok)
        vub_newarray(&c->nbinstruction, (void **)&c->instruction,
                     (int32_t)sizeof(zo_tvubinstruction), n);
    for (int32_t i = 0; ok && i < n; i++) {
        zo_tvubinstruction *ins = &c->instruction[i];
        ok = vub_readint(file, &ins->line) == 0 && vub_readint(file, &ins->sourceline) == 0 &&
             vub_readint(file, &ins->id) == 0 && vub_readint(file, &ins->nboperand) == 0 &&
             ins->nboperand >= 0 && vub_fits(file, ins->nboperand, 28);
        if (!ok) {
            ins->nboperand = 0;
            break;
        }
        if (ins->nboperand == 0)
            continue;
        ins->operands = (zo_tvuboperand *)zo_mem_clearallocdebug(
            ins->nboperand * (int32_t)sizeof(zo_tvuboperand), __FILE__, __LINE__);
        for (int32_t k = 0; ok && k < ins->nboperand; k++)
            ok = vub_readoperand(file, &ins->operands[k]) == 0;
    }
    zo_filechunck_close(file);
    if (!ok)
        vub_report("KYWD", "damaged!");
    return ok ? 0 : -1;
}

// KYWT: the operand texts, when present; an OBJE in place of the table means none.
// Each entry must name an operand of the class.
static int32_t vub_readoperandtext(int32_t file, int32_t size, zo_tvub *c)
{
    if (zo_filechunck_openread(file, size, "KYWT", 0) < 0)
        return 0;
    int32_t ok = 1;
    if (zo_filechunck_openread(file, size, "SARR", 0) >= 0) {
        zo_filechunck_close(file);
        c->operandtext = zo_stringarray_loadchunck(file, size, 0);
        ok = c->operandtext != nullptr;
        int32_t n = zo_stringarray_getnbstring(c->operandtext);
        for (int32_t e = 0; ok && e < n; e++) {
            int32_t k = zo_stringarray_getuservalue(c->operandtext, e);
            int32_t position = zo_stringarray_getuserid(c->operandtext, e);
            ok = k >= 0 && k < c->nbinstruction && position >= 0 &&
                 position < c->instruction[k].nboperand;
        }
    }
    zo_filechunck_close(file);
    if (!ok)
        vub_report("KYWT", "damaged!");
    return ok ? 0 : -1;
}

static int32_t vub_readdatacells(int32_t file, int32_t size, zo_tvub *c)
{
    int32_t n = 0;
    if (vub_readcount(file, size, "NDAT", &n) != 0 || vub_open(file, size, "DATA", "DATA", 0))
        return -1;
    int32_t ok = vub_fits(file, n, 4);
    if (ok)
        vub_newarray(&c->nbdatacell, (void **)&c->datacell, (int32_t)sizeof(int64_t), n);
    for (int32_t i = 0; ok && i < n; i++) {
        uint32_t word = 0;
        zo_filechunck_readint(file, &word);
        c->datacell[i] = (int64_t)word; // the second word reads back as 0
    }
    zo_filechunck_close(file);
    if (!ok)
        vub_report("DATA", "damaged!");
    return ok ? 0 : -1;
}

// The class's variables as read, added to the shared table only once the whole
// class has been read.
struct vub_pendingvariables {
    zo_tstringarray *names = nullptr;
    int32_t count = 0;
    zo_tvubvariable *cells = nullptr;
    ~vub_pendingvariables()
    {
        zo_stringarray_free(names);
        zo_array_freedebug(&count, (void **)&cells, __FILE__, __LINE__);
    }
};

static int32_t vub_readvariables(int32_t file, int32_t size, vub_pendingvariables *pending)
{
    int32_t n = 0;
    if (vub_readcount(file, size, "NVAR", &n) != 0 || vub_open(file, size, "VARB", "VARB", 0))
        return -1;
    int32_t ok = vub_fits(file, n, 9);
    if (ok) {
        vub_newarray(&pending->count, (void **)&pending->cells, (int32_t)sizeof(zo_tvubvariable),
                     n);
        pending->names = zo_stringarray_new();
    }
    for (int32_t i = 0; ok && i < n; i++) {
        char name[ZO_VUB_NAMESIZE];
        zo_tvubvariable *v = &pending->cells[i];
        ok = vub_readname(file, name) == 0 && vub_readint(file, &v->type) == 0 &&
             zo_stringarray_insertstring(pending->names, name) == i;
        if (ok && v->type == ZO_VUB_TYPEFLOAT) {
            float f = 0.0f;
            ok = vub_readfloat(file, &f) == 0;
            std::memcpy(&v->value, &f, sizeof f);
        } else if (ok && (v->type == ZO_VUB_TYPEINT || v->type == ZO_VUB_TYPELONG)) {
            int32_t word = 0;
            ok = vub_readint(file, &word) == 0;
            v->value = word; // a long is widened with its sign
        }
    }
    zo_filechunck_close(file);
    if (!ok)
        vub_report("VARB", "damaged!");
    return ok ? 0 : -1;
}

// Whether a stored kind is one the machine knows: a variable number, or a literal
// or reference kind.
static int32_t vub_knownkind(int32_t kind)
{
    switch (kind) {
    case ZO_VUB_KINDINT:
    case ZO_VUB_KINDFLOAT:
    case ZO_VUB_KINDLABEL:
    case ZO_VUB_KINDSTRING:
    case ZO_VUB_KINDTHIS:
    case ZO_VUB_KINDDATALABEL:
    case ZO_VUB_KINDSTRINGENTRY:
    case ZO_VUB_KINDBYTELABEL:
    case ZO_VUB_KINDCLASS:
    case ZO_VUB_KINDCLASSLABEL:
    case ZO_VUB_KINDCLASSSTRINGENTRY:
    case ZO_VUB_KINDCLASSDATALABEL:
    case ZO_VUB_KINDCLASSBYTELABEL:
    case ZO_VUB_KINDCFUNCTION:
    case ZO_VUB_KINDVUBCLASS:
    case ZO_VUB_KINDVUBLABEL:
        return 1;
    default:
        return kind >= 0;
    }
}

// Operand k of an instruction whose value resolution takes as a call target (a native
// function's slot, a script call's class and label), never as a variable or a number.
static int32_t vub_calltarget(const zo_tvubinstruction *ins, int32_t k)
{
    return (ins->id == ZO_VUBID_callcfunction && k == 0) ||
           (ins->id == ZO_VUBID_callvubfunction && k <= 1);
}

// One stored operand. Resolution recomputes the address of every operand named by text
// (variables by their name, whatever number the writer gave them; labels and table
// entries from their number, checked here) and keeps a number's operand as stored, so
// a number must be a plain literal: never a variable, a member base or a call target.
// A variable's stored number is not checked against the table: the writer's runtime
// numbered it, and resolution finds it again by its text (an operand without text
// becomes the integer 0).
static int32_t vub_checkoperand(const zo_tvub *c, const zo_tvubinstruction *ins, int32_t k)
{
    const zo_tvuboperand *op = &ins->operands[k];
    const char *text = zo_stringarray_getstring(c->operandtext, op->text);
    if (!text)
        text = "";
    int32_t v = op->ivalue;
    if (!vub_knownkind(op->kind))
        return -1;
    if (zo_vub_isnumbertext(text)) {
        if ((op->kind != ZO_VUB_KINDINT && op->kind != ZO_VUB_KINDFLOAT) ||
            op->membertype != ZO_VUB_MEMBERNONE || vub_calltarget(ins, k))
            return -1;
    } else if (op->kind >= 0 && vub_calltarget(ins, k)) {
        return -1; // a call target is never a variable
    }
    switch (op->kind) {
    case ZO_VUB_KINDINT:
        // a register number written as a literal lies in the register range
        if (k == 0 && (ins->id == ZO_VUBID_pushreg || ins->id == ZO_VUBID_popreg ||
                       ins->id == ZO_VUBID_setreg))
            return (uint32_t)v < ZO_VUB_NBREGISTER ? 0 : -1;
        return 0;
    case ZO_VUB_KINDLABEL:
        return v < 0 || v > c->nbinstruction ? -1 : 0;
    case ZO_VUB_KINDSTRINGENTRY:
        return v < 0 || v >= c->nbstringentry ? -1 : 0;
    case ZO_VUB_KINDDATALABEL:
        return v < 0 || v >= c->nbdatalabel ? -1 : 0;
    case ZO_VUB_KINDBYTELABEL:
        return v < 0 || v >= c->nbbytelabel ? -1 : 0;
    default:
        return 0;
    }
}

// Stored kinds are kept on load and only their addresses recomputed, so the numbers
// they carry must name entries of the class's own tables, and every operand must be
// one that resolution settles (vub_checkoperand).
static int32_t vub_checkreferences(const zo_tvub *c)
{
    for (int32_t e = 0; e < c->nblabel; e++)
        if (c->label[e].instruction < 0 || c->label[e].instruction > c->nbinstruction)
            return -1;
    for (int32_t e = 0; e < c->nbstringentry; e++)
        if (c->stringoffset[e] < 0 || c->stringoffset[e] >= c->stringdatasize)
            return -1;
    for (int32_t e = 0; e < c->nbdatalabel; e++)
        if (c->datalabelcell[e] < 0 || c->datalabelcell[e] > c->nbdatacell)
            return -1;
    for (int32_t e = 0; e < c->nbbytelabel; e++)
        if (c->byteoffset[e] < 0 || c->byteoffset[e] > c->bytedatasize)
            return -1;
    for (int32_t i = 0; i < c->nbinstruction; i++) {
        const zo_tvubinstruction *ins = &c->instruction[i];
        for (int32_t k = 0; k < ins->nboperand; k++)
            if (vub_checkoperand(c, ins, k) != 0)
                return -1;
    }
    return 0;
}

static int32_t vub_readtables(int32_t file, int32_t size, zo_tvub *c)
{
    int32_t n = 0;
    if (vub_readcount(file, size, "NTBS", &n) != 0 ||
        vub_readtable(file, size, "TABS", n, &c->stringname, &c->nbstringentry, &c->stringoffset) !=
            0 ||
        vub_readcount(file, size, "NDTS", &n) != 0 ||
        vub_readbytes(file, size, "DATS", n, &c->stringdatasize, &c->stringdata) != 0 ||
        vub_readcount(file, size, "NTAB", &n) != 0 ||
        vub_readtable(file, size, "TABL", n, &c->datalabelname, &c->nbdatalabel,
                      &c->datalabelcell) != 0 ||
        vub_readdatacells(file, size, c) != 0 || vub_readcount(file, size, "NTBB", &n) != 0 ||
        vub_readtable(file, size, "TABB", n, &c->bytelabelname, &c->nbbytelabel, &c->byteoffset) !=
            0 ||
        vub_readcount(file, size, "NDTB", &n) != 0 ||
        vub_readbytes(file, size, "DATB", n, &c->bytedatasize, &c->bytedata) != 0)
        return -1;
    return 0;
}

// The two stack capacities (NSTK twice); a missing second one is reported as NSTD.
static int32_t vub_readstacks(int32_t file, int32_t size)
{
    int32_t callsize = 0, datasize = 0;
    if (vub_open(file, size, "NSTK", "NSTK", 0) != 0)
        return -1;
    int32_t r = vub_readint(file, &callsize);
    int32_t next = zo_filechunck_close(file);
    if (vub_open(file, size, "NSTK", "NSTD", next) != 0)
        return -1;
    r |= vub_readint(file, &datasize);
    zo_filechunck_close(file);
    if (r != 0 || callsize < 0 || datasize < 0) {
        vub_report("NSTK", "damaged!");
        return -1;
    }
    // growing keeps the entries a running script has on the stacks
    zo_vub_growstacks(callsize < VUB_MAXSTACK ? callsize : VUB_MAXSTACK,
                      datasize < VUB_MAXSTACK ? datasize : VUB_MAXSTACK);
    return 0;
}

// GSRC, when present: the source document of its ETXT chunk. An empty chunk, a
// document that cannot be read or one without lines leaves the class without source.
static void vub_readsource(int32_t file, int32_t size, zo_tvub *c)
{
    if (zo_filechunck_openread(file, size, "GSRC", 0) < 0)
        return;
    int64_t payload = 0;
    if (zo_filechunck_openread(file, size, "ETXT", 0) >= 0) {
        payload = vub_left(file);
        zo_filechunck_close(file);
    }
    if (payload > 0)
        c->source = zo_winbox_texteditorloadchunck(file, size, 0);
    zo_filechunck_close(file);
    if (c->source && zo_winbox_texteditorgetnbline(c->source) == 0) {
        zo_winbox_texteditorfree(c->source);
        c->source = nullptr;
    }
}

static void vub_discard(zo_tvub *c)
{
    zo_vub_freeclassdata(c);
    zo_mem_deallocdebug(c, __FILE__, __LINE__);
}

// Reads the class of the open VUBX chunk. VUB_READ: a new class in *out, loaded;
// VUB_FOUND: a class of that name was loaded already (one more holder); VUB_SKIPPED:
// a version out of range; VUB_FAILED: a missing or damaged chunk, nothing kept.
// filename, when known, names the module in the refusal of a damaged class.
static int32_t vub_readclass(int32_t file, int32_t size, zo_tvub **out, const char *filename)
{
    *out = nullptr;
    int32_t version = 0;
    if (vub_open(file, size, "VERS", "VERS", 0) != 0)
        return VUB_FAILED;
    vub_readint(file, &version);
    zo_filechunck_close(file);

    zo_tvub *c = zo_vub_newclass("");
    if (vub_open(file, size, "CLAS", "CLAS", 0) != 0) {
        vub_discard(c);
        return VUB_FAILED;
    }
    // a fixed 512-byte field before the packed names
    int32_t packed = version >= ZO_VUB_PACKEDNAMEVERSION;
    if (vub_left(file) >= (packed ? 4 : ZO_VUB_NAMESIZE)) {
        if (packed)
            zo_filechunck_readpackedstring(file, c->name);
        else
            zo_filechunck_readstring(file, c->name);
    }
    c->name[ZO_VUB_NAMESIZE - 1] = 0;
    zo_filechunck_close(file);
    if (!c->name[0]) {
        vub_report("CLAS", "damaged!");
        vub_discard(c);
        return VUB_FAILED;
    }

    zo_tvub *loaded = zo_vub_getnamedclass(c->name);
    if (loaded) {
        vub_discard(c);
        loaded->refcount++;
        *out = loaded;
        return VUB_FOUND;
    }
    if (version < ZO_VUB_OLDESTVERSION || version > ZO_VUB_VERSION) {
        char text[ZO_STR_SIZE];
        zo_str_copy(text, "zo_vub_loadchunck() error: wrong version found, class: ");
        zo_str_append(text, c->name);
        zo_vub_error("Internal error", text, 0);
        vub_discard(c);
        return VUB_SKIPPED;
    }

    vub_pendingvariables pending;
    if (vub_readstacks(file, size) != 0 || vub_readlabels(file, size, c) != 0 ||
        vub_readinstructions(file, size, c) != 0 || vub_readoperandtext(file, size, c) != 0 ||
        vub_readtables(file, size, c) != 0 || vub_readvariables(file, size, &pending) != 0) {
        vub_discard(c);
        return VUB_FAILED;
    }
    if (vub_checkreferences(c) != 0) {
        vub_report("VUBX", "damaged!");
        char what[ZO_STR_SIZE];
        zo_str_copy(what, "damaged operand in class ");
        zo_str_append(what, c->name);
        zo_str_append(what, ", module refused");
        zo_sys_loaderror(filename ? "zo_vub_load" : "zo_vub_loadchunck", filename ? filename : "",
                         what);
        vub_discard(c);
        return VUB_FAILED;
    }
    vub_readsource(file, size, c);

    zo_tvubcontainer *g = ptr_tvubcontainer;
    for (int32_t i = 0; i < pending.count; i++)
        zo_vub_addvariable(c, zo_stringarray_getstring(pending.names, i), pending.cells[i].type,
                           pending.cells[i].value);
    zo_tvub **cell = (zo_tvub **)zo_array_insertcelldebug(&g->nbclass, (void **)&g->classes,
                                                          (int32_t)sizeof(zo_tvub *), g->nbclass,
                                                          __FILE__, __LINE__);
    *cell = c;
    zo_vub_compilestockparam(c);
    c->flags |= ZO_VUB_CLASSIFIED;
    *out = c;
    return VUB_READ;
}

static zo_tvub *vub_loadchunck(int32_t file, int32_t size, int32_t start, const char *filename)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    int32_t group = zo_vub_newlinkgroup();
    zo_vub_createregisters();
    zo_tvub *result = nullptr;
    int32_t search = start;
    while (zo_filechunck_openread(file, size, "VUBX", search) >= 0) {
        zo_tvub *c = nullptr;
        int32_t status = vub_readclass(file, size, &c, filename);
        search = zo_filechunck_close(file);
        if (status == VUB_FAILED)
            break;
        if (status == VUB_SKIPPED)
            continue;
        if (!result)
            result = c;
        zo_vub_linkgroupadd(group, c);
    }
    if (g->nbclass == 0)
        zo_vub_releaseifempty();
    if (result)
        zo_vub_compilesetreferenceall();
    if (g->links[group].nbclass == 0)
        zo_vub_deletelinkgroup(group);
    return result;
}

zo_tvub *zo_vub_loadchunck(int32_t file, int32_t size, int32_t start)
{
    return vub_loadchunck(file, size, start, nullptr);
}

// A .vuz is a pack file around a .vux; it is unpacked once, never again inside.
// outer: the packed file's name when filename is what was unpacked from it.
static zo_tvub *vub_load(const char *filename, const char *outer)
{
    int32_t size = zo_file_getsize(filename);
    if (size <= 0)
        return nullptr;
    int32_t h = -1;
    zo_file_open(filename, &h, 1);
    if (h < 0)
        return nullptr;
    zo_tvub *c = vub_loadchunck(h, size, 0, outer ? outer : filename);
    if (c || outer) {
        zo_file_close(h);
        return c;
    }
    uint8_t *bytes = (uint8_t *)zo_mem_allocdebug(size, __FILE__, __LINE__);
    zo_file_seek(h, 0, 0);
    int32_t got = zo_file_read(h, bytes, size);
    zo_file_close(h);
    char name[ZO_STR_SIZE];
    zo_sys_getfiletmp(name);
    zo_filememory_directinstall(name, bytes, got > 0 ? got : 0);
    zo_mem_deallocdebug(bytes, __FILE__, __LINE__);
    void *data = nullptr;
    int32_t unpacked = 0;
    zo_packfile_load(name, nullptr, &data, &unpacked);
    zo_filememory_uninstall(name);
    if (unpacked != 0 && data) {
        zo_filememory_directinstall(name, data, unpacked);
        c = vub_load(name, filename);
        zo_filememory_uninstall(name);
    }
    zo_mem_deallocdebug(data, __FILE__, __LINE__);
    return c;
}

zo_tvub *zo_vub_load(const char *filename)
{
    return vub_load(filename, nullptr);
}

zo_tvub *zo_vub_compile(const char *filename)
{
    zo_tvub *script = zo_vub_load(filename);
    if (script)
        return script;
    // not a compiled module: the file is source text for the compiler, which owns the
    // document from here on
    zo_ttexteditor *source = zo_winbox_texteditorloadtxt(filename);
    if (!source)
        return nullptr;
    zo_vub_precompile(source);
    return zo_vub_finishprecompilation();
}

// ---------------------------------------------------------------------------
// Script forms

static const char vub_loadsource[] = "zo_vub";

static int32_t vub_saveallbyname(const char *filename)
{
    int32_t h = -1;
    zo_file_openreplace(filename, &h);
    if (h < 0)
        return -1;
    vub_saveall(h);
    zo_file_close(h);
    return 0;
}

static int32_t vub_saveallchunck(int32_t file)
{
    vub_saveall(file);
    return 0;
}

// Row: X(script name, native operation, argument kinds)
// clang-format off
#define ZO_VUB_LOADSCRIPT(X)                                                                       \
    X(compile, zo_vub_compile, "t")                                                                \
    X(load, zo_vub_load, "t")                                                                      \
    X(loadchunck, zo_vub_loadchunck, "iii")                                                        \
    X(save, zo_vub_save, "pt")                                                                     \
    X(savechunck, zo_vub_savechunck, "pi")                                                         \
    X(saveall, vub_saveallbyname, "t")                                                             \
    X(saveallchunck, vub_saveallchunck, "i")
// clang-format on

// The wrappers; the runtime's registration table (zo_vub_registry.cpp) lists them.
#define GEN_ZO_GVUB_LOAD(name, fn, kinds)                                                          \
    ZO_VUBWRAP_DEFINE(vubload, vub_loadsource, name, fn, kinds)                                    \
    decltype(zo_vubw_vubload_##name::call()) zo_gvub_##name()                                      \
    {                                                                                              \
        return zo_vubw_vubload_##name::call();                                                     \
    }
ZO_VUB_LOADSCRIPT(GEN_ZO_GVUB_LOAD)
#undef GEN_ZO_GVUB_LOAD
