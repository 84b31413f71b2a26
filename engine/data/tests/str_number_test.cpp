// Tests of the number texts (the engine's own single-precision reader and writer)
// and of the path parts of the 512-byte strings.
#include "engine/data/zo_str.h"

#include "tests/support/zo_testsupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace
{

std::string rep(char c, size_t n)
{
    return std::string(n, c);
}

// Gives the exact bit pattern, so a test can tell a float from its nearest neighbours. The copy
// with memcpy is the defined way to reread the bytes as another type.
uint32_t bitsof(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof(b));
    return b;
}

TEST(StrNumber, DecToInt)
{
    // A leading '~' complements the value read, so "~5" is -6. Values wrap at 32 bits: 4294967297
    // is 2^32 + 1 and leaves 1, and 2147483648 becomes INT_MIN, which stays INT_MIN when negated.
    struct Case {
        const char *text;
        int32_t value;
    } cases[] = {
        {"42", 42},
        {"-42", -42},
        {"+7", 7},
        {"~0", -1},
        {"~5", -6},
        {"0x1F", 31},
        {"0xff", 255},
        {"-0x10", -16},
        {"+0x10", 16},
        {"~0x0", -1},
        {"0xffffffff", -1},
        {"0b101", 5},
        {"-0b11", -3},
        {"~0b1", -1}, // only '-' introduces a signed base-2 text: this is decimal 0
        {"0b1e3", 1}, // the integer reader ignores an exponent
        {"0X10", 0},  // upper-case 'X' is no prefix
        {"12abc", 12},
        {"10x5", 0}, // second form of the prefix: reading starts at the 'x'
        {"a0x5", 0},
        {" 5", 0}, // leading blanks are not skipped
        {"3.9", 3},
        {"-3.9", -3},
        {"2.5e2", 250},
        {"0x1.5", 1},
        {"99999999999.0", INT_MAX}, // through the float reader, clamped
        {"-99999999999.0", INT_MIN},
        {"4294967297", 1}, // 32-bit wrap-around
        {"2147483648", INT_MIN},
        {"-2147483648", INT_MIN},
        {"", 0},
        {"-", 0},
        {"0x", 0},
    };
    for (const Case &c : cases) {
        // The int and long readers have to agree on each text, so one table serves both.
        EXPECT_EQ(zo_str_dectoint(c.text), c.value) << c.text;
        EXPECT_EQ(zo_str_dectolong(c.text), c.value) << c.text;
    }
    EXPECT_EQ(zo_str_dectoint(nullptr), 0);
    EXPECT_EQ(zo_str_dectolong(nullptr), 0);
}

TEST(StrNumber, DecToIntLooksForThePointInThe511Characters)
{
    // with the point, the float reader applies the exponent; without it, the
    // integer reader stops at the 'e'
    const std::string beyond = "2e2" + rep(' ', 520) + ".";
    // The point stands at index 523, past the characters searched, so the text is read as an
    // integer and gives 2.
    EXPECT_EQ(zo_str_dectoint(beyond.c_str()), 2);
    const std::string within = "2e2" + rep(' ', 500) + ".";
    // Here the point is at index 503 and is found, so 2e2 is read as a float and gives 200.
    EXPECT_EQ(zo_str_dectoint(within.c_str()), 200);
}

TEST(StrNumber, DecToFloat)
{
    // A prefix changes how the rest is read. "0x10e1" is the hexadecimal number 0x10E1, thus 4321,
    // while "0b11e2" is 3 times 100. "0b1111e-1" is 15 / 10, cut to 1, and "~1.5" is the
    // complement of 1, which is -2.
    struct Case {
        const char *text;
        float value;
    } cases[] = {
        {"1.5", 1.5f},
        {"-0.25", -0.25f},
        {"1e3", 1000.0f},
        {"2.5E-1", 0.25f},
        {"2.5e2", 250.0f},
        {".5", 0.5f},
        {"+.5", 0.5f},
        {"0x10", 16.0f},
        {"0x10e1", 4321.0f}, // 'e' is a hexadecimal digit
        {"0b11e2", 300.0f},
        {"-0b1e1", -10.0f},
        {"0b1111e-1", 1.0f}, // integer division toward zero
        {"~1.5", -2.0f},
        {"~0x0", -1.0f},
        {"12abc", 12.0f},
        {"", 0.0f},
        {"abc", 0.0f},
        {"1e40", INFINITY},
        {"1e-50", 0.0f},
        {"1e2000000000", INFINITY},
        {"0b1e2000000000", 0.0f}, // 10^32 and above vanish modulo 2^32
        {"0b1e-2000000000", 0.0f},
    };
    // The results are compared exactly, which also works for the infinities.
    for (const Case &c : cases)
        EXPECT_EQ(zo_str_dectofloat(c.text), c.value) << c.text;
    EXPECT_EQ(zo_str_dectofloat(nullptr), 0.0f);
}

