// The garden hub's 3D world as the frame shows it: the built summer garden played
// through the harness on the hardware path, the shown frame read back; the greenhouse
// seen whole and faded in either season; the camera framing the gardener and following
// its walk, and keeping it in the picture up to the corners of the walk; the
// improvements' collision boxes, which the walk meets and the frame does not show; the
// markers' places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "framework/wg_camera.h"
#include "framework/wg_minigame.h"
#include "game/core/character.h"
#include "game/core/profile.h"
#include "game/core/transparentobject.h"
#include "game/minigames/garden/gardenentities.h"
#include "game/minigames/garden/minigamedizoze.h"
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

// Beyond the garden's far edge its horizon closes the view, in either season: the top of
// the wide view's frame shows the hills and the sky over them (a world without them leaves
// the background colour there, or the ground's flat edge against the sky). The garden's
// own narrow view looks down on the garden only.
TEST(GardenScene, TheHillsAndTheSkyCloseTheViewBeyondTheGarden)
{
    struct Colour {
        int32_t r, g, b;
    };
    // the hills', the far hills' and the haze's and the sky's colours, summer then winter
    const Colour horizon[2][4] = {
        {{84, 148, 70}, {120, 170, 120}, {215, 232, 250}, {150, 200, 245}},
        {{225, 232, 246}, {190, 204, 224}, {222, 230, 240}, {176, 198, 228}}};
    for (int season : {0, 1}) {
        SCOPED_TRACE(season);
        zotest::GameOptions o = wideGardenOptions(160);
        int32_t seen = 0;
        zotest::GameRun run(o);
        run.onFrame = [&](int32_t frame) {
            if (frame == 0)
                ProfileManager::getinstance()->GetCurrentProfile()->mSeason = season;
            if (frame != 150)
                return;
            // the flat colours as they are, the shaded hills in their three tones
            for (int k = 0; k < 4; k++)
                for (float tone : {1.0f, 0.84f, 0.68f}) {
                    if (k >= 2 && tone != 1.0f)
                        continue;
                    const Colour &c = horizon[season][k];
                    seen += zotest::shownColourPermille(0.0f, 0.05f, int32_t(c.r * tone + 0.5f),
                                                        int32_t(c.g * tone + 0.5f),
                                                        int32_t(c.b * tone + 0.5f), 8);
                }
        };
        run.run();
        EXPECT_GT(seen, 800);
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

namespace
{

// Where the avatar's feet (0) and the top of its head (1) are drawn: the avatar's points
// seen through the camera of the garden world's scene as the last frame drew it.
struct Projected {
    float x[2] = {0.0f, 0.0f}, y[2] = {0.0f, 0.0f}, depth[2] = {0.0f, 0.0f};
};

Projected projectAvatar(const zo_vector3d &at, float height)
{
    Projected p;
    zo_tbase *base = g_pMiniGame ? g_pMiniGame->GetBaseRecord() : nullptr;
    zo_tworld3d *world = base ? zo_base_getworld3d(base) : nullptr;
    zo_tscn3d *scene = world && zo_world3d_getnbsector(world) > 0
                           ? zo_world3d_getsectorscn3d(zo_world3d_getindexedsector(world, 0))
                           : nullptr;
    if (!scene)
        return p;
    float cx = 0.0f, cy = 0.0f, cz = 0.0f;
    zo_scn3d_getcamera(scene, &cx, &cy, &cz);
    for (int32_t i = 0; i < 2; i++) {
        float x = at.x, y = at.y - (i ? height : 0.0f), z = at.z;
        zo_eng3d_projectpointtocamera2d(zo_scn3d_getmatrix1(scene), cx, cy, cz, &x, &y, &z);
        p.x[i] = x;
        p.y[i] = y;
        p.depth[i] = z;
    }
    return p;
}

} // namespace

// Up to every corner of its walk, in either season, the avatar stays in the picture: the
// camera's limits hold it back from the edges of the garden, and the garden's view widens
// there as much as the avatar needs. Walked into each corner and left to stand there, its
// feet and the top of its head are drawn inside the frame, clear of its edges by 4% of it
// and of the back-to-menu label's row at its bottom (a tenth of it); at the far edge the
// view takes in the meadow, the hedge and the trees beyond the fence, and nowhere does it show the
// void beyond the world (black). Back in the middle, the garden's own narrow view returns.
TEST(GardenScene, TheAvatarStaysInThePictureUpToEveryCornerOfItsWalk)
{
    for (int season : {0, 1}) {
        SCOPED_TRACE(season);
        struct Corner {
            float x, z;
            uint32_t toward;
        };
        struct Seen {
            Projected avatar;
            zo_vector3d at;
            int32_t beyond = 0, lit = -2;
        };
        const float maxX = season ? 1900.0f : 2112.0f;
        struct Colour {
            int32_t r, g, b;
        };
        // the meadow's, the hedge's and the trees' leaves' colours beyond the fence
        const std::vector<Colour> beyond =
            season
                ? std::vector<Colour>{{242, 242, 236}, {60, 100, 70}, {50, 100, 70}, {38, 86, 62}}
                : std::vector<Colour>{{118, 156, 72}, {46, 118, 52}, {62, 142, 54}, {38, 106, 58}};
        const Corner corners[] = {{-1800.0f, -2204.0f, SDK_REMOTE_LEFT | SDK_REMOTE_DOWN},
                                  {maxX, -2204.0f, SDK_REMOTE_RIGHT | SDK_REMOTE_DOWN},
                                  {-1800.0f, 2225.0f, SDK_REMOTE_LEFT | SDK_REMOTE_UP},
                                  {maxX, 2225.0f, SDK_REMOTE_RIGHT | SDK_REMOTE_UP}};
        Seen seen[4];
        const int32_t first = 30, stint = 70;
        float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f; // the view's pixels
        int32_t ownFov = -2, backFov = -2; // the garden's own view, and the view back in the middle
        zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, -1, first + 5 * stint + 5));
        run.onFrame = [&](int32_t frame) {
            if (frame == 0)
                skipIntroInSeason(season);
            MiniGameDizoze *g = zotest::runningModeAs<MiniGameDizoze>();
            const int32_t index = (frame - first) / stint, step = (frame - first) % stint;
            if (!g || !g->mAvatar || !g_pMiniGame || frame < first || index > 4) {
                zotest::GameRun::setRemote(0, 128.0f, 128.0f, 0);
                return;
            }
            if (index == 4) { // back in the middle of the garden, standing
                if (step == 0) {
                    g->mAvatar->mPosition = zo_vector3d(0.0f, 0.0f, 0.0f);
                    g_pMiniGame->mCamera->mPosition = g->mAvatar->mPosition + g->mCameraOffset;
                }
                ownFov = zo_eng3d_degtoang(g->mCameraFov);
                if (step == stint - 1)
                    backFov = zo_eng3d_getfov();
                return;
            }
            if (g->mDog)
                g->mDog->SetVisible(false);
            const Corner &c = corners[index];
            Seen &v = seen[index];
            // placed 150 short of the corner, walked into it, then left standing
            if (step == 0) {
                const float dx = c.x < 0.0f ? 150.0f : -150.0f;
                const float dz = c.z < 0.0f ? 150.0f : -150.0f;
                g->mAvatar->mPosition = zo_vector3d(c.x + dx, 0.0f, c.z + dz);
                g_pMiniGame->mCamera->mPosition = g->mAvatar->mPosition + g->mCameraOffset;
            }
            zotest::GameRun::setRemote(0, 128.0f, 128.0f, step < 45 ? c.toward : 0);
            if (step == stint - 1) {
                v.at = g->mAvatar->GetPosition();
                v.avatar = projectAvatar(v.at, 70.0f);
                for (const Colour &c : beyond)
                    for (float tone : {1.0f, 0.84f, 0.68f})
                        v.beyond += zotest::shownColourPermille(
                            0.0f, 0.04f, int32_t(c.r * tone + 0.5f), int32_t(c.g * tone + 0.5f),
                            int32_t(c.b * tone + 0.5f), 8);
                v.lit = zotest::shownLitPermille(0.0f, 1.0f);
                left = float(zo_eng3d_getclippingxmin());
                right = float(zo_eng3d_getclippingxmax());
                top = float(zo_eng3d_getclippingymin());
                bottom = float(zo_eng3d_getclippingymax());
            }
        };
        run.run();
        ASSERT_GT(right - left, 100.0f) << "the garden reached its play";
        ASSERT_GT(bottom - top, 100.0f);
        const float marginX = 0.04f * (right - left), marginY = 0.04f * (bottom - top);
        const float labelRow = 0.1f * (bottom - top);
        for (int32_t n = 0; n < 4; n++) {
            const Corner &c = corners[n];
            const Seen &v = seen[n];
            SCOPED_TRACE(testing::Message() << "corner " << c.x << ", " << c.z);
            EXPECT_NEAR(v.at.x, c.x, 40.0f) << "the avatar walked into the corner";
            EXPECT_NEAR(v.at.z, c.z, 40.0f) << "the avatar walked into the corner";
            for (int32_t i = 0; i < 2; i++) {
                SCOPED_TRACE(i ? "head" : "feet");
                EXPECT_GT(v.avatar.depth[i], 1.0f) << "in front of the camera";
                EXPECT_GT(v.avatar.x[i], left + marginX);
                EXPECT_LT(v.avatar.x[i], right - marginX);
                EXPECT_GT(v.avatar.y[i], top + marginY);
                EXPECT_LT(v.avatar.y[i], bottom - labelRow);
            }
            EXPECT_GT(v.lit, 995) << "nothing of the void beyond the world";
            if (c.z > 0.0f) {
                EXPECT_GT(v.beyond, 500) << "the meadow, the hedge and the trees beyond the fence";
            }
        }
        EXPECT_GT(ownFov, 0) << "the garden reached the middle";
        EXPECT_EQ(backFov, ownFov) << "the garden's own view back in the middle";
    }
}

