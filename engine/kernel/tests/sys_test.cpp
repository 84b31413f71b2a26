// Tests of the system services: the random generator and its tables, the CRC
// step, byte order, typed memory access, fixed point, temporary names and the
// state record's life cycle.
#include "engine/kernel/zo_sys.h"

#include "tests/support/zo_testsupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

namespace
{

TEST(SysCrc, TableAndStep)
{
    EXPECT_EQ(zo_sys_crctable[0], 0u);
    EXPECT_EQ(zo_sys_crctable[1], 0x77073096u);
    EXPECT_EQ(zo_sys_crctable[255], 0x2D02EF8Du);
    // Starting from 0 without inversion exercises the bare table step: the first letter, 0x61,
    // gives exactly table entry 0x61, and the later ones mix in the running value.
    uint32_t r = 0;
    for (const char *p = "abc"; *p; p++)
        r = zo_sys_getcrc(r, *p);
    EXPECT_EQ(r, 0xCA6598D0u);
    // only the low 8 bits of the byte argument take part
    EXPECT_EQ(zo_sys_getcrc(0x12345678u, 0x161), zo_sys_getcrc(0x12345678u, 0x61));
    // a start value other than 0 continues a running CRC, as zlib's does
    const zotest::bytes data = zotest::pattern(257, 8);
    // zlib inverts the CRC on entry and on exit. The bare step does neither, so the start value is
    // all ones and the result is complemented before the comparison.
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : data)
        c = zo_sys_getcrc(c, b);
    EXPECT_EQ(~c, static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))));
}

TEST(SysRandom, TablesArePermutationsWithTheirFixedStart)
{
    const uint32_t *tables[] = {zo_sys_randomtable0, zo_sys_randomtable1, zo_sys_randomtable2,
                                zo_sys_randomtable3};
    const uint32_t starts[4][4] = {
        {220, 154, 233, 117}, {40, 3, 58, 21}, {230, 7, 54, 118}, {142, 171, 74, 76}};
    for (int t = 0; t < 4; t++) {
        // 256 distinct values with smallest 0 and largest 255 can only be each number from 0 to
        // 255 once, which proves a permutation without comparing whole tables.
        std::set<uint32_t> seen(tables[t], tables[t] + 256);
        EXPECT_EQ(seen.size(), 256u) << t;
        EXPECT_EQ(*seen.begin(), 0u) << t;
        EXPECT_EQ(*seen.rbegin(), 255u) << t;
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(tables[t][i], starts[t][i]) << t << "," << i;
    }
}

TEST(SysRandom, FirstValuesFromStateZero)
{
    // Worked through from state 0: 220 + 1 is 0xDD, 40 << 8 is 0x2800, 230 << 16 is 0xE60000 and
    // 142 << 24 is 0x8E000000, which add up to 0x8EE628DD.
    zo_sys_initrandom(0);
    // T0[0] + 1 + (T1[0] << 8) + (T2[0] << 16) + (T3[0] << 24)
    EXPECT_EQ(static_cast<uint32_t>(zo_sys_getrandom()), 0x8EE628DDu);
    // The returned value is also the new state, so the next step starts from it.
    EXPECT_EQ(zo_sys_random, 0x8EE628DDu);
    // Replays and saved seeds depend on the sequence: these values must never change.
    const uint32_t next[] = {0xEA6C181Cu, 0x8242CD81u, 0x5E757D35u, 0x278E5EAFu};
    for (uint32_t v : next)
        EXPECT_EQ(static_cast<uint32_t>(zo_sys_getrandom()), v);
}

TEST(SysRandom, EveryStepFollowsTheTables)
{
    zo_sys_initrandom(0x13572468);
    for (int i = 0; i < 1000; i++) {
        // The state has to be read before the call, which replaces it.
        const uint32_t s = zo_sys_random;
        // Each byte of the state indexes a different table. For 0x13572468 these are entry 0x13 of
        // table 0, 0x68 of table 1, 0x24 of table 2 and 0x57 of table 3. The sum is unsigned and
        // wraps at 32 bits.
        const uint32_t expect = s + zo_sys_randomtable0[s >> 24] + 1 +
                                (zo_sys_randomtable1[s & 255] << 8) +
                                (zo_sys_randomtable2[(s >> 8) & 255] << 16) +
                                (zo_sys_randomtable3[(s >> 16) & 255] << 24);
        ASSERT_EQ(static_cast<uint32_t>(zo_sys_getrandom()), expect) << i;
    }
}

