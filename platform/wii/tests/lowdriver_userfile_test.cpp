// Files the program writes into the user folder: deleted by name, read back by name
// before the disc's, and replaced only when a write-mode handle closes whole, so a
// crash or a failed write leaves the old file; also through the engine's file layer.
#include "platform/wii/tests/lowdriver_fixture.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/zo_file.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_mem.h"
#include "tests/support/zo_testdriver.h"

namespace fs = std::filesystem;
using zotest::bytes;

namespace
{

class LowDriverUserFile : public LowDriverTest
{
protected:
    // The driver is installed but not started, since the file calls in these tests do not need the
    // start.
    void SetUp() override { install(); }

    // Seeks to the end (origin 2) to learn the length, then goes back to 0 and reads everything.
    // The handle stays open and belongs to the caller, but its position has moved to the end. A
    // failed seek counts as length 0 and gives an empty string.
    std::string contents(void *f)
    {
        int32_t length = zo_lowdriver_fileseek(f, 0, 2) == 0 ? zo_lowdriver_filetell(f) : 0;
        zo_lowdriver_fileseek(f, 0, 0);
        std::string s(size_t(length), '\0');
        EXPECT_EQ(length, zo_lowdriver_fileread(f, &s[0], length));
        return s;
    }
    // Whole file by name through the low driver, "" (and *found false) when none opens.
    std::string read(const char *name, bool *found = nullptr)
    {
        // Mode 1 opens for reading. An empty file and a missing one both give "", so a caller who
        // must tell them apart passes found.
        int32_t length;
        void *f = zo_lowdriver_fileopen(name, 1, &length);
        if (found)
            *found = f != nullptr;
        if (!f)
            return "";
        std::string s = contents(f);
        zo_lowdriver_fileclose(f);
        return s;
    }
    // Opens in mode 0, which keeps the contents of an existing user file, so a text shorter than
    // the old one would leave the old tail behind. The ASSERT macros leave only this helper, not
    // the test that called it.
    void write(const char *name, const std::string &text)
    {
        int32_t length;
        void *f = zo_lowdriver_fileopen(name, 0, &length);
        ASSERT_NE(nullptr, f);
        ASSERT_EQ(int32_t(text.size()),
                  zo_lowdriver_filewrite(f, text.data(), int32_t(text.size())));
        ASSERT_EQ(0, zo_lowdriver_fileclose(f));
    }
    // Reads straight from the host's file system, past the driver, to see what is really stored
    // while a handle may still be open.
    std::string host(const std::string &path)
    {
        bytes b = zotest::readFile(path);
        return std::string(b.begin(), b.end());
    }
    // Names in the user folder other than the given file: copies left by writes.
    int others(const std::string &file)
    {
        int n = 0;
        // Looks at the top level of the user folder only; a subfolder there would be counted as
        // one entry.
        for (auto &e : fs::directory_iterator(platform.user()))
            n += e.path().filename() != file;
        return n;
    }
};

} // namespace

TEST_F(LowDriverUserFile, KillDeletesUserFilesAndLeavesTheDisc)
{
    platform.addDiscFile("data.txt", std::string("disc"));
    write("notes.txt", "mine");
    // The name matches without regard to case: the file was written as notes.txt.
    EXPECT_EQ(0, zo_lowdriver_filekill("NOTES.TXT"));
    EXPECT_FALSE(zotest::fileExists(platform.userFile("notes.txt")));
    EXPECT_EQ(-1, zo_lowdriver_filekill("notes.txt")) << "nothing left to delete";
    EXPECT_EQ(-1, zo_lowdriver_filekill("data.txt")) << "the disc is read-only";
    EXPECT_TRUE(zotest::fileExists(platform.discFile("data.txt")));
    // The file is placed beside the user folder, exactly where "../outside.txt" would lead, so its
    // survival proves the refusal.
    zotest::writeFile(fs::path(platform.user()).parent_path().string() + "/outside.txt", "x");
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, zo_lowdriver_filekill("../outside.txt"));
    // The two calls signal failure differently: filekill answers -1, createdirectory answers 0 and
    // gives 1 for success.
    EXPECT_EQ(0, zo_lowdriver_createdirectory("../x")) << "nor may a folder be made there";
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(
        zotest::fileExists(fs::path(platform.user()).parent_path().string() + "/outside.txt"));
}

