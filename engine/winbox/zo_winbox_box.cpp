// The toolkit's ready-made boxes: the system box, the Ok/Cancel request, the progress
// window of long operations and the screen mode selector.
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winbox_hook.h"

// Both values are tied to numbers elsewhere: the excerpt is eight lines long because the console
// ring has 500, and the gauge width repeats the size 250 of the BOX_BLACK rows below.
enum {
    ZO_BOX_EXCERPTFIRST = 492, // the request and progress windows show lines 492..499
    ZO_BOX_GAUGEWIDTH = 250,   // gauge boxes, in window units
};

// Console lines 492..499 into the white box "Consol", in font 1 and each line's colour.
static void box_drawexcerpt(zo_twbwindow *window)
{
    // This is shared toolkit state and is not restored here, so it stays at 492 when the function
    // returns.
    ptr_twinbox->consolfirstline = ZO_BOX_EXCERPTFIRST;
    int32_t bx = zo_winbox_windowgetposxressource(window, "Consol");
    int32_t by = zo_winbox_windowgetposyressource(window, "Consol");
    // With fewer than two fonts the monospaced one is not there to be measured; the height is then
    // 0 and the lines share one position.
    int32_t h =
        ptr_twinbox->fonts.nbfont >= 2 ? zo_winbox_getfontsizey(ZO_WINBOX_FONTMONOSPACED) : 0;
    for (int32_t line = ZO_BOX_EXCERPTFIRST; line < ZO_WINBOX_CONSOLNBLINE; line++) {
        // The extra byte holds the terminating zero that zo_winbox_getconsolline writes after the
        // full 70 columns.
        char text[ZO_WINBOX_CONSOLNBCOLUMN + 1];
        int32_t color = 0;
        // The result can be ignored: without a console ring the call still leaves an empty text
        // and colour 0.
        zo_winbox_getconsolline(line, text, &color);
        zo_winbox_windowprint(window, text, bx + 3, by + 3 + (line - ZO_BOX_EXCERPTFIRST) * h,
                              ZO_WINBOX_FONTMONOSPACED, color);
    }
}

// Builds the background shared by the boxes in toolkit colours 1 to 3. The callers hand the bitmap
// straight to zo_winbox_windowcreate and keep no pointer to it.
static zo_tbitmap *box_content(const char *name, int32_t w, int32_t h)
{
    return zo_winbox_windowcreatebitmap(name, w, h, nullptr, zo_winbox_getcolor1(),
                                        zo_winbox_getcolor2(), zo_winbox_getcolor3());
}

// A free-part gauge of total-free figures; a zero total (no heap, no peak yet) has
// nothing to divide by and shows an empty gauge.
int32_t zo_winbox_gaugewidth(int32_t width, double used, double total)
{
    if (total <= 0.0)
        return 0;
    // The product is computed in double, as 250 * used would overflow 32 bits once used passes
    // 8589934. For used between 0 and total the result lies in 0..width: width 250, used 600,
    // total 1000 gives 250 - 150 = 100.
    return width - (int32_t)(width * used / total);
}

// ---------------------------------------------------------------------------
// System box

