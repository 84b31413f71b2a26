// Class-layer facade of the 16-bit strings.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/data/zo_unicode.h"

// clang-format off
#define ZO_UNICODE_CLASS(X) \
    X(unicode, getchar) \
    X(unicode, clear) \
    X(unicode, copy) \
    X(unicode, getsize) \
    X(unicode, append) \
    X(unicode, appendchar) \
    X(unicode, cmp) \
    X(unicode, cmpcase) \
    X(unicode, find) \
    X(unicode, replace) \
    X(unicode, ucase) \
    X(unicode, appenddec) \
    X(unicode, convertstr)
// clang-format on

class zo_unicode
{
public:
    // No object can be made: the class serves only as a scope for its static members.
    zo_unicode() = delete;
    // Applies ZO_CLASS_STATIC to each row above, so a function is added to the class by adding a
    // row.
    ZO_UNICODE_CLASS(ZO_CLASS_STATIC)
};
