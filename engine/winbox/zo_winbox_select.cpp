// Modal choosers over lists of texts: the pending list and its two selector windows,
// and tree lists shown as an outline with opening and closing branches.
#include <algorithm>
#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_mouse.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winbox_hook.h"

// Lets a program gather entries one by one and then wait in a window until the user picks one or
// cancels. Flat entries collect in the array held by ptr_twinbox, so they are added first and then
// consumed by a selector run, which frees them at its end. Tree entries live in a list the caller
// creates, may show repeatedly and closes itself. Both kinds use the same entry record, append
// helper and read helper. Adding, choosing, creating and closing go to a plugin hook when one is
// set, and then skip the code here.
static const char winbox_selectsource[] = "zo_winbox_select.cpp";

// Copies at most 511 characters and the terminator; a null source gives "".
static void select_copy(char *buffer, const char *text)
{
    // The length is measured first, so the terminator lands at index 511 at the latest. The target
    // must hold ZO_WINBOX_TEXTSIZE bytes.
    size_t n = 0;
    if (text)
        while (n < ZO_WINBOX_TEXTSIZE - 1 && text[n])
            n++;
    // The empty string stands in for null because memcpy needs a valid source pointer even for
    // zero bytes.
    std::memcpy(buffer, text ? text : "", n);
    buffer[n] = 0;
}

// Appends a zero entry to a growable array; null when memory ran out.
static zo_twinboxselect *select_append(zo_twinboxselect **array, int32_t *count)
{
    // Kept in a local until checked, so a failed growth leaves the caller's pointer and count
    // unchanged. A successful one may move the block, which makes older entry pointers stale.
    zo_twinboxselect *grown = (zo_twinboxselect *)zo_mem_reallocdebug(
        *array, (int32_t)sizeof(zo_twinboxselect) * (*count + 1), winbox_selectsource, __LINE__);
    if (!grown)
        return nullptr;
    *array = grown;
    zo_twinboxselect *entry = &grown[(*count)++];
    // Reallocated memory is not cleared. The zeros matter to trees: level 0 is a root and open 0
    // is a closed branch.
    std::memset(entry, 0, sizeof(*entry));
    // Remembers the insertion position, since sorting may move the entry later. The third append
    // raises the count from 2 to 3 and stores index 2.
    entry->index = *count - 1;
    return entry;
}

// Entry n of an array: value (or id), text, and colour or level (the field given).
static void select_getentry(const zo_twinboxselect *array, int32_t count, int32_t n, int32_t *value,
                            char *text, int32_t *other, int32_t zo_twinboxselect::*field)
{
    // A null array or an n outside 0 .. count - 1 leaves e null, and the outputs asked for then
    // become 0 and an empty text.
    const zo_twinboxselect *e = array && n >= 0 && n < count ? &array[n] : nullptr;
    if (value)
        *value = e ? e->value : 0;
    if (text)
        select_copy(text, e ? e->text : "");
    if (other)
        *other = e ? e->*field : 0;
}

// ---------------------------------------------------------------------------
// Pending list

void zo_winbox_addselect(int32_t value, const char *text, int32_t color)
{
    // An entry taken by the hook is not stored here, so the pending count stays as it was.
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_addselectcb)) {
        zo_winbox_hookrunint(hook, value, text);
        return;
    }
    zo_twinboxselect *entry = select_append(&ptr_twinbox->select, &ptr_twinbox->nbselect);
    if (!entry)
        return;
    entry->value = value;
    entry->color = color;
    select_copy(entry->text, text);
}

int32_t zo_winbox_getnbselect()
{
    return ptr_twinbox->nbselect;
}

void zo_winbox_getselect(int32_t n, int32_t *value, char *text, int32_t *color)
{
    select_getentry(ptr_twinbox->select, ptr_twinbox->nbselect, n, value, text, color,
                    &zo_twinboxselect::color);
}

void zo_winbox_freeselect()
{
    // Pointer and count are reset together because the next select_append reallocates from this
    // pointer; a stale one would hand freed memory back to the allocator.
    zo_mem_deallocdebug(ptr_twinbox->select, winbox_selectsource, __LINE__);
    ptr_twinbox->select = nullptr;
    ptr_twinbox->nbselect = 0;
}

