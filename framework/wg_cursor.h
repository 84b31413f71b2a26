// The players' on-screen pointers: up to four cursors, each with a sprite per state,
// moved towards its remote's pointer with a smoothing that grows with the step, and
// drawn as one quad each at the driver's near limit.
#pragma once

#include <cstdint>

#include "engine/classes/zo_singleton.h"
#include "engine/classes/zo_string.h"
#include "framework/we_string.h"
#include "framework/wg_vector.h"

class WGCursor : public zo_singleton<WGCursor>
{
public:
    enum eCursorState { eStandard = 0, eSelected = 1, eWaiting = 2, eAim = 3 };
    static constexpr int kCursorCount = 4;

    // One cursor's set-up, saved and restored by in-game screens; the sets the state
    // sprites come from are not part of it.
    struct CursorData {
        CursorData() {}
        zo_string mSpriteNames[4];
        zo_vector2d mPosition;
        zo_vector2d mSize;
        zo_vector2d mOffset;
        Color mColor{255, 255, 255, 255};
        int32_t mState = eStandard;
        int32_t mVisible = 0;
        int32_t mForced = 0;
    };

    // One cursor in use; every cursor at (128, 128), 12 x 24, standard, visible.
    WGCursor();
    ~WGCursor() override {}

    // Cursors beyond kCursorCount are never used.
    void SetNbrCursors(int n) { mCursorCount = n < 0 ? 0 : (n > kCursorCount ? kCursorCount : n); }
    int GetNbrCursors() const { return mCursorCount; }
    // The sprite name of state s and the set that holds it (empty when none does).
    void SetStateSprite(eCursorState s, char *name, int i);
    void SetCurrentState(eCursorState s, int i);
    // Cursor i's state; out-of-range indices share a scratch slot.
    int32_t &GetCurrentState(int i);
    // Holds p for the next update.
    void ForcePosition(zo_vector2d p, int i);
    zo_vector2d GetPosition(int i) const;
    zo_vector2d GetCenteredPosition(int i) const;
    void SetDimension(zo_vector2d size, int i);
    zo_vector2d GetDimension(int i) const;
    void SetAlpha(int alpha, int i);
    void SetVisible(int visible, int i);
    int IsVisible(int i) const;
    void SetOffset(zo_vector2d offset, int i);
    char *GetStateSpriteSetName(eCursorState s, int i);
    CursorData GetCursorData(int i) const;
    void SetCursorData(int i, const CursorData &data);

    // Follows each used cursor's remote pointer, smoothed.
    void Update();
    // Draws the used cursors in order, stopping at the first whose sprite is missing.
    void Render();

private:
    struct Slot {
        WEString spriteNames[4];
        WEString setNames[4];
        zo_vector2d position{128.0f, 128.0f};
        zo_vector2d size{12.0f, 24.0f};
        zo_vector2d offset;
        Color color{255, 255, 255, 255};
        int32_t state = eStandard;
        int32_t visible = 1;
        int32_t forced = 0;
        zo_vector2d previous{128.0f, 128.0f};
    };
    static bool Valid(int i) { return i >= 0 && i < kCursorCount; }
    Slot mSlots[kCursorCount];
    int32_t mCursorCount = 1;
    int32_t mScratchState = 0;
};
