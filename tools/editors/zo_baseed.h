// The base editor's state: one record set up at every engine start (the game's too,
// which never opens the editor), the edit mode that a base's install reads, the current
// scene, world3d, base and helper model, and the editor's script registration.
#pragma once

#include <cstdint>

struct zo_tscn3d;
struct zo_tworld3d;
struct zo_tbase;
struct zo_tfield;
struct zo_txarray;
struct zo_tvub;
struct zo_tvubreg;
struct zo_tgrapheditor;
struct zo_tbaseedbasic;
struct zo_teng3dmatrix;
struct zo_ttexteditor;

enum {
    ZO_BASEED_TEXTSIZE = 512,
    // edit modes
    ZO_BASEED_EDITING = 0,
    ZO_BASEED_VIEW = 1, // the editor's 3D view or a preview is installed
    ZO_BASEED_TESTRUN = 2,
    // flags of a project script
    ZO_BASEED_BASICCOMPILE = 1,
    ZO_BASEED_BASICRECOMPILE = 2, // the text changed since it was last compiled
    ZO_BASEED_BASICAUTOSAVE = 4,  // the source file on disk is the master copy
    ZO_BASEED_BASICHEADER = 8,    // part of the project's precompiled header
};

// One project script: its text (named like the script) with its settings and object code.
struct zo_tbaseedbasic {
    int32_t flags;
    zo_ttexteditor *text;           // owned
    char level[ZO_BASEED_TEXTSIZE]; // empty: every level
    char vuxname[ZO_BASEED_TEXTSIZE];
    char location[ZO_BASEED_TEXTSIZE]; // source file; empty: the text's name
    int32_t column, line;              // the text editor's cursor at the last edit
    int32_t objectsize;
    void *object; // owned, objectsize bytes
};

struct zo_tbaseed {
    int32_t editmode;
    int32_t viewtop, viewleft; // screen pixels where the editor's 3D view begins
    zo_tscn3d *scn3d;          // current scene, owned once handed over
    int32_t currentobject;     // index of the current object of the scene
    zo_txarray *selection;     // int32 indices of the selected objects
    zo_tworld3d *world3d;
    zo_tbase *base;
    float speed; // factor of mouse-driven camera and object movement
    zo_teng3dmatrix *viewmatrix;
    zo_teng3dmatrix *objectmatrix;
    int32_t headersize; // the project's precompiled-header block
    void *header;
    int32_t nbbasic;
    zo_tbaseedbasic *basic;
    char workingdirectory[ZO_BASEED_TEXTSIZE];
    char projectfile[ZO_BASEED_TEXTSIZE];
    char scn3dfile[ZO_BASEED_TEXTSIZE];
    char world3dfile[ZO_BASEED_TEXTSIZE];
    char basefile[ZO_BASEED_TEXTSIZE];
    char wbuilderfile[ZO_BASEED_TEXTSIZE];
    char password[ZO_BASEED_TEXTSIZE]; // typed for the project's scripts; never stored
    zo_tfield *projectfield;
    int32_t nbfield;
    zo_tfield **field;
    int32_t nbgraph;
    zo_tgrapheditor **graph;
    float camerapos[3];   // x, y, z
    int32_t cameraang[3]; // 8192 units a turn
    float cursorpos[3];
    int32_t viewmodekey; // index of orvandel_viewmode in the engine field, -1 when absent
    int32_t cursormode;  // 0 ahead of the camera, 1 at the 3D cursor
    zo_tscn3d *helpermodel;
    int32_t helpermodelindex;
};

extern zo_tbaseed *const ptr_tbaseed;

// Install fills the record (view at 184, 19, speed 16, camera (0, -1000, 2000), two
// matrices, an empty selection); uninstall frees the selection and the matrices and
// clears the record, nothing else.
void zo_baseed_install();
void zo_baseed_uninstall();

// Accessors. Setting the scene also resets the current object and empties the
// selection; the other setters store the pointer alone (the previous object is not
// freed).
void zo_baseed_seteditmode(int32_t mode);
int32_t zo_baseed_geteditmode();
zo_tscn3d *zo_baseed_getptrscn3d();
void zo_baseed_setptrscn3d(zo_tscn3d *scene);
zo_tworld3d *zo_baseed_getptrworld3d();
void zo_baseed_setptrworld3d(zo_tworld3d *world3d);
zo_tbase *zo_baseed_getptrbase();
void zo_baseed_setptrbase(zo_tbase *base);
zo_tscn3d *zo_baseed_gethelpermodel();
void zo_baseed_sethelpermodel(zo_tscn3d *scene);

