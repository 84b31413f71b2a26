// The new-profile screen (screen 6): the player types a name on the on-screen
// keyboard and picks an avatar with the character selector; go saves both into
// the current profile and starts the garden in the next frame.
#pragma once

#include <cstdint>

#include "game/menu/dizozemenuscreen.h"

class DizozeMenuHelperCharacterSelector;
class DizozeMenuHelperKeyboard;

class DizozeMenuScreenProfileNew : public DizozeMenuScreen
{
public:
    static constexpr const char *ConfigPath = "config/MainMenu/ScreenProfileNew.cfg";
    static constexpr const char *Background = "MenuProfileCreate_bg";
    enum State { eEditing = 0, eDone = 1, eStarted = 2 };

    explicit DizozeMenuScreenProfileNew(DizozeMenu *menu) : DizozeMenuScreen(menu) {}
    // The keyboard and the selector; the base deletes the framework screen.
    ~DizozeMenuScreenProfileNew() override;

    void CreateScreens() override;
    void CreateCharacterSelector();
    void InitTitleLabel();
    void InitGoButton();
    void InitBackButton();
    // Editing: the selector turns; B or PLUS, or back, return to the profile
    // choice; go with a name holding a character other than a space saves the
    // name and avatar. Done: the garden starts with one player (once).
    void Update() override;

    // The go button's action: with a name holding a character other than a space, the
    // name and the selector's avatar go into the current profile, the profiles are
    // saved and the screen is done; otherwise nothing (false).
    bool Go();
    // Whether the text holds a character other than a space.
    static bool HasName(const uint16_t *text);

    DizozeMenuHelperKeyboard *GetKeyboard() const { return mKeyboard; }
    DizozeMenuHelperCharacterSelector *GetSelector() const { return mSelector; }
    MenuLeafButton *GetGoButton() const { return mGoButton; }
    MenuLeafButton *GetBackButton() const { return mBackButton; }
    int GetState() const { return mState; }

private:
    MenuLeafButton *mGoButton = nullptr;
    MenuLeafButton *mBackButton = nullptr;
    DizozeMenuHelperCharacterSelector *mSelector = nullptr;
    DizozeMenuHelperKeyboard *mKeyboard = nullptr;
    int32_t mState = eEditing;
};
