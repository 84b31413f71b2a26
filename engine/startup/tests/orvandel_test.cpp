// Engine start-up and shutdown: the option field, the start-up screen, the banner
// and the order of a headless start with and without an option file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/zo_field.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_screen.h"
#include "tests/support/zo_testdriver.h"

namespace
{

std::vector<std::string> g_console;

int32_t consolehook()
{
    g_console.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    return 0;
}

class OrvandelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_console.clear();
        zo_plugin_callbackinsert("zo_driver_printconsolcb", (zo_tfunction)&consolehook);
    }
    void TearDown() override
    {
        zo_sys_setdebugmode(0);
    }

    zotest::DriverRun m_run;
};

} // namespace

TEST_F(OrvandelTest, HeadlessStartWithNoFiles)
{
    ASSERT_EQ(zo_orvandel_install(0), 1);
    EXPECT_STREQ(zo_orvandel_getname(), "Orvandel Zo v1.9 (v1.9.01.2009.10.17)");
    EXPECT_EQ(zo_orvandel_getversion(), 6400);
    zo_tfield *field = zo_sys_getfield();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(zo_field_getnbkey(field), 57);
    for (int32_t i = 0; i < 57; i++)
        EXPECT_STREQ(zo_field_getindexedkeyname(field, i), zo_orvandel_getoptionname(i)) << i;
    EXPECT_STREQ(zo_field_getindexedkeyname(field, 9), "---------- 0 ----------");
    EXPECT_STREQ(zo_field_getnamedkeyvalue(field, "render_mode"), "zbuffer");
    EXPECT_STREQ(zo_field_getindexedkeycontrol(field, 33), "int1limit,0,2");
    EXPECT_STREQ(zo_field_getindexedkeycontrol(field, 35), "int1limit,1,16777216");
    EXPECT_EQ(zo_sys_getdebugmode(), 1);
    EXPECT_EQ(zo_profile_isenabled(), 1);
    EXPECT_EQ(zo_profile_getnbelement(), 22);
    EXPECT_FLOAT_EQ(ptr_torvandel->weldingsize, 0.125f);
    // 800 x 600 x 16 was asked for: the screen took the registered mode nearest to it
    int32_t w = zo_screen_getsizex(), h = zo_screen_getsizey();
    EXPECT_GT(w, 0);
    zo_screen_setmode(1, 1, 8, -1, "");
    zo_screen_setmode(800, 600, 16, -1, "");
    EXPECT_EQ(zo_screen_getsizex(), w);
    EXPECT_EQ(zo_screen_getsizey(), h);

    bool title = false, banner = false;
    for (const std::string &line : g_console) {
        title |= line == "Orvandel Zo 3d game engine";
        banner |= line.rfind("Orvandel Zo v1.9 (v1.9.01.2009.10.17) - ", 0) == 0 &&
                  line.find(" - Oct 17 2009 - 17:12:20") != std::string::npos;
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(banner);
    zo_sys_setdebugmode(0);
    zo_orvandel_uninstall();
    EXPECT_EQ(zo_sys_getfield(), nullptr);
    EXPECT_EQ(zo_profile_getnbelement(), 0);
}

TEST_F(OrvandelTest, OptionFileValuesAreKeptAndApplied)
{
    zo_tfield *saved = zo_field_new();
    zo_field_insertkey(saved, "orvandel_debug", "2", "list(0,1,2)");
    zo_field_insertkey(saved, "orvandel_startupscreen", "640,528,16,\"\"", "string");
    zo_field_insertkey(saved, "orvandel_profiler", "0", "bool");
    zo_field_save(saved, "orvandel.fld");
    zo_field_free(saved);

    ASSERT_EQ(zo_orvandel_install(0), 1);
    zo_tfield *field = zo_sys_getfield();
    ASSERT_EQ(zo_field_getnbkey(field), 57);
    EXPECT_STREQ(zo_field_getindexedkeyname(field, 1), "orvandel_debug");
    EXPECT_EQ(zo_field_getindexedkeyint(field, 1, -1), 2);
    EXPECT_EQ(zo_sys_getdebugmode(), 2);
    EXPECT_EQ(zo_profile_isenabled(), 0);
    EXPECT_EQ(zo_screen_getsizex(), 640);
    EXPECT_EQ(zo_screen_getsizey(), 528);
    zo_sys_setdebugmode(0);
    zo_orvandel_uninstall();
}

TEST_F(OrvandelTest, DebugModeOutOfRangeChangesNothingAndEng3dFlags)
{
    zo_sys_setdebugmode(0);
    zo_tfield *field = zo_field_new();
    zo_field_insertkey(field, "orvandel_debug", "5", "list(0,1,2)");
    zo_sys_setfield(field);
    zo_orvandel_updateoption();
    EXPECT_EQ(zo_sys_getdebugmode(), 0);
    EXPECT_EQ(zo_field_getnbkey(field), 57);

    const struct {
        const char *key, *value;
        int32_t in, out;
    } cases[] = {
        {"render_mode", "zbuffer", 304, 816},
        {"render_mode", "WireFrame", 0, 2 + 256 + 512},
        {"render_multichannel", "0", 0, 4 + 256 + 512},
        {"render_highquality", "1", 0, 8 + 256 + 512},
        {"render_hardwarerender", "0", 32, 256 + 512},
        {"render_hardwaredynamicgeom", "0", 0, 256},
    };
    for (const auto &c : cases) {
        zo_field_free(zo_sys_getfield());
        zo_sys_setfield(nullptr);
        zo_orvandel_updateoption();
        zo_field_setnamedkeyvalue(zo_sys_getfield(), c.key, c.value);
        zo_orvandel_installeng3d(c.in);
        EXPECT_EQ(ptr_torvandel->eng3dflags, c.out) << c.key << "=" << c.value;
        EXPECT_EQ(ptr_torvandel->eng3dfacebuffer, 4096);
    }
    zo_field_free(zo_sys_getfield());
    zo_sys_setfield(nullptr);
    zo_profile_uninstall();
}
