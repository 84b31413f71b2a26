// Waypoint graph construction tools that need no world: moving every node, and the
// clean-up of crossing links and of links that pass through nodes.
#include <cmath>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winboxdialog.h"
#include "engine/world/zo_pathfind.h"

// Shifts a waypoint graph or cleans up its links, calling zo_pathfind_deleteway first in both
// cases. The clean-up makes two passes over the nodes: one removes the longer of two links that
// come too close without meeting at a node, the next replaces a link running through a node's
// radius by links to and from that node. Both passes edit link lists while walking them, so the
// loops read the counts afresh. One progress window serves both.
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
    // The passes report 0 to 256, so -1 makes sure the first value is drawn and not taken as
    // already shown.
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
    // Height differences widen the limit: four radii of 1 give a margin of 1, and a link climbing
    // 2 beside a level one is then tested against 3. Written as a negation, the test also keeps
    // both links when the distance is NaN.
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
    // On equal lengths a-b goes. Removing c-d answers false because a's own list is untouched, so
    // the caller can go on comparing the same a-b.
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
        // With 5 nodes, a = 2 shows 128 of 256. The loop body needs at least two nodes, so the
        // divisor is never 0.
        progress.show("Check crossed links-links...", a * 256 / (g->nbnode - 1));
        for (int32_t k = 0; k < g->node[a].nblink; k++) {
            const int32_t b = g->node[a].link[k].node;
            if (!valid(g, b) || b == a)
                continue;
            bool restart = false;
            // Nodes below a had their links compared with a's when they were the outer node, so
            // only later ones are left.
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
                // Taken by value because the radius is still needed after unlinkpair has removed
                // the link from the list.
                const zo_tpathfindlink link = g->node[a].link[k];
                const int32_t b = link.node;
                if (!valid(g, b) || b == a || e == a || e == b)
                    continue;
                const zo_tpathfindnode &A = g->node[a], &B = g->node[b], &E = g->node[e];
                const float d =
                    zo_eng3d_getdistpointsegment(E.x, E.y, E.z, A.x, A.y, A.z, B.x, B.y, B.z);
                if (!(d < E.radius))
                    continue;
                // A link of radius 3 from a to b through e becomes a-e and e-b, each linked in
                // both directions with radius 3.
                unlinkpair(g, a, b);
                zo_pathfind_linknode(g, a, e, link.radius);
                zo_pathfind_linknode(g, e, a, link.radius);
                zo_pathfind_linknode(g, e, b, link.radius);
                zo_pathfind_linknode(g, b, e, link.radius);
            }
    }
    progress.show("Check crossed nodes-links...", 256);
}

} // namespace

void zo_pathfind_cleanup(zo_tpathfind *graph)
{
    if (!graph)
        return;
    // Its destructor closes the window on return, after both passes have reported.
    Progress progress;
    zo_winbox_printconsol("Cleanup...");
    zo_pathfind_deleteway(graph);
    crossedlinks(graph, progress);
    linksthroughnodes(graph, progress);
}
