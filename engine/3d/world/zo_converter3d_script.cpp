// Script registration of the converters under their own names.
#include "engine/3d/world/zo_converter3d.h"
#include "engine/script/zo_vubwrap.h"

// The row list above is expanded twice, first into wrapper functions and then into the
// registration table, so a row added there reaches both. The wrapper step uses fn and kinds, the
// table step uses kind.
static const char converter3d_scriptsource[] = "zo_converter3d";

// clang-format off
#define ZO_CONVERTER3D_SCRIPT(X) \
    X(ginstall, zo_converter3d_ginstall, "o", INT) \
    X(preimportowy, zo_converter3d_preimportowy, "t", VOID) \
    X(importowy, zo_converter3d_importowy, "t", VOID) \
    X(exportowy, zo_converter3d_exportowy, "ot", INT) \
    X(importobj, zo_converter3d_importobj, "t", VOID) \
    X(exportobj, zo_converter3d_exportobj, "ot", INT)
// clang-format on

#define GEN_ZO_CONVERTER3D_DEFINE(name, fn, kinds, kind)                                           \
    ZO_VUBWRAP_DEFINE(converter3d, converter3d_scriptsource, name, fn, kinds)
ZO_CONVERTER3D_SCRIPT(GEN_ZO_CONVERTER3D_DEFINE)

static const zo_tvubreg converter3d_scripttable[] = {
#define GEN_ZO_CONVERTER3D_ENTRY(name, fn, kinds, kind)                                            \
    ZO_VUBWRAP_ENTRY(converter3d, "zo_converter3d_", name, kind)
    ZO_CONVERTER3D_SCRIPT(GEN_ZO_CONVERTER3D_ENTRY)};

void zo_converter3d_ginstall(zo_tvub *script)
{
    // The count is taken from the array, six entries with the present list, so it follows the list
    // when a row is added or removed. The installer itself is one of the registered rows.
    zo_vub_registertable(
        script, converter3d_scripttable,
        (int32_t)(sizeof(converter3d_scripttable) / sizeof(converter3d_scripttable[0])));
}
