// Binding of native functions to script names, and the accessors through which a
// native function reads and writes the arguments of its call, from a running
// script or, in plug-in argument mode, from the registry's callback parameter slots.
#include "engine/script/zo_vub.h"

#include <cstring>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/script/zo_vub_exec.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// The value 1 in place of a script object stands for no script object.
static bool vub_noscript(zo_tvub *script)
{
    return script == nullptr || script == (zo_tvub *)1;
}

// Rewrites the three value forms of every operand in the chain of equal texts that
// starts at entry e of operandtext (user value the instruction, user id the operand's
// position), whatever the operand's kind, and lists the instructions touched. False
// when the chain is empty.
static bool vub_rewritechain(zo_tvub *script, int32_t e, int32_t ivalue, float fvalue,
                             intptr_t lvalue, std::vector<int32_t> &touched)
{
    bool found = false;
    for (; e >= 0; e = zo_stringarray_getnextstringindex(script->operandtext, e)) {
        int32_t k = zo_stringarray_getuservalue(script->operandtext, e);
        int32_t position = zo_stringarray_getuserid(script->operandtext, e);
        if (k < 0 || k >= script->nbinstruction)
            continue;
        zo_tvubinstruction *instruction = &script->instruction[k];
        if (position < 0 || position >= instruction->nboperand || !instruction->operands)
            continue;
        zo_tvuboperand *operand = &instruction->operands[position];
        operand->ivalue = ivalue;
        operand->fvalue = fvalue;
        operand->lvalue = lvalue;
        touched.push_back(k);
        found = true;
    }
    return found;
}

// Rewrites every operand whose text is the name and decodes the instructions touched.
// -1 when the class has no such operand, or is no live class.
static int32_t vub_rewrite(zo_tvub *script, const char *name, int32_t ivalue, float fvalue,
                           intptr_t lvalue)
{
    if (!zo_vub_isclass(script) || !name)
        return -1;
    std::vector<int32_t> touched;
    int32_t e = zo_stringarray_getstringindex(script->operandtext, name);
    if (!vub_rewritechain(script, e, ivalue, fvalue, lvalue, touched))
        return -1;
    zo_vub_decodeinstructions(script, touched.data(), (int32_t)touched.size());
    return 0;
}

// The case-folded CRCs of a table's names, kept by the table's address for its next
// registration (not usable for a name too long to be looked up whole). A kept CRC
// only says where the lookup starts: a name found under it is that name, and a name
// not found is looked up again under its own CRC, so a table whose names changed
// under the same address is still bound right.
struct vub_namecrc {
    int32_t crc;
    int32_t usable;
};

static const vub_namecrc *vub_tablecrcs(const zo_tvubreg *table, int32_t count)
{
    static thread_local std::unordered_map<const zo_tvubreg *, std::vector<vub_namecrc>> kept;
    auto found = kept.find(table);
    if (found != kept.end() && (int32_t)found->second.size() == count)
        return found->second.data();
    if (kept.size() >= 4096)
        kept.clear();
    std::vector<vub_namecrc> &crcs = kept[table];
    crcs.assign((size_t)count, vub_namecrc{0, 0});
    for (int32_t i = 0; i < count; i++)
        if (table[i].name && std::strlen(table[i].name) < ZO_STR_SIZE - 1)
            crcs[i] = {(int32_t)zo_str_getcrccase(table[i].name), 1};
    return crcs.data();
}

// The first operand-text entry of the name, -1 when the class has none.
static int32_t vub_firstentry(zo_tvub *script, const char *name, const vub_namecrc &crc)
{
    if (crc.usable) {
        int32_t e = zo_stringarray_getstringindexcrc(script->operandtext, name, crc.crc);
        if (e >= 0)
            return e;
    }
    return zo_stringarray_getstringindex(script->operandtext, name);
}

// Binds every call slot of the name (type code, 0.0 and the function) and lists the
// instructions rewritten, which the caller decodes; crc, when given, is where the name's
// lookup starts. -1 when nothing was bound.
static int32_t vub_bind(zo_tvub *script, const char *name, int32_t type, zo_tfunction function,
                        const vub_namecrc *crc, std::vector<int32_t> &touched)
{
    if (zo_vub_lookupregistration((const void *)function))
        return -1;
    if (vub_noscript(script)) {
        zo_plugin_callbackinsert(name, function);
        return -1;
    }
    if (!zo_vub_isclass(script) || !name)
        return -1;
    const int32_t e = crc ? vub_firstentry(script, name, *crc)
                          : zo_stringarray_getstringindex(script->operandtext, name);
    return vub_rewritechain(script, e, type, 0.0f, (intptr_t)function, touched) ? 0 : -1;
}

