// The assembler's services: the line reader with its pending-line stack, operand
// counting, name expansion, operand classification, and the append of an instruction
// record with its operand descriptors.
#include "engine/script/compiler/zo_vubcompiler.h"

#include <algorithm>
#include <cstring>

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_vubline.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"

static int32_t cs_isdigit(int32_t c)
{
    return c >= '0' && c <= '9';
}

static int32_t cs_lower(int32_t c)
{
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// Whether text begins with prefix, letters compared without case.
static int32_t cs_begins(const char *text, const char *prefix)
{
    for (; *prefix; text++, prefix++)
        if (cs_lower((uint8_t)*text) != cs_lower((uint8_t)*prefix))
            return 0;
    return 1;
}

static int32_t cs_equal(const char *a, const char *b)
{
    return zo_vub_compilesame(a, b);
}

// A number literal, its sign included: a negative float keeps its fraction when an
// operand is cut at its member "." ("-0.5" is a number, not "-0" and a member "5").
static int32_t cs_isnumber(const char *text)
{
    return cs_isdigit((uint8_t)text[0]) || (text[0] == '-' && cs_isdigit((uint8_t)text[1]));
}

// ---------------------------------------------------------------------------
// Lookups in the declaration tables

// Whether a lookup in the table can find nothing: no table, or none of its texts in the
// lookup index (which a lookup searches alone).
static inline bool cs_nothing(const zo_tstringarray *table)
{
    return !table || table->nbused == 0;
}

// Entry of the name in the table, -1 when absent; a missing or empty table answers at
// once, without hashing the name (most declaration tables of a program stay empty).
static int32_t cs_lookup(zo_tstringarray *table, const char *name)
{
    if (cs_nothing(table))
        return -1;
    return zo_stringarray_getstringindex(table, name);
}

int32_t zo_vub_compilegetlocal(const char *name)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (!name)
        return -1; // equal to no local's name
    // the name's first letter is folded once; locals whose first letter differs are
    // passed over without a comparison, as cs_equal would
    const int32_t first = cs_lower((uint8_t)name[0]);
    for (int32_t i = 0; i < st->nblocal; i++) {
        const char *local = st->locals[i].name;
        if (cs_lower((uint8_t)local[0]) == first && zo_str_cmpcase(local, name) == 0)
            return i;
    }
    return -1;
}

int32_t zo_vub_compilegettype(const char *name)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    int32_t t = cs_lookup(st->typenames, name);
    return t >= 0 && t < st->nbtype ? t : -1;
}

// The member named by entry e of the member table; null for none.
static const zo_tvubcompilemember *cs_member(int32_t e)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (e < 0)
        return nullptr;
    int32_t t = zo_stringarray_getuservalue(st->membernames, e);
    int32_t m = zo_stringarray_getuserid(st->membernames, e);
    if (t < 0 || t >= st->nbtype || m < 0 || m >= st->types[t].nbmember)
        return nullptr; // a header that does not hold together names nothing
    return &st->types[t].member[m];
}

const zo_tvubcompilemember *zo_vub_compilegetmember(const char *name)
{
    return cs_member(cs_lookup(ptr_tvubcompilestate->membernames, name));
}

// A name with its table hash, for a name looked up in many tables.
struct cs_name {
    const char *text; // at most 511 characters
    int32_t crc;      // zo_str_getcrccase of the text
};

static cs_name cs_makename(const char *text)
{
    return {text, (int32_t)zo_str_getcrccase(text)};
}

static int32_t cs_lookupname(zo_tstringarray *table, const cs_name &name)
{
    if (cs_nothing(table))
        return -1;
    return zo_stringarray_getstringindexcrc(table, name.text, name.crc);
}

static int32_t cs_getfunction(const char *name)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    int32_t f = cs_lookup(st->functionnames, name);
    return f >= 0 && f < st->nbfunction ? f : -1;
}

// ---------------------------------------------------------------------------
// Reading lines

void zo_vub_compilepushmacroinstruction(const char *line)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (st->nbpending == st->pendingcapacity) {
        int32_t grown = st->pendingcapacity > 0 ? st->pendingcapacity * 2 : 16;
        st->pending = (char(*)[ZO_VUB_NAMESIZE])zo_mem_reallocdebug(
            st->pending, grown * ZO_VUB_NAMESIZE, __FILE__, __LINE__);
        st->pendingcapacity = grown;
    }
    zo_vub_compilecopy(st->pending[st->nbpending++], line ? line : "");
}

// Takes the most recently pushed line; 0 when the stack is empty.
static int32_t cs_poppending(char *line)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (st->nbpending <= 0)
        return 0;
    zo_vub_compilecopy(line, st->pending[--st->nbpending]);
    return 1;
}

// Units the cleaning looks at; any other unit is copied, or dropped inside a comment.
struct cs_cleanunits {
    bool is[256];
    constexpr cs_cleanunits() : is()
    {
        const char units[] = ";/*\"'\t:";
        for (int32_t i = 0; units[i]; i++)
            is[(unsigned char)units[i]] = true;
    }
};
static constexpr cs_cleanunits cs_cleanspecial;

