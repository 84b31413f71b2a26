// The text editor's keys, block and clipboard on documents, without the window: the
// editing keys with and without a block, the 511-character line limit, read-only
// refusals, block lines and the key queue's cursor entries.
#include "tools/desktop/tests/texted_fixture.h"

#include <random>

namespace
{

enum {
    F1 = ZO_TEXTED_KEYF1,
    F2 = F1 + 1,
    F3 = F1 + 2,
    F4 = F1 + 3,
    F12 = F1 + 11,
    DEL = ZO_TEXTED_KEYDELETE,
    BS = ZO_TEXTED_KEYBACKSPACE,
    ENTER = ZO_TEXTED_KEYENTER,
    ESC = ZO_TEXTED_KEYESCAPE,
    TAB = ZO_TEXTED_KEYTAB,
};

struct KeyCase {
    const char *what;
    Lines before;
    int32_t column, line;         // cursor
    int32_t anchorcolumn, anchor; // -1, -1 without a block
    std::vector<int32_t> keys;
    Lines after;
    int32_t endcolumn, endline;
};

} // namespace

TEST_F(TextedTest, KeysEditTheDocumentAsTheTableSays)
{
    // clang-format off
    const KeyCase cases[] = {
        {"typing inserts at the cursor", {"abcd"}, 2, 0, -1, -1, {'X', 'Y'}, {"abXYcd"}, 4, 0},
        {"typing over a block deletes it first", {"hello world"}, 5, 0, 0, 0, {'H'}, {"H world"}, 1, 0},
        {"typing over a block of several lines", {"one", "two", "three"}, 2, 2, 1, 0, {'-'}, {"o-ree"}, 2, 0},
        {"Backspace with a block only deletes it", {"abcdef"}, 4, 0, 1, 0, {BS}, {"aef"}, 1, 0},
        {"Delete with a block only deletes it", {"abcdef"}, 1, 0, 4, 0, {DEL}, {"aef"}, 1, 0},
        {"Backspace at the start of line 0 changes nothing", {"ab", "cd"}, 0, 0, -1, -1, {BS}, {"ab", "cd"}, 0, 0},
        {"Delete at the end of the last line changes nothing", {"ab", "cd"}, 2, 1, -1, -1, {DEL}, {"ab", "cd"}, 2, 1},
        {"Backspace at column 0 joins to the line above", {"ab", "cd"}, 0, 1, -1, -1, {BS}, {"abcd"}, 2, 0},
        {"Delete at a line's end joins the next line", {"ab", "cd"}, 2, 0, -1, -1, {DEL}, {"abcd"}, 2, 0},
        {"Enter at column 0 moves the whole line down", {"abc"}, 0, 0, -1, -1, {ENTER}, {"", "abc"}, 0, 1},
        {"Enter copies the leading blanks and drops those after the cursor", {"  ab   cd"}, 4, 0, -1, -1, {ENTER}, {"  ab", "  cd"}, 2, 1},
        {"Tab inserts two blanks", {"ab"}, 1, 0, -1, -1, {TAB}, {"a  b"}, 3, 0},
        {"Tab with a block indents its lines, the last one at column 0 left out", {"a", "b", "c"}, 0, 2, 0, 0, {TAB}, {"  a", "  b", "c"}, 0, 2},
        {"Escape drops the block, then Delete deletes one character", {"abcd"}, 1, 0, 3, 0, {ESC, DEL}, {"acd"}, 1, 0},
        {"Delete line removes the cursor line", {"a", "b", "c"}, 0, 1, -1, -1, {F12}, {"a", "c"}, 0, 1},
        {"Delete line on the only line empties it", {"abc"}, 1, 0, -1, -1, {F12}, {""}, 0, 0},
        {"Cut then paste at the end puts the text back", {"abcdef"}, 4, 0, 1, 0, {F2, ZO_TEXTED_KEYEND, F4}, {"aefbcd"}, 6, 0},
        {"Up and Down clamp the column to the line", {"abcdef", "ab"}, 5, 0, -1, -1, {ZO_TEXTED_KEYDOWN}, {"abcdef", "ab"}, 2, 1},
    };
    // clang-format on
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.what);
        open(c.before, c.column, c.line);
        block(c.anchorcolumn, c.anchor);
        keys(c.keys);
        EXPECT_EQ(text(), c.after);
        EXPECT_EQ(column(), c.endcolumn);
        EXPECT_EQ(line(), c.endline);
        zo_texted_end(&e);
        zo_winbox_texteditorfree(e.document);
        begun = false;
    }
}

