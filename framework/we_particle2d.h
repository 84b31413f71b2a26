// Screen-space particles made of pictures: still and moving particles, emitters that
// make them at a point or along the path they moved, and the manager that updates and
// draws the running emitters. Distances in screen units, angles in engine units,
// description times in seconds, run-time times in milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/classes/zo_singleton.h"
#include "engine/classes/zo_string.h"
#include "framework/we_picture.h"
#include "framework/we_string.h"

struct ParticleSpriteInfos {
    zo_string mName = "Invalid";
    float mWeight = 1.0f;
};

struct ParticleInitColorInfos {
    int32_t r = 0, g = 0, b = 0, a = 0;
    float mWeight = 0.0f;
};

// Particle types and force directions.
enum { eParticleStill = 0, eParticleMoving = 1 };
enum { eForceLeft = 0, eForceRight = 1, eForceUp = 2, eForceDown = 3 };
// Emission modes: along the path while the pointer shows, along the path, around a
// point (2 and above).
enum { eEmitPointer = 0, eEmitPath = 1, eEmitPoint = 2 };

struct ParticleDesc {
    ParticleDesc();

    int32_t mType = eParticleStill;
    std::vector<ParticleSpriteInfos> mSprites;
    std::vector<ParticleInitColorInfos> mColors;
    float mLife = 0.0f;
    int32_t mRotationMin = 0, mRotationMax = 0;
    int32_t mRotationSpeed = 0; // angle units per second
    bool mShrink = false;
    float mScaleMin = 1.0f, mScaleMax = 1.0f;
    float mScaleSpeed = 0.0f; // per second
    float mScalePeriod = 0.0f;
    bool mFadeWithLife = false;
    int32_t mCycleColor[4] = {255, 255, 255, 255};
    float mCyclePeriod = 1.0f; // seconds for one half of the cycle
    bool mRandomColor = false;
    bool mColorFromList = false;
    bool mColorCycle = false;
    float mDepth; // the driver's nearest accepted depth
    float mMass = 0.0f;
    float mSpeedMin = 0.0f, mSpeedMax = 0.0f;
    float mForce = 0.98f;
    int32_t mDirectionMin = 0, mDirectionMax = 0;
    int32_t mForceDirection = eForceDown;
};

struct ParticleEmitterDesc {
    zo_vector2d mPosition;
    float mLife = 0.0f;
    WEString mName = "Invalid";
    float mRate = 0.0f; // particles per second
    float mRadiusMin = 0.0f, mRadiusMax = 0.0f;
    int32_t mAngleMin = 0, mAngleMax = 0;
    float mSpacing = 0.0f;
    bool mBurst = false;
    ParticleDesc mParticle;
    int32_t mEmissionMode = eEmitPoint;
};

class WEParticle2dBase : public WEPicture
{
public:
    WEParticle2dBase();
    ~WEParticle2dBase() override = default;

    virtual void Init(ParticleDesc &desc, zo_vector2d centre);
    virtual void Update();
    virtual void Render();
    // Turning, scaling, fading and the colour cycle for ms milliseconds.
    void DoEffect(int ms);
    // The first entry at which the running sum of weights reaches draw; -1 when none.
    static int32_t ChooseByWeight(const std::vector<float> &weights, float draw);
    // Steps n particles by ms milliseconds, each exactly as its own Update() would at
    // that frame time, with what the particles of one frame share worked out once.
    static void StepParticles(WEParticle2dBase *const *particles, size_t n, int ms);

    int32_t GetLife() const { return mLife; }
    int32_t GetAge() const { return mAge; }
    bool IsDead() const { return mAge >= mLife; }

protected:
    friend class WEParticle2dEmitter;
    struct FrameShares;
    static void StepOne(WEParticle2dBase &p, FrameShares &s);
    // Render() of a particle, the picture's effects passed over while none runs.
    void DrawQuad();
    // The picture's colour.
    void SetParticleColor(const int32_t *rgba);
    void SetParticleColor(int32_t r, int32_t g, int32_t b, int32_t a);

    // what a frame's step reads and writes first, right after the picture's corners and
    // placing; the start's bounds and the scale timer after it
    int32_t mLife;
    int32_t mAge;
    int32_t mRotationSpeed;
    float mScaleSpeed;
    float mRotationRest;
    bool mFadeWithLife;
    bool mShrink;
    bool mCycleTowards;
    bool mColorCycle;
    int32_t mCyclePeriod;
    int32_t mCycleTimer;
    int32_t mCycleColor[4];
    int32_t mStartColor[4];
    bool mMoving; // a WEParticle2dMovingBase, stepped by its force after the effects
    int32_t mRotationMin, mRotationMax;
    float mScaleMin, mScaleMax;
    int32_t mScaleTimer;
    int32_t mScalePeriod;
};

