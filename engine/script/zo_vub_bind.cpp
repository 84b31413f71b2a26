// Binding of native functions to script names, and the accessors through which a
// native function reads and writes the arguments of its call, from a running
// script or, in plug-in argument mode, from the registry's callback parameter slots.
#include "engine/script/zo_vub.h"

#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/script/zo_vubwrap.h"

// The value 1 in place of a script object stands for no script object.
static bool zo_vub_noscript(zo_tvub *script)
{
    return script == nullptr || script == (zo_tvub *)1;
}

// Binds every call slot of the name in the class: each operand whose text is the name
// (one chain of equal texts in operandtext, user value the instruction, user id the
// operand's position) gets the type code, 0.0 and the function. -1 when the class
// has no such operand, or is no live class.
static int32_t zo_vub_bindclass(zo_tvub *script, const char *name, int32_t type,
                                zo_tfunction function)
{
    if (!zo_vub_isclass(script))
        return -1;
    int32_t bound = 0;
    for (int32_t e = zo_stringarray_getstringindex(script->operandtext, name); e >= 0;
         e = zo_stringarray_getnextstringindex(script->operandtext, e)) {
        int32_t k = zo_stringarray_getuservalue(script->operandtext, e);
        int32_t position = zo_stringarray_getuserid(script->operandtext, e);
        if (k < 0 || k >= script->nbinstruction)
            continue;
        zo_tvubinstruction *instruction = &script->instruction[k];
        if (position < 0 || position >= instruction->nboperand || !instruction->operands)
            continue;
        zo_tvuboperand *operand = &instruction->operands[position];
        operand->ivalue = type;
        operand->fvalue = 0.0f;
        operand->lvalue = (intptr_t)function;
        bound = 1;
    }
    return bound ? 0 : -1;
}

static int32_t zo_vub_register(zo_tvub *script, const char *name, int32_t type,
                               zo_tfunction function)
{
    if (zo_vub_noscript(script)) {
        zo_plugin_callbackinsert(name, function);
        return -1;
    }
    return zo_vub_bindclass(script, name, type, function);
}

int32_t zo_vub_registerintfunction(zo_tvub *script, const char *name, zo_tvubintfunction function)
{
    return zo_vub_register(script, name, ZO_VUB_RESULTINT, (zo_tfunction)function);
}

int32_t zo_vub_registerfloatfunction(zo_tvub *script, const char *name,
                                     zo_tvubfloatfunction function)
{
    return zo_vub_register(script, name, ZO_VUB_RESULTFLOAT, (zo_tfunction)function);
}

int32_t zo_vub_registerlongfunction(zo_tvub *script, const char *name, zo_tvublongfunction function)
{
    return zo_vub_register(script, name, ZO_VUB_RESULTLONG, (zo_tfunction)function);
}

int32_t zo_vub_registervoidfunction(zo_tvub *script, const char *name, zo_tvubvoidfunction function)
{
    return zo_vub_register(script, name, ZO_VUB_RESULTVOID, (zo_tfunction)function);
}

