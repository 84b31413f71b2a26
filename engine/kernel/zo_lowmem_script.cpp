// Script registration of the low-level memory manager: its operations under their
// own names, the allocating ones tagged with the running script's name and line.
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/script/zo_vubwrap.h"

// Makes the low-level memory manager callable from scripts. One row list gives each operation's
// script name, native function, argument kinds and result kind. It is expanded twice, first into
// wrapper functions and then into the table that the install function hands to the script engine,
// so wrappers and table stay in step. Small local adapters stand in where a native function takes
// a typed pointer that a script holds only as a plain address, and one adds a zero fill to the
// aligned allocation. The file keeps no state of its own.
static const char scriptsource[] = "zo_lowmem";

// An aligned block, zero-filled from the aligned address.
static void *clearallocaligndebug(int32_t size, int32_t align, const char *file, int32_t line)
{
    // The caller's name and line go through unchanged, so the block carries the script's tag and
    // not one of this adapter.
    void *p = zo_lowmem_allocaligndebug(size, align, file, line);
    // A null result skips the fill and is handed back as it is. Otherwise exactly size bytes are
    // cleared, counted from the address the script receives: for size 100 and align 64, bytes 0 to
    // 99 from the returned address.
    if (p)
        zo_dsp_fill(p, 0, size);
    return p;
}

// The row passes the callback as kind p, a plain address, and the cast gives it the type the
// manager takes. The compiler cannot check this, so the address must belong to a function with the
// signature of zo_lowmemidcb.
static int32_t setidcallbackscript(void *callback, int32_t id)
{
    return zo_lowmem_setidcallback((zo_lowmemidcb)callback, id);
}

// The cast here is to zo_lowmemerrorcb, a different type from the one in setidcallbackscript, so a
// function written for one setter does not suit the other.
static int32_t setcrccallbackscript(void *callback)
{
    return zo_lowmem_setcrccallback((zo_lowmemerrorcb)callback);
}

// The address is reinterpreted, not looked up: it has to be one that the manager can read as a
// zo_tlowmemblock.
static int32_t idcallbackscript(void *block)
{
    return zo_lowmem_idcallback((zo_tlowmemblock *)block);
}

// Rows are X(script name, native function, argument kinds, result kind). The kinds follow the
// native parameters in order: alloc has "iNL" for size, file and line, where the script writes
// only the size and N and L supply its name and line. VOID marks results that are addresses, as
// for alloc. A changed native signature needs its kinds string changed too, and a row whose native
// function is an adapter above must keep that adapter's parameter order.
#define ZO_LOWMEM_SCRIPT(X)                                                                        \
    X(ginstall, zo_lowmem_ginstall, "o", INT)                                                      \
    X(init, zo_lowmem_init, "i", INT)                                                              \
    X(reset, zo_lowmem_reset, "", INT)                                                             \
    X(addcustomheap, zo_lowmem_addcustomheap, "pi", INT)                                           \
    X(getprimaryheap, zo_lowmem_getprimaryheap, "", VOID)                                          \
    X(setprimaryheap, zo_lowmem_setprimaryheap, "p", INT)                                          \
    X(checkall, zo_lowmem_checkalldebug, "NL", INT)                                                \
    X(alloc, zo_lowmem_allocdebug, "iNL", VOID)                                                    \
    X(allocalign, zo_lowmem_allocaligndebug, "iiNL", VOID)                                         \
    X(dealloc, zo_lowmem_deallocdebug, "pNL", INT)                                                 \
    X(deallocalign, zo_lowmem_deallocaligndebug, "pNL", INT)                                       \
    X(clearalloc, zo_lowmem_clearallocdebug, "iNL", VOID)                                          \
    X(clearallocalign, clearallocaligndebug, "iiNL", VOID)                                         \
    X(realloc, zo_lowmem_reallocdebug, "piNL", VOID)                                               \
    X(copyalloc, zo_lowmem_copyallocdebug, "piNL", VOID)                                           \
    X(getsize, zo_lowmem_getsize, "p", INT)                                                        \
    X(getsizealign, zo_lowmem_getsizealign, "p", INT)                                              \
    X(getnbheap, zo_lowmem_getnbheap, "", INT)                                                     \
    X(getheap, zo_lowmem_getheap, "iPI", INT)                                                      \
    X(gettotal, zo_lowmem_gettotal, "", INT)                                                       \
    X(gettotalmax, zo_lowmem_gettotalmax, "", INT)                                                 \
    X(getmaxused, zo_lowmem_getmaxused, "", INT)                                                   \
    X(getfree, zo_lowmem_getfree, "", INT)                                                         \
    X(getlargest, zo_lowmem_getlargest, "", INT)                                                   \
    X(getused, zo_lowmem_getused, "", INT)                                                         \
    X(getnbusedblock, zo_lowmem_getnbusedblock, "", INT)                                           \
    X(getnbfreeblock, zo_lowmem_getnbfreeblock, "", INT)                                           \
    X(getblock, zo_lowmem_getblock, "i", VOID)                                                     \
    X(getblocksize, zo_lowmem_getblocksize, "i", INT)                                              \
    X(getblockid, zo_lowmem_getblockid, "i", INT)                                                  \
    X(getblockfile, zo_lowmem_getblockfile, "i", VOID)                                             \
    X(getblockline, zo_lowmem_getblockline, "i", INT)                                              \
    X(printblock, zo_lowmem_printblock, "i", INT)                                                  \
    X(getheapmaxused, zo_lowmem_getheapmaxused, "i", INT)                                          \
    X(getheapfree, zo_lowmem_getheapfree, "i", INT)                                                \
    X(getheaplargest, zo_lowmem_getheaplargest, "i", INT)                                          \
    X(getheapused, zo_lowmem_getheapused, "i", INT)                                                \
    X(getheapnbusedblock, zo_lowmem_getheapnbusedblock, "i", INT)                                  \
    X(getheapnbfreeblock, zo_lowmem_getheapnbfreeblock, "i", INT)                                  \
    X(setidcallback, setidcallbackscript, "pi", INT)                                               \
    X(idcallback, idcallbackscript, "p", INT)                                                      \
    X(setcrccallback, setcrccallbackscript, "p", INT)                                              \
    X(getfile, zo_lowmem_getfile, "bi", INT)                                                       \
    X(getline, zo_lowmem_getline, "i", INT)                                                        \
    X(printstatus, zo_lowmem_printstatus, "", INT)                                                 \
    X(getvalidaddress, zo_lowmem_getvalidaddress, "pII", INT)                                      \
    X(drawheap, zo_lowmem_drawheap, "", INT)

// Turns a row into its wrapper function; the result kind is not used here, only by the table entry
// below.
#define GEN_ZO_LOWMEM_DEFINE(name, fn, kinds, kind)                                                \
    ZO_VUBWRAP_DEFINE(lowmem, scriptsource, name, fn, kinds)
// Has to stand before the table, whose entries refer to the wrappers generated here.
ZO_LOWMEM_SCRIPT(GEN_ZO_LOWMEM_DEFINE)

static const zo_tvubreg scripttable[] = {
#define GEN_ZO_LOWMEM_ENTRY(name, fn, kinds, kind)                                                 \
    ZO_VUBWRAP_ENTRY(lowmem, "zo_lowmem_", name, kind)
    ZO_LOWMEM_SCRIPT(GEN_ZO_LOWMEM_ENTRY)};

// The entry count comes from the table's size, so a new row in the list is registered without a
// change here.
void zo_lowmem_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, scripttable,
                         (int32_t)(sizeof(scripttable) / sizeof(scripttable[0])));
}
