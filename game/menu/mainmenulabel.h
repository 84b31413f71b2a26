// The clickable text labels of the main screen: inactive they show their text in the
// general font in teal; while cursor 0 is over the label's box (the text widened by 8
// units on each side, 26 units high plus 8 above and below) they switch to the leaf
// font in white and show two turning flowers. Every entry and exit sounds once.
#pragma once

#include "framework/wg_label.h"

class WEPicture;
class WETimer;
class WGScreen;

class MainMenuLabel : public WGLabel
{
public:
    static constexpr float HitHeight = 26.0f;
    static constexpr float HitMargin = 8.0f;
    static constexpr float TurnAfter = 0.02f;  // s before the flowers start turning
    static constexpr float FlowerTurn = 0.03f; // radians per hovered frame
    static constexpr const char *HoverSound = "S_MENU_EMPTY_CLICK";

    // Inactive, no flowers, not hovered; the stopwatch is made (not started).
    explicit MainMenuLabel(WGScreen *screen);
    ~MainMenuLabel() override;

    // The framework label without its shadow, the hit box measured, the stopwatch
    // started. 1 (0 when the framework label could not be made).
    int Create(WGWidgetDesc *desc) override;
    // The hover test and the look it calls for; the framework label's update is not run.
    void Update() override;
    // The label, then its flowers.
    int Render() override;

    // The flowers, placed beside the active look's text; the label ends inactive.
    void CreateFlowers();
    void ActivateLabel();
    void DeactivateLabel();
    // x - 8 < px < x + hit width + 8 and y - 8 < py < y + 26 + 8 for cursor 0's top-left
    // corner (px, py).
    bool CheckCursorOnButton();

    int IsInactive() const { return mInactive; }
    bool IsHovered() const { return mHovered; }
    float GetHitWidth() const { return mHitWidth; }
    WEPicture *GetLeftFlower() const { return mLeftFlower; }
    WEPicture *GetRightFlower() const { return mRightFlower; }
    WGScreen *GetScreen() const { return mScreen; }

private:
    void SetLook(const char *font, float size, Color color, bool flowers);

    int32_t mInactive = 1;
    WETimer *mUpdateTimer = nullptr;
    WGScreen *mScreen = nullptr;
    float mHitWidth = 0.0f;
    float mHitHeight = 0.0f;
    float mHitMarginX = 0.0f;
    float mHitMarginY = 0.0f;
    WEPicture *mLeftFlower = nullptr;
    WEPicture *mRightFlower = nullptr;
    bool mHovered = false;
};
