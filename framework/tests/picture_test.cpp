// Pictures through the recording back end: sizes and corners, the drawn quad and its
// texture corners, partial widths, moves, the fade, swing and shake effects, and the
// messages of a picture without sprite or material.
#include "framework/tests/draw_fixture.h"

#include <cmath>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_base.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_sys.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "framework/we_picture.h"
#include "framework/wg_minigame.h"
#include "framework/wg_sprite.h"

namespace
{

class Pictures : public DrawTest
{
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        addFixture("sprites/pics.cfg");
        ASSERT_NE(
            WGSpriteSetManager::getinstance()->LoadSpriteSet((char *)"sprites/pics.cfg", nullptr),
            nullptr);
        // With the step fixed at 20 ms, the frame counts and per-frame moves below follow by
        // arithmetic: 1000 units a second, for example, make 20 a frame.
        zo_sys_forcetimer(20.0f);
    }
    void TearDown() override
    {
        zo_sys_forcetimer(0.0f);
        DrawTest::TearDown();
    }

    static void expectNear(zo_vector2d a, float x, float y, const char *what)
    {
        EXPECT_NEAR(a.x, x, 1e-3f) << what;
        EXPECT_NEAR(a.y, y, 1e-3f) << what;
    }
    static float distance(zo_vector2d a, zo_vector2d b)
    {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
    }
    // The alpha the picture was drawn with this frame, -1 when it was not drawn.
    int32_t drawnAlpha(WEPicture &p)
    {
        // Each call is one Render, so it also advances a running fade or swing by one 20-ms step;
        // calling it twice for one check would move the effect on.
        p.Render();
        std::vector<Layer> l = frame();
        // -1 keeps "not drawn" apart from a layer drawn with alpha 0. Reading the first layer is
        // enough for a single picture.
        return l.empty() ? -1 : l[0].alpha;
    }
};

TEST_F(Pictures, SizesComeFromTheTextureAndCornersLieOnTheRectangle)
{
    WEPicture p;
    zotest::consoleLines().clear();
    p.SetSprite((char *)"pic");
    ASSERT_NE(p.GetSprite(), nullptr);
    EXPECT_TRUE(
        zotest::consoleSaw("WEPicture::UpdateSpriteMaterialIndex():\n\t g_pMiniGame = NULL"))
        << zotest::consoleText();
    EXPECT_EQ(p.GetMaterialIndex(), -1) << "kept without a running mini-game";
    // 64 x 32 pixels of a 256 texture on 640 x 528
    EXPECT_FLOAT_EQ(p.GetHalfWidth(), 12.8f);
    // 32 pixels x 256 / 528 = 15.515 units, half of which is 7.7576. Widths scale by 256 / 640
    // instead, so a square in pixels is not square in units.
    EXPECT_NEAR(p.GetHalfHeight(), 7.7576f, 1e-4f);
    EXPECT_FLOAT_EQ(p.GetWidth(), 25.6f);
    EXPECT_EQ(p.GetWidthInPixel(), 64.0f);
    EXPECT_EQ(p.GetHeightInPixel(), 32.0f);
    p.SetPosition(zo_vector2d(100.0f, 50.0f));
    const float hw = p.GetHalfWidth(), hh = p.GetHalfHeight();
    expectNear(p.GetCenterPosition(), 100.0f + hw, 50.0f + hh, "centre");
    expectNear(p.GetTopLeft(), 100.0f, 50.0f, "top left");
    expectNear(p.GetBottomLeft(), 100.0f, 50.0f + 2 * hh, "bottom left");
    expectNear(p.GetBottomRight(), 100.0f + 2 * hw, 50.0f + 2 * hh, "bottom right");
    expectNear(p.GetTopRight(), 100.0f + 2 * hw, 50.0f, "top right");
}

