// Tests of the compressor: golden streams, the Huffman pairing rule and the LZ match
// choice against plain reference coders, round trips of every method, and decoders fed
// damaged streams inside exactly-sized buffers.
#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_memarray.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testplatform.h"
#include "tests/support/zo_testsupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

using zotest::bytes;
using zotest::hex;

namespace
{

// The range ends before the string's terminating zero, so the byte count equals the length of the
// text.
bytes fromText(const std::string &s)
{
    return bytes(s.begin(), s.end());
}

// Packs with the method; the destination is exactly zo_crunch_getsize bytes.
bytes pack(const bytes &in, int32_t method, int32_t history = 0)
{
    // The input holds the history first and the block to pack after it. The coder gets the start
    // of the whole buffer, while the size counts just the block: 5000 bytes with a history of 2000
    // make n 3000.
    int32_t n = (int32_t)in.size() - history;
    // The block must be one that zo_crunch_getsize accepts, because its -1 turned into a size_t
    // would make the vector's constructor throw.
    bytes out((size_t)zo_crunch_getsize(n));
    // This goes in as the unpacked count and comes back as the packed count, which the resize
    // below depends on. A refused pack leaves it at n, so a helper call that fails still returns n
    // bytes besides recording the failure.
    int32_t size = n;
    EXPECT_EQ(0, zo_crunch_pack(in.data(), nullptr, out.data(), history, &size, method));
    out.resize((size_t)size);
    return out;
}

// Unpacks into an exactly-sized buffer, so that any write past the end trips the sanitizer.
struct unpacked {
    // Holds 0 when the block was unpacked and -1 when the stream was refused.
    int32_t answer;
    bytes data;
    // Number of packed bytes the source cursor passed. It is handed to the tests instead of being
    // checked in the helpers, because the right value depends on the method: a Huffman stream may
    // leave the cursor on its last, partly used byte.
    ptrdiff_t sourcemoved;
};

unpacked unpackBounded(const bytes &packed, int32_t size, int32_t method)
{
    // the packed bytes alone in their own block, so a read past them is caught too
    std::vector<uint8_t> src(packed);
    unpacked u{0, bytes((size_t)size), 0};
    void *s = src.data(), *d = u.data.data();
    u.answer = zo_crunch_unpackbounded(&s, (int32_t)src.size(), &d, size, method);
    u.sourcemoved = (uint8_t *)s - src.data();
    if (u.answer == 0) {
        EXPECT_EQ(u.data.data() + size, d);
    } else {
        EXPECT_EQ(u.data.data(), d) << "cursors stay put on failure";
    }
    return u;
}

// Same steps for the decoder that is not told the length of its source. It has to be given
// undamaged streams, since the packed size cannot be passed on to it, and the destination cursor
// is left unchecked here.
unpacked unpackTrusting(const bytes &packed, int32_t size, int32_t method)
{
    std::vector<uint8_t> src(packed);
    unpacked u{0, bytes((size_t)size), 0};
    void *s = src.data(), *d = u.data.data();
    u.answer = zo_crunch_unpack(&s, &d, size, method);
    u.sourcemoved = (uint8_t *)s - src.data();
    return u;
}

// ---- reference coders, written straight from the format's rules ----

// Huffman codes as bit strings, built with the pairing rule on a plain list of indices.
std::vector<std::string> refCodes(const std::vector<uint32_t> &weight)
{
    struct node {
        int64_t w;
        int child0, child1;
    };
    // Indices 0 to 255 are the leaves, one per byte value and including those of weight 0; a
    // merged node is appended after them. The walk further down uses this to tell a leaf from an
    // inner node by its index alone.
    std::vector<node> nodes;
    std::vector<int> list;
    for (int i = 0; i < 256; i++) {
        nodes.push_back({weight[(size_t)i], -1, -1});
        list.push_back(i);
    }
    while (list.size() > 1) {
        size_t a = 0;
        for (size_t i = 1; i < list.size(); i++)
            if (nodes[(size_t)list[i]].w < nodes[(size_t)list[a]].w)
                a = i;
        size_t b = a == 0 ? 1 : 0;
        for (size_t i = 0; i < list.size(); i++)
            if (nodes[(size_t)list[i]].w < nodes[(size_t)list[b]].w)
                a = i;
        int na = list[a], nb = list[b];
        nodes.push_back({nodes[(size_t)na].w + nodes[(size_t)nb].w, na, nb});
        list[a] = (int)nodes.size() - 1;
        list.erase(list.begin() + (ptrdiff_t)b);
    }
    std::vector<std::string> code(256);
    // The one entry left in the list is the root. Walking down from it with an explicit stack adds
    // a 0 to the path for child0 and a 1 for child1, and the path standing at a leaf is that
    // byte's code.
    std::vector<std::pair<int, std::string>> stack{{list[0], ""}};
    while (!stack.empty()) {
        auto [n, path] = stack.back();
        stack.pop_back();
        if (n < 256) {
            code[(size_t)n] = path;
            continue;
        }
        stack.push_back({nodes[(size_t)n].child0, path + "0"});
        stack.push_back({nodes[(size_t)n].child1, path + "1"});
    }
    return code;
}

// One entry of the weight table. A weight of 0 is a single 0 bit. Another weight is a 1, two bits
// holding its size in bytes less one, then the weight itself with the highest bit first. Weight 1
// gives 1 00 00000001, which is 11 bits, and 256 gives 1 01 and sixteen bits, which is 19.
std::string refWeightBits(uint32_t w)
{
    if (w == 0)
        return "0";
    int cls = (w >> 24) ? 3 : (w >> 16) ? 2 : (w >> 8) ? 1 : 0;
    std::string s = "1";
    s += (cls & 2) ? '1' : '0';
    s += (cls & 1) ? '1' : '0';
    for (int b = (cls + 1) * 8 - 1; b >= 0; b--)
        s += ((w >> b) & 1) ? '1' : '0';
    return s;
}

// The first character lands in the top bit of the first byte. The byte count is rounded up and the
// spare low bits stay 0, so comparing with packed output also pins the packer's fill bits: 295
// bits make 37 bytes with one fill bit.
bytes bitsToBytes(const std::string &bits)
{
    bytes out((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); i++)
        if (bits[i] == '1')
            out[i / 8] |= (uint8_t)(0x80 >> (i % 8));
    return out;
}

// Gives the stream as a string of bits and not as bytes, because the exact bit count is needed to
// predict where the decoder leaves its source cursor.
std::string refPack4Bits(const bytes &in)
{
    std::vector<uint32_t> w(256, 0);
    for (uint8_t c : in)
        w[c]++;
    std::vector<std::string> code = refCodes(w);
    std::string bits;
    // Unused byte values get an entry too, so the table takes at least 256 bits before the first
    // code.
    for (int i = 0; i < 256; i++)
        bits += refWeightBits(w[(size_t)i]);
    for (uint8_t c : in)
        bits += code[c];
    return bits;
}

// The LZ packer exactly as its rules read: chains oldest first, walked in full.
bytes refPack3(const bytes &s, int32_t history)
{
    const int32_t total = (int32_t)s.size();
    // For each two-byte key, head holds the oldest position and link leads to the next later one
    // with the same key. Filling them from the back makes the chains run oldest first. The last
    // byte starts no pair, so the loop begins at total - 2 and that byte's link stays -1.
    std::vector<int32_t> head(65536, -1), link((size_t)total, -1);
    auto key = [&](int32_t i) { return s[(size_t)i] << 8 | s[(size_t)i + 1]; };
    for (int32_t i = total - 2; i >= 0; i--) {
        link[(size_t)i] = head[(size_t)key(i)];
        head[(size_t)key(i)] = i;
    }
    // Finds the match for position f: returns its distance and stores its length, or gives 0 for
    // both when no earlier position in the window shares the pair. Position 0 has nothing before
    // it and the last byte starts no pair, so both are answered at once.
    auto best = [&](int32_t f, int32_t *len) {
        *len = 0;
        if (f == 0 || f > total - 2)
            return 0;
        // The window reaches 65536 bytes back, the largest distance that fits two bytes when
        // stored less one.
        int32_t lowest = f - 65536 > 0 ? f - 65536 : 0;
        // As a reference this shortens the chain for good once its oldest positions leave the
        // window. That is correct only because the main loop asks for positions in rising order.
        int32_t &h = head[(size_t)key(f)];
        while (h >= 0 && h < lowest)
            h = link[(size_t)h];
        int32_t bl = 0, bp = -1;
        for (int32_t l = h; l >= 0 && l < f; l = link[(size_t)l]) {
            // A length is stored less one in six bits, hence the cap of 64. The source may run
            // past f into the bytes being matched, which is what lets a run of one byte refer to
            // itself.
            int32_t cap = std::min(64, total - f), k = 0;
            while (k < cap && s[(size_t)(l + k)] == s[(size_t)(f + k)])
                k++;
            // With >= the later and so nearer of two equally long matches wins, which may bring
            // the distance into reach of the short token. Stopping at 64 turns this round for
            // full-length matches: in a long run of one byte, position 65 finds 64 bytes at
            // position 0 first and gets distance 65, not 1.
            if (k >= bl) {
                bl = k;
                bp = l;
            }
            if (k == 64)
                break;
        }
        *len = bl;
        return bp < 0 ? 0 : f - bp;
    };
    bytes out;
    int32_t c = history;
    while (c < total) {
        // Here j counts the literals pending before position f, m is the match length and d its
        // distance.
        int32_t j = 0, m = 0, d = 0;
        bool match = false;
        for (;;) {
            int32_t f = c + j;
            if (f >= total)
                break;
            d = best(f, &m);
            // A long match costs three bytes and a short one two, so they normally need four and
            // three equal bytes. Near the literal's limit of 128 one byte less is accepted, from
            // 125 pending literals for a long match and from 124 for a short one.
            if ((d > 256 && (m >= 4 || (j >= 125 && m >= 3))) ||
                (d > 0 && d <= 256 && (m >= 3 || (j >= 124 && m >= 2)))) {
                match = true;
                break;
            }
            // A full literal ends the search with match still false, so 128 bytes go out alone and
            // the next round starts again with nothing pending.
            if (++j == 128)
                break;
        }
        // A match found at once has no literal before it. The token holds the length less one, so
        // an empty literal could not be written.
        if (j > 0) {
            out.push_back((uint8_t)(j - 1));
            out.insert(out.end(), s.begin() + c, s.begin() + c + j);
            c += j;
        }
        if (match) {
            // The top two bits tell the token kinds apart: 11 for a distance of up to 256 in one
            // byte, 10 for a longer one in two bytes, high byte first. A match of 64 at distance
            // 65536 becomes BF FF FF.
            if (d <= 256) {
                out.push_back((uint8_t)(0xC0 | (m - 1)));
                out.push_back((uint8_t)(d - 1));
            } else {
                out.push_back((uint8_t)(0x80 | (m - 1)));
                out.push_back((uint8_t)((d - 1) >> 8));
                out.push_back((uint8_t)(d - 1));
            }
            c += m;
        }
    }
    return out;
}

// ---- inputs ----

// No two-byte sequence occurs twice and no byte equals its neighbour; bytes from
// [low, low + span).
bytes uniquePairs(size_t n, int low, int span)
{
    // Pairs already used, each stored as the first byte shifted left by eight plus the second.
    std::set<int> used;
    bytes out;
    int cur = low;
    out.push_back((uint8_t)cur);
    while (out.size() < n) {
        int next = -1;
        // Starting at 1 keeps a byte from following itself, and the nearest unused successor is
        // taken. With low 0 and span 3 the result is 0 1 2 0 2 1 0; both pairs starting with 0 are
        // then used, so it stops at seven bytes even if more were asked for. A caller that needs
        // the full length has to check it.
        for (int k = 1; k < span; k++) {
            int b = low + (cur - low + k) % span;
            if (!used.count(cur << 8 | b)) {
                next = b;
                break;
            }
        }
        if (next < 0)
            break;
        used.insert(cur << 8 | next);
        out.push_back((uint8_t)next);
        cur = next;
    }
    return out;
}

// A small alphabet makes two-byte sequences recur often, which gives long chains of match
// candidates. The generator is reduced with a plain remainder instead of a library distribution,
// so a seed gives the same bytes with each standard library.
bytes randomBytes(size_t n, uint32_t seed, int alphabet = 256)
{
    std::mt19937 rng(seed);
    bytes out(n);
    for (auto &b : out)
        b = (uint8_t)(rng() % (uint32_t)alphabet);
    return out;
}

bytes textSample(size_t n)
{
    static const char *words[] = {"the ",    "garden ", "snowman ",   "whack ",  "a ",
                                  "mole ",   "hose ",   "butterfly ", "net ",    "of ",
                                  "spring ", "water ",  "\n",         "Dizoze ", "bronze, "};
    // The seed is fixed, so samples of different lengths are prefixes of one and the same text.
    std::mt19937 rng(7);
    std::string s;
    // The divisor must equal the number of words in the table above. The last word may be cut by
    // the resize that follows.
    while (s.size() < n)
        s += words[rng() % 15];
    s.resize(n);
    return fromText(s);
}

// Little-endian 16-bit pixels: smooth gradients with flat areas and a little noise.
bytes picture16(int w, int h)
{
    bytes out;
    std::mt19937 rng(3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // As x < w and y < h, red stays within 0 to 30 and green within 0 to 62, so the fields
            // of 5 and 6 bits below do not run into each other.
            uint32_t r = (uint32_t)(x * 31 / w), g = (uint32_t)(y * 63 / h), b = 12;
            if (x > w / 2 && y > h / 2)
                r = g = b = 0;
            else if (rng() % 16 == 0)
                b = rng() % 32;
            uint32_t p = r << 11 | g << 5 | b;
            out.push_back((uint8_t)p);
            out.push_back((uint8_t)(p >> 8));
        }
    return out;
}

struct sample {
    const char *name;
    bytes data;
};

// Built once, at the first call, and shared from then on. The names serve to tell the samples
// apart in failure messages.
const std::vector<sample> &samples()
{
    static const std::vector<sample> all = [] {
        std::vector<sample> v;
        v.push_back({"one byte", {0x5A}});
        v.push_back({"two equal", {7, 7}});
        v.push_back({"text", textSample(20000)});
        v.push_back({"binary", zotest::pattern(5000, 11)});
        v.push_back({"runs", [] {
                         bytes b;
                         // Lengths go from 1 to 200, on both sides of the 128 bytes one repeat
                         // token can cover. Neighbouring runs differ in value, because 13 is not a
                         // multiple of 256.
                         for (int i = 0; i < 300; i++)
                             b.insert(b.end(), (size_t)(i * 7 % 200 + 1), (uint8_t)(i * 13));
                         return b;
                     }()});
        // Longer than the 65536 bytes of the match window.
        v.push_back({"random", randomBytes(70000, 5)});
        v.push_back({"two letters", randomBytes(30000, 9, 2)});
        v.push_back({"long run", bytes(200000, 0x41)});
        v.push_back({"picture", picture16(96, 64)});
        v.push_back({"all values", [] {
                         bytes b;
                         for (int i = 0; i < 256; i++)
                             b.push_back((uint8_t)i);
                         return b;
                     }()});
        return v;
    }();
    return all;
}

// The methods that pack and unpack are expected to accept; 0 is the plain store. A test that loops
// over this list covers a new method as soon as it is added here.
constexpr int32_t kMethods[] = {0, 1, 2, 3, 4, 5};

// Methods whose packed form ends in a bit stream. Their source cursor moves by whole bytes of
// bits, so the tests allow it to stop one byte before the end.
bool huffmanMethod(int32_t m)
{
    return m == 2 || m == 4 || m == 5;
}

// The coders allocate their work tables through the engine's memory manager.
class Crunch : public ::testing::Test
{
protected:
    // Members are built in the order written and destroyed in reverse, so the platform exists
    // before the driver starts and is still there when it ends.
    zotest::TestPlatform platform;
    zotest::DriverRun driver{[] {
        zotest::DriverOptions o;
        o.memorysize = 8 << 20;
        return o;
    }()};
};

} // namespace

