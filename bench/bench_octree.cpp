// Octree box queries beside an R-tree of libspatialindex: the same 10k boxes indexed
// by both, the same query boxes, and the same hit sets checked before timing.
#include "bench/bench_driver.h"
#include "engine/3d/scene/zo_octree.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#if ZO_BENCH_SPATIALINDEX
#include <spatialindex/SpatialIndex.h>
#endif

namespace
{

struct Box {
    float c[3], e[3]; // centre, half extents
};

bool overlaps(const float *c1, const float *h1, const float *c2, const float *h2)
{
    return std::fabs(c1[0] - c2[0]) <= h1[0] + h2[0] && std::fabs(c1[1] - c2[1]) <= h1[1] + h2[1] &&
           std::fabs(c1[2] - c2[2]) <= h1[2] + h2[2];
}

// The owner of the boxes, as the build's classifier sees it.
void *classify(float *ex, float *ey, float *ez, float *radius, int32_t *id, void *user,
               int32_t mode, float cx, float cy, float cz)
{
    const std::vector<Box> &boxes = *(const std::vector<Box> *)user;
    if (!ex)
        return nullptr; // nothing is kept outside the tree
    float *out[3] = {ex, ey, ez};
    if (mode != 0) {
        const Box &b = boxes[*id];
        for (int a = 0; a < 3; a++)
            *out[a] = mode == 1 ? b.c[a] : b.e[a];
        *radius = std::sqrt(b.e[0] * b.e[0] + b.e[1] * b.e[1] + b.e[2] * b.e[2]);
        return (void *)&b;
    }
    const float c[3] = {cx, cy, cz}, h[3] = {*ex, *ey, *ez};
    for (int32_t i = *id < 0 ? 0 : *id; i < (int32_t)boxes.size(); i++) {
        const Box &b = boxes[i];
        float d[3];
        int a = 0;
        for (; a < 3; a++) {
            d[a] = std::fabs(b.c[a] - c[a]) + b.e[a];
            if (d[a] > h[a])
                break;
        }
        if (a < 3)
            continue;
        *id = i;
        *ex = d[0], *ey = d[1], *ez = d[2];
        *radius = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        return (void *)&b;
    }
    return nullptr;
}

struct Query {
    const Box *base;
    float c[3], h[3];
    std::vector<int64_t> *hits;
};

// Node boxes: 2 outside the query, 1 inside it, else 0; items: kept when they meet it.
int32_t test(void *item, void *user, float cx, float cy, float cz, float hx, float hy, float hz,
             float)
{
    const Query *q = (const Query *)user;
    if (item) {
        const Box *b = (const Box *)item;
        if (overlaps(b->c, b->e, q->c, q->h))
            q->hits->push_back(b - q->base);
        return 0;
    }
    const float c[3] = {cx, cy, cz}, h[3] = {hx, hy, hz};
    if (!overlaps(c, h, q->c, q->h))
        return 2;
    for (int a = 0; a < 3; a++)
        if (c[a] - h[a] < q->c[a] - q->h[a] || c[a] + h[a] > q->c[a] + q->h[a])
            return 0;
    return 1;
}

struct Scene {
    std::vector<Box> boxes, queries;
    zo_toctree *octree = nullptr;

    explicit Scene(int32_t n)
    {
        bench_startdriver(256 << 20);
        std::mt19937 random(12345);
        std::uniform_real_distribution<float> position(-1000.0f, 1000.0f), extent(0.5f, 12.0f),
            size(10.0f, 120.0f);
        for (int32_t i = 0; i < n; i++)
            boxes.push_back({{position(random), position(random), position(random)},
                             {extent(random), extent(random), extent(random)}});
        for (int32_t i = 0; i < 1000; i++)
            queries.push_back({{position(random), position(random), position(random)},
                               {size(random), size(random), size(random)}});
        octree = zo_octree_new(classify, &boxes, 0, 0, 0, 1012, 1012, 1012, 16.0f);
        if (!octree)
            abort();
    }

