// The engine's plug-in dialogs: closing plug-ins chosen in a selector until it is
// cancelled, and running a label of the plug-in chosen in a list with three values.
#include <gtest/gtest.h>

#include <string>

#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools_build.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testsupport.h"

namespace
{

// A plug-in named name whose "main" answers value + fvalue + bonus as a float (the int
// and pointer results follow it), whose "echo" answers its start pointer and which has
// a label of its own, own + name.
std::string pluginsource(const char *name, int32_t bonus)
{
    return std::string("label install\nend 0\nlabel uninstall\nend 0\n") +
           "label getname\nend string::" + name + "\n" + "label main\nadd $f0,$d0\nadd $f0," +
           std::to_string(bonus) + ".0\nend $f0\n" + "label echo\nend $a0\n" + "label own" + name +
           "\nend 9\n";
}

class OrvandelPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(zo_orvandel_install(0), 1);
        ASSERT_TRUE(zo_winbox_isinstalled());
        zo_screen_setmode(640, 528, 16, -1, "");
        zo_mouse_resetclipping();
        insert("Alpha", 100);
        insert("Beta", 200);
        ASSERT_EQ(zo_orvandel_getnbplugin(), 2);
    }
    void TearDown() override
    {
        zo_sys_setdebugmode(0);
        zo_orvandel_uninstall();
        zo_vub_install(); // the script registry outlives the engine's memory: empty it
    }

    void insert(const char *name, int32_t bonus)
    {
        std::string file = std::string(name) + ".vub";
        zotest::writeFile(m_run.platform().userFile(file), pluginsource(name, bonus));
        zo_tvub *script = zo_vubtools_loadvub(file.c_str());
        ASSERT_NE(script, nullptr) << name;
        zo_orvandel_insertplugin(script);
    }

    // Queues a click on row k of a centred selector window of w x h units whose list
    // box is at (bx, by) units.
    static void clickRow(const char *name, int32_t w, int32_t h, int32_t bx, int32_t by, int32_t k)
    {
        zo_twbwindow *probe = zo_winbox_windowcreate(
            name, zo_winbox_windowcreatebitmap(name, w, h, nullptr, 0, 0, 0), nullptr, 0, -1, -1);
        ASSERT_NE(probe, nullptr);
        int32_t x = probe->x + probe->headsizex + 2 * bx + 20;
        int32_t y = probe->y + probe->headsizey + 2 * by + 12 * k + 3 + 6;
        zo_winbox_windowkill(probe);
        zotest::inputWait(3); // the selector takes the button as held at first
        zotest::inputClick(x, y);
        zotest::inputWait(2);
    }
    static void clickList(int32_t k) { clickRow("List selector", 177, 96, 2, 2, k); }
    static void clickSelector(int32_t k) { clickRow("Selector", 319, 205, 2, 8, k); }

    zotest::DriverRun m_run;
};

} // namespace

TEST_F(OrvandelPluginTest, LaunchRunsTheLabelOfTheChosenPlugin)
{
    struct Case {
        const char *label;
        int32_t row;
        int32_t value;
        float fvalue;
    };
    // an empty or null label runs "main": value + fvalue + the plug-in's bonus
    for (const Case &c :
         {Case{"", 1, 5, 2.5f}, Case{nullptr, 0, 5, 2.5f}, Case{"main", 1, -3, 0.5f}}) {
        clickList(c.row);
        int32_t value = c.value;
        float fvalue = c.fvalue;
        void *pvalue = &value;
        float expected = c.fvalue + c.value + (c.row == 0 ? 100.0f : 200.0f);
        EXPECT_EQ(zo_orvandel_pluginlaunch(c.label, &value, &fvalue, &pvalue), 1);
        EXPECT_EQ(fvalue, expected);
        EXPECT_EQ(value, (int32_t)expected);
        EXPECT_EQ(pvalue, (void *)(intptr_t)(int32_t)expected);
        EXPECT_EQ(zo_winbox_getnbselect(), 0);
    }

    // another label, with the pointer handed in
    clickList(0);
    int32_t marker = 0;
    void *pvalue = &marker;
    EXPECT_EQ(zo_orvandel_pluginlaunch("echo", nullptr, nullptr, &pvalue), 1);
    EXPECT_EQ(pvalue, (void *)&marker);
    clickList(1);
    int32_t value = 0;
    EXPECT_EQ(zo_orvandel_pluginlaunch("ownBeta", &value, nullptr, nullptr), 1);
    EXPECT_EQ(value, 9);
}

TEST_F(OrvandelPluginTest, CancelOrAMissingLabelLeavesTheValues)
{
    struct Case {
        const char *what;
        bool click;
        const char *label;
    };
    // Alpha is chosen; only Beta has the label "ownBeta"
    for (const Case &c : {Case{"cancelled", false, ""}, Case{"no such label", true, "ownBeta"}}) {
        if (c.click)
            clickList(0);
        int32_t value = 5;
        float fvalue = 2.5f;
        void *pvalue = &value;
        EXPECT_EQ(zo_orvandel_pluginlaunch(c.label, &value, &fvalue, &pvalue), 0) << c.what;
        EXPECT_EQ(value, 5) << c.what;
        EXPECT_EQ(fvalue, 2.5f) << c.what;
        EXPECT_EQ(pvalue, (void *)&value) << c.what;
        EXPECT_EQ(zo_winbox_getnbselect(), 0) << c.what;
        while (zotest::inputPending() > 0)
            zo_mouse_displaydynamic();
    }
}

TEST_F(OrvandelPluginTest, CloseDeletesEachChoiceUntilCancelled)
{
    clickSelector(0); // Alpha
    zo_orvandel_pluginclose();
    ASSERT_EQ(zo_orvandel_getnbplugin(), 1);
    EXPECT_NE(zo_orvandel_getnamedplugin("beta"), nullptr);
    EXPECT_EQ(zo_orvandel_getnamedplugin("alpha"), nullptr);
    EXPECT_EQ(zo_winbox_getnbselect(), 0) << "the list shown again was consumed too";

    clickSelector(0); // Beta, then nothing is left: the list is empty
    zotest::inputWait(10);
    zo_orvandel_pluginclose();
    EXPECT_EQ(zo_orvandel_getnbplugin(), 0);
}

TEST_F(OrvandelPluginTest, ScriptBindingsWriteTheValuesBack)
{
    zo_orvandel_ginstall(nullptr); // into the callback registry, as a plug-in calls them
    clickList(0);
    int32_t marker = 0;
    zotest::callInt("zo_orvandel_pluginlaunch", {(const void *)"", 1, 0.5f, (void *)&marker});
    EXPECT_EQ(zotest::slotInt(1), 101);
    EXPECT_EQ(zotest::slotFloat(2), 101.5f);
    EXPECT_EQ(zotest::slotVoid(3), (void *)(intptr_t)101);

    clickSelector(1);
    zotest::callInt("zo_orvandel_pluginclose");
    ASSERT_EQ(zo_orvandel_getnbplugin(), 1);
    EXPECT_NE(zo_orvandel_getnamedplugin("alpha"), nullptr);
}