// Needs no fixture, as the call under test allocates nothing from the engine. The size is 2n +
// 65536, so 100 gives 65736, and 1073709055 is the largest block whose result still fits an
// int32_t.
TEST(CrunchGetSize, TwiceThePlusOneBankAndRefusesWhatDoesNotFit)
{
    struct {
        int32_t n, want;
    } cases[] = {{0, 65536},       {100, 65736}, {1073709055, 2147483646},
                 {1073709056, -1}, // 2n + 65536 passes INT_MAX
                 {INT_MAX, -1},    {-1, -1}};
    for (auto c : cases)
        EXPECT_EQ(c.want, zo_crunch_getsize(c.n)) << c.n;
}

// A loader holds an announced unpacked size against the bound of its packed bytes, so the
// bound must hold for the densest streams the packers make: long runs of one byte.
TEST_F(Crunch, UnpackBoundHoldsForTheDensestStreams)
{
    // One input is a single run. The other alternates two values, so it has no equal neighbours
    // for the run-length coder but repeats at distance 2 for the LZ coder.
    bytes zeros(1 << 20, 0);
    bytes pairs;
    for (int32_t i = 0; i < (1 << 20); i++)
        pairs.push_back((uint8_t)(i & 1 ? 7 : 200));
    for (int32_t method : kMethods)
        for (const bytes *source : {&zeros, &pairs}) {
            // The pack call replaces this with the packed count, and that is the number the bound
            // is asked for. The unpacked size is therefore read from the source again.
            int32_t size = (int32_t)source->size();
            bytes packed((size_t)zo_crunch_getsize(size));
            ASSERT_EQ(zo_crunch_pack(source->data(), nullptr, packed.data(), 0, &size, method), 0);
            EXPECT_LE((int64_t)source->size(), zo_crunch_getunpackbound(method, size))
                << "method " << method << ", " << size << " packed bytes";
        }
    // a run of 128 from one 2-byte token is the run-length stream's densest
    EXPECT_EQ(zo_crunch_getunpackbound(1, 2), 128);
    // Stored bytes cannot grow, so the bound is the packed count itself. An unknown method or a
    // negative count gets 0, which no block with data in it can satisfy.
    EXPECT_EQ(zo_crunch_getunpackbound(0, 5), 5);
    EXPECT_EQ(zo_crunch_getunpackbound(11, 5), 0) << "no such method";
    EXPECT_EQ(zo_crunch_getunpackbound(3, -1), 0);
}

