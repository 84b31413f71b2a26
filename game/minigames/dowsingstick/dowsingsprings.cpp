// The dowsing stick's play: each player's hidden springs and the rules that place them,
// the proximity levels that drive the stick icon, walking, digging with A or B, the
// ring of holes left in the ground, and the animation callbacks that turn a good dig
// into a found spring.
#include <cstring>

#include "engine/classes/zo_base.h"
#include "engine/classes/zo_driver.h"
#include "framework/we_input.h"
#include "framework/wg_input.h"
#include "framework/wg_minigame.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/dizozegame.h"
#include "game/core/entity.h"
#include "game/minigames/dowsingstick/minigamedowsingstick.h"

namespace
{

// Runs the dowsing play from hidden spring to counted find. Springs are created first and then
// located in index order, since each is measured against the one before it. The range update
// stores the avatar's distance to the current spring; the input step reads that value to decide a
// dig's outcome, marks the player busy and leaves a hole. From there the animation callbacks take
// over: the end of the dig picks win or fail, and the end of that result frees the player and
// moves on to the next spring. The per-player data and the hole ring are the state they share.
const char kInvalidPlayer[] = "MiniGameDowsingStick::CreateOneHiddenSpot : Invalid player number!";
// collision kinds of the level: the ground, and the obstacles springs and digs avoid
const int32_t kObstacleKind = 4;
// Reach of the ground probe to either side of the given height, so a probe spans 2000 units in y.
const float kGroundReach = 1000.0f;

void playSound(const char *name)
{
    WGSoundManager::getinstance()->PlaySound(name, 0, 0, 1.0f, 0, nullptr, 0.0f);
}

float distance(const zo_vector3d &a, const zo_vector3d &b)
{
    return zo_vector3d(a.x - b.x, a.y - b.y, a.z - b.z).Length();
}

// A null entity yields a default vector instead of a crash, so distances to a missing spring or
// avatar are measured from there.
zo_vector3d positionOf(const WGEntity *entity)
{
    return entity ? entity->mPosition : zo_vector3d();
}

bool validPlayer(PlayerIds::ePlayerId player)
{
    return player == PlayerIds::ePlayer1 || player == PlayerIds::ePlayer2;
}

// Fires on the press only, so holding the button does not dig again.
bool pressed(int remote, int button)
{
    return DizozeGame::GetControllerInput(remote, button, WEInputDevice::ButtonState::JustPressed);
}

} // namespace

// Probes a vertical line through the point. Callers use out only when this returns true.
bool MiniGameDowsingStick::GroundAt(float x, float y, float z, zo_vector3d &out)
{
    return WGUtils::FindGround(zo_vector3d(x, y - kGroundReach, z),
                               zo_vector3d(x, y + kGroundReach, z), out);
}

// Tests a sphere of radius mMinDistanceFromObstacle, which keeps a margin around obstacles. The
// contact point and normal are required outputs and go unused. Without a base there is no hit, so
// the rule lets every place pass.
bool MiniGameDowsingStick::HitsObstacle(const zo_vector3d &p) const
{
    zo_base *base = g_pMiniGame ? g_pMiniGame->mBase : nullptr;
    if (!base)
        return false;
    float ex, ey, ez, nx, ny, nz;
    return base->testcol3dsphere(kObstacleKind, p.x, p.y, p.z, mMinDistanceFromObstacle, &ex, &ey,
                                 &ez, &nx, &ny, &nz, 1) != 0;
}

// Reads the entity's position, not the stored spot, so moving the spring entity changes the
// measured distance at once. An index outside the list gives a default vector.
zo_vector3d MiniGameDowsingStick::CurrentSpringPosition(PlayerIds::ePlayerId player) const
{
    const PlayerData &p = mPlayers[player];
    if (p.currentSpring < 0 || p.currentSpring >= int32_t(p.springs.size()))
        return zo_vector3d();
    return positionOf(p.springs[size_t(p.currentSpring)].spring);
}

