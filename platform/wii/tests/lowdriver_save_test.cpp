// Flash-memory saves of the low driver: file names in the home directory, loads,
// saves that replace the old file only once the new one is whole, the space check,
// failures reported through the state, result and callbacks, simulated errors,
// deleting, and the save banner built from the disc and rewritten only on change.
#include "platform/wii/tests/lowdriver_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "platform/sdk/nand.h"
#include "platform/sdk/sdk.h"

namespace fs = std::filesystem;
using zotest::bytes;

namespace
{

std::string g_calls; // callbacks in the order they ran: 'n' flash error, 'c' clear error
bool g_inputstoppedatcallback;
void nanderror()
{
    g_calls += 'n';
    g_inputstoppedatcallback = ptr_tlowdriverglobal.flags & ZO_LOWDRIVER_INPUTSTOPPED;
}
void clearerror()
{
    g_calls += 'c';
}

class LowDriverSave : public LowDriverTest
{
protected:
    std::string home;
    char16_t title[8] = u"Garden", subtitle[8] = u"Saves";

    void SetUp() override
    {
        start();
        home = platform.userFile("nand");
        g_calls.clear();
        g_inputstoppedatcallback = false;
        zo_lowdriver_extsetvoid(67, reinterpret_cast<void *>(&nanderror));
        zo_lowdriver_extsetvoid(58, reinterpret_cast<void *>(&clearerror));
    }

