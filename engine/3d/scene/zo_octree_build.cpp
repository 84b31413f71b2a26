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

struct builder {
    zo_toctreeclassifier classifier;
    void *user;
    zo_toctree *octree;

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
                    int32_t id = all[k].id;
                    float r;
                    if (fit(boxof(n), &id, &r) && id == all[k].id)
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
                int32_t id = n->item[k].id;
                float r;
                if (!fit(boxof(n), &id, &r) || id != n->item[k].id)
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
        for (const box &b : cand) {
            int32_t id = 0;
            float r;
            if (!fit(b, &id, &r))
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
                int32_t id = item.id;
                float r;
                void *answer = fit(b, &id, &r);
                if (answer && id == item.id) {
                    zo_toctreenode *n = node(c);
                    zo_octree_appendentry(&n->nbitem, &n->item, id, answer);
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
        zo_octree_removeemptynodes(octree);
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

zo_toctree *zo_octree_new(zo_toctreeclassifier classifier, void *user, float cx, float cy, float cz,
                          float hx, float hy, float hz, float minimumsize)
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

    builder b = {
        classifier, user,
        (zo_toctree *)zo_mem_clearallocdebug((int32_t)sizeof(zo_toctree), build_source, __LINE__)};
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
