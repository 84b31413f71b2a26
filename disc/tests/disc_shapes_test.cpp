// The shape scripts run as the build runs them: each one, run alone into an empty
// folder, writes exactly the names it lists and the same bytes as the build's disc
// folder holds; no two scripts write one name; a run without an output folder, or into
// the sources' disc folder, writes nothing and ends with the usage status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "disc/tests/disc_run.h"
#include "tests/support/zo_testsupport.h"

namespace fs = std::filesystem;

namespace
{

std::vector<std::string> scripts()
{
    std::vector<std::string> list;
    std::stringstream in(ZO_TEST_SHAPESCRIPTS);
    for (std::string path; std::getline(in, path, '|');)
        if (!path.empty())
            list.push_back(path);
    return list;
}

disc_toolrun shapes(const std::string &script, const std::string &argument)
{
    return disc_runtool(std::string("'") + ZO_TEST_PYTHON + "' '" + script + "' " + argument);
}

// Every file under a folder, by its path relative to it with "/" between folders.
std::vector<std::string> files(const std::string &root)
{
    std::vector<std::string> list;
    if (fs::exists(root))
        for (const auto &e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file())
                list.push_back(fs::relative(e.path(), root).generic_string());
    std::sort(list.begin(), list.end());
    return list;
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> list;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        list.push_back(line);
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

TEST(DiscShapes, EachScriptAloneWritesWhatItListsAsTheBuildHasIt)
{
    const std::vector<std::string> all = scripts();
    ASSERT_EQ(all.size(), 9u);
    std::map<std::string, std::string> writer; // name -> script
    size_t total = 0;
    for (const std::string &script : all) {
        SCOPED_TRACE(script);
        zotest::TempDir dir("zo_shapes");
        const disc_toolrun run = shapes(script, "'" + dir.file("out") + "'");
        ASSERT_EQ(run.status, 0) << run.output;
        const std::vector<std::string> written = files(dir.file("out"));
        ASSERT_FALSE(written.empty());
        const disc_toolrun listed = shapes(script, "--list");
        ASSERT_EQ(listed.status, 0) << listed.output;
        EXPECT_EQ(lines(listed.output), written) << "the names the build takes as outputs";
        for (const std::string &name : written) {
            EXPECT_TRUE(writer.emplace(name, script).second)
                << name << " is written by " << writer[name] << " too";
            const std::string built = std::string(ZO_TEST_DISCBUILD) + "/" + name;
            if (!zotest::fileExists(built)) {
                ADD_FAILURE() << name << " is not in the build's disc folder";
                continue;
            }
            EXPECT_EQ(zotest::readFile(dir.file("out/" + name)), zotest::readFile(built))
                << name << " differs from the build's";
        }
        total += written.size();
    }
    // 171 models and scenes, the two garden scenes with their improvements
    EXPECT_EQ(total, 181u);
}

TEST(DiscShapes, RefuseAMissingOrSourceOutputFolder)
{
    const std::string script = scripts().at(0);
    const std::vector<std::string> before = files(ZO_TEST_DISCSOURCE);
    struct Case {
        std::string arguments;
        const char *says;
    } cases[] = {
        {"", "usage:"},
        {"--out", "usage:"},
        {"'" + std::string(ZO_TEST_DISCSOURCE) + "'", "inside the sources' disc folder"},
        {"'" + std::string(ZO_TEST_DISCSOURCE) + "/art/x'", "inside the sources' disc folder"},
        {"a b", "usage:"},
    };
    for (const Case &c : cases) {
        const disc_toolrun run = shapes(script, c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << ": " << run.output;
    }
    EXPECT_EQ(files(ZO_TEST_DISCSOURCE), before) << "nothing written into the sources";
}

TEST(DiscShapes, AnOutputFolderThatCannotBeMadeEndsTheRunWithStatusFive)
{
    zotest::TempDir dir("zo_shapes");
    zotest::writeFile(dir.file("file"), std::string("not a folder"));
    const disc_toolrun run = shapes(scripts().at(0), "'" + dir.file("file") + "'");
    EXPECT_EQ(run.status, 5) << run.output;
    EXPECT_NE(run.output.find("not written"), std::string::npos) << run.output;
}
