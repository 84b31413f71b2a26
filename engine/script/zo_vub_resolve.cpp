// Reference resolution: what each operand of a class names and where its value lies,
// the execute handler of each instruction, and the gathering of a class's operand
// descriptors into one block.
#include "engine/script/zo_vub.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vub_internal.h"

void zo_vub_compilestockparam(zo_tvub *script)
{
    if (!script || script->operand)
        return; // gathered already: the instructions point into the block
    int64_t total = 0;
    for (int32_t i = 0; i < script->nbinstruction; i++)
        if (script->instruction[i].operands)
            total += script->instruction[i].nboperand;
    if (total == 0)
        return;
    zo_tvuboperand *block = (zo_tvuboperand *)zo_mem_allocdebug(
        (int32_t)(total * (int64_t)sizeof(zo_tvuboperand)), __FILE__, __LINE__);
    zo_tvuboperand *next = block;
    for (int32_t i = 0; i < script->nbinstruction; i++) {
        zo_tvubinstruction *ins = &script->instruction[i];
        if (!ins->operands)
            continue;
        zo_dsp_move(ins->operands, next, ins->nboperand * (int32_t)sizeof(zo_tvuboperand));
        zo_mem_deallocdebug(ins->operands, __FILE__, __LINE__);
        ins->operands = next;
        next += ins->nboperand;
    }
    script->operand = block;
}

// ---------------------------------------------------------------------------
// Helpers

static int32_t vub_lower(int32_t c)
{
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

static int32_t vub_isdigit(int32_t c)
{
    return c >= '0' && c <= '9';
}

// Whether text begins with prefix, letters compared without case.
static int32_t vub_beginswith(const char *text, const char *prefix)
{
    for (; *prefix; text++, prefix++)
        if (vub_lower((uint8_t)*text) != vub_lower((uint8_t)*prefix))
            return 0;
    return 1;
}

// An address in the three forms of a reference operand; the int form holds its low 32
// bits and the float form their signed value.
static void vub_setaddress(zo_tvuboperand *op, int32_t kind, intptr_t address)
{
    int32_t low = (int32_t)(uint32_t)(uintptr_t)address;
    zo_vub_setoperand(op, kind, low, (float)low, address);
}

// A numbered reference (label, table entry): ivalue the number, lvalue the address.
static void vub_setnumbered(zo_tvuboperand *op, int32_t kind, int32_t number, intptr_t address)
{
    zo_vub_setoperand(op, kind, number, (float)number, address);
}

// Addresses are computed as integers, so that an empty table (null base) gives null
// plus the offset without pointer arithmetic on null.
static intptr_t vub_at(const void *base, int64_t index, size_t size)
{
    return (intptr_t)base + (intptr_t)(index * (int64_t)size);
}

static int32_t vub_index(int32_t e, int32_t count)
{
    return e >= 0 && e < count ? e : -1;
}

static intptr_t vub_instructionaddress(const zo_tvub *c, int32_t n)
{
    if (n < 0 || n > c->nbinstruction)
        return 0;
    return vub_at(c->instruction, n, sizeof(zo_tvubinstruction));
}

static intptr_t vub_stringaddress(const zo_tvub *c, int32_t e)
{
    if (vub_index(e, c->nbstringentry) < 0)
        return 0;
    return vub_at(c->stringdata, c->stringoffset[e], 1);
}

static intptr_t vub_datalabeladdress(const zo_tvub *c, int32_t e)
{
    if (vub_index(e, c->nbdatalabel) < 0)
        return 0;
    return vub_at(c->datacell, c->datalabelcell[e], sizeof(int64_t));
}

static intptr_t vub_bytelabeladdress(const zo_tvub *c, int32_t e)
{
    if (vub_index(e, c->nbbytelabel) < 0)
        return 0;
    return vub_at(c->bytedata, c->byteoffset[e], 1);
}

static int32_t vub_labelinstruction(const zo_tvub *c, int32_t e)
{
    return vub_index(e, c->nblabel) >= 0 ? c->label[e].instruction : -1;
}

// The characters after "string::" in a string literal's text; an empty text when the
// text has no such prefix.
static intptr_t vub_stringliteral(const char *text)
{
    if (vub_beginswith(text, "string::"))
        return (intptr_t)(text + 8);
    return (intptr_t)(text + std::strlen(text));
}

// The variable an operand names: the class's own first ("Class::name"), then the plain name.
static int32_t vub_findvariable(const zo_tvub *c, const char *text)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    char qualified[ZO_STR_SIZE];
    zo_str_copy(qualified, c->name);
    zo_str_append(qualified, "::");
    zo_str_append(qualified, text);
    int32_t v = zo_stringarray_getstringindex(g->variablename, qualified);
    if (v < 0)
        v = zo_stringarray_getstringindex(g->variablename, text);
    return vub_index(v, g->nbvariable);
}

