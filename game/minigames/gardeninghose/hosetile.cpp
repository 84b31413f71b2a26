// Hose tiles: gates by kind and orientation, the water's entry, the route of water
// dots and their removal as the water advances.
#include "game/minigames/gardeninghose/hosetile.h"

#include "engine/classes/zo_driver.h"
#include "framework/we_picture.h"
#include "game/minigames/gardeninghose/tileplayground.h"

static const float kPi = 3.14159265f;
static const float kHalfPi = 1.57079633f;

// Offsets from the driver's near limit, the smaller one lying further in front. Dots at 30 cover
// the full pipe at 50, which is put in when the route is built, so each dot removed uncovers
// water. The UNDER values, 60 to 79, lie behind both pipe layers at 40 and 50, which keeps the
// cross's horizontal pipe beneath its vertical one.
const Tile::Depth Tile::DEPTH_HIGHLIGHT{10.0f};
const Tile::Depth Tile::DEPTH_TILE{20.0f};
const Tile::Depth Tile::DEPTH_DOT{30.0f};
const Tile::Depth Tile::DEPTH_EMPTY{40.0f};
const Tile::Depth Tile::DEPTH_WATER{50.0f};
const Tile::Depth Tile::DEPTH_DOT_UNDER{60.0f};
const Tile::Depth Tile::DEPTH_EMPTY_UNDER{70.0f};
// 79, not 80: the cross's horizontal full pipe stays in front of the shadow
const Tile::Depth Tile::DEPTH_WATER_UNDER{79.0f};
const Tile::Depth Tile::DEPTH_SHADOW{80.0f};
const char Tile::SPRITE_NAME_WATER_DOT[] = "WaterDot";
const char Tile::SPRITE_NAME_WATER_DOT_HALF[] = "WaterDotHalf";

Tile::Depth::operator float() const
{
    // read when used: the driver's near limit is not known before the driver starts
    return zo_driver::getznearlimit() + offset;
}

// ---------------------------------------------------------------------------
// Tile

Tile::Tile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y)
    : mSize(size), mHalfSize(0.5f * size.x, 0.5f * size.y), mPosition(x, y), mScale(scale),
      mOwner(owner)
{
    for (Gate &g : mGates)
        g = Gate{0, 0, 0};
    // The kinds make their pictures after this constructor has run, so each kind that has pictures
    // calls SetCenterPosition again once they exist.
    Tile::SetCenterPosition(x, y);
}

Tile::~Tile()
{
    // The tile owns its dots and pictures; mOwner and mRouteTemplate are borrowed and left alone.
    // Deleting a null picture does nothing, so kinds that lack some need no test.
    FreeDots();
    delete mTilePicture;
    for (int i = 0; i < 2; i++) {
        delete mEmpty[i];
        delete mFull[i];
    }
    delete mHighlight;
    delete mShadow;
}

// The caller owns the new picture; the kinds keep it in a member that the destructor deletes.
WEPicture *Tile::NewPicture(const char *sprite, float depth) const
{
    WEPicture *p = new WEPicture;
    p->SetSprite(const_cast<char *>(sprite));
    p->SetAlpha(255);
    p->SetZOrder(depth);
    p->SetScale(mScale);
    return p;
}

void Tile::CreateHighlight()
{
    // A tile without an owner takes the first player's sprite. The highlight stays hidden until
    // SetHighlightVisibility shows it.
    const bool second = mOwner && mOwner->mPlayer != 0;
    mHighlight = NewPicture(second ? "HighlightP2" : "HighlightP1", DEPTH_HIGHLIGHT);
    mHighlight->mVisible = false;
}

void Tile::FreeDots()
{
    for (FillPoint *d : mDots) {
        delete d->picture;
        delete d;
    }
    mDots.clear();
}

float Tile::OrientationAngle(int orientation)
{
    // One orientation step is a quarter turn clockwise as the gates see it: a corner open at
    // bottom and left opens at left and top after it.
    return -kHalfPi * float(orientation);
}

void Tile::SetProgress(float progress)
{
    // Only the top is clamped: a step from 0.9 to 1.1 is stored as 1.0, the value on which
    // RenderFill ends the route.
    mProgress = progress < 1.0f ? progress : 1.0f;
}

