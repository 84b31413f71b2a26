// Running script wrappers from the callback registry in tests.
#include "tests/support/zo_testscript.h"

#include <gtest/gtest.h>

#include "engine/kernel/zo_plugin.h"
#include "engine/script/zo_vubtools.h"

namespace zotest
{

// Runs a registered callback by name and reads back what it left. The three call helpers share
// prepare, which fills the numbered parameter slots in argument order and looks the entry up, and
// differ only in the run operation for their return kind. The slots belong to the callback
// registry and not to a call, so results are read from them before the next call fills them again.
static zo_tplugincallback *prepare(const char *name, std::initializer_list<SlotArg> args)
{
    uint32_t slot = 0;
    for (const SlotArg &a : args) {
        if (a.kind == 'i')
            zo_plugin_callbacksetintparameter(slot, a.i);
        else if (a.kind == 'f')
            zo_plugin_callbacksetfloatparameter(slot, a.f);
        else
            zo_plugin_callbacksetvoidparameter(slot, a.p);
        slot++;
    }
    zo_tplugincallback *entry = zo_plugin_callbackgetnamedfunction(name);
    EXPECT_NE(entry, nullptr) << name << " is not registered";
    return entry;
}

int32_t callInt(const char *name, std::initializer_list<SlotArg> args)
{
    return zo_plugin_callbackrunintfunction(prepare(name, args));
}

float callFloat(const char *name, std::initializer_list<SlotArg> args)
{
    return zo_plugin_callbackrunfloatfunction(prepare(name, args));
}

void *callVoid(const char *name, std::initializer_list<SlotArg> args)
{
    return zo_plugin_callbackrunvoidfunction(prepare(name, args));
}

int32_t slotInt(int32_t slot)
{
    return zo_plugin_callbackgetintparameter((uint32_t)slot);
}
float slotFloat(int32_t slot)
{
    return zo_plugin_callbackgetfloatparameter((uint32_t)slot);
}
void *slotVoid(int32_t slot)
{
    return zo_plugin_callbackgetvoidparameter((uint32_t)slot);
}

int32_t errorCount()
{
    return zo_vubtools_geterrorcount();
}

int32_t namesRegisteredBy(void (*ginstall)(zo_tvub *))
{
    // Emptied on both sides of the count: first so that only this module's names are counted, then
    // so that none stay for a later test.
    zo_plugin_callbackfree();
    ginstall(nullptr);
    int32_t n = zo_plugin_callbackgetnbfunction();
    zo_plugin_callbackfree();
    return n;
}

} // namespace zotest
