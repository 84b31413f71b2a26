// Flash memory of the stand-in: the home directory and "/tmp" as host folders with
// names kept inside them, files that read back what was written, moves that replace
// their target whole, the space check against its limits, the banner header and the
// write faults that tests use for power cuts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/sdk/nand.h"
#include "platform/sdk/sdk.h"
#include "tests/support/zo_testplatform.h"

namespace fs = std::filesystem;
using zotest::bytes;

namespace
{

// The tests write, move and delete files through the NAND calls, then check the outcome both
// through those calls and by looking straight into the host folder behind them. SetUp makes the
// home directory current, so plain names such as "a.bin" resolve there, and put and get carry
// whole files in and out. Space limits and write faults are set through sdk_ calls just before the
// NAND call they should affect. The last test leaves the fixture out, because it changes where the
// flash folder itself comes from.
class SdkNand : public ::testing::Test
{
protected:
    zotest::TestPlatform platform;
    std::string home;

    void SetUp() override
    {
        // The host path of the home directory, so tests can look at files without going through
        // NAND.
        home = platform.userFile("nand");
        char dir[NAND_MAX_PATH];
        ASSERT_EQ(NAND_RESULT_OK, NANDGetHomeDir(dir));
        ASSERT_EQ(NAND_RESULT_OK, NANDChangeDir(dir));
    }

    // Writes a whole file through the flash-memory calls.
    void put(const char *path, const bytes &data)
    {
        // An existing file is accepted, so put can also write over one. A failed ASSERT leaves
        // only this helper; the calling test goes on.
        int32_t r = NANDCreate(path, NAND_PERM_OWNER_MASK, 0);
        ASSERT_TRUE(r == NAND_RESULT_OK || r == NAND_RESULT_EXISTS) << r;
        NANDFileInfo f;
        ASSERT_EQ(NAND_RESULT_OK, NANDOpen(path, &f, NAND_ACCESS_RW));
        // With empty data the file is still created, at length 0, which the write fault test
        // starts from.
        if (!data.empty()) {
            ASSERT_EQ(int32_t(data.size()), NANDWrite(&f, data.data(), uint32_t(data.size())));
        }
        ASSERT_EQ(NAND_RESULT_OK, NANDClose(&f));
    }
    // EXPECT is used here because ASSERT needs a function that returns void.
    bytes get(const char *path)
    {
        NANDFileInfo f;
        EXPECT_EQ(NAND_RESULT_OK, NANDOpen(path, &f, NAND_ACCESS_READ));
        uint32_t length = 0;
        EXPECT_EQ(NAND_RESULT_OK, NANDGetLength(&f, &length));
        // The read asks for 64 bytes more than the file holds and must stop at its end: a 3-byte
        // file is asked for 67 and must return 3. The 0xEE filling shows up in the comparison if
        // the read leaves bytes unwritten.
        bytes data(length + 64, 0xEE);
        EXPECT_EQ(int32_t(length), NANDRead(&f, data.data(), uint32_t(data.size())));
        EXPECT_EQ(NAND_RESULT_OK, NANDClose(&f));
        data.resize(length);
        return data;
    }
};

} // namespace

TEST_F(SdkNand, FilesLiveInTheFlashFolderAndReadBackWhatWasWritten)
{
    const bytes data = zotest::pattern(40000, 7);
    put("SLOT0.sav", data);
    EXPECT_EQ(data, zotest::readFile(home + "/SLOT0.sav"));
    EXPECT_EQ(data, get("SLOT0.sav"));
    EXPECT_EQ(data, get("slot0.SAV")) << "letters compared without regard to case";
    char dir[NAND_MAX_PATH];
    NANDGetHomeDir(dir);
    EXPECT_EQ(data, get((std::string(dir) + "/SLOT0.sav").c_str())) << "absolute name";

    // a write-only file cannot be read, a read-only one not written
    NANDFileInfo f;
    uint8_t byte = 0;
    ASSERT_EQ(NAND_RESULT_OK, NANDOpen("SLOT0.sav", &f, NAND_ACCESS_READ));
    EXPECT_EQ(NAND_RESULT_INVALID, NANDWrite(&f, &byte, 1));
    NANDClose(&f);
    ASSERT_EQ(NAND_RESULT_OK, NANDOpen("SLOT0.sav", &f, NAND_ACCESS_WRITE));
    EXPECT_EQ(NAND_RESULT_INVALID, NANDRead(&f, &byte, 1));
    NANDClose(&f);
    EXPECT_EQ(NAND_RESULT_INVALID, NANDClose(&f)) << "closed already";
}