// Moves the tile, highlight and pipe pictures only. mPosition, which the cursor test and the
// shadow use, keeps its value, and so do dots already placed.
void Tile::SetCenterPosition(float x, float y)
{
    const zo_vector2d c(x, y);
    for (WEPicture *p : {mTilePicture, mHighlight, mEmpty[0], mEmpty[1], mFull[0], mFull[1]})
        if (p)
            p->SetCenterPosition(c);
}

void Tile::Rotate()
{
    // Water locks the tile, since its route was built for the present gates. Start and finish
    // tiles hold progress 1 from construction, so this test also keeps them from turning.
    if (mProgress != 0.0f)
        return;
    if (mOrientation >= eOrientation0 && mOrientation <= eOrientation3)
        mOrientation = (mOrientation + 1) % 4;
    SetOrientation(EOrientation(mOrientation));
}

void Tile::SetOrientation(EOrientation orientation)
{
    // Stored first because UpdateOpenDoors reads mOrientation. A value outside the four
    // orientations leaves the pictures at their old angle and is passed on to the kind, which then
    // closes its gates.
    mOrientation = orientation;
    if (orientation >= eOrientation0 && orientation <= eOrientation3) {
        const float a = OrientationAngle(orientation);
        for (WEPicture *p : {mTilePicture, mEmpty[0], mEmpty[1], mFull[0], mFull[1]})
            if (p)
                p->SetAngle(a);
    }
    UpdateOpenDoors();
}

bool Tile::IsCursorOver(zo_vector2d p) const
{
    // mPosition is the top left corner here. The comparisons are strict, so a point on the edge
    // shared by two neighbours belongs to neither and never selects both.
    return mPosition.x < p.x && p.x < mPosition.x + mSize.x && mPosition.y < p.y &&
           p.y < mPosition.y + mSize.y;
}

// Unlike OutputGate, which answers -1 when no output is set, this falls back to the left gate, so
// its result can always index a gate.
int Tile::GetOutputGateNum() const
{
    for (int g = 0; g < eGateCount; g++)
        if (mGates[g].output == 1)
            return g;
    return eGateLeft;
}

int Tile::InputGate() const
{
    for (int g = 0; g < eGateCount; g++)
        if (mGates[g].input)
            return g;
    return -1;
}

int Tile::OutputGate() const
{
    for (int g = 0; g < eGateCount; g++)
        if (mGates[g].output)
            return g;
    return -1;
}

void Tile::ClearFlow()
{
    // Open flags stay: they follow from the orientation, while input and output belong to the
    // water passing through.
    for (Gate &g : mGates)
        g.input = g.output = 0;
}

void Tile::OpenGates(std::initializer_list<int> gates)
{
    // All gates are closed first, so the list is the complete set of open ones and an empty list
    // shuts the tile. Input and output flags are not touched.
    for (Gate &g : mGates)
        g.open = 0;
    for (int g : gates)
        mGates[g].open = 1;
}

void Tile::Render()
{
    for (FillPoint *d : mDots)
        if (d->shown && d->picture)
            d->picture->Render();
    for (WEPicture *p :
         {mTilePicture, mHighlight, mShadow, mEmpty[0], mFull[0], mEmpty[1], mFull[1]})
        if (p)
            p->Render();
}

void Tile::SetShadow(bool on)
{
    if (on) {
        // A second call to switch the shadow on keeps the picture already made; overwriting the
        // pointer would leak it.
        if (mShadow)
            return;
        mShadow = NewPicture("Shadow", DEPTH_SHADOW);
        mShadow->mVisible = true;
        mShadow->SetCenterPosition(
            zo_vector2d(mPosition.x + mHalfSize.x, mPosition.y + mHalfSize.y));
    } else {
        // Null after the delete, or Render and the destructor would use the freed picture.
        delete mShadow;
        mShadow = nullptr;
    }
}

bool Tile::GetHighlightVisibility() const
{
    return mHighlight && mHighlight->mVisible;
}

void Tile::SetHighlightVisibility(bool visible)
{
    if (mHighlight)
        mHighlight->mVisible = visible;
}

