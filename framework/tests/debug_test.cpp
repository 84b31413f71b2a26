// The debug overlay through the recording back end: colours from the configuration,
// the column's layout, bands behind printed lines, timed lines aging with the frame
// time, printing cut at 255 characters, and spheres and lines placed in the world.
#include "framework/tests/draw_fixture.h"

#include <algorithm>
#include <set>
#include <string>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_base.h"
#include "engine/classes/zo_driver.h"
#include "engine/kernel/zo_sys.h"
#include "framework/wg_debug.h"
#include "framework/wg_minigame.h"

namespace
{

// Fixture for the overlay's text column. It puts a configuration on the disc before a test first
// asks for the WGDebug singleton, which reads its colours when it is built, and fixes the frame
// time at 16 ms so that a timed entry loses 0.016 s per update. A test that needs other colours
// must replace the file before it calls getinstance.
class Debug : public DrawTest
{
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        // The fourth element of the background colour is the alpha the bands are drawn with, so
        // the band test looks for 40.
        addDiscFile("config/WiiGame.cfg", "DebugTextColor(\"1,2,3,4\")\n"
                                          "DebugBackgroundColor(\"10,20,30,40\")\n");
        zo_sys_forcetimer(16.0f);
    }
    void TearDown() override
    {
        zo_sys_forcetimer(0.0f);
        DrawTest::TearDown();
    }
    // The bands of one Update from the top of the screen down (the frame draws faces
    // of one depth from the last given to the first).
    std::vector<Layer> update()
    {
        // The first frame() throws away whatever was drawn earlier, so the second returns what
        // this Update handed over and nothing else.
        frame();
        WGDebug::getinstance()->Update();
        std::vector<Layer> bands = frame();
        // Corner 0 lies on a band's top edge, so its y orders the bands by row. at() makes a layer
        // without vertices throw instead of reading past the end.
        std::sort(bands.begin(), bands.end(), [](const Layer &a, const Layer &b) {
            return a.vertex.at(0)[1] < b.vertex.at(0)[1];
        });
        return bands;
    }
};

TEST_F(Debug, ColoursAreReadElementByElement)
{
    WGDebug *d = WGDebug::getinstance();
    const int32_t text[4] = {1, 2, 3, 4}, back[4] = {10, 20, 30, 40};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(d->mTextColor[i], text[i]);
        EXPECT_EQ(d->mBackgroundColor[i], back[i]);
    }
    EXPECT_EQ(d->mFontIndex, -1) << "no FontTitle without a running mini-game";
    // With the singleton deleted, the next getinstance builds a new one that reads the replaced
    // file. Otherwise the same object would come back with its old colours.
    delete d;

    addDiscFile("config/WiiGame.cfg", "DebugTextColor(\"7\")\n");
    d = WGDebug::getinstance();
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(d->mTextColor[i], 7) << "a single value is every element";
        EXPECT_EQ(d->mBackgroundColor[i], 0) << "a missing key gives 0";
    }
}

TEST_F(Debug, AnEmptyConfigurationIsReportedAndGivesInvisibleColours)
{
    addDiscFile("config/WiiGame.cfg", "");
    // Cleared before the singleton is built, so the message found below must come from reading
    // this file.
    zotest::consoleLines().clear();
    WGDebug *d = WGDebug::getinstance();
    EXPECT_TRUE(zotest::consoleSaw(
        "WGUtils::CreateFieldFromFile() error: [config/WiiGame.cfg] empty file!"))
        << zotest::consoleText();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(d->mBackgroundColor[i], 0);
}

TEST_F(Debug, ManyLinesShrinkTheColumnToFit)
{
    struct Case {
        int lines, timed;
        float line, glyph;
    };
    // The column has 254 units of height and a normal line takes 11. 23 lines need 253 and keep
    // that size, while 24 would need 264, so the line height becomes 254 / 24 = 10.58 and the
    // glyphs drop from 10 to 9. Printed and timed lines count together, and the free line between
    // the two groups is left out of the division. With no lines the normal size stands.
    const Case cases[] = {
        {30, 0, 254.0f / 30.0f, 9.0f},
        {23, 0, 11.0f, 10.0f}, // 253 fits
        {20, 4, 254.0f / 24.0f, 9.0f},
        {0, 0, 11.0f, 10.0f},
    };
    WGDebug *d = WGDebug::getinstance();
    // One instance serves the whole table, so the glyphs' return from 9 to 10 after the first case
    // also shows that the size is worked out anew for an update.
    for (const Case &c : cases) {
        for (int i = 0; i < c.lines; i++)
            d->Print("line %d", i);
        // 10 s is far more than one step of 0.016 s, so these lines survive the update and have to
        // be cleared by hand before the next case.
        for (int i = 0; i < c.timed; i++)
            d->mTimedMessages.push_back({10.0f, zo_string("timed")});
        std::vector<Layer> bands = update();
        EXPECT_FLOAT_EQ(d->GetLineHeight(), c.line) << c.lines << "+" << c.timed;
        EXPECT_EQ(d->GetGlyphHeight(), c.glyph) << c.lines << "+" << c.timed;
        EXPECT_EQ(bands.size(), (size_t)(c.lines + c.timed));
        EXPECT_TRUE(d->mMessages.empty()) << "printed lines show for one frame";
        d->mTimedMessages.clear();
    }
}

