// Sweeps the game's disc folder after the build's steps have written it: every file no
// step's list names is removed, and every folder left empty, so that a file a step no
// longer makes (a renamed level, a picture no longer drawn) is not read by the game from
// a reused build folder.
//
// zo_discsweep --disc=DIR [--stamp=FILE] [--depfile=FILE] LIST...
// Each LIST names files of DIR relative to it, one a line (the steps' stamps and the list
// of the outputs the build knows). Nothing outside DIR is touched: links are removed as
// links, never followed. A list that cannot be read, or lists that name no file at all,
// stop the run before anything is removed. When something was removed, one line says
// what. The stamp is written after the sweep; the depfile names every folder left in DIR,
// so that the build runs the sweep again when a file appears in one of them.
// Exit codes: 0 done, 1 usage, 2 a list cannot be read or names nothing, 3 DIR is not a
// folder, 4 a file or folder could not be removed, 5 the stamp or depfile not written.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

static const char program[] = "zo_discsweep";

namespace
{

// A path as it stands in a list and as the sweep compares it: relative, "/" separated,
// without "." steps.
std::string key(const fs::path &relative)
{
    return relative.lexically_normal().generic_string();
}

bool readlist(const std::string &list, std::unordered_set<std::string> *names)
{
    std::ifstream in(list, std::ios::binary);
    if (!in) {
        fprintf(stderr, "%s: %s: cannot be read; nothing removed\n", program, list.c_str());
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            names->insert(key(line));
    }
    if (in.bad()) {
        fprintf(stderr, "%s: %s: cannot be read; nothing removed\n", program, list.c_str());
        return false;
    }
    return true;
}

// A path written into a depfile: spaces, '#' and '$' escaped as the build tool reads them.
std::string depname(const std::string &path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#')
            out += '\\';
        else if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

bool writefile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!(out << text) || !out.flush()) {
        fprintf(stderr, "%s: %s: not written\n", program, path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::string disc, stamp, depfile;
    std::vector<std::string> lists;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a.rfind("--disc=", 0) == 0)
            disc = a.substr(7);
        else if (a.rfind("--stamp=", 0) == 0)
            stamp = a.substr(8);
        else if (a.rfind("--depfile=", 0) == 0)
            depfile = a.substr(10);
        else if (!a.empty() && a[0] != '-')
            lists.push_back(a);
        else {
            fprintf(stderr, "%s: unknown option %s\n", program, a.c_str());
            return 1;
        }
    }
    if (disc.empty() || lists.empty()) {
        fprintf(stderr, "usage: %s --disc=DIR [--stamp=FILE] [--depfile=FILE] LIST...\n", program);
        return 1;
    }

    std::unordered_set<std::string> keep;
    for (const std::string &list : lists)
        if (!readlist(list, &keep))
            return 2;
    if (keep.empty()) {
        fprintf(stderr, "%s: the lists name no file; nothing removed\n", program);
        return 2;
    }
    std::error_code error;
    const fs::path root = fs::absolute(disc, error).lexically_normal();
    if (error || !fs::is_directory(fs::symlink_status(root, error))) {
        fprintf(stderr, "%s: %s: not a folder\n", program, disc.c_str());
        return 3;
    }

    // What no list names, the folders' contents before the folders themselves.
    std::vector<fs::path> files, folders;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        if (error)
            break;
        if (fs::is_directory(status))
            folders.push_back(it->path());
        else if (!keep.count(key(it->path().lexically_relative(root))))
            files.push_back(it->path());
    }
    if (error) {
        fprintf(stderr, "%s: %s: %s; nothing removed\n", program, disc.c_str(),
                error.message().c_str());
        return 3;
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> removed;
    int status = 0;
    for (const fs::path &file : files) {
        if (fs::remove(file, error) && !error)
            removed.push_back(key(file.lexically_relative(root)));
        else {
            fprintf(stderr, "%s: %s: not removed: %s\n", program, file.c_str(),
                    error.message().c_str());
            status = 4;
        }
    }
    // deepest first, so that a folder holding only empty folders goes too
    std::sort(folders.begin(), folders.end(), std::greater<fs::path>());
    size_t emptied = 0;
    std::vector<fs::path> left{root};
    for (const fs::path &folder : folders) {
        if (fs::is_empty(folder, error) && !error && fs::remove(folder, error) && !error)
            emptied++;
        else
            left.push_back(folder);
        error.clear();
    }

    if (!removed.empty() || emptied > 0) {
        std::string line;
        if (!removed.empty()) {
            line = "Removed " + std::to_string(removed.size()) +
                   (removed.size() == 1 ? " file" : " files") + " no step makes from " +
                   root.string() + ":";
            const size_t shown = std::min<size_t>(removed.size(), 8);
            for (size_t i = 0; i < shown; i++)
                line += (i ? ", " : " ") + removed[i];
            if (shown < removed.size())
                line += " and " + std::to_string(removed.size() - shown) + " more";
            if (emptied > 0)
                line += "; ";
        } else {
            line = "Removed ";
        }
        if (emptied > 0)
            line += std::to_string(emptied) + (emptied == 1 ? " empty folder" : " empty folders") +
                    (removed.empty() ? " from " + root.string() : "");
        printf("%s\n", line.c_str());
    }
    if (status != 0)
        return status;

    if (!depfile.empty()) {
        std::sort(left.begin(), left.end());
        std::string text = depname(stamp.empty() ? depfile : stamp) + ":";
        for (const fs::path &folder : left)
            text += " \\\n  " + depname(folder.string());
        if (!writefile(depfile, text + "\n"))
            return 5;
    }
    if (!stamp.empty() && !writefile(stamp, "swept\n"))
        return 5;
    return 0;
}
