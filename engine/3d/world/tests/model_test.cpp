// Model entries: the MDEL chunk (re-saved byte for byte, older layouts, refused and
// damaged chunks, entries reused by name), the group animations kept in step with the
// skin's animations, the collision cylinder from a scene, and the 53 script names.
#include "engine/3d/world/tests/skin_fixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vubwrap.h"

using namespace scenetest;
using namespace skintest;

namespace
{

// Takes model entries through saving, loading and editing, and checks the entry and its table
// after each step. Chunks are put together from small byte helpers or saved from real entries, and
// they pass through files held in memory. The tests share the fixture's base table, whose world
// the skins need; entries are freed before that world goes. Inserting an entry may move the table,
// so an entry pointer is good until the next insertion and has to be looked up again by name after
// it. Group animations hold indices into the skin's animations, so a skin with animations has to
// be there before zo_model_insertgroupanim accepts an index.
bytes ints(std::initializer_list<int32_t> values)
{
    bytes b;
    for (int32_t v : values)
        zotest::putLE32(b, (uint32_t)v);
    return b;
}

class ModelTest : public SkinTest
{
protected:
    zo_tbase base{};

    void SetUp() override
    {
        SkinTest::SetUp();
        base.world = world;
    }
    void TearDown() override
    {
        // The entries go first, because freeing their skins takes the world that the base fixture
        // still holds at this point.
        freemodels(&base);
        SkinTest::TearDown();
    }

    // Releases what each entry owns, then the table itself. It passes the fixture's world and not
    // the table's own, so it also serves a table whose world is null.
    void freemodels(zo_tbase *b)
    {
        for (int32_t i = 0; i < b->nbmodel; i++) {
            zo_tmodel *m = &b->model[i];
            zo_model_freegroupanim(m);
            zo_skin_free(world, m->skin);
            zo_field_free(m->field);
        }
        zo_array_freedebug(&b->nbmodel, (void **)&b->model, "test", 1);
    }

    // The bytes are copied out before the file is uninstalled, so the same file name can be used
    // again by the next call.
    static bytes savemodel(zo_tmodel *m)
    {
        zo_filememory_directcreate("save.mdl");
        int32_t h;
        zo_file_open("save.mdl", &h, 0);
        zo_model_savechunck(m, h);
        zo_file_close(h);
        bytes b = memorybytes("save.mdl");
        zo_filememory_uninstall("save.mdl");
        return b;
    }

    // Gives null both when the file cannot be opened and when the chunk is refused. The entry
    // returned lives in the table passed as into, which the caller has to free.
    zo_tmodel *loadmodel(zo_tbase *into, const bytes &b)
    {
        zo_filememory_directinstall("load.mdl", b.data(), (int32_t)b.size());
        int32_t h;
        zo_file_open("load.mdl", &h, 1);
        zo_tmodel *m = h >= 0 ? zo_model_loadchunck(into, h, (int32_t)b.size(), 0) : nullptr;
        if (h >= 0)
            zo_file_close(h);
        zo_filememory_uninstall("load.mdl");
        return m;
    }

    // An entry whose skin has the animations 0 .. n - 1.
    zo_tmodel *animated(int32_t n, const char *name = "walker")
    {
        zo_base_insertmodel(&base, name);
        zo_tmodel *m = zo_base_getnamedmodel(&base, name);
        m->skin = zo_skin_new();
        zo_skin_setscn3d(world, m->skin, namedscene({"body"}));
        // Each animation gets its own offset, 0, 10, 20 and so on, and its scene is freed right
        // after the insertion. With n = 0 the entry has a skin without animations.
        for (int32_t k = 0; k < n; k++) {
            zo_tscn3d *a = animscene({"body"}, 4, (float)(10 * k));
            zo_skin_insertanim(m->skin, a, ("a" + std::to_string(k)).c_str());
            zo_scn3d_free(a);
        }
        return m;
    }

