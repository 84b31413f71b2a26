// The hose game's HUD and screen calls. The game keeps its own minimal HUD here: a
// three-second start countdown, the game timer over the build time, panning that ends
// at once, an end sequence acknowledged by A on either remote, and in-game screens
// that answer "play" (instructions) or "continue" (scores) on A of remote 0.
#include "game/minigames/gardeninghose/hosehud.h"

#include "framework/we_input.h"
#include "framework/wg_input.h"
#include "framework/wg_timer.h"
#include "game/core/dizozegame.h"

namespace
{

struct HudState {
    WETimer *countdown = nullptr;
    WETimer *gameTimer = nullptr;
    bool countdownStarted = false;
    bool panningStarted[2] = {false, false};
    bool endStarted = false;
    bool endDone = false;
    int screenKind = 0;
    int response = HoseHud::eResponseNone;
    int playerCount = 1;
};

HudState hud;

bool pressedA(int remote)
{
    return DizozeGame::GetControllerInput(remote, WGInput::A,
                                          WEInputDevice::ButtonState::JustPressed);
}

} // namespace

void HoseHud::Init(WGScreen *, MiniGameMode::Mode mode, float buildTime)
{
    Clear();
    hud.playerCount = mode == MiniGameMode::eSinglePlayer ? 1 : 2;
    hud.countdown = new WETimer;
    hud.countdown->Init(3.0f, 0, 1, "StartGameCountdown", 0, nullptr, nullptr, nullptr, nullptr);
    hud.gameTimer = new WETimer;
    hud.gameTimer->Init(buildTime, 0, 1, "GameTimer", 0, nullptr, nullptr, nullptr, nullptr);
}

void HoseHud::Clear()
{
    delete hud.countdown;
    delete hud.gameTimer;
    const int kind = hud.screenKind, response = hud.response;
    hud = HudState();
    // the screen outlives a HUD restart
    hud.screenKind = kind;
    hud.response = response;
}

void HoseHud::Update()
{
    if (hud.countdownStarted && hud.countdown && !hud.countdown->mRunning &&
        !hud.gameTimer->mRunning && hud.gameTimer->mTimeLeft == hud.gameTimer->mDuration)
        hud.gameTimer->Start();
    if (hud.endStarted && !hud.endDone)
        for (int i = 0; i < hud.playerCount; i++)
            if (pressedA(i))
                hud.endDone = true;
}

void HoseHud::Render() {}

void HoseHud::StartCountdown()
{
    if (!hud.countdown)
        return;
    hud.countdownStarted = true;
    hud.countdown->Start();
}

bool HoseHud::IsCountdownStarted()
{
    return hud.countdownStarted;
}

bool HoseHud::IsCountdownFinished()
{
    return hud.countdownStarted && hud.countdown && !hud.countdown->mRunning;
}

float HoseHud::GetTimeLeft()
{
    return hud.gameTimer ? hud.gameTimer->mTimeLeft : 0.0f;
}

void HoseHud::ForceCountdownTimerValues(float duration, float startTime, bool, bool, float)
{
    if (!hud.gameTimer)
        return;
    hud.gameTimer->Init(duration, 0, 1, "GameTimer", 0, nullptr, nullptr, nullptr, nullptr);
    hud.gameTimer->mTimeLeft = duration - startTime;
}

void HoseHud::FreezeTimer()
{
    if (hud.gameTimer)
        hud.gameTimer->SetPaused(1);
}

void HoseHud::StartPanning(int player)
{
    if (player == 0 || player == 1)
        hud.panningStarted[player] = true;
}

bool HoseHud::IsPanningStarted(int player)
{
    return (player == 0 || player == 1) && hud.panningStarted[player];
}

bool HoseHud::IsPanningFinished(int player)
{
    return IsPanningStarted(player);
}

void HoseHud::UpdateScoreSingle(int) {}
void HoseHud::UpdateScoreMulti(int, int) {}
void HoseHud::AddActionScoreLabel(zo_vector2d, int) {}
void HoseHud::SetNoScoreDuringGamePlay(bool) {}
void HoseHud::SetHoldAfterPanning(bool) {}
void HoseHud::HideAllItems() {}

void HoseHud::InitGameEnd(int, int, bool, float, float, bool, bool, float)
{
    hud.endStarted = true;
    hud.endDone = false;
}

bool HoseHud::IsEndDone()
{
    return hud.endDone;
}

void HoseHud::OpenScreen(MiniGame *, int kind, int, int)
{
    hud.screenKind = kind == eScreenInstructions || kind == eScreenScores ? kind : 0;
    hud.response = eResponseNone;
}

void HoseHud::UpdateScreen()
{
    if (hud.screenKind && hud.response == eResponseNone && pressedA(0))
        hud.response = eResponsePlay;
}

int HoseHud::GetScreenResponse()
{
    return hud.response;
}

void HoseHud::KillScreen()
{
    hud.screenKind = 0;
    hud.response = eResponseNone;
}

void HoseHud::RenderScreen() {}

void HoseHud::SetInPlay(bool) {}
