// Disc of the stand-in: reads that complete at the next poll in priority order,
// zero-filled reads past the end, names found without regard to case and kept
// inside the disc folder, directory listings and the drive status.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/sdk/dvd.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_host.h"
#include "tests/support/zo_testplatform.h"

namespace fs = std::filesystem;

namespace
{

// One call of the read callback, kept as it came so that a test can check the result and which
// file it was for.
struct Completion {
    int32_t result;
    DVDFileInfo *file;
};
// Filled in the order the callbacks run, so its index is the order of completion.
std::vector<Completion> g_done;
void record(int32_t result, DVDFileInfo *file)
{
    g_done.push_back({result, file});
}

// Each test gets its own fixture object and with it a new platform; only g_done outlives a test,
// which is why SetUp empties it.
class SdkDvd : public ::testing::Test
{
protected:
    zotest::TestPlatform platform;
    void SetUp() override { g_done.clear(); }
    // Opens the name, takes the length and closes again, so no file stays open between checks. -1
    // stands for a name that does not open; the tests give their files different lengths to tell
    // which one a name reached.
    int32_t lengthof(const char *name)
    {
        DVDFileInfo f;
        if (!DVDOpen(name, &f))
            return -1;
        int32_t n = DVDGetLength(&f);
        DVDClose(&f);
        return n;
    }
};

} // namespace

TEST_F(SdkDvd, ReadPastTheEndIsZeroFilledToTheFullLength)
{
    platform.addDiscFile("twelve.bin", std::string("abcdefghijkl"));
    DVDFileInfo f;
    ASSERT_EQ(1, DVDOpen("twelve.bin", &f));
    EXPECT_EQ(12, DVDGetLength(&f));
    alignas(32) uint8_t buffer[64];
    // The 0xEE fill tells bytes the read set to zero from bytes it never touched.
    memset(buffer, 0xEE, sizeof buffer);
    // 32 bytes from offset 4 of a 12-byte file: 8 come from the file and the other 24 have to be
    // zeros.
    ASSERT_EQ(1, DVDReadAsyncPrio(&f, buffer, 32, 4, record, 2));
    EXPECT_TRUE(g_done.empty()) << "completes at a poll, not inside the request";
    // Yielding is the poll at which the waiting read completes and record is called.
    OSYieldThread();
    ASSERT_EQ(1u, g_done.size());
    // The result is the length asked for, not the 8 bytes the file could supply.
    EXPECT_EQ(32, g_done[0].result);
    EXPECT_EQ(&f, g_done[0].file);
    EXPECT_EQ(0, memcmp(buffer, "efghijkl", 8));
    for (int i = 8; i < 32; i++)
        ASSERT_EQ(0, buffer[i]) << "byte " << i;
    EXPECT_EQ(0xEE, buffer[32]) << "nothing written past the request";
    EXPECT_EQ(32, DVDReadPrio(&f, buffer, 32, 12, 2)); // at the very end: all zero
    EXPECT_EQ(0, buffer[0]);
    DVDClose(&f);
}

TEST_F(SdkDvd, MalformedRequestsAreRefused)
{
    platform.addDiscFile("f.bin", zotest::pattern(100, 1));
    DVDFileInfo f;
    ASSERT_EQ(1, DVDOpen("f.bin", &f));
    alignas(32) uint8_t buffer[96];
    // Each row breaks one rule and keeps the others, so a refusal points to that rule. Offset 104
    // is a multiple of 4 beyond the file's 100 bytes; an offset exactly at the end is accepted, as
    // the test above shows.
    struct {
        void *buffer;
        int32_t length, offset;
        const char *what;
    } cases[] = {{buffer + 4, 32, 0, "buffer not 32-byte aligned"},
                 {buffer, 20, 0, "length not a multiple of 32"},
                 {buffer, 0, 0, "empty"},
                 {buffer, 32, 2, "offset not a multiple of 4"},
                 {buffer, 32, -4, "negative offset"},
                 {buffer, 32, 104, "offset past the end"},
                 {nullptr, 32, 0, "no buffer"}};
    testing::internal::CaptureStderr();
    for (const auto &c : cases)
        EXPECT_EQ(0, DVDReadAsyncPrio(&f, c.buffer, c.length, c.offset, record, 2)) << c.what;
    DVDClose(&f);
    // The same request would be valid on an open file; here only the close makes it fail.
    EXPECT_EQ(0, DVDReadAsyncPrio(&f, buffer, 32, 0, record, 2)) << "closed file";
    testing::internal::GetCapturedStderr();
    // A refused request must not have been queued either: after a poll the callback has still not
    // run.
    OSYieldThread();
    EXPECT_TRUE(g_done.empty());
}