static int32_t vub_register(zo_tvub *script, const char *name, int32_t type, zo_tfunction function)
{
    std::vector<int32_t> touched;
    const int32_t bound = vub_bind(script, name, type, function, nullptr, touched);
    if (!touched.empty())
        zo_vub_decodeinstructions(script, touched.data(), (int32_t)touched.size());
    return bound;
}

int32_t zo_vub_registerintfunction(zo_tvub *script, const char *name, zo_tvubintfunction function)
{
    return vub_register(script, name, ZO_VUB_RESULTINT, (zo_tfunction)function);
}

int32_t zo_vub_registerfloatfunction(zo_tvub *script, const char *name,
                                     zo_tvubfloatfunction function)
{
    return vub_register(script, name, ZO_VUB_RESULTFLOAT, (zo_tfunction)function);
}

int32_t zo_vub_registerlongfunction(zo_tvub *script, const char *name, zo_tvublongfunction function)
{
    return vub_register(script, name, ZO_VUB_RESULTLONG, (zo_tfunction)function);
}

int32_t zo_vub_registervoidfunction(zo_tvub *script, const char *name, zo_tvubvoidfunction function)
{
    return vub_register(script, name, ZO_VUB_RESULTVOID, (zo_tfunction)function);
}

static zo_tvubregobserver vub_registerobserver = nullptr;

zo_tvubregobserver zo_vub_setregisterobserver(zo_tvubregobserver observer)
{
    zo_tvubregobserver before = vub_registerobserver;
    vub_registerobserver = observer;
    return before;
}

static int32_t vub_resulttype(int32_t kind)
{
    switch (kind) {
    case ZO_VUBREG_FLOAT:
        return ZO_VUB_RESULTFLOAT;
    case ZO_VUBREG_LONG:
        return ZO_VUB_RESULTLONG;
    case ZO_VUBREG_VOID:
        return ZO_VUB_RESULTVOID;
    default:
        return ZO_VUB_RESULTINT;
    }
}

