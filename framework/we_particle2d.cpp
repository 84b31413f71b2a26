// 2D particles: particle start and effects, moving particles, emitters and the manager.
#include "framework/we_particle2d.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_render.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_cursor.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"

namespace
{

// Drag of moving particles, per unit of velocity.
const float k_drag = 0.00042f;
// Frame times above this count as this much for emission.
const int32_t k_maxEmitMs = 30;
// Points along an emitter's path in one frame.
const int32_t k_maxPathPoints = 255;
// Below this an emitter counts as not having moved.
const float k_stillDistance = 0.001f;
// An emitter's particles live in blocks of this many slots, each slot room for either
// kind of particle, in whole cache lines from a line's start: a particle's step reads and
// writes the fewest lines its fields can span.
const size_t k_blockSlots = 64;
const size_t k_lineSize = 64;
const size_t k_slotSize =
    ((sizeof(WEParticle2dMovingBase) > sizeof(WEParticle2dBase) ? sizeof(WEParticle2dMovingBase)
                                                                : sizeof(WEParticle2dBase)) +
     k_lineSize - 1) /
    k_lineSize * k_lineSize;
static_assert(alignof(WEParticle2dMovingBase) <= k_lineSize &&
                  alignof(WEParticle2dBase) <= k_lineSize,
              "a slot's start suits both kinds");

// Room for the points of a frame's usual emission at once; larger counts grow as they
// are pushed.
void reservepoints(std::vector<zo_vector2d> &points, int64_t n)
{
    if (n > 0 && n <= 4096)
        points.reserve((size_t)n);
}

bool near(float a, float b, float tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

bool samebits(float a, float b)
{
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof(x));
    std::memcpy(&y, &b, sizeof(y));
    return x == y;
}

// ChooseByWeight over the weights of a list, read in place.
template <class Entry> int32_t choosebyweight(const std::vector<Entry> &entries, float draw)
{
    float sum = 0.0f;
    for (size_t i = 0; i < entries.size(); i++) {
        sum += entries[i].mWeight;
        if (sum >= draw)
            return (int32_t)i;
    }
    return -1;
}

// Four floats as one compiler vector: each lane computes exactly what the scalar form
// does. Without compiler vectors (and their shuffles) the corners are worked one by one.
#if defined(__GNUC__) && (__GNUC__ >= 12 || defined(__clang__))
#define PARTICLE_LANES 1
typedef float floatlanes __attribute__((vector_size(16)));
#else
#define PARTICLE_LANES 0
#endif

// Player 0's cursor is shown; the pointer emitter emits only then.
bool cursorvisible()
{
    return WGCursor::getinstance()->IsVisible(0) != 0;
}

} // namespace

ParticleDesc::ParticleDesc() : mDepth(zo_driver::getznearlimit()) {}

// ---------------------------------------------------------------------------------
// Particles

WEParticle2dBase::WEParticle2dBase()
    : mLife(0), mAge(0), mRotationSpeed(0), mScaleSpeed(0.0f), mRotationRest(0.0f),
      mFadeWithLife(false), mShrink(true), mCycleTowards(true), mColorCycle(false), mCyclePeriod(0),
      mCycleTimer(0), mCycleColor{255, 255, 255, 255}, mStartColor{0, 0, 0, 255}, mMoving(false),
      mRotationMin(0), mRotationMax(0), mScaleMin(0.0f), mScaleMax(0.0f), mScaleTimer(0),
      mScalePeriod(0)
{
}

int32_t WEParticle2dBase::ChooseByWeight(const std::vector<float> &weights, float draw)
{
    float sum = 0.0f;
    for (size_t i = 0; i < weights.size(); i++) {
        sum += weights[i];
        if (sum >= draw)
            return (int32_t)i;
    }
    return -1;
}

