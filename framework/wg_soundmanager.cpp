// The sound manager's pause and resume of every voice, and the error screens'
// recovery state.
#include "framework/wg_soundmanager.h"

#include "engine/classes/zo_sound.h"
#include "framework/wg_wiierror.h"

bool WGSoundManager::mAllSoundsPaused = false;
bool WGWiiError::mExitError = false;
int32_t WGWiiError::mFrameCountAfterAnError = 0;

void WGSoundManager::PauseAllSounds()
{
    mAllSoundsPaused = true;
    zo_sound::pauseall();
}

void WGSoundManager::ResumeAllSounds()
{
    if (!mAllSoundsPaused)
        return;
    mAllSoundsPaused = false;
    zo_sound::resumeall();
}
