// Render geometry: grouping into face lists, triangles, fans and strips of each mode,
// the strip builder's matching and joins, the GEOM chunk, binding to a scene and the
// accessors, and the script registration.
#include "engine/3d/scene/tests/scene_build.h"
#include "engine/3d/scene/tests/script_names.h"

#include "engine/3d/render/zo_render.h"
#include "engine/data/zo_xarray.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

using namespace scenetest;

namespace
{

// Each test builds small static objects, turns the scene into geometry with zo_geom_new and
// compares the resulting vertex lists. The mode passed there decides the primitives: 1 gives
// triangles, 2 triangles and fans, 3 strips, and 4 strips with fans for five points or more. In a
// vertex list flag 0 starts a primitive and flag 1 continues it. The fixture owns one geometry at
// a time, so a test that builds again frees the old one first. The last two tests check the strip
// builder against PlainStrips, a slow model that applies the same rules by scanning.
class GeomTest : public SceneRecordTest
{
protected:
    zo_tgeom *geom = nullptr;

    void TearDown() override
    {
        // The geometry refers to the scene, so it goes before the base class tears down. The
        // welding size is a setting outside the fixture and would otherwise carry over into the
        // next test.
        zo_geom_free(geom);
        zo_eng3d_setweldingsize(1.0f);
        SceneRecordTest::TearDown();
    }

    // An object marked static with the given faces, each a list of points (x, y, z).
    zo_tobj3d *object(const std::vector<std::vector<std::array<float, 3>>> &faces,
                      int32_t mode = 12, int32_t channels = 1)
    {
        int32_t index = zo_scn3d_insertobj3d(scene, "o", 0, 0, 0);
        for (const auto &face : faces) {
            zo_render_begin(ZO_RENDER_BEGINONESIDED);
            for (const auto &p : face) {
                // The insertion below is given no points; it takes the ones drawn here. Every face
                // brings its own points, so a second face after a triangle starts at point 3 even
                // where positions coincide.
                zo_render_vertex(p[0], p[1], p[2], 255, 255, 255);
                // Map coordinates copy x and z, so corners at the same place also agree in u and v
                // and can be welded.
                zo_render_mapchannel(p[0], p[2]);
            }
            zo_render_abort();
            const int32_t m[4] = {0, 0, 0, 0}, a[4] = {255, 255, 255, 255},
                          c[4] = {255, 255, 255, 255}, r[4] = {mode, mode, mode, mode};
            zo_scn3d_insertobj3dface(scene, index, channels, 3, 1, m, a, c, c, c, r, 0);
        }
        zo_tobj3d *o = &scene->obj3d[index];
        zo_obj3d_setstaticgeom(o);
        return o;
    }

    zo_tgeomfacelist *list(int32_t mesh, int32_t index)
    {
        return zo_geom_meshgetindexedfacelist(zo_geom_getindexedmesh(geom, mesh), index);
    }

    // Point indices and flags of a vertex list.
    static std::vector<std::pair<int32_t, int32_t>> points(zo_txarray *x)
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        // A list that was never made is null and reads as empty.
        for (int32_t i = 0; x && i < x->nbcell; i++) {
            const zo_tgeomvertex &v = ((zo_tgeomvertex *)x->cells)[i];
            out.emplace_back(v.point, v.flag);
        }
        return out;
    }
};

using P = std::vector<std::pair<int32_t, int32_t>>;
const std::vector<std::array<float, 3>> quad = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
const std::vector<std::array<float, 3>> tri = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}};
const std::vector<std::array<float, 3>> pentagon = {
    {0, 0, 0}, {4, 0, 0}, {6, 0, 4}, {2, 0, 8}, {-2, 0, 4}};

} // namespace

TEST_F(GeomTest, OnlyMarkedObjectsGetMeshes)
{
    EXPECT_EQ(zo_geom_new(nullptr, 2), nullptr);
    EXPECT_EQ(zo_geom_new(scene, 0), nullptr);
    object({quad});
    zo_scn3d_insertobj3d(scene, "plain", 0, 0, 0);
    geom = zo_geom_new(scene, 2);
    ASSERT_NE(geom, nullptr);
    EXPECT_EQ(zo_geom_getnbmesh(geom), 1);
    // The helper marks its object as static and the one called plain has no mark, so the only mesh
    // belongs to object 0.
    EXPECT_EQ(zo_geom_meshgetnumobj3d(zo_geom_getindexedmesh(geom, 0)), 0);
    EXPECT_EQ(zo_geom_getindexedmesh(geom, 1), nullptr);
    EXPECT_EQ(zo_geom_getscn3d(geom), scene);
}

