// The HOME button menu on the low driver, with the disc's own menu files: the voices'
// volumes on the way in and out, the choices that end the program, reset during the
// menu, the cases where it stays closed, preloading, and every language's layout.
#include "platform/wii/tests/lowdriver_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/kernel/zo_extcodes.h"
#include "engine/media/zo_sound.h"
#include "platform/sdk/hbm.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_input.h"
#include "platform/sdk/vi.h"

namespace fs = std::filesystem;

namespace
{

// The menu's files as the disc step ships them.
std::string menusource()
{
    return ZO_TEST_MENUFILES;
}

struct frame_t {
    int32_t volume, state;
    bool inmenu; // the menu exists (false on the way back)
    std::string menutext;
    float framedelta;
    const void *work; // where the menu lives
};
struct watch_t {
    int32_t voice = -1;
    int32_t frametime = 0; // forced frame duration, 0 for the measured one
    std::vector<frame_t> frames;
};
watch_t g_watch;

// Input hook (ext code 63): runs at every presented frame in place of the remotes.
void watchframe()
{
    if (g_watch.frametime)
        ptr_tlowdriverglobal.frametime = g_watch.frametime;
    sdk_hbmstate s = sdk_hbm_state();
    std::string text;
    for (int32_t i = 0; s.layout && i < s.layout->nbbox; i++)
        if (s.layout->box[i].button == HBM_SELECT_MENU)
            text = s.layout->box[i].text;
    g_watch.frames.push_back({zo_lowdriver_soundgetvolume(g_watch.voice),
                              zo_sound_getstate(g_watch.voice), s.layout != nullptr, text,
                              s.framedelta, s.layout});
}

int32_t g_framesinside = -1;
void homeduringdiscerror(int32_t)
{
    uint32_t before = sdk_getframecount();
    zo_lowdriver_homemenu();
    g_framesinside = int32_t(sdk_getframecount() - before);
}

// The frame's pixel inside the system menu button, above its text.
void reportend()
{
    uint8_t rgb[3] = {};
    sdk_readframepixel(171, 215, rgb);
    fprintf(stderr, "blackout %d pixel %d %d %d\n", sdk_hbm_state().blackout, rgb[0], rgb[1],
            rgb[2]);
}

class LowDriverHome : public LowDriverTest
{
protected:
    void SetUp() override
    {
        start();
        ASSERT_EQ(zo_lowdriver_soundinit(), 0);
        addmenufiles();
        g_watch = watch_t();
    }
    void addmenufiles()
    {
        for (const auto &e : fs::directory_iterator(menusource()))
            platform.addDiscFile("hbm/" + e.path().filename().string(),
                                 zotest::readFile(e.path().string()));
    }
    // Opens the menu for a few polls of input, watching its frames; answers the first.
    frame_t firstframe(int32_t polls)
    {
        g_watch = watch_t();
        watch(-1, 0);
        sdk_input_wait(polls);
        zo_lowdriver_homemenu();
        return g_watch.frames.empty() ? frame_t() : g_watch.frames.front();
    }
    void watch(int32_t voice, int32_t frametime)
    {
        g_watch.voice = voice;
        g_watch.frametime = frametime;
        zo_lowdriver_extsetvoid(ZO_EXT_INPUTHOOK, reinterpret_cast<void *>(watchframe));
    }
};

} // namespace

TEST_F(LowDriverHome, VolumesRampDownOnTheWayInAndEndAtTheirSavedValues)
{
    const int32_t v = playvoice(200), paused = playvoice(120);
    ASSERT_GE(paused, 0);
    zo_sound_pause(paused); // paused by the game: not playing, left alone
    zo_lowdriver_extsetint(ZO_EXT_POINTERMASK, 5);
    zo_lowdriver_extsetint(ZO_EXT_WAITRETRACE, 0);
    watch(v, 16);
    state().frametime = 16;
    sdk_input_wait(40); // the menu goes back to the game once the input runs dry
    zo_lowdriver_homemenu();

    std::vector<frame_t> in, out;
    for (const frame_t &f : g_watch.frames)
        (f.inmenu ? in : out).push_back(f);
    ASSERT_GE(in.size(), 20u);
    // 16 ms frames: 200 -> 184 -> 128, then 64, then 0; paused once 256 ms have passed
    for (size_t i = 0; i < 20; i++) {
        const int32_t volume = i == 0 ? 128 : i == 1 ? 64 : 0;
        EXPECT_EQ(volume, in[i].volume) << "frame " << i;
        EXPECT_EQ(i < 15 ? 1 : 2, in[i].state) << "frame " << i;
    }
    // on the way back: resumed, 256 ms of 16 ms frames never above the saved volume
    ASSERT_EQ(16u, out.size());
    for (const frame_t &f : out) {
        EXPECT_EQ(1, f.state);
        EXPECT_LE(f.volume, 200);
    }
    EXPECT_EQ(200, zo_lowdriver_soundgetvolume(v)) << "exactly the saved volume";
    EXPECT_EQ(1, zo_sound_getstate(v));
    EXPECT_EQ(120, zo_lowdriver_soundgetvolume(paused));
    EXPECT_EQ(2, zo_sound_getstate(paused));
    EXPECT_EQ(5, zo_lowdriver_extgetint(ZO_EXT_POINTERMASK));
    EXPECT_EQ(0, zo_lowdriver_extgetint(ZO_EXT_WAITRETRACE));
    EXPECT_EQ(0, state().homemenustate);
    EXPECT_EQ(nullptr, state().homefiles.file[ZO_LOWDRIVER_HOMELAYOUT].block)
        << "files read for the menu are freed after it";
}