TEST_F(LowDriverUserFile, ReadsFindWhatTheProgramWroteBeforeTheDisc)
{
    platform.addDiscFile("config/game.cfg", std::string("from the disc"));
    // The disc already has a config folder, yet the answer is 1, because the folder is made in the
    // user folder.
    ASSERT_EQ(1, zo_lowdriver_createdirectory("config"));
    bool found = false;
    EXPECT_EQ("from the disc", read("config/game.cfg", &found));
    // The result is exactly "written", 7 bytes, and not a mix with the 13 of the disc's file: a
    // new user file starts empty even when the disc has one of that name.
    write("config/game.cfg", "written");
    EXPECT_EQ("written", read("Config/Game.cfg"));
    write("config/new.cfg", "only here");
    EXPECT_EQ("only here", read("config/new.cfg", &found));
    ASSERT_EQ(0, zo_lowdriver_filekill("config/game.cfg"));
    EXPECT_EQ("from the disc", read("config/game.cfg")) << "the disc shows through again";

    // a read-only handle on a user file writes nothing
    int32_t length;
    void *f = zo_lowdriver_fileopen("config/new.cfg", 1, &length);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(9, length);
    // The refused write answers 0 bytes, and the host's copy is checked after the close to show
    // that nothing arrived later.
    EXPECT_EQ(0, zo_lowdriver_filewrite(f, "x", 1));
    zo_lowdriver_fileclose(f);
    EXPECT_EQ("only here", host(platform.userFile("config/new.cfg")));
    // The disc has no file of this name to show through, so after the delete the open itself must
    // fail.
    zo_lowdriver_filekill("config/new.cfg");
    read("config/new.cfg", &found);
    EXPECT_FALSE(found);
}

// A folder made in the user folder can be made current: short names then write, read,
// list and delete the files in it, and the disc's folder of the same name shows through.
TEST_F(LowDriverUserFile, AUserFolderMadeCurrentHoldsItsShortNames)
{
    platform.addDiscFile("work/disc.txt", std::string("disc"));
    ASSERT_EQ(1, zo_lowdriver_createdirectory("projects"));
    // Names are resolved against the current folder, so the "game" created next ends up as
    // projects/game.
    ASSERT_EQ(1, zo_lowdriver_setcurrentdirectory("projects"));
    ASSERT_EQ(1, zo_lowdriver_createdirectory("game"));
    ASSERT_EQ(1, zo_lowdriver_setcurrentdirectory("game"));
    write("game.prj", "project");
    EXPECT_EQ("project", read("game.prj"));
    EXPECT_EQ("project", host(platform.userFile("projects/game/game.prj")));
    EXPECT_FALSE(fs::exists(platform.userFile("game.prj"))) << "nothing at the root";
    char name[512];
    zo_lowdriver_getfirstfile(name);
    EXPECT_STREQ("game.prj", name);
    // An empty name marks the end of the listing, which is then closed with closegetfile.
    zo_lowdriver_getnextfile(name);
    EXPECT_STREQ("", name);
    zo_lowdriver_closegetfile();
    EXPECT_EQ(0, zo_lowdriver_filekill("game.prj"));
    EXPECT_FALSE(fs::exists(platform.userFile("projects/game/game.prj")));

    // a folder on both: the disc's files read, the written ones land in the user folder
    ASSERT_EQ(1, zo_lowdriver_setrootdirectory());
    // The return to the root comes first, or the new folder would land in projects/game. From here
    // on work exists on both sides and acts as one folder.
    ASSERT_EQ(1, zo_lowdriver_createdirectory("work"));
    ASSERT_EQ(1, zo_lowdriver_setcurrentdirectory("work"));
    write("notes.txt", "notes");
    EXPECT_EQ("disc", read("disc.txt"));
    EXPECT_EQ("notes", host(platform.userFile("work/notes.txt")));
    std::vector<std::string> files;
    // The listing joins the two sides: disc.txt is only on the disc and notes.txt only in the user
    // folder.
    for (zo_lowdriver_getfirstfile(name); name[0]; zo_lowdriver_getnextfile(name))
        files.push_back(name);
    zo_lowdriver_closegetfile();
    EXPECT_EQ((std::vector<std::string>{"disc.txt", "notes.txt"}), files);
    // One step up from work is the root, where the same file is reached by its longer name; a
    // second step up is refused with 0.
    ASSERT_EQ(1, zo_lowdriver_setparentdirectory());
    EXPECT_EQ("notes", read("work/notes.txt"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, zo_lowdriver_setparentdirectory()) << "nothing above the root";
    testing::internal::GetCapturedStderr();
}

TEST_F(LowDriverUserFile, WritesReachTheFileWholeAtTheClose)
{
    zotest::writeFile(platform.userFile("save.dat"), std::string("old contents"));
    int32_t length;
    void *f = zo_lowdriver_fileopen("save.dat", 0, &length);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(12, length) << "opened as it was, not truncated";
    // Writing starts at position 0, so NEW replaces "old" and the rest stays. After the seek to
    // the end, "!!" goes in at 12, which makes 14 bytes.
    EXPECT_EQ(3, zo_lowdriver_filewrite(f, "NEW", 3));
    zo_lowdriver_fileseek(f, 0, 2);
    EXPECT_EQ(2, zo_lowdriver_filewrite(f, "!!", 2));
    EXPECT_EQ("NEW contents!!", contents(f)) << "the handle sees its own writes";
    EXPECT_EQ("old contents", host(platform.userFile("save.dat")))
        << "nothing shows before the close";
    // This opens a second handle on the name while the first is still open, and it must get the
    // stored file, not the pending copy.
    EXPECT_EQ("old contents", read("save.dat")) << "nor to a reader";
    ASSERT_EQ(0, zo_lowdriver_fileclose(f));
    EXPECT_EQ("NEW contents!!", host(platform.userFile("save.dat")));
    EXPECT_EQ(0, others("save.dat")) << "the private copy took the file's place";
}

TEST_F(LowDriverUserFile, AbandonedWritesLeaveTheOldFile)
{
    // Modes 0 and 2 both write through a private copy, so giving up must have the same effect in
    // both.
    for (int32_t mode : {0, 2}) {
        SCOPED_TRACE(mode);
        zotest::writeFile(platform.userFile("save.dat"), std::string("old contents"));
        int32_t length;
        void *f = zo_lowdriver_fileopen("save.dat", mode, &length);
        ASSERT_NE(nullptr, f);
        // All 9 bytes are accepted, so it is the abandoning and not a failed write that discards
        // them. The call also ends the handle, and no close follows; -1 says that the file was not
        // replaced.
        EXPECT_EQ(9, zo_lowdriver_filewrite(f, "all good?", 9));
        EXPECT_EQ(-1, zo_lowdriver_fileabandon(f));
        EXPECT_EQ("old contents", host(platform.userFile("save.dat")));
        EXPECT_EQ(0, others("save.dat")) << "the copy is removed";
    }
    // a file open for reading just closes
    int32_t length;
    void *f = zo_lowdriver_fileopen("save.dat", 1, &length);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0, zo_lowdriver_fileabandon(f));
    EXPECT_EQ("old contents", read("save.dat"));
}

