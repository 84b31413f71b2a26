// Global allocation operators routed to the engine's tagged allocator (zero-filled
// blocks). While the memory manager is not running they use the host allocator, and
// delete hands every block the manager did not give out back to the host.
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// The manager receives this tag together with __LINE__, so every block made by new is recorded
// under this file and not under the caller's.
static const char nd_file[] = "zo_newdelete";

// Requests beyond what the manager's int sizes can express are refused.
static const std::size_t nd_maxsize = (std::size_t)INT32_MAX / 2;

// Asked again on each call, because blocks can be requested before the manager starts and released
// after it stops.
static inline bool nd_running()
{
    return ptr_tlowmem->heaptotal != 0;
}

static void *nd_alloc(std::size_t size)
{
    if (size == 0)
        size = 1; // every new answers a distinct address
    // This test has to precede the int32_t cast below. Requests above 1073741823 bytes yield null,
    // which the throwing forms of new turn into bad_alloc.
    if (size > nd_maxsize)
        return nullptr;
    if (nd_running())
        return zo_mem_clearallocdebug((int32_t)size, nd_file, __LINE__);
    return std::calloc(1, size);
}

// Alignments up to ZO_LOWMEM_ALIGN take the ordinary route. nd_freealign makes the same split, so
// both must use the same threshold.
static void *nd_allocalign(std::size_t size, std::size_t align)
{
    if (align <= (std::size_t)ZO_LOWMEM_ALIGN)
        return nd_alloc(size);
    if (size == 0)
        size = 1;
    if (size > nd_maxsize || align > nd_maxsize)
        return nullptr;
    if (nd_running()) {
        void *p = zo_lowmem_allocaligndebug((int32_t)size, (int32_t)align, nd_file, __LINE__);
        // The block is cleared here so that aligned blocks start zeroed like those of nd_alloc.
        if (p)
            std::memset(p, 0, size);
        return p;
    }
    // Rounds up to a multiple of the alignment, as C11 requires for aligned_alloc: size 100 with
    // align 64 gives (100 + 63) / 64 * 64 = 128. The limits above keep the sum from overflowing.
    std::size_t rounded = (size + align - 1) / align * align;
    void *p = std::aligned_alloc(align, rounded);
    if (p)
        std::memset(p, 0, rounded);
    return p;
}

static void nd_free(void *p)
{
    if (!p)
        return;
    // Both tests are needed: a block from calloc made before the manager started is released while
    // it runs, and must go to std::free.
    if (nd_running() && zo_lowmem_isheapaddress(p))
        zo_mem_deallocdebug(p, nd_file, __LINE__);
    else
        std::free(p);
}

static void nd_freealign(void *p, std::size_t align)
{
    // Only blocks above this alignment came from the aligned allocator, so smaller ones return
    // through nd_free.
    if (align <= (std::size_t)ZO_LOWMEM_ALIGN) {
        nd_free(p);
        return;
    }
    if (!p)
        return;
    if (nd_running() && zo_lowmem_isheapaddress(p))
        zo_lowmem_deallocaligndebug(p, nd_file, __LINE__);
    else
        std::free(p);
}

// Shared by the throwing forms; the nothrow forms hand the null to the caller.
static void *nd_orthrow(void *p)
{
    if (!p)
        throw std::bad_alloc();
    return p;
}

void *operator new(std::size_t size)
{
    return nd_orthrow(nd_alloc(size));
}

void *operator new[](std::size_t size)
{
    return nd_orthrow(nd_alloc(size));
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return nd_alloc(size);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return nd_alloc(size);
}

void *operator new(std::size_t size, std::align_val_t align)
{
    return nd_orthrow(nd_allocalign(size, (std::size_t)align));
}

void *operator new[](std::size_t size, std::align_val_t align)
{
    return nd_orthrow(nd_allocalign(size, (std::size_t)align));
}

void *operator new(std::size_t size, std::align_val_t align, const std::nothrow_t &) noexcept
{
    return nd_allocalign(size, (std::size_t)align);
}

void *operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t &) noexcept
{
    return nd_allocalign(size, (std::size_t)align);
}

void operator delete(void *p) noexcept
{
    nd_free(p);
}

void operator delete[](void *p) noexcept
{
    nd_free(p);
}

// The size is ignored, since nd_free picks the owner from the address alone.
void operator delete(void *p, std::size_t) noexcept
{
    nd_free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    nd_free(p);
}

// The language calls this form when a constructor throws after a nothrow new.
void operator delete(void *p, const std::nothrow_t &) noexcept
{
    nd_free(p);
}

void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    nd_free(p);
}

void operator delete(void *p, std::align_val_t align) noexcept
{
    nd_freealign(p, (std::size_t)align);
}

void operator delete[](void *p, std::align_val_t align) noexcept
{
    nd_freealign(p, (std::size_t)align);
}

void operator delete(void *p, std::size_t, std::align_val_t align) noexcept
{
    nd_freealign(p, (std::size_t)align);
}

void operator delete[](void *p, std::size_t, std::align_val_t align) noexcept
{
    nd_freealign(p, (std::size_t)align);
}

void operator delete(void *p, std::align_val_t align, const std::nothrow_t &) noexcept
{
    nd_freealign(p, (std::size_t)align);
}

void operator delete[](void *p, std::align_val_t align, const std::nothrow_t &) noexcept
{
    nd_freealign(p, (std::size_t)align);
}
