// Name order of the editor's lists: the comparison (case ignored, equal names keep
// their order, a prefix first, bytes unsigned), every project and base list sorted by
// its own name, actors kept on their models, and the project field's texture-cache
// keys applied to the material module.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_texteditor.h"
#include "engine/picture/zo_bitmap.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/zo_grapheditor.h"
#include "tools/editors/zo_baseed.h"

namespace
{

using Names = std::vector<std::string>;

// The base is made afresh for each test, but the script, field and graph editor lists and the
// project field hang on the editor's global state. TearDown has to empty them, or the next test
// would find this one's entries among its own and its expected lists would not match.
class BaseEditorUpdateTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;
    zo_tbase *base = nullptr;

    void SetUp() override
    {
        // A fatal failure here returns before the base is made. gtest then skips the test body but
        // still calls TearDown, with base null.
        ASSERT_TRUE(run.installed());
        base = zo_base_new();
    }
    void TearDown() override
    {
        zo_base_free(base);
        // The count falls with each deletion, so removing index 0 until none is left empties the
        // list without an index that shifts underneath.
        while (zo_baseed_getnbbasic() > 0)
            zo_baseed_deletebasic(0);
        while (zo_baseed_getnbfield() > 0)
            zo_baseed_deleteindexedfield(0);
        while (zo_baseed_getnbgrapheditor() > 0)
            zo_baseed_deleteindexedgrapheditor(0);
        if (zo_tfield *f = ptr_tbaseed->projectfield)
            zo_field_free(f);
        // Cleared after the free, because the pointer outlives the fixture: the next update would
        // otherwise read a freed field.
        ptr_tbaseed->projectfield = nullptr;
    }

    // Reads the names in stored order, so one comparison with a Names list checks the contents,
    // the count and the order together.
    Names models() const
    {
        Names n;
        for (int32_t i = 0; i < base->nbmodel; i++)
            n.push_back(base->model[i].name);
        return n;
    }
};

// The orders of the comparison itself, the same in every list: here through actors.
TEST_F(BaseEditorUpdateTest, NamesSortWithoutCaseAndEqualNamesKeepTheirOrder)
{
    struct Case {
        Names stored, sorted;
    };
    // In the first two rows A and a count as equal, so whichever was stored first stays first; a
    // tie-break on case would fail one of the two. In the accented row "_x" comes before "zoo":
    // '_' is 0x5F, below 'z' (0x7A) but above 'Z' (0x5A), so the order holds with letters folded
    // to lower case and not to upper. Byte 0xE9 is 233 unsigned and comes last; read as a signed
    // char it would be negative and come first.
    const Case cases[] = {
        {{"b", "A", "a"}, {"A", "a", "b"}},
        {{"b", "a", "A"}, {"a", "A", "b"}},
        {{"abcd", "abc"}, {"abc", "abcd"}},
        {{"Zeta", "alpha"}, {"alpha", "Zeta"}},
        // bytes compare unsigned: an accented byte follows every ASCII letter
        {{"\xe9t\xe9", "zoo", "_x", "Zz"}, {"_x", "zoo", "Zz", "\xe9t\xe9"}},
        {{"", "b", ""}, {"", "", "b"}},
    };
    // One model is enough for all rows, since every actor below is inserted on model index 0.
    zo_base_insertmodel(base, "m");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored[0]);
        // The rows share one base, so the actors of the row before must go first or they would be
        // sorted in with the new ones.
        while (zo_base_getnbactor(base) > 0)
            zo_base_deleteactor(base, 0);
        // The x position carries the insertion number through the sort, so that records with the
        // same name can still be told apart.
        for (size_t i = 0; i < c.stored.size(); i++)
            zo_base_insertactor(base, c.stored[i].c_str(), 0, (float)i, 0, 0, 0, 0, 0);
        zo_baseed_update(base);
        Names got;
        for (int32_t i = 0; i < base->nbactor; i++)
            got.push_back(zo_actor_getname(&base->actor[i]));
        EXPECT_EQ(got, c.sorted);
        // equal names keep their order: the actors' x positions say which came first
        for (int32_t i = 1; i < base->nbactor; i++)
            if (got[i] == got[i - 1]) {
                // Reached for neighbours whose names match byte for byte, which among these rows
                // means the last one: its two empty names went in at x 0 and 2, and 0 must still
                // come before 2. A and a differ as strings, so their order is already checked by
                // the comparison with c.sorted.
                EXPECT_LT(base->actor[i - 1].firstposx, base->actor[i].firstposx);
            }
    }
    // the comparator in the array sorts' form answers 1 only when a must follow b
    zo_tactor *a = &base->actor[0], *b = &base->actor[2];
    // The last row is still in the base, so a has the empty name and b is "b": b must follow a,
    // which gives 1. The other way round gives 0, and so does an actor against itself; that 0 for
    // equals is what keeps a sort built on it stable.
    EXPECT_EQ(zo_baseed_updateactorcb(b, a, nullptr), 1);
    EXPECT_EQ(zo_baseed_updateactorcb(a, b, nullptr), 0);
    EXPECT_EQ(zo_baseed_updateactorcb(a, a, nullptr), 0);
}

