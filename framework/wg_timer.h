// Count-down timers: a duration in seconds that runs down with the frame time
// (scaled by the game speed unless told otherwise), with a step callback on every
// frame it runs and an end callback when it reaches zero. Each timer joins the
// application's list, which the frame advances once per frame.
#pragma once

#include <cstdint>

#include "engine/classes/zo_string.h"

class WGTimer;
typedef void (*WGTimerCallback)(WGTimer *timer, void *data);

class WGTimer
{
public:
    static constexpr char source[] = "wg_timer.h";

    // Stopped, following the game speed, factor 1.0; joins g_pApp's list when there is one.
    WGTimer();
    ~WGTimer();
    WGTimer(const WGTimer &) = delete;
    WGTimer &operator=(const WGTimer &) = delete;

    // Stopped with the whole duration left; the speed factor is kept.
    void Init(float duration, int loop, int followGameSpeed, const char *name, int debug,
              WGTimerCallback stepCallback, void *stepData, WGTimerCallback endCallback,
              void *endData);
    void Start();
    void Stop();
    void Reset();
    void Restart();
    // Running as if alreadyElapsed seconds had passed.
    void Restart(float alreadyElapsed);
    // Only while running; a stopped timer stays unpaused.
    void SetPaused(int paused);
    // One frame: see the .cpp for the order of the callbacks.
    void Update();
    // "Timer \"name\": left / duration", the line the debug flag prints every update.
    zo_string GetDebugLine() const;

    int32_t mPaused;
    int32_t mRunning;
    float mTimeLeft; // seconds
    float mElapsed;  // seconds
    WGTimerCallback mStepCallback;
    void *mStepData;
    WGTimerCallback mEndCallback;
    void *mEndData;
    float mDuration; // seconds
    int32_t mLoop;
    int32_t mFollowGameSpeed;
    float mSpeedFactor; // own multiplier of the frame time
    zo_string mName;
    int32_t mDebug;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);
};

class WETimer : public WGTimer
{
public:
    float GetTime() const { return mElapsed; }
    float GetTimeLeft() const { return mTimeLeft; }
};