TEST_F(GeomTest, QuadInStripModeIsOneStrip)
{
    object({quad});
    geom = zo_geom_new(scene, 3);
    zo_tgeomfacelist *f = list(0, 0);
    ASSERT_NE(f, nullptr);
    // The quad splits into (0, 1, 2) and (0, 2, 3). The strip 3, 0, 2, 1 draws (3, 0, 2) and then,
    // with the turn reversed for the second triangle, (2, 0, 1): both keep the turn of the quad.
    EXPECT_EQ(points(f->strip), (P{{3, 0}, {0, 1}, {2, 1}, {1, 1}}));
    EXPECT_EQ(f->triangle, nullptr);
    EXPECT_EQ(f->fan, nullptr);
    // The count is in vertices and is given only at the vertex that starts the strip.
    EXPECT_EQ(zo_geom_facelistgetstripprimitivecount(f, 0), 4);
    EXPECT_EQ(zo_geom_facelistgetstripprimitivecount(f, 1), 0) << "a continuation vertex";
    EXPECT_EQ(zo_geom_meshgetnbface(zo_geom_getindexedmesh(geom, 0)), 1) << "one primitive";
    EXPECT_EQ(zo_geom_meshgetnbtriangle(zo_geom_getindexedmesh(geom, 0)), 2);
}

