// The one hosting game of the program: reads the start settings from
// "config/ZeraveZed.cfg", makes the first game mode with the factory and runs the
// chain of game modes. Every frame only the deepest mode is updated and drawn; the
// engine's per-actor drawing hooks reach it too. Counts the play time and sets the
// camera's constrained movement over the garden.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/wg_minigame.h"
#include "game/core/dizozegame.h"

class MiniGame;

// Positions of the splash targets of the two throwing fights.
extern const float SplashAIPosition[3][3];
extern const float SplashAIPositionSnow[3][3];

class CoreGame : public WGMiniGame, public DizozeGame
{
public:
    static constexpr char source[] = "coregame.h";
    static constexpr const char *ConfigPath = "config/ZeraveZed.cfg";

    explicit CoreGame(WGMiniGame::ePlayerConf conf);
    // The record alone (the framework's record-only hosting game), for hosts that
    // started the engine themselves.
    CoreGame();
    // Clears and unloads the deepest mode, takes the chain apart from the bottom with
    // program-killed events, then deletes the root and the game-wide values.
    ~CoreGame() override;

    // The hosting game running, when it is a CoreGame.
    static CoreGame *Get();

    // The framework's start, the camera constraints, the play time from 0, the
    // drawing hooks, then the first game mode.
    void Start() override;
    // The framework's frame and the rumble, the chain's pending requests, the deepest
    // mode's update (and the requests it made), the play time.
    void Update() override;
    void Render() override;
    void CreateScreens();

    // The start settings of "config/ZeraveZed.cfg", each the first element of its key
    // (0 when the file or the key is missing).
    struct StartSettings {
        int first = 0;          // id of the first game mode
        int mode = 0;           // gameplay mode
        int emptyEndsAfter = 0; // the empty mode's end count
        // false when the file is missing, empty or damaged, or names no first mode
        bool readable = false;
    };
    static StartSettings ReadStartSettings();
    // The first game mode from "config/ZeraveZed.cfg" replaces the level of the
    // hosting game's own configuration. Start settings that cannot be read end the
    // program on the fatal disc error, never on a game they do not name.
    void StartGame();
    // The game mode of an id, constructed only; the empty mode for ids outside -2..12
    // and for those whose game modes the game does not have yet.
    static MiniGame *CreateMiniGame(int id, int arg);
    void InstallBase();
    void UninstallBase();
    void SetUltimateChild();
    void InitGameActors();
    void InitCameraSettings();
    // Carries out the chain requests of every mode, from the root down.
    void RunChainRequests();
    // Advances the play time by one frame of the given length (ms) at the application's
    // game speed: at most one second a frame.
    void AddPlayTime(float frameMs);

    static int PreRenderCallback();
    static int PostRenderCallback();

    MiniGame *GetRootGame() const { return mRootGame; }
    MiniGame *GetUltimateChild() const { return mUltimateChild; }
    // For hosts that build a chain by hand: the root, owned from then on.
    void SetRootGame(MiniGame *root);

    int32_t mPlayTimeSeconds = 0;
    float mPlayTimeRemainder = 0.0f; // ms
    MiniGame *mRootGame = nullptr;   // owned
    MiniGame *mUltimateChild = nullptr;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);
};
