// The party mode's game choice (menu screen 4): ten buttons name the ten
// mini-games, pointing at one shows its picture, title and two-player
// objective, releasing A on it starts it for two players; an eleventh button
// lets the game choose at random.
#pragma once

#include <cstdint>

#include "game/menu/dizozemenuscreen.h"

class WEPicture;
class WGButton;
class WGWidget;

class DizozeMenuScreenMultiGame : public DizozeMenuScreen
{
public:
    static constexpr const char *ConfigPath = "config/MainMenu/ScreenMultiGame.cfg";
    static constexpr const char *Background = "MenuMinigame_bg";
    enum {
        NbGame = 10,
        RandomEntry = 10,      // the random choice's row of the tables
        MaxRandomDraws = 1000, // draws before the random choice takes the next game
    };
    static constexpr float PictureX = 192.0f;
    static constexpr float PictureY = 154.5f;
    static constexpr float PictureDepth = 9.0f; // over the near limit

    // By position on the screen (0..9; 10 the random choice).
    static const char *const mMinigameTitle[NbGame + 1];
    static const char *const mMinigameTeaser[NbGame + 1];
    static const char *const mMinigameSpriteName[NbGame + 1];
    static const int mMinigameIndex[NbGame]; // the mini-game id of each position

    explicit DizozeMenuScreenMultiGame(DizozeMenu *menu);
    // The picture; the base deletes the framework screen.
    ~DizozeMenuScreenMultiGame() override;

    void CreateScreens() override;
    void InitTitleLabel();
    // "Minigame1".."Minigame10" (a missing one is skipped), the first disabled;
    // game 0 highlighted.
    void InitMinigameButton();
    void InitBackButton();
    // State 0: B or the back button return to the main screen. State 1: the
    // selected game starts for two players at level 0 (once).
    void Update() override;
    // The picture.
    void Render() override;
    // "GameTitle": the localised text in upper case, x = max(71 - width / 2, 2)
    // - 3.
    void SetGameTitle(const char *textId);
    // "GameTeaser": the same, centred at x = 192 - width / 2, then moved by -3.
    void SetGameTeaser(const char *textId);
    // The previous game's button green and enabled, game i's white; its picture,
    // title and teaser shown.
    void HighlightGame(int i);
    // The random choice's entry shown; the selection is unchanged.
    void ShowRandomEntry();
    // Rand(0, 9) until it differs from the selected game, at most MaxRandomDraws
    // times, then the next game.
    int DrawRandomGame() const;

    static int OnMinigameButtonCallBack(WGWidget *widget, WGEventType type,
                                        WGInput::eButtons button, void *screen);
    static int OnRandomButtonCallBack(WGWidget *widget, WGEventType type, WGInput::eButtons button,
                                      void *screen);

    int GetSelected() const { return mSelected; }
    int GetState() const { return mState; }
    WGButton *GetGameButton(int i) const
    {
        return i >= 0 && i < NbGame ? mGameButtons[i] : nullptr;
    }
    WGButton *GetRandomButton() const { return mRandomButton; }
    MenuLeafButton *GetBackButton() const { return mBackButton; }
    WEPicture *GetPicture() const { return mPicture; }
    // The sprite the picture shows (a row of mMinigameSpriteName).
    const char *GetPictureSprite() const { return mPictureSprite; }

private:
    void ShowEntry(int row);
    int GameOf(WGWidget *widget) const;

    WGButton *mGameButtons[NbGame] = {};
    WGButton *mRandomButton = nullptr;
    MenuLeafButton *mBackButton = nullptr;
    WEPicture *mPicture = nullptr;
    const char *mPictureSprite = nullptr;
    int32_t mSelected = 0;
    int32_t mState = 0; // 0 choosing, 1 start the selected game, 2 started
    bool mHovered = false;
    bool mRandomHovered = false;
};
