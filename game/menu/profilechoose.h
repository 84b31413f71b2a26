// The single-player road of the main menu: the profile choice screen (screen 5)
// with one selector per save slot (a used slot starts the garden, an empty one
// leads to the new-profile screen, a delete button to the delete confirmation).
#pragma once

#include <cstdint>

#include "framework/wg_widget.h"
#include "game/menu/dizozemenuscreen.h"

class DizozeMenu;
class WGButton;
class WGScreen;

// One save slot's create and delete buttons.
class DizozeMenuHelperProfileSelector
{
public:
    // The slot's buttons "CreateProfile<slot>" and "DeleteProfile<slot>" of the
    // screen, finished and given their callbacks; a button missing from the
    // screen is left out.
    DizozeMenuHelperProfileSelector(DizozeMenu *menu, WGScreen *screen, int slot);
    ~DizozeMenuHelperProfileSelector() {}
    DizozeMenuHelperProfileSelector(const DizozeMenuHelperProfileSelector &) = delete;
    DizozeMenuHelperProfileSelector &operator=(const DizozeMenuHelperProfileSelector &) = delete;

    void InitCreateButton(bool);
    // An empty slot's delete button is hidden and disabled.
    void InitDeleteButton();
    // Whether the player picked this slot's existing profile.
    bool Update() const { return mChosen == 1; }

    static int OnCreateProfileButtonCallBack(WGWidget *widget, WGEventType type,
                                             WGInput::eButtons button, void *selector);
    static int OnDeleteProfileButtonCallBack(WGWidget *widget, WGEventType type,
                                             WGInput::eButtons button, void *selector);

    WGButton *GetCreateButton() const { return mCreateButton; }
    WGButton *GetDeleteButton() const { return mDeleteButton; }
    int GetSlot() const { return mSlot; }

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

private:
    // The head of both slot button callbacks: for the release of A (press sound played)
    // the slot's profile becomes the current one and the selector is answered; null for
    // any other event.
    static DizozeMenuHelperProfileSelector *SlotReleased(WGEventType type, WGInput::eButtons button,
                                                         void *data);

    WGButton *mCreateButton = nullptr;
    WGButton *mDeleteButton = nullptr;
    DizozeMenu *mMenu;
    WGScreen *mScreen;
    int32_t mSlot;
    int32_t mChosen = 0;
    bool mHovered = false;
};

class DizozeMenuScreenProfileChoose : public DizozeMenuScreen
{
public:
    static constexpr const char *ConfigPath = "config/MainMenu/ScreenProfileChoose.cfg";
    static constexpr const char *Background = "MenuMinigame_bg";
    enum { NbSlot = 3 };

    explicit DizozeMenuScreenProfileChoose(DizozeMenu *menu) : DizozeMenuScreen(menu) {}
    // The selectors; the base deletes the framework screen.
    ~DizozeMenuScreenProfileChoose() override;

    void CreateScreens() override;
    void InitTitleLabel();
    void InitBackButton();
    // Back returns to the main screen; a chosen slot starts the garden once.
    void Update() override;

    // "PROFILE_COUNT" truncated and kept in 0..3 (three slots exist).
    int GetProfileCount() const { return mProfileCount; }
    DizozeMenuHelperProfileSelector *GetSelector(int slot) const
    {
        return slot >= 0 && slot < NbSlot ? mSelectors[slot] : nullptr;
    }
    MenuLeafButton *GetBackButton() const { return mBackButton; }

private:
    int32_t mProfileCount = 0;
    MenuLeafButton *mBackButton = nullptr;
    DizozeMenuHelperProfileSelector *mSelectors[NbSlot] = {};
    bool mStarted = false;
};
