// Disc data the game cannot start or show its menu without: start settings and the
// menu's sprite-set lists that cannot be read end the boot on the fatal disc error's
// screen, after a line naming the file, and never start a game they do not name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/sdk/sdk.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testgame.h"

namespace
{

// Every console line of the run goes to stderr as well, for a run that ends the process.
void echoConsole()
{
    zotest::captureConsole([](const std::string &line) {
        fprintf(stderr, "%s\n", line.c_str());
        fflush(stderr);
    });
}

} // namespace

// Each damaged file ends the boot before the game's first frame (which prints a '#'
// line): the file is named, then the fatal disc error ends the headless run.
TEST(MenuDiscError, UnreadableStartSettingsOrMenuListsEndOnTheFatalDiscError)
{
    const std::string start = "config/ZeraveZed.cfg", menu = "config/MainMenu/Menu.cfg",
                      sets = "config/MainMenu/SpriteSets.cfg";
    const std::string whole = "Minigame(\"-2\")\nGameplayMode(\"1\")\n";
    struct Case {
        const char *what;
        std::string file, text;
        const char *why; // a regular expression for the line naming the file
    } cases[] = {
        {"empty start settings", start, "",
         "CoreGame::StartGame\\(\\) error: \\[config/ZeraveZed.cfg\\] no first game mode"},
        {"start settings without the first mode", start, "GameplayMode(\"2\")\n",
         "CoreGame::StartGame\\(\\) error: \\[config/ZeraveZed.cfg\\] no first game mode"},
        {"start settings cut short", start, whole.substr(0, 12),
         "CreateFieldFromFile\\(\\) error: \\[config/ZeraveZed.cfg\\] line 1 is not a key"},
        {"binary start settings", start, std::string("\x89PNG\r\n\x1a\n\0\0", 10),
         "CreateFieldFromFile\\(\\) error: \\[config/ZeraveZed.cfg\\] line 1 is not a key"},
        {"menu lists emptied", menu, "",
         "DizozeMenu::Load\\(\\) error: \\[config/MainMenu/Menu.cfg\\] no SPRITESET_LIST_PATH"},
        {"sprite-set list cut short", sets, "SPRITESET_COUNT(\"8\")\nSPRITESET_PATH(\"conf",
         "DizozeMenu::Load\\(\\) error: \\[config/MainMenu/SpriteSets.cfg\\] sprite sets not "
         "loaded"},
        {"sprite-set list without its keys", sets, "1(\"MenuCommon\")\n",
         "LoadSpriteSets\\(\\) error: \\[config/MainMenu/SpriteSets.cfg\\] no SPRITESET_COUNT"},
        {"a listed set emptied", "config/SpriteSets/MenuProfile.cfg", "",
         "\\[config/SpriteSets/MenuProfile.cfg\\] empty file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zotest::GameOptions o;
        o.disc = ZO_TEST_GAMEDISC;
        o.frames = 20;
        o.discFiles[c.file] = c.text;
        o.beforeBoot = [] { echoConsole(); };
        zotest::GameRun run(o);
        run.onFrame = [](int32_t frame) {
            if (frame == 0) {
                fprintf(stderr, "#the game runs\n");
                fflush(stderr);
            }
        };
        EXPECT_EXIT(run.run(), ::testing::ExitedWithCode(SDK_EXIT_DISCFATAL),
                    std::string(c.why) + "[^#]*fatal disc error: the program ends");
    }
}
