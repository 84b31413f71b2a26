// The paint program's picture passes. The view at zoom 2 of a 1024 x 1024 picture (a
// copy of the picture scaled by four, drawn at the view offset over a 640 x 528 screen)
// beside a plain nearest-neighbour loop filling the same screen from the same picture,
// the memory floor of what the view shows. The size change of that picture to
// 2048 x 2048 beside stb_image_resize on the same pixels (its box filter, the nearest
// it has to a pixel-repeating resample). Whole-picture smoothing beside a plain 3 x 3
// loop over the same buffer, and a fill covering the picture beside a memset of it.
#include "bench/bench_driver.h"
#include "bench/bench_toolkit.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "tools/desktop/zo_kolvane.h"
#include "tools/desktop/zo_kolvane_tool.h"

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

// Whole-picture smoothing in copy mode with every channel written, as a single click
// gives it: the picture copied, then each pixel from its 3 x 3 neighbourhood.
void BM_zo_smooth(benchmark::State &state)
{
    zo_tkolvane *k = ptr_tkolvane;
    k->bitmap = picture();
    k->drawmode = ZO_BITMAP_COPY;
    zo_bitmap_setglobalflag(15);
    for (auto _ : state) {
        kolvanetool::smooth(0, 0, side - 1, side - 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)side * side);
    zo_bitmap_free(k->bitmap);
    k->bitmap = nullptr;
}
BENCHMARK(BM_zo_smooth)->Name("kolvanesmooth/zo/1024")->Unit(benchmark::kMillisecond);

// The arithmetic floor: the same weights over the same 32-bit buffer into another, edges
// repeated, with no copy and no per-picture checks.
void BM_floor_smooth(benchmark::State &state)
{
    zo_tbitmap *p = picture();
    const uint8_t *in = p->picture;
    std::vector<uint8_t> out((size_t)p->size);
    const size_t stride = (size_t)side * 4;
    for (auto _ : state) {
        for (int32_t y = 0; y < side; y++) {
            const uint8_t *up = in + (size_t)(y > 0 ? y - 1 : 0) * stride;
            const uint8_t *mid = in + (size_t)y * stride;
            const uint8_t *down = in + (size_t)(y < side - 1 ? y + 1 : y) * stride;
            uint8_t *o = out.data() + (size_t)y * stride;
            for (int32_t x = 0; x < side; x++) {
                const size_t l = (size_t)(x > 0 ? x - 1 : 0) * 4, c = (size_t)x * 4;
                const size_t r = (size_t)(x < side - 1 ? x + 1 : x) * 4;
                for (int32_t n = 0; n < 4; n++)
                    o[c + n] = (uint8_t)((8 * mid[c + n] + mid[l + n] + mid[r + n] + up[l + n] +
                                          up[c + n] + up[r + n] + down[l + n] + down[c + n] +
                                          down[r + n]) >>
                                         4);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)side * side);
    zo_bitmap_free(p);
}
BENCHMARK(BM_floor_smooth)->Name("kolvanesmooth/floor/1024")->Unit(benchmark::kMillisecond);

// A fill clicked on a picture of one colour covers it all: every pixel read and tested,
// then written (each run refills the colour the last one left).
void BM_zo_fill(benchmark::State &state)
{
    zo_tkolvane *k = ptr_tkolvane;
    k->bitmap = zo_bitmap_create("bench", side, side, 32);
    std::memset(k->bitmap->picture, 0x5a, (size_t)k->bitmap->size);
    k->drawmode = ZO_BITMAP_COPY;
    k->precision = 255;
    zo_kolvane_setbrushcolor(255, 90, 90, 90);
    zo_bitmap_setglobalflag(15);
    for (auto _ : state) {
        kolvanetool::fill(side / 2, side / 2, kolvanetool::FILL_ROWS);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)side * side);
    zo_bitmap_free(k->bitmap);
    k->bitmap = nullptr;
}
BENCHMARK(BM_zo_fill)->Name("kolvanefill/zo/1024")->Unit(benchmark::kMillisecond);

// Writing the picture's bytes and nothing else.
void BM_floor_fill(benchmark::State &state)
{
    zo_tbitmap *p = zo_bitmap_create("bench", side, side, 32);
    for (auto _ : state) {
        std::memset(p->picture, 0x5a, (size_t)p->size);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)side * side);
    zo_bitmap_free(p);
}
BENCHMARK(BM_floor_fill)->Name("kolvanefill/floor/1024")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(512 << 20);
    zo_bitmap_install();
    // a screen of its own: no platform driver runs here
    std::vector<uint16_t> screen;
    bench_ownscreen(screen, W, H);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zo_screen_setbuffer(nullptr);
    return 0;
}