void WEParticle2dBase::Init(ParticleDesc &desc, zo_vector2d centre)
{
    mLife = (int32_t)(1000.0f * desc.mLife);
    mRotationMin = desc.mRotationMin;
    mRotationMax = desc.mRotationMax;
    mRotationSpeed = desc.mRotationSpeed;
    mShrink = desc.mShrink;
    mScaleMin = desc.mScaleMin;
    mScaleMax = desc.mScaleMax;
    mScaleSpeed = desc.mScaleSpeed;
    mScalePeriod = (int32_t)(desc.mScalePeriod * 1000.0f);
    mFadeWithLife = desc.mFadeWithLife;
    for (int c = 0; c < 4; c++)
        mCycleColor[c] = desc.mCycleColor[c];
    mCyclePeriod = (int32_t)(desc.mCyclePeriod * 1000.0f);
    mColorCycle = desc.mColorCycle;
    SetZOrder(desc.mDepth);

    int32_t chosen = choosebyweight(desc.mSprites, WGUtils::rand());
    zo_string *name = chosen >= 0 ? &desc.mSprites[(size_t)chosen].mName : nullptr;

    float draw = WGUtils::rand();
    if (desc.mRandomColor) {
        mStartColor[0] = WGUtils::Rand(0, 255);
        mStartColor[1] = WGUtils::Rand(0, 255);
        mStartColor[2] = WGUtils::Rand(0, 255);
        mStartColor[3] = 255;
        SetParticleColor(mStartColor);
    } else if (desc.mColorFromList) {
        chosen = choosebyweight(desc.mColors, draw);
        if (chosen >= 0) {
            const ParticleInitColorInfos &c = desc.mColors[(size_t)chosen];
            mStartColor[0] = c.r;
            mStartColor[1] = c.g;
            mStartColor[2] = c.b;
            mStartColor[3] = 255;
        }
        SetParticleColor(mStartColor);
    }

    if (name && name->getsize() > 0)
        SetSprite(name->getstrbuffer());
    if (!mSprite)
        return;
    SetCenterPosition(centre);
    if (mRotationMin != 0 && mRotationMax != 0)
        Rotate(WGUtils::Rand(mRotationMin, mRotationMax));
    if (!near(mScaleMin, 1.0f, 0.001f) && !near(mScaleMax, 1.0f, 0.001f))
        SetScale(WGUtils::Rand(mScaleMin, mScaleMax));
}

