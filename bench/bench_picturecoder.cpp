// Speed and quality of the picture coders on one synthetic 512 x 512 texture: zotc
// encode and decode beside libsquish's DXT1 (when installed), the DCT storage state
// beside libjpeg-turbo's float DCT at quality 50 (when installed), and the VQ storage
// state with its codebook training. Counters: "Mpix/s" pixels per second in millions,
// "rmse" the root mean squared error over red, green and blue, "psnr" in dB.
#include "bench/bench_driver.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapcoder.h"

#include <benchmark/benchmark.h>
#if ZO_BENCH_SQUISH
#include <squish.h>
#endif
#if ZO_BENCH_JPEG
#include <cstdio>
#include <jpeglib.h>
#endif

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

using bytes = std::vector<uint8_t>;

// Red, green, blue rows of a texture-like picture: smooth waves, hard diagonal bands,
// a little noise.
bytes makeRgb(int32_t w, int32_t h)
{
    bytes rgb((size_t)w * h * 3);
    // A fixed seed gives the same noise in each run, so the quality counters can be compared
    // between runs.
    std::mt19937 random(5);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            // One stripe in three is a band, each 40 wide in x + 2y: x = 100, y = 10 gives 120 /
            // 40 = 3, and 3 % 3 is 0, so it lies in a band. The band raises red and lowers blue by
            // 50, leaving green alone.
            int32_t band = ((x + 2 * y) / 40) % 3 == 0 ? 50 : 0;
            int32_t noise = (int32_t)(random() % 9) - 4;
            int32_t c[3] = {(int32_t)(120 + 80 * std::sin(x / 23.0)) + band + noise,
                            (int32_t)(128 + 70 * std::cos(y / 17.0)) + noise,
                            (int32_t)(110 + 60 * std::sin((x + y) / 31.0)) - band + noise};
            // Blue can fall to 110 - 60 - 50 - 4 = -4, which would wrap to 252 without the clamp.
            for (int32_t k = 0; k < 3; k++)
                rgb[((size_t)y * w + x) * 3 + k] = (uint8_t)std::max(0, std::min(255, c[k]));
        }
    return rgb;
}

zo_tbitmap *toPicture(const bytes &rgb, int32_t w, int32_t h)
{
    zo_tbitmap *p = zo_bitmap_create("bench", w, h, 24);
    // Copies all rows in one block, so rgb must hold exactly w * h * 3 bytes and the picture's
    // rows must follow each other without padding. The caller frees the picture.
    memcpy(p->picture, rgb.data(), rgb.size());
    return p;
}

// Red, green, blue of a picture of any depth, read through the colour access.
bytes rgbOf(zo_tbitmap *p)
{
    bytes out((size_t)p->sizex * p->sizey * 3);
    for (int32_t y = 0; y < p->sizey; y++)
        for (int32_t x = 0; x < p->sizex; x++) {
            // Alpha is fetched because the call returns it, then dropped.
            int32_t a, r, g, b;
            zo_bitmap_getpixel(p, x, y, &a, &r, &g, &b);
            uint8_t *o = &out[((size_t)y * p->sizex + x) * 3];
            o[0] = (uint8_t)r, o[1] = (uint8_t)g, o[2] = (uint8_t)b;
        }
    return out;
}

// The mean is over channel values, not pixels. Both inputs must have the same size and not be
// empty, as the loop and the divisor use the size of a.
double mse(const bytes &a, const bytes &b)
{
    double s = 0;
    for (size_t i = 0; i < a.size(); i++)
        s += ((double)a[i] - b[i]) * ((double)a[i] - b[i]);
    return s / (double)a.size();
}

void setQuality(benchmark::State &st, const bytes &original, const bytes &decoded)
{
    double m = mse(original, decoded);
    st.counters["rmse"] = std::sqrt(m);
    // Equal pictures would give an infinite value, so 99 stands in for it. An m of 65.025 gives
    // 65025 / 65.025 = 1000, so 30 dB.
    st.counters["psnr"] = m == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / m);
}

