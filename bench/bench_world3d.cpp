// Scene welding of unwelded meshes (every triangle with points of its own) beside the
// vertex remap of meshoptimizer and the join-identical-vertices step of Assimp on the same
// positions; face reduction of a gently rolling welded surface beside meshoptimizer's
// simplifier at the same face target (faces left reported as a counter); and the loading
// of a world file of about 20 MB held in memory beside a plain read of the same bytes
// through the file layer.
#include "bench/bench_driver.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_array.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_mem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#if ZO_BENCH_MESHOPT
#include <meshoptimizer.h>
#endif
#if ZO_BENCH_ASSIMP
#include "bench/bench_assimp.h"
#endif

namespace
{

// A bumpy grid of cells cut into two triangles each, every triangle with its own three
// points: the positions repeat, the points do not.
struct Mesh {
    std::vector<float> points;
    uint32_t distinct = 0;

    // Makes exactly the number of triangles asked for, on the smallest square grid that can hold
    // them: 10000 gives side 71, as 2 * 70 * 70 = 9800 is too few and 2 * 71 * 71 = 10082 is
    // enough. The cells at the end of the grid then stay empty.
    explicit Mesh(int32_t triangles)
    {
        int32_t side = 1;
        while (2 * side * side < triangles)
            side++;
        // The height comes from x and y alone, so a corner shared by several triangles gets the
        // same position each time it is put.
        auto put = [&](int32_t x, int32_t y) {
            points.push_back((float)x);
            points.push_back((float)y);
            points.push_back((float)((x * 7 + y * 3) % 5));
        };
        int32_t made = 0;
        int32_t maxx = 0, maxy = 0;
        for (int32_t y = 0; y < side && made < triangles; y++)
            for (int32_t x = 0; x < side && made < triangles; x++) {
                put(x, y), put(x + 1, y), put(x + 1, y + 1);
                made++;
                // An odd count ends after the first half of a cell; mesh(1) is a single triangle
                // with three points.
                if (made < triangles) {
                    put(x, y), put(x + 1, y + 1), put(x, y + 1);
                    made++;
                }
                maxx = x + 1 > maxx ? x + 1 : maxx;
                maxy = y + 1 > maxy ? y + 1 : maxy;
            }
        // Counted from the points themselves, since the grid may be partly filled and its side
        // alone does not give the number. Equal coordinates fall on the same key.
        std::map<std::tuple<float, float, float>, int> seen;
        for (size_t k = 0; k < points.size(); k += 3)
            seen[{points[k], points[k + 1], points[k + 2]}] = 1;
        distinct = (uint32_t)seen.size();
    }
};

// Starts the driver on the first call, whatever the size, and keeps one mesh per triangle count.
// The references handed out stay valid when other sizes are added, because a std::map does not
// move its elements.
const Mesh &mesh(int32_t triangles)
{
    static std::map<int32_t, Mesh> meshes;
    static bool started = false;
    if (!started) {
        bench_startdriver(1 << 30);
        started = true;
    }
    auto it = meshes.find(triangles);
    if (it == meshes.end())
        it = meshes.emplace(triangles, Mesh(triangles)).first;
    return it->second;
}

// Makes a scene with one object holding a mesh. The caller frees it with zo_scn3d_free, unless the
// scene is handed to a world as in WorldFile.
zo_tscn3d *buildscene(const Mesh &m)
{
    zo_tscn3d *scene = zo_scn3d_new();
    const int32_t index = zo_scn3d_insertobj3d(scene, "mesh", 0, 0, 0);
    // The object is looked up by index after the insertion, when the array is in its final place.
    zo_tobj3d *o = &scene->obj3d[index];
    zo_array_insertarraydebug(&o->nbpoint, (void **)&o->point, 12, 0,
                              (int32_t)(m.points.size() / 3), m.points.data(), "bench", __LINE__);
    // The points already lie in triangle order, so face n uses points 3n to 3n + 2 and no index
    // list is needed.
    for (int32_t p = 0; p + 2 < o->nbpoint; p += 3)
        zo_obj3d_insertface(o, p, p + 1, p + 2);
    return scene;
}

// The weld alters its scene, so every iteration welds a new one, built and freed with the clock
// stopped.
void BM_zo_weld(benchmark::State &state)
{
    const Mesh &m = mesh((int32_t)state.range(0));
    // Small against the grid spacing of 1: only points at the same place can merge.
    zo_eng3d_setweldingsize(0.01f);
    for (auto _ : state) {
        state.PauseTiming();
        zo_tscn3d *scene = buildscene(m);
        state.ResumeTiming();
        zo_scn3d_weld(scene);
        state.PauseTiming();
        // The object count is tested first, so obj3d[0] is not read when the weld has left no
        // object.
        if (scene->nbobj3d != 1 || (uint32_t)scene->obj3d[0].nbpoint != m.distinct) {
            fprintf(stderr, "weld kept %d points, not %u\n",
                    scene->nbobj3d ? scene->obj3d[0].nbpoint : 0, m.distinct);
            abort();
        }
        zo_scn3d_free(scene);
        state.ResumeTiming();
    }
}
// The argument is the number of triangles; 10000 of them bring 30000 points to weld.
BENCHMARK(BM_zo_weld)->Name("scnweld/zo")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zo_weld)->Name("scnweld/zo")->Arg(100000)->Unit(benchmark::kMillisecond);