void WEParticle2dBase::SetParticleColor(const int32_t *rgba)
{
    SetParticleColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void WEParticle2dBase::SetParticleColor(int32_t r, int32_t g, int32_t b, int32_t a)
{
    SetColors(Color(r, g, b, a));
}

void WEParticle2dBase::DoEffect(int ms)
{
    // turning and scaling change the angle and the scale; the corners follow once
    bool moved = false;
    if (mRotationSpeed != 0) {
        mRotationRest += (float)mRotationSpeed * (float)ms / 1000.0f;
        // a negative speed never gets above 1: such a particle never turns
        if (mRotationRest > 1.0f) {
            int32_t whole = (int32_t)mRotationRest;
            mAngle += whole;
            mRotationRest -= (float)whole;
            moved = true;
        }
    }
    if (!near(mScaleSpeed, 0.0f, 0.001f)) {
        float delta = mScaleSpeed * (float)ms / 1000.0f;
        mScale = mShrink ? mScale - delta : mScale + delta;
        moved = true;
    }
    if (moved)
        UpdateCorners();
    if (mFadeWithLife) {
        // a particle of no life is gone before it fades
        float left = mLife > 0 ? 1.0f - (float)mAge / (float)mLife : 0.0f;
        SetAlpha(WGUtils::Round(255.0f * left));
    }
    if (mColorCycle && mCyclePeriod > 0) {
        mCycleTimer += ms;
        if (mCycleTimer > mCyclePeriod) {
            mCycleTimer -= mCyclePeriod;
            mCycleTowards = !mCycleTowards;
        }
        float p = (float)mCycleTimer / (float)mCyclePeriod;
        float f = mCycleTowards ? p : 1.0f - p;
        int32_t rgb[3];
        for (int c = 0; c < 3; c++)
            rgb[c] = WGUtils::Round((float)mStartColor[c] +
                                    (float)(mCycleColor[c] - mStartColor[c]) * f);
        SetParticleColor(rgb[0], rgb[1], rgb[2], mColor.a);
    }
}

// What the particles of one frame share: the frame time, and the turn and the scale
// change of the last speed seen at that time (the particles of an emitter share theirs).
struct WEParticle2dBase::FrameShares {
    explicit FrameShares(int frameMs) : ms(frameMs), fms((float)frameMs) {}
    int ms;
    float fms;
    // a speed of 0 is never looked up: it is the mark of none worked yet
    int32_t turnSpeed = 0;
    float turn = 0.0f;
    float growSpeed = 0.0f;
    float grow = 0.0f;
    int32_t fadeAge = 0, fadeLife = 0, fadeAlpha = 0;
    bool haveFade = false;
    int32_t cycleTimer = 0, cyclePeriod = 0;
    bool cycleTowards = false;
    int32_t cycleStart[3] = {0, 0, 0}, cycleEnd[3] = {0, 0, 0}, cycleRgb[3] = {0, 0, 0};
    bool haveCycle = false;
};

// DoEffect, the age and the moving particle's Step for one particle, with the picture's
// corners and moves worked as UpdateCorners and Move work them.
inline __attribute__((always_inline)) void WEParticle2dBase::StepOne(WEParticle2dBase &p,
                                                                     FrameShares &s)
{
    const float fms = s.fms;
    auto placecorners = [](WEParticle2dBase &q) {
        const float(&cosine)[8192] = zo_eng3d_fcos;
        const float(&sine)[8192] = zo_eng3d_fsin;
        const float kx = q.mHalfWidth * q.mScale * q.mScaleX * q.mInvCosTetaZero;
        const float ky = q.mHalfHeight * q.mScale * q.mScaleY * q.mInvSinTetaZero;
        const zo_vector2d c = q.mCenter;
        const int32_t t = q.mTetaZero, a = q.mAngle;
#if PARTICLE_LANES
        // the four corners in the lanes of one vector, each lane as the scalar form
        const int32_t b[4] = {(4096 - t + a) & 8191, (4096 + t + a) & 8191, (t + a) & 8191,
                              (-t + a) & 8191};
        const floatlanes cx = {cosine[b[0]], cosine[b[1]], cosine[b[2]], cosine[b[3]]};
        const floatlanes sy = {sine[b[0]], sine[b[1]], sine[b[2]], sine[b[3]]};
        const floatlanes x = c.x + kx * cx, y = c.y - ky * sy;
        const floatlanes first = __builtin_shufflevector(x, y, 0, 4, 1, 5);
        const floatlanes second = __builtin_shufflevector(x, y, 2, 6, 3, 7);
        q.mTopLeft = zo_vector2d(first[0], first[1]);
        q.mBottomLeft = zo_vector2d(first[2], first[3]);
        q.mTopRight = zo_vector2d(second[0], second[1]);
        q.mBottomRight = zo_vector2d(second[2], second[3]);
#else
        auto corner = [&](int32_t base, zo_vector2d &out) {
            const int32_t b = (base + a) & 8191;
            out.x = c.x + kx * cosine[b];
            out.y = c.y - ky * sine[b];
        };
        corner(t, q.mTopRight);
        corner(4096 - t, q.mTopLeft);
        corner(4096 + t, q.mBottomLeft);
        corner(-t, q.mBottomRight);
#endif
    };
    [[maybe_unused]] auto shift = [](WEParticle2dBase &q, zo_vector2d d) {
        q.mPosition.x = q.mPosition.x + d.x;
        q.mPosition.y = q.mPosition.y + d.y;
        q.mCenter.x = q.mPosition.x + q.mHalfWidth;
        q.mCenter.y = q.mPosition.y + q.mHalfHeight;
        // written out: a loop over the corners' addresses is kept as one by the compiler
        auto move = [d](zo_vector2d &c) {
            c.x = c.x + d.x;
            c.y = c.y + d.y;
        };
        move(q.mTopLeft);
        move(q.mBottomLeft);
        move(q.mTopRight);
        move(q.mBottomRight);
    };
    bool moved = false;
    if (p.mRotationSpeed != 0) {
        if (p.mRotationSpeed != s.turnSpeed) {
            s.turnSpeed = p.mRotationSpeed;
            s.turn = (float)s.turnSpeed * fms / 1000.0f;
        }
        p.mRotationRest += s.turn;
        if (p.mRotationRest > 1.0f) {
            int32_t whole = (int32_t)p.mRotationRest;
            p.mAngle += whole;
            p.mRotationRest -= (float)whole;
            moved = true;
        }
    }
    if (!near(p.mScaleSpeed, 0.0f, 0.001f)) {
        if (!samebits(p.mScaleSpeed, s.growSpeed)) {
            s.growSpeed = p.mScaleSpeed;
            s.grow = s.growSpeed * fms / 1000.0f;
        }
        p.mScale = p.mShrink ? p.mScale - s.grow : p.mScale + s.grow;
        moved = true;
    }
    if (moved)
        placecorners(p);
    if (p.mFadeWithLife) {
        // particles born in the same frame of one emitter come one after the other, of
        // one age and life: their alpha is worked once
        if (!s.haveFade || p.mAge != s.fadeAge || p.mLife != s.fadeLife) {
            float left = p.mLife > 0 ? 1.0f - (float)p.mAge / (float)p.mLife : 0.0f;
            s.fadeAge = p.mAge;
            s.fadeLife = p.mLife;
            s.fadeAlpha = WGUtils::Round(255.0f * left);
            s.haveFade = true;
        }
        p.mColor.a = s.fadeAlpha;
    }
    if (p.mColorCycle && p.mCyclePeriod > 0) {
        p.mCycleTimer += s.ms;
        if (p.mCycleTimer > p.mCyclePeriod) {
            p.mCycleTimer -= p.mCyclePeriod;
            p.mCycleTowards = !p.mCycleTowards;
        }
        // the same for the cycle's colour, from one point of the same cycle
        const bool same = s.haveCycle && p.mCycleTimer == s.cycleTimer &&
                          p.mCyclePeriod == s.cyclePeriod && p.mCycleTowards == s.cycleTowards &&
                          std::memcmp(p.mStartColor, s.cycleStart, sizeof(s.cycleStart)) == 0 &&
                          std::memcmp(p.mCycleColor, s.cycleEnd, sizeof(s.cycleEnd)) == 0;
        if (!same) {
            float t = (float)p.mCycleTimer / (float)p.mCyclePeriod;
            float f = p.mCycleTowards ? t : 1.0f - t;
            for (int c = 0; c < 3; c++) {
                s.cycleStart[c] = p.mStartColor[c];
                s.cycleEnd[c] = p.mCycleColor[c];
                s.cycleRgb[c] = WGUtils::Round((float)p.mStartColor[c] +
                                               (float)(p.mCycleColor[c] - p.mStartColor[c]) * f);
            }
            s.cycleTimer = p.mCycleTimer;
            s.cyclePeriod = p.mCyclePeriod;
            s.cycleTowards = p.mCycleTowards;
            s.haveCycle = true;
        }
        p.mColor.r = s.cycleRgb[0];
        p.mColor.g = s.cycleRgb[1];
        p.mColor.b = s.cycleRgb[2];
    }
    p.mAge += s.ms;
    if (!p.mMoving)
        return;
    WEParticle2dMovingBase &m = static_cast<WEParticle2dMovingBase &>(p);
    if (m.mMass == 0.0f)
        return;
    const zo_vector2d force = m.mPull;
#if PARTICLE_LANES
    // the velocity worked once in the lanes (x, y, x, y), each lane as the scalar form,
    // and added to the four corners as it stands
    const floatlanes velocity = {m.mVelocity.x, m.mVelocity.y, m.mVelocity.x, m.mVelocity.y};
    const floatlanes pull = {force.x, force.y, force.x, force.y};
    const floatlanes a = (pull - k_drag * velocity) / m.mMass;
    const floatlanes v = velocity + a * fms / 1000.0f;
    m.mVelocity = zo_vector2d(v[0], v[1]);
    m.mPosition.x = m.mPosition.x + v[0];
    m.mPosition.y = m.mPosition.y + v[1];
    m.mCenter.x = m.mPosition.x + m.mHalfWidth;
    m.mCenter.y = m.mPosition.y + m.mHalfHeight;
    floatlanes first = {m.mTopLeft.x, m.mTopLeft.y, m.mBottomLeft.x, m.mBottomLeft.y};
    floatlanes second = {m.mTopRight.x, m.mTopRight.y, m.mBottomRight.x, m.mBottomRight.y};
    first += v;
    second += v;
    m.mTopLeft = zo_vector2d(first[0], first[1]);
    m.mBottomLeft = zo_vector2d(first[2], first[3]);
    m.mTopRight = zo_vector2d(second[0], second[1]);
    m.mBottomRight = zo_vector2d(second[2], second[3]);
#else
    const float ax = (force.x - k_drag * m.mVelocity.x) / m.mMass;
    const float ay = (force.y - k_drag * m.mVelocity.y) / m.mMass;
    const zo_vector2d v(m.mVelocity.x + ax * fms / 1000.0f, m.mVelocity.y + ay * fms / 1000.0f);
    m.mVelocity = v;
    shift(m, v);
#endif
}

void WEParticle2dBase::StepParticles(WEParticle2dBase *const *particles, size_t n, int ms)
{
    // one body for every particle, so that what the particles share stays in registers
    FrameShares s(ms);
    for (size_t i = 0; i < n; i++)
        StepOne(*particles[i], s);
}

void WEParticle2dBase::Update()
{
    int ms = zo_driver::gettimer();
    DoEffect(ms);
    mAge += ms;
}

void WEParticle2dBase::Render()
{
    WEPicture::Render();
}

void WEParticle2dBase::DrawQuad()
{
    if (mShaking || mRotating || mFadeDuration > 0.0f) {
        WEPicture::Render();
        return;
    }
    if (!mSprite)
        return;
    mRenderAlpha = mColor.a;
    DrawSprite();
}

WEParticle2dMovingBase::WEParticle2dMovingBase()
    : mMass(0.0f), mForceDirection(eForceDown), mForce(0.98f), mPull(Pull())
{
    mMoving = true;
}

void WEParticle2dMovingBase::Init(ParticleDesc &desc, zo_vector2d centre)
{
    WEParticle2dBase::Init(desc, centre);
    mMass = desc.mMass;
    mForceDirection = desc.mForceDirection;
    mForce = desc.mForce;
    mPull = Pull();
    float speed = WGUtils::Rand(desc.mSpeedMin, desc.mSpeedMax);
    zo_vector2d direction = WEUtils::RotateVector2d(
        zo_vector2d(1.0f, 0.0f), WGUtils::Rand(desc.mDirectionMin, desc.mDirectionMax));
    int ms = zo_driver::gettimer();
    // a particle without mass takes no impulse and does not move
    float impulse = mMass != 0.0f ? speed / mMass : 0.0f;
    mVelocity = zo_vector2d(direction.x * impulse * (float)ms / 1000.0f,
                            direction.y * impulse * (float)ms / 1000.0f);
    Step(ms);
}

zo_vector2d WEParticle2dMovingBase::Pull() const
{
    const float f = mForce * mMass;
    return mForceDirection == eForceLeft    ? zo_vector2d(-f, 0.0f)
           : mForceDirection == eForceRight ? zo_vector2d(f, 0.0f)
           : mForceDirection == eForceUp    ? zo_vector2d(0.0f, -f)
                                            : zo_vector2d(0.0f, f);
}

void WEParticle2dMovingBase::Step(int ms)
{
    if (mMass == 0.0f)
        return;
    const zo_vector2d force = mPull;
    float ax = (force.x - k_drag * mVelocity.x) / mMass;
    float ay = (force.y - k_drag * mVelocity.y) / mMass;
    mVelocity =
        zo_vector2d(mVelocity.x + ax * (float)ms / 1000.0f, mVelocity.y + ay * (float)ms / 1000.0f);
    Move(mVelocity);
}

void WEParticle2dMovingBase::Update()
{
    WEParticle2dBase::Update();
    Step(zo_driver::gettimer());
}

void WEParticle2dMovingBase::Render()
{
    WEParticle2dBase::Render();
}

// ---------------------------------------------------------------------------------
// Emitters

void *WEParticle2dEmitter::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void WEParticle2dEmitter::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

WEParticle2dEmitter::WEParticle2dEmitter()
    : mBurst(false), mBurstDone(false), mLife(0), mAge(0), mName("InvalidEmitter"), mRate(0.0f),
      mEmissionMode(3), mSpacing(0.0f), mOwed(0.0f), mRadiusMin(0.0f), mRadiusMax(0.0f),
      mAngleMin(0), mAngleMax(0)
{
}

WEParticle2dEmitter::~WEParticle2dEmitter()
{
    RemoveParticle();
    for (void *block : mBlocks)
        zo_mem_deallocdebug(block, source, __LINE__);
}

void WEParticle2dEmitter::Init(ParticleEmitterDesc &d)
{
    mPosition = mPreviousPosition = d.mPosition;
    mName = d.mName;
    mRate = d.mRate;
    mRadiusMin = d.mRadiusMin;
    mRadiusMax = d.mRadiusMax;
    mAngleMin = d.mAngleMin;
    mAngleMax = d.mAngleMax;
    mSpacing = d.mSpacing;
    mBurst = d.mBurst;
    mParticleDesc = d.mParticle;
    mEmissionMode = d.mEmissionMode;
    mLife = mBurst ? INT_MAX : (int32_t)(1000.0f * d.mLife);
}

void WEParticle2dEmitter::SetEmitterPosition(zo_vector2d p)
{
    mPreviousPosition = mPosition;
    mPosition = p;
}

std::vector<zo_vector2d> WEParticle2dEmitter::GetParticleToEmit()
{
    std::vector<zo_vector2d> points;
    int32_t t = zo_driver::gettimer();
    t = t < 0 ? 0 : t > k_maxEmitMs ? k_maxEmitMs : t;
    const float due = mRate * (float)t / 1000.0f;

    auto around = [&](zo_vector2d p) {
        float r = WGUtils::Rand(mRadiusMin, mRadiusMax);
        zo_vector2d off =
            WEUtils::RotateVector2d(zo_vector2d(0.0f, r), WGUtils::Rand(mAngleMin, mAngleMax));
        points.push_back(zo_vector2d(p.x + off.x, p.y + off.y));
    };

    if (mEmissionMode >= eEmitPoint) {
        if (mBurst) {
            mOwed = mRate;
            mBurstDone = true;
        } else {
            mOwed += due;
        }
        if (mOwed > 1.0f) {
            int32_t n = (int32_t)std::floor(mOwed);
            mOwed -= (float)n;
            reservepoints(points, n);
            for (int32_t i = 0; i < n; i++)
                around(mPosition);
        }
        return points;
    }

    zo_vector2d d(mPreviousPosition.x - mPosition.x, mPreviousPosition.y - mPosition.y);
    if (near(d.x, 0.0f, k_stillDistance) && near(d.y, 0.0f, k_stillDistance)) {
        mOwed = 0.0f;
        return points;
    }
    float dist = std::sqrt(d.x * d.x + d.y * d.y);
    zo_vector2d u(d.x / dist, d.y / dist);
    // dist / 0 and huge ratios are more points than a path takes
    float ratio = mSpacing != 0.0f ? dist / mSpacing : (float)k_maxPathPoints;
    int32_t k = ratio >= (float)k_maxPathPoints ? k_maxPathPoints : WGUtils::Round(ratio);
    k = k < 1 ? 1 : k;
    if (mBurst) {
        mOwed = mRate;
        mBurstDone = true;
    } else {
        mOwed += k == 1 ? due * ratio : due;
    }
    float step = dist / (float)k;
    if (mOwed > 1.0f) {
        int32_t n = (int32_t)std::floor(mOwed);
        mOwed -= (float)n;
        reservepoints(points, (int64_t)n * k);
        for (int32_t j = 0; j < k; j++)
            for (int32_t i = 0; i < n; i++)
                around(zo_vector2d(mPosition.x + u.x * step * (float)j,
                                   mPosition.y + u.y * step * (float)j));
    }
    return points;
}

void WEParticle2dEmitter::EmitParticle()
{
    for (const zo_vector2d &p : GetParticleToEmit()) {
        WEParticle2dBase *particle = NewParticle(mParticleDesc.mType);
        if (!particle)
            return;
        particle->Init(mParticleDesc, p);
        mParticles.push_back(particle);
    }
}

void WEParticle2dEmitter::Update()
{
    if (mEmissionMode == eEmitPointer && cursorvisible()) {
        EmitParticle();
    } else if (mBurst) {
        if (!mBurstDone)
            EmitParticle();
    } else {
        mAge += zo_driver::gettimer();
        if (mAge < mLife)
            EmitParticle();
    }
    // the dead are destroyed and closed up behind, the living keep their order and step,
    // in one pass: a step touches nothing a death does
    WEParticle2dBase::FrameShares s(zo_driver::gettimer());
    WEParticle2dBase **list = mParticles.data();
    const size_t n = mParticles.size();
    size_t kept = 0;
    for (size_t i = 0; i < n; i++) {
        WEParticle2dBase *p = list[i];
        if (p->IsDead()) {
            DeleteParticle(p);
        } else {
            list[kept++] = p;
            WEParticle2dBase::StepOne(*p, s);
        }
    }
    mParticles.resize(kept);
}

void WEParticle2dEmitter::Render()
{
    // every particle here is one of the two kinds made by NewParticle, whose Render() is
    // the picture's
    for (size_t i = mParticles.size(); i-- > 0;)
        mParticles[i]->DrawQuad();
}

bool WEParticle2dEmitter::IsFinished() const
{
    if (mEmissionMode == eEmitPointer)
        return false;
    if (mBurst)
        return mBurstDone && mParticles.empty();
    return mAge >= mLife && mParticles.empty();
}

void WEParticle2dEmitter::RemoveParticle()
{
    for (WEParticle2dBase *p : mParticles)
        DeleteParticle(p);
    mParticles.clear();
}

WEParticle2dBase *WEParticle2dEmitter::NewParticle(int32_t type)
{
    if (mFreeSlots.empty()) {
        auto *raw = (unsigned char *)zo_mem_clearallocdebug(
            (int32_t)(k_slotSize * k_blockSlots + k_lineSize - 1), source, __LINE__);
        if (!raw)
            return nullptr;
        mBlocks.push_back(raw);
        unsigned char *block =
            raw + (k_lineSize - (uintptr_t)raw % k_lineSize) % k_lineSize; // a line's start
        // the block's first slot is taken first
        for (size_t i = k_blockSlots; i-- > 0;)
            mFreeSlots.push_back(block + i * k_slotSize);
    }
    void *slot = mFreeSlots.back();
    mFreeSlots.pop_back();
    // cleared as a particle's own allocation is
    std::memset(slot, 0, k_slotSize);
    if (type == eParticleMoving)
        return ::new (slot) WEParticle2dMovingBase;
    return ::new (slot) WEParticle2dBase;
}

void WEParticle2dEmitter::DeleteParticle(WEParticle2dBase *particle)
{
    particle->~WEParticle2dBase();
    mFreeSlots.push_back(particle);
}

// ---------------------------------------------------------------------------------
// Manager

WEParticle2dManager::~WEParticle2dManager()
{
    for (WEParticle2dEmitter *e : mEmitters)
        delete e;
    mEmitters.clear();
    delete mPointerEmitter;
    mPointerEmitter = nullptr;
}

void WEParticle2dManager::InsertParticle2dEmitter(WEParticle2dEmitter *emitter)
{
    if (!emitter)
        return;
    if (emitter->GetEmissionMode() == eEmitPointer) {
        zo_driver::messagebox("WEParticle2dManager: You have tried to insert a pointer type "
                              "emitter, it is bad! Use SetParticle2dPointerEmitter() instead.");
        return;
    }
    mEmitters.push_back(emitter);
}

void WEParticle2dManager::RemoveParticle2dEmitter(WEParticle2dEmitter *emitter)
{
    for (size_t i = 0; i < mEmitters.size(); i++)
        if (mEmitters[i] == emitter) {
            mEmitters.erase(mEmitters.begin() + (std::ptrdiff_t)i);
            return;
        }
}

void WEParticle2dManager::SetParticle2dPointerEmitter(WEParticle2dEmitter *emitter)
{
    if (mPointerEmitter != emitter)
        delete mPointerEmitter;
    mPointerEmitter = emitter;
    mPointerEmitterOn = emitter != nullptr;
}

void WEParticle2dManager::SetParticle2dPointerEmitterOn(bool on)
{
    mPointerEmitterOn = on && mPointerEmitter;
}

void WEParticle2dManager::Update()
{
    if (mPointerEmitter) {
        // the path runs from where the cursor was last frame to where it is now
        mPointerEmitter->SetEmitterPosition(WGCursor::getinstance()->GetPosition(0));
        if (mPointerEmitterOn)
            mPointerEmitter->Update();
    }
    for (size_t i = mEmitters.size(); i-- > 0;) {
        WEParticle2dEmitter *e = mEmitters[i];
        e->Update();
        if (e->IsFinished()) {
            delete e;
            mEmitters.erase(mEmitters.begin() + (std::ptrdiff_t)i);
        }
    }
}

void WEParticle2dManager::Render()
{
    if (mPointerEmitter && mPointerEmitterOn)
        mPointerEmitter->Render();
    for (size_t i = mEmitters.size(); i-- > 0;)
        mEmitters[i]->Render();
}
