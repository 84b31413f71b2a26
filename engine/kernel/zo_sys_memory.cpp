// System services for scripts: typed reads and writes of memory at a byte offset,
// and the 16-bit (10 fraction bits) and 32-bit (12 fraction bits) fixed point.
#include "engine/kernel/zo_sys.h"

#include <cstdint>
#include <cstring>

// Gives typed access to raw memory and fixed-point arithmetic on plain 32-bit integers. Two row
// lists are expanded through one getter and one setter macro, so a row stands for a whole
// function. Sums, products and upscaling are computed in 64 bits and brought back to 32 by
// fx_wrap; the 16-bit form then goes on through fx_norm16. No state is kept here, so the calls
// need no order.
typedef void *sys_pointer;

// Typed accessors: kind, type stored in memory, type answered or taken.
// The 64-bit kinds move one 32-bit word; float64 is a double in memory.
#define SYS_GETTERS(X)                                                                             \
    X(int8, int8_t, int32_t)                                                                       \
    X(uint8, uint8_t, int32_t)                                                                     \
    X(int16, int16_t, int32_t)                                                                     \
    X(uint16, uint16_t, int32_t)                                                                   \
    X(int32, int32_t, int32_t)                                                                     \
    X(uint32, uint32_t, uint32_t)                                                                  \
    X(int64, int32_t, int32_t)                                                                     \
    X(uint64, uint32_t, uint32_t)                                                                  \
    X(float32, float, float)                                                                       \
    X(float64, double, float)                                                                      \
    X(int, int32_t, int32_t)                                                                       \
    X(float, float, float)                                                                         \
    X(long, int32_t, int32_t)                                                                      \
    X(void, sys_pointer, sys_pointer)

// Unsigned kinds need no setter of their own, since the stored bits are the same: setint8 with 200
// stores the byte 0xC8, which getuint8 reads as 200 and getint8 as -56.
#define SYS_SETTERS(X)                                                                             \
    X(int8, int8_t, int32_t)                                                                       \
    X(int16, int16_t, int32_t)                                                                     \
    X(int32, int32_t, int32_t)                                                                     \
    X(int64, int32_t, int32_t)                                                                     \
    X(float32, float, float)                                                                       \
    X(float64, double, float)                                                                      \
    X(int, int32_t, int32_t)                                                                       \
    X(float, float, float)                                                                         \
    X(long, int32_t, int32_t)                                                                      \
    X(void, sys_pointer, sys_pointer)

// A null base answers zero, which a caller cannot tell from a stored zero. Copying with memcpy
// lets the offset be unaligned. The void kind moves as many bytes as a pointer has on the
// platform.
#define SYS_GET(kind, stored, answered)                                                            \
    answered zo_sys_get##kind(const void *base, int32_t offset)                                    \
    {                                                                                              \
        if (!base)                                                                                 \
            return answered{};                                                                     \
        stored v;                                                                                  \
        std::memcpy(&v, static_cast<const unsigned char *>(base) + offset, sizeof(v));             \
        return static_cast<answered>(v);                                                           \
    }
// The value is narrowed to the stored type first, so exactly that many bytes change: one for int8,
// eight for float64.
#define SYS_SET(kind, stored, taken)                                                               \
    void zo_sys_set##kind(void *base, int32_t offset, taken value)                                 \
    {                                                                                              \
        if (!base)                                                                                 \
            return;                                                                                \
        const stored v = static_cast<stored>(value);                                               \
        std::memcpy(static_cast<unsigned char *>(base) + offset, &v, sizeof(v));                   \
    }
SYS_GETTERS(SYS_GET)
SYS_SETTERS(SYS_SET)
#undef SYS_GET
#undef SYS_SET

void *zo_sys_getaddress(void *base, int32_t offset)
{
    // The offset is sign-extended before the addition, so a negative one steps back. A null base
    // is not special: with offset 16 the answer is address 16.
    return reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(base) +
                                    static_cast<uintptr_t>(static_cast<intptr_t>(offset)));
}