TEST_F(Crunch, Golden_ByteVectors)
{
    bytes abc6;
    for (int i = 0; i < 6; i++)
        abc6.insert(abc6.end(), {'a', 'b', 'c'});
    struct {
        const char *what;
        bytes in;
        int32_t method;
        bytes want;
    } cases[] = {
        // the first byte cannot open a repeat
        {"6 x A, run-length", bytes(6, 0x41), 1, {0x80, 0x41, 0x04, 0x41}},
        {"200 x A, run-length", bytes(200, 0x41), 1, {0x80, 0x41, 0x7F, 0x41, 0x46, 0x41}},
        // a literal of three, then a short match of 15 at distance 3
        {"abc x 6, LZ", abc6, 3, {0x02, 0x61, 0x62, 0x63, 0xCE, 0x02}},
        {"store", fromText("hello"), 0, fromText("hello")},
    };
    for (auto &c : cases) {
        bytes got = pack(c.in, c.method);
        EXPECT_EQ(hex(c.want.data(), c.want.size()), hex(got.data(), got.size())) << c.what;
        unpacked u = unpackBounded(got, (int32_t)c.in.size(), c.method);
        EXPECT_EQ(0, u.answer) << c.what;
        EXPECT_EQ(c.in, u.data) << c.what;
        // The cursor can be held to the exact end here because none of these methods ends in a bit
        // stream.
        EXPECT_EQ((ptrdiff_t)got.size(), u.sourcemoved) << c.what;
    }
}

