// The window toolkit's script registration: one row list of its script functions in
// registration order, the text documents' functions at their place, then the text,
// window and memory editors.
#include <iterator>

#include "engine/data/zo_texteditor.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubwrap.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winboxdialog.h"
#include "engine/winbox/zo_winboxmenu.h"
#include "engine/winbox/zo_winboxres.h"
#include "engine/winbox/zo_winboxwindow.h"
#include "tools/desktop/zo_wbeditor.h"

// Publishes the window toolkit to the script language. Row lists name a native function and its
// argument kinds, and each list is expanded twice, first into wrappers and then into a
// registration table, so a function is added or dropped by editing one row. Small adapters stand
// in where the script's arguments differ from the toolkit's. One walker, eachscriptentry, joins
// the local tables with the text documents' table, and registering, counting and name lookup all
// run through it. That shared walk is what makes an index from 0 to count - 1 name the function
// registered at that place.
static const char winbox_scriptsource[] = "zo_winbox_script.cpp";

// ---------------------------------------------------------------------------
// Script forms whose arguments differ from the operation's.

// The line buffer needs 71 bytes; a missing buffer is refused like a null object.
static int32_t getconsollinechecked(int32_t index, char *buffer, int32_t *color)
{
    // The buffer has kind "b", not "o", so the null report made for toolkit objects does not cover
    // it and the test has to be here, before the toolkit is given the pointer.
    if (!buffer) {
        // Reports under this file's name and the line of this call, the same source name the
        // generated wrappers are given. The colour is then set because an "I" value goes back to
        // the script on refusal too, and it would otherwise carry whatever came in.
        zo_vubtools_error(winbox_scriptsource, __LINE__);
        *color = 0;
        // The refusal answers -1 without calling the toolkit, so index is not looked at in this
        // case.
        return -1;
    }
    // With a buffer present the toolkit's own result is passed back unchanged. Only the pointer
    // has been tested: the 71 bytes remain the caller's duty, as no length is passed along.
    return zo_winbox_getconsolline(index, buffer, color);
}

// Content coordinates; pixels outside the content are left alone.
static void windowdrawpixel(zo_twbwindow *window, int32_t px, int32_t py, int32_t a, int32_t r,
                            int32_t g, int32_t b, int32_t mode, int32_t fa, int32_t fr, int32_t fg,
                            int32_t fb)
{
    // The limits are half open: with a sizex of 200, px may run from 0 to 199, and 200 is dropped.
    // The test uses content coordinates, so it must come before the offset is added below. Nothing
    // is reported to the script when a pixel is dropped or the toolkit is not installed.
    if (!zo_winbox_isinstalled() || px < 0 || py < 0 || px >= window->sizex || py >= window->sizey)
        return;
    // Moves the content coordinate to the screen by adding the window position and the head size.
    // With x 100, headsizex 4 and px 10, the pixel lands in screen column 114.
    zo_screen_drawpixel(window->x + window->headsizex + px, window->y + window->headsizey + py, a,
                        r, g, b, mode, fa, fr, fg, fb);
}

// Takes its end points as floats, matching the four "f" kinds in its row, so fractions of a pixel
// reach the screen call.
static void windowdrawline(zo_twbwindow *window, float x1, float y1, float x2, float y2, int32_t a,
                           int32_t r, int32_t g, int32_t b, int32_t mode, int32_t fa, int32_t fr,
                           int32_t fg, int32_t fb)
{
    // The content origin is summed in integers and converted once, then shared by both end points,
    // so the line keeps its length and slope wherever the window stands. With x 100 and headsizex
    // 4, cx is 104 and an x1 of 2.5 becomes 106.5.
    float cx = (float)(window->x + window->headsizex), cy = (float)(window->y + window->headsizey);
    // Only the coordinates are changed; colour, mode and factors go through in the order received.
    zo_screen_drawline(cx + x1, cy + y1, cx + x2, cy + y2, a, r, g, b, mode, fa, fr, fg, fb);
}

// The script forms take four channel factors after the mode and ignore them.
static void windowdrawbitmapfactors(zo_twbwindow *window, int32_t px, int32_t py,
                                    zo_tbitmap *bitmap, int32_t mode, int32_t, int32_t, int32_t,
                                    int32_t)
{
    // Only the mode is handed on. The four unnamed parameters still have to stay, because the
    // row's kinds "oiipiiiii" hold one letter for each of the nine parameters.
    zo_winbox_windowdrawbitmap(window, px, py, bitmap, mode);
}

