// The world builder's editor window: its layout and menu, the view's rows and the
// pointer's pick, copy mode, the block view's drawing, menu entries (New, Load, Exit)
// and scripted sessions through the toolkit's input harness (the handlers of "Prim",
// "Hide", "Select model", the texture strip and a copy-mode drag).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/editors/tests/wbuilder_hooks.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_wbuilder.h"

namespace
{

using wbtest::dialogs;

// Drives the world builder's editor in two ways: by calling its helpers directly on a prepared
// grid, and by queuing mouse and keyboard input that the editor's own loop then consumes. A
// session measures a probe window, queues clicks at the positions found there and launches the
// editor, which closes once the input runs out. Results are read from the global builder, whose
// grid and mode flags carry over between the sessions of one test until TearDown frees it. Dialogs
// take their answers from lists filled beforehand, and what they asked is recorded.
class WorldBuilderEditorTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;
    zo_twbuilder *w = ptr_twbuilder;
    zo_tbase *base = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        zotest::captureConsole();
        zo_mouse_resetclipping();
        wbtest::install();
        base = zo_base_new();
        zo_base_insertworld3d(base, zo_world3d_build("ground", wbtest::scene("ground")));
    }
    void TearDown() override
    {
        zo_wbuilder_free();
        zo_base_free(base);
        // TearDown also runs after a failed ASSERT, so the file written by the Load test is
        // removed even when that test stops early.
        zo_file_kill("wbe.wbr");
        zo_baseed_seteditmode(0);
    }

    // Takes grid coordinates, not view ones: the view's top row is the grid's last row, so in a
    // grid of 4 rows the top left cell is block(0, 3). The result is dereferenced unchecked, so c
    // and r must lie inside the grid.
    zo_twbuilderblock &block(int32_t c, int32_t r) { return *zo_wbuilder_getblock(c, r); }

    // Queues a session on a window laid out as the editor's, then runs the editor.
    void session(const std::function<void(zo_twbwindow *)> &queue)
    {
        // The probe gets an edit state of its own, which is dropped with it and never reaches the
        // launched editor.
        zo_twbuilderedit scratch{};
        zo_twbwindow *probe = zo_wbuilder_editorcreatewindow(&scratch);
        ASSERT_NE(probe, nullptr);
        // All input has to be queued before the launch, because the launch only returns when the
        // editor has closed.
        queue(probe);
        zo_winbox_windowkill(probe);
        zo_wbuilder_launch(base);
    }
    static void click(zo_twbwindow *win, const char *name)
    {
        ASSERT_TRUE(zotest::clickRessource(win, name)) << name;
    }
    // Replaces the text of an input field: the click puts the cursor in it, eight backspaces (8)
    // remove up to eight characters, and Enter (13) confirms the new value. A longer old text
    // would keep its beginning.
    static void retype(zo_twbwindow *win, const char *input, const std::string &value)
    {
        click(win, input);
        for (int32_t i = 0; i < 8; i++)
            zotest::inputTypeKey(8);
        // Reading the characters as unsigned keeps codes above 127 from turning into negative
        // keys.
        for (unsigned char c : value)
            zotest::inputTypeKey(c);
        zotest::inputTypeKey(13);
    }
    // The screen point of view position (vc, vr) of a window laid out as the editor's.
    static void viewpoint(zo_twbwindow *win, int32_t vc, int32_t vr, int32_t *x, int32_t *y)
    {
        *x = zo_winbox_windowgetrealposxressource(win, "Blockeditor") + 4 + 8 * vc + 3;
        *y = zo_winbox_windowgetrealposyressource(win, "Blockeditor") + 4 + 8 * vr + 3;
    }
};

// ---------------------------------------------------------------------------
// Layout and geometry

