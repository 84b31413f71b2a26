// The script runtime: compiled classes and their registry (zo_vubclass.h), native
// functions registered under script names, and the accessors a native function uses to
// read and write its call's arguments.
#pragma once

#include <cstdint>

#include "engine/script/zo_vubclass.h"

typedef int32_t (*zo_tvubintfunction)(void);
typedef float (*zo_tvubfloatfunction)(void);
typedef int32_t (*zo_tvublongfunction)(void);
typedef void *(*zo_tvubvoidfunction)(void);

// Result type codes of a bound native function. Scripts see a pointer result as a
// long (type 2); the machine calls it as answering a whole pointer, where a long
// function answers 32 bits.
enum { ZO_VUB_RESULTINT = 0, ZO_VUB_RESULTFLOAT = 1, ZO_VUB_RESULTLONG = 2, ZO_VUB_RESULTVOID = 3 };

// ---------------------------------------------------------------------------
// Virtual machine

// Runs the class from instruction index with $d0, $f0, $a0 seeded; nests inside a
// running script. 0 when the run ended in order, -1 when it did not start or ended
// with a damaged call stack or string stack. The script's result is in register 0.
int32_t zo_vub_execute(zo_tvub *script, int32_t index, int32_t intvalue, float floatvalue,
                       void *pointervalue);
// The machine's state on the console: classes, position, both stacks, the variables.
void zo_vub_displaystatus();

// Operand access: an operand's value type (0 int, 1 float, 2 long/pointer), its value
// read as each type, a value written into it (literals and references ignore writes),
// and an operand copied onto a data-stack entry. Longs and pointers are pointer-wide.
int32_t zo_vub_execgetparamtype(const zo_tvuboperand *operand);
int32_t zo_vub_execgetparamint(const zo_tvuboperand *operand);
float zo_vub_execgetparamfloat(const zo_tvuboperand *operand);
intptr_t zo_vub_execgetparamlong(const zo_tvuboperand *operand);
void *zo_vub_execgetparamvoid(const zo_tvuboperand *operand);
void zo_vub_execsetparamint(zo_tvuboperand *operand, int32_t value);
void zo_vub_execsetparamfloat(zo_tvuboperand *operand, float value);
void zo_vub_execsetparamlong(zo_tvuboperand *operand, intptr_t value);
void zo_vub_execsetparamvoid(zo_tvuboperand *operand, void *value);
void zo_vub_execputstack(zo_tvubvariable *entry, const zo_tvuboperand *operand);

int32_t zo_gvub_execute();
int32_t zo_gvub_displaystatus();

// Registration: with a class, binds every call slot of the name and answers 0
// (-1 when the class has no such name); with no class (null, or the value 1 that
// stands for none) inserts the function into the callback registry and answers -1.
int32_t zo_vub_registerintfunction(zo_tvub *script, const char *name, zo_tvubintfunction function);
int32_t zo_vub_registerfloatfunction(zo_tvub *script, const char *name,
                                     zo_tvubfloatfunction function);
int32_t zo_vub_registerlongfunction(zo_tvub *script, const char *name,
                                    zo_tvublongfunction function);
int32_t zo_vub_registervoidfunction(zo_tvub *script, const char *name,
                                    zo_tvubvoidfunction function);

// Arguments of the running native call (argument k from 0); 0 success, -1 failure.
int32_t zo_vub_getargumentint(int32_t k, int32_t *out);
int32_t zo_vub_getargumentlong(int32_t k, int32_t *out);
int32_t zo_vub_getargumentfloat(int32_t k, float *out);
int32_t zo_vub_getargumentvoid(int32_t k, void **out);
int32_t zo_vub_getargumentstring(int32_t k, char *buffer);     // 512-byte buffer
int32_t zo_vub_getargumentstringonly(int32_t k, char *buffer); // 512-byte buffer
int32_t zo_vub_setargumentint(int32_t k, int32_t value);
int32_t zo_vub_setargumentlong(int32_t k, int32_t value);
int32_t zo_vub_setargumentfloat(int32_t k, float value);
int32_t zo_vub_setargumentvoid(int32_t k, void *value);
int32_t zo_vub_setargument(int32_t k, const void *source); // 8 raw bytes

// Plug-in argument mode: the accessors use the registry's parameter slots.
zo_tvubcontainer *zo_vub_pluginargumentbegin();
zo_tvubcontainer *zo_vub_pluginargumentend();
int32_t zo_vub_ispluginargument();

// While a script runs: the running class's name into the 512-byte buffer, and the
// class, instruction index and script line through the outputs that are not null.
// Leaves every output untouched when no script runs.
void zo_vub_getcurrentclass(char *name, zo_tvub **script, int32_t *instruction, int32_t *line);

