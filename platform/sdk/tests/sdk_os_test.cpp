// Operating system and settings of the stand-in: arenas, the time base and the
// virtual clock, host button requests, the ways a program ends, and where the
// settings come from.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/sdk/os.h"
#include "platform/sdk/sc.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/vi.h"
#include "tests/support/zo_testplatform.h"

namespace
{

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const char *value) : m_name(name)
    {
        const char *old = getenv(name);
        m_had = old != nullptr;
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        if (old)
            m_old = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
        sdk_reset();
    }

private:
    std::string m_name, m_old;
    // Tells a variable that was unset from one that was set to an empty text.
    bool m_had;
};

// The callbacks take no arguments, so they count in globals, which a test must zero before it uses
// them.
int g_resets, g_powers;
void countreset()
{
    g_resets++;
}
void countpower()
{
    g_powers++;
}

} // namespace

TEST(SdkOs, ArenasHaveTheConsoleSizesAndMovableBounds)
{
    zotest::TestPlatform platform;
    uint8_t *lo1 = static_cast<uint8_t *>(OSGetMEM1ArenaLo());
    uint8_t *hi1 = static_cast<uint8_t *>(OSGetMEM1ArenaHi());
    uint8_t *lo2 = static_cast<uint8_t *>(OSGetMEM2ArenaLo());
    uint8_t *hi2 = static_cast<uint8_t *>(OSGetMEM2ArenaHi());
    EXPECT_EQ(24u << 20, uint32_t(hi1 - lo1));
    EXPECT_EQ(64u << 20, uint32_t(hi2 - lo2));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(lo1) % 32);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(lo2) % 32);
    lo1[0] = 1; // host memory the program may use
    hi2[-1] = 1;
    OSSetMEM1ArenaLo(lo1 + 4096);
    OSSetMEM2ArenaHi(hi2 - 4096);
    EXPECT_EQ(lo1 + 4096, OSGetMEM1ArenaLo());
    EXPECT_EQ(hi2 - 4096, OSGetMEM2ArenaHi());
    // A reset restores the bounds but keeps the memory, so the addresses read at the start still
    // hold.
    sdk_reset();
    EXPECT_EQ(lo1, OSGetMEM1ArenaLo()); // same memory, whole again
    EXPECT_EQ(hi2, OSGetMEM2ArenaHi());
    // An address of the other arena is refused with a panic. EXPECT_EXIT runs the call in a child
    // process, so the test program survives it.
    EXPECT_EXIT(OSSetMEM1ArenaLo(lo2), ::testing::ExitedWithCode(SDK_EXIT_PANIC),
                "outside the arena");
}

TEST(SdkOs, VirtualClockMovesOnlyWhenTheProgramWaits)
{
    zotest::TestPlatform platform;
    EXPECT_EQ(60750, OS_TICKS_PER_MS); // a quarter of the bus clock, per millisecond
    OSTime t0 = OSGetTime();
    // Reading the clock does not advance it.
    EXPECT_EQ(t0, OSGetTime());
    OSSleepTicks(OSMillisecondsToTicks(5));
    EXPECT_EQ(t0 + 5 * 60750, OSGetTime());
    VIWaitForRetrace(); // PAL: 50 retraces a second
    // A retrace at 50 a second takes 20 ms, added to the 5 ms already slept: 25 in all.
    EXPECT_EQ(t0 + 25 * 60750, OSGetTime());
    // The tick is the same time narrowed to OSTick.
    EXPECT_EQ(OSTick(uint64_t(OSGetTime())), OSGetTick());
}

TEST(SdkOs, HostClockFollowsRealTime)
{
    zotest::TestPlatform platform;
    // The test platform starts with the virtual clock, so it has to be switched off first.
    sdk_setvirtualclock(0);
    OSTime t0 = OSGetTime();
    OSSleepTicks(OSMillisecondsToTicks(3));
    OSTime elapsed = OSGetTime() - t0;
    EXPECT_GE(elapsed, OSMillisecondsToTicks(3));
    // The wide upper bound lets a busy host pass, while a wrong tick scale would still show.
    EXPECT_LT(elapsed, OSMillisecondsToTicks(3000));
}

