// Face restructuring: fans into triangles, merging neighbouring faces into polygons
// and removing faces towards a target count.
#include "engine/3d/world/tests/world_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <set>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_scn3d_toolsintern.h"

using namespace scenetest;
using namespace worldtest;

namespace
{

struct vtx {
    float x, y, z, u, v;
};

class Scn3dFaceTest : public SceneRecordTest
{
protected:
    void SetUp() override
    {
        SceneRecordTest::SetUp();
        ptr_teng3d->weldingsize = 0.1f;
    }

    // A face of the vertices (u, v on channel 0) on the object, through the renderer.
    void addface(int32_t index, std::initializer_list<vtx> vs, int32_t material = 0)
    {
        zo_render_begin(ZO_RENDER_BEGINONESIDED);
        for (const vtx &p : vs) {
            zo_render_vertex(p.x, p.y, p.z, 255, 255, 255);
            zo_render_mapchannel(p.u, p.v);
        }
        zo_render_abort();
        const int32_t m[4] = {material, 0, 0, 0}, a[4] = {255, 255, 255, 255},
                      c[4] = {10, 10, 10, 10}, mode[4] = {12, 12, 12, 12};
        zo_scn3d_insertobj3dface(scene, index, 1, 3, 1, m, a, c, c, c, mode, 0);
    }

    // Corner positions of a face.
    std::vector<std::vector<float>> corners(int32_t index, int32_t face) const
    {
        std::vector<std::vector<float>> out;
        const zo_tobj3d &o = scene->obj3d[index];
        const zo_tobj3dface &f = o.face[face];
        for (int32_t c = 0; c < f.nbpoint; c++) {
            const float *p = o.point + 3 * o.facepoint[f.firstfacepoint + c].point;
            out.push_back({p[0], p[1], p[2]});
        }
        return out;
    }
};

using corners_t = std::vector<std::vector<float>>;

// The edges that only one face holds, each as its two end positions in order.
using edge_t = std::pair<std::vector<float>, std::vector<float>>;
std::set<edge_t> bareedges(const zo_tobj3d &o)
{
    std::map<std::pair<int32_t, int32_t>, int32_t> held;
    for (int32_t g = 0; g < o.nbface; g++) {
        const zo_tobj3dface &f = o.face[g];
        for (int32_t c = 0; c < f.nbpoint; c++) {
            const int32_t p = o.facepoint[f.firstfacepoint + c].point;
            const int32_t q = o.facepoint[f.firstfacepoint + (c + 1) % f.nbpoint].point;
            held[{std::min(p, q), std::max(p, q)}]++;
        }
    }
    std::set<edge_t> bare;
    for (const auto &[e, n] : held)
        if (n == 1) {
            const float *a = o.point + 3 * e.first, *b = o.point + 3 * e.second;
            std::vector<float> pa{a[0], a[1], a[2]}, pb{b[0], b[1], b[2]};
            bare.insert(pa < pb ? edge_t{pa, pb} : edge_t{pb, pa});
        }
    return bare;
}

// The directed edges p q of a surface whose count differs from that of q p: none on a
// closed surface whose faces all turn the same way.
int32_t unbalancededges(const zo_tobj3d &o)
{
    std::map<std::pair<int32_t, int32_t>, int32_t> held;
    for (int32_t g = 0; g < o.nbface; g++) {
        const zo_tobj3dface &f = o.face[g];
        for (int32_t c = 0; c < f.nbpoint; c++) {
            const int32_t p = o.facepoint[f.firstfacepoint + c].point;
            const int32_t q = o.facepoint[f.firstfacepoint + (c + 1) % f.nbpoint].point;
            held[{p, q}]++;
        }
    }
    int32_t odd = 0;
    for (const auto &[e, n] : held) {
        auto back = held.find({e.second, e.first});
        odd += back == held.end() || back->second != n ? 1 : 0;
    }
    return odd;
}

// A welded grid of side x side cells of triangle pairs in the xz plane, heights rolling
// by roll; answers the object's index.
int32_t gridobject(zo_tscn3d *scene, int32_t side, float roll)
{
    const int32_t o = zo_scn3d_insertobj3d(scene, "grid", 0, 0, 0);
    zo_tobj3d *g = &scene->obj3d[o];
    for (int32_t z = 0; z <= side; z++)
        for (int32_t x = 0; x <= side; x++)
            zo_obj3d_insertpoint(g, (float)x, roll * std::sin((float)x * 0.7f + (float)z * 0.3f),
                                 (float)z);
    const int32_t row = side + 1;
    for (int32_t z = 0; z < side; z++)
        for (int32_t x = 0; x < side; x++) {
            const int32_t p = z * row + x;
            zo_obj3d_insertface(g, p, p + 1, p + row + 1);
            zo_obj3d_insertface(g, p, p + row + 1, p + row);
        }
    return o;
}

// A welded closed surface: the cube [-radius, radius]^3 with n x n cells of triangle
// pairs on each side, or those points pushed out onto the sphere of that radius, each
// moved out by up to jitter times the radius. Every face turns outwards.
int32_t closedobject(zo_tscn3d *scene, int32_t n, float radius, bool sphere, float jitter = 0.0f)
{
    const int32_t o = zo_scn3d_insertobj3d(scene, sphere ? "sphere" : "cube", 0, 0, 0);
    std::map<std::vector<int32_t>, int32_t> index;
    auto point = [&](std::vector<int32_t> key) {
        auto it = index.find(key);
        if (it != index.end())
            return it->second;
        float p[3];
        for (int32_t a = 0; a < 3; a++)
            p[a] = (float)key[(size_t)a] * 2.0f / (float)n - 1.0f;
        const uint32_t h =
            (uint32_t)key[0] * 7919u + (uint32_t)key[1] * 104729u + (uint32_t)key[2] * 15485863u;
        const float out = 1.0f + jitter * (float)(h * 2654435761u % 1000u) / 1000.0f;
        const float l = (sphere ? std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) : 1.0f) / out;
        zo_obj3d_insertpoint(&scene->obj3d[o], p[0] / l * radius, p[1] / l * radius,
                             p[2] / l * radius);
        const int32_t made = scene->obj3d[o].nbpoint - 1;
        index[key] = made;
        return made;
    };
    for (int32_t a = 0; a < 3; a++)
        for (int32_t s : {1, -1}) {
            // u x v points out of the side
            const int32_t u = s > 0 ? (a + 1) % 3 : (a + 2) % 3,
                          v = s > 0 ? (a + 2) % 3 : (a + 1) % 3;
            auto at = [&](int32_t i, int32_t j) {
                std::vector<int32_t> key(3);
                key[(size_t)a] = s > 0 ? n : 0;
                key[(size_t)u] = i;
                key[(size_t)v] = j;
                return point(key);
            };
            for (int32_t i = 0; i < n; i++)
                for (int32_t j = 0; j < n; j++) {
                    const int32_t p00 = at(i, j), p10 = at(i + 1, j), p11 = at(i + 1, j + 1),
                                  p01 = at(i, j + 1);
                    zo_obj3d_insertface(&scene->obj3d[o], p00, p10, p11);
                    zo_obj3d_insertface(&scene->obj3d[o], p00, p11, p01);
                }
        }
    return o;
}

} // namespace

