// Hose tiles: one cell of a player's grid in the gardening-hose puzzle. A tile knows
// which of its four sides (gates) are open, where the water came in and where it
// leaves, how far the water has run through it, and draws itself with pictures: the
// tile, an empty pipe swapped for a full one when the water enters, water dots along
// the route that vanish as the water passes, a highlight under the cursor and a shadow.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "framework/wg_vector.h"

class TilePlayground;
class WEPicture;

class Tile
{
public:
    static constexpr char source[] = "hosetile.h";

    // Quarter turns clockwise on screen; a map may give any other value.
    enum EOrientation : int32_t {
        eOrientation0 = 0,
        eOrientation1 = 1,
        eOrientation2 = 2,
        eOrientation3 = 3
    };
    // Type codes, also the cell codes of the level maps.
    enum ETileType {
        eEmpty = 0,
        eStraight = 1,
        eCross = 2,
        eCorner = 3,
        eDoubleCorner = 4,
        eStart = 5,
        eFinish = 6,
        eSprinkler = 7,
    };
    // Gates: 0 top, 1 right, 2 bottom, 3 left (screen y grows downwards).
    enum { eGateTop = 0, eGateRight = 1, eGateBottom = 2, eGateLeft = 3, eGateCount = 4 };
    // Message bits of the playground and the tiles.
    enum EMessage {
        eMessageFinish = 1,
        eMessageBlocked = 2,
        eMessageNewTile = 4,
        eMessageSprinkler = 8,
    };

    struct Gate {
        uint8_t open;
        uint8_t input;
        uint8_t output;
    };

    // One water dot: path units while the route is built, then screen units.
    struct FillPoint {
        float x;
        float y;
        uint8_t shown;
        WEPicture *picture; // owned
        int32_t half;       // 1 in the band next to the output gate
    };

    // A depth: the driver's near limit plus an offset; a larger value lies further back.
    struct Depth {
        float offset;
        operator float() const;
    };
    static const Depth DEPTH_HIGHLIGHT;
    static const Depth DEPTH_TILE;
    static const Depth DEPTH_DOT;
    static const Depth DEPTH_EMPTY;
    static const Depth DEPTH_WATER;
    static const Depth DEPTH_DOT_UNDER;
    static const Depth DEPTH_EMPTY_UNDER;
    static const Depth DEPTH_WATER_UNDER;
    static const Depth DEPTH_SHADOW;
    static const char SPRITE_NAME_WATER_DOT[];
    static const char SPRITE_NAME_WATER_DOT_HALF[];

    // size: the cell in screen units; x, y: its top-left corner.
    Tile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y);
    Tile(const Tile &) = delete;
    Tile &operator=(const Tile &) = delete;

    // Builds the dots of the current route (once until the route is reset).
    virtual void InitializeLocalWaterPath() = 0;
    virtual void SetProgress(float progress);
    // Every dot with its picture, and every picture the tile holds.
    virtual ~Tile();
    virtual float GetProgress() const { return mProgress; }
    // Centres the tile picture, the highlight and the pipes on (x, y); the shadow, the
    // dots and the stored position stay.
    virtual void SetCenterPosition(float x, float y);
    // A quarter turn clockwise, only while dry.
    virtual void Rotate();
    // Called every frame: removes the dots the water has passed.
    virtual void RenderFill();
    // The water arrives at gate; answers whether the tile takes it.
    virtual bool SetInputGate(int gate) = 0;
    virtual int GetType() const = 0;
    virtual void SetOrientation(EOrientation orientation);
    // Rewrites the open flags of the four gates from the orientation.
    virtual void UpdateOpenDoors() = 0;
    // Pending message bits, cleared by the call.
    virtual int GetMessageToDeliver() { return 0; }

    // Strictly inside the cell.
    bool IsCursorOver(zo_vector2d p) const;
    // The first gate with its output flag set; 3 when none is.
    int GetOutputGateNum() const;
    void Render();
    // Dot pictures for the output gate's band at the given depth.
    void CreateDots(EOrientation outputGate, float depth);
    void SetShadow(bool on);
    bool GetHighlightVisibility() const;
    void SetHighlightVisibility(bool visible);

    Gate mGates[eGateCount];
    int32_t mPathSize = 0;
    float mProgress = 0.0f;
    float mPathHalfSize = 0.0f;
    float mDotHalfSize = 0.0f;
    zo_vector2d mSize;
    zo_vector2d mHalfSize;
    zo_vector2d mPosition; // top-left corner, screen units
    uint8_t mRouteReady = 0;
    WEPicture *mTilePicture = nullptr;
    WEPicture *mEmpty[2] = {nullptr, nullptr};
    WEPicture *mFull[2] = {nullptr, nullptr};
    WEPicture *mHighlight = nullptr;
    WEPicture *mShadow = nullptr;
    float mScale = 1.0f;
    int32_t mOrientation = eOrientation0;
    TilePlayground *mOwner = nullptr;
    const std::vector<zo_vector2d *> *mRouteTemplate = nullptr; // the game mode's
    std::vector<FillPoint *> mDots;
    float mDotStep = 0.0f;

