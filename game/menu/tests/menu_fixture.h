// Fixture of the menu widgets' tests: the game fixture with an application (for the
// timers), the menu's sprites as data (no textures), 17 ms frames and every sound the
// game asks for recorded by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/core/dizozeapp.h"
#include "game/core/tests/game_fixture.h"

class MenuWidgetTest : public GameTest
{
protected:
    std::unique_ptr<DizozeApp> app;

    void SetUp() override;
    void TearDown() override;

    // One 17 ms frame of the application's timers.
    void tick(int frames = 1);
    // Cursor 0's top-left corner at (x, y).
    static void pointAt(float x, float y);
    // The sounds asked for since the last call.
    static std::vector<std::string> takeSounds();
};