TEST_F(Crunch, Golden_HuffmanOfThreeLetters)
{
    // 253 zero bits and three 11-bit entries, then the codes 01, 111, 1011 and a fill bit
    std::string bits;
    // Each letter occurs once, so its entry is a 1, the size bits 00 and the byte 00000001. With
    // 253 unused values that makes 253 + 33 = 286 bits.
    for (int i = 0; i < 256; i++)
        bits += (i >= 'a' && i <= 'c') ? "10000000001" : "0";
    ASSERT_EQ(286u, bits.size());
    bits += "01"
            "111"
            "1011";
    bytes want = bitsToBytes(bits);
    ASSERT_EQ(37u, want.size());

    bytes got = pack(fromText("abc"), 4);
    EXPECT_EQ(hex(want.data(), want.size()), hex(got.data(), got.size()));

    // 295 bits: the last one falls inside byte 36, where the source cursor stops
    unpacked u = unpackBounded(got, 3, 4);
    EXPECT_EQ(0, u.answer);
    EXPECT_EQ(fromText("abc"), u.data);
    EXPECT_EQ(36, u.sourcemoved);
}

TEST_F(Crunch, Golden_RunLengthHeaderOfMethodTwo)
{
    // Method 2 runs the run-length coder first and Huffman codes the result. The four bytes in
    // front hold the size of the run-length stream, low byte first; for six equal bytes that
    // stream is 4 bytes long.
    bytes got = pack(bytes(6, 0x41), 2);
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ("04 00 00 00", hex(got.data(), 4));
    // the rest is the Huffman form of the run-length stream 80 41 04 41
    bytes rest(got.begin() + 4, got.end());
    EXPECT_EQ(bitsToBytes(refPack4Bits({0x80, 0x41, 0x04, 0x41})), rest);
}

TEST_F(Crunch, Huffman_MatchesTheReferenceTreeRule)
{
    // Forty values with counts from 1 up to 8192, doubling from one to the next, so that code
    // lengths differ widely. The counts repeat after fourteen values, which also brings in equal
    // weights.
    bytes skewed;
    for (int i = 0; i < 40; i++)
        skewed.insert(skewed.end(), (size_t)1 << (i % 14), (uint8_t)(i * 5));
    std::vector<sample> inputs = {{"text", textSample(3000)},
                                  {"random", randomBytes(4000, 1)},
                                  {"skewed", skewed},
                                  {"one value", bytes(100, 0x33)},
                                  {"two letters", randomBytes(999, 2, 2)}};
    for (auto &in : inputs) {
        std::string bits = refPack4Bits(in.data);
        bytes got = pack(in.data, 4);
        EXPECT_EQ(bitsToBytes(bits), got) << in.name;
        // the cursor moves by the whole bytes of bits: onto a partly used last byte,
        // past a full one
        unpacked u = unpackBounded(got, (int32_t)in.data.size(), 4);
        EXPECT_EQ(0, u.answer) << in.name;
        EXPECT_EQ(in.data, u.data) << in.name;
        EXPECT_EQ((ptrdiff_t)(bits.size() / 8), u.sourcemoved) << in.name;
    }
}

TEST_F(Crunch, Huffman_WeightTableSizeClasses)
{
    // a hundred equal bytes: 255 zero bits and one 11-bit entry, codes of at least a bit
    bytes hundred(100, 0x00);
    bytes got = pack(hundred, 4);
    // The weight 100 is 01100100 in binary, after the leading 1 and the size bits 00.
    std::string table = "10001100100" + std::string(255, '0');
    bytes head = bitsToBytes(table);
    ASSERT_GE(got.size(), (266u + 100u + 7u) / 8u);
    // The table has 266 bits, and 33 bytes cover 264 of them. The last two share a byte with the
    // first codes, so they are left out of the comparison.
    EXPECT_EQ(hex(head.data(), 33), hex(got.data(), 33));

    struct {
        uint32_t weight;
        const char *bits;
    } classes[] = {{255, "10011111111"},
                   {256, "1010000000100000000"},
                   {65536, "110000000010000000000000000"},
                   {16777216, "11100000001000000000000000000000000"}};
    for (auto c : classes) {
        // With zeros alone in the input, value 0's weight is exactly the input length. The last
        // case needs a block of 16 MiB to reach the four-byte class.
        bytes in(c.weight, 0x00); // the first entry is value 0's
        bytes p = pack(in, 4);
        std::string want = c.bits;
        bytes wb = bitsToBytes(want);
        size_t whole = want.size() / 8;
        EXPECT_EQ(hex(wb.data(), whole), hex(p.data(), whole)) << c.weight;
        // Keeps the bits of the partly filled byte that belong to this entry; those after it
        // belong to the next one. Each of the four lengths, 11, 19, 27 and 35, leaves 3 bits over,
        // so the mask is E0.
        uint8_t mask = (uint8_t)(0xFF00 >> (want.size() % 8));
        EXPECT_EQ(wb[whole] & mask, p[whole] & mask) << c.weight;
    }
}

TEST_F(Crunch, Lz_MatchChoiceEqualsTheReferenceWalk)
{
    // repeats planted at distances around the window's edge, on random ground
    bytes edges = randomBytes(140000, 21);
    for (int32_t at : {70000, 90000, 120000}) {
        for (int32_t d : {65535, 65536, 65537})
            std::copy(edges.begin() + at - d, edges.begin() + at - d + 40,
                      edges.begin() + at + (d - 65535) * 50);
    }
    // Within twelve bytes the pair ab occurs four times with different letters after it, so one
    // chain offers matches of different lengths and the choice between them is put to the test.
    bytes periodic;
    for (int i = 0; i < 20000; i++)
        periodic.push_back((uint8_t) "abcabdabcabe"[i % 12]);
    bytes nearend = textSample(3000);
    nearend.insert(nearend.end(), nearend.begin() + 100, nearend.begin() + 150);
    // longer than the finder's ring of positions
    bytes big = randomBytes(300000, 8);
    // Each planted copy is 100 bytes long and lies 700 bytes behind its target, well inside the
    // window, while the positions themselves run up to nearly 300000.
    for (size_t i = 1000; i + 300 < big.size(); i += 9973)
        std::copy(big.begin() + (ptrdiff_t)i - 700, big.begin() + (ptrdiff_t)i - 600,
                  big.begin() + (ptrdiff_t)i);

    std::vector<sample> inputs = {
        {"text", textSample(12000)},
        {"two letters", randomBytes(6000, 4, 2)},
        {"four letters", randomBytes(8000, 6, 4)},
        {"window edges", edges},
        {"periodic", periodic},
        {"long run", bytes(150000, 0x41)},
        {"runs of zeros",
         [] {
             // Runs of 70 zeros are longer than the 64 bytes one match can cover, so a run has to
             // be split between tokens.
             bytes b = randomBytes(40000, 3, 3);
             for (size_t i = 0; i < b.size(); i += 97)
                 std::fill(b.begin() + (ptrdiff_t)i,
                           b.begin() + (ptrdiff_t)std::min(b.size(), i + 70), 0);
             return b;
         }()},
        {"near the end", nearend},
        {"beyond the ring", big},
        {"picture", picture16(128, 96)}};
    for (auto &in : inputs) {
        bytes want = refPack3(in.data, 0);
        bytes got = pack(in.data, 3);
        // Sizes are compared first for a readable failure, and the contents through a plain bool
        // so that a mismatch does not print whole buffers.
        ASSERT_EQ(want.size(), got.size()) << in.name;
        EXPECT_TRUE(want == got) << in.name;
    }
}

