// What the butterfly tests that play the game from the disc share: a meadow of blue
// butterflies worth 10 points each with a catch box as large as the screen, and the
// script that plays it with one or two remotes: "Play", volleys of A releases at the
// screen's centre (each followed by a release while the net is still away), the end
// prompt and "Continue".
#pragma once

#include <cstdint>
#include <string>

#include "game/minigames/butterfly/butterflynet.h"
#include "game/minigames/butterfly/minigamebutterfly.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace butterflytest
{

inline MiniGameButterfly *butterflyGame()
{
    return zotest::runningModeAs<MiniGameButterfly>();
}

// Blue only, no special butterfly, 10 on screen, the box covering the screen.
inline std::string level(int duration, int required)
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

inline zotest::GameOptions options(int gameplayMode, int duration)
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, 0, 2000, 0, gameplayMode);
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
inline void script(zotest::GameRun &run, int players, int volleys, Seen &seen)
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
        if (g && g->mGameState == MiniGameButterfly::eStatePlay) {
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
        } else if (g && g->mGameState == MiniGameButterfly::eStateScreen && frame >= 40 &&
                   frame % 40 < 2) {
            held = SDK_REMOTE_A;
        } else if (g && g->mGameState == MiniGameButterfly::eStateEnd && frame % 40 < 2) {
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

} // namespace butterflytest
