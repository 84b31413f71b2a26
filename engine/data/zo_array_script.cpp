// Script registration of the growable array: every function takes the count, the
// cells and the cell size first, and those that change the array write the count
// and cells back into arguments 0 and 1.
#include "engine/data/zo_array.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubwrap.h"

// Makes the growable array callable from scripts. One list of rows is expanded twice, first into a
// wrapper for each function and then into the table that the install function registers. Many rows
// bind an array function directly, while small adapters supply a fixed index, check arguments or
// read and write typed values. A script sort runs through scriptsort into the chosen sorter, which
// calls back into the script for each comparison; a flag in a local struct carries a failed run
// back out. Nothing is remembered between calls.
static const char array_scriptsource[] = "zo_array";

static int32_t array_createscript(int32_t *count, void **cells, int32_t cellsize, int32_t n,
                                  const char *file, int32_t line)
{
    if (cellsize == 0 || n == 0) {
        zo_vubtools_error(array_scriptsource, __LINE__);
        return -1;
    }
    zo_array_createdebug(count, cells, cellsize, n, file, line);
    return 0;
}

// Index 0 is valid for an empty array too, where this allocates the first block; otherwise every
// existing cell moves up by one.
static void *array_insertcellfirstscript(int32_t *count, void **cells, int32_t cellsize,
                                         const char *file, int32_t line)
{
    return zo_array_insertcelldebug(count, cells, cellsize, 0, file, line);
}

// An index equal to the count appends, so no cell moves. The count is read here, ahead of the
// insertion's own null check, so the pointer must be valid.
static void *array_insertcellendscript(int32_t *count, void **cells, int32_t cellsize,
                                       const char *file, int32_t line)
{
    return zo_array_insertcelldebug(count, cells, cellsize, *count, file, line);
}

// The remaining cells move down by one, so cell pointers a script holds then refer to a different
// cell; an empty array is left alone.
static void array_deletecellfirstscript(int32_t *count, void **cells, int32_t cellsize,
                                        const char *file, int32_t line)
{
    zo_array_deletecelldebug(count, cells, cellsize, 0, file, line);
}

// Takes the cell size only to keep the common argument order of the script functions; freeing
// needs just the pair.
static void array_freescript(int32_t *count, void **cells, int32_t cellsize, const char *file,
                             int32_t line)
{
    (void)cellsize;
    zo_array_freedebug(count, cells, file, line);
}

// The first cell starts at the base whatever the cell size is, so only the byte offset is added.
// An empty array answers null.
static void *array_getcellfirstscript(int32_t count, void *cells, int32_t cellsize, int32_t offset)
{
    (void)cellsize;
    if (count <= 0 || !cells)
        return nullptr;
    return (uint8_t *)cells + offset;
}

static void *array_getcellendscript(int32_t count, void *cells, int32_t cellsize, int32_t offset)
{
    if (count <= 0 || !cells)
        return nullptr;
    // For 3 cells of 16 bytes and an offset of 4 this is 2 * 16 + 4, or 36 bytes past the base.
    // The cast widens the index before the multiplication where pointers are 64 bits wide.
    return (uint8_t *)cells + (intptr_t)(count - 1) * cellsize + offset;
}

// The cell's base for a typed access, null when the index is out of range.
static void *array_cellbase(int32_t count, void *cells, int32_t cellsize, int32_t index)
{
    // The same range test as in zo_array_getcell, but without the offset, which the typed
    // accessors pass on separately.
    if (!cells || index < 0 || index >= count)
        return nullptr;
    return (uint8_t *)cells + (intptr_t)index * cellsize;
}

