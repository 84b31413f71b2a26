// The project field's text file "project.cfg": the written layout of a full project
// field, export and import restoring the project field and the named editor fields,
// blocks of the same name, blocks without their end line, and the field's own commands.
#include "tools/editors/tests/baseed_dialogs.h"

#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"
#include "tests/support/zo_testenginefile.h"

namespace
{

using namespace baseedtest;

// name("value","") lines of the keys, in order.
std::vector<std::string> keys(zo_tfield *field)
{
    // Each key becomes "name=value", as in "texturedir=t", so whole fields compare as lists, order
    // included. A null field gives an empty list, and a null name or value counts as empty text.
    std::vector<std::string> out;
    for (int32_t i = 0; field && i < zo_field_getnbkey(field); i++) {
        const char *name = zo_field_getindexedkeyname(field, i);
        const char *value = zo_field_getindexedkeyvalue(field, i);
        out.push_back(std::string(name ? name : "") + "=" + (value ? value : ""));
    }
    return out;
}

// Lines caught by recordline. The list is shared by the whole file, so a test clears it before
// use.
std::vector<std::string> printed;

int32_t recordline()
{
    printed.push_back(textparameter(0));
    return 0;
}

class BaseEditorProjectConfigTest : public BaseEditorCommandTest
{
protected:
    void SetUp() override
    {
        BaseEditorCommandTest::SetUp();
        // Export and import do nothing without a current base, so each test needs one even though
        // it only looks at fields.
        ptr_tbaseed->base = zo_baseed_newbase(nullptr);
        // A file left by an earlier test must not be taken for this test's export.
        zo_file_kill("project.cfg");
    }
    void TearDown() override
    {
        zo_baseed_freeproject();
        BaseEditorCommandTest::TearDown();
    }
    // Inserts a field and takes it from the end of the list, at count - 1. Its key "No name" is
    // then overwritten, which gives the field the name its block is written under. The list keeps
    // ownership.
    static zo_tfield *named(const char *name)
    {
        zo_baseed_insertfield();
        zo_tfield *f = zo_baseed_getindexedfield(zo_baseed_getnbfield() - 1);
        zo_field_setnamedkeyvalue(f, "baseed_field", name);
        return f;
    }
};

TEST_F(BaseEditorProjectConfigTest, AFullProjectFieldIsWrittenInBlocksAndReadBack)
{
    zo_tfield *p = zo_field_new();
    const char *order[][2] = {
        {"orvandeldir", "../.."},
        {"cachedtexturememory", "1"},
        {"cachedtexturedir", "cache"},
        {"cachedtexturepalettedmask", "1"},
        {"cachedtextures3t1mask", "0"},
        {"cachedtextures3t5mask", "0"},
        {"cachedtexture16bitmask", "1"},
        {"cachedtexture12bitmask", "0"},
        {"cachedtexture15bitmask", "0"},
        {"cachedtexture24bitmask", "0"},
        {"cachedtexture32bitmask", "0"},
        {"texturedir", "texture"},
        {"level0", "level01/base.bse,level01/base.wbr"},
        {"world", "level01,level01/world.scn"},
        {"model", "tree,all,models/tree.scn"},
        {"skin", "models/hero.scn"},
        {"anim", "models/walk.scn,walk,move,0,"},
        {"bitmap", "sky,pictures/sky.png,all"},
    };
    for (auto &k : order)
        zo_field_insertkey(p, k[0], k[1], "");
    // From here the field belongs to the project and is freed with it, or when projectsetfield
    // puts another in its place.
    ptr_tbaseed->projectfield = p;
    zo_tfield *actors = named("Actors");
    zo_field_insertkey(actors, "speed", "12", "");
    zo_baseed_insertfield();
    // Key 0 is the name key and the only one of a new field. Without it there is no name for a
    // projectfield line.
    zo_field_deletekey(zo_baseed_getindexedfield(1), 0); // no reference name: not written

    zo_baseed_exportprojectfield();
    // the key lines as the field's text form writes them
    zo_ttexteditor *form = zo_field_exporttotexteditor(p);
    // The expected file is built from the engine's own text form of the fields, so the test checks
    // the layout and not the quoting of each line. The lines are copied, as the form is freed
    // afterwards.
    std::vector<std::string> line;
    for (int32_t i = 0; i < zo_winbox_texteditorgetnbline(form); i++) {
        char *t = nullptr;
        zo_winbox_texteditorgetline(form, &t, nullptr, nullptr, i);
        line.push_back(t);
    }
    zo_winbox_texteditorfree(form);
    ASSERT_EQ(line.size(), 18u);
    std::string expected = "assetfield\n" + line[0] + "\n" + line[1] + "\n\n";
    for (int32_t i = 2; i <= 11; i++)
        expected += line[i] + "\n";
    expected += "\n" + line[12] + "\n\n" + line[13] + "\n\n" + line[14] + "\n" + line[15] + "\n" +
                line[16] + "\n\n" + line[17] + "\nendassetfield\n\nprojectfield(Actors)\n";
    form = zo_field_exporttotexteditor(actors);
    // An editor field's block takes all its lines without grouping, the name key included; that
    // key is what restores the name on import.
    for (int32_t i = 0; i < zo_winbox_texteditorgetnbline(form); i++) {
        char *t = nullptr;
        zo_winbox_texteditorgetline(form, &t, nullptr, nullptr, i);
        expected += std::string(t) + "\n";
    }
    zo_winbox_texteditorfree(form);
    expected += "endprojectfield\n";
    EXPECT_EQ(zotest::engineFileBytes("project.cfg"), expected);
    // Checks one line literally, as the rest is compared with the engine's own output: the value
    // comes first, then the empty text passed as insertkey's last argument.
    EXPECT_EQ(line[0], "orvandeldir(\"../..\",\"\")");

    // read back over changed fields: the keys come back in their order
    const std::vector<std::string> projectkeys = keys(p), actorkeys = keys(actors);
    // The three changes are a key removed, a value replaced and a key added. Only an import that
    // replaces a field's whole contents undoes all of them; merging would leave "extra" behind.
    zo_field_deletekey(p, 3);
    zo_field_setnamedkeyvalue(p, "world", "other");
    zo_field_insertkey(actors, "extra", "1", "");
    zo_baseed_importprojectfield();
    // p is still used after the import, which refills the existing project field and does not put
    // a new one in its place.
    EXPECT_EQ(keys(p), projectkeys);
    EXPECT_EQ(keys(actors), actorkeys);
    EXPECT_EQ(zo_baseed_getnbfield(), 2) << "no field added";

    // a first key "world" gets its empty line; "model" one before each, "world" one per run
    zo_tfield *q = zo_field_new();
    // Two world keys and then two model keys give an empty line, both worlds together, and then an
    // empty line before each model.
    zo_field_insertkey(q, "world", "a,a.scn", "");
    zo_field_insertkey(q, "world", "b,b.scn", "");
    zo_field_insertkey(q, "model", "m,all,m.scn", "");
    zo_field_insertkey(q, "model", "n,all,n.scn", "");
    // Frees the field p, which must not be used afterwards, and hands q to the project.
    zo_baseed_projectsetfield(q);
    while (zo_baseed_getnbfield() > 0)
        zo_baseed_deleteindexedfield(0);
    zo_baseed_exportprojectfield();
    const std::string text = zotest::engineFileBytes("project.cfg");
    // Searching backwards from position 0 can only match at the start of the text, so this tests
    // what the file begins with.
    EXPECT_EQ(text.rfind("assetfield\n\nworld(", 0), 0u) << text;
    EXPECT_NE(text.find("\"b,b.scn\",\"\")"), std::string::npos);
    EXPECT_EQ(text.find(")\n\nworld("), std::string::npos) << "one empty line per run of world";
    EXPECT_NE(text.find(")\n\nmodel(\"n,"), std::string::npos) << "one before every model";
}

TEST_F(BaseEditorProjectConfigTest, TheEndLineDecidesWhereABlockGoes)
{
    zo_tfield *p = zo_field_new();
    zo_field_insertkey(p, "old", "1", "");
    ptr_tbaseed->projectfield = p;
    zo_tfield *doors = named("Doors");
    zo_field_insertkey(doors, "kept", "1", "");
    // The first two lines belong to no block: a key before any opening line and an end line
    // without a start. They must reach neither the project field nor an editor field.
    zotest::engineWriteFile("project.cfg", "stray(\"1\",\"\")\n"
                                           "endprojectfield\n"
                                           "assetfield\n"
                                           "texturedir(\"t\",\"\")\n"
                                           "endassetfield\n"
                                           "\n"
                                           "projectfield(Doors)\n"
                                           "baseed_field(\"Doors\",\"\")\n"
                                           "first(\"1\",\"\")\n"
                                           "endprojectfield\n"
                                           "projectfield(DOORS)\n"
                                           "baseed_field(\"Doors\",\"\")\n"
                                           "second(\"2\",\"\")\n"
                                           "endprojectfield\n"
                                           "projectfield(Gates)\n"
                                           "baseed_field(\"Gates\",\"\")\n"
                                           "width(\"3\",\"\")\n"
                                           "endprojectfield\n"
                                           "projectfield(Lost)\n"
                                           "baseed_field(\"Lost\",\"\")\n"
                                           "assetfield\n"
                                           "level0(\"x.bse\",\"\")\n"
                                           "endprojectfield\n"
                                           "projectfield(Unended)\n"
                                           "never(\"1\",\"\")\n");
    zo_baseed_importprojectfield();
    // The key "old" is gone, so the block replaced the project field's contents and did not add to
    // them.
    EXPECT_EQ(keys(p), (std::vector<std::string>{"texturedir=t"}));
    EXPECT_EQ(keys(doors), (std::vector<std::string>{"baseed_field=Doors", "second=2"}))
        << "the second block of the same name replaces the first";
    ASSERT_EQ(zo_baseed_getnbfield(), 4) << "Gates, Lost and Unended appended";
    // "DOORS" was matched with Doors ignoring case, so Gates is the first name that was not found
    // and comes right after Doors at index 1.
    EXPECT_EQ(keys(zo_baseed_getindexedfield(1)),
              (std::vector<std::string>{"baseed_field=Gates", "width=3"}));
    // The assetfield line inside the block starts the collecting of lines again, so the name line
    // before it is lost; the target opened as Lost remains, and it ends up with level0 alone.
    EXPECT_EQ(keys(zo_baseed_getindexedfield(2)), (std::vector<std::string>{"level0=x.bse"}))
        << "lines opened by assetfield and closed by endprojectfield go to the target";
    // The field was added when its opening line was read and still has the key of a new field; its
    // own lines would only have been stored at the end line.
    EXPECT_EQ(keys(zo_baseed_getindexedfield(3)),
              (std::vector<std::string>{"baseed_field=No name"}))
        << "a block without its end line is dropped";

    // without a current base neither export nor import acts
    zo_base_free(ptr_tbaseed->base);
    // The base was freed by hand, so the pointer is cleared to keep TearDown from meeting it
    // again.
    ptr_tbaseed->base = nullptr;
    const std::string before = zotest::engineFileBytes("project.cfg");
    zo_baseed_exportprojectfield();
    EXPECT_EQ(zotest::engineFileBytes("project.cfg"), before);
    zo_field_insertkey(p, "added", "1", "");
    zo_baseed_importprojectfield();
    // "texturedir" and "added" are both there. An import would have read the file's block again
    // and left one key.
    EXPECT_EQ(zo_field_getnbkey(p), 2);
}

TEST_F(BaseEditorProjectConfigTest, TheFieldsCommandsAndQuickHelp)
{
    zo_tbaseed *e = ptr_tbaseed;
    // editing a new field left empty leaves no project field, so closing asks nothing
    zo_baseed_projecteditfield();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Project field"}));
    EXPECT_EQ(e->projectfield, nullptr);
    // Acts as the user in the field dialog: it adds a key to the field being edited and hands the
    // same field back, which is then kept because it is not empty.
    g.field = [](zo_tfield *f) {
        zo_field_insertkey(f, "texturedir", "t", "");
        return f;
    };
    zo_baseed_projecteditfield();
    ASSERT_NE(e->projectfield, nullptr);
    EXPECT_EQ(keys(e->projectfield), (std::vector<std::string>{"texturedir=t"}));

    // setting frees the previous field (the sanitizer's leak check sees it), the same
    // field stays, a null one changes nothing
    zo_tfield *other = zo_field_new();
    zo_baseed_projectsetfield(other);
    EXPECT_EQ(zo_baseed_projectgetfield(), other);
    // Setting the field that is already there must not free it, or the project would be left
    // holding a freed pointer.
    zo_baseed_projectsetfield(other);
    zo_baseed_projectsetfield(nullptr);
    EXPECT_EQ(zo_baseed_projectgetfield(), other);

    printed.clear();
    // The hook is in place only around the help call, so lines printed before or after it do not
    // disturb the indices checked below.
    zo_plugin_callbackinsert("zo_driver_printconsolcb", (zo_tfunction)&recordline);
    zo_baseed_projectfieldassethelp();
    zo_plugin_callbackdeletefunction("zo_driver_printconsolcb", (zo_tfunction)&recordline);
    ASSERT_EQ(printed.size(), 23u);
    EXPECT_EQ(printed[0], "");
    EXPECT_EQ(printed[1], "Field asset quick help.");
    // The keys' lines start at index 3 and the bitmap's, at 22, is the last. A line added to or
    // removed from the help moves these indices and the total of 23.
    EXPECT_EQ(printed[3], "- orvandeldir(dirname) -> Location of Orvandel Zo install dir "
                          "(relative to the project)");
    EXPECT_EQ(printed[16], "- world(levelname,levelfile) -> World3d asset name and source file "
                           "name relative to the project");
    EXPECT_EQ(printed[22], "- bitmap(bitmapname,bitmapfile,forceflag[all;basename]) -> Bitmap "
                           "name, file location and forceflag");
}

} // namespace