TEST_F(Scn3dFaceTest, AQuadBecomesItsTwoFanTriangles)
{
    const int32_t o = zo_scn3d_insertobj3d(scene, "quad", 0, 0, 0);
    addface(o, {{0, 0, 0, 0, 0}, {4, 0, 0, 9, 0}, {4, 0, 4, 9, 9}, {0, 0, 4, 0, 9}});
    scene->obj3d[o].face[0].flags |= ZO_OBJ3DFACE_DOUBLESIDED;
    zo_scn3d_trianglify(scene);
    ASSERT_EQ(scene->nbobj3d, 1);
    ASSERT_EQ(scene->obj3d[0].nbface, 2);
    EXPECT_EQ(corners(0, 0), (corners_t{{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}));
    EXPECT_EQ(corners(0, 1), (corners_t{{0, 0, 0}, {4, 0, 4}, {0, 0, 4}}));
    EXPECT_EQ(scene->obj3d[0].nbpoint, 4) << "welded, orphans gone";
    const zo_tobj3d &q = scene->obj3d[0];
    EXPECT_EQ(q.facepoint[q.face[1].firstfacepoint + 2].u[0], 0.0f);
    EXPECT_EQ(q.facepoint[q.face[1].firstfacepoint + 2].v[0], 9.0f);
    EXPECT_EQ(q.face[1].flags & ZO_OBJ3DFACE_DOUBLESIDED, (uint32_t)ZO_OBJ3DFACE_DOUBLESIDED);
}

TEST_F(Scn3dFaceTest, NeighbouringTrianglesMergeByLevel)
{
    // the square's corners, with texture coordinates following them
    const vtx p00{0, 0, 0, 0, 0}, p20{2, 0, 0, 2, 0}, p22{2, 0, 2, 2, 2}, p02{0, 0, 2, 0, 2};
    struct Case {
        const char *what;
        std::vector<vtx> a, b;
        int32_t materialb, level, faces;
    } cases[] = {
        {"edge through first points, level 0", {p00, p20, p22}, {p00, p22, p02}, 0, 0, 1},
        {"edge through second and third, level 0", {p20, p22, p00}, {p02, p00, p22}, 0, 0, 2},
        {"edge through second and third, level 1", {p20, p22, p00}, {p02, p00, p22}, 0, 1, 1},
        {"different materials", {p00, p20, p22}, {p00, p22, p02}, 1, 1, 2},
        {"normals 90 degrees apart", {p00, p20, p22}, {p00, p22, {0, 2, 0, 0, 2}}, 0, 1, 2},
        {"texture 2.0 apart on the edge", {p00, p20, p22}, {{0, 0, 0, 2, 0}, p22, p02}, 0, 1, 2},
    };
    for (const Case &c : cases) {
        zo_scn3d_free(scene);
        scene = zo_scn3d_new();
        const int32_t o = zo_scn3d_insertobj3d(scene, "plane", 0, 0, 0);
        addface(o, {c.a[0], c.a[1], c.a[2]});
        addface(o, {c.b[0], c.b[1], c.b[2]}, c.materialb);
        zo_scn3d_ngonify(scene, c.level);
        ASSERT_EQ(scene->nbobj3d, 1) << c.what;
        EXPECT_EQ(scene->obj3d[0].nbface, c.faces) << c.what;
        if (c.faces == 1) {
            EXPECT_EQ(scene->obj3d[0].face[0].nbpoint, 4) << c.what;
        }
    }
    zo_scn3d_free(scene);
    scene = zo_scn3d_new();
    const int32_t o = zo_scn3d_insertobj3d(scene, "plane", 0, 0, 0);
    addface(o, {p00, p20, p22});
    addface(o, {p00, p22, p02});
    zo_scn3d_ngonify(scene, 0);
    EXPECT_EQ(corners(0, 0), (corners_t{{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}}));
    EXPECT_EQ(scene->obj3d[0].nbpoint, 4);
}

TEST_F(Scn3dFaceTest, OptimizingRemovesInnerFacesTowardsTheTarget)
{
    // a welded 4 x 4 grid of triangle pairs in the xz plane, points shared
    const int32_t o = gridobject(scene, 4, 0.0f);
    // border triangles have an edge of their own; inner ones share every edge
    EXPECT_EQ(zo_scn3d_optimizefaceisfaceoptimizable(scene, o, 0), 0);
    EXPECT_EQ(zo_scn3d_optimizefaceisfaceoptimizable(scene, o, 2 * 5 + 1), 1);
    EXPECT_EQ(zo_scn3d_optimizefaceisfaceoptimizable(scene, o, 99), 0);
    const std::set<edge_t> border = bareedges(scene->obj3d[o]);
    ASSERT_EQ(border.size(), 16u);

    zo_scn3d_optimizeface(scene, 1);
    EXPECT_EQ(scene->obj3d[0].nbface, 32) << "a target of 1 does nothing";
    // the removed triangle's corners gather on its centre: its three neighbours close
    // the gap and go with it
    zo_scn3d_optimizeface(scene, 31);
    ASSERT_EQ(scene->nbobj3d, 1);
    EXPECT_EQ(scene->obj3d[0].nbface, 28);
    EXPECT_EQ(scene->obj3d[0].nbpoint, 23) << "three points became one";
    EXPECT_EQ(console().back(), "Total face: 28");
    EXPECT_EQ(bareedges(scene->obj3d[0]), border) << "no hole, the border kept";
    // points on the border never move, so the search ends when every face left touches it
    zo_scn3d_optimizeface(scene, 2);
    const int32_t left = scene->obj3d[0].nbface;
    EXPECT_LT(left, 28);
    EXPECT_EQ(console().back(), "Total face: " + std::to_string(left));
    EXPECT_EQ(bareedges(scene->obj3d[0]), border);
    EXPECT_EQ(unbalancededges(scene->obj3d[0]), 16) << "only the border's edges stand alone";
    zo_scn3d_optimizeface(scene, 2);
    EXPECT_EQ(scene->obj3d[0].nbface, left) << "nothing more can go";
}

// ---------------------------------------------------------------------------
// Face removal against a plain implementation of its rule: every pass scans every face,
// and every edge's partner is looked for among all faces of the object.

namespace
{

namespace plainoptimize
{

struct v3 {
    float x, y, z;
};
v3 sub(v3 a, v3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float dot(v3 a, v3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float dist2(v3 a, v3 b)
{
    const v3 d = sub(a, b);
    return dot(d, d);
}
v3 local(const zo_tobj3d *o, int32_t facepoint)
{
    const float *p = o->point + 3 * o->facepoint[facepoint].point;
    return {p[0], p[1], p[2]};
}
v3 world(const zo_tobj3d *o, int32_t facepoint)
{
    const v3 p = local(o, facepoint);
    return {p.x + o->posx, p.y + o->posy, p.z + o->posz};
}
v3 normal(const zo_tobj3d *o, const zo_tobj3dface &f)
{
    if (f.nbpoint < 3)
        return {0, 0, 0};
    const int32_t c = f.firstfacepoint;
    const v3 a = sub(world(o, c + 1), world(o, c)), b = sub(world(o, c + 2), world(o, c + 1));
    v3 n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const float l = std::sqrt(dot(n, n));
    if (l > 0.0f)
        n = {n.x / l, n.y / l, n.z / l};
    return n;
}
bool valid(const zo_tobj3d *o, int32_t g)
{
    const zo_tobj3dface &f = o->face[g];
    return f.nbpoint > 0 && f.firstfacepoint >= 0 &&
           (int64_t)f.firstfacepoint + f.nbpoint <= o->nbfacepoint;
}
bool hasedge(const zo_tobj3d *o, int32_t g, int32_t p, int32_t q)
{
    const zo_tobj3dface &f = o->face[g];
    for (int32_t c = 0; c < f.nbpoint; c++) {
        const int32_t x = o->facepoint[f.firstfacepoint + c].point;
        const int32_t y = o->facepoint[f.firstfacepoint + (c + 1) % f.nbpoint].point;
        if ((x == p && y == q) || (x == q && y == p))
            return true;
    }
    return false;
}
// Whether point p lies on an edge that only one face holds.
bool border(const zo_tobj3d *o, int32_t p)
{
    for (int32_t g = 0; g < o->nbface; g++) {
        if (!valid(o, g))
            continue;
        const zo_tobj3dface &f = o->face[g];
        const int32_t n = f.nbpoint;
        for (int32_t c = 0; c < n; c++) {
            if (o->facepoint[f.firstfacepoint + c].point != p)
                continue;
            for (int32_t side : {n - 1, 1}) {
                const int32_t q = o->facepoint[f.firstfacepoint + (c + side) % n].point;
                bool partner = false;
                for (int32_t h = 0; h < o->nbface && !partner; h++)
                    partner = h != g && valid(o, h) && hasedge(o, h, p, q);
                if (!partner)
                    return true;
            }
        }
    }
    return false;
}
double cost(zo_tscn3d *scene, int32_t i, int32_t face)
{
    const zo_tobj3d *o = &scene->obj3d[i];
    const zo_tobj3dface &f = o->face[face];
    double e = 0.0;
    for (int32_t c = 0; c + 1 < f.nbpoint; c++)
        e = std::fmax(
            e, (double)dist2(local(o, f.firstfacepoint + c), local(o, f.firstfacepoint + c + 1)));
    const v3 nf = normal(o, f);
    for (int32_t c = 0; c < f.nbpoint; c++) {
        const int32_t p = o->facepoint[f.firstfacepoint + c].point;
        const int32_t q = o->facepoint[f.firstfacepoint + (c + 1) % f.nbpoint].point;
        bool partner = false;
        for (int32_t g = 0; g < o->nbface && !partner; g++)
            partner = g != face && valid(o, g) && hasedge(o, g, p, q) &&
                      dot(nf, normal(o, o->face[g])) >= 0.5f &&
                      zo_scn3d_optimizefaceisfaceoptimizable(scene, i, g);
        if (!partner)
            return e + 322122547200.0;
    }
    for (int32_t c = 0; c < f.nbpoint; c++)
        if (border(o, o->facepoint[f.firstfacepoint + c].point))
            return e + 322122547200.0;
    return e;
}
int32_t pointat(const zo_tobj3d *o, int32_t g, int32_t c)
{
    return o->facepoint[o->face[g].firstfacepoint + c].point;
}
// Repeated corners go (the first of a run stays), then spikes (a corner between two
// naming the same point, with the corner after it), one at a time from the start; a face
// left with fewer than three corners goes.
void clean(zo_tobj3d *o, int32_t g)
{
    for (bool again = true; again;) {
        again = false;
        const int32_t n = o->face[g].nbpoint;
        for (int32_t c = 0; c < n && n >= 2 && !again; c++)
            if (pointat(o, g, c) == pointat(o, g, (c + 1) % n)) {
                zo_obj3d_deletefacepoint(o, g, (c + 1) % n);
                again = true;
            }
        for (int32_t c = 0; c < n && n >= 4 && !again; c++)
            if (pointat(o, g, (c + n - 1) % n) == pointat(o, g, (c + 1) % n)) {
                const int32_t d = (c + 1) % n;
                zo_obj3d_deletefacepoint(o, g, std::max(c, d));
                zo_obj3d_deletefacepoint(o, g, std::min(c, d));
                again = true;
            }
    }
    if (o->face[g].nbpoint < 3)
        zo_obj3d_deleteface(o, g);
}
// The face's corners and every point near one of them move to its centre; in each object
// where points moved, every point within the welding size of them takes the lowest index
// among them, and the faces naming it are cleaned.
void collapse(zo_tscn3d *scene, int32_t index, int32_t face)
{
    zo_tobj3d *src = &scene->obj3d[index];
    const zo_tobj3dface f = src->face[face];
    v3 c = {0, 0, 0};
    std::vector<v3> corners;
    std::vector<int32_t> own;
    for (int32_t k = 0; k < f.nbpoint; k++) {
        const v3 p = local(src, f.firstfacepoint + k);
        c = {c.x + p.x, c.y + p.y, c.z + p.z};
        corners.push_back(world(src, f.firstfacepoint + k));
        own.push_back(src->facepoint[f.firstfacepoint + k].point);
    }
    c = {c.x / (float)f.nbpoint, c.y / (float)f.nbpoint, c.z / (float)f.nbpoint};
    const float w2 = ptr_teng3d->weldingsize * ptr_teng3d->weldingsize;
    const v3 ipos = {src->posx, src->posy, src->posz};
    std::vector<std::vector<int32_t>> moved((size_t)scene->nbobj3d);
    for (int32_t i = 0; i < scene->nbobj3d; i++) {
        zo_tobj3d *o = &scene->obj3d[i];
        for (int32_t p = 0; p < o->nbpoint; p++) {
            float *q = o->point + 3 * p;
            const v3 wp = {q[0] + o->posx, q[1] + o->posy, q[2] + o->posz};
            bool near = i == index && std::find(own.begin(), own.end(), p) != own.end();
            for (const v3 &k : corners)
                near = near || dist2(wp, k) < w2;
            if (near) {
                q[0] = c.x + ipos.x - o->posx;
                q[1] = c.y + ipos.y - o->posy;
                q[2] = c.z + ipos.z - o->posz;
                moved[(size_t)i].push_back(p);
            }
        }
    }
    zo_obj3d_deleteface(&scene->obj3d[index], face);
    for (int32_t i = 0; i < scene->nbobj3d; i++) {
        if (moved[(size_t)i].empty())
            continue;
        zo_tobj3d *o = &scene->obj3d[i];
        const float *m = o->point + 3 * moved[(size_t)i][0];
        const v3 spot = {m[0] + o->posx, m[1] + o->posy, m[2] + o->posz};
        std::vector<int32_t> cluster = moved[(size_t)i];
        for (int32_t p = 0; p < o->nbpoint; p++) {
            const float *q = o->point + 3 * p;
            if (dist2({q[0] + o->posx, q[1] + o->posy, q[2] + o->posz}, spot) < w2)
                cluster.push_back(p);
        }
        const int32_t rep = *std::min_element(cluster.begin(), cluster.end());
        for (int32_t k = 0; k < o->nbfacepoint; k++)
            if (std::find(cluster.begin(), cluster.end(), o->facepoint[k].point) != cluster.end())
                o->facepoint[k].point = rep;
        for (int32_t g = o->nbface - 1; g >= 0; g--) {
            bool holds = false;
            for (int32_t k = 0; valid(o, g) && k < o->face[g].nbpoint; k++)
                holds = holds || pointat(o, g, k) == rep;
            if (holds)
                clean(o, g);
        }
    }
}
int32_t faces(const zo_tscn3d *scene)
{
    int32_t n = 0;
    for (int32_t i = 0; i < scene->nbobj3d; i++)
        n += scene->obj3d[i].nbface;
    return n;
}
void optimize(zo_tscn3d *scene, int32_t target)
{
    if (target < 2)
        return;
    zo_scn3d_deleteoctree(scene);
    int32_t total = faces(scene);
    while (target < total) {
        double best = 322122547200.0;
        int32_t bi = -1, bf = -1;
        for (int32_t i = 0; i < scene->nbobj3d; i++) {
            if (scene->obj3d[i].nbface <= 1)
                continue;
            for (int32_t f = 0; f < scene->obj3d[i].nbface; f++) {
                if (!valid(&scene->obj3d[i], f) || scene->obj3d[i].face[f].nbpoint < 3)
                    continue;
                const double e = cost(scene, i, f);
                if (e < best) {
                    best = e;
                    bi = i;
                    bf = f;
                }
            }
        }
        if (bi < 0)
            break;
        collapse(scene, bi, bf);
        if (faces(scene) == total)
            break;
        total = faces(scene);
    }
    zo_scn3d_weld(scene);
    zo_scn3d_rebuildnormal(scene);
    zo_scn3d_check(scene);
}

} // namespace plainoptimize

// A random scene: grids of gently or steeply rolling triangles and quads over one or
// more objects, their points shared or each face with its own.
struct meshcase {
    const char *what;
    uint32_t seed;
    int32_t objects, side;
    float roll;  // height noise of the grid points
    bool shared; // faces share their points
    int32_t quadpercent;
    bool removes; // some face qualifies
};

class Scn3dOptimizeSameTest : public Scn3dFaceTest
{
protected:
    zo_tscn3d *build(const meshcase &m)
    {
        zo_tscn3d *keep = scene;
        scene = zo_scn3d_new();
        std::mt19937 rng(m.seed); // where quads go
        for (int32_t k = 0; k < m.objects; k++) {
            char name[16];
            snprintf(name, sizeof(name), "part%d", k);
            // neighbouring objects meet along their border column
            const int32_t o =
                zo_scn3d_insertobj3d(scene, name, (float)(k * m.side), 0.25f * (float)k, 0);
            // heights follow the world grid, so that neighbouring objects' border
            // points meet
            auto at = [&](int32_t x, int32_t z) {
                const uint32_t cell = (uint32_t)(x + k * m.side) * 7919u + (uint32_t)z * 104729u;
                const float y = m.roll * (float)((cell * 2654435761u + m.seed) % 1000u) / 1000.0f;
                return vtx{(float)x, y - 0.25f * (float)k, (float)z, (float)x * 0.5f,
                           (float)z * 0.5f};
            };
            if (m.shared)
                for (int32_t z = 0; z <= m.side; z++)
                    for (int32_t x = 0; x <= m.side; x++) {
                        const vtx p = at(x, z);
                        zo_obj3d_insertpoint(&scene->obj3d[o], p.x, p.y, p.z);
                    }
            for (int32_t z = 0; z < m.side; z++)
                for (int32_t x = 0; x < m.side; x++) {
                    const int32_t p = z * (m.side + 1) + x, row = m.side + 1;
                    const bool quad = (int32_t)(rng() % 100) < m.quadpercent;
                    if (m.shared && !quad) {
                        zo_obj3d_insertface(&scene->obj3d[o], p, p + 1, p + row + 1);
                        zo_obj3d_insertface(&scene->obj3d[o], p, p + row + 1, p + row);
                    } else if (quad) {
                        addface(o, {at(x, z), at(x + 1, z), at(x + 1, z + 1), at(x, z + 1)});
                    } else {
                        addface(o, {at(x, z), at(x + 1, z), at(x + 1, z + 1)});
                        addface(o, {at(x, z), at(x + 1, z + 1), at(x, z + 1)});
                    }
                }
        }
        zo_tscn3d *made = scene;
        scene = keep;
        return made;
    }

    static bool samebytes(const void *a, const void *b, size_t size)
    {
        return size == 0 || (a && b && std::memcmp(a, b, size) == 0);
    }

    static void expectsame(const zo_tscn3d *a, const zo_tscn3d *b, const std::string &what)
    {
        ASSERT_EQ(a->nbobj3d, b->nbobj3d) << what;
        for (int32_t i = 0; i < a->nbobj3d; i++) {
            const zo_tobj3d &x = a->obj3d[i], &y = b->obj3d[i];
            ASSERT_EQ(x.nbpoint, y.nbpoint) << what << " object " << i;
            ASSERT_EQ(x.nbfacepoint, y.nbfacepoint) << what << " object " << i;
            ASSERT_EQ(x.nbface, y.nbface) << what << " object " << i;
            ASSERT_EQ(x.nbnorm, y.nbnorm) << what << " object " << i;
            EXPECT_TRUE(samebytes(x.point, y.point, sizeof(float) * 3 * (size_t)x.nbpoint))
                << what << " object " << i << " points";
            EXPECT_TRUE(samebytes(x.norm, y.norm, sizeof(float) * 3 * (size_t)x.nbnorm))
                << what << " object " << i << " normals";
            EXPECT_TRUE(samebytes(x.facepoint, y.facepoint,
                                  sizeof(zo_tobj3dfacepoint) * (size_t)x.nbfacepoint))
                << what << " object " << i << " face points";
            for (int32_t f = 0; f < x.nbface; f++) {
                const zo_tobj3dface &p = x.face[f], &q = y.face[f];
                const bool same =
                    p.flags == q.flags && p.nbpoint == q.nbpoint && p.nbchannel == q.nbchannel &&
                    p.effectchannel == q.effectchannel && p.smoothgroup == q.smoothgroup &&
                    p.firstfacepoint == q.firstfacepoint &&
                    std::memcmp(p.rendermode, q.rendermode, 4) == 0 &&
                    std::memcmp(p.color, q.color, 16) == 0 &&
                    std::memcmp(p.material, q.material, 16) == 0;
                ASSERT_TRUE(same) << what << " object " << i << " face " << f;
            }
        }
    }
};

} // namespace

TEST_F(Scn3dOptimizeSameTest, RemovesTheFacesThePlainRuleRemoves)
{
    const meshcase cases[] = {
        {"flat shared grid", 1, 1, 6, 0.0f, true, 0, true},
        {"gently rolling shared grid", 2, 1, 8, 0.3f, true, 0, true},
        {"steep shared grid", 3, 1, 7, 2.5f, true, 0, true},
        // faces steeper than their neighbours wait until a removal near them turns those
        {"rough shared grid", 10, 1, 8, 1.0f, true, 0, true},
        {"rougher shared grid", 11, 1, 8, 1.4f, true, 0, true},
        {"rough triangles and quads", 12, 1, 8, 0.8f, true, 25, true},
        {"shared triangles and quads", 4, 1, 7, 0.4f, true, 30, true},
        // no edge is shared by point index before welding: nothing qualifies
        {"each face its own points", 5, 1, 6, 0.3f, false, 0, false},
        {"own points, quads", 6, 1, 6, 0.2f, false, 50, false},
        {"two objects meeting", 7, 2, 5, 0.3f, true, 20, true},
        {"three objects meeting", 8, 3, 6, 0.5f, true, 0, true},
        {"three objects, own points", 9, 3, 4, 0.5f, false, 30, false},
    };
    for (const meshcase &m : cases) {
        zo_tscn3d *probe = build(m);
        int32_t total = 0;
        for (int32_t i = 0; i < probe->nbobj3d; i++)
            total += probe->obj3d[i].nbface;
        zo_scn3d_free(probe);
        for (const int32_t target : {total - 1, total - 5, total / 2, 2}) {
            const std::string what = std::string(m.what) + ", target " + std::to_string(target) +
                                     " of " + std::to_string(total);
            zo_tscn3d *fast = build(m), *plain = build(m);
            zo_scn3d_optimizeface(fast, target);
            plainoptimize::optimize(plain, target);
            int32_t left = 0;
            for (int32_t i = 0; i < fast->nbobj3d; i++)
                left += fast->obj3d[i].nbface;
            if (m.removes) {
                EXPECT_LT(left, total) << what << ": some face goes";
            } else {
                EXPECT_EQ(left, total) << what;
            }
            expectsame(fast, plain, what);
            zo_scn3d_free(fast);
            zo_scn3d_free(plain);
        }
    }
}

TEST_F(Scn3dOptimizeSameTest, TheGridFixtureEndsAsThePlainRuleLeavesIt)
{
    // the 4 x 4 grid of the test above, removed to a target it cannot reach
    zo_tscn3d *pair[2];
    for (zo_tscn3d *&s : pair) {
        s = zo_scn3d_new();
        gridobject(s, 4, 0.0f);
    }
    zo_scn3d_optimizeface(pair[0], 2);
    plainoptimize::optimize(pair[1], 2);
    EXPECT_LT(pair[0]->obj3d[0].nbface, 28);
    expectsame(pair[0], pair[1], "grid");
    zo_scn3d_free(pair[0]);
    zo_scn3d_free(pair[1]);
}

// Ngonify's merge search through the corner grid against every later face tried in turn:
// the same merges in the same order, so the same faces, corners and points, at both
// levels, for welding sizes below and above the grid's spacing and faces in grid order or
// shuffled.
TEST_F(Scn3dOptimizeSameTest, NgonifyMergesWhatTheFullScanMerges)
{
    const meshcase cases[] = {
        {"flat shared grid", 1, 1, 6, 0.0f, true, 0, true},
        {"rolling shared grid", 2, 1, 8, 0.3f, true, 0, true},
        {"triangles and quads, own points", 6, 1, 7, 0.2f, false, 40, true},
        {"three objects meeting", 8, 3, 5, 0.5f, true, 20, true},
        // enough merges that the grid's search packs its dead faces away on the way
        {"large gently rolling grid", 9, 1, 16, 0.05f, true, 10, true},
    };
    const float sizes[] = {0.001f, 0.3f, 1.5f};
    const float kept = ptr_teng3d->weldingsize;
    int32_t merges = 0;
    for (const meshcase &m : cases)
        for (int32_t level : {0, 1})
            for (float size : sizes)
                for (bool shuffled : {false, true}) {
                    const std::string what = std::string(m.what) + ", level " +
                                             std::to_string(level) + ", welding " +
                                             std::to_string(size) + (shuffled ? ", shuffled" : "");
                    zo_eng3d_setweldingsize(size);
                    zo_tscn3d *pair[2] = {build(m), build(m)};
                    int32_t before = 0, after = 0;
                    for (int32_t s = 0; s < 2; s++)
                        for (int32_t i = 0; i < pair[s]->nbobj3d; i++) {
                            zo_tobj3d *o = &pair[s]->obj3d[i];
                            if (shuffled) {
                                std::mt19937 rng(m.seed + (uint32_t)i);
                                std::shuffle(o->face, o->face + o->nbface, rng);
                            }
                            before += s == 0 ? o->nbface : 0;
                            scn3dtools_ngonifyobject(pair[s], i, level, s == 1);
                            after += s == 0 ? pair[s]->obj3d[i].nbface : 0;
                        }
                    merges += before - after;
                    expectsame(pair[0], pair[1], what);
                    zo_scn3d_free(pair[0]);
                    zo_scn3d_free(pair[1]);
                }
    zo_eng3d_setweldingsize(kept);
    EXPECT_GT(merges, 100) << "the cases merge faces";
}

// A merge costs the same however many faces the object has: sixteen times the faces take
// about sixteen times as long (a search that shifted the face array at every merge took
// hundreds of times as long).
TEST_F(Scn3dFaceTest, NgonifyTimeGrowsWithTheFacesNotTheirSquare)
{
    auto cpums = [&](int32_t side, int32_t *faces) {
        zo_scn3d_free(scene);
        scene = zo_scn3d_new();
        gridobject(scene, side, 0.0f);
        const std::clock_t start = std::clock();
        zo_scn3d_ngonify(scene, 1);
        const double ms = 1000.0 * (double)(std::clock() - start) / CLOCKS_PER_SEC;
        *faces = scene->obj3d[0].nbface;
        for (int32_t f = 0; f < scene->obj3d[0].nbface; f++)
            EXPECT_LE(scene->obj3d[0].face[f].nbpoint, 256);
        return ms;
    };
    int32_t small = 0, large = 0;
    const double tsmall = cpums(32, &small);
    const double tlarge = cpums(128, &large);
    EXPECT_LT(small, 2 * 32 * 32 / 8) << "the flat grid merges";
    EXPECT_LT(large, 2 * 128 * 128 / 8) << "the flat grid merges";
    EXPECT_LT(tlarge, 48.0 * std::max(tsmall, 1.0))
        << tsmall << " ms for " << 2 * 32 * 32 << " triangles, " << tlarge << " ms for "
        << 2 * 128 * 128;
}

// ---------------------------------------------------------------------------
// What face removal leaves: closed surfaces stay closed, open ones keep their border, and
// the faces left keep their own corners' data.

TEST_F(Scn3dFaceTest, ClosedSurfacesStayClosedWhateverTheirFaceOrder)
{
    // Each case runs on the faces in order and shuffled. On the bumpy spheres only faces
    // sharing their longest edge tie, and both orders end with the same count; on the cube
    // whole sides tie, the order picks among equals, and where the search runs dry depends
    // on those picks.
    struct Case {
        const char *what;
        int32_t n;
        bool sphere;
        float jitter;
        int32_t share; // the target is this share of the faces
    } cases[] = {
        {"bumpy sphere, half", 8, true, 0.05f, 2},
        {"finer bumpy sphere, half", 12, true, 0.03f, 2},
        {"bumpy sphere, a sixteenth", 8, true, 0.05f, 16},
        {"cube, half", 8, false, 0.0f, 2},
        // faces along the cube's edges have a neighbour at 90 degrees and stay
        {"cube, an eighth", 8, false, 0.0f, 8},
        {"cube, a hundredth", 8, false, 0.0f, 100},
    };
    for (const Case &c : cases) {
        int32_t counts[2];
        for (int32_t shuffled = 0; shuffled < 2; shuffled++) {
            const std::string what = std::string(c.what) + (shuffled ? ", faces shuffled" : "");
            zo_scn3d_free(scene);
            scene = zo_scn3d_new();
            const int32_t o = closedobject(scene, c.n, 20.0f, c.sphere, c.jitter);
            zo_tobj3d *g = &scene->obj3d[o];
            ASSERT_TRUE(bareedges(*g).empty()) << what;
            ASSERT_EQ(unbalancededges(*g), 0) << what;
            if (shuffled) {
                std::mt19937 rng(7);
                std::shuffle(g->face, g->face + g->nbface, rng);
            }
            const int32_t before = g->nbface, target = before / c.share;
            zo_scn3d_optimizeface(scene, target);
            const int32_t after = scene->obj3d[0].nbface;
            EXPECT_TRUE(bareedges(scene->obj3d[0]).empty()) << what;
            EXPECT_EQ(unbalancededges(scene->obj3d[0]), 0) << what;
            EXPECT_LT(after, before) << what;
            EXPECT_GT(after, target - 8) << what << ": a removal takes a few triangles";
            EXPECT_EQ(console().back(), "Total face: " + std::to_string(after)) << what;
            if (after > target) {
                // short of the target only when no face qualifies any more
                zo_scn3d_optimizeface(scene, target);
                EXPECT_EQ(scene->obj3d[0].nbface, after) << what;
            }
            counts[shuffled] = after;
        }
        if (c.jitter > 0.0f) {
            EXPECT_EQ(counts[0], counts[1]) << c.what;
        }
    }
}

TEST_F(Scn3dFaceTest, OpenSurfacesKeepTheirBorderAndTheirFacesData)
{
    const int32_t o = gridobject(scene, 12, 0.6f);
    zo_tobj3d *g = &scene->obj3d[o];
    // each face tagged by its smoothing group, its corners carrying the face in v and the
    // point in u
    std::vector<zo_tobj3dface> models;
    std::vector<std::vector<float>> us;
    for (int32_t f = 0; f < g->nbface; f++) {
        zo_tobj3dface &face = g->face[f];
        face.smoothgroup = (uint16_t)(f + 1);
        face.color[0][1] = (uint8_t)(f % 251);
        face.rendermode[0] = (uint8_t)(f % 5);
        std::vector<float> u;
        for (int32_t c = 0; c < face.nbpoint; c++) {
            zo_tobj3dfacepoint &k = g->facepoint[face.firstfacepoint + c];
            k.u[0] = (float)k.point;
            k.v[0] = (float)f;
            u.push_back(k.u[0]);
        }
        models.push_back(face);
        us.push_back(u);
    }
    const std::set<edge_t> border = bareedges(*g);
    const int32_t before = g->nbface;
    zo_scn3d_optimizeface(scene, before / 2);
    const zo_tobj3d &r = scene->obj3d[0];
    EXPECT_LE(r.nbface, before / 2);
    EXPECT_EQ(bareedges(r), border) << "the border kept, no hole made";
    for (int32_t f = 0; f < r.nbface; f++) {
        const zo_tobj3dface &face = r.face[f];
        ASSERT_GE(face.smoothgroup, 1);
        ASSERT_LE(face.smoothgroup, before);
        const int32_t id = face.smoothgroup - 1;
        const zo_tobj3dface &model = models[(size_t)id];
        EXPECT_EQ(face.color[0][1], model.color[0][1]) << "face " << id;
        EXPECT_EQ(face.rendermode[0], model.rendermode[0]) << "face " << id;
        EXPECT_EQ(face.nbchannel, model.nbchannel) << "face " << id;
        ASSERT_EQ(face.nbpoint, 3) << "face " << id;
        // its corners are its own, in their order (turned at most)
        std::vector<float> u;
        for (int32_t c = 0; c < face.nbpoint; c++) {
            const zo_tobj3dfacepoint &k = r.facepoint[face.firstfacepoint + c];
            EXPECT_GE(k.point, 0);
            EXPECT_LT(k.point, r.nbpoint);
            EXPECT_EQ(k.v[0], (float)id) << "face " << id;
            u.push_back(k.u[0]);
        }
        std::vector<float> turned = us[(size_t)id];
        bool same = false;
        for (size_t t = 0; t < turned.size() && !same; t++) {
            same = turned == u;
            std::rotate(turned.begin(), turned.begin() + 1, turned.end());
        }
        EXPECT_TRUE(same) << "face " << id;
    }
}

// On a curved surface ngonify builds polygons that are not flat: each keeps every fan
// triangle within 60 degrees of its first one (|Nj - N0|^2 <= 1) and the merges keep
// the triangles the surface is drawn as.
TEST_F(Scn3dFaceTest, MergedFacesOfACurvedSurfaceBendWithinTheFanRule)
{
    using namespace plainoptimize;
    auto fannormal = [](const zo_tobj3d *o, const zo_tobj3dface &f, int32_t j) {
        const int32_t c = f.firstfacepoint;
        const v3 p0 = world(o, c), a = sub(world(o, c + j + 1), p0),
                 b = sub(world(o, c + j + 2), world(o, c + j + 1));
        v3 n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        const float l = std::sqrt(dot(n, n));
        return l > 0.0f ? v3{n.x / l, n.y / l, n.z / l} : v3{0, 0, 0};
    };
    auto triangles = [](const zo_tobj3d &o) {
        int32_t n = 0;
        for (int32_t f = 0; f < o.nbface; f++)
            n += std::max(o.face[f].nbpoint - 2, 0);
        return n;
    };
    for (int32_t level : {0, 1}) {
        zo_scn3d_free(scene);
        scene = zo_scn3d_new();
        closedobject(scene, 10, 10.0f, true, 0.05f);
        const int32_t before = scene->obj3d[0].nbface, drawn = triangles(scene->obj3d[0]);
        zo_scn3d_ngonify(scene, level);
        const zo_tobj3d &o = scene->obj3d[0];
        EXPECT_LT(o.nbface, before / 2) << "level " << level;
        EXPECT_EQ(triangles(o), drawn) << "level " << level;
        float widest = 0.0f; // the largest |Nj - N0|^2 of any face
        for (int32_t f = 0; f < o.nbface; f++) {
            const v3 n0 = fannormal(&o, o.face[f], 0);
            for (int32_t j = 1; j + 2 < o.face[f].nbpoint; j++)
                widest = std::max(widest, dist2(fannormal(&o, o.face[f], j), n0));
        }
        EXPECT_LE(widest, 1.0f) << "level " << level;
        EXPECT_GT(widest, 0.05f) << "level " << level << ": the merged faces are not flat";
    }
}
