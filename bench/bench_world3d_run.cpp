// One frame of a world at run time: the camera set (which finds the current sector),
// the portal walk that draws every sector seen (into a counting back end) and 200
// visibility tests of objects in their sectors, on a generated world of 10 x 10 rooms
// with portals between neighbours. Nothing outside is its peer: the counter "budget"
// is the frame's share of real time at 60 Hz (16.7 ms), its target under 0.02.
#include "bench/bench_backend.h"
#include "bench/bench_driver.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_profile.h"
#include "engine/picture/zo_bitmap.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int32_t SIDE = 10;   // rooms per row
constexpr float ROOM = 100.0f; // side of a room
constexpr double BUDGET = 1.0 / 60.0;

struct Probe {
    int32_t sector;
    float x, y, z, r;
};

struct Level {
    std::vector<uint16_t> screen;
    zo_tworld3d *world = nullptr;
    std::vector<Probe> probes;

    static int32_t index(int32_t i, int32_t j) { return j * SIDE + i; }

    // Room (i, j) about (i ROOM, 0, -j ROOM): its volume, a floor, three crates and a
    // portal box in each doorway that leads to a neighbour.
    static zo_tscn3d *room(int32_t i, int32_t j)
    {
        const float cx = ROOM * (float)i, cz = -ROOM * (float)j, h = ROOM * 0.5f;
        zo_tscn3d *s = zo_scn3d_new();
        const std::string name = "sector_" + std::to_string(index(i, j));
        zo_scn3d_setname(s, name.c_str());
        zo_scn3d_createbox(s, name.c_str(), cx, 0, cz, h, h, h, 0, 2, 255, 255, 255, 255);
        zo_scn3d_createbox(s, "floor", cx, -h + 2, cz, h - 2, 1, h - 2, 0, 2, 255, 90, 90, 90);
        for (int32_t k = 0; k < 3; k++)
            zo_scn3d_createbox(s, "crate", cx - 25 + 25 * (float)k, -h + 8, cz - 10 + 10 * (float)k,
                               5, 5, 5, 0, 2, 255, 200, 120, 40);
        zo_scn3d_createbox(s, "portal_e", cx + h - 3, -10, cz, 1, 20, 15, 0, 2, 255, 0, 255, 0);
        zo_scn3d_createbox(s, "portal_w", cx - h + 3, -10, cz, 1, 20, 15, 0, 2, 255, 0, 255, 0);
        zo_scn3d_createbox(s, "portal_n", cx, -10, cz - h + 3, 15, 20, 1, 0, 2, 255, 0, 255, 0);
        zo_scn3d_createbox(s, "portal_s", cx, -10, cz + h - 3, 15, 20, 1, 0, 2, 255, 0, 255, 0);
        zo_scn3d_check(s);
        zo_obj3d_hide(zo_scn3d_getnamedobj3d(s, name.c_str()));
        return s;
    }

    void link(int32_t from, int32_t to, const char *portal)
    {
        zo_tworld3dsector &s = world->sector[from];
        auto *p = (zo_tworld3dportal *)zo_array_insertcelldebug(&s.nbportal, (void **)&s.portal,
                                                                sizeof(zo_tworld3dportal),
                                                                s.nbportal, "bench", __LINE__);
        *p = {0, to, zo_scn3d_getobj3dindex(s.scene, zo_scn3d_getnamedobj3d(s.scene, portal))};
    }

    Level()
    {
        bench_startdriver(256 << 20);
        zo_bitmap_install();
        zo_profile_install();
        bench_start3d(screen, 4096, 32767);
        world =
            (zo_tworld3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tworld3d), "bench", __LINE__);
        zo_str_copy(world->name, "rooms");
        for (int32_t j = 0; j < SIDE; j++)
            for (int32_t i = 0; i < SIDE; i++)
                zo_world3d_insertsector(world, room(i, j));
        for (int32_t j = 0; j < SIDE; j++)
            for (int32_t i = 0; i < SIDE; i++) {
                if (i + 1 < SIDE)
                    link(index(i, j), index(i + 1, j), "portal_e");
                if (i > 0)
                    link(index(i, j), index(i - 1, j), "portal_w");
                if (j + 1 < SIDE)
                    link(index(i, j), index(i, j + 1), "portal_n");
                if (j > 0)
                    link(index(i, j), index(i, j - 1), "portal_s");
            }
        zo_world3d_insertoctree(world);
        std::mt19937 random(4711);
        std::uniform_real_distribution<float> across(-ROOM * 0.5f, ROOM * (SIDE - 0.5f)),
            up(-40.0f, 40.0f), size(1.0f, 8.0f);
        while (probes.size() < 200) {
            Probe p = {0, across(random), up(random), -across(random), size(random)};
            p.sector = zo_world3d_testsector(world, -1, p.x, p.y, p.z);
            probes.push_back(p);
        }
    }
};

Level &level()
{
    static Level l;
    return l;
}

// The camera in room (1, 1) looking north-east through the doorways.
void frame(Level &l, int32_t *visible)
{
    zo_world3d_setcamera(l.world, 0, 7168, 0, ROOM + 10.0f, -10.0f, -ROOM + 20.0f);
    zo_world3d_startdisplay(l.world, 0);
    zo_world3d_enddisplay(l.world, 1);
    for (const Probe &p : l.probes)
        *visible +=
            zo_world3d_issphereboxvisible(l.world, p.sector, p.x, p.y, p.z, p.r, p.r, p.r, p.r);
}

void BM_WorldFrame(benchmark::State &state)
{
    Level &l = level();
    int32_t visible = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame(l, &visible);
        benchmark::DoNotOptimize(visible);
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    int32_t rendered = 0;
    for (int32_t k = 0; k < l.world->nbsector; k++)
        rendered += (l.world->sector[k].flags & ZO_WORLD3D_SECTORRENDERED) ? 1 : 0;
    state.counters["sectors_drawn"] = rendered;
    state.counters["budget"] =
        benchmark::Counter((double)state.iterations() * BUDGET,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WorldFrame)->Name("BM_WorldFrame/zo")->Unit(benchmark::kMicrosecond);

// The 200 visibility tests alone, after one frame's walk.
void BM_WorldVisibility(benchmark::State &state)
{
    Level &l = level();
    int32_t visible = 0;
    frame(l, &visible);
    for (auto _ : state) {
        for (const Probe &p : l.probes)
            visible +=
                zo_world3d_issphereboxvisible(l.world, p.sector, p.x, p.y, p.z, p.r, p.r, p.r, p.r);
        benchmark::DoNotOptimize(visible);
    }
}
BENCHMARK(BM_WorldVisibility)->Name("BM_WorldVisibility/zo")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
