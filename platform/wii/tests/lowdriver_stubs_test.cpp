// What the platform answers in fixed ways: functions run inline instead of threads,
// no network, libraries or programs, and the extension codes it knows.
#include "platform/wii/tests/lowdriver_fixture.h"

#include <cstring>

#include "platform/sdk/sc.h"
#include "platform/sdk/sdk.h"

namespace
{

int g_calls;
void *g_argument;
// The test sets this to true and the last statement of work() clears it, so false after the call
// shows that the function ran to its end.
bool g_returned;
void work(void *argument)
{
    g_calls++;
    g_argument = argument;
    g_returned = false;
}

} // namespace

TEST(LowDriverStubs, ThreadsRunInlineToTheirEnd)
{
    g_calls = 0;
    int x;
    // A null function is accepted with the same answer 0 as a real one, but nothing runs, so the
    // count stays at 0.
    EXPECT_EQ(0, zo_lowdriver_threadcreate(nullptr, &x));
    EXPECT_EQ(0, g_calls);
    g_returned = true;
    EXPECT_EQ(0, zo_lowdriver_threadcreate(reinterpret_cast<void *>(work), &x));
    EXPECT_EQ(1, g_calls) << "the function ran before the answer";
    EXPECT_EQ(&x, g_argument);
    EXPECT_FALSE(g_returned);
}

TEST(LowDriverStubs, NoNetworkLibrariesProgramsOrBlockServices)
{
    uint8_t buffer[16];
    // The fill of 7 is a marker: a read that delivered bytes, or the dspfill with 0, would change
    // it and be caught by the loop at the end.
    memset(buffer, 7, sizeof buffer);
    EXPECT_EQ(0, zo_lowdriver_networkinstall());
    EXPECT_EQ(0, zo_lowdriver_networkisenabled());
    EXPECT_EQ(nullptr, zo_lowdriver_networkclientconnect("127.0.0.1"));
    EXPECT_EQ(0, zo_lowdriver_networkread(nullptr, buffer, 16));
    EXPECT_EQ(0, zo_lowdriver_networkwrite(nullptr, buffer, 16));
    EXPECT_EQ(0, zo_lowdriver_networkgetstatus(nullptr));
    EXPECT_EQ(nullptr, zo_lowdriver_openlibrary("plugin.so"));
    EXPECT_EQ(nullptr, zo_lowdriver_getlibrary(buffer, "zo_externplugin_install"));
    EXPECT_EQ(0, zo_lowdriver_execute("/bin/sh", "-c true"));
    EXPECT_EQ(0, zo_lowdriver_run("/bin/sh", "-c true"));
    EXPECT_EQ(0, zo_lowdriver_dspfill(buffer, 0, 16));
    EXPECT_EQ(0, zo_lowdriver_dspmove(buffer + 8, buffer, 8));
    // The double buffer calls refuse with -1, unlike the network and block calls above, whose
    // refusal is 0.
    EXPECT_EQ(-1, zo_lowdriver_soundinitdoublebuffer(buffer, 1, 2, 3, 4, 5));
    EXPECT_EQ(-1, zo_lowdriver_soundwritedoublebuffer(buffer, 1, 2));
    for (uint8_t b : buffer)
        ASSERT_EQ(7, b) << "nothing was filled or moved";
}

TEST(LowDriverExt, KnownCodes)
{
    // The codes are picked in pairs around the edges of the known ranges: 9 is known and 10 is
    // not, 41 is not and 42 is, 86 is and 87 is not. Code 84 is a gap between two known ones.
    struct {
        int32_t code, known;
    } cases[] = {{0, 0},  {1, 1},  {9, 1},  {10, 0}, {41, 0}, {42, 1},
                 {83, 1}, {84, 0}, {85, 1}, {86, 1}, {87, 0}, {-1, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(c.known, zo_lowdriver_isextexist(c.code)) << c.code;
    for (int32_t code = 1; code <= 9; code++)
        EXPECT_EQ(1, zo_lowdriver_extgetint(code)) << code;
    EXPECT_EQ(0, zo_lowdriver_extgetint(10));
    // Each value type has its own getter: code 1 answers 1 as an int but 0 as a float.
    EXPECT_EQ(0.0f, zo_lowdriver_extgetfloat(1));
    EXPECT_EQ(nullptr, zo_lowdriver_extgetvoid(54));
}

TEST_F(LowDriverTest, ExtensionValuesAreKept)
{
    start();
    sdk_setlanguage(SC_LANG_FRENCH);
    EXPECT_EQ(SC_LANG_FRENCH, zo_lowdriver_extgetint(77));
    // Codes 50 to 53 give the address of the status row itself for pads 0 to 3, not a copy.
    for (int32_t r = 0; r < 4; r++)
        EXPECT_EQ(static_cast<void *>(state().padstatus[r]), zo_lowdriver_extgetvoid(50 + r)) << r;
    struct {
        int32_t set, expected;
    } icons[] = {{12, 8}, {0, 1}, {-3, 1}, {4, 4}};
    // The icon count is clamped to 1 through 8: 12 becomes 8, 0 and -3 become 1, and 4 is kept.
    for (const auto &c : icons) {
        zo_lowdriver_extsetint(72, c.set);
        EXPECT_EQ(c.expected, state().bannericoncount) << c.set;
    }
    zo_lowdriver_extsetint(82, 5);
    EXPECT_EQ(5, zo_lowdriver_extgetint(82));
    // Code 79 works the opposite way to the flag: 0 sets HOMEFORBIDDEN and 1 clears it.
    zo_lowdriver_extsetint(79, 0);
    EXPECT_TRUE(state().flags & ZO_LOWDRIVER_HOMEFORBIDDEN);
    zo_lowdriver_extsetint(79, 1);
    EXPECT_FALSE(state().flags & ZO_LOWDRIVER_HOMEFORBIDDEN);
    // codes 69, 70 and 75 share one word, 68 and 71 another: each word holds the
    // value set last, an int or a pointer, never a pointer rebuilt from an int
    char title[] = "title", subtitle[] = "sub", save[] = "GARD";
    // Both words start out holding pointers, so the int stored next in each must also clear its
    // pointer.
    zo_lowdriver_extsetvoid(70, title);
    zo_lowdriver_extsetvoid(71, subtitle);
    zo_lowdriver_extsetint(69, 6480);
    EXPECT_EQ(6480, state().wordaint);
    EXPECT_EQ(nullptr, state().wordapointer) << "the banner title is gone";
    EXPECT_EQ(subtitle, state().wordbpointer) << "word B untouched";
    zo_lowdriver_extsetint(68, 2);
    EXPECT_EQ(2, state().wordbint);
    EXPECT_EQ(nullptr, state().wordbpointer) << "the banner subtitle is gone";
    // Now the other way round: a pointer stored over an int sets the int to 0.
    zo_lowdriver_extsetvoid(75, save);
    EXPECT_EQ(save, state().wordapointer);
    EXPECT_EQ(0, state().wordaint) << "the save size is gone";
    zo_lowdriver_extsetvoid(71, subtitle);
    EXPECT_EQ(subtitle, state().wordbpointer);
    EXPECT_EQ(0, state().wordbint);
    EXPECT_EQ(0, zo_lowdriver_extsetint(84, 1)); // unknown codes change nothing
    EXPECT_EQ(0, zo_lowdriver_extrun(84));
}
