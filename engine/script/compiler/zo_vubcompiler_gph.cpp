// Precompiled headers (.gph): the declarations a compilation added to the compiler's
// tables, saved as a GPCH chunk file and appended to the tables again by a later load.
// Layout: GPCH { VERS DEFI TMPL CONS FUNC TYPE CLST CLSL }, int32 little-endian
// numbers, texts as (length + 1, bytes with the terminator).
#include "engine/script/compiler/zo_vubcompiler.h"

#include <cstring>

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_mem.h"
#include "engine/script/zo_vub.h"

// The numbers decide how a file is read. A 5715 file has the extra member text and the extra type
// integer but no CLST chunk; a 5972 file has CLST and still the extra type integer; from 5973 on
// the layout is the one written here.
enum {
    GPH_VERSION = 6400,    // written
    GPH_OLDEST = 5715,     // oldest layout read
    GPH_MEMBERTEXT = 5970, // below: each member carries one more text
    GPH_CLASSTYPES = 5971, // from here on: CLST chunk
    GPH_TYPEWORD = 5973,   // below: each type carries one more integer
};

// ---------------------------------------------------------------------------
// Saving

static void gph_writetext(int32_t file, const char *text)
{
    // The stored length counts the terminator: "abc" is written as 4 followed by 4 bytes, and an
    // empty text as 1 followed by a zero byte. A length below 1 is therefore a sign of damage to
    // the reader.
    int32_t n = zo_str_getsize(text) + 1;
    zo_filechunck_writeint(file, n);
    zo_filechunck_write(file, text, n);
}

// Tables are created on first use, so a missing one counts as empty.
static int32_t gph_count(zo_tstringarray *table)
{
    return table ? zo_stringarray_getnbstring(table) : 0;
}

// Entries from mark to the end of a table, as count then (name, extra) each.
static void gph_writenames(int32_t file, const char *tag, zo_tstringarray *table, int32_t mark,
                           void (*extra)(int32_t file, int32_t index))
{
    int32_t n = gph_count(table);
    // The mark separates entries present earlier from those to be saved. If the table is now
    // shorter than its mark, the chunk is written with a count of 0 instead of a negative one.
    if (mark > n)
        mark = n;
    zo_filechunck_openwrite(file, tag);
    zo_filechunck_writeint(file, n - mark);
    for (int32_t i = mark; i < n; i++) {
        gph_writetext(file, zo_stringarray_getstring(table, i));
        // The callback gets the index in the whole table, not the one counted from the mark,
        // because it reads arrays that run parallel to the table.
        extra(file, i);
    }
    zo_filechunck_close(file);
}

static void gph_definevalue(int32_t file, int32_t i)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    // Names and values live in separate arrays. A name without a value still writes an empty text,
    // because the reader expects exactly two texts per entry.
    gph_writetext(file, i < st->nbdefinevalue ? st->definevalue[i] : "");
}

static void gph_constantkind(int32_t file, int32_t i)
{
    zo_filechunck_writeint(file, zo_stringarray_getuservalue(ptr_tvubcontainer->constant, i));
}

static void gph_classtypetext(int32_t file, int32_t i)
{
    zo_tstringarray *texts = ptr_tvubcompilestate->classtypetexts;
    // Writes a text even when the second table is shorter, so that names and texts stay paired in
    // the file.
    gph_writetext(file, i < gph_count(texts) ? zo_stringarray_getstring(texts, i) : "");
}

static void gph_usedclass(int32_t file, int32_t i)
{
    // This is the index in classtypetexts that was stored when the variable was declared.
    zo_filechunck_writeint(file,
                           zo_stringarray_getuservalue(ptr_tvubcompilestate->usedclassnames, i));
}

static const char *gph_name(zo_tstringarray *table, int32_t i)
{
    // Falls back to an empty text when a record has no name, so each record still writes its full
    // set of fields.
    const char *s = table && i < gph_count(table) ? zo_stringarray_getstring(table, i) : nullptr;
    return s ? s : "";
}

