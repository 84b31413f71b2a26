// Start-up and plug-in scripts come from the read-only disc only: a script of the
// same name in the user folder is never run, whether or not the disc holds one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/kernel/zo_sys.h"
#include "engine/startup/zo_orvandel.h"
#include "tests/support/zo_testdriver.h"

namespace
{

const char k_mainzero[] = "label startup\nend 1\nlabel main\nend 0\n";
const char k_mainone[] = "label startup\nend 1\nlabel main\nend 1\n";
const char k_plugin[] = "label install\nend 0\nlabel uninstall\nend 0\n"
                        "label getname\nend 0\nlabel main\nend 0\n";

class OrvandelScriptsTest : public ::testing::Test
{
protected:
    void TearDown() override { zo_sys_setdebugmode(0); }

    void putUser(const std::string &name, const std::string &text)
    {
        zotest::writeFile(m_run.platform().userFile(name), text);
    }
    void putDisc(const std::string &name, const std::string &text)
    {
        m_run.platform().addDiscFile(name, text);
    }

    zotest::DriverRun m_run;
};

} // namespace

TEST_F(OrvandelScriptsTest, StartupScriptIsTakenFromTheDiscOnly)
{
    // an init script whose "main" answers 0 stops the start-up: install answers 0
    const struct {
        const char *disc; // null: none on the disc
        const char *user; // null: none in the user folder
        int32_t install;
    } cases[] = {
        {nullptr, k_mainzero, 1},   // the user folder's is not run
        {k_mainzero, nullptr, 0},   // the disc's is
        {k_mainone, k_mainzero, 1}, // the disc's wins over a user file of the same name
        {k_mainzero, k_mainone, 0},
    };
    for (const auto &c : cases) {
        std::remove(m_run.platform().discFile("init.vub").c_str());
        std::remove(m_run.platform().userFile("init.vub").c_str());
        if (c.disc)
            putDisc("init.vub", c.disc);
        if (c.user)
            putUser("init.vub", c.user);
        EXPECT_EQ(zo_orvandel_install(0), c.install)
            << "disc: " << (c.disc ? c.disc : "none") << " user: " << (c.user ? c.user : "none");
        zo_sys_setdebugmode(0);
        zo_orvandel_uninstall();
    }
}

TEST_F(OrvandelScriptsTest, PluginScriptIsTakenFromTheDiscOnly)
{
    putUser("plugin.vub", k_plugin);
    ASSERT_EQ(zo_orvandel_install(0), 1);
    EXPECT_EQ(zo_orvandel_getnbplugin(), 0);
    zo_sys_setdebugmode(0);
    zo_orvandel_uninstall();

    putDisc("plugin.vub", k_plugin);
    ASSERT_EQ(zo_orvandel_install(0), 1);
    EXPECT_EQ(zo_orvandel_getnbplugin(), 1);
    zo_sys_setdebugmode(0);
    zo_orvandel_uninstall();
    EXPECT_EQ(zo_orvandel_getnbplugin(), 0);
}
