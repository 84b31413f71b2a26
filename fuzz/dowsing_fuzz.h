// Shared run of the dowsing stick's fuzz targets: the generic and level files are
// installed as memory files (one of them the input, the other a small valid one) in a
// game whose base holds a floor and a trunk; the two-player game loads, sets up and
// plays 300 frames while both avatars walk and dig, and the ring of holes and the
// springs' order must stay in range. Nothing may crash or hang.
#pragma once

#include "fuzz/game_fuzz.h"

#include "engine/base/zo_base.h"
#include "engine/base/zo_eventbox.h"
#include "framework/we_particle2d.h"
#include "framework/wg_debug.h"
#include "framework/wg_effect.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_wiierror.h"
#include "game/core/character.h"
#include "game/core/controllerstatus.h"
#include "game/core/coregame.h"
#include "game/core/scenecontroller.h"
#include "game/minigames/dowsingstick/minigamedowsingstick.h"

#include <cstring>

// Stands in for the generic file while the level file is the input. It is passed with its strlen,
// so the terminating zero is not counted.
static const char dowsingfuzz_generic[] =
    "MINIMUM_DISTANCE_FROM_OTHER_HOLES(\"60\")\nMINIMUM_DISTANCE_FROM_OBSTACLE(\"60\")\n"
    "TIME_BETWEEN_SCORE_UPDATE_FOR_WELL(\"0.5\")\nREFERENCE_CAM_POS(\"0,-900,-1900\")\n"
    "MIN_CAM_DISTANCE(\"900\")\nMAX_CAM_DISTANCE(\"1900\")\nFOV(\"20\")\n";
// Stands in for the level file while the generic file is the input. Its four ranges rise from 100
// to 900, and the digging range of 80 lies below them all.
static const char dowsingfuzz_level[] =
    "GAME_DURATION(\"3\")\nITEM_SCORE_VALUE(\"100\")\nTIME_SCORE_VALUE(\"1\")\n"
    "SCORE_REQUIRED(\"200\")\nNUMBER_OF_ITEM(\"3\")\nDIGGING_RANGE(\"80\")\n"
    "INSANE_RANGE(\"100\")\nHIGH_RANGE(\"250\")\nMEDIUM_RANGE(\"500\")\nLOW_RANGE(\"900\")\n"
    "MINIMUM_DISTANCE_BETWEEN_HIDDEN_SPOT_SEQUENCE(\"700\")\n"
    "MINIMUM_DISTANCE_BETWEEN_OTHERS_HIDDEN_SPOT(\"300\")\n"
    "P1_STARTING_POSITION(\"-200,0\")\nP2_STARTING_POSITION(\"200,0\")\n";

// Says which of the two files the input replaces; the other keeps its built-in text.
enum { dowsingfuzz_fuzzgeneric = 0, dowsingfuzz_fuzzlevel = 1 };

// The side h also picks the height: exactly 5000 gives the floor's 100, anything else gives 300.
// The float comparison is exact, so the floor must be made with that very literal.
static void dowsingfuzz_box(zo_base *base, float x, float y, float z, float h, int id)
{
    zo_teventbox *box = zo_eventbox_new();
    zo_eventbox_settype(box, ZO_EVENTBOX_BOX);
    zo_eventbox_setpos(box, x, y, z);
    zo_eventbox_setsize(box, h, h == 5000.0f ? 100.0f : 300.0f, h);
    zo_eventbox_setcollisionid(box, id);
    zo_eventbox_enable(box);
    zo_base_inserteventbox(base->getbaseclass(), box);
}

