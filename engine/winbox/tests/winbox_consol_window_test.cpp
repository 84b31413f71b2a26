// The console views: the interactive window's command line (echo, log, password
// masking, headless end), its hooks, the snapshot and the direct full-screen view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vub.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testscreen.h"

namespace
{

// Checks the console views by the ring lines, log text, presented frames and screen pixels they
// leave. Keys are queued first and zo_winbox_consol then runs until they are used up, so a whole
// typing session fits in one call. Frames are caught by a callback in place of the driver's flush,
// and the direct view is drawn into a buffer owned by FakeScreen, where single pixels can be read.
// The fixture installs the engine for each test and resets the shared records, and the callback
// below reports a text console when inserted.
int32_t consolemode()
{
    return 1;
}

struct HookCall {
    int32_t count = 0;
    int32_t x = 0, y = 0;
};
HookCall g_hook;
// Serves both the interactive window and the snapshot, so the count covers whichever of the two
// callbacks is inserted. Only the last position is kept.
int32_t consolhook()
{
    g_hook.count++;
    g_hook.x = zo_plugin_callbackgetintparameter(0);
    g_hook.y = zo_plugin_callbackgetintparameter(1);
    return 0;
}

// Every frame presented, as the screen held it.
std::vector<std::vector<uint16_t>> g_frames;
// Copies the whole buffer because the view restores the screen afterwards; a stored pointer would
// show the restored picture, not the presented one.
int32_t flushhook()
{
    const uint16_t *p = zo_screen_getbuffer();
    g_frames.emplace_back(p, p + zo_screen_getsizex() * zo_screen_getsizey());
    return 0;
}

class ConsolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(zo_orvandel_install(0), 1);
        ASSERT_TRUE(zo_winbox_isinstalled());
        g_hook = HookCall();
        g_frames.clear();
    }
    void TearDown() override
    {
        zo_orvandel_uninstall();
        zo_vub_install(); // the script registry outlives the engine's memory: empty it

        // Some tests end with logging still on, and it must not carry over into the next one.
        zo_sys_disablelog();
        zo_sys_setdebugmode(0);
    }

    static std::string line(int32_t i)
    {
        char text[ZO_WINBOX_CONSOLNBCOLUMN + 1];
        int32_t color;
        zo_winbox_getconsolline(i, text, &color);
        return text;
    }
    static int32_t color(int32_t i)
    {
        char text[ZO_WINBOX_CONSOLNBCOLUMN + 1];
        int32_t c;
        zo_winbox_getconsolline(i, text, &c);
        return c;
    }
    // Index of the newest ring line equal to the text, -1 when none.
    static int32_t find(const std::string &text)
    {
        // Searches from the newest line back, so a text printed twice gives its latest position.
        for (int32_t i = ZO_WINBOX_CONSOLNBLINE - 1; i >= 0; i--)
            if (line(i) == text)
                return i;
        return -1;
    }
    // Types the command and Enter in the console window, which then runs until the
    // input is used up. One key a poll, as a person types.
    static void type(const std::string &command)
    {
        // Read as unsigned so that a character above 127 does not become a negative key.
        for (unsigned char c : command)
            zotest::inputTypeKey(c);
        // Enter has to be queued before the window opens, because zo_winbox_consol returns only
        // once the input is used up.
        zotest::inputTypeKey(13);
        zo_winbox_consol(-1, -1);
    }

    zotest::DriverRun m_run;
};

} // namespace

TEST_F(ConsolTest, ATypedCommandIsEchoedBeforeItsOutput)
{
    // A marker with a colour other than 0, so the test can tell the echo's own colour and see that
    // nothing was printed between the two.
    zo_winbox_printcolorconsol("before", 0xF800);
    zotest::fillScreen(0x1234);
    std::vector<uint16_t> before = zotest::screenPixels();
    type("echo hi");
    int32_t echo = find("> echo hi");
    ASSERT_GE(echo, 0);
    EXPECT_EQ(color(echo), 0);
    EXPECT_EQ(line(echo + 1), "hi") << "the shell's output follows the echo";
    EXPECT_EQ(line(echo - 1), "before");
    // The window shows the ring from 473 on, which is its last 27 lines.
    EXPECT_EQ(ptr_twinbox->consolfirstline, 473);
    EXPECT_TRUE(zotest::screenPixels() == before) << "the used-up input closed the window";
}

TEST_F(ConsolTest, EchoGoesToTheLogOnlyWhileLoggingIsOn)
{
    zo_sys_disablelog();
    type("echo quiet");
    EXPECT_GE(find("> echo quiet"), 0);
    EXPECT_FALSE(zotest::fileExists(m_run.platform().userFile("console.log")));

    zo_sys_enablelog();
    type("echo loud");
    zotest::bytes log = zotest::readFile(m_run.platform().userFile("console.log"));
    std::string text(log.begin(), log.end());
    // rfind with position 0 tests for a prefix, so the log may go on after these two lines. It
    // also proves that "echo quiet", typed while logging was off, left nothing at the start.
    EXPECT_EQ(text.rfind("> echo loud\nloud\n", 0), 0u) << text;
}

