// In-game screens: the overlays a mini-game shows before and after play (its
// instructions and its results), built onto the mini-game's HUD screen with leaf
// buttons, a localised title and one pointer cursor, the cursors of before put back
// when the screen goes; and the manager that owns a mode's one current screen and
// hands its answer back to the mini-game.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/we_string.h"
#include "framework/wg_cursor.h"

class MenuLeafButton;
class MiniGame;
class WGScreen;
class WGWidget;

class InGameScreen
{
public:
    static constexpr char source[] = "ingamescreen.h";

    struct InGameScreenDesc {
        MiniGame *mGame = nullptr;
    };
    // 0 and 1 lower left, 2 lower right.
    enum eButtonPosition { eLowerLeft = 0, eLowerLeftToo = 1, eLowerRight = 2, eNbPosition = 3 };
    enum eInGameScreenType { eNone = 0, eInstructions = 1, eScore = 2 };
    // What a screen answers: go on (play, continue) or back (leave the mini-game).
    enum eResponse { eNoResponse = 0, eGoOn = 3, eBack = 4 };

    // The cursor set-up is saved; then one cursor with the "Player1_Point" sprite.
    explicit InGameScreen(const InGameScreenDesc &desc);
    // Every widget it made leaves the HUD screen and is deleted (last made first);
    // then the cursors of before come back.
    virtual ~InGameScreen();
    InGameScreen(const InGameScreen &) = delete;
    InGameScreen &operator=(const InGameScreen &) = delete;

    virtual void Update() = 0;
    virtual void Render() = 0;
    virtual int GetType() = 0;

    // A leaf button with its caption, on the HUD screen; one per position.
    void CreateButton(eButtonPosition position, const char *textId, const WEString &name);
    // The widgets of a screen configuration file ("WIDGET_COUNT", "Type_<n>" of
    // "Label", "Image" or "Button" and the widget keys), onto the HUD screen.
    void LoadWidgets(const WEString &path);
    // The label "Title" shows the text of textId in upper case, centred.
    void SetTitle(const char *textId);
    // While the controller overlay shows a player's indicator over the title, the title
    // stands just under it (the room under the title's row is free); otherwise at the
    // height its layout gives it.
    void KeepTitleClearOfOverlay();
    void BackupCursorData();
    void RestoreBackupData();

    // The mini-game's main screen, or null.
    WGScreen *GetHud() const;
    // A widget of the HUD screen by name, or null.
    WGWidget *FindWidget(const char *name) const;
    int GetResponse() const { return mResponse; }
    MenuLeafButton *GetButton(int position) const;
    const std::vector<WGWidget *> &GetWidgets() const { return mWidgets; }

    MiniGame *mGame = nullptr;
    MenuLeafButton *mButtons[eNbPosition] = {nullptr, nullptr, nullptr};
    int32_t mResponse = eNoResponse;
    std::vector<WGWidget *> mWidgets; // owned, in creation order
    int32_t mSavedCursorCount = 0;
    WGCursor::CursorData mSavedCursorData[2];
    float mTitleY = -1.0f; // the title's height in its layout (-1: no title yet)

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

protected:
    // Pushes the widget on the stack and adds it to the HUD screen.
    void AddWidget(WGWidget *widget);
};

class InGameScreenManager
{
public:
    static constexpr char source[] = "ingamescreen.h";

    InGameScreenManager() {}
    ~InGameScreenManager();
    InGameScreenManager(const InGameScreenManager &) = delete;
    InGameScreenManager &operator=(const InGameScreenManager &) = delete;

    // Replaces the current screen by the instructions (type 1) or the results of the
    // gameplay mode (type 2, cursor 0 at the centre). false for any other type, which
    // leaves no screen open.
    bool InitAndProcessInGameScreen(MiniGame *game, InGameScreen::eInGameScreenType type,
                                    int score1, int score2);
    void KillCurrentScreenAndResetResponse();
    // The screen's update; its go-on or back answer copied.
    void Update();
    void Render();

    InGameScreen *GetCurrentScreen() const { return mCurrentScreen; }
    int GetScreenType() const { return mScreenType; }
    int GetResponse() const { return mResponse; }

    InGameScreen *mCurrentScreen = nullptr; // owned
    int32_t mScreenType = InGameScreen::eNone;
    int32_t mResponse = InGameScreen::eNoResponse;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);
};
