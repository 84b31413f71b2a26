// Instructions that reach memory and convert values: peeks and pokes of every width
// at an address plus a byte offset, the address of an operand, and the casts. The
// peeks, addressof and the casts leave their result in register 0.
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vub_exec.h"

// Peeks: X(name, accessor, result kind). The address is operand 0 read as a pointer,
// the offset operand 1 read as an int; a null address reads 0.
// clang-format off
#define ZO_VUB_PEEKS(X)                                                                            \
    X(peekint8, zo_sys_getint8, int)                                                               \
    X(peekuint8, zo_sys_getuint8, int)                                                             \
    X(peekint16, zo_sys_getint16, int)                                                             \
    X(peekuint16, zo_sys_getuint16, int)                                                           \
    X(peekint32, zo_sys_getint32, int)                                                             \
    X(peekuint32, zo_sys_getuint32, int)                                                           \
    X(peekint64, zo_sys_getint64, int)                                                             \
    X(peekuint64, zo_sys_getuint64, int)                                                           \
    X(peekfloat32, zo_sys_getfloat32, float)                                                       \
    X(peekfloat64, zo_sys_getfloat64, float)                                                       \
    X(peekint, zo_sys_getint, int)                                                                 \
    X(peekfloat, zo_sys_getfloat, float)                                                           \
    X(peeklong, zo_sys_getlong, int)                                                               \
    X(peekvoid, zo_sys_getvoid, void)
// clang-format on

static void vub_peekresult_int(int32_t v)
{
    zo_vub_resultint(v);
}
static void vub_peekresult_float(float v)
{
    zo_vub_resultfloat(v);
}
static void vub_peekresult_void(void *v)
{
    zo_vub_resultlong((intptr_t)v);
}

#define GEN_ZO_VUB_PEEK(name, accessor, kind)                                                      \
    int32_t zo_vub_exec##name()                                                                    \
    {                                                                                              \
        const zo_tvuboperand *op = zo_vub_operands();                                              \
        vub_peekresult_##kind(accessor((const void *)zo_vub_getlong(op), zo_vub_getint(op + 1)));  \
        return zo_vub_next();                                                                      \
    }
ZO_VUB_PEEKS(GEN_ZO_VUB_PEEK)
#undef GEN_ZO_VUB_PEEK

// Pokes: X(name, accessor, value read as). The value is operand 2; the unsigned
// widths have no pokes of their own, the signed ones store the same bits.
// clang-format off
#define ZO_VUB_POKES(X)                                                                            \
    X(pokeint8, zo_sys_setint8, int)                                                               \
    X(pokeint16, zo_sys_setint16, int)                                                             \
    X(pokeint32, zo_sys_setint32, int)                                                             \
    X(pokeint64, zo_sys_setint64, longint)                                                         \
    X(pokefloat32, zo_sys_setfloat32, float)                                                       \
    X(pokefloat64, zo_sys_setfloat64, float)                                                       \
    X(pokeint, zo_sys_setint, int)                                                                 \
    X(pokefloat, zo_sys_setfloat, float)                                                           \
    X(pokelong, zo_sys_setlong, longint)                                                           \
    X(pokevoid, zo_sys_setvoid, void)
// clang-format on

static int32_t vub_pokevalue_int(const zo_tvuboperand *op)
{
    return zo_vub_getint(op);
}
// Read as a long, of which a 32-bit store keeps the low half.
static int32_t vub_pokevalue_longint(const zo_tvuboperand *op)
{
    return zo_vub_ltoi(zo_vub_getlong(op));
}
static float vub_pokevalue_float(const zo_tvuboperand *op)
{
    return zo_vub_getfloat(op);
}
static void *vub_pokevalue_void(const zo_tvuboperand *op)
{
    return (void *)zo_vub_getlong(op);
}

#define GEN_ZO_VUB_POKE(name, accessor, kind)                                                      \
    int32_t zo_vub_exec##name()                                                                    \
    {                                                                                              \
        const zo_tvuboperand *op = zo_vub_operands();                                              \
        accessor((void *)zo_vub_getlong(op), zo_vub_getint(op + 1), vub_pokevalue_##kind(op + 2)); \
        return zo_vub_next();                                                                      \
    }
ZO_VUB_POKES(GEN_ZO_VUB_POKE)
#undef GEN_ZO_VUB_POKE

// The address an operand designates: a literal's or reference's long form, a
// variable's slot, or for a member access its base plus the member's offset.
int32_t zo_vub_execaddressof()
{
    const zo_tvuboperand *op = zo_vub_operands();
    intptr_t address = op->lvalue;
    if (op->membertype != ZO_VUB_MEMBERNONE) {
        intptr_t base = op->kind < 0 ? op->lvalue : *zo_vub_slot(op);
        address = (intptr_t)((uintptr_t)base + (uintptr_t)(intptr_t)op->memberoffset);
    }
    zo_vub_resultlong(address);
    return zo_vub_next();
}

int32_t zo_vub_execcasttoint()
{
    zo_vub_resultint(zo_vub_getint(zo_vub_operands()));
    return zo_vub_next();
}

int32_t zo_vub_execcasttofloat()
{
    zo_vub_resultfloat(zo_vub_getfloat(zo_vub_operands()));
    return zo_vub_next();
}

int32_t zo_vub_execcasttolong()
{
    zo_vub_resultlong(zo_vub_getlong(zo_vub_operands()));
    return zo_vub_next();
}

int32_t zo_vub_execcasttovoid()
{
    zo_vub_resultlong(zo_vub_getlong(zo_vub_operands()));
    return zo_vub_next();
}
