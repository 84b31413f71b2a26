// Skins: the record, the SKIN chunk (round trip, the older layouts written byte by
// byte, damaged chunks), the repair before a save, copies, and installation into a
// world with levels 1 and 2 borrowing the level-0 keys.
#include "engine/3d/world/tests/skin_fixture.h"

#include <cstring>

#include "engine/data/zo_array.h"
#include "engine/kernel/zo_mem.h"

using namespace scenetest;
using namespace skintest;

namespace
{

// Tests skins as stored data and as members of a world. Skins built in memory are saved to bytes
// and loaded again, and chunks put together by hand from the version-dependent helpers stand in
// for older or damaged files; results are compared as bytes, weld links and animation fields. The
// remaining tests cover the repair of bad welds, the independence of a copy, and the sharing of
// animation keys between levels while a skin is installed. Skins normally stay on the fixture's
// list and are freed in TearDown, so a test that frees one itself must empty that list first.
class SkinFileTest : public SkinTest
{
protected:
    // A skin of two levels: level 0 {body, arm} with arm welded onto body where their
    // triangles touch, level 1 {body}, and two animations.
    zo_tskin *twolevels()
    {
        zo_tscn3d *s = zo_scn3d_new();
        zo_scn3d_insertmaterial3d(s, picture("skinpic", 8, 8, 16), 1);
        worldtest::addobject(s, "lvod0_body", {worldtest::flat(0, 0, 0)});
        worldtest::addobject(s, "weld0_arm", {worldtest::flat(2, 0, 0)});
        worldtest::addobject(s, "lvod1_body", {worldtest::flat(0, 0, 0)});
        // Handing over the scene sorts its objects by name prefix: the lvod1_ object ends up in
        // level 1, and the weld0_ object is joined to the body in level 0.
        zo_tskin *skin = skinof(s);
        zo_tscn3d *walk = animscene({"body", "arm"}, 4);
        zo_skin_insertanim(skin, walk, "walk");
        zo_scn3d_free(walk);
        // Run has keys for the body alone, so the body collects 4 + 3 = 7 keys over both
        // animations.
        zo_tscn3d *run = animscene({"body"}, 3);
        zo_skin_insertanim(skin, run, "run");
        zo_scn3d_free(run);
        // Only the second animation gets blend settings, so a round trip can tell stored values
        // from defaults.
        zo_skin_setanimblend(skin, 1, 2);
        zo_skin_setanimblendanim(skin, 1, 0);
        return skin;
    }

