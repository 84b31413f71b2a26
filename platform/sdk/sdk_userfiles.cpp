// The user folder of the stand-in: files and folders the program creates on the
// host, confined to the folder like disc names are to the disc.
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_host.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool g_toldnouser;

// Splits name into its folder part and last component; the last must be a real
// name (not empty, "." or "..").
bool splitlast(const char *name, std::string *folder, std::string *last)
{
    std::string n(name);
    while (!n.empty() && n.back() == '/')
        n.pop_back();
    size_t slash = n.rfind('/');
    *folder = slash == std::string::npos ? "" : n.substr(0, slash + 1);
    *last = slash == std::string::npos ? n : n.substr(slash + 1);
    if (folder->empty() && name[0] == '/')
        *folder = "/";
    return !last->empty() && *last != "." && *last != "..";
}

// Resolves name in the user folder; for a missing final component, the host path
// where it would be created. -1 refused or impossible, 0 exists, 1 missing.
int32_t locate(const char *name, int32_t want, std::string *host, const char *function)
{
    const std::string &root = sdk_settings().userroot;
    if (root.empty()) {
        if (!g_toldnouser)
            OSReport("%s: no user folder is set (--user or ZO_USER)\n", function);
        g_toldnouser = true;
        return -1;
    }
    if (!name || !*name)
        return -1;
    int32_t r = sdk_resolvepath(root, "", name, SDK_PATH_ANY, host, nullptr);
    if (r == SDK_PATH_OK) {
        struct stat st;
        bool isdir = stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if ((want == SDK_PATH_FILE && isdir) || (want == SDK_PATH_DIR && !isdir))
            return -1;
        return 0;
    }
    if (r == SDK_PATH_MISSING) {
        std::string folder, last, parent;
        if (!splitlast(name, &folder, &last))
            return -1;
        r = sdk_resolvepath(root, "", folder.c_str(), SDK_PATH_DIR, &parent, nullptr);
        if (r == SDK_PATH_OK) {
            *host = parent + "/" + last;
            return 1;
        }
    }
    if (r == SDK_PATH_REFUSED)
        OSReport("%s: \"%s\" leads out of the user folder; refused\n", function, name);
    return -1;
}

} // namespace

int32_t sdk_openuserfile(const char *name)
{
    std::string host;
    int32_t where = locate(name, SDK_PATH_FILE, &host, "sdk_openuserfile");
    if (where < 0)
        return -1;
    // O_NOFOLLOW: a link put in place meanwhile is not followed out of the folder
    int flags = O_RDWR | O_CLOEXEC | (where == 1 ? O_CREAT | O_NOFOLLOW : 0);
    return open(host.c_str(), flags, 0644);
}

int32_t sdk_createuserdirectory(const char *name)
{
    std::string host;
    int32_t where = locate(name, SDK_PATH_DIR, &host, "sdk_createuserdirectory");
    if (where == 0)
        return 1;
    return where == 1 && mkdir(host.c_str(), 0755) == 0 ? 1 : 0;
}

void sdk_userfiles_reset()
{
    g_toldnouser = false;
}
