// Tests of the virtual archives and their builder: the written layout and offsets,
// archives appended to a host, the older layout, the file layer's lookup order,
// damaged archives, extraction confined to its folder, packed files, directories
// and the script bindings.
#include "engine/files/tests/file_fixture.h"

#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/files/zo_filevirtual.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_mem.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testscript.h"

#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using zotest::bytes;
using zotest::getLE32;
using zotest::pattern;
using zotest::putLE32;
using zotest::putText;

namespace
{

// Frames a payload as an archive chunk: the tag, a little-endian size, then the bytes. The size
// counts its own 8-byte header, so a 4-byte payload is written with 12 and an empty one with 8.
bytes chunk(const char *tag, const bytes &payload)
{
    bytes b;
    putText(b, tag);
    putLE32(b, (uint32_t)payload.size() + 8);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

bytes concat(std::initializer_list<bytes> parts)
{
    bytes b;
    for (const bytes &p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

using Files = std::vector<std::pair<std::string, bytes>>;

// A directory listed through the driver's hooks: the current directory and the
// files of "pics/" in their enumeration order.
struct FakeDirectory {
    // The hooks are plain functions without an object argument, so this state is static and
    // outlives a test. A test that installs them has to set current and files first; next is reset
    // by first().
    static std::string current;
    static std::vector<std::string> files;
    static size_t next;

    static int32_t getcurrent()
    {
        char *buffer = (char *)zo_plugin_callbackgetvoidparameter(0);
        zo_str_copy(buffer, current.c_str());
        return 0;
    }
    static int32_t setcurrent()
    {
        // Only three names can be entered, and pics/ becomes /pics/. Any other name leaves current
        // as it was and still returns 0, so a caller learns of the failure by reading the current
        // directory back.
        std::string name = (const char *)zo_plugin_callbackgetvoidparameter(0);
        if (name == "/" || name == "pics/" || name == "empty/")
            current = name == "/" ? "/" : "/" + name;
        return 0;
    }
    static int32_t first()
    {
        next = 0;
        return nextfile();
    }
    static int32_t nextfile()
    {
        char *buffer = (char *)zo_plugin_callbackgetvoidparameter(0);
        // Names are listed for /pics/ alone, so empty/ can be entered and still has no files. next
        // moves only when a name is handed out, so calls past the end keep giving the same answer.
        const bool listed = current == "/pics/" && next < files.size();
        zo_str_copy(buffer, listed ? files[next++].c_str() : "");
        return 0;
    }
    static int32_t close() { return 0; }
};
std::string FakeDirectory::current;
std::vector<std::string> FakeDirectory::files;
size_t FakeDirectory::next;

class FileVirtual : public FileTest
{
protected:
    // The file layer comes up before the archives that sit on it, and the console capture starts
    // before the archive layer is installed so that its messages are recorded too. TearDown takes
    // the two layers down in the opposite order.
    void SetUp() override
    {
        FileTest::SetUp();
        zotest::captureConsole();
        zo_filevirtual_install();
    }

    void TearDown() override
    {
        // table is set while a build is open. A test that stopped at a failed assertion may leave
        // one behind, and its output file has to be closed before the file layer goes down.
        if (ptr_tfilevirtualmake->table)
            zo_filevirtual_createclose();
        EXPECT_EQ(zo_filevirtual_getnbfilevirtual(), 0) << "an archive was left inserted";
        while (zo_filevirtual_getnbfilevirtual() > 0)
            zo_filevirtual_delete(zo_filevirtual_getindexedfilevirtual(0));
        zo_filevirtual_uninstall();
        FileTest::TearDown();
    }

    // Builds an archive into a memory file from memory-file sources.
    static void build(const char *archive, const Files &files)
    {
        // Creating the memory file first makes the builder write into it; otherwise the archive
        // would become a real file in the user folder. The function returns void because ASSERT_EQ
        // leaves with a plain return, which ends build but not the test that called it.
        zo_filememory_directcreate(archive);
        ASSERT_EQ(zo_filevirtual_createopen(archive), 0);
        for (size_t i = 0; i < files.size(); i++) {
            std::string source = "source" + std::to_string(i);
            memoryFile(source.c_str(), files[i].second);
            EXPECT_EQ(zo_filevirtual_createaddfile(source.c_str(), files[i].first.c_str()), 0);
            // The source goes away before createclose, so the add must have copied its bytes by
            // then.
            zo_filememory_uninstall(source.c_str());
        }
        EXPECT_EQ(zo_filevirtual_createclose(), 0);
    }

    static bytes archiveof(const Files &files)
    {
        build("made.dsk", files);
        bytes image = memoryBytes("made.dsk");
        // memoryBytes finds the oldest of equal names while open finds the newest, so a made.dsk
        // left behind would make the next call return the previous image.
        zo_filememory_uninstall("made.dsk");
        return image;
    }

    // A SARR chunk from the engine's writer, one entry per (name, size, offset).
    static bytes sarr(const std::vector<std::tuple<std::string, int32_t, int32_t>> &entries)
    {
        zo_tstringarray *t = zo_stringarray_new();
        for (const auto &e : entries) {
            int32_t i = zo_stringarray_insertstring(t, std::get<0>(e).c_str());
            // The size travels as the user value and the offset as the user id. Offsets count from
            // the archive's first byte, so data right behind the FILE header is at 28. Nothing
            // here checks the numbers, which lets a test write entries that point outside the
            // file.
            zo_stringarray_setuservalue(t, i, std::get<1>(e));
            zo_stringarray_setuserid(t, i, std::get<2>(e));
        }
        zo_filememory_directcreate("sarr.tmp");
        int32_t h;
        zo_file_open("sarr.tmp", &h, 0);
        zo_stringarray_savechunck(t, h);
        zo_file_close(h);
        zo_stringarray_free(t);
        bytes b = memoryBytes("sarr.tmp");
        zo_filememory_uninstall("sarr.tmp");
        return b;
    }

    static bytes vers()
    {
        // 6400 is 0x1900, stored as the bytes 00 19 00 00; with its header the chunk takes 12
        // bytes.
        bytes v;
        putLE32(v, 6400);
        return chunk("VERS", v);
    }

    // The older layout: 80 unread bytes, the name table, the files' bytes.
    static bytes oldlayout(const Files &files)
    {
        bytes image = pattern(80, 99), table, data;
        for (size_t i = 0; i < files.size(); i++) {
            putText(table, files[i].first);
            table.push_back(0);
            putLE32(table, (uint32_t)files[i].second.size());
            // The offset counts from the first data byte, not from the start of the image: files
            // of 4, 5 and 6 bytes get 0, 4 and 9. A reader has to add the archive's start, the 80
            // bytes and the table's length.
            putLE32(table, (uint32_t)data.size());
            data.insert(data.end(), files[i].second.begin(), files[i].second.end());
        }
        table.push_back(0);
        return concat({image, table, data});
    }

    static int32_t entryindex(zo_tfilevirtual *v, const char *name)
    {
        return zo_filevirtual_getnamedfile(v, name);
    }
};

TEST_F(FileVirtual, TwoFilesGiveTheWrittenHeadAndTheirOffsets)
{
    bytes a = pattern(10, 1), b = pattern(3, 2);
    bytes image = archiveof({{"a.txt", a}, {"b.bin", b}});
    // FVRT with the whole size, VERS holding 6400, FILE holding 13 bytes
    bytes expected = {'F', 'V', 'R', 'T'};
    putLE32(expected, (uint32_t)image.size());
    expected = concat({expected,
                       {'V', 'E', 'R', 'S', 0x0C, 0, 0, 0, 0x00, 0x19, 0, 0},
                       {'F', 'I', 'L', 'E', 21, 0, 0, 0},
                       a,
                       b});
    // 41 is 8 for FVRT, 12 for VERS, 8 for the FILE header and 10 + 3 data bytes. Another 8 for
    // the header of SARR gives 49, which keeps the iterators below inside the image.
    ASSERT_GE(image.size(), 49u);
    EXPECT_EQ(bytes(image.begin(), image.begin() + 41), expected);
    EXPECT_EQ(std::string(image.begin() + 41, image.begin() + 45), "SARR");

    memoryFile("test.dsk", image);
    zo_tfilevirtual *v = zo_filevirtual_insert("test.dsk", 0);
    ASSERT_NE(v, nullptr);
    int32_t ia = entryindex(v, "a.txt"), ib = entryindex(v, "b.bin");
    // Data begins at 8 + 12 + 8 = 28, and b.bin follows the 10 bytes of a.txt without padding.
    EXPECT_EQ(zo_filevirtual_getfileoffset(v, ia), 28);
    EXPECT_EQ(zo_filevirtual_getfileoffset(v, ib), 38);
    EXPECT_EQ(zo_filevirtual_getfilesize(v, ia), 10);
    EXPECT_EQ(zo_filevirtual_getfilesize(v, ib), 3);
    EXPECT_EQ(zo_file_getsize("A.TXT"), 10);
    EXPECT_EQ(readAll("b.bin"), b);
    EXPECT_EQ(readAll("A.Txt"), a);
    zo_filevirtual_delete(v);
    EXPECT_EQ(zo_file_getsize("a.txt"), 0) << "gone with its archive";
}

TEST_F(FileVirtual, BuiltArchiveGoesToTheUserFolderAndReadsFromTheDisc)
{
    Files files = {{"big.bin", pattern(70000, 3)}, {"small.txt", pattern(5, 4)}};
    bytes image = archiveof(files);
    // No memory file of this name exists, so the builder writes a real file in the user folder.
    // Comparing it with the image built in memory shows that both targets receive identical bytes.
    zo_filevirtual_createopen("built.dsk");
    memoryFile("one", files[0].second);
    memoryFile("two", files[1].second);
    EXPECT_EQ(zo_filevirtual_createaddfile("one", "big.bin"), 0);
    EXPECT_EQ(zo_filevirtual_createaddfile("two", "small.txt"), 0);
    EXPECT_EQ(zo_filevirtual_createclose(), 0);
    EXPECT_EQ(zotest::readFile(platform.userFile("built.dsk")), image);
    EXPECT_TRUE(zotest::consoleSaw("Filevirtual builder terminated."));

    platform.addDiscFile("Built.DSK", image);
    zo_filememory_uninstall("one");
    zo_filememory_uninstall("two");
    zo_tfilevirtual *v = zo_filevirtual_insert("built.dsk", 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(readAll("SMALL.TXT"), files[1].second);
    EXPECT_EQ(readAll("big.bin"), files[0].second);
    zo_filevirtual_delete(v);
}

TEST_F(FileVirtual, AttachedArchiveIsFoundThroughTheTrailingStart)
{
    bytes a = pattern(10, 5), b = pattern(3, 6), host = pattern(1000, 7);
    bytes image = archiveof({{"a.txt", a}, {"b.bin", b}});
    memoryFile("test.dsk", image);
    memoryFile("host.bin", host);
    zo_filevirtual_attach("test.dsk", "host.bin");
    bytes joined = memoryBytes("host.bin");
    // Attach keeps the host's 1000 bytes in place, copies the archive behind them and ends with
    // four bytes that say where it starts: 1000 is 0x3E8, written low byte first.
    ASSERT_EQ(joined.size(), 1000 + image.size() + 4);
    EXPECT_EQ(bytes(joined.begin(), joined.begin() + 1000), host);
    EXPECT_EQ(bytes(joined.begin() + 1000, joined.end() - 4), image);
    EXPECT_EQ(bytes(joined.end() - 4, joined.end()), (bytes{0xE8, 0x03, 0x00, 0x00}));
    zo_filememory_uninstall("test.dsk");

    // -1 asks insert to read the start from the last four bytes, while 0 gives it directly.
    // Reported offsets are positions in the host, so 1000 is added to the 28 and 38 of the archive
    // on its own.
    zo_tfilevirtual *v = zo_filevirtual_insert("host.bin", -1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(zo_filevirtual_getfileoffset(v, entryindex(v, "a.txt")), 1028);
    EXPECT_EQ(zo_filevirtual_getfileoffset(v, entryindex(v, "b.bin")), 1038);
    EXPECT_EQ(readAll("a.txt"), a);
    EXPECT_EQ(readAll("B.BIN"), b);
    zo_filevirtual_delete(v);

    // nothing happens when either file is missing or empty
    memoryFile("empty", {});
    zo_filevirtual_attach("missing.dsk", "host.bin");
    zo_filevirtual_attach("host.bin", "empty");
    EXPECT_EQ(memoryBytes("host.bin"), joined);
    EXPECT_TRUE(memoryBytes("empty").empty());
}

TEST_F(FileVirtual, OlderLayoutLoadsOnItsOwnAndAppended)
{
    Files files = {{"Sound", pattern(4, 8)},
                   {"SOUND", pattern(5, 9)},
                   {"sound", pattern(6, 10)},
                   {"music/theme.bin", pattern(300, 11)}};
    bytes old = oldlayout(files);
    // per file its name and 0, size and offset; then the closing 0
    const int32_t table = (6 + 8) * 3 + (16 + 8) + 1;
    // Three names of 5 letters and one of 15 make a table of 42 + 24 + 1 = 67 bytes, so data
    // starts at 147, or at 333 + 147 = 480 when appended. The start is then added by hand in the
    // form attach writes.
    bytes host = pattern(333, 12), appended = concat({host, old});
    putLE32(appended, 333);
    struct Case {
        const char *name;
        bytes image;
        int32_t start, base;
    } cases[] = {{"old.dsk", old, 0, 80 + table}, {"game.elf", appended, -1, 333 + 80 + table}};
    for (const Case &c : cases) {
        memoryFile(c.name, c.image);
        zo_tfilevirtual *v = zo_filevirtual_insert(c.name, c.start);
        ASSERT_NE(v, nullptr) << c.name;
        ASSERT_EQ(zo_filevirtual_getnbfile(v), 4);
        // the equal chain of the three spellings runs 0, 2, 1
        int32_t first = zo_stringarray_getstringindex(v->table, "sound");
        // Names compare without case, so the three spellings form one chain. A later duplicate is
        // linked straight behind the head: entry 1 gives 0, 1 and entry 2 then gives 0, 2, 1. The
        // head stays the first one inserted, so a lookup returns its 4 bytes.
        EXPECT_EQ(first, 0);
        EXPECT_EQ(zo_stringarray_getnextstringindex(v->table, 0), 2);
        EXPECT_EQ(zo_stringarray_getnextstringindex(v->table, 2), 1);
        EXPECT_EQ(zo_stringarray_getnextstringindex(v->table, 1), -1);
        EXPECT_EQ(zo_filevirtual_getfileoffset(v, 0), c.base) << c.name;
        // Entry 3 lies behind the 4 + 5 + 6 bytes of the first three.
        EXPECT_EQ(zo_filevirtual_getfileoffset(v, 3), c.base + 15) << c.name;
        EXPECT_EQ(readAll("SoUnD"), files[0].second) << "the first of the chain serves";
        EXPECT_EQ(readAll("MUSIC/THEME.BIN"), files[3].second) << c.name;
        zo_filevirtual_delete(v);
        zo_filememory_uninstall(c.name);
    }
}

TEST_F(FileVirtual, LookupOrderIsMemoryThenArchivesInInsertionOrderThenDisc)
{
    // Equal names get different lengths and contents, so a read shows which source answered: a.txt
    // has 20 bytes in the first archive, 30 in the second and 7 in memory, and c.txt has 11 in the
    // archive and 9 on the disc.
    bytes first = pattern(20, 13), second = pattern(30, 14), memory = pattern(7, 15);
    bytes disc = pattern(9, 16), inarchive = pattern(11, 17);
    memoryFile("first.dsk", archiveof({{"a.txt", first}, {"c.txt", inarchive}}));
    memoryFile("second.dsk", archiveof({{"A.TXT", second}, {"only.txt", second}}));
    platform.addDiscFile("c.txt", disc);
    zo_tfilevirtual *v1 = zo_filevirtual_insert("first.dsk", 0);
    zo_tfilevirtual *v2 = zo_filevirtual_insert("second.dsk", 0);
    ASSERT_NE(v1, nullptr);
    ASSERT_NE(v2, nullptr);

    EXPECT_EQ(readAll("a.txt"), first) << "the archive inserted first serves";
    EXPECT_EQ(readAll("only.txt"), second);
    EXPECT_EQ(readAll("c.txt"), inarchive) << "an archive entry hides a disc file";
    // A start value that is no valid index shows that findfile writes its output. A miss sets it
    // to 0, which is also a valid index, so the returned record has to decide whether the entry
    // exists.
    int32_t index = -5;
    EXPECT_EQ(zo_filevirtual_findfile("ONLY.TXT", &index), v2);
    EXPECT_EQ(index, entryindex(v2, "only.txt"));
    EXPECT_EQ(zo_filevirtual_findfile("nothing", &index), nullptr);
    EXPECT_EQ(index, 0);

    memoryFile("a.txt", memory);
    EXPECT_EQ(readAll("A.txt"), memory) << "a memory file hides every archive";
    zo_filememory_uninstall("a.txt");

    EXPECT_EQ(zo_filevirtual_getnamedfilevirtual("SECOND.DSK"), v2);
    EXPECT_EQ(zo_filevirtual_getnamedfilevirtual("third.dsk"), nullptr);
    EXPECT_EQ(zo_filevirtual_getnbfilevirtual(), 2);
    EXPECT_EQ(zo_filevirtual_getindexedfilevirtual(1), v2);

    zo_filevirtual_delete(v1);
    EXPECT_EQ(readAll("a.txt"), second) << "the later archive serves once the first is gone";
    EXPECT_EQ(readAll("c.txt"), disc);
    zo_filevirtual_delete(v2);
}

TEST_F(FileVirtual, EntriesOfOneArchiveReadInterleaved)
{
    bytes a = pattern(6000, 18), b = pattern(5000, 19);
    platform.addDiscFile("pair.dsk", archiveof({{"a", a}, {"b", b}}));
    zo_tfilevirtual *v = zo_filevirtual_insert("pair.dsk", 0);
    ASSERT_NE(v, nullptr);
    // Both handles read from the same archive file, so each needs its own position; a shared one
    // would mix the bytes. Fifty rounds of 100 bytes read all of b and stop 1000 bytes before the
    // end of a.
    int32_t ha, hb;
    zo_file_open("a", &ha, 1);
    zo_file_open("b", &hb, 1);
    bytes ra, rb;
    for (int32_t k = 0; k < 50; k++) {
        bytes x = readHandle(ha, 100), y = readHandle(hb, 100);
        ra.insert(ra.end(), x.begin(), x.end());
        rb.insert(rb.end(), y.begin(), y.end());
    }
    EXPECT_EQ(ra, bytes(a.begin(), a.begin() + 5000));
    EXPECT_EQ(rb, b);
    zo_file_close(ha);
    zo_file_close(hb);
    zo_filevirtual_delete(v);
}

TEST_F(FileVirtual, BrokenArchivesAreRefusedWithoutARecordOrHandle)
{
    bytes data = pattern(5, 20);
    bytes table = sarr({{"x.bin", 5, 28}});
    std::string longname(511, 'n');
    // The ending 0 is present as the 512th byte of the name field, and the name is still refused:
    // the search for it gives up before that byte.
    bytes toolong = pattern(80, 21);
    putText(toolong, longname);
    toolong.push_back(0);
    putLE32(toolong, 0);
    putLE32(toolong, 0);
    toolong.push_back(0);
    bytes truncated = oldlayout({{"a.txt", pattern(4, 22)}});
    // Behind the 80 bytes remain the 6 of a.txt with its 0 and 2 of the 4 size bytes, so the cut
    // falls inside a number.
    truncated.resize(80 + 8);
    bytes pointsout = pattern(100, 23);
    // These four bytes make the file 104 long and give 5000 as the start. The last case below
    // tests the exact edge: start 100 in a file of 100 bytes is already outside.
    putLE32(pointsout, 5000);
    struct Case {
        const char *what;
        bytes image;
        int32_t start;
        const char *message;
    } cases[] = {
        {"empty file", {}, 0, nullptr},
        {"no VERS", chunk("FVRT", concat({chunk("FILE", data), table})), 0, nullptr},
        {"no FILE", chunk("FVRT", concat({vers(), table})), 0, nullptr},
        {"no name table", chunk("FVRT", concat({vers(), chunk("FILE", data)})), 0,
         "zo_stringarray_loadchunck() error: [SARR] not found!"},
        {"name of 511 characters", toolong, 0,
         "zo_filevirtual_insert() error: Terminal character not found:"},
        {"table cut short", truncated, 0, "zo_filevirtual_insert() error: Name table truncated:"},
        {"shorter than the table's position", pattern(60, 24), 0,
         "zo_filevirtual_insert() error: Name table truncated:"},
        {"trailing start beyond the file", pointsout, -1,
         "zo_filevirtual_insert() error: Start outside the file:"},
        {"start beyond the file", pattern(100, 25), 100,
         "zo_filevirtual_insert() error: Start outside the file:"},
    };
    for (const Case &c : cases) {
        // Lines from an earlier case would otherwise satisfy the search for this one's message.
        zotest::consoleLines().clear();
        memoryFile("bad.dsk", c.image);
        EXPECT_EQ(zo_filevirtual_insert("bad.dsk", c.start), nullptr) << c.what;
        EXPECT_EQ(zo_filevirtual_getnbfilevirtual(), 0) << c.what;
        // Some of these images fail after the file and a chunk have been opened, so a refusal has
        // to give back both; these counts catch one that is left open.
        EXPECT_EQ(ptr_tfileglobal->nbfile, 0) << c.what;
        EXPECT_EQ(ptr_tfileglobal->nbfilechunck, 0) << c.what;
        if (c.message) {
            EXPECT_TRUE(zotest::consoleSaw(c.message)) << c.what;
        }
        // 15 is the length of the prefix, which selects the messages of the archive code itself.
        // The message about a missing SARR comes from the string array code and is not expected to
        // name the archive.
        if (c.message && std::string(c.message).compare(0, 15, "zo_filevirtual_") == 0) {
            EXPECT_TRUE(zotest::consoleSaw("bad.dsk")) << c.what << ": the archive is named";
        }
        zo_filememory_uninstall("bad.dsk");
    }
    EXPECT_EQ(zo_filevirtual_insert("missing.dsk", 0), nullptr);
}

TEST_F(FileVirtual, EntriesOutsideTheFileAreRefused)
{
    bytes data = pattern(8, 26);
    // The data occupies 28 to 35 and the table begins at 36. An entry has to lie inside the whole
    // file, not inside FILE: tail.txt runs one byte into the table and stays, as does empty.txt.
    // For wraps.txt the sum of offset and size exceeds a signed 32-bit integer, so a check that
    // adds them in that type cannot be relied on. Four of the seven entries are dropped while the
    // insert itself succeeds.
    bytes fvrt = chunk("FVRT", concat({vers(), chunk("FILE", data),
                                       sarr({{"good.txt", 8, 28},
                                             {"far.txt", 4, 1000000},
                                             {"tail.txt", 9, 28},
                                             {"negative.txt", -1, 28},
                                             {"before.txt", 4, -30},
                                             {"wraps.txt", 0x7FFFFFF0, 0x7FFFFFF0},
                                             {"empty.txt", 0, 36}})}));
    memoryFile("mixed.dsk", fvrt);
    zo_tfilevirtual *v = zo_filevirtual_insert("mixed.dsk", 0);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(
        zotest::consoleSaw("zo_filevirtual_insert() error: Entries outside the file refused:"));
    EXPECT_EQ(zo_filevirtual_getnbfile(v), 3)
        << "good.txt, tail.txt (inside the file) and empty.txt";
    EXPECT_EQ(readAll("good.txt"), data);
    for (const char *gone : {"far.txt", "negative.txt", "before.txt", "wraps.txt"})
        EXPECT_EQ(zo_filevirtual_findfile(gone, nullptr), nullptr) << gone;
    zo_filevirtual_delete(v);

    // the older layout, whose offsets count from behind its table
    bytes old = oldlayout({{"in.bin", pattern(6, 27)}});
    bytes bad = oldlayout({{"in.bin", pattern(6, 27)}, {"out.bin", {}}});
    // out.bin: size 6 at offset 6 lies past the end (no bytes follow in.bin's)
    size_t at = 80 + 7 + 9 + 8;
    bad[at] = 6;
    bad[at + 4] = 6;
    memoryFile("old.dsk", bad);
    v = zo_filevirtual_insert("old.dsk", 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(zo_filevirtual_getnbfile(v), 1);
    EXPECT_EQ(readAll("in.bin"), pattern(6, 27));
    zo_filevirtual_delete(v);
}

TEST_F(FileVirtual, ExtractWritesEveryEntryInsideTheTargetFolderOnly)
{
    // The refused names climb out at once or after a subfolder, start at the root, carry a drive
    // prefix or use a backslash. sub/dir.txt shows that a plain subfolder is allowed.
    Files files = {{"a.txt", pattern(10, 28)},          {"../evil", pattern(4, 29)},
                   {"/abs.txt", pattern(4, 30)},        {"c:drive.txt", pattern(4, 31)},
                   {"sub/dir.txt", pattern(70000, 32)}, {"sub/../../up.txt", pattern(4, 33)},
                   {"..\\win.txt", pattern(4, 34)},     {"m.txt", pattern(12, 35)}};
    memoryFile("x.DAT", archiveof(files));
    // a memory file of an entry's name receives the archive's bytes, not its own
    memoryFile("m.txt", pattern(3, 36));
    zotest::consoleLines().clear();
    zo_filevirtual_extract("x.DAT");
    EXPECT_EQ(zo_filevirtual_getnbfilevirtual(), 0) << "the archive is removed again";
    EXPECT_EQ(zotest::readFile(platform.userFile("a.txt")), files[0].second);
    EXPECT_EQ(zotest::readFile(platform.userFile("sub/dir.txt")), files[4].second);
    // A lookup by name would find the 3-byte memory file before the archive, so extraction has to
    // read the entry through the archive itself. Its output still goes to that memory file, which
    // ends up with the archive's 12 bytes.
    EXPECT_EQ(memoryBytes("m.txt"), files[7].second);
    EXPECT_TRUE(zotest::consoleSaw("Extracting a.txt"));

    // The paths are those a refused name would reach if it were joined to the user folder as it
    // stands, or after its leading slash, drive or dots were dropped. A shortened name counts as a
    // failure too.
    const std::string root = platform.user() + "/..";
    for (const std::string &path :
         {root + "/evil", root + "/up.txt", root + "/win.txt", platform.userFile("abs.txt"),
          platform.userFile("drive.txt"), platform.userFile("c:drive.txt"),
          platform.userFile("up.txt"), std::string("/abs.txt")})
        EXPECT_FALSE(zotest::fileExists(path)) << path;
    for (const char *refused :
         {"../evil", "/abs.txt", "c:drive.txt", "sub/../../up.txt", "..\\win.txt"})
        EXPECT_TRUE(zotest::consoleSaw(refused)) << refused << " is reported";
}

TEST_F(FileVirtual, ExtractOfAnAppendedArchiveReadsItsTrailingStart)
{
    bytes a = pattern(10, 37);
    memoryFile("tool.dsk", archiveof({{"a.txt", a}}));
    memoryFile("tool.elf", pattern(500, 38));
    zo_filevirtual_attach("tool.dsk", "tool.elf");
    zo_filevirtual_extract("tool.elf");
    EXPECT_EQ(zotest::readFile(platform.userFile("a.txt")), a);
    zo_filevirtual_extract("");
    zo_filevirtual_extract("missing.dat");
    EXPECT_EQ(zo_filevirtual_getnbfilevirtual(), 0);
}

TEST_F(FileVirtual, OpeningASecondBuildFinishesTheFirst)
{
    bytes a = pattern(10, 39), b = pattern(20, 40);
    memoryFile("a.src", a);
    memoryFile("b.src", b);
    zo_filememory_directcreate("one.dsk");
    zo_filememory_directcreate("two.dsk");
    ASSERT_EQ(zo_filevirtual_createopen("one.dsk"), 0);
    EXPECT_EQ(zo_filevirtual_createaddfile("a.src", "a.txt"), 0);
    // Opening the second build completes the first, name table included, which is why one.dsk can
    // be inserted later. The list of entries starts afresh, so a.txt does not carry over into
    // two.dsk.
    ASSERT_EQ(zo_filevirtual_createopen("two.dsk"), 0);
    EXPECT_EQ(ptr_tfileglobal->nbfile, 1) << "the first build's file was closed";
    EXPECT_EQ(zo_filevirtual_createaddfile("b.src", "b.txt"), 0);
    EXPECT_EQ(zo_filevirtual_createclose(), 0);

    zo_tfilevirtual *one = zo_filevirtual_insert("one.dsk", 0);
    zo_tfilevirtual *two = zo_filevirtual_insert("two.dsk", 0);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(zo_filevirtual_getnbfile(one), 1);
    EXPECT_EQ(zo_filevirtual_getnbfile(two), 1);
    EXPECT_EQ(readAll("a.txt"), a);
    EXPECT_EQ(readAll("b.txt"), b);
    zo_filevirtual_delete(one);
    zo_filevirtual_delete(two);
}

TEST_F(FileVirtual, FailedAddsLeaveTheBuildUsable)
{
    memoryFile("a.src", pattern(10, 41));
    EXPECT_EQ(zo_filevirtual_createaddfile("a.src", "a.txt"), -1) << "no build is open";
    EXPECT_EQ(zo_filevirtual_createclose(), -1);
    EXPECT_EQ(zo_filevirtual_createopen(""), -1);
    EXPECT_EQ(ptr_tfileglobal->nbfile, 0);

    zo_filememory_directcreate("t.dsk");
    ASSERT_EQ(zo_filevirtual_createopen("t.dsk"), 0);
    zotest::consoleLines().clear();
    EXPECT_EQ(zo_filevirtual_createaddfile("missing.src", "m.txt"), -1);
    EXPECT_TRUE(zotest::consoleSaw("Error: File not found:"));
    EXPECT_TRUE(zotest::consoleSaw("missing.src"));
    EXPECT_EQ(zo_filevirtual_createaddfile("a.src", ""), -1);
    EXPECT_EQ(zo_filevirtual_createaddpackfile("a.src", "p", 9), -1);
    // 28 is the position right behind the three heads, so the failed adds moved nothing forward.
    // The good add that follows lands there and becomes entry 0, as if the failures had not
    // happened.
    EXPECT_EQ(ptr_tfilevirtualmake->offset, 28);
    EXPECT_EQ(zo_filevirtual_createaddfile("a.src", "a.txt"), 0);
    EXPECT_EQ(zo_filevirtual_createclose(), 0);

    zo_tfilevirtual *v = zo_filevirtual_insert("t.dsk", 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(zo_filevirtual_getnbfile(v), 1);
    EXPECT_EQ(zo_filevirtual_getfileoffset(v, 0), 28);
    zo_filevirtual_delete(v);
}

TEST_F(FileVirtual, PackedFileEntryHoldsAPackFileOfTheSource)
{
    // Seven repeating characters make data that shrinks when packed, so the entry can be expected
    // to stay below 5000 bytes. i % 7 keeps the literal's ending 0 out of it.
    bytes data(5000);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (uint8_t)("garden "[i % 7]);
    memoryFile("long_source_name.txt", data);
    zo_filememory_directcreate("p.dsk");
    ASSERT_EQ(zo_filevirtual_createopen("p.dsk"), 0);
    zotest::consoleLines().clear();
    EXPECT_EQ(zo_filevirtual_createaddpackfile("long_source_name.txt", "data/p.pak", 3), 0);
    EXPECT_EQ(zo_filevirtual_createclose(), 0);
    // The two left are the source and p.dsk.
    EXPECT_EQ(ptr_tfileglobal->nbfilememory, 2) << "compressed.dat is removed again";

    zo_tfilevirtual *v = zo_filevirtual_insert("p.dsk", 0);
    ASSERT_NE(v, nullptr);
    int32_t packed = zo_filevirtual_getfilesize(v, 0);
    EXPECT_LT(packed, 5000);
    std::string expected =
        "Adding file long_source_name.txt - Compression: " + std::to_string(packed) + " / 5000 - ";
    // The percentage itself is not compared: the line must start with the expected text, end with
    // the 9 characters of " per cent" and have at least one character between them.
    bool found = false;
    for (const std::string &l : zotest::consoleLines())
        if (l.compare(0, expected.size(), expected) == 0 && l.size() > expected.size() + 9 &&
            l.compare(l.size() - 9, 9, " per cent") == 0)
            found = true;
    EXPECT_TRUE(found) << expected;
    EXPECT_TRUE(zotest::consoleSaw("Adding compressed.dat"));

    char name[512];
    void *out = nullptr;
    int32_t size = 0;
    zo_packfile_load("DATA/P.PAK", name, &out, &size);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(bytes((uint8_t *)out, (uint8_t *)out + size), data);
    EXPECT_STREQ(name, "long_source_nam") << "the source's name, cut to 15 characters";
    zo_mem_deallocdebug(out, __FILE__, __LINE__);
    zo_filevirtual_delete(v);
}

TEST_F(FileVirtual, DirectoryFilesAreAddedSortedFromTheFirstIndex)
{
    FakeDirectory::current = "/";
    // B.txt stands before b.txt here. The two compare equal without case, so the sort has to keep
    // that order and gives a, B, b, c, d at indexes 0 to 4.
    FakeDirectory::files = {"d.txt", "B.txt", "a.txt", "c.txt", "b.txt"};
    hook("zo_driver_getcurrentdirectorycb", (zo_tfunction)&FakeDirectory::getcurrent);
    hook("zo_driver_setcurrentdirectorycb", (zo_tfunction)&FakeDirectory::setcurrent);
    hook("zo_driver_getfirstfilecb", (zo_tfunction)&FakeDirectory::first);
    hook("zo_driver_getnextfilecb", (zo_tfunction)&FakeDirectory::nextfile);
    hook("zo_driver_closegetfilecb", (zo_tfunction)&FakeDirectory::close);
    for (const std::string &f : FakeDirectory::files)
        memoryFile(("pics/" + f).c_str(), pattern(3, (uint32_t)f[0]));

    zo_filememory_directcreate("d.dsk");
    ASSERT_EQ(zo_filevirtual_createopen("d.dsk"), 0);
    struct Case {
        const char *prefix;
        int32_t first, count, answer;
        std::vector<std::string> added;
    } cases[] = {
        {"gfx", 2, 0, 0, {"pics/b.txt", "pics/c.txt", "pics/d.txt"}},
        {"gfx/",
         1,
         2,
         0,
         {"pics/B.txt", "pics/b.txt"}}, // names equal without case keep their order
        {"", -3, -1, 0, {"pics/a.txt", "pics/B.txt", "pics/b.txt", "pics/c.txt", "pics/d.txt"}},
        {"gfx", 5, 0, -1, {}},
        {"gfx", 4, 99, 0, {"pics/d.txt"}},
    };
    // first counts from 0 in the sorted list: 2 gives b, c, d, and 1 with a count of 2 gives B, b.
    // A negative first starts at 0, a count of 0 or less takes all that remain, and 99 is cut to
    // what is left. A first of 5 is one past the last index and answers -1.
    for (const Case &c : cases) {
        zotest::consoleLines().clear();
        EXPECT_EQ(zo_filevirtual_createadddirectory("pics/", c.prefix, c.first, c.count), c.answer)
            << c.prefix << " " << c.first;
        std::vector<std::string> added;
        for (const std::string &l : zotest::consoleLines())
            if (l.compare(0, 12, "Adding pics/") == 0 && l.size() > 12)
                added.push_back(l.substr(7));
        EXPECT_EQ(added, c.added) << c.prefix << " " << c.first;
        EXPECT_EQ(FakeDirectory::current, "/") << "the current directory is restored";
    }
    EXPECT_EQ(zo_filevirtual_createclose(), 0);

    zo_tfilevirtual *v = zo_filevirtual_insert("d.dsk", 0);
    ASSERT_NE(v, nullptr);
    // The prefix gets a slash when it has none, so gfx gives gfx/b.txt. The five runs add 3 + 2 +
    // 5 + 0 + 1 = 11 entries, and those of the third run start at index 5.
    EXPECT_STREQ(zo_filevirtual_getfilename(v, 0), "gfx/b.txt");
    EXPECT_EQ(zo_filevirtual_getnbfile(v), 11);
    EXPECT_STREQ(zo_filevirtual_getfilename(v, 5), "a.txt") << "no prefix: the bare name";
    EXPECT_EQ(readAll("c.txt"), pattern(3, 'c'));
    EXPECT_EQ(readAll("gfx/d.txt"), pattern(3, 'd'));
    zo_filevirtual_delete(v);

    // a directory that cannot be entered, and one without files
    zo_filememory_directcreate("e.dsk");
    ASSERT_EQ(zo_filevirtual_createopen("e.dsk"), 0);
    for (const char *dir : {"nothere/", "empty/"}) {
        zotest::consoleLines().clear();
        // nothere/ leaves the current directory at /, while empty/ is entered but lists nothing.
        // Both end in the same answer and message, and the second also has to be left again.
        EXPECT_EQ(zo_filevirtual_createaddpackdirectory(dir, "x", 1, 0, 0), -1) << dir;
        EXPECT_TRUE(zotest::consoleSaw("Error: Directory error found!")) << dir;
        EXPECT_TRUE(zotest::consoleSaw(dir));
        EXPECT_EQ(FakeDirectory::current, "/");
    }
    EXPECT_EQ(zo_filevirtual_createclose(), 0);
}

TEST_F(FileVirtual, DirectorySortOrdersWithoutCase)
{
    struct Case {
        const char *a, *b;
        int32_t after;
    } cases[] = {{"b", "A", 1}, {"A", "b", 0}, {"abc", "ABC", 0}, {"ab", "a", 1}, {"a", "ab", 0}};
    // The answer is 1 when a belongs behind b and 0 otherwise, equal names included; the 0 for abc
    // against ABC is what lets the sort leave such names in place. When one name begins the other,
    // the longer goes behind.
    for (const Case &c : cases)
        EXPECT_EQ(zo_filevirtual_createadddirectorysort(c.a, c.b), c.after) << c.a << " " << c.b;
}

TEST_F(FileVirtual, ScriptBindings)
{
    // The number has to change with any binding that is added or removed.
    EXPECT_EQ(zotest::namesRegisteredBy(&zo_filevirtual_ginstall), 28);
    zo_filevirtual_ginstall(nullptr);
    memoryFile("s.dsk", archiveof({{"a.txt", pattern(4, 42)}, {"b.bin", pattern(5, 43)}}));
    char name[] = "s.dsk", entry[] = "B.BIN";
    auto *v = (zo_tfilevirtual *)zotest::callVoid("zo_filevirtual_insert", {name, 0});
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(zotest::callVoid("zo_filevirtual_findfile", {entry, 0}), v);
    EXPECT_EQ(zotest::slotInt(1), 1) << "the entry index comes back in argument 1";
    EXPECT_EQ(zotest::callInt("zo_filevirtual_getfilesize", {v, 1}), 5);
    EXPECT_EQ(zotest::callInt("zo_filevirtual_getnbfilevirtual"), 1);
    EXPECT_STREQ((const char *)zotest::callVoid("zo_filevirtual_getname", {v}), "s.dsk");
    int32_t reports = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_filevirtual_getfileoffset", {nullptr, 0}), 0);
    EXPECT_EQ(zotest::errorCount(), reports + 1) << "a null record is reported";

    // A lambda without captures converts to a plain function pointer and can still reach a static
    // local. The static outlives a run of the test, so it is set to null again before use.
    static void *deleted;
    deleted = nullptr;
    int wrapper;
    // The wrapper serves as a bare address whose content is not read. Deleting the record calls
    // the callback with this same address. The delete goes through the script binding, and v must
    // not be used after it.
    zo_filevirtual_setparentclass(v, &wrapper, [](void *w) { deleted = w; });
    EXPECT_EQ(zotest::callVoid("zo_filevirtual_getparentclass", {v}), &wrapper);
    zotest::callInt("zo_filevirtual_delete", {v});
    EXPECT_EQ(deleted, &wrapper);
}

} // namespace
