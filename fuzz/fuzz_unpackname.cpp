// Fuzz target of "Unpack file"'s confinement of the name a pack file stores: the input
// is the stored name. A name zo_orvandel_unpackname accepts is a plain base name (no
// separator, drive, "." or ".."), and writing it lands directly in the current folder;
// the same name stored in a pack (its first 15 characters) and unpacked by the tool
// writes nothing outside the user folder and at most that one file inside it.
#include "engine/files/zo_file.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_plugin.h"
#include "platform/sdk/sdk.h"
#include "platform/wii/zo_lowdriver_state.h"
#include "tools/desktop/zo_orvandel_command.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

static fs::path g_root; // holds disc/ and user/ only
static const char g_pack[] = "in.pak";

static void unpackfuzz_removeroot()
{
    std::error_code ec;
    fs::remove_all(g_root, ec);
}

static int32_t unpackfuzz_quiet()
{
    return 0;
}

// The file selector answers the pack.
static int32_t unpackfuzz_select()
{
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), g_pack);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char pattern[] = "/tmp/zo_fuzzunpack.XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    g_root = pattern;
    atexit(unpackfuzz_removeroot);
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
    zo_plugin_callbackinsert("zo_driver_printconsolcb", (zo_tfunction)&unpackfuzz_quiet);
    zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&unpackfuzz_select);
    zo_file_setcachesize(8192);
    return 0;
}

// Everything but the pack leaves the user folder; answers how many files were there.
static size_t unpackfuzz_sweep()
{
    for (const fs::directory_entry &e : fs::directory_iterator(g_root)) {
        std::string name = e.path().filename().string();
        if (name != "disc" && name != "user")
            abort(); // written beside the user folder
    }
    if (!fs::is_empty(g_root / "disc"))
        abort();
    size_t n = 0;
    std::error_code ec;
    for (const fs::directory_entry &e : fs::directory_iterator(g_root / "user")) {
        if (e.path().filename() == g_pack)
            continue;
        if (!e.is_regular_file())
            abort(); // a folder or a link made by a name
        n++;
        fs::remove_all(e.path(), ec);
    }
    return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size >= 512)
        return 0;
    std::string stored(reinterpret_cast<const char *>(data), size);
    if (stored.find('\0') != std::string::npos)
        return 0;
    zo_file_setrootdirectory();

    char name[512];
    if (zo_orvandel_unpackname(stored.c_str(), name)) {
        if (!name[0] || std::strpbrk(name, "/\\:") || std::strcmp(name, ".") == 0 ||
            std::strcmp(name, "..") == 0)
            abort();
        int32_t handle;
        zo_file_openreplace(name, &handle);
        if (handle >= 0) {
            zo_file_write(handle, "x", 1);
            zo_file_close(handle);
        }
        if (unpackfuzz_sweep() > 1)
            abort();
    } else if (name[0]) {
        abort(); // a refused name leaves the output empty
    }

    zo_packfile_save(g_pack, stored.c_str(), "leaf", 0, 4);
    zo_orvandel_unpackfile();
    if (ptr_tfileglobal->nbfile != 0 || ptr_tfileglobal->nbfilechunck != 0)
        abort();
    if (unpackfuzz_sweep() > 1)
        abort();
    return 0;
}
