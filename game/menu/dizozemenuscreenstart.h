// The start (splash) screen, shown once after boot: no pointer until A is released on
// the first remote, which leads to the main screen.
#pragma once

#include "game/menu/dizozemenuscreen.h"

class DizozeMenuScreenStart : public DizozeMenuScreen
{
public:
    static constexpr const char *ConfigPath = "config/MainMenu/ScreenStart.cfg";
    static constexpr const char *Background = "MenuSplashScreen_bg";
    static constexpr const char *PromptName = "PressLabel";

    explicit DizozeMenuScreenStart(DizozeMenu *menu) : DizozeMenuScreen(menu) {}
    ~DizozeMenuScreenStart() override {}
    void CreateScreens() override;
    void Update() override;
};
