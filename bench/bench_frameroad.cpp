// The 3D core's frame road beside boost's spreadsort: 100k translucent triangles handed
// in at scattered depths and drawn far to near into a counting back end, against a
// spreadsort of the same depths (with each face's index) and a walk over the result.
#include "bench/bench_backend.h"
#include "bench/bench_driver.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/kernel/zo_memarray.h"
#include "engine/picture/zo_screen.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#if ZO_BENCH_BOOST
#include <boost/sort/spreadsort/integer_sort.hpp>
#endif

namespace
{

const int32_t kFaces = 100000;
const int32_t kFar = 32767;

using benchbackend::counter;

std::vector<int32_t> depths()
{
    std::vector<int32_t> d(kFaces);
    uint32_t s = 0x9E3779B9u;
    for (int32_t &v : d) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        v = 1 + (int32_t)(s % (uint32_t)(kFar - 1));
    }
    return d;
}

void BM_zo_frameroad(benchmark::State &state)
{
    const std::vector<int32_t> d = depths();
    zo_teng3d *e = ptr_teng3d;
    for (auto _ : state) {
        zo_eng3d_begin3d();
        for (int32_t i = 0; i < kFaces; i++) {
            zo_teng3dface *f = (zo_teng3dface *)zo_memarray_alloc(e->facepool);
            zo_teng3dpoint *p0 = (zo_teng3dpoint *)zo_memarray_alloc(e->pointpool);
            zo_teng3dpoint *p1 = (zo_teng3dpoint *)zo_memarray_alloc(e->pointpool);
            zo_teng3dpoint *p2 = (zo_teng3dpoint *)zo_memarray_alloc(e->pointpool);
            p0->x = (float)i;
            p0->next = p1;
            p1->next = p2;
            f->nbpoint = 3;
            f->nblayer = 1;
            f->rendermode[0] = ZO_RENDER_MAPTRANS;
            f->color[0][0] = 1;
            f->firstpoint = p0;
            zo_eng3d_addfacetowzlist(f, d[(size_t)i]);
        }
        zo_eng3d_end3d();
        benchmark::DoNotOptimize(counter.sum);
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
}
BENCHMARK(BM_zo_frameroad)->Name("frameroad/zo/100000")->Unit(benchmark::kMillisecond);

#if ZO_BENCH_BOOST
void BM_peer_frameroad(benchmark::State &state)
{
    const std::vector<int32_t> d = depths();
    std::vector<uint64_t> keys((size_t)kFaces);
    for (auto _ : state) {
        for (int32_t i = 0; i < kFaces; i++)
            keys[(size_t)i] = (uint64_t)(uint32_t)d[(size_t)i] << 32 | (uint32_t)i;
        boost::sort::spreadsort::integer_sort(keys.begin(), keys.end());
        // far to near
        for (size_t i = keys.size(); i-- > 0;)
            counter.sum += (float)(uint32_t)keys[i];
        benchmark::DoNotOptimize(counter.sum);
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
}
BENCHMARK(BM_peer_frameroad)->Name("frameroad/peer/100000")->Unit(benchmark::kMillisecond);

// The memory floor of the frame road's data: the same face and point cells taken from
// the pools and written as the frame road's loop writes them, an 88-byte record of each
// face (a header, then x, y, z, u, v of its three points) written one after another, the
// same sort, then each record read far to near, the record sixteen places ahead loaded
// early as the frame road does. No depth bucket, no back end call: what the frame costs
// in cache lines alone.
void BM_floor_frameroad(benchmark::State &state)
{
    struct Record {
        zo_teng3dface *face;
        void *material;
        uint32_t shader;
        uint32_t count;
        float point[3][5];
        uint32_t pad;
    };
    static_assert(sizeof(Record) == 88, "the frame road's record of a flat triangle");
    const std::vector<int32_t> d = depths();
    std::vector<uint64_t> keys((size_t)kFaces);
    std::vector<Record> records((size_t)kFaces);
    zo_teng3d *e = ptr_teng3d;
    for (auto _ : state) {
        zo_memarray_reinit(e->facepool);
        zo_memarray_reinit(e->pointpool);
        for (int32_t i = 0; i < kFaces; i++) {
            zo_teng3dface *f = (zo_teng3dface *)zo_memarray_alloc(e->facepool);
            zo_teng3dpoint *p0 = (zo_teng3dpoint *)zo_memarray_alloc(e->pointpool);
            zo_teng3dpoint *p1 = (zo_teng3dpoint *)zo_memarray_alloc(e->pointpool);
            zo_teng3dpoint *p2 = (zo_teng3dpoint *)zo_memarray_alloc(e->pointpool);
            p0->x = (float)i;
            p0->next = p1;
            p1->next = p2;
            f->nbpoint = 3;
            f->nblayer = 1;
            f->firstpoint = p0;
            Record &r = records[(size_t)i];
            r.face = f;
            r.material = f->material[0];
            r.shader = f->rendermode[0];
            r.count = f->nbpoint;
            const zo_teng3dpoint *p = p0;
            for (int32_t k = 0; k < 3; k++, p = k < 3 ? p->next : p) {
                r.point[k][0] = p->x;
                r.point[k][1] = p->y;
                r.point[k][2] = p->z;
                r.point[k][3] = p->u[0];
                r.point[k][4] = p->v[0];
            }
            keys[(size_t)i] = (uint64_t)(uint32_t)d[(size_t)i] << 32 | (uint32_t)i;
        }
        boost::sort::spreadsort::integer_sort(keys.begin(), keys.end());
        for (size_t i = keys.size(); i-- > 0;) {
            if (i >= 16) {
                const uint8_t *ahead = (const uint8_t *)&records[(size_t)(uint32_t)keys[i - 16]];
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + sizeof(Record) - 1);
            }
            const Record &r = records[(size_t)(uint32_t)keys[i]];
            for (uint32_t k = 0; k < r.count; k++)
                counter.sum += r.point[k][0] + r.point[k][3];
        }
        benchmark::DoNotOptimize(counter.sum);
    }
    zo_memarray_reinit(e->facepool);
    zo_memarray_reinit(e->pointpool);
    state.SetItemsProcessed(state.iterations() * kFaces);
}
BENCHMARK(BM_floor_frameroad)->Name("frameroad/floor/100000")->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(256 << 20);
    std::vector<uint16_t> screen;
    // pools for the whole frame, so nothing grows inside the timed loop
    bench_start3d(screen, kFaces, kFar);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench_stop3d();
    return 0;
}
