// The expression translator: symbols and items of a statement, the value kind of an
// operand, and the left-to-right translation of expressions into register lines.
#include "engine/script/compiler/zo_vubcompiler.h"

#include <cstring>

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_vubline.h"
#include "engine/kernel/zo_mem.h"

// Turns the text of an expression into instruction lines and the name of the operand that holds
// its value. zo_vub_lexicalprocess splits a text into items, hands a call to ce_call and the rest
// to ce_operation, and both call it again for nested parts. Type queries pick the register kind
// from the script's tables and the shared compile state. That state also holds the error flag that
// stops further translation, the counter of temporary registers and a pool of line lists used as a
// stack. The caller must set that counter to at least 1 before a translation.
enum { CE_MAXITEM = 512, CE_MAXTEXT = ZO_VUB_NAMESIZE - 1 };

static int32_t ce_equal(const char *a, const char *b)
{
    return zo_vub_compilesame(a, b);
}

static int32_t ce_isdigit(int32_t c)
{
    return c >= '0' && c <= '9';
}

// The comparison follows the rules of ce_equal. The prefix must be shorter than ZO_VUB_NAMESIZE,
// since its length is cut from the text into a buffer of that size.
static int32_t ce_begins(const char *text, const char *prefix)
{
    size_t n = std::strlen(prefix);
    if (std::strlen(text) < n)
        return 0;
    char head[ZO_VUB_NAMESIZE];
    zo_str_middle(head, text, 0, (int32_t)n);
    return ce_equal(head, prefix);
}

// Appends one character while the 511-character limit allows.
static void ce_addchar(char *out, int32_t *size, int32_t c)
{
    if (*size < CE_MAXTEXT) {
        out[(*size)++] = (char)c;
        out[*size] = 0;
    }
}

static void ce_addtext(char *out, int32_t *size, const char *text)
{
    for (; *text; text++)
        ce_addchar(out, size, (uint8_t)*text);
}

// ---------------------------------------------------------------------------
// Line lists

// Statements build and free a line list each, so the room of freed lists is kept
// for the next ones instead of going back to the memory manager.
constexpr int32_t CE_NBSPAREROOM =
    (int32_t)(sizeof(zo_tvubcompilestate::spareroom) / sizeof(zo_tvubcompilestate::spareroom[0]));

// The line is copied, so the caller may reuse its buffer. It must not point into the same list,
// because growing can move the room. Pointers to earlier lines become stale for the same reason.
void zo_vub_compilelinesadd(zo_tvubcompilelines *list, const char *line)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    // Only a list that owns no room takes a spare one. A list that already has room would lose it
    // here.
    if (list->capacity == 0 && !list->line && st->nbspareroom > 0) {
        int32_t k = --st->nbspareroom;
        list->line = st->spareroom[k];
        list->capacity = st->sparecapacity[k];
        st->spareroom[k] = nullptr;
    }
    if (list->nbline >= list->capacity) {
        // Room grows 8, 16, 32 and so on, which keeps the number of reallocations low for long
        // lists.
        int32_t grown = list->capacity > 0 ? list->capacity * 2 : 8;
        list->line = (char(*)[ZO_VUB_NAMESIZE])zo_mem_reallocdebug(
            list->line, grown * ZO_VUB_NAMESIZE, __FILE__, __LINE__);
        list->capacity = grown;
    }
    zo_vub_compilecopy(list->line[list->nbline++], line);
}

// The list owns nothing afterwards and can be filled again. Its room is parked with its capacity
// while a slot is free, and released otherwise.
void zo_vub_compilelinesfree(zo_tvubcompilelines *list)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (list->line) {
        if (st->nbspareroom < CE_NBSPAREROOM) {
            st->spareroom[st->nbspareroom] = list->line;
            st->sparecapacity[st->nbspareroom++] = list->capacity;
        } else {
            zo_mem_deallocdebug(list->line, __FILE__, __LINE__);
        }
    }
    list->line = nullptr;
    list->nbline = list->capacity = 0;
}

