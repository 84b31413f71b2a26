// One hosting game run by the application from creation to deletion on the driver's
// real frames: the frame loop until the base's quit, the frames held after an error
// screen, the host's frame limit ending the game cleanly, and the pause.
#include "framework/tests/framework_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/classes/zo_actor.h"
#include "engine/classes/zo_base.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_font.h"
#include "framework/wg_app.h"
#include "framework/wg_cursor.h"
#include "framework/wg_effect.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_wiierror.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/wii/zo_lowdriver_state.h"

namespace
{

// What the last hosted game saw, kept past its deletion.
struct Seen {
    int updates = 0;
    int renders = 0;
    int loads = 0;
    int afterLoads = 0;
    bool installedHook = false; // the application's install hook ran inside Install
    bool deleted = false;
    int errorAt = 0;   // the update that leaves an error screen
    int quitAfter = 0; // 0: never asks to quit
    uint32_t framesAtQuit = 0;
    uint32_t framesAtFirst = 0; // before the first update: the loading screens are past
};
Seen g_seen;

class CountingGame : public WGMiniGame
{
public:
    CountingGame() : WGMiniGame(ePlayerConfDefault) {}
    ~CountingGame() override { g_seen.deleted = true; }
    void Load() override
    {
        g_seen.loads++;
        WGMiniGame::Load();
    }
    int Install() override
    {
        int r = WGMiniGame::Install();
        g_seen.installedHook = WGCursor::getexistinginstance() &&
                               WGSoundManager::getexistinginstance() &&
                               WGEffectManager::getexistinginstance();
        return r;
    }
    void Update() override
    {
        WGMiniGame::Update();
        if (g_seen.updates++ == 0)
            g_seen.framesAtFirst = sdk_getframecount();
        if (g_seen.updates == g_seen.errorAt)
            WGWiiError::mExitError = true; // an error screen was just closed
        if (g_seen.updates == g_seen.quitAfter) {
            zo_base_setflagquit(GetBaseRecord(), 0);
            g_seen.framesAtQuit = sdk_getframecount();
        }
    }
    void Render() override
    {
        WGMiniGame::Render();
        g_seen.renders++;
    }
};

class HostApp : public WGApp
{
public:
    HostApp() : WGApp(WithoutStartUp()) {}
    bool host = true;
    void CreateMiniGame() override
    {
        if (!host)
            return;
        WGMiniGame *game = new CountingGame;
        game->mConfigFile = "config/Game.cfg";
    }
    void AfterGameLoad() override { g_seen.afterLoads++; }
};

// The program's whole start (notice strap, logos, loading screen, banner), then one game.
class StartedHostApp : public WGApp
{
public:
    void CreateMiniGame() override
    {
        WGMiniGame *game = new CountingGame;
        game->mConfigFile = "config/Game.cfg";
    }
};

class FrameLoopTest : public FrameworkTest
{
protected:
    std::unique_ptr<HostApp> app;

    void SetUp() override
    {
        zo_bitmap_install();
        FrameworkTest::SetUp();
        g_seen = Seen();
        addDiscFile("config/Game.cfg", "LevelFile(\"empty\")\n");
        startFrames(17);
        app.reset(new HostApp);
    }
    void TearDown() override
    {
        app.reset();
        sdk_setframelimit(0);
        sdk_setframelimitpolling(0);
        FrameworkTest::TearDown();
    }
};

} // namespace

TEST_F(FrameLoopTest, GameRunsFromLoadToDeletionUntilItsBaseQuits)
{
    g_seen.quitAfter = 5;
    app->LaunchMiniGame();
    EXPECT_EQ(g_seen.loads, 1);
    EXPECT_EQ(g_seen.afterLoads, 1);
    EXPECT_TRUE(g_seen.installedHook);
    EXPECT_EQ(g_seen.updates, 5);
    EXPECT_EQ(g_seen.renders, 5);
    EXPECT_TRUE(g_seen.deleted);
    EXPECT_EQ(g_pMiniGame, nullptr);
    EXPECT_EQ(sdk_getframecount() - g_seen.framesAtFirst, 5u) << "one frame a pass";
    EXPECT_EQ(sdk_getframecount(), g_seen.framesAtQuit + 1) << "the quitting frame is the last";
    // the step after the game: its managers are gone, the loading screen let go
    EXPECT_EQ(WGSoundManager::getexistinginstance(), nullptr);
    EXPECT_EQ(WGCursor::getexistinginstance(), nullptr);
    EXPECT_EQ(WGEffectManager::getexistinginstance(), nullptr);
    EXPECT_EQ(zo_driver_extgetint(ZO_EXT_POINTERMASK) & 1, 0);
    EXPECT_EQ(app->mFrameLimitReached, 0);
}

TEST_F(FrameLoopTest, WithoutAHostingGameTheLaunchReturnsAtOnce)
{
    app->host = false;
    const uint32_t frames = sdk_getframecount();
    app->LaunchMiniGame();
    EXPECT_EQ(sdk_getframecount(), frames);
    EXPECT_EQ(g_seen.loads, 0);
}

