// The built scenes whose scenery the game fades by drawing it blended by the face
// alpha (dowsing's trees, the garden's greenhouse): every face of that scenery maps one
// of the drawn scenery pictures across its corners over a white face colour, every texel
// of those pictures is opaque, so at full alpha a face shows the picture's own colours,
// and each object is made of its parts (a tree's trunk and crown, the greenhouse's frame
// and glass).
#include "disc/tests/disc_fixture.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"

namespace
{

// The pictures an object's faces map, by the object's name prefix.
const std::map<std::string, std::set<std::string>> kParts = {
    {"tree_sapin", {"SceneryBark", "SceneryNeedles"}},
    {"tree_japan", {"SceneryBark", "SceneryMaple"}},
    {"unlock_greenhouse", {"SceneryWood", "SceneryGlass"}},
};

const std::set<std::string> *partsOf(const std::string &name)
{
    if (name == "unlock_greenhouse")
        return &kParts.at(name);
    for (const char *tree : {"tree_sapin", "tree_japan"})
        if (name.rfind(tree, 0) == 0)
            return &kParts.at(tree);
    return nullptr;
}

// Every texel opaque, and more than one colour: a drawn picture rather than a plain one.
void expectDrawnAndOpaque(zo_tbitmap *picture)
{
    const int32_t w = zo_bitmap_getsizex(picture), h = zo_bitmap_getsizey(picture);
    std::set<int32_t> colours;
    int32_t seeThrough = 0;
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            int32_t a = 0, r = 0, g = 0, b = 0;
            zo_bitmap_getpixel(picture, x, y, &a, &r, &g, &b);
            seeThrough += a != 255;
            colours.insert(r << 16 | g << 8 | b);
        }
    EXPECT_EQ(seeThrough, 0) << zo_bitmap_getname(picture);
    EXPECT_GE(colours.size(), 2u) << zo_bitmap_getname(picture);
}

} // namespace

TEST_F(DiscTest, FadedSceneryMapsOpaqueDrawnPicturesOnEveryFace)
{
    struct Case {
        const char *scene;
        int32_t objects; // the objects that fade
    };
    const Case cases[] = {
        {"levels/DowsingStick/garden_0.scn", 3}, {"levels/DowsingStick/garden_1.scn", 4},
        {"levels/DowsingStick/garden_2.scn", 5}, {"levels/garden/garden.scn", 1},
        {"levels/garden/gardenwinter.scn", 1},
    };
    std::set<std::string> checked;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scene);
        zo_tscn3d *scene = zo_scn3d_load(c.scene);
        ASSERT_NE(scene, nullptr);
        int32_t objects = 0;
        for (int32_t o = 0; o < zo_scn3d_getnbobj3d(scene); o++) {
            zo_tobj3d *object = zo_scn3d_getindexedobj3d(scene, o);
            const std::string name = zo_obj3d_getname(object);
            const std::set<std::string> *parts = partsOf(name);
            if (!parts)
                continue;
            objects++;
            std::set<std::string> mapped;
            for (int32_t f = 0; f < zo_obj3d_getnbface(object); f++) {
                SCOPED_TRACE(name + " face " + std::to_string(f));
                zo_tmaterial3d *m =
                    zo_scn3d_getindexedmaterial3d(scene, zo_obj3d_getfacematerial(object, f, 0));
                zo_tbitmap *picture = m ? zo_material3d_getbitmap(m) : nullptr;
                ASSERT_NE(picture, nullptr);
                const std::string pictureName = zo_bitmap_getname(picture);
                mapped.insert(pictureName);
                if (checked.insert(std::string(c.scene) + pictureName).second)
                    expectDrawnAndOpaque(picture);
                int32_t a = 0, r = 0, g = 0, b = 0;
                zo_obj3d_getfacecolor(object, f, 0, &a, &r, &g, &b);
                EXPECT_EQ(r + g + b, 3 * 255) << "a white face keeps the picture's colours";
                float umin = 1e9f, umax = -1e9f, vmin = 1e9f, vmax = -1e9f;
                for (int32_t k = 0; k < zo_obj3d_getnbpointface(object, f); k++) {
                    float u = 0.0f, v = 0.0f;
                    zo_obj3d_getpointfacecoordmap(object, f, 0, k, &u, &v);
                    umin = std::min(umin, u), umax = std::max(umax, u);
                    vmin = std::min(vmin, v), vmax = std::max(vmax, v);
                }
                // the corners spread over the picture rather than all taking one texel
                EXPECT_GT(umax - umin, 100.0f);
                EXPECT_GT(vmax - vmin, 100.0f);
            }
            EXPECT_EQ(mapped, *parts) << name;
        }
        EXPECT_EQ(objects, c.objects);
        zo_scn3d_free(scene);
    }
}