TEST_F(WorldBuilderEditorTest, TheWindowHasItsSizeMenuAndResources)
{
    zo_twbuilderedit v{};
    zo_twbwindow *win = zo_wbuilder_editorcreatewindow(&v);
    ASSERT_NE(win, nullptr);
    EXPECT_STREQ(win->name, "World builder");
    EXPECT_EQ(win->sizex, 2 * 317 + 2);
    EXPECT_EQ(win->sizey, 2 * 207 + 20);
    ASSERT_NE(win->menu, nullptr);
    // Has to hold before the loop below indexes six titles.
    ASSERT_EQ(win->menu->nbtitle, 6);
    const char *titles[] = {"File", "Bitmap", "Model", "Instanc", "Light", "Plugin"};
    const int32_t items[] = {16, 3, 3, 3, 4, 3};
    for (int32_t t = 0; t < 6; t++) {
        EXPECT_STREQ(win->menu->title[t].text, titles[t]);
        EXPECT_EQ(win->menu->title[t].nbitem, items[t]) << titles[t];
    }
    // Separators count as items, so the 16 entries of "File" run from index 0 to 15 with "Exit"
    // last.
    EXPECT_STREQ(win->menu->title[0].item[8], zo_winbox_menuseparator);
    EXPECT_STREQ(win->menu->title[0].item[15], "Exit");
    // A menu code is the title's index from 0 times 256 plus the item's number from 1: "Light" is
    // title 4 and "Export" its fourth item, giving 1028. Code 0 therefore never names an entry.
    EXPECT_EQ(zo_winbox_getmenu(win->menu, "Light", "Export"), 4 * 256 + 4);
    // positions are two pixels a unit
    EXPECT_EQ(zo_winbox_windowgetposxressource(win, "Texture5"), 2 * 187);
    EXPECT_GE(zo_winbox_windowgetsizexressource(win, "Blockeditor"), 256); // 128 units, framed
    EXPECT_NE(zo_winbox_windowgetsizexressource(win, "Model mod"), 0);
    zo_winbox_windowkill(win);
}

TEST_F(WorldBuilderEditorTest, TheViewShowsTheLastRowAtTheTop)
{
    wbtest::grid(10, 10);
    // With 10 rows and no scrolling, view row vr shows grid row 9 - vr.
    EXPECT_EQ(zo_wbuilder_getviewblock(0, 0), zo_wbuilder_getblock(0, 9));
    EXPECT_EQ(zo_wbuilder_getviewblock(3, 9), zo_wbuilder_getblock(3, 0));
    EXPECT_EQ(zo_wbuilder_getviewblock(10, 0), nullptr);
    EXPECT_EQ(zo_wbuilder_getviewblock(0, 10), nullptr);
    EXPECT_EQ(zo_wbuilder_getviewblock(31, 31), nullptr);
    // Scrolling moves the view right and towards lower grid rows: view (0, 0) becomes column 0 + 2
    // and row 9 - 1 - 0 = 8. View column 8 then means grid column 10, which is outside.
    w->viewx = 2, w->viewy = 1;
    EXPECT_EQ(zo_wbuilder_getviewblock(0, 0), zo_wbuilder_getblock(2, 8));
    EXPECT_EQ(zo_wbuilder_getviewblock(8, 0), nullptr);
}

TEST_F(WorldBuilderEditorTest, APickTruncatesTowardZeroAndStopsAt31)
{
    // The pick is (offset - 4) / 8 in whole numbers, capped at 31. Offset 3 gives -1 / 8 = 0, 11
    // gives 7 / 8 = 0, 12 gives 1, 251 gives 247 / 8 = 30, and 400 gives 49, cut to 31.
    const int32_t cases[][2] = {{0, 0},  {3, 0},    {11, 0},   {12, 1},   {19, 1},
                                {20, 2}, {251, 30}, {252, 31}, {256, 31}, {400, 31}};
    for (const auto &c : cases)
        EXPECT_EQ(zo_wbuilder_pickview(c[0]), c[1]) << "offset " << c[0];
}