// An empty list lent for one level of an expression; ce_giveback returns the last one
// lent. The lists keep their room, so translating allocates only while a compilation
// meets deeper expressions or longer lists than before.
static zo_tvubcompilelines *ce_borrow()
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    // The pool holds pointers to lists allocated one by one, so growing the pointer array does not
    // move a list already lent. ce_operation and ce_call rely on this: they read their items while
    // nested calls borrow more. A new list starts zeroed, which zo_vub_compilelinesadd takes as
    // owning no room.
    if (st->linepoolused == st->nblinepool) {
        zo_tvubcompilelines **cell = (zo_tvubcompilelines **)zo_array_insertcelldebug(
            &st->nblinepool, (void **)&st->linepool, (int32_t)sizeof(zo_tvubcompilelines *),
            st->nblinepool, __FILE__, __LINE__);
        *cell = (zo_tvubcompilelines *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tvubcompilelines),
                                                              __FILE__, __LINE__);
    }
    zo_tvubcompilelines *list = st->linepool[st->linepoolused++];
    list->nbline = 0;
    return list;
}

// Lending is strictly last in, first out, so each borrow needs exactly one giveback on every way
// out, errors included. Otherwise an outer level would give back the wrong list.
static void ce_giveback()
{
    ptr_tvubcompilestate->linepoolused--;
}

// Must not run while a list is lent. The lists go first because zo_vub_compilelinesfree may park
// their room among the spares. The second loop then releases those together with the older ones.
void zo_vub_compilefreelinepool()
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    for (int32_t i = 0; i < st->nblinepool; i++) {
        zo_vub_compilelinesfree(st->linepool[i]);
        zo_mem_deallocdebug(st->linepool[i], __FILE__, __LINE__);
    }
    zo_array_freedebug(&st->nblinepool, (void **)&st->linepool, __FILE__, __LINE__);
    st->linepoolused = 0;
    for (int32_t i = 0; i < st->nbspareroom; i++) {
        zo_mem_deallocdebug(st->spareroom[i], __FILE__, __LINE__);
        st->spareroom[i] = nullptr;
    }
    st->nbspareroom = 0;
}

void zo_vub_compilelinespush(const zo_tvubcompilelines *list)
{
    for (int32_t i = list->nbline - 1; i >= 0; i--)
        zo_vub_compilepushmacroinstruction(list->line[i]);
}

// A kind other than float or long gets the integer prefix. Float with index 3 gives "$f3", long
// gives "$a3", int gives "$d3".
void zo_vub_compileregister(char *out, int32_t kind, int32_t index)
{
    zo_vub_compilecopy(out, kind == ZO_VUBCOMPILER_KINDFLOAT  ? "$f"
                            : kind == ZO_VUBCOMPILER_KINDLONG ? "$a"
                                                              : "$d");
    zo_str_appenddec(out, index);
}

// Looks up the name "label@" followed by n, such as "label@12", and counts it as placed when the
// reference check knows it in some form.
int32_t zo_vub_compilelabelplaced(zo_tvub *script, int32_t n)
{
    char name[ZO_VUB_NAMESIZE];
    zo_vub_compilecopy(name, "label@");
    zo_str_appenddec(name, n);
    return zo_vub_compilecheckreference(script, name, 0) != ZO_VUBCOMPILER_REFUNKNOWN;
}

// ---------------------------------------------------------------------------
// Symbols and items

