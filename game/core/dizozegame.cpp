// The hosting game's shared services: character and sprite names as tables,
// controller queries and rumble pulses.
#include "game/core/dizozegame.h"

#include "engine/classes/zo_driver.h"
#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_input.h"
#include "framework/wg_minigame.h"
#include "framework/wg_sprite.h"
#include "game/core/character.h"

namespace
{

// Character files of config/Characters/, in character order; capitals as the disc
// has them.
// clang-format off
const char *const k_characterfiles[DizozeGame::eNbCharacter] = {
    "Dizoze_Boy.cfg",
    "Dizoze_Boy_alt.cfg",
    "Dizoze_Girl.cfg",
    "Dizoze_Girl_alt.cfg",
    "Dizoze_Jardinier.cfg",
    "Dizoze_Jardinier_alt.cfg",
    "dizoze_jardiniere.cfg",
    "dizoze_jardiniere_alt.cfg",
    "Dizoze_Boy_Winter1.cfg",
    "Dizoze_Boy_Winter2.cfg",
    "Dizoze_Girl_Winter1.cfg",
    "Dizoze_Girl_Winter2.cfg",
    "Dizoze_Jardinier_Winter1.cfg",
    "Dizoze_Jardinier_Winter2.cfg",
    "dizoze_jardiniere_Winter1.cfg",
    "dizoze_jardiniere_Winter2.cfg",
    "Dowsing_Boy.cfg",
    "Dowsing_Boy_alt.cfg",
    "Dowsing_Girl.cfg",
    "Dowsing_Girl_alt.cfg",
    "Dowsing_Jardinier.cfg",
    "Dowsing_Jardinier_alt.cfg",
    "Dowsing_Jardiniere.cfg",
    "Dowsing_Jardiniere_alt.cfg",
    "boy1_FH.cfg",
    "boy1_FH_alt.cfg",
    "Girl1_FH.cfg",
    "Girl1_FH_alt.cfg",
    "Jardinier_FH.cfg",
    "Jardinier_FH_alt.cfg",
    "Jardiniere_FH.cfg",
    "Jardiniere_FH_alt.cfg",
    "Boy1_WF.cfg",
    "Boy1_alt_WF.cfg",
    "Girl1_WF.cfg",
    "Girl1_alt_WF.cfg",
    "Jardinier_WF.cfg",
    "Jardinier_alt_WF.cfg",
    "Jardiniere_WF.cfg",
    "Jardiniere_alt_WF.cfg",
    "Boy1_SF.cfg",
    "Boy1_alt_SF.cfg",
    "Girl1_SF.cfg",
    "Girl1_alt_SF.cfg",
    "Jardinier_SF.cfg",
    "Jardinier_alt_SF.cfg",
    "Jardiniere_SF.cfg",
    "Jardiniere_alt_SF.cfg",
    "Dizoze_Boy_KG.cfg",
    "Dizoze_Boy_Alt_KG.cfg",
    "Dizoze_Girl_KG.cfg",
    "Dizoze_Girl_Alt_KG.cfg",
    "Dizoze_Jardinier_KG.cfg",
    "Dizoze_Jardinier_Alt_KG.cfg",
    "Dizoze_Jardiniere_KG.cfg",
    "Dizoze_Jardiniere_Alt_KG.cfg",
    "Dog.cfg",
};

// Base names of the emotion sprite sets of the garden characters 0..15.
const char *const k_emotionsets[DizozeGame::eNbGardenCharacter] = {
    "config/GUI/CharacterEmotion_Dizoze_Boy",
    "config/GUI/CharacterEmotion_Dizoze_Boy_alt",
    "config/GUI/CharacterEmotion_Dizoze_Girl",
    "config/GUI/CharacterEmotion_Dizoze_Girl_alt",
    "config/GUI/CharacterEmotion_Dizoze_Jardinier",
    "config/GUI/CharacterEmotion_Dizoze_Jardinier_alt",
    "config/GUI/CharacterEmotion_Dizoze_jardiniere",
    "config/GUI/CharacterEmotion_Dizoze_jardiniere_alt",
    "config/GUI/CharacterEmotion_Dizoze_Boy_Winter1",
    "config/GUI/CharacterEmotion_Dizoze_Boy_Winter2",
    "config/GUI/CharacterEmotion_Dizoze_Girl_Winter1",
    "config/GUI/CharacterEmotion_Dizoze_Girl_Winter2",
    "config/GUI/CharacterEmotion_Dizoze_Jardinier_Winter1",
    "config/GUI/CharacterEmotion_Dizoze_Jardinier_Winter2",
    "config/GUI/CharacterEmotion_Dizoze_jardiniere_Winter1",
    "config/GUI/CharacterEmotion_Dizoze_jardiniere_Winter2",
};

// The model of each pair of avatars in the HUD's score sprite names.
const char *const k_scoremodels[4] = {
    "Boy1",
    "Girl1",
    "Jardinier",
    "Jardiniere",
};

// The pad buttons the direction adds up, in the order they are added.
struct PadDirection {
    // Compared as Held only, through GetControllerInput.
    int button;
    // Unit step on the ground plane. Steps are summed, so up with right gives (1, 0, 1), longer
    // than 1, and opposite buttons cancel out.
    float x, z;
};
const PadDirection k_paddirections[] = {
    {WGInput::PadUp, 0.0f, 1.0f},
    {WGInput::PadDown, 0.0f, -1.0f},
    {WGInput::PadRight, 1.0f, 0.0f},
    {WGInput::PadLeft, -1.0f, 0.0f},
};
// clang-format on

bool validchannel(int channel)
{
    // Guards the per-channel arrays, which hold NbChannel entries; both public calls that take a
    // channel test it before touching them.
    return channel >= 0 && channel < DizozeGame::NbChannel;
}

// "Player1_" or "Player2_" + model + suffix; empty outside the garden characters.
WEString scorename(int character, int remote, const char *suffix)
{
    // Must come before the table lookup: -3 % 8 is -3 in C++, and halved that would index
    // k_scoremodels at -1.
    if (character < 0 || character >= DizozeGame::eNbGardenCharacter)
        return WEString("");
    zo_string name(remote == DizozeGame::eWiimote1 ? "Player1_" : "Player2_");
    // The remainder drops the summer or winter group and the halving drops the costume variant: 13
    // % 8 = 5 and 5 / 2 = 2, so 13 gives "Jardinier", as do 4, 5 and 12.
    name.append(k_scoremodels[(character % 8) / 2]);
    name.append(suffix);
    return WEString(name);
}

} // namespace

