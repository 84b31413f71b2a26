// The project's asset import over scenes, worlds and pictures written by the test: the
// default project field with level01, "All assets" against "Model:", the red stops and
// the console, and kinds named in other case, several times or not at all.
#include "tools/editors/tests/baseed_dialogs.h"

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"

namespace
{

using namespace baseedtest;

// Directory of the files the tests write, relative to the current one; at() puts it before each
// name, as in "assettest/hero.scn".
const char folder[] = "assettest";

// A box named body, and when keys > 0 that many rotation keys on it.
void writescene(const std::string &file, int32_t keys)
{
    // With keys at 0 the loop below is skipped and the scene can serve as a skin; with keys above
    // 0 the box gets one key for each frame from 0 to keys - 1 and the scene serves as an
    // animation.
    zo_tscn3d *s = zo_scn3d_new();
    zo_scn3d_setname(s, "body");
    zo_scn3d_createbox(s, "body", 0, 0, 0, 10, 10, 10, 0, ZO_RENDER_FLAT, 255, 200, 120, 40);
    for (int32_t k = 0; k < keys; k++) {
        const zo_teng3dquatern q = {(float)k, 0, 0, 0, 0, 0, 1};
        zo_obj3d_insertquaternanim(zo_scn3d_getindexedobj3d(s, 0), k, &q);
    }
    // Brings the scene's animation length in line with the inserted keys before saving; the sizes
    // 4 and 6 read later with zo_skin_getanimsize come from these keys.
    zo_scn3d_updatenbmaxanim(s);
    zo_scn3d_save(s, file.c_str());
    zo_scn3d_free(s);
    // A failed ASSERT leaves only this function, and the calling test goes on. Such assertions
    // also need a function returning void, as the three write helpers do.
    ASSERT_GT(zo_file_getsize(file.c_str()), 0) << file;
}

// Writes a square picture. The tests tell by its width which file was loaded, so 8 is left to the
// placeholder and the files use 16 and 32.
void writepicture(const std::string &file, int32_t size)
{
    zo_tbitmap *p = zo_bitmap_create("picture", size, size, 16);
    // The result is kept so that the bitmap is freed before the assertion, which would otherwise
    // return without freeing it.
    const int32_t written = zo_bitmap_saveall(p, file.c_str());
    zo_bitmap_free(p);
    ASSERT_EQ(written, 0) << file;
}

// Builds a world from a scene holding one box, which gives it a single sector. The name goes into
// the file, so a test can see after the import which world was loaded.
void writeworld(const std::string &file, const char *name)
{
    zo_tscn3d *s = zo_scn3d_new();
    zo_scn3d_createbox(s, "sector_room", 0, 0, 0, 500, 500, 500, 0, ZO_RENDER_FLAT, 255, 90, 90,
                       90);
    zo_tworld3d *w = zo_world3d_build(name, s);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(zo_world3d_save(w, file.c_str(), nullptr), 0);
    zo_world3d_free(w);
}

// Counts how often the import brings up the console, which it does for most stops but not for a
// successful import.
int32_t consolshown = 0;
int32_t consolhook()
{
    consolshown++;
    return 0;
}

struct Line {
    std::string text;
    int32_t color;
};

class BaseEditorProjectAssetTest : public BaseEditorCommandTest
{
protected:
    // Console print count from which printed() starts. A test moves it forward to look only at the
    // lines of its next import.
    uint32_t printsbefore = 0;

