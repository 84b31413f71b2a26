// The low driver's hardware 3D path on the graphics stand-in, one thread: a closed,
// opaque scene of four spheres (one per texture kind) at 640 x 528 through static
// display lists and through dynamic vertex arrays, beside an off-screen OpenGL
// renderer (one rendering thread) replaying the same triangles and state; and the
// texture upload (conversion into the hardware's tiles) beside memcpy of the bytes.
#include "bench/bench_driver.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_geom.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "platform/sdk/gx.h"
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

#include <benchmark/benchmark.h>

#include <cmath>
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

// A single lazily built world starts the engine and driver, builds the scene, uploads its
// materials and compiles it twice, once for each drawing path. The scene benchmarks draw those
// compiled handles, while the OpenGL peer walks the same scene's geometry and decodes the textures
// the driver uploaded, so it must come after the world exists. The upload benchmarks use a
// separate set of materials but need the same started driver. Both scene sides publish a "lit"
// pixel count, which shows whether they cover a similar area.
constexpr int W = 640, H = 528;
constexpr int kSubdivision = 40; // faces per sphere: 40 x 40
constexpr int kTex = 128;

// Makes a 128 x 128 test pattern that varies with kind, so the four spheres get different
// pictures. It handles 16 bits a pixel, and any other depth is written as four bytes a pixel. The
// caller takes over the bitmap and here passes it on to a material.
zo_tbitmap *picture(const char *name, int bits, int kind)
{
    zo_tbitmap *p = zo_bitmap_create(name, kTex, kTex, bits);
    for (int y = 0; y < kTex; y++)
        for (int x = 0; x < kTex; x++) {
            uint8_t *q = p->picture + (size_t(y) * kTex + x) * (bits / 8);
            if (bits == 16) {
                // Packs 5, 6 and 5 bits, stored low byte first. For x = 8, y = 4, kind = 1 the
                // fields are 2, 2 and 12, so v is 4096 + 64 + 12 = 0x104C, stored as 4C 10. With
                // sides of 128, x / 4 stays within 31 and y / 2 within 63, so no field spills into
                // its neighbour.
                const uint32_t v = uint32_t((x / 4) << 11 | (y / 2) << 5 | ((x ^ y) * kind & 31));
                q[0] = uint8_t(v), q[1] = uint8_t(v >> 8);
            } else {
                q[0] = 255, q[1] = uint8_t(x * 2), q[2] = uint8_t(y * 2), q[3] = uint8_t(kind * 60);
            }
        }
    return p;
}

// The engine started once, the 3D view set, the scene built and its textures uploaded.
struct world {
    zo_tscn3d *scene = nullptr;
    void *staticgeom = nullptr;
    void *dynamicgeom = nullptr;
    std::vector<uint8_t> xfb = std::vector<uint8_t>(size_t(W) * H * 2);

