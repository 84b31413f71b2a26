// Labels, host-function declarations, string constants, word and byte data, string
// slots, resetlinecounter and groups.
#include "engine/script/compiler/tests/compiler_fixture.h"

#include <cstring>

using namespace vubctest;

namespace
{
using Lines = std::vector<std::string>;

// A host function to register; the test compares its address and never calls it.
int32_t seven()
{
    return 7;
}

// The 32-bit value in the first four bytes of word-data cell i.
int32_t cellInt(zo_tvub *c, int32_t i)
{
    // Copying the bytes reads the value whatever the cell's declared type is. Cells are 8 bytes
    // apart, so this is only the first half of one.
    int32_t v;
    std::memcpy(&v, &c->datacell[i], 4);
    return v;
}

} // namespace

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class VubcData : public CompilerTest
{
};

TEST_F(VubcData, NamesAreSharedByLabelsConstantsDataAndEverythingKnown)
{
    struct Case {
        const char *source;
        const char *message;
    };
    // Labels, string constants, word data and byte data share one set of names, compared without
    // case. Keywords, registers, numbers, expressions and declared host functions are refused as
    // well. The message names the directive that came second, since that is the one that finds the
    // name taken.
    const Case cases[] = {
        {"label loop\nlabel loop\n", "Error: 'label', label_name error"},
        {"label LOOP\nlabel loop\n", "Error: 'label', label_name error"},
        {"conststring title,hello\nlabeldata title\n", "Error: 'labeldata', data_name error"},
        {"labeldata v\nlabeldatabyte v\n", "Error: 'labeldatabyte', data_name error"},
        {"labeldatabyte v\nconststring v,x\n", "Error: 'conststring', string_name error"},
        {"label mov\n", "Error: 'label', label_name error"},
        {"label $d5\n", "Error: 'label', label_name error"},
        {"label this\n", "Error: 'label', label_name error"},
        {"label sizeof::int\n", "Error: 'label', label_name error"},
        {"label a+b\n", "Error: 'label', label_name error"},
        {"label 12\n", "Error: 'label', label_name error"},
        {"declareexternfunction int,f,nothing\nlabel f\n", "Error: 'label', label_name error"},
    };
    for (const Case &k : cases)
        EXPECT_TRUE(failsWith(k.source, k.message)) << k.source;
}

TEST_F(VubcData, ALabelMarksTheNextInstructionAndItsLine)
{
    // Labels produce no instruction, so both stand at index 1, the second nop. Their lines stay
    // apart, 2 and 4, with the blank line counted.
    zo_tvub *c = compile("nop\nlabel here\n\nlabel there\nnop\n");
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_EQ(c->nblabel, 2);
    EXPECT_EQ(c->label[0].instruction, 1);
    EXPECT_EQ(c->label[0].line, 2);
    EXPECT_EQ(c->label[1].instruction, 1);
    EXPECT_EQ(c->label[1].line, 4);
    EXPECT_EQ(zo_vub_getlabeladress(c, "there"), 1);
}

TEST_F(VubcData, WordDataCellsHoldTheirValueInTheFirstFourBytes)
{
    zo_tvub *c = compile("labeldata values\n"
                         "dataint 1,2,3\n"
                         "datafloat 0.5\n"
                         "labeldata more\n"
                         "dataint 0x10,0b101,-7,2.9\n"
                         "datalong 0xFFFFFFFF,-2\n"
                         "datavoid 12\n"
                         "dataint\n"
                         "mov $a1,values\n"
                         "mov $a2,more\n");
    ASSERT_NE(c, nullptr) << consoletext();
    // The first label owns cells 0 to 3 and the second cells 4 to 10, eleven in all. The dataint
    // without values is accepted and adds no cell.
    ASSERT_EQ(c->nbdatalabel, 2);
    EXPECT_EQ(c->datalabelcell[0], 0);
    EXPECT_EQ(c->datalabelcell[1], 4);
    ASSERT_EQ(c->nbdatacell, 11);
    // the label addresses the first cell: ints at 0, 8, 16 and a float at 24
    const uint8_t *values = (const uint8_t *)c->instruction[0].operands[1].lvalue;
    // A data label used as an operand becomes the address of its first cell, held in the
    // instruction itself.
    ASSERT_EQ(values, (const uint8_t *)c->datacell);
    int32_t i;
    float f;
    std::memcpy(&i, values + 0, 4);
    EXPECT_EQ(i, 1);
    std::memcpy(&i, values + 8, 4);
    EXPECT_EQ(i, 2);
    std::memcpy(&i, values + 16, 4);
    EXPECT_EQ(i, 3);
    std::memcpy(&f, values + 24, 4);
    EXPECT_EQ(f, 0.5f);
    // Hexadecimal and binary forms are accepted, 2.9 is cut to 2, and 0xFFFFFFFF reads back as -1
    // in 32 bits.
    const int32_t expect[] = {16, 5, -7, 2, -1, -2, 12};
    for (int32_t k = 0; k < 7; k++) {
        EXPECT_EQ(cellInt(c, 4 + k), expect[k]) << k;
        uint32_t high;
        std::memcpy(&high, (const uint8_t *)&c->datacell[4 + k] + 4, 4);
        // The upper half stays zero even for negative values, so a cell read as 64 bits would not
        // give -7 but a large positive number.
        EXPECT_EQ(high, 0u) << k;
    }
    // Four cells of 8 bytes precede the second label, hence 32.
    EXPECT_EQ((const uint8_t *)c->instruction[1].operands[1].lvalue, values + 32);
}

