// The toolkit's bitmap fonts: the growable font table, text measuring and drawing to
// the screen (plain, syntax-coloured, with effects, masked), icons, and the blocking
// and per-frame line-input editors every text field of the toolkit rests on.
#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapdraw.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"

// Keeps a table of bitmap fonts and draws and edits text with them. A font is a sheet of equal
// cells plus one advance per character; inserting or replacing a font prepares the sheet and sets
// the advances that measuring and drawing share. All printing goes through one routine, which
// takes either an RGB565 colour or a negative syntax class that starts a small state machine. The
// line editors share a field structure: it is settled once, then drawn with its view scrolled to
// the cursor, and keys change the caller's text in place. Fonts are named by table index, and an
// unknown index draws nothing and measures 0.
static const char winbox_fontsource[] = "zo_winbox_font.cpp";

enum {
    ZO_WINBOX_FONTLASTCHAR = 127,
    ZO_WINBOX_TEXTMEASURE = 512, // characters a text width counts at most
    ZO_WINBOX_BLINK = 32,        // blink period of the input cursor, in passes
    ZO_WINBOX_BLINKON = 16,      // the cursor shows while the counter is at most this
    // A field shows width + 2 characters, so this limit allows 511 of them.
    ZO_WINBOX_MAXWIDTH = 509,    // widest input field, in characters minus 2
    ZO_WINBOX_TYPELIMIT = 511,   // typing inserts only before this index
};

// Syntax classes, also the answers of zo_winbox_getsyntaxcolorfont.
enum {
    ZO_WINBOX_SYNTAXCODE = -1,
    ZO_WINBOX_SYNTAXCOMMENT = -2,
    ZO_WINBOX_SYNTAXDQUOTE = -3,
    ZO_WINBOX_SYNTAXSQUOTE = -4,
};

// Syntax colours.
enum {
    ZO_WINBOX_SYNTAXDIGIT = 0xF800,
    ZO_WINBOX_SYNTAXOTHER = 0x001F,
    ZO_WINBOX_SYNTAXCOMMENTCOLOR = 0x0400,
    ZO_WINBOX_SYNTAXSTRINGCOLOR = 0x0410,
};

// Key codes of the keyboard module the editors act on.
enum {
    ZO_WINBOX_KEYINSERT = 1,
    ZO_WINBOX_KEYHOME = 2,
    ZO_WINBOX_KEYEND = 3,
    ZO_WINBOX_KEYDELETE = 4,
    ZO_WINBOX_KEYBACKSPACE = 8,
    ZO_WINBOX_KEYENTER = 13,
    ZO_WINBOX_KEYLEFT = 19,
    ZO_WINBOX_KEYRIGHT = 20,
    ZO_WINBOX_KEYESCAPE = 27,
};

// Null for an index outside the table, which the callers rely on as their only check. The pointer
// leads into an array that zo_winbox_insertfont may move, so it must not be kept across an
// insertion.
static zo_twinboxfont *winbox_getfont(int32_t font)
{
    zo_twinboxfonttable *table = ptr_twinboxfont;
    if (font < 0 || font >= table->nbfont || !table->font)
        return nullptr;
    return &table->font[font];
}

// The code whose glyph and advance stand for a character: glyphs exist for 32..127
// only, everything else (control characters, bytes above 127) shows as '.'.
static int32_t winbox_fontcode(int32_t character)
{
    // The step through uint8_t matters where char is signed: byte 0xE9 arrives as -23, becomes 233
    // and ends as '.', and no negative index ever reaches the advance table.
    const uint32_t code = (uint32_t)(uint8_t)character;
    if (code < ZO_WINBOX_FONTFIRSTCHAR || code > ZO_WINBOX_FONTLASTCHAR)
        return '.';
    return (int32_t)code;
}

// Where the glyph of a code lies in the sheet; false when the font's cells cannot be
// laid out (no width, or wider than the sheet).
static bool winbox_glyphcell(const zo_twinboxfont *f, int32_t code, int32_t *srcx, int32_t *srcy)
{
    if (!f->picture || f->sizex < 1 || f->sizey < 1)
        return false;
    // Cells fill the sheet row by row, starting with character 32. On a sheet 256 wide with cells
    // of 8 there are 32 in a row, so 'A' (65 - 32 = 33) lies in column 1 of row 1, at x = 8 and y
    // = sizey.
    const int32_t perrow = f->picture->sizex / f->sizex;
    if (perrow < 1)
        return false;
    const int32_t k = code - ZO_WINBOX_FONTFIRSTCHAR;
    *srcx = (k % perrow) * f->sizex;
    *srcy = (k / perrow) * f->sizey;
    return true;
}