void Tile::AppendTemplateDots(bool centred)
{
    // Copies the shared template into dots of this tile's own, still in path units, so that
    // mapping one route leaves the template intact for other tiles.
    const size_t n = mRouteTemplate ? mRouteTemplate->size() : 0;
    // a route needs two points for its dot step; the game refuses shorter templates
    if (n < 2) {
        mDotStep = 0.0f;
        return;
    }
    mDots.reserve(n);
    // Spreads the points evenly over progress 0 to 1, both ends included: five points give a step
    // of 0.25, with the last dot at 1.0.
    mDotStep = 1.0f / float(n - 1);
    // Corner routes are shifted so that the cell's centre is the origin, which MapCornerRoute
    // needs for its quarter turns; straight routes keep the corner as origin.
    const float h = centred ? mPathHalfSize : 0.0f;
    for (const zo_vector2d *p : *mRouteTemplate)
        mDots.push_back(new FillPoint{p->x - h, p->y - h, 0, nullptr, 0});
}

void Tile::MapStraightRoute(int input)
{
    // The template runs from left to right, so input left needs no change. With a path size of
    // 100, the point (10, 50) becomes (50, 10) from the top, (90, 50) from the right and (50, 90)
    // from the bottom, each near the gate where the water enters.
    const float s = float(mPathSize);
    for (FillPoint *d : mDots) {
        const float x = d->x, y = d->y;
        switch (input) {
        case eGateTop:
            d->x = y, d->y = x;
            break;
        case eGateRight:
            d->x = s - x;
            break;
        case eGateBottom:
            d->x = y, d->y = s - x;
            break;
        default:
            break;
        }
    }
}

void Tile::MapCornerRoute(int input, int output)
{
    // (input, output) -> quarter turns and mirror; the template runs top to left
    struct Turn {
        int input, output, quarters;
        bool mirror;
    };
    static const Turn turns[] = {{0, 3, 0, false}, {3, 0, 0, true},  {1, 0, 1, false},
                                 {2, 3, 1, true},  {2, 1, 2, false}, {1, 2, 2, true},
                                 {3, 2, 3, false}, {0, 1, 3, true}};
    // A pair not in the table, such as -1 for a missing gate, keeps the template's own direction.
    int quarters = 0;
    bool mirror = false;
    for (const Turn &t : turns)
        if (t.input == input && t.output == output) {
            quarters = t.quarters;
            mirror = t.mirror;
        }
    // Each point is turned about the origin, shifted back by half a path and then mirrored by
    // swapping x and y. With a half size of 50, the top point arrives as (0, -50); one quarter
    // turn gives (50, 0), shifted to (100, 50), the right gate. Mirrored it is (50, 100), the
    // bottom gate, which is how the row {2, 3, 1, true} starts. The swap must follow the shift and
    // the turn, or the rows would name other gates.
    const float h = mPathHalfSize;
    for (FillPoint *d : mDots) {
        float x = d->x, y = d->y;
        switch (quarters) {
        case 1:
            x = -d->y, y = d->x;
            break;
        case 2:
            x = -d->x, y = -d->y;
            break;
        case 3:
            x = d->y, y = -d->x;
            break;
        default:
            break;
        }
        x += h;
        y += h;
        if (mirror)
            d->x = y, d->y = x;
        else
            d->x = x, d->y = y;
    }
}

