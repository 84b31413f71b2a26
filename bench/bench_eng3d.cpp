// Point-array transforms of the 3D core beside Eigen: rotate, translate and project
// 1k, 10k and 100k points (plain and blended), on the same arrays and factors.
#include "engine/3d/core/zo_eng3d.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#if ZO_BENCH_EIGEN
#include <Eigen/Core>
#endif

namespace
{

const float kProjection = 0.002f;

struct Points {
    std::vector<float> p, q, r;
    zo_teng3dmatrix m;
    zo_tdrivertransform job;

    explicit Points(int32_t n) : p(3 * n), q(3 * n), r(3 * n)
    {
        uint32_t s = 0x9E3779B9u;
        for (float &v : p) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            v = (float)(s & 0xFFFF) / 256.0f - 128.0f;
        }
        q = p;
        zo_eng3d_angletomatrixxzy(&m, 300, 1200, 100);
        job = zo_tdrivertransform();
        job.array1 = p.data(), job.array2 = q.data(), job.array3 = r.data();
        job.matrix = &m;
        job.count = n;
        job.translationx = 1.0f, job.translationy = -2.0f, job.translationz = 300.0f;
        job.centrex = 320.0f, job.centrey = 240.0f;
        job.neardepth = 1.0f;
        job.projection = kProjection;
        job.blend = 0.25f;
        ptr_teng3d->projection = kProjection;
    }
};

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000);
}

void BM_zo_rotatepts2d(benchmark::State &state)
{
    Points pts((int32_t)state.range(0));
    for (auto _ : state) {
        zo_eng3d_rotatepts2d(&pts.job);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_zo_rotatepts2d)->Name("rotatepts2d/zo")->Apply(sizes);

void BM_zo_rotateblendpts2d(benchmark::State &state)
{
    Points pts((int32_t)state.range(0));
    for (auto _ : state) {
        zo_eng3d_rotateblendpts2d(&pts.job);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_zo_rotateblendpts2d)->Name("rotateblendpts2d/zo")->Apply(sizes);

#if ZO_BENCH_EIGEN

// The same job with Eigen's fixed-size types: q = M p + t (blended or not), then the
// divide by max(z, 1) x k and the centre.
template <bool Blend> void eigenjob(Points &pts)
{
    const zo_tdrivertransform &j = pts.job;
    // a copy, so the stores through the maps cannot make the compiler reload it
    const Eigen::Matrix3f m =
        Eigen::Map<const Eigen::Matrix<float, 3, 3, Eigen::RowMajor>>(j.matrix->cell);
    const Eigen::Vector3f t(j.translationx, j.translationy, j.translationz);
    Eigen::Map<const Eigen::Matrix3Xf> p(j.array1, 3, j.count);
    Eigen::Map<Eigen::Matrix3Xf> q(j.array2, 3, j.count);
    Eigen::Map<Eigen::Matrix3Xf> r(j.array3, 3, j.count);
    const float k = ptr_teng3d->projection, f = j.blend, cx = j.centrex, cy = j.centrey;
    for (int32_t i = 0; i < j.count; i++) {
        Eigen::Vector3f v = m * p.col(i) + t;
        if (Blend)
            v = q.col(i) + f * (v - q.col(i));
        q.col(i) = v;
        const float s = 1.0f / ((v.z() >= 1.0f ? v.z() : 1.0f) * k);
        r.col(i) = Eigen::Vector3f(v.x() * s + cx, v.y() * s + cy, v.z());
    }
}

void BM_peer_rotatepts2d(benchmark::State &state)
{
    Points pts((int32_t)state.range(0));
    for (auto _ : state) {
        eigenjob<false>(pts);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_peer_rotatepts2d)->Name("rotatepts2d/peer")->Apply(sizes);

void BM_peer_rotateblendpts2d(benchmark::State &state)
{
    Points pts((int32_t)state.range(0));
    for (auto _ : state) {
        eigenjob<true>(pts);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_peer_rotateblendpts2d)->Name("rotateblendpts2d/peer")->Apply(sizes);

#endif

} // namespace

BENCHMARK_MAIN();
