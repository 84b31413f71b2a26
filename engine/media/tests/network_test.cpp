// The network module over a loopback in the driver's network hook slots: wire bytes
// of typed values, strings and blocks, the blocking retry on the virtual clock, a
// connection that drops, and the console's driver without hooks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_network.h"
#include "platform/sdk/os.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testnetwork.h"
#include "tests/support/zo_testscript.h"

namespace
{

using bytes = std::vector<uint8_t>;

// Fixture that keeps a driver run alive around each test and checks that the test gives back its
// memory blocks. The driver is a member, so it exists before the first count and outlives the last
// one, and its own blocks do not disturb the comparison. A Loopback is a local of the test body
// and is gone before TearDown() runs.
class NetworkTest : public ::testing::Test
{
protected:
    zotest::DriverRun driver;
    int32_t usedblocks = 0;

    void SetUp() override { usedblocks = zo_lowmem_getnbusedblock(); }
    void TearDown() override
    {
        // The callbacks are released before the count, so that the comparison is made with no
        // hooks left over from the test.
        zo_plugin_callbackfree();
        EXPECT_EQ(zo_lowmem_getnbusedblock(), usedblocks) << "memory blocks were leaked";
    }
    // Searches the captured console text as a whole. The tests call zotest::captureConsole()
    // before the action whose message they look for.
    static bool consoleHas(const std::string &part)
    {
        return zotest::consoleText().find(part) != std::string::npos;
    }
    // Milliseconds from the system clock. The tests compare differences of it exactly, which works
    // only because waiting advances a virtual clock.
    static int64_t nowms() { return OSTicksToMilliseconds(OSGetTime()); }
};

TEST_F(NetworkTest, TypedValuesTravelLittleEndian)
{
    // The loopback records what is written in state.sent and also hands it back to the reader, so
    // one handle serves both ends.
    zotest::Loopback net;
    void *c = zo_network_clientconnect("peer");
    ASSERT_EQ(c, zotest::loopbackHandle());
    // The value that comes back may differ from the one written, as the width and the sign belong
    // to the reader: -2 travels as 0xFE and reads as -2 signed but 254 unsigned, and 0x17F loses
    // its high bits and reads as 127.
    struct Case {
        const char *what;
        int32_t (*write)(void *, int32_t, int32_t);
        int32_t (*read)(void *, int32_t *, int32_t);
        int32_t value;
        bytes wire;
        int32_t back;
    } cases[] = {
        {"int8", zo_network_writeint8, zo_network_readint8, -2, {0xFE}, -2},
        {"uint8", zo_network_writeint8, zo_network_readuint8, -2, {0xFE}, 254},
        {"int8 high bits dropped", zo_network_writeint8, zo_network_readint8, 0x17F, {0x7F}, 127},
        {"int16", zo_network_writeint16, zo_network_readint16, -2, {0xFE, 0xFF}, -2},
        {"uint16", zo_network_writeint16, zo_network_readuint16, -2, {0xFE, 0xFF}, 65534},
        {"int",
         zo_network_writeint,
         zo_network_readint,
         -123456789,
         {0xEB, 0x32, 0xA4, 0xF8},
         -123456789},
        {"long", zo_network_writelong, zo_network_readlong, 0x01020304, {4, 3, 2, 1}, 0x01020304},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.what);
        net.state.sent.clear();
        // With data ready, blocking and non-blocking calls must behave alike, so after both rounds
        // the record holds the wire bytes twice.
        for (int32_t blocking = 0; blocking < 2; blocking++) {
            EXPECT_EQ(t.write(c, t.value, blocking), int32_t(t.wire.size()));
            // The preset has bits in the second byte, so a read that stored only one byte would
            // show: 254 would come back as 0x55FE.
            int32_t v = 0x5555;
            EXPECT_EQ(t.read(c, &v, blocking), int32_t(t.wire.size()));
            EXPECT_EQ(v, t.back);
        }
        bytes twice = t.wire;
        twice.insert(twice.end(), t.wire.begin(), t.wire.end());
        EXPECT_EQ(net.state.sent, twice);
    }

    net.state.sent.clear();
    EXPECT_EQ(zo_network_writefloat(c, -1.5f, 1), 4);
    // -1.5 is 0xBFC00000 as an IEEE 754 single, sent low byte first like the integers.
    EXPECT_EQ(net.state.sent, (bytes{0x00, 0x00, 0xC0, 0xBF}));
    float f = 0.0f;
    EXPECT_EQ(zo_network_readfloat(c, &f, 1), 4);
    EXPECT_EQ(f, -1.5f);

    net.state.sent.clear();
    // A pointer travels as 4 bytes, so a 64-bit one does not survive the trip: 0xABCDEF0012345678
    // returns as 0x12345678. Only values that fit 32 bits come back whole.
    void *token = reinterpret_cast<void *>(uintptr_t(0xABCDEF0012345678ull));
    EXPECT_EQ(zo_network_writevoid(c, token, 1), 4);
    EXPECT_EQ(net.state.sent, (bytes{0x78, 0x56, 0x34, 0x12})) << "the low 32 bits";
    void *back = nullptr;
    EXPECT_EQ(zo_network_readvoid(c, &back, 1), 4);
    EXPECT_EQ(back, reinterpret_cast<void *>(uintptr_t(0x12345678u))) << "zero-extended";
}

TEST_F(NetworkTest, StringsCarryTheirLengthAndTerminator)
{
    zotest::Loopback net;
    void *c = zo_network_clientconnect("peer");
    // The prefix is a 4-byte length that counts the terminator: "abc" announces 4 and takes 4 + 4
    // = 8 bytes, which is also the answer of both calls.
    EXPECT_EQ(zo_network_writestring(c, "abc", 1), 8);
    EXPECT_EQ(net.state.sent, (bytes{4, 0, 0, 0, 'a', 'b', 'c', 0}));
    char text[512];
    // The buffer is filled with 'x' so that the end of the text must come from the read and not
    // from a zero that was already there.
    memset(text, 'x', sizeof text);
    EXPECT_EQ(zo_network_readstring(c, text, 1), 8);
    EXPECT_STREQ(text, "abc");

    EXPECT_EQ(zo_network_writestring(c, "", 0), 5) << "the terminator alone";
    EXPECT_EQ(zo_network_readstring(c, text, 0), 5);
    EXPECT_STREQ(text, "");

    // a text of 511 characters fills the string exactly
    std::string longest(511, 'q');
    // 511 characters and the terminator make 512 bytes, the full size of the receiving buffer, and
    // nothing may be cut.
    EXPECT_EQ(zo_network_writestring(c, longest.c_str(), 1), 4 + 512);
    EXPECT_EQ(zo_network_readstring(c, text, 1), 4 + 512);
    EXPECT_EQ(std::string(text), longest);
    EXPECT_TRUE(net.state.incoming.empty());

    // an announced length of 0 has nothing after the prefix
    net.queue(bytes{0, 0, 0, 0});
    strcpy(text, "old");
    // The answer is 0 and not the 4 bytes of the prefix, and the old text is replaced by an empty
    // one.
    EXPECT_EQ(zo_network_readstring(c, text, 1), 0);
    EXPECT_STREQ(text, "");
}

