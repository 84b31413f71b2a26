// Butterfly catching seen in the shown frames: one red butterfly, held at the middle of
// a station and heading away from the camera or across the view while it flaps, is
// drawn as wide as its depth allows, never edge-on, inside the catch box around its
// screen position, and a release of A with the cursor on its drawn wings catches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "framework/wg_cursor.h"
#include "game/minigames/butterfly/butterfly.h"
#include "game/minigames/butterfly/minigamebutterfly.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

// The box of the shown frame's pixels within tolerance of (r, g, b).
struct PixelBox {
    int32_t count = 0;
    int32_t x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    int32_t width() const { return count ? x1 - x0 + 1 : 0; }
    int32_t height() const { return count ? y1 - y0 + 1 : 0; }
};

PixelBox shownColourBox(int32_t r, int32_t g, int32_t b, int32_t tolerance, int32_t *frameW,
                        int32_t *frameH)
{
    PixelBox box;
    const uint8_t *p = nullptr;
    int32_t w = 0, h = 0, pitch = 0, black = 0;
    if (!sdk_video_shownframe(&p, &w, &h, &pitch, &black) || black)
        return box;
    *frameW = w;
    *frameH = h;
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            const int32_t v = p[y * pitch + 2 * x] | p[y * pitch + 2 * x + 1] << 8;
            const int32_t pr = (v >> 11) << 3, pg = ((v >> 5) & 63) << 2, pb = (v & 31) << 3;
            if (std::abs(pr - r) > tolerance || std::abs(pg - g) > tolerance ||
                std::abs(pb - b) > tolerance)
                continue;
            box.count++;
            box.x0 = std::min(box.x0, x);
            box.x1 = std::max(box.x1, x);
            box.y0 = std::min(box.y0, y);
            box.y1 = std::max(box.y1, y);
        }
    return box;
}

// The disc's level 0 stations and catch box with one red butterfly on screen (worth 20)
// and no special butterfly.
std::string oneRedButterfly()
{
    return "SPRITESET_LIST_PATH(\"config/MiniGame/Butterfly/SpriteSets.cfg\")\n"
           "SOUNDS_LIST_PATH(\"config/MiniGame/Butterfly/Sounds.cfg\")\n"
           "RETURNING_DELAY_DURATION(\"0.4\")\nSCORE_REQUIRED(\"300\")\n"
           "PICKING_ZONE_SIZE(\"22\")\nMAX_BUTTERFLY_NUMBER(\"1\")\n"
           "FLYING_ZONE_LAYER_DISTANCE_WII(\"500\")\nZONE_POS(\"0,0,0\")\n"
           "CAMERA_POS(\"0,-700,1000\")\nNET_INIT_POS_OFFSET(\"0,-350,450\")\n"
           "SKY_POS_OFFSET(\"0,0,-3500\")\nBUTTERFLY_RESPAWN_TIME(\"1500\")\n"
           "GAME_DURATION(\"60\")\nRED_BUTTERFLY_SCORE_VALUE(\"20\")\n"
           "RED_BUTTERFLY_SPEED_MIN_VALUE(\"0.025\")\nRED_BUTTERFLY_SPEED_MAX_VALUE(\"0.05\")\n"
           "RED_BUTTERFLY_PRESENCE_POURCENTAGE(\"100\")\nORANGE_BUTTERFLY_PRESENCE_COUNT(\"0\")\n";
}

struct Measured {
    int32_t widest = 0;                 // pixels across the red wings, widest over a wing beat
    int32_t narrowest = 1 << 20;        // and narrowest
    int32_t fewest = 1 << 20;           // the fewest red pixels of a frame over the beat
    bool insideCatchBox = true;         // every red pixel inside the catch box of every frame
    int32_t centreX = -1, centreY = -1; // the red box's middle in the last frame, pixels
    int32_t frameW = 0, frameH = 0;
    int32_t scoreBefore = -1, scoreAfter = -1;
    bool played = false;
};

