// The software rasteriser at 640 x 528: full-frame fill rate of the flat, Gouraud and
// textured fillers against a plain memset of the frame (the memory floor), and small
// textured, depth-tested triangles through the immediate renderer beside an off-screen
// OpenGL renderer drawing the same mesh with one rendering thread.
#include "bench/bench_driver.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// One full-frame quad at constant depth through the filler of a mode.
void fillframe(benchmark::State &state, int32_t mode)
{
    for (auto _ : state) {
        zo_render_zbufferreset();
        zo_render_polygonshader(&material, 128, mode, 1);
        zo_render_polygonbegin(4);
        const float w = 0.01f, c = 200.0f * 65536.0f * w, uv = 256.0f * 65536.0f * w;
        zo_render_polygonvertex(0, 0, w, c, c, c, 0, 0);
        zo_render_polygonvertex((float)W, 0, w, c, c, c, uv, 0);
        zo_render_polygonvertex((float)W, (float)H, w, c, c, c, uv, uv);
        zo_render_polygonvertex(0, (float)H, w, c, c, c, 0, uv);
        zo_render_polygonend();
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
void BM_fill_map(benchmark::State &state)
{
    fillframe(state, ZO_RENDER_MAP);
}
void BM_fill_gourmaptrans(benchmark::State &state)
{
    fillframe(state, ZO_RENDER_GOURMAPTRANS);
}
void BM_fill_memset(benchmark::State &state)
{
    for (auto _ : state) {
        std::memset(screen.data(), 0x5a, screen.size() * 2);
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 2);
}
BENCHMARK(BM_fill_flat)->Name("softfill/zo/flat")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fill_gour)->Name("softfill/zo/gour")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fill_map)->Name("softfill/zo/map16")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fill_gourmaptrans)->Name("softfill/zo/gourmaptrans16")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fill_memset)->Name("softfill/floor/memset")->Unit(benchmark::kMicrosecond);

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

#if ZO_BENCH_OSMESA
// The same mesh, texture size and depth test (less-or-equal, written) through the
// off-screen renderer: nearest sampling, modulate, one rendering thread.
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
    // the 3D core's default field of view: 90 degrees across the height
    const double aspect = double(W) / H;
    glFrustum(-aspect, aspect, -1.0, 1.0, 1.0, 32767.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(1.0f, -1.0f, -1.0f); // +z ahead, y down as on screen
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
    GLuint tex;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5, 512, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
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
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTriangles);
    glDeleteTextures(1, &tex);
    OSMesaDestroyContext(context);
}
BENCHMARK(BM_peer_triangles)
    ->Name("softrender_triangles/peer/20000")
    ->Unit(benchmark::kMillisecond);
#endif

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ptr_teng3d->material = nullptr;
    ptr_teng3d->nbmaterial = 0;
    zo_eng3d_uninstall();
    zo_screen_setbuffer(nullptr);
    return 0;
}