void Tile::CreateDots(EOrientation outputGate, float depth)
{
    // Expects dots mapped but still in path units, and turns them into screen positions with a
    // picture each. It must run once per route: a second pass would scale the positions again.
    const float s = float(mPathSize), band = mDotHalfSize;
    float angle = 0.0f;
    bool halves = true;
    switch (int(outputGate)) {
    case eGateTop:
        angle = -kHalfPi;
        break;
    case eGateRight:
        angle = -kPi;
        break;
    case eGateBottom:
        angle = -3.0f * kHalfPi;
        break;
    case eGateLeft:
        angle = 0.0f;
        break;
    default:
        // Without a known output gate no dot is halved.
        halves = false;
        break;
    }
    // Dots within mDotHalfSize of the output edge get the half sprite, turned to face that gate.
    // This is decided before the scaling below because the band and the edge are in path units.
    for (FillPoint *d : mDots) {
        bool half = false;
        switch (int(outputGate)) {
        case eGateTop:
            half = d->y <= band;
            break;
        case eGateRight:
            half = d->x >= s - band;
            break;
        case eGateBottom:
            half = d->y >= s - band;
            break;
        case eGateLeft:
            half = d->x <= band;
            break;
        default:
            break;
        }
        d->half = halves && half ? 1 : 0;
    }
    // Scale from path units to the cell: a 50 wide cell over a path of 100 halves the distances. A
    // path size of zero gives scale 0 instead of a division by zero.
    const float sx = s > 0.0f ? mSize.x / s : 0.0f, sy = s > 0.0f ? mSize.y / s : 0.0f;
    // the cell's centre stands for the tile picture's when the picture has no sprite
    zo_vector2d centre(mPosition.x + mHalfSize.x, mPosition.y + mHalfSize.y);
    if (mTilePicture && mTilePicture->GetSprite())
        centre = mTilePicture->GetCenterPosition();
    const float left = centre.x - mHalfSize.x, top = centre.y - mHalfSize.y;
    for (FillPoint *d : mDots) {
        d->x = d->x * sx + left;
        d->y = d->y * sy + top;
        delete d->picture;
        d->picture =
            NewPicture(d->half ? SPRITE_NAME_WATER_DOT_HALF : SPRITE_NAME_WATER_DOT, depth);
        if (d->half)
            d->picture->SetAngle(angle);
        d->picture->SetCenterPosition(zo_vector2d(d->x, d->y));
        d->shown = 1;
    }
}

void Tile::FillPipe(int index, const char *sprite, float depth)
{
    // a pipe entered a second time is full already: its picture stays
    if (mFull[index] || !mEmpty[index])
        return;
    // The full pipe takes over the angle and centre of the empty one, so both are read before the
    // empty picture is deleted.
    WEPicture *full = NewPicture(sprite, depth);
    full->SetAngle(mEmpty[index]->GetAngle());
    if (mEmpty[index]->GetSprite())
        full->SetCenterPosition(mEmpty[index]->GetCenterPosition());
    mFull[index] = full;
    delete mEmpty[index];
    mEmpty[index] = nullptr;
}

void Tile::RemovePassedDots()
{
    // The route is built on demand here, after SetInputGate has chosen the gates, since its
    // direction depends on them.
    if (!mRouteReady)
        InitializeLocalWaterPath();
    float t = 0.0f;
    // Starts from the first dot on each call, so a large step skips none. With five dots and
    // progress 0.6, those at 0, 0.25 and 0.5 go and 0.75 stays. The points remain in mDots,
    // keeping index and progress in step, until FreeDots.
    for (size_t i = 0; i < mDots.size() && t <= mProgress; i++, t += mDotStep) {
        FillPoint *d = mDots[i];
        if (d->shown) {
            delete d->picture;
            d->picture = nullptr;
            d->shown = 0;
        }
    }
}

void Tile::RenderFill()
{
    if (mProgress >= 1.0f) {
        FreeDots();
        return;
    }
    // At zero no water has moved yet, and going on would remove the first dot, whose place is
    // progress 0.
    if (mProgress == 0.0f)
        return;
    RemovePassedDots();
}

// ---------------------------------------------------------------------------
// The kinds

EmptyTile::EmptyTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y)
    : Tile(size, owner, scale, x, y)
{
}

void EmptyTile::UpdateOpenDoors()
{
    OpenGates({});
}

StraightTile::StraightTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y)
    : Tile(size, owner, scale, x, y)
{
    mTilePicture = NewPicture("StraightTile", DEPTH_TILE);
    mEmpty[0] = NewPicture("StraightEmpty", DEPTH_EMPTY);
    CreateHighlight();
    SetCenterPosition(x, y);
    OpenGates({eGateRight, eGateLeft});
}

void StraightTile::UpdateOpenDoors()
{
    switch (mOrientation) {
    case eOrientation0:
    case eOrientation2:
        OpenGates({eGateRight, eGateLeft});
        break;
    case eOrientation1:
    case eOrientation3:
        OpenGates({eGateTop, eGateBottom});
        break;
    default:
        OpenGates({});
        break;
    }
}

bool StraightTile::SetInputGate(int gate)
{
    // A refused gate leaves the flow flags as they were; callers learn from false that the water
    // cannot enter.
    if (gate < 0 || gate >= eGateCount || !mGates[gate].open)
        return false;
    mGates[gate].input = 1;
    // The opposite gate, two steps round: right, 1, leads to left, 3, and left leads to (3 + 2) %
    // 4 = 1.
    mGates[(gate + 2) % 4].output = 1;
    return true;
}

