// Fuzz target of the desktop's file opener: the input is one command line, of which the
// leading word (a quoted name kept whole) names the file to open. The user folder holds
// a few small files the words may reach: a text file, an empty picture, a script and a
// file of no group. After every line no file is left open and nothing was written
// outside the user folder: the temporary directory holds only the disc and user
// folders, the disc folder stays empty, and the user folder holds its files alone.
#include "fuzz/sandbox_fuzz.h"

#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vub.h"
#include "tools/desktop/zo_orvandel_command.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

static std::set<std::string> g_files;

static void openerfuzz_write(const char *name, const std::string &bytes)
{
    std::ofstream out(g_root / "user" / name, std::ios::binary);
    out << bytes;
    g_files.insert(name);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char pattern[] = "/tmp/zo_fuzzopener.XXXXXX";
    sandboxfuzz_start(pattern);
    fs::create_directories(g_root / "user" / "sub");
    g_files.insert("sub");
    openerfuzz_write("notes.txt", "a line\n");
    openerfuzz_write("empty.tga", "");
    openerfuzz_write("Leaf.GIF", "GIF89a");
    openerfuzz_write("sub/a.b.vub", "label main\nend 0\n");
    openerfuzz_write("seeds.pcx", "not shown");
    zo_vub_install();
    return 0;
}

static void openerfuzz_checkconfined()
{
    sandboxfuzz_checkconfined();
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
