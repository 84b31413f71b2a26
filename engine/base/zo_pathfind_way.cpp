// Waypoint graphs: the way table built by repeated randomised walks, the node
// octree, and the nearest-node searches.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_octree.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winboxdialog.h"

// The world's sight test: a zero-radius sweep from one point to the other.
static int32_t worldsight(void *world, int32_t collisionid, float x0, float y0, float z0, float x1,
                          float y1, float z1)
{
    return zo_world3d_testcol3dcylinder((zo_tworld3d *)world, (uint32_t)collisionid, &x1, &y1, &z1,
                                        nullptr, nullptr, nullptr, x0, y0, z0, 0.0f) != 0
               ? 1
               : 0;
}

static zo_tpathfindfindnodecb pathfind_search = {nullptr, nullptr, 0,    0.0f, 0.0f,
                                                 0.0f,    0.0f,    0.0f, -1,   worldsight};
zo_tpathfindfindnodecb *const ptr_tpathfindfindnodecb = &pathfind_search;

// Walks per destination, and steps per walk and node.
static constexpr int32_t PATHFIND_ATTEMPTS = 16;
static constexpr int32_t PATHFIND_STEPS = 8;

void zo_pathfind_setsighttest(zo_tpathfindsight sight)
{
    ptr_tpathfindfindnodecb->sight = sight ? sight : worldsight;
}

// A link target the graph can use: a node other than the link's own.
static bool validtarget(const zo_tpathfind *graph, int32_t from, int32_t to)
{
    return to >= 0 && to < graph->nbnode && to != from;
}

static float distance(const zo_tpathfindnode &a, const zo_tpathfindnode &b)
{
    return zo_eng3d_getdistpoint(a.x, a.y, a.z, b.x, b.y, b.z);
}

