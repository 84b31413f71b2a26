// Butterfly catching played headless through the harness on a meadow of blue
// butterflies worth 10 points each, with a catch box as large as the screen: the
// instructions, the countdown, volleys of A releases at the screen's centre (each
// followed by a release while the net is still away, which must catch nothing), the
// end sequence and the score screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/core/coregame.h"
#include "game/minigames/butterfly/butterflynet.h"
#include "game/minigames/butterfly/minigamebutterfly.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

MiniGameButterfly *butterflyGame()
{
    return zotest::runningModeAs<MiniGameButterfly>();
}

// Blue only, no special butterfly, 10 on screen, the box covering the screen.
std::string level(int duration, int required)
{
    return "SPRITESET_LIST_PATH(\"config/MiniGame/Butterfly/SpriteSets.cfg\")\n"
           "SOUNDS_LIST_PATH(\"config/MiniGame/Butterfly/Sounds.cfg\")\n"
           "RETURNING_DELAY_DURATION(\"0.5\")\nSCORE_REQUIRED(\"" +
           std::to_string(required) +
           "\")\nPICKING_ZONE_SIZE(\"128\")\nMAX_BUTTERFLY_NUMBER(\"10\")\n"
           "FLYING_ZONE_LAYER_DISTANCE_WII(\"500\")\nZONE_POS(\"0,0,0\")\n"
           "CAMERA_POS(\"0,-700,1000\")\nNET_INIT_POS_OFFSET(\"0,-350,450\")\n"
           "SKY_POS_OFFSET(\"0,0,-3500\")\nBUTTERFLY_RESPAWN_TIME(\"1000\")\nGAME_DURATION(\"" +
           std::to_string(duration) +
           "\")\nBLUE_BUTTERFLY_SCORE_VALUE(\"10\")\nBLUE_BUTTERFLY_SPEED_MIN_VALUE(\"0.03\")\n"
           "BLUE_BUTTERFLY_SPEED_MAX_VALUE(\"0.05\")\n"
           "BLUE_BUTTERFLY_PRESENCE_POURCENTAGE(\"100\")\n"
           "ORANGE_BUTTERFLY_PRESENCE_COUNT(\"0\")\n";
}

zotest::GameOptions options(int gameplayMode, int duration)
{
    zotest::GameOptions o;
    o.disc = ZO_TEST_GAMEDISC;
    o.frames = 2000;
    o.startChild = true;
    o.childId = 0;
    o.childLevel = 0;
    o.gameplayMode = gameplayMode;
    o.discFiles[gameplayMode == 2 ? "config/MiniGame/Butterfly/levelMP.cfg"
                                  : "config/MiniGame/Butterfly/level0.cfg"] = level(duration, 50);
    return o;
}

// What the script saw.
struct Seen {
    int volleys = 0;
    int scoreAfter[8] = {};
    int busyReleases = 0;       // releases while player one's net was away
    int scoreAtBusyRelease = 0; // the score just before the last of them
    int scoreAfterBusy = -1;    // and a few frames after
    bool ended = false;
};

// Instructions: "Play" (the leaf at the lower right) pressed; play: a volley of A
// releases at the centre every 80 frames, and 10 frames after each one
// a release while the net is away; then A every 40 frames on the leaf until the end
// event.
void script(zotest::GameRun &run, int players, int volleys, Seen &seen)
{
    struct State {
        int32_t pressedAt = -100;
        int32_t lastVolley = -1000;
        bool busyDue = false;
        int32_t playFrom = -1;
    };
    static State st;
    st = State();
    run.onFrame = [&run, players, volleys, &seen](int32_t frame) {
        MiniGameButterfly *g = butterflyGame();
        uint32_t held = 0;
        float x = 203.5f, y = 225.0f;
        if (g && g->mState == MiniGameButterfly::eStatePlay) {
            x = 128.0f;
            y = 128.0f;
            if (st.lastVolley < 0 && st.playFrom < 0)
                st.playFrom = frame;
            // the cursor follows the pointer to the centre over a few frames
            if (frame < st.playFrom + 30) {
            } else if (seen.volleys < volleys && frame >= st.lastVolley + 80) {
                st.lastVolley = frame;
                st.pressedAt = frame;
                st.busyDue = true;
            } else if (st.busyDue && frame == st.lastVolley + 10) {
                st.busyDue = false;
                seen.busyReleases += g->mNets[0]->mBusy ? 1 : 0;
                seen.scoreAtBusyRelease = g->mScore[0] + g->mScore[1];
                st.pressedAt = frame;
            } else if (frame == st.lastVolley + 8 && seen.volleys < volleys) {
                seen.scoreAfter[seen.volleys++] = g->mScore[0] + g->mScore[1];
            } else if (frame == st.lastVolley + 20) {
                seen.scoreAfterBusy = g->mScore[0] + g->mScore[1];
            }
            held = frame < st.pressedAt + 2 ? SDK_REMOTE_A : 0;
        } else if (g && g->mState == MiniGameButterfly::eStateScreen && frame >= 40 &&
                   frame % 40 < 2) {
            held = SDK_REMOTE_A;
        } else if (g && g->mState == MiniGameButterfly::eStateEnd && frame % 40 < 2) {
            held = SDK_REMOTE_A;
        }
        if (!run.report().ends.empty()) {
            seen.ended = true;
            run.quit();
        }
        for (int r = 0; r < players; r++)
            zotest::GameRun::setRemote(r, x, y, held);
    };
}

} // namespace

