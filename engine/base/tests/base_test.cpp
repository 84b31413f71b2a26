// Bases: the level file written and read back, older layouts from a test-side writer,
// damaged chunks, checking, naming and merging.
#include "engine/base/tests/world_fixture.h"

#include "engine/3d/scene/tests/scene_build.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_filechunckfile.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_mem.h"

namespace
{

bytes g_user; // what the raw writer puts into USER

// The save callback receives only the world and the file handle, so the bytes to write have to
// reach it through g_user. An empty g_user writes nothing at all.
int32_t rawwriter(zo_tworld3d *, int32_t file)
{
    if (!g_user.empty())
        zo_filechunck_write(file, g_user.data(), (int32_t)g_user.size());
    return 0;
}

class BaseTest : public WorldTest
{
protected:
    // g_user lives at file scope and outlasts the fixture object, so it is emptied here; otherwise
    // a later test that saves with rawwriter could start with the bytes of the one before.
    void TearDown() override
    {
        g_user.clear();
        WorldTest::TearDown();
    }

    // A world file whose USER chunk holds exactly these bytes.
    static void writeworld(const char *name, const bytes &user)
    {
        zo_tworld3d *w = zo_world3d_createemptyworld3d();
        // The bytes must be in place before the save, because rawwriter reads them while
        // zo_world3d_save runs. They stay there until the next writeworld or TearDown. A failed
        // ASSERT in here ends only this helper, not the test that called it.
        g_user = user;
        ASSERT_EQ(zo_world3d_save(w, name, rawwriter), 0);
        zo_world3d_free(w);
    }

    // The form in which the newer layouts hold a name. The tests for older versions use fixedname
    // or fixed instead, and mixing the two up gives a chunk of the wrong shape for its version.
    static bytes packed(const char *text) { return scenetest::packedstring(text); }

    // A named fixed-512 sub-chunk of another tag than NAME.
    static bytes fixed(const char *tag, const char *text)
    {
        // fixedname already yields a complete chunk, tag and size included. Overwriting the first
        // four bytes changes the tag alone, so the size and the padded text remain valid.
        bytes b = fixedname(text);
        std::memcpy(b.data(), tag, 4);
        return b;
    }

    // The bytes of a field whose first key is named key, stored under tag.
    bytes fieldchunk(const char *tag, const char *key)
    {
        // The real field writer produces the bytes: the field is saved to a scratch file, read
        // back and given the wanted tag. The second key, other, lets a test see that only the
        // special key is treated differently on reading.
        zo_tfield *f = zo_field_new();
        zo_field_insertkey(f, key, "7", "");
        zo_field_insertkey(f, "other", "x", "");
        // The save callback takes the object as a void pointer, so the lambda captures nothing and
        // casts it back. It returns 0 itself because the result of zo_field_savechunck is not
        // passed on.
        zo_filechunck_savefile("field.tmp", f, [](void *x, int32_t file) {
            zo_field_savechunck((zo_tfield *)x, file);
            return 0;
        });
        zo_field_free(f);
        bytes b = written("field.tmp");
        // Only the four tag bytes change. The size that follows them still describes the same
        // payload.
        std::memcpy(b.data(), tag, 4);
        return b;
    }