TEST_F(TextedTest, ThreeTypedLinesBlockCopyAndPaste)
{
    open({});
    type("first");
    keys({ENTER});
    type("second");
    keys({ENTER});
    type("third");
    EXPECT_EQ(text(), (Lines{"first", "second", "third"}));
    // block from "irst" to "sec", copied, pasted at the end of the last line
    keys({ZO_TEXTED_KEYUP, ZO_TEXTED_KEYUP, ZO_TEXTED_KEYHOME, ZO_TEXTED_KEYRIGHT, F1,
          ZO_TEXTED_KEYDOWN, ZO_TEXTED_KEYRIGHT, ZO_TEXTED_KEYRIGHT, F3});
    ASSERT_EQ(zo_texted_getnbclip(), 2);
    EXPECT_STREQ(zo_texted_getclip(0), "irst");
    EXPECT_STREQ(zo_texted_getclip(1), "sec");
    EXPECT_FALSE(zo_texted_hasblock(&e)) << "copy drops the block";
    keys({ZO_TEXTED_KEYDOWN, ZO_TEXTED_KEYEND, F4});
    EXPECT_EQ(text(), (Lines{"first", "second", "thirdirst", "sec"}));
    EXPECT_EQ(line(), 3);
    EXPECT_EQ(column(), 3) << "the cursor ends after the pasted text";
}

TEST_F(TextedTest, ClipboardEdges)
{
    // an empty block (anchor at the cursor) empties the clipboard
    zo_texted_addclip("old", 3);
    open({"abc"}, 1, 0);
    keys({F1, F3});
    EXPECT_EQ(zo_texted_getnbclip(), 0);
    // a one-line paste into the middle of a line keeps the cursor on that line after it
    zo_texted_addclip("XY", 2);
    e.document->entry[0].attribute = 0x07E0;
    keys({F4});
    EXPECT_EQ(text(), (Lines{"aXYbc"}));
    EXPECT_EQ(line(), 0);
    EXPECT_EQ(column(), 3);
    EXPECT_EQ(entryof(e.document, 0).attribute, 0x07E0) << "the line keeps its colour";
    // a paste of several lines: the moved tail joins the last pasted line
    zo_texted_clearclip();
    zo_texted_addclip("1", 1);
    zo_texted_addclip("2", 1);
    zo_texted_addclip("3", 1);
    keys({F4});
    EXPECT_EQ(text(), (Lines{"aXY1", "2", "3bc"}));
    EXPECT_EQ(line(), 2);
    EXPECT_EQ(column(), 1);
    EXPECT_EQ(entryof(e.document, 2).attribute, -1);
}

TEST_F(TextedTest, ReadOnlyRefusesEditingAndKeepsCursorCopyAndEscape)
{
    zo_texted_addclip("clip", 4);
    open({"abc", "def"}, 1, 0, ZO_TEXTED_READONLY);
    keys({'x', DEL, BS, ENTER, TAB, F4, F12});
    block(0, 0);
    keys({ZO_TEXTED_KEYDOWN, F2});
    EXPECT_EQ(text(), (Lines{"abc", "def"}));
    // cursor keys moved, Copy works and drops the block
    EXPECT_EQ(line(), 1);
    ASSERT_TRUE(zo_texted_hasblock(&e)) << "Cut does nothing, the block stays";
    keys({F3});
    ASSERT_EQ(zo_texted_getnbclip(), 2);
    EXPECT_STREQ(zo_texted_getclip(0), "abc");
    EXPECT_STREQ(zo_texted_getclip(1), "d");
    block(0, 0);
    keys({ESC});
    EXPECT_FALSE(zo_texted_hasblock(&e));
    // list mode is read-only too
    zo_texted_end(&e);
    zo_winbox_texteditorfree(e.document);
    open({"abc"}, 0, 0, ZO_TEXTED_LISTMODE);
    keys({'x', ENTER});
    EXPECT_EQ(text(), (Lines{"abc"}));
}

TEST_F(TextedTest, LinesStopAt511Characters)
{
    const std::string full(511, 'a'), almost(510, 'b');
    open({full, almost, "x"}, 511, 0);
    keys({'z'});
    EXPECT_EQ(text()[0], full) << "typing stops at column 511";
    // inserting into a full line drops its last character
    keys({ZO_TEXTED_KEYHOME, 'z'});
    EXPECT_EQ(text()[0], "z" + full.substr(0, 510));
    // a join keeps 511 characters
    keys({ZO_TEXTED_KEYDOWN, ZO_TEXTED_KEYEND, DEL});
    EXPECT_EQ(text()[1], almost + "x");
    keys({ZO_TEXTED_KEYUP, ZO_TEXTED_KEYEND, DEL});
    EXPECT_EQ(text()[0].size(), 511u);
    EXPECT_EQ(text().size(), 1u);
}

