// Disc files of the low driver: reads through the aligned bounce buffer, clipped at
// the end of the file, seeking, name conversion, enumeration, the current
// directory, files written to the user folder, and the checks run before each call.
#include "platform/wii/tests/lowdriver_fixture.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/sdk/dvd.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"

namespace fs = std::filesystem;

namespace
{

// Exercises file calls against temporary disc and user folders, mostly with the driver installed
// but not started, so TearDown has nothing to stop. Tests put a file on the disc, open it and
// compare data, position and length with worked values. An asynchronous read is recorded in the
// driver's shared state, where readfile is null when nothing is pending; the data and the new
// position arrive only when the read is completed, by a stop or a close. Tests that expect
// refusals capture standard error around them.
class LowDriverFile : public LowDriverTest
{
protected:
    void SetUp() override { install(); }
    // Opens for reading from the disc (mode 1); a caller that does not care about the length still
    // hands the driver a valid place to store it.
    void *open(const char *name, int32_t *length = nullptr)
    {
        int32_t ignored;
        return zo_lowdriver_fileopen(name, 1, length ? length : &ignored);
    }
};

std::vector<int32_t> g_statuses;
int g_clears;
// The status is stored before the size is tested, so 5 means the fifth call since the list was
// last cleared. The test for 6 keeps the missing-disc part, whose fifth status is 2, from touching
// code 86.
void discerror(int32_t status)
{
    g_statuses.push_back(status);
    if (status == 6 && g_statuses.size() == 5)
        zo_lowdriver_extsetint(86, 0); // the wrong disc goes away
}
void clearerror()
{
    g_clears++;
}

} // namespace

TEST_F(LowDriverFile, ReadClippedAtTheEndAnswersWhatArrived)
{
    platform.addDiscFile("twelve.bin", std::string("abcdefghijkl"));
    int32_t length = 0;
    void *f = open("twelve.bin", &length);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(12, length);
    // From 5, a 12-byte file has 7 bytes left, so a request for 10 answers 7; the '#' filling
    // shows that the last 3 bytes of the request are not written.
    zo_lowdriver_fileseek(f, 5, 0);
    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(7, zo_lowdriver_fileread(f, buffer, 10));
    EXPECT_EQ(0, memcmp(buffer, "fghijkl###", 10));
    EXPECT_EQ(12, zo_lowdriver_filetell(f));
    EXPECT_EQ(0, zo_lowdriver_fileread(f, buffer, 10)) << "nothing left";
    zo_lowdriver_fileseek(f, 0, 0);
    EXPECT_EQ(12, zo_lowdriver_fileread(f, buffer, 12));
    EXPECT_EQ(0, memcmp(buffer, "abcdefghijkl", 12));
    zo_lowdriver_fileclose(f);
}

TEST_F(LowDriverFile, AsynchronousReadUsesAnAlignedDiscRequest)
{
    platform.addDiscFile("twelve.bin", std::string("abcdefghijkl"));
    void *f = open("twelve.bin");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(1, zo_lowdriver_fileisasyncready()) << "nothing pending";
    zo_lowdriver_fileseek(f, 5, 0);
    char buffer[16] = {};
    EXPECT_NE(0, zo_lowdriver_filereadasync(f, buffer, 10));
    // The disc request is widened to alignment: offset 5 goes down to 4, and the 8 bytes from
    // there to the end go up to a length of 32. The caller still gets 7 bytes, starting one byte
    // into the bounce buffer.
    EXPECT_EQ(4, state().readalignedoffset);
    EXPECT_EQ(32, state().readalignedlength);
    EXPECT_EQ(7, state().readcount);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(state().readbuffer) % 32);
    EXPECT_EQ(5, zo_lowdriver_filetell(f)) << "the position moves when the data is delivered";
    // Completes the pending read: the bytes are copied out, the position moves by 7 to 12 and the
    // request is forgotten.
    zo_lowdriver_fileasyncstop();
    EXPECT_EQ(12, zo_lowdriver_filetell(f));
    EXPECT_STREQ("fghijkl", buffer);
    EXPECT_EQ(nullptr, state().readfile);
    // The answer here is the file length, not 0, so a nonzero answer alone does not prove that a
    // request is pending; readfile does.
    EXPECT_EQ(12, zo_lowdriver_filereadasync(f, buffer, 10))
        << "at the end: no request, the length";
    EXPECT_EQ(nullptr, state().readfile);
    zo_lowdriver_fileclose(f);
}