#if ZO_BENCH_MESHOPT
void BM_peer_weld(benchmark::State &state)
{
    const Mesh &m = mesh((int32_t)state.range(0));
    std::vector<unsigned int> remap(m.points.size() / 3);
    for (auto _ : state) {
        // Without an index list the points are taken in order, so the index count passed is the
        // point count. The comparison is by bytes, which suits these whole-number coordinates.
        size_t unique = meshopt_generateVertexRemap(remap.data(), nullptr, m.points.size() / 3,
                                                    m.points.data(), m.points.size() / 3, 12);
        if (unique != m.distinct)
            abort();
        benchmark::DoNotOptimize(remap.data());
    }
}
BENCHMARK(BM_peer_weld)->Name("scnweld/peer")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_peer_weld)->Name("scnweld/peer")->Arg(100000)->Unit(benchmark::kMillisecond);
#endif

#if ZO_BENCH_ASSIMP
// Each run imports the unwelded mesh untimed and times the joining step alone.
void BM_assimp_weld(benchmark::State &state)
{
    const Mesh &m = mesh((int32_t)state.range(0));
    std::vector<uint32_t> triangles(m.points.size() / 3);
    // Each point is used once and in order, so the index list is simply 0, 1, 2 and so on.
    for (size_t k = 0; k < triangles.size(); k++)
        triangles[k] = (uint32_t)k;
    const std::string file = bench_plyfile(m.points, triangles);
    Assimp::Importer importer;
    for (auto _ : state) {
        state.PauseTiming();
        // There is one index per point, so the length of the list is also the point count to
        // expect from the import.
        bench_assimpimport(importer, file, (uint32_t)triangles.size());
        state.ResumeTiming();
        bench_assimpjoin(importer, m.distinct);
        state.PauseTiming();
        importer.FreeScene();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_assimp_weld)->Name("scnweld/peer/assimp")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_assimp_weld)->Name("scnweld/peer/assimp")->Arg(100000)->Unit(benchmark::kMillisecond);
// The zo weld once more, under names that stand beside the Assimp rows.
BENCHMARK(BM_zo_weld)->Name("scnweld/zo/assimp")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zo_weld)->Name("scnweld/zo/assimp")->Arg(100000)->Unit(benchmark::kMillisecond);
#endif

// A welded, gently rolling grid of about the given number of triangles: every slope is
// shallow, so every inner face lies in a nearly flat region and may be removed.
struct Surface {
    std::vector<float> points;
    std::vector<uint32_t> triangles;

    // Unlike Mesh, this fills the whole grid, so the face count is rounded up: 500 wanted gives
    // side 16 and 512 faces.
    explicit Surface(int32_t wanted)
    {
        int32_t side = 1;
        while (2 * side * side < wanted)
            side++;
        // Runs to side inclusive, as a row of cells has one more point than cells.
        for (int32_t y = 0; y <= side; y++)
            for (int32_t x = 0; x <= side; x++) {
                points.push_back((float)x);
                points.push_back((float)y);
                // The steepest slope is 0.3 * 0.11 = 0.033 along x and 0.3 * 0.07 = 0.021 along y.
                points.push_back(0.3f * std::sin((float)x * 0.11f) * std::cos((float)y * 0.07f));
            }
        const uint32_t row = (uint32_t)side + 1;
        for (uint32_t y = 0; y < (uint32_t)side; y++)
            for (uint32_t x = 0; x < (uint32_t)side; x++) {
                const uint32_t a = y * row + x;
                // With side 16 a row has 17 points, and the first cell becomes 0, 1, 18 and 0, 18,
                // 17. Neighbouring cells share their points, so the surface is welded from the
                // start.
                const uint32_t quad[6] = {a, a + 1, a + row + 1, a, a + row + 1, a + row};
                triangles.insert(triangles.end(), quad, quad + 6);
            }
    }
    int32_t faces() const { return (int32_t)(triangles.size() / 3); }
};

