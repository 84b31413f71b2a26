// The shared variable table seen from native code and from scripts: count, names,
// types and values by number, lookup by name, and the result registers $d0, $f0, $a0.
#include "engine/script/zo_vub.h"

#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/script/zo_vub_exec.h"
#include "engine/script/zo_vubtools.h"

static const char vub_variablesource[] = "zo_vub";

// The cell of variable i, null out of range.
static zo_tvubvariable *vub_cell(int32_t i)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    if (i < 0 || i >= g->nbvariable || !g->variables)
        return nullptr;
    return &g->variables[i];
}

int32_t zo_vub_getnbvariable()
{
    return ptr_tvubcontainer->variables ? ptr_tvubcontainer->nbvariable : 0;
}

char *zo_vub_getvariablename(int32_t i)
{
    if (!vub_cell(i))
        return nullptr;
    return zo_stringarray_getstring(ptr_tvubcontainer->variablename, i);
}

int32_t zo_vub_getindexedvariabletype(int32_t i)
{
    zo_tvubvariable *v = vub_cell(i);
    if (!v || (v->type != ZO_VUB_TYPEFLOAT && v->type != ZO_VUB_TYPELONG))
        return ZO_VUB_TYPEINT;
    return v->type;
}

int32_t zo_vub_getvariableint(int32_t i)
{
    zo_tvubvariable *v = vub_cell(i);
    return v ? zo_vub_typedint(v->type, v->value) : 0;
}

// A long/pointer converts as the signed 32-bit integer it holds on the console.
static float vub_cellfloat(const zo_tvubvariable *v)
{
    if (v->type == ZO_VUB_TYPELONG)
        return (float)zo_vub_ltoi(v->value);
    return zo_vub_typedfloat(v->type, v->value);
}

float zo_vub_getvariablefloat(int32_t i)
{
    zo_tvubvariable *v = vub_cell(i);
    return v ? vub_cellfloat(v) : 0.0f;
}

// A pointer variable keeps its whole width; an int is sign-extended.
void *zo_vub_getvariablevoid(int32_t i)
{
    zo_tvubvariable *v = vub_cell(i);
    if (!v || v->type > ZO_VUB_TYPELONG)
        return nullptr;
    return (void *)zo_vub_typedlong(v->type, v->value);
}

int32_t zo_vub_getvariabledresult()
{
    return zo_vub_getvariableint(0);
}

float zo_vub_getvariablefresult()
{
    return zo_vub_getvariablefloat(1);
}

void *zo_vub_getvariablearesult()
{
    return zo_vub_getvariablevoid(2);
}

// The class's own variable (its name, "::", the name) hides a global one.
static int32_t vub_findvariable(zo_tvub *script, const char *name)
{
    zo_tstringarray *names = ptr_tvubcontainer->variablename;
    if (!names || !ptr_tvubcontainer->variables)
        return -1;
    char text[ZO_STR_SIZE];
    zo_str_copy(text, script->name);
    zo_str_append(text, "::");
    zo_str_append(text, name);
    int32_t i = zo_stringarray_getstringindex(names, text);
    if (i < 0)
        i = zo_stringarray_getstringindex(names, name);
    return vub_cell(i) ? i : -1;
}

// Writes into variable i by its type: an integer value as is into an int or
// long/pointer variable (sign-extended), converted into a float one; a float value
// truncated into an integer variable. Structure variables take nothing.
static int32_t vub_setcell(int32_t i, intptr_t integer, float f, bool isfloat)
{
    zo_tvubvariable *v = vub_cell(i);
    if (!v)
        return -1;
    switch (v->type) {
    case ZO_VUB_TYPEINT:
        v->value = zo_vub_intslot(isfloat ? zo_sys_ftoi(f) : zo_vub_ltoi(integer));
        break;
    case ZO_VUB_TYPELONG:
        v->value = isfloat ? (intptr_t)zo_sys_ftoi(f) : integer;
        break;
    case ZO_VUB_TYPEFLOAT:
        v->value = zo_vub_floatslot(isfloat ? f : (float)zo_vub_ltoi(integer));
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Script forms

static int32_t vub_argint(int32_t k)
{
    int32_t value = 0;
    zo_vub_getargumentint(k, &value);
    return value;
}

int32_t zo_gvub_getnbvariable()
{
    return zo_vub_getnbvariable();
}

// Class and name as written; a null class is reported and answers 0.
static int32_t vub_namedarguments(zo_tvub **script, char *name)
{
    void *c = nullptr;
    zo_vub_getargumentvoid(0, &c);
    name[0] = 0;
    zo_vub_getargumentstringonly(1, name);
    *script = (zo_tvub *)c;
    return c ? 0 : -1;
}

int32_t zo_gvub_getnamedvariable()
{
    zo_tvub *script;
    char name[ZO_STR_SIZE];
    if (vub_namedarguments(&script, name) != 0) {
        zo_vubtools_error(vub_variablesource, __LINE__);
        return 0;
    }
    return vub_findvariable(script, name);
}

int32_t zo_gvub_getvariabletype()
{
    zo_tvub *script;
    char name[ZO_STR_SIZE];
    if (vub_namedarguments(&script, name) != 0) {
        zo_vubtools_error(vub_variablesource, __LINE__);
        return 0;
    }
    int32_t i = vub_findvariable(script, name);
    return i < 0 ? -1 : zo_vub_getindexedvariabletype(i);
}

void *zo_gvub_getvariablename()
{
    return zo_vub_getvariablename(vub_argint(0));
}

int32_t zo_gvub_getindexedvariabletype()
{
    return zo_vub_getindexedvariabletype(vub_argint(0));
}

int32_t zo_gvub_getvariableint()
{
    return zo_vub_getvariableint(vub_argint(0));
}

float zo_gvub_getvariablefloat()
{
    return zo_vub_getvariablefloat(vub_argint(0));
}

int32_t zo_gvub_getvariablelong()
{
    return zo_vub_getvariableint(vub_argint(0));
}

void *zo_gvub_getvariablevoid()
{
    return zo_vub_getvariablevoid(vub_argint(0));
}

int32_t zo_gvub_setvariableint()
{
    return vub_setcell(vub_argint(0), vub_argint(1), 0.0f, false);
}

int32_t zo_gvub_setvariablefloat()
{
    float value = 0.0f;
    zo_vub_getargumentfloat(1, &value);
    return vub_setcell(vub_argint(0), 0, value, true);
}

int32_t zo_gvub_setvariablelong()
{
    int32_t value = 0;
    zo_vub_getargumentlong(1, &value);
    return vub_setcell(vub_argint(0), value, 0.0f, false);
}

int32_t zo_gvub_setvariablevoid()
{
    void *value = nullptr;
    zo_vub_getargumentvoid(1, &value);
    return vub_setcell(vub_argint(0), (intptr_t)value, 0.0f, false);
}

int32_t zo_gvub_getvariabledresult()
{
    return zo_vub_getvariabledresult();
}

float zo_gvub_getvariablefresult()
{
    return zo_vub_getvariablefresult();
}

int32_t zo_gvub_getvariablelresult()
{
    return zo_vub_ltoi((intptr_t)zo_vub_getvariablearesult());
}

void *zo_gvub_getvariablearesult()
{
    return zo_vub_getvariablearesult();
}
