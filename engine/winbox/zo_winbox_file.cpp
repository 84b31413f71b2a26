// The file selector (a walk through the file layer's directories and volumes in the
// "Selector" window) and the colour selector (sliders, inputs and a pick of any pixel).
#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/data/zo_vubline.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vubwrap.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winbox_hook.h"

// Lets the user pick a file path or a colour in blocking windows. One walker packs the file
// layer's names back to back into a heap block and answers their count. The file selector reads
// files, directories and volumes, adds them as coloured rows, and maps the answered row index back
// to an entry by the order of adding. Choosing a place or a type changes the current directory,
// volume or extension and lists again, while a file or the answer -1 ends the loop. The colour
// selector ties sliders and inputs to local values and loops until its window ends. An installed
// hook replaces either dialog.
static const char winbox_filesource[] = "zo_winbox_file.cpp";

// ---------------------------------------------------------------------------
// Listings

namespace
{

// The three listings share these shapes so that one walk serves them all; the buffer handed in
// holds ZO_STR_SIZE bytes, and an empty string in it marks the end.
typedef int32_t (*zo_tlistfn)(char *buffer);
typedef int32_t (*zo_tclosefn)();

// Appends a name and its terminator to the block; 0 when memory ran out.
int32_t zo_list_append(char **block, int32_t *used, const char *name)
{
    // The terminator is counted too, because it is what separates the names: "a.c" then "b" makes
    // used go 0, 4, 6.
    int32_t n = zo_str_getsize(name) + 1;
    char *grown = (char *)zo_mem_reallocdebug(*block, *used + n, winbox_filesource, __LINE__);
    // The caller's block and used stay untouched on failure, so the names gathered so far remain
    // valid.
    if (!grown)
        return 0;
    std::memcpy(grown + *used, name, (size_t)n);
    *block = grown;
    *used += n;
    return 1;
}

// Walks one listing of the file layer (it ends with an empty name); extension null
// keeps every name.
int32_t zo_list_walk(char **names, zo_tlistfn first, zo_tlistfn next, zo_tclosefn close,
                     const char *extension)
{
    // The result is cleared before the remaining check, so a caller that gets -1 holds null and
    // not a stale pointer.
    if (!names)
        return -1;
    *names = nullptr;
    if (!zo_winbox_isinstalled())
        return -1;
    // One zeroed byte makes an empty listing read as an empty string. It is not counted in used,
    // so the first name overwrites it.
    char *block = (char *)zo_mem_clearallocdebug(1, winbox_filesource, __LINE__);
    int32_t used = 0, count = 0;
    char name[ZO_STR_SIZE] = {0};
    // A name skipped by the filter still passes through next, since continue runs the loop's step.
    for (first(name); name[0]; next(name)) {
        if (extension && zo_str_cmp(extension, "*") != 0) {
            char own[ZO_STR_SIZE];
            zo_str_getfileextension(own, name);
            if (zo_str_cmpcase(own, extension) != 0)
                continue;
        }
        // Running out of memory ends the walk early but not as an error: the shorter block and its
        // matching count are handed over.
        if (!zo_list_append(&block, &used, name))
            break;
        count++;
    }
    // Reached from the normal end and from the early break alike, so an opened listing is closed
    // either way.
    close();
    *names = block;
    return count;
}

// Name n of a listing block.
const char *zo_list_name(const char *block, int32_t n)
{
    // Skips n terminators from the start, so the cost grows with n. The caller must keep n below
    // the listing's count, as the block carries no end mark of its own.
    while (n-- > 0)
        block += std::strlen(block) + 1;
    return block;
}

} // namespace

// The caller owns the block put in names and frees it with zo_mem_deallocdebug. A null extension
// means the same as "*", which the walk takes as no filter.
int32_t zo_winbox_getfile(char **names, const char *extension)
{
    return zo_list_walk(names, zo_file_getfirstfile, zo_file_getnextfile, zo_file_closegetfile,
                        extension ? extension : "*");
}

int32_t zo_winbox_getdir(char **names)
{
    return zo_list_walk(names, zo_file_getfirstdirectory, zo_file_getnextdirectory,
                        zo_file_closegetdirectory, nullptr);
}