// Leading and trailing single colons go; then comments are dropped and tabs become
// blanks (quotes are followed through comment text too); the first single colon
// outside quotes and comments ends the statement, and what follows it is pushed to be
// read next.
static void cs_cleanline(char *line)
{
    // a line without a comment, a tab or a single colon stays as it is: quotes matter only
    // to those, a run of colons ("const::") is none, nor a '/' or '*' that starts no
    // comment (no comment has started before them)
    int32_t plain = 0;
    for (; plain < ZO_STR_SIZE - 1 && line[plain]; plain++) {
        const int32_t c = (uint8_t)line[plain];
        if (!cs_cleanspecial.is[c] || c == '*' || c == '"' || c == '\'')
            continue;
        if (c == ':' && line[plain + 1] == ':') {
            while (line[plain + 1] == ':')
                plain++;
            continue;
        }
        if (c == '/' && line[plain + 1] != '/' && line[plain + 1] != '*')
            continue;
        break; // ';', a tab, a single colon or a comment's '/'
    }
    if (plain >= ZO_STR_SIZE - 1 || !line[plain])
        return;
    if (line[0] == ':' && line[1] != ':')
        std::memmove(line, line + 1, std::strlen(line));
    int32_t n = (int32_t)std::strlen(line);
    if (n >= 2 && line[n - 1] == ':' && line[n - 2] != ':')
        line[n - 1] = 0;

    char out[ZO_STR_SIZE];
    int32_t length = 0, quote = 0, comment = 0, split = -1;
    for (int32_t i = 0; i < ZO_STR_SIZE - 1 && line[i]; i++) {
        int32_t c = (uint8_t)line[i];
        if (!cs_cleanspecial.is[c]) {
            if (!comment)
                out[length++] = (char)c;
            continue;
        }
        if (!comment) {
            if (!quote && (c == ';' || (c == '/' && (line[i + 1] == '/' || line[i + 1] == '*')))) {
                comment = 1;
                if (c == '/')
                    i++; // the comment's second character is comment text too
                continue;
            }
        } else if (c == '*' && line[i + 1] == '/') {
            comment = 0;
            i++;
            continue;
        }
        if (c == '"' || c == '\'') {
            if (!quote)
                quote = c;
            else if (quote == c)
                quote = 0;
        }
        if (comment)
            continue;
        if (c == '\t')
            c = ' ';
        if (c == ':' && !quote && split < 0 && (i == 0 || line[i - 1] != ':') && line[i + 1] != ':')
            split = length;
        out[length++] = (char)c;
    }
    out[length] = 0;
    if (split >= 0) {
        zo_vub_compilepushmacroinstruction(out + split + 1);
        out[split] = 0;
    }
    zo_vub_compilecopy(line, out);
}

int32_t zo_vub_compilereadvirtualline(zo_ttexteditor *source, char *line, int32_t *index)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    int32_t result;
    if (cs_poppending(line)) {
        result = 1;
    } else if (st->rawmode) {
        // string blocks are data: copied as they stand
        zo_str_clear(line);
        if (!source || *index >= zo_winbox_texteditorgetnbline(source))
            return -1;
        char *text = nullptr;
        zo_winbox_texteditorgetline(source, &text, nullptr, nullptr, *index);
        (*index)++;
        zo_str_copy(line, text);
        return 0;
    } else {
        zo_str_clear(line);
        if (!source || zo_vub_readwbtexteditorline(source, line, index) != 0)
            return -1;
        result = 0;
    }
    cs_cleanline(line);
    return result;
}

// ---------------------------------------------------------------------------
// Operand counts

int32_t zo_vub_compilegetnbparaminstruction(const char *line)
{
    char field[ZO_STR_SIZE];
    zo_tvubfields fields;
    zo_vub_fieldsstart(&fields, line);
    if (zo_vub_nextfield(&fields, field) < 0)
        return 0;
    int32_t n = 0;
    for (int32_t k = 1; k <= ZO_VUBCOMPILER_MAXOPERAND; k++) {
        int32_t r = zo_vub_nextfield(&fields, field);
        if (r < 0)
            break;
        if ((r & ~ZO_VUBLINE_QUOTED) != (k == 1 ? ' ' : ','))
            return -1;
        n = k;
    }
    return n;
}

int32_t zo_vub_compilecheckinstruction(const char *line, int32_t n)
{
    char field[ZO_STR_SIZE];
    zo_tvubfields fields;
    zo_vub_fieldsstart(&fields, line);
    if (zo_vub_nextfield(&fields, field) < 0)
        return -1;
    for (int32_t k = 1; k <= n; k++) {
        int32_t r = zo_vub_nextfield(&fields, field);
        if (r < 0 || (r & ~ZO_VUBLINE_QUOTED) != (k == 1 ? ' ' : ','))
            return -1;
    }
    return zo_vub_nextfield(&fields, field) < 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Name expansion

int32_t zo_vub_compilereplacedefine(char *text)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    int32_t replaced = 0;
    for (int32_t budget = ZO_VUBCOMPILER_MAXEXPANSION; budget > 0; budget--) {
        int32_t d = cs_lookup(st->definenames, text);
        if (d < 0 || d >= st->nbdefinevalue)
            break;
        zo_str_copy(text, st->definevalue[d]);
        replaced = 1;
    }
    return replaced;
}

struct cs_sizeofentry {
    const char *name;
    int32_t size;
};
static const cs_sizeofentry cs_sizeofbuiltins[] = {
    {"sizeof::var", 8},      {"sizeof::int8", 1},      {"sizeof::uint8", 1},
    {"sizeof::int16", 2},    {"sizeof::uint16", 2},    {"sizeof::int32", 4},
    {"sizeof::uint32", 4},   {"sizeof::int", 4},       {"sizeof::float", 4},
    {"sizeof::float32", 4},  {"sizeof::int64", 8},     {"sizeof::uint64", 8},
    {"sizeof::long", 8},     {"sizeof::void", 8},      {"sizeof::float64", 8},
    {"sizeof::string", 512}, {"sizeof::unicode", 1024}};

static int32_t cs_sizeofbuiltin(const char *text)
{
    if (!cs_begins(text, "sizeof::"))
        return -1;
    for (const cs_sizeofentry &b : cs_sizeofbuiltins)
        if (cs_equal(text, b.name))
            return b.size;
    return -1;
}

// Parameter type words and what they stand for.
static const char *const cs_paramwords[][2] = {
    {"rint", "int"},       {"rfloat", "float"}, {"rlong", "long"},  {"rvoid", "void"},
    {"rstring", "string"}, {"pint", "void"},    {"pfloat", "void"}, {"plong", "void"},
    {"pvoid", "void"},     {"pstring", "void"}};

// A class-type method "Type::name" becomes "Type_name" unless the whole text is a
// declared function.
static int32_t cs_classtypemethod(char *part)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    // without class types nothing is rewritten, whatever the function table holds
    if (cs_nothing(st->classtypenames))
        return 0;
    // the "::" test first: it rules out most operands without a lookup
    const char *colons = std::strstr(part, "::");
    if (!colons || colons == part || cs_getfunction(part) >= 0)
        return 0;
    char head[ZO_STR_SIZE];
    zo_str_middle(head, part, 0, (int32_t)(colons - part));
    if (cs_lookup(st->classtypenames, head) < 0)
        return 0;
    char result[ZO_STR_SIZE];
    zo_str_copy(result, head);
    zo_str_append(result, "_");
    zo_str_append(result, colons + 2);
    zo_str_copy(part, result);
    return 1;
}

