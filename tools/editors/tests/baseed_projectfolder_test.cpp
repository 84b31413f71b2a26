// A project's files stay in its own folder of the user folder: created, saved, closed,
// loaded again by its path from the user folder's root, changed and saved, the
// project, its "project.cfg", the level's text file and its base are all written
// inside "workspaces/<name>", and nothing of the project reaches the root.
#include "tools/editors/tests/baseed_dialogs.h"

#include <filesystem>
#include <set>
#include <string>

#include "engine/base/zo_base.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"

namespace fs = std::filesystem;

namespace
{

using namespace baseedtest;

class BaseEditorProjectFolderTest : public BaseEditorCommandTest
{
protected:
    char start[512] = "";
    void SetUp() override
    {
        BaseEditorCommandTest::SetUp();
        zo_file_getcurrentdirectory(start);
    }
    void TearDown() override
    {
        zo_baseed_freeproject();
        ptr_tbaseed->projectfile[0] = 0;
        zo_file_setcurrentdirectory(start);
        BaseEditorCommandTest::TearDown();
    }
    std::string user(const std::string &name) const { return run.platform().userFile(name); }
    // The names at the user folder's root.
    std::set<std::string> rootnames() const
    {
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(run.platform().user()))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(BaseEditorProjectFolderTest, ASavedAndReloadedProjectKeepsItsFilesInItsFolder)
{
    zo_tbaseed *e = ptr_tbaseed;
    const std::set<std::string> before = rootnames();
    g.strings = {"My Game"};
    zo_baseed_projectcreate();
    ASSERT_NE(e->projectfield, nullptr);
    ASSERT_STREQ(e->projectfile, "my_game.prj");
    ASSERT_TRUE(fs::is_regular_file(user("workspaces/my_game/my_game.prj")));

    // a level and the field's texts written at each save
    zo_field_insertkey(e->projectfield, "autoloadconfig", "1", "bool");
    e->base = zo_baseed_newbase(nullptr);
    zo_base_setname(e->base, "level01");
    zo_str_copy(e->basefile, "levels/level01.bse");
    const size_t created = g.asked.size();
    zo_baseed_saveprojectfile();
    EXPECT_EQ(g.asked.size(), created) << "the project's file is found: no file is asked";
    for (const char *name : {"my_game.prj", "project.cfg", "level01.cfg", "levels/level01.bse"})
        EXPECT_TRUE(fs::is_regular_file(user(std::string("workspaces/my_game/") + name))) << name;

    // closed, then loaded by its path from the root; its level opened from the project
    zo_baseed_freeproject();
    e->projectfile[0] = 0;
    ASSERT_EQ(zo_file_setrootdirectory(), 1);
    g.files = {"workspaces/my_game/my_game.prj"};
    g.selects = {0};
    zo_baseed_loadprojectfile(nullptr);
    ASSERT_NE(e->projectfield, nullptr);
    ASSERT_NE(e->base, nullptr) << "the level named in the project is found in its folder";
    EXPECT_STREQ(zo_base_getname(e->base), "level01");

    // a change, saved where the project is
    zo_base_insertlight(e->base, "lamp");
    ASSERT_NE(zo_base_getnamedlight(e->base, "lamp"), nullptr);
    const size_t loaded = g.asked.size();
    zo_baseed_saveprojectfile();
    EXPECT_EQ(g.asked.size(), loaded) << "no file is asked";

    zo_tbase *saved = zo_base_load("/workspaces/my_game/levels/level01.bse");
    ASSERT_NE(saved, nullptr);
    EXPECT_NE(zo_base_getnamedlight(saved, "lamp"), nullptr) << "the change reached the level";
    zo_base_free(saved);
    const zotest::bytes level = zotest::readFile(user("workspaces/my_game/level01.cfg"));
    EXPECT_NE(std::string(level.begin(), level.end()).find("beginlight(\"lamp\")"),
              std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(user("workspaces/my_game/project.cfg")));
    EXPECT_TRUE(fs::is_regular_file(user("workspaces/my_game/my_game.prj")));

    std::set<std::string> added = rootnames();
    for (const std::string &name : before)
        added.erase(name);
    EXPECT_EQ(added, (std::set<std::string>{"workspaces"})) << "nothing else at the root";
}

} // namespace
