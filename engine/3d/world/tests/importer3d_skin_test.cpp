// The conversion's own algorithms: faces moving to their dominant bone (scores in 32-bit
// arithmetic, ties, pivots and the bone's first key), morph groups and the light
// threshold of the baking.
#include "engine/3d/world/tests/importer3d_fixture.h"

#include <cmath>
#include <string>

#include "engine/3d/world/zo_importer3d_intern.h"

namespace
{

class SkinTest : public ImporterTest
{
protected:
    void SetUp() override
    {
        ImporterTest::SetUp();
        zo_eng3d_setweldingsize(32.0f / 256.0f);
    }

    // A skinned object of one face whose corners carry the given weights.
    struct weight {
        int32_t corner;
        int32_t value;
        const char *bone;
    };
    void skinned(std::initializer_list<weight> weights, float x = 0)
    {
        zo_importer3d_objinsert(b, "skin", x, 0, 0);
        for (int32_t k = 0; k < 3; k++)
            zo_importer3d_vertexinsert(b, (float)(k == 1), 0, (float)(k == 2));
        zo_importer3d_faceinsertindexed(b, 0, 1, 2, "");
        zo_timporter3dobject *o = object(b, count(b->object) - 1);
        for (const weight &w : weights) {
            // weights of corner k go on vertex k: set it as the last vertex's would be
            zo_timporter3dvertex *v = vertex(o, w.corner);
            if (!v->weight)
                v->weight = zo_xarray_newarraydebug((int32_t)sizeof(zo_timporter3dweight),
                                                    "skintest", __LINE__);
            auto *cell = (zo_timporter3dweight *)zo_xarray_insertcellenddebug(v->weight, "skintest",
                                                                              __LINE__);
            snprintf(cell->bone, sizeof(cell->bone), "%s", w.bone);
            cell->boneindex = -1;
            cell->weight = w.value;
            o->flags |= ZO_IMPORTER3D_SKINNED;
        }
    }
    void bone(const char *name, float x = 0)
    {
        zo_importer3d_objinsert(b, name, x, 0, 0);
        zo_importer3d_faceinsert(b, "", 0, 0, 0, 1, 0, 0, 0, 1, 0); // loses it
    }
    int32_t faces(int32_t i) { return count(object(b, i)->face); }
};

} // namespace

TEST_F(SkinTest, FacesGoToTheGreatestScore)
{
    const struct {
        const char *what;
        std::initializer_list<weight> weights;
        int32_t a, b; // faces of the bones A and B afterwards
    } cases[] = {
        {"100 x 1 x 1 against 120 x 3 x 3",
         {{0, 100, "A"}, {0, 40, "B"}, {1, 40, "B"}, {2, 40, "B"}},
         0,
         1},
        {"equal scores: the lower index",
         {{0, 10, "b"}, {1, 10, "B"}, {2, 10, "a"}, {1, 10, "A"}},
         1,
         0},
        // 27 x 159072863 exceeds 2^32 by 5: the 32-bit score of A is 5, B's 27
        {"scores wrap in 32 bits",
         {{0, 159072863, "A"},
          {1, 159072863, "A"},
          {2, 159072863, "A"},
          {0, 1, "B"},
          {1, 1, "B"},
          {2, 1, "B"}},
         0,
         1},
        // the skinned object's only weight names no object: its face has none left, so
        // it stays with the object and goes with it
        // (the bones, named by no weight, keep their own faces)
        {"unknown bones are dropped", {{0, 50, "nobody"}}, 1, 1},
    };
    for (const auto &c : cases) {
        zo_importer3d_free(b);
        b = zo_importer3d_new();
        bone("A");
        bone("B");
        skinned(c.weights);
        importer3d_skin(b);
        EXPECT_EQ(faces(0), c.a) << c.what;
        EXPECT_EQ(faces(1), c.b) << c.what;
        EXPECT_EQ(faces(2), 0) << c.what << ": the skinned object keeps nothing";
        EXPECT_EQ(count(object(b, 2)->vertex), 0) << c.what;
    }
}

