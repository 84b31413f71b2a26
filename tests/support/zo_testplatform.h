// Test helper: the console stand-in on fresh temporary disc and user folders, with
// the virtual clock. When the object goes away the engine's memory manager lets go
// of its heaps (they may lie in the arenas), the stand-in returns to its defaults
// and the low driver's state is cleared. An object made while another one lives
// (a helper that brings its own, inside a fixture that has one) shares the first
// one's folders and leaves the reset to it.
#pragma once

#include <string>

#include "tests/support/zo_testsupport.h"

namespace zotest
{

class TestPlatform
{
public:
    TestPlatform();
    ~TestPlatform();
    TestPlatform(const TestPlatform &) = delete;
    TestPlatform &operator=(const TestPlatform &) = delete;

    const std::string &disc() const { return m_disc; } // the disc folder (read-only to the program)
    const std::string &user() const { return m_user; } // the user (flash) folder
    // Host path of a name in the disc or user folder.
    std::string discFile(const std::string &name) const { return m_disc + "/" + name; }
    std::string userFile(const std::string &name) const { return m_user + "/" + name; }
    // Writes a disc file (parent folders created).
    void addDiscFile(const std::string &name, const bytes &data) const;
    void addDiscFile(const std::string &name, const std::string &text) const;

private:
    TempDir m_root;
    std::string m_disc;
    std::string m_user;
    TestPlatform *m_outer; // the object that owns the stand-in, null for this one
};

// Reads an 8-bit RGB PNG as a standard viewer would: signature, chunk CRCs,
// header, inflated rows and their filters. False (with the reason in *error) when
// the file is not such a PNG.
bool readPng(const std::string &path, uint32_t *width, uint32_t *height, bytes *rgb,
             std::string *error);

} // namespace zotest
