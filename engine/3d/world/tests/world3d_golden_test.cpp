// A generated two-sector world drawn through its portal on the software path with the
// profiler off, captured and compared with the committed picture. ZO_UPDATE_GOLDEN=1
// rewrites it; a mismatch leaves the capture and a difference picture in the user
// folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_profile.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "tests/support/zo_testgoldenkvx.h"
#include "tests/support/zo_testsupport.h"
#include "tests/support/zo_testwinbox.h"

namespace
{

std::string goldenpath(const char *name)
{
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/data/" + name;
}

// Sector k spans z from -100 k down to -100 (k + 1): a hidden room, two crates of their
// own colours and, at its far end, a portal quad turned away from the camera (seen by
// its sphere, never drawn).
zo_tscn3d *sector(int32_t k, int32_t r, int32_t g, int32_t b)
{
    const float z0 = -100.0f * (float)k - 50.0f;
    zo_tscn3d *s = zo_scn3d_new();
    const std::string name = "sector_" + std::to_string(k);
    zo_scn3d_setname(s, name.c_str());
    zo_scn3d_createbox(s, name.c_str(), 0, 0, z0, 50, 50, 50, 0, ZO_RENDER_FLAT, 255, 255, 255,
                       255);
    zo_scn3d_createbox(s, "floor", 0, -30, z0, 40, 2, 40, 0, ZO_RENDER_FLAT, 255, r / 2, g / 2,
                       b / 2);
    zo_scn3d_createbox(s, "crate", 12.0f - 24.0f * (float)k, -18, z0 - 10, 10, 10, 10, 0,
                       ZO_RENDER_FLAT, 255, r, g, b);
    const int32_t portal = zo_scn3d_insertobj3d(s, "portal", 0, 0, z0 - 48);
    zo_tobj3d *o = &s->obj3d[portal];
    const float corner[4][2] = {{-20, -20}, {-20, 20}, {20, 20}, {20, -20}};
    for (const auto &c : corner)
        zo_obj3d_insertpoint(o, c[0], c[1], 0);
    zo_obj3d_insertface(o, 0, 1, 2);
    zo_obj3d_insertface(o, 0, 2, 3);
    zo_obj3d_makesphere(o);
    zo_scn3d_check(s);
    zo_obj3d_hide(zo_scn3d_getnamedobj3d(s, name.c_str()));
    for (int32_t i = 0; i < s->nbobj3d; i++)
        zo_obj3d_makepointer(&s->obj3d[i], s);
    return s;
}

void link(zo_tworld3d *w, int32_t from, int32_t to)
{
    zo_tworld3dsector &s = w->sector[from];
    auto *p = (zo_tworld3dportal *)zo_array_insertcelldebug(
        &s.nbportal, (void **)&s.portal, sizeof(zo_tworld3dportal), s.nbportal, "test", __LINE__);
    *p = {0, to, zo_scn3d_getobj3dindex(s.scene, zo_scn3d_getnamedobj3d(s.scene, "portal"))};
}

// One frame of the world into the screen, captured.
void draw(zo_tworld3d *w, zo_tbitmap *shown)
{
    zo_eng3d_clearscreen();
    zo_world3d_setcamera(w, 0, 0, 0, 0.0f, 0.0f, -5.0f);
    zo_world3d_startdisplay(w, 0);
    zo_world3d_enddisplay(w, 1);
    zo_eng3d_screencapture(shown->picture, shown->sizex, shown->sizey);
}

} // namespace

TEST(World3dGolden, TwoSectorsThroughTheirPortalMatchTheGolden)
{
    const std::string path = goldenpath("world_golden.kvx");
    const bool update = std::getenv("ZO_UPDATE_GOLDEN") != nullptr;
    ASSERT_TRUE(update || zotest::fileExists(path)) << path;
    zotest::WinboxRun winbox;
    ASSERT_TRUE(winbox.installed());
    zo_profile_disable();
    zo_eng3d_install(0, 90);
    zo_eng3d_setbackgroundcolor(10, 20, 40);

    auto *w = (zo_tworld3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tworld3d), "test", __LINE__);
    zo_str_copy(w->name, "golden");
    zo_world3d_insertsector(w, sector(0, 240, 80, 40));
    zo_world3d_insertsector(w, sector(1, 60, 200, 250));
    link(w, 0, 1);
    link(w, 1, 0);
    zo_world3d_insertoctree(w);
    zo_world3d_install(w);
    zo_world3d_installmaterial3d(w);

    const int32_t width = 320, height = 264;
    zo_tbitmap *shown = zo_bitmap_create("shown", width, height, 16);
    zo_tbitmap *alone = zo_bitmap_create("alone", width, height, 16);
    w->sector[0].portal[0].flags |= ZO_WORLD3D_PORTALLOCKED;
    draw(w, alone);
    EXPECT_EQ(w->sector[1].flags, (uint32_t)ZO_WORLD3D_SECTORREACHED);
    w->sector[0].portal[0].flags = 0;
    draw(w, shown);
    EXPECT_EQ(w->sector[1].flags, (uint32_t)(ZO_WORLD3D_SECTORREACHED | ZO_WORLD3D_SECTORRENDERED));
    const size_t bytes = (size_t)width * height * 2;
    EXPECT_NE(std::memcmp(alone->picture, shown->picture, bytes), 0)
        << "the sector behind the portal adds to the frame";

    zotest::expectGoldenKvx(winbox, shown, path, "world");
    zo_bitmap_free(alone);
    zo_bitmap_free(shown);
    zo_world3d_uninstallmaterial3d(w);
    zo_world3d_uninstall(w);
    zo_world3d_free(w);
    zo_eng3d_uninstall();
}