// One part of an operand. full selects the whole expansion (else steps 1 to 4 only),
// first marks the part before the member ".".
// The part as a key of the declaration tables: its hash is taken at the first lookup
// that needs it and kept until the part changes.
struct cs_partkey {
    char *text;
    int32_t crc;
    bool hashed;
};

static int32_t cs_lookuppart(zo_tstringarray *table, cs_partkey &key)
{
    if (cs_nothing(table))
        return -1;
    if (!key.hashed) {
        key.crc = (int32_t)zo_str_getcrccase(key.text);
        key.hashed = true;
    }
    return zo_stringarray_getstringindexcrc(table, key.text, key.crc);
}

static int32_t cs_expandpart(zo_tvub *script, char *part, int32_t full, int32_t first)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    int32_t changed = 0;
    int32_t budget = ZO_VUBCOMPILER_MAXEXPANSION;
    cs_partkey key = {part, 0, false};
    for (;;) {
        // defines
        while (budget > 0) {
            int32_t d = cs_lookuppart(st->definenames, key);
            if (d < 0 || d >= st->nbdefinevalue)
                break;
            zo_str_copy(part, st->definevalue[d]);
            key.hashed = false;
            changed = 1;
            budget--;
        }
        if (budget > 0 && cs_classtypemethod(part)) {
            key.hashed = false;
            changed = 1;
            budget--;
            continue;
        }
        int32_t lead = cs_lower((uint8_t)part[0]);
        if (lead == 'r' || lead == 'p')
            for (const auto &w : cs_paramwords)
                if (cs_equal(part, w[0])) {
                    zo_str_copy(part, w[1]);
                    return 1;
                }
        int32_t size = cs_sizeofbuiltin(part);
        if (size >= 0) {
            zo_str_inttodec(part, size);
            return 1;
        }
        if (!full)
            return changed;

        int32_t type = cs_lookuppart(st->typenames, key);
        if (type >= 0 && type < st->nbtype) {
            zo_str_copy(part, "void");
            key.hashed = false;
            changed = 1;
        }
        int32_t t = cs_lookuppart(st->sizeofnames, key);
        if (t >= 0 && t < st->nbtype) {
            zo_str_inttodec(part, st->types[t].size);
            key.hashed = false;
            changed = 1;
        }
        if (first) {
            const zo_tvubcompilemember *m = cs_member(cs_lookuppart(st->membernames, key));
            if (m) {
                zo_str_inttodec(part, m->offset);
                key.hashed = false;
                changed = 1;
            }
        }
        if (budget <= 0)
            return changed;
        int32_t l = zo_vub_compilegetlocal(part);
        if (l >= 0 && !cs_equal(st->locals[l].name, st->locals[l].reg)) {
            zo_str_copy(part, st->locals[l].reg);
            key.hashed = false;
            st->locals[l].use++;
            changed = 1;
            budget--;
            continue;
        }
        if (script && cs_lower((uint8_t)part[0]) == 'c' && cs_equal(part, "classname")) {
            zo_str_copy(part, script->name);
            key.hashed = false;
            changed = 1;
            budget--;
            continue;
        }
        return changed;
    }
}

// Whether a part can be a builtin word of the expansion, by its first two characters: a
// parameter type word ("rint" ... "pstring"), a "sizeof::" builtin or "classname".
static inline bool cs_builtinlead(const char *part)
{
    const int32_t a = cs_lower((uint8_t)part[0]);
    if (a != 'r' && a != 'p' && a != 's' && a != 'c')
        return false;
    const int32_t b = cs_lower((uint8_t)part[1]);
    if (a == 's')
        return b == 'i';
    if (a == 'c')
        return b == 'l';
    return b == 'i' || b == 'f' || b == 'l' || b == 'v' || b == 's';
}

// Whether cs_expand leaves the text as it is, told without expanding it: no define,
// class type, declared type or member that a part could name, no local that the text
// names as a whole, and no part that can be a builtin word. False when that is not sure.
static bool cs_unchanged(const char *text, const char *dot)
{
    const zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (!cs_nothing(st->definenames) || !cs_nothing(st->classtypenames) ||
        !cs_nothing(st->typenames) || !cs_nothing(st->sizeofnames) || !cs_nothing(st->membernames))
        return false;
    if (cs_builtinlead(text) || (dot && cs_builtinlead(dot + 1)))
        return false;
    if (st->nblocal > 0) {
        if (dot)
            return false;
        int32_t l = zo_vub_compilegetlocal(text);
        if (l >= 0 && !cs_equal(st->locals[l].name, st->locals[l].reg))
            return false;
    }
    return true;
}

// Splits at the first "." unless the text is a number or a "string::" literal, expands
// each part and writes the result back.
static int32_t cs_expand(zo_tvub *script, char *text, int32_t full)
{
    const char *dot = std::strchr(text, '.');
    if (cs_unchanged(text, dot))
        return 0;
    if (cs_isdigit((uint8_t)text[0]) || cs_begins(text, "string::") || !dot)
        return cs_expandpart(script, text, full, 1);
    char one[ZO_STR_SIZE], two[ZO_STR_SIZE];
    zo_str_middle(one, text, 0, (int32_t)(dot - text));
    zo_str_copy(two, dot + 1);
    int32_t changed = cs_expandpart(script, one, full, 1);
    changed |= cs_expandpart(script, two, full, 0);
    zo_str_copy(text, one);
    zo_str_append(text, ".");
    zo_str_append(text, two);
    return changed;
}

int32_t zo_vub_compilecheckalldefine(zo_tvub *script, char *text)
{
    return cs_expand(script, text, 1);
}

int32_t zo_vub_compilecheckdefine(zo_tvub *script, char *text)
{
    return cs_expand(script, text, 0);
}

int32_t zo_vub_compilechecklocal(zo_tvub *, char *text)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    int32_t replaced = 0;
    for (int32_t budget = ZO_VUBCOMPILER_MAXEXPANSION; budget > 0; budget--) {
        int32_t l = zo_vub_compilegetlocal(text);
        if (l < 0 || cs_equal(st->locals[l].name, st->locals[l].reg))
            break;
        zo_str_copy(text, st->locals[l].reg);
        st->locals[l].use++;
        replaced = 1;
    }
    return replaced;
}

