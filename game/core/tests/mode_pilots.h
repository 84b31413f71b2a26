// Autopilots of the game played through the harness: each drives remote 0 frame by frame
// from what the running game shows, pressing through a mode's screens and playing the
// mode by its rules (no score or state is written). ModePilots picks the pilot of the
// running mini-game; Walker steers an avatar with the D-pad.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/wg_vector.h"

class MiniGame;
class MiniGameWhackAMole;
class MiniGameButterfly;
class MiniGameDizozeingHose;
class MiniGameThrowFight;
class MiniGameCharacterCreation;
class MiniGameFruitHarvesting;

namespace pilots
{

// Remote 0 for one frame: the pointer (screen units, 256 across and down) and the
// buttons held (SDK_REMOTE_* bits).
struct Remote {
    float x = 128.0f;
    float y = 128.0f;
    uint32_t held = 0;
};

// The in-game screens' lower-right leaf ("Play", "Continue") with A held two frames in
// every forty: what passes the instructions, the end prompt and the score screen.
Remote screenPresses(int32_t frame);

// The pointer that puts the cursor's centre on p.
Remote aimCentre(zo_vector2d p, uint32_t held);

// The D-pad buttons that head over the ground by (dx, dz) (x right, z up the pad): none
// along an axis already within 8 units.
uint32_t padToward(float dx, float dz);

// D-pad steering over the ground (x right, z up the pad): straight at the target, a
// half-second step across the way when the avatar has not moved for twenty frames.
class Walker
{
public:
    // The buttons that bring `at` within `near` of `target` (none once there).
    uint32_t toward(const zo_vector3d &at, const zo_vector3d &target, float near, int32_t frame);

private:
    zo_vector3d mLast;
    int32_t mCheckedAt = 0;
    int32_t mSideUntil = 0;
    uint32_t mSide = 0;
    int32_t mStuckCount = 0;
};

// Whack-a-mole: the active mole nearest the cursor that is not the pink one, the cursor's
// centre on its hole, A once the centre is inside the hole's hit box.
class MolePilot
{
public:
    Remote frame(MiniGameWhackAMole *g, int32_t f);

private:
    int mHole = -1;
    int32_t mPressedAt = -100;
};

// Butterfly catching: the catchable butterfly worth most (the nearest among equals)
// followed with the cursor's centre, A let go once it is inside the catch box and the
// net is back.
class ButterflyPilot
{
public:
    Remote frame(MiniGameButterfly *g, int32_t f);

private:
    int32_t mPressedAt = -100;
    zo_vector2d mAim;
};

// The gardening hose: a route from the start tile to the finish worked out from the
// tiles' kinds and turns (a depth-first search), each tile on it turned by clicks until
// its open sides match, then Complete.
class HosePilot
{
public:
    Remote frame(MiniGameDizozeingHose *g, int32_t f);

    // One tile of the route and the turn it needs (its open sides are what count).
    struct Step {
        int row, column, orientation;
    };
    // The route for the playground of player 0; empty when none was found.
    static std::vector<Step> Solve(MiniGameDizozeingHose *g);

private:
    bool mSolved = false;
    std::vector<Step> mRoute;
    size_t mStep = 0;
    int32_t mPressedAt = -100;
};

// The throw fights: ducked (B held) until a projectile is in the hand, then up with the
// cursor's centre on a standing opponent, A once it is inside the opponent's rectangle.
class ThrowPilot
{
public:
    Remote frame(MiniGameThrowFight *g, int32_t f);

private:
    int mTarget = -1;
    int32_t mPressedAt = -100;
    zo_vector2d mAim;
};

// Snowman making and scarecrow crafting: each item of the example taken from its picking
// zone (A held) and carried to its anchor, let go once it snapped; then Complete.
class FigurePilot
{
public:
    Remote frame(MiniGameCharacterCreation *g, int32_t f);

private:
    int mStep = 0;
    size_t mItem = 0;
    int32_t mAt = 0;
    uint32_t mHeld = 0;
    zo_vector2d mTarget;
};

// Fruit harvesting: the gardener walked so that the basket stands under the next good
// fruit to come down (the nearest falling one first), away from a rotten one.
class FruitPilot
{
public:
    Remote frame(MiniGameFruitHarvesting *g, int32_t f);
};

// The pilot of whichever mini-game runs, made afresh for each new mode object.
class ModePilots
{
public:
    ModePilots();
    ~ModePilots();
    Remote frame(MiniGame *mode, int32_t f);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace pilots
