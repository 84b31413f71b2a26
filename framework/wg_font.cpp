// The font table: the font list and configurations read, printing and measuring.
#include "framework/wg_font.h"

#include "engine/base/zo_base.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_font.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"

namespace
{

// Keeps the engine fonts of the running mini-game in a table and passes printing and measuring
// calls to them by index. Filling runs one way: the constructor calls LoadFontList, which hands
// the listed names to InsertFont, which reads a configuration and has InsertFontWrapper make the
// engine font and append it. A font's position in the table is its index, so entries must not be
// reordered. Glyph size is set per font, while depth, italic offset and symbol spacing are shared
// engine settings, so callers set them before they print or measure.
const char16_t *units(unsigned short *text)
{
    return reinterpret_cast<const char16_t *>(text);
}

} // namespace

WGFont::WGFont()
{
    // the running mini-game's font list, its glyphs in the world of its base; with no
    // mini-game running the table stays empty
    if (!g_pMiniGame)
        return;
    zo_tworld3d *world =
        g_pMiniGame->mBase ? zo_base_getworld3d(g_pMiniGame->GetBaseRecord()) : nullptr;
    LoadFontList(g_pMiniGame->mDirectory.getstrbuffer(), world);
}

WGFont::~WGFont()
{
    // Copies of an IndexedFont share one engine font, so it is freed here by the table and not by
    // the entry.
    for (IndexedFont &f : mFonts)
        if (f.mFont)
            f.mFont->free();
    mFonts.clear();
}

void WGFont::LoadFontList(const char *directory, zo_tworld3d *world)
{
    // InsertFontWrapper reads mWorld, so it must be set before the first font is made.
    mWorld = world;
    zo_string path(directory ? directory : "");
    path.append("/Fonts.cfg");
    zo_tfield *field = WGUtils::CreateFieldFromFile(path.getstrbuffer());
    int count = WGUtils::GetCountFromField(field, "FONT_COUNT");
    if (count == 0)
        zo_driver::messagebox("No font defined");
    // Keys count from 1 but table indexes from 0, and a failed font takes no index: if font 2 of 3
    // fails, fonts 1 and 3 get indexes 0 and 1 in a fresh table.
    for (int i = 1; i <= count; i++) {
        zo_string key(i);
        const char *name = WGUtils::GetStringFromField(field, key.getstrbuffer());
        zo_string copy(name ? name : "");
        InsertFont(copy.getstrbuffer()); // a font that fails is left out
    }
    if (field)
        zo_field_free(field);
}

int WGFont::InsertFont(char *name)
{
    zo_string path("config/Font/");
    path.append(name ? name : "");
    path.append(".cfg");
    FontConfigData data{};
    if (!WGUtils::LoadFontData(path.getstrbuffer(), &data))
        return 0;
    // SpaceSizeX is read but the engine measures its own spaces
    int index = InsertFontWrapper(WEString(name ? name : ""), data.StartChar, data.NbChar,
                                  data.CharSizeX, data.CharSizeY, data.ScreenSizeX,
                                  data.ScreenSizeY, data.NbCharX, data.Proportional);
    // Index 0 is a success, so the test is against -1 and not against zero.
    return index == -1 ? 0 : 1;
}

int WGFont::InsertFontWrapper(const WEString &name, int startChar, int charCount, int cellWidth,
                              int cellHeight, float screenWidth, float screenHeight,
                              int charsPerRow, int proportional)
{
    const char *text = name.getstrbuffer();
    zo_tfont *record = zo_font_new(text, nullptr, mWorld, text, startChar, charCount, cellWidth,
                                   cellHeight, screenWidth, screenHeight, charsPerRow,
                                   proportional ? ZO_FONT_MATERIALPROPORTIONAL : ZO_FONT_MATERIAL);
    if (!record)
        return -1;
    IndexedFont f;
    // Taken before push_back, so it equals the position the entry will have: with two fonts
    // present the third gets 2.
    f.mIndex = (int32_t)mFonts.size();
    f.mName = name;
    f.mDefaultScreenCharSize = zo_vector2d(screenWidth, screenHeight);
    f.mFont = zo_font::getparentclass(record);
    mFonts.push_back(f);
    return f.mIndex;
}

// With duplicate names the first entry wins; a later one can be reached by its index alone.
int WGFont::GetFontIndex(const WEString &name)
{
    for (const IndexedFont &f : mFonts)
        if (zo_str_cmpcase(f.mName.getstrbuffer(), name.getstrbuffer()) == 0)
            return f.mIndex;
    return -1;
}

zo_font *WGFont::GetFont(int index) const
{
    return Valid(index) ? mFonts[(size_t)index].mFont : nullptr;
}

zo_vector2d WGFont::GetDefaultScreenCharSize(int index)
{
    return Valid(index) ? mFonts[(size_t)index].mDefaultScreenCharSize : zo_vector2d();
}

void WGFont::SetFontSize(const WEString &name, float x, float y)
{
    SetFontSize(GetFontIndex(name), x, y);
}

// Changes the live size and leaves the stored default alone, so SetDefaultFontSize can bring it
// back.
void WGFont::SetFontSize(int index, float x, float y)
{
    if (Valid(index))
        mFonts[(size_t)index].mFont->setscreensize(x, y);
}

void WGFont::SetDefaultFontSize(int index)
{
    if (Valid(index)) {
        const zo_vector2d &d = mFonts[(size_t)index].mDefaultScreenCharSize;
        mFonts[(size_t)index].mFont->setscreensize(d.x, d.y);
    }
}

// The index merely gates the call; the depth itself applies to the engine's fonts as a whole.
void WGFont::SetDepth(int index, float depth)
{
    if (Valid(index))
        zo_font::setdepth(depth);
}

void WGFont::SetItalicOffset(float offset)
{
    zo_font::setitalicoffset(offset);
}

void WGFont::SetSymbolSpacing(float spacing)
{
    zo_font::setsymbolspacing(spacing);
}

void WGFont::PrintUnicode(unsigned short *text, float x, float y, Color color, int index,
                          float width, AlignType align)
{
    if (!Valid(index) || !text)
        return;
    zo_font *font = mFonts[(size_t)index].mFont;
    // The wrap width becomes whole pixels, with its fraction cut off.
    int32_t pixels = (int32_t)font->screentopixelx(width);
    font->unicodeprintwrap(units(text), x, y, color.a, color.r, color.g, color.b, pixels,
                           (int32_t)align);
}

float WGFont::GetUnicodeTextPixelSize(const WEString &name, unsigned short *text)
{
    // An unknown name becomes -1, which Valid rejects in the other overload, giving 0.0.
    return GetUnicodeTextPixelSize(GetFontIndex(name), text);
}

float WGFont::GetUnicodeTextPixelSize(int index, unsigned short *text)
{
    if (!Valid(index) || !text)
        return 0.0f;
    zo_font *font = mFonts[(size_t)index].mFont;
    return font->pixeltoscreenx((float)font->unicodegettextsize(units(text)));
}

float WGFont::GetHeightText(int index, unsigned short *text, int width)
{
    if (!Valid(index) || !text)
        return 0.0f;
    zo_font *font = mFonts[(size_t)index].mFont;
    int32_t pixels = (int32_t)font->screentopixelx((float)width);
    // Uses the size last set: three wrapped lines at a glyph height of 12 give 36.
    return (float)font->unicodegetwrapnbline(units(text), pixels) * font->getscreensizey();
}