// Each row as its register function would bind it, in one pass over the table; the
// instructions the rows touch are decoded together at its end.
void zo_vub_registertable(zo_tvub *script, const zo_tvubreg *table, int32_t count)
{
    const bool live = !vub_noscript(script) && zo_vub_isclass(script);
    const vub_namecrc *crcs = live && count > 0 ? vub_tablecrcs(table, count) : nullptr;
    std::vector<int32_t> touched;
    for (int32_t i = 0; i < count; i++) {
        const zo_tvubreg &r = table[i];
        if (vub_registerobserver)
            vub_registerobserver(r.name, r.kind, r.kinds);
        vub_bind(script, r.name, vub_resulttype(r.kind), (zo_tfunction)r.function,
                 crcs ? &crcs[i] : nullptr, touched);
    }
    if (!touched.empty())
        zo_vub_decodeinstructions(script, touched.data(), (int32_t)touched.size());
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

static bool vub_inplugin()
{
    return ptr_tvubcontainer->pluginargument != 0;
}

// Outside plug-in argument mode the arguments are those of the running script call:
// argument k is operand k+1 of the running callcfunction instruction. With no script
// running every accessor answers -1 and leaves its output untouched.
static bool vub_running()
{
    return ptr_tvubcontainer->nbclass != 0 && ptr_tvubthread->runclass &&
           ptr_tvubthread->runinstruction;
}

// Operand of argument k of the running call, null when the call has no argument k.
static zo_tvuboperand *vub_argument(int32_t k)
{
    zo_tvubinstruction *ins = ptr_tvubthread->runinstruction;
    if (k < 0 || !ins->operands || k >= ins->nboperand - 1)
        return nullptr;
    return &ins->operands[k + 1];
}

// The operand's text as written in the running class.
static const char *vub_argumenttext(const zo_tvuboperand *op)
{
    const char *text = zo_stringarray_getstring(ptr_tvubthread->runclass->operandtext, op->text);
    return text ? text : "";
}

// ---------------------------------------------------------------------------
// Reading arguments

// Reads argument k of the running call with the machine's operand access: 0, or -1
// with the neutral value when the call has no argument k.
template <typename T, typename Read> static int32_t vub_readargument(int32_t k, T *out, Read read)
{
    if (!vub_running())
        return -1;
    zo_tvuboperand *op = vub_argument(k);
    if (!op) {
        *out = T{};
        return -1;
    }
    *out = read(op);
    return 0;
}

int32_t zo_vub_getargumentint(int32_t k, int32_t *out)
{
    if (vub_inplugin()) {
        *out = zo_plugin_callbackgetintparameter((uint32_t)k);
        return 0;
    }
    return vub_readargument(k, out, zo_vub_execgetparamint);
}

int32_t zo_vub_getargumentlong(int32_t k, int32_t *out)
{
    if (vub_inplugin()) {
        *out = zo_plugin_callbackgetlongparameter((uint32_t)k);
        return 0;
    }
    return vub_readargument(k, out, [](const zo_tvuboperand *op) {
        return (int32_t)(uint32_t)(uintptr_t)zo_vub_execgetparamlong(op);
    });
}

int32_t zo_vub_getargumentfloat(int32_t k, float *out)
{
    if (vub_inplugin()) {
        *out = zo_plugin_callbackgetfloatparameter((uint32_t)k);
        return 0;
    }
    return vub_readargument(k, out, zo_vub_execgetparamfloat);
}

int32_t zo_vub_getargumentvoid(int32_t k, void **out)
{
    if (vub_inplugin()) {
        *out = zo_plugin_callbackgetvoidparameter((uint32_t)k);
        return 0;
    }
    return vub_readargument(k, out, zo_vub_execgetparamvoid);
}

// In plug-in mode both text readers copy the text that slot k points to. Answers 1
// when the running call's argument must be read instead.
static int32_t vub_plugintext(int32_t k, char *buffer, int32_t *result)
{
    if (!vub_inplugin())
        return 1;
    const char *text = (const char *)zo_plugin_callbackgetvoidparameter((uint32_t)k);
    if (!text) {
        *result = -1;
        return 0;
    }
    zo_str_copy(buffer, text);
    *result = 0;
    return 0;
}

// Only a long or pointer value can address a text: an int or float operand (a number
// passed where a text is expected) is never taken as an address and gives its
// operand text, as a null pointer does.
int32_t zo_vub_getargumentstring(int32_t k, char *buffer)
{
    int32_t result = -1;
    if (!vub_plugintext(k, buffer, &result))
        return result;
    if (!vub_running())
        return -1;
    zo_tvuboperand *op = vub_argument(k);
    if (!op) {
        buffer[0] = 0;
        return -1;
    }
    const char *text = nullptr;
    if (zo_vub_execgetparamtype(op) == ZO_VUB_TYPELONG)
        text = (const char *)zo_vub_execgetparamvoid(op);
    zo_str_copy(buffer, text ? text : vub_argumenttext(op));
    return 0;
}

int32_t zo_vub_getargumentstringonly(int32_t k, char *buffer)
{
    static const char prefix[] = "string::";
    int32_t result = -1;
    if (!vub_plugintext(k, buffer, &result))
        return result;
    if (!vub_running())
        return -1;
    zo_tvuboperand *op = vub_argument(k);
    if (!op) {
        buffer[0] = 0;
        return -1;
    }
    const char *text = vub_argumenttext(op);
    if (std::strlen(text) >= 8 && strncasecmp(text, prefix, 8) == 0)
        text += 8;
    zo_str_copy(buffer, text);
    return 0;
}

// ---------------------------------------------------------------------------
// Writing arguments

// Writes argument k of the running call; a literal takes no write and still answers 0.
template <typename T, typename Write>
static int32_t vub_writeargument(int32_t k, T value, Write write)
{
    if (!vub_running())
        return -1;
    zo_tvuboperand *op = vub_argument(k);
    if (!op)
        return -1;
    write(op, value);
    return 0;
}

int32_t zo_vub_setargumentint(int32_t k, int32_t value)
{
    if (vub_inplugin()) {
        zo_plugin_callbacksetintparameter((uint32_t)k, value);
        return 0;
    }
    return vub_writeargument(k, value, zo_vub_execsetparamint);
}

int32_t zo_vub_setargumentlong(int32_t k, int32_t value)
{
    if (vub_inplugin()) {
        zo_plugin_callbacksetlongparameter((uint32_t)k, value);
        return 0;
    }
    return vub_writeargument(k, (intptr_t)value, zo_vub_execsetparamlong);
}

int32_t zo_vub_setargumentfloat(int32_t k, float value)
{
    if (vub_inplugin()) {
        zo_plugin_callbacksetfloatparameter((uint32_t)k, value);
        return 0;
    }
    return vub_writeargument(k, value, zo_vub_execsetparamfloat);
}

int32_t zo_vub_setargumentvoid(int32_t k, void *value)
{
    if (vub_inplugin()) {
        zo_plugin_callbacksetvoidparameter((uint32_t)k, value);
        return 0;
    }
    return vub_writeargument(k, value, zo_vub_execsetparamvoid);
}

// The shared variable an operand names, or null.
static zo_tvubvariable *vub_argumentvariable(const zo_tvuboperand *op)
{
    if (op->kind < 0 || op->kind >= ptr_tvubcontainer->nbvariable)
        return nullptr;
    return &ptr_tvubcontainer->variables[op->kind];
}

// Copies the raw value slot (value word and third word) into the variable that
// argument k names, member access ignored; plug-in mode is not consulted.
int32_t zo_vub_setargument(int32_t k, const void *source)
{
    if (!vub_running())
        return -1;
    zo_tvuboperand *op = vub_argument(k);
    if (!op)
        return -1;
    zo_tvubvariable *v = vub_argumentvariable(op);
    if (v && source)
        std::memcpy(&v->value, source, sizeof(v->value));
    return 0;
}

// The raw value slot of argument k: a variable's slot, a literal's pointer-wide form.
// -1 (and 0 in the slot) when the call has no argument k.
static int32_t vub_getargumentraw(int32_t k, intptr_t *raw)
{
    *raw = 0;
    if (!vub_running())
        return -1;
    zo_tvuboperand *op = vub_argument(k);
    if (!op)
        return -1;
    zo_tvubvariable *v = vub_argumentvariable(op);
    *raw = v ? v->value : op->lvalue;
    return 0;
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

static const char vub_source[] = "zo_vub_bind.cpp";

template <typename F> static int32_t gvub_register(F registerfunction)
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
    return gvub_register(&zo_vub_registerintfunction);
}
int32_t zo_gvub_registerfloatfunction()
{
    return gvub_register(&zo_vub_registerfloatfunction);
}
int32_t zo_gvub_registerlongfunction()
{
    return gvub_register(&zo_vub_registerlongfunction);
}
int32_t zo_gvub_registervoidfunction()
{
    return gvub_register(&zo_vub_registervoidfunction);
}

// Reads argument n of this call in one type and writes it into argument 1.
template <typename T, int32_t (*Get)(int32_t, T *), int32_t (*Set)(int32_t, T)>
static int32_t gvub_get()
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
static int32_t gvub_set()
{
    int32_t n = 0;
    zo_vub_getargumentint(0, &n);
    T value{};
    Get(1, &value);
    return Set(n, value);
}

int32_t zo_gvub_getargumentint()
{
    return gvub_get<int32_t, zo_vub_getargumentint, zo_vub_setargumentint>();
}
int32_t zo_gvub_getargumentfloat()
{
    return gvub_get<float, zo_vub_getargumentfloat, zo_vub_setargumentfloat>();
}
int32_t zo_gvub_getargumentlong()
{
    return gvub_get<int32_t, zo_vub_getargumentlong, zo_vub_setargumentlong>();
}
int32_t zo_gvub_getargumentvoid()
{
    return gvub_get<void *, zo_vub_getargumentvoid, zo_vub_setargumentvoid>();
}
int32_t zo_gvub_setargumentint()
{
    return gvub_set<int32_t, zo_vub_getargumentint, zo_vub_setargumentint>();
}
int32_t zo_gvub_setargumentfloat()
{
    return gvub_set<float, zo_vub_getargumentfloat, zo_vub_setargumentfloat>();
}
int32_t zo_gvub_setargumentlong()
{
    return gvub_set<int32_t, zo_vub_getargumentlong, zo_vub_setargumentlong>();
}
int32_t zo_gvub_setargumentvoid()
{
    return gvub_set<void *, zo_vub_getargumentvoid, zo_vub_setargumentvoid>();
}

template <int32_t (*Get)(int32_t, char *)> static int32_t gvub_gettext()
{
    int32_t n = 0;
    void *buffer = nullptr;
    zo_vub_getargumentint(0, &n);
    zo_vub_getargumentvoid(1, &buffer);
    if (!buffer) {
        zo_vubtools_error(vub_source, __LINE__);
        return -1;
    }
    return Get(n, (char *)buffer);
}

int32_t zo_gvub_getargumentstring()
{
    return gvub_gettext<zo_vub_getargumentstring>();
}
int32_t zo_gvub_getargumentstringonly()
{
    return gvub_gettext<zo_vub_getargumentstringonly>();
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

// zo_vub_getargumenttype(n): the operand type of argument n of this call, -1 when
// there is none; plug-in mode is consulted only for reading n.
int32_t zo_gvub_getargumenttype()
{
    int32_t n = 0;
    zo_vub_getargumentint(0, &n);
    if (!vub_running())
        return -1;
    zo_tvuboperand *op = vub_argument(n);
    return op ? zo_vub_execgetparamtype(op) : -1;
}

// zo_vub_getargument(n, target): the raw slot of argument n into the variable target.
int32_t zo_gvub_getargument()
{
    int32_t n = 0;
    zo_vub_getargumentint(0, &n);
    intptr_t raw = 0;
    int32_t r = vub_getargumentraw(n, &raw);
    zo_vub_setargument(1, &raw);
    return r;
}

// zo_vub_setargument(n, source): the raw slot of argument 1 into the variable argument n.
int32_t zo_gvub_setargument()
{
    int32_t n = 0;
    zo_vub_getargumentint(0, &n);
    intptr_t raw = 0;
    vub_getargumentraw(1, &raw);
    return zo_vub_setargument(n, &raw);
}

// Constant replacement: class, name as written, value read by Read into the three
// value forms of every operand of that text.
template <typename Read> static int32_t gvub_modifyconst(Read read)
{
    void *script = nullptr;
    zo_vub_getargumentvoid(0, &script);
    if (!script) {
        zo_vubtools_error("zo_vub", __LINE__);
        return 0;
    }
    char name[512];
    name[0] = 0;
    zo_vub_getargumentstringonly(1, name);
    int32_t ivalue = 0;
    float fvalue = 0.0f;
    intptr_t lvalue = 0;
    read(&ivalue, &fvalue, &lvalue);
    return vub_rewrite((zo_tvub *)script, name, ivalue, fvalue, lvalue);
}

static void vub_constfromint(int32_t value, int32_t *i, float *f, intptr_t *l)
{
    *i = value;
    *f = (float)value;
    *l = value;
}

int32_t zo_gvub_modifyconstint()
{
    return gvub_modifyconst([](int32_t *i, float *f, intptr_t *l) {
        int32_t value = 0;
        zo_vub_getargumentint(2, &value);
        vub_constfromint(value, i, f, l);
    });
}

int32_t zo_gvub_modifyconstlong()
{
    return gvub_modifyconst([](int32_t *i, float *f, intptr_t *l) {
        int32_t value = 0;
        zo_vub_getargumentlong(2, &value);
        vub_constfromint(value, i, f, l);
    });
}

int32_t zo_gvub_modifyconstfloat()
{
    return gvub_modifyconst([](int32_t *i, float *f, intptr_t *l) {
        float value = 0.0f;
        zo_vub_getargumentfloat(2, &value);
        *i = zo_sys_ftoi(value);
        *f = value;
        *l = *i;
    });
}

int32_t zo_gvub_modifyconstvoid()
{
    return gvub_modifyconst([](int32_t *i, float *f, intptr_t *l) {
        void *value = nullptr;
        zo_vub_getargumentvoid(2, &value);
        *i = zo_vub_ltoi((intptr_t)value);
        *f = (float)*i;
        *l = (intptr_t)value;
    });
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
