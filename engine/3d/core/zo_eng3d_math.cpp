// Angles and scalar math: the trigonometric tables of the angle unit (8192 to a turn)
// and the lookups, conversions and absolute values built on them.
#include <cmath>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/kernel/zo_sys.h"

namespace
{

struct eng3dtables {
    float fsin[8192];
    float fcos[8192];
    float ftan[4096];
    int32_t arccos[4097];
    int32_t arcsin[4097];
    int32_t arctan1[2049];
    int32_t arctan2[961];
    int32_t arctan3[257];
};

const double eng3d_pi = 3.14159265358979323846;

// Radians to angle units. Multiplying first keeps the exact quarter and half turns
// exact (pi maps to 4096, not to 4095.999...).
double toangle(double radians)
{
    return 8192.0 * radians / (2.0 * eng3d_pi);
}

float sixdecimals(double v)
{
    return (float)(std::round(v * 1e6) / 1e6);
}

eng3dtables maketables()
{
    eng3dtables t;
    for (int32_t i = 0; i < 8192; i++) {
        const double a = 2.0 * eng3d_pi * i / 8192.0;
        t.fsin[i] = sixdecimals(std::sin(a));
        t.fcos[i] = sixdecimals(std::cos(a));
    }
    // entry 4095 (angle 2047) completes the half turn that the lookup's mask can reach
    for (int32_t i = 0; i < 4096; i++)
        t.ftan[i] = (float)std::tan(2.0 * eng3d_pi * (i - 2048) / 8192.0);
    for (int32_t i = 0; i <= 4096; i++) {
        const double x = i / 2048.0 - 1.0;
        t.arccos[i] = (int32_t)toangle(std::acos(x));
        t.arcsin[i] = (int32_t)toangle(std::asin(x));
    }
    for (int32_t i = 0; i <= 2048; i++)
        t.arctan1[i] = (int32_t)std::lround(toangle(std::atan(i / 2048.0)));
    for (int32_t i = 0; i <= 960; i++)
        t.arctan2[i] = (int32_t)toangle(std::atan(1.0 + i / 64.0));
    for (int32_t i = 0; i <= 256; i++)
        t.arctan3[i] = (int32_t)toangle(std::atan(16.0 + i * 1008.0 / 256.0));
    return t;
}

const eng3dtables tables = maketables();

// Arc cosine and arc sine share their lookup: exact entries in the middle, where the
// curves are nearly straight, a 16-bit interpolation towards the ends.
int32_t arclookup(const int32_t *table, float x)
{
    if (x != x) // not a number: answered as 0
        x = 0.0f;
    if (x < -1.0f)
        x = -1.0f;
    if (x > 1.0f)
        x = 1.0f;
    const float t = 2048.0f + 2048.0f * x;
    const int32_t c = (int32_t)t;
    if ((c >= 464 && c <= 3632) || c == 4096)
        return table[c];
    const int32_t f = (int32_t)(65536.0f * t) - c * 65536;
    if (f == 0)
        return table[c];
    return table[c] + ((f * (table[c + 1] - table[c])) >> 16);
}

} // namespace

const float (&zo_eng3d_fsin)[8192] = tables.fsin;
const float (&zo_eng3d_fcos)[8192] = tables.fcos;
const float (&zo_eng3d_ftan)[4096] = tables.ftan;
const int32_t (&zo_eng3d_arccos)[4097] = tables.arccos;
const int32_t (&zo_eng3d_arcsin)[4097] = tables.arcsin;
const int32_t (&zo_eng3d_arctan1)[2049] = tables.arctan1;
const int32_t (&zo_eng3d_arctan2)[961] = tables.arctan2;
const int32_t (&zo_eng3d_arctan3)[257] = tables.arctan3;

float zo_eng3d_getfcos(int32_t angle)
{
    return tables.fcos[angle & 8191];
}

float zo_eng3d_getfsin(int32_t angle)
{
    return tables.fsin[angle & 8191];
}

// tan repeats every half turn
float zo_eng3d_getftan(int32_t angle)
{
    return tables.ftan[(angle + 2048) & 4095];
}

int32_t zo_eng3d_getarctan(float x)
{
    const float a = x < 0.0f ? -x : x;
    int32_t r;
    if (a <= 1.0f)
        r = tables.arctan1[(int32_t)(2048.0f * a)];
    else if (a <= 16.0f)
        r = tables.arctan2[(int32_t)(64.0f * (a - 1.0f))];
    else if (a <= 1024.0f)
        r = tables.arctan3[(int32_t)((a - 16.0f) * 256.0f / 1008.0f)];
    else
        r = 2047;
    return x < 0.0f ? -r : r;
}

int32_t zo_eng3d_getarccos(float x)
{
    return arclookup(tables.arccos, x);
}

int32_t zo_eng3d_getarcsin(float x)
{
    return arclookup(tables.arcsin, x);
}

// Exact to 1/65536 of b; a * 65536 / b must stay within the int range.
float zo_eng3d_fastmodulo(float a, float b)
{
    return (b / 65536.0f) * (float)(zo_sys_ftoi(a * (65536.0f / b)) & 0xFFFF);
}

float zo_eng3d_fabsolute(float x)
{
    return x >= 0.0f ? x : -x;
}

// The most negative int answers itself, as the 32-bit negation wraps.
int32_t zo_eng3d_iabsolute(int32_t a)
{
    return a >= 0 ? a : (int32_t)(0u - (uint32_t)a);
}

float zo_eng3d_angtodeg(int32_t angle)
{
    return 360.0f * (float)(angle & 8191) / 8192.0f;
}

int32_t zo_eng3d_degtoang(float degrees)
{
    return zo_sys_ftoi(8192.0f * degrees / 360.0f);
}

float zo_eng3d_angtorad(int32_t angle)
{
    return 6.2831855f * (float)(angle & 8191) / 8192.0f;
}

int32_t zo_eng3d_radtoang(float radians)
{
    return zo_sys_ftoi(8192.0f * radians / 6.2831855f);
}
