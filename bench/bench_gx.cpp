// The graphics stand-in's pipeline beside an off-screen OpenGL renderer (one
// rendering thread): a fixed stream of textured, modulated, alpha-blended triangles
// with depth less-or-equal at 640 x 528; full-frame flat quads against memset of
// the same bytes; texel decoding of the four texture formats against memcpy of the
// same bytes.
#include "bench/bench_gxscene.h"
#include "platform/sdk/gx.h"
#include "platform/sdk/mtx.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// Each benchmark sets up its state before its timed loop, so the rates cover drawing or decoding
// and not preparation. The triangle pair shares one generated vertex stream: one side records it
// into a display list and replays that, the other hands it to an OpenGL context as client arrays.
// The graphics state is global to the process, so gxpixelspace must run before a benchmark sets
// its own blend, depth and colour modes. Both sides of a pair report the same count of items or
// bytes per iteration, which makes their rates directly comparable.
constexpr int W = GX_MAX_EFB_WIDTH, H = GX_MAX_EFB_HEIGHT;
constexpr int kTriangles = 50000;

// the scene both sides draw: translucent triangles over the frame
const std::vector<gxscene::Vertex> &stream()
{
    // Built on the first call and kept until exit, 150000 vertices for 50000 triangles. The fixed
    // seed gives both sides identical input, and the static lifetime matters because the OpenGL
    // side keeps pointers into this vector while drawing.
    static const std::vector<gxscene::Vertex> v =
        gxscene::triangles(kTriangles, W, H, 0x12345678u, false);
    return v;
}

void gxpixelspace()
{
    // GXInit runs once per process, while the pixel space and the clear values are set again on
    // every call, since several benchmarks use this state in turn. The clear depth 0xFFFFFF is the
    // largest 24-bit value, the far end for a less-or-equal test.
    static bool started = false;
    if (!started) {
        GXInit(nullptr, 0);
        started = true;
    }
    sdk_gx_pixelspace();
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
}

void BM_zo_triangles(benchmark::State &state)
{
    gxpixelspace();
    // The texels and the texture object are locals of the whole function, so both last through the
    // timed loop that draws with them.
    std::vector<uint8_t> texels =
        gxscene::tiledRgba8(gxscene::textureRgba(false), gxscene::kTexture);
    GXTexObj object;
    std::vector<uint8_t> list;
    // Recording happens once, outside the timing. At 75 bytes a triangle the stream needs 3750000
    // bytes, and recordStandIn reserves 64 more; a size of 0 means there is nothing valid to
    // replay.
    uint32_t size = gxscene::recordStandIn(stream(), texels, false, &object, &list);
    if (!size) {
        state.SkipWithError("display list did not fit");
        return;
    }
    std::vector<uint8_t> xfb(size_t(W) * H * 2);
    for (auto _ : state) {
        GXCallDisplayList(list.data(), size);
        GXDrawDone();
        // GX_TRUE clears colour and depth after the copy. Without it each frame would blend over
        // the one before.
        GXCopyDisp(xfb.data(), GX_TRUE);
        benchmark::DoNotOptimize(xfb.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTriangles);
}
BENCHMARK(BM_zo_triangles)->Name("gx_triangles/zo/50000")->Unit(benchmark::kMillisecond);

// Eight flat quads over the whole frame, depth test off, no blend.
void BM_zo_fill(benchmark::State &state)
{
    gxpixelspace();
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_SET);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    for (auto _ : state) {
        for (int i = 0; i < 8; i++) {
            GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, 4);
            const float corners[4][2] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
            for (auto &c : corners) {
                // Position, colour and coordinates go in the same order as in the recorded stream,
                // which uses the same vertex format. The coordinates are sent even though
                // GX_PASSCLR outputs the vertex colour alone.
                GXPosition3f32(c[0], c[1], -0.5f);
                GXColor4u8(uint8_t(i * 30), 100, 200, 255);
                GXTexCoord2f32(0, 0);
            }
            GXEnd();
        }
        uint32_t argb;
        GXPeekARGB(1, 1, &argb);
        benchmark::DoNotOptimize(argb);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 8 * W * H * 4);
}
BENCHMARK(BM_zo_fill)->Name("gx_fill/zo/8");

void BM_peer_fill(benchmark::State &state)
{
    std::vector<uint32_t> frame(size_t(W) * H);
    for (auto _ : state) {
        // The fill byte changes with each pass, from 0 to 210, as the red of the quads does in
        // BM_zo_fill.
        for (int i = 0; i < 8; i++)
            memset(frame.data(), i * 30, frame.size() * 4);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 8 * W * H * 4);
}
BENCHMARK(BM_peer_fill)->Name("gx_fill/peer/8");

