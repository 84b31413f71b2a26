// The world builder shown through a base: nothing outside edition mode; materials per
// picture with the blocks' material words, a model per builder model with its collision
// cylinder, an actor per filled slot and per instance at their places; the light
// markers; and the removal of all of it.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_light.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_wbuilder.h"

namespace
{

// Gives a base one model and one actor of its own, fills the global world builder with a 2 by 2
// grid, and compares the base before and after the builder's content is installed and removed. The
// install reads texture, model and level values from the grid and writes material words, actor
// indices and the first model index back into the builder, so the tests look at both sides. The
// builder and the edit mode are global and outlive a test, so TearDown frees the one and resets
// the other. Each install is paired with an uninstall before the base is freed.
class WorldBuilderDisplayTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;
    zo_tbase *base = nullptr;
    zo_twbuilder *w = ptr_twbuilder;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        base = zo_base_new();
        // The base's own model and actor take index 0, so whatever the builder adds starts at
        // index 1 in both lists.
        zo_base_insertmodel(base, "own");
        zo_base_insertactor(base, "keeper", 0, 0, 0, 0, 0, 0, 0);
        build();
    }
    void TearDown() override
    {
        zo_wbuilder_free();
        zo_base_free(base);
        zo_baseed_seteditmode(0);
    }

    // A box scene whose bounding sphere has radius 7 (half extents 2, 3, 6) and its
    // centre at height y.
    static zo_tscn3d *scene(const char *name, float y)
    {
        zo_tscn3d *s = zo_scn3d_new();
        zo_scn3d_setname(s, name);
        zo_scn3d_createbox(s, name, 0, y, 0, 2, 3, 6, 0, ZO_RENDER_FLAT, 255, 255, 255, 255);
        return s;
    }

    // Allocates n elements through the engine's allocator, which counts in bytes. The memory is
    // only cast and no constructor runs, so T has to be a plain struct or a pointer.
    template <typename T> static T *cells(int32_t n)
    {
        return (T *)zo_mem_clearallocdebug((int32_t)sizeof(T) * n, __FILE__, __LINE__);
    }

    // Two columns, two rows of 256 from (100, 10, -50); models "low" (centred at 0.5 r)
    // and "high" (at 0.51 r); pictures "stone" and "moss".
    void build()
    {
        w->flags = ZO_WBUILDER_ENABLED;
        w->columns = 2, w->rows = 2;
        w->blocksize = 256.0f;
        w->posx = 100, w->posy = 10, w->posz = -50;
        w->block = cells<zo_twbuilderblock>(4);
        for (int32_t i = 0; i < 4; i++) {
            zo_twbuilderblock &b = w->block[i];
            // An empty slot is -1, since 0 is already a valid index: the model "low".
            for (int32_t s = 0; s < ZO_WBUILDER_NBSLOT; s++)
                b.model[s] = -1;
            // Textures follow the same rule: -1 is no picture, while 0 would select "stone".
            b.ceilingtexture = b.cwalltexture = b.floortexture = b.fwalltexture = -1;
            b.ceilingmaterial = b.floormaterial = 99; // stale words from an earlier show
        }
        w->nbmodel = 2;
        w->model = cells<zo_tscn3d *>(2);
        w->model[0] = scene("low", 3.5f);
        // 3.57 lies just past half the radius, where the 3.5 of "low" lies exactly on it, so the
        // two models fall on either side of the collision cylinder's limit.
        w->model[1] = scene("high", 0.51f * 7.0f);
        w->nbbitmap = 2;
        w->bitmap = cells<zo_tbitmap *>(2);
        w->bitmap[0] = zo_bitmap_create("stone", 4, 4, 16);
        w->bitmap[1] = zo_bitmap_create("moss", 4, 4, 16);
        // block (0, 0): one model in slot 0 with offsets and angles, floor of picture 1
        zo_twbuilderblock &a = w->block[0];
        a.model[0] = 0;
        a.modelx[0] = 5, a.modely[0] = -7, a.modelz[0] = 9;
        a.anglex[0] = 1, a.angley[0] = 2, a.anglez[0] = 3;
        a.floortexture = 1;
        a.ceilingtexture = 0;
        // block (1, 0): four models
        for (int32_t s = 0; s < ZO_WBUILDER_NBSLOT; s++)
            w->block[1].model[s] = 1;
        // row 1: the same model on floor levels 8 and 0
        w->block[2].model[0] = 0;
        w->block[2].floorlevel = 8;
        w->block[3].model[0] = 0;
        w->instance =
            zo_xarray_newarraydebug((int32_t)sizeof(zo_twbuilderinstance), __FILE__, __LINE__);
        auto *n =
            (zo_twbuilderinstance *)zo_xarray_insertcellenddebug(w->instance, __FILE__, __LINE__);
        std::memset(n, 0, sizeof *n);
        zo_str_copy(n->name, "statue");
        n->model = 1;
        n->posx = 1.5f, n->posy = 2.5f, n->posz = 3.5f;
        n->angy = 100;
    }

    // Goes through the whole actor list, the base's own actor included; the comparison adds 1 for
    // each match.
    int32_t count(const char *name) const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < zo_base_getnbactor(base); i++)
            n += std::strcmp(zo_actor_getname(zo_base_getindexedactor(base, i)), name) == 0;
        return n;
    }
};

