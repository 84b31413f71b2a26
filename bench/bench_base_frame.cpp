// One frame of an installed base: start-manage, end-manage (manage passes, the
// animation step of every actor, the display pass into a counting back end) and flush,
// for a base of 200 animated actors spread before the camera in a room. Once without
// scripts, once with an empty "manage" label on every actor's class. Nothing outside is
// its peer: the counter "budget" is the frame's share of real time at 60 Hz (16.7 ms),
// its target under 0.05.
#include "bench/bench_backend.h"
#include "bench/bench_driver.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/data/zo_texteditor.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_profile.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/compiler/zo_vubcompiler.h"
#include "engine/script/zo_vub.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int32_t NBACTOR = 200;
constexpr double BUDGET = 1.0 / 60.0;

int32_t frametime()
{
    return 16;
}
float fframetime()
{
    return 16.0f;
}

// A box of six faces as the level-0 scene of a skin.
zo_tscn3d *boxscene()
{
    zo_tscn3d *s = zo_scn3d_new();
    zo_scn3d_insertmaterial3d(s, zo_bitmap_create("crate", 8, 8, 16), 1);
    zo_scn3d_createbox(s, "body", 0, -50, 0, 20, 50, 20, 0, 2, 255, 200, 120, 40);
    zo_scn3d_check(s);
    return s;
}

// An animation of the body object over 32 keys.
zo_tscn3d *animscene()
{
    zo_tscn3d *s = zo_scn3d_new();
    const int32_t i = zo_scn3d_insertobj3d(s, "body", 0, 0, 0);
    for (int32_t k = 0; k < 32; k++) {
        const zo_teng3dquatern q = {(float)k, 0, 0, 0, 0, 0, 1};
        zo_obj3d_insertquaternanim(&s->obj3d[i], k, &q);
    }
    zo_scn3d_updatenbmaxanim(s);
    return s;
}

struct Level {
    zo_tbase *base = nullptr;

    explicit Level(bool scripts)
    {
        zo_plugin_callbackinsert("zo_driver_gettimercb", (zo_tfunction)&frametime);
        zo_plugin_callbackinsert("zo_driver_getftimercb", (zo_tfunction)&fframetime);
        base = zo_base_new();
        zo_base_insertmodel(base, "walker");
        zo_tmodel *m = zo_base_getindexedmodel(base, 0);
        zo_model_insertskin(base, m, boxscene());
        zo_model_insertanim(m, animscene(), "walk");
        zo_model_setcolcylinder(m, 100.0f, 20.0f);
        // 20 rows of 10 actors before the camera, from 200 to 1150 away
        for (int32_t i = 0; i < NBACTOR; i++) {
            const float x = -225.0f + 50.0f * (float)(i % 10);
            const float z = -200.0f - 50.0f * (float)(i / 10);
            zo_base_insertactor(base, ("a" + std::to_string(i)).c_str(), 0, x, 0.0f, z, 0,
                                (i * 411) & 8191, 0);
            zo_actor_setclassname(&base->actor[i], "walker");
        }
        if (scripts) {
            const char source[] = "class walker\n"
                                  "label manage\n"
                                  "pop $d1\n"
                                  "end 0\n";
            zo_vub_precompile(
                zo_winbox_texteditorcreatefrombuffer(source, (int32_t)std::strlen(source)));
            zo_vub_finishprecompilation();
        }
        zo_base_install(base);
        zo_base_setcamerapos(base, 0.0f, -60.0f, 0.0f);
    }
    ~Level()
    {
        zo_base_uninstall(base);
        zo_base_free(base);
        zo_vub_freeall();
        zo_plugin_callbackfree();
    }
};

void frame(zo_tbase *base)
{
    zo_base_startmanage(base);
    zo_base_endmanage(base);
    zo_base_flush(base);
}

void run(benchmark::State &state, bool scripts)
{
    Level l(scripts);
    for (int32_t k = 0; k < 3; k++) // the walk of the first frames settles visibility
        frame(l.base);
    int32_t drawn = 0;
    for (auto _ : state) {
        frame(l.base);
        drawn = 0;
        for (int32_t i = 0; i < NBACTOR; i++)
            drawn += (l.base->actor[i].flags & ZO_ACTOR_VISIBLE) ? 1 : 0;
        benchmark::DoNotOptimize(drawn);
    }
    state.counters["actors_drawn"] = drawn;
    state.counters["budget"] =
        benchmark::Counter((double)state.iterations() * BUDGET,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BaseFrame(benchmark::State &state)
{
    run(state, false);
}
BENCHMARK(BM_BaseFrame)->Name("BM_BaseFrame/zo")->Unit(benchmark::kMicrosecond);

void BM_BaseFrameManageLabels(benchmark::State &state)
{
    run(state, true);
}
BENCHMARK(BM_BaseFrameManageLabels)
    ->Name("BM_BaseFrameManageLabels/zo")
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_runworld(argc, argv);
}