    // The SCEN chunk of a scene of two objects with three points each.
    static bytes scenechunk()
    {
        zo_tscn3d *s = namedscene({"a", "b"});
        bytes b = savescene(s);
        zo_scn3d_free(s);
        return b;
    }
};

TEST_F(SkinFileTest, ResaveIsByteIdentical)
{
    zo_tskin *skin = twolevels();
    ASSERT_NE(skin->scn3d[1], nullptr);
    ASSERT_EQ(skin->nbweld[0], 1);
    const bytes first = saveskin(skin);
    // Counted before the load, to show below that loading the same picture adds no material.
    const int32_t materials = world->nbmaterial;
    zo_tskin *loaded = loadskin(first);
    ASSERT_NE(loaded, nullptr);
    // Saving the loaded skin again compares everything the writer stores, including fields that no
    // check below names.
    EXPECT_EQ(saveskin(loaded), first);
    EXPECT_EQ(loaded->scn3d[2], nullptr);
    ASSERT_EQ(loaded->nbweld[0], 1);
    EXPECT_EQ(links(loaded->weld[0][0]), links(skin->weld[0][0]));
    ASSERT_EQ(loaded->nbanim, 2);
    EXPECT_STREQ(loaded->anim[1].name, "run");
    // Animations lie one after another in the keys: walk holds keys 0 to 3, so run starts at 4.
    EXPECT_EQ(loaded->anim[1].start, 4);
    EXPECT_EQ(loaded->anim[1].blend, 2);
    EXPECT_EQ(loaded->anim[1].blendanim, 0);
    // Walk was never given an animation to blend with, and -1 is how that reads back.
    EXPECT_EQ(loaded->anim[0].blendanim, -1);
    // the loaded scenes' materials joined the world's list under the same picture
    EXPECT_EQ(world->nbmaterial, materials);
    EXPECT_EQ(loaded->scn3d[0]->material[0].bitmap, skin->scn3d[0]->material[0].bitmap);
}

TEST_F(SkinFileTest, NullSkinIsAnEmptyChunkThatReadsBackNull)
{
    const bytes b = saveskin(nullptr);
    EXPECT_EQ(b, chunk("SKIN", {}));
    // A null result here is the correct answer and not a failure; keep leaves it off the list.
    EXPECT_EQ(loadskin(b), nullptr);
    EXPECT_EQ(loadskin(chunk("WMDL", {})), nullptr);
    EXPECT_EQ(loadskin(chunk("SCEN", {})), nullptr) << "neither root tag";
}

TEST_F(SkinFileTest, LevelZeroOnlyWritesEmptyScenesForTheOthers)
{
    zo_tskin *skin = skinof(namedscene({"body", "head"}));
    ASSERT_NE(skin->scn3d[0], nullptr);
    const bytes b = saveskin(skin);
    size_t at = findtag(b, "SCEN");
    ASSERT_NE(at, std::string::npos);
    // The size stored after the tag counts the 8-byte header too, as the empty chunks below show
    // with their 8. Adding it to the start of one chunk therefore gives the start of the next.
    at += zotest::getLE32(b, at + 4);
    for (int k = 0; k < 2; k++) {
        // Searching from at and finding the tag at that very place proves that nothing lies
        // between the scenes.
        ASSERT_EQ(findtag(b, "SCEN", at), at) << "level " << k + 1;
        EXPECT_EQ(zotest::getLE32(b, at + 4), 8u);
        at += 8;
    }
    zo_tskin *loaded = loadskin(b);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->scn3d[0]->nbobj3d, 2);
    EXPECT_EQ(loaded->scn3d[1], nullptr);
    EXPECT_EQ(loaded->scn3d[2], nullptr);
}

// Older layouts, written byte by byte: the root tag, the order of the chunks, the weld
// headers and the animation records of each version.
struct layout {
    const char *what;
    // Both SKIN and WMDL are accepted as the root.
    const char *root;
    int32_t version;
    bool weldsfirst;
    // For versions whose records lack these fields, these are the reader's defaults and not
    // written values.
    int32_t blend, blendanim; // what the animation reads back as
};

class SkinLayoutTest : public SkinFileTest, public ::testing::WithParamInterface<layout>
{
};

// Builds one weld header in the word order of the given version. The 77 fills a word with no
// counterpart in the newest layout; a reader that took it for a count or an object would fail the
// checks in ReadsAsWritten.
static bytes weldheader(int32_t version, int32_t links, int32_t src, int32_t dst)
{
    if (version >= 0x1864)
        return SceneTest::join(
            {SceneTest::value(links), SceneTest::value(src), SceneTest::value(dst)});
    // Versions 0x1860 to 0x1863 have the newest order plus a trailing word.
    if (version >= 0x1860)
        return SceneTest::join({SceneTest::value(links), SceneTest::value(src),
                                SceneTest::value(dst), SceneTest::value(77)});
    // Before 0x1860 the extra word comes first and the link count third, between the two objects.
    return SceneTest::join({SceneTest::value(77), SceneTest::value(src), SceneTest::value(links),
                            SceneTest::value(dst)});
}

