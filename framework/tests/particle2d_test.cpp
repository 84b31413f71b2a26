// 2D particles under a forced frame time: what emitters owe and emit at a point, in
// bursts and along a path, the weighted choices, the start angle and scale, the effects,
// moving particles, and the manager's list.
#include "framework/tests/draw_fixture.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/classes/zo_sys.h"
#include "engine/kernel/zo_sys.h"
#include "framework/we_particle2d.h"
#include "framework/wg_cursor.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"

namespace
{

// Sets up what each particle test relies on: the sprite set that holds "pic", a fixed random seed
// and a forced frame of 16 ms. Tests that need other draws or another frame time set them again
// themselves.
class Particles : public DrawTest
{
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        // The fixture file has to be added before the sprite set is loaded from it.
        addFixture("sprites/pics.cfg");
        ASSERT_NE(
            WGSpriteSetManager::getinstance()->LoadSpriteSet((char *)"sprites/pics.cfg", nullptr),
            nullptr);
        // With the same seed the random choices of a test repeat from run to run.
        zo_sys_initrandom(11);
        frameMs(16);
    }
    void TearDown() override
    {
        // The forced time is not held by the fixture and would outlast the test, so it is set back
        // to zero.
        zo_sys_forcetimer(0.0f);
        DrawTest::TearDown();
    }
    // Stays in force for the updates that follow, until the next call.
    static void frameMs(int ms) { zo_sys_forcetimer((float)ms); }

    // A point emitter of the sprite "pic" living long, particles of one second.
    static ParticleEmitterDesc pointDesc(float rate, bool burst = false)
    {
        ParticleEmitterDesc d;
        d.mPosition = zo_vector2d(100.0f, 100.0f);
        // In seconds, far longer than a test runs, so that an emitter does not end by its age.
        d.mLife = 100.0f;
        // Particles a second: a rate of 50 owes 50 x 0.016 = 0.8 of a particle after one 16-ms
        // frame.
        d.mRate = rate;
        d.mBurst = burst;
        d.mParticle.mLife = 1.0f;
        ParticleSpriteInfos s;
        s.mName = "pic";
        d.mParticle.mSprites.push_back(s);
        return d;
    }
};

TEST_F(Particles, APointEmitterCarriesFractionsAndCountsAtMostThirtyMilliseconds)
{
    ParticleEmitterDesc d = pointDesc(50.0f);
    WEParticle2dEmitter e;
    e.Init(d);
    e.Update();
    EXPECT_NEAR(e.GetOwed(), 0.8f, 1e-5f);
    EXPECT_EQ(e.GetParticleCount(), 0);
    // 0.8 + 0.8 = 1.6: one particle is emitted and the fraction 0.6 is carried to the next frame.
    e.Update();
    EXPECT_EQ(e.GetParticleCount(), 1);
    EXPECT_NEAR(e.GetOwed(), 0.6f, 1e-5f);

    ParticleEmitterDesc slow = pointDesc(10.0f);
    WEParticle2dEmitter f;
    f.Init(slow);
    // 10 a second over 30 ms owes 0.3; the full 40 ms would owe 0.4.
    frameMs(40);
    f.Update();
    EXPECT_NEAR(f.GetOwed(), 0.3f, 1e-5f) << "a 40-ms frame counts 30";
}

TEST_F(Particles, BurstsEmitWhatExceedsOneOnceAndFinishWithTheirLastParticle)
{
    struct Case {
        float rate;
        int emitted;
    };
    // For a burst the rate is a number of particles, not a number a second. Its whole part is
    // emitted, provided it exceeds 1: exactly 1 gives none, 1.5 gives one.
    const Case cases[] = {{10.0f, 10}, {1.0f, 0}, {1.5f, 1}};
    for (const Case &c : cases) {
        ParticleEmitterDesc d = pointDesc(c.rate, true);
        d.mParticle.mLife = 0.1f;
        WEParticle2dEmitter e;
        e.Init(d);
        e.Update();
        EXPECT_EQ(e.GetParticleCount(), c.emitted) << c.rate;
        // Holds for the burst of 1 as well, which is done without having emitted anything.
        EXPECT_TRUE(e.IsBurstDone());
        e.Update();
        EXPECT_EQ(e.GetParticleCount(), c.emitted) << "no second burst " << c.rate;
        int updates = 2;
        // A burst without particles is already finished here, so the loop is skipped and its count
        // stays at 2. The bound of 100 stops a burst that would never finish.
        while (!e.IsFinished() && updates < 100) {
            EXPECT_GT(e.GetParticleCount(), 0) << "finished only once the particles died";
            e.Update();
            updates++;
        }
        EXPECT_TRUE(e.IsFinished()) << c.rate;
        // particles of 100 ms are 112 ms old after 7 updates and go in the 8th
        EXPECT_EQ(updates, c.emitted ? 8 : 2) << c.rate;
    }
}