// The garden's improvements are closed shapes seen from outside, as their collision
// boxes are met from outside (the walk proves those boxes' winding): each improvement
// winds its faces the way its box does, so the volume each encloses comes out with the
// same sign. An improvement wound inside out would show only its far faces. Each also
// lies within its collision box, so the walk cannot pass into it, and shows its faces in
// several colours (a shape in its materials' lit tones, not a plain box).
TEST_F(DiscTest, TheGardensImprovementsWindLikeTheirCollisionBoxes)
{
    for (const char *file : {"levels/garden/garden.scn", "levels/garden/gardenwinter.scn"}) {
        SCOPED_TRACE(file);
        zo_tscn3d *scene = zo_scn3d_load(file);
        ASSERT_NE(scene, nullptr);
        std::map<std::string, double> volumes; // six times the signed volume, by name
        struct Extent {
            float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        };
        std::map<std::string, Extent> extents;
        std::map<std::string, std::set<int32_t>> colours; // the faces' colours, by name
        for (int32_t o = 0; o < zo_scn3d_getnbobj3d(scene); o++) {
            zo_tobj3d *object = zo_scn3d_getindexedobj3d(scene, o);
            const std::string objectName = zo_obj3d_getname(object);
            Extent &extent = extents[objectName];
            double volume = 0.0;
            for (int32_t f = 0; f < zo_obj3d_getnbface(object); f++) {
                int32_t a = 0, r = 0, g = 0, b = 0;
                zo_obj3d_getfacecolor(object, f, 0, &a, &r, &g, &b);
                colours[objectName].insert(r << 16 | g << 8 | b);
                for (int32_t k = 0; k < zo_obj3d_getnbpointface(object, f); k++) {
                    float p[3];
                    zo_obj3d_getpointface(object, f, k, &p[0], &p[1], &p[2]);
                    for (int i = 0; i < 3; i++)
                        extent.lo[i] = std::min(extent.lo[i], p[i]),
                        extent.hi[i] = std::max(extent.hi[i], p[i]);
                }
                // the face's fan of triangles from its first corner
                float q[3][3];
                zo_obj3d_getpointface(object, f, 0, &q[0][0], &q[0][1], &q[0][2]);
                for (int32_t k = 1; k + 1 < zo_obj3d_getnbpointface(object, f); k++) {
                    zo_obj3d_getpointface(object, f, k, &q[1][0], &q[1][1], &q[1][2]);
                    zo_obj3d_getpointface(object, f, k + 1, &q[2][0], &q[2][1], &q[2][2]);
                    const double p[3][3] = {{q[0][0], q[0][1], q[0][2]},
                                            {q[1][0], q[1][1], q[1][2]},
                                            {q[2][0], q[2][1], q[2][2]}};
                    volume += p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) -
                              p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                              p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0]);
                }
            }
            volumes[objectName] = volume;
        }
        int32_t improvements = 0;
        for (const char *name : {"outhouse", "gardenstuff", "pool", "oak", "playground",
                                 "fruittrees", "flowers", "Sapin", "snowman"}) {
            SCOPED_TRACE(name);
            const auto shape = volumes.find(std::string("unlock_") + name);
            const auto box = volumes.find(std::string("unlock_physic_") + name);
            ASSERT_NE(shape, volumes.end());
            ASSERT_NE(box, volumes.end());
            EXPECT_NE(box->second, 0.0);
            EXPECT_GT(shape->second * box->second, 0.0) << "the improvement is not inside out";
            const Extent &inner = extents[shape->first], &outer = extents[box->first];
            for (int i = 0; i < 3; i++) {
                EXPECT_GE(inner.lo[i], outer.lo[i]) << "axis " << i;
                EXPECT_LE(inner.hi[i], outer.hi[i]) << "axis " << i;
            }
            // its own colours, each in more than one tone of light
            EXPECT_GE(colours[shape->first].size(), 4u);
            improvements++;
        }
        EXPECT_EQ(improvements, 9);
        zo_scn3d_free(scene);
    }
}
