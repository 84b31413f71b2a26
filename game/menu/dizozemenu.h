// The main menu, game mode -2: reads the three profiles from the save, loads the menu's
// sprite sets, sounds and fonts, shows exactly one menu screen at a time and starts the
// garden hub (one player) or a mini-game (two players) as its child. Screen changes and
// child starts are requests carried out at a safe point: a screen may ask for either
// from its own update or a widget callback and go on running until it returns.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/we_string.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"

class Character;
class DizozeMenuScreen;
struct zo_tfield;

class DizozeMenu : public MiniGame
{
public:
    static constexpr const char *ConfigPath = "config/MainMenu/Menu.cfg";
    static constexpr const char *Music = "MUS_MAINMENU";
    static constexpr int NbScreen = 10; // ids 1..9 name screens
    enum ScreenId {
        eScreenNone = 0,
        eScreenMain = 1,
        eScreenSolo = 2,
        eScreenMultiCharacter = 3,
        eScreenMultiGame = 4,
        eScreenProfileChoose = 5,
        eScreenProfileNew = 6,
        eScreenCredits = 7,
        eScreenStart = 8,
        eScreenConfirmDelete = 9,
    };

    // Removes or restarts the menu's child when it ends, as a request that the hosting
    // game carries out after the dispatch.
    class DizozeMenuEventListener : public EventDispatcher::EventListener
    {
    public:
        explicit DizozeMenuEventListener(DizozeMenu *menu) : mMenu(menu) {}
        int OnEventMiniGameEnd(const Event &event) override;

    private:
        DizozeMenu *mMenu;
    };

    DizozeMenu();
    ~DizozeMenu() override;

    void Load() override;
    void Unload() override;
    void InitLocalValues() override {}
    void Restart() override {}
    void Start() override;
    void Init() override;
    void CreateScreens(const char *name) override;
    void Update() override;
    void Render() override;
    void Clear() override;
    virtual bool IsPausable() { return false; }

    // The start screen's sprite set of the application's language ("en" for a code the
    // game does not know).
    void LoadLocalisedSpriteSet();
    // Asks for screen id at the next Update; a later request in the same frame wins.
    void ChangeScreen(int id);
    // Replaces the current screen by the requested one (none for an id outside 1..9, or
    // for a screen the game does not have).
    void ChangeToNextScreen();
    void SetGameMode(MiniGameMode::Mode mode) { mGameMode = mode; }
    // Reads "GARD" through the profile manager: a damaged save shows the corrupted-save
    // screen (which deletes the save only on the player's answer), an unreadable one a
    // message; neither loads anything.
    void LoadProfilesFromMemoryCard();
    // Starts the game mode of the id (level 0) as the menu's child at the next safe point.
    void StartMinigame(int id);
    // Starts child (owned from now on) as the menu's child at the next safe point, with
    // the base listener and the menu's own; the camera is placed for the new mode first.
    void StartChildMode(MiniGame *child);
    std::vector<Character *> GetCharacterList() const { return mCharacters; }

    DizozeMenuScreen *GetCurrentScreen() const { return mCurrentScreen; }
    // The id shown by the last change (1..9; 0 for an id outside them). A screen the game
    // does not have yet leaves no current screen but keeps its id.
    int GetCurrentScreenId() const { return mCurrentScreenId; }
    // Screens made since the menu was constructed.
    int GetScreensMade() const { return mScreensMade; }
    bool IsChangePending() const { return mChangePending; }
    int GetNextScreenId() const { return mNextScreenId; }
    MiniGameMode::Mode GetGameMode() const { return mGameMode; }
    // The slot's label ("SLOT0".."SLOT2") and whether the save held a named profile there.
    const std::pair<WEString, bool> &GetSlot(int slot) const
    {
        return mSlots[slot < 0 ? 0 : slot > 2 ? 2 : slot];
    }
    const WEString &GetSpriteSetListPath() const { return mSpriteSetListPath; }
    const WEString &GetSoundListPath() const { return mSoundListPath; }
    const WEString &GetFontListPath() const { return mFontListPath; }

private:
    std::vector<Character *> mCharacters;
    DizozeMenuScreen *mCurrentScreen = nullptr;
    bool mChangePending = false;
    int32_t mNextScreenId = 0;
    zo_tfield *mConfig = nullptr;
    WEString mSpriteSetListPath, mSoundListPath, mFontListPath;
    MiniGameMode::Mode mGameMode = MiniGameMode::eSinglePlayer;
    std::pair<WEString, bool> mSlots[3];
    int32_t mCurrentScreenId = 0;
    int32_t mScreensMade = 0;
};
