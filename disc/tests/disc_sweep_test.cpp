// The sweep of the game's disc folder: on a small folder it keeps the listed files,
// removes the others and the folders left empty, says what it removed in one line, and
// touches nothing outside the folder; a missing or empty list stops it before anything
// goes. The built disc folder holds exactly the files the steps' lists name, and every
// painter, run again into an empty folder, lists exactly the files it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "disc/tests/disc_run.h"
#include "tests/support/zo_testsupport.h"

namespace fs = std::filesystem;

namespace
{

// Every file (and link) under a folder, by its path relative to it with "/" between
// folders; with folders, every folder too, ending in "/".
std::set<std::string> tree(const std::string &root, bool folders = false)
{
    std::set<std::string> names;
    if (fs::exists(root))
        for (const auto &e : fs::recursive_directory_iterator(root)) {
            const std::string name = fs::relative(e.path(), root).generic_string();
            if (!e.is_symlink() && e.is_directory()) {
                if (folders)
                    names.insert(name + "/");
            } else {
                names.insert(name);
            }
        }
    return names;
}

std::set<std::string> readlist(const std::string &path)
{
    std::set<std::string> names;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            names.insert(line);
    return names;
}

std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// A disc folder beside a file and a folder outside it, with a list.
struct SweepFixture {
    zotest::TempDir root{"zo_discsweep"};
    std::string disc = root.file("disc");
    std::string list = root.file("made.list");

    SweepFixture()
    {
        for (const char *name : {"bitmaps/kept.kvx", "bitmaps/old.kvx", "levels/Old/old.scn",
                                 "levels/Old/deeper/old.wld", "levels/new.scn", "top.cfg"})
            zotest::writeFile(disc + "/" + name, std::string("bytes of ") + name);
        fs::create_directories(disc + "/empty/emptier");
        zotest::writeFile(root.file("outside/keep.txt"), "outside");
        zotest::writeFile(root.file("beside.txt"), "beside");
        // links out of the folder are removed as links, their targets left alone
        fs::create_directory_symlink(root.file("outside"), disc + "/levels/outlink");
        fs::create_symlink(root.file("beside.txt"), disc + "/bitmaps/beside.kvx");
        zotest::writeFile(list, "bitmaps/kept.kvx\nlevels/./new.scn\r\ntop.cfg\n\n"
                                "../beside.txt\n");
    }

    disc_toolrun sweep(const std::string &lists) const
    {
        return disc_runtool(std::string("'") + ZO_TEST_DISCSWEEP + "' --disc='" + disc +
                            "' --stamp='" + root.file("sweep.stamp") + "' --depfile='" +
                            root.file("sweep.d") + "' " + lists);
    }
};

} // namespace

TEST(DiscSweep, KeepsListedFilesAndRemovesTheRestWithEmptiedFolders)
{
    SweepFixture f;
    const disc_toolrun run = f.sweep("'" + f.list + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(tree(f.disc, true), (std::set<std::string>{"bitmaps/", "bitmaps/kept.kvx", "levels/",
                                                         "levels/new.scn", "top.cfg"}));
    EXPECT_EQ(zotest::readFile(f.disc + "/bitmaps/kept.kvx").size(),
              std::string("bytes of bitmaps/kept.kvx").size());
    // one line naming what went; the files listed outside the folder are not the sweep's
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find("Removed 5 files"), std::string::npos) << run.output;
    for (const char *gone : {"bitmaps/old.kvx", "bitmaps/beside.kvx", "levels/Old/old.scn",
                             "levels/Old/deeper/old.wld", "levels/outlink"})
        EXPECT_NE(run.output.find(gone), std::string::npos) << gone << "\n" << run.output;
    EXPECT_NE(run.output.find("4 empty folders"), std::string::npos) << run.output;
    EXPECT_EQ(tree(f.root.file("outside")), std::set<std::string>{"keep.txt"});
    EXPECT_TRUE(zotest::fileExists(f.root.file("beside.txt")));

    // the depfile names the folders left, so a file appearing in one runs the sweep again
    std::ifstream in(f.root.file("sweep.d"));
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        if (word != "\\")
            words.push_back(word);
    EXPECT_EQ(words, (std::vector<std::string>{f.root.file("sweep.stamp") + ":", f.disc,
                                               f.disc + "/bitmaps", f.disc + "/levels"}));
    EXPECT_TRUE(zotest::fileExists(f.root.file("sweep.stamp")));

    // a second run finds nothing to do and says nothing
    const disc_toolrun again = f.sweep("'" + f.list + "'");
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output, "");
}