void StraightTile::InitializeLocalWaterPath()
{
    if (mRouteReady)
        return;
    const int input = InputGate(), output = OutputGate();
    // The order matters: points are copied, mapped in path units, then placed on screen.
    // mRouteReady, set last, keeps later calls from repeating this.
    FreeDots();
    AppendTemplateDots(false);
    MapStraightRoute(input);
    CreateDots(EOrientation(output), DEPTH_DOT);
    FillPipe(0, "StraightFull", DEPTH_WATER);
    mRouteReady = 1;
}

SprinklerTile::SprinklerTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y)
    : StraightTile(size, owner, scale, x, y)
{
    // The base constructor has already made the straight tile's picture and highlight. The first
    // is replaced and the second dropped, with its pointer cleared because SetCenterPosition below
    // visits it; the empty pipe is kept.
    delete mTilePicture;
    delete mHighlight;
    mHighlight = nullptr;
    mTilePicture = NewPicture("SprinklerTile", DEPTH_TILE);
    SetCenterPosition(x, y);
}

void SprinklerTile::SetProgress(float progress)
{
    // reached once, also by a step that overshoots the full tile
    if (!mReached && progress >= 0.5f) {
        // mReached is a latch, so the message is raised once however often progress passes 0.5,
        // for example on a step from 0.4 to 0.55.
        mReached = 1;
        mPendingMessages |= eMessageSprinkler;
    }
    Tile::SetProgress(progress);
}

int SprinklerTile::GetMessageToDeliver()
{
    // Reading also clears, so each message is handed out once and a second call returns 0.
    const int m = mPendingMessages;
    mPendingMessages = 0;
    return m;
}

CornerTile::CornerTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y)
    : Tile(size, owner, scale, x, y)
{
    mTilePicture = NewPicture("CornerTile", DEPTH_TILE);
    mEmpty[0] = NewPicture("CornerEmpty", DEPTH_EMPTY);
    CreateHighlight();
    SetCenterPosition(x, y);
    OpenGates({eGateBottom, eGateLeft});
}

void CornerTile::UpdateOpenDoors()
{
    // Each orientation moves both gates one place clockwise, in step with the picture's angle.
    switch (mOrientation) {
    case eOrientation0:
        OpenGates({eGateBottom, eGateLeft});
        break;
    case eOrientation1:
        OpenGates({eGateTop, eGateLeft});
        break;
    case eOrientation2:
        OpenGates({eGateTop, eGateRight});
        break;
    case eOrientation3:
        OpenGates({eGateRight, eGateBottom});
        break;
    default:
        OpenGates({});
        break;
    }
}

bool CornerTile::SetInputGate(int gate)
{
    if (gate < 0 || gate >= eGateCount || !mGates[gate].open)
        return false;
    mGates[gate].input = 1;
    // A corner has exactly two open gates, so the one that is not the entry is the exit.
    for (int g = 0; g < eGateCount; g++)
        if (g != gate && mGates[g].open)
            mGates[g].output = 1;
    return true;
}

void CornerTile::InitializeLocalWaterPath()
{
    if (mRouteReady)
        return;
    const int input = InputGate(), output = OutputGate();
    FreeDots();
    // Centred, because MapCornerRoute turns the points about the origin.
    AppendTemplateDots(true);
    MapCornerRoute(input, output);
    CreateDots(EOrientation(output), DEPTH_DOT);
    FillPipe(0, "CornerFull", DEPTH_WATER);
    mRouteReady = 1;
}

TwoPipeTile::TwoPipeTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y)
    : Tile(size, owner, scale, x, y)
{
}

float TwoPipeTile::GetProgress() const
{
    // A pipe filled in either pass reports 1, whatever mProgress holds; while water is flowing the
    // real progress shows.
    return (mPassState == ePassFirstFull || mPassState == ePassFull) ? 1.0f : mProgress;
}

