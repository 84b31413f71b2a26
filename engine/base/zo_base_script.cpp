// Script registration of the bases: one row per script function, in the order scripts
// see them (record and file, tools, run, camera, element tables, shadows, settings).
#include "engine/base/zo_base_collision.h"
#include "engine/base/zo_base_run.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Makes the base functions callable from scripts. One macro list, ZO_BASE_SCRIPT, is expanded
// twice: first into a wrapper for each row, then into base_scripttable, whose entries carry the
// script names and result kinds. zo_base_ginstall hands that table to a script machine, and from
// there a script call reaches the wrapper and, through it, the function named in the row. The
// setparentclass and generategeom rows go through the two adapters defined above the list. Since
// both expansions read the same rows, wrappers and entries cannot drift apart.
static const char base_scriptsource[] = "zo_base";

// Code pointers from scripts are kept only when they name a registered function.
static void setparentscript(zo_tbase *base, void *parent, void *callback)
{
    // The callback comes from a script, so it passes through zo_vub_checkcallback before
    // zo_base_setparentclass sees it. The text given is the name scripts use, not the name of this
    // adapter. The kinds opp let parent and callback be null, while a null base is reported. The
    // setparentclass row must keep naming this adapter: with the engine function put there
    // directly, the callback would go in with no check in this layer.
    zo_base_setparentclass(
        base, parent, (zo_tbasecallback)zo_vub_checkcallback("zo_base_setparentclass", callback));
}

// The wrapped function is a template argument, so noresult<zo_base_generategeom>::call is itself
// an ordinary function name that a row can give in its second column. The generategeom row is the
// one user. An alias with a single argument also suits the macro list: the preprocessor splits a
// row at its commas and takes no notice of angle brackets, so an adapter written there with two
// template arguments would give the row too many columns.
template <auto Fn> using noresult = zo_vubwrap_noresult<Fn>;