TEST_F(GeomTest, FanModePutsTrianglesAndPolygonsApart)
{
    object({tri, pentagon});
    geom = zo_geom_new(scene, 2);
    zo_tgeomfacelist *f = list(0, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(points(f->triangle), (P{{0, 0}, {1, 1}, {2, 1}}));
    EXPECT_EQ(points(f->fan), (P{{3, 0}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}));
    EXPECT_EQ(f->strip, nullptr);
    EXPECT_EQ(zo_geom_meshgetnbface(zo_geom_getindexedmesh(geom, 0)), 2);

    zo_geom_free(geom);
    geom = zo_geom_new(scene, 1);
    // The face list counts vertices, not triangles: one triangle plus three from the pentagon make
    // 4, times 3 corners. The mesh's own count, used for the quad above, is in triangles.
    EXPECT_EQ(zo_geom_facelistgetnbtriangle(list(0, 0)), 3 * 4) << "four fan triangles";
    zo_geom_free(geom);
    geom = zo_geom_new(scene, 4);
    f = list(0, 0);
    EXPECT_EQ(zo_geom_facelistgetnbfan(f), 5) << "five points or more stay a fan";
    EXPECT_EQ(zo_geom_facelistgetnbstrip(f), 3) << "the triangle goes through the strip builder";
}

TEST_F(GeomTest, ANewListStartsWheneverTheKeyChanges)
{
    zo_tobj3d *o = object({tri, tri, tri});
    // The keys now run 0, 1, 0. Faces are not gathered by key across the object, so the third face
    // does not return to the first list.
    o->face[1].material[0] = 1;
    geom = zo_geom_new(scene, 1);
    ASSERT_EQ(zo_geom_meshgetnbfacelist(zo_geom_getindexedmesh(geom, 0)), 3)
        << "an equal key after another list starts a list of its own";
    EXPECT_EQ(zo_geom_getnextfacelist(list(0, 0)), list(0, 1));
    EXPECT_EQ(zo_geom_facelistgetnummaterial3d(list(0, 1)), 1);
    EXPECT_EQ(zo_geom_facelistgetmaterial3d(list(0, 1)), nullptr) << "no such material";

    o->face[1].material[0] = 0;
    // The first colour component is read back as the list's alpha, and it is part of the key: with
    // equal materials it alone splits the three faces.
    o->face[1].color[0][0] = 128;
    zo_geom_free(geom);
    geom = zo_geom_new(scene, 1);
    EXPECT_EQ(zo_geom_meshgetnbfacelist(zo_geom_getindexedmesh(geom, 0)), 3);
    EXPECT_EQ(zo_geom_facelistgetalpha(list(0, 1)), 128.0f);
}

TEST_F(GeomTest, WireframeMakesPlainTriangles)
{
    zo_tobj3d *o = object({quad, tri});
    // Two different render modes would normally split the faces into two lists; under the
    // wireframe flag both end up in one list with render mode 1.
    o->face[0].rendermode[0] = 12;
    o->face[1].rendermode[0] = 1;
    ptr_teng3d->flags |= ZO_ENG3D_WIREFRAME;
    geom = zo_geom_new(scene, 3);
    // The flag matters while the geometry is built and is global, so it is cleared before an
    // assertion can leave the test.
    ptr_teng3d->flags &= ~(uint32_t)ZO_ENG3D_WIREFRAME;
    ASSERT_EQ(zo_geom_meshgetnbfacelist(zo_geom_getindexedmesh(geom, 0)), 1);
    zo_tgeomfacelist *f = list(0, 0);
    EXPECT_EQ(zo_geom_facelistgetrender(f), 1);
    // Two triangles from the quad and one from the triangle, three vertices each, although mode 3
    // asks for strips.
    ASSERT_EQ(zo_geom_facelistgetnbtriangle(f), 9);
    EXPECT_EQ(f->strip, nullptr);
    for (int32_t i = 0; i < 9; i++) {
        float u, v;
        zo_geom_vertexgetcoordmap(zo_geom_facelistgetindexedtriangle(f, i), &u, &v);
        // The map coordinates of these corners are 0 or 4, never negative, so a sum of zero means
        // both were cleared.
        EXPECT_EQ(u + v, 0.0f);
    }
}

TEST_F(GeomTest, ChannelsAreWalkedOneAfterTheOther)
{
    zo_tobj3d *o = object({quad}, 12, 2);
    o->face[0].rendermode[1] = 19;
    for (int32_t k = 0; k < 4; k++)
        o->facepoint[k].bakedcolor[1] = 128;
    geom = zo_geom_new(scene, 1);
    zo_tgeommesh *m = zo_geom_getindexedmesh(geom, 0);
    // The quad's two triangles are made once for each channel, and the second channel gets a list
    // of its own.
    EXPECT_EQ(zo_geom_meshgetnbtriangle(m), 4);
    ASSERT_EQ(zo_geom_meshgetnbfacelist(m), 2);
    EXPECT_EQ(zo_geom_vertexgetchannel(zo_geom_facelistgetindexedtriangle(list(0, 1), 0)), 1);
    float r, g, b;
    zo_geom_vertexgetcolor(zo_geom_facelistgetindexedtriangle(list(0, 0), 0), &r, &g, &b);
    EXPECT_EQ(r, 255.0f) << "map modes take the face colour";
    zo_geom_vertexgetcolor(zo_geom_facelistgetindexedtriangle(list(0, 1), 0), &r, &g, &b);
    // The baked 128 becomes 127.5, which a float holds exactly, so a plain equality is enough.
    EXPECT_EQ(r, 128.0f * 255.0f / 256.0f) << "gourmap modes scale the baked colour";
}

TEST_F(GeomTest, ExactlyTheWeldingSizeApartDoesNotMatch)
{
    // two triangles sharing an edge in space whose map coordinates differ by 1.0
    zo_tobj3d *o = object({{{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}, {{0, 0, 0}, {4, 0, 4}, {0, 0, 4}}});
    geom = zo_geom_new(scene, 3);
    ASSERT_EQ(zo_geom_facelistgetnbstrip(list(0, 0)), 4) << "matching corners join";
    zo_geom_free(geom);
    // Facepoints 0 to 2 belong to the first triangle. The difference becomes exactly 1.0, and
    // since the comparison is strictly less than the welding size, the result is two strips of
    // three.
    o->facepoint[3].u[0] += 1.0f; // corner 0 of the second face
    geom = zo_geom_new(scene, 3);
    EXPECT_EQ(zo_geom_facelistgetnbstrip(list(0, 0)), 6);
    zo_geom_free(geom);
    o->facepoint[3].u[0] -= 1.0f;
    // Even identical corners differ by 0, which is not less than 0, so the pair that joined at the
    // start now stays apart.
    zo_eng3d_setweldingsize(0.0f);
    geom = zo_geom_new(scene, 3);
    EXPECT_EQ(zo_geom_facelistgetnbstrip(list(0, 0)), 6) << "with no welding size nothing matches";
}

TEST_F(GeomTest, OddStripsAreNotMerged)
{
    // (a, b, c) then (b, c, d): the second cannot join the first nor extend it (the list's
    // last strip), so it starts a strip whose first two corners continue the first
    object({{{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}, {{4, 0, 0}, {4, 0, 4}, {8, 0, 4}}});
    // Both triangles run along the shared edge from b to c, whereas neighbours with the same turn
    // run along it in opposite directions. A strip a, b, c, d would draw the second as (c, b, d),
    // the reverse of (b, c, d).
    geom = zo_geom_new(scene, 3);
    zo_tgeomfacelist *f = list(0, 0);
    EXPECT_EQ(points(f->strip), (P{{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 1}, {5, 1}}))
        << "joined after three vertices the second triangle would turn its back";
}

TEST_F(GeomTest, ClosedListsMoveLoneStripsToTheTriangles)
{
    zo_tobj3d *o = object({tri, tri});
    o->face[1].material[0] = 1;
    geom = zo_geom_new(scene, 3);
    // The change of material closes the first list. Its strip holds a single triangle, so the
    // three vertices move to the triangle list and no strip list remains.
    EXPECT_EQ(zo_geom_facelistgetnbtriangle(list(0, 0)), 3);
    EXPECT_EQ(list(0, 0)->strip, nullptr);
    EXPECT_EQ(zo_geom_facelistgetnbstrip(list(0, 1)), 3) << "the object's last list keeps it";
}

TEST_F(GeomTest, ChunkRoundTripAndBinding)
{
    object({quad, pentagon});
    // Gives the scene a material 0, which binding needs further down to fill the face list's
    // material pointer.
    zo_scn3d_insertmaterial3d(scene, testpicture("m", 8, 8, 16), 1);
    geom = zo_geom_new(scene, 4);
    // The id is a number and must survive the file. The pointer is set to something non-null only
    // so that the null after loading proves it was not written.
    list(0, 0)->fanid = 7;
    list(0, 0)->trianglepointer = this;

    zo_filememory_directcreate("g.geo");
    int32_t h;
    zo_file_open("g.geo", &h, 0);
    int32_t size = zo_geom_savechunck(geom, h);
    zo_file_close(h);
    bytes b = memorybytes("g.geo");
    zo_filememory_uninstall("g.geo");
    // The returned size covers the whole chunk, head included, since it equals the length of the
    // file.
    EXPECT_EQ(size, (int32_t)b.size());
    EXPECT_EQ(bytes(b.begin(), b.begin() + 4), bytes({'G', 'E', 'O', 'M'}));
    EXPECT_EQ(bytes(b.begin() + 32, b.begin() + 36), bytes({'M', 'E', 'S', 'H'}));
    EXPECT_EQ(zotest::getLE32(b, 40), 1u);

    zo_filememory_directinstall("g.geo", b.data(), (int32_t)b.size());
    zo_tgeom *back = zo_geom_load("g.geo");
    zo_filememory_uninstall("g.geo");
    ASSERT_NE(back, nullptr);
    zo_tgeomfacelist *f = zo_geom_meshgetindexedfacelist(zo_geom_getindexedmesh(back, 0), 0);
    EXPECT_EQ(f->fanid, 7);
    EXPECT_EQ(f->trianglepointer, nullptr) << "pointers are never stored";
    EXPECT_EQ(points(f->fan), points(list(0, 0)->fan));
    EXPECT_EQ(points(f->strip), points(list(0, 0)->strip));
    EXPECT_EQ(zo_geom_meshgetobj3d(zo_geom_getindexedmesh(back, 0)), nullptr);

    // A loaded geometry knows its objects and materials by number only; this call looks them up in
    // the scene and sets the pointers, which is why the mesh had no object just before.
    ASSERT_EQ(zo_geom_updatescn3d(back, scene), 1);
    zo_tgeommesh *m = zo_geom_getindexedmesh(back, 0);
    EXPECT_EQ(zo_geom_meshgetobj3d(m), &scene->obj3d[0]);
    EXPECT_EQ(f->material, &scene->material[0]);
    // Corner 2 of the pentagon. The quad took points 0 to 3, so this is point 6, and its position
    // starts at float 18 of the object's points.
    zo_tgeomvertex *v = zo_geom_facelistgetindexedfan(f, 2);
    EXPECT_EQ(zo_geom_vertexgetpospointer(m, v), &scene->obj3d[0].point[v->point * 3]);
    EXPECT_EQ(zo_geom_vertexgetcoordmappointer(m, v),
              scene->obj3d[0].facepoint[scene->obj3d[0].face[1].firstfacepoint + 2].u);

    // The object has nine points, so 99 is out of range: the accessor answers null and binding is
    // refused.
    v->point = 99;
    EXPECT_EQ(zo_geom_vertexgetpospointer(m, v), nullptr);
    EXPECT_EQ(zo_geom_updatescn3d(back, scene), 0) << "a point index out of range";
    // The point is made valid again so that only the corner index is wrong; 9 lies past the
    // pentagon's five corners.
    v->point = 0;
    v->facepoint = 9;
    EXPECT_EQ(zo_geom_vertexgetcolorpointer(m, v), nullptr);
    EXPECT_EQ(zo_geom_updatescn3d(back, scene), 0);
    zo_geom_freevertex(back);
    EXPECT_EQ(zo_geom_facelistgetnbfan(f), 0);
    EXPECT_EQ(zo_geom_meshgetnbfacelist(m), 1) << "face lists stay";
    zo_geom_free(back);
}

TEST_F(GeomTest, EmptyAndShortChunks)
{
    // In order: no content at all, a PACK chunk without meshes, a count of 5 meshes with no mesh
    // data behind it, and a negative count. Only the second is a geometry, an empty one.
    const struct {
        bytes file;
        bool geometry;
    } cases[] = {
        {SceneTest::chunk("GEOM", bytes()), false},
        {SceneTest::chunk("GEOM", SceneTest::chunk("PACK", SceneTest::value(0))), true},
        {SceneTest::chunk("GEOM", SceneTest::join({SceneTest::chunk("PACK", SceneTest::value(0)),
                                                   SceneTest::chunk("MESH", SceneTest::value(5))})),
         false},
        {SceneTest::chunk("GEOM",
                          SceneTest::join({SceneTest::chunk("PACK", SceneTest::value(0)),
                                           SceneTest::chunk("MESH", SceneTest::value(-1))})),
         false},
    };
    for (const auto &c : cases) {
        zo_filememory_directinstall("g.geo", c.file.data(), (int32_t)c.file.size());
        zo_tgeom *g = zo_geom_load("g.geo");
        zo_filememory_uninstall("g.geo");
        EXPECT_EQ(g != nullptr, c.geometry);
        // For the refused files g is null, so the count and the free below are also exercised on a
        // null geometry.
        EXPECT_EQ(zo_geom_getnbmesh(g), 0);
        zo_geom_free(g);
    }
}

TEST_F(GeomTest, NullRecordsAnswerZero)
{
    // Starting from 1 shows that the call writes zeros instead of leaving the outputs alone.
    float x = 1, y = 1, z = 1;
    zo_geom_vertexgetpos(nullptr, &x, &y, &z);
    EXPECT_EQ(x + y + z, 0.0f);
    EXPECT_EQ(zo_geom_facelistgetnbstrip(nullptr), 0);
    EXPECT_EQ(zo_geom_facelistgetstripprimitivecount(nullptr, 0), 0);
    EXPECT_EQ(zo_geom_meshgetnbfacelist(nullptr), 0);
    EXPECT_EQ(zo_geom_vertexgetcolorpointer(nullptr, nullptr), nullptr);
    EXPECT_EQ(zo_geom_updatescn3d(nullptr, scene), 0);
}

TEST_F(GeomTest, ScriptNamesInOrder)
{
    auto geomnames = registered(zo_geom_ginstall, nullptr);
    ASSERT_EQ(geomnames.size(), 60u);
    EXPECT_EQ(geomnames.front().first, "zo_geom_ginstall");
    EXPECT_EQ(geomnames.back().first, "zo_geom_vertexgetcoordmappointer");
    EXPECT_EQ(geomnames[position(geomnames, "zo_geom_facelistgetalpha")].second, ZO_VUBREG_FLOAT);
    EXPECT_EQ(geomnames[position(geomnames, "zo_geom_getnextfacelist")].second, ZO_VUBREG_VOID);
    EXPECT_EQ(countkind(geomnames, ZO_VUBREG_FLOAT), 1);
    auto all = registered(zo_vubtools_ginstall, (zo_tvub *)1);
    const size_t g = position(all, "zo_geom_ginstall");
    ASSERT_LT(g, all.size());
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    // The 60 geometry names form one block, with the scene's names before it and the string names
    // right behind.
    EXPECT_EQ(all[g - 1].first.rfind("zo_scn3d_", 0), 0u) << "the scene's names come first";
    EXPECT_EQ(all[g + 60].first.rfind("zo_str_", 0), 0u);
}

namespace
{

using Verts = std::vector<zo_tgeomvertex>;

// All eight differences must be strictly below the size, so one component out of reach is enough
// to keep two corners apart. Written as a negated less-than, the test also rejects a difference
// that is not a number.
bool near(const zo_tgeomvertex &a, const zo_tgeomvertex &b, float size)
{
    const float d[8] = {a.x - b.x, a.y - b.y, a.z - b.z, a.r - b.r,
                        a.g - b.g, a.b - b.b, a.u - b.u, a.v - b.v};
    for (float x : d)
        if (!(std::fabs(x) < size))
            return false;
    return true;
}

// The strip rules by plain scans of the whole list, for comparing the indexed builder
// with: join a lone triangle, else extend a strip other than the last, else append; then
// take the first join (X's last two with W's first two, X of even length) in list order
// until none is left.
struct PlainStrips {
    float size;
    // The order is part of the result: each search takes the first strip that fits, so a strip in
    // another place would change later matches.
    std::vector<Verts> list; // in list order

    // Turning the corners round keeps the way the triangle faces; r = 1 makes (0, 1, 2) into (1,
    // 2, 0).
    void rotate(const zo_tgeomvertex *in, int32_t r, zo_tgeomvertex *out)
    {
        for (int32_t k = 0; k < 3; k++)
            out[k] = in[(k + r) % 3];
    }

    // Tries all nine pairings of corners against each strip of three. The shared edge has to run
    // in opposite directions, S[0] to S[1] in one and T[1] to T[2] in the other. With (0, 1, 2)
    // stored and (0, 2, 3) coming in, S is (2, 0, 1), T is (3, 0, 2) and the strip becomes 3, 0,
    // 2, 1.
    bool joinlone(const zo_tgeomvertex *t)
    {
        for (Verts &s : list) {
            if (s.size() != 3)
                continue;
            for (int32_t rs = 0; rs < 3; rs++)
                for (int32_t rt = 0; rt < 3; rt++) {
                    zo_tgeomvertex S[3], T[3];
                    rotate(s.data(), rs, S);
                    rotate(t, rt, T);
                    if (near(T[1], S[1], size) && near(T[2], S[0], size)) {
                        s = {T[0], T[1], T[2], S[2]};
                        s[0].flag = 0;
                        for (int32_t k = 1; k < 4; k++)
                            s[k].flag = 1;
                        return true;
                    }
                }
        }
        return false;
    }

    bool extend(const zo_tgeomvertex *t)
    {
        // Writing i + 1 < size skips the last strip and also works on an empty list, where size -
        // 1 would wrap round.
        for (size_t i = 0; i + 1 < list.size(); i++) {
            Verts &s = list[i];
            const zo_tgeomvertex &P = s[s.size() - 2], &Q = s.back();
            // Triangles in a strip alternate their turn. After an odd number of vertices the next
            // one is drawn as (Q, P, new), after an even number as (P, Q, new), so the incoming
            // edge is compared in that order. Strips of three never match here, because joinlone
            // has already tried every edge of theirs.
            const bool even = ((s.size() - 3) & 1) == 0;
            for (int32_t rt = 0; rt < 3; rt++) {
                zo_tgeomvertex T[3];
                rotate(t, rt, T);
                if (even ? near(T[1], P, size) && near(T[0], Q, size)
                         : near(T[0], P, size) && near(T[1], Q, size)) {
                    T[2].flag = 1;
                    // The other two corners are already the strip's end, so a triangle adds only
                    // one vertex.
                    s.push_back(T[2]);
                    return true;
                }
            }
        }
        return false;
    }

    void add(const zo_tgeomvertex *t)
    {
        if (!joinlone(t) && !extend(t)) {
            list.push_back({t[0], t[1], t[2]});
            list.back()[0].flag = 0;
            list.back()[1].flag = list.back()[2].flag = 1;
        }
        // Each pass makes at most one join and then searches again from the first strip, since the
        // joined strip may fit others. It ends because every join leaves one strip fewer.
        for (bool joined = true; joined;) {
            joined = false;
            for (size_t x = 0; x < list.size() && !joined; x++)
                for (size_t w = 0; w < list.size() && !joined; w++) {
                    Verts &a = list[x], &b = list[w];
                    // X must have an even length so that W's vertices land on positions of the
                    // same parity and its triangles keep their turn. Lengths 4 and 3 give 4 - 2 +
                    // 3 = 5.
                    if (x == w || (a.size() & 1) || !near(b[0], a[a.size() - 2], size) ||
                        !near(b[1], a.back(), size))
                        continue;
                    b[0].flag = 1;
                    // Drops the two vertices that W repeats. An even strip has at least four, so
                    // X's start vertex with flag 0 remains at the front.
                    a.resize(a.size() - 2);
                    a.insert(a.end(), b.begin(), b.end());
                    // The joined strip takes W's place in the list and X's entry is erased. The
                    // references a and b are stale after the erase; setting joined ends both loops
                    // before they are used again.
                    b.swap(a);
                    list.erase(list.begin() + (std::ptrdiff_t)x);
                    joined = true;
                }
        }
    }
};

} // namespace

TEST_F(GeomTest, StripsMatchAPlainScanOfTheRules)
{
    // Grids of shared points with corners welded across faces or not, points spaced about
    // the welding size so each lookup meets many cells, some near a cell's middle or
    // edge, on both sides of zero; faces in a shuffled order with shuffled corners.
    struct Case {
        int32_t side;
        float spacing, jitter, size;
        uint32_t seed;
    };
    // In the second row points are 1.0 apart with up to 0.3 of jitter each, so neighbours lie 0.4
    // to 1.6 apart along x and some different points weld at size 1.0. In the first row only
    // corners on the same grid point do.
    const Case cases[] = {
        {9, 2.0f, 0.0f, 1.0f, 1},   {9, 1.0f, 0.3f, 1.0f, 2}, {8, 0.5f, 0.45f, 1.0f, 3},
        {10, 1.5f, 0.7f, 0.75f, 4}, {7, 3.0f, 2.9f, 2.0f, 5},
    };
    for (const Case &c : cases) {
        std::mt19937 random(c.seed);
        std::uniform_real_distribution<float> jitter(-c.jitter, c.jitter);
        // A row of side squares has side + 1 points, and subtracting n / 2 places the grid across
        // zero.
        const int32_t n = c.side + 1;
        std::vector<std::array<float, 3>> p;
        for (int32_t j = 0; j < n; j++)
            for (int32_t i = 0; i < n; i++)
                p.push_back({c.spacing * (i - n / 2) + jitter(random), jitter(random),
                             c.spacing * (j - n / 2) + jitter(random)});
        std::vector<std::vector<std::array<float, 3>>> faces;
        for (int32_t j = 0; j < c.side; j++)
            for (int32_t i = 0; i < c.side; i++) {
                // The square's corners are a, b, e, d in turning order, cut along the diagonal
                // from a to e, so both triangles face the same way.
                const int32_t a = j * n + i, b = a + 1, d = a + n, e = d + 1;
                faces.push_back({p[a], p[b], p[e]});
                faces.push_back({p[a], p[e], p[d]});
            }
        std::shuffle(faces.begin(), faces.end(), random);
        for (auto &f : faces)
            std::rotate(f.begin(), f.begin() + random() % 3, f.end());
        // A new scene makes this case's object number 0, which list(0, 0) relies on. The geometry
        // of the previous case is already gone by now.
        zo_scn3d_free(scene);
        scene = zo_scn3d_new();
        object(faces);
        // The size is read when the geometry is built, so it has to be set before zo_geom_new and
        // be the same as the one given to PlainStrips.
        zo_eng3d_setweldingsize(c.size);
        geom = zo_geom_new(scene, 3);
        zo_tgeomfacelist *f = list(0, 0);
        ASSERT_NE(f, nullptr);

        PlainStrips plain{c.size, {}};
        const zo_tobj3d *o = &scene->obj3d[0];
        // The model is fed from the stored object in face order, the same input the builder gets,
        // so the expected strips need no knowledge of how the shuffle came out.
        for (int32_t i = 0; i < o->nbface; i++) {
            zo_tgeomvertex t[3] = {};
            for (int32_t k = 0; k < 3; k++) {
                const zo_tobj3dfacepoint &fp = o->facepoint[o->face[i].firstfacepoint + k];
                t[k].face = i;
                t[k].facepoint = k;
                t[k].point = fp.point;
            }
            for (auto &v : t) {
                const zo_tobj3dfacepoint &fp =
                    o->facepoint[o->face[i].firstfacepoint + v.facepoint];
                v.x = o->point[v.point * 3];
                v.y = o->point[v.point * 3 + 1];
                v.z = o->point[v.point * 3 + 2];
                v.u = fp.u[0];
                v.v = fp.v[0];
            }
            plain.add(t);
        }
        std::vector<std::array<int32_t, 3>> expected, got;
        for (const Verts &s : plain.list)
            for (const auto &v : s)
                expected.push_back({v.face, v.facepoint, v.flag});
        for (int32_t i = 0; f->strip && i < f->strip->nbcell; i++) {
            const zo_tgeomvertex &v = ((zo_tgeomvertex *)f->strip->cells)[i];
            // Face and corner numbers identify the exact vertex, which positions could not do
            // here, as several corners share one place.
            got.push_back({v.face, v.facepoint, v.flag});
        }
        EXPECT_EQ(got, expected) << "grid " << c.side << " seed " << c.seed;
        // If nothing had joined, both sides would agree on strips of three and the size would be
        // exactly three times the count; this rules out such an empty success.
        EXPECT_GT(got.size(), 3 * plain.list.size()) << "strips longer than single faces";
        zo_geom_free(geom);
        // TearDown frees the member again, so it must not keep the freed pointer after the last
        // case.
        geom = nullptr;
    }
}

TEST_F(GeomTest, ListsOverTheSamePointsEachMatchAPlainScan)
{
    // Runs of faces over one grid of points, the runs told apart by material so each is
    // a face list of its own: a list's strips must come from its own faces only, however
    // many lists before it indexed the same cells. Lists but the object's last hand their
    // lone triangles to the triangle list.
    const int32_t side = 8, n = side + 1, run = 23;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    std::vector<std::array<float, 3>> p;
    for (int32_t j = 0; j < n; j++)
        for (int32_t i = 0; i < n; i++)
            p.push_back({1.0f * i + jitter(random), jitter(random), 1.0f * j + jitter(random)});
    std::vector<std::vector<std::array<float, 3>>> faces;
    for (int32_t pass = 0; pass < 3; pass++)
        for (int32_t j = 0; j < side; j++)
            for (int32_t i = 0; i < side; i++) {
                const int32_t a = j * n + i, b = a + 1, d = a + n, e = d + 1;
                faces.push_back({p[a], p[b], p[e]});
                faces.push_back({p[a], p[e], p[d]});
            }
    // neighbours stay in one run, in an order of their own
    for (size_t at = 0; at < faces.size(); at += run)
        std::shuffle(faces.begin() + (std::ptrdiff_t)at,
                     faces.begin() + (std::ptrdiff_t)std::min(faces.size(), at + run), random);
    for (auto &f : faces)
        std::rotate(f.begin(), f.begin() + random() % 3, f.end());
    zo_tobj3d *o = object(faces);
    // Three passes over 64 squares of two triangles give 384 faces: 16 full runs and a last one of
    // 16 faces, 17 lists in all.
    const int32_t nblist = (o->nbface + run - 1) / run;
    for (int32_t i = 0; i < o->nbface; i++)
        o->face[i].material[0] = (i / run) % 2;
    geom = zo_geom_new(scene, 3);
    ASSERT_EQ(zo_xarray_getnbcell(zo_geom_getindexedmesh(geom, 0)->facelist), nblist);

    int32_t withjoins = 0;
    for (int32_t l = 0; l < nblist; l++) {
        // The model starts empty for every list, so a strip in the builder's output that reached
        // into another list would show as a difference. The size 1.0 has to equal the welding size
        // in force, which this test does not set.
        PlainStrips plain{1.0f, {}};
        for (int32_t i = l * run; i < std::min(o->nbface, (l + 1) * run); i++) {
            zo_tgeomvertex t[3] = {};
            for (int32_t k = 0; k < 3; k++) {
                const zo_tobj3dfacepoint &fp = o->facepoint[o->face[i].firstfacepoint + k];
                // The face number counts through the whole object, not from the start of the run,
                // as it does in the geometry's vertices.
                t[k].face = i;
                t[k].facepoint = k;
                t[k].point = fp.point;
                t[k].x = o->point[fp.point * 3];
                t[k].y = o->point[fp.point * 3 + 1];
                t[k].z = o->point[fp.point * 3 + 2];
                t[k].u = fp.u[0];
                t[k].v = fp.v[0];
            }
            plain.add(t);
        }
        const bool last = l + 1 == nblist;
        std::vector<std::array<int32_t, 3>> expected, got;
        for (const Verts &s : plain.list)
            if (last || s.size() > 3)
                for (const auto &v : s)
                    expected.push_back({v.face, v.facepoint, v.flag});
        const zo_tgeomfacelist *f = list(0, l);
        ASSERT_NE(f, nullptr);
        for (int32_t i = 0; f->strip && i < f->strip->nbcell; i++) {
            const zo_tgeomvertex &v = ((zo_tgeomvertex *)f->strip->cells)[i];
            got.push_back({v.face, v.facepoint, v.flag});
        }
        EXPECT_EQ(got, expected) << "list " << l;
        // Adds one for a list whose expected vertices exceed three per strip. Lone strips left out
        // above still count as strips, so lengths 5 and 3 give 5 against 6 and do not qualify.
        withjoins += expected.size() > 3 * plain.list.size();
    }
    // With 17 lists the half is 8, so at least nine must qualify.
    EXPECT_GT(withjoins, nblist / 2) << "most lists grow strips past single faces";
}
