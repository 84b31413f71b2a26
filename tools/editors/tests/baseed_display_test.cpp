// The base editor's 3D view over the recording back end on a 640 x 528 screen: the
// sub-views' windows and bars, the grid and its switch, the axis labels' windows, the
// markers of event boxes, the cursor marker, the install around a base with the helper
// model, the cursor's placement and the camera exchange.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/base/tests/base_fixture.h"
#include "engine/base/zo_eventbox.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_screen.h"
#include "tools/editors/zo_baseed.h"

namespace
{

// The rectangle around the pixels added so far. It starts inverted, so the first add sets both
// ends: x 187 gives x0 = min(1 << 30, 187) and x1 = max(-1, 187), both 187. With nothing added,
// count stays 0 and x1 and y1 stay -1, so a check on a low bound fails too.
struct Box {
    int32_t x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
    int32_t count = 0;
    void add(int32_t x, int32_t y)
    {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
        count++;
    }
};

// Draws the view into the screen buffer and lets a test read the pixels back. Options outlive a
// display call, so SetUp puts the ones used here to known values before each test.
class BaseEditorViewTest : public BaseRunTest
{
protected:
    // Set when SetUp installed the editor itself; TearDown then undoes that install and leaves one
    // made elsewhere alone.
    bool ownrecord = false;

    void SetUp() override
    {
        BaseRunTest::SetUp();
        // A null view matrix is taken to mean that the editor is not installed yet.
        if (!ptr_tbaseed->viewmatrix) {
            zo_baseed_install();
            ownrecord = true;
        }
        // every aid off unless a test turns it on
        for (const char *key :
             {"baseeditor_displaygrid", "baseeditor_displaycollision", "baseeditor_displaypath",
              "baseeditor_displaypathfind", "baseeditor_displayeventbox", "baseeditor_displaylight",
              "baseeditor_edgedface", "baseeditor_animateactor"})
            setoption(key, "0");
        // The first test reads this value back as the engine's far clipping distance.
        setoption("render_farclipping", "32767");
        viewmode("0");
    }
    void TearDown() override
    {
        zo_baseed_seteditmode(0);
        if (ownrecord)
            zo_baseed_uninstall();
        BaseRunTest::TearDown();
    }

    // Changes the layout. The editor holds the option's key index, so the index is looked up again
    // after the value is written and belongs to the field as it then stands.
    void viewmode(const char *value)
    {
        setoption("orvandel_viewmode", value);
        ptr_tbaseed->viewmodekey = zo_field_getkeyindex(zo_sys_getfield(), "orvandel_viewmode");
    }

