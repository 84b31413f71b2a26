// The shared game services: character, emotion and score sprite names as the disc
// spells them, controller queries over the stand-in's scripted remotes, and rumble
// pulses timed by the application's timers and sent as motor codes.
#include "game/core/tests/game_fixture.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/classes/zo_sys.h"
#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_plugin.h"
#include "framework/we_input.h"
#include "framework/wg_app.h"
#include "framework/wg_input.h"
#include "framework/wg_sprite.h"
#include "game/core/dizozegame.h"
#include "platform/sdk/kpad.h"
#include "platform/sdk/sdk_input.h"
#include "platform/wii/zo_lowdriver.h"

namespace
{

// Checks the static helpers of DizozeGame directly, with no game object: names looked up by
// character number, sprite sets loaded from made-up disc files, and controller queries after
// scripted input. The rumble tests build on this fixture and add an application and a game, since
// pulses need timers and state that lasts from frame to frame.
class Services : public GameTest
{
protected:
    void script(const char *text) { ASSERT_EQ(sdk_input_parsescript(text, "test"), 0); }
};

// The comparison is case-sensitive on purpose: boy1_FH and Boy1_WF, or Dizoze_Jardinier and
// dizoze_jardiniere, follow no common rule, so a tidied name would no longer match its file.
// Numbers 0 to 56 have a file; one past the end and -1 give an empty string.
TEST_F(Services, CharacterFilesKeepTheirSpellingAndEndAtTheDog)
{
    struct Row {
        int character;
        const char *path; // "" for no character
    };
    const Row rows[] = {
        {0, "config/Characters/Dizoze_Boy.cfg"},
        {4, "config/Characters/Dizoze_Jardinier.cfg"},
        {6, "config/Characters/dizoze_jardiniere.cfg"},
        {15, "config/Characters/dizoze_jardiniere_Winter2.cfg"},
        {16, "config/Characters/Dowsing_Boy.cfg"},
        {18, "config/Characters/Dowsing_Girl.cfg"},
        {24, "config/Characters/boy1_FH.cfg"},
        {26, "config/Characters/Girl1_FH.cfg"},
        {32, "config/Characters/Boy1_WF.cfg"},
        {41, "config/Characters/Boy1_alt_SF.cfg"},
        {49, "config/Characters/Dizoze_Boy_Alt_KG.cfg"},
        {55, "config/Characters/Dizoze_Jardiniere_Alt_KG.cfg"},
        {56, "config/Characters/Dog.cfg"},
        {57, ""},
        {-1, ""},
    };
    for (const Row &r : rows)
        EXPECT_STREQ(DizozeGame::GetCharacterFile(r.character).getstrbuffer(), r.path)
            << r.character;
}

TEST_F(Services, EmotionSetsExistForTheGardenCharactersOnly)
{
    zo_string win, lose;
    ASSERT_TRUE(DizozeGame::GetCharacterEmotionSpriteSetFiles(6, &win, &lose));
    EXPECT_STREQ(win.getstrbuffer(), "config/GUI/CharacterEmotion_Dizoze_jardiniere_win.cfg");
    EXPECT_STREQ(lose.getstrbuffer(), "config/GUI/CharacterEmotion_Dizoze_jardiniere_lose.cfg");
    ASSERT_TRUE(DizozeGame::GetCharacterEmotionSpriteSetFiles(13, &win, &lose));
    EXPECT_STREQ(win.getstrbuffer(),
                 "config/GUI/CharacterEmotion_Dizoze_Jardinier_Winter2_win.cfg");
    // The strings still hold the names found for character 13 when 16 is asked for, so finding
    // them empty proves that a failed lookup clears both outputs and does not leave the old names
    // behind.
    for (int c : {16, 56, -1}) {
        EXPECT_FALSE(DizozeGame::GetCharacterEmotionSpriteSetFiles(c, &win, &lose)) << c;
        EXPECT_STREQ(win.getstrbuffer(), "");
        EXPECT_STREQ(lose.getstrbuffer(), "");
    }
}

TEST_F(Services, EmotionSetsLoadWinThenLoseAndNothingOutsideTheGardenCharacters)
{
    // both sets hold a sprite "Order", 16 pixels wide in the win set and 32 in the lose
    // set: the first set loaded answers for it
    for (const char *end : {"win", "lose"}) {
        // The first letter tells the two passes apart and selects the sprite name and the width
        // written below.
        const bool win = end[0] == 'w';
        const std::string name =
            std::string("config/GUI/CharacterEmotion_Dizoze_jardiniere_") + end + ".cfg";
        // Each file describes two sprites: one whose name is found in that set alone, to show that
        // the set was loaded, and the shared "Order", to show which set came first.
        driver.platform().addDiscFile(
            name, std::string("SpriteCount(\"2\")\nTextureSize(\"256\")\nTextureName(\"t\")\n"
                              "SpriteName0(\"P2_S1_") +
                      (win ? "WIN" : "LOSE") +
                      "\")\nSprite0(\"0,0,64,64\")\nSpriteName1(\"Order\")\n" + "Sprite1(\"0,0," +
                      (win ? "16" : "32") + ",8\")\n");
    }
    WGSpriteSetManager *sets = WGSpriteSetManager::getinstance();
    // Counts are taken relative to this one, because the manager is shared and may already hold
    // sets.
    const int before = sets->GetSpriteSetCount();
    // The characters without emotion sets go first, while the count is still untouched, so that a
    // set loaded by mistake would show.
    for (int c : {16, 56, -1})
        DizozeGame::LoadCharacterEmotionSpriteSet(c);
    EXPECT_EQ(sets->GetSpriteSetCount(), before) << "no set outside 0..15";
    DizozeGame::LoadCharacterEmotionSpriteSet(6);
    ASSERT_EQ(sets->GetSpriteSetCount(), before + 2);
    EXPECT_NE(sets->GetSpriteSet((char *)"config/GUI/CharacterEmotion_Dizoze_jardiniere_win.cfg"),
              nullptr);
    EXPECT_NE(sets->GetSprite((char *)"P2_S1_WIN"), nullptr);
    EXPECT_NE(sets->GetSprite((char *)"P2_S1_LOSE"), nullptr);
    WGSprite *order = sets->GetSprite((char *)"Order");
    ASSERT_NE(order, nullptr);
    // A width of 32 here would mean that the lose set was loaded first and answers for the shared
    // name.
    EXPECT_EQ(order->GetWidth(), 16.0f) << "the win set first";
    // loaded once: a second call adds nothing
    DizozeGame::LoadCharacterEmotionSpriteSet(6);
    EXPECT_EQ(sets->GetSpriteSetCount(), before + 2);
    sets->ReleaseSpriteSets();
}

// The rows agree with pairs of characters that repeat after eight: 9 is 1 past 8 and falls in the
// first pair, Boy1, while 14 is 6 past 8 and falls in the fourth, Jardiniere. Remote 0 gives
// Player1; remotes 1 and 3 both give Player2. Character 16 is past the last pair and gives empty
// names.
TEST_F(Services, ScoreNamesGoByAvatarPairAndRemote)
{
    struct Row {
        int character, remote;
        const char *sprite, *face;
    };
    const Row rows[] = {
        {9, 1, "Player2_Boy1_Score_Sprite", "Player2_Boy1_Score_Face"},
        {14, 0, "Player1_Jardiniere_Score_Sprite", "Player1_Jardiniere_Score_Face"},
        {3, 0, "Player1_Girl1_Score_Sprite", "Player1_Girl1_Score_Face"},
        {4, 3, "Player2_Jardinier_Score_Sprite", "Player2_Jardinier_Score_Face"},
        {16, 0, "", ""},
    };
    for (const Row &r : rows) {
        EXPECT_STREQ(DizozeGame::GetScoreSpriteNameAccordingToCharacter(r.character, r.remote)
                         .getstrbuffer(),
                     r.sprite);
        EXPECT_STREQ(
            DizozeGame::GetScoreFaceNameAccordingToCharacter(r.character, r.remote).getstrbuffer(),
            r.face);
    }
}

// Vectors are compared as text so that a failure prints readable values. %g writes 1.0 as "1" and
// keeps six significant digits. It writes a negative zero as "-0", so the expected strings also
// require plain zeros.
std::string text(const zo_vector3d &v)
{
    char b[64];
    snprintf(b, sizeof b, "%g %g %g", (double)v.x, (double)v.y, (double)v.z);
    return b;
}

TEST_F(Services, PadVectorAddsHeldButtonsOnly)
{
    WGInput *input = WGInput::getinstance();
    // remote 0: up, then right with it, then left alone; remote 1: down. (The engine's
    // joystick reads the cross as two axes, so up and down never come together here.)
    script("hold 0 up hold 1 down\nwait 2\nhold 0 right\nwait 2\n"
           "free 0 up free 0 right hold 0 left\nwait 2\n");
    // One frame runs unrecorded, so the list begins with the frame in which up is seen as just
    // pressed.
    frame();
    std::vector<std::string> seen0, seen1, states;
    for (int f = 0; f < 8; f++) {
        frame();
        seen0.push_back(text(DizozeGame::GetControllerInputVector(0, DizozeGame::eInputPad)));
        seen1.push_back(text(DizozeGame::GetControllerInputVector(1, DizozeGame::eInputPad)));
        // The three digits are button states: 0 up, 1 held, 2 just released, 3 just pressed. "130"
        // is therefore up held, right just pressed and left untouched.
        states.push_back(std::to_string(input->GetButtonState(WGInput::PadUp, 0)) +
                         std::to_string(input->GetButtonState(WGInput::PadRight, 0)) +
                         std::to_string(input->GetButtonState(WGInput::PadLeft, 0)));
    }
    // up, right and left of remote 0 in each frame: the script's timing
    EXPECT_EQ(states,
              (std::vector<std::string>{"300", "100", "100", "130", "110", "110", "223", "001"}));
    // a button counts once held: just pressed or just released adds nothing
    EXPECT_EQ(seen0, (std::vector<std::string>{"0 0 0", "0 0 1", "0 0 1", "0 0 1", "1 0 1", "1 0 1",
                                               "0 0 0", "-1 0 0"}));
    EXPECT_EQ(seen1, (std::vector<std::string>{"0 0 0", "0 0 -1", "0 0 -1", "0 0 -1", "0 0 -1",
                                               "0 0 -1", "0 0 -1", "0 0 -1"}));
    EXPECT_TRUE(
        DizozeGame::GetControllerInput(1, WGInput::PadDown, WEInputDevice::ButtonState::Held));
    EXPECT_FALSE(
        DizozeGame::GetControllerInput(0, WGInput::PadDown, WEInputDevice::ButtonState::Held));
    EXPECT_TRUE(
        DizozeGame::GetControllerInput(0, WGInput::PadLeft, WEInputDevice::ButtonState::Held));
}

TEST_F(Services, AccelerationInputsAreTheControllersOthersZero)
{
    WGInput::getinstance();
    // Up is held on remote 1 as well, so an input kind wrongly treated as the pad would not answer
    // zero in the loop at the end.
    script("accel 1 3 2 1 nunaccel 1 0.5 0 2 hold 1 up\nwait 2\n");
    for (int f = 0; f < 3; f++)
        frame();
    WEGameController *pads = WEGameController::getinstance();
    zo_vector3d remote = DizozeGame::GetControllerInputVector(1, DizozeGame::eInputWiimoteAccel);
    zo_vector3d nunchuk = DizozeGame::GetControllerInputVector(1, DizozeGame::eInputNunchuckAccel);
    EXPECT_EQ(text(remote), text(pads->GetWiimoteAccel(1)));
    EXPECT_EQ(text(nunchuk), text(pads->GetNunchuckAccel(1)));
    // The checks against zero and against each other rule out a match between two vectors that
    // were never filled, or between the remote and its extension swapped.
    EXPECT_NE(text(remote), "0 0 0");
    EXPECT_NE(text(nunchuk), "0 0 0");
    EXPECT_NE(text(remote), text(nunchuk));
    for (int input : {2, 4, -1})
        EXPECT_EQ(text(DizozeGame::GetControllerInputVector(1, input)), "0 0 0") << input;
}

// Motor codes in the order sent, each with the frame it was sent in.
struct MotorCall {
    int code, channel, frame;
    // Comparing whole vectors of calls needs this operator.
    bool operator==(const MotorCall &o) const
    {
        return code == o.code && channel == o.channel && frame == o.frame;
    }
};
// The engine calls back a plain function without a pointer to the test, so the record and the
// frame number are globals. The rumble fixture resets both for each test.
std::vector<MotorCall> g_motor;
int g_frame;

// Stands in the engine's path for integer settings. Motor codes are noted, with their value as the
// channel, and then every code is passed on with the driver's answer returned. Without that the
// motor would not run and sdk_wpad_motor would have nothing to show.
int32_t recordext()
{
    int32_t code = zo_plugin_callbackgetintparameter(0);
    int32_t value = zo_plugin_callbackgetintparameter(1);
    if (code == ZO_EXT_MOTORON || code == ZO_EXT_MOTOROFF)
        g_motor.push_back({code, value, g_frame});
    return zo_lowdriver_extsetint(code, value);
}

// Lets the test library print a call in readable form when two lists differ.
std::ostream &operator<<(std::ostream &o, const MotorCall &c)
{
    return o << "{" << c.code << " " << c.channel << " @" << c.frame << "}";
}

class Rumble : public Services
{
protected:
    std::unique_ptr<WGApp> app;
    std::unique_ptr<DizozeGame> game;

