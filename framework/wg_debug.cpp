// The debug overlay's configuration, layout and drawing.
#include "framework/wg_debug.h"

#include <cstdarg>
#include <cstdio>

#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_eng3d.h"
#include "engine/classes/zo_font.h"
#include "engine/classes/zo_render.h"
#include "engine/data/zo_field.h"
#include "framework/wg_app.h"
#include "framework/wg_font.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"

namespace
{

// Layout in screen units: the column never passes k_columnHeight.
const float k_lineHeight = 11.0f;
const float k_glyphHeight = 10.0f;
const float k_smallGlyphHeight = 9.0f;
const float k_columnHeight = 254.0f;
const float k_glyphWidth = 7.0f;
const float k_left = 5.0f;
const float k_right = 250.0f;
const float k_timedBand = 10.0f;
// Wrap width of a line, in screen units.
const float k_wrapWidth = 1000.0f;
// Depth of the bands above the driver's nearest accepted depth.
const float k_bandDepth = 100.0f;
// Formatted texts keep at most this many characters.
const int k_printSize = 256;
// A text placed in the world starts this many screen units left of and above its point.
const float k_textOffset = 5.0f;
// Spheres in the world: bands of the sphere, and their material.
const int32_t k_sphereSegments = 10;
const int32_t k_sphereMaterial = 0;

// Removes the entries whose time is up; when live, ages every other one and hands it
// to draw with its place among the remaining ones (all of them handled this frame).
template <class T, class Draw>
void walktimed(std::vector<T> &list, float seconds, bool live, Draw draw)
{
    for (size_t i = 0; i < list.size();) {
        if (!(list[i].mTimeLeft > 0.0f)) {
            list.erase(list.begin() + (std::ptrdiff_t)i);
            continue;
        }
        if (live) {
            list[i].mTimeLeft -= seconds;
            draw(list[i], i);
        }
        i++;
    }
}

// The running mini-game's world matrix, null without a mini-game, base or world.
zo_teng3dmatrix *worldmatrix()
{
    zo_tbase *base = g_pMiniGame ? g_pMiniGame->GetBaseRecord() : nullptr;
    zo_tworld3d *world = base ? zo_base_getworld3d(base) : nullptr;
    return world ? zo_world3d_getmatrix(world) : nullptr;
}

} // namespace

WGDebug::WGDebug() : mTextColor{255, 255, 255, 255}, mBackgroundColor{255, 255, 255, 255}
{
    zo_tfield *field = WGUtils::CreateFieldFromFile("config/WiiGame.cfg");
    for (int n = 0; n < 4; n++) {
        mTextColor[n] = WGUtils::GetIntFromField(field, "DebugTextColor", n);
        mBackgroundColor[n] = WGUtils::GetIntFromField(field, "DebugBackgroundColor", n);
    }
    if (field)
        zo_field_free(field);
    mFontIndex = WGFont::getinstance()->GetFontIndex("FontTitle");
}

WGDebug::~WGDebug() {}

void WGDebug::Print(const char *format, ...)
{
    char text[k_printSize] = "";
    if (format) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
    }
    mMessages.emplace_back(text);
}

void WGDebug::PrintLine(const zo_string &text, float y)
{
    PrintAt(text, k_left, y);
}

void WGDebug::PrintAt(const zo_string &text, float x, float y)
{
    WGFont *fonts = WGFont::getexistinginstance();
    zo_font *font = fonts ? fonts->GetFont(mFontIndex) : nullptr;
    if (!font)
        return;
    font->strprintwrap(text.getstrbuffer(), x, y, mTextColor[3], mTextColor[0], mTextColor[1],
                       mTextColor[2], (int32_t)font->screentopixelx(k_wrapWidth), 0);
}

void WGDebug::Band(const zo_string &text, float top, float bottom)
{
    if (text.getsize() == 0)
        return;
    const float z = zo_driver::getznearlimit() + k_bandDepth;
    zo_render::shader(0, 1, mBackgroundColor[3], mBackgroundColor[0], mBackgroundColor[1],
                      mBackgroundColor[2], ZO_RENDER_FLATTRANS);
    zo_render::begin(ZO_RENDER_BEGINSCREEN);
    zo_render::vertex(k_left, top, z, 255.0f, 255.0f, 255.0f);
    zo_render::vertex(k_right, top, z, 255.0f, 255.0f, 255.0f);
    zo_render::vertex(k_right, bottom, z, 255.0f, 255.0f, 255.0f);
    zo_render::vertex(k_left, bottom, z, 255.0f, 255.0f, 255.0f);
    zo_render::end();
}

