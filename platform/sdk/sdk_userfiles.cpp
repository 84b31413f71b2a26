// The user folder of the stand-in: files and folders the program creates on the
// host, confined to the folder like disc names are to the disc. A file opened for
// writing is a private copy that replaces the file only when it is closed whole.
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_host.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A file open for writing: the private copy and the file it will replace.
struct pending_t {
    std::string copy;
    std::string target;
};

bool g_toldnouser;
std::map<int, pending_t> g_pending; // by the copy's descriptor

// Resolves name in the user folder: 0 it exists, 1 only its last component is
// missing (*host is where it would be made), -1 otherwise. quiet: nothing is said
// (reads try the disc next, which reports a name leading out itself).
int32_t locate(const char *name, int32_t want, std::string *host, const char *function, bool quiet)
{
    const std::string &root = sdk_settings().userroot;
    if (root.empty()) {
        if (!g_toldnouser && !quiet)
            OSReport("%s: no user folder is set (--user or ZO_USER)\n", function);
        g_toldnouser = g_toldnouser || !quiet;
        return -1;
    }
    if (!name || !*name)
        return -1;
    int32_t r = sdk_locatepath(root, name, host);
    if (r == SDK_PATH_OK) {
        struct stat st;
        bool isdir = stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if ((want == SDK_PATH_FILE && isdir) || (want == SDK_PATH_DIR && !isdir))
            return -1;
        return 0;
    }
    if (r == SDK_LOCATE_NEW)
        return 1;
    if (r == SDK_PATH_REFUSED && !quiet)
        OSReport("%s: \"%s\" leads out of the user folder; refused\n", function, name);
    return -1;
}

std::string folderof(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Copies the whole of in to out, in the kernel where the host allows it.
bool copyall(int in, int out, off_t size)
{
    off_t done = 0;
    bool kernelcopy = true;
    while (done < size) {
        ssize_t n = -1;
        if (kernelcopy) {
            n = copy_file_range(in, nullptr, out, nullptr, size_t(size - done), 0);
            if (n < 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelcopy = false;
                continue;
            }
        } else {
            n = sendfile(out, in, nullptr, size_t(size - done));
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // an error, or the file shrank meanwhile
        done += n;
    }
    return true;
}

void drop(int fd)
{
    auto it = g_pending.find(fd);
    if (it == g_pending.end())
        return;
    unlink(it->second.copy.c_str());
    close(fd);
    g_pending.erase(it);
}

} // namespace

int32_t sdk_openuserfile(const char *name, int32_t keepcontent)
{
    std::string host;
    int32_t where = locate(name, SDK_PATH_FILE, &host, "sdk_openuserfile", false);
    if (where < 0)
        return -1;
    int in = -1;
    struct stat st = {};
    if (where == 0 && keepcontent) {
        in = open(host.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0 || fstat(in, &st) != 0) {
            if (in >= 0)
                close(in);
            return -1;
        }
    }
    // the copy lives beside the file, so that putting it in place is one rename
    size_t slash = host.rfind('/');
    std::string copy = host.substr(0, slash + 1) + "." + host.substr(slash + 1) + ".XXXXXX";
    int fd = mkostemp(&copy[0], O_CLOEXEC);
    bool ok = fd >= 0 && fchmod(fd, in >= 0 ? st.st_mode & 07777 : 0644) == 0;
    if (ok && in >= 0)
        ok = copyall(in, fd, st.st_size);
    if (in >= 0)
        close(in);
    if (!ok) {
        if (fd >= 0) {
            unlink(copy.c_str());
            close(fd);
        }
        OSReport("sdk_openuserfile: cannot prepare \"%s\" for writing\n", name);
        return -1;
    }
    g_pending[fd] = pending_t{copy, host};
    return fd;
}

int32_t sdk_closeuserfile(int32_t fd, int32_t keep)
{
    auto it = g_pending.find(fd);
    if (it == g_pending.end())
        return -1;
    if (!keep) {
        drop(fd);
        return 0;
    }
    const pending_t &p = it->second;
    if (fsync(fd) != 0 || rename(p.copy.c_str(), p.target.c_str()) != 0) {
        OSReport("sdk_closeuserfile: \"%s\" could not be replaced; it is kept as it was\n",
                 p.target.c_str());
        drop(fd);
        return -1;
    }
    sdk_syncfolder(folderof(p.target));
    close(fd);
    g_pending.erase(it);
    return 0;
}

int32_t sdk_openuserread(const char *name)
{
    std::string host;
    if (locate(name, SDK_PATH_FILE, &host, "sdk_openuserread", true) != 0)
        return -1;
    return open(host.c_str(), O_RDONLY | O_CLOEXEC);
}

int32_t sdk_deleteuserfile(const char *name)
{
    std::string host;
    if (locate(name, SDK_PATH_FILE, &host, "sdk_deleteuserfile", false) != 0)
        return -1;
    if (unlink(host.c_str()) != 0)
        return -1;
    sdk_syncfolder(folderof(host));
    return 0;
}

int32_t sdk_createuserdirectory(const char *name)
{
    std::string host;
    int32_t where = locate(name, SDK_PATH_DIR, &host, "sdk_createuserdirectory", false);
    if (where == 0)
        return 1;
    return where == 1 && mkdir(host.c_str(), 0755) == 0 ? 1 : 0;
}

void sdk_userfiles_reset()
{
    g_toldnouser = false;
    while (!g_pending.empty())
        drop(g_pending.begin()->first);
}