// ---------------------------------------------------------------------------
// Operand classification

// Code of a value of shared-variable type or constant kind v: 0, 1, 2 give int, float,
// address; a declared type t (v = 3 + t) gives 4 + t.
static int32_t cs_kindcode(int32_t v)
{
    return v < 0 ? ZO_VUBCOMPILER_REFINT : v + 1;
}

static int32_t cs_variablecode(const cs_name &name)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    int32_t v = cs_lookupname(g->variablename, name);
    if (v < 0 || v >= g->nbvariable)
        return ZO_VUBCOMPILER_REFUNKNOWN;
    return cs_kindcode(g->variables[v].type);
}

static int32_t cs_localcode(const char *type)
{
    if (cs_equal(type, "float"))
        return ZO_VUBCOMPILER_REFFLOAT;
    if (cs_equal(type, "long") || cs_equal(type, "void") || cs_equal(type, "string"))
        return ZO_VUBCOMPILER_REFADDRESS;
    int32_t t = zo_vub_compilegettype(type);
    if (t >= 0)
        return ZO_VUBCOMPILER_REFTYPE + t;
    return ZO_VUBCOMPILER_REFINT;
}

static int32_t cs_intable(zo_tstringarray *names, int32_t count, const cs_name &name)
{
    int32_t e = cs_lookupname(names, name);
    return e >= 0 && e < count;
}

// What the text before the member "." names; -1 for nothing.
static int32_t cs_basecode(zo_tvub *script, const cs_name &name, int32_t instruction)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    const char *base = name.text;
    if (script && cs_intable(script->labelname, script->nblabel, name))
        return ZO_VUBCOMPILER_REFINT;
    int32_t f = cs_lookupname(st->functionnames, name);
    f = f >= 0 && f < st->nbfunction ? f : -1;
    if (f >= 0 && st->functions[f].kind != ZO_VUBCOMPILER_DECLAREFUNCTION)
        return ZO_VUBCOMPILER_REFADDRESS;
    if (script && (cs_intable(script->stringname, script->nbstringentry, name) ||
                   cs_intable(script->datalabelname, script->nbdatalabel, name) ||
                   cs_intable(script->bytelabelname, script->nbbytelabel, name)))
        return ZO_VUBCOMPILER_REFADDRESS;
    // the keyword table with the hash already taken
    if (st->keywordnames ? cs_lookupname(st->keywordnames, name) >= 0
                         : zo_vub_compilergetkeyword(base) >= 0)
        return ZO_VUBCOMPILER_REFASIS;
    int32_t l = zo_vub_compilegetlocal(base);
    if (l >= 0)
        return cs_localcode(st->locals[l].type);
    int32_t code = cs_variablecode(name);
    if (code >= 0)
        return code;
    if (instruction && script) {
        char qualified[ZO_STR_SIZE];
        zo_vub_compilecopy(qualified, script->name);
        zo_vub_compileappend(qualified, "::");
        zo_vub_compileappend(qualified, base);
        code = cs_variablecode(cs_makename(qualified));
        if (code >= 0)
            return code;
    }
    if (cs_begins(base, "const::"))
        return ZO_VUBCOMPILER_REFASIS;
    if (instruction) {
        zo_tstringarray *constants = ptr_tvubcontainer->constant;
        int32_t k = cs_lookupname(constants, name);
        if (k >= 0)
            return cs_kindcode(zo_stringarray_getuservalue(constants, k));
    }
    if (cs_equal(base, "this"))
        return ZO_VUBCOMPILER_REFADDRESS;
    if (cs_sizeofbuiltin(base) >= 0)
        return ZO_VUBCOMPILER_REFINT;
    if (zo_vub_compilegettype(base) >= 0)
        return ZO_VUBCOMPILER_REFADDRESS;
    if (cs_intable(st->sizeofnames, st->nbtype, name))
        return ZO_VUBCOMPILER_REFINT;
    if (zo_vub_compilegetmember(base))
        return ZO_VUBCOMPILER_REFINT;
    return ZO_VUBCOMPILER_REFUNKNOWN;
}

// Code of a member by its type code.
static int32_t cs_membercode(int32_t type)
{
    if (type == ZO_VUB_MEMBERFLOAT || type == ZO_VUB_MEMBERFLOAT32 || type == ZO_VUB_MEMBERFLOAT64)
        return ZO_VUBCOMPILER_REFFLOAT;
    if (type == ZO_VUB_MEMBERLONGVOID)
        return ZO_VUBCOMPILER_REFADDRESS;
    if (type >= ZO_VUB_NBMEMBERTYPE)
        return type - 10; // a member of declared type t (code 14 + t): 4 + t
    return ZO_VUBCOMPILER_REFINT;
}

// The characters that make an operand an expression, kept as it is written.
struct cs_operatorunits {
    bool is[256];
    constexpr cs_operatorunits() : is()
    {
        const char units[] = "+-*/%()<>~^|&=[]{}!";
        for (int32_t i = 0; units[i]; i++)
            is[(unsigned char)units[i]] = true;
    }
};
static constexpr cs_operatorunits cs_operators;

static bool cs_hasoperator(const char *text)
{
    for (; *text; text++)
        if (cs_operators.is[(uint8_t)*text])
            return true;
    return false;
}

// zo_vub_compilecheckreference; crc, when not null, is zo_str_getcrccase of the text.
static int32_t cs_checkreference(zo_tvub *script, const char *text, int32_t instruction,
                                 const int32_t *crc)
{
    if (!text || !text[0])
        return ZO_VUBCOMPILER_REFASIS;
    if (cs_isdigit((uint8_t)text[0]))
        return std::strchr(text, '.') ? ZO_VUBCOMPILER_REFFLOAT : ZO_VUBCOMPILER_REFINT;
    if (cs_hasoperator(text))
        return ZO_VUBCOMPILER_REFASIS;
    if (cs_begins(text, "string::"))
        return ZO_VUBCOMPILER_REFADDRESS;
    const char *dot = std::strchr(text, '.');
    char cut[ZO_STR_SIZE];
    const char *base = text;
    if (dot) {
        zo_str_middle(cut, text, 0, (int32_t)(dot - text));
        base = cut;
    } else if (strnlen(text, ZO_STR_SIZE) == ZO_STR_SIZE) {
        zo_str_copy(cut, text); // the name as an engine string holds it
        base = cut;
    }
    const cs_name name = base == text && crc ? cs_name{text, *crc} : cs_makename(base);
    int32_t code = cs_basecode(script, name, instruction);
    if (code < 0 || !dot)
        return code;
    const zo_tvubcompilemember *m = zo_vub_compilegetmember(dot + 1);
    if (!m)
        return ZO_VUBCOMPILER_REFUNKNOWN;
    return cs_membercode(m->type);
}