// Characters that make up a word symbol (names, numbers, quoted texts, "const::" and
// member references), as a table over the 256 byte values.
struct ce_wordtable {
    bool is[256];
};
// Evaluated at compile time. As "." is a word character, "1.5" and "a.b" are one symbol each; "-"
// is not, so "-5" is read as "-" and then "5".
static constexpr ce_wordtable ce_makewordtable()
{
    ce_wordtable t{};
    for (int32_t c = 0; c < 256; c++)
        t.is[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '"' || c == '\'' || c == '$' || c == '.' || c == ':' || c == '@' || c == '_';
    return t;
}
static constexpr ce_wordtable ce_words = ce_makewordtable();

static inline int32_t ce_wordchar(int32_t c)
{
    return ce_words.is[c & 255];
}

// The symbol at *pos into out; the position moves past it. 0, or -1 at the end. A
// symbol longer than CE_MAXTEXT is cut there.
static int32_t ce_nextsymbol(const char *text, int32_t *pos, char *out)
{
    int32_t p = *pos, size = 0;
    while (text[p] == ' ' || text[p] == '\t')
        p++;
    int32_t c = (uint8_t)text[p];
    // The end is a zero, a ";" or the start of a comment. The position stays on it, so asking
    // again gives -1 again.
    if (!c || c == ';' || (c == '/' && (text[p + 1] == '/' || text[p + 1] == '*'))) {
        out[0] = 0;
        *pos = p;
        return -1;
    }
    if (!ce_wordchar(c)) {
        out[0] = (char)c;
        out[1] = 0;
        *pos = p + 1;
        return 0;
    }
    for (int32_t q; ce_wordchar(q = (uint8_t)text[p]);) {
        // Characters over the limit are dropped but still passed over, so the next symbol begins
        // in the right place.
        if (size < CE_MAXTEXT)
            out[size++] = (char)q;
        p++;
        // Inside quotes everything is taken up to the same quote character, blanks and ";"
        // included, so "b c" in quotes is one symbol. Without a closing quote the symbol runs to
        // the end of the text.
        if (q == '"' || q == '\'') {
            for (; text[p] && (uint8_t)text[p] != q; p++)
                if (size < CE_MAXTEXT)
                    out[size++] = text[p];
            if (text[p]) {
                if (size < CE_MAXTEXT)
                    out[size++] = text[p];
                p++;
            }
        }
    }
    out[size] = 0;
    *pos = p;
    return 0;
}

int32_t zo_vub_lexicalnextsymbol(char *out, const char *text, int32_t *pos)
{
    return ce_nextsymbol(text, pos, out);
}

// Walks by the same rules as ce_nextsymbol but copies nothing. Gives 0 for a word, the character
// code for a single-character symbol and -1 at the end. A change to the symbol rules must be made
// in both.
int32_t zo_vub_lexicalskipsymbol(const char *text, int32_t *pos)
{
    int32_t p = *pos;
    while (text[p] == ' ' || text[p] == '\t')
        p++;
    int32_t c = (uint8_t)text[p];
    if (!c || c == ';' || (c == '/' && (text[p + 1] == '/' || text[p + 1] == '*'))) {
        *pos = p;
        return -1;
    }
    if (!ce_wordchar(c)) {
        *pos = p + 1;
        return c;
    }
    for (int32_t q; ce_wordchar(q = (uint8_t)text[p]);) {
        p++;
        if (q == '"' || q == '\'') {
            while (text[p] && (uint8_t)text[p] != q)
                p++;
            if (text[p])
                p++;
        }
    }
    *pos = p;
    return 0;
}

// n counts from 0. When there are fewer symbols, out is empty and the result -1. out is emptied
// before the text is read, so the two must not share a buffer.
int32_t zo_vub_lexicalgetsymbol(char *out, const char *text, int32_t n)
{
    char symbol[ZO_VUB_NAMESIZE];
    int32_t pos = 0;
    out[0] = 0;
    if (!text || n < 0)
        return -1;
    for (int32_t i = 0; i <= n; i++)
        if (ce_nextsymbol(text, &pos, symbol) < 0) {
            out[0] = 0;
            return -1;
        }
    zo_vub_compilecopy(out, symbol);
    return 0;
}

static int32_t ce_isopen(const char *s)
{
    return (s[0] == '(' || s[0] == '{') && !s[1];
}

static int32_t ce_isclose(const char *s)
{
    return (s[0] == ')' || s[0] == '}') && !s[1];
}

// The item at *pos into out. 0, -1 at the end, -2 for an unbalanced bracket.
static int32_t ce_nextitem(const char *text, int32_t *pos, char *out)
{
    char symbol[ZO_VUB_NAMESIZE];
    int32_t size = 0;
    out[0] = 0;
    // a word that no "(" follows is the item as it stands: read straight into out
    {
        int32_t at = *pos;
        while (text[at] == ' ' || text[at] == '\t')
            at++;
        // Most of the work is saved here for plain names and numbers, but a word followed by "("
        // must be rewound, since a call has to be rebuilt with its arguments.
        if (ce_wordchar((uint8_t)text[at])) {
            ce_nextsymbol(text, pos, out);
            int32_t after = *pos;
            while (text[after] == ' ' || text[after] == '\t')
                after++;
            if (text[after] != '(')
                return 0;
            *pos = at; // a call: read again below
            out[0] = 0;
        }
    }
    if (ce_nextsymbol(text, pos, symbol) < 0)
        return -1;
    // The item is what stands between the brackets, without the outer pair, and blanks between
    // symbols vanish: "(a + (b * c))" gives "a+(b*c)". "()" gives an empty item with result 0.
    // Round and curly brackets share one depth count.
    if (ce_isopen(symbol)) {
        for (int32_t depth = 1;;) {
            if (ce_nextsymbol(text, pos, symbol) < 0)
                return -2;
            if (ce_isopen(symbol))
                depth++;
            else if (ce_isclose(symbol) && --depth == 0)
                return 0;
            ce_addtext(out, &size, symbol);
        }
    }
    // a word followed by "(" (blanks between) is a call
    int32_t after = *pos;
    while (text[after] == ' ' || text[after] == '\t')
        after++;
    if (!ce_wordchar((uint8_t)symbol[0]) || text[after] != '(') {
        zo_vub_compilecopy(out, symbol);
        return 0;
    }
    // a call: f(a,b+1) becomes f{(a),(b+1)}
    *pos = after + 1;
    // Each argument gets its own brackets so that it later reads back as one item, whatever
    // operators it contains. The "{" keeps the rebuilt text from being taken for a call and
    // rewritten a second time.
    ce_addtext(out, &size, symbol);
    ce_addtext(out, &size, "{(");
    for (int32_t depth = 1;;) {
        if (ce_nextsymbol(text, pos, symbol) < 0)
            return -2;
        if (ce_isopen(symbol))
            depth++;
        else if (ce_isclose(symbol) && --depth == 0)
            break;
        // Only a comma at the outer level separates arguments. f(g(a,b),c) becomes
        // f{(g(a,b)),(c)}, and the inner call is rebuilt when its own argument is translated.
        ce_addtext(out, &size, depth == 1 && !std::strcmp(symbol, ",") ? "),(" : symbol);
    }
    ce_addtext(out, &size, ")}");
    return 0;
}

// Gives the n-th item, counted from 0. An unclosed bracket also sets the shared error flag, while
// a text that is merely too short just gives -1.
int32_t zo_vub_lexicalgetexpression(char *out, const char *text, int32_t n)
{
    char item[ZO_VUB_NAMESIZE];
    int32_t pos = 0;
    out[0] = 0;
    if (!text || n < 0)
        return -1;
    for (int32_t i = 0; i <= n; i++) {
        int32_t r = ce_nextitem(text, &pos, item);
        if (r == -2)
            ptr_tvubcompilestate->error = 1;
        if (r < 0)
            return -1;
    }
    zo_vub_compilecopy(out, item);
    return 0;
}

// All items of the text into the list (at most 512); 0, or -1 for an unbalanced bracket.
static int32_t ce_items(const char *text, zo_tvubcompilelines *items)
{
    char item[ZO_VUB_NAMESIZE];
    int32_t pos = 0;
    while (items->nbline < CE_MAXITEM) {
        int32_t r = ce_nextitem(text, &pos, item);
        if (r == -1)
            break;
        if (r == -2) {
            ptr_tvubcompilestate->error = 1;
            return -1;
        }
        zo_vub_compilelinesadd(items, item);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Value kinds

static int32_t ce_function(const char *name)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (!st->functionnames)
        return -1;
    // The index serves for both the name list and the functions array, so it is checked against
    // the function count before use.
    int32_t f = zo_stringarray_getstringindex(st->functionnames, name);
    return f >= 0 && f < st->nbfunction ? f : -1;
}

static int32_t ce_intable(zo_tstringarray *names, int32_t count, const char *name)
{
    if (!names || count <= 0)
        return 0;
    int32_t e = zo_stringarray_getstringindex(names, name);
    return e >= 0 && e < count;
}

struct ce_kindrow {
    const char *name;
    int32_t kind;
};
// The numbers are value kinds, 0 for int, 1 for float and 2 for long, and are returned as they
// stand. They must agree with the ZO_VUBCOMPILER_KIND constants.
static const ce_kindrow ce_keywordkinds[] = {
    {"peekint8", 0},    {"peekuint8", 0},   {"peekint16", 0},  {"peekuint16", 0},  {"peekint32", 0},
    {"peekuint32", 0},  {"peekint64", 0},   {"peekuint64", 0}, {"peekint", 0},     {"casttoint", 0},
    {"peekfloat32", 1}, {"peekfloat64", 1}, {"peekfloat", 1},  {"casttofloat", 1}, {"peeklong", 2},
    {"peekvoid", 2},    {"addressof", 2},   {"casttolong", 2}, {"casttovoid", 2}};

static int32_t ce_keywordkind(const char *name)
{
    // Setting bit 0x20 folds an ASCII capital to its small letter. This cheap test spares most
    // names the table search; a new keyword with another first letter must be added here too, or
    // it is not found.
    int32_t lead = name[0] | 0x20; // every such keyword begins with a, c or p
    if (lead != 'a' && lead != 'c' && lead != 'p')
        return -1;
    for (const ce_kindrow &k : ce_keywordkinds)
        if (ce_equal(name, k.name))
            return k.kind;
    return -1;
}

// Kind of a type word; nothing answers none, unknown words other.
static int32_t ce_typeword(zo_tvub *script, const char *word, int32_t nothing, int32_t other)
{
    char type[ZO_VUB_NAMESIZE];
    zo_vub_compilecopy(type, word);
    // The word is tested as a type name before defines are applied, and such a type is held in a
    // long register. Work is done on a copy because the define step changes the buffer.
    if (zo_vub_compilegettype(type) >= 0)
        return ZO_VUBCOMPILER_KINDLONG;
    zo_vub_compilecheckalldefine(script, type);
    if (ce_equal(type, "nothing"))
        return nothing;
    if (ce_equal(type, "int"))
        return ZO_VUBCOMPILER_KINDINT;
    if (ce_equal(type, "float"))
        return ZO_VUBCOMPILER_KINDFLOAT;
    if (ce_equal(type, "long") || ce_equal(type, "void") || ce_equal(type, "string"))
        return ZO_VUBCOMPILER_KINDLONG;
    return other;
}

static int32_t ce_declaredresult(zo_tvub *script, const char *name)
{
    int32_t f = ce_function(name);
    if (f < 0)
        return -1;
    char field[ZO_VUB_NAMESIZE];
    // Field 1 of the signature is the result type. A result of "nothing" gives -1, the same as an
    // unknown function, which ce_call takes as no value to fetch.
    if (zo_vub_getfield(field, ptr_tvubcompilestate->functions[f].signature, 1) < 0)
        return -1;
    return ce_typeword(script, field, -1, -1);
}

// Gives -1 for an unknown name. Type numbers 0 to 2 are kinds already, and those from 3 up are all
// treated as long.
static int32_t ce_variablekind(const char *name)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    if (!g->variablename)
        return -1;
    int32_t v = zo_stringarray_getstringindex(g->variablename, name);
    if (v < 0 || v >= g->nbvariable)
        return -1;
    return g->variables[v].type >= 3 ? ZO_VUBCOMPILER_KINDLONG : g->variables[v].type;
}

static int32_t ce_memberkind(int32_t code)
{
    if (code == 2 || code == 12 || code == 13)
        return ZO_VUBCOMPILER_KINDFLOAT;
    if (code == 3 || code >= 14)
        return ZO_VUBCOMPILER_KINDLONG;
    return ZO_VUBCOMPILER_KINDINT;
}

// The first table that knows the name decides, so the order of the tests is the rule for names
// that occur twice. Unknown text gives -1.
int32_t zo_vub_gettype(zo_tvub *script, const char *text)
{
    if (!script || !text || !text[0])
        return -1;
    char t[ZO_VUB_NAMESIZE];
    zo_vub_compilecopy(t, text);
    zo_vub_compilecheckalldefine(script, t);
    // Numbers come first, so the dot in "1.5" is not taken for a member reference further down.
    // "12" is int, "1.5" is float.
    if (ce_isdigit((uint8_t)t[0]) || (t[0] == '-' && ce_isdigit((uint8_t)t[1])))
        return std::strchr(t, '.') ? ZO_VUBCOMPILER_KINDFLOAT : ZO_VUBCOMPILER_KINDINT;
    zo_tstringarray *constants = ptr_tvubcontainer->constant;
    if (zo_stringarray_getnbstring(constants) > 0) {
        int32_t k = zo_stringarray_getstringindex(constants, t);
        if (k >= 0) {
            int32_t v = zo_stringarray_getuservalue(constants, k);
            return v >= 2 ? ZO_VUBCOMPILER_KINDLONG : v < 0 ? 0 : v;
        }
    }
    int32_t kind = ce_variablekind(t);
    if (kind >= 0)
        return kind;
    // The bare name is tried before the one qualified with the script's name, so an exact match
    // wins.
    char qualified[ZO_VUB_NAMESIZE];
    zo_vub_compilecopy(qualified, script->name);
    zo_vub_compileappend(qualified, "::");
    zo_vub_compileappend(qualified, t);
    kind = ce_variablekind(qualified);
    if (kind >= 0)
        return kind;
    // The part after the first dot is looked up as a member. If there is none, the whole text goes
    // on to the tests below.
    const char *dot = std::strchr(t, '.');
    if (dot) {
        const zo_tvubcompilemember *m = zo_vub_compilegetmember(dot + 1);
        if (m)
            return ce_memberkind(m->type);
    }
    if (ce_intable(script->labelname, script->nblabel, t))
        return ZO_VUBCOMPILER_KINDINT;
    if (ce_begins(t, "string::") || ce_equal(t, "this"))
        return ZO_VUBCOMPILER_KINDLONG;
    if (ce_intable(script->stringname, script->nbstringentry, t) ||
        ce_intable(script->datalabelname, script->nbdatalabel, t) ||
        ce_intable(script->bytelabelname, script->nbbytelabel, t))
        return ZO_VUBCOMPILER_KINDLONG;
    if (ce_begins(t, "class::"))
        return ZO_VUBCOMPILER_KINDLONG;
    if (ce_begins(t, "const::"))
        return ZO_VUBCOMPILER_KINDINT;
    kind = ce_keywordkind(t);
    if (kind >= 0)
        return kind;
    return ce_declaredresult(script, t);
}

// Keywords are matched on the name as written, before defines are replaced; only then is the
// declared signature consulted.
int32_t zo_vub_getfunctiontype(zo_tvub *script, const char *name)
{
    if (!name || !name[0])
        return -1;
    int32_t kind = ce_keywordkind(name);
    if (kind >= 0)
        return kind;
    char t[ZO_VUB_NAMESIZE];
    zo_vub_compilecopy(t, name);
    zo_vub_compilereplacedefine(t);
    return ce_declaredresult(script, t);
}

int32_t zo_vub_getfunctionparamtype(zo_tvub *script, const char *name, int32_t index)
{
    char t[ZO_VUB_NAMESIZE], field[ZO_VUB_NAMESIZE];
    if (!name || index < 0)
        return -1;
    zo_vub_compilecopy(t, name);
    zo_vub_compilereplacedefine(t);
    // Parameter types sit in every second field after the result: parameter 0 in field 3,
    // parameter 1 in field 5. A parameter typed "nothing" counts as int.
    int32_t f = ce_function(t);
    if (f < 0 ||
        zo_vub_getfield(field, ptr_tvubcompilestate->functions[f].signature, 2 * index + 3) < 0)
        return -1;
    return ce_typeword(script, field, ZO_VUBCOMPILER_KINDINT, -1);
}

// ---------------------------------------------------------------------------
// Translation

static void ce_line2(zo_tvubcompilelines *list, const char *instr, const char *a, const char *b)
{
    // The instruction text brings its own trailing blank: "add " with "$d1" and "$d2" gives "add
    // $d1,$d2". A null b gives a one-operand line.
    char line[ZO_VUB_NAMESIZE];
    zo_vub_compilecopy(line, instr);
    zo_vub_compileappend(line, a);
    if (b) {
        zo_vub_compileappend(line, ",");
        zo_vub_compileappend(line, b);
    }
    zo_vub_compilelinesadd(list, line);
}

// The next temporary; -1 (reported) when the registers below the locals are used up.
static int32_t ce_temporary(const char *expression)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    // Temporaries run from 1 to ZO_VUBCOMPILER_FIRSTLOCAL - 2. Register 0 stays out of it because
    // ce_call fetches results from there. Nothing in these functions lowers the counter again, so
    // each nested level uses up a register.
    if (st->temporary >= ZO_VUBCOMPILER_FIRSTLOCAL - 1 || st->temporary < 1) {
        if (!st->error)
            zo_vub_compileerror("Error: Expression too long, no temporary register left",
                                st->linecounter, expression);
        st->error = 1;
        return -1;
    }
    return st->temporary++;
}

