// The engine's option dialog keeps the field the field editor answers (another one
// after a Load) and applies it; a plug-in is loaded from the script chosen in the file
// selector.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/data/zo_field.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vub.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testsupport.h"
#include "tests/support/zo_testwinbox.h"

namespace
{

// A host's field editor that loads another field: the one it was given is freed.
zo_tfield *g_given;
std::string g_title;
void *loadingEditor()
{
    g_given = (zo_tfield *)zo_plugin_callbackgetvoidparameter(0);
    g_title = (const char *)zo_plugin_callbackgetvoidparameter(1);
    zo_field_free(g_given);
    zo_tfield *loaded = zo_field_new();
    zo_field_insertkey(loaded, "orvandel_debug", "2", "list(0,1,2)");
    zo_field_insertkey(loaded, "mine", "kept", "");
    return loaded;
}

std::string g_chosen;
std::string g_chosenafter; // the answer of every later call
int32_t g_choices;
zo_tfield *g_enginefield; // the engine field when the last choice was asked
int32_t chooser()
{
    g_enginefield = zo_sys_getfield();
    const std::string &name = g_choices++ == 0 ? g_chosen : g_chosenafter;
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), name.c_str());
    return 0;
}

class OrvandelOptionDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(zo_orvandel_install(0), 1);
        ASSERT_TRUE(zo_winbox_isinstalled());
        zo_screen_setmode(1024, 768, 16, -1, "");
        zo_mouse_resetclipping();
        g_given = nullptr;
        g_title.clear();
        g_choices = 0;
    }
    void TearDown() override
    {
        zo_sys_setdebugmode(0);
        zo_orvandel_uninstall();
        zo_vub_install(); // the script registry outlives the engine's memory: empty it
    }

    zotest::DriverRun m_run;
};

} // namespace

TEST_F(OrvandelOptionDialogTest, AnswerOfTheEditorBecomesTheEngineFieldAndIsApplied)
{
    zo_tfield *before = zo_sys_getfield();
    ASSERT_NE(before, nullptr);
    zo_sys_setdebugmode(0);
    zo_plugin_callbackinsert("zo_winbox_fieldcb", (zo_tfunction)(void *(*)()) & loadingEditor);

    zo_orvandel_option();
    EXPECT_EQ(g_given, before);
    EXPECT_EQ(g_title, "Orvandel options");
    zo_tfield *now = zo_sys_getfield();
    ASSERT_NE(now, before);
    EXPECT_EQ(zo_field_getnbkey(now), ZO_ORVANDEL_NBOPTION + 1)
        << "every option key, and the loaded one";
    EXPECT_EQ(zo_field_getkeyindex(now, "orvandel_debug"), 1);
    EXPECT_STREQ(zo_field_getnamedkeyvalue(now, "orvandel_debug"), "2");
    EXPECT_STREQ(zo_field_getnamedkeyvalue(now, "mine"), "kept");
    EXPECT_EQ(zo_sys_getdebugmode(), 2);
}

TEST_F(OrvandelOptionDialogTest, EndedInputKeepsTheEngineField)
{
    zo_tfield *before = zo_sys_getfield();
    zo_orvandel_option(); // the real editor: the input is used up at once
    EXPECT_EQ(zo_sys_getfield(), before);
    EXPECT_EQ(zo_field_getnbkey(before), ZO_ORVANDEL_NBOPTION);
    EXPECT_EQ(ptr_twinbox->fielddepth, 0);
}

TEST_F(OrvandelOptionDialogTest, LoadThenSaveInTheEditorKeepsAValidEngineField)
{
    zo_tfield *stored = zo_field_new();
    zo_field_insertkey(stored, "orvandel_pack", "3", "int1limit(0,5)");
    zo_field_save(stored, "stored.fld");
    zo_field_free(stored);
    zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&chooser);
    g_chosen = "stored.fld";
    g_chosenafter = "copy.fld";

    // the editor's window, centred, with its Load and Save as buttons
    const char *name = "Field editor";
    zo_twbwindow *probe = zo_winbox_windowcreate(
        name, zo_winbox_windowcreatebitmap(name, 307, 236, nullptr, 0, 0, 0), nullptr, 0, -1, -1);
    ASSERT_NE(probe, nullptr);
    zo_winbox_windowcreatebuttonressource(probe, "Load", "Load", nullptr, 285, 176, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(probe, "Save as", "Save as", nullptr, 273, 202, 0, 0, 0);
    for (const char *button : {"Load", "Save as"}) {
        zotest::inputWait(3); // a press counts after the button was seen up
        ASSERT_TRUE(zotest::clickRessource(probe, button));
    }
    zotest::inputWait(3);
    zo_winbox_windowkill(probe);

    zo_orvandel_option();
    EXPECT_EQ(g_choices, 2);
    zo_tfield *now = zo_sys_getfield();
    EXPECT_STREQ(zo_field_getnamedkeyvalue(now, "orvandel_pack"), "3");
    EXPECT_EQ(zo_field_getnbkey(now), ZO_ORVANDEL_NBOPTION);
    // the save reads the pack level from the engine field while the editor is open: it
    // was the loaded field then, not the freed one
    EXPECT_EQ(g_enginefield, now);
    zo_tfield *copy = zo_field_load("copy.fld");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(zo_field_getnamedkeyvalue(copy, "orvandel_pack"), "3");
    zo_field_free(copy);
}

TEST_F(OrvandelOptionDialogTest, PluginLoadAddsTheChosenScript)
{
    zotest::writeFile(m_run.platform().userFile("gamma.vub"),
                      "label install\nend 0\nlabel uninstall\nend 0\n"
                      "label getname\nend string::Gamma\nlabel main\nend 0\n");
    zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&chooser);

    g_chosen = g_chosenafter = "";
    zo_orvandel_pluginload();
    EXPECT_EQ(zo_orvandel_getnbplugin(), 0) << "nothing chosen";
    g_choices = 0;
    g_chosen = "missing.vub";
    zo_orvandel_pluginload();
    EXPECT_EQ(zo_orvandel_getnbplugin(), 0) << "a file that does not load";

    g_choices = 0;
    g_chosen = "gamma.vub";
    zo_orvandel_pluginload();
    ASSERT_EQ(zo_orvandel_getnbplugin(), 1);
    EXPECT_NE(zo_orvandel_getnamedplugin("gamma"), nullptr);
}