// Mixed case keeps a plain byte sort from passing: it would put "Bush" before "ant", because 'B'
// is 0x42 and 'a' is 0x61.
TEST_F(BaseEditorUpdateTest, EveryBaseListIsSortedByItsOwnName)
{
    for (const char *n : {"tree", "Bush", "ant"})
        zo_base_insertmodel(base, n);
    for (const char *n : {"sun", "Lamp", "fire"})
        zo_base_insertlight(base, n);
    // two shadows of one sector sort by their objects
    zo_base_insertshadow(base, "room", "b");
    zo_base_insertshadow(base, "hall", "z");
    zo_base_insertshadow(base, "room", "a");
    for (const char *n : {"wood", "Grass", "brick"})
        zo_base_insertbitmap(base, zo_bitmap_create(n, 2, 2, 16));
    for (const char *n : {"patrol", "Entry"}) {
        zo_tpath *p = zo_path_new();
        zo_path_setname(p, n);
        zo_base_insertpath(base, p);
    }
    for (const char *n : {"walk", "fly"}) {
        zo_tpathfind *g = zo_pathfind_new();
        zo_pathfind_setname(g, n);
        zo_base_insertpathfind(base, g);
    }
    for (const char *n : {"exit", "Door", "button"}) {
        zo_teventbox *b = zo_eventbox_new();
        zo_eventbox_setname(b, n);
        zo_base_inserteventbox(base, b);
    }
    zo_baseed_update(base);

    EXPECT_EQ(models(), (Names{"ant", "Bush", "tree"}));
    Names lights, shadows, pictures, paths, pathfinds, boxes;
    for (int32_t i = 0; i < base->nblight; i++)
        lights.push_back(zo_light_getname(&base->light[i]));
    for (int32_t i = 0; i < base->nbshadow; i++)
        shadows.push_back(std::string(base->shadow[i].sectorname) + ":" +
                          base->shadow[i].objectname);
    for (int32_t i = 0; i < base->nbbitmap; i++)
        pictures.push_back(zo_bitmap_getname(zo_base_getindexedbitmap(base, i)));
    for (int32_t i = 0; i < base->nbpath; i++)
        paths.push_back(zo_path_getname(base->path[i]));
    for (int32_t i = 0; i < base->nbpathfind; i++)
        pathfinds.push_back(zo_pathfind_getname(base->pathfind[i]));
    for (int32_t i = 0; i < zo_base_getnbeventbox(base); i++)
        boxes.push_back(zo_eventbox_getname(zo_base_getindexedeventbox(base, i)));
    EXPECT_EQ(lights, (Names{"fire", "Lamp", "sun"}));
    // The sector decides first and the object second: hall:z leads although z is the last object
    // name, and room:a passes room:b, which was stored before it.
    EXPECT_EQ(shadows, (Names{"hall:z", "room:a", "room:b"}));
    EXPECT_EQ(pictures, (Names{"brick", "Grass", "wood"}));
    EXPECT_EQ(paths, (Names{"Entry", "patrol"}));
    EXPECT_EQ(pathfinds, (Names{"fly", "walk"}));
    EXPECT_EQ(boxes, (Names{"button", "Door", "exit"}));
    // the material of each picture went with it
    for (int32_t i = 0; i < base->nbbitmap; i++)
        EXPECT_EQ(zo_material3d_getbitmap(base->bitmap[i]), zo_base_getindexedbitmap(base, i));
}