    void SetUp() override
    {
        // The base class goes first, since everything after it works on the engine and on the
        // ptr_tbaseed record.
        BaseEditorCommandTest::SetUp();
        zo_file_createdirectory(folder);
        // each test runs in a user folder of its own
        writescene(at("hero.scn"), 0);
        // Walk has 4 keys and run has 6, so the animation sizes tell which file ended up at which
        // index.
        writescene(at("walk.scn"), 4);
        writescene(at("run.scn"), 6);
        writepicture(at("pic16.tga"), 16);
        writepicture(at("pic32.tga"), 32);
        ptr_tbaseed->base = zo_baseed_newbase(nullptr);
        // World keys and force flags are compared with this name, so "level01" in a key means the
        // current base.
        zo_base_setname(ptr_tbaseed->base, "level01");
        ptr_tbaseed->projectfield = zo_field_new();
        consolshown = 0;
        zo_plugin_callbackinsert("zo_winbox_consolcb", (zo_tfunction)&consolhook);
        // Read last, so lines printed while the files were written and the base was made do not
        // count as the import's.
        printsbefore = zo_winbox_getconsolprintcount();
    }
    void TearDown() override
    {
        // Frees the base and the project field while the engine still runs; the base class's
        // TearDown has to come after it.
        zo_baseed_freeproject();
        BaseEditorCommandTest::TearDown();
    }
    static zo_tbase *base() { return ptr_tbaseed->base; }
    // Adds a key at the end even when the name is already there. The order of the calls matters,
    // because the skin and anim keys belong to the model key before them.
    static void key(const char *name, std::string value)
    {
        zo_field_insertkey(ptr_tbaseed->projectfield, name, value.c_str(), "string");
    }
    // a file of the test folder
    static std::string at(const char *file) { return std::string(folder) + "/" + file; }
    // The console lines printed since the test's start.
    std::vector<Line> printed() const
    {
        // Number of lines to fetch. It has to stay within ZO_WINBOX_CONSOLNBLINE, since the lines
        // are read back from the console's own store.
        const uint32_t n = zo_winbox_getconsolprintcount() - printsbefore;
        std::vector<Line> out;
        // The newest line sits at index ZO_WINBOX_CONSOLNBLINE - 1, so counting i down gives the
        // oldest first: with n = 3 the indices end in -3, -2 and -1.
        for (uint32_t i = n; i > 0; i--) {
            char text[512] = "";
            int32_t color = 0;
            zo_winbox_getconsolline(ZO_WINBOX_CONSOLNBLINE - (int32_t)i, text, &color);
            out.push_back({text, color});
        }
        return out;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const Line &l : printed())
            out.push_back(l.text);
        return out;
    }
    static int32_t bitmapsize(const char *name)
    {
        return zo_bitmap_getsizex(zo_base_getnamedbitmap(base(), name));
    }
    // Entries offered the n-th time "Select asset" was asked, counted from 0. The title is tested
    // before seen is increased, so other dialogs do not count; with too few selectors the answer
    // is an empty list.
    static std::vector<std::string> selectorentries(size_t n)
    {
        size_t seen = 0;
        for (const Asked &a : g.asked)
            if (a.title == "Select asset" && seen++ == n)
                return a.entries;
        return {};
    }
};

