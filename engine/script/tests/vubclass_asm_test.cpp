// Listings and the disassembler: a class assembled from a listing lists back as the
// same text, the listing's column layout and source comments, the debugger's four
// texts of one instruction, and the instruction table.
#include "engine/script/tests/vubclass_fixture.h"

using namespace vubtest;

namespace
{

// The listing of the demonstration class; the data lines (conststring, labeldata,
// dataint) feed tables that a listing does not show.
const char demo_source[] = R"(class Demo

dim Demo::count,int
dim Demo::ratio,float
dim Demo::handle,void
conststring greeting,"hi"
labeldata table
dataint 1,2,3
label start
  mov                 count,12
  add                 ratio,2.5
  ifgreat             count,$d1,const::done
  gosub               const::start
  pushstring          handle
  push                string::"hello, world"
  mov                 $a1,greeting
  mov                 $a2,table
  mov                 $d2,handle.8.int
  callcfunction       zo_test_native,count,ratio
label done
  ret                 
)";

// This must equal demo_source without its three data lines, character for character. Instruction
// names are padded even when no operand follows, so the ret line ends in blanks, and an editor
// that strips trailing blanks would break the comparison.
const char demo_listing[] = R"(class Demo

dim Demo::count,int
dim Demo::ratio,float
dim Demo::handle,void
label start
  mov                 count,12
  add                 ratio,2.5
  ifgreat             count,$d1,const::done
  gosub               const::start
  pushstring          handle
  push                string::"hello, world"
  mov                 $a1,greeting
  mov                 $a2,table
  mov                 $d2,handle.8.int
  callcfunction       zo_test_native,count,ratio
label done
  ret                 
)";

// Bound to the zo_test_native slot below. The test looks at how the slot is shown and never calls
// it, so nothing here rests on the 7.
int32_t seven()
{
    return 7;
}

} // namespace

class VubAsm : public VubTest
{
};

TEST_F(VubAsm, AssembledClassListsBackAsItsListing)
{
    zo_tvub *c = assemble(demo_source);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(zotest::disassemble(c), demo_listing);
    // The two labels are start and done. The one string entry is greeting; the literal "hello,
    // world" of push is not counted as an entry.
    EXPECT_EQ(c->nblabel, 2);
    EXPECT_EQ(c->nbinstruction, 11);
    EXPECT_EQ(c->nbvariable, 3);
    EXPECT_EQ(c->nbstringentry, 1);
    EXPECT_EQ(c->nbdatalabel, 1);
    EXPECT_EQ(c->nbdatacell, 3);
    // a second pass over the listing gives the same class again
    zo_vub_freeall();
    // greeting and table have no definition in this text, yet the same listing must come out, so a
    // listing keeps operand names that nothing declares.
    zo_tvub *again = assemble(demo_listing);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(zotest::disassemble(again), demo_listing);
}

TEST_F(VubAsm, ListingColumns)
{
    zo_tvub *c = assemble(demo_source);
    ASSERT_NE(c, nullptr);
    std::string text = zotest::disassemble(c);
    ASSERT_EQ(text.compare(0, 12, "class Demo\n\n"), 0)
        << "the class line is followed by two line feeds";
    size_t instructions = 0;
    // The walk relies on the listing ending in a line feed: after the last line, end + 1 equals
    // the size and the loop stops.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // The class, dim and label lines start in column 0 and are skipped, as is the empty line
        // after the class line.
        if (line.compare(0, 2, "  ") != 0)
            continue;
        instructions++;
        // two blanks and the name padded to 21 columns, one blank, the operands
        ASSERT_GE(line.size(), 22u) << line;
        size_t nameend = line.find(' ', 2);
        EXPECT_LT(nameend, 21u) << line;
        // Columns count from 0. For "mov count,12" the name ends at 5 and the operands start at
        // 22. The ret line is exactly 22 characters long with blanks after its name, so the search
        // finds nothing and npos is expected.
        EXPECT_EQ(line.find_first_not_of(' ', nameend), line.size() > 22 ? 22u : std::string::npos)
            << "the operands start in column 22: " << line;
    }
    EXPECT_EQ(instructions, 11u);
}

