// Cell pool: a block of cells and a stack of the free ones.
#include "engine/kernel/zo_memarray.h"

#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"

#include <cstring>

static const char ma_ownfile[] = "zo_memarray.cpp";

// Stack entry i = cell i, so the top of the stack is the highest cell.
static void ma_fillstack(zo_tmemarray *pool)
{
    // the pool's fields are read once: the stack's stores could otherwise change them
    void **stack = pool->stack;
    uint8_t *cell = pool->cells;
    const intptr_t size = pool->cellsize;
    const int32_t count = pool->count;
    int32_t i = 0;
#if defined(__GNUC__) && UINTPTR_MAX == UINT64_MAX
    // four entries a round in two vectors of two addresses: a pool of the 3D core is
    // refilled every frame, and one address a store is what bounds the plain loop
    typedef uint64_t addresses __attribute__((vector_size(16)));
    const uint64_t first = (uint64_t)(uintptr_t)cell, step = (uint64_t)size;
    addresses low = {first, first + step}, high = {first + 2 * step, first + 3 * step};
    const addresses ahead = {4 * step, 4 * step};
    for (; i + 4 <= count; i += 4) {
        std::memcpy(stack + i, &low, sizeof(low));
        std::memcpy(stack + i + 2, &high, sizeof(high));
        low += ahead;
        high += ahead;
    }
    cell += (intptr_t)i * size;
#endif
    for (; i < count; i++, cell += size)
        stack[i] = cell;
    pool->freecount = count;
}

zo_tmemarray *zo_memarray_new(int32_t cellsize, int32_t count)
{
    int64_t bytes = (int64_t)cellsize * count;
    int64_t stackbytes = (int64_t)sizeof(void *) * count;
    if (cellsize <= 0 || count < 0 || bytes > INT32_MAX || stackbytes > INT32_MAX)
        return nullptr;
    zo_tmemarray *pool =
        (zo_tmemarray *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tmemarray), ma_ownfile, __LINE__);
    if (!pool)
        return nullptr;
    pool->cellsize = cellsize;
    pool->count = count;
    pool->cells = (uint8_t *)zo_mem_clearallocdebug((int32_t)bytes, ma_ownfile, __LINE__);
    pool->stack = (void **)zo_mem_allocdebug((int32_t)stackbytes, ma_ownfile, __LINE__);
    ma_fillstack(pool);
    return pool;
}

void zo_memarray_free(zo_tmemarray *pool)
{
    if (!pool)
        return;
    zo_mem_deallocdebug(pool->stack, ma_ownfile, __LINE__);
    zo_mem_deallocdebug(pool->cells, ma_ownfile, __LINE__);
    zo_mem_deallocdebug(pool, ma_ownfile, __LINE__);
}

void zo_memarray_reinit(zo_tmemarray *pool)
{
    if (pool)
        ma_fillstack(pool);
}

void *zo_memarray_alloc(zo_tmemarray *pool)
{
    if (!pool || pool->freecount == 0)
        return nullptr;
    return pool->stack[--pool->freecount];
}

void *zo_memarray_clearalloc(zo_tmemarray *pool)
{
    void *cell = zo_memarray_alloc(pool);
    if (cell)
        memset(cell, 0, (size_t)pool->cellsize);
    return cell;
}

void zo_memarray_dealloc(zo_tmemarray *pool, void *cell)
{
    if (!pool)
        return;
    if (pool->freecount >= pool->count) {
        zo_lowmem_error("Error found in zo_memarray_dealloc().", nullptr);
        return;
    }
    pool->stack[pool->freecount++] = cell;
}

int32_t zo_memarray_getnbtotalcell(zo_tmemarray *pool)
{
    return pool ? pool->count : 0;
}

int32_t zo_memarray_getnbusedcell(zo_tmemarray *pool)
{
    return pool ? pool->count - pool->freecount : 0;
}

int32_t zo_memarray_getnbfreecell(zo_tmemarray *pool)
{
    return pool ? pool->freecount : 0;
}

void *zo_memarray_getparentclass(zo_tmemarray *pool)
{
    return pool ? pool->parent : nullptr;
}

void zo_memarray_setparentclass(zo_tmemarray *pool, void *parent, zo_memarraycallback callback)
{
    if (!pool)
        return;
    pool->parent = parent;
    pool->callback = callback;
}
