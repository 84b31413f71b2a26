// Class-layer facade of the low-level memory manager. The allocating and checking
// methods carry the class layer's own tag instead of the caller's.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/kernel/zo_lowmem.h"

// clang-format off
#define ZO_LOWMEM_CLASS(X) \
    X(lowmem, addcustomheap) \
    X(lowmem, getprimaryheap) \
    X(lowmem, setprimaryheap) \
    X(lowmem, printstatus)
// clang-format on

// Rows: (result, method, parameters, function, call arguments).
// clang-format off
#define ZO_LOWMEM_CLASSTAGGED(X)                                                             \
    X(void, checkall, (), zo_lowmem_checkalldebug, (ZO_CLASS_TAG))                           \
    X(void *, alloc, (int32_t size), zo_lowmem_allocdebug, (size, ZO_CLASS_TAG))             \
    X(void *, allocalign, (int32_t size, int32_t alignment), zo_lowmem_allocaligndebug,      \
      (size, alignment, ZO_CLASS_TAG))                                                       \
    X(void, dealloc, (void *block), zo_lowmem_deallocdebug, (block, ZO_CLASS_TAG))           \
    X(void, deallocalign, (void *block), zo_lowmem_deallocaligndebug, (block, ZO_CLASS_TAG))
// clang-format on

class zo_lowmem
{
public:
    static constexpr char source[] = "zo_lowmem.h";

    zo_lowmem() = delete;
    ZO_LOWMEM_CLASS(ZO_CLASS_STATIC)
    ZO_LOWMEM_CLASSTAGGED(ZO_CLASS_FUNCTION)
};
