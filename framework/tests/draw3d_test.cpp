// Ground decals, debug lines and boxes, and entity shadows as the recording back end
// receives them: one four-vertex face each, its shader, corners and map coordinates.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_eventbox.h"
#include "engine/classes/zo_base.h"
#include "framework/tests/draw_fixture.h"
#include "framework/wg_minigame.h"
#include "framework/wg_shadow.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"

namespace
{

// Fixture for calls that draw straight into a base's world. It gives the base a camera at (0,
// -100, 0) looking along +z and lends the 3D core three materials, so a test can tell by address
// which one a face took. Expected corners are written in world units and turned into screen
// positions by pixel(). y grows downwards, so the camera stands 100 above the plane y = 0.
class Draw3DTest : public DrawTest
{
protected:
    zo_base *base = nullptr;
    zo_teng3dmatrix identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    // the 3D core's loaded materials, as a running world hands them over
    zo_tmaterial3d materials[3] = {};

    void SetUp() override
    {
        DrawTest::SetUp();
        base = zo_base::newbase();
        ASSERT_NE(base, nullptr);
        base->setcamerapos(0.0f, -100.0f, 0.0f);
        // The core gets a pointer into this fixture object, so TearDown has to take it back before
        // the object is destroyed.
        ptr_teng3d->material = materials;
        ptr_teng3d->nbmaterial = 3;
        // the world's camera matrix, which a running base keeps from its angles: with
        // the identity the camera looks along +z
        *zo_world3d_getmatrix(zo_base_getworld3d(base->getbaseclass())) = identity;
    }

    void TearDown() override
    {
        // TearDown runs even when an ASSERT ended SetUp early, so the base may be null here.
        if (base)
            base->free();
        ptr_teng3d->material = nullptr;
        ptr_teng3d->nbmaterial = 0;
        DrawTest::TearDown();
    }

    // Where the renderer's camera shows a world point, in pixels.
    static zo_vector2d pixel(const zo_vector3d &p)
    {
        // Projects with the matrix and position the renderer holds at the moment of the call, so
        // the tests ask for pixels after the drawing they check.
        const zo_trenderdirect *r = ptr_trenderdirect;
        float x = p.x, y = p.y, z = p.z;
        zo_eng3d_projectpointtocamera2d(&r->matrix, r->camerax, r->cameray, r->cameraz, &x, &y, &z);
        return {x, y};
    }