TEST_F(BaseEditorProjectAssetTest, DefaultFieldOfANewProjectWithLevel01)
{
    // the eighteen keys a new project starts with
    const char *const defaults[][2] = {
        {"orvandeldir", "../.."},
        {"cachedtexturememory", "0"},
        {"cachedtexturedir", "textures"},
        {"cachedtexturepalettedmask", "1"},
        {"cachedtextures3t1mask", "1"},
        {"cachedtextures3t5mask", "1"},
        {"cachedtexture16bitmask", "1"},
        {"cachedtexture12bitmask", "1"},
        {"cachedtexture15bitmask", "0"},
        {"cachedtexture24bitmask", "0"},
        {"cachedtexture32bitmask", "0"},
        {"texturedir", "resources/textures/"},
        {"level0", "levels/level01.bse"},
        {"world", "resources/levels/level01/level01.wld"},
        {"model", "modelname"},
        {"skin", "resources/models/dummy/dummy.scn"},
        {"anim", "resources/models/dummy/dummy_anim.scn,wait,wait,3,forceanimblendname"},
        {"bitmap", "bitmapname,resources/bitmaps/dummy.tga,all"},
    };
    // The keys go in one by one in the table's order, which keeps skin and anim directly behind
    // their model.
    for (const auto &k : defaults)
        key(k[0], k[1]);
    // The default bitmap key points below these folders; they must exist for the picture written
    // later in this test.
    zo_file_createdirectory("resources");
    zo_file_createdirectory("resources/bitmaps");
    zo_file_kill("resources/bitmaps/dummy.tga");

    // the placeholder pass: a bitmap (force flag "all"), no model (none given); the
    // world key names a file, not this level, so it offers nothing
    g.selects = {0, 0};
    // A null kind opens the selector, and the first answer, 0, picks "All assets". The second
    // answer stays unused, because the import stops at the missing picture before it would ask
    // again.
    zo_baseed_projectimportasset(nullptr);
    EXPECT_EQ(zo_base_getnbmodel(base()), 0);
    ASSERT_EQ(zo_base_getnbbitmap(base()), 1);
    // The key's third field is "all", so the bitmap is made before any file is read: 8 pixels wide
    // with 16 bits a pixel.
    EXPECT_EQ(bitmapsize("bitmapname"), 8);
    EXPECT_EQ(zo_bitmap_getbitpixel(zo_base_getnamedbitmap(base(), "bitmapname")), 16);
    // The mark "(*)" stands behind an asset the base already holds: the bitmap has just been made,
    // the model has not. Skin and anim keys get no entry of their own.
    EXPECT_EQ(selectorentries(0),
              (std::vector<std::string>{"All assets", "Wbuilder model", "Textures",
                                        "Model:modelname", "Bitmap:bitmapname (*)"}));
    // the picture file is missing: the red line and the file, the console, no further
    // selector
    EXPECT_EQ(titles(), std::vector<std::string>{"Select asset"});
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"", "Importing asset...", "bitmapname",
                                        "Error, file not found:", "resources/bitmaps/dummy.tga"}));
    EXPECT_EQ(printed()[3].color, 0xF800);
    EXPECT_EQ(consolshown, 1);
    EXPECT_EQ(bitmapsize("bitmapname"), 8) << "the placeholder stays";

    // with the picture there, "All assets" replaces the placeholder and the selector comes
    // back until it is closed
    writepicture("resources/bitmaps/dummy.tga", 16);
    // Clears the dialogs recorded so far, so titles() counts only the selectors of the second
    // import.
    g = Dialogs{};
    g.selects = {0, -1};
    zo_baseed_projectimportasset("");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Select asset", "Select asset"}));
    ASSERT_EQ(zo_base_getnbbitmap(base()), 1);
    EXPECT_EQ(bitmapsize("bitmapname"), 16);
    EXPECT_EQ(zo_base_getnbmodel(base()), 0) << "a model the base lacks is skipped";
    // Still 1 from the first import: one that finds its files does not bring up the console.
    EXPECT_EQ(consolshown, 1);
    zo_file_kill("resources/bitmaps/dummy.tga");
}