// Builds one animation record. The name comes first and start, size and event last in every
// version; the width of the name and the blend words between them depend on the version.
static bytes animrecord(int32_t version, const char *name, int32_t start, int32_t size,
                        int32_t event)
{
    if (version < 0x804) {
        // A name of 256 bytes and three 4-byte numbers make the 268-byte record. The zero fill
        // ends the name, which must be shorter than 256 bytes.
        bytes b(256, 0);
        std::memcpy(b.data(), name, std::strlen(name));
        return SceneTest::join(
            {b, SceneTest::value(start), SceneTest::value(size), SceneTest::value(event)});
    }
    bytes b = textname(name, version);
    // The blend value appears from 0x1608 and the animation to blend with from 0x1609, so a 0x1608
    // record carries the first without the second.
    if (version >= 0x1608)
        b = SceneTest::join({b, SceneTest::value(3)});
    if (version >= 0x1609)
        b = SceneTest::join({b, SceneTest::value(-1)});
    return SceneTest::join(
        {b, SceneTest::value(start), SceneTest::value(size), SceneTest::value(event)});
}

TEST_P(SkinLayoutTest, ReadsAsWritten)
{
    const layout &l = GetParam();
    const bytes scen = scenechunk();
    const bytes empty = chunk("SCEN", {});
    const bytes scenes = join({scen, empty, empty});
    // One weld with two links from object 1 to object 0. After the header come the links as source
    // and destination points: 0 to 2, then 1 to 1.
    const bytes weld0 = chunk("WELD", join({value(1), weldheader(l.version, 2, 1, 0), value(0),
                                            value(2), value(1), value(1)}));
    // There is one WELD chunk per level, so levels 1 and 2 get chunks with a count of 0.
    const bytes welds = join({weld0, chunk("WELD", value(0)), chunk("WELD", value(0))});
    const bytes anim = chunk("ANIM", join({value(1), animrecord(l.version, "idle", 0, 1, 0)}));
    const bytes payload =
        join({chunk("VERS", value(l.version)), chunk("PACK", value(0)),
              l.weldsfirst ? welds : scenes, l.weldsfirst ? scenes : welds, anim});
    zo_tskin *skin = loadskin(chunk(l.root, payload));
    ASSERT_NE(skin, nullptr) << l.what;
    ASSERT_NE(skin->scn3d[0], nullptr);
    EXPECT_EQ(skin->scn3d[0]->nbobj3d, 2);
    // An empty SCEN chunk leaves its level null and does not create a scene without objects.
    EXPECT_EQ(skin->scn3d[1], nullptr);
    ASSERT_EQ(skin->nbweld[0], 1);
    EXPECT_EQ(skin->weld[0][0].srcobj3d, 1);
    EXPECT_EQ(skin->weld[0][0].dstobj3d, 0);
    EXPECT_EQ(links(skin->weld[0][0]), (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {1, 1}}));
    EXPECT_EQ(skin->nbweld[1], 0);
    ASSERT_EQ(skin->nbanim, 1);
    EXPECT_STREQ(skin->anim[0].name, "idle");
    EXPECT_EQ(skin->anim[0].size, 1);
    EXPECT_EQ(skin->anim[0].blend, l.blend);
    EXPECT_EQ(skin->anim[0].blendanim, l.blendanim);
}

// The versions sit on the edges of the layouts: 0x1863 is the last with the four-word header,
// 0x185F the last with the count third, 0x1608 the only one with a blend value but no blend
// animation, and 0x803 the last with 268-byte records.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SkinLayoutTest,
    ::testing::Values(layout{"newest", "SKIN", 0x1900, false, 3, -1},
                      layout{"older root tag", "WMDL", 0x1900, false, 3, -1},
                      layout{"welds before scenes", "SKIN", 0x1900, true, 3, -1},
                      layout{"four-word weld header", "SKIN", 0x1863, false, 3, -1},
                      layout{"link count third", "SKIN", 0x185F, false, 3, -1},
                      layout{"fixed names, no blend animation", "SKIN", 0x1608, false, 3, -1},
                      layout{"268-byte records", "SKIN", 0x803, false, 0, 0}));

