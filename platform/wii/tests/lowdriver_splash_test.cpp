// The start-up notice screens (ext code 83) on the whole driver: the pictures shown
// frame by frame with 100 ms frames, cut short by buttons, chosen by the language,
// and the HOME menu forbidden while they show; and the game's screen after the menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/media/zo_joystick.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_screen.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_input.h"
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"
#include "tests/support/zo_testdriver.h"

namespace
{

struct shown_t {
    std::string frames; // a letter a frame: red A, green B, blue C (small: part); 0 black
    int32_t elapsed = 0;
    int32_t pressfrom = -1, pressto = -1; // frames with button 0 of joystick 0 held
    int32_t homeforbidden = 0;            // frames with the HOME menu forbidden
    int32_t homeframes = 0;               // frames presented by HOME presses
};
shown_t g_shown;

// Input hook (ext code 63), at every presented frame: the frame is 100 ms, its
// picture noted, button 0 held as the case asks, and HOME pressed.
void noteframe()
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    g.frametime = 100;
    g_shown.elapsed += 100;
    int32_t r = 0, gr = 0, b = 0;
    zo_screen_getpixel(zo_screen_getsizex() / 2, zo_screen_getsizey() / 2, &r, &gr, &b);
    char c = '0';
    if (r > 0)
        c = r >= 248 ? 'A' : 'a';
    else if (gr > 0)
        c = gr >= 252 ? 'B' : 'b';
    else if (b > 0)
        c = b >= 248 ? 'C' : 'c';
    g_shown.frames += c;
    const int32_t n = int32_t(g_shown.frames.size());
    const bool held = n >= g_shown.pressfrom && n < g_shown.pressto;
    zo_joystick_setbutton(0, 0, zo_lowdriver_buttonstate(zo_joystick_getbutton(0, 0), held));
    g_shown.homeforbidden += (g.flags & ZO_LOWDRIVER_HOMEFORBIDDEN) ? 1 : 0;
    if (n == 30) {
        uint32_t before = sdk_getframecount();
        zo_lowdriver_homemenu();
        g_shown.homeframes += int32_t(sdk_getframecount() - before);
    }
}

// Runs of one letter: "Ax3 Bx2" for "AAABB".
std::string runs(const std::string &frames)
{
    std::string out;
    for (size_t i = 0; i < frames.size();) {
        size_t j = i;
        while (j < frames.size() && frames[j] == frames[i])
            j++;
        out += (out.empty() ? "" : " ") + std::string(1, frames[i]) + "x" + std::to_string(j - i);
        i = j;
    }
    return out;
}

class LowDriverScreens : public ::testing::Test
{
protected:
    zotest::DriverRun driver;

    void SetUp() override
    {
        zo_bitmap_install();
        zo_screen_setmode(640, 528, 16, -1, "");
        *ptr_tjoystick = zo_tjoystick(); // no button left held by an earlier test
        zo_lowdriver_extsetvoid(ZO_EXT_INPUTHOOK, reinterpret_cast<void *>(noteframe));
        addpicture("wii/strapa_english.kvx", 255, 0, 0);
        addpicture("wii/strapb_english.kvx", 0, 255, 0);
        addpicture("wii/strapa_korean.kvx", 0, 0, 255);
        // the HOME menu's files, so that only its being forbidden keeps it closed
        for (const auto &e : std::filesystem::directory_iterator(ZO_TEST_MENUFILES))
            driver.platform().addDiscFile("hbm/" + e.path().filename().string(),
                                          zotest::readFile(e.path().string()));
    }
    void TearDown() override { zo_lowdriver_extsetvoid(ZO_EXT_INPUTHOOK, nullptr); }

    // A small picture of one colour on the disc (the notice screens stretch it).
    void addpicture(const char *name, int32_t r, int32_t g, int32_t b)
    {
        zo_tbitmap *p = zo_bitmap_create("notice", 32, 24, 16);
        ASSERT_NE(nullptr, p);
        for (int32_t y = 0; y < 24; y++)
            for (int32_t x = 0; x < 32; x++)
                zo_bitmap_drawpixel(p, x, y, 255, r, g, b, 0, 255, 255, 255, 255);
        ASSERT_EQ(0, zo_bitmap_save(p, "notice.kvx"));
        zo_bitmap_free(p);
        const std::string made = driver.platform().userFile("notice.kvx");
        driver.platform().addDiscFile(name, zotest::readFile(made));
        std::remove(made.c_str());
    }
    shown_t show(int32_t language, int32_t pressfrom = -1, int32_t pressto = -1)
    {
        sdk_setlanguage(language);
        g_shown = shown_t();
        g_shown.pressfrom = pressfrom;
        g_shown.pressto = pressto;
        zo_lowdriver_extrun(ZO_EXT_SPLASH);
        return g_shown;
    }
};

} // namespace

