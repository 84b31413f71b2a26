// World editing: sector deletion and lookups, the material list, portals, occluders
// and the user data.
#include "engine/3d/world/tests/world_fixture.h"

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"

using namespace scenetest;
using namespace worldtest;

namespace
{

// Each test edits a zeroed world through the zo_world3d calls, then checks the counts, indices and
// pointers that come back. SetUp allocates the world and TearDown frees it, so a test that frees
// it early must null the pointer. chain() and material() build the input. The release counter is
// static and outlives each test, so a test sets it to 0 just before the step it measures.
class World3dEditTest : public SceneTest
{
protected:
    zo_tworld3d *world = nullptr;
    static int32_t released;
    // Static so that it fits a plain callback pointer; it ignores its argument and can only reach
    // static state.
    static void countrelease(void *) { released++; }

    void SetUp() override
    {
        SceneTest::SetUp();
        world =
            (zo_tworld3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tworld3d), "test", __LINE__);
    }
    void TearDown() override
    {
        zo_world3d_free(world);
        SceneTest::TearDown();
    }

    // Three sectors in a row, each with one portal to each neighbour.
    void chain()
    {
        // The same string names a sector's scene and its picture, so a material looked up as "s2"
        // is the one sector 2 brought in.
        const char *names[] = {"s0", "s1", "s2"};
        for (int32_t k = 0; k < 3; k++) {
            zo_tscn3d *s = zo_scn3d_new();
            zo_scn3d_setname(s, names[k]);
            zo_scn3d_insertmaterial3d(s, picture(names[k], 4, 4, 16), 1);
            addobject(s, "door", {flat(0, 0, 0)});
            zo_world3d_insertsector(world, s);
        }
        // Portals need a second pass: they hold sector indices, and s refers into an array that no
        // longer grows here.
        for (int32_t k = 0; k < 3; k++) {
            zo_tworld3dsector &s = world->sector[k];
            // Sector 0 links to 1, sector 1 to 0 then 2, and sector 2 to 1; the range test drops
            // -1 and 3.
            for (int32_t n : {k - 1, k + 1})
                if (n >= 0 && n < 3) {
                    auto *p = (zo_tworld3dportal *)zo_array_insertcelldebug(
                        &s.nbportal, (void **)&s.portal, sizeof(zo_tworld3dportal), s.nbportal,
                        "test", __LINE__);
                    *p = {0, n, 0};
                }
        }
        world->sector[1].occluder =
            zo_xarray_newarraydebug(sizeof(zo_tworld3doccluder), "test", __LINE__);
        auto *o = (zo_tworld3doccluder *)zo_xarray_insertcellenddebug(world->sector[1].occluder,
                                                                      "test", __LINE__);
        *o = {ZO_WORLD3D_OCCLUDERBOX, 1, 2, 3, 3, 1, 2, 2};
    }

    zo_tmaterial3d *material(const char *name)
    {
        auto *m = (zo_tmaterial3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tmaterial3d), "test",
                                                           __LINE__);
        m->bitmap = picture(name, 4, 4, 16);
        return m;
    }
};

int32_t World3dEditTest::released = 0;

} // namespace

