// The avatar chooser, game mode 11: the garden starts it as its child to let the player
// pick the current profile's avatar among the sixteen garden avatars with the character
// selector; go or back ends it with the result (0, 0), whose handling saves the
// profiles.
#pragma once

#include <vector>

#include "framework/we_string.h"
#include "framework/wg_widget.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"

class Character;
class DizozeMenuHelperCharacterSelector;
class MenuLeafButton;

class MiniGameAvatarChooser : public MiniGame
{
public:
    static constexpr char source[] = "avatarchooser.h";
    static constexpr const char *ConfigPath = "config/MainMenu/AvatarChooser.cfg";
    static constexpr const char *ScreenPath = "config/MainMenu/ScreenSoloCharacter.cfg";
    static constexpr const char *Music = "MUS_MAINMENU";
    enum { Id = 11 };

    // The mode is not used: empty list, no buttons, no selector, state 0.
    explicit MiniGameAvatarChooser(MiniGameMode::Mode mode);
    // The main screen (once: Clear deletes it and leaves null) and the list storage.
    ~MiniGameAvatarChooser() override;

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
    int GetMiniGameId() override { return Id; }

    void InitSprite();
    void SetBackground(const char *sprite);
    void InitTitleLabel();
    void InitGoButton();
    void InitBackButton();
    void CreateCharacterSelector();

    // Press (event 0) of any button: the avatar becomes the selector's index (go only)
    // and the chooser ends.
    static int GoBtnCallBack(WGWidget *widget, WGEventType type, WGInput::eButtons button,
                             void *chooser);
    static int BackBtnCallBack(WGWidget *widget, WGEventType type, WGInput::eButtons button,
                               void *chooser);

    const std::vector<Character *> &GetCharacterList() const { return mCharacters; }
    DizozeMenuHelperCharacterSelector *GetSelector() const { return mSelector; }
    MenuLeafButton *GetGoButton() const { return mGoButton; }
    MenuLeafButton *GetBackButton() const { return mBackButton; }
    int GetState() const { return mState; }

private:
    std::vector<Character *> mCharacters;
    WEString mSpriteSetListPath, mSoundListPath, mFontListPath;
    MenuLeafButton *mGoButton = nullptr;
    MenuLeafButton *mBackButton = nullptr;
    DizozeMenuHelperCharacterSelector *mSelector = nullptr;
    int32_t mState = 0;
};
