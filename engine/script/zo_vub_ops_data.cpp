// Instructions that move and compute values: registers, the data stack, the string
// stack, moves, integer and float arithmetic and the compare-and-branch family. The
// type of operand 0 decides how an instruction works; integers wrap.
#include <type_traits>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/data/zo_xarray.h"
#include "engine/script/zo_vub_exec.h"

// ---------------------------------------------------------------------------
// Registers: register r is the shared variables 3r ($d r), 3r+1 ($f r), 3r+2 ($a r).

// The register number of operand 0; -1 after the report of a number outside 0 to 127.
static int32_t vub_register(const char *message)
{
    int32_t r = zo_vub_getint(zo_vub_operands());
    // The cast folds both bounds into one test, since a negative number becomes a huge unsigned
    // one: -1 turns into 4294967295 and is refused like 128.
    if ((uint32_t)r >= ZO_VUB_NBREGISTER) {
        zo_vub_execerror(message);
        // The error is already reported here, so callers just test for a negative result and
        // return -1 themselves.
        return -1;
    }
    return r;
}

// Saves a whole register as three stack entries, int at the bottom, then float, then long on top.
// popreg takes them back in this layout, so the two must change together.
int32_t zo_vub_execpushreg()
{
    // Room for the three entries is asked for before anything is written, so a refusal leaves the
    // stack and its top as they were.
    if (zo_vub_dataroom(3, 3, "'pushreg'") != 0)
        return -1;
    int32_t r = vub_register("Error: 'pushreg' register index not valid");
    if (r < 0)
        return -1;
    zo_tvubcontainer *g = &zo_vub_container;
    // Register 5, for example, starts at variable 15 and covers 15, 16 and 17.
    const zo_tvubvariable *part = g->variables + 3 * r;
    zo_tvubvariable *entry = g->datastack + g->datastacktop;
    // The entry types are fixed by position, not copied from the variables; each value is
    // converted from whatever type its variable has at the moment.
    entry[0].type = ZO_VUB_TYPEINT;
    entry[0].value = zo_vub_intslot(zo_vub_typedint(part[0].type, part[0].value));
    entry[1].type = ZO_VUB_TYPEFLOAT;
    entry[1].value = zo_vub_floatslot(zo_vub_typedfloat(part[1].type, part[1].value));
    entry[2].type = ZO_VUB_TYPELONG;
    entry[2].value = zo_vub_typedlong(part[2].type, part[2].value);
    // The top moves once, after the three entries are complete; the error returns above come
    // before any change to it.
    g->datastacktop += 3;
    return zo_vub_next();
}

// A data-stack entry into a shared variable, converted to the variable's type.
int32_t zo_vub_execpopreg()
{
    zo_tvubcontainer *g = &zo_vub_container;
    // A register takes three entries, so a stack holding one or two is refused as well, and
    // nothing is popped.
    if (g->datastacktop < 3)
        return zo_vub_execerror("Error: 'popreg' stackdata empty");
    int32_t r = vub_register("Error: 'popreg' register index not valid");
    if (r < 0)
        return -1;
    // Lowering the top first makes it the index of the lowest of the three entries: with 7 entries
    // it becomes 4, and entries 4, 5 and 6 go to the int, float and long parts. The entries stay
    // readable because moving the top does not clear them.
    g->datastacktop -= 3;
    const zo_tvubvariable *entry = g->datastack + g->datastacktop;
    zo_tvubvariable *part = g->variables + 3 * r;
    zo_vub_entrytovariable(&part[2], &entry[2]);
    zo_vub_entrytovariable(&part[1], &entry[1]);
    zo_vub_entrytovariable(&part[0], &entry[0]);
    return zo_vub_next();
}

// Loads one source value into the three parts of a register, read once as an int, once as a float
// and once as a long.
int32_t zo_vub_execsetreg()
{
    int32_t r = vub_register("Error: 'setreg' register index not valid");
    if (r < 0)
        return -1;
    const zo_tvuboperand *v = zo_vub_operands() + 1;
    zo_tvubvariable *part = zo_vub_container.variables + 3 * r;
    // The three reads come before the first write because operand 1 may be one of this register's
    // own variables; storing the int part first would then change what the later reads see.
    int32_t i = zo_vub_getint(v);
    float f = zo_vub_getfloat(v);
    intptr_t l = zo_vub_getlong(v);
    // The slots are written directly and the type fields are left alone, so this relies on the
    // fixed int, float, long layout of a register, where popreg converts to the type it finds.
    part[0].value = zo_vub_intslot(i);
    part[1].value = zo_vub_floatslot(f);
    part[2].value = l;
    return zo_vub_next();
}