TEST_F(Crunch, Lz_HistoryIsReferredToButNotPacked)
{
    bytes all = textSample(5000);
    const int32_t history = 2000;
    bytes got = pack(all, 3, history);
    EXPECT_EQ(refPack3(all, history), got);

    // decoding needs the history in front of the destination
    bytes out(all.begin(), all.begin() + history);
    out.resize(all.size());
    void *s = got.data(), *d = out.data() + history;
    EXPECT_EQ(0, zo_crunch_unpackwithhistory(&s, (int32_t)got.size(), &d, history,
                                             (int32_t)all.size() - history, 3));
    EXPECT_EQ(all, out);
    // without it the first reach back is refused, not read from outside the output
    bytes alone((size_t)(all.size() - history));
    // Both cursors have to be set again before each call, since a successful one moves them.
    s = got.data();
    d = alone.data();
    EXPECT_EQ(
        -1, zo_crunch_unpackwithhistory(&s, (int32_t)got.size(), &d, 0, (int32_t)alone.size(), 3));

    bytes p5 = pack(all, 5, history);
    s = p5.data();
    d = out.data() + history;
    // Clears the result of the method 3 run, so that it cannot pass for the output of method 5.
    std::fill(out.begin() + history, out.end(), 0);
    EXPECT_EQ(0, zo_crunch_unpackwithhistory(&s, (int32_t)p5.size(), &d, history,
                                             (int32_t)all.size() - history, 5));
    EXPECT_EQ(all, out);
}

TEST_F(Crunch, Lz_LiteralLengthDecidesShortMatches)
{
    // unique ground from 0x80..0xFF; "abc" planted twice, with unique bytes around it so
    // the planted match is exactly 3 long
    struct {
        int32_t first, second;
        bytes tokenAfterLiterals; // what follows the pending literal at the second copy
        int32_t literalBefore;
    } cases[] = {
        // distance 300, literal pending 125: taken as a long match
        {81, 381, {0x82, 0x01, 0x2B}, 125},
        // distance 300, literal pending 124: not taken, the literal goes on
        {80, 380, {}, 0},
        // distance 200 with length 3: always taken
        {50, 250, {0xC2, 0xC7}, 122},
    };
    for (auto &c : cases) {
        bytes in = uniquePairs(600, 0x80, 128);
        ASSERT_EQ(600u, in.size());
        for (int32_t at : {c.first, c.second}) {
            // The bytes before the two copies are 10 and 11, those after them 20 and 21. The match
            // can thus grow in neither direction, and as these values and the letters lie below
            // 0x80 they do not occur in the ground either.
            uint8_t tag = at == c.first ? 0x10 : 0x11;
            in[(size_t)at - 1] = tag;
            in[(size_t)at] = 'a';
            in[(size_t)at + 1] = 'b';
            in[(size_t)at + 2] = 'c';
            in[(size_t)at + 3] = (uint8_t)(tag + 0x10);
        }
        bytes got = pack(in, 3);
        EXPECT_EQ(refPack3(in, 0), got) << c.second;
        // find the token right after the literal that holds the second copy's start
        size_t pos = 0, consumed = 0;
        bool seen = false;
        while (pos < got.size()) {
            uint8_t b = got[pos];
            if (b < 0x80) {
                size_t len = b + 1u;
                if (consumed + len == (size_t)c.second) {
                    EXPECT_EQ((size_t)c.literalBefore, len);
                    bytes next(got.begin() + (ptrdiff_t)(pos + 1 + len),
                               got.begin() +
                                   (ptrdiff_t)(pos + 1 + len + c.tokenAfterLiterals.size()));
                    EXPECT_EQ(c.tokenAfterLiterals, next) << c.second;
                    seen = true;
                }
                consumed += len;
                pos += 1 + len;
            } else {
                // A match token holds its length less one in the low six bits and is followed by
                // one distance byte from 0xC0 up, or by two below that.
                consumed += (b & 0x3F) + 1u;
                pos += b < 0xC0 ? 3 : 2;
            }
        }
        EXPECT_EQ(!c.tokenAfterLiterals.empty(), seen) << c.second;
        EXPECT_EQ(in.size(), consumed);
    }
}

// A method-3 stream of random tokens over every literal length, every match length and
// distances of every class (1 to 7, 8 to 15, 16 and beyond, long), each reaching no
// further back than the output so far plus the history; *n gets the unpacked size.
bytes randomLzStream(std::mt19937 &engine, int32_t history, int32_t target, int32_t *n)
{
    auto rng = [&engine] { return (uint32_t)engine(); };
    bytes out;
    int32_t o = 0;
    while (o < target) {
        uint32_t kind = rng() % 4, count;
        // A match needs something behind it, so the first token is forced to be a literal when
        // there is no history.
        if (kind == 0 || o + history == 0) {
            count = rng() % 128 + 1;
            out.push_back((uint8_t)(count - 1));
            for (uint32_t k = 0; k < count; k++)
                out.push_back((uint8_t)rng());
        } else {
            count = rng() % 64 + 1;
            uint32_t reach = (uint32_t)(o + history);
            // A candidate is drawn from each class before one is picked, and the result is cut
            // down to what lies behind. Early in a stream without history a distance may thus fall
            // into a nearer class than the one picked.
            uint32_t classes[4] = {rng() % 7 + 1, rng() % 8 + 8, rng() % 240 + 17,
                                   rng() % 65536 + 1};
            uint32_t dist = std::min(classes[rng() % 4], reach);
            if (dist <= 256) {
                out.insert(out.end(), {(uint8_t)(0xC0 | (count - 1)), (uint8_t)(dist - 1)});
            } else {
                out.insert(out.end(), {(uint8_t)(0x80 | (count - 1)), (uint8_t)((dist - 1) >> 8),
                                       (uint8_t)(dist - 1)});
            }
        }
        o += (int32_t)count;
    }
    *n = o;
    return out;
}

