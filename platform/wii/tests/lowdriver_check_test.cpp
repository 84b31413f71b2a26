// The extension-code table, and what the console's troubles do to the engine's
// voices: reset, power and the data manager pause them before the program ends, the
// disc check pauses them while the disc is away and resumes the ones that played.
#include "platform/wii/tests/lowdriver_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/kernel/zo_extcodes.h"
#include "engine/media/zo_sound.h"
#include "platform/sdk/adpcm.h"
#include "platform/sdk/dvd.h"
#include "platform/sdk/kpad.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_input.h"
#include "platform/sdk/wpad.h"

namespace
{

// Runs the low driver with voices on and looks at it from two sides. State that survives the call
// is read directly, while endings run in a child process whose exit status and standard error
// carry the result. The callbacks below take no context argument, so they work on file-level
// variables that a test must fill in before the trouble starts. Voice state 1 means playing and 2
// paused in the expectations.
class LowDriverCheck : public LowDriverTest
{
protected:
    void SetUp() override
    {
        start();
        // Voices can only be played after start() and this call; a failed assertion here keeps the
        // test body from running.
        ASSERT_EQ(zo_lowdriver_soundinit(), 0);
    }
};

// The voice the child-process tests watch and remote 0's motor, reported on standard
// error as the process ends.
int32_t g_watched = -1;
// Runs as an exit handler inside the child, because the child's memory is gone once the parent
// looks; standard error is what EXPECT_EXIT matches.
void reportwatched()
{
    fprintf(stderr, "voice state %d motor %u\n", zo_sound_getstate(g_watched), sdk_wpad_motor(0));
}

// What the disc callbacks saw. The -1 values mean that a callback has not run yet or that no voice
// has been chosen.
struct trouble_t {
    std::vector<int32_t> statuses;
    std::vector<int32_t> playing; // the playing voice's state at each disc callback
    int32_t playingatclear = -1, pausedatclear = -1;
    int32_t playingvoice = -1, pausedvoice = -1;
};
trouble_t g_trouble;
// Samples the voice at the moment of the call, so a voice paused only after the callback would
// show up as 1 in the list.
void troublecallback(int32_t status)
{
    g_trouble.statuses.push_back(status);
    g_trouble.playing.push_back(zo_sound_getstate(g_trouble.playingvoice));
}
// Samples both voices inside the clear callback, which tells whether the driver resumes them
// before or after it reports the disc back.
void troublecleared()
{
    g_trouble.playingatclear = zo_sound_getstate(g_trouble.playingvoice);
    g_trouble.pausedatclear = zo_sound_getstate(g_trouble.pausedvoice);
}
void fatalcallback(int32_t status)
{
    fprintf(stderr, "disc callback %d\n", status);
}

} // namespace