TEST_F(SkinFileTest, DamagedChunksAreRefused)
{
    const bytes scen = scenechunk();
    const bytes vers = chunk("VERS", value(0x1900));
    struct damaged {
        const char *what;
        // Each payload promises more than it holds or breaks a rule inside. Two 268-byte records,
        // for example, need 536 bytes where only 300 follow the count.
        bytes payload;
    } cases[] = {
        {"weld count beyond the chunk", join({vers, scen, chunk("WELD", value(1000000))})},
        {"negative weld count", join({vers, scen, chunk("WELD", value(-1))})},
        {"link count beyond the chunk",
         join({vers, scen, chunk("WELD", join({value(1), weldheader(0x1900, 99999, 0, 1)}))})},
        {"animation count beyond the chunk", join({vers, scen, chunk("ANIM", value(5000))})},
        {"268-byte records cut short",
         join({chunk("VERS", value(0x803)), chunk("ANIM", join({value(2), bytes(300, 'a')}))})},
        {"a damaged scene", join({vers, chunk("SCEN", chunk("VERS", value(1)))})},
    };
    for (const damaged &c : cases) {
        EXPECT_EQ(loadskin(chunk("SKIN", c.payload)), nullptr) << c.what;
        // A refused load must also close the chunks it had opened; a leftover one would carry over
        // into the next load.
        EXPECT_EQ(ptr_tfileglobal->nbfilechunck, 0) << c.what;
    }
    // an unterminated 512-byte name reads back terminated
    bytes name(512, 'n');
    // Version 0x1605 is below 0x1608, so start, size and event follow the name directly.
    const bytes anim = chunk("ANIM", join({value(1), name, value(0), value(0), value(0)}));
    zo_tskin *skin = loadskin(chunk("SKIN", join({chunk("VERS", value(0x1605)), anim})));
    ASSERT_NE(skin, nullptr);
    // The last of the 512 bytes gives way to the terminator, which leaves 511 characters.
    EXPECT_EQ(std::strlen(skin->anim[0].name), 511u);
}

TEST_F(SkinFileTest, CheckClampsWeldsIntoTheLevel)
{
    zo_tskin *skin =
        skinof(namedscene({"o0", "o1", "o2", "o3", "o4", "o5", "o6", "o7", "o8", "o9"}));
    ASSERT_EQ(skin->scn3d[0]->nbobj3d, 10);
    auto *w = (zo_tskinweld *)zo_array_insertcelldebug(&skin->nbweld[0], (void **)&skin->weld[0],
                                                       sizeof(zo_tskinweld), 0, "test", __LINE__);
    *w = {-3, 12, zo_xarray_newarraydebug(sizeof(zo_tskinvertexlink), "test", __LINE__)};
    *(zo_tskinvertexlink *)zo_xarray_insertcellenddebug(w->vertexlink, "test", __LINE__) = {50, 99};
    *(zo_tskinvertexlink *)zo_xarray_insertcellenddebug(w->vertexlink, "test", __LINE__) = {-1, 1};
    // Ten objects allow indices 0 to 9 and three points 0 to 2. Objects -3 and 12 become 0 and 9,
    // link (50, 99) becomes (2, 2), and (-1, 1) becomes (0, 1). The links are moved into range,
    // not removed.
    zo_skin_check(skin);
    EXPECT_EQ(skin->weld[0][0].srcobj3d, 0);
    EXPECT_EQ(skin->weld[0][0].dstobj3d, 9);
    EXPECT_EQ(links(skin->weld[0][0]), (std::vector<std::pair<int32_t, int32_t>>{{2, 2}, {0, 1}}));
    // the check kept the world's picture in the scene's material
    EXPECT_EQ(skin->scn3d[0]->material[0].bitmap,
              zo_world3d_getnamedmaterial3d(world, "skinpic")->bitmap);
}