TEST_F(LowDriverFile, ClosingWithAReadPendingLetsItLandFirst)
{
    platform.addDiscFile("f.bin", zotest::pattern(300, 3));
    void *f = open("f.bin");
    std::vector<uint8_t> buffer(300);
    ASSERT_NE(0, zo_lowdriver_filereadasync(f, buffer.data(), 300));
    // The caller's buffer has to outlive this call, because closing delivers the pending data into
    // it.
    zo_lowdriver_fileclose(f);
    EXPECT_EQ(nullptr, state().readfile);
    EXPECT_EQ(zotest::pattern(300, 3), buffer);
}

TEST_F(LowDriverFile, SeekDuringAReadDoesNotMoveWhereItsDataComesFrom)
{
    zotest::bytes data = zotest::pattern(100, 5);
    platform.addDiscFile("hundred.bin", data);
    void *f = open("hundred.bin");
    zo_lowdriver_fileseek(f, 5, 0);
    uint8_t buffer[10];
    ASSERT_NE(0, zo_lowdriver_filereadasync(f, buffer, 10));
    // The source offset was fixed when the read began, so bytes 5 to 14 still arrive. The position
    // does follow the seek: 90 and the 10 bytes delivered make 100, not 15.
    zo_lowdriver_fileseek(f, 90, 0);
    zo_lowdriver_fileasyncstop();
    EXPECT_EQ(0, memcmp(buffer, data.data() + 5, 10));
    EXPECT_EQ(100, zo_lowdriver_filetell(f));
    zo_lowdriver_fileclose(f);
}

TEST_F(LowDriverFile, ARefusedDiscRequestLeavesNothingToWaitFor)
{
    platform.addDiscFile("f.bin", zotest::pattern(64, 6));
    // The handle is the driver's own file record; closing its disc info underneath makes the next
    // request fail while the handle itself stays usable.
    auto *f = static_cast<zo_tlowdriverfile *>(open("f.bin"));
    ASSERT_NE(nullptr, f);
    DVDClose(&f->info); // the drive lost the file
    uint8_t buffer[16];
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, zo_lowdriver_filereadasync(f, buffer, 16));
    testing::internal::GetCapturedStderr();
    // A refused request must not stay recorded as pending, or later calls would have a read to
    // wait for that never began.
    EXPECT_EQ(nullptr, state().readfile);
    EXPECT_EQ(1, zo_lowdriver_fileisasyncready());
    EXPECT_EQ(0, zo_lowdriver_filetell(f));
    zo_lowdriver_fileclose(f);
}

TEST_F(LowDriverFile, SeekClampsToTheFile)
{
    platform.addDiscFile("hundred.bin", zotest::pattern(100, 4));
    void *f = open("hundred.bin");
    struct {
        // Origin 0 counts from the start, 1 from the current position, and 2 backwards from the
        // end: offset 3 gives 100 - 3 = 97, and -4 gives 104, cut to 100. From 50, -80 gives -30,
        // raised to 0. An unknown origin such as 9 leaves the position alone, and the answer is 0
        // in each case.
        int32_t start, offset, origin, position;
    } cases[] = {{0, 3, 2, 97},   {50, -5, 0, 0},   {50, 150, 0, 100}, {50, 10, 1, 60},
                 {50, -80, 1, 0}, {50, -4, 2, 100}, {50, 7, 9, 50}};
    for (const auto &c : cases) {
        zo_lowdriver_fileseek(f, c.start, 0);
        EXPECT_EQ(0, zo_lowdriver_fileseek(f, c.offset, c.origin));
        EXPECT_EQ(c.position, zo_lowdriver_filetell(f)) << c.offset << " from " << c.origin;
    }
    zo_lowdriver_fileclose(f);
}

TEST(LowDriverNames, SeparatorsAreConverted)
{
    struct {
        // Towards the file system, a backslash becomes a slash unless a separator precedes it, in
        // which case it is dropped; doubled forward slashes stay. The other direction also folds
        // "a//b" into "a/b".
        const char *in, *to, *back;
    } cases[] = {{"a\\b\\c.txt", "a/b/c.txt", "a/b/c.txt"},
                 {"a\\\\b", "a/b", "a/b"},
                 {"a//b", "a//b", "a/b"},
                 {"a/\\b", "a/b", "a/b"},
                 {"\\\\x", "/x", "/x"},
                 {"plain", "plain", "plain"},
                 {"", "", ""}};
    for (const auto &c : cases) {
        // Both conversions work in place, so each needs its own copy of the input.
        char to[512], back[512];
        strcpy(to, c.in);
        strcpy(back, c.in);
        zo_lowdriver_convertnametofilesystem(to);
        zo_lowdriver_convertnamefromfilesystem(back);
        EXPECT_STREQ(c.to, to) << c.in;
        EXPECT_STREQ(c.back, back) << c.in;
    }
    char longname[600];
    memset(longname, 'n', 599);
    longname[599] = '\0';
    zo_lowdriver_convertnametofilesystem(longname);
    EXPECT_EQ(511u, strlen(longname)) << "cut to what a 512-byte name holds";
}