int32_t zo_winbox_getvol(char **names)
{
    return zo_list_walk(names, zo_file_getfirstvolume, zo_file_getnextvolume,
                        zo_file_closegetvolume, nullptr);
}

// ---------------------------------------------------------------------------
// File selector

namespace
{

enum { ZO_FILE_LABELCOLUMN = 60 };
// Row indexes of the selector. They must match the order in which zo_file_addentries adds its
// rows; the listed names start at index 3.
enum { ZO_FILE_ROOT = 0, ZO_FILE_PARENT = 1, ZO_FILE_TYPE = 2, ZO_FILE_FIRSTENTRY = 3 };

// A selector entry: the first part, blanks up to the label's column (at least one),
// the label; drawn in the 8-bit colour given.
void zo_file_addentry(const char *part, const char *label, int32_t r, int32_t g, int32_t b)
{
    char text[ZO_STR_SIZE];
    zo_str_copy(text, part);
    // The blank comes before the test, so a long part is still parted from its label. A part of 10
    // characters gets 50 blanks and one of 70 gets a single one; the second bound stops the
    // padding at the buffer's end.
    do
        zo_str_appendchar(text, ' ');
    while (zo_str_getsize(text) < ZO_FILE_LABELCOLUMN && zo_str_getsize(text) < ZO_STR_SIZE - 1);
    zo_str_append(text, label);
    zo_winbox_addselect(0, text, zo_bitmap_pixelconvert24to16(r, g, b));
}

// The three listings of one pass of the selector.
struct zo_tfilelisting {
    char *file = nullptr, *dir = nullptr, *vol = nullptr;
    int32_t nbfile = 0, nbdir = 0, nbvol = 0;

    void read(const char *extension)
    {
        // Each pass of the selector reads again into the same object, so the previous blocks go
        // first or they would leak.
        release();
        // A count may be -1 when a listing fails; the loops and index tests that use it then see
        // no entries.
        nbfile = zo_winbox_getfile(&file, extension);
        nbdir = zo_winbox_getdir(&dir);
        nbvol = zo_winbox_getvol(&vol);
    }
    void release()
    {
        for (char **block : {&file, &dir, &vol}) {
            zo_mem_deallocdebug(*block, winbox_filesource, __LINE__);
            *block = nullptr;
        }
        // Pointers and counts are reset together, so no count outlives the names it refers to.
        nbfile = nbdir = nbvol = 0;
    }
};

// Files, then directories, then volumes: zo_winbox_fileselect subtracts the counts in this same
// order, so a change here needs the same change there.
void zo_file_addentries(const zo_tfilelisting &l, const char *extension)
{
    char part[ZO_STR_SIZE];
    zo_file_addentry(" < >", "Root", 0, 0, 0);
    zo_file_addentry(" <..>", "Parent", 0, 0, 0);
    zo_str_copy(part, " [");
    zo_str_append(part, extension);
    zo_str_append(part, "]");
    zo_file_addentry(part, "Type", 0, 128, 0);
    for (int32_t i = 0; i < l.nbfile; i++) {
        const char *name = zo_list_name(l.file, i);
        int32_t size = zo_file_getsize(name);
        char label[ZO_STR_SIZE];
        // Whole units of 1024 bytes, rounded down: 5000 bytes show as 4 and 1023 as 0. A negative
        // size is shown as 0.
        zo_str_inttodec(label, (size > 0 ? size : 0) / 1024);
        zo_str_append(label, " Ko");
        zo_file_addentry(name, label, 0, 0, 128);
    }
    for (int32_t i = 0; i < l.nbdir; i++) {
        zo_str_copy(part, "|D> ");
        zo_str_append(part, zo_list_name(l.dir, i));
        zo_file_addentry(part, "Directory", 128, 128, 0);
    }
    for (int32_t i = 0; i < l.nbvol; i++) {
        zo_str_copy(part, "|V> ");
        zo_str_append(part, zo_list_name(l.vol, i));
        zo_file_addentry(part, "Volume", 128, 0, 0);
    }
}

// The filter's extension of the user's choice, or its first one when none was chosen.
void zo_file_choosetype(const char *filter, char *extension, int32_t x, int32_t y)
{
    char part[ZO_STR_SIZE];
    // Fields are numbered from 0 and -1 marks the end of the filter, so each type becomes one row.
    for (int32_t n = 0; zo_vub_getfield(part, filter, n) != -1; n++)
        zo_winbox_addselect(0, part, 0);
    int32_t value = 0;
    char chosen[ZO_STR_SIZE] = {0};
    // Without a choice the extension falls back to the filter's first field, not to the one in use
    // before.
    if (zo_winbox_listselect(&value, chosen, x, y, 0) == -1 || !chosen[0])
        zo_vub_getfield(extension, filter, 0);
    else
        zo_str_copy(extension, chosen);
}

// A name of another extension gets the filter's: its folder and base name stay, only
// the text after the file name's last '.' is replaced (or ".ext" added).
void zo_file_forceextension(char *path, const char *extension)
{
    // An empty path stays empty, so a selection without a result does not turn into a bare ".ext".
    if (!path[0] || zo_str_cmp(extension, "*") == 0)
        return;
    char own[ZO_STR_SIZE];
    zo_str_getfileextension(own, path);
    if (zo_str_cmpcase(own, extension) == 0)
        return;
    int32_t end = zo_str_getsize(path);
    // Searching backwards and stopping at a separator keeps dots in folder names out of it: with
    // "txt", "a/b.old" becomes "a/b.txt", while "a.d/b" has no dot after the slash and becomes
    // "a.d/b.txt".
    for (int32_t i = end - 1; i >= 0; i--) {
        char c = path[i];
        if (c == '/' || c == '\\' || c == ':')
            break;
        if (c == '.') {
            end = i;
            break;
        }
    }
    path[end] = 0;
    zo_str_append(path, ".");
    zo_str_append(path, extension);
}

} // namespace

