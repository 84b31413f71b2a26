// Fuzz target of the desktop's file opener: the input is one command line, of which the
// leading word (a quoted name kept whole) names the file to open. The user folder holds
// a few small files the words may reach: a text file, an empty picture, a script and a
// file of no group. After every line no file is left open and nothing was written
// outside the user folder: the temporary directory holds only the disc and user
// folders, the disc folder stays empty, and the user folder holds its files alone.
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vub.h"
#include "platform/sdk/sdk.h"
#include "platform/wii/zo_lowdriver_state.h"
#include "tools/desktop/zo_orvandel_command.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

static fs::path g_root; // holds disc/ and user/ only
static std::set<std::string> g_files;

static void openerfuzz_removeroot()
{
    std::error_code ec;
    fs::remove_all(g_root, ec);
}

static int32_t openerfuzz_quiet()
{
    return 0;
}

static void openerfuzz_write(const char *name, const std::string &bytes)
{
    std::ofstream out(g_root / "user" / name, std::ios::binary);
    out << bytes;
    g_files.insert(name);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char pattern[] = "/tmp/zo_fuzzopener.XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    g_root = pattern;
    atexit(openerfuzz_removeroot);
    fs::create_directories(g_root / "disc");
    fs::create_directories(g_root / "user" / "sub");
    g_files.insert("sub");
    openerfuzz_write("notes.txt", "a line\n");
    openerfuzz_write("empty.tga", "");
    openerfuzz_write("Leaf.GIF", "GIF89a");
    openerfuzz_write("sub/a.b.vub", "label main\nend 0\n");
    openerfuzz_write("seeds.pcx", "not shown");
    sdk_reset();
    zo_lowdriver_clearstate();
    sdk_setdiscroot((g_root / "disc").c_str());
    sdk_setuserroot((g_root / "user").c_str());
    sdk_setvirtualclock(1);
    zo_texternplugin *table =
        zo_driver_start(-1, nullptr, 8 << 20, nullptr, nullptr, nullptr, nullptr, nullptr);
    zo_driver_setexternplugin(table);
    zo_plugin_callbackinsert("zo_driver_printconsolcb", (zo_tfunction)&openerfuzz_quiet);
    zo_file_setcachesize(8192);
    zo_vub_install();
    return 0;
}

static void openerfuzz_checkconfined()
{
    for (const fs::directory_entry &e : fs::directory_iterator(g_root)) {
        std::string name = e.path().filename().string();
        if (name != "disc" && name != "user")
            abort(); // written beside the user folder
    }
    if (!fs::is_empty(g_root / "disc"))
        abort(); // the disc is read-only
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(g_root / "user")) {
        std::string name = fs::relative(e.path(), g_root / "user").generic_string();
        if (!g_files.count(name))
            abort(); // opening a file wrote one
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size >= 512)
        return 0;
    std::string line(reinterpret_cast<const char *>(data), size);
    if (line.find('\0') != std::string::npos)
        return 0;
    zo_file_setrootdirectory();
    zo_sys_setcommandline("kept");
    int32_t answer = zo_orvandel_command(line.c_str());
    if (answer != 0 && answer != 1)
        abort();
    if (ptr_tfileglobal->nbfile != 0 || ptr_tfileglobal->nbfilechunck != 0)
        abort();
    // only a project file empties the command line, and there is none here
    if (std::strcmp(zo_sys_getcommandline(), "kept") != 0)
        abort();
    openerfuzz_checkconfined();
    return 0;
}