// ---------------------------------------------------------------------------
// The data stack: depth 0 is the top entry.

int32_t zo_vub_execgetstackpointer()
{
    // The top is the number of entries, 0 when the stack is empty. The depths that get and put
    // accept run from 0 to this number minus 1.
    zo_vub_setint(zo_vub_operands(), zo_vub_container.datastacktop);
    return zo_vub_next();
}

int32_t zo_vub_execpush()
{
    if (zo_vub_dataroom(1, 0, "'push'") != 0)
        return -1;
    zo_tvubcontainer *g = &zo_vub_container;
    // The top is the index of the first free entry, so the operand is stored there and the entry
    // counts as pushed from the increment on.
    zo_vub_putstack(g->datastack + g->datastacktop, zo_vub_operands());
    g->datastacktop++;
    return zo_vub_next();
}

int32_t zo_vub_execpop()
{
    zo_tvubcontainer *g = &zo_vub_container;
    if (g->datastacktop <= 0)
        return zo_vub_execerror("Error: 'pop' stackdata empty");
    const zo_tvuboperand *x = zo_vub_operands();
    // The entry leaves the stack even if its value is not stored below. It is still read after
    // this line, which works because lowering the top does not erase it.
    g->datastacktop--;
    // An operand of this kind receives nothing, so the instruction then just drops the top entry.
    if (x->kind != ZO_VUB_KINDINT)
        zo_vub_getstack(x, g->datastack + g->datastacktop);
    return zo_vub_next();
}

// The entry at the depth given by operand 1; null after the report of a depth
// outside the stack.
static zo_tvubvariable *vub_depth(const char *message)
{
    zo_tvubcontainer *g = &zo_vub_container;
    int32_t d = zo_vub_getint(zo_vub_operands() + 1);
    // On an empty stack this refuses every depth, 0 included, because the top is then 0.
    if (d < 0 || d >= g->datastacktop) {
        zo_vub_execerror(message);
        return nullptr;
    }
    // Turns a depth into an index counted from the bottom: with 5 entries, depth 0 is index 4,
    // depth 4 is index 0, and depth 5 was refused above.
    return g->datastack + (g->datastacktop - 1 - d);
}

// Reads an entry in place; the top does not move, so the same depth gives the same entry next
// time.
int32_t zo_vub_execget()
{
    const zo_tvubvariable *entry = vub_depth("Error: 'get' index out of range");
    if (!entry)
        return -1;
    const zo_tvuboperand *x = zo_vub_operands();
    if (x->kind != ZO_VUB_KINDINT)
        zo_vub_getstack(x, entry);
    return zo_vub_next();
}

// Overwrites an existing entry without moving the top. It cannot grow the stack, so no room check
// is needed.
int32_t zo_vub_execput()
{
    zo_tvubvariable *entry = vub_depth("Error: 'put' index out of range");
    if (!entry)
        return -1;
    zo_vub_putstack(entry, zo_vub_operands());
    return zo_vub_next();
}

// ---------------------------------------------------------------------------
// The string stack of the outermost run: 512-byte cells, the newest at index 0.

int32_t zo_vub_execpushstring()
{
    zo_tvubthread *t = &zo_vub_thread;
    // The stack is created by the first pushstring, so a run that uses no strings has none and
    // popstring must cope with a null pointer.
    if (!t->stringstack)
        t->stringstack = zo_xarray_newfreelistdebug(512, "zo_vub", zo_vub_runline());
    // Inserting at index 0 makes the new cell the one the next popstring removes. The script gets
    // the address of the cell in operand 0, not a copy of a string.
    void *cell = zo_xarray_insertcelldebug(t->stringstack, 0, "zo_vub", zo_vub_runline());
    zo_vub_setlong(zo_vub_operands(), (intptr_t)cell);
    return zo_vub_next();
}

int32_t zo_vub_execpopstring()
{
    zo_txarray *s = zo_vub_thread.stringstack;
    // A stack that is empty or was not created yet is accepted without an error, unlike pop on the
    // data stack. The address pushstring gave for the removed cell must not be used afterwards.
    if (s && zo_xarray_getnbcell(s) > 0)
        zo_xarray_deletecelldebug(s, 0, "zo_vub", zo_vub_runline());
    return zo_vub_next();
}