TEST_F(TextedTest, JoinsMoveTheRightEntry)
{
    open({"a", "b", "c"}, 0, 1);
    e.document->entry[0] = {0x001F, -1};
    e.document->entry[1] = {0xF800, -1};
    e.document->entry[2] = {0x07E0, -1};
    keys({BS}); // the previous line takes this line's entry
    EXPECT_EQ(entryof(e.document, 0).attribute, 0xF800);
    keys({ZO_TEXTED_KEYEND, DEL}); // this line takes the next line's entry
    EXPECT_EQ(text(), (Lines{"abc"}));
    EXPECT_EQ(entryof(e.document, 0).attribute, 0x07E0);
    // Enter: the new line keeps the attribute
    keys({ENTER});
    EXPECT_EQ(entryof(e.document, 1).attribute, 0x07E0);
    EXPECT_EQ(entryof(e.document, 1).picture, -1);
}

TEST_F(TextedTest, BlockLinesAndIndent)
{
    open({"a", " b", "  c", "d"}, 0, 3);
    block(0, 0);
    int32_t first = -1, last = -1;
    zo_texted_blocklines(&e, &first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2) << "the lower end at column 0 leaves its line out";
    e.insert = 0;
    keys({TAB}); // unindent in overwrite mode
    EXPECT_EQ(text(), (Lines{"a", "b", "c", "d"}));
    e.anchorline = -1;
    zo_texted_blocklines(&e, &first, &last);
    EXPECT_EQ(first, 3) << "without a block, the cursor line";
    EXPECT_EQ(last, 3);
}

TEST_F(TextedTest, QueueCursorEntriesAndSelectAll)
{
    open({"abc", "defg"});
    zo_texted_queuecursor(&e, 2, 1);
    zo_texted_queue(&e, 'x');
    EXPECT_EQ(zo_texted_next(&e, 0), 'x');
    EXPECT_EQ(column(), 2);
    EXPECT_EQ(line(), 1);
    // clamped to the document
    zo_texted_queuecursor(&e, 99, 99);
    EXPECT_EQ(zo_texted_next(&e, 0), 0);
    EXPECT_EQ(line(), 1);
    EXPECT_EQ(column(), 4);
    zo_texted_command(&e, 0x106); // Select all
    drain();
    int32_t l0, c0, l1, c1;
    ASSERT_TRUE(zo_texted_blockrange(&e, &l0, &c0, &l1, &c1));
    EXPECT_EQ(l0, 0);
    EXPECT_EQ(c0, 0);
    EXPECT_EQ(l1, 1);
    EXPECT_EQ(c1, 4);
    char status[512];
    zo_texted_status(&e, status);
    EXPECT_STREQ(status, "Line: 2 Col: 5 INS");
}

// Random keys, cursor entries among them: no line above 511 characters and the cursor
// always inside the document (the sanitizers catch any access out of bounds).
TEST_F(TextedTest, RandomKeysKeepTheDocumentSound)
{
    std::mt19937 random(113);
    open({"start", std::string(505, 'q'), ""});
    for (int32_t round = 0; round < 4000; round++) {
        const int32_t pick = (int32_t)(random() % 40);
        int32_t key;
        if (pick == 0) {
            zo_texted_queuecursor(&e, (int32_t)(random() % 600) - 50, (int32_t)(random() % 20) - 5);
            key = zo_texted_next(&e, 0);
        } else if (pick < 8) {
            static const int32_t edits[] = {
                DEL, BS, ENTER, TAB, F1, F2, F3, F4, F12, ESC, ZO_TEXTED_KEYINSERT};
            key = edits[random() % std::size(edits)];
        } else if (pick < 14) {
            key = (int32_t)(random() % 24);
        } else {
            key = 32 + (int32_t)(random() % 96);
        }
        zo_texted_key(&e, key);
        drain();
        const Lines now = text();
        ASSERT_FALSE(now.empty());
        for (const std::string &l : now)
            ASSERT_LE(l.size(), 511u);
        ASSERT_GE(line(), 0);
        ASSERT_LT(line(), (int32_t)now.size());
        ASSERT_LE(column(), (int32_t)now[line()].size());
    }
}
