// What the whack-a-mole tests that play the game from the disc share: the running
// game, the in-game screens' leaf, the pointer's offset to the target cursor's centre,
// and a gameplay file of normal moles that stay put for a given grid.
#pragma once

#include <string>

#include "framework/wg_vector.h"
#include "game/minigames/whackamole/minigamewhackamole.h"
#include "game/minigames/whackamole/molehole.h"
#include "tests/support/zo_testgame.h"

namespace moletest
{

inline MiniGameWhackAMole *moles()
{
    return zotest::runningModeAs<MiniGameWhackAMole>();
}

// The in-game screens' lower-right leaf button: "Play" and "Continue".
const zo_vector2d kLeaf(203.5f, 225.0f);
// From a pointer position to the centre of the 63-pixel target cursor.
const zo_vector2d kCentre(15.6f, 15.6f);

inline std::string gameplay(int maxMole, int levelTime, float offsetX)
{
    return "MAX_MOLE(\"" + std::to_string(maxMole) + "\")\nLEVEL_TIME(\"" +
           std::to_string(levelTime) +
           "\")\nSCORE_REQUIRED(\"90\")\n"
           "SOUNDS_LIST_PATH(\"config/MiniGame/WhackAMole/Sounds.cfg\")\n"
           "SPRITESET_LIST_PATH(\"config/MiniGame/WhackAMole/SpriteSets.cfg\")\n"
           "HOLES_OFFSET_X(\"" +
           std::to_string(offsetX) +
           "\")\nHOLES_OFFSET_Z(\"320\")\n"
           "NORMAL_MOLE_SCORE(\"10\")\nNORMAL_MOLE_RATIO(\"100\")\n"
           "MIN_NORMAL_MOLE_IDLE_TIME_PERCENTAGE(\"500\")\n"
           "MAX_NORMAL_MOLE_IDLE_TIME_PERCENTAGE(\"500\")\n"
           "MIN_TIME_POP_MOLE(\"0.5\")\nMAX_TIME_POP_MOLE(\"0.5\")\n"
           "INIT_CAM_POS_OFFSET(\"0,600,-900\")\nINIT_CAM_ANGLE(\"-700,0,0\")\n"
           "CAM_POS_OFFSET(\"0,600,-900\")\nCAM_ANGLE(\"-700,0,0\")\n";
}

inline zotest::GameOptions moleOptions(int gameplayMode, const std::string &file, int frames)
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, 1, frames, 0, gameplayMode);
    o.discFiles[MiniGameWhackAMole::GameplayPath(gameplayMode == 2 ? 3 : 0)] = file;
    return o;
}

inline int occupied(MiniGameWhackAMole *g)
{
    int n = 0;
    for (MoleHole *h : g->mHoles)
        n += h && h->IsOccupied();
    return n;
}

} // namespace moletest