static const char *const ce_comparisons[] = {
    "==", "!=", "<>", "<", "<=", ">", ">=", "||", "!|", "&&", "!&", "^^", "!^"};

struct ce_operator {
    char symbol;
    const char *instr;
};
// The instruction texts end in a blank, as ce_line2 expects. A single "<" or ">" between operands
// is a shift here, not a comparison.
static const ce_operator ce_operators[] = {
    {'+', "add "}, {'-', "sub "}, {'*', "mul "}, {'/', "div "}, {'%', "mod "},
    {'&', "and "}, {'|', "or "},  {'^', "xor "}, {'<', "sal "}, {'>', "sar "}};

static const char *ce_operatorinstr(const char *op)
{
    if (!op[0] || op[1])
        return nullptr;
    for (const ce_operator &o : ce_operators)
        if (o.symbol == op[0])
            return o.instr;
    return nullptr;
}

// The first item is the name and the second the bracketed argument list. t is the temporary
// reserved for this level before the arguments are translated, so they use only higher ones.
static void ce_call(zo_tvub *script, char *out, const zo_tvubcompilelines *items, int32_t t,
                    zo_tvubcompilelines *list)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    char name[ZO_VUB_NAMESIZE], line[ZO_VUB_NAMESIZE], operand[ZO_VUB_NAMESIZE];
    zo_vub_compilecopy(name, items->line[0]);
    zo_vub_compilecopy(line, name);
    zo_tvubcompilelines &args = *ce_borrow();
    if (items->nbline > 1)
        ce_items(items->line[1], &args);
    int32_t nbarg = 0;
    // The argument items alternate with commas, as in "a", ",", "b+1", hence the step of 2.
    // Instructions for an argument go into the list ahead of the call line, which gathers only the
    // resulting operands.
    for (int32_t i = 0; i < args.nbline && !st->error; i += 2) {
        if (args.nbline == 1 && !args.line[0][0])
            break; // f()
        int32_t kind = zo_vub_getfunctionparamtype(script, name, nbarg);
        zo_vub_lexicalprocess(script, operand, args.line[i], kind < 0 ? 0 : kind, list);
        zo_vub_compileappend(line, nbarg == 0 ? " " : ",");
        zo_vub_compileappend(line, operand);
        nbarg++;
    }
    // Given back before the error test so that the pool stays balanced on both ways out.
    ce_giveback();
    if (st->error)
        return;

    char expanded[ZO_VUB_NAMESIZE];
    zo_vub_compilecopy(expanded, name);
    zo_vub_compilereplacedefine(expanded);
    int32_t f = ce_function(expanded);
    // Registers are saved only around functions known by declaration and not declared extern.
    int32_t save = f >= 0 && st->functions[f].kind != ZO_VUBCOMPILER_DECLAREEXTERNFUNCTION;
    char number[ZO_VUB_NAMESIZE];
    // Registers 1 to t - 1 can hold unfinished values of the enclosing levels. With t = 3 the
    // lines are pushreg 1, pushreg 2, the call, popreg 2, popreg 1; the pops must mirror the
    // pushes.
    for (int32_t i = 1; save && i < t; i++) {
        zo_str_inttodec(number, i);
        ce_line2(list, "pushreg ", number, nullptr);
    }
    zo_vub_compilelinesadd(list, line);
    for (int32_t i = t - 1; save && i >= 1; i--) {
        zo_str_inttodec(number, i);
        ce_line2(list, "popreg ", number, nullptr);
    }
    int32_t r = zo_vub_getfunctiontype(script, name);
    if (r < 0)
        return;
    char zero[ZO_VUB_NAMESIZE];
    // The result is copied from register 0 into the last temporary taken, t or higher, which the
    // pops above do not touch. The function's own kind replaces the kind the caller asked for.
    zo_vub_compileregister(out, r, st->temporary - 1);
    zo_vub_compileregister(zero, r, 0);
    ce_line2(list, "mov ", out, zero);
}

