// Waypoint graphs beside their peers: the nearest node of 10^4 nodes through the node
// octree against a k-d tree, and the way table of 50, 100 and 200 nodes against an
// all-pairs shortest-path computation; the ratio of the table's way lengths to the
// shortest ones is reported as a counter.
#include "bench/bench_driver.h"
#include "engine/3d/scene/zo_octree.h"
#include "engine/base/zo_pathfind.h"
#include "engine/kernel/zo_sys.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#if ZO_BENCH_NANOFLANN
#include <nanoflann.hpp>
#endif
#if ZO_BENCH_BOOSTGRAPH
// the peer's edge iterators trip this warning in its own headers
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/floyd_warshall_shortest.hpp>
#endif

namespace
{

// Each call advances the caller's s by one xorshift step and returns it, so a seed fixes the whole
// sequence. From s = 1 the three shifts give 8193, 8193 and 270369. Zero maps to itself for ever,
// so a seed must not be 0.
uint32_t nextrandom(uint32_t &s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// n nodes of radius 1 scattered over a square of the given side, at heights 0..63.
zo_tpathfind *scatter(int32_t n, float side, uint32_t seed)
{
    zo_tpathfind *g = zo_pathfind_new();
    for (int32_t i = 0; i < n; i++) {
        zo_pathfind_insertnode(g);
        // The draw modulo 65536 over 65536 lies in [0, 1), so x and z stay below side: a draw of
        // 32768 with side 1000 gives 500. Changing the order of the draws changes every graph
        // built from a seed.
        const float x = (float)(nextrandom(seed) % 65536) / 65536.0f * side;
        const float z = (float)(nextrandom(seed) % 65536) / 65536.0f * side;
        zo_pathfind_setnodepos(g, i, x, (float)(nextrandom(seed) % 64), z);
        zo_pathfind_setnoderadius(g, i, 1.0f);
    }
    // The caller owns the graph; the way table benchmarks free theirs after the loop.
    return g;
}

// The node octree alone, as the way building makes it, without the way table.
void buildoctree(zo_tpathfind *g, float side)
{
    // The margin of 2 keeps a node of radius 1 on the border wholly inside the box. Side 10000
    // gives h = 5002 around centre 5000, so -2 to 10002; the heights run likewise from -2 to 66.
    const float h = side * 0.5f + 2.0f;
    g->octree = zo_octree_new(zo_pathfind_insertoctreecallback, g, side * 0.5f, 32.0f, side * 0.5f,
                              h, 34.0f, h, 1.0f);
    // The flag is raised with no table computed, so such a graph serves node lookups, not walks
    // along ways.
    g->flags |= ZO_PATHFIND_WAY;
}

// Points are stored flat as x, y, z triples, so query i starts at element 3 * i and the vector
// holds 3 * n floats. Only the middle value is scaled to the height range of 64.
std::vector<float> queries(int32_t n, float side)
{
    std::vector<float> q;
    // The seed is fixed, so every call with the same arguments returns the same points.
    uint32_t s = 0x2545F491u;
    for (int32_t i = 0; i < n; i++)
        for (int32_t k = 0; k < 3; k++)
            q.push_back((float)(nextrandom(s) % 65536) / 65536.0f * (k == 1 ? 64.0f : side));
    return q;
}

constexpr int32_t kNodes = 10000;
constexpr float kSide = 10000.0f;

struct Nearest {
    zo_tpathfind *graph = nullptr;
    std::vector<float> q = queries(1024, kSide);
    Nearest()
    {
        graph = scatter(kNodes, kSide, 77);
        buildoctree(graph, kSide);
    }
};

// The static is built on the first call, which comes after main has started the driver; a
// namespace-scope object would be built before it. Both nearest-node benchmarks share it, and so
// the same nodes and queries.
Nearest &nearest()
{
    static Nearest n;
    return n;
}

void nearestZo(benchmark::State &st)
{
    Nearest &n = nearest();
    size_t i = 0;
    float radius, distance;
    for (auto _ : st) {
        // The index wraps after the last query: the pass with i = 1024 reads query 0 again.
        const float *p = &n.q[3 * (i++ % 1024)];
        benchmark::DoNotOptimize(
            zo_pathfind_findnode3d(n.graph, nullptr, 0, p[0], p[1], p[2], &radius, &distance));
    }
}

#if ZO_BENCH_NANOFLANN
// Gives nanoflann its view of the points. Coordinates are read straight from the graph's node
// array, so the graph must outlive the tree and its nodes must not move once the index is built.
struct Cloud {
    zo_tpathfind *g;
    size_t kdtree_get_point_count() const { return (size_t)g->nbnode; }
    float kdtree_get_pt(size_t i, size_t k) const
    {
        const zo_tpathfindnode &n = g->node[i];
        return k == 0 ? n.x : (k == 1 ? n.y : n.z);
    }
    // Returning false makes nanoflann compute the bounding box from the points itself.
    template <class B> bool kdtree_get_bbox(B &) const { return false; }
};
using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud,
                                                 3, uint32_t>;

struct Peer {
    // cloud must stay declared before tree, because members are built in that order and the tree
    // keeps a reference to it.
    Cloud cloud{nearest().graph};
    Tree tree{3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10)};
    Peer()
    {
        tree.buildIndex();
        // both answer the same node for every query
        Nearest &n = nearest();
        // This check runs once, outside the timed loop. Only indices are compared, since d2 is a
        // squared distance; two nodes equally far from a query could therefore also count as a
        // difference.
        for (int32_t i = 0; i < 1024; i++) {
            uint32_t index;
            float d2, radius, distance;
            tree.knnSearch(&n.q[3 * i], 1, &index, &d2);
            const float *p = &n.q[3 * i];
            if (zo_pathfind_findnode3d(n.graph, nullptr, 0, p[0], p[1], p[2], &radius, &distance) !=
                (int32_t)index) {
                std::fprintf(stderr, "nearest node differs at query %d\n", (int)i);
                std::abort();
            }
        }
    }
};

void nearestPeer(benchmark::State &st)
{
    static Peer peer;
    Nearest &n = nearest();
    size_t i = 0;
    uint32_t index;
    float d2;
    for (auto _ : st) {
        const float *p = &n.q[3 * (i++ % 1024)];
        peer.tree.knnSearch(p, 1, &index, &d2);
        benchmark::DoNotOptimize(index);
    }
}
#endif

// n nodes, each linked both ways to its neighbours closer than the reach.
zo_tpathfind *roads(int32_t n)
{
    const float side = 1000.0f;
    // side / sqrt(n) is the mean spacing, so the reach is 2.2 spacings and the links per node stay
    // about the same for any n. With n = 100 the spacing is 100 and the reach 220.
    const float reach = side * 2.2f / std::sqrt((float)n);
    // The seed depends on n alone, so both way benchmarks get identical roads for one size.
    zo_tpathfind *g = scatter(n, side, 1234 + n);
    for (int32_t a = 0; a < n; a++)
        for (int32_t b = 0; b < n; b++) {
            const zo_tpathfindnode &p = g->node[a], &q = g->node[b];
            // Height is left out of the reach test. Each ordered pair is visited, so a and b get
            // one link in each direction.
            if (a != b && std::hypot(p.x - q.x, p.z - q.z) < reach)
                zo_pathfind_linknode(g, a, b, 10.0f);
        }
    return g;
}

#if ZO_BENCH_BOOSTGRAPH
using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;

Graph peergraph(zo_tpathfind *g)
{
    Graph peer((size_t)g->nbnode);
    for (int32_t a = 0; a < g->nbnode; a++)
        for (int32_t l = 0; l < g->node[a].nblink; l++) {
            const zo_tpathfindnode &p = g->node[a], &q = g->node[p.link[l].node];
            // Unlike the reach test, the weight counts height: 30 apart on the plane and 40 in
            // height gives 50.
            boost::add_edge((size_t)a, (size_t)p.link[l].node,
                            std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                                      (p.z - q.z) * (p.z - q.z)),
                            peer);
        }
    return peer;
}

