// Particles and projected shadows against the frame budget (16.7 ms at 60 Hz): 10k
// particles of the game's kind (drawn squares) updated and drawn through a counting back
// end; their update alone beside the arithmetic floor, a vectorised loop that only
// integrates the same positions held in arrays, and the bare walk of the particle list;
// and a caster of 500 triangles over a receiver of 5000, directly and through the
// receiver's octree.
#include "bench/bench_backend.h"
#include "bench/bench_driver.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_particle.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/render/zo_shadow3d.h"
#include "engine/3d/scene/tests/face_octree.h"
#include "engine/3d/scene/tests/scene_builder.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_sys.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

const int32_t kParticles = 10000;

using benchbackend::counter;

// A started base whose world camera (angles 0) looks along -z from z = 400, with 10,000
// particles of the kind the game's effects launch: squares (no model) of a material in a
// translucent mode, turning and fading in, with an endless life.
struct Sparks {
    zo_tbase base{};
    zo_tworld3d world{};

    Sparks()
    {
        world.cameramatrix = {{-1, 0, 0, 0, 1, 0, 0, 0, -1}};
        base.world = &world;
        base.cameraposz = 400.0f;
        base.particle = zo_particle_newlistdebug("bench", 1);
        zo_particle_install();
        zo_sys_initrandom(7);
        zo_particle_setdefaultparam();
        zo_particle_setflag(ZO_PARTICLE_RANDOMVECTOR | ZO_PARTICLE_RANDOMANGLE |
                                ZO_PARTICLE_RANDOMROTATE,
                            0, 0.01f);
        zo_particle_setemitersize(150, 150, 150);
        zo_particle_setpos(0, 0, 0, -1);
        zo_particle_setstartcolor(2000, 1000);
        zo_particle_setinstance(nullptr, 0, ZO_RENDER_GOURMAPTRANS, 0, 0, 255, 10);
        zo_particle_launch(&base, kParticles);
    }
    ~Sparks()
    {
        zo_xarray_freedebug(base.particle, "bench", 1);
        zo_particle_uninstall();
    }
};