// Sorting the models moves the records that the actors refer to, so each actor's reference has to
// be moved along. Here zebra goes from index 0 to 3 and ant from 3 to 0, while Cow and cow keep 1
// and 2. Looking the model up again by name with case ignored would give a1 the record of Cow
// instead of cow.
TEST_F(BaseEditorUpdateTest, ActorsStayOnTheirModelsEvenWhenModelNamesRepeat)
{
    // two models share a name: each actor must keep its own record, not the first of
    // that name
    for (const char *n : {"zebra", "Cow", "cow", "ant"})
        zo_base_insertmodel(base, n);
    for (int32_t i = 0; i < 4; i++)
        zo_model_setmass(&base->model[i], 10 * (i + 1)); // marks each record
    const char *actors[] = {"a0", "a1", "a2", "a3"};
    // Actor names run against the model order: a3 goes on model 0 (zebra), a2 on Cow, a1 on cow
    // and a0 on ant. The actor list is therefore reordered in the same update as the models.
    for (int32_t i = 0; i < 4; i++)
        zo_base_insertactor(base, actors[3 - i], i, 0, 0, 0, 0, 0, 0);
    zo_baseed_update(base);
    EXPECT_EQ(models(), (Names{"ant", "Cow", "cow", "zebra"}));
    const int32_t mass[] = {40, 30, 20, 10}; // a0 on ant, a1 on cow, a2 on Cow, a3 on zebra
    const char *model[] = {"ant", "cow", "Cow", "zebra"};
    for (int32_t i = 0; i < 4; i++) {
        zo_tactor *a = &base->actor[i];
        EXPECT_STREQ(zo_actor_getname(a), actors[i]);
        EXPECT_STREQ(zo_model_getname(zo_actor_getmodelname(base, a)), model[i]) << i;
        EXPECT_EQ(zo_model_getmass(zo_actor_getmodel(a)), mass[i]) << i;
        // The model pointer and the model index must name the same record once both arrays have
        // been reordered.
        EXPECT_EQ(zo_actor_getmodel(a), &base->model[zo_actor_getmodelindex(a)]);
    }
}

TEST_F(BaseEditorUpdateTest, ProjectListsSortAndANullBaseSortsOnlyThem)
{
    for (const char *n : {"main", "Actors", "hud"}) {
        zo_baseed_insertbasic();
        // The insert call takes no name, so the new entry is fetched as the last of the list and
        // named afterwards. The field and graph editor loops below work in the same way.
        zo_winbox_texteditorsetname(zo_baseed_getindexedbasic(zo_baseed_getnbbasic() - 1), n);
    }
    // a field without the key sorts as "No name"
    for (const char *n : std::initializer_list<const char *>{"weapons", nullptr, "Items"}) {
        zo_baseed_insertfield();
        zo_tfield *f = zo_baseed_getindexedfield(zo_baseed_getnbfield() - 1);
        if (n)
            zo_field_setnamedkeyvalue(f, "baseed_field", n);
        else
            zo_field_deletekey(f, zo_field_getkeyindex(f, "baseed_field"));
    }
    for (const char *n : {"speed", "Bounce"}) {
        zo_baseed_insertgrapheditor();
        zo_grapheditor_setname(zo_baseed_getindexedgrapheditor(zo_baseed_getnbgrapheditor() - 1),
                               n);
    }
    // Stored out of order on purpose: if the update touched this base, the list would read a, b.
    zo_base_insertmodel(base, "b");
    zo_base_insertmodel(base, "a");
    zo_baseed_update(nullptr);

    Names scripts, fields, graphs;
    for (int32_t i = 0; i < zo_baseed_getnbbasic(); i++)
        scripts.push_back(zo_winbox_texteditorgetname(zo_baseed_getindexedbasic(i)));
    for (int32_t i = 0; i < zo_baseed_getnbfield(); i++) {
        const char *v = zo_field_getnamedkeyvalue(zo_baseed_getindexedfield(i), "baseed_field");
        fields.push_back(v ? v : "(none)");
    }
    for (int32_t i = 0; i < zo_baseed_getnbgrapheditor(); i++)
        graphs.push_back(zo_grapheditor_getname(zo_baseed_getindexedgrapheditor(i)));
    EXPECT_EQ(scripts, (Names{"Actors", "hud", "main"}));
    // "(none)" is this test's own label for a missing key and plays no part in the order; the
    // field sorted as "No name", between Items and weapons.
    EXPECT_EQ(fields, (Names{"Items", "(none)", "weapons"}));
    EXPECT_EQ(graphs, (Names{"Bounce", "speed"}));
    EXPECT_EQ(models(), (Names{"b", "a"})) << "no base given: the base is left alone";
}

