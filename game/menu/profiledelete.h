// The delete confirmation (screen 9) of the profile choice: yes gives the
// current slot a fresh profile and saves; both answers return to the profile
// choice.
#pragma once

#include "framework/wg_widget.h"
#include "game/menu/dizozemenuscreen.h"

class WGButton;

class DizozeMenuScreenConfirmDelete : public DizozeMenuScreen
{
public:
    static constexpr const char *ConfigPath = "config/MainMenu/ScreenConfirmDelete.cfg";
    static constexpr const char *Background = "MenuProfileSelect_bg";
    static constexpr const char *InvalidSlot = "Invalid id number in deleteandinit savegame ";

    explicit DizozeMenuScreenConfirmDelete(DizozeMenu *menu) : DizozeMenuScreen(menu) {}
    ~DizozeMenuScreenConfirmDelete() override {}

    void CreateScreens() override;
    void InitTitleLabel();
    void InitConfirmLabel();
    void InitYesButton();
    void InitNoButton();
    // The buttons act through their callbacks.
    void Update() override {}

    static int OnYesButtonCallBack(WGWidget *widget, WGEventType type, WGInput::eButtons button,
                                   void *screen);
    static int OnNoButtonCallBack(WGWidget *widget, WGEventType type, WGInput::eButtons button,
                                  void *screen);
    // The slot gets a fresh default profile ("?", "SLOT<slot>", slot id), becomes
    // current, and the three profiles are saved; any other slot shows a message
    // and changes nothing.
    static void DeleteAndInitializeProfile(int slot);

    WGButton *GetYesButton() const { return mYesButton; }
    WGButton *GetNoButton() const { return mNoButton; }

private:
    WGButton *mYesButton = nullptr;
    WGButton *mNoButton = nullptr;
    bool mHovered = false;
};
