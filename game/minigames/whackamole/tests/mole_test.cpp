// Moles driven by their animation callbacks on models of known lengths: coming out,
// looking around for the drawn idle time, going in, the hit reaction of each kind, the
// grace while going in; holes lending, collecting and reporting their moles.
#include <gtest/gtest.h>

#include <string>

#include "game/minigames/whackamole/tests/mole_fixture.h"

namespace
{

// Entity files of the normal, cute and ninja moles, in that order. SetUp puts them on the test
// disc because their names begin with "mole_"; its loop skips a file named otherwise.
const char kBrown[] = "config/Characters/mole_brown.cfg";
const char kPink[] = "config/Characters/mole_pink.cfg";
const char kBlack[] = "config/Characters/mole_black.cfg";

} // namespace

TEST_F(MoleTest, ModelsCarryTheFourAnimationsAndAHead)
{
    NormalMole *m = makeMole<NormalMole>(kBrown);
    ASSERT_NE(m->GetActor(), nullptr);
    for (const char *a : {"mole_out", "mole_idle", "mole_in", "mole_hit"})
        EXPECT_TRUE(m->AnimExists(a)) << a;
    EXPECT_NE(m->GetObjectFromModel("head"), nullptr);
    // Init hides the mole and its begin callback leaves it coming out while parked
    EXPECT_EQ(m->GetState(), Mole::eComingOut);
    EXPECT_EQ(anim(m), "mole_out");
    EXPECT_FALSE(m->IsInUse());
}

// stepUntil returns the frames spent in a phase, and the bounds come from the key counts: 10 keys
// / 0.4 = 25 frames coming out, 30 / 0.4 = 75 going in, with two or three frames of slack on
// either side.
TEST_F(MoleTest, AnUnhitMoleComesOutLooksAroundForItsIdleTimeAndGoesIn)
{
    struct Case {
        // In hundredths of a second: 150 makes mIdleTime 1.5. Equal bounds leave nothing to
        // chance, while 150 to 250 may draw a time on either side of the animation's own 2 s.
        int minIdle, maxIdle;
        float lowSeconds, highSeconds; // time from looking around to going in
    };
    // 1.5 to 2.5 s drawn; 3 s is longer than the 2 s animation, which then decides
    const Case cases[] = {{150, 150, 1.5f, 1.55f}, {150, 250, 1.5f, 2.1f}, {300, 300, 1.95f, 2.1f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minIdle);
        NormalMole *m = makeMole<NormalMole>(kBrown);
        m->SetIdleTimePercentages(c.minIdle, c.maxIdle);
        m->SetHomePosition(zo_vector3d(10.0f, 0.0f, 20.0f));
        m->Start();
        EXPECT_TRUE(m->IsInUse());
        EXPECT_EQ(m->GetState(), Mole::eComingOut);
        EXPECT_EQ(m->mPosition.x, 10.0f);
        const int out = stepUntil([&] { return m->GetState() == Mole::eLookingAround; });
        EXPECT_GE(out, 23);
        EXPECT_LE(out, 27);
        EXPECT_GE(m->mIdleTime, c.minIdle * 0.01f - 1e-4f);
        EXPECT_LE(m->mIdleTime, c.maxIdle * 0.01f + 1e-4f);
        const int idle = stepUntil([&] { return m->GetState() == Mole::eGoingIn; });
        EXPECT_GE(idle * 0.016f, c.lowSeconds);
        EXPECT_LE(idle * 0.016f, c.highSeconds + 0.02f);
        // The drawn time is compared with the measured one only when it is clearly shorter than
        // the 2 s animation. Near or above 2 s the end of "mole_idle" may come first, as it does
        // for the 3 s case, and the two would differ.
        if (m->mIdleTime < 1.9f) {
            EXPECT_NEAR(idle * 0.016f, m->mIdleTime, 0.04f) << "the drawn time decides";
        }
        const int in = stepUntil([&] { return m->IsMissed(); });
        EXPECT_GE(in, 72);
        EXPECT_LE(in, 78);
        // IsMissed also becomes true at the end of a hit mole's animations, so the flag is what
        // tells an unhit mole from a hit one.
        EXPECT_EQ(m->mHitFlag, false);
    }
}