TEST_F(Particles, APathEmitterEmitsAlongWhereItMovedAndForgetsWhenStill)
{
    // Without movement the 1.6 owed for a 16-ms frame at this rate is dropped instead of kept.
    ParticleEmitterDesc d = pointDesc(100.0f);
    d.mEmissionMode = eEmitPath;
    d.mSpacing = 0.0f; // 255 points along any move
    WEParticle2dEmitter e;
    e.Init(d);
    // The same position as in the description, so the emitter has not moved.
    e.SetEmitterPosition(zo_vector2d(100.0f, 100.0f));
    e.Update();
    EXPECT_EQ(e.GetParticleCount(), 0);
    EXPECT_EQ(e.GetOwed(), 0.0f) << "a still emitter owes nothing";

    e.SetEmitterPosition(zo_vector2d(110.0f, 100.0f)); // moved 10 to the right
    e.Update();                                        // owes 1.6: one particle a point
    // What is owed applies to each point of the path: the whole part of 1.6 puts one particle on
    // each of the 255 points, and 0.6 is kept.
    ASSERT_EQ(e.GetParticleCount(), 255);
    // from the current position back towards the previous one
    EXPECT_NEAR(e.GetParticle(0)->GetCenterPosition().x, 110.0f, 1e-3f);
    // The points lie 10 / 255 apart, so the last one is at about 100.04, just short of the old
    // position.
    EXPECT_NEAR(e.GetParticle(254)->GetCenterPosition().x, 110.0f - 254.0f * 10.0f / 255.0f, 1e-3f);
    EXPECT_NEAR(e.GetParticle(254)->GetCenterPosition().y, 100.0f, 1e-3f);

    e.SetEmitterPosition(zo_vector2d(120.0f, 100.0f));
    // 100 a second over 5 ms is 0.5; with the 0.6 kept that makes 1.1, so one particle a point
    // goes out and 0.1 remains.
    frameMs(5); // owes 0.6 + 0.5
    e.Update();
    EXPECT_NEAR(e.GetOwed(), 0.1f, 1e-4f);
    // A move of 0.0005 is below the limit, so even the 0.1 still owed is forgotten.
    e.SetEmitterPosition(zo_vector2d(120.0f, 100.0005f));
    e.Update();
    EXPECT_EQ(e.GetOwed(), 0.0f) << "moves within 0.001 count as still";
}

TEST_F(Particles, APathWiderThanItsSpacingEmitsAtEachStep)
{
    ParticleEmitterDesc d = pointDesc(100.0f);
    d.mEmissionMode = eEmitPath;
    d.mSpacing = 2.0f;
    WEParticle2dEmitter e;
    e.Init(d);
    // The path starts at the description's position (100, 100), and 10 / 2 = 5 points fit on it.
    e.SetEmitterPosition(zo_vector2d(100.0f, 110.0f)); // 10 down: k = 5 points
    e.Update();                                        // owes 1.6: one a point
    EXPECT_EQ(e.GetParticleCount(), 5);
    e.SetEmitterPosition(zo_vector2d(100.0f, 120.0f));
    e.Update(); // owes 0.6 + 1.6: two a point
    // 2.2 owed gives two particles on each of the five points, ten more than the five already
    // there.
    EXPECT_EQ(e.GetParticleCount(), 15);
    // The last particle belongs to the fifth point, four steps of 2 back from the current
    // position.
    EXPECT_NEAR(e.GetParticle(14)->GetCenterPosition().y, 120.0f - 4.0f * 2.0f, 1e-3f);
    // k = 1: the frame's share grows with the distance over the spacing
    ParticleEmitterDesc one = pointDesc(50.0f);
    one.mEmissionMode = eEmitPath;
    one.mSpacing = 8.0f;
    WEParticle2dEmitter f;
    f.Init(one);
    f.SetEmitterPosition(zo_vector2d(110.0f, 100.0f)); // 10 / 8 rounds to 1
    f.Update();
    // The frame's 0.8 is multiplied by 10 / 8 = 1.25, the unrounded ratio, and the resulting 1.0
    // is still owed after the update.
    EXPECT_NEAR(f.GetOwed(), 0.8f * 1.25f, 1e-4f);
}

