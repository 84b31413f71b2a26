// The debug overlay's configuration, layout and drawing.
#include "framework/wg_debug.h"

#include <cstdarg>
#include <cstdio>

#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_font.h"
#include "engine/classes/zo_render.h"
#include "engine/data/zo_field.h"
#include "framework/wg_app.h"
#include "framework/wg_font.h"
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

template <class T> void agetimed(std::vector<T> &list, float seconds)
{
    for (size_t i = 0; i < list.size();) {
        if (list[i].mTimeLeft > 0.0f) {
            list[i].mTimeLeft -= seconds;
            i++;
        } else {
            list.erase(list.begin() + (std::ptrdiff_t)i);
        }
    }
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
    WGFont *fonts = WGFont::getexistinginstance();
    zo_font *font = fonts ? fonts->GetFont(mFontIndex) : nullptr;
    if (!font)
        return;
    font->strprintwrap(text.getstrbuffer(), k_left, y, mTextColor[3], mTextColor[0], mTextColor[1],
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
    for (size_t j = 0; j < mTimedMessages.size();) {
        DebugTimedMessage &m = mTimedMessages[j];
        if (!(m.mTimeLeft > 0.0f)) {
            mTimedMessages.erase(mTimedMessages.begin() + (std::ptrdiff_t)j);
            continue;
        }
        m.mTimeLeft -= seconds;
        const float y = (float)(mMessages.size() + 1 + j) * mLineHeight;
        PrintLine(m.mText, y);
        Band(m.mText, y, y + k_timedBand);
        j++;
    }

    // Texts, spheres and lines in the world are seen through the running mini-game's
    // camera; with no mini-game running they are not drawn, the timed ones still age
    // and the lines keep their time.
    agetimed(mTimedMessages3D, seconds);
    agetimed(mTimedSpheres, seconds);
    for (size_t i = 0; i < mTimedLines.size();) {
        if (mTimedLines[i].mTimeLeft > 0.0f)
            i++;
        else
            mTimedLines.erase(mTimedLines.begin() + (std::ptrdiff_t)i);
    }

    mMessages.clear();
    mMessages3D.clear();
    mSpheres.clear();
}
