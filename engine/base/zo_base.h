// Bases: the level record of the game world. A base holds one sectored world and what
// is placed in it (model entries, actors, lights, static shadows, pictures, key paths,
// waypoint graphs, event boxes, the packed script package), its camera and clock, and
// the run-time lists that exist while it is installed. It is stored as the BASE chunk
// inside the USER chunk of a world file.
#pragma once

#include <cstdint>

struct zo_tactor;
struct zo_tbitmap;
struct zo_tfield;
struct zo_tlight;
struct zo_tmaterial3d;
struct zo_tmodel;
struct zo_tpath;
struct zo_tpathfind;
struct zo_tscn3d;
struct zo_teventbox;
struct zo_tvub;
struct zo_tworld3d;
struct zo_txarray;

typedef void (*zo_tbasecallback)(void *parent);

// Version written into VERS; older layouts are read back.
constexpr int32_t ZO_BASE_VERSION = 6400;

// Run-time state bits of zo_tbase::flags.
enum : uint32_t {
    ZO_BASE_QUIT = 0x01,           // quit requested, reported by the next flush
    ZO_BASE_LOCK = 0x02,           // scripts, automats and actor management skipped
    ZO_BASE_LOCKDISPLAY = 0x04,    // lights, shadows, actors, projectiles, particles not drawn
    ZO_BASE_SHADOW = 0x08,         // shadows on
    ZO_BASE_AUTOMATMANAGED = 0x10, // automats of this frame already managed
    ZO_BASE_DISPLAYENDED = 0x20,   // display of this frame already ended
    ZO_BASE_INSTALLED = 0x40,
    ZO_BASE_MANAGING = 0x80, // between start-manage and end-manage
};

// The labels a base class and an actor's class may hold, in this order; -1 when absent.
enum {
    ZO_BASE_LABELINSTALL,
    ZO_BASE_LABELUNINSTALL,
    ZO_BASE_LABELMANAGE,
    ZO_BASE_LABELDISPLAY2D,
    ZO_BASE_LABELDISPLAY3D,
    ZO_BASE_LABELMEMORYCARDLOAD,
    ZO_BASE_LABELMEMORYCARDSAVE,
    ZO_BASE_NBLABEL
};

// A static shadow entry: a world sector and an object of its scene that receives
// shadows, or (empty object name) the plane and look of the far actor shadows in that
// sector. No two entries hold the same sector and object names (case ignored).
struct zo_tbaseshadow {
    char sectorname[512];
    char objectname[512];
    char materialname[512];
    int32_t sectorindex;      // run-time
    zo_tscn3d *sectorscn3d;   // run-time: null when the entry is not drawn
    int32_t objectindex;      // run-time: -1 when there is none
    float posx, posy, posz;   // a point of the far-shadow plane
    int32_t angx, angy, angz; // 0..8191
    int32_t color[4];         // alpha, red, green, blue, 0..255
    int32_t render;           // projector render mode
    int32_t materialindex;    // run-time: index in the world's materials
    float precision;          // 3.0 when inserted, 0.0 when read from a file
    float distancelod1;       // projected onto the object's faces below this
    float distancelod2;       // not drawn from this distance on
};

struct zo_tbase {
    char name[512];
    uint32_t flags;
    int32_t quitvalue; // handed to the application by the flush that reports the quit
    void *parent;      // wrapper object, not owned
    zo_tbasecallback callback;
    zo_tworld3d *world; // owned
    zo_tfield *field;   // owned, may be null
    int32_t clock;      // milliseconds accumulated while managing
    int32_t camerasector;
    float cameraposx, cameraposy, cameraposz;
    int32_t cameraangx, cameraangy, cameraangz; // 8192 per turn

    int32_t nbmodel;
    zo_tmodel *model; // nbmodel cells back to back
    int32_t nbactor;
    zo_tactor *actor; // nbactor cells back to back
    int32_t nblight;
    zo_tlight *light; // nblight cells back to back
    int32_t nbshadow;
    zo_tbaseshadow *shadow; // nbshadow cells back to back
    int32_t nbbitmap;
    zo_tmaterial3d **bitmap; // materials owning one picture each
    int32_t nbpath;
    zo_tpath **path;
    int32_t nbpathfind;
    zo_tpathfind **pathfind;
    zo_txarray *eventbox; // cells of zo_teventbox pointers; null until the first one

