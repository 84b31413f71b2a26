// Encode and decode time of the compressor's picture block coder (methods 9 and 10) on a
// 640 x 528 frame at q = 0, 10 and 64, with the PSNR of the round trip and the packed
// size, beside a BC1 encoder (libsquish, when its development package is installed) on
// the same frame. Counters: "psnr" in dB over the 8-bit channels, "bytes" packed, "ratio"
// packed / raw 16-bit size.
#include "bench/bench_driver.h"
#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_sys.h"

#include <benchmark/benchmark.h>
#if ZO_BENCH_SQUISH
#include <squish.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{

using bytes = std::vector<uint8_t>;
// The frame size shared by the whole program. Frames and references hold W * H * 2 = 675,840
// bytes, and the helpers index by it without checking.
constexpr int32_t W = 640, H = 528;

uint32_t pixelat(const bytes &p, int32_t x, int32_t y)
{
    // Two bytes per pixel in row order: x = 2, y = 1 gives (640 + 2) * 2 = 1284.
    size_t i = ((size_t)y * W + x) * 2;
    return zo_sys_getle16(&p[i]);
}

// A photograph-like frame: sky gradient, a sun with a soft rim, shaded hills, a striped
// field, a building with windows, and sensor noise. pan moves the view right.
bytes scene(int32_t pan)
{
    bytes p((size_t)W * H * 2);
    // One number is drawn per pixel in screen order, whatever the pixel shows. Two frames with
    // different pan therefore carry the same noise at the same screen position while the scene
    // beneath it moves.
    std::mt19937 rng(2024);
    for (int32_t y = 0; y < H; y++)
        for (int32_t x0 = 0; x0 < W; x0++) {
            // x is the column in the scene and x0 the column on screen. Shapes are computed from
            // x, but the pixel is stored at x0.
            int32_t x = x0 + pan;
            // The sky is the base colour. The blocks below overwrite it from back to front, so
            // their order decides what covers what.
            double r = 40 + 100.0 * y / H, g = 90 + 110.0 * y / H, b = 230 - 60.0 * y / H;
            double ds = std::sqrt((double)((x - 470) * (x - 470) + (y - 110) * (y - 110)));
            if (ds < 60) {
                r = 255, g = 230, b = 120;
            } else if (ds < 90) {
                // t runs from 0 at the sun's edge to 1 at distance 90. At distance 75 it is 0.5,
                // an equal mix of the rim colour and the sky.
                double t = (ds - 60) / 30;
                r = r * t + 255 * (1 - t), g = g * t + 200 * (1 - t), b = b * t + 120 * (1 - t);
            }
            // The two sines keep the ridge between y = 235 and y = 365.
            double hill = 300 + 40 * std::sin(x / 57.0) + 25 * std::sin(x / 13.0 + 1);
            if (y > hill) {
                // The shade stays between 0.2 and 1.0, so the hills never turn fully black.
                double shade = 0.6 + 0.4 * std::cos((x + y) / 40.0);
                r = 60 * shade, g = (120 + (y - hill) / 3) * shade, b = 40 * shade;
            }
            if (y > 420) {
                // The stripe number runs from 0 to 3, and slants because y shifts it as well as x.
                int32_t stripe = (x / 3 + y / 5) % 4;
                r = 110 + stripe * 12, g = 90 + stripe * 9, b = 50;
            }
            if (x > 60 && x < 230 && y > 180 && y < 400) {
                r = 170, g = 160, b = 150;
                if ((x - 70) % 30 < 14 && (y - 190) % 40 < 20)
                    r = 30, g = 40, b = 70;
            }
            // The offset lies between -4 and 4 and is the same for the three channels, so the
            // noise changes brightness rather than hue.
            int32_t noise = (int32_t)(rng() % 9) - 4;
            // Clamping must come before the shifts. The sun's red of 255 plus 4 would be 259, and
            // 259 >> 3 = 32 no longer fits five bits.
            auto clamp = [](double v) { return v < 0 ? 0 : v > 255 ? 255 : (int32_t)v; };
            uint32_t c = (uint32_t)((clamp(r + noise) >> 3) << 11 | (clamp(g + noise) >> 2) << 5 |
                                    clamp(b + noise) >> 3);
            size_t i = ((size_t)y * W + x0) * 2;
            zo_sys_putle16(&p[i], c);
        }
    return p;
}

