// The game program on the built disc in a child process, as a player starts it: the
// strap and the logos skipped with A (the release that skips the last logo also leaves
// the start screen: nothing reads the remotes between the two), the pointer on the
// credits choice and A released there, and a frame limit a few frames after the script:
// the last frame shows the credits screen.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/sdk/sdk.h"
#include "tests/support/zo_testplatform.h"
#include "tests/support/zo_testsupport.h"

namespace
{

const char k_script[] = "wait 200\nhold 0 A\nwait 2\nfree 0 A\n"
                        "wait 140\nhold 0 A\nwait 2\nfree 0 A\n"
                        "wait 140\nhold 0 A\nwait 2\nfree 0 A\n"
                        // the loading of the menu and the frames held after it
                        "wait 400\n"
                        "point 0 0 0.45\nwait 60\n"
                        "hold 0 A\nwait 4\nfree 0 A\nwait 20\n";

} // namespace

TEST(MenuProgram, TheProgramRunsTheMenuFromTheBuiltDiscAndEndsCleanlyAtTheFrameLimit)
{
    namespace fs = std::filesystem;
    zotest::TempDir dir("zo_garden_menu");
    fs::create_directories(dir.file("user"));
    fs::create_directories(dir.file("frames"));
    zotest::writeFile(dir.file("input.txt"), std::string(k_script));
    const int limit = 1000;
    std::string command = std::string("timeout 900 '") + ZO_TEST_GARDEN + "' --disc='" +
                          ZO_TEST_GAMEDISC + "' --user='" + dir.file("user") +
                          "' --virtual-clock --tv=eurgb60 --frame-step=17 --seed=1 --frames='" +
                          dir.file("frames") + "' --input='" + dir.file("input.txt") +
                          "' --frame-limit=" + std::to_string(limit) + " 2>&1";
    std::string output;
    FILE *out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, out))
        output += buffer;
    int raw = pclose(out);
    ASSERT_TRUE(WIFEXITED(raw)) << output;
    EXPECT_EQ(WEXITSTATUS(raw), SDK_EXIT_FRAMELIMIT) << output;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
    // every file the menu reads is on the built disc
    EXPECT_EQ(output.find("not found."), std::string::npos) << output;
    EXPECT_NE(output.find("frame limit"), std::string::npos) << output;
    char last[64];
    snprintf(last, sizeof last, "frames/frame_%06d.png", limit);
    uint32_t w = 0, h = 0;
    zotest::bytes rgb;
    std::string error;
    ASSERT_TRUE(zotest::readPng(dir.file(last), &w, &h, &rgb, &error)) << error;
    ASSERT_EQ(w, 640u);
    ASSERT_GE(rgb.size(), size_t(w) * h * 3);
    // the credits screen: its evening sky is orange where the main menu's is blue
    for (int y : {5, 300}) {
        SCOPED_TRACE(y);
        const size_t at = (size_t(y) * w + 10) * 3;
        EXPECT_GT(int(rgb[at]), int(rgb[at + 2]) + 60) << "red over blue at (10, " << y << ")";
    }
}
