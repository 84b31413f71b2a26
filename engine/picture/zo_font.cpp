// The font list and its records: creation from a glyph sheet with the proportional
// widths, fallback links, freeing, the accessors and the print settings.
#include "engine/picture/zo_font.h"

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_driver.h"
#include "engine/picture/zo_bitmap.h"

// Keeps every font as a record in one shared list and answers questions about sizes, widths and
// links from those records. A font is built by zo_font_new from a picture or a material's texture,
// which is measured once into a table of widths per glyph; later calls only read or adjust that
// table. The print settings live in the same shared state and apply to no font in particular.
// zo_font_install must run before a font can be created, and after zo_font_uninstall the list
// lookups answer null or 0.
static zo_tglobalfont font_state;
// The pointer itself is constant but the state behind it is not: whoever holds it reads and writes
// the same struct as the functions here.
zo_tglobalfont *const ptr_tglobalfont = &font_state;

static const char font_source[] = "zo_font";

void zo_font_install()
{
    // Font pointers handed out are the list's own cells, which is why zo_font_free and
    // zo_font_getnextfont can give a font straight back to the list.
    font_state.fonts = zo_xarray_newfreelistdebug((int32_t)sizeof(zo_tfont), font_source, __LINE__);
    font_state.target = nullptr;
    font_state.italicoffset = 0.0f;
    font_state.symbolspacing = 0.0f;
    font_state.effecttableenabled = 0;
    font_state.effecttable = nullptr;
    // Read once here; the depth then stays until zo_font_setdepth replaces it.
    font_state.depth = zo_driver_getznearlimit();
}

// Nulling the pointers after freeing makes a second call harmless and lets the lookups detect that
// no list exists.
void zo_font_uninstall()
{
    if (font_state.effecttable)
        zo_xarray_freedebug(font_state.effecttable, font_source, __LINE__);
    font_state.effecttable = nullptr;
    font_state.effecttableenabled = 0;
    if (font_state.fonts)
        zo_xarray_freedebug(font_state.fonts, font_source, __LINE__);
    font_state.fonts = nullptr;
}

// The width of each glyph of a proportional sheet: its rightmost column holding a
// pixel of alpha other than 0, plus the margin, at most the cell; an empty glyph takes
// the space size.
static void font_scanwidths(zo_tfont *font, zo_tbitmap *sheet, int32_t margin)
{
    // Glyphs run left to right, then down. With a 256-wide sheet and 16 x 16 cells, perrow is 16,
    // so glyph 18 lies in column 2 of row 1 and its cell starts at (32, 16).
    int32_t perrow = zo_bitmap_getsizex(sheet) / font->charsizex;
    if (perrow < 1)
        perrow = 1; // a sheet narrower than one cell still has its first column of cells
    for (int32_t i = 0; i < font->nbchar; i++) {
        int32_t cx = (i % perrow) * font->charsizex, cy = (i / perrow) * font->charsizey;
        // The space size is the starting value, so a cell scanned without finding a pixel keeps
        // it.
        int32_t width = font->spacesizex;
        // Columns are searched from the right, so the first one with ink is the glyph's right edge
        // and the rest need no look.
        for (int32_t col = font->charsizex - 1; col >= 0 && width == font->spacesizex; col--) {
            bool ink = false;
            for (int32_t row = 0; row < font->charsizey && !ink; row++) {
                int32_t a = 0, r, g, b;
                zo_bitmap_getpixel(sheet, cx + col, cy + row, &a, &r, &g, &b);
                ink = a != 0;
            }
            if (ink) {
                // With 16-wide cells and a margin of 3, ink ending in column 9 gives 12; ink
                // ending in column 14 gives 17, which the cap below cuts to 16.
                width = col + margin;
                break;
            }
        }
        if (width > font->charsizex)
            width = font->charsizex;
        *static_cast<int32_t *>(zo_xarray_getcell(font->widths, i, 0)) = width;
    }
}

// The material's texture as a 32-bit picture laid out on the 256 x 256 grid of material
// glyphs; null when the cache cannot make it. The caller frees it.
static zo_tbitmap *font_materialsheet(zo_tmaterial3d *material)
{
    int32_t alpha = 0, side = 0;
    zo_material3d_getcachedtextureinfo(material, &alpha, &side);
    zo_tbitmap *sheet = zo_material3d_getcachedtexture(material, ZO_MATERIAL3D_KIND32, side);
    // Glyph cells are measured in pixels of the fixed grid, so a texture of another side must be
    // scaled first or the scan would read the wrong cells.
    if (sheet && side != ZO_FONT_MATERIALSIDE)
        zo_bitmap_changesize(sheet, ZO_FONT_MATERIALSIDE, ZO_FONT_MATERIALSIDE);
    return sheet;
}

