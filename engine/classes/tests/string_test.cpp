// The string value class: construction and assignment in both encodings, the
// conversions between them, comparing, searching, replacing and the length limit.
#include "engine/classes/tests/classes_fixture.h"

#include "engine/classes/zo_string.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

namespace
{

// The text as units (8-bit characters as their byte values).
std::u16string units(const zo_string &s)
{
    // Reading through getsize and getchar lets one comparison serve both modes: byte 0xE9 and unit
    // 0x00E9 give the same result here.
    std::u16string out;
    for (int i = 0; i < s.getsize(); i++)
        out.push_back((char16_t)s.getchar(i));
    return out;
}

// Gives the cases a zo_string in UTF-16 mode, so that assignment and append are reached with a
// string object and not with a pointer to units.
zo_string utf16(const char16_t *text)
{
    return zo_string(text);
}

// One row of the table: a function that builds a string, and the mode and text it must end with.
// The string is built while the test runs, inside the row's trace, not when the table is
// initialised.
struct TextCase {
    const char *what;
    // The string is returned by value, so the rows also rely on copying to keep the mode, which
    // has a row of its own.
    std::function<zo_string()> make;
    int32_t unicode; // expected mode
    std::u16string text;
};

// The rows show one rule from many sides: the constructor or converttounicode decides the mode,
// and every later assignment, copy or append converts its argument into the receiver's mode.
// Widening turns each byte into the unit of the same value; narrowing keeps the low byte and loses
// the rest.
const TextCase textcases[] = {
    {"default is empty 8-bit", [] { return zo_string(); }, 0, u""},
    {"8-bit text", [] { return zo_string("Hello"); }, 0, u"Hello"},
    {"8-bit bytes keep their values", [] { return zo_string("\xE9t\xE9"); }, 0, u"\u00E9t\u00E9"},
    {"UTF-16 text stays UTF-16",
     [] {
         // The text is spelled as unsigned short with its own 0 at the end, to reach the
         // constructor for that type and not the one for char16_t.
         const unsigned short t[] = {0x00E9, 0x263A, 0x0100, 0};
         return zo_string(t);
     },
     1, u"\u00E9\u263A\u0100"},
    {"null 8-bit text is empty", [] { return zo_string((const char *)nullptr); }, 0, u""},
    {"null UTF-16 text is empty", [] { return zo_string((const unsigned short *)nullptr); }, 1,
     u""},
    {"int in decimal", [] { return zo_string(-42); }, 0, u"-42"},
    {"copy constructor keeps the UTF-16 mode",
     [] {
         zo_string a(u"\u263Ax");
         return zo_string(a);
     },
     1, u"\u263Ax"},
    {"construction from a pointer keeps the mode",
     [] {
         zo_string a(u"z\u263A");
         return zo_string(&a);
     },
     1, u"z\u263A"},
    // copying narrows into an 8-bit receiver: the low byte of each unit, up to a
    // unit whose low byte is 0
    {"8-bit copy of UTF-16 narrows",
     [] {
         zo_string s("old");
         // 0x00E9 and 0x01E9 both become 0xE9, and 0x0041 becomes 'A'. 0x0100 becomes 0 and ends
         // the text, so 0x0042 does not arrive.
         const unsigned short t[] = {0x00E9, 0x01E9, 0x0041, 0x0100, 0x0042, 0};
         s.copy(t);
         return s;
     },
     0, u"\u00E9\u00E9A"},
    {"8-bit assignment of a UTF-16 string narrows",
     [] {
         zo_string s("old");
         s = utf16(u"\u00E9x");
         return s;
     },
     0, u"\u00E9x"},
    {"UTF-16 assignment of 8-bit text widens",
     [] {
         zo_string s(u"old");
         s = "\xE9z";
         return s;
     },
     1, u"\u00E9z"},
    {"UTF-16 copy of an 8-bit string widens",
     [] {
         zo_string s(u"old");
         s.copy(zo_string("ab"));
         return s;
     },
     1, u"ab"},
    {"assignment keeps the receiver's mode",
     [] {
         zo_string s("8-bit");
         s = zo_string(u"wide");
         return s;
     },
     0, u"wide"},
    {"copy(int) of the most negative int",
     [] {
         zo_string s("x");
         // The most negative int has no positive counterpart, so a conversion that negates the
         // number first would overflow. The row expects all ten digits behind the sign.
         s.copy(INT_MIN);
         return s;
     },
     0, u"-2147483648"},
    {"UTF-16 assignment of an int",
     [] {
         zo_string s(u"x");
         s = INT_MIN;
         return s;
     },
     1, u"-2147483648"},
    {"UTF-16 append(char*) widens and stays UTF-16",
     [] {
         zo_string s(u"\u263A");
         s.append("abc");
         return s;
     },
     1, u"\u263Aabc"},
    {"UTF-16 += 8-bit text",
     [] {
         zo_string s(u"\u263A");
         s += "abc";
         return s;
     },
     1, u"\u263Aabc"},
    {"8-bit append of a UTF-16 string narrows",
     [] {
         zo_string s("a");
         // 0x263A loses its high byte and becomes 0x3A, a colon, while 0x00E9 fits and stays.
         s.append(utf16(u"\u263A\u00E9"));
         return s;
     },
     0, u"a\u003A\u00E9"},
    {"8-bit append(unsigned short*) narrows",
     [] {
         zo_string s("a");
         // 0x0163 narrows to 0x63, the letter c.
         const unsigned short t[] = {0x0062, 0x0163, 0};
         s.append(t);
         return s;
     },
     0, u"abc"},
    {"UTF-16 += 8-bit string widens",
     [] {
         zo_string s(u"\u263A");
         s += zo_string("\xE9");
         return s;
     },
     1, u"\u263A\u00E9"},
    {"append(char) adds the byte's value in either mode",
     [] {
         zo_string s(u"");
         // Where char is signed this value is negative. It has to be taken as the byte 0xE9, since
         // sign extension would give the unit 0xFFE9.
         s.append((char)0xE9);
         s.append('a');
         return s;
     },
     1, u"\u00E9a"},
    {"append(char) in 8-bit",
     [] {
         zo_string s("");
         s.append((char)0xE9);
         return s;
     },
     0, u"\u00E9"},
    {"appendchar takes the low 16 bits of a unit",
     [] {
         zo_string s(u"");
         // 0x1263A does not fit in a unit: the leading 1 is dropped and 0x263A remains.
         s.appendchar(0x1263A);
         return s;
     },
     1, u"\u263A"},
    {"appenddec and append(int)",
     [] {
         zo_string s(u"n=");
         // Both calls add decimal digits without a separator, so -7 and 12 after "n=" read as
         // "n=-712".
         s.appenddec(-7);
         s.append(12);
         return s;
     },
     1, u"n=-712"},
    {"ucase in UTF-16 leaves other units",
     [] {
         zo_string s(u"ab\u00E9\u263A");
         // Only a to z change. The unit 0x00E9 is a lower-case letter as well, but keeps its
         // value.
         s.ucase();
         return s;
     },
     1, u"AB\u00E9\u263A"},
    {"clear empties in either mode",
     [] {
         zo_string s(u"x");
         s.clear();
         return s;
     },
     1, u""},
    {"converttounicode widens each byte",
     [] {
         zo_string s("a\xE9");
         s.converttounicode();
         return s;
     },
     1, u"a\u00E9"},
    {"converttounicode twice changes nothing more",
     [] {
         zo_string s("a\xE9");
         s.converttounicode();
         // The second call has to notice the mode. Taking the units for bytes again would put a
         // zero unit after each character.
         s.converttounicode();
         return s;
     },
     1, u"a\u00E9"},
};

TEST(String, TextAndModeAfterEachOperation)
{
    for (const TextCase &c : textcases) {
        // Names the row in a failure message, since all rows share the same two checks.
        SCOPED_TRACE(c.what);
        zo_string s = c.make();
        EXPECT_EQ(s.isunicode(), c.unicode);
        EXPECT_EQ(units(s), c.text);
    }
}

TEST(String, BothBuffersAreTheObject)
{
    zo_string s("abc");
    // The text starts at the object's own address in both modes, so a member or a virtual table
    // placed before the buffer would break this.
    EXPECT_EQ((void *)s.getstrbuffer(), (void *)&s);
    EXPECT_EQ((void *)s.getunicodebuffer(), (void *)&s);
    s.converttounicode();
    // After the conversion the same memory holds 16-bit units: 'c' is unit 2 and the terminator is
    // unit 3.
    EXPECT_EQ(s.getunicodebuffer()[2], 'c');
    EXPECT_EQ(s.getunicodebuffer()[3], 0);
}

// Two strings and what a must answer about b. cmp heeds case and cmpcase ignores it, both with 0
// for a match; find heeds case and gives the position of b in a or -1; equal is the result of ==,
// which is 1 exactly where cmpcase is 0.
struct CompareCase {
    const char *what;
    zo_string a, b;
    int32_t cmp, cmpcase, find, equal;
};

TEST(String, ComparingAndSearchingAcrossModes)
{
    // The mode of a decides how b is read. In "x\xE9y" the unit 0x01E9 is narrowed to 0xE9, so b
    // is found at 1. In a UTF-16 receiver 0x0141 stays different from 'A', although their low
    // bytes agree.
    const CompareCase cases[] = {
        {"8-bit equal ignoring case only", zo_string("hello"), zo_string("HELLO"), -1, 0, -1, 1},
        {"identical", zo_string("abc"), zo_string("abc"), 0, 0, 0, 1},
        {"UTF-16 against 8-bit", zo_string(u"abc\u00E9"), zo_string("\xE9"), -1, -1, 3, 0},
        {"8-bit against narrowed UTF-16", zo_string("x\xE9y"), zo_string(u"\u01E9y"), -1, 1, 1, 0},
        {"UTF-16 unit above 255 is not its low byte", zo_string(u"a\u0141"), zo_string("a\x41"), -1,
         1, -1, 0},
        {"absent", zo_string("abc"), zo_string("abd"), -1, -1, -1, 0},
    };
    for (const CompareCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a.cmp(&c.b), c.cmp);
        EXPECT_EQ(c.a.cmpcase(&c.b), c.cmpcase);
        EXPECT_EQ(c.a.find(&c.b), c.find);
        EXPECT_EQ(c.a == c.b, c.equal);
    }
}