TEST_F(LowDriverCheck, ExtensionCodesFollowTheTable)
{
    // The kinds are bit flags, so one code can have several: 69 is both set and read as an
    // integer, 75 both set as a pointer and run.
    enum { GI = ZO_EXTKIND_GETINT, SI = ZO_EXTKIND_SETINT, GV = ZO_EXTKIND_GETVOID };
    enum { SV = ZO_EXTKIND_SETVOID, RUN = ZO_EXTKIND_RUN };
    // every code that exists, with its kinds; any other code from 0 to 100 does not
    const struct {
        int32_t code, kinds;
    } table[] = {
        {1, GI},        {2, GI},       {3, GI},       {4, GI},  {5, GI},  {6, GI},   {7, GI},
        {8, GI},        {9, GI},       {42, GI},      {43, GI}, {44, GI}, {45, GI},  {46, GI},
        {47, GI},       {48, GI},      {49, GI},      {50, GV}, {51, GV}, {52, GV},  {53, GV},
        {54, SI},       {55, SI},      {56, GV},      {57, GV}, {58, SV}, {59, SV},  {60, SI},
        {61, SI},       {62, SI},      {63, SV},      {64, SV}, {65, GI}, {66, GI},  {67, SV},
        {68, SI},       {69, SI | GI}, {70, SV},      {71, SV}, {72, SI}, {73, RUN}, {74, RUN},
        {75, SV | RUN}, {76, RUN},     {77, GI},      {78, SI}, {79, SI}, {80, SI},  {81, SI},
        {82, SI | GI},  {83, RUN},     {85, SI | GI}, {86, SI},
    };
    // Indexed by code, with 101 entries so that 100 fits; codes without a row stay 0, which stands
    // for a code that does not exist.
    int32_t expected[101] = {};
    for (const auto &row : table)
        expected[row.code] = row.kinds;
    for (int32_t code = 0; code <= 100; code++) {
        SCOPED_TRACE(code);
        EXPECT_EQ(expected[code] != 0, zo_lowdriver_isextexist(code) != 0);
        EXPECT_EQ(expected[code], zo_extcode_kinds(code));
        EXPECT_EQ(0.0f, zo_lowdriver_extgetfloat(code));
        // Codes with a pointer getter may answer something other than null, so only the others are
        // held to null here.
        if (!(expected[code] & GV)) {
            EXPECT_EQ(nullptr, zo_lowdriver_extgetvoid(code));
        }
    }
    EXPECT_EQ(0, zo_lowdriver_isextexist(84));
    EXPECT_EQ(1, zo_lowdriver_isextexist(ZO_EXT_SPLASH));
    EXPECT_NE(nullptr, zo_lowdriver_extgetvoid(ZO_EXT_MEM1HEAP));
    EXPECT_NE(nullptr, zo_lowdriver_extgetvoid(ZO_EXT_MEM2HEAP));

    // the codes read and set as integers give back what was set; the set-only ones
    // read as 0 whatever they hold
    const struct {
        int32_t code, set, read;
    } trips[] = {
        {ZO_EXT_POINTERMASK, 5, 5}, {ZO_EXT_POINTERMASK, 0, 0}, {ZO_EXT_WAITRETRACE, 1, 1},
        {ZO_EXT_WAITRETRACE, 0, 0}, {ZO_EXT_WAITRETRACE, 7, 1}, {ZO_EXT_RESETPOWER, 1, 0},
        {ZO_EXT_PLAYERCOUNT, 4, 0}, {ZO_EXT_HOMEMENU, 1, 0},
    };
    // Order matters, as each row overwrites the one before: the retrace switch is set to 1, then
    // 0, then 7, and the 7 reads back as 1 because only on or off is kept.
    for (const auto &t : trips) {
        zo_lowdriver_extsetint(t.code, t.set);
        EXPECT_EQ(t.read, zo_lowdriver_extgetint(t.code)) << t.code << " set to " << t.set;
    }
    // The count is capped: 12 is stored as 8. It is checked in the state itself, not through a
    // getter.
    zo_lowdriver_extsetint(ZO_EXT_BANNERICONCOUNT, 12);
    EXPECT_EQ(8, state().bannericoncount);
    // codes 84 and beyond the table change nothing
    std::vector<uint8_t> before(sizeof(zo_tlowdriverglobal));
    // Compares the whole state byte by byte, so a stray write to a field nobody thought of is
    // caught too.
    memcpy(before.data(), &state(), before.size());
    for (int32_t code : {0, 10, 41, 84, 87, 100}) {
        zo_lowdriver_extsetint(code, 3);
        zo_lowdriver_extsetvoid(code, &g_trouble);
        zo_lowdriver_extrun(code);
    }
    EXPECT_EQ(0, memcmp(before.data(), &state(), before.size()));
}

TEST_F(LowDriverCheck, EndingsPauseThePlayingVoices)
{
    const struct {
        const char *name;
        void (*act)();
        int32_t status;
        const char *message;
    } endings[] = {
        {"data manager", [] { zo_lowdriver_extrun(ZO_EXT_DATAMANAGER); }, SDK_EXIT_DATAMANAGER,
         "data manager"},
        {"reset",
         [] {
             sdk_pressreset();
             OSYieldThread();
             zo_lowdriver::checkresetshutdown();
         },
         SDK_EXIT_RESTART, "restart"},
        {"power",
         [] {
             sdk_presspower();
             OSYieldThread();
             zo_lowdriver::checkresetshutdown();
         },
         SDK_EXIT_SHUTDOWN, "shutdown"},
    };
    for (const auto &e : endings) {
        SCOPED_TRACE(e.name);
        // Each ending gets its own voice, started in the parent. The child pauses only its own
        // copy, so the parent's voice plays on and is stopped at the end of the pass.
        const int32_t v = playvoice();
        ASSERT_GE(v, 0);
        ASSERT_EQ(1, zo_sound_getstate(v));
        g_watched = v;
        // Exit code 98 means the motor never started, which would make the final "motor 0" prove
        // nothing; 99 means the ending returned. The pattern wants the ending's message first and
        // the exit handler's report after it.
        EXPECT_EXIT(
            {
                atexit(reportwatched);
                zo_lowdriver_extsetint(ZO_EXT_MOTORON, 0);
                if (sdk_wpad_motor(0) != WPAD_MOTOR_RUMBLE)
                    exit(98);
                e.act();
                fprintf(stderr, "went on\n");
                exit(99);
            },
            ::testing::ExitedWithCode(e.status),
            std::string(e.message) + "(.|\n)*voice state 2 motor 0");
        zo_lowdriver_soundstop(v);
    }
}

