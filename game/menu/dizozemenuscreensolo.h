// The solo screen: four season buttons without an action; B leads back to the main
// screen. No screen of the menu asks for it.
#pragma once

#include "game/menu/dizozemenuscreen.h"

class WGButton;

class DizozeMenuScreenSolo : public DizozeMenuScreen
{
public:
    static constexpr const char *ConfigPath = "config/MainMenu/ScreenSolo.cfg";

    explicit DizozeMenuScreenSolo(DizozeMenu *menu) : DizozeMenuScreen(menu) {}
    ~DizozeMenuScreenSolo() override {}
    void CreateScreens() override;
    void Update() override;

    // "SUMMER_BTN", "AUTUMN_BTN", "SPRING_BTN", "WINTER_BTN" (null when missing).
    WGButton *GetSeasonButton(int i) const { return i >= 0 && i < 4 ? mSeasons[i] : nullptr; }

private:
    WGButton *mSeasons[4] = {nullptr, nullptr, nullptr, nullptr};
};
