// Script registration of the profiler: every operation under its own name.
#include "engine/kernel/zo_profile.h"
#include "engine/script/zo_vubwrap.h"

// Offers the profiler's operations to scripts from a single list of rows. The list is expanded
// twice, first into one wrapper per row and then into the registration table, so both hold the
// same functions in the same order. zo_profile_ginstall passes the finished table to the script
// layer.
static const char zo_profile_scriptsource[] = "zo_profile";

// The columns are the short name, the C++ function, one letter per argument and the result kind.
// Letters follow the signatures: insertelement takes a text and an integer, hence "ti". VOID marks
// the one pointer result, getelementname; functions that return nothing are listed as INT. A
// changed signature needs its letters changed here too.
#define ZO_PROFILE_SCRIPT(X)                                                                       \
    X(ginstall, zo_profile_ginstall, "o", INT)                                                     \
    X(install, zo_profile_install, "", INT)                                                        \
    X(uninstall, zo_profile_uninstall, "", INT)                                                    \
    X(clear, zo_profile_clear, "", INT)                                                            \
    X(getnbelement, zo_profile_getnbelement, "", INT)                                              \
    X(insertelement, zo_profile_insertelement, "ti", INT)                                          \
    X(getelementname, zo_profile_getelementname, "i", VOID)                                        \
    X(getnamedelement, zo_profile_getnamedelement, "t", INT)                                       \
    X(getelementtype, zo_profile_getelementtype, "i", INT)                                         \
    X(getelementvalue, zo_profile_getelementvalue, "i", INT)                                       \
    X(beginelementtime, zo_profile_beginelementtime, "i", INT)                                     \
    X(endelementtime, zo_profile_endelementtime, "i", INT)                                         \
    X(addelementcount, zo_profile_addelementcount, "ii", INT)                                      \
    X(setelementcount, zo_profile_setelementcount, "ii", INT)                                      \
    X(setelementstring, zo_profile_setelementstring, "it", INT)                                    \
    X(generatedisplaystring, zo_profile_generatedisplaystring, "ib", INT)                          \
    X(display2d, zo_profile_display2d, "", INT)                                                    \
    X(fastdisplay3d, zo_profile_fastdisplay3d, "", INT)                                            \
    X(display3d, zo_profile_display3d, "", INT)                                                    \
    X(enable, zo_profile_enable, "", INT)                                                          \
    X(disable, zo_profile_disable, "", INT)                                                        \
    X(isenabled, zo_profile_isenabled, "", INT)                                                    \
    X(lock, zo_profile_lock, "", INT)                                                              \
    X(unlock, zo_profile_unlock, "", INT)

// The wrapper needs the argument letters and leaves the result kind unused; the table entry
// further down does the reverse. Both take the full row so that one list can serve them.
#define GEN_ZO_PROFILE_DEFINE(name, fn, kinds, kind)                                               \
    ZO_VUBWRAP_DEFINE(profile, zo_profile_scriptsource, name, fn, kinds)
// Expanded at file scope, ahead of the table that is built from the same names.
ZO_PROFILE_SCRIPT(GEN_ZO_PROFILE_DEFINE)

static const zo_tvubreg zo_profile_scripttable[] = {
#define GEN_ZO_PROFILE_ENTRY(name, fn, kinds, kind)                                                \
    ZO_VUBWRAP_ENTRY(profile, "zo_profile_", name, kind)
    ZO_PROFILE_SCRIPT(GEN_ZO_PROFILE_ENTRY)};
// The registration call below passes 24 as a literal, so adding or removing a row stops the build
// until both numbers are updated.
static_assert(sizeof(zo_profile_scripttable) / sizeof(zo_profile_scripttable[0]) == 24,
              "24 script functions");

// The table is static and constant, so it stays valid for the whole run.
void zo_profile_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, zo_profile_scripttable, 24);
}
