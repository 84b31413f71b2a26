// Cursors: state sprites, pointer following with its smoothing, and drawing.
#include "framework/wg_cursor.h"

#include <cmath>

#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_render.h"
#include "engine/classes/zo_screen.h"
#include "framework/we_input.h"
#include "framework/wg_minigame.h"
#include "framework/wg_sprite.h"

namespace
{

// Keeps up to four cursors in a 256 by 256 screen space. Update pulls each cursor in use towards
// its remote's pointer, and Render draws it as a quad with the sprite of its current state. Both
// work on the slots that the setters fill and the getters read. Indices are checked against the
// four slots, not against the number in use, so a cursor can be set up before it is enabled.
const float k_minFactor = 0.15f;
const float k_maxFactor = 0.532f;
const float k_maxFactorStep = 180.0f;
const char *const k_defaultSprites[4] = {"CursorStandard", "CursorSelected", "CursorWaiting",
                                         "CursorAim"};

} // namespace

// Only sprite names are set here and no set is looked up, so Render finds the default sprites by
// name through the set manager.
WGCursor::WGCursor()
{
    for (Slot &s : mSlots)
        for (int k = 0; k < 4; k++)
            s.spriteNames[k] = k_defaultSprites[k];
}

// Looks the sprite up once and keeps the name of its set, so that Render can go straight to that
// set. The old set name is dropped first, so a failed lookup cannot leave the new sprite paired
// with the previous sprite's set.
void WGCursor::SetStateSprite(eCursorState s, char *name, int i)
{
    if (!Valid(i) || s < 0 || s > 3)
        return;
    mSlots[i].spriteNames[s] = name ? name : "";
    mSlots[i].setNames[s] = "";
    if (!name)
        return;
    if (WGSprite *sprite = WGSpriteSetManager::getinstance()->GetSprite(name))
        mSlots[i].setNames[s] = sprite->GetSpriteSetName();
}

// The state is stored unchecked; Render draws a value outside 0 to 3 as state 0.
void WGCursor::SetCurrentState(eCursorState s, int i)
{
    if (Valid(i))
        mSlots[i].state = s;
}

int32_t &WGCursor::GetCurrentState(int i)
{
    if (Valid(i))
        return mSlots[i].state;
    // The caller may write through the returned reference, so the scratch value is reset on each
    // bad index and an earlier write is not read back.
    mScratchState = eStandard;
    return mScratchState;
}

// The flag makes the next Update skip this slot once. After that, following resumes from p,
// because each step starts at the stored position.
void WGCursor::ForcePosition(zo_vector2d p, int i)
{
    if (!Valid(i))
        return;
    mSlots[i].position = p;
    mSlots[i].forced = 1;
}

zo_vector2d WGCursor::GetPosition(int i) const
{
    return Valid(i) ? mSlots[i].position : zo_vector2d(-1.0f, -1.0f);
}

// The draw offset is left out: a 12 x 24 cursor at (128, 128) gives (134, 140).
zo_vector2d WGCursor::GetCenteredPosition(int i) const
{
    if (!Valid(i))
        return zo_vector2d(-1.0f, -1.0f);
    const Slot &s = mSlots[i];
    return zo_vector2d(s.position.x + s.size.x * 0.5f, s.position.y + s.size.y * 0.5f);
}

void WGCursor::SetDimension(zo_vector2d size, int i)
{
    if (Valid(i))
        mSlots[i].size = size;
}

zo_vector2d WGCursor::GetDimension(int i) const
{
    return Valid(i) ? mSlots[i].size : zo_vector2d(0.0f, 0.0f);
}

void WGCursor::SetAlpha(int alpha, int i)
{
    if (Valid(i))
        mSlots[i].color.a = alpha;
}

void WGCursor::SetVisible(int visible, int i)
{
    if (Valid(i))
        mSlots[i].visible = visible;
}

int WGCursor::IsVisible(int i) const
{
    return Valid(i) ? mSlots[i].visible : 0;
}

void WGCursor::SetOffset(zo_vector2d offset, int i)
{
    if (Valid(i))
        mSlots[i].offset = offset;
}

char *WGCursor::GetStateSpriteSetName(eCursorState s, int i)
{
    if (!Valid(i) || s < 0 || s > 3)
        return nullptr;
    return mSlots[i].setNames[s].getstrbuffer();
}

// An index out of range gives the default record, which is not visible.
WGCursor::CursorData WGCursor::GetCursorData(int i) const
{
    CursorData d;
    if (!Valid(i))
        return d;
    const Slot &s = mSlots[i];
    for (int k = 0; k < 4; k++)
        d.mSpriteNames[k] = s.spriteNames[k].getstrbuffer();
    d.mPosition = s.position;
    d.mSize = s.size;
    d.mOffset = s.offset;
    d.mColor = s.color;
    d.mState = s.state;
    d.mVisible = s.visible;
    d.mForced = s.forced;
    return d;
}

