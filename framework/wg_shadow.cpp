// WGShadowManager: the shadow sprite and the shadow square under an entity.
#include "framework/wg_shadow.h"

#include <cmath>

#include "engine/base/zo_base.h"
#include "engine/base/zo_base_collision.h"
#include "engine/base/zo_base_run.h"
#include "engine/classes/zo_base.h"
#include "engine/classes/zo_eng3d.h"
#include "framework/wg_minigame.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"

namespace
{

// Places a textured square under an entity to serve as its shadow. Load finds the sprite and keeps
// its texture rectangle; RenderShadow then works out a ground height, derives size and opacity
// from the gap to it, and hands the square to the decal drawing. Until Load has found a sprite,
// drawing does nothing.
const char k_defaultsprite[] = "ShadowSprite";
// A shadow this far above the ground has grown to three times its size and faded out.
const float k_fadedistance = 300.0f;
const float k_proberadius = 0.1f;
// collision mask and flags of the downward probe
const int32_t k_probemask = 1;
const int32_t k_probeflags = -1;

} // namespace

WGShadowManager::WGShadowManager() : mSprite(nullptr), mRed(255), mGreen(255), mBlue(255) {}

int WGShadowManager::Load(const char *spriteName)
{
    // A null name leaves the sprite of an earlier Load in use.
    if (!spriteName)
        return 0;
    mSpriteName = *spriteName ? spriteName : k_defaultsprite;
    mSprite = WGSpriteSetManager::getinstance()->GetSprite(mSpriteName.getstrbuffer());
    if (mSprite) {
        mTextureExtent = {mSprite->GetWidth(), mSprite->GetHeight()};
        mTextureOrigin = {mSprite->GetX(), mSprite->GetY()};
    }
    return 1;
}

void WGShadowManager::RenderShadow(zo_base &base, zo_vector3d position, float size,
                                   _eProjectionMode mode, float groundHeight, float probeDistance)
{
    if (!mSprite)
        return;
    zo_vector3d p = position;
    int32_t a1 = 0, a3 = 0;
    float fade = 0.0f;
    if (mode == eProbeGround) {
        // p enters as the far end of the probe and is passed by address, so the height used below
        // is what the probe leaves in it. Without a game base it stays at that far end.
        p.y = position.y + probeDistance;
        float nx = 0.0f, ny = 0.0f, nz = 0.0f;
        if (zo_tbase *probed = g_pMiniGame ? g_pMiniGame->GetBaseRecord() : nullptr)
            zo_base_testcol3dcylinder(probed, k_probemask, &p.x, &p.y, &p.z, &nx, &ny, &nz,
                                      position.x, position.y, position.z, k_proberadius,
                                      k_probeflags);
        a1 = WGUtils::ANG_PI_2 + zo_eng3d::getarccos(nz);
        a3 = WGUtils::ANG_PI_2 + zo_eng3d::getarccos(nx);
    } else if (mode == eAtGroundHeight) {
        p.y = groundHeight;
    }
    if (mode == eProbeGround || mode == eAtGroundHeight) {
        // A gap of 150 gives fade 0.5, hence twice the size and opacity 127; from 300 on it is
        // three times the size and opacity 0.
        fade = std::fabs(p.y - position.y) / k_fadedistance;
        if (fade > 1.0f)
            fade = 1.0f;
    }
    // Y grows downwards, so this lifts the square one unit off the ground's own plane.
    p.y -= 1.0f;
    const int material = g_pMiniGame ? g_pMiniGame->GetMaterialIndex(mSprite->GetTextureName()) : 0;
    WGUtils::RenderPlanarGroundDecal(base, p, size * (1.0f + 2.0f * fade), material, mTextureOrigin,
                                     mTextureExtent, (int)(255.0f * (1.0f - fade)), mRed, mGreen,
                                     mBlue, a1, 0, a3);
}
