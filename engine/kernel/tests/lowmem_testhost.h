// Test helper for the memory manager: raw driver memory from the host allocator with
// call counters and a refusal threshold, and a scoped run of the manager over it.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"

namespace lowmemtest
{

struct RawStats {
    int allocs = 0, frees = 0, reallocs = 0;
    int32_t refuseabove = INT32_MAX; // requests above this size are refused
    int32_t lastsize = 0;            // size of the last granted allocation
};
inline RawStats raw;

inline void *rawalloc(int32_t size)
{
    if (size <= 0 || size > raw.refuseabove)
        return nullptr;
    raw.allocs++;
    raw.lastsize = size;
    return std::malloc((size_t)size);
}

inline void rawfree(void *p)
{
    if (p)
        raw.frees++;
    std::free(p);
}

inline void *rawresize(void *p, int32_t size)
{
    raw.reallocs++;
    if (size == 0) {
        rawfree(p);
        return nullptr;
    }
    return std::realloc(p, (size_t)size);
}

// Points the driver's raw memory words at the host and runs the manager for a scope.
class ManagerRun
{
public:
    explicit ManagerRun(int32_t size = 1048576, int32_t debugmode = 0)
        : m_alloc(ptr_tplugin->rawalloc), m_free(ptr_tplugin->rawfree),
          m_resize(ptr_tplugin->rawresize)
    {
        raw = RawStats();
        ptr_tplugin->rawalloc = rawalloc;
        ptr_tplugin->rawfree = rawfree;
        ptr_tplugin->rawresize = rawresize;
        zo_sys_setdebugmode(debugmode);
        zo_lowmem_init(size);
    }
    ~ManagerRun()
    {
        zo_lowmem_reset();
        zo_sys_setdebugmode(0);
        ptr_tplugin->rawalloc = m_alloc;
        ptr_tplugin->rawfree = m_free;
        ptr_tplugin->rawresize = m_resize;
    }
    ManagerRun(const ManagerRun &) = delete;
    ManagerRun &operator=(const ManagerRun &) = delete;

private:
    zo_tdriverallocfunction m_alloc;
    zo_tdriverfreefunction m_free;
    zo_tdriverresizefunction m_resize;
};

// Uses the host memory words without starting the manager (raw driver mode).
inline void useHostMemory()
{
    ptr_tplugin->rawalloc = rawalloc;
    ptr_tplugin->rawfree = rawfree;
    ptr_tplugin->rawresize = rawresize;
}

} // namespace lowmemtest
