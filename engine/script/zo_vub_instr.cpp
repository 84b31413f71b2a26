// The virtual machine's instruction table: names, ids and operand counts of the 78
// instructions, with the execute handler that reference resolution copies into every
// instruction record of that id.
#include "engine/script/zo_vub_exec.h"

// rem is a comment line and never makes a record: it has no handler.
#define zo_vub_execrem nullptr

const zo_tvubinstructiondef zo_vub_instructiontable[ZO_VUB_NBINSTRUCTION] = {
#define GEN_ZO_VUB_INSTRUCTION(name, id, nboperand, variadic)                                      \
    {#name, id, nboperand, variadic, zo_vub_exec##name},
    ZO_VUB_INSTRUCTIONS(GEN_ZO_VUB_INSTRUCTION)
#undef GEN_ZO_VUB_INSTRUCTION
};

#undef zo_vub_execrem

// The machine finds a handler by indexing the table with the id.
static constexpr int32_t vub_ids[] = {
#define GEN_ZO_VUB_ID(name, id, nboperand, variadic) id,
    ZO_VUB_INSTRUCTIONS(GEN_ZO_VUB_ID)
#undef GEN_ZO_VUB_ID
};
static constexpr bool vub_idsinorder()
{
    for (int32_t i = 0; i < ZO_VUB_NBINSTRUCTION; i++)
        if (vub_ids[i] != i)
            return false;
    return true;
}
static_assert(vub_idsinorder(), "entry n of the instruction table has the id n");
static_assert(ZO_VUB_NBINSTRUCTION == 78, "ids 0x00 to 0x4d");

const zo_tvubinstructiondef *zo_vub_getinstructiondef(int32_t id)
{
    if (id < 0 || id >= ZO_VUB_NBINSTRUCTION)
        return nullptr;
    return &zo_vub_instructiontable[id];
}