    // Builds a base with at least one entry in each table the round trip compares. Some values are
    // set and others deliberately left at their defaults, so that both kinds are checked. The
    // caller owns the result and frees it with zo_base_free.
    static zo_tbase *sample()
    {
        zo_tbase *base = zo_base_new();
        zo_base_setname(base, "garden");
        zo_base_setfield(base, keys());
        // The order of the two models matters: the actors below refer to them by index, 0 for tree
        // and 1 for frog, and the merge test counts on the same positions.
        zo_base_insertmodel(base, "tree");
        zo_base_insertmodel(base, "frog");
        base->model[1].flag = ZO_MODEL_DYNAMICCOLLISION;
        base->model[1].colcylinderradius = 2.5f;
        zo_base_insertactor(base, "oak", 0, 1.0f, 2.0f, 3.0f, 10, 20, 30);
        zo_base_insertactor(base, "hopper", 1, -4.0f, 0.5f, 8.0f, 0, 4096, 0);
        zo_base_insertactor(base, "croaker", 1, 0.0f, 0.0f, 0.0f, 1, 2, 3);
        zo_actor_setclassname(&base->actor[1], "frogclass");
        base->actor[2].field = keys();
        zo_base_insertlight(base, "sun");
        zo_base_insertlight(base, "lamp");
        zo_light_setfirstpos(&base->light[1], 5.0f, 6.0f, 7.0f);
        // 300 and -1 do not fit in a byte, so getting them back unchanged shows that the light's
        // colour is neither clamped nor narrowed in the file.
        zo_light_setcolor(&base->light[1], 300, 20, -1);
        base->light[1].flags = ZO_LIGHT_SHADOW;
        base->light[1].radius = 64.0f;
        base->light[0].field = keys();
        zo_base_insertshadow(base, "hall", "floor");
        // Same sector as the first shadow but an empty object name. This checks that an empty name
        // survives the file, and gives MergeAddsByName two shadows that differ only by object.
        zo_base_insertshadow(base, "hall", "");
        zo_base_setshadowmaterialname(base, 0, "dark");
        zo_base_setshadowrender(base, 0, 19);
        zo_base_setshadowpos(base, 1, 1.0f, 2.0f, 3.0f);
        zo_base_setshadowang(base, 1, 100, 200, 300);
        zo_base_setshadowcolor(base, 1, 255, 1, 2, 3);
        // Only the second distance is set. The first keeps its default of 512, which the round
        // trip then expects to read back.
        zo_base_setshadowdistancelod2(base, 1, 2000.0f);
        zo_base_insertbitmap(base, picture("leaf", 4, 4, 32));
        zo_tpath *path = zo_path_new();
        zo_path_setname(path, "route");
        zo_path_insertkey(path, 0);
        zo_path_setkey(path, 0, 1.0f, 2.0f, 3.0f, 4, 5, 6);
        zo_base_insertpath(base, path);
        zo_tpathfind *graph = zo_pathfind_new();
        zo_pathfind_setname(graph, "maze");
        zo_pathfind_insertnode(graph);
        zo_base_insertpathfind(base, graph);
        for (const char *name : {"gate", "pond"}) {
            zo_teventbox *box = zo_eventbox_new();
            zo_eventbox_setname(box, name);
            zo_base_inserteventbox(base, box);
        }
        // The package comes from the engine's own allocator and is handed to the base, so it is
        // not freed here. Its size of 5 is not a multiple of four, which makes the test cover an
        // odd length too.
        auto *package = (uint8_t *)zo_mem_allocdebug(5, "test", 1);
        std::memcpy(package, "\x01\x02\x03\x04\x05", 5);
        zo_base_setvuz(base, 5, package);
        return base;
    }
};

// Compares the loaded base with its source table by table, then saves the loaded one and compares
// the two files. The count of a table is asserted before its entries are indexed, so a short table
// ends the test instead of reading past its end.
TEST_F(BaseTest, SavedBaseReadsBackEqual)
{
    zo_tbase *base = sample();
    ASSERT_EQ(zo_base_save(base, "garden.wld"), 0);
    // The heap in use is noted after the save and before the load, so the comparison that follows
    // concerns the load alone.
    void *heap = zo_lowmem_getprimaryheap();
    zo_tbase *back = zo_base_load("garden.wld");
    EXPECT_EQ(zo_lowmem_getprimaryheap(), heap) << "the heap in use comes back";
    ASSERT_NE(back, nullptr);
    // The world's user pointer has to lead to the newly loaded base, since code that holds only
    // the world finds the base through it.
    EXPECT_EQ(zo_world3d_getuserptr(back->world), back);

    EXPECT_STREQ(back->name, "garden");
    expectkeys(back->field, "base field");
    ASSERT_EQ(back->nbmodel, 2);
    EXPECT_STREQ(back->model[0].name, "tree");
    EXPECT_STREQ(back->model[1].name, "frog");
    EXPECT_EQ(back->model[1].flag, ZO_MODEL_DYNAMICCOLLISION);
    EXPECT_EQ(back->model[1].colcylinderradius, 2.5f);

    ASSERT_EQ(back->nbactor, 3);
    for (int32_t i = 0; i < 3; i++) {
        const zo_tactor &a = back->actor[i], &o = base->actor[i];
        EXPECT_STREQ(a.name, o.name);
        EXPECT_STREQ(a.classname, o.classname);
        EXPECT_EQ(a.modelindex, o.modelindex);
        // The model pointer must be rebuilt from the index and point into the loaded base's own
        // table. A pointer carried over from the source would compare unequal here.
        EXPECT_EQ(a.model, &back->model[a.modelindex]) << a.name;
        EXPECT_EQ(a.firstposx, o.firstposx);
        EXPECT_EQ(a.firstposy, o.firstposy);
        EXPECT_EQ(a.firstposz, o.firstposz);
        EXPECT_EQ(a.firstangx, o.firstangx);
        EXPECT_EQ(a.firstangy, o.firstangy);
        EXPECT_EQ(a.firstangz, o.firstangz);
    }
    // Actor 0 was given no field, so null has to come back, not an empty field object.
    EXPECT_EQ(back->actor[0].field, nullptr);
    expectkeys(back->actor[2].field, "actor field");

    ASSERT_EQ(back->nblight, 2);
    EXPECT_STREQ(back->light[1].name, "lamp");
    EXPECT_EQ(back->light[1].flags, ZO_LIGHT_SHADOW);
    EXPECT_EQ(back->light[1].firstposy, 6.0f);
    EXPECT_EQ(back->light[1].radius, 64.0f);
    EXPECT_EQ(back->light[1].r, 300);
    EXPECT_EQ(back->light[1].b, -1);
    // sample() never sets the radius of the first light; 1000 is the default it got on insertion,
    // and the file has to preserve it.
    EXPECT_EQ(back->light[0].radius, 1000.0f);
    expectkeys(back->light[0].field, "light field");

    ASSERT_EQ(back->nbshadow, 2);
    EXPECT_STREQ(back->shadow[0].materialname, "dark");
    EXPECT_EQ(back->shadow[0].render, 19);
    EXPECT_STREQ(back->shadow[1].sectorname, "hall");
    EXPECT_STREQ(back->shadow[1].objectname, "");
    EXPECT_EQ(back->shadow[1].posz, 3.0f);
    EXPECT_EQ(back->shadow[1].angz, 300);
    EXPECT_EQ(back->shadow[1].color[3], 3);
    EXPECT_EQ(back->shadow[1].distancelod1, 512.0f);
    EXPECT_EQ(back->shadow[1].distancelod2, 2000.0f);
    EXPECT_EQ(back->shadow[1].precision, 0.0f) << "the precision is not stored";

    ASSERT_EQ(back->nbbitmap, 1);
    // The bitmap was stored as leaf, so finding it as LEAF shows that the lookup ignores case.
    ASSERT_NE(zo_base_getnamedbitmap(back, "LEAF"), nullptr);
    EXPECT_EQ(pixels(zo_base_getindexedbitmap(back, 0)), pixels(zo_base_getindexedbitmap(base, 0)));
    ASSERT_EQ(back->nbpath, 1);
    EXPECT_STREQ(zo_path_getname(back->path[0]), "route");
    EXPECT_EQ(zo_path_getnbkey(back->path[0]), 1);
    ASSERT_EQ(back->nbpathfind, 1);
    EXPECT_STREQ(zo_pathfind_getname(back->pathfind[0]), "maze");
    EXPECT_EQ(zo_pathfind_getnbnode(back->pathfind[0]), 1);
    ASSERT_EQ(zo_base_getnbeventbox(back), 2);
    EXPECT_STREQ(zo_eventbox_getname(zo_base_getindexedeventbox(back, 1)), "pond");
    ASSERT_EQ(back->vuzsize, 5);
    EXPECT_EQ(std::memcmp(back->vuz, "\x01\x02\x03\x04\x05", 5), 0);

    // written again, the file is the same byte for byte
    ASSERT_EQ(zo_base_save(back, "again.wld"), 0);
    // Comparing the files covers values that are not checked one by one above: whatever the load
    // lost or altered and the save writes would show up as a difference here.
    EXPECT_EQ(written("again.wld"), written("garden.wld"));
    zo_base_free(back);
    zo_base_free(base);
}

// A base without any content. The optional parts must be left out of the file and come back as
// null pointers, not as empty objects.
TEST_F(BaseTest, EmptyPackageWritesNoVubxAndNullFieldsStayNull)
{
    zo_tbase *base = zo_base_new();
    ASSERT_EQ(zo_base_save(base, "bare.wld"), 0);
    const bytes file = written("bare.wld");
    // Searches the raw file for the four tag bytes. Reaching the end means that no chunk was
    // written for a package of size zero.
    EXPECT_EQ(std::search(file.begin(), file.end(), "VUBX", "VUBX" + 4), file.end());
    zo_tbase *back = zo_base_load("bare.wld");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->field, nullptr);
    EXPECT_EQ(back->vuz, nullptr);
    // One sum stands for four checks: counts are not negative, so a total of 0 means that the four
    // tables are empty.
    EXPECT_EQ(back->nbmodel + back->nbactor + back->nblight + back->nbshadow, 0);
    zo_base_free(back);
    zo_base_free(base);
}

