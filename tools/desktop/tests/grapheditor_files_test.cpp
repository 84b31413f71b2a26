// The graph editor's file commands over the toolkit's file selector: Save as remembers
// the chosen file only once it is written, Save keeps the old file as ".bak", a file
// that cannot be written gets one red console line, and Load reads what was saved.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/zo_grapheditor.h"

namespace
{

std::string g_chosen;

int32_t chooser()
{
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), g_chosen.c_str());
    return 0;
}

class GraphFileTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        zotest::captureConsole();
        zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&chooser);
        ptr_tglobalgrapheditor[0] = 0;
    }
    void TearDown() override
    {
        ptr_tglobalgrapheditor[0] = 0;
        zo_file_kill("garden.grp");
        zo_file_kill("garden.grp.bak");
    }
};

} // namespace

TEST_F(GraphFileTest, SaveAsSaveAndLoad)
{
    zo_tgrapheditor *g = zo_grapheditor_new();
    zo_grapheditor_setname(g, "first");

    g_chosen = ""; // cancelled: nothing written, nothing remembered
    zo_grapheditor_editorsaveas(g);
    EXPECT_STREQ(ptr_tglobalgrapheditor, "");

    g_chosen = "no/such/folder/garden.grp";
    zo_grapheditor_editorsaveas(g);
    EXPECT_TRUE(zotest::consoleSaw(
        "zo_grapheditor_editorsaveas() error: [no/such/folder/garden.grp] not written!"))
        << zotest::consoleText();
    EXPECT_STREQ(ptr_tglobalgrapheditor, "") << "a file not written is not remembered";

    g_chosen = "garden.grp";
    zo_grapheditor_editorsaveas(g);
    EXPECT_STREQ(ptr_tglobalgrapheditor, "garden.grp");
    const int32_t first = zo_file_getsize("garden.grp");
    EXPECT_GT(first, 8);
    EXPECT_LE(zo_file_getsize("garden.grp.bak"), 0) << "Save as makes no backup";

    // Save goes to the remembered file and keeps the old one as .bak
    zo_grapheditor_setname(g, "second, longer name");
    g_chosen = "unused.grp";
    zo_grapheditor_editorsave(g);
    EXPECT_EQ(zo_file_getsize("garden.grp.bak"), first);
    EXPECT_GT(zo_file_getsize("garden.grp"), first);
    EXPECT_LE(zo_file_getsize("unused.grp"), 0);
    zo_grapheditor_free(g);

    g_chosen = "garden.grp";
    zo_tgrapheditor *back = zo_grapheditor_editorload();
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "second, longer name");
    zo_grapheditor_free(back);
    g_chosen = "";
    EXPECT_EQ(zo_grapheditor_editorload(), nullptr);
    g_chosen = "missing.grp";
    EXPECT_EQ(zo_grapheditor_editorload(), nullptr);
    EXPECT_STREQ(ptr_tglobalgrapheditor, "missing.grp");
}
