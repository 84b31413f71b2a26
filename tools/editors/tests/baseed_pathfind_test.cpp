// The base editor's pathfind commands: insertion with a cancelled name, linking and
// unlinking through the pick lists, the node and pathfind windows driven by scripted
// clicks and keys, the graph tools' dialogs, the way walk, and files.
#include "tools/editors/tests/baseed_dialogs.h"

#include <algorithm>

#include "engine/base/zo_base_run.h"
#include "engine/base/zo_pathfind.h"
#include "engine/files/zo_file.h"
#include "engine/media/zo_mouse.h"

namespace
{

using namespace baseedtest;

std::deque<int32_t> g_ids; // answers of the 32-flag dialog; empty keeps the value

int32_t idhook()
{
    g.asked.push_back({textparameter(0), "", {}, 0});
    int32_t value = zo_plugin_callbackgetintparameter(1);
    g.asked.back().entries = {std::to_string(value)};
    if (!g_ids.empty()) {
        value = g_ids.front();
        g_ids.pop_front();
    }
    zo_plugin_callbacksetintparameter(1, value);
    return 0;
}

int32_t refusewrite()
{
    return 0;
}

struct Link {
    int32_t from, to;
    float radius;
    bool operator==(const Link &o) const
    {
        return from == o.from && to == o.to && radius == o.radius;
    }
};

std::vector<Link> links(zo_tpathfind *g)
{
    std::vector<Link> out;
    for (int32_t n = 0; n < zo_pathfind_getnbnode(g); n++)
        for (int32_t l = 0; l < zo_pathfind_getnodenblink(g, n); l++)
            out.push_back(
                {n, zo_pathfind_getnodelink(g, n, l), zo_pathfind_getnodelinkradius(g, n, l)});
    return out;
}

class BaseEditorPathfindTest : public BaseEditorCommandTest
{
protected:
    zo_tbase *base = nullptr;
    zo_tpathfind *graph = nullptr;

    void SetUp() override
    {
        BaseEditorCommandTest::SetUp();
        zo_mouse_resetclipping();
        zo_plugin_callbackinsert("zo_winbox_idmodifycb", (zo_tfunction)&idhook);
        g_ids.clear();
        base = zo_baseed_newbase(nullptr);
        zo_base_setcamerapos(base, 100.0f, -50.0f, 300.0f);
        zo_base_setcameraang(base, 0, 1024, 0);
        zo_baseed_aquirecamera(base);
        graph = zo_pathfind_new();
        zo_pathfind_setname(graph, "walk");
        const float at[3][3] = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}};
        for (const auto &p : at) {
            zo_pathfind_insertnode(graph);
            const int32_t n = zo_pathfind_getnbnode(graph) - 1;
            zo_pathfind_setnodepos(graph, n, p[0], p[1], p[2]);
            zo_pathfind_setnoderadius(graph, n, 10.0f);
        }
        zo_base_insertpathfind(base, graph);
    }
    void TearDown() override
    {
        zo_base_free(base);
        zo_file_kill("walk.pfd");
        BaseEditorCommandTest::TearDown();
    }
    // Queues a session on a probe laid out as the node window, then lets op run it.
    void nodesession(const std::function<void(zo_twbwindow *)> &queue)
    {
        windowsession(&zo_baseed_pathfindnodewindowcreate, base, queue);
    }
    void pathfindsession(const std::function<void(zo_twbwindow *)> &queue)
    {
        windowsession(&zo_baseed_pathfindwindowcreate, base, queue);
    }
};

TEST_F(BaseEditorPathfindTest, InsertDeleteAndRenameByPickList)
{
    // a cancelled name still adds a pathfind, with an empty name
    zo_baseed_pathfindinsert(base);
    ASSERT_EQ(zo_base_getnbpathfind(base), 2);
    EXPECT_EQ(g.asked.back().title, "Pathfind name");
    EXPECT_STREQ(zo_pathfind_getname(zo_base_getindexedpathfind(base, 1)), "");
    g.strings = {"second"};
    zo_baseed_pathfindinsert(base);
    ASSERT_EQ(zo_base_getnbpathfind(base), 3);
    EXPECT_STREQ(zo_pathfind_getname(zo_base_getindexedpathfind(base, 2)), "second");

    // rename in place through the pick list
    g.selects = {2};
    g.strings = {"third"};
    zo_baseed_pathfindrename(base, -1);
    EXPECT_EQ(titles()[titles().size() - 2], "Select pathfind");
    EXPECT_STREQ(zo_pathfind_getname(zo_base_getindexedpathfind(base, 2)), "third");

    // an index naming no pathfind, or a cancelled pick list, deletes nothing
    zo_baseed_pathfinddelete(base, 3);
    zo_baseed_pathfinddelete(base, -1);
    EXPECT_EQ(zo_base_getnbpathfind(base), 3);
    zo_baseed_pathfinddelete(base, 1);
    ASSERT_EQ(zo_base_getnbpathfind(base), 2);
    EXPECT_STREQ(zo_pathfind_getname(zo_base_getindexedpathfind(base, 1)), "third");
    // a null base does nothing
    zo_baseed_pathfindinsert(nullptr);
    zo_baseed_pathfinddelete(nullptr, 0);
}

