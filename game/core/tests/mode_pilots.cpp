// The autopilots of the played-through game: the screens' presses, the D-pad walker and
// the pilots of the mini-games, each reading only what its game shows the player.
#include "game/core/tests/mode_pilots.h"

#include <cmath>
#include <functional>
#include <string>

#include "framework/wg_button.h"
#include "framework/wg_cursor.h"
#include "framework/wg_utils.h"
#include "game/core/anchor.h"
#include "game/core/minigame.h"
#include "game/core/objectentity.h"
#include "game/minigames/butterfly/butterfly.h"
#include "game/minigames/butterfly/butterflynet.h"
#include "game/minigames/butterfly/minigamebutterfly.h"
#include "game/minigames/charactercreation/minigamecharactercreation.h"
#include "game/minigames/charactercreation/tests/cc_play.h"
#include "game/minigames/dowsingstick/tests/dowsing_run.h"
#include "game/minigames/fruitharvesting/fruitentities.h"
#include "game/minigames/fruitharvesting/minigamefruitharvesting.h"
#include "game/minigames/gardeninghose/hosetile.h"
#include "game/minigames/gardeninghose/minigamedizozeinghose.h"
#include "game/minigames/gardeninghose/tileplayground.h"
#include "game/minigames/kitchengarden/tests/kitchen_play.h"
#include "game/minigames/throwfight/aientity.h"
#include "game/minigames/throwfight/minigamethrowfight.h"
#include "game/minigames/throwfight/tests/throwfight_play.h"
#include "game/minigames/whackamole/minigamewhackamole.h"
#include "game/minigames/whackamole/molehole.h"
#include "platform/sdk/sdk_input.h"