namespace
{

// Each kind selects one creation call in zo_box_systemcreate. The switch there has no default, so
// a kind without a case would create nothing.
enum zo_tboxkind { BOX_INT, BOX_CHAR, BOX_BLACK, BOX_LINE, BOX_BUTTON, BOX_LOGO, BOX_TEXT };

// What the system box shows, refilled every pass; its resources point here.
enum {
    SYS_TOTAL,
    SYS_TOTALBLOCK,
    SYS_FREEBLOCK,
    SYS_USEDBLOCK,
    SYS_FREE,
    SYS_ALLOCATED,
    SYS_LARGEST,
    SYS_MAXUSED,
    SYS_MINFREE,
    SYS_NBHEAP,
    // The enum holds two index ranges. The ten number indices end here, and the text indices start
    // again at 0, so SYS_TOTAL and SYS_SYSTEMNAME are both 0 but index different arrays.
    SYS_NBINT,
    SYS_SYSTEMNAME = 0,
    SYS_SCREENMODE,
    SYS_VERSION,
    SYS_NBTEXT,
};

struct zo_tboxrow {
    zo_tboxkind kind;
    const char *name;
    const char *text;
    int16_t x, y;
    int16_t size;     // input width in characters, line length or box width in units
    int16_t shortcut; // character code, 0 for none
    // For BOX_INT this indexes number[], for BOX_CHAR text[]; the other kinds ignore it.
    int8_t value;     // index of the shown variable
};

// The system box's resources in creation order; integer inputs are 10 characters
// wide and range over 0..2147483647.
constexpr zo_tboxrow zo_box_systemrows[] = {
    {BOX_INT, "Total memory", "Total memory", 2, 110, 10, 0, SYS_TOTAL},
    {BOX_INT, "Total block", "Total block", 140, 110, 10, 0, SYS_TOTALBLOCK},
    {BOX_INT, "Free block", "Free block", 2, 122, 10, 0, SYS_FREEBLOCK},
    {BOX_INT, "Allocated block", "Allocated block", 140, 122, 10, 0, SYS_USEDBLOCK},
    {BOX_INT, "Free memory", "Free memory", 2, 139, 10, 0, SYS_FREE},
    {BOX_LINE, "line02", "", 2, 134, 254, 0, 0},
    {BOX_INT, "Allocated memory", "Allocated memory", 140, 139, 10, 0, SYS_ALLOCATED},
    {BOX_BLACK, "Freememory", "", 2, 151, 250, 0, 0},
    {BOX_LINE, "line01", "", 2, 105, 254, 0, 0},
    {BOX_INT, "Largest block", "Largest block", 2, 164, 10, 0, SYS_LARGEST},
    {BOX_BLACK, "Largestblock", "", 2, 176, 250, 0, 0},
    {BOX_INT, "Max used memory", "Max used memory", 2, 189, 10, 0, SYS_MAXUSED},
    {BOX_BLACK, "Maxusedmemory", "", 2, 201, 250, 0, 0},
    {BOX_LINE, "line03", "", 2, 214, 254, 0, 0},
    {BOX_BUTTON, "Ok", "  Ok  ", 2, 219, 0, 79, 0},
    {BOX_BUTTON, "Screen", "Screen", 115, 219, 0, 83, 0},
    {BOX_BUTTON, "Consol", "Consol", 226, 219, 0, 67, 0},
    {BOX_CHAR, "System name", "System name", 2, 81, 48, 0, SYS_SYSTEMNAME},
    {BOX_CHAR, "Screen mode", "Screen mode", 2, 93, 48, 0, SYS_SCREENMODE},
    {BOX_LINE, "line00", "", 2, 64, 254, 0, 0},
    {BOX_LOGO, "Orvandel", "", 1, 1, 0, 0, 0},
    {BOX_CHAR, "Version", "Version", 2, 69, 48, 0, SYS_VERSION},
    {BOX_INT, "Min free memory", "Min free memory", 140, 189, 10, 0, SYS_MINFREE},
    {BOX_INT, "Nbheap", "", 109, 110, 4, 0, SYS_NBHEAP},
    {BOX_TEXT, "Heap", "Heap", 112, 122, 0, 0, 0},
};

// The window's inputs keep pointers into this struct, so it must stay at the same address until
// the window is killed.
struct zo_tsystemvalues {
    int32_t number[SYS_NBINT];
    char text[SYS_NBTEXT][512];
};

zo_twbwindow *zo_box_systemcreate(zo_tsystemvalues *v)
{
    zo_twbwindow *window = zo_winbox_windowcreate(
        "Orvandel Zo", box_content("Orvandel Zo", 256, 231), nullptr, 0, -1, -1);
    if (!window)
        return nullptr;
    // Resources are later found by name, and some names differ by a space only: "Free memory" is
    // the number, "Freememory" the gauge box under it.
    for (const zo_tboxrow &r : zo_box_systemrows) {
        switch (r.kind) {
        case BOX_INT:
            zo_winbox_windowcreateintinputressource(window, r.name, r.text, r.x, r.y, r.size, 0,
                                                    2147483647, &v->number[r.value], r.shortcut);
            break;
        case BOX_CHAR:
            zo_winbox_windowcreatecharinputressource(window, r.name, r.text, r.x, r.y, r.size,
                                                     v->text[r.value], r.shortcut);
            break;
        case BOX_BLACK:
            zo_winbox_windowcreateblackboxressource(window, r.name, r.text, r.x, r.y, r.size, 8,
                                                    r.shortcut);
            break;
        case BOX_LINE:
            zo_winbox_windowcreatelineressource(window, r.name, r.text, r.x, r.y, r.size,
                                                r.shortcut);
            break;
        case BOX_BUTTON:
            zo_winbox_windowcreatebuttonressource(window, r.name, r.text, nullptr, r.x, r.y, 0, 0,
                                                  r.shortcut);
            break;
        case BOX_LOGO:
            zo_winbox_windowcreateinvisiblebuttonressource(
                window, r.name, r.text, ptr_twinbox->logo, r.x, r.y, 256, 62, r.shortcut);
            break;
        case BOX_TEXT:
            zo_winbox_windowcreatetextressource(window, r.name, r.text, r.x, r.y, r.shortcut);
            break;
        }
    }
    return window;
}

void zo_box_systemrefill(zo_tsystemvalues *v)
{
    int32_t *n = v->number;
    n[SYS_NBHEAP] = zo_lowmem_getnbheap();
    n[SYS_TOTAL] = zo_lowmem_gettotal();
    n[SYS_FREEBLOCK] = zo_lowmem_getnbfreeblock();
    n[SYS_USEDBLOCK] = zo_lowmem_getnbusedblock();
    // The derived figures depend on order: the block sum needs both block counts, the allocated
    // memory needs total and free, and the minimum free needs the maximum used. A total of 1000
    // with 400 free gives 600 allocated.
    n[SYS_TOTALBLOCK] = n[SYS_FREEBLOCK] + n[SYS_USEDBLOCK];
    n[SYS_FREE] = zo_lowmem_getfree();
    n[SYS_ALLOCATED] = n[SYS_TOTAL] - n[SYS_FREE];
    n[SYS_LARGEST] = zo_lowmem_getlargest();
    n[SYS_MAXUSED] = zo_lowmem_getmaxused();
    n[SYS_MINFREE] = zo_lowmem_gettotalmax() - n[SYS_MAXUSED];
    zo_str_copy(v->text[SYS_VERSION], zo_orvandel_getname());
    zo_str_copy(v->text[SYS_SYSTEMNAME], zo_driver_getmachinename());
    char *mode = v->text[SYS_SCREENMODE];
    // The text of the previous pass is still there, and without clearing it the appends would
    // lengthen it on every pass. The result reads like "1024 * 768 * 32".
    zo_str_clear(mode);
    zo_str_appenddec(mode, zo_screen_getsizex());
    zo_str_append(mode, " * ");
    zo_str_appenddec(mode, zo_screen_getsizey());
    zo_str_append(mode, " * ");
    zo_str_appenddec(mode, zo_screen_getbitpixel());
}

void zo_box_drawgauge(zo_twbwindow *window, const char *name, double used, double total)
{
    const zo_twinboxcolor &c = ptr_twinbox->color[4];
    // Drawing coordinates are twice the window units, so a full 250 unit gauge is 500 wide and its
    // 8 unit box is filled 16 high. The offset of 2 keeps the fill inside the frame.
    int32_t w = 2 * zo_winbox_gaugewidth(ZO_BOX_GAUGEWIDTH, used, total);
    zo_winbox_windowdrawbox(window, zo_winbox_windowgetposxressource(window, name) + 2,
                            zo_winbox_windowgetposyressource(window, name) + 2, w, 16, c.a, c.r,
                            c.g, c.b, 0, 255, 255, 255, 255);
}

} // namespace