TEST_F(LowDriverHome, ScriptedChoicesEndTheProgram)
{
    // remote 0 presses HOME; the menu opens from the remote reading; after its opening
    // the pointer goes over a choice and A chooses it
    const char *open = "hold 0 HOME\nfree 0 HOME\nwait 15\n";
    const struct {
        const char *name;
        std::string script;
        int32_t status;
        const char *report;
    } cases[] = {
        {"system menu",
         std::string(open) + "point 0 -0.4655 0\nwait 1\nhold 0 A\nfree 0 A\nwait 50\n",
         SDK_EXIT_MENU, "blackout 0 pixel 1[12][0-9] 1[45][0-9] 2[23][0-9]"},
        {"restart", std::string(open) + "point 0 0.4655 0\nwait 1\nhold 0 A\nfree 0 A\nwait 50\n",
         SDK_EXIT_RESTART, "blackout 0 pixel [67][0-9] [89][0-9] 1[45][0-9]"},
        {"reset during the menu", std::string(open) + "reset\nwait 200\n", SDK_EXIT_RESTART,
         "blackout 1 pixel 0 0 0"},
        // HOME again closes the menu; a reset while the voices come back restarts
        {"reset on the way back", std::string(open) + "hold 0 HOME\nfree 0 HOME\nreset\nwait 200\n",
         SDK_EXIT_RESTART, "blackout 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                atexit(reportend);
                sdk_input_parsescript(c.script.c_str(), c.name);
                for (int32_t i = 0; i < 400; i++)
                    zo_lowdriver_screenflush3d();
                fprintf(stderr, "went on\n");
                exit(99);
            },
            ::testing::ExitedWithCode(c.status), c.report);
    }
}

TEST_F(LowDriverHome, StaysClosedWhenRefusedOrItsFilesFail)
{
    const int32_t v = playvoice(200);
    const struct {
        const char *name;
        void (*before)(const zotest::TestPlatform &);
        const char *message;
    } cases[] = {
        {"forbidden",
         [](const zotest::TestPlatform &) { zo_lowdriver_extsetint(ZO_EXT_HOMEMENU, 0); }, ""},
        {"layout missing",
         [](const zotest::TestPlatform &p) { fs::remove(p.discFile("hbm/homeBtn_ENG.arc")); },
         "[hbm/homeBtn_ENG.arc] not found"},
        {"sounds missing",
         [](const zotest::TestPlatform &p) { fs::remove(p.discFile("hbm/HomeButtonSe.arc")); },
         "[hbm/HomeButtonSe.arc] not found"},
        {"layout broken",
         [](const zotest::TestPlatform &p) {
             p.addDiscFile("hbm/homeBtn_ENG.arc", std::string("hbmlayout 1\nbutton 9\n"));
         },
         "[layout] line 2 refused"},
        {"message table empty",
         [](const zotest::TestPlatform &p) { p.addDiscFile("hbm/home.csv", std::string()); },
         "[hbm/home.csv] unreadable"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        addmenufiles();
        c.before(platform);
        sdk_input_wait(20);
        const uint32_t frames = sdk_getframecount();
        ::testing::internal::CaptureStderr();
        zo_lowdriver_homemenu();
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, err.find(c.message)) << err;
        EXPECT_EQ(frames, sdk_getframecount()) << "no menu frame";
        EXPECT_EQ(0, state().homemenustate);
        EXPECT_EQ(200, zo_lowdriver_soundgetvolume(v));
        EXPECT_EQ(1, zo_sound_getstate(v));
        for (const zo_tlowdriverhomefile &f : state().homefiles.file)
            EXPECT_EQ(nullptr, f.block);
        zo_lowdriver_extsetint(ZO_EXT_HOMEMENU, 1);
    }
    addmenufiles();

    // during a disc error: the callback's own attempt does nothing
    sdk_input_wait(20);
    zo_lowdriver_extsetvoid(ZO_EXT_DVDERRORCALLBACK, reinterpret_cast<void *>(homeduringdiscerror));
    sdk_setdrivestatus(4, 1);
    zo_lowdriver_fileisasyncready();
    EXPECT_EQ(0, g_framesinside);
    // and it opens when nothing stands in its way
    sdk_input_wait(20);
    const uint32_t frames = sdk_getframecount();
    zo_lowdriver_homemenu();
    EXPECT_GT(sdk_getframecount(), frames + 10);
}

