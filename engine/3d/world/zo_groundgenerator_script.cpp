// Script registration of the ground generator under its own names.
#include "engine/3d/world/zo_groundgenerator.h"
#include "engine/script/zo_vubwrap.h"

// Makes the generator's functions callable from scripts. One list of rows, each holding a script
// name, the C++ function, a text of argument kinds and a result kind, is expanded twice: first
// into a wrapper per function, then into a table entry per function. The registration function at
// the end hands that table to a script engine, so a function is added or dropped by editing its
// row alone.
static const char groundgenerator_scriptsource[] = "zo_groundgenerator";

// clang-format off
#define ZO_GROUNDGENERATOR_SCRIPT(X) \
    X(ginstall, zo_groundgenerator_ginstall, "o", INT) \
    X(install, zo_groundgenerator_install, "", INT) \
    X(uninstall, zo_groundgenerator_uninstall, "", INT) \
    X(load, zo_groundgenerator_load, "t", INT) \
    X(loadchunck, zo_groundgenerator_loadchunck, "iii", INT) \
    X(save, zo_groundgenerator_save, "t", INT) \
    X(savechunck, zo_groundgenerator_savechunck, "i", INT) \
    X(launch, zo_groundgenerator_launch, "", INT) \
    X(generatescn3d, zo_groundgenerator_generatescn3d, "", VOID) \
    X(free, zo_groundgenerator_free, "", INT) \
    X(getbitmapheight, zo_groundgenerator_getbitmapheight, "", VOID) \
    X(getbitmapground, zo_groundgenerator_getbitmapground, "", VOID) \
    X(getbitmapheightceiling, zo_groundgenerator_getbitmapheightceiling, "", VOID) \
    X(getbitmapgroundceiling, zo_groundgenerator_getbitmapgroundceiling, "", VOID) \
    X(setbitmapheight, zo_groundgenerator_setbitmapheight, "p", INT) \
    X(setbitmapground, zo_groundgenerator_setbitmapground, "p", INT) \
    X(setbitmapheightceiling, zo_groundgenerator_setbitmapheightceiling, "o", INT) \
    X(setbitmapgroundceiling, zo_groundgenerator_setbitmapgroundceiling, "o", INT)
// clang-format on

#define GEN_ZO_GROUNDGENERATOR_DEFINE(name, fn, kinds, kind)                                       \
    ZO_VUBWRAP_DEFINE(groundgenerator, groundgenerator_scriptsource, name, fn, kinds)
// The wrappers must be defined before the table below. The generator's unconverted build function
// has no row, so scripts get the terrain only through generatescn3d.
ZO_GROUNDGENERATOR_SCRIPT(GEN_ZO_GROUNDGENERATOR_DEFINE)

static const zo_tvubreg groundgenerator_scripttable[] = {
#define GEN_ZO_GROUNDGENERATOR_ENTRY(name, fn, kinds, kind)                                        \
    ZO_VUBWRAP_ENTRY(groundgenerator, "zo_groundgenerator_", name, kind)
    ZO_GROUNDGENERATOR_SCRIPT(GEN_ZO_GROUNDGENERATOR_ENTRY)};

void zo_groundgenerator_ginstall(zo_tvub *script)
{
    // The entry count is computed from the array itself, so it follows the list when rows are
    // added or removed.
    zo_vub_registertable(
        script, groundgenerator_scripttable,
        (int32_t)(sizeof(groundgenerator_scripttable) / sizeof(groundgenerator_scripttable[0])));
}
