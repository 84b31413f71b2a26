// Instructions that decide what runs next: jumps, subroutines and their returns,
// calls of a label of this class, of another class and of a native function, the
// stops and the debugger's break request.
#include "engine/script/zo_vub_exec.h"

int32_t zo_vub_execnop()
{
    return zo_vub_next();
}

int32_t zo_vub_execgoto()
{
    return zo_vub_jump(zo_vub_getint(zo_vub_operands()));
}

int32_t zo_vub_execgosub()
{
    if (zo_vub_callroom("'gosub'", zo_vub_runline(), zo_vub_runname()) != 0)
        return -1;
    int32_t target = zo_vub_getint(zo_vub_operands());
    if ((uint32_t)target >= (uint32_t)zo_vub_thread.runclass->nbinstruction)
        return zo_vub_badjump();
    zo_vub_pushcall(zo_vub_thread.runindex + 1);
    return zo_vub_jump(target);
}

// Back to the return number on top of the call stack; the end marker -1 (or an
// empty stack) stops the run and stays for zo_vub_execute.
static int32_t vub_return()
{
    zo_tvubcontainer *g = &zo_vub_container;
    if (g->callstacktop == 0 || g->callstack[g->callstacktop - 1] == -1)
        return -1;
    return zo_vub_jump(g->callstack[--g->callstacktop]);
}

int32_t zo_vub_execreturn()
{
    zo_vub_resultof(zo_vub_operands());
    return vub_return();
}

int32_t zo_vub_execret()
{
    return vub_return();
}

int32_t zo_vub_execend()
{
    zo_tvubcontainer *g = &zo_vub_container;
    zo_vub_resultof(zo_vub_operands());
    if (g->callstacktop > 0 && g->callstack[g->callstacktop - 1] != -1)
        g->callstacktop--;
    return -1;
}

int32_t zo_vub_execbreakpoint()
{
    zo_vub_container.breakmode = 1;
    return zo_vub_next();
}

// Operands first to last onto the data stack, the first deepest.
static void vub_pusharguments(const zo_tvuboperand *first, int32_t n)
{
    zo_tvubcontainer *g = &zo_vub_container;
    zo_tvubvariable *entry = g->datastack + g->datastacktop;
    for (int32_t k = 0; k < n; k++)
        zo_vub_putstack(entry + k, first + k);
    g->datastacktop += n;
}

int32_t zo_vub_execcallfunction()
{
    zo_tvubthread *t = &zo_vub_thread;
    const zo_tvubinstruction *ins = t->runinstruction;
    if (zo_vub_callroom("'callfunction'", ins->line, t->runclass->name) != 0 ||
        zo_vub_dataroom(ins->nboperand + 1, ins->nboperand, "callfunction()") != 0)
        return -1;
    vub_pusharguments(ins->operands + 1, ins->nboperand - 1);
    int32_t target = zo_vub_getint(ins->operands);
    if ((uint32_t)target >= (uint32_t)t->runclass->nbinstruction)
        return zo_vub_badjump(); // the arguments stay on the data stack
    zo_vub_pushcall(t->runindex + 1);
    return zo_vub_jump(target);
}

// After a call that ran other code: the class and position of this instruction again,
// whatever the callee left above the entry pushed for it, then the next instruction.
static int32_t vub_resume(zo_tvub *c, int32_t index, int32_t top)
{
    zo_tvubcontainer *g = &zo_vub_container;
    if (g->callstacktop >= top)
        g->callstacktop = top - 1;
    zo_vub_thread.runclass = c;
    zo_vub_thread.runindex = index;
    zo_vub_thread.runinstruction = c->instruction + index;
    return zo_vub_next();
}

int32_t zo_vub_execcallvubfunction()
{
    zo_tvubthread *t = &zo_vub_thread;
    zo_tvubinstruction *ins = t->runinstruction;
    zo_tvub *target = (zo_tvub *)zo_vub_getlong(ins->operands);
    if (!target)
        return zo_vub_next(); // unresolved: nothing happens
    zo_tvub *c = t->runclass;
    int32_t index = t->runindex;
    if (zo_vub_callroom("'callvubfunction'", ins->line, c->name) != 0 ||
        zo_vub_dataroom(ins->nboperand + 1, ins->nboperand, "callvubfunction()") != 0)
        return -1;
    zo_vub_pushcall(index);
    int32_t top = zo_vub_container.callstacktop;
    vub_pusharguments(ins->operands + 2, ins->nboperand - 2);
    zo_vub_execute(target, zo_vub_getint(ins->operands + 1), 0, 0.0f, nullptr);
    return vub_resume(c, index, top);
}

int32_t zo_vub_execcallcfunction()
{
    zo_tvubthread *t = &zo_vub_thread;
    const zo_tvuboperand *slot = t->runinstruction->operands;
    if (!slot->lvalue)
        return zo_vub_next(); // unbound: register 0 keeps its values
    zo_tvub *c = t->runclass;
    int32_t index = t->runindex;
    if (zo_vub_callroom("'callcfunction'", t->runinstruction->line, c->name) != 0)
        return -1;
    zo_vub_pushcall(index);
    int32_t top = zo_vub_container.callstacktop;
    // the function reads its arguments from this instruction, still the running one
    switch (slot->ivalue) {
    case ZO_VUB_RESULTINT:
        zo_vub_resultint(((zo_tvubintfunction)slot->lvalue)());
        break;
    case ZO_VUB_RESULTFLOAT:
        zo_vub_resultfloat(((zo_tvubfloatfunction)slot->lvalue)());
        break;
    case ZO_VUB_RESULTLONG:
        zo_vub_resultlong((intptr_t)((zo_tvublongfunction)slot->lvalue)());
        break;
    case ZO_VUB_RESULTVOID:
        zo_vub_resultlong((intptr_t)((zo_tvubvoidfunction)slot->lvalue)());
        break;
    default:
        break;
    }
    return vub_resume(c, index, top);
}
