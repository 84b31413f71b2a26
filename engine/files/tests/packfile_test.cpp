// Tests of the pack files: the exact layout, round trips with every method, the
// stored name, and files that are missing, foreign or damaged.
#include "engine/files/tests/file_fixture.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/zo_crunch.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_mem.h"
#include "tests/support/zo_testconsole.h"

using zotest::bytes;
using zotest::pattern;
using zotest::putLE32;
using zotest::putText;

// Tests saving and loading of pack files by comparing bytes, sizes and names, with a 36-byte
// header built by hand as the reference. Good files are written by the save function and read
// back, from the disc or from memory files. Bad files are assembled from a chosen header plus data
// that does not fit it, and must yield a null pointer and size 0. All loads go through one helper,
// which copies the result and frees the block, so that tests can compare block counts before and
// after.
class PackFile : public FileTest
{
protected:
    // The defaults differ from what a refused load must report: size 0 is seen only if the load
    // writes it over the -1.
    struct Loaded {
        bytes data;
        bool null = true;
        int32_t size = -1;
        std::string name;
    };

    static Loaded load(const char *file)
    {
        Loaded l;
        // Starting from a non-null pointer means that null becomes true only when the load itself
        // clears the pointer.
        void *data = (void *)1;
        char name[512];
        // The filler keeps an untouched name from passing as a loaded one, and the zero in the
        // last byte ends the string in any case.
        std::memset(name, 'z', sizeof name);
        name[511] = 0;
        zo_packfile_load(file, name, &data, &l.size);
        l.null = data == nullptr;
        if (data) {
            l.data.assign((uint8_t *)data, (uint8_t *)data + l.size);
            l.name = name;
            // The caller owns the loaded block, so it is freed here once its bytes have been
            // copied.
            zo_mem_deallocdebug(data, __FILE__, __LINE__);
        }
        return l;
    }

    // Builds the header from the tag, total size, 16-byte name, method, packed size and unpacked
    // size. Sizes are not checked, so tests can pass negative or contradictory ones.
    static bytes header(int32_t method, int32_t packed, int32_t unpacked,
                        const std::string &name = "n")
    {
        bytes b;
        putText(b, "PAKF");
        // The total counts the header too: 10 packed bytes give 46.
        putLE32(b, (uint32_t)packed + 36);
        bytes n(16, 0);
        // Copying at most 15 of the 16 bytes leaves a closing zero.
        std::memcpy(n.data(), name.data(), std::min<size_t>(name.size(), 15));
        b.insert(b.end(), n.begin(), n.end());
        putLE32(b, (uint32_t)method);
        putLE32(b, (uint32_t)packed);
        putLE32(b, (uint32_t)unpacked);
        return b;
    }
};

TEST_F(PackFile, TenBytesStoredMakeA46ByteFile)
{
    bytes data = pattern(10, 50);
    zo_packfile_save("ten.pak", "a", data.data(), 0, 10);
    bytes file = zotest::readFile(platform.userFile("ten.pak"));
    bytes expected = header(0, 10, 10, "a");
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(file.size(), 46u);
    EXPECT_EQ(file, expected);

    // the saved file reloads (here from the disc)
    platform.addDiscFile("ten.pak", file);
    Loaded l = load("ten.pak");
    EXPECT_EQ(l.data, data);
    EXPECT_EQ(l.size, 10);
    EXPECT_EQ(l.name, "a");
}

TEST_F(PackFile, EveryMethodRoundTrips)
{
    bytes data(5000);
    // The first 2000 bytes are runs of 64 equal values, and the rest repeats every 13 bytes, so
    // the methods meet both kinds of redundancy.
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (uint8_t)(i < 2000 ? i / 64 : (i * 7) % 13);
    for (int32_t method = 0; method <= 5; method++) {
        zo_filememory_directcreate("m.pak");
        zo_packfile_save("m.pak", "method", data.data(), method, (int32_t)data.size());
        bytes file = memoryBytes("m.pak");
        ASSERT_GE(file.size(), 36u);
        EXPECT_EQ(zotest::getLE32(file, 4), file.size()) << "total size, method " << method;
        EXPECT_EQ(zotest::getLE32(file, 24), (uint32_t)method);
        Loaded l = load("m.pak");
        EXPECT_EQ(l.data, data) << "method " << method;
        zo_filememory_uninstall("m.pak");
    }
}

TEST_F(PackFile, LongNamesKeepFifteenCharacters)
{
    zo_filememory_directcreate("name.pak");
    // The name has 20 characters, so the last five are dropped and byte 16 of the field is zero.
    zo_packfile_save("name.pak", "abcdefghijklmnopqrst", "xy", 0, 2);
    bytes file = memoryBytes("name.pak");
    EXPECT_EQ(
        bytes(file.begin() + 8, file.begin() + 24),
        (bytes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 0}));
    EXPECT_EQ(load("name.pak").name, "abcdefghijklmno");
}

TEST_F(PackFile, MissingOrForeignFilesGiveNothing)
{
    memoryFile("foreign.pak", {'K', 'V', 'X', 'B', 0, 0, 0, 0});
    for (const char *name : {"missing.pak", "foreign.pak", ""}) {
        Loaded l = load(name);
        EXPECT_TRUE(l.null) << name;
        EXPECT_EQ(l.size, 0) << name;
    }
}