TEST(String, EqualityWithTextIgnoresCase)
{
    zo_string hello("hello");
    EXPECT_EQ(hello == "HELLO", 1);
    EXPECT_EQ(hello != "HELLO", 0);
    EXPECT_EQ(hello != "help", 1);
    zo_string wide(u"Hello");
    EXPECT_EQ(wide == "hELLO", 1);
    // A text that merely begins with the string is not equal to it.
    EXPECT_EQ(wide != "hello!", 1);
}

TEST(String, ReplaceConvertsBothArgumentsIntoTheReceiversMode)
{
    zo_string wide(u"\u263A-abc-abc");
    zo_string oldtext("abc"), newtext("\xE9\xE9");
    // The result is the position of the first match, and only that match is replaced: the second
    // "abc" stays. The new text may differ in length from the old.
    EXPECT_EQ(wide.replace(&oldtext, &newtext), 2);
    EXPECT_EQ(units(wide), u"\u263A-\u00E9\u00E9-abc");
    EXPECT_TRUE(wide.isunicode());

    zo_string narrow("a:b:c");
    zo_string colon(u"\u263A"), plus(u"+");
    EXPECT_EQ(narrow.replace(&colon, &plus), 1) << "0x263A narrows to ':'";
    EXPECT_EQ(units(narrow), u"a+b:c");

    zo_string missing("zz");
    // With no match the answer is -1 and the receiver is left untouched.
    EXPECT_EQ(wide.replace(&missing, &plus), -1);
    EXPECT_EQ(units(wide), u"\u263A-\u00E9\u00E9-abc");
}

