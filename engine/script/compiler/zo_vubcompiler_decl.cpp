// Declaration directives: defines, constants, enums, record types and their members,
// templates, the class name and include. They fill the compiler's declaration tables.
#include "engine/script/compiler/zo_vubcompiler.h"

#include <cstring>

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_vubline.h"
#include "engine/kernel/zo_mem.h"
#include "engine/script/zo_vub.h"

// Runs the directives that declare names, types and templates, turning their lines into entries in
// the tables of ptr_tvubcompilestate, or of ptr_tvubcontainer for constants. Handlers return 1, or
// report through cl_fail and return 0. State carries over between calls: enum sets inenum and type
// sets opentype, a dim line is routed by inenum to cl_enummember or cl_typemember, and endenum or
// endtype closes the block. Enum members and member sizes are stored as ordinary defines. The
// template handler reads on by itself, taking lines from the source up to the matching
// endtemplate.
static int32_t cl_fail(const char *message, int32_t linenumber, const char *line)
{
    zo_vub_compileerror(message, linenumber, line);
    return 0;
}

static zo_tstringarray *cl_table(zo_tstringarray **table)
{
    if (!*table)
        *table = zo_stringarray_new();
    return *table;
}

// Tables are created by their first insertion, so a null table simply means that nothing has been
// declared yet and answers -1, like an unknown name.
static int32_t cl_find(zo_tstringarray *table, const char *name)
{
    return table ? zo_stringarray_getstringindex(table, name) : -1;
}

// Returns a heap copy with its terminator; the record that stores the pointer owns it.
static char *cl_copytext(const char *text)
{
    int32_t n = zo_str_getsize(text) + 1;
    char *copy = (char *)zo_mem_allocdebug(n, __FILE__, __LINE__);
    std::memcpy(copy, text, (size_t)n);
    return copy;
}

// Names and values live in two separate tables that share an index, so both must grow together
// here and shrink together in zo_vub_compileundefine.
static void cl_adddefine(const char *name, const char *value)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    zo_stringarray_insertstring(cl_table(&st->definenames), name);
    char *cell =
        (char *)zo_array_insertcelldebug(&st->nbdefinevalue, (void **)&st->definevalue,
                                         ZO_VUB_NAMESIZE, st->nbdefinevalue, __FILE__, __LINE__);
    zo_str_copy(cell, value);
}

// Publishes a size as a define with decimal text: a member 'x' of 4 bytes yields 'sizeof::x' with
// the value '4'.
static void cl_addsizeof(const char *name, int32_t size)
{
    char define[ZO_VUB_NAMESIZE], value[ZO_VUB_NAMESIZE];
    zo_str_copy(define, "sizeof::");
    zo_str_append(define, name);
    zo_str_inttodec(value, size);
    cl_adddefine(define, value);
}

// Appends a type record with its name and sizeof name; answers its index.
static int32_t cl_addtype(const char *name, int32_t size)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    zo_tvubcompiletype *t = (zo_tvubcompiletype *)zo_array_insertcelldebug(
        &st->nbtype, (void **)&st->types, (int32_t)sizeof(zo_tvubcompiletype), st->nbtype, __FILE__,
        __LINE__);
    t->size = size;
    zo_stringarray_insertstring(cl_table(&st->typenames), name);
    // A type's sizeof name goes into a table of its own, not into the defines, because the size
    // still grows while members are added; the current figure is in the type record.
    char sizeofname[ZO_VUB_NAMESIZE];
    zo_str_copy(sizeofname, "sizeof::");
    zo_str_append(sizeofname, name);
    zo_stringarray_insertstring(cl_table(&st->sizeofnames), sizeofname);
    return st->nbtype - 1;
}

