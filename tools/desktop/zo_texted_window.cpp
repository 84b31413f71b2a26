// The script text editor's window: its layout, the drawing of the visible lines with
// pictures, syntax colours, block and cursor, and the modal loop that feeds keys and
// menu codes to the editing core.
#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winbox_hook.h"
#include "tools/desktop/zo_texted.h"

namespace
{

constexpr int32_t k_cellx = 8, k_celly = 12; // font 1's cell in pixels
// Text colour of the block's characters and, in list mode, of the cursor's line.
constexpr int32_t k_yellow = 0xFFE0;
// At 12 pixels a line this is 4104 pixels, so a picture up to that height is still drawn while its
// lower part reaches into the view.
constexpr int32_t k_picturereach = 342; // lines above the view whose pictures may show

int32_t clampint(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

void box(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b)
{
    // The channels are clamped here because themebox can pass negative values: a channel of 10
    // darkened by 16 arrives as -6 and is drawn as 0.
    zo_screen_drawbox(x, y, w, h, 255, clampint(r, 0, 255), clampint(g, 0, 255),
                      clampint(b, 0, 255), 0, 255, 255, 255, 255);
}

void themebox(int32_t x, int32_t y, int32_t w, int32_t h, int32_t index, int32_t minus)
{
    const zo_twinboxcolor &c = ptr_twinbox->color[index];
    box(x, y, w, h, c.r - minus, c.g - minus, c.b - minus);
}

struct view {
    int32_t x, y, w, h; // the text box on the screen, pixels
    int32_t tx, ty;     // first character cell
};

// The position is asked from the window on each call and not kept, so drawing and pointer handling
// both work with its current place. The window must already have its "Editor" resource.
view textview(zo_ttexted *e)
{
    view v;
    v.x = zo_winbox_windowgetrealposxressource(e->window, "Editor");
    v.y = zo_winbox_windowgetrealposyressource(e->window, "Editor");
    v.w = zo_winbox_windowgetsizexressource(e->window, "Editor");
    v.h = zo_winbox_windowgetsizeyressource(e->window, "Editor");
    v.tx = v.x + 3;
    v.ty = v.y + 3;
    return v;
}

// Pictures of the lines from k_picturereach above the view to its bottom, clipped to
// the text box.
void drawpictures(zo_ttexted *e, const view &v)
{
    zo_ttexteditor *d = e->document;
    const int32_t firstline = *zo_texted_firstline(), firstcolumn = *zo_texted_firstcolumn();
    const int32_t from = firstline - k_picturereach < 0 ? 0 : firstline - k_picturereach;
    for (int32_t i = from; i < firstline + e->h && i < d->nbline; i++) {
        // An index outside the table, such as a negative one, or an empty slot means that the line
        // has no picture to draw.
        const int32_t index = d->entry[i].picture;
        if (index < 0 || index >= d->nbbitmap || !d->bitmap[index])
            continue;
        // Crunching works on the bitmap it is given, so it is done on a copy and the document's
        // picture stays as stored. The copy lives for this one pass and is freed below whether or
        // not it was drawn.
        zo_tbitmap *copy = zo_bitmap_copy(d->bitmap[index]);
        if (!copy)
            continue;
        zo_bitmap_crunch(copy, 0);
        const int32_t pw = zo_bitmap_getsizex(copy), ph = zo_bitmap_getsizey(copy);
        // A picture that fits with the margins is centred, a wider one starts at the left edge;
        // then it moves with the horizontal scroll. In a box 400 wide, a picture of 100 starts at
        // 150, and at 110 once 5 columns are scrolled away.
        int32_t px = pw < v.w - 6 ? v.x + (v.w - pw) / 2 : v.x;
        px -= firstcolumn * k_cellx;
        const int32_t py = v.ty + (i - firstline) * k_celly;
        // Cuts the picture's rectangle to the box. What is cut at the left or top becomes the
        // source offset: a picture starting 20 pixels left of the box is drawn from its own column
        // 20.
        const int32_t x0 = px < v.x ? v.x : px, y0 = py < v.y ? v.y : py;
        const int32_t x1 = px + pw < v.x + v.w ? px + pw : v.x + v.w;
        const int32_t y1 = py + ph < v.y + v.h ? py + ph : v.y + v.h;
        if (x1 > x0 && y1 > y0)
            zo_screen_drawbitmapblock(x0, y0, x0 - px, y0 - py, x1 - x0, y1 - y0, copy, 0, 255, 255,
                                      255, 255);
        zo_bitmap_free(copy);
    }
}

void drawlines(zo_ttexted *e, const view &v)
{
    zo_ttexteditor *d = e->document;
    const bool list = (e->options & ZO_TEXTED_LISTMODE) != 0;
    const int32_t firstline = *zo_texted_firstline(), firstcolumn = *zo_texted_firstcolumn();
    const int32_t cursorline = *zo_texted_cursorline(), cursorcolumn = *zo_texted_cursorcolumn();
    int32_t l0 = -1, c0 = 0, l1 = -1, c1 = 0;
    // Without a block both lines are set back to -1, whatever the call left in them, and the l0 >=
    // 0 test below then rules out every line.
    if (!zo_texted_blockrange(e, &l0, &c0, &l1, &c1))
        l0 = l1 = -1;
    for (int32_t k = 0; k < e->h && firstline + k < d->nbline; k++) {
        const int32_t i = firstline + k;
        const char *line = d->line + (intptr_t)i * ZO_TEXTEDITOR_LINESIZE;
        // The bounded count keeps the scan inside the record even when no terminating zero is
        // found.
        const int32_t n = (int32_t)strnlen(line, ZO_TEXTED_LINEMAX);
        const int32_t y = v.ty + k * k_celly;
        // The bar has to be painted before the text, which is then printed over it.
        if (i == cursorline) {
            if (list)
                themebox(v.x, y, v.w, k_celly, 0, 0);
            else
                themebox(v.x, y, v.w, k_celly, 4, 16);
        }
        char shown[ZO_TEXTEDITOR_LINESIZE] = "";
        if (firstcolumn < n) {
            // Takes one character more than the view's width, if the line has it. With 80 columns
            // and 10 scrolled away, a line of 200 gives 81 characters and a line of 30 gives 20. A
            // line that ends left of the view leaves the string empty.
            int32_t m = n - firstcolumn < e->w + 1 ? n - firstcolumn : e->w + 1;
            std::memcpy(shown, line + firstcolumn, (size_t)m);
            shown[m] = 0;
        }
        // An attribute of -1 leaves the colour to the syntax rules, which get the whole line and
        // the first visible column. Other values are used as the colour directly, but the cursor's
        // line in list mode overrides both.
        int32_t color = d->entry[i].attribute;
        if (list && i == cursorline)
            color = k_yellow;
        else if (color == -1)
            color = zo_winbox_getsyntaxcolorfont(line, firstcolumn);
        zo_winbox_printfont(shown, v.tx, y, ZO_WINBOX_FONTMONOSPACED, color);
        // the block's characters on boxes of theme colour 0
        if (i >= l0 && i <= l1 && l0 >= 0) {
            const int32_t from =
                (i == l0 ? c0 : 0) > firstcolumn ? (i == l0 ? c0 : 0) : firstcolumn;
            int32_t to = i == l1 ? c1 : n;
            if (to > firstcolumn + e->w + 1)
                to = firstcolumn + e->w + 1;
            if (to > from) {
                char part[ZO_TEXTEDITOR_LINESIZE];
                std::memcpy(part, line + from, (size_t)(to - from));
                part[to - from] = 0;
                const int32_t x = v.tx + (from - firstcolumn) * k_cellx;
                themebox(x, y, (to - from) * k_cellx, k_celly, 0, 0);
                zo_winbox_printfont(part, x, y, ZO_WINBOX_FONTMONOSPACED, k_yellow);
            }
        }
    }
    // The cursor shows only in the first part of the blink cycle. The main loop sets the counter
    // to 0 at each key, so the cursor is visible while typing.
    if (e->blink < ZO_TEXTED_BLINKSHOWN && cursorline >= firstline &&
        cursorline < firstline + e->h) {
        const int32_t x = v.tx + (cursorcolumn - firstcolumn) * k_cellx;
        const int32_t y = v.ty + (cursorline - firstline) * k_celly;
        if (list) {
            themebox(x, y, k_cellx, k_celly, 2, 0);
        } else {
            themebox(x, y + k_celly - 2, k_cellx, 1, 0, 0);
            themebox(x, y + k_celly - 1, k_cellx, 1, 0, 0);
        }
    }
}

} // namespace

// The order matters, as each step paints over the one before: the window, the pictures, the text
// and last the mouse pointer.
void zo_texted_draw(zo_ttexted *e)
{
    zo_winbox_windowdisplay(e->window);
    const view v = textview(e);
    drawpictures(e, v);
    drawlines(e, v);
    zo_mouse_displaydynamic();
}

namespace
{

// The cursor under the pointer.
void followpointer(zo_ttexted *e)
{
    // Turns the pointer's pixels into a cell: 50 pixels right of the first cell with 10 columns
    // scrolled away gives column 10 + 50 / 8 = 16. A pointer outside the text can give a cell out
    // of range, so the clamp must come before the targets are copied.
    const view v = textview(e);
    *zo_texted_cursorcolumn() = *zo_texted_firstcolumn() + (zo_mouse_getposx() - v.tx) / k_cellx;
    *zo_texted_cursorline() = *zo_texted_firstline() + (zo_mouse_getposy() - v.ty) / k_celly;
    zo_texted_clamp(e);
    // The scrollers work with both the cursor and these targets. Making them equal keeps an older
    // target from pulling the cursor away again.
    e->targetcolumn = *zo_texted_cursorcolumn();
    e->targetline = *zo_texted_cursorline();
}

} // namespace

// The resources are given the addresses of fields in e, of the shared cursor position and of the
// status buffer, so e and status must stay in place until the window is killed. Returns null when
// no window could be made.
zo_twbwindow *zo_texted_createwindow(zo_ttexted *e, const char *title, int32_t x, int32_t y,
                                     char *status)
{
    zo_twinboxmenu *menu = zo_texted_createmenu();
    zo_tbitmap *content = zo_winbox_windowcreatebitmap(title, e->w * 4 + 23, e->h * 6 + 18, menu,
                                                       zo_winbox_getcolor1(), zo_winbox_getcolor2(),
                                                       zo_winbox_getcolor3());
    zo_twbwindow *w = zo_winbox_windowcreate(title, content, menu, 0, x, y);
    if (!w) {
        if (!content)
            zo_winbox_freemenu(menu);
        return nullptr;
    }
    zo_winbox_windowcreatewhiteboxressource(w, "Editor", "", 2, 10, e->w * 4 + 6, e->h * 6 + 1, 0);
    zo_winbox_windowcreatevscrollerressource(w, "Editorvscroller", "", e->w * 4 + 12, 10, &e->vmin,
                                             &e->vmax, 48, zo_texted_cursorline(), &e->targetline,
                                             0);
    zo_winbox_windowcreatehscrollerressource(w, "Editorhscroller", "", 2, e->h * 6 + 16, &e->vmin,
                                             &e->hmax, 5, zo_texted_cursorcolumn(),
                                             &e->targetcolumn, 0);
    zo_winbox_windowcreatecharinputressource(w, "Info", "", 87, e->h * 6 + 16, 30, status, 0);
    return w;
}

// Runs until the editor is closed and returns its result, which is 1 for a line clicked in list
// mode. The document's pointer is written back at the end, so callers must use the new value and
// not a copy taken before.
int32_t zo_winbox_texteditor(const char *title, zo_ttexteditor **document, int32_t x, int32_t y,
                             int32_t columns, int32_t lines, int32_t options)
{
    // A hook replaces the whole editor. Its second parameter, number 1, is read back as the
    // document, so the hook may exchange it.
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_texteditorcb)) {
        const int32_t answer = zo_winbox_hookrunint(hook, title, document ? *document : nullptr, x,
                                                    y, columns, lines, options);
        if (document)
            *document = (zo_ttexteditor *)zo_plugin_callbackgetvoidparameter(1);
        return answer;
    }
    if (!document || !*document) {
        *zo_texted_firstcolumn() = 0;
        *zo_texted_firstline() = 0;
        return 0;
    }
    if (!zo_winbox_isinstalled())
        return 0;

    const int32_t sw = zo_screen_getsizex(), sh = zo_screen_getsizey();
    const bool narrow = sw < 640;
    // A size of -1 is worked out from the screen: 1024 by 768 gives 964 / 8 = 120 columns and 678
    // / 12 = 56 lines. Given sizes pass through the same limits afterwards.
    int32_t w = columns != -1 ? columns : (narrow ? (sw - 30) / 4 : (sw - 60) / 8);
    int32_t h = lines != -1 ? lines : (narrow ? (sh - 60) / 6 : (sh - 90) / 12);
    w = clampint(w, 48, 510);
    h = clampint(h, 12, 65535);

    zo_ttexted e;
    zo_texted_begin(&e, *document, w, h, options);
    // the scrollers glide from the top to where the last editor left its cursor
    *zo_texted_cursorcolumn() = *zo_texted_cursorline() = 0;
    *zo_texted_firstcolumn() = *zo_texted_firstline() = 0;
    char status[ZO_WINBOX_TEXTSIZE] = "";
    zo_texted_clamp(&e);
    e.window = zo_texted_createwindow(&e, title, x, y, status);
    // Ends in the same state as a normal close, with the session ended, the document at level 2
    // and its pointer handed back.
    if (!e.window) {
        zo_texted_end(&e);
        zo_winbox_texteditorcrunch(e.document, 2);
        *document = e.document;
        return 0;
    }
    const bool list = (e.options & ZO_TEXTED_LISTMODE) != 0;
    zo_mouse_setleftbutton(2); // only a new press counts
    // A menu choice made at the bottom of one pass is carried out in the next one, after that
    // pass's key.
    int32_t menucode = 0;
    for (;;) {
        zo_texted_clamp(&e);
        zo_texted_status(&e, status);
        // While keys are waiting the drawing is skipped, so fast typing or a long paste is not
        // held up by a repaint for each key.
        if (zo_texted_queueempty(&e))
            zo_texted_draw(&e);
        e.blink = (e.blink + 1) % ZO_TEXTED_BLINK;
        const int32_t key = zo_texted_next(&e, 1);
        if (key != 0) {
            e.blink = 0;
            zo_texted_key(&e, key);
        }
        if (menucode > 0)
            zo_texted_command(&e, menucode);
        menucode = 0;
        if (e.closing)
            break;
        // In list mode the cursor follows the pointer on every pass, without a click.
        if (list)
            followpointer(&e);
        // Waiting keys are worked off before the window is tested for menu choices, clicks and
        // closing.
        if (!zo_texted_queueempty(&e))
            continue;
        int32_t px = 0, py = 0;
        const int32_t answer = zo_winbox_windowtestdynamic(e.window, &px, &py);
        // A positive answer is a menu code. It also holds off the used-up input check below, so
        // the chosen command still runs before the loop can end.
        if (answer > 0)
            menucode = answer;
        // A click places the cursor. In list mode it also picks the line and closes at once, and
        // the caller finds the choice in the shared cursor position.
        if (zo_winbox_windowtestressource(e.window, "Editor")) {
            followpointer(&e);
            if (list) {
                e.result = 1;
                break;
            }
        }
        // The question is put only after a close request; if it is refused, the loop goes on.
        if (answer == -1 && zo_texted_mayclose(&e))
            break;
        // a used-up input closes without asking: nobody is left to answer
        if (zo_mouse_isinputclosed() && menucode == 0)
            break;
    }
    zo_texted_clamp(&e);
    zo_texted_end(&e);
    // Must come before the return, since the window's resources point into e and status, which are
    // locals of this function.
    zo_winbox_windowkill(e.window);
    // The document is left at level 2 whatever level it came with.
    zo_winbox_texteditorcrunch(e.document, 2);
    *document = e.document;
    return e.result;
}
