// The paint program's picture passes. The view at zoom 2 of a 1024 x 1024 picture (a
// copy of the picture scaled by four, drawn at the view offset over a 640 x 528 screen)
// beside a plain nearest-neighbour loop filling the same screen from the same picture,
// the memory floor of what the view shows. The size change of that picture to
// 2048 x 2048 beside stb_image_resize on the same pixels (its box filter, the nearest
// it has to a pixel-repeating resample).
#include "bench/bench_driver.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "tools/desktop/zo_kolvane.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#if ZO_BENCH_STB
#include <stb/stb_image_resize.h>
#endif

namespace
{

constexpr int32_t W = 640, H = 528;
constexpr int32_t side = 1024, zoom = 2, bigside = 2048;

zo_tbitmap *picture()
{
    zo_tbitmap *p = zo_bitmap_create("bench", side, side, 32);
    uint32_t s = 0x9E3779B9u;
    for (int32_t i = 0; i < p->size; i++) {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        p->picture[i] = (uint8_t)s;
    }
    return p;
}

void BM_zo_view(benchmark::State &state)
{
    zo_tkolvane *k = ptr_tkolvane;
    k->bitmap = picture();
    k->zoom = zoom;
    k->flags = ZO_KOLVANE_CHANNELS;
    k->viewx = 100;
    k->viewy = 60;
    for (auto _ : state) {
        zo_kolvane_display();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)W * H);
    zo_bitmap_free(k->bitmap);
    k->bitmap = nullptr;
}
BENCHMARK(BM_zo_view)->Name("kolvaneview/zo/zoom2")->Unit(benchmark::kMillisecond);

// Each screen pixel from the picture pixel under it, converted to the screen's 16 bits.
void BM_floor_view(benchmark::State &state)
{
    zo_tbitmap *p = picture();
    const uint32_t *source = (const uint32_t *)p->picture;
    uint16_t *screen = (uint16_t *)zo_screen_getbuffer();
    for (auto _ : state) {
        for (int32_t y = 0; y < H; y++) {
            const uint32_t *row = source + (size_t)((y + 60) >> zoom) * side;
            uint16_t *out = screen + (size_t)y * W;
            for (int32_t x = 0; x < W; x++) {
                uint32_t c = row[(x + 100) >> zoom];
                out[x] = (uint16_t)(((c >> 19) & 0x1f) << 11 | ((c >> 10) & 0x3f) << 5 |
                                    ((c >> 3) & 0x1f));
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)W * H);
    zo_bitmap_free(p);
}
BENCHMARK(BM_floor_view)->Name("kolvaneview/floor/zoom2")->Unit(benchmark::kMillisecond);

void BM_zo_changesize(benchmark::State &state)
{
    zo_tbitmap *source = picture();
    for (auto _ : state) {
        state.PauseTiming();
        zo_tbitmap *p = zo_bitmap_copy(source);
        state.ResumeTiming();
        zo_bitmap_changesize(p, bigside, bigside);
        benchmark::DoNotOptimize(p->picture);
        state.PauseTiming();
        zo_bitmap_free(p);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)bigside * bigside);
    zo_bitmap_free(source);
}
BENCHMARK(BM_zo_changesize)->Name("kolvanesize/zo/2048")->Unit(benchmark::kMillisecond);

#if ZO_BENCH_STB
void BM_peer_changesize(benchmark::State &state)
{
    zo_tbitmap *source = picture();
    std::vector<uint8_t> out((size_t)bigside * bigside * 4);
    for (auto _ : state) {
        stbir_resize_uint8_generic(source->picture, side, side, 0, out.data(), bigside, bigside, 0,
                                   4, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                                   STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)bigside * bigside);
    zo_bitmap_free(source);
}
BENCHMARK(BM_peer_changesize)->Name("kolvanesize/peer/2048")->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(512 << 20);
    zo_bitmap_install();
    // a screen of its own: no platform driver runs here
    std::vector<uint16_t> screen((size_t)W * H);
    ptr_tscreenbase->currentmode.sizex = W;
    ptr_tscreenbase->currentmode.sizey = H;
    ptr_tscreenbase->currentmode.bitpixel = 16;
    zo_screen_setbuffer(screen.data());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zo_screen_setbuffer(nullptr);
    return 0;
}
