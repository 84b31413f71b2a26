// The graph editor window with a scripted pointer and hooked dialogs: the modal loop's
// menu bar, pop-up and canvas drag, node creation on the grid, links, events stretched
// from a corner, reference and picture commands, the property scan, and Load.
#include "tools/desktop/tests/grapheditor_fixture.h"

#include <algorithm>

#include "engine/data/zo_field.h"
#include "engine/files/zo_file.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/winbox/zo_winbox.h"
#include "platform/sdk/sdk_input.h"

using graphtest::addNode;
using graphtest::dialogs;

namespace
{

enum { MenuRow = 12, ListTop = 10 };

// Pop-up codes the tests use.
enum {
    CreateNode = 1,
    BandDelete = 3,
    Move = 4,
    Copy = 6,
    Property = 9,
    Link = 11,
    CreateEvent = 15,
    MoveEvent = 18,
};

class GraphEditorLoopTest : public graphtest::GraphEditorTest
{
protected:
    void TearDown() override
    {
        if (editor.menu)
            zo_grapheditor_free(zo_grapheditor_editorend(&editor));
        GraphEditorTest::TearDown();
    }
    // The editor's state on a graph, as launch starts it.
    zo_tgrapheditor *start(zo_tgrapheditor *graph = nullptr)
    {
        zo_grapheditor_editorstart(&editor, graph);
        return editor.graph;
    }
    void popup(int32_t code, int32_t x, int32_t y)
    {
        editor.clickx = x;
        editor.clicky = y;
        zo_grapheditor_popupcommand(&editor, code);
    }
    // The pointer put at (x, y) with every queued poll taken, so that the next movement
    // counts from there.
    static void placePointer(int32_t x, int32_t y)
    {
        zotest::inputMove(x, y);
        while (zotest::inputPending() > 0)
            zo_mouse_displaydynamic();
    }
    // A left drag: pressed at the first point, held through the others, released.
    static void drag(const std::vector<std::pair<int32_t, int32_t>> &points)
    {
        zotest::inputWait(1);
        sdk_input_endpoll();
        sdk_input_move(points[0].first, points[0].second);
        sdk_input_button(zotest::InputLeft, 1);
        sdk_input_endpoll();
        for (size_t i = 1; i < points.size(); i++) {
            sdk_input_move(points[i].first, points[i].second);
            sdk_input_endpoll();
        }
        sdk_input_button(zotest::InputLeft, 0);
        sdk_input_endpoll();
    }

    zo_tgrapheditorwindow editor = {};
};

} // namespace

TEST_F(GraphEditorLoopTest, LaunchOnNullQuitAtOnceAnswersANewEmptyGraph)
{
    std::strcpy(ptr_tglobalgrapheditor, "old.grp");
    zo_tgrapheditor *g = zo_grapheditor_launch(nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->nbnode, 0);
    EXPECT_EQ(g->nbref, 0);
    EXPECT_EQ(zo_grapheditor_getnbevent(g), 0);
    EXPECT_EQ(g->bitmap, -1);
    EXPECT_STREQ(ptr_tglobalgrapheditor, "") << "the current file is cleared at every start";
    zo_grapheditor_free(g);
}

TEST_F(GraphEditorLoopTest, ExitFromTheMenuBarAsksAndEndsOnlyOnOk)
{
    zo_tgrapheditor *g = zo_grapheditor_new();
    for (int32_t answer : {0, -1}) {
        dialogs().request = answer;
        dialogs().requests = 0;
        // "File" at the bar's first slot, then its seventh row "Exit"
        zotest::inputWait(1); // a button released just before would read as held
        zotest::inputClick(30, 5);
        zotest::inputWait(1);
        zotest::inputClick(40, 18 + ListTop + 6 * MenuRow + 5);
        zotest::inputWait(4);
        zo_tgrapheditor *back = zo_grapheditor_launch(g);
        EXPECT_EQ(back, g);
        EXPECT_EQ(dialogs().requests, 1);
        if (answer == 0)
            EXPECT_GT(zotest::inputPending(), 0) << "Ok ended the editor before the input did";
        else
            EXPECT_EQ(zotest::inputPending(), 0) << "Cancel went on until the input ended";
        while (zotest::inputPending() > 0)
            zo_mouse_displaydynamic();
    }
    zo_grapheditor_free(g);
}