// Steps kDigReach against mBack and snaps the result to the ground, or keeps the raw point where
// no ground is found.
zo_vector3d MiniGameDowsingStick::DigPointOf(const Character *character) const
{
    const zo_vector3d at = character->mPosition;
    const zo_vector3d q(at.x - kDigReach * character->mBack.x,
                        at.y - kDigReach * character->mBack.y,
                        at.z - kDigReach * character->mBack.z);
    zo_vector3d ground;
    return GroundAt(q.x, q.y, q.z, ground) ? ground : q;
}

void MiniGameDowsingStick::CreateOneHiddenSpot(PlayerIds::ePlayerId player)
{
    if (!g_pMiniGame || !g_pMiniGame->mBase)
        return;
    if (!validPlayer(player)) {
        zo_driver::messagebox(kInvalidPlayer);
        return;
    }
    PlayerData &p = mPlayers[player];
    HiddenSpot spot;
    // Taken before the push, so it equals the slot the spot is about to get: the third spring gets
    // 2.
    spot.index = uint8_t(p.springs.size());
    spot.player = player;
    spot.spring = Entity::Create(kSpringModel, nullptr, -1);
    if (spot.spring) {
        spot.spring->SetEndAnimCallback("splash", EndWaterSpringSplashAnimationCallback, this);
        spot.spring->SetEndAnimCallback("idle", EndWaterSpringIdleAnimationCallback, this);
    }
    // Stored even when the entity could not be created, which keeps indices and the spring count
    // intact; later code checks the pointer.
    p.springs.push_back(spot);
}

// Call it for index 0 first and then upwards: spring 0 keeps its distance from the avatar, and
// each later one from its predecessor's current position.
void MiniGameDowsingStick::LocateOneHiddenSpot(PlayerIds::ePlayerId player, unsigned char index)
{
    if (!g_pMiniGame || !g_pMiniGame->mBase)
        return;
    if (!validPlayer(player)) {
        zo_driver::messagebox(kInvalidPlayer);
        return;
    }
    PlayerData &p = mPlayers[player];
    if (index >= p.springs.size())
        return;
    // Stage 0 applies every rule; when no candidate passes within a stage's draws the
    // next stage drops one more: the obstacle test, then the other player's springs,
    // then the distances. A world without ground under the area takes the last draw at
    // height 0.
    zo_vector3d g;
    bool placed = false;
    // Kept outside the loops because the fallback reuses the last draw.
    float x = 0.0f, z = 0.0f;
    for (int stage = 0; stage < 4 && !placed; stage++) {
        bool groundSeen = false;
        for (int draw = 0; draw < kDrawsPerStage; draw++) {
            z = WGUtils::Rand(mMinZ, mMinZ + mExtentZ);
            x = WGUtils::Rand(mMinX, mMinX + mExtentX);
            if (!GroundAt(x, 0.0f, z, g))
                continue;
            groundSeen = true;
            if (stage < 3) {
                if (index > 0) {
                    if (distance(g, positionOf(p.springs[index - 1u].spring)) <
                        mMinDistanceBetweenSequence)
                        continue;
                } else if (distance(g, positionOf(p.character)) < kFirstSpringDistance) {
                    continue;
                }
            }
            // True from this call means the place is far enough away, so a false result rejects
            // the draw.
            if (stage < 2 && !VerifyIfTooNearOfOtherPlayerHiddenSpot(player, g))
                continue;
            if (stage < 1 && HitsObstacle(g))
                continue;
            placed = true;
            break;
        }
        // A whole stage without ground will not improve by dropping rules, so the remaining stages
        // are skipped.
        if (!groundSeen)
            break;
    }
    if (!placed) {
        g = zo_vector3d(x, 0.0f, z);
        mFallbackPlacements++;
        zo_string line("MiniGameDowsingStick::LocateOneHiddenSpot : no place passes the rules; "
                       "spring ");
        line.appenddec(index);
        line.append(" of player ");
        line.appenddec(int(player) + 1);
        line.append(" placed on height 0");
        zo_driver::printconsol(line.getstrbuffer());
    }
    HiddenSpot &s = p.springs[index];
    s.index = index;
    s.player = player;
    s.position = g;
    if (s.spring) {
        s.spring->Init(g, 0, 0, 0);
        s.spring->SetVisible(false);
        s.spring->PlayAnim("idleclean", true, true);
    }
}