TEST_F(SdkNand, ResultCodesOfMissingExistingAndForeignNames)
{
    put("a.bin", bytes{1, 2, 3});
    NANDFileInfo f;
    // The calls run while the array is being filled, from top to bottom, and their results are
    // compared only afterwards. One f serves all the opens, since each of them has to fail.
    struct Case {
        const char *what;
        int32_t result;
    } cases[] = {
        {"open missing", NANDOpen("none.bin", &f, NAND_ACCESS_READ)},
        {"open bad access", NANDOpen("a.bin", &f, 0)},
        {"create existing", NANDCreate("A.BIN", NAND_PERM_OWNER_MASK, 0)},
        {"create in a missing folder", NANDCreate("sub/x.bin", NAND_PERM_OWNER_MASK, 0)},
        {"delete missing", NANDDelete("none.bin")},
        {"move missing", NANDMove("none.bin", "/tmp")},
        {"move to a missing folder", NANDMove("a.bin", "sub")},
        {"up out of the home directory", NANDCreate("../x.bin", NAND_PERM_OWNER_MASK, 0)},
        {"another title's folder", NANDOpen("/title/00010000/00000001/data/a.bin", &f, 1)},
        {"the flash root", NANDCreate("/x.bin", NAND_PERM_OWNER_MASK, 0)},
        {"deleting the home directory", NANDDelete(".")},
        {"change to a missing folder", NANDChangeDir("sub")},
    };
    // Same order as the cases above. Names that lead outside the home directory give ACCESS, while
    // names inside it that are missing give NOEXISTS.
    const int32_t expected[] = {NAND_RESULT_NOEXISTS, NAND_RESULT_ACCESS,   NAND_RESULT_EXISTS,
                                NAND_RESULT_NOEXISTS, NAND_RESULT_NOEXISTS, NAND_RESULT_NOEXISTS,
                                NAND_RESULT_NOEXISTS, NAND_RESULT_ACCESS,   NAND_RESULT_ACCESS,
                                NAND_RESULT_ACCESS,   NAND_RESULT_ACCESS,   NAND_RESULT_NOEXISTS};
    static_assert(sizeof cases / sizeof cases[0] == sizeof expected / sizeof expected[0], "");
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; i++)
        EXPECT_EQ(expected[i], cases[i].result) << cases[i].what;
    // "../x.bin", followed literally from the home folder on the host, would have landed here.
    EXPECT_FALSE(zotest::fileExists(platform.userFile("x.bin")));
    EXPECT_EQ(bytes({1, 2, 3}), get("a.bin")) << "nothing touched the file";
}

TEST_F(SdkNand, LinksLeadingOutOfTheFlashFolderAreRefused)
{
    zotest::writeFile(platform.userFile("outside.bin"), bytes{9});
    // The link's own name is inside the home directory, so only looking at where it leads can
    // refuse it.
    fs::create_symlink(platform.userFile("outside.bin"), home + "/link.bin");
    NANDFileInfo f;
    EXPECT_EQ(NAND_RESULT_ACCESS, NANDOpen("link.bin", &f, NAND_ACCESS_RW));
    EXPECT_EQ(NAND_RESULT_ACCESS, NANDDelete("link.bin"));
    EXPECT_TRUE(zotest::fileExists(platform.userFile("outside.bin")));
}

