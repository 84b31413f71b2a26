// The base editor's world commands (build from a scene, load, save, convert back to a
// scene, user data taken from another world file, hardware geometry, close) and the
// free camera shared by the world and scene previews, with the world preview itself.
#include "tools/editors/zo_worldcmd.h"

#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winboxdialog.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_worldcmd_intern.h"

// World commands and the world preview all work on one shared record, ptr_tbaseed, which holds the
// current world and scene, the world's file name and the camera. Build and load return their
// result without storing it in the record, so the caller has to make it current. Saving depends on
// the stored file name and falls back to the file selector. The preview reads input, moves the
// camera, resolves collision and draws, in that order, and leaves the camera where the flight
// ended.
static const char worldcmd_source[] = "zo_worldcmd";

enum {
    BUTTON_PRESSED = 1, // pointer button states 1 and 2 are "held"
    BUTTON_HELD = 2,
    CENTRED = -1,
    ERRORCOLOR = 0xF800, // red, 16 bits
};
// Speed 1, a pointer movement of 4 and a 16 ms frame give 1 x 4 x 16 / 64 = 1 unit of travel.
static const float SIDEWAYS = 0.015625f; // speed x movement x ms / 64
static const float FORWARD = 0.0625f;    // speed x ms / 16

// ---------------------------------------------------------------------------
// Shared helpers

int32_t worldcmd_ask(const char *title, const char *filter, char *path)
{
    path[0] = 0;
    zo_winbox_fileselect(title, filter, path, CENTRED, CENTRED);
    return path[0] != 0;
}

int32_t worldcmd_report(int32_t answer, const char *path)
{
    if (answer != 0) {
        // The fixed text and the terminator take 21 of the 32 extra bytes, so a path that fills an
        // editor name still fits.
        char line[ZO_BASEED_TEXTSIZE + 32];
        zo_str_copy(line, "File [");
        zo_str_append(line, path);
        zo_str_append(line, "] not written!");
        zo_winbox_printcolorconsol(line, ERRORCOLOR);
    }
    return answer;
}

void worldcmd_setname(char *field, const char *path)
{
    std::strncpy(field, path ? path : "", ZO_BASEED_TEXTSIZE - 1);
    field[ZO_BASEED_TEXTSIZE - 1] = 0;
}

void worldcmd_takescene(zo_tscn3d *scene)
{
    zo_baseed_setptrscn3d(scene); // object index 0, empty selection
}

// ---------------------------------------------------------------------------
// Free camera

static bool held(int32_t state)
{
    return state == BUTTON_PRESSED || state == BUTTON_HELD;
}

void zo_worldcmd_readinput(zo_tworldcmdinput *in)
{
    in->key = zo_keyboard_inkey();
    in->dx = zo_mouse_getdeltax();
    in->dy = zo_mouse_getdeltay();
    in->dz = zo_mouse_getdeltaz();
    in->left = held(zo_mouse_getleftbutton());
    in->middle = held(zo_mouse_getmiddlebutton());
    in->right = held(zo_mouse_getrightbutton());
    in->t = zo_driver_gettimer();
    in->ft = zo_driver_getftimer();
}

// value >> k rounding toward minus infinity, whatever the sign.
int32_t worldcmd_shift(int32_t value, int32_t k)
{
    // A negative value is complemented first, so both shifts work on non-negative numbers. For -5
    // and k = 1: ~(-5) is 4, 4 >> 1 is 2 and ~2 is -3, where a division would give -2.
    return value >= 0 ? value >> k : ~(~value >> k);
}

static void shift(float u, float v, float w)
{
    zo_tbaseed *e = ptr_tbaseed;
    float dx, dy, dz;
    // The offset is given along the camera's own axes; turned by the present angles, it can be
    // added to the position directly.
    zo_eng3d_rotatepoint3d(u, v, w, e->cameraang[0], e->cameraang[1], e->cameraang[2], &dx, &dy,
                           &dz);
    e->camerapos[0] += dx, e->camerapos[1] += dy, e->camerapos[2] += dz;
}

