// The declaration tree of a text: its sections in order with ids in adding order, the
// document's declarations read through the field splitter, the project's lists, the
// current base's objects, and the toolkit's hook and absence.
#include "tools/desktop/tests/texted_fixture.h"

#include "engine/base/zo_base.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_field.h"
#include "tools/editors/zo_baseed.h"

namespace
{

// One row of a tree as read back from the toolkit. The equality lets a test compare a whole tree
// with one EXPECT_EQ, so a wrong id, text, level or order all fail the same way.
struct Entry {
    int32_t id;
    std::string text;
    int32_t level;
    bool operator==(const Entry &o) const
    {
        return id == o.id && text == o.text && level == o.level;
    }
};

// Googletest prints mismatching rows through this operator. It has to stay in the namespace of
// Entry, where argument-dependent lookup finds it; otherwise a failure shows raw bytes.
std::ostream &operator<<(std::ostream &out, const Entry &e)
{
    return out << "{" << e.id << ", \"" << e.text << "\", " << e.level << "}";
}

// Reads the rows by index, so the result keeps the tree's own order. Id, text and level start
// afresh for each row, so no value can carry over from the row before.
std::vector<Entry> entries(zo_twinboxtreeselect *tree)
{
    std::vector<Entry> out;
    for (int32_t i = 0; i < zo_winbox_getnbtreeselect(tree); i++) {
        Entry e{0, "", 0};
        char text[512] = "";
        zo_winbox_gettreeselect(tree, i, &e.id, text, &e.level);
        e.text = text;
        out.push_back(e);
    }
    return out;
}

// The hook takes no arguments, so the test passes the list it is to answer through this global,
// which must be set before the tree is created.
zo_twinboxtreeselect *g_hooklist;
void *createHook()
{
    return g_hooklist;
}

} // namespace