// Writes what was added after the marks, chunk by chunk. The order of fields within an entry is a
// contract with the gph_load functions below: a change on one side needs the same change on the
// other, and a new version number if older files are still to be read.
void zo_vub_saveprecompiledheader(const char *name)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    // the new header replaces the old file whole at the close
    int32_t file = -1;
    zo_file_openreplace(name, &file);
    // A file that can't be opened ends the save without a message, and the caller gets no result
    // to test.
    if (file < 0)
        return;
    // Stays open around all the other chunks and is closed last, just before the file.
    zo_filechunck_openwrite(file, "GPCH");

    zo_filechunck_openwrite(file, "VERS");
    zo_filechunck_writeint(file, GPH_VERSION);
    zo_filechunck_close(file);

    gph_writenames(file, "DEFI", st->definenames, st->definemark, gph_definevalue);

    zo_filechunck_openwrite(file, "TMPL");
    int32_t from = st->templatemark < st->nbtemplate ? st->templatemark : st->nbtemplate;
    zo_filechunck_writeint(file, st->nbtemplate - from);
    for (int32_t i = from; i < st->nbtemplate; i++) {
        const zo_tvubcompiletemplate &t = st->templates[i];
        gph_writetext(file, gph_name(st->templatenames, i));
        gph_writetext(file, t.line ? t.line : "");
        zo_filechunck_writeint(file, t.value);
        // The line count goes ahead of the lines, so the reader can check it against the bytes
        // left before it starts on them.
        zo_filechunck_writeint(file, t.nbline);
        for (int32_t k = 0; k < t.nbline; k++)
            gph_writetext(file, t.lines[k]);
    }
    zo_filechunck_close(file);

    gph_writenames(file, "CONS", ptr_tvubcontainer->constant, st->constantmark, gph_constantkind);

    zo_filechunck_openwrite(file, "FUNC");
    from = st->functionmark < st->nbfunction ? st->functionmark : st->nbfunction;
    zo_filechunck_writeint(file, st->nbfunction - from);
    for (int32_t i = from; i < st->nbfunction; i++) {
        const zo_tvubcompilefunction &f = st->functions[i];
        zo_filechunck_writeint(file, f.kind);
        gph_writetext(file, gph_name(st->functionnames, i));
        gph_writetext(file, f.signature ? f.signature : "");
        zo_filechunck_writeint(file, f.nbparam);
        // Each parameter is a pair of integers: three parameters write the count 3 and then 6
        // integers, 24 bytes.
        for (int32_t k = 0; k < 2 * f.nbparam; k++)
            zo_filechunck_writeint(file, f.param[k]);
    }
    zo_filechunck_close(file);

    zo_filechunck_openwrite(file, "TYPE");
    from = st->typemark < st->nbtype ? st->typemark : st->nbtype;
    zo_filechunck_writeint(file, st->nbtype - from);
    for (int32_t i = from; i < st->nbtype; i++) {
        const zo_tvubcompiletype &t = st->types[i];
        gph_writetext(file, gph_name(st->typenames, i));
        zo_filechunck_writeint(file, t.size);
        zo_filechunck_writeint(file, t.nbmember);
        for (int32_t k = 0; k < t.nbmember; k++) {
            const zo_tvubcompilemember &m = t.member[k];
            // m.name is an index in membernames and means nothing to another compilation, so the
            // text itself is saved. The loader inserts it again and stores the new index.
            gph_writetext(file, gph_name(st->membernames, m.name));
            zo_filechunck_writeint(file, m.type);
            zo_filechunck_writeint(file, m.size);
            zo_filechunck_writeint(file, m.offset);
        }
    }
    zo_filechunck_close(file);

    gph_writenames(file, "CLST", st->classtypenames, st->classtypemark, gph_classtypetext);
    gph_writenames(file, "CLSL", st->usedclassnames, st->usedclassmark, gph_usedclass);

    zo_filechunck_close(file);
    zo_file_close(file);
}

// ---------------------------------------------------------------------------
// Loading: every read is bounded by the open chunk; a damaged entry ends its chunk.

static int64_t gph_left(int32_t file)
{
    // Bytes from the read position to the end of the innermost open chunk. Subtracting in 64 bits
    // keeps the result from wrapping, and a position past the end gives a negative number, which
    // fails every size test below.
    return (int64_t)zo_filechunck_getcurrentend(file) - zo_file_getpos(file);
}

static int32_t gph_readint(int32_t file, int32_t *value)
{
    *value = 0;
    // With fewer than four bytes left nothing is read, and the value stays at the 0 set above.
    if (gph_left(file) < 4)
        return 0;
    zo_filechunck_readint(file, value);
    return 1;
}

