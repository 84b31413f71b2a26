// The hose game's HUD and screen calls: the shared UIManager and the game's in-game
// screen manager.
#include "game/minigames/gardeninghose/hosehud.h"

#include "game/core/ingamescreen.h"
#include "game/core/minigame.h"
#include "game/core/uimanager.h"

namespace
{

UIManager *hud()
{
    return UIManager::getinstance();
}

int slot(int player)
{
    return player == 1 ? 1 : 0;
}

} // namespace

void HoseHud::Init(WGScreen *screen, MiniGameMode::Mode mode, float buildTime)
{
    hud()->Init(screen, mode, false, true);
    hud()->Set(buildTime);
    hud()->SetItemVisible(UIManager::eScorePanels, true);
}

void HoseHud::Clear()
{
    if (UIManager *m = UIManager::getexistinginstance())
        m->Clear();
}

void HoseHud::Update()
{
    hud()->Update();
}

void HoseHud::StartCountdown()
{
    hud()->StartCountdown();
}

bool HoseHud::IsCountdownStarted()
{
    return hud()->IsCountdownStarted();
}

bool HoseHud::IsCountdownFinished()
{
    return hud()->IsCountdownFinished();
}

float HoseHud::GetTimeLeft()
{
    return hud()->GetTimeLeft();
}

void HoseHud::ForceCountdownTimerValues(float duration, float startTime, bool blink, bool warn,
                                        float blinkRate)
{
    hud()->ForceCountdownTimerValues(duration, startTime, blink, warn, blinkRate);
}

void HoseHud::FreezeTimer()
{
    hud()->FreezeTimer();
}

void HoseHud::StartPanning(int player)
{
    hud()->StartPanning(player == 1 ? PlayerIds::ePlayer2 : PlayerIds::ePlayer1);
}

bool HoseHud::IsPanningStarted(int player)
{
    return hud()->mPanningStarted[slot(player)];
}

bool HoseHud::IsPanningFinished(int player)
{
    return hud()->mPanningDone[slot(player)];
}

void HoseHud::UpdateScoreSingle(int score)
{
    hud()->UpdateScoreSingle(score);
}

void HoseHud::UpdateScoreMulti(int score1, int score2)
{
    hud()->UpdateScoreMulti(score1, score2);
}

void HoseHud::AddActionScoreLabel(zo_vector2d position, int points)
{
    hud()->AddActionScoreLabel(position, points);
}

void HoseHud::SetNoScoreDuringGamePlay(bool on)
{
    hud()->SetNoScoreDuringGamePlay(on);
}

void HoseHud::SetHoldAfterPanning(bool on)
{
    hud()->mHoldAfterPanning = on;
}

void HoseHud::HideAllItems()
{
    hud()->SetAllItemVisible(false);
}

void HoseHud::InitGameEnd(int bonus1, int bonus2, bool dialBonus, float duration, float startTime,
                          bool blink, bool warn, float blinkRate)
{
    hud()->InitGameEnd(bonus1, bonus2, dialBonus, duration, startTime, blink, warn, blinkRate);
}

bool HoseHud::IsEndDone()
{
    return hud()->mAPressed;
}

void HoseHud::OpenScreen(MiniGame *game, int kind, int score1, int score2)
{
    if (InGameScreenManager *m = game->GetInGameScreenManager())
        m->InitAndProcessInGameScreen(game, InGameScreen::eInGameScreenType(kind), score1, score2);
}

void HoseHud::UpdateScreen(MiniGame *game)
{
    if (InGameScreenManager *m = game->GetInGameScreenManager())
        m->Update();
}

int HoseHud::GetScreenResponse(MiniGame *game)
{
    InGameScreenManager *m = game->GetInGameScreenManager();
    return m ? m->GetResponse() : eResponseNone;
}

void HoseHud::KillScreen(MiniGame *game)
{
    if (InGameScreenManager *m = game->GetInGameScreenManager())
        m->KillCurrentScreenAndResetResponse();
}
