// The standard precompiled header the program carries: its bytes unpack to a header
// that loads, scripts compiled through the tools call engine functions and use engine
// records through it, and it declares exactly the functions the engine registers.
#include <cstddef>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/data/zo_str.h"
#include "engine/files/zo_filememory.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/tests/tools_fixture.h"
#include "engine/script/zo_help.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubtools_build.h"
#include "engine/script/zo_vubwrap.h"
#include "engine/winbox/zo_winboxwindow.h"
#include "tests/support/zo_testsupport.h"

extern unsigned char zo_vubtools_ghz[];
extern const int32_t zo_vubtools_ghzsize;

using namespace vubctest;

namespace
{

class StandardHeader : public ToolsTest
{
protected:
    static intptr_t &reg(int32_t n, int32_t cls)
    {
        return ptr_tvubcontainer->variables[3 * n + cls].value;
    }
    static float freg(int32_t n)
    {
        float f;
        std::memcpy(&f, &reg(n, 1), sizeof f);
        return f;
    }
    // The declared functions of the compiler's tables: name -> signature.
    static std::map<std::string, std::string> declared()
    {
        std::map<std::string, std::string> out;
        zo_tvubcompilestate *st = ptr_tvubcompilestate;
        for (int32_t f = 0; f < st->nbfunction; f++)
            out[zo_stringarray_getstring(st->functionnames, f)] = st->functions[f].signature;
        return out;
    }
};

TEST_F(StandardHeader, EmbeddedBytesArePackedHeaderThatLoads)
{
    ASSERT_GT(zo_vubtools_ghzsize, ZO_PACKFILE_HEADER);
    EXPECT_EQ(std::memcmp(zo_vubtools_ghz, "PAKF", 4), 0);
    zo_filememory_directinstall("ghz.pak", zo_vubtools_ghz, zo_vubtools_ghzsize);
    void *bytes = nullptr;
    int32_t size = 0;
    char stored[512] = "";
    zo_packfile_load("ghz.pak", stored, &bytes, &size);
    zo_filememory_uninstall("ghz.pak");
    ASSERT_NE(bytes, nullptr);
    EXPECT_STREQ(stored, "zo_standard.gph");
    ASSERT_GT(size, 8);
    EXPECT_EQ(std::memcmp(bytes, "GPCH", 4), 0);
    zo_filememory_directinstall("std.gph", bytes, size);
    zo_mem_deallocdebug(bytes, __FILE__, __LINE__);
    EXPECT_EQ(zo_vub_loadprecompiledheader("std.gph"), 1);
    zo_filememory_uninstall("std.gph");
    EXPECT_GT(ptr_tvubcompilestate->nbfunction, 100);

    // the tools' own load fills the tables the same way, and leaves no memory file
    zo_vub_finishprecompilation();
    zo_vubtools_loadstandardprecompiledheader();
    EXPECT_EQ(declared().count("zo_str_getsize"), 1u);
    EXPECT_EQ(zo_filememory_findfirst("std.gph"), -1);
}

// A script compiled through the tools calls engine functions by name with their
// declared result kind, and reads engine records through the declared types; built
// without the standard header the same source does not compile.
TEST_F(StandardHeader, CompiledScriptCallsEngineAndReadsRecords)
{
    put("prog.vub", "goto const::main\n"
                    "label main\n"
                    "$f0 = 2.5\n"
                    "$f21 = zo_vub_getvariablefresult()\n"
                    "$d22 = sizeof::zo_thelpcolor\n"
                    "$d23 = $a30.helpcolor_g\n"
                    "$d24 = $a31.bitmap_sizey\n"
                    "$d25 = ZO_BITMAPMODE_ALPHA + ZO_FILE_SEEKEND\n"
                    "callcfunction zo_str_getsize,string::abcde\n"
                    "$d26 = $d0\n"
                    "zo_vubtools_printint(string::sum, 6 * 7)\n"
                    "$f27 = zo_str_dectofloat(string::2.25) + 1.0\n"
                    "end 0\n");
    zo_tvub *c = zo_vubtools_compile("prog.vub");
    ASSERT_NE(c, nullptr) << consoletext();

    zo_thelpcolor color = {1, 2, 3, 4};
    zo_tbitmap *picture = zo_bitmap_create("p", 7, 9, 16);
    ASSERT_NE(picture, nullptr);
    reg(30, 2) = (intptr_t)&color;
    reg(31, 2) = (intptr_t)picture;
    ASSERT_TRUE(runMain(c));
    EXPECT_EQ(freg(21), 2.5f); // read as a float: the function is declared float
    EXPECT_EQ((int32_t)reg(22, 0), (int32_t)sizeof(zo_thelpcolor));
    EXPECT_EQ((int32_t)reg(23, 0), 3);
    EXPECT_EQ((int32_t)reg(24, 0), 9);
    EXPECT_EQ((int32_t)reg(25, 0), ZO_BITMAP_ALPHA + 2);
    EXPECT_EQ((int32_t)reg(26, 0), 5);
    // functions the header declares with parameters are called by name with arguments
    EXPECT_TRUE(saw("sum:42")) << consoletext();
    EXPECT_EQ(freg(27), 3.25f);
    zo_bitmap_free(picture);

    zo_vubtools_setflag(1); // without the standard header
    zo_vubtools_includevub("prog.vub");
    zo_vubtools_compilevub("prog.vux");
    EXPECT_GT(zo_vubtools_getnberrorfound(), 0);
}

// Every record type has the size and member offsets of the engine's C++ record.
TEST_F(StandardHeader, RecordTypesMatchTheEngineLayout)
{
    zo_vubtools_loadstandardprecompiledheader();
    struct Member {
        const char *type;
        const char *member;
        size_t offset;
        size_t size;
        size_t typesize;
    };
#define ROW(rec, field, name)                                                                      \
    {                                                                                              \
#rec, name, offsetof(rec, field), sizeof(rec::field), sizeof(rec)                          \
    }
    static const Member rows[] = {
        ROW(zo_tbitmap, name, "bitmap_name"),
        ROW(zo_tbitmap, parentcallback, "bitmap_parentcallback"),
        ROW(zo_tbitmap, sizex, "bitmap_sizex"),
        ROW(zo_tbitmap, size, "bitmap_size"),
        ROW(zo_tbitmap, palette, "bitmap_palette"), // after padding
        ROW(zo_tbitmap, picture, "bitmap_picture"),
        ROW(zo_thelpcolor, a, "helpcolor_a"),
        ROW(zo_thelpcolor, b, "helpcolor_b"),
        ROW(zo_twbressource, text, "wbressource_text"),
        ROW(zo_twbressource, bitmap, "wbressource_bitmap"),
        ROW(zo_twbressource, shortcut, "wbressource_shortcut"),
        ROW(zo_twbwindow, flag, "wbwindow_flag"),
        ROW(zo_twbwindow, menu, "wbwindow_menu"),
        ROW(zo_twbwindow, ressource, "wbwindow_ressource"),
        ROW(zo_twbwindow, background, "wbwindow_background"),
    };
#undef ROW
    for (const Member &m : rows) {
        SCOPED_TRACE(m.member);
        int32_t t = zo_vub_compilegettype(m.type);
        ASSERT_GE(t, 0);
        EXPECT_EQ((size_t)ptr_tvubcompilestate->types[t].size, m.typesize);
        const zo_tvubcompilemember *found = zo_vub_compilegetmember(m.member);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ((size_t)found->offset, m.offset);
        EXPECT_EQ((size_t)found->size, m.size);
    }
}

// The header declares every function the engine's registrations register, and no
// other, each as a host function whose result kind is the one it is bound with.
TEST_F(StandardHeader, DeclaresExactlyTheRegisteredFunctions)
{
    std::set<std::string> before;
    char name[512];
    zo_tfunction function = nullptr;
    for (int32_t i = 0; i < zo_plugin_callbackgetnbfunction(); i++)
        if (zo_plugin_callbackgetindexedfunction(i, name, &function))
            before.insert(name);
    zo_vubtools_registerplugincallback();
    std::set<std::string> registered;
    for (int32_t i = 0; i < zo_plugin_callbackgetnbfunction(); i++)
        if (zo_plugin_callbackgetindexedfunction(i, name, &function) && !before.count(name))
            registered.insert(name);

    zo_vubtools_loadstandardprecompiledheader();
    std::map<std::string, std::string> functions = declared();
    for (int32_t f = 0; f < ptr_tvubcompilestate->nbfunction; f++)
        EXPECT_EQ(ptr_tvubcompilestate->functions[f].kind, ZO_VUBCOMPILER_DECLAREEXTERNFUNCTION);
    std::set<std::string> names;
    for (const auto &f : functions)
        names.insert(f.first);
    EXPECT_EQ(names, registered);
    zo_vub_finishprecompilation();

    // one call of every declared function, compiled and bound like any script
    std::string source = "label main\n";
    for (const std::string &n : names)
        source += "callcfunction " + n + "\n";
    source += "end 0\n";
    put("all.vub", source);
    zo_tvub *c = zo_vubtools_compile("all.vub");
    ASSERT_NE(c, nullptr) << consoletext();
    static const char *const words[] = {"int", "float", "long", "void"};
    int32_t checked = 0;
    for (int32_t i = 0; i < c->nbinstruction; i++) {
        if (c->instruction[i].id != ZO_VUBID_callcfunction)
            continue;
        std::string callee = opText(c, i, 0);
        int32_t bound = c->instruction[i].operands[0].ivalue;
        ASSERT_TRUE(bound >= 0 && bound <= 3) << callee;
        std::string signature = functions[callee];
        EXPECT_EQ(signature.substr(0, signature.find(',')),
                  std::string("declareexternfunction ") + words[bound])
            << callee;
        checked++;
    }
    EXPECT_EQ(checked, (int32_t)names.size());
}

// Engine functions are called by name with their arguments: a text, several ints and
// an object answered into a register, an object argument, a float, and by-reference
// arguments the engine writes back into the caller's registers.
TEST_F(StandardHeader, ScriptCallsEngineFunctionsWithArguments)
{
    put("args.vub", "goto const::main\n"
                    "label main\n"
                    "$a40 = zo_bitmap_create(string::pic, 7, 9, 16)\n"
                    "zo_bitmap_setrawpixel($a40, 2, 3, 1234)\n"
                    "$d41 = zo_bitmap_getrawpixel($a40, 2, 3)\n"
                    "$d42 = zo_bitmap_getsizey($a40) * 10 + zo_bitmap_getsizex($a40)\n"
                    "$d43 = zo_str_getsize(string::abc) + zo_str_getsize(string::hello)\n"
                    "zo_str_floattodec($a44, 2.5)\n"
                    "$f45 = zo_str_dectofloat(string::0.75) * 2.0\n"
                    "zo_bitmap_pixelconvert16to24(0xF81F, $d46, $d47, $d48)\n"
                    "zo_vubtools_printint(string::product, 6 * 7)\n"
                    "end 0\n");
    zo_tvub *c = zo_vubtools_compile("args.vub");
    ASSERT_NE(c, nullptr) << consoletext();

    char text[512];
    std::memset(text, 'x', sizeof text);
    reg(44, 2) = (intptr_t)text;
    ASSERT_TRUE(runMain(c));
    zo_tbitmap *picture = (zo_tbitmap *)reg(40, 2);
    ASSERT_NE(picture, nullptr);
    EXPECT_STREQ(picture->name, "pic");
    EXPECT_EQ(picture->sizex, 7);
    EXPECT_EQ(picture->sizey, 9);
    EXPECT_EQ(zo_bitmap_getrawpixel(picture, 2, 3), 1234);
    EXPECT_EQ((int32_t)reg(41, 0), 1234);
    EXPECT_EQ((int32_t)reg(42, 0), 97);
    EXPECT_EQ((int32_t)reg(43, 0), 8);
    char expected[512];
    zo_str_floattodec(expected, 2.5f);
    EXPECT_STREQ(text, expected);
    EXPECT_EQ(freg(45), 1.5f);
    int32_t r = -1, g = -1, b = -1;
    zo_bitmap_pixelconvert16to24(0xF81F, &r, &g, &b);
    EXPECT_NE(r, 0); // a colour with red and blue, so the written values differ from 0
    EXPECT_EQ((int32_t)reg(46, 0), r);
    EXPECT_EQ((int32_t)reg(47, 0), g);
    EXPECT_EQ((int32_t)reg(48, 0), b);
    EXPECT_TRUE(saw("product:42")) << consoletext();
    zo_bitmap_free(picture);
}

// A call whose argument count differs from the registered arguments does not compile.
TEST_F(StandardHeader, WrongArgumentCountIsRefused)
{
    static const char *const calls[] = {
        "zo_bitmap_getsizex()",
        "zo_bitmap_getrawpixel($a40, 2)",
        "zo_str_getsize(string::a, string::b)",
    };
    for (const char *call : calls) {
        SCOPED_TRACE(call);
        put("bad.vub", std::string("label main\n") + call + "\nend 0\n");
        EXPECT_EQ(zo_vubtools_compile("bad.vub"), nullptr);
        EXPECT_TRUE(saw("Error: 'autofunction_name', invalid argument")) << consoletext();
        zo_vubtools_uninstall();
    }
}

// Registered argument kinds, by name, as the registrations give them.
static std::map<std::string, std::string> *observedkinds;
static int32_t observednames;

static void observe(const char *name, int32_t, const char *kinds)
{
    observednames++;
    if (kinds && !observedkinds->count(name))
        (*observedkinds)[name] = kinds;
}

// Nearly every registered function declares its parameters, and each declaration has
// the parameters its registered argument kinds give, in order: int, float, or an
// address (long, pointer, text); the script-tag kinds take no argument.
TEST_F(StandardHeader, DeclaredParametersFollowTheRegisteredKinds)
{
    std::map<std::string, std::string> kinds;
    observedkinds = &kinds;
    observednames = 0;
    std::set<std::string> before;
    char name[512];
    zo_tfunction function = nullptr;
    for (int32_t i = 0; i < zo_plugin_callbackgetnbfunction(); i++)
        if (zo_plugin_callbackgetindexedfunction(i, name, &function))
            before.insert(name);
    zo_tvubregobserver previous = zo_vub_setregisterobserver(&observe);
    zo_vubtools_registerplugincallback();
    EXPECT_EQ(zo_vub_setregisterobserver(previous), &observe);
    std::set<std::string> registered;
    for (int32_t i = 0; i < zo_plugin_callbackgetnbfunction(); i++)
        if (zo_plugin_callbackgetindexedfunction(i, name, &function) && !before.count(name))
            registered.insert(name);
    ASSERT_GT(registered.size(), 1000u);
    EXPECT_GE(observednames, (int32_t)registered.size());
    size_t withkinds = 0;
    for (const std::string &n : registered)
        withkinds += kinds.count(n);
    // regressions in the registration tables show here
    EXPECT_GE(withkinds * 100, registered.size() * 99) << withkinds << " of " << registered.size();

    zo_vubtools_loadstandardprecompiledheader();
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    int32_t compared = 0;
    for (int32_t f = 0; f < st->nbfunction; f++) {
        std::string n = zo_stringarray_getstring(st->functionnames, f);
        auto k = kinds.find(n);
        if (k == kinds.end())
            continue;
        SCOPED_TRACE(n + " \"" + k->second + "\"");
        std::vector<int32_t> codes;
        for (char letter : k->second) {
            if (letter == 'N' || letter == 'L')
                continue;
            codes.push_back(std::strchr("iI", letter) ? 1 : std::strchr("fFG", letter) ? 2 : 3);
        }
        ASSERT_EQ(st->functions[f].nbparam, (int32_t)codes.size());
        for (size_t p = 0; p < codes.size(); p++) {
            EXPECT_EQ(st->functions[f].param[2 * p], codes[p]);
            EXPECT_EQ(st->functions[f].param[2 * p + 1], -1);
        }
        compared++;
    }
    EXPECT_EQ(compared, (int32_t)withkinds);
    zo_vub_setregisterobserver(nullptr);
}

} // namespace