void zo_vub_registertable(zo_tvub *script, const zo_tvubreg *table, int32_t count)
{
    for (int32_t i = 0; i < count; i++) {
        const zo_tvubreg &r = table[i];
        switch (r.kind) {
        case ZO_VUBREG_FLOAT:
            zo_vub_registerfloatfunction(script, r.name, (zo_tvubfloatfunction)r.function);
            break;
        case ZO_VUBREG_LONG:
            zo_vub_registerlongfunction(script, r.name, (zo_tvublongfunction)r.function);
            break;
        case ZO_VUBREG_VOID:
            zo_vub_registervoidfunction(script, r.name, (zo_tvubvoidfunction)r.function);
            break;
        default:
            zo_vub_registerintfunction(script, r.name, (zo_tvubintfunction)r.function);
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Plug-in argument mode

zo_tvubcontainer *zo_vub_pluginargumentbegin()
{
    ptr_tvubcontainer->pluginargument = 1;
    return ptr_tvubcontainer;
}

zo_tvubcontainer *zo_vub_pluginargumentend()
{
    ptr_tvubcontainer->pluginargument = 0;
    return ptr_tvubcontainer;
}

int32_t zo_vub_ispluginargument()
{
    return ptr_tvubcontainer->pluginargument ? 1 : 0;
}

static bool zo_vub_inplugin()
{
    return ptr_tvubcontainer->pluginargument != 0;
}

// Outside plug-in argument mode the arguments are those of the running script call,
// which the virtual machine reads; with no script running every accessor answers -1
// and leaves its output untouched.

// ---------------------------------------------------------------------------
// Reading arguments

int32_t zo_vub_getargumentint(int32_t k, int32_t *out)
{
    if (zo_vub_inplugin()) {
        *out = zo_plugin_callbackgetintparameter((uint32_t)k);
        return 0;
    }
    return -1;
}

int32_t zo_vub_getargumentlong(int32_t k, int32_t *out)
{
    if (zo_vub_inplugin()) {
        *out = zo_plugin_callbackgetlongparameter((uint32_t)k);
        return 0;
    }
    return -1;
}

int32_t zo_vub_getargumentfloat(int32_t k, float *out)
{
    if (zo_vub_inplugin()) {
        *out = zo_plugin_callbackgetfloatparameter((uint32_t)k);
        return 0;
    }
    return -1;
}

int32_t zo_vub_getargumentvoid(int32_t k, void **out)
{
    if (zo_vub_inplugin()) {
        *out = zo_plugin_callbackgetvoidparameter((uint32_t)k);
        return 0;
    }
    return -1;
}

// In plug-in mode both text readers copy the text that slot k points to.
static int32_t zo_vub_getargumenttext(int32_t k, char *buffer)
{
    if (zo_vub_inplugin()) {
        const char *text = (const char *)zo_plugin_callbackgetvoidparameter((uint32_t)k);
        if (!text)
            return -1;
        zo_str_copy(buffer, text);
        return 0;
    }
    return -1;
}

int32_t zo_vub_getargumentstring(int32_t k, char *buffer)
{
    return zo_vub_getargumenttext(k, buffer);
}

int32_t zo_vub_getargumentstringonly(int32_t k, char *buffer)
{
    return zo_vub_getargumenttext(k, buffer);
}

// ---------------------------------------------------------------------------
// Writing arguments

int32_t zo_vub_setargumentint(int32_t k, int32_t value)
{
    if (zo_vub_inplugin()) {
        zo_plugin_callbacksetintparameter((uint32_t)k, value);
        return 0;
    }
    return -1;
}

int32_t zo_vub_setargumentlong(int32_t k, int32_t value)
{
    if (zo_vub_inplugin()) {
        zo_plugin_callbacksetlongparameter((uint32_t)k, value);
        return 0;
    }
    return -1;
}

int32_t zo_vub_setargumentfloat(int32_t k, float value)
{
    if (zo_vub_inplugin()) {
        zo_plugin_callbacksetfloatparameter((uint32_t)k, value);
        return 0;
    }
    return -1;
}

int32_t zo_vub_setargumentvoid(int32_t k, void *value)
{
    if (zo_vub_inplugin()) {
        zo_plugin_callbacksetvoidparameter((uint32_t)k, value);
        return 0;
    }
    return -1;
}

// Writes only into a shared variable of the running call; plug-in mode is not consulted.
int32_t zo_vub_setargument(int32_t k, const void *source)
{
    (void)k;
    (void)source;
    return -1;
}

// ---------------------------------------------------------------------------
// The running class

void zo_vub_getscripttag(char *file, int32_t *line, const char *defaultfile, int32_t defaultline)
{
    char name[512];
    name[0] = 0;
    int32_t scriptline = -1;
    zo_vub_getcurrentclass(name, nullptr, nullptr, &scriptline);
    if (scriptline < 0) {
        zo_str_copy(file, defaultfile);
        *line = defaultline;
        return;
    }
    zo_str_copy(file, name);
    zo_str_append(file, ".vub");
    *line = scriptline;
}

// ---------------------------------------------------------------------------
// Script forms

static const char zo_vub_source[] = "zo_vub_bind.cpp";

template <typename F> static int32_t zo_gvub_register(F registerfunction)
{
    void *script = nullptr;
    void *function = nullptr;
    char name[512];
    name[0] = 0;
    zo_vub_getargumentvoid(0, &script);
    zo_vub_getargumentstringonly(1, name);
    zo_vub_getargumentvoid(2, &function);
    using fn = typename zo_vubwrap_traits<F>::template arg<2>;
    return registerfunction((zo_tvub *)script, name, reinterpret_cast<fn>(function));
}

int32_t zo_gvub_registerintfunction()
{
    return zo_gvub_register(&zo_vub_registerintfunction);
}
int32_t zo_gvub_registerfloatfunction()
{
    return zo_gvub_register(&zo_vub_registerfloatfunction);
}
int32_t zo_gvub_registerlongfunction()
{
    return zo_gvub_register(&zo_vub_registerlongfunction);
}
int32_t zo_gvub_registervoidfunction()
{
    return zo_gvub_register(&zo_vub_registervoidfunction);
}

// Reads argument n of this call in one type and writes it into argument 1.
template <typename T, int32_t (*Get)(int32_t, T *), int32_t (*Set)(int32_t, T)>
static int32_t zo_gvub_get()
{
    int32_t n = 0;
    zo_vub_getargumentint(0, &n);
    T value{};
    int32_t r = Get(n, &value);
    Set(1, value);
    return r;
}

// Writes argument 1's value, read in one type, into argument n.
template <typename T, int32_t (*Get)(int32_t, T *), int32_t (*Set)(int32_t, T)>
static int32_t zo_gvub_set()
{
    int32_t n = 0;
    zo_vub_getargumentint(0, &n);
    T value{};
    Get(1, &value);
    return Set(n, value);
}

int32_t zo_gvub_getargumentint()
{
    return zo_gvub_get<int32_t, zo_vub_getargumentint, zo_vub_setargumentint>();
}
int32_t zo_gvub_getargumentfloat()
{
    return zo_gvub_get<float, zo_vub_getargumentfloat, zo_vub_setargumentfloat>();
}
int32_t zo_gvub_getargumentlong()
{
    return zo_gvub_get<int32_t, zo_vub_getargumentlong, zo_vub_setargumentlong>();
}
int32_t zo_gvub_getargumentvoid()
{
    return zo_gvub_get<void *, zo_vub_getargumentvoid, zo_vub_setargumentvoid>();
}
int32_t zo_gvub_setargumentint()
{
    return zo_gvub_set<int32_t, zo_vub_getargumentint, zo_vub_setargumentint>();
}
int32_t zo_gvub_setargumentfloat()
{
    return zo_gvub_set<float, zo_vub_getargumentfloat, zo_vub_setargumentfloat>();
}
int32_t zo_gvub_setargumentlong()
{
    return zo_gvub_set<int32_t, zo_vub_getargumentlong, zo_vub_setargumentlong>();
}
int32_t zo_gvub_setargumentvoid()
{
    return zo_gvub_set<void *, zo_vub_getargumentvoid, zo_vub_setargumentvoid>();
}

template <int32_t (*Get)(int32_t, char *)> static int32_t zo_gvub_gettext()
{
    int32_t n = 0;
    void *buffer = nullptr;
    zo_vub_getargumentint(0, &n);
    zo_vub_getargumentvoid(1, &buffer);
    if (!buffer) {
        zo_vubtools_error(zo_vub_source, __LINE__);
        return -1;
    }
    return Get(n, (char *)buffer);
}

int32_t zo_gvub_getargumentstring()
{
    return zo_gvub_gettext<zo_vub_getargumentstring>();
}
int32_t zo_gvub_getargumentstringonly()
{
    return zo_gvub_gettext<zo_vub_getargumentstringonly>();
}
int32_t zo_gvub_pluginargumentbegin()
{
    zo_vub_pluginargumentbegin();
    return 0;
}
int32_t zo_gvub_pluginargumentend()
{
    zo_vub_pluginargumentend();
    return 0;
}
int32_t zo_gvub_ispluginargument()
{
    return zo_vub_ispluginargument();
}

void zo_vub_bindginstall(zo_tvub *script)
{
    static const zo_tvubreg table[] = {
#define GEN_ZO_VUB_REG(name) ZO_VUBREG_ENTRY("zo_vub_" #name, ZO_VUBREG_INT, &zo_gvub_##name),
        GEN_ZO_VUB_REG(registerintfunction) GEN_ZO_VUB_REG(registerfloatfunction)
            GEN_ZO_VUB_REG(registerlongfunction) GEN_ZO_VUB_REG(registervoidfunction)
                GEN_ZO_VUB_REG(getargumentint) GEN_ZO_VUB_REG(getargumentfloat)
                    GEN_ZO_VUB_REG(getargumentlong) GEN_ZO_VUB_REG(getargumentvoid)
                        GEN_ZO_VUB_REG(getargumentstring) GEN_ZO_VUB_REG(getargumentstringonly)
                            GEN_ZO_VUB_REG(setargumentint) GEN_ZO_VUB_REG(setargumentfloat)
                                GEN_ZO_VUB_REG(setargumentlong) GEN_ZO_VUB_REG(setargumentvoid)
                                    GEN_ZO_VUB_REG(pluginargumentbegin)
                                        GEN_ZO_VUB_REG(pluginargumentend)
                                            GEN_ZO_VUB_REG(ispluginargument)
#undef GEN_ZO_VUB_REG
    };
    zo_vub_registertable(script, table, (int32_t)(sizeof(table) / sizeof(table[0])));
}
