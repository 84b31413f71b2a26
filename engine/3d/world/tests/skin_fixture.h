// Fixture of the skin tests: the scene view (3D core on the recording back end) with
// a world for the skins' materials, skins freed at the end, and builders of small
// skins, animation scenes and SKIN chunks in memory.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/3d/scene/tests/scene_build.h"
#include "engine/3d/scene/tests/view_fixture.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/tests/world_fixture.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_filememory.h"

namespace skintest
{

// A scene of named objects, each a triangle of side 2 lying at (x, 0, 0), x = 4 k;
// the scene has one material of the named picture.
inline zo_tscn3d *namedscene(std::initializer_list<const char *> names,
                             const char *picturename = "skinpic")
{
    zo_tscn3d *s = zo_scn3d_new();
    zo_scn3d_insertmaterial3d(s, zo_bitmap_create(picturename, 8, 8, 16), 1);
    float x = 0;
    for (const char *n : names) {
        worldtest::addobject(s, n, {worldtest::flat(x, 0, 0)});
        x += 4;
    }
    return s;
}

// An animation scene: for each name an object with keys rotation keys whose x
// positions are base + key, and as many camera keys.
inline zo_tscn3d *animscene(std::initializer_list<const char *> names, int32_t keys, float base = 0)
{
    zo_tscn3d *s = zo_scn3d_new();
    for (const char *n : names) {
        const int32_t i = zo_scn3d_insertobj3d(s, n, 0, 0, 0);
        for (int32_t k = 0; k < keys; k++) {
            const zo_teng3dquatern q = {base + (float)k, 0, 0, 0, 0, 0, 1};
            zo_obj3d_insertquaternanim(&s->obj3d[i], k, &q);
        }
    }
    for (int32_t k = 0; k < keys; k++)
        zo_scn3d_insertcameraanimangle(s, k, 0, 0, 0, base + (float)k, 0, 0);
    zo_scn3d_updatenbmaxanim(s);
    return s;
}

class SkinTest : public SceneViewTest
{
protected:
    zo_tworld3d *world = nullptr;
    std::vector<zo_tskin *> skins;

    void SetUp() override
    {
        SceneViewTest::SetUp();
        world = zo_world3d_createemptyworld3d();
    }
    void TearDown() override
    {
        for (zo_tskin *s : skins)
            zo_skin_free(world, s);
        zo_world3d_free(world);
        SceneViewTest::TearDown();
    }

    zo_tskin *keep(zo_tskin *s)
    {
        if (s)
            skins.push_back(s);
        return s;
    }

    // A skin whose level 0 is the named scene, registered with the world.
    zo_tskin *skinof(zo_tscn3d *level0)
    {
        zo_tskin *s = keep(zo_skin_new());
        zo_skin_setscn3d(world, s, level0);
        return s;
    }

    // The SKIN chunk the writer makes of the skin.
    static bytes saveskin(zo_tskin *skin)
    {
        zo_filememory_directcreate("save.skn");
        int32_t h;
        zo_file_open("save.skn", &h, 0);
        zo_skin_savechunck(skin, h);
        zo_file_close(h);
        bytes b = scenetest::memorybytes("save.skn");
        zo_filememory_uninstall("save.skn");
        return b;
    }

    // The skin read from the bytes.
    zo_tskin *loadskin(const bytes &b)
    {
        zo_filememory_directinstall("load.skn", b.data(), (int32_t)b.size());
        int32_t h;
        zo_file_open("load.skn", &h, 1);
        zo_tskin *skin = h >= 0 ? zo_skin_loadchunck(world, h, (int32_t)b.size(), 0) : nullptr;
        if (h >= 0)
            zo_file_close(h);
        zo_filememory_uninstall("load.skn");
        return keep(skin);
    }

    // A weld's links as (src, dst) pairs.
    static std::vector<std::pair<int32_t, int32_t>> links(const zo_tskinweld &w)
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        const int32_t n = w.vertexlink ? zo_xarray_getnbcell(w.vertexlink) : 0;
        for (int32_t k = 0; k < n; k++) {
            auto *l = (zo_tskinvertexlink *)zo_xarray_getcell(w.vertexlink, k, 0);
            out.push_back({l->srcvertex, l->dstvertex});
        }
        return out;
    }
};

} // namespace skintest