void setRate(benchmark::State &st, int64_t pixels)
{
    // The counter takes the pixels of all iterations and kIsRate divides them by the measured
    // time: 100 iterations of 262144 pixels in half a second give about 52.4. It must be called
    // after the loop, when the iteration count is final.
    st.counters["Mpix/s"] = benchmark::Counter((double)pixels * (double)st.iterations() / 1e6,
                                               benchmark::Counter::kIsRate);
}

// Both are multiples of 4, so the 4 x 4 blocks of DXT1 cover the picture with no partial block.
const int32_t W = 512, H = 512;

const bytes &texture()
{
    static const bytes rgb = makeRgb(W, H);
    return rgb;
}

void zotcEncode(benchmark::State &st)
{
    zo_tbitmap *p = toPicture(texture(), W, H);
    bytes blocks((size_t)zo_bitmap_getzotcsize(p, 0));
    for (auto _ : st)
        benchmark::DoNotOptimize(zo_bitmap_converttozotc(p, blocks.data(), 0));
    // Decoding into a separate picture makes the error come from the blocks and not from the
    // source pixels held in p.
    zo_tbitmap *q = zo_bitmap_create("q", W, H, 24);
    zo_bitmap_convertfromzotc(q, blocks.data(), 0);
    setQuality(st, texture(), rgbOf(q));
    setRate(st, (int64_t)W * H);
    zo_bitmap_free(p);
    zo_bitmap_free(q);
}

void zotcDecode(benchmark::State &st)
{
    zo_tbitmap *p = toPicture(texture(), W, H);
    bytes blocks((size_t)zo_bitmap_getzotcsize(p, 0));
    // The blocks are made before the loop, so only decoding is timed. Each pass then overwrites p,
    // which first held the original, and the quality is read from the last decode.
    zo_bitmap_converttozotc(p, blocks.data(), 0);
    for (auto _ : st)
        zo_bitmap_convertfromzotc(p, blocks.data(), 0);
    setQuality(st, texture(), rgbOf(p));
    setRate(st, (int64_t)W * H);
    zo_bitmap_free(p);
}

#if ZO_BENCH_SQUISH
bytes rgbaOf(const bytes &rgb)
{
    bytes rgba(rgb.size() / 3 * 4);
    for (size_t i = 0; i < rgb.size() / 3; i++) {
        memcpy(&rgba[4 * i], &rgb[3 * i], 3);
        // Full alpha keeps every pixel opaque; squish's DXT1 would turn pixels of low alpha into
        // transparent ones and lose their colour.
        rgba[4 * i + 3] = 255;
    }
    return rgba;
}

bytes rgbOfRgba(const bytes &rgba)
{
    bytes rgb(rgba.size() / 4 * 3);
    for (size_t i = 0; i < rgba.size() / 4; i++)
        memcpy(&rgb[3 * i], &rgba[4 * i], 3);
    return rgb;
}

// flags selects the block format and the colour fit. Only compression is timed; the one
// decompression after the loop serves the quality counters.
void squishEncode(benchmark::State &st, int flags)
{
    bytes rgba = rgbaOf(texture());
    bytes blocks((size_t)squish::GetStorageRequirements(W, H, flags));
    for (auto _ : st)
        squish::CompressImage(rgba.data(), W, H, blocks.data(), flags);
    bytes back(rgba.size());
    squish::DecompressImage(back.data(), W, H, blocks.data(), flags);
    setQuality(st, texture(), rgbOfRgba(back));
    setRate(st, (int64_t)W * H);
}

void squishDecode(benchmark::State &st)
{
    // The fit affects only the untimed encoding, so the quality shown here is that of range fit
    // blocks.
    int flags = squish::kDxt1 | squish::kColourRangeFit;
    bytes rgba = rgbaOf(texture());
    bytes blocks((size_t)squish::GetStorageRequirements(W, H, flags));
    squish::CompressImage(rgba.data(), W, H, blocks.data(), flags);
    bytes back(rgba.size());
    for (auto _ : st)
        squish::DecompressImage(back.data(), W, H, blocks.data(), flags);
    setQuality(st, texture(), rgbOfRgba(back));
    setRate(st, (int64_t)W * H);
}