    // The order of the steps matters: the driver and screen mode come first, then the graphics
    // setup and options, then the scene, and last the upload and the two compilations, which read
    // the finished objects and materials.
    world()
    {
        bench_startdriver(256 << 20);
        zo_bitmap_install();
        // the console's screen, as its driver registers it at start
        zo_screen_insertmode(W, H, 16, 0, nullptr, nullptr, "wii");
        zo_screen_setmode(W, H, 16, -1, "");
        GXInit(nullptr, 0);
        ptr_tlowdriverglobal.rendermodeobj = GXPal528IntDf;
        GXSetDispCopySrc(0, 0, W, H);
        GXSetDispCopyDst(W, H);
        GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
        // This first copy is made for its clear: it leaves colour at zero and depth at the far
        // value, so the first measured frame starts like the later ones.
        GXCopyDisp(xfb.data(), GX_TRUE);
        // the engine option the upload reads its texture limit from
        zo_tfield *options = zo_field_new();
        zo_field_insertkey(options, "render_texturelimit", "1024", "");
        // The options must be in place before zo_lowdriver_render3dloadmaterial runs below, as the
        // upload looks up the limit there.
        zo_sys_setfield(options);
        zo_eng3d_install(ZO_ENG3D_HARDWARE, 4096);
        zo_eng3d_setclipping(0, W - 1, 0, H - 1, 32767);
        zo_eng3d_setfov(2048);

        scene = zo_scn3d_new();
        const float at[4][2] = {{-130, -100}, {130, -100}, {-130, 100}, {130, 100}};
        for (int k = 0; k < 4; k++)
            zo_scn3d_createsphere(scene, "ball", at[k][0], at[k][1], 420, 120, kSubdivision, 0, 12,
                                  255, 255, 255, 255);
        int32_t index[4];
        index[0] = zo_scn3d_insertmaterial3d(scene, picture("k10", 16, 1), 0);
        index[1] = zo_scn3d_insertmaterial3d(scene, picture("k1", 16, 2), 1);
        index[2] = zo_scn3d_insertmaterial3d(scene, picture("k9", 16, 3), 0);
        index[3] = zo_scn3d_insertmaterial3d(scene, picture("k11", 16, 4), 0);
        // The last two materials were inserted with 16-bit pictures; here each gets a 32-bit one
        // instead. The old bitmap is freed before its pointer is overwritten, and the swap has to
        // precede the upload, which converts whatever bitmap the material holds at that moment.
        for (int k : {2, 3}) {
            zo_tmaterial3d *m = &scene->material[index[k]];
            zo_bitmap_free(m->bitmap);
            m->bitmap = picture(k == 2 ? "k9" : "k11", 32, k + 1);
        }
        zo_material3d_setdynamic(&scene->material[index[3]], 1);
        for (int i = 0; i < scene->nbobj3d; i++) {
            zo_tobj3d *o = &scene->obj3d[i];
            // Object i takes material i % 4 on all its faces, so each of the four spheres shows a
            // different texture.
            for (int f = 0; f < o->nbface; f++)
                zo_obj3d_setfacematerial(o, f, 0, index[i % 4]);
            // The identity matrix leaves the spheres unrotated. The posdst fields are filled
            // directly from the scene position, and peerbatches adds the same fields to its
            // vertices, so both renderers place the objects alike.
            o->currentmatrix = zo_teng3dmatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
            o->posdstx = o->posx, o->posdsty = o->posy, o->posdstz = o->posz;
            // Both geometry flags are set on each object, so one scene can be compiled into the
            // static and the dynamic handle.
            o->flags |= ZO_OBJ3D_DISPLAYED | ZO_OBJ3D_STATICGEOM | ZO_OBJ3D_DYNAMICGEOM;
        }
        zo_lowdriver_render3dloadmaterial(scene->nbmaterial, scene->material);
        staticgeom = zo_lowdriver_render3dloadstaticgeom(scene);
        dynamicgeom = zo_lowdriver_render3dloaddynamicgeom(scene);
    }

    static world &get()
    {
        // Constructed on the first call and shared by all benchmarks in the process, so whichever
        // runs first pays for the setup outside its timed loop.
        static world w;
        return w;
    }
};

// Pixels the frame's copy left lit (the coverage, to check both sides draw alike).
double litpixels(const uint8_t *p, size_t n, size_t stride)
{
    size_t lit = 0;
    for (size_t i = 0; i < n; i++, p += stride)
        lit += (p[0] | p[1]) != 0;
    return double(lit);
}

// One frame: the pass begun, the scene's compiled geometry drawn, the frame copied out
// (and cleared) as the display copy does.
void drawscene(benchmark::State &state, bool dynamic)
{
    world &w = world::get();
    void *handle = dynamic ? w.dynamicgeom : w.staticgeom;
    if (!handle) {
        state.SkipWithError("no compiled geometry");
        return;
    }
    // The copy comes after GXDrawDone so that it takes a finished frame. Passing GX_TRUE also
    // resets colour and depth for the next frame; without that, the old depths would remain in the
    // buffer.
    auto frame = [&](uint8_t clear) {
        zo_lowdriver_render3dstart();
        if (dynamic)
            zo_lowdriver_render3ddrawdynamicgeom(handle);
        else
            zo_lowdriver_render3ddrawstaticgeom(handle);
        zo_lowdriver_render3dstop();
        GXDrawDone();
        GXCopyDisp(w.xfb.data(), clear);
    };
    for (auto _ : state) {
        frame(GX_TRUE);
        benchmark::DoNotOptimize(w.xfb.data());
    }
    // An extra frame after the timed loop supplies the pixels for the counter, so counting costs
    // nothing in the measured time.
    frame(GX_FALSE);
    state.counters["lit"] = litpixels(w.xfb.data(), size_t(W) * H, 2);
}
BENCHMARK_CAPTURE(drawscene, static, false)
    ->Name("hw3d_scene/zo/static")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawscene, dynamic, true)
    ->Name("hw3d_scene/zo/dynamic")
    ->Unit(benchmark::kMillisecond);

// ---- texture upload ----

constexpr int kUpload = 16;
constexpr int kUploadSide = 256;

struct uploadset {
    int32_t count = 0;
    zo_tmaterial3d *materials = nullptr;
    int64_t bytes = 0;
};

