// Class-layer facade of the sound module's play-by-name side, through which the
// framework's sound manager plays.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/media/zo_sound.h"

// clang-format off
#define ZO_SOUND_CLASS(X) \
    X(sound, init) \
    X(sound, reset) \
    X(sound, setstreamblocksize) \
    X(sound, play2d) \
    X(sound, resume) \
    X(sound, pauseall) \
    X(sound, resumeall) \
    X(sound, setcachesize) \
    X(sound, uncacheall) \
    X(sound, stop) \
    X(sound, update2d) \
    X(sound, getstate) \
    X(sound, getvolume) \
    X(sound, getpitch) \
    X(sound, getpanning)
// clang-format on

class zo_sound
{
public:
    zo_sound() = delete;
    ZO_SOUND_CLASS(ZO_CLASS_STATIC)
};