TEST_F(BaseEditorPathfindTest, LinkBothWaysAndUnlinkOneOrBoth)
{
    // a to b with radius 30; the same node twice asks again and adds nothing
    g.selects = {0, 0, 0, 1};
    g.numbers = {30};
    zo_baseed_pathfindlinknode(base, 0);
    EXPECT_EQ(links(graph), (std::vector<Link>{{0, 1, 30.0f}, {1, 0, 30.0f}}));
    const std::vector<std::string> asked = {"Select parent node", "Select target node to link",
                                            "Select parent node", "Select target node to link",
                                            "Link radius",        "Select parent node"};
    EXPECT_EQ(titles(), asked);
    EXPECT_EQ(g.asked[4].entries, (std::vector<std::string>{"50", "1", "32767"}));

    // single unlink of a from b leaves b -> a; the target list shows what a links to
    g.asked.clear();
    g.selects = {0, 0};
    zo_baseed_pathfindunlinksinglenode(base, 0);
    EXPECT_EQ(g.asked[1].title, "Select target node to unlink");
    EXPECT_EQ(g.asked[1].entries, (std::vector<std::string>{zo_pathfind_getnodename(graph, 1)}));
    EXPECT_EQ(links(graph), (std::vector<Link>{{1, 0, 30.0f}}));

    // b and c linked (default radius), then unlinked both ways
    g.selects = {1, 2};
    zo_baseed_pathfindlinknode(base, 0);
    EXPECT_EQ(links(graph).size(), 3u);
    g.selects = {1, 1}; // b, then c: the second name b links to
    zo_baseed_pathfindunlinknode(base, 0);
    EXPECT_EQ(links(graph), (std::vector<Link>{{1, 0, 30.0f}}));
    zo_baseed_pathfindunlinkall(base, 0);
    EXPECT_TRUE(links(graph).empty());
}

TEST_F(BaseEditorPathfindTest, NodeWindowShowsAndWritesBackTheIntRadius)
{
    zo_pathfind_setnoderadius(graph, 1, 12.5f);
    zo_pathfind_setnodeid(graph, 1, 6);
    zo_tbaseednodewindow v{};
    zo_baseed_pathfindnodewindowread(graph, 1, &v);
    EXPECT_EQ(v.radius, 12);
    EXPECT_EQ(v.pos[0], 100);
    EXPECT_EQ(v.id, 6);
    nodesession([](zo_twbwindow *w) { zotest::closeWindow(w); });
    zo_baseed_pathfindnodeproperty(base, 0, 1);
    drain();
    EXPECT_EQ(zo_pathfind_getnoderadius(graph, 1), 12.0f);
    EXPECT_EQ(zo_pathfind_getnodeid(graph, 1), 6);

    // node 7 of 3 opens nothing and asks nothing; a cancelled node list neither
    g.asked.clear();
    zo_baseed_pathfindnodeproperty(base, 0, 7);
    EXPECT_TRUE(g.asked.empty());
    zo_baseed_pathfindnodeproperty(base, 0, -1);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Select node"}));
}

TEST_F(BaseEditorPathfindTest, NodeWindowEditsPositionRadiusIdAndLinks)
{
    g_ids = {0x21};
    g.selects = {2, -1}; // link to the third node, then stop
    g.numbers = {75};
    nodesession([&](zo_twbwindow *w) {
        retype(w, "Posx", "-40");
        retype(w, "Radius", "33");
        click(w, "Id");
        click(w, "Link");
        retype(w, "Name", "start");
        zotest::closeWindow(w);
    });
    zo_baseed_pathfindnodeproperty(base, 0, 0);
    drain();
    float x, y, z;
    zo_pathfind_getnodepos(graph, 0, &x, &y, &z);
    EXPECT_EQ(x, -40.0f);
    EXPECT_EQ(zo_pathfind_getnoderadius(graph, 0), 33.0f);
    EXPECT_EQ(zo_pathfind_getnodeid(graph, 0), 0x21);
    EXPECT_STREQ(zo_pathfind_getnodename(graph, 0), "start");
    EXPECT_EQ(links(graph), (std::vector<Link>{{0, 2, 75.0f}, {2, 0, 75.0f}}));
    const std::vector<std::string> t = titles();
    EXPECT_NE(std::find(t.begin(), t.end(), "Node Id"), t.end());
}

