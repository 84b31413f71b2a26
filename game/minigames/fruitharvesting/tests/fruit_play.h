// What the fruit harvesting tests that play the game from the disc share: level 0 with
// spawn points right above the baskets where the characters start and regular fruits
// only, so every fruit falls into a basket while the players stand still; the script
// passes the instructions, the end prompt and the score screen with A.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "game/minigames/fruitharvesting/fruitentities.h"
#include "game/minigames/fruitharvesting/minigamefruitharvesting.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace fruittest
{

inline MiniGameFruitHarvesting *fruitGame()
{
    return zotest::runningModeAs<MiniGameFruitHarvesting>();
}

// The tuning of the runs: one spawn point over player one's basket, and with two
// players a second one over player two's; `inward` moves both points that far towards
// the middle, away from where the baskets start.
inline std::string tuning(int points, int levelTime, int inward = 0)
{
    std::string t = "SOUNDS_LIST_PATH(\"config/MiniGame/FruitHarvesting/Sounds.cfg\")\n"
                    "SCORE_REQUIRED(\"30\")\nPLAYER_SPEED(\"3\")\n"
                    "MAX_FRUITS(\"2\")\nSTARTUP_FRUITS_NUMBER(\"1\")\n"
                    "MIN_FRUIT_SPAWN_TIME(\"0.5\")\nMAX_FRUIT_SPAWN_TIME(\"1\")\n"
                    "GOLDEN_FRUITS_RATIO(\"0\")\nINFESTED_FRUITS_RATIO(\"0\")\n"
                    "PTS_REGULAR_FRUIT(\"10\")\nPTS_INFESTED_FRUIT(\"-20\")\n"
                    "PTS_GOLDEN_FRUIT(\"50\")\nFRUITS_HOLDING_TIME(\"1\")\n"
                    "FRUITS_ANIMATING_TIME(\"1\")\nREFERENCE_POINT(\"0,0,0\")\n"
                    "CAM_POS_OFFSET_INIT(\"0,200,900\")\nCAM_POS_OFFSET_FINAL(\"0,90,400\")\n"
                    "CAM_ANGLE_INIT(\"0,4096,0\")\nCAM_ANGLE_FINAL(\"0,4096,0\")\n"
                    "FRUIT_SPAWN_POINT_Z_OFFSET(\"-150\")\n";
    t += "TOTAL_FRUIT_SPAWN_POINTS(\"" + std::to_string(points) + "\")\n";
    t += "LEVEL_TIME(\"" + std::to_string(levelTime) + "\")\n";
    // player one's basket hangs at x -80 + 17, player two's at 80 - 17
    const int xs[2] = {-63 + inward, 63 - inward};
    for (int i = 0; i < points; i++) {
        const std::string k = "FRUIT_SPAWN_POINT_" + std::to_string(i);
        t += k + "_X_POS(\"" + std::to_string(xs[i]) + "\")\n" + k + "_Y_POS(\"-100\")\n" + k +
             "_RESPAWN_TIME(\"1\")\n" + k + "_FRUIT_SPEED(\"1\")\n";
    }
    return t;
}

// Solo plays the level's 20 s; two players play 9 s, enough for a few catches each.
inline zotest::GameOptions fruitOptions(int gameplayMode)
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, 2, 2000, 0, gameplayMode);
    o.discFiles["config/MiniGame/gameplay/FruitHarvesting_1bronze.cfg"] =
        gameplayMode == 2 ? tuning(2, 9) : tuning(1, 20);
    return o;
}

struct EndState {
    bool reached = false;
    int score[2] = {0, 0};
    int fruitsAdded = 0;
};

// A on the instructions' "Play" after 40 frames; nothing during play; then A every 40
// frames through the end prompt and the score screen's "Continue".
inline const EndState &play(zotest::GameRun &run, int players)
{
    static EndState end;
    static int32_t lastPress;
    end = EndState();
    lastPress = 0;
    run.onFrame = [&run, players](int32_t frame) {
        MiniGameFruitHarvesting *g = fruitGame();
        uint32_t held = 0;
        if (g) {
            const bool screen = g->mGameState == MiniGameFruitHarvesting::eStateScreen;
            const bool ending = g->mGameState == MiniGameFruitHarvesting::eStateEnd;
            if (ending && !end.reached) {
                end.reached = true;
                end.score[0] = g->mScore[0];
                end.score[1] = g->mScore[1];
            }
            if ((screen || ending) && frame >= lastPress + 40) {
                lastPress = frame;
            }
            if ((screen || ending) && frame < lastPress + 2 && lastPress > 0)
                held = SDK_REMOTE_A;
        }
        if (!run.report().ends.empty())
            run.quit();
        for (int r = 0; r < players; r++)
            zotest::GameRun::setRemote(r, 203.5f, 225.0f, held);
    };
    return end;
}

// One player's walk in play: the pad held towards x until the player's basket hangs
// within 2 units of it. Which of left and right raises x is learnt from the first steps.
struct Walker {
    int player = 0;
    float x = 0.0f;
    int sign = 1; // +1: right raises x
    float lastX = 0.0f;
    int lastWant = 0;
    int steps = 0; // frames the pad was held

    uint32_t update(MiniGameFruitHarvesting *g)
    {
        if (!g || g->mGameState != MiniGameFruitHarvesting::eStatePlay || !g->mBaskets[player])
            return 0;
        const float now = g->mBaskets[player]->mPosition.x;
        if (lastWant != 0 && std::fabs(now - lastX) > 0.01f && (now - lastX) * float(lastWant) < 0)
            sign = -sign;
        lastX = now;
        lastWant = std::fabs(x - now) < 2.0f ? 0 : (x > now ? 1 : -1);
        if (lastWant == 0)
            return 0;
        steps++;
        return lastWant * sign > 0 ? SDK_REMOTE_RIGHT : SDK_REMOTE_LEFT;
    }
};

} // namespace fruittest
