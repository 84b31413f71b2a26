// The precompilation driver: the empty source, errors and what still happens after
// one, line numbers, conditional compilation, string blocks, statements split by
// colons, the source listing, and the final pass over generated labels.
#include "engine/script/compiler/tests/compiler_fixture.h"

#include "engine/data/zo_array.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testscript.h"

using namespace vubctest;

namespace
{

int g_logo; // stands for the toolkit's loaded logo, so the console ring keeps colours

using Lines = std::vector<std::string>;

} // namespace

// Compiles short sources and compares what is left: instruction texts, labels, byte data, compile
// state and the exact console lines.
class VubcDriver : public CompilerTest
{
protected:
    // The texts of the 512-byte slots of the class's byte data.
    static Lines slots(zo_tvub *c)
    {
        Lines out;
        // Moves on by whole slots only, so an incomplete slot at the end is not read. Each text
        // ends at its own zero, and the rest of the slot is ignored.
        for (int32_t at = 0; at + ZO_STR_SIZE <= c->bytedatasize; at += ZO_STR_SIZE)
            out.push_back((const char *)c->bytedata + at);
        return out;
    }
};

// Even without a statement the compiler appends end 0, so a class has at least one instruction.
// The test also follows what finishing does beyond translating: registering the class, linking it
// and resolving its operands and handlers.
TEST_F(VubcDriver, EmptySourceGivesOneEndWithOperandZero)
{
    zo_tvub *c = compile("");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(instructions(c), Lines{"end 0"});
    EXPECT_EQ(c->instruction[0].line, 0);
    EXPECT_EQ(c->refcount, 1);
    EXPECT_EQ(c->nblabel, 0);
    // registered and resolved: loaded, in a link group of its own, operands gathered
    EXPECT_EQ(zo_vub_getnbclass(), 1);
    EXPECT_EQ(zo_vub_getindexedclass(0), c);
    EXPECT_EQ(ptr_tvubcontainer->nblink, 1);
    EXPECT_NE(c->operand, nullptr);
    EXPECT_EQ(c->instruction[0].operands[0].kind, ZO_VUB_KINDINT);
    EXPECT_EQ(c->instruction[0].operands[0].ivalue, 0);
    EXPECT_NE(c->instruction[0].exec, nullptr);
    // Finishing hands the class over, so the container no longer has one being compiled.
    EXPECT_EQ(ptr_tvubcontainer->compiling, nullptr);
    EXPECT_GE(ptr_tvubcontainer->callstacksize, 256);
    EXPECT_GE(ptr_tvubcontainer->datastacksize, 256);
    EXPECT_EQ(console().size(), 0u) << consoletext();
}

TEST_F(VubcDriver, RecordsCarryTheLineCounterAndTheTotalLineCount)
{
    zo_tvub *c = compile("\nmov $d1,1\n\n  add $d1,2 : sub $d1,1\n");
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_EQ(c->nbinstruction, 4);
    const int32_t lines[] = {2, 4, 4, 5}; // the final line feed ends an empty line 5
    for (int32_t i = 0; i < 4; i++) {
        EXPECT_EQ(c->instruction[i].line, lines[i]) << i;
        EXPECT_EQ(c->instruction[i].sourceline, lines[i]) << i;
    }
    EXPECT_EQ(instructions(c), (Lines{"mov $d1,1", "add $d1,2", "sub $d1,1", "end 0"}));
}

TEST_F(VubcDriver, ABadLineIsReportedInRedAndFinishingAnswersNull)
{
    // The console ring is allocated here because the colours can only be read back from it.
    ASSERT_EQ(zo_winbox_consolalloc(), 0);
    // Only the address counts, since an int is no bitmap. The pointer is set back to null as soon
    // as the compilation is done, so nothing later can take it for an image.
    ptr_twinbox->logo = (zo_tbitmap *)&g_logo;
    EXPECT_EQ(open("mov $d1,5\nadd $d1,3\nmov $d1\nmov $d2,1\n"), 0);
    ptr_twinbox->logo = nullptr;
    // the lines after the error are not compiled; end 0 is still appended
    EXPECT_EQ(instructions(compiling()), (Lines{"mov $d1,5", "add $d1,3", "end 0"}));
    const char *expect[] = {"Error: 'mov', invalid argument", "Line:3", "mov $d1"};
    for (int32_t k = 0; k < 3; k++) {
        char text[ZO_WINBOX_CONSOLNBCOLUMN + 1];
        int32_t color = 0;
        // The error report is the last thing written, so its message, line number and source text
        // are the last three rows of the ring.
        zo_winbox_getconsolline(ZO_WINBOX_CONSOLNBLINE - 3 + k, text, &color);
        EXPECT_STREQ(text, expect[k]);
        // 0xF800 is pure red in 16-bit 5-6-5 colour: the five red bits are set and all others are
        // clear.
        EXPECT_EQ(color, 0xF800) << expect[k];
    }
    zo_winbox_consolfree();
    // Finishing must still be called after a failure. It drops the unfinished class, and neither
    // the class list nor the link groups gain an entry.
    EXPECT_EQ(zo_vub_finishprecompilation(), nullptr);
    EXPECT_EQ(zo_vub_getnbclass(), 0);
    EXPECT_EQ(ptr_tvubcontainer->compiling, nullptr);
    EXPECT_EQ(ptr_tvubcontainer->nblink, 0);
}