TEST_F(LowDriverScreens, WithoutAButtonShowsABAB)
{
    const int32_t blocks = zo_lowmem_getnbusedblock();
    shown_t s = show(1);
    // fade in (factors 0, 51, 102, 153, 204), 5 s each of a, b, a, b, fade out of b
    // (255, then 204, 153, 102, 51), the closing black frame
    EXPECT_EQ("0x1 ax4 Ax50 Bx50 Ax50 Bx51 bx4 0x1", runs(s.frames));
    EXPECT_EQ(500 + 4 * 5000 + 500 + 100, s.elapsed);
    EXPECT_EQ(int32_t(s.frames.size()), s.homeforbidden) << "HOME forbidden throughout";
    EXPECT_EQ(0, s.homeframes) << "HOME during the screens does nothing";
    EXPECT_EQ(0, ptr_tlowdriverglobal.flags & ZO_LOWDRIVER_HOMEFORBIDDEN) << "allowed again";
    EXPECT_EQ(0, ptr_tlowdriverglobal.realtimer) << "the real timer stopped";
    EXPECT_EQ(blocks, zo_lowmem_getnbusedblock()) << "both pictures freed";
}

TEST_F(LowDriverScreens, ButtonsCutThePhasesShort)
{
    const struct {
        const char *name;
        int32_t pressfrom, pressto;
        const char *runs;
        int32_t elapsed;
    } cases[] = {
        // held from the start: the first picture ends right after 1200 ms (13 frames),
        // then fades out
        {"held from the start", 0, 1000, "0x1 ax4 Ax14 ax4 0x1", 500 + 1300 + 500 + 100},
        // let go before 1200 ms: nothing is cut
        {"let go early", 0, 10, "0x1 ax4 Ax50 Bx50 Ax50 Bx51 bx4 0x1", 21100},
        // pressed at the tenth frame of the second phase: b fades out at once
        {"pressed in the second phase", 5 + 50 + 10, 1000, "0x1 ax4 Ax50 Bx11 bx4 0x1",
         500 + 5000 + 1000 + 500 + 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        shown_t s = show(1, c.pressfrom, c.pressto);
        EXPECT_EQ(c.runs, runs(s.frames));
        EXPECT_EQ(c.elapsed, s.elapsed);
    }
}

TEST_F(LowDriverScreens, TheLanguageChoosesThePictures)
{
    const struct {
        int32_t language;
        char a;
    } cases[] = {
        {1, 'A'},  // English
        {12, 'A'}, // unknown: English
        {9, 'C'},  // Korean
        {2, '0'},  // German: no such pictures on the disc, black for their time
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        shown_t s = show(c.language);
        ASSERT_EQ(211u, s.frames.size());
        EXPECT_EQ(c.a, s.frames[30]) << "picture a";
    }
}

TEST_F(LowDriverScreens, TheHomeMenuLeavesTheGameScreenCleared)
{
    zo_screen_drawbox(0, 0, zo_screen_getsizex(), zo_screen_getsizey(), 255, 255, 255, 255, 0, 255,
                      255, 255, 255);
    int32_t r = 0, g = 0, b = 0;
    zo_screen_getpixel(100, 100, &r, &g, &b);
    ASSERT_EQ(248, r);
    zo_lowdriver_extsetvoid(ZO_EXT_INPUTHOOK, nullptr);
    sdk_input_wait(5);
    const uint32_t frames = sdk_getframecount();
    zo_lowdriver_homemenu();
    ASSERT_GT(sdk_getframecount(), frames + 5) << "the menu was shown";
    for (int32_t y = 0; y < zo_screen_getsizey(); y += 7)
        for (int32_t x = 0; x < zo_screen_getsizex(); x += 7) {
            zo_screen_getpixel(x, y, &r, &g, &b);
            ASSERT_EQ(0, r | g | b) << x << "," << y;
        }
}