TEST(SysRandom, SegmentTakesOneStepAndStaysInRange)
{
    // The bounds may come in either order, may be equal and may span the whole int range.
    struct Case {
        int32_t a, b;
    } cases[] = {{10, 3},
                 {3, 10},
                 {-5, 5},
                 {7, 7},
                 {INT_MIN, INT_MAX},
                 {INT_MAX, INT_MIN},
                 {-2000000000, 2000000000},
                 {0, INT_MAX}};
    for (const Case &c : cases)
        for (int32_t seed : {0, 1, 12345, -99}) {
            // Seeding twice with the same value makes r the very number the segment call will
            // draw, so the expected result can be computed from it.
            zo_sys_initrandom(seed);
            const uint32_t r = static_cast<uint32_t>(zo_sys_getrandom());
            zo_sys_initrandom(seed);
            const int32_t v = zo_sys_getsegmentrandom(c.a, c.b);
            // Worked out in 64 bits because INT_MIN to INT_MAX holds 2^32 values, and hi - lo + 1
            // would overflow an int32_t.
            const int64_t lo = c.a < c.b ? c.a : c.b, hi = c.a < c.b ? c.b : c.a;
            EXPECT_EQ(zo_sys_random, r) << "one step of the generator";
            // The top bit of the draw is dropped before the remainder. With seed 0 and bounds 10
            // and 3, the draw 0x8EE628DD becomes 0x0EE628DD, its remainder by 8 is 5, and the
            // result is 3 + 5 = 8.
            EXPECT_EQ(v, lo + static_cast<int64_t>(r & 0x7FFFFFFFu) % (hi - lo + 1))
                << c.a << ".." << c.b;
            EXPECT_GE(v, lo);
            EXPECT_LE(v, hi);
        }
    // Both bounds are inclusive, so 5 and 0 allow six values. With a fixed seed, the 600 draws
    // give the same set in each run.
    zo_sys_initrandom(77);
    std::set<int32_t> seen;
    for (int i = 0; i < 600; i++)
        seen.insert(zo_sys_getsegmentrandom(5, 0));
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST(SysByteOrder, InvertdataKeepsLittleEndianHostValues)
{
    for (int32_t len = -1; len <= 9; len++) {
        // Nine bytes, so that the longest length tried, 9, stays inside the buffer; the lengths -1
        // and 0 must leave it alone too.
        zotest::bytes b = zotest::pattern(9, 1), before = b;
        zo_sys_invertdata(b.data(), len);
        EXPECT_EQ(b, before) << len;
    }
    // a little-endian file value read into memory is the host's value
    const uint8_t file[4] = {0x78, 0x56, 0x34, 0x12};
    uint32_t v;
    std::memcpy(&v, file, 4);
    zo_sys_invertdata(&v, 4);
    EXPECT_EQ(v, 0x12345678u);
}

TEST(SysByteOrder, ForceinvertdataReverses)
{
    // Odd lengths keep their middle byte, zero and negative lengths change nothing, and with
    // length 8 the ninth byte shows that nothing past the length is touched.
    struct Case {
        zotest::bytes in;
        int32_t len;
        zotest::bytes out;
    } cases[] = {
        {{1, 2, 3, 4}, 4, {4, 3, 2, 1}},
        {{1, 2, 3}, 3, {3, 2, 1}},
        {{1, 2}, 2, {2, 1}},
        {{1}, 1, {1}},
        {{1, 2, 3, 4}, 0, {1, 2, 3, 4}},
        {{1, 2, 3, 4}, -4, {1, 2, 3, 4}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 8, {8, 7, 6, 5, 4, 3, 2, 1, 9}},
    };
    for (Case &c : cases) {
        zo_sys_forceinvertdata(c.in.data(), c.len);
        EXPECT_EQ(c.in, c.out) << c.len;
    }
    // Passes if it returns: a null pointer with a positive length must be ignored.
    zo_sys_forceinvertdata(nullptr, 4);
}

// Typed reads at an unaligned offset take exactly their width from memory.
TEST(SysMemory, ReadsTakeTheirWidth)
{
    // From offset 3 the bytes are F3, F4, F5 and so on, all with the top bit set, so sign and zero
    // extension give different results. The 16-bit word 0xF4F3 reads as -2829 signed and 62707
    // unsigned.
    uint8_t buf[24];
    for (int i = 0; i < 24; i++)
        buf[i] = static_cast<uint8_t>(0xF0 + i);
    const int32_t at = 3;
    // Builds the expected value by copying the given number of bytes into a zeroed 64-bit integer;
    // on a little-endian host they land at its low end.
    auto raw = [&](int width) {
        uint64_t v = 0;
        std::memcpy(&v, buf + at, static_cast<size_t>(width));
        return v;
    };
    EXPECT_EQ(zo_sys_getint8(buf, at), static_cast<int8_t>(buf[at]));
    EXPECT_EQ(zo_sys_getuint8(buf, at), buf[at]);
    EXPECT_EQ(zo_sys_getint16(buf, at), static_cast<int16_t>(raw(2)));
    EXPECT_EQ(zo_sys_getuint16(buf, at), static_cast<int32_t>(raw(2)));
    EXPECT_EQ(zo_sys_getint32(buf, at), static_cast<int32_t>(raw(4)));
    EXPECT_EQ(zo_sys_getuint32(buf, at), static_cast<uint32_t>(raw(4)));
    EXPECT_EQ(zo_sys_getint64(buf, at), static_cast<int32_t>(raw(4))); // one 32-bit word
    EXPECT_EQ(zo_sys_getuint64(buf, at), static_cast<uint32_t>(raw(4)));
    EXPECT_EQ(zo_sys_getint(buf, at), static_cast<int32_t>(raw(4)));
    EXPECT_EQ(zo_sys_getlong(buf, at), static_cast<int32_t>(raw(4)));
    EXPECT_LT(zo_sys_getint8(buf, at), 0);
    EXPECT_LT(zo_sys_getint16(buf, at), 0);

    uint8_t fbuf[16] = {};
    const float f = -1.25f;
    const double d = 3.5e10;
    // The float takes bytes 1 to 4 and the double bytes 5 to 12, so both are read unaligned.
    std::memcpy(fbuf + 1, &f, 4);
    std::memcpy(fbuf + 5, &d, 8);
    EXPECT_EQ(zo_sys_getfloat32(fbuf, 1), f);
    EXPECT_EQ(zo_sys_getfloat(fbuf, 1), f);
    // The 64-bit getter returns a float. 3.5e10 has no exact float form, so the expected value is
    // the rounded float literal and not the double d.
    EXPECT_EQ(zo_sys_getfloat64(fbuf, 5), 3.5e10f);

    void *slots[2] = {nullptr, buf};
    // Offsets count bytes, not elements, so the second slot lies at the size of one pointer.
    EXPECT_EQ(zo_sys_getvoid(slots, static_cast<int32_t>(sizeof(void *))), buf);
    EXPECT_EQ(zo_sys_getint32(buf + 8, -4), zo_sys_getint32(buf, 4)); // negative offsets
}

TEST(SysMemory, WritesStoreTheirWidth)
{
    // The stored bytes are listed lowest address first. Values too wide for their type lose their
    // high bytes, so 0x1234 as int8 stores 0x34. The int64 setter writes four bytes, while the
    // float64 setter widens its float to an eight-byte double.
    struct Case {
        const char *name;
        void (*set)(void *, int32_t);
        zotest::bytes stored;
    } cases[] = {
        {"int8", [](void *b, int32_t o) { zo_sys_setint8(b, o, 0x1234); }, {0x34}},
        {"int16", [](void *b, int32_t o) { zo_sys_setint16(b, o, 0x123456); }, {0x56, 0x34}},
        {"int32", [](void *b, int32_t o) { zo_sys_setint32(b, o, -2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"int64", [](void *b, int32_t o) { zo_sys_setint64(b, o, -2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"int", [](void *b, int32_t o) { zo_sys_setint(b, o, 0x01020304); }, {4, 3, 2, 1}},
        {"long", [](void *b, int32_t o) { zo_sys_setlong(b, o, 0x01020304); }, {4, 3, 2, 1}},
        {"float32",
         [](void *b, int32_t o) { zo_sys_setfloat32(b, o, 1.0f); },
         {0x00, 0x00, 0x80, 0x3F}},
        {"float",
         [](void *b, int32_t o) { zo_sys_setfloat(b, o, -2.0f); },
         {0x00, 0x00, 0x00, 0xC0}},
        {"float64",
         [](void *b, int32_t o) { zo_sys_setfloat64(b, o, 1.0f); },
         {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
    };
    for (const Case &c : cases) {
        // The 0xCC filler on both sides of offset 5 exposes a setter that writes more than its
        // width.
        zotest::bytes buf(20, 0xCC), expect(20, 0xCC);
        c.set(buf.data(), 5);
        std::copy(c.stored.begin(), c.stored.end(), expect.begin() + 5);
        EXPECT_EQ(buf, expect) << c.name;
    }
    void *slots[3] = {nullptr, nullptr, nullptr};
    int marker;
    zo_sys_setvoid(slots, static_cast<int32_t>(sizeof(void *)), &marker);
    EXPECT_EQ(slots[0], nullptr);
    EXPECT_EQ(slots[1], &marker); // a pointer-wide slot
    EXPECT_EQ(slots[2], nullptr);
}

TEST(SysMemory, NullBaseReadsZeroAndWritesNothing)
{
    EXPECT_EQ(zo_sys_getint8(nullptr, 4), 0);
    EXPECT_EQ(zo_sys_getuint16(nullptr, 4), 0);
    EXPECT_EQ(zo_sys_getint32(nullptr, 4), 0);
    EXPECT_EQ(zo_sys_getuint64(nullptr, 4), 0u);
    EXPECT_EQ(zo_sys_getfloat64(nullptr, 4), 0.0f);
    EXPECT_EQ(zo_sys_getfloat(nullptr, 4), 0.0f);
    EXPECT_EQ(zo_sys_getvoid(nullptr, 4), nullptr);
    // The setters have no result to check here; the test passes if they return without touching
    // memory.
    zo_sys_setint8(nullptr, 4, 1);
    zo_sys_setint32(nullptr, 4, 1);
    zo_sys_setfloat64(nullptr, 4, 1.0f);
    zo_sys_setvoid(nullptr, 4, nullptr);
    char b[16];
    EXPECT_EQ(zo_sys_getaddress(b, 9), b + 9);
    // Unlike the getters, the address helper does not treat a null base specially: it adds the
    // offset, so null plus 16 is address 16.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(zo_sys_getaddress(nullptr, 16)), 16u);
}

// 1.0 is 1024. A non-negative result keeps its low 16 bits with zeros above them, so 100.0, which
// is 102400 or 0x19000, becomes 0x9000. A negative one has the upper half filled with ones: 0 -
// 70000 keeps 0xEE90 and becomes 0xFFFFEE90.
TEST(SysFixed, SixteenBitWithTenFractionBits)
{
    // Division first takes the whole quotient and then scales it, so 1536 / 1024 is 1 and comes
    // out as 1024. Division by zero and INT_MIN / -1, which C++ leaves undefined, give 0. Going to
    // int rounds down, so -1.5 becomes -2, while coming from float cuts toward zero, so 0.0009 *
    // 1024 = 0.92 becomes 0.
    struct Case {
        const char *op;
        // The results are computed while the table is built, so all calls have run before the
        // first comparison; op only labels a failure.
        int32_t result, expect;
    } cases[] = {
        {"add -1024+0", zo_sys_fixed16add(-1024, 0), static_cast<int32_t>(0xFFFFFC00u)},
        {"add 32767+1", zo_sys_fixed16add(32767, 1), 32768},
        {"sub 0-70000", zo_sys_fixed16sub(0, 70000), static_cast<int32_t>(0xFFFFEE90u)},
        {"sub 0-1024", zo_sys_fixed16sub(0, 1024), -1024},
        {"mul 1.5*2", zo_sys_fixed16mul(1536, 2048), 3072},
        {"mul -1*1", zo_sys_fixed16mul(-1024, 1024), -1024},
        {"mul 2*40", zo_sys_fixed16mul(2048, 40960), 0x4000}, // 81920 keeps its low 16 bits
        {"div 1.5/1", zo_sys_fixed16div(1536, 1024), 1024},   // the quotient keeps no fraction
        {"div 3/-1", zo_sys_fixed16div(3072, -1024), -3072},
        {"div by zero", zo_sys_fixed16div(1536, 0), 0},
        {"div min/-1", zo_sys_fixed16div(INT_MIN, -1), 0},
        {"from int 3", zo_sys_inttofixed16(3), 3072},
        {"from int -2", zo_sys_inttofixed16(-2), -2048},
        {"from int 100", zo_sys_inttofixed16(100), 0x9000},
        {"to int 1.5", zo_sys_fixed16toint(1536), 1},
        {"to int -1.5", zo_sys_fixed16toint(-1536), -2},
        {"from float 1.5", zo_sys_floattofixed16(1.5f), 1536},
        {"from float -0.5", zo_sys_floattofixed16(-0.5f), -512},
        {"from float 0.0009", zo_sys_floattofixed16(0.0009f), 0},
        {"from float 100", zo_sys_floattofixed16(100.0f), 0x9000},
        {"to fixed32", zo_sys_fixed16tofixed32(1024), 4096},
        {"to fixed32 -1", zo_sys_fixed16tofixed32(-1), -4},
        {"from fixed32", zo_sys_fixed32tofixed16(4096), 1024},
        {"from fixed32 -1", zo_sys_fixed32tofixed16(-4096), -1024},
        {"from fixed32 big", zo_sys_fixed32tofixed16(0x7FFFFFFF), 0xFFFF},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, c.expect) << c.op;
    // Exact float comparison works because these values are sums of powers of two.
    EXPECT_EQ(zo_sys_fixed16tofloat(1536), 1.5f);
    EXPECT_EQ(zo_sys_fixed16tofloat(-512), -0.5f);
}

TEST(SysFixed, ThirtyTwoBitWithTwelveFractionBits)
{
    // 1.0 is 4096. The product is scaled back by 4096: 8192 * 12288 / 4096 is 24576, which is 6.0.
    // Addition wraps like a 32-bit register, and division drops the fraction and guards its two
    // special cases as the 16-bit form does. -4097 lies just below -1.0 and rounds down to -2.
    struct Case {
        const char *op;
        int32_t result, expect;
    } cases[] = {
        {"from float 1.5", zo_sys_floattofixed32(1.5f), 6144},
        {"from float -0.25", zo_sys_floattofixed32(-0.25f), -1024},
        {"from int -3", zo_sys_inttofixed32(-3), -12288},
        {"to int", zo_sys_fixed32toint(6144), 1},
        {"to int negative", zo_sys_fixed32toint(-4097), -2},
        {"add", zo_sys_fixed32add(6144, 4096), 10240},
        {"add wraps", zo_sys_fixed32add(INT_MAX, 1), INT_MIN},
        {"sub", zo_sys_fixed32sub(4096, 6144), -2048},
        {"mul 2*3", zo_sys_fixed32mul(8192, 12288), 24576},
        {"mul -1.5*2", zo_sys_fixed32mul(-6144, 8192), -12288},
        {"div 3/1", zo_sys_fixed32div(12288, 4096), 12288},
        {"div 1.5/1", zo_sys_fixed32div(6144, 4096), 4096},
        {"div by zero", zo_sys_fixed32div(6144, 0), 0},
        {"div min/-1", zo_sys_fixed32div(INT_MIN, -1), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, c.expect) << c.op;
    EXPECT_EQ(zo_sys_fixed32tofloat(6144), 1.5f);
    // One unit is the smallest step of the format, 1/4096.
    EXPECT_EQ(zo_sys_fixed32tofloat(-1), -1.0f / 4096.0f);
}

TEST(SysValues, Absolutes)
{
    EXPECT_EQ(zo_sys_fabsolute(-2.5f), 2.5f);
    EXPECT_EQ(zo_sys_fabsolute(2.5f), 2.5f);
    EXPECT_EQ(zo_sys_iabsolute(-5), 5);
    EXPECT_EQ(zo_sys_iabsolute(5), 5);
    // INT_MIN has no positive counterpart in 32 bits, so it comes back unchanged and the result
    // may still be negative.
    EXPECT_EQ(zo_sys_iabsolute(INT_MIN), INT_MIN);
}

TEST(SysNames, TemporaryNamesShareOneCounter)
{
    char a[512], b[512], c[512];
    zo_sys_getfiletmp(a);
    zo_sys_getnametmp(b);
    zo_sys_getfiletmp(c);
    ASSERT_EQ(a[0], 'f');
    // The counter's start depends on what ran earlier in the process, so the first number is read
    // from the name itself; the conversion stops at the dot. The later names are checked relative
    // to it.
    const int n = std::stoi(std::string(a + 1));
    EXPECT_EQ(std::string(a), "f" + std::to_string(n) + ".tmp");
    EXPECT_EQ(std::string(b), "n" + std::to_string(n + 1));
    EXPECT_EQ(std::string(c), "f" + std::to_string(n + 2) + ".tmp");
    zo_sys_getnametmp(nullptr);
    zo_sys_getnametmp(b);
    EXPECT_EQ(std::string(b), "n" + std::to_string(n + 3)); // a null buffer takes no number
}

void progressRecorder(const char *message);
std::string g_progress;
void progressRecorder(const char *message)
{
    // The semicolon after each message makes both the count and the order visible in one string.
    g_progress += std::string(message) + ";";
}

TEST(SysRecord, InstallKeepsOnlyTheCommandLine)
{
    // The fields are first given values other than their defaults, so the checks after the install
    // show a real reset and not values that happened to be there.
    zo_sys_setcommandline("game.elf -disc data");
    zo_sys_enablelog();
    zo_sys_forcetimer(40.75f);
    zo_sys_setdebugmode(2);
    zo_sys_setprogressbar(nullptr, 12, progressRecorder);
    zo_sys_install();
    EXPECT_STREQ(zo_sys_getcommandline(), "game.elf -disc data");
    EXPECT_EQ(zo_sys_islogenabled(), 0);
    EXPECT_EQ(ptr_tsys->flags, 0u);
    EXPECT_EQ(ptr_tsys->forcetimer, 0);
    EXPECT_EQ(ptr_tsys->fforcetimer, 0.0f);
    EXPECT_EQ(ptr_tsys->field, nullptr);
    EXPECT_EQ(ptr_tsys->progresscallback, nullptr);
    EXPECT_EQ(ptr_tsys->progresslabel, 0);
    // The debug mode was 2 before the install; 1 is the value a fresh record starts with, not 0.
    EXPECT_EQ(zo_sys_getdebugmode(), 1);
    zo_sys_uninstall();
    EXPECT_STREQ(zo_sys_getcommandline(), "game.elf -disc data");
}

TEST(SysRecord, CommandLineAndTimerAndLogSwitch)
{
    // The command line keeps 511 of the 600 characters, and a null one is stored as empty text.
    const std::string longline(600, 'c');
    zo_sys_setcommandline(longline.c_str());
    EXPECT_EQ(std::string(zo_sys_getcommandline()), std::string(511, 'c'));
    zo_sys_setcommandline(nullptr);
    EXPECT_STREQ(zo_sys_getcommandline(), "");

    // The whole part is cut toward zero, so -2.5 gives -2, and a value beyond the int range stops
    // at INT_MAX. With 0.5 the whole part is 0, which the driver's integer timer takes as not
    // forced, while the float timer still returns 0.5.
    struct Case {
        float value;
        int32_t whole;
    } timers[] = {{40.75f, 40}, {-2.5f, -2}, {0.5f, 0}, {0.0f, 0}, {3e9f, INT_MAX}};
    for (const Case &c : timers) {
        zo_sys_forcetimer(c.value);
        EXPECT_EQ(ptr_tsys->forcetimer, c.whole) << c.value;
        EXPECT_EQ(ptr_tsys->fforcetimer, c.value);
    }

    zo_sys_disablelog();
    ptr_tsys->flags |= 0x10; // other flag bits stay as they are
    zo_sys_enablelog();
    EXPECT_EQ(zo_sys_islogenabled(), 1);
    // The log switch is bit 0x02, so with 0x10 already set the flags read 0x12, and switching it
    // off leaves 0x10.
    EXPECT_EQ(ptr_tsys->flags, 0x12u);
    zo_sys_disablelog();
    EXPECT_EQ(zo_sys_islogenabled(), 0);
    EXPECT_EQ(ptr_tsys->flags, 0x10u);
    // The record is shared by the tests in this process, so the extra bit is cleared here and the
    // debug mode put back to 1 at the end.
    ptr_tsys->flags = 0;

    zo_sys_setdebugmode(0);
    EXPECT_EQ(zo_sys_getdebugmode(), 0);
    zo_sys_setdebugmode(1);
}

TEST(SysRecord, ProgressReachesTheCallback)
{
    g_progress.clear();
    // With no callback a message is dropped, not kept for later, so "ignored" never appears in the
    // recorded text.
    zo_sys_setprogressbar(nullptr, 0, nullptr);
    zo_sys_launchprogressbar("ignored");
    zo_sys_setprogressbar(nullptr, 0, progressRecorder);
    zo_sys_launchprogressbar("loading base");
    zo_sys_launchprogressbar("loading world");
    EXPECT_EQ(g_progress, "loading base;loading world;");
    // Detaches the recorder, so that later progress calls don't reach it.
    zo_sys_setprogressbar(nullptr, 0, nullptr);
}

} // namespace
