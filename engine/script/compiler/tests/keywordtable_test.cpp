// The keyword table and the compiler model: entries, ids and their order, the
// runtime's exec handlers, case-blind lookup, the registers, and the pending-line
// stack's order.
#include "engine/script/compiler/tests/compiler_fixture.h"

#include <set>

using namespace vubctest;

class VubcKeywords : public CompilerTest
{
};

TEST(VubcKeywordTable, InstructionsComeFirstWithIdEqualToEntryAndTheRuntimesHandler)
{
    // For instructions the id doubles as the index into this table and into the runtime's
    // instruction table. Inserting or reordering an entry in just one of them breaks the match
    // from that point on.
    for (int32_t i = 0; i < ZO_VUBCOMPILER_NBINSTRUCTION; i++) {
        const zo_tvubkeyword &k = ptr_tvubcompiler[i];
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.id, i);
        ASSERT_NE(k.instruction, nullptr);
        EXPECT_STREQ(k.name, zo_vub_instructiontable[i].name);
        EXPECT_EQ(zo_vub_compilergetexec(i), zo_vub_instructiontable[i].exec);
        EXPECT_NE(k.compile, nullptr);
    }
    // rem is a comment: it has no exec handler
    EXPECT_EQ(zo_vub_compilergetexec(0), nullptr);
    EXPECT_NE(zo_vub_compilergetexec(ZO_VUBID_mov), nullptr);
}

TEST(VubcKeywordTable, DirectivesFollowInTableOrderWithTheirIds)
{
    struct Row {
        int32_t entry;
        const char *name;
        int32_t id;
    };
    // A sample of the directives. The first three ids are out of step with their entries: 78 has
    // 0x50 (80), 79 has 0x4E (78) and 80 has 0x4F (79). From 81 on, the sampled ids equal their
    // entries. A directive's id must therefore not be used as a table index.
    const Row rows[] = {
        {78, "resetlinecounter", 0x50},
        {79, "group", 0x4E},
        {80, "endgroup", 0x4F},
        {81, "declarefunction", 0x51},
        {86, "label", 0x56},
        {90, "labeldata", 0x5A},
        {97, "datastring", 0x61},
        {112, "elsedef", 0x70},
        {116, "if", 0x74},
        {124, "ifequ_then", 0x7C},
        {136, "elseif", 0x88},
        {156, "else", 0x9C},
        {157, "endif", 0x9D},
        {166, "do", 0xA6},
        {170, "classtype", 0xAA},
        {172, "{", 0xAC},
        {173, "}", 0xAD},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(ptr_tvubcompiler[r.entry].name, r.name);
        EXPECT_EQ(ptr_tvubcompiler[r.entry].id, r.id);
        // Directives act only while compiling, so they have neither a runtime instruction nor an
        // exec handler.
        EXPECT_EQ(ptr_tvubcompiler[r.entry].instruction, nullptr);
        EXPECT_EQ(zo_vub_compilergetexec(r.entry), nullptr);
    }
    // every id appears once, from 0x00 to 0xAD
    std::set<int32_t> ids;
    std::set<std::string> names;
    for (const zo_tvubkeyword &k : ptr_tvubcompiler) {
        ids.insert(k.id);
        names.insert(k.name);
        EXPECT_NE(k.compile, nullptr) << k.name;
    }
    // 174 different ids with 0 as the lowest and 0xAD (173) as the highest leave no room for a gap
    // or a duplicate.
    EXPECT_EQ(ids.size(), 174u);
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), 0xAD);
    // Names must differ as well, or a lookup could reach only one of two entries.
    EXPECT_EQ(names.size(), 174u);
}

TEST(VubcKeywordTable, LookupIgnoresCaseAndAnswersTheEntry)
{
    // No compilation is opened in this test, so the lookup has to work without one; the same
    // lookup with a compilation open is tested further down.
    EXPECT_EQ(zo_vub_compilergetkeyword("mov"), ZO_VUBID_mov);
    EXPECT_EQ(zo_vub_compilergetkeyword("MOV"), ZO_VUBID_mov);
    EXPECT_EQ(zo_vub_compilergetkeyword("ResetLineCounter"), 78);
    EXPECT_EQ(zo_vub_compilergetkeyword("}"), 173);
    // The whole word has to match: a known keyword with a letter added is not found.
    EXPECT_EQ(zo_vub_compilergetkeyword("movx"), -1);
    EXPECT_EQ(zo_vub_compilergetkeyword(""), -1);
    EXPECT_EQ(zo_vub_compilergetkeyword(nullptr), -1);
    EXPECT_EQ(zo_vub_compilergetexec(-1), nullptr);
    // 174 is one past the last entry; both ends of the range answer null instead of reading
    // outside the table.
    EXPECT_EQ(zo_vub_compilergetexec(174), nullptr);
}

