// Game-wide values shared by the mini-game factory, the menus and the game modes:
// above all the gameplay mode (one or two players).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/classes/zo_singleton.h"

namespace MiniGameMode
{
enum Mode { eNone = 0, eSinglePlayer = 1, eMultiPlayer = 2 };
}

class GameGlobals : public zo_singleton<GameGlobals>
{
public:
    static constexpr char source[] = "gameglobals.h";

    GameGlobals() {}
    ~GameGlobals() override {}

    // The stored mode; a number outside the enumeration answers eNone.
    MiniGameMode::Mode GetGameplayMode() const
    {
        return mGameplayMode >= MiniGameMode::eNone && mGameplayMode <= MiniGameMode::eMultiPlayer
                   ? (MiniGameMode::Mode)mGameplayMode
                   : MiniGameMode::eNone;
    }
    void SetGameplayMode(MiniGameMode::Mode mode) { mGameplayMode = mode; }

    int32_t mGameplayMode = MiniGameMode::eSinglePlayer;
    int32_t mDizozeWorldFlag = 0;
    int32_t mPlayerOneCharacter = 0;
    int32_t mPlayerTwoCharacter = 2;
    uint8_t mMenuRestart = 0;
    uint8_t mHubRestart = 0;
    uint8_t mHubFirstLoad = 1;
    uint8_t mBackFromHub = 0;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);
};