TEST(StrNumber, DecToFloatReadsSixFractionDigitsInSinglePrecision)
{
    // This value is the reference for the two longer texts below, which must give the very same
    // float because their 7th fraction digit ends the reading.
    const float six = zo_str_dectofloat("1.123456");
    EXPECT_EQ(zo_str_dectofloat("1.1234567"), six);
    EXPECT_EQ(zo_str_dectofloat("1.1234567e2"), six); // the exponent after a 7th digit is unseen
    EXPECT_NEAR(six, 1.123456f, 1e-6f);
    // Each step rounds to single precision, so the result differs from the nearest
    // float to the decimal value (0x40490FD0); worked out step by step on floats.
    EXPECT_EQ(bitsof(zo_str_dectofloat("3.14159")), 0x40490FCEu);
    // For this text the stepwise rounding ends on the nearest float to 123.456 after all.
    EXPECT_EQ(bitsof(zo_str_dectofloat("123.456")), 0x42F6E979u);
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, so it comes out as 2^24.
    EXPECT_EQ(zo_str_dectofloat("16777217"), 16777216.0f);
}

TEST(StrNumber, IntegerWriters)
{
    // Hexadecimal texts have the prefix and eight lower-case digits whatever the value, and
    // negative numbers show their two's complement, as -5 gives 0xfffffffb.
    struct Case {
        int32_t value;
        const char *dec, *hex;
    } cases[] = {
        {0, "0", "0x00000000"},
        {-5, "-5", "0xfffffffb"},
        {255, "255", "0x000000ff"},
        {-1, "-1", "0xffffffff"},
        {0x12AB, "4779", "0x000012ab"},
        {INT_MAX, "2147483647", "0x7fffffff"},
        {INT_MIN, "-2147483648", "0x80000000"},
    };
    char b[ZO_STR_SIZE];
    for (const Case &c : cases) {
        // The buffer is not cleared between calls, so each writer must end its own text. A missing
        // terminator would leave digits of a longer earlier text behind.
        zo_str_inttodec(b, c.value);
        EXPECT_STREQ(b, c.dec);
        zo_str_longtodec(b, c.value);
        EXPECT_STREQ(b, c.dec);
        zo_str_inttohex(b, c.value);
        EXPECT_STREQ(b, c.hex);
        zo_str_longtohex(b, c.value);
        EXPECT_STREQ(b, c.hex);
    }
    // The prefix is followed by all 32 binary digits: 29 zeros and 101 for the value 5.
    zo_str_inttobin(b, 5);
    EXPECT_EQ(std::string(b), "0b" + rep('0', 29) + "101");
    zo_str_longtobin(b, INT_MIN);
    EXPECT_EQ(std::string(b), "0b1" + rep('0', 31));
    // A null destination must be accepted without a write; getting past these calls is the whole
    // check.
    zo_str_inttodec(nullptr, 5);
    zo_str_inttohex(nullptr, 5);
    zo_str_inttobin(nullptr, 5);
    zo_str_floattodec(nullptr, 5.0f);
}

TEST(StrNumber, WrittenIntegersReadBack)
{
    typedef void (*Writer)(char *, int32_t);
    const Writer writers[] = {zo_str_inttodec, zo_str_inttohex, zo_str_inttobin};
    const int32_t edges[] = {0, -1, INT_MIN, INT_MAX};
    zotest::bytes seed = zotest::pattern(4 * 64, 99);
    // Indexes 0 to 63 take four bytes each from the 256-byte pattern, and 64 to 67 take the edge
    // values.
    for (int i = 0; i < 64 + 4; i++) {
        int32_t v;
        if (i < 64)
            std::memcpy(&v, seed.data() + 4 * i, 4);
        else
            v = edges[i - 64];
        // Negative values survive the unsigned forms because the reader wraps: -1 is written as
        // 0xffffffff and read back as -1.
        for (Writer w : writers) {
            char b[ZO_STR_SIZE];
            w(b, v);
            EXPECT_EQ(zo_str_dectoint(b), v) << b;
        }
    }
}

TEST(StrNumber, FloatToDec)
{
    // The normal form has five fraction digits. Values beyond the writer's range, such as 3e10 and
    // infinity, all become 10000000000.0 with their sign and a single fraction digit, while 1e9 is
    // still written in full.
    struct Case {
        float value;
        const char *text;
    } cases[] = {
        {1.5f, "1.50000"},          {-0.25f, "-0.25000"},
        {0.0f, "0.00000"},          {100.0f, "100.00000"},
        {123.456f, "123.45601"},    {2.0f, "2.00000"},
        {-7.0f, "-7.00000"},        {0.5f, "0.50000"},
        {0.1f, "0.10000"},          {1234567.0f, "1234567.04000"},
        {99999.99f, "99999.99544"}, {0.00001f, "0.00000"}, // cut, not rounded
        {1e9f, "1000000000.00000"}, {3e10f, "10000000000.0"},
        {-3e10f, "-10000000000.0"}, {INFINITY, "10000000000.0"},
    };
    char b[ZO_STR_SIZE];
    for (const Case &c : cases) {
        zo_str_floattodec(b, c.value);
        EXPECT_STREQ(b, c.text) << c.value;
    }
}

TEST(StrNumber, AppendsFormatAndCut)
{
    char b[ZO_STR_SIZE];
    // The parts join without any separator: "v=", "-12", "0x000000ff", "7", "0xffffffff" and
    // "0.50000".
    zo_str_copy(b, "v=");
    zo_str_appenddec(b, -12);
    zo_str_appendhex(b, 255);
    zo_str_appendlongdec(b, 7);
    zo_str_appendlonghex(b, -1);
    zo_str_appendfloat(b, 0.5f);
    EXPECT_STREQ(b, "v=-120x000000ff70xffffffff0.50000");
    zo_str_copy(b, "");
    zo_str_appendbin(b, 2);
    zo_str_appendlongbin(b, 1);
    EXPECT_EQ(std::string(b), "0b" + rep('0', 30) + "10" + "0b" + rep('0', 31) + "1");

    // With 508 characters in place there is room for three more, so 12345 leaves "123" and 1.50000
    // leaves "1.5".
    const std::string start = rep('a', 508);
    zo_str_copy(b, start.c_str());
    zo_str_appenddec(b, 12345);
    EXPECT_EQ(std::string(b), start + "123");
    zo_str_copy(b, start.c_str());
    zo_str_appendfloat(b, 1.5f);
    EXPECT_EQ(std::string(b), start + "1.5");
}

TEST(StrPath, DirectoryNameAndExtension)
{
    // The directory keeps its closing separator, which may be '/', '\' or ':'. The name ends at
    // the first '.' after it and the extension starts after the last, so "a.tar.gz" gives "a" and
    // "gz", and the "tar" is in neither.
    struct Case {
        const char *path, *directory, *name, *extension;
    } cases[] = {
        {"data/maps/level1.wld", "data/maps/", "level1", "wld"},
        {"c:level.wld", "c:", "level", "wld"},
        {"level.wld", "", "level", "wld"},
        {"a.tar.gz", "", "a", "gz"},
        {"data/", "data/", "", ""},
        {"dir\\sub\\file.txt", "dir\\sub\\", "file", "txt"},
        {"level1", "", "level1", ""},
        {"name.", "", "name", ""},
        {"dir.d/file", "dir.d/", "file", ""}, // a '.' in a directory name is no extension
        {"dir.d\\file", "dir.d\\", "file", ""},
        {"x.y:file", "x.y:", "file", ""},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        char d[ZO_STR_SIZE];
        // The array starts out uninitialised and is reused, so each of the three calls has to
        // write and terminate its result even when that is empty.
        zo_str_getfiledirectory(d, c.path);
        EXPECT_STREQ(d, c.directory) << c.path;
        zo_str_getfilename(d, c.path);
        EXPECT_STREQ(d, c.name) << c.path;
        zo_str_getfileextension(d, c.path);
        EXPECT_STREQ(d, c.extension) << c.path;
    }
}

TEST(StrPath, NullArgumentsAndWholeBuffers)
{
    // The two functions treat a null path differently: the extension leaves the destination as it
    // was, the directory empties it. The initial "kept" is there to show this.
    char d[ZO_STR_SIZE] = "kept";
    zo_str_getfileextension(d, nullptr);
    EXPECT_STREQ(d, "kept");
    zo_str_getfiledirectory(d, nullptr);
    EXPECT_STREQ(d, "");
    zo_str_getfileextension(nullptr, "a.b");
    zo_str_getfiledirectory(nullptr, "a/b");
    zo_str_getfilename(nullptr, "a/b");

    // the name operation writes a terminator at index 511 of its destination
    std::unique_ptr<char[]> whole(new char[ZO_STR_SIZE]);
    // The fill with 'x' makes sure that a zero found at index 511 was written by the call.
    std::memset(whole.get(), 'x', ZO_STR_SIZE);
    zo_str_getfilename(whole.get(), "dir/file.txt");
    EXPECT_STREQ(whole.get(), "file");
    EXPECT_EQ(whole.get()[511], 0);

    // paths longer than a buffer are read up to their 511th character
    const std::string longpath = rep('d', 300) + "/" + rep('n', 300) + ".ext";
    // The directory and its slash take 301 of the 511 characters read, which leaves 210 for the
    // name.
    zo_str_getfilename(d, longpath.c_str());
    EXPECT_EQ(std::string(d), rep('n', 210));
    // The '.' stands at index 601 and is not reached, so there is no extension; the directory of
    // 301 characters fits whole.
    zo_str_getfileextension(d, longpath.c_str());
    EXPECT_STREQ(d, "");
    zo_str_getfiledirectory(d, longpath.c_str());
    EXPECT_EQ(std::string(d), rep('d', 300) + "/");
}

} // namespace
