// Disc of the stand-in: files of the disc folder opened read-only, reads queued by
// priority and completed at the next poll, directory listings, the current
// directory and a drive status that tests can set. The user folder covers the disc:
// directories list the entries of both, and the current directory may be a
// directory of either.
#include "platform/sdk/dvd.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_host.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr uint32_t k_openmagic = 0x44564446; // "DVDF"

// A queued read. It refers to the caller's own file record and buffer, so both must stay in place
// until the read completes or DVDClose removes it.
struct request_t {
    DVDFileInfo *file;
    void *buffer;
    int32_t length;
    int32_t offset;
    DVDCallback callback;
    int32_t priority;
    // Order of arrival: it breaks ties between equal priorities and tells a poll which requests
    // came after it began.
    uint64_t seq;
};

struct entry_t {
    std::string name;
    int32_t isdir;
};

struct dvd_t {
    std::vector<request_t> queue;
    uint64_t seq = 0;
    bool polling = false;
    // Descriptors opened by DVDOpen and not yet closed, so that a reset can close them without
    // knowing the callers' records.
    std::set<int> openfiles;
    std::string cwd; // canonical, root-relative, "" for the root
    // Directory listings by the number a DVDDir keeps in snapshot; numbers start at 1 because 0
    // means no listing.
    std::map<uint32_t, std::vector<entry_t>> dirs;
    int32_t status = DVD_STATE_END;
    int32_t statuspolls = 0;
    bool toldnodisc = false;
    // never reused, not even across a reset, so that a stale directory record
    // cannot name a new listing
    uint32_t nextdir = 1;
};

dvd_t g_dvd;

bool isopen(const DVDFileInfo *file)
{
    return file && file->magic == k_openmagic;
}

// Resolves a name against the disc folder and the current directory, and reports refusals in the
// calling function's name. Without a disc folder it answers SDK_PATH_MISSING and prints the hint
// only once until the next reset, so repeated opens do not flood the log.
int32_t resolve(const char *name, int32_t want, std::string *host, std::string *canon,
                const char *function)
{
    const std::string &root = sdk_settings().discroot;
    if (root.empty()) {
        if (!g_dvd.toldnodisc)
            OSReport("%s: no disc folder is set (--disc or ZO_DISC)\n", function);
        g_dvd.toldnodisc = true;
        return SDK_PATH_MISSING;
    }
    int32_t r = sdk_resolvepath(root, g_dvd.cwd, name, want, host, canon);
    if (r == SDK_PATH_REFUSED)
        OSReport("%s: \"%s\" leads out of the disc; refused\n", function, name ? name : "(null)");
    return r;
}

// Reads length bytes at offset; what lies past the end of the file reads as zero.
int32_t readat(const DVDFileInfo *file, void *buffer, int32_t length, int32_t offset)
{
    uint8_t *out = static_cast<uint8_t *>(buffer);
    // The part of the request the file can supply. For a 100-byte file, offset 96 and length 32
    // give have 4, and the other 28 bytes are zeroed below; an offset equal to the file length
    // gives 0.
    int32_t have = offset < file->length ? std::min(length, file->length - offset) : 0;
    int32_t done = 0;
    while (done < have) {
        // pread takes its own offset and leaves the descriptor's position alone, so reads of one
        // file do not depend on each other's order. It may return fewer bytes than asked, hence
        // the loop.
        ssize_t n = pread(file->hostfile, out + done, size_t(have - done), off_t(offset) + done);
        if (n < 0 && errno == EINTR)
            continue;
        // An end of file here means the host file became shorter than the length recorded at open;
        // that fails instead of being padded with zeros.
        if (n <= 0)
            return DVD_RESULT_FATAL_ERROR;
        done += int32_t(n);
    }
    memset(out + have, 0, size_t(length - have));
    return length;
}

// Shared gate of the queued and the waiting read. The masks test for multiples: 31 for the 32-byte
// buffer address and length, 3 for the offset. An offset exactly at the end of the file passes and
// reads as all zeros.
bool validread(const DVDFileInfo *file, const void *buffer, int32_t length, int32_t offset,
               const char *function)
{
    if (!isopen(file)) {
        OSReport("%s: the file is not open\n", function);
        return false;
    }
    if (!buffer || (reinterpret_cast<uintptr_t>(buffer) & 31) || length <= 0 || (length & 31) ||
        offset < 0 || (offset & 3) || offset > file->length) {
        OSReport("%s: bad request (buffer %p, length %d, offset %d, file length %d)\n", function,
                 buffer, length, offset, file->length);
        return false;
    }
    return true;
}

} // namespace

void DVDInit() {}

