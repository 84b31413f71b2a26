// The garden hub's 3D world as the frame shows it: the built summer garden played
// through the harness on the hardware path, the shown frame read back; the greenhouse
// seen whole and faded in either season.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "engine/3d/scene/zo_obj3d.h"
#include "framework/wg_minigame.h"
#include "game/core/character.h"
#include "game/core/profile.h"
#include "game/core/transparentobject.h"
#include "game/menu/dizoze/minigamedizoze.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

// The current profile past the garden's intro, in season (0 summer, 1 winter).
void skipIntroInSeason(int season)
{
    Profile *p = ProfileManager::getinstance()->GetCurrentProfile();
    p->mIntroPending = 0;
    p->mSeason = season;
}

} // namespace

TEST(GardenScene, TheGroundFillsTheViewBetweenTheSkyAndThePanel)
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, -1, 160);
    int32_t lit = -2;
    zotest::GameRun run(o);
    run.onFrame = [&](int32_t frame) {
        if (frame == 150)
            lit = zotest::shownLitPermille(0.3f, 0.65f);
    };
    run.run();
    // the ground seen from above: one-sided with its faces turned down, it drew nothing
    EXPECT_GT(lit, 900);
}

// Beyond the ground's far edge the garden shows its sky, in either season: the top of the
// frame is sky blue (a world without a sky leaves it black).
TEST(GardenScene, TheSkyStandsBeyondTheGround)
{
    for (int season : {0, 1}) {
        SCOPED_TRACE(season);
        zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, -1, 160);
        int32_t blue = -2;
        zotest::GameRun run(o);
        run.onFrame = [&](int32_t frame) {
            if (frame == 0)
                ProfileManager::getinstance()->GetCurrentProfile()->mSeason = season;
            if (frame == 150)
                blue = zotest::shownBluePermille(0.0f, 0.05f);
        };
        run.run();
        EXPECT_GT(blue, 800);
    }
}

// Walking in either season: the avatar stands on the ground (heights grow downwards, the
// ground lies at 0) while it walks and after, and the camera that follows it keeps the
// ground in view. A ground the walk does not collide with lets the avatar sink through it
// and the camera after it, below the world, where the frame shows nothing.
TEST(GardenScene, TheAvatarWalksOnTheGroundAndTheViewFollowsItThere)
{
    for (int season : {0, 1}) {
        SCOPED_TRACE(season);
        zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, -1, 90);
        float below = -1e9f, above = -1e9f, walked = 0.0f, startX = 0.0f;
        int32_t lit = -2;
        zotest::GameRun run(o);
        run.onFrame = [&](int32_t frame) {
            if (frame == 0)
                skipIntroInSeason(season);
            zotest::GameRun::setRemote(0, 128.0f, 128.0f,
                                       frame >= 20 && frame < 60 ? SDK_REMOTE_RIGHT : 0);
            MiniGameDizoze *g = zotest::runningModeAs<MiniGameDizoze>();
            if (!g || !g->mAvatar || frame < 10)
                return;
            const zo_vector3d at = g->mAvatar->GetPosition();
            if (frame == 20)
                startX = at.x;
            if (frame == 60)
                walked = at.x - startX;
            below = std::max(below, at.y);
            above = std::max(above, -at.y);
            if (frame == 85)
                lit = zotest::shownLitPermille(0.3f, 0.65f);
        };
        run.run();
        EXPECT_GT(walked, 10.0f) << "the avatar walked to the right";
        EXPECT_LE(below, 0.0f) << "the avatar never went below the ground";
        EXPECT_LT(above, 100.0f) << "nor far above it";
        EXPECT_GT(lit, 500) << "the ground fills most of the middle of the view";
    }
}

namespace
{

// The shown frame's RGB565 pixels, row after row; empty when no frame is shown.
std::vector<uint16_t> shownPixels()
{
    const uint8_t *p = nullptr;
    int32_t w = 0, h = 0, pitch = 0, black = 0;
    std::vector<uint16_t> pixels;
    if (!sdk_video_shownframe(&p, &w, &h, &pitch, &black) || black)
        return pixels;
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            pixels.push_back(uint16_t(p[y * pitch + 2 * x] | p[y * pitch + 2 * x + 1] << 8));
    return pixels;
}

// How many pixels lie within tolerance of the colour (r, g, b) on each channel.
int32_t countColour(const std::vector<uint16_t> &pixels, int32_t r, int32_t g, int32_t b,
                    int32_t tolerance)
{
    return int32_t(std::count_if(pixels.begin(), pixels.end(), [=](uint16_t v) {
        return std::abs(((v >> 11) << 3) - r) <= tolerance &&
               std::abs((((v >> 5) & 63) << 2) - g) <= tolerance &&
               std::abs(((v & 31) << 3) - b) <= tolerance;
    }));
}

// How many pixels of two frames of one size differ.
int32_t countChanged(const std::vector<uint16_t> &a, const std::vector<uint16_t> &b)
{
    if (a.size() != b.size())
        return -1;
    int32_t changed = 0;
    for (size_t i = 0; i < a.size(); i++)
        changed += a[i] != b[i];
    return changed;
}

} // namespace