TEST_F(LowDriverFile, NamesInOtherCaseOpenAndNamesOutsideAreRefused)
{
    platform.addDiscFile("Config/Game.CFG", std::string("cfg"));
    // This file really exists beside the disc folder, so the refusal of "../x" comes from its
    // place and not from a missing file.
    zotest::writeFile(fs::path(platform.disc()).parent_path().string() + "/x",
                      std::string("outside"));
    int32_t length = -1;
    void *f = zo_lowdriver_fileopen("config/game.cfg", 1, &length);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(3, length);
    zo_lowdriver_fileclose(f);
    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, open("../x"));
    EXPECT_EQ(nullptr, open("/etc/passwd"));
    EXPECT_EQ(nullptr, open("missing.txt"));
    testing::internal::GetCapturedStderr();
}

TEST_F(LowDriverFile, EnumerationGivesFilesAndFoldersApart)
{
    platform.addDiscFile("b.txt", std::string("b"));
    platform.addDiscFile("a.txt", std::string("a"));
    platform.addDiscFile("Levels/one.lvl", std::string("1"));
    fs::create_directories(platform.discFile("empty"));
    char name[512];
    std::vector<std::string> files, folders;
    // An empty name ends the enumeration. The files were added as b, a and come back sorted, and
    // the one inside Levels is not listed.
    for (zo_lowdriver_getfirstfile(name); name[0]; zo_lowdriver_getnextfile(name))
        files.push_back(name);
    zo_lowdriver_closegetfile();
    for (zo_lowdriver_getfirstdirectory(name); name[0]; zo_lowdriver_getnextdirectory(name))
        folders.push_back(name);
    zo_lowdriver_closegetdirectory();
    EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt"}), files);
    EXPECT_EQ((std::vector<std::string>{"Levels", "empty"}), folders);

    // The folder is found in spite of its case. Enumeration and relative opens follow it from here
    // on, even though the reported directory stays "/".
    EXPECT_EQ(1, zo_lowdriver_setcurrentdirectory("levels"));
    zo_lowdriver_getcurrentdirectory(name);
    EXPECT_STREQ("/", name) << "always the root";
    zo_lowdriver_getfirstfile(name);
    EXPECT_STREQ("one.lvl", name);
    zo_lowdriver_getnextfile(name);
    EXPECT_STREQ("", name);
    zo_lowdriver_closegetfile();
    void *f = open("one.lvl");
    EXPECT_NE(nullptr, f);
    zo_lowdriver_fileclose(f);
    zo_lowdriver_setparentdirectory();
    EXPECT_NE(nullptr, f = open("a.txt"));
    zo_lowdriver_fileclose(f);
    zo_lowdriver_setcurrentdirectory("empty");
    zo_lowdriver_getfirstfile(name);
    EXPECT_STREQ("", name);
    zo_lowdriver_getfirstdirectory(name);
    EXPECT_STREQ("", name);
    zo_lowdriver_setrootdirectory();
    EXPECT_NE(nullptr, f = open("b.txt"));
    zo_lowdriver_fileclose(f);
    zo_lowdriver_getfirstvolume(name);
    EXPECT_STREQ("", name);
}

