// Entity shadows: a flat square cut from the mini-game's shadow sprite, laid at the
// entity's height, on a given ground height or on the collision geometry below it,
// growing and fading with the distance to the ground.
#pragma once

#include <cstdint>

#include "engine/classes/zo_string.h"
#include "framework/wg_vector.h"

class zo_base;
class WGSprite;

class WGShadowManager
{
public:
    enum _eProjectionMode {
        eAtPosition = 0,     // at the position's height, opaque
        eAtGroundHeight = 1, // at the caller's ground height, fading with the gap
        eProbeGround = 2,    // on what a downward probe hits, tilted by its normal
    };

    zo_vector2d mTextureOrigin;
    zo_vector2d mTextureExtent;
    WGSprite *mSprite; // not owned
    int32_t mRed, mGreen, mBlue;
    zo_string mSpriteName;

    WGShadowManager();

    // Looks the sprite up in the sprite-set manager (an empty name means
    // "ShadowSprite") and takes its rectangle. 0 for a null name, else 1 whether or
    // not the sprite was found.
    int Load(const char *spriteName);
    // Draws the shadow of something at position; nothing without a sprite.
    void RenderShadow(zo_base &base, zo_vector3d position, float size, _eProjectionMode mode,
                      float groundHeight, float probeDistance);
};