// The greenhouse (a frame of wood about 150, 100, 60 around glass about 196, 224, 232),
// which the garden draws blended by the face alpha so that it can fade while it stands
// between the camera and the avatar, in either season: shown in front of the avatar at
// full alpha it adds its wood's and its glass's colours to the frame; with the avatar
// just behind it, it fades to its lowest alpha and keeps only a see-through trace. Each
// stand's frame is read with the greenhouse shown, hidden and shown again.
TEST(GardenScene, TheGreenhouseShowsItsWoodAndGlassAndFadesWhileItHidesTheAvatar)
{
    for (int season : {0, 1}) {
        SCOPED_TRACE(season);
        zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, -1, 400);
        struct Stand {
            const char *where;
            zo_vector3d at;
            float alpha = -1.0f;
            std::vector<uint16_t> shown, hidden, again; // shown, hidden, shown again
        };
        // the greenhouse stands at x -1180..-1020, z -1680..-1520; the camera looks
        // from 1700 lower in z
        Stand stands[] = {{"north of the greenhouse", zo_vector3d(-1100.0f, 0.0f, -1000.0f)},
                          {"just behind the greenhouse", zo_vector3d(-1100.0f, 0.0f, -1450.0f)}};
        size_t next = 0;
        zotest::GameRun run(o);
        run.onFrame = [&](int32_t frame) {
            if (frame == 0)
                skipIntroInSeason(season);
            MiniGameDizoze *g = zotest::runningModeAs<MiniGameDizoze>();
            zo_tobj3d *greenhouse = MiniGameDizoze::FindWorldObject("unlock_greenhouse");
            if (!g || !g->mAvatar || !greenhouse || frame < 20)
                return;
            // a locked greenhouse is hidden: shown for the test; every 100 frames the
            // avatar moves to the next stand, the camera settling behind it and a fade
            // of 20 steps ending before the frame is read, then read with the greenhouse
            // hidden and shown again (what changes without it: the garden's own motion)
            const int32_t step = (frame - 20) % 100;
            if (step == 0 && next > 0) {
                Stand &s = stands[next - 1];
                s.shown = shownPixels();
                for (const VisibilityOccludingEntity *e : g->mOccludingEntities)
                    if (e->mObject == greenhouse)
                        s.alpha = e->mAlpha;
                zo_obj3d_hide(greenhouse);
                return;
            }
            if (step == 1 && next > 0)
                stands[next - 1].hidden = shownPixels();
            if (step == 2 && next > 0)
                stands[next - 1].again = shownPixels();
            zo_obj3d_unhide(greenhouse);
            if (step != 2)
                return;
            if (next == std::size(stands)) {
                run.quit();
                return;
            }
            g->mAvatar->mPosition = stands[next++].at;
        };
        run.run();
        ASSERT_EQ(next, std::size(stands)) << "the garden reached its play";
        for (const Stand &s : stands) {
            ASSERT_FALSE(s.shown.empty()) << s.where;
            ASSERT_FALSE(s.hidden.empty()) << s.where;
            ASSERT_FALSE(s.again.empty()) << s.where;
        }
        const Stand &front = stands[0], &behind = stands[1];
        EXPECT_EQ(front.alpha, float(VisibilityOccludingEntity::MaxAlpha));
        EXPECT_EQ(behind.alpha, float(VisibilityOccludingEntity::MinAlpha));
        struct Part {
            const char *name;
            int32_t r, g, b, least; // the colour, and the fewest pixels it adds
        };
        for (const Part &p : {Part{"wood", 150, 100, 60, 400}, Part{"glass", 196, 224, 232, 800}}) {
            SCOPED_TRACE(p.name);
            const int32_t shown = countColour(front.shown, p.r, p.g, p.b, 12);
            const int32_t hidden = countColour(front.hidden, p.r, p.g, p.b, 12);
            const int32_t faded = countColour(behind.shown, p.r, p.g, p.b, 12);
            // without an opaque picture mapped on it the greenhouse drew nothing
            EXPECT_GT(shown - hidden, p.least) << "the greenhouse shows it";
            EXPECT_LT(faded * 4, shown) << "the faded greenhouse no longer shows it";
        }
        const int32_t trace = countChanged(behind.shown, behind.hidden);
        EXPECT_GT(trace, 500) << "the faded greenhouse still leaves a trace";
        EXPECT_GT(trace, 4 * countChanged(behind.shown, behind.again))
            << "more than the garden's own motion changes";
    }
}