// Handles "a+b", "x=a+b" and "x+=a+b". The value is built up in register t, strictly left to right
// without precedence: 2+3*4 becomes mov 2, add 3, mul 4 and gives 20.
static void ce_operation(zo_tvub *script, char *out, const zo_tvubcompilelines *items, int32_t t,
                         int32_t kind, zo_tvubcompilelines *list)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    int32_t n = items->nbline;
    // s is the index of the first item on the right side. "x=a" splits into x, =, a, so s is 2;
    // "x+=a" splits into x, +, =, a, so s is 3.
    int32_t s = 0;
    if (n > 1 && !std::strcmp(items->line[1], "="))
        s = 2;
    else if (n > 2 && !std::strcmp(items->line[2], "="))
        s = 3;
    if (s >= n)
        return;
    char o[ZO_VUB_NAMESIZE], right[ZO_VUB_NAMESIZE], op[ZO_VUB_NAMESIZE];
    int32_t i = s;
    zo_vub_lexicalprocess(script, o, items->line[i++], kind, list);
    int32_t negate = 0;
    // A lone "-" comes back unchanged from the translation, which marks a leading minus. The
    // operand is then loaded first and negated in the register, so -a+b negates only a.
    if (!std::strcmp(o, "-")) {
        if (i >= n)
            return;
        negate = 1;
        zo_vub_lexicalprocess(script, o, items->line[i++], kind, list);
    }
    if (st->error)
        return;
    int32_t j = zo_vub_gettype(script, o);
    if (j < 0 && ce_isdigit((uint8_t)o[0]))
        j = std::strchr(o, '.') ? ZO_VUBCOMPILER_KINDFLOAT : ZO_VUBCOMPILER_KINDINT;
    if (j < 0) {
        zo_vub_compileerror("Error: Using invalid type", st->linecounter, o);
        st->error = 1;
        return;
    }
    // A wanted int gives way to the kind of the first operand, and a wanted long gives way to
    // float; otherwise the wanted kind stays. Later operands do not change it.
    if (j != kind) {
        if (kind == ZO_VUBCOMPILER_KINDINT)
            kind = j;
        if (kind == ZO_VUBCOMPILER_KINDLONG && j == ZO_VUBCOMPILER_KINDFLOAT)
            kind = ZO_VUBCOMPILER_KINDFLOAT;
    }
    // Replaces the register name set by the caller, as the kind may have changed: "$d2" can become
    // "$f2", with the same index.
    zo_vub_compileregister(out, kind, t);
    ce_line2(list, "mov ", out, o);
    if (negate)
        ce_line2(list, "neg ", out, nullptr);
    while (i < n && !st->error) {
        zo_vub_lexicalprocess(script, op, items->line[i++], kind, list);
        const char *instr = ce_operatorinstr(op);
        if (i >= n)
            return; // an operator without its right operand ends the expression
        if (!instr) {
            st->error = 1;
            i++;
            continue;
        }
        zo_vub_lexicalprocess(script, right, items->line[i++], kind, list);
        ce_line2(list, instr, out, right);
    }
    if (st->error)
        return;
    // The target is written only after the whole right side is done, so x=a+x still reads the old
    // x. For "x+=a+b" the sum is built first and then added to x.
    if (s == 2) {
        ce_line2(list, "mov ", items->line[0], out);
    } else if (s == 3) {
        const char *instr = ce_operatorinstr(items->line[1]);
        if (instr)
            ce_line2(list, instr, items->line[0], out);
    }
}