    static void expectCorners(const Layer &layer, const std::vector<zo_vector3d> &corners,
                              const std::string &what)
    {
        // The loop below indexes both lists, so their sizes must agree first. A failed ASSERT
        // leaves this helper but not the calling test, which goes on with its next statement.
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
    // The size is the full side: 100 around (10, 0, 400) gives x from -40 to 60 and z from 350 to
    // 450. Material number 2 must come back as the third entry of the fixture's array.
    WGUtils::RenderPlanarGroundDecal(*base, {10, 0, 400}, 100.0f, 2, {16, 32}, {64, 48}, 90, 1, 2,
                                     3, 0, 0, 0);
    const std::vector<Layer> layers = frame();
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].material, &materials[2]);
    EXPECT_EQ(layers[0].alpha, 90);
    EXPECT_EQ(layers[0].mode, ZO_RENDER_MAPALPHA);
    expectCorners(layers[0], {{-40, 0, 350}, {60, 0, 350}, {60, 0, 450}, {-40, 0, 450}}, "flat");
    // The map runs against x: the corners at x = -40 take the right edge of the rectangle, 16 + 64
    // = 80, and those at x = 60 take its left edge, 16. Along z it is not turned round, so the
    // near edge gets 32 and the far edge 80.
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
    WGUtils::RenderPlanarGroundDecal(*base, {0, -100, 400}, 100.0f, 0, {0, 0}, {256, 256}, 255, 255,
                                     255, 255, 2048, 0, 0);
    const std::vector<Layer> layers = frame();
    ASSERT_EQ(layers.size(), 1u);
    // The pair of corners that comes first, on the near edge of a flat decal, now lies at y = -150
    // and the other pair at -50. The four share z = 400, and the square is centred on the camera's
    // height of -100.
    expectCorners(layers[0], {{-50, -150, 400}, {50, -150, 400}, {50, -50, 400}, {-50, -50, 400}},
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
        {"along x",
         {-50, 0, 400},
         {50, 0, 400},
         {{-50, 0, 402}, {-50, 0, 398}, {50, 0, 398}, {50, 0, 402}}},
        // nearly vertical: the side is d x +z = (1, 0, 0) for d = (0, 1, 0)
        {"vertical",
         {0, -50, 400},
         {0, 50, 400},
         {{-2, -50, 400}, {2, -50, 400}, {2, 50, 400}, {-2, 50, 400}}},
    };
    for (const Case &c : cases) {
        // The width argument is the distance from the middle line to either side, so 2 gives a
        // ribbon 4 across. The corners come as from - o, from + o, to + o, to - o, and swapping
        // two of them would fail the comparison below.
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
    // The side vector is not brought back to length 1, so its length of 0.6 scales the width: 10 x
    // 0.6 = 6, and the ribbon spans z from 394 to 406 instead of 390 to 410.
    const float s = 10.0f * 0.6f;
    expectCorners(layers[0],
                  {{0, 0, 400 + s}, {0, 0, 400 - s}, {60, 80, 400 - s}, {60, 80, 400 + s}},
                  "slanted");
    // Start and end are the same point, so there is no direction to normalise. The test asks that
    // the call and the frame get through this; the layers are not looked at.
    WGUtils::DrawLine(*base, {5, 5, 400}, {5, 5, 400}, 2.0f, 1, 1, 1);
    frame(); // nothing to show, nothing to fail
}

TEST_F(Draw3DTest, BoundingBoxEdgesColoursAndOrder)
{
    // DrawBoundingBox takes no base as an argument and draws through the running mini-game, so
    // this call has to come before one is created.
    WGUtils::DrawBoundingBox({0, 0, 470}, {10, 20, 500}); // no game: nothing
    EXPECT_TRUE(frame().empty());
    WGMiniGame *game = new WGMiniGame;
    game->mBase = base;
    WGUtils::DrawBoundingBox({-30, -20, 470}, {30, 20, 500});
    // The game can go before frame() is called, because the edges are already with the renderer,
    // and pixel() reads the renderer's camera and not the game's.
    game->mBase = nullptr; // the fixture frees it
    delete game;
    const std::vector<Layer> layers = frame();
    ASSERT_EQ(layers.size(), 12u);
    const float x0 = -30, x1 = 30, y0 = -20, y1 = 20, z0 = 470, z1 = 500;
    // Points 0 to 3 go round the face at the smaller y and 4 to 7 round the other in the same
    // order, so point i + 4 lies straight below point i.
    const zo_vector3d p[8] = {{x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0},
                              {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}};
    // The colour tells the axis an edge follows: red for x, green for y, blue for z. Edge {0, 1}
    // goes from z0 to z1 and is blue. The order is part of the check: first the ring at y0, then
    // the ring at y1, then the four edges joining them.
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
        // Averaging the two corners at an end cancels the ribbon's width and leaves the edge's own
        // end point, so the check does not depend on which way the ribbon faces.
        EXPECT_NEAR((l.vertex[0][0] + l.vertex[1][0]) / 2, from.x, 0.2f) << "edge " << i;
        EXPECT_NEAR((l.vertex[0][1] + l.vertex[1][1]) / 2, from.y, 0.2f) << "edge " << i;
        EXPECT_NEAR((l.vertex[2][0] + l.vertex[3][0]) / 2, to.x, 0.2f) << "edge " << i;
        EXPECT_NEAR((l.vertex[2][1] + l.vertex[3][1]) / 2, to.y, 0.2f) << "edge " << i;
    }
}

namespace
{

// Adds a mini-game and a loaded sprite set to the drawing fixture. The set's one sprite,
// ShadowSprite, has the rectangle 16, 32, 64, 48 that the shadows' map coordinates are checked
// against. The tests go through the game's own shadow manager, calling Load first because
// RenderShadow draws nothing until a sprite is found.
class ShadowTest : public Draw3DTest
{
protected:
    WGMiniGame *game = nullptr;

    void SetUp() override
    {
        Draw3DTest::SetUp();
        addDiscFile("sets/shadow.cfg", "SpriteCount(\"1\")\nTextureSize(\"256\")\n"
                                       "TextureName(\"shadows\")\nSpriteName0(\"ShadowSprite\")\n"
                                       "Sprite0(\"16,32,64,48\")\n");
        char path[] = "sets/shadow.cfg";
        ASSERT_NE(WGSpriteSetManager::getinstance()->LoadSpriteSet(path, nullptr), nullptr);
        game = new WGMiniGame;
        game->mBase = base;
    }

    void TearDown() override
    {
        // The game goes before the base class frees the base, and it must let go of that base
        // first or the base would be freed twice.
        game->mBase = nullptr; // the fixture frees it
        delete game;
        Draw3DTest::TearDown();
    }
};

} // namespace

