// Script registration of the address-range allocator; blocks are tagged with the
// running script's name and line, and identified by their nodes.
#include "engine/kernel/zo_virtualmem.h"
#include "engine/script/zo_vubwrap.h"

// Binds the allocator to scripts from one list of rows, where a row holds the script name, the C++
// function, the argument kinds and the result kind. The list is expanded twice, first into
// wrappers and then into the table that ginstall registers, so the two cannot drift apart. Two
// rows go through small adapters defined first; the others name the allocator's functions
// directly.
static const char zo_virtualmem_scriptsource[] = "zo_virtualmem";

// Size 0 has to be stopped here: the aligned allocation asks for size + align, so size 0 with
// align 32 would become a valid 32-byte request. The error path returns before *node is written.
static void *virtualmem_allocalignscript(zo_tvirtualmem *vm, zo_tvirtualmemnode **node,
                                         int32_t size, int32_t align, const char *file,
                                         int32_t line)
{
    if (size == 0) {
        zo_vubtools_error(zo_virtualmem_scriptsource, __LINE__);
        return nullptr;
    }
    return zo_virtualmem_allocaligndebug(vm, node, size, align, file, line);
}

static int32_t virtualmem_getsizescript(zo_tvirtualmem *vm, zo_tvirtualmemnode *node)
{
    (void)vm;
    return zo_virtualmem_getsize(node);
}

// The kinds string has one letter per C++ parameter, in order: "oPiNL" stands for vm, node, size,
// file and line. dealloc and deallocalign share a function because the node covers the whole
// block, alignment padding included.
#define ZO_VIRTUALMEM_SCRIPT(X)                                                                    \
    X(ginstall, zo_virtualmem_ginstall, "o", INT)                                                  \
    X(new, zo_virtualmem_new, "pii", VOID)                                                         \
    X(free, zo_virtualmem_free, "o", INT)                                                          \
    X(alloc, zo_virtualmem_allocdebug, "oPiNL", VOID)                                              \
    X(allocalign, virtualmem_allocalignscript, "oPiiNL", VOID)                                     \
    X(dealloc, zo_virtualmem_deallocdebug, "ooNL", INT)                                            \
    X(deallocalign, zo_virtualmem_deallocdebug, "ooNL", INT)                                       \
    X(getsize, virtualmem_getsizescript, "oo", INT)                                                \
    X(gettotal, zo_virtualmem_gettotal, "o", INT)                                                  \
    X(getmaxused, zo_virtualmem_getmaxused, "o", VOID)                                             \
    X(getfree, zo_virtualmem_getfree, "o", INT)                                                    \
    X(getlargest, zo_virtualmem_getlargest, "o", INT)                                              \
    X(getused, zo_virtualmem_getused, "o", INT)                                                    \
    X(getnbusedblock, zo_virtualmem_getnbusedblock, "o", INT)                                      \
    X(getnbfreeblock, zo_virtualmem_getnbfreeblock, "o", INT)                                      \
    X(getid, zo_virtualmem_getid, "oi", INT)                                                       \
    X(getfile, zo_virtualmem_getfile, "obi", INT)                                                  \
    X(getline, zo_virtualmem_getline, "oi", INT)

#define GEN_ZO_VIRTUALMEM_DEFINE(name, fn, kinds, kind)                                            \
    ZO_VUBWRAP_DEFINE(virtualmem, zo_virtualmem_scriptsource, name, fn, kinds)
ZO_VIRTUALMEM_SCRIPT(GEN_ZO_VIRTUALMEM_DEFINE)

static const zo_tvubreg zo_virtualmem_scripttable[] = {
#define GEN_ZO_VIRTUALMEM_ENTRY(name, fn, kinds, kind)                                             \
    ZO_VUBWRAP_ENTRY(virtualmem, "zo_virtualmem_", name, kind)
    ZO_VIRTUALMEM_SCRIPT(GEN_ZO_VIRTUALMEM_ENTRY)};
// A row added to the list stops the build here until the count is raised; the literal 18 passed in
// ginstall must change with it.
static_assert(sizeof(zo_virtualmem_scripttable) / sizeof(zo_virtualmem_scripttable[0]) == 18,
              "18 names");

void zo_virtualmem_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, zo_virtualmem_scripttable, 18);
}