TEST_F(BaseTest, MissingModelsAreWarnedAndSkipped)
{
    // The smallest model entry used for version 6400: a packed name and an empty group animation
    // list.
    const bytes model = chunk("MDEL", join({chunk("NAME", packed("m")), chunk("GANI", ints({0}))}));
    // two models counted, one held; then a base without any MDEL
    for (const bytes &models : {chunk("MDEL", join({ints({2}), model, ints({0, 0})})), bytes()}) {
        // In the first pass the table claims 2 models, and two zero ints stand where the second
        // would begin, so one model is kept. In the second pass models is empty and adds no bytes,
        // so the base has no MDEL chunk and ends up with 0 models.
        writeworld("few.wld", chunk("BASE", join({chunk("VERS", ints({6400})), models,
                                                  chunk("NAME", packed("few"))})));
        // The console keeps its lines from one pass to the next. Clearing it makes sure that the
        // warning found below comes from this load.
        console().clear();
        zo_tbase *base = zo_base_load("few.wld");
        ASSERT_NE(base, nullptr);
        // NAME follows the models in the chunk, so reading it correctly shows that the short table
        // did not upset the reading of what comes after.
        EXPECT_STREQ(base->name, "few");
        EXPECT_EQ(base->nbmodel, models.empty() ? 0 : 1);
        EXPECT_NE(std::find(console().begin(), console().end(),
                            "zo_base_loadchunk() warning: [MDEL] not found!"),
                  console().end());
        zo_base_free(base);
    }
}