void zo_worldcmd_freecamera(zo_tworldcmdcamera *c, const zo_tworldcmdinput *in, int32_t timeshift)
{
    zo_tbaseed *e = ptr_tbaseed;
    const float s = e->speed;
    // While the middle button is held, pointer movement slides the camera and feeds no turn,
    // though turns already accumulated still run on below. Otherwise left wins over right when
    // both are down.
    if (in->middle) {
        if (in->dx != 0)
            shift(s * (float)in->dx * (float)in->t * SIDEWAYS, 0.0f, 0.0f);
        if (in->dy != 0)
            shift(0.0f, -s * (float)in->dy * (float)in->t * SIDEWAYS, 0.0f);
    } else {
        c->acc1 -= in->dx;
        c->acc0 -= in->dy;
        if (in->left)
            shift(0.0f, 0.0f, -s * in->ft * FORWARD);
        else if (in->right)
            shift(0.0f, 0.0f, s * in->ft * FORWARD);
    }
    if (in->dz != 0)
        shift(0.0f, 0.0f, s * (float)(-in->dz) * in->ft * FORWARD);
    e->speed = zo_baseed_speedkey(e->speed, in->key);
    if (in->key == 'c')
        c->collision = !c->collision;
    c->acc0 = zo_baseed_dampturn(c->acc0);
    c->acc1 = zo_baseed_dampturn(c->acc1);
    if (timeshift >= 0) {
        // With timeshift 6, an accumulator of 8 over 16 ms turns by 128 >> 6 = 2. Rounding is
        // downward, so a product of 16 gives 0 but -16 gives -1.
        e->cameraang[0] += worldcmd_shift(c->acc0 * in->t, timeshift);
        e->cameraang[1] += worldcmd_shift(c->acc1 * in->t, timeshift);
    } else {
        e->cameraang[0] += c->acc0;
        e->cameraang[1] += c->acc1;
    }
}

// ---------------------------------------------------------------------------
// World commands

// Frees the world, forgetting it as the editor's current one when it was.
static void freeworld(zo_tworld3d *world)
{
    if (!world)
        return;
    if (ptr_tbaseed->world3d == world)
        ptr_tbaseed->world3d = nullptr;
    zo_world3d_free(world);
}

zo_tworld3d *zo_baseed_buildworld3d(zo_tworld3d *world)
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_tscn3d *scene = e->scn3d;
    if (scene) {
        worldcmd_takescene(nullptr);
    } else {
        char path[ZO_BASEED_TEXTSIZE];
        if (!worldcmd_ask("Load 3d scene", "scn", path))
            return world;
        scene = zo_scn3d_load(path);
        if (!scene)
            return world;
    }
    // Reached only with a scene in hand, so a cancelled or failed scene load leaves the old world
    // alive.
    freeworld(world);
    // The empty name sends the next save to the selector, so the built world cannot overwrite the
    // previous world's file.
    e->world3dfile[0] = 0;
    char name[ZO_BASEED_TEXTSIZE];
    worldcmd_setname(name, zo_scn3d_getname(scene));
    return zo_world3d_build(name, scene);
}

zo_tworld3d *zo_baseed_loadworld3d(zo_tworld3d *world)
{
    zo_tbaseed *e = ptr_tbaseed;
    char path[ZO_BASEED_TEXTSIZE];
    if (!worldcmd_ask("Load world3d", "wld", path))
        return world; // a cancelled load keeps the world it was given
    // The old world goes before the file is read, so the caller must drop the pointer it passed in
    // even when the load returns null.
    freeworld(world);
    zo_tworld3d *loaded = zo_world3d_load(path, nullptr);
    worldcmd_setname(e->world3dfile, path);
    return loaded;
}

int32_t zo_baseed_saveworld3d(zo_tworld3d *world)
{
    if (!world)
        return 0;
    const char *name = ptr_tbaseed->world3dfile;
    // Only a file that already has content is backed up and overwritten; the backup comes first
    // because the save writes to the same name.
    if (name[0] && zo_file_getsize(name) > 0) {
        zo_file_backup(name);
        return worldcmd_report(zo_world3d_save(world, name, nullptr), name);
    }
    return zo_baseed_saveasworld3d(world);
}

int32_t zo_baseed_saveasworld3d(zo_tworld3d *world)
{
    if (!world)
        return 0;
    char path[ZO_BASEED_TEXTSIZE];
    // A cancelled choice answers -1 with no console line, while a null world answers 0.
    if (!worldcmd_ask("Save world3d", "wld", path))
        return -1;
    const int32_t answer = worldcmd_report(zo_world3d_save(world, path, nullptr), path);
    worldcmd_setname(ptr_tbaseed->world3dfile, path);
    return answer;
}

int32_t zo_baseed_convertworld3dtoscn3d(zo_tworld3d *world)
{
    if (!world)
        return 0;
    zo_tbaseed *e = ptr_tbaseed;
    if (zo_tscn3d *old = e->scn3d) {
        worldcmd_takescene(nullptr);
        zo_scn3d_free(old);
    }
    zo_tscn3d *scene = zo_world3d_converttoscn3d(world);
    // The conversion reads the world, so the free has to wait until after it. The caller's pointer
    // is dead from here on.
    e->world3d = nullptr;
    zo_world3d_free(world);
    worldcmd_takescene(scene);
    return 0;
}

