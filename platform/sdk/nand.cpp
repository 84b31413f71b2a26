// Flash memory of the stand-in: the home directory is the flash folder, "/tmp" its
// hidden folder ".tmp" (same host file system, so a move from it is one rename).
// Closes flush what was written; moves replace their target in one step.
#include "platform/sdk/nand.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_host.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// NANDOpen puts this mark into the caller's record and NANDClose clears it; the calls that take a
// record refuse one without it.
constexpr uint32_t k_openmagic = 0x4E414E44; // "NAND"
const char k_homedir[] = "/title/00010000/5a4f4741/data";
const char k_tmpdir[] = "/tmp";
const char k_tmphost[] = ".tmp";

struct limits_t {
    int64_t homeblocks = 2048, homeinodes = 64, freeblocks = 16384, freeinodes = 4096;
};

// A fault for one write, set by a test. NANDWrite takes it out of g_nand before writing, so the
// write after that runs normally.
struct fault_t {
    bool armed = false;
    bool kill = false;
    uint32_t after = 0;
    int32_t result = 0;
};

struct nand_t {
    // At the top area a relative name is simply put after "/", so "tmp/x" means "/tmp/x" until
    // NANDChangeDir picks one of the two folders.
    int32_t cwdarea = SDK_NAND_ROOT;
    std::string cwd; // inside the area, canonical, "" for its top
    limits_t limits;
    fault_t fault;
    // Host descriptors of the files now open, kept so that sdk_nand_reset can close those the
    // program left open.
    std::set<int> open;
    bool toldnoflash = false;
};

nand_t g_nand;

bool startswith(const std::string &s, const char *prefix)
{
    size_t n = strlen(prefix);
    // The prefix must end at a component border: "/tmp" and "/tmp/a" match "/tmp", but "/tmpfile"
    // does not.
    return s.compare(0, n, prefix) == 0 && (s.size() == n || s[n] == '/');
}

// The host folder of an area, made when missing; "" when there is no flash folder.
std::string areahost(int32_t area)
{
    std::string root = sdk_getnandroot();
    if (root.empty()) {
        // The console line appears once, until sdk_nand_reset clears the mark; each call still
        // answers "".
        if (!g_nand.toldnoflash)
            OSReport("nand: no flash folder is set (--nand, --user, ZO_NAND or ZO_USER)\n");
        g_nand.toldnoflash = true;
        return "";
    }
    struct stat st;
    if (stat(root.c_str(), &st) != 0 && mkdir(root.c_str(), 0755) != 0)
        return "";
    if (area == SDK_NAND_TMP) {
        root += "/";
        root += k_tmphost;
        if (stat(root.c_str(), &st) != 0 && mkdir(root.c_str(), 0755) != 0)
            return "";
    }
    return root;
}

} // namespace

