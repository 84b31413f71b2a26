// Waypoint graph construction tools: moving every node and dropping it onto the floor,
// linking the nodes that see each other, splitting long links with new nodes, and the
// clean-up of crossing links and of links that pass through nodes.
#include <cmath>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_pathfind.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winboxdialog.h"

void zo_pathfind_move(zo_tpathfind *graph, float dx, float dy, float dz)
{
    if (!graph)
        return;
    zo_pathfind_deleteway(graph);
    for (int32_t i = 0; i < graph->nbnode; i++) {
        graph->node[i].x += dx;
        graph->node[i].y += dy;
        graph->node[i].z += dz;
    }
}

namespace
{

// The tool's progress window, asked for only from an installed toolkit.
struct Progress {
    zo_twbwindow *window = zo_winbox_isinstalled() ? zo_winbox_installprogress(-1, -1) : nullptr;
    int32_t shown = -1;
    void show(const char *text, int32_t value)
    {
        if (value == shown)
            return;
        shown = value;
        zo_winbox_progress(window, text, 2, value);
    }
    ~Progress()
    {
        if (window)
            zo_winbox_uninstallprogress(window);
    }
};

bool valid(const zo_tpathfind *g, int32_t n)
{
    return n >= 0 && n < g->nbnode;
}

float length(const zo_tpathfindnode &a, const zo_tpathfindnode &b)
{
    return zo_eng3d_getdistpoint(a.x, a.y, a.z, b.x, b.y, b.z);
}

// A sweep of a vertical cylinder through the world from (x0, y0, z0) to (x1, y1, z1);
// on a hit the point where it stopped comes out in the end point.
bool sweep(zo_tworld3d *world, int32_t collisionid, float radius, float x0, float y0, float z0,
           float *x1, float *y1, float *z1)
{
    return zo_world3d_testcol3dcylinder(world, (uint32_t)collisionid, x1, y1, z1, nullptr, nullptr,
                                        nullptr, x0, y0, z0, radius) != 0;
}

// The floor under (x, y, z): y where a thin sweep down from there stops, or y itself
// when it meets nothing (y grows downward).
float floorbelow(zo_tworld3d *world, int32_t collisionid, float x, float y, float z)
{
    float ex = x, ey = y + 32768.0f, ez = z;
    return sweep(world, collisionid, 1.0f, x, y, z, &ex, &ey, &ez) ? ey : y;
}

// The first link of a to b that the tools may use, or -1.
int32_t findlink(const zo_tpathfind *g, int32_t a, int32_t b)
{
    const zo_tpathfindnode &n = g->node[a];
    for (int32_t k = 0; k < n.nblink; k++)
        if (n.link[k].node == b)
            return valid(g, b) && b != a ? k : -1;
    return -1;
}

void unlinkpair(zo_tpathfind *g, int32_t a, int32_t b)
{
    zo_pathfind_unlinknode(g, a, b);
    zo_pathfind_unlinknode(g, b, a);
}

// Links a-b and c-d too close to each other and meeting at no node: the longer pair
// goes. Answers true when a link of a was removed.
bool uncross(zo_tpathfind *g, int32_t a, int32_t b, int32_t c, int32_t d)
{
    const zo_tpathfindnode &A = g->node[a], &B = g->node[b], &C = g->node[c], &D = g->node[d];
    const float s =
        zo_eng3d_getdistsegment(A.x, A.y, A.z, B.x, B.y, B.z, C.x, C.y, C.z, D.x, D.y, D.z);
    const float margin = 0.25f * (A.radius + B.radius + C.radius + D.radius);
    if (!(s < std::fabs(A.y - B.y) + std::fabs(C.y - D.y) + margin))
        return false;
    float px = B.x, py = B.y, pz = B.z, qx = D.x, qy = D.y, qz = D.z;
    zo_eng3d_projectsegmenttosegment(A.x, A.y, A.z, C.x, C.y, C.z, &px, &py, &pz, &qx, &qy, &qz);
    const float mx = (px + qx) * 0.5f, my = (py + qy) * 0.5f, mz = (pz + qz) * 0.5f;
    for (int32_t e = 0; e < g->nbnode; e++) {
        const zo_tpathfindnode &E = g->node[e];
        if (zo_eng3d_getdistpoint(mx, my, mz, E.x, E.y, E.z) < E.radius + margin)
            return false; // the links meet at that node
    }
    if (length(A, B) < length(C, D)) {
        unlinkpair(g, c, d);
        return false;
    }
    unlinkpair(g, a, b);
    return true;
}

void crossedlinks(zo_tpathfind *g, Progress &progress)
{
    for (int32_t a = 0; a < g->nbnode - 1; a++) {
        progress.show("Check crossed links-links...", a * 256 / (g->nbnode - 1));
        for (int32_t k = 0; k < g->node[a].nblink; k++) {
            const int32_t b = g->node[a].link[k].node;
            if (!valid(g, b) || b == a)
                continue;
            bool restart = false;
            for (int32_t c = a + 1; !restart && c < g->nbnode; c++) {
                if (c == b)
                    continue;
                for (int32_t l = 0; !restart && l < g->node[c].nblink; l++) {
                    const int32_t d = g->node[c].link[l].node;
                    if (!valid(g, d) || d == a || d == b || d == c)
                        continue;
                    restart = uncross(g, a, b, c, d);
                }
            }
            if (restart)
                k = -1; // a's links changed: start again from its first
        }
    }
    progress.show("Check crossed links-links...", 256);
}

void linksthroughnodes(zo_tpathfind *g, Progress &progress)
{
    for (int32_t a = 0; a < g->nbnode; a++) {
        progress.show("Check crossed nodes-links...", a * 256 / g->nbnode);
        for (int32_t k = 0; k < g->node[a].nblink; k++)
            for (int32_t e = 0; e < g->nbnode && k < g->node[a].nblink; e++) {
                const zo_tpathfindlink link = g->node[a].link[k];
                const int32_t b = link.node;
                if (!valid(g, b) || b == a || e == a || e == b)
                    continue;
                const zo_tpathfindnode &A = g->node[a], &B = g->node[b], &E = g->node[e];
                const float d =
                    zo_eng3d_getdistpointsegment(E.x, E.y, E.z, A.x, A.y, A.z, B.x, B.y, B.z);
                if (!(d < E.radius))
                    continue;
                unlinkpair(g, a, b);
                zo_pathfind_linknode(g, a, e, link.radius);
                zo_pathfind_linknode(g, e, a, link.radius);
                zo_pathfind_linknode(g, e, b, link.radius);
                zo_pathfind_linknode(g, b, e, link.radius);
            }
    }
    progress.show("Check crossed nodes-links...", 256);
}

// Node i and j see each other: neither sweep between their centres, raised by a quarter
// of i's radius, is stopped, and no third node stands on the segment between them.
bool cansee(zo_tpathfind *g, zo_tworld3d *world, float linkradius, int32_t collisionid, int32_t i,
            int32_t j)
{
    const zo_tpathfindnode &I = g->node[i], &J = g->node[j];
    const float lift = I.radius * 0.25f;
    float x = J.x, y = J.y - lift, z = J.z;
    if (sweep(world, collisionid, linkradius, I.x, I.y - lift, I.z, &x, &y, &z))
        return false;
    x = I.x, y = I.y - lift, z = I.z;
    if (sweep(world, collisionid, linkradius, J.x, J.y - lift, J.z, &x, &y, &z))
        return false;
    for (int32_t k = 0; k < g->nbnode; k++) {
        if (k == i || k == j)
            continue;
        const zo_tpathfindnode &K = g->node[k];
        const float d = zo_eng3d_getdistpointsegment(K.x, K.y, K.z, I.x, I.y, I.z, J.x, J.y, J.z);
        if (d <= K.radius + J.radius && d <= K.radius + I.radius)
            return false;
    }
    return true;
}

// Splits the link i->j (found at index k of i) with a new node m in the middle, dropped
// onto the floor: i->m and m->j; a link j->i becomes j->m and m->i.
void split(zo_tpathfind *g, zo_tworld3d *world, int32_t collisionid, int32_t i, int32_t k,
           int32_t j)
{
    const float radius = g->node[i].link[k].radius;
    const int32_t back = findlink(g, j, i);
    const float backradius = back >= 0 ? g->node[j].link[back].radius : 0.0f;
    zo_pathfind_insertnode(g);
    const int32_t m = g->nbnode - 1;
    zo_tpathfindnode &I = g->node[i], &J = g->node[j], &M = g->node[m];
    M.id = I.id;
    M.x = (I.x + J.x) * 0.5f;
    M.y = (I.y + J.y) * 0.5f;
    M.z = (I.z + J.z) * 0.5f;
    M.radius = (I.radius + J.radius) * 0.5f;
    M.sector = I.sector;
    M.y = floorbelow(world, collisionid, M.x, M.y, M.z);
    I.link[k].node = m;
    zo_pathfind_linknode(g, m, j, radius);
    if (back >= 0) {
        g->node[j].link[back].node = m;
        zo_pathfind_linknode(g, m, i, backradius);
    }
}

} // namespace