protected:
    // A new picture of the sprite with alpha 255 and the tile's scale.
    WEPicture *NewPicture(const char *sprite, float depth) const;
    // The highlight of a rotatable kind, coloured by the owner's player, hidden.
    void CreateHighlight();
    // Every dot's picture and record gone, the list empty.
    void FreeDots();
    // Appends one dot per template point (corner family: centred) and sets the dot
    // step; no dots from a template of fewer than two points.
    void AppendTemplateDots(bool centred);
    // Straight family: the template runs left to right; mapped by the input gate.
    void MapStraightRoute(int input);
    // Corner family: the template runs top to left; turned and mirrored by the pair.
    void MapCornerRoute(int input, int output);
    // Replaces empty picture index by the full picture of that sprite and depth; a pipe
    // already full keeps its picture.
    void FillPipe(int index, const char *sprite, float depth);
    int InputGate() const;
    int OutputGate() const;
    // Clears every input and output flag.
    void ClearFlow();
    // Sets the open flags of the listed gates, clearing the others.
    void OpenGates(std::initializer_list<int> gates);
    // The dot walk of RenderFill for a progress between 0 and 1 exclusive.
    void RemovePassedDots();
    // The pictures' angle of an orientation 0..3.
    static float OrientationAngle(int orientation);
};

class EmptyTile : public Tile
{
public:
    EmptyTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y);
    void InitializeLocalWaterPath() override {}
    void RenderFill() override {}
    void Rotate() override {}
    bool SetInputGate(int) override { return false; }
    int GetType() const override { return eEmpty; }
    void UpdateOpenDoors() override;
};

class StraightTile : public Tile
{
public:
    StraightTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y);
    void InitializeLocalWaterPath() override;
    bool SetInputGate(int gate) override;
    int GetType() const override { return eStraight; }
    void UpdateOpenDoors() override;
};

class SprinklerTile : public StraightTile
{
public:
    SprinklerTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y);
    // Reports the sprinkler reached the first time the progress comes to 0.5 or more.
    void SetProgress(float progress) override;
    void Rotate() override {}
    int GetType() const override { return eSprinkler; }
    int GetMessageToDeliver() override;

    int32_t mPendingMessages = 0;
    uint8_t mReached = 0;
};

class CornerTile : public Tile
{
public:
    CornerTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y);
    void InitializeLocalWaterPath() override;
    bool SetInputGate(int gate) override;
    int GetType() const override { return eCorner; }
    void UpdateOpenDoors() override;
};

// The cross and the double corner carry two pipes, each filled once in turn.
class TwoPipeTile : public Tile
{
public:
    // 0 dry, 1 first water filling, 2 first pipe full, 3 second water filling, 4 both full.
    enum EPassState {
        ePassDry = 0,
        ePassFirst = 1,
        ePassFirstFull = 2,
        ePassSecond = 3,
        ePassFull = 4
    };

    TwoPipeTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y);
    // 1 while a pipe stands full between two waters.
    float GetProgress() const override;
    // Acts only while a pipe is filling.
    void RenderFill() override;
    void UpdateOpenDoors() override {}

    int32_t mBranch = -1; // -1 none, else the pipe in use
    int32_t mPassState = ePassDry;

protected:
    // A new water: 0 becomes 1 and 2 becomes 3, each with the progress back to 0.
    void AdvancePass();
};

class CrossTile : public TwoPipeTile
{
public:
    CrossTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y);
    void InitializeLocalWaterPath() override;
    void Rotate() override {}
    bool SetInputGate(int gate) override;
    int GetType() const override { return eCross; }
    void SetOrientation(EOrientation) override {}
};

class DoubleCornerTile : public TwoPipeTile
{
public:
    DoubleCornerTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y);
    void InitializeLocalWaterPath() override;
    void Rotate() override;
    bool SetInputGate(int gate) override;
    int GetType() const override { return eDoubleCorner; }
    void SetOrientation(EOrientation orientation) override;
};

class StartTile : public Tile
{
public:
    StartTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y);
    void InitializeLocalWaterPath() override {}
    bool SetInputGate(int) override { return false; }
    int GetType() const override { return eStart; }
    // Sets the open and the output flags together.
    void UpdateOpenDoors() override;
};

class FinishTile : public Tile
{
public:
    FinishTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y);
    void InitializeLocalWaterPath() override {}
    bool SetInputGate(int gate) override;
    int GetType() const override { return eFinish; }
    void UpdateOpenDoors() override;
};