// Three ways to have no base: a world with nothing in USER, a USER chunk holding some other tag,
// and a file that does not exist. Each gives null, and the second also has to restore the heap and
// report the absent BASE.
TEST_F(BaseTest, WorldWithoutBaseGivesNull)
{
    writeworld("plain.wld", {});
    EXPECT_EQ(zo_base_load("plain.wld"), nullptr);
    writeworld("other.wld", chunk("XXXX", value(1)));
    void *heap = zo_lowmem_getprimaryheap();
    EXPECT_EQ(zo_base_load("other.wld"), nullptr);
    EXPECT_EQ(zo_lowmem_getprimaryheap(), heap);
    EXPECT_NE(std::find(console().begin(), console().end(),
                        "zo_base_loadchunck() error: [BASE] not found!"),
              console().end());
    EXPECT_EQ(zo_base_load("missing.wld"), nullptr);
}

// The oldest layout: the outer tag is GAME, there is no VERS, names have a fixed length, and the
// entries of a table lie end to end without a chunk of their own, so the next name marks the next
// entry.
TEST_F(BaseTest, LayoutWithoutVersion)
{
    // rock carries flags and cylinder sizes while bush has only a name, so the optional chunks
    // must be assigned to the first model and not slip over to the second. Neither has a GANI,
    // which this layout accepts.
    const bytes models =
        chunk("MDEL", join({ints({2}), fixedname("rock"), chunk("FLAG", ints({0x09})),
                            chunk("CYLD", floats({5.0f, 7.0f})), fixedname("bush")}));
    // The MDEL inside an actor is not a table but the index of its model, here 1 for bush.
    const bytes actors =
        chunk("ACTR", join({ints({1}), fixedname("hero"), fixed("CLAS", "heroclass"),
                            chunk("MDEL", ints({1})), chunk("POS_", floats({1.0f, 2.0f, 3.0f})),
                            chunk("ANG_", ints({4, 5, 6})), fieldchunk("KINF", "GameEd_Field")}));
    // Items have a table of their own in this layout but are read into the actor table. With one
    // actor and one item the base ends up with 2 actors, and coin takes slot 1.
    const bytes items = chunk("ITEM", join({ints({1}), fixedname("coin"), fixed("CLAS", "money"),
                                            chunk("MDEL", ints({0}))}));
    const bytes lights =
        chunk("LIGH", join({ints({1}), fixedname("sun"), chunk("FLAG", ints({0x1D})),
                            chunk("RADS", floats({50.0f})), chunk("COLO", ints({1, 2, 3}))}));
    // The shadow has no REND and a single distance in ZLIM. The load therefore supplies the
    // default render value 2 and uses 300 for both distances.
    const bytes shadows =
        chunk("SHAD", join({ints({1}), fixed("SECT", "cave"), fixed("SOBJ", "rock"),
                            fixed("MATE", "soot"), chunk("ZLIM", floats({300.0f}))}));
    writeworld("old.wld", chunk("GAME", join({fixedname("oldlevel"), models, actors, items, lights,
                                              shadows})));
    console().clear();
    zo_tbase *base = zo_base_load("old.wld");
    ASSERT_NE(base, nullptr);
    EXPECT_NE(std::find(console().begin(), console().end(),
                        "zo_base_loadchunck() warning: obsolete version found, resave file!"),
              console().end());
    EXPECT_STREQ(base->name, "oldlevel");
    ASSERT_EQ(base->nbmodel, 2);
    EXPECT_STREQ(base->model[0].name, "rock");
    EXPECT_EQ(base->model[0].flag, 0x02) << "0x08 became 0x04, then shifted";
    // The low bit of the stored 0x09 turns into the light type, and the remaining 0x08 becomes the
    // flag 0x02 checked above.
    EXPECT_EQ(base->model[0].dynamiclighttype, 1);
    EXPECT_EQ(base->model[0].colcylinderradius, 5.0f);
    EXPECT_EQ(base->model[0].colcylindersize, 7.0f);
    EXPECT_STREQ(base->model[1].name, "bush");

    ASSERT_EQ(base->nbactor, 2) << "the item follows the actors";
    EXPECT_STREQ(base->actor[0].name, "hero");
    EXPECT_STREQ(base->actor[0].classname, "heroclass");
    EXPECT_EQ(base->actor[0].modelindex, 1);
    EXPECT_EQ(base->actor[0].firstposz, 3.0f);
    EXPECT_EQ(base->actor[0].firstangy, 5);
    ASSERT_NE(base->actor[0].field, nullptr);
    // The key was stored as GameEd_Field and is renamed on reading. Its value 7 and the
    // neighbouring key other come through untouched.
    EXPECT_STREQ(zo_field_getindexedkeyname(base->actor[0].field, 0), "baseed_field");
    EXPECT_STREQ(zo_field_getindexedkeyvalue(base->actor[0].field, 0), "7");
    EXPECT_STREQ(zo_field_getindexedkeyname(base->actor[0].field, 1), "other");
    EXPECT_STREQ(base->actor[1].name, "coin");
    EXPECT_STREQ(base->actor[1].classname, "money");

    ASSERT_EQ(base->nblight, 1);
    EXPECT_EQ(base->light[0].flags, 0x39) << "(0x1D & 1) | ((0x1D & 0x1C) << 1)";
    EXPECT_EQ(base->light[0].radius, 50.0f);
    EXPECT_EQ(base->light[0].b, 3);

    ASSERT_EQ(base->nbshadow, 1);
    EXPECT_STREQ(base->shadow[0].objectname, "rock");
    EXPECT_STREQ(base->shadow[0].materialname, "soot");
    EXPECT_EQ(base->shadow[0].render, 2) << "no REND";
    EXPECT_EQ(base->shadow[0].distancelod1, 300.0f);
    EXPECT_EQ(base->shadow[0].distancelod2, 300.0f);
    zo_base_free(base);
}

