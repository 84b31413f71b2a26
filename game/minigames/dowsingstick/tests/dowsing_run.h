// What the dowsing tests that play the game from the disc share: the running game, the
// Play and Continue leaf of its screens and A pressed through them.
#pragma once

#include <cstdint>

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
    if (!g || g->mState != MiniGameDowsingStick::eStateScreen)
        return 0;
    if (frame - pressed >= 40)
        pressed = frame;
    return frame - pressed < 2 ? SDK_REMOTE_A : 0;
}

// The dowsing game once it plays, else null: until then A is pressed through its screens
// on remote 0 at the leaf (pressed keeps the frame of the last press).
inline MiniGameDowsingStick *playingDowsing(int32_t frame, int32_t &pressed)
{
    MiniGameDowsingStick *g = dowsing();
    zotest::GameRun::setRemote(0, kLeafX, kLeafY, screenPresses(g, frame, pressed));
    return g && g->mState == MiniGameDowsingStick::eStatePlay ? g : nullptr;
}
