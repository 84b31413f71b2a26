// One player's grid of hose tiles: built from a level map, turned under the player's
// cursor, and the water moved from the start tile one step per water tick, with what
// happened reported as message bits (Tile::EMessage) for the game mode to score.
#pragma once

#include <cstdint>

#include "framework/we_string.h"
#include "framework/wg_vector.h"

class MiniGameDizozeingHose;
class Tile;
struct zo_tfield;

class TilePlayground
{
public:
    static constexpr char source[] = "tileplayground.h";
    static constexpr int kMaxSide = 12;

    // player: 0 player one, 1 player two (the tiles' highlight colour); centre: the
    // grid's centre in screen units; mapName: the map file's name in the game's folder.
    TilePlayground(MiniGameDizozeingHose *game, int player, zo_vector2d centre,
                   const WEString &mapName);
    ~TilePlayground();
    TilePlayground(const TilePlayground &) = delete;
    TilePlayground &operator=(const TilePlayground &) = delete;

    // Builds the grid from "config/MiniGame/DizozeingHose/" + mapName: keys "r_c" with
    // "code,orientation"; a missing key or an unknown code is an empty cell.
    void Init(const WEString &mapName);
    // One frame: pressed is A just pressed, cursor the player's pointer in screen units,
    // waterTick whether the water moves in this frame.
    void Update(bool pressed, zo_vector2d cursor, bool waterTick);
    // The message bits gathered since the last call; cleared.
    int GetLatestMessages();
    void Render();
    // Hides the highlight of every rotatable tile.
    void RemoveFocusedTile();

    // The tile of a cell, null outside the level's size.
    Tile *GetTile(int row, int column) const;
    int GetRows() const { return mRows; }
    int GetColumns() const { return mColumns; }

    Tile *mGrid[kMaxSide][kMaxSide];
    MiniGameDizozeingHose *mGame;
    int32_t mPlayer;
    zo_vector2d mCentre;
    int32_t mCurrentColumn = 0;
    int32_t mCurrentRow = 0;
    int32_t mMessages = 0;
    int32_t mNextColumn = 0;
    int32_t mNextRow = 0;
    float mWaterStep = 0.0f; // progress added per water tick; set by the game mode
    zo_vector2d mWaterHead;  // centre of the cell of this frame's last message; -1, -1 none

private:
    // The tile of a map cell code; an unknown code gives an empty cell.
    Tile *NewTile(int code, float x, float y);
    void UpdateTiles(bool pressed, zo_vector2d cursor);
    void UpdateWater();
    void SelectNewCurrentTile();
    void SetWaterHead(const Tile *tile);

    // the grid's size as built (at most kMaxSide each)
    int32_t mRows = 0;
    int32_t mColumns = 0;
};
