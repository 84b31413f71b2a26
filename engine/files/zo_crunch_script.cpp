// Script functions of the compressor: the size bound, pack and unpack.
#include "engine/files/zo_crunch.h"
#include "engine/script/zo_vubwrap.h"

static const char crunch_scriptsource[] = "zo_crunch_script.cpp";

// pack: source, spare (unused), destination, history, size (written back), method.
// unpack: source and destination cursors (both written back), size, method.
// They answer the native answer, 0 or -1, so a script sees a refused pack.
#define ZO_CRUNCH_SCRIPT(X)                                                                        \
    X(ginstall, zo_crunch_ginstall, "o")                                                           \
    X(getsize, zo_crunch_getsize, "i")                                                             \
    X(pack, zo_crunch_pack, "pppiIi")                                                              \
    X(unpack, zo_crunch_unpack, "PPii")

#define GEN_ZO_GCRUNCH_KINDS(name, fn, kinds) static constexpr char crunch_kinds_##name[] = kinds;
ZO_CRUNCH_SCRIPT(GEN_ZO_GCRUNCH_KINDS)
#undef GEN_ZO_GCRUNCH_KINDS

#define GEN_ZO_GCRUNCH_BODY(name, fn, kinds)                                                       \
    using crunch_wrap_##name =                                                                     \
        zo_vubwrap<&fn, crunch_kinds_##name, crunch_scriptsource, __LINE__, -1>;                   \
    int32_t zo_gcrunch_##name()                                                                    \
    {                                                                                              \
        return crunch_wrap_##name::call();                                                         \
    }
ZO_CRUNCH_SCRIPT(GEN_ZO_GCRUNCH_BODY)
#undef GEN_ZO_GCRUNCH_BODY

static const zo_tvubreg crunch_scripttable[] = {
#define GEN_ZO_GCRUNCH_REG(name, fn, kinds)                                                        \
    ZO_VUBREG_ENTRYKINDS("zo_crunch_" #name, ZO_VUBREG_INT, &zo_gcrunch_##name, kinds),
    ZO_CRUNCH_SCRIPT(GEN_ZO_GCRUNCH_REG)
#undef GEN_ZO_GCRUNCH_REG
};

int32_t zo_crunch_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, crunch_scripttable,
                         (int32_t)(sizeof(crunch_scripttable) / sizeof(crunch_scripttable[0])));
    return 0;
}
