// Running a base: installing it as the one running level, starting and stopping it,
// the frame (start-manage, end-manage, flush), the display pass, the camera, the
// memory-card sequences, the editing tools and the module's script registration.
#pragma once

#include <cstdint>

#include "engine/base/zo_base.h"

struct zo_tactor;

// The installed base, null when none. Set by install, cleared by uninstall.
extern zo_tbase *main_tbase;

// Passes of the install and manage labels: a participant runs again only while its
// last answer was nonzero, and the passes end after this many.
constexpr int32_t ZO_BASE_MAXPASS = 257;
// Render mode of the actor shadows projected onto geometry.
constexpr int32_t ZO_BASE_NEARSHADOWRENDER = 19;

// ---------------------------------------------------------------------------------
// Installation and lifecycle. Null bases are ignored.

// Loads the script package, installs materials, world and skins, then starts the base
// and marks it installed.
void zo_base_install(zo_tbase *base);
void zo_base_uninstall(zo_tbase *base);
// Stops the installed base, reloads its script package and starts it again.
void zo_base_restart(zo_tbase *base);
void zo_base_start(zo_tbase *base);
void zo_base_stop(zo_tbase *base);
int32_t zo_base_isinstalled(zo_tbase *base);
int32_t zo_base_ismanaging(zo_tbase *base);
void zo_base_lock(zo_tbase *base);
void zo_base_unlock(zo_tbase *base);
int32_t zo_base_getlock(zo_tbase *base);
void zo_base_lockdisplay(zo_tbase *base);
void zo_base_unlockdisplay(zo_tbase *base);
int32_t zo_base_getlockdisplay(zo_tbase *base);
// The value the next flush hands over once.
void zo_base_setflagquit(zo_tbase *base, int32_t value);
zo_tbase *zo_base_getinstalledbase();

// ---------------------------------------------------------------------------------
// The frame: start-manage, the application's own drawing, end-manage, flush.

void zo_base_startmanage(zo_tbase *base);
void zo_base_endmanage(zo_tbase *base);
// The quit value once after setflagquit, else -1.
int32_t zo_base_flush(zo_tbase *base);
// Start-manage, end-manage and flush.
int32_t zo_base_manage(zo_tbase *base);
void zo_base_startdisplay(zo_tbase *base);
void zo_base_enddisplay(zo_tbase *base);
// Physics, automats and players of this frame, once.
void zo_base_forcemanageautomat(zo_tbase *base);
// The display pass now; the one end-manage would run later in the frame is refused.
void zo_base_forcedisplay(zo_tbase *base);
// Animation (and 3D sound) of one actor or projectile for this frame.
void zo_base_manageactor(zo_tbase *base, zo_tactor *actor);

// Renews the actor's current sector and, for a displayed actor whose collision
// cylinder the camera can see, sets its visible flag (cleared otherwise).
void zo_actor_computevisibility(zo_tbase *base, zo_tactor *actor);

// ---------------------------------------------------------------------------------
// Camera (angles 8192 per turn). Null bases are ignored.

void zo_base_setcamerapos(zo_tbase *base, float x, float y, float z);
void zo_base_setcameraang(zo_tbase *base, int32_t x, int32_t y, int32_t z);
int32_t zo_base_getcamerasector(zo_tbase *base);
// Moves the camera by -M (dx, dy, dz), M the rotation of the camera angles.
void zo_base_movecamera(zo_tbase *base, float dx, float dy, float dz);
// Places the camera at (x, y, z) looking at the target; the two angles found come back.
void zo_base_setcameratarget(zo_tbase *base, float x, float y, float z, float tx, float ty,
                             float tz, int32_t *ax, int32_t *ay, int32_t az);
// Places the camera behind (x, y, z) seen under the angles, raised by height, at the
// distance; the camera position comes back in x, y, z.
void zo_base_setcamerafollow(zo_tbase *base, float *x, float *y, float *z, int32_t ax, int32_t ay,
                             int32_t az, float height, float distance);

// ---------------------------------------------------------------------------------
// Memory-card sequences: the "memorycardload" or "memorycardsave" labels of the base
// class and of every actor run with the data pointer, whose layout is the scripts'.

void zo_base_loadsequence(zo_tbase *base, void *data);
void zo_base_savesequence(zo_tbase *base, void *data);

// ---------------------------------------------------------------------------------
// Editing tools (messages on the console).

// Reloads every world and base picture from directory/<picture name>.
void zo_base_importtexture(zo_tbase *base, const char *directory);
// Uncompresses every picture, shrinks those wider than size, reduces their colours.
void zo_base_optimizetexture(zo_tbase *base, int32_t size, int32_t colors);
// Optimises every animation with more than minimum keys (and more than 2).
void zo_base_optimizeanim(zo_tbase *base, int32_t minimum);
// Rebuilds the render geometry of the world and every model; the model count.
int32_t zo_base_generategeom(zo_tbase *base, int32_t mode);

// ---------------------------------------------------------------------------------
// Script registration of the module's functions.
void zo_base_ginstall(zo_tvub *script);
