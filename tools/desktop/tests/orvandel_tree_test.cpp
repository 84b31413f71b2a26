// The desktop's project tree: its rows under the open flags, their drawing in the
// desktop window (scroll, width, view mode 2) and the mouse handling (headers, the
// click limits, "Zoom", object actions and context menus, the 3D cursor).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testinput.h"
#include "tools/desktop/zo_orvandel_tree.h"
#include "tools/editors/tests/baseed_dialogs.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_orvandel_display.h"

namespace
{

using baseedtest::g;

// Gathers the text of each row in walk order, whether or not it would be in view in the window.
// The lambda captures nothing so that it can be passed as a plain function pointer; the vector
// travels through the user pointer instead.
std::vector<std::string> rows()
{
    std::vector<std::string> out;
    zo_orvandel_treewalk(
        [](const zo_torvandeltreerow *row, void *user) {
            ((std::vector<std::string> *)user)->push_back(row->text);
            // Returning 0 lets the walk go on to the next row, so the list runs to the tree's end.
            return 0;
        },
        &out);
    return out;
}

// The row number whose text is exactly text, -1 when none.
int32_t rownumber(const char *text)
{
    // The match includes the indentation and the + or - mark, so the text must agree with the
    // node's present open flag. The first match wins: "  + Sector" gives Base's header, since
    // World's header of the same text comes later.
    std::vector<std::string> all = rows();
    for (size_t i = 0; i < all.size(); i++)
        if (all[i] == text)
            return (int32_t)i;
    return -1;
}

// The tree's state lives in the global ptr_torvandel and in the system field, both of which
// outlive a test. Each test therefore starts from a cleared state with a freshly built narrow
// window, and leaves the same state cleared behind it.
class TreeTest : public baseedtest::BaseEditorCommandTest
{
protected:
    void SetUp() override
    {
        BaseEditorCommandTest::SetUp();
        zo_mouse_resetclipping();
        // Must come before build, which kills any window it finds in desktopwindow. Clearing the
        // pointer here keeps it from acting on one left by other code.
        reset();
        // the desktop's start: Project, Base, World and Scene open
        for (int32_t node : {ZO_ORVANDEL_TREEPROJECT, ZO_ORVANDEL_TREEBASE, ZO_ORVANDEL_TREEWORLD,
                             ZO_ORVANDEL_TREESCENE})
            ptr_torvandel->desktopopen[node] = 1;
        build(0);
    }
    void TearDown() override
    {
        // The window has to be killed before reset, which only drops the pointer. It also has to
        // go while the fixture still exists, because its scrollers hold the addresses of fixture
        // members.
        if (ptr_torvandel->desktopwindow)
            zo_winbox_windowkill(ptr_torvandel->desktopwindow);
        reset();
        // The view mode is stored outside ptr_torvandel, so reset does not reach it. Without this
        // line a test that sets mode 2 would leave the tree undrawn for the following ones.
        zo_field_setnamedkeyvalue(zo_sys_getfield(), "orvandel_viewmode", "0");
        // The editor's current scene is freed here, so a test that hands one over with
        // zo_baseed_setptrscn3d must not free it itself. The pointer is then set to null so that
        // nothing later reaches the freed scene.
        if (zo_tscn3d *scene = zo_baseed_getptrscn3d())
            zo_scn3d_free(scene);
        zo_baseed_setptrscn3d(nullptr);
        BaseEditorCommandTest::TearDown();
    }
    // Clears the fields without freeing anything, so a live window must be killed by the caller
    // first. The desktop menu is not touched: a test that sets it has to put it back.
    static void reset()
    {
        zo_torvandel *o = ptr_torvandel;
        o->desktopwindow = nullptr;
        o->desktopredraw = o->desktopwide = o->desktopscrollx = o->desktopscrolly = 0;
        o->desktoprows = 0;
        std::memset(o->desktopopen, 0, sizeof(o->desktopopen));
    }
    // The desktop window in the layout the desktop builds (toolkit units of 2 pixels).
    void build(int32_t wide)
    {
        zo_torvandel *o = ptr_torvandel;
        // Lets a test call build again to change the width. After "Zoom" the pointer is already
        // null, and the kill is skipped.
        if (o->desktopwindow)
            zo_winbox_windowkill(o->desktopwindow);
        o->desktopwide = wide;
        const int32_t h = zo_screen_getsizey() / 2;
        // The wide layout adds 68 units to the window, to this column of the button and vertical
        // scroller, and to the white box. The box's 68 units are 136 pixels, room for 16
        // characters of 8 pixels (128); its 136 units are 272 pixels, room for 32 (256).
        const int32_t right = wide ? 141 : 73;
        zo_tbitmap *content = zo_winbox_windowcreatebitmap(
            "Orvandel Zo", wide ? 153 : 85, h - 24, nullptr, zo_winbox_getcolor1(),
            zo_winbox_getcolor2(), zo_winbox_getcolor3());
        zo_twbwindow *w = zo_winbox_windowcreate("Orvandel Zo", content, nullptr, 6, 0, 19);
        // A failing ASSERT returns from the function it stands in, which is why this helper
        // returns void. It ends only the helper, not the calling test.
        ASSERT_NE(w, nullptr);
        zo_winbox_windowcreatebuttonressource(w, "Zoom", wide ? "<" : ">", nullptr, right, 1, 0, 0,
                                              0);
        // The scroller is given addresses, not values, so it follows desktoprows as the drawing
        // updates it. Its position is m_scrolly, not desktopscrolly; tests that want the tree
        // scrolled set the field in ptr_torvandel directly.
        zo_winbox_windowcreatevscrollerressource(w, "Vscroller", "", right, 14, &m_zero,
                                                 &o->desktoprows, 10, &m_scrolly, &m_inertiay, 0);
        zo_winbox_windowcreatehscrollerressource(w, "Hscroller", "", 1, h - 36, &m_zero, &m_xmax,
                                                 10, &m_scrollx, &m_inertiax, 0);
        zo_winbox_windowcreatewhiteboxressource(w, "Tree", "", 1, 1, wide ? 136 : 68, h - 40, 0);
        o->desktopwindow = w;
    }
    // Yields the pixel position of the first visible row's text and the number of rows that fit.
    // Rows are 12 pixels high and characters 8 wide, so row r starts at y + (r - desktopscrolly) *
    // 12; the tests aim their clicks with this.
    void geometry(int32_t *x, int32_t *y, int32_t *visible)
    {
        zo_orvandel_treegeometry(ptr_torvandel->desktopwindow, x, y, visible);
    }
    // A press of the button at (x, y), as the desktop loop leaves it for the tree.
    static void press(int32_t x, int32_t y, int32_t left = 1, int32_t right = 0)
    {
        // Sets the mouse state directly instead of queuing input, and handles nothing yet: the
        // caller must run zo_orvandel_managedesktop afterwards.
        zo_mouse_setposx(x);
        zo_mouse_setposy(y);
        zo_mouse_setleftbutton(left);
        zo_mouse_setrightbutton(right);
    }
    // A right press on the given row, then item n (from 1) chosen in the context menu.
    void contextmenu(int32_t row, int32_t item)
    {
        int32_t x0, y0, visible;
        geometry(&x0, &y0, &visible);
        // The offsets 4 and 3 put the point inside the row's first character cell. The row must be
        // in view at the present scroll position, as nothing is scrolled to reach it.
        const int32_t x = x0 + 4, y = y0 + (row - ptr_torvandel->desktopscrolly) * 12 + 3;
        zotest::inputWait(1);
        // Both clicks are queued before the desktop runs, because the menu is opened and answered
        // within the single zo_orvandel_managedesktop call below. The waits keep the two clicks
        // apart.
        zotest::inputClick(x, y, zotest::InputRight);
        zotest::inputWait(1);
        // Menu items are 12 pixels apart, and the point lies 5 pixels into the chosen one. Item 1
        // is thus clicked at y + 15 and item 7 at y + 87; a number beyond the last item lands
        // outside the menu and closes it without a choice.
        zotest::inputClick(x + 20, y + 10 + (item - 1) * 12 + 5);
        // Feeds the queued input to the mouse until the right press shows, then stops so that the
        // tree sees that press. The limit of 8 passes makes a press that never arrives fail the
        // check below instead of hanging the test.
        for (int32_t i = 0; i < 8 && zo_mouse_getrightbutton() != 1; i++)
            zo_mouse_displaydynamic();
        ASSERT_EQ(zo_mouse_getrightbutton(), 1);
        zo_orvandel_managedesktop();
    }
    // Makes a new base the editor's current one, which is where the tree's Base rows come from. It
    // is not quite empty: its lists already show the sector "sector_null" and the material
    // "Nullpicture".
    zo_tbase *newbase()
    {
        zo_tbase *base = zo_base_new();
        zo_baseed_setptrbase(base);
        return base;
    }