// With every channel inactive, UpdateWiimoteRumble sends no motor code until StartWiimoteRumble is
// called.
DizozeGame::DizozeGame() : mStartScreenShown(0), mRumbleActive{}, mMotorOn{}, mPulseLength{} {}

void DizozeGame::Update()
{
    // Needed every frame: the timers only count down, and the motors are switched here. If updates
    // cease, a pulsing channel keeps its motor in the state it was last given.
    UpdateWiimoteRumble();
}

zo_string DizozeGame::GetCharacterFile(int character)
{
    if (character < 0 || character >= eNbCharacter)
        return zo_string("");
    zo_string path("config/Characters/");
    path.append(k_characterfiles[character]);
    return path;
}

Character *DizozeGame::LoadCharacter(int character)
{
    if (character < 0 || character >= eNbCharacter)
        return nullptr;
    // The local string owns the buffer passed to Create, so it has to live through that call.
    const zo_string file = GetCharacterFile(character);
    return Character::Create(file.getstrbuffer(), nullptr, -1);
}

// Either output may be null when the caller wants just one file. Outputs that are given get
// overwritten even on failure, so no earlier path survives in them. Character 3 yields
// "config/GUI/CharacterEmotion_Dizoze_Girl_alt_win.cfg" and the matching "_lose.cfg".
bool DizozeGame::GetCharacterEmotionSpriteSetFiles(int character, zo_string *win, zo_string *lose)
{
    bool garden = character >= 0 && character < eNbGardenCharacter;
    if (win) {
        *win = garden ? k_emotionsets[character] : "";
        if (garden)
            win->append("_win.cfg");
    }
    if (lose) {
        *lose = garden ? k_emotionsets[character] : "";
        if (garden)
            lose->append("_lose.cfg");
    }
    return garden;
}

void DizozeGame::LoadCharacterEmotionSpriteSet(int character)
{
    zo_string win, lose;
    if (!GetCharacterEmotionSpriteSetFiles(character, &win, &lose))
        return;
    // Without a running game the sets are still requested, with a null base.
    zo_base *base = g_pMiniGame ? g_pMiniGame->mBase : nullptr;
    WGSpriteSetManager *sets = WGSpriteSetManager::getinstance();
    sets->LoadSpriteSet(win.getstrbuffer(), base);
    sets->LoadSpriteSet(lose.getstrbuffer(), base);
}

WEString DizozeGame::GetScoreSpriteNameAccordingToCharacter(int character, int remote)
{
    return scorename(character, remote, "_Score_Sprite");
}