int32_t zo_vub_compilecheckreference(zo_tvub *script, const char *text, int32_t instruction)
{
    return cs_checkreference(script, text, instruction, nullptr);
}

// ---------------------------------------------------------------------------
// Instruction records

// Removes a leading "const::" in place.
static void cs_dropconst(char *text)
{
    if (cs_begins(text, "const::"))
        std::memmove(text, text + 7, std::strlen(text + 7) + 1);
}

// Cuts a member reference at its "." and fills the descriptor's member words.
static void cs_setmember(zo_tvuboperand *op, char *text)
{
    op->membertype = 0;
    op->memberoffset = 0;
    if (cs_isnumber(text) || cs_begins(text, "string::"))
        return;
    char *dot = std::strchr(text, '.');
    if (!dot)
        return;
    *dot = 0;
    const zo_tvubcompilemember *m = zo_vub_compilegetmember(dot + 1);
    if (m) {
        op->membertype = m->type >= ZO_VUB_NBMEMBERTYPE ? ZO_VUB_MEMBERLONGVOID : m->type;
        op->memberoffset = m->offset;
    }
}

// ---------------------------------------------------------------------------
// Blocks that grow with the source
//
// The records, their descriptors and the operand texts grow with the source. Grown by
// doubling alone, each move leaves the previous block behind as a hole that the next,
// larger block cannot use, so a long source needs about twice the memory it keeps, in
// fresh pages. Once enough of the source is read, they are sized from what it made
// so far, scaled to the whole source with an eighth to spare, and cut back to what
// they hold when the compilation ends.

// The count the whole source should reach, from count made so far of which base was
// there before this step's source; 0 while too little of the source is read to tell.
static int64_t cs_projected(int64_t count, int64_t base)
{
    const zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (!st->source || count <= base)
        return 0;
    int64_t total = zo_winbox_texteditorgetnbline(st->source);
    int64_t read = st->nextline;
    if (read < 1024 || read >= total || read * 32 < total)
        return 0;
    int64_t made = count - base;
    int64_t whole = made * total / read;
    return base + whole + whole / 8;
}

// The room a block of room cells grows to for need cells: the projected count when
// there is one, at least a quarter more than before so that a source denser at its
// end still grows geometrically; doubled otherwise.
static int64_t cs_grownroom(int64_t room, int64_t need, int64_t base)
{
    int64_t projected = cs_projected(need, base);
    int64_t grown = projected > 0 ? std::max(projected, room + room / 4) : 2 * room;
    while (grown < need)
        grown *= 2;
    return grown;
}

// Appends the operand text to the class's operand names, as operand position of
// instruction index, and points the descriptor at it.
// crc, when not null, is zo_str_getcrccase of the text.
static void cs_nameoperand(zo_tvub *script, zo_tvuboperand *op, const char *text, int32_t index,
                           int32_t position, const int32_t *crc = nullptr)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (!script->operandtext)
        script->operandtext = zo_stringarray_new();
    int32_t n = zo_stringarray_getnbstring(script->operandtext);
    if (n >= st->operandtextroom && script == ptr_tvubcontainer->compiling) {
        int64_t projected = cs_projected(n + 1, st->operandtextbase);
        if (projected > n && projected <= INT32_MAX) {
            zo_stringarray_reserve(script->operandtext, (int32_t)projected);
            st->operandtextroom = (int32_t)projected;
        } else {
            st->operandtextroom = n + 256; // looked at again a little later
        }
    }
    op->text = crc ? zo_stringarray_insertstringcrc(script->operandtext, text, *crc)
                   : zo_stringarray_insertstring(script->operandtext, text);
    zo_stringarray_setuservalue(script->operandtext, op->text, index);
    zo_stringarray_setuserid(script->operandtext, op->text, position);
}

// A record appended to the class with the compile-time line counters.
// Room for one more record at the end of the class's records: the block doubles when
// full, so appending stays linear however long the source. False when the block cannot
// grow (the array's own growth is left to take the record).
static bool cs_roomforrecord(zo_tvub *script)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    bool owned = st->instructionowner == script && script->instruction &&
                 script->instruction == st->instructionblock;
    int32_t n = script->nbinstruction;
    if (owned && n < st->instructionroom)
        return true;
    const int64_t most = INT32_MAX / (int64_t)sizeof(zo_tvubinstruction);
    int64_t room = n < 128 ? 256 : cs_grownroom(n, (int64_t)n + 1, st->recordbase);
    if (room > most)
        return false;
    int32_t bytes = (int32_t)room * (int32_t)sizeof(zo_tvubinstruction);
    // a block the array sized holds its n records at its start, as a larger one does
    script->instruction =
        (zo_tvubinstruction *)(script->instruction ? zo_mem_reallocdebug(script->instruction, bytes,
                                                                         __FILE__, __LINE__)
                                                   : zo_mem_allocdebug(bytes, __FILE__, __LINE__));
    st->instructionowner = script;
    st->instructionblock = script->instruction;
    st->instructionroom = (int32_t)room;
    return true;
}

// Gives the records back the block size the array keeps for their count.
static void cs_endrecords(zo_tvub *script)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (script && st->instructionowner == script && script->instruction &&
        script->instruction == st->instructionblock && script->nbinstruction > 0)
        script->instruction = (zo_tvubinstruction *)zo_mem_reallocdebug(
            script->instruction,
            zo_array_capacity(script->nbinstruction) * (int32_t)sizeof(zo_tvubinstruction),
            __FILE__, __LINE__);
    st->instructionowner = nullptr;
    st->instructionblock = nullptr;
    st->instructionroom = 0;
}

