// The script text editor's editing core: positions and clamps, the key queue, the
// keys, and the block and clipboard operations on the document's 512-byte lines.
#include "tools/desktop/zo_texted.h"

#include <cstring>

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_keyboard.h"
#include "engine/winbox/zo_winbox.h"

// Edits a script document held as fixed 512-byte line cells, one key at a time. zo_texted_next
// hands out keys from the queue or the keyboard, and zo_texted_key turns one into a text change, a
// cursor move or, for function keys, a menu command, then clamps the positions. Cursor, scroll
// position and clipboard live in ptr_twinbox and so outlast one zo_ttexted, while anchor, queue
// and options belong to it. A block is whatever lies between the anchor and the current cursor.
// zo_texted_begin must come first, and zo_texted_end last because it frees the queue.
static const char texted_source[] = "zo_texted.cpp";

// ---------------------------------------------------------------------------
// Lines

static int32_t nblines(zo_ttexted *e)
{
    return e->document->nbline;
}

static char *text(zo_ttexted *e, int32_t i)
{
    return e->document->line + (intptr_t)i * ZO_TEXTEDITOR_LINESIZE;
}

static int32_t length(zo_ttexted *e, int32_t i)
{
    // The bound makes a cell without a terminator count as 511 characters instead of running on
    // into the next line's cell.
    return (int32_t)strnlen(text(e, i), ZO_TEXTED_LINEMAX);
}

static zo_ttexteditorentry &entry(zo_ttexted *e, int32_t i)
{
    return e->document->entry[i];
}

// Replaces line i's text (cut to 511 characters) and entry.
static void setline(zo_ttexted *e, int32_t i, const char *t, int32_t attribute, int32_t picture)
{
    zo_winbox_texteditorsetline(e->document, t, attribute, picture, i);
}

static void settext(zo_ttexted *e, int32_t i, const char *t)
{
    // Hands the line's present colour and picture back with the new text, since a line is set with
    // all three together.
    setline(e, i, t, entry(e, i).attribute, entry(e, i).picture);
}

// a, then b from its start, in one 512-byte buffer: at most 511 characters.
static void join(char *out, const char *a, int32_t na, const char *b)
{
    int32_t n = 0;
    // na may lie past the end of a's text only if the caller accepts the bytes found there: this
    // loop counts and does not look for a terminator, whereas the second one stops at b's.
    for (; n < na && n < ZO_TEXTED_LINEMAX; n++)
        out[n] = a[n];
    for (int32_t i = 0; n < ZO_TEXTED_LINEMAX && b[i]; i++)
        out[n++] = b[i];
    out[n] = 0;
}

static bool readonly(zo_ttexted *e)
{
    return (e->options & (ZO_TEXTED_READONLY | ZO_TEXTED_LISTMODE)) != 0;
}

// ---------------------------------------------------------------------------
// Positions

int32_t *zo_texted_cursorcolumn()
{
    return &ptr_twinbox->texteditorstartupcursor[0];
}

int32_t *zo_texted_cursorline()
{
    return &ptr_twinbox->texteditorstartupcursor[1];
}

int32_t *zo_texted_firstcolumn()
{
    return &ptr_twinbox->texteditorscroll[0];
}

int32_t *zo_texted_firstline()
{
    return &ptr_twinbox->texteditorscroll[1];
}

