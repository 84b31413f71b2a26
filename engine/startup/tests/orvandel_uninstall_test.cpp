// Engine shutdown order traced through release callbacks: script plug-ins go first,
// last to first, each "uninstall" label run before its class is released, while every
// module is still up; the optional disk a console-mode start left mounted goes after
// the script language and before the virtual archives. And the engine object's
// script registration.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/zo_field.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filevirtual.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vubclass.h"
#include "engine/script/zo_vubtools_build.h"
#include "engine/startup/zo_orvandel.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testscript.h"

namespace
{

// A plug-in whose "uninstall" label appends its digit to register d21, so the
// register tells the order in which the labels ran.
std::string pluginsource(const char *digit)
{
    return std::string("label install\nend 0\nlabel uninstall\n$d21 = $d21 * 10 + ") + digit +
           "\nend 0\nlabel getname\nend 0\nlabel main\nend 0\n";
}

int32_t labelsrun()
{
    // the shared table goes with the last class: -1 then
    zo_tvubcontainer *g = ptr_tvubcontainer;
    return g->variables && g->nbvariable > 21 ? (int32_t)g->variables[3 * 21].value : -1;
}

// What was up when a traced step ran.
struct Step {
    std::string what;
    int32_t labels;  // digits of the "uninstall" labels run so far, in order
    int32_t plugins; // script plug-ins still listed
    bool field;      // option field still held by the system services
    bool profiler;   // profiler elements still there
    bool archives;   // virtual archive table still there
    bool operator==(const Step &o) const
    {
        return what == o.what && labels == o.labels && plugins == o.plugins && field == o.field &&
               profiler == o.profiler && archives == o.archives;
    }
};
std::vector<Step> g_trace;
bool g_tracing = false;

void record(const std::string &what)
{
    if (g_tracing)
        g_trace.push_back({what, labelsrun(), zo_orvandel_getnbplugin(),
                           zo_sys_getfield() != nullptr, zo_profile_getnbelement() > 0,
                           filevirtual_txarray != nullptr});
}

int32_t consolemode()
{
    return 1;
}
void classfreed(void *parent)
{
    record(std::string("free ") + (const char *)parent);
}
void archivedeleted(void *wrapper)
{
    record(std::string("archive ") + (const char *)wrapper);
}

std::ostream &operator<<(std::ostream &os, const Step &s)
{
    return os << s.what << " labels=" << s.labels << " plugins=" << s.plugins
              << " field=" << s.field << " profiler=" << s.profiler << " archives=" << s.archives;
}

class OrvandelUninstallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_trace.clear();
        g_tracing = false;
    }
    void TearDown() override
    {
        g_tracing = false;
        zo_sys_setdebugmode(0);
        // a failed check must not leave the engine up for the next test
        if (zo_sys_getfield())
            zo_orvandel_uninstall();
    }

    // A plug-in compiled from a user file, its release traced under its name.
    zo_tvub *plugin(const char *name)
    {
        std::string file = std::string(name) + ".vub";
        zotest::writeFile(m_run.platform().userFile(file), pluginsource(name));
        zo_tvub *script = zo_vubtools_loadvub(file.c_str());
        if (script)
            zo_vub_setparentclass(script, (void *)name, &classfreed);
        return script;
    }

    // Stops the engine with every step traced, the "uninstall" labels' register cleared
    // first; the trace closes with "end".
    static void uninstalltraced()
    {
        ptr_tvubcontainer->variables[3 * 21].value = 0;
        g_tracing = true;
        zo_sys_setdebugmode(0);
        zo_orvandel_uninstall();
        record("end");
    }

    // An engine disk holding one small file, on the disc.
    void putdisk()
    {
        zotest::writeFile(m_run.platform().userFile("note.txt"), std::string("note"));
        ASSERT_EQ(zo_filevirtual_createopen("orvandelzo.dsk"), 0);
        zo_filevirtual_createaddfile("note.txt", "note.txt");
        zo_filevirtual_createclose();
        std::remove(m_run.platform().userFile("note.txt").c_str());
        std::string user = m_run.platform().userFile("orvandelzo.dsk");
        ASSERT_EQ(std::rename(user.c_str(), m_run.platform().discFile("orvandelzo.dsk").c_str()),
                  0);
    }

    zotest::DriverRun m_run;
};

} // namespace

TEST_F(OrvandelUninstallTest, PluginsGoFirstLastToFirstWithEveryModuleUp)
{
    m_run.platform().addDiscFile("plugin.vub", pluginsource("1"));
    ASSERT_EQ(zo_orvandel_install(0), 1);
    ASSERT_EQ(zo_orvandel_getnbplugin(), 1);
    zo_vub_setparentclass(zo_orvandel_getindexedplugin(0), (void *)"1", &classfreed);
    zo_tvub *b = plugin("2");
    ASSERT_NE(b, nullptr);
    zo_orvandel_insertplugin(b);
    ASSERT_EQ(zo_orvandel_getnbplugin(), 2);

    uninstalltraced();

    const std::vector<Step> expected = {
        {"free 2", 2, 2, true, true, true},
        {"free 1", 21, 1, true, true, true},
        {"end", -1, 0, false, false, false},
    };
    EXPECT_EQ(g_trace, expected);
}