// Returns true when no spring of the other player is closer than mMinDistanceBetweenOthers; a
// distance equal to the limit passes, and so does an empty list.
bool MiniGameDowsingStick::VerifyIfTooNearOfOtherPlayerHiddenSpot(PlayerIds::ePlayerId player,
                                                                  zo_vector3d position)
{
    const PlayerData &other = mPlayers[player == PlayerIds::ePlayer1 ? 1 : 0];
    for (const HiddenSpot &s : other.springs)
        if (distance(position, positionOf(s.spring)) < mMinDistanceBetweenOthers)
            return false;
    return true;
}

// Tests from the narrowest range outwards with inclusive limits, so the ranges must grow from
// insane to low. With limits of 1, 2, 3 and 4, for example, a distance of 2 is high and 2.5 is
// medium.
int32_t MiniGameDowsingStick::RangeLevelOf(float d) const
{
    if (d <= mInsaneRange)
        return ShakingIcon::eInsane;
    if (d <= mHighRange)
        return ShakingIcon::eHigh;
    if (d <= mMediumRange)
        return ShakingIcon::eMedium;
    if (d <= mLowRange)
        return ShakingIcon::eLow;
    return ShakingIcon::eFar;
}

void MiniGameDowsingStick::UpdateHiddenSpotRangeDetection(PlayerIds::ePlayerId player)
{
    if (!validPlayer(player))
        return;
    PlayerData &p = mPlayers[player];
    if (p.character) {
        p.distance = distance(p.character->mPosition, CurrentSpringPosition(player));
        const int32_t level = RangeLevelOf(p.distance);
        // Compares with the level of the previous update, so the sound plays on entering the
        // innermost range and not on every update inside it. The new level must be stored after
        // this test.
        if (level == ShakingIcon::eInsane && p.rangeLevel != ShakingIcon::eInsane)
            playSound("S_MG_DI_IN");
        p.rangeLevel = level;
    }
    p.stickIcon.UpdateShakingSpeed(ShakingIcon::ShakeState(p.rangeLevel));
}

void MiniGameDowsingStick::UpdatePlayerMovement()
{
    for (int i = 0; i < 2; i++) {
        PlayerData &p = mPlayers[i];
        // A busy player stands still until the result animation has ended.
        if (!p.character || p.busy)
            continue;
        const Character *other = mPlayers[1 - i].character;
        p.character->Move(DizozeGame::GetControllerInputVector(i, 0), other != nullptr,
                          other ? other->mPosition : zo_vector3d(), "wait", "walk", 1.3f, 1.0f,
                          true);
    }
}

void MiniGameDowsingStick::UpdatePlayerInput()
{
    for (int i = 0; i < PlayerCount(); i++) {
        PlayerData &p = mPlayers[i];
        // A and B pressed together give one dig
        if (!pressed(i, WGInput::A) && !pressed(i, WGInput::B))
            continue;
        if (p.busy || !p.character)
            continue;
        const zo_vector3d dig = DigPointOf(p.character);
        // Refusing here, before busy is set, leaves the avatar free to walk on.
        if (HitsObstacle(dig))
            continue;
        const zo_vector3d spring = CurrentSpringPosition(PlayerIds::ePlayerId(i));
        bool refused = false;
        // A shown hole blocks digging nearby unless the dig point is within digging range of the
        // current spring; otherwise an old hole could make a spring unreachable.
        for (const Hole &h : mHoles)
            if (h.shown && distance(h.position, dig) <= mMinDistanceFromOtherHoles &&
                distance(dig, spring) > mDiggingRange) {
                refused = true;
                break;
            }
        if (refused)
            continue;
        // Cleared only in EndResultAnimationCallback, so the dig, win and fail animations must
        // each reach their end callback.
        p.busy = true;
        p.character->mTimeFactor = 1.0f;
        p.character->PlayAnim("dig", false, true);
        playSound("S_MG_DI_DHIT");
        // the outcome follows the avatar's distance to the spring, not the dig point's
        const bool found = p.distance <= mDiggingRange;
        if (found && p.currentSpring >= 0 && p.currentSpring < int32_t(p.springs.size())) {
            HiddenSpot &s = p.springs[size_t(p.currentSpring)];
            const zo_vector3d at = DigPointOf(p.character);
            if (s.spring) {
                s.spring->SetVisible(true);
                s.spring->PlayAnim("splash", false, true);
                // Moves the spring to the dig point, and later range updates measure to there.
                // That point has to lie within mDiggingRange of the avatar, or the dig could end
                // in "fail" although the spring was found.
                s.spring->mPosition = at;
            }
            s.position = at;
            TriggerDowsingHole(at, true);
        } else {
            TriggerDowsingHole(DigPointOf(p.character), false);
        }
    }
}

