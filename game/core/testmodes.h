// Two small game modes: the empty mode (no content, no pointer cursors), made for
// every id the game has no mode for, and the test launcher, which on button A of
// remote 0 runs the water-bomb fight as its child again and again.
#pragma once

#include <cstdint>

#include "game/core/gameglobals.h"
#include "game/core/minigame.h"

class MiniGameEmpty : public MiniGame
{
public:
    explicit MiniGameEmpty(MiniGameMode::Mode) : MiniGame(MiniGameIdentityOf(eGameEmpty), 0) {}
    ~MiniGameEmpty() override {}
    void Load() override {}
    void Unload() override {}
    void InitLocalValues() override {}
    void Restart() override {}
    void Start() override { MiniGame::Start(); }
    // No pointer cursors.
    void Init() override;
    // The base update; with an end count set, the mode ends itself (0, 0) at that
    // update: a hook for runs that check the whole chain without a mini-game.
    void Update() override;
    void Render() override {}
    // The base clear, then the sprite sets, sounds and fonts released.
    void Clear() override;

    // Updates after which an empty mode ends itself; 0 never. From the start
    // configuration's "EmptyModeEndsAfter".
    static int32_t mEndAfterUpdates;
    int32_t mUpdates = 0;
};

class MiniGameLoader : public MiniGame
{
public:
    enum { eWaiting = 0, eRunningChild = 1 };
    static constexpr MiniGameId ChildId = eGameWaterBombFight;

    // Removes the loader's ended child (through a chain request); reports and keeps
    // the child when the event does not carry end results.
    class MiniGameLoaderEventListener : public EventDispatcher::EventListener
    {
    public:
        explicit MiniGameLoaderEventListener(MiniGameLoader &loader) : mLoader(loader) {}
        int OnEventMiniGameEnd(const Event &event) override;

    private:
        MiniGameLoader &mLoader;
    };

    explicit MiniGameLoader(MiniGameMode::Mode) : MiniGame(MiniGameIdentityOf(eGameTestLauncher), 0)
    {
    }
    ~MiniGameLoader() override {}
    void Load() override {}
    void Unload() override {}
    void InitLocalValues() override {}
    void Restart() override {}
    void Start() override { MiniGame::Start(); }
    void Init() override { MiniGame::Init(); }
    // Waiting: A just pressed on remote 0 starts the child runs. Running: a new water-bomb
    // fight child with the base listener and the loader's own.
    void Update() override;
    void Render() override {}
    void Clear() override;

    int32_t mState = eWaiting;
};