void WGDebug::PrintInWorld(zo_teng3dmatrix *matrix, const zo_vector3d &position,
                           const zo_string &text)
{
    if (!matrix)
        return;
    const zo_vector3d &camera = g_pMiniGame->mCameraPosition;
    float x = position.x, y = position.y, z = position.z;
    zo_eng3d::projectpointtocamera2d(matrix, camera.x, camera.y, camera.z, &x, &y, &z);
    PrintAt(text, zo_eng3d::convertscreentorenderx(x) - k_textOffset,
            zo_eng3d::convertscreentorendery(y) - k_textOffset);
}

void WGDebug::DrawSphere(zo_teng3dmatrix *matrix, const zo_vector3d &centre, float radius,
                         int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    if (!matrix)
        return;
    const zo_vector3d &camera = g_pMiniGame->mCameraPosition;
    zo_render::camera(camera.x, camera.y, camera.z, matrix);
    zo_render::shader(0, k_sphereMaterial, alpha, red, green, blue, ZO_RENDER_FLATTRANS);
    zo_render::sphere(centre.x, centre.y, centre.z, radius, k_sphereSegments);
}

void WGDebug::Update()
{
    const float speed = g_pApp ? g_pApp->mGameSpeed : 1.0f;
    const float seconds = zo_driver::getftimer() * speed / 1000.0f;

    const size_t n = mMessages.size() + mTimedMessages.size();
    mLineHeight = k_lineHeight;
    mGlyphHeight = k_glyphHeight;
    if ((float)n * k_lineHeight > k_columnHeight) {
        mGlyphHeight = k_smallGlyphHeight;
        mLineHeight = k_columnHeight / (float)n;
    }

    WGFont *fonts = WGFont::getexistinginstance();
    for (size_t i = 0; i < mMessages.size(); i++) {
        const float y = (float)i * mLineHeight;
        if (fonts && fonts->GetFont(mFontIndex))
            fonts->SetFontSize(mFontIndex, k_glyphWidth, mGlyphHeight);
        PrintLine(mMessages[i], y);
        Band(mMessages[i], y, y + mLineHeight);
    }

    // expired entries go first, so that the rest is drawn in this frame's places
    walktimed(mTimedMessages, seconds, true, [&](const DebugTimedMessage &m, size_t j) {
        const float y = (float)(mMessages.size() + 1 + j) * mLineHeight;
        PrintLine(m.mText, y);
        Band(m.mText, y, y + k_timedBand);
    });

    // Texts, spheres and lines in the world are seen from the running mini-game's
    // camera through its world's matrix; without them texts and spheres are not drawn
    // (the timed ones still age) and the lines keep their time.
    zo_teng3dmatrix *matrix = worldmatrix();
    for (const DebugMessage3D &m : mMessages3D)
        PrintInWorld(matrix, m.mPosition, m.mText);
    walktimed(mTimedMessages3D, seconds, true, [&](const DebugTimedMessage3D &m, size_t) {
        PrintInWorld(matrix, m.mPosition, m.mText);
    });
    for (const Sphere3D &s : mSpheres)
        DrawSphere(matrix, s.mCenter, s.mRadius, s.r, s.g, s.b, s.a);
    walktimed(mTimedSpheres, seconds, true, [&](const TimedSphere3D &s, size_t) {
        DrawSphere(matrix, s.mCenter, s.mRadius, s.r, s.g, s.b, s.a);
    });
    zo_base *base = g_pMiniGame ? g_pMiniGame->mBase : nullptr;
    walktimed(mTimedLines, seconds, base && matrix, [&](const TimedLine3D &l, size_t) {
        WGUtils::DrawLine(*base, l.mStart, l.mEnd, l.mWidth, l.r, l.g, l.b);
    });

    mMessages.clear();
    mMessages3D.clear();
    mSpheres.clear();
}
