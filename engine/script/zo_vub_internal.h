// Operations the script runtime's files share among themselves: link groups, the
// shared table's release, and the parts of a class release.
#pragma once

#include <cstdint>

#include "engine/script/zo_vubclass.h"

// The records behind ptr_tvubcontainer and ptr_tvubthread; the machine's hot paths
// reach them directly.
extern zo_tvubcontainer zo_vub_container;
extern zo_tvubthread zo_vub_thread;

inline void zo_vub_setoperand(zo_tvuboperand *op, int32_t kind, int32_t ivalue, float fvalue,
                              intptr_t lvalue)
{
    op->kind = kind;
    op->ivalue = ivalue;
    op->fvalue = fvalue;
    op->lvalue = lvalue;
}

// Whether an operand text is a number: resolution keeps what such an operand holds and
// never looks it up as a name.
inline int32_t zo_vub_isnumbertext(const char *text)
{
    return (text[0] >= '0' && text[0] <= '9') || text[0] == '-';
}

// Decodes every instruction of a resolved class into the form the machine's fast loop
// runs it in; resolution calls it, and so must anything that changes operands afterwards.
void zo_vub_decode(zo_tvub *script);
// Decodes the listed instructions again after their operands changed (the whole class
// when one of them is a goto, which others are decoded past); the result is the same
// as zo_vub_decode's.
void zo_vub_decodeinstructions(zo_tvub *script, const int32_t *indexes, int32_t count);

// Position of the class in the loaded classes, -1 when it is not loaded.
int32_t zo_vub_getclassindex(const zo_tvub *script);

// Link groups by their index in the runtime record.
int32_t zo_vub_newlinkgroup();
void zo_vub_linkgroupadd(int32_t group, zo_tvub *script);
void zo_vub_deletelinkgroup(int32_t group);
int32_t zo_vub_linkgroupholds(int32_t group, const zo_tvub *script);
// The first group that holds the class, -1 when none does.
int32_t zo_vub_getlinkgroup(const zo_tvub *script);

void zo_vub_freevariabletable();
void zo_vub_freestacks();
// With no class loaded: the shared table and the stacks go.
void zo_vub_releaseifempty();

// Everything a class record owns but its shared variables and the record itself.
void zo_vub_freeclassdata(zo_tvub *script);
// The full release; forget 0 skips unresolving other classes' references (when all go).
void zo_vub_releaseclassfull(zo_tvub *script, int32_t forget);