// Answers null when there is no list, no such material or, for types 0 and 1, no picture. Those
// checks come before the cell is inserted, so a refused call leaves no half-filled record in the
// list. Types 0 and 1 take over the picture, which zo_font_free later releases.
zo_tfont *zo_font_new(const char *name, zo_tbitmap *picture, zo_tworld3d *world3d,
                      const char *materialname, int32_t startchar, int32_t nbchar,
                      int32_t charsizex, int32_t charsizey, float screensizex, float screensizey,
                      int32_t nbcharx, int32_t type)
{
    if (!font_state.fonts)
        return nullptr;
    // a negative type counts as a material type, as an unsigned comparison makes it
    const bool material = (uint32_t)type > 1;
    zo_tmaterial3d *m = nullptr;
    if (material) {
        m = zo_world3d_getnamedmaterial3d(world3d, materialname);
        if (!m)
            return nullptr;
    } else if (!picture) {
        return nullptr;
    }
    auto *font = static_cast<zo_tfont *>(
        zo_xarray_insertcellenddebug(font_state.fonts, font_source, __LINE__));
    if (!font)
        return nullptr;
    zo_str_copy(font->name, name ? name : "");
    font->type = type;
    font->picture = picture; // a material font keeps it unused and does not own it
    font->startchar = startchar;
    // A negative count becomes 0: the font then holds no code, and every width asked of it is the
    // space size.
    font->nbchar = nbchar < 0 ? 0 : nbchar;
    // every size divides somewhere: none may be 0
    font->charsizex = charsizex < 1 ? 1 : charsizex;
    font->charsizey = charsizey < 1 ? 1 : charsizey;
    font->nbcharx = nbcharx < 1 ? 1 : nbcharx;
    // Fixed-width types space by a whole cell, proportional ones by half: 16 gives 8. It must be
    // set before the widths are scanned, since empty glyphs take it.
    font->spacesizex = (type == 0 || type == 2) ? font->charsizex : font->charsizex >> 1;
    if (material) {
        font->materialindex = zo_world3d_getmaterial3dindex(world3d, m);
        font->screensizex = screensizex;
        font->screensizey = screensizey;
    } else {
        // One screen unit per pixel, so the pixel and screen conversions leave values unchanged
        // for picture fonts.
        font->screensizex = (float)font->charsizex;
        font->screensizey = (float)font->charsizey;
    }
    font->separator = ZO_FONT_SEPARATOR;
    zo_tbitmap *sheet = material ? font_materialsheet(m) : nullptr;
    // One 4-byte width per glyph, indexed by code minus startchar.
    font->widths = zo_xarray_newarraydebug(4, font_source, __LINE__);
    if (font->nbchar > 0)
        zo_xarray_insertblockdebug(font->widths, 0, font->nbchar, font_source, __LINE__);
    if (type == 1)
        font_scanwidths(font, picture, 3);
    else if (type != 0 && type != 2 && sheet)
        font_scanwidths(font, sheet, 1);
    else // fixed widths; a proportional material font without texture keeps the cells
        for (int32_t i = 0; i < font->nbchar; i++)
            *static_cast<int32_t *>(zo_xarray_getcell(font->widths, i, 0)) = font->charsizex;
    // The sheet served only for measuring; the font keeps the material's index, not its texture.
    if (sheet)
        zo_bitmap_free(sheet);
    return font;
}

// Links from other fonts go first, then the font's own data, then the parent is told, and the
// record leaves the list last. The loop over the list is not disturbed, because unlinking changes
// only the link arrays.
void zo_font_free(zo_tfont *font)
{
    if (!font)
        return;
    // no other font may keep a link to a font that is gone (links hold no duplicates)
    for (void *c = zo_xarray_getcellfirst(font_state.fonts, 0); c;
         c = zo_xarray_getnextcell(font_state.fonts, c))
        if (c != font)
            zo_font_unlinkfont(static_cast<zo_tfont *>(c), font);
    if (font->type == 0 || font->type == 1)
        zo_bitmap_free(font->picture);
    font->picture = nullptr;
    if (font->widths)
        zo_xarray_freedebug(font->widths, font_source, __LINE__);
    font->widths = nullptr;
    if (font->linkfont)
        zo_xarray_freedebug(font->linkfont, font_source, __LINE__);
    font->linkfont = nullptr;
    // The parent hears of it while the record is still in the list but its picture, widths and
    // links are already null. Without both a parent and a callback nothing is called.
    if (font->parentclass && font->parentcallback)
        font->parentcallback(font->parentclass);
    zo_xarray_deletecurrentcelldebug(font_state.fonts, font, font_source, __LINE__);
}

