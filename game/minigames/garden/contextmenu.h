// The garden's pop-up menu: picture buttons laid out on a ring (radial) or on an arc
// (list) around a centre point of a screen, growing out of the centre while they fade
// in, with a title, a tooltip, nested levels and a callback per item.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/we_string.h"
#include "framework/wg_image.h"
#include "framework/wg_vector.h"
#include "game/core/events.h"

class ContextualMenu;
class WGLabel;
class WGScreen;

// What AddItem makes an item from: the button's image description and the item's looks.
class ContextualMenuItemDesc : public WGImageDesc
{
public:
    ContextualMenuItemDesc() {}

    // The normal picture, which is also the button's sprite at creation.
    void SetIcon(const char *name);
    void SetIconRollover(const char *name) { iconRollover = name ? name : ""; }
    void SetIconDisable(const char *name) { iconDisable = name ? name : ""; }

    WEString icon;
    WEString iconRollover;
    WEString iconDisable;
    bool hasMedal = false;
    bool medalStatus = false;
};

class ContextualMenuItem
{
public:
    enum eFlag {
        BackToParent = 1, // A released on it shows the level above the current one
        BackToRoot = 4,   // A released on it shows the top level
        Disabled = 8,     // disable icon; never enabled by the menu
        Hidden = 16,      // hidden, left out of the layout
        Rollover = 32,    // the pointer is over it (kept by the menu)
    };

    ContextualMenuItem() {}
    // The children with their widgets (ClearAll); the item's own widgets belong to the
    // level that holds it.
    ~ContextualMenuItem() { ClearAll(); }
    ContextualMenuItem(const ContextualMenuItem &) = delete;
    ContextualMenuItem &operator=(const ContextualMenuItem &) = delete;

    void SetButtonCallBack(WGWidgetCallBack callback, void *userData)
    {
        mCallBack = callback;
        mUserData = userData;
    }
    void AddFlag(eFlag flag) { mFlags |= flag; }
    void RemoveFlag(eFlag flag) { mFlags &= ~flag; }
    bool HasFlag(eFlag flag) const { return (mFlags & flag) != 0; }
    // Items with a medal only: the badge shown or hidden.
    void SetStatus(bool status);
    // Every child's button and medal removed from the menu's screen and deleted, the
    // child's own children likewise; no children afterwards.
    void ClearAll();

    int GetChildCount() const { return mChildren ? (int)mChildren->size() : 0; }
    ContextualMenuItem *GetChild(int index) const
    {
        return index >= 0 && index < GetChildCount() ? (*mChildren)[(size_t)index] : nullptr;
    }

    WGImage *mButton = nullptr; // owned
    WGImage *mMedal = nullptr;  // owned, only for an item with a medal
    WGWidgetCallBack mCallBack = nullptr;
    // Each child is its own allocation, so an item's address (handed out by AddItem and
    // given to its button's callback) stays valid while its level grows.
    std::vector<ContextualMenuItem *> *mChildren = nullptr; // owned
    ContextualMenuItem *mParent = nullptr;
    ContextualMenu *mMenu = nullptr;
    void *mUserData = nullptr;
    int32_t mFlags = 0;
    WEString mIcon;
    WEString mIconRollover;
    WEString mIconDisable;
    bool mHasMedal = false;
    bool mMedalStatus = false;
};

class ContextualMenu : public EventDispatcher
{
public:
    enum eType { eRadial = 0, eList = 1 };
    enum eState { eOpening = 0, eOpen = 1, eClosing = 2, eClosed = 3 };

    static constexpr float kClosedRadius = 0.0f;
    static constexpr float kOpenRadius = 35.0f;
    static constexpr float kOpeningSpeed = 0.08f; // radius units per millisecond
    // eList layout: the first item's angle and the step between items (8192 a turn).
    static constexpr int32_t kListFirstAngle = 4551;
    static constexpr int32_t kListAngleStep = 1593;

    // Its five widgets made and added to the screen, hidden; closed, radius 0.
    ContextualMenu(const char *name, WGScreen *screen, eType type);
    ~ContextualMenu() override;

