// The machine's data stack from the native side: native code pushes the parameters of
// a run before starting it, and scripts push and pop through the same operations.
#include "engine/script/zo_vub.h"

#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vub_exec.h"

static const char vub_stacksource[] = "zo_vub";

// Pushes one entry; a full stack grows by a quarter at once (by one at least, so a
// stack of fewer than four entries grows too) after the warning of debug mode.
static int32_t vub_push(int32_t type, intptr_t value, const char *overflow)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    if (g->nbclass == 0)
        return -1;
    if (g->datastacktop >= g->datastacksize) {
        if (zo_sys_getdebugmode())
            zo_vub_error(overflow, nullptr, 0);
        int32_t capacity = g->datastacksize + g->datastacksize / 4;
        if (capacity <= g->datastacktop)
            capacity = g->datastacktop + 1;
        void *block = zo_mem_reallocdebug(g->datastack, capacity * (int32_t)sizeof(zo_tvubvariable),
                                          vub_stacksource, __LINE__);
        if (!block)
            return -1;
        g->datastack = (zo_tvubvariable *)block;
        g->datastacksize = capacity;
    }
    g->datastack[g->datastacktop].type = type;
    g->datastack[g->datastacktop].value = value;
    g->datastacktop++;
    return 0;
}

int32_t zo_vub_pushint(int32_t value)
{
    return vub_push(ZO_VUB_TYPEINT, zo_vub_intslot(value),
                    "Warning: zo_vub_pushint() stackdata overflow");
}

int32_t zo_vub_pushfloat(float value)
{
    return vub_push(ZO_VUB_TYPEFLOAT, zo_vub_floatslot(value),
                    "Warning: zo_vub_pushfloat() stackdata overflow");
}

int32_t zo_vub_pushvoid(void *value)
{
    return vub_push(ZO_VUB_TYPELONG, (intptr_t)value,
                    "Warning: zo_vub_pushvoid() stackdata overflow");
}

// ---------------------------------------------------------------------------
// Script forms: the value or the target is argument 0.

int32_t zo_gvub_pushint()
{
    int32_t value = 0;
    zo_vub_getargumentint(0, &value);
    return zo_vub_pushint(value);
}

int32_t zo_gvub_pushfloat()
{
    float value = 0.0f;
    zo_vub_getargumentfloat(0, &value);
    return zo_vub_pushfloat(value);
}

int32_t zo_gvub_pushlong()
{
    int32_t value = 0;
    zo_vub_getargumentlong(0, &value);
    return vub_push(ZO_VUB_TYPELONG, (intptr_t)value,
                    "Warning: zo_vub_pushvoid() stackdata overflow");
}

int32_t zo_gvub_pushvoid()
{
    void *value = nullptr;
    zo_vub_getargumentvoid(0, &value);
    return zo_vub_pushvoid(value);
}

// Takes the top entry into *entry: 0, -1 on an empty stack (after the red lines,
// with a zero entry), -2 when no class is loaded.
static int32_t vub_pop(zo_tvubvariable *entry, const char *empty)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    if (g->nbclass == 0)
        return -2;
    entry->type = ZO_VUB_TYPEINT;
    entry->value = 0;
    if (g->datastacktop <= 0 || !g->datastack) {
        zo_vub_error(empty, nullptr, 0);
        return -1;
    }
    *entry = g->datastack[--g->datastacktop];
    return 0;
}

// Pops into argument 0 with the setter of one type; the entry converts by its type.
template <typename T, T (*Convert)(int32_t, intptr_t), int32_t (*Set)(int32_t, T)>
static int32_t vub_popinto(const char *empty)
{
    zo_tvubvariable entry;
    int32_t r = vub_pop(&entry, empty);
    if (r == -2)
        return -1;
    Set(0, Convert(entry.type, entry.value));
    return r;
}

static int32_t vub_popconvertint(int32_t type, intptr_t slot)
{
    return zo_vub_ltoi(zo_vub_typedlong(type, slot));
}

// Integer entries convert as the signed 32-bit integers they hold on the console.
static float vub_popconvertfloat(int32_t type, intptr_t slot)
{
    if (type == ZO_VUB_TYPELONG)
        return (float)zo_vub_ltoi(slot);
    return zo_vub_typedfloat(type, slot);
}

// A pointer entry keeps its whole width.
static void *vub_popconvertvoid(int32_t type, intptr_t slot)
{
    return (void *)zo_vub_typedlong(type, slot);
}

int32_t zo_gvub_popint()
{
    return vub_popinto<int32_t, vub_popconvertint, zo_vub_setargumentint>(
        "Error: zo_vub_popint() stackdata empty");
}

int32_t zo_gvub_popfloat()
{
    return vub_popinto<float, vub_popconvertfloat, zo_vub_setargumentfloat>(
        "Error: zo_vub_popfloat() stackdata empty");
}

int32_t zo_gvub_poplong()
{
    return vub_popinto<int32_t, vub_popconvertint, zo_vub_setargumentlong>(
        "Error: zo_vub_popvoid() stackdata empty");
}

int32_t zo_gvub_popvoid()
{
    return vub_popinto<void *, vub_popconvertvoid, zo_vub_setargumentvoid>(
        "Error: zo_vub_popvoid() stackdata empty");
}