void *zo_font_getparentclass(zo_tfont *font)
{
    return font ? font->parentclass : nullptr;
}

void zo_font_setparentclass(zo_tfont *font, void *parentclass, zo_tfontcallback callback)
{
    if (!font)
        return;
    font->parentclass = parentclass;
    font->parentcallback = callback;
}

// A null link array means no links, so a font without any needs no array.
int32_t zo_font_getnblinkedfont(zo_tfont *font)
{
    return font && font->linkfont ? zo_xarray_getnbcell(font->linkfont) : 0;
}

zo_tfont *zo_font_getlinkedfont(zo_tfont *font, int32_t n)
{
    // A null font counts 0 links, so this range check also guards the access below.
    if (n < 0 || n >= zo_font_getnblinkedfont(font))
        return nullptr;
    return *static_cast<zo_tfont **>(zo_xarray_getcell(font->linkfont, n, 0));
}

// Adds the link at the end, so links keep the order in which they were made. A font linked to
// itself or already linked is ignored. The array holds bare pointers and does not own the fonts.
void zo_font_linkfont(zo_tfont *font, zo_tfont *linked)
{
    if (!font || !linked || font == linked)
        return;
    for (int32_t i = 0; i < zo_font_getnblinkedfont(font); i++)
        if (zo_font_getlinkedfont(font, i) == linked)
            return;
    if (!font->linkfont)
        font->linkfont =
            zo_xarray_newarraydebug((int32_t)sizeof(zo_tfont *), font_source, __LINE__);
    auto *cell = static_cast<zo_tfont **>(
        zo_xarray_insertcellenddebug(font->linkfont, font_source, __LINE__));
    if (cell)
        *cell = linked;
}

void zo_font_unlinkfont(zo_tfont *font, zo_tfont *linked)
{
    if (!font || !linked)
        return;
    for (int32_t i = 0; i < zo_font_getnblinkedfont(font); i++)
        if (zo_font_getlinkedfont(font, i) == linked) {
            zo_xarray_deletecelldebug(font->linkfont, i, font_source, __LINE__);
            break;
        }
    // Dropping the empty array returns the font to the state it had before its first link.
    if (font->linkfont && zo_xarray_getnbcell(font->linkfont) == 0) {
        zo_xarray_freedebug(font->linkfont, font_source, __LINE__);
        font->linkfont = nullptr;
    }
}

int32_t zo_font_getnbfont()
{
    return font_state.fonts ? zo_xarray_getnbcell(font_state.fonts) : 0;
}

// Walks the list from its start, so the cost grows with n. An n past the end answers null; a
// negative one answers the first font.
zo_tfont *zo_font_getindexedfont(int32_t n)
{
    if (!font_state.fonts)
        return nullptr;
    void *c = zo_xarray_getcellfirst(font_state.fonts, 0);
    for (int32_t i = 0; i < n && c; i++)
        c = zo_xarray_getnextcell(font_state.fonts, c);
    return static_cast<zo_tfont *>(c);
}

// The first match in list order wins. A null name looks for the empty name, which is what
// zo_font_new stores for a font created without one.
zo_tfont *zo_font_getnamedfont(const char *name)
{
    for (zo_tfont *f = zo_font_getindexedfont(0); f; f = zo_font_getnextfont(f))
        if (zo_str_cmpcase(f->name, name ? name : "") == 0)
            return f;
    return nullptr;
}

zo_tfont *zo_font_getnextfont(zo_tfont *font)
{
    if (!font || !font_state.fonts)
        return nullptr;
    return static_cast<zo_tfont *>(zo_xarray_getnextcell(font_state.fonts, font));
}

int32_t zo_font_gettype(zo_tfont *font)
{
    return font ? font->type : 0;
}

float zo_font_getscreensizex(zo_tfont *font)
{
    return font ? font->screensizex : 0.0f;
}

float zo_font_getscreensizey(zo_tfont *font)
{
    return font ? font->screensizey : 0.0f;
}

// Only types 2 and 3 can be resized; the others keep the size given at creation.
void zo_font_setscreensize(zo_tfont *font, float x, float y)
{
    if (!font || (font->type != 2 && font->type != 3))
        return;
    font->screensizex = x;
    font->screensizey = y;
}

