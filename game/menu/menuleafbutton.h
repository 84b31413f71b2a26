// The leaf-shaped button of the menus and of the in-game screens: a framework button
// with two small flowers that swell and spin while cursor 0 rests on it, and an
// upper-case caption in the leaf font that the button draws itself. The hover test and
// its animation run at most every 0.02 s of the button's own stopwatch.
#pragma once

#include "framework/wg_button.h"

class WEPicture;
class WETimer;
class WGLabel;
class WGScreen;

class MenuLeafButton : public WGButton
{
public:
    enum ButtonType { eLeftLeaf = 0, eRightLeaf = 1 };

    static constexpr float HoverStep = 0.02f;       // s between two hover tests
    static constexpr float FlowerTurn = 0.03f;      // radians per hover step
    static constexpr float FlowerScale = 0.7f;      // at rest
    static constexpr float FlowerHoverScale = 0.8f; // while hovered
    static constexpr const char *HoverSound = "S_MENU_EMPTY_CLICK";
    // the widest caption, as a share of the button's width (a wider one is narrowed)
    static constexpr float CaptionRoom = 0.56f;
    // how far the middle of the leaf's light face lies off the button's middle
    static constexpr float CaptionFaceShift = 3.5f;

    // No flowers or caption yet, not hovered; the stopwatch is made (not started).
    MenuLeafButton(WGScreen *screen, ButtonType type);
    // Deletes both flowers, the caption and the stopwatch.
    ~MenuLeafButton() override;

    // The framework button, its flowers, then the stopwatch started. 1.
    int Create(WGWidgetDesc *desc) override;
    // Hover test and animation while enabled (every 0.02 s), then the framework update.
    void Update() override;
    // The button, the flowers, then the caption.
    int Render() override;

    // The two flowers, placed by the button type on the button's position.
    void CreateFlowers();
    // Cursor 0's top-left corner strictly inside the button's rectangle.
    bool CheckCursorOnButton();
    // The caption of a text id in the leaf font (13 x 18), in upper case, centred on the
    // leaf's light face, its letters narrowed where it is wider than CaptionRoom of the
    // button; a caption given before is replaced.
    void SetButtonText(char *textId, float depth);

    ButtonType GetButtonType() const { return mButtonType; }
    bool IsHovered() const { return mHovered; }
    WEPicture *GetLeftFlower() const { return mLeftFlower; }
    WEPicture *GetRightFlower() const { return mRightFlower; }
    WGLabel *GetCaption() const { return mCaption; }
    WETimer *GetUpdateTimer() const { return mUpdateTimer; }
    WGScreen *GetScreen() const { return mScreen; }

private:
    void SetLeafSprite(bool over);

    WETimer *mUpdateTimer = nullptr;
    WGScreen *mScreen = nullptr;
    ButtonType mButtonType;
    WEPicture *mLeftFlower = nullptr;
    WEPicture *mRightFlower = nullptr;
    WGLabel *mCaption = nullptr;
    bool mHovered = false;
};
