// A counting render back end for the 3D benchmarks: every call is counted and the
// vertex sums keep the data live, so only the engine's own work is measured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_driver.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/kernel/zo_profile.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vub.h"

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
// A whole face: the work of shader, begin, each vertex and end.
inline int32_t countface(void *material, int32_t alpha, int32_t mode, int32_t extra, int32_t n,
                         const float *v)
{
    countshader(material, alpha, mode, extra);
    countbegin(n);
    for (int32_t i = 0; i < n; i++, v += 8)
        countvertex(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    return countcall();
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
    b.face = &benchbackend::countface;
}

// A 640 x 480 screen of the caller's own (no platform driver runs in a benchmark) and
// the 3D core installed over it with the counting back end.
inline void bench_start3d(std::vector<uint16_t> &screen, int32_t facebuffer, int32_t far)
{
    screen.assign((size_t)640 * 480, 0);
    ptr_tscreenbase->currentmode.sizex = 640;
    ptr_tscreenbase->currentmode.sizey = 480;
    ptr_tscreenbase->currentmode.bitpixel = 16;
    zo_screen_setbuffer(screen.data());
    zo_eng3d_install(0, facebuffer);
    zo_eng3d_setclipping(0, 639, 0, 479, far);
    bench_bindcountingbackend();
}

inline void bench_stop3d()
{
    zo_eng3d_uninstall();
    zo_screen_setbuffer(nullptr);
}

// The program of the world benchmarks: the driver with a 256 MB heap, pictures, the
// profiler and the script machine, the 3D core over a screen of its own, then every
// registered benchmark.
inline int bench_runworld(int argc, char **argv)
{
    bench_startdriver(256 << 20);
    zo_bitmap_install();
    zo_profile_install();
    zo_vub_install();
    std::vector<uint16_t> screen;
    bench_start3d(screen, 16384, 32767);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench_stop3d();
    return 0;
}