TEST_F(SdkNand, MoveReplacesTheTargetWholeAndEmptiesTheSource)
{
    put("GARD.sav", bytes(100, 0x11));
    struct stat before;
    ASSERT_EQ(0, stat((home + "/GARD.sav").c_str(), &before));
    put("/tmp/gard.sav", bytes(50, 0x22)); // another letter case: still the same save
    // The target is a folder, here the current one, and the file keeps its name on the way.
    EXPECT_EQ(NAND_RESULT_OK, NANDMove("/tmp/gard.sav", "."));
    // Exactly 50 bytes: nothing of the longer old save remains behind the new contents.
    EXPECT_EQ(bytes(50, 0x22), get("GARD.sav"));
    EXPECT_EQ(NAND_RESULT_NOEXISTS, NANDDelete("/tmp/gard.sav")) << "the source is gone";
    // Only regular files count, because the home folder also holds ".tmp", the host side of
    // "/tmp".
    int files = 0;
    for (auto &e : fs::directory_iterator(home))
        files += e.is_regular_file();
    EXPECT_EQ(1, files) << "one save, not two differing in case";

    // a directory of that name is not replaced
    ASSERT_EQ(0, mkdir((home + "/.tmp/dir.bin").c_str(), 0755));
    put("dir.bin", bytes{1});
    EXPECT_EQ(NAND_RESULT_EXISTS, NANDMove("dir.bin", "/tmp"));
    EXPECT_EQ(bytes{1}, get("dir.bin"));
    EXPECT_EQ(NAND_RESULT_OK, NANDDelete("/tmp/dir.bin")) << "an empty folder can be deleted";
}

TEST_F(SdkNand, SpaceCheckCountsWhatTheHomeDirectoryHolds)
{
    put("a.sav", bytes(NAND_BLOCK_SIZE + 1, 1)); // 2 blocks, 1 inode
    // Starts at a value no case expects, so a check that never wrote its answer would fail the
    // first case.
    uint32_t answer = 99;
    // limits: home blocks, home inodes, free blocks, free inodes
    struct Case {
        // The home limits count what is already there: 2 blocks held plus 8 asked reach 10 and
        // fit, 9 make 11 and do not; 1 inode plus 4 fits 5, plus 5 does not.
        int32_t limits[4];
        // The free limits are held against the request alone: 4 blocks fit 4 free ones although
        // the home directory already holds 2. Shortages found together are joined as bits.
        uint32_t blocks, inodes, expected;
    } cases[] = {
        {{10, 5, 100, 100}, 8, 4, 0},
        {{10, 5, 100, 100}, 9, 4, NAND_CHECK_HOME_NO_SPACE},
        {{10, 5, 100, 100}, 8, 5, NAND_CHECK_HOME_NO_INODES},
        {{100, 100, 4, 2}, 5, 3, NAND_CHECK_SYS_NO_SPACE | NAND_CHECK_SYS_NO_INODES},
        {{100, 100, 4, 2}, 4, 2, 0},
    };
    for (const Case &c : cases) {
        sdk_setnandlimits(c.limits[0], c.limits[1], c.limits[2], c.limits[3]);
        // A lack of space is no error of the call: the result stays OK and only the answer tells.
        EXPECT_EQ(NAND_RESULT_OK, NANDCheck(c.blocks, c.inodes, &answer));
        EXPECT_EQ(c.expected, answer) << c.blocks << " blocks, " << c.inodes << " inodes";
    }
    // a file in "/tmp" counts too: it takes room until it is moved or deleted
    sdk_setnandlimits(10, 5, 100, 100);
    put("/tmp/b.sav", bytes(1, 1));
    // 2 blocks, 1 more for the single byte in "/tmp" and 8 asked make 11, over the limit of 10.
    // Inodes come to 3 of 5, so only the space bit is set.
    EXPECT_EQ(NAND_RESULT_OK, NANDCheck(8, 1, &answer));
    EXPECT_EQ(uint32_t(NAND_CHECK_HOME_NO_SPACE), answer);
}

