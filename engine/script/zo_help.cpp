// Help-document writer: the module's state and styles, page counting and index
// entries, the plain-text document, and the element calls that write into every
// open document (the HTML half lives in zo_help_html.cpp).
#include "engine/script/zo_help.h"

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_vubline.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/winbox/zo_winbox.h"

// Every setter and element call works on this one record, which starts all zero. An open call sets
// a document's flag, and from then on each element call tests the two flags and writes its text
// form, its HTML form, both or neither. Output goes through a small buffer on the caller's stack
// that is begun and ended within one call, so nothing stays pending between elements. Titles also
// collect index entries carrying the current page; closing the text document writes them out,
// frees them and releases the handle.
static zo_thelp help_state;
zo_thelp *const ptr_thelp = &help_state;

// Turns a null string into an empty one, so the loops that walk the text up to its terminator need
// no null test of their own.
static const char *help_safe(const char *text)
{
    return text ? text : "";
}

// ---------------------------------------------------------------------------
// Shared helpers

void zo_help_outbegin(zo_thelpout *out, int32_t handle)
{
    out->handle = handle;
    out->n = 0;
}

// Writes what is pending and empties the buffer but keeps the handle, so it serves both as the
// final flush and as the mid-text flush of zo_help_outchar. A writer that skips it at the end
// loses its last characters.
void zo_help_outend(zo_thelpout *out)
{
    if (out->n > 0)
        zo_file_write(out->handle, out->buffer, out->n);
    out->n = 0;
}

void zo_help_outchar(zo_thelpout *out, int32_t c)
{
    // The flush comes before the store, so n never passes the buffer size: with 1024 characters
    // held, the 1025th first writes the block and then lands at position 0.
    if (out->n == (int32_t)sizeof(out->buffer))
        zo_help_outend(out);
    out->buffer[out->n++] = (char)c;
}

void zo_help_outtext(zo_thelpout *out, const char *text)
{
    for (const char *p = help_safe(text); *p; p++)
        zo_help_outchar(out, (unsigned char)*p);
}

// A count of zero or less writes nothing; help_texttitle relies on this for its zero margin.
void zo_help_outrepeat(zo_thelpout *out, int32_t c, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        zo_help_outchar(out, c);
}

void zo_help_outint(zo_thelpout *out, int32_t value)
{
    char number[ZO_STR_SIZE];
    zo_str_inttodec(number, value);
    zo_help_outtext(out, number);
}

// All four parts must match, so opaque black cannot be asked for as (255, 0, 0, 0). Black with
// another first value, such as (0, 0, 0, 0), is taken as a real colour.
int32_t zo_help_isabsent(const zo_thelpcolor *color)
{
    return color->a == 255 && color->r == 0 && color->g == 0 && color->b == 0;
}

void zo_help_countline(zo_thelpdocument *document)
{
    document->line++;
    // Lines run from 0 to 63, except that a document opens at 1: its 63rd counted line makes 64,
    // which wraps to 0 and starts page 2. The remainder is used instead of a reset because titles
    // add several lines at once and can leave the count beyond 64.
    if (document->line > ZO_HELP_PAGELINES - 1) {
        document->line %= ZO_HELP_PAGELINES;
        document->page++;
    }
}

// The layout is read back by the HTML half, which takes the level from a one-digit prefix and
// finds the end of the title by scanning back over the page number, its blank and the dots. A
// change here must be matched there.
void zo_help_addindex(zo_thelpdocument *document, const char *prefix, const char *title,
                      int32_t width)
{
    char entry[ZO_STR_SIZE];
    zo_str_copy(entry, prefix);
    zo_str_append(entry, title);
    zo_str_append(entry, " .");
    // The width covers prefix, title and dots but not the closing ". " and page. With prefix of
    // two blanks, title "Intro" and width 67, the entry holds 9 characters, gains 58 dots and ends
    // at 70 with page 1. A longer entry gets no padding.
    while (zo_str_getsize(entry) < width)
        zo_str_appendchar(entry, '.');
    zo_str_append(entry, ". ");
    zo_str_appenddec(entry, document->page);
    // Inserting at position nbindex appends, which keeps entries in writing order; the HTML
    // anchors use that position as their number. If no cell comes back, the entry is dropped.
    char *cell =
        (char *)zo_array_insertcelldebug(&document->nbindex, (void **)&document->index, ZO_STR_SIZE,
                                         document->nbindex, __FILE__, __LINE__);
    if (cell)
        zo_str_copy(cell, entry);
}