    void SetUp() override
    {
        Services::SetUp();
        app.reset(new WGApp(WGApp::WithoutStartUp()));
        game.reset(new DizozeGame);
        g_motor.clear();
        g_frame = 0;
        // Inserted after the base set-up and after the record is cleared, so the list starts empty
        // for the test.
        zo_plugin_callbackinsert("zo_driver_extsetintcb", (zo_tfunction)&recordext);
        // Makes each timer update count 20 ms, whatever the real time, so pulses fall on fixed
        // frames.
        zo_sys::forcetimer(20.0f);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of creation, the game before the application whose
        // timers it uses. The forced time is static and would otherwise carry over into other
        // tests.
        game.reset();
        app.reset();
        zo_sys::forcetimer(0.0f);
        Services::TearDown();
    }
    // Frames of 20 ms in the frame loop's order: the game, then the application's timers.
    void frames(int n)
    {
        for (int i = 0; i < n; i++) {
            // The number goes up before the update, so a code sent during the first frame carries
            // 1.
            g_frame++;
            game->Update();
            app->UpdateTimers();
        }
    }
};

TEST_F(Rumble, APulseRunsTheMotorForItsLengthInEachCycle)
{
    const int on = ZO_EXT_MOTORON, off = ZO_EXT_MOTOROFF;
    frames(2);
    EXPECT_TRUE(g_motor.empty()) << "nothing pulses by itself";
    // 50 ms on, 50 ms off; a phase ends on the first frame that finds its time spent
    game->StartWiimoteRumble(1, 0.05f);
    std::vector<uint32_t> motor;
    for (int i = 0; i < 7; i++) {
        frames(1);
        motor.push_back(sdk_wpad_motor(1));
    }
    EXPECT_EQ(g_motor, (std::vector<MotorCall>{{on, 1, 3}, {off, 1, 6}, {on, 1, 9}}));
    EXPECT_EQ(motor, (std::vector<uint32_t>{1, 1, 1, 0, 0, 0, 1}));

    // stopping sends the motor-off code and ends the pulses; a channel that never
    // pulsed gets the code too; a channel outside 0..3 nothing
    g_motor.clear();
    game->StopWiimoteRumble(1);
    game->StopWiimoteRumble(2);
    game->StopWiimoteRumble(4);
    // Twelve frames are 240 ms, more than two full cycles, so a pulse still alive would have sent
    // further codes. Both codes carry frame 9 because stopping sends at once, before another frame
    // is counted.
    frames(12);
    EXPECT_EQ(g_motor, (std::vector<MotorCall>{{off, 1, 9}, {off, 2, 9}}));
    EXPECT_EQ(sdk_wpad_motor(1), 0u);
    EXPECT_EQ(game->mRumbleActive[1], 0);

    // the pulse fits in the cycle
    game->StartWiimoteRumble(0, 0.5f);
    game->StartWiimoteRumble(3, -1.0f);
    EXPECT_EQ(game->mPulseLength[0], 0.1f);
    EXPECT_EQ(game->mPulseLength[3], 0.0f);
    game->StartWiimoteRumble(5, 0.05f);
    game->StopWiimoteRumble(0);
    game->StopWiimoteRumble(3);
}

} // namespace
