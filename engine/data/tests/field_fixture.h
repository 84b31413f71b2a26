// Fixture of the text-format tests (line readers, fields, text documents, localised
// texts): the file-layer fixture with its leak checks, files built in memory, chunk
// images, UTF-16 text and a capture of the console lines.
#pragma once

#include "engine/files/tests/file_fixture.h"

#include <string>
#include <vector>

#include "engine/kernel/zo_plugin.h"
#include "tests/support/zo_testconsole.h"

namespace fieldtest
{

using zotest::bytes;

inline bytes chunk(const std::string &tag, const bytes &payload)
{
    bytes b;
    zotest::putText(b, tag);
    zotest::putLE32(b, (uint32_t)payload.size() + 8);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

inline bytes cat(std::initializer_list<bytes> parts)
{
    bytes b;
    for (const bytes &p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

inline bytes le32(uint32_t v)
{
    bytes b;
    zotest::putLE32(b, v);
    return b;
}

// A text slot of a FIEL key: the text and zeros up to the width.
inline bytes slot(const std::string &text, size_t width)
{
    bytes b(text.begin(), text.end());
    b.resize(width, 0);
    return b;
}

// UTF-16 little-endian bytes of a text (each char16_t one unit), no mark.
inline bytes utf16(const std::u16string &text)
{
    bytes b;
    for (char16_t c : text)
        zotest::putLE16(b, c);
    return b;
}

inline std::u16string u16(const char16_t *text)
{
    return text ? std::u16string(text) : std::u16string();
}

} // namespace fieldtest

class TextFormatTest : public FileTest
{
protected:
    void SetUp() override
    {
        FileTest::SetUp();
        zotest::captureConsole();
    }

    // True when a console line holds the text.
    static bool printed(const std::string &text)
    {
        for (const std::string &line : zotest::consoleLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // A handle writing into a fresh memory file of that name.
    static int32_t create(const char *name)
    {
        zo_filememory_directcreate(name);
        int32_t h;
        zo_file_open(name, &h, 0);
        return h;
    }

    // A handle reading a new memory file holding the bytes.
    static int32_t open(const char *name, const zotest::bytes &data)
    {
        memoryFile(name, data);
        int32_t h;
        zo_file_open(name, &h, 1);
        return h;
    }

    static void dropfile(const char *name) { zo_filememory_uninstall(name); }
};