TEST_F(FrameLoopTest, TenFramesAreHeldAfterAnErrorScreenThenTheGameRunsAgain)
{
    g_seen.errorAt = 2;
    g_seen.quitAfter = 4;
    app->LaunchMiniGame();
    EXPECT_EQ(g_seen.updates, 4);
    EXPECT_EQ(g_seen.renders, 4);
    EXPECT_FALSE(WGWiiError::mExitError);
    // a frame per update, and the ten frames of the recovery phase with only the
    // screen flushed (the pass that saw the error presents nothing)
    EXPECT_EQ(sdk_getframecount() - g_seen.framesAtFirst, 4u + 10u);
}

TEST_F(FrameLoopTest, FrameLimitQuitsTheGameAndEverythingIsGivenBack)
{
    sdk_setframelimit(int32_t(sdk_getframecount()) + 100);
    app->LaunchMiniGame(); // the game never asks to quit by itself
    EXPECT_EQ(app->mFrameLimitReached, 1);
    EXPECT_EQ(sdk_framelimitreached(), 1);
    EXPECT_TRUE(g_seen.deleted);
    EXPECT_EQ(g_pMiniGame, nullptr);
    // the pass that saw the limit asked the base to quit and was the last
    EXPECT_EQ(sdk_getframecount(), g_seen.framesAtFirst + uint32_t(g_seen.updates));
    EXPECT_GE(sdk_getframecount(), g_seen.framesAtFirst + 1);
    // with the application gone, nothing of the game is left
    app.reset();
    releaseFramework();
    zo_plugin_callbackfree(); // the hooks' list, as at the fixture's end
    EXPECT_EQ(zo_lowmem_getnbusedblock(), usedblocks) << "the game left blocks behind";
}

TEST_F(FrameLoopTest, PauseHoldsOnlyAnInitialisedGameAndNeverResumesAFinishedOne)
{
    struct FinishingGame : WGMiniGame {
        int finished = 0;
        int IsGameFinished() override { return finished; }
    };
    FinishingGame *game = new FinishingGame;
    game->mBase = zo_base::newbase();
    app->Pause(true);
    EXPECT_EQ(app->mPaused, 0) << "not initialised yet";
    EXPECT_EQ(app->mGameSpeed, 1.0f);

    game->mInitialised = 1;
    app->Pause(true);
    EXPECT_EQ(app->mPaused, 1);
    EXPECT_EQ(game->mPaused, 1);
    EXPECT_EQ(app->mGameSpeed, 0.0f);
    EXPECT_EQ(zo_base_getlock(game->GetBaseRecord()), 1);
    app->ChangeSpeed(0.25f);
    app->Pause(true); // no change: nothing happens
    EXPECT_EQ(app->mGameSpeed, 0.25f);

    game->finished = 1;
    app->Pause(false);
    EXPECT_EQ(app->mPaused, 1) << "a finished game stays paused";
    EXPECT_EQ(zo_base_getlock(game->GetBaseRecord()), 1);
    game->finished = 0;
    app->Pause(false);
    EXPECT_EQ(app->mPaused, 0);
    EXPECT_EQ(game->mPaused, 0);
    EXPECT_EQ(app->mGameSpeed, 1.0f);
    EXPECT_EQ(zo_base_getlock(game->GetBaseRecord()), 0);
    delete game;
}

TEST_F(FrameLoopTest, FullStartThenAnEmptyGameUntilItsBaseQuits)
{
    app.reset();
    sdk_setdiscroot(ZO_TEST_GAMEDISC); // the game's disc has no "config/Game.cfg": an empty game
    zo_font_install();
    startFrames(20);
    const OSTime t0 = OSGetTime();
    std::unique_ptr<StartedHostApp> started(new StartedHostApp);
    const double start = double(OSGetTime() - t0) / double(OS_TIMER_CLOCK);
    EXPECT_NEAR(start, 21.0 + 2 * 7.0, 0.1) << "the strap and two logos, nothing skipped";
    g_seen.quitAfter = 50;
    started->LaunchMiniGame();
    EXPECT_EQ(g_seen.updates, 50);
    EXPECT_TRUE(g_seen.deleted);
    EXPECT_EQ(sdk_getframecount() - g_seen.framesAtFirst, 50u);
    started.reset();
    EXPECT_EQ(g_pApp, nullptr);
    zo_font_uninstall();
    // the HOME menu the start allowed stays loaded until the driver's end
    zo_lowdriver_preloadhomemenu(0);
}

using FrameLoopDeathTest = FrameLoopTest;

TEST_F(FrameLoopDeathTest, FrameLimitEndsTheProgramAfterItsCleanShutdown)
{
    // the program's way: run the game, shut everything down, then end with the host's
    // frame-limit status; the limit itself no longer ends the process
    sdk_setframelimit(int32_t(sdk_getframecount()) + 100);
    EXPECT_EXIT(
        {
            app->LaunchMiniGame();
            const bool reached = app->mFrameLimitReached == 1;
            app.reset();
            releaseFramework();
            zo_plugin_callbackfree();
            const int32_t left = zo_lowmem_getnbusedblock() - usedblocks;
            fprintf(stderr, "shut down, %d blocks left\n", (int)left);
            fflush(stderr);
            exit(reached ? SDK_EXIT_FRAMELIMIT : 1);
        },
        ::testing::ExitedWithCode(SDK_EXIT_FRAMELIMIT), "shut down, 0 blocks left");
}
