// The UTF-8 reader of the build-time generators' text sources, on its own so that the
// small tools without the engine can use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Decodes the character of one to four bytes that starts at text[*at] into *code and
// moves *at past it; false, with *at left alone, for a byte that starts no sequence, a
// sequence cut by the end of the text or a continuation byte missing.
inline bool zo_utf8_next(const std::string &text, size_t *at, uint32_t *code)
{
    const unsigned char c = (unsigned char)text[*at];
    size_t n;
    uint32_t v;
    if (c < 0x80)
        v = c, n = 1;
    else if ((c & 0xE0) == 0xC0)
        v = c & 0x1F, n = 2;
    else if ((c & 0xF0) == 0xE0)
        v = c & 0x0F, n = 3;
    else if ((c & 0xF8) == 0xF0)
        v = c & 0x07, n = 4;
    else
        return false;
    if (text.size() - *at < n)
        return false;
    for (size_t k = 1; k < n; k++) {
        const unsigned char d = (unsigned char)text[*at + k];
        if ((d & 0xC0) != 0x80)
            return false;
        v = v << 6 | (d & 0x3F);
    }
    *code = v;
    *at += n;
    return true;
}