// Old flag words are converted differently depending on the version. The low bit moves out to the
// light type, and the rest is remapped and shifted down by one. For version 5700, 0x03 gives light
// type 1, and 0x02 turns into 0x04 and then 0x02.
TEST_F(BaseTest, OldModelFlagsAndGroupAnimations)
{
    struct Case {
        int32_t version, flag, stored, lighttype;
    } cases[] = {
        {5000, 0x09, 0x02, 1}, // 0x08 becomes 0x04
        {5000, 0x02, 0x00, 0}, // 0x02 only cleared
        {5700, 0x03, 0x02, 1}, // 0x02 becomes 0x04
        {5700, 0x08, 0x04, 0}, // 0x08 kept from 5633 on
    };
    for (const Case &c : cases) {
        const bytes name = fixedname("walk");
        // In these versions the group's name sits inside GANI as plain fixed-length text. Skipping
        // the 8 bytes of tag and size leaves just that text. The ints after it are the number of
        // animations, 2, and their indices, 3 and 4.
        const bytes gani =
            chunk("GANI", join({ints({1}), bytes(name.begin() + 8, name.end()), ints({2, 3, 4})}));
        const bytes base =
            chunk("BASE", join({chunk("VERS", ints({c.version})),
                                chunk("MDEL", join({ints({1}), fixedname("m"),
                                                    chunk("FLAG", ints({c.flag})), gani}))}));
        writeworld("flags.wld", base);
        zo_tbase *b = zo_base_load("flags.wld");
        ASSERT_NE(b, nullptr) << c.version;
        ASSERT_EQ(b->nbmodel, 1);
        EXPECT_EQ(b->model[0].flag, c.stored) << c.version << " " << c.flag;
        EXPECT_EQ(b->model[0].dynamiclighttype, c.lighttype) << c.version << " " << c.flag;
        // The group count is asserted first because the next two calls index group 0. Entry 1 of
        // that group is the second index, 4.
        ASSERT_EQ(zo_model_getnbgroupanim(&b->model[0]), 1);
        EXPECT_EQ(zo_model_getgroupanimnbanim(&b->model[0], 0), 2);
        EXPECT_EQ(zo_model_getgroupanimindexanim(&b->model[0], 0, 1), 4);
        zo_base_free(b);
    }
}

// Version 6000 has one distance per shadow, which serves for both fields; version 6400 has two of
// its own. The two files differ in their name format as well.
TEST_F(BaseTest, ShadowDistancesByVersion)
{
    const bytes at6000 = chunk(
        "BASE", join({chunk("VERS", ints({6000})),
                      chunk("SHAD", join({ints({1}), fixed("SECT", "s"), chunk("REND", ints({5})),
                                          chunk("ZLIM", floats({300.0f}))}))}));
    writeworld("z.wld", at6000);
    zo_tbase *b = zo_base_load("z.wld");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->nbshadow, 1);
    EXPECT_STREQ(b->shadow[0].sectorname, "s");
    EXPECT_EQ(b->shadow[0].render, 5);
    EXPECT_EQ(b->shadow[0].distancelod1, 300.0f);
    EXPECT_EQ(b->shadow[0].distancelod2, 300.0f);
    zo_base_free(b);

    // from 6227 on ZLIM is not read, DLOD is; names are packed; a chunk missing from
    // the last entry keeps its default
    const bytes at6400 = chunk(
        "BASE",
        join({chunk("VERS", ints({6400})),
              chunk("SHAD",
                    join({ints({2}), chunk("SECT", packed("a")), chunk("REND", ints({4})),
                          chunk("ZLIM", floats({300.0f})), chunk("DLOD", floats({1.0f, 2.0f})),
                          chunk("SECT", packed("b")), chunk("DLOD", floats({10.0f, 20.0f}))}))}));
    writeworld("d.wld", at6400);
    b = zo_base_load("d.wld");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->nbshadow, 2);
    EXPECT_STREQ(b->shadow[0].sectorname, "a");
    EXPECT_EQ(b->shadow[0].render, 4);
    EXPECT_EQ(b->shadow[0].distancelod1, 1.0f);
    EXPECT_EQ(b->shadow[0].distancelod2, 2.0f);
    EXPECT_STREQ(b->shadow[1].sectorname, "b");
    // The second shadow has no REND, so it must get the default 2. A 4 here would mean that the
    // value of the first shadow had leaked into the next entry.
    EXPECT_EQ(b->shadow[1].render, 2);
    EXPECT_EQ(b->shadow[1].distancelod2, 20.0f);
    zo_base_free(b);
}

