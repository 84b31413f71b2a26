// Allocation front end: forwards the tagged interface to the low-level memory
// manager and keeps the switch between in-place and moving resizes.
#include "engine/kernel/zo_mem.h"

#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_lowmem.h"

// Passes tagged allocation calls straight to the low-level manager and holds one shared state: a
// flag word and four array slots. The flag is only stored and reported here; the forwarding calls
// do not look at it. Install nulls the slots without freeing anything, so it belongs before they
// are filled, and uninstall releases those whose arrays are empty.
static zo_tmem mem_state;
zo_tmem *const ptr_tmem = &mem_state;

static const char mem_ownfile[] = "zo_mem.cpp";

void *zo_mem_allocdebug(int32_t size, const char *file, int32_t line)
{
    return zo_lowmem_allocdebug(size, file, line);
}

void *zo_mem_clearallocdebug(int32_t size, const char *file, int32_t line)
{
    return zo_lowmem_clearallocdebug(size, file, line);
}

void *zo_mem_copyallocdebug(const void *source, int32_t size, const char *file, int32_t line)
{
    return zo_lowmem_copyallocdebug(source, size, file, line);
}

void *zo_mem_reallocdebug(void *block, int32_t size, const char *file, int32_t line)
{
    return zo_lowmem_reallocdebug(block, size, file, line);
}

void zo_mem_deallocdebug(void *block, const char *file, int32_t line)
{
    zo_lowmem_deallocdebug(block, file, line);
}

int32_t zo_mem_getsize(void *block)
{
    return zo_lowmem_getsize(block);
}

void zo_mem_nofreelist()
{
    mem_state.flags |= ZO_MEM_NOFREELIST;
}

void zo_mem_usefreelist()
{
    mem_state.flags &= ~ZO_MEM_NOFREELIST;
}

int32_t zo_mem_isfreelistused()
{
    return (mem_state.flags & ZO_MEM_NOFREELIST) ? 1 : 0;
}

void zo_mem_install()
{
    for (auto &slot : mem_state.slots)
        slot = nullptr;
}

void zo_mem_uninstall()
{
    for (auto &slot : mem_state.slots) {
        // An array that still has cells stays allocated and keeps its slot, so a later uninstall
        // can release it once it is empty.
        if (slot && zo_xarray_getnbcell(slot) == 0) {
            zo_xarray_freedebug(slot, mem_ownfile, __LINE__);
            slot = nullptr;
        }
    }
}
