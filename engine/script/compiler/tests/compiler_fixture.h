// Fixture of the compiler tests: the driver on fresh folders, the script runtime
// installed, console lines captured, sources compiled from text, and at the end any
// open compilation ended, every class released and a check that no block was leaked.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_vubline.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/script/compiler/zo_vubcompiler.h"
#include "engine/script/tests/script_fixture.h"
#include "engine/script/zo_vub.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"

namespace vubctest
{

inline std::vector<std::string> &console()
{
    return zotest::consoleLines();
}

inline std::string consoletext()
{
    return zotest::consoleText();
}

// A program of nbfunction small functions (declared first, called last), each 25 lines
// of nested conditions and loops whose generated end labels meet on one instruction,
// so the final pass merges many labels; it ends with the sum of the calls' answers.
inline std::string functionsSource(int32_t nbfunction)
{
    std::string s = "rem small functions\n";
    for (int32_t k = 0; k < nbfunction; k++)
        s += "declarefunction int,fn" + std::to_string(k) + ",int,a,int,b\n";
    s += "dim g,int\ndim i,int\ngoto const::start\n";
    for (int32_t k = 0; k < nbfunction; k++)
        s += "function fn" + std::to_string(k) +
             ",a,b\n"
             "dim t,int\n"
             "dim u,int\n"
             "t = b * " +
             std::to_string(k % 7 + 1) +
             " + a\n"
             "u = 0\n"
             "if(t,<,10)\n"
             "if(a,>,b)\n"
             "t = t + 1\n"
             "else\n"
             "t = t - 1\n"
             "endif\n"
             "elseif(t,==,10)\n"
             "t = 0\n"
             "endif\n"
             "for(i,0,<,3,1)\n"
             "if(u,>,100)\n"
             "u = 0\n"
             "endif\n"
             "next\n"
             "while(u,<,5)\n"
             "u += 1\n"
             "wend\n"
             "t = t + u\n"
             "return t\n"
             "endfunction\n";
    s += "label start\ng = 0\n";
    for (int32_t k = 0; k < nbfunction; k++)
        s += "g = g + fn" + std::to_string(k) + "(" + std::to_string(k % 13) + ", " +
             std::to_string(k % 5) + ")\n";
    return s + "end g\n";
}

// Its answer, worked out here.
inline int32_t functionsAnswer(int32_t nbfunction)
{
    int32_t g = 0;
    for (int32_t k = 0; k < nbfunction; k++) {
        int32_t a = k % 13, b = k % 5;
        int32_t t = a + b * (k % 7 + 1), u = 0;
        if (t < 10)
            t += a > b ? 1 : -1;
        else if (t == 10)
            t = 0;
        while (u < 5)
            u++;
        g += t + u;
    }
    return g;
}

class CompilerTest : public vubshared::ScriptFixture
{
protected:
    void TearDown() override
    {
        ptr_tvubthread->runclass = nullptr;
        zo_vub_finishprecompilation(); // ends an open compilation, frees the compiler's tables
        vubshared::ScriptFixture::TearDown();
        EXPECT_EQ(ptr_tvubcompilestate->nbpending, 0);
    }

    static zo_ttexteditor *document(const std::string &source)
    {
        return zo_winbox_texteditorcreatefrombuffer(source.c_str(), (int32_t)source.size());
    }

    // Compiles the source text; the class, or null after an error.
    static zo_tvub *compile(const std::string &source)
    {
        zo_vub_precompile(document(source));
        return zo_vub_finishprecompilation();
    }

    // Opens a compilation of the source and leaves it open (the class under
    // construction is ptr_tvubcontainer->compiling); answers the driver's result.
    static int32_t open(const std::string &source = "")
    {
        return zo_vub_precompile(document(source));
    }

    static zo_tvub *compiling() { return ptr_tvubcontainer->compiling; }

    // Compiles a source that must fail: success when no class came of it and the first
    // console line it printed is the one expected.
    static ::testing::AssertionResult failsWith(const std::string &source, const std::string &first)
    {
        console().clear();
        zo_tvub *c = compile(source);
        if (c)
            return ::testing::AssertionFailure() << "the source compiled";
        if (console().empty())
            return ::testing::AssertionFailure() << "nothing was reported";
        if (console()[0] != first)
            return ::testing::AssertionFailure()
                   << "first line \"" << console()[0] << "\", expected \"" << first << "\"";
        return ::testing::AssertionSuccess();
    }

