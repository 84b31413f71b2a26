// Cloned variables: each object run by a shared class keeps its own snapshot of the
// class's variables, swapped into the shared table around every run for it.
#include "engine/script/zo_vub.h"

#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/script/zo_vub_exec.h"
#include "engine/script/zo_vubtools.h"

static const char vub_clonesource[] = "zo_vub";

// A snapshot position holds one variable's value slot as it is, no conversion.
enum { VUB_CLONESIZE = 8 };
static_assert(sizeof(intptr_t) <= VUB_CLONESIZE, "a value slot fits a snapshot position");

// The shared cell of cloned variable k, null when the class's list names no cell.
static zo_tvubvariable *vub_clonecell(zo_tvub *script, int32_t k)
{
    if (k < 0 || k >= script->nbvariable || !script->variable)
        return nullptr;
    int32_t i = script->variable[k];
    if (i < 0 || i >= ptr_tvubcontainer->nbvariable || !ptr_tvubcontainer->variables)
        return nullptr;
    return &ptr_tvubcontainer->variables[i];
}

int32_t zo_vub_getsizeclonedvar(zo_tvub *script)
{
    return script ? VUB_CLONESIZE * script->nbvariable : 0;
}

void zo_vub_clonevar(zo_tvub *script, void *snapshot)
{
    if (!script || !snapshot)
        return;
    uint8_t *p = (uint8_t *)snapshot;
    for (int32_t k = 0; k < script->nbvariable; k++) {
        zo_tvubvariable *v = vub_clonecell(script, k);
        intptr_t slot = v ? v->value : 0;
        std::memcpy(p + k * VUB_CLONESIZE, &slot, sizeof(slot));
    }
}

// Copies the snapshot back; long/pointer variables are skipped when keepvoid is set.
static void vub_restore(zo_tvub *script, const void *snapshot, bool keepvoid)
{
    if (!script || !snapshot)
        return;
    const uint8_t *p = (const uint8_t *)snapshot;
    for (int32_t k = 0; k < script->nbvariable; k++) {
        zo_tvubvariable *v = vub_clonecell(script, k);
        if (!v || (keepvoid && v->type == ZO_VUB_TYPELONG))
            continue;
        std::memcpy(&v->value, p + k * VUB_CLONESIZE, sizeof(v->value));
    }
}

void zo_vub_restoreclonedvar(zo_tvub *script, const void *snapshot)
{
    vub_restore(script, snapshot, false);
}

// No fallback to a global variable: only the class's own variables are cloned.
int32_t zo_vub_getnamedclonedvar(zo_tvub *script, const char *name)
{
    zo_tstringarray *names = ptr_tvubcontainer->variablename;
    if (!script || !name || !names)
        return -1;
    char text[ZO_STR_SIZE];
    zo_str_copy(text, script->name);
    zo_str_append(text, "::");
    zo_str_append(text, name);
    int32_t i = zo_stringarray_getstringindex(names, text);
    if (i < 0)
        return -1;
    for (int32_t k = 0; k < script->nbvariable && script->variable; k++)
        if (script->variable[k] == i)
            return k;
    return -1;
}

// ---------------------------------------------------------------------------
// Script forms

struct vub_clonearguments {
    zo_tvub *script = nullptr;
    uint8_t *snapshot = nullptr;
    int32_t k = 0;
};

// Reads class, snapshot and position; a null class is reported (false).
static bool vub_readclone(vub_clonearguments *a, int32_t line, bool withposition)
{
    void *c = nullptr;
    void *s = nullptr;
    zo_vub_getargumentvoid(0, &c);
    zo_vub_getargumentvoid(1, &s);
    if (withposition)
        zo_vub_getargumentint(2, &a->k);
    if (!c) {
        zo_vubtools_error(vub_clonesource, line);
        return false;
    }
    a->script = (zo_tvub *)c;
    a->snapshot = (uint8_t *)s;
    return true;
}

// The value word of position k with the type of its variable, or null when the
// position is out of range or there is no snapshot.
static uint8_t *vub_cloneword(const vub_clonearguments &a, int32_t *type)
{
    zo_tvubvariable *v = vub_clonecell(a.script, a.k);
    if (!v || !a.snapshot)
        return nullptr;
    *type = v->type;
    return a.snapshot + a.k * VUB_CLONESIZE;
}

static intptr_t vub_getword(const uint8_t *word)
{
    intptr_t slot;
    std::memcpy(&slot, word, sizeof(slot));
    return slot;
}

static void vub_setword(uint8_t *word, intptr_t slot)
{
    std::memcpy(word, &slot, sizeof(slot));
}

