// What the hose tests that play the game from the disc share: the level 0 puzzle on a
// 5 x 5 map (start -> straight -> sprinkler -> corner -> finish along row 2, the
// straight and the corner each one click from their place) and the script that plays it
// with one or two remotes, each on its own grid.
#pragma once

#include <cstdint>
#include <string>

#include "game/core/uimanager.h"
#include "game/minigames/gardeninghose/hosetile.h"
#include "game/minigames/gardeninghose/minigamedizozeinghose.h"
#include "game/minigames/gardeninghose/tileplayground.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace hosetest
{

const char kFolder[] = "config/MiniGame/DizozeingHose/";

inline MiniGameDizozeingHose *hose()
{
    return zotest::runningModeAs<MiniGameDizozeingHose>();
}

inline zotest::GameOptions hoseOptions(int gameplayMode)
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, 3, 1500, 0, gameplayMode);
    const std::string values[2] = {"SOLO", "MULTI"};
    std::string config = "SPRITESET_LIST_PATH(\"config/MiniGame/DizozeingHose/SpriteSets.cfg\")\n"
                         "TILE_SIZE(\"64\")\nWATER_DOT_SIZE(\"12\")\n"
                         "LEVEL_SINGLE_0(\"level_p.cfg\")\nLEVEL_MULTI_0(\"level_p.cfg\")\n";
    for (const std::string &v : values)
        config += "SCORE_" + v + "_NEW_TILE_START(\"10\")\nSCORE_" + v +
                  "_SPRINKLER_REACHED(\"50\")\nSCORE_" + v +
                  "_FINISH_TILE_REACHED(\"100\")\nSCORE_" + v +
                  "_TENTH_OF_A_SECOND_LEFT(\"2\")\nSCORE_" + v + "_FIRST_TO_FINISH(\"20\")\n";
    o.discFiles[std::string(kFolder) + "DizozeingHose.cfg"] = config;
    o.discFiles[std::string(kFolder) + "level_p.cfg"] =
        "SCORE_REQUIRED(\"250\")\nGAME_ZONE_HEIGHT(\"5\")\nGAME_ZONE_WIDTH(\"5\")\n"
        "GAME_ZONE_SCALE_FACTOR(\"1\")\nSEC_BEFORE_WATER_START(\"8\")\nWATER_SPEED(\"0.05\")\n"
        "WATER_ACCELERATION_FACTOR(\"2\")\nNUMBER_OF_LEVELS(\"1\")\nMAP_NAME(\"play_\")\n"
        "GAME_ZONE_CENTER_OFFSET_PLAYER1(\"64,150\")\n"
        "GAME_ZONE_CENTER_OFFSET_PLAYER2(\"192,150\")\n";
    // the straight stands upright and the corner opens right and down: one click each
    o.discFiles[std::string(kFolder) + "play_0.cfg"] =
        "2_0(\"5,0\")\n2_1(\"1,1\")\n2_2(\"7,0\")\n2_3(\"3,3\")\n3_3(\"6,3\")\n";
    return o;
}

// What a run saw of the game at the start of its end sequence.
struct EndState {
    bool reached = false;
    int score[2] = {0, 0};
    int bonus[2] = {0, 0};
    int result[2] = {0, 0};
    float timeLeft[2] = {0.0f, 0.0f};
};

// Plays the game with `players` remotes doing the same, each on its own grid and
// button: A on the instructions, the clicks once play runs (the corner's only when
// asked), Complete when the HUD's time left comes to 3.95 s or less, then A every 20
// frames until the game ends.
enum Target { eLeaf, eStraight, eCorner, eComplete };

struct Script {
    int step = 0;
    int32_t at = 0; // frame at which the current step began
    uint32_t held = 0;
    Target target = eLeaf;
};

inline zo_vector2d targetOf(MiniGameDizozeingHose *g, Target target, int remote)
{
    if (target == eStraight || target == eCorner) {
        const Tile *t = g->mPlaygrounds[remote]->GetTile(2, target == eStraight ? 1 : 3);
        return zo_vector2d(t->mPosition.x + t->mHalfSize.x, t->mPosition.y + t->mHalfSize.y);
    }
    if (target == eComplete) {
        const float w = 96.0f * 256.0f / 640.0f, h = 72.0f * 256.0f / 528.0f;
        const float x = remote == 0 ? 48.0f : 256.0f - w - 48.0f;
        return zo_vector2d(x + w / 2.0f, 7.0f + h / 2.0f);
    }
    // the in-game screens' lower-right leaf button: "Play" and "Continue"
    return zo_vector2d(203.5f, 225.0f);
}

inline const EndState &play(zotest::GameRun &run, int players, bool clickCorner)
{
    static EndState end;
    static Script s;
    end = EndState();
    s = Script();
    run.onFrame = [&run, players, clickCorner](int32_t frame) {
        MiniGameDizozeingHose *g = hose();
        auto next = [&](Target target, bool pressNow) {
            s.target = target;
            s.held = pressNow ? SDK_REMOTE_A : 0;
            s.at = frame;
            s.step++;
        };
        if (s.held && frame >= s.at + 2)
            s.held = 0; // a press lasts two frames
        if (g && !s.held) {
            switch (s.step) {
            case 0: // the instructions: rest on "Play", then press it
                if (g->mGameState == MiniGameDizozeingHose::eStateScreen && frame >= s.at + 40)
                    next(eLeaf, true);
                break;
            case 1: // once play runs, rest on the straight; a press not taken is repeated
                if (g->mGameState == MiniGameDizozeingHose::eStatePlay) {
                    next(eStraight, false);
                } else if (g->mGameState == MiniGameDizozeingHose::eStateScreen &&
                           frame >= s.at + 60) {
                    s.step = 0;
                    s.at = frame;
                }
                break;
            case 2: // click it
            case 4: // click the corner when asked
                if (frame >= s.at + 30)
                    next(s.target, s.step == 2 || clickCorner);
                break;
            case 3: // rest on the corner
                if (frame >= s.at + 5)
                    next(eCorner, false);
                break;
            case 5: // rest on Complete
                if (frame >= s.at + 5)
                    next(eComplete, false);
                break;
            case 6: // press it at 3.9 s left
                if (frame >= s.at + 30 && UIManager::getinstance()->GetTimeLeft() <= 3.95f)
                    next(eComplete, true);
                break;
            default: // the end prompt and the score screen's "Continue": A every 40 frames
                if (g->mGameState == MiniGameDizozeingHose::eStateEnd && !end.reached) {
                    end.reached = true;
                    for (int i = 0; i < 2; i++) {
                        end.score[i] = g->mScore[i];
                        end.bonus[i] = g->mEndBonus[i];
                        end.result[i] = g->mResult[i];
                        end.timeLeft[i] = g->mTimeLeftAtComplete[i];
                    }
                }
                if (end.reached && frame >= s.at + 40) {
                    s.step--;
                    next(eLeaf, true);
                }
                break;
            }
        }
        if (!run.report().ends.empty())
            run.quit();
        for (int r = 0; r < players; r++) {
            const zo_vector2d at = g ? targetOf(g, s.target, r) : zo_vector2d(203.5f, 225.0f);
            zotest::GameRun::setRemote(r, at.x, at.y, s.held);
        }
    };
    return end;
}

} // namespace hosetest