TEST_F(LowDriverUserFile, CrashBeforeTheCloseLeavesTheOldFile)
{
    zotest::writeFile(platform.userFile("save.dat"), std::string("old contents"));
    // The child inherits the installed driver and dies in place of the test process. SIGKILL
    // cannot be caught, so no close, destructor or buffer flush runs after the write.
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        int32_t length;
        void *f = zo_lowdriver_fileopen("save.dat", 0, &length);
        zo_lowdriver_filewrite(f, "half-written new data", 21);
        raise(SIGKILL); // the power goes before the close
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // Makes sure the child really died by the signal, since the old contents would prove nothing
    // if it had ended some other way. A leftover copy is not checked for, as the killed child had
    // no chance to remove it.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ("old contents", host(platform.userFile("save.dat")));
    EXPECT_EQ("old contents", read("save.dat"));
}

TEST_F(LowDriverUserFile, FailedWriteLeavesTheOldFile)
{
    zotest::writeFile(platform.userFile("save.dat"), std::string(100, 'o'));
    // the host refuses to let a file grow past 4096 bytes: the write stops short
    struct rlimit saved;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    // Growing a file past the limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error instead.
    void (*oldhandler)(int) = signal(SIGXFSZ, SIG_IGN);
    int32_t length;
    void *f = zo_lowdriver_fileopen("save.dat", 0, &length);
    ASSERT_NE(nullptr, f);
    struct rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so the old value can be put back without
    // special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    std::string big(10000, 'n');
    int32_t wrote = zo_lowdriver_filewrite(f, big.data(), int32_t(big.size()));
    // The limit covers the whole process, so it is lifted right after the write. The close
    // therefore runs without it and must still answer -1 because of the earlier short write.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldhandler);
    EXPECT_LT(wrote, 10000);
    EXPECT_EQ(-1, zo_lowdriver_fileclose(f)) << "the close says the file was not replaced";
    EXPECT_EQ(std::string(100, 'o'), host(platform.userFile("save.dat")));
    EXPECT_EQ(0, others("save.dat")) << "the failed copy is dropped";
}

TEST(LowDriverUserFileLayer, FileLayerWritesReplaceAndReadBack)
{
    zotest::DriverRun run;
    // a pack file saved over a longer one holds exactly the new bytes
    const bytes longer = zotest::pattern(5000, 1), shorter = zotest::pattern(300, 2);
    // The longer save goes first: 5000 bytes, then 300 over them. The file must end up at 336
    // bytes, the 36 before the data included, with no tail of the first save.
    zo_packfile_save("level.pak", "level", longer.data(), 0, int32_t(longer.size()));
    zo_packfile_save("level.pak", "level", shorter.data(), 0, int32_t(shorter.size()));
    EXPECT_EQ(size_t(36 + 300), zotest::readFile(run.platform().userFile("level.pak")).size());
    char name[512];
    void *data = nullptr;
    int32_t size = 0;
    zo_packfile_load("level.pak", name, &data, &size);
    ASSERT_EQ(300, size) << "read back from the user folder by name";
    EXPECT_EQ(shorter, bytes(static_cast<uint8_t *>(data), static_cast<uint8_t *>(data) + size));
    EXPECT_STREQ("level", name);
    // The load allocates the data and the caller has to free it, here only after the comparison
    // has used it.
    zo_mem_deallocdebug(data, __FILE__, __LINE__);

    zo_file_kill("level.pak");
    EXPECT_FALSE(zotest::fileExists(run.platform().userFile("level.pak")));
    // A missing file has size 0 for the file layer.
    EXPECT_EQ(0, zo_file_getsize("level.pak"));
}
