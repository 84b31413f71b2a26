// Whack-a-mole's moles: the Mole part shared by the three kinds (state, hit rules,
// look-around and going-down timers) and the kinds themselves, entities whose life in
// a hole is driven only by the callbacks of their four animations: "mole_out",
// "mole_idle", "mole_in" and "mole_hit".
#pragma once

#include <cstdint>

#include "framework/wg_entity.h"
#include "framework/wg_vector.h"

class MoleHole;
class WETimer;

class Mole
{
public:
    static constexpr char source[] = "mole.h";

    enum MoleType { eNormal = 0, eCute = 1, eNinja = 2, eNoMole = 3 };
    enum MoleState {
        eParked = 0,
        eComingOut = 1,
        eGoingIn = 2,
        eLookingAround = 3,
        eFinished = 4,
        eHitState = 5,
    };
    // Seconds a mole going back in can still be hit.
    static constexpr float kGoingDownGrace = 0.5f;

    Mole();
    virtual ~Mole();
    Mole(const Mole &) = delete;
    Mole &operator=(const Mole &) = delete;

    virtual void Update() {}
    virtual void Start();
    virtual void Hit();
    virtual void Reset();

    // Parked, at home position, of that type; both timers ready (never running out).
    void Init(zo_vector3d position, MoleType type);
    void SetMoleScore(int score) { mScoreValue = score; }
    // Bounds of the look-around time, hundredths of a second.
    void SetIdleTimePercentages(int minimum, int maximum);
    void SetOwner(MoleHole *owner) { mOwner = owner; }
    void SetHomePosition(zo_vector3d position) { mHomePosition = position; }
    // A hit now would count; a going-in mole past its grace has its stopwatch stopped.
    bool IsActive();
    bool IsInHole() const;
    bool IsMissed() const { return mState == eFinished; }
    bool IsHit() const { return mState == eHitState; }
    bool IsInUse() const { return mInUse; }
    void ForceState(MoleState state) { mState = state; }
    MoleState GetState() const { return mState; }
    int GetScoreValue() const { return mScoreValue; }
    MoleType GetType() const { return mType; }
    MoleHole *GetOwner() const { return mOwner; }
    zo_vector3d GetHomePosition() const { return mHomePosition; }
    // Idle time drawn between the bounds (hundredths to seconds); the idle timer restarts.
    void StartIdleTimer();
    // Once the idle timer has passed the idle time: stops it and answers true.
    bool IsIdleTimeFinished();
    void StartHitDuringGoingDownAnimTimer();

    MoleType mType = eNormal;
    WETimer *mIdleTimer = nullptr; // owned, "MoleIdleTimer"
    int32_t mMinIdle = 100;        // hundredths of a second
    int32_t mMaxIdle = 100;
    float mIdleTime = 1.0f;             // seconds
    WETimer *mGoingDownTimer = nullptr; // owned, "MoleHitDuringGoingDownTimer"
    float mGoingDownGrace = kGoingDownGrace;
    int32_t mScoreValue = 0;
    MoleHole *mOwner = nullptr;
    bool mHitFlag = false;
    bool mInUse = false;
    MoleState mState = eParked;
    zo_vector3d mHomePosition;
};

// What makes a kind: its type, class name and how its hit ends. The entity part
// comes first, the Mole part after it.
template <class Kind> class MoleKind : public WGEntity, public Mole
{
public:
    MoleKind(const char *file, const char *name, int index) : WGEntity(file, name, index) {}
    ~MoleKind() override {}

    // The entity's update only.
    void Update() override { WGEntity::Update(); }
    // Hidden, callbacks registered, parked at position, then "mole_out" played: its
    // begin runs at once, so a freshly initialised mole is in state 1.
    void Init(zo_vector3d position, int angleX, int angleY, int angleZ) override;
    // Lent to a hole: shown at home, coming out.
    void Start() override;
    // Back to the pool: at home, parked.
    void Reset() override;

    // The callbacks, with the entity itself as their data.
    static void BeginOut(WGEntity *, char *, void *data);
    static void BeginIn(WGEntity *, char *, void *data);
    static void BeginIdle(WGEntity *, char *, void *data);
    static void BeginHit(WGEntity *, char *, void *data);
    static void EndOut(WGEntity *, char *, void *data);
    static void EndIn(WGEntity *, char *, void *data);
    static void EndIdle(WGEntity *, char *, void *data);
    static void EndHit(WGEntity *, char *, void *data);
    static void DuringOut(WGEntity *, char *, void *data);
    static void DuringIn(WGEntity *, char *, void *data);
    static void DuringIdle(WGEntity *, char *, void *data);

private:
    // The data as this kind, or null after the kind's message naming the callback.
    static Kind *Self(void *data, const char *callback);
};

class NormalMole : public MoleKind<NormalMole>
{
public:
    static constexpr char kClassName[] = "NormalMole";
    static constexpr MoleType kType = eNormal;
    static constexpr bool kHitGoesBackIn = false;
    static constexpr char kEndHitName[] = "EndMoleHitPinkAnimCallBack";

    static NormalMole *Create(const char *file, const char *name, int index);
    NormalMole(const char *file, const char *name, int index) : MoleKind(file, name, index) {}
};

class CuteMole : public MoleKind<CuteMole>
{
public:
    static constexpr char kClassName[] = "CuteMole";
    static constexpr MoleType kType = eCute;
    static constexpr bool kHitGoesBackIn = true;
    static constexpr char kEndHitName[] = "EndMoleHitAnimCallBack";

    static CuteMole *Create(const char *file, const char *name, int index);
    CuteMole(const char *file, const char *name, int index) : MoleKind(file, name, index) {}
};

class NinjaMole : public MoleKind<NinjaMole>
{
public:
    static constexpr char kClassName[] = "NinjaMole";
    static constexpr MoleType kType = eNinja;
    static constexpr bool kHitGoesBackIn = false;
    static constexpr char kEndHitName[] = "EndMoleHitPinkAnimCallBack";

    static NinjaMole *Create(const char *file, const char *name, int index);
    NinjaMole(const char *file, const char *name, int index) : MoleKind(file, name, index) {}
};

// The entity of a mole of any kind, or null.
WGEntity *MoleEntity(Mole *mole);
