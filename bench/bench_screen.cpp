// Screen blits of a whole 640 x 528 screen: the plain copy of a 16-bit picture (mode 0)
// and the alpha blend of a 32-bit one (mode 8), beside memcpy of the same bytes.
#include "bench/bench_driver.h"
#include "bench/bench_toolkit.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

constexpr int32_t W = 640, H = 528;

zo_tbitmap *filled(int32_t bitpixel)
{
    zo_tbitmap *p = zo_bitmap_create("bench", W, H, bitpixel);
    uint32_t s = 0x9E3779B9u;
    for (int32_t i = 0; i < p->size; i++) {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        p->picture[i] = (uint8_t)s;
    }
    return p;
}

void blit(benchmark::State &st, int32_t bitpixel, int32_t mode)
{
    zo_tbitmap *p = filled(bitpixel);
    for (auto _ : st) {
        zo_screen_drawbitmap(0, 0, p, mode, 256, 256, 256, 256);
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(st.iterations() * (int64_t)W * H * 2);
    zo_bitmap_free(p);
}

void copy(benchmark::State &st)
{
    std::vector<uint8_t> src((size_t)W * H * 2, 0x5A);
    for (auto _ : st) {
        std::memcpy(zo_screen_getbuffer(), src.data(), src.size());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(st.iterations() * (int64_t)W * H * 2);
}

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(64 << 20);
    zo_bitmap_install();
    // a screen of its own: no platform driver runs here
    std::vector<uint16_t> screen;
    bench_ownscreen(screen, W, H);
    benchmark::RegisterBenchmark("screen/memcpy", copy);
    benchmark::RegisterBenchmark("screen/blit16/mode0", blit, 16, 0);
    benchmark::RegisterBenchmark("screen/blit32/mode8", blit, 32, 8);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    zo_screen_setbuffer(nullptr);
    return 0;
}
