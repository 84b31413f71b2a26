// Script functions of the virtual archives and their builder. A binding given a
// null record reports it and answers 0; findfile hands the entry index back in
// argument 1.
#include "engine/files/zo_filevirtual.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Makes the virtual archive functions callable from scripts. One list of rows names each script
// function, its native function and its argument kinds; it is expanded twice, first into the
// bindings and then into the table that zo_filevirtual_ginstall registers. A new function
// therefore needs one new row, and both places follow. The rows call the native functions directly
// except setparentclass, which goes through setparentscript so that its callback is checked first.
static const char filevirtual_scriptsource[] = "zo_filevirtual";

// The release callback is kept only when it names a registered function.
static void setparentscript(zo_tfilevirtual *archive, void *wrapper, void *callback)
{
    // The callback arrives from the script as a plain pointer, so it goes through
    // zo_vub_checkcallback before it is cast to the callback type and stored with its wrapper.
    zo_filevirtual_setparentclass(
        archive, wrapper,
        (zo_tfilevirtualcallback)zo_vub_checkcallback("zo_filevirtual_setparentclass", callback));
}

// Row: X(script name, native operation, argument kinds)
#define ZO_FILEVIRTUAL_SCRIPT(X)                                                                   \
    X(ginstall, zo_filevirtual_ginstall, "o")                                                      \
    X(install, zo_filevirtual_install, "")                                                         \
    X(uninstall, zo_filevirtual_uninstall, "")                                                     \
    X(insert, zo_filevirtual_insert, "ti")                                                         \
    X(delete, zo_filevirtual_delete, "o")                                                          \
    X(getnamedfilevirtual, zo_filevirtual_getnamedfilevirtual, "t")                                \
    X(findfile, zo_filevirtual_findfile, "tI")                                                     \
    X(gethandle, zo_filevirtual_gethandle, "o")                                                    \
    X(getfileoffset, zo_filevirtual_getfileoffset, "oi")                                           \
    X(getfilesize, zo_filevirtual_getfilesize, "oi")                                               \
    X(extract, zo_filevirtual_extract, "t")                                                        \
    X(attach, zo_filevirtual_attach, "tt")                                                         \
    X(getparentclass, zo_filevirtual_getparentclass, "o")                                          \
    X(setparentclass, setparentscript, "opp")                                                      \
    X(getname, zo_filevirtual_getname, "o")                                                        \
    X(sethandle, zo_filevirtual_sethandle, "oi")                                                   \
    X(getnbfilevirtual, zo_filevirtual_getnbfilevirtual, "")                                       \
    X(getindexedfilevirtual, zo_filevirtual_getindexedfilevirtual, "i")                            \
    X(getnbfile, zo_filevirtual_getnbfile, "o")                                                    \
    X(getfilename, zo_filevirtual_getfilename, "oi")                                               \
    X(getnamedfile, zo_filevirtual_getnamedfile, "ot")                                             \
    X(createopen, zo_filevirtual_createopen, "t")                                                  \
    X(createaddfile, zo_filevirtual_createaddfile, "tt")                                           \
    X(createadddirectory, zo_filevirtual_createadddirectory, "ttii")                               \
    X(createaddpackfile, zo_filevirtual_createaddpackfile, "tti")                                  \
    X(createaddpackdirectory, zo_filevirtual_createaddpackdirectory, "ttiii")                      \
    X(createclose, zo_filevirtual_createclose, "")                                                 \
    X(createadddirectorysort, zo_filevirtual_createadddirectorysort, "tt")

// The kinds string has one letter per argument, in the order of the native function. The row
// createaddpackdirectory has "ttiii": directory and prefix as text, then method, first and count
// as integers. A changed signature needs its string changed with it.
#define GEN_FILEVIRTUAL_DEFINE(name, fn, kinds)                                                    \
    ZO_VUBWRAP_DEFINE(filevirtual, filevirtual_scriptsource, name, fn, kinds)
// Expanded ahead of the table, which lists the same rows by name.
ZO_FILEVIRTUAL_SCRIPT(GEN_FILEVIRTUAL_DEFINE)
#undef GEN_FILEVIRTUAL_DEFINE

static const zo_tvubreg filevirtual_scripttable[] = {
#define GEN_FILEVIRTUAL_ENTRY(name, fn, kinds)                                                     \
    ZO_VUBWRAP_ENTRY(filevirtual, "zo_filevirtual_", name, AUTO)
    ZO_FILEVIRTUAL_SCRIPT(GEN_FILEVIRTUAL_ENTRY)
#undef GEN_FILEVIRTUAL_ENTRY
};

// Is itself a row of the list, so a script can call it too.
void zo_filevirtual_ginstall(zo_tvub *script)
{
    // The entry count is the table's size divided by that of one entry, so it follows the list
    // when rows come or go. This works only where the table is visible as an array, not through a
    // pointer.
    zo_vub_registertable(
        script, filevirtual_scripttable,
        (int32_t)(sizeof(filevirtual_scripttable) / sizeof(filevirtual_scripttable[0])));
}
