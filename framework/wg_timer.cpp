// Timers: the frame step and the state changes.
#include "framework/wg_timer.h"

#include <cstdio>

#include "engine/classes/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_app.h"
#include "framework/wg_debug.h"

// Counts a duration down in seconds and reports through two callbacks. The constructor joins the
// application's list and the destructor leaves it. Init sets the duration, flags and callbacks and
// leaves the timer stopped; Start then lets Update take off the frame time. Stop keeps the time
// left, so a later Start goes on from there, while Reset and Restart set it anew from the
// duration.
WGTimer::WGTimer()
    : mPaused(0), mRunning(0), mTimeLeft(0.0f), mElapsed(0.0f), mStepCallback(nullptr),
      mStepData(nullptr), mEndCallback(nullptr), mEndData(nullptr), mDuration(0.0f), mLoop(0),
      mFollowGameSpeed(1), mSpeedFactor(1.0f), mDebug(0)
{
    if (g_pApp)
        g_pApp->AddTimer(this);
}

WGTimer::~WGTimer()
{
    if (g_pApp)
        g_pApp->RemoveTimer(this);
}

void WGTimer::Init(float duration, int loop, int followGameSpeed, const char *name, int debug,
                   WGTimerCallback stepCallback, void *stepData, WGTimerCallback endCallback,
                   void *endData)
{
    mDuration = duration;
    mLoop = loop;
    mFollowGameSpeed = followGameSpeed;
    mName = name ? name : "";
    mDebug = debug;
    mStepCallback = stepCallback;
    mStepData = stepData;
    mEndCallback = endCallback;
    mEndData = endData;
    mTimeLeft = duration;
    mElapsed = 0.0f;
    mRunning = 0;
    mPaused = 0;
}

void WGTimer::Start()
{
    mRunning = 1;
    mPaused = 0;
}

void WGTimer::Stop()
{
    mRunning = 0;
    mPaused = 0;
}

void WGTimer::Reset()
{
    Stop();
    mTimeLeft = mDuration;
    mElapsed = 0.0f;
}

void WGTimer::Restart()
{
    Restart(0.0f);
}

// With a duration of 5, Restart(2.0f) leaves 3 seconds to run. A value at or above the duration
// makes the next unpaused Update end the timer.
void WGTimer::Restart(float alreadyElapsed)
{
    Start();
    mElapsed = alreadyElapsed;
    mTimeLeft = mDuration - alreadyElapsed;
}

void WGTimer::SetPaused(int paused)
{
    if (mRunning)
        mPaused = paused;
}

zo_string WGTimer::GetDebugLine() const
{
    char line[zo_string::ZO_STRING_BYTES + 64];
    std::snprintf(line, sizeof line, "Timer \"%s\": %f / %f", mName.getstrbuffer(),
                  (double)(mTimeLeft < 0.0f ? 0.0f : mTimeLeft), (double)mDuration);
    return zo_string(line);
}

// A step callback never sees the frame on which the timer ends, and the end callback
// of a looping timer sees it already restarted. The callback runs last, so that it
// may destroy this timer.
void WGTimer::Update()
{
    if (!g_pApp)
        return;
    WGTimerCallback callback = nullptr;
    void *data = nullptr;
    if (mRunning && !mPaused) {
        float speed = g_pApp->mGameSpeed;
        float ms = zo_driver::getftimer();
        // Milliseconds become seconds here. For a 20 ms frame, game speed 0.5 and factor 2, dt is
        // 0.02 when following the game speed and 0.04 when not. A game speed of 0 freezes both
        // kinds.
        float dt = mFollowGameSpeed ? speed * mSpeedFactor * ms / 1000.0f
                   : speed == 0.0f  ? 0.0f
                                    : mSpeedFactor * ms / 1000.0f;
        mTimeLeft -= dt;
        mElapsed += dt;
        if (mTimeLeft <= 0.0f) {
            // Overshoot is dropped: with 0.01 s left and a dt of 0.03, a looping timer restarts
            // with its full duration, not 0.02 s less.
            mTimeLeft = 0.0f;
            mElapsed = mDuration;
            if (mLoop)
                Restart();
            else
                mRunning = 0;
            // Copied to locals and called after the debug line, which still reads members that the
            // callback may destroy.
            callback = mEndCallback;
            data = mEndData;
        } else {
            callback = mStepCallback;
            data = mStepData;
        }
    }
    if (mDebug)
        WGDebug::getinstance()->Print("Timer \"%s\": %f / %f", mName.getstrbuffer(),
                                      (double)(mTimeLeft < 0.0f ? 0.0f : mTimeLeft),
                                      (double)mDuration);
    if (callback)
        callback(this, data);
}

void *WGTimer::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void WGTimer::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}