TEST_F(Particles, WeightsAreSummedUntilTheyReachTheDraw)
{
    const std::vector<float> w = {0.2f, 0.5f, 0.1f, 0.2f};
    struct Case {
        float draw;
        int32_t chosen;
    };
    // The running sums are 0.2, 0.7, 0.8 and 1.0. A draw of 0.65 is reached at index 1, and 0.2
    // already at index 0 because equality counts. 1.5 lies beyond the last sum and gives -1.
    const Case cases[] = {{0.65f, 1}, {0.1f, 0}, {0.2f, 0}, {0.75f, 2}, {0.99f, 3}, {1.5f, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(WEParticle2dBase::ChooseByWeight(w, c.draw), c.chosen) << c.draw;
    // With no weights there is nothing to choose, even for a draw of 0.
    EXPECT_EQ(WEParticle2dBase::ChooseByWeight({}, 0.0f), -1);
}

TEST_F(Particles, StartAngleAndScaleNeedBothBoundsOffTheirNeutralValue)
{
    struct Case {
        int32_t rmin, rmax;
        float smin, smax;
        bool turned, scaled;
    };
    // Neutral is 0 for the angle and 1 for the scale. The first row has both lower bounds neutral.
    // The last has a neutral upper angle and a lower scale of 1.0005, which is close enough to 1
    // to count as neutral.
    const Case cases[] = {
        {0, 8192, 1.0f, 2.0f, false, false},
        {100, 200, 0.5f, 0.8f, true, true},
        {-50, 0, 1.0005f, 3.0f, false, false},
    };
    for (const Case &c : cases) {
        ParticleDesc d;
        ParticleSpriteInfos s;
        s.mName = "pic";
        d.mSprites.push_back(s);
        d.mRotationMin = c.rmin;
        d.mRotationMax = c.rmax;
        d.mScaleMin = c.smin;
        d.mScaleMax = c.smax;
        WEParticle2dBase p;
        // Init() alone picks the start angle and scale; no update is needed.
        p.Init(d, zo_vector2d(50.0f, 50.0f));
        if (c.turned) {
            EXPECT_GE(p.GetAngle(), c.rmin);
            EXPECT_LE(p.GetAngle(), c.rmax);
        } else {
            EXPECT_EQ(p.GetAngle(), 0) << c.rmin << ".." << c.rmax;
        }
        if (c.scaled) {
            EXPECT_GE(p.GetScale(), c.smin);
            EXPECT_LE(p.GetScale(), c.smax);
        } else {
            EXPECT_EQ(p.GetScale(), 1.0f) << c.smin << ".." << c.smax;
        }
        // Turning and scaling act about the centre, so the particle stays where it was placed.
        EXPECT_NEAR(p.GetCenterPosition().x, 50.0f, 1e-4f);
    }
}

TEST_F(Particles, TurningScalingAndFadingFollowTheFrameTime)
{
    ParticleDesc d;
    ParticleSpriteInfos s;
    s.mName = "pic";
    d.mSprites.push_back(s);
    d.mLife = 1.0f;
    // In angle units a second: 16 ms turn it by 1000 x 0.016 = 16 units.
    d.mRotationSpeed = 1000;
    // Scale gained in a second: 16 ms add 0.5 x 0.016 = 0.008.
    d.mScaleSpeed = 0.5f;
    d.mFadeWithLife = true;
    WEParticle2dBase grow;
    grow.Init(d, zo_vector2d());
    grow.Update(); // 16 ms
    EXPECT_EQ(grow.GetAngle(), 16) << "whole units turned once above 1";
    EXPECT_FLOAT_EQ(grow.GetScale(), 1.008f);
    // Update() works out the fade from the age before this frame is added, so the first update
    // still shows full alpha.
    EXPECT_EQ(grow.GetAlpha(), 255);
    // A step of 0 ms turns and scales nothing but works out the alpha again, now from the age of
    // 16 ms: 255 x 0.984 = 250.92, rounded to 251.
    grow.DoEffect(0);
    EXPECT_EQ(grow.GetAlpha(), WGUtils::Round(255.0f * (1.0f - 16.0f / 1000.0f)));
    EXPECT_EQ(grow.GetAlpha(), 251);

    d.mRotationSpeed = -1000;
    // Shrinking subtracts the scale speed: half a second at 0.5 takes 0.25 off 1.
    d.mShrink = true;
    d.mFadeWithLife = false;
    WEParticle2dBase shrink;
    shrink.Init(d, zo_vector2d());
    shrink.DoEffect(500);
    EXPECT_EQ(shrink.GetAngle(), 0) << "a negative speed never turns";
    EXPECT_FLOAT_EQ(shrink.GetScale(), 0.75f);
}

TEST_F(Particles, TheColourCycleGoesToItsColourAndBack)
{
    ParticleDesc d;
    d.mColorCycle = true;
    d.mCycleColor[0] = 255;
    d.mCycleColor[1] = d.mCycleColor[2] = 0;
    // The period covers one way only. From black, 500 ms reach 127 (127.5 cut to a whole number),
    // 1000 ms the full 255, and 2000 ms are back at 0.
    d.mCyclePeriod = 1.0f;
    d.mLife = 10.0f;
    WEParticle2dBase p;
    p.Init(d, zo_vector2d());
    const int32_t reds[] = {127, 255, 127, 0};
    for (int32_t red : reds) {
        p.DoEffect(500);
        EXPECT_EQ(p.GetColors().r, red);
        // Green is 0 in the start colour and in the cycle colour, so it must not move in between.
        EXPECT_EQ(p.GetColors().g, 0);
    }
}

TEST_F(Particles, StartColoursComeAtRandomOrFromTheListByWeight)
{
    ParticleDesc d;
    d.mColorFromList = true;
    ParticleInitColorInfos red;
    red.r = 200;
    red.mWeight = 2.0f; // always reached
    d.mColors.push_back(red);
    WEParticle2dBase p;
    p.Init(d, zo_vector2d());
    EXPECT_EQ(p.GetColors().r, 200);
    EXPECT_EQ(p.GetColors().a, 255);

    d.mColors[0].mWeight = 0.0f; // never reached: the start colour stays black
    WEParticle2dBase q;
    q.Init(d, zo_vector2d());
    EXPECT_EQ(q.GetColors().r, 0);
    EXPECT_EQ(q.GetColors().a, 255);

    d.mColorFromList = false;
    d.mRandomColor = true;
    bool varied = false;
    // Holds the green of the particle before. -1 is no colour value and marks the first pass,
    // which has nothing to compare with.
    int32_t first = -1;
    for (int i = 0; i < 10; i++) {
        WEParticle2dBase r;
        r.Init(d, zo_vector2d());
        EXPECT_GE(r.GetColors().g, 0);
        EXPECT_LE(r.GetColors().g, 255);
        EXPECT_EQ(r.GetColors().a, 255);
        // Single draws may be equal by chance; one difference among ten particles is enough.
        varied = varied || (first != -1 && r.GetColors().g != first);
        first = r.GetColors().g;
    }
    EXPECT_TRUE(varied);
}

// The emitters' one-pass stepper against each particle's own Update(): particles of
// every rule made twice from the same random draws, one set updated one by one, the
// other stepped together (speeds alternating, so nothing of one particle carries over
// to the next), compared bit for bit over frames of varied length.
TEST_F(Particles, SteppingTogetherMatchesEachParticlesOwnUpdateBitForBit)
{
    // One line of settings copied into a description below, for the values in which the rules
    // differ.
    struct Rule {
        int32_t type, rotationSpeed, rotationMin, rotationMax;
        float scaleSpeed, scaleMin, scaleMax;
        bool shrink, fade, cycle, randomColor;
        float life, cyclePeriod, mass;
        int32_t force;
    };
    // Four still rules come first, then five moving ones. Among them are the edge values: a life
    // of 0, a cycle period of 0, a mass of 0, negative speeds, and turns and scalings too slow to
    // show much in a single frame.
    const Rule rules[] = {
        {eParticleStill, 2000, 0, 0, 0.2f, 1.0f, 1.0f, false, true, true, false, 1.0f, 0.3f, 0, 0},
        {eParticleStill, 10, 5, 300, 0.0005f, 0.5f, 2.0f, false, false, false, false, 0.5f, 1, 0,
         0},
        {eParticleStill, -700, 0, 0, 0.7f, 1.0f, 1.0f, true, true, false, true, 0.0f, 1, 0, 0},
        {eParticleStill, 0, 0, 0, -0.3f, 1.0f, 1.0f, false, false, true, true, 2.0f, 0.0f, 0, 0},
        {eParticleMoving, 1500, 10, 4000, 0.3f, 0.5f, 2.0f, false, true, true, false, 0.75f, 0.25f,
         1.0f, eForceDown},
        {eParticleMoving, 333, 0, 0, 0.0f, 1.0f, 1.0f, true, false, false, false, 1.5f, 1, 3.0f,
         eForceLeft},
        {eParticleMoving, -50, 0, 0, 0.05f, 1.0f, 1.0f, true, true, true, true, 1.0f, 0.1f, 0.5f,
         eForceRight},
        {eParticleMoving, 2000, 0, 0, 0.2f, 1.0f, 1.0f, false, true, false, false, 1.0f, 1, 2.0f,
         eForceUp},
        {eParticleMoving, 900, 0, 0, 0.1f, 1.0f, 1.0f, false, true, true, false, 1.0f, 0.5f, 0.0f,
         eForceDown},
    };
    // Two parallel lists: the same index holds twins of one rule, one updated alone and the other
    // stepped with the rest.
    std::vector<WEParticle2dBase *> own, together;
    // destroyed however the test ends
    std::vector<std::unique_ptr<WEParticle2dBase>> owned;
    // The nine rules repeat in the same order in each copy, so index i has rule i % 9; the last
    // rule of one copy is followed by the first of the next.
    for (int copy = 0; copy < 3; copy++)
        for (size_t r = 0; r < sizeof(rules) / sizeof(rules[0]); r++) {
            const Rule &u = rules[r];
            ParticleDesc d;
            ParticleSpriteInfos s;
            s.mName = "pic";
            d.mSprites.push_back(s);
            d.mType = u.type;
            d.mRotationSpeed = u.rotationSpeed;
            d.mRotationMin = u.rotationMin;
            d.mRotationMax = u.rotationMax;
            d.mScaleSpeed = u.scaleSpeed;
            d.mScaleMin = u.scaleMin;
            d.mScaleMax = u.scaleMax;
            d.mShrink = u.shrink;
            d.mFadeWithLife = u.fade;
            d.mColorCycle = u.cycle;
            d.mCycleColor[0] = 40;
            d.mCycleColor[1] = 250;
            d.mRandomColor = u.randomColor;
            d.mLife = u.life;
            d.mCyclePeriod = u.cyclePeriod;
            d.mMass = u.mass;
            d.mSpeedMin = 20.0f;
            d.mSpeedMax = 60.0f;
            d.mDirectionMax = 8192;
            d.mForceDirection = u.force;
            const zo_vector2d centre(30.0f + 10.0f * (float)r, 40.0f + 7.0f * (float)copy);
            for (std::vector<WEParticle2dBase *> *set : {&own, &together}) {
                // Seeded again before each twin, so both take the same random draws in Init() and
                // start out identical.
                zo_sys_initrandom(100 + 10 * copy + (int32_t)r);
                WEParticle2dBase *p =
                    u.type == eParticleMoving ? new WEParticle2dMovingBase : new WEParticle2dBase;
                // Handed to its owner before anything can fail, since own and together hold plain
                // pointers.
                owned.emplace_back(p);
                p->Init(d, centre);
                set->push_back(p);
            }
        }
    // Compares the stored bits, because == would let 0 and -0 pass as equal and would call two
    // identical NaNs different.
    auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof(b));
        return b;
    };
    auto same = [&](zo_vector2d a, zo_vector2d b) {
        return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y);
    };
    // One round adds up to 176 ms, and the 120 frames make twelve rounds or 2112 ms. That is
    // longer than the longest life of 2 s, so what happens past the end of life is compared too.
    const int frames[] = {16, 16, 40, 7, 2, 20, 33, 16, 1, 25};
    for (int f = 0; f < 120; f++) {
        const int ms = frames[f % 10];
        frameMs(ms);
        // Update() takes its time from the forced timer, while StepParticles() is given it as an
        // argument; both have to be the same ms.
        for (WEParticle2dBase *p : own)
            p->Update();
        WEParticle2dBase::StepParticles(together.data(), together.size(), ms);
        for (size_t i = 0; i < own.size(); i++) {
            const WEParticle2dBase &a = *own[i], &b = *together[i];
            const Color ca = a.GetColors(), cb = b.GetColors();
            const bool equal =
                same(a.GetTopLeft(), b.GetTopLeft()) && same(a.GetTopRight(), b.GetTopRight()) &&
                same(a.GetBottomLeft(), b.GetBottomLeft()) &&
                same(a.GetBottomRight(), b.GetBottomRight()) &&
                same(a.GetPosition(), b.GetPosition()) &&
                same(a.GetCenterPosition(), b.GetCenterPosition()) &&
                a.GetAngle() == b.GetAngle() && bits(a.GetScale()) == bits(b.GetScale()) &&
                a.GetAge() == b.GetAge() && ca.r == cb.r && ca.g == cb.g && ca.b == cb.b &&
                ca.a == cb.a;
            // Stops at the first difference, as later frames would only carry it on. i % 9 names
            // the rule.
            ASSERT_TRUE(equal) << "particle " << i << " (rule " << i % 9 << ") at frame " << f;
            // Still particles have no velocity. Twins are built from the same rule, so the type
            // found for one holds for the other and the static_cast is valid.
            if (auto *m = dynamic_cast<const WEParticle2dMovingBase *>(&a)) {
                ASSERT_TRUE(same(m->GetVelocity(),
                                 static_cast<const WEParticle2dMovingBase &>(b).GetVelocity()))
                    << "particle " << i << " at frame " << f;
            }
        }
    }
    // the rules did act: turned, scaled, faded, cycled and moved
    EXPECT_NE(together[0]->GetAngle(), 0);
    // These checks keep the comparison from passing on particles that never changed. Index 0 is
    // the first still rule, which turns, grows, fades and cycles.
    EXPECT_NE(together[0]->GetScale(), 1.0f);
    EXPECT_NE(together[0]->GetAlpha(), 255);
    EXPECT_NE(together[0]->GetColors().g, 0);
    // Index 4 is the first moving rule, of mass 1 and pulled down.
    EXPECT_GT(together[4]->GetCenterPosition().y, 60.0f) << "fallen from 40";
    EXPECT_EQ(together[8]->GetCenterPosition().y, 40.0f) << "no mass, no move";
}

