// The base editor's record with its install and uninstall, the edit mode and current
// objects, and the editor's script registration table.
#include "tools/editors/zo_baseed.h"

#include <cstring>
#include <iterator>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vubwrap.h"
#include "tools/editors/zo_baseed_projectscript.h"
#include "tools/editors/zo_scn3dtools.h"
#include "tools/editors/zo_textureed.h"
#include "tools/editors/zo_worldcmd.h"

// Keeps the one shared state record of the base editor and publishes the editor's operations to
// scripts. Install clears the record, creates its two matrices and its selection array and sets
// the starting view; uninstall frees those three and clears the record again. In between, small
// accessors store and return the current scene, world, base and helper model as borrowed pointers,
// and setting a scene also resets the object selection. One macro list is expanded twice, first
// into script wrappers and then into the registration table, so the two cannot drift apart.
// Registering the table does not touch the record, so a script can be given these names before
// install has run.
static const char baseed_source[] = "zo_baseed";
// Name of the entry in the system field whose index install looks up. Whatever else reads or
// writes that entry by name has to use exactly this text.
static const char baseed_viewmodekey[] = "orvandel_viewmode";

// Static storage, so the record is zero from program start and reads the same before install as
// after uninstall: edit mode 0, no scene, no world, no base, no helper model.
static zo_tbaseed baseed_record;
// The pointer itself is const but what it points at is not: other code may change fields through
// it, yet cannot aim it at another record. It is non-null even when the editor is not installed,
// so testing it says nothing about that; the selection and matrix fields are what install fills
// in.
zo_tbaseed *const ptr_tbaseed = &baseed_record;

// ---------------------------------------------------------------------------
// Install

void zo_baseed_install()
{
    // Pair each call with one zo_baseed_uninstall before installing again. The clearing below
    // overwrites the matrix and selection handles without freeing them, so a second install in a
    // row would lose the first set, along with the current scene, world and base pointers.
    zo_tbaseed *e = ptr_tbaseed;
    // Has to come before the assignments that follow, since it would wipe them. It also supplies
    // the starting value of each field not set below, such as edit mode 0, current object 0 and
    // null scene, world, base and helper model pointers.
    std::memset(e, 0, sizeof *e);
    // From here on come the fields that must start with something other than zero. A new field
    // needs a line here only if zero or null is not a good start for it.
    e->viewtop = 19;
    e->viewleft = 184;
    // The record owns both matrices. They are separate allocations, and uninstall releases them
    // one by one, so a further matrix added here needs its own free there.
    e->viewmatrix = zo_eng3d_newmatrix();
    e->objectmatrix = zo_eng3d_newmatrix();
    // The element size is that of int32_t, 4 bytes, so code that reads or appends entries must use
    // that same type. The source name and line identify this place as the one that asked for the
    // array.
    e->selection = zo_xarray_newarraydebug((int32_t)sizeof(int32_t), baseed_source, __LINE__);
    e->speed = 16.0f;
    // Index 0 is left at the zero from the clearing above, so the camera starts at (0, -1000,
    // 2000).
    e->camerapos[1] = -1000.0f;
    e->camerapos[2] = 2000.0f;
    // The name is turned into an index once, so later code can use viewmodekey instead of
    // searching by text. The system field must therefore exist before the editor is installed, and
    // the stored index belongs to that field, not to another one.
    e->viewmodekey = zo_field_getkeyindex(zo_sys_getfield(), baseed_viewmodekey);
}

// Releases what install created and nothing more. The scene, world, base and helper model are not
// freed, only forgotten, so whoever owns them must still hold its own pointer if they are to be
// released later. Afterwards the accessors return 0 or null until install and the setters run
// again.
void zo_baseed_uninstall()
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_xarray_freedebug(e->selection, baseed_source, __LINE__);
    // Dropped straight after the free, so the record does not hold a dangling array pointer while
    // the matrices are being released.
    e->selection = nullptr;
    zo_eng3d_freematrix(e->viewmatrix);
    zo_eng3d_freematrix(e->objectmatrix);
    // Must stay last: it erases the matrix handles, and clearing before the two frees would leave
    // nothing to pass to them. It also drops the borrowed pointers, so a later install does not
    // start with a stale scene or base.
    std::memset(e, 0, sizeof *e);
}

