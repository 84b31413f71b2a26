// Tests of the file layer: opening order, reads through the cache, seeks,
// writes, typed values, whole-file operations, asynchronous reads, the console
// log and the script functions.
#include "engine/files/tests/file_fixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/data/zo_str.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools.h"
#include "engine/winbox/zo_winbox.h"
#include "platform/wii/zo_lowdriver.h"

using zotest::bytes;
using zotest::pattern;

namespace
{

// What the driver was asked to read, in order.
std::vector<int32_t> driverreads;
// Bytes a short-reading driver keeps back from every read.
int32_t withheld = 0;

int32_t countingread()
{
    void *handle = zo_plugin_callbackgetvoidparameter(0);
    void *buffer = zo_plugin_callbackgetvoidparameter(1);
    int32_t bytes = zo_plugin_callbackgetintparameter(2);
    // Logs the size the file layer asked for, before anything is withheld, so the tests see its
    // requests and not the driver's answers.
    driverreads.push_back(bytes);
    int32_t asked = bytes - withheld > 0 ? bytes - withheld : 0;
    return zo_lowdriver_fileread(handle, buffer, asked);
}

// The answer -1 stands for a platform without asynchronous reads, which makes the file layer do
// the reading itself.
int32_t noasync()
{
    return -1;
}

// A platform read that stays pending for this many more polls.
int32_t pendingpolls = 0;
int32_t slowasync()
{
    // Answers 0 while the read is pending and 1 once it is finished. With pendingpolls at 2, two
    // polls answer 0 and the third answers 1.
    return pendingpolls-- > 0 ? 0 : 1;
}

std::vector<std::string> createddirectories;
// Notes the path and creates nothing, so the order of the requests can be compared without
// touching the disc.
int32_t recordcreate()
{
    createddirectories.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    return 0;
}

int32_t shortwrite()
{
    // Claims half of the requested length and writes nothing: a request for 6 bytes is answered
    // with 3.
    return zo_plugin_callbackgetintparameter(2) / 2;
}

// The range must lie inside b, since from and n are not checked.
bytes slice(const bytes &b, size_t from, size_t n)
{
    return bytes(b.begin() + (long)from, b.begin() + (long)(from + n));
}

} // namespace

class FileLayer : public FileTest
{
protected:
    void SetUp() override
    {
        // The base part comes first: it sets the cache size, clears the error word and counts the
        // memory blocks. The logs below are shared by all tests in the program, so each test has
        // to start them empty.
        FileTest::SetUp();
        driverreads.clear();
        withheld = 0;
        createddirectories.clear();
    }
};

// ---------------------------------------------------------------------------
// Opening

TEST_F(FileLayer, EmptyOrMissingNameFailsWithoutRecord)
{
    for (const char *name : {"", "missing.bin"}) {
        // Starts at a value that is neither -1 nor a likely handle, so the test sees that the open
        // wrote its failure there.
        int32_t h = 7;
        zo_file_open(name, &h, 1);
        EXPECT_EQ(h, -1) << name;
        EXPECT_EQ(zo_file_error, -1) << name;
        EXPECT_EQ(ptr_tfileglobal->nbfile, 0) << name;
        EXPECT_EQ(zo_file_getsize(name), 0) << name;
        EXPECT_EQ(zo_file_error, -1) << name;
    }
}

TEST_F(FileLayer, HandlesStayPutAndClosedRecordsGoFromTheEnd)
{
    memoryFile("m", {1, 2, 3});
    int32_t h[3];
    for (int32_t &x : h)
        zo_file_open("m", &x, 1);
    EXPECT_EQ(h[0], 0);
    EXPECT_EQ(h[1], 1);
    EXPECT_EQ(h[2], 2);
    // A handle is the index of its record. Closing the middle one cannot shorten the list, because
    // handle 2 must keep its place, so the count stays at 3.
    zo_file_close(1);
    EXPECT_EQ(ptr_tfileglobal->nbfile, 3);
    // Now the last record goes, and the closed one before it goes as well. The count drops to 1
    // and the next open gets index 1 again.
    zo_file_close(2);
    EXPECT_EQ(ptr_tfileglobal->nbfile, 1);
    int32_t again;
    zo_file_open("m", &again, 1);
    EXPECT_EQ(again, 1);
    zo_file_close(again);
    zo_file_close(0);
}