uploadset &uploads()
{
    static uploadset u;
    // A null array marks the first call; later calls return the same set without building it
    // again. The world is started first because the load below goes through its driver.
    if (!u.materials) {
        world::get();
        // converted pictures kept in memory, so the upload measures the tiling
        zo_material3d_setcachedtexturememory(1);
        for (int i = 0; i < kUpload; i++) {
            char name[32];
            snprintf(name, sizeof name, "up%d", i);
            zo_tbitmap *p = zo_bitmap_create(name, kUploadSide, kUploadSide, 16);
            // The added i makes each picture's bytes differ, and the cast wraps at 256: b = 40
            // with i = 1 gives 281, stored as 25.
            for (int32_t b = 0; b < p->size; b++)
                p->picture[b] = uint8_t(b * 7 + i);
            zo_material3d_arrayinsert(&u.count, &u.materials, p);
            // The insertion receives the count and the array by address and may change both, so
            // the new entry is reached through the updated values and not through an older
            // pointer.
            u.materials[u.count - 1].flags = ZO_MATERIAL3D_NOCOMPRESSION;
        }
        u.bytes = int64_t(kUpload) * kUploadSide * kUploadSide * 2;
        // One untimed load and unload lets the conversion happen before measuring. The materials
        // are left unloaded, which is the state BM_zo_upload expects at the start of each
        // iteration.
        zo_lowdriver_render3dloadmaterial(u.count, u.materials);
        zo_lowdriver_render3dunloadmaterial(u.count, u.materials);
    }
    return u;
}

void BM_zo_upload(benchmark::State &state)
{
    uploadset &u = uploads();
    for (auto _ : state) {
        zo_lowdriver_render3dloadmaterial(u.count, u.materials);
        // Unloading is needed so that the next iteration has textures to upload again, but it is
        // kept out of the measured time.
        state.PauseTiming();
        zo_lowdriver_render3dunloadmaterial(u.count, u.materials);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * u.bytes);
}
BENCHMARK(BM_zo_upload)->Name("hw3d_upload/zo/rgb565");