// Proportional advances: the rightmost column holding ink, plus 3, at most the cell
// width; a cell without ink advances the full width.
static void winbox_measurefont(zo_twinboxfont *f)
{
    for (int32_t c = ZO_WINBOX_FONTFIRSTCHAR; c <= ZO_WINBOX_FONTLASTCHAR; c++) {
        int32_t advance = f->sizex;
        int32_t x0 = 0, y0 = 0;
        if (winbox_glyphcell(f, c, &x0, &y0)) {
            bool found = false;
            // Columns are searched from the right, so the first ink met is the rightmost; found
            // then ends both loops.
            for (int32_t x = f->sizex - 1; x >= 0 && !found; x--)
                for (int32_t y = 0; y < f->sizey && !found; y++) {
                    int32_t a = 0, r = 0, g = 0, b = 0;
                    zo_bitmap_getpixel(f->picture, x0 + x, y0 + y, &a, &r, &g, &b);
                    // Ink is any pixel whose alpha is not 0; its colour plays no part.
                    if (a != 0) {
                        found = true;
                        // Column x is counted from 0, so x + 3 leaves two blank columns after the
                        // ink. In a cell 8 wide, ink up to column 3 advances 6, while ink up to
                        // column 6 would give 9 and keeps 8.
                        if (x + 3 < advance)
                            advance = x + 3;
                    }
                }
        }
        f->advance[c] = (uint8_t)advance;
    }
}

// Glyph sheets are read pixel by pixel: 8 bits a pixel, held unpacked.
static void winbox_preparesheet(zo_tbitmap *picture)
{
    // Both calls change the caller's picture itself, not a copy.
    zo_bitmap_convert(picture, 8);
    zo_bitmap_crunch(picture, 0);
}

// Takes over the picture: the table frees it later, and it is freed here if the table cannot grow.
// The answer is the new font's index, which stays valid until zo_winbox_freefont because entries
// are only ever appended. -1 means failure.
int32_t zo_winbox_insertfont(zo_tbitmap *picture, int32_t width, int32_t height, int32_t type)
{
    if (!picture)
        return -1;
    winbox_preparesheet(picture);
    zo_twinboxfonttable *table = ptr_twinboxfont;
    zo_twinboxfont *grown = (zo_twinboxfont *)zo_mem_reallocdebug(
        table->font, (table->nbfont + 1) * (int32_t)sizeof(zo_twinboxfont), winbox_fontsource,
        __LINE__);
    if (!grown) {
        zo_bitmap_free(picture);
        return -1;
    }
    // Stored only after the check, so a failed growth leaves the old table and its fonts usable.
    table->font = grown;
    zo_twinboxfont *f = &grown[table->nbfont];
    std::memset(f, 0, sizeof(*f));
    f->picture = picture;
    f->sizex = width;
    f->sizey = height;
    f->type = type;
    // Type 0 gives every character the cell width; type 1 measures each glyph for a proportional
    // advance.
    if (type == 0) {
        for (int32_t c = ZO_WINBOX_FONTFIRSTCHAR; c <= ZO_WINBOX_FONTLASTCHAR; c++)
            f->advance[c] = (uint8_t)width;
    } else if (type == 1) {
        winbox_measurefont(f);
    }
    // The count rises last, once the entry is complete, and its old value is the new index.
    return table->nbfont++;
}

// The sheets are freed before the array that points to them. With the count at 0, winbox_getfont
// then answers null for every index, and a later insertion starts again from index 0.
void zo_winbox_freefont()
{
    zo_twinboxfonttable *table = ptr_twinboxfont;
    for (int32_t i = 0; i < table->nbfont; i++)
        zo_bitmap_free(table->font[i].picture);
    zo_mem_deallocdebug(table->font, winbox_fontsource, __LINE__);
    table->font = nullptr;
    table->nbfont = 0;
}