    // Run-time lists, null while the base is stopped.
    zo_txarray *projectile;     // free list of actor-sized cells
    zo_txarray *clonedvariable; // one variable snapshot per projectile
    zo_txarray *particle;       // zo_particle_newlistdebug: zo_tparticle cells, side records
    zo_txarray *immediatelight; // free list of zo_tlight cells, emptied each frame

    int32_t lastresult; // answer of the base class's last install or manage pass
    zo_tvub *link;      // module loaded from the script package
    zo_tvub *baseclass; // class "base", null when none
    int32_t label[ZO_BASE_NBLABEL];
    zo_txarray *message; // pool of queued actor messages

    int32_t vuzsize;
    uint8_t *vuz; // the package bytes as stored, owned

    // Set by every start, never stored.
    float distancelod1, distancelod2;
    int32_t shadowplanecolor[4]; // alpha, red, green, blue of far actor shadows
    int32_t shadowplanerender;
    int32_t shadowplanematerial;
    int32_t shadowcolor[4]; // alpha, red, green, blue of near actor shadows
    int32_t shadowcollisionid;
    float shadowprecision;
    float shadowdistancelod1, shadowdistancelod2;
};

// ---------------------------------------------------------------------------------
// Record and level file

// A base around a new empty world.
zo_tbase *zo_base_new();
// The base of a world file; null when the file, its world or its BASE chunk is missing
// or damaged (the world read is then freed).
zo_tbase *zo_base_load(const char *name);
// Reader of the BASE chunk at the current chunk level, called by the world reader for
// the USER chunk: the base is made and set as the world's user pointer. 0, or -1 on a
// missing or damaged chunk (no base is left).
int32_t zo_base_loadchunck(zo_tworld3d *world, int32_t file, int32_t end, int32_t start);
// The base's world file; 0 when written whole, -1 otherwise.
int32_t zo_base_save(zo_tbase *base, const char *name);
// Writer of the BASE chunk for the world's user pointer (checks the base first).
int32_t zo_base_savechunck(zo_tworld3d *world, int32_t file);
int32_t zo_base_free(zo_tbase *base);
// Repairs a base before saving: actors of missing models go, empty names are filled.
void zo_base_check(zo_tbase *base);
// Adds what other has and base lacks, by name.
void zo_base_merge(zo_tbase *base, zo_tbase *other);
// Makes world the base's world; the old one is freed, the skins move over.
void zo_base_insertworld3d(zo_tbase *base, zo_tworld3d *world);
void zo_base_getvuz(zo_tbase *base, int32_t *size, void **buffer);
// Takes the buffer over; the previous one is not freed.
void zo_base_setvuz(zo_tbase *base, int32_t size, void *buffer);

char *zo_base_getname(zo_tbase *base);
void zo_base_setname(zo_tbase *base, const char *name); // 511 characters at most
zo_tworld3d *zo_base_getworld3d(zo_tbase *base);
zo_tfield *zo_base_getfield(zo_tbase *base);
void zo_base_setfield(zo_tbase *base, zo_tfield *field); // takes it over
void *zo_base_getparentclass(zo_tbase *base);
void zo_base_setparentclass(zo_tbase *base, void *parent, zo_tbasecallback callback);
// The camera; zeros for a null base.
void zo_base_getcamerapos(zo_tbase *base, float *x, float *y, float *z);
void zo_base_getcameraang(zo_tbase *base, int32_t *x, int32_t *y, int32_t *z);

// ---------------------------------------------------------------------------------
// Element tables. A null base or an index out of range does nothing and answers 0 or
// null. Every insert, delete or free in the model, actor or light table first releases
// every wrapper of that table (the cells may move).

// Models.
// Appends a zeroed entry named name (511 characters at most).
void zo_base_insertmodel(zo_tbase *base, const char *name);
// Deletes the model's actors, lowers higher model indices.
void zo_base_deletemodel(zo_tbase *base, int32_t index);
int32_t zo_base_getnbmodel(zo_tbase *base);
zo_tmodel *zo_base_getindexedmodel(zo_tbase *base, int32_t index);
// The first entry whose name equals name, ASCII case ignored; null when none.
zo_tmodel *zo_base_getnamedmodel(zo_tbase *base, const char *name);
int32_t zo_base_getmodelindex(zo_tbase *base, zo_tmodel *model); // 0 when absent

// Actors.
// Nothing unless the model index names a model.
void zo_base_insertactor(zo_tbase *base, const char *name, int32_t model, float x, float y, float z,
                         int32_t ax, int32_t ay, int32_t az);
