// Tests of the 512-byte strings: truncation at 511 characters, the repair of
// unterminated buffers, comparison orders, case folding, searching and replacing.
#include "engine/data/zo_str.h"

#include "tests/support/zo_testsupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace
{

std::string rep(char c, size_t n)
{
    return std::string(n, c);
}

// A buffer of exactly 512 bytes on the heap, so that the address sanitizer
// reports any read or write past its end.
struct Buffer {
    std::unique_ptr<char[]> mem{new char[ZO_STR_SIZE]};
    explicit Buffer(const std::string &text = "")
    {
        // Clearing everything first and copying at most 511 bytes keeps the last byte 0, so a
        // Buffer built from a text of any length is terminated.
        std::memset(mem.get(), 0, ZO_STR_SIZE);
        std::memcpy(mem.get(), text.data(), text.size() < 511 ? text.size() : 511);
    }
    // 512 bytes without a terminator
    static Buffer unterminated(char fill)
    {
        // The buffer owns its memory through a unique_ptr, so it can be returned and moved but not
        // copied.
        Buffer b;
        std::memset(b.mem.get(), fill, ZO_STR_SIZE);
        return b;
    }
    char *get() { return mem.get(); }
    // Needs a terminator within the buffer. After unterminated() it may be called only once a
    // string function has put one in.
    std::string str() const { return std::string(mem.get()); }
};

// A source text of exactly its length plus a terminator, on the heap.
struct Text {
    std::unique_ptr<char[]> mem;
    // The allocation ends right after the terminator, so the address sanitizer also notices a read
    // that goes one byte past the end of a source.
    explicit Text(const std::string &s) : mem(new char[s.size() + 1])
    {
        std::memcpy(mem.get(), s.c_str(), s.size() + 1);
    }
    const char *get() const { return mem.get(); }
};

TEST(StrCopyAppend, AppendCutsAt511Characters)
{
    // The limit applies to the sum: with 300 characters in place, 211 of the 600 new ones fit. The
    // row with 500 and 11 reaches 511 exactly and loses nothing.
    struct Case {
        const char *name;
        std::string start, source, expect;
    } cases[] = {
        {"fits", "abc", "def", "abcdef"},
        {"empty source", "abc", "", "abc"},
        {"one short of full", rep('a', 510), "xyz", rep('a', 510) + "x"},
        {"full buffer", rep('a', 511), "xyz", rep('a', 511)},
        {"long source into empty", "", rep('b', 600), rep('b', 511)},
        {"long source into half", rep('a', 300), rep('b', 600), rep('a', 300) + rep('b', 211)},
        {"exactly filling", rep('a', 500), rep('b', 11), rep('a', 500) + rep('b', 11)},
    };
    for (const Case &c : cases) {
        Buffer b(c.start);
        Text src(c.source);
        zo_str_append(b.get(), src.get());
        EXPECT_EQ(b.str(), c.expect) << c.name;
        // The stored length is checked against the expected text as well, which catches a
        // terminator in the wrong place.
        EXPECT_EQ(zo_str_getsize(b.get()), static_cast<int32_t>(c.expect.size())) << c.name;
    }
}

TEST(StrCopyAppend, AppendToItself)
{
    Buffer b("abc");
    // The first character appended overwrites the terminator that also ends the source. A copy
    // that looked for that terminator as it went would keep reading its own output, so the length
    // has to be settled beforehand.
    zo_str_append(b.get(), b.get());
    EXPECT_EQ(b.str(), "abcabc");
    Buffer full(rep('a', 300));
    zo_str_append(full.get(), full.get());
    // 600 characters are wanted, and the usual cut at 511 holds here too.
    EXPECT_EQ(full.str(), rep('a', 511));
}

TEST(StrCopyAppend, SingleCharacterAppendsStopAtCapacity)
{
    // The value 0x141 does not fit a char; its low 8 bits, 0x41, are what must be stored.
    struct Case {
        const char *name;
        void (*fn)(char *);
        char added;
    } cases[] = {
        {"appendcr", zo_str_appendcr, '\n'},
        {"appendtab", zo_str_appendtab, '\t'},
        {"appendchar", [](char *b) { zo_str_appendchar(b, 0x141); }, 0x41},
        {"appenddirseparator", zo_str_appenddirseparator, '/'},
    };
    for (const Case &c : cases) {
        Buffer empty;
        c.fn(empty.get());
        EXPECT_EQ(empty.str(), std::string(1, c.added)) << c.name;

        // 510 characters leave one free place before the terminator: the last append that may
        // still succeed.
        Buffer almost(rep('a', 510));
        c.fn(almost.get());
        EXPECT_EQ(almost.str(), rep('a', 510) + c.added) << c.name;

        // At 511 characters the added one is dropped. Storing it would either overwrite the
        // terminator's place or write behind the buffer.
        Buffer full(rep('a', 511));
        c.fn(full.get());
        EXPECT_EQ(full.str(), rep('a', 511)) << c.name;
    }
}

TEST(StrCopyAppend, UnterminatedDestinationOnlyGetsItsTerminator)
{
    struct Case {
        const char *name;
        void (*fn)(char *);
    } cases[] = {
        {"append", [](char *b) { zo_str_append(b, "xyz"); }},
        {"appendchar", [](char *b) { zo_str_appendchar(b, 'x'); }},
        {"appendcr", zo_str_appendcr},
        {"appendtab", zo_str_appendtab},
        {"appenddirseparator", zo_str_appenddirseparator},
        {"appenddec", [](char *b) { zo_str_appenddec(b, 12); }},
        {"appendfloat", [](char *b) { zo_str_appendfloat(b, 1.5f); }},
    };
    // All 512 bytes are in use, so there is no end to append at. The call only sets byte 511 to 0,
    // which leaves 511 times 'q' and nothing of the new text, whichever function was called.
    for (const Case &c : cases) {
        Buffer b = Buffer::unterminated('q');
        c.fn(b.get());
        EXPECT_EQ(b.str(), rep('q', 511)) << c.name;
        EXPECT_EQ(b.get()[511], 0) << c.name;
    }
}

TEST(StrCopyAppend, CopyKeepsAtMost511Characters)
{
    struct Case {
        const char *name;
        const char *source;
        std::string expect;
    } cases[] = {
        {"null", nullptr, ""},
        {"short", "abc", "abc"},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        // The old content makes a copy that does nothing visible: null and an empty source must
        // both empty the destination.
        Buffer b("previous");
        zo_str_copy(b.get(), c.source);
        EXPECT_EQ(b.str(), c.expect) << c.name;
    }
    // The lengths lie on both sides of the limit: 510 and 511 are kept whole, 512 and 600 are cut
    // to 511.
    for (size_t len : {510u, 511u, 512u, 600u}) {
        Text src(rep('c', len));
        Buffer b;
        zo_str_copy(b.get(), src.get());
        EXPECT_EQ(b.str(), rep('c', len < 511 ? len : 511)) << len;
    }
    // No zero stops the reading here, so the copy itself must stop within the 512 bytes; a byte
    // more would be a read past the allocation.
    Buffer raw = Buffer::unterminated('r'); // a source with no terminator in 512 bytes
    Buffer b;
    zo_str_copy(b.get(), raw.get());
    EXPECT_EQ(b.str(), rep('r', 511));
}

TEST(StrCopyAppend, CopyFromLaterInTheSameBuffer)
{
    Buffer b("0123456789");
    // The destination starts three characters before the source and overlaps it, the usual way to
    // cut off the front of a text in place.
    zo_str_copy(b.get(), b.get() + 3);
    EXPECT_EQ(b.str(), "3456789");
}

// Copies within one buffer, short and long texts, the source before or after the
// destination: every one reads the whole source before it is overwritten.
TEST(StrCopyAppend, CopyWithinOneBufferEitherWay)
{
    // The shifts around 15 are the tight ones: a text of 15 characters has its terminator at index
    // 15, so a shift of 14 lands on the last character and a shift of 15 on the terminator itself.
    struct Case {
        size_t length; // of the text at the buffer's start
        int shift;     // destination minus source
    } cases[] = {{10, 3}, {10, -3}, {15, 1}, {15, 14}, {15, 15}, {16, 1}, {40, 7}, {40, -7}};
    for (const Case &c : cases) {
        std::string text;
        for (size_t i = 0; i < c.length; i++)
            text += (char)('a' + i % 26);
        Buffer b;
        // The nearer of the two positions is always 0: a shift of 3 copies from 0 to 3, a shift of
        // -3 from 3 to 0.
        const int from = c.shift < 0 ? -c.shift : 0, to = c.shift < 0 ? 0 : c.shift;
        // The dashes take the place of the zeros around the text, so the result cannot end
        // properly by luck. 100 bytes are enough, since the longest case ends at index 47.
        std::memset(b.get(), '-', 100);
        std::memcpy(b.get() + from, text.c_str(), text.size() + 1);
        zo_str_copy(b.get() + to, b.get() + from);
        EXPECT_EQ(std::string(b.get() + to), text) << c.length << " by " << c.shift;
    }
}

TEST(StrBasics, SizeAndCharacterAccessStayInTheBuffer)
{
    Text longtext(rep('x', 600));
    EXPECT_EQ(zo_str_getsize(longtext.get()), 511);
    Buffer raw = Buffer::unterminated('u');
    EXPECT_EQ(zo_str_getsize(raw.get()), 511);
    EXPECT_EQ(zo_str_getsize(""), 0);

    // The literal is split because a hexadecimal escape takes in all the hex digits that follow,
    // and 'b' and 'c' are such digits.
    Buffer b("\xE9"
             "bc");
    // The byte comes back as 0 to 255, not as a negative char.
    EXPECT_EQ(zo_str_getchar(b.get(), 0), 233);
    EXPECT_EQ(zo_str_getchar(b.get(), 1), 'b');
    // 511 is the last index of the buffer and holds the terminator; from 512 on the answer is 0
    // without a read, even for the largest unsigned index.
    EXPECT_EQ(zo_str_getchar(b.get(), 511), 0);
    EXPECT_EQ(zo_str_getchar(b.get(), 512), 0);
    EXPECT_EQ(zo_str_getchar(b.get(), 0xFFFFFFFFu), 0);

    // 0x158 is cut to 0x58, the letter 'X'.
    zo_str_setchar(b.get(), 1, 0x158); // low 8 bits
    zo_str_setchar(b.get(), 512, 'z'); // ignored
    zo_str_setchar(b.get(), 0xFFFFFFFFu, 'z');
    EXPECT_EQ(b.str(), "\xE9"
                       "Xc");
    zo_str_setchar(b.get(), 5, 'k'); // after the terminator: the text does not grow
    EXPECT_EQ(b.str(), "\xE9"
                       "Xc");
    // The character was stored all the same, behind the terminator at index 3: only the position
    // in the buffer is checked, not the length of the text.
    EXPECT_EQ(b.get()[5], 'k');
    zo_str_clear(b.get());
    EXPECT_EQ(b.str(), "");
}

TEST(StrCompare, EqualityAndCaseInsensitiveOrder)
{
    // zo_str_cmp tells only equal (0) from different (-1), so it cannot be used for sorting; "abd"
    // against "abc" is -1 both ways round. zo_str_cmpcase gives an order with 1 as well. Two null
    // pointers are different for the first and equal for the second, and null against an empty
    // text is different for both.
    struct Case {
        const char *a, *b;
        int32_t cmp, cmpcase;
    } cases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "abd", -1, -1},
        {"abd", "abc", -1, 1},
        {"abd", "ABC", -1, 1},
        {"ABC", "abc", -1, 0},
        {"ab", "abc", -1, -1},
        {"abc", "ab", -1, 1},
        {"", "", 0, 0},
        {"", "a", -1, -1},
        {"a", "", -1, 1},
        {"_", "a", -1, -1},
        {"_", "A", -1, -1}, // letters compare by their lower-case value: 'a' (97) > '_' (95)
        {"[", "a", -1, -1},
        {"\xE9", "z", -1, -1}, // bytes above 127 are negative and sort first
        {"z", "\xE9", -1, 1},
        {"\xE9", "\xC9", -1, 1},
        {"a\x80", "a\x7F", -1, -1},
        {nullptr, nullptr, -1, 0},
        {nullptr, "a", -1, -1},
        {"a", nullptr, -1, -1},
        {nullptr, "", -1, -1},
    };
    for (const Case &c : cases) {
        // Null is replaced by a word here because building a std::string from a null pointer is
        // undefined.
        const std::string label =
            std::string(c.a ? c.a : "(null)") + " / " + (c.b ? c.b : "(null)");
        EXPECT_EQ(zo_str_cmp(c.a, c.b), c.cmp) << label;
        EXPECT_EQ(zo_str_cmpcase(c.a, c.b), c.cmpcase) << label;
    }
}