TEST(SdkOs, ButtonRequestsReachTheCallbacksAtTheNextPoll)
{
    zotest::TestPlatform platform;
    g_resets = g_powers = 0;
    sdk_pressreset(); // no callback yet: the request waits
    // A poll without a callback must not use the request up.
    OSYieldThread();
    OSSetResetCallback(countreset);
    OSSetPowerCallback(countpower);
    // Setting the callback does not deliver the waiting request either; that takes a poll.
    EXPECT_EQ(0, g_resets);
    OSYieldThread();
    EXPECT_EQ(1, g_resets);
    sdk_presspower();
    EXPECT_EQ(0, g_powers);
    // A sleep polls too, even one of a single tick.
    OSSleepTicks(1);
    EXPECT_EQ(1, g_powers);
    OSYieldThread();
    EXPECT_EQ(1, g_resets); // delivered once
    EXPECT_EQ(1, g_powers);
}

TEST(SdkOs, HostSignalsPressTheButtons)
{
    zotest::TestPlatform platform;
    g_resets = g_powers = 0;
    OSSetResetCallback(countreset);
    OSSetPowerCallback(countpower);
    sdk_installsignals();
    // Without power polling SIGTERM would end this very process, with status 143 as the table
    // further down shows.
    sdk_setpowerpolling(1);
    raise(SIGHUP);
    raise(SIGTERM);
    // raise returns after the handler has run, so zero counts show that the handler only noted the
    // request.
    EXPECT_EQ(0, g_resets + g_powers) << "nothing runs inside the signal handler";
    OSYieldThread();
    EXPECT_EQ(1, g_resets);
    EXPECT_EQ(1, g_powers);
    // Handlers belong to the whole process and would otherwise stay in place for the tests that
    // follow.
    for (int sig : {SIGHUP, SIGINT, SIGTERM})
        signal(sig, SIG_DFL);
}

// A child that installs the signals and then spins as a script that never ends
// does; what the signals sent to it do, and how long it took to end.
struct SignalRun {
    // The raw value from waitpid; WIFEXITED and WEXITSTATUS take it apart.
    int status;
    int64_t ms; // from the first signal to the end
    // False if the pipe failed, the child never reported ready or it had to be killed.
    bool ended;
};

// Forks a child, waits on a pipe until its handlers are in place, sends the signals and then polls
// for its end for about three seconds.
SignalRun runsignals(bool powerpolling, std::vector<int> signals)
{
    int ready[2];
    if (pipe(ready) != 0)
        return {0, 0, false};
    pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        sdk_installsignals();
        sdk_setpowerpolling(powerpolling ? 1 : 0);
        // _exit skips the exit handlers the child inherited from the test program; 42 shows that
        // the callback ran.
        OSSetPowerCallback([] { _exit(42); });
        char go = 1;
        if (write(ready[1], &go, 1) != 1)
            _exit(99);
        // The loop yields only when one signal is expected. With two it never polls, so the first
        // request stays undelivered and the second signal has to end the process by itself.
        for (volatile uint64_t spin = 0;; spin++)
            if (powerpolling && spin % 4096 == 0 && signals.size() == 1)
                OSYieldThread(); // a frame loop: the request reaches the callback
    }
    // The parent's write end must be closed, or the read below would wait for ever if the child
    // died before writing.
    close(ready[1]);
    char go = 0;
    bool started = read(ready[0], &go, 1) == 1;
    close(ready[0]);
    timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    for (int sig : signals) {
        kill(child, sig);
        // The pause lets the child handle one signal before the next; two equal signals still
        // pending would merge into one.
        usleep(50000);
    }
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 300 && !ended; i++) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended)
            usleep(10000);
    }
    // SIGKILL cannot be caught. The second wait clears the dead child away, and ended stays false.
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    // The nanosecond part may be negative: from 1.9 s to 2.1 s gives 1000 - 800 = 200 ms.
    int64_t ms = (t1.tv_sec - t0.tv_sec) * 1000 + (t1.tv_nsec - t0.tv_nsec) / 1000000;
    return {status, ms, started && ended};
}

TEST(SdkOs, InterruptEndsAHostToolAtOnceUnlessAFrameLoopPollsThePower)
{
    struct Case {
        const char *what;
        bool powerpolling;
        std::vector<int> signals;
        // 128 plus the signal number when the signal ends the process, 130 for SIGINT (2) and 143
        // for SIGTERM (15); 42 when the power callback does.
        int exitstatus;
    } cases[] = {
        {"tool, SIGINT", false, {SIGINT}, 130},
        {"tool, SIGTERM", false, {SIGTERM}, 143},
        {"frame loop, SIGINT presses power", true, {SIGINT}, 42},
        {"frame loop, SIGTERM presses power", true, {SIGTERM}, 42},
        {"frame loop not polling, second SIGINT", true, {SIGINT, SIGINT}, 130},
        {"frame loop not polling, SIGINT then SIGTERM", true, {SIGINT, SIGTERM}, 143},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SignalRun r = runsignals(c.powerpolling, c.signals);
        ASSERT_TRUE(r.ended) << "the child did not end";
        ASSERT_TRUE(WIFEXITED(r.status)) << "status " << r.status;
        EXPECT_EQ(c.exitstatus, WEXITSTATUS(r.status));
        // The pauses after the signals are included, so two signals already take 100 ms.
        EXPECT_LT(r.ms, 1000);
    }
}