void BM_peer_upload(benchmark::State &state)
{
    // 16 pictures of 256 x 256 at two bytes a pixel, 2097152 bytes, the same total as uploadset's
    // bytes.
    const size_t n = size_t(kUpload) * kUploadSide * kUploadSide * 2;
    std::vector<uint8_t> in(n, 3), out(n);
    for (auto _ : state) {
        memcpy(out.data(), in.data(), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_peer_upload)->Name("hw3d_upload/peer/rgb565");

#if ZO_BENCH_OSMESA
// One draw call's worth of triangles. The arrays run in parallel: each vertex adds three floats to
// pos, two to tex and four bytes to colour, so their lengths must keep that ratio.
struct peerbatch {
    GLuint texture;
    std::vector<float> pos, tex;
    std::vector<uint8_t> colour;
};

// The scene's triangles as the driver sends them: camera-space positions (object
// position added), colours with the face list's alpha, coordinates / 256, one batch
// per material with its texture decoded from the uploaded hardware data.
std::vector<peerbatch> peerbatches()
{
    world &w = world::get();
    zo_tgeom *geom = zo_geom_new(w.scene, ZO_GEOM_FANS);
    std::vector<peerbatch> out;
    std::vector<zo_tmaterial3d *> keys;
    for (int32_t m = 0; m < zo_geom_getnbmesh(geom); m++) {
        zo_tgeommesh *mesh = zo_geom_getindexedmesh(geom, m);
        zo_tobj3d *o = zo_geom_meshgetobj3d(mesh);
        for (int32_t k = 0; k < zo_geom_meshgetnbfacelist(mesh); k++) {
            zo_tgeomfacelist *fl = zo_geom_meshgetindexedfacelist(mesh, k);
            // A linear search over the materials seen so far. keys and out grow together, so index
            // b names the same material in both; b equal to the size means a new material, whose
            // batch is appended before use.
            size_t b = 0;
            while (b < keys.size() && keys[b] != fl->material)
                b++;
            if (b == keys.size()) {
                keys.push_back(fl->material);
                peerbatch batch{};
                auto *r = static_cast<zo_tlowdrivertexture *>(fl->material->handle3d);
                // Indexed by the driver's kind number, which must stay below 12: entry 1 is CMPR,
                // 9 is RGBA8, 11 is RGB5A3 and the rest are RGB565.
                const GXTexFmt formats[12] = {GX_TF_RGB565, GX_TF_CMPR,   GX_TF_RGB565,
                                              GX_TF_RGB565, GX_TF_RGB565, GX_TF_RGB565,
                                              GX_TF_RGB565, GX_TF_RGB565, GX_TF_RGB565,
                                              GX_TF_RGBA8,  GX_TF_RGB565, GX_TF_RGB5A3};
                std::vector<uint32_t> argb(size_t(r->size) * r->size);
                sdk_gx_decodetexture(r->data, r->size, r->size, formats[r->kind], argb.data());
                std::vector<uint8_t> rgba(argb.size() * 4);
                for (size_t i = 0; i < argb.size(); i++) {
                    // Reorders packed ARGB words into R, G, B, A bytes for glTexImage2D:
                    // 0x80FF4020 becomes FF 40 20 80.
                    rgba[4 * i] = uint8_t(argb[i] >> 16), rgba[4 * i + 1] = uint8_t(argb[i] >> 8);
                    rgba[4 * i + 2] = uint8_t(argb[i]), rgba[4 * i + 3] = uint8_t(argb[i] >> 24);
                }
                glGenTextures(1, &batch.texture);
                glBindTexture(GL_TEXTURE_2D, batch.texture);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, r->size, r->size, 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, rgba.data());
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                out.push_back(std::move(batch));
            }
            // The reference is taken after the possible push_back, which can move the elements of
            // out and would leave an earlier reference dangling.
            peerbatch &batch = out[b];
            const int32_t n = zo_geom_facelistgetnbfan(fl);
            for (int32_t i = 0; i < n; i++) {
                const int32_t count = zo_geom_facelistgetfanprimitivecount(fl, i);
                // Splits a fan into separate triangles around its first vertex. A count of 5 gives
                // 0 1 2, 0 2 3 and 0 3 4; a count below 3 gives none.
                for (int32_t t = 1; t + 1 < count; t++)
                    for (int32_t c : {0, t, t + 1}) {
                        zo_tgeomvertex *v = zo_geom_facelistgetindexedfan(fl, i + c);
                        batch.pos.insert(batch.pos.end(),
                                         {v->x + o->posdstx, v->y + o->posdsty, v->z + o->posdstz});
                        batch.colour.insert(
                            batch.colour.end(),
                            {uint8_t(v->r), uint8_t(v->g), uint8_t(v->b), uint8_t(fl->alpha)});
                        batch.tex.insert(batch.tex.end(), {v->u / 256.0f, v->v / 256.0f});
                    }
            }
        }
    }
    // The batches hold copies of the vertex values, so the geometry can go before they are drawn.
    zo_geom_free(geom);
    return out;
}

// Perspective, depth less-or-equal with writes, nearest textures modulated, culling
// of the faces the driver culls, camera space turned as the driver's matrix does.
void BM_peer_scene(benchmark::State &state)
{
    // Set before the context is created, since Mesa's software rasterizer reads its thread count
    // when it starts up. Zero keeps rasterizing in the calling thread.
    setenv("LP_NUM_THREADS", "0", 1);
    world::get();
    std::vector<uint8_t> frame(size_t(W) * H * 4);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, frame.data(), GL_UNSIGNED_BYTE, W, H)) {
        state.SkipWithError("no off-screen context");
        return;
    }
    // Called only once the context is current, as it creates textures in it.
    std::vector<peerbatch> batches = peerbatches();
    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The half angle is 45 degrees, so top equals nearz, 16, and right is 16 x 640 / 528, about
    // 19.4, which keeps pixels square.
    const double nearz = 16.0, top = nearz * std::tan(M_PI / 4.0), right = top * W / H;
    glFrustum(-right, right, -top, top, nearz, 32767.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Turns y down and z forward into OpenGL's y up and z backward: a point at (10, 20, 400)
    // becomes (10, -20, -400). Negating two axes is a rotation, not a mirror, so triangle winding
    // is kept and culling still removes the intended side.
    glScalef(1.0f, -1.0f, -1.0f);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const peerbatch &b : batches) {
            glBindTexture(GL_TEXTURE_2D, b.texture);
            // The pointers refer to the batch vectors' own memory, so batches must stay unchanged
            // while the loop draws. Stride 0 means tightly packed, and the vertex count is a third
            // of the number of position floats.
            glVertexPointer(3, GL_FLOAT, 0, b.pos.data());
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, b.colour.data());
            glTexCoordPointer(2, GL_FLOAT, 0, b.tex.data());
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(b.pos.size() / 3));
        }
        glFinish();
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["lit"] = litpixels(frame.data(), size_t(W) * H, 4);
    // Textures belong to the context, so they are deleted while it is still current and before it
    // is destroyed.
    for (peerbatch &b : batches)
        glDeleteTextures(1, &b.texture);
    OSMesaDestroyContext(context);
}
// The peer has one way of drawing, registered twice so that the static and the dynamic path each
// have a counterpart.
BENCHMARK(BM_peer_scene)->Name("hw3d_scene/peer/static")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_peer_scene)->Name("hw3d_scene/peer/dynamic")->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
