// The fruit-harvesting entities: fruits, baskets, spawn points and the character.
#include "game/minigames/fruitharvesting/fruitentities.h"

#include "engine/3d/core/zo_eng3d.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_camera.h"
#include "framework/wg_cursor.h"
#include "framework/wg_minigame.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/dizozegame.h"

namespace
{

// a stopwatch that never runs out
const float kForever = 2147483648.0f;

// The timers here are plain stopwatches: the code polls GetTime and compares it with its own
// limits, so the huge duration only has to lie beyond those limits.
void initTimer(WETimer &timer, const char *name)
{
    timer.Init(kForever, 0, 1, name, 0, nullptr, nullptr, nullptr, nullptr);
}

int facingPlusX()
{
    // Both facings come from these two helpers, so Move can compare yaws with exact integer
    // equality.
    return zo_eng3d_degtoang(90.0f);
}

int facingMinusX()
{
    return zo_eng3d_degtoang(270.0f);
}

} // namespace

// ---- spawn points -------------------------------------------------------------------

FruitHarvestingSpawn::FruitHarvestingSpawn(zo_vector3d position, float respawnTime, int fruitSpeed)
    : mPosition(position), mRespawnTime(respawnTime), mFruitSpeed(fruitSpeed)
{
    initTimer(mTimer, "FHSpawnTimer");
}

// The flag and the timer change together, and IsEmpty needs both. A second call with true begins
// the delay again from zero.
void FruitHarvestingSpawn::SetEmpty(bool empty)
{
    mEmpty = empty;
    if (empty)
        mTimer.Restart();
    else
        mTimer.Stop();
}

bool FruitHarvestingSpawn::IsEmpty() const
{
    // The flag is tested as well as the time, so a point that holds a fruit is not reported free
    // whatever its timer reads.
    return mEmpty && mTimer.GetTime() > mRespawnTime;
}