    static std::vector<std::vector<int32_t>> groups(zo_tmodel *m)
    {
        std::vector<std::vector<int32_t>> out;
        for (int32_t n = 0; n < m->nbgroupanim; n++)
            out.emplace_back(m->groupanim[n].anim, m->groupanim[n].anim + m->groupanim[n].nbanim);
        return out;
    }
};

TEST_F(ModelTest, AnEntryIsResavedByteForByteAndReloadsItsValues)
{
    zo_tmodel *m = animated(2);
    m->flag = 0x41;
    m->dynamiclighttype = 3;
    zo_model_setcolcylinder(m, 12.5f, 4.0f);
    // 300 comes back as 255 below: the mass is limited to the largest byte value, where a plain
    // cut to eight bits would give 44.
    zo_model_setmass(m, 300);
    // The indices go in as 1, then 0, and must come back in that order: a group keeps the order of
    // insertion and is not sorted.
    zo_model_insertgroupanim(m, "idle", 1);
    zo_model_insertgroupanim(m, "idle", 0);
    zo_model_insertgroupanim(m, "run", 1);
    const bytes saved = savemodel(m);
    ASSERT_GT(saved.size(), 8u);

    // A second table is needed because loading into base would find walker there and reuse the
    // entry, hiding values that were not read.
    zo_tbase other{};
    other.world = world;
    zo_tmodel *back = loadmodel(&other, saved);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "walker");
    EXPECT_EQ(back->flag, 0x41);
    EXPECT_EQ(back->dynamiclighttype, 3);
    EXPECT_EQ(back->colcylindersize, 12.5f);
    EXPECT_EQ(back->colcylinderradius, 4.0f);
    EXPECT_EQ(back->mass, 255);
    EXPECT_EQ(zo_skin_getnbanim(back->skin), 2);
    EXPECT_EQ(groups(back), (std::vector<std::vector<int32_t>>{{1, 0}, {1}}));
    // Comparing the bytes also covers what the checks above do not look at, such as the contents
    // of the skin.
    EXPECT_EQ(savemodel(back), saved) << "re-saved byte for byte";
    freemodels(&other);
}

TEST_F(ModelTest, AnEntryWithoutSkinOrFieldWritesEmptyChunks)
{
    zo_base_insertmodel(&base, "stone");
    const bytes saved = savemodel(zo_base_getnamedmodel(&base, "stone"));
    const size_t skin = findtag(saved, "SKIN"), field = findtag(saved, "FIEL");
    ASSERT_NE(skin, std::string::npos);
    ASSERT_NE(field, std::string::npos);
    // The stored size counts the chunk's own header, four bytes of tag and four of size, so 8
    // means that nothing follows.
    EXPECT_EQ(zotest::getLE32(saved, skin + 4), 8u);
    EXPECT_EQ(zotest::getLE32(saved, field + 4), 8u);
}