// Stepped together, a particle right after one that shares all but one of what its alpha
// and colour come from (life, cycle period, cycle colour, start colour, age) still gets
// its own, as its own Update() gives it.
TEST_F(Particles, ANeighbourDifferingInOneColourInputGetsItsOwnColour)
{
    // The inputs of the alpha and the colour, with the name of the one that a row changes.
    struct Variant {
        const char *what;
        float life, cyclePeriod;
        int32_t cycleRed;
        bool listColour;
        int bornLater; // frames
    };
    // Each row differs from the base in one value only, so a failure points to the one input that
    // was taken over from the neighbour.
    const Variant variants[] = {
        {"life", 0.8f, 0.3f, 40, false, 0},         {"cycle period", 1.0f, 0.25f, 40, false, 0},
        {"cycle colour", 1.0f, 0.3f, 41, false, 0}, {"start colour", 1.0f, 0.3f, 40, true, 0},
        {"age", 1.0f, 0.3f, 40, false, 3},
    };
    auto make = [](const Variant &v) {
        ParticleDesc d;
        ParticleSpriteInfos s;
        s.mName = "pic";
        d.mSprites.push_back(s);
        d.mFadeWithLife = true;
        d.mColorCycle = true;
        d.mLife = v.life;
        d.mCyclePeriod = v.cyclePeriod;
        d.mCycleColor[0] = v.cycleRed;
        d.mCycleColor[1] = 250;
        // Only the start colour variant takes its colour from the list; the others start from
        // black, although the list is filled for them too.
        d.mColorFromList = v.listColour;
        ParticleInitColorInfos c;
        c.r = 10, c.g = 20, c.b = 30, c.mWeight = 1.0f;
        d.mColors.push_back(c);
        auto *p = new WEParticle2dBase;
        p->Init(d, zo_vector2d(50.0f, 50.0f));
        return p;
    };
    const Variant base = {"base", 1.0f, 0.3f, 40, false, 0};
    std::vector<std::unique_ptr<WEParticle2dBase>> owned;
    std::vector<WEParticle2dBase *> own, together;
    // Each variant comes right after a base particle of its own: index 2v is the base and 2v + 1
    // the variant. This order is what the test is about, since the variant is stepped straight
    // after the particle it resembles.
    for (const Variant &v : variants)
        for (const Variant *u : {&base, &v})
            for (std::vector<WEParticle2dBase *> *set : {&own, &together}) {
                owned.emplace_back(make(*u));
                set->push_back(owned.back().get());
            }
    for (int f = 0; f < 40; f++) {
        // Every third frame is longer, starting with the first, so the steps are not all alike.
        const int ms = f % 3 ? 16 : 23;
        frameMs(ms);
        for (size_t i = 0; i < own.size(); i++) {
            // a particle born later has not been stepped yet (nor has its twin)
            if (f < variants[i / 2].bornLater && i % 2)
                continue;
            own[i]->Update();
        }
        // Only particles already born are passed on. The late one misses frames 0 to 2, or 23 + 16
        // + 16 = 55 ms, and stays that much younger than its base.
        std::vector<WEParticle2dBase *> stepped;
        for (size_t i = 0; i < together.size(); i++)
            if (!(f < variants[i / 2].bornLater && i % 2))
                stepped.push_back(together[i]);
        WEParticle2dBase::StepParticles(stepped.data(), stepped.size(), ms);
        // All pairs are compared, also the one not born yet, whose twins must both still be as
        // Init() left them.
        for (size_t i = 0; i < own.size(); i++) {
            const Color a = own[i]->GetColors(), b = together[i]->GetColors();
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a)
                << (i % 2 ? variants[i / 2].what : "base") << " at frame " << f;
        }
    }
    // each variant did end apart from its base
    for (size_t v = 0; v < sizeof(variants) / sizeof(variants[0]); v++) {
        // The 40 frames add up to 738 ms, less than the shortest life of 0.8 s, so no particle has
        // faded out completely and the differences can still be seen.
        const Color a = together[2 * v]->GetColors(), b = together[2 * v + 1]->GetColors();
        EXPECT_FALSE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a) << variants[v].what;
    }
}

