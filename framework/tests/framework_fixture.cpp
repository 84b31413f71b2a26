// The framework fixture's shared steps.
#include "framework/tests/framework_fixture.h"

#include "engine/classes/zo_screen.h"
#include "framework/we_input.h"
#include "framework/wg_input.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_wiierror.h"

void FrameworkTest::releaseFramework()
{
    // the same order as the application's end: the per-player view, then the manager
    delete WEGameController::getexistinginstance();
    delete WGInput::getexistinginstance();
    delete WEInputManager::getexistinginstance();
    delete WGSubTitle::getexistinginstance();
    delete WGWiiError::getexistinginstance();
    delete WGSoundManager::getexistinginstance();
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

void FrameworkTest::flush()
{
    zo_screen::flush();
}