TEST_F(VubcKeywords, TheCompilationsNameTableIndexesTheKeywordTable)
{
    open();
    ASSERT_NE(ptr_tvubcompilestate->keywordnames, nullptr);
    ASSERT_EQ(zo_stringarray_getnbstring(ptr_tvubcompilestate->keywordnames), 174);
    for (int32_t i = 0; i < ZO_VUBCOMPILER_NBKEYWORD; i++) {
        std::string upper = ptr_tvubcompiler[i].name;
        // The cast matters because toupper is undefined for negative char values. Names such as
        // "{" pass through unchanged.
        for (char &ch : upper)
            ch = (char)toupper((unsigned char)ch);
        EXPECT_EQ(zo_vub_compilergetkeyword(upper.c_str()), i) << upper;
    }
    // The name table belongs to the open compilation: finishing must clear the pointer, not leave
    // it to a table that is gone.
    zo_vub_finishprecompilation();
    EXPECT_EQ(ptr_tvubcompilestate->keywordnames, nullptr);
}

TEST_F(VubcKeywords, KeywordsInCapitalsCompileLikeSmallLetters)
{
    zo_tvub *c = compile("MOV $d1,5\nMov $d2,$d1\n");
    ASSERT_NE(c, nullptr) << consoletext();
    EXPECT_EQ(instructions(c), (std::vector<std::string>{"mov $d1,5", "mov $d2,$d1", "end 0"}));
}

TEST_F(VubcKeywords, RegistersAreMadeOnceInDFAOrderAndReused)
{
    zo_tvub *first = compile("mov $d127,$f127\n");
    ASSERT_NE(first, nullptr) << consoletext();
    zo_tvubcontainer *g = ptr_tvubcontainer;
    // 128 numbers times three register kinds. Register n of kind t sits at 3 * n + t, with d = 0,
    // f = 1 and a = 2, so $d1 is entry 3 and $a127 is 127 * 3 + 2 = 383.
    ASSERT_EQ(g->nbvariable, 384);
    const char *expect[] = {"$d0", "$f0", "$a0", "$d1"};
    for (int32_t i = 0; i < 4; i++) {
        EXPECT_STREQ(zo_stringarray_getstring(g->variablename, i), expect[i]);
        EXPECT_EQ(g->variables[i].type, i % 3);
    }
    EXPECT_STREQ(zo_stringarray_getstring(g->variablename, 383), "$a127");
    g->variables[3].value = 77; // $d1 keeps its value: the table is not made again
    zo_tvub *second = compile("mov $d2,1\n");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(g->nbvariable, 384);
    EXPECT_EQ(g->variables[3].value, 77);
    // The second compilation adds its class beside the first and does not replace it.
    EXPECT_EQ(g->nbclass, 2);
}

TEST_F(VubcKeywords, PendingLinesAreReadLastFirstBeforeTheSource)
{
    zo_ttexteditor *doc = document("nop");
    char line[ZO_STR_SIZE];
    int32_t index = 0;
    zo_vub_compilepushmacroinstruction("first");
    zo_vub_compilepushmacroinstruction("second");
    zo_vub_compilepushmacroinstruction("third");
    std::vector<std::string> read;
    std::vector<int32_t> results;
    int32_t r;
    // The result tells where a line came from: 1 for a pending line, 0 for a line of the source,
    // negative once both are used up.
    while ((r = zo_vub_compilereadvirtualline(doc, line, &index)) >= 0) {
        read.push_back(line);
        results.push_back(r);
    }
    EXPECT_EQ(read, (std::vector<std::string>{"third", "second", "first", "nop"}));
    EXPECT_EQ(results, (std::vector<int32_t>{1, 1, 1, 0}));
    // Only the source line moved the index; the three pending lines left it alone.
    EXPECT_EQ(index, 1);
    zo_winbox_texteditorfree(doc);
}