// Scales by screen size over cell size: with 16-pixel cells and a screen size of 0.5, 8 pixels
// become 0.25. zo_font_screentopixelx turns 0.25 back into 8.
float zo_font_pixeltoscreenx(zo_tfont *font, float x)
{
    return font ? x * font->screensizex / (float)font->charsizex : 0.0f;
}

float zo_font_pixeltoscreeny(zo_tfont *font, float y)
{
    return font ? y * font->screensizey / (float)font->charsizey : 0.0f;
}

float zo_font_screentopixelx(zo_tfont *font, float x)
{
    return font ? x * (float)font->charsizex / font->screensizex : 0.0f;
}

float zo_font_screentopixely(zo_tfont *font, float y)
{
    return font ? y * (float)font->charsizey / font->screensizey : 0.0f;
}

// With startchar 32 and 96 glyphs the codes 32 to 127 are held: 127 gives 95, still below 96,
// while 128 gives 96 and fails. The width table may be indexed only after this test.
static bool font_holds(const zo_tfont *font, int32_t code)
{
    return code >= font->startchar && code - font->startchar < font->nbchar;
}

int32_t zo_font_getproportionnalsizex(zo_tfont *font, int32_t code)
{
    if (!font)
        return 0;
    // Code 32 answers the space size even when the sheet has a glyph for it; codes the font lacks
    // take the same width.
    if (code == 32 || !font_holds(font, code))
        return font->spacesizex;
    return *static_cast<int32_t *>(zo_xarray_getcell(font->widths, code - font->startchar, 0));
}

void zo_font_setproportionnalsizex(zo_tfont *font, int32_t code, int32_t width)
{
    if (!font)
        return;
    // Widths stay between 0 and the cell, so with 16-pixel cells 20 is stored as 16 and -1 as 0.
    width = width < 0 ? 0 : width > font->charsizex ? font->charsizex : width;
    // The getter reads the space size for code 32, so the new width has to go there; the table
    // entry is written as well when the font holds the code.
    if (code == 32)
        zo_font_setspacesizex(font, width);
    if (!font_holds(font, code))
        return;
    *static_cast<int32_t *>(zo_xarray_getcell(font->widths, code - font->startchar, 0)) = width;
}

void zo_font_setspacesizex(zo_tfont *font, int32_t width)
{
    if (font)
        font->spacesizex = width < 0 ? 0 : width > font->charsizex ? font->charsizex : width;
}

void zo_font_setdepth(float z)
{
    font_state.depth = z;
}

void zo_font_setitalicoffset(float v)
{
    font_state.italicoffset = v;
}

void zo_font_setsymbolspacing(float v)
{
    font_state.symbolspacing = v;
}

int32_t zo_font_geteffecttablesize()
{
    return font_state.effecttable ? zo_xarray_getnbcell(font_state.effecttable) : 0;
}

// Replaces the table even when the size is unchanged, so earlier entries are lost. Size 0 leaves
// no table.
void zo_font_seteffecttablesize(int32_t n)
{
    // Switched off before the old table goes, so the flag is never set without a table. The caller
    // fills the new cells and then calls zo_font_enableeffecttable.
    font_state.effecttableenabled = 0;
    n = n < 0 ? 0 : n > ZO_FONT_MAXEFFECT ? ZO_FONT_MAXEFFECT : n;
    if (font_state.effecttable)
        zo_xarray_freedebug(font_state.effecttable, font_source, __LINE__);
    font_state.effecttable = nullptr;
    if (n > 0) {
        font_state.effecttable =
            zo_xarray_newarraydebug((int32_t)sizeof(zo_tfonteffect), font_source, __LINE__);
        zo_xarray_insertblockdebug(font_state.effecttable, 0, n, font_source, __LINE__);
    }
}

void zo_font_enableeffecttable()
{
    // Without a table the call does nothing and the flag stays 0.
    if (font_state.effecttable)
        font_state.effecttableenabled = 1;
}

void zo_font_disableeffecttable()
{
    font_state.effecttableenabled = 0;
}

void zo_font_seteffecttablecell(int32_t index, float yoffset, int32_t alpha, int32_t red,
                                int32_t green, int32_t blue, float italicoffset)
{
    // The size is 0 without a table, so every index is refused then. The enabled flag is not
    // checked, which lets cells be filled while the table is off.
    if (index < 0 || index >= zo_font_geteffecttablesize())
        return;
    auto *e = static_cast<zo_tfonteffect *>(zo_xarray_getcell(font_state.effecttable, index, 0));
    *e = zo_tfonteffect{yoffset, alpha, red, green, blue, italicoffset};
}
