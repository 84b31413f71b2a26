// Whole-file rewrites: a replacing open gives exactly the new bytes, never shows a
// half-written file, and does not delete the old file first.
#include "engine/files/tests/file_fixture.h"

#include "engine/files/zo_filechunckfile.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "platform/wii/zo_lowdriver.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>

using zotest::bytes;

namespace
{

int32_t g_kills;
// Answers 0 and deletes nothing, so a deletion by the code under test is only counted.
int32_t countkill()
{
    g_kills++;
    return 0;
}

// A write hook that hands the first g_passed writes to the low driver and then
// refuses the next one: with g_half set it writes half of it and answers that,
// else it answers 0 without writing.
int32_t g_passed;
bool g_half;
int32_t refusingwrite()
{
    void *file = zo_plugin_callbackgetvoidparameter(0);
    const void *data = zo_plugin_callbackgetvoidparameter(1);
    int32_t n = zo_plugin_callbackgetintparameter(2);
    // The count drops on refused writes too. Started at 0, it is -1 after the first refusal, and
    // the tests read a negative value as proof that the fault happened. Later writes are refused
    // as well until it is set again.
    if (g_passed-- > 0)
        return zo_lowdriver_filewrite(file, data, n);
    return g_half ? zo_lowdriver_filewrite(file, data, n / 2) : 0;
}

// A saved object: nested chunks holding count numbers, one write each.
int32_t savechunks(void *element, int32_t h)
{
    int32_t count = *(const int32_t *)element;
    zo_filechunck_openwrite(h, "SCNE");
    zo_filechunck_openwrite(h, "NODE");
    for (int32_t i = 0; i < count; i++)
        zo_filechunck_writeint(h, i * 7 + 1);
    zo_filechunck_close(h);
    // The inner chunk must be closed before the outer one. The answer of the outer close is the
    // saver's result.
    return zo_filechunck_close(h);
}

void writechunks(const void *element, int32_t h)
{
    // The cast is harmless because savechunks only reads the count. Its answer is dropped here, so
    // a failure has to reach the caller through zo_file_error.
    savechunks(const_cast<void *>(element), h);
}

// Saves count numbers through a replaced file by one of the two savers by name;
// answers zo_file_error after the close.
int32_t savebyname(bool chunkfile, const char *name, int32_t count)
{
    // The chunk saver answers its result directly, while the other path leaves it in
    // zo_file_error. Both end up as 0 or -1 for the tests.
    if (chunkfile)
        return zo_filechunck_savefile(name, &count, &savechunks);
    zo_file_savereplace(name, &writechunks, &count);
    return zo_file_error;
}

// Names in the user folder other than the given file: copies a write left behind.
int32_t others(const zotest::TestPlatform &platform, const std::string &file)
{
    int32_t n = 0;
    for (auto &e : std::filesystem::directory_iterator(platform.user()))
        n += e.path().filename() != file;
    return n;
}

// A read hook that hands reads to the low driver and, at read number g_shrinkat,
// first cuts the host file g_shrinkfile to g_shrinkto bytes: a source that shrinks
// while it is copied.
int32_t g_reads, g_shrinkat, g_shrinkto;
std::string g_shrinkfile;
int32_t shrinkingread()
{
    void *file = zo_plugin_callbackgetvoidparameter(0);
    void *buffer = zo_plugin_callbackgetvoidparameter(1);
    int32_t n = zo_plugin_callbackgetintparameter(2);
    // The number is compared before it is raised, so g_shrinkat 0 cuts the file ahead of the first
    // read and 1 ahead of the second. An empty g_shrinkfile turns the cut off.
    if (g_reads++ == g_shrinkat && !g_shrinkfile.empty())
        std::filesystem::resize_file(g_shrinkfile, (uintmax_t)g_shrinkto);
    return zo_lowdriver_fileread(file, buffer, n);
}

// Names in the user folder other than the expected ones.
int32_t strays(const zotest::TestPlatform &platform, std::initializer_list<std::string> expected)
{
    int32_t n = 0;
    for (auto &e : std::filesystem::directory_iterator(platform.user())) {
        std::string name = e.path().filename().string();
        // Adds one for a name missing from the list. Unlike others, this allows for a source and a
        // destination side by side.
        n += std::find(expected.begin(), expected.end(), name) == expected.end();
    }
    return n;
}

// The whole-file operations by name on "src.bin", each with its destination and what
// the destination holds after a complete run.
enum class ByName { copy, append, middle, backup };
// The section ends at 141000, inside the 150000 source bytes the tests use, so a complete source
// always contains it.
const int32_t k_middleoffset = 1000, k_middlelength = 140000;

const char *destinationof(ByName op)
{
    // A backup chooses its own destination by adding ".bak" to the source name, so the tests have
    // to look there.
    return op == ByName::backup ? "src.bin.bak" : "dst.bin";
}

void runbyname(ByName op)
{
    switch (op) {
    case ByName::copy:
        zo_file_copy("src.bin", "dst.bin");
        break;
    case ByName::append:
        zo_file_append("src.bin", "dst.bin");
        break;
    case ByName::middle:
        zo_file_middle("src.bin", "dst.bin", k_middleoffset, k_middlelength);
        break;
    case ByName::backup:
        zo_file_backup("src.bin");
        break;
    }
}

// Only an append depends on the old contents, which come first. A copy and a backup both give the
// source unchanged.
bytes completed(ByName op, const bytes &source, const bytes &old)
{
    switch (op) {
    case ByName::append: {
        bytes b = old;
        b.insert(b.end(), source.begin(), source.end());
        return b;
    }
    case ByName::middle:
        return bytes(source.begin() + k_middleoffset,
                     source.begin() + k_middleoffset + k_middlelength);
    default:
        return source;
    }
}

void writeAll(const char *name, const bytes &data)
{
    int32_t h;
    zo_file_openreplace(name, &h);
    // A failed assertion returns from this helper only, and the calling test runs on.
    ASSERT_GE(h, 0);
    EXPECT_EQ(zo_file_write(h, data.data(), (int32_t)data.size()), (int32_t)data.size());
    zo_file_close(h);
}

} // namespace

