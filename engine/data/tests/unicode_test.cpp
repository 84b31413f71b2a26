// Tests of the 16-bit strings: conversions from and to Latin-1 text, unsigned
// ordering, whole-unit classification, and the 8-bit rules applied to units.
#include "engine/data/zo_str.h"
#include "engine/data/zo_unicode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{

// Runs the zo_unicode functions over tables of literal units and compares the results with
// written-out answers or with what the matching zo_str function gives. ustr holds the expected
// texts, UBuffer supplies the full-size destination the writing functions work on, and widen turns
// 8-bit results into units so that both families can be compared. Many cases use units whose low
// byte alone would be an ASCII letter, digit or separator, which tells code that looks at whole
// units from code that looks at one byte.
typedef std::u16string ustr;

// The unit comes first and the count second, the reverse of the string constructor it calls.
ustr urep(char16_t c, size_t n)
{
    return ustr(n, c);
}

// A 512-unit buffer on the heap, exactly sized for the address sanitizer.
struct UBuffer {
    std::unique_ptr<char16_t[]> mem{new char16_t[ZO_UNICODE_SIZE]};
    explicit UBuffer(const ustr &text = u"")
    {
        // Zeroing the whole buffer first is what terminates the text, since the copy below adds no
        // zero of its own.
        std::fill(mem.get(), mem.get() + ZO_UNICODE_SIZE, u'\0');
        // At most 511 units are copied, so the last unit stays zero: a text of 600 units is cut to
        // 511.
        std::copy(text.begin(), text.begin() + (text.size() < 511 ? text.size() : 511), mem.get());
    }
    char16_t *get() { return mem.get(); }
    // Reads up to the first zero unit, so it may be called only while the buffer holds one. Tests
    // that fill all 512 units look at them one by one, or let an append put the terminator back
    // first.
    ustr str() const { return ustr(mem.get()); }
};

ustr widen(const std::string &s)
{
    ustr u;
    // The loop variable is unsigned so that byte 0xE9 becomes unit 0x00E9; a signed char would
    // extend to 0xFFE9.
    for (unsigned char c : s)
        u.push_back(c);
    return u;
}

TEST(UnicodeConvert, FromLatin1)
{
    struct Case {
        const char *text;
        ustr units;
    } cases[] = {
        {"abc", u"abc"},
        {"\xE9t\xE9", u"\u00E9t\u00E9"},
        {"\xFF\x80", u"\u00FF\u0080"},
        {"", u""},
    };
    for (const Case &c : cases) {
        // The old text is longer than every case, so a conversion that forgot its terminator would
        // leave a tail of it behind, most plainly for the empty text.
        UBuffer b(u"previous text");
        zo_str_convertunicode(b.get(), c.text);
        EXPECT_EQ(b.str(), c.units) << c.text;
    }
}

TEST(UnicodeConvert, FromUnterminatedTextWritesExactly512Units)
{
    std::unique_ptr<char[]> raw(new char[ZO_STR_SIZE]);
    // No zero byte anywhere in the block, so the conversion has to stop by count and not by
    // terminator.
    std::memset(raw.get(), '\xE9', ZO_STR_SIZE);
    UBuffer b;
    zo_str_convertunicode(b.get(), raw.get());
    for (int i = 0; i < ZO_UNICODE_SIZE; i++)
        ASSERT_EQ(b.get()[i], 0x00E9) << i; // no terminator added
    // The size stops at 511 even though all 512 units are set: measuring never goes beyond the
    // longest text that still leaves room for a terminator.
    EXPECT_EQ(zo_unicode_getsize(b.get()), 511);
}