// Leaves in out an operand for the value and appends the lines that compute it. With temporary 1
// and int variables, "x=a+(b*c)" gives mov $d1,a; mov $d2,b; mul $d2,c; add $d1,$d2; mov x,$d1,
// and out is "$d1". out must not overlap the expression, which is read after out is emptied.
void zo_vub_lexicalprocess(zo_tvub *script, char *out, const char *expression, int32_t kind,
                           zo_tvubcompilelines *list)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    out[0] = 0;
    if (!expression || st->error)
        return;
    // a text of word characters alone is one symbol, the item it stands for
    int32_t n = 0;
    // Names and numbers need no instruction and no temporary, which keeps registers free for real
    // operations.
    while (ce_wordchar((uint8_t)expression[n]))
        n++;
    if (n > 0 && !expression[n]) {
        zo_vub_compilecopy(out, expression);
        return;
    }
    zo_tvubcompilelines &items = *ce_borrow();
    if (ce_items(expression, &items) < 0 || items.nbline == 0) {
        ce_giveback();
        return;
    }
    // One item equal to the text is a single symbol, such as "+" or a quoted text with blanks, and
    // stands for itself. Otherwise brackets were removed or a call rebuilt, and the new text is
    // translated in turn.
    if (items.nbline == 1) {
        if (ce_equal(items.line[0], expression)) {
            zo_vub_compilecopy(out, expression);
        } else {
            char item[ZO_VUB_NAMESIZE];
            zo_vub_compilecopy(item, items.line[0]);
            zo_vub_lexicalprocess(script, out, item, kind, list);
        }
        ce_giveback();
        return;
    }
    // the comparisons are one or two characters long
    const bool shortexpression = !expression[1] || !expression[2];
    // A pair such as "==" splits into two items and would otherwise be translated as an operation.
    // Single characters have already returned above.
    for (const char *c : ce_comparisons)
        if (shortexpression && !std::strcmp(expression, c)) {
            zo_vub_compilecopy(out, expression);
            ce_giveback();
            return;
        }
    int32_t t = ce_temporary(expression);
    if (t >= 0) {
        zo_vub_compileregister(out, kind, t);
        int32_t pos = 0; // a call's items are its name and "{(...)}"
        if (zo_vub_lexicalskipsymbol(expression, &pos) >= 0 &&
            zo_vub_lexicalskipsymbol(expression, &pos) == '{')
            ce_call(script, out, &items, t, list);
        else
            ce_operation(script, out, &items, t, kind, list);
    }
    ce_giveback();
}