// ---- texel decoding ----

constexpr int kDecode = 512;

std::vector<uint8_t> encoded(uint32_t format)
{
    // The buffer size depends on the format: 512 x 512 takes 524288 bytes at 16 bits a texel,
    // twice that for RGBA8 and a quarter of it for CMPR. The seed is the same on each call, so the
    // portable and vector runs decode equal bytes; it must not be zero, because nextRandom would
    // then return zero forever.
    std::vector<uint8_t> data(GXGetTexBufferSize(kDecode, kDecode, format, 0, 0));
    uint32_t s = 0xCAFEF00Du;
    for (uint8_t &b : data)
        b = uint8_t(gxscene::nextRandom(s));
    return data;
}

// portable: the decoding without the processor's 256-bit vectors, as on processors
// that lack them
void decode(benchmark::State &state, uint32_t format, int32_t portable)
{
    std::vector<uint8_t> data = encoded(format);
    std::vector<uint32_t> out(kDecode * kDecode);
    sdk_gx_setportabledecode(portable);
    for (auto _ : state) {
        sdk_gx_decodetexture(data.data(), kDecode, kDecode, format, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // The switch is global, so it goes back to 0 for the benchmarks that run later.
    sdk_gx_setportabledecode(0);
    // Counts the decoded bytes, 1048576 per iteration whatever the format, which is also what copy
    // moves.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()) * 4);
}

void copy(benchmark::State &state)
{
    std::vector<uint32_t> in(kDecode * kDecode, 0x01020304u), out(kDecode * kDecode);
    for (auto _ : state) {
        memcpy(out.data(), in.data(), out.size() * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()) * 4);
}

BENCHMARK_CAPTURE(decode, rgb565, GX_TF_RGB565, 0)->Name("gx_decode/zo/rgb565");
BENCHMARK_CAPTURE(decode, rgb5a3, GX_TF_RGB5A3, 0)->Name("gx_decode/zo/rgb5a3");
BENCHMARK_CAPTURE(decode, rgba8, GX_TF_RGBA8, 0)->Name("gx_decode/zo/rgba8");
BENCHMARK_CAPTURE(decode, cmpr, GX_TF_CMPR, 0)->Name("gx_decode/zo/cmpr");
BENCHMARK_CAPTURE(decode, rgb565p, GX_TF_RGB565, 1)->Name("gx_decode/zo/rgb565_portable");
BENCHMARK_CAPTURE(decode, rgb5a3p, GX_TF_RGB5A3, 1)->Name("gx_decode/zo/rgb5a3_portable");
BENCHMARK_CAPTURE(decode, rgba8p, GX_TF_RGBA8, 1)->Name("gx_decode/zo/rgba8_portable");
BENCHMARK_CAPTURE(decode, cmprp, GX_TF_CMPR, 1)->Name("gx_decode/zo/cmpr_portable");
// One memcpy benchmark is registered under eight names, so each decoding entry has a peer entry
// with a matching suffix.
BENCHMARK(copy)->Name("gx_decode/peer/rgb565");
BENCHMARK(copy)->Name("gx_decode/peer/rgb5a3");
BENCHMARK(copy)->Name("gx_decode/peer/rgba8");
BENCHMARK(copy)->Name("gx_decode/peer/cmpr");
BENCHMARK(copy)->Name("gx_decode/peer/rgb565_portable");
BENCHMARK(copy)->Name("gx_decode/peer/rgb5a3_portable");
BENCHMARK(copy)->Name("gx_decode/peer/rgba8_portable");
BENCHMARK(copy)->Name("gx_decode/peer/cmpr_portable");

#if ZO_BENCH_OSMESA
// The same stream through the off-screen renderer with equivalent state: RGBA8
// texture, nearest sampling, modulate, source-alpha blend, depth less-or-equal
// without writes, one rendering thread.
void BM_peer_triangles(benchmark::State &state)
{
    gxscene::MesaScene mesa(stream(), false, W, H);
    if (!mesa.ready()) {
        state.SkipWithError("no off-screen context");
        return;
    }
    for (auto _ : state) {
        // draw clears, draws and waits for completion, matching the replay, wait and clearing copy
        // timed in BM_zo_triangles.
        mesa.draw();
        benchmark::DoNotOptimize(mesa.frame());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTriangles);
}
BENCHMARK(BM_peer_triangles)->Name("gx_triangles/peer/50000")->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
