// Block primitives against the C library and zlib: CRC, fill and copy (apart and
// overlapping) on blocks of 64 B to 1 MiB, each as a pair <what>/zo/<size> and
// <what>/peer/<size>.
#include "engine/kernel/zo_dsp.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Fills a block with xorshift output. The fixed start value gives the same bytes on each run, and
// it must not be zero, since the shifts and exclusive ors would then produce nothing but zeros.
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

const int64_t sizes[] = {64, 4 << 10, 64 << 10, 1 << 20};

void BM_dsp_getcrc(benchmark::State &state)
{
    // range(0) is the block size that main attaches with Arg. The data is made before the loop and
    // isn't timed.
    const std::vector<uint8_t> b = block(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(zo_dsp_getcrc(b.data(), static_cast<int32_t>(b.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_zlib_crc32(benchmark::State &state)
{
    const std::vector<uint8_t> b = block(static_cast<size_t>(state.range(0)));
    // zlib inverts the register on entry and again on return. Starting from all ones makes it
    // begin at zero, and the outer complement undoes the final inversion, leaving the plain
    // remainder.
    for (auto _ : state)
        benchmark::DoNotOptimize(~crc32(0xFFFFFFFFu, b.data(), static_cast<uInt>(b.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_dsp_fill(benchmark::State &state)
{
    // The extra byte leaves room to start at offset 1, so the fill begins at an odd address and
    // has to deal with an unaligned head.
    std::vector<uint8_t> b(static_cast<size_t>(state.range(0)) + 1);
    for (auto _ : state) {
        zo_dsp_fill(b.data() + 1, 0x5A, static_cast<int32_t>(state.range(0)));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_memset(benchmark::State &state)
{
    // The same offset as in BM_dsp_fill, so both sides meet the same alignment.
    std::vector<uint8_t> b(static_cast<size_t>(state.range(0)) + 1);
    for (auto _ : state) {
        std::memset(b.data() + 1, 0x5A, static_cast<size_t>(state.range(0)));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_dsp_move(benchmark::State &state)
{
    const std::vector<uint8_t> src = block(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        // The source comes first here, the opposite of memmove's argument order.
        zo_dsp_move(src.data(), dst.data(), static_cast<int32_t>(src.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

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

// Overlapping move up by 70 bytes (the direction that needs a backward copy).
void BM_dsp_move_overlap(benchmark::State &state)
{
    // The 70 additional bytes hold the end of the shifted block. With 4096 bytes, source and
    // destination share 4026.
    std::vector<uint8_t> b = block(static_cast<size_t>(state.range(0)) + 70);
    // Each pass moves what the last one left, so the contents drift, but the amount of work stays
    // the same.
    for (auto _ : state) {
        zo_dsp_move(b.data(), b.data() + 70, static_cast<int32_t>(state.range(0)));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_memmove_overlap(benchmark::State &state)
{
    std::vector<uint8_t> b = block(static_cast<size_t>(state.range(0)) + 70);
    for (auto _ : state) {
        std::memmove(b.data() + 70, b.data(), static_cast<size_t>(state.range(0)));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Each workload: its name, the engine's form and the peer's.
const struct {
    const char *name;
    // The two functions of a row must handle the same number of bytes under the same conditions,
    // or their figures can't be set side by side.
    void (*zo)(benchmark::State &);
    void (*peer)(benchmark::State &);
} pairs[] = {
    {"crc", BM_dsp_getcrc, BM_zlib_crc32},
    {"fill", BM_dsp_fill, BM_memset},
    {"move", BM_dsp_move, BM_memmove},
    {"move-overlap", BM_dsp_move_overlap, BM_memmove_overlap},
};

} // namespace

int main(int argc, char **argv)
{
    // Registering both forms of a size in turn puts them on neighbouring lines of the report.
    for (const auto &p : pairs)
        for (int64_t size : sizes) { // the argument ends each name: crc/zo/65536
            benchmark::RegisterBenchmark((std::string(p.name) + "/zo").c_str(), p.zo)->Arg(size);
            benchmark::RegisterBenchmark((std::string(p.name) + "/peer").c_str(), p.peer)
                ->Arg(size);
        }
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows, so whatever is left is a mistyped option and ends the
    // program before a long run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