    int32_t save(const char *name, const bytes &data)
    {
        return zo_lowdriver_memorycardsave(name, const_cast<uint8_t *>(data.data()),
                                           int32_t(data.size()));
    }
    // Loads a save; the answer goes to *answer and the bytes come back.
    bytes load(const char *name, int32_t *answer)
    {
        void *data = reinterpret_cast<void *>(1);
        int32_t size = -1;
        *answer = zo_lowdriver_memorycardload(name, &data, &size);
        if (*answer != 1) {
            EXPECT_EQ(nullptr, data);
            EXPECT_EQ(0, size);
            return {};
        }
        bytes out(static_cast<uint8_t *>(data), static_cast<uint8_t *>(data) + size);
        zo_mem_deallocdebug(data, __FILE__, __LINE__);
        return out;
    }
    int32_t nandstate() { return zo_lowdriver_extgetint(65); }
    int32_t nandresult() { return zo_lowdriver_extgetint(66); }
    ino_t inode(const std::string &path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    // What is left in "/tmp" (an interrupted save leaves its file there).
    std::vector<std::string> scratch()
    {
        std::vector<std::string> names;
        if (fs::exists(home + "/.tmp"))
            for (auto &e : fs::directory_iterator(home + "/.tmp"))
                names.push_back(e.path().filename().string());
        return names;
    }
    void addbannerpictures(int32_t icons)
    {
        platform.addDiscFile("wii/savebanner.raw", zotest::pattern(0x6000 + 100, 1));
        for (int32_t i = 0; i < icons; i++)
            platform.addDiscFile("wii/saveicon" + std::to_string(i) + ".raw",
                                 zotest::pattern(0x1200 + 10, 10 + uint32_t(i)));
    }
    // The banner texts and icon count, set again before each banner request as the
    // application does (a save that checks its space reuses the shared words).
    void bannersettings(int32_t icons)
    {
        zo_lowdriver_extsetvoid(70, title);
        zo_lowdriver_extsetvoid(71, subtitle);
        zo_lowdriver_extsetint(72, icons);
    }
};

} // namespace

TEST_F(LowDriverSave, SavesAreFilesOfTheHomeDirectoryThatLoadBack)
{
    struct Case {
        const char *name, *file;
    } cases[] = {
        {"SLOT0", "SLOT0.sav"}, {"PROFILE_DATA", "PROFILE_.sav"}, {"banner.bin", "banner.bin"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bytes data = zotest::pattern(6480, uint32_t(strlen(c.name)));
        ASSERT_EQ(1, save(c.name, data));
        EXPECT_EQ(0, nandstate());
        EXPECT_EQ(data, zotest::readFile(home + "/" + c.file)) << "exactly the caller's bytes";
        int32_t answer;
        EXPECT_EQ(data, load(c.name, &answer));
        EXPECT_EQ(1, answer);
        EXPECT_EQ(0, nandstate());
    }
    EXPECT_TRUE(scratch().empty()) << "no temporary file left behind";
    EXPECT_EQ("", g_calls) << "no failure was reported";
}

TEST_F(LowDriverSave, AnotherSaveReplacesTheWholeFileByANewOne)
{
    ASSERT_EQ(1, save("GARD", bytes(6480, 0xA1)));
    ino_t first = inode(home + "/GARD.sav");
    ASSERT_EQ(1, save("GARD", bytes(6480, 0xB2)));
    EXPECT_EQ(bytes(6480, 0xB2), zotest::readFile(home + "/GARD.sav"));
    EXPECT_NE(first, inode(home + "/GARD.sav")) << "written beside the old file, then moved";
    ASSERT_EQ(1, save("GARD", bytes(100, 0xC3)));
    EXPECT_EQ(bytes(100, 0xC3), zotest::readFile(home + "/GARD.sav")) << "nothing of the old";
    EXPECT_TRUE(scratch().empty());
}

TEST_F(LowDriverSave, MissingSaveAnswersZeroAndIsReportedAsNotFound)
{
    int32_t answer;
    load("NONE", &answer);
    EXPECT_EQ(0, answer);
    EXPECT_EQ(1, nandstate());
    EXPECT_EQ(NAND_RESULT_NOEXISTS, nandresult());
    EXPECT_EQ("nc", g_calls) << "the flash error callback, then the clear-error callback";
    EXPECT_FALSE(g_inputstoppedatcallback) << "remote reading goes on for a missing file";

    // an empty file is there: it is read as an empty block, not taken for no save
    zotest::writeFile(home + "/EMPTY.sav", bytes{});
    EXPECT_TRUE(load("EMPTY", &answer).empty());
    EXPECT_EQ(1, answer);
    EXPECT_EQ(0, nandstate());
    EXPECT_TRUE(zotest::fileExists(home + "/EMPTY.sav"));
}

// A save cut short leaves its temporary copy in "/tmp"; the next load of that save or
// of the banner removes it, and leaves every other file there alone.
TEST_F(LowDriverSave, ALoadRemovesTheOrphanedTemporaryOfItsOwnFile)
{
    ASSERT_EQ(1, save("GARD", bytes(100, 7)));
    fs::create_directories(home + "/.tmp");
    zotest::writeFile(home + "/.tmp/GARD.sav", bytes(50, 1));
    zotest::writeFile(home + "/.tmp/banner.bin", bytes(60, 2));
    zotest::writeFile(home + "/.tmp/OTHER.sav", bytes(70, 3));
    zotest::writeFile(home + "/GARD.tmp", bytes(80, 4));

    int32_t answer;
    EXPECT_EQ(bytes(100, 7), load("GARD", &answer));
    EXPECT_EQ(1, answer);
    EXPECT_FALSE(zotest::fileExists(home + "/.tmp/GARD.sav"));
    EXPECT_TRUE(zotest::fileExists(home + "/.tmp/banner.bin")) << "another save's copy";
    load("banner.bin", &answer);
    EXPECT_EQ(0, answer) << "no banner yet";
    EXPECT_EQ((std::vector<std::string>{"OTHER.sav"}), scratch());
    EXPECT_EQ(bytes(80, 4), zotest::readFile(home + "/GARD.tmp")) << "outside \"/tmp\"";

    // a missing save clears its temporary as well
    zotest::writeFile(home + "/.tmp/NONE.sav", bytes(5, 5));
    load("NONE", &answer);
    EXPECT_EQ(0, answer);
    EXPECT_EQ((std::vector<std::string>{"OTHER.sav"}), scratch());
}

TEST_F(LowDriverSave, SpaceCheckAsksForTheSaveAndABannerBesideIt)
{
    // a 6480-byte save with 8 icons: (1 + 4) blocks of 16 KiB and 2 inodes; the
    // system's free counts are compared without what the home directory holds
    struct Case {
        int32_t freeblocks, freeinodes, answer, state;
    } cases[] = {{5, 2, 1, 0}, {4, 2, 0, 3}, {5, 1, 0, 4}, {4, 1, 0, 3}};
    for (const Case &c : cases) {
        sdk_setnandlimits(2048, 64, c.freeblocks, c.freeinodes);
        g_calls.clear();
        EXPECT_EQ(c.answer, save("GARD", bytes(6480, 1))) << c.freeblocks << "/" << c.freeinodes;
        EXPECT_EQ(c.state, nandstate());
        EXPECT_EQ(0, nandresult());
        EXPECT_EQ(c.answer ? "" : "nc", g_calls);
    }
    // the banner alone asks for its own size and 1 inode
    sdk_setnandlimits(2048, 64, 3, 1);
    EXPECT_EQ(1, save("banner.bin", bytes(43168, 2)));
    sdk_setnandlimits(2048, 64, 2, 1);
    EXPECT_EQ(0, save("banner.bin", bytes(43168, 3)));

    // the check reuses the shared words: the banner texts are gone after it
    zo_lowdriver_extsetvoid(70, title);
    zo_lowdriver_extsetvoid(71, subtitle);
    sdk_setnandlimits(2048, 64, 16384, 4096);
    ASSERT_EQ(1, save("GARD", bytes(6480, 1)));
    EXPECT_EQ(nullptr, state().wordapointer);
    EXPECT_EQ(nullptr, state().wordbpointer);
    EXPECT_EQ(5 * 16384, state().wordaint);
    EXPECT_EQ(2, state().wordbint);
}

TEST_F(LowDriverSave, SaveThatDoesNotFitLeavesTheOldSaveUntouched)
{
    const bytes old = zotest::pattern(6480, 5);
    ASSERT_EQ(1, save("GARD", old));
    ino_t before = inode(home + "/GARD.sav");
    // the old save's block is counted: room for 4 more blocks is not room for 5
    sdk_setnandlimits(1 + 4, 64, 16384, 4096);
    EXPECT_EQ(0, save("GARD", zotest::pattern(6480, 6)));
    EXPECT_EQ(3, nandstate());
    // the save and the scratch folder take two inodes: two more do not fit in three
    sdk_setnandlimits(2048, 3, 16384, 4096);
    EXPECT_EQ(0, save("GARD", zotest::pattern(6480, 6)));
    EXPECT_EQ(4, nandstate());
    EXPECT_EQ(before, inode(home + "/GARD.sav"));
    int32_t answer;
    EXPECT_EQ(old, load("GARD", &answer));
    EXPECT_EQ(1, answer);
}

TEST_F(LowDriverSave, WriteFailingHalfWayKeepsThePreviousSave)
{
    const bytes old = zotest::pattern(6480, 5);
    ASSERT_EQ(1, save("GARD", old));
    struct Case {
        int32_t result;         // what the failing write answers (0: the short count)
        int32_t expectedresult; // the result word afterwards
        bool inputstopped;      // a damaged flash memory stops the remote reading first
    } cases[] = {{0, 0, false},
                 {NAND_RESULT_ECC_CRIT, NAND_RESULT_ECC_CRIT, false},
                 {NAND_RESULT_CORRUPT, NAND_RESULT_CORRUPT, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        g_calls.clear();
        state().flags &= ~ZO_LOWDRIVER_INPUTSTOPPED;
        sdk_setnandwritefault(3000, c.result);
        EXPECT_EQ(-1, save("GARD", zotest::pattern(6480, 6)));
        EXPECT_EQ(3, nandstate());
        EXPECT_EQ(c.expectedresult, nandresult());
        EXPECT_EQ("nc", g_calls);
        EXPECT_EQ(c.inputstopped, g_inputstoppedatcallback);
        int32_t answer;
        EXPECT_EQ(old, load("GARD", &answer)) << "the previous save still loads";
        EXPECT_EQ(1, answer);
        EXPECT_TRUE(scratch().empty()) << "the half-written copy is removed";
    }
    // an interrupted save's leftover does not stand in the way of the next one
    zotest::writeFile(home + "/.tmp/GARD.sav", bytes(10, 9));
    EXPECT_EQ(1, save("GARD", zotest::pattern(6480, 7)));
    EXPECT_EQ(zotest::pattern(6480, 7), zotest::readFile(home + "/GARD.sav"));
}

TEST_F(LowDriverSave, SimulatedErrorsActOnLoadsSavesAndTheSpaceCheck)
{
    const bytes old = zotest::pattern(6480, 5);
    ASSERT_EQ(1, save("GARD", old));
    struct Failure {
        int32_t code, result;
    } failures[] = {{10, NAND_RESULT_CORRUPT},
                    {11, NAND_RESULT_UNKNOWN},
                    {12, NAND_RESULT_AUTHENTICATION},
                    {13, NAND_RESULT_ECC_CRIT},
                    {18, NAND_RESULT_ALLOC_FAILED}};
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.code);
        zo_lowdriver_extsetint(86, f.code);
        int32_t answer;
        load("GARD", &answer);
        EXPECT_EQ(-1, answer);
        EXPECT_EQ(2, nandstate());
        EXPECT_EQ(f.result, nandresult());
        EXPECT_EQ(-1, save("GARD", bytes(6480, 0)));
        EXPECT_EQ(f.result, nandresult());
    }
    zo_lowdriver_extsetint(86, 17);
    int32_t answer;
    load("GARD", &answer);
    EXPECT_EQ(0, answer) << "as if missing";
    zo_lowdriver_extsetint(86, 19);
    EXPECT_EQ(bytes(4, 0), load("GARD", &answer)) << "a damaged save of 4 zero bytes";
    EXPECT_EQ(1, answer);
    struct Space {
        int32_t code, state;
    } spaces[] = {{14, 3}, {15, 4}, {16, 3}};
    for (const Space &s : spaces) {
        zo_lowdriver_extsetint(86, s.code);
        EXPECT_EQ(0, save("GARD", bytes(6480, 0))) << s.code;
        EXPECT_EQ(s.state, nandstate()) << s.code;
    }
    zo_lowdriver_extsetint(86, 0);
    EXPECT_EQ(old, load("GARD", &answer)) << "no simulated error touched the save";
}

TEST_F(LowDriverSave, SpaceCheckIsReadThroughItsExtensionCode)
{
    sdk_setnandlimits(2048, 64, 10, 3);
    zo_lowdriver_extsetint(69, 10 * 16384);
    zo_lowdriver_extsetint(68, 3);
    EXPECT_EQ(1, zo_lowdriver_extgetint(69));
    zo_lowdriver_extsetint(69, 10 * 16384 + 1); // one byte more takes an eleventh block
    zo_lowdriver_extsetint(68, 3);
    EXPECT_EQ(0, zo_lowdriver_extgetint(69));
    EXPECT_EQ(3, nandstate());
}

TEST_F(LowDriverSave, DeletingASaveThroughItsExtensionCode)
{
    ASSERT_EQ(1, save("GARD", bytes(10, 1)));
    char name[] = "GARD";
    zo_lowdriver_extsetvoid(75, name);
    zo_lowdriver_extrun(75);
    EXPECT_FALSE(zotest::fileExists(home + "/GARD.sav"));
    EXPECT_EQ(0, nandstate());
    zo_lowdriver_extrun(75); // nothing left to delete: quietly nothing
    EXPECT_EQ(0, nandstate());
    EXPECT_EQ("", g_calls);
}

TEST_F(LowDriverSave, NamesLeadingOutOfTheHomeDirectoryAreRefused)
{
    EXPECT_EQ(-1, save("../../ev", bytes(10, 1)));
    EXPECT_EQ(2, nandstate());
    for (auto &e : fs::recursive_directory_iterator(fs::path(platform.user()).parent_path()))
        EXPECT_NE("ev.sav", e.path().filename().string()) << e.path();
}

TEST_F(LowDriverSave, BannerIsBuiltFromTheDiscPicturesAndIcons)
{
    addbannerpictures(8);
    struct Case {
        int32_t icons, kept;
        uint16_t speed;
    } cases[] = {{3, 3, 0x000A}, {1, 1, 0x0000}, {8, 8, 0xAAAA}, {12, 8, 0xAAAA}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.icons);
        zotest::writeFile(home + "/banner.bin", bytes{}); // empty: written anew by code 73
        bannersettings(c.icons);
        zo_lowdriver_extrun(73);
        bytes b = zotest::readFile(home + "/banner.bin");
        ASSERT_EQ(size_t(0x60A0 + c.kept * 0x1200), b.size());
        EXPECT_EQ(0, memcmp(b.data(), "ZBNR", 4));
        EXPECT_EQ(0x10, b[7]);
        EXPECT_EQ(c.speed, uint16_t(b[8] << 8 | b[9]));
        EXPECT_EQ('G', b[0x21]) << "title";
        EXPECT_EQ('S', b[0x61]) << "subtitle";
        bytes picture = zotest::pattern(0x6000 + 100, 1);
        EXPECT_TRUE(std::equal(b.begin() + 0xA0, b.begin() + 0x60A0, picture.begin()));
        for (int32_t i = 0; i < c.kept; i++) {
            bytes icon = zotest::pattern(0x1200 + 10, 10 + uint32_t(i));
            auto at = b.begin() + 0x60A0 + i * 0x1200;
            EXPECT_TRUE(std::equal(at, at + 0x1200, icon.begin())) << "icon " << i;
        }
        EXPECT_TRUE(scratch().empty()) << "\"/tmp/banner.bin\" is not left behind";
    }
}