// Project lists (scripts, editor fields, graphs). An index outside a list is ignored:
// getters answer 0 or null, the others do nothing. Setters of an entry store what they
// are given without freeing what it replaces; the caller owns that.
void zo_baseed_insertbasic(); // a zeroed cell holding an empty text named "New basic"
// index -1 lets the user pick the script in the selector "Select basic to delete"
void zo_baseed_deletebasic(int32_t index);
int32_t zo_baseed_getnbbasic();
zo_ttexteditor *zo_baseed_getnamedbasic(const char *name); // first match, case ignored
zo_ttexteditor *zo_baseed_getindexedbasic(int32_t index);
void zo_baseed_setindexedbasic(int32_t index, zo_ttexteditor *text); // packs it (level 2)
void zo_baseed_basicsetflagcompile(int32_t index);
void zo_baseed_basicresetflagcompile(int32_t index);
int32_t zo_baseed_basicgetflagcompile(int32_t index);
void zo_baseed_basicsetflagrecompile(int32_t index);
void zo_baseed_basicresetflagrecompile(int32_t index);
int32_t zo_baseed_basicgetflagrecompile(int32_t index);
int32_t zo_baseed_basicgetflagprecompiledheader(int32_t index);
void zo_baseed_basicsetflagprecompiledheader(int32_t index, int32_t on);
void zo_baseed_basicsetflagautosave(int32_t index);
void zo_baseed_basicresetflagautosave(int32_t index);
int32_t zo_baseed_basicgetflagautosave(int32_t index);
// The cell's own 512-byte texts.
char *zo_baseed_basicgetlevel(int32_t index);
void zo_baseed_basicsetlevel(int32_t index, const char *text);
char *zo_baseed_basicgetvuxname(int32_t index);
void zo_baseed_basicsetvuxname(int32_t index, const char *text);
char *zo_baseed_basicgetlocation(int32_t index);
void zo_baseed_basicsetlocation(int32_t index, const char *text);
void zo_baseed_basicgetpos(int32_t index, int32_t *column, int32_t *line); // 0, 0 outside
void zo_baseed_basicsetpos(int32_t index, int32_t column, int32_t line);
void zo_baseed_basicgetobject(int32_t index, int32_t *size, void **block); // 0, null outside
void zo_baseed_basicsetobject(int32_t index, int32_t size, void *block);
void zo_baseed_basicfreeobject(int32_t index);

void zo_baseed_insertfield(); // a field holding "baseed_field" = "No name"
int32_t zo_baseed_getnbfield();
zo_tfield *zo_baseed_getindexedfield(int32_t index);
void zo_baseed_setindexedfield(int32_t index, zo_tfield *field);
void zo_baseed_deleteindexedfield(int32_t index); // frees the field

void zo_baseed_insertgrapheditor(); // a new graph named "No name"
int32_t zo_baseed_getnbgrapheditor();
zo_tgrapheditor *zo_baseed_getindexedgrapheditor(int32_t index);
void zo_baseed_setindexedgrapheditor(int32_t index, zo_tgrapheditor *graph);
void zo_baseed_deleteindexedgrapheditor(int32_t index); // frees the graph

// The project file (zo_baseed_projectfile.cpp), chunk PRJT. loadproject closes the open
// project first unless the file is missing or empty, reads the file's project field,
// precompiled header, scripts, editor fields and graphs, and sorts them; a damaged file
// is named on the console and leaves no project. Both loads answer null in place of
// the current base, which closing frees. saveproject writes a replacement and names a
// failed write in red. loadprojectfile asks for the file and the level ("level0",
// "level1" ... of the project field: base, world-builder file, helper scene) and answers
// the new current base; with the project field's "autoloadconfig" set it then reads
// "project.cfg" and the level text file, and saveprojectfile writes them last. saveprojectfile
// saves the project (after "Save project" when it has no file yet), the base and the world-builder
// file, each after its ".bak"; a read-only project or base file is asked about at most three times.
// closeproject asks whether to save when there is a project field, then frees; freeproject frees
// the lists, the header, the fields, the helper model, the world builder's data and
// the current base (its 3D view uninstalled first) and switches the texture cache off.
zo_tbase *zo_baseed_loadproject(zo_tbase *base, const char *name);
void zo_baseed_saveproject(const char *name);
zo_tbase *zo_baseed_loadprojectfile(zo_tbase *base);
void zo_baseed_saveprojectfile();
void zo_baseed_saveasprojectfile();
void zo_baseed_closeproject(zo_tbase *base);
void zo_baseed_freeproject();
void zo_baseed_projectselectworkingdirectory(); // "Set working directory"

// New projects (zo_baseed_projectcreate.cpp). create asks to go on, closes the open
// project (asking to save it), asks for the name ("Enter the new project name", lower
// case, blanks, slashes and ".." as "_"), makes its folder and folder tree in the
// workspaces folder beside the start-up folder, the default project field, the standard
// scripts and level01's two, and writes name + ".prj" there. update adds the first 13
// default keys and the standard scripts a project lacks (located under orvandeldir, or
// "."), leaving the present ones; without a project it creates one.
void zo_baseed_projectcreate();
void zo_baseed_projectupdate();