    // build passes the addresses of these to the scrollers, so they have to stay in place as long
    // as the window does. m_zero is shared by both scrollers.
    int32_t m_zero = 0, m_xmax = 504, m_scrollx = 0, m_scrolly = 0, m_inertiax = 0, m_inertiay = 0;
};

// Every node's header shows at the start: Project's three, Base's fourteen, World's six
// and Scene's three under the four top headers.
TEST_F(TreeTest, StartsWithEveryHeaderOfTheFourOpenNodesAndFourWhenAllClosed)
{
    zo_orvandel_display(0);
    EXPECT_EQ(ptr_torvandel->desktoprows, 30);
    // The walk must agree with the count the drawing stored. Row 0 is Project with rows 1 to 3,
    // row 4 is Base with rows 5 to 18, row 19 is World with rows 20 to 25, and row 26 is Scene
    // with rows 27 to 29.
    const std::vector<std::string> start = rows();
    ASSERT_EQ(start.size(), 30u);
    const std::vector<std::string> head = {"- Project",       "  + Basic", "  + Field",
                                           "  + Grapheditor", "- Base",    "  + Name",
                                           "  + Material"};
    EXPECT_EQ(std::vector<std::string>(start.begin(), start.begin() + 7), head);
    EXPECT_EQ(start[11], "  + Model") << "the base's models come before its actors";
    EXPECT_EQ(start[12], "  + Actor");
    EXPECT_EQ(start[18], "  + Pathfind");
    EXPECT_EQ(start[19], "- World");
    EXPECT_EQ(start[25], "  + Occluder");
    EXPECT_EQ(start[26], "- Scene");
    EXPECT_EQ(start[29], "  + Object");

    // With the top nodes closed their sub-headers vanish too, leaving four rows whose mark changes
    // from - to +.
    std::memset(ptr_torvandel->desktopopen, 0, sizeof(ptr_torvandel->desktopopen));
    zo_orvandel_display(0);
    EXPECT_EQ(ptr_torvandel->desktoprows, 4);
    EXPECT_EQ(rows(), (std::vector<std::string>{"+ Project", "+ Base", "+ World", "+ Scene"}));
}

// Opens every node and compares the complete list, so order, indentation and punctuation are all
// fixed here. Each level indents by two spaces, and only rows that head a list carry a mark. World
// shows headers alone, as the sector goes into the base's own world and not there.
TEST_F(TreeTest, RowsListTheBaseTheSceneAndTheProjectWithTheirExactTexts)
{
    zo_tbase *base = newbase();
    zo_str_copy(base->name, "Garden");
    zo_tscn3d *hall = zo_scn3d_new();
    zo_scn3d_setname(hall, "Hall");
    zo_scn3d_createbox(hall, "Floor", 0, 0, 0, 10, 10, 10, 0, 12, 255, 255, 255, 255);
    zo_world3d_insertsector(zo_base_getworld3d(base), hall);
    zo_base_insertmodel(base, "Gnome");
    zo_base_insertmodel(base, "Rake");
    zo_tmodel *rake = zo_base_getindexedmodel(base, 1);
    // Only Rake gets a skin. Gnome, without one, still has a heading under Object but no objects
    // below it, and its model row reports lod=0.
    rake->skin = zo_skin_new();
    zo_tscn3d *handle = zo_scn3d_new();
    zo_scn3d_createbox(handle, "Handle", 0, 0, 0, 1, 1, 1, 0, 12, 255, 255, 255, 255);
    zo_skin_setscn3d(zo_base_getworld3d(base), rake->skin, handle);
    // The 1 is the model's index, and the actor's row shows that model's name: index 1 is Rake,
    // giving "Bob(Rake)".
    zo_base_insertactor(base, "Bob", 1, 0, 0, 0, 0, 0, 0);
    zo_base_insertlight(base, "Lamp");
    zo_base_insertshadow(base, "Hall", "Floor");
    zo_tscn3d *props = zo_scn3d_new();
    zo_scn3d_setname(props, "Props");
    zo_scn3d_createbox(props, "Box", 0, 0, 0, 1, 1, 1, 0, 12, 255, 255, 255, 255);
    zo_baseed_setptrscn3d(props);
    zo_baseed_insertfield();
    // Walks all node numbers instead of naming them, so a newly added node is opened as well and
    // its rows must then be added to the expected list.
    for (int32_t node = 0; node < ZO_ORVANDEL_TREENBNODE; node++)
        ptr_torvandel->desktopopen[node] = 1;

    const std::vector<std::string> expected = {
        "- Project",
        "  - Basic",
        "  - Field",
        "    No name",
        "  - Grapheditor",
        "- Base",
        "  - Name",
        "    Garden",
        "  - Material",
        "    Nullpicture",
        "  - Sector",
        "    sector_null",
        "    Hall",
        "  - Object",
        "    - sector_null",
        "      sector_null",
        "    - Hall",
        "      Floor",
        "    - Gnome",
        "    - Rake",
        "      Handle",
        "  - Portal",
        "    - sector_null",
        "    - Hall",
        "  - Occluder",
        "    - sector_null",
        "    - Hall",
        "  - Model",
        "    Gnome, lod=0, anim=0)",
        "    Rake (lod=1, anim=0)",
        "  - Actor",
        "    Bob(Rake)",
        "  - Light",
        "    Lamp",
        "  - Shadow",
        "    Hall:Floor",
        "  - Bitmap",
        "  - Eventbox",
        "  - Path",
        "  - Pathfind",
        "- World",
        "  - Name",
        "  - Material",
        "  - Sector",
        "  - Object",
        "  - Portal",
        "  - Occluder",
        "- Scene",
        "  - Name",
        "    Props",
        "  - Material",
        "    Nullpicture",
        "  - Object",
        "    Box",
    };
    EXPECT_EQ(rows(), expected);
}

// The base's Portal and Occluder lists head each sector with its scene's name, then list
// the sector's portals by their objects' names and its occluders by number and kind.
TEST_F(TreeTest, PortalAndOccluderRowsFollowTheirSector)
{
    zo_tbase *base = newbase();
    zo_tworld3d *world = zo_base_getworld3d(base);
    zo_tscn3d *hall = zo_scn3d_new();
    zo_scn3d_setname(hall, "Hall");
    zo_scn3d_createbox(hall, "Floor", 0, 0, 0, 10, 10, 10, 0, 12, 255, 255, 255, 255);
    zo_scn3d_createbox(hall, "portal_door", 0, 0, 5, 2, 2, 1, 0, 12, 255, 255, 255, 255);
    zo_world3d_insertsector(world, hall);
    // The inserted sector is the last one, after "sector_null" which the new base already has. The
    // reference below is taken only after the insertion because it points into the world's sector
    // array.
    const int32_t s = zo_world3d_getnbsector(world) - 1;
    zo_tworld3dsector &sector = world->sector[s];
    // Passing the present count as the position appends the cell; the call gets the addresses of
    // the count and the array so that it can update both. In hall Floor is object 0 and
    // portal_door object 1, and the portal's row shows the latter's name.
    auto *portal = (zo_tworld3dportal *)zo_array_insertcelldebug(
        &sector.nbportal, (void **)&sector.portal, sizeof(zo_tworld3dportal), sector.nbportal,
        "test", __LINE__);
    *portal = {0, s, 1};
    sector.occluder = zo_xarray_newarraydebug(sizeof(zo_tworld3doccluder), "test", __LINE__);
    // One occluder of each kind, in this order: type 0 appears as "sphere" and type 1 as
    // "antiportal", numbered from 0 within their sector. Each cell is given default values before
    // its type and radius are set.
    for (int32_t type : {0, 1}) {
        auto *o =
            (zo_tworld3doccluder *)zo_xarray_insertcellenddebug(sector.occluder, "test", __LINE__);
        *o = zo_tworld3doccluder{};
        o->type = type;
        o->radius = 1;
    }
    ptr_torvandel->desktopopen[ZO_ORVANDEL_TREEBASEPORTAL] = 1;
    ptr_torvandel->desktopopen[ZO_ORVANDEL_TREEBASEOCCLUDER] = 1;

    const std::vector<std::string> all = rows();
    // Base's Portal header is the one with the - mark, since World's stays closed. "  + Model"
    // occurs only under Base, directly after the occluders, so the two positions enclose just the
    // lists under test.
    const auto from = std::find(all.begin(), all.end(), "  - Portal");
    const auto to = std::find(all.begin(), all.end(), "  + Model");
    ASSERT_TRUE(from < to && to != all.end());
    const std::vector<std::string> expected = {
        "  - Portal",
        "    - sector_null",
        "    - Hall",
        "      portal_door",
        "  - Occluder",
        "    - sector_null",
        "    - Hall",
        "      Occluder 0 (sphere)",
        "      Occluder 1 (antiportal)",
    };
    EXPECT_EQ(std::vector<std::string>(from, to), expected);
}

// The lod number is the highest filled level's index plus one, not the number of filled levels.
// Case e fills levels 0 and 2, two scenes, and still shows lod=3; case b has a skin with no level
// filled and reads like a model without a skin.
TEST_F(TreeTest, ModelRowsNameTheirDeepestLevelOfDetail)
{
    zo_tbase *base = newbase();
    ptr_torvandel->desktopopen[ZO_ORVANDEL_TREEBASEMODEL] = 1;
    struct Case {
        const char *name;
        bool skin, level0, level1, level2;
        const char *row;
    };
    const Case cases[] = {
        {"a", false, false, false, false, "    a, lod=0, anim=0)"},
        {"b", true, false, false, false, "    b, lod=0, anim=0)"},
        {"c", true, true, false, false, "    c (lod=1, anim=0)"},
        {"d", true, true, true, false, "    d (lod=2, anim=0)"},
        {"e", true, true, false, true, "    e (lod=3, anim=0)"}, // levels 0 and 2
        {"f", true, false, false, true, "    f (lod=3, anim=0)"},
    };
    for (const Case &c : cases) {
        zo_base_insertmodel(base, c.name);
        // Insertion appends, so the model just added is the last one. The same order lets the
        // check below find case i at row header + 1 + i.
        zo_tmodel *m = zo_base_getindexedmodel(base, zo_base_getnbmodel(base) - 1);
        if (!c.skin)
            continue;
        m->skin = zo_skin_new();
        const bool levels[] = {c.level0, c.level1, c.level2};
        for (int32_t l = 0; l < 3; l++)
            if (levels[l])
                m->skin->scn3d[l] = zo_scn3d_new();
    }
    const std::vector<std::string> all = rows();
    const int32_t header = rownumber("  - Model");
    ASSERT_GE(header, 0);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
        EXPECT_EQ(all[header + 1 + i], cases[i].row);
}

// The scroll is applied first and the width second. Of "    abcdef..." at scroll 0 and width 16,
// four spaces and twelve letters remain, up to l; at scroll 4 the spaces are gone and all sixteen
// places hold letters, a to p.
TEST_F(TreeTest, ShownTextDropsTheScrolledCharactersAndCutsToTheWidth)
{
    struct Case {
        const char *text;
        int32_t scrollx, width;
        const char *shown;
    };
    const Case cases[] = {
        {"- Project", 0, 16, "- Project"},
        {"- Project", 2, 16, "Project"},
        {"- Project", 9, 16, ""}, // not longer than the scroll: empty
        {"- Project", 40, 16, ""},
        {"    abcdefghijklmnopqrstuvwxyz0123456789", 0, 16, "    abcdefghijkl"},
        {"    abcdefghijklmnopqrstuvwxyz0123456789", 0, 32, "    abcdefghijklmnopqrstuvwxyz01"},
        {"    abcdefghijklmnopqrstuvwxyz0123456789", 4, 16, "abcdefghijklmnop"},
    };
    for (const Case &c : cases) {
        char shown[512];
        zo_orvandel_treeshown(c.text, c.scrollx, c.width, shown);
        EXPECT_STREQ(shown, c.shown) << c.text << " " << c.scrollx << " " << c.width;
    }
}

// The screen pixels of a band one row high.
std::vector<uint16_t> band(int32_t x1, int32_t x2, int32_t y)
{
    std::vector<uint16_t> out;
    const uint16_t *screen = zo_screen_getbuffer();
    // Pixels are stored line by line, so the one at column x of line yy has index yy * (x2 - x1) +
    // x. The drawing test relies on this layout to turn a difference back into a column.
    for (int32_t yy = y; yy < y + 12; yy++)
        for (int32_t x = x1; x < x2; x++)
            out.push_back(screen[yy * zo_screen_getsizex() + x]);
    return out;
}

// Finds the printed pixels by comparing a drawing scrolled past all text with an unscrolled one.
// The name's row has 4 + 52 = 56 characters: more than the 32 of the wide window, so it is cut in
// both widths, and fewer than the scroll of 100, so it then disappears.
TEST_F(TreeTest, DrawingCutsRowsToSixteenOrThirtyTwoCharactersAndCountsScrolledRows)
{
    zo_tbase *base = newbase();
    zo_str_copy(base->name, "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");
    ptr_torvandel->desktopopen[ZO_ORVANDEL_TREEBASENAME] = 1;
    const int32_t row = rownumber("    abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");
    ASSERT_GT(row, 0);
    const int32_t total = (int32_t)rows().size();
    for (int32_t wide : {0, 1}) {
        build(wide);
        int32_t x0, y0, visible;
        geometry(&x0, &y0, &visible);
        // The row is drawn only when it is in view; otherwise the two bands would be equal for the
        // wrong reason.
        ASSERT_GT(visible, row);
        const int32_t y = y0 + row * 12, shown = 8 * (wide ? 32 : 16);
        // scrolled past the end of every row: nothing printed, every row still counted
        // (the vertical scroller's knob follows the row count: the same in both drawings)
        ptr_torvandel->desktopscrollx = 100;
        ptr_torvandel->desktoprows = total;
        zo_orvandel_display(0);
        EXPECT_EQ(ptr_torvandel->desktoprows, total);
        // The band reaches 40 pixels, five characters, past the permitted text, so that anything
        // printed too far is caught as well.
        const std::vector<uint16_t> empty = band(x0, x0 + shown + 40, y);
        const std::vector<uint16_t> emptyfirst = band(x0, x0 + 8 * 16, y0);
        ptr_torvandel->desktopscrollx = 0;
        zo_orvandel_display(0);
        EXPECT_EQ(ptr_torvandel->desktoprows, total);
        EXPECT_NE(band(x0, x0 + 8 * 16, y0), emptyfirst) << "the first row is printed";
        const std::vector<uint16_t> now = band(x0, x0 + shown + 40, y);
        const int32_t stride = shown + 40;
        bool lastcharacter = false, beyond = false;
        for (int32_t yy = 0; yy < 12; yy++)
            for (int32_t x = 0; x < stride; x++) {
                const size_t i = (size_t)(yy * stride + x);
                if (now[i] != empty[i]) {
                    // In the narrow window the permitted text ends at pixel 128: a change in
                    // columns 120 to 127 proves that the 16th character is printed, and a change
                    // from 128 on means that the cut failed. The wide window has its limits at 248
                    // and 256.
                    lastcharacter |= x >= shown - 8 && x < shown;
                    beyond |= x >= shown;
                }
            }
        EXPECT_TRUE(lastcharacter) << "character " << shown / 8 << " printed, wide " << wide;
        EXPECT_FALSE(beyond) << "nothing printed past character " << shown / 8 << ", wide " << wide;
    }
}

TEST_F(TreeTest, ViewModeTwoLeavesTheTreeUndrawnAndUncounted)
{
    std::vector<uint16_t> before(
        zo_screen_getbuffer(), zo_screen_getbuffer() + zo_screen_getsizex() * zo_screen_getsizey());
    zo_field_setnamedkeyvalue(zo_sys_getfield(), "orvandel_viewmode", "2");
    // A count of -7 cannot come from a walk, so finding it unchanged shows that the drawing did
    // not store a count, not even 0.
    ptr_torvandel->desktoprows = -7;
    zo_orvandel_display(0);
    EXPECT_EQ(ptr_torvandel->desktoprows, -7);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), zo_screen_getbuffer()))
        << "neither window nor rows drawn";

    // Mode 1 draws and counts as usual, which shows that the tree is left out for mode 2 in
    // particular and not for each mode other than 0.
    zo_field_setnamedkeyvalue(zo_sys_getfield(), "orvandel_viewmode", "1");
    zo_orvandel_display(0);
    EXPECT_EQ(ptr_torvandel->desktoprows, 30);
    EXPECT_FALSE(std::equal(before.begin(), before.end(), zo_screen_getbuffer()));
}