TEST_F(WorldBuilderDisplayTest, OutsideEditionModeNothingHappens)
{
    w->flags = 0;
    // 5 is neither the 1 that an install sets nor the 0 that an uninstall sets, so finding it
    // unchanged shows that neither call wrote the mode.
    zo_baseed_seteditmode(5);
    const int32_t materials = zo_world3d_getnbmaterial3d(zo_base_getworld3d(base));
    zo_wbuilder_installdisplay(base);
    EXPECT_EQ(zo_base_getnbmodel(base), 1);
    EXPECT_EQ(zo_base_getnbactor(base), 1);
    EXPECT_EQ(zo_world3d_getnbmaterial3d(zo_base_getworld3d(base)), materials);
    EXPECT_EQ(w->block[0].ceilingmaterial, 99);
    EXPECT_EQ(zo_baseed_geteditmode(), 5);
    zo_wbuilder_uninstalldisplay(base);
    EXPECT_EQ(zo_base_getnbmodel(base), 1);
    EXPECT_EQ(zo_baseed_geteditmode(), 5);
}

TEST_F(WorldBuilderDisplayTest, InstallPutsTheContentIntoTheBaseAndUninstallTakesItOut)
{
    zo_tworld3d *world = zo_base_getworld3d(base);
    // The count before the install is also the index that the first new material gets.
    const int32_t materials = zo_world3d_getnbmaterial3d(world);
    zo_wbuilder_installdisplay(base);
    EXPECT_EQ(zo_baseed_geteditmode(), 1);

    // materials: one per picture, copies, and the blocks' words
    ASSERT_EQ(zo_world3d_getnbmaterial3d(world), materials + 2);
    // A material word is the old material count plus the picture index: ceiling picture 0 gives
    // materials + 0, floor picture 1 gives materials + 1.
    EXPECT_EQ(w->block[0].ceilingmaterial, materials);
    EXPECT_EQ(w->block[0].floormaterial, materials + 1);
    // Block (1, 0) has no pictures, so its stale 99 can only become 0 through a reset that also
    // covers blocks without textures.
    EXPECT_EQ(w->block[1].ceilingmaterial, 0) << "words reset first";
    EXPECT_EQ(w->block[0].cwallmaterial, 0);

    // models after the base's own, named after the scenes, with their cylinders
    ASSERT_EQ(zo_base_getnbmodel(base), 3);
    // Builder model i is found in the base at firstmodel + i, so "low" is 1 and "high" is 2.
    EXPECT_EQ(w->firstmodel, 1);
    zo_tmodel *low = zo_base_getindexedmodel(base, 1), *high = zo_base_getindexedmodel(base, 2);
    EXPECT_STREQ(zo_model_getname(low), "low");
    EXPECT_STREQ(zo_model_getname(high), "high");
    EXPECT_NE(zo_model_getskin(low), nullptr);
    float size, radius;
    // The limit is inclusive. At 3.5 = 0.5 x 7 the cylinder is mirrored and its radius is the
    // sphere's 7; at 3.57 it is not mirrored and the radius doubles to 14. The size is 7 in both
    // cases.
    zo_model_getcolcylinder(low, &size, &radius);
    EXPECT_EQ(zo_model_getflagmirrorcolcylinder(low), 1) << "centred at 0.5 r";
    EXPECT_FLOAT_EQ(size, 7.0f);
    EXPECT_FLOAT_EQ(radius, 7.0f);
    zo_model_getcolcylinder(high, &size, &radius);
    EXPECT_EQ(zo_model_getflagmirrorcolcylinder(high), 0) << "centred at 0.51 r";
    EXPECT_FLOAT_EQ(size, 7.0f);
    EXPECT_FLOAT_EQ(radius, 14.0f);

    // actors: 1 + 4 + 1 + 1 from the slots (rows first), then the instance
    EXPECT_EQ(count("wbuilder"), 7);
    zo_tactor *first = zo_base_getindexedactor(base, 1);
    EXPECT_STREQ(zo_actor_getname(first), "wbuilder");
    EXPECT_EQ(zo_actor_getmodelindex(first), 1);
    float x, y, z;
    zo_actor_getfirstpos(first, &x, &y, &z);
    // Grid origin plus slot offset, as column and row are 0: 100 + 5 = 105, 10 - 7 = 3 and -50 + 9
    // = -41.
    EXPECT_EQ(x, 105.0f);
    EXPECT_EQ(y, 3.0f);
    EXPECT_EQ(z, -41.0f);
    int32_t ax, ay, az;
    zo_actor_getfirstang(first, &ax, &ay, &az);
    EXPECT_EQ(ax, 1);
    EXPECT_EQ(ay, 2);
    EXPECT_EQ(az, 3);
    for (int32_t i = 2; i <= 5; i++) {
        zo_tactor *a = zo_base_getindexedactor(base, i);
        EXPECT_EQ(zo_actor_getmodelindex(a), 2);
        zo_actor_getfirstpos(a, &x, &y, &z);
        // 100 + 1 x 256, with no slot offset.
        EXPECT_EQ(x, 356.0f) << "column 1";
    }
    // row 1: floor level 8 one block size higher (y grows downwards) than level 0
    float y8, y0, z8;
    zo_actor_getfirstpos(zo_base_getindexedactor(base, 6), &x, &y8, &z8);
    zo_actor_getfirstpos(zo_base_getindexedactor(base, 7), &x, &y0, &z);
    // Eight levels make up one block of 256, so a level is 32 units high.
    EXPECT_EQ(y0 - y8, 256.0f);
    // Rows advance along z: -50 + 1 x 256 = 206.
    EXPECT_EQ(z8, 206.0f);
    zo_twbuilderinstance *n = zo_wbuilder_getindexedinstance(0);
    // The install stores the index of the placed actor in the instance itself.
    EXPECT_EQ(n->actor, 8);
    zo_tactor *statue = zo_base_getindexedactor(base, 8);
    EXPECT_STREQ(zo_actor_getname(statue), "statue");
    // The instance names builder model 1, which is shifted by firstmodel to 2 in the base.
    EXPECT_EQ(zo_actor_getmodelindex(statue), 2);

    zo_wbuilder_display(base); // draws nothing, changes nothing
    EXPECT_EQ(zo_base_getnbactor(base), 9);

    zo_wbuilder_uninstalldisplay(base);
    EXPECT_EQ(zo_baseed_geteditmode(), 0);
    EXPECT_EQ(zo_base_getnbmodel(base), 1);
    // ASSERT rather than EXPECT, because the next line reads actor 0 and needs it to exist.
    ASSERT_EQ(zo_base_getnbactor(base), 1);
    EXPECT_STREQ(zo_actor_getname(zo_base_getindexedactor(base, 0)), "keeper");
}