// Appends a member to type t at the type's current size, which grows by size.
static void cl_addmember(int32_t t, const char *name, int32_t code, int32_t size)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    zo_tvubcompiletype *type = &st->types[t];
    // The name entry points back to its owner: the user value is the type index and the user id
    // the member's position in that type. The id has to be taken before the insertion below raises
    // nbmember.
    int32_t e = zo_stringarray_insertstring(cl_table(&st->membernames), name);
    zo_stringarray_setuservalue(st->membernames, e, t);
    zo_stringarray_setuserid(st->membernames, e, type->nbmember);
    zo_tvubcompilemember *m = (zo_tvubcompilemember *)zo_array_insertcelldebug(
        &type->nbmember, (void **)&type->member, (int32_t)sizeof(zo_tvubcompilemember),
        type->nbmember, __FILE__, __LINE__);
    m->name = e;
    m->type = code;
    m->size = size;
    // Members are packed without padding. An int followed by a long gets offsets 0 and 4, and the
    // type's size becomes 12. The offset must be read before the size is increased.
    m->offset = type->size;
    type->size += size;
    cl_addsizeof(name, size);
}

// ---------------------------------------------------------------------------
// Defines

int32_t zo_vub_compiledefine(zo_tvub *script, char *line, int32_t linenumber)
{
    if (zo_vub_compilecheckinstruction(line, 2) != 0)
        return cl_fail("Error: 'define', invalid argument", linenumber, line);
    char written[ZO_VUB_NAMESIZE], name[ZO_VUB_NAMESIZE], value[ZO_VUB_NAMESIZE];
    zo_vub_getfield(written, line, 1);
    // The check yields the expanded name, and it is this form that is searched and stored.
    if (!zo_vub_compilechecknewname(script, written, name))
        return cl_fail("Error: 'define', define_name error", linenumber, line);
    if (cl_find(ptr_tvubcompilestate->definenames, name) >= 0)
        return cl_fail("Error: 'define', define_name allready defined", linenumber, line);
    zo_vub_getfield(value, line, 2);
    // The value is expanded now, so what is stored is the text as it stands at this line;
    // redefining a name used in it later does not change it.
    zo_vub_compilecheckalldefine(script, value);
    cl_adddefine(name, value);
    return 1;
}

int32_t zo_vub_compileundefine(zo_tvub *, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 1) != 0)
        return cl_fail("Error: 'undefine', invalid argument", linenumber, line);
    char name[ZO_VUB_NAMESIZE];
    // The name is taken as written. Expanding it would replace it with its own value, and the
    // lookup would miss the define.
    zo_vub_getfield(name, line, 1);
    int32_t d = cl_find(st->definenames, name);
    if (d < 0)
        return cl_fail("Error: 'undefine', define_name not defined", linenumber, line);
    // The same index is removed from names and values; deleting from just one would shift later
    // defines onto the wrong values.
    zo_stringarray_deletestring(st->definenames, d);
    if (d < st->nbdefinevalue)
        zo_array_deletecelldebug(&st->nbdefinevalue, (void **)&st->definevalue, ZO_VUB_NAMESIZE, d,
                                 __FILE__, __LINE__);
    return 1;
}

// ---------------------------------------------------------------------------
// Constants and enums

int32_t zo_vub_compileconst(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 2) != 0)
        return cl_fail("Error: 'const', invalid argument", linenumber, line);
    char written[ZO_VUB_NAMESIZE], name[ZO_VUB_NAMESIZE], kind[ZO_VUB_NAMESIZE];
    zo_vub_getfield(written, line, 1);
    // Two forms are needed: the expanded name is the one stored and compared with the existing
    // constants, while the define table is searched for the text as written, since expansion would
    // already have replaced a define's name.
    zo_str_copy(name, written);
    zo_vub_compilecheckalldefine(script, name);
    if (cl_find(ptr_tvubcontainer->constant, name) >= 0)
        return cl_fail("Error: 'const', const_name error", linenumber, line);
    if (cl_find(st->definenames, written) >= 0)
        return cl_fail("Error: 'const', const_name allready defined", linenumber, line);
    // Constants go to the container, not to the compile state. The index e is kept so that the
    // type code can be attached once it is known.
    int32_t e = zo_stringarray_insertstring(cl_table(&ptr_tvubcontainer->constant), name);
    zo_vub_getfield(kind, line, 2);
    zo_vub_compilecheckdefine(script, kind);
    zo_vub_compilechecklocal(script, kind);
    static const struct {
        const char *text;
        int32_t code;
    } kinds[] = {{"const", 0}, {"int", 0}, {"float", 1}, {"long", 2}, {"void", 2}, {"string", 2}};
    // -1 marks no match. Built-in words take 0 to 2 and declared types start at 3, so a type with
    // index 2 is stored as 5.
    int32_t code = -1;
    for (const auto &k : kinds)
        if (zo_str_cmpcase(kind, k.text) == 0)
            code = k.code;
    if (code < 0) {
        int32_t t = zo_vub_compilegettype(kind);
        if (t < 0)
            return cl_fail("Error: 'const', const_type invalid", linenumber, line);
        code = 3 + t;
    }
    zo_stringarray_setuservalue(ptr_tvubcontainer->constant, e, code);
    return 1;
}