// A fresh process (the death test re-runs the program for this test alone), whose
// arenas are not yet reserved: the size is taken before the first use and refused after
// it, and outside its range.
TEST(SdkOsDeath, AHostToolSizesItsSecondArenaBeforeItsFirstUse)
{
    // The other style forks the running process, in which an earlier test may already have used
    // the arenas.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Sizes 64 bytes under 64 MiB and 64 over the maximum are refused, 256 MiB is taken, and after
    // the first arena call even a valid 128 MiB is refused. The size also outlasts sdk_reset. A
    // wrong step fails by status and by text.
    EXPECT_EXIT(
        {
            bool ok = sdk_setmem2size((64u << 20) - 64) == -1 &&
                      sdk_setmem2size(SDK_MEM2_MAXSIZE + 64u) == -1 &&
                      sdk_setmem2size(256u << 20) == 0;
            uint8_t *lo = static_cast<uint8_t *>(OSGetMEM2ArenaLo());
            uint8_t *hi = static_cast<uint8_t *>(OSGetMEM2ArenaHi());
            ok = ok && uint32_t(hi - lo) == (256u << 20) && sdk_setmem2size(128u << 20) == -1;
            hi[-1] = 1; // the whole range is the program's
            sdk_reset();
            ok = ok && OSGetMEM2ArenaHi() == hi;
            fprintf(stderr, "sized %s\n", ok ? "as asked" : "wrong");
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "sized as asked");
}

TEST(SdkOs, ReportPrintsItsTextAsGiven)
{
    testing::internal::CaptureStderr();
    OSReport("line %d\n", 7);
    EXPECT_EQ("line 7\n", testing::internal::GetCapturedStderr());
}

TEST(SdkOsDeath, EachEndHasItsOwnStatus)
{
    // Each of these calls ends its process, so each runs in a child of its own, judged by exit
    // status and by what it wrote to stderr.
    EXPECT_EXIT(OSPanic("f.cpp", 12, "broken %s", "heap"),
                ::testing::ExitedWithCode(SDK_EXIT_PANIC), "OSPanic: f.cpp:12: broken heap");
    EXPECT_EXIT(OSRestart(0), ::testing::ExitedWithCode(SDK_EXIT_RESTART), "restart");
    EXPECT_EXIT(OSShutdownSystem(), ::testing::ExitedWithCode(SDK_EXIT_SHUTDOWN), "shutdown");
    EXPECT_EXIT(OSReturnToMenu(), ::testing::ExitedWithCode(SDK_EXIT_MENU), "system menu");
    EXPECT_EXIT(OSReturnToDataManager(), ::testing::ExitedWithCode(SDK_EXIT_DATAMANAGER),
                "data manager");
}

TEST(SdkSettings, DefaultsSuitTheGame)
{
    zotest::TestPlatform platform;
    // A variable set by whoever runs the tests would replace the default under test, so the test
    // is skipped then.
    for (const char *name : {"ZO_LANGUAGE", "ZO_SOUND_MODE", "ZO_TV_FORMAT", "ZO_SCAN_MODE"})
        if (getenv(name))
            GTEST_SKIP() << name << " is set in the environment";
    EXPECT_EQ(SC_LANG_ENGLISH, SCGetLanguage());
    EXPECT_EQ(SC_SOUND_MODE_STEREO, SCGetSoundMode());
    EXPECT_EQ(uint32_t(VI_PAL), VIGetTvFormat()); // 528 lines: the game's screen fits
    EXPECT_EQ(uint32_t(VI_SCAN_INTERLACE), VIGetScanMode());
}

TEST(SdkSettings, EnvironmentFillsWhatTheProgramDidNotSet)
{
    {
        ScopedEnv language("ZO_LANGUAGE", "German");
        ScopedEnv sound("ZO_SOUND_MODE", "0");
        ScopedEnv clock("ZO_VIRTUAL_CLOCK", "1");
        sdk_reset();
        EXPECT_EQ(SC_LANG_GERMAN, SCGetLanguage());
        EXPECT_EQ(SC_SOUND_MODE_MONO, SCGetSoundMode());
        EXPECT_EQ(1, sdk_getvirtualclock());
        // Holds until the next reset, which brings the environment's German back.
        sdk_setlanguage(SC_LANG_DUTCH); // the program's setting wins
        EXPECT_EQ(SC_LANG_DUTCH, SCGetLanguage());
        sdk_reset();
        EXPECT_EQ(SC_LANG_GERMAN, SCGetLanguage());
    }
    ScopedEnv bad("ZO_TV_FORMAT", "secam");
    testing::internal::CaptureStderr();
    sdk_reset();
    // Taken right after the reset, so the complaint must come from the reset and not from the
    // later query.
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(uint32_t(VI_PAL), VIGetTvFormat());
    EXPECT_NE(std::string::npos, said.find("ZO_TV_FORMAT")) << said;
}

TEST(SdkSettings, ProgramOptionsAreTakenOutOfTheCommandLine)
{
    zotest::TestPlatform platform;
    // Arrays rather than literals, because argv needs writable text.
    char a0[] = "game", a1[] = "--disc=/data/disc", a2[] = "--keep-me", a3[] = "--language=french",
         a4[] = "--tv=ntsc", a5[] = "--virtual-clock", a6[] = "--frame-limit=abc";
    char *argv[] = {a0, a1, a2, a3, a4, a5, a6, nullptr};
    int argc = 7;
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, sdk_parseoptions(&argc, argv)); // the bad frame limit
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, said.find("--frame-limit=abc"));
    // Five of the seven are taken out, the faulty one included, and the good ones take effect
    // although the result is -1.
    ASSERT_EQ(2, argc);
    EXPECT_STREQ("game", argv[0]);
    EXPECT_STREQ("--keep-me", argv[1]);
    // The closing null moves down with the arguments that stay.
    EXPECT_EQ(nullptr, argv[2]);
    EXPECT_STREQ("/data/disc", sdk_getdiscroot());
    EXPECT_EQ(SC_LANG_FRENCH, SCGetLanguage());
    EXPECT_EQ(uint32_t(VI_NTSC), VIGetTvFormat());
    EXPECT_EQ(1, sdk_getvirtualclock());
}

