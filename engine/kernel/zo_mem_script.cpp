// Script registrations of the allocation front end and of the tracked script blocks;
// the front end's blocks are tagged with the running script's name and line.
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_memsecure.h"
#include "engine/script/zo_vubwrap.h"

// Publishes two families of operations to scripts, the allocation front end and the tracked script
// blocks, each with its own row list, wrappers, table and install function. Each list is expanded
// once into wrappers and once into table entries, so a row added to a list reaches both. The two
// install functions are independent: registering one family does not register the other.
static const char memsource[] = "zo_mem";
static const char memsecuresource[] = "zo_memsecure";

// Rows are X(script name, native function, argument kinds, result kind). VOID stands on rows whose
// native function returns an address; INT also covers those that return nothing, such as install
// and dealloc. In "piNL" the script gives an address and a size, and its name and line fill the
// last two parameters.
#define ZO_MEM_SCRIPT(X)                                                                           \
    X(ginstall, zo_mem_ginstall, "o", INT)                                                         \
    X(install, zo_mem_install, "", INT)                                                            \
    X(uninstall, zo_mem_uninstall, "", INT)                                                        \
    X(usefreelist, zo_mem_usefreelist, "", INT)                                                    \
    X(nofreelist, zo_mem_nofreelist, "", INT)                                                      \
    X(isfreelistused, zo_mem_isfreelistused, "", INT)                                              \
    X(alloc, zo_mem_allocdebug, "iNL", VOID)                                                       \
    X(dealloc, zo_mem_deallocdebug, "pNL", INT)                                                    \
    X(clearalloc, zo_mem_clearallocdebug, "iNL", VOID)                                             \
    X(realloc, zo_mem_reallocdebug, "piNL", VOID)                                                  \
    X(copyalloc, zo_mem_copyallocdebug, "piNL", VOID)                                              \
    X(getsize, zo_mem_getsize, "p", INT)

// These kinds have no N or L: the native functions take no tag, so alloc is "i" here against "iNL"
// in the list above.
#define ZO_MEMSECURE_SCRIPT(X)                                                                     \
    X(ginstall, zo_memsecure_ginstall, "o", INT)                                                   \
    X(init, zo_memsecure_init, "", INT)                                                            \
    X(reset, zo_memsecure_reset, "", INT)                                                          \
    X(alloc, zo_memsecure_alloc, "i", VOID)                                                        \
    X(dealloc, zo_memsecure_dealloc, "p", INT)                                                     \
    X(clearalloc, zo_memsecure_clearalloc, "i", VOID)                                              \
    X(realloc, zo_memsecure_realloc, "pi", VOID)                                                   \
    X(copyalloc, zo_memsecure_copyalloc, "pi", VOID)                                               \
    X(deallocall, zo_memsecure_deallocall, "", INT)

// The first argument, mem here and memsecure below, keeps the two sets of wrappers apart, since
// both lists have rows such as alloc and ginstall.
#define GEN_ZO_MEM_DEFINE(name, fn, kinds, kind) ZO_VUBWRAP_DEFINE(mem, memsource, name, fn, kinds)
ZO_MEM_SCRIPT(GEN_ZO_MEM_DEFINE)
#define GEN_ZO_MEMSECURE_DEFINE(name, fn, kinds, kind)                                             \
    ZO_VUBWRAP_DEFINE(memsecure, memsecuresource, name, fn, kinds)
ZO_MEMSECURE_SCRIPT(GEN_ZO_MEMSECURE_DEFINE)

static const zo_tvubreg memtable[] = {
#define GEN_ZO_MEM_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(mem, "zo_mem_", name, kind)
    ZO_MEM_SCRIPT(GEN_ZO_MEM_ENTRY)};
static const zo_tvubreg memsecuretable[] = {
#define GEN_ZO_MEMSECURE_ENTRY(name, fn, kinds, kind)                                              \
    ZO_VUBWRAP_ENTRY(memsecure, "zo_memsecure_", name, kind)
    ZO_MEMSECURE_SCRIPT(GEN_ZO_MEMSECURE_ENTRY)};
// The install functions below pass the counts as literals. A row added or removed stops the build
// here until the number is changed, and the same number must then be changed in the matching
// install call; otherwise a new last entry would go unregistered.
static_assert(sizeof(memtable) / sizeof(memtable[0]) == 12, "12 names");
static_assert(sizeof(memsecuretable) / sizeof(memsecuretable[0]) == 9, "9 names");

void zo_mem_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, memtable, 12);
}

// Registers only the tracked-block table; its 9 is tied to the second assertion above.
void zo_memsecure_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, memsecuretable, 9);
}