int32_t zo_baseed_mergeworld3duserdata(zo_tworld3d *world)
{
    if (!world)
        return 0;
    char path[ZO_BASEED_TEXTSIZE];
    if (!worldcmd_ask("Select world3d", "wld", path))
        return 0;
    int32_t handle = -1;
    zo_file_open(path, &handle, 0);
    if (zo_file_error == 0)
        zo_file_close(handle);
    // Tested after the close, so this catches a failed open and a failed close alike.
    if (zo_file_error != 0)
        return 0;
    zo_tworld3d *other = zo_world3d_load(path, nullptr);
    if (!other)
        return 0;
    int32_t size = 0;
    void *block = nullptr;
    zo_world3d_getuserdata(other, &size, &block);
    void *copy = nullptr;
    // The block is obtained from the other world, which is freed below, so its bytes are copied
    // into a separate allocation first.
    if (size > 0 && block) {
        copy = zo_mem_allocdebug(size, worldcmd_source, __LINE__);
        std::memcpy(copy, block, (size_t)size);
    } else {
        size = 0;
    }
    // When the other file has no user data, this passes size 0 and null.
    zo_world3d_setuserdata(world, size, copy);
    zo_world3d_free(other);
    return 0;
}

int32_t zo_baseed_generateworld3dgeom(zo_tworld3d *world)
{
    if (!world)
        return 0;
    static const char *const kinds[] = {"None", "Triangle list", "Triangle fan", "Triangle strip",
                                        "Triangle fan and strip"};
    zo_winbox_freeselect();
    // The entry number is also the value given to zo_world3d_generategeom, so the order of kinds
    // matters: picking "Triangle fan" passes 2.
    for (int32_t i = 0; i < 5; i++)
        zo_winbox_addselect(i, kinds[i], 0);
    int32_t value = 0;
    char text[ZO_BASEED_TEXTSIZE] = {0};
    const int32_t chosen = zo_winbox_listselect(&value, text, CENTRED, CENTRED, 0);
    if (chosen >= 0 && chosen < 5)
        zo_world3d_generategeom(world, chosen);
    return 0;
}

void zo_baseed_closeworld3d(zo_tworld3d *world)
{
    if (!world)
        return;
    freeworld(world);
    ptr_tbaseed->world3dfile[0] = 0;
}

// ---------------------------------------------------------------------------
// World preview

void zo_baseed_testworld3d(zo_tworld3d *world)
{
    if (!world)
        return;
    zo_tbaseed *e = ptr_tbaseed;
    // The engine, the world and its materials are installed in this order and taken down in
    // reverse after the loop.
    zo_orvandel_installeng3d(ZO_WORLDCMD_HARDWARE);
    zo_world3d_install(world);
    zo_world3d_installmaterial3d(world);
    zo_driver_settimer();
    zo_tworldcmdcamera c = {};
    int32_t clock = 0;
    while (!zo_mouse_isinputclosed()) {
        zo_tworldcmdinput in;
        zo_worldcmd_readinput(&in);
        zo_worldcmd_freecamera(&c, &in, 6);
        if (c.collision) {
            float nx, ny, nz;
            float *p = e->camerapos;
            // Runs between the move and zo_world3d_setcamera, so the frame is drawn from the
            // position the test leaves. The wanted position goes in by value and the result comes
            // back through the pointers to the same three floats.
            zo_world3d_testcol3dsphere(world, ZO_WORLDCMD_MASK, &p[0], &p[1], &p[2], &nx, &ny, &nz,
                                       p[0], p[1], p[2], (float)ZO_WORLDCMD_RADIUS);
        }
        clock += in.t;
        zo_world3d_setcamera(world, e->cameraang[0], e->cameraang[1], e->cameraang[2],
                             e->camerapos[0], e->camerapos[1], e->camerapos[2]);
        zo_world3d_startdisplay(world, clock);
        zo_world3d_enddisplay(world, 1);
        zo_eng3d_flush();
        zo_eng3d_clearscreen();
        if (in.key == ZO_BASEED_ESCAPE)
            break;
    }
    zo_driver_resettimer();
    zo_world3d_uninstallmaterial3d(world);
    zo_world3d_uninstall(world);
    zo_eng3d_uninstall();
}

void zo_worldcmd_scriptsaveworld3d(zo_tworld3d *world)
{
    // The answer is dropped; a failed write has already been reported on the console.
    zo_baseed_saveworld3d(world);
}

void zo_worldcmd_scriptsaveasworld3d(zo_tworld3d *world)
{
    zo_baseed_saveasworld3d(world);
}
