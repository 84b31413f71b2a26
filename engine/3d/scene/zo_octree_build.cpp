// Octree build: from a root holding every item of the owner, each node is offered 24
// candidate sub-boxes; items move down into the smallest candidate that holds them
// whole, boxes shrink to their items and nodes left empty are removed.
#include "engine/3d/scene/zo_octree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "engine/data/zo_array.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"

static const char build_source[] = "zo_octree_build";

namespace
{

struct box {
    float x, y, z;    // centre
    float hx, hy, hz; // half sizes
};

float length(float x, float y, float z)
{
    return std::sqrt(x * x + y * y + z * z);
}

// Whether an item of the given extent fits the box, as the fit of the classifier
// computes it: differences round monotonically, so on each axis the largest |v - c| of the
// item's points is that of its lowest or its highest coordinate.
bool boxfits(const zo_toctreeitembox &item, const box &b)
{
    if (!item.valid)
        return false;
    const float c[3] = {b.x, b.y, b.z}, e[3] = {b.hx, b.hy, b.hz};
    for (int32_t a = 0; a < 3; a++) {
        float d = 0.0f;
        if (item.lo[a] <= item.hi[a]) {
            d = std::fmax(d, std::fabs(item.lo[a] - c[a]));
            d = std::fmax(d, std::fabs(item.hi[a] - c[a]));
        }
        if (!(d <= e[a]))
            return false;
    }
    return true;
}

bool finitebox(const box &b)
{
    return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.z) && std::isfinite(b.hx) &&
           std::isfinite(b.hy) && std::isfinite(b.hz);
}

// A bounding hierarchy over the items' extents that answers whether any item fits a box.
// Each node keeps, per axis, the highest low end and the lowest high end of its items: when
// even the highest low end lies below the box (or the lowest high end above it), with the
// same rounded differences the fit test uses, no item of the node fits.
struct fitindex {
    struct node {
        float maxlo[3], minhi[3];
        int32_t begin, end; // items of a leaf; children for the others
        int32_t left, right;
    };
    const zo_toctreeitembox *items = nullptr;
    std::vector<int32_t> order;  // items with coordinates on every axis, leaves' runs
    std::vector<int32_t> always; // items fitting on some axis whatever the box
    std::vector<node> nodes;

    void build(const zo_toctreeitembox *boxes, int32_t count)
    {
        items = boxes;
        for (int32_t i = 0; i < count; i++) {
            const zo_toctreeitembox &it = boxes[i];
            if (!it.valid)
                continue;
            const bool full = it.lo[0] <= it.hi[0] && it.lo[1] <= it.hi[1] && it.lo[2] <= it.hi[2];
            (full ? order : always).push_back(i);
        }
        if (!order.empty())
            make(0, (int32_t)order.size());
    }

    double centre(int32_t i, int32_t a) const
    {
        return ((double)items[i].lo[a] + (double)items[i].hi[a]) * 0.5;
    }

    int32_t make(int32_t begin, int32_t end)
    {
        const int32_t at = (int32_t)nodes.size();
        nodes.push_back({});
        node n;
        for (int32_t a = 0; a < 3; a++) {
            n.maxlo[a] = -INFINITY;
            n.minhi[a] = INFINITY;
        }
        double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (int32_t k = begin; k < end; k++) {
            const zo_toctreeitembox &it = items[order[(size_t)k]];
            for (int32_t a = 0; a < 3; a++) {
                n.maxlo[a] = std::max(n.maxlo[a], it.lo[a]);
                n.minhi[a] = std::min(n.minhi[a], it.hi[a]);
                const double c = centre(order[(size_t)k], a);
                lo[a] = std::min(lo[a], c);
                hi[a] = std::max(hi[a], c);
            }
        }
        n.begin = begin, n.end = end, n.left = n.right = -1;
        if (end - begin > 4) {
            int32_t axis = 0;
            for (int32_t a = 1; a < 3; a++)
                if (hi[a] - lo[a] > hi[axis] - lo[axis])
                    axis = a;
            const int32_t mid = begin + (end - begin) / 2;
            std::nth_element(
                order.begin() + begin, order.begin() + mid, order.begin() + end,
                [&](int32_t x, int32_t y) { return centre(x, axis) < centre(y, axis); });
            n.left = make(begin, mid);
            n.right = make(mid, end);
        }
        nodes[(size_t)at] = n;
        return at;
    }

