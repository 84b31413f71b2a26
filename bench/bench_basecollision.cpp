// The base's moving-sphere query in a walled yard (a floor and four walls as solid
// event boxes) with 10, 50 and 200 actors standing in it, beside Bullet's convex sweep
// of a sphere through the same boxes and the actors' capsules. An actor's collision
// cylinder is a capsule: its vertical axis with the radius around it. The share of
// queries on which both tell the same (touched something or not) is reported; where
// they differ the sweep alone touched: a wall grazed by the sphere while its centre
// crosses no face and ends farther than the radius from it, or a capsule reached only
// beyond the point pair the engine's segment projection picks near the path's end.
#include "bench/bench_driver.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_collision.h"
#include "engine/base/zo_eventbox.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#if ZO_BENCH_BULLET
#include <btBulletCollisionCommon.h>
#endif

namespace
{

const float YARD = 500.0f;                   // the floor spans -YARD..YARD in x and z
const float HEIGHT = 40.0f, RADIUS = 10.0f;  // actors' collision cylinders
const float SPHERE = 5.0f, CENTREY = -20.0f; // the moving sphere, y grows downward
const int32_t NBPROBE = 1000;

struct Box {
    float pos[3], half[3];
};
// Floor (top face at y 0) and four walls around it.
const Box boxes[] = {
    {{0, 50, 0}, {YARD, 50, YARD}},        {{-YARD - 10, -50, 0}, {10, 50, YARD}},
    {{YARD + 10, -50, 0}, {10, 50, YARD}}, {{0, -50, -YARD - 10}, {YARD, 50, 10}},
    {{0, -50, YARD + 10}, {YARD, 50, 10}},
};

struct Probe {
    float from[3], to[3];
};

struct Yard {
    zo_tbase *base = nullptr;
    std::vector<Probe> probes;

    explicit Yard(int32_t nbactor)
    {
        static const bool started = (bench_startdriver(256 << 20), true);
        (void)started;
        base = zo_base_new();
        for (const Box &b : boxes) {
            zo_teventbox *box = zo_eventbox_new();
            zo_eventbox_setsize(box, b.half[0], b.half[1], b.half[2]);
            zo_eventbox_setfirstpos(box, b.pos[0], b.pos[1], b.pos[2]);
            zo_eventbox_setcollisionid(box, 1);
            zo_eventbox_enable(box);
            zo_base_inserteventbox(base, box);
        }
        zo_base_insertmodel(base, "critter");
        base->model[0].flag = ZO_MODEL_DYNAMICCOLCYLINDER;
        base->model[0].colcylindersize = HEIGHT;
        base->model[0].colcylinderradius = RADIUS;
        std::mt19937 random(5150);
        std::uniform_real_distribution<float> spot(-YARD + 20, YARD - 20), step(-80, 80);
        for (int32_t i = 0; i < nbactor; i++)
            zo_base_insertactor(base, "critter", 0, spot(random), 0.0f, spot(random), 0, 0, 0);
        for (int32_t i = 0; i < nbactor; i++) {
            zo_actor_startstate(base, &base->actor[i]);
            base->actor[i].colcylinderid = 1;
        }
        // steps of a walking character, some ending in a wall
        std::uniform_real_distribution<float> anywhere(-YARD + 5, YARD - 5);
        for (int32_t k = 0; k < NBPROBE; k++) {
            Probe p = {{anywhere(random), CENTREY, anywhere(random)}, {}};
            p.to[0] = p.from[0] + step(random);
            p.to[1] = CENTREY;
            p.to[2] = p.from[2] + step(random);
            probes.push_back(p);
        }
    }
};

Yard &yard(int32_t nbactor)
{
    static std::map<int32_t, Yard *> yards;
    Yard *&y = yards[nbactor];
    if (!y)
        y = new Yard(nbactor);
    return *y;
}

// Whether the query touched anything: an answer, or a cylinder contact that moved the
// point (which leaves the answer alone).
bool ourhit(zo_tbase *base, const Probe &p)
{
    float x = p.to[0], y = p.to[1], z = p.to[2], nx, ny, nz;
    const int32_t answer = zo_base_testcol3dcylinder(base, 1, &x, &y, &z, &nx, &ny, &nz, p.from[0],
                                                     p.from[1], p.from[2], SPHERE, -1);
    return answer != 0 || nx != 0.0f || ny != 0.0f || nz != 0.0f;
}

void BM_zo_moving(benchmark::State &state)
{
    Yard &y = yard((int32_t)state.range(0));
    int32_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Probe &p : y.probes)
            hits += ourhit(y.base, p) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["time/query"] =
        benchmark::Counter((double)y.probes.size(), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.counters["hits"] = hits;
}
BENCHMARK(BM_zo_moving)->Name("basecylinder/zo")->Arg(10)->Arg(50)->Arg(200);

#if ZO_BENCH_BULLET
struct Peer {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    btSphereShape sphere{SPHERE};
    btCapsuleShape capsule{RADIUS, HEIGHT};
    std::vector<btBoxShape *> boxshapes;
    std::vector<btCollisionObject *> objects;
    double agreement = 0.0;

    explicit Peer(const Yard &y)
    {
        for (const Box &b : boxes) {
            boxshapes.push_back(new btBoxShape(btVector3(b.half[0], b.half[1], b.half[2])));
            add(boxshapes.back(), btVector3(b.pos[0], b.pos[1], b.pos[2]));
        }
        // the cylinder rises from the actor's position (y down): its centre is half up
        for (int32_t i = 0; i < y.base->nbactor; i++) {
            const zo_tactor &a = y.base->actor[i];
            add(&capsule, btVector3(a.posx, a.posy - HEIGHT / 2, a.posz));
        }
        world.updateAabbs();
        int32_t same = 0;
        for (const Probe &p : y.probes)
            same += ourhit(y.base, p) == sweep(p) ? 1 : 0;
        agreement = (double)same / (double)y.probes.size();
    }
    ~Peer()
    {
        for (btCollisionObject *o : objects) {
            world.removeCollisionObject(o);
            delete o;
        }
        for (btBoxShape *b : boxshapes)
            delete b;
    }

    void add(btCollisionShape *shape, const btVector3 &at)
    {
        auto *o = new btCollisionObject();
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world.addCollisionObject(o);
        objects.push_back(o);
    }

    bool sweep(const Probe &p)
    {
        const btTransform from(btQuaternion::getIdentity(),
                               btVector3(p.from[0], p.from[1], p.from[2]));
        const btTransform to(btQuaternion::getIdentity(), btVector3(p.to[0], p.to[1], p.to[2]));
        btCollisionWorld::ClosestConvexResultCallback result(from.getOrigin(), to.getOrigin());
        world.convexSweepTest(&sphere, from, to, result);
        return result.hasHit();
    }
};

Peer &peer(int32_t nbactor)
{
    static std::map<int32_t, Peer *> peers;
    Peer *&p = peers[nbactor];
    if (!p)
        p = new Peer(yard(nbactor));
    return *p;
}

void BM_peer_moving(benchmark::State &state)
{
    const Yard &y = yard((int32_t)state.range(0));
    Peer &p = peer((int32_t)state.range(0));
    int32_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Probe &probe : y.probes)
            hits += p.sweep(probe) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["time/query"] =
        benchmark::Counter((double)y.probes.size(), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.counters["hits"] = hits;
    state.counters["agreement"] = p.agreement;
}
BENCHMARK(BM_peer_moving)->Name("basecylinder/peer")->Arg(10)->Arg(50)->Arg(200);
#endif

} // namespace

BENCHMARK_MAIN();
