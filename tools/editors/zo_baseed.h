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

enum {
    ZO_BASEED_TEXTSIZE = 512,
    // edit modes
    ZO_BASEED_EDITING = 0,
    ZO_BASEED_VIEW = 1, // the editor's 3D view or a preview is installed
    ZO_BASEED_TESTRUN = 2,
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

// Script registration: the editor's 280 names in their order; a null class registers
// into the global table. Rows of operations not built carry no function and are left
// out of the registration.
void zo_baseed_ginstall(zo_tvub *script);
// The whole row table, rows without a function included.
const zo_tvubreg *zo_baseed_scripttable(int32_t *count);
