// Typed key/value fields: keys by index and by name, typed reads by element, ids,
// colours, moves, copies, the control types, and the field's text form.
#include "engine/data/tests/field_fixture.h"

#include "engine/data/zo_field.h"
#include "engine/data/zo_texteditor.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Collects the key names in index order, so a test of moves can compare the whole order in one
// expectation. The names are copied into strings, so the result stays valid after the field
// changes or is freed.
std::vector<std::string> names(zo_tfield *f)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < zo_field_getnbkey(f); i++)
        out.push_back(zo_field_getindexedkeyname(f, i));
    return out;
}

// Builds a document with one line per text. Index -1 puts each line after those already there, so
// the lines keep the order of the vector. The caller owns the result and must free it or hand it
// to a field.
zo_ttexteditor *document(const std::vector<std::string> &texts)
{
    zo_ttexteditor *d = zo_winbox_texteditornew();
    for (const std::string &t : texts)
        zo_winbox_texteditorinsertline(d, t.c_str(), -1, -1, -1);
    return d;
}

// The three texts of one key, as the field gives them back. The comparison is case-sensitive,
// unlike the field's lookup by name, so "d" and "D" count as different here. Ids, colours and
// sub-fields are not compared.
struct Key {
    std::string name, value, control;
    bool operator==(const Key &o) const
    {
        return name == o.name && value == o.value && control == o.control;
    }
};

// GoogleTest prints values through this operator when an expectation fails; without it a Key would
// be shown as raw bytes. It has to stay in the same namespace as Key to be found by
// argument-dependent lookup.
std::ostream &operator<<(std::ostream &os, const Key &k)
{
    return os << k.name << "(" << k.value << "," << k.control << ")";
}

// Takes a snapshot of each key in index order, duplicates included, which a walk by name could not
// do since a name finds its first match.
std::vector<Key> keys(zo_tfield *f)
{
    std::vector<Key> out;
    for (int32_t i = 0; i < zo_field_getnbkey(f); i++)
        out.push_back({zo_field_getindexedkeyname(f, i), zo_field_getindexedkeyvalue(f, i),
                       zo_field_getindexedkeycontrol(f, i)});
    return out;
}

} // namespace

// Each test must release the fields and documents it creates, or hand them to a field that does,
// because the base fixture counts the blocks.
class Field : public TextFormatTest
{
};

// Both spellings are stored as separate keys; lookup by name ignores case and settles on the
// lowest index, for reads and for writes alike.
TEST_F(Field, KeysByNameIgnoreCaseAndTakeTheFirst)
{
    zo_tfield *f = zo_field_new();
    // Insertion answers the index of the new key, so the second one gets 1 although its name is
    // already taken.
    EXPECT_EQ(zo_field_insertkey(f, "Speed", "10,20", ""), 0);
    EXPECT_EQ(zo_field_insertkey(f, "SPEED", "99", ""), 1);
    // Element -1 reads the whole text, and the number ends at the comma, so "10,20" gives 10.
    // Elements 0 and 1 pick the parts 10 and 20.
    EXPECT_EQ(zo_field_getnamedkeyint(f, "speed", -1), 10);
    EXPECT_EQ(zo_field_getkeyindex(f, "SPEED"), 0);
    EXPECT_EQ(zo_field_getnamedkeyint(f, "speed", 0), 10);
    EXPECT_EQ(zo_field_getnamedkeyint(f, "speed", 1), 20);
    EXPECT_EQ(zo_field_getnamedkeyint(f, "speed", 5), 10) << "a missing element reads the whole";
    EXPECT_FLOAT_EQ(zo_field_getindexedkeyfloat(f, 0, 1), 20.0f);

    // A missing key reads as zero through the number readers, which looks the same as a stored
    // zero. Only the text reader tells the two apart, by answering null.
    EXPECT_EQ(zo_field_getnamedkeyint(f, "missing", -1), 0);
    EXPECT_EQ(zo_field_getnamedkeyfloat(f, "missing", -1), 0.0f);
    EXPECT_EQ(zo_field_getnamedkeyvalue(f, "missing"), nullptr);
    zo_field_setnamedkeyvalue(f, "missing", "1");
    EXPECT_EQ(zo_field_getnbkey(f), 2) << "setting a missing key creates none";
    // The write lands on index 0, the first match, and the duplicate at index 1 keeps its "99".
    zo_field_setnamedkeyvalue(f, "sPeEd", "7");
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), "7");
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 1), "99");

    // An index past the last key reads as null text, a null field reads as 0, and insertion into a
    // null field answers -1.
    EXPECT_EQ(zo_field_getindexedkeyvalue(f, 2), nullptr);
    EXPECT_EQ(zo_field_getindexedkeyint(nullptr, 0, -1), 0);
    EXPECT_EQ(zo_field_insertkey(nullptr, "a", "b", "c"), -1);
    zo_field_free(f);
}

