// Shared part of the script run fuzz targets: every label of a class run from cleared
// stacks under an instruction budget, unless the class reaches raw memory or code
// outside itself (peek, poke, addressof, member access, native and cross-class calls),
// which the language allows by definition.
#pragma once

#include "fuzz/vub_fuzz.h"

#include "engine/script/zo_vub.h"

enum { VUBRUNFUZZ_BUDGET = 20000 };

static bool vubrunfuzz_runnable(const zo_tvub *c)
{
    for (int32_t i = 0; i < c->nbinstruction; i++) {
        const zo_tvubinstruction &ins = c->instruction[i];
        if ((ins.id >= ZO_VUBID_peekint8 && ins.id <= ZO_VUBID_addressof) ||
            ins.id == ZO_VUBID_callcfunction || ins.id == ZO_VUBID_callvubfunction)
            return false;
        for (int32_t k = 0; k < ins.nboperand && ins.operands; k++)
            if (ins.operands[k].membertype != ZO_VUB_MEMBERNONE)
                return false;
    }
    return true;
}

static void vubrunfuzz_runlabels(zo_tvub *c)
{
    if (!vubrunfuzz_runnable(c))
        return;
    zo_tvubcontainer *g = ptr_tvubcontainer;
    zo_vub_setinstructionbudget(VUBRUNFUZZ_BUDGET);
    for (int32_t e = 0; e < c->nblabel; e++) {
        g->callstacktop = 0;
        g->datastacktop = 0;
        g->breakmode = 0;
        int32_t start = c->label[e].instruction;
        if (start < c->nbinstruction)
            zo_vub_execute(c, start, e, 0.5f, nullptr);
        if (ptr_tvubthread->runclass || ptr_tvubthread->stringstack)
            abort(); // an outermost run ends with no class running and no string stack
    }
    zo_vub_setinstructionbudget(0);
    g->callstacktop = 0;
    g->datastacktop = 0;
    g->breakmode = 0;
}