// ---------------------------------------------------------------------------
// Accessors

void zo_baseed_seteditmode(int32_t mode)
{
    // Stored as given, with no range check and no side effect: the current object and the
    // selection stay as they are when the mode changes. Code that acts on the mode has to cope
    // with values it does not know.
    ptr_tbaseed->editmode = mode;
}

int32_t zo_baseed_geteditmode()
{
    return ptr_tbaseed->editmode;
}

// Returns the borrowed pointer last given to zo_baseed_setptrscn3d, or null if none was set since
// install or uninstall cleared the record. The caller must not treat the result as a new reference
// that it has to free.
zo_tscn3d *zo_baseed_getptrscn3d()
{
    return ptr_tbaseed->scn3d;
}

// Makes a scene current and forgets what was picked in the one before. The previous scene is not
// freed, so its owner has to deal with it. Call this between install and uninstall, because the
// selection array it empties exists only then. Passing null leaves the editor without a current
// scene.
void zo_baseed_setptrscn3d(zo_tscn3d *scene)
{
    ptr_tbaseed->scn3d = scene;
    // The current object and the selection were chosen while the former scene was current, so
    // keeping them could point at the wrong objects, or at ones the new scene lacks. The reset is
    // unconditional: setting the same scene again also loses the selection.
    ptr_tbaseed->currentobject = 0;
    // Empties the array but keeps it allocated, as the record goes on using the same handle until
    // uninstall frees it.
    zo_xarray_deletealldebug(ptr_tbaseed->selection, baseed_source, __LINE__);
}

zo_tworld3d *zo_baseed_getptrworld3d()
{
    return ptr_tbaseed->world3d;
}

// Unlike the scene setter, this changes one pointer and nothing else: the current scene, current
// object and selection survive a change of world. The former world is not freed, so its owner must
// still release it.
void zo_baseed_setptrworld3d(zo_tworld3d *world3d)
{
    ptr_tbaseed->world3d = world3d;
}

zo_tbase *zo_baseed_getptrbase()
{
    return ptr_tbaseed->base;
}

// Replaces the pointer without closing or freeing the former base, and without touching the
// current scene or world. Code that switches bases has to update those itself if they belonged to
// the old one.
void zo_baseed_setptrbase(zo_tbase *base)
{
    ptr_tbaseed->base = base;
}

zo_tscn3d *zo_baseed_gethelpermodel()
{
    return ptr_tbaseed->helpermodel;
}

// The helper model is held apart from the current scene though both have the same type, so setting
// it leaves the current object and the selection alone. As with the other setters, the former
// model is not freed here.
void zo_baseed_sethelpermodel(zo_tscn3d *scene)
{
    ptr_tbaseed->helpermodel = scene;
}

// ---------------------------------------------------------------------------
// Script registration