void zo_base_deleteactor(zo_tbase *base, int32_t index);
void zo_base_copyactor(zo_tbase *base, int32_t index);
int32_t zo_base_getnbactor(zo_tbase *base);
zo_tactor *zo_base_getindexedactor(zo_tbase *base, int32_t index);
zo_tactor *zo_base_getnamedactor(zo_tbase *base, const char *name);
int32_t zo_base_getactorindex(zo_tbase *base, zo_tactor *actor); // -1 when absent
zo_txarray *zo_base_getprojectilexarray(zo_tbase *base);
// Every actor's model reference set again from its model index.
void zo_base_updateactormodels(zo_tbase *base);

// Lights.
void zo_base_insertlight(zo_tbase *base, const char *name);
void zo_base_deletelight(zo_tbase *base, int32_t index);
void zo_base_freelight(zo_tbase *base);
int32_t zo_base_getnblight(zo_tbase *base);
zo_tlight *zo_base_getindexedlight(zo_tbase *base, int32_t index);
zo_tlight *zo_base_getnamedlight(zo_tbase *base, const char *name);
int32_t zo_base_getlightindex(zo_tbase *base, zo_tlight *light); // 0 when absent
// Merges lights of one flags value until at most target remain.
void zo_base_optimizelight(zo_tbase *base, int32_t target, float factor);
void zo_base_scalelight(zo_tbase *base, float factor);
// One light for the current frame; nothing while the base is stopped.
void zo_base_launchimmediatelight(zo_tbase *base, zo_tlight *light, int32_t sector, float x,
                                  float y, float z, int32_t r, int32_t g, int32_t b, float radius,
                                  int32_t flags);
zo_txarray *zo_base_getimmediatelightxarray(zo_tbase *base);

// Pictures, each held by a material of the table. A picture replaces the one of the
// same name; the table owns what it is given.
void zo_base_insertbitmap(zo_tbase *base, zo_tbitmap *picture);
void zo_base_deletebitmap(zo_tbase *base, int32_t index);
void zo_base_freebitmap(zo_tbase *base);
int32_t zo_base_getnbbitmap(zo_tbase *base);
zo_tbitmap *zo_base_getindexedbitmap(zo_tbase *base, int32_t index);
zo_tbitmap *zo_base_getnamedbitmap(zo_tbase *base, const char *name);
int32_t zo_base_getbitmapindex(zo_tbase *base, zo_tbitmap *picture); // 0 when absent
zo_tmaterial3d *zo_base_getindexedbitmapmaterial3d(zo_tbase *base, int32_t index);
zo_tmaterial3d *zo_base_getnamedbitmapmaterial3d(zo_tbase *base, const char *name);
int32_t zo_base_getbitmapmaterial3dindex(zo_tbase *base, zo_tmaterial3d *material);

// Key paths: a path replaces the one of the same name.
void zo_base_insertpath(zo_tbase *base, zo_tpath *path);
void zo_base_deletepath(zo_tbase *base, int32_t index);
void zo_base_copypath(zo_tbase *base, int32_t index);
void zo_base_freepath(zo_tbase *base);
int32_t zo_base_getnbpath(zo_tbase *base);
zo_tpath *zo_base_getindexedpath(zo_tbase *base, int32_t index);
zo_tpath *zo_base_getnamedpath(zo_tbase *base, const char *name);
int32_t zo_base_getpathindex(zo_tbase *base, zo_tpath *path); // 0 when absent

// Waypoint graphs.
void zo_base_insertpathfind(zo_tbase *base, zo_tpathfind *graph);
void zo_base_deletepathfind(zo_tbase *base, int32_t index);
void zo_base_freepathfind(zo_tbase *base);
int32_t zo_base_getnbpathfind(zo_tbase *base);
zo_tpathfind *zo_base_getindexedpathfind(zo_tbase *base, int32_t index);
zo_tpathfind *zo_base_getnamedpathfind(zo_tbase *base, const char *name);
int32_t zo_base_getpathfindindex(zo_tbase *base, zo_tpathfind *graph); // 0 when absent

// Event boxes.
void zo_base_inserteventbox(zo_tbase *base, zo_teventbox *box);
void zo_base_deleteeventbox(zo_tbase *base, int32_t index);
void zo_base_freeeventbox(zo_tbase *base); // the list goes too
int32_t zo_base_getnbeventbox(zo_tbase *base);
zo_teventbox *zo_base_getindexedeventbox(zo_tbase *base, int32_t index);
zo_teventbox *zo_base_getnamedeventbox(zo_tbase *base, const char *name);
int32_t zo_base_geteventboxindex(zo_tbase *base, zo_teventbox *box); // 0 when absent