int32_t zo_gvub_getsizeclonedvar()
{
    vub_clonearguments a;
    return vub_readclone(&a, __LINE__, false) ? zo_vub_getsizeclonedvar(a.script) : 0;
}

int32_t zo_gvub_getnbclonedvar()
{
    vub_clonearguments a;
    return vub_readclone(&a, __LINE__, false) ? a.script->nbvariable : 0;
}

int32_t zo_gvub_clonevar()
{
    vub_clonearguments a;
    if (vub_readclone(&a, __LINE__, false))
        zo_vub_clonevar(a.script, a.snapshot);
    return 0;
}

int32_t zo_gvub_restoreclonedvar()
{
    vub_clonearguments a;
    if (vub_readclone(&a, __LINE__, false))
        vub_restore(a.script, a.snapshot, false);
    return 0;
}

int32_t zo_gvub_restorenovoidclonedvar()
{
    vub_clonearguments a;
    if (vub_readclone(&a, __LINE__, false))
        vub_restore(a.script, a.snapshot, true);
    return 0;
}

int32_t zo_gvub_getnamedclonedvar()
{
    void *c = nullptr;
    char name[ZO_STR_SIZE];
    name[0] = 0;
    zo_vub_getargumentvoid(0, &c);
    zo_vub_getargumentstring(1, name);
    if (!c) {
        zo_vubtools_error(vub_clonesource, __LINE__);
        return 0;
    }
    return zo_vub_getnamedclonedvar((zo_tvub *)c, name);
}

// Position k read as a long: as stored for int and long/pointer, truncated for float.
static intptr_t vub_getclonelong(int32_t line)
{
    vub_clonearguments a;
    int32_t type = 0;
    uint8_t *word = vub_readclone(&a, line, true) ? vub_cloneword(a, &type) : nullptr;
    return word ? zo_vub_typedlong(type, vub_getword(word)) : 0;
}

int32_t zo_gvub_getclonedvarint()
{
    return zo_vub_ltoi(vub_getclonelong(__LINE__));
}

int32_t zo_gvub_getclonedvarlong()
{
    return zo_vub_ltoi(vub_getclonelong(__LINE__));
}

void *zo_gvub_getclonedvarvoid()
{
    return (void *)vub_getclonelong(__LINE__);
}

float zo_gvub_getclonedvarfloat()
{
    vub_clonearguments a;
    int32_t type = 0;
    uint8_t *word = vub_readclone(&a, __LINE__, true) ? vub_cloneword(a, &type) : nullptr;
    if (!word)
        return 0.0f;
    intptr_t slot = vub_getword(word);
    if (type == ZO_VUB_TYPELONG)
        return (float)zo_vub_ltoi(slot);
    return zo_vub_typedfloat(type, slot);
}

// Writes position k by its variable's type: an integer as is (converted for a
// float variable), a float truncated for an integer variable.
static int32_t vub_setclone(int32_t line, intptr_t integer, float f, bool isfloat)
{
    vub_clonearguments a;
    int32_t type = 0;
    uint8_t *word = vub_readclone(&a, line, true) ? vub_cloneword(a, &type) : nullptr;
    if (!word)
        return 0;
    switch (type) {
    case ZO_VUB_TYPEINT:
        vub_setword(word, zo_vub_intslot(isfloat ? zo_sys_ftoi(f) : zo_vub_ltoi(integer)));
        break;
    case ZO_VUB_TYPELONG:
        vub_setword(word, isfloat ? (intptr_t)zo_sys_ftoi(f) : integer);
        break;
    case ZO_VUB_TYPEFLOAT:
        vub_setword(word, zo_vub_floatslot(isfloat ? f : (float)zo_vub_ltoi(integer)));
        break;
    default:
        break;
    }
    return 0;
}

int32_t zo_gvub_setclonedvarint()
{
    int32_t value = 0;
    zo_vub_getargumentint(3, &value);
    return vub_setclone(__LINE__, value, 0.0f, false);
}

int32_t zo_gvub_setclonedvarlong()
{
    int32_t value = 0;
    zo_vub_getargumentlong(3, &value);
    return vub_setclone(__LINE__, value, 0.0f, false);
}

int32_t zo_gvub_setclonedvarvoid()
{
    void *value = nullptr;
    zo_vub_getargumentvoid(3, &value);
    return vub_setclone(__LINE__, (intptr_t)value, 0.0f, false);
}

int32_t zo_gvub_setclonedvarfloat()
{
    float value = 0.0f;
    zo_vub_getargumentfloat(3, &value);
    return vub_setclone(__LINE__, 0, value, true);
}
