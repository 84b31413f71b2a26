// The built scenes whose scenery the game fades by drawing it blended by the face
// alpha (dowsing's trees, the garden's greenhouse): every face of that scenery maps an
// opaque picture across its corners, so at full alpha it shows its own colour.
#include "disc/tests/disc_fixture.h"

#include <algorithm>
#include <string>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"

TEST_F(DiscTest, FadedSceneryMapsAnOpaquePictureOnEveryFace)
{
    struct Case {
        const char *scene;
        const char *prefix; // the objects that fade: names starting so
        int32_t objects;
    };
    const Case cases[] = {
        {"levels/DowsingStick/garden_0.scn", "tree_", 3},
        {"levels/DowsingStick/garden_1.scn", "tree_", 4},
        {"levels/DowsingStick/garden_2.scn", "tree_", 5},
        // the greenhouse and its ground patch
        {"levels/garden/garden.scn", "unlock_greenhouse", 2},
        {"levels/garden/gardenwinter.scn", "unlock_greenhouse", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scene);
        zo_tscn3d *scene = zo_scn3d_load(c.scene);
        ASSERT_NE(scene, nullptr);
        int32_t objects = 0, faces = 0;
        for (int32_t o = 0; o < zo_scn3d_getnbobj3d(scene); o++) {
            zo_tobj3d *object = zo_scn3d_getindexedobj3d(scene, o);
            const std::string name = zo_obj3d_getname(object);
            if (name.rfind(c.prefix, 0) != 0)
                continue;
            objects++;
            // the greenhouse's ground patch does not fade
            if (name != "unlock_greenhouse" && name.rfind("tree_", 0) != 0)
                continue;
            for (int32_t f = 0; f < zo_obj3d_getnbface(object); f++, faces++) {
                SCOPED_TRACE(name + " face " + std::to_string(f));
                zo_tmaterial3d *m =
                    zo_scn3d_getindexedmaterial3d(scene, zo_obj3d_getfacematerial(object, f, 0));
                zo_tbitmap *picture = m ? zo_material3d_getbitmap(m) : nullptr;
                ASSERT_NE(picture, nullptr);
                EXPECT_STREQ(zo_bitmap_getname(picture), "SceneryWhite");
                const int32_t w = zo_bitmap_getsizex(picture), h = zo_bitmap_getsizey(picture);
                float umin = 1e9f, umax = -1e9f, vmin = 1e9f, vmax = -1e9f;
                for (int32_t k = 0; k < zo_obj3d_getnbpointface(object, f); k++) {
                    float u = 0.0f, v = 0.0f;
                    zo_obj3d_getpointfacecoordmap(object, f, 0, k, &u, &v);
                    umin = std::min(umin, u), umax = std::max(umax, u);
                    vmin = std::min(vmin, v), vmax = std::max(vmax, v);
                    // the texel under the corner (256 map units across the picture)
                    const int32_t x = std::clamp(int32_t(u * float(w) / 256.0f), 0, w - 1);
                    const int32_t y = std::clamp(int32_t(v * float(h) / 256.0f), 0, h - 1);
                    int32_t a = 0, r = 0, g = 0, b = 0;
                    zo_bitmap_getpixel(picture, x, y, &a, &r, &g, &b);
                    EXPECT_EQ(a, 255) << "corner " << k;
                    EXPECT_EQ(r + g + b, 3 * 255) << "corner " << k << ": white, the face tints it";
                }
                // the corners spread over the picture rather than all taking one texel
                EXPECT_GT(umax - umin, 128.0f);
                EXPECT_GT(vmax - vmin, 128.0f);
            }
        }
        EXPECT_EQ(objects, c.objects);
        EXPECT_GT(faces, 0);
        zo_scn3d_free(scene);
    }
}