    // The buffer is row by row, one 16-bit value per pixel: on a 640 wide screen (184, 100) is
    // element 100 * 640 + 184 = 64184. The coordinates are not checked and must lie on the screen.
    static uint16_t pixel(int32_t x, int32_t y)
    {
        return zo_screen_getbuffer()[y * zo_screen_getsizex() + x];
    }
    // The tests compare pixels for exact equality, so an expected colour goes through the 24 to 16
    // bit conversion first.
    static uint16_t color(int32_t r, int32_t g, int32_t b)
    {
        return (uint16_t)zo_bitmap_pixelconvert24to16(r, g, b);
    }
    static void clear()
    {
        // Two bytes per pixel, all set to 0, which the tests read as black. Without this, pixels
        // of an earlier display would be found again.
        std::memset(zo_screen_getbuffer(), 0,
                    (size_t)zo_screen_getsizex() * zo_screen_getsizey() * 2);
    }
    // Where pixels of the given colours lie inside a rectangle (inclusive).
    static Box find(int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                    const std::vector<uint16_t> &colors)
    {
        // A pixel is added once for each listed colour it equals. Two colours that convert to the
        // same 16-bit value would therefore raise count twice but leave the rectangle unchanged.
        Box b;
        for (int32_t y = y0; y <= y1; y++)
            for (int32_t x = x0; x <= x1; x++)
                for (uint16_t c : colors)
                    if (pixel(x, y) == c)
                        b.add(x, y);
        return b;
    }
    // Pixels inside a rectangle of any colour but the given ones.
    static int32_t others(int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                          const std::vector<uint16_t> &colors)
    {
        int32_t n = 0;
        for (int32_t y = y0; y <= y1; y++)
            for (int32_t x = x0; x <= x1; x++) {
                // A pixel counts as known if it equals at least one listed colour; !known then
                // adds 1 or 0.
                bool known = false;
                for (uint16_t c : colors)
                    known = known || pixel(x, y) == c;
                n += !known;
            }
        return n;
    }
    // The colours searched for as the grid. find takes them together, so its rectangle spans the
    // lines of all three.
    static std::vector<uint16_t> gridcolors()
    {
        return {color(64, 64, 64), color(64, 128, 64), color(128, 64, 64)};
    }
};

// Each search rectangle takes in the bars around its sub-view, not just the clip window, so a grid
// line that spilled over a bar would widen the box and fail the check.
TEST_F(BaseEditorViewTest, FourSubViewsKeepTheirGridInsideTheirClipWindows)
{
    setoption("baseeditor_displaygrid", "1");
    clear();
    zo_baseed_display(nullptr);
    const uint16_t bar = color(192, 192, 0), grey = color(92, 92, 92);
    // the bars: left column 184..186, middle row 272..274, middle column 411..413
    EXPECT_EQ(pixel(184, 100), bar);
    EXPECT_EQ(pixel(186, 100), bar);
    EXPECT_EQ(pixel(300, 272), bar);
    EXPECT_EQ(pixel(300, 274), bar);
    EXPECT_EQ(pixel(411, 100), bar);
    EXPECT_EQ(pixel(637, 100), bar);
    EXPECT_EQ(pixel(300, 19), bar);
    EXPECT_EQ(pixel(300, 525), bar);
    EXPECT_EQ(pixel(100, 100), 0) << "left of the view nothing is drawn";

    // sub-view 0 (perspective): the ground fills its lower part, x 187..410, down to 270
    const Box v0 = find(184, 413, 19, 274, gridcolors());
    // The left bar ends at 186 and the middle one starts at 411, which leaves 187..410 for the
    // grid.
    EXPECT_EQ(v0.x0, 187);
    EXPECT_EQ(v0.x1, 410);
    // The lowest grid pixel may be in row 269 or 270, depending on whether a line ends there.
    EXPECT_GE(v0.y1, 269) << "a line's far end is not drawn";
    EXPECT_LE(v0.y1, 270);
    EXPECT_EQ(pixel(300, 271), grey) << "the background reaches one row below the window";
    // sub-view 1 looks down on the grid: it fills x 414..636, y 22..270
    const Box v1 = find(411, 639, 19, 274, gridcolors());
    EXPECT_EQ(v1.x0, 414);
    EXPECT_EQ(v1.x1, 636);
    EXPECT_EQ(v1.y0, 22);
    EXPECT_GE(v1.y1, 269);
    EXPECT_LE(v1.y1, 270);
    // sub-view 3 (filled faces, black background) x 414..636, down to 524
    const Box v3 = find(411, 639, 272, 527, gridcolors());
    EXPECT_EQ(v3.x0, 414);
    EXPECT_EQ(v3.x1, 636);
    EXPECT_GE(v3.y1, 523);
    EXPECT_LE(v3.y1, 524);
    // Read after the display has returned, this is the clip window it left set: 414..636 by
    // 275..524, the place of sub-view 3.
    EXPECT_EQ(zo_eng3d_getclippingxmin(), 414);
    EXPECT_EQ(zo_eng3d_getclippingxmax(), 636);
    EXPECT_EQ(zo_eng3d_getclippingymin(), 275);
    EXPECT_EQ(zo_eng3d_getclippingymax(), 524);
    EXPECT_EQ(zo_eng3d_getclippingzmax(), 32767);
}

// Counts every pixel that is neither bar, background grey nor black. SetUp has switched the other
// aids off and the base is null, so with the grid off the count must be exactly 0; with it on,
// 10000 is only a loose lower bound.
TEST_F(BaseEditorViewTest, WithoutTheGridKeyNoGridLabelsOrAxesAreDrawn)
{
    const uint16_t bar = color(192, 192, 0), grey = color(92, 92, 92), black = 0;
    for (const char *grid : {"1", "0"}) {
        SCOPED_TRACE(grid);
        setoption("baseeditor_displaygrid", grid);
        clear();
        zo_baseed_display(nullptr);
        const int32_t drawn = others(184, 639, 19, 527, {bar, grey, black});
        if (grid[0] == '1')
            EXPECT_GT(drawn, 10000);
        else
            EXPECT_EQ(drawn, 0);
    }
}

TEST_F(BaseEditorViewTest, OtherLayoutsAndUnknownModes)
{
    setoption("baseeditor_displaygrid", "1");
    struct Case {
        const char *mode;
        int32_t xmin, xmax, ymin, ymax;
    };
    // The expected clip window for each mode: "1" is a single view right of column 183 and below
    // row 18, "2" is the whole screen.
    const Case cases[] = {
        {"1", 184, 639, 19, 527},
        {"2", 0, 639, 0, 527},
        {"7", 414, 636, 275, 524}, // drawn as the four sub-views
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        viewmode(c.mode);
        clear();
        zo_baseed_display(nullptr);
        EXPECT_EQ(zo_eng3d_getclippingxmin(), c.xmin);
        EXPECT_EQ(zo_eng3d_getclippingxmax(), c.xmax);
        EXPECT_EQ(zo_eng3d_getclippingymin(), c.ymin);
        EXPECT_EQ(zo_eng3d_getclippingymax(), c.ymax);
        // One pixel of the left bar stands for all the bars; it is expected in the four sub-view
        // layout only.
        const bool bars = pixel(184, 100) == color(192, 192, 0);
        EXPECT_EQ(bars, c.mode[0] != '1' && c.mode[0] != '2');
    }
}

TEST_F(BaseEditorViewTest, AxisLabelsFollowTheCamerasDistanceToTheAxis)
{
    struct Case {
        float distance, at;
        int32_t first, last, step;
    };
    // The limits are multiples of the step inside the range. In the first case 100 - 1024 = -924
    // gives -896 (-28 * 32) and 100 + 1024 = 1124 gives 1120 (35 * 32). In the fourth, 32000 -
    // 4096 = 27904 is itself a multiple of 256, while the upper end stops at 32512 instead of
    // following the camera to 36096.
    const Case cases[] = {
        {500.0f, 100.0f, -896, 1120, 32},    // within 1024 of x = 100, every 32
        {1024.0f, 0.0f, -1024, 1024, 32},    // 1024 is still near
        {2000.0f, 100.0f, -3840, 4096, 256}, // within 4096, every 256
        {2000.0f, 32000.0f, 27904, 32512, 256},
        {500.0f, 200000.0f, 198976, 131040, 32}, // none: past the labelled range
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.distance);
        int32_t first, last, step;
        zo_baseed_getaxislabels(c.distance, c.at, &first, &last, &step);
        EXPECT_EQ(step, c.step);
        // A case listed with first above last expects an empty range. Only that order is checked
        // then; the listed numbers are not compared.
        if (c.first <= c.last) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        } else {
            EXPECT_GT(first, last);
        }
    }
}

