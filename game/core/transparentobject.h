// Scenery that turns see-through: TransparentObject fades the alpha of every face of
// one 3D object of the level between two limits at a fixed speed per update, and
// VisibilityOccludingEntity fades out while the segment from a player to the camera
// crosses one of its boxes and back in when none does.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/wg_vector.h"

struct zo_tobj3d;

class TransparentObject
{
public:
    static constexpr char source[] = "transparentobject.h";
    // Alpha added or taken per update while fading.
    static constexpr float FadeStep = 10.0f;
    // Blended by the face alpha.
    static constexpr int32_t RenderMode = 25;

    // Every face of the object switched to the blended render mode and given the start
    // alpha: 0 fading in (toward the maximum), else 255 (toward the minimum).
    TransparentObject(zo_tobj3d *object, int minimum, int maximum, bool fadeIn);
    virtual ~TransparentObject() {}
    TransparentObject(const TransparentObject &) = delete;
    TransparentObject &operator=(const TransparentObject &) = delete;

    virtual void Update() { UpdateAlpha(); }
    // The alpha, truncated, into the first colour of every face; the other components
    // and colours stay.
    virtual void SetAlpha(float alpha);
    // One step of the fade; the faces are rewritten only when the alpha changes, and a
    // limit reached stops the fade.
    void UpdateAlpha();

    int32_t mMinAlpha;
    int32_t mMaxAlpha;
    bool mFadeIn;       // the occluding state of a VisibilityOccludingEntity
    zo_tobj3d *mObject; // the level's, not owned
    float mAlpha;
    float mFadeSpeed; // 0 at rest

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);
};

class VisibilityOccludingEntity : public TransparentObject
{
public:
    static constexpr int32_t MinAlpha = 58;
    static constexpr int32_t MaxAlpha = 255;

    // One box of two opposite corners in any order. A new object is opaque and at rest
    // until its first occlusion.
    VisibilityOccludingEntity(zo_tobj3d *object, const zo_vector3d &a, const zo_vector3d &b,
                              bool showBounds);

    // Another box of two opposite corners in any order.
    void AddBoundingBox(const zo_vector3d &a, const zo_vector3d &b);
    // One frame: fades out while the segment player-eye crosses a box, in otherwise;
    // draws the boxes when asked to.
    virtual void Update(const zo_vector3d &player, const zo_vector3d &eye);
    // The same for two players (either segment counts); draws no boxes.
    virtual void Update(const zo_vector3d &player1, const zo_vector3d &player2,
                        const zo_vector3d &eye);
    using TransparentObject::Update;

    std::vector<zo_vector3d> mBoxMin;
    std::vector<zo_vector3d> mBoxMax;
    bool mShowBounds;

private:
    bool Crosses(const zo_vector3d &from, const zo_vector3d &eye) const;
    void SetOccluding(bool occluding);
};