// The block form of the adapter above, with the same four ignored values at its end. Its thirteen
// parameters match the thirteen letters "oiiiiiipiiiii" of its row; a change to one needs the same
// change to the other.
static void windowdrawbitmapblockfactors(zo_twbwindow *window, int32_t px, int32_t py, int32_t sx,
                                         int32_t sy, int32_t w, int32_t h, zo_tbitmap *bitmap,
                                         int32_t mode, int32_t, int32_t, int32_t, int32_t)
{
    // Position, source values and size are passed on as received, with no offset added here,
    // unlike the pixel and line adapters, which work out screen coordinates themselves.
    zo_winbox_windowdrawbitmapblock(window, px, py, sx, sy, w, h, bitmap, mode);
}

// Screen position of the content's top-left pixel.
static int32_t windowgetuserposx(zo_twbwindow *window)
{
    // The same sum that windowdrawpixel and windowdrawline add to their x values, so a script can
    // turn a content column into a screen column: 100 + 4 gives 104 for content column 0.
    return window->x + window->headsizex;
}

// The vertical counterpart, built from y and headsizey. Both values are read at the time of the
// call, so a script that keeps the answer must ask again after the window moves.
static int32_t windowgetuserposy(zo_twbwindow *window)
{
    return window->y + window->headsizey;
}