TEST_F(WorldBuilderEditorTest, CopyModeTakesOnlyTheChosenAspects)
{
    // Source and target differ in every aspect checked below, so a field that is copied by mistake
    // shows up as well as one that is missed.
    zo_twbuilderblock s{}, d{};
    s.flags = ZO_WBUILDERBLOCK_FLOOR | ZO_WBUILDERBLOCK_CEILING | ZO_WBUILDERBLOCK_FLOORHIDDEN;
    s.floorlevel = 5, s.ceilinglevel = 9, s.floortexture = 3, s.floorshape = 2, s.sector = 7;
    s.model[0] = 4, s.collision = 0x30;
    d.flags = ZO_WBUILDERBLOCK_WALL, d.floortexture = 1, d.model[0] = -1, d.collision = 1;

    struct Case {
        int32_t modes;
        std::function<void(const zo_twbuilderblock &)> check;
    };
    const Case cases[] = {
        {ZO_WBUILDER_FLOORMODE | ZO_WBUILDER_LEVELMODE,
         [](const zo_twbuilderblock &r) {
             EXPECT_EQ(r.floorlevel, 5);
             // The level mode brings the floor's presence bit along with its height. The hidden
             // bit stays behind, and the target's wall bit survives because no wall mode is on.
             EXPECT_EQ(r.flags, ZO_WBUILDERBLOCK_WALL | ZO_WBUILDERBLOCK_FLOOR);
             EXPECT_EQ(r.ceilinglevel, 0);
             EXPECT_EQ(r.floortexture, 1);
             EXPECT_EQ(r.floorshape, 0);
         }},
        {ZO_WBUILDER_FLOORMODE | ZO_WBUILDER_SHADEMODE | ZO_WBUILDER_PRIMMODE,
         [](const zo_twbuilderblock &r) {
             EXPECT_EQ(r.floortexture, 3);
             EXPECT_EQ(r.floorshape, 2);
             // Without the level mode the presence bit is not taken over, but the hidden bit now
             // is.
             EXPECT_EQ(r.flags, ZO_WBUILDERBLOCK_WALL | ZO_WBUILDERBLOCK_FLOORHIDDEN);
             EXPECT_EQ(r.floorlevel, 0);
         }},
        {ZO_WBUILDER_LEVELMODE, // a level without a surface mode copies nothing
         [](const zo_twbuilderblock &r) { EXPECT_EQ(r.floorlevel, 0); }},
        {ZO_WBUILDER_MODELMODE | ZO_WBUILDER_COLLISIONMODE | ZO_WBUILDER_SECTORMODE,
         [](const zo_twbuilderblock &r) {
             EXPECT_EQ(r.model[0], 4);
             EXPECT_EQ(r.collision, 0x30);
             EXPECT_EQ(r.sector, 7);
             EXPECT_EQ(r.flags, ZO_WBUILDERBLOCK_WALL);
         }},
        {ZO_WBUILDER_CWALLMODE | ZO_WBUILDER_LEVELMODE,
         [](const zo_twbuilderblock &r) { EXPECT_EQ(r.flags, 0); }}, // the wall bit follows
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.modes);
        // Each case starts from a fresh copy of the target, so no case sees what an earlier one
        // copied.
        zo_twbuilderblock r = d;
        zo_wbuilder_copyblock(&s, &r, c.modes);
        c.check(r);
    }
}

// ---------------------------------------------------------------------------
// Block view

