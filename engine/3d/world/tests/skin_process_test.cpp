// Skin posing: placement in world and camera space, the orientation matrix, blending,
// the weld stage's averaging, carriers, and what each mode draws on the recording back
// end.
#include "engine/3d/world/tests/skin_fixture.h"

#include "engine/3d/render/zo_particle.h"
#include "engine/3d/scene/tests/scene_builder.h"
#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_sys.h"

using namespace scenetest;
using namespace skintest;

namespace
{

// Poses small in-memory skins with zo_skin_process and checks what comes out of each mode. Tests
// build their scenes through pointskin or the scene builders and register them with the fixture's
// world, then pose them with process. Results are read in two places: the level scene's own arrays
// (destination points, projected points, matrix, counter) or the vertices that drawn collects from
// the recorder for one frame. The world, the recorder and the engine flags are shared state, so
// set-up fixes the flags, puts the camera at the origin and empties the log before a test starts.
class SkinProcessTest : public SkinTest
{
protected:
    void SetUp() override
    {
        // the console's flags: faces go to the back end in layered batches at the close
        engineflags =
            ZO_ENG3D_HARDWARE | ZO_ENG3D_LAYERED | ZO_ENG3D_STATICGEOM | ZO_ENG3D_DYNAMICGEOM;
        // The base set-up creates the world, so the camera lines below can only come after it.
        SkinTest::SetUp();
        zo_eng3d_matrixsetidentity(&world->cameramatrix);
        world->camerax = world->cameray = world->cameraz = 0;
        recorder->clear();
    }

    // A skin of one object whose points are given.
    zo_tskin *pointskin(std::initializer_list<std::vector<v3>> objects)
    {
        // The face added below uses points 0, 1 and 2, so each object given needs at least three
        // points.
        zo_tscn3d *s = zo_scn3d_new();
        for (const auto &points : objects) {
            zo_tobj3d *o = scenetest::addobject(s);
            for (const v3 &p : points)
                zo_obj3d_insertpoint(o, p.x, p.y, p.z);
            zo_obj3d_insertface(o, 0, 1, 2);
            zo_obj3d_makepointer(o, s);
        }
        return skinof(s);
    }

    // A weld of level 0 with the links given.
    static void weld(zo_tskin *skin, int32_t src, int32_t dst,
                     std::initializer_list<std::pair<int32_t, int32_t>> pairs)
    {
        // The weld gets its own link array, in the cell type that links reads back. No index is
        // checked here, which lets a test plant welds to objects or points that do not exist.
        auto *w = (zo_tskinweld *)zo_array_insertcelldebug(
            &skin->nbweld[0], (void **)&skin->weld[0], sizeof(zo_tskinweld), 0, "test", __LINE__);
        *w = {src, dst, zo_xarray_newarraydebug(sizeof(zo_tskinvertexlink), "test", __LINE__)};
        for (const auto &p : pairs)
            *(zo_tskinvertexlink *)zo_xarray_insertcellenddebug(w->vertexlink, "test",
                                                                __LINE__) = {p.first, p.second};
    }

    static v3 dst(const zo_tscn3d *s, int32_t object, int32_t point)
    {
        // Destination points are packed as three floats each, so point 2 starts at float 6. The
        // caller must pass indices that exist.
        const float *p = s->obj3d[object].pointdst + 3 * point;
        return {p[0], p[1], p[2]};
    }

    // Puts the arguments the tests vary first and gives the others resting defaults. The level is
    // fixed at 0 and the first two angles at 0, so az is the one angle a test can turn. A blend of
    // 1 with both counters at 0 poses at the start of the animation without mixing.
    void process(zo_tskin *skin, int32_t mode, float x = 0, float y = 0, float z = 0,
                 int32_t az = 0, zo_teng3dmatrix *matrix = nullptr, float blend = 1.0f,
                 int32_t counter = 0, int32_t blendcounter = 0, zo_tskin *carrier = nullptr,
                 int32_t carrierobject = 0)
    {
        zo_skin_process(skin, world, 0, 0, 0, az, matrix, carrier, x, y, z, blend, 0, carrierobject,
                        counter, blendcounter, mode);
    }