TEST_F(BaseEditorViewTest, TheScenesCurrentObjectIsBroughtIntoRangeAndOutlined)
{
    viewmode("2");
    zo_tscn3d *s = zo_scn3d_new();
    // The crate stands at y -1000 and z 1000, ahead of the editor camera at (0, -1000, 2000), so
    // its outline must reach to both sides of column 320.
    zo_scn3d_createbox(s, "crate", 0, -1000, 1000, 100, 100, 100, 0, ZO_RENDER_FLAT, 255, 200, 120,
                       40);
    zo_scn3d_check(s);
    for (int32_t i = 0; i < s->nbobj3d; i++)
        zo_obj3d_makepointer(&s->obj3d[i], s);
    zo_baseed_setptrscn3d(s);
    // Past the end on purpose: the display has to bring the index back to 0, the crate's.
    ptr_tbaseed->currentobject = 5;
    zo_baseed_installdisplay(nullptr);
    clear();
    zo_baseed_display(nullptr);
    EXPECT_EQ(ptr_tbaseed->currentobject, 0) << "beyond the last object: the last";
    // the faces toward the camera are outlined in the current object's colour
    const Box outline = find(0, 639, 0, 527, {color(255, 0, 128)});
    EXPECT_GT(outline.count, 100);
    EXPECT_LT(outline.x0, 320);
    EXPECT_GT(outline.x1, 320);
    // The view is uninstalled and the editor's scene pointer cleared before the scene is freed, so
    // the editor is not left pointing at freed memory.
    zo_baseed_uninstalldisplay(nullptr);
    zo_baseed_setptrscn3d(nullptr);
    zo_scn3d_free(s);

    zo_tscn3d *empty = zo_scn3d_new();
    zo_baseed_setptrscn3d(empty);
    // With no objects, count - 1 would be -1; the index must become 0 instead.
    ptr_tbaseed->currentobject = 3;
    zo_baseed_installdisplay(nullptr);
    zo_baseed_display(nullptr);
    EXPECT_EQ(ptr_tbaseed->currentobject, 0) << "no objects: 0";
    zo_baseed_uninstalldisplay(nullptr);
    zo_baseed_setptrscn3d(nullptr);
    zo_scn3d_free(empty);
}