// A text into a 512-byte buffer; 0 when its length is out of range or past the chunk.
static int32_t gph_readtext(int32_t file, char *text)
{
    int32_t n = 0;
    text[0] = 0;
    // The length includes the terminator, so it runs from 1 to 512, the size of the callers'
    // buffers. It is checked before the bytes are read, and text is already an empty string if the
    // check fails.
    if (!gph_readint(file, &n) || n < 1 || n > ZO_VUB_NAMESIZE || gph_left(file) < n)
        return 0;
    zo_filechunck_read(file, text, n);
    // Ends the text inside the buffer even when the last byte in the file is not zero.
    text[n - 1] = 0;
    return 1;
}

// A count that entries of at least `minimum` bytes each must fit.
static int32_t gph_readcount(int32_t file, int32_t minimum, int32_t *count)
{
    // The product is formed in 64 bits: a count of 500000000 at 10 bytes would overflow 32 bits
    // and could pass the test. A refused count becomes 0, so a caller may ignore the result and
    // simply loop no times.
    if (!gph_readint(file, count) || *count < 0 || (int64_t)*count * minimum > gph_left(file)) {
        *count = 0;
        return 0;
    }
    return 1;
}

// Creates the table when the first entry arrives, so a chunk without entries leaves it as it was.
static zo_tstringarray *gph_table(zo_tstringarray **table)
{
    if (!*table)
        *table = zo_stringarray_new();
    return *table;
}

// The loaders reuse one buffer for every entry, so a text that a record keeps needs memory of its
// own.
static char *gph_copy(const char *text)
{
    int32_t n = zo_str_getsize(text) + 1;
    char *copy = (char *)zo_mem_allocdebug(n, __FILE__, __LINE__);
    std::memcpy(copy, text, (size_t)n);
    return copy;
}

static int32_t gph_open(int32_t file, int32_t size, const char *tag)
{
    return zo_filechunck_openread(file, size, tag, 0) >= 0;
}

static void gph_loaddefines(int32_t file)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    int32_t n = 0;
    // The smallest entry is two empty texts, each a 4-byte length and one terminator: 2 * 5 = 10
    // bytes.
    gph_readcount(file, 10, &n);
    char name[ZO_VUB_NAMESIZE], value[ZO_VUB_NAMESIZE];
    for (int32_t i = 0; i < n; i++) {
        // Both texts are read before either is stored. A damaged entry thus adds nothing, and
        // names and values keep the same indices.
        if (!gph_readtext(file, name) || !gph_readtext(file, value))
            return;
        zo_stringarray_insertstring(gph_table(&st->definenames), name);
        // Values are fixed cells of 512 bytes, as long as the longest text gph_readtext accepts.
        char *cell = (char *)zo_array_insertcelldebug(&st->nbdefinevalue, (void **)&st->definevalue,
                                                      ZO_VUB_NAMESIZE, st->nbdefinevalue, __FILE__,
                                                      __LINE__);
        zo_str_copy(cell, value);
    }
}

static void gph_loadtemplates(int32_t file)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    int32_t n = 0;
    // Two texts and two integers make at least 5 + 5 + 4 + 4 = 18 bytes. The lines of a template
    // come on top, at 5 bytes or more each.
    gph_readcount(file, 18, &n);
    char name[ZO_VUB_NAMESIZE], text[ZO_VUB_NAMESIZE];
    for (int32_t i = 0; i < n; i++) {
        int32_t value = 0, nbline = 0;
        if (!gph_readtext(file, name) || !gph_readtext(file, text) || !gph_readint(file, &value) ||
            !gph_readcount(file, 5, &nbline))
            return;
        int32_t index = st->nbtemplate;
        zo_tvubcompiletemplate *t = (zo_tvubcompiletemplate *)zo_array_insertcelldebug(
            &st->nbtemplate, (void **)&st->templates, (int32_t)sizeof(zo_tvubcompiletemplate),
            index, __FILE__, __LINE__);
        t->line = gph_copy(text);
        t->value = value;
        zo_stringarray_insertstring(gph_table(&st->templatenames), name);
        for (int32_t k = 0; k < nbline; k++) {
            // The template is already in the table at this point, so a damaged line ends the chunk
            // but leaves the template with the lines read before it.
            if (!gph_readtext(file, text))
                return;
            zo_tvubcompiletemplate *r = &st->templates[index];
            char **cell = (char **)zo_array_insertcelldebug(&r->nbline, (void **)&r->lines,
                                                            (int32_t)sizeof(char *), r->nbline,
                                                            __FILE__, __LINE__);
            *cell = gph_copy(text);
        }
    }
}

