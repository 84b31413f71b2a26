// Fixture of the virtual machine tests: classes from listings, runs from labels, and
// reads of registers and variables; debug mode and the debugger hook are reset after
// every test.
#pragma once

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/tests/vubclass_fixture.h"
#include "engine/script/zo_vub_internal.h"
#include "engine/script/zo_vubtools.h"

namespace vubtest
{

// The debugger hook's answers and what it saw: the instruction numbers it was
// consulted at, in order.
struct DebugHook {
    std::function<int32_t(int32_t)> answer; // instruction number -> answer
    std::vector<int32_t> seen;
    static DebugHook *&current()
    {
        static DebugHook *hook = nullptr;
        return hook;
    }
    static int32_t call()
    {
        DebugHook *h = current();
        int32_t index = zo_plugin_callbackgetintparameter(1);
        h->seen.push_back(index);
        return h->answer ? h->answer(index) : -2;
    }
};

class VmTest : public VubTest
{
protected:
    void TearDown() override
    {
        zo_sys_setdebugmode(0);
        ptr_tvubcontainer->breakmode = 0;
        ptr_tvubcontainer->pluginargument = 0;
        DebugHook::current() = nullptr;
        // runs that stopped inside a subroutine leave entries behind by design
        ptr_tvubcontainer->callstacktop = 0;
        ptr_tvubcontainer->datastacktop = 0;
        VubTest::TearDown();
    }

    // Fills the debugger's hook slot.
    void hookDebugger(DebugHook *hook)
    {
        DebugHook::current() = hook;
        zo_plugin_callbackinsert("zo_vubtools_debuggercb", (zo_tfunction)&DebugHook::call);
    }

    // Runs the class from a label (or instruction 0 when it is null).
    static int32_t run(zo_tvub *c, const char *label = nullptr, int32_t i = 0, float f = 0.0f,
                       void *p = nullptr)
    {
        int32_t index = label ? zo_vub_getlabeladress(c, label) : 0;
        EXPECT_GE(index, 0) << "no label " << (label ? label : "");
        return zo_vub_execute(c, index, i, f, p);
    }

    static zo_tvubvariable *cell(const char *name)
    {
        int32_t v = variable(name);
        EXPECT_GE(v, 0) << "no variable " << name;
        return v >= 0 ? &ptr_tvubcontainer->variables[v] : nullptr;
    }
    static int32_t vint(const char *name) { return (int32_t)cell(name)->value; }
    static float vfloat(const char *name)
    {
        uint32_t bits = (uint32_t)(uintptr_t)cell(name)->value;
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    static intptr_t vlong(const char *name) { return cell(name)->value; }
    static void setfloat(const char *name, float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        cell(name)->value = (intptr_t)bits;
    }
    static void setlong(const char *name, intptr_t v) { cell(name)->value = v; }

    static int32_t d0() { return vint("$d0"); }
    static float f0() { return vfloat("$f0"); }
    static intptr_t a0() { return vlong("$a0"); }

    static int32_t callTop() { return ptr_tvubcontainer->callstacktop; }
    static int32_t dataTop() { return ptr_tvubcontainer->datastacktop; }
};

} // namespace vubtest