// The stream decoded byte by byte, front to back, after the history.
bytes refUnpack3(const bytes &stream, const bytes &historybytes, int32_t n)
{
    // Starting from the history lets a distance count back through history and output alike.
    // Nothing is checked on the way, so the stream must be complete and its distances within
    // reach, as those of randomLzStream are.
    bytes out(historybytes);
    for (size_t i = 0; i < stream.size();) {
        uint32_t b = stream[i++];
        if (b < 0x80) {
            out.insert(out.end(), stream.begin() + (ptrdiff_t)i,
                       stream.begin() + (ptrdiff_t)i + b + 1);
            i += b + 1;
            continue;
        }
        size_t dist = b < 0xC0 ? ((size_t)stream[i] << 8 | stream[i + 1]) + 1 : stream[i] + 1;
        i += b < 0xC0 ? 2 : 1;
        // Copying one byte at a time lets a match read what it has just written. After 41, a match
        // of three at distance 1 yields 41 41 41.
        for (uint32_t k = 0; k <= (b & 0x3F); k++)
            out.push_back(out[out.size() - dist]);
    }
    EXPECT_EQ(out.size(), historybytes.size() + (size_t)n);
    return bytes(out.begin() + (ptrdiff_t)historybytes.size(), out.end());
}

TEST_F(Crunch, Lz_DecodingEqualsAPlainDecoderOnEveryTokenKind)
{
    std::mt19937 rng(35);
    for (int32_t round = 0; round < 40; round++) {
        SCOPED_TRACE(round);
        // Odd rounds get up to 69999 bytes of history, more than the window can reach; even rounds
        // get none, so their first token meets the start of the block.
        const int32_t history = round % 2 ? (int32_t)(rng() % 70000) : 0;
        bytes before(history);
        for (uint8_t &b : before)
            b = (uint8_t)rng();
        int32_t n;
        const bytes stream = randomLzStream(rng, history, 1 + (int32_t)(rng() % 20000), &n);
        const bytes expected = refUnpack3(stream, before, n);
        // history and output in one block sized exactly, the stream in its own: a read or
        // write past either is caught by the sanitizer
        for (bool bounded : {true, false}) {
            SCOPED_TRACE(bounded ? "bounded" : "trusting the stream");
            bytes src(stream), all(before);
            all.resize(before.size() + (size_t)n);
            // The decoder returns the number of source bytes it used, or -1 when it refuses. The
            // same buffers are tried with the real source length and with the constant that stands
            // for no limit.
            int64_t moved =
                zo_crunch_decode3(src.data(), bounded ? (int64_t)src.size() : ZO_CRUNCH_UNBOUNDED,
                                  all.data() + history, history, n);
            EXPECT_EQ(moved, (int64_t)stream.size());
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), all.begin() + history));
        }
        // cut anywhere, or asked for one byte more, the stream is refused
        bytes cut(stream.begin(), stream.begin() + (ptrdiff_t)(rng() % stream.size()));
        bytes all(before);
        // One byte more than the stream yields, so that the request for n + 1 bytes has room and
        // must be refused for the stream's sake.
        all.resize(before.size() + (size_t)n + 1);
        EXPECT_EQ(zo_crunch_decode3(stream.data(), (int64_t)stream.size(), all.data() + history,
                                    history, n + 1),
                  -1);
        EXPECT_EQ(
            zo_crunch_decode3(cut.data(), (int64_t)cut.size(), all.data() + history, history, n),
            -1);
    }
}

TEST_F(Crunch, Rle_RepeatOfTwoOnlyAfterALongLiteral)
{
    struct {
        int literal;
        size_t size;
        uint8_t first;
        const char *tail; // hex of the bytes after the literal's data
    } cases[] = {
        // 125 literals, then a repeat of 2 and a literal of 1
        {125, 1 + 125 + 2 + 2, 0xFC, "01 5a 80 51"},
        // at 124 a repeat of 2 is not worth it: one literal of 127
        {124, 1 + 127, 0xFE, "5a 5a 51"},
    };
    for (auto &c : cases) {
        // The span of 120 gives bytes from 0x80 to 0xF7 without equal neighbours, so the two Z are
        // the first repeat the packer can meet.
        bytes in = uniquePairs((size_t)c.literal, 0x80, 120);
        in.push_back('Z');
        in.push_back('Z');
        in.push_back('Q');
        bytes got = pack(in, 1);
        ASSERT_EQ(c.size, got.size()) << c.literal;
        EXPECT_EQ(c.first, got[0]) << c.literal;
        size_t at = 1 + (size_t)c.literal;
        EXPECT_EQ(c.tail, hex(got.data() + at, got.size() - at)) << c.literal;
    }
}

TEST_F(Crunch, Pack_UniquePairsGrowByOneBytePer128)
{
    // The counts around 128 catch an error at the literal's limit. One header byte is paid per
    // literal begun: 128 bytes pack to 129, and 129 bytes need a second header and pack to 131.
    for (size_t n : {1, 2, 127, 128, 129, 1000, 5000}) {
        bytes in = uniquePairs(n, 0, 256);
        ASSERT_EQ(n, in.size());
        for (int32_t m : {1, 3})
            EXPECT_EQ(n + (n + 127) / 128, pack(in, m).size()) << "n " << n << " method " << m;
    }
}

TEST_F(Crunch, Pack_EmptyOrRefusedPacksWriteNothing)
{
    bytes in = fromText("abcdef");
    // The filler shows whether a call wrote anything. It is compared once, after the refused and
    // empty packs and before the final one, which does write.
    bytes out(100, 0xEE);
    for (int32_t m : kMethods) {
        int32_t size = 0;
        EXPECT_EQ(0, zo_crunch_pack(in.data(), nullptr, out.data(), 0, &size, m)) << m;
        EXPECT_EQ(0, size) << m;
    }
    // A refusal must leave the size and the source cursor as they were, so that a caller can tell
    // it from a finished pack and still use its values.
    for (int32_t m : {-1, 6, 7, 9, 10, 11}) {
        int32_t size = 6;
        EXPECT_EQ(-1, zo_crunch_pack(in.data(), nullptr, out.data(), 0, &size, m)) << m;
        EXPECT_EQ(6, size) << m;
        void *s = in.data(), *d = out.data();
        EXPECT_EQ(-1, zo_crunch_unpack(&s, &d, 6, m)) << m;
        EXPECT_EQ(in.data(), s);
    }
    int32_t negative = -5;
    EXPECT_EQ(-1, zo_crunch_pack(in.data(), nullptr, out.data(), 0, &negative, 1));
    EXPECT_EQ(-5, negative);
    // a block whose packed buffer would pass INT_MAX is refused before anything is read
    int32_t huge = 1073709056;
    EXPECT_EQ(-1, zo_crunch_pack(in.data(), nullptr, out.data(), 0, &huge, 3));
    EXPECT_EQ(1073709056, huge);
    int32_t history = -1, six = 6;
    EXPECT_EQ(-1, zo_crunch_pack(in.data(), nullptr, out.data(), history, &six, 3));
    EXPECT_EQ(bytes(100, 0xEE), out);
    // methods without matches ignore the history
    EXPECT_EQ(0, zo_crunch_pack(in.data(), nullptr, out.data(), history, &six, 1));
    EXPECT_EQ("85 61 62 63 64 65 66", hex(out.data(), (size_t)six));
}