TEST(StrCompare, TextsAgreeingOver512BytesAreNotEqual)
{
    // Neither text ends within the 512 bytes compared, so they count as different although no
    // character differs.
    Text a(rep('m', 600)), b(rep('m', 600));
    EXPECT_EQ(zo_str_cmp(a.get(), b.get()), -1);
    EXPECT_EQ(zo_str_cmpcase(a.get(), b.get()), -1);
    // With 511 characters the terminator is the last byte compared, which is the longest text that
    // can still be equal.
    Text c(rep('m', 511)), d(rep('M', 511));
    EXPECT_EQ(zo_str_cmp(c.get(), c.get()), 0);
    EXPECT_EQ(zo_str_cmpcase(c.get(), d.get()), 0);
}

TEST(StrCase, FoldingChangesOnlyAsciiLetters)
{
    // '@', '[', '`' and '{' stand directly beside the two letter ranges in ASCII, so a range that
    // is off by one would change them. The bytes E9 and C9 must pass through untouched in both
    // directions.
    struct Case {
        const char *text, *upper, *lower;
    } cases[] = {
        {"Hello, World_9!", "HELLO, WORLD_9!", "hello, world_9!"},
        {"\xE9\xC9z@[`{", "\xE9\xC9Z@[`{", "\xE9\xC9z@[`{"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        Buffer up(c.text), low(c.text);
        zo_str_ucase(up.get());
        zo_str_lcase(low.get());
        EXPECT_EQ(up.str(), c.upper) << c.text;
        EXPECT_EQ(low.str(), c.lower) << c.text;
    }
    zo_str_ucase(nullptr);
    zo_str_lcase(nullptr);
}

TEST(StrCrc, ValuesAndCaseFolding)
{
    // The case form folds to lower case before it counts: "ABC" gives the value of "abc", not the
    // other way round.
    EXPECT_EQ(zo_str_getcrc("abc"), 0xCA6598D0u);
    EXPECT_EQ(zo_str_getcrccase("abc"), 0xCA6598D0u);
    EXPECT_EQ(zo_str_getcrc("ABC"), 0x5CC2DA5Au);
    EXPECT_EQ(zo_str_getcrccase("ABC"), 0xCA6598D0u);
    // An empty text gives 0 because the register starts at 0 and is not inverted at the end.
    EXPECT_EQ(zo_str_getcrc(""), 0u);
    EXPECT_EQ(zo_str_getcrccase("MiXeD_Name.VUB"), zo_str_getcrc("mixed_name.vub"));
}

TEST(StrCrc, MatchesZlibOverRandomTexts)
{
    for (uint32_t seed = 1; seed <= 40; seed++) {
        zotest::bytes data = zotest::pattern(seed * 17, seed); // up to 680: not cut at 511
        // A zero byte would end the C string early while zlib is given the full length, so zeros
        // become 1.
        for (uint8_t &c : data)
            if (c == 0)
                c = 1;
        const std::string text(data.begin(), data.end());
        // zlib inverts both the start value and the result. Starting from 0xFFFFFFFF therefore
        // sets its register to 0, and the outer complement takes back the last inversion, which
        // gives the same plain sum as zo_str_getcrc.
        const uint32_t expect = ~static_cast<uint32_t>(
            crc32(0xFFFFFFFFu, reinterpret_cast<const Bytef *>(text.data()), text.size()));
        EXPECT_EQ(zo_str_getcrc(text.c_str()), expect) << seed;
    }
}

TEST(StrSearch, FindInAllFourForms)
{
    // The word forms want no letter, digit or underscore on either side. In "9var var9 var" the
    // plain search stops at 1, but only the last "var", at 10, stands alone. An empty pattern is
    // found at 0 in a text that has characters, nowhere in an empty one, and never as a word.
    struct Case {
        const char *text, *pattern;
        int32_t find, findcase, word, caseword;
    } cases[] = {
        {"abcabc", "ca", 2, 2, -1, -1},    {"abc", "", 0, 0, -1, -1},
        {"", "", -1, -1, -1, -1},          {"", "a", -1, -1, -1, -1},
        {"abc", "abcd", -1, -1, -1, -1},   {"xa", "A", -1, 1, -1, -1},
        {"my_var var", "var", 3, 3, 7, 7}, {"vary", "var", 0, 0, -1, -1},
        {"a VAR b", "var", -1, 2, -1, 2},  {"var", "var", 0, 0, 0, 0},
        {"x.var(", "var", 2, 2, 2, 2},     {"ABCabc", "abc", 3, 0, -1, -1},
        {"abc ABC", "abc", 0, 0, 0, 0},    {"9var var9 var", "var", 1, 1, 10, 10},
        {"\xE9var", "var", 1, 1, 1, 1}, // bytes above 127 separate words
    };
    for (const Case &c : cases) {
        const std::string label = std::string(c.pattern) + " in " + c.text;
        EXPECT_EQ(zo_str_find(c.text, c.pattern), c.find) << label;
        EXPECT_EQ(zo_str_findcase(c.text, c.pattern), c.findcase) << label;
        EXPECT_EQ(zo_str_findwordonly(c.text, c.pattern), c.word) << label;
        EXPECT_EQ(zo_str_findcasewordonly(c.text, c.pattern), c.caseword) << label;
    }
}

TEST(StrSearch, IgnoresWhatFollowsThe511thCharacter)
{
    Text beyond(rep('a', 520) + "zz");
    EXPECT_EQ(zo_str_find(beyond.get(), "zz"), -1);
    // The two letters stand at 510 and 511. Only the first is among the 511 characters searched,
    // so "z" is found and "zz" is not.
    Text straddling(rep('a', 510) + "zz");
    EXPECT_EQ(zo_str_find(straddling.get(), "zz"), -1);
    EXPECT_EQ(zo_str_find(straddling.get(), "z"), 510);
    EXPECT_EQ(zo_str_findwordonly(straddling.get(), "z"), -1); // 'a' before it
    // 508 blanks and "abc" make up the 511 characters, so the "def" behind them is not seen as
    // part of the word.
    Text word(rep(' ', 508) + "abc" + "def");
    EXPECT_EQ(zo_str_findwordonly(word.get(), "abc"), 508); // the cut ends the word
    Buffer raw = Buffer::unterminated('y');
    // The search has to work on 512 bytes without a terminator and must not read beyond them to
    // find the end.
    EXPECT_EQ(zo_str_find(raw.get(), "yy"), 0);
    // Each 'y' in range has another one beside it, so none is a word by itself.
    EXPECT_EQ(zo_str_findwordonly(raw.get(), "y"), -1);
}

TEST(StrReplace, FirstOccurrenceOnly)
{
    typedef int32_t (*Replace)(char *, const char *, const char *);
    // The answer is the index of the match, or -1 with the buffer unchanged. An empty old text
    // matches at 0, so the new text is put in front.
    struct Case {
        const char *name;
        Replace fn;
        std::string buffer;
        const char *oldtext, *newtext;
        int32_t answer;
        std::string result;
    } cases[] = {
        {"plain", zo_str_replace, "aXbX", "X", "--", 1, "a--bX"},
        {"plain, no match", zo_str_replace, "aXbX", "x", "--", -1, "aXbX"},
        {"case", zo_str_replacecase, "aXbX", "x", "--", 1, "a--bX"},
        {"plain, to empty", zo_str_replace, "abc", "abc", "", 0, ""},
        {"plain, empty old", zo_str_replace, "abc", "", "X", 0, "Xabc"},
        {"word", zo_str_replacewordonly, "my_var var", "var", "v", 7, "my_var v"},
        {"word, none", zo_str_replacewordonly, "my_var vary", "var", "v", -1, "my_var vary"},
        {"case word", zo_str_replacecasewordonly, "my_VAR VAR", "var", "v", 7, "my_VAR v"},
        {"grows past 511", zo_str_replace, rep('a', 510) + "X", "X", "123", 510,
         rep('a', 510) + "1"},
        {"cuts the rest", zo_str_replace, rep('a', 5) + "X" + rep('b', 505), "X", "YYY", 5,
         rep('a', 5) + "YYY" + rep('b', 503)},
    };
    for (const Case &c : cases) {
        // The result is cut to 511 characters like an append. In "cuts the rest" the buffer is
        // full with 5 + 1 + 505; three letters for one would make 513, so two of the 'b' fall off
        // and 503 remain.
        Buffer b(c.buffer);
        EXPECT_EQ(c.fn(b.get(), c.oldtext, c.newtext), c.answer) << c.name;
        EXPECT_EQ(b.str(), c.result) << c.name;
    }
}

TEST(StrMiddle, CutsWithinTheSource)
{
    // The count may go past the end of the source and is then cut to what is left. With INT_MAX a
    // plain start + count would overflow, so this row guards the way the limit is worked out. A
    // negative start and a count of zero or less give an empty text.
    struct Case {
        const char *source;
        int32_t start, count, answer;
        const char *result;
    } cases[] = {
        {"hello", 3, 10, 1, "lo"}, {"hello", 5, 1, 0, ""},        {"hello", 0, 2, 1, "he"},
        {"hello", 4, 1, 0, "o"},   {"hello", 4, INT_MAX, 0, "o"}, {"hello", -1, 2, 0, ""},
        {"hello", 1, 0, 0, ""},    {"hello", 1, -3, 0, ""},       {nullptr, 0, 3, 0, ""},
    };
    for (const Case &c : cases) {
        // The old content shows that the destination is emptied even when nothing is cut out, as
        // for a null source.
        Buffer d("previous");
        EXPECT_EQ(zo_str_middle(d.get(), c.source, c.start, c.count), c.answer)
            << c.start << "," << c.count;
        EXPECT_EQ(d.str(), c.result) << c.start << "," << c.count;
    }
    EXPECT_EQ(zo_str_middle(nullptr, "hello", 0, 2), 0);
}

TEST(StrTrim, BlanksAndTabsAtEitherEnd)
{
    // Each function leaves the other end alone, and a text of nothing but blanks and tabs becomes
    // empty from either side.
    struct Case {
        const char *text, *left, *right;
    } cases[] = {
        {"  \tab c", "ab c", "  \tab c"},
        {"ab c \t ", "ab c \t ", "ab c"},
        {" \t x \t ", "x \t ", " \t x"},
        {" \t \t", "", ""},
        {"", "", ""},
        {"\nx\n", "\nx\n", "\nx\n"}, // only blanks and tabs are trimmed
    };
    for (const Case &c : cases) {
        // Both functions work in place, so each gets its own copy of the text.
        Buffer l(c.text), r(c.text);
        zo_str_ltrim(l.get());
        zo_str_rtrim(r.get());
        EXPECT_EQ(l.str(), c.left) << '"' << c.text << '"';
        EXPECT_EQ(r.str(), c.right) << '"' << c.text << '"';
    }
    // With 512 blanks there is neither a terminator nor another character to stop at, so the trim
    // must be bound by the buffer's size; it leaves an empty text.
    Buffer raw = Buffer::unterminated(' ');
    zo_str_ltrim(raw.get());
    EXPECT_EQ(raw.str(), "");
    zo_str_ltrim(nullptr);
    zo_str_rtrim(nullptr);
}

TEST(StrAppendDirSeparator, AddsOneSlash)
{
    // Only a '/' at the end counts as already present: a backslash or a colon still gets one
    // behind it, and an empty text becomes "/", which names the root and not the current
    // directory.
    struct Case {
        const char *text, *result;
    } cases[] = {
        {"data/", "data/"}, {"data", "data/"}, {"data\\", "data\\/"}, {"", "/"}, {"c:", "c:/"},
    };
    for (const Case &c : cases) {
        Buffer b(c.text);
        zo_str_appenddirseparator(b.get());
        EXPECT_EQ(b.str(), c.result) << c.text;
    }
}

} // namespace