// ---------------------------------------------------------------------------------
// Static shadows. Insertion and renaming drop later entries of the same two names.

void zo_base_insertshadow(zo_tbase *base, const char *sectorname, const char *objectname);
void zo_base_deleteshadow(zo_tbase *base, int32_t index);
void zo_base_freeshadow(zo_tbase *base);
int32_t zo_base_getnbshadow(zo_tbase *base);
// Both names into caller buffers of 512 characters (emptied when invalid).
void zo_base_getshadowname(zo_tbase *base, int32_t index, char *sectorname, char *objectname);
void zo_base_setshadowname(zo_tbase *base, int32_t index, const char *sectorname,
                           const char *objectname);
int32_t zo_base_getshadowindex(zo_tbase *base, const char *sectorname,
                               const char *objectname); // -1 when none
char *zo_base_getshadowmaterialname(zo_tbase *base, int32_t index);
void zo_base_setshadowmaterialname(zo_tbase *base, int32_t index, const char *name);
int32_t zo_base_getshadowrender(zo_tbase *base, int32_t index);
void zo_base_setshadowrender(zo_tbase *base, int32_t index, int32_t mode);
void zo_base_getshadowpos(zo_tbase *base, int32_t index, float *x, float *y, float *z);
void zo_base_setshadowpos(zo_tbase *base, int32_t index, float x, float y, float z);
void zo_base_getshadowang(zo_tbase *base, int32_t index, int32_t *ax, int32_t *ay, int32_t *az);
void zo_base_setshadowang(zo_tbase *base, int32_t index, int32_t ax, int32_t ay,
                          int32_t az); // low 13 bits
void zo_base_getshadowcolor(zo_tbase *base, int32_t index, int32_t *a, int32_t *r, int32_t *g,
                            int32_t *b);
void zo_base_setshadowcolor(zo_tbase *base, int32_t index, int32_t a, int32_t r, int32_t g,
                            int32_t b); // low 8 bits
float zo_base_getshadowdistancelod1(zo_tbase *base, int32_t index);
void zo_base_setshadowdistancelod1(zo_tbase *base, int32_t index, float distance);
float zo_base_getshadowdistancelod2(zo_tbase *base, int32_t index);
void zo_base_setshadowdistancelod2(zo_tbase *base, int32_t index, float distance);

// Global shadow settings, stored unchanged; set back by every start.
void zo_base_resetglobalshadow(zo_tbase *base);
float zo_base_getdistancelod1(zo_tbase *base);
void zo_base_setdistancelod1(zo_tbase *base, float distance);
float zo_base_getdistancelod2(zo_tbase *base);
void zo_base_setdistancelod2(zo_tbase *base, float distance);
void zo_base_getglobalshadowplanecolor(zo_tbase *base, int32_t *a, int32_t *r, int32_t *g,
                                       int32_t *b);
void zo_base_setglobalshadowplanecolor(zo_tbase *base, int32_t a, int32_t r, int32_t g, int32_t b);
int32_t zo_base_getglobalshadowplanerender(zo_tbase *base);
void zo_base_setglobalshadowplanerender(zo_tbase *base, int32_t mode);
int32_t zo_base_getglobalshadowplanematerial(zo_tbase *base);
void zo_base_setglobalshadowplanematerial(zo_tbase *base, int32_t material);
void zo_base_getglobalshadowcolor(zo_tbase *base, int32_t *a, int32_t *r, int32_t *g, int32_t *b);
void zo_base_setglobalshadowcolor(zo_tbase *base, int32_t a, int32_t r, int32_t g, int32_t b);
int32_t zo_base_getglobalshadowcollisionid(zo_tbase *base);
void zo_base_setglobalshadowcollisionid(zo_tbase *base, int32_t id);
float zo_base_getglobalshadowprecision(zo_tbase *base);
void zo_base_setglobalshadowprecision(zo_tbase *base, float precision);
float zo_base_getglobalshadowdistancelod1(zo_tbase *base);
void zo_base_setglobalshadowdistancelod1(zo_tbase *base, float distance);
float zo_base_getglobalshadowdistancelod2(zo_tbase *base);
void zo_base_setglobalshadowdistancelod2(zo_tbase *base, float distance);