TEST_F(SdkDvd, QueuedReadsCompleteByPriorityAndCloseCancelsThem)
{
    platform.addDiscFile("f.bin", zotest::pattern(256, 2));
    DVDFileInfo a, b;
    ASSERT_EQ(1, DVDOpen("f.bin", &a));
    ASSERT_EQ(1, DVDOpen("f.bin", &b));
    alignas(32) static uint8_t buffers[4][32];
    // The lower number goes first: priorities 3, 0 and 2 are queued in that order and complete as
    // buffers 1, 2, 0.
    ASSERT_EQ(1, DVDReadAsyncPrio(&a, buffers[0], 32, 0, record, 3));
    ASSERT_EQ(1, DVDReadAsyncPrio(&a, buffers[1], 32, 32, record, 0));
    ASSERT_EQ(1, DVDReadAsyncPrio(&a, buffers[2], 32, 64, record, 2));
    // This read shares the best priority, 0, so it would be among the first to complete if closing
    // b did not take it out of the queue.
    ASSERT_EQ(1, DVDReadAsyncPrio(&b, buffers[3], 32, 96, record, 0));
    DVDClose(&b);                      // its read never completes
    EXPECT_EQ(0, DVDGetDriveStatus()); // a poll: the queue runs
    ASSERT_EQ(3u, g_done.size());
    // Buffer k was read from offset 32 * k, so the file's own bytes show that each completion
    // filled its own buffer.
    zotest::bytes data = zotest::readFile(platform.discFile("f.bin"));
    int expected[] = {1, 2, 0};
    for (int i = 0; i < 3; i++) {
        int k = expected[i];
        EXPECT_EQ(0, memcmp(buffers[k], data.data() + 32 * k, 32)) << "completion " << i;
    }
    // No read is left waiting on a once the queue has run.
    EXPECT_EQ(0, a.pending);
    DVDClose(&a);
}

TEST_F(SdkDvd, NamesMatchWithoutRegardToCase)
{
    platform.addDiscFile("Data/Config.TXT", std::string("12345"));
    // Two names that differ only in case need a host file system that keeps them apart. Their
    // lengths, 5 and 10, tell which one was opened.
    platform.addDiscFile("pick.txt", std::string("exact"));
    platform.addDiscFile("PICK.txt", std::string("other case"));
    // Besides the case, these vary the path itself: a leading slash, a "." step, a doubled slash,
    // and a ".." that goes up and comes back under another spelling.
    for (const char *name : {"Data/Config.TXT", "data/config.txt", "DATA/CONFIG.txt",
                             "/data/./config.TXT", "data//config.txt", "data/../Data/config.txt"})
        EXPECT_EQ(5, lengthof(name)) << name;
    EXPECT_EQ(5, lengthof("pick.txt")) << "an exact match comes first";
    EXPECT_EQ(10, lengthof("PICK.txt"));
    // A file cannot serve as a folder in the middle of a name.
    EXPECT_EQ(-1, lengthof("data/config.txt/more"));
    EXPECT_EQ(-1, lengthof("data")) << "a folder is not a file";
    EXPECT_EQ(-1, lengthof("missing.txt"));
}