int32_t zo_vub_compileenum(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 1) != 0)
        return cl_fail("Error: 'enum', invalid argument", linenumber, line);
    // A single flag and a single counter hold the enum state, so enums cannot nest.
    if (st->inenum)
        return cl_fail("Error: 'enum', can not be used in an 'enum'", linenumber, line);
    char value[ZO_VUB_NAMESIZE];
    zo_vub_getfield(value, line, 1);
    zo_vub_compilecheckalldefine(script, value);
    // Start value for the first member; the dim lines that follow advance it.
    st->enumvalue = zo_str_dectoint(value);
    st->inenum = 1;
    return 1;
}

int32_t zo_vub_compileendenum(zo_tvub *, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilegetnbparaminstruction(line) != 0)
        return cl_fail("Error: 'endenum', invalid argument", linenumber, line);
    if (!st->inenum)
        return cl_fail("Error: 'endenum', used without 'enum'", linenumber, line);
    st->inenum = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Types

int32_t zo_vub_compiletypedef(zo_tvub *script, char *line, int32_t linenumber)
{
    if (zo_vub_compilecheckinstruction(line, 1) != 0)
        return cl_fail("Error: 'typedef', invalid argument", linenumber, line);
    // opentype is -1 while no type block is open. A typedef adds a type of fixed size 8 with no
    // members and leaves opentype alone, so it needs no closing line.
    if (ptr_tvubcompilestate->opentype != -1)
        return cl_fail("Error: 'typedef', can not be used in an other 'type'.", linenumber, line);
    char written[ZO_VUB_NAMESIZE], name[ZO_VUB_NAMESIZE];
    zo_vub_getfield(written, line, 1);
    if (!zo_vub_compilechecknewname(script, written, name))
        return cl_fail("Error: 'typedef', type_name error", linenumber, line);
    cl_addtype(name, 8);
    return 1;
}

int32_t zo_vub_compiletype(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 2) != 0)
        return cl_fail("Error: 'type', invalid argument", linenumber, line);
    if (st->opentype != -1)
        return cl_fail("Error: 'type', can not be used in an other 'type'.", linenumber, line);
    char written[ZO_VUB_NAMESIZE], name[ZO_VUB_NAMESIZE], parent[ZO_VUB_NAMESIZE];
    zo_vub_getfield(written, line, 1);
    if (!zo_vub_compilechecknewname(script, written, name))
        return cl_fail("Error: 'type', type_name error", linenumber, line);
    // The size starts at 0 and grows with the members. The result is an index, which stays valid
    // when the types array moves.
    int32_t t = cl_addtype(name, 0);
    st->opentype = t;
    zo_vub_getfield(parent, line, 2);
    zo_vub_compilecheckdefine(script, parent);
    if (zo_str_cmpcase(parent, "nothing") == 0)
        return 1;
    int32_t p = zo_vub_compilegettype(parent);
    if (p < 0)
        return cl_fail("Error: 'type', inherited_name error", linenumber, line);
    char member[ZO_VUB_NAMESIZE];
    zo_str_copy(member, name);
    zo_str_append(member, "_@parent");
    // Inheritance is one leading member as large as the parent, so the type's own members follow
    // it. With a 12-byte parent the first own member lands at offset 12. For type 'foo' that
    // member is called 'foo_@parent'.
    cl_addmember(t, member, 3, st->types[p].size);
    return 1;
}