void WGCursor::SetCursorData(int i, const CursorData &d)
{
    if (!Valid(i))
        return;
    Slot &s = mSlots[i];
    for (int k = 0; k < 4; k++)
        s.spriteNames[k] = d.mSpriteNames[k].getstrbuffer();
    s.position = d.mPosition;
    s.size = d.mSize;
    s.offset = d.mOffset;
    s.color = d.mColor;
    s.state = d.mState;
    s.visible = d.mVisible;
    s.forced = d.mForced;
}

void WGCursor::Update()
{
    const float sx = (float)zo_screen::getsizex(), sy = (float)zo_screen::getsizey();
    for (int i = 0; i < mCursorCount; i++) {
        Slot &s = mSlots[i];
        if (s.forced) {
            s.forced = 0;
            continue;
        }
        s.previous = s.position;
        zo_vector2d p = WEGameController::getinstance()->GetWiimoteAbsolutePosition(i);
        // Pixels become 256-unit screen space: x = 320 on a 640 pixel wide screen gives 128. A
        // screen size of zero gives 0 instead of a division by zero.
        float tx = sx > 0.0f ? p.x * 256.0f / sx : 0.0f;
        float ty = sy > 0.0f ? p.y * 256.0f / sy : 0.0f;
        // The position is the quad's top left corner, so the limit leaves room for the size: 244
        // and 232 for 12 x 24. The lower clamp comes last, so a cursor larger than the screen
        // space is aimed at 0.
        const float maxx = 256.0f - s.size.x, maxy = 256.0f - s.size.y;
        tx = tx > maxx ? maxx : tx;
        ty = ty > maxy ? maxy : ty;
        tx = tx < 0.0f ? 0.0f : tx;
        ty = ty < 0.0f ? 0.0f : ty;
        const float dx = tx - s.previous.x, dy = ty - s.previous.y;
        const float n = std::sqrt(dx * dx + dy * dy);
        // The share of the distance covered grows linearly from 0.15 to 0.532 and stays there
        // beyond 180 units, so small jitters are damped more than wide sweeps. At a distance of 90
        // it is 0.15 + 90 * 0.382 / 180 = 0.341, a move of about 30.7 units.
        const float f = n > k_maxFactorStep
                            ? k_maxFactor
                            : k_minFactor + n * (k_maxFactor - k_minFactor) / k_maxFactorStep;
        s.position = zo_vector2d(s.previous.x + dx * f, s.previous.y + dy * f);
    }
}

void WGCursor::Render()
{
    WGSpriteSetManager *sets = WGSpriteSetManager::getinstance();
    for (int i = 0; i < mCursorCount; i++) {
        Slot &s = mSlots[i];
        if (!s.visible)
            continue;
        const int state = s.state >= 0 && s.state < 4 ? s.state : 0;
        WGSprite *sprite = nullptr;
        // A remembered set is searched alone; if it is gone or lacks the sprite, there is no
        // fallback to the other sets.
        if (s.setNames[state].getstrbuffer()[0]) {
            if (WGSpriteSet *set = sets->GetSpriteSet(s.setNames[state].getstrbuffer()))
                sprite = set->GetSprite(s.spriteNames[state].getstrbuffer());
        } else {
            sprite = sets->GetSprite(s.spriteNames[state].getstrbuffer());
        }
        if (!sprite)
            return;
        // the running mini-game's material of the sprite's texture; 0 while none runs
        const int material =
            g_pMiniGame ? g_pMiniGame->GetMaterialIndex(sprite->GetTextureName()) : 0;
        zo_render::shader(0, material, s.color.a, s.color.r, s.color.g, s.color.b,
                          ZO_RENDER_MAPALPHA);
        zo_render::begin(ZO_RENDER_BEGINSCREEN);
        const float qx = s.position.x + s.offset.x, qy = s.position.y + s.offset.y;
        const float z = zo_driver::getznearlimit();
        const float x = sprite->GetX(), y = sprite->GetY();
        const float w = sprite->GetWidth(), h = sprite->GetHeight();
        // Corners run top left, bottom left, bottom right, top right. The texture arrays below use
        // the same order and must change together with these.
        const float px[4] = {qx, qx, qx + s.size.x, qx + s.size.x};
        const float py[4] = {qy, qy + s.size.y, qy + s.size.y, qy};
        const float u[4] = {x, x, x + w, x + w};
        const float v[4] = {y, y + h, y + h, y};
        for (int k = 0; k < 4; k++) {
            zo_render::vertex(px[k], py[k], z, 0.0f, 0.0f, 0.0f);
            zo_render::mapchannel(u[k], v[k]);
        }
        zo_render::end();
    }
}
