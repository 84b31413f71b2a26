// The tile playground: the grid built from a map, the player's hand on it, and the
// water moving tile by tile.
#include "game/minigames/gardeninghose/tileplayground.h"

#include "engine/data/zo_field.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/minigames/gardeninghose/hosetile.h"
#include "game/minigames/gardeninghose/minigamedizozeinghose.h"

// Builds one player's grid of tiles from a map and then steps water through it. The constructor
// runs Init once, after which each Update moves the water on a water tick, then applies the
// cursor, then refreshes the tiles' fill. The current row and column tell where the water stands,
// and it moves on only when that tile is full and its neighbour accepts it. What happens gathers
// as bits in mMessages until GetLatestMessages takes them, while mWaterHead is valid for a single
// frame.
static const char kMapFolder[] = "config/MiniGame/DizozeingHose/";

static void playSound(const char *name)
{
    WGSoundManager::getinstance()->PlaySound(name, 0, 0, 1.0f, 0, nullptr, 0.0f);
}

static int clampSide(int n)
{
    // Keeps the loops inside the fixed mGrid array: 15 becomes 12, and a negative size becomes 0,
    // which builds no cells.
    return n < 0 ? 0 : (n > TilePlayground::kMaxSide ? TilePlayground::kMaxSide : n);
}

// The tiles the player turns and highlights: straight pipes and corners, single and double.
static bool playerTurns(const Tile *t)
{
    const int type = t->GetType();
    return type == Tile::eStraight || type == Tile::eCorner || type == Tile::eDoubleCorner;
}

using TileMaker = Tile *(*)(zo_vector2d size, TilePlayground *owner, float scale, float x, float y);

// Gives every tile class a plain function of the same signature, since a constructor's address
// cannot be stored in a table.
template <class T>
static Tile *makeTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y)
{
    return new T(size, owner, scale, x, y);
}

// Per tile code of a map: the tile made and the game's route template its water follows.
struct TileKind {
    int code;
    TileMaker make;
    // A pointer to member, so the static table names no particular game; NewTile applies it to
    // mGame.
    std::vector<zo_vector2d *> MiniGameDizozeingHose::*route;
};

static const TileKind kTileKinds[] = {
    {Tile::eStraight, &makeTile<StraightTile>, &MiniGameDizozeingHose::mStraightTemplate},
    {Tile::eCross, &makeTile<CrossTile>, &MiniGameDizozeingHose::mStraightTemplate},
    {Tile::eCorner, &makeTile<CornerTile>, &MiniGameDizozeingHose::mCornerTemplate},
    {Tile::eDoubleCorner, &makeTile<DoubleCornerTile>, &MiniGameDizozeingHose::mCornerTemplate},
    {Tile::eStart, &makeTile<StartTile>, &MiniGameDizozeingHose::mStraightHalfTemplate},
    {Tile::eFinish, &makeTile<FinishTile>, &MiniGameDizozeingHose::mStraightHalfTemplate},
    {Tile::eSprinkler, &makeTile<SprinklerTile>, &MiniGameDizozeingHose::mStraightTemplate},
};

TilePlayground::TilePlayground(MiniGameDizozeingHose *game, int player, zo_vector2d centre,
                               const WEString &mapName)
    : mGame(game), mPlayer(player), mCentre(centre), mWaterHead(-1.0f, -1.0f)
{
    // Init deletes whatever a cell holds before storing its tile, so the array must be null first.
    for (auto &row : mGrid)
        for (Tile *&t : row)
            t = nullptr;
    Init(mapName);
}

TilePlayground::~TilePlayground()
{
    for (auto &row : mGrid)
        for (Tile *&t : row) {
            // Walks the whole array rather than the built size; deleting a null cell does nothing.
            delete t;
            t = nullptr;
        }
}

Tile *TilePlayground::GetTile(int row, int column) const
{
    // As unsigned, a negative index turns into a huge number, so one comparison rejects both ends.
    // The sizes themselves are never negative after clampSide.
    if (unsigned(row) >= unsigned(mRows) || unsigned(column) >= unsigned(mColumns))
        return nullptr;
    return mGrid[row][column];
}