// ---------------------------------------------------------------------------
// Selector windows

namespace
{

// What differs between the selector and the list selector.
struct zo_tselectorshape {
    const char *name; // window and content picture
    // zo_winbox_windowcreatebitmap makes the picture 2 * w + 2 by 2 * h + 2 pixels: 319 by 205
    // becomes 640 by 412, and 177 by 96 becomes 356 by 194.
    int32_t w, h;     // window units
    int32_t boxx, boxy, boxw, boxh;
    int32_t vscrollx, vscrolly;
    int32_t hscrollx, hscrolly;
    int32_t rows;    // rows shown
    // Must stay below ZO_WINBOX_TEXTSIZE, as the cut text is copied into a buffer of that size and
    // needs its final zero.
    int32_t columns; // characters shown of each text
    // Tied to boxw in both shapes: 557 is 2 * 280 - 3 and 317 is 2 * 160 - 3. Change the two
    // together.
    int32_t span;    // pointer area and highlight width from the box's left + 3, pixels
    bool input;      // title, input line and Select button
};

// clang-format off
constexpr zo_tselectorshape zo_selector = {
    "Selector",      319, 205, 2, 8, 280, 168, 287, 8, 2, 181, 28, 70, 557, true};
constexpr zo_tselectorshape zo_listselector = {
    "List selector", 177, 96,  2, 2, 160, 78,  166, 2, 2, 85,  14, 40, 317, false};
// clang-format on

enum { ZO_SELECT_ROWHEIGHT = 12, ZO_SELECT_WHEELSTEP = 4, ZO_SELECT_HRANGE = 512 };

int32_t zo_select_clamp(int32_t v, int32_t count)
{
    // The upper limit is applied before the lower one so that an empty list gives 0: count 0 turns
    // v into -1, which the return raises to 0. With 10 entries, 30 becomes 9.
    if (v > count - 1)
        v = count - 1;
    return v < 0 ? 0 : v;
}

// The run of one selector over the pending list; -1 or the chosen entry's index.
int32_t zo_select_run(const zo_tselectorshape &shape, int32_t *first, const char *title,
                      int32_t *value, char *text, int32_t x, int32_t y, int32_t flags)
{
    // Pointer and count are read once for the whole run, so nothing may be added to the pending
    // list while the window is up; an append could move the array.
    zo_twinboxselect *list = ptr_twinbox->select;
    int32_t count = ptr_twinbox->nbselect;
    // Bit 0 of flags sorts the list in place. Equal texts keep their insertion order, and the
    // answer is unaffected because index travels with the entry: with "b" then "a" added, picking
    // the first row returns 1.
    if (flags & 1)
        std::stable_sort(list, list + count,
                         [](const zo_twinboxselect &a, const zo_twinboxselect &b) {
                             return zo_str_cmpcase(a.text, b.text) < 0;
                         });

    // The new picture belongs to the window from here on. zo_winbox_windowcreate frees it when it
    // refuses, so the failure path below has no picture to release.
    zo_twbwindow *window = zo_winbox_windowcreate(
        shape.name,
        zo_winbox_windowcreatebitmap(shape.name, shape.w, shape.h, nullptr, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3()),
        nullptr, 0, x, y);
    if (!window) {
        // A failed start uses up the pending entries just as a finished run does.
        zo_winbox_freeselect();
        return -1;
    }
    *first = zo_select_clamp(*first, count);
    // The first row is remembered between runs and may lie past the end of a shorter list, hence
    // the clamp before it is copied here. Both scroller values then agree at the start.
    int32_t inertia = *first;
    // The horizontal offset counts characters, not pixels; 512 covers the longest stored text,
    // which has 511.
    int32_t zero = 0, hrange = ZO_SELECT_HRANGE, hoffset = 0, hinertia = 0;
    char input[ZO_WINBOX_TEXTSIZE] = {0};
    zo_winbox_windowcreatewhiteboxressource(window, "Selector", "", shape.boxx, shape.boxy,
                                            shape.boxw, shape.boxh, 0);
    if (shape.input)
        zo_winbox_windowcreatebuttonressource(window, "Select", "Select", nullptr, 289, 193, 0, 0,
                                              0);
    zo_winbox_windowcreatevscrollerressource(window, "Vscroller", "", shape.vscrollx,
                                             shape.vscrolly, &zero, &count, 8, first, &inertia, 0);
    if (shape.input)
        zo_winbox_windowcreatecharinputressource(window, "Input", "", 2, 193, 70, input, 0);
    zo_winbox_windowcreatehscrollerressource(window, "Hscroller", "", shape.hscrollx,
                                             shape.hscrolly, &zero, &hrange, 8, &hoffset, &hinertia,
                                             0);
    if (shape.input)
        zo_winbox_windowcreatetextressource(window, "Text", title ? title : "", 4, 2, 0);

    // The caller's text seeds the input line and must be copied before it is emptied. After a
    // cancel the text is therefore empty, while value keeps what the caller had in it.
    if (text) {
        if (shape.input)
            select_copy(input, text);
        text[0] = 0;
    }
    zo_mouse_setleftbutton(2); // only a new press chooses

    // Two origins of the same box: bx and by place the drawing inside the window's content, sx and
    // sy are compared with the mouse position.
    int32_t bx = zo_winbox_windowgetposxressource(window, "Selector");
    int32_t by = zo_winbox_windowgetposyressource(window, "Selector");
    int32_t sx = zo_winbox_windowgetrealposxressource(window, "Selector");
    int32_t sy = zo_winbox_windowgetrealposyressource(window, "Selector");
    int32_t answer = -1;
    for (bool done = false; !done;) {
        // Displaying repaints the content picture, so the rows have to be drawn after it on every
        // pass.
        zo_winbox_windowdisplay(window);
        int32_t mx = zo_mouse_getposx(), my = zo_mouse_getposy();
        for (int32_t k = 0; k < shape.rows && *first + k < count && !done; k++) {
            const zo_twinboxselect &e = list[*first + k];
            // the text from the horizontal offset on, cut to the columns shown
            char shown[ZO_WINBOX_TEXTSIZE] = {0};
            int32_t size = (int32_t)strnlen(e.text, sizeof e.text);
            // An offset at or past the text's end leaves the row blank. Offset 5 in an 8-character
            // text copies min(3, columns), so 3 characters, and the zeroed buffer supplies the
            // terminator.
            if (hoffset >= 0 && hoffset < size)
                std::memcpy(shown, e.text + hoffset, std::min(size - hoffset, shape.columns));
            // Rows touch without overlapping: row 2 starts at 27 and reacts from 27 to 38, row 3
            // starts at 39.
            int32_t top = ZO_SELECT_ROWHEIGHT * k + 3;
            bool over = mx >= sx + 3 && mx <= sx + 3 + shape.span && my >= sy + top &&
                        my <= sy + top + ZO_SELECT_ROWHEIGHT - 1;
            // The highlight is laid down column by column before the text is printed, so that the
            // text stays on top.
            if (over && ptr_twinbox->submenuselect)
                for (int32_t px = bx + 3; px <= bx + 3 + shape.span; px++)
                    zo_winbox_windowdrawbitmap(window, px, by + top, ptr_twinbox->submenuselect, 8);
            zo_winbox_windowprint(window, shown, bx + 3, by + top, ZO_WINBOX_FONTMONOSPACED,
                                  e.color);
            if (!over)
                continue;
            // The middle button puts the text into the input line without ending the run, so it
            // can be edited and then confirmed with Select.
            if (shape.input && zo_mouse_getmiddlebutton() == 1)
                select_copy(input, e.text);
            if (zo_mouse_getleftbutton() == 1) {
                select_copy(input, e.text);
                // The insertion index, not the shown row, which differs after sorting or
                // scrolling.
                answer = e.index;
                if (value)
                    *value = e.value;
                if (text)
                    select_copy(text, e.text);
                // Ends the row loop, and the check after it leaves before the Select button or the
                // wheel is looked at.
                done = true;
            }
        }
        if (done)
            break;
        // Typed text matches no entry by itself, so value becomes 0 and the answer stays -1; the
        // caller finds the result in text.
        if (shape.input && zo_winbox_windowtestressource(window, "Select")) {
            if (value)
                *value = 0;
            if (text)
                select_copy(text, input);
            break;
        }
        // The wheel changes inertia rather than the first row. From 10 one positive step gives 6;
        // from 2 it would give -2 and is clamped to 0.
        if (int32_t wheel = zo_mouse_getdeltaz())
            inertia = zo_select_clamp(inertia - ZO_SELECT_WHEELSTEP * wheel, count);
        zo_mouse_displaydynamic();
        int32_t px, py;
        // a closed window or a used-up input cancels: nothing written
        if (zo_winbox_windowtestdynamic(window, &px, &py) == -1 || zo_mouse_isinputclosed())
            break;
    }
    // Each way out of the loop arrives here. The entries are freed last, once nothing refers to
    // them.
    zo_winbox_windowkill(window);
    zo_winbox_freeselect();
    return answer;
}

} // namespace

