// The butterfly game's flock: the three stations, the pool of 75 coloured butterflies,
// the list of those on screen and its refill, and the special butterfly with its star
// trail during the appearance windows.
#include <algorithm>

#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_eng3d.h"
#include "framework/wg_camera.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/uimanager.h"
#include "game/minigames/butterfly/minigamebutterfly.h"

namespace
{

// Sets up and keeps up the butterflies in play. Three rectangles at growing depth supply the start
// points, destinations and flight bounds. The pool is created once with colours drawn by weight,
// and its butterflies are reused: the on-screen flag decides which are in play and which may be
// picked for a refill. The pool has to be filled and the camera and sky positions set before the
// stations are laid out, because that step also places the first butterflies. The special
// butterfly runs separately, on time windows, with a star emitter following it.
const char *const kPoolModels[MiniGameButterfly::eColourCount] = {
    "config/Characters/model_butterfly_blue.cfg", "config/Characters/model_butterfly_red.cfg",
    "config/Characters/model_butterfly_green.cfg", "config/Characters/model_butterfly_darkblue.cfg",
    "config/Characters/model_butterfly_pink.cfg"};

int drawPoolIndex()
{
    // The cast drops the fraction, so 0.5 gives slot 37 of 75. The index is a valid slot as long
    // as rand() stays below 1.
    return int(float(MiniGameButterfly::kPoolSize) * WGUtils::rand());
}

} // namespace

int MiniGameButterfly::RandomStation()
{
    return WGUtils::Rand(0, 2);
}

zo_vector3d MiniGameButterfly::RandomPoint(int station) const
{
    const float *s = mStations[station];
    const float r1 = WGUtils::rand();
    const float r2 = WGUtils::rand();
    return zo_vector3d(s[eStationX] + s[eStationWidth] * r1, s[eStationY] + s[eStationHeight] * r2,
                       s[eStationZ]);
}

// Confine needs each minimum to be no greater than its maximum, so the station's width and height
// must not be negative.
void MiniGameButterfly::SetFlightBounds(Butterfly &butterfly, int station) const
{
    const float *s = mStations[station];
    butterfly.mFlightBounds[Butterfly::eMinX] = s[eStationX];
    butterfly.mFlightBounds[Butterfly::eMinY] = s[eStationY];
    butterfly.mFlightBounds[Butterfly::eMaxX] = s[eStationX] + s[eStationWidth];
    butterfly.mFlightBounds[Butterfly::eMaxY] = s[eStationY] + s[eStationHeight];
}

void MiniGameButterfly::SendOn(Butterfly &butterfly)
{
    const int station = RandomStation();
    butterfly.mState = Butterfly::eFlying;
    butterfly.mDestination = RandomPoint(station);
    // The bounds must change together with the destination; with the old ones, Confine could hold
    // the butterfly back from a point in another station.
    SetFlightBounds(butterfly, station);
}

void MiniGameButterfly::InitButterfly(int index)
{
    if (index < 0 || index >= kPoolSize)
        return;
    const Butterfly::eColorType colour = GetRandomColor();
    // The model table follows the colour values 0 to 4, so the colour indexes it directly;
    // eSpecial, at 7, has no entry there.
    Butterfly *b = Butterfly::Create(kPoolModels[colour], colour);
    // Stored before the check, so a failed creation leaves a null slot, which the loops over the
    // pool skip.
    mPool[index] = b;
    if (!b)
        return;
    const ColourSettings &s = mColours[colour];
    b->Init(zo_vector3d(), zo_eng3d::degtoang(-90.0f), 0, 0, s.lowestSpeed, s.highestSpeed,
            s.points);
    b->IsOnScreen(false);
}

Butterfly::eColorType MiniGameButterfly::GetRandomColor()
{
    return ColourForDraw(WGUtils::Rand(0, 100));
}

Butterfly::eColorType MiniGameButterfly::ColourForDraw(int r) const
{
    // Adds up the presences until the draw falls below the sum. With 40, 30, 20, 5 and 5, a draw
    // of 69 is not below 40 but is below 70, so it gives red. A draw at or above the full sum ends
    // as blue.
    int sum = 0;
    for (int c = 0; c < eColourCount; c++) {
        sum += mColours[c].presence;
        if (r < sum)
            return Butterfly::eColorType(c);
    }
    return Butterfly::eBlue;
}

