// The software rasteriser at 640 x 528: full-frame fill rate of the flat, Gouraud and
// textured fillers against a plain memset of the frame (the memory floor), as the
// filler's own work (flat without depth; flat, Gouraud and textured depth-tested) and
// as whole frames with the depth buffer's reset (the textured ones on the 256-bit and
// the 512-bit paths); small textured, depth-tested triangles
// through the immediate renderer, and one composed game frame, each beside an off-screen
// OpenGL renderer drawing the same with one rendering thread.
#include "bench/bench_driver.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if ZO_BENCH_OSMESA
#include <GL/gl.h>
#include <GL/osmesa.h>
#endif

namespace
{

constexpr int32_t W = 640, H = 528;
constexpr int32_t kTriangles = 20000;

std::vector<uint16_t> screen;
std::vector<uint8_t> texels;
zo_tbitmap picture;
zo_trendertexture texture;
zo_tmaterial3d material;
zo_teng3dmatrix identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

// A 512 x 512 R5G6B5 checker, the software form of a 16-bit texture.
void maketexture()
{
    texels.assign(512 * 512 * 2, 0);
    for (int32_t y = 0; y < 512; y++)
        for (int32_t x = 0; x < 512; x++) {
            const uint16_t v = ((x ^ y) & 32) ? 0xF81F : 0x07E0;
            texels[(y * 512 + x) * 2] = (uint8_t)v;
            texels[(y * 512 + x) * 2 + 1] = (uint8_t)(v >> 8);
        }
    picture.sizex = picture.sizey = 512;
    picture.bitpixel = 16;
    picture.picture = texels.data();
    texture.kind = ZO_RENDER_KIND16;
    texture.picture = &picture;
    material.handle3d = &texture;
    ptr_teng3d->material = &material;
    ptr_teng3d->nbmaterial = 1;
}

// One full-frame quad at constant depth w through the filler of a mode, in a colour (or
// tint) of 200: per vertex for the Gouraud modes, as such for the others. Shaded, the
// corners take four colours (each channel 60 to 250) and the quad turns away (w on the left,
// w * 0.8 on the right), so the colours, the depth and the texture's steps change along
// every row.
void drawframe(int32_t mode, float w, bool shaded = false)
{
    zo_render_polygonshader(&material, 128, mode, 1);
    zo_render_polygonbegin(4);
    const bool point = zo_render_ispointcolor(mode);
    const float wb = shaded ? w * 0.8f : w;
    // corner k's channel j, scaled by the corner's w as the Gouraud modes take it
    const float corners[4][3] = {{200, 200, 200}, {250, 120, 60}, {60, 250, 120}, {120, 60, 250}};
    const auto c = [&](int32_t k, int32_t j, float cw) {
        const float v = shaded ? corners[k][j] : 200.0f;
        return point ? v * 65536.0f * cw : v;
    };
    const float uv = 256.0f * 65536.0f;
    zo_render_polygonvertex(0, 0, w, c(0, 0, w), c(0, 1, w), c(0, 2, w), 0, 0);
    zo_render_polygonvertex((float)W, 0, wb, c(1, 0, wb), c(1, 1, wb), c(1, 2, wb), uv * wb, 0);
    zo_render_polygonvertex((float)W, (float)H, wb, c(2, 0, wb), c(2, 1, wb), c(2, 2, wb), uv * wb,
                            uv * wb);
    zo_render_polygonvertex(0, (float)H, w, c(3, 0, w), c(3, 1, w), c(3, 2, w), 0, uv * w);
    zo_render_polygonend();
}

// The whole frame: the depth buffer's reset, then the quad.
void fillframe(benchmark::State &state, int32_t mode, bool shaded = false)
{
    for (auto _ : state) {
        zo_render_zbufferreset();
        drawframe(mode, 0.01f, shaded);
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 2);
}

// The filler alone, depth-tested: each quad lies nearer than the one before (depth
// 512 / w one less), so every pixel passes its test and stores its depth (a translucent
// mode tests against the reset buffer and stores none); the depth buffer is reset, with
// the clock stopped, only when the depths run out.
void fillztested(benchmark::State &state, int32_t mode, bool stores = true)
{
    const int32_t top = 1 << 22, bottom = 1 << 16;
    int32_t depth = top;
    float w = 0.0f;
    zo_render_zbufferreset();
    for (auto _ : state) {
        if (depth < bottom) {
            state.PauseTiming();
            zo_render_zbufferreset();
            depth = top;
            state.ResumeTiming();
        }
        w = 512.0f / (float)depth--;
        drawframe(mode, w);
        benchmark::DoNotOptimize(screen.data());
    }
    // every pixel passed: the last quad's depth is stored in the first and last pixels
    // (the reset's where nothing is stored)
    const uint32_t last = stores ? (uint32_t)(512.0f / w) : 0xFFFFFFFFu;
    if (ptr_trendersoft->zbuffer[0] != last || ptr_trendersoft->zbuffer[W * H - 1] != last)
        state.SkipWithError("not every pixel passed its depth test");
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 2);
}

