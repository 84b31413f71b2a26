// Skin levels and welds: a scene split into level scenes by its object names, welds
// found in the rest pose within the welding distance, coarser levels derived by
// welding, and levels removed.
#include "engine/3d/world/tests/skin_fixture.h"

#include "engine/data/zo_array.h"

using namespace scenetest;
using namespace skintest;
using worldtest::flat;
using worldtest::tri;

namespace
{

using linklist = std::vector<std::pair<int32_t, int32_t>>;

// Pins the welding size to 0.125 for each test, so the distances written in the scenes decide
// which points meet, and puts the previous size back afterwards because the setting belongs to the
// shared engine state.
class SkinWeldTest : public SkinTest
{
protected:
    float saved = 0;

    void SetUp() override
    {
        // The base set-up runs first, and the size found after it is saved before being replaced.
        // TearDown goes in the reverse order, so the size is restored before the base tears down.
        SkinTest::SetUp();
        saved = ptr_teng3d->weldingsize;
        zo_eng3d_setweldingsize(0.125f);
    }
    void TearDown() override
    {
        zo_eng3d_setweldingsize(saved);
        SkinTest::TearDown();
    }

    static std::vector<std::string> names(zo_tscn3d *s)
    {
        // A null scene gives an empty list, so a level that was never made shows up as a failed
        // comparison with its expected names instead of a crash.
        std::vector<std::string> out;
        for (int32_t k = 0; s && k < s->nbobj3d; k++)
            out.push_back(s->obj3d[k].name);
        return out;
    }