TEST(DiscSweep, KeepsWhatAnyOfSeveralListsNames)
{
    SweepFixture f;
    zotest::writeFile(f.root.file("second.list"), "bitmaps/old.kvx\nlevels/Old/deeper/old.wld\n");
    const disc_toolrun run = f.sweep("'" + f.list + "' '" + f.root.file("second.list") + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(tree(f.disc),
              (std::set<std::string>{"bitmaps/kept.kvx", "bitmaps/old.kvx",
                                     "levels/Old/deeper/old.wld", "levels/new.scn", "top.cfg"}));
}

TEST(DiscSweep, RefusesToRunWithoutItsListsAndRemovesNothing)
{
    struct Case {
        const char *what;
        std::string lists; // after the fixture's paths are filled in
        int status;
    };
    SweepFixture f;
    zotest::writeFile(f.root.file("empty.list"), "\n\n");
    const std::vector<Case> cases = {
        {"a missing list among good ones", "'" + f.list + "' '" + f.root.file("gone.list") + "'",
         2},
        {"lists naming no file", "'" + f.root.file("empty.list") + "'", 2},
        {"no list at all", "", 1},
    };
    const std::set<std::string> before = tree(f.disc, true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const disc_toolrun run = f.sweep(c.lists);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output, "");
        EXPECT_EQ(tree(f.disc, true), before);
        EXPECT_FALSE(zotest::fileExists(f.root.file("sweep.stamp")));
    }
    // a disc folder that is not there, or is a file, is an error too
    for (const std::string &disc : {f.root.file("nowhere"), f.root.file("beside.txt")}) {
        const disc_toolrun run = disc_runtool(std::string("'") + ZO_TEST_DISCSWEEP + "' --disc='" +
                                              disc + "' '" + f.list + "'");
        EXPECT_EQ(run.status, 3) << disc << "\n" << run.output;
    }
    EXPECT_TRUE(zotest::fileExists(f.root.file("beside.txt")));
}

// The built disc folder against the lists the sweep read: every file is named, every
// named file is there, no two steps name one file.
TEST(DiscSweep, BuiltFolderHoldsExactlyTheListedFiles)
{
    std::set<std::string> listed;
    size_t entries = 0;
    for (const std::string &list : split(ZO_TEST_DISCLISTS, '|')) {
        SCOPED_TRACE(list);
        ASSERT_TRUE(zotest::fileExists(list));
        const std::set<std::string> names = readlist(list);
        EXPECT_FALSE(names.empty());
        entries += names.size();
        listed.insert(names.begin(), names.end());
    }
    EXPECT_EQ(entries, listed.size()) << "a file is named by two steps";
    const std::set<std::string> built = tree(ZO_TEST_GAMEDISC);
    std::vector<std::string> unlisted, missing;
    std::set_difference(built.begin(), built.end(), listed.begin(), listed.end(),
                        std::back_inserter(unlisted));
    std::set_difference(listed.begin(), listed.end(), built.begin(), built.end(),
                        std::back_inserter(missing));
    EXPECT_EQ(unlisted, std::vector<std::string>{}) << "files no step makes";
    EXPECT_EQ(missing, std::vector<std::string>{}) << "files a step lists and did not make";
    // the folders the game reads from are all there
    for (const char *name :
         {"bitmaps/FontGeneral.kvx", "textures/FontGeneral.txc", "levels/garden/garden_wii.wld",
          "sounds_wii/MUS_G_SUMMER.snd", "config/keyboard/keylist_FR.txt"})
        EXPECT_TRUE(listed.count(name)) << name;
}

// Each painter run alone into an empty disc folder: the list it writes names exactly the
// files it wrote, and is the list the build's run gave (which left unchanged files alone).
TEST(DiscSweep, EveryPainterListsExactlyTheFilesItWrites)
{
    std::ifstream runs(ZO_TEST_PAINTERRUNS);
    ASSERT_TRUE(runs) << ZO_TEST_PAINTERRUNS;
    int painters = 0;
    for (std::string line; std::getline(runs, line);) {
        const std::vector<std::string> words = split(line, '\t');
        ASSERT_GE(words.size(), 2u) << line;
        SCOPED_TRACE(words[0]);
        painters++;
        zotest::TempDir work("zo_painterrun");
        std::string command = "'" + words[0] + "' --work='" + work.file("work") + "' --disc='" +
                              work.file("disc") + "' --stamp='" + work.file("stamp") + "'";
        for (size_t i = 2; i < words.size(); i++)
            command += " '" + words[i] + "'";
        const disc_toolrun run = disc_runtool(command);
        ASSERT_EQ(run.status, 0) << run.output;
        const std::set<std::string> list = readlist(work.file("stamp"));
        EXPECT_FALSE(list.empty());
        EXPECT_EQ(list, tree(work.file("disc")));
        EXPECT_EQ(list, readlist(words[1])) << "the build's list";
    }
    EXPECT_GE(painters, 10);
}