// The flat plain filler's pixels without any depth test: every row of the frame as one
// run, as the filler writes a run that passed.
void BM_fill_flatnodepth(benchmark::State &state)
{
    const int32_t rgb[3] = {200, 120, 40};
    for (auto _ : state) {
        for (int32_t y = 0; y < H; y++)
            zo_render_flatrun(screen.data() + (size_t)y * W, y, 0, W, rgb);
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 2);
}

void BM_fill_flat(benchmark::State &state)
{
    fillframe(state, ZO_RENDER_FLAT);
}
void BM_fill_gour(benchmark::State &state)
{
    fillframe(state, ZO_RENDER_GOUR);
}
void BM_fill_flatz(benchmark::State &state)
{
    fillztested(state, ZO_RENDER_FLAT);
}
void BM_fill_gourz(benchmark::State &state)
{
    fillztested(state, ZO_RENDER_GOUR);
}
void BM_fill_mapz(benchmark::State &state)
{
    fillztested(state, ZO_RENDER_MAP);
}
void BM_fill_gourmaptransz(benchmark::State &state)
{
    fillztested(state, ZO_RENDER_GOURMAPTRANS, false);
}
void BM_fill_memset(benchmark::State &state)
{
    for (auto _ : state) {
        std::memset(screen.data(), 0x5a, screen.size() * 2);
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 2);
}
// The floor of a depth-tested frame: the frame's memset and the depth buffer's reset,
// which every filled frame above also pays.
void BM_fill_memsetdepth(benchmark::State &state)
{
    for (auto _ : state) {
        zo_render_zbufferreset();
        std::memset(screen.data(), 0x5a, screen.size() * 2);
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 2);
}
// The fill targets' ratios on a machine whose clock moves with its load: rounds alternate
// the fillers and the memset floor, each keeping the fastest of its frames, and every
// round gives each filler's time over the floor's of the same round. The counters are the
// median round's ratios (the fastest round's beside them), for the flat fill without
// depth and the depth-tested fillers alone.
template <typename Frame> double fastestframe(int32_t frames, Frame frame)
{
    double best = 1e30;
    for (int32_t i = 0; i < frames; i++) {
        const auto from = std::chrono::steady_clock::now();
        frame();
        benchmark::DoNotOptimize(screen.data());
        const auto to = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(to - from).count());
    }
    return best;
}