int32_t DVDOpen(const char *name, DVDFileInfo *file)
{
    if (!file)
        return 0;
    // Cleared before anything can fail, so an unsuccessful open leaves a record that the other
    // calls treat as closed.
    file->magic = 0;
    std::string host;
    if (resolve(name, SDK_PATH_FILE, &host, nullptr, "DVDOpen") != SDK_PATH_OK)
        return 0;
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat st;
    // Checks the descriptor instead of the path, so the answer concerns the file actually opened.
    // The size limit exists because length is a signed 32-bit field.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFFF) {
        OSReport("DVDOpen: \"%s\" is not a readable disc file\n", name);
        close(fd);
        return 0;
    }
    g_dvd.openfiles.insert(fd);
    file->magic = k_openmagic;
    file->length = int32_t(st.st_size);
    file->hostfile = fd;
    file->pending = 0;
    return 1;
}

int32_t DVDClose(DVDFileInfo *file)
{
    if (!isopen(file))
        return 0;
    // Queued reads go before the descriptor is closed, or a later poll would read through a closed
    // descriptor into a buffer the caller may have released. Their callbacks never run.
    g_dvd.queue.erase(std::remove_if(g_dvd.queue.begin(), g_dvd.queue.end(),
                                     [&](const request_t &r) { return r.file == file; }),
                      g_dvd.queue.end());
    g_dvd.openfiles.erase(file->hostfile);
    close(file->hostfile);
    file->magic = 0;
    file->pending = 0;
    file->hostfile = -1;
    return 1;
}

int32_t DVDReadAsyncPrio(DVDFileInfo *file, void *buffer, int32_t length, int32_t offset,
                         DVDCallback callback, int32_t priority)
{
    if (!validread(file, buffer, length, offset, "DVDReadAsyncPrio"))
        return 0;
    // Only records the request; the file is read by sdk_dvd_poll. The increasing seq keeps reads
    // of equal priority in the order they were queued.
    g_dvd.queue.push_back({file, buffer, length, offset, callback, priority, g_dvd.seq++});
    file->pending++;
    return 1;
}

// Reads at once and bypasses the queue: the priority is ignored, and reads already queued neither
// complete first nor change.
int32_t DVDReadPrio(DVDFileInfo *file, void *buffer, int32_t length, int32_t offset, int32_t)
{
    if (!validread(file, buffer, length, offset, "DVDReadPrio"))
        return DVD_RESULT_FATAL_ERROR;
    return readat(file, buffer, length, offset);
}