int32_t zo_winbox_select(const char *title, int32_t *value, char *text, int32_t x, int32_t y,
                         int32_t flags)
{
    if (!zo_winbox_isinstalled()) {
        zo_winbox_freeselect(); // entries must not wait for a later selector
        return -1;
    }
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_selectcb)) {
        // Parameter 1 carries the value both ways: it is set before the callback and read back
        // after it. A null value pointer sends 0.
        zo_winbox_hooksetparameter(1, value ? *value : 0);
        zo_winbox_hooksetparameter(0, title);
        zo_winbox_hooksetparameter(2, text);
        zo_winbox_hooksetparameter(3, x);
        zo_winbox_hooksetparameter(4, y);
        zo_winbox_hooksetparameter(5, flags);
        int32_t answer = zo_plugin_callbackrunintfunction(hook);
        if (value)
            *value = zo_winbox_hookgetint(1);
        return answer;
    }
    // Without entries no window opens, and value and text are left untouched.
    if (ptr_twinbox->nbselect == 0)
        return -1;
    return zo_select_run(zo_selector, &ptr_twinbox->selectfirst, title, value, text, x, y, flags);
}

int32_t zo_winbox_listselect(int32_t *value, char *text, int32_t x, int32_t y, int32_t flags)
{
    if (!zo_winbox_isinstalled()) {
        zo_winbox_freeselect();
        return -1;
    }
    // There is no title here, so the parameters sit one place lower than in zo_winbox_select and
    // the value travels in parameter 0.
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_listselectcb)) {
        zo_winbox_hooksetparameter(0, value ? *value : 0);
        zo_winbox_hooksetparameter(1, text);
        zo_winbox_hooksetparameter(2, x);
        zo_winbox_hooksetparameter(3, y);
        zo_winbox_hooksetparameter(4, flags);
        int32_t answer = zo_plugin_callbackrunintfunction(hook);
        if (value)
            *value = zo_winbox_hookgetint(0);
        return answer;
    }
    if (ptr_twinbox->nbselect == 0)
        return -1;
    // The null title is harmless because this shape has input false, which skips the title line.
    // The remembered first row is separate from the other selector's.
    return zo_select_run(zo_listselector, &ptr_twinbox->listselectfirst, nullptr, value, text, x, y,
                         flags);
}