// ---------------------------------------------------------------------------
// One operand

struct vub_pass {
    zo_tvub *c;
    int32_t first;  // the operands are not classified yet
    int32_t repeat; // references were resolved before
    int32_t index;  // the class's position among the loaded classes
    int32_t group;  // its first link group, -1 for none
};

// Whether a loaded class may be searched for cross-class names: on a repeat pass only
// the classes loaded later and outside the class's own group.
static int32_t vub_candidate(const vub_pass &p, int32_t i)
{
    if (!p.repeat)
        return 1;
    if (i <= p.index)
        return 0;
    return p.group < 0 || !zo_vub_linkgroupholds(p.group, ptr_tvubcontainer->classes[i]);
}

// callvubfunction's label operand "Class::label": both operands settle together.
static void vub_resolvevubcall(const vub_pass &p, zo_tvubinstruction *ins, const char *text)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    zo_tvuboperand *op = &ins->operands[1];
    for (int32_t i = 0; i < g->nbclass; i++) {
        if (!vub_candidate(p, i))
            continue;
        zo_tvub *cand = g->classes[i];
        int32_t n = zo_str_getsize(cand->name);
        if (!vub_beginswith(text, cand->name) || text[n] != ':' || text[n + 1] != ':')
            continue;
        int32_t e = zo_stringarray_getstringindex(cand->labelname, text + n + 2);
        int32_t k = vub_labelinstruction(cand, e);
        if (k < 0)
            continue;
        vub_setnumbered(op, ZO_VUB_KINDVUBLABEL, k, vub_instructionaddress(cand, k));
        vub_setaddress(&ins->operands[0], ZO_VUB_KINDVUBCLASS, (intptr_t)cand);
        return;
    }
}

// Names of other classes: "class::Name", or "Name::" followed by a label, a string
// entry, a data label or a byte label of that class. The first match settles it.
static void vub_resolveother(const vub_pass &p, zo_tvuboperand *op, const char *text, int32_t ch)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    for (int32_t i = 0; i < g->nbclass; i++) {
        if (!vub_candidate(p, i))
            continue;
        zo_tvub *cand = g->classes[i];
        if (ch == 'c' && vub_beginswith(text, "class::") &&
            zo_str_cmpcase(text + 7, cand->name) == 0) {
            vub_setaddress(op, ZO_VUB_KINDCLASS, (intptr_t)cand);
            return;
        }
        if (vub_lower((uint8_t)cand->name[0]) != ch)
            continue;
        int32_t n = zo_str_getsize(cand->name);
        if (!vub_beginswith(text, cand->name) || text[n] != ':' || text[n + 1] != ':')
            continue;
        const char *rest = text + n + 2;
        int32_t e = zo_stringarray_getstringindex(cand->labelname, rest);
        int32_t k = vub_labelinstruction(cand, e);
        if (k >= 0) {
            vub_setnumbered(op, ZO_VUB_KINDCLASSLABEL, k, vub_instructionaddress(cand, k));
            return;
        }
        e = vub_index(zo_stringarray_getstringindex(cand->stringname, rest), cand->nbstringentry);
        if (e >= 0) {
            vub_setnumbered(op, ZO_VUB_KINDCLASSSTRINGENTRY, e, vub_stringaddress(cand, e));
            return;
        }
        e = vub_index(zo_stringarray_getstringindex(cand->datalabelname, rest), cand->nbdatalabel);
        if (e >= 0) {
            vub_setnumbered(op, ZO_VUB_KINDCLASSDATALABEL, e, vub_datalabeladdress(cand, e));
            return;
        }
        e = vub_index(zo_stringarray_getstringindex(cand->bytelabelname, rest), cand->nbbytelabel);
        if (e >= 0) {
            vub_setnumbered(op, ZO_VUB_KINDCLASSBYTELABEL, e, vub_bytelabeladdress(cand, e));
            return;
        }
    }
}

