// Fixture of the octree tests: the scene fixture with a set of boxes as an owner's
// items, and the classifier of the build over them.
#pragma once

#include "engine/3d/scene/tests/scene_fixture.h"
#include "engine/3d/scene/zo_octree.h"

#include <cmath>

// An item: an axis-aligned box (centre and half extents).
struct TestBox {
    float c[3], e[3];
};

// The classifier over a vector of boxes (user pointer), with the boxes listed in
// excludes kept outside the tree.
struct TestOwner {
    std::vector<TestBox> boxes;
    std::vector<int32_t> excludes;
    size_t nextexclude = 0; // the exclude query's cursor
    int32_t calls = 0;
};

inline void *testclassify(float *ex, float *ey, float *ez, float *radius, int32_t *id, void *user,
                          int32_t mode, float cx, float cy, float cz)
{
    TestOwner *o = (TestOwner *)user;
    o->calls++;
    if (!ex) {
        // the exclude query: each listed box once, in order, with its id
        if (o->nextexclude >= o->excludes.size())
            return nullptr;
        *id = o->excludes[o->nextexclude++];
        return &o->boxes[*id];
    }
    const float c[3] = {cx, cy, cz};
    float *out[3] = {ex, ey, ez};
    if (mode == 1 || mode == 2) {
        if (*id < 0 || *id >= (int32_t)o->boxes.size())
            return nullptr;
        const TestBox &b = o->boxes[*id];
        for (int a = 0; a < 3; a++)
            *out[a] = mode == 1 ? b.c[a] : b.e[a];
        *radius = std::sqrt(b.e[0] * b.e[0] + b.e[1] * b.e[1] + b.e[2] * b.e[2]);
        return (void *)&o->boxes[*id];
    }
    const float h[3] = {*ex, *ey, *ez};
    for (int32_t i = *id < 0 ? 0 : *id; i < (int32_t)o->boxes.size(); i++) {
        const TestBox &b = o->boxes[i];
        float d[3];
        bool inside = true;
        for (int a = 0; a < 3 && inside; a++) {
            d[a] = std::fabs(b.c[a] - c[a]) + b.e[a];
            inside = d[a] <= h[a];
        }
        if (!inside)
            continue;
        *id = i;
        for (int a = 0; a < 3; a++)
            *out[a] = d[a];
        *radius = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        return (void *)&o->boxes[i];
    }
    return nullptr;
}

class OctreeFixture : public SceneTest
{
};
