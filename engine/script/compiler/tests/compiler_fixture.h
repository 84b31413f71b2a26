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
