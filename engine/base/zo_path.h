// Key paths of a level: a named list of positions with three angles each, played
// back as a looping track from a time and a speed; stored as a PT3D chunk.
#pragma once

#include <cstdint>

struct zo_tscn3d;
struct zo_tworld3d;
struct zo_tvub;

typedef void (*zo_tpathcallback)(void *parent);

// Laid out as a scene's camera key: seven 32-bit words.
struct zo_tpathkey {
    float x, y, z;
    float ax, ay, az; // whole numbers of angle units, reduced to 0..8191 by the setters
    float reserved;   // copied, saved and loaded, never read
};

struct zo_tpath {
    char name[512];
    void *parent; // wrapper object, null when none
    zo_tpathcallback callback;
    int32_t animationspeed; // 1/65536 key per millisecond
    uint32_t count;         // playback time in milliseconds, set by the caller
    int32_t nbkey;
    zo_tpathkey *key; // owned, null when there are no keys
};

void *zo_path_getparentclass(zo_tpath *path);
void zo_path_setparentclass(zo_tpath *path, void *parent, zo_tpathcallback callback);

zo_tpath *zo_path_new();
zo_tpath *zo_path_load(const char *name);
zo_tpath *zo_path_loadchunck(int32_t file, int32_t end, int32_t start);
int32_t zo_path_save(zo_tpath *path, const char *name);
int32_t zo_path_savechunck(zo_tpath *path, int32_t file);
int32_t zo_path_free(zo_tpath *path);
void zo_path_deleteall(zo_tpath *path); // frees the keys, keeps the path
zo_tpath *zo_path_copy(zo_tpath *path);
char *zo_path_getname(zo_tpath *path);
void zo_path_setname(zo_tpath *path, const char *name);

// Replaces the keys by the scene camera keys; 0 for a null path or scene.
int32_t zo_path_importscn3d(zo_tpath *path, zo_tscn3d *scene);
void zo_path_move(zo_tpath *path, float dx, float dy, float dz);
int32_t zo_path_getnbkey(zo_tpath *path);
void zo_path_insertkey(zo_tpath *path, int32_t index);
void zo_path_deletekey(zo_tpath *path, int32_t index);
int32_t zo_path_getanimationspeed(zo_tpath *path);
void zo_path_setanimationspeed(zo_tpath *path, int32_t speed);
int32_t zo_path_getcount(zo_tpath *path);
void zo_path_setcount(zo_tpath *path, int32_t count);
// The time at which the track ends, computed in unsigned 32 bits and answered as
// those bits.
int32_t zo_path_getmaxcount(zo_tpath *path, int32_t loop);
void zo_path_getkey(zo_tpath *path, int32_t index, float *x, float *y, float *z, int32_t *ax,
                    int32_t *ay, int32_t *az);
void zo_path_setkey(zo_tpath *path, int32_t index, float x, float y, float z, int32_t ax,
                    int32_t ay, int32_t az);
// Writes the prepared angles (up to 16383) back into the two keys it interpolates.
void zo_path_getcurrentkey(zo_tpath *path, float *x, float *y, float *z, int32_t *ax, int32_t *ay,
                           int32_t *az);
void zo_path_tessellate(zo_tpath *path, float maxdistance);
// Drops every key onto what a sweep down through the world meets first (y grows
// downward); keys above nothing stay.
void zo_path_recaletofloor(zo_tpath *path, zo_tworld3d *world, int32_t collisionid);
float zo_path_getdistancefrompoint(zo_tpath *path, float *x, float *y, float *z, int32_t *segment);

// Script registration.
void zo_path_ginstall(zo_tvub *script);