// Each slot keeps one place for the closing zero: 70 characters of name become 63, 200 of value
// become 127, 80 of control become 63 and 600 of field name become 511.
TEST_F(Field, TextsAreCutToTheirSlots)
{
    zo_tfield *f = zo_field_new();
    std::string name(70, 'n'), value(200, 'v'), control(80, 'c');
    zo_field_insertkey(f, name.c_str(), value.c_str(), control.c_str());
    EXPECT_EQ(std::string(zo_field_getindexedkeyname(f, 0)), std::string(63, 'n'));
    EXPECT_EQ(std::string(zo_field_getindexedkeyvalue(f, 0)), std::string(127, 'v'));
    EXPECT_EQ(std::string(zo_field_getindexedkeycontrol(f, 0)), std::string(63, 'c'));
    zo_field_setname(f, std::string(600, 'f').c_str());
    EXPECT_EQ(std::string(zo_field_getname(f)), std::string(511, 'f'));
    zo_field_free(f);
}

TEST_F(Field, IdsColoursAndSubFields)
{
    zo_tfield *f = zo_field_new();
    zo_field_insertkey(f, "a", "1", "color");
    // Filled with 9 so that the zeros expected below must have been written by the call. The key's
    // control is "color", but its colour has not been set yet.
    int32_t c[4] = {9, 9, 9, 9};
    zo_field_getindexedkeycolor(f, 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(std::vector<int32_t>(c, c + 4), (std::vector<int32_t>{0, 0, 0, 0}));
    // Components are clamped to 0..255 before packing: 300 becomes FF, -5 becomes 00, 20 is 14 and
    // 40 is 28 in hexadecimal, which gives 0xFF001428.
    zo_field_setindexedkeycolor(f, 0, 300, -5, 20, 40);
    EXPECT_EQ(f->key[0].color, 0xFF001428u) << "the first component in the top byte";
    zo_field_getnamedkeycolor(f, "A", &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(std::vector<int32_t>(c, c + 4), (std::vector<int32_t>{255, 0, 20, 40}));
    // The packed colour and the value text are separate. The text was padded from "1" to four
    // components by its control, and setting the colour did not write to it.
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), "1,0,0,0") << "only the text is normalised";

    zo_field_setindexedkeyid(f, 0, 77);
    EXPECT_EQ(zo_field_getindexedkeyid(f, 0), 77);
    zo_field_getindexedkeycolor(f, 5, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0] + c[1] + c[2] + c[3], 0) << "no such key: four zeros";

    zo_tfield *sub = zo_field_new();
    zo_field_insertkey(sub, "inner", "x", "");
    // From here the sub-field belongs to f, so the test must not free it as well.
    zo_field_setnamedkeyfield(f, "a", sub);
    EXPECT_EQ(zo_field_getindexedkeyfield(f, 0), sub);
    zo_field_free(f); // frees the sub-field too: the fixture counts the blocks
}

