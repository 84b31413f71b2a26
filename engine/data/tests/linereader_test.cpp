// The line readers (raw and comment-aware, from files, memory and documents, 8-bit
// and 16-bit) and the comma-field splitter.
#include "engine/data/tests/field_fixture.h"

#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_vubline.h"

#include <string>
#include <vector>

using fieldtest::utf16;
using zotest::bytes;

namespace
{

// What one call of a reader leaves behind: its answer (0 for a line, -1 at the end), the text in
// the buffer and the updated position.
struct Line {
    int32_t answer;
    std::string text;
    int32_t position;
};

// Arguments are the file handle, the size of the data in bytes, the buffer for the line and the
// position, which the reader advances.
typedef int32_t (*FileReader8)(int32_t, int32_t, char *, int32_t *);
typedef int32_t (*MemoryReader8)(const void *, int32_t, char *, int32_t *);

} // namespace

class LineReader : public TextFormatTest
{
protected:
    // Every call of a file reader over the bytes until it answers -1 (that call too).
    std::vector<Line> readall(FileReader8 reader, const std::string &text)
    {
        bytes data(text.begin(), text.end());
        int32_t h = open("lines.txt", data);
        std::vector<Line> out;
        // Kept outside the loop because each call goes on from where the last one stopped.
        int32_t position = 0;
        // The bound ends the loop if a reader never answers -1, so a fault shows as a failed
        // expectation and not as a hang.
        for (int32_t guard = 0; guard < 100; guard++) {
            // Filled beforehand so that a reader which leaves the buffer untouched, at the end for
            // instance, is noticed.
            char buffer[512] = "junk";
            int32_t answer = reader(h, (int32_t)data.size(), buffer, &position);
            out.push_back({answer, buffer, position});
            if (answer == -1)
                break;
        }
        zo_file_close(h);
        dropfile("lines.txt");
        return out;
    }

    // Gives the text of the first line only. It is static, so it needs the fixture passed in to
    // reach readall.
    static std::string readone(FileReader8 reader, const std::string &text, LineReader *self)
    {
        std::vector<Line> lines = self->readall(reader, text);
        return lines.empty() ? "<none>" : lines[0].text;
    }
};

TEST_F(LineReader, RawFileLinesAndPositions)
{
    std::vector<Line> lines = readall(zo_vub_readrawline, "ab\r\nc");
    // Two lines and the closing call that answers -1.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].answer, 0);
    EXPECT_EQ(lines[0].text, "ab");
    EXPECT_EQ(lines[0].position, 4); // after the line feed
    EXPECT_EQ(lines[1].text, "c");
    EXPECT_EQ(lines[1].position, 5);
    EXPECT_EQ(lines[2].answer, -1);
    EXPECT_EQ(lines[2].text, "");
    EXPECT_EQ(lines[2].position, 5) << "the end leaves the position alone";

    // tabs read as blanks, zero units dropped
    lines = readall(zo_vub_readrawline, std::string("a\tb\0c;d\n", 8));
    EXPECT_EQ(lines[0].text, "a bc;d");
}

TEST_F(LineReader, LongLinesComeInPiecesOf511)
{
    // A buffer of 512 holds 511 characters and the closing zero.
    std::string exact(511, 'x');
    std::vector<Line> lines = readall(zo_vub_readrawline, exact + "\nz");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, exact);
    EXPECT_EQ(lines[0].position, 511);
    EXPECT_EQ(lines[1].answer, 0);
    // The full piece stops before the line feed, so the next call finds only that. A caller cannot
    // take this empty text for a blank line in the file.
    EXPECT_EQ(lines[1].text, "") << "the line feed alone";
    EXPECT_EQ(lines[2].text, "z");

    // dropped units count toward the 511: the carriage returns here
    std::string longer = std::string(600, '\r') + "tail";
    // The first call uses up 511 carriage returns and keeps none of them; the second passes the
    // other 89 and returns "tail".
    lines = readall(zo_vub_readrawline, longer);
    EXPECT_EQ(lines[0].text, "");
    EXPECT_EQ(lines[0].position, 511);
    EXPECT_EQ(lines[1].text, "tail");
}

