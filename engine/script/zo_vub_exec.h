// The virtual machine's inner parts shared by the run loop and the instruction
// handlers: value conversions, operand access, register 0, moving on and jumping,
// stack room and the reports. Private to the script runtime.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vub_internal.h"

// Every execute handler, named zo_vub_exec<instruction>.
#define GEN_ZO_VUB_EXECDECL(name, id, nboperand, variadic) int32_t zo_vub_exec##name();
ZO_VUB_INSTRUCTIONS(GEN_ZO_VUB_EXECDECL)
#undef GEN_ZO_VUB_EXECDECL

// ---------------------------------------------------------------------------
// Conversions. Longs and pointers are pointer-wide; an int becomes one by sign
// extension and one becomes an int by keeping its low 32 bits. Float to an integer
// truncates toward zero, a value out of range gives the nearest end and one that is
// not a number gives 0.

inline intptr_t zo_vub_ftol(float f)
{
    const float limit = (float)((uintptr_t)1 << (sizeof(intptr_t) * 8 - 1));
    if (!(f == f))
        return 0;
    if (f >= limit)
        return INTPTR_MAX;
    if (f <= -limit)
        return INTPTR_MIN;
    return (intptr_t)f;
}

inline int32_t zo_vub_ltoi(intptr_t l)
{
    return (int32_t)(uint32_t)(uintptr_t)l;
}

