// Class-layer facade of the allocation front end. The allocating methods carry the
// class layer's own tag instead of the caller's.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/kernel/zo_mem.h"

// clang-format off
#define ZO_MEM_CLASS(X) \
    X(mem, nofreelist)
// clang-format on

// Rows: (result, method, parameters, function, call arguments).
// clang-format off
#define ZO_MEM_CLASSTAGGED(X)                                                           \
    X(void *, alloc, (int32_t size), zo_mem_allocdebug, (size, ZO_CLASS_TAG))           \
    X(void, dealloc, (void *block), zo_mem_deallocdebug, (block, ZO_CLASS_TAG))         \
    X(void *, clearalloc, (int32_t size), zo_mem_clearallocdebug, (size, ZO_CLASS_TAG))
// clang-format on

class zo_mem
{
public:
    static constexpr char source[] = "zo_mem.h";

    zo_mem() = delete;
    ZO_MEM_CLASS(ZO_CLASS_STATIC)
    ZO_MEM_CLASSTAGGED(ZO_CLASS_FUNCTION)
};
