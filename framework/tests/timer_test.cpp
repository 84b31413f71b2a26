// Timers advanced by the application's walk under a forced frame time: game speed,
// real-time timers, looping, restarts, pauses, the debug line, and callbacks that
// create or destroy timers during the walk.
#include "framework/tests/framework_fixture.h"

#include <memory>
#include <vector>

#include "engine/classes/zo_sys.h"
#include "framework/wg_app.h"
#include "framework/wg_debug.h"
#include "framework/wg_timer.h"

namespace
{

// Fixture that gives each test a new application without its start-up. Timers made while it lives
// join its list, and UpdateTimers walks them by the forced frame time.
class Timer : public FrameworkTest
{
protected:
    std::unique_ptr<WGApp> app;

    void SetUp() override
    {
        FrameworkTest::SetUp();
        app.reset(new WGApp(WGApp::WithoutStartUp()));
    }
    void TearDown() override
    {
        // The application goes while the base fixture is still set up, and the forced frame time,
        // which is global, is put back to 0 for the next test.
        app.reset();
        zo_sys::forcetimer(0.0f);
        FrameworkTest::TearDown();
    }
    // Frames of ms milliseconds each, until the predicate holds; the frames it took.
    template <typename Done> int framesUntil(float ms, int limit, Done done)
    {
        zo_sys::forcetimer(ms);
        // Counting from 1 makes the result include the frame in which the predicate came true. It
        // is asked after the update, so one that already holds still costs a frame; -1 means the
        // limit ran out.
        for (int i = 1; i <= limit; i++) {
            app->UpdateTimers();
            if (done())
                return i;
        }
        return -1;
    }
};

struct Counts {
    // leftAtEnd and runningAtEnd start at -1, so an end callback that never ran cannot be mistaken
    // for one that saw 0.
    int steps = 0, ends = 0;
    float leftAtEnd = -1.0f;
    int runningAtEnd = -1;
};

void onstep(WGTimer *, void *data)
{
    static_cast<Counts *>(data)->steps++;
}

// Copies the timer's state as it is during the callback, which shows whether a looping timer was
// restarted before or after the call.
void onend(WGTimer *t, void *data)
{
    Counts *c = static_cast<Counts *>(data);
    c->ends++;
    c->leftAtEnd = t->mTimeLeft;
    c->runningAtEnd = t->mRunning;
}

TEST_F(Timer, DurationsFollowTheGameSpeedOrRealTime)
{
    struct Case {
        float duration, speed, factor;
        int follow;
        int frames; // of 250 ms until the end; -1: never
    };
    // A following timer loses 0.25 * speed * factor seconds a frame: 2 / (0.25 * 0.5) gives 16
    // frames, and factor 2 at half speed gives 1 / 0.25 = 4. With follow 0 the speed drops out
    // unless it is 0.
    const Case cases[] = {
        {2.0f, 0.5f, 1.0f, 1, 16},                           // 2 s at half speed take 4 s
        {2.0f, 1.0f, 1.0f, 1, 8},  {1.0f, 0.5f, 1.0f, 0, 4}, // real time ignores the speed...
        {1.0f, 0.0f, 1.0f, 0, -1},                           // ...except a stopped game
        {1.0f, 0.0f, 1.0f, 1, -1}, {1.0f, 0.5f, 2.0f, 1, 4}, // the factor makes up for the speed
        {0.05f, 1.0f, 1.0f, 1, 1}, // shorter than a frame: ends on the first update
    };
    for (const Case &c : cases) {
        app->ChangeSpeed(c.speed);
        WETimer t;
        Counts counts;
        t.mSpeedFactor = c.factor;
        t.Init(c.duration, 0, c.follow, "t", 0, onstep, &counts, onend, &counts);
        t.Start();
        // The limit of 60 lies well above the longest row of 16 frames, so -1 can stand for a
        // timer that does not end.
        int frames = framesUntil(250.0f, 60, [&] { return counts.ends > 0; });
        EXPECT_EQ(frames, c.frames) << c.duration << " " << c.speed << " " << c.follow;
        if (frames > 0) {
            // The ending frame calls the end callback in place of the step callback: 16 frames
            // give 15 steps, and the 0.05 s timer gives none.
            EXPECT_EQ(counts.steps, frames - 1) << "no step on the ending frame";
            EXPECT_EQ(t.mRunning, 0);
            // The time left ends at exactly 0 even when the frame overshoots, as when 0.25 s pass
            // on a 0.05 s timer.
            EXPECT_EQ(t.GetTimeLeft(), 0.0f);
            EXPECT_EQ(t.GetTime(), c.duration);
        }
    }
}

TEST_F(Timer, LoopingTimerEndsOnceASecondAlreadyRestarted)
{
    WGTimer t;
    Counts counts;
    t.Init(1.0f, 1, 1, "loop", 0, nullptr, nullptr, onend, &counts);
    t.Start();
    zo_sys::forcetimer(250.0f);
    // Twelve frames of 0.25 s are 3 s, three full turns of a 1 s timer.
    for (int i = 0; i < 12; i++)
        app->UpdateTimers();
    EXPECT_EQ(counts.ends, 3);
    // The timer is refilled and running before its end callback is called, so a callback that
    // reads it sees the new turn and not a time left of 0.
    EXPECT_EQ(counts.leftAtEnd, 1.0f);
    EXPECT_EQ(counts.runningAtEnd, 1);
    EXPECT_EQ(t.mRunning, 1);
}

TEST_F(Timer, RestartPauseStopAndReset)
{
    WETimer t;
    Counts counts;
    t.Init(1.0f, 0, 1, "r", 0, nullptr, nullptr, onend, &counts);
    // Restart takes the time already elapsed: 0.25 of 1 s leaves 0.75 s, which is three frames of
    // 250 ms.
    t.Restart(0.25f);
    EXPECT_EQ(t.GetTime(), 0.25f);
    EXPECT_EQ(t.GetTimeLeft(), 0.75f);
    EXPECT_EQ(framesUntil(250.0f, 10, [&] { return counts.ends > 0; }), 3);

    WETimer idle;
    idle.Init(1.0f, 0, 1, "idle", 0, nullptr, nullptr, nullptr, nullptr);
    idle.SetPaused(1);
    EXPECT_EQ(idle.mPaused, 0) << "a stopped timer is not paused";
    idle.Start();
    idle.SetPaused(1);
    EXPECT_EQ(idle.mPaused, 1);
    zo_sys::forcetimer(500.0f);
    app->UpdateTimers();
    EXPECT_EQ(idle.GetTimeLeft(), 1.0f) << "paused: no time passes";
    idle.SetPaused(0);
    // The pause left the whole second in place, so one frame of 0.5 s leaves 0.5.
    app->UpdateTimers();
    EXPECT_EQ(idle.GetTimeLeft(), 0.5f);
    idle.Stop();
    EXPECT_EQ(idle.mRunning, 0);
    // A stopped timer keeps its time left through the walk. Reset then refills it but does not
    // start it.
    app->UpdateTimers();
    EXPECT_EQ(idle.GetTimeLeft(), 0.5f);
    idle.Reset();
    EXPECT_EQ(idle.GetTimeLeft(), 1.0f);
    EXPECT_EQ(idle.GetTime(), 0.0f);
    EXPECT_EQ(idle.mRunning, 0);
}

TEST_F(Timer, DebugLineShowsNameLeftAndDuration)
{
    WGTimer t;
    // The fifth argument is 1 here and 0 in the other tests; it asks for the debug line.
    t.Init(2.0f, 0, 1, "fuse", 1, nullptr, nullptr, nullptr, nullptr);
    t.Start();
    zo_sys::forcetimer(500.0f);
    app->UpdateTimers();
    WGDebug *overlay = WGDebug::getexistinginstance();
    ASSERT_NE(overlay, nullptr) << "the line goes to the debug overlay";
    ASSERT_EQ(overlay->mMessages.size(), 1u);
    EXPECT_STREQ(overlay->mMessages[0].getstrbuffer(), "Timer \"fuse\": 1.500000 / 2.000000");
    // A time left below 0 is shown as 0 in the line.
    t.mTimeLeft = -3.0f;
    EXPECT_STREQ(t.GetDebugLine().getstrbuffer(), "Timer \"fuse\": 0.000000 / 2.000000");
}

// State shared by the callbacks below. made owns the new timers, while victim is a plain pointer
// that the callback deletes and then nulls, so later steps do not delete it again.
struct Spawner {
    WGApp *app;
    std::vector<std::unique_ptr<WGTimer>> made;
    WGTimer *victim = nullptr;
    int victimsteps = 0;
};

// Runs on each step of its timer, so each walk adds one more timer. The new one is set up but not
// started and only shows in the timer count.
void spawnanddestroy(WGTimer *, void *data)
{
    Spawner *s = static_cast<Spawner *>(data);
    s->made.emplace_back(new WGTimer);
    s->made.back()->Init(1.0f, 0, 1, "new", 0, nullptr, nullptr, nullptr, nullptr);
    if (s->victim) {
        delete s->victim;
        s->victim = nullptr;
    }
}

void countvictim(WGTimer *, void *data)
{
    static_cast<Spawner *>(data)->victimsteps++;
}

// Destroys the timer whose end is being reported, so the walk may not touch that timer after the
// callback returns.
void destroyself(WGTimer *t, void *)
{
    delete t;
}

TEST_F(Timer, WalkSurvivesCallbacksThatCreateOrDestroyTimers)
{
    Spawner s;
    s.app = app.get();
    // These three are on the heap because they are deleted during the test: self and victim by
    // callbacks in the walk, first by hand at the end. The order they are made in matters, since
    // first must be stepped before victim.
    WGTimer *first = new WGTimer;
    WGTimer *self = new WGTimer;
    WGTimer *victim = new WGTimer;
    WGTimer last;
    Counts counts;
    first->Init(10.0f, 0, 1, "first", 0, spawnanddestroy, &s, nullptr, nullptr);
    // 0.01 s is shorter than the 0.1 s frame, so self ends, and destroys itself, on the first
    // walk.
    self->Init(0.01f, 0, 1, "self", 0, nullptr, nullptr, destroyself, nullptr);
    victim->Init(10.0f, 0, 1, "victim", 0, countvictim, &s, nullptr, nullptr);
    last.Init(10.0f, 0, 1, "last", 0, onstep, &counts, nullptr, nullptr);
    s.victim = victim;
    first->Start();
    self->Start();
    victim->Start();
    last.Start();
    EXPECT_EQ(app->GetTimerCount(), 4);
    zo_sys::forcetimer(100.0f);
    app->UpdateTimers(); // first makes one and destroys victim; self destroys itself
    EXPECT_EQ(s.victimsteps, 0);
    EXPECT_EQ(counts.steps, 1) << "the timer after the removed ones still runs";
    // Four timers plus the new one, less victim and self, leave 3.
    EXPECT_EQ(app->GetTimerCount(), 3); // first, last, the new one
    app->UpdateTimers();
    EXPECT_EQ(counts.steps, 2);
    // The second step of first adds another timer and finds no victim left, so 3 becomes 4.
    EXPECT_EQ(app->GetTimerCount(), 4);
    delete first;
    EXPECT_EQ(app->GetTimerCount(), 3);
}

TEST_F(Timer, TimersWithoutAnApplicationDoNothing)
{
    WGTimer outlives;
    outlives.Init(1.0f, 0, 1, "o", 0, nullptr, nullptr, nullptr, nullptr);
    outlives.Start();
    // The timer now outlives its application. Its Update must find none and leave the time alone,
    // although a 500 ms frame is forced.
    app.reset();
    zo_sys::forcetimer(500.0f);
    outlives.Update();
    EXPECT_EQ(outlives.mTimeLeft, 1.0f);
    WGTimer orphan; // made without an application: joins no list
    app.reset(new WGApp(WGApp::WithoutStartUp()));
    // A new application starts with an empty list: it adopts neither the timer of the old one nor
    // the one made in between.
    EXPECT_EQ(app->GetTimerCount(), 0);
}

} // namespace
