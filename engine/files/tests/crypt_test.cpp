// Tests of the password scrambler: the running-sum and CRC-seeded kinds against rules
// written out here (with zlib's CRC as an independent source of the seed), fixed vectors
// that pin the scrambler's constants, round trips, and the script wrappers.
#include "engine/files/zo_crypt.h"
#include "engine/kernel/zo_plugin.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testplatform.h"
#include "tests/support/zo_testsupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

using zotest::bytes;
using zotest::hex;

namespace
{

// The engine's CRC (register from 0, no final complement) from zlib's, which starts at
// all ones and complements: the two differ by the CRC of as many zero bytes.
uint32_t engineCrc(const std::string &s)
{
    // A CRC is linear over XOR: the starting value and the final complement add a term that
    // depends on the length alone. Both runs carry that term, so XOR cancels it and leaves the CRC
    // of a register started at 0.
    std::vector<uint8_t> zeros(s.size(), 0);
    uLong a = crc32(0, (const Bytef *)s.data(), (uInt)s.size());
    uLong b = crc32(0, zeros.data(), (uInt)zeros.size());
    return (uint32_t)(a ^ b);
}

// The remainder is signed and truncates toward zero, so it lies in -46..46 and the step in
// 33..125. For r = 0xFFFFFFFF, read as -1, the step is 78.
uint8_t refStep(uint32_t r)
{
    return (uint8_t)((int32_t)r % 47 + 79);
}

// The password must not be empty, since the index wraps only after a first character was used. The
// data comes by value, so the caller's bytes stay as they were.
bytes refCrcEncrypt(bytes b, const std::string &pw)
{
    uint32_t crc = engineCrc(pw), r = crc, c = 0;
    size_t p = 0;
    for (auto &x : b) {
        r += (uint8_t)pw[p];
        c += (uint32_t)((int32_t)r % 47 + 79);
        x = (uint8_t)(x + c);
        // The scrambled byte is mixed into the running sum, so each result depends on the ones
        // before it. Decryption can follow because it has that same byte at hand.
        c ^= x;
        // At the end of the password the register returns to the seed while c runs on: with six
        // characters, byte 6 uses the step of byte 0.
        if (++p == pw.size()) {
            p = 0;
            r = crc;
        }
    }
    return b;
}

// Takes the steps of the first pass through the password, one key character each, without the
// running sum.
std::string refKey(const std::string &pw)
{
    uint32_t r = engineCrc(pw);
    std::string key;
    for (char ch : pw) {
        r += (uint8_t)ch;
        key += (char)refStep(r);
    }
    return key;
}

std::string key(const std::string &pw, int32_t kind)
{
    // Holds the longest test password, 511 characters, with its terminator. The 'x' filling makes
    // a missing terminator visible as extra characters, and the zero in the last place still ends
    // the string.
    char buffer[600];
    memset(buffer, 'x', sizeof buffer);
    buffer[599] = 0;
    zo_crypt_generatepublickey(pw.c_str(), buffer, kind);
    return buffer;
}

const std::vector<std::string> &passwords()
{
    static const std::vector<std::string> all = {"a",
                                                 "garden",
                                                 "Dizoze",
                                                 "\xC3\xA9t\xC3\xA9 \xFF\x80!",
                                                 std::string(300, 'q') + "!",
                                                 std::string(511, 'z')};
    return all;
}

class Crypt : public ::testing::Test
{
protected:
    // Declared before the driver, so it is constructed first and destroyed last.
    zotest::TestPlatform platform;
    zotest::DriverRun driver;
};

} // namespace

TEST(CryptRules, EmptyPasswordChangesNothing)
{
    bytes data = zotest::pattern(64, 2);
    for (int32_t kind : {0, 1, 2}) {
        bytes b = data;
        zo_crypt_encrypt((int32_t)b.size(), b.data(), "", kind);
        EXPECT_EQ(data, b) << kind;
        zo_crypt_decrypt((int32_t)b.size(), b.data(), "", kind);
        EXPECT_EQ(data, b) << kind;
        // The buffer starts full of 'x', so an empty result proves that a terminator was written.
        EXPECT_EQ("", key("", kind)) << kind;
    }
}

TEST(CryptRules, RunningSumAddsMultiplesOfTheCharacter)
{
    struct {
        const char *password;
        int step; // the character as a signed byte
    } cases[] = {{"\x05", 5}, {"\xFD", -3}, {"A", 65}};
    for (auto c : cases) {
        bytes b(600, 0x10), want;
        // Byte i gets step times i + 1, modulo 256: for "\xFD" the first byte goes from 0x10 to
        // 0x0D.
        for (int i = 0; i < 600; i++)
            want.push_back((uint8_t)(0x10 + c.step * (i + 1)));
        zo_crypt_encrypt((int32_t)b.size(), b.data(), c.password, 1);
        EXPECT_EQ(want, b) << c.step;
        zo_crypt_decrypt((int32_t)b.size(), b.data(), c.password, 1);
        EXPECT_EQ(bytes(600, 0x10), b) << c.step;
    }
}

TEST(CryptRules, CrcKindAndKeysFollowTheirRules)
{
    // With the top bit set, a signed and an unsigned remainder by 47 differ, so this seed tells
    // the two apart.
    ASSERT_GE(engineCrc("Dizoze"), 0x80000000u) << "a seed read as negative is covered";
    bytes data = zotest::pattern(1000, 4);
    for (auto &pw : passwords()) {
        bytes b = data;
        zo_crypt_encrypt((int32_t)b.size(), b.data(), pw.c_str(), 2);
        EXPECT_EQ(refCrcEncrypt(data, pw), b) << pw;
        EXPECT_EQ(refKey(pw), key(pw, 2)) << pw;
        EXPECT_EQ(key(pw, 1), key(pw, 2)) << pw;
        EXPECT_EQ(pw, key(pw, 0));
    }
}

TEST(CryptRules, FixedVectorsKeepTheConstants)
{
    // scrambled data and keys stored by earlier runs must stay readable
    EXPECT_EQ("1<):'.", key("Dizoze", 2));
    EXPECT_EQ(",/CI!1", key("garden", 1));
    bytes b = {'H', 'e', 'l', 'l', 'o', ',', ' ', 'g', 'a', 'r', 'd', 'e', 'n', '!'};
    zo_crypt_encrypt((int32_t)b.size(), b.data(), "Dizoze", 2);
    // The first key character is '1' (0x31), and 0x48 + 0x31 = 0x79. The sum becomes 0x31 ^ 0x79 =
    // 0x48, the next step '<' (0x3C) makes it 0x84, and 0x65 + 0x84 = 0xE9.
    EXPECT_EQ("79 e9 02 3a 8a eb a5 c3 29 8d 21 2f 84 ef", hex(b.data(), b.size()));
}

TEST(CryptRules, KeysArePrintableAndAsLongAsThePassword)
{
    for (auto &pw : passwords()) {
        std::string k = key(pw, 2);
        ASSERT_EQ(pw.size(), k.size());
        for (char ch : k)
            EXPECT_TRUE(ch >= 33 && ch <= 125) << (int)ch;
    }
}

TEST(CryptRules, EveryKindRoundTripsAndOtherKindsDoNothing)
{
    bytes data = zotest::pattern(777, 8);
    for (int32_t kind : {1, 2}) {
        for (auto &pw : passwords()) {
            for (size_t len : {1u, 7u, 777u}) {
                bytes b(data.begin(), data.begin() + (ptrdiff_t)len);
                zo_crypt_encrypt((int32_t)len, b.data(), pw.c_str(), kind);
                if (len == 777) {
                    EXPECT_NE(bytes(data.begin(), data.begin() + (ptrdiff_t)len), b);
                }
                // Decryption works in place, so the attempt with another password needs its own
                // copy.
                bytes wrong = b;
                zo_crypt_decrypt((int32_t)len, b.data(), pw.c_str(), kind);
                EXPECT_EQ(bytes(data.begin(), data.begin() + (ptrdiff_t)len), b)
                    << "kind " << kind << " length " << len;
                if (len == 777) { // another password does not restore it
                    zo_crypt_decrypt((int32_t)len, wrong.data(), "other", kind);
                    EXPECT_NE(b, wrong);
                }
            }
        }
    }
    // The two passwords differ on purpose: a kind that did scramble would not be undone by the
    // second call and would show.
    for (int32_t kind : {-1, 0, 3, 99}) {
        bytes b = data;
        zo_crypt_encrypt((int32_t)b.size(), b.data(), "garden", kind);
        zo_crypt_decrypt((int32_t)b.size(), b.data(), "mole", kind);
        EXPECT_EQ(data, b) << kind;
    }
    for (int32_t kind : {-1, 3}) {
        char k[8] = "untouch";
        zo_crypt_generatepublickey("garden", k, kind);
        EXPECT_STREQ("untouch", k) << kind;
    }
}

TEST_F(Crypt, WrappersServeAsCallbacksWithTheirArgumentsInTheSlots)
{
    zo_crypt_ginstall(nullptr);
    zo_tplugincallback *enc = zo_plugin_callbackgetnamedfunction("zo_crypt_encrypt");
    zo_tplugincallback *dec = zo_plugin_callbackgetnamedfunction("zo_crypt_decrypt");
    zo_tplugincallback *gen = zo_plugin_callbackgetnamedfunction("zo_crypt_generatepublickey");
    ASSERT_TRUE(enc && dec && gen && zo_plugin_callbackgetnamedfunction("zo_crypt_ginstall"));

    bytes data = zotest::pattern(300, 5), b = data, want = data;
    // The expected bytes come from the direct call, so the wrapper is measured against the
    // function itself.
    zo_crypt_encrypt((int32_t)want.size(), want.data(), "garden", 2);
    char password[] = "garden";
    zo_plugin_callbacksetintparameter(0, (int32_t)b.size());
    zo_plugin_callbacksetvoidparameter(1, b.data());
    zo_plugin_callbacksetvoidparameter(2, password);
    zo_plugin_callbacksetintparameter(3, 2);
    EXPECT_EQ(0, zo_plugin_callbackrunintfunction(enc));
    EXPECT_EQ(want, b);
    // No slot is set again, so the arguments must survive the first run.
    EXPECT_EQ(0, zo_plugin_callbackrunintfunction(dec));
    EXPECT_EQ(data, b);

    char k[16] = {};
    zo_plugin_callbacksetvoidparameter(0, password);
    zo_plugin_callbacksetvoidparameter(1, k);
    zo_plugin_callbacksetintparameter(2, 1);
    EXPECT_EQ(0, zo_plugin_callbackrunintfunction(gen));
    EXPECT_EQ(key("garden", 1), std::string(k));
}
