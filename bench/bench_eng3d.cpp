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

// Goes into both the job and the engine's global, as eigenjob reads the global and not the job.
const float kProjection = 0.002f;

// The job points into this object's own vectors and matrix, so a copied or moved Points would
// carry pointers to the old one; build it in place and keep it there.
struct Points {
    std::vector<float> p, q, r;
    std::vector<float> scratch; // the peer's reciprocal depths
    zo_teng3dmatrix m;
    zo_tdrivertransform job;

    explicit Points(int32_t n) : p(3 * n), q(3 * n), r(3 * n), scratch(n)
    {
        // A fixed nonzero seed gives every run the same points; xorshift would stay at zero if
        // started there.
        uint32_t s = 0x9E3779B9u;
        for (float &v : p) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            // The low 16 bits map to -128 up to just under 128: 0 gives -128, 0x8000 gives 0.
            v = (float)(s & 0xFFFF) / 256.0f - 128.0f;
        }
        // Gives the blended run defined values to start from, and is done before data() is taken
        // because assigning to a vector may reallocate it.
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

// The same job in Eigen's array expressions: q = M p + t (blended or not), then the
// divide by max(z, 1) x k and the centre.
template <bool Blend> void eigenjob(Points &pts)
{
    const zo_tdrivertransform &j = pts.job;
    // The cells are read row by row, then copied into Eigen's default column-major matrix; mapping
    // them directly as Matrix3f would give the transpose.
    const Eigen::Matrix3f m =
        Eigen::Map<const Eigen::Matrix<float, 3, 3, Eigen::RowMajor>>(j.matrix->cell);
    const Eigen::Vector3f t(j.translationx, j.translationy, j.translationz);
    // One column is one point of three consecutive floats; the maps copy nothing, so writes to q
    // and r land in the vectors of pts.
    Eigen::Map<const Eigen::Matrix3Xf> p(j.array1, 3, j.count);
    Eigen::Map<Eigen::Matrix3Xf> q(j.array2, 3, j.count);
    Eigen::Map<Eigen::Matrix3Xf> r(j.array3, 3, j.count);
    Eigen::Map<Eigen::RowVectorXf> s(pts.scratch.data(), j.count);
    // In the blended case q persists between calls: with f = 0.25, a value of 0 heading for 100
    // becomes 25, then 43.75.
    const float k = ptr_teng3d->projection, f = j.blend;
    if (Blend)
        q += f * ((m.lazyProduct(p)).colwise() + t - q);
    else
        q.noalias() = m.lazyProduct(p).colwise() + t;
    // For z = 300, s is 1 / (300 x 0.002) = 1.667, so x = 30 lands at 50 + 320 = 370. The clamp
    // prevents division by zero or a negative depth; its 1.0f repeats the job's neardepth, so
    // change both together.
    s = (q.row(2).array().max(1.0f) * k).inverse().matrix();
    r.row(0) = (q.row(0).array() * s.array() + j.centrex).matrix();
    r.row(1) = (q.row(1).array() * s.array() + j.centrey).matrix();
    // Keeps the depth unclamped and unscaled.
    r.row(2) = q.row(2);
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

// Stays outside the unnamed namespace because it defines main.
BENCHMARK_MAIN();
