// Parsing a 1M-triangle Wavefront OBJ file (positions, map coordinates, quads given
// as triangles, two groups) into the importer builder, beside tinyobjloader parsing
// the same text, and beside reading the same file's bytes through the file layer.
// Rates are bytes of the OBJ text; peak memory of each parse is reported as a counter
// (the engine heap's growth plus the host allocations made through operator new).
#include "bench/bench_driver.h"
#include "engine/3d/world/zo_converter3d.h"
#include "engine/3d/world/zo_importer3d.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/startup/zo_orvandel.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#if ZO_BENCH_TINYOBJ
#include <tiny_obj_loader.h>
#endif

// Live bytes of the host allocations made through operator new, and their peak since
// the last reset.
static std::atomic<int64_t> g_live{0}, g_peak{0};

// Each block is counted at malloc_usable_size, the size malloc really set aside, so delete can
// subtract the same figure from the pointer alone, with no size stored beside the block.
void *operator new(size_t size)
{
    // malloc(0) may return null, which the test below would take for a failure, so an empty
    // request asks for one byte.
    void *p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const int64_t live = g_live += (int64_t)malloc_usable_size(p);
    int64_t peak = g_peak.load();
    // A failed exchange reloads peak with the current value, so the loop ends once this total is
    // stored or a peak at least as high is already there.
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
    // The size has to be read before free, since the block may not be queried afterwards.
    g_live -= (int64_t)malloc_usable_size(p);
    std::free(p);
}
// The size passed in is ignored: new added the usable size, which can be larger, and subtracting
// the smaller one would make g_live drift upwards.
void operator delete(void *p, size_t) noexcept
{
    operator delete(p);
}

namespace
{

// 708 x 708 grid quads written as two triangles each: 1002528 triangles.
const int32_t kSide = 708;
const int64_t kTriangles = (int64_t)kSide * kSide * 2;
const char kName[] = "bench.obj";

// The text is built on the first call and kept for the whole run, so references and pointers into
// it stay valid between benchmarks.
const std::string &objtext()
{
    static const std::string text = [] {
        std::ostringstream o;
        o << "# bench grid\nmtllib grid.mtl\n";
        const int32_t n = kSide + 1;
        // Points go out row by row, so point (x, y) gets the 1-based OBJ index y * n + x + 1,
        // which the face lines below rely on.
        for (int32_t y = 0; y < n; y++)
            for (int32_t x = 0; x < n; x++)
                o << "v " << 0.5f * x << ' ' << 0.125f * ((x * 7 + y * 3) % 11) << ' ' << 0.5f * y
                  << '\n';
        // Same order as the points, so one index serves for both halves of each "a/a" pair.
        for (int32_t y = 0; y < n; y++)
            for (int32_t x = 0; x < n; x++)
                o << "vt " << (float)x / kSide << ' ' << (float)y / kSide << '\n';
        for (int32_t y = 0; y < kSide; y++) {
            // The second group opens at row 354, which gives both groups 354 rows of quads.
            if (y == 0 || y == kSide / 2)
                o << "g half" << (y ? 2 : 1) << "\nusemtl soil\n";
            for (int32_t x = 0; x < kSide; x++) {
                // With n = 709 the first quad has a = 1, b = 2, c = 711 and d = 710, written as
                // triangles 1 2 711 and 1 711 710 that share the diagonal a-c.
                const int32_t a = y * n + x + 1, b = a + 1, c = a + n + 1, d = a + n;
                o << "f " << a << '/' << a << ' ' << b << '/' << b << ' ' << c << '/' << c << '\n';
                o << "f " << a << '/' << a << ' ' << c << '/' << c << ' ' << d << '/' << d << '\n';
            }
        }
        return o.str();
    }();
    return text;
}

// Runs once however often the benchmarks call it. It also builds the text, so a caller that takes
// its memory baselines afterwards keeps the text out of its figures.
void startengine()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    bench_startdriver(1 << 30);
    zo_bitmap_install();
    zo_orvandel_updateoption();
    const std::string &text = objtext();
    zo_filememory_directinstall(kName, text.data(), (int32_t)text.size());
}

// Sums over all the objects, so the total does not depend on how the reader splits the groups.
int64_t builderfaces(zo_timporter3d *b)
{
    int64_t n = 0;
    for (int32_t i = 0; i < zo_xarray_getnbcell(b->object); i++) {
        auto *o = (zo_timporter3dobject *)zo_xarray_getcell(b->object, i, 0);
        n += zo_xarray_getnbcell(o->face);
    }
    return n;
}

void BM_zo_objparse(benchmark::State &state)
{
    startengine();
    const int32_t heapbefore = zo_lowmem_getused();
    // Brings the peak down to what is live now; otherwise the higher peak left by building the
    // text would be reported as the parse's.
    g_peak = g_live.load();
    const int64_t hostbefore = g_live.load();
    for (auto _ : state) {
        zo_timporter3d *b = zo_converter3d_preimportobj(kName);
        state.PauseTiming();
        // A wrong count stops the program, so an incomplete parse cannot pass for a fast one. A
        // null builder prints as -1.
        if (!b || builderfaces(b) != kTriangles) {
            fprintf(stderr, "the OBJ reader gave %lld triangles\n",
                    b ? (long long)builderfaces(b) : -1LL);
            abort();
        }
        // Freed in every round, untimed, so that builders do not pile up and raise the peak.
        zo_converter3d_freebuilder(b);
        state.ResumeTiming();
    }
    // The two peaks may fall at different moments, so their sum is an upper bound.
    const double peak =
        (double)(zo_lowmem_getmaxused() - heapbefore) + (double)(g_peak.load() - hostbefore);
    state.counters["peak_MiB"] = peak / (1 << 20);
    state.counters["triangles"] = (double)kTriangles;
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)objtext().size());
}
BENCHMARK(BM_zo_objparse)
    ->Name("objparse/zo/1002528")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same bytes read whole through the file layer: the rate the parse compares with.
void BM_zo_objbytes(benchmark::State &state)
{
    startengine();
    // The vector zero-fills its bytes here, so the timed reads write to memory already touched.
    std::vector<char> buffer(objtext().size());
    for (auto _ : state) {
        int32_t h;
        zo_file_open(kName, &h, 1);
        const int32_t got = zo_file_read(h, buffer.data(), (int32_t)buffer.size());
        zo_file_close(h);
        if (got != (int32_t)buffer.size())
            abort();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)objtext().size());
}
BENCHMARK(BM_zo_objbytes)->Name("objbytes/zo/1002528")->Unit(benchmark::kMillisecond);

#if ZO_BENCH_TINYOBJ
void BM_peer_objparse(benchmark::State &state)
{
    const std::string &text = objtext();
    g_peak = g_live.load();
    const int64_t before = g_live.load();
    for (auto _ : state) {
        // The stream takes its own copy of the text inside the timed loop, so that copy counts in
        // both the time and the peak.
        std::istringstream in(text);
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in);
        size_t n = 0;
        // Meshes come out triangulated by default, three indices to a triangle.
        for (const tinyobj::shape_t &s : shapes)
            n += s.mesh.indices.size() / 3;
        if (n != (size_t)kTriangles) {
            fprintf(stderr, "tinyobjloader gave %zu triangles\n", n);
            abort();
        }
        benchmark::DoNotOptimize(shapes.data());
    }
    state.counters["peak_MiB"] = (double)(g_peak.load() - before) / (1 << 20);
    state.counters["triangles"] = (double)kTriangles;
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_peer_objparse)
    ->Name("objparse/peer/1002528")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
#endif

} // namespace

BENCHMARK_MAIN();