// Takes the whole listing at open time, so later changes to the host folders do not show while the
// directory is being read.
int32_t DVDOpenDir(const char *name, DVDDir *dir)
{
    if (!dir)
        return 0;
    // Releases the listing the record held before. The record's snapshot is read here, so it must
    // already hold 0 or the number of an earlier listing.
    DVDCloseDir(dir);
    if (!name)
        name = "";
    std::vector<std::pair<std::string, int32_t>> user;
    bool inuser = sdk_listuserdirectory(name, &user) != 0;
    std::string host, canon;
    const std::string &root = sdk_settings().discroot;
    bool ondisc = false;
    // resolve reports a missing disc folder or a refused name, so it is used only when the user
    // folder has no such directory. When the user folder has answered, the disc is tried without
    // messages.
    if (!inuser)
        ondisc = resolve(name, SDK_PATH_DIR, &host, &canon, "DVDOpenDir") == SDK_PATH_OK;
    else if (!root.empty())
        ondisc = sdk_resolvepath(root, g_dvd.cwd, name, SDK_PATH_DIR, &host, &canon) == SDK_PATH_OK;
    if (!inuser && !ondisc)
        return 0;
    // a name in both lists once, as the user folder's entry (reads look there first)
    std::map<std::string, int32_t> entries(user.begin(), user.end());
    if (ondisc) {
        if (DIR *d = opendir(host.c_str())) {
            while (dirent *e = readdir(d)) {
                if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..") || entries.count(e->d_name))
                    continue;
                // entries go through the same checks as an open: links out are not listed
                std::string full = "/" + canon + (canon.empty() ? "" : "/") + e->d_name;
                std::string target;
                if (sdk_resolvepath(root, "", full.c_str(), SDK_PATH_ANY, &target, nullptr) !=
                    SDK_PATH_OK)
                    continue;
                struct stat st;
                if (stat(target.c_str(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
                    continue;
                // Only folders and regular files get this far; the stat above looked at the
                // resolved target, while the entry keeps the name found in the folder.
                entries[e->d_name] = S_ISDIR(st.st_mode) ? 1 : 0;
            }
            closedir(d);
        }
    }
    std::vector<entry_t> list;
    for (const auto &e : entries) // in byte order
        list.push_back({e.first, e.second});
    dir->snapshot = g_dvd.nextdir++;
    dir->next = 0;
    g_dvd.dirs[dir->snapshot] = std::move(list);
    return 1;
}

int32_t DVDReadDir(DVDDir *dir, DVDDirEntry *entry)
{
    if (!dir || !entry)
        return 0;
    // A closed or stale record finds no listing and reads as the end of the directory.
    auto it = g_dvd.dirs.find(dir->snapshot);
    if (it == g_dvd.dirs.end() || dir->next >= it->second.size())
        return 0;
    const entry_t &e = it->second[dir->next];
    // entrynum is the entry's position in this listing, counted from 0, taken before next moves
    // on.
    entry->entrynum = dir->next++;
    entry->isdir = e.isdir;
    entry->name = e.name.c_str();
    return 1;
}

int32_t DVDCloseDir(DVDDir *dir)
{
    if (!dir)
        return 0;
    g_dvd.dirs.erase(dir->snapshot);
    dir->snapshot = 0;
    dir->next = 0;
    return 1;
}

int32_t DVDChangeDir(const char *name)
{
    const sdk_tsettings &s = sdk_settings();
    // With neither folder set, resolve is called for its message; its answer then makes the change
    // fail.
    if (s.discroot.empty() && s.userroot.empty())
        return resolve(name, SDK_PATH_DIR, nullptr, nullptr, "DVDChangeDir") == SDK_PATH_OK;
    // a directory of the disc, else one of the user folder
    std::string canon;
    // Both start as missing, so a folder that is not set counts as one without the directory. The
    // user folder is tried only after the disc fails, which leaves canon holding the path of the
    // lookup that succeeded.
    int32_t disc = SDK_PATH_MISSING, user = SDK_PATH_MISSING;
    if (!s.discroot.empty())
        disc = sdk_resolvepath(s.discroot, g_dvd.cwd, name, SDK_PATH_DIR, nullptr, &canon);
    if (disc != SDK_PATH_OK && !s.userroot.empty())
        user = sdk_resolvepath(s.userroot, g_dvd.cwd, name, SDK_PATH_DIR, nullptr, &canon);
    if (disc != SDK_PATH_OK && user != SDK_PATH_OK) {
        if (disc == SDK_PATH_REFUSED || user == SDK_PATH_REFUSED)
            OSReport("DVDChangeDir: \"%s\" leads out of the disc; refused\n",
                     name ? name : "(null)");
        return 0;
    }
    g_dvd.cwd = canon;
    return 1;
}

int32_t DVDGetCurrentDir(char *out, uint32_t size)
{
    std::string dir = "/" + g_dvd.cwd;
    // The size must also cover the terminating zero: "/a" needs 3 bytes. On failure out is not
    // written.
    if (!out || size <= dir.size())
        return 0;
    memcpy(out, dir.c_str(), dir.size() + 1);
    return 1;
}

int32_t DVDGetDriveStatus()
{
    sdk_poll();
    if (g_dvd.status == DVD_STATE_END)
        return DVD_STATE_END;
    int32_t status = g_dvd.status;
    // A status set for 2 polls is answered twice and then becomes ready. A negative count is never
    // decremented, so that status lasts until it is set again or the disc is reset.
    if (g_dvd.statuspolls > 0 && --g_dvd.statuspolls == 0)
        g_dvd.status = DVD_STATE_END;
    return status;
}

void sdk_setdrivestatus(int32_t status, int32_t polls)
{
    g_dvd.status = polls == 0 ? DVD_STATE_END : status;
    g_dvd.statuspolls = polls;
}

const std::string &sdk_dvd_currentdir()
{
    return g_dvd.cwd;
}

// Completes the reads that were queued when it began, lowest priority value first. The polling
// flag makes a nested call return at once, so a callback that makes a polling call does not start
// another round inside this one.
void sdk_dvd_poll()
{
    if (g_dvd.polling)
        return;
    g_dvd.polling = true;
    // requests queued by the callbacks themselves wait for the next poll
    uint64_t limit = g_dvd.seq;
    for (;;) {
        auto best = g_dvd.queue.end();
        // Searches the queue afresh for each request, because a callback may have queued reads or
        // closed a file meanwhile. With priorities 2, 0, 2 in order of arrival, the second is
        // served first, then the first, then the third.
        for (auto it = g_dvd.queue.begin(); it != g_dvd.queue.end(); ++it) {
            if (it->seq < limit && (best == g_dvd.queue.end() || it->priority < best->priority ||
                                    (it->priority == best->priority && it->seq < best->seq)))
                best = it;
        }
        if (best == g_dvd.queue.end())
            break;
        // Copied and removed before the callback runs, since a callback that changes the queue
        // would invalidate the iterator.
        request_t r = *best;
        g_dvd.queue.erase(best);
        int32_t result = readat(r.file, r.buffer, r.length, r.offset);
        // Lowered before the callback, which therefore sees a count without this read. The record
        // is not touched after the callback, so the callback may close the file.
        r.file->pending--;
        if (r.callback)
            r.callback(result, r.file);
    }
    g_dvd.polling = false;
}

// Drops queued reads without running their callbacks, closes the host files, and forgets the
// current directory, the listings and the drive status.
void sdk_dvd_reset()
{
    for (int fd : g_dvd.openfiles)
        close(fd);
    uint32_t nextdir = g_dvd.nextdir;
    g_dvd = dvd_t();
    g_dvd.nextdir = nextdir;
}