static void gph_loadconstants(int32_t file)
{
    int32_t n = 0;
    // An empty name and the kind take 5 + 4 = 9 bytes.
    gph_readcount(file, 9, &n);
    char name[ZO_VUB_NAMESIZE];
    for (int32_t i = 0; i < n; i++) {
        int32_t kind = 0;
        if (!gph_readtext(file, name) || !gph_readint(file, &kind))
            return;
        zo_tstringarray *t = gph_table(&ptr_tvubcontainer->constant);
        zo_stringarray_setuservalue(t, zo_stringarray_insertstring(t, name), kind);
    }
}

static void gph_loadfunctions(int32_t file)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    int32_t n = 0;
    // The minimum is the kind, two empty texts and the parameter count: 4 + 5 + 5 + 4 = 18 bytes.
    gph_readcount(file, 18, &n);
    char name[ZO_VUB_NAMESIZE], signature[ZO_VUB_NAMESIZE];
    for (int32_t i = 0; i < n; i++) {
        int32_t kind = 0, pairs = 0;
        if (!gph_readint(file, &kind) || !gph_readtext(file, name) ||
            !gph_readtext(file, signature) || !gph_readcount(file, 8, &pairs))
            return;
        int32_t index = st->nbfunction;
        zo_tvubcompilefunction *f = (zo_tvubcompilefunction *)zo_array_insertcelldebug(
            &st->nbfunction, (void **)&st->functions, (int32_t)sizeof(zo_tvubcompilefunction),
            index, __FILE__, __LINE__);
        f->kind = kind;
        f->signature = gph_copy(signature);
        zo_stringarray_insertstring(gph_table(&st->functionnames), name);
        if (pairs > 0) {
            // The block is added in one step with one 8-byte cell per parameter, so nbparam counts
            // pairs while the loop below fills 2 * pairs integers. The count was already checked
            // at 8 bytes a pair, so these reads stay inside the chunk.
            int32_t *cells = (int32_t *)zo_array_insertblockdebug(&f->nbparam, (void **)&f->param,
                                                                  2 * (int32_t)sizeof(int32_t), 0,
                                                                  pairs, __FILE__, __LINE__);
            for (int32_t k = 0; cells && k < 2 * pairs; k++)
                gph_readint(file, &cells[k]);
        }
    }
}

static void gph_loadtypes(int32_t file, int32_t version)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    int32_t n = 0;
    // A name, the size and the member count take at least 5 + 4 + 4 = 13 bytes. Older layouts only
    // add to that, so the bound holds for them as well.
    gph_readcount(file, 13, &n);
    char name[ZO_VUB_NAMESIZE], text[ZO_VUB_NAMESIZE];
    for (int32_t i = 0; i < n; i++) {
        int32_t size = 0, dropped = 0, nbmember = 0;
        if (!gph_readtext(file, name) || !gph_readint(file, &size))
            return;
        // Older files hold one more integer here. It has to be read to reach the member count, and
        // its value is dropped.
        if (version < GPH_TYPEWORD && !gph_readint(file, &dropped))
            return;
        if (!gph_readcount(file, 17, &nbmember))
            return;
        int32_t t = st->nbtype;
        zo_tvubcompiletype *type = (zo_tvubcompiletype *)zo_array_insertcelldebug(
            &st->nbtype, (void **)&st->types, (int32_t)sizeof(zo_tvubcompiletype), t, __FILE__,
            __LINE__);
        type->size = size;
        zo_stringarray_insertstring(gph_table(&st->typenames), name);
        // The sizeof:: name is not in the file and is rebuilt for each type. This has to happen
        // before the member loop, which reuses the name buffer.
        zo_str_copy(text, "sizeof::");
        zo_str_append(text, name);
        zo_stringarray_insertstring(gph_table(&st->sizeofnames), text);
        for (int32_t k = 0; k < nbmember; k++) {
            int32_t code = 0, msize = 0, offset = 0;
            if (!gph_readtext(file, name))
                return;
            // The extra text of older members is read only to step over it; text is not used again
            // for this type.
            if (version < GPH_MEMBERTEXT && !gph_readtext(file, text))
                return;
            if (!gph_readint(file, &code) || !gph_readint(file, &msize) ||
                !gph_readint(file, &offset))
                return;
            zo_tvubcompiletype *r = &st->types[t];
            int32_t e = zo_stringarray_insertstring(gph_table(&st->membernames), name);
            zo_stringarray_setuservalue(st->membernames, e, t);
            // The name entry points back to its member: the user value is the type index and the
            // user id the position in the type. nbmember must be read before the insertion below
            // raises it, so the first member gets 0.
            zo_stringarray_setuserid(st->membernames, e, r->nbmember);
            zo_tvubcompilemember *m = (zo_tvubcompilemember *)zo_array_insertcelldebug(
                &r->nbmember, (void **)&r->member, (int32_t)sizeof(zo_tvubcompilemember),
                r->nbmember, __FILE__, __LINE__);
            m->name = e;
            m->type = code;
            m->size = msize;
            m->offset = offset;
        }
    }
}

