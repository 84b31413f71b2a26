// Moles: the shared hit rules and timers, and the animation callbacks that drive a
// kind through coming out, looking around, going in and being hit.
#include "game/minigames/whackamole/mole.h"

#include "engine/classes/zo_driver.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"
#include "game/core/entity.h"

namespace
{

// a stopwatch that never runs out
const float kStopwatch = 2147483648.0f;

// The same four names register the callbacks in MoleKind::Init and start the clips, so both uses
// change together here. A mole nobody touches runs out, idle and in, then ends as eFinished. A hit
// only changes the state, and the callback of the clip then running turns that into the hit clip.
const char kOut[] = "mole_out";
const char kIdle[] = "mole_idle";
const char kIn[] = "mole_in";
const char kHit[] = "mole_hit";

} // namespace

Mole::Mole() : mIdleTimer(new WETimer), mGoingDownTimer(new WETimer) {}

Mole::~Mole()
{
    delete mIdleTimer;
    delete mGoingDownTimer;
}

// The hit and in-use flags are left alone here; Start and Reset look after them.
void Mole::Init(zo_vector3d position, MoleType type)
{
    mState = eParked;
    mHomePosition = position;
    mType = type;
    if (mIdleTimer)
        mIdleTimer->Init(kStopwatch, 0, 0, "MoleIdleTimer", 0, nullptr, nullptr, nullptr, nullptr);
    if (mGoingDownTimer)
        mGoingDownTimer->Init(kStopwatch, 0, 0, "MoleHitDuringGoingDownTimer", 0, nullptr, nullptr,
                              nullptr, nullptr);
}

void Mole::SetIdleTimePercentages(int minimum, int maximum)
{
    mMinIdle = minimum;
    mMaxIdle = maximum;
}

void Mole::Start()
{
    mInUse = true;
    // A flag left from an earlier stay would make IsActive answer false for the whole of this one.
    mHitFlag = false;
}

void Mole::Reset()
{
    mInUse = false;
    mHitFlag = false;
}

bool Mole::IsActive()
{
    // The flag outlasts eHitState. A cute mole goes back in after its hit and so returns to
    // eGoingIn, where without the flag it could be hit a second time.
    if (mHitFlag)
        return false;
    if (mState == eGoingIn) {
        // The stopwatch runs from the start of "mole_in". With the grace of 0.5 s, a mole 0.4 s
        // into the clip still counts and one at 0.6 s does not.
        if (mGoingDownTimer && mGoingDownTimer->GetTime() > mGoingDownGrace) {
            mGoingDownTimer->Stop();
            return false;
        }
        return true;
    }
    return mState == eComingOut || mState == eLookingAround;
}

// Only the state and the flag change here; the During callbacks see eHitState and switch the clip.
// A mole that is not active ignores the hit.
void Mole::Hit()
{
    if (!IsActive())
        return;
    mState = eHitState;
    mHitFlag = true;
}

bool Mole::IsInHole() const
{
    // A mole being hit still fills its hole, so no other mole pops there during the hit clip.
    // Parked and finished moles leave it free.
    return mState == eComingOut || mState == eGoingIn || mState == eLookingAround ||
           mState == eHitState;
}

void Mole::StartIdleTimer()
{
    // A draw of 250 gives 2.5 seconds.
    mIdleTime = float(WGUtils::Rand(mMinIdle, mMaxIdle)) * 0.01f;
    if (mIdleTimer)
        mIdleTimer->Restart();
}

bool Mole::IsIdleTimeFinished()
{
    if (!mIdleTimer || mIdleTimer->GetTime() <= mIdleTime)
        return false;
    mIdleTimer->Stop();
    return true;
}

void Mole::StartHitDuringGoingDownAnimTimer()
{
    if (mGoingDownTimer)
        mGoingDownTimer->Restart();
}

template <class Kind> Kind *MoleKind<Kind>::Self(void *data, const char *callback)
{
    // The data must be read back as the WGEntity pointer it was stored as. Only then can
    // dynamic_cast find the kind, and it gives null when the entity is of another kind.
    Kind *self = data ? dynamic_cast<Kind *>(static_cast<WGEntity *>(data)) : nullptr;
    if (!self) {
        zo_string message(Kind::kClassName);
        message.append("::");
        message.append(callback);
        message.append(" : Received Invalid Mole Type");
        zo_driver::messagebox(message.getstrbuffer());
    }
    return self;
}

template <class Kind> void MoleKind<Kind>::Init(zo_vector3d position, int ax, int ay, int az)
{
    SetVisible(false);
    // The cast to WGEntity comes before the pointer loses its type, because Self undoes exactly
    // that cast.
    void *self = static_cast<WGEntity *>(this);
    SetBeginAnimCallback(kOut, &BeginOut, self);
    SetBeginAnimCallback(kIn, &BeginIn, self);
    SetBeginAnimCallback(kIdle, &BeginIdle, self);
    SetBeginAnimCallback(kHit, &BeginHit, self);
    SetEndAnimCallback(kOut, &EndOut, self);
    SetEndAnimCallback(kIn, &EndIn, self);
    SetEndAnimCallback(kIdle, &EndIdle, self);
    SetEndAnimCallback(kHit, &EndHit, self);
    SetDuringAnimCallback(kOut, &DuringOut, self);
    SetDuringAnimCallback(kIn, &DuringIn, self);
    SetDuringAnimCallback(kIdle, &DuringIdle, self);
    // This parks the mole, so it has to come before "mole_out" is played: BeginOut then moves the
    // state on to eComingOut, which the reverse order would overwrite.
    Mole::Init(position, Kind::kType);
    WGEntity::Init(position, ax, ay, az);
    PlayAnim(kOut, false, false);
}

