// Rewrites of host files through private copies: the copies that a process killed
// while writing leaves behind are removed at the next start, and nothing else is
// touched; frame images take the same path and replace a link at their name.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdk/gx.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/vi.h"
#include "tests/support/zo_testplatform.h"

namespace fs = std::filesystem;

namespace
{

bool haslink(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string text(const std::string &path)
{
    zotest::bytes b = zotest::readFile(path);
    return std::string(b.begin(), b.end());
}

// The private copies of a file in its folder.
std::vector<std::string> copiesof(const std::string &folder, const std::string &file)
{
    // Matches by prefix alone: for "save.dat" the ten characters ".save.dat.", whatever follows
    // them.
    std::vector<std::string> names;
    for (auto &e : fs::directory_iterator(folder)) {
        std::string name = e.path().filename().string();
        if (name.compare(0, file.size() + 2, "." + file + ".") == 0)
            names.push_back(name);
    }
    return names;
}

// The stand-in as a new process finds it: settings and state from the start.
void startagain(const zotest::TestPlatform &platform)
{
    // The reset comes first because it also drops the folders and the clock setting, which are
    // then given again.
    sdk_reset();
    sdk_setdiscroot(platform.disc().c_str());
    sdk_setuserroot(platform.user().c_str());
    sdk_setvirtualclock(1);
}

} // namespace

TEST(SdkUserFiles, CopiesOfAProcessKilledWhileWritingGoAtTheNextStart)
{
    zotest::TestPlatform platform;
    const std::string user = platform.user();
    zotest::writeFile(user + "/save.dat", std::string("old contents"));
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        int fd = sdk_openuserfile("save.dat", 1);
        std::string half(40000, 'n');
        if (fd < 0 || write(fd, half.data(), half.size()) != ssize_t(half.size()))
            _exit(1);
        // This signal cannot be caught, so no clean-up of any kind runs in the child.
        raise(SIGKILL); // killed before the close
    }
    int status = 0;
    // Collecting the child matters for more than its status: until then its process number is
    // still in use, and its copy would seem to have a living owner.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const std::string dead = std::to_string(child);
    std::vector<std::string> left = copiesof(user, "save.dat");
    ASSERT_EQ(1u, left.size()) << "the killed writer left its copy";
    // The name ends in six varying characters, which are cut off before the comparison.
    EXPECT_EQ(".save.dat." + dead + ".", left[0].substr(0, left[0].size() - 6));

    // Names beside it: only regular files of the pattern whose owner is gone may go.
    fs::create_directories(user + "/sub/a/b/c/d/e");
    // A folder and, below, a link whose names fit the pattern exactly, so only their file type can
    // save them.
    fs::create_directories(user + "/.dir." + dead + ".Ab12Cd");
    zotest::writeFile(platform.disc() + "/target.txt", std::string("outside"));
    fs::create_symlink(platform.disc() + "/target.txt", user + "/.link." + dead + ".Ab12Cd");
    struct Name {
        std::string name;
        // The kept names each break one condition: a running owner, no number, no leading dot,
        // five characters at the end, a number with a leading 0, a "-" in the ending, no file
        // name, or an "x" before the number.
        bool removed;
    } names[] = {
        {"sub/.notes.txt." + dead + ".Ab12Cd", true},
        {"sub/a/b/c/.deep.txt." + dead + ".zz09ZZ", true},
        {".save.dat.1.Ab12Cd", false}, // its owner runs
        {".save.dat." + std::to_string(getpid()) + ".Ab12Cd", false},
        {".save.dat.Ab12Cd", false}, // no owner in the name
        {"save.dat." + dead + ".Ab12Cd", false},
        {".save.dat." + dead + ".Ab12C", false},
        {".save.dat.0" + dead + ".Ab12Cd", false},
        {".save.dat." + dead + ".Ab-2Cd", false},
        {".." + dead + ".Ab12Cd", false},
        {".save.dat.x" + dead + ".Ab12Cd", false},
        {"sub/a/b/c/d/e/.far.txt." + dead + ".Ab12Cd", false}, // below the start's sweep
    };
    for (const Name &n : names)
        zotest::writeFile(user + "/" + n.name, std::string("x"));

    startagain(platform);
    // The missing file is beside the point: the call is there to set off the sweep.
    EXPECT_EQ(-1, sdk_openuserread("nothing.txt")); // the first use of the user folder
    EXPECT_FALSE(zotest::fileExists(user + "/" + left[0])) << "the killed writer's copy is gone";
    EXPECT_EQ("old contents", text(user + "/save.dat"));
    for (const Name &n : names)
        EXPECT_EQ(!n.removed, zotest::fileExists(user + "/" + n.name)) << n.name;
    EXPECT_TRUE(fs::is_directory(user + "/.dir." + dead + ".Ab12Cd"));
    EXPECT_TRUE(haslink(user + "/.link." + dead + ".Ab12Cd"));
    EXPECT_EQ("outside", text(platform.disc() + "/target.txt"));

