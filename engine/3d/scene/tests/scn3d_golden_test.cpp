// A generated scene (two boxes and a sphere, textured with generated pictures and lit)
// displayed on the software path with the profiler off, captured and compared with the
// committed picture. ZO_UPDATE_GOLDEN=1 rewrites it; a mismatch leaves the capture and
// a difference picture in the user folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/tests/scene_builder.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"
#include "engine/kernel/zo_profile.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "tests/support/zo_testgoldenkvx.h"
#include "tests/support/zo_testsupport.h"
#include "tests/support/zo_testwinbox.h"

namespace
{

using scenetest::addobject;
using scenetest::cube;

std::string goldenpath(const char *name)
{
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/data/" + name;
}

// A 32 x 32 picture of checks in two colours.
void addmaterial(zo_tscn3d *s, const char *name, int32_t r, int32_t g, int32_t b)
{
    auto *m = (zo_tmaterial3d *)zo_array_insertcelldebug(&s->nbmaterial, (void **)&s->material,
                                                         sizeof(zo_tmaterial3d), s->nbmaterial,
                                                         "test", __LINE__);
    m->bitmap = zo_bitmap_create(name, 32, 32, 16);
    for (int32_t y = 0; y < 32; y++)
        for (int32_t x = 0; x < 32; x++) {
            const bool dark = ((x >> 3) ^ (y >> 3)) & 1;
            zo_bitmap_drawpixel(m->bitmap, x, y, 255, dark ? r / 3 : r, dark ? g / 3 : g,
                                dark ? b / 3 : b, ZO_BITMAP_COPY, 255, 255, 255, 255);
        }
}

// Every face mapped with material m in mode mode, corners at the picture's corners.
void paint(zo_tobj3d *o, int32_t m, int32_t mode)
{
    for (int32_t f = 0; f < o->nbface; f++) {
        zo_tobj3dface &face = o->face[f];
        face.nbchannel = 1;
        face.material[0] = m;
        face.rendermode[0] = (uint8_t)mode;
        for (int32_t c = 0; c < 4; c++)
            face.color[0][c] = 255;
        for (int32_t k = 0; k < face.nbpoint; k++) {
            zo_tobj3dfacepoint &p = o->facepoint[face.firstfacepoint + k];
            p.u[0] = (k == 1 || k == 2) ? 255.0f : 0.0f;
            p.v[0] = k >= 2 ? 255.0f : 0.0f;
        }
    }
}

// A sphere of radius r from 8 rings of 12 quads, its faces turned outwards.
void sphere(zo_tobj3d *o, float r)
{
    const int32_t rings = 8, sides = 12;
    for (int32_t j = 0; j <= rings; j++)
        for (int32_t i = 0; i < sides; i++) {
            const float a = 3.14159265f * j / rings, b = 6.2831853f * i / sides;
            zo_obj3d_insertpoint(o, r * std::sin(a) * std::cos(b), r * std::cos(a),
                                 r * std::sin(a) * std::sin(b));
        }
    for (int32_t j = 0; j < rings; j++)
        for (int32_t i = 0; i < sides; i++) {
            const int32_t a = j * sides + i, b = j * sides + (i + 1) % sides;
            const int32_t c = b + sides, d = a + sides;
            zo_obj3d_insertface(o, a, b, c);
            zo_obj3d_insertface(o, a, c, d);
        }
    zo_obj3d_makesphere(o);
}

} // namespace

TEST(Scn3dGolden, GeneratedSceneMatchesGolden)
{
    // the committed picture is read first, so that a missing one fails before anything
    // is allocated (tests run in the build folder, beside the sources' parent)
    const std::string path = goldenpath("scene_golden.kvx");
    const bool update = std::getenv("ZO_UPDATE_GOLDEN") != nullptr;
    ASSERT_TRUE(update || zotest::fileExists(path)) << path;
    zotest::WinboxRun winbox;
    ASSERT_TRUE(winbox.installed());
    zo_profile_disable();
    zo_eng3d_install(0, 90);
    zo_eng3d_setbackgroundcolor(10, 20, 40);
    zo_eng3d_clearscreen();

    zo_tscn3d *scene = zo_scn3d_new();
    addmaterial(scene, "red", 240, 60, 40);
    addmaterial(scene, "green", 60, 220, 80);
    addmaterial(scene, "blue", 70, 90, 250);
    cube(addobject(scene, {-28, -12, -62}), 20.0f);
    cube(addobject(scene, {8, -4, -44}), 12.0f);
    sphere(addobject(scene, {-2, 12, -52}), 9.0f);
    paint(&scene->obj3d[0], 0, ZO_RENDER_MAP);
    paint(&scene->obj3d[1], 1, ZO_RENDER_GOURMAP);
    paint(&scene->obj3d[2], 2, ZO_RENDER_GOURMAP);
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        zo_obj3d_makepointer(&scene->obj3d[k], scene);
    zo_scn3d_addambient(scene, 90, 90, 90);
    zo_scn3d_install(scene);
    zo_scn3d_setcamera(scene, 200, 300, 0, 0, 0, 0);

    // camera space for the light: one display, then an omni light near the camera
    zo_eng3d_begin3d();
    zo_scn3d_display(scene);
    zo_eng3d_end3d();
    zo_eng3d_clearscreen();
    zo_scn3d_addomnidst(scene, 200, 180, 120, 10, -20, 20, 80);
    zo_eng3d_begin3d();
    zo_scn3d_display(scene);
    zo_eng3d_end3d();

    const int32_t w = 320, h = 264;
    zo_tbitmap *shown = zo_bitmap_create("shown", w, h, 16);
    zo_eng3d_screencapture(shown->picture, w, h);
    zotest::expectGoldenKvx(winbox, shown, path, "scene");
    // the frame shows the scene: many pixels differ from the background
    int32_t drawn = 0;
    const uint16_t *p = (const uint16_t *)shown->picture;
    for (int32_t i = 0; i < w * h; i++)
        drawn += p[i] != p[0];
    EXPECT_GT(drawn, w * h / 20);
    zo_bitmap_free(shown);
    zo_scn3d_uninstall(scene);
    zo_scn3d_free(scene);
    zo_eng3d_uninstall();
}
