// Scene collision queries on a 10k-triangle terrain laid as 50 tiles of 200 triangles,
// the way a level's objects cover it: moving cylinders through the tiles' face octrees
// and through their plain face lists, beside the ray test of a bounding-volume tree of
// Bullet over the same triangles. Both answer the same hits, checked before timing.
#include "bench/bench_driver.h"
#include "engine/3d/scene/tests/face_octree.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#if ZO_BENCH_BULLET
#include <btBulletCollisionCommon.h>
#endif

namespace
{

// Builds one random height field twice as 50 tile objects, with and without a face octree per
// tile, and times 1000 downward moves against it. Terrain holds both scenes and the probes; its
// first use, through terrain(), also starts the engine driver, so that work falls before a timed
// loop. run() sends the probes through cylinder() at a given radius, zero making the move a ray.
// With Bullet compiled in, Peer lays the same triangles into one mesh and aborts if its rays
// disagree with the engine's.
const int32_t NX = 100, NY = 50; // quads of 10 x 10 units, two triangles each
// Must divide both NX and NY, since build() steps by whole tiles: with 105 quads across, the last
// tile would read point columns up to 110.
const int32_t TILE = 10;         // quads along a tile's side
const float CELL = 10.0f;

struct Probe {
    float from[3], to[3];
};

struct Terrain {
    zo_tscn3d *flat = nullptr; // the same object without an octree
    zo_tscn3d *tree = nullptr;
    std::vector<float> heights;
    std::vector<Probe> probes;

    // A row holds NX + 1 points, one more than its quads, so point (3, 2) is entry 2 * 101 + 3 =
    // 205.
    float height(int32_t i, int32_t j) const { return heights[j * (NX + 1) + i]; }

    // The tiles as objects at their corners, with octrees over their faces or without.
    zo_tscn3d *build(bool octrees) const
    {
        zo_tscn3d *s = zo_scn3d_new();
        for (int32_t tj = 0; tj < NY; tj += TILE)
            for (int32_t ti = 0; ti < NX; ti += TILE) {
                // The array pointer is passed by address and can change as the array grows, so o
                // is fetched anew for a tile and not kept past it.
                auto *o = (zo_tobj3d *)zo_array_insertcelldebug(&s->nbobj3d, (void **)&s->obj3d,
                                                                sizeof(zo_tobj3d), s->nbobj3d,
                                                                "bench", __LINE__);
                o->posx = ti * CELL, o->posy = tj * CELL;
                // Positions are local to the tile but heights come from the whole field, so
                // neighbouring tiles repeat the same heights along their shared edge and leave no
                // gap.
                for (int32_t j = 0; j <= TILE; j++)
                    for (int32_t i = 0; i <= TILE; i++)
                        zo_obj3d_insertpoint(o, i * CELL, j * CELL, height(ti + i, tj + j));
                for (int32_t j = 0; j < TILE; j++)
                    for (int32_t i = 0; i < TILE; i++) {
                        // Points run 11 to a row, so the quad at i = 2, j = 1 has corners 13, 14,
                        // 25 and 24, split along the diagonal from a to c.
                        const int32_t a = j * (TILE + 1) + i, b = a + 1, c = a + TILE + 2,
                                      d = a + TILE + 1;
                        zo_obj3d_insertface(o, a, b, c);
                        zo_obj3d_insertface(o, a, c, d);
                    }
                zo_obj3d_makesphere(o);
                // The box includes the object's position and leaves one unit around the tile, with
                // heights of 0 to 20 inside -1 to 21. The first tile gets -1 to 101 in x and y.
                const float lo[3] = {o->posx - 1, o->posy - 1, -1};
                const float hi[3] = {o->posx + TILE * CELL + 1, o->posy + TILE * CELL + 1, 21};
                if (octrees && !scenetest::buildfaceoctree(o, lo, hi, 25.0f))
                    abort();
            }
        return s;
    }

