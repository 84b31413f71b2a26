// Static operations shared by the framework and the game: configuration files read
// into engine fields, texts from framework strings, screen units, random numbers and
// rounding, and the gate that holds the frame loop back after a console error screen.
#pragma once

#include <cstdint>

#include "framework/wg_vector.h"

struct zo_tfield;
class zo_bitmap;
class zo_font;
class WEString;
class WEUnicodeTextPtr;

// A font configuration "config/Font/<name>.cfg", every value zero before reading.
struct FontConfigData {
    int32_t StartChar;
    int32_t NbChar;
    int32_t CharSizeX;
    int32_t CharSizeY;
    float ScreenSizeX;
    float ScreenSizeY;
    int32_t NbCharX;
    int32_t Proportional;
    int32_t SpaceSizeX;
};

class WGUtils
{
public:
    WGUtils() = delete;

    // Directions; the vertical axis points down, so up is (0, -1, 0).
    static const zo_vector3d vUP, vDOWN, vXPOS, vXNEG, vZPOS, vZNEG, vZERO;
    // Engine angles, 8192 a turn.
    static constexpr int32_t ANG_2PI = 8192;
    static constexpr int32_t ANG_PI = 4096;
    static constexpr int32_t ANG_PI_2 = 2048;
    static constexpr int32_t ANG_PI_3 = 1365;
    static constexpr int32_t ANG_PI_16 = 256;
    static constexpr float fANG_PI = 4096.0f;
    static constexpr float fANG_PI_2 = 2048.0f;
    static constexpr float fANG_PI_8 = 512.0f;
    static constexpr float fANG_PI_32 = 128.0f;

    // A new field (the caller's) of the file's lines, or null after the message
    // "File '<path>' not found." when the file is missing or empty.
    static zo_tfield *CreateFieldFromFile(const char *path);
    // Keys are found by name ignoring case, the first in file order. The value text
    // inside the field, or null.
    static char *GetStringFromField(zo_tfield *field, const char *name);
    // Element index of the comma-separated value (the whole value for -1 or an index
    // past the last element); 0 or 0.0 without the key or the field.
    static int GetIntFromField(zo_tfield *field, const char *name, int index);
    static float GetFloatFromField(zo_tfield *field, const char *name, int index);
    // A count of entries a configuration file announces: never more than the field
    // holds keys (each entry needs one), never below 0.
    static int GetCountFromField(zo_tfield *field, const char *name);

    // Reads a font configuration into data (whole values; a missing key gives 0).
    // 0 after the message "File '<path>' not found." when the file is missing or empty.
    static int LoadFontData(const char *path, FontConfigData *data);

    // A picture font made of a configuration and its glyph picture, whose cell sizes
    // are the configured ones in 1/256 of the picture; the font then owns the
    // picture. Null (the picture freed) when the font cannot be made.
    static zo_font *NewPictureFont(const char *name, zo_bitmap *picture,
                                   const FontConfigData &data);

    // A picture loaded from a file through a memory file, or null; never a message.
    // Pictures taken from a game world's base come with the base.
    static zo_bitmap *LoadBitmap(const char *path);

    // The string's characters as UTF-16 units, owned by the handle's last holder.
    static WEUnicodeTextPtr CreateUnicodeFromString(const WEString &text);

    // Screen units: 256 across the screen's width and 256 down its height.
    static float GetUnitSizeFromRealWidth(float pixels);
    static float GetUnitSizeFromRealHeight(float pixels);
    static zo_vector2d GetUnitSizeFromRealSize(const zo_vector2d &pixels);

    // k drawn in 0..200000 by the engine's generator, f = k / 200001: 0 <= f < 1.
    static float rand();
    // low + (high - low) f, rounded as Round does.
    static int Rand(int low, int high);
    // low + (high - low) f; 0.0 without drawing when low > high.
    static float Rand(float low, float high);
    // Truncated toward zero, plus one only when the fraction left is above 0.5.
    static int Round(float x);
    // x mapped from a0..a1 onto b0..b1.
    static float Scale(float a0, float a1, float b0, float b1, float x);

    // 1 when the frame loop may update and render this frame. After an error screen
    // closed it flushes the screen and answers 0 for ten frames; otherwise it resumes
    // the sounds paused for the error and answers 1.
    static int IsPassedEnoughFramedAfterAnError();
};