TEST_F(TreeTest, MenuBarAndViewAreDrawnOnRedrawInViewModeTwo)
{
    zo_twinboxmenu *menu = zo_winbox_createmenu();
    zo_winbox_addmenu(menu, "File", "Exit");
    ptr_torvandel->desktopmenu = menu;
    zo_field_setnamedkeyvalue(zo_sys_getfield(), "orvandel_viewmode", "2");
    // A pixel takes 2 bytes. On a screen cleared to 0 each non-zero pixel found later must have
    // been drawn by the call below.
    std::memset(zo_screen_getbuffer(), 0, (size_t)zo_screen_getsizex() * zo_screen_getsizey() * 2);
    ptr_torvandel->desktoprows = -7;
    zo_orvandel_display(1);
    // Cleared before the menu is freed so that no later drawing uses it; neither reset nor
    // TearDown clears this pointer.
    ptr_torvandel->desktopmenu = nullptr;
    zo_winbox_freemenu(menu);
    EXPECT_EQ(ptr_torvandel->desktoprows, -7) << "the tree is not walked";
    const uint16_t *screen = zo_screen_getbuffer();
    int32_t drawn = 0;
    for (int32_t i = 0; i < zo_screen_getsizex() * zo_screen_getsizey(); i++)
        drawn += screen[i] != 0;
    EXPECT_GT(drawn, 0) << "the menu bar and the 3D view";
}

