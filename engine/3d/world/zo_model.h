// Model entries: the shared description of one kind of actor held in a base's model
// table (name, skin, collision cylinder, mass, light type, flags, field and the group
// animations that behaviour machines pick from).
#pragma once

#include <cstdint>

struct zo_tfield;
struct zo_tskin;

typedef void (*zo_tmodelcallback)(void *parent);

// Model flags; other bits are kept as stored.
enum {
    ZO_MODEL_MIRRORCOLCYLINDER = 1,
    ZO_MODEL_DYNAMICCOLCYLINDER = 2,
    ZO_MODEL_DYNAMICCOLLISION = 4,
    ZO_MODEL_DYNAMICGEOM = 8,
    ZO_MODEL_NOSTATICGEOM = 16,
};

// A named set of animation indices of the entry's skin.
struct zo_tgroupanim {
    char name[512];
    int32_t nbanim;
    int32_t *anim;
};

// One cell of a base's model table; the table may move, so an entry is reached again by
// its index after anything appends to it.
struct zo_tmodel {
    char name[512]; // first: the entry's address is its name's
    void *parent;   // wrapper object, released before the table moves
    zo_tmodelcallback callback;
    int32_t flag;
    zo_tfield *field; // owned, may be null
    zo_tskin *skin;   // owned, may be null
    void *customskin; // set by scripts: a plug-in supplies the animations
    int32_t nbgroupanim;
    zo_tgroupanim *groupanim;
    float colcylindersize;
    float colcylinderradius;
    int32_t mass;             // 0..255
    int32_t dynamiclighttype; // 0 static light .. 4 full light
};

struct zo_tbase;
struct zo_tscn3d;
struct zo_tvub;

// Files: one MDEL chunk. loadchunck reads the chunk found from start into the base's
// table (reusing the entry of the same name) and answers the entry, null on a missing
// or damaged chunk; save writes through a replacing open.
zo_tmodel *zo_model_load(zo_tbase *base, const char *name);
zo_tmodel *zo_model_loadchunck(zo_tbase *base, int32_t file, int32_t end, int32_t start);
int32_t zo_model_save(zo_tmodel *model, const char *name);
int32_t zo_model_savechunck(zo_tmodel *model, int32_t file);

// Record. Every operation does nothing (answers 0 or null) for a null entry.
void *zo_model_getparentclass(zo_tmodel *model);
void zo_model_setparentclass(zo_tmodel *model, void *parent, zo_tmodelcallback callback);
zo_tfield *zo_model_getfield(zo_tmodel *model);
void zo_model_setfield(zo_tmodel *model, zo_tfield *field);
char *zo_model_getname(zo_tmodel *model); // the entry itself
void zo_model_setname(zo_tmodel *model, const char *name);
zo_tskin *zo_model_getskin(zo_tmodel *model);
int32_t zo_model_getdynamiclighttype(zo_tmodel *model);
void zo_model_setdynamiclighttype(zo_tmodel *model, int32_t type);
zo_tmodel *zo_model_setflagmirrorcolcylinder(zo_tmodel *model);
zo_tmodel *zo_model_unsetflagmirrorcolcylinder(zo_tmodel *model);
int32_t zo_model_getflagmirrorcolcylinder(zo_tmodel *model);
zo_tmodel *zo_model_setflagdynamiccollision(zo_tmodel *model);
zo_tmodel *zo_model_unsetflagdynamiccollision(zo_tmodel *model);
int32_t zo_model_getflagdynamiccollision(zo_tmodel *model);
int32_t zo_model_getmass(zo_tmodel *model);
void zo_model_setmass(zo_tmodel *model, int32_t mass); // clamped to 0..255
// Size first, then radius (the file stores the radius first).
void zo_model_getcolcylinder(zo_tmodel *model, float *size, float *radius);
void zo_model_setcolcylinder(zo_tmodel *model, float size, float radius);
// The cylinder and the mirror bit from the scene's box.
void zo_model_autocol3dcylinder(zo_tmodel *model, zo_tscn3d *scene);

// Skin and animations. A scene handed to insertskin, insertskinlod, insertanim or
// replaceanim is always taken over by the skin or freed.
void zo_model_insertskin(zo_tbase *base, zo_tmodel *model, zo_tscn3d *scene);
void zo_model_insertskinlod(zo_tmodel *model, zo_tbase *base, zo_tscn3d *scene);
void zo_model_deleteskin(zo_tbase *base, zo_tmodel *model);
void zo_model_insertanim(zo_tmodel *model, zo_tscn3d *scene, const char *name);
void zo_model_replaceanim(zo_tmodel *model, zo_tscn3d *scene, int32_t index, const char *name);
void zo_model_deleteanim(zo_tmodel *model, int32_t index);
void zo_model_cloneanim(zo_tmodel *source, zo_tmodel *destination);

// Group animations: named sets of animation indices, none empty, none at or above the
// animation count, no index twice (after every operation but a raw load).
void zo_model_insertgroupanim(zo_tmodel *model, const char *name, int32_t index);
void zo_model_deletegroupanim(zo_tmodel *model, const char *name, int32_t index);
void zo_model_freegroupanim(zo_tmodel *model);
int32_t zo_model_getnbgroupanim(zo_tmodel *model);
zo_tgroupanim *zo_model_getindexedgroupanim(zo_tmodel *model, int32_t n);
int32_t zo_model_getnamedgroupanim(zo_tmodel *model, const char *name); // -1 when none
char *zo_model_getgroupanimname(zo_tmodel *model, int32_t n);
int32_t zo_model_getgroupanimnbanim(zo_tmodel *model, int32_t n);
int32_t zo_model_getgroupanimindexanim(zo_tmodel *model, int32_t n, int32_t k);
// A random index of group n; 0 out of range or for an empty group.
int32_t zo_model_getrandomgroupanim(zo_tmodel *model, int32_t n);
void zo_model_checkgroupanim(zo_tmodel *model);

// Script registration of the module's 53 functions.
void zo_model_ginstall(zo_tvub *script);
