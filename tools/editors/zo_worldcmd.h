// The base editor's commands on its current world and scene: their files, the free
// camera previews, the base preview and test run, and the two scene flights that become
// data (a recorded camera animation, a numbered picture sequence). Every loop here runs
// until Escape or until the input is used up.
#pragma once

#include <cstdint>

struct zo_tscn3d;
struct zo_tworld3d;
struct zo_tbase;

enum {
    ZO_WORLDCMD_RADIUS = 50,        // the free camera's collision sphere
    ZO_WORLDCMD_MASK = 1,           // collision ids it meets
    ZO_WORLDCMD_HARDWARE = 0x20,    // 3D engine install flag asking for the driver's 3D
    ZO_WORLDCMD_LASTPICTURE = 9999, // highest number of a rendered picture
};

// One free-camera frame's inputs.
struct zo_tworldcmdinput {
    int32_t key;
    int32_t dx, dy, dz;
    int32_t left, middle, right; // nonzero while held
    int32_t t;                   // frame time, ms
    float ft;
};

// The free camera of the world and scene previews, working on the editor record's
// camera: buttons and wheel move it, the pointer feeds the two turn accumulators, '+'
// and '-' change the speed, 'c' switches collision. timeshift >= 0 turns by
// (accumulator x t) >> timeshift, -1 by the accumulator alone.
struct zo_tworldcmdcamera {
    int32_t acc0, acc1; // first and second angle
    int32_t collision;
};
void zo_worldcmd_freecamera(zo_tworldcmdcamera *camera, const zo_tworldcmdinput *in,
                            int32_t timeshift);
// The frame's input read from the keyboard, the pointer and the frame timer.
void zo_worldcmd_readinput(zo_tworldcmdinput *in);

// World commands. build and load answer the new current world (or the given one when
// nothing was built; null after a cancelled or failed load); the others act on the
// world they are given and do nothing for null.
zo_tworld3d *zo_baseed_buildworld3d(zo_tworld3d *world);
zo_tworld3d *zo_baseed_loadworld3d(zo_tworld3d *world);
int32_t zo_baseed_saveworld3d(zo_tworld3d *world);
int32_t zo_baseed_saveasworld3d(zo_tworld3d *world);
int32_t zo_baseed_convertworld3dtoscn3d(zo_tworld3d *world);
int32_t zo_baseed_mergeworld3duserdata(zo_tworld3d *world);
int32_t zo_baseed_generateworld3dgeom(zo_tworld3d *world);
void zo_baseed_testworld3d(zo_tworld3d *world);
void zo_baseed_closeworld3d(zo_tworld3d *world);

// Scene commands; the file's extension chooses the format (scn, anm, owy, obj).
zo_tscn3d *zo_baseed_loadscn3d(zo_tscn3d *scene);
int32_t zo_baseed_savescn3d(zo_tscn3d *scene);
int32_t zo_baseed_saveasscn3d(zo_tscn3d *scene);
int32_t zo_baseed_mergescn3d(zo_tscn3d *scene);
zo_tscn3d *zo_baseed_importscn3d(zo_tscn3d *scene);
int32_t zo_baseed_exportscn3d(zo_tscn3d *scene);
void zo_baseed_testscn3d(zo_tscn3d *scene);
void zo_baseed_closescn3d(zo_tscn3d *scene);

// The base preview (display only, free camera, Escape) and the test run (the base's
// own frames until it quits or logical key 0 is down).
void zo_baseed_testbase(zo_tbase *base);
void zo_baseed_test(zo_tbase *base);

// Scene flights: the camera recorded into the scene's camera keys (one per 8 ms of
// flight), and the scene rendered frame by frame into numbered .kvx pictures.
void zo_baseed_scn3drecordcamera(zo_tscn3d *scene);
void zo_baseed_scn3drender(zo_tscn3d *scene);
// The recorded keys from n samples (times in 8 ms keys, positions, angles; the angles
// are rewritten to the short way): K = the last time, one key per 8 ms.
void zo_worldcmd_keysfromsamples(zo_tscn3d *scene, int32_t n, const int32_t *time, const float *x,
                                 const float *y, const float *z, int32_t *ax, int32_t *ay,
                                 int32_t *az, int32_t total);
// "base0007.kvx": the base name, the number on four digits, ".kvx" (512 bytes).
void zo_worldcmd_picturename(char *out, const char *base, int32_t number);

// The script forms of the writing commands, which answer 0 to a script whatever was
// written (the failure is on the console).
void zo_worldcmd_scriptsaveworld3d(zo_tworld3d *world);
void zo_worldcmd_scriptsaveasworld3d(zo_tworld3d *world);
void zo_worldcmd_scriptsavescn3d(zo_tscn3d *scene);
void zo_worldcmd_scriptsaveasscn3d(zo_tscn3d *scene);
void zo_worldcmd_scriptexportscn3d(zo_tscn3d *scene);