TEST_F(BaseEditorPathfindTest, GotoCameraMovesTheWholeGraphByOneOffset)
{
    float before[3][3], after[3][3];
    for (int32_t n = 0; n < 3; n++)
        zo_pathfind_getnodepos(graph, n, &before[n][0], &before[n][1], &before[n][2]);
    pathfindsession([](zo_twbwindow *w) {
        click(w, "Goto camera");
        zotest::closeWindow(w);
    });
    zo_baseed_pathfindproperty(base, 0);
    drain();
    for (int32_t n = 0; n < 3; n++)
        zo_pathfind_getnodepos(graph, n, &after[n][0], &after[n][1], &after[n][2]);
    EXPECT_EQ(after[0][0], 100.0f);
    EXPECT_EQ(after[0][1], -50.0f);
    EXPECT_EQ(after[0][2], 300.0f);
    for (int32_t n = 1; n < 3; n++)
        for (int32_t a = 0; a < 3; a++)
            EXPECT_EQ(after[n][a] - after[0][a], before[n][a] - before[0][a]) << n << a;

    // a graph without nodes stays as it is and the window still closes
    zo_baseed_pathfindunlinkall(base, 0);
    while (zo_pathfind_getnbnode(graph) > 0)
        zo_pathfind_deletenode(graph, 0);
    pathfindsession([](zo_twbwindow *w) {
        click(w, "Goto camera");
        click(w, "Locate");
        zotest::closeWindow(w);
    });
    zo_baseed_pathfindproperty(base, 0);
    drain();
    EXPECT_EQ(zo_pathfind_getnbnode(graph), 0);
}

TEST_F(BaseEditorPathfindTest, WayWalkNeedsTheBuiltWayTable)
{
    g.selects = {0, 1};
    zo_baseed_pathfindlinknode(base, 0);
    g.selects = {1, 2};
    zo_baseed_pathfindlinknode(base, 0);
    std::vector<std::pair<int32_t, int32_t>> hops;
    const auto record = [](zo_tpathfind *, int32_t from, int32_t to, float, void *user) {
        ((std::vector<std::pair<int32_t, int32_t>> *)user)->push_back({from, to});
    };
    EXPECT_EQ(zo_baseed_pathfindwalkway(graph, 0, 2, record, &hops), 0) << "no way table yet";
    zo_baseed_pathfindbuildway(base, 0);
    EXPECT_EQ(zo_baseed_pathfindwalkway(graph, 0, 2, record, &hops), 2);
    EXPECT_EQ(hops, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 2}}));
    // a link change drops the table again
    g.selects = {0, 0};
    zo_baseed_pathfindunlinksinglenode(base, 0);
    EXPECT_EQ(zo_baseed_pathfindwalkway(graph, 0, 2, nullptr, nullptr), 0);
}

TEST_F(BaseEditorPathfindTest, ToolsAskTheirStartValues)
{
    g.numbers = {200};
    g_ids = {4};
    zo_baseed_pathfindautolink(base, 0);
    ASSERT_EQ(titles(), (std::vector<std::string>{"Link radius", "Collision id"}));
    EXPECT_EQ(g.asked[0].entries, (std::vector<std::string>{"50", "1", "32767"}));
    EXPECT_EQ(g.asked[1].entries, (std::vector<std::string>{"1"}));
    // no world in the way: every pair of nodes sees each other
    EXPECT_FALSE(links(graph).empty());
    for (const Link &l : links(graph))
        EXPECT_EQ(l.radius, 200.0f);
    g.asked.clear();
    zo_baseed_pathfindtessellate(base, 0);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Collision id"}));
}

TEST_F(BaseEditorPathfindTest, SaveLoadAndAFailedSave)
{
    zo_pathfind_setnodeid(graph, 2, 9);
    zo_baseed_pathfindsave(base, 0, "walk.pfd");
    // loading appends; a cancelled dialog or a missing file adds nothing
    zo_baseed_pathfindload(base, "walk.pfd");
    ASSERT_EQ(zo_base_getnbpathfind(base), 2);
    zo_tpathfind *copy = zo_base_getindexedpathfind(base, 1);
    EXPECT_STREQ(zo_pathfind_getname(copy), "walk");
    ASSERT_EQ(zo_pathfind_getnbnode(copy), 3);
    EXPECT_EQ(zo_pathfind_getnodeid(copy, 2), 9);
    zo_baseed_pathfindload(base, "");
    EXPECT_EQ(g.asked.back().title, "Load pathfind");
    EXPECT_EQ(g.asked.back().filter, "pfd");
    zo_baseed_pathfindload(base, "missing.pfd");
    EXPECT_EQ(zo_base_getnbpathfind(base), 2);

    zo_plugin_callbackinsert("zo_driver_filewritecb", (zo_tfunction)&refusewrite);
    zo_baseed_pathfindsave(base, 0, "walk.pfd");
    char line[71] = "";
    int32_t color = 0;
    zo_winbox_getconsolline(ZO_WINBOX_CONSOLNBLINE - 1, line, &color);
    EXPECT_NE(std::string(line).find("walk.pfd"), std::string::npos);
    EXPECT_EQ(color, 0xF800);
}

} // namespace