TEST_F(FileTest, ReplacingAUserFileLeavesExactlyTheNewBytes)
{
    writeAll("long.bin", zotest::pattern(5000, 1));
    EXPECT_EQ(readAll("long.bin"), zotest::pattern(5000, 1));
    // Three bytes over 5000: a tail of the old contents would show at once.
    writeAll("long.bin", bytes{1, 2, 3});
    EXPECT_EQ(readAll("long.bin"), (bytes{1, 2, 3}));
    // Reads the host file directly, so the result does not rest on the file layer checking itself.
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
    // The close is the step that puts the new contents in place of the old.
    zo_file_close(h);
    EXPECT_EQ(zotest::readFile(platform.userFile("keep.bin")), (bytes{'n', 'e', 'w'}));
}

TEST_F(FileTest, WholeFileWritersDoNotDeleteFirst)
{
    g_kills = 0;
    hook("zo_driver_filekillcb", (zo_tfunction)&countkill);
    const char text[] = "a pack over a longer pack";
    zo_packfile_save("p.pak", "long", zotest::pattern(400, 3).data(), 0, 400);
    // The shorter pack goes over the longer one, so leftovers of the first would change the file
    // size checked below.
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
    // The text takes 26 bytes with its terminator, so the file must have 62. Remains of the first
    // pack, with its 400 data bytes, would make it far longer.
    EXPECT_EQ(zotest::readFile(platform.userFile("q.pak")).size(), 36u + sizeof text);
    // The loaded data belongs to the caller. Without this the fixture's count of used memory
    // blocks would not match at the end.
    zo_mem_deallocdebug(data, __FILE__, __LINE__);
}

TEST_F(FileTest, ReplacingAMemoryFileEmptiesItFirst)
{
    memoryFile("mem.bin", zotest::pattern(100, 5));
    // Two bytes over a hundred: if the file were not emptied, 98 old bytes would follow them.
    writeAll("mem.bin", bytes{4, 5});
    EXPECT_EQ(memoryBytes("mem.bin"), (bytes{4, 5}));
    zo_filememory_uninstall("mem.bin");
}