// Kind o reports a null base (or world, or a second object that must be given); a
// second object of kind p is handed on, the operation ignoring it when null.
// clang-format off
#define ZO_BASE_SCRIPT(X) \
    X(ginstall, zo_base_ginstall, "o", INT) \
    X(new, zo_base_new, "", VOID) \
    X(load, zo_base_load, "t", VOID) \
    X(loadchunck, zo_base_loadchunck, "oiii", INT) \
    X(save, zo_base_save, "ot", INT) \
    X(savechunck, zo_base_savechunck, "oi", INT) \
    X(free, zo_base_free, "o", INT) \
    X(check, zo_base_check, "o", INT) \
    X(merge, zo_base_merge, "op", INT) \
    X(getparentclass, zo_base_getparentclass, "o", VOID) \
    X(setparentclass, setparentscript, "opp", INT) \
    X(insertworld3d, zo_base_insertworld3d, "op", INT) \
    X(getvuz, zo_base_getvuz, "oIP", INT) \
    X(setvuz, zo_base_setvuz, "oib", INT) \
    X(importtexture, zo_base_importtexture, "ot", INT) \
    X(optimizeanim, zo_base_optimizeanim, "oi", INT) \
    X(optimizetexture, zo_base_optimizetexture, "oii", INT) \
    X(generategeom, noresult<zo_base_generategeom>::call, "oi", INT) \
    X(install, zo_base_install, "o", INT) \
    X(uninstall, zo_base_uninstall, "o", INT) \
    X(getinstalledbase, zo_base_getinstalledbase, "", VOID) \
    X(restart, zo_base_restart, "o", INT) \
    X(manage, zo_base_manage, "o", INT) \
    X(startmanage, zo_base_startmanage, "o", INT) \
    X(endmanage, zo_base_endmanage, "o", INT) \
    X(startdisplay, zo_base_startdisplay, "o", INT) \
    X(enddisplay, zo_base_enddisplay, "o", INT) \
    X(flush, zo_base_flush, "o", INT) \
    X(forcemanageautomat, zo_base_forcemanageautomat, "o", INT) \
    X(forcedisplay, zo_base_forcedisplay, "o", INT) \
    X(isinstalled, zo_base_isinstalled, "o", INT) \
    X(ismanaging, zo_base_ismanaging, "o", INT) \
    X(loadsequence, zo_base_loadsequence, "op", INT) \
    X(savesequence, zo_base_savesequence, "op", INT) \
    X(getname, zo_base_getname, "o", VOID) \
    X(setname, zo_base_setname, "ot", INT) \
    X(getworld3d, zo_base_getworld3d, "o", VOID) \
    X(getfield, zo_base_getfield, "o", VOID) \
    X(setfield, zo_base_setfield, "op", INT) \
    X(setflagquit, zo_base_setflagquit, "oi", INT) \
    X(lock, zo_base_lock, "o", INT) \
    X(unlock, zo_base_unlock, "o", INT) \
    X(getlock, zo_base_getlock, "o", INT) \
    X(lockdisplay, zo_base_lockdisplay, "o", INT) \
    X(unlockdisplay, zo_base_unlockdisplay, "o", INT) \
    X(getlockdisplay, zo_base_getlockdisplay, "o", INT) \
    X(getcamerapos, zo_base_getcamerapos, "oFFF", INT) \
    X(setcamerapos, zo_base_setcamerapos, "offf", INT) \
    X(getcameraang, zo_base_getcameraang, "oIII", INT) \
    X(setcameraang, zo_base_setcameraang, "oiii", INT) \
    X(getcamerasector, zo_base_getcamerasector, "o", INT) \
    X(movecamera, zo_base_movecamera, "offf", INT) \
    X(setcameratarget, zo_base_setcameratarget, "offffffIIi", INT) \
    X(setcamerafollow, zo_base_setcamerafollow, "oFFFiiiff", INT) \
    X(insertmodel, zo_base_insertmodel, "ot", INT) \
    X(deletemodel, zo_base_deletemodel, "oi", INT) \
    X(getnbmodel, zo_base_getnbmodel, "o", INT) \
    X(getindexedmodel, zo_base_getindexedmodel, "oi", VOID) \
    X(getnamedmodel, zo_base_getnamedmodel, "ot", VOID) \
    X(getmodelindex, zo_base_getmodelindex, "oo", INT) \
    X(insertactor, zo_base_insertactor, "otifffiii", INT) \
    X(deleteactor, zo_base_deleteactor, "oi", INT) \
    X(copyactor, zo_base_copyactor, "oi", INT) \
    X(getnbactor, zo_base_getnbactor, "o", INT) \
    X(getindexedactor, zo_base_getindexedactor, "oi", VOID) \
    X(getnamedactor, zo_base_getnamedactor, "ot", VOID) \
    X(getactorindex, zo_base_getactorindex, "oo", INT) \
    X(getprojectilexarray, zo_base_getprojectilexarray, "o", VOID) \
    X(insertlight, zo_base_insertlight, "ot", INT) \
    X(deletelight, zo_base_deletelight, "oi", INT) \
    X(freelight, zo_base_freelight, "o", INT) \
    X(getnblight, zo_base_getnblight, "o", INT) \
    X(getindexedlight, zo_base_getindexedlight, "oi", VOID) \
    X(getnamedlight, zo_base_getnamedlight, "ot", VOID) \
    X(getlightindex, zo_base_getlightindex, "oo", INT) \
    X(optimizelight, zo_base_optimizelight, "oif", INT) \
    X(scalelight, zo_base_scalelight, "of", INT) \
    X(launchimmediatelight, zo_base_launchimmediatelight, "opifffiiifi", INT) \
    X(getimmediatelightxarray, zo_base_getimmediatelightxarray, "o", VOID) \
    X(insertshadow, zo_base_insertshadow, "ott", INT) \
    X(deleteshadow, zo_base_deleteshadow, "oi", INT) \
    X(freeshadow, zo_base_freeshadow, "o", INT) \
    X(getnbshadow, zo_base_getnbshadow, "o", INT) \
    X(getshadowname, zo_base_getshadowname, "oibb", INT) \
    X(setshadowname, zo_base_setshadowname, "oitt", INT) \
    X(getshadowindex, zo_base_getshadowindex, "ott", INT) \
    X(getshadowmaterialname, zo_base_getshadowmaterialname, "oi", VOID) \
    X(setshadowmaterialname, zo_base_setshadowmaterialname, "oit", INT) \
    X(getshadowrender, zo_base_getshadowrender, "oi", INT) \
    X(setshadowrender, zo_base_setshadowrender, "oii", INT) \
    X(getshadowpos, zo_base_getshadowpos, "oiFFF", INT) \
    X(setshadowpos, zo_base_setshadowpos, "oifff", INT) \
    X(getshadowang, zo_base_getshadowang, "oiIII", INT) \
    X(setshadowang, zo_base_setshadowang, "oiiii", INT) \
    X(getshadowcolor, zo_base_getshadowcolor, "oiIIII", INT) \
    X(setshadowcolor, zo_base_setshadowcolor, "oiiiii", INT) \
    X(getshadowdistancelod1, zo_base_getshadowdistancelod1, "oi", FLOAT) \
    X(setshadowdistancelod1, zo_base_setshadowdistancelod1, "oif", INT) \
    X(getshadowdistancelod2, zo_base_getshadowdistancelod2, "oi", FLOAT) \
    X(setshadowdistancelod2, zo_base_setshadowdistancelod2, "oif", INT) \
    X(insertbitmap, zo_base_insertbitmap, "oo", INT) \
    X(deletebitmap, zo_base_deletebitmap, "oi", INT) \
    X(freebitmap, zo_base_freebitmap, "o", INT) \
    X(getnbbitmap, zo_base_getnbbitmap, "o", INT) \
    X(getindexedbitmap, zo_base_getindexedbitmap, "oi", VOID) \
    X(getnamedbitmap, zo_base_getnamedbitmap, "ot", VOID) \
    X(getbitmapindex, zo_base_getbitmapindex, "oo", INT) \
    X(getindexedbitmapmaterial3d, zo_base_getindexedbitmapmaterial3d, "oi", VOID) \
    X(getnamedbitmapmaterial3d, zo_base_getnamedbitmapmaterial3d, "ot", VOID) \
    X(getbitmapmaterial3dindex, zo_base_getbitmapmaterial3dindex, "op", INT) \
    X(insertpath, zo_base_insertpath, "oo", INT) \
    X(deletepath, zo_base_deletepath, "oi", INT) \
    X(copypath, zo_base_copypath, "oi", INT) \
    X(freepath, zo_base_freepath, "o", INT) \
    X(getnbpath, zo_base_getnbpath, "o", INT) \
    X(getindexedpath, zo_base_getindexedpath, "oi", VOID) \
    X(getnamedpath, zo_base_getnamedpath, "ot", VOID) \
    X(getpathindex, zo_base_getpathindex, "oo", INT) \
    X(insertpathfind, zo_base_insertpathfind, "op", INT) \
    X(deletepathfind, zo_base_deletepathfind, "oi", INT) \
    X(freepathfind, zo_base_freepathfind, "o", INT) \
    X(getnbpathfind, zo_base_getnbpathfind, "o", INT) \
    X(getindexedpathfind, zo_base_getindexedpathfind, "oi", VOID) \
    X(getnamedpathfind, zo_base_getnamedpathfind, "ot", VOID) \
    X(getpathfindindex, zo_base_getpathfindindex, "op", INT) \
    X(inserteventbox, zo_base_inserteventbox, "op", INT) \
    X(deleteeventbox, zo_base_deleteeventbox, "oi", INT) \
    X(freeeventbox, zo_base_freeeventbox, "o", INT) \
    X(getnbeventbox, zo_base_getnbeventbox, "o", INT) \
    X(getindexedeventbox, zo_base_getindexedeventbox, "oi", VOID) \
    X(getnamedeventbox, zo_base_getnamedeventbox, "ot", VOID) \
    X(geteventboxindex, zo_base_geteventboxindex, "op", INT) \
    X(testcol3dcylinder, zo_base_testcol3dcylinderscript, "oiffffFFFFFF", INT) \
    X(testcol3dsphere, zo_base_testcol3dspherescript, "oiffffFFFFFF", INT) \
    X(getdistancelod1, zo_base_getdistancelod1, "o", FLOAT) \
    X(setdistancelod1, zo_base_setdistancelod1, "of", INT) \
    X(getdistancelod2, zo_base_getdistancelod2, "o", FLOAT) \
    X(setdistancelod2, zo_base_setdistancelod2, "of", INT) \
    X(getglobalshadowplanecolor, zo_base_getglobalshadowplanecolor, "oIIII", INT) \
    X(setglobalshadowplanecolor, zo_base_setglobalshadowplanecolor, "oiiii", INT) \
    X(getglobalshadowplanerender, zo_base_getglobalshadowplanerender, "o", INT) \
    X(setglobalshadowplanerender, zo_base_setglobalshadowplanerender, "oi", INT) \
    X(getglobalshadowplanematerial, zo_base_getglobalshadowplanematerial, "o", INT) \
    X(setglobalshadowplanematerial, zo_base_setglobalshadowplanematerial, "oi", INT) \
    X(getglobalshadowcolor, zo_base_getglobalshadowcolor, "oIIII", INT) \
    X(setglobalshadowcolor, zo_base_setglobalshadowcolor, "oiiii", INT) \
    X(getglobalshadowcollisionid, zo_base_getglobalshadowcollisionid, "o", INT) \
    X(setglobalshadowcollisionid, zo_base_setglobalshadowcollisionid, "oi", INT) \
    X(getglobalshadowprecision, zo_base_getglobalshadowprecision, "o", FLOAT) \
    X(setglobalshadowprecision, zo_base_setglobalshadowprecision, "of", INT) \
    X(getglobalshadowdistancelod1, zo_base_getglobalshadowdistancelod1, "o", FLOAT) \
    X(setglobalshadowdistancelod1, zo_base_setglobalshadowdistancelod1, "of", INT) \
    X(getglobalshadowdistancelod2, zo_base_getglobalshadowdistancelod2, "o", FLOAT) \
    X(setglobalshadowdistancelod2, zo_base_setglobalshadowdistancelod2, "of", INT) \
    X(printstatus, zo_base_printstatus, "p", INT)