void zo_help_freeindex(zo_thelpdocument *document)
{
    zo_array_freedebug(&document->nbindex, (void **)&document->index, __FILE__, __LINE__);
    // Count and pointer are cleared together, so the next document starts its index from nothing.
    document->nbindex = 0;
    document->index = nullptr;
}

// Shows the console window once at its default place, without waiting (a plug-in
// in the toolkit's snapshot hook takes the window's place).
static void help_showconsol()
{
    zo_winbox_showconsol(-1, -1);
}

void zo_help_announce(const char *what, const char *name)
{
    char line[ZO_STR_SIZE];
    zo_str_copy(line, "Creating ");
    zo_str_append(line, what);
    zo_str_append(line, " document:\"");
    zo_str_append(line, help_safe(name));
    zo_str_append(line, "\"...");
    zo_winbox_printconsol(line);
    help_showconsol();
}

void zo_help_eachline(const char *name, void (*fn)(const char *line, void *user), void *user)
{
    int32_t size = zo_file_getsize(name);
    // A size of zero or less ends the call before the file is opened, and fn is never called.
    if (size <= 0)
        return;
    int32_t handle;
    zo_file_open(name, &handle, 1);
    if (handle < 0)
        return;
    // One buffer is reused for all lines, so fn must finish with its line before it returns.
    char line[ZO_STR_SIZE];
    int32_t position = 0;
    while (zo_vub_readrawline(handle, size, line, &position) == 0)
        fn(line, user);
    zo_file_close(handle);
}

// ---------------------------------------------------------------------------
// Flags and styles

static void help_setcolor(zo_thelpcolor *color, int32_t a, int32_t r, int32_t g, int32_t b)
{
    // The parts are stored without a range check. The HTML half adds them up as they are for a
    // style, so a green of 256 comes out as one step of red.
    color->a = a;
    color->r = r;
    color->g = g;
    color->b = b;
}

static void help_settag(zo_thelpstyle *style, const char *open, const char *close)
{
    zo_str_copy(style->open, open);
    zo_str_copy(style->close, close);
}

void zo_help_setflagcreateindex()
{
    // The flag is read only when the HTML document closes, so it may change while the document is
    // open. The text document writes its index regardless.
    ptr_thelp->flags |= ZO_HELP_CREATEINDEX;
}

void zo_help_resetflagcreateindex()
{
    ptr_thelp->flags &= ~ZO_HELP_CREATEINDEX;
}

void zo_help_setbackgroundcolor(int32_t a, int32_t r, int32_t g, int32_t b)
{
    help_setcolor(&ptr_thelp->background, a, r, g, b);
}

// The argument is pasted into both function names and also used as the member name, so it must be
// a zo_thelpstyle field of zo_thelp: titl0 yields zo_help_settitl0color and
// zo_help_settitl0htmltag.
#define ZO_HELP_STYLESETTERS(style)                                                                \
    void zo_help_set##style##color(int32_t a, int32_t r, int32_t g, int32_t b)                     \
    {                                                                                              \
        help_setcolor(&ptr_thelp->style.color, a, r, g, b);                                        \
    }                                                                                              \
    void zo_help_set##style##htmltag(const char *open, const char *close)                          \
    {                                                                                              \
        help_settag(&ptr_thelp->style, open, close);                                               \
    }
ZO_HELP_STYLESETTERS(print)
ZO_HELP_STYLESETTERS(titl0)
ZO_HELP_STYLESETTERS(titl1)
ZO_HELP_STYLESETTERS(titl2)
ZO_HELP_STYLESETTERS(titl3)
ZO_HELP_STYLESETTERS(index)
ZO_HELP_STYLESETTERS(comnt)
ZO_HELP_STYLESETTERS(codes)
ZO_HELP_STYLESETTERS(warng)
#undef ZO_HELP_STYLESETTERS