TEST_F(Field, MovingKeys)
{
    zo_tfield *f = zo_field_new();
    for (const char *n : {"a", "b", "c"})
        zo_field_insertkey(f, n, n, "");
    // The id marks key "a", so the move can be seen to carry more than the texts.
    zo_field_setindexedkeyid(f, 0, 1);
    // A target past the end is clamped to the last place, so a b c becomes b c a.
    zo_field_moveindexedkeytopos(f, 0, 99);
    EXPECT_EQ(names(f), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(zo_field_getindexedkeyid(f, 2), 1) << "the whole record moves";
    // Only the target is clamped. A source index that holds no key, such as 5 of 3, moves nothing.
    zo_field_moveindexedkeytopos(f, 5, 0);
    EXPECT_EQ(names(f), (std::vector<std::string>{"b", "c", "a"}));
    // A negative target is clamped to 0, which brings "a" back to the front.
    zo_field_moveindexedkeytopos(f, 2, -4);
    EXPECT_EQ(names(f), (std::vector<std::string>{"a", "b", "c"}));
    // The first key cannot go up nor the last one down; both calls leave the order as it is.
    zo_field_moveindexedkeyup(f, 0);
    zo_field_moveindexedkeydown(f, 2);
    EXPECT_EQ(names(f), (std::vector<std::string>{"a", "b", "c"}));
    zo_field_moveindexedkeyup(f, 2);
    EXPECT_EQ(names(f), (std::vector<std::string>{"a", "c", "b"}));
    // The position counts in the list without the moved key: taking "a" out of a c b leaves c b,
    // and putting it at 1 gives c a b.
    zo_field_movenamedkeytopos(f, "A", 1);
    EXPECT_EQ(names(f), (std::vector<std::string>{"c", "a", "b"}));
    // Inserting at 1 gives c new a b, then deleting index 0 leaves new a b.
    zo_field_insertindexedkey(f, 1, "new", "", "");
    zo_field_deletekey(f, 0);
    EXPECT_EQ(names(f), (std::vector<std::string>{"new", "a", "b"}));
    // Unlike a move, an insertion past the end is refused with -1 and not clamped.
    EXPECT_EQ(zo_field_insertindexedkey(f, 9, "far", "", ""), -1);
    zo_field_free(f);
}

TEST_F(Field, CopiesAreDeepAndDeleteAllKeepsTheName)
{
    zo_tfield *f = zo_field_new();
    zo_field_setname(f, "source");
    zo_field_insertkey(f, "k", "v", "string");
    zo_field_setindexedkeyid(f, 0, 5);
    zo_field_setindexedkeycolor(f, 0, 1, 2, 3, 4);
    zo_tfield *sub = zo_field_new();
    zo_field_insertkey(sub, "deep", "1", "");
    zo_field_setindexedkeyfield(f, 0, sub);
    zo_ttexteditor *doc = zo_winbox_texteditornew();
    zo_winbox_texteditorinsertline(doc, "note", 0, -1, -1);
    // The field takes over the document as it did the sub-field, so neither is freed by the test
    // itself.
    zo_field_settexteditor(f, doc);

    zo_tfield *copy = zo_field_copy(f);
    // The source goes before the copy is read, so a copy that shared the sub-field or the document
    // would now point at freed memory.
    zo_field_free(f);
    // The name is the one part that is not carried over: the source was called "source" and the
    // copy has an empty name.
    EXPECT_STREQ(zo_field_getname(copy), "");
    ASSERT_EQ(zo_field_getnbkey(copy), 1);
    EXPECT_EQ(zo_field_getindexedkeyid(copy, 0), 5);
    EXPECT_EQ(copy->key[0].color, 0x01020304u);
    zo_tfield *copiedsub = zo_field_getindexedkeyfield(copy, 0);
    ASSERT_NE(copiedsub, nullptr);
    EXPECT_STREQ(zo_field_getnamedkeyvalue(copiedsub, "deep"), "1");
    ASSERT_NE(zo_field_gettexteditor(copy), nullptr);
    EXPECT_EQ(zo_winbox_texteditorgetnbline(zo_field_gettexteditor(copy)), 1);

    // The copy has no name of its own, so it needs one before the test can show that deleting the
    // keys leaves it alone.
    zo_field_setname(copy, "kept");
    zo_field_deleteall(copy);
    EXPECT_EQ(zo_field_getnbkey(copy), 0);
    EXPECT_EQ(zo_field_gettexteditor(copy), nullptr);
    EXPECT_STREQ(zo_field_getname(copy), "kept");
    zo_field_free(copy);
}

// Only the address of this variable matters; it stands for the object that owns the field.
int g_wrapper;
int g_deleted;
// Counts a call only if it receives the registered pointer, so a callback run with another pointer
// leaves the count at 0 and fails the test.
void ondelete(void *wrapper)
{
    if (wrapper == &g_wrapper)
        g_deleted++;
}

TEST_F(Field, FreeRunsTheDeleteCallback)
{
    // Reset here because the counter is global and would carry over if the test runs again in the
    // same process.
    g_deleted = 0;
    zo_tfield *f = zo_field_new();
    zo_field_setparentclass(f, &g_wrapper, &ondelete);
    EXPECT_EQ(zo_field_getparentclass(f), &g_wrapper);
    zo_field_free(f);
    EXPECT_EQ(g_deleted, 1);
    zo_field_free(nullptr);
}

TEST_F(Field, ControlTypesNormaliseTheValue)
{
    struct Case {
        const char *control;
        const char *value;
        const char *normalised;
    };
    // A bool is 1 only for "1"; "yes" and "2" become 0. Numbers stop at the first foreign
    // character, missing components are filled with 0 and extra ones dropped. Limits may follow in
    // parentheses or after a comma; absent limits act as 0, so 123 becomes 0, and the reversed
    // (5,0) ends at its second bound. A list matches without regard to case but keeps the spelling
    // given, and an unknown entry becomes the first one. An id turns 255 into 0x000000ff.
    const Case cases[] = {
        {"bool", "1", "1"},
        {"bool", "0", "0"},
        {"bool", "yes", "0"},
        {"BOOL", "2", "0"},
        {"int1", "42abc", "42"},
        {"int1", "3,4", "3"},
        {"int1limit(0,5)", "9", "5"},
        {"int1limit(0,5)", "-3", "0"},
        {"int1limit,0,5", "9", "5"},
        {"int1limit(5,0)", "3", "0"},
        {"int1limit", "123", "0"},
        {"int2", "3,4,5", "3,4"},
        {"int2", "5", "5,0"},
        {"int3limit(0,1,0,1,0,1)", "5,-5,1", "1,0,1"},
        {"float1", "1.5", "1.50000"},
        {"float1limit(0,1)", "2", "1.00000"},
        {"float2", "0.25,2", "0.25000,2.00000"},
        {"float2limit(0,1,-1,0)", "3,3", "1.00000,0.00000"},
        {"list(zbuffer,wireframe)", "WIREFRAME", "WIREFRAME"},
        {"list(zbuffer,wireframe)", "flat", "zbuffer"},
        {"list", "anything", ""},
        {"color", "300,-5,20,40", "255,0,20,40"},
        {"color", "7", "7,0,0,0"},
        {"id", "255", "0x000000ff"},
        {"id", "0x000000ff", "0x000000ff"},
        {"string", "as, it is", "as, it is"},
        {"fld", "as, it is", "as, it is"},
        {"", "as, it is", "as, it is"},
    };
    zo_tfield *f = zo_field_new();
    for (const Case &c : cases) {
        // The keys pile up under the same name, so the returned index must be used; a lookup of
        // "k" would find the first case each time.
        int32_t i = zo_field_insertkey(f, "k", c.value, c.control);
        EXPECT_STREQ(zo_field_getindexedkeyvalue(f, i), c.normalised)
            << c.control << " with " << c.value;
    }
    // every setter of a value or a control normalises; name, id and loading do not
    zo_field_deleteall(f);
    zo_field_insertkey(f, "n", "3", "");
    // Changing the control alone re-reads the value already stored: "3" was free text and is now
    // clamped to 2.
    zo_field_setindexedkeycontrol(f, 0, "int1limit(0,2)");
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), "2");
    zo_field_setindexedkeyvalue(f, 0, "-8");
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), "0");
    zo_field_renamekey(f, 0, "m", "9", "bool");
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), "0");
    // Writes into the slot directly, past the setters, to plant a value that "bool" would not
    // keep. It survives the renaming, and the pass over all keys then turns it into "0".
    std::snprintf(f->key[0].value, 128, "%s", "17");
    zo_field_setindexedkeyname(f, 0, "renamed");
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), "17");
    zo_field_controlallkey(f);
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), "0");
    zo_field_free(f);
}

