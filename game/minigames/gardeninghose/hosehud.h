// Every call the hose game makes to the shared HUD (start countdown, game timer,
// score panning and labels, end sequence) and to its in-game screens (instructions
// and scores), gathered in one place.
#pragma once

#include <cstdint>

#include "framework/wg_vector.h"
#include "game/core/gameglobals.h"

class MiniGame;
class WGScreen;

class HoseHud
{
public:
    static constexpr char source[] = "hosehud.h";

    // In-game screen kinds and responses.
    enum { eScreenInstructions = 1, eScreenScores = 2 };
    enum { eResponseNone = 0, eResponsePlay = 3, eResponseBack = 4 };

    // Init on the game's screen for the mode, game time set, score labels shown.
    static void Init(WGScreen *screen, MiniGameMode::Mode mode, float buildTime);
    static void Clear();
    static void Update();

    static void StartCountdown();
    static bool IsCountdownStarted();
    static bool IsCountdownFinished();
    static float GetTimeLeft();
    static void ForceCountdownTimerValues(float duration, float startTime, bool blink, bool warn,
                                          float blinkRate);
    static void FreezeTimer();

    static void StartPanning(int player);
    static bool IsPanningStarted(int player);
    static bool IsPanningFinished(int player);
    static void UpdateScoreSingle(int score);
    static void UpdateScoreMulti(int score1, int score2);
    static void AddActionScoreLabel(zo_vector2d position, int points);
    static void SetNoScoreDuringGamePlay(bool on);
    static void SetHoldAfterPanning(bool on);
    static void HideAllItems();
    static void InitGameEnd(int bonus1, int bonus2, bool dialBonus, float duration, float startTime,
                            bool blink, bool warn, float blinkRate);
    static bool IsEndDone();

    // The game's in-game screen manager: kind 1 instructions, 2 scores.
    static void OpenScreen(MiniGame *game, int kind, int score1, int score2);
    static void UpdateScreen(MiniGame *game);
    static int GetScreenResponse(MiniGame *game);
    static void KillScreen(MiniGame *game);
};