struct Pixel {
    int32_t r, g, b;
    // EXPECT_EQ needs this comparison, and the stream operator below makes a failure print the
    // three colour values instead of raw bytes.
    bool operator==(const Pixel &o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream &operator<<(std::ostream &os, const Pixel &p)
{
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}
// Reads the colour back from the 16-bit screen, so the result is already rounded to what the
// screen can hold.
Pixel at(int32_t x, int32_t y)
{
    Pixel p{};
    zo_screen_getpixel(x, y, &p.r, &p.g, &p.b);
    return p;
}

TEST_F(WorldBuilderEditorTest, TheBlockViewColoursShapesMarksAndEdges)
{
    wbtest::grid(4, 3);
    // view row 0 shows grid row 2: three alike blocks, the last one different
    for (int32_t c = 0; c < 4; c++) {
        block(c, 2).flags = ZO_WBUILDERBLOCK_FLOOR;
        // Level 3 against level 20 makes the last block unlike its neighbour, which is what draws
        // an edge between them.
        block(c, 2).floorlevel = c < 3 ? 3 : 20;
        block(c, 2).sector = 20;
    }
    block(1, 2).floorshape = 2;
    block(1, 2).model[1] = 0;
    // A black ground makes any pixel that the view leaves alone recognisable.
    zo_screen_drawbox(0, 0, 300, 300, 255, 0, 0, 0, 0, 255, 255, 255, 255);
    const int32_t bx = 10, by = 10;
    // The last argument picks the model slot whose markers are drawn: slot 1 here, slot 0 in the
    // second drawing.
    zo_wbuilder_drawview(bx, by, 1);
    // white as the 16-bit screen keeps it
    const Pixel blue48{0, 0, 48}, grey{128, 128, 128}, white{248, 252, 248}, black{0, 0, 0};
    // The cells start 4 pixels inside the view and are 8 pixels wide and high.
    const int32_t x0 = bx + 4, y0 = by + 4;
    EXPECT_EQ(at(x0 + 1, y0 + 1), blue48);        // block (0, 2)
    EXPECT_EQ(at(x0 + 8 + 1, y0 + 1), blue48);    // shape 2: x + y below 8
    EXPECT_EQ(at(x0 + 8 + 6, y0 + 3), grey);      // x + y at least 8
    EXPECT_EQ(at(x0 + 8 + 4, y0 + 4), white);     // slot 1's marker
    // Both this and the next check read x0 + 24: adjoining cells share that pixel column as the
    // right edge of one and the left edge of the other.
    EXPECT_EQ(at(x0 + 8 * 2 + 8, y0 + 2), white); // right edge: level 20 beside
    EXPECT_EQ(at(x0 + 8 * 3, y0 + 2), white);     // and its left edge
    EXPECT_EQ(at(x0 + 2, y0 + 8), white);         // grid row 1 below is not alike
    EXPECT_EQ(at(x0 + 8 * 4, y0 + 2), black);     // column 4 is outside: no edge
    EXPECT_EQ(at(x0 + 8 * 4 + 1, y0 + 1), black);
    EXPECT_EQ(at(x0 + 2, y0), blue48);                        // view row 0: no top edge
    EXPECT_EQ(at(x0, y0 + 2), blue48);                        // view column 0: no left edge
    EXPECT_EQ(at(x0 + 8 * 3 + 3, y0 + 3), (Pixel{0, 0, 64})); // 20 x 16 mod 256

    // Sector display colours the cells in green by sector number rather than in blue by level: 20
    // x 16 = 320, which wraps to 64.
    w->flags |= ZO_WBUILDER_DISPSECTOR;
    zo_wbuilder_drawview(bx, by, 0);
    EXPECT_EQ(at(x0 + 1, y0 + 1), (Pixel{0, 64, 0}));
    // Within the cell this is x + y = 8, the grey half of shape 2, so grey is what remains where
    // the marker was white before.
    EXPECT_EQ(at(x0 + 8 + 4, y0 + 4), grey); // slot 0 is empty: no marker
}

// ---------------------------------------------------------------------------
// Menu entries

TEST_F(WorldBuilderEditorTest, NewSetsTheScrollersLoadKeepsThemAndExitEnds)
{
    zo_twbuilderedit v{};
    zo_twbwindow *win = zo_wbuilder_editorcreatewindow(&v);
    ASSERT_NE(win, nullptr);
    // Looks codes up by name, so the test doesn't depend on the order of the menu entries.
    const auto code = [win](const char *title, const char *item) {
        return zo_winbox_getmenu(win->menu, title, item);
    };
    // New asks for three values in turn; the first two end up as the column and row maxima.
    dialogs().modifyanswers = {5, 6, 16};
    EXPECT_EQ(zo_wbuilder_editormenu(win->menu, code("File", "New"), &v, base), 0);
    EXPECT_EQ(v.colmax, 5);
    EXPECT_EQ(v.rowmax, 6);

    // a bigger grid loaded from a file leaves the maxima as they were
    wbtest::grid(40, 50);
    ASSERT_EQ(zo_wbuilder_save("wbe.wbr"), 0);
    // The grid is freed after saving, so the 40 columns seen later can only come from the file.
    zo_wbuilder_free();
    dialogs().fileanswers = {"wbe.wbr"};
    zo_wbuilder_editormenu(win->menu, code("File", "Load"), &v, base);
    EXPECT_EQ(w->columns, 40);
    EXPECT_EQ(v.colmax, 5);
    EXPECT_EQ(v.rowmax, 6);

    // Generate leaves edition mode, Ungenerate sets it again
    zo_wbuilder_editormenu(win->menu, code("File", "Generate"), &v, base);
    EXPECT_FALSE(w->flags & ZO_WBUILDER_ENABLED);
    zo_wbuilder_editormenu(win->menu, code("File", "Ungenerate"), &v, base);
    EXPECT_TRUE(w->flags & ZO_WBUILDER_ENABLED);

    // A return of 1 tells the caller to close the editor, and 0 keeps it open; code 0 matches no
    // entry and so changes nothing.
    EXPECT_EQ(zo_wbuilder_editormenu(win->menu, code("File", "Exit"), &v, base), 1);
    EXPECT_EQ(zo_wbuilder_editormenu(win->menu, 0, &v, base), 0);
    zo_winbox_windowkill(win);
}

TEST_F(WorldBuilderEditorTest, LaunchNeedsABaseAndResetsCopyModeAndTheFile)
{
    wbtest::grid(2, 2);
    w->flags |= ZO_WBUILDER_COPYMODE;
    std::strcpy(w->file, "kept.wbr");
    // Without a base the launch returns before it resets anything, so both the flag and the file
    // name are still there.
    zo_wbuilder_launch(nullptr);
    EXPECT_TRUE(w->flags & ZO_WBUILDER_COPYMODE);
    EXPECT_STREQ(w->file, "kept.wbr");
    zo_wbuilder_launch(base); // opens, then the end of input closes it
    EXPECT_FALSE(w->flags & ZO_WBUILDER_COPYMODE);
    EXPECT_STREQ(w->file, "");
}

// ---------------------------------------------------------------------------
// Sessions

TEST_F(WorldBuilderEditorTest, PrimSetsBothShapesAndTheRefreshShowsTheFloors)
{
    wbtest::grid(4, 4);
    w->flags |= ZO_WBUILDER_CEILINGMODE | ZO_WBUILDER_FLOORMODE;
    // The cursor starts on view cell (0, 0), which in this grid of 4 rows is block (0, 3). Both
    // surface modes are on, so one typed value reaches both shapes.
    session([&](zo_twbwindow *win) { retype(win, "Prim", "3"); });
    EXPECT_EQ(block(0, 3).ceilingshape, 3);
    EXPECT_EQ(block(0, 3).floorshape, 3);

    // a ceiling of 1 under a floor of 4: the value shown is the floor's, so confirming it
    // unchanged gives both shapes 4
    block(0, 3).ceilingshape = 1;
    block(0, 3).floorshape = 4;
    session([&](zo_twbwindow *win) {
        click(win, "Prim");
        zotest::inputTypeKey(13);
    });
    EXPECT_EQ(block(0, 3).ceilingshape, 4);
    EXPECT_EQ(block(0, 3).floorshape, 4);
}

TEST_F(WorldBuilderEditorTest, HideWithCwallModeTogglesTheCeilingBit)
{
    wbtest::grid(2, 2);
    w->flags |= ZO_WBUILDER_CWALLMODE;
    session([&](zo_twbwindow *win) { click(win, "Hide"); });
    // Row 1 is the top row of the view in a grid of 2 rows, hence the block under the cursor.
    EXPECT_EQ(block(0, 1).flags, ZO_WBUILDERBLOCK_CEILINGHIDDEN);
    // Only the wall mode is swapped. The hidden bit from the first session is still in the block,
    // so the final check expects both bits together.
    w->flags = (w->flags & ~ZO_WBUILDER_CWALLMODE) | ZO_WBUILDER_FWALLMODE;
    session([&](zo_twbwindow *win) { click(win, "Two sided"); });
    EXPECT_EQ(block(0, 1).flags, ZO_WBUILDERBLOCK_CEILINGHIDDEN | ZO_WBUILDERBLOCK_FLOORTWOSIDED);
}

TEST_F(WorldBuilderEditorTest, SelectModelOkThenCancelEmptiesTheSlot)
{
    wbtest::grid(2, 2);
    wbtest::addmodels({wbtest::scene("tree"), wbtest::scene("rock")});
    block(0, 1).model[0] = 0;
    // No selection answer is queued, so the question is accepted but the list is cancelled, and
    // that empties the slot rather than keeping "tree".
    session([&](zo_twbwindow *win) { click(win, "Select model"); });
    ASSERT_EQ(dialogs().requests.size(), 1u);
    EXPECT_EQ(dialogs().requests[0],
              "Currently the model 'tree' in present in current bank, do you want to change it?");
    EXPECT_EQ(dialogs().selecttitles, (std::vector<std::string>{"Select model"}));
    EXPECT_EQ(dialogs().entries[0], (std::vector<std::string>{"tree", "rock"}));
    EXPECT_EQ(block(0, 1).model[0], -1);

    // Answer 1 is the index in the list, "rock". The recorded requests pile up over both sessions,
    // so the new question is entry 1.
    dialogs().selectanswers = {1};
    session([&](zo_twbwindow *win) { click(win, "Select model"); });
    EXPECT_EQ(dialogs().requests[1],
              "Currently no model are present in current bank, do you want to select one?");
    EXPECT_EQ(block(0, 1).model[0], 1);
}

TEST_F(WorldBuilderEditorTest, AStripOfThreePicturesAssignsTheLastPastTheCount)
{
    wbtest::grid(2, 2);
    wbtest::addpictures({"a", "b", "c"});
    w->flags |= ZO_WBUILDER_FLOORMODE | ZO_WBUILDER_FWALLMODE;
    // Three pictures have indices 0 to 2, so position 5 is cut back to the last one, 2. One click
    // serves both the floor and the floor wall, as both modes are on.
    session([&](zo_twbwindow *win) { click(win, "Texture5"); });
    EXPECT_EQ(block(0, 1).floortexture, 2);
    EXPECT_EQ(block(0, 1).fwalltexture, 2);
    // The ceiling mode is off, so its texture keeps the value it had.
    EXPECT_EQ(block(0, 1).ceilingtexture, 0);
    session([&](zo_twbwindow *win) { click(win, "Texture1"); });
    EXPECT_EQ(block(0, 1).floortexture, 1);
}

TEST_F(WorldBuilderEditorTest, ACopyModeDragCarriesTheFirstBlocksFloor)
{
    wbtest::grid(6, 2);
    // Only the floor's level is to be carried. The sector of the first block and the ceiling level
    // of the others are there to show that nothing else is copied or overwritten.
    w->flags |= ZO_WBUILDER_FLOORMODE | ZO_WBUILDER_LEVELMODE;
    zo_twbuilderblock &first = block(0, 1);
    first.floorlevel = 5;
    first.flags = ZO_WBUILDERBLOCK_FLOOR;
    first.sector = 8;
    for (int32_t c = 1; c < 6; c++)
        block(c, 1).ceilinglevel = 2;
    session([&](zo_twbwindow *win) {
        click(win, "Copy mode"); // opening the editor clears it
        int32_t x, y;
        viewpoint(win, 0, 0, &x, &y);
        zotest::inputWait(1);
        sdk_input_move(x, y);
        // The move and the press go into the same poll, so the button goes down over the first
        // block and makes it the source of the copy.
        sdk_input_button(zotest::InputLeft, 1);
        sdk_input_endpoll();
        zotest::inputWait(10); // held: every pass of the loop takes polls of its own
        // The pointer stops on each column long enough for the editor's loop to see it there; a
        // direct jump to column 3 would give it no position in between.
        for (int32_t c = 1; c <= 3; c++) {
            viewpoint(win, c, 0, &x, &y);
            sdk_input_move(x, y);
            sdk_input_endpoll();
            zotest::inputWait(10);
        }
        sdk_input_button(zotest::InputLeft, 0);
        sdk_input_endpoll();
        zotest::inputWait(3);
    });
    for (int32_t c = 1; c <= 3; c++) {
        SCOPED_TRACE(c);
        EXPECT_EQ(block(c, 1).floorlevel, 5);
        EXPECT_EQ(block(c, 1).flags, ZO_WBUILDERBLOCK_FLOOR);
        EXPECT_EQ(block(c, 1).ceilinglevel, 2);
        EXPECT_EQ(block(c, 1).sector, 0);
    }
    // The drag ended on column 3, so the next block must be untouched.
    EXPECT_EQ(block(4, 1).floorlevel, 0);
    // The cursor is kept in view coordinates: its row is 0 although the blocks changed lie in grid
    // row 1.
    EXPECT_EQ(w->cursorx, 3);
    EXPECT_EQ(w->cursory, 0);
}

} // namespace