static zo_tvubinstruction *cs_newrecord(zo_tvub *script, int32_t id)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    zo_tvubinstruction *ins;
    if (cs_roomforrecord(script)) {
        ins = &script->instruction[script->nbinstruction++];
        std::memset(ins, 0, sizeof *ins);
    } else {
        ins = (zo_tvubinstruction *)zo_array_insertcelldebug(
            &script->nbinstruction, (void **)&script->instruction,
            (int32_t)sizeof(zo_tvubinstruction), script->nbinstruction, __FILE__, __LINE__);
    }
    ins->line = st->linecounter;
    ins->sourceline = st->totalline;
    ins->exec = nullptr;
    ins->id = id;
    ins->nboperand = 0;
    ins->operands = nullptr;
    return ins;
}

// The operand texts of a record are looked up in the operand names, the label names
// and the shared variable names, the tables that grow with the source: their index
// slots are asked for as soon as the texts are read, so that the record's lookups wait
// for memory together instead of one after another. The CRC of each text is kept for
// its lookups.
static void cs_prefetchoperand(zo_tvub *script, const char *text, int32_t *crc)
{
    *crc = (int32_t)zo_str_getcrccase(text);
    zo_stringarray_prefetch(script->operandtext, *crc);
    zo_stringarray_prefetch(script->labelname, *crc);
    zo_stringarray_prefetch(ptr_tvubcontainer->variablename, *crc);
}

// Generated labels. Each label number n gives names no table has seen before: the
// label "label@n", and the operand "const::label@n" of the jumps to it, which is looked
// up as it is written, as "<class>::const::label@n" among the shared variables, and as
// "label@n" once its prefix is dropped. In the tables that grow with the source each of
// those lookups would wait for memory; the label numbers come in order, so the slots of
// the next few labels' names are asked for ahead, while earlier lines are compiled.
// While the label index is small enough to stay in the processor's caches, its slots
// need no asking.
enum { CS_LABELSAHEAD = 8, CS_LABELSLOTSCACHED = 32768 };

// The CRC register of zo_str_getcrccase after the text, from register r.
static uint32_t cs_crcfrom(uint32_t r, const char *text)
{
    for (; *text; text++) {
        uint32_t c = (uint8_t)*text;
        c = c >= 'A' && c <= 'Z' ? c + 32 : c;
        r = (r >> 8) ^ zo_sys_crctable[(r ^ c) & 255];
    }
    return r;
}

void zo_vub_compileprefetchlabels(zo_tvub *script)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    const int32_t next = st->labelcounter;
    if (st->labelahead < next || st->labelahead > next + CS_LABELSAHEAD) {
        st->labelahead = next;
        st->labelaheadclass = nullptr; // a new compilation: the prefixes again
    }
    if (!script || st->labelahead == next + CS_LABELSAHEAD)
        return;
    if (!script->labelname || script->labelname->nbheads < CS_LABELSLOTSCACHED) {
        st->labelahead = next + CS_LABELSAHEAD;
        return;
    }
    if (st->labelaheadclass != script) {
        char qualified[ZO_STR_SIZE];
        zo_vub_compilecopy(qualified, script->name);
        zo_vub_compileappend(qualified, "::const::label@");
        st->labelaheadcrc[0] = cs_crcfrom(0, "label@");
        st->labelaheadcrc[1] = cs_crcfrom(0, "const::label@");
        st->labelaheadcrc[2] = cs_crcfrom(0, qualified);
        // a class name that leaves no room for the number is not looked up this way
        st->labelaheadqualified = zo_str_getsize(qualified) + 12 < ZO_STR_SIZE;
        st->labelaheadclass = script;
    }
    zo_tstringarray *variables = ptr_tvubcontainer->variablename;
    for (; st->labelahead < next + CS_LABELSAHEAD; st->labelahead++) {
        // the number's digits, as zo_str_appenddec writes them (label numbers are not
        // negative)
        char digits[12];
        int32_t n = 0;
        for (uint32_t v = (uint32_t)std::max(st->labelahead, 0);; v /= 10) {
            digits[n++] = (char)('0' + v % 10);
            if (v < 10)
                break;
        }
        uint32_t crc[3] = {st->labelaheadcrc[0], st->labelaheadcrc[1], st->labelaheadcrc[2]};
        while (n > 0) {
            const uint32_t c = (uint8_t)digits[--n];
            for (uint32_t &r : crc)
                r = (r >> 8) ^ zo_sys_crctable[(r ^ c) & 255];
        }
        zo_stringarray_prefetch(script->labelname, (int32_t)crc[0]);
        zo_stringarray_prefetch(script->labelname, (int32_t)crc[1]);
        zo_stringarray_prefetch(script->operandtext, (int32_t)crc[0]);
        zo_stringarray_prefetch(variables, (int32_t)crc[0]);
        zo_stringarray_prefetch(variables, (int32_t)crc[1]);
        if (st->labelaheadqualified)
            zo_stringarray_prefetch(variables, (int32_t)crc[2]);
    }
}

// Operand i of record index, as the line wrote it: checked against what is declared
// (reported when unknown: 0), its member words set and its text named. crc, when not
// null, is zo_str_getcrccase of the text as written.
static int32_t cs_addoperand(zo_tvub *script, int32_t index, int32_t i, const char *written,
                             const char *line, int32_t linenumber, const int32_t *crc = nullptr)
{
    int32_t result = 1;
    char text[ZO_STR_SIZE];
    zo_vub_compilecopy(text, written);
    // the CRC holds while the text stays as written
    if (zo_vub_compilecheckalldefine(script, text))
        crc = nullptr;
    else if (cs_checkreference(script, text, 1, crc) == ZO_VUBCOMPILER_REFUNKNOWN) {
        char message[ZO_STR_SIZE];
        zo_str_copy(message, "Error: Argument undefined: ");
        zo_str_append(message, written);
        zo_vub_compileerror(message, linenumber, line);
        result = 0;
    }
    // a "const::" taken off or a member cut off changes the text
    if (crc && (cs_begins(text, "const::") || std::strchr(text, '.')))
        crc = nullptr;
    cs_dropconst(text);
    zo_tvuboperand *op = &script->instruction[index].operands[i];
    cs_setmember(op, text);
    cs_nameoperand(script, op, text, index, i, crc);
    return result;
}

