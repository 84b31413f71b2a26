// Script functions of the pack files: load hands the data back in argument 2
// (pointer) and the size in argument 3.
#include "engine/files/zo_packfile.h"
#include "engine/script/zo_vubwrap.h"

static const char packfile_scriptsource[] = "zo_packfile";

// Row: X(script name, native operation, argument kinds)
#define ZO_PACKFILE_SCRIPT(X)                                                                      \
    X(ginstall, zo_packfile_ginstall, "o")                                                         \
    X(load, zo_packfile_load, "tbPI")                                                              \
    X(save, zo_packfile_save, "ttpii")

#define GEN_PACKFILE_DEFINE(name, fn, kinds)                                                       \
    ZO_VUBWRAP_DEFINE(packfile, packfile_scriptsource, name, fn, kinds)
ZO_PACKFILE_SCRIPT(GEN_PACKFILE_DEFINE)
#undef GEN_PACKFILE_DEFINE

static const zo_tvubreg packfile_scripttable[] = {
#define GEN_PACKFILE_ENTRY(name, fn, kinds) ZO_VUBWRAP_ENTRY(packfile, "zo_packfile_", name, AUTO)
    ZO_PACKFILE_SCRIPT(GEN_PACKFILE_ENTRY)
#undef GEN_PACKFILE_ENTRY
};

void zo_packfile_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, packfile_scripttable,
                         (int32_t)(sizeof(packfile_scripttable) / sizeof(packfile_scripttable[0])));
}