// The project field and "project.cfg" (zo_baseed_projectconfig.cpp). setfield frees the
// previous field (not when it is the same one); a null field changes nothing. editfield
// runs the field editor ("Project field"); left empty, there is no project field.
// assethelp prints the keys' quick help and shows the console. export writes the project
// field's keys between "assetfield" and "endassetfield" (empty lines before
// cachedtexturedir, level0, every model and the first of a run of world or bitmap keys),
// then a "projectfield(name)" ... "endprojectfield" block per named editor field; import
// reads such a file back, the end line deciding where a block's lines go (a missing
// editor field is appended). Both act only with a current base, in the current directory.
zo_tfield *zo_baseed_projectgetfield();
void zo_baseed_projectsetfield(zo_tfield *field);
void zo_baseed_projecteditfield();
void zo_baseed_projectfieldassethelp();
void zo_baseed_exportprojectfield();
void zo_baseed_importprojectfield();

// The asset import (zo_baseed_projectasset.cpp) into the current base, in the working
// directory; nothing without a base or a project field. First the models and bitmaps
// the base lacks whose force flag is "all" or the base's name are added (pictures 8 x 8,
// 16 bits). Then the entry named by kind (case ignored, " (*)" left out, the last of
// several; none matching imports nothing) is imported once, or without a kind the
// selector "Select asset" offers "All assets" (the worlds of this level, the models and
// bitmaps the base has), "Wbuilder model", "Textures", "World:", "Model:" (created when
// missing) and "Bitmap:" (a 64 x 64 8-bit picture first when missing) entries until it
// is closed. A model key not followed by its skin key, a world key without a file and a
// file that does not load end the operation with a red line; what was imported stays.
void zo_baseed_projectimportasset(const char *kind);

// The level text file (zo_baseed_projectlevel.cpp): the current base's models, actors,
// lights, static shadows, bitmaps, key paths, waypoint graphs and event boxes with their
// settings and fields as keyword lines, in the base's name + ".cfg" in the current
// directory. export writes it after its ".bak" as a replacement (a failed write is named in
// red on the console); import reads it into the base, each block finding its object by
// name and appending it when missing; a missing file reads as empty, and when memory for
// a new object cannot be had one message names the file and the import stops. Both do
// nothing without a current base; the base's lists are not sorted afterwards.
void zo_baseed_exportlevel();
void zo_baseed_importlevel();

// The project's working directory (empty when no project is open); going there makes it
// the current directory, an empty one changes nothing.
void zo_baseed_projectsetworkingdirectory(const char *directory);
char *zo_baseed_projectgetworkingdirectory();
void zo_baseed_projectgotoworkingdirectory();

// Sorting (zo_baseed_update.cpp). update puts the project's scripts, fields and
// graphs, and, with a base, the base's models, actors, lights, shadows, pictures, paths,
// pathfinds and event boxes into name order (ASCII case ignored, equal names keep their
// order) and applies the project field's texture-cache keys. Every actor stays on the
// model it had. Pointers to cells taken before the call are stale afterwards.
void zo_baseed_update(zo_tbase *base);
// The comparators of the lists, in the form the array sorts take: 1 when cell a must
// follow cell b, else 0; the user value is not read.
int32_t zo_baseed_updatebasiccb(void *a, void *b, void *user);
int32_t zo_baseed_updatefieldcb(void *a, void *b, void *user);
int32_t zo_baseed_updategrapheditorcb(void *a, void *b, void *user);
int32_t zo_baseed_updatemodelcb(void *a, void *b, void *user);
int32_t zo_baseed_updateactorcb(void *a, void *b, void *user);
int32_t zo_baseed_updatelightcb(void *a, void *b, void *user);
int32_t zo_baseed_updatebaseshadowcb(void *a, void *b, void *user);
int32_t zo_baseed_updatebitmapcb(void *a, void *b, void *user);
int32_t zo_baseed_updatepathcb(void *a, void *b, void *user);
int32_t zo_baseed_updatepathfindcb(void *a, void *b, void *user);
int32_t zo_baseed_updateeventboxcb(void *a, void *b, void *user);

// The 3D view (zo_baseed_display.cpp): the current base, or without one the editor's
// world3d or scene, in the layout of the option orvandel_viewmode (0 four sub-views,
// 1 one beside the desktop's tree, 2 the whole screen; other values as 0) with the
// editing aids the baseeditor_* options switch on. Install and uninstall set the edit
// mode to 1 and 0.
void zo_baseed_installdisplay(zo_tbase *base);
void zo_baseed_display(zo_tbase *base);
void zo_baseed_uninstalldisplay(zo_tbase *base);
// The coordinate labels of an axis whose segment lies distance from the camera, the
// camera at coordinate along it: multiples of step from first to last (none when first
// is past last).
void zo_baseed_getaxislabels(float distance, float coordinate, int32_t *first, int32_t *last,
                             int32_t *step);
// Places the 3D cursor under the pointer (cursor mode 1, pointer right of and below the
// view's corner): where a thin cylinder from the camera stops in the base's world, else
// one unit ahead. 1 when placed; a null base puts the cursor at the origin and answers 0.
int32_t zo_baseed_updatecursorpos(zo_tbase *base);
// The cursor cut toward zero to ints.
void zo_baseed_getcursorpos(int32_t *x, int32_t *y, int32_t *z);
void zo_baseed_setcursorpos(int32_t x, int32_t y, int32_t z);
// The editor camera taken from the base, and given to it.
void zo_baseed_aquirecamera(zo_tbase *base);
void zo_baseed_updatecamera(zo_tbase *base);