TEST_F(SkinFileTest, CopyIsDeepAndUnbound)
{
    zo_tskin *skin = twolevels();
    int32_t wrapper = 0;
    // The callback counts its calls in wrapper, so the checks below can see which skin's release
    // triggers it.
    zo_skin_setparentclass(skin, &wrapper, [](void *w) { ++*(int32_t *)w; });
    zo_tskin *copy = zo_skin_copy(skin);
    ASSERT_NE(copy, nullptr);
    // If the copy kept the parent, freeing both skins would release the same wrapper twice.
    EXPECT_EQ(zo_skin_getparentclass(copy), nullptr);
    EXPECT_NE(copy->scn3d[0], skin->scn3d[0]);
    EXPECT_NE(copy->weld[0], skin->weld[0]);
    EXPECT_NE(copy->weld[0][0].vertexlink, skin->weld[0][0].vertexlink);
    EXPECT_EQ(links(copy->weld[0][0]), links(skin->weld[0][0]));
    EXPECT_NE(copy->anim, skin->anim);
    EXPECT_STREQ(copy->anim[1].name, "run");
    // the copy's scenes are registered with no world: it frees them itself
    for (zo_tscn3d *s : copy->scn3d)
        if (s)
            zo_world3d_updatescn3d(world, s);
    zo_skin_free(world, copy);
    EXPECT_EQ(wrapper, 0);
    // The skin is freed by hand to watch the callback, so it must leave the list or TearDown would
    // free it again.
    skins.clear();
    zo_skin_free(world, skin);
    EXPECT_EQ(wrapper, 1) << "the wrapper goes with its skin";
}

TEST_F(SkinFileTest, InstalledLevelsBorrowTheLevelZeroKeys)
{
    zo_tskin *skin = twolevels();
    zo_tobj3d *body0 = zo_scn3d_getnamedobj3d(skin->scn3d[0], "body");
    // The prefix is gone from the object names by now, and the lookup ignores case.
    zo_tobj3d *body1 = zo_scn3d_getnamedobj3d(skin->scn3d[1], "BODY");
    ASSERT_TRUE(body0 && body1);
    // The animations went into level 0 alone: 4 keys of walk and 3 of run.
    ASSERT_EQ(body0->nbquatern, 7);
    ASSERT_EQ(body1->nbquatern, 0);
    // keys of its own (a file may hold them) give way to the borrowed ones, not leaked
    const zo_teng3dquatern own = {5, 5, 5, 0, 0, 0, 1};
    zo_obj3d_insertquaternanim(body1, 0, &own);
    // The list of installed scenes is made by the test, which also frees it at the end.
    world->skin = zo_xarray_newarraydebug(sizeof(zo_tscn3d *), "test", __LINE__);

    zo_skin_install(world, skin);
    EXPECT_EQ(body1->quatern, body0->quatern) << "shared, not copied";
    EXPECT_EQ(body1->nbquatern, 7);
    EXPECT_EQ(skin->scn3d[1]->nbmaxanim, 7u);
    ASSERT_EQ(zo_xarray_getnbcell(world->skin), 2);
    // Level 1 stands ahead of level 0 in the list.
    EXPECT_EQ(*(zo_tscn3d **)zo_xarray_getcell(world->skin, 0, 0), skin->scn3d[1]) << "front";

    // The flags are set to a non-zero value so that the uninstall can be seen to clear them.
    skin->scn3d[0]->flags = skin->scn3d[1]->flags = 3;
    zo_skin_uninstall(world, skin);
    EXPECT_EQ(body1->quatern, nullptr);
    EXPECT_EQ(body1->nbquatern, 0);
    // The borrowed array belongs to level 0. Freeing it through level 1 would destroy the keys
    // that body0 still uses.
    EXPECT_EQ(body0->nbquatern, 7) << "dropped, not freed";
    EXPECT_EQ(skin->scn3d[0]->flags, 0);
    EXPECT_EQ(zo_xarray_getnbcell(world->skin), 0) << "uninstalled scenes leave the list";

    // freed while installed: the borrowed keys are not freed twice
    zo_skin_install(world, skin);
    // The list holds plain pointers to the skin's scenes, so it is emptied before the skin and its
    // scenes are freed.
    zo_xarray_deletealldebug(world->skin, "test", __LINE__);
    skins.clear();
    zo_skin_free(world, skin);
    zo_xarray_freedebug(world->skin, "test", __LINE__);
    // The world lives on until TearDown and must not keep a pointer to the freed list.
    world->skin = nullptr;
}

} // namespace