// PSNR of a decoded 16-bit frame, or of 8-bit RGBA pixels, against the 16-bit source read
// as 8-bit channels.
double psnr(const bytes &source, const bytes &decoded, bool rgba)
{
    double sum = 0;
    for (int32_t y = 0; y < H; y++)
        for (int32_t x = 0; x < W; x++) {
            uint32_t s = pixelat(source, x, y);
            // Channels are widened by shifting alone, so full red reads as 248. The decoded side
            // is widened in the same way, which makes a lossless round trip differ by exactly
            // zero.
            int32_t a[3] = {(int32_t)(s >> 11) << 3, (int32_t)(s >> 5 & 63) << 2,
                            (int32_t)(s & 31) << 3};
            int32_t b[3];
            if (rgba) {
                // The fourth byte, alpha, takes no part in the error.
                const uint8_t *d = &decoded[((size_t)y * W + x) * 4];
                b[0] = d[0], b[1] = d[1], b[2] = d[2];
            } else {
                uint32_t d = pixelat(decoded, x, y);
                b[0] = (int32_t)(d >> 11) << 3, b[1] = (int32_t)(d >> 5 & 63) << 2;
                b[2] = (int32_t)(d & 31) << 3;
            }
            for (int32_t n = 0; n < 3; n++)
                sum += (double)(a[n] - b[n]) * (a[n] - b[n]);
        }
    double mse = sum / (3.0 * W * H);
    // Identical frames would divide by zero, so they report a fixed 99 dB. A mean squared error of
    // 1 gives about 48.1 dB.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

bytes packpicture(int32_t method, const bytes &frame, const bytes &reference, int32_t q)
{
    // Holds the raw size going in and the packed size coming out, which then trims the worst-case
    // buffer.
    int32_t size = (int32_t)frame.size();
    bytes out((size_t)zo_crunch_getsize(size));
    int32_t answer =
        method == 9 ? zo_crunch_pack9(frame.data(), reference.data(), out.data(), W, H, &size, q)
                    : zo_crunch_pack10(frame.data(), reference.data(), out.data(), W, H, &size, q);
    if (answer != 0)
        abort();
    out.resize((size_t)size);
    return out;
}

// Decodes one frame. The reference must be the one used for packing. The work buffer comes from
// the caller, so it isn't allocated again per call, but the output frame is, and that cost falls
// inside the loop of decode.
bytes unpackpicture(int32_t method, const bytes &packed, const bytes &reference, bytes &work)
{
    bytes out((size_t)W * H * 2);
    void *s = (void *)packed.data(), *d = out.data();
    if (zo_crunch_unpackpicturebounded(work.data(), &s, (int32_t)packed.size(), reference.data(),
                                       &d, W, H, (int32_t)out.size(), method) != 0)
        abort();
    return out;
}

const bytes &frame0()
{
    // Built on the first call and shared by the benchmarks after that, so the scene is drawn once.
    static const bytes f = scene(0);
    return f;
}

void setcounters(benchmark::State &st, const bytes &packed, double db)
{
    st.counters["psnr"] = db;
    st.counters["bytes"] = (double)packed.size();
    st.counters["ratio"] = (double)packed.size() / (double)(W * H * 2);
    // One iteration handles one frame, so the reported items per second are frames per second.
    st.SetItemsProcessed((int64_t)st.iterations());
}

// A still frame against a zeroed reference, as the picture module packs.
void encodeStill(benchmark::State &st, int32_t method, int32_t q)
{
    const bytes &f = frame0();
    bytes zero(f.size(), 0), packed, work((size_t)zo_crunch_getsize(W * H * 2));
    for (auto _ : st)
        benchmark::DoNotOptimize(packed = packpicture(method, f, zero, q));
    // Quality is measured after the loop, by decoding the last packed frame against the same
    // zeroed reference.
    setcounters(st, packed, psnr(f, unpackpicture(method, packed, zero, work), false));
}

// The next frame of a pan against the decoded previous one, as a video stream packs.
void encodeVideo(benchmark::State &st, int32_t q)
{
    const bytes &f = frame0();
    static const bytes next = scene(2);
    bytes zero(f.size(), 0), work((size_t)zo_crunch_getsize(W * H * 2));
    // The reference is the decoded frame and not f itself, because a decoder holds nothing better.
    // With loss at higher q the two differ, and packing against f would give a result that a
    // decoder couldn't reproduce.
    bytes previous = unpackpicture(10, packpicture(10, f, zero, q), zero, work);
    bytes packed;
    for (auto _ : st)
        benchmark::DoNotOptimize(packed = packpicture(10, next, previous, q));
    setcounters(st, packed, psnr(next, unpackpicture(10, packed, previous, work), false));
}

void decode(benchmark::State &st, int32_t method, int32_t q)
{
    const bytes &f = frame0();
    bytes zero(f.size(), 0), work((size_t)zo_crunch_getsize(W * H * 2));
    // Packed once before the timing starts, so the loop measures decoding alone.
    bytes packed = packpicture(method, f, zero, q), out;
    for (auto _ : st)
        benchmark::DoNotOptimize(out = unpackpicture(method, packed, zero, work));
    setcounters(st, packed, psnr(f, out, false));
}

#if ZO_BENCH_SQUISH
void encodeBc1(benchmark::State &st, int flags)
{
    const bytes &f = frame0();
    bytes rgba((size_t)W * H * 4);
    // The running index splits into column and row: k = 641 is x = 1, y = 1. The channels get the
    // same shifts as in psnr, so the error counts the BC1 loss and not the widening.
    for (int32_t k = 0; k < W * H; k++) {
        uint32_t s = pixelat(f, k % W, k / W);
        rgba[4 * k] = (uint8_t)((s >> 11) << 3);
        rgba[4 * k + 1] = (uint8_t)((s >> 5 & 63) << 2);
        rgba[4 * k + 2] = (uint8_t)((s & 31) << 3);
        rgba[4 * k + 3] = 255;
    }
    // BC1 takes 8 bytes for each 4 x 4 block, here 168,960 bytes, so its ratio is 0.25 whatever
    // the picture shows.
    bytes packed((size_t)squish::GetStorageRequirements(W, H, flags));
    for (auto _ : st) {
        squish::CompressImage(rgba.data(), W, H, packed.data(), flags);
        // Makes the compiler treat the packed bytes as used, so that the writes stay in the loop.
        benchmark::ClobberMemory();
    }
    bytes back((size_t)W * H * 4);
    squish::DecompressImage(back.data(), W, H, packed.data(), flags);
    setcounters(st, packed, psnr(f, back, true));
}
#endif

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(64 << 20);
    // The closures below capture q and method by value, because they run long after these loop
    // variables are gone.
    for (int32_t q : {0, 10, 64}) {
        for (int32_t method : {9, 10})
            benchmark::RegisterBenchmark(
                ("encode/still/method" + std::to_string(method) + "/q" + std::to_string(q)).c_str(),
                [method, q](benchmark::State &st) { encodeStill(st, method, q); })
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("encode/panned/method10/q" + std::to_string(q)).c_str(),
                                     [q](benchmark::State &st) { encodeVideo(st, q); })
            ->Unit(benchmark::kMillisecond);
    }
    for (int32_t method : {9, 10})
        benchmark::RegisterBenchmark(("decode/method" + std::to_string(method) + "/q10").c_str(),
                                     [method](benchmark::State &st) { decode(st, method, 10); })
            ->Unit(benchmark::kMillisecond);
#if ZO_BENCH_SQUISH
    // Range fit is libsquish's quick search and cluster fit its slower, more accurate one, so the
    // pair brackets the speed and quality of the peer.
    benchmark::RegisterBenchmark("encode/bc1/rangefit", [](benchmark::State &st) {
        encodeBc1(st, squish::kDxt1 | squish::kColourRangeFit);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("encode/bc1/clusterfit", [](benchmark::State &st) {
        encodeBc1(st, squish::kDxt1 | squish::kColourClusterFit);
    })->Unit(benchmark::kMillisecond);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