// The engine's own blocks read by an outside decoder: the layout is the DXT1 block.
void zotcBySquish(benchmark::State &st)
{
    zo_tbitmap *p = toPicture(texture(), W, H);
    bytes blocks((size_t)zo_bitmap_getzotcsize(p, 0));
    zo_bitmap_converttozotc(p, blocks.data(), 0);
    bytes back((size_t)W * H * 4);
    // The time is squish's decoding, while the quality is that of the engine's encoder; a
    // differing block layout would show as a large error.
    for (auto _ : st)
        squish::DecompressImage(back.data(), W, H, blocks.data(), squish::kDxt1);
    setQuality(st, texture(), rgbOfRgba(back));
    setRate(st, (int64_t)W * H);
    zo_bitmap_free(p);
}
#endif

// A storage state round trip: pack, then unpack, timed together or one side alone.
void stateRoundTrip(benchmark::State &st, int32_t state, int32_t quantization, int32_t side,
                    bool timePack, bool timeUnpack)
{
    // The setting is made outside any picture and is not restored afterwards, so each benchmark
    // sets its own before packing.
    zo_bitmap_setquantization(quantization);
    bytes rgb = side == W ? texture() : makeRgb(side, side);
    zo_tbitmap *p = nullptr;
    int32_t packed = 0;
    for (auto _ : st) {
        // Crunching changes the picture itself, so each pass starts from a fresh one. Freeing,
        // copying and, when only unpacking is measured, the packing stay off the clock.
        st.PauseTiming();
        zo_bitmap_free(p);
        p = toPicture(rgb, side, side);
        if (!timePack)
            zo_bitmap_crunch(p, state);
        st.ResumeTiming();
        if (timePack)
            zo_bitmap_crunch(p, state);
        // The size must be read between the two steps, while the picture is still in its packed
        // state.
        packed = p->size;
        if (timeUnpack)
            zo_bitmap_crunch(p, 0);
    }
    // After a run that timed packing alone the picture is still packed, so it is brought to state
    // 0 before its pixels are compared.
    zo_bitmap_crunch(p, 0);
    setQuality(st, rgb, rgbOf(p));
    setRate(st, (int64_t)side * side);
    st.counters["bytes"] = packed;
    zo_bitmap_free(p);
}

#if ZO_BENCH_JPEG
bytes jpegPack(const bytes &rgb, int32_t w, int32_t h, int quality)
{
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    // The error manager must be set before the create call, which already reports through it. The
    // standard one ends the process on a fatal error, so no return codes are checked here.
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    // A null pointer and zero size make jpeg_mem_dest allocate the buffer and enlarge it as
    // needed; it then belongs to this function.
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = (JDIMENSION)w;
    c.image_height = (JDIMENSION)h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. Quality, DCT method and
    // sampling factors follow, because this call would overwrite them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    c.dct_method = JDCT_FLOAT;
    // no chroma subsampling, like the engine's coder
    for (int i = 0; i < 3; i++)
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // The library advances next_scanline with each row written; row 2 of a 512 wide picture
        // starts at byte 3072. The cast drops const, but compression only reads the row.
        JSAMPROW row = (JSAMPROW)&rgb[(size_t)c.next_scanline * w * 3];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // out and size are final only after jpeg_finish_compress. The bytes are copied out before the
    // buffer is released with free, as the library obtained it with malloc.
    bytes packed(out, out + size);
    free(out);
    return packed;
}