    bool any(const box &b) const
    {
        for (int32_t i : always)
            if (boxfits(items[i], b))
                return true;
        if (nodes.empty())
            return false;
        const float c[3] = {b.x, b.y, b.z}, e[3] = {b.hx, b.hy, b.hz};
        int32_t stack[64], top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const node &n = nodes[(size_t)stack[--top]];
            bool out = false;
            for (int32_t a = 0; a < 3 && !out; a++)
                out = n.maxlo[a] - c[a] < -e[a] || n.minhi[a] - c[a] > e[a];
            if (out)
                continue;
            if (n.left < 0) {
                for (int32_t k = n.begin; k < n.end; k++)
                    if (boxfits(items[order[(size_t)k]], b))
                        return true;
                continue;
            }
            stack[top++] = n.right;
            stack[top++] = n.left;
        }
        return false;
    }
};

struct builder {
    zo_toctreeclassifier classifier;
    void *user;
    zo_toctree *octree;
    // the items' extents when the caller gave them (boxes[i] for item i < nbbox)
    const zo_toctreeitembox *boxes = nullptr;
    int32_t nbbox = 0;
    fitindex index;

    // Mode 0 on the box from *id: the item, with the fit radius in *radius.
    void *fit(const box &b, int32_t *id, float *ex, float *ey, float *ez, float *radius)
    {
        *ex = b.hx, *ey = b.hy, *ez = b.hz;
        *radius = length(b.hx, b.hy, b.hz);
        return classifier(ex, ey, ez, radius, id, user, 0, b.x, b.y, b.z);
    }

    void *fit(const box &b, int32_t *id, float *radius)
    {
        float ex, ey, ez;
        return fit(b, id, &ex, &ey, &ez, radius);
    }

    // The fit of item id itself: the item, or null when it does not fit (a scan from id
    // would go on to a later item). With extents the test needs no scan.
    void *fitone(const box &b, int32_t id, float *radius)
    {
        if (boxes && id >= 0 && id < nbbox && finitebox(b) && !boxfits(boxes[id], b))
            return nullptr;
        int32_t found = id;
        void *answer = fit(b, &found, radius);
        return answer && found == id ? answer : nullptr;
    }

    // Whether any item fits the box.
    bool fitany(const box &b)
    {
        if (boxes && finitebox(b))
            return index.any(b);
        int32_t id = 0;
        float r;
        return fit(b, &id, &r) != nullptr;
    }

    // Mode 1 or 2 for the item id.
    void query(int32_t mode, int32_t id, const box &b, float *x, float *y, float *z)
    {
        float radius = 0.0f;
        *x = *y = *z = 0.0f;
        classifier(x, y, z, &radius, &id, user, mode, b.x, b.y, b.z);
    }

    zo_toctreenode *node(int32_t i) { return &octree->node[i]; }

    static box boxof(const zo_toctreenode *n)
    {
        return {n->centrex, n->centrey, n->centrez, n->halfx, n->halfy, n->halfz};
    }

    int32_t appendnode(int32_t level, const box &b)
    {
        auto *n = (zo_toctreenode *)zo_array_insertcelldebug(
            &octree->nbnode, (void **)&octree->node, (int32_t)sizeof(zo_toctreenode),
            octree->nbnode, build_source, __LINE__);
        if (!n)
            return -1;
        n->level = level;
        n->centrex = b.x, n->centrey = b.y, n->centrez = b.z;
        n->halfx = b.hx, n->halfy = b.hy, n->halfz = b.hz;
        return octree->nbnode - 1;
    }

    // The child's box about its items' bounding boxes.
    void shrink(int32_t c)
    {
        zo_toctreenode *n = node(c);
        if (n->nbitem == 0)
            return;
        const box b = boxof(n);
        float lo[3], hi[3];
        for (int32_t k = 0; k < n->nbitem; k++) {
            float cx, cy, cz, ex, ey, ez;
            query(1, n->item[k].id, b, &cx, &cy, &cz);
            query(2, n->item[k].id, b, &ex, &ey, &ez);
            const float c3[3] = {cx, cy, cz}, e3[3] = {ex, ey, ez};
            for (int32_t a = 0; a < 3; a++) {
                if (k == 0)
                    lo[a] = hi[a] = c3[a];
                lo[a] = std::min(lo[a], c3[a] - e3[a]);
                hi[a] = std::max(hi[a], c3[a] + e3[a]);
            }
        }
        n->centrex = (lo[0] + hi[0]) * 0.5f;
        n->centrey = (lo[1] + hi[1]) * 0.5f;
        n->centrez = (lo[2] + hi[2]) * 0.5f;
        n->halfx = (hi[0] - lo[0]) * 0.5f + 0.5f;
        n->halfy = (hi[1] - lo[1]) * 0.5f + 0.5f;
        n->halfz = (hi[2] - lo[2]) * 0.5f + 0.5f;
        n->radius = length(n->halfx, n->halfy, n->halfz);
    }

