// The graph editor's property windows with scripted clicks and hooked dialogs: the
// picture choice (closing the selector removes the picture, an event takes the picture's
// size), copies from the element itself, references applied while a node window is
// open, and fields emptied in the field editor.
#include "tools/desktop/tests/grapheditor_fixture.h"

#include "engine/data/zo_field.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/winbox/zo_winbox.h"

using graphtest::addNode;
using graphtest::dialogs;

namespace
{

// The fixture owns one editor with two pictures of different sizes, so a test can tell by the size
// alone which one was taken. Tests queue clicks and dialog answers first and then call a run
// function, which works through them.
class GraphWindowTest : public graphtest::GraphEditorTest
{
protected:
    void SetUp() override
    {
        GraphEditorTest::SetUp();
        g = zo_grapheditor_new();
        // The order of insertion fixes the indexes the tests use: "sun" is picture 0 with 4x4 and
        // "moon" is picture 1 with 20x10.
        zo_grapheditor_insertbitmap(g, zo_bitmap_create("sun", 4, 4, 32));
        zo_grapheditor_insertbitmap(g, zo_bitmap_create("moon", 20, 10, 32));
    }
    void TearDown() override
    {
        // A test that fails before its window is created leaves w null. The window goes before the
        // graph it edits is freed.
        if (w)
            zo_winbox_windowkill(w);
        zo_grapheditor_free(g);
        GraphEditorTest::TearDown();
    }
    // Clicks into an input, clears what it shows, types the text and Enter.
    static void type(zo_twbwindow *window, const char *input, const char *text)
    {
        // A failed assertion here returns from this helper only; the calling test goes on.
        ASSERT_TRUE(zotest::clickRessource(window, input)) << input;
        // Key 8 is backspace. Eight of them clear at most eight characters, so an input showing a
        // longer text would not be emptied.
        for (int32_t i = 0; i < 8; i++)
            zotest::inputTypeKey(8);
        zotest::inputText(text);
        zotest::inputTypeKey(13);
    }

    zo_tgrapheditor *g = nullptr;
    // TearDown kills just the window held here, so a test that opens a second one must kill the
    // first itself.
    zo_twbwindow *w = nullptr;
};

} // namespace

TEST_F(GraphWindowTest, TheGraphWindowsBitmapClosedRemovesTheBackgroundPicture)
{
    g->bitmap = 1;
    w = zo_grapheditor_creategraphwindow(g);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->sizex, 2 * 152 + 2);
    ASSERT_TRUE(zotest::clickRessource(w, "Tinynode"));
    type(w, "Grapheditorname", "orchard");
    // No answer is queued in dialogs().choices, which is how a test closes a selector without
    // choosing.
    ASSERT_TRUE(zotest::clickRessource(w, "Bitmap")); // the selector is closed
    ASSERT_TRUE(zotest::clickRessource(w, "Close"));
    // These waits stand behind the Close click as a probe. If Close ends the window they stay in
    // the queue and inputPending() is above 0; if it were ignored, the run would use them up.
    zotest::inputWait(4);
    zo_grapheditor_rungraphwindow(w, g);
    EXPECT_EQ(g->bitmap, -1);
    EXPECT_EQ(g->flags & ZO_GRAPHEDITOR_TINYNODE, (uint32_t)ZO_GRAPHEDITOR_TINYNODE);
    EXPECT_STREQ(g->name, "orchard");
    EXPECT_EQ(dialogs().titles, std::vector<std::string>{"Select bitmap"});
    EXPECT_GT(zotest::inputPending(), 0) << "Close ended the window";

    // Running does not destroy the window, so the same one is used again. Answer 0 is a real
    // picture and must not be mistaken for none, which is -1.
    dialogs().choices = {0};
    ASSERT_TRUE(zotest::clickRessource(w, "Bitmap"));
    zo_grapheditor_rungraphwindow(w, g);
    EXPECT_EQ(g->bitmap, 0);
}

