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
            // fmax of a number and a difference: a difference that is not a number is
            // passed over
            const float l = std::fabs(item.lo[a] - c[a]), h = std::fabs(item.hi[a] - c[a]);
            d = l > d ? l : d;
            d = h > d ? h : d;
        }
        if (!(d <= e[a]))
            return false;
    }
    return true;
}

// The fit test of boxfits on one axis.
inline bool axisfits(const zo_toctreeitembox &item, int32_t a, float c, float e)
{
    float d = 0.0f;
    if (item.lo[a] <= item.hi[a]) {
        const float l = std::fabs(item.lo[a] - c), h = std::fabs(item.hi[a] - c);
        d = l > d ? l : d;
        d = h > d ? h : d;
    }
    return d <= e;
}

// The candidate boxes of a split seen axis by axis: on each, the few distinct pairs of
// centre and half size they use, and the candidates using each pair. An item fits a
// candidate when it fits the pair of that candidate on every axis.
struct candidateaxes {
    int32_t nbpair[3];
    float centre[3][ZO_OCTREE_NBCANDIDATE], half[3][ZO_OCTREE_NBCANDIDATE];
    uint32_t users[3][ZO_OCTREE_NBCANDIDATE]; // bit k: candidate k uses the pair

    explicit candidateaxes(const box cand[ZO_OCTREE_NBCANDIDATE])
    {
        for (int32_t a = 0; a < 3; a++) {
            nbpair[a] = 0;
            for (int32_t k = 0; k < ZO_OCTREE_NBCANDIDATE; k++) {
                const float c = a == 0 ? cand[k].x : a == 1 ? cand[k].y : cand[k].z;
                const float e = a == 0 ? cand[k].hx : a == 1 ? cand[k].hy : cand[k].hz;
                int32_t u = 0;
                while (u < nbpair[a] && !(centre[a][u] == c && half[a][u] == e))
                    u++;
                if (u == nbpair[a]) {
                    centre[a][u] = c, half[a][u] = e, users[a][u] = 0;
                    nbpair[a]++;
                }
                users[a][u] |= 1u << k;
            }
        }
    }

    // Bit k set when the item fits candidate k, as boxfits answers.
    uint32_t fits(const zo_toctreeitembox &item) const
    {
        if (!item.valid)
            return 0;
        uint32_t all = ~0u;
        for (int32_t a = 0; a < 3 && all; a++) {
            uint32_t axis = 0;
            for (int32_t u = 0; u < nbpair[a]; u++)
                if (axisfits(item, a, centre[a][u], half[a][u]))
                    axis |= users[a][u];
            all &= axis;
        }
        return all;
    }
};
static_assert(ZO_OCTREE_NBCANDIDATE <= 32, "a candidate set is a 32-bit mask");

bool finitebox(const box &b)
{
    return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.z) && std::isfinite(b.hx) &&
           std::isfinite(b.hy) && std::isfinite(b.hz);
}

// A bounding hierarchy over the items' extents that finds the items lying within a region.
// Each node keeps, per axis, the highest low end and the lowest high end of its items.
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

    // Every item lying wholly within lo..hi (the items without coordinates on some axis
    // too): a node whose highest low end lies below lo, or lowest high end above hi, holds
    // none.
    void gather(const double lo[3], const double hi[3], std::vector<int32_t> &out) const
    {
        out.insert(out.end(), always.begin(), always.end());
        if (nodes.empty())
            return;
        int32_t stack[64], top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const node &n = nodes[(size_t)stack[--top]];
            bool outside = false;
            for (int32_t a = 0; a < 3 && !outside; a++)
                outside = n.maxlo[a] < lo[a] || n.minhi[a] > hi[a];
            if (outside)
                continue;
            if (n.left < 0) {
                for (int32_t k = n.begin; k < n.end; k++) {
                    const zo_toctreeitembox &it = items[order[(size_t)k]];
                    bool inside = true;
                    for (int32_t a = 0; a < 3 && inside; a++)
                        inside = it.lo[a] >= lo[a] && it.hi[a] <= hi[a];
                    if (inside)
                        out.push_back(order[(size_t)k]);
                }
                continue;
            }
            stack[top++] = n.right;
            stack[top++] = n.left;
        }
    }
};

