// Joystick state: clamp and dead zone, the axis halves of the button code space,
// button bytes, indexes out of range, and activity reports.
#include "engine/media/tests/media_fixture.h"
#include "tests/support/zo_testscript.h"

namespace
{

using JoystickTest = MediaTest;

// Checks the joystick functions against the record behind ptr_tjoystick: four devices, each with
// four sticks of three axes and 64 button bytes. Values go in through the setters and come back
// through the getters, or are compared with the record itself where a stray write could hide.
// Button codes 0 to 63 name the bytes, and codes 64 to 87 name the negative and positive halves of
// the axes, so one axis can be reached by two routes. The fixture resets the record before each
// test.
TEST_F(JoystickTest, DeflectionIsClampedThenDeadZoned)
{
    struct Case {
        // Magnitudes below 32 become 0 and those above 255 become 255, with the sign kept: 31
        // gives 0, 32 stays 32 and -1000 gives -255.
        int32_t value, stored;
    } cases[] = {{31, 0},     {-31, 0},      {32, 32},   {-32, -32},
                 {1000, 255}, {-1000, -255}, {255, 255}, {0, 0}};
    for (const Case &c : cases) {
        zo_joystick_setdeltax(1, 2, c.value);
        zo_joystick_setdeltay(2, 3, c.value);
        zo_joystick_setdeltaz(3, 0, c.value);
        EXPECT_EQ(zo_joystick_getdeltax(1, 2), c.stored) << c.value;
        EXPECT_EQ(zo_joystick_getdeltay(2, 3), c.stored) << c.value;
        EXPECT_EQ(zo_joystick_getdeltaz(3, 0), c.stored) << c.value;
    }
    // each setter writes its own axis of its own stick only
    EXPECT_EQ(ptr_tjoystick->device[1].stick[2][0], 0);
    // The last case stored 0 on the axes, so 100 on y must appear at index 1 alone. The record
    // keeps x, y, z in that order, unlike the button codes, which start with y.
    zo_joystick_setdeltay(1, 2, 100);
    EXPECT_EQ(ptr_tjoystick->device[1].stick[2][1], 100);
    EXPECT_EQ(ptr_tjoystick->device[1].stick[2][0], 0);
    EXPECT_EQ(ptr_tjoystick->device[1].stick[2][2], 0);
}

TEST_F(JoystickTest, EveryAxisHalfCodeReadsItsOwnStickAxisAndSign)
{
    // code 64 + 6 x stick + 2 x axis + half, axis 0 y, 1 x, 2 z
    for (int32_t stick = 0; stick < 4; stick++) {
        for (int32_t axis = 0; axis < 3; axis++) {
            *ptr_tjoystick = zo_tjoystick();
            // For stick 2 and axis z this gives 64 + 12 + 4 = 80 for the negative half, and 81 for
            // the positive one.
            int32_t code = 64 + 6 * stick + 2 * axis;
            void (*set)(int32_t, int32_t, int32_t) = axis == 0   ? zo_joystick_setdeltay
                                                     : axis == 1 ? zo_joystick_setdeltax
                                                                 : zo_joystick_setdeltaz;
            set(2, stick, -90);
            // Scans all 24 half codes: a deflection of -90 reads as a positive 90 on its own
            // negative half and as 0 on the other 23.
            for (int32_t c = 64; c < 88; c++)
                EXPECT_EQ(zo_joystick_getbutton(2, c), c == code ? 90 : 0) << "code " << c;
            set(2, stick, 120);
            EXPECT_EQ(zo_joystick_getbutton(2, code), 0);
            EXPECT_EQ(zo_joystick_getbutton(2, code + 1), 120);
            EXPECT_EQ(zo_joystick_getbutton(1, code + 1), 0) << "other devices untouched";
        }
    }
}

TEST_F(JoystickTest, AxisHalfWritesSetTheAxisThroughClampAndDeadZone)
{
    // Code 64 is the negative half of stick 0 y, so a written 100 is stored as -100 and reads back
    // as 100 from the same code.
    zo_joystick_setbutton(0, 64, 100);
    EXPECT_EQ(zo_joystick_getdeltay(0, 0), -100);
    EXPECT_EQ(zo_joystick_getbutton(0, 64), 100);
    EXPECT_EQ(zo_joystick_getbutton(0, 65), 0);
    // Code 66 is x-, so -20 is turned round to 20, which the dead zone then reduces to 0.
    zo_joystick_setbutton(0, 66, -20);
    EXPECT_EQ(zo_joystick_getdeltax(0, 0), 0);
    zo_joystick_setbutton(3, 87, 5000); // stick 3 z+
    EXPECT_EQ(zo_joystick_getdeltaz(3, 3), 255);
    // Both halves share one stored axis: this write replaces the 255 left by code 87.
    zo_joystick_setbutton(3, 86, 5000); // stick 3 z-
    EXPECT_EQ(zo_joystick_getdeltaz(3, 3), -255);
}

TEST_F(JoystickTest, ButtonBytesStoreStatesZeroToThreeAndOneForMore)
{
    struct Case {
        int32_t value, stored;
    } cases[] = {{7, 1}, {-3, 0}, {2, 2}, {3, 3}, {4, 1}, {0, 0}, {1, 1}};
    for (const Case &c : cases) {
        zo_joystick_setbutton(1, 5, c.value);
        EXPECT_EQ(zo_joystick_getbutton(1, 5), c.stored) << c.value;
    }
    // Code 63 is the last real button byte; 64 already belongs to an axis.
    zo_joystick_setbutton(0, 63, 2);
    EXPECT_EQ(ptr_tjoystick->device[0].button[63], 2);
}

TEST_F(JoystickTest, IndexesOutsideTheRecordReadZeroAndWriteNothing)
{
    zo_tjoystick before;
    for (int32_t d = 0; d < 4; d++) {
        // The fill values run from 40 to 48, beyond the dead zone, so a getter that strayed into
        // the record would answer something other than 0.
        for (int32_t s = 0; s < 4; s++)
            for (int32_t a = 0; a < 3; a++)
                ptr_tjoystick->device[d].stick[s][a] = int16_t(40 + d + s + a);
        for (int32_t b = 0; b < 64; b++)
            ptr_tjoystick->device[d].button[b] = 2;
    }
    memcpy(&before, ptr_tjoystick, sizeof(before));
    struct Bad {
        int32_t device, index;
    } bad[] = {{4, 0}, {-1, 0}, {0, 4}, {0, -1}, {int32_t(0x80000000), 1}};
    for (const Bad &b : bad) {
        EXPECT_EQ(zo_joystick_getdeltax(b.device, b.index), 0);
        EXPECT_EQ(zo_joystick_getdeltay(b.device, b.index), 0);
        EXPECT_EQ(zo_joystick_getdeltaz(b.device, b.index), 0);
        zo_joystick_setdeltax(b.device, b.index, 100);
        zo_joystick_setdeltay(b.device, b.index, 100);
        zo_joystick_setdeltaz(b.device, b.index, 100);
    }
    // 88 is the first code after the axis halves, which end at 87.
    for (int32_t code : {88, -1, 1000}) {
        EXPECT_EQ(zo_joystick_getbutton(0, code), 0);
        zo_joystick_setbutton(0, code, 3);
    }
    EXPECT_EQ(zo_joystick_getbutton(4, 0), 0);
    EXPECT_EQ(zo_joystick_getbutton(-1, 0), 0);
    zo_joystick_setbutton(4, 0, 3);
    zo_joystick_setbutton(-1, 0, 3);
    // Compares the whole record with the copy taken before the calls, so a rejected write that
    // landed on another device or stick is found too.
    EXPECT_EQ(memcmp(&before, ptr_tjoystick, sizeof(before)), 0);
}

TEST_F(JoystickTest, OnlyReadsThatFindActivityResetTheIdleTime)
{
    // A nonzero start value makes a reset visible. Reads that answer 0 must leave it alone; code
    // 67 is the x+ half of stick 0, still centred.
    ptr_tmouse->power = 400;
    EXPECT_EQ(zo_joystick_getdeltax(0, 1), 0);
    EXPECT_EQ(zo_joystick_getbutton(0, 3), 0);
    EXPECT_EQ(zo_joystick_getbutton(0, 67), 0);
    EXPECT_EQ(ptr_tmouse->power, 400);
    zo_joystick_setbutton(0, 3, 1);
    EXPECT_EQ(zo_joystick_getbutton(0, 3), 1);
    EXPECT_EQ(ptr_tmouse->power, 0);
    ptr_tmouse->power = 400;
    zo_joystick_setdeltax(0, 1, 50);
    EXPECT_EQ(zo_joystick_getdeltax(0, 1), 50);
    EXPECT_EQ(ptr_tmouse->power, 0);
}

TEST_F(JoystickTest, ScriptBindingsRegisterNineNamesAndForwardArguments)
{
    EXPECT_EQ(zotest::namesRegisteredBy(zo_joystick_ginstall), 9);
    zo_joystick_ginstall(nullptr);
    zotest::callInt("zo_joystick_setdeltaz", {1, 2, -200});
    EXPECT_EQ(zotest::callInt("zo_joystick_getdeltaz", {1, 2}), -200);
    // 69 + 12 = 81, the same as 64 + 6 x 2 + 2 x 2 + 1.
    zotest::callInt("zo_joystick_setbutton", {1, 69 + 6 * 2, 77}); // stick 2 z+
    EXPECT_EQ(zotest::callInt("zo_joystick_getbutton", {1, 69 + 6 * 2}), 77);
    // The count is compared with its value just before the call, so errors reported earlier do not
    // matter.
    int32_t errors = zotest::errorCount();
    zotest::callInt("zo_joystick_ginstall", {nullptr});
    EXPECT_EQ(zotest::errorCount(), errors + 1) << "a null class is reported";
}

} // namespace
