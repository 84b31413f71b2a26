// Fixture of the tests of worlds at run time: the 3D core over the recording back end
// with a 640 x 528 screen, and small worlds of box sectors along -z, each with a hidden
// room (its volume), a crate to draw and portal boxes to its neighbours.
#pragma once

#include <string>
#include <vector>

#include "engine/3d/scene/tests/view_fixture.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_profile.h"

class WorldRunTest : public SceneViewTest
{
protected:
    std::vector<zo_tworld3d *> worlds;

    void SetUp() override
    {
        // the profiler shows the camera and the sector; made before the block count
        zo_profile_install();
        zo_profile_enable();
        SceneViewTest::SetUp();
    }

    void TearDown() override
    {
        for (zo_tworld3d *w : worlds) {
            if (w->flags & ZO_WORLD3D_INSTALLED)
                zo_world3d_uninstall(w);
            zo_world3d_free(w);
        }
        SceneViewTest::TearDown();
        zo_profile_uninstall();
    }

    zo_tworld3d *emptyworld(const char *name = "run")
    {
        auto *w =
            (zo_tworld3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tworld3d), "test", __LINE__);
        zo_str_copy(w->name, name);
        worlds.push_back(w);
        return w;
    }

    static int32_t indexof(zo_tscn3d *s, const char *name)
    {
        return zo_scn3d_getobj3dindex(s, zo_scn3d_getnamedobj3d(s, name));
    }

    // Sector k: the room spans x, y in -50..50 and z from -100 k down to -100 (k + 1);
    // a crate of half side 5 in its middle, a portal box of half size (20, 20, 1) 5
    // inside each end that leads on (portal_back towards z = 0, portal_on away).
    static zo_tscn3d *room(int32_t k, int32_t colour)
    {
        const float z0 = -100.0f * (float)k - 50.0f;
        zo_tscn3d *s = zo_scn3d_new();
        std::string name = "sector_" + std::to_string(k);
        zo_scn3d_setname(s, name.c_str());
        zo_scn3d_createbox(s, name.c_str(), 0, 0, z0, 50, 50, 50, 0, 2, 255, 255, 255, 255);
        zo_scn3d_createbox(s, "crate", 0, 0, z0, 5, 5, 5, 0, 2, 255, colour, colour, colour);
        zo_scn3d_createbox(s, "portal_back", 0, 0, z0 + 45, 20, 20, 1, 0, 2, 255, 255, 0, 0);
        zo_scn3d_createbox(s, "portal_on", 0, 0, z0 - 45, 20, 20, 1, 0, 2, 255, 0, 255, 0);
        zo_scn3d_check(s);
        zo_obj3d_hide(zo_scn3d_getnamedobj3d(s, name.c_str()));
        return s;
    }

    static void addportal(zo_tworld3d *w, int32_t sector, int32_t link, const char *object)
    {
        zo_tworld3dsector &s = w->sector[sector];
        auto *p = (zo_tworld3dportal *)zo_array_insertcelldebug(&s.nbportal, (void **)&s.portal,
                                                                sizeof(zo_tworld3dportal),
                                                                s.nbportal, "test", __LINE__);
        *p = {0, link, indexof(s.scene, object)};
    }

    // n sectors in a row, each linked to the next through portal_on and back through
    // portal_back.
    zo_tworld3d *corridor(int32_t n)
    {
        zo_tworld3d *w = emptyworld();
        for (int32_t k = 0; k < n; k++)
            zo_world3d_insertsector(w, room(k, 40 + 20 * k));
        for (int32_t k = 0; k + 1 < n; k++) {
            addportal(w, k, k + 1, "portal_on");
            addportal(w, k + 1, k, "portal_back");
        }
        zo_world3d_insertoctree(w);
        return w;
    }

    // One frame of the world seen from the camera; answers the vertices drawn.
    int32_t frame(zo_tworld3d *w, float z, int32_t time = 0)
    {
        zo_world3d_setcamera(w, 0, 0, 0, 0.0f, 0.0f, z);
        recorder->clear();
        zo_world3d_startdisplay(w, time);
        zo_world3d_enddisplay(w, 1);
        return recorder->count("render3dvertex");
    }

    // Whether any object of the sector's scene had a face queued this frame.
    static bool drawn(zo_tworld3d *w, int32_t sector)
    {
        zo_tscn3d *s = w->sector[sector].scene;
        for (int32_t i = 0; i < s->nbobj3d; i++)
            if (s->obj3d[i].flags & ZO_OBJ3D_DISPLAYED)
                return true;
        return false;
    }

    static uint32_t sectorflags(zo_tworld3d *w, int32_t sector) { return w->sector[sector].flags; }

    // An occluder of the type at (x, y, z) with its radius and half sizes.
    static zo_tworld3doccluder *addoccluder(zo_tworld3d *w, int32_t sector, int32_t type, float x,
                                            float y, float z, float radius, float hx, float hy,
                                            float hz)
    {
        zo_tworld3doccluder o{};
        o.type = type, o.x = x, o.y = y, o.z = z, o.radius = radius;
        o.hx = hx, o.hy = hy, o.hz = hz;
        zo_tworld3dsector &s = w->sector[sector];
        if (!s.occluder)
            s.occluder = zo_xarray_newarraydebug(sizeof(zo_tworld3doccluder), "test", __LINE__);
        auto *c = (zo_tworld3doccluder *)zo_xarray_insertcellenddebug(s.occluder, "test", __LINE__);
        *c = o;
        return c;
    }
};