struct builder {
    zo_toctreeclassifier classifier;
    void *user;
    zo_toctree *octree;
    // the items' extents when the caller gave them (boxes[i] for item i < nbbox)
    const zo_toctreeitembox *boxes = nullptr;
    int32_t nbbox = 0;
    fitindex index; // built when a split first gathers near items
    bool indexed = false;
    std::vector<int32_t> near;   // items within reach of the node being split
    std::vector<uint32_t> masks; // the candidates each item of the node being split fits
    // work lists of a split, kept from one to the next
    struct holder {
        int32_t id, child, entry;
    };
    std::vector<holder> holders;
    std::vector<size_t> firstflag;
    std::vector<char> flags;
    std::vector<float> fitwork;
    std::vector<int32_t> takenids, remapwork, childwork;
    std::vector<float> shape; // centre and half extents of each item asked so far
    std::vector<char> asked;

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

    // fitone for an item of the node split: with extents, the item it holds is the one the
    // classifier answers.
    void *fitparentitem(const box &b, const zo_toctreeentry &item)
    {
        if (boxes && item.id >= 0 && item.id < nbbox && finitebox(b))
            return boxfits(boxes[item.id], b) ? item.pointer : nullptr;
        float r;
        return fitone(b, item.id, &r);
    }

    // Whether any item fits the box: from the items near the node when they were gathered,
    // else by the classifier's scan.
    bool fitany(const box &b, bool gathered)
    {
        if (gathered) {
            for (int32_t id : near)
                if (boxfits(boxes[id], b))
                    return true;
            return false;
        }
        int32_t id = 0;
        float r;
        return fit(b, &id, &r) != nullptr;
    }

    // With extents, the items that can fit one of the candidate boxes: those lying within
    // the region the candidates reach. An item fitting a box of centre c and half size e
    // lies within c -+ e widened by the rounding of the fit test's difference, which the
    // relative margin covers (and the absolute one the smallest numbers).
    bool gathernear(const box cand[ZO_OCTREE_NBCANDIDATE])
    {
        if (!boxes)
            return false;
        double lo[3], hi[3];
        for (int32_t k = 0; k < ZO_OCTREE_NBCANDIDATE; k++) {
            const box &b = cand[k];
            if (!finitebox(b))
                return false;
            const double c[3] = {b.x, b.y, b.z}, e[3] = {b.hx, b.hy, b.hz};
            for (int32_t a = 0; a < 3; a++) {
                const double reach = std::fabs(e[a]) * (1.0 + 1.0e-6) + 1.0e-30;
                lo[a] = k == 0 ? c[a] - reach : std::min(lo[a], c[a] - reach);
                hi[a] = k == 0 ? c[a] + reach : std::max(hi[a], c[a] + reach);
            }
        }
        if (!indexed) {
            index.build(boxes, nbbox);
            indexed = true;
        }
        near.clear();
        index.gather(lo, hi, near);
        return true;
    }

    // Mode 1 or 2 for the item id.
    void query(int32_t mode, int32_t id, const box &b, float *x, float *y, float *z)
    {
        float radius = 0.0f;
        *x = *y = *z = 0.0f;
        classifier(x, y, z, &radius, &id, user, mode, b.x, b.y, b.z);
    }

    // the nodes while the tree grows, and their child and item lists: they go to the
    // octree's arrays once, at the end (engine arrays filled and emptied split after split
    // would take a block of 32 entries each and spread them over fresh memory)
    std::vector<zo_toctreenode> nodes;
    std::vector<std::vector<zo_toctreeentry>> items, kids;

    zo_toctreenode *node(int32_t i) { return &nodes[(size_t)i]; }
    int32_t nbnode() const { return (int32_t)nodes.size(); }

    static box boxof(const zo_toctreenode *n)
    {
        return {n->centrex, n->centrey, n->centrez, n->halfx, n->halfy, n->halfz};
    }

    int32_t appendnode(int32_t level, const box &b)
    {
        nodes.push_back(zo_toctreenode{});
        items.emplace_back();
        kids.emplace_back();
        zo_toctreenode *n = &nodes.back();
        n->level = level;
        n->centrex = b.x, n->centrey = b.y, n->centrez = b.z;
        n->halfx = b.hx, n->halfy = b.hy, n->halfz = b.hz;
        return nbnode() - 1;
    }

