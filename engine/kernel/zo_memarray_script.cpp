// Script registration of the cell pool; the pool and cell come back through
// by-reference arguments where the script forms say so.
#include "engine/kernel/zo_memarray.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Lets scripts create and use cell pools. Adapters reshape the native calls whose result is a pool
// or a cell: the address is written through a by-reference argument and the return value becomes a
// status. The row list then yields both the wrappers and the table that the install function
// registers.
static const char scriptsource[] = "zo_memarray";

// Its row uses kind p, so a null pool gets as far as this function and is answered with null.
static void *getparentscript(zo_tmemarray *pool)
{
    return pool ? zo_memarray_getparentclass(pool) : nullptr;
}

// The callback goes through zo_vub_checkcallback under the script-visible name, and what that
// returns is what the pool stores. A null pool changes nothing and still answers 0.
static int32_t setparentscript(zo_tmemarray *pool, void *parent, void *callback)
{
    if (pool)
        zo_memarray_setparentclass(
            pool, parent,
            (zo_memarraycallback)zo_vub_checkcallback("zo_memarray_setparentclass", callback));
    return 0;
}

// Only a cell size of 0 is reported and answered with -1. Other refusals show as a null pool with
// status 0: 200,000,000 cells of 16 bytes need 3,200,000,000 bytes, above INT32_MAX, so
// zo_memarray_new returns null. A script must therefore test the pool as well as the status.
static int32_t newscript(zo_tmemarray **pool, int32_t cellsize, int32_t count)
{
    if (cellsize == 0) {
        *pool = nullptr;
        zo_vubtools_error(scriptsource, __LINE__);
        return -1;
    }
    *pool = zo_memarray_new(cellsize, count);
    return 0;
}

// Status 0 does not mean that a cell was found: an exhausted pool writes null to the cell and
// still answers 0.
static int32_t allocscript(zo_tmemarray *pool, void **cell)
{
    *cell = zo_memarray_alloc(pool);
    return 0;
}

// As allocscript, but a cell that was found has all its cellsize bytes zeroed first.
static int32_t clearallocscript(zo_tmemarray *pool, void **cell)
{
    *cell = zo_memarray_clearalloc(pool);
    return 0;
}

// Rows: X(name, native, kinds, value answered after a null report).
#define ZO_MEMARRAY_SCRIPT(X)                                                                      \
    X(ginstall, zo_memarray_ginstall, "o", 0)                                                      \
    X(getparentclass, getparentscript, "p", 0)                                                     \
    X(setparentclass, setparentscript, "ppp", 0)                                                   \
    X(new, newscript, "Pii", 0)                                                                    \
    X(reinit, zo_memarray_reinit, "o", -1)                                                         \
    X(free, zo_memarray_free, "o", -1)                                                             \
    X(alloc, allocscript, "oP", -1)                                                                \
    X(clearalloc, clearallocscript, "oP", -1)                                                      \
    X(dealloc, zo_memarray_dealloc, "oo", -1)                                                      \
    X(getnbtotalcell, zo_memarray_getnbtotalcell, "o", 0)                                          \
    X(getnbusedcell, zo_memarray_getnbusedcell, "o", 0)                                            \
    X(getnbfreecell, zo_memarray_getnbfreecell, "o", 0)

// The fourth column is a failure value, not a result kind, so the table entries below pass AUTO as
// the kind.
#define GEN_ZO_MEMARRAY_DEFINE(name, fn, kinds, fail)                                              \
    ZO_VUBWRAP_DEFINE_FAIL(memarray, scriptsource, name, fn, kinds, fail)
ZO_MEMARRAY_SCRIPT(GEN_ZO_MEMARRAY_DEFINE)

static const zo_tvubreg scripttable[] = {
#define GEN_ZO_MEMARRAY_ENTRY(name, fn, kinds, fail)                                               \
    ZO_VUBWRAP_ENTRY(memarray, "zo_memarray_", name, AUTO)
    ZO_MEMARRAY_SCRIPT(GEN_ZO_MEMARRAY_ENTRY)};
// Guards the literal 12 in the install function; change both when a row is added or removed.
static_assert(sizeof(scripttable) / sizeof(scripttable[0]) == 12, "12 names");

void zo_memarray_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, scripttable, 12);
}
