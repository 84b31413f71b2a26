// Whole-file rewrites: a replacing open gives exactly the new bytes, never shows a
// half-written file, and does not delete the old file first.
#include "engine/files/tests/file_fixture.h"

#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_mem.h"

using zotest::bytes;

namespace
{

int32_t g_kills;
int32_t countkill()
{
    g_kills++;
    return 0;
}

void writeAll(const char *name, const bytes &data)
{
    int32_t h;
    zo_file_openreplace(name, &h);
    ASSERT_GE(h, 0);
    EXPECT_EQ(zo_file_write(h, data.data(), (int32_t)data.size()), (int32_t)data.size());
    zo_file_close(h);
}

} // namespace

TEST_F(FileTest, ReplacingAUserFileLeavesExactlyTheNewBytes)
{
    writeAll("long.bin", zotest::pattern(5000, 1));
    EXPECT_EQ(readAll("long.bin"), zotest::pattern(5000, 1));
    writeAll("long.bin", bytes{1, 2, 3});
    EXPECT_EQ(readAll("long.bin"), (bytes{1, 2, 3}));
    EXPECT_EQ(zotest::readFile(platform.userFile("long.bin")), (bytes{1, 2, 3}));
}

TEST_F(FileTest, TheOldFileStaysUntilTheReplacementIsClosed)
{
    writeAll("keep.bin", bytes{9, 9, 9, 9});
    int32_t h;
    zo_file_openreplace("keep.bin", &h);
    ASSERT_GE(h, 0);
    zo_file_write(h, "new", 3);
    // while the replacement is open, the file on the medium is the old one
    EXPECT_EQ(zotest::readFile(platform.userFile("keep.bin")), (bytes{9, 9, 9, 9}));
    zo_file_close(h);
    EXPECT_EQ(zotest::readFile(platform.userFile("keep.bin")), (bytes{'n', 'e', 'w'}));
}

TEST_F(FileTest, WholeFileWritersDoNotDeleteFirst)
{
    g_kills = 0;
    hook("zo_driver_filekillcb", (zo_tfunction)&countkill);
    const char text[] = "a pack over a longer pack";
    zo_packfile_save("p.pak", "long", zotest::pattern(400, 3).data(), 0, 400);
    zo_packfile_save("p.pak", "short", text, 0, (int32_t)sizeof text);
    zo_file_copy("p.pak", "q.pak");
    EXPECT_EQ(g_kills, 0);
    char name[512];
    void *data = nullptr;
    int32_t size = 0;
    zo_packfile_load("q.pak", name, &data, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, (int32_t)sizeof text);
    EXPECT_STREQ(name, "short");
    EXPECT_EQ(zotest::readFile(platform.userFile("q.pak")).size(), 36u + sizeof text);
    zo_mem_deallocdebug(data, __FILE__, __LINE__);
}

TEST_F(FileTest, ReplacingAMemoryFileEmptiesItFirst)
{
    memoryFile("mem.bin", zotest::pattern(100, 5));
    writeAll("mem.bin", bytes{4, 5});
    EXPECT_EQ(memoryBytes("mem.bin"), (bytes{4, 5}));
    zo_filememory_uninstall("mem.bin");
}