TEST_F(GraphEditorLoopTest, CreateNodeSnapsTheClickToTheCanvasGrid)
{
    struct Case {
        int32_t x, y, nodex, nodey;
    } const cases[] = {
        {100, 60, 104, 48}, {3, 13, 0, 0}, {4, 20, 8, 8}, {11, 27, 8, 16}, {0, 5, 0, -8},
    };
    zo_tgrapheditor *g = start();
    for (const Case &c : cases) {
        popup(CreateNode, c.x, c.y);
        ASSERT_GT(g->nbnode, 0);
        const zo_tgrapheditornode &n = g->node[g->nbnode - 1];
        EXPECT_EQ(n.x, c.nodex) << c.x << "," << c.y;
        EXPECT_EQ(n.y, c.nodey) << c.x << "," << c.y;
        EXPECT_EQ(n.bitmap, -1);
        EXPECT_NE(n.field, nullptr);
    }
    EXPECT_EQ(g->nbnode, 5);
}

TEST_F(GraphEditorLoopTest, TheRightButtonRollsThePopUpAtTheClick)
{
    // right click at (100, 60); "Create node" is the list's first row
    zotest::inputClick(100, 60, zotest::InputRight);
    zotest::inputClick(120, 60 + ListTop + 5);
    zo_tgrapheditor *g = zo_grapheditor_launch(nullptr);
    ASSERT_EQ(g->nbnode, 1);
    EXPECT_EQ(g->node[0].x, 104);
    EXPECT_EQ(g->node[0].y, 48);
    zo_grapheditor_free(g);
}

TEST_F(GraphEditorLoopTest, DraggingTheCanvasPansNodesBySnappingUnlessTiny)
{
    struct Case {
        bool tiny;
        int32_t pressx, pressy;
        int32_t x0, y0, x1, y1; // the nodes afterwards
    } const cases[] = {
        {false, 400, 400, 32, 24, 224, 112}, // empty canvas: every node, then snapped
        {true, 400, 400, 31, 21, 221, 111},  // tiny nodes keep the exact movement
        {false, 20, 30, 32, 24, 200, 100},   // on node 0: that node alone
    };
    for (const Case &c : cases) {
        zo_tgrapheditor *g = zo_grapheditor_new();
        if (c.tiny)
            g->flags |= ZO_GRAPHEDITOR_TINYNODE;
        addNode(g, "a", 10, 10);
        addNode(g, "b", 200, 100);
        zo_grapheditor_insertevent(g);
        zo_tgrapheditorevent *e = zo_grapheditor_getindexedevent(g, 0);
        e->x = 50;
        e->y = 300;
        drag({{c.pressx, c.pressy}, {c.pressx + 13, c.pressy + 5}, {c.pressx + 21, c.pressy + 11}});
        g = zo_grapheditor_launch(g);
        EXPECT_EQ(g->node[0].x, c.x0) << c.tiny << " " << c.pressx;
        EXPECT_EQ(g->node[0].y, c.y0) << c.tiny << " " << c.pressx;
        EXPECT_EQ(g->node[1].x, c.x1) << c.tiny << " " << c.pressx;
        EXPECT_EQ(g->node[1].y, c.y1) << c.tiny << " " << c.pressx;
        e = zo_grapheditor_getindexedevent(g, 0);
        EXPECT_EQ(e->x, 50) << "events stay";
        EXPECT_EQ(e->y, 300);
        zo_grapheditor_free(g);
    }
}

TEST_F(GraphEditorLoopTest, MovedNodesFollowUntilTheNextClickAndEventsNeverSnap)
{
    zo_tgrapheditor *g = start();
    addNode(g, "a", 16, 16);
    zo_grapheditor_insertevent(g);
    zo_tgrapheditorevent *e = zo_grapheditor_getindexedevent(g, 0);
    e->x = 300;
    e->y = 300;
    e->width = e->height = 20;
    // the pointer moves by (+7, +3) then clicks where it is
    placePointer(200, 200);
    zotest::inputMove(207, 203);
    zotest::inputClick(207, 203);
    popup(Move, 20, 40);
    EXPECT_EQ(g->node[0].x, 24) << "16 + 7 snapped";
    EXPECT_EQ(g->node[0].y, 16) << "16 + 3 snapped";

    placePointer(200, 200);
    zotest::inputMove(207, 203);
    zotest::inputClick(207, 203);
    popup(MoveEvent, 305, 317);
    e = zo_grapheditor_getindexedevent(g, 0);
    EXPECT_EQ(e->x, 307);
    EXPECT_EQ(e->y, 303);

    // Copy: a copy without links follows, snaps, and keeps the original in place
    addNode(g, "b", 200, 200);
    zo_grapheditor_nodeinsertlink(g, &g->node[0], 1);
    zo_field_insertkey(g->node[0].field, "hp", "3", "");
    placePointer(100, 100);
    zotest::inputMove(140, 100);
    zotest::inputClick(140, 100);
    popup(Copy, 30, 40);
    ASSERT_EQ(g->nbnode, 3);
    EXPECT_EQ(g->node[0].x, 24);
    EXPECT_EQ(g->node[2].x, 64);
    EXPECT_EQ(g->node[2].y, 16);
    EXPECT_STREQ(g->node[2].name, "a");
    EXPECT_EQ(g->node[2].nblink, 0);
    ASSERT_NE(g->node[2].field, g->node[0].field);
    EXPECT_STREQ(zo_field_getindexedkeyvalue(g->node[2].field, 0), "3");
}