void TwoPipeTile::AdvancePass()
{
    // Water entering starts the next pass from zero. The increment relies on the enum placing each
    // flowing state right after the dry or full state it follows. A call while water is still
    // flowing, or after both passes, changes nothing.
    if (mPassState == ePassDry || mPassState == ePassFirstFull) {
        mPassState++;
        mProgress = 0.0f;
    }
}

void TwoPipeTile::RenderFill()
{
    // Dots are handled only while water flows. When the first pass ends, the dots are freed and
    // the state waits at ePassFirstFull until SetInputGate starts the second.
    if (mPassState != ePassFirst && mPassState != ePassSecond)
        return;
    if (mProgress >= 1.0f) {
        FreeDots();
        if (mPassState == ePassFirst) {
            mPassState = ePassFirstFull;
            mRouteReady = 0; // a second water builds a new route
        } else {
            mPassState = ePassFull;
        }
        return;
    }
    if (mProgress == 0.0f)
        return;
    RemovePassedDots();
}

CrossTile::CrossTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y)
    : TwoPipeTile(size, owner, scale, x, y)
{
    mTilePicture = NewPicture("CrossTile", DEPTH_TILE);
    // the horizontal pipe lies under the vertical one
    mEmpty[0] = NewPicture("StraightEmpty", DEPTH_EMPTY_UNDER);
    // The index is the branch number: 0 is the horizontal pipe and 1 the vertical one.
    // SetInputGate stores it in mBranch and FillPipe uses it.
    mEmpty[0]->SetAngle(0.0f);
    mEmpty[1] = NewPicture("StraightEmpty", DEPTH_EMPTY);
    mEmpty[1]->SetAngle(-kHalfPi);
    SetCenterPosition(x, y);
    OpenGates({eGateTop, eGateRight, eGateBottom, eGateLeft});
}

bool CrossTile::SetInputGate(int gate)
{
    // every gate is open: the water always crosses straight
    if (gate < 0 || gate >= eGateCount)
        return false;
    // The first water's flags must go before the second is recorded, since InputGate and
    // OutputGate return the lowest flagged gate and could pick the old one.
    ClearFlow();
    mGates[gate].input = 1;
    mGates[(gate + 2) % 4].output = 1;
    // Top and bottom belong to the vertical pipe, 1; left and right to the horizontal, 0. Entry at
    // the bottom thus leaves at the top through pipe 1.
    mBranch = (gate == eGateTop || gate == eGateBottom) ? 1 : 0;
    AdvancePass();
    return true;
}

void CrossTile::InitializeLocalWaterPath()
{
    if (mRouteReady)
        return;
    const int input = InputGate(), output = OutputGate();
    // No FreeDots is needed first: RenderFill empties the list when a pass ends, before it allows
    // a new route.
    AppendTemplateDots(false);
    MapStraightRoute(input);
    const bool under = mBranch == 0;
    CreateDots(EOrientation(output), under ? DEPTH_DOT_UNDER : DEPTH_DOT);
    if (mBranch == 0 || mBranch == 1)
        FillPipe(mBranch, "StraightFull", under ? DEPTH_WATER_UNDER : DEPTH_WATER);
    mRouteReady = 1;
}

DoubleCornerTile::DoubleCornerTile(zo_vector2d size, TilePlayground *owner, float scale, float x,
                                   float y)
    : TwoPipeTile(size, owner, scale, x, y)
{
    mTilePicture = NewPicture("DoubleCornerTile", DEPTH_TILE);
    mEmpty[0] = NewPicture("CornerEmpty", DEPTH_EMPTY);
    mEmpty[0]->SetAngle(0.0f);
    mEmpty[1] = NewPicture("CornerEmpty", DEPTH_EMPTY);
    // Half a turn from the first pipe, so the two corners cover all four gates: pipe 0 joins
    // bottom and left, pipe 1 top and right.
    mEmpty[1]->SetAngle(-kPi);
    CreateHighlight();
    SetCenterPosition(x, y);
    OpenGates({eGateTop, eGateRight, eGateBottom, eGateLeft});
}

void DoubleCornerTile::Rotate()
{
    // The pass state is tested rather than mProgress, which is zero again when a second pass
    // begins and would let a half-filled tile turn.
    if (mPassState != ePassDry)
        return;
    // Half a turn only swaps the two corners, so two orientations cover every layout and 1 -
    // mOrientation switches between them.
    if (mOrientation == eOrientation0 || mOrientation == eOrientation1)
        mOrientation = 1 - mOrientation;
    SetOrientation(EOrientation(mOrientation));
}