TEST_F(SdkDvd, NamesStayInsideTheDisc)
{
    // The targets outside the disc are real files, so that a name which did get out would open one
    // and give its length instead of -1.
    zotest::writeFile(fs::path(platform.disc()).parent_path().string() + "/x",
                      std::string("outside"));
    zotest::writeFile(platform.userFile("secret"), std::string("outside"));
    platform.addDiscFile("inside.txt", std::string("in"));
    platform.addDiscFile("sub/file.txt", std::string("sub"));
    // One link leads out to a file and one to a folder, while the third points back inside; the
    // first two must be refused and the third followed.
    fs::create_symlink(platform.userFile("secret"), platform.discFile("linkout"));
    fs::create_symlink(platform.user(), platform.discFile("dirout"));
    fs::create_symlink(platform.discFile("inside.txt"), platform.discFile("linkin"));
    testing::internal::CaptureStderr();
    // Covers climbing with "..", a host path, climbing after a real folder, and links; DIROUT
    // checks that a folder matched without regard to case has its link checked too.
    for (const char *name : {"../x", "/etc/passwd", "/../x", "sub/../../x", "../user/secret",
                             "linkout", "dirout/secret", "DIROUT/secret"})
        EXPECT_EQ(-1, lengthof(name)) << name;
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, said.find("leads out of the disc"));
    EXPECT_EQ(2, lengthof("linkin")) << "a link that stays inside is followed";
    EXPECT_EQ(3, lengthof("/sub/file.txt"));
    EXPECT_EQ(0, DVDChangeDir("..")) << "the root has no parent on the disc";
}

// Names built from separators, dots, letters and links: whatever resolves lies
// inside the disc folder.
TEST_F(SdkDvd, RandomNamesNeverResolveOutsideTheDisc)
{
    platform.addDiscFile("a/b/f.txt", std::string("f"));
    platform.addDiscFile("A/g.txt", std::string("g"));
    zotest::writeFile(platform.userFile("u.txt"), std::string("u"));
    // Gives the random names a way out through a link: u.txt exists only in the user folder,
    // behind a/out.
    fs::create_symlink(platform.user(), platform.discFile("a/out"));
    fs::create_symlink(platform.discFile("a/b"), platform.discFile("in"));
    // The root is made canonical as well, since the temporary folder may itself be reached through
    // links and the comparison below would then fail for good paths.
    std::string root = fs::canonical(platform.disc()).string();
    // "/" stands twice so that it is drawn more often, which gives more names with real steps in
    // them.
    const char *pieces[] = {"/",     "/",     "..", ".",   "a",     "A",  "b", "B",
                            "f.txt", "g.txt", "in", "out", "u.txt", "\\", "//"};
    // The fixed seed repeats the same 20000 names on each run, so a failure can be reproduced.
    std::mt19937 rng(99);
    int resolved = 0;
    for (int i = 0; i < 20000; i++) {
        // About half of the names start from folder a and the others from the root; each is made
        // of one to eight pieces.
        std::string name, current = rng() % 2 ? "a" : "";
        for (int n = 1 + rng() % 8; n > 0; n--)
            name += pieces[rng() % (sizeof pieces / sizeof *pieces)];
        std::string host, canonical;
        if (sdk_resolvepath(platform.disc(), current, name.c_str(), SDK_PATH_ANY, &host,
                            &canonical) != SDK_PATH_OK)
            continue;
        resolved++;
        std::string real = fs::canonical(host).string();
        // Either the root itself or something below it. The slash belongs to the comparison:
        // without it a neighbour whose name merely begins with the root's would pass.
        ASSERT_TRUE(real == root || real.compare(0, root.size() + 1, root + "/") == 0)
            << "\"" << name << "\" from \"" << current << "\" resolved to " << real;
    }
    // Names that do not resolve are skipped, so without this count the test could pass while
    // checking nothing.
    EXPECT_GT(resolved, 500) << "the names reach real entries often enough to mean something";
}