// ---------------------------------------------------------------------------
// Tree lists

zo_twinboxtreeselect *zo_winbox_createtreeselect()
{
    if (!zo_winbox_isinstalled())
        return nullptr;
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_createtreeselectcb))
        return (zo_twinboxtreeselect *)zo_winbox_hookrunvoid(hook);
    // Cleared memory is a valid empty list: a null array with count 0, from which select_append
    // can grow.
    return (zo_twinboxtreeselect *)zo_mem_clearallocdebug((int32_t)sizeof(zo_twinboxtreeselect),
                                                          winbox_selectsource, __LINE__);
}

int32_t zo_winbox_addtreeselect(zo_twinboxtreeselect *list, int32_t id, const char *text,
                                int32_t parent)
{
    if (!zo_winbox_isinstalled() || !list)
        return -1;
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_addtreeselectcb))
        return zo_winbox_hookrunint(hook, list, id, text, parent);
    // -1 means no parent, so an entry with id -1 cannot be given children. The level stays 0 from
    // the cleared entry.
    if (parent == -1) {
        if (zo_twinboxselect *e = select_append(&list->select, &list->nbselect)) {
            e->value = id;
            select_copy(e->text, text);
        }
        return id;
    }
    // only the entries there before the call: a child whose id equals its parent id
    // must not become a parent of its own
    const int32_t existing = list->nbselect;
    // Every entry with the parent's id gets its own copy of the child, placed at the end of the
    // array. zo_tree_visible finds parents by position, so a branch must be added whole before its
    // next sibling: after roots 1 and 2, a child of 1 would be shown under 2.
    for (int32_t i = 0; i < existing; i++) {
        // Indexed through the list again on each round, because an append may have moved the
        // array.
        if (list->select[i].value != parent)
            continue;
        int32_t level = list->select[i].level + 1;
        zo_twinboxselect *e = select_append(&list->select, &list->nbselect);
        if (!e)
            break;
        e->value = id;
        e->level = level;
        select_copy(e->text, text);
    }
    // The id comes back even when no entry had the parent id, so it does not tell whether
    // something was added.
    return id;
}

