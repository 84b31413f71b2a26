// Face restructuring: fans into triangles, merging neighbouring faces into polygons
// and removing faces towards a target count.
#include "engine/3d/world/tests/world_fixture.h"

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"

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
    const int32_t o = zo_scn3d_insertobj3d(scene, "grid", 0, 0, 0);
    zo_tobj3d *g = &scene->obj3d[o];
    for (int32_t z = 0; z <= 4; z++)
        for (int32_t x = 0; x <= 4; x++)
            zo_obj3d_insertpoint(g, (float)x, 0, (float)z);
    for (int32_t z = 0; z < 4; z++)
        for (int32_t x = 0; x < 4; x++) {
            const int32_t p = z * 5 + x;
            zo_obj3d_insertface(g, p, p + 1, p + 6);
            zo_obj3d_insertface(g, p, p + 6, p + 5);
        }
    // border triangles have an edge of their own; inner ones share every edge
    EXPECT_EQ(zo_scn3d_optimizefaceisfaceoptimizable(scene, o, 0), 0);
    EXPECT_EQ(zo_scn3d_optimizefaceisfaceoptimizable(scene, o, 2 * 5 + 1), 1);
    EXPECT_EQ(zo_scn3d_optimizefaceisfaceoptimizable(scene, o, 99), 0);

    zo_scn3d_optimizeface(scene, 1);
    EXPECT_EQ(scene->obj3d[0].nbface, 32) << "a target of 1 does nothing";
    zo_scn3d_optimizeface(scene, 31);
    ASSERT_EQ(scene->nbobj3d, 1);
    EXPECT_EQ(scene->obj3d[0].nbface, 31);
    EXPECT_EQ(scene->obj3d[0].nbpoint, 25) << "shared points do not move or merge";
    EXPECT_EQ(console().back(), "Total face: 31");
    // each hole leaves its neighbours with a bare edge: the search runs dry at 30
    zo_scn3d_optimizeface(scene, 2);
    EXPECT_EQ(scene->obj3d[0].nbface, 30);
    EXPECT_EQ(console().back(), "Total face: 30");
}
