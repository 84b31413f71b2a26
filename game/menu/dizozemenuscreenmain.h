// The main screen: the title and three hover labels (solo, party, credits); releasing
// A over a label leads to the profile choice, the two-player characters or the credits.
#pragma once

#include "game/menu/dizozemenuscreen.h"

class MainMenuLabel;

class DizozeMenuScreenMain : public DizozeMenuScreen
{
public:
    static constexpr const char *ConfigPath = "config/MainMenu/ScreenMain.cfg";
    static constexpr const char *Background = "MenuMain_bg";
    static constexpr const char *TitleLabel = "MainMenuLabel";
    static constexpr float TitleDepth = 900.0f;

    explicit DizozeMenuScreenMain(DizozeMenu *menu) : DizozeMenuScreen(menu) {}
    ~DizozeMenuScreenMain() override;
    void CreateScreens() override;
    void Update() override;

    void InitTitleLabel();
    void InitSoloButton();
    void InitMultiLabel();
    void InitCreditsLabel();
    void DeleteAllLabelsText();

    MainMenuLabel *GetSoloLabel() const { return mSolo; }
    MainMenuLabel *GetPartyLabel() const { return mParty; }
    MainMenuLabel *GetCreditsLabel() const { return mCredits; }

private:
    MainMenuLabel *MakeLabel(const char *name, const char *textId, float y);

    MainMenuLabel *mSolo = nullptr;
    MainMenuLabel *mParty = nullptr;
    MainMenuLabel *mCredits = nullptr;
};