// An emitter's drawing against each particle's own Render(): two emitters made from the
// same draws, some particles mirrored, hidden, or shaking, swinging and fading (which
// advance only while drawn), every drawn number compared over frames.
TEST_F(Particles, EmittersDrawTheirParticlesAsEachParticlesOwnRenderDoes)
{
    // 400 a second owes 6.4 a frame: three updates emit 6, 6 and 7 particles, enough for the five
    // singled out below and for plain ones beside them.
    ParticleEmitterDesc d = pointDesc(400.0f);
    d.mRadiusMax = 30.0f;
    d.mAngleMax = 8192;
    d.mParticle.mRotationSpeed = 900;
    d.mParticle.mScaleSpeed = 0.4f;
    d.mParticle.mFadeWithLife = true;
    d.mParticle.mColorCycle = true;
    WEParticle2dEmitter fast, general;
    for (WEParticle2dEmitter *e : {&fast, &general}) {
        // Both emitters start from the same seed, so their particles get the same places. The
        // second seed below does the same for the settings made on single particles.
        zo_sys_initrandom(5);
        e->Init(d);
        for (int i = 0; i < 3; i++)
            e->Update();
        zo_sys_initrandom(6);
        // Each special state goes to a particle of its own, so a difference in a layer leads back
        // to one feature.
        e->GetParticle(1)->mMirrored = true;
        e->GetParticle(2)->SetShaking(2.0f, 30.0f);
        e->GetParticle(3)->SetRotation(300, 500);
        // A fade of 50 ms: three drawn frames make 48 ms, and the fourth goes past the end.
        e->GetParticle(4)->InitFade(false, 0.05f, -1, -1);
        e->GetParticle(5)->mVisible = false;
    }
    ASSERT_EQ(fast.GetParticleCount(), general.GetParticleCount());
    ASSERT_GT(fast.GetParticleCount(), 10);
    for (int f = 0; f < 8; f++) {
        // a shake draws its next target while drawn, births their places: the same draws
        // for both
        frame();
        // The seed changes with the frame but is the same for both drawings.
        zo_sys_initrandom(7 + f);
        fast.Render();
        const std::vector<Layer> a = frame();
        zo_sys_initrandom(7 + f);
        // Goes from the last particle to the first, the order in which the emitter draws, because
        // layers are compared by position. With no particles the loop does not run.
        for (int32_t i = general.GetParticleCount(); i-- > 0;)
            general.GetParticle(i)->Render();
        const std::vector<Layer> b = frame();
        // A different number of layers would make the comparison by index below read past the end
        // of b.
        ASSERT_EQ(a.size(), b.size()) << "frame " << f;
        EXPECT_EQ(a.size(), (size_t)fast.GetParticleCount() - (f < 3 ? 1 : 2))
            << "the hidden one, and the faded-out one once its fade ended";
        for (size_t l = 0; l < a.size(); l++) {
            EXPECT_EQ(a[l].material, b[l].material);
            EXPECT_EQ(a[l].alpha, b[l].alpha) << "frame " << f << " layer " << l;
            EXPECT_EQ(a[l].mode, b[l].mode);
            ASSERT_EQ(a[l].vertex, b[l].vertex) << "frame " << f << " layer " << l;
        }
        for (WEParticle2dEmitter *e : {&fast, &general}) {
            // Births draw random places, so both emitters again start from one seed, apart from
            // those used for drawing.
            zo_sys_initrandom(20 + f);
            e->Update();
        }
    }
}

