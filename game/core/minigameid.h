// The ids of the game modes and the identity of each: the texts, files and music that
// name a mode to the player, in one table.
#pragma once

#include <cstdint>

// The ids the mode factory makes modes for, the start settings name and the profile
// keeps medals by (the ten mini-games, 0 to 9).
enum MiniGameId : int32_t {
    eGameNone = -3, // the game-mode base's own answer
    eGameMainMenu = -2,
    eGameGarden = -1,
    eGameButterfly = 0,
    eGameWhackAMole = 1,
    eGameFruitHarvesting = 2,
    eGameGardeningHose = 3,
    eGameSnowman = 4,
    eGameWaterBombFight = 5,
    eGameSnowBallFight = 6,
    eGameDowsingStick = 7,
    eGameKitchenGarden = 8,
    eGameScarecrow = 9,
    eGameEmpty = 10, // also what the factory makes for an id it has no mode for
    eGameAvatarChooser = 11,
    eGameTestLauncher = 12,
};

// How a mode names itself: the instructions screen's title and pages, the score
// screen's objective, the music looping while it runs, and who may play it.
struct MiniGameIdentity {
    MiniGameId id;
    const char *titleId;        // text ID of the title; "" for none
    const char *objectiveSolo;  // text ID of the one-player objective
    const char *objectiveTwo;   // text ID of the two-player objective
    const char *instructions;   // instructions file; "" for none
    const char *music;          // "" for none
    bool onePlayer, twoPlayers; // the gameplay modes it is offered in
};

// The row of id; the base's row (eGameNone, every text empty) for an id without one.
const MiniGameIdentity &MiniGameIdentityOf(MiniGameId id);