TEST_F(GraphEditorLoopTest, ALinkIsAddedOnlyWhenTheClickEndsOnAnotherNode)
{
    struct Case {
        int32_t endx, endy, links;
    } const cases[] = {
        {250, 30, 1},  // on node 1
        {20, 30, 0},   // on the source itself
        {400, 400, 0}, // on empty canvas
    };
    for (const Case &c : cases) {
        zo_tgrapheditor *g = start(zo_grapheditor_new());
        addNode(g, "a", 0, 0);
        addNode(g, "b", 200, 0);
        zotest::inputMove(300, 300);
        zotest::inputClick(c.endx, c.endy);
        popup(Link, 10, 22);
        ASSERT_EQ(g->node[0].nblink, c.links) << c.endx;
        EXPECT_EQ(g->node[1].nblink, 0);
        if (c.links) {
            EXPECT_EQ(g->node[0].link[0].target, 1);
            const int32_t *color = g->node[0].link[0].color;
            EXPECT_EQ(color[0], 255);
            EXPECT_EQ(color[1], 0);
            EXPECT_EQ(color[2], 128);
            EXPECT_EQ(color[3], 0);
        }
        zo_grapheditor_free(zo_grapheditor_editorend(&editor));
    }
}

TEST_F(GraphEditorLoopTest, AnEventStretchedAboveAndLeftGetsAPositiveSize)
{
    struct Case {
        int32_t endx, endy, x, y, w, h;
    } const cases[] = {
        {340, 232, 300, 200, 40, 20},
        {250, 162, 250, 150, 50, 50}, // the corner at the closing click
    };
    zo_tgrapheditor *g = start();
    for (const Case &c : cases) {
        zotest::inputMove(350, 260);
        zotest::inputClick(c.endx, c.endy);
        popup(CreateEvent, 300, 212);
        const int32_t n = zo_grapheditor_getnbevent(g);
        zo_tgrapheditorevent *e = zo_grapheditor_getindexedevent(g, n - 1);
        EXPECT_EQ(e->x, c.x) << c.endx;
        EXPECT_EQ(e->y, c.y) << c.endx;
        EXPECT_EQ(e->width, c.w) << c.endx;
        EXPECT_EQ(e->height, c.h) << c.endx;
    }
}

TEST_F(GraphEditorLoopTest, ARubberBandTakesWhatLiesStrictlyInside)
{
    zo_tgrapheditor *g = start();
    addNode(g, "in", 100, 100);   // 100..228 x 100..132
    addNode(g, "edge", 300, 100); // x + w == 428: not strictly inside a band ending at 428
    addNode(g, "out", 100, 400);
    // band from (90, 102) to (428, 162) on screen: canvas (90, 90) to (428, 150)
    zotest::inputMove(200, 200);
    zotest::inputClick(428, 162);
    popup(BandDelete, 90, 102);
    ASSERT_EQ(g->nbnode, 2);
    EXPECT_STREQ(g->node[0].name, "edge");
    EXPECT_STREQ(g->node[1].name, "out");
    EXPECT_EQ(zo_grapheditor_isinband(300, 100, 128, 32, 428, 150, 90, 90), 0);
    EXPECT_EQ(zo_grapheditor_isinband(300, 100, 128, 32, 429, 150, 90, 90), 1);

    // a band that no click closes changes nothing
    popup(BandDelete, 0, 12);
    EXPECT_EQ(g->nbnode, 2);
}