TEST_F(LowDriverSave, BannerIsWrittenOnceAndNotRewrittenWhileNothingChanged)
{
    addbannerpictures(4);
    bannersettings(4);
    zo_lowdriver_extrun(74);
    EXPECT_FALSE(zotest::fileExists(home + "/banner.bin")) << "the check leaves a missing banner";
    bannersettings(4);
    zo_lowdriver_extrun(73);
    ASSERT_EQ(43168u, zotest::readFile(home + "/banner.bin").size());
    ino_t written = inode(home + "/banner.bin");

    // the next starts: code 73 keeps the banner, code 74 finds it equal
    for (int start = 0; start < 2; start++) {
        bannersettings(4);
        zo_lowdriver_extrun(74);
        bannersettings(4);
        zo_lowdriver_extrun(73);
    }
    EXPECT_EQ(written, inode(home + "/banner.bin")) << "never written again";
    EXPECT_EQ(0, nandstate());

    // a changed picture, a damaged byte or simulated error 20: rewritten
    bytes damaged = zotest::readFile(home + "/banner.bin");
    damaged[0x7000] ^= 1;
    zotest::writeFile(home + "/banner.bin", damaged);
    bannersettings(4);
    zo_lowdriver_extrun(74);
    bytes repaired = zotest::readFile(home + "/banner.bin");
    EXPECT_NE(damaged, repaired);
    written = inode(home + "/banner.bin");
    zo_lowdriver_extsetint(86, 20);
    bannersettings(4);
    zo_lowdriver_extrun(74);
    EXPECT_NE(written, inode(home + "/banner.bin"));
    EXPECT_EQ(repaired, zotest::readFile(home + "/banner.bin"));
    zo_lowdriver_extsetint(86, 0);
    bannersettings(2);
    zo_lowdriver_extrun(74);
    EXPECT_EQ(size_t(0x60A0 + 2 * 0x1200), zotest::readFile(home + "/banner.bin").size());
}