TEST_F(LowDriverFile, WritingGoesToTheUserFolderWithoutTruncating)
{
    platform.addDiscFile("disc.txt", std::string("read only"));
    void *disc = open("disc.txt");
    EXPECT_EQ(0, zo_lowdriver_filewrite(disc, "x", 1)) << "the disc is read-only";
    zo_lowdriver_fileclose(disc);
    EXPECT_EQ(-1, zo_lowdriver_filekill("disc.txt")) << "nothing deleted";
    EXPECT_TRUE(zotest::fileExists(platform.discFile("disc.txt")));

    EXPECT_EQ(1, zo_lowdriver_createdirectory("logs"));
    EXPECT_EQ(1, zo_lowdriver_createdirectory("LOGS")) << "already there";
    int32_t length = -1;
    // Mode 0 opens in the user folder and creates the file when it is missing, hence the length 0.
    void *f = zo_lowdriver_fileopen("logs/run.txt", 0, &length);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0, length);
    EXPECT_EQ(5, zo_lowdriver_filewrite(f, "hello", 5));
    zo_lowdriver_fileclose(f);
    f = zo_lowdriver_fileopen("Logs/Run.txt", 0, &length);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(5, length) << "opened as it was";
    // Writing at position 0 replaces one byte, "hello" to "Jello"; the seek to the end then
    // appends 3 more, 8 in all, which is also what the read of 16 is clipped to.
    EXPECT_EQ(1, zo_lowdriver_filewrite(f, "J", 1));
    zo_lowdriver_fileseek(f, 0, 2);
    EXPECT_EQ(3, zo_lowdriver_filewrite(f, "!!!", 3));
    zo_lowdriver_fileseek(f, 0, 0);
    char back[16] = {};
    EXPECT_EQ(8, zo_lowdriver_fileread(f, back, 16));
    EXPECT_STREQ("Jello!!!", back);
    zo_lowdriver_fileclose(f);
    EXPECT_EQ(std::string("Jello!!!"),
              std::string(reinterpret_cast<const char *>(
                              zotest::readFile(platform.userFile("logs/run.txt")).data()),
                          8));
    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, zo_lowdriver_fileopen("../escape.txt", 0, &length));
    // Opening creates a file but not the folder it would be in.
    EXPECT_EQ(nullptr, zo_lowdriver_fileopen("nofolder/x.txt", 0, &length));
    EXPECT_EQ(0, zo_lowdriver_createdirectory("../up"));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(
        zotest::fileExists(fs::path(platform.user()).parent_path().string() + "/escape.txt"));
}

TEST_F(LowDriverFile, DiscTroubleIsReportedUntilItClears)
{
    platform.addDiscFile("a.txt", std::string("a"));
    g_statuses.clear();
    g_clears = 0;
    zo_lowdriver_extsetvoid(58, reinterpret_cast<void *>(clearerror));
    zo_lowdriver_extsetvoid(59, reinterpret_cast<void *>(discerror));
    // The count 3 is how many checks find the disc missing, giving the three statuses of 4 below.
    sdk_setdrivestatus(DVD_STATE_NO_DISK, 3);
    void *f = open("a.txt");
    ASSERT_NE(nullptr, f) << "the open goes on once the disc is back";
    zo_lowdriver_fileclose(f);
    // Must be fatal, since the range taken next would run past the end of a shorter list.
    ASSERT_GE(g_statuses.size(), 4u);
    EXPECT_EQ((std::vector<int32_t>{4, 4, 4}),
              std::vector<int32_t>(g_statuses.begin(), g_statuses.begin() + 3));
    // then 2 for 8000 ms of frames; the callback drew none, so each counts the
    // 14 ms of a timer just started
    EXPECT_EQ(size_t(3 + (8000 + 13) / 14), g_statuses.size());
    EXPECT_EQ(2, g_statuses.back());
    EXPECT_EQ(1, g_clears);
    EXPECT_EQ(0, state().realtimer) << "the timer is off again";

    // Without this the callback's fifth-call test would count the earlier statuses and never
    // match. The clear count is kept, so it reaches 2 below.
    g_statuses.clear();
    zo_lowdriver_extsetint(86, 3); // a wrong disc until the callback's fifth call
    EXPECT_EQ(1, zo_lowdriver_fileisasyncready());
    EXPECT_EQ((std::vector<int32_t>{6, 6, 6, 6, 6}), g_statuses);
    EXPECT_EQ(2, g_clears);
}

TEST_F(LowDriverFile, PressedButtonsActAtTheNextFileCall)
{
    zo_lowdriver_start(0, nullptr);
    // Started here directly and not through start(), so the flag is set by hand for TearDown to
    // stop the driver.
    started = true;
    zo_lowdriver_extsetint(78, 0);
    // "still running" appears only if the first check returned with the reset already pressed; the
    // restart status then comes from the check after 78 is set to 1.
    EXPECT_EXIT(
        {
            sdk_pressreset();
            OSYieldThread();
            zo_lowdriver_fileisasyncready(); // held back while 78 is 0
            fprintf(stderr, "still running\n");
            zo_lowdriver_extsetint(78, 1);
            zo_lowdriver_fileisasyncready();
        },
        ::testing::ExitedWithCode(SDK_EXIT_RESTART), "still running");
    // The child's own change to 78 was lost with it, so it is set again for the power test.
    zo_lowdriver_extsetint(78, 1);
    EXPECT_EXIT(
        {
            sdk_presspower();
            open("anything");
            open("anything");
        },
        ::testing::ExitedWithCode(SDK_EXIT_SHUTDOWN), "shutdown");
}
