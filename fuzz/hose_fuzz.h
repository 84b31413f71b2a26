// Shared run of the gardening-hose fuzz targets: the level, map and route files are
// installed as memory files (one of them the input, the others small valid ones), the
// game reads them and builds its grids, and the water runs 500 ticks while clicks turn
// the tiles under a wandering cursor. Nothing may crash or hang, and the water never
// stands outside its grid.
#pragma once

#include "fuzz/file_fuzz.h"

#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "game/minigames/gardeninghose/hosetile.h"
#include "game/minigames/gardeninghose/minigamedizozeinghose.h"
#include "game/minigames/gardeninghose/tileplayground.h"

#include <cstring>
#include <string>

// MAP_NAME is the stem of map_0.cfg, the name under which hosefuzz_run installs the map text, so
// the two have to change together.
static const char hosefuzz_level[] = "SCORE_REQUIRED(\"250\")\nGAME_ZONE_HEIGHT(\"6\")\n"
                                     "GAME_ZONE_WIDTH(\"6\")\nGAME_ZONE_SCALE_FACTOR(\"0.9\")\n"
                                     "SEC_BEFORE_WATER_START(\"40\")\nWATER_SPEED(\"0.2\")\n"
                                     "WATER_ACCELERATION_FACTOR(\"3\")\nNUMBER_OF_LEVELS(\"1\")\n"
                                     "MAP_NAME(\"map_\")\n"
                                     "GAME_ZONE_CENTER_OFFSET_PLAYER1(\"64,140\")\n"
                                     "GAME_ZONE_CENTER_OFFSET_PLAYER2(\"190,140\")\n";
// The indices in the keys run from 0 to 3, inside the 6 by 6 zone that hosefuzz_level sets.
static const char hosefuzz_map[] = "0_0(\"5,0\")\n0_1(\"1,1\")\n0_2(\"2,0\")\n0_3(\"3,0\")\n"
                                   "1_3(\"4,0\")\n1_2(\"7,0\")\n1_1(\"3,2\")\n2_1(\"6,3\")\n";
// Each QTY equals the number of entries numbered from 0 that follow it: 3, 3 and 2.
static const char hosefuzz_routes[] =
    "WATER_PATH_STRAIGHT_QTY(\"3\")\nWATER_PATH_STRAIGHT_0(\"0,32\")\n"
    "WATER_PATH_STRAIGHT_1(\"32,32\")\nWATER_PATH_STRAIGHT_2(\"64,32\")\n"
    "WATER_PATH_CORNER_QTY(\"3\")\nWATER_PATH_CORNER_0(\"32,0\")\n"
    "WATER_PATH_CORNER_1(\"22,22\")\nWATER_PATH_CORNER_2(\"0,32\")\n"
    "WATER_PATH_STRAIGHT_HALF_QTY(\"2\")\nWATER_PATH_STRAIGHT_HALF_0(\"0,32\")\n"
    "WATER_PATH_STRAIGHT_HALF_1(\"32,32\")\n";

// The values index paths and texts in hosefuzz_run, so all three keep the same order.
enum { hosefuzz_fuzzmap = 0, hosefuzz_fuzzlevel = 1, hosefuzz_fuzzroutes = 2 };

static int hosefuzz_run(int which, const uint8_t *data, size_t size)
{
    // Nothing is installed yet, so this return has nothing to undo.
    if (size > 16384)
        return 0;
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    const char *paths[3] = {"config/MiniGame/DizozeingHose/map_0.cfg",
                            "config/MiniGame/DizozeingHose/level_f.cfg",
                            "config/MiniGame/DizozeingHose/DizozeingHoseWaterPaths.cfg"};
    const char *texts[3] = {hosefuzz_map, hosefuzz_level, hosefuzz_routes};
    // The input goes in with its own size because it has no terminator; the fixed texts go in
    // without theirs.
    for (int i = 0; i < 3; i++) {
        if (i == which)
            zo_filememory_directinstall(paths[i], data, (int32_t)size);
        else
            zo_filememory_directinstall(paths[i], texts[i], (int32_t)strlen(texts[i]));
    }
    {
        // The enclosing block destroys the game before the files are uninstalled and the managers
        // deleted.
        MiniGameDizozeingHose game(MiniGameMode::eMultiPlayer, 0);
        game.mPathSize = 64;
        game.mDotSize = 12;
        game.LoadWaterPaths();
        game.LoadLevelWithPlaygrounds(WEString("level_f.cfg"));
        for (int tick = 0; tick < 500; tick++)
            for (TilePlayground *p : game.mPlaygrounds) {
                if (!p)
                    continue;
                const int rows = p->GetRows(), columns = p->GetColumns();
                // Both coordinates stay within 0 to 255 and wrap at different ticks: tick 37 gives
                // 259 % 256 = 3 and 481 % 256 = 225.
                const zo_vector2d cursor(float(tick * 7 % 256), float(tick * 13 % 256));
                // The first argument is true on ticks 0, 3, 6 and so on.
                p->Update(tick % 3 == 0, cursor, true);
                p->GetLatestMessages();
                // An empty grid has no valid cell and is skipped. The unsigned casts turn a
                // negative index into a huge one, so -1 fails the same single comparison as an
                // index past the end.
                if (rows && columns &&
                    (unsigned(p->mCurrentRow) >= unsigned(rows) ||
                     unsigned(p->mCurrentColumn) >= unsigned(columns)))
                    abort();
            }
    }
    for (const char *path : paths)
        zo_filememory_uninstall(path);
    // The managers outlive the game, so they go before the final check; deleting a null pointer
    // does nothing.
    delete WGSoundManager::getexistinginstance();
    delete WGSpriteSetManager::getexistinginstance();
    filefuzz_checkclean();
    return 0;
}