// Always returns 0: a broken rule shows as an abort, not as a result. The input is passed on by
// pointer, so it must outlive the run.
static int dowsingfuzz_run(int which, const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    wgfuzz_boot();
    const WGFuzzFile files[2] = {
        {MiniGameDowsingStick::kGenericPath,
         which == dowsingfuzz_fuzzgeneric ? (const void *)data : dowsingfuzz_generic,
         which == dowsingfuzz_fuzzgeneric ? size : strlen(dowsingfuzz_generic)},
        {"config/MiniGame/DowsingStick/level0.cfg",
         which == dowsingfuzz_fuzzlevel ? (const void *)data : dowsingfuzz_level,
         which == dowsingfuzz_fuzzlevel ? size : strlen(dowsingfuzz_level)}};
    // Everything the game needs is made and deleted inside this function, while the two files
    // above are given to the run around it.
    wgfuzz_run(files, 16.0f, [&] {
        GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::eMultiPlayer);
        CoreGame *game = wgfuzz_newgame<CoreGame>();
        // Both boxes are in the base before the mode loads and starts, so its set-up already finds
        // them there.
        dowsingfuzz_box(game->mBase, 0, 100, 0, 5000.0f, 2);
        dowsingfuzz_box(game->mBase, 300, 0, 300, 20.0f, 6);
        auto *mode = new MiniGameDowsingStick(MiniGameMode::eMultiPlayer, 0);
        mode->Load();
        mode->CreateScreens("");
        game->InitGameActors();
        mode->Start();
        mode->Init();
        // The state is set by hand, so the frames below begin in play whatever state Init left.
        mode->mGameState = MiniGameDowsingStick::eStatePlay;
        mode->StartPlay();
        UIManager::getinstance()->StartTimer();
        for (int frame = 0; frame < 300; frame++) {
            for (int p = 0; p < 2; p++) {
                MiniGameDowsingStick::PlayerData &pd = mode->mPlayers[p];
                // Every seventh frame the character jumps instead of walking: x stays within -857
                // to 1142 and z within -1001 to 1298. At frame 7 player 1 lands on x = 259 + 400 -
                // 857 = -198 and z = 371 - 1001 = -630.
                if (pd.character && frame % 7 == 0)
                    pd.character->mPosition =
                        zo_vector3d(float((frame * 37 + p * 400) % 2000 - 857), 0.0f,
                                    float((frame * 53) % 2300 - 1001));
                // Player 0 digs at frames 0, 11, 22 and player 1 one frame later, 56 holes in all.
                // The frame number is also the x position, so successive holes lie only 1 or 10
                // units apart.
                if (frame % 11 == p) {
                    mode->TriggerDowsingHole(zo_vector3d(float(frame), 0, 0), frame % 3 == 0);
                    if (pd.character) {
                        // Both callbacks are called directly, so no animation has to finish first.
                        // Odd frames win and even ones fail, independently of the flag given to
                        // the hole: frame 12 passes true and fails, frame 33 passes true and wins.
                        MiniGameDowsingStick::EndDiggingAnimationCallback(pd.character,
                                                                          (char *)"dig", mode);
                        MiniGameDowsingStick::EndResultAnimationCallback(
                            pd.character, (char *)(frame % 2 ? "win" : "fail"), mode);
                    }
                }
            }
            mode->Update();
            mode->Render();
            // Index 0 is accepted even when the list of springs is empty; above that it must name
            // an existing spring. The negative test comes first because the cast to size_t would
            // hide the sign.
            for (const MiniGameDowsingStick::PlayerData &pd : mode->mPlayers)
                if (pd.currentSpring < 0 ||
                    (pd.currentSpring > 0 && size_t(pd.currentSpring) >= pd.springs.size()))
                    abort();
            // The index must already have wrapped when the frame ends: kHoleCount itself aborts.
            if (mode->mNextHole < 0 || mode->mNextHole >= MiniGameDowsingStick::kHoleCount)
                abort();
        }
        // The mode goes before the game it ran in, then the singletons, so that the next input
        // does not inherit their state.
        mode->Clear();
        mode->Unload();
        delete mode;
        delete game;
        delete ComplementaryControllerErrorManager::getexistinginstance();
        delete SceneController::getexistinginstance();
        delete WGEffectManager::getexistinginstance();
        delete WEParticle2dManager::getexistinginstance();
        delete WGDebug::getexistinginstance();
        delete WGWiiError::getexistinginstance();
        gamefuzz_freeinterface();
        delete WGLoadingScreen::getexistinginstance();
    });
    return 0;
}