// Without a hook the answer is 0 in each case, so an empty path is the sign that nothing was
// chosen. The path needs room for a string of ZO_STR_SIZE bytes, as text of that size is copied
// into it.
int32_t zo_winbox_fileselect(const char *title, const char *filter, char *path, int32_t x,
                             int32_t y)
{
    if (!zo_winbox_isinstalled())
        return 0;
    // The hook runs before the arguments are checked or defaulted, so it gets them as the caller
    // passed them, null ones included.
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_fileselectcb))
        return zo_winbox_hookrunint(hook, title, filter, path, x, y);
    if (!path)
        return 0;
    path[0] = 0;
    if (!filter || !filter[0])
        filter = "*";
    char extension[ZO_STR_SIZE];
    if (zo_vub_getfield(extension, filter, 0) == -1)
        zo_str_copy(extension, "*");

    zo_tfilelisting listing;
    for (;;) {
        // Read on each pass, because the previous answer may have changed the directory, the
        // volume or the extension.
        listing.read(extension);
        zo_file_addentries(listing, extension);
        int32_t value = 0;
        char text[ZO_STR_SIZE] = {0};
        int32_t answer = zo_winbox_select(title, &value, text, x, y, 1);
        // The text starts out zeroed, so if the selector writes nothing to it the path ends up
        // empty.
        if (answer == -1) {
            zo_str_copy(path, text);
            break;
        }
        if (answer == ZO_FILE_ROOT) {
            zo_file_setrootdirectory();
            continue;
        }
        if (answer == ZO_FILE_PARENT) {
            zo_file_setparentdirectory();
            continue;
        }
        if (answer == ZO_FILE_TYPE) {
            zo_file_choosetype(filter, extension, x, y);
            continue;
        }
        // With 2 files and 3 directories, answer 7 gives n = 4; that is past the files, and 4 - 2
        // = 2 picks the third directory.
        int32_t n = answer - ZO_FILE_FIRSTENTRY;
        if (n < listing.nbfile) {
            zo_str_copy(path, zo_list_name(listing.file, n));
            break;
        }
        n -= listing.nbfile;
        if (n < listing.nbdir) {
            zo_file_setcurrentdirectory(zo_list_name(listing.dir, n));
            continue;
        }
        n -= listing.nbdir;
        if (n < listing.nbvol)
            zo_file_setcurrentvolume(zo_list_name(listing.vol, n));
        // no entry of that index: list again (the selector's input cannot answer one)
        if (zo_mouse_isinputclosed())
            break;
    }
    // The chosen name was copied into path before this, so the blocks can go.
    listing.release();
    zo_file_forceextension(path, extension);
    return 0;
}

