// The controller status overlay inside the application's frame loop: a two-player game
// that loses remote 1 is held (its updates stop, its base locked) while the exit is
// offered, and minus then goes on alone: single player, the quit request read by the
// running mode, the game resumed and ended.
#include "game/core/tests/game_fixture.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/base/zo_base_run.h"
#include "framework/wg_app.h"
#include "framework/wg_cursor.h"
#include "game/core/controllerstatus.h"
#include "game/core/coregame.h"
#include "game/core/dizozeapp.h"
#include "game/core/events.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_input.h"

namespace
{

using Overlay = ComplementaryControllerErrorManager;

// What one frame of the loop left behind.
struct Seen {
    int hostUpdates;
    bool appPaused, gamePaused, baseLocked, remoteMissing, lowBattery, quitAsked, single;
    int cursors;
    float speed;
};
std::vector<Seen> g_frames;
int g_hostUpdates = 0;
int g_ends = 0;

class CountingCore : public CoreGame
{
public:
    CountingCore() : CoreGame(WGMiniGame::ePlayerConfDefault) {}
    void Update() override
    {
        g_hostUpdates++;
        CoreGame::Update();
    }
};

// Ends the hosting game once its first mode has ended.
struct EndListener : EventDispatcher::EventListener {
    int OnEventMiniGameEnd(const Event &) override
    {
        g_ends++;
        g_pDizozeApp->ChangeState(0);
        return 1;
    }
};

class OverlayApp : public DizozeApp
{
public:
    OverlayApp() : DizozeApp(WithoutStartUp()) {}
    void CreateMiniGame() override
    {
        mCoreGame = new CountingCore;
        g_pMiniGame = mCoreGame;
    }
    // The application's update, then what the frame left; on the first frame the
    // running mode asks for a second remote and offers the exit, as a two-player
    // game's menus and modes do.
    void Update() override
    {
        Overlay *overlay = Overlay::getinstance();
        if (g_frames.empty()) {
            GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::eMultiPlayer);
            overlay->SetPlayerTwoNeeded(true);
            overlay->SetExitOffered(true);
            CoreGame::Get()->GetRootGame()->AddListener(new EndListener);
        }
        DizozeApp::Update();
        zo_tbase *base = g_pMiniGame->GetBaseRecord();
        g_frames.push_back(
            {g_hostUpdates, mPaused != 0, g_pMiniGame->mPaused != 0,
             base && zo_base_getlock(base) != 0, overlay->IsPlayerTwoNotConnected(),
             overlay->IsPlayerOneLowBattery(), overlay->IsQuitRequested(),
             GameGlobals::getinstance()->GetGameplayMode() == MiniGameMode::eSinglePlayer,
             WGCursor::getinstance()->GetNbrCursors(), mGameSpeed});
    }
};

class OverlayFrame : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        addBannerPictures(); // the mode's end saves the profiles
        g_frames.clear();
        g_hostUpdates = 0;
        g_ends = 0;
        sdk_setframestep(17);
        // the empty mode, one that runs until it is ended
        driver.platform().addDiscFile("config/ZeraveZed.cfg",
                                      std::string("Minigame(\"10\")\nGameplayMode(\"2\")\n"));
        sdk_setframelimit(int32_t(sdk_getframecount()) + 600); // a stuck loop still ends
    }
    void TearDown() override
    {
        sdk_setframelimit(0);
        sdk_setframelimitpolling(0);
        sdk_setframestep(0);
        GameTest::TearDown();
    }
};

} // namespace

TEST_F(OverlayFrame, LosingRemoteOneHoldsTheGameAndMinusGoesOnAlone)
{
    ASSERT_EQ(sdk_input_parsescript("connect 0 core battery 0 1\nwait 30\ndisconnect 1\n"
                                    "wait 60\nhold 0 minus\nwait 3\nfree 0 minus\nwait 60\n",
                                    "test"),
              0);
    std::unique_ptr<OverlayApp> app(new OverlayApp);
    app->LaunchMiniGame();
    EXPECT_EQ(g_pMiniGame, nullptr) << "the loop ended and the game was deleted";
    EXPECT_EQ(app->mFrameLimitReached, 0) << "ended by the mode, not by the limit";
    ASSERT_GT(g_frames.size(), 40u);

    size_t paused = 0, resumed = 0;
    for (size_t i = 0; i < g_frames.size(); i++) {
        if (!paused && g_frames[i].appPaused)
            paused = i;
        if (paused && !resumed && !g_frames[i].appPaused)
            resumed = i;
    }
    ASSERT_GT(paused, 0u) << "never paused";
    ASSERT_GT(resumed, paused) << "never resumed";
    EXPECT_TRUE(g_frames[paused].remoteMissing);
    EXPECT_TRUE(g_frames[10].lowBattery) << "remote 0's battery 1 shows player one's icon";

    // held: the hosting game is not updated, its base is locked, no cursor, speed 0
    for (size_t i = paused + 1; i < resumed; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_frames[i].hostUpdates, g_frames[paused].hostUpdates);
        EXPECT_TRUE(g_frames[i].gamePaused);
        EXPECT_TRUE(g_frames[i].baseLocked);
        EXPECT_EQ(g_frames[i].cursors, 0);
        EXPECT_EQ(g_frames[i].speed, 0.0f);
    }
    EXPECT_GT(resumed - paused, 30u) << "held until minus, not by the remote's return";

    // minus: single player, the quit request, the game resumed; the mode reads the
    // request in its next update and ends, which ends the hosting game
    const Seen &back = g_frames[resumed];
    EXPECT_TRUE(back.quitAsked);
    EXPECT_FALSE(back.remoteMissing);
    EXPECT_FALSE(back.gamePaused);
    EXPECT_FALSE(back.baseLocked);
    EXPECT_EQ(back.speed, 1.0f);
    EXPECT_TRUE(back.single);
    EXPECT_FALSE(g_frames[resumed - 1].single) << "two players until minus";
    EXPECT_EQ(g_ends, 1);
    EXPECT_FALSE(Overlay::mPlayerTwoNeeded);
    EXPECT_GT(g_frames.back().hostUpdates, back.hostUpdates);
    EXPECT_FALSE(g_frames.back().quitAsked) << "the mode took the request";
    EXPECT_LE(g_frames.size(), resumed + 3) << "the game ended right after";
}
