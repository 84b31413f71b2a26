// Building a world from an authored scene and converting it back.
#include "engine/3d/world/tests/world_fixture.h"

#include <algorithm>

#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_xarray.h"

using namespace scenetest;
using namespace worldtest;

namespace
{

class World3dBuildTest : public SceneTest
{
protected:
    static void box(zo_tscn3d *s, const char *name, float x, float y, float z, float hx, float hy,
                    float hz)
    {
        zo_scn3d_createbox(s, name, x, y, z, hx, hy, hz, 0, 12, 255, 255, 255, 255);
    }

    // The names are sorted, so the expectations do not depend on the order in which the build
    // moves objects into the sectors. The scene must not be null.
    static std::vector<std::string> names(const zo_tscn3d *s)
    {
        std::vector<std::string> out;
        for (int32_t k = 0; k < s->nbobj3d; k++)
            out.emplace_back(s->obj3d[k].name);
        std::sort(out.begin(), out.end());
        return out;
    }
};

} // namespace

TEST_F(World3dBuildTest, NamesMakeSectorsPortalsAndOccluders)
{
    zo_tscn3d *scene = zo_scn3d_new();
    zo_scn3d_insertmaterial3d(scene, picture("wall", 8, 8, 16), 1);
    // The sizes are half extents: sector_a spans x from -20 to 20 and sector_b from 20 to 60, so
    // they touch at 20. The portals at 15 and 25 lie just inside one sector each.
    box(scene, "sector_a", 0, 0, 0, 20, 20, 20);
    box(scene, "sector_b", 40, 0, 0, 20, 20, 20);
    box(scene, "portal_1", 15, 0, 0, 1, 1, 1);
    box(scene, "portal_2", 25, 0, 0, 1, 1, 1);
    box(scene, "occluder_x", 0, 5, 0, 1, 1, 1);
    // Both the occluder_ and the antiportal_ prefix turn a box into an occluder entry of the
    // sector around it, and the box is no longer an object of the scene.
    box(scene, "antiportal_y", 45, 0, 0, 1, 2, 2);
    box(scene, "LIGHT_z", 5, 5, 5, 1, 1, 1);
    // Without the underscore the name is no prefix, so this box stays an ordinary object of
    // sector_a.
    box(scene, "occluder", 5, 0, 0, 1, 1, 1);
    box(scene, "far", 300, 0, 0, 1, 1, 1); // outside both: the nearest sector takes it
    zo_scn3d_check(scene);
    zo_tworld3d *w = zo_world3d_build("level", scene);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->name, "level");
    ASSERT_EQ(w->nbsector, 2);
    zo_tscn3d *a = w->sector[0].scene, *b = w->sector[1].scene;
    EXPECT_STREQ(a->name, "sector_a");
    EXPECT_EQ(names(a), (std::vector<std::string>{"occluder", "portal_1", "sector_a"}));
    EXPECT_EQ(names(b), (std::vector<std::string>{"far", "portal_2", "sector_b"}));
    ASSERT_EQ(w->sector[0].nbportal, 1);
    ASSERT_EQ(w->sector[1].nbportal, 1);
    // A portal's link is the index of the sector it leads to, so the two portals point at each
    // other's sector.
    EXPECT_EQ(w->sector[0].portal[0].link, 1);
    EXPECT_EQ(w->sector[1].portal[0].link, 0);
    EXPECT_STREQ(zo_world3d_getportalname(w, 0, 0), "portal_1");
    EXPECT_STREQ(zo_world3d_getportalname(w, 1, 0), "portal_2");
    ASSERT_EQ(zo_world3d_getnboccluder(w, 0), 1);
    ASSERT_EQ(zo_world3d_getnboccluder(w, 1), 1);
    const auto *sphere =
        (const zo_tworld3doccluder *)zo_xarray_getcell(w->sector[0].occluder, 0, 0);
    EXPECT_EQ(sphere->type, ZO_WORLD3D_OCCLUDERSPHERE);
    EXPECT_EQ((std::vector<float>{sphere->x, sphere->y, sphere->z}), (std::vector<float>{0, 5, 0}));
    EXPECT_EQ(sphere->hx, sphere->radius);
    const auto *boxo = (const zo_tworld3doccluder *)zo_xarray_getcell(w->sector[1].occluder, 0, 0);
    EXPECT_EQ(boxo->type, ZO_WORLD3D_OCCLUDERBOX);
    // The radius is half the diagonal of the box: the square root of 1 + 4 + 4 is 3.
    EXPECT_FLOAT_EQ(boxo->radius, 3.0f);
    EXPECT_EQ((std::vector<float>{boxo->x, boxo->hx, boxo->hy, boxo->hz}),
              (std::vector<float>{45, 1, 2, 2}));
    EXPECT_EQ(w->nbmaterial, 1);

    zo_tscn3d *back = zo_world3d_converttoscn3d(w);
    ASSERT_NE(back, nullptr);
    // Only objects held in the sectors come back. The two occluders and LIGHT_z are absent from
    // the result.
    EXPECT_EQ(names(back), (std::vector<std::string>{"far", "occluder", "portal_1", "portal_2",
                                                     "sector_a", "sector_b"}));
    EXPECT_EQ(w->nbsector, 2) << "the world stays";
    zo_scn3d_free(back);
    zo_world3d_free(w);
}

TEST_F(World3dBuildTest, ASceneWithoutSectorsGetsTheNullSector)
{
    zo_tscn3d *scene = zo_scn3d_new();
    box(scene, "rock", 10, 0, 0, 1, 1, 1);
    box(scene, "tree", -10, 0, 0, 1, 1, 1);
    zo_scn3d_check(scene);
    float x, y, z, r;
    // The sphere is measured before the build, because the scene is handed over there and not used
    // again.
    zo_scn3d_calculatesphere(scene, &x, &y, &z, &r);
    zo_tworld3d *w = zo_world3d_build("open", scene);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->nbsector, 1);
    zo_tscn3d *s = w->sector[0].scene;
    EXPECT_EQ(names(s), (std::vector<std::string>{"rock", "sector_null", "tree"}));
    const zo_tobj3d *cube = zo_scn3d_getnamedobj3d(s, "sector_null");
    EXPECT_TRUE(zo_obj3d_ishided(const_cast<zo_tobj3d *>(cube)));
    float lo[3], hi[3];
    zo_obj3d_calculatebox(const_cast<zo_tobj3d *>(cube), &lo[0], &hi[0], &lo[1], &hi[1], &lo[2],
                          &hi[2]);
    // The added sector is a hidden cube whose half size is the radius of the whole scene's sphere,
    // so it encloses both boxes.
    EXPECT_FLOAT_EQ(hi[0], r);
    EXPECT_FLOAT_EQ(lo[1], -r);
    EXPECT_EQ(w->sector[0].nbportal, 0);
    // The warning may stand among other console lines, so the whole log is searched. With no
    // sectors authored there are no portals either, and the build reports that but still succeeds.
    bool warned = false;
    for (const std::string &l : console())
        warned = warned || l == "zo_world3d_build() warning: no portal found in sector: 0";
    EXPECT_TRUE(warned);
    EXPECT_EQ(zo_world3d_build("none", nullptr), nullptr);
    EXPECT_EQ(zo_world3d_converttoscn3d(nullptr), nullptr);
    zo_world3d_free(w);
}
