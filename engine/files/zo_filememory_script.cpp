// Script functions of the memory files.
#include "engine/files/zo_filememory.h"
#include "engine/script/zo_vubwrap.h"

static const char filememory_scriptsource[] = "zo_filememory";

// Row: X(script name, native operation, argument kinds)
#define ZO_FILEMEMORY_SCRIPT(X)                                                                    \
    X(ginstall, zo_filememory_ginstall, "o")                                                       \
    X(install, zo_filememory_install, "t")                                                         \
    X(directinstall, zo_filememory_directinstall, "tpi")                                           \
    X(directcreate, zo_filememory_directcreate, "t")                                               \
    X(getbuffer, zo_filememory_getbuffer, "tPI")                                                   \
    X(uninstall, zo_filememory_uninstall, "t")

#define GEN_ZO_GFILEMEMORY_KINDS(name, fn, kinds)                                                  \
    static constexpr char filememory_kinds_##name[] = kinds;
ZO_FILEMEMORY_SCRIPT(GEN_ZO_GFILEMEMORY_KINDS)
#undef GEN_ZO_GFILEMEMORY_KINDS

#define GEN_ZO_GFILEMEMORY_BODY(name, fn, kinds)                                                   \
    using filememory_wrap_##name =                                                                 \
        zo_vubwrap<&fn, filememory_kinds_##name, filememory_scriptsource, __LINE__>;               \
    auto zo_gfilememory_##name()                                                                   \
    {                                                                                              \
        return filememory_wrap_##name::call();                                                     \
    }
ZO_FILEMEMORY_SCRIPT(GEN_ZO_GFILEMEMORY_BODY)
#undef GEN_ZO_GFILEMEMORY_BODY

static const zo_tvubreg filememory_scripttable[] = {
#define GEN_ZO_GFILEMEMORY_REG(name, fn, kinds)                                                    \
    ZO_VUBREG_ENTRYKINDS("zo_filememory_" #name, zo_vubreg_kindof<filememory_wrap_##name>(),       \
                         &zo_gfilememory_##name, kinds),
    ZO_FILEMEMORY_SCRIPT(GEN_ZO_GFILEMEMORY_REG)
#undef GEN_ZO_GFILEMEMORY_REG
};

void zo_filememory_ginstall(zo_tvub *script)
{
    zo_vub_registertable(
        script, filememory_scripttable,
        (int32_t)(sizeof(filememory_scripttable) / sizeof(filememory_scripttable[0])));
}
