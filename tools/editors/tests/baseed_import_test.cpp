// The base editor's asset import from a scene of named helper objects, and the three
// optimisation commands with their dialogs answered by hooks.
#include "tools/editors/tests/baseed_dialogs.h"

#include <array>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/picture/zo_bitmap.h"

namespace
{

using namespace baseedtest;

// One imported object in short form. The name carries the kind of asset and the names or key
// number it is for, while the other values end up in the asset the import creates or updates.
struct Helper {
    const char *name;
    float x, y, z;
    float radius;
    int32_t r, g, b;
    std::vector<std::array<float, 3>> points; // relative to the object
};

// A scene of one object per helper; objects with a colour get one face of it.
zo_tscn3d *scene(const std::vector<Helper> &helpers)
{
    zo_tscn3d *s = zo_scn3d_new();
    for (const Helper &h : helpers) {
        const int32_t i = zo_scn3d_insertobj3d(s, h.name, h.x, h.y, h.z);
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(s, i);
        std::vector<std::array<float, 3>> points = h.points;
        // The face below uses points 0, 1 and 2, so shorter lists are filled up with the object's
        // own origin. For a box given as (0, 0, 0) and (2, 2, 2) the added point repeats a corner
        // and leaves the extent as it was.
        while (points.size() < 3)
            points.push_back({0.0f, 0.0f, 0.0f});
        for (const auto &p : points)
            zo_obj3d_insertpoint(o, p[0], p[1], p[2]);
        // Every object gets this face, and one with the colour 0, 0, 0 simply gets a black one.
        zo_obj3d_insertface(o, 0, 1, 2);
        zo_obj3d_setfacecolor(o, 0, 0, 255, h.r, h.g, h.b);
        // The radius is written last, so the helper's value stands whatever the insertions above
        // did to it.
        o->radius = h.radius;
    }
    return s;
}

// The comparison is exact. That works here because the expected coordinates are small whole
// numbers, which a float holds without rounding.
void expectpos(float x, float y, float z, float ex, float ey, float ez, const std::string &what)
{
    EXPECT_EQ(x, ex) << what;
    EXPECT_EQ(y, ey) << what;
    EXPECT_EQ(z, ez) << what;
}

// Each test starts with a model "tree" at index 0 and a path "route" of one key, so the import
// meets assets it can bind to or extend as well as names that are new.
class BaseEditorImportTest : public BaseEditorCommandTest
{
protected:
    zo_tbase *base = nullptr;
    void SetUp() override
    {
        BaseEditorCommandTest::SetUp();
        base = zo_baseed_newbase(nullptr);
        zo_base_insertmodel(base, "tree");
        zo_tpath *route = zo_path_new();
        zo_path_setname(route, "route");
        zo_path_insertkey(route, 0);
        // These values differ from those in the imported objects, so a key 0 overwritten by the
        // import would show.
        zo_path_setkey(route, 0, 7, 7, 7, 1, 2, 3);
        zo_base_insertpath(base, route);
    }
    void TearDown() override
    {
        zo_base_free(base);
        BaseEditorCommandTest::TearDown();
    }
};

TEST_F(BaseEditorImportTest, NamedHelpersBecomeTheBasesAssets)
{
    // Repeated names differ in case or values, so the result tells which object won. Two actors
    // are given, but the base has only the model "tree", and "nomodel" therefore yields no actor.
    // "plain" has no known prefix and adds neither a light nor an actor.
    zo_tscn3d *s = scene({
        {"LIGHT_lamp", 1, 2, 3, 10, 200, 100, 50, {}},
        {"light_lamp", 4, 5, 6, 20, 10, 20, 30, {}},
        {"light_ambient", 7, 8, 9, 30, 1, 2, 3, {}},
        {"actor-tree01-tree", 11, 12, 13, 1, 0, 0, 0, {}},
        {"actor-ghost-nomodel", 1, 1, 1, 1, 0, 0, 0, {}},
        {"path-route-3", 21, 22, 23, 1, 0, 0, 0, {}},
        {"pathfind-net-door", 31, 32, 33, 4, 0, 0, 0, {}},
        {"PATHFIND-net-door", 34, 35, 36, 5, 0, 0, 0, {}},
        {"eventbox_door", 0, 0, 0, 1, 0, 0, 0, {{0, 0, 0}, {10, 20, 30}, {5, 5, 5}}},
        {"path-x-2000000000", 1, 1, 1, 1, 0, 0, 0, {}},
        {"plain", 1, 1, 1, 1, 0, 0, 0, {}},
    });
    zo_baseed_importassetfromscn3d(base, s);
    EXPECT_TRUE(g.asked.empty()) << "a given scene asks nothing";

    // lights: the first creates lamp, the second (case ignored) updates it
    ASSERT_EQ(zo_base_getnblight(base), 2);
    zo_tlight *lamp = zo_base_getnamedlight(base, "lamp");
    ASSERT_NE(lamp, nullptr);
    float x, y, z;
    zo_light_getfirstpos(lamp, &x, &y, &z);
    expectpos(x, y, z, 4, 5, 6, "lamp");
    EXPECT_EQ(zo_light_getradius(lamp), 20.0f);
    int32_t r, gr, b;
    zo_light_getcolor(lamp, &r, &gr, &b);
    // Packing the three channels into one number checks them in a single comparison: 10, 20, 30
    // gives 660510.
    EXPECT_EQ(r * 65536 + gr * 256 + b, 10 * 65536 + 20 * 256 + 30);
    EXPECT_EQ(zo_light_isactor(lamp), 1);
    EXPECT_EQ(zo_light_isambient(lamp), 0);
    zo_tlight *ambient = zo_base_getnamedlight(base, "ambient");
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(zo_light_isambient(ambient), 1);
    EXPECT_EQ(zo_light_isactor(ambient), 1);

    // actors: bound to an existing model only
    ASSERT_EQ(zo_base_getnbactor(base), 1);
    zo_tactor *tree = zo_base_getnamedactor(base, "tree01");
    ASSERT_NE(tree, nullptr);
    zo_actor_getfirstpos(tree, &x, &y, &z);
    expectpos(x, y, z, 11, 12, 13, "tree01");
    EXPECT_EQ(zo_actor_getmodelindex(tree), 0);

    // path route of one key: keys appended up to 3, key 3 at the object
    zo_tpath *route = zo_base_getnamedpath(base, "route");
    // The route had key 0 only, so reaching key 3 means inserting keys 1, 2 and 3, which makes
    // four.
    ASSERT_EQ(zo_path_getnbkey(route), 4);
    int32_t a0, a1, a2;
    zo_path_getkey(route, 3, &x, &y, &z, &a0, &a1, &a2);
    expectpos(x, y, z, 21, 22, 23, "key 3");
    // The bitwise or is zero only when all three angles are zero.
    EXPECT_EQ(a0 | a1 | a2, 0);
    zo_path_getkey(route, 0, &x, &y, &z, &a0, &a1, &a2);
    expectpos(x, y, z, 7, 7, 7, "key 0 untouched");
    // a key index past 65535 adds nothing
    zo_tpath *far = zo_base_getnamedpath(base, "x");
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(zo_path_getnbkey(far), 0);

    // two objects for one node: one node, the later values
    zo_tpathfind *net = zo_base_getnamedpathfind(base, "net");
    ASSERT_NE(net, nullptr);
    ASSERT_EQ(zo_pathfind_getnbnode(net), 1);
    EXPECT_STREQ(zo_pathfind_getnodename(net, 0), "door");
    zo_pathfind_getnodepos(net, 0, &x, &y, &z);
    expectpos(x, y, z, 34, 35, 36, "node");
    EXPECT_EQ(zo_pathfind_getnoderadius(net, 0), 5.0f);

    // event box over (0, 0, 0) .. (10, 20, 30)
    zo_teventbox *door = zo_base_getnamedeventbox(base, "door");
    ASSERT_NE(door, nullptr);
    zo_eventbox_getfirstpos(door, &x, &y, &z);
    expectpos(x, y, z, 5, 10, 15, "centre");
    zo_eventbox_getsize(door, &x, &y, &z);
    expectpos(x, y, z, 5, 10, 15, "half size");
}

TEST_F(BaseEditorImportTest, ASecondImportUpdatesInPlace)
{
    zo_baseed_importassetfromscn3d(
        base, scene({{"actor-tree01-tree", 1, 1, 1, 1, 0, 0, 0, {}},
                     {"eventbox_door", 0, 0, 0, 1, 0, 0, 0, {{0, 0, 0}, {2, 2, 2}}},
                     {"light_ambient", 1, 1, 1, 1, 0, 0, 0, {}}}));
    zo_tlight *ambient = zo_base_getnamedlight(base, "ambient");
    // The role is taken away by hand between the imports, so the second one would be caught if it
    // set the role again from the name "light_ambient".
    zo_light_unsetambient(ambient);
    zo_baseed_importassetfromscn3d(
        base, scene({{"actor-tree01-tree", 5, 6, 7, 1, 0, 0, 0, {}},
                     {"eventbox_door", 10, 0, 0, 1, 0, 0, 0, {{0, 0, 0}, {4, 4, 4}}},
                     {"light_ambient", 2, 2, 2, 9, 0, 0, 0, {}}}));
    EXPECT_EQ(zo_base_getnbactor(base), 1);
    EXPECT_EQ(zo_base_getnbeventbox(base), 1);
    EXPECT_EQ(zo_base_getnblight(base), 1);
    float x, y, z;
    zo_actor_getfirstpos(zo_base_getnamedactor(base, "tree01"), &x, &y, &z);
    expectpos(x, y, z, 5, 6, 7, "moved actor");
    zo_eventbox_getfirstpos(zo_base_getnamedeventbox(base, "door"), &x, &y, &z);
    // The points count relative to their object: x is 10 plus the middle of 0 .. 4, which gives
    // 12, while y and z give 2.
    expectpos(x, y, z, 12, 2, 2, "moved box");
    EXPECT_EQ(zo_light_isambient(ambient), 0) << "an existing light keeps its roles";
    EXPECT_EQ(zo_light_getradius(ambient), 9.0f);
}

TEST_F(BaseEditorImportTest, WithoutAGivenSceneItAsks)
{
    // One answer is queued for two calls. The first gets a file that does not exist, the second
    // finds no answer left and counts as cancelled, and neither adds anything.
    g.files = {"missing.scn"};
    zo_baseed_importassetfromscn3d(base, nullptr);
    zo_baseed_importassetfromscn3d(base, nullptr);
    EXPECT_EQ(titles(),
              (std::vector<std::string>{"Select scene to import", "Select scene to import"}));
    EXPECT_EQ(g.asked[0].filter, "scn");
    EXPECT_EQ(zo_base_getnblight(base) + zo_base_getnbactor(base), 0);
}

TEST_F(BaseEditorImportTest, OptimisationDialogs)
{
    // animations: 6 in 2 .. 65536
    EXPECT_EQ(zo_baseed_optimizeanim(base), 0);
    ASSERT_EQ(g.asked.size(), 1u);
    EXPECT_EQ(g.asked[0].title, "Minimun frames to optimize");
    EXPECT_EQ(g.asked[0].entries, (std::vector<std::string>{"6", "2", "65536"}));

    // textures: entry 5 limits to 64, then 256 colours in 2 .. 256
    zo_base_insertbitmap(base, zo_bitmap_create("big", 256, 256, 32));
    // A fresh Dialogs drops both the recorded questions and any answers left over, so asked[0]
    // below is the first question of this part.
    g = Dialogs{};
    EXPECT_EQ(zo_baseed_optimizetexture(base), -1) << "cancelled";
    EXPECT_EQ(zo_bitmap_getsizex(zo_base_getindexedbitmap(base, 0)), 256);
    std::vector<std::string> sizes;
    // Halving from 2048 down to 8 gives nine rows, and row 5 is 2048 >> 5 = 64, the size expected
    // after the pick.
    for (int32_t s = 2048; s >= 8; s >>= 1)
        sizes.push_back("Texture size optimization = " + std::to_string(s));
    EXPECT_EQ(g.asked[0].title, "Select texture size limit");
    EXPECT_EQ(g.asked[0].entries, sizes);
    EXPECT_EQ(g.asked[0].flags, 0) << "unsorted";
    g.selects = {5};
    EXPECT_EQ(zo_baseed_optimizetexture(base), 0);
    EXPECT_EQ(g.asked.back().title, "Number of colors");
    EXPECT_EQ(g.asked.back().entries, (std::vector<std::string>{"256", "2", "256"}));
    EXPECT_EQ(zo_bitmap_getsizex(zo_base_getindexedbitmap(base, 0)), 64);

    // geometry kinds in their index order
    g = Dialogs{};
    // Without a queued row the list counts as cancelled and the command returns -1. Row 3, queued
    // next, is the triangle strip and returns 0.
    EXPECT_EQ(zo_baseed_generategeom(base), -1);
    EXPECT_EQ(g.asked[0].entries,
              (std::vector<std::string>{"None", "Triangle list", "Triangle fan", "Triangle strip",
                                        "Triangle fan and strip"}));
    g.lists = {3};
    EXPECT_EQ(zo_baseed_generategeom(base), 0);

    // A null base returns 0, which keeps it apart from the -1 of a cancelled dialog.
    for (auto op : {&zo_baseed_optimizeanim, &zo_baseed_optimizetexture, &zo_baseed_generategeom})
        EXPECT_EQ(op(nullptr), 0);
}

} // namespace