TEST_F(BaseEditorProjectAssetTest, AllAssetsSkipsAMissingModelThatModelCreates)
{
    key("model", "hero");
    key("skin", at("hero.scn"));
    // The value's fields are file, animation name, group, blend and the animation to blend with.
    // Here the blend is 2 and the trailing comma leaves the last field empty; in the next key the
    // blend is 1 and the last field is "walk".
    key("anim", at("walk.scn") + ",walk,moving,2,");
    key("anim", at("run.scn") + ",run,moving,1,walk");
    key("bitmap", "sign," + at("pic16.tga"));

    zo_baseed_projectimportasset("All assets");
    EXPECT_EQ(zo_base_getnbmodel(base()), 0);
    EXPECT_EQ(zo_base_getnbbitmap(base()), 0) << "no force flag, no bitmap";
    EXPECT_TRUE(g.asked.empty()) << "a kind shows no dialog";

    // Skips the lines of the import above, so the texts checked further down are those of the
    // "Model:" import alone.
    printsbefore = zo_winbox_getconsolprintcount();
    // Both the prefix and the name are in another case than the selector shows and the key holds.
    // Naming the model also creates it, which "All assets" did not do without a force flag.
    zo_baseed_projectimportasset("model:HERO");
    ASSERT_EQ(zo_base_getnbmodel(base()), 1);
    zo_tmodel *hero = zo_base_getnamedmodel(base(), "hero");
    zo_tskin *skin = zo_model_getskin(hero);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(zo_skin_getnbanim(skin), 2);
    EXPECT_STREQ(zo_skin_getanimname(skin, 0), "walk");
    // Equal to the 4 keys written to walk.scn; the 6 below is from run.scn, so the animations keep
    // the order of their keys.
    EXPECT_EQ(zo_skin_getanimsize(skin, 0), 4);
    EXPECT_EQ(zo_skin_getanimsize(skin, 1), 6);
    EXPECT_EQ(zo_skin_getanimblend(skin, 0), 2);
    EXPECT_EQ(zo_skin_getanimblend(skin, 1), 1);
    EXPECT_EQ(zo_skin_getanimblendanim(skin, 0), -1) << "an empty field 4 leaves it";
    EXPECT_EQ(zo_skin_getanimblendanim(skin, 1), 0) << "run blends into walk";
    // Both anim keys name the group "moving", so the model must hold one group with two animations
    // and not two groups.
    const int32_t group = zo_model_getnamedgroupanim(hero, "moving");
    ASSERT_GE(group, 0);
    EXPECT_EQ(zo_model_getgroupanimnbanim(hero, group), 2);
    // "Model:" prints the files it loads
    EXPECT_EQ(texts(), (std::vector<std::string>{"", "Importing asset...", at("hero.scn"),
                                                 at("walk.scn"), at("run.scn")}));

    // once the base has the model, "All assets" builds it anew from its keys, printing
    // its name
    zo_base_insertactor(base(), "hero0", 0, 0, 0, 0, 0, 0, 0);
    printsbefore = zo_winbox_getconsolprintcount();
    // The answer 0 picks "All assets" and -1 closes the selector that comes back after the import.
    g.selects = {0, -1};
    zo_baseed_projectimportasset(nullptr);
    EXPECT_EQ(selectorentries(0),
              (std::vector<std::string>{"All assets", "Wbuilder model", "Textures",
                                        "Model:hero (*)", "Bitmap:sign"}));
    // Here the model's name is printed and not its files. "sign" is absent from the lines, since
    // the base has no such bitmap and the key no force flag.
    EXPECT_EQ(texts(), (std::vector<std::string>{"", "Importing asset...", "hero"}));
    // Fetched again because the model was rebuilt; the skin pointer from before the import must
    // not be used any more.
    skin = zo_model_getskin(zo_base_getnamedmodel(base(), "hero"));
    ASSERT_EQ(zo_skin_getnbanim(skin), 2) << "the new skin holds the two animations once";
    EXPECT_EQ(zo_skin_getanimblendanim(skin, 0), -1) << "no animation named \"\"";
    // The actor placed before the import is still there, so rebuilding the model does not remove
    // its actors.
    EXPECT_EQ(zo_base_getnbactor(base()), 1);

    // "Bitmap:" makes the missing bitmap, then loads it
    zo_baseed_projectimportasset("Bitmap:Sign");
    EXPECT_EQ(bitmapsize("sign"), 16);
    EXPECT_EQ(consolshown, 0);
}