void BM_fill_ratios(benchmark::State &state)
{
    struct Filler {
        const char *name;
        int32_t mode; // -1: the flat fill without depth
        bool stores;
        std::vector<double> ratios;
    };
    std::vector<Filler> fillers = {{"flatnodepth", -1, false, {}},
                                   {"gourztested", ZO_RENDER_GOUR, true, {}},
                                   {"map16ztested", ZO_RENDER_MAP, true, {}},
                                   {"gourmaptrans16ztested", ZO_RENDER_GOURMAPTRANS, false, {}}};
    const int32_t frames = (int32_t)state.range(0);
    const int32_t rgb[3] = {200, 120, 40};
    for (auto _ : state) {
        const double floor =
            fastestframe(frames, [] { std::memset(screen.data(), 0x5a, screen.size() * 2); });
        for (Filler &f : fillers) {
            double t;
            if (f.mode < 0) {
                t = fastestframe(frames, [&] {
                    for (int32_t y = 0; y < H; y++)
                        zo_render_flatrun(screen.data() + (size_t)y * W, y, 0, W, rgb);
                });
            } else {
                // every frame nearer than the one before, from a reset buffer, so every
                // pixel passes (the reset outside the timed frames)
                zo_render_zbufferreset();
                int32_t depth = 1 << 22;
                t = fastestframe(frames, [&] { drawframe(f.mode, 512.0f / (float)depth--); });
            }
            f.ratios.push_back(t / floor);
        }
    }
    for (Filler &f : fillers) {
        std::sort(f.ratios.begin(), f.ratios.end());
        state.counters[f.name] = f.ratios[f.ratios.size() / 2];
        state.counters[std::string(f.name) + "_fastest"] = f.ratios.front();
    }
}

BENCHMARK(BM_fill_flatnodepth)->Name("softfill/zo/flatnodepth")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fill_flatz)->Name("softfill/zo/flatztested")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fill_gourz)->Name("softfill/zo/gourztested")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fill_flat)->Name("softfill/zo/flatframe")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fill_gour)->Name("softfill/zo/gourframe")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fill_mapz)->Name("softfill/zo/map16ztested")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fill_gourmaptransz)
    ->Name("softfill/zo/gourmaptrans16ztested")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fill_ratios)
    ->Name("softfill/ratio")
    ->Arg(50)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fill_memset)->Name("softfill/floor/memset")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fill_memsetdepth)->Name("softfill/floor/memsetdepth")->Unit(benchmark::kMicrosecond);

struct Vertex {
    float x, y, z, u, v;
};

// kTriangles small triangles (about 10 pixels a side) scattered over the view, in
// front of a camera at the origin looking down +z.
const std::vector<Vertex> &mesh()
{
    static std::vector<Vertex> v;
    if (!v.empty())
        return v;
    uint32_t s = 0x9E3779B9u;
    auto next = [&s]() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (float)(s % 2001u) / 1000.0f - 1.0f; // -1 .. 1
    };
    for (int32_t i = 0; i < kTriangles; i++) {
        const float z = 60.0f + 30.0f * (next() + 1.0f);
        const float x = next() * z * 0.9f, y = next() * z * 0.8f;
        v.push_back({x, y, z, 0.0f, 0.0f});
        v.push_back({x, y + 3.0f, z, 0.0f, 64.0f});
        v.push_back({x + 3.0f, y, z, 64.0f, 0.0f});
    }
    return v;
}

void BM_zo_triangles(benchmark::State &state)
{
    const std::vector<Vertex> &v = mesh();
    std::fill(screen.begin(), screen.end(), 0);
    zo_render_camera(0.0f, 0.0f, 0.0f, &identity);
    zo_render_shader(0, 0, 255, 255, 255, 255, ZO_RENDER_MAP);
    for (auto _ : state) {
        zo_render_zbufferreset();
        zo_eng3d_begin3d();
        for (size_t i = 0; i < v.size(); i += 3) {
            zo_render_begin(ZO_RENDER_BEGINTWOSIDED);
            for (size_t k = i; k < i + 3; k++) {
                zo_render_vertex(v[k].x, v[k].y, v[k].z, 255.0f, 255.0f, 255.0f);
                zo_render_mapchannel(v[k].u, v[k].v);
            }
            zo_render_end();
        }
        zo_eng3d_end3d();
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTriangles);
    // covered pixels, so a mesh that missed the view shows
    state.counters["drawn"] =
        (double)std::count_if(screen.begin(), screen.end(), [](uint16_t p) { return p != 0; });
}
BENCHMARK(BM_zo_triangles)->Name("softrender_triangles/zo/20000")->Unit(benchmark::kMillisecond);