TEST_F(Field, TextImportCases)
{
    struct Case {
        const char *what;
        std::vector<std::string> lines;
        std::vector<Key> keys;
    };
    // Import normalises as insertion does, so 3 under int1limit(0,2) becomes 2. When the unquoted
    // control is cut to "int1limit(0", the upper limit is missing and 3 becomes 0. The line ", x"
    // gives no key because its first field is empty. Odd results such as "bool)" are the same ones
    // the splitter tests expect of zo_vub_getfield.
    const Case cases[] = {
        {"the written form", {"speed(\"12\",\"int1\")"}, {{"speed", "12", "int1"}}},
        {"comments and blank lines skipped",
         {"# tuning", "", "; old", "   ", "// a", "/* b */", ", x",
          "count(\"3\",\"int1limit(0,2)\")"},
         {{"count", "2", "int1limit(0,2)"}}},
        {"an unquoted control is cut at its comma",
         {"count(\"3\",int1limit(0,2))"},
         {{"count", "0", "int1limit(0"}}},
        {"a comment after the parenthesis keeps it",
         {"flag(\"1\",\"bool\") ; on", "flag2 (\"1\",\"bool\")"},
         {{"flag", "1", "bool)"}, {"flag2", "1", "bool)"}}},
        {"text after the parenthesis empties the control", {"k(\"v\",\"c\")x"}, {{"k", "v", ""}}},
        {"a missing closing parenthesis empties the last argument",
         {"k(\"v\",\"c\""},
         {{"k", "v", ""}}},
        {"missing arguments are empty",
         {"alone", "one(\"v\")"},
         {{"alone", "", ""}, {"one", "v", ""}}},
        {"a tab starts the name", {"\tk(\"v\",\"\")"}, {{"\tk", "v", ""}}},
        {"single quotes and doubled quotes",
         {"k('it''s, fine',\"a \"\"b\"\"\")"},
         {{"k", "it's, fine", "a \"b\""}}},
        {"duplicates are all kept in order",
         {"d(\"1\",\"\")", "D(\"2\",\"\")"},
         {{"d", "1", ""}, {"D", "2", ""}}},
        {"blanks inside an unquoted value are dropped",
         {"k(1 2 3,string)"},
         {{"k", "123", "string"}}},
    };
    for (const Case &c : cases) {
        zo_tfield *f = zo_field_new();
        zo_ttexteditor *d = document(c.lines);
        zo_field_importfromtexteditor(f, d);
        EXPECT_EQ(keys(f), c.keys) << c.what;
        // Import into a field only reads a document that is not attached to it, so the test still
        // owns this one.
        zo_winbox_texteditorfree(d);
        zo_field_free(f);
    }
}