// Puts the game's one butterfly at the middle of the station, heading at a crawl toward
// the point `heading` away from it (it turns toward it and hardly moves), measures the
// red wings over 40 frames (more than two wing beats), then points the cursor at their
// middle and releases A.
void watch(zotest::GameRun &run, int station, zo_vector3d heading, Measured &m)
{
    struct Step {
        int32_t lastPress = 0, playFrom = -1;
        Butterfly *b = nullptr;
    };
    static Step st;
    st = Step();
    run.onFrame = [&run, station, heading, &m](int32_t frame) {
        MiniGameButterfly *g = zotest::runningModeAs<MiniGameButterfly>();
        uint32_t held = 0;
        float x = 203.5f, y = 225.0f; // the instructions' "Play"
        if (g && g->mGameState == MiniGameButterfly::eStateScreen) {
            if (frame >= st.lastPress + 40)
                st.lastPress = frame;
            held = st.lastPress > 0 && frame < st.lastPress + 2 ? SDK_REMOTE_A : 0;
        } else if (g && g->mGameState == MiniGameButterfly::eStatePlay) {
            if (st.playFrom < 0) {
                st.playFrom = frame;
                // one cursor, as the menus and the garden leave it (the test root has none)
                WGCursor::getinstance()->SetNbrCursors(1);
                for (Butterfly *b : g->mPool)
                    if (b && b->mOnScreen)
                        st.b = b;
                if (!st.b) {
                    run.quit();
                    return;
                }
                const float *s = g->mStations[station];
                const zo_vector3d at(
                    s[MiniGameButterfly::eStationX] + s[MiniGameButterfly::eStationWidth] / 2.0f,
                    s[MiniGameButterfly::eStationY] + s[MiniGameButterfly::eStationHeight] / 2.0f,
                    s[MiniGameButterfly::eStationZ]);
                st.b->mPosition = at;
                st.b->mDestination = at + heading;
                st.b->mState = Butterfly::eFlying;
                st.b->mLowestSpeed = st.b->mHighestSpeed = 0.0001f;
                st.b->mCurrentSpeed = st.b->mTargetSpeed = 0.0001f;
                st.b->mFlightBounds[Butterfly::eMinX] = st.b->mFlightBounds[Butterfly::eMaxX] =
                    at.x;
                st.b->mFlightBounds[Butterfly::eMinY] = st.b->mFlightBounds[Butterfly::eMaxY] =
                    at.y;
                m.played = true;
            }
            const int32_t t = frame - st.playFrom;
            int32_t w = 0, h = 0;
            if (t >= 40 && t < 80) { // turned by now (5 degrees a frame)
                const PixelBox red = shownColourBox(225, 50, 40, 24, &w, &h);
                m.widest = std::max(m.widest, red.width());
                if (w) { // a frame was shown: no red at all counts
                    m.narrowest = std::min(m.narrowest, red.width());
                    m.fewest = std::min(m.fewest, red.count);
                }
                if (red.count && w && h) {
                    const float px = float(w) / 256.0f, py = float(h) / 256.0f;
                    const float bx = st.b->mScreenPosition.x * px;
                    const float by = st.b->mScreenPosition.y * py;
                    const float hw = float(g->mPickingZoneSize) * px;
                    const float hh = float(g->CatchBoxHalfHeight()) * py;
                    m.insideCatchBox = m.insideCatchBox && float(red.x0) > bx - hw &&
                                       float(red.x1)<bx + hw &&float(red.y0)> by - hh &&
                                       float(red.y1) < by + hh;
                    m.centreX = (red.x0 + red.x1) / 2;
                    m.centreY = (red.y0 + red.y1) / 2;
                    m.frameW = w;
                    m.frameH = h;
                }
            }
            if (t >= 40 && m.frameW) {
                x = float(m.centreX) * 256.0f / float(m.frameW);
                y = float(m.centreY) * 256.0f / float(m.frameH);
            }
            if (t >= 80 && m.frameW) {
                // the cursor follows the pointer over a few frames
                if (t == 110)
                    m.scoreBefore = g->mScore[0];
                held = t >= 110 && t < 112 ? SDK_REMOTE_A : 0;
                if (t == 120) {
                    m.scoreAfter = g->mScore[0];
                    run.quit();
                }
            }
        }
        zotest::GameRun::setRemote(0, x, y, held);
    };
}

} // namespace

// Seen from behind or from the side while it flaps, a butterfly's red wings are 25 to 50
// pixels across at the middle station (the one drawn most often), wider at the near one
// and at least 18 at the far one (the frame is 640 pixels across). Their beat never
// turns them edge-on: from the side the wings stand raised over the back, so at every
// moment of the beat they show at least 15 pixels across at the middle station and a
// field of red rather than a sliver; from behind the raised wings never close shut. They
// lie inside the catch box around its screen position, and A released with the cursor
// on them catches it.
TEST(ButterflyView, AButterflyIsDrawnAsLargeAsItsStationAllowsAndCaughtWhereItIsDrawn)
{
    const zo_vector3d away(0.0f, 0.0f, -1000.0f), across(-1000.0f, 0.0f, 0.0f);
    const struct {
        const char *heading;
        zo_vector3d toward;
        int station;
        int32_t least, most; // the widest, over the beat
        int32_t narrowest;   // the least the narrowest may be
        int32_t fewest;      // the fewest red pixels a frame may show
    } cases[] = {
        {"away", away, 0, 40, 110, 20, 250},   {"away", away, 1, 25, 50, 12, 80},
        {"away", away, 2, 18, 40, 8, 40},      {"across", across, 0, 30, 110, 25, 150},
        {"across", across, 1, 18, 50, 15, 50}, {"across", across, 2, 12, 40, 10, 25},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.heading) + ", station " + std::to_string(c.station));
        zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, 0, 900);
        o.discFiles["config/MiniGame/Butterfly/level0.cfg"] = oneRedButterfly();
        zotest::GameRun run(o);
        Measured m;
        watch(run, c.station, c.toward, m);
        run.run();
        ASSERT_TRUE(m.played) << "the play never started";
        EXPECT_GE(m.widest, c.least);
        EXPECT_LE(m.widest, c.most);
        EXPECT_GE(m.narrowest, c.narrowest) << "the wings turned edge-on";
        EXPECT_GE(m.fewest, c.fewest) << "the wings turned edge-on";
        EXPECT_TRUE(m.insideCatchBox) << "wings drawn outside the catch box";
        ASSERT_GE(m.scoreBefore, 0) << "no release of A at the drawn butterfly";
        EXPECT_EQ(m.scoreAfter, m.scoreBefore + 20) << "the drawn butterfly was not caught";
    }
}