// clang-format on

#define GEN_ZO_BASE_DEFINE(name, fn, kinds, kind)                                                  \
    ZO_VUBWRAP_DEFINE(base, base_scriptsource, name, fn, kinds)
ZO_BASE_SCRIPT(GEN_ZO_BASE_DEFINE)

static const zo_tvubreg base_scripttable[] = {
#define GEN_ZO_BASE_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(base, "zo_base_", name, kind)
    ZO_BASE_SCRIPT(GEN_ZO_BASE_ENTRY)};

// Registers the bases in the script machine it is given. The table has static storage, so its
// address stays valid for the whole run, whatever the machine keeps of it. The ginstall row lists
// this same function with kind o, so a running script can register the bases in a script object it
// holds, and a null one is reported by the wrapper.
void zo_base_ginstall(zo_tvub *script)
{
    // The count is the size of the table in bytes over the size of one entry, so a row added to
    // the list is registered with no number to update. The result kind of a new row follows what
    // its function returns: VOID for a pointer, as with getindexedmodel, FLOAT for a float, as
    // with getshadowdistancelod1, and INT for an integer or for nothing at all, as with
    // insertshadow. The script name is zo_base_ followed by the first column, so renaming that
    // column changes what scripts must call.
    zo_vub_registertable(script, base_scripttable,
                         (int32_t)(sizeof(base_scripttable) / sizeof(base_scripttable[0])));
}