TEST_F(Field, ExportWritesOneLinePerKeyAndImportsBack)
{
    zo_tfield *f = zo_field_new();
    zo_field_insertkey(f, "speed", "12", "int1");
    zo_field_insertkey(f, "orvandel_pack", "5", "int1limit(0,5)");
    zo_field_insertkey(f, "render_mode", "zbuffer", "list(zbuffer,wireframe)");
    zo_field_insertkey(f, "render_backgroundcolor", "255,0,0,0", "color");
    // The comment marks sit inside quotes in the written line, so they have to come back as text.
    zo_field_insertkey(f, "title", "a; b # c // d", "string");
    zo_field_insertkey(f, "empty", "", "");
    zo_ttexteditor *d = zo_field_exporttotexteditor(f);
    ASSERT_EQ(zo_winbox_texteditorgetnbline(d), 6);
    char *line = nullptr;
    zo_winbox_texteditorgetline(d, &line, nullptr, nullptr, 0);
    EXPECT_STREQ(line, "speed(\"12\",\"int1\")");
    // Five for the name, four for "12" with quotes, six for "int1" with quotes, and three for the
    // parentheses and comma make 18, so nothing trails the line.
    EXPECT_EQ(std::string(line).size(), 18u);
    zo_winbox_texteditorgetline(d, &line, nullptr, nullptr, 3);
    EXPECT_STREQ(line, "render_backgroundcolor(\"255,0,0,0\",\"color\")");

    zo_tfield *back = zo_field_new();
    zo_winbox_texteditorsetname(d, "attached");
    // Attached only so that its removal by the import can be observed; the field owns it and the
    // test keeps no pointer.
    zo_field_settexteditor(back, zo_winbox_texteditornew());
    zo_field_importfromtexteditor(back, d);
    EXPECT_EQ(keys(back), keys(f)) << "export then import is the identity";
    EXPECT_EQ(zo_field_gettexteditor(back), nullptr) << "import removes the attached document";

    // a value holding a double quote is written as it is and does not come back
    zo_field_insertkey(f, "quote", "say \"hi\"", "string");
    zo_ttexteditor *d2 = zo_field_exporttotexteditor(f);
    zo_field_importfromtexteditor(back, d2);
    EXPECT_STRNE(zo_field_getnamedkeyvalue(back, "quote"), "say \"hi\"");

    // importing the field's own document reads it before letting it go
    zo_field_settexteditor(back, d2);
    zo_field_importfromtexteditor(back, d2);
    // Import replaces the keys and does not add to them: the field already held keys from earlier
    // imports and still ends with one per line of d2.
    EXPECT_EQ(zo_field_getnbkey(back), 7);
    EXPECT_EQ(zo_field_gettexteditor(back), nullptr);

    zo_winbox_texteditorfree(d);
    zo_field_free(back);
    zo_field_free(f);
    EXPECT_EQ(zo_field_exporttotexteditor(nullptr), nullptr);
}