    // Keeps the entries whose flag is set, in order.
    static void keep(zo_toctreenode *n, const std::vector<char> &flags)
    {
        int32_t k = 0;
        for (int32_t i = 0; i < n->nbitem; i++)
            if (flags[i])
                n->item[k++] = n->item[i];
        if (k < n->nbitem)
            zo_array_deleteblockdebug(&n->nbitem, (void **)&n->item,
                                      (int32_t)sizeof(zo_toctreeentry), k, n->nbitem - k,
                                      build_source, __LINE__);
    }

    // An item held by several children stays in the one of the smallest radius and, among
    // equal radii, of the smallest fit radius about its centre; of children equal on both
    // (the same items give the same shrunk box) the first made keeps it. This is where
    // the pairwise comparisons of the children end, whatever order they are made in.
    void onechildperitem(const std::vector<int32_t> &children)
    {
        struct holder {
            int32_t id, child, entry;
        };
        std::vector<holder> all;
        for (int32_t c = 0; c < (int32_t)children.size(); c++) {
            const zo_toctreenode *n = node(children[c]);
            for (int32_t k = 0; k < n->nbitem; k++)
                all.push_back({n->item[k].id, c, k});
        }
        std::stable_sort(all.begin(), all.end(),
                         [](const holder &a, const holder &b) { return a.id < b.id; });
        std::vector<std::vector<char>> flags(children.size());
        for (size_t c = 0; c < children.size(); c++)
            flags[c].assign(node(children[c])->nbitem, 1);
        for (size_t i = 0; i < all.size();) {
            size_t j = i + 1;
            while (j < all.size() && all[j].id == all[i].id)
                j++;
            if (j - i > 1) {
                float best = FLT_MAX;
                for (size_t k = i; k < j; k++)
                    best = std::min(best, node(children[all[k].child])->radius);
                std::vector<float> fits(j - i, FLT_MAX);
                float bestfit = FLT_MAX;
                for (size_t k = i; k < j; k++) {
                    const zo_toctreenode *n = node(children[all[k].child]);
                    if (n->radius != best) {
                        flags[all[k].child][all[k].entry] = 0;
                        continue;
                    }
                    float r;
                    if (fitone(boxof(n), all[k].id, &r))
                        fits[k - i] = r;
                    bestfit = std::min(bestfit, fits[k - i]);
                }
                // a full tie keeps the item in the first of those children only: in two
                // nodes it would be drawn, lit and collided twice
                bool kept = false;
                for (size_t k = i; k < j; k++) {
                    const bool smallest =
                        node(children[all[k].child])->radius == best && fits[k - i] == bestfit;
                    if (!smallest || kept)
                        flags[all[k].child][all[k].entry] = 0;
                    kept = kept || smallest;
                }
            }
            i = j;
        }
        for (size_t c = 0; c < children.size(); c++)
            keep(node(children[c]), flags[c]);
    }

    // Children as large as their parent give their items back; the items the children
    // keep leave the parent.
    void handover(int32_t parent, const std::vector<int32_t> &children)
    {
        std::vector<int32_t> taken;
        for (int32_t c : children) {
            zo_toctreenode *n = node(c);
            const zo_toctreenode *p = node(parent);
            const float d = length(p->halfx - n->halfx, p->halfy - n->halfy, p->halfz - n->halfz);
            if (d <= 0.5f) {
                zo_array_freedebug(&n->nbitem, (void **)&n->item, build_source, __LINE__);
                continue;
            }
            for (int32_t k = 0; k < n->nbitem; k++)
                taken.push_back(n->item[k].id);
        }
        std::sort(taken.begin(), taken.end());
        zo_toctreenode *p = node(parent);
        std::vector<char> flags(p->nbitem, 1);
        for (int32_t k = 0; k < p->nbitem; k++)
            flags[k] = !std::binary_search(taken.begin(), taken.end(), p->item[k].id);
        keep(p, flags);
    }

    void check(const std::vector<int32_t> &children)
    {
        for (int32_t c : children) {
            const zo_toctreenode *n = node(c);
            for (int32_t k = 0; k < n->nbitem; k++) {
                float r;
                if (!fitone(boxof(n), n->item[k].id, &r))
                    zo_winbox_printconsol("zo_octree_new() error: Float imprecision detected!");
            }
        }
    }

