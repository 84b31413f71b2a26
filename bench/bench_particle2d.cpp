// The framework's 2D drawing per frame against the frame budget: 2,000 screen-space
// particles from four emitters updated and drawn into a counting back end (and updated
// alone), beside the arithmetic floor (a plain loop that only integrates the same 2,000 positions),
// and 200 pictures with shake, swing and fade drawn.
#include "bench/bench_backend.h"
#include "bench/bench_driver.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "framework/we_particle2d.h"
#include "framework/we_picture.h"
#include "framework/wg_sprite.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

const int32_t kEmitters = 4;
const int32_t kParticles = 2000;
const int32_t kPictures = 200;
const int32_t kFrameMs = 16;

int32_t quiet()
{
    return 0;
}

// One sprite set of two sprites, loaded without a base.
void loadsprites()
{
    static const char set[] = "SpriteCount(\"2\")\nTextureSize(\"256\")\nTextureName(\"fx\")\n"
                              "SpriteName0(\"star\")\nSprite0(\"0,0,16,16\")\n"
                              "SpriteName1(\"spark\")\nSprite1(\"16,0,8,8\")\n";
    zo_filememory_directinstall("fx.cfg", set, (int32_t)std::strlen(set));
    WGSpriteSetManager::getinstance()->LoadSpriteSet((char *)"fx.cfg", nullptr);
    zo_filememory_uninstall("fx.cfg");
}

// Four point emitters whose particles live one second: at 16-ms frames each owes 8 a
// frame, so 2,000 particles are alive once the first second has run.
std::vector<WEParticle2dEmitter *> startemitters()
{
    std::vector<WEParticle2dEmitter *> emitters;
    for (int32_t i = 0; i < kEmitters; i++) {
        ParticleEmitterDesc d;
        d.mPosition = zo_vector2d(40.0f + 50.0f * (float)i, 128.0f);
        d.mLife = 1.0e6f;
        d.mRate = (float)kParticles / (float)kEmitters;
        d.mRadiusMax = 10.0f;
        d.mAngleMax = 8192;
        d.mParticle.mType = i % 2 ? eParticleMoving : eParticleStill;
        d.mParticle.mLife = 1.0f;
        d.mParticle.mMass = 1.0f;
        d.mParticle.mSpeedMin = 20.0f;
        d.mParticle.mSpeedMax = 40.0f;
        d.mParticle.mDirectionMax = 8192;
        d.mParticle.mRotationSpeed = 2000;
        d.mParticle.mScaleSpeed = 0.2f;
        d.mParticle.mFadeWithLife = true;
        d.mParticle.mColorCycle = i % 2 == 0;
        ParticleSpriteInfos star, spark;
        star.mName = "star";
        star.mWeight = 0.5f;
        spark.mName = "spark";
        spark.mWeight = 0.5f;
        d.mParticle.mSprites = {star, spark};
        auto *e = new WEParticle2dEmitter;
        e->Init(d);
        WEParticle2dManager::getinstance()->InsertParticle2dEmitter(e);
        emitters.push_back(e);
    }
    return emitters;
}

void runparticles(benchmark::State &state, bool draw)
{
    WEParticle2dManager *manager = WEParticle2dManager::getinstance();
    startemitters();
    zo_sys_forcetimer((float)kFrameMs);
    for (int32_t i = 0; i < 70; i++) { // past one particle life: the steady state
        zo_eng3d_begin3d();
        manager->Update();
        zo_eng3d_end3d();
    }
    // where a drawn frame's time goes: the road's open, the update, the quads handed in
    // and the road's close (the clock reads cost a few tens of nanoseconds a frame)
    using clock = std::chrono::steady_clock;
    double share[4] = {0.0, 0.0, 0.0, 0.0};
    auto since = [](clock::time_point &from) {
        const clock::time_point now = clock::now();
        const double us = std::chrono::duration<double, std::micro>(now - from).count();
        from = now;
        return us;
    };
    for (auto _ : state) {
        // the update alone touches no 3D frame: only drawing opens and closes one
        if (!draw) {
            manager->Update();
            benchmark::DoNotOptimize(benchbackend::counter.sum);
            continue;
        }
        clock::time_point t = clock::now();
        zo_eng3d_begin3d();
        share[0] += since(t);
        manager->Update();
        share[1] += since(t);
        manager->Render();
        share[2] += since(t);
        zo_eng3d_end3d();
        share[3] += since(t);
        benchmark::DoNotOptimize(benchbackend::counter.sum);
    }
    if (draw) {
        const char *names[4] = {"open_us", "update_us", "handin_us", "close_us"};
        for (int i = 0; i < 4; i++)
            state.counters[names[i]] =
                benchmark::Counter(share[i], benchmark::Counter::kAvgIterations);
    }
    state.counters["emitters"] = (double)manager->GetEmitterCount();
    state.SetItemsProcessed(state.iterations() * kParticles);
    delete manager;
    zo_sys_forcetimer(0.0f);
}

