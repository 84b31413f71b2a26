// The game fixture's shared steps.
#include "game/core/tests/game_fixture.h"

#include "engine/classes/zo_screen.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_screen.h"
#include "framework/we_input.h"
#include "framework/we_particle2d.h"
#include "framework/wg_cursor.h"
#include "framework/wg_debug.h"
#include "framework/wg_effect.h"
#include "framework/wg_font.h"
#include "framework/wg_input.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_wiierror.h"
#include "game/core/controllerstatus.h"
#include "game/core/gameglobals.h"
#include "game/core/profile.h"
#include "game/core/uimanager.h"

// Brackets each test with a count of the engine's memory blocks. The setup starts the screen mode
// before it takes the count, so blocks held by the mode belong to the baseline, and the teardown
// deletes the singletons a test may have made and expects the same number back. A test that keeps
// an object of its own must therefore free it before this teardown runs.
void GameTest::SetUp()
{
    zo_screen_setmode(640, 528, 16, -1, "");
    usedblocks = zo_lowmem_getnbusedblock();
    zotest::captureConsole();
}

// Each delete asks for the existing instance, so a singleton the test never used is not made here
// just to be destroyed, and delete on a null pointer does nothing.
void GameTest::TearDown()
{
    // the screens (with their widgets) before the singletons their widgets use
    delete WGScreenManager::getexistinginstance();
    delete WEParticle2dManager::getexistinginstance();
    delete WGDebug::getexistinginstance();
    delete WGEffectManager::getexistinginstance();
    delete WGLoadingScreen::getexistinginstance();
    delete UIManager::getexistinginstance();
    delete ComplementaryControllerErrorManager::getexistinginstance();
    delete GameGlobals::getexistinginstance();
    delete ProfileManager::getexistinginstance();
    delete WEGameController::getexistinginstance();
    delete WGInput::getexistinginstance();
    delete WEInputManager::getexistinginstance();
    delete WGSubTitle::getexistinginstance();
    delete WGWiiError::getexistinginstance();
    delete WGSoundManager::getexistinginstance();
    delete WGCursor::getexistinginstance();
    delete WGFont::getexistinginstance();
    delete WGSpriteSetManager::getexistinginstance();
    // Callbacks a test inserted have to go before the count below, or they would show up as leaked
    // blocks.
    zo_plugin_callbackfree();
    EXPECT_EQ(zo_lowmem_getnbusedblock(), usedblocks) << "memory blocks were leaked";
}

void GameTest::addBannerPictures() const
{
    // The second argument differs for the banner and each icon (1, then 10 to 13).
    driver.platform().addDiscFile("wii/savebanner.raw", zotest::pattern(0x6000, 1));
    for (int i = 0; i < 4; i++)
        driver.platform().addDiscFile("wii/saveicon" + std::to_string(i) + ".raw",
                                      zotest::pattern(0x1200, 10 + uint32_t(i)));
}

void GameTest::frame()
{
    zo_screen::flush();
    WGInput::Update();
}