// A file longer than any save is refused before anything is allocated for it, and
// the longest save there is still loads.
TEST_F(LowDriverSave, FileLongerThanAnySaveIsRefusedBeforeAllocating)
{
    const int64_t longest = ZO_DRIVER_SAVEHEADER + zo_crunch_getsize(ZO_DRIVER_SAVEMAXSIZE);
    struct Case {
        int64_t length;
        int32_t answer;
    } cases[] = {{longest + 1, -1}, {0x7FFFFFFF, -1}, {longest, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        g_calls.clear();
        zotest::writeFile(home + "/BIG.sav", bytes{1, 2, 3});
        ASSERT_EQ(0, truncate((home + "/BIG.sav").c_str(), off_t(c.length)));
        int32_t before = zo_lowmem_getmaxused();
        ::testing::internal::CaptureStderr();
        int32_t answer;
        bytes got = load("BIG", &answer);
        std::string console = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.answer, answer);
        if (c.answer == -1) {
            EXPECT_EQ(before, zo_lowmem_getmaxused()) << "nothing allocated for the file";
            EXPECT_EQ(2, nandstate());
            EXPECT_EQ(NAND_RESULT_ALLOC_FAILED, nandresult());
            EXPECT_EQ("nc", g_calls);
            EXPECT_NE(std::string::npos, console.find("BIG.sav] is longer than any save"))
                << console;
        } else {
            ASSERT_EQ(size_t(c.length), got.size());
            EXPECT_EQ(1, got[0]);
            EXPECT_EQ(3, got[2]);
            EXPECT_EQ(0, got.back());
        }
    }
}

// A save whose staging buffer cannot be had answers the error and touches nothing.
TEST_F(LowDriverSave, SaveThatCannotBeStagedLeavesTheOldSave)
{
    const bytes old = zotest::pattern(6480, 5);
    ASSERT_EQ(1, save("GARD", old));
    ino_t before = inode(home + "/GARD.sav");
    sdk_setnandlimits(1 << 20, 64, 1 << 20, 4096);
    g_calls.clear();
    bytes huge(size_t(160) << 20, 0x5A); // more than both arenas hold
    EXPECT_EQ(-1, save("GARD", huge));
    EXPECT_EQ(2, nandstate());
    EXPECT_EQ(NAND_RESULT_ALLOC_FAILED, nandresult());
    EXPECT_EQ("nc", g_calls);
    EXPECT_EQ(before, inode(home + "/GARD.sav"));
    EXPECT_TRUE(scratch().empty());
    int32_t answer;
    EXPECT_EQ(old, load("GARD", &answer));
}
