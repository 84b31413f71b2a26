// Fuzz target of "Unpack file"'s confinement of the name a pack file stores: the input
// is the stored name. A name zo_orvandel_unpackname accepts is a plain base name (no
// separator, drive, "." or ".."), and writing it lands directly in the current folder;
// the same name stored in a pack (its first 15 characters) and unpacked by the tool
// writes nothing outside the user folder and at most that one file inside it.
#include "fuzz/sandbox_fuzz.h"

#include "engine/files/zo_packfile.h"
#include "tools/desktop/zo_orvandel_command.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

static const char g_pack[] = "in.pak";

// The file selector answers the pack.
static int32_t unpackfuzz_select()
{
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), g_pack);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char pattern[] = "/tmp/zo_fuzzunpack.XXXXXX";
    sandboxfuzz_start(pattern);
    zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&unpackfuzz_select);
    return 0;
}

// Everything but the pack leaves the user folder; answers how many files were there.
static size_t unpackfuzz_sweep()
{
    sandboxfuzz_checkconfined();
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