Tile *TilePlayground::NewTile(int code, float x, float y)
{
    const zo_vector2d size = mGame->mCellSize;
    const float scale = mGame->mScale;
    for (const TileKind &kind : kTileKinds)
        if (kind.code == code) {
            Tile *t = kind.make(size, this, scale, x, y);
            // The tile gets the address of the game's own vector, not a copy, so the game's
            // template must outlive the tile's use of it.
            t->mRouteTemplate = &(mGame->*kind.route);
            return t;
        }
    // any other code is an empty cell
    return new EmptyTile(size, this, scale, x, y);
}

void TilePlayground::Init(const WEString &mapName)
{
    WEString path(kMapFolder);
    path.append(const_cast<WEString &>(mapName).getstrbuffer());
    // a missing map reads as empty cells after the framework's message
    zo_tfield *field = WGUtils::CreateFieldFromFile(path.getstrbuffer());
    mRows = clampSide(mGame->mRows);
    mColumns = clampSide(mGame->mColumns);
    const float w = mGame->mCellSize.x, h = mGame->mCellSize.y;
    // Left edge of the first column: back from the centre by half the span between the outer cell
    // centres, then by half a cell. With 5 columns of 20 around 100 that is 100 - 40 - 10 = 50.
    const float x0 = mCentre.x - 0.5f * float(mColumns - 1) * w - 0.5f * w;
    const float y0 = mCentre.y - 0.5f * float(mRows - 1) * h - 0.5f * h;
    for (int r = 0; r < mRows; r++)
        for (int c = 0; c < mColumns; c++) {
            zo_string key;
            key.appenddec(r);
            key.append("_");
            key.appenddec(c);
            const float x = x0 + float(c) * w, y = y0 + float(r) * h;
            const int code = WGUtils::GetIntFromField(field, key.getstrbuffer(), 0);
            Tile *t = NewTile(code, x, y);
            // Frees the tile an earlier Init left in this cell; null on the first run.
            delete mGrid[r][c];
            mGrid[r][c] = t;
            // the last start tile of the map wins
            if (t->GetType() == Tile::eStart) {
                // A map without a start tile leaves both at their initial 0, so the water begins
                // in the top left cell.
                mCurrentColumn = c;
                mCurrentRow = r;
            }
            // Part 1 of the same value. A value with a single part serves both reads: "1" makes a
            // straight turned once.
            t->SetOrientation(
                Tile::EOrientation(WGUtils::GetIntFromField(field, key.getstrbuffer(), 1)));
            t->mScale = mGame->mScale;
            t->mDotHalfSize = 0.5f * float(mGame->mDotSize);
            t->SetCenterPosition(x + 0.5f * w, y + 0.5f * h);
            t->mPathSize = mGame->mPathSize;
            t->mPathHalfSize = 0.5f * float(mGame->mPathSize);
            // Equal parity of row and column gives the checkerboard: 0,0 and 1,1 get a shadow, 0,1
            // does not.
            if ((r & 1) == (c & 1))
                t->SetShadow(true);
        }
    if (field)
        zo_field_free(field);
}

void TilePlayground::Update(bool pressed, zo_vector2d cursor, bool waterTick)
{
    mWaterHead = zo_vector2d(-1.0f, -1.0f);
    // Water goes before the cursor, so a tile that starts to fill in this frame already refuses
    // the click.
    if (waterTick)
        UpdateWater();
    UpdateTiles(pressed, cursor);
    for (int r = 0; r < mRows; r++)
        for (int c = 0; c < mColumns; c++)
            if (mGrid[r][c])
                mGrid[r][c]->RenderFill();
}