TEST_F(FileTest, ASaveWithARefusedWriteKeepsTheOldFile)
{
    struct Case {
        const char *what;
        bool chunkfile;
        int32_t passed;
        bool half;
    };
    // The passed counts place the fault: 0 hits the very first write, 9 falls among the forty
    // numbers, and 41 exceeds the count of numbers and so falls near the end.
    const Case cases[] = {
        {"chunk file, first write refused", true, 0, false},
        {"chunk file, write refused midway", true, 9, false},
        {"chunk file, write cut short midway", true, 9, true},
        {"writer, write refused midway", false, 9, false},
        {"writer, late write cut short", false, 41, true},
    };
    const bytes old = zotest::pattern(300, 4);
    hook("zo_driver_filewritecb", (zo_tfunction)&refusingwrite);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Written from the host side, so the refusing hook does not see it and each case starts
        // from the same old file.
        zotest::writeFile(platform.userFile("level.scn"), old);
        g_passed = c.passed;
        g_half = c.half;
        EXPECT_EQ(savebyname(c.chunkfile, "level.scn", 40), -1) << "the close answers failure";
        EXPECT_LT(g_passed, 0) << "the hook refused a write";
        EXPECT_EQ(zotest::readFile(platform.userFile("level.scn")), old);
        EXPECT_EQ(others(platform, "level.scn"), 0) << "the abandoned copy is removed";
    }
}

TEST_F(FileTest, AGoodSaveStillReplacesTheFile)
{
    hook("zo_driver_filewritecb", (zo_tfunction)&refusingwrite);
    for (bool chunkfile : {true, false}) {
        SCOPED_TRACE(chunkfile ? "chunk file" : "writer");
        zotest::writeFile(platform.userFile("level.scn"), zotest::pattern(300, 4));
        // a refused save first: the next one starts afresh
        g_passed = 3;
        g_half = false;
        EXPECT_EQ(savebyname(chunkfile, "level.scn", 40), -1);
        // Far more than a save of five numbers needs, so the hook stays in place but refuses
        // nothing.
        g_passed = 1000;
        EXPECT_EQ(savebyname(chunkfile, "level.scn", 5), 0);
        bytes saved = zotest::readFile(platform.userFile("level.scn"));
        // Two nested headers of 8 bytes, a name and a size each, then five numbers of 4 bytes: 36
        // in all. The sizes count their own header, hence 36 for the outer chunk and 8 + 20 = 28
        // for the inner.
        ASSERT_EQ(saved.size(), 16u + 5 * 4);
        EXPECT_EQ(bytes(saved.begin(), saved.begin() + 4), (bytes{'S', 'C', 'N', 'E'}));
        EXPECT_EQ(zo_sys_getle32(saved.data() + 4), 36u);
        EXPECT_EQ(zo_sys_getle32(saved.data() + 12), 28u);
        // The last number, i = 4, is 4 * 7 + 1 = 29 and sits at byte 32.
        EXPECT_EQ(zo_sys_getle32(saved.data() + 16 + 4 * 4), 29u);
        EXPECT_EQ(others(platform, "level.scn"), 0);
    }
}