// The check for open blocks runs after the last line whether or not an error stopped the
// compilation. The comparisons cover the whole console, so they fix the order and the number of
// the lines too.
TEST_F(VubcDriver, OpenBlocksAreReportedAfterTheEndEvenAfterAnError)
{
    // a group left open at a normal end: reported with the counter past the last line
    EXPECT_EQ(compile("group a\nnop"), nullptr);
    EXPECT_EQ(console(), (Lines{"Error: 'group' used without 'endgroup'", "Line:3", ""}));
    console().clear();
    // after an error: the failing line is the third line of the block report
    EXPECT_EQ(compile("group a\npop\n"), nullptr);
    EXPECT_EQ(console(), (Lines{"Error: 'pop', invalid argument", "Line:2", "pop",
                                "Error: 'group' used without 'endgroup'", "Line:3", "pop"}));
    // The open group is forgotten after the report, so it cannot be reported again by a later
    // compilation.
    EXPECT_EQ(ptr_tvubcompilestate->nbgroup, 0);
}

TEST_F(VubcDriver, ATypeLeftOpenFailsTheFinish)
{
    ASSERT_EQ(open("nop\nnop"), 1);
    // Sets the state by hand as if type 0 were still open, so that finishing is what finds it. The
    // two lines had compiled without error, and the counter stands at 3.
    ptr_tvubcompilestate->opentype = 0;
    EXPECT_EQ(zo_vub_finishprecompilation(), nullptr);
    EXPECT_EQ(console(), (Lines{"Error: 'type' used without 'endtype'", "Line:3"}));
    EXPECT_EQ(zo_vub_getnbclass(), 0);
    // The failed finish also puts opentype back to -1, its value when no type is open.
    EXPECT_EQ(ptr_tvubcompilestate->opentype, -1);
}

TEST_F(VubcDriver, StatementsLeftPendingByAnErrorAreDropped)
{
    // The first statement fails while the two nops behind the colons are still waiting. If they
    // stayed in the queue, they would show up in the next class compiled.
    EXPECT_EQ(compile("mov $d1 : nop : nop"), nullptr);
    EXPECT_EQ(ptr_tvubcompilestate->nbpending, 0);
    // the next compilation starts clean
    zo_tvub *c = compile("nop");
    ASSERT_NE(c, nullptr) << consoletext();
    EXPECT_EQ(instructions(c), (Lines{"nop", "end 0"}));
}

// An unknown first word is a syntax error and not a line to skip. The nop before it is kept, the
// one after it is never compiled, and end 0 is still appended.
TEST_F(VubcDriver, AWordThatIsNoKeywordStopsTheCompilation)
{
    EXPECT_EQ(open("nop\nfrobnicate 1,2\nnop\n"), 0);
    EXPECT_TRUE(saw("Error: Syntax error")) << consoletext();
    EXPECT_TRUE(saw("Line:2"));
    EXPECT_EQ(instructions(compiling()), (Lines{"nop", "end 0"}));
}

// A null document is refused before a class is created. Finishing afterwards has nothing to close
// and answers null.
TEST_F(VubcDriver, ANullDocumentCompilesNothing)
{
    EXPECT_EQ(zo_vub_precompile(nullptr), 0);
    EXPECT_EQ(ptr_tvubcontainer->compiling, nullptr);
    EXPECT_EQ(zo_vub_finishprecompilation(), nullptr);
    EXPECT_EQ(zo_vub_getnbclass(), 0);
}

