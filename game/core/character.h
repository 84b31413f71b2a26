// The walking player character: it turns toward the stick, accelerates and slows
// down, plays its walk and idle animations and the walk sound, stays in a rectangle of
// the ground plane, keeps apart from another point, stops at walls and follows the
// ground; it can also walk by itself to a target point (the scripted scenes).
#pragma once

#include "game/core/entity.h"

class Character : public WGEntity
{
public:
    static constexpr char source[] = "character.h";
    // The walk sound, looping while the speed is not 0.
    static constexpr char WalkSound[] = "S_CHAR_WALK";

    // A new character of the entity configuration file, or null when memory is
    // exhausted; back vector and target (0, 0, 0).
    static Character *Create(const char *file, const char *name, int index);
    Character(const char *file, const char *name, int index);
    ~Character() override {}

    // The entity's update, then one step toward the target while moving to it.
    void Update() override;
    // Draws nothing, the shadow included.
    void Render() override {}
    // Places the character and sets every default but the target.
    void Init(zo_vector3d position, int angleX, int angleY, int angleZ) override;

    void SetMaxBound(float minX, float maxX, float minZ, float maxZ);
    void SetSpeedFactor(float factor) { mSpeedFactor = factor; }

    // One frame of walking. The animation names must outlive their use (the entity
    // keeps the pointers). A call from the player is ignored during a walk to the
    // target.
    void Move(zo_vector3d direction, bool avoid, zo_vector3d avoidPoint, const char *idleAnim,
              const char *walkAnim, float animFactor, float accelFactor, bool fromPlayer);
    // One frame of walking to the target; within 0.5 of it the character waits.
    void MoveToTarget();

    float mSpeedScale;
    bool mWalking;
    bool mMovingToTarget; // set and cleared by the scene's walk action
    float mSpeed;         // world units per millisecond before the step's factors
    zo_vector3d mBack;    // (0, 0, 1) turned by the yaw of the last move with a direction
    zo_vector3d mTarget;
    float mSpeedFactor;
    float mMaxSpeed;
    float mAcceleration;
    float mMinX, mMaxX, mMinZ, mMaxZ;

private:
    void SetDefaults();
    // The step cancelled for this frame: idle animation, walk sound stopped.
    void Stop(zo_vector3d &step, const char *idleAnim);
};
