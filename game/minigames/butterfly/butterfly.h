// A butterfly: a 3D entity that flies in from a start point, flutters between the
// destinations its owner picks at a speed wandering between a lowest and a highest
// value, wobbles sideways on the way, rests, and leaves through a side of its flight
// rectangle when told to. Butterfly catching and the garden both drive it through its
// public members; it moves itself once per update.
#pragma once

#include <cstdint>

#include "framework/wg_entity.h"
#include "framework/wg_vector.h"

class Butterfly : public WGEntity
{
public:
    static constexpr char source[] = "butterfly.h";

    enum eState {
        eFlyingIn = 0,
        eResting = 1,
        eFlying = 2,
        eCaught = 3, // motionless
        eLeaving = 4,
    };
    // 5 and 6 are not used.
    enum eColorType {
        eBlue = 0,
        eRed = 1,
        eGreen = 2,
        eDarkBlue = 3,
        ePink = 4,
        eSpecial = 7,
    };
    // Seconds of the flight in.
    static constexpr float kArrivalDuration = 3.0f;
    // No wobble this close to the destination.
    static constexpr float kNoNoiseDistance = 10.0f;
    // Index of the flight bounds.
    enum { eMinX = 0, eMinY = 1, eMaxX = 2, eMaxY = 3 };

    // The class name is "Butterfly" during the construction; null when the allocation
    // fails.
    static Butterfly *Create(const char *modelFile, const char *name, int index);
    // The same with no name and no index, then the colour.
    static Butterfly *Create(const char *modelFile, eColorType colour);

    Butterfly(const char *modelFile, const char *name, int index);
    ~Butterfly() override {}

    // The base's placement; current and lowest speed lowestSpeed, target and highest
    // speed highestSpeed, the points; resting.
    void Init(zo_vector3d position, int pitch, int yaw, int roll, float lowestSpeed,
              float highestSpeed, int points);
    void Init(zo_vector3d position, int angleX, int angleY, int angleZ) override
    {
        WGEntity::Init(position, angleX, angleY, angleZ);
    }
    // Flies in from start to destination over three seconds; shown.
    void Reset(zo_vector3d start, zo_vector3d destination);
    void IsOnScreen(bool onScreen) { mOnScreen = onScreen; }

    // The actor takes the placement; then the step of the state; then the screen
    // position as the running game's camera shows it.
    void Update() override;
    void Render() override {}

    // Resting and flying to the destination.
    void Move();
    // The flight in.
    void Arrive();
    // The flight to the exit point.
    void Leave();
    // The sideways wobble.
    void AddNoise();
    // Turns at most 5 degrees toward the destination; the pitch set to -60 degrees.
    void Turn();

    int32_t mState = eFlyingIn;
    float mCurrentSpeed = 0.025f; // world units per millisecond
    float mTargetSpeed = 0.04f;
    float mHighestSpeed = 0.04f;
    float mLowestSpeed = 0.025f;
    zo_vector3d mDestination;
    zo_vector3d mArrivalStart;
    float mRestTime = 0.0f; // ms of game time; sent on when <= 0
    zo_vector2d mScreenPosition;
    int32_t mPoints = 0;
    float mArrivalTime = 0.0f; // seconds since the flight in began
    float mNoisePhase = 0.0f;  // seconds of the current wobble period
    zo_vector3d mNoiseVector;
    float mFlightBounds[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // min x, min y, max x, max y
    eColorType mColorType = eBlue;
    bool mOnScreen = false;
    bool mLeave = false;
    bool mConfined = true;

private:
    // x and y held inside the flight bounds (max first, then min).
    void Confine();
};