TEST_F(GraphWindowTest, AnEventsPictureGivesItThePicturesSize)
{
    zo_grapheditor_insertevent(g);
    zo_tgrapheditorevent *e = zo_grapheditor_getindexedevent(g, 0);
    w = zo_grapheditor_createeventwindow(e);
    ASSERT_NE(w, nullptr);
    dialogs().choices = {1};
    ASSERT_TRUE(zotest::clickRessource(w, "Bitmap"));
    // The negative text checks that the sign is accepted, and that the position is taken over in
    // the same run as the picture.
    type(w, "Posx", "-40");
    zo_grapheditor_runeventwindow(w, g, e);
    EXPECT_EQ(e->bitmap, 1);
    EXPECT_EQ(e->width, 20);
    EXPECT_EQ(e->height, 10);
    EXPECT_EQ(e->x, -40);

    // closing the selector removes the picture and keeps the size
    ASSERT_TRUE(zotest::clickRessource(w, "Bitmap"));
    // The single answer 1 was used up by the first run, so this selector is closed: bitmap goes
    // from 1 to -1 while the width stays 20.
    zo_grapheditor_runeventwindow(w, g, e);
    EXPECT_EQ(e->bitmap, -1);
    EXPECT_EQ(e->width, 20);
}

// Source and target are the same node here. A copy that released the target's field before reading
// the source would lose the "petals" key.
TEST_F(GraphWindowTest, ANodeCopyOfItselfKeepsItsData)
{
    addNode(g, "a", 0, 0, 10, 20, 30);
    // The last three arguments are the colour and land in color[1] to color[3], so color[1] is 40
    // here and 10 for node "a".
    zo_tgrapheditornode *n = addNode(g, "b", 0, 100, 40, 50, 60);
    std::strcpy(n->type, "rose");
    n->bitmap = 1;
    zo_field_insertkey(n->field, "petals", "5", "");
    w = zo_grapheditor_createnodewindow(n);
    ASSERT_NE(w, nullptr);
    // Node "b" was added second, so answer 1 picks the very node being edited.
    dialogs().choices = {1};
    ASSERT_TRUE(zotest::clickRessource(w, "Copy"));
    zo_grapheditor_runnodewindow(w, g, n);
    EXPECT_STREQ(n->type, "rose");
    EXPECT_EQ(n->color[1], 40);
    EXPECT_EQ(n->color[3], 60);
    EXPECT_EQ(n->bitmap, 1);
    ASSERT_NE(n->field, nullptr);
    EXPECT_STREQ(zo_field_getindexedkeyvalue(n->field, 0), "5");
    EXPECT_STREQ(dialogs().titles.at(0).c_str(), "Select node");

    // a copy of another node takes its type, colour, picture and field, not its name
    dialogs().choices = {0};
    // Node "a" has no type, no picture and no keys, so the copy must also carry over what is
    // empty: color[1] goes from 40 to 10, bitmap from 1 to -1 and the key count from 1 to 0.
    ASSERT_TRUE(zotest::clickRessource(w, "Copy"));
    zo_grapheditor_runnodewindow(w, g, n);
    EXPECT_STREQ(n->name, "b");
    EXPECT_STREQ(n->type, "");
    EXPECT_EQ(n->color[1], 10);
    EXPECT_EQ(n->bitmap, -1);
    EXPECT_EQ(zo_field_getnbkey(n->field), 0);
}

TEST_F(GraphWindowTest, ATypeTypedInTheNodeWindowTakesTheReferenceAtTheNextPass)
{
    zo_grapheditor_insertref(g);
    zo_tgrapheditorref *r = &g->ref[0];
    std::strcpy(r->type, "tree");
    // The values differ from one another, so a component copied to the wrong place would show in
    // the checks of color[1] and color[3].
    r->color[0] = 255;
    r->color[1] = 1;
    r->color[2] = 2;
    r->color[3] = 3;
    r->bitmap = 1;
    zo_field_insertkey(r->field, "height", "10", "");
    zo_field_insertkey(r->field, "fruit", "apple", "");
    zo_tgrapheditornode *n = addNode(g, "oak", 0, 0);
    w = zo_grapheditor_createnodewindow(n);
    ASSERT_NE(w, nullptr);
    type(w, "Type", "tree");
    // The reference is applied in a pass after the one that takes the typed text. The waits keep
    // the window open for it before the close is queued.
    zotest::inputWait(2); // one more pass with the window open
    zotest::closeWindow(w);
    zo_grapheditor_runnodewindow(w, g, n);
    EXPECT_STREQ(n->type, "tree");
    EXPECT_EQ(n->color[1], 1);
    EXPECT_EQ(n->color[3], 3);
    EXPECT_EQ(n->bitmap, 1);
    // Both keys must arrive, in their order. The count is asserted first because the next line
    // reads index 1.
    ASSERT_EQ(zo_field_getnbkey(n->field), 2);
    EXPECT_STREQ(zo_field_getindexedkeyname(n->field, 1), "fruit");
}

