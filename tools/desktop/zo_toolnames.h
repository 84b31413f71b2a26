// Name checks shared by the desktop tools' command lines.
#pragma once

#include <cstring>
#include <string>

#include "engine/data/zo_str.h"

// Names the engine resolves inside its folders: relative, without a drive and without a
// ".." part. Host-side forms are refused before the engine sees them.
inline bool zo_tool_confined(const char *name)
{
    if (!name[0] || name[0] == '/' || name[0] == '\\' || strchr(name, ':'))
        return false;
    std::string n(name);
    for (char &c : n)
        if (c == '\\')
            c = '/';
    size_t start = 0;
    while (start <= n.size()) {
        size_t end = n.find('/', start);
        if (end == std::string::npos)
            end = n.size();
        if (n.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// Whether name's extension equals extension, ASCII case ignored.
inline bool zo_tool_hasextension(const char *name, const char *extension)
{
    char found[ZO_STR_SIZE];
    zo_str_getfileextension(found, name);
    return zo_str_cmpcase(found, extension) == 0;
}