void MiniGameButterfly::InitSpecialButterfly()
{
    mSpecialButterfly =
        Butterfly::Create("config/Characters/Butterfly_brown.cfg", Butterfly::eSpecial);
    if (mSpecialButterfly) {
        mSpecialButterfly->Init(zo_vector3d(), zo_eng3d::degtoang(-90.0f), 0, 0,
                                mSpecial.lowestSpeed, mSpecial.highestSpeed, mSpecial.points);
        mSpecialButterfly->mState = Butterfly::eResting;
        mSpecialButterfly->IsOnScreen(false);
    }
    // The description is filled even if the butterfly could not be created; the emitter receives
    // it when a window opens.
    ParticleEmitterDesc &e = mStarDesc;
    // The middle of the 256 x 256 screen is only a starting value; the emitter is moved onto the
    // butterfly while it is inserted.
    e.mPosition = zo_vector2d(128.0f, 128.0f);
    e.mLife = 1000.0f;
    e.mName = "UpStarEmitter";
    e.mRate = 50.0f;
    e.mRadiusMin = 0.0f;
    e.mRadiusMax = 15.0f;
    e.mAngleMin = 0;
    e.mAngleMax = WGUtils::ANG_2PI;
    e.mSpacing = 0.0f;
    e.mBurst = false;
    ParticleDesc &p = e.mParticle;
    p.mType = eParticleMoving;
    // Cleared first, so a second call does not add the sprites twice. The four weights below add
    // up to 1.
    p.mSprites.clear();
    const struct {
        const char *name;
        float weight;
    } sprites[] = {{"Etoile1", 0.2f}, {"lCloud", 0.5f}, {"Etoile2", 0.1f}, {"Etoile3", 0.2f}};
    for (const auto &s : sprites) {
        ParticleSpriteInfos info;
        info.mName = s.name;
        info.mWeight = s.weight;
        p.mSprites.push_back(info);
    }
    p.mColors.clear();
    p.mLife = 1.0f;
    p.mRotationMin = 0;
    p.mRotationMax = WGUtils::ANG_2PI;
    p.mRotationSpeed = WGUtils::ANG_PI;
    p.mShrink = false;
    p.mScaleMin = 0.5f;
    p.mScaleMax = 1.5f;
    p.mScaleSpeed = 0.0f;
    p.mScalePeriod = 0.0f;
    p.mFadeWithLife = true;
    for (int32_t &c : p.mCycleColor)
        c = 255;
    p.mCyclePeriod = 1.0f;
    p.mRandomColor = true;
    p.mColorFromList = false;
    p.mColorCycle = false;
    p.mDepth = zo_driver::getznearlimit() + 24.0f;
    p.mMass = 1.0f;
    p.mSpeedMin = 0.5f;
    p.mSpeedMax = 1.0f;
    p.mForce = 0.2f;
    p.mDirectionMin = 0;
    p.mDirectionMax = WGUtils::ANG_2PI;
    p.mForceDirection = eForceDown;
    e.mEmissionMode = eEmitPoint;
}

void MiniGameButterfly::InitButterflyStations()
{
    const float zs = mSkyPos.z;
    for (int i = 0; i < kStationCount; i++) {
        float *s = mStations[i];
        // The rectangles grow in proportion to their depth, so from the camera they cover the same
        // view. With the sky at z -7000 and the camera origin at 0, station 0 has z -700 and a
        // ratio of 0.1: x runs from -280 to 280 and y from -20 to 20. The sky's z must not be 0.
        const float z = -float(i) * mLayerDistance - 700.0f;
        const float x = -2800.0f * z / zs;
        const float y = (mCameraOrigin.y - 200.0f) * z / zs;
        s[eStationWidth] = -2.0f * x;
        s[eStationHeight] = -2.0f * y;
        s[eStationX] = x + mCameraOrigin.x;
        s[eStationY] = y + mCameraOrigin.y;
        s[eStationZ] = z + mCameraOrigin.z;
    }
    for (int n = 0; n < mMaxButterflyNumber; n++) {
        // at most 75 on screen: a butterfly not yet placed is always left
        int index = drawPoolIndex();
        // Random slots are drawn until one is free. The scan inside ends the placing when none is
        // left; otherwise the loop would never stop.
        while (!mPool[index] || mPool[index]->mOnScreen) {
            bool left = false;
            for (Butterfly *b : mPool)
                left = left || (b && !b->mOnScreen);
            if (!left)
                return;
            index = drawPoolIndex();
        }
        Butterfly *b = mPool[index];
        // The remainder deals the butterflies out in turn: stations 0, 1, 2, then 0 again.
        const zo_vector3d at = RandomPoint(n % kStationCount);
        b->mPosition = at;
        // With the destination at its own position, the first Move lands the butterfly at once and
        // draws its rest time. The bounds come later, with SendOn.
        b->mDestination = at;
        b->mState = Butterfly::eFlying;
        b->IsOnScreen(true);
        b->SetVisible(true);
    }
}

std::vector<int> MiniGameButterfly::GetActiveButterflies(bool refill)
{
    std::vector<int> active;
    // The list is rebuilt from the on-screen flags, so caught butterflies drop out here.
    for (int i = 0; i < kPoolSize; i++)
        if (mPool[i] && mPool[i]->mOnScreen)
            active.push_back(i);
    if (refill) {
        while (int(active.size()) < mMaxButterflyNumber) {
            // The pick consults the stored mActive, not this new list. A butterfly caught since
            // that list was stored is therefore not brought straight back, and one picked in this
            // loop is ruled out by its on-screen flag.
            const int index = PickRandomButterfly();
            if (index < 0)
                break;
            active.push_back(index);
        }
    }
    return active;
}