TEST_F(TreeTest, LeftClickOnAClosedHeaderOpensIt)
{
    // With all nodes closed the row numbers are those of the four top headers, which makes row 1
    // "+ Base".
    std::memset(ptr_torvandel->desktopopen, 0, sizeof(ptr_torvandel->desktopopen));
    int32_t x0, y0, visible;
    geometry(&x0, &y0, &visible);
    press(x0 + 4, y0 + 12 + 5); // row 1: "+ Base"
    zo_orvandel_managedesktop();
    EXPECT_EQ(ptr_torvandel->desktopopen[ZO_ORVANDEL_TREEBASE], 1);
    EXPECT_EQ(ptr_torvandel->desktopredraw, 0) << "opening a node does not redraw";
    const std::vector<std::string> now = rows();
    // The four top headers plus Base's fourteen make 18 rows, and World moves from row 2 to row
    // 16.
    ASSERT_EQ(now.size(), 18u);
    EXPECT_EQ(now[1], "- Base");
    EXPECT_EQ(now[2], "  + Name");
    EXPECT_EQ(now[15], "  + Pathfind");
    EXPECT_EQ(now[16], "+ World");
}

TEST_F(TreeTest, ClicksAreTakenOnlyWithinTheRowsWidthAndTheVisibleRows)
{
    zo_tbase *base = newbase();
    // Sixty lights put the Shadow header at row 74, far enough down for scrolling to bring it to
    // either the first or the last visible line.
    for (int32_t i = 0; i < 60; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "light%02d", i);
        zo_base_insertlight(base, name);
    }
    ptr_torvandel->desktopopen[ZO_ORVANDEL_TREEBASELIGHT] = 1;
    const int32_t shadow = rownumber("  + Shadow");
    ASSERT_GT(shadow, 60);
    struct Case {
        int32_t wide;
        bool last;      // the Shadow header on the last visible line, else the first
        int32_t dx, dy; // from the text origin of that line
        bool taken;
    };
    // A click counts from the first text pixel to the last: 0 to 127 for 16 characters, 0 to 255
    // for 32. Vertically each line owns offsets 0 to 11, so -1 on the first visible line and 12 on
    // the last one fall outside the tree.
    const Case cases[] = {
        {0, false, 0, 0, true},    {0, false, -1, 0, false}, {0, false, 127, 11, true},
        {0, false, 128, 0, false}, {0, false, 0, -1, false}, {0, true, 0, 11, true},
        {0, true, 0, 12, false},   {1, false, 255, 0, true}, {1, false, 256, 0, false},
        {1, true, 255, 11, true},  {1, true, 0, 12, false},
    };
    for (const Case &c : cases) {
        build(c.wide);
        int32_t x0, y0, visible;
        geometry(&x0, &y0, &visible);
        ASSERT_GT(visible, 1);
        // Scrolling by the header's own row puts it on the first line; scrolling visible - 1 rows
        // less puts it on the last. With 30 visible lines and the header at row 74, a scroll of 45
        // shows rows 45 to 74.
        ptr_torvandel->desktopscrolly = c.last ? shadow - (visible - 1) : shadow;
        const int32_t line = c.last ? visible - 1 : 0;
        // Closed again for each case, since a click taken in an earlier one has opened it and the
        // flag is what tells whether the next is taken.
        ptr_torvandel->desktopopen[ZO_ORVANDEL_TREEBASESHADOW] = 0;
        ptr_torvandel->desktopredraw = 0;
        press(x0 + c.dx, y0 + line * 12 + c.dy);
        zo_orvandel_managedesktop();
        EXPECT_EQ(ptr_torvandel->desktopopen[ZO_ORVANDEL_TREEBASESHADOW], c.taken ? 1 : 0)
            << c.wide << " " << c.last << " " << c.dx << " " << c.dy;
    }
    // a row number beyond the rows does nothing
    build(0);
    int32_t x0, y0, visible;
    geometry(&x0, &y0, &visible);
    std::vector<int32_t> before(ptr_torvandel->desktopopen, ptr_torvandel->desktopopen + 30);
    // The first visible line now stands for a row number equal to the row count, one past the last
    // row, while the click itself is well within the tree's area.
    ptr_torvandel->desktopscrolly = (int32_t)rows().size();
    press(x0, y0);
    zo_orvandel_managedesktop();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), ptr_torvandel->desktopopen));
}

