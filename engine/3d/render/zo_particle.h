// Particles: one global launch template filled by setters, launches of n particles into
// a base's particle list, and the per-frame update that moves, turns, fades, ages,
// deletes and draws every particle of a base.
#pragma once

#include <cstdint>

struct zo_tvub;
struct zo_tbase;
struct zo_tmodel;
struct zo_teng3dmatrix;
struct zo_txarray;

// Behaviour bits, copied from the template into each particle.
enum {
    ZO_PARTICLE_GROUND = 1,        // held at the ground level, bouncing
    ZO_PARTICLE_BALLISTIC = 2,     // ballistic y motion (with RANDOMVECTOR: no random y)
    ZO_PARTICLE_RANDOMVECTOR = 4,  // random direction around the template's
    ZO_PARTICLE_RANDOMANGLE = 8,   // random start angles
    ZO_PARTICLE_RANDOMSCALE = 16,  // random start scale
    ZO_PARTICLE_JITTER = 32,       // random jitter of the position each frame
    ZO_PARTICLE_RANDOMROTATE = 64, // random rotation speeds
    ZO_PARTICLE_CAMERAX = 128,     // angle x follows the base camera's
    ZO_PARTICLE_CAMERAY = 256,
    ZO_PARTICLE_CAMERAZ = 512,
};

// The launch template. Times are milliseconds, angles 8192 per turn, colours 0..255;
// every rate is per millisecond.
struct zo_tparticleparam {
    int32_t flag;
    int32_t lifecount; // 0: the particle never dies of age
    float posx, posy, posz;
    int32_t sector; // -1: none
    float angx, angy, angz;
    float emitx, emity, emitz; // half extents of the random start box
    float dirx, diry, dirz;    // unit direction (or zero)
    float rotx, roty, rotz;
    int32_t globalred, globalgreen, globalblue;
    float colorfade, colorfadestep;
    float alphafade, alphafadestep;
    float alpha, red, green, blue;
    float alphastep, redstep, greenstep, bluestep;
    float scale, scalestep; // 255: the instance size
    zo_tmodel *model;
    int32_t material;
    int32_t rendermode;
    float mapu, mapv, mapspan;
    float size;
    float maxspeed;
    float jumpspeed, gravity, ground;
    zo_teng3dmatrix *matrix1, *matrix2; // work matrices of the display, between install and
                                        // uninstall
};

// One particle: a cell of the base's particle list, holding what every frame reads and
// writes, in groups of four floats that the update steps as one vector each (position
// with a reserved 0, speed with a reserved 0, angles with scale, rotation with scale step,
// colour, colour steps, fades), and the model that tells how it is drawn. What only the
// drawing of a square, a jump, a rule flag or a script reads is in the cell's side record
// (zo_tparticlecold), stored apart so that the frame's walk never streams it.
struct zo_tparticle {
    int32_t flag;
    int32_t age; // milliseconds since launch
    int32_t lifecount;
    int32_t sector;
    float posx, posy, posz;
    float reserved1; // always 0
    float vx, vy, vz;
    float reserved2; // always 0
    float angx, angy, angz;
    float scale;
    float rotx, roty, rotz;
    float scalestep;
    float alpha, red, green, blue;
    float alphastep, redstep, greenstep, bluestep;
    float colorfade, colorfadestep;
    float alphafade, alphafadestep;
    zo_tmodel *model;
};

// The rest of a particle, in the side record of its cell.
struct zo_tparticlecold {
    float ground;
    float maxspeed;
    int32_t material;
    int32_t rendermode;
    float mapu, mapv, mapspan, size;
    int32_t globalred, globalgreen, globalblue;
    float jumpstarty; // y where the current jump started
    float jumpspeed, gravity;
    int32_t jumptimer;          // milliseconds since the current jump started
    float reserved3, reserved4; // always 0
    void *userpointer;
};

extern zo_tparticleparam *const ptr_tparticleparam;

// The work matrices, made when a base starts and freed when it stops.
void zo_particle_install();
void zo_particle_uninstall();

// Template setters; setcolor and setscale turn their end values into steps with the
// life present at the call, so setflag comes first.
void zo_particle_setflag(int32_t flag, int32_t lifecount, float maxspeed);
void zo_particle_setinstance(zo_tmodel *model, int32_t material, int32_t rendermode, float mapu,
                             float mapv, float mapspan, float size);
void zo_particle_setpos(float x, float y, float z, int32_t sector);
void zo_particle_setang(float x, float y, float z);
void zo_particle_setemitersize(float x, float y, float z);
void zo_particle_setvector(float x, float y, float z);
void zo_particle_setrotation(float x, float y, float z);
void zo_particle_setglobalcolor(int32_t red, int32_t green, int32_t blue);
// For each argument n: a fade from 0 reaching 1 after n milliseconds, or constant 1 for 0.
void zo_particle_setstartcolor(int32_t alphafade, int32_t colorfade);
void zo_particle_setcolor(float a0, float r0, float g0, float b0, float a1, float r1, float g1,
                          float b1);
void zo_particle_setscale(float start, float end);
void zo_particle_setgravity(float jumpspeed, float gravity, float ground);
// The default template: camera-facing squares of side 100 fading out over 2 seconds.
void zo_particle_setdefaultparam();

// A base's particle list: a free list of zo_tparticle cells, each with a zo_tparticlecold
// side record; freeing the list frees both parts of every particle.
zo_txarray *zo_particle_newlistdebug(const char *file, int32_t line);
// The side record of a particle of such a list.
zo_tparticlecold *zo_particle_getcold(zo_tparticle *p);

// Launches n particles from the template, each inserted at the front of the base's list;
// answers 0, or -1 for a negative n or a base without a particle list made by
// zo_particle_newlistdebug.
int32_t zo_particle_launch(zo_tbase *base, int32_t n);
// One frame of every particle of the base, on the driver's frame time; nothing without
// such a particle list or the work matrices.
void zo_particle_display(zo_tbase *base);
// The same frame without drawing: every particle stepped, those past their life removed;
// nothing without such a particle list.
void zo_particle_update(zo_tbase *base);

// Script registration of the module's 44 functions.
void zo_particle_ginstall(zo_tvub *script);
