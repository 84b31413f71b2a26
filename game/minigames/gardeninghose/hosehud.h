// The hose game's own calls to the shared HUD (game timer, score panning and labels,
// end sequence), gathered in one place; the round's countdown, end and screens are the
// game-mode base's.
#pragma once

#include <cstdint>

#include "framework/wg_vector.h"
#include "game/core/gameglobals.h"

class WGScreen;

class HoseHud
{
public:
    static constexpr char source[] = "hosehud.h";

    // Init on the game's screen for the mode, game time set, score labels shown.
    static void Init(WGScreen *screen, MiniGameMode::Mode mode, float buildTime);
    static void Clear();
    static void Update();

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
    static void InitGameEnd(int bonus1, int bonus2, bool dialBonus, float duration, float startTime,
                            bool blink, bool warn, float blinkRate);
};
