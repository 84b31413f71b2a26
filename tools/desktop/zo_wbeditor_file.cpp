// The window editor's resource file (.rsc): a banner, the description as key lines read
// back through the engine's line reader and field splitter, then the generated native
// and script source that builds the same window (written, never read).
#include <cstring>
#include <string>

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_vubline.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_wbeditor.h"

// Saves a zo_twbeditor description as text lines and loads it back. Saving goes through put(),
// which records a short write in the shared writer; zo_wbeditor_write sends its key lines there
// and hands putline to zo_wbeditor_source, so the generated code lands behind the description in
// the same file. Loading is one forward pass in which findkey moves a shared position and skips
// lines with another leading word. Writer and reader must therefore keep the same key order, since
// a key looked for out of turn uses up the rest of the file.
static const char wbeditorfile_source[] = "zo_wbeditor_file.cpp";

namespace
{

// A key line holds at most this many characters before its line feed, what the line
// reader gives back whole.
constexpr size_t kLineMax = ZO_STR_SIZE - 1;

// "/* " + fill + " */" with a comment centred in the width.
std::string banner(size_t width, const char *comment)
{
    // The six characters are the opening and closing marks with their spaces, so a width of 83
    // leaves 77 to fill.
    const size_t inner = width - 6;
    if (!comment)
        return "/* " + std::string(inner, '=') + " */";
    std::string text(comment);
    // The text must not be longer than inner, or the unsigned subtraction wraps. An odd remainder
    // goes to the right: 44 characters in 77 leave 33, split into 16 before and 17 after.
    const size_t left = (inner - text.size()) / 2;
    return "/* " + std::string(left, ' ') + text + std::string(inner - left - text.size(), ' ') +
           " */";
}

// Key line with a bare argument.
std::string numberline(const char *key, const char *value)
{
    return std::string(key) + "(" + value + ")";
}

// Converts to decimal and leaves the layout to the overload above, so both forms of a bare
// argument look the same to the reader.
std::string numberline(const char *key, int32_t value)
{
    char text[ZO_STR_SIZE];
    zo_str_inttodec(text, value);
    return numberline(key, text);
}

// Key line with a quoted text: a double quote inside is doubled (the splitter reads the
// pair as one); a value too long for the line is cut, keeping the closing `")`.
std::string textline(const char *key, const char *value)
{
    std::string line = std::string(key) + "(\"";
    // Two characters stay reserved for the closing quote and parenthesis, so even a cut line ends
    // as a complete field.
    const size_t budget = kLineMax - 2;
    for (const char *p = value; *p; p++) {
        // A quote counts as two and is added as a pair or not at all. With one character of budget
        // left it ends the text, because half a pair would read back as the end of the field. For
        // example, a"b is written as a""b between the outer quotes.
        const size_t add = *p == '"' ? 2 : 1;
        if (line.size() + add > budget)
            break;
        line.append(add, *p);
    }
    return line + "\")";
}

// State of one save, shared by the key lines and the generated source. Once failed is set nothing
// clears it, so a single check after the last line covers the whole file.
struct writer {
    int32_t handle;
    bool failed;
};

void put(writer &w, const std::string &line)
{
    const std::string text = line + "\n";
    // A count other than the full length, line feed included, marks the save as failed. Later
    // lines are still tried, and zo_wbeditor_write reports the result once at the end.
    if (zo_file_write(w.handle, text.data(), (int32_t)text.size()) != (int32_t)text.size())
        w.failed = true;
}

// Adapter for the callback of zo_wbeditor_source; context must point to a live writer.
void putline(void *context, const char *text)
{
    put(*(writer *)context, text);
}

// Toolkit function of a type, "" above 16.
const char *functionof(int32_t type)
{
    // Indexed by type code, so the order must follow the editor's type enum. Each name must also
    // begin with the ten characters "zo_winbox_", which the script section strips by offset.
    static const char *const kFunctions[ZO_WBEDITOR_NBTYPE] = {
        "zo_winbox_windowcreatetextressource",
        "zo_winbox_windowcreatecheckboxressource",
        "zo_winbox_windowcreateinvcheckboxressource",
        "zo_winbox_windowcreatebuttonressource",
        "zo_winbox_windowcreateinvisiblebuttonressource",
        "zo_winbox_windowcreateintinputressource",
        "zo_winbox_windowcreatecharinputressource",
        "zo_winbox_windowcreatelineressource",
        "zo_winbox_windowcreatecolorressource",
        "zo_winbox_windowcreateboxressource",
        "zo_winbox_windowcreateblackboxressource",
        "zo_winbox_windowcreatewhiteboxressource",
        "zo_winbox_windowcreategroupboxressource",
        "zo_winbox_windowcreatehscrollerressource",
        "zo_winbox_windowcreatevscrollerressource",
        "zo_winbox_windowcreatesimplebuttonressource",
        "zo_winbox_windowcreatecharpasswordinputressource"};
    return type >= 0 && type < ZO_WBEDITOR_NBTYPE ? kFunctions[type] : "";
}

// Arguments of a resource after window, name and text; -1 stands for x, -2 for y.
constexpr int8_t X = -1, Y = -2, END = -3;
// One row per type code, in enum order. The markers are negative so that they cannot collide with
// property indices, which start at 0. The scroller rows fill the width exactly, with eight
// arguments and END; a longer row needs a wider array. A row without END would be padded with
// zeros, which mean ZO_WBP_NAME, and argsof would run past it.
const int8_t kArgs[ZO_WBEDITOR_NBTYPE][9] = {
    {X, Y, ZO_WBP_SHORTCUT, END},
    {X, Y, ZO_WBP_MASK, ZO_WBP_COMP, ZO_WBP_LONG, ZO_WBP_SHORTCUT, END},
    {X, Y, ZO_WBP_MASK, ZO_WBP_COMP, ZO_WBP_LONG, ZO_WBP_SHORTCUT, END},
    {ZO_WBP_BITMAP, X, Y, ZO_WBP_SIZEX, ZO_WBP_SIZEY, ZO_WBP_SHORTCUT, END},
    {ZO_WBP_BITMAP, X, Y, ZO_WBP_SIZEX, ZO_WBP_SIZEY, ZO_WBP_SHORTCUT, END},
    {X, Y, ZO_WBP_SIZEX, ZO_WBP_MIN, ZO_WBP_MAX, ZO_WBP_LONG, ZO_WBP_SHORTCUT, END},
    {X, Y, ZO_WBP_SIZEX, ZO_WBP_CHAR, ZO_WBP_SHORTCUT, END},
    {X, Y, ZO_WBP_SIZEX, ZO_WBP_SHORTCUT, END},
    {X, Y, ZO_WBP_ALPHA, ZO_WBP_RED, ZO_WBP_GREEN, ZO_WBP_BLUE, ZO_WBP_SHORTCUT, END},
    {X, Y, ZO_WBP_SIZEX, ZO_WBP_SIZEY, ZO_WBP_SHORTCUT, END},
    {X, Y, ZO_WBP_SIZEX, ZO_WBP_SIZEY, ZO_WBP_SHORTCUT, END},
    {X, Y, ZO_WBP_SIZEX, ZO_WBP_SIZEY, ZO_WBP_SHORTCUT, END},
    {X, Y, ZO_WBP_SIZEX, ZO_WBP_SIZEY, ZO_WBP_SHORTCUT, END},
    {X, Y, ZO_WBP_PTRMIN, ZO_WBP_PTRMAX, ZO_WBP_COMP, ZO_WBP_LONG, ZO_WBP_INERTIA, ZO_WBP_SHORTCUT,
     END},
    {X, Y, ZO_WBP_PTRMIN, ZO_WBP_PTRMAX, ZO_WBP_COMP, ZO_WBP_LONG, ZO_WBP_INERTIA, ZO_WBP_SHORTCUT,
     END},
    {X, Y, ZO_WBP_SIZEX, ZO_WBP_SIZEY, ZO_WBP_SHORTCUT, END},
    {X, Y, ZO_WBP_SIZEX, ZO_WBP_CHAR, ZO_WBP_SHORTCUT, END},
};

// Joins the arguments of a resource in the order of its kArgs row. The type is used as an index
// unchecked, so callers must first rule out codes outside 0 to 16.
std::string argsof(const zo_twbeditorressource &r)
{
    std::string out;
    for (const int8_t *a = kArgs[r.type]; *a != END; a++) {
        if (!out.empty())
            out += ",";
        // Positions come from the record as numbers, while properties are copied as typed, so a
        // variable name or an expression reaches the generated call unchanged. A line resource at
        // 4, 6 with size "100" and shortcut "0" gives 4,6,100,0.
        out += *a == X ? std::to_string(r.x) : *a == Y ? std::to_string(r.y) : r.property[*a];
    }
    return out;
}

// "zo_wbwindow_flagnone" for 0 and for flags without any of the three bits.
std::string flagsof(int32_t flag)
{
    static const char *const kNames[] = {"zo_wbwindow_flagnoheader", "zo_wbwindow_flaglockposx",
                                         "zo_wbwindow_flaglockposy"};
    std::string out;
    // The index in kNames is the bit number. A flag of 5 has bits 0 and 2 and gives
    // zo_wbwindow_flagnoheader|zo_wbwindow_flaglockposy; higher bits are ignored.
    for (int32_t b = 0; b < 3; b++)
        if (flag & (1 << b))
            out += std::string(kNames[b]) + "|";
    if (out.empty())
        return "zo_wbwindow_flagnone";
    // Each name was added with a bar behind it, so the last bar has to go.
    out.pop_back();
    return out;
}

// Reads lines until one whose leading word is key; its first argument into value.
// false at the end of the file.
bool findkey(int32_t handle, int32_t size, int32_t *position, const char *key, char *value)
{
    // Separate buffers keep the line intact while its leading word is extracted, because the same
    // line is split again for the argument.
    char line[ZO_STR_SIZE], word[ZO_STR_SIZE];
    // The position moves past every line read, matching or not. After a failed search it stands at
    // the end of the file, and any later search fails too.
    while (zo_vub_readline(handle, size, line, position) == 0) {
        if (zo_vub_getfield(word, line, 0) < 0 || zo_str_cmpcase(word, key) != 0)
            continue;
        // A key without an argument still counts as found and yields an empty text, so value never
        // keeps the answer of an earlier key.
        if (zo_vub_getfield(value, line, 1) < 0)
            value[0] = 0;
        return true;
    }
    return false;
}

// Both bounds are inclusive, and lo must not exceed hi.
int32_t clampint(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

} // namespace

void zo_wbeditor_source(const zo_twbeditor *e, void (*line)(void *context, const char *text),
                        void *context)
{
    const std::string win = e->ptrwindowname, menu = e->menuname, bmp = e->bitmapname;
    const std::string title = e->windowname;
    // Without a menu name the generated calls pass 0, and the menu declaration is left out in both
    // sections.
    const std::string menuarg = menu.empty() ? "0" : menu;
    const std::string sx = std::to_string(e->sizex), sy = std::to_string(e->sizey);
    const std::string flags = flagsof(e->flag);
    // The text passed to the callback lives only for the duration of the call, so a callback that
    // keeps lines must copy them.
    auto out = [&](const std::string &text) { line(context, text.c_str()); };

    out(banner(83, nullptr));
    out(banner(83, "Native source generated by the window editor"));
    out(banner(83, nullptr));
    out("");
    out("  zo_twbwindow *" + win + ";");
    if (!menu.empty())
        out("  zo_twinboxmenu *" + menu + ";");
    out("  zo_tbitmap *" + bmp + ";");
    out("  zo_int x,y;");
    out("");
    out("  " + bmp + "=zo_winbox_windowcreatebitmap(\"" + title + "\"," + sx + "," + sy + "," +
        menuarg + ",zo_winbox_getcolor1(),zo_winbox_getcolor2(),zo_winbox_getcolor3());");
    out("  " + win + "=zo_winbox_windowcreate(\"" + title + "\"," + bmp + "," + menuarg + "," +
        flags + ",-1,-1);");
    out("");
    for (int32_t i = 0; i < e->nbressource; i++) {
        const zo_twbeditorressource &r = e->ressource[i];
        // Codes from a file can lie outside the tables. Such a resource gets no creation call, and
        // this test is what keeps argsof within kArgs.
        if (r.type < 0 || r.type >= ZO_WBEDITOR_NBTYPE)
            continue;
        out("  " + std::string(functionof(r.type)) + "(" + win + ",\"" + r.property[ZO_WBP_NAME] +
            "\",\"" + r.property[ZO_WBP_TEXT] + "\"," + argsof(r) + ");");
    }
    out("");
    out("  x=-1;");
    out("  y=-1;");
    out("  do");
    out("  {");
    out("    zo_keyboard_inkey();");
    for (int32_t i = 0; i < e->nbressource; i++) {
        out("    if(zo_winbox_windowtestressource(" + win + ",\"" +
            e->ressource[i].property[ZO_WBP_NAME] + "\")!=0)");
        out("    {");
        out("    }");
    }
    out("    zo_winbox_windowdisplay(" + win + ");");
    out("  }while(zo_winbox_windowtest(" + win + ",&x,&y)!=-1);");
    out("");
    out("  zo_winbox_windowkill(" + win + ");");
    out("");

    out(banner(85, nullptr));
    out(banner(85, "Script source generated by the window editor"));
    out(banner(85, nullptr));
    out("");
    out("  dim " + win + ",zo_twbwindow:useclass " + win + ",zo_winbox");
    if (!menu.empty())
        out("  dim " + menu + ",zo_twinboxmenu");
    out("  dim " + bmp + ",zo_tbitmap");
    out("  dim x");
    out("  dim y,int");
    out("");
    out("  " + bmp + "=zo_winbox::windowcreatebitmap(string::\"" + title + "\"," + sx + "," + sy +
        "," + menuarg + ",zo_winbox::getcolor1(),zo_winbox::getcolor2(),zo_winbox::getcolor3())");
    out("  " + win + "=zo_winbox::windowcreate(string::\"" + title + "\"," + bmp + "," + menuarg +
        "," + flags + ",-1,-1)");
    out("");
    for (int32_t i = 0; i < e->nbressource; i++) {
        const zo_twbeditorressource &r = e->ressource[i];
        if (r.type < 0 || r.type >= ZO_WBEDITOR_NBTYPE)
            continue;
        // Adding 10 skips "zo_winbox_", so zo_winbox_windowcreatetextressource becomes the method
        // windowcreatetextressource called on the window. The range test above matters here too:
        // the offset would point past the end of the empty string given for an unknown type.
        out("  " + win + "->" + (functionof(r.type) + 10) + "(string::\"" +
            r.property[ZO_WBP_NAME] + "\",string::\"" + r.property[ZO_WBP_TEXT] + "\"," +
            argsof(r) + ")");
    }
    out("");
    out("  x=-1");
    out("  y=-1");
    out("  do");
    out("    zo_keyboard::inkey()");
    for (int32_t i = 0; i < e->nbressource; i++) {
        out("    if(" + win + "->windowtestressource(string::\"" +
            e->ressource[i].property[ZO_WBP_NAME] + "\"),!=,0)");
        out("    endif");
    }
    out("    " + win + "->windowdisplay()");
    out("  loopwhile(" + win + "->windowtest(x,y),!=,-1)");
    out("");
    out("  " + win + "->windowkill()");
}

int32_t zo_wbeditor_write(const zo_twbeditor *e, const char *filename)
{
    // The handle starts at -1 so that an open that leaves it alone is seen as a failure by the
    // test below.
    writer w{-1, false};
    zo_file_openreplace(filename, &w.handle);
    if (w.handle < 0) {
        std::string message =
            std::string("zo_wbeditor_write() error: [") + filename + "] not written!";
        zo_winbox_printcolorconsol(message.c_str(), 0x8000);
        return -1;
    }
    put(w, banner(109, nullptr));
    put(w, banner(109, "Window toolkit resource file generated by the window editor"));
    put(w, banner(109, nullptr));
    put(w, "");
    char version[ZO_STR_SIZE];
    zo_str_inttohex(version, zo_orvandel_getversion());
    put(w, numberline("wbeditor_start", version));
    put(w, numberline("wbeditor_sizex", e->sizex));
    put(w, numberline("wbeditor_sizey", e->sizey));
    put(w, numberline("wbeditor_flag", e->flag));
    put(w, textline("wbeditor_windowname", e->windowname));
    put(w, textline("wbeditor_ptrwindowname", e->ptrwindowname));
    put(w, textline("wbeditor_menuname", e->menuname));
    put(w, textline("wbeditor_bitmapname", e->bitmapname));
    // This count must match the number of blocks that follow, because the reader sizes its array
    // from it before reading any of them.
    put(w, numberline("wbeditor_nbresource", e->nbressource));
    put(w, "");
    for (int32_t i = 0; i < e->nbressource; i++) {
        const zo_twbeditorressource &r = e->ressource[i];
        // The type is written without a range check, so a code the editor does not know survives
        // loading and saving.
        put(w, numberline("wbeditor_resourcetype", r.type));
        put(w, numberline("wbeditor_resourceposx", r.x));
        put(w, numberline("wbeditor_resourceposy", r.y));
        // The loop follows the property enum, and the reader asks for the keys in the same order.
        // A property added to the enum changes the format: a file without its key stops the
        // reading inside the first resource.
        for (int32_t p = 0; p < ZO_WBP_NBPROPERTY; p++)
            put(w, textline(zo_wbeditor_propertykey(p), r.property[p]));
        put(w, "");
    }
    // The reader never looks for this key. It stops after the last counted resource, so in a
    // complete file it does not get as far as the generated source below.
    put(w, "wbeditor_end()");
    put(w, "");
    zo_wbeditor_source(e, putline, &w);
    zo_file_close(w.handle);
    // Tested after the close, so both a short write noted by put() and an error still set in
    // zo_file_error then turn the save into a failure.
    if (w.failed || zo_file_error != 0) {
        std::string message =
            std::string("zo_wbeditor_write() error: [") + filename + "] not written!";
        zo_winbox_printcolorconsol(message.c_str(), 0x8000);
        return -1;
    }
    return 0;
}

void zo_wbeditor_read(zo_twbeditor *e, const char *filename)
{
    // The old resources go before the file is even looked at, so a load that fails leaves none.
    // Size, flag and names keep their former values until their keys are read.
    zo_array_freedebug(&e->nbressource, (void **)&e->ressource, wbeditorfile_source, __LINE__);
    const int32_t size = zo_file_getsize(filename);
    if (size <= 0)
        return;
    int32_t handle = -1;
    zo_file_open(filename, &handle, 1);
    if (handle < 0)
        return;
    // Shared by every search below, which makes the reading a single pass from the top.
    int32_t position = 0;
    char value[ZO_STR_SIZE];
    int32_t version = 0;
    auto key = [&](const char *name) { return findkey(handle, size, &position, name, value); };
    // The destination is written only when the key was found, so a missing line leaves the former
    // text in place.
    auto text = [&](const char *name, char *into) {
        if (!key(name))
            return false;
        zo_str_copy(into, value);
        return true;
    };
    // the reading stops at the first key missing; what came before it stays
    [&] {
        // Each return in this block leaves only the lambda, so the close and the position clamp
        // after it run however far the reading came.
        if (!key("wbeditor_start"))
            return;
        version = zo_str_dectoint(value);
        if (!key("wbeditor_sizex"))
            return;
        // Out-of-range sizes are pulled to the nearest limit instead of refused: 5000 becomes 1024
        // and 0 becomes 16. The positions are later clamped against this result.
        e->sizex = clampint(zo_str_dectoint(value), ZO_WBEDITOR_MINSIZEX, ZO_WBEDITOR_MAXSIZE);
        if (!key("wbeditor_sizey"))
            return;
        e->sizey = clampint(zo_str_dectoint(value), ZO_WBEDITOR_MINSIZEY, ZO_WBEDITOR_MAXSIZE);
        if (version >= ZO_WBEDITOR_FLAGVERSION) {
            if (!key("wbeditor_flag"))
                return;
            e->flag = zo_str_dectoint(value);
        } else {
            // Searching for a flag line that is not there would run to the end of the file and
            // leave nothing for the keys after it, so this branch sets 0 without a search.
            e->flag = 0;
        }
        // The chain stops at the first missing key, and its order must be that of the written
        // lines.
        if (!text("wbeditor_windowname", e->windowname) ||
            !text("wbeditor_ptrwindowname", e->ptrwindowname) ||
            !text("wbeditor_menuname", e->menuname) ||
            !text("wbeditor_bitmapname", e->bitmapname) || !key("wbeditor_nbresource"))
            return;
        const int32_t n = zo_str_dectoint(value);
        if (n <= 0)
            return;
        // Checked before any memory is asked for, since the count is whatever the file says. 4096
        // is still accepted; 4097 prints the message and leaves the window values read so far with
        // no resources.
        if (n > ZO_WBEDITOR_MAXRESOURCE) {
            std::string message =
                std::string("zo_wbeditor_read() error: [") + filename + "] too many resources!";
            zo_winbox_printcolorconsol(message.c_str(), 0x8000);
            return;
        }
        // The estimate uses the array's capacity for n, not n itself, because the growable array
        // may reserve more than it holds. It is formed in 64 bits because a record carries 19
        // full-size texts.
        const int64_t bytes = (int64_t)zo_array_capacity(n) * sizeof(zo_twbeditorressource);
        if (!zo_lowmem_canload("zo_wbeditor_read", filename, bytes))
            return;
        zo_array_createdebug(&e->nbressource, (void **)&e->ressource,
                             (int32_t)sizeof(zo_twbeditorressource), n, wbeditorfile_source,
                             __LINE__);
        for (int32_t i = 0; i < e->nbressource; i++) {
            zo_twbeditorressource &r = e->ressource[i];
            if (!key("wbeditor_resourcetype"))
                return;
            // Taken as it stands, even outside 0 to 16, so code that uses the type as an index
            // must check it first.
            r.type = zo_str_dectoint(value);
            if (!key("wbeditor_resourceposx"))
                return;
            r.x = zo_str_dectoint(value);
            if (!key("wbeditor_resourceposy"))
                return;
            r.y = zo_str_dectoint(value);
            for (int32_t p = 0; p < ZO_WBP_NBPROPERTY; p++)
                if (!text(zo_wbeditor_propertykey(p), r.property[p]))
                    return;
        }
    }();
    zo_file_close(handle);
    // a file cannot place a resource outside the window it describes
    for (int32_t i = 0; i < e->nbressource; i++) {
        // Done after the reading, so it also covers resources from a file that stopped early. The
        // far edge itself is allowed: with a width of 200, an x of 250 becomes 200 and -4 becomes
        // 0.
        e->ressource[i].x = clampint(e->ressource[i].x, 0, e->sizex);
        e->ressource[i].y = clampint(e->ressource[i].y, 0, e->sizey);
    }
}