void zo_pathfind_recaletofloor(zo_tpathfind *graph, zo_tworld3d *world, int32_t collisionid)
{
    if (!graph)
        return;
    zo_pathfind_deleteway(graph);
    for (int32_t i = 0; i < graph->nbnode; i++) {
        zo_tpathfindnode &n = graph->node[i];
        float x = n.x, y = n.y + 32768.0f, z = n.z;
        if (sweep(world, collisionid, 1.0f, n.x, n.y - n.radius, n.z, &x, &y, &z))
            n.y = y;
    }
}

void zo_pathfind_autolink(zo_tpathfind *graph, zo_tworld3d *world, float linkradius,
                          int32_t collisionid)
{
    if (!graph)
        return;
    Progress progress;
    zo_winbox_printconsol("Pathfind autolink...");
    zo_pathfind_deleteway(graph);
    const int32_t n = graph->nbnode;
    for (int32_t i = 0; i < n - 1; i++) {
        progress.show("Autolinking...", i * 256 / (n - 1));
        for (int32_t j = i + 1; j < n; j++)
            if (cansee(graph, world, linkradius, collisionid, i, j)) {
                zo_pathfind_linknode(graph, i, j, linkradius);
                zo_pathfind_linknode(graph, j, i, linkradius);
            }
    }
    progress.show("Autolinking...", 256);
}