TEST(String, TextsStopAt511CharactersInBothModes)
{
    const std::string chunk(200, 'x');
    for (int unicode : {0, 1}) {
        SCOPED_TRACE(unicode);
        zo_string s("");
        if (unicode)
            s.converttounicode();
        // Three times 200 characters exceed the limit: the third append keeps 111 of its 200, as
        // 400 + 111 = 511.
        for (int i = 0; i < 3; i++)
            s.append(chunk.c_str());
        EXPECT_EQ(s.getsize(), 511);
        // Appending to a full string changes nothing, whether by a unit or by a string.
        s.appendchar('y');
        s += zo_string(u"zz");
        EXPECT_EQ(s.getsize(), 511);
        EXPECT_EQ(s.getchar(510), 'x');
        // Index 511 holds the terminator, so it can still be read.
        EXPECT_EQ(s.getchar(511), 0);
    }
}

TEST(String, ConversionStopsAtTheLimitOfAFullSource)
{
    // 600 units with no terminator among the first 512 narrow to 511 characters
    std::u16string wide(600, u'w');
    zo_string s("");
    s.copy(wide.c_str());
    EXPECT_EQ(s.getsize(), 511);
    // The same limit in the widening direction: 600 bytes are cut to 511 units.
    zo_string t(u"");
    t.copy(std::string(600, 'n').c_str());
    EXPECT_EQ(t.getsize(), 511);
    EXPECT_EQ(t.getchar(510), 'n');
}

// These tests count engine blocks and so need ClassTest; the strings of the other tests live on
// the stack.
class StringAllocation : public ClassTest
{
};

TEST_F(StringAllocation, NewAndDeleteUseTheEngineAllocator)
{
    // The class brings its own operator new, which is why the block shows up under the class's
    // source tag.
    zo_string *s = new zo_string(u"heap");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(blocksTagged(zo_string::source), 1);
    EXPECT_EQ(units(*s), u"heap");
    delete s;
    EXPECT_EQ(blocksTagged(zo_string::source), 0);
}

} // namespace