TEST_F(Pictures, TheQuadIsDrawnCornerByCornerWithItsTextureCorners)
{
    WEPicture p;
    p.SetSprite((char *)"square"); // x 10, y 20, 32 x 32
    p.SetPosition(zo_vector2d(40.0f, 60.0f));
    p.SetColors(Color(10, 20, 30, 99));
    for (bool mirrored : {false, true}) {
        p.mMirrored = mirrored;
        p.Render();
        std::vector<Layer> layers = frame();
        ASSERT_EQ(layers.size(), 1u);
        const Layer &l = layers[0];
        EXPECT_EQ(l.mode, ZO_RENDER_MAPALPHA);
        EXPECT_EQ(l.alpha, 99);
        EXPECT_EQ(l.material, nullptr) << "no material index -1 in the frame";
        ASSERT_EQ(l.vertex.size(), 4u);
        const zo_vector2d corners[4] = {p.GetTopLeft(), p.GetBottomLeft(), p.GetBottomRight(),
                                        p.GetTopRight()};
        // Corners run top left, bottom left, bottom right, top right. The sprite spans u 10 to 10
        // + 32 = 42 and v 20 to 52; mirroring swaps the two u values and leaves v alone.
        const float u[2][4] = {{10, 10, 42, 42}, {42, 42, 10, 10}};
        const float v[4] = {20, 52, 52, 20};
        for (int i = 0; i < 4; i++) {
            EXPECT_NEAR(l.vertex[i][0], pixelX(corners[i].x), 1e-2f) << i;
            EXPECT_NEAR(l.vertex[i][1], pixelY(corners[i].y), 1e-2f) << i;
            EXPECT_NEAR(depthOf(l.vertex[i]), zo_driver::getznearlimit() + 13.0f, 1e-3f) << i;
            EXPECT_NEAR(mapU(l.vertex[i]), u[mirrored][i], 1e-2f) << "mirrored " << mirrored << i;
            EXPECT_NEAR(mapV(l.vertex[i]), v[i], 1e-2f) << "mirrored " << mirrored << i;
        }
    }
    p.mVisible = false;
    p.Render();
    EXPECT_TRUE(frame().empty());
}

TEST_F(Pictures, PartialWidthsAreClampedAndKeepTheirCorner)
{
    WEPicture p;
    p.SetSprite((char *)"pic");
    p.SetPosition(zo_vector2d(100.0f, 50.0f));
    const float full = 2.0f * p.GetHalfWidth();
    struct Case {
        float ratio, shown;
    };
    // Ratios are clamped to 0..1. The order counts: 0.5 right after 0 shows that a ratio applies
    // to the full width and not to the one left by the last call, and the closing 1.0 leaves the
    // picture whole for the next loop.
    const Case cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    for (const Case &c : cases) {
        p.DrawPartSpriteWidthFromTLCorner(c.ratio);
        EXPECT_NEAR(p.GetTopLeft().x, 100.0f, 1e-3f) << c.ratio;
        EXPECT_NEAR(p.GetTopRight().x - p.GetTopLeft().x, full * c.shown, 1e-3f) << c.ratio;
        // the shared sprite's width: the left part of the texture
        EXPECT_FLOAT_EQ(p.GetSprite()->GetWidth(), 64.0f * c.shown) << c.ratio;
    }
    // The last case restored the full width, so this is 100 + 25.6 = 125.6; the second loop must
    // hold this corner still while the left one moves.
    const float right = p.GetTopRight().x;
    for (const Case &c : cases) {
        p.DrawPartSpriteWidthFromTRCorner(c.ratio);
        EXPECT_NEAR(p.GetTopRight().x, right, 1e-3f) << c.ratio;
        EXPECT_NEAR(p.GetTopRight().x - p.GetTopLeft().x, full * c.shown, 1e-3f) << c.ratio;
    }
    // every picture of the sprite shows the shortened texture
    p.DrawPartSpriteWidthFromTLCorner(0.25f);
    // A picture made after the cut gets the same sprite, already at 64 x 0.25 = 16 pixels;
    // SetSprite does not restore the width.
    WEPicture other;
    other.SetSprite((char *)"pic");
    EXPECT_FLOAT_EQ(other.GetSprite()->GetWidth(), 16.0f);
}

TEST_F(Pictures, MovesShiftCornersAndKeepAngleAndShape)
{
    WEPicture p;
    p.SetSprite((char *)"pic");
    p.SetAngle(1000);
    const float diagonal = distance(p.GetTopLeft(), p.GetBottomRight());
    const zo_vector2d before = p.GetTopRight();
    p.SetPosition(zo_vector2d(30.0f, 40.0f));
    p.SetPosition(zo_vector2d(30.0f, 40.0f)); // the second call moves nothing
    EXPECT_EQ(p.GetAngle(), 1000);
    expectNear(p.GetTopRight(), before.x + 30.0f, before.y + 40.0f, "moved once");
    EXPECT_NEAR(distance(p.GetTopLeft(), p.GetBottomRight()), diagonal, 1e-3f);
    p.Move(zo_vector2d(-5.0f, 2.0f));
    expectNear(p.GetPosition(), 25.0f, 42.0f, "moved by");
    p.SetCenterPosition(zo_vector2d(128.0f, 128.0f));
    expectNear(p.GetCenterPosition(), 128.0f, 128.0f, "centred");
    EXPECT_EQ(p.GetAngle(), 1000);
    // turning back to 0 gives the rectangle around the same centre
    p.SetAngle(0);
    expectNear(p.GetTopLeft(), 128.0f - p.GetHalfWidth(), 128.0f - p.GetHalfHeight(), "upright");
}