TEST(UnicodeConvert, ToEightBitKeepsTheLowByte)
{
    struct Case {
        ustr units;
        std::string text;
    } cases[] = {
        {u"abc", "abc"},     {u"\u00E9t\u00E9", "\xE9t\xE9"},
        {u"\u0141", "\x41"}, {u"a\u0100bc", "a"}, // a unit whose low byte is zero ends the text
        {u"\u0200", ""},     {u"", ""},
    };
    for (const Case &c : cases) {
        char b[ZO_STR_SIZE];
        // Filled with a letter so that a missing terminator shows up as extra text in the
        // comparison.
        std::memset(b, 'z', sizeof(b));
        zo_unicode_convertstr(b, c.units.c_str());
        EXPECT_EQ(std::string(b), c.text);
    }
    std::unique_ptr<char16_t[]> raw(new char16_t[ZO_UNICODE_SIZE]);
    std::fill(raw.get(), raw.get() + ZO_UNICODE_SIZE, u'\u0161');
    std::unique_ptr<char[]> out(new char[ZO_STR_SIZE]);
    zo_unicode_convertstr(out.get(), raw.get());
    // The length is given explicitly because a source without a terminator yields a result without
    // one. Each unit 0x0161 leaves its low byte 0x61.
    EXPECT_EQ(std::string(out.get(), ZO_STR_SIZE), std::string(ZO_STR_SIZE, '\x61'));
}

TEST(UnicodeConvert, Latin1RoundTrip)
{
    std::string all;
    // Starts at 1 since a zero byte would end the text. The 255 remaining bytes fit the buffer
    // with their terminator.
    for (int c = 1; c < 256; c++)
        all.push_back(static_cast<char>(c));
    char16_t u[ZO_UNICODE_SIZE];
    char back[ZO_STR_SIZE];
    zo_str_convertunicode(u, all.c_str());
    // Byte c stands at index c - 1, so 0xE9 (233) is found at index 232 and must keep its value
    // without sign extension.
    for (int c = 1; c < 256; c++)
        ASSERT_EQ(u[c - 1], c);
    zo_unicode_convertstr(back, u);
    EXPECT_EQ(std::string(back), all);
}

TEST(UnicodeBasics, CopyAppendAndMeasureIn512Units)
{
    const ustr longtext = urep(u'\u20AC', 600);
    UBuffer b;
    zo_unicode_copy(b.get(), longtext.c_str());
    EXPECT_EQ(b.str(), urep(u'\u20AC', 511));
    EXPECT_EQ(zo_unicode_getsize(longtext.c_str()), 511);

    // 510 units leave one free place before the terminator: of "xyz" only the x is kept, and the q
    // appended afterwards finds no room and is dropped.
    UBuffer a(urep(u'a', 510));
    zo_unicode_append(a.get(), u"xyz");
    EXPECT_EQ(a.str(), urep(u'a', 510) + u"x");
    zo_unicode_appendchar(a.get(), 'q');
    EXPECT_EQ(a.str(), urep(u'a', 510) + u"x");

    UBuffer c(u"ab");
    zo_unicode_appendchar(c.get(), 0x12345); // low 16 bits
    zo_unicode_appendcr(c.get());
    zo_unicode_appendtab(c.get());
    zo_unicode_appenddirseparator(c.get());
    EXPECT_EQ(c.str(), u"ab\u2345\n\t/");
    EXPECT_EQ(zo_unicode_getchar(c.get(), 2), 0x2345);
    // Index 512 is one past the buffer and answers 0 instead of reading there.
    EXPECT_EQ(zo_unicode_getchar(c.get(), 512), 0);
    zo_unicode_setchar(c.get(), 0, 0xFFFF);
    EXPECT_EQ(zo_unicode_getchar(c.get(), 0), 0xFFFF);

    UBuffer raw;
    // A full buffer without a terminator. The append adds none of its text but leaves a zero in
    // the last unit, which is what makes str() usable on the next line.
    std::fill(raw.get(), raw.get() + ZO_UNICODE_SIZE, u'r');
    zo_unicode_append(raw.get(), u"x");
    EXPECT_EQ(raw.str(), urep(u'r', 511));
}

