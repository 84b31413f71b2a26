// Script registration of the key paths: one row per script function. The chunk
// functions and the registration itself take their first argument unchecked.
#include "engine/base/zo_path.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

static const char path_scriptsource[] = "zo_path";

// Code pointers from scripts are kept only when they name a registered function.
static void setparentscript(zo_tpath *path, void *parent, void *callback)
{
    zo_path_setparentclass(
        path, parent, (zo_tpathcallback)zo_vub_checkcallback("zo_path_setparentclass", callback));
}

// The script form carries a float that has no effect before the collision id.
static void recaletofloorscript(zo_tpath *path, zo_tworld3d *world, float, int32_t collisionid)
{
    zo_path_recaletofloor(path, world, collisionid);
}

// clang-format off
#define ZO_PATH_SCRIPT(X) \
    X(ginstall, zo_path_ginstall, "p", INT) \
    X(getparentclass, zo_path_getparentclass, "o", VOID) \
    X(setparentclass, setparentscript, "opp", INT) \
    X(new, zo_path_new, "", VOID) \
    X(load, zo_path_load, "t", VOID) \
    X(loadchunck, zo_path_loadchunck, "iii", VOID) \
    X(save, zo_path_save, "ot", INT) \
    X(savechunck, zo_path_savechunck, "pi", INT) \
    X(free, zo_path_free, "o", INT) \
    X(deleteall, zo_path_deleteall, "o", INT) \
    X(copy, zo_path_copy, "o", VOID) \
    X(getname, zo_path_getname, "o", VOID) \
    X(setname, zo_path_setname, "ot", INT) \
    X(importscn3d, zo_path_importscn3d, "oo", INT) \
    X(move, zo_path_move, "offf", INT) \
    X(getnbkey, zo_path_getnbkey, "o", INT) \
    X(insertkey, zo_path_insertkey, "oi", INT) \
    X(deletekey, zo_path_deletekey, "oi", INT) \
    X(getanimationspeed, zo_path_getanimationspeed, "o", INT) \
    X(setanimationspeed, zo_path_setanimationspeed, "oi", INT) \
    X(getmaxcount, zo_path_getmaxcount, "oi", INT) \
    X(getcount, zo_path_getcount, "o", INT) \
    X(setcount, zo_path_setcount, "oi", INT) \
    X(getkey, zo_path_getkey, "oiFFFIII", INT) \
    X(setkey, zo_path_setkey, "oifffiii", INT) \
    X(getcurrentkey, zo_path_getcurrentkey, "oFFFIII", INT) \
    X(tessellate, zo_path_tessellate, "of", INT) \
    X(recaletofloor, recaletofloorscript, "oofi", INT) \
    X(getdistancefrompoint, zo_path_getdistancefrompoint, "oFFFI", FLOAT)
// clang-format on

#define GEN_ZO_PATH_DEFINE(name, fn, kinds, kind)                                                  \
    ZO_VUBWRAP_DEFINE(path, path_scriptsource, name, fn, kinds)
ZO_PATH_SCRIPT(GEN_ZO_PATH_DEFINE)

static const zo_tvubreg path_scripttable[] = {
#define GEN_ZO_PATH_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(path, "zo_path_", name, kind)
    ZO_PATH_SCRIPT(GEN_ZO_PATH_ENTRY)};

void zo_path_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, path_scripttable,
                         (int32_t)(sizeof(path_scripttable) / sizeof(path_scripttable[0])));
}