// A base over its empty world, installed for the view.
class BaseEditorBaseViewTest : public BaseEditorViewTest
{
protected:
    zo_tbase *base = nullptr;
    void SetUp() override
    {
        BaseEditorViewTest::SetUp();
        base = newbase();
        // One view over the whole screen, so the engine's centre is also the screen's. Tests that
        // need the four sub-views switch back to "0".
        viewmode("2");
    }
    void TearDown() override
    {
        // Several tests end with the base still installed. It is taken out here, before the
        // parent's TearDown may uninstall the editor itself.
        if (zo_base_isinstalled(base))
            zo_baseed_uninstalldisplay(base);
        BaseEditorViewTest::TearDown();
    }
    zo_teventbox *addbox(int32_t type, const char *name, float x, float y, float z)
    {
        zo_teventbox *b = zo_eventbox_new();
        zo_eventbox_setname(b, name);
        zo_eventbox_settype(b, type);
        zo_eventbox_setfirstpos(b, x, y, z);
        zo_eventbox_setsize(b, 50, 50, 50);
        zo_eventbox_setradius(b, 50);
        zo_base_inserteventbox(base, b);
        // Fetched from the base at index count - 1 after the insert, so a caller gets the base's
        // own entry whether or not that is b.
        return zo_base_getindexedeventbox(base, zo_base_getnbeventbox(base) - 1);
    }
};

// (Texts need the toolkit's font, which this fixture does not load: the golden view
// shows the event box's name.)
TEST_F(BaseEditorBaseViewTest, EventBoxesByTypeDrawSolidsOrOnlyTheirPoint)
{
    setoption("baseeditor_displayeventbox", "1");
    struct Case {
        int32_t type;
        bool solids;
    };
    // ahead of the editor camera at (0, -1000, 2000) looking toward -z
    const float x = 0.0f, y = -1000.0f, z = 1000.0f;
    const Case cases[] = {{0, true}, {1, true}, {2, false}};
    // Setting the mode also puts the cursor back to the origin, so its position has to be written
    // afterwards.
    zo_baseed_setcursormode(1); // the cursor behind the camera: no marker
    ptr_tbaseed->cursorpos[2] = 5000.0f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // Leaves one box per case, so the face count belongs to the type under test.
        while (zo_base_getnbeventbox(base) > 0)
            zo_base_deleteeventbox(base, 0);
        addbox(c.type, "", x, y, z);
        zo_baseed_installdisplay(base);
        // Cleared after the install, so that only calls made by the display are counted.
        recorder->clear();
        clear();
        zo_baseed_display(base);
        const int32_t faces = recorder->count("render3dbegin");
        if (c.solids) {
            EXPECT_GT(faces, 0);
        } else {
            EXPECT_EQ(faces, 0);
        }
        if (c.type == 0) {
            EXPECT_EQ(faces, 6) << "six quads";
        }
        // the point at the box's position, through the camera, in green (collision id 0)
        const zo_teng3d *g = ptr_teng3d;
        // The box shares the camera's x and y and lies straight ahead, so its position projects
        // onto the engine's centre.
        EXPECT_EQ(pixel((int32_t)g->centrex, (int32_t)g->centrey), color(0, 255, 0));
        zo_baseed_uninstalldisplay(base);
    }
}