// A frame of the kind the game draws, in camera space (camera at the origin looking down
// +z, y down): a textured floor and back wall, opaque crates in between, translucent
// panes in front, then a 2D overlay (a translucent status bar and outlined boxes).
struct Quad {
    Vertex v[4];
};

struct Scene {
    std::vector<Quad> opaque, translucent;
};

const Scene &scene()
{
    static Scene s;
    if (!s.opaque.empty())
        return s;
    const float tile = 256.0f;
    for (int32_t j = 0; j < 24; j++) // floor, y = 20, z 10 .. 400
        for (int32_t i = 0; i < 24; i++) {
            const float x0 = -240.0f + 20.0f * (float)i, x1 = x0 + 20.0f;
            const float z0 = 10.0f + 16.25f * (float)j, z1 = z0 + 16.25f;
            s.opaque.push_back({{{x0, 20, z0, 0, 0},
                                 {x1, 20, z0, tile, 0},
                                 {x1, 20, z1, tile, tile},
                                 {x0, 20, z1, 0, tile}}});
        }
    for (int32_t j = 0; j < 8; j++) // back wall, z = 400
        for (int32_t i = 0; i < 16; i++) {
            const float x0 = -480.0f + 60.0f * (float)i, x1 = x0 + 60.0f;
            const float y0 = -340.0f + 45.0f * (float)j, y1 = y0 + 45.0f;
            s.opaque.push_back({{{x0, y0, 400, 0, 0},
                                 {x1, y0, 400, tile, 0},
                                 {x1, y1, 400, tile, tile},
                                 {x0, y1, 400, 0, tile}}});
        }
    uint32_t r = 0x6D2B79F5u;
    auto next = [&r]() {
        r ^= r << 13;
        r ^= r >> 17;
        r ^= r << 5;
        return (float)(r % 2001u) / 1000.0f - 1.0f; // -1 .. 1
    };
    auto facing = [&](std::vector<Quad> &out, int32_t n, float size, float znear, float zfar) {
        for (int32_t i = 0; i < n; i++) {
            const float z = znear + (zfar - znear) * 0.5f * (next() + 1.0f);
            const float x = next() * z * 0.9f, y = next() * z * 0.6f;
            out.push_back({{{x, y, z, 0, 0},
                            {x + size, y, z, tile, 0},
                            {x + size, y + size, z, tile, tile},
                            {x, y + size, z, 0, tile}}});
        }
    };
    facing(s.opaque, 300, 6.0f, 30.0f, 300.0f);
    facing(s.translucent, 150, 10.0f, 20.0f, 200.0f);
    return s;
}

void drawquads(const std::vector<Quad> &quads)
{
    for (const Quad &q : quads) {
        zo_render_begin(ZO_RENDER_BEGINTWOSIDED);
        for (const Vertex &v : q.v) {
            zo_render_vertex(v.x, v.y, v.z, 255.0f, 255.0f, 255.0f);
            zo_render_mapchannel(v.u, v.v);
        }
        zo_render_end();
    }
}