static float squared(const zo_tpathfindnode &a, const zo_tpathfindnode &b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The entry of node for destination d, when the table holds it.
static zo_tpathfindway *wayentry(zo_tpathfind *graph, int32_t node, int32_t d)
{
    zo_tpathfindnode &n = graph->node[node];
    return d >= 0 && d < n.nbway ? &n.way[d] : nullptr;
}

// Length along the filled entries from node to d; the walk is bounded in case the
// entries met form a loop.
static float remainder(zo_tpathfind *graph, int32_t node, int32_t d)
{
    float length = 0.0f;
    for (int32_t steps = 0; node != d && steps < graph->nbnode; steps++) {
        const zo_tpathfindway *w = wayentry(graph, node, d);
        if (!w || w->node < 0 || w->node >= graph->nbnode)
            break;
        length += w->length;
        node = w->node;
    }
    return length;
}

namespace
{

// A link as the walks use it: a target inside the graph other than its own node, the
// link's radius and the distance between the two centres.
struct step {
    int32_t node;
    float radius;
    float length;
};

// What the walks of one way table share: the usable links of every node in one array,
// the visit counters, and per node the trial way it was last added to.
struct walker {
    zo_tpathfind *graph;
    int32_t n;
    std::vector<int32_t> first; // node i's links: links[first[i] .. first[i + 1])
    std::vector<step> links;
    std::vector<int32_t> visits;
    std::vector<uint32_t> stamp; // == trialstamp: the node is in the trial way
    uint32_t trialstamp = 0;
    std::vector<float> todest; // squared distance of every node to the destination
    std::vector<zo_tpathfindway> trial, best;
    float trialsum = 0.0f; // sum of the trial way's step lengths, in step order

    explicit walker(zo_tpathfind *g)
        : graph(g), n(g->nbnode), first((size_t)n + 1), visits((size_t)n), stamp((size_t)n, 0),
          todest((size_t)n)
    {
        for (int32_t i = 0; i < n; i++) {
            first[i] = (int32_t)links.size();
            const zo_tpathfindnode &a = g->node[i];
            for (int32_t l = 0; l < a.nblink; l++)
                if (validtarget(g, i, a.link[l].node))
                    links.push_back(
                        {a.link[l].node, a.link[l].radius, distance(a, g->node[a.link[l].node])});
        }
        first[n] = (int32_t)links.size();
    }

    bool filled(int32_t node, int32_t d) const { return graph->node[node].way[d].node != -1; }

    void newtrial()
    {
        trial.clear();
        trialsum = 0.0f;
        if (++trialstamp == 0) {
            std::fill(stamp.begin(), stamp.end(), 0u);
            trialstamp = 1;
        }
    }

    // The next step of a walk from cur: fewest visits, then strictly nearer to the
    // destination, then the earlier link; null when no link leads anywhere new.
    const step *choose(int32_t cur, int32_t s) const
    {
        const step *best = nullptr;
        int32_t bestvisits = 0;
        float bestdist = 0.0f;
        for (int32_t l = first[cur]; l < first[cur + 1]; l++) {
            const int32_t t = links[l].node;
            if (t == s || stamp[t] == trialstamp)
                continue;
            const int32_t v = visits[t];
            const float dist = todest[t];
            if (!best || v < bestvisits || (v == bestvisits && dist < bestdist)) {
                best = &links[l];
                bestvisits = v;
                bestdist = dist;
            }
        }
        return best;
    }

    // One walk from s: the trial way when it reaches d or a node that knows the way on.
    bool attempt(int32_t s, int32_t d)
    {
        newtrial();
        int32_t cur = s;
        for (int32_t budget = PATHFIND_STEPS * n; budget > 0; budget--) {
            const step *l = choose(cur, s);
            if (!l) {
                // a dead end: start again from s, the raised counters steer elsewhere
                newtrial();
                cur = s;
                continue;
            }
            trial.push_back({l->node, l->radius, l->length});
            trialsum += l->length;
            stamp[l->node] = trialstamp;
            visits[l->node]++;
            if (l->node == d || filled(l->node, d))
                return true;
            cur = l->node;
        }
        newtrial();
        return false;
    }

    // Every counter takes the lowest bit of one draw of the engine's generator, in node
    // order, stepped on a local copy of its state.
    void rerandomise()
    {
        uint32_t r = zo_sys_random;
        for (int32_t &v : visits) {
            r = zo_sys_nextrandom(r);
            v = (int32_t)(r & 1);
        }
        zo_sys_random = r;
    }

    void fillway(int32_t s, int32_t d)
    {
        const zo_tpathfindnode &dest = graph->node[d];
        for (int32_t i = 0; i < n; i++)
            todest[i] = squared(graph->node[i], dest);
        std::fill(visits.begin(), visits.end(), 0);
        best.clear();
        float bestcost = 0.0f;
        for (int32_t a = 0; a < PATHFIND_ATTEMPTS; a++) {
            if (!attempt(s, d))
                continue;
            const float c = trialsum + remainder(graph, trial.back().node, d);
            if (best.empty() || c < bestcost) {
                best = trial;
                bestcost = c;
            }
            rerandomise();
        }
        if (best.empty())
            return;
        graph->node[s].way[d] = best[0];
        for (size_t i = 0; i + 1 < best.size(); i++) {
            zo_tpathfindway *w = wayentry(graph, best[i].node, d);
            if (w && w->node == -1)
                *w = best[i + 1];
        }
    }
};

} // namespace

// The box around every node sphere and the octree over it.
static void buildoctree(zo_tpathfind *graph)
{
    float lo[3], hi[3];
    for (int32_t i = 0; i < graph->nbnode; i++) {
        const zo_tpathfindnode &n = graph->node[i];
        const float c[3] = {n.x, n.y, n.z};
        for (int32_t k = 0; k < 3; k++) {
            if (i == 0 || c[k] - n.radius < lo[k])
                lo[k] = c[k] - n.radius;
            if (i == 0 || c[k] + n.radius > hi[k])
                hi[k] = c[k] + n.radius;
        }
    }
    const float depth = zo_field_getnamedkeyfloat(zo_sys_getfield(), "orvandel_octreedepth", -1);
    graph->octree =
        zo_octree_new(zo_pathfind_insertoctreecallback, graph, (lo[0] + hi[0]) * 0.5f,
                      (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f, (hi[0] - lo[0]) * 0.5f,
                      (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f, depth);
}

void zo_pathfind_buildway(zo_tpathfind *graph)
{
    if (!graph || graph->nbnode <= 0)
        return;
    // the window is asked for only from an installed toolkit, which alone takes it back
    zo_twbwindow *progress = zo_winbox_isinstalled() ? zo_winbox_installprogress(-1, -1) : nullptr;
    zo_winbox_printconsol("Building way...");
    zo_pathfind_deleteway(graph);
    zo_pathfind_update(graph);
    const int32_t n = graph->nbnode;
    for (int32_t i = 0; i < n; i++) {
        zo_tpathfindnode &node = graph->node[i];
        node.nbway = n;
        node.way = (zo_tpathfindway *)zo_mem_allocdebug(n * (int32_t)sizeof(zo_tpathfindway),
                                                        __FILE__, __LINE__);
        for (int32_t d = 0; d < n; d++)
            node.way[d] = {-1, 0.0f, 0.0f};
    }
    walker w(graph);
    int32_t shown = -1;
    for (int32_t s = 0; s < n; s++) {
        const int32_t value = (int32_t)((int64_t)s * 256 / n);
        if (value != shown) {
            shown = value;
            zo_winbox_progress(progress, "Building way...", value, value);
        }
        for (int32_t d = 0; d < n; d++)
            if (d != s && !w.filled(s, d))
                w.fillway(s, d);
    }
    buildoctree(graph);
    graph->flags |= ZO_PATHFIND_WAY;
    zo_winbox_progress(progress, "Building way...", 256, 256);
    if (progress)
        zo_winbox_uninstallprogress(progress);
}

void zo_pathfind_deleteway(zo_tpathfind *graph)
{
    if (!graph)
        return;
    for (int32_t i = 0; i < graph->nbnode; i++) {
        zo_tpathfindnode &n = graph->node[i];
        if (n.way)
            zo_mem_deallocdebug(n.way, __FILE__, __LINE__);
        n.way = nullptr;
        n.nbway = 0;
    }
    zo_pathfind_freesearch(graph);
    if (graph->octree) {
        zo_octree_free(graph->octree);
        graph->octree = nullptr;
    }
    graph->flags &= ~ZO_PATHFIND_WAY;
}

int32_t zo_pathfind_getwaypresent(zo_tpathfind *graph)
{
    return graph && (graph->flags & ZO_PATHFIND_WAY) ? 1 : 0;
}

// A stored next node outside the graph counts as no way.
int32_t zo_pathfind_getnodeway(zo_tpathfind *graph, int32_t from, int32_t to, int32_t *next,
                               float *radius, float *length)
{
    *next = -1;
    *radius = 0.0f;
    *length = 0.0f;
    if (!graph || from < 0 || from >= graph->nbnode || to < 0 || to >= graph->nbnode ||
        !(graph->flags & ZO_PATHFIND_WAY))
        return -1;
    const zo_tpathfindway *w = wayentry(graph, from, to);
    if (!w || w->node < 0 || w->node >= graph->nbnode)
        return -1;
    *next = w->node;
    *radius = w->radius;
    *length = w->length;
    return 0;
}

void *zo_pathfind_insertoctreecallback(float *sx, float *sy, float *sz, float *dist, int32_t *item,
                                       void *user, int32_t mode, float cx, float cy, float cz)
{
    zo_tpathfind *graph = (zo_tpathfind *)user;
    if (!dist || !graph || !item)
        return nullptr;
    if (mode == 0) {
        for (int32_t i = *item < 0 ? 0 : *item; i < graph->nbnode; i++) {
            zo_tpathfindnode &n = graph->node[i];
            const float ex = std::fabs(n.x - cx) + n.radius, ey = std::fabs(n.y - cy) + n.radius,
                        ez = std::fabs(n.z - cz) + n.radius;
            if (ex <= *sx && ey <= *sy && ez <= *sz) {
                *sx = ex, *sy = ey, *sz = ez;
                *dist = zo_eng3d_sqrt(ex * ex + ey * ey + ez * ez);
                *item = i;
                return &n;
            }
        }
        return nullptr;
    }
    if (*item < 0 || *item >= graph->nbnode)
        return nullptr;
    zo_tpathfindnode &n = graph->node[*item];
    if (mode == 1) {
        *sx = n.x, *sy = n.y, *sz = n.z;
        return &n;
    }
    if (mode == 2) {
        *sx = *sy = *sz = *dist = n.radius;
        return &n;
    }
    return nullptr;
}

// In sight when no world is given, or the world's sweep between the point and the
// node's centre, both raised by a quarter of the node's radius, is not stopped.
static bool insight(const zo_tpathfindnode &n)
{
    zo_tpathfindfindnodecb *s = ptr_tpathfindfindnodecb;
    if (!s->world || !s->sight)
        return true;
    const float lift = n.radius * 0.25f;
    return !s->sight(s->world, s->collisionid, s->x, s->y - lift, s->z, n.x, n.y - lift, n.z);
}

static float pointdistance(const zo_tpathfindnode &n)
{
    const zo_tpathfindfindnodecb *s = ptr_tpathfindfindnodecb;
    return zo_eng3d_getdistpoint(s->x, s->y, s->z, n.x, n.y, n.z);
}

// A height difference counts twice a horizontal one.
static float weighted(const zo_tpathfindnode &n)
{
    const zo_tpathfindfindnodecb *s = ptr_tpathfindfindnodecb;
    const float dx = n.x - s->x, dy = n.y - s->y, dz = n.z - s->z;
    return dx * dx + dz * dz + 4.0f * dy * dy;
}

// Octree nodes farther than the best distance are skipped.
static int32_t octreenode(float cx, float cy, float cz, float radius)
{
    const zo_tpathfindfindnodecb *s = ptr_tpathfindfindnodecb;
    if (s->node < 0)
        return 0;
    const float d = zo_eng3d_getdistpoint(s->x, s->y, s->z, cx, cy, cz) - radius;
    return d <= s->distance ? 0 : -1;
}

int32_t zo_pathfind_findnode3dcbk(void *item, void *, float cx, float cy, float cz, float, float,
                                  float, float radius)
{
    if (!item)
        return octreenode(cx, cy, cz, radius);
    zo_tpathfindfindnodecb *s = ptr_tpathfindfindnodecb;
    const zo_tpathfindnode &n = *(const zo_tpathfindnode *)item;
    const float d = pointdistance(n);
    if ((s->node < 0 || d < s->distance) && insight(n)) {
        s->node = n.index;
        s->distance = d;
    }
    return 0;
}

int32_t zo_pathfind_findnode2dcbk(void *item, void *, float cx, float cy, float cz, float, float,
                                  float, float radius)
{
    if (!item)
        return octreenode(cx, cy, cz, radius);
    zo_tpathfindfindnodecb *s = ptr_tpathfindfindnodecb;
    const zo_tpathfindnode &n = *(const zo_tpathfindnode *)item;
    const float w = weighted(n);
    if ((s->node < 0 || w < s->weighted) && insight(n)) {
        s->node = n.index;
        s->weighted = w;
        s->distance = pointdistance(n);
    }
    return 0;
}

// Both searches: the octree when it holds nodes, else a scan in node order that stops
// at a best node holding the point.
static int32_t findnode(zo_tpathfind *graph, void *world, int32_t collisionid, float x, float y,
                        float z, float *radius, float *dist, bool flat)
{
    *radius = 0.0f;
    *dist = 0.0f;
    if (!graph || graph->nbnode <= 0)
        return -1;
    zo_tpathfindfindnodecb *s = ptr_tpathfindfindnodecb;
    s->graph = graph;
    s->world = world;
    s->collisionid = collisionid;
    s->x = x, s->y = y, s->z = z;
    s->distance = 0.0f;
    s->weighted = 0.0f;
    s->node = -1;
    if (graph->octree && graph->octree->nbnode > 0 && !zo_pathfind_flatsearch(graph, flat, insight))
        zo_octree_test(graph->octree, flat ? zo_pathfind_findnode2dcbk : zo_pathfind_findnode3dcbk,
                       graph);
    if (s->node < 0 || s->node >= graph->nbnode) {
        s->node = -1;
        float best = 0.0f;
        for (int32_t i = 0; i < graph->nbnode; i++) {
            const zo_tpathfindnode &n = graph->node[i];
            if (!insight(n))
                continue;
            const float dx = n.x - x, dy = n.y - y, dz = n.z - z;
            const float v = flat ? weighted(n) : dx * dx + dy * dy + dz * dz;
            if (s->node >= 0 && !(v < best))
                continue;
            s->node = i;
            best = v;
            if (pointdistance(n) < n.radius)
                break;
        }
    }
    if (s->node < 0)
        return -1;
    *radius = graph->node[s->node].radius;
    *dist = pointdistance(graph->node[s->node]);
    return s->node;
}

int32_t zo_pathfind_findnode3d(zo_tpathfind *graph, void *world, int32_t collisionid, float x,
                               float y, float z, float *radius, float *distance)
{
    return findnode(graph, world, collisionid, x, y, z, radius, distance, false);
}

int32_t zo_pathfind_findnode2d(zo_tpathfind *graph, void *world, int32_t collisionid, float x,
                               float y, float z, float *radius, float *distance)
{
    return findnode(graph, world, collisionid, x, y, z, radius, distance, true);
}