TEST_F(SdkDvd, DirectoriesListSortedAndChangeTheStartOfNames)
{
    platform.addDiscFile("b.txt", std::string("b"));
    platform.addDiscFile("a.txt", std::string("a"));
    platform.addDiscFile("Sub/c.txt", std::string("cc"));
    fs::create_directories(platform.discFile("zdir"));
    DVDDir dir{};
    ASSERT_EQ(1, DVDOpenDir("", &dir));
    DVDDirEntry e;
    std::vector<std::pair<std::string, int>> seen;
    while (DVDReadDir(&dir, &e))
        seen.push_back({e.name, e.isdir});
    DVDCloseDir(&dir);
    // The order is by character value: "Sub" comes before "a.txt" because capitals sort before
    // small letters. Sorting without regard to case would put it after "b.txt".
    std::vector<std::pair<std::string, int>> want = {
        {"Sub", 1}, {"a.txt", 0}, {"b.txt", 0}, {"zdir", 1}};
    EXPECT_EQ(want, seen);
    EXPECT_EQ(0, DVDReadDir(&dir, &e)) << "closed";

    char cwd[64];
    ASSERT_EQ(1, DVDChangeDir("sub"));
    ASSERT_EQ(1, DVDGetCurrentDir(cwd, sizeof cwd));
    // The current directory takes the spelling found on the disc, not the "sub" that was asked
    // for.
    EXPECT_STREQ("/Sub", cwd);
    // The same kind of name now starts in /Sub, a leading slash goes back to the root, and ".."
    // climbs one folder.
    EXPECT_EQ(2, lengthof("C.TXT"));
    EXPECT_EQ(1, lengthof("/a.txt"));
    EXPECT_EQ(1, lengthof("../b.txt"));
    // A refused change leaves the current directory alone, so the ".." that follows still climbs
    // from /Sub to the root.
    EXPECT_EQ(0, DVDChangeDir("c.txt")) << "not a folder";
    EXPECT_EQ(1, DVDChangeDir(".."));
    DVDGetCurrentDir(cwd, sizeof cwd);
    EXPECT_STREQ("/", cwd);
    // An empty folder opens like any other; it is the first read that answers 0.
    ASSERT_EQ(1, DVDOpenDir("zdir", &dir));
    EXPECT_EQ(0, DVDReadDir(&dir, &e)) << "an empty folder";
    DVDCloseDir(&dir);
}

TEST_F(SdkDvd, DriveStatusSetByATestLastsItsPolls)
{
    EXPECT_EQ(DVD_STATE_END, DVDGetDriveStatus());
    // The count is in status queries: with 2, two of them report the missing disc and the third is
    // back at the normal state.
    sdk_setdrivestatus(DVD_STATE_NO_DISK, 2);
    EXPECT_EQ(DVD_STATE_NO_DISK, DVDGetDriveStatus());
    EXPECT_EQ(DVD_STATE_NO_DISK, DVDGetDriveStatus());
    EXPECT_EQ(DVD_STATE_END, DVDGetDriveStatus());
    // With -1 the state does not wear off by being queried; it stays until it is set again.
    sdk_setdrivestatus(DVD_STATE_WRONG_DISK, -1);
    for (int i = 0; i < 10; i++)
        ASSERT_EQ(DVD_STATE_WRONG_DISK, DVDGetDriveStatus());
    sdk_setdrivestatus(DVD_STATE_END, 0);
    EXPECT_EQ(DVD_STATE_END, DVDGetDriveStatus());
}

TEST(SdkDvdNoDisc, WithoutADiscFolderNothingOpens)
{
    zotest::TestPlatform platform;
    sdk_setdiscroot("");
    DVDFileInfo f;
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, DVDOpen("anything", &f));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("no disc folder"));
}

// The current directory may be a folder of the disc or of the user folder; names
// from it stay inside the two roots.
TEST_F(SdkDvd, CurrentDirectoryReachesFoldersOfTheDiscAndTheUserFolder)
{
    platform.addDiscFile("levels/one.lvl", std::string("1"));
    fs::create_directories(platform.userFile("workspaces/game"));
    zotest::writeFile(platform.userFile("workspaces/game/a.prj"), std::string("p"));
    struct step {
        const char *name;
        int32_t changed;
        const char *after;
    };
    // The rows depend on their order, since each starts where the one before ended. A refused row
    // therefore repeats the previous directory. From /workspaces/game two ".." reach the common
    // root and a third would leave it; "/../workspaces" is refused too, instead of having its ".."
    // ignored at the root.
    const step steps[] = {
        {"workspaces", 1, "/workspaces"}, // only in the user folder
        {"GAME", 1, "/workspaces/game"},
        {"..", 1, "/workspaces"},
        {"/levels", 1, "/levels"},                     // only on the disc
        {"../workspaces/game", 1, "/workspaces/game"}, // from a disc folder to a user one
        {"../../..", 0, "/workspaces/game"},           // out of both roots
        {"/../workspaces", 0, "/workspaces/game"},
        {"/nowhere", 0, "/workspaces/game"},
        {"a.prj", 0, "/workspaces/game"}, // a file
        {"/", 1, "/"},
        {"..", 0, "/"},
    };
    testing::internal::CaptureStderr();
    char cwd[64];
    for (const step &s : steps) {
        EXPECT_EQ(s.changed, DVDChangeDir(s.name)) << s.name;
        // The directory is read back after refusals as well, which shows that a failed change does
        // not move it part of the way.
        ASSERT_EQ(1, DVDGetCurrentDir(cwd, sizeof cwd));
        EXPECT_STREQ(s.after, cwd) << "after " << s.name;
    }
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, said.find("\"../../..\" leads out"));
}

