// Octree box queries beside an R-tree of libspatialindex: the same 10k boxes indexed
// by both, the same query boxes, and the same hit sets checked before timing.
#include "bench/bench_driver.h"
#include "engine/3d/scene/zo_octree.h"
#include "tests/support/zo_testboxes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

using zotest::Box;

// Box i of the owner is known by its index i in both trees, which is what makes their hit lists
// comparable.
struct Scene {
    zotest::BoxOwner owner;
    std::vector<Box> queries;
    zo_toctree *octree = nullptr;

    explicit Scene(int32_t n)
    {
        bench_startdriver(256 << 20);
        // The fixed seed repeats the same boxes and queries on every run, so timings and hit
        // counts can be compared; adding or reordering draws changes everything drawn after them.
        std::mt19937 random(12345);
        std::uniform_real_distribution<float> position(-1000.0f, 1000.0f), extent(0.5f, 12.0f),
            size(10.0f, 120.0f);
        for (int32_t i = 0; i < n; i++)
            owner.boxes.push_back({{position(random), position(random), position(random)},
                                   {extent(random), extent(random), extent(random)}});
        for (int32_t i = 0; i < 1000; i++)
            queries.push_back({{position(random), position(random), position(random)},
                               {size(random), size(random), size(random)}});
        // Centres stay within 1000 of the origin and half-sizes within 12, so no box reaches past
        // 1012 on any axis; widen these bounds together with the distributions.
        octree = zo_octree_new(zotest::classifyboxes, &owner, 0, 0, 0, 1012, 1012, 1012, 16.0f);
        if (!octree)
            abort();
    }

    // The hits of one query box, appended to the query's list.
    void query(const Box &b, zotest::BoxQuery &q) const
    {
        // Only the centre and half-size are replaced, so one BoxQuery can gather the hits of many
        // queries until its caller clears the list.
        for (int a = 0; a < 3; a++)
            q.c[a] = b.c[a], q.h[a] = b.e[a];
        zo_octree_test(octree, zotest::queryboxes, &q);
    }
};

const Scene &scene()
{
    // Built on the first call and then shared, so repeated benchmark runs do not pay for it again.
    static Scene s(10000);
    return s;
}

void BM_zo_octreebox(benchmark::State &state)
{
    const Scene &s = scene();
    zotest::BoxQuery q = {{}, {}, &s.owner, {}};
    // Room is taken before timing and clear() keeps it, so the list does not grow inside the loop
    // unless a pass exceeds 65536 hits.
    q.hits.reserve(1 << 16);
    for (auto _ : state) {
        q.hits.clear();
        for (const Box &b : s.queries)
            s.query(b, q);
        benchmark::DoNotOptimize(q.hits.data());
    }
    // The rate scales the 1000 queries of one pass by the iterations: 10 passes in 2 seconds give
    // 5000 queries/s.
    state.counters["queries/s"] =
        benchmark::Counter((double)s.queries.size(), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hits"] = (double)q.hits.size();
}
// The argument only labels the result; the box count comes from scene(), so change both together.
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

// Turns centre and half-size into corners: centre 5 with half-size 2 spans 3 to 7.
Region region(const Box &b)
{
    double lo[3], hi[3];
    for (int a = 0; a < 3; a++)
        lo[a] = b.c[a] - b.e[a], hi[a] = b.c[a] + b.e[a];
    return Region(lo, hi, 3);
}

struct Peer {
    IStorageManager *storage;
    ISpatialIndex *tree;

    explicit Peer(const Scene &s)
    {
        storage = StorageManager::createNewMemoryStorageManager();
        id_type index;
        tree = RTree::createNewRTree(*storage, 0.7, 32, 32, 3, RTree::RV_RSTAR, index);
        for (size_t i = 0; i < s.owner.boxes.size(); i++)
            tree->insertData(0, nullptr, region(s.owner.boxes[i]), (id_type)i);
        // both answer the same sets, query by query
        for (size_t i = 0; i < s.queries.size(); i++) {
            zotest::BoxQuery q = {{}, {}, &s.owner, {}};
            s.query(s.queries[i], q);
            std::vector<int64_t> a(q.hits.begin(), q.hits.end()), b;
            Collect collect(&b);
            tree->intersectsWithQuery(region(s.queries[i]), collect);
            // The trees report hits in different orders, so both lists are sorted first;
            // duplicates stay, and a box reported twice by one side counts as a disagreement.
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            if (a != b) {
                std::fprintf(stderr, "octree and R-tree disagree on query %zu\n", i);
                abort();
            }
        }
    }
    ~Peer()
    {
        // The tree still uses its storage while it is destroyed, so it goes first.
        delete tree;
        delete storage;
    }
};

const Peer &peer()
{
    static Peer p(scene());
    return p;
}

void BM_peer_octreebox(benchmark::State &state)
{
    const Scene &s = scene();
    const Peer &p = peer();
    std::vector<int64_t> hits;
    hits.reserve(1 << 16);
    for (auto _ : state) {
        hits.clear();
        Collect collect(&hits);
        // Each Region is built inside the timed loop, so the conversion is part of the peer's
        // time.
        for (const Box &b : s.queries)
            p.tree->intersectsWithQuery(region(b), collect);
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