namespace
{

// How many pixels of the shown frame's border (its first and last rows and columns) lie
// within tolerance of the colour (r, g, b); -1 when no frame is shown.
int32_t borderColour(int32_t r, int32_t g, int32_t b, int32_t tolerance)
{
    const uint8_t *p = nullptr;
    int32_t w = 0, h = 0, pitch = 0, black = 0;
    if (!sdk_video_shownframe(&p, &w, &h, &pitch, &black) || black || w < 2 || h < 2)
        return -1;
    int32_t count = 0;
    auto test = [&](int32_t x, int32_t y) {
        const int32_t v = p[y * pitch + 2 * x] | p[y * pitch + 2 * x + 1] << 8;
        count += std::abs(((v >> 11) << 3) - r) <= tolerance &&
                 std::abs((((v >> 5) & 63) << 2) - g) <= tolerance &&
                 std::abs(((v & 31) << 3) - b) <= tolerance;
    };
    for (int32_t x = 0; x < w; x++) {
        test(x, 0);
        test(x, h - 1);
    }
    for (int32_t y = 1; y < h - 1; y++) {
        test(0, y);
        test(w - 1, y);
    }
    return count;
}

} // namespace

// The camera sweeps over its whole range, in either season: the avatar is set down on a
// grid over its walk (corners, edges and middle) and the camera follows it there; at every
// stop the frame's border rows and columns show the garden and its horizon, never the
// void beyond the world (the engine's background colour, or black).
TEST(GardenScene, TheCameraNeverShowsTheEdgeOfTheWorld)
{
    for (int season : {0, 1}) {
        SCOPED_TRACE(season);
        const float maxX = season ? 1900.0f : 2112.0f;
        const float xs[] = {-1800.0f, 0.5f * (maxX - 1800.0f), maxX};
        const float zs[] = {-2204.0f, 0.0f, 2225.0f};
        struct Stop {
            float x, z;
            int32_t void_ = -2, black = -2;
        };
        std::vector<Stop> stops;
        for (float z : zs)
            for (float x : xs)
                stops.push_back({x, z});
        const int32_t first = 30, stint = 10;
        zotest::GameRun run(
            zotest::childOptions(ZO_TEST_GAMEDISC, -1, first + int32_t(stops.size()) * stint + 2));
        run.onFrame = [&](int32_t frame) {
            if (frame == 0)
                skipIntroInSeason(season);
            MiniGameDizoze *g = zotest::runningModeAs<MiniGameDizoze>();
            const int32_t index = (frame - first) / stint, step = (frame - first) % stint;
            if (!g || !g->mAvatar || !g_pMiniGame || frame < first ||
                index >= int32_t(stops.size()))
                return;
            Stop &s = stops[size_t(index)];
            if (step == 0) {
                g->mAvatar->mPosition = zo_vector3d(s.x, 0.0f, s.z);
                g_pMiniGame->mCamera->mPosition = g->mAvatar->mPosition + g->mCameraOffset;
            }
            if (step == stint - 1) {
                int32_t r = 0, gr = 0, b = 0;
                zo_eng3d_getbackgroundcolor(&r, &gr, &b);
                s.void_ = borderColour(r, gr, b, 8);
                s.black = borderColour(0, 0, 0, 8);
            }
        };
        run.run();
        for (const Stop &s : stops) {
            SCOPED_TRACE(testing::Message() << "avatar at " << s.x << ", " << s.z);
            EXPECT_EQ(s.void_, 0) << "the background shows at the frame's border";
            EXPECT_EQ(s.black, 0) << "black shows at the frame's border";
        }
    }
}
