// The debug overlay: lines printed during a frame, shown in a column at the top left
// of the screen on tinted bands, timed texts, and texts, spheres and lines placed in
// the world; drawn once a frame by Update.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/classes/zo_singleton.h"
#include "engine/classes/zo_string.h"
#include "framework/wg_vector.h"

struct zo_teng3dmatrix;

// Times in seconds, positions in world units, colours 0..255.
struct DebugTimedMessage {
    float mTimeLeft;
    zo_string mText;
};
struct DebugMessage3D {
    zo_vector3d mPosition;
    zo_string mText;
};
struct DebugTimedMessage3D {
    zo_vector3d mPosition;
    float mTimeLeft;
    zo_string mText;
};
struct Sphere3D {
    zo_vector3d mCenter;
    float mRadius;
    int32_t r, g, b, a;
};
struct TimedSphere3D {
    zo_vector3d mCenter;
    float mTimeLeft;
    float mRadius;
    int32_t r, g, b, a;
};
struct TimedLine3D {
    zo_vector3d mStart, mEnd;
    float mTimeLeft;
    float mWidth;
    int32_t r, g, b, a; // the alpha is not used
};

class WGDebug : public zo_singleton<WGDebug>
{
public:
    // Colours from "config/WiiGame.cfg" (DebugTextColor, DebugBackgroundColor; 0 for a
    // missing key or file) and the index of the font "FontTitle" (-1 without it).
    WGDebug();
    ~WGDebug() override;

    // Formats like printf into at most 255 characters (longer texts are cut) and adds
    // the line to this frame's messages.
    void Print(const char *format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    // Draws everything once, ages the timed entries by the frame time and the game
    // speed, removes the expired ones and empties the one-frame lists.
    void Update();

    // The layout of the last Update.
    float GetLineHeight() const
    {
        return mLineHeight;
    }
    float GetGlyphHeight() const
    {
        return mGlyphHeight;
    }

    std::vector<zo_string> mMessages;
    std::vector<DebugTimedMessage> mTimedMessages;
    std::vector<DebugMessage3D> mMessages3D;
    std::vector<DebugTimedMessage3D> mTimedMessages3D;
    std::vector<Sphere3D> mSpheres;
    std::vector<TimedSphere3D> mTimedSpheres;
    std::vector<TimedLine3D> mTimedLines;
    int32_t mTextColor[4];       // red, green, blue, alpha
    int32_t mBackgroundColor[4]; // red, green, blue, alpha
    int32_t mFontIndex;

private:
    void PrintLine(const zo_string &text, float y);
    void PrintAt(const zo_string &text, float x, float y);
    // A text at a world position, 5 units left of and above where the mini-game's
    // camera sees it; a sphere seen from that camera. Nothing without a matrix.
    void PrintInWorld(zo_teng3dmatrix *matrix, const zo_vector3d &position, const zo_string &text);
    void DrawSphere(zo_teng3dmatrix *matrix, const zo_vector3d &centre, float radius, int32_t red,
                    int32_t green, int32_t blue, int32_t alpha);
    void Band(const zo_string &text, float top, float bottom);

    float mLineHeight = 11.0f;
    float mGlyphHeight = 10.0f;
};