// Swaps the sheet of an existing font while its index stays the same. The picture is taken over
// here too, and is freed when the index is unknown or the type differs from the font's present
// one.
void zo_winbox_replacefont(zo_tbitmap *picture, int32_t width, int32_t height, int32_t index,
                           int32_t type)
{
    if (!picture)
        return;
    zo_twinboxfont *f = winbox_getfont(index);
    if (!f || f->type != type) {
        zo_bitmap_free(picture);
        return;
    }
    winbox_preparesheet(picture);
    // Handing in the sheet the font already uses must not free it, as it is stored again just
    // below.
    if (f->picture != picture)
        zo_bitmap_free(f->picture);
    f->picture = picture;
    f->sizex = width;
    f->sizey = height;
    f->type = type;
    if (type == 1)
        winbox_measurefont(f);
}

int32_t zo_winbox_getfontsizex(int32_t font)
{
    const zo_twinboxfont *f = winbox_getfont(font);
    return f ? f->sizex : 0;
}

int32_t zo_winbox_getfontsizey(int32_t font)
{
    const zo_twinboxfont *f = winbox_getfont(font);
    return f ? f->sizey : 0;
}

int32_t zo_winbox_getfonttype(int32_t font)
{
    const zo_twinboxfont *f = winbox_getfont(font);
    return f ? f->type : 0;
}

int32_t zo_winbox_getfontcellsize(int32_t font, int32_t code)
{
    const zo_twinboxfont *f = winbox_getfont(font);
    if (!f)
        return 0;
    // Unlike winbox_fontcode, this does not cut the code down to a byte first: 321 counts as '.'
    // here, where a cut to 8 bits would make it 65, 'A'.
    if (code < ZO_WINBOX_FONTFIRSTCHAR || code > ZO_WINBOX_FONTLASTCHAR)
        code = '.';
    return f->advance[code];
}

// Adds up the same advances that winbox_drawtext steps by, so up to 512 characters the result is
// the drawn width of plain text. Masked text is drawn with the advance of '*' and can differ.
int32_t zo_winbox_getfonttextsize(int32_t font, const char *text)
{
    const zo_twinboxfont *f = winbox_getfont(font);
    if (!f || !text)
        return 0;
    int32_t size = 0;
    for (int32_t i = 0; i < ZO_WINBOX_TEXTMEASURE && text[i]; i++)
        size += f->advance[winbox_fontcode(text[i])];
    return size;
}

int32_t zo_winbox_getnamedfont(const char *name)
{
    if (!name)
        return -1;
    const zo_twinboxfonttable *table = ptr_twinboxfont;
    // A font's name is that of its sheet, and where two sheets share a name the lowest index wins.
    for (int32_t i = 0; i < table->nbfont; i++) {
        const char *fontname = zo_bitmap_getname(table->font[i].picture);
        if (fontname && zo_str_cmpcase(fontname, name) == 0)
            return i;
    }
    return -1;
}

const char *zo_winbox_getfontname(int32_t font)
{
    const zo_twinboxfont *f = winbox_getfont(font);
    return f ? zo_bitmap_getname(f->picture) : nullptr;
}

// The caller owns the bitmap returned. Icons are numbered row by row, so n % ZO_WINBOX_ICONPERROW
// is the column and the quotient the row; for a negative n the icon is created but nothing is
// drawn into it.
zo_tbitmap *zo_winbox_createicon(int32_t n)
{
    if (!ptr_twinbox->icons)
        return nullptr;
    // the sheet stays as loaded: a copy is unpacked for the blit
    zo_tbitmap *sheet = zo_bitmap_copy(ptr_twinbox->icons);
    if (!sheet)
        return nullptr;
    zo_bitmap_crunch(sheet, 0);
    zo_tbitmap *icon = zo_bitmap_create("Icon", ZO_WINBOX_ICONSIZE, ZO_WINBOX_ICONSIZE, 16);
    if (icon && n >= 0)
        zo_bitmap_drawbitmapblock(icon, 0, 0, (n % ZO_WINBOX_ICONPERROW) * ZO_WINBOX_ICONSIZE,
                                  (n / ZO_WINBOX_ICONPERROW) * ZO_WINBOX_ICONSIZE,
                                  ZO_WINBOX_ICONSIZE, ZO_WINBOX_ICONSIZE, sheet, ZO_BITMAP_COPY,
                                  255, 255, 255, 255);
    // Only the working copy goes, whether or not the icon could be created.
    zo_bitmap_free(sheet);
    return icon;
}