class WEParticle2dMovingBase : public WEParticle2dBase
{
public:
    WEParticle2dMovingBase();

    void Init(ParticleDesc &desc, zo_vector2d centre) override;
    void Update() override;
    void Render() override;
    zo_vector2d GetVelocity() const { return mVelocity; }

private:
    friend class WEParticle2dBase;
    void Step(int ms);
    // The force of the direction, force and mass.
    zo_vector2d Pull() const;

    float mMass;
    int32_t mForceDirection;
    float mForce;
    zo_vector2d mVelocity; // screen units per frame
    zo_vector2d mPull;     // Pull(), worked once the three are set
};

class WEParticle2dEmitter
{
public:
    static constexpr char source[] = "we_particle2d.h";

    WEParticle2dEmitter();
    // Destroys the particles still alive.
    virtual ~WEParticle2dEmitter();
    WEParticle2dEmitter(const WEParticle2dEmitter &) = delete;
    WEParticle2dEmitter &operator=(const WEParticle2dEmitter &) = delete;

    virtual void Update();
    virtual void Render();
    virtual void Init(ParticleEmitterDesc &desc);
    virtual void EmitParticle();

    // Previous position = position, position = p.
    void SetEmitterPosition(zo_vector2d p);
    // The points new particles start at this frame (fractions owed carried over).
    std::vector<zo_vector2d> GetParticleToEmit();
    bool IsFinished() const;
    // Destroys every particle at once.
    void RemoveParticle();

    int32_t GetParticleCount() const { return (int32_t)mParticles.size(); }
    WEParticle2dBase *GetParticle(int32_t i) const { return mParticles[(size_t)i]; }
    float GetOwed() const { return mOwed; }
    int32_t GetEmissionMode() const { return mEmissionMode; }
    bool IsBurstDone() const { return mBurstDone; }

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

private:
    // A particle of the given type made in a free slot of the emitter's blocks (null when
    // no block can be had), and one destroyed, its slot freed for the next.
    WEParticle2dBase *NewParticle(int32_t type);
    void DeleteParticle(WEParticle2dBase *particle);

    std::vector<WEParticle2dBase *> mParticles;
    std::vector<void *>
        mBlocks; // as allocated: k_blockSlots particles each, from the first line start
    std::vector<void *> mFreeSlots; // taken from the back
    bool mBurst;
    bool mBurstDone;
    int32_t mLife;
    int32_t mAge;
    WEString mName;
    float mRate;
    int32_t mEmissionMode;
    zo_vector2d mPosition, mPreviousPosition;
    float mSpacing;
    float mOwed;
    float mRadiusMin, mRadiusMax;
    int32_t mAngleMin, mAngleMax;
    ParticleDesc mParticleDesc;
};

class WEParticle2dManager : public zo_singleton<WEParticle2dManager>
{
public:
    WEParticle2dManager() {}
    ~WEParticle2dManager() override;

    // Null does nothing; a pointer emitter is refused with a message. An inserted
    // emitter belongs to the manager until removed: it is destroyed once finished.
    void InsertParticle2dEmitter(WEParticle2dEmitter *emitter);
    // Takes the emitter out of the list without destroying it.
    void RemoveParticle2dEmitter(WEParticle2dEmitter *emitter);
    // The emitter that follows player 0's cursor, owned by the manager from now on and
    // switched on; the one it replaces is destroyed. Null empties the slot.
    void SetParticle2dPointerEmitter(WEParticle2dEmitter *emitter);
    WEParticle2dEmitter *GetParticle2dPointerEmitter() const { return mPointerEmitter; }
    // Off, the pointer emitter still follows the cursor but neither updates nor draws.
    void SetParticle2dPointerEmitterOn(bool on);
    bool IsParticle2dPointerEmitterOn() const { return mPointerEmitterOn; }
    // Every frame: the pointer emitter moves to player 0's cursor and, when on,
    // updates; then the listed emitters update and the finished ones are destroyed.
    void Update();
    void Render();
    int32_t GetEmitterCount() const { return (int32_t)mEmitters.size(); }

private:
    WEParticle2dEmitter *mPointerEmitter = nullptr;
    std::vector<WEParticle2dEmitter *> mEmitters;
    bool mPointerEmitterOn = false;
};