// ---------------------------------------------------------------------------
// Operand descriptors
//
// The class under construction keeps its descriptors in one block, its operand block,
// in instruction order: the compilation appends to it and doubles it when full, and the
// instructions follow it when it moves. Other classes, and one whose descriptors the
// compilation did not start (gathered already, or owned instruction by instruction),
// get one block per instruction.

static bool cs_ownsoperands(const zo_tvub *script)
{
    const zo_tvubcompilestate *st = ptr_tvubcompilestate;
    return st->operandowner == script && script->operand && script->operand == st->operandblock;
}

// Resizes the operand block to room descriptors, keeping the ones used. The memory
// manager grows or shrinks it in place when it can: a block that stays where it is
// leaves no hole behind and needs no copy, and only a block that moved takes the
// records' descriptor pointers along.
static void cs_moveoperands(zo_tvub *script, int32_t room)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    const uintptr_t old = (uintptr_t)script->operand;
    zo_tvuboperand *block = (zo_tvuboperand *)zo_mem_reallocdebug(
        script->operand, room * (int32_t)sizeof(zo_tvuboperand), __FILE__, __LINE__);
    if ((uintptr_t)block != old) {
        for (int32_t i = 0; i < script->nbinstruction; i++) {
            zo_tvubinstruction *ins = &script->instruction[i];
            if (ins->operands)
                ins->operands = block + ((uintptr_t)ins->operands - old) / sizeof(zo_tvuboperand);
        }
    }
    script->operand = block;
    st->operandblock = block;
    st->operandroom = room;
}

// n cleared descriptors at the end of the class's operand block, or null when the
// compilation does not fill the class's descriptors.
static zo_tvuboperand *cs_takeoperands(zo_tvub *script, int32_t n)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (!cs_ownsoperands(script)) {
        // only the class under construction, while no descriptor of it is allocated
        if (script != ptr_tvubcontainer->compiling || script->operand)
            return nullptr;
        for (int32_t i = 0; i < script->nbinstruction; i++)
            if (script->instruction[i].operands)
                return nullptr;
        st->operandowner = script;
        st->operandblock = nullptr;
        st->operandused = st->operandroom = 0;
    }
    const int64_t most = INT32_MAX / (int64_t)sizeof(zo_tvuboperand);
    int64_t need = (int64_t)st->operandused + n;
    if (need > most)
        return nullptr;
    if (need > st->operandroom) {
        int64_t room =
            st->operandroom > 0 ? cs_grownroom(st->operandroom, need, st->operandbase) : 256;
        while (room < need)
            room *= 2;
        if (room > most)
            room = most;
        if (!script->operand) {
            script->operand = (zo_tvuboperand *)zo_mem_allocdebug(
                (int32_t)room * (int32_t)sizeof(zo_tvuboperand), __FILE__, __LINE__);
            st->operandblock = script->operand;
            st->operandroom = (int32_t)room;
        } else {
            cs_moveoperands(script, (int32_t)room);
        }
    }
    zo_tvuboperand *ops = script->operand + st->operandused;
    std::memset(ops, 0, (size_t)n * sizeof(zo_tvuboperand));
    st->operandused += n;
    return ops;
}

zo_tvuboperand *zo_vub_compilenewoperands(zo_tvub *script, int32_t index, int32_t n)
{
    zo_tvubinstruction *ins = &script->instruction[index];
    zo_tvuboperand *ops = cs_takeoperands(script, n);
    if (!ops)
        ops = (zo_tvuboperand *)zo_mem_clearallocdebug(n * (int32_t)sizeof(zo_tvuboperand),
                                                       __FILE__, __LINE__);
    ins->operands = ops;
    ins->nboperand = n;
    return ops;
}

// Record index's descriptors grown by one, cleared; the record's descriptors lie at the
// end of the block (a call's record is the last one made).
static zo_tvuboperand *cs_growoperands(zo_tvub *script, int32_t index)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    zo_tvubinstruction *ins = &script->instruction[index];
    int32_t n = ins->nboperand;
    if (cs_ownsoperands(script) &&
        (n == 0 || ins->operands + n == script->operand + st->operandused)) {
        int32_t at = n == 0 ? st->operandused : (int32_t)(ins->operands - script->operand);
        if (cs_takeoperands(script, 1)) {
            ins = &script->instruction[index];
            ins->operands = script->operand + at;
            ins->nboperand = n + 1;
            return ins->operands;
        }
    }
    if (cs_ownsoperands(script)) {
        // elsewhere in the block: the record's descriptors are copied to its end (a move
        // of the block takes the record's pointer along)
        zo_tvuboperand *ops = cs_takeoperands(script, n + 1);
        if (ops) {
            ins = &script->instruction[index];
            std::memcpy(ops, ins->operands, (size_t)n * sizeof(zo_tvuboperand));
            ins->operands = ops;
            ins->nboperand = n + 1;
            return ops;
        }
    }
    zo_tvuboperand *ops = (zo_tvuboperand *)zo_mem_reallocdebug(
        ins->operands, (n + 1) * (int32_t)sizeof(zo_tvuboperand), __FILE__, __LINE__);
    std::memset(&ops[n], 0, sizeof *ops);
    ins->operands = ops;
    ins->nboperand = n + 1;
    return ops;
}

void zo_vub_compileendoperands(zo_tvub *script)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    cs_endrecords(script);
    if (script && cs_ownsoperands(script) && st->operandused > 0 &&
        st->operandused < st->operandroom)
        cs_moveoperands(script, st->operandused);
    if (script)
        zo_stringarray_fit(script->operandtext);
    st->operandowner = nullptr;
    st->operandblock = nullptr;
    st->operandused = st->operandroom = 0;
}

// A new record of n operands (their descriptors cleared); its index.
static int32_t cs_newinstruction(zo_tvub *script, int32_t id, int32_t n)
{
    cs_newrecord(script, id);
    int32_t index = script->nbinstruction - 1;
    if (n > 0)
        zo_vub_compilenewoperands(script, index, n);
    else
        script->instruction[index].nboperand = n;
    return index;
}

int32_t zo_vub_compileaddinstruction(zo_tvub *script, const char *line, int32_t id, int32_t n,
                                     int32_t linenumber)
{
    if (!script)
        return 0;
    int32_t index = cs_newinstruction(script, id, n);
    if (n <= 0)
        return 1;
    int32_t result = 1;
    zo_tvubfields fields;
    zo_vub_fieldsstart(&fields, line);
    char written[ZO_STR_SIZE];
    zo_vub_nextfield(&fields, written);
    for (int32_t i = 0; i < n; i++) {
        zo_vub_nextfield(&fields, written);
        result &= cs_addoperand(script, index, i, written, line, linenumber);
    }
    return result;
}