// The pass that takes "Zoom" kills the window and leaves the tree alone (a use of the
// killed window would be reported by the address sanitizer).
TEST_F(TreeTest, ZoomFlipsTheWidthAndIgnoresTheTreeThatPass)
{
    for (int32_t wide : {0, 1}) {
        build(wide);
        zo_twbwindow *w = ptr_torvandel->desktopwindow;
        ASSERT_GT(zo_winbox_windowgetsizexressource(w, "Zoom"), 0);
        std::vector<int32_t> before(ptr_torvandel->desktopopen, ptr_torvandel->desktopopen + 30);
        // The button's place is asked of the window, as it differs between the two widths; 3
        // pixels inward is on the button itself.
        press(zo_winbox_windowgetrealposxressource(w, "Zoom") + 3,
              zo_winbox_windowgetrealposyressource(w, "Zoom") + 3);
        zo_orvandel_managedesktop();
        EXPECT_EQ(ptr_torvandel->desktopwide, !wide);
        EXPECT_EQ(ptr_torvandel->desktopwindow, nullptr) << "rebuilt by the next pass";
        EXPECT_TRUE(std::equal(before.begin(), before.end(), ptr_torvandel->desktopopen));
        EXPECT_EQ(ptr_torvandel->desktopredraw, 0);
    }
    // the next pass's window shows the other width
    build(ptr_torvandel->desktopwide);
    EXPECT_EQ(zo_orvandel_treewidth(), 16);
    build(1);
    EXPECT_EQ(zo_orvandel_treewidth(), 32);
}

