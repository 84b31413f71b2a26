// Fixture of the game's tests: the driver started headless on fresh disc and flash
// folders with the virtual clock, the engine screen in its 640 x 528 mode, the console
// captured, and at the end every game and framework singleton gone and every memory
// block given back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testsupport.h"

class GameTest : public ::testing::Test
{
protected:
    static zotest::DriverOptions options()
    {
        zotest::DriverOptions o;
        o.memorysize = 16 * 1048576;
        return o;
    }
    zotest::DriverRun driver{options()};
    int32_t usedblocks = 0;

    void SetUp() override;
    void TearDown() override;

    // The host path of a file of the title's flash-memory folder.
    std::string flashFile(const std::string &name) const
    {
        return driver.platform().userFile("nand/" + name);
    }
    // The disc pictures of the save banner, so that a banner can be built.
    void addBannerPictures() const;
    // One frame of the stand-in (the low driver reads the remotes), then the input.
    static void frame();
};