// ---------------------------------------------------------------------------
// Syntax colouring

static bool winbox_isletter(char c)
{
    // The underscore counts as a letter, digits do not, so in "a1" the two characters get
    // different colours.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// One step of the syntax machine over text[i]: updates the state and answers the
// character's colour.
static int32_t winbox_syntaxstep(const char *text, int32_t i, int32_t *state)
{
    const char c = text[i];
    // Openers count only in code, so a slash inside a string starts nothing. Looking one character
    // ahead is within the text, since text[i] is not the terminator.
    if (*state == ZO_WINBOX_SYNTAXCODE && c == '/' && (text[i + 1] == '*' || text[i + 1] == '/'))
        *state = ZO_WINBOX_SYNTAXCOMMENT;
    switch (*state) {
    case ZO_WINBOX_SYNTAXCOMMENT:
        // The check on i keeps the look back from reading before the text. The closing slash
        // changes the state but is itself still drawn in the comment colour.
        if (c == '/' && i > 0 && text[i - 1] == '*')
            *state = ZO_WINBOX_SYNTAXCODE;
        return ZO_WINBOX_SYNTAXCOMMENTCOLOR;
    case ZO_WINBOX_SYNTAXDQUOTE:
    case ZO_WINBOX_SYNTAXSQUOTE: {
        const char quote = *state == ZO_WINBOX_SYNTAXDQUOTE ? '"' : '\'';
        if (c != quote)
            return ZO_WINBOX_SYNTAXSTRINGCOLOR;
        *state = ZO_WINBOX_SYNTAXCODE;
        return ZO_WINBOX_SYNTAXOTHER;
    }
    default:
        // The opening quote only switches the state; it falls through to the last return, so it
        // gets the same colour as the closing one.
        if (c == '"')
            *state = ZO_WINBOX_SYNTAXDQUOTE;
        else if (c == '\'')
            *state = ZO_WINBOX_SYNTAXSQUOTE;
        if (winbox_isletter(c))
            return zo_winbox_getcolor0();
        if (c >= '0' && c <= '9')
            return ZO_WINBOX_SYNTAXDIGIT;
        return ZO_WINBOX_SYNTAXOTHER;
    }
}

// Replays the machine from the start of the text and answers the state just before position, so
// its cost grows with position. The answer can be passed as the colour to zo_winbox_printfont to
// draw from that position on. Null text answers plain code.
int32_t zo_winbox_getsyntaxcolorfont(const char *text, int32_t position)
{
    int32_t state = ZO_WINBOX_SYNTAXCODE;
    if (!text)
        return state;
    for (int32_t i = 0; i < position && text[i]; i++)
        winbox_syntaxstep(text, i, &state);
    return state;
}

// ---------------------------------------------------------------------------
// Drawing

// Blend factors of an RGB565 colour, as the blits take them.
static void winbox_colorfactors(int32_t color, int32_t *r, int32_t *g, int32_t *b)
{
    *r = (color >> 8) & 0xF8;
    *g = (color >> 3) & 0xFC;
    *b = (color << 3) & 0xF8;
}

static void winbox_drawglyph(const zo_twinboxfont *f, int32_t code, int32_t x, int32_t y,
                             int32_t color)
{
    // A font whose cells cannot be laid out draws nothing, though the caller still moves on by the
    // advance.
    int32_t srcx = 0, srcy = 0;
    if (!winbox_glyphcell(f, code, &srcx, &srcy))
        return;
    int32_t r, g, b;
    winbox_colorfactors(color, &r, &g, &b);
    // The whole cell is drawn even where the advance is narrower, so neighbouring proportional
    // cells overlap in columns that hold no ink.
    zo_screen_drawbitmapblock(x, y, srcx, srcy, f->sizex, f->sizey, f->picture,
                              ZO_BITMAP_ALPHASCALED, 255, r, g, b);
}

static bool winbox_issyntaxcolor(int32_t color)
{
    return color >= ZO_WINBOX_SYNTAXSQUOTE && color <= ZO_WINBOX_SYNTAXCODE;
}

// Draws at most count characters (count < 0: the whole text).
static void winbox_drawtext(const char *text, int32_t count, int32_t x, int32_t y, int32_t font,
                            int32_t color, bool password)
{
    const zo_twinboxfont *f = winbox_getfont(font);
    if (!f || !text)
        return;
    const bool syntax = winbox_issyntaxcolor(color);
    // A syntax class is not a colour that could be drawn, and colouring the masks one by one would
    // tell digits from letters, so masked text turns black instead.
    if (password && syntax)
        color = 0x0000;
    // A syntax class given as the colour is also the machine's starting state, which lets a line
    // begin inside a comment or a string. For a plain colour the state is never used.
    int32_t state = color;
    for (int32_t i = 0; text[i] && (count < 0 || i < count); i++) {
        const int32_t code = password ? '*' : winbox_fontcode(text[i]);
        const int32_t c = (syntax && !password) ? winbox_syntaxstep(text, i, &state) : color;
        winbox_drawglyph(f, code, x, y, c);
        x += f->advance[code];
    }
}

void zo_winbox_printfont(const char *text, int32_t x, int32_t y, int32_t font, int32_t color)
{
    winbox_drawtext(text, -1, x, y, font, color, false);
}

void zo_winbox_printpasswordfont(const char *text, int32_t x, int32_t y, int32_t font,
                                 int32_t color)
{
    winbox_drawtext(text, -1, x, y, font, color, true);
}

// A one-pixel-high line in a plain colour.
static void winbox_drawhline(int32_t x, int32_t y, int32_t length, int32_t color)
{
    int32_t r, g, b;
    winbox_colorfactors(color, &r, &g, &b);
    zo_screen_drawbox(x, y, length, 1, 255, r, g, b, ZO_BITMAP_COPY, 255, 255, 255, 255);
}

// Bits 2, 4, 8 and 16 choose one effect, the lowest one set winning; bit 1 adds an underline to
// any of them. Effects are copies shifted by one pixel, drawn first so that the text itself ends
// on top.
void zo_winbox_printfontextended(const char *text, int32_t x, int32_t y, int32_t font,
                                 int32_t color, int32_t shadowcolor, int32_t lightcolor,
                                 int32_t flags)
{
    const zo_twinboxfont *f = winbox_getfont(font);
    if (!f || !text)
        return;
    // Here -1 stands for the toolkit's own shadow or light colour, not for the syntax class of the
    // same value.
    if (shadowcolor == -1)
        shadowcolor = ptr_twinbox->color[0].value;
    if (lightcolor == -1)
        lightcolor = ptr_twinbox->color[3].value;
    if (flags & 2) {
        zo_winbox_printfont(text, x - 1, y - 1, font, color);
        zo_winbox_printfont(text, x + 1, y + 1, font, color);
    } else if (flags & 4) {
        zo_winbox_printfont(text, x - 1, y - 1, font, lightcolor);
        zo_winbox_printfont(text, x + 1, y + 1, font, lightcolor);
    } else if (flags & 8) {
        zo_winbox_printfont(text, x + 1, y + 1, font, shadowcolor);
    } else if (flags & 16) {
        zo_winbox_printfont(text, x - 1, y - 1, font, shadowcolor);
        zo_winbox_printfont(text, x + 1, y + 1, font, lightcolor);
    }
    zo_winbox_printfont(text, x, y, font, color);
    if (flags & 1) {
        // An effect may reach one pixel lower than the plain text, so the line moves down as well:
        // with y = 10 and a height of 16 it lies at 27, or at 28 with an effect.
        const int32_t below = (flags & (2 | 4 | 8 | 16)) ? 2 : 1;
        winbox_drawhline(x, y + f->sizey + below, zo_str_getsize(text) * f->sizex, color);
    }
}

// ---------------------------------------------------------------------------
// Line input

// Typing at the cursor: replaces in overwrite mode inside the text, else inserts
// while the cursor is below 511 (a text of 511 characters loses its last one).
static void winbox_typechar(char *text, int32_t *cursor, bool insert, int32_t character)
{
    const int32_t length = zo_str_getsize(text);
    if (!insert && *cursor < length) {
        text[*cursor] = (char)character;
        (*cursor)++;
        return;
    }
    if (*cursor >= ZO_WINBOX_TYPELIMIT)
        return;
    // Written on each insertion, however short the text is. It caps the text at 510 characters, so
    // that with the new one the terminator lands at index 511 at the latest.
    text[ZO_WINBOX_TYPELIMIT - 1] = 0;
    const int32_t tail = zo_str_getsize(text + *cursor);
    // The ranges overlap, hence memmove; the extra byte carries the terminator along.
    std::memmove(text + *cursor + 1, text + *cursor, (size_t)tail + 1);
    text[*cursor] = (char)character;
    (*cursor)++;
}

static void winbox_deletechar(char *text, int32_t at)
{
    const int32_t length = zo_str_getsize(text);
    // Makes Delete at the end of the text and Backspace in an empty field do nothing, so callers
    // may pass -1 or the length.
    if (at < 0 || at >= length)
        return;
    // The count includes the terminator: removing index 1 of "abcd" moves the 3 bytes of "cd" and
    // its end, giving "acd".
    std::memmove(text + at, text + at + 1, (size_t)(length - at));
}

// What steps 1 to 3 of both editors share: the field's box and the visible text.
struct zo_twinboxinput {
    char *text;
    int32_t width; // visible characters minus 2
    int32_t x, y;
    int32_t backcolor, textcolor;
    int32_t font;
    const zo_twinboxfont *f;
    // Index into text, from 0 to its length. After winbox_inputdraw it lies between first and
    // first + width + 1, so it falls in a visible column.
    int32_t cursor;
    int32_t first; // first shown character
    bool password;
};

// Settles the field; false when the font is not in the table or there is no text.
static bool winbox_inputbegin(zo_twinboxinput *in)
{
    in->f = winbox_getfont(in->font);
    if (!in->f || !in->text)
        return false;
    if (in->width >= ZO_WINBOX_MAXWIDTH + 1)
        in->width = ZO_WINBOX_MAXWIDTH;
    const int32_t length = zo_str_getsize(in->text);
    // Editing starts at the end of the text with the view moved to show it. With 20 characters and
    // width 8, first is 11 and the cursor takes the last of the 10 columns.
    in->cursor = length;
    in->first = length - in->width - 1;
    if (in->first < 0)
        in->first = 0;
    return true;
}

static void winbox_inputdraw(zo_twinboxinput *in)
{
    // The view moves only as far as needed. With width 8 and first 11, a cursor at 21 makes first
    // 12, and a cursor at 5 makes it 5.
    if (in->cursor < in->first)
        in->first = in->cursor;
    if (in->cursor > in->first + in->width + 1)
        in->first = in->cursor - in->width - 1;
    int32_t r, g, b;
    winbox_colorfactors(in->backcolor, &r, &g, &b);
    // Filling the whole field erases the text and the cursor of the pass before, as the cursor's
    // lines lie inside this box.
    zo_screen_drawbox(in->x, in->y, (in->width + 2) * in->f->sizex, in->f->sizey, 255, r, g, b,
                      ZO_BITMAP_COPY, 255, 255, 255, 255);
    if (in->first <= zo_str_getsize(in->text))
        winbox_drawtext(in->text + in->first, in->width + 2, in->x, in->y, in->font, in->textcolor,
                        in->password);
}

static void winbox_inputdrawcursor(const zo_twinboxinput *in)
{
    // Counts in whole cells, which agrees with the drawn text when each advance equals the cell
    // width, as in a font inserted with type 0.
    const int32_t cx = in->x + (in->cursor - in->first) * in->f->sizex;
    const int32_t h = in->f->sizey;
    winbox_drawhline(cx, in->y + h - 1, in->f->sizex, in->textcolor);
    // Cells higher than 6 pixels get a cursor two pixels thick.
    if (h > 6)
        winbox_drawhline(cx, in->y + h - 2, in->f->sizex, in->textcolor);
}

// Runs until Enter, Escape or the left button. The keys edit the caller's text directly, so Escape
// ends the input but does not bring the old text back.
static void winbox_inputloop(zo_twinboxinput *in)
{
    if (!winbox_inputbegin(in))
        return;
    bool insert = true;
    int32_t blink = 0;
    for (;;) {
        winbox_inputdraw(in);
        // The counter runs from 0 to 31, so the cursor shows for 17 passes and hides for 15. A key
        // sets it back to 0, which keeps the cursor visible while typing.
        if (blink <= ZO_WINBOX_BLINKON)
            winbox_inputdrawcursor(in);
        blink = (blink + 1) % ZO_WINBOX_BLINK;
        zo_mouse_displaydynamic();
        int32_t key = zo_keyboard_inkey();
        if (key)
            blink = 0;
        // an exhausted input source answers as if Escape was typed
        else if (zo_mouse_isinputclosed())
            key = ZO_WINBOX_KEYESCAPE;
        // Tested before the key is acted on, so a key arriving in the same pass as the click is
        // dropped.
        if (zo_mouse_getleftbutton() == 1)
            return;
        const int32_t length = zo_str_getsize(in->text);
        switch (key) {
        case ZO_WINBOX_KEYINSERT:
            insert = !insert;
            break;
        case ZO_WINBOX_KEYHOME:
            in->cursor = 0;
            break;
        case ZO_WINBOX_KEYEND:
            in->cursor = length;
            break;
        case ZO_WINBOX_KEYDELETE:
            winbox_deletechar(in->text, in->cursor);
            break;
        case ZO_WINBOX_KEYBACKSPACE:
            if (in->cursor > 0) {
                // Deletes before stepping back, so the index is still that of the character left
                // of the cursor.
                winbox_deletechar(in->text, in->cursor - 1);
                in->cursor--;
            }
            break;
        case ZO_WINBOX_KEYENTER:
        case ZO_WINBOX_KEYESCAPE:
            return;
        case ZO_WINBOX_KEYLEFT:
            if (in->cursor > 0)
                in->cursor--;
            break;
        case ZO_WINBOX_KEYRIGHT:
            if (in->cursor < length)
                in->cursor++;
            break;
        default:
            // The editing keys above have codes below the first printable one, so no control code
            // gets typed into the text.
            if (key >= ZO_WINBOX_FONTFIRSTCHAR && key <= ZO_WINBOX_FONTLASTCHAR)
                winbox_typechar(in->text, &in->cursor, insert, key);
            break;
        }
    }
}

// Blocks until the input ends. The text must be terminated and its buffer at least 512 bytes long,
// as winbox_typechar writes near that end.
void zo_winbox_inputfont(char *text, int32_t width, int32_t x, int32_t y, int32_t backcolor,
                         int32_t font, int32_t textcolor)
{
    zo_twinboxinput in = {text, width, x, y, backcolor, textcolor, font, nullptr, 0, 0, false};
    winbox_inputloop(&in);
}

// Differs only in the mask: the text holds the real characters, and one '*' is shown for each.
void zo_winbox_inputpasswordfont(char *text, int32_t width, int32_t x, int32_t y, int32_t backcolor,
                                 int32_t font, int32_t textcolor)
{
    zo_twinboxinput in = {text, width, x, y, backcolor, textcolor, font, nullptr, 0, 0, true};
    winbox_inputloop(&in);
}

// One pass of the editor for a caller that draws its own frames: it answers 1 on Enter and 0
// otherwise. Nothing is kept between calls, so the cursor is at the end of the text each time and
// the keys that move it have no effect. The caller has to bring the drawing to the screen itself.
int32_t zo_winbox_inputfontdynamic(char *text, int32_t width, int32_t x, int32_t y,
                                   int32_t backcolor, int32_t font, int32_t textcolor)
{
    zo_twinboxinput in = {text, width, x, y, backcolor, textcolor, font, nullptr, 0, 0, false};
    if (!winbox_inputbegin(&in))
        return 0;
    // Drawn before the key is read, so a typed character appears with the next call.
    winbox_inputdraw(&in);
    winbox_inputdrawcursor(&in);
    const int32_t key = zo_keyboard_inkey();
    if (key == ZO_WINBOX_KEYENTER)
        return 1;
    // In an empty field this passes -1, which winbox_deletechar ignores.
    if (key == ZO_WINBOX_KEYBACKSPACE)
        winbox_deletechar(text, in.cursor - 1);
    else if (key >= ZO_WINBOX_FONTFIRSTCHAR && key <= ZO_WINBOX_FONTLASTCHAR)
        winbox_typechar(text, &in.cursor, true, key);
    return 0;
}