// Camera and view operations (zo_baseed_view.cpp).
enum {
    ZO_BASEED_VIEWMODES = 3, // orvandel_viewmode steps 0, 1, 2, 0
    ZO_BASEED_ESCAPE = 27,   // ends the camera loops
};
// Base statistics on the console, then the console window; 0 for a null base.
int32_t zo_baseed_printstatus(zo_tbase *base);
void zo_baseed_resetview();
void zo_baseed_setfrontview();
void zo_baseed_setleftview();
void zo_baseed_settopview();
void zo_baseed_changeview();
int32_t zo_baseed_getcursormode();
void zo_baseed_setcursormode(int32_t mode); // bit 0; the cursor goes to the origin
// Modal camera loops until Escape (or the end of the input), the view drawn every
// frame: the base's camera, or the editor's without a base. move turns with the
// pointer and flies with the buttons, rotate orbits a point 16 x speed ahead, pan
// shifts sideways.
void zo_baseed_move(zo_tbase *base);
void zo_baseed_rotate(zo_tbase *base);
void zo_baseed_pan(zo_tbase *base);
// One frame of the loops' turning inertia: a step toward 0, less an eighth (arithmetic
// shift), 0 once within 1.
int32_t zo_baseed_dampturn(int32_t value);
// The speed after the key ('+' 2s + 1, '-' half); other keys keep it.
float zo_baseed_speedkey(float speed, int32_t key);

// Level files (zo_baseed_file.cpp). None makes the answered base current: the caller
// does. An empty name asks in the file dialog; a cancelled dialog changes nothing. The
// base file name follows the last load (also a failed one) or save as, and empties when
// the editor frees the base it was given.
// newbase frees the given base and answers a new one with an empty world3d.
zo_tbase *zo_baseed_newbase(zo_tbase *base);
void zo_baseed_setbasename(zo_tbase *base); // "Base name"
// The loads free the given base once a file is chosen and answer the loaded one (null
// when it did not load); cancelled, they answer the given base untouched. safeload
// drops the loaded base's script package.
zo_tbase *zo_baseed_loadbase(zo_tbase *base, const char *name);
zo_tbase *zo_baseed_safeloadbase(zo_tbase *base, const char *name);
// Saves over the base file (first copied to ".bak") when it exists with bytes, else as
// save as. A save that fails is named in red on the console; save as then keeps the
// previous base file name.
void zo_baseed_savebase(zo_tbase *base);
void zo_baseed_saveasbase(zo_tbase *base, const char *name);
void zo_baseed_mergebase(zo_tbase *base, const char *name); // names not yet present
void zo_baseed_closebase(zo_tbase *base);
// The base field in the field editor ("Base field"); left empty it becomes none. 0.
int32_t zo_baseed_editbasefield(zo_tbase *base);
// The keys of the chosen editor field ("Select field") into a new base field: their
// count, -1 when cancelled, 0 for a null base.
int32_t zo_baseed_importbasefield(zo_tbase *base);
// The base field's keys into a new editor field appended last, in place of the first
// editor field of the same baseed_field name: their count, 0 for a null base.
int32_t zo_baseed_exportbasefield(zo_tbase *base);
// A world3d file ("Select world3d") into the base; the working directory is current
// again afterwards.
void zo_baseed_insertworld3d(zo_tbase *base);
// The bytes of a packed script file ("Select packed vuz") become the base's package;
// the old package goes only once a new file was read whole.
void zo_baseed_insertvuz(zo_tbase *base);
void zo_baseed_loadhelpermodel(); // "Load helper model"; null when it does not load
// Deletes the plug-ins (last first), closes the project (asking to save it when it has
// a project field), frees helper model, base, world3d and scene.
void zo_baseed_exit();
// Field helpers of the editor's dialogs: a field with no key, graph or text counts as
// empty (null too); copykeys appends every key of source (name, value, control) and
// answers their count; editfieldwindow runs the field editor with the project's pick tree on
// the field (a new one for null) and answers it, or null after freeing it when empty;
// selectfield picks an editor field by its baseed_field name ("Select field", sorted):
// its index or -1.
int32_t zo_baseed_fieldisempty(zo_tfield *field);
int32_t zo_baseed_copyfieldkeys(zo_tfield *destination, zo_tfield *source);
zo_tfield *zo_baseed_editfieldwindow(zo_tfield *field, const char *title);
int32_t zo_baseed_selectfield();

// Asset import and optimisation (zo_baseed_import.cpp). The import reads the scene's
// objects named light_*, actor-name-model, path-name-key (keys 0 to 65535),
// pathfind-name-node and eventbox_* (ASCII case ignored) into the base, asking for a
// scene when none is given, and frees the scene it was handed.
void zo_baseed_importassetfromscn3d(zo_tbase *base, zo_tscn3d *scene);
int32_t zo_baseed_optimizeanim(zo_tbase *base);    // 0
int32_t zo_baseed_optimizetexture(zo_tbase *base); // -1 when cancelled
int32_t zo_baseed_generategeom(zo_tbase *base);    // -1 when cancelled