void zo_help_sethlinecolor(const char *picture, int32_t a, int32_t r, int32_t g, int32_t b)
{
    zo_str_copy(ptr_thelp->hlinepicture, picture);
    help_setcolor(&ptr_thelp->hline, a, r, g, b);
}

// ---------------------------------------------------------------------------
// The text document

static int32_t help_textisopen()
{
    return (ptr_thelp->flags & ZO_HELP_TEXTOPEN) != 0;
}

static int32_t help_htmlisopen()
{
    return (ptr_thelp->flags & ZO_HELP_HTMLOPEN) != 0;
}

static void help_textwrite(const char *text)
{
    zo_thelpout out;
    zo_help_outbegin(&out, ptr_thelp->text.handle);
    zo_help_outtext(&out, text);
    zo_help_outchar(&out, 10);
    zo_help_outend(&out);
}

void zo_help_textopen(const char *name)
{
    // a document still open is finished first, so its file and index are not lost
    if (help_textisopen())
        zo_help_textclose();
    zo_help_announce("text", name);
    zo_thelpdocument *d = &ptr_thelp->text;
    // written whole through a replacement: the old file stays until the close
    zo_file_openreplace(help_safe(name), &d->handle);
    ptr_thelp->flags |= ZO_HELP_TEXTOPEN;
    d->line = 1;
    d->page = 1;
    zo_help_freeindex(d);
}

void zo_help_textclose()
{
    if (!help_textisopen())
        return;
    zo_thelpdocument *d = &ptr_thelp->text;
    // The order matters: the index is written while its entries and the handle still exist, then
    // the entries are freed, and only then is the file closed.
    help_textwrite("==============");
    help_textwrite("Document index");
    help_textwrite("==============");
    for (int32_t i = 0; i < d->nbindex; i++)
        help_textwrite(d->index[i]);
    zo_help_freeindex(d);
    zo_file_close(d->handle);
    d->handle = -1;
    ptr_thelp->flags &= ~ZO_HELP_TEXTOPEN;
}

// Title lines: level 0 centred by 20 blanks between two "=" lines, level 1 the same
// without the blanks, level 2 underlined with "=", level 3 with "-".
static void help_texttitle(int32_t level, const char *text)
{
    zo_thelpdocument *d = &ptr_thelp->text;
    static const char *const indent[4] = {"  ", "    ", "      ", "        "};
    // The entry is added before the title's lines are counted, so it carries the page current at
    // the title's start. The indent counts towards the width of 67, which lines up the page
    // numbers of all levels as long as the titles fit.
    zo_help_addindex(d, indent[level], text, 67);

    const int32_t length = zo_str_getsize(text);
    const int32_t margin = level == 0 ? 20 : 0;
    zo_thelpout out;
    zo_help_outbegin(&out, d->handle);
    if (level <= 1) {
        zo_help_outrepeat(&out, ' ', margin);
        zo_help_outrepeat(&out, '=', length);
        zo_help_outchar(&out, 10);
    }
    zo_help_outrepeat(&out, ' ', margin);
    zo_help_outtext(&out, text);
    zo_help_outchar(&out, 10);
    zo_help_outrepeat(&out, ' ', margin);
    zo_help_outrepeat(&out, level == 3 ? '-' : '=', length);
    zo_help_outchar(&out, 10);
    zo_help_outend(&out);
    d->line += level <= 1 ? 3 : 2;
}

static void help_textline(const char *text)
{
    zo_help_countline(&ptr_thelp->text);
    zo_thelpout out;
    zo_help_outbegin(&out, ptr_thelp->text.handle);
    zo_help_outtext(&out, "    ");
    zo_help_outtext(&out, text);
    zo_help_outchar(&out, 10);
    zo_help_outend(&out);
}

// Callback for zo_help_eachline, with the same four-blank indent as help_textline. It leaves the
// line count and page as they are.
static void help_textifileline(const char *line, void *)
{
    zo_thelpout out;
    zo_help_outbegin(&out, ptr_thelp->text.handle);
    zo_help_outtext(&out, "    ");
    zo_help_outtext(&out, line);
    zo_help_outchar(&out, 10);
    zo_help_outend(&out);
}

// ---------------------------------------------------------------------------
// Elements: the text part first, then the HTML part.

