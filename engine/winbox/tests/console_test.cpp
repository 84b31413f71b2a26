// Console channel: the ring of 500 lines of 70 characters, colours, the driver's
// console print, and the script functions that read the ring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"

namespace
{

// Prints into the console ring and reads lines back by index, where 499 is the newest line and
// lower indexes are older. The fixture starts a driver run, allocates the console and sets a logo
// pointer before each test, then undoes these steps in reverse. Text sent to the driver is
// captured apart from the ring, so a test can tell which of the two outputs received it. The last
// test adds the log file as a third output and compares it with the ring.
int g_logo; // stands for the toolkit's loaded logo picture

class ConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        run = new zotest::DriverRun();
        ASSERT_EQ(zo_winbox_consolalloc(), 0);
        // The ring takes no lines while the logo is null, as WithoutTheToolkitOnlyTheDriverPrints
        // shows, so the other tests need a pointer here. It points at a plain int, so nothing in
        // these tests may draw it.
        ptr_twinbox->logo = (zo_tbitmap *)&g_logo;
        zotest::captureConsole();
    }
    void TearDown() override
    {
        // Cleared before the console is freed, so nothing afterwards can take the int for a
        // bitmap.
        ptr_twinbox->logo = nullptr;
        zo_winbox_consolfree();
        delete run;
    }
    static std::string line(int32_t i)
    {
        // 70 characters of a ring line and the terminator.
        char buffer[71];
        int32_t color = -1;
        zo_winbox_getconsolline(i, buffer, &color);
        return buffer;
    }
    static int32_t color(int32_t i)
    {
        char buffer[71];
        int32_t c = -1;
        zo_winbox_getconsolline(i, buffer, &c);
        return c;
    }
    zotest::DriverRun *run = nullptr;
};

TEST_F(ConsoleTest, NewestLineIsTheLast)
{
    zo_winbox_printconsol("abc");
    zo_winbox_printconsol("de");
    EXPECT_EQ(line(499), "de");
    EXPECT_EQ(line(498), "abc");
    EXPECT_EQ(line(497), "");
    ASSERT_EQ(zotest::consoleLines().size(), 2u);
    EXPECT_EQ(zotest::consoleLines()[0], "abc");
    EXPECT_EQ(zotest::consoleLines()[1], "de");
}