// Each case follows good models and actors with one damaged chunk. The load must return null,
// print the message for that chunk, restore the heap and leave no file chunk open.
TEST_F(BaseTest, DamagedChunksGiveNullAndLeaveNothing)
{
    const bytes actor = join({chunk("NAME", packed("a")), chunk("MDEL", ints({0}))});
    const bytes model =
        chunk("MDEL",
              join({ints({1}),
                    chunk("MDEL", join({chunk("NAME", packed("m")), chunk("GANI", ints({0}))}))}));
    // The payloads cover a huge count, a negative one, a count cut to 2 of its 4 bytes, and tables
    // that promise more than they hold. The VUBX case, for example, announces 100 bytes but only 4
    // follow.
    struct Case {
        const char *what;
        bytes payload;
        const char *message;
    } cases[] = {
        {"actor count beyond the chunk", chunk("ACTR", join({ints({0x7FFFFFFF}), actor})),
         "zo_base_loadchunck() error: [ACTR] damaged!"},
        {"negative light count", chunk("LIGH", ints({-1})),
         "zo_base_loadchunck() error: [LIGH] damaged!"},
        {"count cut short", chunk("SHAD", bytes(2, 0)),
         "zo_base_loadchunck() error: [SHAD] damaged!"},
        {"package beyond the chunk", chunk("VUBX", ints({100, 1})),
         "zo_base_loadchunck() error: [VUBX] damaged!"},
        {"path count beyond the chunk", chunk("PT3D", ints({3})),
         "zo_base_loadchunck() error: [PT3D] damaged!"},
        {"event boxes beyond the chunk", chunk("EVTB", ints({1000})),
         "zo_base_loadchunck() error: [EVTB] damaged!"},
    };
    for (const Case &c : cases) {
        // models and actors (under an older tag, found when ACTR is absent) are read
        // first, so that something is made before the damage
        writeworld("bad.wld",
                   chunk("BASE", join({chunk("VERS", ints({6400})), model,
                                       chunk("CHRT", join({ints({1}), actor})), c.payload})));
        console().clear();
        // Taken before the load, because a load that fails halfway has to put back the heap that
        // was in use when it was called.
        void *heap = zo_lowmem_getprimaryheap();
        zo_tbase *base = zo_base_load("bad.wld");
        EXPECT_EQ(base, nullptr) << c.what;
        // When the load fails as expected, this passes null to zo_base_free, so the heap
        // comparison below covers that call as well.
        zo_base_free(base);
        EXPECT_EQ(zo_lowmem_getprimaryheap(), heap) << c.what;
        // Chunks are opened in a nested manner, and the damage is met several levels deep. A count
        // other than 0 would mean that the error path left some level open, which would disturb
        // the next file read.
        EXPECT_EQ(ptr_tfileglobal->nbfilechunck, 0) << c.what;
        EXPECT_NE(std::find(console().begin(), console().end(), c.message), console().end())
            << c.what;
    }
}

// At version 5000 a model needs both NAME and GANI. The first entry starts with FLAG and has no
// name; the second has a name but no GANI. Either one makes the whole load fail, with the open
// chunks closed again.
TEST_F(BaseTest, OldModelErrorsCloseTheirChunks)
{
    for (const bytes &entry :
         {chunk("FLAG", ints({1})), join({fixedname("m"), chunk("FLAG", ints({1}))})}) {
        writeworld("oldbad.wld", chunk("BASE", join({chunk("VERS", ints({5000})),
                                                     chunk("MDEL", join({ints({1}), entry})),
                                                     chunk("ACTR", ints({0}))})));
        console().clear();
        void *heap = zo_lowmem_getprimaryheap();
        EXPECT_EQ(zo_base_load("oldbad.wld"), nullptr);
        EXPECT_EQ(zo_lowmem_getprimaryheap(), heap);
        EXPECT_EQ(ptr_tfileglobal->nbfilechunck, 0);
        const bool noname =
            std::find(console().begin(), console().end(),
                      "zo_base_loadchunk() error: [NAME] not found in [MDEL]!") != console().end();
        const bool nogani =
            std::find(console().begin(), console().end(),
                      "zo_base_loadchunk() error: [GANI] not found in [MDEL]!") != console().end();
        // One of the two messages has to appear in each pass. The console was cleared before the
        // load, so a message from the previous pass cannot satisfy this.
        EXPECT_TRUE(noname || nogani);
    }
}

