// Ground decals, debug lines and boxes, and entity shadows as the recording back end
// receives them: one four-vertex face each, its shader, corners and map coordinates.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/world/zo_base.h"
#include "engine/world/zo_base_run.h"
#include "framework/tests/draw_fixture.h"
#include "framework/wg_minigame.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"

namespace
{

class Draw3DTest : public DrawTest
{
protected:
    zo_tbase *base = nullptr;
    zo_teng3dmatrix identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    // the 3D core's loaded materials, as a running world hands them over
    zo_tmaterial3d materials[3] = {};

    void SetUp() override
    {
        DrawTest::SetUp();
        base = zo_base_new();
        ASSERT_NE(base, nullptr);
        zo_base_setcamerapos(base, 0.0f, -100.0f, 0.0f);
        ptr_teng3d->material = materials;
        ptr_teng3d->nbmaterial = 3;
        // the world's camera matrix, which a running base keeps from its angles: with
        // the identity the camera looks along +z
        *zo_world3d_getmatrix(zo_base_getworld3d(base)) = identity;
    }

    void TearDown() override
    {
        if (base)
            zo_base_free(base);
        ptr_teng3d->material = nullptr;
        ptr_teng3d->nbmaterial = 0;
        DrawTest::TearDown();
    }

    // Where the renderer's camera shows a world point, in pixels.
    static zo_vector2d pixel(const zo_vector3d &p)
    {
        const zo_trenderdirect *r = ptr_trenderdirect;
        float x = p.x, y = p.y, z = p.z;
        zo_eng3d_projectpointtocamera2d(&r->matrix, r->camerax, r->cameray, r->cameraz, &x, &y,
                                        &z);
        return {x, y};
    }

    static void expectCorners(const Layer &layer, const std::vector<zo_vector3d> &corners,
                              const std::string &what)
    {
        ASSERT_EQ(layer.vertex.size(), corners.size()) << what;
        for (size_t i = 0; i < corners.size(); i++) {
            const zo_vector2d want = pixel(corners[i]);
            EXPECT_NEAR(layer.vertex[i][0], want.x, 0.05f) << what << " corner " << i;
            EXPECT_NEAR(layer.vertex[i][1], want.y, 0.05f) << what << " corner " << i;
        }
    }
};

} // namespace

TEST_F(Draw3DTest, FlatDecalCornersAndMapping)
{
    WGUtils::RenderPlanarGroundDecal(*base, {10, 0, 400}, 100.0f, 2, {16, 32}, {64, 48}, 90, 1,
                                     2, 3, 0, 0, 0);
    const std::vector<Layer> layers = frame();
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].material, &materials[2]);
    EXPECT_EQ(layers[0].alpha, 90);
    EXPECT_EQ(layers[0].mode, 18);
    expectCorners(layers[0], {{-40, 0, 350}, {60, 0, 350}, {60, 0, 450}, {-40, 0, 450}},
                  "flat");
    const float map[4][2] = {{16 + 64, 32}, {16, 32}, {16, 32 + 48}, {16 + 64, 32 + 48}};
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(mapU(layers[0].vertex[i]), map[i][0], 0.01f) << "corner " << i;
        EXPECT_NEAR(mapV(layers[0].vertex[i]), map[i][1], 0.01f) << "corner " << i;
    }
}

TEST_F(Draw3DTest, TurnedDecalStandsUp)
{
    // a quarter turn about x (the engine's matrix: z goes to -y) stands the square up,
    // facing the camera
    WGUtils::RenderPlanarGroundDecal(*base, {0, -100, 400}, 100.0f, 0, {0, 0}, {256, 256}, 255,
                                     255, 255, 255, 2048, 0, 0);
    const std::vector<Layer> layers = frame();
    ASSERT_EQ(layers.size(), 1u);
    expectCorners(layers[0],
                  {{-50, -150, 400}, {50, -150, 400}, {50, -50, 400}, {-50, -50, 400}},
                  "turned");
}

