// The framework fixture's shared steps.
#include "framework/tests/framework_fixture.h"

#include "engine/classes/zo_screen.h"
#include "engine/kernel/zo_driver.h"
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
#include "platform/sdk/sdk.h"
#include "tests/support/zo_testgoldenpng.h"

// Clears away a test's framework state and supplies disc files, timed frames and picture
// comparisons to the tests. The deletion runs in the fixture's teardown before the used memory
// blocks are compared, and it must bear being run twice, since the game frame tests also call it
// themselves first. Data files go from the test folder onto the test's disc; a shown frame goes
// the other way, saved as a user file and then compared with its golden picture. Frame timing
// needs its step set first, then the timer started, then some frames flushed.
void FrameworkTest::releaseFramework()
{
    // the screens (with their widgets) before the singletons their widgets use
    delete WGScreenManager::getexistinginstance();
    delete WGCursor::getexistinginstance();
    // the same order as the application's end: the per-player view, then the manager
    delete WEGameController::getexistinginstance();
    delete WGInput::getexistinginstance();
    delete WEInputManager::getexistinginstance();
    delete WGSubTitle::getexistinginstance();
    delete WGWiiError::getexistinginstance();
    delete WGSoundManager::getexistinginstance();
    delete WEParticle2dManager::getexistinginstance();
    delete WGDebug::getexistinginstance();
    delete WGFont::getexistinginstance();
    delete WGSpriteSetManager::getexistinginstance();
    delete WGEffectManager::getexistinginstance();
    delete WGLoadingScreen::getexistinginstance();
    // Static members outlive the deleted instances, so without these resets a pause or an error
    // state left by one test would carry over into the next one in the same process.
    WGSoundManager::mAllSoundsPaused = false;
    WGWiiError::mErrorValue = 0;
    WGWiiError::mExitError = false;
    WGWiiError::mIgnoreError = false;
    WGWiiError::mFrameCountAfterAnError = 0;
    WGWiiError::mResetPowerReenabled = false;
    WGWiiError::m_fNoControllerTimer = 0.0f;
    WGWiiError::m_fCorruptSave = 0.0f;
    WGWiiError::m_fFullMemory = 0.0f;
    WGWiiError::m_fNoINode = 0.0f;
    WGWiiError::mSpinCounter = 0;
}

void FrameworkTest::addFixture(const std::string &name) const
{
    zotest::bytes data = zotest::readFile(std::string(ZO_TEST_FRAMEWORKDATA) + "/" + name);
    driver.platform().addDiscFile(name, data);
}

void FrameworkTest::expectGolden(const std::string &name) const
{
    std::string shown = driver.platform().userFile(name + ".png");
    // A failed save ends only this helper, not the test that called it, and skips the comparison.
    ASSERT_EQ(sdk_saveframe(shown.c_str()), 0);
    expectGoldenFile(shown, name);
}

void FrameworkTest::expectGoldenFile(const std::string &shown, const std::string &name)
{
    zotest::expectGoldenPng(shown, std::string(ZO_TEST_FRAMEWORKDATA) + "/golden/" + name + ".png");
}

void FrameworkTest::startFrames(int32_t stepms)
{
    sdk_setframestep(stepms);
    zo_driver_settimer();
    // the first frames after the timer's start are measured short
    for (int i = 0; i < 3; i++)
        flush();
    // Checked only after the three settling frames, because an earlier measurement would still be
    // short.
    ASSERT_EQ(zo_driver_gettimer(), stepms);
}

void FrameworkTest::flush()
{
    zo_screen::flush();
}