// Operand texts a single reading keeps for the record (the fixed instructions take at
// most three); lines with more are read twice.
enum { CS_HELDOPERANDS = 4 };

int32_t zo_vub_compilecheckaddinstruction(zo_tvub *script, const char *line, int32_t id, int32_t n,
                                          int32_t linenumber)
{
    if (n > CS_HELDOPERANDS) {
        if (zo_vub_compilecheckinstruction(line, n) != 0)
            return -1;
        return zo_vub_compileaddinstruction(script, line, id, n, linenumber);
    }
    char held[CS_HELDOPERANDS + 1][ZO_STR_SIZE];
    zo_tvubfields fields;
    zo_vub_fieldsstart(&fields, line);
    if (zo_vub_nextfield(&fields, held[CS_HELDOPERANDS]) < 0)
        return -1;
    for (int32_t k = 1; k <= n; k++) {
        int32_t r = zo_vub_nextfield(&fields, held[k - 1]);
        if (r < 0 || (r & ~ZO_VUBLINE_QUOTED) != (k == 1 ? ' ' : ','))
            return -1;
    }
    if (zo_vub_nextfield(&fields, held[CS_HELDOPERANDS]) >= 0)
        return -1;
    if (!script)
        return 0;
    int32_t crcs[CS_HELDOPERANDS];
    for (int32_t i = 0; i < n; i++)
        cs_prefetchoperand(script, held[i], &crcs[i]);
    int32_t index = cs_newinstruction(script, id, n);
    int32_t result = 1;
    for (int32_t i = 0; i < n; i++)
        result &= cs_addoperand(script, index, i, held[i], line, linenumber, &crcs[i]);
    return result;
}

// The call instructions: every operand read from the line and checked, the record
// built operand by operand. unknown is the message for an undeclared operand (the
// operand's text follows it when append is set).
struct cs_callrules {
    int32_t id;
    int32_t minimum;
    const char *unknown;
    int32_t append;
    const char *noblank;
    const char *nocomma;
    const char *nocallee;
};

static int32_t cs_compilecall(zo_tvub *script, const char *line, int32_t linenumber,
                              const cs_callrules &rules)
{
    cs_newrecord(script, rules.id);
    int32_t index = script->nbinstruction - 1;
    int32_t n = 0;
    zo_tvubfields fields;
    zo_vub_fieldsstart(&fields, line);
    char leading[ZO_STR_SIZE];
    zo_vub_nextfield(&fields, leading);
    for (int32_t k = 1; k <= ZO_VUBCOMPILER_MAXOPERAND; k++) {
        char written[ZO_STR_SIZE], text[ZO_STR_SIZE];
        int32_t r = zo_vub_nextfield(&fields, written);
        if (r < 0)
            break;
        zo_vub_compilecopy(text, written);
        if (!zo_vub_compilecheckalldefine(script, text) &&
            zo_vub_compilecheckreference(script, text, 1) == ZO_VUBCOMPILER_REFUNKNOWN) {
            char message[ZO_STR_SIZE];
            zo_str_copy(message, rules.unknown);
            if (rules.append)
                zo_str_append(message, written);
            zo_vub_compileerror(message, linenumber, line);
            return 0;
        }
        cs_dropconst(text);
        if ((r & ~ZO_VUBLINE_QUOTED) != (k == 1 ? ' ' : ',')) {
            zo_vub_compileerror(k == 1 ? rules.noblank : rules.nocomma, linenumber, line);
            return 0;
        }
        zo_tvuboperand *op = &cs_growoperands(script, index)[k - 1];
        cs_setmember(op, text);
        cs_nameoperand(script, op, text, index, k - 1);
        n = k;
    }
    if (n < rules.minimum) {
        zo_vub_compileerror(rules.nocallee, linenumber, line);
        return 0;
    }
    return 1;
}

int32_t zo_vub_compilecallfunction(zo_tvub *script, char *line, int32_t linenumber)
{
    static const cs_callrules rules = {ZO_VUBID_callfunction,
                                       1,
                                       "Error: 'callfunction' argument undefined: ",
                                       1,
                                       "Error: 'callfunction', ' ' not found",
                                       "Error: 'callfunction', ',' not found",
                                       "Error: 'callfunction', fonction does not exist"};
    return cs_compilecall(script, line, linenumber, rules);
}

int32_t zo_vub_compilecallvubfunction(zo_tvub *script, char *line, int32_t linenumber)
{
    static const cs_callrules rules = {ZO_VUBID_callvubfunction,
                                       2,
                                       "Error: 'callfunction' argument undefined: ",
                                       1,
                                       "Error: 'callvubfunction', ' ' not found",
                                       "Error: 'callvubfunction', ',' not found",
                                       "Error: 'callvubfunction', fonction does not exist"};
    return cs_compilecall(script, line, linenumber, rules);
}

int32_t zo_vub_compilecallcfunction(zo_tvub *script, char *line, int32_t linenumber)
{
    static const cs_callrules rules = {ZO_VUBID_callcfunction,
                                       1,
                                       "Error: 'callcfunction', function not found.",
                                       0,
                                       "Error: 'callcfunction', ' ' not found",
                                       "Error: 'callcfunction', ',' not found",
                                       "Error: 'callcfunction', fonction_name not found"};
    return cs_compilecall(script, line, linenumber, rules);
}

// ---------------------------------------------------------------------------
// New names

int32_t zo_vub_compilechecknewname(zo_tvub *script, const char *operand, char *name)
{
    char copy[ZO_STR_SIZE];
    zo_str_copy(copy, operand);
    zo_vub_compilecheckdefine(script, copy);
    if (zo_vub_compilecheckreference(script, copy, 0) != ZO_VUBCOMPILER_REFUNKNOWN)
        return 0;
    char full[ZO_STR_SIZE];
    zo_str_copy(full, operand);
    zo_vub_compilecheckalldefine(script, full);
    if (!cs_equal(full, copy))
        return 0;
    zo_str_copy(name, full);
    return 1;
}
