// Keyboard state: install once, the key table with its masked positions, the logical
// key translation, typed keys with the push-back, and the script bindings.
#include "engine/media/tests/media_fixture.h"
#include "platform/wii/zo_lowdriver_state.h"
#include "tests/support/zo_testscript.h"

namespace
{

using KeyboardTest = MediaTest;

// Checks the keyboard functions against the record behind ptr_tkeyboard. A logical key, 0 to 81,
// is translated to a position, and the position selects one of 256 table values, so the tests set
// both steps to tell them apart. Typed keys take a separate path, through inkey and a single
// push-back slot. The two counters here are raised by callbacks that take the place of the
// driver's keyboard install and uninstall; they are global because plain functions are registered.
int32_t g_installs, g_uninstalls;
int32_t countinstall()
{
    g_installs++;
    return 0;
}
int32_t countuninstall()
{
    g_uninstalls++;
    return 0;
}

TEST_F(KeyboardTest, InstallStartsTheDriverKeyboardOnceAndUninstallOnlyWhenInstalled)
{
    // The counters outlive a test, so they start from 0 here. The callbacks themselves are removed
    // by the fixture's TearDown.
    g_installs = g_uninstalls = 0;
    zo_plugin_callbackinsert("zo_driver_installkeyboardcb", (zo_tfunction)&countinstall);
    zo_plugin_callbackinsert("zo_driver_uninstallkeyboardcb", (zo_tfunction)&countuninstall);
    // Uninstalling before any install must not reach the driver; the paired calls below check that
    // repeats are swallowed as well.
    zo_keyboard_uninstall();
    EXPECT_EQ(g_uninstalls, 0);
    zo_keyboard_install();
    zo_keyboard_install();
    EXPECT_EQ(g_installs, 1);
    EXPECT_EQ(zo_keyboard_isinstalled(), 1);
    zo_keyboard_uninstall();
    zo_keyboard_uninstall();
    EXPECT_EQ(g_uninstalls, 1);
    EXPECT_EQ(zo_keyboard_isinstalled(), 0);
}

TEST_F(KeyboardTest, LowDriverInstallClearsTheTableAndSetsItsKeyboardFlag)
{
    // Plants nonzero values so that the clearing done by install can be seen.
    zo_keyboard_settablevalue(17, 1);
    zo_keyboard_settablevalue(250, -1);
    zo_keyboard_install();
    EXPECT_EQ(ptr_tlowdriverglobal.keyboard, 1);
    for (int32_t p = 0; p < ZO_KEYBOARD_NBSTATE; p++)
        ASSERT_EQ(zo_keyboard_gettablevalue(p), 0) << p;
    zo_keyboard_uninstall();
    EXPECT_EQ(ptr_tlowdriverglobal.keyboard, 0);
}

TEST(KeyboardStart, DriverStartSetsTheIdentityTranslation)
{
    *ptr_tkeyboard = zo_tkeyboard();
    // The record was wiped just before, so the identity mapping found below must come from the
    // driver's start.
    zotest::DriverRun run;
    for (int32_t k = 0; k < ZO_KEYBOARD_NBKEY; k++)
        ASSERT_EQ(zo_keyboard_gettranslation(k), k);
}

TEST_F(KeyboardTest, GetKeyReadsTheTranslatedPositionAndIgnoresKeysOutOfRange)
{
    zo_keyboard_settranslation(3, 200);
    zo_keyboard_settablevalue(200, 5);
    // A decoy: answering 9 would mean that getkey used the key number as the position and skipped
    // the translation.
    zo_keyboard_settablevalue(3, 9);
    EXPECT_EQ(zo_keyboard_getkey(3), 5);
    // With every position at 1, a key out of range that read any part of the table would answer 1,
    // not 0.
    for (int32_t p = 0; p < ZO_KEYBOARD_NBSTATE; p++)
        zo_keyboard_settablevalue(p, 1);
    ptr_tmouse->power = 300;
    EXPECT_EQ(zo_keyboard_getkey(82), 0);
    EXPECT_EQ(zo_keyboard_getkey(-1), 0);
    EXPECT_EQ(ptr_tmouse->power, 300) << "no activity for keys out of range";
    EXPECT_EQ(zo_keyboard_getkey(81), 1);
    EXPECT_EQ(ptr_tmouse->power, 0);
}

TEST_F(KeyboardTest, TableIndexesAreKeptInsideTheirTables)
{
    zo_tkeyboard before;
    // Positions are masked to 8 bits: 263 becomes 7, -1 and 0x7FFFFFFF become 255, and -249
    // becomes 7.
    zo_keyboard_settablevalue(256 + 7, 12);
    EXPECT_EQ(zo_keyboard_gettablevalue(7), 12);
    zo_keyboard_settablevalue(-1, 9);
    EXPECT_EQ(zo_keyboard_gettablevalue(255), 9);
    EXPECT_EQ(zo_keyboard_gettablevalue(0x7FFFFFFF), 9);
    EXPECT_EQ(zo_keyboard_gettablevalue(-256 + 7), 12);
    memcpy(&before, ptr_tkeyboard, sizeof(before));
    // Keys are treated differently from positions: one outside 0 to 81 is dropped, not wrapped, so
    // the record must stay the same byte for byte.
    for (int32_t key : {82, 100000, -1, int32_t(0x80000000)}) {
        zo_keyboard_settranslation(key, 33);
        zo_keyboard_setkey(key, 1);
        EXPECT_EQ(zo_keyboard_gettranslation(key), 0);
    }
    EXPECT_EQ(memcmp(&before, ptr_tkeyboard, sizeof(before)), 0);
    // 300 - 256 = 44.
    zo_keyboard_settranslation(81, 300);
    EXPECT_EQ(zo_keyboard_gettranslation(81), 44) << "a position keeps its low 8 bits";
}

TEST_F(KeyboardTest, PushedBackKeyIsAnsweredOnceAndADriverKeyWins)
{
    zo_keyboard_outkey(65);
    EXPECT_EQ(zo_keyboard_inkey(), 65);
    EXPECT_EQ(zo_keyboard_getlastkey(), 65);
    EXPECT_EQ(zo_keyboard_inkey(), 0);
    EXPECT_EQ(zo_keyboard_getlastkey(), 0);

    zo_keyboard_outkey(65);
    zo_keyboard_outkey(66);
    EXPECT_EQ(zo_keyboard_inkey(), 66) << "a second push-back replaces the first";
    EXPECT_EQ(zo_keyboard_inkey(), 0);

    zotest::inputTypeKey(13);
    // The typed key becomes available to inkey through this poll. With 65 pushed back as well,
    // inkey answers 13 and discards the 65.
    zo_driver_readinput();
    zo_keyboard_outkey(65);
    ptr_tmouse->power = 300;
    EXPECT_EQ(zo_keyboard_inkey(), 13);
    EXPECT_EQ(ptr_tmouse->power, 0);
    EXPECT_EQ(zo_keyboard_inkey(), 0) << "the pushed-back key was dropped";
    zo_keyboard_setlastkey(99);
    EXPECT_EQ(zo_keyboard_getlastkey(), 99);
}

TEST_F(KeyboardTest, ScriptBindingsStoreLowEightBitsAndRegisterSixteenNames)
{
    EXPECT_EQ(zotest::namesRegisteredBy(zo_keyboard_ginstall), 16);
    zo_keyboard_ginstall(nullptr);
    zotest::callInt("zo_keyboard_settablevalue", {10, 300});
    EXPECT_EQ(zotest::callInt("zo_keyboard_gettablevalue", {10}), 44);
    // Table values are signed bytes: 200 reads back as 200 - 256 = -56, and the 300 above keeps
    // its low bits, 44.
    zotest::callInt("zo_keyboard_settablevalue", {10, 200});
    EXPECT_EQ(zotest::callInt("zo_keyboard_gettablevalue", {10}), -56);
    zotest::callInt("zo_keyboard_settranslation", {4, 10});
    EXPECT_EQ(zotest::callInt("zo_keyboard_gettranslation", {4}), 10);
    EXPECT_EQ(zotest::callInt("zo_keyboard_getkey", {4}), -56);
    // 0x17F keeps its low byte 0x7F, 127, and lands at position 10, where key 4 was sent above.
    zotest::callInt("zo_keyboard_setkey", {4, 0x17F});
    EXPECT_EQ(zo_keyboard_gettablevalue(10), 127);
    EXPECT_EQ(zotest::callVoid("zo_keyboard_gettable"), (void *)ptr_tkeyboard->table);
    zotest::callInt("zo_keyboard_cleartable");
    EXPECT_EQ(zo_keyboard_gettablevalue(10), 0);
    zotest::callInt("zo_keyboard_outkey", {70});
    EXPECT_EQ(zotest::callInt("zo_keyboard_inkey"), 70);
}

} // namespace