TEST_F(Debug, EveryNonEmptyLineGetsItsBand)
{
    WGDebug *d = WGDebug::getinstance();
    d->Print("first");
    d->Print("%s", "");
    d->Print("third %d", 3);
    std::vector<Layer> bands = update();
    ASSERT_EQ(bands.size(), 2u) << "the empty line keeps its place but has no band";
    const float rows[2] = {0.0f, 2.0f};
    for (int b = 0; b < 2; b++) {
        const Layer &l = bands[(size_t)b];
        EXPECT_EQ(l.mode, ZO_RENDER_FLATTRANS);
        EXPECT_EQ(l.alpha, 40);
        ASSERT_EQ(l.vertex.size(), 4u);
        // A printed band is one full line high: row 0 covers 0 to 11 and row 2 covers 22 to 33.
        // The corners run from top left to top right, then bottom right and bottom left.
        const float top = pixelY(rows[b] * 11.0f), bottom = pixelY((rows[b] + 1.0f) * 11.0f);
        const float xs[4] = {pixelX(5.0f), pixelX(250.0f), pixelX(250.0f), pixelX(5.0f)};
        const float ys[4] = {top, top, bottom, bottom};
        for (int i = 0; i < 4; i++) {
            EXPECT_NEAR(l.vertex[i][0], xs[i], 1e-2f) << b << "/" << i;
            EXPECT_NEAR(l.vertex[i][1], ys[i], 1e-2f) << b << "/" << i;
            EXPECT_NEAR(depthOf(l.vertex[i]), zo_driver::getznearlimit() + 100.0f, 1e-2f);
        }
    }
}

TEST_F(Debug, ATimedLineShowsForItsTimeAndExpiredOnesGoTogether)
{
    WGDebug *d = WGDebug::getinstance();
    d->mTimedMessages.push_back({0.5f, zo_string("half a second")});
    int shown = 0, updates = 0;
    // A line's time is tested before it is drawn and reduced afterwards. 31 updates take 0.496 s,
    // so the 32nd still shows the line with 0.004 s left, and the 33rd finds it spent and removes
    // it undrawn. The limit of 100 ends the loop should the line fail to expire.
    while (!d->mTimedMessages.empty() && updates < 100) {
        shown += (int)update().size();
        updates++;
    }
    EXPECT_EQ(shown, 32);
    EXPECT_EQ(updates, 33) << "removed by the 33rd update";

    // a and b are neighbours that run out in the same step (0.01 - 0.016 is below 0), so removing
    // one must not make the pass skip the other.
    d->mTimedMessages.push_back({0.01f, zo_string("a")});
    d->mTimedMessages.push_back({0.01f, zo_string("b")});
    d->mTimedMessages.push_back({1.0f, zo_string("c")});
    d->Print("printed");
    EXPECT_EQ(update().size(), 4u);
    // The earlier printed line went with its frame. Printing one again keeps a message above the
    // timed group, which fixes where c must appear.
    d->Print("printed");
    std::vector<Layer> bands = update();
    ASSERT_EQ(bands.size(), 2u) << "a and b went in one update, c is still drawn";
    ASSERT_EQ(d->mTimedMessages.size(), 1u);
    // c takes the first timed place: after the one message and a free line
    EXPECT_NEAR(bands[1].vertex[0][1], pixelY(2.0f * 11.0f), 1e-2f);
    // A timed band is as high as the glyphs, 10, where a printed band fills the whole line of 11.
    EXPECT_NEAR(bands[1].vertex[2][1], pixelY(2.0f * 11.0f + 10.0f), 1e-2f);
}

TEST_F(Debug, PrintKeepsAtMost255Characters)
{
    WGDebug *d = WGDebug::getinstance();
    const std::string longtext(300, 'x');
    // The long text goes in as an argument, so the limit is seen to apply to the formatted result.
    // The surplus 45 characters are dropped and do not start another line.
    d->Print("%s", longtext.c_str());
    d->Print("%d-%s", 42, "ok");
    ASSERT_EQ(d->mMessages.size(), 2u);
    EXPECT_EQ(d->mMessages[0].getsize(), 255);
    EXPECT_STREQ(d->mMessages[1].getstrbuffer(), "42-ok");
}

} // namespace

