// Shared start of the fuzz targets that use what they load: the file layer's start with
// room for an installed world, the picture module, a screen for the software path and
// the recording render back end, whose log is emptied after each frame.
#pragma once

#define FILEFUZZ_MEMORY (48 << 20)
#include "fuzz/file_fuzz.h"

#include "engine/3d/core/zo_eng3d.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "tests/support/zo_testrender3d.h"

// The engine's two paths: the driver renders (here the recording back end) or the 3D
// core draws into the screen itself.
static const uint32_t runfuzz_paths[2] = {ZO_ENG3D_HARDWARE, 0};

// Made at the first input and kept: its hooks stay registered for the whole run.
static zotest::Render3DRecorder &runfuzz_start()
{
    static zotest::Render3DRecorder *recorder = nullptr;
    if (!recorder) {
        zo_bitmap_install();
        filefuzz_limitmemory();
        zo_screen_setmode(320, 264, 16, -1, "");
        recorder = new zotest::Render3DRecorder();
    }
    return *recorder;
}
