// Importing a 100k-triangle mesh of 196 tiles from one OBJ file in memory (every
// triangle with three points of its own): the engine's OBJ reader and the 3D importer's
// conversion (welding and octree on; ngonify timed apart) beside Assimp reading the same
// file with join-identical-vertices. Both end
// with the same number of distinct points, and both run three times: the first run of
// each pays for touching fresh memory. Peak memory of each side is reported as a counter:
// for the importer the engine heap's growth plus the peak of its host allocations (work
// lists; the two peaks added, as if they coincided), live host allocations for Assimp.
#include "bench/bench_driver.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_converter3d.h"
#include "engine/3d/world/zo_importer3d.h"
#include "engine/data/zo_field.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/startup/zo_orvandel.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#if ZO_BENCH_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#endif

// Live bytes of the host allocations made through operator new (the peer's, and the
// importer's work lists), and their
// peak since the last reset.
static std::atomic<int64_t> g_live{0}, g_peak{0};

void *operator new(size_t size)
{
    void *p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const int64_t live = g_live += (int64_t)malloc_usable_size(p);
    int64_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return p;
}
// the blocks of this operator new come from malloc
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *p) noexcept
{
    if (!p)
        return;
    g_live -= (int64_t)malloc_usable_size(p);
    std::free(p);
}
void operator delete(void *p, size_t) noexcept
{
    operator delete(p);
}

namespace
{

// A grid of 224 x 224 quads, two triangles each (100352), as a triangle soup: every
// triangle carries its own three corners, as a source without shared points gives them.
// The grid is cut into tiles of 16 x 16 quads, one object each (196 objects of 512
// triangles), so that the welding also snaps the objects' shared sides together.
struct Soup {
    // ZO_BENCH_SIDE and ZO_BENCH_TILE pick other sizes when looking into the passes (a tile
    // as large as the side makes one object)
    int32_t side = getenv("ZO_BENCH_SIDE") ? atoi(getenv("ZO_BENCH_SIDE")) : 224;
    int32_t tile = getenv("ZO_BENCH_TILE") ? atoi(getenv("ZO_BENCH_TILE")) : 16;
    std::vector<float> corners;     // 9 floats per triangle
    std::vector<int32_t> firsttile; // first triangle of each tile, and the end
    int32_t distinct = 0;           // points once each tile is welded

    Soup()
    {
        auto point = [&](int32_t x, int32_t y) {
            corners.insert(corners.end(),
                           {2.0f * x, 0.25f * (float)((x * 7 + y * 3) % 5), 2.0f * y});
        };
        for (int32_t ty = 0; ty < side; ty += tile)
            for (int32_t tx = 0; tx < side; tx += tile) {
                firsttile.push_back(nbtriangle());
                const int32_t w = std::min(tile, side - tx), h = std::min(tile, side - ty);
                distinct += (w + 1) * (h + 1);
                for (int32_t y = ty; y < ty + h; y++)
                    for (int32_t x = tx; x < tx + w; x++) {
                        point(x, y), point(x + 1, y), point(x + 1, y + 1);
                        point(x, y), point(x + 1, y + 1), point(x, y + 1);
                    }
            }
        firsttile.push_back(nbtriangle());
    }
    int32_t nbtriangle() const { return (int32_t)(corners.size() / 9); }
    int32_t nbtile() const { return (int32_t)firsttile.size() - 1; }
};

const Soup &soup()
{
    static const Soup s;
    return s;
}

// The soup as OBJ text: one "v" line per corner, one "f" line per triangle, each tile
// under an "o" line (an object for Assimp) and a "g" line (an object for the engine's
// reader, which takes groups as objects and passes over "o" lines).
const std::string &objtext()
{
    static const std::string text = [] {
        const Soup &s = soup();
        std::ostringstream o;
        for (size_t i = 0; i < s.corners.size(); i += 3)
            o << "v " << s.corners[i] << ' ' << s.corners[i + 1] << ' ' << s.corners[i + 2] << '\n';
        for (int32_t t = 0; t < s.nbtile(); t++) {
            o << "o tile" << t << "\ng tile" << t << '\n';
            for (int32_t f = s.firsttile[t]; f < s.firsttile[t + 1]; f++)
                o << "f " << 3 * f + 1 << ' ' << 3 * f + 2 << ' ' << 3 * f + 3 << '\n';
        }
        return o.str();
    }();
    return text;
}

const char kObjName[] = "bench.obj";

void startengine()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    bench_startdriver(1 << 30);
    zo_bitmap_install();
    zo_orvandel_updateoption();
    zo_sys_setdebugmode(0);
    // the octrees' smallest cells at the option's default (ZO_BENCH_OCTREEDEPTH for others):
    // about 680 nodes for each tile of 512 faces
    if (const char *depth = getenv("ZO_BENCH_OCTREEDEPTH"))
        zo_field_setnamedkeyvalue(zo_sys_getfield(), "orvandel_octreedepth", depth);
    const std::string &text = objtext();
    zo_filememory_directinstall(kObjName, text.data(), (int32_t)text.size());
}

int32_t points(zo_tscn3d *scene)
{
    int32_t n = 0;
    for (int32_t i = 0; i < scene->nbobj3d; i++)
        n += scene->obj3d[i].nbpoint;
    return n;
}

// Reads the soup's OBJ file through the engine's OBJ reader and converts it: level 1
// welds without ngonify, level 2 with ngonify 2 adds the face merging.
zo_tscn3d *importsoup(int32_t level)
{
    zo_timporter3d *b = zo_converter3d_preimportobj(kObjName);
    if (!b)
        return nullptr;
    zo_importer3d_scenesetoptimizationlevel(b, level);
    zo_importer3d_scenesetngonify(b, level == 2 ? 2 : 0);
    zo_importer3d_scenesetwelding(b, 1);
    zo_importer3d_scenesetoctree(b, 1);
    zo_importer3d_scenesetsmoothlight(b, 0);
    return zo_converter3d_convertbuilder(b);
}

