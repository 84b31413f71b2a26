// The scene render's picture step: 300 frames of a 640 x 480 16-bit screen, each copied
// into the picture, packed with the compressor's method 1 and saved as a .kvx file, as
// the editor's render does per frame; beside zlib deflating the same frames at level 6
// and writing them. The frames are what the render writes of a flat-shaded scene over
// the cleared (black) screen: a ground in the lower third graded by row, and boxes
// moving from frame to frame.
#include "bench/bench_driver.h"
#include "engine/files/zo_file.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_screen.h"
#include "tools/editors/zo_worldcmd.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

constexpr int32_t W = 640, H = 480, FRAMES = 300, DISTINCT = 30;
std::vector<std::vector<uint16_t>> g_frames;
std::vector<uint16_t> g_screen;

uint16_t rgb(int32_t r, int32_t g, int32_t b)
{
    return (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Frame f: black above, ground graded by row, twelve boxes drifting right.
void makeframes()
{
    g_frames.resize(DISTINCT);
    for (int32_t f = 0; f < DISTINCT; f++) {
        std::vector<uint16_t> &p = g_frames[(size_t)f];
        p.resize((size_t)W * H);
        for (int32_t y = 0; y < H; y++)
            for (int32_t x = 0; x < W; x++)
                p[(size_t)(y * W + x)] = y < 2 * H / 3 ? 0 : rgb(70, 60 + y / 4, 40);
        for (int32_t b = 0; b < 12; b++) {
            const int32_t bx = (b * 53 + f * 4) % (W - 60), by = H / 2 - 30 + (b % 4) * 40;
            const uint16_t c = rgb(150 + b * 8, 90 + b * 10, 60);
            for (int32_t y = by; y < by + 50 && y < H; y++)
                for (int32_t x = bx; x < bx + 60; x++)
                    p[(size_t)(y * W + x)] = (uint16_t)(c - (uint16_t)((x - bx) / 12));
        }
    }
}

std::string picturename(int32_t n)
{
    char out[600];
    zo_worldcmd_picturename(out, "benchrender", n);
    return out;
}

void BM_zo_render(benchmark::State &state)
{
    zo_tbitmap *picture = zo_bitmap_create("benchrender", W, H, 16);
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int32_t f = 0; f < FRAMES; f++) {
            std::memcpy(g_screen.data(), g_frames[(size_t)(f % DISTINCT)].data(),
                        g_screen.size() * 2);
            zo_bitmap_crunch(picture, 0);
            std::memcpy(zo_bitmap_getpicture(picture), zo_screen_getbuffer(),
                        (size_t)zo_bitmap_getsize(picture));
            zo_bitmap_crunch(picture, 1);
            bytes += zo_bitmap_getsize(picture);
            if (zo_bitmap_save(picture, picturename(f).c_str()) != 0) {
                state.SkipWithError("picture not written");
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
    state.counters["bytes/frame"] =
        benchmark::Counter((double)bytes / (double)(state.iterations() * FRAMES));
    zo_bitmap_free(picture);
    for (int32_t f = 0; f < FRAMES; f++)
        zo_file_kill(picturename(f).c_str());
}
BENCHMARK(BM_zo_render)->Name("scenerender/zo/300frames")->Unit(benchmark::kMillisecond);

void BM_peer_render(benchmark::State &state)
{
    std::vector<uint8_t> packed(compressBound((uLong)W * H * 2));
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int32_t f = 0; f < FRAMES; f++) {
            std::memcpy(g_screen.data(), g_frames[(size_t)(f % DISTINCT)].data(),
                        g_screen.size() * 2);
            uLongf size = (uLongf)packed.size();
            if (compress2(packed.data(), &size, (const Bytef *)g_screen.data(),
                          (uLong)g_screen.size() * 2, 6) != Z_OK) {
                state.SkipWithError("zlib failed");
                break;
            }
            bytes += (int64_t)size;
            const std::string name = picturename(f) + ".z";
            FILE *out = std::fopen(name.c_str(), "wb");
            if (!out || std::fwrite(packed.data(), 1, size, out) != size) {
                if (out)
                    std::fclose(out);
                state.SkipWithError("file not written");
                break;
            }
            std::fclose(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
    state.counters["bytes/frame"] =
        benchmark::Counter((double)bytes / (double)(state.iterations() * FRAMES));
    for (int32_t f = 0; f < FRAMES; f++)
        std::remove((picturename(f) + ".z").c_str());
}
BENCHMARK(BM_peer_render)->Name("scenerender/peer/300frames")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // the pictures go to a folder of their own, the user folder of the engine's files
    char folder[] = "/tmp/benchrenderXXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        return 1;
    setenv("ZO_USER", folder, 1);
    bench_startdriver(64 << 20);
    zo_bitmap_install();
    g_screen.resize((size_t)W * H);
    ptr_tscreenbase->currentmode.sizex = W;
    ptr_tscreenbase->currentmode.sizey = H;
    ptr_tscreenbase->currentmode.bitpixel = 16;
    zo_screen_setbuffer(g_screen.data());
    makeframes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zo_screen_setbuffer(nullptr);
    rmdir(folder);
    return 0;
}