TEST_F(Particles, MovingParticlesFallUnderTheirForceAndMasslessOnesStay)
{
    ParticleDesc d;
    ParticleSpriteInfos s;
    s.mName = "pic";
    d.mSprites.push_back(s);
    d.mType = eParticleMoving;
    d.mLife = 1.0f;
    d.mMass = 2.0f;
    // The impulse is the speed divided by the mass, 100 / 2.
    d.mSpeedMin = d.mSpeedMax = 100.0f; // impulse 50 along +x
    WEParticle2dMovingBase p;
    p.Init(d, zo_vector2d(50.0f, 50.0f));
    // the start step: velocity 50 x 16 / 1000 = 0.8 right, then the force's step down
    EXPECT_NEAR(p.GetVelocity().x, 0.8f - 0.00042f * 0.8f / 2.0f * 0.016f, 1e-6f);
    // The pull does not depend on the mass: 0.98 x 0.016 = 0.01568 for a particle of mass 2.
    EXPECT_NEAR(p.GetVelocity().y, 0.98f * 0.016f, 1e-6f);
    // The velocity is already the move of one frame, so it is added to the centre without the
    // frame time.
    EXPECT_NEAR(p.GetCenterPosition().x, 50.0f + p.GetVelocity().x, 1e-4f);
    const float y = p.GetCenterPosition().y;
    p.Update();
    EXPECT_GT(p.GetCenterPosition().y, y) << "down is +y";

    // The last value, 7, is expected to pull down, as its dy of 1 says.
    const int directions[] = {eForceLeft, eForceRight, eForceUp, 7};
    const float dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
    // Without a start speed the velocity after Init() comes from the force alone.
    d.mSpeedMin = d.mSpeedMax = 0.0f;
    for (int i = 0; i < 4; i++) {
        d.mForceDirection = directions[i];
        WEParticle2dMovingBase q;
        q.Init(d, zo_vector2d(50.0f, 50.0f));
        EXPECT_NEAR(q.GetVelocity().x, dx[i] * 0.98f * 0.016f, 1e-6f) << i;
        EXPECT_NEAR(q.GetVelocity().y, dy[i] * 0.98f * 0.016f, 1e-6f) << i;
    }

    // Without mass neither the start speed of 100 nor the force may move the particle.
    d.mMass = 0.0f;
    d.mSpeedMin = d.mSpeedMax = 100.0f;
    WEParticle2dMovingBase still;
    still.Init(d, zo_vector2d(50.0f, 50.0f));
    still.Update();
    EXPECT_EQ(still.GetCenterPosition().x, 50.0f);
    EXPECT_EQ(still.GetCenterPosition().y, 50.0f);
}

