// The desktop's redraw of the editor's view in four sub-views, drawn by the software
// rasteriser (the engine installed from the options without the hardware bit) over a
// base with a model and its actor, a light, a shadow, a path, a linked pathfind and an
// event box of a shape-less type, every aid on; captured and compared with the
// committed picture. ZO_UPDATE_GOLDEN=1 rewrites it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "tests/support/zo_testgoldenkvx.h"
#include "tests/support/zo_testsupport.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_orvandel_display.h"

namespace
{

// The folder comes from this source's own __FILE__, cut at its last slash, so the picture is
// looked for in the data folder beside the source and not in the working directory.
std::string goldenpath(const char *name)
{
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/data/" + name;
}

// The model goes in before the actor because the actor names it by index 0. The path, pathfind and
// event box are built on their own, filled, and then handed to the base. The caller ends the base
// with zo_base_free.
zo_tbase *level()
{
    zo_tbase *base = zo_base_new();
    zo_tscn3d *s = zo_scn3d_new();
    zo_scn3d_setname(s, "crate");
    zo_scn3d_createbox(s, "crate", 0, -60, 0, 60, 60, 60, 0, ZO_RENDER_FLAT, 255, 200, 120, 40);
    zo_base_insertmodel(base, "crate");
    zo_model_insertskin(base, zo_base_getindexedmodel(base, 0), s);
    zo_model_setcolcylinder(zo_base_getindexedmodel(base, 0), 120.0f, 90.0f);
    zo_base_insertactor(base, "box1", 0, -200, 0, 300, 0, 600, 0);

    zo_base_insertlight(base, "lamp");
    zo_tlight *l = zo_base_getindexedlight(base, 0);
    zo_light_setpos(l, 300, -300, 200);
    zo_light_setradius(l, 150);
    zo_base_insertshadow(base, "room", "floor");
    zo_base_setshadowpos(base, 0, -400, -50, 0);

    zo_tpath *p = zo_path_new();
    zo_path_setname(p, "patrol");
    // Keys 0, 1 and 2 land at x -600, -300, 0 and z -300, -200, -100.
    for (int32_t k = 0; k < 3; k++) {
        zo_path_insertkey(p, k);
        zo_path_setkey(p, k, -600.0f + 300.0f * (float)k, -100, -300.0f + 100.0f * (float)k, 0, 0,
                       0);
    }
    zo_base_insertpath(base, p);

    zo_tpathfind *g = zo_pathfind_new();
    zo_pathfind_setname(g, "walk");
    // Both nodes, at x 100 and 400, have to exist before the link between 0 and 1 is made below.
    for (int32_t k = 0; k < 2; k++) {
        zo_pathfind_insertnode(g);
        zo_pathfind_setnodepos(g, k, 100.0f + 300.0f * (float)k, -20, 500);
        zo_pathfind_setnoderadius(g, k, 40);
        zo_pathfind_setnodename(g, k, k ? "far" : "near");
    }
    zo_pathfind_linknode(g, 0, 1, 30);
    zo_base_insertpathfind(base, g);

    zo_teventbox *b = zo_eventbox_new();
    zo_eventbox_setname(b, "trigger");
    zo_eventbox_settype(b, 2);
    zo_eventbox_setfirstpos(b, 0, -200, 300);
    zo_base_inserteventbox(base, b);
    return base;
}

TEST(BaseEditorGolden, FourSubViewsOfABaseMatchTheGolden)
{
    const std::string path = goldenpath("baseed_view_golden.kvx");
    // Only the presence of the variable counts, so an empty value or "0" rewrites the picture as
    // well.
    const bool update = std::getenv("ZO_UPDATE_GOLDEN") != nullptr;
    ASSERT_TRUE(update || zotest::fileExists(path)) << path;
    zotest::WinboxRun winbox;
    ASSERT_TRUE(winbox.installed());
    zo_profile_disable();
    zo_tfield *options = zo_sys_getfield();
    // The option values are text, and they are set before the display call that is to show their
    // effect.
    for (const char *key :
         {"baseeditor_displaygrid", "baseeditor_displaycollision", "baseeditor_displaypath",
          "baseeditor_displaypathfind", "baseeditor_displayeventbox", "baseeditor_displaylight",
          "baseeditor_edgedface"})
        zo_field_setnamedkeyvalue(options, key, "1");
    zo_field_setnamedkeyvalue(options, "baseeditor_animateactor", "0");
    zo_field_setnamedkeyvalue(options, "orvandel_viewmode", "0");

    zo_tbase *base = level();
    // The editor keeps this pointer in its global state, so it is cleared again at the end before
    // the base is freed.
    zo_baseed_setptrbase(base);
    zo_tbaseed *e = ptr_tbaseed;
    e->camerapos[0] = 100.0f, e->camerapos[1] = -500.0f, e->camerapos[2] = 1000.0f;
    e->cameraang[0] = -500, e->cameraang[1] = -150, e->cameraang[2] = 0;
    zo_baseed_setcursormode(1);
    zo_baseed_setcursorpos(0, 0, 0);
    // A pixel takes two bytes. Clearing first keeps anything drawn earlier out of the captured
    // picture.
    std::memset(zo_screen_getbuffer(), 0, (size_t)zo_screen_getsizex() * zo_screen_getsizey() * 2);
    zo_orvandel_display(1);
    EXPECT_EQ(zo_baseed_geteditmode(), 0);
    EXPECT_EQ(zo_base_getnbmodel(base), 1) << "what the view added is gone again";

    // The bitmap has the screen's size and 16 bits per pixel, so the whole buffer can be copied in
    // one block.
    zo_tbitmap *shown = zo_bitmap_create("shown", zo_screen_getsizex(), zo_screen_getsizey(), 16);
    std::memcpy(shown->picture, zo_screen_getbuffer(),
                (size_t)zo_screen_getsizex() * zo_screen_getsizey() * 2);
    zotest::expectGoldenKvx(winbox, shown, path, "baseedview");
    zo_bitmap_free(shown);

    // without redraw nothing is drawn
    std::memset(zo_screen_getbuffer(), 0, (size_t)zo_screen_getsizex() * zo_screen_getsizey() * 2);
    zo_orvandel_display(0);
    const uint16_t *screen = zo_screen_getbuffer();
    int32_t drawn = 0;
    // Each comparison adds 0 or 1, so the sum is the number of pixels that are no longer black.
    for (int32_t i = 0; i < zo_screen_getsizex() * zo_screen_getsizey(); i++)
        drawn += screen[i] != 0;
    EXPECT_EQ(drawn, 0);
    // The editor has to let go of the base first, or ptr_tbaseed would still refer to freed
    // memory.
    zo_baseed_setptrbase(nullptr);
    zo_base_free(base);
}

} // namespace