void *FruitHarvestingSpawn::operator new(std::size_t size) noexcept
{
    // Being noexcept, a null from the allocator makes the new expression yield null with the
    // constructor skipped. Blocks must go back through the matching operator delete below.
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void FruitHarvestingSpawn::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

FruitHarvestingSpawnManager::~FruitHarvestingSpawnManager()
{
    RemoveAll();
}

void FruitHarvestingSpawnManager::AddSpawn(zo_vector3d position, float respawnTime, int fruitSpeed)
{
    // A new point can be picked at once: the respawn delay applies only after a fruit has used it.
    mActive.push_back(new FruitHarvestingSpawn(position, respawnTime, fruitSpeed));
}

void FruitHarvestingSpawnManager::RemoveAll()
{
    // The methods here move a point from one list to the other and leave it in just one, so each
    // is deleted once. Fruits keep bare pointers to these points and must not use them afterwards.
    for (FruitHarvestingSpawn *s : mActive)
        delete s;
    for (FruitHarvestingSpawn *s : mInactive)
        delete s;
    mActive.clear();
    mInactive.clear();
}

FruitHarvestingSpawn *FruitHarvestingSpawnManager::DeactivateRandomActiveSpawn()
{
    if (mActive.empty())
        return nullptr;
    // int(rand x (n - 1)): the last point is taken only when it is the only one
    int i = int(WGUtils::rand() * float(mActive.size() - 1));
    // The clamps keep the index valid whatever rand returns. With 4 active points, a rand of 0.5
    // gives int(0.5 x 3) = 1, the second point.
    if (i < 0)
        i = 0;
    if (i >= int(mActive.size()))
        i = int(mActive.size()) - 1;
    FruitHarvestingSpawn *s = mActive[size_t(i)];
    // This also stops the point's timer, so Update leaves it in the inactive list until
    // ReactivateSpawn marks it empty.
    s->SetEmpty(false);
    mInactive.push_back(s);
    mActive.erase(mActive.begin() + i);
    return s;
}

void FruitHarvestingSpawnManager::ReactivateSpawn(FruitHarvestingSpawn *spawn)
{
    // Only the flag and timer change here; the move between lists is left to Update.
    if (spawn)
        spawn->SetEmpty(true);
}

void FruitHarvestingSpawnManager::GiveBack(FruitHarvestingSpawn *spawn)
{
    // The point returns as DeactivateRandomActiveSpawn left it, not empty and with its timer
    // stopped, so no delay is served. The return follows the erase directly because the erase
    // shifts the later indices.
    for (size_t i = 0; i < mInactive.size(); i++)
        if (mInactive[i] == spawn) {
            mInactive.erase(mInactive.begin() + long(i));
            mActive.push_back(spawn);
            return;
        }
}

void FruitHarvestingSpawnManager::Update()
{
    for (size_t i = 0; i < mInactive.size();) {
        FruitHarvestingSpawn *s = mInactive[i];
        if (s->IsEmpty()) {
            // The point keeps its empty flag and running timer in the active list. That has no
            // effect there, since only inactive points are polled, and the next pick clears both.
            mActive.push_back(s);
            mInactive.erase(mInactive.begin() + long(i));
        } else {
            // The index advances only when nothing was erased; after an erase the next point
            // already sits at i.
            i++;
        }
    }
}

void *FruitHarvestingSpawnManager::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void FruitHarvestingSpawnManager::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

// ---- fruit --------------------------------------------------------------------------

FruitHarvestingFruit *FruitHarvestingFruit::Create(const char *file, const char *name, int index)
{
    return CreateGameEntity<FruitHarvestingFruit>("FruitHarvestingFruit", file, name, index);
}

FruitHarvestingFruit::FruitHarvestingFruit(const char *file, const char *name, int index)
    : WGEntity(file, name, index)
{
    // This acts on the shared cursor object, not on the fruit, and happens for every fruit
    // constructed.
    WGCursor::getinstance()->SetNbrCursors(0);
    initTimer(mFallingTimer, "FHFruitUpdateFallingTimer");
    initTimer(mHoldingTimer, "FHFruitUpdateHoldingTimer");
    initTimer(mAnimatingTimer, "FHFruitUpdateAnimatingTimer");
}

void FruitHarvestingFruit::Init(zo_vector3d position, int angleX, int angleY, int angleZ,
                                FruitHarvestingSpawn *spawn, FruitType kind, int holdingTime,
                                int animatingTime)
{
    mState = eIdle;
    mKind = kind;
    mSpawn = spawn;
    mHoldingTime = holdingTime;
    mAnimatingTime = animatingTime;
    // The shake offsets are measured from this position, and it is restored before the fall
    // begins.
    mRestPosition = position;
    mRadius = kRadius;
    // A fruit without a spawn point is allowed and gets speed zero.
    const float s = spawn ? float(spawn->GetFruitMaxSpeed()) : 0.0f;
    mSpeed = zo_vector3d(s, s, s);
    mVelocity = zo_vector3d();
    mBounced = false;
    mScoredAfterBounce = false;
    WGEntity::Init(position, angleX, angleY, angleZ);
}

void FruitHarvestingFruit::StartSequence()
{
    mState = eHolding;
    mVelocity = zo_vector3d();
    mHoldingTimer.Start();
}

void FruitHarvestingFruit::Update()
{
    // The states run holding, animating, falling, done. Idle and done fall to the default, so a
    // fruit stays put until StartSequence and again once it has finished.
    switch (mState) {
    case eHolding:
        if (mHoldingTimer.GetTime() > float(mHoldingTime)) {
            mHoldingTimer.Reset();
            mState = eAnimating;
            // Two clocks start together: the animating timer measures the whole shake, while the
            // falling timer paces the single shakes and later the fall steps.
            mAnimatingTimer.Reset();
            mAnimatingTimer.Start();
            mFallingTimer.Reset();
            mFallingTimer.Start();
        }
        break;
    case eAnimating:
        UpdateAnimating();
        break;
    case eFalling:
        // y grows downward: past 0 is on the ground, where the fruit comes to rest with its
        // centre one radius above it, however far its last step took it
        if (mPosition.y > 0.0f) {
            // The test comes before the step, so a landing is noticed on the Update after the one
            // that crossed the ground. With radius 5, a fruit found at y = 3 is put at y = -5.
            mState = eDone;
            mFallingTimer.Stop();
            mPosition.y = -mRadius;
            break;
        }
        // At most one step is taken per Update, however long ago the last one was; the restart
        // drops any surplus time.
        if (mFallingTimer.GetTime() > kFallStep) {
            // Velocity is in units per step, not per second, and grows before it is applied. From
            // rest the first steps move 0.2, 0.4 and 0.6, making 1.2 after three.
            mVelocity = mVelocity + zo_vector3d(0.0f, kGravity, 0.0f);
            mPosition = mPosition + mVelocity;
            mFallingTimer.Restart();
        }
        break;
    default:
        break;
    }
    WGEntity::Update();
}

void FruitHarvestingFruit::UpdateAnimating()
{
    // Four one-unit offsets and a zero one. Each is added to the rest position, not to the current
    // one, so the shaking cannot make the fruit drift.
    static const zo_vector3d shakes[5] = {
        {1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {}};
    if (mFallingTimer.GetTime() > kShakeStep) {
        int d = WGUtils::Rand(0, 4);
        // Keeps the index inside the five entries whatever Rand returns.
        d = d < 0 ? 0 : (d > 4 ? 4 : d);
        mPosition = mRestPosition + shakes[d];
        mFallingTimer.Restart();
    }
    if (mAnimatingTimer.GetTime() > float(mAnimatingTime)) {
        mAnimatingTimer.Reset();
        // Removes the last shake offset, so the fruit falls or hangs from its exact rest position.
        mPosition = mRestPosition;
        if (mStaysOnTree) {
            // the holding timer was stopped at the end of the last hold: it hangs still
            mState = eHolding;
        } else {
            mState = eFalling;
            // Restarted so that the first fall step waits a full kFallStep instead of using up
            // time left from the shaking.
            mFallingTimer.Restart();
        }
    }
}

void FruitHarvestingFruit::TriggerFruitScored()
{
    if (!mBounced) {
        // A catch ends in the same state as a landing, so IsMissed is true for both; a caller that
        // must tell them apart needs the basket's result.
        mState = eDone;
        mPosition.y = 0.0f;
    } else {
        mScoredAfterBounce = true;
    }
}

void FruitHarvestingFruit::SetCollisionForce(zo_vector3d force)
{
    // One bounce per fruit until Init clears the flag. The z of the force plays no part.
    if ((force.x == 0.0f && force.y == 0.0f) || mBounced)
        return;
    // The y of the force is a factor, not a speed: falling at 4 with a force of (0.5, -0.5) gives
    // (0.5, -2) before the turn, which is upward at half the speed. Gravity then slows the rise
    // and brings the fruit down again.
    mVelocity = ConvertLocalVector3DToWorld(zo_vector3d(force.x, force.y * mVelocity.y, 0.0f));
    mBounced = true;
}

// ---- basket -------------------------------------------------------------------------

FruitHarvestingBasket *FruitHarvestingBasket::Create(const char *file, const char *name, int index)
{
    return CreateGameEntity<FruitHarvestingBasket>("FruitHarvestingBasket", file, name, index);
}

FruitHarvestingBasket::FruitHarvestingBasket(const char *file, const char *name, int index)
    : WGEntity(file, name, index), mText("")
{
    initTimer(mUpdateTimer, "FHBasketUpdateTimer");
}

void FruitHarvestingBasket::Init(zo_vector3d position, int angleX, int angleY, int angleZ)
{
    mEnabled = true;
    WGEntity::Init(position, angleX, angleY, angleZ);
}

void FruitHarvestingBasket::Start(int speed)
{
    mSpeed = speed;
    mUpdateTimer.Start();
}

zo_vector3d FruitHarvestingBasket::CollisionInScreenUnits(float fx, float fy, float bx, float by,
                                                          float r, bool *scored)
{
    *scored = false;
    const float bottom = fy + r;
    // The fruit's bottom must lie strictly inside the band. With by = 100 and r = 5, that means fy
    // between 85 and 95.
    if (by - kBand < bottom && bottom < by) {
        // Only the centre counts here: a fruit whose edge overlaps the basket while its centre is
        // outside gets no push as long as its bottom is in the band.
        if (fx <= bx - kHalfWidth || fx >= bx + kHalfWidth)
            return zo_vector3d();
        // More than 7 but less than 12 units from the middle is the rim, which throws the fruit
        // outward and up. At exactly 7 it still counts as a catch.
        if (fx < bx - kRimInner)
            return zo_vector3d(-0.5f, -0.5f, 0.0f);
        if (fx > bx + kRimInner)
            return zo_vector3d(0.5f, -0.5f, 0.0f);
        *scored = true;
        return zo_vector3d();
    }
    // Here the fruit straddles the basket point's height with its bottom already below it, so it
    // can no longer be caught, only knocked aside. A fruit exactly in the middle goes right.
    if (fy - r < by && by < fy + r && fx + r > bx - kHalfWidth && fx - r < bx + kHalfWidth)
        return zo_vector3d(fx < bx ? -1.0f : 1.0f, -0.5f, 0.0f);
    return zo_vector3d();
}

zo_vector3d FruitHarvestingBasket::CheckCameraRelativeCollisionWithSphere(zo_vector3d centre,
                                                                          float radius)
{
    // The flag describes only the latest call, so read IsLastFruitScored before testing another
    // fruit.
    mLastFruitScored = false;
    const WGCamera *camera = g_pMiniGame ? g_pMiniGame->mCamera : nullptr;
    const zo_vector2d f = WGUtils::Convert3DPositionToScreenPosition(camera, centre);
    const zo_vector2d b = WGUtils::Convert3DPositionToScreenPosition(camera, mPosition);
    // Only the two centres are projected; the radius is passed on unchanged and is taken as screen
    // units.
    return CollisionInScreenUnits(f.x, f.y, b.x, b.y, radius, &mLastFruitScored);
}

// ---- character ----------------------------------------------------------------------

MiniGameFruitsHarvestingCharacter *
MiniGameFruitsHarvestingCharacter::Create(const char *file, const char *name, int index)
{
    return CreateGameEntity<MiniGameFruitsHarvestingCharacter>("MiniGameFruitsHarvestingCharacter",
                                                               file, name, index);
}

MiniGameFruitsHarvestingCharacter::MiniGameFruitsHarvestingCharacter(const char *file,
                                                                     const char *name, int index)
    : WGEntity(file, name, index)
{
}

void MiniGameFruitsHarvestingCharacter::Init(zo_vector3d position, int angleX, int angleY,
                                             int angleZ, float speed, zo_vector3d first,
                                             zo_vector3d second, bool facesPlusX)
{
    WGEntity::Init(position, angleX, angleY, angleZ);
    mFacesPlusX = facesPlusX;
    mSpeed = speed;
    mFirst = first;
    mSecond = second;
    // The callbacks are static, so this travels as their data pointer. Jump1 leads to Jump2 and
    // that to Jump3, where the chain registered here ends.
    SetEndAnimCallback("Jump1", EndJump1AnimCallBack, this);
    SetEndAnimCallback("Jump2", EndJump2AnimCallBack, this);
    // The yaw is set after the base Init, so the facing follows facesPlusX and not angleY.
    mAngles[1] = facesPlusX ? facingPlusX() : facingMinusX();
}

void MiniGameFruitsHarvestingCharacter::Move(float input)
{
    const float n = mPosition.x + input * mSpeed;
    // Speed is distance per call. From x = 84 with speed 2 and input 1, n is 86 and x becomes 85.
    if (-kLimit < n && n < kLimit)
        mPosition.x = n;
    else
        mPosition.x = n > 0.0f ? kLimit : -kLimit;
    // The cast cuts toward zero: -84.7 becomes -84.
    mIntX = int32_t(mPosition.x);
    WGSoundManager *sounds = WGSoundManager::getinstance();
    if (input != 0.0f) {
        // This is the yaw that would face the walking direction. A character facing +x with input
        // -1 does not match it and plays "Runback".
        const int forward = input < 0.0f ? facingMinusX() : facingPlusX();
        PlayAnim(mAngles[1] == forward ? "Run" : "Runback", true, true);
        // Move runs every frame, so without this test the sound would be started anew each time.
        if (!sounds->IsPlaying(Character::WalkSound))
            sounds->PlaySound(Character::WalkSound, 0, 0, 1.0f, 0, nullptr, 0.0f);
    } else {
        sounds->StopSound(Character::WalkSound);
        PlayAnim("Idle", true, true);
    }
}

void MiniGameFruitsHarvestingCharacter::Disable()
{
    PlayAnim("Idle", true, true);
}

void MiniGameFruitsHarvestingCharacter::EndJump1AnimCallBack(WGEntity *, char *, void *data)
{
    if (data)
        static_cast<MiniGameFruitsHarvestingCharacter *>(data)->PlayAnim("Jump2", true, true);
}

void MiniGameFruitsHarvestingCharacter::EndJump2AnimCallBack(WGEntity *, char *, void *data)
{
    if (data)
        static_cast<MiniGameFruitsHarvestingCharacter *>(data)->PlayAnim("Jump3", true, true);
}

MiniGameFruitsHarvestingCharacter *DizozeGame::LoadFruitHarvestingCharacter(int character)
{
    if (character < 0 || character >= eNbCharacter)
        return nullptr;
    // The local string must outlive the Create call, which receives a pointer into its buffer.
    const zo_string file = GetCharacterFile(character);
    return MiniGameFruitsHarvestingCharacter::Create(file.getstrbuffer(), nullptr, -1);
}