    // The vertices the back end received for one frame of the calls.
    template <typename F> std::vector<std::vector<float>> drawn(F calls)
    {
        // Emptying the log first leaves one frame's vertices in it, so two results can be compared
        // as whole lists.
        recorder->clear();
        zo_eng3d_begin3d();
        calls();
        // The log is read after the close because the batched faces are sent there; reading it
        // earlier would miss them.
        zo_eng3d_end3d();
        std::vector<std::vector<float>> out;
        for (const zotest::Render3DCall &c : recorder->log())
            if (c.op == "render3dvertex")
                out.push_back(c.floats);
        return out;
    }
};

// Copying the argument into got evaluates it once, and the do/while wrapper keeps the three checks
// a single statement.
#define EXPECT_V3(a, ex, ey, ez)                                                                   \
    do {                                                                                           \
        const v3 got = (a);                                                                        \
        EXPECT_FLOAT_EQ(got.x, ex);                                                                \
        EXPECT_FLOAT_EQ(got.y, ey);                                                                \
        EXPECT_FLOAT_EQ(got.z, ez);                                                                \
    } while (0)

TEST_F(SkinProcessTest, WorldSpacePlacesTheRestPointsAtThePosition)
{
    zo_tskin *skin = pointskin({{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}});
    zo_tscn3d *s = skin->scn3d[0];
    // The camera is moved and turned by arbitrary amounts to show that mode 0 does not depend on
    // it: (2,0,0) placed at (10,0,5) must still give (12,0,5).
    world->camerax = 100, world->cameray = 50, world->cameraz = 20;
    zo_eng3d_angletomatrixxzy(&world->cameramatrix, 300, 700, 1100);
    process(skin, 0, 10, 0, 5);
    EXPECT_V3(dst(s, 0, 0), 12, 0, 5);
    EXPECT_V3(dst(s, 0, 1), 10, 3, 5);
    EXPECT_V3(dst(s, 0, 2), 10, 0, 9);

    // turned by the angles when the scene places its objects through its matrix: a
    // quarter turn about z takes x to -y
    s->flags |= ZO_SCN3D_MATRIX;
    // 2048 is a quarter turn, so (2,0,0) becomes (0,-2,0) and the position then brings it to
    // (10,-2,5).
    process(skin, 0, 10, 0, 5, 2048);
    EXPECT_NEAR(dst(s, 0, 0).x, 10, 1e-5);
    EXPECT_NEAR(dst(s, 0, 0).y, -2, 1e-5);
    EXPECT_NEAR(dst(s, 0, 0).z, 5, 1e-5);
    EXPECT_NEAR(s->matrix.cell[1], 1, 1e-6);
    EXPECT_NEAR(s->matrix.cell[3], -1, 1e-6);
    // a custom matrix U makes the object matrix R x U
    zo_teng3dmatrix u, ru;
    zo_eng3d_angletomatrixxzy(&u, 0, 1000, 0);
    process(skin, 0, 10, 0, 5, 2048, &u);
    zo_teng3dmatrix r;
    zo_eng3d_matrixsetidentity(&r);
    // The quarter turn is written by hand, so the expected matrix does not rest on the same angle
    // conversion as the code under test. Cell 8 keeps the 1 of the identity.
    r.cell[0] = 0, r.cell[1] = 1, r.cell[3] = -1, r.cell[4] = 0;
    // The operand order matters: the two rotations are about different axes, so swapping u and r
    // would give another matrix.
    zo_eng3d_mulmatrix(&u, &r, &ru);
    for (int32_t i = 0; i < 9; i++)
        EXPECT_NEAR(s->matrix.cell[i], ru.cell[i], 1e-6) << i;
}

TEST_F(SkinProcessTest, NothingHappensOutsideTheLevels)
{
    zo_tskin *skin = pointskin({{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}});
    zo_tscn3d *s = skin->scn3d[0];
    // A posed scene stores the counter it was given, as the blending test checks. The calls below
    // pass 7, so finding the marker 12345 intact shows that none of them reached the pose.
    s->counter = 12345;
    for (int32_t level : {1, 3, -1})
        zo_skin_process(skin, world, level, 0, 0, 0, nullptr, nullptr, 0, 0, 0, 1.0f, 0, 0, 7, 0,
                        0);
    // A null world and a null skin must both return before anything is read through them.
    zo_skin_process(skin, nullptr, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0, 1.0f, 0, 0, 7, 0, 0);
    zo_skin_process(nullptr, world, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0, 1.0f, 0, 0, 7, 0, 0);
    EXPECT_EQ(s->counter, 12345u);
}

TEST_F(SkinProcessTest, BlendingBelowOneMixesThePoses)
{
    zo_tskin *skin = pointskin({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    zo_tscn3d *s = skin->scn3d[0];
    const zo_teng3dquatern keys[2] = {{0, 0, 0, 0, 0, 0, 1}, {100, 0, 0, 0, 0, 0, 1}};
    zo_obj3d_insertquaternanim(&s->obj3d[0], 0, &keys[0]);
    zo_obj3d_insertquaternanim(&s->obj3d[0], 1, &keys[1]);
    s->quaternspeed = 65536; // counter n is key n
    struct blendcase {
        float blend;
        // Point 0 rests at the origin, so its expected x is simply the mixed position of the keys.
        float x;
    } cases[] = {{1.0f, 100}, {1.5f, 100}, {0.999f, 99.9f}, {0.25f, 25}, {0.0f, 0}};
    for (const blendcase &c : cases) {
        // Counter 1 selects the key at x = 100 and blend counter 0 the key at x = 0. A blend of
        // 0.25 gives 0.25 * 100 + 0.75 * 0 = 25, while 1 and above take the first pose alone.
        process(skin, 0, 0, 0, 0, 0, nullptr, c.blend, 1, 0);
        EXPECT_NEAR(dst(s, 0, 0).x, c.x, 1e-3) << c.blend;
        // The scene keeps the main counter even at blend 0, where the position comes wholly from
        // the other key.
        EXPECT_EQ(s->counter, 1u) << c.blend;
    }
}

TEST_F(SkinProcessTest, WeldsPullTheLinkedPointsTogether)
{
    // one link: (0,0,0) and (2,2,2) meet half way
    zo_tskin *one =
        pointskin({{{0, 0, 0}, {5, 0, 0}, {0, 5, 0}}, {{2, 2, 2}, {7, 0, 0}, {0, 7, 0}}});
    weld(one, 0, 1, {{0, 0}});
    process(one, 0);
    EXPECT_V3(dst(one->scn3d[0], 0, 0), 1, 1, 1);
    EXPECT_V3(dst(one->scn3d[0], 1, 0), 1, 1, 1);
    EXPECT_V3(dst(one->scn3d[0], 0, 1), 5, 0, 0); // unlinked points stay

    // two links from the source point at 0 to destination points at 2 and 4: the
    // averaging passes settle the source, the copy pass puts both destinations on it
    zo_tskin *two =
        pointskin({{{0, 0, 0}, {9, 9, 9}, {8, 8, 8}}, {{2, 0, 0}, {4, 0, 0}, {6, 6, 6}}});
    // The expected value follows from averaging link by link, twice. First pass: 0 and 2 meet at
    // 1, then 1 and 4 at 2.5. Second pass: 2.5 and 1 meet at 1.75, then 1.75 and 2.5 at 2.125. The
    // first destination is still at 1.75 and the copy brings it to 2.125, so the order of the
    // links affects the result.
    weld(two, 0, 1, {{0, 0}, {0, 1}});
    // welds a loaded skin may carry outside the level are left alone
    weld(two, 12, 1, {{0, 0}});
    // Point 99 and point -1 do not exist. If either link took part, the 2.125 below would no
    // longer be certain.
    weld(two, 0, 1, {{99, 0}, {0, -1}});
    process(two, 0);
    EXPECT_FLOAT_EQ(dst(two->scn3d[0], 0, 0).x, 2.125f);
    EXPECT_FLOAT_EQ(dst(two->scn3d[0], 1, 0).x, 2.125f);
    EXPECT_FLOAT_EQ(dst(two->scn3d[0], 1, 1).x, 2.125f);
}

TEST_F(SkinProcessTest, ProjectedPointsAreWeldedOnlyInTheScreenModes)
{
    zo_tskin *skin = pointskin(
        {{{0, 0, -50}, {5, 0, -50}, {0, 5, -50}}, {{2, 2, -52}, {7, 0, -50}, {0, 7, -50}}});
    weld(skin, 0, 1, {{0, 0}});
    const zo_tscn3d *s = skin->scn3d[0];
    for (int32_t mode : {1, 3}) {
        process(skin, mode);
        const float *a = s->obj3d[0].pointproj, *b = s->obj3d[1].pointproj;
        // The comparison is exact because a weld leaves the same values in both points.
        const bool same = a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
        EXPECT_EQ(same, mode == 1) << mode;
        // The destination points meet in both modes, so the difference between modes 1 and 3 lies
        // in the projected points alone.
        EXPECT_V3(dst(s, 0, 0), dst(s, 1, 0).x, dst(s, 1, 0).y, dst(s, 1, 0).z);
    }
}

TEST_F(SkinProcessTest, SplitModesDrawWhatTheDrawingModeDraws)
{
    zo_tscn3d *s = zo_scn3d_new();
    zo_tobj3d *o = scenetest::addobject(s, {-5, -5, -10}); // in view at z 40 to 50
    cube(o);
    s->flags |= ZO_SCN3D_MATRIX; // the orientation turns the objects
    zo_tskin *skin = skinof(s);
    zo_teng3dmatrix u;
    zo_eng3d_angletomatrixxzy(&u, 0, 300, 0);
    std::vector<std::vector<float>> turned;
    // The custom matrix must come first: its frame is stored in turned for the null pass to
    // compare with.
    for (zo_teng3dmatrix *m : {&u, (zo_teng3dmatrix *)nullptr}) {
        const auto whole = drawn([&] { process(skin, 2, 0, 0, 50, 0, m); });
        ASSERT_GT(whole.size(), 0u);
        if (m)
            turned = whole;
        else
            EXPECT_NE(whole, turned) << "the custom matrix turns the skin";
        const auto split = drawn([&] {
            process(skin, 1, 0, 0, 50, 0, m);
            // Mode 7 is called with the default position and no matrix, yet must match a skin
            // drawn at z = 50. It therefore draws the pose that mode 1 left in the scene.
            process(skin, 7);
        });
        EXPECT_EQ(split, whole) << (m ? "custom matrix" : "one-pass display");
    }
    EXPECT_EQ(drawn([&] { process(skin, 3, 0, 0, 50); }).size(), 0u) << "mode 3 never draws";
    // Mode 1 alone draws nothing, so the vertices of the split frame above came from mode 7.
    EXPECT_EQ(drawn([&] { process(skin, 1, 0, 0, 50); }).size(), 0u);
}

TEST_F(SkinProcessTest, ParticlesCarryingAModelDrawItsSkinWhereTheirSectorWasDrawn)
{
    zo_tscn3d *s = zo_scn3d_new();
    cube(scenetest::addobject(s, {-5, -5, -10}));
    zo_tskin *skin = skinof(s);
    zo_tbase base{};
    base.world = world;
    base.particle = zo_particle_newlistdebug("test", __LINE__);
    zo_base_insertmodel(&base, "leaf");
    zo_tmodel *leaf = zo_base_getnamedmodel(&base, "leaf");
    ASSERT_NE(leaf, nullptr);
    leaf->skin = skin; // lent: the fixture frees the skin
    zo_sys_forcetimer(16.0f);
    *ptr_tparticleparam = zo_tparticleparam();
    zo_particle_install();
    zo_particle_setflag(0, 0, 0.0f);
    zo_particle_setinstance(leaf, 1, 25, 0, 0, 255, 100);

    // The reference frame: the skin drawn directly at the spot where the particles are placed
    // below.
    const auto alone = drawn([&] { process(skin, 2, 0, 0, 50); });
    ASSERT_GT(alone.size(), 0u);
    struct Case {
        int32_t sector;
        bool custom;
        bool drawn;
    };
    // Sector -1 draws the skin. Sector 0, which was not drawn in this frame, hides it, and a
    // custom skin on the model keeps the ordinary skin from being drawn.
    for (const Case c : {Case{-1, false, true}, Case{0, false, false}, Case{-1, true, false}}) {
        zo_particle_setpos(0, 0, 50, c.sector);
        leaf->customskin = c.custom ? (void *)&base : nullptr;
        ASSERT_EQ(zo_particle_launch(&base, 1), 0);
        const auto frame = drawn([&] { zo_particle_display(&base); });
        if (c.drawn)
            EXPECT_EQ(frame, alone) << "the skin posed at the particle";
        else
            EXPECT_TRUE(frame.empty()) << "sector " << c.sector << ", custom " << c.custom;
        // Without emptying the list, the particle of one case would still be there in the frame of
        // the next.
        zo_xarray_deletealldebug(base.particle, "test", __LINE__);
    }
    // The skin is on the fixture's list and is freed in TearDown, so the model lets go of it
    // before its array is freed.
    leaf->skin = nullptr;
    leaf->customskin = nullptr;
    zo_particle_uninstall();
    *ptr_tparticleparam = zo_tparticleparam();
    // The forced timer is global, so it is set back for the tests that follow.
    zo_sys_forcetimer(0.0f);
    zo_xarray_freedebug(base.particle, "test", __LINE__);
    zo_array_freedebug(&base.nbmodel, (void **)&base.model, "test", __LINE__);
}

TEST_F(SkinProcessTest, CarriedSkinsSitOnTheCarrierObject)
{
    zo_tskin *skin = pointskin({{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}});
    zo_tscn3d *hold = zo_scn3d_new();
    zo_scn3d_insertobj3d(hold, "root", 0, 0, 0);
    zo_scn3d_insertobj3d(hold, "hand", 1, 2, 3);
    zo_tskin *carrier = skinof(hold);
    // The object's own position adds to the one passed: (2,0,0) + (1,2,3) + (10,0,5) = (13,2,8).
    process(skin, 4, 10, 0, 5, 0, nullptr, 1.0f, 0, 0, carrier, 1);
    EXPECT_V3(dst(skin->scn3d[0], 0, 0), 13, 2, 8);
    // a missing carrier object places the skin as mode 0
    process(skin, 4, 10, 0, 5, 0, nullptr, 1.0f, 0, 0, carrier, 7);
    EXPECT_V3(dst(skin->scn3d[0], 0, 0), 12, 0, 5);
    process(skin, 4, 10, 0, 5, 0, nullptr, 1.0f, 0, 0, nullptr, 1);
    EXPECT_V3(dst(skin->scn3d[0], 0, 0), 12, 0, 5);

    // on a carrier object with rotation keys the skin takes its key rotation too
    const zo_teng3dquatern key = {1, 2, 3, 0, 0, 0.70710678f, 0.70710678f};
    zo_obj3d_insertquaternanim(&hold->obj3d[1], 0, &key);
    skin->scn3d[0]->flags |= ZO_SCN3D_MATRIX;
    // The skin's own angles are 0 here, so the matrix must equal the key's rotation alone.
    process(skin, 4, 10, 0, 5, 0, nullptr, 1.0f, 0, 0, carrier, 1);
    zo_teng3dmatrix turn;
    zo_eng3d_quaterntomatrix(&key, &turn);
    for (int32_t i = 0; i < 9; i++)
        EXPECT_NEAR(skin->scn3d[0]->matrix.cell[i], turn.cell[i], 1e-6) << i;
}

} // namespace