TEST_F(VubcData, ByteDataAndStringSlots)
{
    zo_tvub *c = compile("databyte 1\n"
                         "labeldatabyte msg\n"
                         "datastring hello\n"
                         "datastring string::world\n"
                         "labeldatabyte raw\n"
                         "databyte 300,-1,0x41\n"
                         "mov $a1,msg\n");
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_EQ(c->nbbytelabel, 2);
    // Byte offsets follow from what came before: one byte puts msg at 1, and two string slots of
    // 512 bytes put raw at 1025. Three more bytes bring the block to 1028.
    EXPECT_EQ(c->byteoffset[0], 1);
    EXPECT_EQ(c->byteoffset[1], 1 + 1024);
    ASSERT_EQ(c->bytedatasize, 1 + 1024 + 3);
    EXPECT_EQ(c->bytedata[0], 1);
    EXPECT_STREQ((const char *)c->bytedata + 1, "hello");
    // Each datastring fills a whole slot however short its text, so the second begins at 1 + 512.
    // The string:: prefix is not stored.
    EXPECT_STREQ((const char *)c->bytedata + 1 + 512, "world");
    EXPECT_EQ(c->bytedata[1 + 511], 0);
    // Values are cut to their low byte: 300 - 256 leaves 44, and -1 becomes 0xFF.
    EXPECT_EQ(c->bytedata[1 + 1024], 44);
    EXPECT_EQ(c->bytedata[1 + 1025], 0xFF);
    EXPECT_EQ(c->bytedata[1 + 1026], 0x41);
    EXPECT_EQ((const uint8_t *)c->instruction[0].operands[1].lvalue, c->bytedata + 1);
}

TEST_F(VubcData, StringConstantsFollowEachOtherInTheTextBlock)
{
    zo_tvub *c = compile("conststring greeting,hi\n"
                         "conststring title,\"a, b\"\n"
                         "conststring empty,\"\"\n"
                         "mov $a1,title\n");
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_EQ(c->nbstringentry, 3);
    // Texts are packed with their terminators: "hi" takes 3 bytes, "a, b" takes 5 and the empty
    // one takes 1, giving offsets 0, 3 and 8 and a size of 9. Quotes keep the comma inside the
    // text and are then dropped.
    EXPECT_EQ(c->stringoffset[0], 0);
    EXPECT_EQ(c->stringoffset[1], 3);
    EXPECT_EQ(c->stringoffset[2], 8);
    EXPECT_EQ(c->stringdatasize, 9);
    EXPECT_STREQ((const char *)c->stringdata + 3, "a, b");
    EXPECT_STREQ((const char *)c->instruction[0].operands[1].lvalue, "a, b");
}