// An own table (string entries, data labels, byte labels): classified on the first
// pass, its address recomputed on later ones. Answers 1 when the operand is settled.
static int32_t vub_resolvetable(const vub_pass &p, zo_tvuboperand *op, const char *text,
                                int32_t kind, zo_tstringarray *names, int32_t count,
                                intptr_t (*address)(const zo_tvub *, int32_t))
{
    if (p.first) {
        int32_t e = vub_index(zo_stringarray_getstringindex(names, text), count);
        if (e < 0)
            return 0;
        vub_setnumbered(op, kind, e, address(p.c, e));
        return 1;
    }
    if (op->kind != kind)
        return 0;
    op->lvalue = address(p.c, op->ivalue);
    return 1;
}

static void vub_resolveoperand(const vub_pass &p, zo_tvubinstruction *ins, int32_t k)
{
    zo_tvub *c = p.c;
    zo_tvubcontainer *g = ptr_tvubcontainer;
    zo_tvuboperand *op = &ins->operands[k];
    const char *text = zo_stringarray_getstring(c->operandtext, op->text);
    if (!text)
        text = "";
    int32_t ch = vub_lower((uint8_t)text[0]);
    int32_t numeric = zo_vub_isnumbertext(text);

    // literals, and the compiler's constants
    if (p.first) {
        int32_t dot = std::strchr(text, '.') != nullptr;
        // a sign before the digits keeps a literal with a point a float literal
        int32_t digits = vub_isdigit(ch) || (ch == '-' && vub_isdigit((uint8_t)text[1]));
        zo_vub_setoperand(op, ZO_VUB_KINDINT, zo_str_dectoint(text), zo_str_dectofloat(text),
                          (intptr_t)zo_str_dectolong(text));
        if (dot && (digits || op->ivalue != zo_sys_ftoi(op->fvalue)))
            op->kind = ZO_VUB_KINDFLOAT;
        if (numeric)
            return;
        int32_t constant = zo_stringarray_getstringindex(g->constant, text);
        if (constant >= 0 && g->nbvariable > 0) {
            int32_t type = zo_stringarray_getuservalue(g->constant, constant);
            zo_vub_setoperand(op, 0, type > ZO_VUB_TYPELONG ? ZO_VUB_TYPELONG : type, 0.0f,
                              (intptr_t)&g->variables[0].value);
        }
    } else if (numeric) {
        return;
    }

    // host-function call slot
    if (ins->id == ZO_VUBID_callcfunction && k == 0) {
        if (!p.repeat)
            zo_vub_setoperand(op, ZO_VUB_KINDCFUNCTION, -1, -1.0f, 0);
        return;
    }

    // script call: target class and label
    if (ins->id == ZO_VUBID_callvubfunction && k <= 1) {
        if (!p.repeat && op->kind < 0)
            zo_vub_setoperand(op, k == 0 ? ZO_VUB_KINDVUBCLASS : ZO_VUB_KINDVUBLABEL, -1, -1.0f, 0);
        if (k == 1 && op->kind < 0)
            vub_resolvevubcall(p, ins, text);
        return;
    }

    // own label
    if (p.first) {
        int32_t n = vub_labelinstruction(c, zo_stringarray_getstringindex(c->labelname, text));
        if (n >= 0) {
            vub_setnumbered(op, ZO_VUB_KINDLABEL, n, vub_instructionaddress(c, n));
            return;
        }
    } else if (op->kind == ZO_VUB_KINDLABEL) {
        op->lvalue = vub_instructionaddress(c, op->ivalue);
        return;
    }

    if (!p.repeat) {
        // string literal
        if (p.first) {
            if (ch == 's' && vub_beginswith(text, "string::")) {
                vub_setaddress(op, ZO_VUB_KINDSTRING, vub_stringliteral(text));
                return;
            }
        } else if (op->kind == ZO_VUB_KINDSTRING) {
            vub_setaddress(op, ZO_VUB_KINDSTRING, vub_stringliteral(text));
            return;
        }
        // the class itself
        if (p.first ? zo_str_cmpcase(text, "this") == 0 : op->kind == ZO_VUB_KINDTHIS) {
            vub_setaddress(op, ZO_VUB_KINDTHIS, (intptr_t)c);
            return;
        }
        if (vub_resolvetable(p, op, text, ZO_VUB_KINDSTRINGENTRY, c->stringname, c->nbstringentry,
                             vub_stringaddress) ||
            vub_resolvetable(p, op, text, ZO_VUB_KINDDATALABEL, c->datalabelname, c->nbdatalabel,
                             vub_datalabeladdress) ||
            vub_resolvetable(p, op, text, ZO_VUB_KINDBYTELABEL, c->bytelabelname, c->nbbytelabel,
                             vub_bytelabeladdress))
            return;
    }

    // shared variables
    if (!p.repeat)
        zo_vub_setoperand(op, ZO_VUB_KINDINT, 0, 0.0f, 0);
    int32_t v = vub_findvariable(c, text);
    if (v >= 0) {
        zo_tvubvariable *cell = &g->variables[v];
        if (cell->type >= ZO_VUB_TYPESTRUCT)
            cell->type = ZO_VUB_TYPELONG;
        zo_vub_setoperand(op, v, cell->type, (float)v, (intptr_t)&cell->value);
        return;
    }
    // a variable that is gone (its class was released) leaves the integer 0, never a
    // number and an address that now belong to another variable or to nothing
    if (op->kind >= 0)
        zo_vub_setoperand(op, ZO_VUB_KINDINT, 0, 0.0f, 0);

    // other classes; a name that matches nothing stays the integer 0
    vub_resolveother(p, op, text, ch);
}