// Each case lists the instructions that must survive. Where nesting matters, the movs carry
// different numbers so that the result shows which branch was taken.
TEST_F(VubcDriver, ConditionalBlocksKeepOrSkipLines)
{
    struct Case {
        const char *source;
        Lines kept;
    };
    // In the longest case the inner ifndef NOPE would hold if it were evaluated, but it lies in a
    // skipped block and is only counted. Its elsedef and enddef therefore do not touch the outer
    // block, and only mov $d1,4 behind the outer elsedef is kept.
    const Case cases[] = {
        {"ifdef NOPE\nmov $d1,1\nelsedef\nmov $d1,2\nenddef\nmov $d1,3\n",
         {"mov $d1,2", "mov $d1,3"}},
        {"ifndef NOPE\nmov $d1,1\nelsedef\nmov $d1,2\nenddef\n", {"mov $d1,1"}},
        {"ifdef DEBUG\nmov $d1,1\nenddef\n", {"mov $d1,1"}},
        {"ifndef DEBUG\nmov $d1,1\nenddef\n", {}},
        // inside a skipped block nested blocks are counted, never evaluated
        {"ifdef NOPE\nifndef NOPE\nmov $d1,1\nelsedef\nmov $d1,2\nenddef\nmov $d1,3\n"
         "elsedef\nmov $d1,4\nenddef\n",
         {"mov $d1,4"}},
        {"ifdef DEBUG\nifdef NOPE\nmov $d1,1\nenddef\nmov $d1,2\nenddef\n", {"mov $d1,2"}},
        {"IFDEF nope\nmov $d1,1\nENDDEF\n", {}},
        // a skipped block's nested conditions are not evaluated, whatever their operator
        {"ifdef NOPE\nifdef a,??,b\nenddef\nenddef\nmov $d1,1\n", {"mov $d1,1"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.source);
        // The define is made anew in each round because freeing everything at the end of the round
        // clears what the compiler held.
        define("DEBUG", "1");
        zo_tvub *c = compile(k.source);
        ASSERT_NE(c, nullptr) << consoletext();
        Lines expect = k.kept;
        // The expected lists leave out the end 0 that every finished class carries, so it is added
        // here.
        expect.push_back("end 0");
        EXPECT_EQ(instructions(c), expect);
        zo_vub_freeall();
    }
}

// Equality compares texts without regard to case, while ordering compares integers: 3 is below 10,
// although as text "3" would come after "10". Hexadecimal is understood, so 0x10 is 16 and above
// 15.
TEST_F(VubcDriver, ConditionsCompareTextsAndIntegers)
{
    struct Case {
        const char *condition;
        bool holds;
    };
    // The doubled signs work on bits and hold when the result is not zero: 6 && 1 is 110 and 001,
    // which gives 0, while 6 && 2 gives 2. A leading ! turns the answer round. LEVEL is replaced
    // by its define, 5, before comparing.
    const Case cases[] = {
        {"abc,==,ABC", true}, {"abc,==,abd", false}, {"abc,!=,abd", true}, {"a,<>,A", false},
        {"3,<,10", true},     {"10,<,3", false},     {"3,<=,3", true},     {"0x10,>,15", true},
        {"2,>=,3", false},    {"0,||,0", false},     {"0,||,4", true},     {"0,!|,0", true},
        {"6,&&,1", false},    {"6,&&,2", true},      {"6,!&,1", true},     {"5,^^,5", false},
        {"5,^^,4", true},     {"5,!^,5", true},      {"LEVEL,>,4", true},  {"LEVEL,==,5", true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.condition);
        define("LEVEL", "5");
        zo_tvub *c = compile(std::string("ifdef ") + k.condition + "\nnop\nenddef\n");
        ASSERT_NE(c, nullptr) << consoletext();
        // When the condition holds, the class has the nop and end 0; otherwise it has end 0 alone.
        EXPECT_EQ(c->nbinstruction, k.holds ? 2 : 1);
        zo_vub_freeall();
    }
}

TEST_F(VubcDriver, MalformedConditionalDirectivesAreErrors)
{
    struct Case {
        const char *source;
        const char *message;
        const char *line;
    };
    // A condition needs either a single name or all three parts with a known operator; two parts
    // are refused, and ifndef takes no comparison at all. elsedef and enddef accept no argument
    // and need an open block.
    const Case cases[] = {
        {"ifdef a,=>,b\n", "Error: 'ifdef', invalid argument", "Line:1"},
        {"ifdef a,b\n", "Error: 'ifdef', invalid argument", "Line:1"},
        {"ifdef\n", "Error: 'ifdef', invalid argument", "Line:1"},
        {"ifndef a,==,a\n", "Error: 'ifndef', invalid argument", "Line:1"},
        {"nop\nelsedef\n", "Error: elsedef without ifdef / ifndef", "Line:2"},
        {"ifdef a\nelsedef x\nenddef\n", "Error: 'elsedef', invalid argument", "Line:2"},
        {"enddef\n", "Error: enddef without ifdef / ifndef", "Line:1"},
        {"ifdef a\nenddef x\n", "Error: 'enddef', invalid argument", "Line:2"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.source);
        EXPECT_TRUE(failsWith(k.source, k.message));
        // The line number is the entry right after the message, so there must be two entries
        // before index 1 is read.
        ASSERT_GE(console().size(), 2u);
        EXPECT_EQ(console()[1], k.line);
    }
}

// Between the directives the lines are raw text: colons, semicolons, comment signs and conditional
// words mean nothing there. An inner stringblock is stored like other text but counted, so the
// first endstringblock is stored too and the second one closes msg.
TEST_F(VubcDriver, StringBlocksBecomeByteDataSlotsOfTheirLines)
{
    zo_tvub *c = compile("stringblock msg\n"
                         "hello: world ; no comment // here\n"
                         "say \"hi\" ifdef X\n"
                         "stringblock inner\n"
                         "\tx\n"
                         "endstringblock\n"
                         "endstringblock\n"
                         "nop\n");
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_EQ(c->nbbytelabel, 1);
    EXPECT_STREQ(zo_stringarray_getstring(c->bytelabelname, 0), "msg");
    // The label gives the byte offset of the first line; the other lines follow in the next slots.
    EXPECT_EQ(c->byteoffset[0], 0);
    EXPECT_EQ(slots(c), (Lines{"hello: world ; no comment // here", "say \"hi\" ifdef X",
                               "stringblock inner", "\tx", "endstringblock"}));
    EXPECT_EQ(instructions(c), (Lines{"nop", "end 0"}));
    // Raw mode has to be off again after the outer end, or the nop would have been stored as text.
    EXPECT_EQ(ptr_tvubcompilestate->rawmode, 0);
}

TEST_F(VubcDriver, StringBlockDirectivesOutOfPlaceAreErrors)
{
    EXPECT_TRUE(failsWith("endstringblock\n", "Error: 'endstringblock', used without stringblock"));
    EXPECT_TRUE(failsWith("stringblock\n", "Error: 'stringblock', invalid argument"));
    EXPECT_TRUE(failsWith("stringblock a\nendstringblock b\n",
                          "Error: 'endstringblock', invalid argument"));
    // Drops the messages of the three failures above, so a failure below prints only its own.
    console().clear();
    // a skipped string block is no block
    zo_tvub *c = compile("ifdef NOPE\nstringblock s\nenddef\nnop\n");
    ASSERT_NE(c, nullptr) << consoletext();
    EXPECT_EQ(c->nbbytelabel, 0);
}

TEST_F(VubcDriver, ColonsSplitStatementsButQualifiedNamesDoNot)
{
    // A colon at the start or end of a line leaves an empty statement that compiles to nothing. A
    // double colon belongs to a qualified name, and a colon inside quotes or a comment does not
    // split. After the closed block comment, the next colon splits again.
    zo_tvub *c = compile(":label top:\n"
                         "mov $d1,1: mov $d2,2 :mov $d3,3\n"
                         "goto const::top\n"
                         "conststring t,\"a:b\" : nop\n"
                         "mov $d4,4 ; comment: not a statement\n"
                         "mov $d5,5 /* gone: */ : nop\n");
    ASSERT_NE(c, nullptr) << consoletext();
    EXPECT_EQ(instructions(c), (Lines{"mov $d1,1", "mov $d2,2", "mov $d3,3", "goto top", "nop",
                                      "mov $d4,4", "mov $d5,5", "nop", "end 0"}));
    // The label produces no instruction, so it points at the first mov, instruction 0.
    EXPECT_EQ(labels(c), Lines{"top@0"});
    EXPECT_STREQ((const char *)c->stringdata, "a:b");
}

// The counterpart of the debug test below: in a normal run the class has no listing, so its source
// pointer must be tested before use.
TEST_F(VubcDriver, OnlyADebugRunKeepsTheSourceListing)
{
    zo_tvub *c = compile("nop\nnop: nop\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->source, nullptr);
}

TEST_F(VubcDriver, InDebugModeTheListingHoldsEverySourceLineAndNoGeneratedOne)
{
    // Switched on before compiling, because the listing is filled while the lines are being read.
    zo_sys_setdebugmode(1);
    zo_tvub *c =
        compile("nop\n\tmov $d1,2 : nop // c\n\nstringblock s\n  raw ; text\nendstringblock");
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_NE(c->source, nullptr);
    Lines listing;
    // Row i of the listing is source line i + 1. A row without text is taken as an empty string,
    // so empty lines keep their place.
    for (int32_t i = 0; i < zo_winbox_texteditorgetnbline(c->source); i++) {
        char *text = nullptr;
        zo_winbox_texteditorgetline(c->source, &text, nullptr, nullptr, i);
        listing.push_back(text ? text : "");
    }
    zo_sys_setdebugmode(0);
    // There are six rows for six source lines. The second shows its tab as a space and stops
    // before the colon; the nop split off from it gets no row. The line in the string block keeps
    // its blanks and its semicolon.
    EXPECT_EQ(listing,
              (Lines{"nop", " mov $d1,2 ", "", "stringblock s", "  raw ; text", "endstringblock"}));
}

// Labels of the form label@number count as generated. An unused one is dropped, and of several at
// the same instruction only the first used one stays, with operands renamed to it. Other labels
// are left alone, even when nothing names them, like keep@1.
TEST_F(VubcDriver, TheFinalPassDropsUnusedGeneratedLabelsAndMergesTwins)
{
    zo_tvub *c = compile("label start\n"
                         "label LABEL@5\n"       // generated whatever its case, never named
                         "label label@6\n"       // named below
                         "label label@7\n"       // same instruction as label@6, named: merged
                         "goto const::label@6\n" // instruction 0
                         "goto const::label@7\n"
                         "label label@8\n" // alone at its instruction, named
                         "label keep@1\n"  // not generated
                         "gosub const::label@8\n"
                         "goto const::start\n");
    ASSERT_NE(c, nullptr) << consoletext();
    // label@8 and keep@1 both stand at instruction 2 and both stay, because only generated labels
    // are merged with each other.
    EXPECT_EQ(labels(c), (Lines{"start@0", "label@6@0", "label@8@2", "keep@1@2"}));
    EXPECT_EQ(instructions(c),
              (Lines{"goto label@6", "goto label@6", "gosub label@8", "goto start", "end 0"}));
    // the renamed operand resolves to the surviving label
    EXPECT_EQ(c->instruction[1].operands[0].kind, ZO_VUB_KINDLABEL);
    // The value is the instruction where label@6 stands, 0, and not its place in the label table,
    // which is 1.
    EXPECT_EQ(c->instruction[1].operands[0].ivalue, 0);
}

// Both labels stand at instruction 0, so label@2 is merged into label@1. An operand that names the
// label through its class must follow, keeping the class prefix.
TEST_F(VubcDriver, TheFinalPassRenamesClassQualifiedOperandsToo)
{
    ASSERT_EQ(open("label label@1\nlabel label@2\ngoto const::label@1\ngoto const::label@2\n"), 1);
    zo_tvub *c = compiling();
    std::string qualified = std::string(c->name) + "::label@2";
    // The qualified text is added by hand while the class is still open, and the pass is then run
    // directly. The entry is read back by its index to see the text changed in place.
    int32_t e = zo_stringarray_insertstring(c->operandtext, qualified.c_str());
    zo_vub_optimize(c);
    EXPECT_EQ(std::string(zo_stringarray_getstring(c->operandtext, e)),
              std::string(c->name) + "::label@1");
    EXPECT_EQ(labels(c), Lines{"label@1@0"});
}

// Calls the two functions by name, as a script would, and expects the same results as the direct
// calls, including the 0 and the null for a missing document.
TEST_F(VubcDriver, ScriptsCompileThroughTheTwoBindings)
{
    zo_vub_compilerginstall(nullptr); // no class: into the plug-in registry
    EXPECT_EQ(zotest::callInt("zo_vub_precompile", {(void *)document("mov $d1,1")}), 1);
    zo_tvub *c = (zo_tvub *)zotest::callVoid("zo_vub_finishprecompilation");
    ASSERT_NE(c, nullptr) << consoletext();
    EXPECT_EQ(instructions(c), (Lines{"mov $d1,1", "end 0"}));
    EXPECT_EQ(zotest::callInt("zo_vub_precompile", {nullptr}), 0);
    EXPECT_EQ(zotest::callVoid("zo_vub_finishprecompilation"), nullptr);
}