TEST_F(Crunch, RoundTrip_EveryMethodEverySample)
{
    for (int32_t m : kMethods) {
        for (auto &in : samples()) {
            bytes p = pack(in.data, m);
            int32_t n = (int32_t)in.data.size();
            EXPECT_LE((int64_t)p.size(), (int64_t)zo_crunch_getsize(n)) << in.name << " " << m;
            // The same stream goes through both decoders, so a difference between the one that
            // knows its source length and the one that does not shows up here.
            for (bool bounded : {true, false}) {
                unpacked u = bounded ? unpackBounded(p, n, m) : unpackTrusting(p, n, m);
                EXPECT_EQ(0, u.answer) << in.name << " method " << m;
                EXPECT_TRUE(u.data == in.data) << in.name << " method " << m;
                if (huffmanMethod(m)) { // by whole bytes of bits
                    EXPECT_GE(u.sourcemoved, (ptrdiff_t)p.size() - 1) << in.name << " " << m;
                }
                EXPECT_LE(u.sourcemoved, (ptrdiff_t)p.size()) << in.name << " " << m;
                if (!huffmanMethod(m)) {
                    EXPECT_EQ((ptrdiff_t)p.size(), u.sourcemoved) << in.name << " " << m;
                }
            }
        }
    }
}

TEST_F(Crunch, RoundTrip_StreamsFollowingEachOtherKeepTheirCursors)
{
    // two blocks packed back to back are unpacked by the moving cursors alone
    bytes a = textSample(3000), b = picture16(40, 30);
    for (int32_t m : kMethods) {
        bytes pa = pack(a, m), pb = pack(b, m);
        bytes both = pa;
        both.insert(both.end(), pb.begin(), pb.end());
        bytes out(a.size() + b.size());
        void *s = both.data(), *d = out.data();
        // Fatal on failure, because the second block is read and written through the cursors this
        // call leaves behind.
        ASSERT_EQ(0, zo_crunch_unpack(&s, &d, (int32_t)a.size(), m)) << m;
        ptrdiff_t moved = (uint8_t *)s - both.data();
        if (huffmanMethod(m)) { // a partly used last byte is not passed
            EXPECT_TRUE(moved == (ptrdiff_t)pa.size() || moved == (ptrdiff_t)pa.size() - 1) << m;
            // The next block starts on a whole byte, so the source cursor is set to it by hand.
            // The destination cursor is left to the decoder for every method.
            s = both.data() + pa.size();
        } else {
            EXPECT_EQ((ptrdiff_t)pa.size(), moved) << m;
        }
        ASSERT_EQ(0, zo_crunch_unpack(&s, &d, (int32_t)b.size(), m)) << m;
        EXPECT_EQ(out.data() + out.size(), d);
        bytes want = a;
        want.insert(want.end(), b.begin(), b.end());
        EXPECT_TRUE(want == out) << m;
    }
}

TEST_F(Crunch, FastUnpack_OneWorkAreaServesManyBlocksAndIsLeftEmpty)
{
    // One work area is used for all the blocks of both methods in turn, so anything a block leaves
    // behind would spoil the ones after it.
    zo_tcrunchtree *tree = zo_crunch_newtree();
    ASSERT_NE(nullptr, tree);
    std::vector<bytes> blocks = {textSample(100), randomBytes(3000, 4), bytes(10, 9),
                                 picture16(50, 40)};
    for (int32_t m : {4, 5}) {
        for (auto &blk : blocks) {
            bytes p = pack(blk, m);
            bytes out(blk.size());
            void *s = p.data(), *d = out.data();
            int32_t answer = m == 4 ? zo_crunch_fastunpack4(tree, &s, &d, (int32_t)blk.size())
                                    : zo_crunch_fastunpack5(tree, &s, &d, (int32_t)blk.size());
            EXPECT_EQ(0, answer);
            EXPECT_EQ(blk, out);
            // After a block no cell of the pool may be in use and each leaf must be back to zero,
            // as the next block is unpacked in the same area without any clearing by the caller.
            EXPECT_EQ(0, zo_memarray_getnbusedcell(tree->pool));
            bool zero = true;
            for (auto &l : tree->leaf)
                zero = zero && l.weight == 0 && l.symbol == 0 && !l.parent && !l.next;
            EXPECT_TRUE(zero) << "leaves zeroed after method " << m;
        }
    }
    // a damaged block leaves the area as clean as a good one
    bytes bad = pack(textSample(200), 4);
    bytes out(201);
    void *s = bad.data(), *d = out.data();
    // The stream holds 200 bytes and 201 are asked for, so the refusal comes when decoding is
    // already under way, with nodes in use that have to be given back.
    EXPECT_EQ(-1, zo_crunch_fastunpack4(tree, &s, &d, 201));
    EXPECT_EQ(0, zo_memarray_getnbusedcell(tree->pool));
    zo_crunch_freetree(tree);
}

TEST_F(Crunch, Damage_HandMadeStreamsAreRefused)
{
    // The streams can be read by hand. In the first LZ case 00 41 puts out one byte and C0 05 asks
    // for one at distance 6, which lies before the output. In the accepted short match C2 00
    // copies three bytes at distance 1, giving four times 41 in all.
    struct {
        const char *what;
        int32_t method;
        bytes stream;
        int32_t size;
        int32_t answer;
        bytes data; // when accepted
    } cases[] = {
        {"rle repeat past the size", 1, {0x05, 0x41}, 3, -1, {}},
        {"rle literal past the size", 1, {0x83, 1, 2, 3, 4}, 3, -1, {}},
        {"rle literal past the source", 1, {0x83, 1, 2}, 4, -1, {}},
        {"rle exact", 1, {0x81, 1, 2, 0x00, 3}, 3, 0, {1, 2, 3}},
        {"lz distance before the output", 3, {0x00, 0x41, 0xC0, 0x05}, 2, -1, {}},
        {"lz long distance before the output", 3, {0x00, 0x41, 0x81, 0x01, 0x00}, 3, -1, {}},
        {"lz match past the size", 3, {0x00, 0x41, 0xC5, 0x00}, 4, -1, {}},
        {"lz cut inside a long match", 3, {0x00, 0x41, 0x81, 0x00}, 3, -1, {}},
        {"lz overlapping short match", 3, {0x00, 0x41, 0xC2, 0x00}, 4, 0, {0x41, 0x41, 0x41, 0x41}},
        {"lz overlapping long match",
         3,
         {0x01, 0x41, 0x42, 0x83, 0x00, 0x01},
         6,
         0,
         {0x41, 0x42, 0x41, 0x42, 0x41, 0x42}},
        {"store short source", 0, {1, 2}, 3, -1, {}},
        {"method 2 header only", 2, {4, 0, 0, 0}, 6, -1, {}},
        {"method 2 header too large", 2, {0xFF, 0xFF, 0xFF, 0x7F, 0}, 6, -1, {}},
        {"huffman nothing", 4, {}, 1, -1, {}},
    };
    for (auto &c : cases) {
        unpacked u = unpackBounded(c.stream, c.size, c.method);
        EXPECT_EQ(c.answer, u.answer) << c.what;
        // The contents count only for an accepted stream; after a refusal part of the buffer may
        // have been written.
        if (c.answer == 0) {
            EXPECT_EQ(c.data, u.data) << c.what;
        }
    }
}