// ---------------------------------------------------------------------------
// The rows: X(name after "zo_winbox_", native, argument kinds, result kind). "o" is a
// toolkit object (window, menu, tree list, progress box) or the script class of
// ginstall, reported through zo_vubtools_error when null; by-reference values ("I")
// are written back; "b" texts are the script's own buffers, edited in place.
// clang-format off
#define ZO_WINBOX_SCRIPT(X) \
    X(ginstall, zo_winbox_ginstall, "o", AUTO) \
    X(install, zo_winbox_install, "", AUTO) \
    X(uninstall, zo_winbox_uninstall, "", AUTO) \
    X(getcolor0, zo_winbox_getcolor0, "", AUTO) \
    X(getcolor1, zo_winbox_getcolor1, "", AUTO) \
    X(getcolor2, zo_winbox_getcolor2, "", AUTO) \
    X(getcolor3, zo_winbox_getcolor3, "", AUTO) \
    X(getcolor4, zo_winbox_getcolor4, "", AUTO) \
    X(insertfont, zo_winbox_insertfont, "piii", AUTO) \
    X(freefont, zo_winbox_freefont, "", AUTO) \
    X(getnamedfont, zo_winbox_getnamedfont, "t", AUTO) \
    X(getfontname, zo_winbox_getfontname, "i", AUTO) \
    X(replacefont, zo_winbox_replacefont, "piiii", AUTO) \
    X(getfontsizex, zo_winbox_getfontsizex, "i", AUTO) \
    X(getfontsizey, zo_winbox_getfontsizey, "i", AUTO) \
    X(getfonttype, zo_winbox_getfonttype, "i", AUTO) \
    X(getfontcellsize, zo_winbox_getfontcellsize, "ii", AUTO) \
    X(getfonttextsize, zo_winbox_getfonttextsize, "it", AUTO) \
    X(createicon, zo_winbox_createicon, "i", AUTO) \
    X(getsyntaxcolorfont, zo_winbox_getsyntaxcolorfont, "ti", AUTO) \
    X(printfont, zo_winbox_printfont, "tiiii", AUTO) \
    X(printfontextended, zo_winbox_printfontextended, "tiiiiiii", AUTO) \
    X(inputfont, zo_winbox_inputfont, "biiiiii", AUTO) \
    X(inputfontdynamic, zo_winbox_inputfontdynamic, "biiiiii", AUTO) \
    X(printpasswordfont, zo_winbox_printpasswordfont, "tiiii", AUTO) \
    X(inputpasswordfont, zo_winbox_inputpasswordfont, "biiiiii", AUTO) \
    X(createmenu, zo_winbox_createmenu, "", AUTO) \
    X(freemenu, zo_winbox_freemenu, "o", AUTO) \
    X(addmenu, zo_winbox_addmenu, "ott", AUTO) \
    X(getmenu, zo_winbox_getmenu, "ott", AUTO) \
    X(drawmenu, zo_winbox_drawmenu, "o", AUTO) \
    X(rollchildmenu, zo_winbox_rollchildmenu, "oipi", AUTO) \
    X(rollmenu, zo_winbox_rollmenu, "oiii", AUTO) \
    X(menu, zo_winbox_menu, "o", AUTO) \
    X(menudynamic, zo_winbox_menudynamic, "o", AUTO) \
    X(fileselect, zo_winbox_fileselect, "ttbii", AUTO) \
    X(system, zo_winbox_system, "", AUTO) \
    X(request, zo_winbox_request, "tii", AUTO) \
    X(installprogress, zo_winbox_installprogress, "ii", AUTO) \
    X(progress, zo_winbox_progress, "otii", AUTO) \
    X(uninstallprogress, zo_winbox_uninstallprogress, "o", AUTO) \
    X(screenselect, zo_winbox_screenselect, "ii", AUTO) \
    X(printconsol, zo_winbox_printconsol, "t", AUTO) \
    X(printcolorconsol, zo_winbox_printcolorconsol, "ti", AUTO) \
    X(printdirectconsol, zo_winbox_printdirectconsol, "ti", AUTO) \
    X(getconsolnbline, zo_winbox_getconsolnbline, "", AUTO) \
    X(getconsolline, getconsollinechecked, "ibI", AUTO) \
    X(consol, zo_winbox_consol, "ii", AUTO) \
    X(showconsol, zo_winbox_showconsol, "ii", AUTO) \
    X(showdirectconsol, zo_winbox_showdirectconsol, "", AUTO) \
    X(directconsol, zo_winbox_directconsol, "", AUTO) \
    X(addselect, zo_winbox_addselect, "iti", AUTO) \
    X(getnbselect, zo_winbox_getnbselect, "", AUTO) \
    X(getselect, zo_winbox_getselect, "iItI", AUTO) \
    X(select, zo_winbox_select, "tIbiii", AUTO) \
    X(listselect, zo_winbox_listselect, "Ibiii", AUTO) \
    X(freeselect, zo_winbox_freeselect, "", AUTO) \
    X(createtreeselect, zo_winbox_createtreeselect, "", AUTO) \
    X(addtreeselect, zo_winbox_addtreeselect, "oiti", AUTO) \
    X(getnbtreeselect, zo_winbox_getnbtreeselect, "o", AUTO) \
    X(gettreeselect, zo_winbox_gettreeselect, "oiItI", AUTO) \
    X(treeselect, zo_winbox_treeselect, "otIbii", AUTO) \
    X(closetreeselect, zo_winbox_closetreeselect, "o", AUTO) \
    X(field, zo_winbox_field, "ptpii", AUTO) \
    X(selectcolor, zo_winbox_selectcolor, "IIII", AUTO) \
    X(windowcreate, zo_winbox_windowcreate, "tppiii", AUTO) \
    X(windowdisplay, zo_winbox_windowdisplay, "o", AUTO) \
    X(windowrefresh, zo_winbox_windowrefresh, "o", AUTO) \
    X(windowtest, zo_winbox_windowtest, "oII", AUTO) \
    X(windowtestdynamic, zo_winbox_windowtestdynamic, "oII", AUTO) \
    X(windowgetpixel, zo_winbox_windowgetpixel, "oiiIII", AUTO) \
    X(windowdrawpixel, windowdrawpixel, "oiiiiiiiiiii", AUTO) \
    X(windowdrawline, windowdrawline, "offffiiiiiiiii", AUTO) \
    X(windowdrawbox, zo_winbox_windowdrawbox, "oiiiiiiiiiiiii", AUTO) \
    X(windowdrawbitmap, windowdrawbitmapfactors, "oiipiiiii", AUTO) \
    X(windowdrawbitmapblock, windowdrawbitmapblockfactors, "oiiiiiipiiiii", AUTO) \
    X(windowprint, zo_winbox_windowprint, "otiiii", AUTO) \
    X(windowinput, zo_winbox_windowinput, "obiiiiii", AUTO) \
    X(windowprintpassword, zo_winbox_windowprintpassword, "otiiii", AUTO) \
    X(windowinputpassword, zo_winbox_windowinputpassword, "obiiiiii", AUTO) \
    X(windowkill, zo_winbox_windowkill, "o", AUTO) \
    X(windowcreatebitmap, zo_winbox_windowcreatebitmap, "tiipiii", AUTO) \
    X(windowcreatetextressource, zo_winbox_windowcreatetextressource, "ottiii", AUTO) \
    X(windowcreatecheckboxressource, zo_winbox_windowcreatecheckboxressource, "ottiiiipi", AUTO) \
    X(windowcreateinvcheckboxressource, zo_winbox_windowcreateinvcheckboxressource, "ottiiiipi", AUTO) \
    X(windowcreatebuttonressource, zo_winbox_windowcreatebuttonressource, "ottpiiiii", AUTO) \
    X(windowcreateinvisiblebuttonressource, zo_winbox_windowcreateinvisiblebuttonressource, "ottpiiiii", AUTO) \
    X(windowcreateintinputressource, zo_winbox_windowcreateintinputressource, "ottiiiiipi", AUTO) \
    X(windowcreatecharinputressource, zo_winbox_windowcreatecharinputressource, "ottiiipi", AUTO) \
    X(windowcreatelineressource, zo_winbox_windowcreatelineressource, "ottiiii", AUTO) \
    X(windowcreatecolorressource, zo_winbox_windowcreatecolorressource, "ottiippppi", AUTO) \
    X(windowcreateboxressource, zo_winbox_windowcreateboxressource, "ottiiiii", AUTO) \
    X(windowcreateblackboxressource, zo_winbox_windowcreateblackboxressource, "ottiiiii", AUTO) \
    X(windowcreatewhiteboxressource, zo_winbox_windowcreatewhiteboxressource, "ottiiiii", AUTO) \
    X(windowcreategroupboxressource, zo_winbox_windowcreategroupboxressource, "ottiiiii", AUTO) \
    X(windowcreatehscrollerressource, zo_winbox_windowcreatehscrollerressource, "ottiippippi", AUTO) \
    X(windowcreatevscrollerressource, zo_winbox_windowcreatevscrollerressource, "ottiippippi", AUTO) \
    X(windowcreatesimplebuttonressource, zo_winbox_windowcreatesimplebuttonressource, "ottiiiii", AUTO) \
    X(windowcreatecharpasswordinputressource, zo_winbox_windowcreatecharpasswordinputressource, "ottiiipi", AUTO) \
    X(windowgetposxressource, zo_winbox_windowgetposxressource, "ot", AUTO) \
    X(windowgetposyressource, zo_winbox_windowgetposyressource, "ot", AUTO) \
    X(windowgetsizexressource, zo_winbox_windowgetsizexressource, "ot", AUTO) \
    X(windowgetsizeyressource, zo_winbox_windowgetsizeyressource, "ot", AUTO) \
    X(windowgetrealposxressource, zo_winbox_windowgetrealposxressource, "ot", AUTO) \
    X(windowgetrealposyressource, zo_winbox_windowgetrealposyressource, "ot", AUTO) \
    X(windowtestressource, zo_winbox_windowtestressource, "ot", AUTO) \
    X(windowgetposx, zo_winbox_windowgetposx, "o", AUTO) \
    X(windowgetposy, zo_winbox_windowgetposy, "o", AUTO) \
    X(windowsetpos, zo_winbox_windowsetpos, "oii", AUTO) \
    X(windowgetheadsizex, zo_winbox_windowgetheadsizex, "o", AUTO) \
    X(windowgetheadsizey, zo_winbox_windowgetheadsizey, "o", AUTO) \
    X(windowgetuserposx, windowgetuserposx, "o", AUTO) \
    X(windowgetuserposy, windowgetuserposy, "o", AUTO) \
    X(modify, zo_winbox_modify, "tIiiii", AUTO) \
    X(stringmodify, zo_winbox_stringmodify, "tbii", AUTO) \
    X(idmodify, zo_winbox_idmodify, "tIii", AUTO) \
    X(passwordmodify, zo_winbox_passwordmodify, "tbii", AUTO)