TEST_F(World3dEditTest, DeletingAMiddleSectorLeavesTheOthersWithoutPortals)
{
    chain();
    EXPECT_EQ(zo_world3d_getnboccluder(world, 1), 1);
    EXPECT_EQ(zo_world3d_getoccludertype(world, 1, 0), ZO_WORLD3D_OCCLUDERBOX);
    float x, y, z;
    zo_world3d_getoccluderpos(world, 1, 0, &x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{1, 2, 3}));
    // Index 1 is past the only occluder: the outputs are overwritten with zeros instead of keeping
    // 1, 2, 3.
    zo_world3d_getoccluderpos(world, 1, 1, &x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{0, 0, 0}));
    EXPECT_STREQ(zo_world3d_getportalname(world, 1, 1), "door");
    EXPECT_EQ(zo_world3d_getportalname(world, 1, 2), nullptr);

    // s2 moves from index 2 to 1. Its own portal led to 1, which would now mean itself, so portals
    // to the deleted sector must go.
    zo_world3d_deletesector(world, 1);
    ASSERT_EQ(zo_world3d_getnbsector(world), 2);
    EXPECT_EQ(zo_world3d_getnbportal(world, 0), 0);
    EXPECT_EQ(zo_world3d_getnbportal(world, 1), 0);
    EXPECT_STREQ(zo_world3d_getsectorscn3d(zo_world3d_getindexedsector(world, 1))->name, "s2");
    // Names match without regard to case.
    EXPECT_EQ(zo_world3d_getnamedsector(world, "S2"), &world->sector[1]);
    EXPECT_EQ(zo_world3d_getnamedsector(world, "s1"), nullptr);
    EXPECT_EQ(zo_world3d_getnbmaterial3d(world), 3) << "the pictures stay the world's";
    EXPECT_EQ(world->sector[1].scene->material[0].bitmap,
              zo_world3d_getnamedmaterial3d(world, "s2")->bitmap);
    // With two sectors left, 2 and -1 lie just outside the valid range and change nothing.
    zo_world3d_deletesector(world, 2);
    zo_world3d_deletesector(world, -1);
    EXPECT_EQ(zo_world3d_getnbsector(world), 2);

    zo_tworld3dsector other{};
    // A sector outside the world also gives 0, the index of the first sector.
    EXPECT_EQ(zo_world3d_getsectorindex(world, &other), 0);
    EXPECT_EQ(zo_world3d_getsectorindex(world, &world->sector[1]), 1);
}

TEST_F(World3dEditTest, AMaterialOfAKnownPictureReplacesItsEntry)
{
    const char *names[] = {"a", "b", "c", "d"};
    for (int32_t k = 0; k < 4; k++)
        EXPECT_EQ(zo_world3d_insertmaterial3d(world, material(names[k])), k);
    // Every entry gets the callback, so the count shows how far the insertion searched: a, b and c
    // make 3, and d is not reached.
    for (int32_t k = 0; k < 4; k++) {
        world->material[k].parent = this;
        world->material[k].callback = countrelease;
    }
    released = 0;
    zo_tmaterial3d *m = material("C");
    // Kept beforehand, because m is handed over to the world by the insertion.
    zo_tbitmap *p = m->bitmap;
    EXPECT_EQ(zo_world3d_insertmaterial3d(world, m), 2);
    EXPECT_EQ(zo_world3d_getnbmaterial3d(world), 4);
    EXPECT_EQ(released, 3) << "the entries examined let their wrappers go";
    // The new picture takes over slot 2, so the other materials keep their indices.
    EXPECT_EQ(world->material[2].bitmap, p);
    EXPECT_EQ(zo_world3d_getmaterial3dindex(world, zo_world3d_getnamedmaterial3d(world, "c")), 2);
    EXPECT_EQ(zo_world3d_getindexedmaterial3d(world, 4), nullptr);
    EXPECT_EQ(zo_world3d_insertmaterial3d(world, nullptr), 0);
}

TEST_F(World3dEditTest, UserDataBelongsToTheWorld)
{
    // The block comes from the engine's allocator because the world takes ownership and frees it.
    void *first = zo_mem_allocdebug(16, "test", __LINE__);
    zo_world3d_setuserdata(world, 16, first);
    void *second = zo_mem_allocdebug(8, "test", __LINE__);
    zo_world3d_setuserdata(world, 8, second); // the first block goes: no leak at the end
    int32_t size = 0;
    void *block = nullptr;
    zo_world3d_getuserdata(world, &size, &block);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(block, second);
    zo_world3d_setuserptr(world, this);
    EXPECT_EQ(zo_world3d_getuserptr(world), this);
    zo_str_copy(world->name, "w");
    EXPECT_STREQ(zo_world3d_getname(world), "w");
    EXPECT_EQ(zo_world3d_setparentclass(world, this, countrelease), world);
    EXPECT_EQ(zo_world3d_getparentclass(world), this);
    released = 0;
    zo_world3d_free(world);
    // Keeps TearDown from freeing the same world again.
    world = nullptr;
    EXPECT_EQ(released, 1) << "the wrapper is told when the world goes";
}
