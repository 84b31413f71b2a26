// Engine start-up and shutdown: the option field, the start-up screen, the banner
// and the order of a headless start with and without an option file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"

namespace
{

// Some tests start the whole engine, while the flag test builds only the option field, bitmaps and
// screen it needs and clears the field and profiler itself.
class OrvandelTest : public ::testing::Test
{
protected:
    // Capture begins before install, because the banner is printed during start-up. The lines are
    // read back later with consoleLines.
    void SetUp() override { zotest::captureConsole(); }
    void TearDown() override { zo_sys_setdebugmode(0); }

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
    ASSERT_EQ(zo_field_getnbkey(field), ZO_ORVANDEL_NBOPTION);
    // Position matters as well as name: the option with index i must sit at key i, which the fixed
    // indexes below rely on.
    for (int32_t i = 0; i < ZO_ORVANDEL_NBOPTION; i++)
        EXPECT_STREQ(zo_field_getindexedkeyname(field, i), zo_orvandel_getoptionname(i)) << i;
    EXPECT_STREQ(zo_field_getindexedkeyname(field, 9), "---------- 0 ----------");
    EXPECT_STREQ(zo_field_getindexedkeyname(field, 57), "orvandel_benchmarkcode");
    // The fallback of -1 differs from the expected value, so a missing key cannot pass.
    EXPECT_EQ(zo_field_getnamedkeyint(field, "orvandel_benchmarkcode", -1), 0x2F6A91C4);
    EXPECT_STREQ(zo_field_getnamedkeyvalue(field, "render_mode"), "zbuffer");
    EXPECT_STREQ(zo_field_getindexedkeycontrol(field, 33), "int1limit,0,2");
    EXPECT_STREQ(zo_field_getindexedkeycontrol(field, 35), "int1limit,1,16777216");
    EXPECT_EQ(zo_sys_getdebugmode(), 1);
    EXPECT_EQ(zo_profile_isenabled(), 1);
    EXPECT_EQ(zo_profile_getnbelement(), 22);
    // The option is in 1/256 units: 32 / 256 is 0.125.
    EXPECT_EQ(ptr_teng3d->weldingsize, 0.125f);
    EXPECT_STREQ(zo_field_getnamedkeyvalue(field, "importer_weldingsize"), "32");
    // 800 x 600 x 16 was asked for: the screen took the registered mode nearest to it
    int32_t w = zo_screen_getsizex(), h = zo_screen_getsizey();
    EXPECT_GT(w, 0);
    // Leaving the mode first makes the next call choose again. Otherwise the size would match
    // simply because nothing had changed.
    zo_screen_setmode(1, 1, 8, -1, "");
    zo_screen_setmode(800, 600, 16, -1, "");
    EXPECT_EQ(zo_screen_getsizex(), w);
    EXPECT_EQ(zo_screen_getsizey(), h);