int32_t zo_winbox_getnbtreeselect(zo_twinboxtreeselect *list)
{
    return list ? list->nbselect : 0;
}

void zo_winbox_gettreeselect(zo_twinboxtreeselect *list, int32_t n, int32_t *id, char *text,
                             int32_t *level)
{
    // A null list is passed on as a null array of length 0, which yields 0, an empty text and
    // level 0.
    select_getentry(list ? list->select : nullptr, list ? list->nbselect : 0, n, id, text, level,
                    &zo_twinboxselect::level);
}

void zo_winbox_closetreeselect(zo_twinboxtreeselect *list)
{
    if (!zo_winbox_isinstalled() || !list)
        return;
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_closetreeselectcb)) {
        zo_winbox_hookrunint(hook, list);
        return;
    }
    // The entries go first, since their address is stored in the record freed next.
    zo_mem_deallocdebug(list->select, winbox_selectsource, __LINE__);
    zo_mem_deallocdebug(list, winbox_selectsource, __LINE__);
}

namespace
{

// The visible entries of the outline in list order: a root always, another entry
// when its parent (the nearest earlier entry of lower level) is shown open.
int32_t zo_tree_visible(const zo_twinboxtreeselect *list, int32_t *shown)
{
    // The shown array needs room for nbselect indexes. It fills in rising order, which the binary
    // search below depends on.
    int32_t n = 0;
    for (int32_t i = 0; i < list->nbselect; i++) {
        const zo_twinboxselect &e = list->select[i];
        bool visible = e.level == 0;
        if (!visible) {
            int32_t p = i - 1;
            // Steps back over siblings and their descendants. With levels 0, 1, 2, 1 the last
            // entry passes the 2 and the 1 and stops at the root.
            while (p >= 0 && list->select[p].level >= e.level)
                p--;
            // the parent must itself be on the outline (it is, when its own parent is open)
            visible = p >= 0 && list->select[p].open && std::binary_search(shown, shown + n, p);
        }
        if (visible)
            shown[n++] = i;
    }
    return n;
}

// One outline line: two blanks a level, the marker, a blank, the text.
void zo_tree_line(const zo_twinboxtreeselect *list, int32_t i, char *line)
{
    const zo_twinboxselect &e = list->select[i];
    char marker = ' ';
    // An entry has a branch when the next one lies deeper. Others keep the blank marker so that
    // texts of one level line up. An open branch "Doc" at level 2 gives four blanks and "- Doc".
    if (i + 1 < list->nbselect && list->select[i + 1].level > e.level)
        marker = e.open ? '-' : '+';
    int32_t n = 0;
    // The indent stops at 509 characters, which leaves exactly the marker, the blank and the
    // terminator in the 512 bytes.
    for (int32_t k = 0; k < 2 * e.level && n < ZO_WINBOX_TEXTSIZE - 3; k++)
        line[n++] = ' ';
    line[n++] = marker;
    line[n++] = ' ';
    for (const char *t = e.text; *t && n < ZO_WINBOX_TEXTSIZE - 1; t++)
        line[n++] = *t;
    line[n] = 0;
}

// Opens a closed branch; closing also closes every branch below it.
void zo_tree_toggle(zo_twinboxtreeselect *list, int32_t i)
{
    zo_twinboxselect *e = list->select;
    if (!e[i].open) {
        // The flag is kept in the list, so open branches are still open the next time the same
        // list is shown.
        e[i].open = 1;
        return;
    }
    e[i].open = 0;
    // The branch is the run of following entries with a higher level; the first equal or lower one
    // ends it. Reopening then shows just the direct children.
    for (int32_t j = i + 1; j < list->nbselect && e[j].level > e[i].level; j++)
        e[j].open = 0;
}

// The text editor window on the outline, in list mode: 1 when a text position was
// picked, left in the start-up cursor.
int32_t zo_tree_show(const char *title, zo_ttexteditor **document, int32_t x, int32_t y)
{
    // The document goes by address, so the caller must free the pointer as it stands after the
    // call.
    return zo_winbox_texteditor(title, document, x, y, 48, -1, 2);
}

} // namespace

