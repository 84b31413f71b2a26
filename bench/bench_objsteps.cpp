// The per-frame steps of a 10k-point object (view test, point and normal transforms
// through the driver boundary, environment light over its face points) beside Eigen
// doing the same transforms on the same arrays, and the same light loop.
#include "bench/bench_driver.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if ZO_BENCH_EIGEN
#include <Eigen/Core>
#endif

namespace
{

const int32_t kSide = 100; // 100 x 100 points, two triangles per grid cell
const float kProjection = 0.002f;

// One scene holding the object, made once with the driver however often a benchmark runs.
struct Frame {
    zo_tscn3d *scene = nullptr;
    zo_tobj3d *object = nullptr;

    Frame()
    {
        bench_startdriver(256 << 20);
        zo_teng3d *e = ptr_teng3d;
        e->fclipxmin = 0.0f, e->fclipxend = 640.0f;
        e->fclipymin = 0.0f, e->fclipyend = 480.0f;
        e->ffar = 100000.0f;
        e->centrex = 320.0f, e->centrey = 240.0f;
        e->projection = kProjection;
        scene = zo_scn3d_new();
        scene->envred = 255.0f, scene->envgreen = 200.0f, scene->envblue = 100.0f;
        object = (zo_tobj3d *)zo_array_insertcelldebug(&scene->nbobj3d, (void **)&scene->obj3d,
                                                       sizeof(zo_tobj3d), 0, "bench", __LINE__);
        for (int32_t y = 0; y < kSide; y++)
            for (int32_t x = 0; x < kSide; x++)
                zo_obj3d_insertpoint(object, (float)x - 50.0f, (float)y - 50.0f,
                                     std::sin((float)(x * y) * 0.01f) * 4.0f);
        for (int32_t y = 0; y + 1 < kSide; y++)
            for (int32_t x = 0; x + 1 < kSide; x++) {
                const int32_t a = y * kSide + x;
                zo_obj3d_insertface(object, a, a + 1, a + kSide + 1);
                zo_obj3d_insertface(object, a, a + kSide + 1, a + kSide);
            }
        zo_obj3d_makenormpts(object);
        zo_obj3d_makesphere(object);
        zo_obj3d_makepointer(object, scene);
        zo_eng3d_angletomatrixxzy(&object->currentmatrix, 300, 1200, 100);
        object->posdstx = 1.0f, object->posdsty = -2.0f, object->posdstz = 300.0f;
        if (object->nbpoint != kSide * kSide || !object->normdst) {
            std::fprintf(stderr, "bench_objsteps: the object was not built\n");
            std::exit(1);
        }
    }
};

Frame &frame()
{
    static Frame f;
    return f;
}

void BM_zo_objsteps(benchmark::State &state)
{
    Frame &f = frame();
    zo_tobj3d *o = f.object;
    for (auto _ : state) {
        if (zo_obj3d_checksphere(f.scene, o) == 0) {
            zo_obj3d_rotatepts2d(o);
            zo_obj3d_rotatenormpts(o);
            zo_obj3d_envlight(f.scene, o);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * o->nbpoint);
}
BENCHMARK(BM_zo_objsteps)->Name("objsteps/zo/10000");

#if ZO_BENCH_EIGEN

// The light of each face point from the z of its point's turned normal, as the engine
// defines it; the same loop for the peer, which has no such step.
void envlight(zo_tscn3d *scene, zo_tobj3d *o)
{
    const float *n = o->normdst;
    for (int32_t i = 0; i < o->nbfacepoint; i++) {
        zo_tobj3dfacepoint &p = o->facepoint[i];
        const float z = n[p.point * 3 + 2];
        p.color[1] = (uint8_t)(int32_t)std::fabs(z * scene->envred);
        p.color[2] = (uint8_t)(int32_t)std::fabs(z * scene->envgreen);
        p.color[3] = (uint8_t)(int32_t)std::fabs(z * scene->envblue);
    }
}

void BM_peer_objsteps(benchmark::State &state)
{
    Frame &f = frame();
    zo_tobj3d *o = f.object;
    const int32_t count = o->nbpoint;
    Eigen::VectorXf scratch(count);
    for (auto _ : state) {
        const Eigen::Matrix3f m =
            Eigen::Map<const Eigen::Matrix<float, 3, 3, Eigen::RowMajor>>(o->currentmatrix.cell);
        const Eigen::Vector3f t(o->posdstx, o->posdsty, o->posdstz);
        // the view test: the sphere's centre in camera space against the far distance
        const Eigen::Vector3f c = m * Eigen::Vector3f(o->spherex, o->spherey, o->spherez) + t;
        if (c.z() + o->radius > 1.0f && c.z() - o->radius < ptr_teng3d->ffar) {
            Eigen::Map<const Eigen::Matrix3Xf> p(o->point, 3, count);
            Eigen::Map<Eigen::Matrix3Xf> q(o->pointdst, 3, count);
            Eigen::Map<Eigen::Matrix3Xf> r(o->pointproj, 3, count);
            q.noalias() = m.lazyProduct(p).colwise() + t;
            const float k = ptr_teng3d->projection;
            scratch = (q.row(2).array().max(1.0f) * k).inverse().matrix().transpose();
            r.row(0) =
                (q.row(0).array() * scratch.transpose().array() + ptr_teng3d->centrex).matrix();
            r.row(1) =
                (q.row(1).array() * scratch.transpose().array() + ptr_teng3d->centrey).matrix();
            r.row(2) = q.row(2);
            Eigen::Map<const Eigen::Matrix3Xf> n(o->norm, 3, o->nbnorm);
            Eigen::Map<Eigen::Matrix3Xf> nd(o->normdst, 3, o->nbnorm);
            nd.noalias() = m.lazyProduct(n);
            envlight(f.scene, o);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_peer_objsteps)->Name("objsteps/peer/10000");

#endif

} // namespace

BENCHMARK_MAIN();