TEST_F(NetworkTest, AnOverlongStringKeepsItsStartAndStaysInStep)
{
    zotest::Loopback net;
    void *c = zo_network_clientconnect("peer");
    // 0xD0, 0x07 is 0x07D0 = 2000, made up of 1999 letters and the terminator, far more than the
    // 512 bytes a string holds.
    bytes wire = {0xD0, 0x07, 0, 0}; // 2000
    for (int32_t i = 0; i < 1999; i++)
        wire.push_back(uint8_t('A' + i % 26));
    wire.push_back(0);
    wire.insert(wire.end(), {0x2A, 0, 0, 0}); // an int after the string
    net.queue(wire);
    // the string lies inside a larger block: nothing past its 512 bytes may change
    std::vector<char> block(1024, '#');
    // The answer counts what was taken off the wire, not what was kept: 2004 bytes are read, while
    // the text holds 511 characters and a terminator in its last byte.
    EXPECT_EQ(zo_network_readstring(c, block.data(), 1), 4 + 2000);
    EXPECT_EQ(strlen(block.data()), 511u);
    EXPECT_EQ(std::string(block.data(), 3), "ABC");
    for (size_t i = 512; i < block.size(); i++)
        ASSERT_EQ(block[i], '#') << i;
    // The int after the string is the proof of being in step. If the 1488 surplus bytes stayed in
    // the queue, letters would be read as the number.
    int32_t next = 0;
    EXPECT_EQ(zo_network_readint(c, &next, 1), 4);
    EXPECT_EQ(next, 42) << "the rest of the text was read and dropped";

    // a text sent without its terminator is still ended inside the string
    net.queue(bytes{3, 0, 0, 0, 'x', 'y', 'z'});
    // Refilling with '#' makes sure that the zero after "xyz" is written by the reader, since the
    // wire carries none.
    memset(block.data(), '#', block.size());
    EXPECT_EQ(zo_network_readstring(c, block.data(), 1), 7);
    EXPECT_STREQ(block.data(), "xyz");

    // a length that no 32-bit count can hold is refused
    zotest::captureConsole();
    net.queue(bytes{0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(zo_network_readstring(c, block.data(), 1), 0);
    EXPECT_STREQ(block.data(), "");
    EXPECT_TRUE(consoleHas("zo_network_readstring() error"));
}

TEST_F(NetworkTest, BlocksRoundTripStoredAndPacked)
{
    zotest::Loopback net;
    void *c = zo_network_clientconnect("peer");
    // Runs of 40 equal bytes, with values from 0 to 74, so that the packing methods have something
    // to gain.
    bytes data(3000);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = uint8_t(i / 40);
    for (int32_t method : {0, 1, 3, 5}) {
        SCOPED_TRACE(method);
        net.state.sent.clear();
        // The answer is the size on the wire. The reader has to be told this size, the unpacked
        // size and the method, so both ends must agree on all three.
        int32_t sent = zo_network_writedata(c, int32_t(data.size()), data.data(), method, 1);
        ASSERT_GT(sent, 0);
        EXPECT_EQ(sent, int32_t(net.state.sent.size()));
        if (method != 0) {
            EXPECT_LT(sent, int32_t(data.size())) << "packed";
        }
        // 0xEE does not occur in the data, so a byte the reader left untouched would be noticed.
        bytes back(data.size(), 0xEE);
        EXPECT_EQ(zo_network_readdata(c, sent, int32_t(back.size()), back.data(), method, 1), sent);
        EXPECT_EQ(back, data);
    }
}

TEST_F(NetworkTest, BlockReaderRefusesBadSizesAndDamagedBlocks)
{
    zotest::Loopback net;
    void *c = zo_network_clientconnect("peer");
    zotest::captureConsole();
    bytes out(64, 0);
    // The rows cover a wire size or an unpacked size that is zero or negative and a method just
    // outside 0..5. In the last one a stored block of 8 bytes does not fit into 7.
    struct Case {
        int32_t size, unpacked, method;
    } refused[] = {{0, 64, 1}, {-4, 64, 1}, {8, 0, 1}, {8, -1, 0},
                   {8, 64, 6}, {8, 64, -1}, {8, 7, 0}};
    // Eight bytes are waiting, so a refused call could have read something. They must all still be
    // there afterwards, which shows that the arguments are checked before the connection is
    // touched.
    net.queue(bytes(8, 1));
    for (const Case &r : refused) {
        SCOPED_TRACE(r.size);
        EXPECT_EQ(zo_network_readdata(c, r.size, r.unpacked, out.data(), r.method, 1), 0);
    }
    EXPECT_EQ(net.state.incoming.size(), 8u) << "nothing was read";
    EXPECT_TRUE(consoleHas("zo_network_readdata() error"));

    // a packed block whose stream claims more than the unpacked size: no write past it
    bytes big(4000, 7);
    int32_t packed = zo_network_writedata(c, int32_t(big.size()), big.data(), 1, 1);
    ASSERT_GT(packed, 0);
    // The eight bytes left from the refused calls are still at the head of the queue and would be
    // taken for the start of the packed block.
    net.state.incoming.erase(net.state.incoming.begin(), net.state.incoming.begin() + 8);
    EXPECT_EQ(zo_network_readdata(c, packed, int32_t(out.size()), out.data(), 1, 1), 0);
    EXPECT_TRUE(consoleHas("damaged block"));
}

TEST_F(NetworkTest, BlockingReadWaitsInStepsOfTheRetryDelay)
{
    zotest::Loopback net;
    void *c = zo_network_clientconnect("peer");
    net.queue(bytes{0x2A, 0, 0, 0});
    // Three attempts find nothing and each is followed by a wait of 100 ms, so the fourth succeeds
    // after exactly 300 ms.
    net.state.holdreads = 3; // the data comes at the fourth attempt
    int64_t t0 = nowms();
    int32_t v = 0;
    EXPECT_EQ(zo_network_readint(c, &v, 1), 4);
    EXPECT_EQ(v, 42);
    EXPECT_EQ(net.state.readattempts, 4);
    EXPECT_EQ(nowms() - t0, 300);

    // non-blocking: one attempt, the driver's answer, 0 stored
    net.queue(bytes{1, 0, 0, 0});
    net.state.holdreads = 1;
    v = 9;
    EXPECT_EQ(zo_network_readint(c, &v, 0), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(net.state.readattempts, 5);

    // a non-blocking block read that found nothing reports nothing, stored or packed
    bytes block = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int32_t method : {0, 1}) {
        SCOPED_TRACE(method);
        // The int of the failed non-blocking read is still queued and would otherwise be read
        // ahead of the block.
        net.state.incoming.clear();
        int32_t sent = zo_network_writedata(c, 8, block.data(), method, 1);
        ASSERT_GT(sent, 0);
        // The first read is held back and must leave the output untouched, unlike the typed reads,
        // which store 0. The block is not lost: the second read returns all of it.
        net.state.holdreads = 1;
        bytes out(8, 0xEE);
        EXPECT_EQ(zo_network_readdata(c, sent, 8, out.data(), method, 0), 0);
        EXPECT_EQ(out, bytes(8, 0xEE));
        EXPECT_EQ(zo_network_readdata(c, sent, 8, out.data(), method, 0), sent);
        EXPECT_EQ(out, block);
    }

    // the connection drops while a blocking read waits
    net.state.incoming.clear();
    // Two attempts, each with its 100 ms wait, pass before the drop ends the call, hence 200 ms.
    // The reader then stores 0 instead of leaving the 9.
    net.state.dropafterreads = 2;
    t0 = nowms();
    v = 9;
    EXPECT_EQ(zo_network_readint(c, &v, 1), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(nowms() - t0, 200);
    char text[512] = "old";
    EXPECT_EQ(zo_network_readstring(c, text, 1), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(zo_network_writeint(c, 5, 1), 0) << "nothing is sent on a dead connection";
    EXPECT_EQ(zo_network_writestring(c, "abc", 1), 0);
}

TEST_F(NetworkTest, StringThatBreaksOffAnswersZero)
{
    zotest::Loopback net;
    void *c = zo_network_clientconnect("peer");
    // Ten bytes are announced and two arrive. The partial "ab" is not handed out: the caller gets
    // an empty text and the answer 0.
    net.queue(bytes{10, 0, 0, 0, 'a', 'b'});
    // Hanging up once the queue runs dry gives the blocking read an end, as it would go on waiting
    // for the other eight bytes on a live connection.
    net.state.hangupwhenstarved = true;
    char text[512] = "old";
    EXPECT_EQ(zo_network_readstring(c, text, 1), 0);
    EXPECT_STREQ(text, "");
}

TEST_F(NetworkTest, WithoutHooksEveryOperationAnswersZero)
{
    // The outputs start with values other than zero, so the checks show that a failed read clears
    // them. The handle is null here and each call has to accept it.
    char text[512] = "old";
    int32_t v = 7;
    float f = 7.0f;
    void *p = &v;
    EXPECT_EQ(zo_network_isenabled(), 0);
    EXPECT_EQ(zo_network_serverconnect("server"), nullptr);
    void *c = zo_network_clientconnect("peer");
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(zo_network_getstatus(c), 0);
    EXPECT_EQ(zo_network_readint(c, &v, 1), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(zo_network_readfloat(c, &f, 1), 0);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(zo_network_readvoid(c, &p, 1), 0);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(zo_network_readstring(c, text, 1), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(zo_network_writestring(c, "abc", 1), 0);
    // The buffer and the sizes are valid, so the answer 0 comes from the absent connection and not
    // from an argument check.
    uint8_t raw[4] = {1, 2, 3, 4};
    EXPECT_EQ(zo_network_write(c, raw, 4, 1), 0);
    EXPECT_EQ(zo_network_readdata(c, 4, 4, raw, 0, 1), 0);
}

TEST_F(NetworkTest, ScriptBindingsRegisterTwentyEightNames)
{
    EXPECT_EQ(zotest::namesRegisteredBy(zo_network_ginstall), 28);
    zo_network_ginstall(nullptr);
    {
        // the console's driver, through the scripts' own calls
        EXPECT_EQ(zotest::callVoid("zo_network_clientconnect", {"peer"}), nullptr);
        // A script read stores its result in the argument slot it was given: the 77 in slot 1 is
        // replaced by 0. Strings go straight into the caller's buffer instead.
        EXPECT_EQ(zotest::callInt("zo_network_readint", {nullptr, 77, 1}), 0);
        EXPECT_EQ(zotest::slotInt(1), 0);
        EXPECT_EQ(zotest::callInt("zo_network_readfloat", {nullptr, 7.5f, 1}), 0);
        EXPECT_EQ(zotest::slotFloat(1), 0.0f);
        char text[512] = "old";
        EXPECT_EQ(zotest::callInt("zo_network_readstring", {nullptr, text, 1}), 0);
        EXPECT_STREQ(text, "");
    }
    // The loopback is created only now, because the calls above need the driver without hooks.
    zotest::Loopback net;
    void *c = zotest::callVoid("zo_network_clientconnect", {"peer"});
    ASSERT_EQ(c, zotest::loopbackHandle());
    EXPECT_EQ(zotest::callInt("zo_network_writeint16", {c, -2, 1}), 2);
    EXPECT_EQ(zotest::callInt("zo_network_readuint16", {c, 0, 1}), 2);
    EXPECT_EQ(zotest::slotInt(1), 65534);
    EXPECT_EQ(zotest::callInt("zo_network_writestring", {c, "hi", 1}), 7);
    char text[512] = "";
    EXPECT_EQ(zotest::callInt("zo_network_readstring", {c, text, 1}), 7);
    EXPECT_STREQ(text, "hi");
    EXPECT_EQ(zotest::callInt("zo_network_getstatus", {c}), 1);
    zotest::callInt("zo_network_disconnect", {c});
    EXPECT_EQ(zotest::callInt("zo_network_getstatus", {c}), 0);
    // Only the increase is compared, so errors counted earlier do not matter. The two calls below
    // add one each.
    int32_t errors = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_network_read", {c, nullptr, 4, 0}), 0);
    zotest::callInt("zo_network_ginstall", {nullptr});
    EXPECT_EQ(zotest::errorCount(), errors + 2) << "a null buffer and a null class are reported";
}

} // namespace