    // a folder the start did not reach is swept when a file in it is rewritten
    int fd = sdk_openuserfile("sub/a/b/c/d/e/new.txt", 0);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(zotest::fileExists(user + "/sub/a/b/c/d/e/.far.txt." + dead + ".Ab12Cd"));
    // The sweep of the folder must spare the copy just made, whose owner is this running process.
    EXPECT_EQ(1u, copiesof(user + "/sub/a/b/c/d/e", "new.txt").size()) << "its own copy stays";
    ASSERT_EQ(0, sdk_closeuserfile(fd, 1));
    EXPECT_TRUE(copiesof(user + "/sub/a/b/c/d/e", "new.txt").empty());
}

TEST(SdkUserFiles, FrameImagesReplaceALinkAtTheirNameWithoutFollowingIt)
{
    zotest::TestPlatform platform;
    const std::string frames = platform.user() + "/frames";
    const std::string victim = platform.disc() + "/victim.txt";
    fs::create_directories(frames);
    // All four links lead to this file, so a write through any of them would change its text.
    zotest::writeFile(victim, std::string("keep me"));
    // links at the image's name, and at names a careless writer would use beside it
    for (const char *name :
         {"frame_000001.png", "frame_000001.png.tmp", "shot.png", "shot.png.tmp"})
        fs::create_symlink(victim, frames + "/" + name);

    static constexpr int W = 640, H = 528;
    // Two bytes for each pixel of the display copy.
    std::vector<uint8_t> fb(size_t(W) * H * 2);
    GXInit(nullptr, 0);
    VIConfigure(&GXPal528IntDf);
    GXSetDispCopySrc(0, 0, W, H);
    GXSetDispCopyDst(W, H);
    // The poke has to come before the copy, which carries the picture into fb; the images are made
    // from there.
    GXPokeARGB(3, 4, 0xFFFFFFFF);
    GXCopyDisp(fb.data(), GX_TRUE);
    sdk_setframeoutput(frames.c_str());
    VISetNextFrameBuffer(fb.data());
    VIFlush();
    ASSERT_EQ(0, sdk_saveframe((frames + "/shot.png").c_str()));

    EXPECT_EQ("keep me", text(victim)) << "no link was followed";
    for (const char *name : {"frame_000001.png", "shot.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(haslink(frames + "/" + name)) << "the link itself was replaced";
        uint32_t w = 0, h = 0;
        zotest::bytes rgb;
        std::string error;
        ASSERT_TRUE(zotest::readPng(frames + "/" + name, &w, &h, &rgb, &error)) << error;
        EXPECT_EQ(uint32_t(W), w);
        // The first of the three bytes of the poked pixel, x 3 and y 4: (4 * 640 + 3) * 3 = 7689.
        EXPECT_EQ(248, rgb[(size_t(4) * W + 3) * 3]);
    }
    EXPECT_TRUE(copiesof(frames, "frame_000001.png").empty());
    EXPECT_TRUE(copiesof(frames, "shot.png").empty());
}

TEST(SdkUserFiles, AProgramsOwnFolderIsReadInsideItOnly)
{
    zotest::TestPlatform platform;
    const std::string folder = platform.user() + "/share/inner";
    zotest::writeFile(folder + "/Lib/Header.vuh", std::string("inside"));
    zotest::writeFile(platform.user() + "/share/secret.vuh", std::string("outside"));
    // One link leads out of the folder and the next stays within it: what counts is where a link
    // ends, not that it is one.
    fs::create_symlink(platform.user() + "/share/secret.vuh", folder + "/out.vuh");
    fs::create_symlink(folder + "/Lib/Header.vuh", folder + "/in.vuh");
    struct {
        const char *name;
        // Names are matched without regard to letter case, and ".." is allowed as long as the path
        // stays inside. A folder or an empty name is refused like a missing file.
        const char *text; // null: refused or missing
    } cases[] = {
        {"Lib/Header.vuh", "inside"}, {"lib/HEADER.VUH", "inside"},
        {"in.vuh", "inside"},         {"./Lib/../Lib/Header.vuh", "inside"},
        {"../secret.vuh", nullptr},   {"Lib/../../secret.vuh", nullptr},
        {"out.vuh", nullptr},         {"Lib", nullptr},
        {"missing.vuh", nullptr},     {"", nullptr},
    };
    for (const auto &c : cases) {
        int fd = sdk_openfolderread(folder.c_str(), c.name);
        if (!c.text) {
            EXPECT_EQ(-1, fd) << c.name;
            // Closes a file that was opened against expectation, so a failing case does not leak
            // it into the next.
            if (fd >= 0)
                close(fd);
            continue;
        }
        ASSERT_GE(fd, 0) << c.name;
        // Zeroed and read one byte short of its size, so the text always ends in a null for the
        // comparison.
        char buffer[16] = {};
        EXPECT_EQ(ssize_t(strlen(c.text)), read(fd, buffer, sizeof buffer - 1)) << c.name;
        EXPECT_STREQ(c.text, buffer) << c.name;
        close(fd);
    }
    // An empty folder name must not fall back to some other folder, such as the current one.
    EXPECT_EQ(-1, sdk_openfolderread("", "Lib/Header.vuh"));
    EXPECT_EQ(-1, sdk_openfolderread((folder + "/none").c_str(), "Lib/Header.vuh"));
}
