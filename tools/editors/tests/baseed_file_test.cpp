// The base editor's level files with the dialogs answered by hooks: open (cancelled,
// missing, with and without its script package), save and save as with the backup,
// a save that cannot be written, merge, the base field and its exchange with the
// project's editor fields, the script package and world from files, the helper model,
// leaving the editor, and the script rows' null checks.
#include "tools/editors/tests/baseed_dialogs.h"

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_mem.h"
#include "tests/support/zo_testenginefile.h"
#include "tests/support/zo_testscript.h"

namespace
{

using namespace baseedtest;

std::string lastconsole(int32_t *color)
{
    char line[71] = "";
    zo_winbox_getconsolline(ZO_WINBOX_CONSOLNBLINE - 1, line, color);
    return line;
}

int32_t refusewrite()
{
    return 0;
}

// A base of a model tree with the actors named.
zo_tbase *basewith(std::initializer_list<const char *> actors)
{
    zo_tbase *b = zo_baseed_newbase(nullptr);
    zo_base_insertmodel(b, "tree");
    float x = 0.0f;
    for (const char *name : actors)
        zo_base_insertactor(b, name, 0, x += 100.0f, 0.0f, 0.0f, 0, 0, 0);
    return b;
}

int32_t vuzsize(zo_tbase *b)
{
    int32_t size = -1;
    zo_base_getvuz(b, &size, nullptr);
    return size;
}

void givevuz(zo_tbase *b, const std::string &bytes)
{
    void *block = zo_mem_allocdebug((int32_t)bytes.size(), "test", __LINE__);
    std::memcpy(block, bytes.data(), bytes.size());
    zo_base_setvuz(b, (int32_t)bytes.size(), block);
}

class BaseEditorFileTest : public BaseEditorCommandTest
{
protected:
    void TearDown() override
    {
        for (const char *f : {"lvl.bse", "lvl.bse.bak", "other.bse", "pack.vuz", "lvl2.bse"})
            zo_file_kill(f);
        BaseEditorCommandTest::TearDown();
    }
};

TEST_F(BaseEditorFileTest, OpeningCancelledMissingAndWithoutScripts)
{
    // cancelled without a base: null, nothing asked twice, the file name untouched
    std::strcpy(ptr_tbaseed->basefile, "before.bse");
    EXPECT_EQ(zo_baseed_loadbase(nullptr, ""), nullptr);
    ASSERT_EQ(g.asked.size(), 1u);
    EXPECT_EQ(g.asked[0].title, "Load base");
    EXPECT_EQ(g.asked[0].filter, "bse,wld");
    EXPECT_STREQ(ptr_tbaseed->basefile, "before.bse");

    // cancelled with an open level: it stays open and is answered
    zo_tbase *open = basewith({"a"});
    for (auto load : {&zo_baseed_loadbase, &zo_baseed_safeloadbase}) {
        EXPECT_EQ(load(open, ""), open);
        EXPECT_EQ(zo_base_getnbactor(open), 1) << "the cancelled load kept the level";
        EXPECT_STREQ(ptr_tbaseed->basefile, "before.bse");
    }

    // a file that does not exist: the given base goes, null, the name is kept
    EXPECT_EQ(zo_baseed_loadbase(open, "missing.bse"), nullptr);
    EXPECT_STREQ(ptr_tbaseed->basefile, "missing.bse");

    // a level with a script package: load keeps it, safe load drops it; both reset the view
    zo_tbase *b = basewith({"a", "b"});
    givevuz(b, "packed script bytes");
    zo_baseed_saveasbase(b, "lvl.bse");
    zo_base_free(b);
    ptr_tbaseed->camerapos[0] = 55.0f;
    zo_tbase *loaded = zo_baseed_loadbase(nullptr, "lvl.bse");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(vuzsize(loaded), (int32_t)std::strlen("packed script bytes"));
    EXPECT_EQ(zo_base_getnbactor(loaded), 2);
    EXPECT_EQ(ptr_tbaseed->camerapos[0], 0.0f) << "the view was reset";
    g.files = {"lvl.bse"};
    zo_tbase *safe = zo_baseed_safeloadbase(loaded, "");
    ASSERT_NE(safe, nullptr);
    EXPECT_EQ(vuzsize(safe), 0);
    void *buffer = &buffer;
    zo_base_getvuz(safe, nullptr, &buffer);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(zo_base_getnbactor(safe), 2);
    EXPECT_STREQ(ptr_tbaseed->basefile, "lvl.bse");
    zo_baseed_closebase(safe);
    EXPECT_STREQ(ptr_tbaseed->basefile, "");
}

TEST_F(BaseEditorFileTest, SaveAsksAfterNewAndBacksUpAnExistingFile)
{
    std::strcpy(ptr_tbaseed->basefile, "lvl.bse");
    zo_tbase *b = zo_baseed_newbase(basewith({"a"}));
    EXPECT_STREQ(ptr_tbaseed->basefile, "") << "a new base has no file";
    EXPECT_EQ(zo_base_getnbactor(b), 0);
    ASSERT_NE(zo_base_getworld3d(b), nullptr);

    // no file yet: save asks as save as does, and makes no backup
    g.files = {"lvl.bse"};
    zo_baseed_savebase(b);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Save base"}));
    EXPECT_EQ(g.asked[0].filter, "bse,wld");
    EXPECT_STREQ(ptr_tbaseed->basefile, "lvl.bse");
    EXPECT_GT(zo_file_getsize("lvl.bse"), 0);
    EXPECT_EQ(zo_file_exist("lvl.bse.bak"), 0);

    // now the old file is copied to .bak before the new one is written
    const std::string old = zotest::engineFileBytes("lvl.bse");
    zo_base_insertmodel(b, "rock");
    zo_base_insertactor(b, "stone", 0, 1, 2, 3, 0, 0, 0);
    zo_baseed_savebase(b);
    EXPECT_EQ(g.asked.size(), 1u) << "no second question";
    EXPECT_EQ(zotest::engineFileBytes("lvl.bse.bak"), old);
    EXPECT_NE(zotest::engineFileBytes("lvl.bse"), old);
    zo_base_free(b);
    zo_tbase *back = zo_baseed_loadbase(nullptr, "lvl.bse");
    ASSERT_NE(back, nullptr);
    EXPECT_NE(zo_base_getnamedactor(back, "stone"), nullptr);
    zo_base_free(back);

    // an empty file counts as none: save asks again
    zotest::engineWriteFile("lvl2.bse", "");
    std::strcpy(ptr_tbaseed->basefile, "lvl2.bse");
    zo_tbase *c = basewith({});
    zo_baseed_savebase(c); // the dialog is cancelled: nothing written
    EXPECT_EQ(titles().back(), "Save base");
    EXPECT_EQ(zo_file_getsize("lvl2.bse"), 0);
    zo_base_free(c);
}

TEST_F(BaseEditorFileTest, ASaveThatCannotBeWrittenIsReportedAndLosesNothing)
{
    zo_tbase *b = basewith({"a"});
    zo_baseed_saveasbase(b, "lvl.bse");
    zo_base_insertactor(b, "b", 0, 5, 5, 5, 0, 0, 0);
    zo_baseed_savebase(b); // makes the .bak
    const std::string file = zotest::engineFileBytes("lvl.bse"),
                      bak = zotest::engineFileBytes("lvl.bse.bak");
    ASSERT_FALSE(file.empty());
    ASSERT_FALSE(bak.empty());
    zo_base_insertactor(b, "c", 0, 9, 9, 9, 0, 0, 0);

    zo_plugin_callbackinsert("zo_driver_filewritecb", (zo_tfunction)&refusewrite);
    zo_baseed_savebase(b);
    int32_t color = 0;
    EXPECT_NE(lastconsole(&color).find("lvl.bse"), std::string::npos);
    EXPECT_EQ(color, 0xF800);
    EXPECT_EQ(zotest::engineFileBytes("lvl.bse"), file);
    EXPECT_EQ(zotest::engineFileBytes("lvl.bse.bak"), bak);
    EXPECT_STREQ(ptr_tbaseed->basefile, "lvl.bse");

    // save as under another name: reported, and the base file name stays the old one
    zo_baseed_saveasbase(b, "other.bse");
    EXPECT_NE(lastconsole(&color).find("other.bse"), std::string::npos);
    EXPECT_STREQ(ptr_tbaseed->basefile, "lvl.bse");
    zo_base_free(b);
}

TEST_F(BaseEditorFileTest, MergeAddsOnlyNamesNotPresent)
{
    zo_tbase *other = basewith({"A", "b"});
    zo_baseed_saveasbase(other, "other.bse");
    zo_base_free(other);
    std::strcpy(ptr_tbaseed->basefile, "mine.bse");

    zo_tbase *b = basewith({"a", "B"});
    g.files = {"other.bse"};
    zo_baseed_mergebase(b, "");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Select base"}));
    EXPECT_EQ(zo_base_getnbactor(b), 2) << "every name was present";

    zo_tbase *more = basewith({"a", "c"});
    zo_baseed_saveasbase(more, "other.bse");
    zo_base_free(more);
    std::strcpy(ptr_tbaseed->basefile, "mine.bse");
    zo_baseed_mergebase(b, "other.bse");
    EXPECT_EQ(zo_base_getnbactor(b), 3);
    EXPECT_NE(zo_base_getnamedactor(b, "c"), nullptr);
    EXPECT_STREQ(ptr_tbaseed->basefile, "mine.bse") << "merging names no file";

    // cancelled, a missing file and a null base change nothing
    zo_baseed_mergebase(b, "");
    zo_baseed_mergebase(b, "missing.bse");
    zo_baseed_mergebase(nullptr, "other.bse");
    EXPECT_EQ(zo_base_getnbactor(b), 3);
    zo_base_free(b);
}

zo_tfield *fieldof(std::initializer_list<std::pair<const char *, const char *>> keys)
{
    zo_tfield *f = zo_field_new();
    for (const auto &k : keys)
        zo_field_insertkey(f, k.first, k.second, "");
    return f;
}

std::vector<std::string> keysof(zo_tfield *f)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < zo_field_getnbkey(f); i++)
        out.push_back(std::string(zo_field_getindexedkeyname(f, i)) + "=" +
                      zo_field_getindexedkeyvalue(f, i));
    return out;
}