TEST_F(VubAsm, SourceCommentsInTheListing)
{
    const char source[] = "class Src\n"                //  1
                          "label top\n"                //  2
                          "    \tmov $d1,1   // one\n" //  3
                          "add $d1,2\n"                //  4
                          "end $d1\n";                 //  5
    // The second argument makes the class carry its source document; the classes assembled without
    // it have a null source.
    zo_tvub *c = assemble(source, true);
    ASSERT_NE(c, nullptr);
    // This moves "end $d1" from its own source line to that of the add. A source line is shown
    // once, for the first instruction that comes from it, so the end line below has no comment.
    ASSERT_NE(c->source, nullptr);
    // the third instruction comes from the same source line as the second
    c->instruction[2].sourceline = c->instruction[1].sourceline;
    std::string label = "label top";
    // A label line is padded to 57 characters before its source comment, while an instruction line
    // takes the comment right after its operands. The source text loses its leading blanks and tab
    // but keeps a trailing comment of its own.
    label.resize(57, ' ');
    const std::string expected = "class Src\n\n" + label +
                                 " //label top\n"
                                 "  mov                 $d1,1 //mov $d1,1   // one\n"
                                 "  add                 $d1,2 //add $d1,2\n"
                                 "  end                 $d1\n";
    EXPECT_EQ(zotest::disassemble(c), expected);

    char address[512], name[512], operands[512], text[512];
    EXPECT_EQ(zo_vub_disassemble(c, 1, address, name, operands, text), 0);
    EXPECT_STREQ(text, "add $d1,2") << "the source line as it stands";
    EXPECT_EQ(zo_vub_disassemble(c, 2, address, name, operands, text), 0);
    EXPECT_STREQ(text, "") << "no text for an instruction of the same source line";
}

