// Cell pool: fixed-size cells handed out in constant time from one block allocated in
// advance, highest address first, the last cell given back being the next one taken.
#pragma once

#include <cstdint>

typedef void (*zo_memarraycallback)(void *parent);

struct zo_tmemarray {
    void *parent;                 // wrapper object that owns the pool, or null
    zo_memarraycallback callback; // stored with the parent; never called by the pool
    void **stack;                 // cell count entries; the first freecount are free cells
    int32_t freecount;
    uint8_t *cells; // cell count x cell size bytes
    int32_t cellsize;
    int32_t count;
};

// Null for a non-positive cell size, a negative count or a block too large to address.
zo_tmemarray *zo_memarray_new(int32_t cellsize, int32_t count);
void zo_memarray_free(zo_tmemarray *pool);
void zo_memarray_reinit(zo_tmemarray *pool);
void *zo_memarray_alloc(zo_tmemarray *pool);
void *zo_memarray_clearalloc(zo_tmemarray *pool);
void zo_memarray_dealloc(zo_tmemarray *pool, void *cell);
int32_t zo_memarray_getnbtotalcell(zo_tmemarray *pool);
int32_t zo_memarray_getnbusedcell(zo_tmemarray *pool);
int32_t zo_memarray_getnbfreecell(zo_tmemarray *pool);
void *zo_memarray_getparentclass(zo_tmemarray *pool);
void zo_memarray_setparentclass(zo_tmemarray *pool, void *parent, zo_memarraycallback callback);
void zo_memarray_ginstall(struct zo_tvub *script); // script registration