TEST(ButterflyPlay, SoloLevel0CatchesEightBlueButterfliesAndWinsBronze)
{
    zotest::GameRun run(options(1, 20));
    Seen seen;
    script(run, 1, 8, seen);
    zotest::GameReport r = run.run();
    ASSERT_TRUE(seen.ended) << "the game ended within the run";
    ASSERT_EQ(seen.volleys, 8);
    for (int v = 0; v < 8; v++)
        EXPECT_EQ(seen.scoreAfter[v], 10 * (v + 1)) << "volley " << v;
    EXPECT_EQ(seen.busyReleases, 8) << "the net was still away at the second releases";
    EXPECT_EQ(seen.scoreAfterBusy, seen.scoreAtBusyRelease);
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(80, 0)) << "nothing more while the net was away";
    for (const char *sound : {"MUS_MG_1", "S_MG_BU_SWING", "S_MG_BU_CATCH"})
        EXPECT_NE(std::find(r.sounds.begin(), r.sounds.end(), sound), r.sounds.end()) << sound;
    EXPECT_TRUE(r.messages.empty()) << r.messages.front();
    // 80 passes the 50 required: bronze recorded for mini-game 0 and saved
    ASSERT_EQ(r.saveAnswer, 1);
    EXPECT_EQ(r.slots[0].medals[0], 1);
    ASSERT_GE(r.savePayload.size(), 2068u);
    EXPECT_EQ(zotest::bytes(r.savePayload.begin() + 2064, r.savePayload.begin() + 2068),
              (zotest::bytes{0, 0, 0, 1}));
}

TEST(ButterflyPlay, TwoPlayersReleasingTogetherEachCatchOne)
{
    zotest::GameRun run(options(2, 6));
    Seen seen;
    script(run, 2, 4, seen);
    zotest::GameReport r = run.run();
    ASSERT_TRUE(seen.ended);
    ASSERT_EQ(seen.volleys, 4);
    for (int v = 0; v < 4; v++)
        EXPECT_EQ(seen.scoreAfter[v], 20 * (v + 1)) << "volley " << v;
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_GT(r.ends[0].first, 0);
    EXPECT_LT(r.ends[0].first, 80) << "player one's share alone";
    EXPECT_EQ(r.ends[0].second, 0);
}

// With the disc's own level, once the instructions are answered the meadow scene shows its
// sky above the hedge and the grass: the frame's upper middle is sky blue; and the net,
// held up at rest, shows its hoop's mesh (its stripes in their tones of light) to the
// camera in the frame's lower part (seen edge-on it would be a line of a few pixels).
TEST(ButterflyPlay, TheMeadowShowsItsSkyAboveTheGrassAndTheNetItsMesh)
{
    zotest::GameOptions o;
    o.disc = ZO_TEST_GAMEDISC;
    o.frames = 600;
    o.startChild = true;
    o.childId = 0;
    zotest::GameRun run(o);
    static int32_t answered, lastPress, blue, mesh;
    answered = blue = mesh = -1;
    lastPress = 0;
    run.onFrame = [&run](int32_t frame) {
        MiniGameButterfly *g = butterflyGame();
        uint32_t held = 0;
        if (g) {
            const bool screen = g->mState == MiniGameButterfly::eStateScreen;
            if (!screen && answered < 0)
                answered = frame;
            if (screen && frame >= lastPress + 40)
                lastPress = frame;
            if (screen && lastPress > 0 && frame < lastPress + 2)
                held = SDK_REMOTE_A;
        }
        if (answered >= 0 && frame == answered + 30) {
            blue = zotest::shownBluePermille(0.2f, 0.6f);
            // the mesh's two stripes, each in its three tones of light
            const int32_t tones[6][3] = {{235, 235, 220}, {197, 197, 185}, {160, 160, 150},
                                         {210, 205, 170}, {176, 172, 143}, {143, 139, 116}};
            mesh = 0;
            for (const auto &t : tones)
                mesh += zotest::shownColourPermille(0.55f, 0.9f, t[0], t[1], t[2], 10);
            run.quit();
        }
        zotest::GameRun::setRemote(0, 203.5f, 225.0f, held);
    };
    run.run();
    ASSERT_GE(answered, 0) << "the instructions were never answered";
    EXPECT_GT(blue, 800) << "no sky above the meadow";
    EXPECT_GT(mesh, 10) << "the net's mesh is not seen";
}