// Both sorters pass addresses inside the array, not copies, so the script compares the cells where
// they lie. The sorter keeps using the block it was given, so the script must not resize or free
// the array while a sort runs.
int32_t zo_garray_processsor(void *a, void *b, void *user)
{
    zo_tarrayscriptcomparator *c = (zo_tarrayscriptcomparator *)user;
    // Tested first so that one failure stops all further script runs of this sort, as the sorter
    // itself has no way to be told to stop.
    if (c->failed)
        return 0;
    // Taken before the run, so errors reported earlier do not count against this comparison.
    int32_t errors = zo_vubtools_geterrorcount();
    zo_vub_pushvoid(a);
    zo_vub_pushvoid(b);
    // Both tests are needed: a run can end with 0 and still have raised the error count on its
    // way.
    if (zo_vub_execute(c->script, c->label, 0, 0.0f, nullptr) != 0 ||
        zo_vubtools_geterrorcount() != errors) {
        c->failed = 1;
        return 0;
    }
    // Any non-zero result tells the sorter that a belongs after b. A script should answer 0 for
    // equal cells, or the insertion sort would no longer keep their order.
    return zo_vub_getvariabledresult();
}

// The signature shared by zo_array_sort and zo_array_bubblesort, which lets scriptsort do the
// checks and error handling for both.
typedef void (*arraysorter)(int32_t, void *, int32_t, zo_arraycomparator, void *, void *);

// A sort whose comparator is a label of a script class. No loaded class, a label outside
// it or a comparator run that fails is reported and answers -1; the cells are then a
// permutation of what they were, nothing lost.
static int32_t scriptsort(arraysorter sorter, int32_t count, void *cells, int32_t cellsize,
                          zo_tvub *script, int32_t label, void *spare, void *user, int32_t line)
{
    (void)user; // the script comparator does not see the user value
    // The class is tested first because the label limit is read from it. Valid labels run from 0
    // to nbinstruction - 1; for a class of 100 instructions, 99 is accepted and 100 is refused.
    if (!zo_vub_isclass(script) || label < 0 || label >= script->nbinstruction) {
        zo_vubtools_error(array_scriptsource, line);
        return -1;
    }
    // Lives on the stack for just this sort, so every sort starts with failed at 0 and a sort
    // started from within another has its own flag.
    zo_tarrayscriptcomparator comparator = {script, label, 0};
    // If a run fails during the insertion search, the search ends at that cell and the cell being
    // placed is still written back, so the spare never holds the only copy on return. Null cells
    // or a null spare make the sorter return at once, and the answer is then 0.
    sorter(count, cells, cellsize, zo_garray_processsor, spare, &comparator);
    if (comparator.failed) {
        zo_vubtools_error(array_scriptsource, line);
        return -1;
    }
    return 0;
}

static int32_t sortscript(int32_t count, void *cells, int32_t cellsize, zo_tvub *script,
                          int32_t label, void *spare, void *user)
{
    // The line is expanded here and not in scriptsort, so a reported error tells which of the two
    // sorts was called.
    return scriptsort(zo_array_sort, count, cells, cellsize, script, label, spare, user, __LINE__);
}

static int32_t bubblesortscript(int32_t count, void *cells, int32_t cellsize, zo_tvub *script,
                                int32_t label, void *spare, void *user)
{
    // Takes the same arguments as the other sort, so a script can switch between them, but equal
    // cells may change their order.
    return scriptsort(zo_array_bubblesort, count, cells, cellsize, script, label, spare, user,
                      __LINE__);
}

// Builds one typed reader; getcellint8 becomes array_getcellint8script. An index out of range
// answers zero, which a script cannot tell from a stored zero. The type is what the script
// receives, so the int64 readers convert to 32 bits and the float64 reader to float.
#define ZO_ARRAY_GETTER(name, type, sysfn)                                                         \
    static type array_##name##script(int32_t count, void *cells, int32_t cellsize, int32_t index,  \
                                     int32_t offset)                                               \
    {                                                                                              \
        void *base = array_cellbase(count, cells, cellsize, index);                                \
        return base ? sysfn(base, offset) : (type)0;                                               \
    }
