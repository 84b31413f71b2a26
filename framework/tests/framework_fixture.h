// Fixture of the framework's tests: the driver started headless on a fresh disc with
// the virtual clock, the engine screen in its 640 x 528 mode, the console captured, and
// at the end every framework singleton gone and every memory block given back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_screen.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testsupport.h"

class FrameworkTest : public ::testing::Test
{
protected:
    // room for the error font's 512 x 512 glyph picture and the screens' pictures
    static zotest::DriverOptions options()
    {
        zotest::DriverOptions o;
        o.memorysize = 16 * 1048576;
        return o;
    }
    zotest::DriverRun driver{options()};
    int32_t usedblocks = 0;

    void SetUp() override
    {
        zo_screen_setmode(640, 528, 16, -1, "");
        ASSERT_EQ(zo_screen_getsizex(), 640);
        ASSERT_EQ(zo_screen_getsizey(), 528);
        usedblocks = zo_lowmem_getnbusedblock();
        zotest::captureConsole();
    }

    void TearDown() override
    {
        releaseFramework();
        // the registry keeps its list once a hook was inserted
        zo_plugin_callbackfree();
        EXPECT_EQ(zo_lowmem_getnbusedblock(), usedblocks) << "memory blocks were leaked";
    }

    // Deletes the singletons a test may have made, as the application's end does.
    static void releaseFramework();

    // A disc file from framework/tests/data, copied onto the test's disc.
    void addFixture(const std::string &name) const;
    void addDiscFile(const std::string &name, const std::string &text) const
    {
        driver.platform().addDiscFile(name, text);
    }
    // The shown frame against framework/tests/data/golden/<name>.png; with
    // ZO_UPDATE_GOLDEN=1 the frame becomes the golden picture first.
    void expectGolden(const std::string &name) const;
    // A frame saved earlier (by a child process, say) against the golden picture.
    static void expectGoldenFile(const std::string &shown, const std::string &name);
    // Frames of the driver last stepms each from now on (virtual clock), measured by
    // the driver's real-time frame timer.
    static void startFrames(int32_t stepms);
    // One frame of the stand-in: the low driver reads the remotes and the joysticks.
    static void flush();
};
