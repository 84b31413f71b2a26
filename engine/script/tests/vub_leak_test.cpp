// The script runtime and compiler with the whole engine up: a compile that fails, by
// any road and for any reason, gives back every block it took; and uninstalling the
// engine leaves no pointer into its memory, so the next start after the memory manager
// was reset compiles and runs again.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/zo_texteditor.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/script/compiler/zo_vubcompiler.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubtools_build.h"
#include "engine/startup/zo_orvandel.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testsupport.h"

namespace
{

const char goodsource[] = "label main\n$d20 = 6 * 7\nend $d20\nlabel other\nend 5\n";

// Sources that do not compile, one per kind of error.
struct BadSource {
    const char *what;
    const char *text;
};
const BadSource badsources[] = {
    {"undeclared function", "function main\n  bogus bogus bogus\nend\n"},
    {"unknown keyword", "label main\nfrobnicate 1,2\nend 0\n"},
    {"undefined argument", "label main\nadd $d0,nowhere\nend 0\n"},
    {"bad declaration", "define\nlabel main\nend 0\n"},
    {"type left open", "type point\ndim x as int\nlabel main\nend 0\n"},
    {"block left open", "label main\nif $d0 == 1\nend 0\n"},
    {"include of a missing file",
     "include \"missing.vub\"\nlabel main\nadd $d0,frommissing\nend 0\n"},
    {"unbalanced expression", "label main\n$d0 = (1 + 2\nend 0\n"},
    {"function left open", "function f(int a)\n$d0 = a\nlabel main\nend 0\n"},
    {"loop statement misplaced", "label main\nnext\nwend\nbreak\nend 0\n"},
    {"loops left open", "label main\nfor $d0 = 1 to 3\nwhile $d1 < 2\ndo\nend 0\n"},
    {"select without end", "label main\nselect $d0\ncase 1\n$d1 = 2\nend 0\n"},
    {"duplicate label", "label main\nlabel main\nend 0\n"},
    {"goto nowhere", "label main\ngoto nowhere\nend 0\n"},
    {"enum and template left open", "enum\ndim a\ntemplate t\nlabel main\nend 0\n"},
    {"conditional misplaced", "enddef\nlabel main\nend 0\n"},
    {"string block misplaced", "endstringblock\nlabel main\nend 0\n"},
    {"bad data", "labeldata d\ndataint 1,2\nlabeldata d\nlabel main\nend 0\n"},
};

class VubEngineTest : public ::testing::Test
{
protected:
    zotest::DriverRun m_run;

    void SetUp() override { ASSERT_EQ(zo_orvandel_install(0), 1); }
    void TearDown() override { zo_orvandel_uninstall(); }

    void put(const char *name, const std::string &text) const
    {
        zotest::writeFile(m_run.platform().userFile(name), text);
    }

    // A first good compile: whatever the engine keeps for good after one (caches,
    // console lines) is taken before the counts start.
    void warmUp()
    {
        put("good.vub", goodsource);
        zo_tvub *script = zo_vubtools_loadvub("good.vub");
        ASSERT_NE(script, nullptr);
        zo_vub_free(script);
        ASSERT_EQ(zo_vub_getnbclass(), 0);
    }
};

// The roads a source takes to the compiler; each answers whether a class came out.
struct Road {
    const char *what;
    bool (*compile)(const char *name);
};

bool throughBuildTools(const char *name, int32_t flag)
{
    zo_vubtools_setflag(flag);
    int32_t before = zo_vubtools_getnberrorfound();
    zo_vubtools_includevub(name);
    zo_vubtools_compilevub("out.vux");
    return zo_vubtools_getnberrorfound() == before;
}

const Road roads[] = {
    {"includevub + compilevub", [](const char *name) { return throughBuildTools(name, 0); }},
    {"includevub + compilevub, no header",
     [](const char *name) { return throughBuildTools(name, 1); }},
    {"loadvub",
     [](const char *name) {
         zo_tvub *script = zo_vubtools_loadvub(name);
         zo_vub_free(script);
         return script != nullptr;
     }},
    {"precompile + finish",
     [](const char *name) {
         zo_vub_precompile(zo_winbox_texteditorloadtxt(name));
         zo_tvub *script = zo_vub_finishprecompilation();
         zo_vub_free(script);
         return script != nullptr;
     }},
};

TEST_F(VubEngineTest, FailedCompilesGiveBackEveryBlock)
{
    warmUp();
    for (const Road &road : roads)
        for (const BadSource &bad : badsources) {
            SCOPED_TRACE(std::string(road.what) + ": " + bad.what);
            put("bad.vub", bad.text);
            int32_t before = zo_lowmem_getnbusedblock();
            EXPECT_FALSE(road.compile("bad.vub"));
            EXPECT_EQ(zo_lowmem_getnbusedblock(), before);
            EXPECT_EQ(ptr_tvubcontainer->variablename, nullptr);
            EXPECT_EQ(ptr_tvubcontainer->compiling, nullptr);
        }
    // a module that is none loads nothing and keeps nothing
    put("bad.vux", std::string("VUBX\x40\0\0\0not a module at all", 27));
    int32_t before = zo_lowmem_getnbusedblock();
    EXPECT_EQ(zo_vubtools_loadvub("bad.vux"), nullptr);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before);
}

