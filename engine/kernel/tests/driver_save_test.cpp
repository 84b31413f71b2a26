// The driver's saves: the "SAVE" envelope written to flash memory and read back,
// every compressor method, damaged, foreign and crafted saves, the save and load
// hooks, and a power cut in the middle of a save.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "platform/sdk/sdk.h"
#include "platform/wii/zo_lowdriver.h"
#include "tests/support/zo_testdriver.h"

using zotest::bytes;

namespace
{

// The engine's CRC, written out here: reflected CRC-32 table, register starting
// at 0, no final complement.
uint32_t crcof(const uint8_t *p, size_t n)
{
    // The table is rebuilt on every call: each entry is its index pushed through eight shift steps
    // of the reflected polynomial.
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    // With a zero start, leading zero bytes leave the register at 0, and the result differs from
    // the usual CRC-32, which starts with all bits set and inverts at the end.
    uint32_t crc = 0;
    for (size_t i = 0; i < n; i++)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// An envelope made by hand, its CRC right for what it holds.
bytes envelope(uint32_t method, uint32_t unpacked, const bytes &packed, int32_t packedfield = -1)
{
    // The magic fills bytes 0 to 3 and the next four are kept for the CRC. After them come the
    // unpacked size at 8, the method at 12, the packed size at 16 and the data at 20.
    bytes e = {'S', 'A', 'V', 'E', 0, 0, 0, 0};
    zotest::putLE32(e, unpacked);
    zotest::putLE32(e, method);
    // The default of -1 stores the true packed size; 0 or more writes a false one, as the cases
    // with packed size 3 and 0 do.
    zotest::putLE32(e, packedfield >= 0 ? uint32_t(packedfield) : uint32_t(packed.size()));
    e.insert(e.end(), packed.begin(), packed.end());
    // The CRC covers everything from byte 8 on, so it can be computed only once the header fields
    // and the data are in place. It is then stored low byte first.
    uint32_t crc = crcof(e.data() + 8, e.size() - 8);
    for (int i = 0; i < 4; i++)
        e[4 + i] = uint8_t(crc >> (8 * i));
    return e;
}

// Save data with runs and repeats, so that every method has something to pack.
bytes profiles()
{
    bytes d = zotest::pattern(6480, 11);
    // The data changes character every 60 bytes: 0 to 59 keep the pattern, 60 to 119 become zeros,
    // 120 to 179 repeat a 15-character text, and the cycle begins again at 180.
    for (size_t i = 0; i < d.size(); i++) {
        if ((i / 60) % 3 == 1)
            d[i] = 0;
        else if ((i / 60) % 3 == 2)
            d[i] = uint8_t("garden profile "[i % 15]);
    }
    return d;
}

class DriverSave : public ::testing::Test
{
protected:
    zotest::DriverRun run;

    std::string savefile(const std::string &file)
    {
        return run.platform().userFile("nand/" + file);
    }
    // The cast only fits the driver's non-const parameter; callers go on comparing against the
    // same data afterwards.
    int32_t save(const char *name, const bytes &data, int32_t method)
    {
        return zo_driver_memorycardsave(name, const_cast<uint8_t *>(data.data()),
                                        int32_t(data.size()), method);
    }
    bytes load(const char *name, int32_t *answer)
    {
        // Both start with stale values, so the checks below prove that a failed load resets them
        // to null and 0.
        void *data = reinterpret_cast<void *>(1);
        int32_t size = -1;
        *answer = zo_driver_memorycardload(name, &data, &size);
        if (*answer != 1) {
            EXPECT_EQ(nullptr, data);
            EXPECT_EQ(0, size);
            return {};
        }
        bytes out(static_cast<uint8_t *>(data), static_cast<uint8_t *>(data) + size);
        // A loaded block belongs to the caller, so it is freed once its bytes are copied out.
        zo_mem_deallocdebug(data, __FILE__, __LINE__);
        return out;
    }
};

} // namespace

TEST_F(DriverSave, ProfilesSaveAsA6500ByteEnvelopeThatLoadsBack)
{
    const bytes data = profiles();
    ASSERT_EQ(1, save("GARD", data, 0));
    bytes file = zotest::readFile(savefile("GARD.sav"));
    // Method 0 stores the data as it is: 20 header bytes plus 6480 make 6500.
    ASSERT_EQ(6500u, file.size());
    EXPECT_EQ(0, memcmp(file.data(), "SAVE", 4));
    EXPECT_EQ(6480u, zotest::getLE32(file, 8));
    EXPECT_EQ(0u, zotest::getLE32(file, 12));
    EXPECT_EQ(6480u, zotest::getLE32(file, 16));
    EXPECT_EQ(crcof(file.data() + 8, file.size() - 8), zotest::getLE32(file, 4));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), file.begin() + 20));
    int32_t answer;
    EXPECT_EQ(data, load("GARD", &answer));
    EXPECT_EQ(1, answer);
}

TEST_F(DriverSave, EveryMethodLoadsBackAndMethodsAreClamped)
{
    const bytes data = profiles();
    // Each entry pairs with the one at the same index in the next array: -3 is stored as 0 and 9
    // as 5, while 0 to 5 stay as given.
    const int32_t given[] = {-3, 0, 1, 2, 3, 4, 5, 9};
    const uint32_t stored[] = {0, 0, 1, 2, 3, 4, 5, 5};
    for (size_t i = 0; i < sizeof given / sizeof given[0]; i++) {
        SCOPED_TRACE(given[i]);
        ASSERT_EQ(1, save("M", data, given[i]));
        bytes file = zotest::readFile(savefile("M.sav"));
        EXPECT_EQ(stored[i], zotest::getLE32(file, 12));
        EXPECT_EQ(file.size(), 20 + zotest::getLE32(file, 16));
        // Method 0 does not pack, so only the others must come out smaller than the header plus
        // the raw data.
        if (stored[i] != 0) {
            EXPECT_LT(file.size(), 20 + data.size()) << "packed";
        }
        int32_t answer;
        EXPECT_EQ(data, load("M", &answer));
        EXPECT_EQ(1, answer);
    }
}

TEST_F(DriverSave, DamagedForeignAndCraftedSavesAreRecognised)
{
    const bytes data = profiles();
    ASSERT_EQ(1, save("GARD", data, 0));
    const bytes good = zotest::readFile(savefile("GARD.sav"));
    // Changes one bit in a copy of the good save and leaves its stored CRC alone, so any byte from
    // 8 on no longer matches it.
    auto flipped = [&](size_t at) {
        bytes b = good;
        b[at] ^= 0x40;
        return b;
    };
    // The magic lies outside the CRC's range, so this save still has a matching CRC and can be
    // refused only for its magic.
    bytes foreign = good;
    memcpy(foreign.data(), "SAVF", 4);
    bytes shortforeign(good.begin(), good.begin() + 20);
    memcpy(shortforeign.data(), "XXXX", 4);
    const bytes ten(10, 'A'), rle = {0x09, 'A'}; // run-length: 10 times 'A'
    bytes trailing = rle;
    trailing.push_back(0);

    // The flipped saves fail on their CRC. Those built by envelope() carry a correct one, so their
    // refusal has to come from the checks on method, sizes and stream.
    struct Case {
        const char *what;
        bytes file;
        int32_t answer;
    } cases[] = {
        {"unpacked size changed", flipped(8), -2},
        {"method changed", flipped(12), -2},
        {"packed size changed", flipped(16), -2},
        {"first data byte", flipped(20), -2},
        {"a data byte", flipped(3000), -2},
        {"last data byte", flipped(good.size() - 1), -2},
        {"the CRC itself", flipped(5), -2},
        {"20 bytes", bytes(good.begin(), good.begin() + 20), -2},
        {"10 bytes", bytes(good.begin(), good.begin() + 10), -2},
        {"another magic", foreign, -2},
        {"another magic, 20 bytes: too short first", shortforeign, -2},
        {"run-length, exact", envelope(1, 10, rle), 1},
        {"huge unpacked size", envelope(4, 0x7FFFFFFF, rle), -2},
        {"just over the largest save", envelope(2, (4 << 20) + 1, rle), -2},
        {"negative unpacked size", envelope(1, 0xFFFFFFF0u, rle), -2},
        {"stored, sizes differ", envelope(0, 3, rle), -2},
        {"method 6", envelope(6, 10, rle), -2},
        {"method above 5 taken unsigned", envelope(0xFFFFFFFFu, 2, rle), -2},
        {"packed size past the end", envelope(1, 10, rle, 3), -2},
        {"packed size 0", envelope(1, 10, rle, 0), -2},
        {"packed data longer than its stream", envelope(1, 10, trailing), -2},
        {"stream longer than the unpacked size", envelope(1, 9, rle), -2},
        {"stream shorter than the unpacked size", envelope(1, 11, rle), -2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same save, so none depends on what an earlier one left.
        zotest::writeFile(savefile("GARD.sav"), c.file);
        int32_t answer;
        bytes back = load("GARD", &answer);
        EXPECT_EQ(c.answer, answer);
        // Only the exact run-length case is accepted, and it must unpack to ten letters.
        if (c.answer == 1) {
            EXPECT_EQ(ten, back);
        }
    }
}

TEST_F(DriverSave, MissingSavesPlatformFailuresAndRefusedBlocks)
{
    int32_t answer;
    load("NONE", &answer);
    EXPECT_EQ(0, answer);
    ASSERT_EQ(1, save("GARD", profiles(), 0));
    zo_lowdriver_extsetint(86, 10); // the flash memory reports damage
    load("GARD", &answer);
    EXPECT_EQ(-1, answer);
    EXPECT_EQ(-1, save("GARD", bytes(10, 1), 0));
    // The damage report is lifted again, otherwise the later refusals would prove nothing about
    // their own arguments.
    zo_lowdriver_extsetint(86, 0);

    // a save that could not be loaded back is not written
    EXPECT_EQ(-1, zo_driver_memorycardsave("EMPTY", nullptr, 100, 0));
    EXPECT_EQ(-1, zo_driver_memorycardsave("EMPTY", const_cast<char *>("x"), 0, 0));
    EXPECT_FALSE(zotest::fileExists(savefile("EMPTY.sav")));
    // One byte over 4 << 20, that is 4194305 bytes.
    EXPECT_EQ(-1, save("HUGE", bytes((4 << 20) + 1, 0), 0));
    EXPECT_FALSE(zotest::fileExists(savefile("HUGE.sav")));
    // The refused ten-byte save under the same name must have left the first one intact.
    EXPECT_EQ(profiles(), load("GARD", &answer));
}

namespace
{

bytes g_stored;
std::string g_storedname;
int32_t g_loadanswer;

// Slot 0 holds the name, slot 1 the envelope and slot 2 its size. The bytes are copied so that the
// test can inspect them after the call and loadhook can serve them back.
int32_t savehook()
{
    g_storedname = static_cast<const char *>(zo_plugin_callbackgetvoidparameter(0));
    const uint8_t *e = static_cast<const uint8_t *>(zo_plugin_callbackgetvoidparameter(1));
    g_stored.assign(e, e + zo_plugin_callbackgetintparameter(2));
    return 1;
}

int32_t loadhook()
{
    EXPECT_STREQ("GARD", static_cast<const char *>(zo_plugin_callbackgetvoidparameter(0)));
    // For an answer of 0 the slots are not written, so whatever the test put there stays in place.
    if (g_loadanswer == 1 || g_loadanswer == -1) {
        // the block is the engine's to free, whatever the answer
        void *raw = zo_mem_allocdebug(int32_t(g_stored.size()), __FILE__, __LINE__);
        memcpy(raw, g_stored.data(), g_stored.size());
        zo_plugin_callbacksetvoidparameter(1, raw);
        zo_plugin_callbacksetintparameter(2, int32_t(g_stored.size()));
    }
    return g_loadanswer;
}

} // namespace

TEST_F(DriverSave, HooksStoreAndFetchTheEnvelope)
{
    zo_plugin_callbackinsert("zo_driver_memorycardsavecb", (zo_tfunction)&savehook);
    zo_plugin_callbackinsert("zo_driver_memorycardloadcb", (zo_tfunction)&loadhook);
    const bytes data = profiles();
    // A packing method is used, so the hooks must carry an envelope whose data differs in length
    // from the original.
    ASSERT_EQ(1, save("GARD", data, 3));
    EXPECT_EQ("GARD", g_storedname);
    ASSERT_GT(g_stored.size(), 20u);
    EXPECT_EQ(0, memcmp(g_stored.data(), "SAVE", 4));
    EXPECT_EQ(g_stored.size(), 20 + zotest::getLE32(g_stored, 16));
    EXPECT_FALSE(zotest::fileExists(savefile("GARD.sav"))) << "the hook replaced the platform";

    // With answer -1 the hook still supplies a complete envelope, yet the load must report -1 and
    // no data.
    struct Case {
        int32_t hookanswer, answer;
    } cases[] = {{1, 1}, {0, 0}, {-1, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hookanswer);
        g_loadanswer = c.hookanswer;
        // stale values in the slots are not taken for a block
        zo_plugin_callbacksetvoidparameter(1, reinterpret_cast<void *>(0x1234));
        zo_plugin_callbacksetintparameter(2, 99);
        int32_t answer;
        bytes back = load("GARD", &answer);
        EXPECT_EQ(c.answer, answer);
        if (answer == 1) {
            EXPECT_EQ(data, back);
        }
    }
    // Twenty bytes are a header without data, which the file cases above also expect to fail with
    // -2.
    g_stored.resize(20); // the hook hands back a block too short to hold a save
    g_loadanswer = 1;
    int32_t answer;
    load("GARD", &answer);
    EXPECT_EQ(-2, answer);
}

TEST_F(DriverSave, PowerCutInTheMiddleOfASaveKeepsThePreviousOne)
{
    const bytes old = profiles();
    ASSERT_EQ(1, save("GARD", old, 0));
    bytes fresh = old;
    // Every byte changes, so a mix of old and new data could not pass for either save.
    for (uint8_t &b : fresh)
        b ^= 0x5A;
    // The child shares the files on disk but has its own memory, so killing it leaves this process
    // and its engine running.
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        // The limit is half of the 6500 bytes that a method 0 save takes.
        sdk_setnandwritekill(3250); // the power goes half-way through the write
        save("GARD", fresh, 0);
        _exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // If the write were not cut, the child would reach _exit(0) and this check would fail instead
    // of letting the test pass for nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was cut short";

    int32_t answer;
    EXPECT_EQ(old, load("GARD", &answer)) << "the previous save is whole";
    EXPECT_EQ(1, answer);
    ASSERT_EQ(1, save("GARD", fresh, 0)) << "the next save is not hindered by the leftover";
    EXPECT_EQ(fresh, load("GARD", &answer));
}
