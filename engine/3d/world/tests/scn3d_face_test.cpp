// Face restructuring: fans into triangles, merging neighbouring faces into polygons
// and removing faces towards a target count.
#include "engine/3d/world/tests/world_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_scn3d_toolsintern.h"

using namespace scenetest;
using namespace worldtest;

namespace
{

// One face corner as the tests write it: a position in object space and the texture coordinates
// for channel 0.
struct vtx {
    float x, y, z, u, v;
};

class Scn3dFaceTest : public SceneRecordTest
{
protected:
    void SetUp() override
    {
        SceneRecordTest::SetUp();
        // Written straight to the engine's global, which collapse() below squares and compares
        // with point distances. At 0.1 it stays well under the 1 to 4 unit spacing of the meshes
        // here, so welding joins coinciding points without pulling neighbours together.
        ptr_teng3d->weldingsize = 0.1f;
    }

    // A face of the vertices (u, v on channel 0) on the object, through the renderer.
    void addface(int32_t index, std::initializer_list<vtx> vs, int32_t material = 0)
    {
        // The renderer serves as a collecting buffer: the vertices are gathered, the batch is
        // aborted instead of ended, and zo_scn3d_insertobj3dface() then builds the face from what
        // was gathered. The insert therefore has to follow the abort directly, before another
        // batch begins.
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
        // Follows the two-step indexing of a face: firstfacepoint + c selects a face point, whose
        // point index times 3 selects the coordinates. Corners come back in stored order and
        // without the object's position, so comparing the result also checks the winding and which
        // corner is first.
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

} // namespace

TEST_F(Scn3dFaceTest, AQuadBecomesItsTwoFanTriangles)
{
    // Corner 0 is the pivot of the fan: corners 0 1 2 3 give the triangles 0 1 2 and 0 2 3. That
    // is six face corners, but just four distinct positions should remain as points.
    const int32_t o = zo_scn3d_insertobj3d(scene, "quad", 0, 0, 0);
    addface(o, {{0, 0, 0, 0, 0}, {4, 0, 0, 9, 0}, {4, 0, 4, 9, 9}, {0, 0, 4, 0, 9}});
    // Set before the split, so that finding it on the second triangle shows that the flags are
    // copied to the added face and don't merely survive on the first.
    scene->obj3d[o].face[0].flags |= ZO_OBJ3DFACE_DOUBLESIDED;
    zo_scn3d_trianglify(scene);
    ASSERT_EQ(scene->nbobj3d, 1);
    ASSERT_EQ(scene->obj3d[0].nbface, 2);
    EXPECT_EQ(corners(0, 0), (corners_t{{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}));
    EXPECT_EQ(corners(0, 1), (corners_t{{0, 0, 0}, {4, 0, 4}, {0, 0, 4}}));
    EXPECT_EQ(scene->obj3d[0].nbpoint, 4) << "welded, orphans gone";
    const zo_tobj3d &q = scene->obj3d[0];
    // Corner 2 of the second triangle is the quad's fourth vertex, given with u 0 and v 9. Its
    // texture coordinates must have moved along with the position.
    EXPECT_EQ(q.facepoint[q.face[1].firstfacepoint + 2].u[0], 0.0f);
    EXPECT_EQ(q.facepoint[q.face[1].firstfacepoint + 2].v[0], 9.0f);
    EXPECT_EQ(q.face[1].flags & ZO_OBJ3DFACE_DOUBLESIDED, (uint32_t)ZO_OBJ3DFACE_DOUBLESIDED);
}

TEST_F(Scn3dFaceTest, NeighbouringTrianglesMergeByLevel)
{
    // the square's corners, with texture coordinates following them
    const vtx p00{0, 0, 0, 0, 0}, p20{2, 0, 0, 2, 0}, p22{2, 0, 2, 2, 2}, p02{0, 0, 2, 0, 2};
    // Two triangles to be inserted in this order, and the face count expected after merging. The
    // first always has material 0, the second materialb. The first three rows use the same square
    // and differ in which corner each triangle starts from and in the level, which is what decides
    // whether level 0 finds the common edge p00-p22.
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
        // Each case starts from an empty scene, since a merge changes the object and the next case
        // counts the faces from zero. The new scene goes back into the fixture's member because
        // addface() inserts into that one.
        zo_scn3d_free(scene);
        scene = zo_scn3d_new();
        const int32_t o = zo_scn3d_insertobj3d(scene, "plane", 0, 0, 0);
        addface(o, {c.a[0], c.a[1], c.a[2]});
        addface(o, {c.b[0], c.b[1], c.b[2]}, c.materialb);
        zo_scn3d_ngonify(scene, c.level);
        ASSERT_EQ(scene->nbobj3d, 1) << c.what;
        EXPECT_EQ(scene->obj3d[0].nbface, c.faces) << c.what;
        // Two triangles have six corners. The two ends of the common edge are each counted twice,
        // so the merged polygon has four.
        if (c.faces == 1) {
            EXPECT_EQ(scene->obj3d[0].face[0].nbpoint, 4) << c.what;
        }
    }
    // The first case once more, now looking at the corners themselves. The polygon keeps the first
    // triangle's order p00 p20 p22, and the second triangle's free corner p02 goes in between p22
    // and p00, where the common edge was.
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
    const int32_t o = zo_scn3d_insertobj3d(scene, "grid", 0, 0, 0);
    // This pointer goes into the scene's object array, so no object may be inserted while it is in
    // use. Points and faces are added to the object itself, which leaves the array alone.
    zo_tobj3d *g = &scene->obj3d[o];
    for (int32_t z = 0; z <= 4; z++)
        for (int32_t x = 0; x <= 4; x++)
            zo_obj3d_insertpoint(g, (float)x, 0, (float)z);
    for (int32_t z = 0; z < 4; z++)
        for (int32_t x = 0; x < 4; x++) {
            // Rows are five points wide, so p + 5 is the point one row on and p + 6 the one
            // diagonally opposite. Cell x 1, z 1 has p = 6 and gives the triangles 6 7 12 and 6 12
            // 11.
            const int32_t p = z * 5 + x;
            zo_obj3d_insertface(g, p, p + 1, p + 6);
            zo_obj3d_insertface(g, p, p + 6, p + 5);
        }
    // border triangles have an edge of their own; inner ones share every edge
    EXPECT_EQ(zo_scn3d_optimizefaceisfaceoptimizable(scene, o, 0), 0);
    // Two faces per cell make this the second triangle of cell 5, which is x 1, z 1: points 6 12
    // 11. Edge 6-12 is shared with the cell's first triangle, 12-11 with face 11 12 17 of the next
    // row and 11-6 with face 5 6 11 to the left. Face 0, in contrast, has edge 0-1 on the border.
    EXPECT_EQ(zo_scn3d_optimizefaceisfaceoptimizable(scene, o, 2 * 5 + 1), 1);
    // The object has 32 faces, so the index is out of range and must give 0.
    EXPECT_EQ(zo_scn3d_optimizefaceisfaceoptimizable(scene, o, 99), 0);

    // Targets below 2 return before any work. The next call asks for 31 out of 32, which is
    // exactly one removal.
    zo_scn3d_optimizeface(scene, 1);
    EXPECT_EQ(scene->obj3d[0].nbface, 32) << "a target of 1 does nothing";
    zo_scn3d_optimizeface(scene, 31);
    ASSERT_EQ(scene->nbobj3d, 1);
    EXPECT_EQ(scene->obj3d[0].nbface, 31);
    EXPECT_EQ(scene->obj3d[0].nbpoint, 25) << "shared points do not move or merge";
    EXPECT_EQ(console().back(), "Total face: 31");
    // each hole leaves its neighbours with a bare edge: the search runs dry at 30
    zo_scn3d_optimizeface(scene, 2);
    // The target of 2 is far out of reach. A face qualifies when each of its edges has a neighbour
    // that itself shares all its edges, so a removal rules out faces around the hole as well as
    // those touching it.
    EXPECT_EQ(scene->obj3d[0].nbface, 30);
    EXPECT_EQ(console().back(), "Total face: 30");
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
// Takes the index of a face point, not of a point, and returns the position in object space.
v3 local(const zo_tobj3d *o, int32_t facepoint)
{
    const float *p = o->point + 3 * o->facepoint[facepoint].point;
    return {p[0], p[1], p[2]};
}
// Objects are placed by translation alone here; no rotation or scale enters the result.
v3 world(const zo_tobj3d *o, int32_t facepoint)
{
    const v3 p = local(o, facepoint);
    return {p.x + o->posx, p.y + o->posy, p.z + o->posz};
}
// Unit normal from the first three corners, so a polygon is taken as flat. A face with fewer than
// three corners, or one whose first three lie on a line, gives the zero vector. Its dot product
// with another normal is 0, below the 0.5 that cost() asks for, so such a face is nobody's
// partner.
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
// True when the face has corners and its whole corner range lies inside the face point array. The
// sum is taken in 64 bits so that a huge firstfacepoint can't overflow and pass the test.
// hasedge() and normal() index without checks and rely on this.
bool valid(const zo_tobj3d *o, int32_t g)
{
    const zo_tobj3dface &f = o->face[g];
    return f.nbpoint > 0 && f.firstfacepoint >= 0 &&
           (int64_t)f.firstfacepoint + f.nbpoint <= o->nbfacepoint;
}
// Looks for the edge in either direction, since neighbours with the same winding run along a
// common edge in opposite ways. Edges are matched by point index, not by position: two faces that
// meet but have separate points don't count as neighbours. The modulo closes the polygon from its
// last corner to its first.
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
// Price of removing a face, the lowest being removed first: the square of its longest edge, plus a
// surcharge when an edge has no partner. A partner is another valid face with the same edge, a
// normal within 60 degrees (dot product at least 0.5) and all its own edges shared.
double cost(zo_tscn3d *scene, int32_t i, int32_t face)
{
    const zo_tobj3d *o = &scene->obj3d[i];
    const zo_tobj3dface &f = o->face[face];
    double e = 0.0;
    // The closing edge from the last corner to the first is left out. In a flat grid of spacing 1,
    // triangle p, p+1, p+6 therefore costs 1 because its diagonal is the closing edge, while p,
    // p+6, p+5 costs 2.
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
        // The surcharge equals the value optimize() starts its search from. The sum can't be below
        // that, so one edge without a partner is enough to rule the face out.
        if (!partner)
            return e + 322122547200.0;
    }
    return e;
}
// Removes one face. Points of any object that lie at one of its corners, but aren't its own
// points, are drawn to its centre; then the face is deleted and the objects are welded and snapped
// to each other.
void collapse(zo_tscn3d *scene, int32_t index, int32_t face)
{
    zo_tobj3d *src = &scene->obj3d[index];
    // Copied by value, because deleting the face changes the array it sits in. Corner positions
    // and point indices are likewise collected before any point moves.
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
    for (int32_t i = 0; i < scene->nbobj3d; i++) {
        zo_tobj3d *o = &scene->obj3d[i];
        for (int32_t p = 0; p < o->nbpoint; p++) {
            // The face's own points stay where they are, and with them the faces that share these
            // points by index. That is why a grid with shared points keeps its 25 points and
            // simply gets a hole.
            if (i == index && std::find(own.begin(), own.end(), p) != own.end())
                continue;
            float *q = o->point + 3 * p;
            const v3 wp = {q[0] + o->posx, q[1] + o->posy, q[2] + o->posz};
            bool near = false;
            for (const v3 &k : corners)
                near = near || dist2(wp, k) < w2;
            if (near) {
                // The centre is in the space of the object that owns the face, so it goes through
                // world space into that of the point's object. With objects at x 0 and 5, a centre
                // at 4.5 in the first becomes -0.5 in the second.
                q[0] = c.x + ipos.x - o->posx;
                q[1] = c.y + ipos.y - o->posy;
                q[2] = c.z + ipos.z - o->posz;
            }
        }
    }
    zo_obj3d_deleteface(&scene->obj3d[index], face);
    for (int32_t i = 0; i < scene->nbobj3d; i++)
        zo_obj3d_weld(&scene->obj3d[i]);
    // Starting j at i + 1 visits each pair once and never snaps an object to itself. The pair
    // order is part of the result, as the scenes are compared byte for byte afterwards.
    for (int32_t i = 0; i < scene->nbobj3d; i++)
        for (int32_t j = i + 1; j < scene->nbobj3d; j++)
            zo_obj3d_snapobj3d(&scene->obj3d[i], &scene->obj3d[j]);
}
int32_t faces(const zo_tscn3d *scene)
{
    int32_t n = 0;
    for (int32_t i = 0; i < scene->nbobj3d; i++)
        n += scene->obj3d[i].nbface;
    return n;
}
// Greedy removal: find the cheapest face in the whole scene, collapse it, count again and repeat
// until the target is met or no face qualifies.
void optimize(zo_tscn3d *scene, int32_t target)
{
    if (target < 2)
        return;
    zo_scn3d_deleteoctree(scene);
    int32_t total = faces(scene);
    while (target < total) {
        double best = 322122547200.0;
        int32_t bi = -1, bf = -1;
        // An object with a single face is passed over, so the search can't pick an object's last
        // face.
        for (int32_t i = 0; i < scene->nbobj3d; i++) {
            if (scene->obj3d[i].nbface <= 1)
                continue;
            for (int32_t f = 0; f < scene->obj3d[i].nbface; f++) {
                if (!valid(&scene->obj3d[i], f) || scene->obj3d[i].face[f].nbpoint < 3)
                    continue;
                const double e = cost(scene, i, f);
                // The strict comparison gives ties to the earliest face in object and face order.
                // In a flat grid many faces cost the same, so this order decides which ones go,
                // and the engine has to choose alike.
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
        // Without this a collapse that leaves the count unchanged would repeat forever. The total
        // is recounted rather than reduced by one, so that faces lost in welding or snapping would
        // be included.
        if (faces(scene) == total)
            break;
        total = faces(scene);
    }
    // These passes run even when the loop removed nothing, but not after the early return for
    // targets below 2. They can change points and normals, so the comparison needs them on this
    // side too.
    zo_scn3d_weld(scene);
    zo_scn3d_rebuildnormal(scene);
    zo_scn3d_check(scene);
}

} // namespace plainoptimize

// A random scene: grids of gently or steeply rolling triangles and quads over one or
// more objects, their points shared or each face with its own.
struct meshcase {
    const char *what;
    // Feeds both the choice of quads and the height noise; equal seeds and sizes give equal
    // meshes.
    uint32_t seed;
    // side counts cells, so an object has side + 1 points along each edge: side 6 with triangles
    // alone makes 49 shared points and 72 faces.
    int32_t objects, side;
    float roll;  // height noise of the grid points
    bool shared; // faces share their points
    int32_t quadpercent;
    bool removes; // some face qualifies
};

// Builds the same random scene twice, lets two implementations work on one each and demands
// identical results down to the bytes and the order of the arrays.
class Scn3dOptimizeSameTest : public Scn3dFaceTest
{
protected:
    // Returns a new scene that the caller has to free. The fixture's own scene is swapped out
    // meanwhile because addface() inserts into the member, and it is put back before returning.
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
                // The column is counted across objects, so a border has one height from both
                // sides: with side 5, x 5 of object 0 and x 0 of object 1 are both column 5. The
                // arithmetic is unsigned and may wrap, which is well defined and gives the same
                // heights on each build.
                const uint32_t cell = (uint32_t)(x + k * m.side) * 7919u + (uint32_t)z * 104729u;
                // The remainder runs from 0 to 999, so heights lie from 0 up to just under roll. A
                // roll of 0 makes the grid flat.
                const float y = m.roll * (float)((cell * 2654435761u + m.seed) % 1000u) / 1000.0f;
                // Object k stands 0.25 * k higher, so that amount is taken off the local height.
                // World heights then agree along the borders, although the local coordinates
                // differ.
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
                    // Drawn once per cell whether or not points are shared, so the random
                    // sequence, and with it the pattern of quads, depends on the seed, the size
                    // and the percentage alone.
                    const bool quad = (int32_t)(rng() % 100) < m.quadpercent;
                    if (m.shared && !quad) {
                        zo_obj3d_insertface(&scene->obj3d[o], p, p + 1, p + row + 1);
                        zo_obj3d_insertface(&scene->obj3d[o], p, p + row + 1, p + row);
                    } else if (quad) {
                        // Quads go through the renderer even in a mesh with shared points, as
                        // zo_obj3d_insertface() is given three point indices.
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

    // Empty arrays are equal even if their pointers are null; otherwise a null on either side is a
    // difference and is not passed to memcmp.
    static bool samebytes(const void *a, const void *b, size_t size)
    {
        return size == 0 || (a && b && std::memcmp(a, b, size) == 0);
    }

    // The counts are asserted first because the byte sizes below come from x alone and would
    // overrun a shorter y. A failed assertion leaves just this helper, so the calling test still
    // frees its scenes.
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
                // Faces are compared field by field, so padding and fields not listed here don't
                // count as differences.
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
        {"shared triangles and quads", 4, 1, 7, 0.4f, true, 30, true},
        // no edge is shared by point index before welding: nothing qualifies
        {"each face its own points", 5, 1, 6, 0.3f, false, 0, false},
        {"own points, quads", 6, 1, 6, 0.2f, false, 50, false},
        {"two objects meeting", 7, 2, 5, 0.3f, true, 20, true},
        {"three objects meeting", 8, 3, 6, 0.5f, true, 0, true},
        {"three objects, own points", 9, 3, 4, 0.5f, false, 30, false},
    };
    for (const meshcase &m : cases) {
        // Built once just to count the faces, since the number depends on where the random quads
        // fell. The targets follow from it: 72 faces give 71, 67, 36 and 2.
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
            // Guards against an empty comparison: two implementations that both did nothing would
            // also agree.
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
    // The loop variable is a reference to the array element, so the assignment stores the new
    // scene in pair.
    for (zo_tscn3d *&s : pair) {
        s = zo_scn3d_new();
        const int32_t o = zo_scn3d_insertobj3d(s, "grid", 0, 0, 0);
        for (int32_t z = 0; z <= 4; z++)
            for (int32_t x = 0; x <= 4; x++)
                zo_obj3d_insertpoint(&s->obj3d[o], (float)x, 0, (float)z);
        for (int32_t z = 0; z < 4; z++)
            for (int32_t x = 0; x < 4; x++) {
                const int32_t p = z * 5 + x;
                zo_obj3d_insertface(&s->obj3d[o], p, p + 1, p + 6);
                zo_obj3d_insertface(&s->obj3d[o], p, p + 6, p + 5);
            }
    }
    zo_scn3d_optimizeface(pair[0], 2);
    plainoptimize::optimize(pair[1], 2);
    EXPECT_EQ(pair[0]->obj3d[0].nbface, 30);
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
    };
    // Grid points are 1 apart. The first two sizes tell neighbouring points apart, while 1.5
    // exceeds the spacing, so different corners of one cell fall within the welding size of each
    // other.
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
                    // Set before building, so that both scenes are made and merged under the same
                    // size. The value is global, hence the restore after the loops.
                    zo_eng3d_setweldingsize(size);
                    zo_tscn3d *pair[2] = {build(m), build(m)};
                    int32_t before = 0, after = 0;
                    for (int32_t s = 0; s < 2; s++)
                        for (int32_t i = 0; i < pair[s]->nbobj3d; i++) {
                            zo_tobj3d *o = &pair[s]->obj3d[i];
                            if (shuffled) {
                                // Seeded anew for each scene and object, so both copies are
                                // shuffled alike. Only the face records change places; each still
                                // finds its corners through firstfacepoint.
                                std::mt19937 rng(m.seed + (uint32_t)i);
                                std::shuffle(o->face, o->face + o->nbface, rng);
                            }
                            before += s == 0 ? o->nbface : 0;
                            // The last argument is the one thing that differs between the two runs
                            // and selects the way of searching.
                            scn3dtools_ngonifyobject(pair[s], i, level, s == 1);
                            after += s == 0 ? pair[s]->obj3d[i].nbface : 0;
                        }
                    merges += before - after;
                    expectsame(pair[0], pair[1], what);
                    zo_scn3d_free(pair[0]);
                    zo_scn3d_free(pair[1]);
                }
    zo_eng3d_setweldingsize(kept);
    // Summed over the first scene of each pair, to make sure that the comparisons above saw real
    // merges.
    EXPECT_GT(merges, 100) << "the cases merge faces";
}
