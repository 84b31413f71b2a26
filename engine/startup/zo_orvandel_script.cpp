// Script registration of the engine object: its 30 script names in their fixed order,
// each bound to the operation behind it where that operation exists.
#include "engine/script/zo_vubwrap.h"
#include "engine/startup/zo_orvandel.h"
#include "tools/desktop/zo_orvandel_benchmark.h"
#include "tools/desktop/zo_orvandel_command.h"
#include "tools/desktop/zo_orvandel_main.h"
#include "tools/editors/zo_orvandel_display.h"

// Publishes the engine object's operations to scripts from a single X-macro list. The list is
// expanded twice, first into one wrapper definition per row and then into one table entry per row,
// so both hold the same names in the same order. zo_orvandel_ginstall hands the finished table and
// its row count to zo_vub_registertable for the script it is given. A new script function
// therefore needs only a new row, because both expansions and the count follow the list.
static const char zo_orvandel_scriptsource[] = "zo_orvandel";

// X(name, native, argument kinds, result kind), in registration order.
#define ZO_ORVANDEL_SCRIPT(X)                                                                      \
    X(ginstall, zo_orvandel_ginstall, "o", INT)                                                    \
    X(install, zo_orvandel_install, "i", INT)                                                      \
    X(uninstall, zo_orvandel_uninstall, "", INT)                                                   \
    X(getname, zo_orvandel_getname, "", VOID)                                                      \
    X(getversion, zo_orvandel_getversion, "", INT)                                                 \
    X(getstartupdirectory, zo_orvandel_getstartupdirectory, "", VOID)                              \
    X(getfilebufferpointer, zo_orvandel_getfilebufferpointer, "", VOID)                            \
    X(getfilebuffersize, zo_orvandel_getfilebuffersize, "", INT)                                   \
    X(display, zo_orvandel_display, "i", INT)                                                      \
    X(main, zo_orvandel_main, "", INT)                                                             \
    X(command, zo_orvandel_command, "t", INT)                                                      \
    X(updateoption, zo_orvandel_updateoption, "", INT)                                             \
    X(option, zo_orvandel_option, "", INT)                                                         \
    X(pluginload, zo_orvandel_pluginload, "", INT)                                                 \
    X(pluginclose, zo_orvandel_pluginclose, "", INT)                                               \
    X(pluginlaunch, zo_orvandel_pluginlaunch, "tIFP", INT)                                         \
    X(insertplugin, zo_orvandel_insertplugin, "o", INT)                                            \
    X(deleteplugin, zo_orvandel_deleteplugin, "i", INT)                                            \
    X(getnbplugin, zo_orvandel_getnbplugin, "", INT)                                               \
    X(getindexedplugin, zo_orvandel_getindexedplugin, "i", VOID)                                   \
    X(getnamedplugin, zo_orvandel_getnamedplugin, "t", VOID)                                       \
    X(installeng3d, zo_orvandel_installeng3d, "i", INT)                                            \
    X(uninstalleng3d, zo_orvandel_uninstalleng3d, "", INT)                                         \
    X(loadvub, zo_orvandel_loadvub, "", VOID)                                                      \
    X(runvub, zo_orvandel_runvub, "tIFP", INT)                                                     \
    X(extractfilevirtual, zo_orvandel_extractfilevirtual, "", INT)                                 \
    X(attachfilevirtual, zo_orvandel_attachfilevirtual, "", INT)                                   \
    X(packfile, zo_orvandel_packfile, "", INT)                                                     \
    X(unpackfile, zo_orvandel_unpackfile, "", INT)                                                 \
    X(benchmark, zo_orvandel_benchmark, "", INT)

// Takes all four columns because the list passes four, but leaves the result kind unused; the
// table expansion does the reverse and needs only name and kind. The kind letters line up with the
// native parameters: "tIFP" for pluginlaunch stands against const char *, int32_t *, float * and
// void **, and "i" for deleteplugin against one integer. INT does not promise a native return
// value, since zo_orvandel_option and zo_orvandel_pluginload are void and are listed as INT.
#define GEN_ZO_ORVANDEL_DEFINE(name, fn, kinds, kind)                                              \
    ZO_VUBWRAP_DEFINE(orvandel, zo_orvandel_scriptsource, name, fn, kinds)
ZO_ORVANDEL_SCRIPT(GEN_ZO_ORVANDEL_DEFINE)
#undef GEN_ZO_ORVANDEL_DEFINE

static const zo_tvubreg zo_orvandel_scripttable[] = {
#define GEN_ZO_ORVANDEL_ENTRY(name, fn, kinds, kind)                                               \
    ZO_VUBWRAP_ENTRY(orvandel, "zo_orvandel_", name, kind)
    ZO_ORVANDEL_SCRIPT(GEN_ZO_ORVANDEL_ENTRY)
#undef GEN_ZO_ORVANDEL_ENTRY
};

// It is also the first row of its own table, so a script can reach it by name with one "o"
// argument. The table has static storage, so it stays valid for the whole run after this call
// returns.
void zo_orvandel_ginstall(zo_tvub *script)
{
    // Dividing the two sizes gives the number of entries, not bytes: 30 rows give 30, and an added
    // row gives 31 with no edit here.
    zo_vub_registertable(
        script, zo_orvandel_scripttable,
        (int32_t)(sizeof(zo_orvandel_scripttable) / sizeof(zo_orvandel_scripttable[0])));
}