// Every object's face octree over the scene, node by node: level, box, sphere, children
// and items (face indices).
void writeoctrees(zo_tscn3d *scene, const std::string &path)
{
    zo_scn3d_insertoctree(scene);
    FILE *f = fopen(path.c_str(), "w");
    if (!f) {
        fprintf(stderr, "%s not written\n", path.c_str());
        abort();
    }
    for (int32_t i = 0; i < scene->nbobj3d; i++) {
        const zo_tobj3d &o = scene->obj3d[i];
        const zo_toctree &t = o.octree;
        fprintf(f, "object %s levels %d nodes %d excludes %d\n", o.name, t.nblevel, t.nbnode,
                t.nbexclude);
        for (int32_t n = 0; n < t.nbnode; n++) {
            const zo_toctreenode &d = t.node[n];
            fprintf(f, "%d %a %a %a %a %a %a %a c", d.level, d.centrex, d.centrey, d.centrez,
                    d.halfx, d.halfy, d.halfz, d.radius);
            for (int32_t k = 0; k < d.nbchild; k++)
                fprintf(f, " %d", d.child[k].id);
            fprintf(f, " i");
            for (int32_t k = 0; k < d.nbitem; k++)
                fprintf(f, " %d%s", d.item[k].id,
                        d.item[k].pointer == &o.face[d.item[k].id] ? "" : "!");
            fprintf(f, "\n");
        }
        for (int32_t k = 0; k < t.nbexclude; k++)
            fprintf(f, "exclude %d\n", t.exclude[k].id);
    }
    fclose(f);
}

void BM_zo_import(benchmark::State &state)
{
    startengine();
    const int32_t level = (int32_t)state.range(0);
    const int32_t before = zo_lowmem_getused();
    int32_t peak = 0;
    // host allocations made while importing (the soup is made before)
    soup();
    g_peak = g_live.load();
    const int64_t hostbefore = g_live.load();
    for (auto _ : state) {
        zo_tscn3d *scene = importsoup(level);
        state.PauseTiming();
        if (!scene) {
            fprintf(stderr, "the OBJ file was not imported\n");
            abort();
        }
        if (level == 1 && points(scene) != soup().distinct) {
            fprintf(stderr, "welding left %d points, %d distinct\n", points(scene),
                    soup().distinct);
            abort();
        }
        // ZO_BENCH_SAVE=path keeps the converted scene as path.<level>.scn, to compare the
        // output of two builds
        if (const char *save = getenv("ZO_BENCH_SAVE")) {
            const std::string path = std::string(save) + "." + std::to_string(level) + ".scn";
            zo_filememory_directcreate("bench.scn");
            zo_scn3d_save(scene, "bench.scn");
            void *bytes = nullptr;
            int32_t size = 0;
            zo_filememory_getbuffer("bench.scn", &bytes, &size);
            FILE *f = fopen(path.c_str(), "wb");
            if (!f || !bytes || fwrite(bytes, 1, (size_t)size, f) != (size_t)size) {
                fprintf(stderr, "%s not written\n", path.c_str());
                abort();
            }
            fclose(f);
            zo_filememory_uninstall("bench.scn");
        }
        // ZO_BENCH_OCTREES=path writes the face octrees built over the converted scene as
        // path.<level>.txt, to compare the trees of two builds
        if (const char *save = getenv("ZO_BENCH_OCTREES"))
            writeoctrees(scene, std::string(save) + "." + std::to_string(level) + ".txt");
        zo_scn3d_free(scene);
        state.ResumeTiming();
    }
    // the heap's high-water mark over this benchmark: it starts where the heap stood
    peak = zo_lowmem_getmaxused() - before;
    const int64_t host = g_peak.load() - hostbefore;
    state.counters["heap_MiB"] = (double)peak / (1 << 20);
    state.counters["host_MiB"] = (double)host / (1 << 20);
    state.counters["peak_MiB"] = (double)(peak + host) / (1 << 20);
    state.counters["triangles"] = soup().nbtriangle();
}
BENCHMARK(BM_zo_import)
    ->Name("import/zo/obj+weld+octree/100352")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_zo_import)
    ->Name("import/zo/obj+weld+octree+ngonify/100352")
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

#if ZO_BENCH_ASSIMP
void BM_peer_import(benchmark::State &state)
{
    const std::string &text = objtext();
    g_peak = g_live.load();
    const int64_t before = g_live.load();
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene *scene = importer.ReadFileFromMemory(
            text.data(), text.size(), aiProcess_JoinIdenticalVertices | aiProcess_Triangulate,
            "obj");
        int32_t kept = 0;
        for (unsigned m = 0; scene && m < scene->mNumMeshes; m++)
            kept += (int32_t)scene->mMeshes[m]->mNumVertices;
        if (!scene || kept != soup().distinct) {
            fprintf(stderr, "the peer kept %d points, %d distinct\n", kept, soup().distinct);
            abort();
        }
        benchmark::DoNotOptimize(scene);
    }
    state.counters["peak_MiB"] = (double)(g_peak.load() - before) / (1 << 20);
    state.counters["triangles"] = soup().nbtriangle();
}
BENCHMARK(BM_peer_import)
    ->Name("import/peer/obj+join/100352")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
#endif

} // namespace

BENCHMARK_MAIN();