TEST_F(Crunch, Damage_TruncatedAndMiscountedStreamsAreRefused)
{
    bytes in = textSample(4000);
    for (int32_t m : kMethods) {
        bytes p = pack(in, m);
        // One byte less is the smallest cut there is, so it shows that the decoders check their
        // source to the very end.
        bytes cut(p.begin(), p.end() - 1);
        EXPECT_EQ(-1, unpackBounded(cut, (int32_t)in.size(), m).answer) << m;
        // asking for more bytes than were packed
        EXPECT_EQ(-1, unpackBounded(p, (int32_t)in.size() + 1, m).answer) << m;
        if (m != 0) { // a store has no notion of the packed count
            EXPECT_EQ(-1, unpackBounded(p, (int32_t)in.size() - 1, m).answer) << m;
        }
    }
}

TEST_F(Crunch, Damage_FlippedBitsNeverReachOutsideTheBuffers)
{
    std::mt19937 rng(99);
    bytes in = textSample(2000);
    // The text gets a long run at its end so that the run-length methods have repeat tokens to
    // damage as well.
    in.insert(in.end(), 300, 0);
    for (int32_t m : kMethods) {
        bytes p = pack(in, m);
        int refused = 0;
        for (int trial = 0; trial < 200; trial++) {
            bytes bad = p;
            int flips = 1 + (int)(rng() % 4);
            // Two flips can hit the same bit and cancel out, and a flip inside a literal just
            // changes the data. A damaged stream may therefore be accepted, and the loop checks
            // the answer and the cursor but not the contents.
            for (int k = 0; k < flips; k++)
                bad[rng() % bad.size()] ^= (uint8_t)(1u << (rng() % 8));
            unpacked u = unpackBounded(bad, (int32_t)in.size(), m);
            EXPECT_TRUE(u.answer == 0 || u.answer == -1);
            EXPECT_LE(u.sourcemoved, (ptrdiff_t)bad.size());
            refused += u.answer != 0;
        }
        // The store takes any bytes as they are, so no damage can be noticed there.
        if (m != 0) {
            EXPECT_GT(refused, 0) << "some damage must be seen, method " << m;
        }
    }
}

TEST_F(Crunch, Script_WrappersServeAsCallbacksWithTheirArgumentsInTheSlots)
{
    // Called directly first, since the lookups that follow expect the functions to be registered
    // under their names.
    zo_crunch_ginstall(nullptr);
    zo_tplugincallback *getsize = zo_plugin_callbackgetnamedfunction("zo_crunch_getsize");
    zo_tplugincallback *packer = zo_plugin_callbackgetnamedfunction("zo_crunch_pack");
    zo_tplugincallback *unpacker = zo_plugin_callbackgetnamedfunction("zo_crunch_unpack");
    zo_tplugincallback *install = zo_plugin_callbackgetnamedfunction("zo_crunch_ginstall");
    ASSERT_TRUE(getsize && packer && unpacker && install);

    zo_plugin_callbacksetintparameter(0, 100);
    EXPECT_EQ(65736, zo_plugin_callbackrunintfunction(getsize));

    bytes in = textSample(3000);
    bytes want = pack(in, 5);
    bytes out((size_t)zo_crunch_getsize((int32_t)in.size()));
    // The slots follow the order of zo_crunch_pack's arguments. Slot 4 takes the size in and gives
    // the packed size back, in place of the pointer used by the direct call.
    zo_plugin_callbacksetvoidparameter(0, in.data());
    zo_plugin_callbacksetvoidparameter(1, nullptr);
    zo_plugin_callbacksetvoidparameter(2, out.data());
    zo_plugin_callbacksetintparameter(3, 0);
    zo_plugin_callbacksetintparameter(4, (int32_t)in.size());
    zo_plugin_callbacksetintparameter(5, 5);
    EXPECT_EQ(0, zo_plugin_callbackrunintfunction(packer));
    ASSERT_EQ((int32_t)want.size(), zo_plugin_callbackgetintparameter(4)) << "size written back";
    out.resize(want.size());
    EXPECT_EQ(want, out);

    // a refused pack is not reported as done
    zo_plugin_callbacksetintparameter(4, 10);
    zo_plugin_callbacksetintparameter(5, 8);
    EXPECT_EQ(-1, zo_plugin_callbackrunintfunction(packer));
    EXPECT_EQ(10, zo_plugin_callbackgetintparameter(4));

    bytes back(in.size());
    zo_plugin_callbacksetvoidparameter(0, out.data());
    zo_plugin_callbacksetvoidparameter(1, back.data());
    zo_plugin_callbacksetintparameter(2, (int32_t)in.size());
    zo_plugin_callbacksetintparameter(3, 5);
    EXPECT_EQ(0, zo_plugin_callbackrunintfunction(unpacker));
    EXPECT_EQ(in, back);
    // The unpacking wrapper writes both moved cursors back into their slots. The destination must
    // end exactly behind the data, while the source may be one byte short because method 5 ends in
    // a bit stream.
    EXPECT_EQ(back.data() + back.size(), zo_plugin_callbackgetvoidparameter(1));
    uint8_t *moved = (uint8_t *)zo_plugin_callbackgetvoidparameter(0);
    EXPECT_TRUE(moved == out.data() + out.size() || moved == out.data() + out.size() - 1);

    // the registration's own wrapper reports a missing class
    int32_t errors = zo_vubtools_geterrorcount();
    zo_plugin_callbacksetvoidparameter(0, nullptr);
    EXPECT_EQ(-1, zo_plugin_callbackrunintfunction(install));
    EXPECT_EQ(errors + 1, zo_vubtools_geterrorcount());
}