TEST_F(OrvandelUninstallTest, DiskLeftByConsoleModeGoesBetweenScriptsAndArchives)
{
    putdisk();
    zo_plugin_callbackinsert("zo_driver_isconsolemodecb", (zo_tfunction)&consolemode);
    ASSERT_EQ(zo_orvandel_install(0), 1);
    // console mode keeps the optional disk mounted once start-up is over
    zo_tfilevirtual *disk = zo_filevirtual_getnamedfilevirtual("orvandelzo.dsk");
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(zo_file_getsize("note.txt"), 4);
    zo_filevirtual_setparentclass(disk, (void *)"disk", &archivedeleted);
    zo_tvub *a = plugin("1");
    ASSERT_NE(a, nullptr);
    zo_orvandel_insertplugin(a);

    uninstalltraced();

    const std::vector<Step> expected = {
        {"free 1", 1, 1, true, true, true},
        {"archive disk", -1, 0, false, false, true},
        {"end", -1, 0, false, false, false},
    };
    EXPECT_EQ(g_trace, expected);
    g_tracing = false;
    // the memory copy went with the archive: its entry is gone
    EXPECT_EQ(zo_file_getsize("note.txt"), 0);
}

TEST_F(OrvandelUninstallTest, ScriptRegistrationBindsTheBuiltOperationsInOrder)
{
    // the names whose operations exist, in registration order
    const char *const names[] = {
        "zo_orvandel_ginstall",
        "zo_orvandel_install",
        "zo_orvandel_uninstall",
        "zo_orvandel_getname",
        "zo_orvandel_getversion",
        "zo_orvandel_getstartupdirectory",
        "zo_orvandel_getfilebufferpointer",
        "zo_orvandel_getfilebuffersize",
        "zo_orvandel_display",
        "zo_orvandel_main",
        "zo_orvandel_command",
        "zo_orvandel_updateoption",
        "zo_orvandel_option",
        "zo_orvandel_pluginload",
        "zo_orvandel_pluginclose",
        "zo_orvandel_pluginlaunch",
        "zo_orvandel_insertplugin",
        "zo_orvandel_deleteplugin",
        "zo_orvandel_getnbplugin",
        "zo_orvandel_getindexedplugin",
        "zo_orvandel_getnamedplugin",
        "zo_orvandel_installeng3d",
        "zo_orvandel_uninstalleng3d",
        "zo_orvandel_loadvub",
        "zo_orvandel_runvub",
        "zo_orvandel_extractfilevirtual",
        "zo_orvandel_attachfilevirtual",
        "zo_orvandel_packfile",
        "zo_orvandel_unpackfile",
        "zo_orvandel_benchmark",
    };
    ASSERT_EQ(zotest::namesRegisteredBy(&zo_orvandel_ginstall), 30);
    zo_orvandel_ginstall(nullptr);
    zo_tplugincallback *previous = nullptr;
    for (const char *name : names) {
        zo_tplugincallback *cb = zo_plugin_callbackgetnamedfunction(name);
        ASSERT_NE(cb, nullptr) << name;
        if (previous) {
            EXPECT_EQ(zo_plugin_callbackgetindex(cb), zo_plugin_callbackgetindex(previous) + 1)
                << name;
        }
        previous = cb;
    }

    ASSERT_EQ(zo_orvandel_install(0), 1);
    EXPECT_EQ(zotest::callInt("zo_orvandel_getversion"), 6400);
    EXPECT_STREQ((const char *)zotest::callVoid("zo_orvandel_getname"),
                 "Orvandel Zo v1.9 (v1.9.01.2009.10.17)");
    EXPECT_EQ(zotest::callInt("zo_orvandel_getfilebuffersize"), zo_orvandel_getfilebuffersize());
    EXPECT_EQ(zotest::callVoid("zo_orvandel_getfilebufferpointer"),
              zo_orvandel_getfilebufferpointer());

    // a null plug-in is reported and nothing is added; a real one is listed and found
    int32_t reports = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_orvandel_insertplugin", {nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), reports + 1);
    EXPECT_EQ(zotest::callInt("zo_orvandel_getnbplugin"), 0);
    zo_tvub *a = plugin("1");
    ASSERT_NE(a, nullptr);
    zotest::callInt("zo_orvandel_insertplugin", {(void *)a});
    EXPECT_EQ(zotest::callInt("zo_orvandel_getnbplugin"), 1);
    EXPECT_EQ(zotest::callVoid("zo_orvandel_getindexedplugin", {0}), (void *)a);
    EXPECT_EQ(zotest::callVoid("zo_orvandel_getindexedplugin", {1}), nullptr);
    EXPECT_EQ(zotest::callInt("zo_orvandel_uninstall"), 0);
    EXPECT_EQ(zo_orvandel_getnbplugin(), 0);
    EXPECT_EQ(zo_sys_getfield(), nullptr);
}