// Script forms of the registration and argument operations.
int32_t zo_gvub_registerintfunction();
int32_t zo_gvub_registerfloatfunction();
int32_t zo_gvub_registerlongfunction();
int32_t zo_gvub_registervoidfunction();
int32_t zo_gvub_getargumentint();
int32_t zo_gvub_getargumentfloat();
int32_t zo_gvub_getargumentlong();
int32_t zo_gvub_getargumentvoid();
int32_t zo_gvub_getargumentstring();
int32_t zo_gvub_getargumentstringonly();
int32_t zo_gvub_setargumentint();
int32_t zo_gvub_setargumentfloat();
int32_t zo_gvub_setargumentlong();
int32_t zo_gvub_setargumentvoid();
int32_t zo_gvub_pluginargumentbegin();
int32_t zo_gvub_pluginargumentend();
int32_t zo_gvub_ispluginargument();

int32_t zo_gvub_getargumenttype();
int32_t zo_gvub_getargument();
int32_t zo_gvub_setargument();
// Constant replacement: class, name as written, value into every operand of that text.
int32_t zo_gvub_modifyconstint();
int32_t zo_gvub_modifyconstfloat();
int32_t zo_gvub_modifyconstlong();
int32_t zo_gvub_modifyconstvoid();

// ---------------------------------------------------------------------------
// Shared variables from the native side (i is a variable number). Types read 0 int,
// 1 float, 2 long/pointer; structure variables report 0 and read 0.
int32_t zo_vub_getnbvariable();
char *zo_vub_getvariablename(int32_t i);
int32_t zo_vub_getindexedvariabletype(int32_t i);
int32_t zo_vub_getvariableint(int32_t i);
float zo_vub_getvariablefloat(int32_t i);
void *zo_vub_getvariablevoid(int32_t i);
int32_t zo_vub_getvariabledresult();
float zo_vub_getvariablefresult();
void *zo_vub_getvariablearesult();

int32_t zo_gvub_getnbvariable();
int32_t zo_gvub_getnamedvariable();
void *zo_gvub_getvariablename();
int32_t zo_gvub_getvariabletype();
int32_t zo_gvub_getindexedvariabletype();
int32_t zo_gvub_getvariableint();
float zo_gvub_getvariablefloat();
int32_t zo_gvub_getvariablelong();
void *zo_gvub_getvariablevoid();
int32_t zo_gvub_setvariableint();
int32_t zo_gvub_setvariablefloat();
int32_t zo_gvub_setvariablelong();
int32_t zo_gvub_setvariablevoid();
int32_t zo_gvub_getvariabledresult();
float zo_gvub_getvariablefresult();
int32_t zo_gvub_getvariablelresult();
void *zo_gvub_getvariablearesult();

// ---------------------------------------------------------------------------
// Cloned variables: a caller-owned snapshot of a class's own variables, one 8-byte
// value slot per variable in the class's order.
int32_t zo_vub_getsizeclonedvar(zo_tvub *script);
void zo_vub_clonevar(zo_tvub *script, void *snapshot);
void zo_vub_restoreclonedvar(zo_tvub *script, const void *snapshot);
int32_t zo_vub_getnamedclonedvar(zo_tvub *script, const char *name);

int32_t zo_gvub_getsizeclonedvar();
int32_t zo_gvub_restoreclonedvar();
int32_t zo_gvub_restorenovoidclonedvar();
int32_t zo_gvub_clonevar();
int32_t zo_gvub_getnbclonedvar();
int32_t zo_gvub_getnamedclonedvar();
int32_t zo_gvub_getclonedvarint();
int32_t zo_gvub_setclonedvarint();
float zo_gvub_getclonedvarfloat();
int32_t zo_gvub_setclonedvarfloat();
int32_t zo_gvub_getclonedvarlong();
int32_t zo_gvub_setclonedvarlong();
void *zo_gvub_getclonedvarvoid();
int32_t zo_gvub_setclonedvarvoid();

// ---------------------------------------------------------------------------
// The data stack from the native side: pushes before a run hand it parameters.
// 0, or -1 when no class is loaded; a full stack grows.
int32_t zo_vub_pushint(int32_t value);
int32_t zo_vub_pushfloat(float value);
int32_t zo_vub_pushvoid(void *value);

int32_t zo_gvub_pushint();
int32_t zo_gvub_pushfloat();
int32_t zo_gvub_pushlong();
int32_t zo_gvub_pushvoid();
int32_t zo_gvub_popint();
int32_t zo_gvub_popfloat();
int32_t zo_gvub_poplong();
int32_t zo_gvub_popvoid();

// Registers the binding interface's own script functions.
void zo_vub_bindginstall(zo_tvub *script);
