// The hose game's HUD calls: the shared UIManager.
#include "game/minigames/gardeninghose/hosehud.h"

#include "game/core/minigame.h"
#include "game/core/uimanager.h"

namespace
{

// Index of a player in the manager's per-player panning arrays: 1 gives slot 1 and any other
// number, 0 and 2 included, gives slot 0, so a stray player number cannot index past the second
// entry.
int slot(int player)
{
    return player == 1 ? 1 : 0;
}

} // namespace

void HoseHud::Init(WGScreen *screen, MiniGameMode::Mode mode, float buildTime)
{
    // The time and the score panels are set after the manager's Init, so nothing Init does to the
    // same state can undo them.
    MiniGame::hud()->Init(screen, mode, false, true);
    MiniGame::hud()->Set(buildTime);
    MiniGame::hud()->SetItemVisible(UIManager::eScorePanels, true);
}

void HoseHud::Clear()
{
    // Only a manager that already exists is cleared; with none the call does nothing, so it can
    // come after the manager is gone.
    if (UIManager *m = UIManager::getexistinginstance())
        m->Clear();
}

void HoseHud::Update()
{
    MiniGame::hud()->Update();
}

float HoseHud::GetTimeLeft()
{
    return MiniGame::hud()->GetTimeLeft();
}

void HoseHud::ForceCountdownTimerValues(float duration, float startTime, bool blink, bool warn,
                                        float blinkRate)
{
    MiniGame::hud()->ForceCountdownTimerValues(duration, startTime, blink, warn, blinkRate);
}

void HoseHud::FreezeTimer()
{
    MiniGame::hud()->FreezeTimer();
}

void HoseHud::StartPanning(int player)
{
    // Same rule as slot: 1 is ePlayer2, any other number ePlayer1. Keep the two in step, or the
    // panning queries below would ask about the other player.
    MiniGame::hud()->StartPanning(player == 1 ? PlayerIds::ePlayer2 : PlayerIds::ePlayer1);
}

bool HoseHud::IsPanningStarted(int player)
{
    return MiniGame::hud()->mPanningStarted[slot(player)];
}

bool HoseHud::IsPanningFinished(int player)
{
    return MiniGame::hud()->mPanningDone[slot(player)];
}

void HoseHud::UpdateScoreSingle(int score)
{
    MiniGame::hud()->UpdateScoreSingle(score);
}

void HoseHud::UpdateScoreMulti(int score1, int score2)
{
    MiniGame::hud()->UpdateScoreMulti(score1, score2);
}

void HoseHud::AddActionScoreLabel(zo_vector2d position, int points)
{
    MiniGame::hud()->AddActionScoreLabel(position, points);
}

void HoseHud::SetNoScoreDuringGamePlay(bool on)
{
    MiniGame::hud()->SetNoScoreDuringGamePlay(on);
}

void HoseHud::SetHoldAfterPanning(bool on)
{
    MiniGame::hud()->mHoldAfterPanning = on;
}

void HoseHud::InitGameEnd(int bonus1, int bonus2, bool dialBonus, float duration, float startTime,
                          bool blink, bool warn, float blinkRate)
{
    MiniGame::hud()->InitGameEnd(bonus1, bonus2, dialBonus, duration, startTime, blink, warn,
                                 blinkRate);
}