// Boost leaves the largest float for a pair with no path, which lengthratio tests for. Allocating
// the matrix is part of the time buildwayPeer measures.
std::vector<std::vector<float>> shortest(Graph &peer)
{
    const size_t n = boost::num_vertices(peer);
    std::vector<std::vector<float>> d(n, std::vector<float>(n));
    boost::floyd_warshall_all_pairs_shortest_paths(peer, d);
    return d;
}

void buildwayPeer(benchmark::State &st)
{
    zo_tpathfind *g = roads((int32_t)st.range(0));
    Graph peer = peergraph(g);
    for (auto _ : st)
        benchmark::DoNotOptimize(shortest(peer));
    zo_pathfind_free(g);
}

// Mean of the table's way length over the shortest, over the pairs both connect.
double lengthratio(zo_tpathfind *g, const std::vector<std::vector<float>> &d)
{
    double sum = 0.0;
    int64_t pairs = 0;
    for (int32_t a = 0; a < g->nbnode; a++)
        for (int32_t b = 0; b < g->nbnode; b++) {
            if (a == b || !(d[a][b] < 1e30f))
                continue;
            float length = 0.0f, radius, step;
            int32_t at = a, next, hops = 0;
            // Follows the table hop by hop, adding each step's length. The hop count ends a walk
            // that would circle: with 50 nodes it stops after 51 steps at most.
            while (at != b && hops++ <= g->nbnode &&
                   zo_pathfind_getnodeway(g, at, b, &next, &radius, &step) == 0) {
                length += step;
                at = next;
            }
            // A pair whose walk did not arrive is left out of the mean, so the ratio does not show
            // it. The second test avoids dividing by zero for nodes at the same place.
            if (at == b && d[a][b] > 0.0f) {
                sum += length / d[a][b];
                pairs++;
            }
        }
    return pairs ? sum / (double)pairs : 0.0;
}
#endif

void buildwayZo(benchmark::State &st)
{
    zo_tpathfind *g = roads((int32_t)st.range(0));
    for (auto _ : st) {
        // Every iteration builds from the same random state; the reseeding is inside the timed
        // part.
        zo_sys_initrandom(7);
        zo_pathfind_buildway(g);
    }
#if ZO_BENCH_BOOSTGRAPH
    Graph peer = peergraph(g);
    // Reads the table left by the last timed build, so it must come after the loop and before the
    // graph is freed.
    st.counters["length/shortest"] = lengthratio(g, shortest(peer));
#endif
    zo_pathfind_free(g);
}

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(256 << 20);
    benchmark::RegisterBenchmark("nearest/zo/10000", nearestZo);
#if ZO_BENCH_NANOFLANN
    benchmark::RegisterBenchmark("nearest/peer/10000", nearestPeer);
#endif
    // The library appends the argument to the name, so the two sides of each size appear one after
    // the other.
    for (int64_t n : {50, 100, 200}) {
        benchmark::RegisterBenchmark("buildway/zo", buildwayZo)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
#if ZO_BENCH_BOOSTGRAPH
        benchmark::RegisterBenchmark("buildway/peer", buildwayPeer)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
#endif
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