WEString DizozeGame::GetScoreFaceNameAccordingToCharacter(int character, int remote)
{
    return scorename(character, remote, "_Score_Face");
}

bool DizozeGame::GetControllerInput(int remote, int button, WEInputDevice::ButtonState::Code state)
{
    // The match is exact, so a button that has just been pressed is not Held. A caller interested
    // in any button that is down has to ask for both states.
    return WGInput::getinstance()->GetButtonState(button, remote) == state;
}

zo_vector3d DizozeGame::GetControllerInputVector(int remote, int input)
{
    // The pad sum and the default branch both build on this starting value, so it has to be the
    // zero vector.
    zo_vector3d v;
    switch (input) {
    case eInputPad:
        // a button in its first frame (just pressed) does not count yet
        for (const PadDirection &d : k_paddirections)
            if (GetControllerInput(remote, d.button, WEInputDevice::ButtonState::Held))
                v = v + zo_vector3d(d.x, 0.0f, d.z);
        break;
    case eInputNunchuckAccel:
        v = WEGameController::getinstance()->GetNunchuckAccel(remote);
        break;
    case eInputWiimoteAccel:
        v = WEGameController::getinstance()->GetWiimoteAccel(remote);
        break;
    // Input 2 ends up here too, as eInputID skips that number.
    default:
        break;
    }
    return v;
}

void DizozeGame::StartWiimoteRumble(int channel, float pulseLength)
{
    if (!validchannel(channel))
        return;
    // Keeps both phases of the cycle from being negative, as the rest lasts RumbleCycle minus this
    // value: 0.25 becomes 0.1 and -1 becomes 0.
    pulseLength = pulseLength < 0.0f ? 0.0f : pulseLength > RumbleCycle ? RumbleCycle : pulseLength;
    mPulseLength[channel] = pulseLength;
    // Marks the off phase as the one just finished, so the next update takes the motor-on branch.
    // Calling this again before every update therefore restarts the pulse each time, and the motor
    // never reaches its rest.
    mMotorOn[channel] = 0;
    mRumbleActive[channel] = 1;
    // nothing left on the timer: the next update switches the motor on
    mRumbleTimer[channel].Init(0.0f, 0, 1, "", 0, nullptr, nullptr, nullptr, nullptr);
}

// Switches each pulsing channel between two phases, using its timer for the length of the current
// one. A pulse length of 0.03 runs the motor for 0.03 s, rests it for 0.07 s and repeats.
// Switching happens only on an update, so a phase can last up to a frame longer than its length.
void DizozeGame::UpdateWiimoteRumble()
{
    for (int c = 0; c < NbChannel; c++) {
        WGTimer &timer = mRumbleTimer[c];
        if (!mRumbleActive[c] || timer.mTimeLeft > 0.0f)
            continue;
        // mMotorOn tells which phase has just run out, not which one comes next.
        if (mMotorOn[c]) {
            zo_driver::extsetint(ZO_EXT_MOTOROFF, c);
            // At a pulse length of 0.1 the rest is 0, yet the off code is still sent and the motor
            // comes back on at a later update.
            timer.Init(RumbleCycle - mPulseLength[c], 0, 1, "", 0, nullptr, nullptr, nullptr,
                       nullptr);
            timer.Restart();
            mMotorOn[c] = 0;
        } else {
            zo_driver::extsetint(ZO_EXT_MOTORON, c);
            // A pulse length of 0 still sends the on code; the off code follows at a later update.
            timer.Init(mPulseLength[c], 0, 1, "", 0, nullptr, nullptr, nullptr, nullptr);
            timer.Restart();
            mMotorOn[c] = 1;
        }
    }
}

void DizozeGame::StopWiimoteRumble(int channel)
{
    if (!validchannel(channel))
        return;
    // mMotorOn and mPulseLength keep their old values, which is harmless because the inactive flag
    // hides them from UpdateWiimoteRumble and StartWiimoteRumble sets both afresh.
    mRumbleTimer[channel].Stop();
    mRumbleActive[channel] = 0;
    // Sent whatever the phase, because with the channel inactive no later update would turn a
    // running motor off.
    zo_driver::extsetint(ZO_EXT_MOTOROFF, channel);
}

void *DizozeGame::operator new(std::size_t size) noexcept
{
    // Being noexcept, a null answer makes the new expression yield null and skip the constructor,
    // so callers have to test the result.
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void DizozeGame::operator delete(void *block)
{
    // Blocks must go back to the engine allocator they came from, so this and operator new have to
    // change together.
    zo_mem_deallocdebug(block, source, __LINE__);
}