TEST_F(GraphEditorLoopTest, ReferenceCommandsWithoutReferencesDoNothing)
{
    zo_tgrapheditor *g = start();
    for (int32_t code : {258, 259, 261}) {
        zo_grapheditor_menucommand(&editor, code);
        EXPECT_EQ(g->nbref, 0) << code;
    }
    EXPECT_TRUE(dialogs().titles.empty()) << "no selector without references";

    // Delete repeats until the selector is closed
    for (int32_t i = 0; i < 3; i++) {
        zo_grapheditor_insertref(g);
        g->ref[i].type[0] = (char)('a' + i);
    }
    dialogs().titles.clear();
    dialogs().choices = {1, 0};
    zo_grapheditor_menucommand(&editor, 258);
    ASSERT_EQ(g->nbref, 1);
    EXPECT_STREQ(g->ref[0].type, "c");
    EXPECT_EQ(dialogs().titles.size(), 3u);
    EXPECT_EQ(dialogs().titles[0], "Select reference");

    // Copy appends a deep copy of the chosen reference
    zo_field_insertkey(g->ref[0].field, "size", "2", "");
    dialogs().choices = {0};
    zo_grapheditor_menucommand(&editor, 259);
    ASSERT_EQ(g->nbref, 2);
    EXPECT_STREQ(g->ref[1].type, "c");
    ASSERT_NE(g->ref[1].field, g->ref[0].field);
    EXPECT_STREQ(zo_field_getindexedkeyvalue(g->ref[1].field, 0), "2");
}

TEST_F(GraphEditorLoopTest, PictureDeleteRepeatsAndInsertTakesTheLoadedPicture)
{
    zo_tgrapheditor *g = start();
    zo_tbitmap *p = zo_bitmap_create("sun", 4, 4, 32);
    zo_bitmap_save(p, "sun.kvx");
    zo_bitmap_free(p);
    dialogs().file = "sun.kvx";
    zo_grapheditor_menucommand(&editor, 513);
    ASSERT_EQ(g->nbbitmap, 1);
    dialogs().file = "";
    zo_grapheditor_menucommand(&editor, 513);
    EXPECT_EQ(g->nbbitmap, 1) << "a cancelled dialog adds nothing";
    zo_grapheditor_insertbitmap(g, zo_bitmap_create("moon", 2, 2, 32));
    zo_grapheditor_insertbitmap(g, zo_bitmap_create("star", 2, 2, 32));
    addNode(g, "a", 0, 0)->bitmap = 2;
    dialogs().choices = {0, 0};
    zo_grapheditor_menucommand(&editor, 514);
    ASSERT_EQ(g->nbbitmap, 1);
    EXPECT_STREQ(zo_bitmap_getname(g->bitmaps[0]), "star");
    EXPECT_EQ(g->node[0].bitmap, 0) << "renumbered";
    EXPECT_EQ(dialogs().titles.back(), "Select bitmap to delete");
    zo_file_kill("sun.kvx");
}

TEST_F(GraphEditorLoopTest, EditingPictureZeroOfThreeLeavesItLastAndItsUsersWithout)
{
    zo_tgrapheditor *g = start();
    for (const char *name : {"sun", "moon", "star"})
        zo_grapheditor_insertbitmap(g, zo_bitmap_create(name, 4, 4, 32));
    g->bitmap = 0;
    addNode(g, "a", 0, 0)->bitmap = 0;
    addNode(g, "b", 0, 100)->bitmap = 2;
    zo_grapheditor_insertevent(g);
    zo_grapheditor_getindexedevent(g, 0)->bitmap = 0;
    dialogs().choices = {0}; // then the selector is closed
    dialogs().request = 0;   // the paint program's quit question answered Ok
    zo_grapheditor_menucommand(&editor, 515);
    ASSERT_EQ(g->nbbitmap, 3);
    EXPECT_STREQ(zo_bitmap_getname(g->bitmaps[0]), "moon");
    EXPECT_STREQ(zo_bitmap_getname(g->bitmaps[1]), "star");
    EXPECT_STREQ(zo_bitmap_getname(g->bitmaps[2]), "sun") << "the edited picture comes last";
    EXPECT_EQ(g->bitmap, -1);
    EXPECT_EQ(g->node[0].bitmap, -1);
    EXPECT_EQ(g->node[1].bitmap, 1) << "renumbered";
    EXPECT_EQ(zo_grapheditor_getindexedevent(g, 0)->bitmap, -1);
    EXPECT_EQ(std::count(dialogs().titles.begin(), dialogs().titles.end(), "Select bitmap"), 2);
}