TEST(SdkSettings, HelpIsLeftToTheProgramAndPrintsNothingOfTheStandIn)
{
    zotest::TestPlatform platform;
    char a0[] = "tool", a1[] = "--help", a2[] = "--window";
    char *argv[] = {a0, a1, a2, nullptr};
    int argc = 3;
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, sdk_parseoptions(&argc, argv));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    ASSERT_EQ(2, argc);
    EXPECT_STREQ("--help", argv[1]);
}

TEST(SdkSettings, SeedAndFrameStepFromOptionsAndEnvironment)
{
    {
        // The largest 32-bit value, which a signed conversion would lose.
        ScopedEnv seed("ZO_SEED", "4294967295");
        ScopedEnv step("ZO_FRAME_STEP", "17");
        sdk_reset();
        uint32_t s = 0;
        EXPECT_EQ(1, sdk_getseed(&s));
        EXPECT_EQ(4294967295u, s);
        EXPECT_EQ(17, sdk_getframestep());
    }
    zotest::TestPlatform platform;
    // The 7 must survive, since the call leaves its target alone when there is no seed.
    uint32_t s = 7;
    EXPECT_EQ(0, sdk_getseed(&s)) << "no seed unless one is given";
    EXPECT_EQ(7u, s);
    EXPECT_EQ(0, sdk_getframestep());
    struct {
        const char *option;
        int32_t result;
    } cases[] = {{"--seed=12345", 0},       {"--frame-step=20", 0}, {"--seed=-1", -1},
                 {"--seed=4294967296", -1}, {"--seed=", -1},        {"--frame-step=x", -1},
                 {"--frame-step=10001", -1}};
    // No reset between the cases: the good values come first and the bad ones after them must not
    // disturb them.
    for (const auto &c : cases) {
        std::string arg = c.option;
        char a0[] = "game";
        char *argv[] = {a0, arg.data(), nullptr};
        int argc = 2;
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.result, sdk_parseoptions(&argc, argv)) << c.option;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(1, argc) << c.option << " is the stand-in's";
    }
    EXPECT_EQ(1, sdk_getseed(&s));
    EXPECT_EQ(12345u, s) << "bad values leave the good one";
    EXPECT_EQ(20, sdk_getframestep());
}