// Keeps one surface per size, with references that stay valid as in mesh().
const Surface &surface(int32_t triangles)
{
    mesh(1); // starts the driver
    static std::map<int32_t, Surface> surfaces;
    auto it = surfaces.find(triangles);
    if (it == surfaces.end())
        it = surfaces.emplace(triangles, Surface(triangles)).first;
    return it->second;
}

// The reduction removes faces from the scene it is given, so a new one is made from the unchanged
// Surface for each iteration.
zo_tscn3d *buildsurface(const Surface &s)
{
    zo_tscn3d *scene = zo_scn3d_new();
    const int32_t index = zo_scn3d_insertobj3d(scene, "surface", 0, 0, 0);
    zo_tobj3d *o = &scene->obj3d[index];
    zo_array_insertarraydebug(&o->nbpoint, (void **)&o->point, 12, 0,
                              (int32_t)(s.points.size() / 3), s.points.data(), "bench", __LINE__);
    for (size_t t = 0; t + 2 < s.triangles.size(); t += 3)
        zo_obj3d_insertface(o, (int32_t)s.triangles[t], (int32_t)s.triangles[t + 1],
                            (int32_t)s.triangles[t + 2]);
    return scene;
}

// Both sides aim at half the surface's faces and reach it; "faces" is what each left.
void BM_zo_optimizeface(benchmark::State &state)
{
    const Surface &s = surface((int32_t)state.range(0));
    // Half of the faces really made, not of the argument: 500 gives 512 faces and a target of 256.
    const int32_t target = s.faces() / 2;
    zo_eng3d_setweldingsize(0.01f);
    int32_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        zo_tscn3d *scene = buildsurface(s);
        state.ResumeTiming();
        zo_scn3d_optimizeface(scene, target);
        state.PauseTiming();
        // Reset for each iteration and summed over whatever objects remain; the counter shows the
        // last iteration.
        left = 0;
        for (int32_t i = 0; i < scene->nbobj3d; i++)
            left += scene->obj3d[i].nbface;
        // Only too many faces is an error; ending below the target is accepted and shows in the
        // counter.
        if (left > target) {
            fprintf(stderr, "optimizeface left %d faces of %d for %d\n", left, s.faces(), target);
            abort();
        }
        zo_scn3d_free(scene);
        state.ResumeTiming();
    }
    state.counters["faces"] = left;
    state.counters["target"] = target;
}
BENCHMARK(BM_zo_optimizeface)
    ->Name("optimizeface/zo")
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

#if ZO_BENCH_MESHOPT
void BM_peer_optimizeface(benchmark::State &state)
{
    const Surface &s = surface((int32_t)state.range(0));
    const size_t target = (size_t)(s.faces() / 2);
    // Room for the full index list, which meshopt_simplify requires of its output whatever the
    // target.
    std::vector<unsigned int> out(s.triangles.size());
    size_t left = 0;
    for (auto _ : state) {
        // an error bound of the whole extent: only the face target stops the simplifier
        const size_t indices =
            meshopt_simplify(out.data(), s.triangles.data(), s.triangles.size(), s.points.data(),
                             s.points.size() / 3, 12, target * 3, 1.0f, 0, nullptr);
        left = indices / 3;
        // Aborts only if no face was removed. A result above the target passes and can be seen by
        // comparing the two counters.
        if (left >= (size_t)s.faces())
            abort();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["faces"] = (double)left;
    state.counters["target"] = (double)target;
}
BENCHMARK(BM_peer_optimizeface)
    ->Name("optimizeface/peer")
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
#endif

// A world of as many sectors, each holding the unwelded 100k-triangle mesh, as it takes
// for the saved file to reach 20 MB, saved once to memory.
const int32_t worldbytes = 20 << 20;

// Saves the world to a memory file and returns a copy of its bytes. The file is opened with 0 here
// to write, while the benchmarks below open theirs with 1 to read.
std::vector<uint8_t> saveworld(zo_tworld3d *world)
{
    zo_filememory_directcreate("bench.wld");
    int32_t h = -1;
    zo_file_open("bench.wld", &h, 0);
    zo_world3d_savechunck(world, h, nullptr);
    zo_file_close(h);
    void *buffer = nullptr;
    int32_t size = 0;
    zo_filememory_getbuffer("bench.wld", &buffer, &size);
    // Copied before the memory file is uninstalled, so the result does not rely on its buffer.
    std::vector<uint8_t> bytes((const uint8_t *)buffer, (const uint8_t *)buffer + size);
    zo_filememory_uninstall("bench.wld");
    return bytes;
}

// The saved bytes and the number of sectors in them, which the load benchmark checks against.
struct WorldFile {
    std::vector<uint8_t> bytes;
    int32_t sectors = 0;
    WorldFile()
    {
        const Mesh &m = mesh(100000);
        auto *world =
            (zo_tworld3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tworld3d), "bench", __LINE__);
        // The size is known only after saving, so the whole world is saved again after each sector
        // until it reaches 20971520 bytes. As bytes starts empty, there is at least one sector.
        while (bytes.size() < (size_t)worldbytes) {
            zo_world3d_insertsector(world, buildscene(m));
            sectors++;
            bytes = saveworld(world);
        }
        zo_world3d_free(world);
    }
};

