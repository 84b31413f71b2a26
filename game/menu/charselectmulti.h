// The two-player character screen (screen 3): two character selectors, each the
// other's partner; player one steps with the pointer, player two with the
// second remote's pointer and A; go stores both choices for the party games.
#pragma once

#include "game/menu/dizozemenuscreen.h"

class DizozeMenuHelperCharacterSelector;
class WGButton;

class DizozeMenuScreenMultiCharacter : public DizozeMenuScreen
{
public:
    static constexpr const char *ConfigPath = "config/MainMenu/ScreenMultiCharacter.cfg";
    static constexpr const char *Background = "MenuMultiChar_bg";

    explicit DizozeMenuScreenMultiCharacter(DizozeMenu *menu) : DizozeMenuScreen(menu) {}
    // Both selectors; the base deletes the framework screen.
    ~DizozeMenuScreenMultiCharacter() override;

    void CreateScreens() override;
    void CreateCharacterSelector();
    void InitTitleLabel();
    void InitGoButton();
    void InitBackButton();
    void InitPlayer1Label();
    void InitPlayer2Label();
    // Both avatars turn; B (first remote) or back return to the main screen; go
    // with the second remote connected stores both choices and shows the game
    // choice; player two's arrows answer the second remote.
    void Update() override;
    // The go button's action: with the second remote connected both choices go into the
    // game's globals and the game choice follows; otherwise nothing (false).
    bool Go();
    // Under the second pointer the button shows over for its states 0 and 1,
    // otherwise normal.
    static void UpdatePlayerTwoButton(WGButton *button, const WEString &normalSprite,
                                      const WEString &overSprite);

    DizozeMenuHelperCharacterSelector *GetSelector(int player) const
    {
        return player == 1 ? mSelector1 : player == 2 ? mSelector2 : nullptr;
    }
    MenuLeafButton *GetGoButton() const { return mGoButton; }
    MenuLeafButton *GetBackButton() const { return mBackButton; }

private:
    void InitPlayerLabel(const char *label, const char *image);

    MenuLeafButton *mGoButton = nullptr;
    MenuLeafButton *mBackButton = nullptr;
    WGButton *mNextCharacter2 = nullptr;
    WGButton *mPreviousCharacter2 = nullptr;
    DizozeMenuHelperCharacterSelector *mSelector1 = nullptr;
    DizozeMenuHelperCharacterSelector *mSelector2 = nullptr;
};