// Spheres and lines placed in the world, seen through a running mini-game's camera.
namespace
{

// Fixture that adds what drawing in the world needs: a base, a material for the faces and a
// running mini-game whose camera stands at (0, -100, 0). Expected pixels come from projecting the
// same points with that camera. The fixture stays the owner of the base, although the mini-game
// points to it.
class DebugWorld : public Debug
{
protected:
    zo_base *base = nullptr;
    WGMiniGame *game = nullptr;
    zo_teng3dmatrix identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    zo_tmaterial3d materials[1] = {};

    void SetUp() override
    {
        Debug::SetUp();
        base = zo_base::newbase();
        ASSERT_NE(base, nullptr);
        ptr_teng3d->material = materials;
        ptr_teng3d->nbmaterial = 1;
        // with the identity the camera looks along +z
        *zo_world3d_getmatrix(zo_base_getworld3d(base->getbaseclass())) = identity;
        game = new WGMiniGame;
        game->mBase = base;
        game->mCameraPosition = zo_vector3d(0.0f, -100.0f, 0.0f);
    }
    void TearDown() override
    {
        // A test may already have deleted the game and cleared the pointer. The base is detached
        // first because deleting a mini-game frees the base it holds, and base->free() below would
        // then free it a second time.
        if (game) {
            game->mBase = nullptr;
            delete game;
        }
        if (base)
            base->free();
        ptr_teng3d->material = nullptr;
        ptr_teng3d->nbmaterial = 0;
        Debug::TearDown();
    }
    // Where the running mini-game's camera shows a world point, in pixels.
    static zo_vector2d pixel(const zo_vector3d &p)
    {
        // Needs a running mini-game, as the matrix and the camera position both come from it. The
        // projection works in place: x and y go in as world coordinates and come out as pixels.
        const zo_vector3d &c = g_pMiniGame->mCameraPosition;
        float x = p.x, y = p.y, z = p.z;
        zo_eng3d_projectpointtocamera2d(
            zo_world3d_getmatrix(zo_base_getworld3d(g_pMiniGame->GetBaseRecord())), c.x, c.y, c.z,
            &x, &y, &z);
        return {x, y};
    }
    std::vector<Layer> draw()
    {
        frame();
        WGDebug::getinstance()->Update();
        return frame();
    }
};

TEST_F(DebugWorld, SpheresShowTheirTenBandsAroundTheirCentreThroughTheGamesCamera)
{
    WGDebug *d = WGDebug::getinstance();
    const zo_vector3d centre(30.0f, -80.0f, 400.0f);
    d->mSpheres.push_back({centre, 20.0f, 1, 2, 3, 90});
    std::vector<Layer> front = draw();
    EXPECT_TRUE(d->mSpheres.empty()) << "a sphere shows for one frame";
    EXPECT_TRUE(draw().empty());

    // the mirrored view shows the faces turned away before: together the 10 x 10
    zo_teng3dmatrix mirror{{-1, 0, 0, 0, 1, 0, 0, 0, 1}};
    *zo_world3d_getmatrix(zo_base_getworld3d(base->getbaseclass())) = mirror;
    d->mSpheres.push_back({centre, 20.0f, 1, 2, 3, 90});
    std::vector<Layer> back = draw();
    EXPECT_GT(front.size(), 0u);
    EXPECT_GT(back.size(), 0u);
    // A face turned toward the camera in one view is turned away in the other, so the two counts
    // share no face and add up to the full grid.
    EXPECT_EQ(front.size() + back.size(), 100u);

    *zo_world3d_getmatrix(zo_base_getworld3d(base->getbaseclass())) = identity;
    const zo_vector2d middle = pixel(centre);
    // A point 20 to the side and 20 nearer projects further out than the sphere's outline. In
    // units of the projection's scale the reach is 50/380 - 30/400 = 0.057, against about 20/400 =
    // 0.05 for the radius, so the sphere's width of about 0.1 falls between one reach and two.
    const float reach = pixel({centre.x + 20.0f, centre.y, centre.z - 20.0f}).x - middle.x;
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const Layer &l : front) {
        EXPECT_EQ(l.mode, ZO_RENDER_FLATTRANS);
        EXPECT_EQ(l.alpha, 90);
        EXPECT_EQ(l.material, &materials[0]);
        for (const std::vector<float> &v : l.vertex) {
            left = std::min(left, v[0]), right = std::max(right, v[0]);
            top = std::min(top, v[1]), bottom = std::max(bottom, v[1]);
        }
    }
    EXPECT_NEAR((left + right) / 2.0f, middle.x, 1.0f);
    EXPECT_NEAR((top + bottom) / 2.0f, middle.y, 1.0f);
    EXPECT_LT(right - left, 2.0f * reach + 1.0f) << "no wider than the sphere seen close";
    EXPECT_GT(right - left, reach) << "the whole sphere, not a point";
}