    // The 24 candidate boxes of a node, in the order they are offered.
    static void candidates(const box &b, box out[ZO_OCTREE_NBCANDIDATE])
    {
        const float qx = b.hx * 0.5f, qy = b.hy * 0.5f, qz = b.hz * 0.5f;
        int32_t k = 0;
        for (int32_t i = 0; i < 8; i++)
            out[k++] = {b.x + ((i & 4) ? qx : -qx),
                        b.y + ((i & 2) ? qy : -qy),
                        b.z + ((i & 1) ? qz : -qz),
                        qx,
                        qy,
                        qz};
        out[k++] = {b.x, b.y, b.z, qx, qy, qz};
        out[k++] = {b.x + qx, b.y, b.z, qx, qy, qz};
        out[k++] = {b.x - qx, b.y, b.z, qx, qy, qz};
        out[k++] = {b.x, b.y + qy, b.z, qx, qy, qz};
        out[k++] = {b.x, b.y - qy, b.z, qx, qy, qz};
        out[k++] = {b.x, b.y, b.z + qz, qx, qy, qz};
        out[k++] = {b.x, b.y, b.z - qz, qx, qy, qz};
        for (int32_t i = -1; i <= 1; i++)
            out[k++] = {b.x + i * qx, b.y, b.z, qx, b.hy, b.hz};
        for (int32_t i = -1; i <= 1; i++)
            out[k++] = {b.x, b.y + i * qy, b.z, b.hx, qy, b.hz};
        for (int32_t i = -1; i <= 1; i++)
            out[k++] = {b.x, b.y, b.z + i * qz, b.hx, b.hy, qz};
    }

    void split(int32_t parent)
    {
        const int32_t level = node(parent)->level;
        box cand[ZO_OCTREE_NBCANDIDATE];
        candidates(boxof(node(parent)), cand);
        std::vector<int32_t> children;
        const int32_t first = octree->nbnode;
        const bool held = node(parent)->nbitem > 0;
        for (const box &b : cand) {
            if (!fitany(b))
                continue;
            const int32_t c = appendnode(level + 1, b);
            if (c < 0)
                continue;
            zo_toctreenode *p = node(parent);
            zo_octree_appendentry(&p->nbchild, &p->child, c, nullptr);
            children.push_back(c);
        }
        if (children.empty())
            return;
        for (int32_t c : children) {
            const box b = boxof(node(c));
            for (int32_t k = 0; k < node(parent)->nbitem; k++) {
                const zo_toctreeentry item = node(parent)->item[k];
                float r;
                if (void *answer = fitone(b, item.id, &r)) {
                    zo_toctreenode *n = node(c);
                    zo_octree_appendentry(&n->nbitem, &n->item, item.id, answer);
                }
            }
        }
        for (int32_t c : children)
            shrink(c);
        onechildperitem(children);
        for (int32_t c : children)
            shrink(c);
        handover(parent, children);
        check(children);
        if (held)
            dropemptychildren(parent, first);
        else
            zo_octree_removeemptynodes(octree);
    }

    // The removal of empty nodes after a split of a node that held items: such a node
    // keeps items or a child that took some, and the nodes made before were not empty, so
    // the only empty nodes are among the children just appended (first on). They go and
    // the later ones move down, as the whole tree's removal would do, without its walk.
    void dropemptychildren(int32_t parent, int32_t first)
    {
        const int32_t n = octree->nbnode;
        std::vector<int32_t> remap((size_t)(n - first));
        int32_t kept = first;
        for (int32_t i = first; i < n; i++) {
            zo_toctreenode *c = node(i);
            if (c->nbchild == 0 && c->nbitem == 0) {
                zo_array_freedebug(&c->nbchild, (void **)&c->child, build_source, __LINE__);
                zo_array_freedebug(&c->nbitem, (void **)&c->item, build_source, __LINE__);
                remap[(size_t)(i - first)] = -1;
                continue;
            }
            remap[(size_t)(i - first)] = kept;
            if (kept != i)
                *node(kept) = *c;
            kept++;
        }
        if (kept == n)
            return;
        zo_toctreenode *p = node(parent);
        int32_t k = 0;
        for (int32_t c = 0; c < p->nbchild; c++) {
            const int32_t id = p->child[c].id;
            const int32_t to = id >= first && id < n ? remap[(size_t)(id - first)] : id;
            if (to >= 0)
                p->child[k++] = {to, p->child[c].pointer};
        }
        if (k < p->nbchild)
            zo_array_deleteblockdebug(&p->nbchild, (void **)&p->child,
                                      (int32_t)sizeof(zo_toctreeentry), k, p->nbchild - k,
                                      build_source, __LINE__);
        zo_array_deleteblockdebug(&octree->nbnode, (void **)&octree->node,
                                  (int32_t)sizeof(zo_toctreenode), kept, n - kept, build_source,
                                  __LINE__);
    }

