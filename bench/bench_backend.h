// A counting render back end for the 3D benchmarks: every call is counted and the
// vertex sums keep the data live, so only the engine's own work is measured.
#pragma once

#include <cstdint>

#include "engine/3d/core/zo_eng3d.h"

namespace benchbackend
{
struct Counter {
    int64_t calls = 0;
    float sum = 0.0f;
};
inline Counter counter;

inline int32_t countcall()
{
    counter.calls++;
    return 0;
}
inline int32_t countshader(void *, int32_t alpha, int32_t, int32_t)
{
    counter.calls += alpha;
    return 0;
}
inline int32_t countbegin(int32_t n)
{
    counter.calls += n;
    return 0;
}
inline int32_t countvertex(float x, float, float, float, float, float, float, float)
{
    counter.sum += x;
    return 0;
}
} // namespace benchbackend

// Binds the 3D core's drawing slots to the counting back end.
inline void bench_bindcountingbackend()
{
    zo_teng3dbackend &b = ptr_teng3d->backend;
    b.start = b.stop = b.end = &benchbackend::countcall;
    b.shader = &benchbackend::countshader;
    b.begin = &benchbackend::countbegin;
    b.vertex = &benchbackend::countvertex;
}