// Builds one typed writer. An index out of range writes nothing, and the answer is 0 either way,
// so a script that needs to know must check the index itself. The offset counts bytes within the
// cell and is not compared with the cell size.
#define ZO_ARRAY_SETTER(name, type, sysfn)                                                         \
    static int32_t array_##name##script(int32_t count, void *cells, int32_t cellsize,              \
                                        int32_t index, int32_t offset, type value)                 \
    {                                                                                              \
        void *base = array_cellbase(count, cells, cellsize, index);                                \
        if (base)                                                                                  \
            sysfn(base, offset, value);                                                            \
        return 0;                                                                                  \
    }
// The unsigned kinds have a reader but no writer; each of the other kinds has both. A new accessor
// needs a line here and a row in the list below, whose last kind letter for a writer matches the
// value: i, f, l or p.
ZO_ARRAY_GETTER(getcellint8, int32_t, zo_sys_getint8)
ZO_ARRAY_SETTER(setcellint8, int32_t, zo_sys_setint8)
ZO_ARRAY_GETTER(getcelluint8, int32_t, zo_sys_getuint8)
ZO_ARRAY_GETTER(getcellint16, int32_t, zo_sys_getint16)
ZO_ARRAY_SETTER(setcellint16, int32_t, zo_sys_setint16)
ZO_ARRAY_GETTER(getcelluint16, int32_t, zo_sys_getuint16)
ZO_ARRAY_GETTER(getcellint32, int32_t, zo_sys_getint32)
ZO_ARRAY_SETTER(setcellint32, int32_t, zo_sys_setint32)
ZO_ARRAY_GETTER(getcelluint32, uint32_t, zo_sys_getuint32)
ZO_ARRAY_GETTER(getcellint64, int32_t, zo_sys_getint64)
ZO_ARRAY_SETTER(setcellint64, int32_t, zo_sys_setint64)
ZO_ARRAY_GETTER(getcelluint64, uint32_t, zo_sys_getuint64)
ZO_ARRAY_GETTER(getcellfloat32, float, zo_sys_getfloat32)
ZO_ARRAY_SETTER(setcellfloat32, float, zo_sys_setfloat32)
ZO_ARRAY_GETTER(getcellfloat64, float, zo_sys_getfloat64)
ZO_ARRAY_SETTER(setcellfloat64, float, zo_sys_setfloat64)
ZO_ARRAY_GETTER(getcellint, int32_t, zo_sys_getint)
ZO_ARRAY_SETTER(setcellint, int32_t, zo_sys_setint)
ZO_ARRAY_GETTER(getcellfloat, float, zo_sys_getfloat)
ZO_ARRAY_SETTER(setcellfloat, float, zo_sys_setfloat)
ZO_ARRAY_GETTER(getcelllong, int32_t, zo_sys_getlong)
ZO_ARRAY_SETTER(setcelllong, int32_t, zo_sys_setlong)
ZO_ARRAY_GETTER(getcellvoid, void *, zo_sys_getvoid)
ZO_ARRAY_SETTER(setcellvoid, void *, zo_sys_setvoid)