int32_t zo_vub_compileendtype(zo_tvub *, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilegetnbparaminstruction(line) != 0)
        return cl_fail("Error: 'endtype', invalid argument", linenumber, line);
    if (st->opentype == -1)
        return cl_fail("Error: 'endtype', used without 'type'.", linenumber, line);
    // A type closed without members gets 8 bytes, the same as a typedef, so its size is not left
    // at 0.
    if (st->types[st->opentype].size == 0)
        st->types[st->opentype].size = 8;
    st->opentype = -1;
    return 1;
}

// Member type code and size of a member's type text; 0 when the text names no type.
static int32_t cl_membertype(const char *text, int32_t *code, int32_t *size)
{
    // Member codes are finer than those of parameters. long, void and string share code 3 and are
    // told apart by size, a string taking 512 bytes inside the record.
    static const struct {
        const char *text;
        int32_t code, size;
    } types[] = {{"int", 1, 4},      {"float", 2, 4},    {"long", 3, 8},    {"void", 3, 8},
                 {"string", 3, 512}, {"int8", 4, 1},     {"uint8", 5, 1},   {"int16", 6, 2},
                 {"uint16", 7, 2},   {"int32", 8, 4},    {"uint32", 9, 4},  {"int64", 10, 8},
                 {"uint64", 11, 8},  {"float32", 12, 4}, {"float64", 13, 8}};
    for (const auto &t : types)
        if (zo_str_cmpcase(text, t.text) == 0) {
            *code = t.code;
            *size = t.size;
            return 1;
        }
    // A declared type takes 8 bytes in the record whatever its own size is. Codes from 14 up hold
    // the type index, so type 2 gives 16.
    int32_t t = zo_vub_compilegettype(text);
    if (t >= 0) {
        *code = 14 + t;
        *size = 8;
        return 1;
    }
    // Anything else must be a byte count starting with a digit, which also turns away an empty
    // text and a leading minus sign.
    if (text[0] < '0' || text[0] > '9')
        return 0;
    // The count is the size, and the code follows from it: '1' gives code 5 as for uint8, '2' or
    // '3' gives 7 as for uint16, and '100' gives 1 with a size of 100.
    int32_t n = zo_str_dectoint(text);
    *code = n < 2 ? 5 : n < 4 ? 7 : 1;
    *size = n;
    return 1;
}

// In an enum the second operand is the step to the next member, not a type. After 'enum 0', the
// lines 'dim a,1', 'dim b,2' and 'dim c,1' define a as 0, b as 1 and c as 3.
static int32_t cl_enummember(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    char written[ZO_VUB_NAMESIZE], name[ZO_VUB_NAMESIZE], value[ZO_VUB_NAMESIZE];
    zo_vub_getfield(written, line, 1);
    if (!zo_vub_compilechecknewname(script, written, name))
        return cl_fail("Error: 'dim', name error", linenumber, line);
    if (cl_find(st->definenames, name) >= 0)
        return cl_fail("Error: 'dim' name allready defined", linenumber, line);
    zo_str_inttodec(value, st->enumvalue);
    cl_adddefine(name, value);
    if (value[0] < '0' || value[0] > '9')
        return cl_fail("Error: 'dim', invalid argument 2, must be a valid type.", linenumber, line);
    // value is free for reuse, as the define holds its own copy. The counter moves after the
    // member has been defined, so the step affects the members that follow.
    zo_vub_getfield(value, line, 2);
    zo_vub_compilecheckalldefine(script, value);
    st->enumvalue += zo_str_dectoint(value);
    return 1;
}