// ---------------------------------------------------------------------------
// Moves

int32_t zo_vub_execmov()
{
    const zo_tvuboperand *a = zo_vub_operands(), *b = a + 1;
    // The destination picks the type and the source is converted as it is read. Whatever is
    // neither int nor float moves as a pointer-wide long, so addresses keep all their bits.
    switch (zo_vub_gettype(a)) {
    case ZO_VUB_TYPEINT:
        zo_vub_setint(a, zo_vub_getint(b));
        break;
    case ZO_VUB_TYPEFLOAT:
        zo_vub_setfloat(a, zo_vub_getfloat(b));
        break;
    default:
        zo_vub_setlong(a, zo_vub_getlong(b));
        break;
    }
    return zo_vub_next();
}

int32_t zo_vub_execxchg()
{
    const zo_tvuboperand *a = zo_vub_operands(), *b = a + 1;
    // Both values are read before either is written, and both pass through the type of operand 0.
    // Operand 1 therefore gets a value of that type too, whatever its own type is.
    switch (zo_vub_gettype(a)) {
    case ZO_VUB_TYPEINT: {
        int32_t va = zo_vub_getint(a), vb = zo_vub_getint(b);
        zo_vub_setint(a, vb);
        zo_vub_setint(b, va);
        break;
    }
    case ZO_VUB_TYPEFLOAT: {
        float va = zo_vub_getfloat(a), vb = zo_vub_getfloat(b);
        zo_vub_setfloat(a, vb);
        zo_vub_setfloat(b, va);
        break;
    }
    default: {
        intptr_t va = zo_vub_getlong(a), vb = zo_vub_getlong(b);
        zo_vub_setlong(a, vb);
        zo_vub_setlong(b, va);
        break;
    }
    }
    return zo_vub_next();
}

// ---------------------------------------------------------------------------
// Arithmetic. Each operation gives its int form (32 bits, wrapping), its long form
// (pointer-wide, wrapping) and its float form; an operation whose float form is
// bitwise reads float operands as ints and writes an int.

template <typename T> using vub_unsigned = typename std::make_unsigned<T>::type;

// Signed overflow is undefined in C++ while unsigned arithmetic wraps, hence the detour through
// the unsigned type here and in the helpers below. As an int, 2147483647 + 1 gives -2147483648.
template <typename T> static T vub_add(T a, T b)
{
    return (T)((vub_unsigned<T>)a + (vub_unsigned<T>)b);
}
template <typename T> static T vub_sub(T a, T b)
{
    return (T)((vub_unsigned<T>)a - (vub_unsigned<T>)b);
}
template <typename T> static T vub_mul(T a, T b)
{
    return (T)((vub_unsigned<T>)a * (vub_unsigned<T>)b);
}
// Subtracting from 0 in unsigned form leaves the most negative value unchanged, where a plain
// minus would overflow. Division and abs rely on this.
template <typename T> static T vub_neg(T a)
{
    return (T)(0 - (vub_unsigned<T>)a);
}
// Truncating division; by 0 gives 0 and the most negative value by -1 wraps to itself.
template <typename T> static T vub_div(T a, T b)
{
    if (b == 0)
        return 0;
    // Dividing the most negative value by -1 overflows, which is undefined in C++ and traps on
    // some processors, so this divisor is handled as a negation.
    if (b == -1)
        return vub_neg(a);
    return a / b;
}
// The remainder has the sign of a; by 0 (and by -1) it is 0.
template <typename T> static T vub_mod(T a, T b)
{
    // The remainder by -1 is 0 in any case, but computing it can overflow in the same way as the
    // division. Otherwise -7 by 3 gives -1 and 7 by -3 gives 1.
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}
// Only the low six bits of the count matter; counts past the width shift everything
// out (the sign fills for sar).
template <typename T> static T vub_sal(T a, T b)
{
    // A count of 64 becomes 0 and leaves the value as it is, while -1 becomes 63.
    uint32_t n = (uint32_t)b & 63;
    // C++ leaves a shift by the full width or more undefined, so it is answered here: an int
    // shifted by 33 gives 0, while a 64-bit long really shifts by 33.
    return n >= sizeof(T) * 8 ? 0 : (T)((vub_unsigned<T>)a << n);
}
template <typename T> static T vub_sar(T a, T b)
{
    uint32_t n = (uint32_t)b & 63;
    // For an int and a count of 40, -8 gives -1 and 8 gives 0, the values that repeated shifts by
    // one would end at.
    if (n >= sizeof(T) * 8)
        return a < 0 ? -1 : 0;
    return a >> n;
}