// An actor whose model index lies outside the model table is left out on reading with a warning,
// and the load still succeeds. The actors that remain close up without gaps.
TEST_F(BaseTest, ActorsOfMissingModelsAreDroppedOnReading)
{
    // Returns the bare sub-chunks of one actor, since in ACTR the entries follow one another
    // directly after the count.
    auto actor = [&](const char *name, int32_t model) {
        return join({chunk("NAME", packed(name)), chunk("MDEL", ints({model}))});
    };
    writeworld(
        "lost.wld",
        chunk(
            "BASE",
            join({chunk("VERS", ints({6400})),
                  chunk("MDEL", join({ints({1}), chunk("MDEL", join({chunk("NAME", packed("m")),
                                                                     chunk("GANI", ints({0}))}))})),
                  chunk("ACTR", join({ints({4}), actor("a", 0), actor("b", 5), actor("c", -1),
                                      actor("d", 0)}))})));
    console().clear();
    zo_tbase *base = zo_base_load("lost.wld");
    ASSERT_NE(base, nullptr);
    // With one model only index 0 is valid. b with 5 and c with -1 are dropped, and d moves from
    // the fourth place to slot 1.
    ASSERT_EQ(base->nbactor, 2);
    EXPECT_STREQ(base->actor[0].name, "a");
    EXPECT_STREQ(base->actor[1].name, "d");
    // d must point at its model even though it no longer sits in the slot where it was stored.
    EXPECT_EQ(base->actor[1].model, &base->model[0]);
    EXPECT_EQ(std::count_if(console().begin(), console().end(),
                            [](const std::string &l) { return l.find("has no model") != l.npos; }),
              2);
    zo_base_free(base);
}

// A table that counts more entries than it holds keeps its counted size with null in the missing
// slots. Lookups, merging, copying and saving then have to step over those nulls.
TEST_F(BaseTest, MissingEntriesLeaveEmptySlotsThatWalkersSkip)
{
    // a path and an event box chunk as their own writers make them
    zo_tpath *path = zo_path_new();
    zo_path_setname(path, "route");
    // Using the path's own writer keeps this test independent of how a path is laid out. The
    // file's bytes are later placed inside PT3D as they are.
    zo_filechunck_savefile("p.tmp", path,
                           [](void *x, int32_t f) { return zo_path_savechunck((zo_tpath *)x, f); });
    zo_path_free(path);
    zo_teventbox *box = zo_eventbox_new();
    zo_eventbox_setname(box, "gate");
    zo_filechunck_savefile("e.tmp", box, [](void *x, int32_t f) {
        return zo_eventbox_savechunck((zo_teventbox *)x, f);
    });
    zo_eventbox_free(box);
    // each table counts two entries but holds one
    writeworld(
        "holes.wld",
        chunk("BASE", join({chunk("VERS", ints({6400})),
                            chunk("PT3D", join({ints({2}), written("p.tmp"), ints({0, 0})})),
                            chunk("EVTB", join({ints({2}), written("e.tmp"), ints({0, 0})}))})));
    zo_tbase *base = zo_base_load("holes.wld");
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(zo_base_getnbpath(base), 2);
    EXPECT_EQ(zo_base_getindexedpath(base, 1), nullptr);
    // No path has this name, so the search must run over both slots, the empty one included, and
    // still return null.
    EXPECT_EQ(zo_base_getnamedpath(base, "nothing"), nullptr);
    ASSERT_EQ(zo_base_getnbeventbox(base), 2);
    EXPECT_EQ(zo_base_getindexedeventbox(base, 1), nullptr);
    EXPECT_NE(zo_base_getnamedeventbox(base, "GATE"), nullptr);

    zo_tbase *other = zo_base_new();
    zo_base_merge(other, base);
    // The source counts 2 paths, but only the slot that holds one is merged, so the target gets 1
    // and no hole.
    EXPECT_EQ(zo_base_getnbpath(other), 1);
    EXPECT_EQ(zo_base_getnbeventbox(other), 1);
    zo_base_copypath(base, 1); // an empty slot is not copied
    EXPECT_EQ(zo_base_getnbpath(base), 2);
    ASSERT_EQ(zo_base_save(base, "filled.wld"), 0);
    zo_tbase *back = zo_base_load("filled.wld");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(zo_base_getnbpath(back), 1) << "empty slots are not written";
    EXPECT_EQ(zo_base_getnbeventbox(back), 1);
    zo_base_free(back);
    zo_base_free(other);
    zo_base_free(base);
}

// zo_base_check gives empty names a placeholder and removes actors whose model index is outside
// the table. Of the four actors, the second and the fourth go, which leaves first in slot 0 and
// the unnamed one in slot 1.
TEST_F(BaseTest, CheckNamesAndDropsActors)
{
    zo_tbase *base = zo_base_new();
    zo_base_insertmodel(base, "one");
    zo_base_insertmodel(base, "");
    zo_base_insertactor(base, "first", 0, 0, 0, 0, 0, 0, 0);
    zo_base_insertactor(base, "second", 1, 0, 0, 0, 0, 0, 0);
    zo_base_insertactor(base, "", 1, 0, 0, 0, 0, 0, 0);
    // The bad index is written straight into the table after the insertion, so the actor enters
    // with a valid model and turns invalid only afterwards. The fourth actor gets its negative
    // index the same way.
    base->actor[1].modelindex = 5;
    zo_base_insertactor(base, "fourth", 0, 0, 0, 0, 0, 0, 0);
    base->actor[3].modelindex = -2;
    zo_base_check(base);
    EXPECT_STREQ(base->model[1].name, "Null_model");
    ASSERT_EQ(base->nbactor, 2);
    EXPECT_STREQ(base->actor[0].name, "first");
    EXPECT_STREQ(base->actor[1].name, "Null_actor");
    zo_base_free(base);
}

