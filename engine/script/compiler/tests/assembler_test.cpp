// The assembler's services: reading and cleaning lines, operand counts, name
// expansion, operand classification and the instruction records it appends.
#include "engine/script/compiler/tests/compiler_fixture.h"

using namespace vubctest;

namespace
{
using Lines = std::vector<std::string>;
}

// The tests call the assembler's services directly instead of compiling whole programs, so most
// first open a compilation and then work on the class under construction through compiling().
// Names come either from directives in the opened source or from the fixture's declare helpers,
// which write straight into the compile state's tables.
class VubcAssembler : public CompilerTest
{
protected:
    // A compilation open on an empty source, with a few things declared.
    int32_t vec = -1;

    // Type, member, local and constant tables are filled after the open, on the compilation that
    // is then in progress. An ASSERT that fails in here only leaves this helper, so the calling
    // test runs on with the declarations missing.
    void declareSome()
    {
        ASSERT_EQ(open("label start\nconststring title,hi\nlabeldata values\n"
                       "labeldatabyte bytes\ndeclareexternfunction int,ext,int,a\n"),
                  1)
            << consoletext();
        // The layout behind the expected offsets: x at 0, y at 4, next at 8 and w at 16, in a type
        // of 24 bytes. Code 14 + vec makes next a member of a declared type, here vec itself.
        vec = declareType("vec", 24);
        declareMember(vec, "x", ZO_VUB_MEMBERINT, 4, 0);
        declareMember(vec, "y", ZO_VUB_MEMBERFLOAT, 4, 4);
        declareMember(vec, "next", 14 + vec, 8, 8);
        declareMember(vec, "w", ZO_VUB_MEMBERUINT16, 2, 16);
        // The placeholder takes slot 0 of the locals, which is why the tests find count at
        // locals[1].
        declareLocal("0", "0", "int");
        declareLocal("count", "$d64", "int");
        declareLocal("where", "$a64", "vec");
        declareLocal("ratio", "$f64", "float");
        // A constant's kind is one less than the code its operand gets: kind 1 is classified as 2
        // (float), and 3 + vec as 4 + vec, an address of the declared type.
        declareConstant("KFLOAT", 1);
        declareConstant("KVEC", 3 + vec);
        // The variable is stored under the class's name, yet operands written inside the class
        // refer to it as plain gv.
        std::string qualified = std::string(compiling()->name) + "::gv";
        zo_vub_addvariable(compiling(), qualified.c_str(), ZO_VUB_TYPEFLOAT, 0);
    }

    // Reads the line back through the pending stack: what the reader makes of it.
    static Lines readBack(const char *line)
    {
        // Draining pops the last line pushed first, so for a:b:c to come back as a, b, c the
        // reader has to push the statements of a line in reverse.
        zo_vub_compilepushmacroinstruction(line);
        return drainPending();
    }

    // The text is expanded in place, so it is copied into a full-size buffer that leaves room for
    // longer replacements. The flag all picks the full expansion or the narrower one, which leaves
    // types, members, locals and classname alone.
    static std::string expand(const char *text, bool all = true, int32_t *changed = nullptr)
    {
        char buffer[ZO_STR_SIZE];
        zo_str_copy(buffer, text);
        int32_t r = all ? zo_vub_compilecheckalldefine(compiling(), buffer)
                        : zo_vub_compilecheckdefine(compiling(), buffer);
        if (changed)
            *changed = r;
        return buffer;
    }
};

