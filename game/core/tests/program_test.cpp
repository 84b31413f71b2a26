// The game program run whole in a child process: the built disc folder with the test's
// own start settings, a fresh user folder, the virtual clock and a remote script.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdk/sdk.h"
#include "tests/support/zo_testsupport.h"

namespace
{

// Status is the program's exit code, or -1 if it could not be started or did not exit normally.
// Lines holds its standard output and error output together, without line ends.
struct GameRun {
    int status = -1;
    std::vector<std::string> lines;
};

// Runs the game on a copy of the built disc whose start settings are config.
GameRun runGame(const zotest::TempDir &dir, const std::string &config, const std::string &input,
                int frameLimit)
{
    namespace fs = std::filesystem;
    // The start settings are written into a copy, so the built disc stays as it is for other
    // tests.
    fs::copy(ZO_TEST_GAMEDISC, dir.file("disc"), fs::copy_options::recursive);
    zotest::writeFile(dir.file("disc/config/ZeraveZed.cfg"), config);
    fs::create_directories(dir.file("user"));
    zotest::writeFile(dir.file("input.txt"), input);
    // The virtual clock, the fixed frame step and the seed make runs repeatable, and timeout ends
    // a program that hangs. Error output is joined to standard output because the tests search it
    // for sanitizer reports.
    std::string command = std::string("timeout 600 '") + ZO_TEST_GARDEN + "' --disc='" +
                          dir.file("disc") + "' --user='" + dir.file("user") +
                          "' --virtual-clock --tv=eurgb60 --frame-step=17 --seed=1 --input='" +
                          dir.file("input.txt") + "' --frame-limit=" + std::to_string(frameLimit) +
                          " 2>&1";
    GameRun run;
    FILE *out = popen(command.c_str(), "r");
    if (!out)
        return run;
    char buffer[4096];
    // fgets hands over at most 4095 characters at a time, so a longer line would arrive as several
    // entries.
    while (fgets(buffer, sizeof buffer, out)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        run.lines.push_back(line);
    }
    int raw = pclose(out);
    // pclose returns a wait status, not the exit code, which has to be taken out of it.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// A remote on channel 0 whose A button is pressed and let go every 63 polls; with
// onBack its pointer rests on the in-game screens' left leaf ("Back").
std::string pressesOfA(bool onBack = false)
{
    std::string script = "connect 0 core\n";
    if (onBack)
        script += "point 0 -0.59 0.76\n";
    // Each round is 60 polls of waiting and 3 with A held, so the thirty rounds cover 1890 polls.
    for (int i = 0; i < 30; i++)
        script += "wait 60\nhold 0 A\nwait 3\nfree 0 A\n";
    return script;
}

std::vector<std::string> chainLabels(const GameRun &run)
{
    std::vector<std::string> out;
    // rfind with start position 0 can match at the beginning of the line alone, which makes it a
    // prefix test. Labels keep the order in which they were printed.
    for (const std::string &line : run.lines)
        if (line.rfind("CreateChild-", 0) == 0 || line.rfind("RemoveChild-", 0) == 0)
            out.push_back(line);
    return out;
}

std::string text(const GameRun &run)
{
    std::string all;
    for (const std::string &line : run.lines)
        all += line + "\n";
    return all;
}

} // namespace

TEST(GameProgram, TheLauncherRunsChildAfterChildAndTheRunEndsCleanlyAtTheFrameLimit)
{
    zotest::TempDir dir("zo_garden");
    GameRun run =
        runGame(dir, "Minigame(\"12\")\nGameplayMode(\"1\")\nEmptyModeEndsAfter(\"100\")\n",
                pressesOfA(true), 900);
    // Stops the test here if the game crashed, hung or quit early, since the labels would then be
    // incomplete. The whole output is shown as the reason.
    ASSERT_EQ(run.status, SDK_EXIT_FRAMELIMIT) << text(run);
    EXPECT_EQ(text(run).find("Sanitizer"), std::string::npos) << text(run);
    std::vector<std::string> labels = chainLabels(run);
    const std::vector<std::string> create = {"CreateChild-UninstallBase",
                                             "CreateChild-MiniGame::Clear",
                                             "CreateChild-MiniGame::Unload",
                                             "CreateChild-ReleaseBase",
                                             "CreateChild-MiniGame::LoadWorld",
                                             "CreateChild-MiniGame::Load",
                                             "CreateChild-InstallBase",
                                             "CreateChild-MiniGame::CreateScreens",
                                             "CreateChild-CoreGame::InitGameActors",
                                             "CreateChild-MiniGame::Start",
                                             "CreateChild-MiniGame::Init"};
    // Eleven labels create the first child, twelve remove it and eleven create the next, 34 in
    // all. The size is asserted first because the checks below index up to label 33.
    ASSERT_GE(labels.size(), create.size() + 12 + create.size()) << text(run);
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 11), create);
    // Labels 11 to 22 are the removal chain, of which the first and last are checked; the second
    // creation starts at 23.
    EXPECT_EQ(labels[11], "RemoveChild-StartLoadingScreen");
    EXPECT_EQ(labels[22], "RemoveChild-Init");
    EXPECT_EQ(std::vector<std::string>(labels.begin() + 23, labels.begin() + 34), create)
        << "the next frame starts a new child";
    // The profile save must have reached the flash folder inside the run's own user folder.
    EXPECT_TRUE(zotest::fileExists(dir.file("user/nand/GARD.sav")));
}

TEST(GameProgram, AnUnknownFirstModeRunsTheEmptyMode)
{
    zotest::TempDir dir("zo_garden");
    GameRun run = runGame(dir, "Minigame(\"99\")\n", pressesOfA(), 900);
    ASSERT_EQ(run.status, SDK_EXIT_FRAMELIMIT) << text(run);
    EXPECT_EQ(text(run).find("Sanitizer"), std::string::npos) << text(run);
    // An empty list also results if nothing ran at all, so the next check looks for the base's own
    // message as proof that the start-up got that far.
    EXPECT_TRUE(chainLabels(run).empty()) << "the empty mode starts no child";
    EXPECT_NE(text(run).find("Installing base"), std::string::npos) << text(run);
}