    Terrain()
    {
        // The driver starts before the scenes are made, and the heights are filled before build()
        // reads them. The fixed seed repeats the same terrain and probes from run to run.
        bench_startdriver(256 << 20);
        std::mt19937 random(4242);
        std::uniform_real_distribution<float> bump(0.0f, 20.0f);
        for (int32_t k = 0; k < (NX + 1) * (NY + 1); k++)
            heights.push_back(bump(random));
        flat = build(false);
        tree = build(true);
        // moves of a few units down onto the ground and across it, as actors make them
        std::uniform_real_distribution<float> x(0, NX * CELL), y(0, NY * CELL), up(25, 40),
            step(-30, 30), down(-10, 5);
        for (int32_t k = 0; k < 1000; k++) {
            // Starts lie above the highest possible ground, 20, and ends at 5 or lower. An end may
            // fall outside the terrain or stay above low ground, so some probes can miss.
            Probe p = {{x(random), y(random), up(random)}, {}};
            p.to[0] = p.from[0] + step(random);
            p.to[1] = p.from[1] + step(random);
            p.to[2] = down(random);
            probes.push_back(p);
        }
    }
};

const Terrain &terrain()
{
    // Built once on the first call, though the benchmark library may call a benchmark function
    // several times to settle its iteration count.
    static Terrain t;
    return t;
}

struct Hit {
    int32_t hit;
    float end[3];
};

Hit cylinder(zo_tscn3d *s, const Probe &p, float radius)
{
    // The end starts as the probe's target and is passed by address; after a hit it holds the
    // stopping point, which Peer compares. The probe itself stays unchanged for the next pass.
    Hit h = {0, {p.to[0], p.to[1], p.to[2]}};
    int32_t object = -1, face = -1;
    float n[3];
    h.hit =
        zo_scn3d_testcol3dcylindersrc(s, 0, p.from[0], p.from[1], p.from[2], radius, &h.end[0],
                                      &h.end[1], &h.end[2], &object, &face, &n[0], &n[1], &n[2]);
    return h;
}

void run(benchmark::State &state, zo_tscn3d *s, float radius)
{
    const Terrain &t = terrain();
    int32_t hits = 0;
    for (auto _ : state) {
        // Reset for each pass, so the reported hits are those of one pass over the probes,
        // whatever the iteration count.
        hits = 0;
        for (const Probe &p : t.probes)
            hits += cylinder(s, p, radius).hit;
        benchmark::DoNotOptimize(hits);
    }
    // The library multiplies the probe count by the iterations and divides by the time: 1000
    // probes over 500 iterations in one second give 500,000 queries/s.
    state.counters["queries/s"] =
        benchmark::Counter((double)t.probes.size(), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hits"] = hits;
}

void BM_zo_ray(benchmark::State &state)
{
    run(state, terrain().tree, 0.0f);
}
BENCHMARK(BM_zo_ray)->Name("col3dray/zo/10000");

void BM_zo_cylinder(benchmark::State &state)
{
    run(state, terrain().tree, 0.5f);
}
BENCHMARK(BM_zo_cylinder)->Name("col3dcylinder/zo/10000");

// Reported only: every triangle within the object's sphere is tested.
void BM_zo_cylinderflat(benchmark::State &state)
{
    run(state, terrain().flat, 0.5f);
}
BENCHMARK(BM_zo_cylinderflat)->Name("col3dcylinderflat/zo/10000");

#if ZO_BENCH_BULLET
struct Peer {
    btTriangleMesh mesh;
    btBvhTriangleMeshShape *shape = nullptr;
    btCollisionObject object;
    btDefaultCollisionConfiguration config;
    // Members are constructed in this order, so config, dispatcher and broadphase exist before the
    // world that is handed their addresses, and they are destroyed after it.
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};

    explicit Peer(const Terrain &t)
    {
        auto at = [&](int32_t i, int32_t j) {
            return btVector3(i * CELL, j * CELL, t.height(i, j));
        };
        for (int32_t j = 0; j < NY; j++)
            for (int32_t i = 0; i < NX; i++) {
                // The split must follow the diagonal build() uses. With corners a and c at height
                // 0 and b and d at 20, the quad's centre is at 0 on this diagonal but at 20 on the
                // other.
                mesh.addTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                mesh.addTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
        // The constructor builds the tree from the mesh, so the triangles are added first; the
        // shape goes on using the mesh, which must outlive it.
        shape = new btBvhTriangleMeshShape(&mesh, true);
        object.setCollisionShape(shape);
        world.addCollisionObject(&object);
        world.updateAabbs();
        // both find the same crossings, probe by probe
        for (size_t k = 0; k < t.probes.size(); k++) {
            const Hit ours = cylinder(t.tree, t.probes[k], 0.0f);
            btCollisionWorld::ClosestRayResultCallback theirs = ray(t.probes[k]);
            // Comparing z is enough to place a hit along the probe, because each probe descends at
            // least 20 units. The engine's result must be exactly 1 for a hit, as it is compared
            // with a bool.
            const bool agree =
                ours.hit == (int32_t)theirs.hasHit() &&
                (!ours.hit || std::fabs(ours.end[2] - theirs.m_hitPointWorld.z()) < 1e-2f);
            if (!agree) {
                std::fprintf(stderr, "the engine and the peer disagree on probe %zu\n", k);
                abort();
            }
        }
    }
    ~Peer()
    {
        // The object leaves the world before its shape is deleted, so the world does not hold an
        // object with a dangling shape.
        world.removeCollisionObject(&object);
        delete shape;
    }

    btCollisionWorld::ClosestRayResultCallback ray(const Probe &p) const
    {
        const btVector3 from(p.from[0], p.from[1], p.from[2]), to(p.to[0], p.to[1], p.to[2]);
        btCollisionWorld::ClosestRayResultCallback result(from, to);
        world.rayTest(from, to, result);
        return result;
    }
};

const Peer &peer()
{
    // Construction includes the probe-by-probe check, so that check runs only when BM_peer_ray
    // does, ahead of its timed loop.
    static Peer p(terrain());
    return p;
}

void BM_peer_ray(benchmark::State &state)
{
    const Terrain &t = terrain();
    const Peer &p = peer();
    int32_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Probe &probe : t.probes)
            hits += p.ray(probe).hasHit() ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["queries/s"] =
        benchmark::Counter((double)t.probes.size(), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hits"] = hits;
}
BENCHMARK(BM_peer_ray)->Name("col3dray/peer/10000");
#endif

} // namespace

BENCHMARK_MAIN();
