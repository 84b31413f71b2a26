// New projects in a temporary workspace: the folder tree, default keys and 66 scripts,
// the name as a folder, the questions' cancels, and the update adding only what a
// project lacks.
#include "tools/editors/tests/baseed_dialogs.h"

#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"

namespace
{

using namespace baseedtest;

// The fixture returns the process to the directory the base SetUp left current and drops the
// project, so a test may end with any project open and in any folder.
class BaseEditorProjectCreateTest : public BaseEditorCommandTest
{
protected:
    // Filled after the base SetUp has run, and made current again before the base TearDown, so the
    // base fixture finds the directory it left.
    char start[512] = "";
    void SetUp() override
    {
        BaseEditorCommandTest::SetUp();
        zo_file_getcurrentdirectory(start);
    }
    void TearDown() override
    {
        // The project sits in the editor's global state, not in the fixture. The path is cleared
        // by hand because closing a project leaves it in place.
        zo_baseed_freeproject();
        ptr_tbaseed->projectfile[0] = 0;
        zo_file_setcurrentdirectory(start);
        BaseEditorCommandTest::TearDown();
    }
    // Compares names exactly, case included, and returns the first match or -1. Tests that use the
    // result as an array index assert it first.
    static int32_t scriptindex(const char *name)
    {
        for (int32_t i = 0; i < zo_baseed_getnbbasic(); i++)
            if (std::strcmp(zo_winbox_texteditorgetname(zo_baseed_getindexedbasic(i)), name) == 0)
                return i;
        return -1;
    }
};

TEST_F(BaseEditorProjectCreateTest, ANewProjectIsMadeInItsWorkspaceFolder)
{
    zo_tbaseed *e = ptr_tbaseed;
    // Only the name is scripted. With no queued request answers the two questions before it go
    // through as accepted, which the three titles confirm.
    g.strings = {"My Game"};
    zo_baseed_projectcreate();
    EXPECT_EQ(titles(), (std::vector<std::string>{
                            "This will create a new Orvandel Zo project into workspaces, do you "
                            "want to continue?",
                            "Set the new project name, press Ok to continue.",
                            "Enter the new project name"}));
    // The typed name becomes both file and folder name: letters are lowered and the space turns
    // into an underscore, so "My Game" gives my_game.
    EXPECT_STREQ(e->projectfile, "my_game.prj");
    const std::string work = e->workingdirectory;
    EXPECT_NE(work.find("workspaces"), std::string::npos) << work;
    // The counts are the lengths of the expected endings, 7 for "my_game" and 19 for
    // "/workspaces/my_game". A path shorter than that would make substr throw.
    EXPECT_EQ(work.substr(work.size() - 7), "my_game");
    EXPECT_EQ(work.substr(work.size() - 19), "/workspaces/my_game");
    EXPECT_GT(zo_file_getsize("/workspaces/my_game/my_game.prj"), 0);
    // A folder is proved by creating a file in it: if the folder were missing, the open would fail
    // and h would stay -1.
    for (std::string folder : {"basic", "resources/docs", "resources/videos", "tmp", "videos"}) {
        const std::string file = "/workspaces/my_game/" + folder + "/probe";
        int32_t h = -1;
        zo_file_open(file.c_str(), &h, 0);
        EXPECT_GE(h, 0) << folder;
        if (h >= 0)
            zo_file_close(h);
        EXPECT_EQ(zo_file_exist(file.c_str()), 1) << folder;
    }
    ASSERT_NE(e->projectfield, nullptr);
    EXPECT_EQ(zo_field_getnbkey(e->projectfield), 18);
    EXPECT_STREQ(zo_field_getindexedkeyname(e->projectfield, 17), "bitmap");
    ASSERT_EQ(zo_baseed_getnbbasic(), 66);
    const int32_t ammo = scriptindex("basic/ammo.vuh");
    ASSERT_EQ(ammo, 0);
    // Locations are relative to the project folder: from /workspaces/my_game,
    // "../../modules/ammo.vuh" climbs two levels and ends at /modules/ammo.vuh.
    EXPECT_STREQ(zo_baseed_basicgetlocation(0), "../../modules/ammo.vuh");
    EXPECT_STREQ(zo_winbox_texteditorgetname(zo_baseed_getindexedbasic(1)), "basic/ammo.vub");
    EXPECT_STREQ(zo_baseed_basicgetvuxname(1), "../../modules/ammo.vux");
    EXPECT_EQ(e->basic[1].flags, ZO_BASEED_BASICCOMPILE | ZO_BASEED_BASICAUTOSAVE);
    const int32_t player = scriptindex("basic/player.vub");
    // Must be above 0, not just found, because the header is read at player - 1 below.
    ASSERT_GT(player, 0);
    EXPECT_EQ(e->basic[player - 1].flags, 0) << "the player's header has no flag";
    EXPECT_STREQ(zo_baseed_basicgetvuxname(player), "");
    EXPECT_EQ(scriptindex("init.vub"), 63);
    EXPECT_STREQ(zo_baseed_basicgetlocation(scriptindex("init.vuh")), "");
    // Scripts 64 and 65 belong to level01 and close the list of 66, right after init.vub at 63.
    EXPECT_STREQ(zo_baseed_basicgetlevel(65), "level01");
    EXPECT_STREQ(zo_winbox_texteditorgetname(zo_baseed_getindexedbasic(64)),
                 "basic/level01/base.vuh");

    // the written project reads back with its scripts and field
    zo_baseed_freeproject();
    // Everything was freed just before, so the counts below can come only from the file.
    zo_baseed_loadproject(nullptr, "/workspaces/my_game/my_game.prj");
    EXPECT_EQ(zo_baseed_getnbbasic(), 66);
    ASSERT_NE(e->projectfield, nullptr);
    EXPECT_EQ(zo_field_getnbkey(e->projectfield), 18);
}

TEST_F(BaseEditorProjectCreateTest, NamesThatWouldLeaveTheWorkspaceStayInside)
{
    // Dots, slashes and the backslash each become an underscore: "../" gives "___", then "up",
    // "_and" and "_out".
    g.strings = {"../Up/And\\Out"};
    zo_baseed_projectcreate();
    EXPECT_STREQ(ptr_tbaseed->projectfile, "___up_and_out.prj");
    const std::string work = ptr_tbaseed->workingdirectory;
    EXPECT_EQ(work.substr(work.size() - 25), "/workspaces/___up_and_out") << work;
    EXPECT_GT(zo_file_getsize("/workspaces/___up_and_out/___up_and_out.prj"), 0);
}

TEST_F(BaseEditorProjectCreateTest, CancelsLeaveNoProject)
{
    zo_tbaseed *e = ptr_tbaseed;
    // -1 cancels a question. The field stands for an open project, which must survive a cancel at
    // the first question.
    g.requests = {-1};
    e->projectfield = zo_field_new();
    zo_baseed_projectcreate();
    EXPECT_NE(e->projectfield, nullptr) << "the first question cancelled: nothing changed";

    g = Dialogs{};
    // Continue, decline to save, then cancel the name. The open project left from above is what
    // brings up the save question, and declining it does not stop the creation, so the project is
    // already closed when the name question is cancelled.
    g.requests = {0, -1, -1};
    zo_baseed_projectcreate();
    EXPECT_EQ(titles(), (std::vector<std::string>{
                            "This will create a new Orvandel Zo project into workspaces, do you "
                            "want to continue?",
                            "Do you want to save your project and level?",
                            "Set the new project name, press Ok to continue."}));
    EXPECT_EQ(e->projectfield, nullptr);
    EXPECT_EQ(zo_baseed_getnbbasic(), 0);
}

TEST_F(BaseEditorProjectCreateTest, TheUpdateAddsOnlyWhatIsMissing)
{
    zo_tbaseed *e = ptr_tbaseed;
    e->projectfield = zo_field_new();
    // A value unlike a default one, so that overwriting would show.
    zo_field_insertkey(e->projectfield, "level0", "mine.bse", "string");
    zo_baseed_projectupdate();
    EXPECT_TRUE(g.asked.empty()) << "an open project is updated without a question";
    // The update adds fewer keys than a new project has, 13 in all against 18, and "world" is not
    // among them.
    EXPECT_EQ(zo_field_getnbkey(e->projectfield), 13);
    EXPECT_STREQ(zo_field_getnamedkeyvalue(e->projectfield, "level0"), "mine.bse");
    EXPECT_STREQ(zo_field_getnamedkeyvalue(e->projectfield, "texturedir"), "resources/textures/");
    EXPECT_EQ(zo_field_getkeyindex(e->projectfield, "world"), -1);
    ASSERT_EQ(zo_baseed_getnbbasic(), 64);

    // a second run adds nothing; a renamed script comes back, the renamed one stays
    zo_baseed_basicsetlocation(0, "kept");
    zo_baseed_projectupdate();
    EXPECT_EQ(zo_baseed_getnbbasic(), 64);
    EXPECT_STREQ(zo_baseed_basicgetlocation(0), "kept");
    // Scripts are matched by name, so after the rename "basic/ammo.vub" counts as missing and is
    // appended at index 64.
    zo_winbox_texteditorsetname(zo_baseed_getindexedbasic(1), "basic/ammo_old.vub");
    zo_baseed_projectupdate();
    ASSERT_EQ(zo_baseed_getnbbasic(), 65);
    EXPECT_STREQ(zo_winbox_texteditorgetname(zo_baseed_getindexedbasic(64)), "basic/ammo.vub");

    // without orvandeldir the modules are located under "."; the key is added
    zo_baseed_freeproject();
    e->projectfield = zo_field_new();
    zo_baseed_projectupdate();
    // Both outcomes come from one run: the locations use "." while the key added by that run reads
    // "../..".
    EXPECT_STREQ(zo_baseed_basicgetlocation(0), "./modules/ammo.vuh");
    EXPECT_STREQ(zo_baseed_basicgetvuxname(1), "./modules/ammo.vux");
    EXPECT_STREQ(zo_field_getnamedkeyvalue(e->projectfield, "orvandeldir"), "../..");
}

} // namespace
