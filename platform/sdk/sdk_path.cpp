// Resolution of names inside a host folder: letters compared without regard to
// case, ".." kept inside the folder, links followed only while they stay inside.
#include "platform/sdk/sdk_host.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// Turns an existing path into its absolute form with every link resolved. When the path is missing
// or unreadable it answers false and *out keeps its old value.
bool realpathof(const std::string &path, std::string *out)
{
    // With a null buffer realpath allocates the result, so it has to be freed after the copy.
    char *r = realpath(path.c_str(), nullptr);
    if (!r)
        return false;
    *out = r;
    free(r);
    return true;
}

// Compares text only, so both paths must already have come through realpathof. The '/' test after
// the prefix keeps "/data/user2" from counting as inside "/data/user".
bool inside(const std::string &path, const std::string &root)
{
    if (path == root)
        return true;
    // The general test fails for this root: in "/etc" the character after the prefix "/" is 'e',
    // not '/'.
    if (root == "/")
        return true;
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

// The entry of folder `dir` named `name`: the exact name when present, else the
// first entry (in byte order) equal without regard to ASCII case.
bool findentry(const std::string &dir, const std::string &name, std::string *found)
{
    struct stat st;
    // lstat does not follow links, so a link is found under its own name even when its target is
    // gone; the caller judges the target.
    if (lstat((dir + "/" + name).c_str(), &st) == 0) {
        *found = name;
        return true;
    }
    DIR *d = opendir(dir.c_str());
    if (!d)
        return false;
    bool any = false;
    while (dirent *e = readdir(d)) {
        // readdir gives entries in no fixed order, so the smallest name is kept to make the choice
        // repeatable: of "Readme" and "README", a request for "readme" finds "README".
        if (strcasecmp(e->d_name, name.c_str()) == 0 &&
            (!any || strcmp(e->d_name, found->c_str()) < 0)) {
            *found = e->d_name;
            any = true;
        }
    }
    closedir(d);
    return any;
}

} // namespace

int32_t sdk_resolvepath(const std::string &root, const std::string &current, const char *name,
                        int32_t want, std::string *hostpath, std::string *canonical)
{
    if (!name || strlen(name) > PATH_MAX)
        return SDK_PATH_REFUSED;
    std::string realroot;
    if (root.empty() || !realpathof(root, &realroot))
        return SDK_PATH_MISSING;

    // components after lexical handling of ".", ".." and the leading '/'
    std::vector<std::string> parts;
    // Appends to the shared list, so running it on current and then on name joins the two. With
    // current "a", the name "../b" leaves just "b", while "../../b" meets an empty list and is
    // refused.
    auto split = [&](const char *s) -> bool {
        while (*s) {
            const char *e = strchr(s, '/');
            size_t n = e ? size_t(e - s) : strlen(s);
            std::string part(s, n);
            if (part == "..") {
                if (parts.empty())
                    return false;
                parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            s += n;
            if (*s == '/')
                s++;
        }
        return true;
    };
    if (name[0] != '/' && !split(current.c_str()))
        return SDK_PATH_REFUSED;
    if (!split(name))
        return SDK_PATH_REFUSED;

    std::string path = realroot, canon;
    for (size_t i = 0; i < parts.size(); i++) {
        std::string entry;
        if (!findentry(path, parts[i], &entry))
            return SDK_PATH_MISSING;
        std::string candidate = path + "/" + entry;
        struct stat st;
        if (lstat(candidate.c_str(), &st) != 0)
            return SDK_PATH_MISSING;
        // Only the last link of the walk so far needs this check, as path itself is already
        // resolved. Both sides are real paths here, so a chain of links is judged by where it
        // finally ends.
        if (S_ISLNK(st.st_mode)) {
            std::string target;
            if (!realpathof(candidate, &target))
                return SDK_PATH_MISSING;
            if (!inside(target, realroot))
                return SDK_PATH_REFUSED;
            candidate = target;
            if (stat(candidate.c_str(), &st) != 0)
                return SDK_PATH_MISSING;
        }
        if (i + 1 < parts.size() && !S_ISDIR(st.st_mode))
            return SDK_PATH_MISSING;
        path = candidate;
        // Built from the spelling on the host and from a link's own name, not its target:
        // "DATA/Map.BIN" may give "data/map.bin". It stays empty for the root itself.
        canon += (canon.empty() ? "" : "/") + entry;
    }

    // A name such as "/" or "." leaves no components, so the loop never ran and the root has not
    // been checked yet.
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return SDK_PATH_MISSING;
    if ((want == SDK_PATH_FILE && !S_ISREG(st.st_mode)) ||
        (want == SDK_PATH_DIR && !S_ISDIR(st.st_mode)))
        return SDK_PATH_MISSING;
    if (hostpath)
        *hostpath = path;
    if (canonical)
        *canonical = canon;
    return SDK_PATH_OK;
}

int32_t sdk_locatepath(const std::string &root, const std::string &current, const char *name,
                       std::string *hostpath)
{
    // A null name comes back as refused and returns here, so the string built from name below
    // never receives null.
    int32_t r = sdk_resolvepath(root, current, name, SDK_PATH_ANY, hostpath, nullptr);
    if (r != SDK_PATH_MISSING)
        return r;
    // the last component, after trailing slashes; it must be a real name to make
    std::string n(name);
    while (!n.empty() && n.back() == '/')
        n.pop_back();
    // "save/slot1/" has become "save/slot1", which splits into folder "save/" and last "slot1".
    // The new name keeps the caller's spelling, while its folder is matched without regard to
    // case.
    size_t slash = n.rfind('/');
    std::string folder = slash == std::string::npos ? "" : n.substr(0, slash + 1);
    std::string last = slash == std::string::npos ? n : n.substr(slash + 1);
    if (last.empty() || last == "." || last == "..")
        return SDK_PATH_REFUSED;
    std::string parent;
    // a name without a folder is made in the current directory ("/x" keeps its "/")
    r = sdk_resolvepath(root, current, folder.empty() ? "." : folder.c_str(), SDK_PATH_DIR, &parent,
                        nullptr);
    if (r != SDK_PATH_OK)
        return r;
    *hostpath = parent + "/" + last;
    return SDK_LOCATE_NEW;
}

// Flushes the folder's own entries, which a file's fsync need not cover, so that a rename,
// creation or removal in it outlasts a crash. This is best effort: failures are not reported.
void sdk_syncfolder(const std::string &hostpath)
{
    int fd = open(hostpath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}