    // Modes 1 and 2 for an item; with extents given they are asked once per item, as they
    // do not depend on the box then.
    void centreandextent(int32_t id, const box &b, float c[3], float e[3])
    {
        if (boxes && id >= 0 && id < nbbox) {
            if (asked.empty()) {
                shape.assign((size_t)nbbox * 6, 0.0f);
                asked.assign((size_t)nbbox, 0);
            }
            float *k = &shape[(size_t)id * 6];
            if (!asked[(size_t)id]) {
                query(1, id, b, &k[0], &k[1], &k[2]);
                query(2, id, b, &k[3], &k[4], &k[5]);
                asked[(size_t)id] = 1;
            }
            for (int32_t a = 0; a < 3; a++)
                c[a] = k[a], e[a] = k[3 + a];
            return;
        }
        query(1, id, b, &c[0], &c[1], &c[2]);
        query(2, id, b, &e[0], &e[1], &e[2]);
    }

    // The child's box about its items' bounding boxes.
    void shrink(int32_t c)
    {
        zo_toctreenode *n = node(c);
        const std::vector<zo_toctreeentry> &list = items[(size_t)c];
        if (list.empty())
            return;
        const box b = boxof(n);
        float lo[3], hi[3];
        for (size_t k = 0; k < list.size(); k++) {
            float c3[3], e3[3];
            centreandextent(list[k].id, b, c3, e3);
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
    static void keep(std::vector<zo_toctreeentry> &list, const char *flags)
    {
        size_t k = 0;
        for (size_t i = 0; i < list.size(); i++)
            if (flags[i])
                list[k++] = list[i];
        list.resize(k);
    }

    // An item held by several children stays in the one of the smallest radius and, among
    // equal radii, of the smallest fit radius about its centre; of children equal on both
    // (the same items give the same shrunk box) the first made keeps it. This is where
    // the pairwise comparisons of the children end, whatever order they are made in.
    void onechildperitem(const std::vector<int32_t> &children)
    {
        // the holders in the order of their ids, children in order for one id (a child
        // holds an id once); flags[first[c] + k] keeps entry k of child c
        std::vector<holder> &all = holders;
        all.clear();
        firstflag.resize(children.size());
        size_t nbflag = 0;
        for (int32_t c = 0; c < (int32_t)children.size(); c++) {
            const std::vector<zo_toctreeentry> &list = items[(size_t)children[c]];
            firstflag[(size_t)c] = nbflag;
            nbflag += list.size();
            for (int32_t k = 0; k < (int32_t)list.size(); k++)
                all.push_back({list[(size_t)k].id, c, k});
        }
        std::sort(all.begin(), all.end(), [](const holder &a, const holder &b) {
            return a.id != b.id         ? a.id < b.id
                   : a.child != b.child ? a.child < b.child
                                        : a.entry < b.entry;
        });
        flags.assign(nbflag, 1);
        auto flag = [&](const holder &h) -> char & {
            return flags[firstflag[(size_t)h.child] + (size_t)h.entry];
        };
        std::vector<float> &fits = fitwork;
        for (size_t i = 0; i < all.size();) {
            size_t j = i + 1;
            while (j < all.size() && all[j].id == all[i].id)
                j++;
            if (j - i > 1) {
                float best = FLT_MAX;
                for (size_t k = i; k < j; k++)
                    best = std::min(best, node(children[all[k].child])->radius);
                fits.assign(j - i, FLT_MAX);
                float bestfit = FLT_MAX;
                for (size_t k = i; k < j; k++) {
                    const zo_toctreenode *n = node(children[all[k].child]);
                    if (n->radius != best) {
                        flag(all[k]) = 0;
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
                        flag(all[k]) = 0;
                    kept = kept || smallest;
                }
            }
            i = j;
        }
        for (size_t c = 0; c < children.size(); c++)
            keep(items[(size_t)children[c]], flags.data() + firstflag[c]);
    }

    // Children as large as their parent give their items back; the items the children
    // keep leave the parent.
    void handover(int32_t parent, const std::vector<int32_t> &children)
    {
        std::vector<int32_t> &taken = takenids;
        taken.clear();
        for (int32_t c : children) {
            const zo_toctreenode *n = node(c);
            const zo_toctreenode *p = node(parent);
            std::vector<zo_toctreeentry> &list = items[(size_t)c];
            const float d = length(p->halfx - n->halfx, p->halfy - n->halfy, p->halfz - n->halfz);
            if (d <= 0.5f) {
                list.clear();
                continue;
            }
            for (const zo_toctreeentry &e : list)
                taken.push_back(e.id);
        }
        std::sort(taken.begin(), taken.end());
        std::vector<zo_toctreeentry> &list = items[(size_t)parent];
        flags.resize(list.size());
        for (size_t k = 0; k < list.size(); k++)
            flags[k] = !std::binary_search(taken.begin(), taken.end(), list[k].id);
        keep(list, flags.data());
    }

    void check(const std::vector<int32_t> &children)
    {
        for (int32_t c : children) {
            const zo_toctreenode *n = node(c);
            for (const zo_toctreeentry &e : items[(size_t)c]) {
                if (!fitparentitem(boxof(n), e))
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

    // The children of a split that held items, with extents for them all and finite
    // candidates: each item's fits against the 24 candidates at once. A candidate that
    // none of the node's items fits is not made (the general way makes it when another
    // item fits and drops it empty at the end of the split, where nothing has read it).
    bool splitboxed(int32_t parent, const box cand[ZO_OCTREE_NBCANDIDATE],
                    std::vector<int32_t> &children)
    {
        const std::vector<zo_toctreeentry> &held = items[(size_t)parent];
        if (!boxes || held.empty())
            return false;
        for (int32_t k = 0; k < ZO_OCTREE_NBCANDIDATE; k++)
            if (!finitebox(cand[k]))
                return false;
        for (const zo_toctreeentry &item : held)
            if (item.id < 0 || item.id >= nbbox)
                return false;
        const candidateaxes axes(cand);
        masks.resize(held.size());
        uint32_t any = 0;
        for (size_t j = 0; j < held.size(); j++)
            any |= masks[j] = axes.fits(boxes[held[j].id]);
        const int32_t level = node(parent)->level;
        for (int32_t k = 0; k < ZO_OCTREE_NBCANDIDATE; k++) {
            if (!(any >> k & 1))
                continue;
            const int32_t c = appendnode(level + 1, cand[k]);
            kids[(size_t)parent].push_back({c, nullptr});
            children.push_back(c);
            const std::vector<zo_toctreeentry> &from = items[(size_t)parent];
            std::vector<zo_toctreeentry> &taken = items[(size_t)c];
            for (size_t j = 0; j < from.size(); j++)
                if (masks[j] >> k & 1)
                    taken.push_back(from[j]);
        }
        return true;
    }

    void split(int32_t parent)
    {
        const int32_t level = node(parent)->level;
        box cand[ZO_OCTREE_NBCANDIDATE];
        candidates(boxof(node(parent)), cand);
        std::vector<int32_t> &children = childwork;
        children.clear();
        const int32_t first = nbnode();
        const bool held = !items[(size_t)parent].empty();
        if (splitboxed(parent, cand, children)) {
            finishsplit(parent, first, held, children);
            return;
        }
        const bool gathered = gathernear(cand);
        for (const box &b : cand) {
            if (!fitany(b, gathered))
                continue;
            const int32_t c = appendnode(level + 1, b);
            if (c < 0)
                continue;
            kids[(size_t)parent].push_back({c, nullptr});
            children.push_back(c);
        }
        if (children.empty())
            return;
        for (int32_t c : children) {
            const box b = boxof(node(c));
            std::vector<zo_toctreeentry> &taken = items[(size_t)c];
            for (const zo_toctreeentry &item : items[(size_t)parent])
                if (void *answer = fitparentitem(b, item))
                    taken.push_back({item.id, answer});
        }
        finishsplit(parent, first, held, children);
    }

    // The children made and filled: their boxes shrink to their items, each item stays in
    // one of them, the parent keeps what they do not take and empty nodes go.
    void finishsplit(int32_t parent, int32_t first, bool held, const std::vector<int32_t> &children)
    {
        if (children.empty())
            return;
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
            removeemptynodes();
    }

    // Removes every node without children and items at once, keeping the others in order
    // with their child indices renumbered; again while a removal leaves a parent empty.
    void removeemptynodes()
    {
        for (;;) {
            const int32_t n = nbnode();
            std::vector<int32_t> remap((size_t)n);
            int32_t kept = 0;
            for (int32_t i = 0; i < n; i++)
                remap[(size_t)i] = empty(i) ? -1 : kept++;
            if (kept == n)
                return;
            for (int32_t i = 0; i < n; i++) {
                const int32_t at = remap[(size_t)i];
                if (at < 0)
                    continue;
                std::vector<zo_toctreeentry> &list = kids[(size_t)i];
                size_t k = 0;
                for (const zo_toctreeentry &e : list) {
                    const int32_t to = e.id >= 0 && e.id < n ? remap[(size_t)e.id] : -1;
                    if (to >= 0)
                        list[k++] = {to, e.pointer};
                }
                list.resize(k);
                movenode(i, at);
            }
            resize(kept);
        }
    }

    bool empty(int32_t i) const { return kids[(size_t)i].empty() && items[(size_t)i].empty(); }

    // Node i with its lists to place at (at most i).
    void movenode(int32_t i, int32_t at)
    {
        if (at == i)
            return;
        nodes[(size_t)at] = nodes[(size_t)i];
        items[(size_t)at] = std::move(items[(size_t)i]);
        kids[(size_t)at] = std::move(kids[(size_t)i]);
    }

    void resize(int32_t n)
    {
        nodes.resize((size_t)n);
        items.resize((size_t)n);
        kids.resize((size_t)n);
    }

    // The removal of empty nodes after a split of a node that held items: such a node
    // keeps items or a child that took some, and the nodes made before were not empty, so
    // the only empty nodes are among the children just appended (first on). They go and
    // the later ones move down, as the whole tree's removal would do, without its walk.
    void dropemptychildren(int32_t parent, int32_t first)
    {
        const int32_t n = nbnode();
        std::vector<int32_t> &remap = remapwork;
        remap.assign((size_t)(n - first), 0);
        int32_t kept = first;
        for (int32_t i = first; i < n; i++) {
            if (empty(i)) {
                remap[(size_t)(i - first)] = -1;
                continue;
            }
            remap[(size_t)(i - first)] = kept;
            movenode(i, kept);
            kept++;
        }
        if (kept == n)
            return;
        std::vector<zo_toctreeentry> &list = kids[(size_t)parent];
        size_t k = 0;
        for (const zo_toctreeentry &e : list) {
            const int32_t to = e.id >= first && e.id < n ? remap[(size_t)(e.id - first)] : e.id;
            if (to >= 0)
                list[k++] = {to, e.pointer};
        }
        list.resize(k);
        resize(kept);
    }

    // In debug mode every item must sit in one node only.
    void checkunique()
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < octree->nbnode; i++)
            for (int32_t k = 0; k < octree->node[i].nbitem; k++)
                ids.push_back(octree->node[i].item[k].id);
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
    }
    zo_toctree *o = b.octree;
    o->nblevel = levels;
    const box rootbox = {cx, cy, cz, h[0], h[1], h[2]};
    b.appendnode(0, rootbox);

    // the root takes every item and shrinks to them about the same centre
    const float diagonal = length(h[0], h[1], h[2]);
    float most[3] = {0.0f, 0.0f, 0.0f};
    bool any = false;
    std::vector<zo_toctreeentry> &taken = b.items[0];
    for (int32_t id = 0;;) {
        float ex, ey, ez, r;
        void *item = b.fit(rootbox, &id, &ex, &ey, &ez, &r);
        if (!item)
            break;
        zo_toctreenode *root = b.node(0);
        taken.push_back({id, item});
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
        for (int32_t i = 0; i < b.nbnode(); i++)
            if (b.node(i)->level == pass)
                b.split(i);

    if (b.nbnode() < 2) {
        zo_octree_free(o);
        return nullptr;
    }
    zo_array_copydebug(&o->nbnode, (void **)&o->node, (int32_t)sizeof(zo_toctreenode), b.nbnode(),
                       b.nodes.data(), build_source, __LINE__);
    for (int32_t i = 0; i < o->nbnode; i++) {
        zo_toctreenode *n = &o->node[i];
        const std::vector<zo_toctreeentry> &kids = b.kids[(size_t)i], &items = b.items[(size_t)i];
        if (!kids.empty())
            zo_array_insertarraydebug(&n->nbchild, (void **)&n->child,
                                      (int32_t)sizeof(zo_toctreeentry), 0, (int32_t)kids.size(),
                                      kids.data(), build_source, __LINE__);
        if (!items.empty())
            zo_array_insertarraydebug(&n->nbitem, (void **)&n->item,
                                      (int32_t)sizeof(zo_toctreeentry), 0, (int32_t)items.size(),
                                      items.data(), build_source, __LINE__);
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
