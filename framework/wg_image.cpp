// Images: sprite look-up, the fallback sprite and the drawn quad.
#include "framework/wg_image.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "engine/classes/zo_eng3d.h"
#include "engine/classes/zo_render.h"
#include "framework/wg_minigame.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"

namespace
{

// Draws a sprite as a textured quad in the widget's rectangle. Create looks the sprite up by name,
// and TakeSprite stores it together with the index of its texture's material; Render needs both,
// so the setters also go through TakeSprite when they change the sprite. Render falls back to the
// sprite named here when there is none, then builds four corners either rotated about the centre
// or with the texture given a quarter turn.
const char k_fallbackSprite[] = "WhiteBackground";

} // namespace

int WGImage::Create(WGWidgetDesc *widgetDesc)
{
    if (WGWidget::Create(widgetDesc) != 1)
        return 0;
    WGImageDesc *desc = dynamic_cast<WGImageDesc *>(widgetDesc);
    if (desc) {
        mSprite = WGSpriteSetManager::getinstance()->GetSprite(desc->spriteName.getstrbuffer());
        mVertical = desc->vertical;
        mSpinning = desc->spinning;
    }
    // The axis joins the middles of two opposite sides. At (10, 20) with size 100 x 30 it runs
    // from (10, 35) to (110, 35), or for a vertical image from (60, 50) to (60, 20).
    const float x = mPosition.x, y = mPosition.y;
    if (mVertical == 1) {
        mAxis[0] = zo_vector2d(x + mWidth / 2, y + mHeight);
        mAxis[1] = zo_vector2d(x + mWidth / 2, y);
    } else {
        mAxis[0] = zo_vector2d(x, y + mHeight / 2);
        mAxis[1] = zo_vector2d(x + mWidth, y + mHeight / 2);
    }
    if (!mSprite)
        return 0;
    // The look-up above stored just the pointer; this call also finds the material index.
    TakeSprite(mSprite);
    mInitialPosition = mPosition;
    mInitialDimension = zo_vector2d(mWidth, mHeight);
    return 1;
}

void WGImage::FillWidgetDescFromField(zo_tfield *field, WGWidgetDesc *widgetDesc, int n)
{
    if (WGImageDesc *desc = dynamic_cast<WGImageDesc *>(widgetDesc)) {
        std::string k = "SpriteName_" + std::to_string(n);
        const char *name = WGUtils::GetStringFromField(field, k.c_str());
        desc->spriteName = name ? name : "";
    }
    WGWidget::FillWidgetDescFromField(field, widgetDesc, n);
}

void WGImage::TakeSprite(WGSprite *sprite)
{
    mSprite = sprite;
    // the material of the sprite's texture among the running mini-game's materials;
    // while no mini-game runs the index stays as it is
    if (mSprite && g_pMiniGame)
        mMaterialIndex = g_pMiniGame->GetMaterialIndex(mSprite->GetTextureName());
}

// A name that is not found leaves the image without a sprite, and the next Render puts the
// fallback in its place.
void WGImage::SetSprite(const WEString &name)
{
    const char *wanted = name.getstrbuffer();
    if (!mSprite || strcasecmp(mSprite->GetName(), wanted ? wanted : "") == 0)
        return;
    WGSprite *found = WGSpriteSetManager::getinstance()->GetSprite((char *)(wanted ? wanted : ""));
    mSprite = nullptr;
    if (found)
        TakeSprite(found);
}

void WGImage::SetSprite(char *name)
{
    const char *wanted = name ? name : "";
    // A name differing just in case passes this test and is looked up again, unlike in the
    // WEString overload.
    if (!mSprite || std::strcmp(mSprite->GetName(), wanted) == 0)
        return;
    WGSprite *found = WGSpriteSetManager::getinstance()->GetSprite((char *)wanted);
    mSprite = nullptr;
    if (found)
        TakeSprite(found);
}

// A null sprite is ignored and the current one stays.
void WGImage::SetSprite(WGSprite *sprite)
{
    if (mSprite && sprite)
        TakeSprite(sprite);
}

int WGImage::OnEvent(WGEventType type, WGInput::eButtons button)
{
    return WGWidget::OnEvent(type, button) == 1 ? 1 : 0;
}

int WGImage::Render()
{
    // Done before the visibility test, so a hidden image gets its fallback too.
    if (!mSprite) {
        if (WGSprite *fallback =
                WGSpriteSetManager::getinstance()->GetSprite((char *)k_fallbackSprite))
            TakeSprite(fallback);
    }
    if (!mSprite || !mVisible)
        return 1;
    zo_render::shader(0, mMaterialIndex, mColor.a, mColor.r, mColor.g, mColor.b, mRenderType);
    zo_render::begin(ZO_RENDER_BEGINSCREEN);
    const float tx = mSprite->GetX(), ty = mSprite->GetY();
    const float tw = mSprite->GetWidth(), th = mSprite->GetHeight();
    // texture top-left, bottom-left, bottom-right, top-right
    const float tu[4] = {tx, tx, tx + tw, tx + tw};
    const float tv[4] = {ty, ty + th, ty + th, ty};
    float px[4], py[4], u[4], v[4];
    // Spinning takes precedence over vertical: a spinning vertical image is rotated here and loses
    // its quarter turn, while a vertical one that does not spin ignores mAngle.
    if (mSpinning == 1 || mVertical != 1) {
        // The speed is added per visible Render call, with no time scaling: 2 degrees a call makes
        // a full turn in 180 calls.
        if (mSpinning == 1)
            mAngle += mSpinSpeed;
        const float cx = mPosition.x + mWidth * 0.5f, cy = mPosition.y + mHeight * 0.5f;
        const float hw = mWidth * 0.5f, hh = mHeight * 0.5f;
        // Corners are offsets from the centre, so the rotation pivots there and the position is
        // added afterwards.
        const float ox[4] = {-hw, -hw, hw, hw};
        const float oy[4] = {-hh, hh, hh, -hh};
        const int32_t angle = zo_eng3d::degtoang(mAngle);
        for (int i = 0; i < 4; i++) {
            float rx = ox[i], ry = oy[i], rz = 0.0f;
            if (angle != 0)
                zo_eng3d::rotatepoint3d(ox[i], oy[i], 0.0f, 0, 0, angle, &rx, &ry, &rz);
            px[i] = cx + rx;
            py[i] = cy + ry;
            u[i] = tu[i];
            v[i] = tv[i];
        }
    } else {
        const float x = mPosition.x, y = mPosition.y;
        const float rx[4] = {x, x, x + mWidth, x + mWidth};
        const float ry[4] = {y, y + mHeight, y + mHeight, y};
        // the quad's corners carry the texture's top-right, top-left, bottom-left and
        // bottom-right: a quarter turn
        const int from[4] = {3, 0, 1, 2};
        for (int i = 0; i < 4; i++) {
            px[i] = rx[i];
            py[i] = ry[i];
            u[i] = tu[from[i]];
            v[i] = tv[from[i]];
        }
    }
    // The corners go round the rectangle in order, and each position is followed by its own
    // texture coordinates.
    for (int i = 0; i < 4; i++) {
        zo_render::vertex(px[i], py[i], mZIndex, 0.0f, 0.0f, 0.0f);
        zo_render::mapchannel(u[i], v[i]);
    }
    zo_render::end();
    return 1;
}
