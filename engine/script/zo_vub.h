// The script runtime: compiled classes and their registry (zo_vubclass.h), native
// functions registered under script names, and the accessors a native function uses to
// read and write its call's arguments.
#ifndef ZO_VUB_H
#define ZO_VUB_H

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

// Registers the binding interface's own script functions.
void zo_vub_bindginstall(zo_tvub *script);

#endif
