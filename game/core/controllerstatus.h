// The controller status overlay over every game mode: player one's low battery,
// player two's low battery or missing remote, the player labels, and, when player
// two's remote is lost in a two-player game, the offer to reconnect it or to press
// minus and go on alone. It asks the remote library itself for channel 1's status
// (one request at a time) and probes remote 0 every tenth frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/classes/zo_singleton.h"
#include "platform/sdk/wpad.h"

class WGImage;
class WGLabel;

class ComplementaryControllerErrorManager : public zo_singleton<ComplementaryControllerErrorManager>
{
public:
    static constexpr char source[] = "controllerstatus.h";
    // Frames between two probes of remote 0.
    static constexpr int ProbePeriod = 10;
    // Highest battery level (0..4) that counts as low.
    static constexpr int LowBattery = 1;
    // Half a blink, ms: the alpha rises over it, then falls over the next.
    static constexpr int BlinkHalf = 1000;
    // Where the layouts centre the icons, in screen units: player one's and player two's
    // in the two-player layout, player one's alone in the solo layout; all on one row.
    static constexpr float PlayerOneIconX = 64.0f;
    static constexpr float PlayerTwoIconX = 192.0f;
    static constexpr float SoloIconX = 128.0f;
    static constexpr float IconY = 24.0f;

    // Takes the connection callback of channel 1 from the input layer.
    ComplementaryControllerErrorManager();
    ~ComplementaryControllerErrorManager() override;

    // Creates the widgets, solo layout.
    void Load();
    void CreateImages();
    void CreateLabels();
    // Back to the state of a fresh game mode; the icons get their sprites again.
    void ReInit();
    void SetPlayerTwoNeeded(bool needed);
    void SetUIForSolo();
    void SetUIForMulti();
    // True while a player's indicator is drawn (player 0: player one's low-battery icon
    // and label; player 1: player two's low-battery or not-connected icon and label).
    bool IsIndicatorShown(int player) const;
    // The box a player's icon and, when shown, its label take in the current layout, in
    // screen units (false before Load).
    bool GetIndicatorBox(int player, float *left, float *right, float *top, float *bottom) const;

    // Every frame: the status request of channel 1, the probe of remote 0, the exit
    // with minus, the blink.
    void Update();
    void Render();
    void ManageUIAlpha();
    void UpdatePlayerTwoController();

    // The blink alpha at a clock of 0..2000 ms.
    static int BlinkAlpha(int32_t clock);

    // Platform callbacks (run on the game's thread by the stand-in); they only set
    // the static members below or talk to the remote library.
    static void PlayerTwoConnectCallback(int32_t chan, int32_t reason);
    static void PlayerTwoControllerStatusCallback(int32_t chan, int32_t result);

    // The application's pause as the overlay asks it: the state it last asked for and
    // how many times it changed it. Each request holds or resumes the application's
    // hosting game (WGApp::Pause) when there is an application.
    static bool IsApplicationPaused() { return mApplicationPaused; }
    static int32_t GetPauseRequestCount() { return mPauseRequests; }
    static void PauseApplication(bool pause);

    bool IsOn() const { return mOn; }
    void SetOn(bool on) { mOn = on; }
    bool IsLoaded() const { return mLoaded; }
    // The in-play flag (the game modes set it while play runs): a missing second remote
    // pauses the application and offers the exit only while it is set.
    bool IsExitOffered() const { return mExitOffered; }
    void SetExitOffered(bool offered) { mExitOffered = offered; }
    bool IsQuitRequested() const { return mQuitRequested; }
    void SetQuitRequested(bool quit) { mQuitRequested = quit; }
    bool IsPlayerOneLowBattery() const { return mPlayerOneLowBattery; }
    // The player-two check flag: while set, the update offers the exit with minus and
    // the render shows the not-connected icon; the main menu clears it.
    bool IsPlayerTwoNotConnected() const { return mPlayerTwoNotConnected; }
    void SetPlayerTwoNotConnected(bool notConnected) { mPlayerTwoNotConnected = notConnected; }
    int32_t GetPlayerOneFadeTime() const { return mPlayerOneFadeTime; }

    WGImage *GetPlayerOneLowBatIcon() const { return mPlayerOneLowBatIcon; }
    WGImage *GetPlayerTwoLowBatIcon() const { return mPlayerTwoLowBatIcon; }
    WGImage *GetNotConnectedIcon() const { return mNotConnectedIcon; }
    WGLabel *GetPlayerOneLabel() const { return mPlayerOneLabel; }
    WGLabel *GetPlayerTwoLabel() const { return mPlayerTwoLabel; }
    WGLabel *GetExitLabel() const { return mExitLabel; }

    static bool mPlayerTwoNeeded;
    static bool mPlayerTwoConnected;
    static bool mPlayerTwoWaitingForCallback;
    static bool mDisplayLowBatteryPlayerTwoIndicator;
    static int32_t mPlayerTwoFadeTimer;
    static WPADInfo mPlayerTwoInfos;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

private:
    static int32_t StepClock(int32_t clock);
    WGImage *MakeImage(const char *sprite, const char *name);
    WGLabel *MakeLabel(const char *text, const char *name, int multiLine);

    int32_t mPlayerOneFadeTime = 0;
    int32_t mProbeCounter = 0;
    bool mPlayerOneLowBattery = false;
    bool mPlayerTwoNotConnected = false;
    bool mLoaded = false;
    bool mOn = false;
    bool mExitOffered = false;
    bool mQuitRequested = false;
    WGImage *mPlayerOneLowBatIcon = nullptr;
    WGImage *mPlayerTwoLowBatIcon = nullptr;
    WGImage *mNotConnectedIcon = nullptr;
    WGLabel *mPlayerOneLabel = nullptr;
    WGLabel *mPlayerTwoLabel = nullptr;
    WGLabel *mExitLabel = nullptr;

    static bool mApplicationPaused;
    static int32_t mPauseRequests;
};
