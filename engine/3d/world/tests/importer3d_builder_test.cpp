// The importer builder: render texts, the current-item rule, channel limits, indexed
// faces, weights, clamped values, lights, camera keys and the release of everything it
// owns.
#include "engine/3d/world/tests/importer3d_fixture.h"

#include <cmath>
#include <string>

#include "engine/3d/render/zo_render.h"

namespace
{

using BuilderTest = ImporterTest;

// Goes from the texts to the render index and back to its short name, so the table below can
// compare names instead of mode numbers.
std::string render(const char *text, const char *material)
{
    char out[512];
    zo_baseed_getindexedrendershortname(zo_importer3d_resolverender(text, material), out);
    return out;
}

} // namespace

TEST_F(BuilderTest, RenderTextsResolveToShortNames)
{
    // The text decides first: case is ignored, long and short names both count, and what follows
    // the first underscore is dropped. If that finds no mode, the material's name is tried in the
    // same way, and if that fails too the answer is f. So xx_yy on ga_wall gives ga, while gm on
    // mt_glass stays gm. The whole leading word must match: gourmapadd gives gma, not gm.
    const struct {
        const char *text;
        const char *material; // the material of a first channel, else null
        const char *expected;
    } cases[] = {
        {"gm", nullptr, "gm"},
        {"gourmap", nullptr, "gm"},
        {"gm_texture", nullptr, "gm"},
        {"GM_whatever_else", nullptr, "gm"},
        {"MapTrans", nullptr, "mt"},
        {"nothing", nullptr, "f"},
        {"", nullptr, "f"},
        {"nothing", "mt_glass", "mt"},
        {"", "gourmapadd", "gma"},
        {"", "plain", "f"},
        {"gm", "mt_glass", "gm"},
        {"xx_yy", "ga_wall", "ga"},
        {"bt", nullptr, "f"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(render(c.text, c.material), c.expected)
            << "'" << c.text << "' on " << (c.material ? c.material : "(no material)");
}

TEST_F(BuilderTest, MaterialChannelsTakeTheMaterialNameOnlyOnTheFirst)
{
    zo_importer3d_materialinsert(b, "mt_glass");
    // The numbers are alpha, red, green and blue, each held within 0..255: 300 is stored as 255
    // and -4 as 0. No render mode is named here, which leaves the choice to the material's name.
    zo_importer3d_materialinsertchannel(b, nullptr, "dir/glass.tga", "", 300, -4, 128, 255);
    zo_importer3d_materialinsertchannel(b, nullptr, "", "", 1, 2, 3, 4);
    zo_timporter3dmaterial *m = material(b, 0);
    ASSERT_EQ(m->nbchannel, 2);
    EXPECT_STREQ(m->render[0], "mt") << "mode 13 from the material's name";
    EXPECT_STREQ(m->render[1], "f") << "later channels fall back to flat";
    EXPECT_STREQ(m->texture[0], "dir/glass.tga") << "material textures keep their path";
    EXPECT_EQ(m->alpha[0], 255);
    EXPECT_EQ(m->red[0], 0);
    EXPECT_EQ(m->green[0], 128);
    // insertion defaults
    EXPECT_EQ(m->effectchannel, 3);
    EXPECT_EQ(m->smoothinggroup, 1);
    EXPECT_EQ(m->mipmap, 1);
    EXPECT_EQ(m->filtering, 1);
    EXPECT_EQ(m->compression, 1);
    EXPECT_EQ(m->used, 0);
}

TEST_F(BuilderTest, StreamingCallsWithoutCurrentItemChangeNothing)
{
    // nothing inserted yet: every setter is ignored
    zo_importer3d_materialinsertchannel(b, nullptr, "t.tga", "gm", 1, 1, 1, 1);
    zo_importer3d_materialsethidden(b, 1);
    zo_importer3d_objinsertchannel(b, "t.tga", "gm", 1, 1, 1, 1);
    zo_importer3d_objsetexplode(b, 5);
    zo_importer3d_vertexinsert(b, 1, 2, 3);
    zo_importer3d_faceinsertindexed(b, 0, 0, 0, "");
    zo_importer3d_facesettwosided(b, 1);
    EXPECT_EQ(count(b->material), 0);
    EXPECT_EQ(count(b->object), 0);

    zo_importer3d_objinsert(b, "o", 1, 2, 3);
    zo_timporter3dobject *o = object(b, 0);
    EXPECT_EQ(o->effectchannel, 0) << "objects start with effect channel 0";
    zo_importer3d_vertexweight(b, 10, "bone"); // no vertex yet
    EXPECT_EQ(o->flags, 0) << "a weight before any vertex leaves the object unskinned";
    zo_importer3d_faceweight(b, 1, "a", 1, "b", 1, "c"); // no face yet
    zo_importer3d_facesetcolor(b, 1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(count(o->face), 0);

    // Red carries the loop index, so red[3] == 3 shows that the fourth channel stayed and the
    // fifth call did not overwrite it.
    for (int32_t i = 0; i < 5; i++)
        zo_importer3d_objinsertchannel(b, "x.tga", "gm", 255, i, 0, 0);
    EXPECT_EQ(o->nbchannel, 4) << "a fifth channel is ignored";
    EXPECT_EQ(o->red[3], 3);

    // indexed faces: only indices inside 0..count-1
    for (int32_t i = 0; i < 3; i++)
        zo_importer3d_vertexinsert(b, (float)i, 0, 0);
    // The last column is the running total. With three vertices index 3 is already one too far and
    // -1 too low, and neither call adds a face. A repeated index is accepted: 2, 2, 0 makes the
    // second face.
    const struct {
        int32_t a, b, c;
        int32_t faces; // after the call
    } faces[] = {{0, 1, 3, 0}, {-1, 1, 2, 0}, {0, 1, 2, 1}, {2, 2, 0, 2}};
    for (const auto &f : faces) {
        zo_importer3d_faceinsertindexed(b, f.a, f.b, f.c, "none");
        EXPECT_EQ(count(o->face), f.faces) << f.a << "," << f.b << "," << f.c;
    }
    EXPECT_EQ(count(o->vertex), 3) << "indexed faces add no vertex";
}

TEST_F(BuilderTest, FacesNameMaterialsIgnoringCaseAndAlwaysAddThreeVertices)
{
    zo_importer3d_materialinsert(b, "Stone");
    zo_importer3d_materialinsert(b, "wood");
    zo_importer3d_objinsert(b, "o", 0, 0, 0);
    zo_importer3d_faceinsert(b, "WOOD", 0, 0, 0, 1, 0, 0, 0, 0, 1);
    zo_importer3d_faceinsert(b, "WOOD", 0, 0, 0, 1, 0, 0, 0, 0, 1); // same points again
    zo_importer3d_faceinsert(b, "missing", 0, 0, 0, 1, 0, 0, 0, 0, 1);
    zo_timporter3dobject *o = object(b, 0);
    ASSERT_EQ(count(o->face), 3);
    EXPECT_EQ(count(o->vertex), 9) << "equal points are still new vertices";
    EXPECT_EQ(face(o, 0)->material, 1);
    // Each face takes the next three vertices: the second face has 3, 4 and 5.
    EXPECT_EQ(face(o, 1)->corner[2].vertex, 5);
    // Index 0 is also that of Stone, so the index alone does not tell a missing name from the
    // first material; the used mark does, and it stays 0.
    EXPECT_EQ(face(o, 2)->material, 0);
    EXPECT_EQ(material(b, 0)->used, 0) << "a face naming no material marks none";
    EXPECT_EQ(material(b, 1)->used, 1);
    EXPECT_EQ(face(o, 0)->smoothinggroup, 1);
    EXPECT_EQ(face(o, 0)->effectchannel, 0);
}

TEST_F(BuilderTest, FaceChannelsKeepFileNamesAndClampColours)
{
    zo_importer3d_objinsert(b, "o", 0, 0, 0);
    zo_importer3d_faceinsert(b, "", 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // Alpha 999 and red -1 are held to 255 and 0. The path is cut to its file name, unlike a
    // material's texture. The last six numbers are u, v pairs for corners 0, 1 and 2, so corner 2
    // gets 4 and 5.
    zo_importer3d_faceinsertchannel(b, 999, -1, 10, 20, "some/dir/brick.tga", "gm_x", 0.5f, 1, 2, 3,
                                    4, 5);
    zo_importer3d_faceinsertchannel(b, 1, 2, 3, 4, "", "", 0, 0, 0, 0, 0, 0);
    for (int32_t i = 0; i < 3; i++)
        zo_importer3d_faceinsertchannel(b, 1, 2, 3, 4, "more.tga", "g", 0, 0, 0, 0, 0, 0);
    // Nine values, three colours for each corner in turn: corner 0 gets -5, 300 and 128, and
    // corner 2 gets 4, 5 and 6.
    zo_importer3d_facesetcolor(b, -5, 300, 128, 1, 2, 3, 4, 5, 6);
    zo_timporter3dface *f = face(object(b, 0), 0);
    EXPECT_EQ(f->nbchannel, 4);
    ASSERT_NE(f->texture[0], nullptr);
    EXPECT_STREQ(f->texture[0], "brick.tga");
    EXPECT_EQ(f->texture[1], nullptr) << "no texture text for an empty path";
    EXPECT_STREQ(f->render[0], "gm");
    EXPECT_STREQ(f->render[1], "f");
    EXPECT_EQ(f->alpha[0], 255);
    EXPECT_EQ(f->red[0], 0);
    EXPECT_FLOAT_EQ(f->corner[0].u[0], 0.5f);
    EXPECT_FLOAT_EQ(f->corner[2].v[0], 5.0f);
    EXPECT_EQ(f->corner[0].red, 0);
    EXPECT_EQ(f->corner[0].green, 255);
    EXPECT_EQ(f->corner[0].blue, 128);
    EXPECT_EQ(f->corner[2].blue, 6);
}

TEST_F(BuilderTest, WeightsCutBoneNamesAndShareVertices)
{
    const std::string bone(100, 'b');
    zo_importer3d_objinsert(b, "skin", 0, 0, 0);
    for (int32_t i = 0; i < 3; i++)
        zo_importer3d_vertexinsert(b, (float)i, 0, 0);
    // Goes to the vertex inserted last, which is vertex 2.
    zo_importer3d_vertexweight(b, 7, bone.c_str());
    zo_importer3d_faceinsertindexed(b, 0, 1, 2, "");
    zo_importer3d_faceinsertindexed(b, 2, 1, 0, "");
    // Goes to the corners of the face inserted last. That face is 2, 1, 0, so a lands on vertex 2,
    // b on vertex 1 and c on vertex 0. Both faces point at the same three vertices, so vertex 2
    // adds this weight to the one it had.
    zo_importer3d_faceweight(b, 1, "a", 2, "b", 3, "c");
    zo_timporter3dobject *o = object(b, 0);
    EXPECT_EQ(o->flags & ZO_IMPORTER3D_SKINNED, ZO_IMPORTER3D_SKINNED);
    zo_timporter3dvertex *last = vertex(o, 2);
    ASSERT_EQ(count(last->weight), 2) << "the shared vertex got a second weight";
    auto *w = (zo_timporter3dweight *)zo_xarray_getcell(last->weight, 0, 0);
    EXPECT_EQ(std::string(w->bone), bone.substr(0, 63));
    EXPECT_EQ(w->boneindex, -1);
    EXPECT_EQ(w->weight, 7);
    w = (zo_timporter3dweight *)zo_xarray_getcell(last->weight, 1, 0);
    EXPECT_STREQ(w->bone, "a") << "corner 1 of the second face is vertex 2";
    EXPECT_EQ(count(vertex(o, 0)->weight), 1);
}

TEST_F(BuilderTest, SettingsClampOnlyCrunchAndAmbient)
{
    const struct {
        int32_t given, stored;
    } crunch[] = {{9, 5}, {-1, 0}, {3, 3}};
    for (const auto &c : crunch) {
        zo_importer3d_scenesetcrunch(b, c.given);
        EXPECT_EQ(b->setting[ZO_IMPORTER3D_CRUNCH], c.stored) << c.given;
    }
    zo_importer3d_scenesetambientlight(b, -5, 300, 128);
    EXPECT_EQ(b->setting[ZO_IMPORTER3D_AMBIENTRED], 0);
    EXPECT_EQ(b->setting[ZO_IMPORTER3D_AMBIENTGREEN], 255);
    EXPECT_EQ(b->setting[ZO_IMPORTER3D_AMBIENTBLUE], 128);
    zo_importer3d_scenesetscale(b, -7);
    EXPECT_EQ(b->setting[ZO_IMPORTER3D_SCALE], -7) << "other settings are stored as given";
    // the centring setters leave the other flags alone
    zo_importer3d_scenesetycenter(b, 1);
    zo_importer3d_scenesetpivotcenter(b, 1);
    // The xyz flag reads 1 although nothing here sets it: the builder starts with it, and the
    // three centring flags can be on together.
    EXPECT_EQ(b->setting[ZO_IMPORTER3D_XYZCENTER], 1);
    EXPECT_EQ(b->setting[ZO_IMPORTER3D_YCENTER], 1);
    EXPECT_EQ(b->setting[ZO_IMPORTER3D_PIVOTCENTER], 1);
}

TEST_F(BuilderTest, LightsNeedARadiusAboveZero)
{
    // NaN compares false with every number, so a test that asks for radius > 0 keeps it out, while
    // one that rejects radius <= 0 would let it in. The second column is the running total.
    const struct {
        float radius;
        int32_t lights;
    } cases[] = {{0.0f, 0}, {-1.0f, 0}, {NAN, 0}, {0.001f, 1}};
    for (const auto &c : cases) {
        zo_importer3d_lightinsert(b, "l", 300, -2, 7, 1, 2, 3, c.radius);
        EXPECT_EQ(count(b->light), c.lights) << c.radius;
    }
    auto *l = (zo_timporter3dlight *)zo_xarray_getcell(b->light, 0, 0);
    EXPECT_EQ(l->red, 255);
    EXPECT_EQ(l->green, 0);
    EXPECT_EQ(l->blue, 7);
}

TEST_F(BuilderTest, CameraAndObjectKeys)
{
    // The three calls give the view by angles, by a target and by a quaternion, and all end as
    // angles in one key array.
    zo_importer3d_sceneinsertcameraangle(b, 100, 200, 300, 1, 2, 3);
    zo_importer3d_sceneinsertcameratarget(b, 77, 0, 0, 0, 0, 0, 10);
    zo_importer3d_sceneinsertcameraquatern(b, 4, 5, 6, 0, 0, 0, 1);
    ASSERT_EQ(count(b->camerakey), 3);
    auto *k = (zo_timporter3dcamerakey *)zo_xarray_getcell(b->camerakey, 0, 0);
    EXPECT_EQ(k->angle1, 100.0f);
    EXPECT_EQ(k->angle3, 300.0f);
    EXPECT_EQ(k->z, 3.0f);
    k = (zo_timporter3dcamerakey *)zo_xarray_getcell(b->camerakey, 1, 0);
    int32_t ax = 0, ay = 0;
    // The expected angles come from the engine's own function, with the eye at the origin and the
    // target at z 10, so the test does not depend on the angle unit.
    zo_eng3d_vectortoangle(0, 0, 0, 0, 0, 10, &ax, &ay);
    EXPECT_EQ(k->angle1, (float)ax);
    EXPECT_EQ(k->angle2, (float)ay);
    EXPECT_EQ(k->angle3, 77.0f) << "the roll";
    k = (zo_timporter3dcamerakey *)zo_xarray_getcell(b->camerakey, 2, 0);
    EXPECT_EQ(k->angle1, 0.0f) << "the identity quaternion has no angle";
    EXPECT_EQ(k->reserved, 0.0f);

    zo_importer3d_objinsert(b, "o", 0, 0, 0);
    // Object keys go the other way: a quaternion, a matrix or angles all end as a position with a
    // quaternion.
    zo_importer3d_objinsertanimquatern(b, 1, 2, 3, 0.5f, 0.5f, 0.5f, 0.5f);
    zo_importer3d_objinsertanimmatrix(b, 4, 5, 6, 1, 0, 0, 0, 1, 0, 0, 0, 1);
    zo_importer3d_objinsertanimangle(b, 0, 2048, 0, 7, 8, 9);
    zo_timporter3dobject *o = object(b, 0);
    ASSERT_EQ(count(o->key), 3);
    auto *q = (zo_teng3dquatern *)zo_xarray_getcell(o->key, 1, 0);
    EXPECT_FLOAT_EQ(q->x, 4.0f);
    // A quaternion and its negative are the same rotation, so the sign of qw is left open.
    EXPECT_NEAR(std::fabs(q->qw), 1.0f, 1e-5f) << "the identity matrix";
    q = (zo_teng3dquatern *)zo_xarray_getcell(o->key, 2, 0);
    zo_teng3dquatern expected{};
    zo_eng3d_angletoquatern(&expected, 0, 2048, 0);
    EXPECT_FLOAT_EQ(q->qy, expected.qy);
    EXPECT_FLOAT_EQ(q->qw, expected.qw);
    EXPECT_FLOAT_EQ(q->z, 9.0f);
}

TEST_F(BuilderTest, FreeReleasesEverythingAndCallsTheWrapper)
{
    // Static, because the callback is a lambda without captures and can reach no ordinary local
    // variable. The reset on the next line matters when the test runs more than once in a process.
    static int32_t released = 0;
    released = 0;
    // Nested parts of several kinds are built here, from face texts and weights to a merged scene
    // and a field, so that one left behind would show as a block still in use.
    zo_importer3d_objinsert(b, "o", 0, 0, 0);
    zo_importer3d_faceinsert(b, "", 0, 0, 0, 1, 0, 0, 0, 0, 1);
    zo_importer3d_faceinsertchannel(b, 1, 1, 1, 1, "a/b.tga", "gm", 0, 0, 0, 0, 0, 0);
    zo_importer3d_faceweight(b, 1, "x", 1, "y", 1, "z");
    zo_importer3d_scenemergescene(b, zo_scn3d_new());
    zo_importer3d_scenemergescene(b, nullptr);
    EXPECT_EQ(count(b->mergescene), 1);
    b->scenefield = zo_field_new();
    zo_importer3d_setparentclass(b, this, [](void *) { released++; });
    EXPECT_EQ(zo_importer3d_getparentclass(b), this);
    EXPECT_EQ(zo_importer3d_free(b), 0);
    // The builder is gone, so the fixture must not find the old pointer when it ends.
    b = nullptr;
    EXPECT_EQ(released, 1);
    EXPECT_EQ(zo_importer3d_free(nullptr), 0);
    // the fixture checks that no block is left
}