TEST_F(BaseEditorProjectAssetTest, StopsInRedAtAFieldErrorOrAMissingFile)
{
    // One stopped import: the project's keys, the kind asked for, and what must be seen of the
    // stop.
    struct Case {
        const char *what;
        std::vector<std::pair<const char *, std::string>> keys;
        const char *kind;
        std::vector<std::string> red; // the red lines, in order
        int32_t shown;                // the console shown
    };
    const std::string missing = at("missing.scn");
    // A model key needs a skin key right behind it, so an anim key there or no key at all is a
    // field error. A missing world file prints its two red lines like the others, but is the one
    // case here that leaves the console hidden.
    const Case cases[] = {
        {"model followed by its anim",
         {{"model", "hero,all"}, {"anim", at("walk.scn")}, {"bitmap", "pic,x.tga,all"}},
         "All assets",
         {"Field error found."},
         1},
        {"model key last", {{"model", "hero"}}, "Model:hero", {"Field error found."}, 1},
        {"world without its file",
         {{"world", "level01"}},
         "World:level01",
         {"Field error found."},
         1},
        {"world file missing",
         {{"world", "LEVEL01," + at("none.wld")}},
         "All assets",
         {"Error, file not found:", at("none.wld")},
         0},
        {"skin missing",
         {{"model", "hero"}, {"skin", missing}},
         "Model:hero",
         {"Error, file not found:", missing},
         1},
        {"anim missing",
         {{"model", "hero"}, {"skin", at("hero.scn")}, {"anim", missing + ",walk"}},
         "Model:hero",
         {"Error, file not found:", missing},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is taken down and set up by hand, so each case starts with an empty field, a
        // new base and a new print count. The pairs stay balanced, as gtest ran SetUp before the
        // loop and runs TearDown after the last case.
        TearDown();
        SetUp();
        for (const auto &k : c.keys)
            key(k.first, k.second);
        zo_baseed_projectimportasset(c.kind);
        std::vector<std::string> red;
        for (const Line &l : printed())
            if (l.color == 0xF800)
                red.push_back(l.text);
        EXPECT_EQ(red, c.red);
        // The last line of any colour has to be the last red one, so an import that went on
        // printing after its error would fail here.
        EXPECT_EQ(printed().back().text, c.red.back()) << "nothing after the stop";
        EXPECT_EQ(consolshown, c.shown);
    }
    // the model case stopped before the bitmaps: the placeholder stays 8 x 8
    TearDown();
    SetUp();
    key("model", "hero,all");
    key("anim", at("walk.scn"));
    key("bitmap", "pic," + at("pic32.tga") + ",all");
    zo_baseed_projectimportasset("All assets");
    // pic32.tga exists and would have given 32, so a width of 8 proves that the import never
    // reached the bitmap key.
    EXPECT_EQ(bitmapsize("pic"), 8);
    ASSERT_EQ(zo_base_getnbmodel(base()), 1);
    // The flag "all" made the model before the field error was met, so it is in the base but has
    // no skin.
    EXPECT_EQ(zo_model_getskin(zo_base_getnamedmodel(base(), "hero")), nullptr);

    // a world of this level that loads becomes the base's world
    writeworld(at("room.wld"), "room");
    // The faulty model key is still in the field ahead of this one. It does no harm, because the
    // kind "world:level01" takes only the world.
    key("world", "level01," + at("room.wld"));
    zo_baseed_projectimportasset("world:level01");
    ASSERT_NE(zo_base_getworld3d(base()), nullptr);
    // The name comes from the world's file and not from the key, where "level01" only says which
    // base the world is for.
    EXPECT_STREQ(zo_base_getworld3d(base())->name, "room");
    EXPECT_EQ(zo_world3d_getnbsector(zo_base_getworld3d(base())), 1);
}

TEST_F(BaseEditorProjectAssetTest, KindsAreFoundIgnoringCaseTheLastOfSeveral)
{
    writeworld(at("room.wld"), "room");
    // The file exists and could be loaded; only the level name, which is not this base's, keeps it
    // out.
    key("world", "otherlevel," + at("room.wld"));
    key("bitmap", "pic," + at("pic16.tga"));
    key("bitmap", "pic," + at("pic32.tga"));
    // Whatever the base holds now is remembered, so the check at the end does not depend on a new
    // base having a world or not.
    zo_tworld3d *world = zo_base_getworld3d(base());

    struct Case {
        const char *kind;
        int32_t size;   // of the bitmap "pic" afterwards, 0 when absent
        bool importing; // "Importing asset..." printed
    };
    // The order matters: the first four kinds must leave "pic" absent, then "BITMAP:PIC" makes it
    // from the last of its two keys, 32 and not 16 wide. "textures" finds the bitmap there and
    // loads it again with the same result.
    const Case cases[] = {
        {"Bitmap:pic (*)", 0, false}, // the marker is not part of the name
        {"World:otherlevel", 0, false}, {"World:level01", 0, false}, // no world key of this level
        {"Bitmap:", 0, false},          {"BITMAP:PIC", 32, true},    {"textures", 32, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        printsbefore = zo_winbox_getconsolprintcount();
        zo_baseed_projectimportasset(c.kind);
        if (c.size == 0)
            EXPECT_EQ(zo_base_getnamedbitmap(base(), "pic"), nullptr);
        else
            EXPECT_EQ(bitmapsize("pic"), c.size);
        const std::vector<std::string> lines = texts();
        // The first printed line is empty and the heading is the second. The size is tested first
        // because a kind that matches nothing may print no line at all.
        EXPECT_EQ(lines.size() >= 2 && lines[1] == "Importing asset...", c.importing);
    }
    EXPECT_EQ(zo_base_getworld3d(base()), world) << "another level's world is not loaded";
    EXPECT_TRUE(g.asked.empty());

    // without a base or a project field nothing is asked or printed
    g.selects = {0};
    printsbefore = zo_winbox_getconsolprintcount();
    zo_tfield *field = ptr_tbaseed->projectfield;
    ptr_tbaseed->projectfield = nullptr;
    zo_baseed_projectimportasset(nullptr);
    // Put back at once, so that TearDown frees the field with the project and the next call lacks
    // the base alone.
    ptr_tbaseed->projectfield = field;
    zo_tbase *kept = ptr_tbaseed->base;
    ptr_tbaseed->base = nullptr;
    zo_baseed_projectimportasset(nullptr);
    ptr_tbaseed->base = kept;
    EXPECT_TRUE(g.asked.empty());
    EXPECT_TRUE(texts().empty());
}

// Takes the place of the driver's allocator and gives nothing, so the engine's heap cannot grow
// while the test has it filled.
void *refusememory()
{
    return nullptr;
}

TEST_F(BaseEditorProjectAssetTest, ARefusedEntryStopsTheImportWithOneMessage)
{
    // a model table whose next size is larger than every free block left below
    const int32_t models = (int32_t)(96 * 1024 / sizeof(zo_tmodel));
    // Enough models for a table of about 96 KiB. Adding one more needs a larger block, while the
    // largest one left free below is at most 32 KiB, so the growth is sure to be refused.
    for (int32_t i = 0; i < models; i++)
        zo_base_insertmodel(base(), ("m" + std::to_string(i)).c_str());
    // Two ways to force a placeholder: "all" holds for any base, "level01" for the base of that
    // name. Neither model has a skin key, which only matters once a model is imported.
    key("model", "a,all");
    key("model", "b,level01");
    g.selects = {0};

    // the heaps filled but for blocks under 32 KiB, the driver giving no more
    zo_plugin_callbackinsert("zo_driver_memalloccb", (zo_tfunction)&refusememory);
    std::vector<void *> fill;
    // Takes the largest free block less 256 bytes each time, until none above 32 KiB is left. The
    // addresses are kept in a std::vector so that all of them can be given back.
    while (zo_lowmem_getlargest() > 32 * 1024)
        fill.push_back(zo_lowmem_allocdebug(zo_lowmem_getlargest() - 256, "fill", __LINE__));
    zo_baseed_projectimportasset(nullptr);
    for (void *block : fill)
        zo_lowmem_deallocdebug(block, "fill", __LINE__);
    // The memory and the driver's allocator are restored before the first assertion, since a
    // failed ASSERT would leave the test with the heap still full.
    zo_plugin_callbackdeletefunction("zo_driver_memalloccb", (zo_tfunction)&refusememory);

    ASSERT_EQ(printed().size(), 1u);
    // The only line printed: the import gives up in the placeholder pass, before the heading
    // "Importing asset...".
    EXPECT_EQ(printed()[0].text, "zo_baseed_projectimportasset() error: not enough memory!");
    EXPECT_EQ(printed()[0].color, 0xF800);
    // Neither placeholder got in, and the models already in the base are all still there.
    EXPECT_EQ(zo_base_getnbmodel(base()), models);
    EXPECT_TRUE(g.asked.empty()) << "no selector after the refusal";

    // with memory both placeholders come
    zo_baseed_projectimportasset("Textures");
    // The placeholder pass runs for the kind "Textures" as well, so both forced models appear
    // although only pictures are imported.
    EXPECT_EQ(zo_base_getnbmodel(base()), models + 2);
    EXPECT_NE(zo_base_getnamedmodel(base(), "b"), nullptr);
}

} // namespace