TEST_F(LineReader, CommentsOfEachReader)
{
    struct Case {
        const char *text;
        const char *file8;   // zo_vub_readline
        const char *memory8; // zo_vub_readvirtualline: ';' only
    };
    const Case cases[] = {
        {"key = 5 ; note", "key = 5 ", "key = 5 "},
        {"a \"x;y\" b", "a \"x;y\" b", "a \"x;y\" b"},
        {"a 'x;y\" b' c;d", "a 'x;y\" b' c", "a 'x;y\" b' c"},
        {"a /* c */ b", "a  b", "a /* c */ b"},
        {"a // c", "a ", "a // c"},
        {"Level #2", "Level ", "Level #2"},
        {"a\tb", "a b", "a b"},
        {"a /* \"*/\" */ b", "a  b", "a /* \"*/\" */ b"},
        {"a /* open", "a ", "a /* open"},
        {"x\ry;z", "x", "x"},
        {"/*a*//*b*/c", "c", "/*a*//*b*/c"},
        {"a/b", "a/b", "a/b"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(readone(zo_vub_readline, c.text, this), c.file8) << c.text;
        char buffer[512];
        int32_t position = 0;
        std::string text = c.text;
        ASSERT_EQ(zo_vub_readvirtualline(text.data(), (int32_t)text.size(), buffer, &position), 0);
        EXPECT_EQ(std::string(buffer), c.memory8) << c.text;
    }
}

TEST_F(LineReader, UnicodeFileReaderKeepsHash)
{
    bytes data = utf16(u"Level #2 // gone\nnext ; gone\n\u00e9t\u00e9");
    int32_t h = open("u.txt", data);
    char16_t buffer[512];
    int32_t position = 0;
    ASSERT_EQ(zo_vub_unicodereadline(h, (int32_t)data.size(), buffer, &position), 0);
    EXPECT_EQ(fieldtest::u16(buffer), u"Level #2 ");
    // Positions count bytes, not units: the first line is 17 units with its line feed, so 34
    // bytes, the removed comment included.
    EXPECT_EQ(position, 34);
    ASSERT_EQ(zo_vub_unicodereadline(h, (int32_t)data.size(), buffer, &position), 0);
    EXPECT_EQ(fieldtest::u16(buffer), u"next ");
    // The raw reader goes on from the same position, so the two kinds of reader can be mixed on
    // one file.
    ASSERT_EQ(zo_vub_unicodereadrawline(h, (int32_t)data.size(), buffer, &position), 0);
    EXPECT_EQ(fieldtest::u16(buffer), u"\u00e9t\u00e9");
    EXPECT_EQ(zo_vub_unicodereadline(h, (int32_t)data.size(), buffer, &position), -1);
    zo_file_close(h);
    dropfile("u.txt");
}

TEST_F(LineReader, UnicodeMemoryCountsWholeUnits)
{
    // Five units make 10 bytes, and the stray one brings the size to 11.
    bytes data = utf16(u"ab\ncd");
    data.push_back('e'); // a stray last byte is not a unit
    char16_t buffer[512];
    int32_t position = 1; // an odd position starts at its unit
    ASSERT_EQ(
        zo_vub_unicodereadvirtualrawline(data.data(), (int32_t)data.size(), buffer, &position), 0);
    EXPECT_EQ(fieldtest::u16(buffer), u"ab");
    // Position 1 is rounded down to unit 0, and three units of two bytes lead to 6.
    EXPECT_EQ(position, 6);
    ASSERT_EQ(zo_vub_unicodereadvirtualline(data.data(), (int32_t)data.size(), buffer, &position),
              0);
    EXPECT_EQ(fieldtest::u16(buffer), u"cd");
    // One byte is still left at 10, but it is no whole unit, so the next call answers the end.
    EXPECT_EQ(position, 10);
    EXPECT_EQ(
        zo_vub_unicodereadvirtualrawline(data.data(), (int32_t)data.size(), buffer, &position), -1);
}

TEST_F(LineReader, FileReaderStopsAtAReadError)
{
    bytes data = {'a', 'b'};
    int32_t h = open("short.txt", data);
    // The size passed below still promises two bytes, so the readers do try to read and the
    // failure comes from the handle, not from the end of the data.
    zo_file_close(h); // the handle no longer reads
    char buffer[512] = "junk";
    int32_t position = 0;
    EXPECT_EQ(zo_vub_readrawline(h, 2, buffer, &position), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(position, 1) << "the position moves past the unit that failed";
    char16_t wide[512] = u"junk";
    position = 0;
    EXPECT_EQ(zo_vub_unicodereadline(h, 2, wide, &position), -1);
    EXPECT_EQ(wide[0], 0);
    // The 16-bit reader moves by a whole unit, two bytes, where the 8-bit one moved by one.
    EXPECT_EQ(position, 2);
    dropfile("short.txt");
}

TEST_F(LineReader, DocumentLines)
{
    zo_ttexteditor *d = zo_winbox_texteditornew();
    zo_winbox_texteditorinsertline(d, "a ; b", -1, -1, -1);
    // The document reader cuts "//" as the file reader does, unlike the 8-bit memory reader, and
    // turns the tab into a blank.
    zo_winbox_texteditorinsertline(d, "\tc // d", -1, -1, -1);
    char buffer[512];
    // Counts lines, not bytes: it is 2 after both lines, and the call that finds the end does not
    // move it.
    int32_t index = 0;
    ASSERT_EQ(zo_vub_readwbtexteditorline(d, buffer, &index), 0);
    EXPECT_STREQ(buffer, "a ");
    ASSERT_EQ(zo_vub_readwbtexteditorline(d, buffer, &index), 0);
    EXPECT_STREQ(buffer, " c ");
    EXPECT_EQ(index, 2);
    EXPECT_EQ(zo_vub_readwbtexteditorline(d, buffer, &index), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(index, 2);
    zo_winbox_texteditorfree(d);
}

TEST(CommaFields, Splitter)
{
    struct Case {
        const char *line;
        int32_t n;
        // Tells what came before the field: 32 for a blank or an opening parenthesis, 44 for a
        // comma, with 128 added when the field is quoted. The first field answers 0, and -1 means
        // there is no such field.
        int32_t answer;
        const char *field;
    };
    // An empty unquoted field is passed over, so field 1 of "a,,b" is "b", while a quoted empty
    // one counts. An empty first field ends the line. Blanks vanish inside a later unquoted field:
    // "b c" reads "bc". In x "ab"cd the tail belongs to field 1 and is also field 2, with answer
    // 0. An unclosed quote answers -1 yet leaves its text in the buffer, so callers must go by the
    // answer. With a blank before the parenthesis, the closing one stays in the last field, as in
    // "bool)".
    const Case cases[] = {
        {"name(\"value\",\"control\")", 0, 0, "name"},
        {"name(\"value\",\"control\")", 1, 32 + 128, "value"},
        {"name(\"value\",\"control\")", 2, 44 + 128, "control"},
        {"name(\"value\",\"control\")", 3, -1, ""},
        {"dim a, b c", 0, 0, "dim"},
        {"dim a, b c", 1, 32, "a"},
        {"dim a, b c", 2, 44, "bc"},
        {"a,,b", 1, 44, "b"},
        {"a,,b", 2, -1, ""},
        {",a", 0, -1, ""},
        {",a", 1, -1, ""},
        {"x \"it\"\"s\"", 1, 32 + 128, "it\"s"},
        {"x 'it''s'", 1, 32 + 128, "it's"},
        {"f(1, 2", 1, 32, "1"},
        {"f(1, 2", 2, -1, ""},
        {"f(\"\")", 1, 32 + 128, ""},
        {"f()", 1, -1, ""},
        {"x \"ab\"cd, e", 1, 32 + 128, "abcd"},
        {"x \"ab\"cd, e", 2, 0, "cd"},
        {"x \"ab\"cd, e", 3, 44, "e"},
        {"a \"b", 1, -1, "b"},
        {"", 0, -1, ""},
        {"   ", 0, -1, ""},
        {"  # note", 0, -1, ""},
        {"// note", 0, -1, ""},
        {"\tname(\"1\")", 0, 0, "\tname"},
        {"name (\"1\",\"bool\")", 2, 44 + 128, "bool)"},
        {"name(\"1\",\"bool\") ; c", 2, 44 + 128, "bool)"},
        {"name(\"1\",\"bool\")x", 2, -1, ""},
        {"name(\"1\",\"bool\"", 2, -1, ""},
        {"name(\"1\",int1limit(0,2))", 2, 44, "int1limit(0"},
        {"n('a,b;c')", 1, 32 + 128, "a,b;c"},
        {"a b;c", 1, 32, "b"},
        {"a b/c", 1, 32, "b/c"},
        {"\"\" x", 0, -1, ""},
    };
    for (const Case &c : cases) {
        char field[512] = "junk";
        EXPECT_EQ(zo_vub_getfield(field, c.line, c.n), c.answer) << c.line << " field " << c.n;
        EXPECT_STREQ(field, c.field) << c.line << " field " << c.n;
    }
}

TEST(CommaFields, UnicodeSplitterReadsHashAsText)
{
    char field[512];
    char16_t wide[512];
    // For the 8-bit splitter '#' starts a comment, so the line ends after "Level"; the 16-bit one
    // finds "#2" as field 1.
    EXPECT_EQ(zo_vub_getfield(field, "Level #2", 1), -1);
    EXPECT_EQ(zo_vub_unicodegetfield(wide, u"Level #2", 1), 32);
    EXPECT_EQ(fieldtest::u16(wide), u"#2");
    // The empty quoted field takes number 1, which makes the third text field 2, and the ';'
    // inside its quotes is text.
    EXPECT_EQ(zo_vub_unicodegetfield(wide, u"\"ID_\u00c9\",\"\",\"caf\u00e9 ;\", 2500", 2),
              44 + 128);
    EXPECT_EQ(fieldtest::u16(wide), u"caf\u00e9 ;");
    EXPECT_EQ(zo_vub_unicodegetfield(wide, u"a ; b", 1), -1);
}

TEST(CommaFields, FieldsOfOverlongLinesFitTheirBuffer)
{
    // a line longer than a string buffer holds (a caller's own text) is cut to 511
    std::string line = "k " + std::string(900, 'v');
    char field[512];
    EXPECT_EQ(zo_vub_getfield(field, line.c_str(), 1), 32);
    // The 900 characters are cut to the 511 that fit before the closing zero; the "k " ahead of
    // them does not use up any of that room.
    EXPECT_EQ(std::string(field), std::string(511, 'v'));
}

TEST(CommaFields, CursorAnswersAsTheSplitterForEveryField)
{
    // The ", w" after the long field checks that the cursor passes over the part that was cut and
    // still finds the next field.
    const std::string overlong = "k " + std::string(900, 'v') + ", w";
    const char *lines[] = {
        "name(\"value\",\"control\")",
        "dim a, b c",
        "a,,b",
        ",a",
        "x \"it\"\"s\", 'y''z', w",
        "f(1, 2",
        "f(\"\")",
        "f()",
        "x \"ab\"cd, e",
        "a \"b",
        "",
        "   ",
        "  # note",
        "\tname(\"1\")",
        "name (\"1\",\"bool\")",
        "name(\"1\",\"bool\") ; c",
        "name(\"1\",\"bool\")x",
        "name(\"(\",int1limit(0,2))",
        "n('a,b;c') /* x */",
        "a b;c",
        "a b/c, d // e",
        "\"\" x",
        "mov a, b, c, d, e, f, g, h, i",
        "call f(\"a(\", 'b,', c)",
        "f(a, b c) ",
        "f(a, b)c",
        "f(a, (b))",
        "(x, y)",
        "a b\"c\"d, e",
        "a#b, c",
        "x a#b, c",
        "x a/b/, /c",
        "mov $d1,g1",
        "goto const::label@12",
        "if(g1,<,g2)",
        "a b ,c,  d ,",
        "a(b,c)d",
        "  lead(x)",
        overlong.c_str(),
        nullptr,
    };
    for (const char *line : lines) {
        zo_tvubfields fields;
        // One start per line, then the cursor only moves forward: its call number n + 1 must match
        // a search for field n from the beginning of the line.
        zo_vub_fieldsstart(&fields, line);
        // The longest list, "mov" with a to i, has ten fields, so twelve rounds also compare the
        // answers past the end.
        for (int32_t n = 0; n < 12; n++) {
            char expected[512] = "junk", got[512] = "junk";
            int32_t answer = zo_vub_getfield(expected, line, n);
            EXPECT_EQ(zo_vub_nextfield(&fields, got), answer)
                << (line ? line : "<null>") << " field " << n;
            EXPECT_STREQ(got, expected) << (line ? line : "<null>") << " field " << n;
        }
        // the splitter that passes over the fields before n, in its 16-bit form (which
        // differs only in reading '#' as text), answers as the 8-bit one
        if (!line || std::string(line).find('#') != std::string::npos)
            continue;
        // Widening character by character is correct because the lines are plain ASCII; the narrow
        // text is widened the same way below.
        const std::u16string wide(line, line + std::string(line).size());
        for (int32_t n = 0; n < 12; n++) {
            char narrow[512] = "junk";
            char16_t unit[512] = u"junk";
            EXPECT_EQ(zo_vub_unicodegetfield(unit, wide.c_str(), n),
                      zo_vub_getfield(narrow, line, n))
                << line << " field " << n;
            const std::string text(narrow);
            EXPECT_EQ(fieldtest::u16(unit), std::u16string(text.begin(), text.end()))
                << line << " field " << n;
        }
    }
}