TEST_F(BaseEditorBaseViewTest, TheCursorMarkerIsDrawnOnlyInFrontOfTheCamera)
{
    zo_baseed_installdisplay(base);
    const uint16_t green = color(0, 255, 0);
    struct Case {
        int32_t mode;
        float z; // the camera stands at z 2000 looking toward -z
        bool drawn;
    };
    // In mode 1 the marker disappears once the cursor is behind the camera, as at z 2500. In mode
    // 0 it is drawn at the same z.
    const Case cases[] = {{1, 1000.0f, true}, {1, 2500.0f, false}, {0, 2500.0f, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.z);
        // The mode goes first, since setting it zeroes the cursor position.
        zo_baseed_setcursormode(c.mode);
        ptr_tbaseed->cursorpos[0] = 0.0f;
        ptr_tbaseed->cursorpos[1] = -1000.0f;
        ptr_tbaseed->cursorpos[2] = c.z;
        clear();
        zo_baseed_display(base);
        const Box b = find(0, 639, 0, 527, {green});
        EXPECT_EQ(b.count > 0, c.drawn);
        if (c.drawn) { // rings of radius 11 around the window's centre
            // 319.5 is the middle of columns 0..639, and a radius of 11 makes the marker 22 wide.
            // Event boxes are off, so the green found is the marker's.
            EXPECT_NEAR((b.x0 + b.x1) / 2.0, 319.5, 1.0);
            EXPECT_NEAR(b.x1 - b.x0, 22, 1);
        }
    }
}

// The actor is drawn in four sub-views per display, yet its count may grow by one frame time, not
// four. With the option off, the display writes 0 over the count it had reached.
TEST_F(BaseEditorBaseViewTest, ActorAnimationAdvancesOnceAFrameOrIsHeldAtZero)
{
    viewmode("0"); // four sub-views show the actor
    addactor(base, "walker", 0, 0, 0, 0);
    zo_baseed_installdisplay(base);
    zo_tactor *a = zo_base_getnamedactor(base, "walker");
    zo_actor_setanimcount(a, 100);
    setoption("baseeditor_animateactor", "1");
    zo_baseed_display(base);
    EXPECT_EQ(zo_actor_getanimcount(a), 100 + frametime()) << "one frame's milliseconds";
    zo_baseed_display(base);
    EXPECT_EQ(zo_actor_getanimcount(a), 100 + 2 * frametime());
    setoption("baseeditor_animateactor", "0");
    zo_baseed_display(base);
    EXPECT_EQ(zo_actor_getanimcount(a), 0);
}

TEST_F(BaseEditorBaseViewTest, InstallAddsTheHelperModelAndUninstallTakesItAway)
{
    zo_tscn3d *helper = skintest::namedscene({"arrow"});
    zo_baseed_sethelpermodel(helper);
    ptr_tbaseed->camerapos[0] = 5.0f;
    ptr_tbaseed->cameraang[1] = 100;
    // The count before the install is also the index the helper must get, since it is appended
    // after the base's own models.
    const int32_t models = zo_base_getnbmodel(base);
    zo_baseed_installdisplay(base);
    EXPECT_EQ(zo_baseed_geteditmode(), 1);
    EXPECT_EQ(zo_base_isinstalled(base), 1);
    // Fatal on failure, because the lines below use the new model's index.
    ASSERT_EQ(zo_base_getnbmodel(base), models + 1);
    EXPECT_EQ(ptr_tbaseed->helpermodelindex, models);
    EXPECT_STREQ(zo_model_getname(zo_base_getindexedmodel(base, models)), "helpermodel");
    zo_tactor *a = zo_base_getnamedactor(base, "helpermodel");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(zo_actor_getmodelindex(a), models);
    EXPECT_NE(zo_actor_getdisplaystate(a), 0);
    float x, y, z;
    zo_base_getcamerapos(base, &x, &y, &z);
    EXPECT_EQ(x, 5.0f) << "the base takes the editor's camera";

    // the base's camera comes back into the editor at the end
    zo_base_setcamerapos(base, 1.0f, 2.0f, 3.0f);
    zo_baseed_uninstalldisplay(base);
    EXPECT_EQ(zo_baseed_geteditmode(), 0);
    EXPECT_EQ(zo_base_isinstalled(base), 0);
    EXPECT_EQ(zo_base_getnbmodel(base), models);
    EXPECT_EQ(zo_base_getnamedactor(base, "helpermodel"), nullptr);
    EXPECT_EQ(ptr_tbaseed->camerapos[2], 3.0f);
    // The editor lets go of the helper scene before it is freed.
    zo_baseed_sethelpermodel(nullptr);
    zo_scn3d_free(helper);
}

