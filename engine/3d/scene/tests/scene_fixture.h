// Fixture of the scene-model tests: the driver on a fresh stand-in with room for
// textures, the picture module, console lines captured, the texture cache emptied and
// its settings cleared at both ends, and checks that no file, chunk or block was left.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_field.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testsupport.h"

using zotest::bytes;

class SceneTest : public ::testing::Test
{
protected:
    zotest::DriverRun driver{options()};
    int32_t usedblocks = 0;

    static zotest::DriverOptions options()
    {
        zotest::DriverOptions o;
        o.memorysize = 48 << 20;
        return o;
    }

    void SetUp() override
    {
        zo_bitmap_install();
        resetcache();
        usedblocks = zo_lowmem_getnbusedblock();
        zotest::captureConsole();
    }

    void TearDown() override
    {
        if (ptr_teng3d->installed)
            zo_eng3d_uninstall();
        resetcache();
        if (m_field) {
            zo_sys_setfield(nullptr);
            zo_field_free(m_field);
        } else {
            for (const std::string &key : m_options)
                zo_field_deletekey(zo_sys_getfield(),
                                   zo_field_getkeyindex(zo_sys_getfield(), key.c_str()));
        }
        EXPECT_EQ(ptr_tfileglobal->nbfile, 0) << "a file was left open";
        EXPECT_EQ(ptr_tfileglobal->nbfilechunck, 0) << "a chunk was left open";
        // the console hook and those of the 3D install go with the registry
        zo_plugin_callbackfree();
        EXPECT_EQ(zo_lowmem_getnbusedblock(), usedblocks) << "memory blocks were leaked";
    }

    static void resetcache()
    {
        zo_material3d_setcachedtexturememory(0);
        zo_material3d_setcachedtexturedirectory("");
        for (int32_t k = 0; k < ZO_MATERIAL3D_NBTXCKIND; k++)
            zo_material3d_setcachedtexturedirectorymask(k, 0);
        zo_material3d_setcachedtexturedirectorymipmap(1);
        ptr_teng3d->nbmaterial = 0;
        ptr_teng3d->material = nullptr;
    }

    // An option of the engine field for this test only.
    void setoption(const char *key, const char *value)
    {
        if (!zo_sys_getfield()) {
            m_field = zo_field_new();
            zo_sys_setfield(m_field);
        }
        zo_tfield *field = zo_sys_getfield();
        int32_t index = zo_field_getkeyindex(field, key);
        if (index >= 0) {
            zo_field_setindexedkeyvalue(field, index, value);
            return;
        }
        zo_field_insertkey(field, key, value, "");
        m_options.push_back(key);
    }

    // A picture of distinct colours; with alpha, a 32-bit one whose alpha varies.
    static zo_tbitmap *picture(const char *name, int32_t x, int32_t y, int32_t bitpixel,
                               bool alpha = false)
    {
        zo_tbitmap *p = zo_bitmap_create(name, x, y, bitpixel);
        for (int32_t j = 0; j < y; j++)
            for (int32_t i = 0; i < x; i++)
                zo_bitmap_drawpixel(p, i, j, alpha ? (i * 37 + j * 11) & 255 : 255, i * 5 & 255,
                                    j * 7 & 255, (i + j) * 3 & 255, ZO_BITMAP_COPY, 255, 255, 255,
                                    255);
        return p;
    }

    // The raw bytes of a picture (unpacked first).
    static bytes pixels(zo_tbitmap *p)
    {
        zo_bitmap_decrunch(p);
        return bytes(p->picture, p->picture + p->size);
    }

    const zotest::TestPlatform &platform() const { return driver.platform(); }

    // What the program wrote under the name (empty when it wrote nothing).
    bytes written(const std::string &name) const
    {
        std::string path = platform().userFile(name);
        return zotest::fileExists(path) ? zotest::readFile(path) : bytes();
    }

    static std::vector<std::string> &console() { return zotest::consoleLines(); }

public:
    // A chunk: tag, little-endian size counting the 8 header bytes, payload.
    static bytes chunk(const char *tag, const bytes &payload)
    {
        bytes b(tag, tag + 4);
        zotest::putLE32(b, (uint32_t)payload.size() + 8);
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    }
    static bytes value(int32_t v)
    {
        bytes b;
        zotest::putLE32(b, (uint32_t)v);
        return b;
    }
    static bytes join(std::initializer_list<bytes> parts)
    {
        bytes b;
        for (const bytes &p : parts)
            b.insert(b.end(), p.begin(), p.end());
        return b;
    }

private:
    std::vector<std::string> m_options;
    zo_tfield *m_field = nullptr; // the engine field made for the options
};

// The fixture with a fresh scene record, freed at the end.
class SceneRecordTest : public SceneTest
{
protected:
    zo_tscn3d *scene = nullptr;

    void SetUp() override
    {
        SceneTest::SetUp();
        scene = zo_scn3d_new();
    }
    void TearDown() override
    {
        zo_scn3d_free(scene);
        SceneTest::TearDown();
    }
};