static void help_title(int32_t level, const char *text, int32_t a, int32_t r, int32_t g, int32_t b)
{
    const zo_thelpcolor color = {a, r, g, b};
    // Done once here because both halves read the text directly: the text half measures it and the
    // HTML half walks it by pointer.
    text = help_safe(text);
    if (help_textisopen())
        help_texttitle(level, text);
    if (help_htmlisopen())
        zo_help_htmltitle(level, text, &color);
}

void zo_help_titl0(const char *text, int32_t a, int32_t r, int32_t g, int32_t b)
{
    help_title(0, text, a, r, g, b);
}

void zo_help_titl1(const char *text, int32_t a, int32_t r, int32_t g, int32_t b)
{
    help_title(1, text, a, r, g, b);
}

void zo_help_titl2(const char *text, int32_t a, int32_t r, int32_t g, int32_t b)
{
    help_title(2, text, a, r, g, b);
}

void zo_help_titl3(const char *text, int32_t a, int32_t r, int32_t g, int32_t b)
{
    help_title(3, text, a, r, g, b);
}

void zo_help_pictr(const char *name)
{
    name = help_safe(name);
    if (help_textisopen()) {
        zo_thelpout out;
        zo_help_outbegin(&out, ptr_thelp->text.handle);
        zo_help_outtext(&out, "[Picture=");
        zo_help_outtext(&out, name);
        zo_help_outtext(&out, "]\n");
        zo_help_outend(&out);
    }
    if (help_htmlisopen())
        zo_help_htmlpictr(name);
}

void zo_help_print(const char *text, int32_t a, int32_t r, int32_t g, int32_t b)
{
    const zo_thelpcolor color = {a, r, g, b};
    text = help_safe(text);
    if (help_textisopen())
        help_textline(text);
    if (help_htmlisopen())
        zo_help_htmlprint(text, &color);
}

void zo_help_codes(const char *text, int32_t a, int32_t r, int32_t g, int32_t b)
{
    const zo_thelpcolor color = {a, r, g, b};
    text = help_safe(text);
    if (help_textisopen())
        help_textline(text);
    if (help_htmlisopen())
        zo_help_htmlcodes(text, &color);
}

void zo_help_comnt(const char *text, int32_t a, int32_t r, int32_t g, int32_t b)
{
    const zo_thelpcolor color = {a, r, g, b};
    text = help_safe(text);
    if (help_textisopen())
        help_textline(text);
    // Comments and warnings share one HTML routine and differ only in the style handed over;
    // neither uses the highlighting mode.
    if (help_htmlisopen())
        zo_help_htmlcomment(&ptr_thelp->comnt, text, &color);
}

void zo_help_warng(const char *text, int32_t a, int32_t r, int32_t g, int32_t b)
{
    const zo_thelpcolor color = {a, r, g, b};
    text = help_safe(text);
    if (help_textisopen())
        help_textline(text);
    if (help_htmlisopen())
        zo_help_htmlcomment(&ptr_thelp->warng, text, &color);
}

void zo_help_hline(int32_t a, int32_t r, int32_t g, int32_t b)
{
    const zo_thelpcolor color = {a, r, g, b};
    if (help_textisopen()) {
        zo_thelpout out;
        zo_help_outbegin(&out, ptr_thelp->text.handle);
        zo_help_outrepeat(&out, '=', 254);
        zo_help_outchar(&out, 10);
        zo_help_outend(&out);
    }
    if (help_htmlisopen())
        zo_help_htmlhline(&color);
}

void zo_help_ifile(const char *name, int32_t a, int32_t r, int32_t g, int32_t b)
{
    const zo_thelpcolor color = {a, r, g, b};
    name = help_safe(name);
    // With both documents open the file is read twice, once by each half.
    if (help_textisopen())
        zo_help_eachline(name, &help_textifileline, nullptr);
    if (help_htmlisopen())
        zo_help_htmlifile(name, &color);
}

// The text goes into the HTML document as it stands, without escaping, so markup in it takes
// effect. The text document receives nothing.
void zo_help_phtml(const char *text)
{
    if (help_htmlisopen())
        zo_help_htmlphtml(help_safe(text));
}