// An editor field named name holding the keys after its own.
void editorfield(const char *name,
                 std::initializer_list<std::pair<const char *, const char *>> keys)
{
    zo_baseed_insertfield();
    zo_tfield *f = zo_baseed_getindexedfield(zo_baseed_getnbfield() - 1);
    zo_field_setnamedkeyvalue(f, "baseed_field", name);
    for (const auto &k : keys)
        zo_field_insertkey(f, k.first, k.second, "");
}

TEST_F(BaseEditorFileTest, TheBaseFieldEditedImportedAndExported)
{
    zo_tbase *b = basewith({});
    // a field the user empties goes; one with keys stays
    zo_base_setfield(b, fieldof({{"door", "1"}}));
    g.field = [](zo_tfield *f) {
        zo_field_deleteall(f);
        return f;
    };
    EXPECT_EQ(zo_baseed_editbasefield(b), 0);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Base field"}));
    EXPECT_EQ(zo_base_getfield(b), nullptr);
    g.field = [](zo_tfield *f) {
        zo_field_insertkey(f, "sky", "blue", "");
        return f;
    };
    zo_baseed_editbasefield(b);
    EXPECT_EQ(keysof(zo_base_getfield(b)), (std::vector<std::string>{"sky=blue"}));

    // import with no editor fields: an empty list, cancelled, the field unchanged
    EXPECT_EQ(zo_baseed_importbasefield(b), -1);
    EXPECT_EQ(g.asked.back().title, "Select field");
    EXPECT_TRUE(g.asked.back().entries.empty());
    EXPECT_EQ(keysof(zo_base_getfield(b)), (std::vector<std::string>{"sky=blue"}));

    // import copies the chosen field's keys only, in order
    editorfield("water", {{"depth", "3"}});
    editorfield("fire", {{"heat", "9"}, {"smoke", "1"}});
    zo_field_settexteditor(zo_baseed_getindexedfield(1), zo_winbox_texteditornew());
    g.selects = {1};
    EXPECT_EQ(zo_baseed_importbasefield(b), 3);
    EXPECT_EQ(g.asked.back().entries, (std::vector<std::string>{"water", "fire"}));
    EXPECT_EQ(g.asked.back().flags, 1) << "sorted";
    EXPECT_EQ(keysof(zo_base_getfield(b)),
              (std::vector<std::string>{"baseed_field=fire", "heat=9", "smoke=1"}));
    EXPECT_EQ(zo_field_gettexteditor(zo_base_getfield(b)), nullptr) << "keys only";
    EXPECT_EQ(zo_baseed_getnbfield(), 2);

    // export twice: one editor field of that name, the last, holding the base's keys
    zo_field_insertkey(zo_base_getfield(b), "extra", "x", "");
    for (int32_t round = 0; round < 2; round++)
        EXPECT_EQ(zo_baseed_exportbasefield(b), 4);
    ASSERT_EQ(zo_baseed_getnbfield(), 2);
    EXPECT_STREQ(zo_field_getnamedkeyvalue(zo_baseed_getindexedfield(0), "baseed_field"), "water");
    EXPECT_EQ(keysof(zo_baseed_getindexedfield(1)),
              (std::vector<std::string>{"baseed_field=fire", "heat=9", "smoke=1", "extra=x"}));

    for (auto op :
         {&zo_baseed_editbasefield, &zo_baseed_importbasefield, &zo_baseed_exportbasefield})
        EXPECT_EQ(op(nullptr), 0);
    zo_base_free(b);
}