// Needs an open type, because opentype is used directly as an index into the types.
static int32_t cl_typemember(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    char written[ZO_VUB_NAMESIZE], name[ZO_VUB_NAMESIZE], type[ZO_VUB_NAMESIZE];
    zo_vub_getfield(written, line, 1);
    if (!zo_vub_compilechecknewname(script, written, name))
        return cl_fail("Error: 'dim', name error.", linenumber, line);
    zo_vub_getfield(type, line, 2);
    zo_vub_compilecheckdefine(script, type);
    int32_t code = 0, size = 0;
    if (!cl_membertype(type, &code, &size))
        return cl_fail("Error: 'dim', invalid argument 2, must be a valid type.", linenumber, line);
    cl_addmember(st->opentype, name, code, size);
    // A type text also listed in classtypetexts is noted separately: the member name as written,
    // with the index of that class text as its user value.
    int32_t c = cl_find(st->classtypetexts, type);
    if (c >= 0) {
        int32_t e = zo_stringarray_insertstring(cl_table(&st->usedclassnames), written);
        zo_stringarray_setuservalue(st->usedclassnames, e, c);
    }
    return 1;
}

int32_t zo_vub_compiledimdeclaration(zo_tvub *script, char *line, int32_t linenumber)
{
    // The enum flag is tested first, so an enum opened inside a type block takes the dim lines
    // until endenum.
    if (ptr_tvubcompilestate->inenum)
        return cl_enummember(script, line, linenumber);
    return cl_typemember(script, line, linenumber);
}

// ---------------------------------------------------------------------------
// Templates

static void cl_templateline(zo_tvubcompiletemplate *t, const char *text)
{
    char **cell = (char **)zo_array_insertcelldebug(
        &t->nbline, (void **)&t->lines, (int32_t)sizeof(char *), t->nbline, __FILE__, __LINE__);
    *cell = cl_copytext(text);
}

int32_t zo_vub_compiletemplate(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    int32_t n = zo_vub_compilegetnbparaminstruction(line);
    if (n < 2)
        return cl_fail("Error: 'template', invalid argument", linenumber, line);
    char written[ZO_VUB_NAMESIZE], name[ZO_VUB_NAMESIZE], first[ZO_VUB_NAMESIZE];
    zo_vub_getfield(written, line, 1);
    zo_vub_getfield(first, line, 2);
    zo_str_copy(name, written);
    zo_vub_compilecheckalldefine(script, name);
    // the record is reached through its index: reading lines may move nothing, but
    // keep no pointer across the array's growth
    int32_t index = st->nbtemplate;
    zo_tvubcompiletemplate *t = (zo_tvubcompiletemplate *)zo_array_insertcelldebug(
        &st->nbtemplate, (void **)&st->templates, (int32_t)sizeof(zo_tvubcompiletemplate), index,
        __FILE__, __LINE__);
    t->line = cl_copytext(line);
    // Number of template parameters, the name not counted: 'template t,a,b' has three operands and
    // gives 2, while 'template t,nothing' gives 0.
    t->value = zo_str_cmpcase(first, "nothing") == 0 ? 0 : n - 1;
    zo_stringarray_insertstring(cl_table(&st->templatenames), name);
    char header[ZO_VUB_NAMESIZE];
    zo_str_copy(header, "template ");
    zo_str_append(header, written);
    cl_templateline(t, header);

    // Counts open templates so that nested ones stay part of the body. Two openings followed by
    // two endings run 1, 2, 1, 0, and the collection stops at 0.
    int32_t depth = 1;
    char text[ZO_VUB_NAMESIZE], word[ZO_VUB_NAMESIZE];
    for (;;) {
        int32_t read = zo_vub_compilereadvirtualline(st->source, text, &st->nextline);
        // The source ended inside the template. The error is placed at the current line counter,
        // where reading stopped, and there is no line text to show.
        if (read < 0)
            return cl_fail("Error: 'template', 'endtemplate' instruction missing", st->linecounter,
                           nullptr);
        // A result of 0 is the case that counts as a source line: it is copied to the script's
        // source text, if there is one, and advances both counters. Lines with a positive result
        // are collected without being counted.
        if (read == 0) {
            if (script->source)
                zo_winbox_texteditorinsertline(script->source, text, 0, 0, -1);
            st->linecounter++;
            st->totalline++;
        }
        // Cleared so that the keyword of the previous line cannot carry over when a line has no
        // first field.
        word[0] = 0;
        zo_vub_getfield(word, text, 0);
        zo_vub_compilecheckalldefine(script, word);
        if (zo_str_cmpcase(word, "template") == 0) {
            depth++;
        } else if (zo_str_cmpcase(word, "endtemplate") == 0) {
            if (zo_vub_compilegetnbparaminstruction(text) != 0)
                return cl_fail("Error: 'endtemplate', invalid argument", linenumber, text);
            // The closing line itself is not stored, whereas the endtemplate of a nested template
            // falls through and is.
            if (--depth == 0)
                return 1;
        }
        // The text is stored as read; just the copy of its first word was expanded, to recognise
        // the keywords.
        cl_templateline(&st->templates[index], text);
    }
}