TEST_F(SkinTest, MovedPointsFollowThePivotsAndTheBonesFirstKey)
{
    for (bool pivot : {false, true}) {
        zo_importer3d_free(b);
        b = zo_importer3d_new();
        zo_importer3d_scenesetpivotcenter(b, pivot);
        bone("bone", 10);
        zo_importer3d_objinsertanimangle(b, 0, 2048, 0, 10, 0, 0); // a quarter turn about y
        skinned({{0, 5, "bone"}, {1, 5, "bone"}, {2, 5, "bone"}}, 3);
        importer3d_skin(b);
        zo_timporter3dobject *o = object(b, 0);
        ASSERT_EQ(count(o->face), 1);
        ASSERT_EQ(count(o->vertex), 3);
        // corner 2 is (0, 0, 1) of the skin at x = 3: (-7, 0, 1) from the bone
        zo_timporter3dvertex *v = vertex(o, face(o, 0)->corner[2].vertex);
        if (!pivot) {
            EXPECT_FLOAT_EQ(v->x, -7.0f);
            EXPECT_FLOAT_EQ(v->z, 1.0f);
            continue;
        }
        // turned back by the key: the key's rotation brings it to (-7, 0, 1) again
        zo_teng3dquatern key{};
        zo_eng3d_angletoquatern(&key, 0, 2048, 0);
        zo_teng3dmatrix m;
        zo_eng3d_quaterntomatrix(&key, &m);
        float x, y, z;
        zo_eng3d_transform3d(&m, &x, &y, &z, v->x, v->y, v->z);
        EXPECT_NEAR(x, -7.0f, 1e-4f);
        EXPECT_NEAR(z, 1.0f, 1e-4f);
        EXPECT_GT(std::fabs(v->x + 7.0f), 1.0f) << "the stored point is turned";
    }
}

TEST_F(SkinTest, AWeightNamingItsOwnObjectMakesAPlainBone)
{
    bone("other");
    skinned({{0, 5, "other"}, {1, 9, "skin"}, {2, 9, "other"}});
    importer3d_skin(b);
    zo_timporter3dobject *o = object(b, 1);
    EXPECT_EQ(o->flags & ZO_IMPORTER3D_SKINNED, 0);
    EXPECT_EQ(count(o->face), 0);
    EXPECT_EQ(count(o->vertex), 0);
    EXPECT_EQ(faces(0), 0) << "the bone lost its own face and got none";
}

TEST_F(SkinTest, SkinnedMeshConvertsIntoItsBones)
{
    bone("arm");
    bone("leg", 5);
    zo_importer3d_objinsert(b, "body", 0, 0, 0);
    zo_importer3d_faceinsert(b, "", 0, 0, 0, 1, 0, 0, 0, 0, 1);
    zo_importer3d_faceweight(b, 10, "arm", 10, "arm", 10, "arm");
    zo_importer3d_faceinsert(b, "", 5, 0, 0, 6, 0, 0, 5, 0, 1);
    zo_importer3d_faceweight(b, 10, "LEG", 10, "leg", 1, "arm");
    zo_tscn3d *s = convert();
    EXPECT_EQ(names(s), (std::vector<std::string>{"arm", "leg"})) << "the emptied body went";
    for (int32_t i = 0; i < s->nbobj3d; i++)
        EXPECT_EQ(s->obj3d[i].nbface, 1) << s->obj3d[i].name;
}

TEST_F(SkinTest, MorphGroupsCollectNumberedFrames)
{
    const struct {
        const char *what;
        std::initializer_list<const char *> objects;
        const char *base;
        int32_t frames;
        std::vector<std::string> left; // objects after the pass
    } cases[] = {
        {"0 to 3",
         {"mrph0_a_0", "mrph0_a_1", "mrph0_a_2", "mrph0_a_3"},
         "mrph0_a_0",
         3,
         {"mrph0_a_0"}},
        {"2 missing",
         {"mrph1_a_00", "mrph1_a_1", "mrph1_a_3"},
         "mrph1_a_00",
         1,
         {"mrph1_a_00", "mrph1_a_3"}},
        {"padded and 10 before 010",
         {"MRPH2_w_000", "mrph2_w_01", "mrph2_w_002", "mrph2_w_3", "mrph2_w_4", "mrph2_w_5",
          "mrph2_w_6", "mrph2_w_7", "mrph2_w_8", "mrph2_w_9", "mrph2_w_010", "mrph2_w_10"},
         "MRPH2_w_000",
         10,
         {"MRPH2_w_000", "mrph2_w_010"}},
        {"frames before their base keep them",
         {"plain", "mrph0_b_1", "mrph0_b_2", "mrph0_b_0"},
         "mrph0_b_0",
         2,
         {"plain", "mrph0_b_0"}},
    };
    for (const auto &c : cases) {
        zo_tscn3d *s = zo_scn3d_new();
        for (const char *name : c.objects) {
            const int32_t i = zo_scn3d_insertobj3d(s, name, 0, 0, 0);
            for (int32_t k = 0; k < 3; k++)
                zo_obj3d_insertpoint(&s->obj3d[i], (float)k, 0, 0);
            zo_obj3d_insertface(&s->obj3d[i], 0, 1, 2);
        }
        importer3d_morph(s);
        EXPECT_EQ(names(s), c.left) << c.what;
        zo_tobj3d *base = zo_scn3d_getnamedobj3d(s, c.base);
        ASSERT_NE(base, nullptr) << c.what;
        EXPECT_EQ(base->nbmorph, c.frames) << c.what;
        zo_scn3d_free(s);
    }
}

