// Snowman making and scarecrow crafting in the play view, read back from the shown frame
// of the built disc: the player's figure is drawn under every one of its anchors (its
// model's parts stand where the anchors read from it are), and the items shown lying on
// the ground are coloured shapes, not grey boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "game/minigames/charactercreation/charactercreationgames.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

struct Rgb {
    int32_t r, g, b;
};

// The shown frame, read as it stands (RGB565).
struct Frame {
    const uint8_t *p = nullptr;
    int32_t w = 0, h = 0, pitch = 0;

    bool grab()
    {
        int32_t black = 0;
        return sdk_video_shownframe(&p, &w, &h, &pitch, &black) && !black;
    }
    Rgb at(int32_t x, int32_t y) const
    {
        const int32_t v = p[y * pitch + 2 * x] | p[y * pitch + 2 * x + 1] << 8;
        return {(v >> 11) << 3, ((v >> 5) & 63) << 2, (v & 31) << 3};
    }
    // Whether a pixel of the screen-unit rectangle (256 units across and down) passes.
    bool any(zo_vector2d lo, zo_vector2d hi, const std::function<bool(Rgb)> &test) const
    {
        const int32_t x0 = std::max(0, int32_t(lo.x * float(w) / 256.0f));
        const int32_t x1 = std::min(w - 1, int32_t(hi.x * float(w) / 256.0f));
        const int32_t y0 = std::max(0, int32_t(lo.y * float(h) / 256.0f));
        const int32_t y1 = std::min(h - 1, int32_t(hi.y * float(h) / 256.0f));
        for (int32_t y = y0; y <= y1; y++)
            for (int32_t x = x0; x <= x1; x++)
                if (test(at(x, y)))
                    return true;
        return false;
    }
};

int32_t spread(Rgb c)
{
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}

struct FigureCase {
    int32_t id;
    const char *name;
    std::function<bool(Rgb)> figure; // a pixel of the bare figure
    // a pixel of its sides turned from the light, where the figure's colour is the
    // ground's (none to look for otherwise)
    std::function<bool(Rgb)> shaded;
    Rgb ground;
};

} // namespace

TEST(CharacterCreationFigure, TheFigureStandsUnderItsAnchorsAndTheGroundItemsAreColoured)
{
    const FigureCase cases[] = {
        // snow: white to shaded grey, no tint (the sky and the snow ground are blue)
        {4,
         "snowman making",
         [](Rgb c) { return c.r >= 150 && spread(c) <= 16; },
         [](Rgb c) { return c.r >= 150 && c.r <= 215 && spread(c) <= 16; },
         {205, 218, 238}},
        // the wooden pole and crossbar
        {9,
         "scarecrow crafting",
         [](Rgb c) { return c.r > c.g && c.g > c.b && c.r - c.b >= 40; },
         nullptr,
         {90, 140, 70}},
    };
    for (const FigureCase &c : cases) {
        SCOPED_TRACE(c.name);
        zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, c.id, 1400, 0, 1));
        int32_t playFor = 0, anchors = 0, zones = 0, colouredZones = 0, shaded = 0;
        std::string missing;
        run.onFrame = [&](int32_t frame) {
            auto *g = zotest::runningModeAs<MiniGameCharacterCreation>();
            const bool press =
                g && g->mGameState == MiniGame::eStateScreen && frame % 40 >= 20 && frame % 40 < 22;
            // on the instructions' right leaf, then over the sky, away from the figure and
            // the items
            const bool screen = !g || g->mGameState == MiniGame::eStateScreen;
            zotest::GameRun::setRemote(0, screen ? 203.5f : 250.0f, screen ? 225.0f : 20.0f,
                                       press ? uint32_t(SDK_REMOTE_A) : 0u);
            if (!g || g->mGameState != MiniGame::eStatePlay || ++playFor < 30)
                return;
            Frame f;
            if (!f.grab())
                return;
            for (Anchor *a : g->AnchorsOf(0)) {
                anchors++;
                const zo_vector2d s = a->mScreenPosition;
                if (!f.any(zo_vector2d(s.x - 0.8f, s.y - 0.8f), zo_vector2d(s.x + 0.8f, s.y + 0.8f),
                           c.figure))
                    missing += std::string(" ") + a->mName.getstrbuffer();
            }
            // the figure's shaded side: what sets white snow apart from the snow ground
            for (const Anchor *a : g->AnchorsOf(0)) {
                const zo_vector2d s = a->mScreenPosition;
                shaded += !c.shaded || f.any(zo_vector2d(s.x - 6.0f, s.y - 6.0f),
                                             zo_vector2d(s.x + 6.0f, s.y + 6.0f), c.shaded);
            }
            for (const PickingZone &z : g->mPickingZones) {
                zones++;
                // a saturated pixel that is not the ground: a coloured item, where a
                // grey box over a black shadow has none
                const Rgb ground = c.ground;
                colouredZones += f.any(z.corners[0], z.corners[3], [ground](Rgb p) {
                    const int32_t off = std::abs(p.r - ground.r) + std::abs(p.g - ground.g) +
                                        std::abs(p.b - ground.b);
                    return spread(p) >= 50 && off > 45;
                });
            }
            run.quit();
        };
        run.run();
        ASSERT_GT(anchors, 0) << "the play view came up";
        EXPECT_EQ(missing, "") << "anchors with no figure drawn under them";
        EXPECT_GT(shaded, 0) << "anchors with a shaded side of the figure near them";
        ASSERT_GT(zones, 0) << "items lie on the ground";
        // the snowman's coal eyes and mouths are black and grey by nature
        EXPECT_GE(colouredZones * 4, zones)
            << colouredZones << " of " << zones << " ground items coloured";
    }
}