TEST_F(GraphWindowTest, ImportAndCopyFieldCopyTheReferencesField)
{
    for (const char *type : {"tree", "bush"}) {
        zo_grapheditor_insertref(g);
        // The entry is looked up through g->ref after each insertion instead of through a pointer
        // kept from before. The window below gets its address once both references exist.
        std::strcpy(g->ref[g->nbref - 1].type, type);
    }
    zo_field_insertkey(g->ref[1].field, "leaves", "many", "");
    g->ref[1].color[1] = 90;

    // the reference window: "Copy field" from another reference, the same one leaves it
    w = zo_grapheditor_createrefwindow(&g->ref[0]);
    ASSERT_NE(w, nullptr);
    // One answer for each click: 0 is the reference being edited and must change nothing, 1 is
    // "bush", whose field is then copied.
    dialogs().choices = {0, 1};
    ASSERT_TRUE(zotest::clickRessource(w, "Copy field"));
    ASSERT_TRUE(zotest::clickRessource(w, "Copy field"));
    zo_grapheditor_runrefwindow(w, g, &g->ref[0]);
    // The field has to be a copy of its own. With a shared pointer, a key changed in one reference
    // would change in the other too.
    ASSERT_NE(g->ref[0].field, g->ref[1].field);
    EXPECT_STREQ(zo_field_getindexedkeyvalue(g->ref[0].field, 0), "many");
    // "Copy field" takes the field alone, so the type does not become "bush".
    EXPECT_STREQ(g->ref[0].type, "tree");
    // w is about to take the link window, and TearDown would no longer reach this one.
    zo_winbox_windowkill(w);

    // the link window's "Import" takes type, colour and field
    addNode(g, "a", 0, 0);
    addNode(g, "b", 200, 0);
    zo_grapheditor_nodeinsertlink(g, &g->node[0], 1);
    // The link's address is taken after both nodes and the link are inserted, so nothing is added
    // to the graph while the window holds it.
    zo_tgrapheditorlink *l = &g->node[0].link[0];
    w = zo_grapheditor_createlinkwindow(l);
    ASSERT_NE(w, nullptr);
    dialogs().choices = {1};
    ASSERT_TRUE(zotest::clickRessource(w, "Import"));
    zo_grapheditor_runlinkwindow(w, g, l);
    EXPECT_STREQ(l->type, "bush");
    EXPECT_EQ(l->color[1], 90);
    EXPECT_STREQ(zo_field_getindexedkeyvalue(l->field, 0), "many");
    // Import also makes a separate field, although the key in it is the same.
    EXPECT_NE(l->field, g->ref[1].field);
}

TEST_F(GraphWindowTest, AFieldEmptiedInTheFieldEditorLeavesTheElementWithoutField)
{
    zo_tgrapheditornode *n = addNode(g, "a", 0, 0);
    zo_field_insertkey(n->field, "x", "1", "");
    // The hook plays the field editor: it gets the field and returns the one to keep. Deleting
    // index 0 until no key is left avoids counting through indexes that shift.
    dialogs().field = [](zo_tfield *f) {
        while (zo_field_getnbkey(f) > 0)
            zo_field_deletekey(f, 0);
        return f;
    };
    w = zo_grapheditor_createnodewindow(n);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(zotest::clickRessource(w, "Field"));
    zo_grapheditor_runnodewindow(w, g, n);
    // An emptied field is dropped altogether, so code reading a node's field must expect null and
    // not just a field with no keys.
    EXPECT_EQ(n->field, nullptr);

    // a field the editor answers with keys is kept
    dialogs().field = [](zo_tfield *f) {
        zo_field_insertkey(f, "y", "2", "");
        return f;
    };
    // The node's field is null at this click. The key "y" can only arrive if the window hands the
    // editor a field to fill and stores the one it returns.
    ASSERT_TRUE(zotest::clickRessource(w, "Field"));
    zo_grapheditor_runnodewindow(w, g, n);
    ASSERT_NE(n->field, nullptr);
    EXPECT_STREQ(zo_field_getindexedkeyname(n->field, 0), "y");
}
