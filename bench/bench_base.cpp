// Loading a level: a base of 1,000 actors, 200 lights, 500 shadow entries and 50 key
// paths in a world file held in memory, written without packing, read back whole;
// beside it the same file read with no base reader (the world's own share, its user
// bytes copied raw) and a plain read of the same bytes through the file layer.
#include "bench/bench_driver.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_path.h"
#include "engine/data/zo_field.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_sys.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// The first call of levelfile() starts the driver, builds the base, saves it and keeps the file's
// bytes for the rest of the run. Each benchmark installs those bytes as a memory file under a name
// of its own, reads it in the timed loop and uninstalls it. Since nothing else here starts the
// driver, a benchmark has to call levelfile() before it touches the engine.
const int32_t nbactor = 1000, nblight = 200, nbshadow = 500, nbpath = 50;

zo_tbase *buildbase()
{
    zo_tbase *base = zo_base_new();
    zo_base_setname(base, "bench level");
    for (int32_t m = 0; m < 10; m++)
        zo_base_insertmodel(base, ("model" + std::to_string(m)).c_str());
    for (int32_t i = 0; i < nbactor; i++) {
        zo_base_insertactor(base, ("actor" + std::to_string(i)).c_str(), i % 10, (float)i, 0.0f,
                            (float)-i, 0, i & 8191, 0);
        // Looked up by index after each insertion instead of being kept, as the next insertion may
        // have to move the array.
        zo_tactor *a = &base->actor[i];
        zo_actor_setclassname(a, "critter");
        a->field = zo_field_new();
        zo_field_insertkey(a->field, "life", std::to_string(i).c_str(), "");
        zo_field_insertkey(a->field, "team", "garden", "");
    }
    for (int32_t i = 0; i < nblight; i++) {
        zo_base_insertlight(base, ("light" + std::to_string(i)).c_str());
        zo_light_setfirstpos(&base->light[i], (float)i, 10.0f, 0.0f);
    }
    // Ten objects fall to each of 50 sectors: entry 137 pairs sector37 with object137.
    for (int32_t i = 0; i < nbshadow; i++)
        zo_base_insertshadow(base, ("sector" + std::to_string(i % 50)).c_str(),
                             ("object" + std::to_string(i)).c_str());
    for (int32_t i = 0; i < nbpath; i++) {
        zo_tpath *path = zo_path_new();
        zo_path_setname(path, ("path" + std::to_string(i)).c_str());
        for (int32_t k = 0; k < 20; k++) {
            // A key has to be inserted before it can be set. With 20 keys each, the 50 paths hold
            // 1,000 keys.
            zo_path_insertkey(path, k);
            zo_path_setkey(path, k, (float)k, 0.0f, (float)i, 0, k * 100, 0);
        }
        zo_base_insertpath(base, path);
    }
    return base;
}

struct LevelFile {
    std::vector<uint8_t> bytes;
    LevelFile()
    {
        bench_startdriver(1 << 30);
        // Set before the save, because it decides how the chunks are written.
        zo_sys_setpack(0);
        zo_tbase *base = buildbase();
        // The save gets only the world and a chunk writer, so the writer reaches the base through
        // this pointer.
        zo_world3d_setuserptr(base->world, base);
        // Creates the memory file first, so that the open below finds this name in memory.
        zo_filememory_directcreate("bench.wld");
        int32_t h = -1;
        zo_file_open("bench.wld", &h, 0);
        zo_world3d_savechunck(base->world, h, zo_base_savechunck);
        zo_file_close(h);
        void *buffer = nullptr;
        int32_t size = 0;
        zo_filememory_getbuffer("bench.wld", &buffer, &size);
        // Copied out before the uninstall, after which the memory file's buffer can no longer be
        // relied on.
        bytes.assign((const uint8_t *)buffer, (const uint8_t *)buffer + size);
        zo_filememory_uninstall("bench.wld");
        zo_base_free(base);
    }
};

// The static is built on the first call, which the benchmarks make ahead of their timed loops, so
// the build is not measured.
const LevelFile &levelfile()
{
    static const LevelFile f;
    return f;
}

void done(benchmark::State &state, const LevelFile &f)
{
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.bytes.size());
    state.SetLabel(std::to_string(f.bytes.size() >> 10) + " KB");
}

void BM_zo_baseload(benchmark::State &state)
{
    const LevelFile &f = levelfile();
    zo_filememory_directinstall("load.wld", f.bytes.data(), (int32_t)f.bytes.size());
    for (auto _ : state) {
        zo_tbase *base = zo_base_load("load.wld");
        // Checking and freeing stay outside the clock, so the time is that of the load alone. The
        // null test comes first because the others read through base.
        state.PauseTiming();
        if (!base || base->nbactor != nbactor || base->nblight != nblight ||
            base->nbshadow != nbshadow || base->nbpath != nbpath) {
            fprintf(stderr, "the level came back incomplete\n");
            abort();
        }
        zo_base_free(base);
        state.ResumeTiming();
    }
    zo_filememory_uninstall("load.wld");
    done(state, f);
}
BENCHMARK(BM_zo_baseload)->Name("baseload/zo/level")->Unit(benchmark::kMillisecond);

// The world alone: its user chunk is copied as bytes, no base is made.
void BM_zo_worldshare(benchmark::State &state)
{
    const LevelFile &f = levelfile();
    zo_filememory_directinstall("world.wld", f.bytes.data(), (int32_t)f.bytes.size());
    for (auto _ : state) {
        zo_tworld3d *world = zo_world3d_load("world.wld", nullptr);
        // Freeing is untimed here as well, which keeps this figure comparable with the full load.
        state.PauseTiming();
        if (!world)
            abort();
        zo_world3d_free(world);
        state.ResumeTiming();
    }
    zo_filememory_uninstall("world.wld");
    done(state, f);
}
BENCHMARK(BM_zo_worldshare)->Name("baseload/zo/worldonly")->Unit(benchmark::kMillisecond);

void BM_read_levelfile(benchmark::State &state)
{
    const LevelFile &f = levelfile();
    zo_filememory_directinstall("read.wld", f.bytes.data(), (int32_t)f.bytes.size());
    // Allocated once before the loop, so the peer's time holds the open, read and close but no
    // allocation.
    std::vector<uint8_t> into(f.bytes.size());
    for (auto _ : state) {
        int32_t h = -1;
        zo_file_open("read.wld", &h, 1);
        // A short read stops the program, as its time would count for fewer bytes than done()
        // reports.
        if (zo_file_read(h, into.data(), (int32_t)into.size()) != (int32_t)into.size())
            abort();
        zo_file_close(h);
        benchmark::DoNotOptimize(into.data());
    }
    zo_filememory_uninstall("read.wld");
    done(state, f);
}
BENCHMARK(BM_read_levelfile)->Name("baseload/peer/level")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