// Hit changes the mole's state at once but leaves the playing animation alone until the next
// Update, so between the two calls the state and the animation disagree.
TEST_F(MoleTest, AHitWhileComingOutPlaysTheHitAtTheNextUpdate)
{
    NormalMole *m = makeMole<NormalMole>(kBrown);
    m->Start();
    step(5);
    ASSERT_EQ(m->GetState(), Mole::eComingOut);
    ASSERT_TRUE(m->IsActive());
    m->Hit();
    EXPECT_TRUE(m->IsHit());
    EXPECT_EQ(anim(m), "mole_out") << "the animation changes at the entity's update";
    step();
    EXPECT_EQ(anim(m), "mole_hit");
    // a second hit changes nothing
    m->Hit();
    EXPECT_EQ(m->GetState(), Mole::eHitState);
    EXPECT_FALSE(m->IsActive());
    // Sampled after every frame, so even a single frame of "mole_idle" between the hit and the end
    // would be caught.
    bool idled = false;
    const int end = stepUntil([&] {
        idled = idled || anim(m) == "mole_idle";
        return m->IsMissed();
    });
    EXPECT_FALSE(idled);
    // 20 keys / 0.4 = 50 frames of "mole_hit", give or take three; the step that started it is not
    // counted here.
    EXPECT_GE(end, 47);
    EXPECT_LE(end, 53);
}

// The same script runs for each kind: wait until the mole looks around, hit it, then follow it to
// its end. Only the way to that end differs, so the table holds just the expected path.
TEST_F(MoleTest, AHitNormalOrNinjaMoleVanishesAHitCuteMoleGoesBackInFirst)
{
    struct Case {
        const char *name;
        // A factory rather than a mole, so that each mole is created inside its own pass and
        // starts fresh.
        std::function<Mole *()> make;
        bool goesBackIn;
    };
    const Case cases[] = {
        {"normal", [&] { return makeMole<NormalMole>(kBrown); }, false},
        {"cute", [&] { return makeMole<CuteMole>(kPink); }, true},
        {"ninja", [&] { return makeMole<NinjaMole>(kBlack); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Mole *m = c.make();
        // The factories return a Mole pointer, while anim reads a WGEntity; this gives the entity
        // belonging to the same mole.
        WGEntity *e = MoleEntity(m);
        ASSERT_NE(e, nullptr);
        m->Start();
        stepUntil([&] { return m->GetState() == Mole::eLookingAround; });
        m->Hit();
        step();
        EXPECT_EQ(anim(e), "mole_hit");
        // Noted during the wait, because eGoingIn is a passing state that can no longer be read
        // once IsMissed holds.
        bool wentIn = false;
        const int end = stepUntil([&] {
            wentIn = wentIn || m->GetState() == Mole::eGoingIn;
            return m->IsMissed();
        });
        EXPECT_EQ(wentIn, c.goesBackIn);
        // 50 frames of "mole_hit", then 75 of "mole_in" for the cute one
        EXPECT_NEAR(end, c.goesBackIn ? 125 : 50, 5);
        EXPECT_TRUE(m->mHitFlag);
        EXPECT_FALSE(m->IsActive()) << "a hit mole going in cannot be hit again";
    }
}

// The two cases lie on either side of the limit: 25 x 0.016 = 0.4 s is still in time, 37 x 0.016 =
// 0.592 s is too late even though the 75-frame animation is only half played.
TEST_F(MoleTest, AMoleGoingInCanBeHitForHalfASecond)
{
    struct Case {
        int frames; // into "mole_in"
        bool hit;
    };
    const Case cases[] = {{25, true}, {37, false}}; // 0.4 s and 0.592 s (+ one update)
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frames);
        NormalMole *m = makeMole<NormalMole>(kBrown);
        // An idle time of 0 sends the mole in right after it is out, which shortens the wait.
        m->SetIdleTimePercentages(0, 0);
        m->Start();
        ASSERT_GT(stepUntil([&] { return m->GetState() == Mole::eGoingIn; }), 0);
        step(c.frames);
        m->Hit();
        EXPECT_EQ(m->IsHit(), c.hit);
        if (!c.hit) {
            EXPECT_FALSE(m->mGoingDownTimer->mRunning) << "the grace is over: stopwatch stopped";
            EXPECT_EQ(m->GetState(), Mole::eGoingIn);
            // The result is not looked at here: if the wait runs out of frames, the IsMissed check
            // after it fails.
            stepUntil([&] { return m->IsMissed(); });
            EXPECT_TRUE(m->IsMissed()) << "it finishes normally";
            EXPECT_FALSE(m->mHitFlag);
        }
    }
}

// Each callback is handed an entity it must refuse: a cute mole for the normal kind, a normal one
// for the cute kind, and null for the ninja. It has to report that and return without touching a
// mole.
TEST_F(MoleTest, ACallbackGivenAnotherKindReportsIt)
{
    NormalMole *normal = makeMole<NormalMole>(kBrown);
    CuteMole *cute = makeMole<CuteMole>(kPink);
    const Mole::MoleState before = normal->GetState();
    char name[] = "mole_out";
    NormalMole::BeginOut(normal, name, static_cast<WGEntity *>(cute));
    CuteMole::EndHit(cute, name, static_cast<WGEntity *>(normal));
    NinjaMole::EndHit(cute, name, nullptr);
    EXPECT_EQ(normal->GetState(), before);
    // The messages are matched as they are printed, and the names in them differ from the C++
    // names of the callbacks, so renaming a method must leave the texts alone.
    EXPECT_TRUE(consoleHas("NormalMole::BeginMoleOutAnimCallback : Received Invalid Mole Type"))
        << zotest::consoleText();
    EXPECT_TRUE(consoleHas("CuteMole::EndMoleHitAnimCallBack : Received Invalid Mole Type"));
    EXPECT_TRUE(consoleHas("NinjaMole::EndMoleHitPinkAnimCallBack : Received Invalid Mole Type"));
}

