// Shared start of the fuzz targets that let the engine write files: the platform
// stand-in's disc and user folders in a fresh temporary directory (removed at exit), the
// driver started on them, console lines swallowed and the 8192-byte file cache.
#pragma once

#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_plugin.h"
#include "platform/sdk/sdk.h"
#include "platform/wii/zo_lowdriver_state.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

static fs::path g_root; // holds disc/ and user/ only

static void sandboxfuzz_removeroot()
{
    std::error_code ec;
    fs::remove_all(g_root, ec);
}

static int32_t sandboxfuzz_quiet()
{
    return 0;
}

// pattern: a mkdtemp pattern ("/tmp/name.XXXXXX"), which is rewritten.
static void sandboxfuzz_start(char *pattern)
{
    if (!mkdtemp(pattern))
        abort();
    g_root = pattern;
    atexit(sandboxfuzz_removeroot);
    fs::create_directories(g_root / "disc");
    fs::create_directories(g_root / "user");
    sdk_reset();
    zo_lowdriver_clearstate();
    sdk_setdiscroot((g_root / "disc").c_str());
    sdk_setuserroot((g_root / "user").c_str());
    sdk_setvirtualclock(1);
    zo_texternplugin *table =
        zo_driver_start(-1, nullptr, 8 << 20, nullptr, nullptr, nullptr, nullptr, nullptr);
    zo_driver_setexternplugin(table);
    zo_plugin_callbackinsert("zo_driver_printconsolcb", (zo_tfunction)&sandboxfuzz_quiet);
    zo_file_setcachesize(8192);
}

// Aborts when anything was written beside the two folders or on the read-only disc.
static void sandboxfuzz_checkconfined()
{
    for (const fs::directory_entry &e : fs::directory_iterator(g_root)) {
        std::string name = e.path().filename().string();
        if (name != "disc" && name != "user")
            abort(); // written beside the user folder
    }
    if (!fs::is_empty(g_root / "disc"))
        abort(); // the disc is read-only
}
