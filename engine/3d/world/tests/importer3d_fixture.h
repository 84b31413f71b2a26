// Fixture of the importer tests: the scene-model fixture with the engine option field
// at its defaults (restored afterwards), a builder freed at the end, small meshes pushed
// through the builder, picture files written into the user folder, and console access.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/3d/scene/tests/scene_fixture.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_importer3d.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/startup/zo_orvandel.h"

class ImporterTest : public SceneTest
{
protected:
    zo_timporter3d *b = nullptr;
    std::vector<zo_tscn3d *> scenes; // converted scenes, freed at the end

    void SetUp() override
    {
        SceneTest::SetUp();
        m_saved = zo_sys_getfield();
        m_engine = zo_field_new();
        zo_sys_setfield(m_engine);
        const int32_t debug = zo_sys_getdebugmode();
        zo_orvandel_updateoption(); // the 57 keys at their defaults
        zo_sys_setdebugmode(debug);
        b = zo_importer3d_new();
    }

    void TearDown() override
    {
        if (b) {
            zo_field_free(zo_importer3d_getfield(b)); // the builder leaves it to its owner
            zo_importer3d_free(b);
        }
        for (zo_tscn3d *s : scenes)
            zo_scn3d_free(s);
        zo_sys_setfield(m_saved);
        zo_field_free(m_engine);
        zo_profile_uninstall();
        SceneTest::TearDown();
    }

    zo_tscn3d *convert()
    {
        zo_tscn3d *s = zo_importer3d_convert(b);
        scenes.push_back(s);
        return s;
    }

    static const char *engineoption(const char *key)
    {
        return zo_field_getnamedkeyvalue(zo_sys_getfield(), key);
    }

    static zo_timporter3dmaterial *material(zo_timporter3d *builder, int32_t i)
    {
        return (zo_timporter3dmaterial *)zo_xarray_getcell(builder->material, i, 0);
    }
    static zo_timporter3dobject *object(zo_timporter3d *builder, int32_t i)
    {
        return (zo_timporter3dobject *)zo_xarray_getcell(builder->object, i, 0);
    }
    static zo_timporter3dface *face(zo_timporter3dobject *o, int32_t i)
    {
        return (zo_timporter3dface *)zo_xarray_getcell(o->face, i, 0);
    }
    static zo_timporter3dvertex *vertex(zo_timporter3dobject *o, int32_t i)
    {
        return (zo_timporter3dvertex *)zo_xarray_getcell(o->vertex, i, 0);
    }
    static int32_t count(zo_txarray *list) { return list ? zo_xarray_getnbcell(list) : 0; }

    // An object of one triangle of side 2 in the xz plane at (x, y, z), its corners new
    // vertices, naming the material.
    void triangle(const char *object, const char *materialname, float x = 0, float y = 0,
                  float z = 0)
    {
        zo_importer3d_objinsert(b, object, x, y, z);
        zo_importer3d_faceinsert(b, materialname, x, y, z, x + 2, y, z, x, y, z + 2);
    }

    // A picture file in the user folder: a name's picture of side n in one colour.
    void writepicture(const char *path, const char *name, int32_t n = 8, int32_t red = 200)
    {
        std::filesystem::create_directories(
            std::filesystem::path(platform().userFile(path)).parent_path());
        zo_tbitmap *p = zo_bitmap_create(name, n, n, 32);
        for (int32_t y = 0; y < n; y++)
            for (int32_t x = 0; x < n; x++)
                zo_bitmap_drawpixel(p, x, y, 255, red, x * 9 & 255, y * 9 & 255, ZO_BITMAP_COPY,
                                    255, 255, 255, 255);
        ASSERT_EQ(zo_bitmap_saveall(p, path), 0) << path;
        zo_bitmap_free(p);
    }

    // Names of the scene's objects in order.
    static std::vector<std::string> names(zo_tscn3d *s)
    {
        std::vector<std::string> out;
        for (int32_t k = 0; k < s->nbobj3d; k++)
            out.emplace_back(s->obj3d[k].name);
        return out;
    }

    static std::string materialname(zo_tscn3d *s, int32_t i)
    {
        zo_tmaterial3d *m = zo_scn3d_getindexedmaterial3d(s, i);
        return m && m->bitmap ? std::string(zo_bitmap_getname(m->bitmap)) : std::string();
    }

    static bool printed(const std::string &line) { return zotest::consoleSaw(line); }
    static bool printedstart(const std::string &start)
    {
        for (const std::string &l : console())
            if (l.compare(0, start.size(), start) == 0)
                return true;
        return false;
    }

private:
    zo_tfield *m_saved = nullptr;
    zo_tfield *m_engine = nullptr;
};
