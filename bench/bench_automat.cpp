// The automat step of 100 automats in one frame: 50 aggressive hunters chasing (run,
// path states) and fighting 50 prey inside a walled floor with a waypoint graph, at
// frames of 16 ms and of 2000 ms (the longest the driver reports). Nothing outside is
// its peer: the counter "budget" is the step's share of a 60 Hz frame (16.7 ms), its
// target under 0.10 at 16 ms. BM_AutomatCol2d times the 2D collision tests of the
// same actors alone, to tell the step's share spent in them.
#include "bench/bench_backend.h"
#include "bench/bench_driver.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_actor_collision.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_automat_step.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_pathfind.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vub.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

// Each benchmark builds a Level, which binds the time callbacks, puts the boxes, waypoints and
// actors into a base, installs it and gives the actors their automats. Level::step then plays one
// frame: it saves the actors' positions and runs the automats one after another. The frame length
// travels through framems, which the callbacks read when they are called, so a benchmark sets it
// before it builds its Level. The destructor takes the base and the callbacks down again, so the
// next run starts from the same placement.
constexpr int32_t NBAUTOMAT = 100;
constexpr double BUDGET = 1.0 / 60.0;

// Milliseconds per frame, returned by both callbacks below; changing it alters the frame length
// without binding them again.
int32_t framems = 16;
int32_t frametime()
{
    return framems;
}
float fframetime()
{
    return (float)framems;
}

zo_tscn3d *boxscene()
{
    zo_tscn3d *s = zo_scn3d_new();
    zo_scn3d_insertmaterial3d(s, zo_bitmap_create("crate", 8, 8, 16), 1);
    zo_scn3d_createbox(s, "body", 0, -50, 0, 20, 50, 20, 0, 2, 255, 200, 120, 40);
    zo_scn3d_check(s);
    return s;
}

// The sizes are half extents: the floor, centred at y 100 with sy 100, has its top at y 0.
// Collision id 1 is the id the actors' cylinders get in Level, so the two must change together.
void addbox(zo_tbase *base, float x, float y, float z, float sx, float sy, float sz)
{
    zo_teventbox *box = zo_eventbox_new();
    zo_eventbox_setsize(box, sx, sy, sz);
    zo_eventbox_setfirstpos(box, x, y, z);
    zo_eventbox_setcollisionid(box, 1);
    zo_base_inserteventbox(base, box);
}

struct Level {
    zo_tbase *base = nullptr;
    std::vector<zo_tautomat *> automats;

    Level()
    {
        zo_plugin_callbackinsert("zo_driver_gettimercb", (zo_tfunction)&frametime);
        zo_plugin_callbackinsert("zo_driver_getftimercb", (zo_tfunction)&fframetime);
        zo_sys_initrandom(0);
        base = zo_base_new();
        zo_base_insertmodel(base, "walker");
        zo_tmodel *m = zo_base_getindexedmodel(base, 0);
        zo_model_insertskin(base, m, boxscene());
        zo_model_setcolcylinder(m, 100.0f, 20.0f);
        // a 4000 x 4000 floor (top at y 0), four outer walls and a middle wall
        addbox(base, 0, 100, 0, 2000, 100, 2000);
        addbox(base, 0, -250, -2000, 2000, 250, 20);
        addbox(base, 0, -250, 2000, 2000, 250, 20);
        addbox(base, -2000, -250, 0, 20, 250, 2000);
        addbox(base, 2000, -250, 0, 20, 250, 2000);
        // The middle wall covers x -1200 to 1200, while the outer walls' inner faces stand at
        // -1980 and 1980. That leaves a gap 780 wide at each end, the way round for a chase.
        addbox(base, 0, -250, 0, 1200, 250, 20);
        zo_tpathfind *graph = zo_pathfind_new();
        // Each pair is x and z: three nodes on either side of the middle wall, 600 from it.
        const float nodes[6][2] = {{-1600, -600}, {-1600, 600}, {0, -600},
                                   {0, 600},      {1600, -600}, {1600, 600}};
        for (int32_t i = 0; i < 6; i++) {
            zo_pathfind_insertnode(graph);
            zo_pathfind_setnodepos(graph, i, nodes[i][0], 0, nodes[i][1]);
            zo_pathfind_setnoderadius(graph, i, 80.0f);
        }
        // The crossings run at x -1600 and 1600, through the gaps. Nodes 2 and 3 are not linked,
        // because the line between them at x 0 would go through the middle wall.
        const int32_t links[7][2] = {{0, 1}, {4, 5}, {0, 2}, {2, 4}, {1, 3}, {3, 5}, {0, 1}};
        for (const auto &l : links) {
            zo_pathfind_linknode(graph, l[0], l[1], 80.0f);
            zo_pathfind_linknode(graph, l[1], l[0], 80.0f);
        }
        // The ways are built after the last node and link are in, so that they cover the whole
        // graph.
        zo_pathfind_buildway(graph);
        zo_base_insertpathfind(base, graph);
        // hunters on the near side of the middle wall, prey on the far side
        for (int32_t i = 0; i < NBAUTOMAT; i++) {
            // Actor 7 is a hunter at x -1080, z -800; actor 52 is prey at x -1380, z 600, since 52
            // % 50 and 52 % 3 are 2 and 1.
            const bool hunter = i < NBAUTOMAT / 2;
            const float x = -1500.0f + 60.0f * (float)(i % 50);
            const float z = hunter ? -800.0f : 800.0f - 200.0f * (float)(i % 3);
            zo_base_insertactor(base, ("a" + std::to_string(i)).c_str(), 0, x, 0.0f, z, 0, 4096, 0);
        }
        zo_base_install(base);
        for (int32_t i = 0; i < NBAUTOMAT; i++) {
            // Automats keep a pointer to their actor, so these are taken after the last insertion
            // into the base's actor array.
            zo_tactor *actor = zo_base_getindexedactor(base, i);
            zo_actor_setcolcylinderid(actor, 1);
            zo_tautomat *a = zo_automat_new();
            zo_automat_setptractor(a, actor);
            a->life = 1.0e9f; // nobody dies during the measure
            a->colposition = -80.0f;
            a->speedwalk = 0.2f;
            a->speedrun = 0.4f;
            a->runlimit = 300.0f;
            a->speedrot = 4.0f;
            a->distancetargetfight = 80.0f;
            a->distancetargetdetectmin = 100.0f;
            a->distancetargetdetectmax = 2500.0f;
            // Far more than the floor's diagonal of about 5,660, so distance alone does not end a
            // chase.
            a->distancetargetlost = 1.0e6f;
            a->pathfind = graph;
            automats.push_back(a);
        }
        for (int32_t i = 0; i < NBAUTOMAT / 2; i++) {
            zo_tautomat *a = automats[i];
            a->flags |= ZO_AUTOMAT_ENABLED | ZO_AUTOMAT_AGGRESSIVE;
            // Hunter i and prey 50 + i share the same x. Hunter 0 at z -800 gets automat 50 at z
            // 400, which is 1200 away and so between the detection limits of 100 and 2500.
            a->target = automats[NBAUTOMAT / 2 + i];
            a->state = ZO_AUTOMAT_RUN;
        }
        for (int32_t i = NBAUTOMAT / 2; i < NBAUTOMAT; i++)
            automats[i]->flags |= ZO_AUTOMAT_ENABLED; // prey wander
    }
    // The base is uninstalled before it is freed, and the time callbacks go last, after the code
    // that might still ask for the time.
    ~Level()
    {
        zo_base_uninstall(base);
        zo_base_free(base);
        zo_vub_freeall();
        zo_plugin_callbackfree();
    }

