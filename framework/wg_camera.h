// The running mini-game's camera controller: a fixed viewpoint with idle sway, a
// spring or jump follow camera, travel along a path, a constrained camera moving
// toward desired values, the rail placement for one or two entities, and a decaying
// shake laid over the result without touching the stored position and angles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/wg_vector.h"

class WGEntity;

// A fixed camera placement, owned by the caller.
class WGViewpoint
{
public:
    zo_vector3d mPosition;
    int32_t mAngles[3] = {0, 0, 0};
    int32_t mFov = 0; // engine angle units
};

// Points with tangents joined by cubic Bezier segments. Segment i runs from point i to
// point i + 1 (to point 0 on a looping path) in mDuration[i] of frame time at speed 1.
class WGCameraPath
{
public:
    static constexpr int32_t MaxPoints = 32;

    struct Segment {
        zo_vector3d mIn;  // incoming tangent at the point
        zo_vector3d mOut; // outgoing tangent toward the next point
        float mDuration;  // time of the segment, used to ease the angles
        float mLength;    // the parameter t advances by time * speed / mLength
    };

    zo_vector3d mPoints[MaxPoints];
    int32_t mPointAngles[MaxPoints][3];
    int32_t mNbPoints;
    int32_t mLoop;
    int32_t mRunning;
    Segment mSegments[MaxPoints];

    float mT;
    int32_t mCurrent, mNext;
    const zo_vector3d *mCurrentPoint; // references of the running segment, null when ended
    const zo_vector3d *mNextPoint;
    zo_vector3d mA, mB; // the two control points of the running segment
    zo_vector3d mOutPosition;
    float mOutAngles[3];
    float mAngularVelocity[3];
    float mSpeed;
    const zo_vector3d *mLookAtTarget; // null: the angles follow the points' angles
    int32_t mSavedFov;                // restored when the path ends

    WGCameraPath();

    // Appends a point; a segment's length and duration are both duration (at least
    // a thousandth). Answers 0 when the path is full.
    int32_t AddPoint(const zo_vector3d &position, int32_t ax, int32_t ay, int32_t az,
                     const zo_vector3d &inTangent, const zo_vector3d &outTangent, float duration);
    // Puts the path at its first point, running; 0 with fewer than two points.
    int32_t Start(float speed, int32_t loop);

    // 1 while the path goes on, 0 when it is not running or has ended.
    int32_t ComputeStep(float time);
    // 1, or 0 when the last point is passed on a path that does not loop.
    int32_t AdvanceToNextPoint();
};

class WGCamera
{
public:
    static constexpr char source[] = "wg_camera.h";

    // Parameters and goals of the constrained mode (4).
    struct ConstraintDesc {
        int32_t mPosClamp[3]; // per axis: 0 none, 1 stay, 2 max, 3 min, 4 both
        float mPosMin[3], mPosMax[3];
        float mMinDistance, mMaxDistance; // carried, not applied
        float mPosSpeed, mPosMaxSpeed;
        int32_t mPosMoveMode; // 0 steady, 1 faster when far, 2 jump
        float mPosDistForMaxSpeed;
        int32_t mAngClamp[3];
        int32_t mAngMin[3], mAngMax[3];
        int32_t mAngSpeed, mAngMaxSpeed;
        int32_t mAngMoveMode;
        int32_t mAngDistForMaxSpeed;
        int32_t mDistanceConstraint;
        zo_vector3d mDesiredPosition;
        int32_t mDesiredAngles[3];
        float mPosSnapDistance;
        int32_t mAngSnapDistance;

        ConstraintDesc();
    };

    float mShakeIntensity;
    float mShakePhase;
    int32_t mShaking;
    float mShakeDecay;
    float mShakeFrequency;
    zo_vector3d mFollowVelocity;
    int32_t mMode; // 0 fixed, 1 spring follow, 2 jump follow, 3 path, 4 constrained
    zo_vector3d mPosition;
    zo_vector3d mFollowTarget;
    zo_vector3d mFollowPosition;
    zo_vector3d mLookAt;
    int32_t mAngles[3];
    float mFollowAngles[3];
    float mFollowAngularVelocity[3];
    float mFollowHeight;
    float mFollowDistance;
    float mRotationTimer; // 0 no rotation, -1 without end
    int32_t mLookAtEnabled;
    int32_t mSavedFov;
    int32_t mIdleSway;
    float mSwayPhase;
    int32_t mSavedMode;
    const WGViewpoint *mViewpoint;
    WGCameraPath *mPath;
    ConstraintDesc mConstraint;
    float mFollowDamping;
    float mFollowStiffness;

    WGCamera();
    WGCamera(const WGCamera &) = delete;
    WGCamera &operator=(const WGCamera &) = delete;

    void InitPosition(const zo_vector3d &position, int ax, int ay, int az);
    // Jumps to the start and sets the constrained mode's goals to the end; the travel
    // happens while the camera is in mode 4.
    void SetCameraTravel(zo_vector3d fromPosition, zo_vector3d fromAngles, zo_vector3d toPosition,
                         zo_vector3d toAngles);
    // A viewpoint fixes the camera (mode 0) and its field of view, saving the mode and
    // field of view it replaces; null brings the saved ones back.
    void SetViewpoint(const WGViewpoint *viewpoint, int sway);
    // Mode 3 along path (started by the caller), saving the mode; null ends a path.
    void SetPath(WGCameraPath *path);
    void AddShake(float amount);
    void SetShakeParams(float decay, float frequency);

    // One frame: the mode's step, the mini-game's camera record, shake and sway, the base.
    void Update();
    void UpdateFollow(int smooth);
    void UpdateConstraint();
    // Places the camera from railPoint's side so that one or two entities stay in view
    // within the field of view (degrees), then updates it.
    void UpdateFixedRailCamera(zo_vector3d railPoint, WGEntity *first, WGEntity *second,
                               float minDistance, float maxDistance, float fieldOfViewDegrees,
                               float heightOffset, bool lookAt);

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

private:
    void EndPath();
    void AimAt(const zo_vector3d &target);
};