// The three project headings come out even with no names below them, while a null document and an
// absent base add no headings of their own.
TEST_F(TextedTest, TreeOfANullDocumentWithoutBaseHoldsTheProjectSections)
{
    zo_twinboxtreeselect *tree = zo_winbox_texteditorcreatetreeselect(nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(entries(tree), (std::vector<Entry>{{0, "Project basic", 0},
                                                 {1, "Project field", 0},
                                                 {2, "Project grapheditor", 0}}));
    zo_winbox_closetreeselect(tree);
}

TEST_F(TextedTest, TreeListsTheDocumentsDeclarationsAndTheProjectsNames)
{
    // The bare "const" and "dim" and the one-field "OnlyOne" yield no row. In "A, N, B, T1, P1,
    // T2, P2" the second field is the name and the fourth and sixth are the types, giving
    // "N(T1,T2)"; "lib,run,int" has no parameters and gives "run()". Keywords match in any case,
    // as "Define" and "DeclareVubFunction" show.
    zo_ttexteditor *d =
        makedoc({"const Speed,3", "const", "Define Name,\"x\"", "dim counter", "dim",
                 "declarefunction A, N, B, T1, P1, T2, P2", "declarefunction OnlyOne",
                 "DeclareVubFunction lib,run,int", "print 1"});
    zo_baseed_insertbasic();
    zo_baseed_insertfield(); // "baseed_field" = "No name"
    zo_baseed_insertfield();
    // Fetched before slot 1 gets its new field, because the test itself frees the replaced one and
    // could not reach it afterwards.
    zo_tfield *unnamed = zo_baseed_getindexedfield(1);
    zo_baseed_setindexedfield(1, zo_field_new()); // no "baseed_field": left out
    zo_field_free(unnamed);
    zo_baseed_insertgrapheditor();
    zo_winbox_texteditorcrunch(d, 2); // a packed document is read as well
    zo_twinboxtreeselect *tree = zo_winbox_texteditorcreatetreeselect(d);
    EXPECT_EQ(d->level, 2) << "left packed as it came";
    EXPECT_EQ(entries(tree), (std::vector<Entry>{{0, "Document const", 0},
                                                 {1, "Speed", 1},
                                                 {2, "Name", 1},
                                                 {3, "Document variable", 0},
                                                 {4, "counter", 1},
                                                 {5, "Document function", 0},
                                                 {6, "N(T1,T2)", 1},
                                                 {7, "run()", 1},
                                                 {8, "Project basic", 0},
                                                 {9, "New basic", 1},
                                                 {10, "Project field", 0},
                                                 {11, "No name", 1},
                                                 {12, "Project grapheditor", 0},
                                                 {13, "No name", 1}}));
    zo_winbox_closetreeselect(tree);
    // The project's lists are not part of the document and are emptied by hand; entries left
    // behind would show up in the other trees, which expect bare project headings. Field 1 goes
    // before field 0, so the first deletion does not shift the index of the second.
    zo_baseed_deleteindexedgrapheditor(0);
    zo_baseed_deleteindexedfield(1);
    zo_baseed_deleteindexedfield(0);
    zo_baseed_deletebasic(0);
    zo_winbox_texteditorfree(d);
}

TEST_F(TextedTest, TreeListsTheCurrentBasesObjects)
{
    zo_tbase *base = zo_base_new();
    ASSERT_NE(base, nullptr);
    zo_base_insertmodel(base, "hedge");
    zo_base_insertactor(base, "bee", 0, 0, 0, 0, 0, 0, 0);
    zo_base_insertlight(base, "sun");
    zo_base_insertshadow(base, "lawn", "rock");
    zo_tpathfind *net = zo_pathfind_new();
    zo_pathfind_setname(net, "walk");
    zo_base_insertpathfind(base, net);
    // The test's base is current only while the tree is built. The former one is put back before
    // the rows are read, so the rows must not depend on the current base, and the base is no
    // longer current when it is freed below.
    zo_tbase *before = zo_baseed_getptrbase();
    zo_baseed_setptrbase(base);
    zo_twinboxtreeselect *tree = zo_winbox_texteditorcreatetreeselect(nullptr);
    zo_baseed_setptrbase(before);
    const std::vector<Entry> got = entries(tree);
    // Skips the three project headings, ids 0 to 2, which is why the expected ids start at 3. The
    // tree must hold at least three rows for this range to be valid.
    const std::vector<Entry> tail(got.begin() + 3, got.end());
    // Sections without objects, such as "Base bitmap", keep their heading. The single net "walk"
    // is listed under both "Base pathfind" headings, "Base groupanim" is a level 1 row inside the
    // model section, and a shadow joins its two names as "lawn:rock".
    EXPECT_EQ(tail, (std::vector<Entry>{{3, "Base actor", 0},
                                        {4, "bee", 1},
                                        {5, "Base model", 0},
                                        {6, "hedge", 1},
                                        {7, "Base groupanim", 1},
                                        {8, "Base light", 0},
                                        {9, "sun", 1},
                                        {10, "Base shadow", 0},
                                        {11, "lawn:rock", 1},
                                        {12, "Base pathfind", 0},
                                        {13, "walk", 1},
                                        {14, "Base bitmap", 0},
                                        {15, "Base eventbox", 0},
                                        {16, "Base path", 0},
                                        {17, "Base pathfind", 0},
                                        {18, "walk", 1},
                                        {19, "Base material", 0},
                                        {20, "Nullpicture", 1},
                                        {21, "Base world", 0},
                                        {22, "sector_null", 1},
                                        {23, "sector_null", 2}}))
        << "a new world holds its null sector, object and material";
    zo_winbox_closetreeselect(tree);
    zo_base_free(base);
}

TEST_F(TextedTest, TreeComesFromTheHookAndIsNullWithoutTheToolkit)
{
    // Created before the hook is inserted, so the address is known and the comparison below can
    // tell this list from one the toolkit would make itself.
    g_hooklist = zo_winbox_createtreeselect();
    zo_plugin_callbackinsert("zo_winbox_createtreeselectcb", (zo_tfunction)&createHook);
    zo_twinboxtreeselect *tree = zo_winbox_texteditorcreatetreeselect(nullptr);
    zo_plugin_callbackdeletefunction("zo_winbox_createtreeselectcb", (zo_tfunction)&createHook);
    EXPECT_EQ(tree, g_hooklist) << "the hook builds the list";
    // The hook only supplies an empty list; the three project headings are still filled in by the
    // caller.
    EXPECT_EQ(zo_winbox_getnbtreeselect(tree), 3);
    // Both pointers name the same list, so this one close covers the two.
    zo_winbox_closetreeselect(tree);

    // Comes last because creating, reading and closing the list above all need the installed
    // toolkit.
    zo_winbox_uninstall();
    EXPECT_EQ(zo_winbox_texteditorcreatetreeselect(nullptr), nullptr);
}