TEST_F(SdkNand, BannerHeaderIsFilledTheSameWayEveryTime)
{
    static NANDBanner a, b;
    // Different fillings make a header byte that the call leaves unset differ between the two.
    memset(&a, 0x5A, sizeof a);
    memset(&b, 0xA5, sizeof b);
    const char16_t title[] = u"Zo \u00e9t\u00e9";
    NANDInitBanner(&a, NAND_BANNER_FLAG_ANIM_BOUNCE, title, u"sub");
    NANDInitBanner(&b, NAND_BANNER_FLAG_ANIM_BOUNCE, title, u"sub");
    EXPECT_EQ(0, memcmp(a.header, b.header, NAND_BANNER_HEADER_SIZE)) << "no stray bytes";
    EXPECT_EQ(0x5A, a.bannertexture[0]) << "only the header is filled";
    const uint8_t *h = a.header;
    EXPECT_EQ(0, memcmp(h, "ZBNR", 4));
    EXPECT_EQ(bytes({0, 0, 0, 0x10}), bytes(h + 4, h + 8));
    EXPECT_EQ(bytes({0, 0}), bytes(h + 8, h + 10)) << "icon speed left to the caller";
    // Text is stored as two bytes a unit, high byte first, so the accented letter becomes 0, 0xE9.
    EXPECT_EQ(bytes({0, 'Z', 0, 'o', 0, ' ', 0, 0xE9}), bytes(h + 0x20, h + 0x28));
    EXPECT_EQ(bytes({0, 's', 0, 'u', 0, 'b', 0, 0}), bytes(h + 0x60, h + 0x68));
    // With 8 in place of 4 the same sum gives 61600, the size of the whole struct.
    EXPECT_EQ(0x6000u + 0xA0 + 4 * 0x1200, NANDBannerSize(4));
    EXPECT_EQ(61600u, sizeof(NANDBanner));

    // texts are cut to 31 units; null reads as empty
    std::u16string longtitle(40, u'x');
    NANDInitBanner(&a, 0, longtitle.c_str(), nullptr);
    // Unit 30, the 31st and last kept, has its low byte at 0x5D; unit 31 at 0x5F must be the
    // closing zero. The loop below also proves that the earlier "sub" was wiped.
    EXPECT_EQ('x', a.header[0x20 + 2 * 30 + 1]);
    EXPECT_EQ(0, a.header[0x20 + 2 * 31 + 1]);
    for (int i = 0x60; i < 0xA0; i++)
        EXPECT_EQ(0, a.header[i]) << i;
}

TEST_F(SdkNand, WriteFaultStopsAfterTheGivenBytesOnce)
{
    put("f.bin", bytes{});
    NANDFileInfo f;
    ASSERT_EQ(NAND_RESULT_OK, NANDOpen("f.bin", &f, NAND_ACCESS_RW));
    const bytes data = zotest::pattern(1000, 3);
    sdk_setnandwritefault(300, 0);
    EXPECT_EQ(300, NANDWrite(&f, data.data(), 1000)) << "a short write";
    sdk_setnandwritefault(10, NAND_RESULT_CORRUPT);
    // The error hides that 10 bytes were stored and the position moved on, so the next write
    // continues at 310: 300 + 10 + 690 = 1000.
    EXPECT_EQ(NAND_RESULT_CORRUPT, NANDWrite(&f, data.data() + 300, 700));
    EXPECT_EQ(690, NANDWrite(&f, data.data() + 310, 690)) << "the fault acts once";
    NANDClose(&f);
    EXPECT_EQ(data, get("f.bin"));
}

TEST(SdkNandFolder, FlashFolderComesFromOptionEnvironmentOrUserFolder)
{
    zotest::TestPlatform platform;
    EXPECT_EQ(platform.userFile("nand"), sdk_getnandroot()) << "default: inside the user folder";
    setenv("ZO_NAND", "/env/flash", 1);
    // The environment is taken in again by the reset.
    sdk_reset();
    EXPECT_STREQ("/env/flash", sdk_getnandroot());
    // Must be gone before the second reset below, or it would supply a flash folder where none is
    // wanted.
    unsetenv("ZO_NAND");
    char a0[] = "game", a1[] = "--nand=/option/flash";
    char *argv[] = {a0, a1, nullptr};
    int argc = 2;
    EXPECT_EQ(0, sdk_parseoptions(&argc, argv));
    EXPECT_EQ(1, argc);
    EXPECT_STREQ("/option/flash", sdk_getnandroot());
    sdk_reset();
    // With option, environment and user folder all absent, no place for the flash folder remains.
    sdk_setuserroot("");
    char dir[NAND_MAX_PATH];
    NANDGetHomeDir(dir);
    testing::internal::CaptureStderr();
    EXPECT_EQ(NAND_RESULT_UNKNOWN, NANDChangeDir(dir)) << "no flash folder at all";
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("--nand"));
}
