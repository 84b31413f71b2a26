// The game program's --help: what a player needs first (keys, how to quit, where saves
// go), then every option the program takes, each one the stand-in's option reader
// knows, then the window's table of keys.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/sdk/sdk.h"
#include "tests/support/zo_testplatform.h"

namespace
{

std::string helpText(int *status)
{
    std::string text;
    FILE *out = popen((std::string("'") + ZO_TEST_GARDEN + "' --help 2>&1").c_str(), "r");
    if (!out)
        return text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;)
        text.append(buffer, n);
    const int raw = pclose(out);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return text;
}

// The options a text names: words that start with "--" after a blank, as written
// ("--disc=FOLDER", "--window"), --help left out.
std::set<std::string> optionsIn(const std::string &text)
{
    std::set<std::string> found;
    for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
        if (at > 0 && text[at - 1] != ' ' && text[at - 1] != '\n')
            continue;
        size_t end = at + 2;
        while (end < text.size() && (std::islower((unsigned char)text[end]) || text[end] == '-'))
            end++;
        if (end < text.size() && text[end] == '=')
            for (end++; end < text.size() && std::isalpha((unsigned char)text[end]);)
                end++;
        found.insert(text.substr(at, end - at));
    }
    found.erase("--help");
    return found;
}

} // namespace

TEST(GameHelp, PlayersEssentialsComeFirstThenEveryOptionTheProgramTakes)
{
    int status = -1;
    const std::string help = helpText(&status);
    ASSERT_EQ(status, 0) << help;

    // the player's part, in this order, before the first option
    const size_t options = help.find("\nOptions");
    ASSERT_NE(options, std::string::npos) << help;
    size_t at = 0;
    for (const char *part : {"arrow keys", "walking in the garden", "W/A/S/D",
                             "Quitting:", "close the window", "Saves:", "nand/"}) {
        const size_t found = help.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " in:\n" << help;
        EXPECT_LT(found, options) << part;
        at = found;
    }
    // an --input script under a window: the help says which source wins
    EXPECT_NE(help.find("In a window the window's keys"), std::string::npos) << help;

    // every option a player or a script may give
    for (const char *option :
         {"--frames=", "--input=", "--seed=", "--frame-limit=", "--audio=", "--language=",
          "--disc=", "--user=", "--nand=", "--headless", "--window", "--scale=", "--fullscreen",
          "--virtual-clock", "--frame-step=", "--tv=", "--sound=", "--scan="})
        EXPECT_NE(help.find(option), std::string::npos) << option;

    // and no option the program does not take: each one listed, as written there, is
    // read by the stand-in's option reader (which leaves unknown ones in argv)
    const std::set<std::string> listed = optionsIn(help);
    EXPECT_GE(listed.size(), 18u);
    {
        zotest::TestPlatform platform;
        testing::internal::CaptureStderr();
        for (const std::string &option : listed) {
            std::string copy = option;
            char program[] = "garden";
            char *argv[] = {program, &copy[0], nullptr};
            int argc = 2;
            sdk_parseoptions(&argc, argv);
            EXPECT_EQ(argc, 1) << option << " is not an option of the program";
        }
        testing::internal::GetCapturedStderr();
    }

    // the window's options and the whole key table follow
    const size_t table = help.find("Window (");
    ASSERT_NE(table, std::string::npos);
    EXPECT_GT(table, options);
    EXPECT_NE(help.find("key    Return", table), std::string::npos);
}