inline uint32_t zo_vub_floatbits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// A value slot (shared variable or data-stack entry): an int lives sign-extended, a
// float as its bits in the low 32, a long in all of it.
inline int32_t zo_vub_slotint(intptr_t slot)
{
    return zo_vub_ltoi(slot);
}
inline float zo_vub_slotfloat(intptr_t slot)
{
    uint32_t bits = (uint32_t)(uintptr_t)slot;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
inline intptr_t zo_vub_intslot(int32_t v)
{
    return (intptr_t)v;
}
inline intptr_t zo_vub_floatslot(float f)
{
    return (intptr_t)(uintptr_t)zo_vub_floatbits(f);
}

// A typed slot read as int, float or long; a type other than 0, 1 or 2 reads 0.
inline int32_t zo_vub_typedint(int32_t type, intptr_t slot)
{
    switch (type) {
    case ZO_VUB_TYPEINT:
        return zo_vub_slotint(slot);
    case ZO_VUB_TYPEFLOAT:
        return zo_sys_ftoi(zo_vub_slotfloat(slot));
    case ZO_VUB_TYPELONG:
        return zo_vub_ltoi(slot);
    default:
        return 0;
    }
}
inline float zo_vub_typedfloat(int32_t type, intptr_t slot)
{
    switch (type) {
    case ZO_VUB_TYPEINT:
        return (float)zo_vub_slotint(slot);
    case ZO_VUB_TYPEFLOAT:
        return zo_vub_slotfloat(slot);
    case ZO_VUB_TYPELONG:
        return (float)slot;
    default:
        return 0.0f;
    }
}
inline intptr_t zo_vub_typedlong(int32_t type, intptr_t slot)
{
    switch (type) {
    case ZO_VUB_TYPEINT:
        return (intptr_t)zo_vub_slotint(slot);
    case ZO_VUB_TYPEFLOAT:
        return zo_vub_ftol(zo_vub_slotfloat(slot));
    case ZO_VUB_TYPELONG:
        return slot;
    default:
        return 0;
    }
}

// One part of a struct variable takes a typed entry's value in the part's own type; an
// entry of another type leaves the part alone.
inline void zo_vub_entrytovariable(zo_tvubvariable *cell, const zo_tvubvariable *entry)
{
    int32_t type = entry->type;
    if ((uint32_t)type > ZO_VUB_TYPELONG)
        return;
    switch (cell->type) {
    case ZO_VUB_TYPEINT:
        cell->value = zo_vub_intslot(zo_vub_typedint(type, entry->value));
        break;
    case ZO_VUB_TYPEFLOAT:
        cell->value = zo_vub_floatslot(zo_vub_typedfloat(type, entry->value));
        break;
    case ZO_VUB_TYPELONG:
        cell->value = zo_vub_typedlong(type, entry->value);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Operand access. Literals and references hold their value in the descriptor; a
// variable operand (kind 0 and above) has its type in ivalue and the address of its
// slot in lvalue; member access goes through memory (out of line).

int32_t zo_vub_membertype(int32_t membertype);
int32_t zo_vub_getmemberint(const zo_tvuboperand *op);
float zo_vub_getmemberfloat(const zo_tvuboperand *op);
intptr_t zo_vub_getmemberlong(const zo_tvuboperand *op);
void zo_vub_setmember(const zo_tvuboperand *op, int32_t type, int32_t i, float f, intptr_t l);

inline int32_t zo_vub_kindtype(int32_t kind)
{
    switch (kind) {
    case ZO_VUB_KINDINT:
    case ZO_VUB_KINDLABEL:
    case ZO_VUB_KINDCLASSLABEL:
    case ZO_VUB_KINDVUBLABEL:
        return ZO_VUB_TYPEINT;
    case ZO_VUB_KINDFLOAT:
        return ZO_VUB_TYPEFLOAT;
    default:
        return ZO_VUB_TYPELONG;
    }
}

inline int32_t zo_vub_gettype(const zo_tvuboperand *op)
{
    if (op->membertype != ZO_VUB_MEMBERNONE)
        return zo_vub_membertype(op->membertype);
    return op->kind >= 0 ? op->ivalue : zo_vub_kindtype(op->kind);
}

inline intptr_t *zo_vub_slot(const zo_tvuboperand *op)
{
    return (intptr_t *)op->lvalue;
}

inline int32_t zo_vub_getint(const zo_tvuboperand *op)
{
    if (op->membertype != ZO_VUB_MEMBERNONE)
        return zo_vub_getmemberint(op);
    if (op->kind < 0)
        return op->ivalue;
    return zo_vub_typedint(op->ivalue, *zo_vub_slot(op));
}

inline float zo_vub_getfloat(const zo_tvuboperand *op)
{
    if (op->membertype != ZO_VUB_MEMBERNONE)
        return zo_vub_getmemberfloat(op);
    if (op->kind < 0)
        return op->fvalue;
    return zo_vub_typedfloat(op->ivalue, *zo_vub_slot(op));
}

inline intptr_t zo_vub_getlong(const zo_tvuboperand *op)
{
    if (op->membertype != ZO_VUB_MEMBERNONE)
        return zo_vub_getmemberlong(op);
    if (op->kind < 0)
        return op->lvalue;
    return zo_vub_typedlong(op->ivalue, *zo_vub_slot(op));
}

// A value given by its type (int i, float f or long l) read as each type.
inline int32_t zo_vub_asint(int32_t type, int32_t i, float f, intptr_t l)
{
    return type == ZO_VUB_TYPEFLOAT ? zo_sys_ftoi(f) : type == ZO_VUB_TYPELONG ? zo_vub_ltoi(l) : i;
}
inline float zo_vub_asfloat(int32_t type, int32_t i, float f, intptr_t l)
{
    return type == ZO_VUB_TYPEFLOAT ? f : type == ZO_VUB_TYPELONG ? (float)l : (float)i;
}
inline intptr_t zo_vub_aslong(int32_t type, int32_t i, float f, intptr_t l)
{
    return type == ZO_VUB_TYPEFLOAT ? zo_vub_ftol(f) : type == ZO_VUB_TYPELONG ? l : (intptr_t)i;
}

// A value given by its type written into an operand, converted to the type of what the
// operand names; literals and references ignore writes, as does a variable of no value
// type.
inline void zo_vub_setvalue(const zo_tvuboperand *op, int32_t type, int32_t i, float f, intptr_t l)
{
    if (op->membertype != ZO_VUB_MEMBERNONE) {
        zo_vub_setmember(op, type, i, f, l);
        return;
    }
    if (op->kind < 0)
        return;
    switch (op->ivalue) {
    case ZO_VUB_TYPEINT:
        *zo_vub_slot(op) = zo_vub_intslot(zo_vub_asint(type, i, f, l));
        break;
    case ZO_VUB_TYPEFLOAT:
        *zo_vub_slot(op) = zo_vub_floatslot(zo_vub_asfloat(type, i, f, l));
        break;
    case ZO_VUB_TYPELONG:
        *zo_vub_slot(op) = zo_vub_aslong(type, i, f, l);
        break;
    default:
        break;
    }
}

inline void zo_vub_setint(const zo_tvuboperand *op, int32_t v)
{
    zo_vub_setvalue(op, ZO_VUB_TYPEINT, v, 0.0f, 0);
}
inline void zo_vub_setfloat(const zo_tvuboperand *op, float v)
{
    zo_vub_setvalue(op, ZO_VUB_TYPEFLOAT, 0, v, 0);
}
inline void zo_vub_setlong(const zo_tvuboperand *op, intptr_t v)
{
    zo_vub_setvalue(op, ZO_VUB_TYPELONG, 0, 0.0f, v);
}

// An operand onto a data-stack entry: the type comes from the kind, not the member.
inline void zo_vub_putstack(zo_tvubvariable *entry, const zo_tvuboperand *op)
{
    int32_t type = op->kind >= 0 ? op->ivalue : zo_vub_kindtype(op->kind);
    switch (type) {
    case ZO_VUB_TYPEINT:
        entry->value = zo_vub_intslot(zo_vub_getint(op));
        break;
    case ZO_VUB_TYPEFLOAT:
        entry->value = zo_vub_floatslot(zo_vub_getfloat(op));
        break;
    case ZO_VUB_TYPELONG:
        entry->value = zo_vub_getlong(op);
        break;
    default:
        return; // a variable of no value type leaves the entry as it was
    }
    entry->type = type;
}

// A data-stack entry written into an operand by the entry's type; another type
// writes nothing.
inline void zo_vub_getstack(const zo_tvuboperand *op, const zo_tvubvariable *entry)
{
    switch (entry->type) {
    case ZO_VUB_TYPEINT:
        zo_vub_setint(op, zo_vub_slotint(entry->value));
        break;
    case ZO_VUB_TYPEFLOAT:
        zo_vub_setfloat(op, zo_vub_slotfloat(entry->value));
        break;
    case ZO_VUB_TYPELONG:
        zo_vub_setlong(op, entry->value);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Register 0, the result register: an int result r gives $d0 = r, $f0 = r as a
// float, $a0 = r; a float result f gives $d0 and $a0 f truncated; a long result l
// gives $d0 its low 32 bits, $f0 l as a float, $a0 = l.

inline void zo_vub_resultint(int32_t r)
{
    zo_tvubvariable *v = zo_vub_container.variables;
    v[0].value = zo_vub_intslot(r);
    v[1].value = zo_vub_floatslot((float)r);
    v[2].value = (intptr_t)r;
}

inline void zo_vub_resultfloat(float f)
{
    zo_tvubvariable *v = zo_vub_container.variables;
    v[0].value = zo_vub_intslot(zo_sys_ftoi(f));
    v[1].value = zo_vub_floatslot(f);
    v[2].value = zo_vub_ftol(f);
}

inline void zo_vub_resultlong(intptr_t l)
{
    zo_tvubvariable *v = zo_vub_container.variables;
    v[0].value = zo_vub_intslot(zo_vub_ltoi(l));
    v[1].value = zo_vub_floatslot((float)l);
    v[2].value = l;
}

// The first operand's value stored in register 0 by its type.
inline void zo_vub_resultof(const zo_tvuboperand *op)
{
    switch (zo_vub_gettype(op)) {
    case ZO_VUB_TYPEINT:
        zo_vub_resultint(zo_vub_getint(op));
        break;
    case ZO_VUB_TYPEFLOAT:
        zo_vub_resultfloat(zo_vub_getfloat(op));
        break;
    default:
        zo_vub_resultlong(zo_vub_getlong(op));
        break;
    }
}

// ---------------------------------------------------------------------------
// Position. Every handler that goes on moves to the next record; a jump checks its
// target against the running class and stops the run with a report outside it.

inline int32_t zo_vub_next()
{
    zo_vub_thread.runindex++;
    zo_vub_thread.runinstruction++;
    return 0;
}

int32_t zo_vub_badjump();

inline int32_t zo_vub_jump(int32_t target)
{
    zo_tvub *c = zo_vub_thread.runclass;
    if ((uint32_t)target >= (uint32_t)c->nbinstruction)
        return zo_vub_badjump();
    zo_vub_thread.runindex = target;
    zo_vub_thread.runinstruction = c->instruction + target;
    return 0;
}

inline zo_tvuboperand *zo_vub_operands()
{
    return zo_vub_thread.runinstruction->operands;
}

// ---------------------------------------------------------------------------
// Reports and stack room

// The three red lines of a machine error (message, the running line, the class) and
// a break request; answers -1 so a handler can stop with it.
int32_t zo_vub_execerror(const char *message);
// "Error: '<running instruction>' " followed by the text.
int32_t zo_vub_execerrorname(const char *text);

// The growth of a full stack, out of line behind the checks below.
int32_t zo_vub_callgrow(const char *where, int32_t line, const char *classname);
int32_t zo_vub_datagrow(int32_t need, int32_t extra, const char *where);

// Room for one more call-stack entry; where names the grower in the warning
// ("Warning: " where " stack overflow", debug mode only). On failure the error
// "Error: " where " stack full" is reported and -1 answered.
inline int32_t zo_vub_callroom(const char *where, int32_t line, const char *classname)
{
    if (zo_vub_container.callstacktop < zo_vub_container.callstacksize)
        return 0;
    return zo_vub_callgrow(where, line, classname);
}
// Room for need more data-stack entries, growing by a quarter plus extra
// ("Warning: " where " stackdata overflow"); -1 after "Error: " where " stackdata full".
inline int32_t zo_vub_dataroom(int32_t need, int32_t extra, const char *where)
{
    if ((int64_t)zo_vub_container.datastacktop + need <= zo_vub_container.datastacksize)
        return 0;
    return zo_vub_datagrow(need, extra, where);
}

inline void zo_vub_pushcall(int32_t value)
{
    zo_vub_container.callstack[zo_vub_container.callstacktop++] = value;
}

// ---------------------------------------------------------------------------
// Runs

// The run loop outside debug runs, from the thread's position until a handler stops.
void zo_vub_runfast(zo_tvub *script);
// Whether the running position holds an instruction that can run; else the report.
int32_t zo_vub_canrun(zo_tvub *script);

// The running instruction's line and class name, for reports.
inline int32_t zo_vub_runline()
{
    return zo_vub_thread.runinstruction ? zo_vub_thread.runinstruction->line : 0;
}
inline const char *zo_vub_runname()
{
    return zo_vub_thread.runclass ? zo_vub_thread.runclass->name : nullptr;
}