TEST_F(BaseEditorBaseViewTest, TheDisplayGivesTheBaseItsCameraBackAfterTheSubViews)
{
    viewmode("0");
    zo_baseed_installdisplay(base);
    // Set after the install, which copies the editor's camera into the base and would overwrite
    // it. The six values all differ, so a swapped component would show.
    zo_base_setcamerapos(base, 10.0f, -20.0f, 30.0f);
    zo_base_setcameraang(base, 1, 2, 3);
    zo_baseed_display(base);
    float x, y, z;
    int32_t a, b, c;
    zo_base_getcamerapos(base, &x, &y, &z);
    zo_base_getcameraang(base, &a, &b, &c);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, -20.0f);
    EXPECT_EQ(z, 30.0f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
}

TEST_F(BaseEditorBaseViewTest, CursorPlacementAndItsIntegerRead)
{
    // a null base puts the cursor at the origin
    zo_baseed_setcursorpos(4, 5, 6);
    // A null base returns 0 but still moves the cursor, unlike the two later cases that return 0
    // and leave it at 4, 5, 6.
    EXPECT_EQ(zo_baseed_updatecursorpos(nullptr), 0);
    EXPECT_EQ(ptr_tbaseed->cursorpos[2], 0.0f);
    // cursor mode 0: nothing moves
    zo_baseed_setcursormode(0);
    zo_baseed_setcursorpos(4, 5, 6);
    zo_mouse_setposx(400);
    zo_mouse_setposy(300);
    EXPECT_EQ(zo_baseed_updatecursorpos(base), 0);
    EXPECT_EQ(ptr_tbaseed->cursorpos[0], 4.0f);
    // mode 1 with the pointer left of the view's corner: nothing moves either
    zo_baseed_setcursormode(1);
    zo_baseed_setcursorpos(4, 5, 6);
    zo_mouse_setposx(100);
    EXPECT_EQ(zo_baseed_updatecursorpos(base), 0);
    EXPECT_EQ(ptr_tbaseed->cursorpos[0], 4.0f);
    // inside the view, nothing hit in the empty world: one unit ahead of the camera
    zo_mouse_setposx(400);
    // 1 reports that the cursor was placed.
    EXPECT_EQ(zo_baseed_updatecursorpos(base), 1);
    const float *c = ptr_tbaseed->cursorpos, *p = ptr_tbaseed->camerapos;
    const float d = std::sqrt((c[0] - p[0]) * (c[0] - p[0]) + (c[1] - p[1]) * (c[1] - p[1]) +
                              (c[2] - p[2]) * (c[2] - p[2]));
    // The bounds are loose around the expected distance of one unit; the next check settles the
    // direction.
    EXPECT_GT(d, 0.5f);
    EXPECT_LT(d, 3.0f);
    EXPECT_LT(c[2], p[2]) << "ahead: toward -z";

    struct Case {
        float x, y, z;
        int32_t ix, iy, iz;
    };
    // The integer read cuts toward zero rather than rounding down: -3.2 gives -3, not -4, and -0.9
    // gives 0. Nor does it round to nearest: 99.99 gives 99.
    const Case cases[] = {{10.7f, -3.2f, 0.5f, 10, -3, 0}, {-0.9f, 99.99f, -7.5f, 0, 99, -7}};
    for (const Case &k : cases) {
        ptr_tbaseed->cursorpos[0] = k.x, ptr_tbaseed->cursorpos[1] = k.y;
        ptr_tbaseed->cursorpos[2] = k.z;
        int32_t x, y, z;
        zo_baseed_getcursorpos(&x, &y, &z);
        EXPECT_EQ(x, k.ix);
        EXPECT_EQ(y, k.iy);
        EXPECT_EQ(z, k.iz);
    }
}

} // namespace
