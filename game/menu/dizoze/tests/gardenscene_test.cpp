// The garden hub's 3D world as the frame shows it: the built summer garden played
// through the harness on the hardware path, the shown frame read back; the greenhouse
// seen whole and faded in either season; the camera framing the gardener and following
// its walk; the improvements' collision boxes, which the walk meets and the frame does
// not show; the markers' places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/3d/scene/zo_obj3d.h"
#include "framework/wg_camera.h"
#include "framework/wg_minigame.h"
#include "game/core/character.h"
#include "game/core/profile.h"
#include "game/core/transparentobject.h"
#include "game/menu/dizoze/gardenentities.h"
#include "game/menu/dizoze/minigamedizoze.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

// The options of a garden run seen through the game-wide field of view instead of the
// garden's own (its gameplay file without "CAMERA_FOV"): the wide view over the garden.
zotest::GameOptions wideGardenOptions(int32_t frames)
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, -1, frames);
    const char file[] = "config/MiniGame/gameplay/dizoze.cfg";
    std::ifstream in(std::string(ZO_TEST_GAMEDISC) + "/" + file);
    std::string gameplay, line;
    while (std::getline(in, line))
        if (line.rfind("CAMERA_FOV", 0) != 0)
            gameplay += line + "\n";
    o.discFiles[file] = gameplay;
    return o;
}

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
// wide view's frame is sky blue (a world without a sky leaves it black). The garden's own
// narrow view looks down on the ground only.
TEST(GardenScene, TheSkyStandsBeyondTheGround)
{
    for (int season : {0, 1}) {
        SCOPED_TRACE(season);
        zotest::GameOptions o = wideGardenOptions(160);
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
// stand's frame is read with the greenhouse shown, hidden and shown again. Seen in the wide view,
// which takes in the greenhouse from both stands.
TEST(GardenScene, TheGreenhouseShowsItsWoodAndGlassAndFadesWhileItHidesTheAvatar)
{
    for (int season : {0, 1}) {
        SCOPED_TRACE(season);
        zotest::GameOptions o = wideGardenOptions(400);
        struct Stand {
            Stand(const char *w, zo_vector3d a) : where(w), at(a) {}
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

namespace
{

// Rows and columns (first and last) of the pixels that differ between a frame with a
// thing drawn and one without it, and not between the first and a third frame that
// draws it again (what moves by itself in the garden); first > last when none differ.
struct Extent {
    int32_t top = 1 << 30, bottom = -1, left = 1 << 30, right = -1, pixels = 0;
    int32_t height() const { return bottom - top + 1; }
};

Extent drawnExtent(const std::vector<uint16_t> &with, const std::vector<uint16_t> &without,
                   const std::vector<uint16_t> &again, int32_t width)
{
    Extent e;
    if (width <= 0 || with.size() != without.size() || with.size() != again.size())
        return e;
    for (size_t i = 0; i < with.size(); i++) {
        if (with[i] == without[i] || with[i] != again[i])
            continue;
        const int32_t x = int32_t(i % size_t(width)), y = int32_t(i / size_t(width));
        e.top = std::min(e.top, y);
        e.bottom = std::max(e.bottom, y);
        e.left = std::min(e.left, x);
        e.right = std::max(e.right, x);
        e.pixels++;
    }
    return e;
}

int32_t shownWidth()
{
    const uint8_t *p = nullptr;
    int32_t w = 0, h = 0, pitch = 0, black = 0;
    return sdk_video_shownframe(&p, &w, &h, &pitch, &black) ? w : 0;
}

} // namespace

// The garden's camera frames the gardener close: standing, it is drawn 60 to 120 pixels
// tall (read from the frame, drawn and not drawn), and while it walks the camera moves
// along with it, ahead of it, so that it stays well inside the picture. In winter, where
// no butterflies fly; the dog is kept out of the picture.
TEST(GardenScene, TheCameraFramesTheGardenerCloseAndMovesAheadOfItsWalk)
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, -1, 140);
    std::vector<uint16_t> frames[6]; // standing: with, without, again; walking: the same
    int32_t width = 0;
    float avatarFrom = 0.0f, avatarTo = 0.0f, cameraFrom = 0.0f, cameraTo = 0.0f;
    float cameraBack = 0.0f; // the furthest the camera went against the walk
    zotest::GameRun run(o);
    run.onFrame = [&](int32_t frame) {
        if (frame == 0)
            skipIntroInSeason(1);
        zotest::GameRun::setRemote(0, 128.0f, 128.0f,
                                   frame >= 70 && frame < 130 ? SDK_REMOTE_RIGHT : 0);
        MiniGameDizoze *g = zotest::runningModeAs<MiniGameDizoze>();
        if (!g || !g->mAvatar || !g_pMiniGame || frame < 20)
            return;
        if (g->mDog)
            g->mDog->SetVisible(false);
        const float cameraX = g_pMiniGame->mCamera->mPosition.x;
        const float avatarX = g->mAvatar->GetPosition().x;
        if (frame == 70) {
            avatarFrom = avatarX;
            cameraFrom = cameraX;
        }
        if (frame > 70 && frame <= 130)
            cameraBack = std::max(cameraBack, cameraFrom - cameraX);
        if (frame == 130) {
            avatarTo = avatarX;
            cameraTo = cameraX;
        }
        // each stand's frame read drawn, with the avatar not drawn, and drawn again
        for (int32_t stand : {0, 1}) {
            const int32_t at = stand == 0 ? 60 : 127;
            if (frame >= at && frame < at + 3) {
                frames[3 * stand + frame - at] = shownPixels();
                g->mAvatar->SetVisible(frame != at);
                width = shownWidth();
            }
        }
    };
    run.run();
    for (const std::vector<uint16_t> &f : frames)
        ASSERT_FALSE(f.empty()) << "the garden reached its play";
    const Extent standing = drawnExtent(frames[0], frames[1], frames[2], width);
    const Extent walking = drawnExtent(frames[3], frames[4], frames[5], width);
    EXPECT_GE(standing.height(), 60)
        << "the gardener stands " << standing.height() << " pixels tall";
    EXPECT_LE(standing.height(), 120)
        << "the gardener stands " << standing.height() << " pixels tall";
    const float walked = avatarTo - avatarFrom;
    EXPECT_GT(walked, 150.0f) << "the avatar walked to the right";
    EXPECT_GT(cameraTo - cameraFrom, 0.8f * walked) << "the camera went along";
    EXPECT_LT(cameraBack, 25.0f) << "and hardly back against the walk while turning to it";
    // still in the picture, within its middle 70%, and not cut by its edges
    EXPECT_GE(walking.height(), 60);
    EXPECT_GT(walking.left, width * 15 / 100);
    EXPECT_LT(walking.right, width * 85 / 100);
}

// The improvements' collision boxes are for the walk, not for the picture: in either
// season a locked improvement's box, which the garden leaves standing while it hides the
// improvement, puts no grey on the picture where it stands.
TEST(GardenScene, TheImprovementsCollisionBoxesDrawNothing)
{
    for (int season : {0, 1}) {
        SCOPED_TRACE(season);
        // the outhouse's box spans x -1590..-1410, z -1890..-1710 in both seasons; the
        // avatar stands behind it, the camera looking over the box at it
        int32_t grey = -2;
        bool boxStands = false;
        zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, -1, 80));
        run.onFrame = [&](int32_t frame) {
            if (frame == 0)
                skipIntroInSeason(season);
            MiniGameDizoze *g = zotest::runningModeAs<MiniGameDizoze>();
            if (!g || !g->mAvatar)
                return;
            if (frame == 20)
                g->mAvatar->mPosition = zo_vector3d(-1500.0f, 0.0f, -1500.0f);
            if (frame == 75) {
                boxStands = MiniGameDizoze::FindWorldObject("unlock_physic_outhouse") != nullptr;
                grey = countColour(shownPixels(), 128, 128, 128, 12);
            }
        };
        run.run();
        EXPECT_TRUE(boxStands);
        EXPECT_EQ(grey, 0) << "no grey box stands in front of the avatar";
    }
}

// An unlocked improvement's collision box stops the avatar walking into it, in either
// season.
TEST(GardenScene, AnUnlockedImprovementsCollisionBoxStopsTheWalk)
{
    for (int season : {0, 1}) {
        SCOPED_TRACE(season);
        float stoppedAt = 0.0f;
        bool unlocked = false;
        zotest::GameRun walk(zotest::childOptions(ZO_TEST_GAMEDISC, -1, 100));
        walk.onFrame = [&](int32_t frame) {
            Profile *p = ProfileManager::getinstance()->GetCurrentProfile();
            if (frame == 0) {
                skipIntroInSeason(season);
                for (int id = 0; id < Profile::NbMiniGame; id++)
                    if (p->GetUnlockItem(id) == 0)
                        p->SetLevel(id, 3);
                p->mUnlockPending = 0;
                p->mDayEvents = ~0u; // the mini-games the gold opens announced already
            }
            zotest::GameRun::setRemote(0, 128.0f, 128.0f,
                                       frame >= 30 && frame < 90 ? SDK_REMOTE_RIGHT : 0);
            MiniGameDizoze *g = zotest::runningModeAs<MiniGameDizoze>();
            if (!g || !g->mAvatar)
                return;
            zo_tobj3d *outhouse = MiniGameDizoze::FindWorldObject("unlock_outhouse");
            unlocked = outhouse && !zo_obj3d_ishided(outhouse);
            // left of the outhouse's box (x -1590..-1410, z -1890..-1710), facing it
            if (frame == 20)
                g->mAvatar->mPosition = zo_vector3d(-1750.0f, 0.0f, -1800.0f);
            if (frame == 95)
                stoppedAt = g->mAvatar->GetPosition().x;
        };
        walk.run();
        EXPECT_TRUE(unlocked) << "the outhouse stands";
        EXPECT_LT(stoppedAt, -1590.0f) << "the walk stopped at the outhouse's box";
        EXPECT_GT(stoppedAt, -1700.0f) << "having walked up to it";
    }
}

// A marker's place on the ground, where its mini-game is played from, shows in either
// season as a paved circle in the three tones of its sand and stones (turned down, the
// places drew nothing), and nothing of it is grey.
TEST(GardenScene, TheMarkersPlacesShowAsPavedCircles)
{
    struct Case {
        int season;
        zo_vector3d place; // the centre of the season's first marker's place
    };
    const Case cases[] = {{0, zo_vector3d(500.0f, 0.0f, -900.0f)},
                          {1, zo_vector3d(-300.0f, 0.0f, 600.0f)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.season);
        std::vector<uint16_t> shown;
        zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, -1, 80));
        run.onFrame = [&](int32_t frame) {
            if (frame == 0)
                skipIntroInSeason(c.season);
            MiniGameDizoze *g = zotest::runningModeAs<MiniGameDizoze>();
            if (!g || !g->mAvatar)
                return;
            // beside the place, out of the marker's reach (its menu stays closed)
            if (frame == 20)
                g->mAvatar->mPosition = c.place + zo_vector3d(-250.0f, 0.0f, -100.0f);
            if (frame == 75)
                shown = shownPixels();
        };
        run.run();
        ASSERT_FALSE(shown.empty());
        EXPECT_GT(countColour(shown, 200, 170, 90, 10), 400) << "the sand in the middle";
        EXPECT_GT(countColour(shown, 165, 150, 130, 10), 150) << "the pale stones";
        EXPECT_GT(countColour(shown, 130, 110, 85, 10), 150) << "the dark stones";
        EXPECT_EQ(countColour(shown, 128, 128, 128, 12), 0);
    }
}