TEST_F(DebugWorld, TimedSpheresAndLinesShowForTheirTimeThenGo)
{
    WGDebug *d = WGDebug::getinstance();
    // 0.05 s at 16 ms frames: shown at 0.05, 0.034, 0.018 and 0.002 s left
    d->mTimedLines.push_back({{-50, -100, 400}, {50, -100, 400}, 0.05f, 2.0f, 10, 20, 30, 0});
    std::vector<int> lines;
    // Four updates show the line, the fifth removes it and the sixth confirms that it stays away.
    for (int update = 0; update < 6; update++) {
        int shown = 0;
        for (const Layer &l : draw()) {
            EXPECT_EQ(l.mode, 2);
            EXPECT_EQ(l.alpha, 200);
            ASSERT_EQ(l.vertex.size(), 4u);
            EXPECT_NEAR(l.vertex[0][3], 10.0f, 0.5f);
            EXPECT_NEAR(l.vertex[0][5], 30.0f, 0.5f);
            // the ribbon runs from the start's pixel to the end's
            EXPECT_NEAR((l.vertex[0][0] + l.vertex[1][0]) / 2, pixel({-50, -100, 400}).x, 0.2f);
            EXPECT_NEAR((l.vertex[2][0] + l.vertex[3][0]) / 2, pixel({50, -100, 400}).x, 0.2f);
            shown++;
        }
        lines.push_back(shown);
    }
    EXPECT_EQ(lines, (std::vector<int>{1, 1, 1, 1, 0, 0}));
    EXPECT_TRUE(d->mTimedLines.empty());

    // 0.02 s: shown at 0.02 and 0.004 s left; the alpha tells the two apart
    d->mTimedSpheres.push_back({{0, -100, 400}, 0.02f, 10.0f, 1, 2, 3, 60});
    d->mTimedSpheres.push_back({{0, -100, 400}, 1.0f, 10.0f, 1, 2, 3, 70});
    std::vector<std::set<int32_t>> alphas;
    for (int update = 0; update < 3; update++) {
        // A sphere gives many faces of one alpha. The set folds them into a single value, so the
        // result does not depend on how many faces point at the camera.
        std::set<int32_t> seen;
        for (const Layer &l : draw())
            seen.insert(l.alpha);
        alphas.push_back(seen);
    }
    EXPECT_EQ(alphas, (std::vector<std::set<int32_t>>{{60, 70}, {60, 70}, {70}}));
    EXPECT_EQ(d->mTimedSpheres.size(), 1u);
}

TEST_F(DebugWorld, WithoutAMiniGameNothingInTheWorldIsDrawnAndLinesKeepTheirTime)
{
    // The base is detached so that it outlives the game, and the pointer is cleared so that
    // TearDown does not delete the game again.
    game->mBase = nullptr;
    delete game;
    game = nullptr;
    WGDebug *d = WGDebug::getinstance();
    d->mSpheres.push_back({{0, -100, 400}, 10.0f, 1, 2, 3, 60});
    // Three updates take 0.048 s, more than this sphere has. It ages undrawn: 0.004 s left after
    // the first, below 0 after the second, removed by the third.
    d->mTimedSpheres.push_back({{0, -100, 400}, 0.02f, 10.0f, 1, 2, 3, 60});
    d->mTimedLines.push_back({{-50, -100, 400}, {50, -100, 400}, 0.02f, 2.0f, 10, 20, 30, 0});
    // A time of 0 already counts as expired, and such a line is removed even while no mini-game
    // runs.
    d->mTimedLines.push_back({{-50, -100, 400}, {50, -100, 400}, 0.0f, 2.0f, 10, 20, 30, 0});
    for (int update = 0; update < 3; update++)
        EXPECT_TRUE(draw().empty()) << update;
    EXPECT_TRUE(d->mSpheres.empty());
    EXPECT_TRUE(d->mTimedSpheres.empty()) << "timed spheres still age";
    ASSERT_EQ(d->mTimedLines.size(), 1u) << "the expired line went";
    // Exact equality holds because the value was left alone; a single step would have brought it
    // to 0.004.
    EXPECT_EQ(d->mTimedLines[0].mTimeLeft, 0.02f) << "a line waits for a mini-game";
}

} // namespace