    // A new item under parent (the top level when null), its button added to the screen,
    // transparent and disabled until the level opens.
    ContextualMenuItem *AddItem(ContextualMenuItem *parent, ContextualMenuItemDesc *desc);
    // Only the state changes: the animation goes on from the radius it stands at.
    void Open() { mState = eOpening; }
    void Close() { mState = eClosing; }
    // Once a frame, after SetPosition.
    void Update() { UpdateWii(); }
    void Reset();
    // Shows item's children (nothing for an item without children); the new level
    // starts transparent at the closed radius.
    void SetCurrentItemMenu(ContextualMenuItem *item);
    // The menu stands above p by half its background's height.
    void SetPosition(zo_vector2d p);
    void SetMinigameSpriteSet(const char *sprite);
    // Stores the id and shows the mini-game's name as the title.
    void SetMinigameName(int id);
    // "<level name>\(<needed score>)" on the tooltip.
    void SetupLevelTooltip(int level);
    // SCORE_REQUIRED of the mini-game's level file, element level; 0 without the file.
    int GetNeededScore(int level);

    // The handler of every item button: the menu's own reaction to the event, then the
    // item's callback. Answers 1.
    static int ContextMenuButtonCallBack(WGWidget *widget, WGEventType type,
                                         WGInput::eButtons button, void *item);

    // The level file of a mini-game id at a level ("config/MiniGame/.cfg" for an id
    // outside 0..9).
    static std::string LevelFilePath(int id, int level);
    // The title's text id for a mini-game id.
    static const char *MiniGameTitleID(int id);

    int GetState() const { return mState; }
    eType GetType() const { return mType; }
    float GetRadius() const { return mRadius; }
    float GetProgress() const { return mProgress; }
    float GetStartAngle() const { return mStartAngle; }
    int GetMiniGameId() const { return mMiniGameId; }
    zo_vector2d GetCentre() const { return zo_vector2d(mCentreX, mCentreY); }
    ContextualMenuItem *GetRoot() { return &mRoot; }
    ContextualMenuItem *GetCurrentItem() const { return mCurrentItem; }
    WGWidget *GetHoveredWidget() const { return mHovered; }
    WGImage *GetBackground() const { return mBackground; }
    WGImage *GetFrame() const { return mFrame; }
    WGImage *GetPicture() const { return mPicture; }
    WGLabel *GetTitle() const { return mTitle; }
    WGLabel *GetTooltip() const { return mTooltip; }
    WGScreen *GetScreen() const { return mScreen; }
    const char *GetName() const { return mName.getstrbuffer(); }

private:
    void UpdateWii();
    // Centred on top of the hovered button while the pointer is over it, else hidden.
    void PlaceTooltip();
    void SetTooltipFromID(const char *id);
    // The shown level's buttons and medals transparent, the enabled ones disabled.
    void FadeOutLevel();
    // Every button of the shown level without Disabled enabled or disabled.
    void EnableLevel(int enabled);
    // One animation step of the radius and everything that follows from it.
    void Animate(float direction);
    void ShowFrameWidgets(int visible);

    WGScreen *mScreen;
    WGImage *mBackground = nullptr;
    WGImage *mFrame = nullptr;
    WGImage *mPicture = nullptr;
    WEString mName;
    WGLabel *mTitle = nullptr;
    WGLabel *mTooltip = nullptr;
    WGWidget *mHovered = nullptr;
    ContextualMenuItem mRoot;
    ContextualMenuItem *mCurrentItem;
    float mFirstStartAngle;
    float mLastStartAngle;
    float mStartAngle;
    float mClosedRadius = kClosedRadius;
    float mOpenRadius = kOpenRadius;
    float mOpeningSpeed = kOpeningSpeed;
    float mRadius = 0.0f;
    float mProgress = 0.0f;
    int32_t mState = eClosed;
    eType mType;
    int32_t mMiniGameId = -3;
    float mCentreX = 128.0f, mCentreY = 128.0f, mCentreZ;
};