TEST_F(ConsoleTest, LinesWrapSplitAndDropCarriageReturns)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines; // the newest lines, oldest first
    };
    const std::string seventy(70, 'x');
    const std::vector<Case> cases = {
        {std::string(70, 'a') + "bbbbb", {std::string(70, 'a'), "bbbbb"}},
        {seventy, {"-", seventy}},
        {"a\nb", {"-", "a", "b"}},
        {"abc\n", {"-", "abc"}},
        {"", {"-", ""}},
        {"a\r\nb\rc", {"-", "a", "bc"}},
        {"\n\nz", {"-", "", "", "z"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A marker ahead of each case. Where the expected list starts with "-", finding it there
        // proves that the text made no extra lines: "abc\n" leaves "-" at 498 and "abc" at 499, so
        // a trailing newline adds no empty line.
        zo_winbox_printconsol("-");
        zo_winbox_printconsol(c.text.c_str());
        // Index of the oldest expected line: the four lines of the "\n\nz" case start at 496.
        int32_t first = 500 - (int32_t)c.lines.size();
        for (size_t i = 0; i < c.lines.size(); i++)
            EXPECT_EQ(line(first + (int32_t)i), c.lines[i]) << "line " << i;
    }
}

TEST_F(ConsoleTest, ColoursFollowTheLineThatStartedThem)
{
    zo_winbox_printcolorconsol("hi", 15);
    EXPECT_EQ(line(499), "hi");
    EXPECT_EQ(color(499), 15);
    zo_winbox_printdirectconsol("two\nlines", 0x12345);
    EXPECT_EQ(color(498), 0x2345) << "the low 16 bits";
    EXPECT_EQ(color(499), 0x2345);
    zo_winbox_printconsol("plain");
    EXPECT_EQ(color(499), 0);
    // Four lines came after or with "hi": it moved from 499 to 496 behind "two", "lines" and
    // "plain", and kept its own colour.
    EXPECT_EQ(color(496), 15);
}

TEST_F(ConsoleTest, OutOfRangeIndexGivesEmptyTextAndColourZero)
{
    zo_winbox_printcolorconsol("hi", 15);
    const int32_t outside[] = {500, -1, 100000};
    for (int32_t i : outside) {
        // Filled with stale values so that the test fails if a refused index leaves the outputs
        // untouched.
        char buffer[71] = "stale";
        int32_t c = 7;
        EXPECT_EQ(zo_winbox_getconsolline(i, buffer, &c), -1);
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(c, 0);
    }
    EXPECT_EQ(zo_winbox_getconsolnbline(), 500);
}

TEST_F(ConsoleTest, DriverGetsTheWholeTextTheRingKeepsAtMost511)
{
    std::string longtext(600, 'q');
    zo_winbox_printconsol(longtext.c_str());
    ASSERT_EQ(zotest::consoleLines().size(), 1u);
    EXPECT_EQ(zotest::consoleLines()[0].size(), 600u);
    // 511 characters: seven full lines and one of 21
    EXPECT_EQ(line(499), std::string(21, 'q'));
    EXPECT_EQ(line(498), std::string(70, 'q'));
    EXPECT_EQ(line(492), std::string(70, 'q'));
    // The seven full lines take 492 to 498, so an empty 491 shows that the last 89 of the 600
    // characters never reached the ring.
    EXPECT_EQ(line(491), "");
}

TEST_F(ConsoleTest, WithoutTheToolkitOnlyTheDriverPrints)
{
    ptr_twinbox->logo = nullptr;
    zo_winbox_printconsol("lost");
    EXPECT_EQ(line(499), "");
    ASSERT_EQ(zotest::consoleLines().size(), 1u);
    EXPECT_EQ(zotest::consoleLines()[0], "lost");
}

TEST_F(ConsoleTest, ScriptFunctionsReadTheRing)
{
    zo_winbox_ginstall(nullptr);
    zo_winbox_printcolorconsol("from native", 9);
    char buffer[71] = "";
    zo_plugin_callbacksetintparameter(0, 499);
    zo_plugin_callbacksetvoidparameter(1, buffer);
    // Slot 2 starts at 0, so the 9 read back later can only come from the call.
    zo_plugin_callbacksetintparameter(2, 0);
    EXPECT_EQ(zo_plugin_callbackrunintfunction(
                  zo_plugin_callbackgetnamedfunction("zo_winbox_getconsolline")),
              0);
    EXPECT_STREQ(buffer, "from native");
    EXPECT_EQ(zo_plugin_callbackgetintparameter(2), 9) << "the colour comes back by reference";
    EXPECT_EQ(zo_plugin_callbackrunintfunction(
                  zo_plugin_callbackgetnamedfunction("zo_winbox_getconsolnbline")),
              500);
    zo_plugin_callbacksetvoidparameter(0, (void *)"scripted");
    zo_plugin_callbacksetintparameter(1, 3);
    zo_plugin_callbackrunintfunction(
        zo_plugin_callbackgetnamedfunction("zo_winbox_printcolorconsol"));
    EXPECT_EQ(line(499), "scripted");
    EXPECT_EQ(color(499), 3);
}

} // namespace

namespace
{

// A missing file gives a text of its own, so a failed comparison tells it apart from an empty log.
std::string readhost(const std::string &path)
{
    if (!zotest::fileExists(path))
        return "<missing>";
    zotest::bytes b = zotest::readFile(path);
    return std::string(b.begin(), b.end());
}

TEST_F(ConsoleTest, LoggingPrintsAppendOneLineEach)
{
    const std::string log =
        run->platform().userFile("console.log"); // files written go to the user folder
    zo_sys_enablelog();
    zo_winbox_printconsol("x");
    zo_winbox_printcolorconsol("second", 4);
    // A direct print reaches the ring but not the log, even while logging is on.
    zo_winbox_printdirectconsol("never logged", 0);
    zo_sys_disablelog();
    zo_winbox_printconsol("not while off");
    EXPECT_EQ(readhost(log), "x\nsecond\n");
    EXPECT_EQ(line(499), "not while off") << "the ring has every line";
    EXPECT_EQ(line(498), "never logged");
}

} // namespace