void DoubleCornerTile::SetOrientation(EOrientation orientation)
{
    mOrientation = orientation;
    // The gates need no update, as all four stay open in both orientations; only the pairing
    // changes, and SetInputGate looks that up.
    if (orientation != eOrientation0 && orientation != eOrientation1)
        return;
    const float a = orientation == eOrientation0 ? 0.0f : -kHalfPi;
    for (WEPicture *p : {mTilePicture, mEmpty[0], mFull[0]})
        if (p)
            p->SetAngle(a);
    for (WEPicture *p : {mEmpty[1], mFull[1]})
        if (p)
            p->SetAngle(a - kPi);
}

bool DoubleCornerTile::SetInputGate(int gate)
{
    // by orientation, then by entry gate: {output, branch}
    static const int routes[2][4][2] = {{{1, 1}, {0, 1}, {3, 0}, {2, 0}},
                                        {{3, 0}, {2, 1}, {1, 1}, {0, 0}}};
    ClearFlow();
    if (gate < 0 || gate >= eGateCount)
        return false;
    mGates[gate].input = 1;
    if (mOrientation != eOrientation0 && mOrientation != eOrientation1)
        return false;
    // In orientation 0, entry at the bottom, 2, reads {3, 0}: out at the left through pipe 0.
    // After a turn the same entry reads {1, 1}: out at the right through pipe 1.
    mGates[routes[mOrientation][gate][0]].output = 1;
    mBranch = routes[mOrientation][gate][1];
    AdvancePass();
    return true;
}

void DoubleCornerTile::InitializeLocalWaterPath()
{
    if (mRouteReady)
        return;
    const int input = InputGate(), output = OutputGate();
    AppendTemplateDots(true);
    MapCornerRoute(input, output);
    CreateDots(EOrientation(output), DEPTH_DOT);
    if (mBranch == 0 || mBranch == 1)
        FillPipe(mBranch, "CornerFull", DEPTH_WATER);
    mRouteReady = 1;
}

StartTile::StartTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y)
    : Tile(size, owner, scale, x, y)
{
    mTilePicture = NewPicture("StartTile", DEPTH_TILE);
    SetCenterPosition(x, y);
    // Counts as full from the start, so Rotate leaves it fixed. The gates stay closed until
    // SetOrientation reaches UpdateOpenDoors.
    mProgress = 1.0f;
}

void StartTile::UpdateOpenDoors()
{
    static const int outputs[4] = {eGateRight, eGateBottom, eGateLeft, eGateTop};
    const bool valid = mOrientation >= eOrientation0 && mOrientation <= eOrientation3;
    if (!valid)
        OpenGates({});
    else if (mOrientation % 2 == 0)
        OpenGates({eGateRight, eGateLeft});
    else
        OpenGates({eGateTop, eGateBottom});
    // The water begins here, so the output comes from the orientation and not from an input gate.
    // Orientation 1 opens top and bottom but sends the water out at the bottom only.
    for (int g = 0; g < eGateCount; g++)
        mGates[g].output = valid && outputs[mOrientation] == g ? 1 : 0;
}

FinishTile::FinishTile(zo_vector2d size, TilePlayground *owner, float scale, float x, float y)
    : Tile(size, owner, scale, x, y)
{
    mTilePicture = NewPicture("FinishTile", DEPTH_TILE);
    SetCenterPosition(x, y);
    mProgress = 1.0f;
}

void FinishTile::UpdateOpenDoors()
{
    // One gate per orientation, clockwise from the right: orientation 1 opens only the bottom, so
    // water arriving from another side is refused by SetInputGate.
    static const int opens[4] = {eGateRight, eGateBottom, eGateLeft, eGateTop};
    if (mOrientation >= eOrientation0 && mOrientation <= eOrientation3)
        OpenGates({opens[mOrientation]});
    else
        OpenGates({});
}

bool FinishTile::SetInputGate(int gate)
{
    if (gate < 0 || gate >= eGateCount || !mGates[gate].open)
        return false;
    // No output is set, because the route ends in this tile.
    mGates[gate].input = 1;
    return true;
}