// (Skins need a world, so the builder's models stay out of this one.)
TEST_F(WorldBuilderDisplayTest, ABaseWithoutAWorldGetsNoMaterials)
{
    // The world is taken out by hand and has to be back in place before TearDown frees the base.
    // The same goes for nbmodel: only the count is cleared, while the array still holds both
    // scenes.
    zo_tworld3d *world = base->world;
    base->world = nullptr;
    const int32_t models = w->nbmodel;
    w->nbmodel = 0;
    zo_wbuilder_installdisplay(base);
    EXPECT_EQ(zo_baseed_geteditmode(), 1);
    // Block (0, 0) does have pictures, yet its words go from 99 to 0: the reset happens even when
    // no material can be made.
    EXPECT_EQ(w->block[0].ceilingmaterial, 0);
    EXPECT_EQ(w->block[0].floormaterial, 0);
    EXPECT_EQ(zo_base_getnbmodel(base), 1);
    EXPECT_EQ(zo_base_getnbactor(base), 1) << "no model: no slot or instance is placed";
    zo_wbuilder_uninstalldisplay(base);
    base->world = world;
    w->nbmodel = models;
}

TEST_F(WorldBuilderDisplayTest, LightsAreDrawnThroughTheBasesCamera)
{
    zo_orvandel_installeng3d(0);
    w->nblight = 1;
    w->light = cells<zo_tlight>(1);
    zo_tlight &l = w->light[0];
    l.posx = 0.0f, l.posy = 0.0f, l.posz = -500.0f; // straight ahead of the camera
    l.radius = 100.0f;
    zo_base_setcamerapos(base, 0, 0, 0);
    zo_base_setcameraang(base, 0, 0, 0);
    // The screen holds 16-bit pixels, so the marker colour is converted the same way before pixels
    // are compared for equality.
    const uint16_t olive = (uint16_t)zo_bitmap_pixelconvert24to16(128, 128, 0);
    const size_t n = (size_t)zo_screen_getsizex() * zo_screen_getsizey();
    uint16_t *screen = zo_screen_getbuffer();
    // The disabled pass comes first and must leave the cleared screen untouched; the same light is
    // then drawn with the builder enabled. No install is needed for the 2D markers.
    for (int32_t flags : {0, (int32_t)ZO_WBUILDER_ENABLED}) {
        SCOPED_TRACE(flags);
        w->flags = flags;
        // Two bytes per pixel. Clearing on each pass keeps one pass from being counted in the
        // next.
        std::memset(screen, 0, n * 2);
        zo_wbuilder_display2d(base);
        int32_t drawn = 0;
        for (size_t i = 0; i < n; i++)
            drawn += screen[i] == olive;
        if (flags) {
            EXPECT_GT(drawn, 100) << "point and radius circle";
            const zo_teng3d *g = ptr_teng3d;
            // A light straight ahead projects onto the engine's centre, so that very pixel must
            // carry the marker's point.
            EXPECT_EQ(screen[(int32_t)g->centrey * zo_screen_getsizex() + (int32_t)g->centrex],
                      olive);
        } else {
            EXPECT_EQ(drawn, 0);
        }
    }
    zo_eng3d_uninstall();
}

} // namespace