// Rows: X(name, native, kinds, registration kind). I and P: count and cells by reference.
#define ZO_ARRAY_SCRIPT(X)                                                                         \
    X(ginstall, zo_array_ginstall, "o", INT)                                                       \
    X(create, array_createscript, "IPiiNL", INT)                                                   \
    X(aquire, zo_array_aquiredebug, "iPiNL", INT)                                                  \
    X(insertcell, zo_array_insertcelldebug, "IPiiNL", VOID)                                        \
    X(insertcellfirst, array_insertcellfirstscript, "IPiNL", VOID)                                 \
    X(insertcellend, array_insertcellendscript, "IPiNL", VOID)                                     \
    X(insertblock, zo_array_insertblockdebug, "IPiiiNL", VOID)                                     \
    X(insertarray, zo_array_insertarraydebug, "IPiiipNL", VOID)                                    \
    X(deletecell, zo_array_deletecelldebug, "IPiiNL", INT)                                         \
    X(deletecellfirst, array_deletecellfirstscript, "IPiNL", INT)                                  \
    X(deletecellend, zo_array_deletecellenddebug, "IPiNL", INT)                                    \
    X(deleteblock, zo_array_deleteblockdebug, "IPiiiNL", INT)                                      \
    X(copy, zo_array_copydebug, "IPiipNL", INT)                                                    \
    X(sort, sortscript, "ipioipp", INT)                                                            \
    X(bubblesort, bubblesortscript, "ipioipp", INT)                                                \
    X(free, array_freescript, "IPiNL", INT)                                                        \
    X(getcell, zo_array_getcell, "ipiii", VOID)                                                    \
    X(getcellfirst, array_getcellfirstscript, "ipii", VOID)                                        \
    X(getcellend, array_getcellendscript, "ipii", VOID)                                            \
    X(getcellindex, zo_array_getcellindex, "ipip", INT)                                            \
    X(getcellint8, array_getcellint8script, "ipiii", INT)                                          \
    X(setcellint8, array_setcellint8script, "ipiiii", INT)                                         \
    X(getcelluint8, array_getcelluint8script, "ipiii", INT)                                        \
    X(getcellint16, array_getcellint16script, "ipiii", INT)                                        \
    X(setcellint16, array_setcellint16script, "ipiiii", INT)                                       \
    X(getcelluint16, array_getcelluint16script, "ipiii", INT)                                      \
    X(getcellint32, array_getcellint32script, "ipiii", INT)                                        \
    X(setcellint32, array_setcellint32script, "ipiiii", INT)                                       \
    X(getcelluint32, array_getcelluint32script, "ipiii", INT)                                      \
    X(getcellint64, array_getcellint64script, "ipiii", INT)                                        \
    X(setcellint64, array_setcellint64script, "ipiiii", INT)                                       \
    X(getcelluint64, array_getcelluint64script, "ipiii", INT)                                      \
    X(getcellfloat32, array_getcellfloat32script, "ipiii", FLOAT)                                  \
    X(setcellfloat32, array_setcellfloat32script, "ipiiif", INT)                                   \
    X(getcellfloat64, array_getcellfloat64script, "ipiii", FLOAT)                                  \
    X(setcellfloat64, array_setcellfloat64script, "ipiiif", INT)                                   \
    X(getcellint, array_getcellintscript, "ipiii", INT)                                            \
    X(setcellint, array_setcellintscript, "ipiiii", INT)                                           \
    X(getcellfloat, array_getcellfloatscript, "ipiii", FLOAT)                                      \
    X(setcellfloat, array_setcellfloatscript, "ipiiif", INT)                                       \
    X(getcelllong, array_getcelllongscript, "ipiii", LONG)                                         \
    X(setcelllong, array_setcelllongscript, "ipiiil", INT)                                         \
    X(getcellvoid, array_getcellvoidscript, "ipiii", VOID)                                         \
    X(setcellvoid, array_setcellvoidscript, "ipiiip", INT)

#define GEN_ZO_ARRAY_DEFINE(name, fn, kinds, kind)                                                 \
    ZO_VUBWRAP_DEFINE(array, array_scriptsource, name, fn, kinds)
ZO_ARRAY_SCRIPT(GEN_ZO_ARRAY_DEFINE)

static const zo_tvubreg array_scripttable[] = {
#define GEN_ZO_ARRAY_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(array, "zo_array_", name, kind)
    ZO_ARRAY_SCRIPT(GEN_ZO_ARRAY_ENTRY)};

// The install function is itself a row of the table, taking a script object, so a script can call
// it to register these functions for another one.
void zo_array_ginstall(zo_tvub *script)
{
    // The length comes from the table itself, so a row added to the list is registered without any
    // change here.
    zo_vub_registertable(script, array_scripttable,
                         (int32_t)(sizeof(array_scripttable) / sizeof(array_scripttable[0])));
}
