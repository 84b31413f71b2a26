// The host input source end to end: scripts and queued events read through the
// driver's input poll and typed-key stream, button transitions, clamping, the wheel,
// logical keys, closing, the script file setting and the refusal of bad scripts.
#include "engine/media/tests/media_fixture.h"

#include <cstdlib>

#include "engine/kernel/zo_driver.h"
#include "tests/support/zo_testsupport.h"

namespace
{

using InputHarnessTest = MediaTest;

// Queues input as script text or as single events, then steps through it with zo_driver_readinput
// and checks the mouse and keyboard state after each step. A script line with events makes one
// poll, so the number and order of reads matter: deltas and the pressed and released states last
// for a single poll. The source reports itself closed once its last poll has been read and no
// typed key waits. The fixture tests share a started driver, while the setting tests at the end
// control the start or the options themselves.
TEST_F(InputHarnessTest, ScriptedClickIsSeenThroughReadInput)
{
    ASSERT_EQ(sdk_input_parsescript("move 100 50 press left\n"
                                    "# a comment line\n"
                                    "\n"
                                    "release left\n",
                                    "click"),
              0);
    // The comment and the blank line add no polls, so this script holds two: the source is open
    // now and closed after the second read.
    EXPECT_EQ(zo_mouse_isinputclosed(), 0);
    zo_driver_readinput();
    EXPECT_EQ(zo_mouse_getposx(), 100);
    EXPECT_EQ(zo_mouse_getposy(), 50);
    EXPECT_EQ(zo_mouse_getdeltax(), 100);
    EXPECT_EQ(zo_mouse_getdeltay(), 50);
    EXPECT_EQ(zo_mouse_getleftbutton(), 1);
    zo_driver_readinput();
    EXPECT_EQ(zo_mouse_getleftbutton(), 3);
    EXPECT_EQ(zo_mouse_getdeltax(), 0) << "no movement in that poll";
    EXPECT_EQ(zo_mouse_isinputclosed(), 1);
    // A read past the end of the script still advances the button, from 3 (released) to 0 (up).
    zo_driver_readinput();
    EXPECT_EQ(zo_mouse_getleftbutton(), 0);
    EXPECT_EQ(zo_mouse_getposx(), 100) << "the pointer stays where the script left it";
}

TEST_F(InputHarnessTest, ButtonsGoThroughPressedHeldReleasedUp)
{
    // A semicolon separates events within a line. The polls are the presses, two waits, the
    // release, one wait and the second press; the seventh read finds the queue empty and turns the
    // new press into held.
    ASSERT_EQ(sdk_input_parsescript("press right; press middle\nwait 2\nrelease right\nwait 1\n"
                                    "press right\n",
                                    "held"),
              0);
    int32_t right[] = {1, 2, 2, 3, 0, 1, 2};
    int32_t middle[] = {1, 2, 2, 2, 2, 2, 2};
    for (int32_t i = 0; i < 7; i++) {
        zo_driver_readinput();
        EXPECT_EQ(ptr_tmouse->rightbutton, right[i]) << "poll " << i;
        EXPECT_EQ(ptr_tmouse->middlebutton, middle[i]) << "poll " << i;
        EXPECT_EQ(ptr_tmouse->leftbutton, 0);
    }
}

TEST_F(InputHarnessTest, PointerIsClampedToTheBoxAndTheWheelMovesZ)
{
    // The arguments are low and high bounds per axis: x 900 is cut to 600 and y -20 is raised to
    // 20. The wheel stays within 0 to 5 on z.
    zo_mouse_setclipping(10, 600, 20, 500, 0, 5);
    zotest::inputMove(900, -20);
    sdk_input_wheel(3);
    sdk_input_wheel(1);
    // Closes the poll, so the wheel steps 3 and 1 add up to 4 in one read and the -2 comes one
    // read later. The -2 is delivered although no endpoll follows it.
    sdk_input_endpoll();
    sdk_input_wheel(-2);
    zo_driver_readinput();
    EXPECT_EQ(zo_mouse_getposx(), 600);
    EXPECT_EQ(zo_mouse_getposy(), 20);
    zo_driver_readinput();
    EXPECT_EQ(zo_mouse_getdeltaz(), 4);
    EXPECT_EQ(zo_mouse_getposz(), 4);
    zo_driver_readinput();
    EXPECT_EQ(zo_mouse_getdeltaz(), -2);
    EXPECT_EQ(zo_mouse_getposz(), 2);
    zo_driver_readinput();
    EXPECT_EQ(zo_mouse_getdeltaz(), 0);
}

TEST_F(InputHarnessTest, TypedTextComesThroughInkeyAndKeepsTheSourceOpen)
{
    zotest::inputText("Hi!");
    zotest::inputTypeKey(27);
    // one key per poll: each waits from the poll that typed it until inkey takes it
    zo_driver_readinput();
    zo_driver_readinput();
    // Two of the four typed keys have been polled and none taken, so both reasons for staying open
    // hold here.
    EXPECT_EQ(zo_mouse_isinputclosed(), 0) << "polls and typed keys still wait";
    std::string typed;
    // Sixteen rounds are more than the four keys need. The inner loop empties the typed keys until
    // inkey answers 0, then the next poll may bring another.
    for (int32_t poll = 0; poll < 16; poll++) {
        for (int32_t k; (k = zo_keyboard_inkey()) != 0;)
            typed += char(k);
        zo_driver_readinput();
    }
    for (int32_t k; (k = zo_keyboard_inkey()) != 0;)
        typed += char(k);
    EXPECT_EQ(typed, "Hi!\x1b");
    EXPECT_EQ(zo_mouse_isinputclosed(), 1);
    EXPECT_EQ(sdk_input_type(5), -1) << "not a typed key code";
    EXPECT_EQ(sdk_input_type(128), -1);
    EXPECT_EQ(zotest::inputPending(), 0);
}

TEST_F(InputHarnessTest, LogicalKeysFollowTheTranslation)
{
    // Key 5 is sent to position 140, so the press must show both there and through getkey(5),
    // which follows the same translation.
    zo_keyboard_settranslation(5, 140);
    zotest::inputPressKey(5);
    zo_driver_readinput();
    EXPECT_EQ(zo_keyboard_gettablevalue(140), 1);
    EXPECT_EQ(zo_keyboard_getkey(5), 1);
    zo_keyboard_settablevalue(141, 7); // a key the script does not touch stays
    zo_driver_readinput();
    EXPECT_EQ(zo_keyboard_getkey(5), 0);
    EXPECT_EQ(zo_keyboard_gettablevalue(141), 7);
    // Logical keys run from 0 to 81, so 82 and -1 are the nearest values outside.
    EXPECT_EQ(sdk_input_key(82, 1), -1);
    EXPECT_EQ(sdk_input_key(-1, 1), -1);
}

TEST_F(InputHarnessTest, EventsOfOneLineShareAPollAndWaitAddsEmptyPolls)
{
    ASSERT_EQ(sdk_input_parsescript("move 1 2 text a b\nwait 3\nmove 4 5\n", "lines"), 0);
    // Five polls: one for the first line, three for the wait and one for the last move. The text
    // event takes the rest of its line, spaces included, and its three characters arrive together
    // in the first poll.
    EXPECT_EQ(zotest::inputPending(), 5);
    zo_driver_readinput();
    EXPECT_EQ(zo_mouse_getposx(), 1);
    EXPECT_EQ(zo_keyboard_inkey(), 'a');
    EXPECT_EQ(zo_keyboard_inkey(), ' ');
    EXPECT_EQ(zo_keyboard_inkey(), 'b');
    for (int32_t i = 0; i < 3; i++) {
        zo_driver_readinput();
        EXPECT_EQ(zo_mouse_getposx(), 1);
    }
    zo_driver_readinput();
    EXPECT_EQ(zo_mouse_getposx(), 4);
    EXPECT_EQ(zo_mouse_isinputclosed(), 1);
}

TEST_F(InputHarnessTest, BadScriptsAreRefusedWhole)
{
    const char *bad[] = {
        "move 10\n",
        "move 10 x\n",
        "press thumb\n",
        "release\n",
        "type 5\n",
        "type 200\n",
        "keydown 82\n",
        "keyup -1\n",
        "wheel\n",
        "jump 3\n",
        "wait\n",
        "move 1 2 wait 3\n",
        "text caf\xc3\xa9\n",
        "wait -2\n",
        "wait 1000000\nwait 1\n", // more polls than a script may hold
    };
    for (const char *text : bad) {
        // A good line goes in front of each bad one. If events were queued while parsing, that
        // move would be left pending; a count of 0 shows that a refused script queues nothing.
        std::string script = std::string("move 5 5\n") + text;
        EXPECT_EQ(sdk_input_parsescript(script.c_str(), "bad"), -1) << text;
        EXPECT_EQ(zotest::inputPending(), 0) << text;
    }
    EXPECT_EQ(sdk_input_loadscript("/nonexistent/input.txt"), -1);
}

TEST_F(InputHarnessTest, CaptureOfAFrameShowsTheCursor)
{
    zotest::TempDir dir;
    zo_screen_clear();
    // The arrow must be set between the clear and the flush for the saved frame to contain it.
    zo_mouse_setarrow(20, 10);
    zo_screen_flush();
    std::string path = dir.path() + "/frame.png";
    ASSERT_TRUE(zotest::inputSaveFrame(path));
    uint32_t w = 0, h = 0;
    zotest::bytes rgb;
    std::string error;
    ASSERT_TRUE(zotest::readPng(path, &w, &h, &rgb, &error)) << error;
    ASSERT_EQ(w, 640u);
    // Three bytes per pixel, rows from the top: (12 x 640 + 21) x 3 = 23103 is the red byte of the
    // pixel two rows below and one column right of the arrow's corner at 20, 10.
    size_t fill = (size_t(12) * w + 21) * 3; // row 2, column 1 of the arrow: fill
    EXPECT_EQ(rgb[fill], 248);
    EXPECT_EQ(rgb[fill + 1], 252);
    size_t outline = (size_t(10) * w + 20) * 3;
    EXPECT_EQ(rgb[outline], 0);
    EXPECT_EQ(rgb[outline + 2], 8);
    zo_mouse_resetarrow(20, 10);
}

// The input script setting, read when the stand-in starts: from the environment here.
TEST(InputScriptSetting, ScriptFileFromTheEnvironmentDrivesTheRun)
{
    zotest::TempDir dir;
    std::string path = dir.path() + "/input.txt";
    zotest::writeFile(path, std::string("move 30 40 press left\nrelease left\n"));
    // Must be set before DriverRun is constructed, because the setting is read when the run
    // starts. The inner block ends that run before the variable changes for the next one.
    setenv("ZO_INPUT", path.c_str(), 1);
    {
        zotest::DriverRun run;
        zo_screen_setmode(640, 528, 16, -1, "");
        zo_mouse_install();
        zo_mouse_resetclipping();
        EXPECT_STREQ(sdk_getinputscript(), path.c_str());
        EXPECT_EQ(zo_mouse_isinputclosed(), 0);
        zo_driver_readinput();
        EXPECT_EQ(zo_mouse_getposx(), 30);
        EXPECT_EQ(zo_mouse_getleftbutton(), 1);
        zo_driver_readinput();
        EXPECT_EQ(zo_mouse_isinputclosed(), 1);
        zo_mouse_uninstall();
    }
    unsetenv("ZO_INPUT");
    {
        // a script that cannot be read ends the run's input at once
        setenv("ZO_INPUT", "/nonexistent/input.txt", 1);
        zotest::DriverRun run;
        EXPECT_EQ(zo_mouse_isinputclosed(), 1);
        unsetenv("ZO_INPUT");
    }
}

TEST(InputScriptSetting, OptionSetsTheScript)
{
    // The option parser works on argv in place, hence the writable arrays. It removes the option
    // it knows and closes the gap: argc falls from 3 to 2 and "--other" moves from index 2 to 1.
    char prog[] = "game", input[] = "--input=/tmp/x.txt", other[] = "--other";
    char *argv[] = {prog, input, other, nullptr};
    int argc = 3;
    EXPECT_EQ(sdk_parseoptions(&argc, argv), 0);
    EXPECT_EQ(argc, 2);
    EXPECT_STREQ(argv[1], "--other");
    EXPECT_STREQ(sdk_getinputscript(), "/tmp/x.txt");
    // Clears the script path so that it does not carry over into a later test.
    sdk_reset();
    EXPECT_STREQ(sdk_getinputscript(), "");
}

} // namespace