TEST_F(GraphEditorLoopTest, PropertyOpensTheNodeUnderTheClickElseEveryNearLinkHead)
{
    zo_tgrapheditor *g = start();
    addNode(g, "a", 0, 0);
    addNode(g, "b", 200, 100);
    addNode(g, "c", 0, 200);
    zo_grapheditor_nodeinsertlink(g, &g->node[0], 1); // tip (164, 78)
    zo_grapheditor_nodeinsertlink(g, &g->node[2], 1); // tip (164, 178)
    zo_grapheditor_nodeinsertlink(g, &g->node[1], 0); // tip (164, 78) too, beyond node 1
    g->node[1].link[0].target = 1;                    // ... aimed at itself: tip (264, 128)
    // a link window opened by the scan types its name in; the window sits centred
    zo_tgrapheditorlink model = {};
    zo_twbwindow *w = zo_grapheditor_createlinkwindow(&model);
    ASSERT_NE(w, nullptr);
    auto typename_ = [w](const char *name) {
        ASSERT_TRUE(zotest::clickRessource(w, "Name"));
        zotest::inputText(name);
        zotest::inputTypeKey(13);
        zotest::closeWindow(w);
    };
    typename_("first");
    popup(Property, 170, 84); // 8.5 pixels from the first tip
    EXPECT_STREQ(g->node[0].link[0].name, "first");
    EXPECT_STREQ(g->node[2].link[0].name, "");

    // the scan goes on after a link: node 2's link is opened as well when near
    g->node[2].y = 0; // its link's tip moves to (164, 78)
    g->node[0].link[0].name[0] = 0;
    typename_("one");
    typename_("two");
    popup(Property, 164, 78);
    EXPECT_STREQ(g->node[0].link[0].name, "one");
    EXPECT_STREQ(g->node[2].link[0].name, "two");
    zo_winbox_windowkill(w);

    // a click on a node opens no link window: its links stay unnamed
    popup(Property, 20, 40);
    EXPECT_STREQ(g->node[2].link[0].name, "two");
    // a target outside the nodes is skipped
    g->node[0].link[0].target = 9;
    popup(Property, 170, 84);
}

TEST_F(GraphEditorLoopTest, ACancelledLoadKeepsTheGraphAChosenFileReplacesIt)
{
    zo_tgrapheditor *saved = zo_grapheditor_new();
    zo_grapheditor_setname(saved, "stored");
    ASSERT_EQ(zo_grapheditor_save(saved, "garden.grp"), 0);
    zo_grapheditor_free(saved);

    zo_tgrapheditor *g = start();
    addNode(g, "unsaved", 0, 0);
    dialogs().file = "";
    zo_grapheditor_menucommand(&editor, 2);
    ASSERT_EQ(editor.graph, g) << "cancel keeps the graph in hand";
    EXPECT_EQ(g->nbnode, 1);

    dialogs().file = "garden.grp";
    zo_grapheditor_menucommand(&editor, 2);
    ASSERT_NE(editor.graph, nullptr);
    EXPECT_STREQ(editor.graph->name, "stored");
    EXPECT_STREQ(ptr_tglobalgrapheditor, "garden.grp");

    dialogs().file = "missing.grp";
    zo_grapheditor_menucommand(&editor, 2);
    ASSERT_NE(editor.graph, nullptr) << "a file that does not load leaves a new graph";
    EXPECT_STREQ(editor.graph->name, "");

    // New forgets the current file
    zo_grapheditor_menucommand(&editor, 1);
    EXPECT_STREQ(ptr_tglobalgrapheditor, "");
    zo_file_kill("garden.grp");
}

TEST(GraphEditorFieldTest, TheFieldEditorsEditGraphStoresTheGraphTheEditorAnswers)
{
    zotest::WinboxRun run;
    ASSERT_TRUE(run.installed());
    zo_mouse_resetclipping();
    // the field editor's window as it lays it out, for the button's place
    zo_twbwindow *probe = zo_winbox_windowcreate(
        "Field editor", zo_winbox_windowcreatebitmap("Field editor", 307, 236, nullptr, 0, 0, 0),
        nullptr, 0, -1, -1);
    ASSERT_NE(probe, nullptr);
    zo_winbox_windowcreatebuttonressource(probe, "Edit graph", " Edit graph", nullptr, 191, 215, 0,
                                          0, 0);
    zotest::inputWait(3);
    ASSERT_TRUE(zotest::clickRessource(probe, "Edit graph"));
    zo_winbox_windowkill(probe);
    // in the graph editor: a right click at (100, 60) and "Create node"
    zotest::inputWait(1);
    zotest::inputClick(100, 60, zotest::InputRight);
    zotest::inputClick(120, 60 + ListTop + 5);
    zo_tfield *field = zo_field_new();
    zo_tfield *back = zo_winbox_field(field, "Field", nullptr, -1, -1);
    ASSERT_EQ(back, field);
    zo_tgrapheditor *g = zo_field_getgrapheditor(field);
    ASSERT_NE(g, nullptr) << "the new graph the editor answered";
    ASSERT_EQ(g->nbnode, 1);
    EXPECT_EQ(g->node[0].x, 104);
    zo_field_free(field);
}
