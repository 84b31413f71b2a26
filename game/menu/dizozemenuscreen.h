// The base of every main-menu screen: one framework screen built from a screen
// configuration file, a full-screen background picture, six small flowers and the
// pointer cursors; and the three ways the menus finish the widgets their files declare
// (the upper-case title label, the leaf-shaped back and go buttons, the upper-case
// centred caption).
#pragma once

#include "game/core/gameglobals.h"
#include "game/menu/menuleafbutton.h"

class DizozeMenu;
class WGLabel;
class WGScreen;
class WGWidget;

class DizozeMenuScreen
{
public:
    // Depths over the driver's near limit.
    static constexpr float BackgroundDepth = 1500.0f;
    static constexpr float LeafButtonDepth = 19.0f;
    static constexpr float LeafCaptionDepth = 17.0f;
    static constexpr float LeafButtonY = 205.0f;
    // The x of the usual go (right leaf) and back (left leaf) buttons.
    static constexpr float GoButtonX = 166.0f;
    static constexpr float BackButtonX = 15.0f;

    // Stores the menu; no framework screen yet; one cursor.
    explicit DizozeMenuScreen(DizozeMenu *menu);
    // Deletes the framework screen with the widgets added to it.
    virtual ~DizozeMenuScreen();
    DizozeMenuScreen(const DizozeMenuScreen &) = delete;
    DizozeMenuScreen &operator=(const DizozeMenuScreen &) = delete;

    virtual void Update() {}
    // What a screen draws outside its widgets (the framework screen draws those).
    virtual void Render() {}
    virtual void CreateScreens() {}

    // The framework screen's Display, when there is one; the menu calls it every frame.
    void Display();
    // The full-screen picture of the sprite (widget name = sprite name) at near + 1500;
    // with flowers set, the six flowers too.
    void SetBackground(const char *sprite, bool flowers);
    void InitFlowers();
    // One cursor ("Player1_Point") for the single-player mode, two ("Player2_Point" the
    // second) for any other; 50 x 50 pixels, opaque.
    void InitCursor(MiniGameMode::Mode mode);

    // The title label pattern on the label of that name (skipped when the screen has
    // none): upper case, spacing -3, centred, then moved by (-3, 0); a depth given
    // (over the near limit) is set between the centring and the move. The label or null.
    WGLabel *InitTitleLabel(const char *name, const float *depth = nullptr);
    // On the two-player screens, every frame: while the controller overlay shows a
    // player's indicator on the title's row (player one's at the top left, player two's
    // at the top right), the title keeps clear of it and of the flowers at the top left
    // and right: it moves aside from the middle and, when the room between them is still
    // too narrow, takes a smaller font. Otherwise the title is centred with the font size
    // it was made with.
    void KeepTitleClearOfOverlay();
    // The leaf-button pattern: a leaf button of the type at (x, 205), 75 x 40, depth
    // near + 19, with its four sprites, made visible, its caption (near + 17) from the
    // text id, added to the framework screen.
    MenuLeafButton *CreateLeafButton(MenuLeafButton::ButtonType type, float x, const char *name,
                                     const char *textId);
    // The same pattern on any framework screen (null without one: nothing is made).
    static MenuLeafButton *MakeLeafButton(WGScreen *screen, MenuLeafButton::ButtonType type,
                                          float x, const char *name, const char *textId);
    // The usual go button (right leaf at x 166, named "Go", caption "GO") and back button
    // (left leaf at x 15, named "Back", caption "BACK") of the pattern.
    MenuLeafButton *CreateGoButton();
    MenuLeafButton *CreateBackButton();
    // The upper-case caption pattern: the label in upper case and centred on the screen
    // (button null) or on the button's picture, then moved by (-3, 0).
    static void FinishCaption(WGLabel *label, WGWidget *button = nullptr);
    // True when remote 0's A was just pressed with cursor 0 on the button.
    static bool IsLeafButtonPressed(MenuLeafButton *button);

    DizozeMenu *GetMenu() const { return mMenu; }
    WGScreen *GetScreen() const { return mScreen; }

protected:
    // Builds the framework screen of a configuration file (the screen made before is
    // deleted); a file that cannot be read leaves an empty screen, so the menu still runs.
    WGScreen *BuildScreen(const char *path);

    DizozeMenu *mMenu = nullptr;
    WGScreen *mScreen = nullptr;

private:
    // Centres the title as the title label pattern does.
    void CentreTitle();

    WGLabel *mTitle = nullptr;                    // the label of InitTitleLabel
    float mTitleFontX = 0.0f, mTitleFontY = 0.0f; // its font size as made
    int mTitleClearOf = 0;                        // bit p: laid out clear of player p's indicator
    // The inner edges of the flowers of InitFlowers at the top left and top right (the
    // screen's edges without them), screen units.
    float mFlowersLeft = 0.0f, mFlowersRight = 256.0f;
};
