// Class-layer facade of the file layer.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/files/zo_file.h"

// clang-format off
#define ZO_FILE_CLASS(X) \
    X(file, open) \
    X(file, read) \
    X(file, close) \
    X(file, getsize)
// clang-format on

class zo_file
{
public:
    zo_file() = delete;
    ZO_FILE_CLASS(ZO_CLASS_STATIC)
};