    static int32_t faces(const zo_tscn3d *s)
    {
        // Unlike names(), this reads the scene without a null check, so the level has to exist.
        int32_t n = 0;
        for (int32_t k = 0; k < s->nbobj3d; k++)
            n += s->obj3d[k].nbface;
        return n;
    }
};

TEST_F(SkinWeldTest, ObjectNamesSplitTheSceneIntoLevels)
{
    zo_tscn3d *s = namedscene({});
    worldtest::addobject(s, "LVOD0_body", {flat(0, 0, 0)});
    worldtest::addobject(s, "weld0_arm", {flat(2, 0, 0)});
    worldtest::addobject(s, "lvod1_body", {flat(0, 0, 0)});
    zo_tscn3d *a = animscene({"LVOD0_body"}, 3);
    zo_scn3d_insertanim(s, 0, a);
    zo_scn3d_free(a);
    zo_tskin *skin = skinof(s);
    // The level prefix is cut from the names and matched without regard to case: LVOD0_ and lvod1_
    // both work. An object with weld0_ joins level 0 beside the lvod0_ ones, in scene order.
    EXPECT_EQ(names(skin->scn3d[0]), (std::vector<std::string>{"body", "arm"}));
    EXPECT_EQ(names(skin->scn3d[1]), (std::vector<std::string>{"body"}));
    EXPECT_EQ(skin->scn3d[2], nullptr);
    EXPECT_EQ(skin->scn3d[0]->nbmaxanim, 0u) << "the level scenes' animations are freed";
    ASSERT_EQ(zo_skin_getnbweld(skin, 0), 1);
    EXPECT_EQ(skin->weld[0][0].srcobj3d, 0);
    EXPECT_EQ(skin->weld[0][0].dstobj3d, 1);
    // A link pairs a source point index with a destination point index. Body has (0,0,0), (2,0,0),
    // (0,0,2) and arm has (2,0,0), (4,0,0), (2,0,2), so only body's point 1 meets arm's point 0.
    EXPECT_EQ(links(skin->weld[0][0]), (linklist{{1, 0}})) << "body's (2,0,0) on arm's";
    EXPECT_EQ(zo_skin_getnbweld(skin, 1), 0);
    EXPECT_EQ(zo_skin_getnbweld(skin, 3), 0);

    // a skin that has its levels is left alone, and so is the scene
    zo_tscn3d *again = namedscene({"x"});
    zo_skin_setscn3d(world, skin, again);
    EXPECT_EQ(names(skin->scn3d[0]), (std::vector<std::string>{"body", "arm"}));
    EXPECT_EQ(names(again), (std::vector<std::string>{"x"}));
    zo_scn3d_free(again);
}

TEST_F(SkinWeldTest, ScenesWithoutLevelOneOrPrefixes)
{
    // A weld1_ prefix alone does not start a split, so the scene pointer itself becomes level 0
    // and the object names keep their prefixes. The animation keys are still dropped.
    zo_tscn3d *plain = namedscene({"body", "weld1_arm"});
    zo_tscn3d *a = animscene({"body"}, 2);
    zo_scn3d_insertanim(plain, 0, a);
    zo_scn3d_free(a);
    zo_tskin *skin = skinof(plain);
    EXPECT_EQ(skin->scn3d[0], plain) << "taken over as it is";
    EXPECT_EQ(names(plain), (std::vector<std::string>{"body", "weld1_arm"}));
    EXPECT_EQ(plain->nbmaxanim, 0u);
    EXPECT_EQ(skin->nbweld[0], 0);

    // Levels have to follow each other without a gap: lvod2_b has no level 1 below it and is lost.
    // The mrph0_ prefix is cut as well, and its object lands in level 0.
    zo_tskin *gap = skinof(namedscene({"lvod0_a", "lvod2_b", "mrph0_c"}));
    EXPECT_EQ(names(gap->scn3d[0]), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(gap->scn3d[1], nullptr);
    EXPECT_EQ(gap->scn3d[2], nullptr) << "level 2 without level 1 is dropped";
}

TEST_F(SkinWeldTest, PointsWithinTheWeldingDistanceLink)
{
    // with w = 0.125 the reach is 3 w^2 = 0.046875
    struct reach {
        float offset;
        int32_t links;
    } cases[] = {{0.2f, 3}, {0.25f, 0}};
    // The test is on squared distance: 0.2 squared is 0.04, inside 0.046875, while 0.25 squared is
    // 0.0625, outside. The reach is therefore about 0.217, more than the welding size itself. All
    // three points are shifted alike, so either all link or none does.
    for (const reach &c : cases) {
        zo_tscn3d *s = namedscene({});
        worldtest::addobject(s, "weld0_d", {flat(0, 0, 0)});
        // The weld0_ object is inserted first here, yet the lvod0_ object, index 1, is still
        // expected as the source. The prefixes decide the direction of a weld, not the order of
        // the objects.
        worldtest::addobject(s, "lvod0_j", {flat(c.offset, 0, 0)});
        zo_tskin *skin = skinof(s);
        if (c.links == 0) {
            EXPECT_EQ(skin->nbweld[0], 0) << c.offset;
            continue;
        }
        ASSERT_EQ(skin->nbweld[0], 1) << c.offset;
        EXPECT_EQ(skin->weld[0][0].srcobj3d, 1);
        EXPECT_EQ(links(skin->weld[0][0]), (linklist{{0, 0}, {1, 1}, {2, 2}}));
    }
}

TEST_F(SkinWeldTest, MakeWeldAddsToTheFrontOnce)
{
    zo_tscn3d *s = namedscene({});
    worldtest::addobject(s, "a", {flat(0, 0, 0)});
    worldtest::addobject(s, "b", {flat(2, 0, 0)});
    worldtest::addobject(s, "c", {flat(0, 0, 2)});
    // Without prefixes no weld is made on the way in, so the counts below come from the makeweld
    // calls alone. Their third argument is the destination object, and the other objects are tried
    // as sources.
    zo_tskin *skin = skinof(s);
    // a's (2,0,0) and c's (2,0,2) lie on b's points, a's (0,0,2) on c's
    zo_skin_makeweld(skin, 0, 1, 0);
    ASSERT_EQ(skin->nbweld[0], 2);
    EXPECT_EQ(skin->weld[0][0].srcobj3d, 2) << "the newest weld first";
    EXPECT_EQ(skin->weld[0][1].srcobj3d, 0);
    EXPECT_EQ(skin->weld[0][1].dstobj3d, 1);
    zo_skin_makeweld(skin, 0, 1, 0);
    EXPECT_EQ(skin->nbweld[0], 2) << "an object is welded once";
    // The rule is one weld per pair, not per source: a is already welded onto b and still gets a
    // second weld onto c. Only b onto c is skipped, since c onto b exists.
    zo_skin_makeweld(skin, 0, 2, 0);
    ASSERT_EQ(skin->nbweld[0], 3) << "c onto b is welded the other way round already";
    EXPECT_EQ(skin->weld[0][0].srcobj3d, 0);
    EXPECT_EQ(skin->weld[0][0].dstobj3d, 2);
    // With a as the destination nothing is left to add, because b and c are both already paired
    // with it.
    zo_skin_makeweld(skin, 0, 0, 0);
    EXPECT_EQ(skin->nbweld[0], 3);

    const int32_t empty = zo_scn3d_insertobj3d(skin->scn3d[0], "empty", 0, 0, 0);
    zo_skin_makeweld(skin, 0, empty, 0);
    EXPECT_EQ(skin->nbweld[0], 3) << "an object without points";
    // An object index past the end and a level other than the one in use must leave level 0's
    // welds as they are.
    zo_skin_makeweld(skin, 0, 99, 0);
    zo_skin_makeweld(skin, 1, 0, 0);
    EXPECT_EQ(skin->nbweld[0], 3);
}

TEST_F(SkinWeldTest, DeleteWeldRemovesThoseWhoseDestinationIsTheObject)
{
    zo_tskin *skin = skinof(namedscene({"o0", "o1", "o2", "o3"}));
    // Each pair is source, destination. Deleting for object 3 drops {0, 3} and {2, 3} but keeps
    // {3, 1}, where 3 is only the source. The two dropped entries are neighbours, so a loop that
    // steps on after a removal would miss the second.
    const int32_t pairs[][2] = {{3, 1}, {0, 3}, {2, 3}, {1, 2}};
    for (const auto &p : pairs) {
        auto *w = (zo_tskinweld *)zo_array_insertcelldebug(
            &skin->nbweld[0], (void **)&skin->weld[0], sizeof(zo_tskinweld), skin->nbweld[0],
            "test", __LINE__);
        *w = {p[0], p[1], zo_xarray_newarraydebug(sizeof(zo_tskinvertexlink), "test", __LINE__)};
    }
    zo_skin_deleteweld(skin, 0, 3);
    ASSERT_EQ(skin->nbweld[0], 2);
    EXPECT_EQ(skin->weld[0][0].srcobj3d, 3);
    EXPECT_EQ(skin->weld[0][1].srcobj3d, 1);
    zo_skin_deleteweld(skin, 0, 4);
    EXPECT_EQ(skin->nbweld[0], 2);
}

// A grid object of 2 x cols x rows triangles with shared corners, 1 apart.
static zo_tscn3d *gridscene(const char *name, int32_t cols, int32_t rows, float step)
{
    zo_tscn3d *s = zo_scn3d_new();
    const int32_t i = zo_scn3d_insertobj3d(s, name, 0, 0, 0);
    zo_tobj3d *o = &s->obj3d[i];
    // Points go in row by row, cols + 1 to a row, which the index arithmetic for the faces relies
    // on.
    for (int32_t r = 0; r <= rows; r++)
        for (int32_t c = 0; c <= cols; c++)
            zo_obj3d_insertpoint(o, step * c, 0, step * r);
    for (int32_t r = 0; r < rows; r++)
        for (int32_t c = 0; c < cols; c++) {
            // p is the first corner of the square. With 25 columns, row 1 and column 2 give p =
            // 28, so the corners are 28, 29, 54 and 55 and the faces are (28, 29, 54) and (29, 55,
            // 54).
            const int32_t p = r * (cols + 1) + c;
            zo_obj3d_insertface(o, p, p + 1, p + cols + 1);
            zo_obj3d_insertface(o, p + 1, p + cols + 2, p + cols + 1);
        }
    // The bounding sphere comes from the points, so it is made after they are all in.
    zo_obj3d_makesphere(o);
    return s;
}

TEST_F(SkinWeldTest, GeneratedLevelsHalveAndQuarterTheFaces)
{
    // 25 x 20 squares of two triangles make 1000 faces, which puts the limits for levels 1 and 2
    // at 500 and 250.
    zo_tscn3d *s = gridscene("body", 25, 20, 1.0f);
    ASSERT_EQ(faces(s), 1000);
    zo_tskin *skin = keep(zo_skin_new());
    zo_skin_generatelod(skin, world, s);
    ASSERT_NE(skin->scn3d[0], nullptr);
    ASSERT_NE(skin->scn3d[1], nullptr);
    ASSERT_NE(skin->scn3d[2], nullptr);
    EXPECT_EQ(faces(skin->scn3d[0]), 1000);
    EXPECT_LE(faces(skin->scn3d[1]), 500);
    EXPECT_LE(faces(skin->scn3d[2]), 250);
    EXPECT_EQ(names(skin->scn3d[0]), (std::vector<std::string>{"body"}));
    EXPECT_EQ(names(skin->scn3d[1]), (std::vector<std::string>{"body"}));
    EXPECT_EQ(ptr_teng3d->weldingsize, 0.125f) << "the welding size is restored";
}

TEST_F(SkinWeldTest, GenerationStopsAtTheLargestWeldingSize)
{
    // triangles far larger than any welding size: welding never reduces them
    zo_tscn3d *s = zo_scn3d_new();
    const tri big = {{{0, 0, 0}, {1000, 0, 0}, {0, 0, 1000}}};
    const tri far = {{{5000, 0, 0}, {6000, 0, 0}, {5000, 0, 1000}}};
    // Two faces would have to fall to one for level 1, which cannot happen here, so the search has
    // to end by its size limit and still deliver both levels.
    worldtest::addobject(s, "weld0_big", {big, far});
    zo_tskin *skin = keep(zo_skin_new());
    zo_skin_generatelod(skin, world, s);
    ASSERT_NE(skin->scn3d[2], nullptr);
    EXPECT_EQ(faces(skin->scn3d[1]), 2) << "the level reached is kept";
    EXPECT_EQ(faces(skin->scn3d[2]), 2);
    EXPECT_EQ(names(skin->scn3d[0]), (std::vector<std::string>{"big"}));
    EXPECT_EQ(ptr_teng3d->weldingsize, 0.125f);
}

TEST_F(SkinWeldTest, FreeingALevelMovesTheHigherOnesDown)
{
    zo_tscn3d *s = namedscene({});
    worldtest::addobject(s, "lvod0_body", {flat(0, 0, 0)});
    worldtest::addobject(s, "weld0_arm", {flat(2, 0, 0)});
    worldtest::addobject(s, "lvod1_body", {flat(0, 0, 0)});
    worldtest::addobject(s, "lvod2_body", {flat(0, 0, 0)});
    worldtest::addobject(s, "lvod2_tail", {flat(9, 0, 0)});
    zo_tskin *skin = skinof(s);
    zo_tscn3d *a = animscene({"body"}, 3);
    zo_skin_insertanim(skin, a, "walk");
    zo_scn3d_free(a);
    ASSERT_EQ(skin->nbweld[0], 1);
    // Installing a world normally creates this list. The test installs only the skin, so it makes
    // the list by hand and frees it after the uninstall.
    world->skin = zo_xarray_newarraydebug(sizeof(zo_tscn3d *), "test", __LINE__);
    zo_skin_install(world, skin); // levels 1 and 2 borrow the keys while level 1 goes

    zo_skin_freelod(world, skin, 1);
    EXPECT_EQ(names(skin->scn3d[1]), (std::vector<std::string>{"body", "tail"}));
    EXPECT_EQ(skin->scn3d[2], nullptr);
    EXPECT_EQ(skin->nbweld[0], 1) << "level 0 keeps its welds";
    // Level 1 only borrowed these keys, so freeing it must not release them from level 0, their
    // owner.
    EXPECT_EQ(zo_scn3d_getnamedobj3d(skin->scn3d[0], "body")->nbquatern, 3);
    zo_skin_uninstall(world, skin);
    zo_xarray_freedebug(world->skin, "test", __LINE__);
    world->skin = nullptr;

    zo_tobj3d *body0 = zo_scn3d_getnamedobj3d(skin->scn3d[0], "body");
    // The key address is saved now because body0 belongs to the level about to be freed and must
    // not be read afterwards.
    const zo_teng3dquatern *keys = body0->quatern;
    zo_skin_freelod(world, skin, 0);
    ASSERT_NE(skin->scn3d[0], nullptr);
    EXPECT_EQ(names(skin->scn3d[0]), (std::vector<std::string>{"body", "tail"}));
    EXPECT_EQ(skin->scn3d[0]->obj3d[0].quatern, keys) << "the keys went down with the level";
    EXPECT_EQ(skin->scn3d[0]->nbmaxanim, 3u);
    EXPECT_EQ(skin->nbweld[0], 0);
    EXPECT_EQ(skin->nbanim, 1) << "the animations stay";

    zo_skin_freelod(world, skin, 0);
    EXPECT_EQ(skin->scn3d[0], nullptr) << "the last level takes everything";
    EXPECT_EQ(skin->nbanim, 0);
}

} // namespace
