// Fuzz target of the console shell's command line: the input is one line whose first
// word is a shell command (script lines are code and have targets of their own). The
// engine runs on the platform stand-in with its disc and user folders in a temporary
// directory; after every line no file is left open and nothing was written outside the
// user folder: the temporary directory still holds only the two folders, the disc
// folder stays empty.
#include "fuzz/sandbox_fuzz.h"

#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char pattern[] = "/tmp/zo_fuzzshell.XXXXXX";
    sandboxfuzz_start(pattern);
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
    sandboxfuzz_checkconfined();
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