// Files of the user folder named from a changed current directory: written, read,
// listed and deleted where the name leads, never outside the user folder.
TEST_F(SdkDvd, UserFileNamesStartAtTheCurrentDirectory)
{
    platform.addDiscFile("levels/one.lvl", std::string("1"));
    ASSERT_EQ(1, sdk_createuserdirectory("workspaces"));
    ASSERT_EQ(1, DVDChangeDir("workspaces"));
    // Relative to /workspaces, so the folder lands in workspaces/game; the check below that no
    // "game" appeared at the top of the user folder catches a name taken from the root.
    ASSERT_EQ(1, sdk_createuserdirectory("game")) << "made in the current directory";
    ASSERT_EQ(1, sdk_createuserdirectory("game/sub"));
    ASSERT_TRUE(fs::is_directory(platform.userFile("workspaces/game/sub")));
    ASSERT_FALSE(fs::exists(platform.userFile("game")));
    ASSERT_EQ(1, DVDChangeDir("/"));

    struct row {
        const char *dir;   // made current from the root
        const char *name;  // the file written, read and deleted from there
        const char *lands; // where it is in the user folder, nullptr when refused
    };
    // The refused rows fail for different reasons: too many "..", a ".." above the root, a folder
    // that does not exist, and a current directory that only the disc has. "/e.txt" works from
    // that same directory because a leading slash starts at the top of the user folder.
    const row rows[] = {
        {"workspaces/game", "a.prj", "workspaces/game/a.prj"},
        {"/Workspaces/GAME", "sub/b.cfg", "workspaces/game/sub/b.cfg"},
        {"workspaces/game/sub", "../c.txt", "workspaces/game/c.txt"},
        {"workspaces/game", "/d.txt", "d.txt"},
        {"levels", "/e.txt", "e.txt"},
        {"workspaces/game", "../../../x.txt", nullptr},
        {"workspaces/game", "/../x.txt", nullptr},
        {"workspaces/game", "nofolder/x.txt", nullptr},
        {"levels", "x.txt", nullptr}, // a folder of the disc only: nothing to write into
    };
    testing::internal::CaptureStderr();
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.dir) + " + " + r.name);
        // The rows name their folders from the root, so each has to start there; otherwise
        // "workspaces/game" would be looked up inside the last row's folder.
        ASSERT_EQ(1, DVDChangeDir("/"));
        ASSERT_EQ(1, DVDChangeDir(r.dir));
        // Opened with 0 for new content; the second open below passes 1 to keep what the file
        // holds.
        int32_t fd = sdk_openuserfile(r.name, 0);
        if (!r.lands) {
            EXPECT_EQ(-1, fd);
            continue;
        }
        ASSERT_GE(fd, 0);
        ASSERT_EQ(4, write(fd, "data", 4));
        // Closing with 1 puts the written file in place under its name, so its size can be checked
        // only after this.
        ASSERT_EQ(0, sdk_closeuserfile(fd, 1));
        EXPECT_EQ(4u, fs::file_size(platform.userFile(r.lands)));
        int in = sdk_openuserread(r.name);
        EXPECT_GE(in, 0) << "read back by the same name";
        if (in >= 0)
            close(in);
        // kept content on a rewrite of the same name
        fd = sdk_openuserfile(r.name, 1);
        // Nothing is written this time, so the 4 bytes found afterwards can only be the content
        // kept from the first write.
        ASSERT_GE(fd, 0);
        ASSERT_EQ(0, sdk_closeuserfile(fd, 1));
        EXPECT_EQ(4u, fs::file_size(platform.userFile(r.lands)));
        // Deletes through the same name and directory; this also leaves the user folder without
        // the file, so that the checks after the loop see only what refused names might have left.
        EXPECT_EQ(0, sdk_deleteuserfile(r.name));
        EXPECT_FALSE(fs::exists(platform.userFile(r.lands)));
    }
    testing::internal::GetCapturedStderr();
    // nothing was made outside the user folder nor at a name that was refused
    EXPECT_FALSE(fs::exists(fs::path(platform.user()).parent_path() / "x.txt"));
    // These are the places where a refused x.txt would have landed had its ".." steps been dropped
    // or cut short.
    for (const char *left : {"x.txt", "workspaces/game/x.txt", "workspaces/x.txt"})
        EXPECT_FALSE(fs::exists(platform.userFile(left))) << left;
}