TEST_F(ConsolTest, PasswordArgumentsAreMaskedInEchoAndLog)
{
    struct Case {
        const char *command, *echo;
    };
    // The mask replaces everything after the word, a second argument included, whether the
    // argument is in brackets or follows a space. The word is found inside longer names and in
    // capitals, but "pass word" does not match, and a command that ends with the word keeps its
    // text.
    const Case cases[] = {
        {"zo_project_setpassword(\"hunter2\")", "> zo_project_setpassword(***)"},
        {"x = ZO_BASEED_SETPROJECTPASSWORD \"hunter2\", 1",
         "> x = ZO_BASEED_SETPROJECTPASSWORD(***)"},
        {"callcfunction setpassword", "> callcfunction setpassword"}, // nothing after it
        {"echo pass word", "> echo pass word"},
        {"echo hi", "> echo hi"},
        {"", "> "},
    };
    for (const Case &c : cases) {
        char out[512];
        zo_winbox_consolecho(c.command, out);
        EXPECT_STREQ(out, c.echo) << c.command;
    }
    // the longest command line still fits with its mask
    std::string longest = "setpassword " + std::string(499, 'x');
    char out[512];
    zo_winbox_consolecho(longest.c_str(), out);
    EXPECT_STREQ(out, "> setpassword(***)");

    zo_sys_enablelog();
    // Runs the same masking through the real window, since both the ring and the log must receive
    // the masked form.
    type("zo_project_setpassword(\"hunter2\")");
    EXPECT_GE(find("> zo_project_setpassword(***)"), 0);
    zotest::bytes log = zotest::readFile(m_run.platform().userFile("console.log"));
    std::string text(log.begin(), log.end());
    EXPECT_EQ(text.rfind("> zo_project_setpassword(***)\n", 0), 0u) << text;
}

TEST_F(ConsolTest, WindowReturnsAtOnceOrThroughItsHook)
{
    zotest::fillScreen(0x1234);
    std::vector<uint16_t> before = zotest::screenPixels();
    zo_plugin_callbackinsert("zo_winbox_consolcb", (zo_tfunction)&consolhook);
    zo_winbox_consol(10, 20);
    EXPECT_EQ(g_hook.count, 1);
    EXPECT_EQ(g_hook.x, 10);
    EXPECT_EQ(g_hook.y, 20);

    // a text console has no window, and the hook is not asked either
    zo_plugin_callbackinsert("zo_driver_isconsolemodecb", (zo_tfunction)&consolemode);
    // The count stays at 1, so the text console check comes before the hook.
    zo_winbox_consol(10, 20);
    EXPECT_EQ(g_hook.count, 1);
    zo_plugin_callbackfree();

    // The callbacks were removed just before, so only the missing toolkit can make the next call
    // return without reading the keys.
    zo_winbox_uninstall();
    zotest::inputText("echo never");
    zotest::inputTypeKey(13);
    zo_winbox_consol(-1, -1);
    EXPECT_GT(zotest::inputPending(), 0) << "no window read the keys";
    EXPECT_TRUE(zotest::screenPixels() == before);
}

TEST_F(ConsolTest, SnapshotShowsTheLastLinesAndRemovesItself)
{
    zo_plugin_callbackinsert("zo_driver_screenflush2dcb", (zo_tfunction)&flushhook);
    zotest::fillScreen(0x1234);
    std::vector<uint16_t> before = zotest::screenPixels();
    zo_winbox_showconsol(-1, -1);
    // Exactly one frame is presented although the screen ends as it began, so the window is shown
    // once and then taken away without another flush.
    ASSERT_EQ(g_frames.size(), 1u);
    EXPECT_FALSE(g_frames[0] == before) << "the window was presented";
    EXPECT_TRUE(zotest::screenPixels() == before) << "and removed again";
    EXPECT_EQ(ptr_twinbox->consolfirstline, 473);

    // a new line at the bottom changes the presented frame
    zo_winbox_printconsol("a new line");
    zo_winbox_showconsol(-1, -1);
    ASSERT_EQ(g_frames.size(), 2u);
    EXPECT_FALSE(g_frames[1] == g_frames[0]);

    zo_plugin_callbackinsert("zo_winbox_showconsolcb", (zo_tfunction)&consolhook);
    zo_winbox_showconsol(3, 4);
    EXPECT_EQ(g_hook.count, 1);
    EXPECT_EQ(g_hook.x, 3);
    EXPECT_EQ(g_hook.y, 4);
    // Still two frames: the hook replaces the snapshot, so nothing more was presented.
    EXPECT_EQ(g_frames.size(), 2u);
}