    // All hits of the queries, one after the other.
    void octreequeries(std::vector<int64_t> &hits) const
    {
        hits.clear();
        for (const Box &b : queries) {
            Query q = {boxes.data(), {b.c[0], b.c[1], b.c[2]}, {b.e[0], b.e[1], b.e[2]}, &hits};
            zo_octree_test(octree, test, &q);
        }
    }
};

const Scene &scene()
{
    static Scene s(10000);
    return s;
}

void BM_zo_octreebox(benchmark::State &state)
{
    const Scene &s = scene();
    std::vector<int64_t> hits;
    hits.reserve(1 << 16);
    for (auto _ : state) {
        s.octreequeries(hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["queries/s"] =
        benchmark::Counter((double)s.queries.size(), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hits"] = (double)hits.size();
}
BENCHMARK(BM_zo_octreebox)->Name("octreebox/zo")->Arg(10000);

#if ZO_BENCH_SPATIALINDEX
using namespace SpatialIndex;

class Collect : public IVisitor
{
public:
    explicit Collect(std::vector<int64_t> *hits) : m_hits(hits) {}
    void visitNode(const INode &) override {}
    void visitData(const IData &d) override { m_hits->push_back(d.getIdentifier()); }
    void visitData(std::vector<const IData *> &) override {}

private:
    std::vector<int64_t> *m_hits;
};

struct Peer {
    IStorageManager *storage;
    ISpatialIndex *tree;

    explicit Peer(const Scene &s)
    {
        storage = StorageManager::createNewMemoryStorageManager();
        id_type index;
        tree = RTree::createNewRTree(*storage, 0.7, 32, 32, 3, RTree::RV_RSTAR, index);
        for (size_t i = 0; i < s.boxes.size(); i++) {
            const Box &b = s.boxes[i];
            double lo[3], hi[3];
            for (int a = 0; a < 3; a++)
                lo[a] = b.c[a] - b.e[a], hi[a] = b.c[a] + b.e[a];
            tree->insertData(0, nullptr, Region(lo, hi, 3), (id_type)i);
        }
    }
    ~Peer()
    {
        delete tree;
        delete storage;
    }

    void queries(const Scene &s, std::vector<int64_t> &hits) const
    {
        hits.clear();
        Collect collect(&hits);
        for (const Box &b : s.queries) {
            double lo[3], hi[3];
            for (int a = 0; a < 3; a++)
                lo[a] = b.c[a] - b.e[a], hi[a] = b.c[a] + b.e[a];
            tree->intersectsWithQuery(Region(lo, hi, 3), collect);
        }
    }
};

const Peer &peer()
{
    static Peer p(scene());
    // both answer the same sets, query by query
    static bool checked = [] {
        const Scene &s = scene();
        std::vector<int64_t> a, b;
        for (size_t i = 0; i < s.queries.size(); i++) {
            Query q = {s.boxes.data(),
                       {s.queries[i].c[0], s.queries[i].c[1], s.queries[i].c[2]},
                       {s.queries[i].e[0], s.queries[i].e[1], s.queries[i].e[2]},
                       &a};
            a.clear();
            zo_octree_test(s.octree, test, &q);
            b.clear();
            Collect collect(&b);
            double lo[3], hi[3];
            for (int k = 0; k < 3; k++)
                lo[k] = q.c[k] - q.h[k], hi[k] = q.c[k] + q.h[k];
            p.tree->intersectsWithQuery(Region(lo, hi, 3), collect);
            std::sort(a.begin(), a.end());
            a.erase(std::unique(a.begin(), a.end()), a.end());
            std::sort(b.begin(), b.end());
            if (a != b) {
                std::fprintf(stderr, "octree and R-tree disagree on query %zu\n", i);
                abort();
            }
        }
        return true;
    }();
    (void)checked;
    return p;
}

void BM_peer_octreebox(benchmark::State &state)
{
    const Scene &s = scene();
    const Peer &p = peer();
    std::vector<int64_t> hits;
    hits.reserve(1 << 16);
    for (auto _ : state) {
        p.queries(s, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["queries/s"] =
        benchmark::Counter((double)s.queries.size(), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hits"] = (double)hits.size();
}
BENCHMARK(BM_peer_octreebox)->Name("octreebox/peer")->Arg(10000);
#endif

} // namespace

BENCHMARK_MAIN();
