// The game application's launch states and quit request, "getlanguage" called from a
// compiled script, and the start settings of "config/ZeraveZed.cfg".
#include "game/core/tests/game_fixture.h"

#include <cstring>
#include <memory>
#include <string>

#include "engine/base/zo_base_run.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_texteditor.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/script/compiler/zo_vubcompiler.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vub_internal.h"
#include "framework/wg_app.h"
#include "game/core/coregame.h"
#include "game/core/dizozeapp.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"
#include "game/core/testmodes.h"
#include "platform/sdk/sdk.h"

namespace
{

// Calls a DizozeApp and a CoreGame directly, both made without the normal start-up, and checks
// return values, states and console lines. The core is made after the application and destroyed
// before it, and the shared teardown with its block count comes last. Tests of the start settings
// first put a configuration file on the driver's disc and then have the core read it, while the
// script test replaces the application for each language.
class GameApp : public GameTest
{
protected:
    std::unique_ptr<DizozeApp> app;
    CoreGame *core = nullptr;

    void SetUp() override
    {
        GameTest::SetUp();
        app.reset(new DizozeApp(WGApp::WithoutStartUp()));
        core = new CoreGame(WGMiniGame::ePlayerConfDefault);
    }
    void TearDown() override
    {
        // Uninstall comes before the delete, while the core is still whole.
        if (core) {
            core->Uninstall();
            delete core;
        }
        // The application is released by hand because the unique_ptr member would otherwise die
        // with the fixture object, after the block count in GameTest::TearDown.
        app.reset();
        GameTest::TearDown();
    }
};

TEST_F(GameApp, OnlyTheThreeLaunchStatesAreAccepted)
{
    // The value 2 lies between accepted ones and must still be refused, so a plain range test from
    // 0 to 3 would fail here.
    struct Case {
        int state;
        bool accepted;
    } cases[] = {{-1, false}, {0, true}, {1, true}, {2, false}, {3, true}, {4, false}};
    for (const Case &c : cases) {
        // Every pass starts from the same state, so a refused number can be seen to leave it
        // alone: 4 must answer false and still read eRelaunch.
        app->mAppState = DizozeApp::eRelaunch;
        EXPECT_EQ(app->SetMiniGame(c.state), c.accepted) << c.state;
        EXPECT_EQ(app->mAppState, c.accepted ? c.state : int(DizozeApp::eRelaunch)) << c.state;
    }
}

TEST_F(GameApp, TheFirstInstallEndsTheLaunchesAfterIt)
{
    // Only eFirstLaunch changes, to eQuit; the other two states must come through an install
    // untouched.
    struct Case {
        int before, after;
    } cases[] = {{DizozeApp::eFirstLaunch, DizozeApp::eQuit},
                 {DizozeApp::eRelaunch, DizozeApp::eRelaunch},
                 {DizozeApp::eQuit, DizozeApp::eQuit}};
    for (const Case &c : cases) {
        app->mAppState = c.before;
        app->AfterGameInstall();
        EXPECT_EQ(app->mAppState, c.after) << c.before;
    }
}

TEST_F(GameApp, ChangeStateAsksTheBaseToQuitWithZeroWhateverTheArgument)
{
    // The base record is fetched only after a root mode exists, its world is loaded and the base
    // is installed. The empty mode is enough, since only the quit request is looked at.
    core->SetRootGame(new MiniGameEmpty(MiniGameMode::eSinglePlayer));
    core->mRootGame->LoadWorld();
    core->InstallBase();
    zo_tbase *base = core->GetBaseRecord();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(zo_base_flush(base), -1) << "nothing asked yet";
    for (int n : {0, 1, 3, -7, 12345}) {
        app->ChangeState(n);
        EXPECT_EQ(zo_base_flush(base), 0) << n;
        // The second flush must answer -1 again: the first one consumed the request, so a value
        // left over from one pass cannot satisfy the next.
        EXPECT_EQ(zo_base_flush(base), -1) << "handed over once: " << n;
    }
    // without a hosting game there is nothing to ask
    CoreGame *keep = core;
    // The global is null only around the call and is put back before the flush. The base still
    // exists, so -1 shows that no request reached it.
    g_pMiniGame = nullptr;
    app->ChangeState(1);
    g_pMiniGame = keep;
    EXPECT_EQ(zo_base_flush(base), -1);
}

// "getlanguage" registered into a compiled script by the game's registration callback
// answers the application's language code as a pointer.
TEST_F(GameApp, GetLanguageFromAScriptAnswersTheApplicationsCode)
{
    // The script keeps the answer in its variable "code", which the test later finds by name in
    // the variable table.
    const char source[] = "class langprobe\n"
                          "declareexternfunction void,getlanguage,nothing\n"
                          "dim code,void\n"
                          "label main\n"
                          "code = getlanguage()\n"
                          "end 0\n";
    zo_vub_install();
    // Inserted once before the loop; each pass then runs zo_plugin_ginstall on its newly compiled
    // script, before the script calls the function.
    zo_plugin_callbackinsert("zo_externplugin_ginstallcb",
                             (zo_tfunction)DizozeApp::registerCfunctions_callback);
    struct Case {
        int32_t language;
        const char *code;
    } cases[] = {{3, "fr"}, {0, "en"}, {2, "ge"}};
    for (const Case &c : cases) {
        sdk_setlanguage(c.language);
        app.reset(); // the language is taken when the application is made
        // The old application is already gone at this point. With this reset alone, the new one
        // would be built while the old one was still alive.
        app.reset(new DizozeApp(WGApp::WithoutStartUp()));
        zo_vub_precompile(
            zo_winbox_texteditorcreatefrombuffer(source, (int32_t)std::strlen(source)));
        zo_tvub *script = zo_vub_finishprecompilation();
        ASSERT_NE(script, nullptr) << zotest::consoleText();
        zo_plugin_ginstall(script);
        ASSERT_EQ(zo_vub_execute(script, zo_vub_getlabeladress(script, "main"), 0, 0.0f, nullptr),
                  0)
            << zotest::consoleText();
        // The names are searched for a part, not for an exact match, and the last hit is kept. The
        // start value -1 makes the assertion below fail when no name contains "code".
        int32_t v = -1;
        for (int32_t i = 0; i < zo_stringarray_getnbstring(ptr_tvubcontainer->variablename); i++)
            if (std::strstr(zo_stringarray_getstring(ptr_tvubcontainer->variablename, i), "code"))
                v = i;
        ASSERT_GE(v, 0);
        // The variable's value is a number that holds the address of the text, hence the cast back
        // to a pointer.
        const char *answer = (const char *)ptr_tvubcontainer->variables[v].value;
        ASSERT_NE(answer, nullptr) << c.language;
        EXPECT_STREQ(answer, c.code) << c.language;
        // Everything the script made is released only after the answer has been compared, and
        // before the next language compiles its own script.
        zo_vub_freeall();
    }
    sdk_setlanguage(1);
    zo_vub_install();
}

// The first game mode comes from the first element of "Minigame" and the gameplay mode
// from the first of "GameplayMode"; an unknown id makes the empty mode.
TEST_F(GameApp, StartSettingsTakeTheFirstElementOfEachKey)
{
    // The rows "12,7" and "7,12" hold the same ids in both orders: only the first gives a
    // MiniGameLoader, so the second element has no say. A missing "GameplayMode" and the text "x"
    // both give mode 0.
    struct Case {
        const char *config;
        int first;
        bool loader;
        int mode;
    } cases[] = {
        {"Minigame(\"3,7\")\nGameplayMode(\"2,1\")\n", 3, false, 2},
        {"Minigame(\"12,7\")\nGameplayMode(\"1\")\n", 12, true, 1},
        {"Minigame(\"7,12\")\n", 7, false, 0},
        {"Minigame(\"99\")\nGameplayMode(\"1\")\n", 99, false, 1},
        {"GameplayMode(\"x\")\n", 0, false, 0},
    };
    // Read before the test has put any file on the disc, to see the defaults.
    const CoreGame::StartSettings none = CoreGame::ReadStartSettings();
    EXPECT_EQ(none.first, 0) << "no file: the first id";
    EXPECT_EQ(none.mode, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.config);
        driver.platform().addDiscFile("config/ZeraveZed.cfg", std::string(c.config));
        const CoreGame::StartSettings s = CoreGame::ReadStartSettings();
        // The unique_ptr owns the created mode, so it is destroyed at the end of each pass and
        // does not count as a leak.
        std::unique_ptr<MiniGame> first(CoreGame::CreateMiniGame(s.first, 0));
        EXPECT_EQ(s.first, c.first);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(dynamic_cast<MiniGameLoader *>(first.get()) != nullptr, c.loader);
        if (c.first == 99) {
            EXPECT_NE(dynamic_cast<MiniGameEmpty *>(first.get()), nullptr) << "unknown id";
        }
        EXPECT_EQ(s.mode, c.mode);
    }
    driver.platform().addDiscFile("config/ZeraveZed.cfg",
                                  std::string("Minigame(\"3,7\")\nEmptyModeEndsAfter(\"40,2\")\n"));
    const CoreGame::StartSettings s = CoreGame::ReadStartSettings();
    EXPECT_EQ(s.first, 3) << "the first element, not the second";
    // "40,2" gives 40: this key takes its first element as well.
    EXPECT_EQ(s.emptyEndsAfter, 40);