// Runs until the user leaves the box. The inner loop makes one refill, display and test pass at a
// time; the outer loop builds the window anew after the screen selector or the console has been
// shown. A plugin hook replaces the whole box.
void zo_winbox_system()
{
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_systemcb)) {
        zo_winbox_hookrunint(hook);
        return;
    }
    zo_tsystemvalues values = {}; // the resources point here while the box is open
    for (;;) {
        zo_twbwindow *window = zo_box_systemcreate(&values);
        if (!window)
            return;
        for (;;) {
            // The refill comes before the display so that the inputs show this pass's figures, and
            // the gauges come after it because they are painted over the displayed window.
            zo_box_systemrefill(&values);
            zo_winbox_windowdisplay(window);
            const int32_t *n = values.number;
            // The gauge takes the used part and draws the rest, so passing total - free gives a
            // bar as long as the free share. Converting to double first keeps the subtraction out
            // of 32-bit arithmetic.
            zo_box_drawgauge(window, "Freememory", (double)n[SYS_TOTAL] - n[SYS_FREE],
                             n[SYS_TOTAL]);
            // The same inversion makes the bar show the largest block: with 250 of 1000 the used
            // part is 750, giving 250 - 187 = 63 units.
            zo_box_drawgauge(window, "Largestblock", (double)n[SYS_TOTAL] - n[SYS_LARGEST],
                             n[SYS_TOTAL]);
            // The peak is measured against the maximum total, as in SYS_MINFREE, so this bar shows
            // the smallest free share reached.
            zo_box_drawgauge(window, "Maxusedmemory", n[SYS_MAXUSED], zo_lowmem_gettotalmax());
            if (zo_winbox_windowtestressource(window, "Ok")) {
                zo_winbox_windowkill(window);
                return;
            }
            if (zo_winbox_windowtestressource(window, "Screen")) {
                // The window is gone before the selector opens, and the break leaves the inner
                // loop only, so a new window is built afterwards even if no mode was chosen.
                zo_winbox_windowkill(window);
                int32_t mode = zo_winbox_screenselect(-1, -1);
                if (mode >= 0)
                    zo_screen_setmode(0, 0, 0, mode, "");
                break;
            }
            if (zo_winbox_windowtestressource(window, "Consol")) {
                zo_winbox_windowkill(window);
                zo_winbox_consol(-1, -1);
                break;
            }
            int32_t px, py;
            // The closed input test ends a run without a user, which would otherwise loop here for
            // ever. The position outputs are not used.
            if (zo_winbox_windowtest(window, &px, &py) == -1 || zo_mouse_isinputclosed()) {
                zo_winbox_windowkill(window);
                return;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Request

int32_t zo_winbox_request(const char *text, int32_t x, int32_t y)
{
    // Returns 0 for Ok and -1 for Cancel. A hook answers first, then console mode answers Ok
    // without opening a window.
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_requestcb))
        return zo_winbox_hookrunint(hook, text, x, y);
    if (zo_driver_isconsolemode()) {
        zo_winbox_printconsol("Ok.");
        return 0;
    }
    zo_winbox_printconsol("");
    zo_winbox_printconsol(text);
    zo_twbwindow *window =
        zo_winbox_windowcreate("Request", box_content("Request", 286, 72), nullptr, 0, x, y);
    if (!window) {
        // nobody to ask: answer as Ok rather than wait for ever
        zo_winbox_printconsol("Ok.");
        return 0;
    }
    // box_drawexcerpt looks this box up by the name "Consol", so the name has to stay the same in
    // both places.
    zo_winbox_windowcreatewhiteboxressource(window, "Consol", "", 2, 2, 280, 48, 0);
    zo_winbox_windowcreatebuttonressource(window, "Cancel", "Cancel", nullptr, 256, 60, 0, 0, 0);
    zo_winbox_windowcreatelineressource(window, "Line", "", 2, 55, 284, 0);
    zo_winbox_windowcreatebuttonressource(window, "Ok", "Ok", nullptr, 2, 60, 0, 0, 0);
    int32_t answer;
    for (;;) {
        zo_winbox_windowdisplay(window);
        box_drawexcerpt(window);
        if (zo_winbox_windowtestressource(window, "Ok")) {
            // Printing the answer puts it after the question in the console and, while logging is
            // on, in the log file.
            zo_winbox_printconsol("Ok.");
            answer = 0;
            break;
        }
        // Cancel, and a headless run whose input is used up
        if (zo_winbox_windowtestressource(window, "Cancel") || zo_mouse_isinputclosed()) {
            zo_winbox_printconsol("Cancel.");
            answer = -1;
            break;
        }
        // closing from the header does not end the request: only the buttons do
        int32_t px, py;
        zo_winbox_windowtest(window, &px, &py);
    }
    zo_winbox_windowkill(window);
    return answer;
}

// ---------------------------------------------------------------------------
// Progress window

zo_twbwindow *zo_winbox_installprogress(int32_t x, int32_t y)
{
    // Returns the window to pass to zo_winbox_progress and finally to zo_winbox_uninstallprogress.
    // It may be null when creation fails, which zo_winbox_progress accepts.
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_installprogresscb))
        return (zo_twbwindow *)zo_winbox_hookrunvoid(hook, x, y);
    zo_twbwindow *window =
        zo_winbox_windowcreate("Progress", box_content("Progress", 286, 102), nullptr, 0, x, y);
    if (!window)
        return nullptr;
    zo_winbox_windowcreatewhiteboxressource(window, "Consol", "", 2, 50, 280, 48, 0);
    zo_winbox_windowcreatebuttonressource(window, "Cancel", "Cancel", nullptr, 256, 30, 0, 0, 0);
    // zo_winbox_progress draws the bar at fixed coordinates that follow from this box: 2 * 12 + 2
    // = 26 and 2 * 15 + 2 = 32. Moving the box means changing them as well.
    zo_winbox_windowcreateboxressource(window, "Progress", "", 12, 15, 256, 8, 0);
    zo_winbox_windowcreatelineressource(window, "Line", "", 2, 44, 284, 0);
    return window;
}

