// Block primitives against the C library and zlib: CRC, fill and copy on blocks
// of 64 B, 4 KiB and 1 MiB.
#include "engine/kernel/zo_dsp.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

std::vector<uint8_t> block(size_t size)
{
    std::vector<uint8_t> b(size);
    uint32_t s = 0x9E3779B9u;
    for (uint8_t &c : b) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        c = static_cast<uint8_t>(s);
    }
    return b;
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(64)->Arg(4 << 10)->Arg(1 << 20);
}

void BM_dsp_getcrc(benchmark::State &state)
{
    const std::vector<uint8_t> b = block(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(zo_dsp_getcrc(b.data(), static_cast<int32_t>(b.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_dsp_getcrc)->Apply(sizes);

void BM_zlib_crc32(benchmark::State &state)
{
    const std::vector<uint8_t> b = block(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(~crc32(0xFFFFFFFFu, b.data(), static_cast<uInt>(b.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_zlib_crc32)->Apply(sizes);

void BM_dsp_fill(benchmark::State &state)
{
    std::vector<uint8_t> b(static_cast<size_t>(state.range(0)) + 1);
    for (auto _ : state) {
        zo_dsp_fill(b.data() + 1, 0x5A, static_cast<int32_t>(state.range(0)));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_dsp_fill)->Apply(sizes);

void BM_memset(benchmark::State &state)
{
    std::vector<uint8_t> b(static_cast<size_t>(state.range(0)) + 1);
    for (auto _ : state) {
        std::memset(b.data() + 1, 0x5A, static_cast<size_t>(state.range(0)));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_memset)->Apply(sizes);

void BM_dsp_move(benchmark::State &state)
{
    const std::vector<uint8_t> src = block(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        zo_dsp_move(src.data(), dst.data(), static_cast<int32_t>(src.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_dsp_move)->Apply(sizes);

void BM_memmove(benchmark::State &state)
{
    const std::vector<uint8_t> src = block(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memmove(dst.data(), src.data(), src.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_memmove)->Apply(sizes);

// Overlapping move up by 70 bytes (the direction that needs a backward copy).
void BM_dsp_move_overlap(benchmark::State &state)
{
    std::vector<uint8_t> b = block(static_cast<size_t>(state.range(0)) + 70);
    for (auto _ : state) {
        zo_dsp_move(b.data(), b.data() + 70, static_cast<int32_t>(state.range(0)));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_dsp_move_overlap)->Apply(sizes);

void BM_memmove_overlap(benchmark::State &state)
{
    std::vector<uint8_t> b = block(static_cast<size_t>(state.range(0)) + 70);
    for (auto _ : state) {
        std::memmove(b.data() + 70, b.data(), static_cast<size_t>(state.range(0)));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_memmove_overlap)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