// Reuses holes as a ring, passing over those that mark a found spring. If the next slot is 3 and
// hole 3 is kept, slot 4 is taken and the following search starts at 5, wrapping at kHoleCount.
void MiniGameDowsingStick::TriggerDowsingHole(zo_vector3d position, bool found)
{
    int32_t k = mNextHole;
    // at most 2 x 9 holes are kept: the search always ends within the ring
    for (int step = 0; step < kHoleCount && mHoles[k].kept; step++)
        k = (k + 1) % kHoleCount;
    Hole &h = mHoles[k];
    h.kept = found;
    if (h.hole) {
        h.hole->mPosition = position;
        h.hole->SetVisible(true);
        h.hole->PlayAnim("digging", true, true);
        h.hole->SetAnimFrame("digging", 0.0f);
        h.hole->PlayAnimAfterCurrentEnds("idle");
    }
    // Set even without a hole entity, since the refusal rule in UpdatePlayerInput relies on these
    // two fields.
    h.shown = true;
    h.position = position;
    mNextHole = (k + 1) % kHoleCount;
}

PlayerIds::ePlayerId MiniGameDowsingStick::PlayerOf(const WGEntity *entity) const
{
    // The null test matters with one player: mPlayers[1].character is then null too and would
    // match a null entity. Anything that is not the second avatar counts as player 1.
    return entity && entity == mPlayers[1].character ? PlayerIds::ePlayer2 : PlayerIds::ePlayer1;
}

void MiniGameDowsingStick::EndDiggingAnimationCallback(WGEntity *entity, char *, void *data)
{
    auto *game = static_cast<MiniGameDowsingStick *>(data);
    auto *character = dynamic_cast<Character *>(entity);
    if (!game || !character)
        return;
    const PlayerData &p = game->mPlayers[game->PlayerOf(entity)];
    // Decides again from the stored distance rather than from the input step's result, so both
    // must use the same limit.
    if (p.distance <= game->mDiggingRange) {
        character->PlayAnim("win", false, true);
        playSound("S_MG_DI_DFND");
    } else {
        character->PlayAnim("fail", false, true);
        playSound("S_MG_DI_DNO");
    }
}

void MiniGameDowsingStick::EndResultAnimationCallback(WGEntity *entity, char *name, void *data)
{
    auto *game = static_cast<MiniGameDowsingStick *>(data);
    auto *character = dynamic_cast<Character *>(entity);
    if (!game || !character)
        return;
    const PlayerIds::ePlayerId player = game->PlayerOf(entity);
    PlayerData &p = game->mPlayers[player];
    character->PlayAnim("wait", true, true);
    // Comes before the "fail" test so that a failed dig also frees the player.
    p.busy = false;
    if (name && std::strcmp(name, "fail") == 0)
        return;
    // With three springs, index 1 moves on to 2; at index 2, 2 + 1 < 3 fails, so the index stays
    // valid and mAllFound is set. Either player's last spring sets it.
    if (p.currentSpring + 1 < int32_t(p.springs.size()))
        p.currentSpring++;
    else
        game->mAllFound = true;
    p.found++;
    game->UpdateWaterSpringCounterUI(player);
}

// Second link of the spring's chain: "splash" leads to "idle", whose own end callback switches to
// "idleflat".
void MiniGameDowsingStick::EndWaterSpringSplashAnimationCallback(WGEntity *entity, char *, void *)
{
    if (entity)
        entity->PlayAnim("idle", false, true);
}

void MiniGameDowsingStick::EndWaterSpringIdleAnimationCallback(WGEntity *entity, char *, void *)
{
    if (entity)
        entity->PlayAnim("idleflat", true, true);
}