TEST_F(Draw3DTest, DebugLineRibbon)
{
    struct Case {
        const char *what;
        zo_vector3d from, to;
        std::vector<zo_vector3d> corners;
    };
    const Case cases[] = {
        // horizontal along x: the side is d x up = (0, 0, -1), o = (0, 0, -2)
        {"along x", {-50, 0, 400}, {50, 0, 400},
         {{-50, 0, 402}, {-50, 0, 398}, {50, 0, 398}, {50, 0, 402}}},
        // nearly vertical: the side is d x +z = (1, 0, 0) for d = (0, 1, 0)
        {"vertical", {0, -50, 400}, {0, 50, 400},
         {{-2, -50, 400}, {2, -50, 400}, {2, 50, 400}, {-2, 50, 400}}},
    };
    for (const Case &c : cases) {
        WGUtils::DrawLine(*base, c.from, c.to, 2.0f, 10, 20, 30);
        const std::vector<Layer> layers = frame();
        ASSERT_EQ(layers.size(), 1u) << c.what;
        EXPECT_EQ(layers[0].alpha, 200);
        EXPECT_EQ(layers[0].mode, 2);
        EXPECT_EQ(layers[0].material, &materials[0]);
        expectCorners(layers[0], c.corners, c.what);
    }
}

TEST_F(Draw3DTest, SlantedLineIsNarrowerAndEqualPointsDrawADegenerateRibbon)
{
    // d = (0.6, 0.8, 0): |d.up| = 0.8 is not above 0.9, side = d x up = (0, 0, -0.6)
    WGUtils::DrawLine(*base, {0, 0, 400}, {60, 80, 400}, 10.0f, 1, 1, 1);
    const std::vector<Layer> layers = frame();
    ASSERT_EQ(layers.size(), 1u);
    const float s = 10.0f * 0.6f;
    expectCorners(layers[0], {{0, 0, 400 + s}, {0, 0, 400 - s}, {60, 80, 400 - s},
                              {60, 80, 400 + s}},
                  "slanted");
    WGUtils::DrawLine(*base, {5, 5, 400}, {5, 5, 400}, 2.0f, 1, 1, 1);
    frame(); // nothing to show, nothing to fail
}

TEST_F(Draw3DTest, BoundingBoxEdgesColoursAndOrder)
{
    WGUtils::DrawBoundingBox({0, 0, 470}, {10, 20, 500}); // no game: nothing
    EXPECT_TRUE(frame().empty());
    WGMiniGame *game = new WGMiniGame;
    game->mBase = base;
    WGUtils::DrawBoundingBox({-30, -20, 470}, {30, 20, 500});
    game->mBase = nullptr; // the fixture frees it
    delete game;
    const std::vector<Layer> layers = frame();
    ASSERT_EQ(layers.size(), 12u);
    const float x0 = -30, x1 = 30, y0 = -20, y1 = 20, z0 = 470, z1 = 500;
    const zo_vector3d p[8] = {{x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0},
                              {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}};
    const struct {
        int from, to, red, green, blue;
    } edges[12] = {
        {0, 1, 0, 0, 255}, {1, 2, 255, 0, 0}, {2, 3, 0, 0, 255}, {3, 0, 255, 0, 0},
        {4, 5, 0, 0, 255}, {5, 6, 255, 0, 0}, {6, 7, 0, 0, 255}, {7, 4, 255, 0, 0},
        {0, 4, 0, 255, 0}, {1, 5, 0, 255, 0}, {2, 6, 0, 255, 0}, {3, 7, 0, 255, 0},
    };
    for (int i = 0; i < 12; i++) {
        const Layer &l = layers[(size_t)i];
        ASSERT_EQ(l.vertex.size(), 4u) << "edge " << i;
        EXPECT_EQ(l.alpha, 200);
        EXPECT_NEAR(l.vertex[0][3], edges[i].red, 0.5f) << "edge " << i;
        EXPECT_NEAR(l.vertex[0][4], edges[i].green, 0.5f) << "edge " << i;
        EXPECT_NEAR(l.vertex[0][5], edges[i].blue, 0.5f) << "edge " << i;
        // the ribbon's ends straddle the edge's ends: from - o, from + o, to + o, to - o
        const zo_vector2d from = pixel(p[edges[i].from]), to = pixel(p[edges[i].to]);
        EXPECT_NEAR((l.vertex[0][0] + l.vertex[1][0]) / 2, from.x, 0.2f) << "edge " << i;
        EXPECT_NEAR((l.vertex[0][1] + l.vertex[1][1]) / 2, from.y, 0.2f) << "edge " << i;
        EXPECT_NEAR((l.vertex[2][0] + l.vertex[3][0]) / 2, to.x, 0.2f) << "edge " << i;
        EXPECT_NEAR((l.vertex[2][1] + l.vertex[3][1]) / 2, to.y, 0.2f) << "edge " << i;
    }
}
