// Test and benchmark helper: axis-aligned boxes as the items of an octree's owner, the
// build's classifier over them, and a box query as the walk's test callback.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace zotest
{

// An item: centre and half extents.
struct Box {
    float c[3], e[3];
};

inline bool overlaps(const float *c1, const float *h1, const float *c2, const float *h2)
{
    for (int a = 0; a < 3; a++)
        if (std::fabs(c1[a] - c2[a]) > h1[a] + h2[a])
            return false;
    return true;
}

// The boxes of an owner (the classifier's user pointer); the listed ones are kept
// outside the tree, handed out once each by the exclude query.
struct BoxOwner {
    std::vector<Box> boxes;
    std::vector<int32_t> excludes;
    size_t nextexclude = 0;
    int32_t calls = 0;
};

// The build's classifier over a BoxOwner.
inline void *classifyboxes(float *ex, float *ey, float *ez, float *radius, int32_t *id, void *user,
                           int32_t mode, float cx, float cy, float cz)
{
    BoxOwner *o = (BoxOwner *)user;
    o->calls++;
    if (!ex) {
        if (o->nextexclude >= o->excludes.size())
            return nullptr;
        *id = o->excludes[o->nextexclude++];
        return &o->boxes[*id];
    }
    float *out[3] = {ex, ey, ez};
    if (mode == 1 || mode == 2) {
        if (*id < 0 || *id >= (int32_t)o->boxes.size())
            return nullptr;
        const Box &b = o->boxes[*id];
        for (int a = 0; a < 3; a++)
            *out[a] = mode == 1 ? b.c[a] : b.e[a];
        *radius = std::sqrt(b.e[0] * b.e[0] + b.e[1] * b.e[1] + b.e[2] * b.e[2]);
        return &o->boxes[*id];
    }
    // fit: the first box from *id wholly inside, with its farthest reach per axis
    const float c[3] = {cx, cy, cz}, h[3] = {*ex, *ey, *ez};
    for (int32_t i = *id < 0 ? 0 : *id; i < (int32_t)o->boxes.size(); i++) {
        const Box &b = o->boxes[i];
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
        for (a = 0; a < 3; a++)
            *out[a] = d[a];
        *radius = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        return &o->boxes[i];
    }
    return nullptr;
}

// A box query: the indices of the owner's boxes that meet it, in walk order.
struct BoxQuery {
    float c[3], h[3];
    const BoxOwner *owner;
    std::vector<int32_t> hits;
};

// Walk callback: node boxes outside the query 2, inside it 1, else 0; items collected.
inline int32_t queryboxes(void *item, void *user, float cx, float cy, float cz, float hx, float hy,
                          float hz, float)
{
    BoxQuery *q = (BoxQuery *)user;
    if (item) {
        const Box *b = (const Box *)item;
        if (overlaps(b->c, b->e, q->c, q->h))
            q->hits.push_back((int32_t)(b - q->owner->boxes.data()));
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

} // namespace zotest