bytes jpegUnpack(const bytes &packed, int32_t w, int32_t h)
{
    jpeg_decompress_struct d;
    jpeg_error_mgr e;
    d.err = jpeg_std_error(&e);
    jpeg_create_decompress(&d);
    // The source is read in place, so packed must stay alive until decompression has finished.
    jpeg_mem_src(&d, packed.data(), (unsigned long)packed.size());
    jpeg_read_header(&d, TRUE);
    // jpeg_read_header fills in default settings, so these choices must come after it and before
    // the start call.
    d.dct_method = JDCT_FLOAT;
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    // The buffer is sized from w and h but the loop runs to the stream's own height, so both must
    // match the picture that was packed.
    bytes rgb((size_t)w * h * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &rgb[(size_t)d.output_scanline * w * 3];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return rgb;
}

// Compression and decompression are timed as one, buffer allocation included. After the loop
// packed and back hold the last pass, from which the counters are taken.
void jpegRoundTrip(benchmark::State &st, int quality)
{
    bytes packed, back;
    for (auto _ : st) {
        packed = jpegPack(texture(), W, H, quality);
        back = jpegUnpack(packed, W, H);
    }
    setQuality(st, texture(), back);
    setRate(st, (int64_t)W * H);
    st.counters["bytes"] = (double)packed.size();
}
#endif

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(256 << 20);
    // Must run before RunSpecifiedBenchmarks, since the benchmarks create and convert pictures.
    zo_bitmap_install();
    auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("zotc/encode/engine", zotcEncode)->Unit(ms);
    benchmark::RegisterBenchmark("zotc/decode/engine", zotcDecode)->Unit(ms);
#if ZO_BENCH_SQUISH
    // Arguments after the function are passed on to it behind the state, so one function serves
    // several rows.
    benchmark::RegisterBenchmark("zotc/encode/squish-rangefit", squishEncode,
                                 squish::kDxt1 | squish::kColourRangeFit)
        ->Unit(ms);
    benchmark::RegisterBenchmark("zotc/encode/squish-clusterfit", squishEncode,
                                 squish::kDxt1 | squish::kColourClusterFit)
        ->Unit(ms);
    benchmark::RegisterBenchmark("zotc/decode/squish", squishDecode)->Unit(ms);
    benchmark::RegisterBenchmark("zotc/decode/engine-blocks-by-squish", zotcBySquish)->Unit(ms);
#endif
    // The values are state, quantization, side, timePack and timeUnpack: here state 7 at
    // quantization 10, 512 wide, with only packing on the clock.
    benchmark::RegisterBenchmark("dct/state7-pack/q10", stateRoundTrip, 7, 10, W, true, false)
        ->Unit(ms);
    benchmark::RegisterBenchmark("dct/state7-unpack/q10", stateRoundTrip, 7, 10, W, false, true)
        ->Unit(ms);
    benchmark::RegisterBenchmark("dct/state7-roundtrip/q0", stateRoundTrip, 7, 0, W, true, true)
        ->Unit(ms);
#if ZO_BENCH_JPEG
    benchmark::RegisterBenchmark("dct/jpeg-float-roundtrip/q50", jpegRoundTrip, 50)->Unit(ms);
    benchmark::RegisterBenchmark("dct/jpeg-float-roundtrip/q75", jpegRoundTrip, 75)->Unit(ms);
#endif
    benchmark::RegisterBenchmark("zotc/state6-roundtrip", stateRoundTrip, 6, 10, W, true, true)
        ->Unit(ms);
    benchmark::RegisterBenchmark("vq/state8-pack/m2", stateRoundTrip, 8, 0, W, true, false)
        ->Unit(ms);
    benchmark::RegisterBenchmark("vq/state8-pack/m4", stateRoundTrip, 8, 10, W, true, false)
        ->Unit(ms);
    // Side 1024 has four times the pixels and differs from W, so stateRoundTrip generates its own
    // texture. Iterations(2) fixes the count instead of letting the library choose it.
    benchmark::RegisterBenchmark("vq/state8-pack/m2/1024", stateRoundTrip, 8, 0, 1024, true, false)
        ->Unit(ms)
        ->Iterations(2);
    benchmark::RegisterBenchmark("vq/state8-pack/m4/1024", stateRoundTrip, 8, 10, 1024, true, false)
        ->Unit(ms)
        ->Iterations(2);
    benchmark::RegisterBenchmark("vq/state8-unpack/m2", stateRoundTrip, 8, 0, W, false, true)
        ->Unit(ms);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