void BM_zo_composedframe(benchmark::State &state)
{
    const Scene &s = scene();
    zo_render_camera(0.0f, 0.0f, 0.0f, &identity);
    zo_eng3d_setbackgroundcolor(40, 60, 90);
    for (auto _ : state) {
        zo_eng3d_clearscreen();
        zo_eng3d_begin3d();
        zo_render_shader(0, 0, 255, 255, 255, 255, ZO_RENDER_MAP);
        drawquads(s.opaque);
        zo_render_shader(0, 0, 128, 255, 255, 255, ZO_RENDER_MAPTRANS);
        drawquads(s.translucent);
        zo_eng3d_end3d();
        zo_screen_drawbox(0, H - 60, W, 60, 255, 20, 20, 20, ZO_BITMAP_ALPHA, 128, 256, 256, 256);
        for (int32_t i = 0; i < 8; i++)
            zo_render_fastbox2d(40.0f + 72.0f * (float)i, (float)H - 30.0f, 30.0f, 20.0f, 0xFFE0);
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_zo_composedframe)->Name("composedframe/zo/640x528")->Unit(benchmark::kMillisecond);

#if ZO_BENCH_OSMESA
// An off-screen context over a 640 x 528 RGBA frame with one rendering thread, the
// camera of the 3D core (90 degrees across the height, +z ahead, y down) and the
// checker texture bound: nearest sampling, modulate, depth test less-or-equal.
struct PeerContext {
    std::vector<uint8_t> frame;
    OSMesaContext context = nullptr;
    GLuint texture = 0;

    bool start()
    {
        setenv("LP_NUM_THREADS", "0", 1);
        frame.assign(size_t(W) * H * 4, 0);
        context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        if (!context || !OSMesaMakeCurrent(context, frame.data(), GL_UNSIGNED_BYTE, W, H))
            return false;
        glViewport(0, 0, W, H);
        perspective();
        std::vector<uint8_t> rgba(512 * 512 * 4);
        for (int32_t y = 0; y < 512; y++)
            for (int32_t x = 0; x < 512; x++) {
                uint8_t *p = &rgba[(y * 512 + x) * 4];
                const bool on = ((x ^ y) & 32) != 0;
                p[0] = on ? 255 : 0;
                p[1] = on ? 0 : 255;
                p[2] = on ? 255 : 0;
                p[3] = 255;
            }
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5, 512, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        return true;
    }

    static void perspective()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const double aspect = double(W) / H;
        glFrustum(-aspect, aspect, -1.0, 1.0, 1.0, 32767.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glScalef(1.0f, -1.0f, -1.0f);
    }

    ~PeerContext()
    {
        if (texture)
            glDeleteTextures(1, &texture);
        if (context)
            OSMesaDestroyContext(context);
    }
};

// The same mesh, texture size and depth test (less-or-equal, written) through the
// off-screen renderer.
void BM_peer_triangles(benchmark::State &state)
{
    PeerContext peer;
    if (!peer.start()) {
        state.SkipWithError("no off-screen context");
        return;
    }
    const std::vector<Vertex> &m = mesh();
    std::vector<float> st;
    for (const Vertex &p : m) {
        st.push_back(p.u / 256.0f);
        st.push_back(p.v / 256.0f);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &m[0].x);
    glTexCoordPointer(2, GL_FLOAT, 0, st.data());
    glColor4ub(255, 255, 255, 255);
    for (auto _ : state) {
        glClear(GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(m.size()));
        glFinish();
        benchmark::DoNotOptimize(peer.frame.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTriangles);
}
BENCHMARK(BM_peer_triangles)
    ->Name("softrender_triangles/peer/20000")
    ->Unit(benchmark::kMillisecond);

// The composed frame through the off-screen renderer: the translucent panes drawn far to
// near (sorted once, outside the timed loop) with blending and no depth writes, then the
// overlay in window coordinates.
void BM_peer_composedframe(benchmark::State &state)
{
    PeerContext peer;
    if (!peer.start()) {
        state.SkipWithError("no off-screen context");
        return;
    }
    const Scene &s = scene();
    std::vector<Quad> translucent = s.translucent;
    std::sort(translucent.begin(), translucent.end(),
              [](const Quad &a, const Quad &b) { return a.v[0].z > b.v[0].z; });
    std::vector<float> opaque, panes; // x, y, z, s, t per vertex
    auto flatten = [](const std::vector<Quad> &quads, std::vector<float> &out) {
        for (const Quad &q : quads)
            for (const Vertex &v : q.v)
                out.insert(out.end(), {v.x, v.y, v.z, v.u / 256.0f, v.v / 256.0f});
    };
    flatten(s.opaque, opaque);
    flatten(translucent, panes);
    auto drawarray = [](const std::vector<float> &v) {
        glVertexPointer(3, GL_FLOAT, 5 * sizeof(float), v.data());
        glTexCoordPointer(2, GL_FLOAT, 5 * sizeof(float), v.data() + 3);
        glDrawArrays(GL_QUADS, 0, GLsizei(v.size() / 5));
    };
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glClearColor(40 / 255.0f, 60 / 255.0f, 90 / 255.0f, 1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        PeerContext::perspective();
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        glColor4ub(255, 255, 255, 255);
        drawarray(opaque);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glColor4ub(255, 255, 255, 128);
        drawarray(panes);
        glDepthMask(GL_TRUE);
        // overlay: window coordinates, y down
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, W, H, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4ub(20, 20, 20, 128);
        glRectf(0, (float)H - 60.0f, (float)W, (float)H);
        glDisable(GL_BLEND);
        glColor4ub(255, 255, 0, 255);
        for (int32_t i = 0; i < 8; i++) {
            const float x = 40.0f + 72.0f * (float)i, y = (float)H - 30.0f;
            glBegin(GL_LINE_LOOP);
            glVertex2f(x - 30.0f, y - 20.0f);
            glVertex2f(x + 30.0f, y - 20.0f);
            glVertex2f(x + 30.0f, y + 20.0f);
            glVertex2f(x - 30.0f, y + 20.0f);
            glEnd();
        }
        glFinish();
        benchmark::DoNotOptimize(peer.frame.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_peer_composedframe)->Name("composedframe/peer/640x528")->Unit(benchmark::kMillisecond);
#endif

// Whole textured frames (the depth buffer's reset, then the quad) on each path that
// computes the 16-bit textured rows: "wide" with 256-bit vectors, "wide16" with 512-bit
// texture blocks; a path the processor lacks is skipped.
void BM_fill_textured(benchmark::State &state, int32_t mode, int32_t path, bool shaded)
{
    if (path > zo_render_spanbest()) {
        state.SkipWithError("path not run by this processor");
        return;
    }
    zo_render_setspanpath(path);
    fillframe(state, mode, shaded);
    zo_render_setspanpath(zo_render_spanbest());
}

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(64 << 20);
    screen.assign((size_t)W * H, 0);
    ptr_tscreenbase->currentmode.sizex = W;
    ptr_tscreenbase->currentmode.sizey = H;
    ptr_tscreenbase->currentmode.bitpixel = 16;
    zo_screen_setbuffer(screen.data());
    zo_eng3d_install(0, 1000);
    zo_eng3d_setclipping(0, W - 1, 0, H - 1, 32767);
    maketexture();
    const struct {
        const char *name;
        int32_t mode;
        bool shaded;
    } textured[] = {{"map16", ZO_RENDER_MAP, false},
                    {"gourmaptrans16", ZO_RENDER_GOURMAPTRANS, false},
                    {"gourmaptrans16shaded", ZO_RENDER_GOURMAPTRANS, true}};
    const struct {
        const char *name;
        int32_t path;
    } paths[] = {{"wide", ZO_RENDER_SPANWIDE}, {"wide16", ZO_RENDER_SPANWIDE16}};
    for (const auto &t : textured)
        for (const auto &p : paths) {
            const int32_t mode = t.mode, path = p.path;
            const bool shaded = t.shaded;
            benchmark::RegisterBenchmark(
                (std::string("softtexfill/zo/") + t.name + "/path:" + p.name).c_str(),
                [mode, path, shaded](benchmark::State &state) {
                    BM_fill_textured(state, mode, path, shaded);
                })
                ->Unit(benchmark::kMicrosecond);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ptr_teng3d->material = nullptr;
    ptr_teng3d->nbmaterial = 0;
    zo_eng3d_uninstall();
    zo_screen_setbuffer(nullptr);
    return 0;
}
