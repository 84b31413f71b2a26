// The user folder of the stand-in: files and folders the program creates on the
// host, confined to the folder like disc names are to the disc. A file opened for
// writing is a private copy that replaces the file only when it is closed whole.
// Files of a program's own host folders are read under the same confinement.
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_host.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// A file open for writing: the private copy and the file it will replace.
struct pending_t {
    std::string copy;
    std::string target;
};

struct userfiles_t {
    bool toldnouser;
    std::map<int, pending_t> pending; // by the copy's descriptor
    std::set<std::string> swept;      // folders cleared of dead processes' copies
};

userfiles_t g_files;

// The start-up sweep of the user folder: how deep it looks and how many entries it
// reads at most, so that a large folder does not hold up the start. Folders it does
// not reach are swept when a file in them is rewritten.
constexpr int32_t k_sweepdepth = 4;
constexpr int32_t k_sweepentries = 20000;
// Characters of the file's name kept in its copy's name, so that the copy's name
// stays within the host's limit.
constexpr size_t k_copyname = 200;

// The owner of a private copy: its name is ".NAME.PID.XXXXXX" with NAME not empty,
// PID in decimal without a leading zero, XXXXXX six letters or digits.
bool copyowner(const std::string &name, pid_t *pid)
{
    size_t n = name.size();
    if (n < 11 || name[0] != '.' || name[n - 7] != '.')
        return false;
    for (size_t i = n - 6; i < n; i++)
        if (!isalnum(static_cast<unsigned char>(name[i])))
            return false;
    size_t dot = name.rfind('.', n - 8);
    if (dot == std::string::npos || dot < 2)
        return false;
    std::string digits = name.substr(dot + 1, n - 8 - dot);
    if (digits.empty() || digits.size() > 10 || digits[0] == '0')
        return false;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value > INT32_MAX)
        return false;
    *pid = pid_t(value);
    return true;
}

bool running(pid_t pid)
{
    return pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH;
}

// Removes the dead processes' copies in a folder and, depth > 0, in its subfolders;
// links are not followed and nothing but a regular file of the copies' pattern is
// touched. *budget counts down the entries read.
void sweep(const std::string &folder, int32_t depth, int32_t *budget)
{
    if (!g_files.swept.insert(folder).second)
        return;
    DIR *d = opendir(folder.c_str());
    if (!d)
        return;
    bool removed = false;
    std::vector<std::string> below;
    while (dirent *e = readdir(d)) {
        if (--*budget < 0)
            break;
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        pid_t owner;
        if (S_ISDIR(st.st_mode) && depth > 0)
            below.push_back(path);
        else if (S_ISREG(st.st_mode) && copyowner(name, &owner) && !running(owner))
            removed = unlink(path.c_str()) == 0 || removed;
    }
    closedir(d);
    if (removed)
        sdk_syncfolder(folder);
    for (const std::string &sub : below)
        sweep(sub, depth - 1, budget);
}

// Resolves name in the user folder, a relative name from the current directory (the
// disc's, which covers the user folder): 0 it exists, 1 only its last component is
// missing (*host is where it would be made), -1 otherwise. quiet: nothing is said
// (reads try the disc next, which reports a name leading out itself).
int32_t locate(const char *name, int32_t want, std::string *host, const char *function, bool quiet)
{
    const std::string &root = sdk_settings().userroot;
    if (root.empty()) {
        if (!g_files.toldnouser && !quiet)
            OSReport("%s: no user folder is set (--user or ZO_USER)\n", function);
        g_files.toldnouser = g_files.toldnouser || !quiet;
        return -1;
    }
    // the first use clears what processes killed while writing left behind
    int32_t budget = k_sweepentries;
    sweep(root, k_sweepdepth, &budget);
    if (!name || !*name)
        return -1;
    int32_t r = sdk_locatepath(root, sdk_dvd_currentdir(), name, host);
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
    auto it = g_files.pending.find(fd);
    if (it == g_files.pending.end())
        return;
    unlink(it->second.copy.c_str());
    close(fd);
    g_files.pending.erase(it);
}

} // namespace

int32_t sdk_openreplace(const std::string &target, int32_t keepcontent, const char *function)
{
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    std::string last = slash == std::string::npos ? target : target.substr(slash + 1);
    int32_t budget = k_sweepentries;
    sweep(folder, 0, &budget);
    int in = -1;
    struct stat st = {};
    if (keepcontent) {
        in = open(target.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0 && errno != ENOENT) {
            OSReport("%s: cannot read \"%s\"\n", function, target.c_str());
            return -1;
        }
        if (in >= 0 && fstat(in, &st) != 0) {
            close(in);
            return -1;
        }
    }
    // the copy lives beside the file, so that putting it in place is one rename; its
    // name carries the owner, so that a later start knows a dead process's copy
    std::string copy = folder + "/." + last.substr(0, k_copyname) + "." +
                       std::to_string(int64_t(getpid())) + ".XXXXXX";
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
        OSReport("%s: cannot prepare \"%s\" for writing\n", function, target.c_str());
        return -1;
    }
    g_files.pending[fd] = pending_t{copy, target};
    return fd;
}

int32_t sdk_openuserfile(const char *name, int32_t keepcontent)
{
    std::string host;
    int32_t where = locate(name, SDK_PATH_FILE, &host, "sdk_openuserfile", false);
    if (where < 0)
        return -1;
    return sdk_openreplace(host, where == 0 && keepcontent, "sdk_openuserfile");
}

int32_t sdk_closeuserfile(int32_t fd, int32_t keep)
{
    auto it = g_files.pending.find(fd);
    if (it == g_files.pending.end())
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
    g_files.pending.erase(it);
    return 0;
}

int32_t sdk_openuserread(const char *name)
{
    std::string host;
    if (locate(name, SDK_PATH_FILE, &host, "sdk_openuserread", true) != 0)
        return -1;
    return open(host.c_str(), O_RDONLY | O_CLOEXEC);
}

int32_t sdk_openfolderread(const char *folder, const char *name)
{
    std::string host;
    if (!folder || !folder[0] || !name || !name[0] ||
        sdk_resolvepath(folder, "", name, SDK_PATH_FILE, &host, nullptr) != SDK_PATH_OK)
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

int32_t sdk_listuserdirectory(const char *name, std::vector<std::pair<std::string, int32_t>> *out)
{
    out->clear();
    const std::string &root = sdk_settings().userroot;
    std::string host, canon;
    if (root.empty() || sdk_resolvepath(root, sdk_dvd_currentdir(), name ? name : "", SDK_PATH_DIR,
                                        &host, &canon) != SDK_PATH_OK)
        return 0;
    DIR *d = opendir(host.c_str());
    if (!d)
        return 0;
    while (dirent *e = readdir(d)) {
        std::string entry = e->d_name;
        pid_t owner;
        if (entry == "." || entry == ".." || copyowner(entry, &owner))
            continue;
        // entries go through the same checks as an open: links out are not listed
        std::string full = "/" + canon + (canon.empty() ? "" : "/") + entry;
        std::string target;
        if (sdk_resolvepath(root, "", full.c_str(), SDK_PATH_ANY, &target, nullptr) != SDK_PATH_OK)
            continue;
        struct stat st;
        if (stat(target.c_str(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
            continue;
        out->emplace_back(entry, S_ISDIR(st.st_mode) ? 1 : 0);
    }
    closedir(d);
    return 1;
}

void sdk_userfiles_reset()
{
    while (!g_files.pending.empty())
        drop(g_files.pending.begin()->first);
    g_files = userfiles_t();
}