TEST_F(PackFile, DamagedFilesGiveNothing)
{
    bytes packed((size_t)zo_crunch_getsize(50));
    // Holds the source size going in and the packed size coming out, which then trims the buffer.
    int32_t p = 50;
    bytes source = pattern(50, 51);
    // a valid method-3 stream of 50 bytes, then cut or altered below
    ASSERT_EQ(zo_crunch_pack(source.data(), nullptr, packed.data(), 0, &p, 3), 0);
    packed.resize((size_t)p);
    bytes cut = header(0, 4, 4);
    // Twenty bytes end inside the name field, before the method and sizes.
    cut.resize(20);
    auto withdata = [](bytes b, const bytes &d) {
        b.insert(b.end(), d.begin(), d.end());
        return b;
    };
    // Each case breaks one thing. In the last, header and data agree on p - 2 bytes, so the sizes
    // look right and the shortage shows only while unpacking.
    struct Case {
        const char *what;
        bytes file;
    } cases[] = {
        {"method 6", withdata(header(6, 4, 4), {1, 2, 3, 4})},
        {"method -1", withdata(header(-1, 4, 4), {1, 2, 3, 4})},
        {"truncated header", cut},
        {"truncated data", withdata(header(0, 10, 10), {1, 2, 3})},
        {"negative packed size", withdata(header(3, -5, 10), {1, 2, 3})},
        {"negative unpacked size", withdata(header(0, 3, -3), {1, 2, 3})},
        {"stored sizes differ", withdata(header(0, 3, 300), {1, 2, 3})},
        {"unpacked size beyond any method", withdata(header(1, 4, 0x7FFFFFFF), {0x7F, 1, 0x7F, 1})},
        {"stream ends early",
         withdata(header(3, p - 2, 50), bytes(packed.begin(), packed.end() - 2))},
    };
    for (const Case &c : cases) {
        memoryFile("bad.pak", c.file);
        Loaded l = load("bad.pak");
        EXPECT_TRUE(l.null) << c.what;
        EXPECT_EQ(l.size, 0) << c.what;
        zo_filememory_uninstall("bad.pak");
    }
}

TEST_F(PackFile, HeaderAskingMoreMemoryThanCanBeHadIsRefused)
{
    // 300,000 packed bytes may stand for up to 1024 times as many: 300 MB is within
    // that ratio but beyond what the memory manager can give
    const int32_t packed = 300000, unpacked = 300000000;
    // The ratio allows 300,000 * 1024 = 307,200,000 bytes, so 300,000,000 just fits and the
    // refusal must come from the allocation.
    bytes file = header(1, packed, unpacked);
    file.resize(file.size() + packed, 0);
    memoryFile("big.pak", file);
    zotest::captureConsole();
    // Counted after the memory file and console capture are set up, so their blocks belong to the
    // baseline.
    int32_t blocks = zo_lowmem_getnbusedblock();
    Loaded l = load("big.pak");
    EXPECT_TRUE(l.null);
    EXPECT_EQ(l.size, 0);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), blocks) << "nothing of the load stays allocated";
    EXPECT_EQ(zotest::consoleLines(),
              std::vector<std::string>{"zo_packfile_load() error: [big.pak] not enough memory!"});
    EXPECT_EQ(ptr_tfileglobal->nbfile, 0) << "the file was closed";
    zo_filememory_uninstall("big.pak");
}

// Either block the header sizes may be refused: the load gives back the file and the
// block it took before the refusal is printed, so a console hook that runs then finds
// nothing of the load open or allocated.
TEST_F(PackFile, MemoryRefusalGivesEverythingBackBeforeItsMessage)
{
    struct Case {
        const char *what;
        int32_t packed, unpacked;
    };
    // In the second case the 1000-byte block is obtained first and must be given back when the
    // 300,000,000-byte one is refused.
    const Case cases[] = {
        {"unpacked block", 300000, 300000000},
        {"packed block after the unpacked one", 300000000, 1000},
    };
    for (const Case &c : cases) {
        // a sparse disc file: the packed data reads as zeros without taking the space
        platform.addDiscFile("big.pak", header(1, c.packed, c.unpacked));
        // The length matches the header, so the file is not refused as truncated before memory is
        // asked for.
        std::filesystem::resize_file(platform.discFile("big.pak"), 36 + (uintmax_t)c.packed);
        // A value still at -1 after the load means the hook never ran.
        int32_t openatmessage = -1, blocksatmessage = -1;
        // the console hook takes its blocks first
        zotest::captureConsole([&](const std::string &) {
            openatmessage = ptr_tfileglobal->nbfile;
            blocksatmessage = zo_lowmem_getnbusedblock();
        });
        const int32_t blocks = zo_lowmem_getnbusedblock();
        Loaded l = load("big.pak");
        EXPECT_TRUE(l.null) << c.what;
        EXPECT_EQ(
            zotest::consoleLines(),
            std::vector<std::string>{"zo_packfile_load() error: [big.pak] not enough memory!"})
            << c.what;
        EXPECT_EQ(openatmessage, 0) << c.what;
        EXPECT_EQ(blocksatmessage, blocks) << c.what;
        EXPECT_EQ(zo_lowmem_getnbusedblock(), blocks) << c.what;
        // The hook holds references to locals of this round, so it must not run after the round
        // ends.
        zo_plugin_callbackfree();
    }
}

TEST_F(PackFile, SaveRefusesAnUnknownMethod)
{
    zo_filememory_directcreate("x.pak");
    // Method 7 lies outside the 0 to 5 that round-trip, and the file created beforehand must stay
    // empty, without even a header.
    zo_packfile_save("x.pak", "x", "abc", 7, 3);
    EXPECT_TRUE(memoryBytes("x.pak").empty());
}

TEST_F(PackFile, ScriptFunctionsAreRegistered)
{
    zo_packfile_ginstall(nullptr);
    for (const char *name : {"zo_packfile_ginstall", "zo_packfile_load", "zo_packfile_save"})
        EXPECT_NE(zo_plugin_callbackgetnamedfunction(name), nullptr) << name;
}