TEST_F(VubcAssembler, TheReaderSplitsStatementsAndDropsComments)
{
    struct Case {
        const char *line;
        Lines read;
    };
    const Case cases[] = {
        {":abc", {"abc"}},
        {"::abc", {"::abc"}},
        {"abc:", {"abc"}},
        {"abc::", {"abc::"}},
        {":", {""}},
        {"a:b:c", {"a", "b", "c"}},
        {"goto const::x: nop", {"goto const::x", " nop"}},
        {"x ; y: z", {"x "}},
        {"x // y: z", {"x "}},
        {"x /* y: */ z", {"x  z"}},
        {"x /*/ y */ z", {"x  z"}},
        {"conststring a,\"p: q ; r\" : nop", {"conststring a,\"p: q ; r\" ", " nop"}},
        {"s 'it''s: ok'", {"s 'it''s: ok'"}},
        {"a\tb", {"a b"}},
        // quotes are followed through comment text: after this comment a quote is open
        {"x /* it's */ y ; z", {"x  y ; z"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.line);
        EXPECT_EQ(readBack(k.line), k.read);
    }
}

TEST_F(VubcAssembler, SourceLinesLoseCommentsAndTabsAndRawLinesStayAsTheyAre)
{
    // Three lines, each read with a different rule in view: a tab and a hash comment, a semicolon
    // comment, and a line holding both a tab and a semicolon that raw mode must leave untouched.
    zo_ttexteditor *doc = document("\tmov $d1,2 # hash\nx ; y\nraw\t; text");
    char line[ZO_STR_SIZE];
    int32_t index = 0;
    // The reader answers 0 for a line taken from the document and -1 at its end; 1, which
    // drainPending waits for, marks a line from the pending stack.
    ASSERT_EQ(zo_vub_compilereadvirtualline(doc, line, &index), 0);
    EXPECT_STREQ(line, " mov $d1,2 ");
    ASSERT_EQ(zo_vub_compilereadvirtualline(doc, line, &index), 0);
    EXPECT_STREQ(line, "x ");
    // Raw mode is looked at on each read, so switching it on between two reads affects the third
    // line and not the two already returned.
    ptr_tvubcompilestate->rawmode = 1;
    ASSERT_EQ(zo_vub_compilereadvirtualline(doc, line, &index), 0);
    EXPECT_STREQ(line, "raw\t; text");
    // At the end the buffer is emptied as well, so a caller that ignores the answer doesn't see
    // the previous line again.
    EXPECT_EQ(zo_vub_compilereadvirtualline(doc, line, &index), -1);
    EXPECT_STREQ(line, "");
    ptr_tvubcompilestate->rawmode = 0;
    EXPECT_EQ(zo_vub_compilereadvirtualline(doc, line, &index), -1);
    // Reading past the end twice leaves the index at 3, the number of lines.
    EXPECT_EQ(index, 3);
    // No compilation was given this document, so the test has to free it itself or the fixture's
    // leak check would find it.
    zo_winbox_texteditorfree(doc);
}

TEST_F(VubcAssembler, OperandCountsAndSeparators)
{
    struct Case {
        const char *line;
        int32_t count;
    };
    // Parentheses may replace the blank after the keyword, a quoted comma doesn't separate
    // operands, and counting stops at a comment. A comma directly after the keyword makes the line
    // malformed, which is -1 and not a count of zero.
    const Case cases[] = {
        {"", 0},
        {"mov", 0},
        {"mov $d1", 1},
        {"mov $d1,5", 2},
        {"mov($d1,5)", 2},
        {"mov ( $d1 , 5 )", 2},
        {"mov,5", -1},
        {"mov $d1,\"a,b\"", 2},
        {"mov $d1,5 ; ,6", 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.line);
        EXPECT_EQ(zo_vub_compilegetnbparaminstruction(k.line), k.count);
        // Malformed rows have no count to confirm, and the empty line counts 0 operands but is
        // still refused by the check because it has no keyword; both are left out here.
        if (k.count >= 0 && k.line[0]) {
            EXPECT_EQ(zo_vub_compilecheckinstruction(k.line, k.count), 0);
            EXPECT_EQ(zo_vub_compilecheckinstruction(k.line, k.count + 1), -1);
        }
    }
    EXPECT_EQ(zo_vub_compilecheckinstruction("nop", 0), 0);
    EXPECT_EQ(zo_vub_compilecheckinstruction("nop 5", 0), -1);
    EXPECT_EQ(zo_vub_compilecheckinstruction("mov $d1,5", 1), -1);
    EXPECT_EQ(zo_vub_compilecheckinstruction("mov,$d1,5", 2), -1);
    EXPECT_EQ(zo_vub_compilecheckinstruction("", 0), -1);
}

TEST_F(VubcAssembler, BuiltInSizesAndParameterWordsExpandEverywhere)
{
    open();
    struct Case {
        const char *text;
        const char *expanded;
    };
    // The r words give the plain type name while the p words all become void, since a pointer is
    // passed as an address whatever it points to. The INT8 row shows that case is ignored.
    const Case cases[] = {
        {"sizeof::var", "8"},
        {"sizeof::INT8", "1"},
        {"sizeof::uint8", "1"},
        {"sizeof::int16", "2"},
        {"sizeof::uint16", "2"},
        {"sizeof::int32", "4"},
        {"sizeof::uint32", "4"},
        {"sizeof::int", "4"},
        {"sizeof::float", "4"},
        {"sizeof::float32", "4"},
        {"sizeof::int64", "8"},
        {"sizeof::uint64", "8"},
        {"sizeof::long", "8"},
        {"sizeof::void", "8"},
        {"sizeof::float64", "8"},
        {"sizeof::string", "512"},
        {"sizeof::unicode", "1024"},
        {"rint", "int"},
        {"rfloat", "float"},
        {"rlong", "long"},
        {"rvoid", "void"},
        {"rstring", "string"},
        {"pint", "void"},
        {"pfloat", "void"},
        {"plong", "void"},
        {"pvoid", "void"},
        {"pstring", "void"},
    };
    for (const Case &k : cases) {
        int32_t changed = 0;
        EXPECT_EQ(expand(k.text, true, &changed), k.expanded) << k.text;
        EXPECT_EQ(changed, 1) << k.text;
        // These words belong to the narrower expansion too, unlike declared types and locals.
        EXPECT_EQ(expand(k.text, false), k.expanded) << k.text;
    }
    // A register and a number must come back as they were and answer 0. The dot in 1.5 separates
    // parts elsewhere, so this row guards numbers against being altered by the split.
    int32_t changed = 1;
    EXPECT_EQ(expand("$d1", true, &changed), "$d1");
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(expand("1.5", true, &changed), "1.5");
    EXPECT_EQ(changed, 0);
}

TEST_F(VubcAssembler, DefinesFollowChainsAndCyclesStopAfterTheirBudget)
{
    // A leads to B and B to 7, so one call has to keep replacing until nothing more matches.
    define("A", "B");
    define("B", "7");
    // Each replacement swaps the two names, so an even budget of 65536 ends on the name it started
    // with; an odd one would end on CYC2.
    define("CYC1", "CYC2");
    define("CYC2", "CYC1");
    define("OBJ", "$a3");
    // Were the literal split at its dot, the A in it would be replaced by 7. The value is tested
    // both through the define and written directly.
    define("STR", "string::A.B");
    open();
    EXPECT_EQ(expand("a"), "7");       // names compare without case
    EXPECT_EQ(expand("CYC1"), "CYC1"); // 65536 replacements leave it where it began
    EXPECT_EQ(expand("OBJ.x"), "$a3.x");
    EXPECT_EQ(expand("STR"), "string::A.B");
    EXPECT_EQ(expand("string::A.B"), "string::A.B"); // a literal is one part
    char text[ZO_STR_SIZE] = "A";
    EXPECT_EQ(zo_vub_compilereplacedefine(text), 1);
    EXPECT_STREQ(text, "7");
}

TEST_F(VubcAssembler, TheFullExpansionAlsoReplacesTypesMembersLocalsAndClassname)
{
    declareSome();
    struct Case {
        const char *text;
        const char *all;
        const char *names;
    };
    // The column all is the full expansion and names the narrower one. The null entry stands for
    // the class's name, which is known only once the compilation is open.
    const Case cases[] = {
        {"vec", "void", "vec"},
        {"sizeof::vec", "24", "sizeof::vec"},
        {"y", "4", "y"},             // a member alone is its offset
        {"$a1.y", "$a1.y", "$a1.y"}, // after the dot it stays a member name
        {"count", "$d64", "count"},  // a local is its register
        {"count.w", "$d64.w", "count.w"},
        {"0", "0", "0"}, // the placeholder is never replaced
        {"classname", nullptr, "classname"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        std::string all = k.all ? k.all : compiling()->name;
        EXPECT_EQ(expand(k.text), all);
        EXPECT_EQ(expand(k.text, false), k.names);
    }
    // The full expansion replaced count in two rows, "count" and "count.w", and each replacement
    // adds one use. The narrower calls on the same rows add none.
    EXPECT_EQ(ptr_tvubcompilestate->locals[1].use, 2);
    char name[ZO_STR_SIZE] = "COUNT";
    // Asking for the local directly ignores case and counts as a use as well, taking the counter
    // from 2 to 3.
    EXPECT_EQ(zo_vub_compilechecklocal(compiling(), name), 1);
    EXPECT_STREQ(name, "$d64");
    EXPECT_EQ(ptr_tvubcompilestate->locals[1].use, 3);
}

TEST_F(VubcAssembler, OperandsAreClassifiedByWhatTheyName)
{
    declareSome();
    zo_tvub *c = compiling();
    struct Case {
        const char *text;
        int32_t instruction; // code with the instruction flag
        int32_t name;        // code without it (a new name's check)
    };
    // Codes are 1 for integers, 2 for floats, 3 for plain addresses and 4 plus the type's index
    // for addresses of a declared type; -1 means the name is unknown. Texts such as -5, a+b or a
    // keyword get 0: not unknown, but without a type. A label counts as an integer, and a member
    // alone does too because it stands for its offset.
    const Case cases[] = {
        {"", 0, 0},
        {"5", 1, 1},
        {"2.5", 2, 2},
        {"-5", 0, 0},
        {"a+b", 0, 0},
        {"x[2]", 0, 0},
        {"$d3", 1, 1},
        {"$f3", 2, 2},
        {"$a3", 3, 3},
        {"start", 1, 1},
        {"title", 3, 3},
        {"values", 3, 3},
        {"bytes", 3, 3},
        {"ext", 3, 3},
        {"MOV", 0, 0},
        {"count", 1, 1},
        {"ratio", 2, 2},
        {"where", 4 + 0, 4 + 0},
        {"gv", 2, -1},     // the class's own variable: only for instructions
        {"KFLOAT", 2, -1}, // constants: only for instructions
        {"KVEC", 4, -1},
        {"const::anything", 0, 0},
        {"string::a.b", 3, 3},
        {"this", 3, 3},
        {"sizeof::uint16", 1, 1},
        {"vec", 3, 3},
        {"sizeof::vec", 1, 1},
        {"x", 1, 1},
        {"$a3.x", 1, 1},
        {"$a3.y", 2, 2},
        {"$a3.w", 1, 1},
        {"$a3.next", 4, 4},
        {"$a3.nothing", -1, -1},
        {"where.y", 2, 2},
        {"nothing", -1, -1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        // The two calls differ for the class's variables and the constants: an instruction may use
        // them, but they don't stop a new name from being declared, so the second call answers -1.
        EXPECT_EQ(zo_vub_compilecheckreference(c, k.text, 1), k.instruction);
        EXPECT_EQ(zo_vub_compilecheckreference(c, k.text, 0), k.name);
    }
}

TEST_F(VubcAssembler, AnUndefinedOperandIsReportedAndTheOthersAreStillStored)
{
    ASSERT_EQ(open(), 1);
    zo_tvub *c = compiling();
    int32_t before = c->nbinstruction;
    // The answer 0 reports the error although the record is appended, so a caller can't conclude
    // from a failure that the instruction count is unchanged.
    EXPECT_EQ(zo_vub_compileaddinstruction(c, "pokeint $a1,nowhere,$d2", ZO_VUBID_pokeint, 3, 42),
              0);
    EXPECT_EQ(console(),
              (Lines{"Error: Argument undefined: nowhere", "Line:42", "pokeint $a1,nowhere,$d2"}));
    // This must stop the test on failure, because the next line reads the record at that index.
    ASSERT_EQ(c->nbinstruction, before + 1);
    EXPECT_EQ(instruction(c, before), "pokeint $a1,nowhere,$d2");
}

TEST_F(VubcAssembler, RecordsHoldTheOperandsAsNamedAndMemberWords)
{
    declareSome();
    zo_tvub *c = compiling();
    // The two counters get different values so that a record mixing them up would show: line must
    // be 7 and sourceline 9.
    ptr_tvubcompilestate->linecounter = 7;
    ptr_tvubcompilestate->totalline = 9;
    int32_t at = c->nbinstruction;
    ASSERT_EQ(
        zo_vub_compileaddinstruction(c, "pokeint $a1.y,const::start,-0.5", ZO_VUBID_pokeint, 3, 7),
        1)
        << consoletext();
    ASSERT_EQ(zo_vub_compileaddinstruction(c, "mov $a2.next,count", ZO_VUBID_mov, 2, 7), 1);
    // The reference is taken after both appends; taken earlier, it would dangle if the second
    // append moved the table.
    const zo_tvubinstruction &ins = c->instruction[at];
    EXPECT_EQ(ins.id, ZO_VUBID_pokeint);
    EXPECT_EQ(ins.line, 7);
    EXPECT_EQ(ins.sourceline, 9);
    EXPECT_EQ(ins.nboperand, 3);
    // The operand text keeps only the register and loses the const:: prefix. The member part of
    // $a1.y goes into the operand's own fields instead, as type float and offset 4, while an
    // operand without a member has type 0.
    EXPECT_EQ(instruction(c, at), "pokeint $a1,start,-0.5");
    EXPECT_EQ(ins.operands[0].membertype, ZO_VUB_MEMBERFLOAT);
    EXPECT_EQ(ins.operands[0].memberoffset, 4);
    EXPECT_EQ(ins.operands[2].membertype, 0);
    // a member of declared type is recorded as an address member
    EXPECT_EQ(instruction(c, at + 1), "mov $a2,$d64");
    EXPECT_EQ(c->instruction[at + 1].operands[0].membertype, ZO_VUB_MEMBERLONGVOID);
    EXPECT_EQ(c->instruction[at + 1].operands[0].memberoffset, 8);
    // each operand entry knows its instruction and position
    for (int32_t k = 0; k < 3; k++) {
        // The entry's user value is the instruction's index and its user id the operand's
        // position, so an entry can be traced back to where it is used.
        int32_t e = ins.operands[k].text;
        EXPECT_EQ(zo_stringarray_getuservalue(c->operandtext, e), at);
        EXPECT_EQ(zo_stringarray_getuserid(c->operandtext, e), k);
    }
}

// The fixed instructions check and record a line over one reading of it; every line
// must come out as the check followed by the append: the same answer, records,
// operand words and messages, and nothing appended when the check refuses.
TEST_F(VubcAssembler, CheckingAndRecordingInOneReadingEqualsCheckThenAppend)
{
    declareSome();
    zo_tvub *c = compiling();
    struct Case {
        const char *line;
        int32_t n;
    };
    const Case cases[] = {
        {"nop", 0},
        {"nop 5", 0},
        {"push count", 1},
        {"mov $a2.next,count", 2},
        {"pokeint $a1.y,const::start,-0.5", 3},
        {"pokeint $a1,nowhere,$d2", 3}, // an undefined operand: reported, stored
        {"mov $d1,\"a,b\"", 2},         // a quoted comma stays in its operand
        {"mov $d1,5", 1},               // one operand too many
        {"mov $d1,5", 3},               // one too few
        {"mov,$d1,5", 2},               // a comma where the blank belongs
        {"", 0},                        // no keyword
        {"mov $d1,$d2,$d3,$d4,$d5", 5}, // more than one reading keeps
        {"mov $d1,$d2,$d3,$d4,$d5", 4},
    };
    // Flattens a record into one string for comparison. The instruction index kept with each
    // operand entry is left out, since the two records being compared sit at different places and
    // would differ there.
    auto record = [&](int32_t i) {
        std::string r = instruction(c, i);
        const zo_tvubinstruction &ins = c->instruction[i];
        r += " id " + std::to_string(ins.id) + " n " + std::to_string(ins.nboperand);
        for (int32_t k = 0; k < ins.nboperand; k++)
            r += " [" + std::to_string(ins.operands[k].membertype) + " " +
                 std::to_string(ins.operands[k].memberoffset) + " " +
                 std::to_string(zo_stringarray_getuserid(c->operandtext, ins.operands[k].text)) +
                 "]";
        return r;
    };
    // Each row runs both ways on the same class, so the table keeps growing and the start index is
    // read afresh. The id is mov for all rows; it only has to be the same for both ways.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.line);
        int32_t at = c->nbinstruction;
        console().clear();
        // A refused check stands as -1, apart from the 0 that the append answers when it stores a
        // line with an undefined operand.
        int32_t two = zo_vub_compilecheckinstruction(k.line, k.n) != 0
                          ? -1
                          : zo_vub_compileaddinstruction(c, k.line, ZO_VUBID_mov, k.n, 5);
        const Lines twomessages = console();
        const int32_t twoadded = c->nbinstruction - at;
        const std::string tworecord = twoadded ? record(at) : "";

        console().clear();
        int32_t one = zo_vub_compilecheckaddinstruction(c, k.line, ZO_VUBID_mov, k.n, 5);
        EXPECT_EQ(one, two);
        EXPECT_EQ(console(), twomessages);
        // What was added beyond the first way's share must equal that share. With a start of 10
        // and one record each, the count is 12 and 12 - 10 - 1 gives 1; after a refusal both are
        // 0.
        ASSERT_EQ(c->nbinstruction - at - twoadded, twoadded);
        if (twoadded) {
            EXPECT_EQ(record(at + 1), tworecord);
        }
    }
}

TEST_F(VubcAssembler, ANegativeFloatLiteralKeepsItsFraction)
{
    zo_tvub *c = compile("mov $f1,-0.5\nmov $f2,-12.25\n");
    ASSERT_NE(c, nullptr) << consoletext();
    // The source has no end, so the compiler closes the program with its own "end 0".
    EXPECT_EQ(instructions(c), (Lines{"mov $f1,-0.5", "mov $f2,-12.25", "end 0"}));
    EXPECT_EQ(c->instruction[0].operands[1].kind, ZO_VUB_KINDFLOAT);
    // Both values are exact in binary, so comparing for equality is sound. Reading the literal as
    // an integer would give 0 and -12.
    EXPECT_EQ(c->instruction[0].operands[1].fvalue, -0.5f);
    EXPECT_EQ(c->instruction[1].operands[1].fvalue, -12.25f);
}