void TilePlayground::UpdateTiles(bool pressed, zo_vector2d cursor)
{
    bool clicked = false;
    for (int r = 0; r < mRows; r++)
        for (int c = 0; c < mColumns; c++) {
            Tile *t = mGrid[r][c];
            if (!t || !playerTurns(t))
                continue;
            // Any progress above zero locks the tile, and the else branch then also takes its
            // highlight away under a resting cursor.
            if (t->IsCursorOver(cursor) && t->GetProgress() == 0.0f) {
                // The sound belongs to the change from hidden to shown; without this test it would
                // play every frame.
                if (!t->GetHighlightVisibility()) {
                    playSound("S_MENU_CURSOR_OVER");
                    t->SetHighlightVisibility(true);
                }
                if (pressed) {
                    t->Rotate();
                    playSound("S_MG_GA_TILE");
                    clicked = true;
                }
            } else {
                t->SetHighlightVisibility(false);
            }
        }
    // Also heard for presses off the grid, on wet tiles and on kinds the player cannot turn.
    if (pressed && !clicked)
        playSound("S_MENU_EMPTY_CLICK");
}

void TilePlayground::SetWaterHead(const Tile *tile)
{
    // mPosition is the cell's top left corner, so half the size is added: 70, 90 with halves of 10
    // gives 80, 100.
    mWaterHead =
        zo_vector2d(tile->mPosition.x + tile->mHalfSize.x, tile->mPosition.y + tile->mHalfSize.y);
}

void TilePlayground::UpdateWater()
{
    Tile *t = GetTile(mCurrentRow, mCurrentColumn);
    if (!t)
        return;
    // A tick either fills the tile or leaves it, not both. At a step of 0.5 a dry tile fills in
    // two ticks and the third moves on.
    if (t->GetProgress() < 1.0f) {
        t->SetProgress(t->GetProgress() + mWaterStep);
        if (const int m = t->GetMessageToDeliver()) {
            mMessages |= m;
            SetWaterHead(t);
        }
        return;
    }
    // Gates are numbered clockwise from the top: 0 up, 1 right, 2 down, 3 left. Rows grow
    // downwards.
    static const int rowStep[4] = {-1, 0, 1, 0};
    static const int columnStep[4] = {0, 1, 0, -1};
    const int out = t->GetOutputGateNum();
    mNextRow = mCurrentRow + rowStep[out];
    mNextColumn = mCurrentColumn + columnStep[out];
    SelectNewCurrentTile();
}

void TilePlayground::SelectNewCurrentTile()
{
    const Tile *current = GetTile(mCurrentRow, mCurrentColumn);
    // The neighbour is entered by the side facing the exit: leaving right (1) enters at (1 + 2) %
    // 4 = 3, its left.
    const int entry = (current->GetOutputGateNum() + 2) % 4;
    // unsigned: -1 lies outside
    Tile *next = nullptr;
    if (unsigned(mNextRow) < unsigned(mRows) && unsigned(mNextColumn) < unsigned(mColumns))
        next = mGrid[mNextRow][mNextColumn];
    if (next && next->SetInputGate(entry)) {
        mCurrentRow = mNextRow;
        mCurrentColumn = mNextColumn;
        mMessages |=
            next->GetType() == Tile::eFinish ? Tile::eMessageFinish : Tile::eMessageNewTile;
        SetWaterHead(next);
    } else {
        // The position stays on the full tile, so each later tick tries again and reports blocked
        // until the way opens.
        mMessages |= Tile::eMessageBlocked;
    }
}

int TilePlayground::GetLatestMessages()
{
    // Bits from several Updates merge until this call, which hands each out once.
    const int m = mMessages;
    mMessages = 0;
    return m;
}

void TilePlayground::Render()
{
    for (int r = 0; r < mRows; r++)
        for (int c = 0; c < mColumns; c++)
            if (mGrid[r][c])
                mGrid[r][c]->Render();
}

void TilePlayground::RemoveFocusedTile()
{
    // Lasts until the next Update, which highlights a dry tile under the cursor again.
    for (int r = 0; r < mRows; r++)
        for (int c = 0; c < mColumns; c++) {
            Tile *t = mGrid[r][c];
            if (t && playerTurns(t))
                t->SetHighlightVisibility(false);
        }
}