void BM_zo_particle_display(benchmark::State &state)
{
    Sparks s;
    for (auto _ : state) {
        zo_eng3d_begin3d();
        zo_particle_display(&s.base);
        zo_eng3d_end3d();
        benchmark::DoNotOptimize(counter.sum);
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_zo_particle_display)->Name("particle/zo/display")->Unit(benchmark::kMicrosecond);

// The same particles' frame without drawing: their steps alone.
void BM_zo_particle_update(benchmark::State &state)
{
    Sparks s;
    for (auto _ : state) {
        zo_particle_update(&s.base);
        benchmark::DoNotOptimize(s.base.particle);
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_zo_particle_update)->Name("particle/zo/update")->Unit(benchmark::kMicrosecond);

// The floor: the particles' positions and velocities in arrays of their own, integrated
// over one 16 ms frame by a loop the compiler turns into vector operations.
struct Motion {
    std::vector<float> x, y, z, vx, vy, vz;
};

__attribute__((always_inline)) inline void integrateall(float *__restrict x, float *__restrict y,
                                                        float *__restrict z,
                                                        const float *__restrict vx,
                                                        const float *__restrict vy,
                                                        const float *__restrict vz, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        x[i] += vx[i] * 16.0f;
        y[i] += vy[i] * 16.0f;
        z[i] += vz[i] * 16.0f;
    }
}

// Each encoding in a function of its own starting on a 64-byte boundary, so that its
// placement (and so its speed) does not change with the code around it.
__attribute__((noinline, aligned(64))) void integratebase(Motion &m)
{
    integrateall(m.x.data(), m.y.data(), m.z.data(), m.vx.data(), m.vy.data(), m.vz.data(),
                 m.x.size());
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The 256-bit encoding, which the particle walk takes on processors that have it.
__attribute__((noinline, aligned(64), target("avx2"))) void integratewide(Motion &m)
{
    integrateall(m.x.data(), m.y.data(), m.z.data(), m.vx.data(), m.vy.data(), m.vz.data(),
                 m.x.size());
}
#endif

void BM_floor_particle_update(benchmark::State &state)
{
    Sparks s;
    Motion m;
    for (void *c = zo_xarray_getcellfirst(s.base.particle, 0); c;
         c = zo_xarray_getnextcell(s.base.particle, c)) {
        const zo_tparticle *p = (const zo_tparticle *)c;
        m.x.push_back(p->posx);
        m.y.push_back(p->posy);
        m.z.push_back(p->posz);
        m.vx.push_back(p->vx);
        m.vy.push_back(p->vy);
        m.vz.push_back(p->vz);
    }
    void (*integrate)(Motion &) = integratebase;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (zo_render_spanpath() >= ZO_RENDER_SPANWIDE)
        integrate = integratewide;
#endif
    for (auto _ : state) {
        integrate(m);
        benchmark::DoNotOptimize(m.x.data());
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_floor_particle_update)->Name("particle/floor/update")->Unit(benchmark::kMicrosecond);

// Only the walk of the particle list in list order, touching each cell's flag.
void BM_floor_particle_walk(benchmark::State &state)
{
    Sparks s;
    for (auto _ : state) {
        int32_t sum = 0;
        for (void *c = zo_xarray_getcellfirst(s.base.particle, 0); c;
             c = zo_xarray_getnextcell(s.base.particle, c))
            sum += ((zo_tparticle *)c)->flag;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_floor_particle_walk)->Name("particle/floor/walk")->Unit(benchmark::kMicrosecond);

// The receiver: 100 x 25 quads of 10 units (5000 triangles) on y = 0 facing up, the
// light 60 above; the caster: a 10 x 25 grid of 1 x 0.4 unit quads (500 triangles) 5
// above the floor, facing the light, as an actor over the ground.
struct Shadowscene {
    zo_tscn3d *scene = zo_scn3d_new();
    zo_tmaterial3d material[1]{};

    explicit Shadowscene(bool octree)
    {
        scene->material = material;
        scene->nbmaterial = 1;
        zo_tobj3d *floor = scenetest::addobject(scene);
        for (int32_t i = 0; i < 100; i++)
            for (int32_t j = 0; j < 25; j++) {
                const float x = -500.0f + 10.0f * (float)i, z = 100.0f + 10.0f * (float)j;
                scenetest::addface(floor, {{x, 0, z}, {x, 0, z + 10}, {x + 10, 0, z + 10}});
                scenetest::addface(floor, {{x, 0, z}, {x + 10, 0, z + 10}, {x + 10, 0, z}});
            }
        if (octree) {
            const float lo[3] = {-500, -1, 100}, hi[3] = {500, 1, 350};
            scenetest::buildfaceoctree(floor, lo, hi, 20.0f);
        }
        zo_tobj3d *caster = scenetest::addobject(scene);
        for (int32_t i = 0; i < 10; i++)
            for (int32_t j = 0; j < 25; j++) {
                const float x = -5.0f + (float)i, z = 220.0f + 0.4f * (float)j;
                scenetest::addface(caster, {{x, 5, z}, {x, 5, z + 0.4f}, {x + 1, 5, z + 0.4f}});
                scenetest::addface(caster, {{x, 5, z}, {x + 1, 5, z + 0.4f}, {x + 1, 5, z}});
            }
        zo_shadow3d_setcolor(128, 64, 64, 64);
        zo_shadow3d_setrender(ZO_RENDER_GOURMAPMUL);
        zo_shadow3d_setprecision(0.1f);
    }
    ~Shadowscene()
    {
        scene->material = nullptr;
        scene->nbmaterial = 0;
        zo_scn3d_free(scene);
    }
};

zo_teng3dmatrix identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

void runshadow(benchmark::State &state, bool octree)
{
    Shadowscene s(octree);
    int32_t faces = 0;
    for (auto _ : state) {
        zo_eng3d_begin3d();
        zo_shadow3d_projectsrc(0, 80, 0, &identity, 1, s.scene, 0, 60, 225, 1000);
        faces = ptr_teng3d->nbqueuedface;
        zo_eng3d_end3d();
        benchmark::DoNotOptimize(counter.sum);
    }
    state.counters["faces"] = (double)faces;
    state.SetItemsProcessed(state.iterations() * 500);
}

void BM_zo_shadow_direct(benchmark::State &state)
{
    runshadow(state, false);
}
BENCHMARK(BM_zo_shadow_direct)->Name("shadow/zo/direct")->Unit(benchmark::kMicrosecond);

void BM_zo_shadow_octree(benchmark::State &state)
{
    runshadow(state, true);
}
BENCHMARK(BM_zo_shadow_octree)->Name("shadow/zo/octree")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(256 << 20);
    std::vector<uint16_t> screen;
    bench_start3d(screen, 14000, 32767);
    // one loaded material for the shadow faces to name
    zo_tmaterial3d loaded[1]{};
    ptr_teng3d->material = loaded;
    ptr_teng3d->nbmaterial = 1;
    zo_sys_forcetimer(16.0f);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ptr_teng3d->material = nullptr;
    ptr_teng3d->nbmaterial = 0;
    bench_stop3d();
    return 0;
}