// A screen of the given size in place of the driver's for the test's scope; frames
// presented meanwhile go to the flush hook instead of the driver.
struct FakeScreen {
    std::vector<uint16_t> pixels;
    uint16_t *oldbuffer;
    int32_t oldx, oldy;
    // Keeps the engine's own buffer and size before overwriting them. The new buffer has one
    // 16-bit value per pixel and is already filled, so pixels the view leaves alone remain 0x1234.
    FakeScreen(int32_t sizex, int32_t sizey) : pixels((size_t)sizex * sizey, 0x1234)
    {
        zo_plugin_callbackinsert("zo_driver_screenflush2dcb", (zo_tfunction)&flushhook);
        oldbuffer = ptr_tscreenbase->buffer;
        oldx = ptr_tscreenbase->currentmode.sizex;
        oldy = ptr_tscreenbase->currentmode.sizey;
        ptr_tscreenbase->buffer = pixels.data();
        ptr_tscreenbase->currentmode.sizex = sizex;
        ptr_tscreenbase->currentmode.sizey = sizey;
    }
    // Runs before the pixels member is destroyed, so the engine has its own buffer back by the
    // time this memory goes.
    ~FakeScreen()
    {
        ptr_tscreenbase->buffer = oldbuffer;
        ptr_tscreenbase->currentmode.sizex = oldx;
        ptr_tscreenbase->currentmode.sizey = oldy;
    }
};

TEST_F(ConsolTest, DirectViewFramesTheTextBlock)
{
    struct Case {
        int32_t sizex, sizey, font, margin;
    };
    // The larger screen is expected to use font 1 with a margin of 4, the smaller one font 0 with
    // a margin of 2.
    const Case cases[] = {{640, 480, 1, 4}, {320, 240, 0, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sizex);
        FakeScreen fake(c.sizex, c.sizey);
        ASSERT_EQ(zo_screen_getsizex(), c.sizex);
        g_frames.clear();
        zo_winbox_showdirectconsol();
        EXPECT_EQ(g_frames.size(), 1u) << "the view is presented";
        int32_t w = zo_winbox_getfontsizex(c.font), h = zo_winbox_getfontsizey(c.font);
        // Centres a block of 70 columns by 28 rows. With a font 8 pixels wide, for example, 640
        // would give (640 - 560) / 2 = 40. The limits below keep the block at least one margin
        // from the edge, so the frame's left and top never become negative.
        int32_t x0 = (c.sizex - 70 * w) / 2, y0 = (c.sizey - 28 * h) / 2;
        if (x0 < c.margin)
            x0 = c.margin;
        if (y0 < c.margin)
            y0 = c.margin;
        auto at = [&](int32_t x, int32_t y) { return fake.pixels[(size_t)y * c.sizex + x]; };
        EXPECT_EQ(at(0, 0), 0x0008);
        int32_t left = x0 - c.margin, top = y0 - c.margin;
        // The frame's right column and bottom row lie on these coordinates themselves, so the
        // checks read at right and bottom, not one pixel before.
        int32_t right = x0 + 70 * w + c.margin, bottom = y0 + 28 * h + c.margin;
        EXPECT_EQ(at(left, top), 0xFFFF);
        EXPECT_EQ(at(right, bottom - 1), 0xFFFF);
        EXPECT_EQ(at(left + 10, bottom), 0xFFFF);
        EXPECT_EQ(at(left - 1, top + 10), 0x0008);
        EXPECT_EQ(at(left + 1, top + 1), 0x0008);
    }

    // the newest line is drawn at the bottom line of the block, in white
    FakeScreen fake(640, 480);
    // Empties the text of the ring so that the first view is a blank reference, and the second can
    // differ only by the new line.
    std::memset(ptr_twinbox->consoltext, 0, ZO_WINBOX_CONSOLNBLINE * ZO_WINBOX_CONSOLNBCOLUMN);
    zo_winbox_showdirectconsol();
    std::vector<uint16_t> empty = fake.pixels;
    zo_winbox_printconsol("MMMM");
    zo_winbox_showdirectconsol();
    int32_t w = zo_winbox_getfontsizex(1), h = zo_winbox_getfontsizey(1);
    int32_t x0 = (640 - 70 * w) / 2, y0 = (480 - 28 * h) / 2;
    int32_t white = 0, elsewhere = 0;
    for (int32_t y = 0; y < 480; y++)
        for (int32_t x = 0; x < 640; x++) {
            size_t i = (size_t)y * 640 + x;
            if (fake.pixels[i] == empty[i])
                continue;
            // The four letters fill four cells of row 26, counted from 0, which leaves the last of
            // the 28 rows blank. Changed pixels must be white and inside these cells; one anywhere
            // else is counted in elsewhere and fails the test. The line was printed with colour 0,
            // which the view therefore draws as white.
            if (x >= x0 && x < x0 + 4 * w && y >= y0 + 26 * h && y < y0 + 27 * h &&
                fake.pixels[i] == 0xFFFF)
                white++;
            else
                elsewhere++;
        }
    EXPECT_GT(white, 0);
    EXPECT_EQ(elsewhere, 0);
}