// Turns a name into an area and a canonical path inside it, without touching the host's files. The
// outputs count only when the answer is 1: a refused name may already have set the area. For
// example "../a//./b" with the current directory "save" in the home area gives the home area and
// "a/b".
int32_t sdk_nand_splitpath(const char *path, int32_t cwdarea, const std::string &cwd, int32_t *area,
                           std::string *inside)
{
    if (!path || strlen(path) >= 4096)
        return 0;
    std::string full;
    if (path[0] == '/') {
        full = path;
    } else {
        full = cwdarea == SDK_NAND_HOME ? k_homedir : cwdarea == SDK_NAND_TMP ? k_tmpdir : "";
        if (!cwd.empty())
            full += "/" + cwd;
        full += "/";
        full += path;
    }
    // the area comes from the absolute name's prefix, before ".." may act
    std::string rest;
    if (startswith(full, k_homedir)) {
        *area = SDK_NAND_HOME;
        rest = full.substr(strlen(k_homedir));
    } else if (startswith(full, k_tmpdir)) {
        *area = SDK_NAND_TMP;
        rest = full.substr(strlen(k_tmpdir));
    } else {
        // Outside the two folders only a name made of nothing but slashes, or an empty one at the
        // top, is accepted.
        for (char c : full)
            if (c != '/')
                return 0;
        *area = SDK_NAND_ROOT;
    }
    std::vector<std::string> parts;
    size_t at = 0;
    // The bound includes rest.size(), so an empty rest makes one pass with an empty part, which is
    // dropped like those between doubled slashes.
    while (at <= rest.size()) {
        size_t end = rest.find('/', at);
        if (end == std::string::npos)
            end = rest.size();
        std::string part = rest.substr(at, end - at);
        if (part == "..") {
            // A ".." that would climb above the area's top refuses the whole name, so no path
            // leads from one area into the other or out of it.
            if (parts.empty())
                return 0;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    inside->clear();
    for (const std::string &p : parts)
        *inside += (inside->empty() ? "" : "/") + p;
    return 1;
}

namespace
{

bool splitpath(const char *path, int32_t *area, std::string *inside)
{
    return sdk_nand_splitpath(path, g_nand.cwdarea, g_nand.cwd, area, inside) != 0;
}

// Host path of a flash-memory name: NAND_RESULT_OK when it exists, SDK_LOCATE_NEW
// when only its last component is missing, else a result code.
int32_t locate(const char *path, std::string *host, int32_t *areaout = nullptr)
{
    int32_t area;
    std::string inside;
    if (!splitpath(path, &area, &inside))
        return NAND_RESULT_ACCESS;
    if (areaout)
        *areaout = area;
    if (area == SDK_NAND_ROOT)
        return NAND_RESULT_ACCESS; // nothing but the two folders lives there
    std::string root = areahost(area);
    if (root.empty())
        return NAND_RESULT_UNKNOWN;
    if (inside.empty()) {
        *host = root;
        return NAND_RESULT_OK;
    }
    int32_t r = sdk_locatepath(root, "", inside.c_str(), host);
    // Both answers go back as they are, so the callers' tests need SDK_PATH_OK to equal
    // NAND_RESULT_OK and SDK_LOCATE_NEW to differ from the result codes. For SDK_LOCATE_NEW the
    // callers use *host as the path to create.
    if (r == SDK_PATH_OK || r == SDK_LOCATE_NEW)
        return r;
    return r == SDK_PATH_MISSING ? NAND_RESULT_NOEXISTS : NAND_RESULT_ACCESS;
}

// Gives the folder to sync after an entry changed: "/a/b" gives "/a", "/a" gives "/", and a bare
// "a" gives ".".
std::string folderof(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string lastof(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isopen(const NANDFileInfo *info)
{
    return info && info->magic == k_openmagic;
}

// Reads errno, so it has to be called right after the host call that failed, before another call
// can overwrite it.
int32_t hosterror()
{
    switch (errno) {
    case ENOENT:
        return NAND_RESULT_NOEXISTS;
    case EEXIST:
        return NAND_RESULT_EXISTS;
    case ENOTEMPTY:
        return NAND_RESULT_NOTEMPTY;
    case ENOMEM:
    case EMFILE:
    case ENFILE:
        return NAND_RESULT_ALLOC_FAILED;
    default:
        return NAND_RESULT_UNKNOWN;
    }
}

// Blocks and inodes used under a host folder (the folder itself not counted).
void usage(const std::string &folder, int64_t *blocks, int64_t *inodes)
{
    DIR *d = opendir(folder.c_str());
    if (!d)
        return;
    while (dirent *e = readdir(d)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
            continue;
        std::string path = folder + "/" + e->d_name;
        struct stat st;
        // lstat does not follow links, so a link counts as one inode and is never walked into,
        // which also keeps a link to a parent folder from causing endless recursion.
        if (lstat(path.c_str(), &st) != 0)
            continue;
        // The totals are added to, never cleared, so the recursion shares them and the first
        // caller must set them to zero. A folder costs one inode and no blocks by itself.
        ++*inodes;
        if (S_ISDIR(st.st_mode))
            usage(path, blocks, inodes);
        else if (S_ISREG(st.st_mode))
            *blocks += (int64_t(st.st_size) + NAND_BLOCK_SIZE - 1) / NAND_BLOCK_SIZE;
    }
    closedir(d);
}

// Writes the lowest bytes of the value with the highest of them first, whatever the host's byte
// order: 0x1234 in two bytes becomes 12 34.
void putbe(uint8_t *at, uint32_t value, int32_t bytes)
{
    for (int32_t i = 0; i < bytes; i++)
        at[i] = uint8_t(value >> (8 * (bytes - 1 - i)));
}

// Stops one unit before the maximum and writes no terminator; the closing zero comes from the
// header that NANDInitBanner has cleared before. A null text leaves the field all zero.
void puttext(uint8_t *at, const char16_t *text)
{
    for (int32_t i = 0; text && i < NAND_BANNER_TITLE_MAX - 1 && text[i]; i++)
        putbe(at + 2 * i, text[i], 2);
}

} // namespace

int32_t NANDInit()
{
    return NAND_RESULT_OK;
}

int32_t NANDGetHomeDir(char path[NAND_MAX_PATH])
{
    if (!path)
        return NAND_RESULT_INVALID;
    strcpy(path, k_homedir);
    return NAND_RESULT_OK;
}

int32_t NANDChangeDir(const char *path)
{
    int32_t area;
    std::string inside;
    if (!splitpath(path, &area, &inside))
        return NAND_RESULT_ACCESS;
    // The top has no host folder behind it, so going there works even when no flash folder is set.
    if (area == SDK_NAND_ROOT) {
        g_nand.cwdarea = SDK_NAND_ROOT;
        g_nand.cwd.clear();
        return NAND_RESULT_OK;
    }
    std::string root = areahost(area), canonical;
    if (root.empty())
        return NAND_RESULT_UNKNOWN;
    int32_t r = sdk_resolvepath(root, "", inside.empty() ? "/" : inside.c_str(), SDK_PATH_DIR,
                                nullptr, &canonical);
    if (r != SDK_PATH_OK)
        return r == SDK_PATH_MISSING ? NAND_RESULT_NOEXISTS : NAND_RESULT_ACCESS;
    // The current directory changes only after the folder was found; each failure above leaves the
    // old one in force.
    g_nand.cwdarea = area;
    g_nand.cwd = canonical;
    return NAND_RESULT_OK;
}

int32_t NANDCreate(const char *path, uint8_t, uint8_t)
{
    std::string host;
    int32_t r = locate(path, &host);
    if (r == NAND_RESULT_OK)
        return NAND_RESULT_EXISTS;
    if (r != SDK_LOCATE_NEW)
        return r;
    // O_EXCL makes the creation fail if the name has appeared since locate looked, and hosterror
    // then answers NAND_RESULT_EXISTS instead of an existing file being taken over.
    int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return hosterror();
    int32_t result = fsync(fd) == 0 ? NAND_RESULT_OK : NAND_RESULT_UNKNOWN;
    close(fd);
    // The new name is an entry of the folder, which the fsync of the file itself need not put on
    // disk, so the folder is synced too.
    sdk_syncfolder(folderof(host));
    return result;
}

int32_t NANDOpen(const char *path, NANDFileInfo *info, uint8_t access)
{
    if (!info)
        return NAND_RESULT_INVALID;
    // Cleared first, so that after a failed open the record is refused by the other calls rather
    // than reaching a stale descriptor.
    info->magic = 0;
    if (access < NAND_ACCESS_READ || access > NAND_ACCESS_RW)
        return NAND_RESULT_ACCESS;
    std::string host;
    int32_t r = locate(path, &host);
    if (r == SDK_LOCATE_NEW)
        return NAND_RESULT_NOEXISTS;
    if (r != NAND_RESULT_OK)
        return r;
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return NAND_RESULT_ACCESS;
    int flags = access == NAND_ACCESS_READ    ? O_RDONLY
                : access == NAND_ACCESS_WRITE ? O_WRONLY
                                              : O_RDWR;
    int fd = open(host.c_str(), flags | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return hosterror();
    info->magic = k_openmagic;
    info->hostfile = fd;
    info->access = access;
    info->written = 0;
    g_nand.open.insert(fd);
    return NAND_RESULT_OK;
}

int32_t NANDClose(NANDFileInfo *info)
{
    if (!isopen(info))
        return NAND_RESULT_INVALID;
    int32_t result = NAND_RESULT_OK;
    // Only a file that was written to needs flushing. When that fails the descriptor is closed all
    // the same, so the caller must not close the record again.
    if (info->written && fsync(info->hostfile) != 0)
        result = NAND_RESULT_UNKNOWN;
    close(info->hostfile);
    g_nand.open.erase(info->hostfile);
    info->magic = 0;
    return result;
}

int32_t NANDGetLength(NANDFileInfo *info, uint32_t *length)
{
    if (!isopen(info) || !length)
        return NAND_RESULT_INVALID;
    struct stat st;
    if (fstat(info->hostfile, &st) != 0)
        return hosterror();
    *length = uint32_t(st.st_size);
    return NAND_RESULT_OK;
}

int32_t NANDRead(NANDFileInfo *info, void *buffer, uint32_t length)
{
    if (!isopen(info) || !buffer || !(info->access & NAND_ACCESS_READ))
        return NAND_RESULT_INVALID;
    // The count comes back as an int32_t whose negative values are errors, so one call moves at
    // most 0x7FFFFFFF bytes.
    if (length > 0x7FFFFFFF)
        length = 0x7FFFFFFF;
    uint32_t done = 0;
    while (done < length) {
        ssize_t n = read(info->hostfile, static_cast<uint8_t *>(buffer) + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return NAND_RESULT_ECC_CRIT;
        // End of file ends the loop, so a shorter count, or 0 at the end, is a normal answer and
        // not an error.
        if (n == 0)
            break;
        done += uint32_t(n);
    }
    return int32_t(done);
}

int32_t NANDWrite(NANDFileInfo *info, const void *buffer, uint32_t length)
{
    if (!isopen(info) || !buffer || !(info->access & NAND_ACCESS_WRITE))
        return NAND_RESULT_INVALID;
    if (length > 0x7FFFFFFF)
        length = 0x7FFFFFFF;
    // The fault is used up here even if it lies beyond this write's length; a call refused above
    // leaves it armed.
    fault_t fault = g_nand.fault;
    g_nand.fault = fault_t();
    // A fault after 10 bytes cuts a write of 100 to 10; one after 200 lets all 100 through, yet
    // its kill or negative result still applies below.
    uint32_t want = fault.armed && fault.after < length ? fault.after : length;
    uint32_t done = 0;
    while (done < want) {
        ssize_t n = write(info->hostfile, static_cast<const uint8_t *>(buffer) + done, want - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += uint32_t(n);
    }
    info->written = 1;
    if (fault.armed && fault.kill)
        raise(SIGKILL); // the power goes here: whatever reached the file stays as it is
    if (fault.armed && fault.result < 0)
        return fault.result;
    // Only a write that got nothing through answers an error; a partial one answers the bytes
    // written, so callers must compare the count with the length they asked for.
    return done == 0 && want > 0 ? hosterror() : int32_t(done);
}

int32_t NANDDelete(const char *path)
{
    std::string host;
    int32_t area;
    int32_t r = locate(path, &host, &area);
    if (r == SDK_LOCATE_NEW)
        return NAND_RESULT_NOEXISTS;
    if (r != NAND_RESULT_OK)
        return r;
    if (host == areahost(area))
        return NAND_RESULT_ACCESS; // the title's folders themselves stay
    struct stat st;
    if (lstat(host.c_str(), &st) != 0)
        return hosterror();
    // rmdir takes empty folders only; a filled one fails and hosterror turns that into
    // NAND_RESULT_NOTEMPTY.
    if ((S_ISDIR(st.st_mode) ? rmdir(host.c_str()) : unlink(host.c_str())) != 0)
        return hosterror();
    sdk_syncfolder(folderof(host));
    return NAND_RESULT_OK;
}

int32_t NANDMove(const char *path, const char *destdir)
{
    std::string source, folder;
    int32_t r = locate(path, &source);
    if (r == SDK_LOCATE_NEW)
        return NAND_RESULT_NOEXISTS;
    if (r != NAND_RESULT_OK)
        return r;
    // Only regular files are moved; a folder as source is refused. The destination names the
    // folder to move into, and the file keeps its last component.
    struct stat st;
    if (stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return NAND_RESULT_ACCESS;
    r = locate(destdir, &folder);
    if (r == SDK_LOCATE_NEW)
        return NAND_RESULT_NOEXISTS;
    if (r != NAND_RESULT_OK)
        return r;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return NAND_RESULT_NOEXISTS;
    // a file of that name in another letter case is the one replaced
    std::string target;
    std::string name = lastof(source);
    if (sdk_resolvepath(folder, "", name.c_str(), SDK_PATH_ANY, &target, nullptr) != SDK_PATH_OK)
        target = folder + "/" + name;
    if (target == source)
        return NAND_RESULT_OK;
    // A file in the way is replaced by the rename, but a folder of that name stops the move.
    if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return NAND_RESULT_EXISTS;
    if (rename(source.c_str(), target.c_str()) != 0)
        return hosterror();
    // A rename changes two folders, the one that gains the name and the one that loses it, so both
    // are synced.
    sdk_syncfolder(folderof(target));
    sdk_syncfolder(folderof(source));
    return NAND_RESULT_OK;
}

int32_t NANDCheck(uint32_t blocks, uint32_t inodes, uint32_t *answer)
{
    if (!answer)
        return NAND_RESULT_INVALID;
    std::string root = areahost(SDK_NAND_HOME);
    if (root.empty())
        return NAND_RESULT_UNKNOWN;
    int64_t usedblocks = 0, usedinodes = 0;
    usage(root, &usedblocks, &usedinodes);
    uint32_t a = 0;
    // Reaching the limit exactly still fits: with 2040 of 2048 blocks used, 8 more pass and 9 set
    // the bit. The home checks add what is in use, the system checks below compare the request
    // alone.
    if (usedblocks + blocks > g_nand.limits.homeblocks)
        a |= NAND_CHECK_HOME_NO_SPACE;
    if (usedinodes + inodes > g_nand.limits.homeinodes)
        a |= NAND_CHECK_HOME_NO_INODES;
    if (int64_t(blocks) > g_nand.limits.freeblocks)
        a |= NAND_CHECK_SYS_NO_SPACE;
    if (int64_t(inodes) > g_nand.limits.freeinodes)
        a |= NAND_CHECK_SYS_NO_INODES;
    *answer = a;
    // A lack of space is no error of the call: the result is still NAND_RESULT_OK, and the caller
    // must look at the answer's bits, where 0 means that everything fits.
    return NAND_RESULT_OK;
}

void NANDInitBanner(NANDBanner *banner, uint32_t flag, const char16_t *title,
                    const char16_t *subtitle)
{
    if (!banner)
        return;
    uint8_t *h = banner->header;
    // Has to come before the texts, which rely on the zeros for their ends and for the unused
    // bytes.
    memset(h, 0, NAND_BANNER_HEADER_SIZE);
    memcpy(h, "ZBNR", 4);
    putbe(h + 4, flag, 4);
    puttext(h + 0x20, title);
    puttext(h + 0x60, subtitle);
}

void sdk_setnandlimits(int32_t homeblocks, int32_t homeinodes, int32_t freeblocks,
                       int32_t freeinodes)
{
    g_nand.limits.homeblocks = homeblocks;
    g_nand.limits.homeinodes = homeinodes;
    g_nand.limits.freeblocks = freeblocks;
    g_nand.limits.freeinodes = freeinodes;
}

void sdk_setnandwritefault(int32_t after, int32_t result)
{
    g_nand.fault = fault_t();
    g_nand.fault.armed = true;
    // A negative count becomes 0, so nothing of the next write reaches the file. A result of 0 or
    // more is not handed out; the write then answers its short count.
    g_nand.fault.after = after < 0 ? 0 : uint32_t(after);
    g_nand.fault.result = result;
}

void sdk_setnandwritekill(int32_t after)
{
    sdk_setnandwritefault(after, 0);
    // Set after the call above, because that call replaces the whole fault and would clear it.
    g_nand.fault.kill = true;
}

void sdk_nand_reset()
{
    for (int fd : g_nand.open)
        close(fd);
    // A fresh record brings back the default limits and the top directory and drops a fault still
    // armed.
    g_nand = nand_t();
}
