// What the dowsing tests that play the game from the disc share: the running game, the
// Play and Continue leaf of its screens and A pressed through them, the garden level 0
// with two springs and the autopilot of one remote.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "game/core/character.h"
#include "game/core/tests/mode_pilots.h"
#include "game/minigames/dowsingstick/minigamedowsingstick.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

// The dowsing game of the test's game run, or null.
inline MiniGameDowsingStick *dowsing()
{
    return zotest::runningModeAs<MiniGameDowsingStick>();
}

// The Play and Continue leaf button of the in-game screens.
const float kLeafX = 203.5f, kLeafY = 225.0f;

// A for two frames every 40 while the game shows one of its screens, else nothing;
// pressed keeps the frame of the last press.
inline uint32_t screenPresses(const MiniGameDowsingStick *g, int32_t frame, int32_t &pressed)
{
    if (!g || g->mGameState != MiniGameDowsingStick::eStateScreen)
        return 0;
    if (frame - pressed >= 40)
        pressed = frame;
    return frame - pressed < 2 ? SDK_REMOTE_A : 0;
}

// The dowsing game while its players dowse, else null: until then A is pressed through its screens
// on remote 0 at the leaf (pressed keeps the frame of the last press).
inline MiniGameDowsingStick *playingDowsing(int32_t frame, int32_t &pressed)
{
    MiniGameDowsingStick *g = dowsing();
    zotest::GameRun::setRemote(0, kLeafX, kLeafY, screenPresses(g, frame, pressed));
    return g && g->mGameState == MiniGameDowsingStick::eStatePlay &&
                   g->mPhase == MiniGameDowsingStick::ePhaseDowsing
               ? g
               : nullptr;
}

namespace dowsingtest
{

const char kFolder[] = "config/MiniGame/DowsingStick/";

inline zotest::GameOptions options(int gameplayMode, const char *duration)
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, 7, 2400, 0, gameplayMode);
    o.discFiles[std::string(kFolder) + "level0.cfg"] =
        std::string("GAME_DURATION(\"") + duration +
        "\")\nITEM_SCORE_VALUE(\"100\")\nTIME_SCORE_VALUE(\"1\")\nSCORE_REQUIRED(\"150\")\n"
        "NUMBER_OF_ITEM(\"2\")\nDIGGING_RANGE(\"90\")\nINSANE_RANGE(\"120\")\n"
        "HIGH_RANGE(\"300\")\nMEDIUM_RANGE(\"550\")\nLOW_RANGE(\"900\")\n"
        "MINIMUM_DISTANCE_BETWEEN_HIDDEN_SPOT_SEQUENCE(\"300\")\n"
        "MINIMUM_DISTANCE_BETWEEN_OTHERS_HIDDEN_SPOT(\"300\")\n"
        "P1_STARTING_POSITION(\"-150,150\")\nP2_STARTING_POSITION(\"150,150\")\n";
    return o;
}

// One remote's autopilot: the buttons it holds this frame.
struct Pilot {
    int32_t at = 0;        // frame of the last press or screen step
    zo_vector3d last;      // the avatar's position when last checked for being stuck
    int32_t stuckAt = 0;   // frame of that check
    int32_t sideUntil = 0; // stepping aside until this frame
    uint32_t side = 0;
    bool stopAfterFirst = false; // stands still once a spring is found

    uint32_t buttons(MiniGameDowsingStick *g, int player, int32_t frame)
    {
        if (!g)
            return 0;
        if (g->mGameState == MiniGameDowsingStick::eStateScreen ||
            g->mGameState == MiniGameDowsingStick::eStateEnd) {
            // A for two frames every 40 on the screens, every 12 at the end prompt
            // (remote 0)
            const int32_t period = g->mGameState == MiniGameDowsingStick::eStateEnd ? 12 : 40;
            if (player == 0 && frame - at >= period) {
                at = frame;
                return SDK_REMOTE_A;
            }
            return player == 0 && frame - at < 2 ? SDK_REMOTE_A : 0;
        }
        if (g->mGameState != MiniGameDowsingStick::eStatePlay ||
            g->mPhase != MiniGameDowsingStick::ePhaseDowsing)
            return 0;
        MiniGameDowsingStick::PlayerData &p = g->mPlayers[player];
        if (!p.character || p.busy || g->mAllFound || (stopAfterFirst && p.found > 0))
            return 0;
        const zo_vector3d s = g->CurrentSpringPosition(PlayerIds::ePlayerId(player));
        const zo_vector3d a = p.character->mPosition;
        const float dx = s.x - a.x, dz = s.z - a.z;
        if (std::sqrt(dx * dx + dz * dz) <= 45.0f && p.character->mSpeed == 0.0f)
            return frame - at >= 4 ? (at = frame, SDK_REMOTE_A) : 0;
        if (std::sqrt(dx * dx + dz * dz) <= 45.0f)
            return 0; // let it come to rest
        if (frame < sideUntil)
            return side;
        if (frame - stuckAt >= 20) {
            const float moved = std::fabs(a.x - last.x) + std::fabs(a.z - last.z);
            last = a;
            stuckAt = frame;
            if (moved < 5.0f && frame > 60) {
                // a trunk in the way: step aside across the way for half a second
                side = std::fabs(dx) > std::fabs(dz) ? SDK_REMOTE_UP : SDK_REMOTE_RIGHT;
                sideUntil = frame + 30;
                return side;
            }
        }
        return pilots::padToward(dx, dz);
    }
};

} // namespace dowsingtest