// A listing covers both roots: the disc's entries and the user folder's, a name in
// both once, without the private copies of files being written.
TEST_F(SdkDvd, DirectoriesListTheDiscAndTheUserFolderTogether)
{
    platform.addDiscFile("levels/one.lvl", std::string("1"));
    platform.addDiscFile("levels/two.lvl", std::string("2"));
    platform.addDiscFile("readme.txt", std::string("r"));
    // The same name as a file on the disc; the listing must show it once, not once for each root.
    zotest::writeFile(platform.userFile("levels/two.lvl"), std::string("22"));
    zotest::writeFile(platform.userFile("levels/three.lvl"), std::string("3"));
    zotest::writeFile(platform.userFile("workspaces/game/game.prj"), std::string("p"));
    // A link in the user folder that leads out of it; the listing of workspaces has to leave it
    // out.
    fs::create_symlink("/etc", platform.userFile("workspaces/out"));
    // Reads a folder to its end and closes it. A folder that cannot be opened gives an empty list,
    // the same as one without entries, so the last two checks rest on that.
    auto list = [](const char *name) {
        std::vector<std::pair<std::string, int>> seen;
        DVDDir dir{};
        if (!DVDOpenDir(name, &dir))
            return seen;
        DVDDirEntry e;
        while (DVDReadDir(&dir, &e))
            seen.push_back({e.name, e.isdir});
        DVDCloseDir(&dir);
        return seen;
    };
    using listing = std::vector<std::pair<std::string, int>>;
    // "levels" exists in both roots and appears once; "readme.txt" comes from the disc alone and
    // "workspaces" from the user folder alone, sorted together as one folder.
    EXPECT_EQ((listing{{"levels", 1}, {"readme.txt", 0}, {"workspaces", 1}}), list(""));
    EXPECT_EQ((listing{{"one.lvl", 0}, {"three.lvl", 0}, {"two.lvl", 0}}), list("levels"));
    ASSERT_EQ(1, DVDChangeDir("workspaces"));
    EXPECT_EQ((listing{{"game", 1}}), list("")) << "a link out is not listed";
    ASSERT_EQ(1, DVDChangeDir("game"));
    int32_t fd = sdk_openuserfile("new.cfg", 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ((listing{{"game.prj", 0}}), list("")) << "a file being written is not there yet";
    // Until this close new.cfg is missing from the list; afterwards it appears, so a listing never
    // offers a half-written file.
    ASSERT_EQ(0, sdk_closeuserfile(fd, 1));
    EXPECT_EQ((listing{{"game.prj", 0}, {"new.cfg", 0}}), list(""));
    // The leading slash lists from the common root although the current directory is
    // /workspaces/game.
    EXPECT_EQ((listing{{"one.lvl", 0}, {"three.lvl", 0}, {"two.lvl", 0}}), list("/levels"));
    testing::internal::CaptureStderr();
    // Three steps up from /workspaces/game would leave both roots, so the folder does not open and
    // nothing is listed.
    EXPECT_EQ(listing{}, list("../../.."));
    EXPECT_EQ(listing{}, list("nowhere"));
    testing::internal::GetCapturedStderr();
}