    // Instruction i as "keyword op,op" from the keyword table and the operand texts.
    static std::string instruction(zo_tvub *c, int32_t i)
    {
        const zo_tvubinstruction &ins = c->instruction[i];
        std::string s = ptr_tvubcompiler[ins.id].name;
        for (int32_t k = 0; k < ins.nboperand; k++) {
            s += k == 0 ? " " : ",";
            const char *t = opText(c, i, k);
            s += t ? t : "";
        }
        return s;
    }

    static std::vector<std::string> instructions(zo_tvub *c)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; c && i < c->nbinstruction; i++)
            out.push_back(instruction(c, i));
        return out;
    }

    static std::vector<std::string> labels(zo_tvub *c)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < c->nblabel; i++)
            out.push_back(std::string(zo_stringarray_getstring(c->labelname, i)) + "@" +
                          std::to_string(c->label[i].instruction));
        return out;
    }

    // Declarations as their directives make them, written straight into the tables.
    static zo_tstringarray *table(zo_tstringarray **t)
    {
        if (!*t)
            *t = zo_stringarray_new();
        return *t;
    }

    static void define(const char *name, const char *value)
    {
        zo_tvubcompilestate *st = ptr_tvubcompilestate;
        zo_stringarray_insertstring(table(&st->definenames), name);
        char *cell = (char *)zo_array_insertcelldebug(&st->nbdefinevalue, (void **)&st->definevalue,
                                                      ZO_VUB_NAMESIZE, st->nbdefinevalue, __FILE__,
                                                      __LINE__);
        zo_str_copy(cell, value);
    }

    // A type with its "sizeof::" name; answers its index.
    static int32_t declareType(const char *name, int32_t size)
    {
        zo_tvubcompilestate *st = ptr_tvubcompilestate;
        zo_tvubcompiletype *t = (zo_tvubcompiletype *)zo_array_insertcelldebug(
            &st->nbtype, (void **)&st->types, (int32_t)sizeof(zo_tvubcompiletype), st->nbtype,
            __FILE__, __LINE__);
        t->size = size;
        zo_stringarray_insertstring(table(&st->typenames), name);
        zo_stringarray_insertstring(table(&st->sizeofnames),
                                    (std::string("sizeof::") + name).c_str());
        return st->nbtype - 1;
    }

    static void declareMember(int32_t type, const char *name, int32_t code, int32_t size,
                              int32_t offset)
    {
        zo_tvubcompilestate *st = ptr_tvubcompilestate;
        zo_tvubcompiletype *t = &st->types[type];
        int32_t e = zo_stringarray_insertstring(table(&st->membernames), name);
        zo_stringarray_setuservalue(st->membernames, e, type);
        zo_stringarray_setuserid(st->membernames, e, t->nbmember);
        zo_tvubcompilemember *m = (zo_tvubcompilemember *)zo_array_insertcelldebug(
            &t->nbmember, (void **)&t->member, (int32_t)sizeof(zo_tvubcompilemember), t->nbmember,
            __FILE__, __LINE__);
        m->name = e;
        m->type = code;
        m->size = size;
        m->offset = offset;
    }

    static void declareLocal(const char *name, const char *reg, const char *type)
    {
        zo_tvubcompilestate *st = ptr_tvubcompilestate;
        zo_tvubcompilelocal *l = (zo_tvubcompilelocal *)zo_array_insertcelldebug(
            &st->nblocal, (void **)&st->locals, (int32_t)sizeof(zo_tvubcompilelocal), st->nblocal,
            __FILE__, __LINE__);
        zo_str_copy(l->name, name);
        zo_str_copy(l->reg, reg);
        zo_str_copy(l->type, type);
    }

    static void declareConstant(const char *name, int32_t kind)
    {
        int32_t e = zo_stringarray_insertstring(table(&ptr_tvubcontainer->constant), name);
        zo_stringarray_setuservalue(ptr_tvubcontainer->constant, e, kind);
    }

    // Pops every pending line, the last pushed first.
    static std::vector<std::string> drainPending()
    {
        std::vector<std::string> out;
        char line[ZO_STR_SIZE];
        int32_t index = 0;
        while (ptr_tvubcompilestate->nbpending > 0 &&
               zo_vub_compilereadvirtualline(nullptr, line, &index) == 1)
            out.push_back(line);
        return out;
    }
};

} // namespace vubctest