// Shows one step of a long operation. done counts in 256ths, so 256 is complete; value is passed
// on to the hook only.
void zo_winbox_progress(zo_twbwindow *window, const char *text, int32_t value, int32_t done)
{
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_progresscb)) {
        zo_winbox_hookrunint(hook, window, text, value, done);
        return;
    }
    // This comes before the window test, so a console run reports its progress even with no
    // toolkit or window.
    if (zo_driver_isconsolemode()) {
        char line[512];
        zo_str_clear(line);
        // Shifting by 8 divides by 256: done 128 gives 12800 >> 8 = 50.
        zo_str_appenddec(line, (done * 100) >> 8);
        zo_str_append(line, " per cent - ");
        zo_str_append(line, text ? text : "");
        zo_winbox_printconsol(line);
    }
    if (!zo_winbox_isinstalled() || !window)
        return;
    zo_winbox_windowdisplay(window);
    zo_winbox_windowprint(window, text, 8, 8, ZO_WINBOX_FONTPROPORTIONAL, zo_winbox_getcolor4());
    // The bar has room for 512 columns, two for each step, so done is limited to 0..256 before
    // drawing.
    if (done < 0)
        done = 0;
    if (done > 256)
        done = 256;
    if (zo_tbitmap *bar = ptr_twinbox->progressbar) {
        // The bitmap supplies three one-column slices: left edge, repeated middle and right edge.
        // For done 2 the bar covers 26..29, with the middle at 27 and 28; for 256 it ends at 537.
        // For done 1 the left edge alone is drawn, and for 0 nothing.
        int32_t right = 26 + 2 * done - 1; // last column of the bar
        if (done > 0)
            zo_winbox_windowdrawbitmapblock(window, 26, 32, 0, 0, 1, 16, bar, 0);
        for (int32_t x = 27; x <= right - 1; x++)
            zo_winbox_windowdrawbitmapblock(window, x, 32, 1, 0, 1, 16, bar, 0);
        if (done > 1)
            zo_winbox_windowdrawbitmapblock(window, right, 32, 2, 0, 1, 16, bar, 0);
    }
    char percent[32];
    zo_str_clear(percent);
    // Computed after the limiting, so the window shows 0% to 100%.
    zo_str_appenddec(percent, (done * 100) >> 8);
    zo_str_append(percent, "%");
    zo_winbox_windowprint(window, percent, 256, 36, ZO_WINBOX_FONTPROPORTIONAL,
                          zo_winbox_getcolor0());
    box_drawexcerpt(window);
    // This function has no display loop of its own, so it flushes the screen before control goes
    // back to the caller's work.
    zo_screen_flush();
}

