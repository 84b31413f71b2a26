// An item that a player picks with the pointer: held, it rides the pointer's ray
// through the world; snapped, it sits on an anchor with the anchor's angles.
#pragma once

#include <cstdint>

#include "framework/we_string.h"
#include "game/core/entity.h"

class Anchor;

class ObjectEntity : public WGEntity
{
public:
    static constexpr char source[] = "objectentity.h";
    // Held at this distance along the pointer's ray from the camera's eye.
    static constexpr float RayDistance = 1000.0f;

    // 0 resting, 1 carried on its player's pointer; 2 and 3 are the owning game mode's
    // (placed right, placed wrong) and change nothing here.
    enum eState { eNotInUse = 0, eCarried = 1, ePlacedRight = 2, ePlacedWrong = 3 };

    // A new object of the entity configuration file (type 8), or null when memory is
    // exhausted.
    static ObjectEntity *Create(const char *file, const char *name, int index);
    ObjectEntity(const char *file, const char *name, int index);
    ~ObjectEntity() override {}

    using WGEntity::Init;
    // Places the object, stores type, name and spin, and rests it.
    void Init(zo_vector3d position, int angleX, int angleY, int angleZ, int type, const char *name,
              zo_vector3d spin);
    // The entity's update, then, held and not snapped, onto the pointer's ray (the actor
    // shows the new place from the next frame).
    void Update() override;
    // Draws nothing, the shadow included.
    void Render() override {}

    // Held and not snapped: onto the pointer's ray at once.
    void ChangeState(eState state);
    // Takes the anchor's place and angles (truncated) and occupies it. Nothing for a
    // null anchor.
    void SnapToAnchor(Anchor *anchor);
    // Frees the anchor (its score state 1 when required, else 2), shows its snap picture,
    // zeroes the angles and goes back onto the pointer's ray. Nothing when not snapped.
    void ReleaseAnchor();
    // The snapped anchor's id, -1 when not snapped.
    int GetSnappedAnchorID() const;
    // The actor follows at the next Update.
    void SetPosition(zo_vector3d position) { mPosition = position; }

    int32_t mState; // eState
    int32_t mType;
    int32_t mKind;
    Anchor *mSnappedAnchor; // not owned
    bool mSnapped;
    zo_vector3d mSpin;
    WEString mCategory;
    WEString mName;
    int32_t mPlayer; // DizozeGame::eWiimoteIndex whose pointer carries it

private:
    void FollowPointer();
};