    bool title = false, banner = false;
    // Each flag gathers over all lines, so other output may come before, between or after. The
    // rfind from position 0 is a test for a prefix, and the date is looked for anywhere in the
    // same line.
    for (const std::string &line : zotest::consoleLines()) {
        title |= line == "Orvandel Zo 3d game engine";
        banner |= line.rfind("Orvandel Zo v1.9 (v1.9.01.2009.10.17) - ", 0) == 0 &&
                  line.find(" - Oct 17 2009 - 17:12:20") != std::string::npos;
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(banner);
    zo_sys_setdebugmode(0);
    zo_orvandel_uninstall();
    // Shutdown drops the option field and takes the profiler from 22 elements to none.
    EXPECT_EQ(zo_sys_getfield(), nullptr);
    EXPECT_EQ(zo_profile_getnbelement(), 0);
}

TEST_F(OrvandelTest, OptionFileValuesAreKeptAndApplied)
{
    // Only three options are saved. Start-up must keep their values and add the rest, reaching the
    // full count.
    zo_tfield *saved = zo_field_new();
    zo_field_insertkey(saved, "orvandel_debug", "2", "list(0,1,2)");
    zo_field_insertkey(saved, "orvandel_startupscreen", "640,528,16,\"\"", "string");
    zo_field_insertkey(saved, "orvandel_profiler", "0", "bool");
    zo_field_save(saved, "orvandel.fld");
    // The field can go at once, as start-up reads the values from the file.
    zo_field_free(saved);

    ASSERT_EQ(zo_orvandel_install(0), 1);
    zo_tfield *field = zo_sys_getfield();
    ASSERT_EQ(zo_field_getnbkey(field), ZO_ORVANDEL_NBOPTION);
    // This key was saved first, at index 0, and is found at 1: start-up puts the keys into option
    // order, whatever the order in the file.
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
    // Starting from 0 tells the outcomes apart: applying the option would give 5, falling back to
    // the default would give 1.
    zo_sys_setdebugmode(0);
    zo_tfield *field = zo_field_new();
    zo_field_insertkey(field, "orvandel_debug", "5", "list(0,1,2)");
    zo_sys_setfield(field);
    zo_orvandel_updateoption();
    EXPECT_EQ(zo_sys_getdebugmode(), 0);
    // The refused value does not stop the update, which still fills in the missing keys.
    EXPECT_EQ(zo_field_getnbkey(field), ZO_ORVANDEL_NBOPTION);

    // No full start happens here, so bitmaps and a screen mode are set up by hand before the 3D
    // core, whose clip window follows the screen size.
    zo_bitmap_install();
    zo_screen_setmode(640, 528, 16, -1, "");
    // the 3D core's flags: the installer's, with the stand-in's capabilities applied
    // (0x001 clip window valid, 0x080 layered on the hardware path, 0x004 with 0x002)
    const struct {
        // Here in is what the installer is given and out is what the core must report after the
        // option is applied.
        const char *key, *value;
        int32_t in;
        uint32_t out;
    } cases[] = {
        {"render_mode", "zbuffer", 304, 816 | 0x001 | 0x080},
        {"render_mode", "WireFrame", 32, 32 + 2 + 256 + 512 + 0x001 + 0x004 + 0x080},
        {"render_multichannel", "0", 32, 32 + 4 + 256 + 512 + 0x001 + 0x080},
        {"render_highquality", "1", 32, 32 + 8 + 256 + 512 + 0x001 + 0x080},
        {"render_hardwarerender", "0", 32, 0x001},
        {"render_hardwaredynamicgeom", "0", 32, 32 + 256 + 0x001 + 0x080},
    };
    for (const auto &c : cases) {
        // The old field is freed and cleared so that the update builds a new one from defaults.
        // Otherwise the option changed in one case would carry over into the next.
        zo_field_free(zo_sys_getfield());
        zo_sys_setfield(nullptr);
        zo_orvandel_updateoption();
        zo_field_setnamedkeyvalue(zo_sys_getfield(), c.key, c.value);
        zo_orvandel_installeng3d(c.in);
        // For zbuffer, 304 gains 512 to make 816, then 1 and 128, giving 945. With hardware
        // rendering off, even the 32 passed in is dropped and only 1 remains.
        EXPECT_EQ(zo_eng3d_getflag(), c.out) << c.key << "=" << c.value;
        EXPECT_EQ(ptr_teng3d->facebuffersize, 4096);
        zo_orvandel_uninstalleng3d();
    }
    // The field was created without a full start, so it is released here, and the profiler that
    // the update set up goes too.
    zo_field_free(zo_sys_getfield());
    zo_sys_setfield(nullptr);
    zo_profile_uninstall();
}

namespace
{

TEST_F(OrvandelTest, InstallEng3dAppliesTheRenderOptions)
{
    ASSERT_EQ(zo_orvandel_install(0), 1);
    zo_sys_setdebugmode(0);
    // Counted after start-up but before the core exists, so the two install rounds below must
    // bring the number back to exactly this.
    const int32_t used = zo_lowmem_getnbusedblock();
    // A colour other than the default is set first, so that reading 0, 0, 0 later shows the
    // installer wrote it.
    zo_eng3d_setbackgroundcolor(9, 9, 9);
    zo_orvandel_installeng3d(304);
    // the stand-in answers every capability: hardware path with layered batches
    EXPECT_EQ(zo_eng3d_getflag(), 945u);
    EXPECT_EQ(ptr_teng3d->facebuffersize, 4096);
    EXPECT_EQ(zo_eng3d_getclippingzmax(), 32767);
    EXPECT_EQ(zo_eng3d_getclippingxmin(), 0);
    // The limits are inclusive: a width of 640 gives 639.
    EXPECT_EQ(zo_eng3d_getclippingxmax(), zo_screen_getsizex() - 1);
    EXPECT_EQ(zo_eng3d_getclippingymax(), zo_screen_getsizey() - 1);
    EXPECT_EQ(zo_eng3d_getfov(), 2048);
    int32_t r = -1, g = -1, b = -1;
    zo_eng3d_getbackgroundcolor(&r, &g, &b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);

    // other option values reach the core
    zo_orvandel_uninstalleng3d();
    // The render options are read when the core is installed, so it is taken down, the field
    // changed and the core installed again.
    zo_tfield *field = zo_sys_getfield();
    zo_field_setnamedkeyvalue(field, "render_farclipping", "65535");
    zo_field_setnamedkeyvalue(field, "render_fov", "1000");
    // Of the four numbers the last three come back as red, green and blue.
    zo_field_setnamedkeyvalue(field, "render_backgroundcolor", "255,10,20,30");
    zo_field_setnamedkeyvalue(field, "render_facebuffer", "200");
    zo_orvandel_installeng3d(304);
    EXPECT_EQ(zo_eng3d_getclippingzmax(), 65535);
    EXPECT_EQ(ptr_teng3d->bucketshift, 2);
    EXPECT_EQ(zo_eng3d_getfov(), 1000);
    EXPECT_EQ(ptr_teng3d->facebuffersize, 200);
    zo_eng3d_getbackgroundcolor(&r, &g, &b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    zo_orvandel_uninstalleng3d();
    EXPECT_EQ(zo_eng3d_isinstalled(), 0);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), used) << "the core's blocks are all given back";

    // the welding option is applied by the update
    zo_field_setnamedkeyvalue(field, "importer_weldingsize", "64");
    // No new core install is needed for this one: 64 / 256 gives 0.25 straight after the update.
    zo_orvandel_updateoption();
    EXPECT_EQ(ptr_teng3d->weldingsize, 0.25f);
    zo_orvandel_uninstall();
}

} // namespace