void zo_winbox_uninstallprogress(zo_twbwindow *window)
{
    // A hook takes over the whole job, so the window is not killed here when one is set.
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_uninstallprogresscb)) {
        zo_winbox_hookrunint(hook, window);
        return;
    }
    zo_winbox_windowkill(window);
}

// ---------------------------------------------------------------------------
// Screen mode selector

int32_t zo_winbox_screenselect(int32_t x, int32_t y)
{
    int32_t count = zo_screen_getnbmode();
    for (int32_t n = 0; n < count; n++) {
        char text[512];
        // The array starts uninitialised on each turn, and the appends need a terminated string to
        // extend.
        zo_str_clear(text);
        zo_str_appenddec(text, zo_screen_getmodesizex(n));
        zo_str_append(text, " * ");
        zo_str_appenddec(text, zo_screen_getmodesizey(n));
        zo_str_append(text, " * ");
        zo_str_appenddec(text, zo_screen_getmodebitpixel(n));
        zo_str_append(text, " ");
        zo_str_append(text, zo_screen_getmodedrivername(n));
        // Entries are added in mode order, which lets the caller use the selected index directly
        // as a mode number.
        zo_winbox_addselect(0, text, 0);
    }
    // The system box treats a negative result as no choice and leaves the screen mode as it is.
    return zo_winbox_select("Select video mode", nullptr, nullptr, x, y, 1);
}