TEST_F(VubAsm, LabelLinesWithoutSourceHaveNoPadding)
{
    // The padding to 57 columns belongs to the source comment, so without a source the label line
    // ends with the name. The nop is still padded.
    zo_tvub *c = assemble("class Plain\nlabel only\n  nop\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(zotest::disassemble(c), "class Plain\n\nlabel only\n  nop                 \n");
}

TEST_F(VubAsm, OneInstructionForTheDebugger)
{
    zo_tvub *c = assemble(demo_source);
    ASSERT_NE(c, nullptr);
    // Set directly, without running the script, so that the operand texts have a value other than
    // zero to show.
    ptr_tvubcontainer->variables[variable("Demo::count")].value = 42;
    EXPECT_EQ(zo_vub_registerintfunction(c, "zo_test_native", &seven), 0);

    struct Case {
        int32_t index;
        const char *address, *name, *operands;
    };
    const Case cases[] = {
        {0, "0:10 start", "mov", "count(42),12(12)"},
        {1, "1:11", "add", "ratio(0.00000),2.5(2.50000)"},
        {2, "2:12", "ifgreat", "count(42),$d1(0),done(10)"},
        {3, "3:13", "gosub", "start(0)"},
        {8, "8:18", "mov", "$d2(0),handle.8.int(0x00000000)"},
        {9, "9:19", "zo_test_native(0)", "count(42),ratio(0.00000)"},
        {10, "10:21 done", "ret", ""},
    };
    for (const Case &k : cases) {
        char address[512], name[512], operands[512], source[512];
        // Filling the buffer first proves that the call writes an empty string and does not merely
        // leave the buffer alone.
        std::strcpy(source, "stale");
        EXPECT_EQ(zo_vub_disassemble(c, k.index, address, name, operands, source), 0);
        EXPECT_STREQ(address, k.address) << k.index;
        EXPECT_STREQ(name, k.name) << k.index;
        EXPECT_STREQ(operands, k.operands) << k.index;
        EXPECT_STREQ(source, "") << "a class without source";
    }

    // references show their address: the string literal's text, the string entry
    char address[512], name[512], operands[512], source[512];
    zo_vub_disassemble(c, 5, address, name, operands, source);
    const std::string shown = operands, head = "string::hello, world(0x";
    ASSERT_EQ(shown.compare(0, head.size(), head), 0) << shown;
    EXPECT_EQ(shown.back(), ')');
    // the whole address, in hexadecimal
    EXPECT_EQ(std::stoull(shown.substr(head.size()), nullptr, 16), (uint64_t)op(c, 5, 0)->lvalue);
    EXPECT_STREQ((const char *)op(c, 5, 0)->lvalue, "hello, world");

    for (int32_t bad : {-1, 11}) {
        EXPECT_EQ(zo_vub_disassemble(c, bad, address, name, operands, source), -1);
        EXPECT_EQ(std::string(address), std::to_string(bad) + ":0");
        EXPECT_STREQ(name, "(out of code)");
        EXPECT_STREQ(operands, "");
    }
    EXPECT_EQ(zo_vub_disassemble(nullptr, 0, address, name, operands, source), -1);
}

TEST_F(VubAsm, ListingOfAStructureVariableAndUnlistedTypes)
{
    // Nothing follows the comma, and the listing has to reproduce that empty type so that it can
    // be assembled again.
    zo_tvub *c = assemble("class S\ndim S::shape,\n  nop\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ptr_tvubcontainer->variables[variable("S::shape")].type, 3)
        << "no operand refers to it yet";
    EXPECT_EQ(zotest::disassemble(c), "class S\n\ndim S::shape,\n  nop                 \n");
}

TEST_F(VubAsm, AssemblerRefusesWhatItCannotBuild)
{
    const char *bad[] = {
        "  nop\n",                               // no class line
        "class A\n  mov x\n",                    // too few operands
        "class A\n  goto a,b\n",                 // too many
        "class A\n  frobnicate 1\n",             // no such instruction
        "class A\ndim A::v,int\ndim a::V,int\n", // the same variable twice
    };
    // The last listing shows that variable names are compared without regard to case: A::v and
    // a::V count as one variable.
    for (const char *listing : bad) {
        std::string error;
        EXPECT_EQ(zotest::assemble(listing, &error), nullptr) << listing;
        EXPECT_FALSE(error.empty());
    }
    // This also covers the listings whose class line, or first variable, was good before the line
    // that failed.
    EXPECT_EQ(zo_vub_getnbclass(), 0);
    EXPECT_EQ(ptr_tvubcontainer->nbvariable, 0) << "nothing is registered for a refused listing";
}

TEST_F(VubAsm, InstructionTable)
{
    std::vector<std::string> names;
    for (int32_t id = 0; id < ZO_VUB_NBINSTRUCTION; id++) {
        const zo_tvubinstructiondef *d = zo_vub_getinstructiondef(id);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->id, id);
        // Both sides are truth values, so this demands a null handler for id 0 and a handler for
        // each other id.
        EXPECT_EQ(d->exec == nullptr, id == 0) << d->name << ": only rem has no handler";
        for (const std::string &n : names)
            EXPECT_NE(n, d->name);
        names.push_back(d->name);
    }
    EXPECT_EQ(zo_vub_getinstructiondef(-1), nullptr);
    // 0x4e comes right after callcfunction, 0x4d, so the table must end there.
    EXPECT_EQ(zo_vub_getinstructiondef(0x4e), nullptr);
    struct Row {
        int32_t id;
        const char *name;
        int32_t nboperand, variadic;
    };
    // For a variadic instruction the operand count is not an upper limit: demo_source gives
    // callcfunction three operands although its row says 1.
    const Row rows[] = {
        {0x05, "callvubfunction", 2, 1}, {0x0a, "ret", 0, 0},          {0x20, "abs", 2, 0},
        {0x2f, "ifnotxor", 3, 0},        {0x3d, "peekvoid", 2, 0},     {0x47, "pokevoid", 3, 0},
        {0x4c, "casttovoid", 1, 0},      {0x4d, "callcfunction", 1, 1}};
    for (const Row &r : rows) {
        const zo_tvubinstructiondef *d = zo_vub_getinstructiondef(r.id);
        EXPECT_STREQ(d->name, r.name);
        EXPECT_EQ(d->nboperand, r.nboperand) << r.name;
        EXPECT_EQ(d->variadic, r.variadic) << r.name;
    }
}