// Shared editing procedures of the object editors (zo_baseed_edit.cpp).
struct zo_twbwindow;
typedef const char *(*zo_tbaseednamefn)(zo_tbase *base, int32_t index);
enum {
    ZO_BASEED_DRAGNONE = 6, // drag axis states: 0 x, 2 y, 4 z, odd while dragging
};
// The file a load or save command works on, into name (512 bytes): file when it is
// given and not empty, else the one chosen in a centred file dialog of that title and
// filter. Answers 0 when there is none (the dialog cancelled).
int32_t zo_baseed_commandfile(char *name, const char *file, const char *title, const char *filter);
// One red console line "<what> not saved: <name>" for a file that could not be written.
void zo_baseed_notsaved(const char *what, const char *name);
// The names of count objects in the centred selector, sorted: the chosen index or -1.
int32_t zo_baseed_picklist(zo_tbase *base, const char *title, int32_t count, zo_tbaseednamefn name);
// model followed by the first n (0 to 65535) no actor is named after (case ignored);
// name holds 512 bytes. When every n is taken it holds model + "65535".
void zo_baseed_numberedname(zo_tbase *base, const char *model, char *name);
// Where a new object goes: cursor mode 1 the 3D cursor; mode 0 where a thin cylinder
// cast 32767 ahead of the camera stops, else the floor straight below the camera (at
// its x and z), else the camera.
void zo_baseed_getinsertionpoint(zo_tbase *base, int32_t mode, float *x, float *y, float *z);
// One cast 32767 ahead of the camera: 1 and the stop point on a hit, else 0.
int32_t zo_baseed_castahead(zo_tbase *base, float *x, float *y, float *z);
// A cast 32768 straight down from the point: 1 and the floor's y on a hit, else 0.
int32_t zo_baseed_findfloor(zo_tbase *base, float x, float y, float z, float *floory);
// Property windows: open (centred, with the base camera copied into the editor's when
// takecamera), wait (-1 once closed), changed (desktop redrawn, background refreshed),
// close (with restorescene every actor shown and the editor camera given to the base).
zo_twbwindow *zo_baseed_propertyopen(zo_tbase *base, const char *title, int32_t w, int32_t h,
                                     int32_t takecamera);
int32_t zo_baseed_propertywait(zo_twbwindow *window);
void zo_baseed_propertychanged(zo_twbwindow *window);
void zo_baseed_propertyclose(zo_tbase *base, zo_twbwindow *window, int32_t restorescene);
// Mouse drag mode until Escape: the middle button drags the current axis of the mask
// (bits x, y, z) through apply (axis 0 to 2, the pointer's horizontal movement), the
// other buttons and the wheel fly the camera, the pointer turns it; 'x', 'y', 'z' pick
// an allowed axis, '+' and '-' change the speed. dropkey drops one pending key first.
typedef void (*zo_tbaseeddragfn)(zo_tbase *base, void *user, int32_t axis, int32_t delta);
void zo_baseed_dragmode(zo_tbase *base, int32_t mask, zo_tbaseeddragfn apply, void *user,
                        int32_t dropkey);
// The axis states: the first allowed axis; the axis after a key (unchanged unless the
// key names an allowed axis); after a drag ends, the next allowed axis (DRAGNONE when
// none), an even state unchanged.
int32_t zo_baseed_dragfirstaxis(int32_t mask);
int32_t zo_baseed_dragkeyaxis(int32_t axis, int32_t mask, int32_t key);
int32_t zo_baseed_dragnextaxis(int32_t axis, int32_t mask);
// Common buttons: goto camera (the editor camera from the base, its position answered),
// locate (the editor camera moved to the point and given to the base), cursor cast
// (mode 1 the cursor, mode 0 a cast ahead: 1 and the point, else 0).
void zo_baseed_gotocamera(zo_tbase *base, float *x, float *y, float *z);
void zo_baseed_locate(zo_tbase *base, float x, float y, float z);
int32_t zo_baseed_cursorcast(zo_tbase *base, float *x, float *y, float *z);

// Actors (zo_baseed_actor.cpp). Index -1 asks with a pick list; a null base, a cancel
// or an index out of range does nothing.
void zo_baseed_insertactor(zo_tbase *base);
void zo_baseed_deleteactor(zo_tbase *base);
void zo_baseed_copyactor(zo_tbase *base, int32_t index);
void zo_baseed_copymultipleactor(zo_tbase *base, int32_t index);
void zo_baseed_actorproperty(zo_tbase *base, int32_t index);
void zo_baseed_actoreditfield(zo_tbase *base, int32_t index);
// The actor window's own copies of what it shows.
struct zo_tbaseedactorwindow {
    char name[ZO_BASEED_TEXTSIZE];
    char classname[ZO_BASEED_TEXTSIZE];
    char model[ZO_BASEED_TEXTSIZE];
    int32_t pos[3]; // first position cut toward zero
    int32_t ang[3];
    int32_t mask; // move axes, bits x, y, z
};
struct zo_tactor;
void zo_baseed_actorwindowread(zo_tactor *actor, zo_tbaseedactorwindow *values);
// The "Actor property" window with its resources bound to values (the base camera taken
// into the editor's); null without the toolkit.
zo_twbwindow *zo_baseed_actorwindowcreate(zo_tbase *base, zo_tbaseedactorwindow *values);