namespace pilots
{

namespace
{

float gap(zo_vector2d a, zo_vector2d b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Player 0's pointer as its centre point, the same point aimCentre steers, so distances and hit
// tests made from it agree with the aim.
zo_vector2d cursorCentre()
{
    return WGCursor::getinstance()->GetCenteredPosition(0);
}

// A held for two frames from `pressedAt`.
uint32_t pressFrom(int32_t pressedAt, int32_t f)
{
    // A difference of 0 or 1 gives A, anything later lets go. The pilots start their press time at
    // -100, so frame 0 sees a difference of 100 and presses nothing. The press time must not lie
    // ahead of f, since a negative difference would count as held too.
    return f - pressedAt < 2 ? uint32_t(SDK_REMOTE_A) : 0u;
}

} // namespace

Remote screenPresses(int32_t frame)
{
    // A is down on frames 0, 1, 40, 41 and so on. The 38 frames let go in between make each hold a
    // new press.
    return Remote{kLeafX, kLeafY, (frame % 40) < 2 ? uint32_t(SDK_REMOTE_A) : 0u};
}

Remote aimCentre(zo_vector2d p, uint32_t held)
{
    // A Remote carries the cursor's corner, not its centre, so half the cursor's size comes off: a
    // cursor 32 wide aimed at x = 100 is placed at x = 84.
    const zo_vector2d size = WGCursor::getinstance()->GetDimension(0);
    return Remote{p.x - size.x / 2.0f, p.y - size.y / 2.0f, held};
}

// ---- walking ----

uint32_t padToward(float dx, float dz)
{
    uint32_t held = 0;
    // The two axes are judged apart, so both may be held for a diagonal. Exactly 8 units away
    // already counts as reached, which stops the avatar from swinging back and forth over the
    // target.
    if (dx > 8.0f)
        held |= SDK_REMOTE_RIGHT;
    else if (dx < -8.0f)
        held |= SDK_REMOTE_LEFT;
    if (dz > 8.0f)
        held |= SDK_REMOTE_UP;
    else if (dz < -8.0f)
        held |= SDK_REMOTE_DOWN;
    return held;
}

// Arrival is tested first, so it also cuts a side step short. A side step under way comes next,
// then the stuck check, and only when none of these answers does the avatar head straight for the
// target. The frame number has to keep rising between calls, because the timers are stored as
// frame numbers.
uint32_t Walker::toward(const zo_vector3d &at, const zo_vector3d &target, float near, int32_t frame)
{
    const float dx = target.x - at.x, dz = target.z - at.z;
    if (std::hypot(dx, dz) <= near)
        return 0;
    // The direction chosen when the avatar got stuck is kept for the whole step. Working it out
    // again from dx and dz here would steer back into the obstacle.
    if (frame < mSideUntil)
        return mSide;
    // Movement is measured between samples at least 20 frames apart, as |dx| + |dz|. No sample is
    // taken during a side step, so the first check after one compares with the place where the
    // step began; if that step moved the avatar less than 5 units, the other side is tried at
    // once.
    if (frame - mCheckedAt >= 20) {
        const float moved = std::fabs(at.x - mLast.x) + std::fabs(at.z - mLast.z);
        mLast = at;
        mCheckedAt = frame;
        if (moved < 5.0f) {
            // something in the way: step across the way, one side then the other
            const bool alongX = std::fabs(dx) > std::fabs(dz);
            // An even count picks up or right, an odd one down or left, so repeated blocks
            // alternate sides.
            const bool first = (mStuckCount++ % 2) == 0;
            mSide = alongX ? (first ? SDK_REMOTE_UP : SDK_REMOTE_DOWN)
                           : (first ? SDK_REMOTE_RIGHT : SDK_REMOTE_LEFT);
            // The count has already gone up here, so the steps last 40, 50, 60 and then 30 frames
            // before the cycle repeats. Neighbouring steps go opposite ways, and their unequal
            // lengths keep them from simply cancelling out.
            mSideUntil = frame + 30 + 10 * (mStuckCount % 4);
            return mSide;
        }
    }
    return padToward(dx, dz);
}

// ---- whack-a-mole ----

Remote MolePilot::frame(MiniGameWhackAMole *g, int32_t f)
{
    if (g->mGameState != MiniGameWhackAMole::eStatePlay)
        return screenPresses(f);
    // Takes -1 for "no hole" as well as an index, so the current target can be tested without a
    // check beforehand.
    auto hittable = [g](int h) {
        MoleHole *hole = h >= 0 ? g->mHoles[h] : nullptr;
        return hole && hole->IsMoleActive() && !hole->IsMoleHit() &&
               hole->GetMoleType() != Mole::eCute;
    };
    const zo_vector2d c = cursorCentre();
    // Reached one and two frames after a hit was started: A is still held on the first and up on
    // the second. The aim stays on the hole even if the mole has gone meanwhile, so the press is
    // not dragged elsewhere.
    if (f - mPressedAt < 3) // the press and one frame let go
        return aimCentre(mHole >= 0 ? g->mHoleScreenPoints[mHole] : c, pressFrom(mPressedAt, f));
    // The target is kept while it can still be hit. Choosing again each frame could make the
    // cursor waver between two moles at similar distances.
    if (!hittable(mHole)) {
        mHole = -1;
        float best = 0.0f;
        for (int h = 0; h < MiniGameWhackAMole::kHoleCount; h++) {
            if (!hittable(h))
                continue;
            // the black mole first (worth more, out for less), then the nearest
            const float d = gap(g->mHoleScreenPoints[h], c) -
                            (g->mHoles[h]->GetMoleType() == Mole::eNinja ? 100.0f : 0.0f);
            // The 100 units are a head start, not an absolute priority: a ninja mole 150 away
            // scores 50 and beats a common one at 60, but loses to one at 40.
            if (mHole < 0 || d < best) {
                mHole = h;
                best = d;
            }
        }
    }
    if (mHole < 0)
        return aimCentre(c, 0);
    // The test uses where the cursor is now, not where this frame sends it. Setting the press time
    // before the return makes pressFrom hold A from this very frame.
    if (g->InHitBox(mHole, c))
        mPressedAt = f;
    return aimCentre(g->mHoleScreenPoints[mHole], pressFrom(mPressedAt, f));
}

// ---- butterflies ----

Remote ButterflyPilot::frame(MiniGameButterfly *g, int32_t f)
{
    if (g->mGameState != MiniGameButterfly::eStatePlay)
        return screenPresses(f);
    // the catch counts when A is let go: held one frame, let go the next
    if (f - mPressedAt < 3)
        return aimCentre(mAim, f == mPressedAt ? uint32_t(SDK_REMOTE_A) : 0u);
    const zo_vector2d c = cursorCentre();
    // Pooled and special butterflies are gathered in one list so that the same choice covers both.
    // Indices outside the pool and empty slots are left out.
    std::vector<Butterfly *> candidates;
    for (int index : g->mActive)
        if (index >= 0 && index < MiniGameButterfly::kPoolSize && g->mPool[index])
            candidates.push_back(g->mPool[index]);
    if (g->mSpecialButterfly)
        candidates.push_back(g->mSpecialButterfly);
    Butterfly *target = nullptr;
    for (Butterfly *b : candidates) {
        // One that is off screen, still flying in or already caught is no target, however many
        // points it is worth.
        if (!b->mOnScreen || b->mState == Butterfly::eFlyingIn || b->mState == Butterfly::eCaught)
            continue;
        if (!target || b->mPoints > target->mPoints ||
            (b->mPoints == target->mPoints &&
             gap(b->mScreenPosition, c) < gap(target->mScreenPosition, c)))
            target = b;
    }
    if (!target)
        return aimCentre(c, 0);
    // The target is chosen afresh each frame, so the aim follows its movement. The aim is stored
    // because the frames after a press return to it without choosing again.
    mAim = target->mScreenPosition;
    const bool netBack = g->mNets[0] && !g->mNets[0]->mBusy;
    // Without a free net the pilot goes on following but does not press, so it is already in place
    // when the net comes back.
    if (netBack && g->CanBeCaught(*target, 0)) {
        mPressedAt = f;
        return aimCentre(mAim, SDK_REMOTE_A);
    }
    return aimCentre(mAim, 0);
}

// ---- the gardening hose ----

namespace
{

// Both tables are indexed by side: 0 goes one row up, 1 one column right, 2 one row down, 3 one
// column left. Opposite sides differ by two, which every (side + 2) % 4 below relies on, so the
// Tile gate values must keep this order.
const int kRowStep[4] = {-1, 0, 1, 0};
const int kColumnStep[4] = {0, 1, 0, -1};

// The side the water leaves by when it comes in at `in`, or -1: the tile kinds' rules.
int exitOf(int type, int orientation, int in)
{
    switch (type) {
    case Tile::eStraight:
    case Tile::eSprinkler: {
        const bool across = orientation % 2 == 0; // left and right open
        const bool open = across ? (in == Tile::eGateLeft || in == Tile::eGateRight)
                                 : (in == Tile::eGateTop || in == Tile::eGateBottom);
        // Water leaves a straight pipe by the opposite side: in at 3 (left) gives (3 + 2) % 4 = 1
        // (right). A closed side gives -1.
        return open ? (in + 2) % 4 : -1;
    }
    case Tile::eCorner: {
        // Each row holds the two open sides for one turn. The pipe runs both ways, so coming in by
        // either side leads out by the other.
        static const int gates[4][2] = {{Tile::eGateBottom, Tile::eGateLeft},
                                        {Tile::eGateTop, Tile::eGateLeft},
                                        {Tile::eGateTop, Tile::eGateRight},
                                        {Tile::eGateRight, Tile::eGateBottom}};
        const int *g = gates[orientation & 3];
        return in == g[0] ? g[1] : (in == g[1] ? g[0] : -1);
    }
    case Tile::eCross:
        return (in + 2) % 4;
    case Tile::eDoubleCorner: {
        // Two separate pipes, written as the exit for each entry side: turn 0 joins 0 with 1 and 2
        // with 3, turn 1 joins 0 with 3 and 1 with 2.
        static const int routes[2][4] = {{1, 0, 3, 2}, {3, 2, 1, 0}};
        return orientation == 0 || orientation == 1 ? routes[orientation][in] : -1;
    }
    default:
        return -1;
    }
}

// The turns a kind can be given by clicks.
std::vector<int> turnsOf(int type, int current)
{
    // The present turn comes first, so the search tries a tile as it stands before asking for
    // clicks. A straight pipe has just two turns worth trying, as half a turn opens the same
    // sides. Kinds that fall to the default, sprinkler and cross among them, are used only as they
    // lie.
    switch (type) {
    case Tile::eStraight:
        return {current & 1, (current + 1) & 1};
    case Tile::eCorner:
        return {current & 3, (current + 1) & 3, (current + 2) & 3, (current + 3) & 3};
    case Tile::eDoubleCorner:
        return {current, 1 - current};
    default:
        return {current};
    }
}

} // namespace

// Copies the playground into flat arrays, then follows the water from the start tile, trying the
// turns of each tile and backing out of dead ends. The tiles themselves are not touched. The first
// route found is returned, which need not be the shortest or the one with the fewest clicks.
std::vector<HosePilot::Step> HosePilot::Solve(MiniGameDizozeingHose *g)
{
    TilePlayground *pg = g->mPlaygrounds[0];
    if (!pg)
        return {};
    const int rows = pg->GetRows(), columns = pg->GetColumns();
    // Cells are stored at r * columns + c. A place without a tile stays eEmpty, for which exitOf
    // returns -1, so the water cannot cross it.
    std::vector<int> type(size_t(rows * columns), Tile::eEmpty), turn(type.size(), 0);
    int startRow = -1, startColumn = -1;
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++)
            if (Tile *t = pg->GetTile(r, c)) {
                type[size_t(r * columns + c)] = t->GetType();
                turn[size_t(r * columns + c)] = t->mOrientation;
                if (t->GetType() == Tile::eStart) {
                    startRow = r;
                    startColumn = c;
                }
            }
    if (startRow < 0)
        return {};
    static const int startExit[4] = {Tile::eGateRight, Tile::eGateBottom, Tile::eGateLeft,
                                     Tile::eGateTop};
    // chosen holds the turn the current path has settled for a tile, -1 while it is still free;
    // passes counts how often the path runs through it.
    std::vector<int> chosen(type.size(), -1), passes(type.size(), 0);
    std::vector<Step> route;
    // Limits the number of search steps. Once it is spent, each further call fails at once, so the
    // search unwinds and Solve returns an empty route instead of running on.
    long budget = 2000000;
    // the water enters (r, c) by side `in`; true once it reaches the finish's open side
    std::function<bool(int, int, int)> enter = [&](int r, int c, int in) -> bool {
        if (--budget < 0 || r < 0 || c < 0 || r >= rows || c >= columns)
            return false;
        const size_t i = size_t(r * columns + c);
        const int kind = type[i];
        if (kind == Tile::eFinish) {
            static const int opens[4] = {Tile::eGateRight, Tile::eGateBottom, Tile::eGateLeft,
                                         Tile::eGateTop};
            // The side the water comes in by must be the finish's open side: a finish with turn 0
            // opens to the right, so it is reached from the tile on its right.
            return turn[i] >= 0 && turn[i] <= 3 && opens[turn[i]] == in;
        }
        // a cross or a double corner may be passed twice (by its other pipe), others once
        const bool twice = kind == Tile::eCross || kind == Tile::eDoubleCorner;
        if (passes[i] >= (twice ? 2 : 1))
            return false;
        // On a second pass the turn fixed by the first is the only option, since one tile cannot
        // lie two ways at once.
        std::vector<int> options =
            chosen[i] >= 0 ? std::vector<int>{chosen[i]} : turnsOf(kind, turn[i]);
        for (int o : options) {
            const int out = exitOf(kind, o, in);
            if (out < 0)
                continue;
            // Saved so that backing out restores what was there before: -1 after a first pass, but
            // the settled turn after a second, which the earlier part of the route still depends
            // on.
            const int keep = chosen[i];
            chosen[i] = o;
            passes[i]++;
            route.push_back(Step{r, c, o});
            // The side left by becomes the opposite side of the neighbour: out by 1 (right) enters
            // the next column by 3 (left).
            if (enter(r + kRowStep[out], c + kColumnStep[out], (out + 2) % 4))
                return true;
            // Undoes the step in full before the next turn is tried, so a failed branch leaves no
            // trace in the route, the counts or the turns.
            route.pop_back();
            passes[i]--;
            chosen[i] = keep;
        }
        return false;
    };
    const int out = startExit[turn[size_t(startRow * columns + startColumn)] & 3];
    if (!enter(startRow + kRowStep[out], startColumn + kColumnStep[out], (out + 2) % 4))
        return {};
    return route;
}

Remote HosePilot::frame(MiniGameDizozeingHose *g, int32_t f)
{
    if (g->mGameState != MiniGameDizozeingHose::eStatePlay)
        return screenPresses(f);
    if (g->mPlayerState[0] != MiniGameDizozeingHose::ePlayerBuilding)
        return Remote{kLeafX, kLeafY, 0};
    // Solved once per pilot, on the first building frame, and not tried again even when the result
    // is empty. With an empty route the loop below is skipped and the pilot goes to the Complete
    // button.
    if (!mSolved) {
        mSolved = true;
        mRoute = Solve(g);
    }
    const zo_vector2d cursor = WGCursor::getinstance()->GetPosition(0);
    // Holds the pointer where it is until the click has taken effect. Judging the tile earlier
    // could see the old turn and click once too often.
    if (f - mPressedAt < 4) // the click and two frames for the turn to show
        return Remote{cursor.x, cursor.y, pressFrom(mPressedAt, f)};
    TilePlayground *pg = g->mPlaygrounds[0];
    while (mStep < mRoute.size()) {
        const Step &s = mRoute[mStep];
        Tile *t = pg ? pg->GetTile(s.row, s.column) : nullptr;
        if (!t)
            break;
        // turned far enough once both ends of its pipe on the route are open
        bool matches = true;
        // Compares the exits for all four entry sides instead of the orientation numbers: a
        // straight pipe at turn 2 carries water just as at turn 0 and needs no click.
        for (int in = 0; in < 4; in++)
            matches = matches && exitOf(t->GetType(), t->mOrientation, in) ==
                                     exitOf(t->GetType(), s.orientation, in);
        if (matches) {
            // Goes on to the next tile within the same frame, so tiles that already lie right cost
            // no time. A tile the route crosses twice has the same turn in both steps and passes
            // at once the second time.
            mStep++;
            continue;
        }
        const zo_vector2d centre(t->mPosition.x + t->mHalfSize.x, t->mPosition.y + t->mHalfSize.y);
        // One click per visit; after the wait the tile is compared again, so the number of clicks
        // needed is never worked out beforehand.
        if (t->IsCursorOver(cursor))
            mPressedAt = f;
        return Remote{centre.x, centre.y, pressFrom(mPressedAt, f)};
    }
    WGButton *complete = g->mCompleteButtons[0];
    if (!complete)
        return Remote{};
    const zo_vector2d centre(complete->GetX() + complete->GetWidth() / 2.0f,
                             complete->GetY() + complete->GetHeight() / 2.0f);
    // The press waits for the button to be enabled as well as under the cursor. Until then the
    // pointer just rests on its centre.
    if (complete->IsEnabled() && complete->IsUnderCursor(0))
        mPressedAt = f;
    return Remote{centre.x, centre.y, pressFrom(mPressedAt, f)};
}

// ---- the throw fights ----

Remote ThrowPilot::frame(MiniGameThrowFight *g, int32_t f)
{
    if (g->mGameState != MiniGameThrowFight::eStatePlay || g->PlayerCount() < 1)
        return screenPresses(f);
    MiniGameThrowFight::sPlayer &p = g->Player(0);
    // Comes before the empty-hand check, so ducking does not begin until the press has been held
    // and let go.
    if (f - mPressedAt < 3)
        return aimCentre(mAim, pressFrom(mPressedAt, f));
    if (p.mHand.empty() && !p.mFrenzy)
        return aimCentre(mAim, SDK_REMOTE_B); // ducked: a new projectile comes to hand
    // A rectangle without width is refused as well, because its middle would give no usable place
    // to aim at.
    auto standing = [g](int i) {
        AIEntity *o = i >= 0 && i < MiniGameThrowFight::kMaxOpponents ? g->mOpponents[i] : nullptr;
        return o && (o->mState == AIEntity::eStanding || o->mState == AIEntity::eThrowing) &&
               o->mBottomRight.x > o->mTopLeft.x;
    };
    // Stays with one opponent until it no longer stands, then takes the lowest index that does.
    if (!standing(mTarget)) {
        mTarget = -1;
        for (int i = 0; i < MiniGameThrowFight::kMaxOpponents; i++)
            if (standing(i)) {
                mTarget = i;
                break;
            }
    }
    if (mTarget < 0)
        return aimCentre(mAim, 0);
    AIEntity *o = g->mOpponents[mTarget];
    // Worked out each frame from the current rectangle, so the aim follows a moving opponent. With
    // nobody standing, the last aim is kept.
    mAim = zo_vector2d((o->mTopLeft.x + o->mBottomRight.x) / 2.0f,
                       (o->mTopLeft.y + o->mBottomRight.y) / 2.0f);
    if (throwfighttest::onTarget(o, 0))
        mPressedAt = f;
    return aimCentre(mAim, pressFrom(mPressedAt, f));
}

// ---- snowman and scarecrow ----

Remote FigurePilot::frame(MiniGameCharacterCreation *g, int32_t f)
{
    if (g->mGameState != MiniGame::eStatePlay) {
        // While the end state is still panning, mStep is left alone. Any other state outside play,
        // once the figure was begun, moves it to 3, which from then on just presses through
        // screens.
        const bool panning = g->mGameState == MiniGame::eStateEnd &&
                             g->mStep == MiniGameCharacterCreation::eStepPanning;
        if (mStep > 0 && !panning)
            mStep = 3; // past play: the end prompt and the score screen
        return screenPresses(f);
    }
    const std::vector<VectorObject> &items = g->GetExample().GetItems();
    switch (mStep) {
    case 0: // to the next item's zone
        if (mItem >= items.size()) {
            mStep = 2;
            mAt = f;
            break;
        }
        cctest::itemZone(g, items[mItem], &mTarget);
        mHeld = 0;
        mStep = 1;
        mAt = f;
        break;
    case 1: // rest on the zone, take the item (A held), carry it to its anchor
        // The 20 frames let the cursor settle on the zone before A goes down. The test is for that
        // exact frame, so the pilot has to be called on each frame; were it skipped, A would never
        // be held and the item would be given up at the time limit below.
        if (f == mAt + 20)
            mHeld = SDK_REMOTE_A;
        // The target switches from the zone to the anchor once an item is really in hand, and is
        // looked up again each frame while A stays held.
        if (f >= mAt + 22 && mHeld && g->mCarried[0]) {
            cctest::itemAnchor(g, 0, items[mItem], &mTarget);
            // let go once it snapped to its own anchor, not to one passed on the way
            const Anchor *on = g->mCarried[0]->mSnapped ? g->mCarried[0]->mSnappedAnchor : nullptr;
            if (on &&
                std::string(on->mName.getstrbuffer()) == items[mItem].anchorName.getstrbuffer() &&
                f >= mAt + 30) {
                mHeld = 0;
                mItem++;
                mStep = 0;
            }
        }
        if (f > mAt + 150) { // never taken or never snapped: on to the next item
            mHeld = 0;
            mItem++;
            mStep = 0;
        }
        break;
    case 2: { // Complete
        mTarget = cctest::completeButton(0);
        // Counted from the moment the items ran out: A is down on frames 20 and 21, then 60 and
        // 61. The first 20 frames give the pointer time to reach the button, and later presses
        // repeat in case one did not count.
        mHeld = (f - mAt) % 40 >= 20 && (f - mAt) % 40 < 22 ? SDK_REMOTE_A : 0;
        break;
    }
    default:
        return screenPresses(f);
    }
    return Remote{mTarget.x, mTarget.y, mHeld};
}

// ---- fruit harvesting ----

Remote FruitPilot::frame(MiniGameFruitHarvesting *g, int32_t f)
{
    if (g->mGameState != MiniGameFruitHarvesting::eStatePlay)
        return screenPresses(f);
    FruitHarvestingBasket *basket = g->mBaskets[0];
    if (!basket || !g->mCharacters[0])
        return Remote{};
    const float at = basket->mPosition.x;
    // the fruit nearest its fall: falling before shaking before hanging, the lowest first
    FruitHarvestingFruit *next = nullptr;
    // A smaller rank is more urgent: 0 falling, 1 animating, 2 any other state. Height decides
    // only between equal ranks.
    auto rank = [](const FruitHarvestingFruit *x) {
        return x->mState == FruitHarvestingFruit::eFalling
                   ? 0
                   : (x->mState == FruitHarvestingFruit::eAnimating ? 1 : 2);
    };
    for (FruitHarvestingFruit *x : g->mFruits) {
        // Skips fruit not yet in play, rotten fruit, and falling fruit that has already bounced.
        if (!x->SequenceActivated() || x->mKind == FruitHarvestingFruit::eInfested ||
            (x->mState == FruitHarvestingFruit::eFalling && x->mBounced))
            continue;
        if (!next || rank(x) < rank(next) ||
            (rank(x) == rank(next) && x->mPosition.y < next->mPosition.y))
            next = x;
    }
    // With no fruit to go for, the target is the basket's own place, so dx is 0 and no button is
    // held.
    float target = at;
    if (next)
        target = next->mPosition.x;
    // a rotten fruit about to land in the basket: step out from under it
    for (FruitHarvestingFruit *x : g->mFruits)
        if (x->mKind == FruitHarvestingFruit::eInfested &&
            x->mState == FruitHarvestingFruit::eFalling && !x->mBounced &&
            std::fabs(x->mPosition.x - at) < 30.0f && std::fabs(target - x->mPosition.x) < 30.0f)
            target = x->mPosition.x + (at >= x->mPosition.x ? 40.0f : -40.0f);
    const float dx = target - at;
    uint32_t held = 0;
    // The 3 units of slack keep the gardener from stepping left and right around the target.
    if (dx > 3.0f)
        held = SDK_REMOTE_RIGHT;
    else if (dx < -3.0f)
        held = SDK_REMOTE_LEFT;
    return Remote{kLeafX, kLeafY, held};
}

// ---- the running mode's pilot ----

struct ModePilots::Impl {
    // Kept to notice a change of mode; the pilots get the mode passed in on each call.
    MiniGame *mode = nullptr;
    MolePilot mole;
    ButterflyPilot butterfly;
    HosePilot hose;
    ThrowPilot fight;
    FigurePilot figure;
    FruitPilot fruit;
    dowsingtest::Pilot dowsing;
    kitchentest::Pilot kitchen;
};

ModePilots::ModePilots() : mImpl(new Impl) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
ModePilots::~ModePilots() = default;

Remote ModePilots::frame(MiniGame *mode, int32_t f)
{
    // A different mode, null included, throws away all pilots together, so press times, targets
    // and a solved hose route from one game cannot leak into the next.
    if (mode != mImpl->mode) {
        MiniGame *now = mode;
        mImpl.reset(new Impl);
        mImpl->mode = now;
    }
    if (auto *g = dynamic_cast<MiniGameWhackAMole *>(mode))
        return mImpl->mole.frame(g, f);
    if (auto *g = dynamic_cast<MiniGameButterfly *>(mode))
        return mImpl->butterfly.frame(g, f);
    if (auto *g = dynamic_cast<MiniGameDizozeingHose *>(mode))
        return mImpl->hose.frame(g, f);
    if (auto *g = dynamic_cast<MiniGameThrowFight *>(mode))
        return mImpl->fight.frame(g, f);
    if (auto *g = dynamic_cast<MiniGameCharacterCreation *>(mode))
        return mImpl->figure.frame(g, f);
    if (auto *g = dynamic_cast<MiniGameFruitHarvesting *>(mode))
        return mImpl->fruit.frame(g, f);
    if (auto *g = dynamic_cast<MiniGameDowsingStick *>(mode))
        return Remote{kLeafX, kLeafY, mImpl->dowsing.buttons(g, 0, f)};
    if (auto *g = dynamic_cast<MiniGameKitchenDizoze *>(mode)) {
        mImpl->kitchen.oneCombo = false;
        return Remote{kLeafX, kLeafY, mImpl->kitchen.buttons(g, f)};
    }
    // A null mode ends up here too, since dynamic_cast of null gives null, as does a mode without
    // a pilot of its own.
    return screenPresses(f);
}

} // namespace pilots