TEST_F(VubcData, DirectiveArgumentErrors)
{
    struct Case {
        const char *source;
        const char *message;
    };
    // For the data directives the fault is a comma before the first value, with or without a blank
    // after the keyword. No values at all would not do here, since a bare dataint compiles.
    const Case cases[] = {
        {"label\n", "Error: 'label', invalid argument"},
        {"label a,b\n", "Error: 'label', invalid argument"},
        {"conststring a\n", "Error: 'conststring', invalid argument"},
        {"labeldata\n", "Error: 'labeldata', invalid argument"},
        {"labeldatabyte a,b\n", "Error: 'labeldatabyte', invalid argument"},
        {"dataint ,1\n", "Error: 'dataint', invalid argument"},
        {"datafloat,1\n", "Error: 'datafloat', invalid argument"},
        {"datalong ,1\n", "Error: 'datalong', invalid argument"},
        {"datavoid ,1\n", "Error: 'datavoid', invalid argument"},
        {"databyte ,1\n", "Error: 'databyte', invalid argument"},
        {"datastring a,b\n", "Error: 'datastring', invalid argument"},
        {"resetlinecounter\n", "Error: 'resetlinecounter', invalid argument"},
        {"group\n", "Error: 'group', invalid argument"},
        {"group a\nendgroup a\n", "Error: 'endgroup', invalid argument"},
        {"endgroup\n", "Error: 'endgroup', without 'group'"},
    };
    for (const Case &k : cases)
        EXPECT_TRUE(failsWith(k.source, k.message)) << k.source;
}

TEST_F(VubcData, AFailedDataLineKeepsWhatItAppended)
{
    // Values are appended although the line is refused, so a data directive that fails doesn't
    // roll the cell table back. The compilation is left open so the cells can still be counted;
    // the fixture ends it afterwards.
    EXPECT_EQ(open("dataint ,5,6\n"), 0);
    EXPECT_EQ(compiling()->nbdatacell, 2);
}

TEST_F(VubcData, StringBlockKeywordsThatEscapedTheDriverAreInternalErrors)
{
    // The handlers are called directly because the driver deals with string blocks before a line
    // would reach them. The numbers 3 and 4 are made-up source lines that must appear in the
    // messages.
    ASSERT_EQ(open(), 1);
    char line[ZO_STR_SIZE] = "stringblock x";
    EXPECT_EQ(zo_vub_compilestringblock(compiling(), line, 3), 0);
    char end[ZO_STR_SIZE] = "endstringblock";
    EXPECT_EQ(zo_vub_compileendstringblock(compiling(), end, 4), 0);
    EXPECT_EQ(console(),
              (Lines{"Error: 'stringblock', internal error", "Line:3", "stringblock x",
                     "Error: 'endstringblock', internal error", "Line:4", "endstringblock"}));
}

TEST_F(VubcData, ResetLineCounterRenumbersTheFollowingSourceLines)
{
    // The directive gives its own line the number 100, so the faulty mov after it is reported at
    // 101 and not at 3.
    EXPECT_EQ(compile("nop\nresetlinecounter 100\nmov $d1\n"), nullptr);
    EXPECT_EQ(console(), (Lines{"Error: 'mov', invalid argument", "Line:101", "mov $d1"}));
    ASSERT_EQ(open("resetlinecounter 0x10\nnop\n"), 1);
    zo_tvub *c = compiling();
    EXPECT_EQ(c->instruction[0].line, 17);
    EXPECT_EQ(c->instruction[0].sourceline, 2); // the total count is never reset
}

TEST_F(VubcData, GroupsNestAndEveryEndNeedsAGroup)
{
    // Depth goes up to 2 and back to 0, which is accepted. In the second source the fifth line
    // closes a group when the depth is already 0.
    zo_tvub *c = compile("group a\ngroup b\nendgroup\nendgroup\nnop\n");
    ASSERT_NE(c, nullptr) << consoletext();
    EXPECT_EQ(compile("group a\ngroup b\nendgroup\nendgroup\nendgroup\n"), nullptr);
    EXPECT_EQ(console(), (Lines{"Error: 'endgroup', without 'group'", "Line:5", "endgroup"}));
}

