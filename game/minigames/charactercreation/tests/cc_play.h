// What the character-creation tests that play the game from the disc share: the running
// game, a level file of the given example and ground item counts, the run's options, the
// centre of a picking zone and one player's building autopilot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/wg_utils.h"
#include "game/core/anchor.h"
#include "game/core/objectentity.h"
#include "game/minigames/charactercreation/charactercreationdatas.h"
#include "game/minigames/charactercreation/charactercreationgames.h"
#include "game/minigames/charactercreation/example.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace cctest
{

inline MiniGameCharacterCreation *running()
{
    return zotest::runningModeAs<MiniGameCharacterCreation>();
}

inline std::string levelFile(int items, int ground, const char *kind)
{
    return std::string("SPRITESET_LIST_PATH(\"config/MiniGame/") + kind +
           "/SpriteSets.cfg\")\nSOUNDS_LIST_PATH(\"config/MiniGame/" + kind +
           "/Sounds.cfg\")\nLEVELTIME(\"60\")\nSNOWMAN_SINGLE(\"-80,0,0\")\n"
           "SNOWMAN_MULTI_PLAYER1(\"-100,0,0\")\nSNOWMAN_MULTI_PLAYER2(\"100,0,0\")\n"
           "EXAMPLE_CAMERA_POS(\"0,0,-760\")\nGAME_CAMERA_POS(\"0,-100,-560\")\n"
           "CAMERA_ANG(\"0,4096,0\")\n"
           "EXAMPLEDISPLAYTIMEINSEC(\"1\")\nITEMSNOWMANCOUNT(\"" +
           std::to_string(items) + "\")\nITEMGROUNDCOUNT(\"" + std::to_string(ground) +
           "\")\nGOOD_ITEM_POINTS(\"100\")\nWRONG_ITEM_POINTS(\"-50\")\n"
           "EXTRA_TIME_BONUS_PER_TENTH_SECOND(\"5\")\nSCORE_REQUIRED(\"300\")\n";
}

inline zotest::GameOptions options(int id, int gameplayMode, int level, const std::string &file,
                                   const std::string &content)
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, id, 1500, level, gameplayMode);
    o.discFiles[file] = content;
    return o;
}

inline zo_vector2d zoneCentre(const PickingZone &z)
{
    return zo_vector2d((z.corners[0].x + z.corners[3].x) / 2.0f,
                       (z.corners[0].y + z.corners[3].y) / 2.0f);
}

// The centre of the first picking zone that gives the example item into *centre; false
// (nothing written) when no zone gives it.
inline bool itemZone(MiniGameCharacterCreation *g, const VectorObject &item, zo_vector2d *centre)
{
    for (const PickingZone &z : g->mPickingZones)
        if (std::string(z.modelName.getstrbuffer()) == item.modelName.getstrbuffer()) {
            *centre = zoneCentre(z);
            return true;
        }
    return false;
}

// The screen position of the player's anchor that takes the example item into *at; false
// (nothing written) when the player has none.
inline bool itemAnchor(MiniGameCharacterCreation *g, int player, const VectorObject &item,
                       zo_vector2d *at)
{
    bool found = false;
    for (Anchor *a : g->AnchorsOf(player))
        if (std::string(a->mName.getstrbuffer()) == item.anchorName.getstrbuffer()) {
            *at = a->mScreenPosition;
            found = true;
        }
    return found;
}

// The centre of the player's Complete button: player one's at the lower left, two's at
// the lower right.
inline zo_vector2d completeButton(int player)
{
    const zo_vector2d size = WGUtils::GetUnitSizeFromRealSize(zo_vector2d(80, 80));
    const float x = player == 0 ? 10.0f + size.x / 2.0f : 256.0f - 10.0f - size.x / 2.0f;
    return zo_vector2d(x, 200.0f + size.y / 2.0f);
}

// One player's autopilot for the play: per example item, rest on its zone, press A,
// carry it (held) to the player's anchor of that item, let go once it snapped; then
// the player's own Complete. Outside play it holds nothing.
struct Builder {
    int player = 0;
    int step = 0, item = 0;
    int32_t at = 0;
    uint32_t held = 0;
    zo_vector2d target = zo_vector2d(203.5f, 225.0f);
    int placed = 0;
    int examples = 0; // items the example shows

    void update(MiniGameCharacterCreation *g, int32_t frame)
    {
        if (!g || g->mGameState != MiniGame::eStatePlay) {
            held = 0;
            return;
        }
        const std::vector<VectorObject> &items = g->mExample.GetItems();
        examples = int(items.size());
        switch (step) {
        case 0: // to the next item's zone
            if (item >= int(items.size())) {
                step = 3;
                at = frame;
                break;
            }
            itemZone(g, items[size_t(item)], &target);
            step = 1;
            at = frame;
            break;
        case 1: // rest on the zone, then hold A and carry the item to its anchor
            if (frame == at + 25)
                held = SDK_REMOTE_A;
            if (frame == at + 27) {
                itemAnchor(g, player, items[size_t(item)], &target);
                step = 2;
                at = frame;
            }
            break;
        case 2: // let go once it sits on the anchor
            if (g->mCarried[player] && g->mCarried[player]->mSnapped && frame >= at + 4) {
                held = 0;
                placed++;
                item++;
                step = 0;
            } else if (frame > at + 60) {
                held = 0; // never snapped: on to the next item
                item++;
                step = 0;
            }
            break;
        case 3: { // the player's Complete: player one's at the lower left, two's at the right
            target = completeButton(player);
            if (frame == at + 20)
                held = SDK_REMOTE_A;
            if (frame == at + 22) {
                held = 0;
                step = 4;
            }
            break;
        }
        default:
            break;
        }
    }
};

} // namespace cctest