// Pathfinds (zo_baseed_pathfind.cpp). Index -1 asks with a pick list; a null base, a
// cancel or an index out of range does nothing. An empty file name asks with the file
// dialog; a failed save is named in red on the console.
struct zo_tpathfind;
void zo_baseed_pathfindinsert(zo_tbase *base);
void zo_baseed_pathfinddelete(zo_tbase *base, int32_t index);
void zo_baseed_pathfindload(zo_tbase *base, const char *file);
void zo_baseed_pathfindsave(zo_tbase *base, int32_t index, const char *file);
void zo_baseed_pathfindrename(zo_tbase *base, int32_t index);
void zo_baseed_pathfindproperty(zo_tbase *base, int32_t index);
void zo_baseed_pathfindinsertnode(zo_tbase *base, int32_t index);
void zo_baseed_pathfinddeletenode(zo_tbase *base, int32_t index);
void zo_baseed_pathfindnodeproperty(zo_tbase *base, int32_t index, int32_t node);
void zo_baseed_pathfindlinknode(zo_tbase *base, int32_t index);
void zo_baseed_pathfindunlinksinglenode(zo_tbase *base, int32_t index);
void zo_baseed_pathfindunlinknode(zo_tbase *base, int32_t index);
void zo_baseed_pathfindunlinkall(zo_tbase *base, int32_t index);
void zo_baseed_pathfindtest(zo_tbase *base, int32_t index);
void zo_baseed_pathfindtessellate(zo_tbase *base, int32_t index);
void zo_baseed_pathfindautolink(zo_tbase *base, int32_t index);
void zo_baseed_pathfindcleanup(zo_tbase *base, int32_t index);
void zo_baseed_pathfindbuildway(zo_tbase *base, int32_t index);
// The two windows' own copies of what they show.
struct zo_tbaseedpathfindwindow {
    char name[ZO_BASEED_TEXTSIZE];
    int32_t mask; // move axes, bits x, y, z
};
struct zo_tbaseednodewindow {
    char name[ZO_BASEED_TEXTSIZE];
    int32_t pos[3]; // cut toward zero
    int32_t radius; // cut toward zero
    int32_t id;
    int32_t mask;
};
void zo_baseed_pathfindnodewindowread(zo_tpathfind *graph, int32_t node,
                                      zo_tbaseednodewindow *values);
// "Pathfind property" (the editor camera left alone) and "Node property" (the base camera
// taken into the editor's) with their resources bound to values; null without the toolkit.
zo_twbwindow *zo_baseed_pathfindwindowcreate(zo_tbase *base, zo_tbaseedpathfindwindow *values);
zo_twbwindow *zo_baseed_pathfindnodewindowcreate(zo_tbase *base, zo_tbaseednodewindow *values);
// Walks the way table from one node toward another, calling step (when given) for each
// hop with the way's first answered value; the number of hops (0 without a way table).
typedef void (*zo_tbaseedwaystepfn)(zo_tpathfind *graph, int32_t from, int32_t to, float radius,
                                    void *user);
int32_t zo_baseed_pathfindwalkway(zo_tpathfind *graph, int32_t from, int32_t to,
                                  zo_tbaseedwaystepfn step, void *user);

// Lights (zo_baseed_light.cpp): a new "No_name" light at the editor camera, deletion
// until cancelled, light files appended or written (an empty name asks; a failed save is
// named in red on the console), the property window (-1 picks the light), the reduction
// to a count and the scaling of every radius. A null base does nothing.
struct zo_tlight;
void zo_baseed_insertlight(zo_tbase *base);
void zo_baseed_deletelight(zo_tbase *base);
void zo_baseed_loadlight(zo_tbase *base, const char *file);
void zo_baseed_savelight(zo_tbase *base, int32_t index, const char *file);
void zo_baseed_lightproperty(zo_tbase *base, int32_t index);
void zo_baseed_optimizelight(zo_tbase *base);
void zo_baseed_scalelight(zo_tbase *base);
// The light window's own copies of what it shows.
struct zo_tbaseedlightwindow {
    char name[ZO_BASEED_TEXTSIZE];
    int32_t pos[3];   // first position cut toward zero
    int32_t radius;   // cut toward zero
    int32_t color[4]; // alpha, red, green, blue
    int32_t flags;
    int32_t mask; // move axes, bits x, y, z
};
void zo_baseed_lightwindowread(zo_tlight *light, zo_tbaseedlightwindow *values);
// The "Light property" window with its resources bound to values (the base camera taken
// into the editor's); null without the toolkit.
zo_twbwindow *zo_baseed_lightwindowcreate(zo_tbase *base, zo_tbaseedlightwindow *values);

