// The console error screens' recovery phase: set when an error screen has just been
// closed, it holds the frame loop back for ten frames (WGUtils' frame gate).
#pragma once

#include <cstdint>

class WGWiiError
{
public:
    WGWiiError() = delete;

    static bool mExitError;                 // the recovery phase is running
    static int32_t mFrameCountAfterAnError; // frames counted in the phase
};
