// The base editor's scene tools: the tools menu over the current scene, the commands on
// the scene as a whole, on its objects (selection, hierarchy, attributes, new boxes and
// spheres) and on its textures, and their script bindings. Every command asks the user
// through the toolkit's dialogs and does nothing for a null scene.
#pragma once

#include <cstdint>

struct zo_tscn3d;

enum {
    ZO_SCN3DTOOLS_NBENTRY = 46, // entries of the tools menu
};

// The menu: the 46 entry texts in a list selector; the chosen text, compared whole with
// case ignored, runs its command on the scene.
void zo_baseed_launchscn3dtools(zo_tscn3d *scene);
// Text of menu entry n (0..45), null outside.
const char *zo_baseed_scn3dtoolsentry(int32_t n);
// Runs the command whose entry text equals text (whole, case ignored); 1 when one
// matched, else 0.
int32_t zo_baseed_scn3dtoolsrun(zo_tscn3d *scene, const char *text);

// Whole-scene commands.
void zo_baseed_scn3dsetname(zo_tscn3d *scene);
void zo_baseed_scn3dinsertcamera(zo_tscn3d *scene);
void zo_baseed_scn3ddeletecamera(zo_tscn3d *scene);
void zo_baseed_scn3dkillframe(zo_tscn3d *scene);
void zo_baseed_scn3dscale(zo_tscn3d *scene);
void zo_baseed_scn3dweld(zo_tscn3d *scene);
void zo_baseed_scn3doptimizeface(zo_tscn3d *scene);
void zo_baseed_scn3dinsertoctree(zo_tscn3d *scene);
void zo_baseed_scn3ddeleteoctree(zo_tscn3d *scene);
void zo_baseed_scn3daddambient(zo_tscn3d *scene);
void zo_baseed_scn3dmulambient(zo_tscn3d *scene);
// The light goes where the scene's camera stands; the camera is left at the origin.
void zo_baseed_scn3daddomni(zo_tscn3d *scene);
void zo_baseed_scn3dsmoothlight(zo_tscn3d *scene);
void zo_baseed_scn3dclearlight(zo_tscn3d *scene);
void zo_baseed_scn3dtrianglify(zo_tscn3d *scene);
void zo_baseed_scn3dngonify(zo_tscn3d *scene);
void zo_baseed_scn3dgenerategeom(zo_tscn3d *scene);

// Object commands: the editor's selection (object indices, in the order added) and its
// current object, which follows the selection after the selecting commands (the first
// entry becomes current when the current object is not selected).
void zo_baseed_scn3dprintstatus(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dselectcurrent(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dselect(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dunselect(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dselecthierarchy(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dunselecthierarchy(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dselectall(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dselectnone(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dselectinvert(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dselectvisible(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dselecthided(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dlink(zo_tscn3d *scene);
void zo_baseed_scn3dobj3ddelete(zo_tscn3d *scene);
// A cancelled shader list changes nothing.
void zo_baseed_scn3dobj3dsetshader(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dhide(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dunhide(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dfacemap(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dcubemap(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dspheremap(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dsetcollisionid(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dcreatebox(zo_tscn3d *scene);
void zo_baseed_scn3dobj3dcreatesphere(zo_tscn3d *scene);

// Texture commands.
void zo_baseed_scn3dtextureproperty(zo_tscn3d *scene);
void zo_baseed_scn3dtextureinsert(zo_tscn3d *scene);
void zo_baseed_scn3dtexturedelete(zo_tscn3d *scene);
void zo_baseed_scn3dtexturereplace(zo_tscn3d *scene);

// Selection helpers over the editor's list.
int32_t zo_baseed_getnbselection();
int32_t zo_baseed_getindexedselection(int32_t n); // -1 outside the list
void zo_baseed_addselection(int32_t object);      // appended unless already there

// The tree list of the scene's objects into the pending selection list: every root
// first, then its descendants depth first in child order, two blanks a level below the
// root (plus indent before all); value = object index. filter 0 lists every object,
// 1 the unselected ones, 2 the selected ones; the descendants of an object left out are
// still examined.
void zo_baseed_scn3daddtreeselect(zo_tscn3d *scene, int32_t filter, const char *indent);

// The commands above and the menu are bound in the base editor's script table
// (zo_baseed_ginstall), each reading the scene (a null one reported through the script
// tools' error report) and answering 0.