    // In debug mode every item must sit in one node only.
    void checkunique()
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < octree->nbnode; i++)
            for (int32_t k = 0; k < node(i)->nbitem; k++)
                ids.push_back(node(i)->item[k].id);
        std::sort(ids.begin(), ids.end());
        if (std::adjacent_find(ids.begin(), ids.end()) != ids.end())
            zo_sys_assert("Internal error, octree redondancies error!", build_source, __LINE__);
    }
};

} // namespace

static zo_toctree *build(zo_toctreeclassifier classifier, void *user,
                         const zo_toctreeitembox *boxes, int32_t nbbox, float cx, float cy,
                         float cz, float hx, float hy, float hz, float minimumsize)
{
    if (!classifier)
        return nullptr;
    const float h[3] = {hx + 0.5f, hy + 0.5f, hz + 0.5f};
    float m = std::max(h[0], std::max(h[1], h[2]));
    // the halving must end: a minimum of 0 or below, or an endless size, builds nothing
    if (!(minimumsize > 0.0f) || !(m <= FLT_MAX))
        return nullptr;
    int32_t levels = 0;
    while (m >= minimumsize) {
        m *= 0.5f;
        levels++;
    }
    if (levels < 2)
        return nullptr;

    builder b;
    b.classifier = classifier;
    b.user = user;
    b.octree =
        (zo_toctree *)zo_mem_clearallocdebug((int32_t)sizeof(zo_toctree), build_source, __LINE__);
    if (boxes && nbbox > 0) {
        b.boxes = boxes;
        b.nbbox = nbbox;
        b.index.build(boxes, nbbox);
    }
    zo_toctree *o = b.octree;
    o->nblevel = levels;
    const box rootbox = {cx, cy, cz, h[0], h[1], h[2]};
    b.appendnode(0, rootbox);

    // the root takes every item and shrinks to them about the same centre
    const float diagonal = length(h[0], h[1], h[2]);
    float most[3] = {0.0f, 0.0f, 0.0f};
    bool any = false;
    for (int32_t id = 0;;) {
        float ex, ey, ez, r;
        void *item = b.fit(rootbox, &id, &ex, &ey, &ez, &r);
        if (!item)
            break;
        zo_toctreenode *root = b.node(0);
        zo_octree_appendentry(&root->nbitem, &root->item, id, item);
        id++;
        if (r > root->radius)
            root->radius = std::min(r, diagonal);
        most[0] = any ? std::max(most[0], ex) : ex;
        most[1] = any ? std::max(most[1], ey) : ey;
        most[2] = any ? std::max(most[2], ez) : ez;
        any = true;
    }
    if (any) {
        zo_toctreenode *root = b.node(0);
        root->halfx = std::min(root->halfx, most[0]);
        root->halfy = std::min(root->halfy, most[1]);
        root->halfz = std::min(root->halfz, most[2]);
    }

    for (int32_t pass = 0; pass < levels; pass++)
        for (int32_t i = 0; i < o->nbnode; i++)
            if (b.node(i)->level == pass)
                b.split(i);

    if (o->nbnode < 2) {
        zo_octree_free(o);
        return nullptr;
    }
    zo_octree_refreshchildren(o);
    for (int32_t id = 0;;) {
        void *item = classifier(nullptr, nullptr, nullptr, nullptr, &id, user, 0, 0.0f, 0.0f, 0.0f);
        if (!item)
            break;
        zo_octree_appendentry(&o->nbexclude, &o->exclude, id, item);
    }
    if (zo_sys_getdebugmode())
        b.checkunique();
    return o;
}

zo_toctree *zo_octree_new(zo_toctreeclassifier classifier, void *user, float cx, float cy, float cz,
                          float hx, float hy, float hz, float minimumsize)
{
    return build(classifier, user, nullptr, 0, cx, cy, cz, hx, hy, hz, minimumsize);
}

zo_toctree *zo_octree_newboxed(zo_toctreeclassifier classifier, void *user,
                               const zo_toctreeitembox *boxes, int32_t nbbox, float cx, float cy,
                               float cz, float hx, float hy, float hz, float minimumsize)
{
    return build(classifier, user, boxes, nbbox, cx, cy, cz, hx, hy, hz, minimumsize);
}