void zo_pathfind_tessellate(zo_tpathfind *graph, zo_tworld3d *world, int32_t collisionid)
{
    if (!graph)
        return;
    Progress progress;
    zo_winbox_printconsol("Tesselating...");
    zo_pathfind_deleteway(graph);
    // nodes added on the way are not examined
    const int32_t n = graph->nbnode;
    for (int32_t i = 0; i < n - 1; i++) {
        progress.show("Tesselating...", i * 256 / n);
        for (int32_t j = i + 1; j < n; j++) {
            const int32_t k = findlink(graph, i, j);
            const zo_tpathfindnode &I = graph->node[i], &J = graph->node[j];
            if (k >= 0 && length(I, J) > 4.0f * (I.radius + J.radius))
                split(graph, world, collisionid, i, k, j);
        }
    }
    // links only one way, between nodes not next to each other in the array
    for (int32_t a = 1; a < n; a++)
        for (int32_t b = 0; b < a - 1; b++) {
            const int32_t k = findlink(graph, a, b);
            const zo_tpathfindnode &A = graph->node[a], &B = graph->node[b];
            if (k >= 0 && findlink(graph, b, a) < 0 && length(A, B) > 1.5f * (A.radius + B.radius))
                split(graph, world, collisionid, a, k, b);
        }
    zo_pathfind_update(graph);
    progress.show("Tesselating...", 256);
}

void zo_pathfind_cleanup(zo_tpathfind *graph)
{
    if (!graph)
        return;
    Progress progress;
    zo_winbox_printconsol("Cleanup...");
    zo_pathfind_deleteway(graph);
    crossedlinks(graph, progress);
    linksthroughnodes(graph, progress);
}