TEST_F(Pictures, FadesRunOverDrawnFramesAndKeepThePicturesAlpha)
{
    WEPicture p;
    p.SetSprite((char *)"pic");
    p.SetAlpha(200);
    // false fades out, and the two -1 leave start and end to the picture: from its own alpha 200
    // down to 0.
    p.InitFade(false, 2.0f, -1, -1);
    int32_t first = drawnAlpha(p);
    EXPECT_NEAR(first, 198, 1); // 1.98 s of 2 left
    int frames = 1, last = first;
    int32_t a;
    // The draw comes first in the condition, so the frame that finds the picture hidden is
    // consumed but not counted. The limit of 200 ends the loop if the fade does not hide it.
    while ((a = drawnAlpha(p)) != -1 && frames < 200) {
        EXPECT_LE(a, last);
        last = a;
        frames++;
    }
    EXPECT_GE(frames, 99); // 2 s of 20-ms frames
    EXPECT_LE(frames, 101);
    EXPECT_FALSE(p.mVisible) << "a fade-out to 0 hides the picture";
    EXPECT_EQ(p.GetAlpha(), 200);

    p.InitFade(true, 1.0f, -1, -1);
    EXPECT_NEAR(drawnAlpha(p), 4, 1); // 200 + int(0.98 x -200)
    EXPECT_TRUE(p.mVisible);
    for (int i = 0; i < 60; i++)
        drawnAlpha(p);
    EXPECT_EQ(drawnAlpha(p), 200) << "the fade is over: the picture's own alpha";

    p.InitFade(true, 1.0f, 50, 150);
    EXPECT_EQ(p.GetAlpha(), 150);
    EXPECT_NEAR(drawnAlpha(p), 52, 1); // 150 + int(0.98 x -100)
}

TEST_F(Pictures, EffectsAdvanceOnlyWhenDrawn)
{
    WEPicture p;
    p.SetSprite((char *)"pic");
    p.InitFade(false, 0.1f, -1, -1);
    p.SetRotation(512, 1000);
    // not drawn: nothing moves
    EXPECT_EQ(p.GetAngle(), 0);
    EXPECT_TRUE(p.mVisible);
    // One draw steps both effects: the fade loses 20 of its 100 ms, 255 x 0.8 = 204, and the swing
    // turns by 1000 x 0.02 = 20 units.
    EXPECT_NEAR(drawnAlpha(p), 204, 1); // 0.08 s of 0.1 left of 255
    EXPECT_EQ(p.GetAngle(), -20);
}

TEST_F(Pictures, ASwingGoesTwentyUnitsAFrameToMinusAmplitudeThenUp)
{
    WEPicture p;
    p.SetSprite((char *)"pic");
    p.SetRotation(512, 1000);
    std::vector<int> angles;
    // 80 frames cover the way down to -512, the whole way up to 512 and the first steps back. Each
    // Render steps the swing, without a frame() in between.
    for (int i = 0; i < 80; i++) {
        p.Render();
        angles.push_back(p.GetAngle());
    }
    frame();
    for (int i = 0; i < 25; i++)
        EXPECT_EQ(angles[i], -20 * (i + 1)) << i;
    // -500 - 20 would be -520 and is cut to the amplitude. The way up starts from -512, so index
    // 76 gives -512 + 51 x 20 = 508 and the next step is cut to 512.
    EXPECT_EQ(angles[25], -512);
    EXPECT_EQ(angles[26], -492);
    EXPECT_EQ(angles[76], 508);
    EXPECT_EQ(angles[77], 512);
    EXPECT_EQ(angles[78], 492);
    // a step below one unit leaves the angle as it is
    WEPicture slow;
    slow.SetSprite((char *)"pic");
    slow.SetRotation(512, 40); // 20 x 40 / 1000 = 0.8
    slow.Render();
    frame();
    EXPECT_EQ(slow.GetAngle(), 0);
}

TEST_F(Pictures, AShakeStaysWithinItsAmplitudeAndReturnsExactlyToItsOrigin)
{
    // A fixed seed makes the shake, and so the count of returns, repeatable from run to run.
    zo_sys_initrandom(7);
    WEPicture p;
    p.SetSprite((char *)"pic");
    p.SetPosition(zo_vector2d(100.0f, 100.0f));
    p.SetShaking(5.0f, 100.0f); // 2 units a 20-ms frame
    int returns = 0;
    bool away = false;
    for (int i = 0; i < 200; i++) {
        p.Render();
        zo_vector2d at = p.GetPosition();
        float d = distance(at, zo_vector2d(100.0f, 100.0f));
        EXPECT_LE(d, 5.0f + 1e-3f) << i;
        if (d > 1.0f)
            away = true;
        // Compared exactly, because the origin has to be set again and not reached by adding
        // steps, which would drift. A return counts only after the picture was more than 1 unit
        // away, so resting at the origin is not counted twice.
        if (away && at.x == 100.0f && at.y == 100.0f) {
            returns++;
            away = false;
        }
    }
    frame();
    EXPECT_GE(returns, 5);
    // amplitude 0 stops it where it is
    p.SetShaking(0.0f, 100.0f);
    zo_vector2d at = p.GetPosition();
    p.Render();
    frame();
    expectNear(p.GetPosition(), at.x, at.y, "stopped");
}

