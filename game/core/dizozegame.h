// The services every game mode shares through the hosting game: the character
// catalogue and its files, the emotion sprite sets and score sprite names of an
// avatar, controller queries per player remote, and timed rumble pulses.
#pragma once

#include <cstdint>

#include "engine/classes/zo_string.h"
#include "framework/we_input.h"
#include "framework/we_string.h"
#include "framework/wg_timer.h"
#include "framework/wg_vector.h"

class Character;
class MiniGameFruitsHarvestingCharacter;

class DizozeGame
{
public:
    static constexpr char source[] = "dizozegame.h";

    // A player model: avatar index (value mod 8) in a group of eight per game mode
    // (value div 8): 0 garden in summer, 1 garden in winter, 2 dowsing stick, 3 fruit
    // harvesting, 4 water-bomb fight, 5 snowball fight, 6 kitchen garden; 56 the dog.
    enum eCharacter {
        eBoy = 0,
        eGardenWinterFirst = 8,
        eDowsingFirst = 16,
        eFruitHarvestingFirst = 24,
        eWaterBombFirst = 32,
        eSnowballFirst = 40,
        eKitchenGardenFirst = 48,
        eDog = 56,
        eNbCharacter = 57,
        eNbGardenCharacter = 16,
    };
    // A player's remote: 0 player one, 1 player two; the remote channel of every call.
    enum eWiimoteIndex { eWiimote1 = 0, eWiimote2 = 1 };
    // What GetControllerInputVector answers.
    enum eInputID { eInputPad = 0, eInputNunchuckAccel = 1, eInputWiimoteAccel = 3 };
    enum { NbChannel = 4 };
    // One rumble cycle, seconds: the motor runs for the pulse length, then rests.
    static constexpr float RumbleCycle = 0.1f;

    // The four rumble timers join the application's timers (when there is one).
    DizozeGame();
    virtual ~DizozeGame() {}
    DizozeGame(const DizozeGame &) = delete;
    DizozeGame &operator=(const DizozeGame &) = delete;

    // The hosting game's frame: the rumble pulses.
    virtual void Update();

    // "config/Characters/" + the character's file; empty for a value outside 0..56.
    static zo_string GetCharacterFile(int character);
    // The player character of a value, made from its file with no name and index -1;
    // null for a value outside 0..56 (or when memory is exhausted).
    static Character *LoadCharacter(int character);
    // The fruit-harvesting walker made from the same file table (24..31 are its
    // costumes); null outside 0..56.
    static MiniGameFruitsHarvestingCharacter *LoadFruitHarvestingCharacter(int character);
    // The two emotion sprite set files of a garden character (0..15): base + "_win.cfg"
    // and base + "_lose.cfg"; false (both empty) for any other value.
    static bool GetCharacterEmotionSpriteSetFiles(int character, zo_string *win, zo_string *lose);
    // Loads those two sets (win, then lose) into the running game's base through the
    // sprite-set manager; nothing for a value outside 0..15.
    static void LoadCharacterEmotionSpriteSet(int character);
    // HUD sprite names by the pair of avatars ((value mod 8) / 2): "Player1_" names for
    // remote 0, "Player2_" names for every other remote; empty outside 0..15.
    static WEString GetScoreSpriteNameAccordingToCharacter(int character, int remote);
    static WEString GetScoreFaceNameAccordingToCharacter(int character, int remote);

    // Button of the remote's player in the given state (0 up, 1 held, 2 just
    // released, 3 just pressed).
    static bool GetControllerInput(int remote, int button, WEInputDevice::ButtonState::Code state);
    // Input 0: the sum of the held pad buttons, up (0, 0, 1), down (0, 0, -1), right
    // (1, 0, 0), left (-1, 0, 0), not normalised; 1 the Nunchuk's and 3 the remote's
    // acceleration; any other input the zero vector.
    static zo_vector3d GetControllerInputVector(int remote, int input);

    // Makes a channel pulse: cycles of 0.1 s whose first pulseLength seconds (0 to
    // 0.1) run the motor, starting at the next update. Nothing for a channel outside
    // 0..3.
    void StartWiimoteRumble(int channel, float pulseLength);
    // Advances the pulses of the four channels (extension codes 54 and 55).
    void UpdateWiimoteRumble();
    // Stops the channel's timer and pulsing and always sends the motor-off code;
    // nothing for a channel outside 0..3.
    void StopWiimoteRumble(int channel);

    int32_t mStartScreenShown; // the main menu's start screen was shown in this run
    int32_t mRumbleActive[NbChannel];
    int32_t mMotorOn[NbChannel];
    float mPulseLength[NbChannel]; // seconds
    WGTimer mRumbleTimer[NbChannel];

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);
};
