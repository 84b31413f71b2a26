// Class-layer wrapper of a font: newfont makes the font and binds its wrapper; free(),
// or the font module freeing the font, deletes the wrapper.
#pragma once

#include "engine/classes/zo_bitmap.h"
#include "engine/classes/zo_classwrapper.h"
#include "engine/classes/zo_world3d.h"
#include "engine/picture/zo_font.h"

// Rows: (result, method, parameters, function, call arguments).
// clang-format off
#define ZO_FONT_CLASSMETHODS(X)                                                                    \
    X(void, free, (), zo_font_free, (record))                                                      \
    X(float, getscreensizey, (), zo_font_getscreensizey, (record))                                 \
    X(void, setscreensize, (float x, float y), zo_font_setscreensize, (record, x, y))              \
    X(float, pixeltoscreenx, (float x), zo_font_pixeltoscreenx, (record, x))                       \
    X(float, screentopixelx, (float x), zo_font_screentopixelx, (record, x))                       \
    X(void, unicodeprint, (const char16_t *text, float x, float y, int32_t a, int32_t r,          \
      int32_t g, int32_t b), zo_font_unicodeprint, (record, text, x, y, a, r, g, b))               \
    X(void, strprintwrap, (const char *text, float x, float y, int32_t a, int32_t r, int32_t g,   \
      int32_t b, int32_t width, int32_t align), zo_font_strprintwrap,                              \
      (record, text, x, y, a, r, g, b, width, align))                                              \
    X(void, unicodeprintwrap, (const char16_t *text, float x, float y, int32_t a, int32_t r,      \
      int32_t g, int32_t b, int32_t width, int32_t align), zo_font_unicodeprintwrap,               \
      (record, text, x, y, a, r, g, b, width, align))                                              \
    X(int32_t, unicodegettextsize, (const char16_t *text), zo_font_unicodegettextsize,            \
      (record, text))                                                                              \
    X(int32_t, unicodegetwrapnbline, (const char16_t *text, int32_t width),                       \
      zo_font_unicodegetwrapnbline, (record, text, width))
#define ZO_FONT_CLASSSTATIC(X) \
    X(font, setdepth) \
    X(font, setitalicoffset) \
    X(font, setsymbolspacing)
// clang-format on

class zo_font
    : public zo_classwrapper<zo_font, zo_tfont, zo_font_getparentclass, zo_font_setparentclass>
{
public:
    static constexpr char source[] = "zo_font.h";

    explicit zo_font(zo_tfont *font) : zo_classwrapper(font) {}

    // Null when the font cannot be made. A null bitmap or world passes a null record.
    static zo_font *newfont(const char *name, zo_bitmap *bitmap, zo_world3d *world3d,
                            const char *materialname, int32_t startchar, int32_t nbchar,
                            int32_t charsizex, int32_t charsizey, float screensizex,
                            float screensizey, int32_t nbcharx, int32_t type)
    {
        return bindnew(zo_font_new(name, bitmap ? bitmap->getbaseclass() : nullptr,
                                   world3d ? world3d->getbaseclass() : nullptr, materialname,
                                   startchar, nbchar, charsizex, charsizey, screensizex,
                                   screensizey, nbcharx, type));
    }

    // free() ends with the wrapper deleted: nothing may touch it afterwards.
    ZO_FONT_CLASSMETHODS(ZO_CLASS_METHOD)
    ZO_FONT_CLASSSTATIC(ZO_CLASS_STATIC)
};