// The editor's script names in registration order: B(name after "zo_baseed_", native,
// argument kinds, result kind) for a built operation, N(name, result kind) for one not
// built yet, whose row carries no function and is not registered, so no script gets an
// answer from an operation that does not exist. The render-name functions write into
// their own copy of the text argument (a script cannot receive a text back) and
// answer 0.
// clang-format off
#define ZO_BASEED_SCRIPT(B, N) \
    B(ginstall, zo_baseed_ginstall, "o", INT) \
    B(install, zo_baseed_install, "", INT) \
    B(uninstall, zo_baseed_uninstall, "", INT) \
    B(seteditmode, zo_baseed_seteditmode, "i", INT) \
    B(geteditmode, zo_baseed_geteditmode, "", INT) \
    B(getptrscn3d, zo_baseed_getptrscn3d, "", VOID) \
    B(setptrscn3d, zo_baseed_setptrscn3d, "p", INT) \
    B(getptrworld3d, zo_baseed_getptrworld3d, "", VOID) \
    B(setptrworld3d, zo_baseed_setptrworld3d, "p", INT) \
    B(getptrbase, zo_baseed_getptrbase, "", VOID) \
    B(setptrbase, zo_baseed_setptrbase, "p", INT) \
    B(gethelpermodel, zo_baseed_gethelpermodel, "", VOID) \
    B(sethelpermodel, zo_baseed_sethelpermodel, "o", INT) \
    B(newbase, zo_baseed_newbase, "p", VOID) \
    B(setbasename, zo_baseed_setbasename, "o", INT) \
    B(loadbase, zo_baseed_loadbase, "pt", VOID) \
    B(safeloadbase, zo_baseed_safeloadbase, "pt", VOID) \
    B(savebase, zo_baseed_savebase, "o", INT) \
    B(saveasbase, zo_baseed_saveasbase, "ot", INT) \
    B(mergebase, zo_baseed_mergebase, "ot", INT) \
    B(closebase, zo_baseed_closebase, "p", INT) \
    B(editbasefield, zo_baseed_editbasefield, "o", INT) \
    B(importbasefield, zo_baseed_importbasefield, "o", INT) \
    B(exportbasefield, zo_baseed_exportbasefield, "o", INT) \
    B(exit, zo_baseed_exit, "", INT) \
    B(insertworld3d, zo_baseed_insertworld3d, "o", INT) \
    B(insertvuz, zo_baseed_insertvuz, "o", INT) \
    B(loadhelpermodel, zo_baseed_loadhelpermodel, "", INT) \
    B(update, zo_baseed_update, "p", INT) \
    B(importassetfromscn3d, zo_baseed_importassetfromscn3d, "oo", INT) \
    B(optimizeanim, zo_baseed_optimizeanim, "o", INT) \
    B(optimizetexture, zo_baseed_optimizetexture, "o", INT) \
    B(generategeom, zo_baseed_generategeom, "o", INT) \
    B(getcursorpos, zo_baseed_getcursorpos, "III", INT) \
    B(setcursorpos, zo_baseed_setcursorpos, "iii", INT) \
    B(updatecursorpos, zo_baseed_updatecursorpos, "p", INT) \
    B(aquirecamera, zo_baseed_aquirecamera, "o", INT) \
    B(updatecamera, zo_baseed_updatecamera, "o", INT) \
    B(installdisplay, zo_baseed_installdisplay, "p", INT) \
    B(display, zo_baseed_display, "p", INT) \
    B(uninstalldisplay, zo_baseed_uninstalldisplay, "p", INT) \
    B(testbase, zo_baseed_testbase, "o", INT) \
    B(test, zo_baseed_test, "o", INT) \
    B(printstatus, zo_baseed_printstatus, "o", INT) \
    B(resetview, zo_baseed_resetview, "", INT) \
    B(setfrontview, zo_baseed_setfrontview, "", INT) \
    B(setleftview, zo_baseed_setleftview, "", INT) \
    B(settopview, zo_baseed_settopview, "", INT) \
    B(changeview, zo_baseed_changeview, "", INT) \
    B(getcursormode, zo_baseed_getcursormode, "", INT) \
    B(setcursormode, zo_baseed_setcursormode, "i", INT) \
    B(move, zo_baseed_move, "o", INT) \
    B(rotate, zo_baseed_rotate, "o", INT) \
    B(pan, zo_baseed_pan, "o", INT) \
    B(pathfindinsert, zo_baseed_pathfindinsert, "o", INT) \
    B(pathfinddelete, zo_baseed_pathfinddelete, "oi", INT) \
    B(pathfindload, zo_baseed_pathfindload, "ot", INT) \
    B(pathfindsave, zo_baseed_pathfindsave, "oit", INT) \
    B(pathfindrename, zo_baseed_pathfindrename, "oi", INT) \
    B(pathfindproperty, zo_baseed_pathfindproperty, "oi", INT) \
    B(pathfindinsertnode, zo_baseed_pathfindinsertnode, "oi", INT) \
    B(pathfinddeletenode, zo_baseed_pathfinddeletenode, "oi", INT) \
    B(pathfindnodeproperty, zo_baseed_pathfindnodeproperty, "oii", INT) \
    B(pathfindlinknode, zo_baseed_pathfindlinknode, "oi", INT) \
    B(pathfindunlinksinglenode, zo_baseed_pathfindunlinksinglenode, "oi", INT) \
    B(pathfindunlinknode, zo_baseed_pathfindunlinknode, "oi", INT) \
    B(pathfindunlinkall, zo_baseed_pathfindunlinkall, "oi", INT) \
    B(pathfindtest, zo_baseed_pathfindtest, "oi", INT) \
    B(pathfindtessellate, zo_baseed_pathfindtessellate, "oi", INT) \
    B(pathfindautolink, zo_baseed_pathfindautolink, "oi", INT) \
    B(pathfindcleanup, zo_baseed_pathfindcleanup, "oi", INT) \
    B(pathfindbuildway, zo_baseed_pathfindbuildway, "oi", INT) \
    B(insertactor, zo_baseed_insertactor, "o", INT) \
    B(deleteactor, zo_baseed_deleteactor, "o", INT) \
    B(copyactor, zo_baseed_copyactor, "oi", INT) \
    B(copymultipleactor, zo_baseed_copymultipleactor, "oi", INT) \
    B(actorproperty, zo_baseed_actorproperty, "oi", INT) \
    B(actoreditfield, zo_baseed_actoreditfield, "oi", INT) \
    B(insertlight, zo_baseed_insertlight, "o", INT) \
    B(deletelight, zo_baseed_deletelight, "o", INT) \
    B(loadlight, zo_baseed_loadlight, "ot", INT) \
    B(savelight, zo_baseed_savelight, "oit", INT) \
    B(lightproperty, zo_baseed_lightproperty, "oi", INT) \
    B(optimizelight, zo_baseed_optimizelight, "o", INT) \
    B(scalelight, zo_baseed_scalelight, "o", INT) \
    B(insertshadow, zo_baseed_insertshadow, "o", INT) \
    B(deleteshadow, zo_baseed_deleteshadow, "o", INT) \
    B(shadowproperty, zo_baseed_shadowproperty, "oi", INT) \
    B(insertbitmap, zo_baseed_insertbitmap, "o", INT) \
    B(deletebitmap, zo_baseed_deletebitmap, "o", INT) \
    B(editbitmap, zo_baseed_editbitmap, "oi", INT) \
    B(pathinsert, zo_baseed_pathinsert, "o", INT) \
    B(pathimport, zo_baseed_pathimport, "o", INT) \
    B(pathdelete, zo_baseed_pathdelete, "oi", INT) \
    B(pathload, zo_baseed_pathload, "ot", INT) \
    B(pathsave, zo_baseed_pathsave, "oit", INT) \
    B(pathcopy, zo_baseed_pathcopy, "oi", INT) \
    B(pathproperty, zo_baseed_pathproperty, "oi", INT) \
    B(pathinsertkey, zo_baseed_pathinsertkey, "oi", INT) \
    B(pathdeletekey, zo_baseed_pathdeletekey, "oi", INT) \
    B(pathkeyproperty, zo_baseed_pathkeyproperty, "oii", INT) \
    B(pathtessellate, zo_baseed_pathtessellate, "oi", INT) \
    B(eventboxinsert, zo_baseed_eventboxinsert, "o", INT) \
    B(eventboxdelete, zo_baseed_eventboxdelete, "oi", INT) \
    B(eventboxload, zo_baseed_eventboxload, "ot", INT) \
    B(eventboxsave, zo_baseed_eventboxsave, "oit", INT) \
    B(eventboxproperty, zo_baseed_eventboxproperty, "oi", INT) \
    B(eventboxcopy, zo_baseed_eventboxcopy, "oi", INT) \
    B(newmodel, zo_baseed_newmodel, "o", INT) \
    B(deletemodel, zo_baseed_deletemodel, "oi", INT) \
    B(insertskin, zo_baseed_insertskin, "oi", INT) \
    B(insertskinlod, zo_baseed_insertskinlod, "oi", INT) \
    B(deleteskin, zo_baseed_deleteskin, "oi", INT) \
    B(deleteskinlod, zo_baseed_deleteskinlod, "oi", INT) \
    B(modelproperty, zo_baseed_modelproperty, "oi", INT) \
    B(loadmodel, zo_baseed_loadmodel, "ot", INT) \
    B(savemodel, zo_baseed_savemodel, "oit", INT) \
    B(exportmodel, zo_baseed_exportmodel, "oiit", INT) \
    B(modelanimproperty, zo_baseed_modelanimproperty, "oii", INT) \
    B(insertmodelanim, zo_baseed_insertmodelanim, "oi", INT) \
    B(replacemodelanim, zo_baseed_replacemodelanim, "oi", INT) \
    B(deletemodelanim, zo_baseed_deletemodelanim, "oi", INT) \
    B(renamemodelanim, zo_baseed_renamemodelanim, "oi", INT) \
    B(weldmodelobject, zo_baseed_weldmodelobject, "oi", INT) \
    B(unweldmodelobject, zo_baseed_unweldmodelobject, "oi", INT) \
    B(insertgroupanim, zo_baseed_insertgroupanim, "oi", INT) \
    B(deletegroupanim, zo_baseed_deletegroupanim, "oi", INT) \
    B(loadproject, zo_baseed_loadproject, "pt", VOID) \
    B(saveproject, zo_baseed_saveproject, "t", INT) \
    B(loadprojectfile, zo_baseed_loadprojectfile, "p", VOID) \
    B(saveprojectfile, zo_baseed_saveprojectfile, "", INT) \
    B(saveasprojectfile, zo_baseed_saveasprojectfile, "", INT) \
    B(closeproject, zo_baseed_closeproject, "p", INT) \
    B(freeproject, zo_baseed_freeproject, "", INT) \
    B(projectcreate, zo_baseed_projectcreate, "", INT) \
    B(projectupdate, zo_baseed_projectupdate, "", INT) \
    B(projectgetfield, zo_baseed_projectgetfield, "", VOID) \
    B(projectsetfield, zo_baseed_projectsetfield, "o", INT) \
    B(projecteditfield, zo_baseed_projecteditfield, "", INT) \
    B(projectimportasset, zo_baseed_projectimportasset, "t", INT) \
    B(projectfieldassethelp, zo_baseed_projectfieldassethelp, "", INT) \
    B(importprojectfield, zo_baseed_importprojectfield, "", INT) \
    B(exportprojectfield, zo_baseed_exportprojectfield, "", INT) \
    B(importlevel, zo_baseed_importlevel, "", INT) \
    B(exportlevel, zo_baseed_exportlevel, "", INT) \
    B(projectsetworkingdirectory, zo_baseed_projectsetworkingdirectory, "t", INT) \
    B(projectgetworkingdirectory, zo_baseed_projectgetworkingdirectory, "", VOID) \
    B(projectselectworkingdirectory, zo_baseed_projectselectworkingdirectory, "", INT) \
    B(projectgotoworkingdirectory, zo_baseed_projectgotoworkingdirectory, "", INT) \
    B(newbasic, zo_baseed_newbasic, "", INT) \
    B(replacebasic, zo_baseed_replacebasic, "i", INT) \
    B(deletebasic, zo_baseed_deletebasic, "i", INT) \
    B(basicproperty, zo_baseed_basicproperty, "i", INT) \
    B(editbasic, zo_baseed_editbasic, "i", INT) \
    B(compilebasic, zo_baseed_compilebasic, "p", INT) \
    B(recompileallbasic, zo_baseed_recompileallbasic, "p", INT) \
    B(getnbbasic, zo_baseed_getnbbasic, "", INT) \
    B(getnamedbasic, zo_baseed_getnamedbasic, "t", VOID) \
    B(getindexedbasic, zo_baseed_getindexedbasic, "i", VOID) \
    B(setindexedbasic, zo_baseed_setindexedbasic, "ip", INT) \
    B(insertbasic, zo_baseed_insertbasic, "", INT) \
    B(basicsetflagcompile, zo_baseed_basicsetflagcompile, "i", INT) \
    B(basicresetflagcompile, zo_baseed_basicresetflagcompile, "i", INT) \
    B(basicgetflagcompile, zo_baseed_basicgetflagcompile, "i", INT) \
    B(basicsetflagrecompile, zo_baseed_basicsetflagrecompile, "i", INT) \
    B(basicresetflagrecompile, zo_baseed_basicresetflagrecompile, "i", INT) \
    B(basicgetflagrecompile, zo_baseed_basicgetflagrecompile, "i", INT) \
    B(basicgetflagprecompiledheader, zo_baseed_basicgetflagprecompiledheader, "i", INT) \
    B(basicsetflagprecompiledheader, zo_baseed_basicsetflagprecompiledheader, "ii", INT) \
    B(basicsetflagautosave, zo_baseed_basicsetflagautosave, "i", INT) \
    B(basicresetflagautosave, zo_baseed_basicresetflagautosave, "i", INT) \
    B(basicgetflagautosave, zo_baseed_basicgetflagautosave, "i", INT) \
    B(basicgetlevel, zo_baseed_basicgetlevel, "i", VOID) \
    B(basicsetvuxname, zo_baseed_basicsetvuxname, "it", INT) \
    B(basicgetvuxname, zo_baseed_basicgetvuxname, "i", VOID) \
    B(basicsetlevel, zo_baseed_basicsetlevel, "it", INT) \
    B(basicgetpos, zo_baseed_basicgetpos, "iII", INT) \
    B(basicsetpos, zo_baseed_basicsetpos, "iii", INT) \
    B(basicgetobject, zo_baseed_basicgetobject, "iIP", INT) \
    B(basicsetobject, zo_baseed_basicsetobject, "iip", INT) \
    B(basicfreeobject, zo_baseed_basicfreeobject, "i", INT) \
    B(basicgetlocation, zo_baseed_basicgetlocation, "i", VOID) \
    B(basicsetlocation, zo_baseed_basicsetlocation, "it", INT) \
    B(basicsetpassword, zo_baseed_basicsetpasswordscript, "t", INT) \
    B(basicencryptall, zo_baseed_basicencryptall, "", INT) \
    B(basicdecryptall, zo_baseed_basicdecryptall, "", INT) \
    B(basicimport, zo_baseed_basicimport, "i", INT) \
    B(basicexport, zo_baseed_basicexport, "i", INT) \
    B(basicimportall, zo_baseed_basicimportall, "", INT) \
    B(basicexportall, zo_baseed_basicexportall, "", INT) \
    B(insertfield, zo_baseed_insertfield, "", INT) \
    B(deletefield, zo_baseed_deletefield, "", INT) \
    B(copyfield, zo_baseed_copyfield, "i", INT) \
    B(importfield, zo_baseed_importfield, "o", INT) \
    B(copyfieldtoactor, zo_baseed_copyfieldtoactor, "o", INT) \
    B(updatefield, zo_baseed_updatefield, "o", INT) \
    B(editfield, zo_baseed_editfield, "oi", INT) \
    B(getnbfield, zo_baseed_getnbfield, "", INT) \
    B(getindexedfield, zo_baseed_getindexedfield, "i", VOID) \
    B(setindexedfield, zo_baseed_setindexedfield, "ip", INT) \
    B(deleteindexedfield, zo_baseed_deleteindexedfield, "i", INT) \
    B(insertgrapheditor, zo_baseed_insertgrapheditor, "", INT) \
    B(deletegrapheditor, zo_baseed_deletegrapheditor, "", INT) \
    B(copygrapheditor, zo_baseed_copygrapheditor, "i", INT) \
    B(editgrapheditor, zo_baseed_editgrapheditor, "i", INT) \
    B(getnbgrapheditor, zo_baseed_getnbgrapheditor, "", INT) \
    B(getindexedgrapheditor, zo_baseed_getindexedgrapheditor, "i", VOID) \
    B(setindexedgrapheditor, zo_baseed_setindexedgrapheditor, "ip", INT) \
    B(deleteindexedgrapheditor, zo_baseed_deleteindexedgrapheditor, "i", INT) \
    B(textureeditor, zo_baseed_textureeditor, "o", INT) \
    B(edittexture, zo_baseed_edittexture, "oi", INT) \
    B(buildworld3d, zo_baseed_buildworld3d, "o", VOID) \
    B(loadworld3d, zo_baseed_loadworld3d, "o", VOID) \
    B(saveworld3d, zo_worldcmd_scriptsaveworld3d, "o", INT) \
    B(saveasworld3d, zo_worldcmd_scriptsaveasworld3d, "o", INT) \
    B(convertworld3dtoscn3d, zo_baseed_convertworld3dtoscn3d, "o", INT) \
    B(mergeworld3duserdata, zo_baseed_mergeworld3duserdata, "o", INT) \
    B(generateworld3dgeom, zo_baseed_generateworld3dgeom, "o", INT) \
    B(testworld3d, zo_baseed_testworld3d, "o", INT) \
    B(closeworld3d, zo_baseed_closeworld3d, "o", INT) \
    B(loadscn3d, zo_baseed_loadscn3d, "o", VOID) \
    B(savescn3d, zo_worldcmd_scriptsavescn3d, "o", INT) \
    B(saveasscn3d, zo_worldcmd_scriptsaveasscn3d, "o", INT) \
    B(mergescn3d, zo_baseed_mergescn3d, "o", INT) \
    B(importscn3d, zo_baseed_importscn3d, "o", VOID) \
    B(exportscn3d, zo_worldcmd_scriptexportscn3d, "o", INT) \
    B(testscn3d, zo_baseed_testscn3d, "o", INT) \
    B(launchscn3dtools, zo_baseed_launchscn3dtools, "o", INT) \
    B(closescn3d, zo_baseed_closescn3d, "o", INT) \
    B(getrendershortnameindex, zo_baseed_getrendershortnameindex, "t", INT) \
    B(getindexedrendershortname, zo_baseed_getindexedrendershortname, "it", INT) \
    B(selectshortnamedrender, zo_baseed_selectshortnamedrender, "", INT) \
    B(getrendernameindex, zo_baseed_getrendernameindex, "t", INT) \
    B(getindexedrendername, zo_baseed_getindexedrendername, "it", INT) \
    B(selectnamedrender, zo_baseed_selectnamedrender, "", INT) \
    B(scn3dsetname, zo_baseed_scn3dsetname, "o", INT) \
    B(scn3dinsertcamera, zo_baseed_scn3dinsertcamera, "o", INT) \
    B(scn3ddeletecamera, zo_baseed_scn3ddeletecamera, "o", INT) \
    B(scn3drecordcamera, zo_baseed_scn3drecordcamera, "o", INT) \
    B(scn3dkillframe, zo_baseed_scn3dkillframe, "o", INT) \
    B(scn3dscale, zo_baseed_scn3dscale, "o", INT) \
    B(scn3dweld, zo_baseed_scn3dweld, "o", INT) \
    B(scn3doptimizeface, zo_baseed_scn3doptimizeface, "o", INT) \
    B(scn3dinsertoctree, zo_baseed_scn3dinsertoctree, "o", INT) \
    B(scn3ddeleteoctree, zo_baseed_scn3ddeleteoctree, "o", INT) \
    B(scn3daddambient, zo_baseed_scn3daddambient, "o", INT) \
    B(scn3dmulambient, zo_baseed_scn3dmulambient, "o", INT) \
    B(scn3daddomni, zo_baseed_scn3daddomni, "o", INT) \
    B(scn3dsmoothlight, zo_baseed_scn3dsmoothlight, "o", INT) \
    B(scn3dclearlight, zo_baseed_scn3dclearlight, "o", INT) \
    B(scn3dtrianglify, zo_baseed_scn3dtrianglify, "o", INT) \
    B(scn3dngonify, zo_baseed_scn3dngonify, "o", INT) \
    B(scn3dgenerategeom, zo_baseed_scn3dgenerategeom, "o", INT) \
    B(scn3drender, zo_baseed_scn3drender, "o", INT) \
    B(scn3dobj3dselectcurrent, zo_baseed_scn3dobj3dselectcurrent, "o", INT) \
    B(scn3dobj3dselect, zo_baseed_scn3dobj3dselect, "o", INT) \
    B(scn3dobj3dunselect, zo_baseed_scn3dobj3dunselect, "o", INT) \
    B(scn3dobj3dselecthierarchy, zo_baseed_scn3dobj3dselecthierarchy, "o", INT) \
    B(scn3dobj3dunselecthierarchy, zo_baseed_scn3dobj3dunselecthierarchy, "o", INT) \
    B(scn3dobj3dselectall, zo_baseed_scn3dobj3dselectall, "o", INT) \
    B(scn3dobj3dselectnone, zo_baseed_scn3dobj3dselectnone, "o", INT) \
    B(scn3dobj3dselectinvert, zo_baseed_scn3dobj3dselectinvert, "o", INT) \
    B(scn3dobj3dselectvisible, zo_baseed_scn3dobj3dselectvisible, "o", INT) \
    B(scn3dobj3dselecthided, zo_baseed_scn3dobj3dselecthided, "o", INT) \
    B(scn3dobj3dlink, zo_baseed_scn3dobj3dlink, "o", INT) \
    B(scn3dobj3ddelete, zo_baseed_scn3dobj3ddelete, "o", INT) \
    B(scn3dobj3dsetshader, zo_baseed_scn3dobj3dsetshader, "o", INT) \
    B(scn3dobj3dhide, zo_baseed_scn3dobj3dhide, "o", INT) \
    B(scn3dobj3dunhide, zo_baseed_scn3dobj3dunhide, "o", INT) \
    B(scn3dobj3dfacemap, zo_baseed_scn3dobj3dfacemap, "o", INT) \
    B(scn3dobj3dcubemap, zo_baseed_scn3dobj3dcubemap, "o", INT) \
    B(scn3dobj3dspheremap, zo_baseed_scn3dobj3dspheremap, "o", INT) \
    B(scn3dobj3dsetcollisionid, zo_baseed_scn3dobj3dsetcollisionid, "o", INT) \
    B(scn3dobj3dcreatebox, zo_baseed_scn3dobj3dcreatebox, "o", INT) \
    B(scn3dobj3dcreatesphere, zo_baseed_scn3dobj3dcreatesphere, "o", INT) \
    B(scn3dtextureproperty, zo_baseed_scn3dtextureproperty, "o", INT) \
    B(scn3dtextureinsert, zo_baseed_scn3dtextureinsert, "o", INT) \
    B(scn3dtexturedelete, zo_baseed_scn3dtexturedelete, "o", INT) \
    B(scn3dtexturereplace, zo_baseed_scn3dtexturereplace, "o", INT) \
    B(scn3dprintstatus, zo_baseed_scn3dprintstatus, "o", INT)