TEST_F(SkinTest, LightsBakeOnlyAboveTwiceTheWeldingSize)
{
    const struct {
        float radius;
        int32_t red; // of the floor's corners after baking
    } cases[] = {{0.2f, 0}, {0.25f, 0}, {0.3f, 200}};
    for (const auto &c : cases) {
        zo_tscn3d *s = zo_scn3d_new();
        const int32_t floor = zo_scn3d_insertobj3d(s, "floor", 0, 0, 0);
        zo_obj3d_insertpoint(&s->obj3d[floor], 0, 0, 0);
        zo_obj3d_insertpoint(&s->obj3d[floor], 2, 0, 0);
        zo_obj3d_insertpoint(&s->obj3d[floor], 0, 0, 2);
        zo_obj3d_insertface(&s->obj3d[floor], 0, 1, 2);
        zo_obj3d_setpointfacecolor(&s->obj3d[floor], 0, 0, 255, 0, 0, 0);
        zo_scn3d_createsphere(s, "light_a", 0, 1, 0, 1, 4, 0, 2, 0, 200, 100, 50);
        zo_tobj3d *light = zo_scn3d_getnamedobj3d(s, "light_a");
        ASSERT_NE(light, nullptr);
        light->radius = c.radius;
        zo_importer3d_scenesetoptimizationlevel(b, 0); // lights add their colour everywhere
        importer3d_bake(b, s);
        int32_t a, r, g, bl;
        zo_obj3d_getpointfacecolor(&s->obj3d[floor], 0, 0, &a, &r, &g, &bl);
        EXPECT_EQ(r, c.red) << "radius " << c.radius;
        zo_scn3d_free(s);
    }
}

namespace
{

// Whether the baking casts rays (and so needs the face octrees): radiosity at level 2, or
// ray tracing at level 2 with a light it bakes (one larger than twice the welding size).
TEST_F(SkinTest, TheBakingCastsRaysOnlyWithRadiosityOrARaytracedLight)
{
    const struct {
        int32_t level, raytracing, radiosity;
        float radius; // of the scene's one light, 0 for none
        bool rays;
    } cases[] = {
        {2, 1, 0, 0.3f, true},  {2, 1, 0, 0.25f, false}, {2, 1, 0, 0.0f, false},
        {2, 0, 0, 0.3f, false}, {2, 0, 1, 0.0f, true},   {2, 1, 1, 0.2f, true},
        {1, 1, 1, 0.3f, false}, {0, 1, 0, 0.3f, false},
    };
    for (const auto &c : cases) {
        zo_tscn3d *s = zo_scn3d_new();
        const int32_t floor = zo_scn3d_insertobj3d(s, "floor", 0, 0, 0);
        zo_obj3d_insertpoint(&s->obj3d[floor], 0, 0, 0);
        zo_obj3d_insertpoint(&s->obj3d[floor], 2, 0, 0);
        zo_obj3d_insertpoint(&s->obj3d[floor], 0, 0, 2);
        zo_obj3d_insertface(&s->obj3d[floor], 0, 1, 2);
        if (c.radius > 0.0f) {
            zo_scn3d_createsphere(s, "light_a", 0, 1, 0, 1, 4, 0, 2, 0, 200, 100, 50);
            zo_tobj3d *light = zo_scn3d_getnamedobj3d(s, "light_a");
            ASSERT_NE(light, nullptr);
            light->radius = c.radius;
        }
        zo_importer3d_scenesetoptimizationlevel(b, c.level);
        zo_importer3d_scenesetlightraytracing(b, c.raytracing);
        zo_importer3d_scenesetlightradiosity(b, c.radiosity);
        EXPECT_EQ(importer3d_bakecastsrays(b, s), c.rays)
            << "level " << c.level << " ray tracing " << c.raytracing << " radiosity "
            << c.radiosity << " light " << c.radius;
        zo_scn3d_free(s);
    }
}

} // namespace