template <class Kind> void MoleKind<Kind>::Start()
{
    Mole::Start();
    mPosition = mHomePosition;
    // Init or an earlier stay may have left a clip behind; it is stopped before "mole_out" is
    // asked for again.
    StopAnim();
    SetVisible(true);
    PlayAnim(kOut, false, false);
}

template <class Kind> void MoleKind<Kind>::Reset()
{
    Mole::Reset();
    mPosition = mHomePosition;
    mState = eParked;
}

template <class Kind> void MoleKind<Kind>::BeginOut(WGEntity *, char *, void *data)
{
    if (Kind *m = Self(data, "BeginMoleOutAnimCallback"))
        m->mState = eComingOut;
}

template <class Kind> void MoleKind<Kind>::BeginIn(WGEntity *, char *, void *data)
{
    if (Kind *m = Self(data, "BeginMoleInAnimCallback")) {
        // Each way in gets a fresh grace period, measured from the beginning of this clip.
        m->StartHitDuringGoingDownAnimTimer();
        m->mState = eGoingIn;
    }
}

template <class Kind> void MoleKind<Kind>::BeginIdle(WGEntity *, char *, void *data)
{
    if (Kind *m = Self(data, "BeginMoleIdleAnimCallback")) {
        m->mState = eLookingAround;
        m->StartIdleTimer();
    }
}

template <class Kind> void MoleKind<Kind>::BeginHit(WGEntity *, char *, void *data)
{
    if (Kind *m = Self(data, "BeginMoleHitAnimCallback"))
        m->mState = eHitState;
}

template <class Kind> void MoleKind<Kind>::EndOut(WGEntity *, char *, void *data)
{
    if (Kind *m = Self(data, "EndMoleOutAnimCallBack"))
        if (m->mState != eHitState)
            m->PlayAnim(kIdle, false, true);
}

template <class Kind> void MoleKind<Kind>::EndIdle(WGEntity *, char *, void *data)
{
    // The end of the idle clip sends the mole in without asking the idle timer.
    if (Kind *m = Self(data, "EndMoleIdleAnimCallBack"))
        m->PlayAnim(kIn, false, true);
}

template <class Kind> void MoleKind<Kind>::EndIn(WGEntity *, char *, void *data)
{
    if (Kind *m = Self(data, "EndMoleInAnimCallBack")) {
        m->StopAnim();
        m->SetVisible(false);
        // MoleHole::Update looks for this state, through IsMissed, to take the mole out of the
        // hole.
        m->mState = eFinished;
    }
}

template <class Kind> void MoleKind<Kind>::EndHit(WGEntity *, char *, void *data)
{
    Kind *m = Self(data, Kind::kEndHitName);
    if (!m)
        return;
    // A cute mole ducks back in and finishes later in EndIn, while the normal and ninja moles
    // vanish here at once. Both ways end in eFinished.
    if (Kind::kHitGoesBackIn) {
        m->PlayAnim(kIn, false, true);
        return;
    }
    m->StopAnim();
    m->SetVisible(false);
    m->mState = eFinished;
}

template <class Kind> void MoleKind<Kind>::DuringOut(WGEntity *, char *, void *data)
{
    if (Kind *m = Self(data, "DuringMoleOutAnimCallBack"))
        if (m->mState == eHitState)
            m->PlayAnim(kHit, false, true);
}

template <class Kind> void MoleKind<Kind>::DuringIn(WGEntity *, char *, void *data)
{
    if (Kind *m = Self(data, "DuringMoleInAnimCallBack"))
        if (m->mState == eHitState)
            m->PlayAnim(kHit, false, true);
}

template <class Kind> void MoleKind<Kind>::DuringIdle(WGEntity *, char *, void *data)
{
    Kind *m = Self(data, "DuringMoleIdleAnimCallBack");
    if (!m)
        return;
    // The hit is tested before the idle time, so a mole hit in the very frame its time runs out
    // still plays the hit clip.
    if (m->mState == eHitState)
        m->PlayAnim(kHit, false, true);
    else if (m->IsIdleTimeFinished())
        m->PlayAnim(kIn, false, true);
}

// The template's methods are defined in this source file, so other files can link only to the
// kinds instantiated here. A new kind needs its own line.
template class MoleKind<NormalMole>;
template class MoleKind<CuteMole>;
template class MoleKind<NinjaMole>;

NormalMole *NormalMole::Create(const char *file, const char *name, int index)
{
    return CreateGameEntity<NormalMole>(kClassName, file, name, index);
}

CuteMole *CuteMole::Create(const char *file, const char *name, int index)
{
    return CreateGameEntity<CuteMole>(kClassName, file, name, index);
}

NinjaMole *NinjaMole::Create(const char *file, const char *name, int index)
{
    return CreateGameEntity<NinjaMole>(kClassName, file, name, index);
}

WGEntity *MoleEntity(Mole *mole)
{
    // Mole is not itself an entity, so the way to WGEntity leads through the concrete kind. The
    // type reads eNormal until Init, so a cute or ninja mole asked about earlier fails the cast
    // and gives null.
    switch (mole ? mole->GetType() : Mole::eNoMole) {
    case Mole::eNormal:
        return dynamic_cast<NormalMole *>(mole);
    case Mole::eCute:
        return dynamic_cast<CuteMole *>(mole);
    case Mole::eNinja:
        return dynamic_cast<NinjaMole *>(mole);
    default:
        return nullptr;
    }
}