// Follows one loan from start to end. The hole is created before the mole, and step runs entities
// in order, which is why collection comes one frame after the mole has finished.
TEST_F(MoleTest, AHoleLendsCollectsAndReportsItsMoleOnce)
{
    MoleHole *hole = makeHole();
    // a free hole
    EXPECT_EQ(hole->GetMoleType(), Mole::eNoMole);
    EXPECT_EQ(hole->GetScoreValue(), 0);
    EXPECT_FALSE(hole->IsOccupied());
    EXPECT_EQ(hole->GetMoleHeadPosition().y, 0.0f);
    EXPECT_FALSE(hole->GetStars()->GetActor() == nullptr);

    NinjaMole *m = makeMole<NinjaMole>(kBlack);
    m->SetMoleScore(30);
    // Home is the hole's default place, (100, 0, 50), which is where the x and z expected of the
    // head come from.
    m->SetHomePosition(hole->mPosition);
    m->SetIdleTimePercentages(0, 0);
    hole->StartMole(m);
    EXPECT_TRUE(hole->IsOccupied());
    EXPECT_EQ(hole->GetMoleType(), Mole::eNinja);
    EXPECT_EQ(hole->GetScoreValue(), 30);
    // the head object sits above the mole (y points down)
    const zo_vector3d head = hole->GetMoleHeadPosition();
    EXPECT_FLOAT_EQ(head.x, 100.0f);
    EXPECT_LT(head.y, -40.0f);
    EXPECT_FLOAT_EQ(head.z, 50.0f);

    EXPECT_GT(stepUntil([&] { return !hole->IsOccupied(); }), 0);
    step(); // the hole updates before its mole: it collects it at the next frame
    EXPECT_EQ(hole->GetMole(), nullptr) << "collected by the hole's update";
    EXPECT_FALSE(m->IsInUse());
    EXPECT_EQ(m->GetState(), Mole::eParked);
    // Asking clears the report, so a caller must keep the answer of the first call.
    EXPECT_TRUE(hole->IsMoleMissed());
    EXPECT_FALSE(hole->IsMoleMissed()) << "reported once";
}

TEST_F(MoleTest, StartingAMoleInAnOccupiedHoleGivesTheOldOneBack)
{
    MoleHole *hole = makeHole();
    NormalMole *first = makeMole<NormalMole>(kBrown, 0);
    NormalMole *second = makeMole<NormalMole>(kBrown, 1);
    hole->StartMole(first);
    // Three of the 25 frames of coming out: the first mole is still in the hole when the second
    // one is started.
    step(3);
    hole->StartMole(second);
    EXPECT_FALSE(first->IsInUse());
    EXPECT_EQ(first->GetState(), Mole::eParked);
    EXPECT_TRUE(second->IsInUse());
    EXPECT_EQ(hole->GetMole(), second);
    hole->HitMole();
    EXPECT_TRUE(hole->IsMoleHit());
    hole->StartStars();
    step();
    EXPECT_EQ(anim(hole->GetStars()), "mole_stars_anim");
    hole->ResetMole();
    EXPECT_EQ(hole->GetMole(), nullptr);
    EXPECT_FALSE(second->IsInUse());
}

// Aiming needs a point even when the model has no "head" object. The mole's own position then
// serves, so y is exactly 0 here, where a model with a head gives less than -40.
TEST_F(MoleTest, AMoleWithoutAHeadIsAimedAtItsOwnPosition)
{
    MoleHole *hole = makeHole();
    // the fixture's "Boy" model has a body and no head
    NormalMole *m = NormalMole::Create("config/Characters/Dizoze_Boy.cfg", nullptr, -1);
    // The same steps as makeMole: the entity is listed for the fixture, and its actor exists
    // before Init runs.
    entities.push_back(m);
    m->InitActor();
    m->Init(zo_vector3d(0.0f, 1000.0f, 0.0f), 0, 0, 0);
    ASSERT_EQ(m->GetObjectFromModel("head"), nullptr);
    m->SetHomePosition(hole->mPosition);
    hole->StartMole(m);
    const zo_vector3d head = hole->GetMoleHeadPosition();
    EXPECT_FLOAT_EQ(head.x, 100.0f);
    EXPECT_FLOAT_EQ(head.y, 0.0f);
    EXPECT_FLOAT_EQ(head.z, 50.0f);
}
