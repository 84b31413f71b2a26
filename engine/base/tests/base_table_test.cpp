// Bases: the element tables (wrappers released when the cells may move, model
// deletion, lights merged, pictures and paths replaced by name, lookups by address)
// and the static shadow table.
#include "engine/base/tests/world_fixture.h"

#include <cmath>
#include <cstring>

#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_lowmem.h"

namespace
{

// A stand-in wrapper: counts its releases.
int g_released = 0;
// The callback is given only a pointer, so the count is kept in a global that the fixture sets to
// 0 before each test.
void release(void *)
{
    g_released++;
}

// Gives each test an empty base inside the world fixture. The base is made after the outer set-up
// and freed before the outer tear-down, so it never outlives what that fixture provides.
class BaseTableTest : public WorldTest
{
protected:
    zo_tbase *base = nullptr;

    void SetUp() override
    {
        WorldTest::SetUp();
        base = zo_base_new();
        g_released = 0;
    }
    void TearDown() override
    {
        zo_base_free(base);
        WorldTest::TearDown();
    }

    // Gives every model, actor and light a parent with the counting release. The record's own
    // address serves as the parent: it is non-null, which is what the tests check, and it is never
    // used as a real wrapper.
    void bindall()
    {
        for (int32_t i = 0; i < base->nbmodel; i++)
            zo_model_setparentclass(&base->model[i], &base->model[i], release);
        for (int32_t i = 0; i < base->nbactor; i++)
            zo_actor_setparentclass(&base->actor[i], &base->actor[i], release);
        for (int32_t i = 0; i < base->nblight; i++)
            zo_light_setparentclass(&base->light[i], &base->light[i], release);
    }
};

TEST_F(BaseTableTest, EveryChangeToARecordTableReleasesItsWrappers)
{
    zo_base_insertmodel(base, "a");
    zo_base_insertmodel(base, "b");
    zo_base_insertactor(base, "x", 0, 0, 0, 0, 0, 0, 0);
    zo_base_insertactor(base, "y", 1, 0, 0, 0, 0, 0, 0);
    zo_base_insertlight(base, "l1");
    zo_base_insertlight(base, "l2");
    // Each row makes one change to tables of two entries and tells how many wrappers it must
    // release. The whole table counts, not only the entry touched: deleting actor 0 releases 2,
    // since the cells of the others may move too. The path row is the control, as paths lie
    // outside the three record tables.
    struct Case {
        const char *what;
        void (*change)(zo_tbase *);
        int models, actors, lights; // wrappers released in each table
    } cases[] = {
        {"insert model", [](zo_tbase *b) { zo_base_insertmodel(b, "c"); }, 2, 0, 0},
        {"insert actor", [](zo_tbase *b) { zo_base_insertactor(b, "z", 0, 0, 0, 0, 0, 0, 0); }, 0,
         2, 0},
        {"copy actor", [](zo_tbase *b) { zo_base_copyactor(b, 0); }, 0, 2, 0},
        {"delete actor", [](zo_tbase *b) { zo_base_deleteactor(b, 0); }, 0, 2, 0},
        {"insert light", [](zo_tbase *b) { zo_base_insertlight(b, "l3"); }, 0, 0, 2},
        {"delete light", [](zo_tbase *b) { zo_base_deletelight(b, 1); }, 0, 0, 2},
        {"path table", [](zo_tbase *b) { zo_base_insertpath(b, zo_path_new()); }, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // the tables are brought back to two entries each before the change
        while (base->nbmodel > 2)
            zo_base_deletemodel(base, base->nbmodel - 1);
        // The rows leave different counts behind. After the copy there are three actors and the
        // last is dropped; after the delete there is one and another is added.
        while (base->nbactor > 2)
            zo_base_deleteactor(base, base->nbactor - 1);
        while (base->nbactor < 2)
            zo_base_insertactor(base, "x", 0, 0, 0, 0, 0, 0, 0);
        while (base->nblight > 2)
            zo_base_deletelight(base, base->nblight - 1);
        while (base->nblight < 2)
            zo_base_insertlight(base, "l");
        bindall();
        // Counting starts only now, so releases made while the tables were being restored or bound
        // are left out.
        g_released = 0;
        c.change(base);
        EXPECT_EQ(g_released, c.models + c.actors + c.lights) << c.what;
        int bound = 0;
        for (int32_t i = 0; i < base->nbmodel; i++)
            bound += base->model[i].parent != nullptr;
        // A changed table must have no parent left, and that includes a newly inserted entry. A
        // table the row does not touch must keep all of its parents.
        EXPECT_EQ(bound, c.models ? 0 : base->nbmodel) << c.what;
        bound = 0;
        for (int32_t i = 0; i < base->nbactor; i++)
            bound += base->actor[i].parent != nullptr;
        EXPECT_EQ(bound, c.actors ? 0 : base->nbactor) << c.what;
        for (int32_t i = 0; i < base->nbmodel; i++)
            base->model[i].parent = nullptr;
        for (int32_t i = 0; i < base->nbactor; i++)
            base->actor[i].parent = nullptr;
        for (int32_t i = 0; i < base->nblight; i++)
            base->light[i].parent = nullptr;
    }
}

TEST_F(BaseTableTest, DeletingAModelDeletesItsActorsAndRenumbers)
{
    for (const char *name : {"m0", "m1", "m2"})
        zo_base_insertmodel(base, name);
    // The actors are of0, of1, of1 and of2. Deleting model 1 takes the two in the middle, and of2
    // has to follow its model from index 2 to index 1.
    const int32_t models[] = {0, 1, 1, 2};
    for (int32_t m : models)
        zo_base_insertactor(base, ("of" + std::to_string(m)).c_str(), m, 0, 0, 0, 0, 0, 0);
    base->actor[1].field = keys(); // freed with its actor
    zo_base_deletemodel(base, 1);
    ASSERT_EQ(base->nbmodel, 2);
    EXPECT_STREQ(base->model[1].name, "m2");
    ASSERT_EQ(base->nbactor, 2);
    EXPECT_STREQ(base->actor[0].name, "of0");
    // An actor keeps both an index and a pointer to its model. Both must be right after the
    // deletion, because the model records have moved.
    EXPECT_EQ(base->actor[0].model, &base->model[0]);
    EXPECT_STREQ(base->actor[1].name, "of2");
    EXPECT_EQ(base->actor[1].modelindex, 1);
    EXPECT_EQ(base->actor[1].model, &base->model[1]);
    EXPECT_STREQ(zo_actor_getmodelname(base, &base->actor[1])->name, "m2");
    zo_base_deletemodel(base, 7); // out of range: nothing
    EXPECT_EQ(base->nbmodel, 2);
}

// A deleted actor takes its custom matrix with it: deleting one that has a matrix
// leaves the memory in use as deleting one that has none.
TEST_F(BaseTableTest, DeletingAnActorFreesItsCustomMatrix)
{
    // The second base is the control: its actor is deleted without a matrix, which gives the
    // change in memory that the deletion causes by itself.
    zo_tbase *other = zo_base_new();
    for (zo_tbase *b : {base, other}) {
        zo_base_insertmodel(b, "m");
        zo_base_insertactor(b, "a", 0, 0, 0, 0, 0, 0, 0);
        zo_base_insertactor(b, "b", 0, 0, 0, 0, 0, 0, 0);
    }
    int32_t used = zo_lowmem_getused();
    zo_base_deleteactor(other, 0);
    const int32_t plain = zo_lowmem_getused() - used;

    zo_actor_insertcustommatrix(&base->actor[0]);
    ASSERT_NE(zo_actor_getcustommatrix(&base->actor[0]), nullptr);
    zo_actor_insertcustommatrix(&base->actor[1]); // stays, freed with the base
    used = zo_lowmem_getused();
    // Deleting one matrix and inserting it again measures what a matrix takes.
    zo_actor_deletecustommatrix(&base->actor[1]);
    const int32_t matrix = used - zo_lowmem_getused();
    zo_actor_insertcustommatrix(&base->actor[1]);
    // Read again after the matrix is back, so that the next difference covers the actor's deletion
    // alone.
    used = zo_lowmem_getused();
    zo_base_deleteactor(base, 0);
    EXPECT_GT(matrix, 0);
    // Both sides are signed changes. If the plain deletion changed the total by -200 and a matrix
    // took 64, this one must change it by -264.
    EXPECT_EQ(zo_lowmem_getused() - used, plain - matrix);
    // The second actor has moved down to index 0 and must have brought its matrix along.
    EXPECT_NE(zo_actor_getcustommatrix(&base->actor[0]), nullptr);
    zo_base_free(other);
}

TEST_F(BaseTableTest, InsertingAnActorNeedsItsModel)
{
    // There is no model yet, so even index 0 is out of range.
    zo_base_insertactor(base, "orphan", 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(base->nbactor, 0);
    zo_base_insertmodel(base, "m");
    zo_base_insertactor(base, "ok", 0, 1.0f, 2.0f, 3.0f, 4, 5, 6);
    // With one model, index 1 is the first invalid one. It and -1 are both refused without adding
    // an entry.
    zo_base_insertactor(base, "bad", 1, 0, 0, 0, 0, 0, 0);
    zo_base_insertactor(base, "neg", -1, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(base->nbactor, 1);
    const zo_tactor &a = base->actor[0];
    EXPECT_EQ(a.model, &base->model[0]);
    EXPECT_EQ(a.firstposy, 2.0f);
    EXPECT_EQ(a.firstangz, 6);
    EXPECT_EQ(a.flags, 0u) << "run-time defaults come with the start";
    // a copy has the same name and its own field
    base->actor[0].field = keys();
    // The copy may move the actor table, so the reference taken above must not be used after this
    // line.
    zo_base_copyactor(base, 0);
    ASSERT_EQ(base->nbactor, 2);
    EXPECT_STREQ(base->actor[1].name, "ok");
    expectkeys(base->actor[1].field, "copied field");
    // Each actor frees its own field, so the copy needs separate memory. A shared field would be
    // freed twice.
    EXPECT_NE(base->actor[1].field, base->actor[0].field);
}

TEST_F(BaseTableTest, LookupsByNameAndAddress)
{
    zo_base_insertmodel(base, "Tree");
    zo_base_insertmodel(base, "tree");
    zo_base_insertactor(base, "Bob", 0, 0, 0, 0, 0, 0, 0);
    zo_base_insertlight(base, "Sun");
    // Names are compared without regard to case, so both models match and the lower index wins.
    EXPECT_EQ(zo_base_getnamedmodel(base, "TREE"), &base->model[0]) << "first match";
    EXPECT_EQ(zo_base_getnamedactor(base, "bob"), &base->actor[0]);
    EXPECT_EQ(zo_base_getnamedlight(base, "sun"), &base->light[0]);
    EXPECT_EQ(zo_base_getmodelindex(base, &base->model[1]), 1);
    // The base has two models, so 2 is one past the end.
    EXPECT_EQ(zo_base_getindexedmodel(base, 2), nullptr);
    EXPECT_EQ(zo_base_getindexedactor(base, -1), nullptr);

    zo_tbase *other = zo_base_new();
    zo_base_insertmodel(other, "x");
    zo_base_insertactor(other, "y", 0, 0, 0, 0, 0, 0, 0);
    zo_base_insertlight(other, "z");
    // Lookups by address differ for a record of another base: an actor gives -1, a model or a
    // light gives 0. A result of 0 from the last two therefore does not prove that the record
    // belongs to this base.
    EXPECT_EQ(zo_base_getactorindex(base, &other->actor[0]), -1) << "foreign actor";
    EXPECT_EQ(zo_base_getmodelindex(base, &other->model[0]), 0) << "foreign model";
    EXPECT_EQ(zo_base_getlightindex(base, &other->light[0]), 0);
    EXPECT_EQ(zo_base_getactorindex(nullptr, &base->actor[0]), -1);
    zo_base_free(other);
}

TEST_F(BaseTableTest, OptimizeLightMergesByVolume)
{
    zo_base_insertlight(base, "small");
    zo_base_insertlight(base, "large");
    // The black light and the one of radius 0 add nothing to the scene. They must go without a
    // trace: the result below is made from the first two alone.
    zo_base_insertlight(base, "dark");
    zo_base_insertlight(base, "flat");
    zo_light_setcolor(&base->light[0], 255, 0, 0);
    base->light[0].radius = 10.0f;
    zo_light_setcolor(&base->light[1], 0, 0, 255);
    base->light[1].radius = 20.0f;
    zo_light_setcolor(&base->light[2], 0, 0, 0);
    base->light[3].radius = 0.0f;
    // The colours are weighed by the cube of the radius, 1000 for small and 8000 for large. Red is
    // 255 * 1000 / 9000, cut to 28, and blue 255 * 8000 / 9000, cut to 226. The larger light keeps
    // its name and grows by the smaller radius over the factor: 20 + 10 / 2 = 25.
    zo_base_optimizelight(base, 1, 2.0f);
    ASSERT_EQ(base->nblight, 1);
    const zo_tlight &l = base->light[0];
    EXPECT_STREQ(l.name, "large");
    EXPECT_EQ(l.r, 28);
    EXPECT_EQ(l.g, 0);
    EXPECT_EQ(l.b, 226);
    EXPECT_EQ(l.radius, 25.0f);

    // the factor is held within 1..8; lights of different flags are never merged
    zo_base_insertlight(base, "other");
    base->light[1].flags = ZO_LIGHT_SHADOW;
    base->light[1].radius = 4.0f;
    zo_base_optimizelight(base, 1, 0.1f);
    // One light was asked for, but the two have different flags, so the count cannot be reached
    // and both stay.
    EXPECT_EQ(base->nblight, 2);
    zo_base_insertlight(base, "twin");
    base->light[2].flags = ZO_LIGHT_SHADOW;
    base->light[2].radius = 8.0f;
    // Lights 1 and 2 share their flags and can merge, which brings three down to the two asked
    // for. The factor 0.1 counts as 1, so the radius is 8 + 4 / 1 = 12.
    zo_base_optimizelight(base, 2, 0.1f);
    ASSERT_EQ(base->nblight, 2);
    EXPECT_EQ(base->light[1].radius, 12.0f) << "factor raised to 1";

    // A negative count changes nothing, while a count of 0 removes every light.
    zo_base_optimizelight(base, -1, 2.0f);
    EXPECT_EQ(base->nblight, 2);
    zo_base_optimizelight(base, 0, 2.0f);
    EXPECT_EQ(base->nblight, 0);
}

// A radius read from a file may be of any size: the volume of one too large for a float
// leaves no number to weigh the colours by, and they come out as 0 rather than undefined.
TEST_F(BaseTableTest, OptimizeLightMergesLightsOfAnyRadius)
{
    // The cube of 1e30 is beyond the range of a float and becomes infinite, and dividing by it
    // then gives no number. The second value is not a number from the start. Both must end in the
    // same result.
    for (float radius : {1e30f, std::nanf("")}) {
        zo_base_insertlight(base, "near");
        zo_base_insertlight(base, "vast");
        zo_light_setcolor(&base->light[0], 255, 0, 0);
        base->light[0].radius = 10.0f;
        zo_light_setcolor(&base->light[1], 0, 0, 255);
        base->light[1].radius = radius;
        zo_base_optimizelight(base, 1, 2.0f);
        ASSERT_EQ(base->nblight, 1) << radius;
        EXPECT_STREQ(base->light[0].name, "vast");
        EXPECT_EQ(base->light[0].r, 0) << radius;
        EXPECT_EQ(base->light[0].b, 0) << radius;
        // The next pass addresses its lights as 0 and 1, so the table has to be empty again.
        zo_base_freelight(base);
    }
}

TEST_F(BaseTableTest, PicturesAndPathsReplaceBySameName)
{
    zo_tbitmap *first = picture("Bark", 2, 2, 32);
    zo_base_insertbitmap(base, first);
    zo_base_insertbitmap(base, picture("moss", 2, 2, 32));
    // The material is kept to show that a replacement only exchanges the picture inside it. Code
    // that holds the material or its index stays right.
    zo_tmaterial3d *material = zo_base_getindexedbitmapmaterial3d(base, 0);
    zo_tbitmap *second = picture("BARK", 4, 4, 32);
    zo_base_insertbitmap(base, second);
    ASSERT_EQ(zo_base_getnbbitmap(base), 2);
    EXPECT_EQ(zo_base_getindexedbitmapmaterial3d(base, 0), material) << "same slot";
    EXPECT_EQ(zo_base_getindexedbitmap(base, 0), second);
    EXPECT_EQ(zo_base_getbitmapindex(base, second), 0);
    EXPECT_EQ(zo_base_getnamedbitmap(base, "moss"), zo_base_getindexedbitmap(base, 1));
    EXPECT_EQ(zo_base_getbitmapmaterial3dindex(base, zo_base_getindexedbitmapmaterial3d(base, 1)),
              1);
    // The picture's name matches its own entry, so without a check for the same pointer it would
    // be replaced by itself. Reading its name afterwards shows that it is still alive.
    zo_base_insertbitmap(base, second); // already held: refused
    EXPECT_EQ(zo_base_getindexedbitmap(base, 0), second);
    EXPECT_STREQ(zo_bitmap_getname(second), "BARK");

    zo_tpath *route = zo_path_new();
    zo_path_setname(route, "route");
    zo_base_insertpath(base, route);
    zo_tpath *other = zo_path_new();
    zo_path_setname(other, "other");
    zo_base_insertpath(base, other);
    zo_tpath *again = zo_path_new();
    zo_path_setname(again, "ROUTE");
    // The name differs only in case, so this path takes over slot 0 and the count stays at two.
    zo_base_insertpath(base, again);
    ASSERT_EQ(zo_base_getnbpath(base), 2);
    EXPECT_EQ(zo_base_getindexedpath(base, 0), again);
    zo_base_insertpath(base, again);
    EXPECT_EQ(zo_base_getnbpath(base), 2) << "a path held is not taken twice";
    // Unlike an insert, a copy is added at the end under the same name. Names can therefore occur
    // twice, and only the index or the address tells the two apart.
    zo_base_copypath(base, 0);
    ASSERT_EQ(zo_base_getnbpath(base), 3);
    EXPECT_STREQ(zo_path_getname(zo_base_getindexedpath(base, 2)), "ROUTE");
    EXPECT_EQ(zo_base_getnamedpath(base, "route"), again) << "the first of the two";
    EXPECT_EQ(zo_base_getpathindex(base, zo_base_getindexedpath(base, 2)), 2);
    zo_base_deletepath(base, 1);
    EXPECT_EQ(zo_base_getnbpath(base), 2);

    zo_tpathfind *graph = zo_pathfind_new();
    zo_pathfind_setname(graph, "maze");
    zo_base_insertpathfind(base, graph);
    zo_base_insertpathfind(base, graph);
    EXPECT_EQ(zo_base_getnbpathfind(base), 1);
    EXPECT_EQ(zo_base_getnamedpathfind(base, "MAZE"), graph);
}

TEST_F(BaseTableTest, EventBoxListComesAndGoes)
{
    EXPECT_EQ(zo_base_getnbeventbox(base), 0);
    // The list is made by the first insert and is null until then. The count function must cope
    // with that and give 0.
    EXPECT_EQ(base->eventbox, nullptr);
    zo_teventbox *box = zo_eventbox_new();
    zo_eventbox_setname(box, "Gate");
    zo_base_inserteventbox(base, box);
    zo_base_inserteventbox(base, box);
    EXPECT_EQ(zo_base_getnbeventbox(base), 1) << "a box held is not taken twice";
    EXPECT_EQ(zo_base_getnamedeventbox(base, "gate"), box);
    EXPECT_EQ(zo_base_geteventboxindex(base, box), 0);
    // Freeing brings back the state before the first insert, null pointer included, and the
    // inserts that follow must be able to build the list anew.
    zo_base_freeeventbox(base);
    EXPECT_EQ(base->eventbox, nullptr);
    EXPECT_EQ(zo_base_getnbeventbox(base), 0);
    zo_base_inserteventbox(base, zo_eventbox_new());
    // Two new boxes with their names left as made are both kept: here only the same address counts
    // as a duplicate.
    zo_base_inserteventbox(base, zo_eventbox_new());
    EXPECT_EQ(zo_base_getnbeventbox(base), 2);
    zo_base_deleteeventbox(base, 0);
    EXPECT_EQ(zo_base_getnbeventbox(base), 1);
}

TEST_F(BaseTableTest, ImmediateLightsOnlyWhileStarted)
{
    // Without the list of immediate lights a launch is dropped, and it does not create the list
    // either.
    zo_base_launchimmediatelight(base, nullptr, 0, 1, 2, 3, 4, 5, 6, 7.0f, 8);
    EXPECT_EQ(zo_base_getimmediatelightxarray(base), nullptr);
    // The list is made by hand in place of a start. Its cells must have the size of a whole light,
    // since a launch stores a full record in one.
    base->immediatelight = zo_xarray_newfreelistdebug((int32_t)sizeof(zo_tlight), "test", 1);
    zo_base_insertlight(base, "lamp");
    // When a light is given, it is copied and the other arguments are ignored: the radius stays
    // 1000 although 0 is passed.
    zo_base_launchimmediatelight(base, &base->light[0], 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // Without a light the record is built from the arguments in order: sector 3, position (1, 2,
    // 3), colour (4, 5, 6), radius 7 and flags 8.
    zo_base_launchimmediatelight(base, nullptr, 3, 1, 2, 3, 4, 5, 6, 7.0f, 8);
    ASSERT_EQ(zo_xarray_getnbcell(base->immediatelight), 2);
    auto *copy = (zo_tlight *)zo_xarray_getcell(base->immediatelight, 0, 0);
    EXPECT_STREQ(copy->name, "lamp");
    EXPECT_EQ(copy->radius, 1000.0f);
    auto *made = (zo_tlight *)zo_xarray_getcell(base->immediatelight, 1, 0);
    EXPECT_EQ(made->currentsector, 3);
    EXPECT_EQ(made->posz, 3.0f);
    EXPECT_EQ(made->b, 6);
    EXPECT_EQ(made->radius, 7.0f);
    EXPECT_EQ(made->flags, 8);
    zo_xarray_freedebug(base->immediatelight, "test", 1);
    // The base is freed after this test, so it must not be left with a pointer to the list just
    // freed.
    base->immediatelight = nullptr;
}

TEST_F(BaseTableTest, InstalledBaseReportsEditsAndEditsAnyway)
{
    // The flag alone makes the base count as installed, so no real installation is needed. It is
    // taken off again below, before the fixture frees the base.
    base->flags |= ZO_BASE_INSTALLED;
    console().clear();
    zo_base_insertmodel(base, "m");
    EXPECT_EQ(base->nbmodel, 1);
    zo_base_setshadowang(base, 0, 1, 1, 1); // no entry: nothing, no report
    base->flags &= ~(uint32_t)ZO_BASE_INSTALLED;
    bool reported = false;
    // The console may hold other lines too, so the report is searched for in each of them.
    for (const std::string &line : console())
        reported |= line.find("Error, base is allready installed!") != std::string::npos;
    EXPECT_TRUE(reported);
}

// ---------------------------------------------------------------------------------
// Shadows

TEST_F(BaseTableTest, ShadowNamesStayUnique)
{
    zo_base_insertshadow(base, "hall", "floor");
    // An entry is known by sector and object together, without regard to case. The second insert
    // is dropped and the first spelling stays. This is the opposite of pictures and paths, where
    // the newer one takes over.
    zo_base_insertshadow(base, "HALL", "FLOOR");
    ASSERT_EQ(zo_base_getnbshadow(base), 1) << "the older entry stays";
    char sector[512], object[512];
    zo_base_getshadowname(base, 0, sector, object);
    EXPECT_STREQ(sector, "hall");
    EXPECT_EQ(base->shadow[0].precision, 3.0f);
    EXPECT_EQ(zo_base_getshadowdistancelod1(base, 0), 512.0f);
    EXPECT_EQ(zo_base_getshadowdistancelod2(base, 0), 1024.0f);

    zo_base_insertshadow(base, "hall", "wall");
    zo_base_insertshadow(base, "cave", "");
    zo_base_insertshadow(base, "cave", "rock");
    ASSERT_EQ(zo_base_getnbshadow(base), 4);
    // The render value marks entry 3, so that the test can tell which of the two entries is left
    // after the renaming.
    zo_base_setshadowrender(base, 3, 7);
    zo_base_setshadowname(base, 3, "hall", "wall"); // entry 3 takes entry 1's names
    ASSERT_EQ(zo_base_getnbshadow(base), 3);
    EXPECT_EQ(zo_base_getshadowrender(base, 1), 0) << "entry 1 stays, entry 3 goes";
    // The new entry takes the free index 3 and is marked again, to try the same clash from the
    // lower index.
    zo_base_insertshadow(base, "cave", "rock");
    zo_base_setshadowrender(base, 3, 7);
    zo_base_setshadowname(base, 1, "cave", "rock"); // entry 1 takes entry 3's names
    ASSERT_EQ(zo_base_getnbshadow(base), 3);
    EXPECT_EQ(zo_base_getshadowindex(base, "CAVE", "ROCK"), 1);
    // Whichever entry is renamed, the lower index survives. Here that is the renamed entry itself,
    // so its old names are no longer found.
    EXPECT_EQ(zo_base_getshadowrender(base, 1), 0) << "the later index goes";
    EXPECT_EQ(zo_base_getshadowindex(base, "hall", "wall"), -1);
    EXPECT_EQ(zo_base_getshadowindex(base, "nowhere", ""), -1);
}

TEST_F(BaseTableTest, ShadowAnglesAndColoursAreMasked)
{
    zo_base_insertshadow(base, "s", "o");
    // Angles are kept to 0..8191, a full turn being 8192: 8192 becomes 0, -1 becomes 8191, and 100
    // is unchanged.
    zo_base_setshadowang(base, 0, 8192, -1, 100);
    int32_t ax, ay, az;
    zo_base_getshadowang(base, 0, &ax, &ay, &az);
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(ay, 8191);
    EXPECT_EQ(az, 100);
    // Colours keep their low eight bits and are not clamped: 256 becomes 0, -1 becomes 255, and
    // 300 becomes 300 - 256 = 44.
    zo_base_setshadowcolor(base, 0, 256, -1, 300, 64);
    int32_t a, r, g, b;
    zo_base_getshadowcolor(base, 0, &a, &r, &g, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 44);
    EXPECT_EQ(b, 64);
    // The values start away from 0, so the zeros below must have been written by the call. The
    // position test with a null base does the same with 1.
    a = r = g = b = 9;
    zo_base_getshadowcolor(base, 5, &a, &r, &g, &b);
    EXPECT_EQ(a | r | g | b, 0) << "an invalid index writes zeros";
    float x = 1, y = 1, z = 1;
    zo_base_getshadowpos(nullptr, 0, &x, &y, &z);
    EXPECT_EQ(x + y + z, 0.0f);
    EXPECT_EQ(zo_base_getshadowmaterialname(base, 1), nullptr);
}

TEST_F(BaseTableTest, GlobalShadowSettingsStoreUnchanged)
{
    // The reset sets the defaults that the checks below read back, and it is used again at the end
    // to show that it undoes a changed precision.
    zo_base_resetglobalshadow(base);
    int32_t a, r, g, b;
    zo_base_getglobalshadowcolor(base, &a, &r, &g, &b);
    EXPECT_EQ(a, 255);
    EXPECT_EQ(g, 128);
    zo_base_getglobalshadowplanecolor(base, &a, &r, &g, &b);
    EXPECT_EQ(a, 255);
    EXPECT_EQ(r | g | b, 0);
    EXPECT_EQ(zo_base_getglobalshadowplanerender(base), 2);
    EXPECT_EQ(zo_base_getglobalshadowcollisionid(base), 1);
    EXPECT_EQ(zo_base_getdistancelod2(base), 2048.0f);
    EXPECT_EQ(zo_base_getglobalshadowdistancelod2(base), 1024.0f);
    // The global colour is stored as given, without the mask that a single shadow's colour gets,
    // so a reader may meet values outside 0..255.
    zo_base_setglobalshadowcolor(base, 300, -5, 1000, 7);
    zo_base_getglobalshadowcolor(base, &a, &r, &g, &b);
    EXPECT_EQ(a, 300);
    EXPECT_EQ(r, -5);
    EXPECT_EQ(g, 1000);
    zo_base_setglobalshadowprecision(base, -2.5f);
    EXPECT_EQ(zo_base_getglobalshadowprecision(base), -2.5f);
    zo_base_resetglobalshadow(base);
    EXPECT_EQ(zo_base_getglobalshadowprecision(base), 3.0f);
    // A getter called without a base answers 0 and not the default distance.
    EXPECT_EQ(zo_base_getglobalshadowdistancelod1(nullptr), 0.0f);
}

} // namespace
