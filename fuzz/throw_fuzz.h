// Shared run of the throw-fight fuzz targets: the gameplay, level and AI files of both
// fights are installed as memory files (one kind of them the input, the others small
// valid ones), each fight reads them, and opponents made from the read parameters run
// 300 frames of play with their screen rectangles wandering over the pointer, their throws flying
// at a player. Nothing may crash or hang, and the opponent count stays within the three places.
#pragma once

#include "fuzz/file_fuzz.h"

#include "framework/wg_cursor.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "game/minigames/throwfight/aientity.h"
#include "game/minigames/throwfight/throwfightvariants.h"

#include <cstring>
#include <string>

static const char throwfuzz_gameplay[] = "NB_PLAYER_IA(\"3\")\nBUISSIN_IA_0(\"-250,0,600\")\n"
                                         "BUISSIN_IA_1(\"0,0,650\")\nBUISSIN_IA_2(\"250,0,600\")\n"
                                         "BUISSON_POS_PLAYER1(\"-125,0,-300\")\n"
                                         "POS_CAMERA(\"0,-160,-750\")\n";
static const char throwfuzz_level[] = "SCORE_REQUIRED(\"50\")\nGAME_TIME(\"30\")\n"
                                      "SCORE_PER_HIT(\"10\")\nFRENZY_INCREASE_PER_HIT(\"12.5\")\n"
                                      "AI_FILE_1(\"a.cfg\")\nAI_FILE_2(\"a.cfg\")\n"
                                      "AI_FILE_3(\"a.cfg\")\n";
static const char throwfuzz_ai[] = "MIN_IDLE_STAND_TIME(\"0\")\nMAX_IDLE_STAND_TIME(\"0.1\")\n"
                                   "MIN_DUCKED_IDLE_TIME(\"0\")\nMAX_DUCKED_IDLE_TIME(\"0.1\")\n"
                                   "MIN_TIME_AIMED_AT_BEFORE_DUCK(\"0.05\")\n"
                                   "MAX_TIME_AIMED_AT_BEFORE_DUCK(\"0.2\")\n"
                                   "MIN_AIM_CONE_RADIUS(\"10\")\nMAX_AIM_CONE_RADIUS(\"40\")\n"
                                   "AGRESSIVENESS(\"0.5\")\n";

enum { throwfuzz_fuzzgameplay = 0, throwfuzz_fuzzlevel = 1, throwfuzz_fuzzai = 2 };

static void throwfuzz_play(MiniGameThrowFight &game)
{
    game.SetConfigFile();
    if (game.mOpponentCount < 0 || game.mOpponentCount > MiniGameThrowFight::kMaxOpponents)
        abort();
    for (int i = 0; i < game.mOpponentCount; i++)
        game.mOpponents[i] = AIEntity::Create("", nullptr, -1);
    game.InitAICharacters();
    game.mGameState = MiniGameThrowFight::eStatePlay;
    for (int frame = 0; frame < 300; frame++) {
        for (int i = 0; i < game.mOpponentCount; i++) {
            AIEntity *o = game.mOpponents[i];
            // the rectangle wanders over the pointer and away from it
            const zo_vector2d at(float((frame * 7 + 64 * i) % 256), float(frame * 13 % 256));
            o->SetTopLeftCorner(at);
            o->SetBottomRightCorner(zo_vector2d(at.x + 60.0f, at.y + 80.0f));
            // a projectile in the hand now and then, so that throws happen
            if (frame % 20 == 0 && o->mHand.empty())
                o->mHand.push_back(1);
            o->Update();
            if (o->mState < AIEntity::eWaiting || o->mState > AIEntity::eStopped)
                abort();
        }
        game.CalculPositionThrowBall();
    }
    for (AIEntity *&o : game.mOpponents) {
        delete o;
        o = nullptr;
    }
}

static int throwfuzz_run(int which, const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    const char *paths[2][3] = {
        {"config/MiniGame/gameplay/snowthrow.cfg", "config/MiniGame/Snowball/Levels/level0.cfg",
         "config/MiniGame/Snowball/AI/a.cfg"},
        {"config/MiniGame/gameplay/waterbomb.cfg", "config/MiniGame/WaterBomb/Levels/level0.cfg",
         "config/MiniGame/WaterBomb/AI/a.cfg"}};
    const char *texts[3] = {throwfuzz_gameplay, throwfuzz_level, throwfuzz_ai};
    for (int v = 0; v < 2; v++)
        for (int i = 0; i < 3; i++) {
            if (i == which)
                zo_filememory_directinstall(paths[v][i], data, (int32_t)size);
            else
                zo_filememory_directinstall(paths[v][i], texts[i], (int32_t)strlen(texts[i]));
        }
    {
        MiniGameSnowBallThrow snow(MiniGameMode::eSinglePlayer, 0);
        throwfuzz_play(snow);
        MiniGameWaterBombFight water(MiniGameMode::eSinglePlayer, 0);
        throwfuzz_play(water);
    }
    for (const auto &variant : paths)
        for (const char *path : variant)
            zo_filememory_uninstall(path);
    delete WGCursor::getexistinginstance();
    delete WGSoundManager::getexistinginstance();
    delete WGSpriteSetManager::getexistinginstance();
    filefuzz_checkclean();
    return 0;
}