TEST_F(BaseEditorFileTest, ScriptPackageAndWorldFromFiles)
{
    zo_tbase *b = basewith({});
    givevuz(b, "old package");
    // cancelled: the package stays (the old one goes only for a file read whole)
    zo_baseed_insertvuz(b);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Select packed vuz"}));
    EXPECT_EQ(g.asked[0].filter, "vuz");
    EXPECT_EQ(vuzsize(b), (int32_t)std::strlen("old package"));
    // an empty or missing file keeps it too
    zotest::engineWriteFile("pack.vuz", "");
    g.files = {"pack.vuz", "nothere.vuz"};
    zo_baseed_insertvuz(b);
    zo_baseed_insertvuz(b);
    EXPECT_EQ(vuzsize(b), (int32_t)std::strlen("old package"));
    // a file's bytes are taken as they are
    const std::string bytes("\x01\x02\x00 not checked", 16);
    zotest::engineWriteFile("pack.vuz", bytes);
    g.files = {"pack.vuz"};
    zo_baseed_insertvuz(b);
    int32_t size = 0;
    void *buffer = nullptr;
    zo_base_getvuz(b, &size, &buffer);
    ASSERT_EQ(size, (int32_t)bytes.size());
    EXPECT_EQ(std::string((const char *)buffer, (size_t)size), bytes);

    // world: cancelled or a file that is no world leaves the base's world
    zo_tworld3d *world = zo_base_getworld3d(b);
    g.files = {"", "pack.vuz"};
    zo_baseed_insertworld3d(b);
    zo_baseed_insertworld3d(b);
    EXPECT_EQ(zo_base_getworld3d(b), world);
    EXPECT_EQ(g.asked.back().title, "Select world3d");
    EXPECT_EQ(g.asked.back().filter, "wld");
    zo_base_free(b);
}