// Static shadows (zo_baseed_shadow.cpp): a "Null_sector", "Null_obj3d" entry at the
// insertion point, deletion until cancelled (the base camera kept), the property window
// (-1 picks the entry). A null base does nothing.
void zo_baseed_insertshadow(zo_tbase *base);
void zo_baseed_deleteshadow(zo_tbase *base);
void zo_baseed_shadowproperty(zo_tbase *base, int32_t index);
// The shadow window's own copies of what it shows.
struct zo_tbaseedshadowwindow {
    char sector[ZO_BASEED_TEXTSIZE];
    char object[ZO_BASEED_TEXTSIZE];
    char material[ZO_BASEED_TEXTSIZE];
    char render[ZO_BASEED_TEXTSIZE]; // short name of the render mode
    int32_t pos[3];                  // cut toward zero
    int32_t ang[3];
    int32_t color[4]; // alpha, red, green, blue
    int32_t lod[2];   // the two distances cut toward zero
    int32_t mask;     // move axes, bits x, y, z
};
void zo_baseed_shadowwindowread(zo_tbase *base, int32_t index, zo_tbaseedshadowwindow *values);
// The "Shadow property" window with its resources bound to values; null without the
// toolkit.
zo_twbwindow *zo_baseed_shadowwindowcreate(zo_tbase *base, zo_tbaseedshadowwindow *values);

// Key paths (zo_baseed_path.cpp). Index -1 asks with a pick list; a null base, a cancel
// or an index out of range does nothing. An empty file name asks with the file dialog; a
// failed save is named in red on the console.
struct zo_tpath;
void zo_baseed_pathinsert(zo_tbase *base);
void zo_baseed_pathimport(zo_tbase *base);
void zo_baseed_pathdelete(zo_tbase *base, int32_t index);
void zo_baseed_pathload(zo_tbase *base, const char *file);
void zo_baseed_pathsave(zo_tbase *base, int32_t index, const char *file);
void zo_baseed_pathcopy(zo_tbase *base, int32_t index);
void zo_baseed_pathproperty(zo_tbase *base, int32_t index);
void zo_baseed_pathinsertkey(zo_tbase *base, int32_t index);
void zo_baseed_pathdeletekey(zo_tbase *base, int32_t index);
void zo_baseed_pathkeyproperty(zo_tbase *base, int32_t index, int32_t key);
void zo_baseed_pathtessellate(zo_tbase *base, int32_t index);
// The two windows' own copies of what they show.
struct zo_tbaseedpathwindow {
    char name[ZO_BASEED_TEXTSIZE];
    int32_t speed;
    int32_t mask; // move axes, bits x, y, z
};
struct zo_tbaseedpathkeywindow {
    char index[ZO_BASEED_TEXTSIZE]; // the key index as text
    int32_t pos[3];                 // cut toward zero
    int32_t ang[3];
    int32_t mask;
};
void zo_baseed_pathkeywindowread(zo_tpath *path, int32_t key, zo_tbaseedpathkeywindow *values);
// "Path property" and "Path key property" with their resources bound to values (the
// cameras left alone); null without the toolkit.
zo_twbwindow *zo_baseed_pathwindowcreate(zo_tbase *base, zo_tbaseedpathwindow *values);
zo_twbwindow *zo_baseed_pathkeywindowcreate(zo_tbase *base, zo_tbaseedpathkeywindow *values);

// Event boxes (zo_baseed_eventbox.cpp). Index -1 asks with a pick list; a null base, a
// cancel or an index out of range does nothing. New boxes and copies go to the insertion
// point; an empty file name asks with the file dialog; a failed save is named in red on
// the console.
struct zo_teventbox;
void zo_baseed_eventboxinsert(zo_tbase *base);
void zo_baseed_eventboxdelete(zo_tbase *base, int32_t index);
void zo_baseed_eventboxload(zo_tbase *base, const char *file);
void zo_baseed_eventboxsave(zo_tbase *base, int32_t index, const char *file);
void zo_baseed_eventboxproperty(zo_tbase *base, int32_t index);
void zo_baseed_eventboxcopy(zo_tbase *base, int32_t index);
// The event box window's own copies of what it shows.
struct zo_tbaseedeventboxwindow {
    char name[ZO_BASEED_TEXTSIZE];
    int32_t pos[3];  // first position cut toward zero
    int32_t size[3]; // half sizes cut toward zero
    int32_t ang[3];
    int32_t type; // 0 box, 1 sphere
    int32_t id;
    int32_t mask; // move axes, bits x, y, z
};
void zo_baseed_eventboxwindowread(zo_teventbox *box, zo_tbaseedeventboxwindow *values);
// The "Eventbox property" window with its resources bound to values (the base camera
// taken into the editor's); null without the toolkit.
zo_twbwindow *zo_baseed_eventboxwindowcreate(zo_tbase *base, zo_tbaseedeventboxwindow *values);
// One drag step: kind 0 moves, 1 sizes (a sphere's radius whatever the axis), 2 turns.
void zo_baseed_eventboxdragstep(zo_teventbox *box, int32_t kind, int32_t axis, int32_t delta);

