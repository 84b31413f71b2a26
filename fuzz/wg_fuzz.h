// Shared frame of the framework and game fuzz targets: the screen set up once per
// process, one run over an input with its files installed and every memory block and
// file checked back, and the framework's input and interface singletons dropped.
#pragma once

#include "fuzz/file_fuzz.h"

#include "engine/classes/zo_base.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "framework/we_input.h"
#include "framework/wg_cursor.h"
#include "framework/wg_font.h"
#include "framework/wg_input.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_utils.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>

// The bitmap layer and the console's memory answers, with `screen` also the 640x528
// 16-bit screen; done on the first call only.
inline void wgfuzz_boot(bool screen = true)
{
    static bool installed = false;
    if (installed)
        return;
    zo_bitmap_install();
    if (screen)
        zo_screen_setmode(640, 528, 16, -1, "");
    filefuzz_limitmemory();
    installed = true;
}

// A file installed in memory for one run.
struct WGFuzzFile {
    const char *path;
    const void *data;
    size_t size;
};

// One run over an input: message boxes answered quietly, frames forced to `frame_ms`
// when it is above 0, the files installed, `body` run, the files uninstalled (the last
// first) and the clock released; a memory block or a file left over aborts.
template <class Files, class Body> void wgfuzz_run(const Files &files, float frame_ms, Body body)
{
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    if (frame_ms > 0.0f)
        zo_sys_forcetimer(frame_ms);
    const int32_t blocks = zo_lowmem_getnbusedblock();
    for (const WGFuzzFile &file : files)
        zo_filememory_directinstall(file.path, file.data, (int32_t)file.size);
    body();
    for (auto file = std::rbegin(files); file != std::rend(files); ++file)
        zo_filememory_uninstall(file->path);
    if (frame_ms > 0.0f)
        zo_sys_forcetimer(0.0f);
    if (zo_lowmem_getnbusedblock() != blocks)
        abort();
    filefuzz_checkclean();
}

template <class Body>
void wgfuzz_run(std::initializer_list<WGFuzzFile> files, float frame_ms, Body body)
{
    wgfuzz_run<std::initializer_list<WGFuzzFile>, Body>(files, frame_ms, body);
}

// A hosting game record of type Game with a new empty base.
template <class Game> Game *wgfuzz_newgame()
{
    Game *game = new Game;
    game->mBase = zo_base::newbase();
    return game;
}

// The number of keys of the configuration file at `path` (0 when it does not read), and
// in *readable whether the configuration reader takes it at all: it refuses an empty file
// and one with a line that is not a configuration's text.
inline int32_t wgfuzz_countkeys(const char *path, bool *readable = nullptr)
{
    zo_tfield *field = WGUtils::CreateFieldFromFile(path);
    const int32_t keys = field ? zo_field_getnbkey(field) : 0;
    if (field)
        zo_field_free(field);
    if (readable)
        *readable = field != nullptr;
    return keys;
}

// Drops the cursor, the input layers, the sound manager, the subtitles and the fonts
// that a screen makes on its way.
inline void wgfuzz_freeinput()
{
    delete WGCursor::getexistinginstance();
    delete WEGameController::getexistinginstance();
    delete WGInput::getexistinginstance();
    delete WEInputManager::getexistinginstance();
    delete WGSoundManager::getexistinginstance();
    delete WGSubTitle::getexistinginstance();
    delete WGFont::getexistinginstance();
}
