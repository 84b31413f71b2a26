// Bases: the level record of the game world. Here: its world, its camera, its model
// table and the particle list that lives while the base runs.
#pragma once

#include <cstdint>

struct zo_tmodel;
struct zo_tworld3d;
struct zo_txarray;

struct zo_tbase {
    zo_tworld3d *world;
    float cameraposx, cameraposy, cameraposz;
    int32_t cameraangx, cameraangy, cameraangz; // 8192 per turn
    int32_t nbmodel;
    zo_tmodel *model;     // nbmodel cells back to back
    zo_txarray *particle; // free list of zo_tparticle cells, null while the base is stopped
};

// The first entry whose name equals name, ASCII case ignored; null when none.
zo_tmodel *zo_base_getnamedmodel(zo_tbase *base, const char *name);
// Appends a zeroed entry named name (511 characters at most). Every entry's wrapper is
// released first, since the table may move.
void zo_base_insertmodel(zo_tbase *base, const char *name);
// The camera; zeros for a null base.
void zo_base_getcamerapos(zo_tbase *base, float *x, float *y, float *z);
void zo_base_getcameraang(zo_tbase *base, int32_t *x, int32_t *y, int32_t *z);