// The 600 characters are cut to 511, which with the terminating zero makes 512. A null base has no
// name and gives null back.
TEST_F(BaseTest, SetNameKeeps511Characters)
{
    zo_tbase *base = zo_base_new();
    const std::string longname(600, 'n');
    zo_base_setname(base, longname.c_str());
    EXPECT_EQ(std::strlen(zo_base_getname(base)), 511u);
    EXPECT_EQ(zo_base_getname(nullptr), nullptr);
    zo_base_free(base);
}

// Entries are matched by name without regard to case. What the target already has is kept, except
// that a bitmap of the same name is replaced, and what is new is added.
TEST_F(BaseTest, MergeAddsByName)
{
    zo_tbase *base = sample();
    // Merging a base into itself must not change the counts and must not loop over a table that
    // grows while it is being read.
    zo_base_merge(base, base);
    EXPECT_EQ(base->nbmodel, 2);
    EXPECT_EQ(base->nbactor, 3);
    EXPECT_EQ(base->nbbitmap, 1);
    EXPECT_EQ(zo_base_getnbeventbox(base), 2);

    zo_tbase *other = zo_base_new();
    zo_base_insertmodel(other, "FROG");
    zo_base_insertmodel(other, "snail");
    zo_base_insertactor(other, "OAK", 0, 0, 0, 0, 0, 0, 0);
    // In other, index 1 means snail; in the merged base snail is model 2. The index therefore has
    // to be translated through the model's name, and copying the number would attach slimer to
    // frog.
    zo_base_insertactor(other, "slimer", 1, 9.0f, 0, 0, 0, 0, 0);
    zo_base_insertactor(other, "jumper", 0, 0, 0, 0, 0, 0, 0);
    other->actor[2].field = keys();
    zo_base_insertlight(other, "SUN");
    zo_base_insertlight(other, "moon");
    zo_base_insertshadow(other, "HALL", "FLOOR");
    // Shadows match on sector and object together. The first one equals hall with floor and is
    // skipped; this one shares only the sector, so it is added.
    zo_base_insertshadow(other, "hall", "wall");
    zo_base_insertbitmap(other, picture("Leaf", 2, 2, 32));
    zo_base_insertbitmap(other, picture("petal", 2, 2, 32));
    zo_tpath *path = zo_path_new();
    zo_path_setname(path, "ROUTE");
    zo_base_insertpath(other, path);
    zo_teventbox *box = zo_eventbox_new();
    zo_eventbox_setname(box, "well");
    zo_base_inserteventbox(other, box);

    zo_base_merge(base, other);
    ASSERT_EQ(base->nbmodel, 3);
    EXPECT_STREQ(base->model[2].name, "snail");
    ASSERT_EQ(base->nbactor, 5);
    EXPECT_STREQ(base->actor[3].name, "slimer");
    EXPECT_EQ(base->actor[3].modelindex, 2) << "found again by its model's name";
    EXPECT_EQ(base->actor[3].model, &base->model[2]);
    EXPECT_STREQ(base->actor[4].name, "jumper");
    EXPECT_EQ(base->actor[4].modelindex, 1) << "FROG is the base's frog";
    expectkeys(base->actor[4].field, "merged actor field");
    // The field must be a copy. Both bases are freed at the end, and a shared pointer would be
    // released twice.
    EXPECT_NE(base->actor[4].field, other->actor[2].field);
    ASSERT_EQ(base->nblight, 3);
    EXPECT_STREQ(base->light[2].name, "moon");
    ASSERT_EQ(base->nbshadow, 3);
    EXPECT_STREQ(base->shadow[2].objectname, "wall");
    ASSERT_EQ(base->nbbitmap, 2);
    EXPECT_STREQ(zo_bitmap_getname(zo_base_getindexedbitmap(base, 0)), "Leaf")
        << "Leaf replaced leaf";
    EXPECT_STREQ(zo_bitmap_getname(zo_base_getindexedbitmap(base, 1)), "petal");
    EXPECT_EQ(base->nbpath, 1);
    ASSERT_EQ(zo_base_getnbeventbox(base), 3);
    // The merged box is found by name but is a different object from the one inserted into other,
    // so freeing other leaves it intact.
    EXPECT_NE(zo_base_getnamedeventbox(base, "well"), box);
    zo_base_free(other);
    zo_base_free(base);
}

// Inserting the world already held changes nothing, inserting another takes its place, and
// inserting null is ignored, so the base keeps a world throughout. first is not used again once
// the new world is in.
TEST_F(BaseTest, InsertWorldReplacesTheWorld)
{
    zo_tbase *base = zo_base_new();
    zo_tworld3d *first = base->world;
    zo_base_insertworld3d(base, first); // the same world stays
    EXPECT_EQ(base->world, first);
    zo_tworld3d *world = zo_world3d_createemptyworld3d();
    zo_base_insertworld3d(base, world);
    EXPECT_EQ(zo_base_getworld3d(base), world);
    zo_base_insertworld3d(base, nullptr);
    EXPECT_EQ(base->world, world);
    zo_base_free(base);
}

} // namespace