TEST_F(TreeTest, ViewModeTwoTakesNoTreeClickButMovesTheCursor)
{
    zo_tbase *base = newbase();
    zo_field_setnamedkeyvalue(zo_sys_getfield(), "orvandel_viewmode", "2");
    // Cursor mode 1 is set for the whole test, so the first click shows that a press on the tree's
    // area leaves the view alone too: it asks for no redraw.
    zo_baseed_setcursormode(1);
    int32_t x0, y0, visible;
    geometry(&x0, &y0, &visible);
    press(x0 + 4, y0 + 5); // "- Project", left of the 3D view
    zo_orvandel_managedesktop();
    EXPECT_EQ(ptr_torvandel->desktopopen[ZO_ORVANDEL_TREEPROJECT], 1) << "no tree click";
    EXPECT_EQ(ptr_torvandel->desktopredraw, 0);

    press(400, 300);
    zo_orvandel_managedesktop();
    EXPECT_EQ(ptr_torvandel->desktopredraw, 1);
    int32_t x, y, z;
    zo_baseed_getcursorpos(&x, &y, &z);
    // The or of the three coordinates is 0 only if all are 0, so a move along one axis is enough.
    EXPECT_NE(x | y | z, 0) << "the cursor left the origin";
    (void)base;
}

TEST_F(TreeTest, ObjectRowsRunTheirActionOnTheirOwnObject)
{
    zo_tbase *base = newbase();
    for (const char *name : {"Ann", "Bob", "Cid"})
        zo_base_insertlight(base, name);
    zo_base_insertmodel(base, "Gnome");
    for (const char *name : {"a1", "a2"})
        zo_base_insertactor(base, name, 0, 0, 0, 0, 0, 0, 0);
    zo_base_insertshadow(base, "s", "o");
    // The rows to be clicked exist only while their node is open.
    for (int32_t node : {ZO_ORVANDEL_TREEBASELIGHT, ZO_ORVANDEL_TREEBASEACTOR,
                         ZO_ORVANDEL_TREEBASESHADOW, ZO_ORVANDEL_TREEBASENAME})
        ptr_torvandel->desktopopen[node] = 1;

    // "Delete" of an actor, a light and a shadow removes that one, asking nothing
    contextmenu(rownumber("    Bob"), 1);
    // Bob was the middle one of three, so Ann and Cid remaining shows that the row's own index was
    // used, not the first or the last. Deleting shifts the rows below, which is why each following
    // call looks its row up again.
    ASSERT_EQ(zo_base_getnblight(base), 2);
    EXPECT_STREQ(zo_light_getname(zo_base_getindexedlight(base, 0)), "Ann");
    EXPECT_STREQ(zo_light_getname(zo_base_getindexedlight(base, 1)), "Cid");
    EXPECT_EQ(ptr_torvandel->desktopredraw, 1);
    contextmenu(rownumber("    a2(Gnome)"), 1);
    ASSERT_EQ(zo_base_getnbactor(base), 1);
    EXPECT_STREQ(zo_actor_getname(zo_base_getindexedactor(base, 0)), "a1");
    contextmenu(rownumber("    s:o"), 1);
    EXPECT_EQ(zo_base_getnbshadow(base), 0);
    EXPECT_TRUE(g.asked.empty()) << "no confirmation list";

    // a menu closed without a choice does nothing and does not redraw
    ptr_torvandel->desktopredraw = 0;
    contextmenu(rownumber("    Cid"), 9);
    EXPECT_EQ(zo_base_getnblight(base), 2);
    EXPECT_EQ(ptr_torvandel->desktopredraw, 0);

    // the base name's left click and its "Rename" ask for the base's name
    zo_str_copy(base->name, "old");
    // Queues the answer for the text dialog. The titles checked at the end show that exactly one
    // dialog was opened, the one for the base's name.
    g.strings = {"Renamed"};
    int32_t x0, y0, visible;
    geometry(&x0, &y0, &visible);
    press(x0 + 4, y0 + rownumber("    old") * 12 + 5);
    zo_orvandel_managedesktop();
    EXPECT_STREQ(zo_base_getname(base), "Renamed");
    EXPECT_EQ(baseedtest::titles(), (std::vector<std::string>{"Base name"}));
}