// ---------------------------------------------------------------------------
// Operands of one text

// On a class's first resolution an operand's value depends on its text alone (the
// call slots aside), and texts equal without case share one place in the operand
// table: the value of each text is worked out once and copied to its other operands.
// A text is known by where it starts in the table's text buffer. Two texts start at
// least two bytes apart (a character and its terminator), so half that offset gives
// each its own slot; and the texts were stored as the operands first named them, so
// the slots and values of operands that follow one another lie close together.
struct vub_memovalue {
    int32_t offset;
    int32_t kind, ivalue;
    float fvalue;
    intptr_t lvalue;
};

struct vub_memo {
    int32_t *slots; // by offset / 2: 1 + the index of the text's value, 0 for none
    int32_t nbslot;
    vub_memovalue *values;
    int32_t nbvalue, room;
};

static void vub_memostart(vub_memo *m, const zo_tvub *c)
{
    int32_t texts = c->operandtext ? c->operandtext->nbused : 0;
    int32_t size = zo_stringarray_gettextsize(c->operandtext);
    if (texts <= 0 || size <= 0)
        return;
    const int64_t slotbytes = ((int64_t)size / 2 + 1) * (int64_t)sizeof(int32_t);
    const int64_t valuebytes = (int64_t)texts * (int64_t)sizeof(vub_memovalue);
    if (slotbytes > INT32_MAX || valuebytes > INT32_MAX)
        return; // every operand worked out alone
    m->slots = (int32_t *)zo_mem_clearallocdebug((int32_t)slotbytes, __FILE__, __LINE__);
    m->values = (vub_memovalue *)zo_mem_allocdebug((int32_t)valuebytes, __FILE__, __LINE__);
    if (m->slots && m->values) {
        m->nbslot = size / 2 + 1;
        m->room = texts;
    }
}

static void vub_memoend(vub_memo *m)
{
    if (m->slots)
        zo_mem_deallocdebug(m->slots, __FILE__, __LINE__);
    if (m->values)
        zo_mem_deallocdebug(m->values, __FILE__, __LINE__);
}

// The call slots take their value from the instruction, not from the text.
static int32_t vub_callslot(const zo_tvubinstruction *ins, int32_t k)
{
    return (ins->id == ZO_VUBID_callcfunction && k == 0) ||
           (ins->id == ZO_VUBID_callvubfunction && k <= 1);
}