TEST_F(Pictures, PicturesWithoutUsableSpritesReportAndDrawNothing)
{
    WEPicture none;
    zotest::consoleLines().clear();
    none.SetCenterPosition(zo_vector2d(10.0f, 10.0f));
    EXPECT_TRUE(zotest::consoleSaw(
        "WEPicture::SetCenterPosition():\n mSprite = NULL, can not set center pos."));
    EXPECT_EQ(none.GetWidthInPixel(), -1.0f);
    EXPECT_TRUE(zotest::consoleSaw("WEPicture::GetWidthInPixel:\n mSprite = NULL"));
    EXPECT_EQ(none.GetHeightInPixel(), -1.0f);
    EXPECT_TRUE(zotest::consoleSaw("WEPicture::GetHeightInPixel:\n mSprite = NULL"));
    EXPECT_EQ(none.GetPosition().x, 0.0f);
    none.SetSprite((char *)"nosuchsprite");
    EXPECT_EQ(none.GetSprite(), nullptr);
    none.Render();
    EXPECT_TRUE(frame().empty());

    WEPicture flat;
    zotest::consoleLines().clear();
    // A height of 0 makes the angle of the diagonal 0, whose sine cannot be inverted; the message
    // reports this.
    flat.SetSprite((char *)"flat"); // no height
    EXPECT_TRUE(
        zotest::consoleSaw("WEPicture::UpdateDisplayData():\n mTetaZero = 0 [PI/2], div by zero!"))
        << zotest::consoleText();
    flat.Render(); // drawing goes on with the old inverse values
    frame();
}

TEST_F(Pictures, InsideTestsAreInclusiveAndIgnoreTheAngle)
{
    WEPicture p;
    p.SetSprite((char *)"square"); // half sizes 6.4 and about 7.76
    p.SetPosition(zo_vector2d(0.0f, 0.0f));
    // With the angle set to 2048 the cases still use the upright rectangle from 0, 0 to about
    // 12.8, 15.5.
    p.SetAngle(2048);
    const float hw = p.GetHalfWidth(), hh = p.GetHalfHeight();
    struct Case {
        float x, y;
        bool inside;
    };
    // Points on the edges count as inside; 0.01 units past the right, top or bottom edge is
    // outside.
    const Case cases[] = {
        {hw, hh, true},         {0.0f, 0.0f, true},
        {2 * hw, 2 * hh, true}, {2 * hw + 0.01f, hh, false},
        {hw, -0.01f, false},    {hw, 2 * hh + 0.01f, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(p.IsPositionInsidePicture(zo_vector2d(c.x, c.y)), c.inside) << c.x << "," << c.y;
    p.SetScale(2.0f);
    // Scaling goes about the centre: the half width doubles to 12.8 around x 6.4, so the left edge
    // moves from 0 to -6.4. hw is still the unscaled value.
    EXPECT_TRUE(p.IsPositionInsidePicture(zo_vector2d(-hw + 0.01f, hh)));
}

} // namespace

TEST_F(Pictures, TheMaterialIsTheRunningGamesWorldMaterialOfTheTexture)
{
    // Creating the object is enough for pictures to find it: no call here registers the game, yet
    // the NULL message stays away.
    WGMiniGame *game = new WGMiniGame;
    game->mBase = zo_base::newbase();
    zo_tworld3d *world = zo_base_getworld3d(game->GetBaseRecord());
    int32_t index = 0;
    // The second material is there so that the picture must choose by name; taking the last one
    // inserted would give the index of "sky".
    for (const char *name : {"PICS", "sky"}) {
        auto *m = (zo_tmaterial3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tmaterial3d), "test",
                                                           __LINE__);
        m->bitmap = zo_bitmap_create(name, 4, 4, 16);
        const int32_t at = zo_world3d_insertmaterial3d(world, m);
        if (name[0] == 'P')
            index = at;
    }
    ASSERT_GT(index, 0);
    WEPicture p;
    zotest::consoleLines().clear();
    p.SetSprite((char *)"pic");
    EXPECT_EQ(p.GetMaterialIndex(), index) << "named like the sprite's texture, case ignored";
    EXPECT_FALSE(
        zotest::consoleSaw("WEPicture::UpdateSpriteMaterialIndex():\n\t g_pMiniGame = NULL"));
    // p is destroyed at the closing brace, after the game, so its destructor runs with the game
    // already gone.
    delete game;
}
