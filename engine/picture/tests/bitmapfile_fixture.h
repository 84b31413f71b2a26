// Fixture of the picture-file tests: the picture fixture, files put on the stand-in's
// disc or read back from its user folder, the committed fixtures of tests/data, and a
// check that no file handle or chunk was left open.
#pragma once

#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/picture/tests/bitmap_fixture.h"
#include "engine/picture/zo_bitmapfile.h"

#include <string>

class BitmapFileTest : public BitmapTest
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(ptr_tfileglobal->nbfile, 0) << "a file was left open";
        EXPECT_EQ(ptr_tfileglobal->nbfilechunck, 0) << "a chunk was left open";
        BitmapTest::TearDown();
    }

    const zotest::TestPlatform &platform() const { return driver.platform(); }

    // A committed fixture of tests/data.
    static bytes fixture(const std::string &name)
    {
        std::string here = __FILE__;
        return zotest::readFile(here.substr(0, here.rfind('/')) + "/data/" + name);
    }

    void addFile(const std::string &name, const bytes &data) const
    {
        platform().addDiscFile(name, data);
    }

    // What the program wrote under the name (empty when it wrote nothing).
    bytes written(const std::string &name) const
    {
        std::string path = platform().userFile(name);
        return zotest::fileExists(path) ? zotest::readFile(path) : bytes();
    }

    // Loads the file with the reader; the file is put on the disc first.
    zo_tbitmap *load(zo_tbitmap *(*reader)(const char *), const std::string &name,
                     const bytes &data) const
    {
        addFile(name, data);
        return reader(name.c_str());
    }

    // Every pixel's colour, as the picture reads it, against raw rows of 3 (red, green,
    // blue) or 4 (and alpha) bytes; answers the first difference, or "" when equal.
    static std::string compare(zo_tbitmap *p, const bytes &expected, int32_t channels)
    {
        if (!p)
            return "no picture";
        if ((int64_t)p->sizex * p->sizey * channels != (int64_t)expected.size())
            return "size " + std::to_string(p->sizex) + " x " + std::to_string(p->sizey);
        for (int32_t y = 0; y < p->sizey; y++)
            for (int32_t x = 0; x < p->sizex; x++) {
                std::vector<int32_t> c = color(p, x, y);
                const uint8_t *e = expected.data() + (y * p->sizex + x) * channels;
                bool same =
                    c[1] == e[0] && c[2] == e[1] && c[3] == e[2] && (channels == 3 || c[0] == e[3]);
                if (!same)
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        return "";
    }

public:
    // A chunk: tag, little-endian size counting the 8 header bytes, payload.
    static bytes chunk(const char *tag, const bytes &payload)
    {
        bytes b(tag, tag + 4);
        zotest::putLE32(b, (uint32_t)payload.size() + 8);
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    }

    static bytes le32(int32_t v)
    {
        bytes b;
        zotest::putLE32(b, (uint32_t)v);
        return b;
    }

    static bytes cat(std::initializer_list<bytes> parts)
    {
        bytes b;
        for (const bytes &p : parts)
            b.insert(b.end(), p.begin(), p.end());
        return b;
    }
};