TEST_F(FileTest, AWholeFileOperationThatFailsKeepsTheOldDestination)
{
    enum class Fault { writerefused, writecutshort, shrinksfirst, shrinkslater };
    struct Case {
        const char *what;
        Fault fault;
    };
    const Case faults[] = {
        {"first write refused", Fault::writerefused},
        {"second block written half", Fault::writecutshort},
        {"source cut before its first block is read", Fault::shrinksfirst},
        {"source cut after its first block", Fault::shrinkslater},
    };
    const bytes source = zotest::pattern(150000, 21); // two whole blocks and a rest
    const bytes old = zotest::pattern(500, 22);
    for (ByName op : {ByName::copy, ByName::append, ByName::middle, ByName::backup}) {
        const char *destination = destinationof(op);
        for (const Case &c : faults) {
            SCOPED_TRACE(std::string(destination) + ", op " + std::to_string((int)op) + ", " +
                         c.what);
            zotest::writeFile(platform.userFile("src.bin"), source);
            zotest::writeFile(platform.userFile(destination), old);
            // For the half-written block one write passes and the second is cut. The shrinking
            // faults do not use this value, as their hook is on the read side.
            g_passed = c.fault == Fault::writecutshort ? 1 : 0;
            g_half = c.fault == Fault::writecutshort;
            g_reads = 0;
            // Either the source is cut to 20000 bytes before the first read, or to 70000 before
            // the second, so that a later block finds less than the file held at the start.
            g_shrinkat = c.fault == Fault::shrinksfirst ? 0 : 1;
            g_shrinkto = c.fault == Fault::shrinksfirst ? 20000 : 70000;
            g_shrinkfile = platform.userFile("src.bin");
            bool writefault = c.fault == Fault::writerefused || c.fault == Fault::writecutshort;
            // Drops the hook of the round before, so that one fault at a time is active.
            zo_plugin_callbackfree();
            hook(writefault ? "zo_driver_filewritecb" : "zo_driver_filereadcb",
                 writefault ? (zo_tfunction)&refusingwrite : (zo_tfunction)&shrinkingread);
            zo_file_error = 0;
            runbyname(op);
            EXPECT_EQ(zo_file_error, -1) << "the failure is answered";
            if (writefault)
                EXPECT_LT(g_passed, 0) << "the hook refused a write";
            else
                EXPECT_GT(g_reads, g_shrinkat) << "the source was cut";
            EXPECT_EQ(zotest::readFile(platform.userFile(destination)), old);
            EXPECT_EQ(strays(platform, {"src.bin", destination}), 0) << "a copy was left behind";

            // the same operation without a fault completes and answers success
            zo_plugin_callbackfree();
            // A shrinking fault may have cut the source, so it is written whole again. The
            // destination needs no such step: it was just shown to hold the old bytes, which the
            // append then extends.
            zotest::writeFile(platform.userFile("src.bin"), source);
            // Set to failure beforehand, so the 0 below must come from the operation.
            zo_file_error = -1;
            runbyname(op);
            EXPECT_EQ(zo_file_error, 0);
            EXPECT_EQ(zotest::readFile(platform.userFile(destination)), completed(op, source, old));
            EXPECT_EQ(strays(platform, {"src.bin", destination}), 0);
        }
        // The backup round accepts only the source and its ".bak" in the folder, so a remaining
        // "dst.bin" would count as a stray.
        std::filesystem::remove(platform.userFile(destination));
    }
    // Stops the read hook from cutting a file in a later use.
    g_shrinkfile.clear();
}

TEST_F(FileTest, AMemoryFileIsNotTouchedByACopyFromASourceThatShrinks)
{
    const bytes source = zotest::pattern(150000, 23);
    const bytes old = {9, 8, 7};
    for (ByName op : {ByName::copy, ByName::append, ByName::middle}) {
        SCOPED_TRACE((int)op);
        zotest::writeFile(platform.userFile("src.bin"), source);
        memoryFile("dst.bin", old);
        // a memory destination is filled from one read of the whole source
        g_reads = 0;
        g_shrinkat = 0;
        g_shrinkto = 70000;
        g_shrinkfile = platform.userFile("src.bin");
        hook("zo_driver_filereadcb", (zo_tfunction)&shrinkingread);
        zo_file_error = 0;
        runbyname(op);
        EXPECT_EQ(zo_file_error, -1);
        EXPECT_GT(g_reads, 0) << "the source was cut";
        // The destination may change only after the whole source has arrived, so a short read
        // leaves the three old bytes.
        EXPECT_EQ(memoryBytes("dst.bin"), old);
        zo_plugin_callbackfree();

        zotest::writeFile(platform.userFile("src.bin"), source);
        runbyname(op);
        EXPECT_EQ(zo_file_error, 0);
        EXPECT_EQ(memoryBytes("dst.bin"), completed(op, source, old));
        // Two memory files may share a name, so without this the next round would add a second
        // "dst.bin" beside the old one.
        zo_filememory_uninstall("dst.bin");
    }
    g_shrinkfile.clear();
}
