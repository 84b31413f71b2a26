// Skins: deriving the coarser levels of a 50k-face model by welding, beside
// meshoptimizer's simplifier at the same face targets (time and faces reached); and
// posing 20 welded skins of 2,000 points for one frame, against the 16.7 ms of a frame
// at 60 Hz.
#include "bench/bench_driver.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_xarray.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#if ZO_BENCH_MESHOPT
#include <meshoptimizer.h>
#endif

namespace
{

// Builds synthetic skinned models and times two jobs on them: generating coarser levels from a
// 50,000-face grid, and posing twenty welded skins as one frame. Grid supplies the geometry and
// addgrid turns it into engine objects, for the level benchmark as well as for Crowd. The engine
// is started lazily through startengine, which has to run before the first engine object is made.
// Both engine benchmarks check their input or result and abort on a mismatch, so a time is not
// reported for work that was not done.
const int32_t W = 640, H = 528;

// A rolling grid: cols x rows cells of two triangles with shared corners, the height
// a gentle wave so the surface is not flat.
struct Grid {
    std::vector<float> points;
    std::vector<uint32_t> triangles;

    // Points are stored row by row, cols + 1 to a row, so the point at column c of row r has index
    // r * (cols + 1) + c. The triangle indices below rely on that order.
    Grid(int32_t cols, int32_t rows, float step, bool wave = true)
    {
        for (int32_t r = 0; r <= rows; r++)
            for (int32_t c = 0; c <= cols; c++) {
                points.push_back(step * (float)c);
                // The remainder runs from 0 to 4, so heights stay between 0 and 0.8 of a step.
                points.push_back(wave ? step * (float)((c * 7 + r * 3) % 5) * 0.2f : 0.0f);
                points.push_back(step * (float)r);
            }
        for (int32_t r = 0; r < rows; r++)
            for (int32_t c = 0; c < cols; c++) {
                const uint32_t p = (uint32_t)(r * (cols + 1) + c), n = (uint32_t)(cols + 1);
                // Both triangles use the diagonal from p + 1 to p + n and wind the same way. With
                // cols = 24, n is 25 and cell 0 gives 0, 1, 25 and 1, 26, 25.
                const uint32_t quad[6] = {p, p + 1, p + n, p + 1, p + n + 1, p + n};
                triangles.insert(triangles.end(), quad, quad + 6);
            }
    }
    size_t faces() const { return triangles.size() / 3; }
};

void startengine()
{
    // The benchmark library may call a benchmark function several times while it settles the
    // iteration count, and Crowd calls this too, so the setup is guarded to happen once per
    // process.
    static bool started = false;
    if (started)
        return;
    started = true;
    bench_startdriver(512 << 20);
    zo_bitmap_install();
    zo_screen_insertmode(W, H, 16, 0, nullptr, nullptr, "bench");
    zo_screen_setmode(W, H, 16, -1, "");
    zo_eng3d_install(0, 4096);
    zo_eng3d_setclipping(0, W - 1, 0, H - 1, 32767);
}

// One object holding the grid, shifted by (x, 0, z).
void addgrid(zo_tscn3d *scene, const char *name, const Grid &g, float x, float z)
{
    const int32_t index = zo_scn3d_insertobj3d(scene, name, x, 0, z);
    zo_tobj3d *o = &scene->obj3d[index];
    // 12 is the byte size of a point, three floats, hence the count of size / 3.
    zo_array_insertarraydebug(&o->nbpoint, (void **)&o->point, 12, 0,
                              (int32_t)(g.points.size() / 3), g.points.data(), "bench", __LINE__);
    for (size_t t = 0; t < g.triangles.size(); t += 3)
        zo_obj3d_insertface(o, (int32_t)g.triangles[t], (int32_t)g.triangles[t + 1],
                            (int32_t)g.triangles[t + 2]);
    zo_obj3d_makesphere(o);
    zo_obj3d_makepointer(o, scene);
}

// A null scene counts as 0 faces, because the loop condition tests the pointer before reading it.
int32_t facecount(const zo_tscn3d *s)
{
    int32_t n = 0;
    for (int32_t k = 0; s && k < s->nbobj3d; k++)
        n += s->obj3d[k].nbface;
    return n;
}

// Built on the first call and then shared, so both simplifiers get identical input. Callers fetch
// it before their timed loop.
const Grid &lodgrid()
{
    static const Grid g(125, 200, 1.0f); // 50,000 faces
    return g;
}

void BM_zo_generatelod(benchmark::State &state)
{
    startengine();
    const Grid &g = lodgrid();
    zo_eng3d_setweldingsize(0.125f);
    int32_t faces[3] = {0, 0, 0};
    for (auto _ : state) {
        // Level generation needs a fresh skin and scene per iteration; building, checking and
        // freeing them stay off the clock.
        state.PauseTiming();
        zo_tworld3d *world = zo_world3d_createemptyworld3d();
        zo_tscn3d *scene = zo_scn3d_new();
        addgrid(scene, "body", g, 0, 0);
        zo_tskin *skin = zo_skin_new();
        state.ResumeTiming();
        zo_skin_generatelod(skin, world, scene);
        state.PauseTiming();
        for (int32_t l = 0; l < 3; l++)
            faces[l] = facecount(skin->scn3d[l]);
        // Level 0 must keep the full 50,000 faces, level 1 may have at most 25,000 and level 2 at
        // most 12,500.
        if (faces[0] != (int32_t)g.faces() || faces[1] > faces[0] / 2 || faces[2] > faces[0] / 4) {
            fprintf(stderr, "levels of %d, %d, %d faces\n", faces[0], faces[1], faces[2]);
            abort();
        }
        zo_skin_free(world, skin);
        zo_world3d_free(world);
        state.ResumeTiming();
    }
    state.counters["faces1"] = faces[1];
    state.counters["faces2"] = faces[2];
}
BENCHMARK(BM_zo_generatelod)->Name("generatelod/zo/50000")->Unit(benchmark::kMillisecond);

#if ZO_BENCH_MESHOPT
void BM_peer_simplify(benchmark::State &state)
{
    const Grid &g = lodgrid();
    std::vector<uint32_t> out(g.triangles.size());
    size_t faces[2] = {0, 0};
    for (auto _ : state) {
        for (int k = 0; k < 2; k++) {
            // The target counts indices, not faces: 150,000 / 2 = 75,000 indices are 25,000 faces,
            // and a quarter is 12,500. Each level starts from the full grid, not from the previous
            // result.
            const size_t target = g.triangles.size() / (k == 0 ? 2 : 4);
            // The huge error limit leaves the index target as the goal. The returned index count
            // is divided by 3 to give faces.
            faces[k] = meshopt_simplify(out.data(), g.triangles.data(), g.triangles.size(),
                                        g.points.data(), g.points.size() / 3, 12, target, 1e9f, 0,
                                        nullptr) /
                       3;
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["faces1"] = (double)faces[0];
    state.counters["faces2"] = (double)faces[1];
}
BENCHMARK(BM_peer_simplify)->Name("generatelod/peer/50000")->Unit(benchmark::kMillisecond);
#endif

// 20 skins of two 1,000-point pieces, the second welded onto the first along their
// shared edge, each with an animation of rotation keys.
struct Crowd {
    zo_tworld3d *world = nullptr;
    std::vector<zo_tskin *> skins;

    Crowd()
    {
        startengine();
        zo_eng3d_setweldingsize(0.125f);
        world = zo_world3d_createemptyworld3d();
        zo_eng3d_matrixsetidentity(&world->cameramatrix);
        // Flat on purpose: with the wave, column 24 and column 0 would differ in height, by 0.15
        // in row 0, and the edges would not coincide.
        const Grid piece(24, 39, 0.25f, false); // 25 x 40 points
        for (int32_t k = 0; k < 20; k++) {
            zo_tscn3d *scene = zo_scn3d_new();
            addgrid(scene, "lvod0_body", piece, 0, 0);
            // 24 cells of 0.25 make the body 6 wide, so a shift of 6 puts 40 points of the arm
            // exactly on the body's edge.
            addgrid(scene, "weld0_arm", piece, 6, 0); // its first column on body's last
            zo_tskin *skin = zo_skin_new();
            zo_skin_setscn3d(world, skin, scene);
            zo_tscn3d *anim = zo_scn3d_new();
            for (const char *name : {"body", "arm"}) {
                const int32_t i = zo_scn3d_insertobj3d(anim, name, 0, 0, 0);
                for (int32_t key = 0; key < 8; key++) {
                    const zo_teng3dquatern q = {0.1f * key, 0, 0, 0, 0.05f * key, 0, 1};
                    zo_obj3d_insertquaternanim(&anim->obj3d[i], key, &q);
                }
            }
            for (int32_t key = 0; key < 8; key++)
                zo_scn3d_insertcameraanimangle(anim, key, 0, 0, 0, 0, 0, 0);
            zo_scn3d_updatenbmaxanim(anim);
            zo_skin_insertanim(skin, anim, "wave");
            zo_scn3d_free(anim);
            skin->scn3d[0]->quaternspeed = 256;
            skins.push_back(skin);
        }
    }
    // Sums the linked vertices over the level 0 welds; zero means the pieces were never joined.
    int32_t links() const
    {
        int32_t n = 0;
        for (zo_tskin *s : skins)
            for (int32_t w = 0; w < s->nbweld[0]; w++)
                n += zo_xarray_getnbcell(s->weld[0][w].vertexlink);
        return n;
    }
};

void BM_zo_process(benchmark::State &state)
{
    // Static, so both arguments and repeated calls reuse one crowd, built before the timed loop.
    static Crowd crowd;
    if (crowd.links() == 0) {
        fprintf(stderr, "the crowd has no welds\n");
        abort();
    }
    // argument 1: blending from a second pose, which transforms every skin twice
    const float blend = state.range(0) ? 0.5f : 1.0f;
    int32_t counter = 0;
    for (auto _ : state) {
        // The skins stand in four rows of five, 20 apart: k = 7 gives x = 2 * 20 - 40 = 0 and z =
        // 120 + 20 = 140.
        for (size_t k = 0; k < crowd.skins.size(); k++)
            zo_skin_process(crowd.skins[k], crowd.world, 0, 0, (int32_t)(k * 300), 0, nullptr,
                            nullptr, (float)(k % 5) * 20 - 40, -10, 120 + (float)(k / 5) * 20,
                            blend, 0, 0, counter, counter + 3000, 1);
        // Keeps the counter below 458,752, seven steps of 65536 for eight keys: 458,000 + 1,100
        // wraps to 348.
        counter = (counter + 1100) % (7 * 65536);
    }
    state.counters["links"] = crowd.links();
    // Reported for comparison only; nothing fails when the time exceeds it.
    state.counters["budget_ms"] = 16.7;
}
BENCHMARK(BM_zo_process)->Name("process/zo/20x2000")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