int32_t zo_winbox_treeselect(zo_twinboxtreeselect *list, const char *title, int32_t *id, char *text,
                             int32_t x, int32_t y)
{
    if (!zo_winbox_isinstalled() || !list)
        return -1;
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_treeselectcb)) {
        zo_winbox_hooksetparameter(0, list);
        zo_winbox_hooksetparameter(1, title);
        zo_winbox_hooksetparameter(2, id ? *id : 0);
        zo_winbox_hooksetparameter(3, text);
        zo_winbox_hooksetparameter(4, x);
        zo_winbox_hooksetparameter(5, y);
        int32_t answer = zo_plugin_callbackrunintfunction(hook);
        if (id)
            *id = zo_winbox_hookgetint(2);
        return answer;
    }
    if (list->nbselect == 0)
        return -1;
    // Done once, before the loop, so a re-show after a toggle starts from the position last picked
    // instead of the top.
    zo_winbox_texteditorsetstartupcursor(0, 0);
    // Sized for the case that all entries are visible, so one allocation serves every pass.
    int32_t *shown = (int32_t *)zo_mem_allocdebug((int32_t)sizeof(int32_t) * list->nbselect,
                                                  winbox_selectsource, __LINE__);
    if (!shown)
        return -1;
    int32_t answer = -1;
    for (int32_t pass = 0;; pass++) {
        // the editor ends on a used-up input; so does a re-show after a toggle
        if (pass > 0 && zo_mouse_isinputclosed())
            break;
        // Worked out anew on each pass because a toggle changes what is visible. Line v of the
        // document then stands for entry shown[v].
        int32_t nbshown = zo_tree_visible(list, shown);
        zo_ttexteditor *document = zo_winbox_texteditornew();
        char line[ZO_WINBOX_TEXTSIZE];
        for (int32_t v = 0; v < nbshown; v++) {
            zo_tree_line(list, shown[v], line);
            zo_winbox_texteditorinsertline(document, line, 0, -1, -1);
        }
        int32_t picked = zo_tree_show(title, &document, x, y);
        // Freed before the result is examined, so neither leaving nor going round again leaks it.
        zo_winbox_texteditorfree(document);
        if (picked != 1)
            break;
        int32_t column = 0, row = 0;
        zo_winbox_texteditorgetstartupcursor(&column, &row);
        // A pick below the last line belongs to no entry, so the outline is shown again.
        if (row < 0 || row >= nbshown)
            continue;
        int32_t i = shown[row];
        const zo_twinboxselect &e = list->select[i];
        // Columns up to the blank after the marker toggle, the text itself chooses. At level 1 the
        // marker is in column 2 and the text starts at 4, so columns 0 to 3 toggle.
        if (column < e.level * 2 + 2) {
            zo_tree_toggle(list, i);
            continue;
        }
        if (id)
            *id = e.value;
        if (text)
            select_copy(text, e.text);
        answer = e.index;
        break;
    }
    zo_mem_deallocdebug(shown, winbox_selectsource, __LINE__);
    return answer;
}
