// Tests of the memory files: installing from a file or a buffer, creating and
// filling through a handle, which of two equal names each lookup finds, and
// removal while handles are open.
#include "engine/files/tests/file_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

#include "engine/script/zo_vub.h"
#include "tests/support/zo_testconsole.h"

using zotest::bytes;
using zotest::pattern;

class FileMemory : public FileTest
{
};

TEST_F(FileMemory, DirectInstallKeepsItsOwnCopy)
{
    bytes data = pattern(64, 40);
    bytes caller = data;
    zo_filememory_directinstall("copy", caller.data(), (int32_t)caller.size());
    // Zeroing the caller's buffer after the install tells a copy from a kept pointer: with a
    // pointer, both reads below would return 64 zeros.
    caller.assign(caller.size(), 0);
    EXPECT_EQ(memoryBytes("copy"), data);
    EXPECT_EQ(readAll("COPY"), data);
}

TEST_F(FileMemory, InstallCopiesAFileAndHidesIt)
{
    bytes data = pattern(5000, 41);
    platform.addDiscFile("Scripts/Init.VUX", data);
    zo_filememory_install("scripts/init.vux");
    EXPECT_EQ(memoryBytes("SCRIPTS/INIT.VUX"), data);
    int32_t h;
    // The disc file still exists under this name, so the handle's kind is what shows that open
    // picked the memory copy.
    zo_file_open("scripts/init.vux", &h, 1);
    EXPECT_EQ(ptr_tfileglobal->file[h].kind, ZO_FILE_KINDMEMORY);
    zo_file_close(h);

    zo_filememory_install("missing.bin");
    platform.addDiscFile("empty.bin", bytes{});
    zo_filememory_install("empty.bin");
    EXPECT_EQ(ptr_tfileglobal->nbfilememory, 1) << "missing and empty files make no memory file";
}

TEST_F(FileMemory, InstallRefusesAFileLargerThanMemoryCanHold)
{
    // a sparse disc file of 300 MB, beyond what the memory manager can give
    platform.addDiscFile("huge.bin", bytes{1});
    std::filesystem::resize_file(platform.discFile("huge.bin"), 300000000);
    // The callback stores the number of open files at the moment a line is printed. Starting from
    // -1 lets the later check for 0 also prove that the callback ran.
    int32_t openatmessage = -1;
    zotest::captureConsole([&](const std::string &) { openatmessage = ptr_tfileglobal->nbfile; });
    // Taken before the refused install and compared after it, so a block that is allocated on the
    // way and kept shows up as a difference.
    const int32_t blocks = zo_lowmem_getnbusedblock();
    zo_filememory_install("huge.bin");
    EXPECT_EQ(
        zotest::consoleLines(),
        std::vector<std::string>{"zo_filememory_install() error: [huge.bin] not enough memory!"});
    EXPECT_EQ(openatmessage, 0) << "the file is closed before the refusal is printed";
    EXPECT_EQ(zo_file_error, -1);
    EXPECT_EQ(ptr_tfileglobal->nbfilememory, 0);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), blocks);
}

TEST_F(FileMemory, DirectCreateIsFilledThroughAWriteHandle)
{
    zo_tfilememory *m = zo_filememory_directcreate("made");
    EXPECT_EQ(m->size, 0);
    EXPECT_EQ(m->buffer, nullptr);
    int32_t h;
    zo_file_open("made", &h, 0);
    // The two writes take the contents from nothing to 40 and then to 140 bytes; the second must
    // keep the first 40 and continue behind them.
    bytes part1 = pattern(40, 42), part2 = pattern(100, 43);
    zo_file_write(h, part1.data(), 40);
    zo_file_write(h, part2.data(), 100);
    zo_file_close(h);
    bytes expected = part1;
    expected.insert(expected.end(), part2.begin(), part2.end());
    EXPECT_EQ(memoryBytes("made"), expected);
}

TEST_F(FileMemory, EqualNamesResolveByOperation)
{
    zo_filememory_directinstall("dup", "old", 3);
    zo_filememory_directinstall("DUP", "newer", 5);
    EXPECT_EQ(memoryBytes("dup"), (bytes{'o', 'l', 'd'})) << "getbuffer finds the oldest";
    EXPECT_EQ(readAll("dup").size(), 5u) << "open finds the newest";
    zo_file_kill("dup"); // empties the newest
    EXPECT_EQ(zo_file_getsize("dup"), 3) << "getsize finds the oldest";
    zo_filememory_uninstall("dup"); // removes the oldest
    // Start values that differ from the expected null and 0 prove that getbuffer writes both
    // outputs. By now "old" is uninstalled and DUP has lost its five bytes, but its empty record
    // still counts.
    void *buffer = (void *)1;
    int32_t size = 7;
    zo_filememory_getbuffer("dup", &buffer, &size);
    EXPECT_EQ(buffer, nullptr) << "the emptied newest remains";
    EXPECT_EQ(size, 0);
    EXPECT_EQ(ptr_tfileglobal->nbfilememory, 1);
    zo_filememory_uninstall("dup");
    zo_filememory_getbuffer("nothing", &buffer, &size);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(FileMemory, RemovalWhileAHandleIsOpenKeepsIndexesUntilClosed)
{
    memoryFile("a", {1});
    memoryFile("b", {2});
    memoryFile("c", {3, 3});
    int32_t h;
    zo_file_open("c", &h, 1);
    // a, b and c hold indexes 0, 1 and 2, and h refers to c. Closing the gap now would move c to
    // index 1 under the open handle.
    zo_filememory_uninstall("a");
    EXPECT_EQ(ptr_tfileglobal->nbfilememory, 3) << "a hole keeps the open file's index";
    EXPECT_EQ(zo_filememory_findlast("a"), -1);
    memoryFile("d", {4});
    EXPECT_EQ(readHandle(h, 5), (bytes{3, 3}));
    zo_file_close(h);
    // With h closed, this removal also drops the hole left by a, so c and d remain.
    zo_filememory_uninstall("b");
    EXPECT_EQ(ptr_tfileglobal->nbfilememory, 2) << "holes go once no memory file is open";
    EXPECT_EQ(readAll("d"), (bytes{4}));
}

TEST_F(FileMemory, ScriptGetbufferHandsBackBufferAndSize)
{
    zo_filememory_ginstall(nullptr);
    memoryFile("sb", {5, 6, 7});
    char name[] = "SB";
    // Arguments go into numbered slots between begin and end. Slot 0 holds the name; slots 1 and 2
    // start as null and 0, receive the buffer and its size, and are still readable after the end
    // call.
    zo_vub_pluginargumentbegin();
    zo_plugin_callbacksetvoidparameter(0, name);
    zo_plugin_callbacksetvoidparameter(1, nullptr);
    zo_plugin_callbacksetintparameter(2, 0);
    zo_tplugincallback *entry = zo_plugin_callbackgetnamedfunction("zo_filememory_getbuffer");
    ASSERT_NE(entry, nullptr);
    zo_plugin_callbackrunintfunction(entry);
    zo_vub_pluginargumentend();
    const uint8_t *buffer = (const uint8_t *)zo_plugin_callbackgetvoidparameter(1);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(bytes(buffer, buffer + zo_plugin_callbackgetintparameter(2)), (bytes{5, 6, 7}));
}