TEST_F(Particles, TheManagerRefusesPointerEmittersAndDropsFinishedOnes)
{
    WEParticle2dManager *m = WEParticle2dManager::getinstance();
    m->InsertParticle2dEmitter(nullptr);
    EXPECT_EQ(m->GetEmitterCount(), 0);
    ParticleEmitterDesc pointer = pointDesc(10.0f);
    pointer.mEmissionMode = eEmitPointer;
    // On the stack, which works only because the manager refuses it: emitters that it accepts are
    // destroyed by it.
    WEParticle2dEmitter refused;
    refused.Init(pointer);
    // Emptied first, so that the message found below comes from this insertion.
    zotest::consoleLines().clear();
    m->InsertParticle2dEmitter(&refused);
    EXPECT_TRUE(zotest::consoleSaw("WEParticle2dManager: You have tried to insert a pointer type "
                                   "emitter, it is bad! Use SetParticle2dPointerEmitter() "
                                   "instead."));
    EXPECT_EQ(m->GetEmitterCount(), 0);
    EXPECT_FALSE(refused.IsFinished()) << "a pointer emitter never finishes";

    auto *burst = new WEParticle2dEmitter;
    // A burst of 3.5 emits its whole part, three particles.
    ParticleEmitterDesc b = pointDesc(3.5f, true);
    b.mParticle.mLife = 0.05f;
    burst->Init(b);
    auto *empty = new WEParticle2dEmitter;
    ParticleEmitterDesc none = pointDesc(1.0f, true);
    empty->Init(none);
    m->InsertParticle2dEmitter(burst);
    m->InsertParticle2dEmitter(empty);
    EXPECT_EQ(m->GetEmitterCount(), 2);
    m->Update();
    // Finished emitters are dropped in the same update that finds them finished, so the empty one
    // is gone after a single call.
    EXPECT_EQ(m->GetEmitterCount(), 1) << "a burst of 1 emits nothing and is finished at once";
    // Takes away what was drawn before, so the next call returns only the manager's layers.
    frame();
    m->Render();
    EXPECT_EQ(frame().size(), 3u) << "three particles drawn";
    // With the update above that makes five. Particles of 50 ms are 64 ms old after the fourth and
    // go in the fifth, and the emitter with them.
    for (int i = 0; i < 4; i++)
        m->Update();
    EXPECT_EQ(m->GetEmitterCount(), 0) << "destroyed with its particles once they died";

    auto *kept = new WEParticle2dEmitter;
    kept->Init(b);
    m->InsertParticle2dEmitter(kept);
    // Takes the emitter off the list without destroying it; the delete below would otherwise free
    // it twice.
    m->RemoveParticle2dEmitter(kept);
    EXPECT_EQ(m->GetEmitterCount(), 0);
    delete kept; // removed: the owner's again
}

TEST_F(Particles, ThePointerEmitterFollowsPlayerZerosCursorAndEmitsWhileItShows)
{
    WEParticle2dManager *m = WEParticle2dManager::getinstance();
    WGCursor *cursor = WGCursor::getinstance();
    // The cursor starts where the emitter does, so that the first update sees no move.
    cursor->ForcePosition(zo_vector2d(50.0f, 60.0f), 0);
    ParticleEmitterDesc d = pointDesc(100.0f);
    d.mEmissionMode = eEmitPointer;
    d.mLife = 0.0f; // emits only while the cursor shows
    // With no spacing, any move is divided into 255 points, as for a path emitter.
    d.mSpacing = 0.0f;
    d.mPosition = zo_vector2d(50.0f, 60.0f);
    auto *e = new WEParticle2dEmitter;
    e->Init(d);
    m->SetParticle2dPointerEmitter(e);
    // The manager keeps this very emitter and switches it on as it is set.
    EXPECT_EQ(m->GetParticle2dPointerEmitter(), e);
    EXPECT_TRUE(m->IsParticle2dPointerEmitterOn());
    EXPECT_EQ(m->GetEmitterCount(), 0) << "the pointer slot is not the list";

    m->Update();
    EXPECT_EQ(e->GetParticleCount(), 0) << "a still cursor leaves no trail";
    cursor->ForcePosition(zo_vector2d(60.0f, 60.0f), 0);
    m->Update(); // owes 1.6: one particle at each of the 255 points
    ASSERT_EQ(e->GetParticleCount(), 255);
    EXPECT_NEAR(e->GetParticle(0)->GetCenterPosition().x, 60.0f, 1e-3f);
    // The trail runs back from the cursor to just short of its old place at 50.
    EXPECT_NEAR(e->GetParticle(254)->GetCenterPosition().x, 60.0f - 254.0f * 10.0f / 255.0f, 1e-3f);
    EXPECT_NEAR(e->GetParticle(254)->GetCenterPosition().y, 60.0f, 1e-3f);
    frame();
    m->Render();
    EXPECT_FALSE(frame().empty()) << "on, its particles are drawn";

    // hidden, it emits nothing but keeps following: the next trail starts at 80
    cursor->SetVisible(0, 0);
    // Moved while hidden: if the emitter did not follow, the next trail would start at 60 instead
    // of 80.
    cursor->ForcePosition(zo_vector2d(80.0f, 60.0f), 0);
    m->Update();
    EXPECT_EQ(e->GetParticleCount(), 255);
    cursor->SetVisible(1, 0);
    cursor->ForcePosition(zo_vector2d(90.0f, 70.0f), 0);
    m->Update(); // owes the 0.6 kept while hidden + 1.6: two at each point
    // 2.2 owed gives 2 x 255 = 510 new particles beside the 255 of the first trail, none of which
    // has reached its life of 1 s.
    ASSERT_EQ(e->GetParticleCount(), 765);
    // Index 255 is the first particle of the new trail and lies at the cursor.
    EXPECT_NEAR(e->GetParticle(255)->GetCenterPosition().x, 90.0f, 1e-3f);
    EXPECT_NEAR(e->GetParticle(255)->GetCenterPosition().y, 70.0f, 1e-3f);
    EXPECT_NEAR(e->GetParticle(764)->GetCenterPosition().x, 90.0f - 254.0f * 10.0f / 255.0f, 1e-3f);
    // Both axes moved by 10, so the trail is a diagonal, with the same 255 steps on x and y.
    EXPECT_NEAR(e->GetParticle(764)->GetCenterPosition().y, 70.0f - 254.0f * 10.0f / 255.0f, 1e-3f);

    // switched off: no emission, no drawing, and it never finishes
    m->SetParticle2dPointerEmitterOn(false);
    cursor->ForcePosition(zo_vector2d(120.0f, 70.0f), 0);
    m->Update();
    // The particles are kept while it is off; they are just not drawn.
    EXPECT_EQ(e->GetParticleCount(), 765);
    frame();
    m->Render();
    EXPECT_TRUE(frame().empty());
    EXPECT_FALSE(e->IsFinished());
    EXPECT_EQ(m->GetParticle2dPointerEmitter(), e);

    // a new one replaces (and destroys) it; null empties the slot, off stays off
    auto *next = new WEParticle2dEmitter;
    next->Init(d);
    // From here on e points to a destroyed emitter and must not be used.
    m->SetParticle2dPointerEmitter(next);
    EXPECT_EQ(m->GetParticle2dPointerEmitter(), next);
    m->SetParticle2dPointerEmitter(nullptr);
    EXPECT_EQ(m->GetParticle2dPointerEmitter(), nullptr);
    m->SetParticle2dPointerEmitterOn(true);
    // With the slot empty there is nothing to switch on, so the request has no effect.
    EXPECT_FALSE(m->IsParticle2dPointerEmitterOn());
    // An update with an empty slot has to work as well.
    m->Update();
    m->SetParticle2dPointerEmitter(new WEParticle2dEmitter); // destroyed with the manager
}