// Shared by both file benchmarks, so the slow building is done once and they handle the same
// bytes.
const WorldFile &worldfile()
{
    static const WorldFile f;
    return f;
}

void BM_zo_worldload(benchmark::State &state)
{
    const WorldFile &f = worldfile();
    // The bytes belong to the static WorldFile and so outlive the installed name.
    zo_filememory_directinstall("load.wld", f.bytes.data(), (int32_t)f.bytes.size());
    for (auto _ : state) {
        int32_t h = -1;
        zo_file_open("load.wld", &h, 1);
        zo_tworld3d *w = zo_world3d_loadchunck(h, (int32_t)f.bytes.size(), 0, nullptr);
        zo_file_close(h);
        state.PauseTiming();
        int32_t faces = 0;
        // Testing w in the loop condition lets a failed load fall through to the check below,
        // which reports -1 sectors. A sector without a scene adds no faces.
        for (int32_t k = 0; w && k < w->nbsector; k++)
            for (int32_t i = 0; w->sector[k].scene && i < w->sector[k].scene->nbobj3d; i++)
                faces += w->sector[k].scene->obj3d[i].nbface;
        // mesh(100000) makes exactly 100000 triangles, so each sector must come back with that
        // many faces.
        if (!w || w->nbsector != f.sectors || faces != 100000 * f.sectors) {
            fprintf(stderr, "the world came back with %d sectors, not %d\n", w ? w->nbsector : -1,
                    f.sectors);
            abort();
        }
        // Freed with the clock stopped: only opening, loading and closing are timed.
        zo_world3d_free(w);
        state.ResumeTiming();
    }
    // The library may call this function several times while it settles on an iteration count, and
    // each call installs the name anew.
    zo_filememory_uninstall("load.wld");
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.bytes.size());
    // The shift cuts the size down to whole megabytes.
    state.SetLabel(std::to_string(f.bytes.size() >> 20) + " MB, " + std::to_string(f.sectors) +
                   " sectors");
}
BENCHMARK(BM_zo_worldload)->Name("worldload/zo/20MB")->Unit(benchmark::kMillisecond);

void BM_read_worldfile(benchmark::State &state)
{
    const WorldFile &f = worldfile();
    zo_filememory_directinstall("read.wld", f.bytes.data(), (int32_t)f.bytes.size());
    // Allocated once outside the loop, so the timing covers opening, reading and closing but no
    // allocation of the target.
    std::vector<uint8_t> into(f.bytes.size());
    for (auto _ : state) {
        int32_t h = -1;
        zo_file_open("read.wld", &h, 1);
        // A short read aborts, as it would make the throughput look better than it is.
        if (zo_file_read(h, into.data(), (int32_t)into.size()) != (int32_t)into.size())
            abort();
        zo_file_close(h);
        benchmark::DoNotOptimize(into.data());
    }
    zo_filememory_uninstall("read.wld");
    // Counted over the same number of bytes as in BM_zo_worldload, so the two throughputs compare
    // directly.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.bytes.size());
}
BENCHMARK(BM_read_worldfile)->Name("worldload/peer/20MB")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