TEST_F(LowDriverCheck, VoicesWaitForTheDiscAndPlayOnAfterIt)
{
    platform.addDiscFile("a.txt", std::string("a"));
    zo_lowdriver_extsetvoid(ZO_EXT_DVDERRORCALLBACK, reinterpret_cast<void *>(troublecallback));
    zo_lowdriver_extsetvoid(ZO_EXT_CLEARERRORCALLBACK, reinterpret_cast<void *>(troublecleared));
    // the disc taken out while a file opens, or by the input script while one is read
    for (bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "scripted eject during a read" : "eject during an open");
        // Starts from an empty record, then stores the voices before any trouble, since the
        // callbacks look them up by these fields.
        g_trouble = trouble_t();
        g_trouble.playingvoice = playvoice();
        g_trouble.pausedvoice = playvoice();
        ASSERT_GE(g_trouble.pausedvoice, 0);
        zo_sound_pause(g_trouble.pausedvoice); // paused by the game before the trouble
        int32_t length = 0;
        if (!scripted)
            sdk_setdrivestatus(DVD_STATE_NO_DISK, 2);
        void *f = zo_lowdriver_fileopen("a.txt", 1, &length);
        ASSERT_NE(nullptr, f);
        if (scripted) {
            // The open must have met no trouble, otherwise the statuses below would not belong to
            // the read.
            ASSERT_TRUE(g_trouble.statuses.empty());
            ASSERT_EQ(0, sdk_input_parsescript("drive nodisc 2\n", "eject"));
            // Lets the script play its line, so that the read below is the call that meets the
            // missing disc.
            sdk_input_poll(nullptr);
            char c = 0;
            EXPECT_EQ(1, zo_lowdriver_fileread(f, &c, 1));
            EXPECT_EQ('a', c);
        }
        zo_lowdriver_fileclose(f);
        // Guards the index below and makes sure that the loop over the samples has several calls
        // to check.
        ASSERT_GE(g_trouble.statuses.size(), 3u);
        EXPECT_EQ(4, g_trouble.statuses[0]);
        for (size_t i = 0; i < g_trouble.playing.size(); i++)
            ASSERT_EQ(2, g_trouble.playing[i]) << "paused from the first call on, call " << i;
        EXPECT_EQ(1, g_trouble.playingatclear) << "plays on once the disc is back";
        EXPECT_EQ(2, g_trouble.pausedatclear) << "the game's pause is kept";
        EXPECT_EQ(1, zo_sound_getstate(g_trouble.playingvoice));
        EXPECT_EQ(2, zo_sound_getstate(g_trouble.pausedvoice));

        // a check with nothing wrong touches no voice
        zo_sound_pause(g_trouble.playingvoice);
        EXPECT_EQ(1, zo_lowdriver_fileisasyncready());
        EXPECT_EQ(2, zo_sound_getstate(g_trouble.playingvoice));
        zo_lowdriver_soundstop(g_trouble.playingvoice);
        zo_lowdriver_soundstop(g_trouble.pausedvoice);
    }
}

TEST_F(LowDriverCheck, AFatalDiscErrorEndsAHeadlessRun)
{
    zo_lowdriver_extsetvoid(ZO_EXT_DVDERRORCALLBACK, reinterpret_cast<void *>(fatalcallback));
    // Set in the parent, so both children below start with the error in force.
    zo_lowdriver_extsetint(ZO_EXT_SIMULATEERROR, 1);
    EXPECT_EXIT(zo_lowdriver_fileisasyncready(), ::testing::ExitedWithCode(SDK_EXIT_DISCFATAL),
                "disc callback -1");
    // with a script still playing, a scripted power press shuts the console down
    EXPECT_EXIT(
        {
            sdk_input_parsescript("wait 3\npower\nwait 50\n", "fatal");
            zo_lowdriver_fileisasyncready();
        },
        ::testing::ExitedWithCode(SDK_EXIT_SHUTDOWN), "disc callback -1(.|\n)*shutdown");
    // The children's exits leave this process as it was, so the simulated error is taken back
    // before TearDown calls the driver.
    zo_lowdriver_extsetint(ZO_EXT_SIMULATEERROR, 0);
}