int MiniGameButterfly::PickRandomButterfly()
{
    // only butterflies neither in the stored list nor on screen: each comes once, and
    // none is left when the whole pool is in play
    auto free = [this](int i) {
        return mPool[i] && !mPool[i]->mOnScreen &&
               std::find(mActive.begin(), mActive.end(), i) == mActive.end();
    };
    bool any = false;
    // At least one free slot must be known to exist before the random draw below, which would
    // otherwise go on forever.
    for (int i = 0; i < kPoolSize && !any; i++)
        any = free(i);
    if (!any)
        return -1;
    int index = drawPoolIndex();
    while (!free(index))
        index = drawPoolIndex();
    Butterfly *b = mPool[index];
    b->IsOnScreen(true);
    zo_vector3d start = RandomPoint(RandomStation());
    // The start takes only x and y from a station; its depth is kArrivalDepth. The bounds below
    // belong to the destination's station, which the start may lie outside of, since the flight in
    // is not confined.
    start.z = kArrivalDepth;
    const int station = RandomStation();
    b->Reset(start, RandomPoint(station));
    SetFlightBounds(*b, station);
    b->PlayAnim("idle_butterfly", true, false);
    return index;
}

void MiniGameButterfly::UpdateSpecialButterfly()
{
    UIManager *hud = UIManager::getinstance();
    // Runs before the null check, so the HUD is updated even without a special butterfly.
    hud->Update();
    Butterfly *s = mSpecialButterfly;
    if (!s)
        return;
    bool open = false;
    if (mNextWindow < mPresenceCount && mNextWindow < int(mPresenceStarts.size())) {
        const float t = hud->GetTime();
        // The start is a percentage of the game's duration: 50 in a game of 120 gives 60, and a
        // presence time of 10 keeps the window open until 73, both ends excluded.
        const float start = mGameDuration * mPresenceStarts[size_t(mNextWindow)] / 100.0f;
        open = start < t && t < start + float(mPresenceTime) + 3.0f;
    }
    if (open) {
        if ((s->mState == Butterfly::eResting || s->mState == Butterfly::eCaught) &&
            !s->mOnScreen) {
            // The index moves on at once, so from the next call the test above looks at the
            // following window. Unless that one is open too, the branch below then orders the
            // departure.
            mNextWindow++;
            zo_vector3d start = RandomPoint(RandomStation());
            start.z = kArrivalDepth;
            const int station = RandomStation();
            s->Reset(start, RandomPoint(station));
            SetFlightBounds(*s, station);
            s->IsOnScreen(true);
            s->PlayAnim("idle_butterfly", true, false);
            mLeaveOrdered = false;
            if (!mEmitterInserted) {
                mStarEmitter->Init(mStarDesc);
                WEParticle2dManager::getinstance()->InsertParticle2dEmitter(mStarEmitter);
                mEmitterInserted = true;
            }
        } else if (s->mRestTime <= 0.0f && s->mState == Butterfly::eResting && s->mOnScreen) {
            SendOn(*s);
        }
    } else if (!mLeaveOrdered) {
        // It still makes one more flight, because Move acts on the order only after landing.
        // mLeaveOrdered keeps this from being repeated until the next appearance.
        if (s->mRestTime <= 0.0f && s->mState == Butterfly::eResting) {
            SendOn(*s);
            mLeaveOrdered = true;
            s->mLeave = true;
        } else if (s->mState == Butterfly::eCaught) {
            const int station = RandomStation();
            // A caught butterfly goes back to rest so that Move can take up the order. It flies
            // out hidden and off screen, so it cannot be caught again, and ends at rest, ready for
            // another window.
            s->mState = Butterfly::eResting;
            s->mPosition = RandomPoint(station);
            SetFlightBounds(*s, station);
            mLeaveOrdered = true;
            s->mLeave = true;
        }
    }
    if (mEmitterInserted) {
        // Set before the butterfly's own step below, so the stars sit where it was after the last
        // update.
        mStarEmitter->SetEmitterPosition(WGUtils::Convert3DPositionToScreenPosition(
            g_pMiniGame ? g_pMiniGame->mCamera : nullptr, s->GetPosition()));
        if (!s->mOnScreen)
            RemoveStarEmitter();
    }
    s->Update();
}

void MiniGameButterfly::RemoveStarEmitter()
{
    mStarEmitter->RemoveParticle();
    if (WEParticle2dManager *m = WEParticle2dManager::getexistinginstance())
        m->RemoveParticle2dEmitter(mStarEmitter);
    // Cleared even if there is no manager, so the next appearance initialises and inserts the
    // emitter again.
    mEmitterInserted = false;
}