// clang-format on

#define ZO_BASEED_DEFINE(name, fn, kinds, kind)                                                    \
    ZO_VUBWRAP_DEFINE(baseed, baseed_source, name, fn, kinds)
// A row marked N has no native to wrap, so this first pass produces nothing for it. Its name still
// reaches the table in the second pass: N(foo, INT) would become the row "zo_baseed_foo" with
// ZO_VUBREG_INT and two null pointers.
#define ZO_BASEED_SKIP(name, kind)
// First pass over the list, making the wrappers; it must precede the table, whose entries are
// built from the same names. B(seteditmode, zo_baseed_seteditmode, "i", INT) passes its native and
// "i" to ZO_VUBWRAP_DEFINE here, while the table pass uses seteditmode and INT. The argument kinds
// must match the native's parameters, one letter each. The result kind does not mirror the C
// return type: install returns nothing but is INT, and getptrscn3d returns a pointer and is VOID.
// The native may be named differently, as in the saveworld3d row, without changing the script
// name.
ZO_BASEED_SCRIPT(ZO_BASEED_DEFINE, ZO_BASEED_SKIP)
#undef ZO_BASEED_DEFINE
#undef ZO_BASEED_SKIP

static const zo_tvubreg baseed_scripttable[] = {
#define ZO_BASEED_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(baseed, "zo_baseed_", name, kind)
#define ZO_BASEED_NOTBUILT(name, kind) {"zo_baseed_" #name, ZO_VUBREG_##kind, nullptr, nullptr},
    ZO_BASEED_SCRIPT(ZO_BASEED_ENTRY, ZO_BASEED_NOTBUILT)
#undef ZO_BASEED_ENTRY
#undef ZO_BASEED_NOTBUILT
};

// Gives a script the editor's operations in list order. It reads just the constant table, so it
// works before zo_baseed_install, which is itself one of the names registered. Being in the list
// too, it can also be called from a script to register the names elsewhere.
void zo_baseed_ginstall(zo_tvub *script)
{
    // Rows are handed over one at a time, with a count of 1, so that a row without a function can
    // be left out; passing the whole table in one call would include it. The loop variable is a
    // reference on purpose: its address is that of the static row, whereas a copy would give the
    // address of a local that ends with each turn.
    for (const zo_tvubreg &entry : baseed_scripttable)
        if (entry.function)
            zo_vub_registertable(script, &entry, 1);
}

// Exposes the same table for inspection. Unlike zo_baseed_ginstall it does not filter, so a caller
// must check a row's function before using it, and the count covers rows without one as well.
const zo_tvubreg *zo_baseed_scripttable(int32_t *count)
{
    // The count is optional: a caller that wants just the table may pass null. It is computed from
    // the array itself, so adding or removing a list row needs no change here.
    if (count)
        *count = (int32_t)std::size(baseed_scripttable);
    // Points at static constant data that lasts as long as the program, so the caller neither
    // frees nor modifies it, and it stays valid across install and uninstall.
    return baseed_scripttable;
}