// With another class loaded the registers are in use and stay; the failed compile
// still takes nothing more, and the loaded class goes on running.
TEST_F(VubEngineTest, UninstallFreesASourceGatheredButNeverCompiled)
{
    warmUp();
    put("gathered.vub", goodsource);
    int32_t before = zo_lowmem_getnbusedblock();
    zo_vubtools_includevub("gathered.vub");
    ASSERT_GT(zo_lowmem_getnbusedblock(), before);
    zo_vubtools_uninstall();
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before);
    EXPECT_EQ(ptr_tvubtools->source, nullptr);
    EXPECT_EQ(ptr_tvubtools->sourcesize, 0);
    zo_vubtools_install();
}

TEST_F(VubEngineTest, FailedCompileBesideALoadedClassKeepsItsRegisters)
{
    warmUp();
    zo_tvub *loaded = zo_vubtools_loadvub("good.vub");
    ASSERT_NE(loaded, nullptr);
    for (const BadSource &bad : badsources) {
        SCOPED_TRACE(bad.what);
        put("bad.vub", bad.text);
        int32_t before = zo_lowmem_getnbusedblock();
        EXPECT_EQ(zo_vubtools_loadvub("bad.vub"), nullptr);
        EXPECT_EQ(zo_lowmem_getnbusedblock(), before);
        EXPECT_EQ(zo_vub_getnbclass(), 1);
    }
    ASSERT_EQ(zo_vub_execute(loaded, zo_vub_getlabeladress(loaded, "main"), 0, 0.0f, nullptr), 0);
    EXPECT_EQ(zo_vub_getvariabledresult(), 42);
    zo_vub_free(loaded);
}

// One engine life: compile and run, then leave behind what a careless program would
// (a loaded class, an open compilation), and uninstall. The runtime's record and the
// compiler's tables must be empty then, before the memory manager goes.
void engineLife(int32_t round)
{
    SCOPED_TRACE("round " + std::to_string(round));
    zotest::DriverRun run;
    ASSERT_EQ(zo_orvandel_install(0), 1);
    zotest::writeFile(run.platform().userFile("prog.vub"), goodsource);
    zo_tvub *script = zo_vubtools_loadvub("prog.vub");
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(zo_vub_execute(script, zo_vub_getlabeladress(script, "other"), 0, 0.0f, nullptr), 0);
    EXPECT_EQ(zo_vub_getvariabledresult(), 5);
    zo_vub_precompile(zo_winbox_texteditorcreatefrombuffer("define seven,7\n", 15));
    ASSERT_NE(ptr_tvubcontainer->compiling, nullptr);

    zo_orvandel_uninstall();
    const zo_tvubcontainer *g = ptr_tvubcontainer;
    EXPECT_EQ(g->nbclass, 0);
    EXPECT_EQ(g->classes, nullptr);
    EXPECT_EQ(g->links, nullptr);
    EXPECT_EQ(g->variables, nullptr);
    EXPECT_EQ(g->variablename, nullptr);
    EXPECT_EQ(g->callstack, nullptr);
    EXPECT_EQ(g->datastack, nullptr);
    EXPECT_EQ(g->compiling, nullptr);
    EXPECT_EQ(g->constant, nullptr);
    const zo_tvubcompilestate *st = ptr_tvubcompilestate;
    EXPECT_EQ(st->source, nullptr);
    EXPECT_EQ(st->definenames, nullptr);
    EXPECT_EQ(st->keywordnames, nullptr);
    EXPECT_EQ(st->functionnames, nullptr);
}

TEST(VubUninstall, NextStartAfterAMemoryResetCompilesAndRunsAgain)
{
    for (int32_t round = 0; round < 3; round++) {
        engineLife(round);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace
