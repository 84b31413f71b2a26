// The window editor's preview, normalisation, handles and resource commands, driven
// headless: scripted pointer and dialog hooks.
#include "tools/desktop/tests/wbeditor_fixture.h"

#include "engine/media/zo_mouse.h"
#include "engine/winbox/zo_winboxres.h"
#include "tests/support/zo_testscript.h"

namespace
{

// Each test describes a window in the fixture's editor record e, mostly through add, and rebuilds
// the preview with zo_wbeditor_display before it asks for handle positions, which are screen
// positions taken from that preview. Commands get their starting point from e.clickx and e.clicky,
// and their further pointer input from a script that must be queued before the command is called.
// Results are then read back from e.ressource, from the texts that prop returns, or from e.window,
// where the lookup here gives the first preview resource of a name, or null when there is none.
const zo_twbressource *previewres(const zo_twbwindow *w, const char *name)
{
    for (int32_t i = 0; i < w->nbressource; i++)
        if (std::strcmp(w->ressource[i].name, name) == 0)
            return &w->ressource[i];
    return nullptr;
}

} // namespace

TEST_F(WbeditorTest, AFreshRunShowsAnEmptyCentredWindowOf514x258Pixels)
{
    zo_wbeditor_display(&e);
    ASSERT_NE(e.window, nullptr);
    // Two pixels per unit plus 2 gives this width: a new description is 256 units wide, the value
    // "New" restores in the last test, and 2 * 256 + 2 = 514.
    EXPECT_EQ(e.window->sizex, 514);
    EXPECT_EQ(e.window->sizey, 258);
    EXPECT_EQ(e.window->nbressource, 0);
    EXPECT_EQ(e.flag, 0);
    EXPECT_EQ(e.windowname[0], 0);
    // a menu variable gives the preview its menu band
    zo_str_copy(e.menuname, "menu");
    zo_wbeditor_display(&e);
    EXPECT_NE(e.window->menu, nullptr);
}

TEST_F(WbeditorTest, NormalisationFillsWhatTheTypeNeedsAndEmptiesTheRest)
{
    // The empty name gives the normalisation something to fill; the other tests pass names of
    // their own.
    const int32_t i = add(ZO_WBEDITOR_TEXT, "");
    zo_wbeditor_normalize(&e.ressource[i]);
    EXPECT_STREQ(prop(i, ZO_WBP_NAME), "Name");
    EXPECT_STREQ(prop(i, ZO_WBP_TEXT), "Text");
    EXPECT_STREQ(prop(i, ZO_WBP_SHORTCUT), "0");
    EXPECT_STREQ(prop(i, ZO_WBP_MASK), "");

    // Text -> Checkbox fills mask, comp and long; back to Text empties them
    e.ressource[i].type = ZO_WBEDITOR_CHECKBOX;
    zo_wbeditor_normalize(&e.ressource[i]);
    EXPECT_STREQ(prop(i, ZO_WBP_MASK), "0");
    EXPECT_STREQ(prop(i, ZO_WBP_COMP), "0");
    EXPECT_STREQ(prop(i, ZO_WBP_LONG), "&value");
    e.ressource[i].type = ZO_WBEDITOR_TEXT;
    zo_wbeditor_normalize(&e.ressource[i]);
    EXPECT_STREQ(prop(i, ZO_WBP_MASK), "");
    EXPECT_STREQ(prop(i, ZO_WBP_COMP), "");
    EXPECT_STREQ(prop(i, ZO_WBP_LONG), "");
    EXPECT_STREQ(prop(i, ZO_WBP_TEXT), "Text");

    // One row checks one property of one type, so a type with several interesting defaults appears
    // more than once.
    struct row {
        int32_t type;
        int32_t property;
        const char *expected; // after normalising an empty record
    };
    const row rows[] = {
        {ZO_WBEDITOR_INVISIBLEBUTTON, ZO_WBP_SIZEX, "16"},
        {ZO_WBEDITOR_INVISIBLEBUTTON, ZO_WBP_TEXT, ""}, // left as typed
        {ZO_WBEDITOR_INTINPUT, ZO_WBP_MAX, "65535"},
        {ZO_WBEDITOR_CHARINPUT, ZO_WBP_CHAR, "name"},
        {ZO_WBEDITOR_COLOR, ZO_WBP_GREEN, "&greenvalue"},
        {ZO_WBEDITOR_GROUPBOX, ZO_WBP_SIZEY, "64"},
        {ZO_WBEDITOR_VSCROLLER, ZO_WBP_COMP, "10 (fast)"},
        {ZO_WBEDITOR_VSCROLLER, ZO_WBP_INERTIA, "&inertia"},
        {ZO_WBEDITOR_SIMPLEBUTTON, ZO_WBP_BITMAP, ""},
        {ZO_WBEDITOR_CHARINPUTPASSWORD, ZO_WBP_SIZEX, "64"},
    };
    for (const row &r : rows) {
        // A zeroed record for each row keeps a value filled for an earlier type from satisfying a
        // later row.
        zo_twbeditorressource rec{};
        rec.type = r.type;
        zo_wbeditor_normalize(&rec);
        EXPECT_STREQ(rec.property[r.property], r.expected) << r.type << " " << r.property;
    }
    // text kept for the types that take it as typed, emptied for the others
    for (int32_t type : {ZO_WBEDITOR_LINE, ZO_WBEDITOR_BOX, ZO_WBEDITOR_SIMPLEBUTTON}) {
        zo_twbeditorressource rec{};
        rec.type = type;
        zo_str_copy(rec.property[ZO_WBP_TEXT], "kept");
        // The minimum is planted beside the text so that its loss proves the normalisation ran; a
        // kept text alone would also pass if nothing had happened.
        zo_str_copy(rec.property[ZO_WBP_MIN], "gone");
        zo_wbeditor_normalize(&rec);
        EXPECT_STREQ(rec.property[ZO_WBP_TEXT], "kept") << type;
        EXPECT_STREQ(rec.property[ZO_WBP_MIN], "") << type;
    }
    // a type from a file beyond the table is left alone
    zo_twbeditorressource other{};
    // No type-dependent rule may touch this record: the planted minimum stays "7", and the empty
    // name is not filled with "Name" as it is for a text.
    other.type = 17;
    zo_str_copy(other.property[ZO_WBP_MIN], "7");
    zo_wbeditor_normalize(&other);
    EXPECT_STREQ(other.property[ZO_WBP_MIN], "7");
    EXPECT_STREQ(other.property[ZO_WBP_NAME], "");
}

TEST_F(WbeditorTest, PreviewTakesItsNumbersFromThePropertyTexts)
{
    // The four resources take indices 0 to 3 in this order; the loop over {2, 3} below relies on
    // "Short" and "Future" being the last two.
    add(ZO_WBEDITOR_HSCROLLER, "Scroll", 10, 10);
    add(ZO_WBEDITOR_INVISIBLEBUTTON, "Invisible", 10, 40);
    const int32_t c = add(ZO_WBEDITOR_CHARINPUT, "Short", 10, 70);
    zo_str_copy(e.ressource[c].property[ZO_WBP_SIZEX], "2");
    add(17, "Future", 30, 30);
    e.previewmax = 99; // reset at every rebuild
    zo_wbeditor_display(&e);
    ASSERT_NE(e.window, nullptr);

    const zo_twbressource *s = previewres(e.window, "Scroll");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->comp, 10) << "\"10 (fast)\" reads 10";
    ASSERT_NE(s->ptrmin, nullptr);
    EXPECT_EQ(*s->ptrmin, 0);
    EXPECT_EQ(*s->ptrmax, 256);

    const zo_twbressource *b = previewres(e.window, "Invisible");
    ASSERT_NE(b, nullptr);
    // The type compared here is the toolkit's, not the editor's: an invisible button is previewed
    // as a plain box.
    EXPECT_EQ(b->type, ZO_WBRES_BOX);
    // The default size of 16 units shrinks to a box of 12, which is 2 * 12 + 4 = 28 pixels on the
    // screen.
    EXPECT_EQ(b->sizex, 2 * 12 + 4) << "a box of 12 x 12 units";
    EXPECT_EQ(b->sizey, 2 * 12 + 4);

    // refused by the toolkit and a type beyond the table: no preview, handle at (0, 0)
    EXPECT_EQ(previewres(e.window, "Short"), nullptr);
    EXPECT_EQ(previewres(e.window, "Future"), nullptr);
    // Four resources were added, but only "Scroll" and "Invisible" have a preview.
    EXPECT_EQ(e.window->nbressource, 2);
    for (int32_t i : {2, 3}) {
        // Starting from -1 shows that the zeros are really written by the lookup and are not left
        // over.
        int32_t x = -1, y = -1;
        handle(i, &x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
    EXPECT_STREQ(prop(3, ZO_WBP_NAME), "Future") << "kept as read";

    // handles are green raised squares at the resource's screen position
    int32_t hx = 0, hy = 0;
    handle(0, &hx, &hy);
    // Position 10 in units is 20 pixels, counted from the window's corner past its frame and
    // title.
    EXPECT_EQ(hx, e.window->x + e.window->headsizex + 20);
    EXPECT_EQ(hy, e.window->y + e.window->headsizey + 20);
    int32_t r = 0, g = 0, bl = 0;
    // The sample is taken 3 pixels inside the 8-pixel square, away from its raised edges. Only the
    // absence of red and blue is fixed; the shade of green is left open.
    zo_screen_getpixel(hx + 3, hy + 3, &r, &g, &bl);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(bl, 0);
    EXPECT_GT(g, 0);
}

TEST_F(WbeditorTest, ResourcesSharingANameShareTheFirstHandleAndCommandsTakeTheLater)
{
    // The positions differ on purpose, so equal handles can only come from the shared name.
    add(ZO_WBEDITOR_TEXT, "Name", 10, 10);
    add(ZO_WBEDITOR_TEXT, "Name", 60, 40);
    zo_wbeditor_display(&e);
    int32_t x0, y0, x1, y1;
    handle(0, &x0, &y0);
    handle(1, &x1, &y1);
    EXPECT_EQ(x0, x1);
    EXPECT_EQ(y0, y1);
    // The hit test answers the higher index, 1, although the handle was placed from the first
    // resource.
    EXPECT_EQ(zo_wbeditor_hittest(&e, x0, y0), 1);

    // An offset of 7 is the last pixel that still belongs to the handle, as the edge test below
    // shows.
    e.clickx = x0 + 7;
    e.clicky = y0 + 7;
    zo_wbeditor_delete(&e);
    ASSERT_EQ(e.nbressource, 1);
    EXPECT_EQ(e.ressource[0].x, 10) << "the later one went";
}

TEST_F(WbeditorTest, HitTestAndBandEdges)
{
    // the point test includes hx and excludes hx + 8
    add(ZO_WBEDITOR_TEXT, "A", 10, 10);
    zo_wbeditor_display(&e);
    int32_t hx, hy;
    handle(0, &hx, &hy);
    struct point {
        int32_t dx, dy, hit;
    };
    for (const point &p :
         {point{0, 0, 0}, point{7, 7, 0}, point{8, 0, -1}, point{0, 8, -1}, point{-1, 0, -1}})
        EXPECT_EQ(zo_wbeditor_hittest(&e, hx + p.dx, hy + p.dy), p.hit) << p.dx << "," << p.dy;

    // a band takes handles strictly inside; corners in any order
    struct band {
        int32_t x0, y0, x1, y1, inside;
    };
    // The tested handle starts at 100 and is 8 pixels wide, so its far edge is 108. A band
    // reaching 109 takes it and one ending at 108 does not, while the near sides may coincide, as
    // the band starting at 100 shows.
    const band bands[] = {
        {100, 100, 109, 109, 1}, {100, 100, 108, 109, 0}, // handle's right edge on the side
        {109, 109, 100, 100, 1}, {100, 109, 109, 100, 1}, // drawn backwards
        {101, 100, 120, 120, 0},                          // left of the band
    };
    for (const band &b : bands)
        EXPECT_EQ(zo_wbeditor_inband(100, 100, b.x0, b.y0, b.x1, b.y1), b.inside)
            << b.x0 << "," << b.y0 << "-" << b.x1 << "," << b.y1;
}

TEST_F(WbeditorTest, MovesAddHalfThePointerMovement)
{
    struct row {
        int32_t dx;
        int32_t units;
    };
    // Halves round downward, not toward zero: -5 gives -3 and -1 gives -1, where plain integer
    // division would give -2 and 0.
    for (const row &r : {row{1, 0}, row{-1, -1}, row{6, 3}, row{-5, -3}}) {
        // The editor is restarted for every row, so the single resource is again index 0 at
        // position 40 and movements do not add up.
        zo_wbeditor_free(&e);
        zo_wbeditor_start(&e);
        add(ZO_WBEDITOR_TEXT, "A", 40, 40);
        zo_wbeditor_display(&e);
        int32_t hx, hy;
        handle(0, &hx, &hy);
        // The pointer and the click point are the same spot, which makes the scripted movement
        // exactly r.dx.
        pointerat(hx, hy);
        e.clickx = hx;
        e.clicky = hy;
        // The input is queued first because zo_wbeditor_move consumes it while it runs and returns
        // only after the ending click.
        zotest::inputMove(hx + r.dx, hy);
        zotest::inputClick(hx + r.dx, hy); // the left button ends the move
        zo_wbeditor_move(&e);
        EXPECT_EQ(e.ressource[0].x, 40 + r.units) << r.dx;
        EXPECT_EQ(e.ressource[0].y, 40);
    }
}

TEST_F(WbeditorTest, DragByTheLeftButtonThroughTheRun)
{
    add(ZO_WBEDITOR_BOX, "A", 40, 40);
    zo_wbeditor_display(&e);
    int32_t hx, hy;
    handle(0, &hx, &hy);
    pointerat(hx + 2, hy + 2);
    // press on the handle, move with the button held, let go
    sdk_input_endpoll();
    // Every step is closed by its own sdk_input_endpoll, so the run sees press, movement and
    // release one after another and not merged into one state.
    sdk_input_button(zotest::InputLeft, 1);
    sdk_input_endpoll();
    sdk_input_move(hx + 12, hy - 4);
    sdk_input_endpoll();
    sdk_input_button(zotest::InputLeft, 0);
    sdk_input_endpoll();
    EXPECT_EQ(zo_wbeditor_run(&e), 0) << "ends with the input";
    // The pointer went from hx + 2 to hx + 12, 10 pixels or 5 units; vertically from hy + 2 to hy
    // - 4, which is -6 pixels or -3 units. The place where the handle was gripped does not count.
    EXPECT_EQ(e.ressource[0].x, 45);
    EXPECT_EQ(e.ressource[0].y, 37);
}

TEST_F(WbeditorTest, CreateAtTheClickPointHalvedDownward)
{
    zo_wbeditor_display(&e);
    const int32_t ox = e.window->x + e.window->headsizex;
    const int32_t oy = e.window->y + e.window->headsizey;
    struct row {
        int32_t dx, dy, x, y;
    };
    // The second point lies left of and above the window's inner area, so its coordinates are
    // negative: -3 halves to -2, not to -1.
    for (const row &r : {row{21, 10, 10, 5}, row{-3, -1, -2, -1}}) {
        e.clickx = ox + r.dx;
        e.clicky = oy + r.dy;
        zo_wbeditor_create(&e);
        // A created resource is appended, so the newest one is at the end even in the second pass.
        const int32_t i = e.nbressource - 1;
        EXPECT_EQ(e.ressource[i].type, ZO_WBEDITOR_TEXT);
        EXPECT_EQ(e.ressource[i].x, r.x) << r.dx;
        EXPECT_EQ(e.ressource[i].y, r.y) << r.dy;
    }
}

TEST_F(WbeditorTest, SelectAndCopyAppendsCopiesLastToFirst)
{
    add(ZO_WBEDITOR_TEXT, "A", 10, 10);
    add(ZO_WBEDITOR_TEXT, "B", 30, 20);
    add(ZO_WBEDITOR_TEXT, "C", 50, 30);
    add(ZO_WBEDITOR_TEXT, "Out", 200, 100);
    zo_wbeditor_display(&e);
    int32_t ax, ay, cx, cy;
    handle(0, &ax, &ay);
    handle(2, &cx, &cy);
    // The band starts 2 pixels outside A's handle and ends 20 past C's corner, enough to enclose
    // C's 8 pixels. "Out" lies 150 units further right and stays outside.
    pointerat(ax - 2, ay - 2);
    e.clickx = ax - 2;
    e.clicky = ay - 2;
    zotest::inputMove(cx + 20, cy + 20);
    zotest::inputClick(cx + 20, cy + 20);
    zo_wbeditor_selectcopy(&e);
    // Four resources plus copies of the three inside the band.
    ASSERT_EQ(e.nbressource, 7);
    EXPECT_STREQ(prop(4, ZO_WBP_NAME), "C");
    EXPECT_STREQ(prop(5, ZO_WBP_NAME), "B");
    EXPECT_STREQ(prop(6, ZO_WBP_NAME), "A");
    EXPECT_EQ(e.ressource[6].x, 10);

    // the band again, now deleting: every resource inside goes, the outside one stays
    zo_wbeditor_display(&e);
    pointerat(ax - 2, ay - 2);
    zotest::inputMove(cx + 20, cy + 20);
    zotest::inputClick(cx + 20, cy + 20);
    zo_wbeditor_selectdelete(&e);
    // Copies share the names, and so the handles, of their originals; all six fall inside the band
    // and only "Out" is left.
    ASSERT_EQ(e.nbressource, 1);
    EXPECT_STREQ(prop(0, ZO_WBP_NAME), "Out");
}

TEST_F(WbeditorTest, TypeSelectorSetsTheTypeAndACancelGivesText)
{
    add(ZO_WBEDITOR_TEXT, "A", 10, 10);
    zo_wbeditor_display(&e);
    // the dialog's "Type" button is clicked twice: first "Hscroller", then cancelled
    for (int32_t answer : {(int32_t)ZO_WBEDITOR_HSCROLLER, -1}) {
        // The hooks answer from g_selects and record in g_titles; clearing the titles on every
        // pass lets the size of 1 below count this pass alone.
        wbtest::g_selects = {answer};
        wbtest::g_titles.clear();
        // the dialog opens centred; its "Type" button sits at (2, 2) units
        zo_twbwindow *probe = zo_winbox_windowcreate(
            "Resource property",
            zo_winbox_windowcreatebitmap("Resource property", 300, 242, nullptr, 0, 0, 0), nullptr,
            0, -1, -1);
        ASSERT_NE(probe, nullptr);
        // The click has to be queued before the dialog opens, so a probe window of the same size
        // supplies the position. Unit 2 is 4 pixels, and the other 4 put the click inside the
        // button.
        const int32_t bx = probe->x + probe->headsizex + 4 + 4;
        const int32_t by = probe->y + probe->headsizey + 4 + 4;
        zo_winbox_windowkill(probe);
        zotest::inputClick(bx, by);
        zotest::inputWait(2);
        zo_wbeditor_ressourcedialog(&e, 0, "Text");
        ASSERT_EQ(wbtest::g_titles.size(), 1u) << answer;
        EXPECT_EQ(wbtest::g_titles[0], "Select resource type");
        // The second pass starts from the Hscroller type left by the first, so the 0 found there
        // comes from the cancel and not from the original type.
        EXPECT_EQ(e.ressource[0].type, answer < 0 ? 0 : answer);
    }
}

TEST_F(WbeditorTest, ScriptBindingsOfBothEditorsAnswerZeroHeadless)
{
    zo_winbox_ginstall(nullptr);
    EXPECT_EQ(zotest::callInt("zo_winbox_windoweditor"), 0);
    EXPECT_EQ(zotest::callInt("zo_winbox_memoryedit", {nullptr}), 0);
}

TEST_F(WbeditorTest, ExitFromTheMenuBarAsksAndCancelKeepsTheRun)
{
    // "File" is the bar's first title (slot at x 17, y 8); its list rolls down at
    // (17, 18) in rows of 12 pixels, "Exit" the ninth
    auto choose = [](int32_t row) {
        // A row's click lands 5 pixels into its 12: row 0 at y = 33, row 8 at y = 18 + 10 + 96 + 5
        // = 129.
        zotest::inputClick(17 + 10, 8);
        // The pause lets the list roll down before the second click looks for it.
        zotest::inputWait(1);
        zotest::inputClick(17 + 20, 18 + 10 + row * 12 + 5);
    };
    add(ZO_WBEDITOR_BOX, "Kept", 10, 10);
    // -1 is the scripted answer for Cancel; 0, used further down, is Ok.
    wbtest::g_request = -1;
    choose(8);
    EXPECT_EQ(zo_wbeditor_run(&e), 0) << "Cancel: the run went on until the input ended";
    ASSERT_EQ(wbtest::g_requests.size(), 1u);
    EXPECT_EQ(wbtest::g_requests[0], "Do you want to quit window editor?");
    EXPECT_EQ(e.nbressource, 1);

    // "New" empties the description; then "Exit" with Ok ends the run
    wbtest::g_request = 0;
    zo_str_copy(e.windowname, "old");
    zotest::inputWait(2); // a fresh start: the ended input's last poll is spent first
    choose(0);
    // The pause separates the last click on "New" from the next click on the menu bar.
    zotest::inputWait(1);
    choose(8);
    // The answer 1 tells a confirmed exit from a run that merely reached the end of its input,
    // which answers 0.
    EXPECT_EQ(zo_wbeditor_run(&e), 1);
    EXPECT_EQ(e.nbressource, 0);
    EXPECT_STREQ(e.windowname, "");
    EXPECT_EQ(e.sizex, 256);
}