TEST_F(BaseEditorUpdateTest, TheProjectFieldSetsTheTextureCache)
{
    struct Case {
        const char *memory; // null: key absent
        const char *directory;
        bool on;
    };
    const char *masks[] = {"cachedtexturepalettedmask", "cachedtextures3t1mask",
                           "cachedtextures3t5mask",     "cachedtexture16bitmask",
                           "cachedtexture12bitmask",    "cachedtexture15bitmask",
                           "cachedtexture24bitmask",    "cachedtexture32bitmask"};
    // "7" stands for a nonzero value other than 1 and must also switch the cache on. The row with
    // a directory comes last because it replaces the directory and masks that the rows before it
    // expect to find untouched.
    const Case cases[] = {
        {"1", nullptr, true},
        {"0", nullptr, false},
        {nullptr, nullptr, false},
        {"7", "cache/textures", true},
    };
    // Recognisable values set ahead of the rows, so that a write by a project field without a
    // directory key would show.
    zo_material3d_setcachedtexturedirectory("before");
    zo_material3d_setcachedtexturedirectorymask(3, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.memory ? c.memory : "absent");
        zo_tfield *f = zo_field_new();
        if (c.memory)
            zo_field_insertkey(f, "cachedtexturememory", c.memory, "");
        if (c.directory) {
            zo_field_insertkey(f, "cachedtexturedir", c.directory, "");
            // Types 0, 3 and 6 get "1" and the other five "0", so a mask stored under the wrong
            // type shows up.
            for (int32_t t = 0; t < 8; t++)
                zo_field_insertkey(f, masks[t], t % 3 == 0 ? "1" : "0", "");
        }
        // The global pointer holds the one reference to the previous row's field, so that field is
        // freed before being replaced; TearDown frees the last one.
        if (ptr_tbaseed->projectfield)
            zo_field_free(ptr_tbaseed->projectfield);
        ptr_tbaseed->projectfield = f;
        zo_material3d_setcachedtexturememory(c.on ? 0 : 1); // the opposite first
        zo_baseed_update(nullptr);
        EXPECT_EQ(zo_material3d_iscachedtexturememory() != 0, c.on);
        if (!c.directory) {
            EXPECT_STREQ(zo_material3d_getcachedtexturedirectory(), "before");
            EXPECT_EQ(zo_material3d_getcachedtexturedirectorymask(3), 1) << "masks untouched";
        } else {
            EXPECT_STREQ(zo_material3d_getcachedtexturedirectory(), c.directory);
            for (int32_t t = 0; t < 8; t++)
                EXPECT_EQ(zo_material3d_getcachedtexturedirectorymask(t), t % 3 == 0 ? 1 : 0)
                    << masks[t];
        }
    }
    // The cache settings live in the material module, which TearDown does not touch, so the test
    // resets them itself.
    zo_material3d_setcachedtexturememory(0);
    zo_material3d_setcachedtexturedirectory("");
}

// Any stable sort with a list's comparator gives the order update gives: the engine's
// insertion sort over a copy of the same actors agrees cell for cell.
TEST_F(BaseEditorUpdateTest, UpdateAgreesWithTheInsertionSortOfItsComparator)
{
    zo_base_insertmodel(base, "m");
    // The names form groups of equals with their x positions mixed: ant, Ant, ant at 1, 3, 6 and
    // Bee, bee, BEE at 0, 2, 5. The sorted x positions are 1, 3, 6, 7, 8, 0, 2, 5, 4, with aNt2
    // after its prefix ant, and b ahead of the bees.
    const char *names[] = {"Bee", "ant", "bee", "Ant", "cat", "BEE", "ant", "aNt2", "b"};
    int32_t k = 0;
    for (const char *n : names)
        zo_base_insertactor(base, n, 0, (float)k++, 0, 0, 0, 0, 0);
    // Copied before the update, so that both sorts start from the same stored order; with equal
    // names a different start could give a different result.
    std::vector<zo_tactor> copy(base->actor, base->actor + base->nbactor);
    zo_tactor spare;
    zo_array_sort((int32_t)copy.size(), copy.data(), (int32_t)sizeof(zo_tactor),
                  &zo_baseed_updateactorcb, &spare, nullptr);
    zo_baseed_update(base);
    for (int32_t i = 0; i < base->nbactor; i++) {
        EXPECT_STREQ(base->actor[i].name, copy[i].name) << i;
        // The name cannot tell the two "ant" records apart, but the position can: x 1 must come
        // before x 6.
        EXPECT_EQ(base->actor[i].firstposx, copy[i].firstposx) << i;
    }
}

} // namespace