// 32-bit arithmetic wraps around, as on the console.
static int32_t fx_wrap(int64_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// Keeps the low 16 bits; the upper 16 become ones when the intermediate is negative.
static int32_t fx_norm16(int32_t v)
{
    // The sign comes from the whole intermediate, not from bit 15: 40960 (0xA000) stays positive,
    // -1024 stays -1024, and 65536 becomes 0.
    const uint32_t low = static_cast<uint32_t>(v) & 0xFFFFu;
    return static_cast<int32_t>(v < 0 ? low | 0xFFFF0000u : low);
}

// Truncating integer division; a zero divisor answers 0 and the one overflowing
// quotient (most negative / -1) wraps instead of trapping.
static int64_t fx_divide(int32_t a, int32_t b)
{
    // Dividing in 64 bits lets -2147483648 / -1 give 2147483648, which the callers' fx_wrap turns
    // into -2147483648.
    return b == 0 ? 0 : static_cast<int64_t>(a) / b;
}

int32_t zo_sys_fixed16tofixed32(int32_t v)
{
    // Two more fraction bits mean a factor of 4: 1.0 goes from 1024 to 4096.
    return fx_wrap(static_cast<int64_t>(v) * 4);
}
int32_t zo_sys_fixed32tofixed16(int32_t v)
{
    // The two lowest fraction bits are dropped, rounding down: 4095 becomes 1023 and -1 stays -1.
    return fx_norm16(v >> 2);
}
int32_t zo_sys_floattofixed16(float f)
{
    return fx_norm16(zo_sys_ftoi(f * 1024.0f));
}
float zo_sys_fixed16tofloat(int32_t v)
{
    // The factor is a power of two and therefore exact, so multiplying equals dividing by 1024.
    return static_cast<float>(v) * (1.0f / 1024.0f);
}
int32_t zo_sys_inttofixed16(int32_t i)
{
    // 3 becomes 3072, but 64 becomes 65536, whose low 16 bits are 0.
    return fx_norm16(fx_wrap(static_cast<int64_t>(i) * 1024));
}
int32_t zo_sys_fixed16toint(int32_t v)
{
    // The shift rounds down, not toward zero: -1536 (-1.5) gives -2.
    return v >> 10;
}
int32_t zo_sys_fixed16add(int32_t a, int32_t b)
{
    return fx_norm16(fx_wrap(static_cast<int64_t>(a) + b));
}
int32_t zo_sys_fixed16sub(int32_t a, int32_t b)
{
    return fx_norm16(fx_wrap(static_cast<int64_t>(a) - b));
}
int32_t zo_sys_fixed16mul(int32_t a, int32_t b)
{
    // Each operand gives up 5 fraction bits beforehand, so the product has 10 again: 1.5 * 2.0 is
    // 48 * 64 = 3072, or 3.0. Operands from 0 to 31 count as 0.
    return fx_norm16(fx_wrap(static_cast<int64_t>(a >> 5) * (b >> 5)));
}
int32_t zo_sys_fixed16div(int32_t a, int32_t b)
{
    // The quotient is a whole number before it is scaled, so the answer is a multiple of 1024:
    // 6144 / 2048 gives 3, stored as 3072.
    return fx_norm16(fx_wrap(static_cast<int64_t>(fx_wrap(fx_divide(a, b))) * 1024));
}

int32_t zo_sys_floattofixed32(float f)
{
    return zo_sys_ftoi(f * 4096.0f);
}
float zo_sys_fixed32tofloat(int32_t v)
{
    return static_cast<float>(v) / 4096.0f;
}
int32_t zo_sys_inttofixed32(int32_t i)
{
    // Whole numbers from -524288 to 524287 fit; 524288 wraps to the most negative value.
    return fx_wrap(static_cast<int64_t>(i) * 4096);
}
int32_t zo_sys_fixed32toint(int32_t v)
{
    return v >> 12;
}
int32_t zo_sys_fixed32add(int32_t a, int32_t b)
{
    return fx_wrap(static_cast<int64_t>(a) + b);
}
int32_t zo_sys_fixed32sub(int32_t a, int32_t b)
{
    return fx_wrap(static_cast<int64_t>(a) - b);
}
int32_t zo_sys_fixed32mul(int32_t a, int32_t b)
{
    // Here 6 bits go from each operand, leaving 12 in the product: 1.5 * 2.0 is 96 * 128 = 12288,
    // or 3.0.
    return fx_wrap(static_cast<int64_t>(a >> 6) * (b >> 6));
}
int32_t zo_sys_fixed32div(int32_t a, int32_t b)
{
    // Works as in the 16-bit form, with a scale of 4096 and no cut to 16 bits.
    return fx_wrap(static_cast<int64_t>(fx_wrap(fx_divide(a, b))) * 4096);
}