TEST(UnicodeCompare, FoldedUnitsOrderUnsigned)
{
    // cmp only tells equal (0) from different (-1), so swapping its arguments changes nothing.
    // cmpcase orders: it folds A..Z to lower case and compares whole units. That is why "_" (0x5F)
    // comes before "A", which counts as 0x61.
    struct Case {
        ustr a, b;
        int32_t cmp, cmpcase;
    } cases[] = {
        {u"\u00E9", u"z", -1, 1}, // the 8-bit form answers -1 here
        {u"z", u"\u00E9", -1, -1},      {u"\u0100", u"\u00FF", -1, 1}, {u"ABC", u"abc", -1, 0},
        {u"abd", u"ABC", -1, 1},        {u"ab", u"abc", -1, -1},       {u"_", u"A", -1, -1},
        {u"\u00C9", u"\u00E9", -1, -1}, // no case outside A..Z
        {u"same", u"same", 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(zo_unicode_cmp(c.a.c_str(), c.b.c_str()), c.cmp);
        EXPECT_EQ(zo_unicode_cmpcase(c.a.c_str(), c.b.c_str()), c.cmpcase);
    }
    // As a signed byte 0xE9 is -23 and sorts below 'z' (122); as a unit it is 233 and sorts above,
    // so the two families order accented text differently.
    EXPECT_EQ(zo_str_cmpcase("\xE9", "z"), -1);
    EXPECT_EQ(zo_unicode_cmpcase(nullptr, nullptr), 0);
    // Two nulls are equal for cmpcase but different for cmp, so the functions are not
    // interchangeable where null can occur.
    EXPECT_EQ(zo_unicode_cmp(nullptr, nullptr), -1);
}

TEST(UnicodeSearch, WholeUnitsDecide)
{
    struct Case {
        ustr text, pattern;
        // Expected index of the first match, or -1, for each function. The word forms need a
        // non-word unit or an end of the text on both sides, and '_' counts as part of a word: in
        // "my_var var" the plain search stops at 3 and the word search goes on to 7.
        int32_t find, findcase, word, caseword;
    } cases[] = {
        {u"xa", u"A", -1, 1, -1, -1},
        {u"var\u0141", u"var", 0, 0, 0, 0}, // 0x0141 is no word character
        {u"\u0141var", u"var", 1, 1, 1, 1},
        {u"\u0161var", u"var", 1, 1, 1, 1}, // low byte 0x61 ('a') does not make it a letter
        {u"my_var var", u"var", 3, 3, 7, 7},
        {u"\u0130BC", u"0bc", -1, -1, -1, -1}, // 0x0130's low byte is '0': no match
        {u"V\u00C1R", u"v\u00E1r", -1, -1, -1, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(zo_unicode_find(c.text.c_str(), c.pattern.c_str()), c.find);
        EXPECT_EQ(zo_unicode_findcase(c.text.c_str(), c.pattern.c_str()), c.findcase);
        EXPECT_EQ(zo_unicode_findwordonly(c.text.c_str(), c.pattern.c_str()), c.word);
        EXPECT_EQ(zo_unicode_findcasewordonly(c.text.c_str(), c.pattern.c_str()), c.caseword);
    }
}

TEST(UnicodeReplace, AllFourForms)
{
    // The four functions share one signature, so a table row can carry the function it tests.
    typedef int32_t (*Replace)(char16_t *, const char16_t *, const char16_t *);
    struct Case {
        Replace fn;
        ustr buffer;
        const char16_t *oldtext, *newtext;
        // The index where the replaced text began. Only the first match is replaced, as "aXbX"
        // keeps its second X. In the last row the match is at 510, where just one unit of "123"
        // fits before the terminator.
        int32_t answer;
        ustr result;
    } cases[] = {
        {zo_unicode_replace, u"aXbX", u"X", u"\u20AC\u20AC", 1, u"a\u20AC\u20ACbX"},
        {zo_unicode_replacecase, u"aXbX", u"x", u"-", 1, u"a-bX"},
        {zo_unicode_replacewordonly, u"my_var var", u"var", u"v", 7, u"my_var v"},
        {zo_unicode_replacecasewordonly, u"VAR\u0141", u"var", u"w", 0, u"w\u0141"},
        {zo_unicode_replace, urep(u'a', 510) + u"X", u"X", u"123", 510, urep(u'a', 510) + u"1"},
    };
    for (const Case &c : cases) {
        UBuffer b(c.buffer);
        EXPECT_EQ(c.fn(b.get(), c.oldtext, c.newtext), c.answer);
        EXPECT_EQ(b.str(), c.result);
    }
}

TEST(UnicodeTextOps, MiddleCaseAndTrim)
{
    UBuffer d;
    // The answer is not the number of units copied: three come out and it is 2.
    EXPECT_EQ(zo_unicode_middle(d.get(), u"h\u00E9llo", 1, 3), 2);
    EXPECT_EQ(d.str(), u"\u00E9ll");
    // A start at the very end of the text empties the destination, so nothing of the earlier
    // result is left in it.
    EXPECT_EQ(zo_unicode_middle(d.get(), u"hello", 5, 1), 0);
    EXPECT_EQ(d.str(), u"");

    // Holds letters outside A..Z and a..z in both buffers, which neither conversion may change.
    UBuffer up(u"abz\u00E9\u0161"), low(u"ABZ\u00C9\u0141");
    zo_unicode_ucase(up.get());
    zo_unicode_lcase(low.get());
    EXPECT_EQ(up.str(), u"ABZ\u00E9\u0161");
    EXPECT_EQ(low.str(), u"abz\u00C9\u0141");

    // The no-break space 0x00A0 stops the trimming on either side, so the blanks beyond it stay.
    UBuffer l(u" \t\u00A0x \t"), r(u" \t\u00A0x \t");
    zo_unicode_ltrim(l.get());
    zo_unicode_rtrim(r.get());
    EXPECT_EQ(l.str(), u"\u00A0x \t"); // only blank and tab are trimmed
    EXPECT_EQ(r.str(), u" \t\u00A0x");
}

TEST(UnicodeCrc, LowBytesOfUnits)
{
    EXPECT_EQ(zo_unicode_getcrc(u"abc"), 0xCA6598D0u);
    EXPECT_EQ(zo_unicode_getcrc(u"abc"), zo_str_getcrc("abc"));
    // Only the low byte of a unit enters the CRC, so 0x0161 and 0x0061 collide; equal CRCs do not
    // prove equal texts.
    EXPECT_EQ(zo_unicode_getcrc(u"\u0161"), zo_unicode_getcrc(u"\u0061"));
    // Folding goes to lower case: "ABC" gets the CRC that "abc" has without folding.
    EXPECT_EQ(zo_unicode_getcrccase(u"ABC"), 0xCA6598D0u);
    EXPECT_EQ(zo_unicode_getcrc(u"ABC"), 0x5CC2DA5Au);
    // 0x0141 is not folded (only 65..90 are), so it keeps the CRC of 'A'
    EXPECT_EQ(zo_unicode_getcrccase(u"\u0141"), zo_str_getcrc("A"));
}

// Every 8-bit number text reads the same as 16-bit units.
TEST(UnicodeNumber, ReadsAsTheEightBitForm)
{
    // No expected values are listed, because the 8-bit functions supply them. The texts cover
    // signs, the ~ prefix, hexadecimal and binary prefixes, trailing letters, fractions and
    // exponents.
    const char *texts[] = {"42",    "-42",   "+7",     "~0",        "0x1F",  "-0x10",   "~0x0",
                           "0b101", "-0b11", "0X10",   "12abc",     "10x5",  " 5",      "3.9",
                           "-3.9",  "2.5e2", "",       "1.5",       "-0.25", "1e3",     "2.5E-1",
                           ".5",    "0x10",  "0b11e2", "1.1234567", "~1.5",  "3.14159", "1e40"};
    for (const char *t : texts) {
        const ustr u = widen(t);
        EXPECT_EQ(zo_unicode_dectoint(u.c_str()), zo_str_dectoint(t)) << t;
        EXPECT_EQ(zo_unicode_dectolong(u.c_str()), zo_str_dectolong(t)) << t;
        // Compared exactly and not within a tolerance, so both forms must round alike. This also
        // holds for 1e40, which is past the largest float, about 3.4e38.
        EXPECT_EQ(zo_unicode_dectofloat(u.c_str()), zo_str_dectofloat(t)) << t;
    }
    EXPECT_EQ(zo_unicode_dectoint(nullptr), 0);
    EXPECT_EQ(zo_unicode_dectofloat(nullptr), 0.0f);
}

TEST(UnicodeNumber, UnitsAboveAsciiAreNoDigits)
{
    // each of these has the low byte of an ASCII digit, sign, point or prefix
    struct Case {
        // Reading stops at the first unit that is no digit, so "4" followed by 0x0132 gives 4. If
        // low bytes counted, 0x012D before 5 would be a minus sign and the answer -5, and 0x0178
        // after 0 would start a hexadecimal number.
        ustr text;
        int32_t value;
    } cases[] = {
        {u"\u0131\u0132", 0}, {u"4\u0132", 4},  {u"\u012D5", 0},
        {u"0\u0178ff", 0},    {u"2\u012E5", 2}, {u"2\u01655", 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zo_unicode_dectoint(c.text.c_str()), c.value);
    // Taking 0x012E for a point would give 2.5 here, and taking 0x0165 for an 'e' in the next
    // check would give 200000.
    EXPECT_EQ(zo_unicode_dectofloat(u"2\u012E5"), 2.0f);
    EXPECT_EQ(zo_unicode_dectofloat(u"2\u01655"), 2.0f);
}

TEST(UnicodeNumber, WritersMatchTheEightBitText)
{
    // INT32_MIN is included because it has no positive counterpart in 32 bits, so a writer that
    // merely negates it goes wrong.
    const int32_t values[] = {0, -5, 255, -1, INT32_MIN, INT32_MAX};
    typedef void (*UWriter)(char16_t *, int32_t);
    typedef void (*Writer)(char *, int32_t);
    const std::pair<UWriter, Writer> pairs[] = {
        {zo_unicode_inttodec, zo_str_inttodec},
        {zo_unicode_inttohex, zo_str_inttohex},
        {zo_unicode_inttobin, zo_str_inttobin},
        {zo_unicode_longtodec, zo_str_longtodec},
        {zo_unicode_longtohex, zo_str_longtohex},
        {zo_unicode_longtobin, zo_str_longtobin},
        {zo_unicode_appenddec, zo_str_appenddec},
        {zo_unicode_appendhex, zo_str_appendhex},
        {zo_unicode_appendbin, zo_str_appendbin},
        {zo_unicode_appendlongdec, zo_str_appendlongdec},
        {zo_unicode_appendlonghex, zo_str_appendlonghex},
        {zo_unicode_appendlongbin, zo_str_appendlongbin},
    };
    for (const auto &p : pairs)
        for (int32_t v : values) {
            // Both buffers start with the same "=", so a form that appends where its partner
            // replaces gives a different text.
            UBuffer u(u"=");
            char b[ZO_STR_SIZE] = "=";
            p.first(u.get(), v);
            p.second(b, v);
            EXPECT_EQ(u.str(), widen(b)) << b;
        }
    for (float f : {123.456f, -0.25f, 3e10f, 0.0f}) {
        UBuffer u(u"=");
        char b[ZO_STR_SIZE] = "=";
        zo_unicode_appendfloat(u.get(), f);
        zo_str_appendfloat(b, f);
        EXPECT_EQ(u.str(), widen(b));
        // Writes over the buffer that still holds the appended text, so both forms must treat the
        // old content alike.
        zo_unicode_floattodec(u.get(), f);
        zo_str_floattodec(b, f);
        EXPECT_EQ(u.str(), widen(b));
    }
}

TEST(UnicodePath, PartsOfAPath)
{
    struct Case {
        // The directory keeps its closing '/' or ':', the name has neither directory nor
        // extension, and the extension comes without its point. A point inside the directory, as
        // in "dir.d/file", starts no extension.
        ustr path, directory, name, extension;
    } cases[] = {
        {u"d\u00E9j\u00E0/maps/level1.wld", u"d\u00E9j\u00E0/maps/", u"level1", u"wld"},
        {u"c:l\u0113vel.w\u0142d", u"c:", u"l\u0113vel", u"w\u0142d"},
        {u"a\u012Fb", u"", u"a\u012Fb", u""}, // 0x012F's low byte is '/': no separator
        {u"a\u012Eb", u"", u"a\u012Eb", u""}, // nor is 0x012E a point
        {u"dir.d/file", u"dir.d/", u"file", u""},
    };
    for (const Case &c : cases) {
        // One buffer serves all three calls, so each must replace the earlier part even when its
        // own result is empty.
        UBuffer d;
        zo_unicode_getfiledirectory(d.get(), c.path.c_str());
        EXPECT_EQ(d.str(), c.directory);
        zo_unicode_getfilename(d.get(), c.path.c_str());
        EXPECT_EQ(d.str(), c.name);
        zo_unicode_getfileextension(d.get(), c.path.c_str());
        EXPECT_EQ(d.str(), c.extension);
    }
}

} // namespace