TEST_F(ShadowTest, LoadTakesTheSpriteRectangle)
{
    WGShadowManager &shadows = game->mShadowManager;
    EXPECT_EQ(shadows.Load(nullptr), 0);
    EXPECT_EQ(shadows.mSprite, nullptr);
    // The return value therefore does not tell whether a sprite was found; mSprite does.
    EXPECT_EQ(shadows.Load("Elsewhere"), 1) << "a missing sprite still answers 1";
    EXPECT_EQ(shadows.mSprite, nullptr);
    shadows.RenderShadow(*base, {0, 0, 400}, 100, WGShadowManager::eAtPosition, 0, 0);
    EXPECT_TRUE(frame().empty()) << "no sprite, no shadow";
    EXPECT_EQ(shadows.Load(""), 1);
    EXPECT_STREQ(shadows.mSpriteName.getstrbuffer(), "ShadowSprite");
    ASSERT_NE(shadows.mSprite, nullptr);
    // The first two numbers of the sprite's entry become the origin and the last two the extent,
    // which is a width and height and not a far corner.
    EXPECT_EQ(shadows.mTextureOrigin.x, 16.0f);
    EXPECT_EQ(shadows.mTextureOrigin.y, 32.0f);
    EXPECT_EQ(shadows.mTextureExtent.x, 64.0f);
    EXPECT_EQ(shadows.mTextureExtent.y, 48.0f);
}

TEST_F(ShadowTest, FadeAndGrowthWithTheHeightAboveTheGround)
{
    WGShadowManager &shadows = game->mShadowManager;
    shadows.Load("");
    struct Case {
        const char *what;
        WGShadowManager::_eProjectionMode mode;
        float ground;
        int32_t alpha;
        float y, half;
    };
    // The fade is the distance to the ground over 300, limited to 1, whichever side the ground is
    // on. At 150 it is 0.5: alpha 255 x 0.5 = 127, and the half side grows from 50 to 50 x (1 + 2
    // x 0.5) = 100. At 300 and at 450 it is 1, giving alpha 0 and 150. The shadow lies 1 above the
    // ground, so ground 150 gives y = 149. At the position itself the ground value is ignored.
    const Case cases[] = {
        {"at the position", WGShadowManager::eAtPosition, 150, 255, -1, 50},
        {"150 below", WGShadowManager::eAtGroundHeight, 150, 127, 149, 100},
        {"150 above", WGShadowManager::eAtGroundHeight, -150, 127, -151, 100},
        {"300 below", WGShadowManager::eAtGroundHeight, 300, 0, 299, 150},
        {"450 below", WGShadowManager::eAtGroundHeight, 450, 0, 449, 150},
        {"on the position's height", WGShadowManager::eAtGroundHeight, 0, 255, -1, 50},
    };
    for (const Case &c : cases) {
        // far enough for the largest square to stay on the screen
        shadows.RenderShadow(*base, {0, 0, 1500}, 100, c.mode, c.ground, 1000);
        const std::vector<Layer> layers = frame();
        ASSERT_EQ(layers.size(), 1u) << c.what;
        EXPECT_EQ(layers[0].alpha, c.alpha) << c.what;
        EXPECT_EQ(layers[0].mode, ZO_RENDER_MAPALPHA) << c.what;
        const float h = c.half;
        expectCorners(
            layers[0],
            {{-h, c.y, 1500 - h}, {h, c.y, 1500 - h}, {h, c.y, 1500 + h}, {-h, c.y, 1500 + h}},
            c.what);
        // The rectangle is laid on as for a plain decal, with corner 0 at its right edge; growing
        // the square does not change the map coordinates.
        EXPECT_NEAR(mapU(layers[0].vertex[0]), 16 + 64, 0.01f) << c.what;
        EXPECT_NEAR(mapV(layers[0].vertex[2]), 32 + 48, 0.01f) << c.what;
    }
}

TEST_F(ShadowTest, ProbeFindsTheGroundBelow)
{
    WGShadowManager &shadows = game->mShadowManager;
    // The probe length is the last argument, 1000.
    shadows.Load("");
    // nothing below within the probe: the shadow lies at its end, faded out
    shadows.RenderShadow(*base, {0, 0, 3000}, 100, WGShadowManager::eProbeGround, 0, 1000);
    std::vector<Layer> layers = frame();
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].alpha, 0);

    // a solid floor whose top is at y = 190
    zo_teventbox *floor = zo_eventbox_new();
    ASSERT_NE(floor, nullptr);
    zo_eventbox_settype(floor, ZO_EVENTBOX_BOX);
    // The box is centred at y = 200 and its size of 10 counts from the centre, which puts the top
    // at 200 - 10 = 190, well inside the probe's 1000.
    zo_eventbox_setpos(floor, 0, 200, 3000);
    zo_eventbox_setsize(floor, 500, 10, 500);
    zo_eventbox_setcollisionid(floor, 1);
    zo_eventbox_enable(floor);
    zo_base_inserteventbox(base->getbaseclass(), floor);
    shadows.RenderShadow(*base, {0, 0, 3000}, 100, WGShadowManager::eProbeGround, 0, 1000);
    layers = frame();
    ASSERT_EQ(layers.size(), 1u);
    // about 190 below: fade 0.63, alpha near 255 x 0.37
    EXPECT_GE(layers[0].alpha, 90);
    // The range leaves room for the probe's precision: alpha 90 belongs to ground about 194 below
    // and 96 to about 187, so a hit on the box's centre at 200, with alpha 85, would fail.
    EXPECT_LE(layers[0].alpha, 96);
}