TEST_F(TreeTest, ModelRowMenuActsOnThatModelWithoutAsking)
{
    // The three models have skins without any level filled, so their rows read lod=0 both before
    // and after a skin is deleted, and the row texts used below stay valid.
    zo_tbase *base = newbase();
    for (const char *name : {"a", "b", "c"}) {
        zo_base_insertmodel(base, name);
        zo_base_getindexedmodel(base, zo_base_getnbmodel(base) - 1)->skin = zo_skin_new();
    }
    ptr_torvandel->desktopopen[ZO_ORVANDEL_TREEBASEMODEL] = 1;

    contextmenu(rownumber("    c, lod=0, anim=0)"), 7); // "Delete skin"
    EXPECT_EQ(zo_model_getskin(zo_base_getindexedmodel(base, 2)), nullptr);
    EXPECT_NE(zo_model_getskin(zo_base_getindexedmodel(base, 1)), nullptr);
    EXPECT_NE(zo_model_getskin(zo_base_getindexedmodel(base, 0)), nullptr);
    EXPECT_EQ(ptr_torvandel->desktopredraw, 1);

    // Removing the middle model shows again that the clicked row decides: a and c stay, and c
    // moves from index 2 to 1.
    contextmenu(rownumber("    b, lod=0, anim=0)"), 1); // "Delete"
    ASSERT_EQ(zo_base_getnbmodel(base), 2);
    EXPECT_STREQ(zo_model_getname(zo_base_getindexedmodel(base, 0)), "a");
    EXPECT_STREQ(zo_model_getname(zo_base_getindexedmodel(base, 1)), "c");
    EXPECT_TRUE(g.asked.empty()) << "no model was asked for";

    // the header's "Insert" appends a new model
    contextmenu(rownumber("  - Model"), 1);
    EXPECT_EQ(zo_base_getnbmodel(base), 3);
}

