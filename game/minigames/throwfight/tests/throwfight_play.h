// What the throw-fight tests that play the game from the disc share: the running
// game, the in-game screens' leaf, the snowball fight at level 0 against still
// opponents, and one player's thrower.
#pragma once

#include <cstdint>
#include <string>

#include "framework/wg_cursor.h"
#include "game/minigames/throwfight/aientity.h"
#include "game/minigames/throwfight/throwfightvariants.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace throwfighttest
{

inline MiniGameThrowFight *fight()
{
    return zotest::runningModeAs<MiniGameThrowFight>();
}

const zo_vector2d kLeaf(203.5f, 225.0f); // the in-game screens' "Play" and "Continue"

// One opponent whose stand and aimed-at times are 1000 s; 10 points and 12.5 gauge
// points a hit, 50 to pass, 16 s of play (room for the seven throws).
inline zotest::GameOptions snowOptions()
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, 6, 1600, 0, 1);
    o.discFiles["config/MiniGame/gameplay/snowthrow.cfg"] =
        "SPRITESET_LIST_PATH(\"config/MiniGame/ThrowFight/SpriteSets.cfg\")\n"
        "SOUNDS_LIST_PATH(\"config/MiniGame/ThrowFight/Sounds.cfg\")\n"
        "NB_PLAYER_IA(\"1\")\nBUISSIN_IA_0(\"0,0,650\")\n"
        "BUISSON_POS_PLAYER1(\"-125,0,-300\")\nBUISSON_POS_PLAYER2(\"150,0,-300\")\n"
        "POS_CAMERA(\"0,-160,-750\")\nORIENTATION_CAM(\"0,4096,0\")\n";
    o.discFiles["config/MiniGame/Snowball/Levels/level0.cfg"] =
        "SCORE_REQUIRED(\"50\")\nGAME_TIME(\"16\")\nSCORE_PER_HIT(\"10\")\n"
        "FRENZY_INCREASE_PER_HIT(\"12.5\")\nFRENZY_DECREASE_PER_HIT(\"10\")\n"
        "FRENZY_MODE_DECREASE_PER_THROW(\"5\")\nFRENZY_MODE_DECREASE_PER_HIT(\"15\")\n"
        "FRENZY_CHARACTER_SCALE(\"1.3\")\nAI_FILE_1(\"still.cfg\")\n";
    o.discFiles["config/MiniGame/Snowball/AI/still.cfg"] =
        "CHARACTER_MODEL_CONFIG(\"config/Characters/Girl1_SF.cfg\")\n"
        "MIN_IDLE_STAND_TIME(\"1000\")\nMAX_IDLE_STAND_TIME(\"1000\")\n"
        "MIN_TIME_AIMED_AT_BEFORE_DUCK(\"1000\")\nMAX_TIME_AIMED_AT_BEFORE_DUCK(\"1000\")\n"
        "MIN_DUCKED_IDLE_TIME(\"1\")\nMAX_DUCKED_IDLE_TIME(\"1\")\nAGRESSIVENESS(\"0.5\")\n";
    return o;
}

// Fight id (5 water bombs, 6 snowballs) at level 0 with the disc's gameplay file, for
// `seconds` of play, against opponents whose stand and aimed-at times are 1000 s (they
// never duck, reload or throw); 10 points a hit.
inline zotest::GameOptions stillFightOptions(int id, int seconds, int gameplayMode)
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, id, 2400, 0, gameplayMode);
    const std::string folder = id == 5 ? "config/MiniGame/WaterBomb/" : "config/MiniGame/Snowball/";
    o.discFiles[folder + "Levels/level0.cfg"] =
        "SCORE_REQUIRED(\"50\")\nGAME_TIME(\"" + std::to_string(seconds) +
        "\")\nSCORE_PER_HIT(\"10\")\nFRENZY_INCREASE_PER_HIT(\"12.5\")\n"
        "FRENZY_DECREASE_PER_HIT(\"10\")\nFRENZY_MODE_DECREASE_PER_THROW(\"5\")\n"
        "FRENZY_MODE_DECREASE_PER_HIT(\"15\")\nFRENZY_CHARACTER_SCALE(\"1.3\")\n"
        "AI_FILE_1(\"still.cfg\")\nAI_FILE_2(\"still.cfg\")\nAI_FILE_3(\"still.cfg\")\n";
    o.discFiles[folder + "AI/still.cfg"] =
        std::string("CHARACTER_MODEL_CONFIG(\"config/Characters/") +
        (id == 5 ? "Jardinier_WF.cfg" : "Jardinier_SF.cfg") +
        "\")\nMIN_IDLE_STAND_TIME(\"1000\")\nMAX_IDLE_STAND_TIME(\"1000\")\n"
        "MIN_TIME_AIMED_AT_BEFORE_DUCK(\"1000\")\nMAX_TIME_AIMED_AT_BEFORE_DUCK(\"1000\")\n"
        "MIN_DUCKED_IDLE_TIME(\"1\")\nMAX_DUCKED_IDLE_TIME(\"1\")\nAGRESSIVENESS(\"0.5\")\n";
    return o;
}

// The pointer that puts the player's cursor centre on the middle of the opponent's
// screen rectangle.
inline zo_vector2d aimAt(const AIEntity *o, int player)
{
    const zo_vector2d size = WGCursor::getinstance()->GetDimension(player);
    return zo_vector2d((o->mTopLeft.x + o->mBottomRight.x - size.x) / 2.0f,
                       (o->mTopLeft.y + o->mBottomRight.y - size.y) / 2.0f);
}

// The player's cursor centre is inside the opponent's screen rectangle.
inline bool onTarget(const AIEntity *o, int player)
{
    const zo_vector2d c = WGCursor::getinstance()->GetCenteredPosition(player);
    return c.x >= o->mTopLeft.x && c.x <= o->mBottomRight.x && c.y >= o->mTopLeft.y &&
           c.y <= o->mBottomRight.y;
}

// One player's thrower in play: ducks (B held) until a projectile is in the hand, stands
// up with the pointer on the middle of the opponent's screen rectangle, presses A once
// the cursor's centre is on it, and ducks again once the throw has had time to land.
// Outside play it holds nothing and rests on the leaf.
struct Thrower {
    int player = 0, opponent = 0;
    int step = 0;
    int32_t at = 0;
    uint32_t held = 0;
    zo_vector2d aim = kLeaf;
    int throws = 0;

    void update(MiniGameThrowFight *g, int32_t frame)
    {
        if (!g || g->mGameState != MiniGameThrowFight::eStatePlay) {
            held = 0;
            aim = kLeaf;
            return;
        }
        MiniGameThrowFight::sPlayer &p = g->Player(player);
        AIEntity *o = opponent < g->mOpponentCount ? g->mOpponents[opponent] : nullptr;
        switch (step) {
        case 0: // duck until a projectile is in the hand
            held = SDK_REMOTE_B;
            if (!p.mHand.empty()) {
                held = 0;
                step = 1;
                at = frame;
            }
            break;
        case 1: // stand up, aim, A once the cursor is on the opponent
            if (o && o->mBottomRight.x > o->mTopLeft.x) {
                aim = aimAt(o, player);
                if (frame >= at + 4 && onTarget(o, player)) {
                    held = SDK_REMOTE_A;
                    step = 2;
                    at = frame;
                }
            }
            break;
        case 2: // the press let go
            if (frame >= at + 2) {
                held = 0;
                throws++;
                step = 3;
                at = frame;
            }
            break;
        default: // the flight
            if (frame >= at + 40)
                step = 0;
            break;
        }
    }
};

} // namespace throwfighttest
