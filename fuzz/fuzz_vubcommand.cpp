// Fuzz target of the console shell's command line: the input is one line whose first
// word is a shell command (script lines are code and have targets of their own). The
// engine runs on the platform stand-in with its disc and user folders in a temporary
// directory; after every line no file is left open and nothing was written outside the
// user folder: the temporary directory still holds only the two folders, the disc
// folder stays empty.
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools.h"
#include "platform/sdk/sdk.h"
#include "platform/wii/zo_lowdriver_state.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

static fs::path g_root; // holds disc/ and user/ only

static void commandfuzz_removeroot()
{
    std::error_code ec;
    fs::remove_all(g_root, ec);
}

static int32_t commandfuzz_quiet()
{
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char pattern[] = "/tmp/zo_fuzzshell.XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    g_root = pattern;
    atexit(commandfuzz_removeroot);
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
    zo_plugin_callbackinsert("zo_driver_printconsolcb", (zo_tfunction)&commandfuzz_quiet);
    zo_file_setcachesize(8192);
    zo_vub_install();
    return 0;
}

// The shell's command words; any other line would run as a script.
static bool commandfuzz_iscommand(const std::string &line)
{
    static const char *const words[] = {"help",  "exit",  "echo", "uname", "pwd",  "cd",  "ls",
                                        "mkdir", "rmdir", "mk",   "rm",    "exec", "run", "open"};
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos)
        return false; // an empty line asks for the interactive console
    size_t end = line.find_first_of(" \t", start);
    std::string word = line.substr(start, end == std::string::npos ? end : end - start);
    for (const char *w : words)
        if (strcasecmp(word.c_str(), w) == 0)
            return true;
    return false;
}

static void commandfuzz_checkconfined()
{
    for (const fs::directory_entry &e : fs::directory_iterator(g_root)) {
        std::string name = e.path().filename().string();
        if (name != "disc" && name != "user")
            abort(); // written beside the user folder
    }
    if (!fs::is_empty(g_root / "disc"))
        abort(); // the disc is read-only
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size >= 512)
        return 0;
    std::string line(reinterpret_cast<const char *>(data), size);
    if (line.find_first_of(std::string("\0\n\r", 3)) != std::string::npos ||
        !commandfuzz_iscommand(line))
        return 0;
    zo_file_setrootdirectory();
    zo_vubtools_command(line.c_str());
    if (ptr_tfileglobal->nbfile != 0 || ptr_tfileglobal->nbfilechunck != 0)
        abort();
    commandfuzz_checkconfined();
    // what the lines made stays small: the folder is emptied now and then
    std::error_code ec;
    size_t n = 0;
    for (auto it = fs::directory_iterator(g_root / "user", ec); !ec && it != fs::end(it);
         it.increment(ec))
        n++;
    if (n > 256)
        for (const fs::directory_entry &e : fs::directory_iterator(g_root / "user"))
            fs::remove_all(e.path(), ec);
    return 0;
}