TEST_F(ModelTest, OlderLayoutsAndRefusedChunks)
{
    // The layout is the group count, then for each group its name, its index count and its
    // indices: here one group of two indices, 0 and 1.
    const bytes gani6226 =
        chunk("GANI", join({ints({1}), textname("idle", 6226), ints({2, 0, 1})}));
    const bytes ganipacked = chunk("GANI", join({ints({1}), packedstring("idle"), ints({1, 0})}));
    zo_tskin *stored = keep(zo_skin_new());
    zo_skin_setscn3d(world, stored, namedscene({"body"}));
    // The lambda is called on the spot, so the saved skin can be a constant and its file is gone
    // before the cases are built.
    const bytes skin = [&] {
        zo_filememory_directcreate("skin.skn");
        int32_t h;
        zo_file_open("skin.skn", &h, 0);
        zo_skin_savechunck(stored, h);
        zo_file_close(h);
        bytes b = memorybytes("skin.skn");
        zo_filememory_uninstall("skin.skn");
        return b;
    }();
    // Just the four tag bytes differ from the good skin chunk, so if no skin is loaded from it,
    // the tag is the reason.
    bytes wmdl = skin;
    memcpy(wmdl.data(), "WMDL", 4);
    // When loads is false the fields after it are not looked at, as the loop goes on to the next
    // case before reading them.
    struct Case {
        const char *what;
        bytes file;
        bool loads;
        const char *name;
        int32_t mass;
        bool hasskin;
        size_t groups;
    };
    // The bytes 77 after the two floats count as a mass from 6232 on; the same bytes under 6231
    // leave it 0. A cylinder chunk without them, as in frog, gives 0 as well. In the bee case 1 <<
    // 30 indices of four bytes make 2^32, which is 0 in 32 bits, so a size check done in 32 bits
    // would let the count through.
    const Case cases[] = {
        {"6226: fixed names",
         chunk("MDEL", join({chunk("VERS", ints({6226})), chunk("NAME", textname("oldtree", 6226)),
                             chunk("CYLD", floats({2, 3})), gani6226})),
         true, "oldtree", 0, false, 1},
        {"6231: packed names, no mass",
         chunk("MDEL", join({chunk("VERS", ints({6231})), chunk("NAME", packedstring("bush")),
                             chunk("CYLD", join({floats({2, 3}), ints({77})})), ganipacked})),
         true, "bush", 0, false, 1},
        {"6232: the mass",
         chunk("MDEL", join({chunk("VERS", ints({6232})), chunk("NAME", packedstring("rock")),
                             chunk("CYLD", join({floats({2, 3}), ints({77})})), ganipacked})),
         true, "rock", 77, false, 1},
        {"a SKIN inside",
         chunk("MDEL", join({chunk("VERS", ints({6400})), chunk("NAME", packedstring("frog")),
                             chunk("CYLD", floats({2, 3})), skin, ganipacked})),
         true, "frog", 0, true, 1},
        {"a WMDL inside is not read",
         chunk("MDEL", join({chunk("VERS", ints({6400})), chunk("NAME", packedstring("toad")),
                             chunk("CYLD", floats({2, 3})), wmdl, ganipacked})),
         true, "toad", 0, false, 1},
        {"no GANI",
         chunk("MDEL",
               join({chunk("VERS", ints({6400})), chunk("NAME", packedstring("newt")), skin})),
         false, nullptr, 0, false, 0},
        {"no NAME", chunk("MDEL", join({chunk("VERS", ints({6400})), ganipacked})), false, nullptr,
         0, false, 0},
        {"no MDEL", chunk("MDEX", ganipacked), false, nullptr, 0, false, 0},
        {"GANI counting more groups than its bytes",
         chunk("MDEL", join({chunk("VERS", ints({6400})), chunk("NAME", packedstring("ant")),
                             chunk("GANI", ints({0x7FFFFFFF}))})),
         false, nullptr, 0, false, 0},
        {"GANI counting more indices than its bytes",
         chunk("MDEL",
               join({chunk("VERS", ints({6400})), chunk("NAME", packedstring("bee")),
                     chunk("GANI", join({ints({1}), packedstring("idle"), ints({1 << 30, 0})}))})),
         false, nullptr, 0, false, 0},
    };
    for (const Case &c : cases) {
        // Accepted cases stay in the shared table, so the count is taken anew for each case. Their
        // names all differ, so no case inherits values from an earlier one.
        const int32_t before = base.nbmodel;
        zo_tmodel *m = loadmodel(&base, c.file);
        ASSERT_EQ(m != nullptr, c.loads) << c.what;
        if (!c.loads) {
            EXPECT_EQ(base.nbmodel, before) << c.what << ": the table is unchanged";
            continue;
        }
        EXPECT_STREQ(m->name, c.name) << c.what;
        // The file holds the radius first and the size second, 2 then 3, while
        // zo_model_setcolcylinder takes the size first.
        EXPECT_EQ(m->colcylinderradius, 2.0f) << c.what;
        EXPECT_EQ(m->colcylindersize, 3.0f) << c.what;
        EXPECT_EQ(m->mass, c.mass) << c.what;
        EXPECT_EQ(m->skin != nullptr, c.hasskin) << c.what;
        EXPECT_EQ((size_t)m->nbgroupanim, c.groups) << c.what;
    }
    // The entry is looked up again because the insertions after it may have moved the table. No
    // skin is present, yet both stored indices are kept.
    EXPECT_EQ(zo_model_getgroupanimnbanim(zo_base_getnamedmodel(&base, "oldtree"), 0), 2);
    const std::vector<std::string> &lines = console();
    for (const char *message : {"zo_model_loadchunk() error: [MDEL] not found!",
                                "zo_base_loadchunk() error: [NAME] not found in [MDEL]!",
                                "zo_base_loadchunk() error: [GANI] not found in [MDEL]!"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), message), lines.end()) << message;
}

