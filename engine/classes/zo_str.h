// Class-layer facade of the 512-byte strings.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/data/zo_str.h"

// clang-format off
#define ZO_STR_CLASS(X) \
    X(str, getchar) \
    X(str, clear) \
    X(str, copy) \
    X(str, getsize) \
    X(str, append) \
    X(str, appendchar) \
    X(str, cmp) \
    X(str, cmpcase) \
    X(str, find) \
    X(str, findcase) \
    X(str, replace) \
    X(str, ucase) \
    X(str, inttodec) \
    X(str, appenddec) \
    X(str, convertunicode) \
    X(str, getfilename)
// clang-format on

class zo_str
{
public:
    // A zo_str is not a string object and holds no text; the class only gives the string functions
    // a scope.
    zo_str() = delete;
    // X(str, append) makes zo_str::append stand for zo_str_append.
    ZO_STR_CLASS(ZO_CLASS_STATIC)
};