static void gph_loadclasstypes(int32_t file)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    int32_t n = 0;
    gph_readcount(file, 10, &n);
    char name[ZO_VUB_NAMESIZE], text[ZO_VUB_NAMESIZE];
    for (int32_t i = 0; i < n; i++) {
        if (!gph_readtext(file, name) || !gph_readtext(file, text))
            return;
        // One entry goes into each table, and only once both texts were read, so a name and its
        // type text share an index.
        zo_stringarray_insertstring(gph_table(&st->classtypenames), name);
        zo_stringarray_insertstring(gph_table(&st->classtypetexts), text);
    }
}

static void gph_loadusedclasses(int32_t file)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    int32_t n = 0;
    gph_readcount(file, 9, &n);
    char name[ZO_VUB_NAMESIZE];
    for (int32_t i = 0; i < n; i++) {
        int32_t value = 0;
        if (!gph_readtext(file, name) || !gph_readint(file, &value))
            return;
        zo_tstringarray *t = gph_table(&st->usedclassnames);
        zo_stringarray_setuservalue(t, zo_stringarray_insertstring(t, name), value);
    }
}

// Appends the saved declarations to the compiler's tables and returns 1, or 0 when the file can't
// be used. The loaders insert without looking for an existing name. Entries read before a damaged
// one stay, and the result is still 1.
int32_t zo_vub_loadprecompiledheader(const char *name)
{
    int32_t size = zo_file_getsize(name);
    if (size <= 0)
        return 0;
    int32_t file = -1;
    zo_file_open(name, &file, 1);
    if (file < 0)
        return 0;
    // Without the outer chunk only the file is closed here; the version failure below has to close
    // the chunk too.
    if (!gph_open(file, size, "GPCH")) {
        zo_file_close(file);
        return 0;
    }
    // Stays 0 when the VERS chunk is missing or too short, which is below the oldest layout and so
    // gets refused. Only this lower bound is tested, and it comes before any table is changed.
    int32_t version = 0;
    if (gph_open(file, size, "VERS")) {
        gph_readint(file, &version);
        zo_filechunck_close(file);
    }
    if (version < GPH_OLDEST) {
        zo_vub_compileerror("Internal error", 0,
                            "zo_vub_loadprecompiledheader() error: wrong version found");
        zo_filechunck_close(file);
        zo_file_close(file);
        return 0;
    }
    // TYPE has no function in the table because its loader also needs the version; the loop calls
    // it by hand for the null entry.
    struct {
        const char *tag;
        void (*load)(int32_t file);
    } const chunks[] = {
        {"DEFI", gph_loaddefines},    {"TMPL", gph_loadtemplates}, {"CONS", gph_loadconstants},
        {"FUNC", gph_loadfunctions},  {"TYPE", nullptr},           {"CLST", gph_loadclasstypes},
        {"CLSL", gph_loadusedclasses}};
    for (const auto &c : chunks) {
        if (c.load == gph_loadclasstypes && version < GPH_CLASSTYPES)
            continue;
        // A missing chunk is no error, and its tables simply gain nothing.
        if (!gph_open(file, size, c.tag))
            continue;
        if (c.load)
            c.load(file);
        else
            gph_loadtypes(file, version);
        zo_filechunck_close(file);
    }
    zo_filechunck_close(file);
    zo_file_close(file);
    return 1;
}

// ---------------------------------------------------------------------------
// Script forms

int32_t zo_gvub_saveprecompiledheader()
{
    // The result is 0 whether or not the file was written.
    char name[ZO_VUB_NAMESIZE];
    zo_vub_getargumentstring(0, name);
    zo_vub_saveprecompiledheader(name);
    return 0;
}

int32_t zo_gvub_loadprecompiledheader()
{
    char name[ZO_VUB_NAMESIZE];
    zo_vub_getargumentstring(0, name);
    // Passes on the loader's 1 or 0, so a script can tell a refused header from a loaded one.
    return zo_vub_loadprecompiledheader(name);
}