TEST_F(TreeTest, PathfindMenuUnlinksOneWayOrBothWays)
{
    zo_tbase *base = newbase();
    zo_tpathfind *graph = zo_pathfind_new();
    zo_pathfind_setname(graph, "walk");
    for (int32_t i = 0; i < 2; i++) {
        zo_pathfind_insertnode(graph);
        zo_pathfind_setnodepos(graph, i, 100.0f * (float)i, 0.0f, 0.0f);
    }
    zo_pathfind_linknode(graph, 0, 1, 20.0f);
    zo_pathfind_linknode(graph, 1, 0, 20.0f);
    // The test goes on reading graph after the menu has acted, so the base must hold this same
    // object and not a copy.
    zo_base_insertpathfind(base, graph);
    ptr_torvandel->desktopopen[ZO_ORVANDEL_TREEBASEPATHFIND] = 1;
    const int32_t row = rownumber("    walk");
    ASSERT_GT(row, 0);

    // The second answer counts within the links of the chosen node, not among all nodes: entry 0
    // of node 0's links is node 1.
    g.selects = {0, 0};  // the first node, then the one it links to
    contextmenu(row, 9); // "Unlink single"
    EXPECT_EQ(baseedtest::titles()[0], "Select parent node to unlink");
    EXPECT_EQ(zo_pathfind_getnodenblink(graph, 0), 0);
    EXPECT_EQ(zo_pathfind_getnodenblink(graph, 1), 1) << "the other direction stays";

    // Restores the direction removed above, so that both links exist again and the next menu item
    // can be seen to remove both.
    zo_pathfind_linknode(graph, 0, 1, 20.0f);
    g.selects = {0, 0};
    contextmenu(row, 10); // "Unlink node"
    EXPECT_EQ(zo_pathfind_getnodenblink(graph, 0), 0);
    EXPECT_EQ(zo_pathfind_getnodenblink(graph, 1), 0);
}

TEST_F(TreeTest, HeaderContextMenusInsertIntoTheirList)
{
    zo_tbase *base = newbase();
    zo_base_insertmodel(base, "Gnome");
    ptr_torvandel->desktopopen[ZO_ORVANDEL_TREEPROJECT] = 1;
    contextmenu(rownumber("  + Field"), 1); // "Insert"
    // The new field belongs to the editor's project and not to the base, so it is counted through
    // zo_baseed_getnbfield.
    EXPECT_EQ(zo_baseed_getnbfield(), 1);
    contextmenu(rownumber("  + Light"), 1); // "Insert"
    EXPECT_EQ(zo_base_getnblight(base), 1);
    EXPECT_EQ(ptr_torvandel->desktopredraw, 1);
    // headers without a menu: a right click does nothing
    ptr_torvandel->desktopredraw = 0;
    contextmenu(rownumber("  + Sector"), 1);
    EXPECT_EQ(ptr_torvandel->desktopredraw, 0);
}

} // namespace