TEST_F(LowDriverHome, PreloadedFilesServeTheMenuUntilFreed)
{
    const zotest::bytes nosave = zotest::readFile(menusource() + "/home_nosave.csv");
    const zotest::bytes save = zotest::readFile(menusource() + "/home.csv");
    for (int32_t withsave : {0, 1}) {
        SCOPED_TRACE(withsave);
        zo_lowdriver_extsetint(ZO_EXT_HOMEMENUSAVE, withsave);
        zo_lowdriver_extsetint(ZO_EXT_HOMEMENULOAD, 1);
        const zo_tlowdriverhomefile &m = state().homefiles.file[ZO_LOWDRIVER_HOMEMESSAGE];
        ASSERT_NE(nullptr, m.data);
        EXPECT_EQ(0u, uintptr_t(m.data) % 32);
        const uint8_t *d = static_cast<const uint8_t *>(m.data);
        EXPECT_TRUE((withsave ? save : nosave) == zotest::bytes(d, d + m.size));
        const void *held = m.data;
        zo_lowdriver_extsetint(ZO_EXT_HOMEMENULOAD, 1); // once only
        EXPECT_EQ(held, state().homefiles.file[ZO_LOWDRIVER_HOMEMESSAGE].data);
        zo_lowdriver_extsetint(ZO_EXT_HOMEMENULOAD, 0);
        EXPECT_EQ(nullptr, state().homefiles.file[ZO_LOWDRIVER_HOMEMESSAGE].data);
    }

    // the menu opens from the preloaded files with the disc's gone, and keeps them
    zo_lowdriver_extsetint(ZO_EXT_HOMEMENUSAVE, 0);
    zo_lowdriver_extsetint(ZO_EXT_HOMEMENULOAD, 1);
    fs::remove_all(platform.discFile("hbm"));
    EXPECT_EQ("System Menu", firstframe(20).menutext) << "the table without saves";
    EXPECT_NE(nullptr, state().homefiles.file[ZO_LOWDRIVER_HOMELAYOUT].data);
    zo_lowdriver_extsetint(ZO_EXT_HOMEMENULOAD, 0);
    // reading them again fails as a whole, with the file named
    ::testing::internal::CaptureStderr();
    zo_lowdriver_extsetint(ZO_EXT_HOMEMENULOAD, 1);
    EXPECT_NE(std::string::npos,
              ::testing::internal::GetCapturedStderr().find("hbm/homeBtn_ENG.arc"));
    EXPECT_EQ(0, state().flags & ZO_LOWDRIVER_HOMEPRELOADED);
    for (const zo_tlowdriverhomefile &f : state().homefiles.file)
        EXPECT_EQ(nullptr, f.block);
}

TEST_F(LowDriverHome, EveryLanguageOpensItsLayoutFromTheDisc)
{
    const struct {
        int32_t language;
        const char *layout;
        const char *menutext;
    } cases[] = {
        {0, "hbm/homeBtn.arc", "システムメニュー"},
        {1, "hbm/homeBtn_ENG.arc", "System Menu"},
        {2, "hbm/homeBtn_GER.arc", "Systemmenü"},
        {3, "hbm/homeBtn_FRA.arc", "Menu système"},
        {4, "hbm/homeBtn_SPA.arc", "Menú del sistema"},
        {5, "hbm/homeBtn_ITA.arc", "Menu di sistema"},
        {6, "hbm/homeBtn_NED.arc", "Systeemmenu"},
        {7, "hbm/homeBtn.arc", "システムメニュー"},
        {12, "hbm/homeBtn.arc", "システムメニュー"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_STREQ(c.layout, zo_lowdriver_homelayoutname(c.language));
        sdk_setlanguage(c.language);
        const frame_t f = firstframe(5);
        ASSERT_TRUE(f.inmenu);
        // without preloading the table with the save notice is read
        EXPECT_EQ(0u, f.menutext.find(c.menutext)) << f.menutext;
        EXPECT_GT(f.menutext.size(), strlen(c.menutext)) << "with its notice";
    }
}

TEST_F(LowDriverHome, TheMenuGetsItsFrameFactorAndItsWorkMemoryInMem2)
{
    const struct {
        int32_t format, scan;
        float framedelta;
    } cases[] = {
        {VI_NTSC, VI_SCAN_INTERLACE, 1.0f},   {VI_PAL, VI_SCAN_INTERLACE, 1.2f},
        {VI_PAL, VI_SCAN_PROGRESSIVE, 1.0f},  {VI_EURGB60, VI_SCAN_INTERLACE, 1.0f},
        {VI_MPAL, VI_SCAN_PROGRESSIVE, 1.2f},
    };
    const uint8_t *mem2 = static_cast<const uint8_t *>(state().mem2heap);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format * 10 + c.scan);
        sdk_settvformat(c.format);
        sdk_setscanmode(c.scan);
        const frame_t f = firstframe(3);
        ASSERT_TRUE(f.inmenu);
        EXPECT_EQ(c.framedelta, f.framedelta);
        const uint8_t *work = static_cast<const uint8_t *>(f.work);
        EXPECT_TRUE(work >= mem2 && work < mem2 + OS_MEM2_SIZE) << "work memory in MEM2";
        EXPECT_EQ(0u, uintptr_t(work) % 32);
    }
}