// Four emitters through the manager for two seconds of frames (births, effects, motion
// and deaths every frame): every drawn number pinned to its exact bits, and the
// particles' order with them.
TEST_F(Particles, TheManagersFramesDrawExactlyTheReferenceStream)
{
    WEParticle2dManager *m = WEParticle2dManager::getinstance();
    // Four different mixtures: the odd ones move, the third shrinks, the second does not fade, the
    // even ones cycle their colour and the last starts with random ones. All draw from one random
    // sequence, so the order of the emitters matters too.
    for (int i = 0; i < 4; i++) {
        ParticleEmitterDesc d = pointDesc(150.0f + 40.0f * (float)i);
        d.mPosition = zo_vector2d(30.0f + 60.0f * (float)i, 80.0f + 10.0f * (float)i);
        d.mRadiusMax = 20.0f;
        d.mAngleMax = 8192;
        d.mParticle.mType = i % 2 ? eParticleMoving : eParticleStill;
        // Lives from 0.5 to 1.25 s, all shorter than the run, so each emitter also loses
        // particles.
        d.mParticle.mLife = 0.5f + 0.25f * (float)i;
        d.mParticle.mMass = 1.0f + (float)i;
        d.mParticle.mSpeedMin = 20.0f;
        d.mParticle.mSpeedMax = 60.0f;
        d.mParticle.mDirectionMax = 8192;
        d.mParticle.mRotationMin = 10;
        d.mParticle.mRotationMax = 4000;
        // 1500, 500, -500 and -1500, so turning is covered with both signs.
        d.mParticle.mRotationSpeed = 1500 - 1000 * i;
        d.mParticle.mScaleMin = 0.5f;
        d.mParticle.mScaleMax = 2.0f;
        d.mParticle.mScaleSpeed = 0.3f;
        d.mParticle.mShrink = i == 2;
        d.mParticle.mFadeWithLife = i != 1;
        d.mParticle.mColorCycle = i % 2 == 0;
        d.mParticle.mCyclePeriod = 0.3f;
        d.mParticle.mRandomColor = i == 3;
        auto *e = new WEParticle2dEmitter;
        e->Init(d);
        m->InsertParticle2dEmitter(e);
    }
    uint64_t h = 14695981039346656037ull;
    // Mixes in one byte at a time, an exclusive or followed by a multiplication, so the order of
    // the bytes counts as well as their values. The sum wraps around at 64 bits, which is well
    // defined for unsigned numbers.
    auto mix = [&h](const void *data, size_t size) {
        const unsigned char *bytes = (const unsigned char *)data;
        for (size_t i = 0; i < size; i++)
            h = (h ^ bytes[i]) * 1099511628211ull;
    };
    size_t layers = 0;
    // 125 frames of 16 ms make the two seconds.
    for (int f = 0; f < 125; f++) {
        frame();
        m->Update();
        m->Render();
        for (const Layer &l : frame()) {
            layers++;
            // A material is an address that may differ between runs, so only whether there is one
            // goes into the sum.
            const int32_t head[3] = {l.material != nullptr, l.alpha, l.mode};
            mix(head, sizeof(head));
            // The raw bytes of the floats are mixed in, so a change in the last bit of one
            // coordinate changes the result.
            for (const std::vector<float> &v : l.vertex)
                mix(v.data(), v.size() * sizeof(float));
        }
    }
    // Makes sure that the sum below covers a real amount of drawing.
    EXPECT_GT(layers, 20000u);
    // Depends on the seed from SetUp(), on the number and order of random draws, on the order of
    // drawing and on each rounding. A change to any of these gives another value even if the
    // picture looks the same; the failure message prints the new one in hexadecimal.
    EXPECT_EQ(h, 0x175ea240830e463aull)
        << std::hex << h << std::dec << " over " << layers << " layers";
}

} // namespace