TEST_F(FileLayer, MemoryFileHidesDiscFileOfTheSameNameInAnotherCase)
{
    platform.addDiscFile("Level.TXT", "disc");
    memoryFile("level.txt", {'m', 'e', 'm'});
    EXPECT_EQ(readAll("LEVEL.txt"), (bytes{'m', 'e', 'm'}));
    // emptied, the memory file still hides the disc file
    zo_file_kill("LeVeL.TxT");
    // The answer 0 is the size of the emptied memory file; the disc file would give 4.
    EXPECT_EQ(zo_file_getsize("level.txt"), 0);
    int32_t h;
    zo_file_open("level.TXT", &h, 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(ptr_tfileglobal->file[h].kind, ZO_FILE_KINDMEMORY);
    zo_file_close(h);
    // Only removing the memory file, not emptying it, uncovers the disc file.
    zo_filememory_uninstall("LEVEL.TXT");
    EXPECT_EQ(readAll("level.txt"), (bytes{'d', 'i', 's', 'c'}));
}

TEST_F(FileLayer, NewestMemoryFileOpensWhileSizeSeesTheOldest)
{
    memoryFile("twin", {1});
    memoryFile("TWIN", {2, 2});
    // Opening finds the file installed last, with two bytes, while the size comes from the first,
    // with one. Code that sizes a buffer by name and then opens the name can therefore meet two
    // different files.
    EXPECT_EQ(readAll("twin"), (bytes{2, 2}));
    EXPECT_EQ(zo_file_getsize("twin"), 1);
}

// ---------------------------------------------------------------------------
// Reading and seeking, on each kind of file

class FileKinds : public FileLayer, public ::testing::WithParamInterface<int32_t>
{
protected:
    // A 40-byte file of the kind under test, named "f.bin".
    int32_t openKind(const bytes &data)
    {
        // The test parameter chooses where the bytes live. The kind is checked after the open, so
        // a test cannot silently run on the wrong sort of file.
        if (GetParam() == ZO_FILE_KINDMEMORY)
            memoryFile("f.bin", data);
        else
            platform.addDiscFile("f.bin", data);
        int32_t h;
        zo_file_open("f.bin", &h, 1);
        EXPECT_EQ(ptr_tfileglobal->file[h].kind, GetParam());
        return h;
    }
};

TEST_P(FileKinds, ReadsAnswerWhatTheFileHolds)
{
    bytes data = pattern(40, 3);
    int32_t h = openKind(data);
    ASSERT_GE(h, 0);
    uint8_t b[16];
    // An arbitrary mark: a read of zero bytes must neither set nor clear the error word.
    zo_file_error = 5;
    EXPECT_EQ(zo_file_read(h, b, 0), 0);
    EXPECT_EQ(zo_file_error, 5) << "a read of nothing leaves the error word";
    EXPECT_EQ(zo_file_read(h, b, -3), 0);
    zo_file_seek(h, 36, 0);
    // Only 4 of the 40 bytes remain after position 36, so a request for 10 is answered with 4.
    EXPECT_EQ(zo_file_read(h, b, 10), 4);
    EXPECT_EQ(bytes(b, b + 4), slice(data, 36, 4));
    EXPECT_EQ(zo_file_read(h, b, 10), 0);
    EXPECT_EQ(zo_file_error, 0) << "the end of a file is no error";
    EXPECT_EQ(zo_file_getpos(h), 40);
    zo_file_close(h);
    // A closed handle differs from the end of a file: both answer 0, but only the closed handle
    // sets the error word to -1.
    EXPECT_EQ(zo_file_read(h, b, 4), 0);
    EXPECT_EQ(zo_file_error, -1);
}

TEST_P(FileKinds, SeeksAreClampedToTheFile)
{
    // Mode 0 counts from the start, 1 from the present position and 2 from the end. So {20, 7, 1}
    // gives 27 and {5, -4, 2} gives 36, while {10, -100, 1} would be -90 and stops at 0.
    struct Case {
        int32_t from, offset, mode, expected;
    } cases[] = {
        {5, 10, 2, 40}, {5, -4, 2, 36}, {10, -100, 1, 0}, {0, 45, 0, 40},
        {20, 7, 1, 27}, {3, -50, 2, 0}, {7, -1, 0, 0},    {30, 30, 1, 40},
    };
    bytes data = pattern(40, 4);
    int32_t h = openKind(data);
    ASSERT_GE(h, 0);
    for (const Case &c : cases) {
        zo_file_seek(h, c.from, 0);
        zo_file_seek(h, c.offset, c.mode);
        EXPECT_EQ(zo_file_getpos(h), c.expected) << c.from << " " << c.offset << " " << c.mode;
        // the next bytes read are the ones at that position
        uint8_t b[2] = {0, 0};
        // At position 40 nothing is left, so both sides of the comparison are empty. Elsewhere the
        // bytes prove that the data moved along with the reported position.
        int32_t got = zo_file_read(h, b, 2);
        EXPECT_EQ(bytes(b, b + got), slice(data, (size_t)c.expected, (size_t)got));
    }
    zo_file_close(h);
}

// Runs each FileKinds test twice, so memory and disc files are held to the same rules.
INSTANTIATE_TEST_SUITE_P(MemoryAndDisc, FileKinds,
                         ::testing::Values(ZO_FILE_KINDMEMORY, ZO_FILE_KINDDISC));

TEST_F(FileLayer, SeekFromTheEndReachesTheDiscFilesTailUncached)
{
    bytes data = pattern(100, 5);
    platform.addDiscFile("tail.bin", data);
    // With no cache the seek cannot be answered from a window in memory. The fixture sets 8192
    // again for the next test.
    zo_file_setcachesize(0);
    int32_t h;
    zo_file_open("tail.bin", &h, 1);
    zo_file_seek(h, -4, 2);
    EXPECT_EQ(zo_file_error, 0);
    EXPECT_EQ(readHandle(h, 4), slice(data, 96, 4));
    zo_file_close(h);
}

// ---------------------------------------------------------------------------
// The read cache

TEST_F(FileLayer, CacheSizeKeepsMultiplesOfFour)
{
    // 8195 is rounded down to the next multiple of four, 8192.
    zo_file_setcachesize(8195);
    EXPECT_EQ(zo_file_getcachesize(), 8192);
}

TEST_F(FileLayer, SmallReadsSlideTheCacheByQuarters)
{
    bytes data = pattern(20000, 6);
    platform.addDiscFile("big.bin", data);
    hook("zo_driver_filereadcb", (zo_tfunction)&countingread);
    int32_t h;
    zo_file_open("big.bin", &h, 1);
    bytes seen;
    for (int32_t i = 0; i < 5000; i++) {
        uint8_t b[4];
        ASSERT_EQ(zo_file_read(h, b, 4), 4) << "read " << i;
        seen.insert(seen.end(), b, b + 4);
        // Position 4096 is the middle of the first window. The window slides by a quarter there,
        // from base 0 to 2048, so it keeps bytes behind the position as well as ahead of it.
        if (zo_file_getpos(h) == 4096) {
            EXPECT_EQ(ptr_tfileglobal->file[h].cachebase, 2048);
        }
    }
    uint8_t b[4];
    EXPECT_EQ(zo_file_read(h, b, 4), 0);
    EXPECT_EQ(seen, data);
    // one fill, then one quarter every 2048 bytes from position 4096 on
    std::vector<int32_t> expected{8192};
    // The slides happen at positions 4096, 6144 and so on up to 18432, which makes eight. The next
    // would come at 20480, past the 20000 bytes of the file. A slide asks for a full quarter even
    // where the file has less left.
    expected.insert(expected.end(), 8, 2048);
    EXPECT_EQ(driverreads, expected);
    zo_file_close(h);
}

TEST_F(FileLayer, ReadCrossingThreeQuartersSlidesByHalf)
{
    bytes data = pattern(20000, 7);
    platform.addDiscFile("big.bin", data);
    hook("zo_driver_filereadcb", (zo_tfunction)&countingread);
    int32_t h;
    zo_file_open("big.bin", &h, 1);
    // This small read fills the window. The larger read below is then served through it, although
    // 2200 bytes are more than a quarter of the cache.
    EXPECT_EQ(readHandle(h, 4), slice(data, 0, 4));
    zo_file_seek(h, 4000, 0);
    // The read ends at 6200, beyond three quarters of the window (6144), so one quarter is not
    // enough. The base moves by half to 4096, and the driver is asked once for the missing 4096
    // bytes.
    EXPECT_EQ(readHandle(h, 2200), slice(data, 4000, 2200));
    EXPECT_EQ(ptr_tfileglobal->file[h].cachebase, 4096);
    EXPECT_EQ(driverreads, (std::vector<int32_t>{8192, 4096}));
    // the window still serves what follows
    EXPECT_EQ(readHandle(h, 100), slice(data, 6200, 100));
    EXPECT_EQ(driverreads.size(), 2u);
    zo_file_close(h);
}

TEST_F(FileLayer, QuarterOfTheCacheOrMoreBypassesIt)
{
    // A quarter of 8192 is 2048. One byte less fills the whole cache, exactly 2048 goes straight
    // to the caller's buffer, and without a cache even 4 bytes are read directly.
    struct Case {
        int32_t cachesize, request;
        std::vector<int32_t> reads;
    } cases[] = {
        {8192, 2047, {8192}},
        {8192, 2048, {2048}},
        {0, 4, {4}},
    };
    bytes data = pattern(10000, 8);
    platform.addDiscFile("big.bin", data);
    hook("zo_driver_filereadcb", (zo_tfunction)&countingread);
    for (const Case &c : cases) {
        driverreads.clear();
        zo_file_setcachesize(c.cachesize);
        // Each case opens the file anew, so no window filled by the case before can serve it.
        int32_t h;
        zo_file_open("big.bin", &h, 1);
        EXPECT_EQ(readHandle(h, c.request), slice(data, 0, (size_t)c.request));
        EXPECT_EQ(driverreads, c.reads) << c.cachesize << " " << c.request;
        zo_file_close(h);
    }
}

// Reads and seeks of many sizes against the bytes themselves, for several cache
// sizes: the window, its slides and its crossing reads never deliver a wrong byte.
TEST_F(FileLayer, CachedReadsMatchTheFileWhateverTheAccessPattern)
{
    // The length is no multiple of four, so the last window always ends on a partial block.
    bytes data = pattern(30011, 9);
    platform.addDiscFile("walk.bin", data);
    for (int32_t cachesize : {0, 64, 1024, 8192}) {
        zo_file_setcachesize(cachesize);
        int32_t h;
        zo_file_open("walk.bin", &h, 1);
        // A fixed start makes the sequence the same on each run, so a failing step can be found
        // again.
        uint32_t state = 12345;
        int64_t position = 0;
        for (int32_t step = 0; step < 3000; step++) {
            state = state * 1103515245u + 12345u;
            // The low bits of such a generator repeat after short periods, so the lowest eight are
            // dropped.
            uint32_t r = state >> 8;
            if (r % 7 == 0) {
                // Targets reach 30099 and so sometimes pass the end at 30011. The model clamps
                // them in the same way as the file layer must.
                int32_t target = (int32_t)(r % 30100);
                zo_file_seek(h, target, 0);
                position = target > 30011 ? 30011 : target;
            } else if (r % 7 == 1) {
                int32_t delta = (int32_t)(r % 5000) - 2500;
                zo_file_seek(h, delta, 1);
                // Sums of position and delta can fall below 0 or beyond the end, and the model
                // holds them to the same two limits as the seeks.
                position = std::min<int64_t>(30011, std::max<int64_t>(0, position + delta));
            } else {
                // Mostly short reads of up to 299 bytes, with some of up to 4999. Together with
                // the four cache sizes this mixes reads that fit the window, cross its edge or go
                // past it.
                int32_t n = (int32_t)(r % 13 == 0 ? r % 5000 : r % 300);
                bytes got = readHandle(h, n);
                size_t expect = (size_t)std::min<int64_t>(n, 30011 - position);
                ASSERT_EQ(got, slice(data, (size_t)position, expect))
                    << "cache " << cachesize << " step " << step << " at " << position << " n "
                    << n;
                position += (int64_t)expect;
            }
            // Checked after every step, so a drifting position is caught where it starts and not
            // at a later wrong byte.
            ASSERT_EQ(zo_file_getpos(h), position);
        }
        zo_file_close(h);
    }
}

TEST_F(FileLayer, ShortDiscReadsAnswerWhatArrived)
{
    bytes data = pattern(10000, 10);
    platform.addDiscFile("short.bin", data);
    hook("zo_driver_filereadcb", (zo_tfunction)&countingread);
    withheld = 100;
    // A direct read passes the driver's shortage on: 3000 asked, 2900 delivered. The cache fill
    // also lacks 100 bytes, but 8092 are plenty for a request of 10, so that read is complete and
    // no error.
    struct Case {
        int32_t cachesize, request, answer;
    } cases[] = {
        {0, 3000, 2900},    // direct read
        {8192, 3000, 2900}, // direct read, cache not in use
        {8192, 10, 10},     // the fill came short but holds the 10 bytes asked
    };
    for (const Case &c : cases) {
        zo_file_setcachesize(c.cachesize);
        int32_t h;
        zo_file_open("short.bin", &h, 1);
        bytes got = readHandle(h, c.request);
        EXPECT_EQ((int32_t)got.size(), c.answer);
        // A read that falls short before the end of the file is an error, unlike one that simply
        // meets the end.
        EXPECT_EQ(zo_file_error, c.answer < c.request ? -1 : 0);
        EXPECT_EQ(got, slice(data, 0, got.size()));
        EXPECT_EQ(zo_file_getpos(h), c.answer) << "the position follows what arrived";
        // once the driver delivers again, the next bytes are the right ones
        withheld = 0;
        EXPECT_EQ(readHandle(h, 50), slice(data, (size_t)c.answer, 50));
        withheld = 100;
        zo_file_close(h);
    }
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(FileLayer, WritingPastAMemoryFilesEndGrowsIt)
{
    memoryFile("grow", pattern(6, 11));
    int32_t h;
    zo_file_open("grow", &h, 0);
    // The write starts inside the file: it covers the last two of the six bytes and adds eight, so
    // the size becomes 4 + 10 = 14.
    zo_file_seek(h, 4, 0);
    bytes ten = pattern(10, 12);
    EXPECT_EQ(zo_file_write(h, ten.data(), 10), 10);
    EXPECT_EQ(ptr_tfileglobal->file[h].size, 14);
    zo_file_close(h);
    bytes expected = slice(pattern(6, 11), 0, 4);
    expected.insert(expected.end(), ten.begin(), ten.end());
    EXPECT_EQ(memoryBytes("grow"), expected);
}

TEST_F(FileLayer, DiscWritesKeepThePresentContentsAndAppend)
{
    zotest::writeFile(platform.userFile("out.txt"), std::string("abc"));
    int32_t h;
    zo_file_open("out.txt", &h, 0);
    ASSERT_GE(h, 0);
    // Mode 0 opens for writing without emptying the file, in contrast to zo_file_openreplace, so
    // the three bytes are still counted.
    EXPECT_EQ(ptr_tfileglobal->file[h].size, 3);
    // Moves behind the present contents, so that the new bytes are appended to them.
    zo_file_seek(h, 0, 2);
    EXPECT_EQ(zo_file_write(h, "de", 2), 2);
    zo_file_close(h);
    EXPECT_EQ(zotest::readFile(platform.userFile("out.txt")), (bytes{'a', 'b', 'c', 'd', 'e'}));
}

TEST_F(FileLayer, ShortDiscWriteFailsTheRecord)
{
    hook("zo_driver_filewritecb", (zo_tfunction)&shortwrite);
    int32_t h;
    zo_file_open("w.bin", &h, 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(zo_file_write(h, "abcdef", 6), 3);
    // The caller gets the true count, 3, and the error word reports that the write was incomplete.
    EXPECT_EQ(zo_file_error, -1);
    EXPECT_EQ(zo_file_getpos(h), 0);
    EXPECT_EQ(zo_file_error, -1) << "a failed record stays failed";
    // The failure is still reported at the close, so a caller that checks only there learns of a
    // short write made earlier.
    zo_file_close(h);
    EXPECT_EQ(zo_file_error, -1);
}

TEST_F(FileLayer, BadHandlesRefuseWrites)
{
    EXPECT_EQ(zo_file_write(-1, "a", 1), 0);
    EXPECT_EQ(zo_file_error, -1);
    // No file is open, so 3 lies beyond the records just as -1 lies before them.
    EXPECT_EQ(zo_file_write(3, "a", 1), 0);
    EXPECT_EQ(zo_file_error, -1);
}

// ---------------------------------------------------------------------------
// Typed values

TEST_F(FileLayer, TypedValuesAreLittleEndian)
{
    zo_filememory_directcreate("values");
    int32_t h;
    zo_file_open("values", &h, 0);
    // Only the low byte of 0x1FF is stored, as 0xFF.
    EXPECT_EQ(zo_file_writeint8(h, 0x1FF), 1);
    EXPECT_EQ(zo_file_writeint16(h, -2), 2);
    EXPECT_EQ(zo_file_writeint32(h, 0x01020304), 4);
    EXPECT_EQ(zo_file_writeint(h, -7), 4);
    zo_file_close(h);
    // The values start at bytes 0, 1, 3 and 7, and the reads below seek to these places.
    EXPECT_EQ(memoryBytes("values"),
              (bytes{0xFF, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xF9, 0xFF, 0xFF, 0xFF}));

    // The signed and unsigned forms read the same bytes: FE FF gives -2 or 65534. The 32-bit
    // unsigned form also answers through an int32_t, so the stored -7 comes back as -7.
    struct Case {
        int32_t (*read)(int32_t, int32_t *);
        int32_t at, width, value;
    } cases[] = {
        {zo_file_readuint8, 0, 1, 255},    {zo_file_readint16, 1, 2, -2},
        {zo_file_readuint16, 1, 2, 65534}, {zo_file_readint32, 3, 4, 0x01020304},
        {zo_file_readuint32, 7, 4, -7},
    };
    zo_file_open("values", &h, 1);
    for (const Case &c : cases) {
        zo_file_seek(h, c.at, 0);
        int32_t v = 0;
        EXPECT_EQ(c.read(h, &v), c.width);
        EXPECT_EQ(v, c.value) << "at " << c.at;
    }
    zo_file_seek(h, 3, 0);
    uint8_t raw[4];
    EXPECT_EQ(zo_file_readint(h, raw), 4);
    int32_t host;
    // This form fills four raw bytes, and copying them into an integer shows that they are in the
    // order of the host.
    std::memcpy(&host, raw, 4);
    EXPECT_EQ(host, 0x01020304);
    // at the end a typed read answers 0
    int32_t v = 99;
    // Byte 9 is two before the end, so the first read still succeeds and the second finds nothing.
    zo_file_seek(h, 9, 0);
    EXPECT_EQ(zo_file_readuint16(h, &v), 2);
    EXPECT_EQ(v, 0xFFFF);
    EXPECT_EQ(zo_file_readuint16(h, &v), 0);
    zo_file_close(h);
}

TEST_F(FileLayer, CpuFormsLeaveTheCallersBufferAsItWas)
{
    zo_filememory_directcreate("cpu");
    int32_t h;
    zo_file_open("cpu", &h, 0);
    uint8_t word[4] = {1, 2, 3, 4};
    EXPECT_EQ(zo_file_writecpu(h, word, 4), 4);
    // The bytes are inverted on their way to the file, so a conversion left behind in the caller's
    // array would show here.
    EXPECT_EQ(bytes(word, word + 4), (bytes{1, 2, 3, 4}));
    zo_file_close(h);
    uint8_t expected[4] = {1, 2, 3, 4};
    // The expected contents come from the engine's own conversion, so the test assumes no byte
    // order for the file.
    zo_sys_invertdata(expected, 4);
    EXPECT_EQ(memoryBytes("cpu"), bytes(expected, expected + 4));
    zo_file_open("cpu", &h, 1);
    uint8_t back[4];
    // Reading converts once more, and the round trip restores the original order.
    EXPECT_EQ(zo_file_readcpu(h, back, 4), 4);
    EXPECT_EQ(bytes(back, back + 4), (bytes{1, 2, 3, 4}));
    zo_file_close(h);
}

// ---------------------------------------------------------------------------
// Memory files under open handles

TEST_F(FileLayer, RemovingAMemoryFileKeepsOtherHandlesOnTheirFile)
{
    memoryFile("first", {1, 1, 1});
    memoryFile("second", {2, 2, 2, 2});
    int32_t h;
    zo_file_open("second", &h, 1);
    // Removes an entry that was installed before the open one. The handle must keep following its
    // file, whatever happens to the entry's place in the list.
    zo_filememory_uninstall("first");
    EXPECT_EQ(readHandle(h, 10), (bytes{2, 2, 2, 2}));
    zo_file_close(h);
}

TEST_F(FileLayer, HandleOnARemovedOrEmptiedMemoryFileReadsNothing)
{
    memoryFile("gone", pattern(100, 13));
    memoryFile("emptied", pattern(100, 14));
    int32_t a, b;
    zo_file_open("gone", &a, 1);
    zo_file_open("emptied", &b, 1);
    // Both handles were opened on 100 bytes. After the removal and the emptying, a read must go by
    // what exists now and not by the size seen at the open.
    zo_filememory_uninstall("gone");
    zo_file_kill("emptied");
    uint8_t buffer[100];
    EXPECT_EQ(zo_file_read(a, buffer, 100), 0);
    EXPECT_EQ(zo_file_error, -1);
    EXPECT_EQ(zo_file_read(b, buffer, 100), 0);
    zo_file_close(a);
    zo_file_close(b);
}

TEST_F(FileLayer, ClosingAFileForgetsItsOpenChunks)
{
    // A chunk with no contents: the size 8 counts the four name bytes and the size field itself.
    memoryFile("c", {'A', 'B', 'C', 'D', 8, 0, 0, 0});
    int32_t h;
    zo_file_open("c", &h, 1);
    EXPECT_EQ(zo_filechunck_openread(h, 8, "ABCD", 0), 0);
    // The chunk is left open on purpose, since closing the file has to drop it. Otherwise the next
    // file with the same handle would seem to be inside a chunk.
    zo_file_close(h);
    EXPECT_EQ(ptr_tfileglobal->nbfilechunck, 0);
    // the next file given this handle starts without chunks
    zo_file_open("c", &h, 1);
    EXPECT_EQ(zo_filechunck_getcurrentstart(h), 0);
    EXPECT_EQ(zo_filechunck_close(h), 0);
    zo_file_close(h);
}

// ---------------------------------------------------------------------------
// Whole files by name

TEST_F(FileLayer, MiddleCopiesASectionOnlyWhenItLiesInTheSource)
{
    // The section must end within the source: 10 + 20 = 30 fits 30 bytes but not 25. Negative
    // offsets and lengths are refused too, and a refusal leaves the destination's single byte
    // alone.
    struct Case {
        int32_t size, offset, length;
        bool copied;
    } cases[] = {
        {25, 10, 20, false}, {30, 10, 20, true}, {30, -1, 5, false},
        {30, 5, -1, false},  {30, 0, 30, true},
    };
    for (const Case &c : cases) {
        bytes source = pattern((size_t)c.size, 15);
        memoryFile("src", source);
        memoryFile("dst", {9});
        zo_file_middle("src", "dst", c.offset, c.length);
        EXPECT_EQ(memoryBytes("dst"),
                  c.copied ? slice(source, (size_t)c.offset, (size_t)c.length) : bytes{9})
            << c.size << " " << c.offset << " " << c.length;
        // Both names are installed again in the next case, so the old files have to go first.
        zo_filememory_uninstall("src");
        zo_filememory_uninstall("dst");
    }
}

TEST_F(FileLayer, MiddleOfAFileOntoItselfKeepsTheSection)
{
    bytes source = pattern(30, 16);
    memoryFile("self", source);
    // The names differ only in case and mean one file. The section must be held elsewhere before
    // the file is emptied for writing, or it would be lost.
    zo_file_middle("self", "SELF", 10, 15);
    EXPECT_EQ(memoryBytes("self"), slice(source, 10, 15));
}

TEST_F(FileLayer, CopyOntoItselfIsRefusedAndLosesNothing)
{
    bytes source = pattern(300, 17);
    memoryFile("keep.bin", source);
    // The same name, another case and a path prefix all lead to one file. A copy that emptied its
    // destination first would destroy the source.
    for (const char *destination : {"keep.bin", "KEEP.BIN", "./keep.bin"}) {
        zo_file_copy("keep.bin", destination);
        EXPECT_EQ(memoryBytes("keep.bin"), source) << destination;
    }
}

TEST_F(FileLayer, CopyAppendAndBackupMoveWholeFiles)
{
    bytes source = pattern(70000, 18); // more than one transfer block
    memoryFile("a", source);
    // Created beforehand so that the copy goes to a memory file, where memoryBytes can find it.
    zo_filememory_directcreate("b");
    zo_file_copy("a", "b");
    EXPECT_EQ(memoryBytes("b"), source);
    zo_file_append("a", "b");
    bytes twice = source;
    twice.insert(twice.end(), source.begin(), source.end());
    // The append keeps what the copy wrote and adds the source once more, 140000 bytes in all.
    EXPECT_EQ(memoryBytes("b"), twice);

    // a backup lands in the user folder; a missing file gets none
    platform.addDiscFile("save.dat", bytes{1, 2, 3});
    zo_file_backup("save.dat");
    EXPECT_EQ(zotest::readFile(platform.userFile("save.dat.bak")), (bytes{1, 2, 3}));
    zo_file_backup("nothing.dat");
    EXPECT_FALSE(zotest::fileExists(platform.userFile("nothing.dat.bak")));
}

TEST_F(FileLayer, RecursiveDirectoryCreationStopsAtTheLastSlash)
{
    hook("zo_driver_createdirectorycb", (zo_tfunction)&recordcreate);
    zo_file_createdirectoryrecursive("a/b/c");
    // Only parts followed by a slash count as folders. The final "c" is taken for a file name, so
    // a caller who wants that folder too must end the path with a slash.
    EXPECT_EQ(createddirectories, (std::vector<std::string>{"a/", "a/b/"}));
}

TEST_F(FileLayer, EnumerationListsTheDiscFolder)
{
    platform.addDiscFile("one.txt", "1");
    platform.addDiscFile("sub/two.txt", "2");
    std::vector<std::string> files, directories;
    char name[512];
    // An empty name marks the end of the list, for files and for directories alike.
    for (zo_file_getfirstfile(name); name[0]; zo_file_getnextfile(name))
        files.push_back(name);
    zo_file_closegetfile();
    for (zo_file_getfirstdirectory(name); name[0]; zo_file_getnextdirectory(name))
        directories.push_back(name);
    zo_file_closegetdirectory();
    std::sort(files.begin(), files.end());
    // The file inside "sub" is not listed, so the enumeration covers one level only.
    EXPECT_EQ(files, (std::vector<std::string>{"one.txt"}));
    EXPECT_EQ(directories, (std::vector<std::string>{"sub"}));
}

// ---------------------------------------------------------------------------
// Asynchronous reads

TEST_F(FileLayer, WithoutPlatformAsyncTheRequestReadsBlockByBlock)
{
    bytes data = pattern(10000, 19);
    platform.addDiscFile("stream.bin", data);
    hook("zo_driver_fileisasyncreadycb", (zo_tfunction)&noasync);
    int32_t h;
    zo_file_open("stream.bin", &h, 1);
    bytes buffer(10000);
    zo_tfileasync *request = zo_file_asyncstart(h, 10000, buffer.data(), 4096);
    // Starting the request reads nothing here; the blocks arrive through the calls to
    // zo_file_asyncread.
    EXPECT_EQ(request->done, 0);
    std::vector<int32_t> answers, done;
    for (int32_t i = 0; i < 3; i++) {
        answers.push_back(zo_file_asyncread(request));
        done.push_back(request->done);
    }
    // The answer is 1 while bytes remain and 0 with the call that delivers the last 1808, since
    // 10000 - 8192 = 1808.
    EXPECT_EQ(answers, (std::vector<int32_t>{1, 1, 0}));
    EXPECT_EQ(done, (std::vector<int32_t>{4096, 8192, 10000}));
    zo_file_asyncstop(request);
    EXPECT_EQ(buffer, data);
    zo_file_close(h);
}

TEST_F(FileLayer, PlatformAsyncReadLandsByTheStop)
{
    bytes data = pattern(12000, 20);
    platform.addDiscFile("stream.bin", data);
    // In the second round a read of 100 bytes fills the cache first, so the request starts inside
    // the window and runs on beyond it.
    for (int32_t start : {0, 100}) { // uncached, then behind a cached part
        int32_t h;
        zo_file_open("stream.bin", &h, 1);
        if (start) {
            EXPECT_EQ(readHandle(h, start), slice(data, 0, (size_t)start));
        }
        bytes buffer(9000);
        zo_tfileasync *request = zo_file_asyncstart(h, 9000, buffer.data(), 4096);
        // The position moves by the full length at the start, before the data is sure to have
        // arrived.
        EXPECT_EQ(zo_file_getpos(h), start + 9000);
        // The buffer may be relied on only after the stop, and it must stay alive until then.
        zo_file_asyncstop(request);
        EXPECT_EQ(buffer, slice(data, (size_t)start, 9000));
        EXPECT_EQ(zo_file_asyncread(nullptr), 0);
        zo_file_close(h);
    }
}

TEST_F(FileLayer, AsyncReadAnswersOneWhileThePlatformReadRuns)
{
    memoryFile("m", pattern(64, 22));
    hook("zo_driver_fileisasyncreadycb", (zo_tfunction)&slowasync);
    // No poll is pending while the file is opened and the request started, so polls made there do
    // not use up the two set below.
    pendingpolls = 0;
    int32_t h;
    zo_file_open("m", &h, 1);
    uint8_t buffer[64];
    zo_tfileasync *request = zo_file_asyncstart(h, 64, buffer, 16);
    pendingpolls = 2;
    std::vector<int32_t> answers;
    for (int32_t i = 0; i < 3; i++)
        answers.push_back(zo_file_asyncread(request));
    // Two polls find the read still running and the third finds it finished.
    EXPECT_EQ(answers, (std::vector<int32_t>{1, 1, 0}));
    zo_file_asyncstop(request);
    zo_file_close(h);
}

TEST_F(FileLayer, AsyncStartOnMemoryFileCopiesAtOnce)
{
    bytes data = pattern(500, 21);
    memoryFile("m", data);
    int32_t h;
    zo_file_open("m", &h, 1);
    bytes buffer(600);
    zo_tfileasync *request = zo_file_asyncstart(h, 600, buffer.data(), 128);
    // The data is there before any poll or stop. Of the 600 bytes asked only 500 exist, and the
    // position stops at the true end.
    EXPECT_EQ(slice(buffer, 0, 500), data);
    EXPECT_EQ(zo_file_getpos(h), 500);
    zo_file_asyncstop(request);
    zo_file_close(h);
}

// ---------------------------------------------------------------------------
// Console log

TEST_F(FileLayer, ConsoleLogReceivesEachLine)
{
    zo_file_appendconsolelog("x");
    zo_file_appendconsolelog("second line");
    // Each call ends its line with a newline and keeps the lines already in the log.
    EXPECT_EQ(zotest::readFile(platform.userFile("console.log")),
              (bytes{'x', '\n', 's', 'e', 'c', 'o', 'n', 'd', ' ', 'l', 'i', 'n', 'e', '\n'}));
}

TEST_F(FileLayer, ConsolePrintAppendsToTheLogWhileLoggingIsOn)
{
    zo_sys_enablelog();
    zo_winbox_printconsol("x");
    // Direct printing stays out of the log even while logging is on, so only the first line may
    // appear in the file.
    zo_winbox_printdirectconsol("never logged", 0);
    zo_sys_disablelog();
    zo_winbox_printconsol("not while off");
    EXPECT_EQ(zotest::readFile(platform.userFile("console.log")), (bytes{'x', '\n'}));
}

// ---------------------------------------------------------------------------
// Script functions, run as plug-in callbacks with their arguments in the slots

// Runs the script function registered under that name as an int callback.
static int32_t runscript(const char *name)
{
    zo_tplugincallback *entry = zo_plugin_callbackgetnamedfunction(name);
    EXPECT_NE(entry, nullptr) << name;
    // An unregistered name gives -999, which differs from the results the test expects, so the
    // test goes on without calling through a null entry.
    return entry ? zo_plugin_callbackrunintfunction(entry) : -999;
}

TEST_F(FileLayer, ScriptFunctionsWorkThroughTheRegistry)
{
    // Registers the script functions; the lookups by name below depend on it.
    zo_file_ginstall(nullptr);
    memoryFile("s.bin", {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90});
    zo_vub_pluginargumentbegin();

    char name[512];
    zo_str_copy(name, "S.BIN");
    zo_plugin_callbacksetvoidparameter(0, name);
    // A mark that is no valid handle: argument 1 also carries the result, so a handle of 0 or more
    // shows that the function wrote to the slot.
    zo_plugin_callbacksetintparameter(1, -5);
    zo_plugin_callbacksetintparameter(2, 1);
    runscript("zo_file_open");
    int32_t h = zo_plugin_callbackgetintparameter(1);
    EXPECT_GE(h, 0) << "the handle comes back in argument 1";

    // the 64-bit names move 4 bytes
    zo_plugin_callbacksetintparameter(0, h);
    zo_plugin_callbacksetintparameter(1, 0);
    EXPECT_EQ(runscript("zo_file_readint64"), 4);
    // The bytes 10 20 30 40 are read as little-endian, and the value replaces the 0 set in
    // argument 1.
    EXPECT_EQ(zo_plugin_callbackgetintparameter(1), 0x40302010);
    EXPECT_EQ(zo_file_getpos(h), 4);

    // a null buffer is reported and answers -1
    int32_t reports = zo_vubtools_geterrorcount();
    zo_plugin_callbacksetintparameter(0, h);
    zo_plugin_callbacksetvoidparameter(1, nullptr);
    zo_plugin_callbacksetintparameter(2, 4);
    EXPECT_EQ(runscript("zo_file_read"), -1);
    EXPECT_EQ(zo_vubtools_geterrorcount(), reports + 1);
    // The refused read must not move the position, which still stands behind the first four bytes.
    EXPECT_EQ(zo_file_getpos(h), 4);

    zo_plugin_callbacksetintparameter(0, h);
    runscript("zo_file_close");
    zo_vub_pluginargumentend();
    EXPECT_EQ(ptr_tfileglobal->nbfile, 0);
    // These two functions are only looked up and not run, which is enough to show that they are
    // registered.
    EXPECT_NE(zo_plugin_callbackgetnamedfunction("zo_file_asyncstart"), nullptr);
    EXPECT_NE(zo_plugin_callbackgetnamedfunction("zo_file_deletedirectoryrecursive"), nullptr);
}
