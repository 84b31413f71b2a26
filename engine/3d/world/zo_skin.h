// Skins: the engine's animated model. Up to three levels of detail (scenes, 0 the
// nearest), welds that keep separately animated pieces joined, named animations cutting
// the level-0 key timeline into ranges, the SKIN chunk and the per-frame posing.
#pragma once

#include <cstdint>

#include "engine/3d/core/zo_eng3d.h"

struct zo_tscn3d;
struct zo_tvub;
struct zo_tworld3d;
struct zo_txarray;

typedef void (*zo_tskincallback)(void *wrapper);

enum : uint32_t {
    ZO_SKIN_CLONE = 1, // the animations and rotation keys are another skin's
};

enum : int32_t {
    ZO_SKIN_NBLEVEL = 3,
    ZO_SKIN_EVENT = 2,       // updateanim: the event key was reached
    ZO_SKIN_WRAPPED = 4,     // updateanim: the counter ran past the last key
    ZO_SKIN_PROCESSDRAW = 2, // process mode: posed in the camera's view and drawn
};

struct zo_tskinvertexlink {
    int32_t srcvertex; // point of the source object
    int32_t dstvertex; // point of the destination object
};

// The points of the destination object follow points of the source object.
struct zo_tskinweld {
    int32_t srcobj3d;
    int32_t dstobj3d;
    zo_txarray *vertexlink; // cells of zo_tskinvertexlink, or null
};

struct zo_tskinanim {
    char name[512];    // looked up ignoring ASCII case
    int32_t blend;     // 0..3
    int32_t blendanim; // animation blended from when this one starts, -1 the playing one
    int32_t start;     // first key in the level-0 timeline: the sum of the sizes before
    int32_t size;      // keys
    int32_t event;     // event key, counted from start
};

struct zo_tskin {
    void *wrapper;
    zo_tskincallback release;
    uint32_t flags;
    zo_tscn3d *scn3d[ZO_SKIN_NBLEVEL]; // owned; null for an absent level
    int32_t nbweld[ZO_SKIN_NBLEVEL];
    zo_tskinweld *weld[ZO_SKIN_NBLEVEL]; // newest welds first
    int32_t nbanim;
    zo_tskinanim *anim;
};

// Record. Every operation does nothing (or answers 0 or null) for a null skin.
zo_tskin *zo_skin_new();
// Reads the SKIN (else WMDL) chunk at offset in the innermost open chunk; null for a
// null world, a missing chunk, an empty one (a saved null skin) or a damaged one. The
// scenes read register their materials with the world. Counts are bounded by their
// chunk's bytes; a loaded skin is not repaired (check does that before a save).
zo_tskin *zo_skin_loadchunck(zo_tworld3d *world, int32_t file, int32_t limit, int32_t offset);
// Writes the SKIN chunk in the newest layout; an empty one for a null skin.
void zo_skin_savechunck(zo_tskin *skin, int32_t file);
// The scenes leave through the world they were loaded into.
void zo_skin_free(zo_tworld3d *world, zo_tskin *skin);
// Deep copy, unbound and registered with no world.
zo_tskin *zo_skin_copy(zo_tskin *skin);
// Checks the level scenes and clamps weld objects and link points into them.
void zo_skin_check(zo_tskin *skin);
// Levels 1 and 2 borrow the level-0 rotation keys of the same name while installed.
void zo_skin_install(zo_tworld3d *world, zo_tskin *skin);
void zo_skin_uninstall(zo_tworld3d *world, zo_tskin *skin);
void zo_skin_clonelodanim(zo_tskin *skin);
void *zo_skin_getparentclass(zo_tskin *skin);
zo_tskin *zo_skin_setparentclass(zo_tskin *skin, void *wrapper, zo_tskincallback release);
zo_tscn3d *zo_skin_getscn3d(zo_tskin *skin, int32_t level);