    // The saved position is the start of the move that the collision tests work on. It is stored
    // for all actors before the first automat runs, so an automat that looks at another actor
    // finds this frame's values there too.
    void step()
    {
        for (zo_tactor *a = base->actor; a < base->actor + base->nbactor; a++) {
            a->lastposx = a->posx;
            a->lastposy = a->posy;
            a->lastposz = a->posz;
            a->animevent = 0;
        }
        for (zo_tautomat *a : automats)
            zo_automat_manage(a);
    }
};

void BM_AutomatStep(benchmark::State &state)
{
    framems = (int32_t)state.range(0);
    Level l;
    int32_t fighting = 0, pathing = 0;
    for (auto _ : state) {
        l.step();
        // Counts hunters over all frames: 20 of 50 fighting in each of 1,000 frames gives 20,000 /
        // 50,000, a share of 0.4.
        for (int32_t i = 0; i < NBAUTOMAT / 2; i++) {
            const int32_t s = l.automats[i]->state;
            fighting += s == ZO_AUTOMAT_FIGHT;
            pathing += s == ZO_AUTOMAT_RUNPATHFIND || s == ZO_AUTOMAT_TURNRUNPATHFIND;
        }
    }
    state.counters["fight_share"] =
        (double)fighting / (double)(state.iterations() * (NBAUTOMAT / 2));
    state.counters["path_share"] = (double)pathing / (double)(state.iterations() * (NBAUTOMAT / 2));
    // The inverted rate is the measured time divided by iterations * BUDGET: a step of 1 ms gives
    // 0.001 * 60 = 0.06.
    state.counters["budget"] =
        benchmark::Counter((double)state.iterations() * BUDGET,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    framems = 16;
}
BENCHMARK(BM_AutomatStep)
    ->Name("BM_AutomatStep/zo")
    ->Arg(16)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond);

void BM_AutomatCol2d(benchmark::State &state)
{
    framems = 16;
    Level l;
    for (int32_t k = 0; k < 50; k++)
        l.step(); // spread the actors over the floor
    for (auto _ : state) {
        for (zo_tautomat *a : l.automats) {
            zo_tactor *actor = a->actor;
            // Gives each test a move of 6 along x and z, about 8.5 long, whatever the automat did
            // in its last step.
            actor->lastposx = actor->posx - 6.0f;
            actor->lastposz = actor->posz - 6.0f;
            zo_actor_testcol2d(actor, actor->colcylinderid, a->colposition, a->colcylinder,
                               a->colsphere);
        }
    }
}
BENCHMARK(BM_AutomatCol2d)->Name("BM_AutomatCol2d/zo")->Unit(benchmark::kMicrosecond);

} // namespace

// Levels are built inside the benchmark functions, thus after bench_runworld has set up the heap,
// pictures and 3D core; a static Level would come too early.
int main(int argc, char **argv)
{
    return bench_runworld(argc, argv);
}
