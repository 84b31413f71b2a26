// The fonts of the running game mode: material fonts made from the mode's font list and
// their configurations, indexed by position, with wrapped and aligned printing of UTF-16
// texts, measuring in screen units and the engine's shared font settings.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/classes/zo_singleton.h"
#include "engine/classes/zo_string.h"
#include "framework/we_string.h"
#include "framework/wg_vector.h"

class zo_font;
struct zo_tworld3d;

// One font of the table.
struct IndexedFont {
    int32_t mIndex;                     // the number of fonts before it
    zo_string mName;                    // as inserted
    zo_vector2d mDefaultScreenCharSize; // ScreenSizeX, ScreenSizeY of its configuration
    zo_font *mFont;                     // owned by the table
};

class WGFont : public zo_singleton<WGFont>
{
public:
    // 0 left-aligned at x, 1 centred on x, 2 ending at x, 3 justified to the wrap width.
    enum AlignType { eAlignLeft = 0, eAlignCenter = 1, eAlignRight = 2, eAlignJustify = 3 };

    // The table of the running mini-game's fonts; empty while no mini-game runs.
    WGFont();
    ~WGFont() override;

    // Reads FONT_COUNT and the names under the keys "1" to FONT_COUNT of
    // "<directory>/Fonts.cfg" and inserts each font into the world's materials; the
    // message "No font defined" when the count is 0 or the file is missing.
    void LoadFontList(const char *directory, zo_tworld3d *world);
    // The font of "config/Font/<name>.cfg": 1 when it was added, 0 otherwise.
    int InsertFont(char *name);
    // The new font's index, -1 when the engine could not make it (type 3 when
    // proportional, else 2; the material is the world's material of that name).
    int InsertFontWrapper(const WEString &name, int startChar, int charCount, int cellWidth,
                          int cellHeight, float screenWidth, float screenHeight, int charsPerRow,
                          int proportional);

    // The first font whose name equals name, ASCII letters without case; -1 for none.
    int GetFontIndex(const WEString &name);
    int GetFontCount() const { return (int)mFonts.size(); }
    // The engine font of a valid index, else null.
    zo_font *GetFont(int index) const;
    // (0, 0) for an index out of range.
    zo_vector2d GetDefaultScreenCharSize(int index);
    void SetFontSize(const WEString &name, float x, float y);
    void SetFontSize(int index, float x, float y);
    void SetDefaultFontSize(int index);
    // Settings shared by every font of the engine.
    void SetDepth(int index, float depth);
    void SetItalicOffset(float offset);
    void SetSymbolSpacing(float spacing);

    // Wrapped at width screen units (0: 512 cells), aligned as align says.
    void PrintUnicode(unsigned short *text, float x, float y, Color color, int index, float width,
                      AlignType align);
    // The width of the text on one line in screen units; 0.0 for an unknown font or
    // a null text.
    float GetUnicodeTextPixelSize(const WEString &name, unsigned short *text);
    float GetUnicodeTextPixelSize(int index, unsigned short *text);
    // Lines of the text wrapped at width screen units x the current glyph height.
    float GetHeightText(int index, unsigned short *text, int width);

private:
    bool Valid(int index) const { return index >= 0 && index < (int)mFonts.size(); }

    std::vector<IndexedFont> mFonts;
    zo_tworld3d *mWorld = nullptr; // whose materials the fonts take their glyphs from
};
