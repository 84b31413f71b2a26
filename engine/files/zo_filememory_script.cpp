// Script functions of the memory files.
#include "engine/files/zo_filememory.h"
#include "engine/script/zo_vubwrap.h"

// Makes the memory-file operations callable from scripts: one list of rows is expanded into
// wrappers and then into the table that zo_filememory_ginstall registers.
static const char filememory_scriptsource[] = "zo_filememory";

// Row: X(script name, native operation, argument kinds)
#define ZO_FILEMEMORY_SCRIPT(X)                                                                    \
    X(ginstall, zo_filememory_ginstall, "o")                                                       \
    X(install, zo_filememory_install, "t")                                                         \
    X(directinstall, zo_filememory_directinstall, "tpi")                                           \
    X(directcreate, zo_filememory_directcreate, "t")                                               \
    X(getbuffer, zo_filememory_getbuffer, "tPI")                                                   \
    X(uninstall, zo_filememory_uninstall, "t")

// The letters follow the native parameters in order: directinstall's "tpi" is name, buffer and
// byte count, and the capitals in getbuffer's "tPI" are the two results written through pointers.
#define GEN_FILEMEMORY_DEFINE(name, fn, kinds)                                                     \
    ZO_VUBWRAP_DEFINE(filememory, filememory_scriptsource, name, fn, kinds)
ZO_FILEMEMORY_SCRIPT(GEN_FILEMEMORY_DEFINE)
#undef GEN_FILEMEMORY_DEFINE

static const zo_tvubreg filememory_scripttable[] = {
#define GEN_FILEMEMORY_ENTRY(name, fn, kinds)                                                      \
    ZO_VUBWRAP_ENTRY(filememory, "zo_filememory_", name, AUTO)
    ZO_FILEMEMORY_SCRIPT(GEN_FILEMEMORY_ENTRY)
#undef GEN_FILEMEMORY_ENTRY
};

// Itself a row of the list, so scripts can call it as well. The count comes from the table's size
// and follows the list.
void zo_filememory_ginstall(zo_tvub *script)
{
    zo_vub_registertable(
        script, filememory_scripttable,
        (int32_t)(sizeof(filememory_scripttable) / sizeof(filememory_scripttable[0])));
}
