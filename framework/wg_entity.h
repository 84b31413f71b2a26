// Entities: the framework's 3D objects. An entity is described by a small
// configuration file, shares its model with every entity of the same model name in
// the running mini-game's base, owns one actor of that base, copies its position and
// angles to the actor every frame, plays the model's named animations (looping,
// blending, one queued) with begin, during and end callbacks, and asks the mini-game's
// shadow manager for its shadow.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/classes/zo_string.h"
#include "engine/classes/zo_xarraytemplate.h"
#include "framework/wg_shadow.h"
#include "framework/wg_vector.h"

struct zo_tactor;
struct zo_tmodel;
struct zo_tobj3d;
struct zo_tskin;
class WGEntity;

typedef void (*WGAnimCallback)(WGEntity *entity, char *animationName, void *userData);

// The callbacks of one animation name.
struct animCallback {
    zo_string mName;
    WGAnimCallback mBegin;
    void *mBeginData;
    WGAnimCallback mDuring;
    void *mDuringData;
    WGAnimCallback mEnd;
    void *mEndData;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);
};

// One model name loaded by entities.
struct modelInstance {
    zo_string mName;
    int32_t mFurtherUsers;  // live entities of the model beyond the first
    int32_t mInstancesMade; // entities made after the first; numbers the actors

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);
};

class WGEntity
{
public:
    static constexpr char source[] = "wg_entity.h";

    // The quaternion speed at a time factor of 1: the frame shown is
    // counter x speed / 65536.
    static constexpr int32_t AnimSpeed = 1638;

    // Reads the configuration ("Name", "Model" or "Model<index>", "Collisions"),
    // loads or shares the model in the running mini-game's base and inserts the actor
    // "<Name>_<class><index>_<n>". index -1: no index. name is not used.
    WGEntity(const char *configPath, const char *name, int index);
    virtual ~WGEntity();
    WGEntity(const WGEntity &) = delete;
    WGEntity &operator=(const WGEntity &) = delete;

    virtual void RenderShadow();
    // The actor takes the entity's position and angles, then the animation steps.
    virtual void Update();
    virtual void UpdateAnim();
    // The shadow, when enabled.
    virtual void Render();
    // Binds the entity to its actor and model by name and places the actor.
    virtual void InitActor();
    virtual void Init(zo_vector3d position, int angleX, int angleY, int angleZ);
    virtual bool AnimExists(const char *name);
    // name must outlive its use: the entity keeps the pointer.
    virtual void PlayAnim(const char *name, bool loop, bool blend);
    // Holds the current frame until the next PlayAnim.
    virtual void StopAnim();
    // Queues name to start when the current animation ends; the blend flag stays.
    virtual void PlayAnimAfterCurrentEnds(const char *name);
    virtual void SetTimeFactor(float factor);
    virtual void SetShadowProperties(int enabled, float size,
                                     WGShadowManager::_eProjectionMode mode, float groundHeight,
                                     float probeDistance);

    void PlayAnimAfterCurrentEnds(const char *name, bool blend);
    // 0 to 100 through the actor's current animation.
    float GetAnimProgress();
    // Moves the counter to frame of the named animation; the animation stays.
    void SetAnimFrame(const char *name, float frame);
    void SetBeginAnimCallback(const char *name, WGAnimCallback callback, void *userData);
    void SetDuringAnimCallback(const char *name, WGAnimCallback callback, void *userData);
    void SetEndAnimCallback(const char *name, WGAnimCallback callback, void *userData);
    // The first object of that name in the skin's scenes 0, 1, 2.
    zo_tobj3d *GetObjectFromModel(const char *name);
    // The actor's position, (0, 0, 0) without an actor.
    zo_vector3d GetPosition();
    // v turned by the actor's angles (Z, X, Y order); the actor must exist.
    zo_vector3d ConvertLocalVector3DToWorld(const zo_vector3d &v) const;
    void SetVisible(bool visible);
    void ValidateIfModelArrayIsFreedProperly() {}

    zo_tactor *GetActor() const { return mActor; }
    zo_tmodel *GetModel() const { return mModel; }
    const char *GetActorName() { return mActorName.getstrbuffer(); }
    const char *GetModelPath() { return mModelPath.getstrbuffer(); }

    // The class being constructed, set by each factory just before construction.
    static const char *m_pClassName;
    // Every model name loaded by entities; null when empty.
    static zo_xarraytemplate<modelInstance *> *m_pModelArray;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

    zo_vector3d mPosition;
    int32_t mAngles[3];
    zo_string mConfigPath;
    zo_string mActorName;
    zo_string mModelPath;
    zo_string mModelName;
    int32_t mAnimCount;
    int32_t mFrameHold;
    int32_t mHeldCounter;
    int32_t mDynamicCollisions;
    zo_tmodel *mModel; // the base's, not owned
    zo_tactor *mActor; // the base's, not owned
    int32_t mActorIndex, mModelIndex;
    int32_t mCurrentAnim;
    int32_t mMdlModel;
    const char *mCurrentAnimName; // the caller's strings
    const char *mQueuedAnimName;
    int32_t mShadowEnabled;
    float mShadowSize;
    WGShadowManager::_eProjectionMode mShadowMode;
    float mShadowGroundHeight;
    float mShadowProbeDistance;
    float mTimeFactor;
    zo_xarraytemplate<animCallback *> *mCallbacks;
    animCallback *mCurrentCallback;
    bool mLoop;
    bool mQueuedBlend;
    bool mCounted; // joined its model's instance; the destructor leaves it

private:
    zo_tskin *Skin() const;
    void SetSkinSpeed();
    animCallback *FindCallback(const char *name, bool last) const;
    animCallback *CallbackFor(const char *name);
};