// The file loader names the file when it is empty or its entry is refused (the chunk
// reader's own line names the chunk); a missing file is not reported.
TEST_F(ModelTest, TheFileLoaderNamesARefusedFile)
{
    const bytes nomdel = chunk("MDEX", chunk("VERS", ints({6400})));
    struct Case {
        const char *name;
        bytes file;
        const char *line; // null: nothing printed
    } cases[] = {
        {"empty.mdl", {}, "zo_model_load() error: [empty.mdl] empty file!"},
        {"other.mdl", nomdel, "zo_model_load() error: [other.mdl] not loaded!"},
        {"missing.mdl", {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A case without an expected line is the missing file, so nothing is installed for it.
        if (c.line)
            zo_filememory_directinstall(c.name, c.file.data(), (int32_t)c.file.size());
        console().clear();
        EXPECT_EQ(zo_model_load(&base, c.name), nullptr);
        // Exactly one line may name the file, so the chunk reader's own message must not repeat
        // the name.
        EXPECT_EQ(zotest::consoleLinesNaming(c.name), c.line ? 1u : 0u);
        if (c.line) {
            EXPECT_NE(std::find(console().begin(), console().end(), c.line), console().end());
            zo_filememory_uninstall(c.name);
        }
    }
    EXPECT_EQ(base.nbmodel, 0);
}

TEST_F(ModelTest, LoadingAnExistingNameReusesTheEntry)
{
    zo_base_insertmodel(&base, "first");
    zo_base_insertmodel(&base, "Frog");
    // Names match without regard to case: Frog is found as frog here and reused for FROG below,
    // which then replaces the spelling.
    zo_tmodel *frog = zo_base_getnamedmodel(&base, "frog");
    frog->mass = 9;
    frog->field = zo_field_new();
    zo_model_insertgroupanim(frog, "x", 0); // no skin: nothing is added
    EXPECT_EQ(frog->nbgroupanim, 0);
    // The file has no field chunk, and its group refers to animation 5 although the entry has no
    // skin. Loading keeps such an index, while zo_model_insertgroupanim above refused one.
    const bytes file =
        chunk("MDEL", join({chunk("VERS", ints({6231})), chunk("NAME", packedstring("FROG")),
                            chunk("CYLD", floats({1, 1})),
                            chunk("GANI", join({ints({1}), packedstring("g"), ints({1, 5})}))}));
    zo_tmodel *m = loadmodel(&base, file);
    EXPECT_EQ(m, &base.model[1]);
    EXPECT_EQ(base.nbmodel, 2) << "the table does not grow";
    EXPECT_STREQ(m->name, "FROG");
    EXPECT_EQ(m->mass, 9) << "no mass before 6232: the old value stays";
    EXPECT_EQ(m->field, nullptr) << "the old field was freed";
    EXPECT_EQ(groups(m), (std::vector<std::vector<int32_t>>{{5}})) << "counts as stored";
    // The group has a single index, so any draw must give 5.
    EXPECT_EQ(zo_model_getrandomgroupanim(m, 0), 5);
    // The name is the first thing in the entry, so both share one address.
    EXPECT_EQ(zo_model_getname(m), (char *)m);
}

TEST_F(ModelTest, GroupsFollowTheSkinsAnimations)
{
    zo_tmodel *m = animated(5);
    for (int32_t k : {1, 3, 4})
        zo_model_insertgroupanim(m, "walk", k);
    zo_model_insertgroupanim(m, "WALK", 3); // already there
    zo_model_insertgroupanim(m, "walk", 5); // not below the count
    zo_model_insertgroupanim(m, "jump", 4);
    EXPECT_EQ(groups(m), (std::vector<std::vector<int32_t>>{{1, 3, 4}, {4}}));
    // Deleting animation 3 takes it out of walk and moves every higher index down by one, so the 4
    // in both groups becomes 3.
    zo_model_deleteanim(m, 3);
    EXPECT_EQ(groups(m), (std::vector<std::vector<int32_t>>{{1, 3}, {3}}));
    // This removes the former 4: walk keeps 1, and jump, now empty, disappears with its last
    // index.
    zo_model_deleteanim(m, 3); // the old 4
    EXPECT_EQ(groups(m), (std::vector<std::vector<int32_t>>{{1}}));
    zo_model_deletegroupanim(m, "walk", 1);
    EXPECT_EQ(m->nbgroupanim, 0) << "an emptied group goes";
    zo_model_insertgroupanim(m, "idle", 0);
    // Three of the five animations are left. The count is read once, and index 0 is deleted each
    // time because the remaining ones move down.
    for (int32_t k = zo_skin_getnbanim(m->skin); k > 0; k--)
        zo_model_deleteanim(m, 0);
    EXPECT_EQ(m->nbgroupanim, 0) << "deleting the only animation frees all groups";

    zo_tmodel *w = animated(3, "waddler");
    zo_model_insertgroupanim(w, "a", 2);
    zo_skin_free(world, w->skin);
    // The pointer is cleared because both the check below and the teardown would otherwise use the
    // freed skin.
    w->skin = nullptr;
    zo_model_checkgroupanim(w);
    EXPECT_EQ(w->nbgroupanim, 0) << "without skin every index is out of range";
}

TEST_F(ModelTest, RandomPicksDrawTheGenerator)
{
    zo_tmodel *m = animated(4);
    for (int32_t k : {0, 2, 3})
        zo_model_insertgroupanim(m, "g", k);
    zo_sys_initrandom(99);
    const int32_t picked = zo_model_getrandomgroupanim(m, 0);
    // Seeding again with the same value makes the call below repeat the draw that the pick used.
    // The mask clears the sign bit, so the remainder is 0, 1 or 2, and that place in the group
    // gives the animation: place 1 gives 2.
    zo_sys_initrandom(99);
    const int32_t expect[3] = {0, 2, 3};
    EXPECT_EQ(picked, expect[(zo_sys_getrandom() & 0x7FFFFFFF) % 3]);
    // A group that does not exist gives 0, which is also a valid animation index, so callers
    // cannot tell the two apart by the result.
    EXPECT_EQ(zo_model_getrandomgroupanim(m, 1), 0);
    EXPECT_EQ(zo_model_getnamedgroupanim(m, "none"), -1);
}

TEST_F(ModelTest, TheCylinderComesFromTheScenesBox)
{
    struct Case {
        float ymin, ymax;
        bool mirror;
    };
    // The cases alternate between set and clear on one entry, so the flag must be cleared as well
    // as set. With the same bottom of -8, a top of 1 clears it and a top of 3 sets it.
    const Case cases[] = {{0, 5, true}, {-8, 1, false}, {-8, 3, true}, {-8, -1, false}};
    zo_base_insertmodel(&base, "c");
    zo_tmodel *m = zo_base_getnamedmodel(&base, "c");
    for (const Case &c : cases) {
        zo_tscn3d *s = zo_scn3d_new();
        worldtest::addobject(s, "o", {{{{-6, c.ymin, 1}, {2, c.ymax, -3}, {0, c.ymin, 4}}}});
        zo_model_autocol3dcylinder(m, s);
        zo_scn3d_free(s);
        EXPECT_EQ(zo_model_getflagmirrorcolcylinder(m), c.mirror ? 1 : 0) << c.ymin << c.ymax;
        float size, radius;
        zo_model_getcolcylinder(m, &size, &radius);
        // The radius is the largest absolute x or z, here 6, plus a margin of 0.5. It is not the
        // distance of a corner, which would be about 6.08 for (-6, 1).
        EXPECT_EQ(radius, 6.5f);
        // The height reaches to the end farther from zero, with the same margin: -8 and 3 give
        // 8.5.
        EXPECT_EQ(size, std::fmax(std::fabs(c.ymin), std::fabs(c.ymax)) + 0.5f);
    }
}

TEST_F(ModelTest, SkinsComeFromScenesAndAnimationsAreShared)
{
    zo_base_insertmodel(&base, "owl");
    zo_tmodel *m = zo_base_getnamedmodel(&base, "owl");
    zo_model_insertgroupanim(m, "x", 0);
    // The prefixes sort the objects into levels of detail, so each level's scene below must hold
    // one object.
    zo_tscn3d *s = namedscene({"lvod0_body", "lvod1_body"});
    zo_model_insertskin(&base, m, s);
    ASSERT_NE(m->skin, nullptr);
    EXPECT_EQ(zo_skin_getscn3d(m->skin, 0)->nbobj3d, 1);
    EXPECT_EQ(zo_skin_getscn3d(m->skin, 1)->nbobj3d, 1);
    // The margin alone would give 0.5, so a larger radius shows that the scene's extent was
    // counted.
    EXPECT_GT(m->colcylinderradius, 0.5f) << "the cylinder comes from the scene";
    // scenes given without a base or an entry are freed (the fixture checks for leaks)
    zo_model_insertskin(nullptr, m, namedscene({"a"}));
    zo_model_insertskinlod(nullptr, &base, namedscene({"a"}));
    // a base without a world cannot register a scene's materials: the scene is freed
    // and the entry keeps the skin it has
    zo_tbase bare{};
    // The entry is given no skin, so it must still have none after both refused scenes.
    zo_base_insertmodel(&bare, "owl");
    zo_tmodel *lone = zo_base_getnamedmodel(&bare, "owl");
    zo_model_insertskin(&bare, lone, namedscene({"a"}));
    zo_model_insertskinlod(lone, &bare, namedscene({"a"}));
    EXPECT_EQ(lone->skin, nullptr);
    freemodels(&bare);
    zo_model_insertanim(m, animscene({"lvod0_body"}, 3), "walk");
    zo_model_insertanim(nullptr, animscene({"lvod0_body"}, 3), "walk");
    // The second call had no entry to add to, so the count stays at one.
    EXPECT_EQ(zo_skin_getnbanim(m->skin), 1);

    zo_tmodel *copy = animated(0, "owlet");
    // Inserting owlet may have moved the table, so the old pointer to owl is fetched again before
    // it is used.
    m = zo_base_getnamedmodel(&base, "owl");
    zo_model_insertgroupanim(m, "flap", 0);
    zo_model_cloneanim(m, copy);
    EXPECT_EQ(zo_skin_getnbanim(copy->skin), 1);
    EXPECT_EQ(groups(copy), (std::vector<std::vector<int32_t>>{{0}}));
    // The two entries need separate index arrays, as each is freed with its own entry.
    EXPECT_NE(copy->groupanim[0].anim, m->groupanim[0].anim) << "a deep copy";
    zo_model_deleteskin(&base, m);
    EXPECT_EQ(m->skin, nullptr);
    // Removing the skin takes the groups with it, since their indices would have no animations
    // left to refer to.
    EXPECT_EQ(m->nbgroupanim, 0);
}

TEST_F(ModelTest, FiftyThreeScriptNames)
{
    // The lambda has to convert to a plain function pointer and so cannot capture; a static map is
    // within its reach. It is cleared in case the test runs more than once in a process.
    static std::map<std::string, int32_t> seen;
    seen.clear();
    const zo_tvubregobserver old = zo_vub_setregisterobserver(
        [](const char *name, int32_t kind, const char *) { seen[name] = kind; });
    zo_model_ginstall(nullptr);
    zo_vub_setregisterobserver(old);
    EXPECT_EQ(seen.size(), 53u);
    int32_t pointers = 0;
    for (const auto &s : seen)
        pointers += s.second == ZO_VUBREG_VOID;
    EXPECT_EQ(pointers, 9) << "the pointer results of the table";
    EXPECT_EQ(seen["zo_model_getnamedgroupanim"], ZO_VUBREG_INT);
    // count() does not create an entry as the brackets above would, so a missing name shows up as
    // 0.
    EXPECT_EQ(seen.count("zo_model_getgroupanimindex"), 1u);
}

} // namespace