void BM_zo_particle2d_frame(benchmark::State &state)
{
    runparticles(state, true);
}
BENCHMARK(BM_zo_particle2d_frame)->Name("particle2d/zo/2000")->Unit(benchmark::kMicrosecond);

// The update alone (emission, effects, motion, deaths), without the faces drawn.
void BM_zo_particle2d_update(benchmark::State &state)
{
    runparticles(state, false);
}
BENCHMARK(BM_zo_particle2d_update)
    ->Name("particle2d/zo/2000-update")
    ->Unit(benchmark::kMicrosecond);

// The step of the living alone (effects, corners, motion), without births, deaths or the
// emitters' own work: what each particle costs while it is a picture.
void BM_zo_particle2d_step(benchmark::State &state)
{
    WEParticle2dManager *manager = WEParticle2dManager::getinstance();
    const std::vector<WEParticle2dEmitter *> emitters = startemitters();
    zo_sys_forcetimer((float)kFrameMs);
    for (int32_t i = 0; i < 70; i++)
        manager->Update();
    // in the order the emitters step them: the manager walks its list from the last
    std::vector<WEParticle2dBase *> living;
    for (size_t e = emitters.size(); e-- > 0;)
        for (int32_t i = 0; i < emitters[e]->GetParticleCount(); i++)
            living.push_back(emitters[e]->GetParticle(i));
    for (auto _ : state) {
        WEParticle2dBase::StepParticles(living.data(), living.size(), kFrameMs);
        benchmark::DoNotOptimize(living.data());
    }
    state.counters["particles"] = (double)living.size();
    state.SetItemsProcessed(state.iterations() * (int64_t)living.size());
    delete manager;
    zo_sys_forcetimer(0.0f);
}
BENCHMARK(BM_zo_particle2d_step)->Name("particle2d/zo/2000-step")->Unit(benchmark::kMicrosecond);

// The floor: the same number of positions integrated with a constant force and drag.
void BM_floor_particle2d(benchmark::State &state)
{
    struct P {
        float x, y, vx, vy;
    };
    std::vector<P> p((size_t)kParticles);
    for (size_t i = 0; i < p.size(); i++)
        p[i] = {(float)(i % 256), (float)(i / 8 % 256), 0.5f, -0.25f};
    const float dt = (float)kFrameMs / 1000.0f;
    // the count is read at run time: with it known, the compiler merges the velocity's
    // two stores and reads them back wider, and the loop waits on those stores
    size_t n = p.size();
    benchmark::DoNotOptimize(n);
    for (auto _ : state) {
        for (size_t i = 0; i < n; i++) {
            P &q = p[i];
            q.vx += (0.0f - 0.00042f * q.vx) * dt;
            q.vy += (0.98f - 0.00042f * q.vy) * dt;
            q.x += q.vx;
            q.y += q.vy;
        }
        benchmark::DoNotOptimize(p.data());
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_floor_particle2d)->Name("particle2d/floor/2000")->Unit(benchmark::kMicrosecond);

void BM_zo_pictures_frame(benchmark::State &state)
{
    std::vector<WEPicture *> pictures;
    for (int32_t i = 0; i < kPictures; i++) {
        auto *p = new WEPicture;
        p->SetSprite((char *)(i % 2 ? "star" : "spark"));
        p->SetPosition(zo_vector2d((float)(i % 20) * 12.0f, (float)(i / 20) * 24.0f));
        p->SetShaking(3.0f, 40.0f);
        p->SetRotation(512, 1000);
        pictures.push_back(p);
    }
    zo_sys_forcetimer((float)kFrameMs);
    for (auto _ : state) {
        zo_eng3d_begin3d();
        for (WEPicture *p : pictures) {
            if (p->GetAlpha() == 255 && p->mVisible)
                p->InitFade(true, 1.0f, 0, 255);
            p->Render();
        }
        zo_eng3d_end3d();
        benchmark::DoNotOptimize(benchbackend::counter.sum);
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
    for (WEPicture *p : pictures)
        delete p;
    zo_sys_forcetimer(0.0f);
}
BENCHMARK(BM_zo_pictures_frame)->Name("pictures/zo/200")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(64 << 20);
    // pictures report the missing hosting mini-game on every sprite they take
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&quiet);
    zo_plugin_callbackinsert("zo_driver_printconsolcb", (zo_tfunction)&quiet);
    zo_sys_initrandom(1);
    std::vector<uint16_t> screen;
    bench_start3d(screen, 4096, 32767);
    loadsprites();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete WGSpriteSetManager::getexistinginstance();
    bench_stop3d();
    return 0;
}