// clang-format on

#define ZO_VUBWRAP_DEFINE_winbox(name, fn, kinds, kind)                                            \
    ZO_VUBWRAP_DEFINE(winbox, winbox_scriptsource, name, fn, kinds)
// First expansion of the rows: the argument kinds go to the wrapper definitions, and the result
// kind is left out here. The table that follows expands the same rows again, this time using the
// result kind and putting "zo_winbox_" before the name. The definitions have to come first, since
// the table entries refer to them.
ZO_WINBOX_SCRIPT(ZO_VUBWRAP_DEFINE_winbox)

static const zo_tvubreg winbox_scripttable[] = {
#define ZO_VUBWRAP_ENTRY_winbox(name, fn, kinds, kind)                                             \
    ZO_VUBWRAP_ENTRY(winbox, "zo_winbox_", name, kind)
    ZO_WINBOX_SCRIPT(ZO_VUBWRAP_ENTRY_winbox)};

// The text editor's functions, which come after the text documents' (the tools'
// editor window and its declaration tree).
// clang-format off
#define ZO_WINBOX_TEXTEDITORSCRIPT(X) \
    X(texteditorcreatetreeselect, zo_winbox_texteditorcreatetreeselect, "p", AUTO) \
    X(texteditor, zo_winbox_texteditor, "tPiiiii", AUTO)
// clang-format on

ZO_WINBOX_TEXTEDITORSCRIPT(ZO_VUBWRAP_DEFINE_winbox)