// Levels and welds. setscn3d splits a scene into levels by its object-name prefixes
// ("lvod0_", "weld0_", "mrph0_" ... "mrph2_", any case) and takes it over; generatelod
// first derives levels 1 and 2 by welding copies coarser until they hold half and a
// quarter of the faces (the welding size stops at 256, keeping the level reached).
// makeweld links every point of the other objects lying within sqrt(3) welding sizes
// of a point of the object, in the rest pose; an object already the destination of a
// weld of its level is left as it is. depth is not used.
void zo_skin_setscn3d(zo_tworld3d *world, zo_tskin *skin, zo_tscn3d *scene);
void zo_skin_freescn3d(zo_tworld3d *world, zo_tskin *skin);
void zo_skin_generatelod(zo_tskin *skin, zo_tworld3d *world, zo_tscn3d *scene);
void zo_skin_freelod(zo_tworld3d *world, zo_tskin *skin, int32_t level);
void zo_skin_makeweld(zo_tskin *skin, int32_t level, int32_t object, int32_t depth);
void zo_skin_deleteweld(zo_tskin *skin, int32_t level, int32_t object);
int32_t zo_skin_getnbweld(zo_tskin *skin, int32_t level);

// Animations. Insert, replace, delete and optimise work on the level-0 keys and do
// nothing without a level-0 scene. Counters are 16.16 key times at the level-0 scene's
// quaternion speed, else its morph speed.
void zo_skin_insertanim(zo_tskin *skin, zo_tscn3d *scene, const char *name);
void zo_skin_replaceanim(zo_tskin *skin, int32_t index, zo_tscn3d *scene, const char *name);
void zo_skin_deleteanim(zo_tskin *skin, int32_t index);
void zo_skin_optimizeanim(zo_tskin *skin, int32_t index);
void zo_skin_cloneanim(zo_tskin *source, zo_tskin *destination);
void zo_skin_uncloneanim(zo_tskin *skin);
int32_t zo_skin_initanim(zo_tskin *skin, int32_t index);
// Advances *counter within the animation (wrapping past its last key); answers
// ZO_SKIN_EVENT and ZO_SKIN_WRAPPED flags.
int32_t zo_skin_updateanim(zo_tskin *skin, int32_t index, int32_t previous, int32_t *counter);
int32_t zo_skin_getnbanim(zo_tskin *skin);
int32_t zo_skin_getnamedanim(zo_tskin *skin, const char *name); // -1 when none
char *zo_skin_getanimname(zo_tskin *skin, int32_t index);
void zo_skin_setanimname(zo_tskin *skin, int32_t index, const char *name);
int32_t zo_skin_getanimstart(zo_tskin *skin, int32_t index);
int32_t zo_skin_getanimsize(zo_tskin *skin, int32_t index);
int32_t zo_skin_getanimblend(zo_tskin *skin, int32_t index);
void zo_skin_setanimblend(zo_tskin *skin, int32_t index, int32_t blend);
float zo_skin_initanimblend(zo_tskin *skin, int32_t from, int32_t to);
int32_t zo_skin_getanimblendanim(zo_tskin *skin, int32_t index);
void zo_skin_setanimblendanim(zo_tskin *skin, int32_t index, int32_t blendanim);
int32_t zo_skin_initanimblendanim(zo_tskin *skin, int32_t previous, int32_t next);

// Poses one level for one frame. Modes: 0 world space, 1 camera and screen space, 2 as
// 1 and drawn, 3 as 1 with the welds left off the projected points, 4 to 6 as 0 to 2 on
// an object of a carrier skin's level (placed as 0 to 2 when that object is missing),
// 7 draws the last transform. A blend factor below 1.0 blends from the pose at the
// blend counter. angles in 1/8192 turns; matrix: an extra orientation, or null.
void zo_skin_process(zo_tskin *skin, zo_tworld3d *world, int32_t level, int32_t ax, int32_t ay,
                     int32_t az, zo_teng3dmatrix *matrix, zo_tskin *carrier, float x, float y,
                     float z, float blend, int32_t carrierlevel, int32_t carrierobject,
                     int32_t counter, int32_t blendcounter, int32_t mode);

void zo_skin_ginstall(zo_tvub *script); // script registration
