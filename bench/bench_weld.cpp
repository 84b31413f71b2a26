// Welding a 20k-point mesh whose patches duplicate their seam points, beside the vertex
// remap of meshoptimizer and the join-identical-vertices step of Assimp on the same
// positions; each must find the same point count.
#include "bench/bench_driver.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#if ZO_BENCH_MESHOPT
#include <meshoptimizer.h>
#endif
#if ZO_BENCH_ASSIMP
#include "bench/bench_assimp.h"
#endif

namespace
{

// 24 x 24 patches of 5 x 5 quads, each patch with its own 6 x 6 points: 20736 points,
// the patch borders duplicated, 14400 distinct positions.
struct Mesh {
    std::vector<float> points;
    std::vector<uint32_t> triangles;
    uint32_t distinct = 0;

    Mesh()
    {
        const int32_t patches = 24, cells = 5, side = cells + 1;
        for (int32_t py = 0; py < patches; py++)
            for (int32_t px = 0; px < patches; px++) {
                // Index of this patch's first point, as the patches share one array: the second
                // patch starts at 36.
                uint32_t base = (uint32_t)(points.size() / 3);
                for (int32_t y = 0; y < side; y++)
                    for (int32_t x = 0; x < side; x++) {
                        points.push_back((float)(px * cells + x));
                        points.push_back((float)(py * cells + y));
                        // The height depends on the column of the whole grid, not of the patch, so
                        // neighbours agree on their seam: x = 5 of one patch and x = 0 of the next
                        // are both column 5, height 5.
                        points.push_back((float)((px * cells + x) % 7));
                    }
                for (int32_t y = 0; y < cells; y++)
                    for (int32_t x = 0; x < cells; x++) {
                        uint32_t a = base + (uint32_t)(y * side + x);
                        // Two triangles with the same winding, split along the diagonal from a:
                        // the first cell gives 0, 1, 7 and 0, 7, 6.
                        uint32_t quad[6] = {a, a + 1, a + side + 1, a, a + side + 1, a + side};
                        triangles.insert(triangles.end(), quad, quad + 6);
                    }
            }
        // The patches together span columns and rows 0 to 120, so 121 x 121 = 14641 positions are
        // left once the seams are merged.
        distinct = (uint32_t)((patches * cells + 1) * (patches * cells + 1));
    }
};

// The driver starts once, with the mesh, however often a benchmark function runs.
const Mesh &mesh()
{
    static const Mesh m = [] {
        bench_startdriver(256 << 20);
        return Mesh();
    }();
    return m;
}

// Makes a scene with one object holding the mesh. The caller frees it with zo_scn3d_free.
zo_tscn3d *buildscene(const Mesh &m)
{
    zo_tscn3d *scene = zo_scn3d_new();
    zo_array_insertblockdebug(&scene->nbobj3d, (void **)&scene->obj3d, sizeof(zo_tobj3d), 0, 1,
                              "bench", __LINE__);
    // Read only after the insertion, which is given the address of this pointer and sets it.
    zo_tobj3d *o = scene->obj3d;
    // 12 is the size of a point in bytes, three floats.
    zo_array_insertarraydebug(&o->nbpoint, (void **)&o->point, 12, 0,
                              (int32_t)(m.points.size() / 3), m.points.data(), "bench", __LINE__);
    for (size_t t = 0; t < m.triangles.size(); t += 3)
        zo_obj3d_insertface(o, (int32_t)m.triangles[t], (int32_t)m.triangles[t + 1],
                            (int32_t)m.triangles[t + 2]);
    return scene;
}

// Welding changes the scene in place, so each iteration needs a new one. Building, checking and
// freeing it happen with the clock stopped.
void BM_zo_weld(benchmark::State &state)
{
    const Mesh &m = mesh();
    // Far below the grid spacing of 1, so only points at the same place can merge.
    zo_eng3d_setweldingsize(0.01f);
    for (auto _ : state) {
        state.PauseTiming();
        zo_tscn3d *scene = buildscene(m);
        state.ResumeTiming();
        zo_obj3d_weld(scene->obj3d);
        state.PauseTiming();
        if ((uint32_t)scene->obj3d->nbpoint != m.distinct) {
            fprintf(stderr, "weld kept %d points, not %u\n", scene->obj3d->nbpoint, m.distinct);
            abort();
        }
        zo_scn3d_free(scene);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_zo_weld)->Name("weld/zo/20736")->Unit(benchmark::kMillisecond);

#if ZO_BENCH_MESHOPT
void BM_peer_weld(benchmark::State &state)
{
    const Mesh &m = mesh();
    // One entry per input point. The remap is written here and the mesh stays untouched, so
    // nothing has to be rebuilt between iterations.
    std::vector<unsigned int> remap(m.points.size() / 3);
    for (auto _ : state) {
        // Compares the 12 bytes of each position exactly. That finds every duplicate here because
        // the coordinates are small whole numbers, which a float holds without rounding.
        size_t unique =
            meshopt_generateVertexRemap(remap.data(), m.triangles.data(), m.triangles.size(),
                                        m.points.data(), m.points.size() / 3, 12);
        if (unique != m.distinct)
            abort();
        benchmark::DoNotOptimize(remap.data());
    }
}
BENCHMARK(BM_peer_weld)->Name("weld/peer/20736")->Unit(benchmark::kMillisecond);
#endif

#if ZO_BENCH_ASSIMP
// Each run imports the mesh untimed and times the joining step alone.
void BM_assimp_weld(benchmark::State &state)
{
    const Mesh &m = mesh();
    // Made once before the loop, as the import in each iteration can start from the same input.
    const std::string file = bench_plyfile(m.points, m.triangles);
    Assimp::Importer importer;
    for (auto _ : state) {
        state.PauseTiming();
        bench_assimpimport(importer, file, (uint32_t)(m.points.size() / 3));
        state.ResumeTiming();
        bench_assimpjoin(importer, m.distinct);
        state.PauseTiming();
        // Drops the joined scene untimed; the next iteration imports an unjoined one.
        importer.FreeScene();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_assimp_weld)->Name("weld/peer/assimp/20736")->Unit(benchmark::kMillisecond);
// The same function as weld/zo/20736, registered again under a name that pairs it with the Assimp
// row.
BENCHMARK(BM_zo_weld)->Name("weld/zo/assimp/20736")->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