    // the whole start builds that mode as the chain's root
    driver.platform().addDiscFile("config/ZeraveZed.cfg",
                                  std::string("Minigame(\"12,3\")\nGameplayMode(\"1\")\n"));
    // StartGame gets no settings from the test, so the mode must come from the file just written.
    // With a single mode in the chain, the root is also its last child.
    core->StartGame();
    EXPECT_NE(dynamic_cast<MiniGameLoader *>(core->GetRootGame()), nullptr);
    EXPECT_EQ(core->GetUltimateChild(), core->GetRootGame());
    EXPECT_EQ(GameGlobals::getinstance()->mGameplayMode, 1);
}

// A gameplay mode outside the enumeration is refused with a line naming the key and the
// file, and the start keeps 0; the globals never answer a number outside it either.
TEST_F(GameApp, GameplayModeOutsideTheEnumerationIsRefused)
{
    // The rows take the nearest numbers on both sides of the range 0 to 2, and the largest 32-bit
    // integer, which must be reported as it stands.
    const struct {
        const char *value;
        const char *line;
    } cases[] = {
        {"7", "7 out of range 0..2, 0 kept"},
        {"3", "3 out of range 0..2, 0 kept"},
        {"-1", "-1 out of range 0..2, 0 kept"},
        {"2147483647", "2147483647 out of range 0..2, 0 kept"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        driver.platform().addDiscFile("config/ZeraveZed.cfg", "Minigame(\"3\")\nGameplayMode(\"" +
                                                                  std::string(c.value) + "\")\n");
        // Emptied on every pass, so the line found below comes from this value and not from an
        // earlier one.
        zotest::consoleLines().clear();
        const CoreGame::StartSettings s = CoreGame::ReadStartSettings();
        EXPECT_EQ(s.mode, 0);
        EXPECT_EQ(s.first, 3) << "the other keys are still read";
        EXPECT_TRUE(
            zotest::consoleSaw(std::string("CoreGame::ReadStartSettings : "
                                           "\"GameplayMode\" in \"config/ZeraveZed.cfg\": ") +
                               c.line))
            << zotest::consoleText();
    }
    // the valid modes pass without a line
    for (int mode = 0; mode <= 2; mode++) {
        // This file has no "Minigame" key, so the empty console also shows that a missing key is
        // passed over in silence.
        driver.platform().addDiscFile("config/ZeraveZed.cfg",
                                      "GameplayMode(\"" + std::to_string(mode) + "\")\n");
        zotest::consoleLines().clear();
        EXPECT_EQ(CoreGame::ReadStartSettings().mode, mode);
        EXPECT_TRUE(zotest::consoleLines().empty()) << zotest::consoleText();
    }

    GameGlobals *globals = GameGlobals::getinstance();
    const struct {
        int32_t stored;
        MiniGameMode::Mode answered;
    } stored[] = {{1, MiniGameMode::eSinglePlayer},
                  {2, MiniGameMode::eMultiPlayer},
                  {0, MiniGameMode::eNone},
                  {7, MiniGameMode::eNone},
                  {-5, MiniGameMode::eNone}};
    for (const auto &c : stored) {
        // Written straight into the field, past the check made when the file is read, so that the
        // getter's own check is what gets tested: 7 and -5 must answer eNone.
        globals->mGameplayMode = c.stored;
        EXPECT_EQ(globals->GetGameplayMode(), c.answered) << c.stored;
    }
    globals->mGameplayMode = MiniGameMode::eSinglePlayer;
}

} // namespace