static const zo_tvubreg winbox_texteditorscripttable[] = {
    ZO_WINBOX_TEXTEDITORSCRIPT(ZO_VUBWRAP_ENTRY_winbox)};

// The window and memory editors, which end the list; both answer 0.
static int32_t windoweditor()
{
    // The adapter exists to give the script a result: the editor is called as a plain statement
    // and the 0 is supplied here.
    zo_winbox_windoweditor();
    return 0;
}

// The address has kind "p" and is handed to the editor just as the script gave it, with no test in
// this adapter.
static int32_t memoryedit(void *address)
{
    zo_winbox_memoryedit(address);
    return 0;
}

// clang-format off
#define ZO_WINBOX_EDITORSCRIPT(X) \
    X(windoweditor, windoweditor, "", AUTO) \
    X(memoryedit, memoryedit, "p", AUTO)
// clang-format on

ZO_WINBOX_EDITORSCRIPT(ZO_VUBWRAP_DEFINE_winbox)

static const zo_tvubreg winbox_editorscripttable[] = {
    ZO_WINBOX_EDITORSCRIPT(ZO_VUBWRAP_ENTRY_winbox)};
#undef ZO_VUBWRAP_DEFINE_winbox
#undef ZO_VUBWRAP_ENTRY_winbox

// ---------------------------------------------------------------------------
// Registration in order: the rows above, the text documents' rows (kept by the text
// document module under the toolkit's names), the text editor's, then the window and
// memory editors'.

// Calls visit(entry) on each entry that has a function, in registration order, until
// it answers false.
template <typename F> static void eachscriptentry(F visit)
{
    // Pairs a table with its length, because the tables differ in size and one of them is known
    // only through a pointer and a count obtained at run time.
    struct part {
        const zo_tvubreg *table;
        size_t count;
    };
    // Starts at 0 so that the text documents' part is empty unless the call below fills in a
    // count.
    int32_t nbtexteditor = 0;
    // Asked for again on each walk rather than kept, so this file holds no copy of the other
    // module's table.
    const zo_tvubreg *texteditor = zo_winbox_texteditorscripttable(&nbtexteditor);
    // The order of these four parts fixes the index of each function. A row inserted in an early
    // table moves the functions after it up by one, which changes what
    // zo_winbox_getscriptfunctionname answers for their indexes. The count is cast to size_t, so
    // it must not be negative.
    const part parts[] = {{winbox_scripttable, std::size(winbox_scripttable)},
                          {texteditor, (size_t)nbtexteditor},
                          {winbox_texteditorscripttable, std::size(winbox_texteditorscripttable)},
                          {winbox_editorscripttable, std::size(winbox_editorscripttable)}};
    // Entries without a function are passed over before visit sees them, so they are neither
    // registered nor counted and take up no index. A part with count 0 is skipped without reading
    // its table. The return on a false answer leaves both loops at once, where a break would only
    // go on to the next part.
    for (const part &p : parts)
        for (size_t i = 0; i < p.count; i++)
            if (p.table[i].function && !visit(p.table[i]))
                return;
}

// Registers the functions with the given script class. It is itself the first row of the list, so
// scripts can call it as well, through a wrapper that reports a null class.
void zo_winbox_ginstall(zo_tvub *script)
{
    eachscriptentry([script](const zo_tvubreg &entry) {
        // Hands over one entry at a time as a table of length 1, since whole tables would bring
        // along the entries that the walk leaves out.
        zo_vub_registertable(script, &entry, 1);
        // Keeps the walk going to the end, whatever became of this entry.
        return true;
    });
}

// Counts by walking the tables instead of adding up their sizes, so the number agrees with what
// zo_winbox_ginstall registers even when a table has entries without a function.
int32_t zo_winbox_getnbscriptfunction()
{
    int32_t count = 0;
    eachscriptentry([&count](const zo_tvubreg &) {
        count++;
        return true;
    });
    return count;
}

// Finds a name by its place in registration order, starting at 0. An index equal to or above the
// count, or a negative one, answers null, so callers must be ready for that.
const char *zo_winbox_getscriptfunctionname(int32_t index)
{
    const char *name = nullptr;
    eachscriptentry([&](const zo_tvubreg &entry) {
        // The index is used as a countdown. Starting from 2, the first two entries see 2 and 1,
        // and the third sees 0 and gives its name. The decrement happens on each visited entry,
        // match or not.
        if (index-- == 0)
            name = entry.name;
        // Goes on while no name has been found and stops the walk at the match.
        return name == nullptr;
    });
    return name;
}