TEST_F(BaseEditorFileTest, HelperModelAndExit)
{
    zo_baseed_sethelpermodel(zo_scn3d_new());
    g.files = {"missing.scn"};
    zo_baseed_loadhelpermodel();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Load helper model"}));
    EXPECT_EQ(g.asked[0].filter, "scn");
    EXPECT_EQ(zo_baseed_gethelpermodel(), nullptr);

    zo_tbaseed *e = ptr_tbaseed;
    zo_baseed_sethelpermodel(zo_scn3d_new());
    zo_baseed_setptrbase(basewith({"a"}));
    zo_baseed_setptrworld3d(zo_world3d_createemptyworld3d());
    zo_baseed_setptrscn3d(zo_scn3d_new());
    std::strcpy(e->basefile, "a.bse");
    std::strcpy(e->world3dfile, "a.wld");
    std::strcpy(e->scn3dfile, "a.scn");
    zo_baseed_exit();
    EXPECT_EQ(zo_baseed_gethelpermodel(), nullptr);
    EXPECT_EQ(zo_baseed_getptrbase(), nullptr);
    EXPECT_EQ(zo_baseed_getptrworld3d(), nullptr);
    EXPECT_EQ(zo_baseed_getptrscn3d(), nullptr);
    EXPECT_STREQ(e->basefile, "");
    EXPECT_STREQ(e->world3dfile, "");
    EXPECT_STREQ(e->scn3dfile, "");
    EXPECT_NE(e->selection, nullptr) << "the record stays installed";
}

TEST_F(BaseEditorFileTest, ScriptRowsReportANullBase)
{
    zo_baseed_ginstall(nullptr);
    const char *checked[] = {
        "zo_baseed_setbasename",     "zo_baseed_savebase",
        "zo_baseed_saveasbase",      "zo_baseed_mergebase",
        "zo_baseed_editbasefield",   "zo_baseed_importbasefield",
        "zo_baseed_exportbasefield", "zo_baseed_insertworld3d",
        "zo_baseed_insertvuz",       "zo_baseed_optimizeanim",
        "zo_baseed_optimizetexture", "zo_baseed_generategeom",
        "zo_baseed_insertactor",     "zo_baseed_deleteactor",
        "zo_baseed_copyactor",       "zo_baseed_copymultipleactor",
        "zo_baseed_actorproperty",   "zo_baseed_actoreditfield",
        "zo_baseed_insertbitmap",    "zo_baseed_deletebitmap",
        "zo_baseed_editbitmap",      "zo_baseed_importassetfromscn3d",
    };
    for (const char *name : checked) {
        const int32_t errors = zotest::errorCount();
        EXPECT_EQ(zotest::callInt(name, {nullptr, nullptr}), 0) << name;
        EXPECT_EQ(zotest::errorCount(), errors + 1) << name;
    }
    EXPECT_TRUE(g.asked.empty()) << "no dialog for a refused call";
    // newbase, loadbase and closebase pass null on
    const int32_t errors = zotest::errorCount();
    zo_tbase *b = (zo_tbase *)zotest::callVoid("zo_baseed_newbase", {nullptr});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(zotest::callVoid("zo_baseed_loadbase", {nullptr, ""}), nullptr);
    EXPECT_EQ(zotest::callInt("zo_baseed_closebase", {(void *)b}), 0);
    EXPECT_EQ(zotest::callInt("zo_baseed_closebase", {nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), errors);
}

} // namespace