// Models (zo_baseed_model.cpp and zo_baseed_modelanim.cpp). Index -1 asks with the pick
// list "Select model"; a null base, a cancel or an index out of range does nothing. An empty
// file name asks with the file dialog; a failed save or export is named in red on the
// console. Every load refreshes the actors' model pointers (the model table may move).
// newmodel appends "New_model" and opens its window; deletemodel with -1 deletes until
// cancelled, marking the models actors use " (*)"; exportmodel writes one level of detail
// of the skin as a scene (-1 picks among the present levels, a missing one writes nothing).
struct zo_tmodel;
struct zo_tskin;
// The model of *index; -1 asks with "Select model" and stores the answer. Null when none
// (or without a base).
zo_tmodel *zo_baseed_choosemodel(zo_tbase *base, int32_t *index);
void zo_baseed_newmodel(zo_tbase *base);
void zo_baseed_deletemodel(zo_tbase *base, int32_t index);
void zo_baseed_modelproperty(zo_tbase *base, int32_t index);
void zo_baseed_loadmodel(zo_tbase *base, const char *file);
void zo_baseed_savemodel(zo_tbase *base, int32_t index, const char *file);
void zo_baseed_exportmodel(zo_tbase *base, int32_t index, int32_t level, const char *file);
// The skin: replaced by one made from a scene file (sorted into levels, or with its levels
// generated), deleted with the group animations, or one level freed; welds made or deleted
// for every object of every level.
void zo_baseed_insertskin(zo_tbase *base, int32_t index);
void zo_baseed_insertskinlod(zo_tbase *base, int32_t index);
void zo_baseed_deleteskin(zo_tbase *base, int32_t index);
void zo_baseed_deleteskinlod(zo_tbase *base, int32_t index);
void zo_baseed_weldmodelobject(zo_tbase *base, int32_t index);
void zo_baseed_unweldmodelobject(zo_tbase *base, int32_t index);
// Animations: inserted from scene files until the file dialog is cancelled (each may join
// a group), replaced, deleted until cancelled, renamed; the animation window (-1 picks the
// animation). Group animations: one animation added to a named group, or removed from
// groups until the group list is cancelled.
void zo_baseed_insertmodelanim(zo_tbase *base, int32_t index);
void zo_baseed_replacemodelanim(zo_tbase *base, int32_t index);
void zo_baseed_deletemodelanim(zo_tbase *base, int32_t index);
void zo_baseed_renamemodelanim(zo_tbase *base, int32_t index);
void zo_baseed_modelanimproperty(zo_tbase *base, int32_t index, int32_t anim);
void zo_baseed_insertgroupanim(zo_tbase *base, int32_t index);
void zo_baseed_deletegroupanim(zo_tbase *base, int32_t index);
// The group name asked from start into answer (512 bytes): the string dialog "Groupanim
// name" when the model has no group, else the selector "Select groupanim" of its groups
// (the chosen group's name or the typed text; empty when closed).
void zo_baseed_modelgroupprompt(zo_tmodel *model, const char *start, char *answer);
// The last group, in table order, holding the animation; -1 when none.
int32_t zo_baseed_modelanimgroup(zo_tmodel *model, int32_t anim);
// The two windows' own copies of what they show.
struct zo_tbaseedmodelwindow {
    char name[ZO_BASEED_TEXTSIZE];
    int32_t size, radius; // collision cylinder cut toward zero
    int32_t mass;
    int32_t light; // dynamic light type 0 to 4
    int32_t flags;
};
struct zo_tbaseedanimwindow {
    char name[ZO_BASEED_TEXTSIZE];
    char group[ZO_BASEED_TEXTSIZE];     // the group holding the animation
    char blendanim[ZO_BASEED_TEXTSIZE]; // the forced blend animation
    int32_t blend;                      // 0 full .. 3 no blend
};
void zo_baseed_modelwindowread(zo_tmodel *model, zo_tbaseedmodelwindow *values);
// The animation window's shown texts from the skin (the blend type is read once, apart).
void zo_baseed_animwindowread(zo_tmodel *model, int32_t anim, zo_tbaseedanimwindow *values);
// "Model property" and "Animation property" with their resources bound to values (the
// cameras left alone); null without the toolkit.
zo_twbwindow *zo_baseed_modelwindowcreate(zo_tbase *base, zo_tbaseedmodelwindow *values);
zo_twbwindow *zo_baseed_animwindowcreate(zo_tbase *base, zo_tbaseedanimwindow *values);

// Pictures (zo_baseed_bitmap.cpp): insert until the picture dialog answers none, delete
// until cancelled, the material dialog of one (-1 picks it).
void zo_baseed_insertbitmap(zo_tbase *base);
void zo_baseed_deletebitmap(zo_tbase *base);
void zo_baseed_editbitmap(zo_tbase *base, int32_t index);

// Script registration: the editor's 280 names in their order; a null class registers
// into the global table. Rows of operations not built carry no function and are left
// out of the registration.
void zo_baseed_ginstall(zo_tvub *script);
// The whole row table, rows without a function included.
const zo_tvubreg *zo_baseed_scripttable(int32_t *count);