static void vub_resolvememo(const vub_pass &p, vub_memo *m, zo_tvubinstruction *ins, int32_t k)
{
    zo_tvuboperand *op = &ins->operands[k];
    int32_t offset = m->nbslot > 0 && !vub_callslot(ins, k)
                         ? zo_stringarray_gettextoffset(p.c->operandtext, op->text)
                         : -1;
    int32_t *slot = offset >= 0 && offset / 2 < m->nbslot ? &m->slots[offset / 2] : nullptr;
    if (slot && *slot > 0) {
        const vub_memovalue &v = m->values[*slot - 1];
        if (v.offset == offset) {
            zo_vub_setoperand(op, v.kind, v.ivalue, v.fvalue, v.lvalue);
            return;
        }
        slot = nullptr; // another text starts there (a loaded table): worked out alone
    }
    vub_resolveoperand(p, ins, k);
    if (slot && m->nbvalue < m->room) {
        m->values[m->nbvalue] = {offset, op->kind, op->ivalue, op->fvalue, op->lvalue};
        *slot = ++m->nbvalue;
    }
}

// A text met for the first time is looked up among the class's label names, whose
// index slot is a read from memory in a large class. A cursor runs vub_aheadcount
// operands ahead of the resolution and asks for the slot of each new text it passes.
static const int32_t vub_aheadcount = 16;
// while the label index is small enough to stay in the processor's caches, it does not
static const int32_t vub_aheadslots = 32768;

struct vub_ahead {
    int32_t instruction, operand; // the next operand the cursor looks at
    int32_t lead;                 // operands it is ahead
};

static void vub_lookahead(const vub_pass &p, const vub_memo *m, vub_ahead *a)
{
    const zo_tvub *c = p.c;
    if (m->nbslot <= 0 || !c->labelname || c->labelname->nbheads < vub_aheadslots)
        return;
    for (; a->lead <= vub_aheadcount && a->instruction < c->nbinstruction; a->lead++) {
        const zo_tvubinstruction *ins = &c->instruction[a->instruction];
        if (!ins->operands || a->operand >= ins->nboperand) {
            a->instruction++;
            a->operand = 0;
            a->lead--; // no operand passed
            continue;
        }
        int32_t k = a->operand++;
        if (vub_callslot(ins, k))
            continue;
        int32_t offset = zo_stringarray_gettextoffset(c->operandtext, ins->operands[k].text);
        if (offset < 0 || offset / 2 >= m->nbslot || m->slots[offset / 2] > 0)
            continue;
        const char *text = zo_stringarray_getstring(c->operandtext, ins->operands[k].text);
        zo_stringarray_prefetch(c->labelname, (int32_t)zo_str_getcrccase(text));
    }
    a->lead--; // the resolution takes the next operand
}

// ---------------------------------------------------------------------------
// A class, all classes

void zo_vub_compilesetreference(zo_tvub *script)
{
    if (!script)
        return;
    vub_pass p;
    p.c = script;
    p.first = !(script->flags & ZO_VUB_CLASSIFIED);
    p.repeat = (script->flags & ZO_VUB_RESOLVED) != 0;
    p.index = zo_vub_getclassindex(script);
    p.group = zo_vub_getlinkgroup(script);
    vub_memo memo = {nullptr, 0, nullptr, 0, 0};
    if (p.first && !p.repeat)
        vub_memostart(&memo, script);
    vub_ahead ahead = {0, 0, 0};
    for (int32_t i = 0; i < script->nbinstruction; i++) {
        zo_tvubinstruction *ins = &script->instruction[i];
        if (ins->operands)
            for (int32_t k = 0; k < ins->nboperand; k++) {
                vub_lookahead(p, &memo, &ahead);
                vub_resolvememo(p, &memo, ins, k);
            }
        const zo_tvubinstructiondef *def = zo_vub_getinstructiondef(ins->id);
        ins->exec = def ? def->exec : nullptr;
        // a record with fewer descriptors than its handler reads (a damaged module)
        // gets no handler either, and the machine refuses to run it
        if (ins->exec &&
            (ins->nboperand < def->nboperand || (ins->nboperand > 0 && !ins->operands)))
            ins->exec = nullptr;
        if (!ins->exec)
            zo_vub_error("Internal error", "In function zo_vub_compilesetreference(), error #0", 0);
    }
    vub_memoend(&memo);
    script->flags |= ZO_VUB_CLASSIFIED | ZO_VUB_RESOLVED;
    zo_vub_decode(script);
}

void zo_vub_compilesetreferenceall()
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    for (int32_t i = 0; i < g->nbclass; i++)
        zo_vub_compilesetreference(g->classes[i]);
}
