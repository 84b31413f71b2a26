// The immediate renderer's triangles per second through begin, vertex and end into a
// counting back end, for triangles wholly in view and triangles cut by the near plane,
// against the arithmetic floor: a plain loop that only transforms and projects the same
// vertices, compiled for the same instruction set as the renderer's face path.
#include "bench/bench_backend.h"
#include "bench/bench_driver.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/picture/zo_screen.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

const int32_t kTriangles = 10000;

using benchbackend::counter;

struct Vertex {
    float x, y, z;
};

// kTriangles front-facing triangles scattered over the view; nearclipped puts one
// vertex of each behind the near plane.
std::vector<Vertex> triangles(bool nearclipped)
{
    std::vector<Vertex> v;
    uint32_t s = 0x9E3779B9u;
    auto next = [&s]() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (float)(s % 2001u) / 1000.0f - 1.0f; // -1 .. 1
    };
    for (int32_t i = 0; i < kTriangles; i++) {
        const float z = 50.0f + 40.0f * (next() + 1.0f);
        const float x = next() * z * 0.6f, y = next() * z * 0.6f;
        v.push_back({x, y, nearclipped ? 0.5f : z});
        v.push_back({x, y + 4.0f, z});
        v.push_back({x + 4.0f, y, z});
    }
    return v;
}

zo_teng3dmatrix identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

void runrenderer(benchmark::State &state, bool nearclipped)
{
    const std::vector<Vertex> v = triangles(nearclipped);
    zo_render_camera(0.0f, 0.0f, 0.0f, &identity);
    zo_render_shader(0, 0, 255, 255, 255, 255, ZO_RENDER_FLAT);
    zo_eng3d_begin3d();
    for (auto _ : state) {
        for (size_t i = 0; i < v.size(); i += 3) {
            zo_render_begin(ZO_RENDER_BEGINTWOSIDED);
            for (size_t k = i; k < i + 3; k++)
                zo_render_vertex(v[k].x, v[k].y, v[k].z, 255.0f, 255.0f, 255.0f);
            zo_render_end();
        }
        benchmark::DoNotOptimize(counter.sum);
    }
    zo_eng3d_end3d();
    state.SetItemsProcessed(state.iterations() * kTriangles);
}

void BM_zo_render_unclipped(benchmark::State &state)
{
    runrenderer(state, false);
}
BENCHMARK(BM_zo_render_unclipped)->Name("render/zo/unclipped")->Unit(benchmark::kMicrosecond);

void BM_zo_render_nearclipped(benchmark::State &state)
{
    runrenderer(state, true);
}
BENCHMARK(BM_zo_render_nearclipped)->Name("render/zo/nearclipped")->Unit(benchmark::kMicrosecond);

// The floor's loop: camera transform and projection of each vertex, nothing else, each
// projected vertex added to the running sum as the counting back end adds it.
__attribute__((always_inline)) inline void projectall(const Vertex *v, size_t n, const float *m)
{
    const zo_teng3d *e = ptr_teng3d;
    for (size_t i = 0; i < n; i++) {
        const Vertex &p = v[i];
        const float x = m[0] * p.x + m[1] * p.y + m[2] * p.z;
        const float y = m[3] * p.x + m[4] * p.y + m[5] * p.z;
        const float z = m[6] * p.x + m[7] * p.y + m[8] * p.z;
        const float k = (z > 1.0f ? z : 1.0f) * e->projection;
        counter.sum += e->centrex + x / k + e->centrey + y / k;
    }
}

__attribute__((noinline)) void projectbase(const Vertex *v, size_t n, const float *m)
{
    projectall(v, n, m);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same loop in the AVX encoding, which the renderer's one-pass face path takes on
// processors that have it: both sides of the ratio use the same instruction set.
__attribute__((noinline, target("avx"))) void projectavx(const Vertex *v, size_t n, const float *m)
{
    projectall(v, n, m);
}
#endif

// The floor: the loop in the encoding the renderer runs on this processor.
void BM_floor_render_unclipped(benchmark::State &state)
{
    const std::vector<Vertex> v = triangles(false);
    void (*project)(const Vertex *, size_t, const float *) = projectbase;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (__builtin_cpu_supports("avx"))
        project = projectavx;
#endif
    for (auto _ : state) {
        project(v.data(), v.size(), identity.cell);
        benchmark::DoNotOptimize(counter.sum);
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_floor_render_unclipped)->Name("render/floor/unclipped")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(64 << 20);
    std::vector<uint16_t> screen;
    bench_start3d(screen, 1000, 32767);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench_stop3d();
    return 0;
}
