// Script bindings of the scene tools: zo_gbaseed_<operation>, each reading the scene and
// answering 0.
#include <iterator>

#include "engine/script/zo_vubwrap.h"
#include "tools/editors/zo_scn3dtools.h"

static const char scn3dtools_scriptsource[] = "zo_scn3dtools_script";

// The bindings in registration order: X(name after "zo_baseed_").
// clang-format off
#define ZO_SCN3DTOOLS_SCRIPT(X) \
    X(launchscn3dtools) \
    X(scn3dsetname) \
    X(scn3dinsertcamera) \
    X(scn3ddeletecamera) \
    X(scn3dkillframe) \
    X(scn3dscale) \
    X(scn3dweld) \
    X(scn3doptimizeface) \
    X(scn3dinsertoctree) \
    X(scn3ddeleteoctree) \
    X(scn3daddambient) \
    X(scn3dmulambient) \
    X(scn3daddomni) \
    X(scn3dsmoothlight) \
    X(scn3dclearlight) \
    X(scn3dtrianglify) \
    X(scn3dngonify) \
    X(scn3dgenerategeom) \
    X(scn3dobj3dselectcurrent) \
    X(scn3dobj3dselect) \
    X(scn3dobj3dunselect) \
    X(scn3dobj3dselecthierarchy) \
    X(scn3dobj3dunselecthierarchy) \
    X(scn3dobj3dselectall) \
    X(scn3dobj3dselectnone) \
    X(scn3dobj3dselectinvert) \
    X(scn3dobj3dselectvisible) \
    X(scn3dobj3dselecthided) \
    X(scn3dobj3dlink) \
    X(scn3dobj3ddelete) \
    X(scn3dobj3dsetshader) \
    X(scn3dobj3dhide) \
    X(scn3dobj3dunhide) \
    X(scn3dobj3dfacemap) \
    X(scn3dobj3dcubemap) \
    X(scn3dobj3dspheremap) \
    X(scn3dobj3dsetcollisionid) \
    X(scn3dobj3dcreatebox) \
    X(scn3dobj3dcreatesphere) \
    X(scn3dtextureproperty) \
    X(scn3dtextureinsert) \
    X(scn3dtexturedelete) \
    X(scn3dtexturereplace) \
    X(scn3dprintstatus)
// clang-format on

#define ZO_SCN3DTOOLS_DEFINE(name)                                                                 \
    ZO_VUBWRAP_DEFINE(scn3dtools, scn3dtools_scriptsource, name, zo_baseed_##name, "o")            \
    int32_t zo_gbaseed_##name();                                                                   \
    int32_t zo_gbaseed_##name()                                                                    \
    {                                                                                              \
        return zo_vubw_scn3dtools_##name::call();                                                  \
    }
ZO_SCN3DTOOLS_SCRIPT(ZO_SCN3DTOOLS_DEFINE)
#undef ZO_SCN3DTOOLS_DEFINE

static const zo_tvubreg scn3dtools_scripttable[] = {
#define ZO_SCN3DTOOLS_ENTRY(name)                                                                  \
    ZO_VUBREG_ENTRYKINDS("zo_baseed_" #name, ZO_VUBREG_INT, &zo_gbaseed_##name,                    \
                         zo_vubk_scn3dtools_##name),
    ZO_SCN3DTOOLS_SCRIPT(ZO_SCN3DTOOLS_ENTRY)
#undef ZO_SCN3DTOOLS_ENTRY
};

void zo_baseed_scn3dtoolsginstall(zo_tvub *script)
{
    zo_vub_registertable(script, scn3dtools_scripttable,
                         (int32_t)std::size(scn3dtools_scripttable));
}

const zo_tvubreg *zo_baseed_scn3dtoolsscripttable(int32_t *count)
{
    if (count)
        *count = (int32_t)std::size(scn3dtools_scripttable);
    return scn3dtools_scripttable;
}
