// A player's net in butterfly catching. It waits at its rest position; a catch lifts
// it, turns it toward the side the first cursor points at, sends it fast to a point
// above the butterfly, swings it down and glides it back home over the return time.
// It is busy from the catch until it is home again.
#pragma once

#include <cstdint>

#include "framework/wg_entity.h"
#include "framework/wg_vector.h"

class ButterflyNet : public WGEntity
{
public:
    static constexpr char source[] = "butterflynet.h";

    // Height above the butterfly the net swings from.
    static constexpr float kLift = 130.0f;
    // World units a millisecond the net travels toward the butterfly.
    static constexpr float kTravelSpeed = 3.0f;

    enum { ePhaseSwing = 0, ePhaseReturn = 1 };

    // The class name is "ButterflyNet" during the construction; null when the
    // allocation fails.
    static ButterflyNet *Create(const char *modelFile, const char *name, int index);

    ButterflyNet(const char *modelFile, const char *name, int index);
    ~ButterflyNet() override {}

    // The base's placement, which becomes the rest position and the home angles; at
    // rest; returnDuration seconds for the way back.
    void Init(zo_vector3d position, int pitch, int yaw, int roll, float returnDuration);
    void Init(zo_vector3d position, int angleX, int angleY, int angleZ) override
    {
        WGEntity::Init(position, angleX, angleY, angleZ);
    }
    // Starts a swing at the butterfly's position.
    void CatchButterfly(zo_vector3d butterflyPosition);
    // The base's update, then a step of the swing while busy.
    void Update() override;
    void Render() override {}
    void Move();

    zo_vector3d mRestPosition;
    zo_vector3d mSwingTarget;
    float mHomeAngles[3] = {0.0f, 0.0f, 0.0f};     // pitch, yaw, roll
    float mSwingEndAngles[3] = {0.0f, 0.0f, 0.0f}; // pitch, yaw, roll
    int32_t mBusy = 0;
    int32_t mPhase = ePhaseSwing;
    float mReturnDuration = 0.0f; // seconds
    float mReturnTime = 0.0f;     // seconds
};
