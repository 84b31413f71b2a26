// The framework's sound manager: pauses and resumes every engine voice as one.
#pragma once

#include "engine/classes/zo_singleton.h"

class WGSoundManager : public zo_singleton<WGSoundManager>
{
public:
    ~WGSoundManager() override {}

    // Pauses every voice and remembers it.
    void PauseAllSounds();
    // Resumes every voice, only after PauseAllSounds: voices paused by others stay so.
    void ResumeAllSounds();

    static bool mAllSoundsPaused;
};