TEST_F(VubcData, ExternDeclarationsRecordKindSignatureAndParameters)
{
    ASSERT_EQ(open("declareexternfunction int,draw,int,x,const::int,y,float,z,pint,p,void,q\n"
                   "declarevubexternfunction nothing,tick,nothing\n"
                   "declareexternfunction void,make\n"),
              1)
        << consoletext();
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    // Declarations fill the compile state's function table in source order, so the indices below
    // follow the source.
    ASSERT_EQ(st->nbfunction, 3);
    EXPECT_STREQ(zo_stringarray_getstring(st->functionnames, 0), "draw");
    const zo_tvubcompilefunction &draw = st->functions[0];
    EXPECT_EQ(draw.kind, ZO_VUBCOMPILER_DECLAREEXTERNFUNCTION);
    EXPECT_STREQ(draw.signature,
                 "declareexternfunction int,draw,int,x,const::int,y,float,z,pint,p,void,q");
    // Parameters are stored as pairs: the kind at 2 * k and a type index at 2 * k + 1, which is -1
    // unless the parameter has a declared type. Kinds are 1 for int, with or without const::, 2
    // for float and 3 for addresses, so pint and void both give 3.
    ASSERT_EQ(draw.nbparam, 5);
    const int32_t codes[] = {1, 1, 2, 3, 3};
    for (int32_t k = 0; k < 5; k++) {
        EXPECT_EQ(draw.param[2 * k], codes[k]) << k;
        EXPECT_EQ(draw.param[2 * k + 1], -1) << k;
    }
    EXPECT_EQ(st->functions[1].kind, ZO_VUBCOMPILER_DECLAREVUBEXTERNFUNCTION);
    // Writing nothing as the parameter list and leaving the list out both mean no parameters.
    EXPECT_EQ(st->functions[1].nbparam, 0);
    EXPECT_EQ(st->functions[2].nbparam, 0);
    // a declared type as parameter: code 3 and the type's index
    int32_t t = declareType("vec", 8);
    char line[ZO_STR_SIZE] = "declareexternfunction vec,move,vec,v";
    // The source has already been read, so the directive's handler is called directly, now that
    // the type exists. The new entry is then read through the state again, because a reference
    // taken earlier might not survive the table growing.
    ASSERT_EQ(zo_vub_compiledeclareexternfunction(compiling(), line, 4), 1) << consoletext();
    EXPECT_EQ(st->functions[3].param[0], 3);
    EXPECT_EQ(st->functions[3].param[1], t);
}

TEST_F(VubcData, ExternDeclarationErrors)
{
    struct Case {
        const char *source;
        Lines messages;
    };
    // The word nothing is valid as the whole parameter list but not among other parameters; the
    // last row does that and gets two messages for one line.
    const Case cases[] = {
        {"declareexternfunction int\n", {"Error: 'declareexternfunction', invalid argument"}},
        {"declareexternfunction int,mov\n",
         {"Error: 'declareexternfunction', function_name error"}},
        {"declareexternfunction int,f\ndeclarevubexternfunction int,f\n",
         {"Error: 'declarevubexternfunction', function_name error"}},
        {"declareexternfunction bogus,f\n",
         {"Error: 'declareexternfunction', invalid returntype error"}},
        {"declareexternfunction int,f,int\n",
         {"Error: 'declareexternfunction', param name not present error"}},
        {"declarevubexternfunction int,f,bogus,a\n",
         {"Error: 'declarevubexternfunction', param type not valid."}},
        {"declareexternfunction int,f,int,a,nothing,b\n",
         {"Error: 'declareexternfunction', param typeerror",
          "Error: 'declareexternfunction', param type not valid."}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.source);
        console().clear();
        EXPECT_EQ(compile(k.source), nullptr);
        Lines messages;
        // An error also prints its line number and source text; keeping only the lines that start
        // with "Error: " lets a row list just the messages, in order.
        for (const std::string &l : console())
            if (l.rfind("Error: ", 0) == 0)
                messages.push_back(l);
        EXPECT_EQ(messages, k.messages);
    }
}

TEST_F(VubcData, AHostCallIsBoundWhenItsFunctionIsRegistered)
{
    zo_tvub *c = compile("declareexternfunction int,zo_test_seven,nothing\n"
                         "callcfunction zo_test_seven\n"
                         "callcfunction zo_test_seven,$d1\n");
    ASSERT_NE(c, nullptr) << consoletext();
    // The calls are compiled before the function's address is known, and registering it fills them
    // in. The declaration makes no instruction, so the two calls are at 0 and 1, and both must be
    // bound, whether or not they carry a further operand.
    EXPECT_EQ(zo_vub_registerintfunction(c, "zo_test_seven", &seven), 0);
    for (int32_t i = 0; i < 2; i++)
        EXPECT_EQ(c->instruction[i].operands[0].lvalue, (intptr_t)&seven) << i;
    // This name was never declared in the class, so registering it answers -1.
    EXPECT_EQ(zo_vub_registerintfunction(c, "zo_test_other", &seven), -1);
}
