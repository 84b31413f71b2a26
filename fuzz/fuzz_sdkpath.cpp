// Fuzz target of the stand-in's name resolution: disc and user names inside a host
// folder (sdk_resolvepath, sdk_locatepath) over a small tree with links that lead in,
// out, up, round and nowhere, and flash-memory names split into their area
// (sdk_nand_splitpath). Every answer must stay inside its root.
// Input: one byte (wanted kind, current flash area), then the current directory and
// the name, separated by a newline.
#include "platform/sdk/nand.h"
#include "platform/sdk/sdk_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

struct tree_t {
    std::string top;  // holds the root and a folder beside it
    std::string root; // the resolved root
    ~tree_t()
    {
        std::error_code ignored;
        fs::remove_all(top, ignored); // links are removed, never followed
    }
};

void check(bool ok, const char *what, const std::string &detail)
{
    if (!ok) {
        fprintf(stderr, "%s: %s\n", what, detail.c_str());
        abort();
    }
}

bool inside(const std::string &path, const std::string &root)
{
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

std::string realpathof(const std::string &path)
{
    char *r = realpath(path.c_str(), nullptr);
    std::string out = r ? r : "";
    free(r);
    return out;
}

// No empty, "." or ".." component, no leading or trailing '/'.
bool canonical(const std::string &path)
{
    if (path.empty())
        return true;
    size_t at = 0;
    for (;;) {
        size_t end = path.find('/', at);
        std::string part = path.substr(at, end == std::string::npos ? end : end - at);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == std::string::npos)
            return true;
        at = end + 1;
    }
}

const tree_t &tree()
{
    static tree_t t = [] {
        tree_t made;
        char name[] = "/tmp/zo_fuzz_sdkpath.XXXXXX";
        if (!mkdtemp(name))
            abort();
        made.top = name;
        std::string root = made.top + "/root", out = made.top + "/outside";
        for (const std::string &d : {root + "/Dir/DEEP", root + "/dir", out})
            fs::create_directories(d);
        for (const std::string &f : {root + "/file.txt", root + "/Dir/inner.txt",
                                     root + "/Dir/DEEP/x", out + "/secret.txt"})
            fclose(fopen(f.c_str(), "w"));
        struct {
            const char *target, *link;
        } links[] = {{"Dir", "link_in"},
                     {"Dir/inner.txt", "link_file"},
                     {"../outside", "link_out"},
                     {"/etc", "link_abs"},
                     {"..", "link_up"},
                     {"link_loop", "link_loop"},
                     {"nowhere", "link_dangling"},
                     {"../outside/new.txt", "link_newout"},
                     {"../..", "Dir/link_root"},
                     {"..", "Dir/back"},
                     {"../outside/secret.txt", "Dir/DEEP/link_secret"}};
        for (const auto &l : links)
            if (symlink(l.target, (root + "/" + l.link).c_str()) != 0)
                abort();
        made.root = realpathof(root);
        return made;
    }();
    return t;
}

void fuzzresolve(const std::string &current, const std::string &name, int32_t want)
{
    const std::string &root = tree().root;
    std::string host, canon;
    int32_t r = sdk_resolvepath(root, current, name.c_str(), want, &host, &canon);
    check(r == SDK_PATH_OK || r == SDK_PATH_REFUSED || r == SDK_PATH_MISSING, "answer", name);
    if (r == SDK_PATH_OK) {
        check(inside(realpathof(host), root), "resolved outside the root", name + " -> " + host);
        check(canonical(canon), "canonical name not canonical", canon);
        struct stat st;
        check(stat(host.c_str(), &st) == 0, "resolved to nothing", host);
        check(want != SDK_PATH_FILE || S_ISREG(st.st_mode), "not a file", host);
        check(want != SDK_PATH_DIR || S_ISDIR(st.st_mode), "not a folder", host);
        // the canonical name leads to the same place from the root
        std::string again;
        check(sdk_resolvepath(root, "", ("/" + canon).c_str(), want, &again, nullptr) ==
                      SDK_PATH_OK &&
                  again == host,
              "canonical name resolves elsewhere", canon);
    }

    r = sdk_locatepath(root, current, name.c_str(), &host);
    if (r == SDK_PATH_OK)
        check(inside(realpathof(host), root), "located outside the root", name + " -> " + host);
    if (r == SDK_LOCATE_NEW) {
        size_t slash = host.rfind('/');
        check(slash != std::string::npos, "new name without a folder", host);
        std::string last = host.substr(slash + 1);
        check(!last.empty() && last != "." && last != "..", "no name to make", host);
        check(inside(realpathof(host.substr(0, slash)), root), "new name's folder outside the root",
              name + " -> " + host);
        // where a name is made, nothing may exist but a link to nothing
        struct stat st;
        check(lstat(host.c_str(), &st) != 0 ||
                  (S_ISLNK(st.st_mode) && stat(host.c_str(), &st) != 0),
              "new name already exists", host);
    }
}

void fuzzsplit(const std::string &current, const std::string &name, int32_t startarea)
{
    // a current directory as the flash state holds it: itself the answer of a split
    int32_t cwdarea = startarea;
    std::string cwd;
    if (!sdk_nand_splitpath(current.c_str(), startarea, "", &cwdarea, &cwd)) {
        cwdarea = startarea;
        cwd.clear();
    }
    int32_t area = -1;
    std::string in;
    if (!sdk_nand_splitpath(name.c_str(), cwdarea, cwd, &area, &in))
        return;
    check(area == SDK_NAND_ROOT || area == SDK_NAND_HOME || area == SDK_NAND_TMP, "area", name);
    check(canonical(in), "flash path not canonical", in);
    check(area != SDK_NAND_ROOT || in.empty(), "something inside the flash root", in);
    // the absolute form of the answer splits to the same answer
    char home[NAND_MAX_PATH];
    NANDGetHomeDir(home);
    std::string absolute = area == SDK_NAND_HOME ? home : area == SDK_NAND_TMP ? "/tmp" : "/";
    if (!in.empty())
        absolute += "/" + in;
    int32_t again = -1;
    std::string inagain;
    check(sdk_nand_splitpath(absolute.c_str(), SDK_NAND_ROOT, "", &again, &inagain) &&
              again == area && inagain == in,
          "absolute form splits elsewhere", absolute);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    int32_t want = data[0] % 3;
    int32_t area = (data[0] / 3) % 3;
    std::string rest(reinterpret_cast<const char *>(data + 1), size - 1);
    rest = rest.substr(0, rest.find('\0'));
    size_t newline = rest.find('\n');
    std::string current = newline == std::string::npos ? "" : rest.substr(0, newline);
    std::string name = newline == std::string::npos ? rest : rest.substr(newline + 1);
    fuzzresolve(current, name, want);
    fuzzsplit(current, name, area);
    return 0;
}