// ---------------------------------------------------------------------------
// Colour selector

namespace
{

// The colour picker skin at twice its size; a plain window content of the same
// size when the skin is missing.
zo_tbitmap *zo_color_content()
{
    zo_tbitmap *skin = ptr_twinbox->colorpck;
    if (!skin)
        return zo_winbox_windowcreatebitmap("Select color", 349, 209, nullptr,
                                            zo_winbox_getcolor1(), zo_winbox_getcolor2(),
                                            zo_winbox_getcolor3());
    // Works on a copy because the skin in ptr_twinbox is shared and the steps below change the
    // picture in place.
    zo_tbitmap *picture = zo_bitmap_copy(skin);
    if (!picture)
        return nullptr;
    zo_bitmap_convert(picture, 16);
    zo_bitmap_crunch(picture, 0);
    zo_bitmap_changesize(picture, 2 * zo_bitmap_getsizex(picture), 2 * zo_bitmap_getsizey(picture));
    return picture;
}

} // namespace

void zo_winbox_selectcolor(int32_t *alpha, int32_t *red, int32_t *green, int32_t *blue)
{
    if (!zo_winbox_isinstalled())
        return;
    // As in the file selector, the hook comes before the null checks and sees the raw pointers.
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_selectcolorcb)) {
        zo_winbox_hookrunint(hook, alpha, red, green, blue);
        return;
    }
    if (!alpha || !red || !green || !blue)
        return;
    int32_t *value[4] = {alpha, red, green, blue};
    // Working values, starting from the caller's. The controls get the addresses of these and of
    // zero and top, which stay valid because the window is killed before the function returns.
    int32_t local[4] = {*alpha, *red, *green, *blue};
    int32_t zero = 0, top = 256;
    zo_twbwindow *window =
        zo_winbox_windowcreate("Select color", zo_color_content(), nullptr, 0, -1, -1);
    if (!window)
        return;
    static constexpr const char *scroller[4] = {"alpha0", "red0", "green0", "blue0"};
    static constexpr const char *input[4] = {"Alpha", "Red", "Green", "Blue"};
    // One row per channel, alpha first, at y = 135, 155, 175 and 195. The scroller gets both the
    // caller's variable and the local one, the number input only the local one.
    for (int32_t c = 0; c < 4; c++) {
        int32_t y = 135 + 20 * c;
        zo_winbox_windowcreatehscrollerressource(window, scroller[c], scroller[c], 215, y, &zero,
                                                 &top, 5, value[c], &local[c], 0);
        zo_winbox_windowcreateintinputressource(window, input[c], input[c], 300, y, 3, 0, 255,
                                                &local[c], 0);
    }
    zo_mouse_setleftbutton(2); // only a new press counts
    for (;;) {
        zo_winbox_windowdisplay(window);
        // The sample box shows the caller's red, green and blue, not the local values.
        zo_winbox_windowdrawbox(window, 368, 262, 28, 22, 255, *red, *green, *blue, 0, 255, 255,
                                255, 255);
        // Computed anew on each pass from the window's present position, so the test below follows
        // the window if it moves.
        int32_t cx = window->x + window->headsizex, cy = window->y + window->headsizey;
        int32_t mx = zo_mouse_getposx(), my = zo_mouse_getposy();
        // A press inside the excluded rectangle is left to the controls there. Elsewhere, on the
        // skin or outside the window, the pixel under the pointer sets red, green and blue while
        // alpha keeps its value.
        if (zo_mouse_getleftbutton() == 1 &&
            !(mx >= cx + 400 && mx <= cx + 698 && my >= cy + 254 && my <= cy + 418))
            zo_screen_getpixel(mx, my, &local[1], &local[2], &local[3]);
        zo_mouse_displaydynamic();
        int32_t px, py;
        if (zo_winbox_windowtestdynamic(window, &px, &py) == -1 || zo_mouse_isinputclosed())
            break;
    }
    zo_winbox_windowkill(window);
}
