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

#define GEN_ZO_GPACKFILE_KINDS(name, fn, kinds)                                                    \
    static constexpr char packfile_kinds_##name[] = kinds;
ZO_PACKFILE_SCRIPT(GEN_ZO_GPACKFILE_KINDS)
#undef GEN_ZO_GPACKFILE_KINDS

#define GEN_ZO_GPACKFILE_BODY(name, fn, kinds)                                                     \
    using packfile_wrap_##name =                                                                   \
        zo_vubwrap<&fn, packfile_kinds_##name, packfile_scriptsource, __LINE__>;                   \
    auto zo_gpackfile_##name()                                                                     \
    {                                                                                              \
        return packfile_wrap_##name::call();                                                       \
    }
ZO_PACKFILE_SCRIPT(GEN_ZO_GPACKFILE_BODY)
#undef GEN_ZO_GPACKFILE_BODY

static const zo_tvubreg packfile_scripttable[] = {
#define GEN_ZO_GPACKFILE_REG(name, fn, kinds)                                                      \
    ZO_VUBREG_ENTRYKINDS("zo_packfile_" #name, zo_vubreg_kindof<packfile_wrap_##name>(),           \
                         &zo_gpackfile_##name, kinds),
    ZO_PACKFILE_SCRIPT(GEN_ZO_GPACKFILE_REG)
#undef GEN_ZO_GPACKFILE_REG
};

void zo_packfile_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, packfile_scripttable,
                         (int32_t)(sizeof(packfile_scripttable) / sizeof(packfile_scripttable[0])));
}
