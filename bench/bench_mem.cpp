// Allocation churn through the engine's memory manager against the host's malloc:
// random sizes from 8 bytes to 64 KiB with frees and resizes, and a trace of many
// small objects, in the manager's debug modes 0, 1 and 2.
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{

// One step of a workload: slot, then alloc (size > 0 into an empty slot), free
// (size 0) or resize (size > 0 on a full slot); replayed identically by both sides.
struct Op {
    int32_t slot;
    int32_t size;
};

// Random sizes spread evenly over the powers of two from 8 B to 64 KiB.
std::vector<Op> randomchurn(size_t count, int32_t slots)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> logsize(std::log(8.0), std::log(65536.0));
    std::vector<bool> full((size_t)slots);
    std::vector<Op> ops;
    while (ops.size() < count) {
        int32_t s = (int32_t)(rng() % (uint32_t)slots);
        int32_t size = (int32_t)std::exp(logsize(rng));
        if (full[(size_t)s] && rng() % 3 != 0)
            size = 0; // two frees for one resize
        full[(size_t)s] = size != 0;
        ops.push_back({s, size});
    }
    for (int32_t s = 0; s < slots; s++)
        if (full[(size_t)s])
            ops.push_back({s, 0});
    return ops;
}

// Many small objects: a slowly growing set of long-lived records and, around them,
// bursts of short-lived ones freed in reverse order, as a frame of a game does.
std::vector<Op> smallobjects(int32_t frames)
{
    std::mt19937 rng(99);
    const int32_t persistent = 1500, burst = 200;
    std::vector<Op> ops;
    std::vector<bool> full((size_t)(persistent + burst));
    for (int32_t f = 0; f < frames; f++) {
        for (int32_t k = 0; k < 20; k++) {
            int32_t s = (int32_t)(rng() % persistent);
            int32_t size = 16 + (int32_t)(rng() % 8) * 8;
            ops.push_back({s, full[(size_t)s] && rng() % 2 ? 0 : size});
            full[(size_t)s] = ops.back().size != 0;
        }
        for (int32_t b = 0; b < burst; b++)
            ops.push_back({persistent + b, 8 + (int32_t)(rng() % 120)});
        for (int32_t b = burst - 1; b >= 0; b--)
            ops.push_back({persistent + b, 0});
    }
    for (int32_t s = 0; s < persistent; s++)
        if (full[(size_t)s])
            ops.push_back({s, 0});
    return ops;
}

const std::vector<Op> &churnops()
{
    static const std::vector<Op> ops = randomchurn(20000, 512);
    return ops;
}

const std::vector<Op> &smallops()
{
    static const std::vector<Op> ops = smallobjects(40);
    return ops;
}

void *hostalloc(int32_t size)
{
    return std::malloc((size_t)size);
}

void hostfree(void *p)
{
    std::free(p);
}

void *hostresize(void *p, int32_t size)
{
    return std::realloc(p, (size_t)size);
}

// The manager as the game runs it: a 1 MiB first heap from the driver and a large
// custom heap over platform memory.
struct Manager {
    std::vector<uint8_t> arena;
    explicit Manager(int32_t mode) : arena(64u << 20)
    {
        ptr_tplugin->rawalloc = hostalloc;
        ptr_tplugin->rawfree = hostfree;
        ptr_tplugin->rawresize = hostresize;
        zo_sys_setdebugmode(mode);
        zo_lowmem_init(1048576);
        zo_lowmem_addcustomheap(arena.data(), (int32_t)arena.size());
    }
    ~Manager()
    {
        zo_lowmem_reset();
        zo_sys_setdebugmode(0);
    }
};

void replaymanager(const std::vector<Op> &ops, std::vector<void *> &slots)
{
    for (const Op &op : ops) {
        void *&p = slots[(size_t)op.slot];
        if (op.size == 0) {
            zo_lowmem_deallocdebug(p, "bench", 1);
            p = nullptr;
        } else if (p) {
            p = zo_lowmem_reallocdebug(p, op.size, "bench", 2);
        } else {
            p = zo_lowmem_allocdebug(op.size, "bench", 3);
            *(volatile uint8_t *)p = 1;
        }
    }
}

void replaymalloc(const std::vector<Op> &ops, std::vector<void *> &slots)
{
    for (const Op &op : ops) {
        void *&p = slots[(size_t)op.slot];
        if (op.size == 0) {
            std::free(p);
            p = nullptr;
        } else if (p) {
            p = std::realloc(p, (size_t)op.size);
        } else {
            p = std::malloc((size_t)op.size);
            *(volatile uint8_t *)p = 1;
        }
    }
}

void run(benchmark::State &state, const std::vector<Op> &ops, int32_t mode)
{
    std::vector<void *> slots(4096);
    if (mode < 0) {
        for (auto _ : state)
            replaymalloc(ops, slots);
    } else {
        Manager manager(mode);
        for (auto _ : state)
            replaymanager(ops, slots);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)ops.size());
}

void BM_RandomChurn(benchmark::State &state)
{
    run(state, churnops(), (int32_t)state.range(0));
}

void BM_SmallObjects(benchmark::State &state)
{
    run(state, smallops(), (int32_t)state.range(0));
}

// Argument: -1 the host's malloc, 0..2 the manager in that debug mode.
BENCHMARK(BM_RandomChurn)->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallObjects)->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
