// The graphics stand-in's pipeline beside an off-screen OpenGL renderer (one
// rendering thread): a fixed stream of textured, modulated, alpha-blended triangles
// with depth less-or-equal at 640 x 528; full-frame flat quads against memset of
// the same bytes; texel decoding of the four texture formats against memcpy of the
// same bytes.
#include "platform/sdk/gx.h"
#include "platform/sdk/mtx.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if ZO_BENCH_OSMESA
#include <GL/gl.h>
#include <GL/osmesa.h>
#endif

namespace
{

constexpr int W = GX_MAX_EFB_WIDTH, H = GX_MAX_EFB_HEIGHT;
constexpr int kTriangles = 50000;
constexpr int kTex = 64;

struct vertex {
    float x, y, z;
    uint8_t r, g, b, a;
    float s, t;
};

uint32_t next(uint32_t &s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Triangles of 8 to 40 pixels a side scattered over the frame, at random depths.
const std::vector<vertex> &stream()
{
    static std::vector<vertex> v;
    if (v.empty()) {
        uint32_t s = 0x12345678u;
        for (int i = 0; i < kTriangles; i++) {
            float cx = float(next(s) % W), cy = float(next(s) % H);
            float z = -float(next(s) % 1000) / 1000.0f;
            uint8_t a = uint8_t(64 + next(s) % 192);
            for (int k = 0; k < 3; k++) {
                vertex p;
                p.x = cx + float(int(next(s) % 33) - 16);
                p.y = cy + float(int(next(s) % 33) - 16);
                p.z = z;
                p.r = uint8_t(next(s));
                p.g = uint8_t(next(s));
                p.b = uint8_t(next(s));
                p.a = a;
                p.s = float(next(s) % 256) / 64.0f;
                p.t = float(next(s) % 256) / 64.0f;
                v.push_back(p);
            }
        }
    }
    return v;
}

// A texture picture as RGBA bytes, and the same in the RGBA8 tile layout.
std::vector<uint8_t> texturergba()
{
    std::vector<uint8_t> t(kTex * kTex * 4);
    for (int y = 0; y < kTex; y++)
        for (int x = 0; x < kTex; x++) {
            uint8_t *p = &t[(y * kTex + x) * 4];
            p[0] = uint8_t(x * 4);
            p[1] = uint8_t(y * 4);
            p[2] = uint8_t((x ^ y) * 4);
            p[3] = uint8_t(128 + (x + y) % 128);
        }
    return t;
}

std::vector<uint8_t> tiledrgba8(const std::vector<uint8_t> &rgba, int size)
{
    std::vector<uint8_t> out;
    for (int ty = 0; ty < size; ty += 4)
        for (int tx = 0; tx < size; tx += 4) {
            uint8_t ar[32], gb[32];
            for (int i = 0; i < 16; i++) {
                const uint8_t *p = &rgba[((ty + i / 4) * size + tx + i % 4) * 4];
                ar[2 * i] = p[3];
                ar[2 * i + 1] = p[0];
                gb[2 * i] = p[1];
                gb[2 * i + 1] = p[2];
            }
            out.insert(out.end(), ar, ar + 32);
            out.insert(out.end(), gb, gb + 32);
        }
    return out;
}

void gxpixelspace()
{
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
    std::vector<uint8_t> texels = tiledrgba8(texturergba(), kTex);
    GXTexObj object;
    GXInitTexObj(&object, texels.data(), kTex, kTex, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, 0);
    GXLoadTexObj(&object, GX_TEXMAP0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_SET);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
    // the stream as a display list, replayed each frame
    const std::vector<vertex> &v = stream();
    // a 3-byte command and three 24-byte vertices per triangle
    std::vector<uint8_t> list(v.size() / 3 * 75 + 64);
    GXBeginDisplayList(list.data(), uint32_t(list.size()));
    for (size_t i = 0; i < v.size(); i += 3) {
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
        for (size_t k = i; k < i + 3; k++) {
            GXPosition3f32(v[k].x, v[k].y, v[k].z);
            GXColor4u8(v[k].r, v[k].g, v[k].b, v[k].a);
            GXTexCoord2f32(v[k].s, v[k].t);
        }
        GXEnd();
    }
    uint32_t size = GXEndDisplayList();
    if (!size) {
        state.SkipWithError("display list did not fit");
        return;
    }
    std::vector<uint8_t> xfb(size_t(W) * H * 2);
    for (auto _ : state) {
        GXCallDisplayList(list.data(), size);
        GXDrawDone();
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
    std::vector<uint8_t> data(GXGetTexBufferSize(kDecode, kDecode, format, 0, 0));
    uint32_t s = 0xCAFEF00Du;
    for (uint8_t &b : data)
        b = uint8_t(next(s));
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
    sdk_gx_setportabledecode(0);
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
    setenv("LP_NUM_THREADS", "0", 1);
    std::vector<uint8_t> frame(size_t(W) * H * 4);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, frame.data(), GL_UNSIGNED_BYTE, W, H)) {
        state.SkipWithError("no off-screen context");
        return;
    }
    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, W, H, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    std::vector<uint8_t> rgba = texturergba();
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTex, kTex, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glShadeModel(GL_SMOOTH);
    const std::vector<vertex> &v = stream();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(vertex), &v[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(vertex), &v[0].r);
    glTexCoordPointer(2, GL_FLOAT, sizeof(vertex), &v[0].s);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
        glFinish();
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTriangles);
    glDeleteTextures(1, &texture);
    OSMesaDestroyContext(context);
}
BENCHMARK(BM_peer_triangles)->Name("gx_triangles/peer/50000")->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