static int32_t clampint(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

void zo_texted_begin(zo_ttexted *e, zo_ttexteditor *document, int32_t w, int32_t h, int32_t options)
{
    // Clears the queue pointer as well, so a record that was used before has to go through
    // zo_texted_end first or its queue memory is lost.
    std::memset(e, 0, sizeof *e);
    e->document = document;
    zo_winbox_texteditorcrunch(document, 0);
    e->w = w;
    e->h = h;
    e->options = options;
    if (options & ZO_TEXTED_LISTMODE)
        e->options |= ZO_TEXTED_READONLY;
    e->insert = 1;
    // -1 marks the absence of a block; 0 would be a valid anchor on the first line, which is why
    // the memset is not enough here.
    e->anchorline = e->anchorcolumn = -1;
    // The cursor is kept from the previous call, so the targets start on it and nothing glides at
    // opening.
    e->targetcolumn = *zo_texted_cursorcolumn();
    e->targetline = *zo_texted_cursorline();
}

void zo_texted_end(zo_ttexted *e)
{
    zo_array_freedebug(&e->nbqueue, (void **)&e->queue, texted_source, __LINE__);
    e->queuefirst = 0;
}

// Restores the position rules after an edit or a move, so key handlers may leave the cursor
// outside the document. The order matters: the line is fixed first because its length bounds the
// column, and both then bound the scroll position.
void zo_texted_clamp(zo_ttexted *e)
{
    if (nblines(e) == 0)
        zo_winbox_texteditorinsertline(e->document, "", -1, -1, -1);
    int32_t &line = *zo_texted_cursorline(), &column = *zo_texted_cursorcolumn();
    int32_t &firstline = *zo_texted_firstline(), &firstcolumn = *zo_texted_firstcolumn();
    line = clampint(line, 0, nblines(e) - 1);
    const int32_t n = length(e, line);
    column = clampint(column, 0, n);
    // When the view starts beyond the end of the line it is pulled back to two characters before
    // that end: with 10 characters and a first column of 40 it becomes 8, and with 1 character it
    // becomes 0.
    auto lengthrule = [&] {
        if (firstcolumn > n)
            firstcolumn = n - 2 < 0 ? 0 : n - 2;
    };
    lengthrule();
    firstline = clampint(firstline, line - e->h + 1, line);
    if (firstline < 0)
        firstline = 0;
    firstcolumn = clampint(firstcolumn, column - e->w, column);
    if (firstcolumn < 0)
        firstcolumn = 0;
    lengthrule();
    // the scrollers glide the cursor to a target inside the document
    e->targetline = clampint(e->targetline, 0, nblines(e) - 1);
    e->targetcolumn = clampint(e->targetcolumn, 0, length(e, e->targetline));
    e->vmin = 0;
    e->vmax = nblines(e);
    // The cursor may stand after the last character, so a line of n characters has n + 1 columns,
    // 0 to n.
    e->hmax = n + 1;
}

void zo_texted_status(zo_ttexted *e, char *t)
{
    zo_str_copy(t, "Line: ");
    zo_str_appenddec(t, *zo_texted_cursorline() + 1);
    zo_str_append(t, " Col: ");
    zo_str_appenddec(t, *zo_texted_cursorcolumn() + 1);
    zo_str_append(t, e->insert ? " INS" : " OVR");
}

// ---------------------------------------------------------------------------
// Key queue

void zo_texted_queue(zo_ttexted *e, int32_t key)
{
    // Storage is released once every entry has been read; until then the read entries stay in
    // front of queuefirst and new ones are added behind them.
    if (e->queuefirst > 0 && e->queuefirst == e->nbqueue) {
        zo_array_freedebug(&e->nbqueue, (void **)&e->queue, texted_source, __LINE__);
        e->queuefirst = 0;
    }
    zo_array_insertcelldebug(&e->nbqueue, (void **)&e->queue, (int32_t)sizeof(int32_t), e->nbqueue,
                             texted_source, __LINE__);
    // Guards against a failed insertion that leaves no array; the key is then dropped.
    if (e->queue)
        e->queue[e->nbqueue - 1] = key;
}

// The three entries belong together. Column and line are stored raw, so zo_texted_next has to take
// them as a pair, or they would be read as key codes.
void zo_texted_queuecursor(zo_ttexted *e, int32_t column, int32_t line)
{
    zo_texted_queue(e, ZO_TEXTED_SETCURSOR);
    zo_texted_queue(e, column);
    zo_texted_queue(e, line);
}

void zo_texted_queuetext(zo_ttexted *e, const char *t)
{
    // The cast keeps characters above 127 from becoming negative key values. At most 512
    // characters are queued from one text.
    for (int32_t i = 0; t[i] && i < ZO_TEXTED_LINEMAX + 1; i++)
        zo_texted_queue(e, (unsigned char)t[i]);
}

int32_t zo_texted_queueempty(zo_ttexted *e)
{
    return e->queuefirst >= e->nbqueue;
}

// Cursor entries are carried out on the way to the next real key, so a queued key acts at the
// position queued before it. The marker 65536 cannot collide with a queued character, which is at
// most 255.
int32_t zo_texted_next(zo_ttexted *e, int32_t fromkeyboard)
{
    while (e->queuefirst < e->nbqueue) {
        int32_t key = e->queue[e->queuefirst++];
        if (key != ZO_TEXTED_SETCURSOR)
            return key;
        // a cursor entry without both values left is dropped
        if (e->nbqueue - e->queuefirst < 2) {
            e->queuefirst = e->nbqueue;
            break;
        }
        *zo_texted_cursorcolumn() = e->queue[e->queuefirst++];
        *zo_texted_cursorline() = e->queue[e->queuefirst++];
        // The queued position may be out of date by now, so it is clamped before the targets copy
        // it; the cursor then jumps there without gliding.
        zo_texted_clamp(e);
        e->targetcolumn = *zo_texted_cursorcolumn();
        e->targetline = *zo_texted_cursorline();
    }
    return fromkeyboard ? zo_keyboard_inkey() : 0;
}

// ---------------------------------------------------------------------------
// Clipboard

int32_t zo_texted_getnbclip()
{
    return ptr_twinbox->texteditornbblock;
}

// An index out of range gives an empty text, so callers need no check of their own. The pointer
// reaches into the clipboard buffer and must not be kept across zo_texted_clearclip.
const char *zo_texted_getclip(int32_t index)
{
    if (index < 0 || index >= ptr_twinbox->texteditornbblock)
        return "";
    return ptr_twinbox->texteditorblock + (intptr_t)index * ZO_TEXTEDITOR_LINESIZE;
}

void zo_texted_clearclip()
{
    zo_array_freedebug(&ptr_twinbox->texteditornbblock, (void **)&ptr_twinbox->texteditorblock,
                       texted_source, __LINE__);
}

// Appends one clipboard line, stopping at n characters, at 511 or at t's terminator, whichever
// comes first. t therefore needs no terminator if n is exact.
void zo_texted_addclip(const char *t, int32_t n)
{
    char *cell = (char *)zo_array_insertcelldebug(
        &ptr_twinbox->texteditornbblock, (void **)&ptr_twinbox->texteditorblock,
        ZO_TEXTEDITOR_LINESIZE, ptr_twinbox->texteditornbblock, texted_source, __LINE__);
    if (!cell)
        return;
    // Zeroing the whole cell also supplies the terminator for the copy below.
    std::memset(cell, 0, ZO_TEXTEDITOR_LINESIZE);
    for (int32_t i = 0; i < n && i < ZO_TEXTED_LINEMAX && t[i]; i++)
        cell[i] = t[i];
}

// ---------------------------------------------------------------------------
// Block

int32_t zo_texted_hasblock(zo_ttexted *e)
{
    return e->anchorline >= 0;
}

bool zo_texted_blockrange(zo_ttexted *e, int32_t *l0, int32_t *c0, int32_t *l1, int32_t *c1)
{
    if (!zo_texted_hasblock(e))
        return false;
    // Lines may have been deleted or shortened since the anchor was set, so it is clamped at each
    // use. The stored anchor itself is left alone.
    int32_t al = clampint(e->anchorline, 0, nblines(e) - 1);
    int32_t ac = clampint(e->anchorcolumn, 0, length(e, al));
    int32_t cl = *zo_texted_cursorline(), cc = *zo_texted_cursorcolumn();
    if (al < cl || (al == cl && ac <= cc)) {
        *l0 = al, *c0 = ac, *l1 = cl, *c1 = cc;
    } else {
        *l0 = cl, *c0 = cc, *l1 = al, *c1 = ac;
    }
    return true;
}

static bool blocknonempty(int32_t l0, int32_t c0, int32_t l1, int32_t c1)
{
    return l0 != l1 || c0 != c1;
}

void zo_texted_blocklines(zo_ttexted *e, int32_t *first, int32_t *last)
{
    int32_t l0, c0, l1, c1;
    if (!zo_texted_blockrange(e, &l0, &c0, &l1, &c1)) {
        *first = *last = *zo_texted_cursorline();
        return;
    }
    *first = l0;
    *last = (l1 > l0 && c1 == 0) ? l1 - 1 : l1;
}

static void dropblock(zo_ttexted *e)
{
    e->anchorline = e->anchorcolumn = -1;
}

static void setcursor(int32_t column, int32_t line)
{
    *zo_texted_cursorcolumn() = column;
    *zo_texted_cursorline() = line;
}

void zo_texted_deleteblock(zo_ttexted *e)
{
    int32_t l0, c0, l1, c1;
    if (zo_texted_blockrange(e, &l0, &c0, &l1, &c1) && blocknonempty(l0, c0, l1, c1)) {
        char joined[ZO_TEXTEDITOR_LINESIZE];
        join(joined, text(e, l0), c0, text(e, l1) + c1);
        // over several lines the joined line takes the last line's entry
        zo_ttexteditorentry last = entry(e, l1);
        if (l1 > l0)
            zo_winbox_texteditordeleteblock(e->document, l0 + 1, l1 - l0);
        setline(e, l0, joined, last.attribute, last.picture);
        setcursor(c0, l0);
    }
    dropblock(e);
}

// The clipboard gets the block's characters, one entry a line.
static void copyblock(zo_ttexted *e)
{
    int32_t l0, c0, l1, c1;
    if (!zo_texted_blockrange(e, &l0, &c0, &l1, &c1))
        return;
    // Comes after the block test and before the emptiness test: without a block the old clipboard
    // survives, while an anchor on the cursor empties it.
    zo_texted_clearclip();
    if (!blocknonempty(l0, c0, l1, c1))
        return;
    if (l0 == l1) {
        zo_texted_addclip(text(e, l0) + c0, c1 - c0);
        return;
    }
    zo_texted_addclip(text(e, l0) + c0, ZO_TEXTED_LINEMAX);
    for (int32_t i = l0 + 1; i < l1; i++)
        zo_texted_addclip(text(e, i), ZO_TEXTED_LINEMAX);
    // A block ending at column 0 adds an empty last entry here. Pasting needs it, since the number
    // of entries minus one is the number of line breaks.
    zo_texted_addclip(text(e, l1), c1);
}

void zo_texted_copy(zo_ttexted *e)
{
    copyblock(e);
    dropblock(e);
}

void zo_texted_cut(zo_ttexted *e)
{
    copyblock(e);
    zo_texted_deleteblock(e);
}

// Replaces the block, if there is one, and leaves the cursor behind the pasted text. The cursor is
// read after the deletion because that moves it to the start of the block.
void zo_texted_paste(zo_ttexted *e)
{
    zo_texted_deleteblock(e);
    const int32_t n = zo_texted_getnbclip();
    if (n == 0)
        return;
    const int32_t line = *zo_texted_cursorline(), column = *zo_texted_cursorcolumn();
    char tail[ZO_TEXTEDITOR_LINESIZE], joined[ZO_TEXTEDITOR_LINESIZE];
    // The rest of the line is saved before the line is overwritten and goes back behind the last
    // pasted line.
    zo_str_copy(tail, text(e, line) + column);
    join(joined, text(e, line), column, zo_texted_getclip(0));
    if (n == 1) {
        // the line keeps its colour and picture
        int32_t end = zo_str_getsize(joined);
        char whole[ZO_TEXTEDITOR_LINESIZE];
        join(whole, joined, end, tail);
        settext(e, line, whole);
        setcursor(end, line);
        return;
    }
    settext(e, line, joined);
    for (int32_t i = 1; i < n; i++)
        zo_winbox_texteditorinsertline(e->document, zo_texted_getclip(i), -1, -1, line + i);
    const int32_t last = line + n - 1;
    const int32_t end = length(e, last);
    char whole[ZO_TEXTEDITOR_LINESIZE];
    join(whole, text(e, last), end, tail);
    setline(e, last, whole, -1, -1);
    setcursor(end, last);
}

void zo_texted_deleteline(zo_ttexted *e)
{
    const int32_t line = *zo_texted_cursorline();
    // The last remaining line is emptied instead of removed, so the document keeps a line for the
    // cursor to stand on.
    if (nblines(e) <= 1)
        setline(e, 0, "", -1, -1);
    else
        zo_winbox_texteditordeleteline(e->document, line);
    dropblock(e);
}

void zo_texted_selectall(zo_ttexted *e)
{
    const int32_t last = nblines(e) - 1;
    // F1 toggles the block, so Escape goes first: with a block already set, F1 alone would drop it
    // instead of placing the anchor at the start.
    zo_texted_queue(e, ZO_TEXTED_KEYESCAPE);
    zo_texted_queuecursor(e, 0, 0);
    zo_texted_queue(e, ZO_TEXTED_KEYF1);
    zo_texted_queuecursor(e, length(e, last), last);
}

void zo_texted_indent(zo_ttexted *e, int32_t unindent)
{
    if (!zo_texted_hasblock(e))
        return;
    int32_t first, last;
    zo_texted_blocklines(e, &first, &last);
    for (int32_t i = first; i <= last; i++) {
        char t[ZO_TEXTEDITOR_LINESIZE];
        if (unindent) {
            const char *s = text(e, i);
            // Takes away at most two leading spaces: three spaces become one, and a single space
            // is removed.
            int32_t k = s[0] == ' ' ? (s[1] == ' ' ? 2 : 1) : 0;
            zo_str_copy(t, s + k);
        } else {
            join(t, "  ", 2, text(e, i));
        }
        settext(e, i, t);
    }
}

// ---------------------------------------------------------------------------
// Keys

static void typechar(zo_ttexted *e, int32_t key)
{
    // Typing replaces the block. The line pointer and the length are read afterwards because the
    // deletion changes both.
    zo_texted_deleteblock(e);
    const int32_t line = *zo_texted_cursorline(), column = *zo_texted_cursorcolumn();
    char *s = text(e, line);
    const int32_t n = length(e, line);
    // Overwriting needs an existing character under the cursor; at the end of the line the key is
    // inserted in either mode.
    if (!e->insert && column < n) {
        char t[ZO_TEXTEDITOR_LINESIZE];
        zo_str_copy(t, s);
        t[column] = (char)key;
        settext(e, line, t);
        *zo_texted_cursorcolumn() = column + 1;
        return;
    }
    if (column >= ZO_TEXTED_LINEMAX)
        return;
    // a full line loses its last character to make room
    char t[ZO_TEXTEDITOR_LINESIZE];
    // At most 510 old characters are kept, which together with the new one make 511. For "abc"
    // with X typed at column 1, one character is copied, X follows, then "bc", giving "aXbc".
    int32_t keep = n < ZO_TEXTED_LINEMAX - 1 ? n : ZO_TEXTED_LINEMAX - 1;
    std::memcpy(t, s, (size_t)column);
    t[column] = (char)key;
    int32_t k = column + 1;
    for (int32_t i = column; i < keep; i++)
        t[k++] = s[i];
    t[k] = 0;
    settext(e, line, t);
    *zo_texted_cursorcolumn() = column + 1;
}

static void deletekey(zo_ttexted *e)
{
    if (zo_texted_hasblock(e)) {
        zo_texted_deleteblock(e);
        return;
    }
    const int32_t line = *zo_texted_cursorline(), column = *zo_texted_cursorcolumn();
    char t[ZO_TEXTEDITOR_LINESIZE];
    if (column < length(e, line)) {
        zo_str_copy(t, text(e, line));
        // The count includes the terminator: for "abcd" at column 1, strlen gives 3 and "cd" with
        // its zero byte moves down by one.
        std::memmove(t + column, t + column + 1, std::strlen(t + column));
        settext(e, line, t);
    } else if (line + 1 < nblines(e)) {
        // At the end of a line the next one is pulled up. The merged line takes the colour and
        // picture of the pulled-up line, as a block deletion over several lines does, and anything
        // past 511 characters is cut.
        join(t, text(e, line), length(e, line), text(e, line + 1));
        zo_ttexteditorentry next = entry(e, line + 1);
        setline(e, line, t, next.attribute, next.picture);
        zo_winbox_texteditordeleteline(e->document, line + 1);
    }
}

static void backspace(zo_ttexted *e)
{
    if (zo_texted_hasblock(e)) {
        zo_texted_deleteblock(e);
        return;
    }
    const int32_t line = *zo_texted_cursorline(), column = *zo_texted_cursorcolumn();
    char t[ZO_TEXTEDITOR_LINESIZE];
    if (column > 0) {
        zo_str_copy(t, text(e, line));
        std::memmove(t + column - 1, t + column, std::strlen(t + column) + 1);
        settext(e, line, t);
        *zo_texted_cursorcolumn() = column - 1;
    } else if (line > 0) {
        // The old length of the previous line is the place where the two texts meet, and so the
        // cursor column after the merge.
        const int32_t at = length(e, line - 1);
        join(t, text(e, line - 1), at, text(e, line));
        zo_ttexteditorentry self = entry(e, line);
        setline(e, line - 1, t, self.attribute, self.picture);
        zo_winbox_texteditordeleteline(e->document, line);
        setcursor(at, line - 1);
    }
}

// Splits the line at the cursor and carries its indentation over. For "  foo bar" at column 5,
// lead is 2 and from skips the space to 6, so the line becomes "  foo" and the new one "  bar".
static void enter(zo_ttexted *e)
{
    zo_texted_deleteblock(e);
    const int32_t line = *zo_texted_cursorline(), column = *zo_texted_cursorcolumn();
    const char *s = text(e, line);
    char head[ZO_TEXTEDITOR_LINESIZE], tail[ZO_TEXTEDITOR_LINESIZE];
    int32_t lead = 0, from = column;
    // At column 0 both counts stay 0: the whole line moves down unchanged and an empty one is left
    // above it.
    if (column != 0) {
        while (s[lead] == ' ')
            lead++;
        while (s[from] == ' ')
            from++;
    }
    // Both halves are copied out before settext, because s points into the cell that it
    // overwrites.
    join(tail, s, lead, s + from);
    std::memcpy(head, s, (size_t)column);
    head[column] = 0;
    const int32_t attribute = entry(e, line).attribute;
    settext(e, line, head);
    // The new line inherits the colour but no picture, so a picture stays with the upper line.
    zo_winbox_texteditorinsertline(e->document, tail, attribute, -1, line + 1);
    setcursor(lead < ZO_TEXTED_LINEMAX ? lead : ZO_TEXTED_LINEMAX, line + 1);
    *zo_texted_firstcolumn() = 0;
}

void zo_texted_key(zo_ttexted *e, int32_t key)
{
    int32_t &line = *zo_texted_cursorline(), &column = *zo_texted_cursorcolumn();
    const bool edit = !readonly(e);
    if (key >= 32 && key <= 127) {
        if (edit)
            typechar(e, key);
    } else if (key >= ZO_TEXTED_KEYF1 && key < ZO_TEXTED_KEYF1 + 12) {
        // F1 .. F12 run the menu entries that name them
        static const int32_t commands[12] = {0x101, 0x102, 0x103, 0x104, 0x505, 0x202,
                                             0x204, 0x003, 0x004, 0x503, 0,     0x105};
        if (commands[key - ZO_TEXTED_KEYF1])
            zo_texted_command(e, commands[key - ZO_TEXTED_KEYF1]);
    } else {
        switch (key) {
        case ZO_TEXTED_KEYINSERT:
            e->insert = !e->insert;
            break;
        case ZO_TEXTED_KEYHOME:
            column = 0;
            break;
        case ZO_TEXTED_KEYEND:
            column = length(e, line);
            break;
        case ZO_TEXTED_KEYDELETE:
            if (edit)
                deletekey(e);
            break;
        case ZO_TEXTED_KEYBACKSPACE:
            if (edit)
                backspace(e);
            break;
        case ZO_TEXTED_KEYTAB:
            if (!edit)
                break;
            // With a block, Tab indents in insert mode and unindents in overwrite mode. Without
            // one it types two spaces, and in overwrite mode does nothing.
            if (zo_texted_hasblock(e))
                zo_texted_indent(e, !e->insert);
            else if (e->insert) {
                typechar(e, ' ');
                typechar(e, ' ');
            }
            break;
        case ZO_TEXTED_KEYENTER:
            if (edit)
                enter(e);
            break;
        case ZO_TEXTED_KEYUP:
            line--;
            break;
        case ZO_TEXTED_KEYDOWN:
            line++;
            break;
        case ZO_TEXTED_KEYLEFT:
            if (column > 0)
                column--;
            break;
        case ZO_TEXTED_KEYRIGHT:
            if (column < length(e, line))
                column++;
            break;
        case ZO_TEXTED_KEYPAGEUP:
            line -= ZO_TEXTED_PAGE;
            break;
        case ZO_TEXTED_KEYPAGEDOWN:
            line += ZO_TEXTED_PAGE;
            break;
        case ZO_TEXTED_KEYESCAPE:
            dropblock(e);
            break;
        default:
            return;
        }
    }
    zo_texted_clamp(e);
    // The targets follow the clamped cursor; left behind, they would draw the cursor back to its
    // old place.
    e->targetcolumn = column;
    e->targetline = line;
}