// Each operation is a type with static functions that vub_binary receives as a template argument,
// so the choice is made at compile time. The integer function serves both the 32-bit and the
// pointer-wide form.
struct vub_opadd {
    template <typename T> static T integer(T a, T b) { return vub_add(a, b); }
    static float real(float a, float b) { return a + b; }
};
struct vub_opsub {
    template <typename T> static T integer(T a, T b) { return vub_sub(a, b); }
    static float real(float a, float b) { return a - b; }
};
struct vub_opmul {
    template <typename T> static T integer(T a, T b) { return vub_mul(a, b); }
    static float real(float a, float b) { return a * b; }
};
struct vub_opdiv {
    template <typename T> static T integer(T a, T b) { return vub_div(a, b); }
    // A divisor of -0.0 also compares equal to 0.0, so both zeros give 0.0 instead of an infinity
    // or a NaN.
    static float real(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
};
// The float forms of these work on ints.
struct vub_opor {
    // There is no real function in this group, so these types compile only with Bitwise set to
    // true in the list further down.
    template <typename T> static T integer(T a, T b) { return a | b; }
};
struct vub_opand {
    template <typename T> static T integer(T a, T b) { return a & b; }
};
struct vub_opxor {
    template <typename T> static T integer(T a, T b) { return a ^ b; }
};
struct vub_opmod {
    template <typename T> static T integer(T a, T b) { return vub_mod(a, b); }
};
struct vub_opsal {
    template <typename T> static T integer(T a, T b) { return vub_sal(a, b); }
};
struct vub_opsar {
    template <typename T> static T integer(T a, T b) { return vub_sar(a, b); }
};

// Computes operand 0 op operand 1 and stores the result in operand 0. Plain variables take a short
// path through their slot; other operands go through the general accessors. A change to one path
// must be matched in the other.
template <typename Op, bool Bitwise> static int32_t vub_binary()
{
    const zo_tvuboperand *a = zo_vub_operands(), *b = a + 1;
    if (a->membertype == ZO_VUB_MEMBERNONE && a->kind >= 0) {
        // a plain variable, the common case: its slot is read and written directly
        intptr_t *slot = zo_vub_slot(a);
        switch (a->ivalue) {
        case ZO_VUB_TYPEINT: {
            // The old value and operand 1 are both read before the slot is written, so an
            // instruction with the same variable on both sides works: add x,x doubles x.
            int32_t va = zo_vub_slotint(*slot);
            *slot = zo_vub_intslot(Op::integer(va, zo_vub_getint(b)));
            return zo_vub_next();
        }
        case ZO_VUB_TYPEFLOAT:
            if constexpr (Bitwise) {
                // The work is done on ints but the slot belongs to a float variable, so the result
                // is stored back in float form: 6.0 or 3 gives 7.0.
                int32_t va = zo_sys_ftoi(zo_vub_slotfloat(*slot));
                *slot = zo_vub_floatslot((float)Op::integer(va, zo_vub_getint(b)));
            } else {
                float va = zo_vub_slotfloat(*slot);
                *slot = zo_vub_floatslot(Op::real(va, zo_vub_getfloat(b)));
            }
            return zo_vub_next();
        case ZO_VUB_TYPELONG: {
            intptr_t va = *slot;
            *slot = Op::integer(va, zo_vub_getlong(b));
            return zo_vub_next();
        }
        // Any other type leaves this switch and is handled by the general path below.
        default:
            break;
        }
    }
    switch (zo_vub_gettype(a)) {
    case ZO_VUB_TYPEFLOAT:
        // The test must be made at compile time, because the bitwise operations have no real
        // function to call.
        if constexpr (Bitwise)
            zo_vub_setint(a, Op::integer(zo_vub_getint(a), zo_vub_getint(b)));
        else
            zo_vub_setfloat(a, Op::real(zo_vub_getfloat(a), zo_vub_getfloat(b)));
        break;
    case ZO_VUB_TYPEINT:
        zo_vub_setint(a, Op::integer(zo_vub_getint(a), zo_vub_getint(b)));
        break;
    default:
        zo_vub_setlong(a, Op::integer(zo_vub_getlong(a), zo_vub_getlong(b)));
        break;
    }
    return zo_vub_next();
}

// clang-format off
#define ZO_VUB_ARITHMETIC(X)                                                                       \
    X(add, false)                                                                                  \
    X(sub, false)                                                                                  \
    X(mul, false)                                                                                  \
    X(div, false)                                                                                  \
    X(mod, true)                                                                                   \
    X(or, true)                                                                                    \
    X(and, true)                                                                                   \
    X(xor, true)                                                                                   \
    X(sal, true)                                                                                   \
    X(sar, true)
// clang-format on
#define GEN_ZO_VUB_ARITHMETIC(name, bitwise)                                                       \
    int32_t zo_vub_exec##name()                                                                    \
    {                                                                                              \
        return vub_binary<vub_op##name, bitwise>();                                                \
    }
// Defines the ten functions from zo_vub_execadd to zo_vub_execsar. A new operation needs a vub_op
// type with the matching name and a line in the list, whose flag says whether float operands are
// worked on as ints.
ZO_VUB_ARITHMETIC(GEN_ZO_VUB_ARITHMETIC)
#undef GEN_ZO_VUB_ARITHMETIC

int32_t zo_vub_execnot()
{
    const zo_tvuboperand *a = zo_vub_operands();
    // Here long is the special case and the rest, floats included, is inverted as a 32-bit int, so
    // 5 becomes -6. In the other instructions it is the long form that serves as the default.
    if (zo_vub_gettype(a) == ZO_VUB_TYPELONG)
        zo_vub_setlong(a, ~zo_vub_getlong(a));
    else
        zo_vub_setint(a, ~zo_vub_getint(a));
    return zo_vub_next();
}

int32_t zo_vub_execneg()
{
    const zo_tvuboperand *a = zo_vub_operands();
    switch (zo_vub_gettype(a)) {
    case ZO_VUB_TYPEINT:
        // The wrapping helper is needed because negating -2147483648 directly would overflow; it
        // stays as it is.
        zo_vub_setint(a, vub_neg(zo_vub_getint(a)));
        break;
    case ZO_VUB_TYPEFLOAT:
        zo_vub_setfloat(a, -zo_vub_getfloat(a));
        break;
    default:
        zo_vub_setlong(a, vub_neg(zo_vub_getlong(a)));
        break;
    }
    return zo_vub_next();
}

// abs destination,source: the source is left as it is; the most negative integer
// stays itself.
int32_t zo_vub_execabs()
{
    const zo_tvuboperand *a = zo_vub_operands(), *b = a + 1;
    // The destination's type decides how the source is read, so the sign test is made on the
    // converted value.
    switch (zo_vub_gettype(a)) {
    case ZO_VUB_TYPEINT: {
        int32_t v = zo_vub_getint(b);
        zo_vub_setint(a, v < 0 ? vub_neg(v) : v);
        break;
    }
    case ZO_VUB_TYPEFLOAT: {
        float v = zo_vub_getfloat(b);
        // A NaN and -0.0 both fail the test and are stored as they were read.
        zo_vub_setfloat(a, v < 0.0f ? -v : v);
        break;
    }
    default: {
        intptr_t v = zo_vub_getlong(b);
        zo_vub_setlong(a, v < 0 ? vub_neg(v) : v);
        break;
    }
    }
    return zo_vub_next();
}

// sqrt x: x read as a float is replaced by its square root, 0.0 unless positive, taken
// through the 3D core's back end like every square root of the engine.
int32_t zo_vub_execsqrt()
{
    const zo_tvuboperand *a = zo_vub_operands();
    float v = zo_vub_getfloat(a);
    // The comparison is false for a NaN as well, so that also gives 0.0, and the back end receives
    // positive values only.
    zo_vub_setfloat(a, v > 0.0f ? zo_eng3d_sqrt(v) : 0.0f);
    return zo_vub_next();
}

// ---------------------------------------------------------------------------
// Compare and branch: operands 0 and 1 compared in the type of operand 0, the label
// in operand 2. Float comparisons follow IEEE rules (a NaN makes all but ifnotequ
// false); the bitwise tests read float operands as ints.

struct vub_ifequ {
    // The same template serves the int, long and float comparisons. The bitwise tests further down
    // are used with the two integer types alone, since their operators do not exist for floats.
    template <typename T> static bool test(T a, T b) { return a == b; }
};
struct vub_ifnotequ {
    template <typename T> static bool test(T a, T b) { return a != b; }
};
struct vub_ifgreat {
    template <typename T> static bool test(T a, T b) { return a > b; }
};
struct vub_ifgreatequ {
    template <typename T> static bool test(T a, T b) { return a >= b; }
};
struct vub_iflow {
    template <typename T> static bool test(T a, T b) { return a < b; }
};
struct vub_iflowequ {
    template <typename T> static bool test(T a, T b) { return a <= b; }
};
struct vub_ifor {
    // Holds when at least one of the two values is non-zero; ifnotor holds when both are 0.
    template <typename T> static bool test(T a, T b) { return (a | b) != 0; }
};
struct vub_ifnotor {
    template <typename T> static bool test(T a, T b) { return (a | b) == 0; }
};
struct vub_ifand {
    // Tests for a shared bit, not for two non-zero values: 6 and 3 share bit 1 and branch, while 4
    // and 3 share none and do not.
    template <typename T> static bool test(T a, T b) { return (a & b) != 0; }
};
struct vub_ifnotand {
    template <typename T> static bool test(T a, T b) { return (a & b) == 0; }
};
struct vub_ifxor {
    // For integers this is the same as being different. It departs from ifnotequ on float
    // operands, which are compared here after conversion to int.
    template <typename T> static bool test(T a, T b) { return (a ^ b) != 0; }
};
struct vub_ifnotxor {
    template <typename T> static bool test(T a, T b) { return (a ^ b) == 0; }
};

// Evaluates the test, then either jumps to the label or goes on to the next instruction. Neither
// operand is changed.
template <typename C, bool Bitwise> static int32_t vub_if()
{
    const zo_tvuboperand *a = zo_vub_operands(), *b = a + 1;
    bool holds;
    // A plain int variable is read straight from its slot, skipping the type lookup; other
    // operands, float and long variables included, take the switch below.
    if (a->membertype == ZO_VUB_MEMBERNONE && a->kind >= 0 && a->ivalue == ZO_VUB_TYPEINT) {
        holds = C::test(zo_vub_slotint(*zo_vub_slot(a)), zo_vub_getint(b));
        // The label operand is read only when the branch is taken.
        return holds ? zo_vub_jump(zo_vub_getint(a + 2)) : zo_vub_next();
    }
    switch (zo_vub_gettype(a)) {
    case ZO_VUB_TYPEINT:
        holds = C::test(zo_vub_getint(a), zo_vub_getint(b));
        break;
    case ZO_VUB_TYPEFLOAT:
        if constexpr (Bitwise)
            holds = C::test(zo_vub_getint(a), zo_vub_getint(b));
        else
            holds = C::test(zo_vub_getfloat(a), zo_vub_getfloat(b));
        break;
    // Types other than int and float are compared pointer-wide and signed, so two addresses that
    // differ only in their upper bits are not taken as equal.
    default:
        holds = C::test(zo_vub_getlong(a), zo_vub_getlong(b));
        break;
    }
    return holds ? zo_vub_jump(zo_vub_getint(a + 2)) : zo_vub_next();
}

// clang-format off
#define ZO_VUB_COMPARES(X)                                                                         \
    X(ifequ, false)                                                                                \
    X(ifnotequ, false)                                                                             \
    X(ifgreat, false)                                                                              \
    X(ifgreatequ, false)                                                                           \
    X(iflow, false)                                                                                \
    X(iflowequ, false)                                                                             \
    X(ifor, true)                                                                                  \
    X(ifnotor, true)                                                                               \
    X(ifand, true)                                                                                 \
    X(ifnotand, true)                                                                              \
    X(ifxor, true)                                                                                 \
    X(ifnotxor, true)
// clang-format on
#define GEN_ZO_VUB_COMPARE(name, bitwise)                                                          \
    int32_t zo_vub_exec##name()                                                                    \
    {                                                                                              \
        return vub_if<vub_##name, bitwise>();                                                      \
    }
// Defines the twelve branch functions. The name in the list must match a test type above, and the
// flag must be true for a test that uses a bitwise operator, or its float case will not compile.
ZO_VUB_COMPARES(GEN_ZO_VUB_COMPARE)
#undef GEN_ZO_VUB_COMPARE