// Matching endings are consumed by zo_vub_compiletemplate while it reads, so one that arrives here
// has no opening line.
int32_t zo_vub_compileendtemplate(zo_tvub *, char *line, int32_t linenumber)
{
    return cl_fail("Error: 'endtemplate', 'template' instruction missing", linenumber, line);
}

// Conditional-compilation lines are consumed by the driver while it reads; one that
// reaches a handler means the driver let it through.
#define CL_CONDITIONALS(X) X(ifdef) X(ifndef) X(elsedef) X(enddef)
// Builds one handler per keyword; the stringised name puts the keyword into the message, as in
// 'ifdef', internal error.
#define GEN_CL_CONDITIONAL(name)                                                                   \
    int32_t zo_vub_compile##name(zo_tvub *, char *line, int32_t linenumber)                        \
    {                                                                                              \
        return cl_fail("Error: '" #name "', internal error", linenumber, line);                    \
    }
CL_CONDITIONALS(GEN_CL_CONDITIONAL)
#undef GEN_CL_CONDITIONAL
#undef CL_CONDITIONALS

// ---------------------------------------------------------------------------
// Class name and include

int32_t zo_vub_compileclass(zo_tvub *script, char *line, int32_t linenumber)
{
    if (zo_vub_compilecheckinstruction(line, 1) != 0)
        return cl_fail("Error: 'class', invalid argument", linenumber, line);
    char written[ZO_VUB_NAMESIZE], name[ZO_VUB_NAMESIZE];
    zo_vub_getfield(written, line, 1);
    zo_tvub *loaded = zo_vub_getnamedclass(written);
    // Finding the script itself under this name is no conflict; another loaded class is.
    if (loaded && loaded != script)
        return cl_fail("Error: 'class', an other class with same name allready in memory.",
                       linenumber, line);
    zo_str_copy(name, written);
    zo_vub_compilecheckalldefine(script, name);
    // Compared with the name the script has now, so repeating the class line with the same name is
    // an error.
    if (zo_str_cmpcase(name, script->name) == 0)
        return cl_fail("Error: 'class', class allready defined.", linenumber, line);
    zo_str_copy(script->name, name);
    // Makes the class name usable as a reference to itself: 'class foo' queues the line 'define
    // foo::self,this', which adds the define when it is compiled like a written one.
    char self[ZO_VUB_NAMESIZE];
    zo_str_copy(self, "define ");
    zo_str_append(self, name);
    zo_str_append(self, "::self,this");
    zo_vub_compilepushmacroinstruction(self);
    return 1;
}

// Checks the operand count and nothing more; no file is opened and no table changes in this
// handler.
int32_t zo_vub_compileinclude(zo_tvub *, char *line, int32_t linenumber)
{
    if (zo_vub_compilecheckinstruction(line, 1) != 0)
        return cl_fail("Error: 'include', invalid argument", linenumber, line);
    return 1;
}
