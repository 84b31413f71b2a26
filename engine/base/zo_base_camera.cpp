// Bases: the camera and its script operations (move, look at a target, follow), the
// memory-card sequences that let every script of a base save or restore its state, and
// the editing tools that rework a loaded base's pictures, animations and geometry.
#include <string>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_geom.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base_runintern.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapcoder.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/script/zo_vub.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winboxdialog.h"

// Works on one base record in three ways, and a null base makes each public function return at
// once. The camera functions write its position and angle fields directly, computing no sector.
// The sequence functions hand a caller's data pointer to the base's own script and then to its
// actors' scripts, and expect an installed base. The texture tools expect the opposite, a base not
// yet installed, and treat the world's materials first and the base's own pictures second.
// Animation and geometry tools walk the models and the scenes of their skin levels.
static const char msg_installed[] = "Error, base is allready installed!";
static const char msg_notinstalled[] = "Error, base is not installed!";
static const char option_dithering[] = "orvandel_dithering";

// Progress values count 1/256 steps.
static const int32_t progress_done = 256;

// ---------------------------------------------------------------------------------
// Camera

void zo_base_setcamerapos(zo_tbase *base, float x, float y, float z)
{
    if (!base)
        return;
    base->cameraposx = x, base->cameraposy = y, base->cameraposz = z;
}

void zo_base_setcameraang(zo_tbase *base, int32_t x, int32_t y, int32_t z)
{
    if (!base)
        return;
    base->cameraangx = x, base->cameraangy = y, base->cameraangz = z;
}

// The value is only as fresh as its last writer: the camera functions here change position and
// angles without touching camerasector.
int32_t zo_base_getcamerasector(zo_tbase *base)
{
    return base ? base->camerasector : 0;
}

// Turns the step from the camera's own axes into world axes with the three current angles, then
// subtracts it. With all angles 0 the position simply loses (dx, dy, dz), so a positive dz lowers
// z. With a quarter turn on y alone, dz is added to x and dx is taken from z.
void zo_base_movecamera(zo_tbase *base, float dx, float dy, float dz)
{
    if (!base)
        return;
    const float sx = zo_eng3d_getfsin(base->cameraangx), cx = zo_eng3d_getfcos(base->cameraangx);
    const float sy = zo_eng3d_getfsin(base->cameraangy), cy = zo_eng3d_getfcos(base->cameraangy);
    const float sz = zo_eng3d_getfsin(base->cameraangz), cz = zo_eng3d_getfcos(base->cameraangz);
    base->cameraposx -=
        cy * cz * dx + (sx * sy * cz + cx * sz) * dy + (sx * sz - cx * sy * cz) * dz;
    base->cameraposy -=
        -cy * sz * dx + (cx * cz - sx * sy * sz) * dy + (sx * cz + cx * sy * sz) * dz;
    base->cameraposz -= sy * dx - sx * cy * dy + cx * cy * dz;
}

// Places the camera and derives the x and y angles from the line between the two points. The z
// angle cannot be derived from that line, so the caller supplies it. The computed angles are also
// handed back through ax and ay, either of which may be null.
void zo_base_setcameratarget(zo_tbase *base, float x, float y, float z, float tx, float ty,
                             float tz, int32_t *ax, int32_t *ay, int32_t az)
{
    if (!base)
        return;
    base->cameraposx = x, base->cameraposy = y, base->cameraposz = z;
    int32_t anglex = 0, angley = 0;
    zo_eng3d_vectortoangle(x, y, z, tx, ty, tz, &anglex, &angley);
    base->cameraangx = anglex, base->cameraangy = angley, base->cameraangz = az;
    if (ax)
        *ax = anglex;
    if (ay)
        *ay = angley;
}

// The three pointers work both ways: they bring in the followed point and take back the camera
// position. A target at the origin with zero angles, height 2 and distance 10 gives (0, 2, 10).
// The caller must reload the target before the next call; passing the same variables again would
// start from the camera and give (0, 4, 20).
void zo_base_setcamerafollow(zo_tbase *base, float *x, float *y, float *z, int32_t ax, int32_t ay,
                             int32_t az, float height, float distance)
{
    if (!base || !x || !y || !z)
        return;
    base->cameraangx = ax, base->cameraangy = ay, base->cameraangz = az;
    // The cosine of ax shortens the horizontal part while its sine raises y, so the offset without
    // height keeps the length of distance. With az at 0, zo_base_movecamera with dz equal to
    // distance undoes this offset, leaving only height.
    const float cx = zo_eng3d_getfcos(ax);
    base->cameraposx = *x - distance * zo_eng3d_getfsin(ay) * cx;
    base->cameraposy = *y + height + distance * zo_eng3d_getfsin(ax);
    base->cameraposz = *z + distance * zo_eng3d_getfcos(ay) * cx;
    *x = base->cameraposx, *y = base->cameraposy, *z = base->cameraposz;
}

// ---------------------------------------------------------------------------------
// Memory-card sequences

static void sequence(zo_tbase *base, void *data, int32_t which)
{
    if (!base || !data)
        return;
    if (!(base->flags & ZO_BASE_INSTALLED))
        zo_sys_assert(msg_notinstalled, zo_base_runsource, __LINE__);
    // A negative label means there is nothing to run. The pointer is pushed only when a run
    // follows directly, so no unused argument is left behind for the next script.
    if (base->baseclass && base->label[which] >= 0) {
        zo_vub_pushvoid(data);
        zo_base_runlabel(base->baseclass, base->label[which]);
    }
    // Loading and saving share this walk, base first and then actors by index, so scripts that use
    // the data serially meet it in the same order both times. The actor's address is taken afresh
    // on each turn, after the previous script has run.
    for (int32_t i = 0; i < base->nbactor; i++) {
        zo_tactor *a = &base->actor[i];
        if (!a->vubclass || a->label[which] < 0)
            continue;
        zo_vub_pushvoid(data);
        zo_base_runactorlabel(a, a->label[which]);
    }
}

void zo_base_loadsequence(zo_tbase *base, void *data)
{
    sequence(base, data, ZO_BASE_LABELMEMORYCARDLOAD);
}

void zo_base_savesequence(zo_tbase *base, void *data)
{
    sequence(base, data, ZO_BASE_LABELMEMORYCARDSAVE);
}

// ---------------------------------------------------------------------------------
// Tools

static void print(const std::string &text)
{
    zo_winbox_printconsol(text.c_str());
}

// A progress window over n steps that redraws only when the shown value changes.
struct progress {
    zo_twbwindow *window;
    const char *text;
    // Steps count up from 0, so -1 matches no computed value and the first step is drawn.
    int32_t shown = -1;
    progress(const char *t) : window(zo_winbox_installprogress(-1, -1)), text(t) {}
    void step(int32_t i, int32_t n)
    {
        // Multiplying before dividing keeps the fraction: step 150 of 300 gives 128. The product
        // must fit 32 bits, so i has to stay below 8388608. An empty list counts as complete,
        // which also avoids dividing by zero.
        const int32_t value = n > 0 ? i * progress_done / n : progress_done;
        if (value != shown)
            zo_winbox_progress(window, text, value, value);
        shown = value;
    }
    // Callers report step i before doing its work, so the loop alone never reaches 256; the full
    // bar is drawn here. Leaving the scope is what closes the window.
    ~progress()
    {
        zo_winbox_progress(window, text, progress_done, progress_done);
        zo_winbox_uninstallprogress(window);
    }
};

// A null or empty directory gives the bare picture name, so no path starts with a stray slash:
// "data" and "wall" give "data/wall".
static std::string picturepath(const char *directory, zo_tbitmap *picture)
{
    std::string path = directory ? directory : "";
    if (!path.empty())
        path += "/";
    return path + zo_bitmap_getname(picture);
}

// Reloads each picture from a file bearing its own name. World materials keep their picture record
// and receive new content, while base materials get the loaded record itself. A file that cannot
// be loaded is reported and the old picture stays.
void zo_base_importtexture(zo_tbase *base, const char *directory)
{
    if (!base)
        return;
    if (base->flags & ZO_BASE_INSTALLED)
        zo_sys_assert(msg_installed, zo_base_runsource, __LINE__);
    static const char world_text[] = "Importing world3d textures...";
    print("");
    print(world_text);
    {
        // The enclosing block ends this bar's life, so its window is gone before the second bar
        // opens one.
        progress bar(world_text);
        const int32_t n = zo_world3d_getnbmaterial3d(base->world);
        for (int32_t i = 0; i < n; i++) {
            bar.step(i, n);
            zo_tmaterial3d *m = zo_world3d_getindexedmaterial3d(base->world, i);
            if (!m || !m->bitmap)
                continue;
            const std::string path = picturepath(directory, m->bitmap);
            print("Importing texture: " + path);
            zo_tbitmap *loaded = zo_bitmap_loadall(path.c_str());
            if (!loaded) {
                print("Warning, file not found: " + path);
                continue;
            }
            // the material's record takes the loaded picture's blocks; its record goes
            zo_bitmap_merge(m->bitmap, loaded);
            zo_mem_deallocdebug(loaded, zo_base_runsource, __LINE__);
            zo_material3d_check(m);
        }
    }
    static const char base_text[] = "Importing base textures...";
    print("");
    print(base_text);
    progress bar(base_text);
    for (int32_t i = 0; i < base->nbbitmap; i++) {
        bar.step(i, base->nbbitmap);
        zo_tmaterial3d *m = base->bitmap[i];
        if (!m || !m->bitmap)
            continue;
        const std::string path = picturepath(directory, m->bitmap);
        zo_tbitmap *loaded = zo_bitmap_loadall(path.c_str());
        if (!loaded) {
            print("Warning, file not found: " + path);
            continue;
        }
        // The path had to be built before this point, as it uses the old picture's name. Clearing
        // the pointer keeps zo_material3d_setbitmap from meeting a freed picture in the material.
        // The loaded picture is not freed here, since the material goes on using it.
        zo_bitmap_free(m->bitmap);
        m->bitmap = nullptr;
        zo_material3d_setbitmap(m, loaded);
        print("Imported texture: " + path);
    }
}

// Works in place on the material's picture, resizing before reducing colors so that the palette is
// chosen for the final pixels. The material is checked last, once the picture has its final form.
static void reducepicture(zo_tmaterial3d *m, int32_t size, int32_t colors)
{
    zo_tbitmap *p = m->bitmap;
    print(zo_bitmap_getname(p));
    zo_bitmap_crunch(p, 0);
    // Only the width is compared, and the result is square: with size 128, a 256 by 64 picture
    // becomes 128 by 128.
    if (p->sizex > size)
        zo_bitmap_changesize(p, size, size);
    if (colors < 256) {
        // Dithering is off unless the option is set. It needs the colors as they were before the
        // reduction, hence the copy taken first and freed afterwards.
        if (zo_field_getnamedkeyint(zo_sys_getfield(), option_dithering, 0) != 0) {
            zo_tbitmap *reference = zo_bitmap_copy(p);
            zo_bitmap_limitcolor(p, colors);
            zo_bitmap_dither(p, reference);
            zo_bitmap_free(reference);
        } else {
            zo_bitmap_limitcolor(p, colors);
        }
    }
    zo_material3d_check(m);
}

void zo_base_optimizetexture(zo_tbase *base, int32_t size, int32_t colors)
{
    if (!base)
        return;
    if (base->flags & ZO_BASE_INSTALLED)
        zo_sys_assert(msg_installed, zo_base_runsource, __LINE__);
    static const char world_text[] = "Optimizing world3d textures...";
    print("");
    print(world_text);
    {
        progress bar(world_text);
        const int32_t n = zo_world3d_getnbmaterial3d(base->world);
        for (int32_t i = 0; i < n; i++) {
            bar.step(i, n);
            zo_tmaterial3d *m = zo_world3d_getindexedmaterial3d(base->world, i);
            if (m && m->bitmap)
                reducepicture(m, size, colors);
        }
    }
    static const char base_text[] = "Optimizing base textures...";
    print("");
    print(base_text);
    progress bar(base_text);
    for (int32_t i = 0; i < base->nbbitmap; i++) {
        bar.step(i, base->nbbitmap);
        zo_tmaterial3d *m = base->bitmap[i];
        if (m && m->bitmap)
            reducepicture(m, size, colors);
    }
}

void zo_base_optimizeanim(zo_tbase *base, int32_t minimum)
{
    if (!base)
        return;
    print("Optimizing model animation...");
    for (int32_t k = 0; k < base->nbmodel; k++) {
        zo_tmodel *model = &base->model[k];
        print(std::string("Optimizing model animation: ") + model->name);
        zo_winbox_showconsol(-1, -1);
        zo_tskin *skin = model->skin;
        bool optimized = false;
        for (int32_t i = 0; i < zo_skin_getnbanim(skin); i++) {
            const int32_t keys = zo_skin_getanimsize(skin, i);
            // Both limits apply: with minimum 10, an animation needs at least 11 keys, and with
            // minimum 0 it still needs 3.
            if (keys > 2 && keys > minimum) {
                zo_skin_optimizeanim(skin, i);
                optimized = true;
            } else {
                print("Warning, invalid animation optimization found: " + std::to_string(i));
            }
        }
        // Speeds belong to the scene, not to one animation, so they are halved once per model
        // however many animations were optimized: 8 becomes 4, not 2. A model with none optimized
        // keeps its speeds.
        if (!optimized)
            continue;
        // the optimised keys are half as many: the speeds follow
        for (int32_t level = 0; level < ZO_SKIN_NBLEVEL; level++)
            if (zo_tscn3d *scene = zo_skin_getscn3d(skin, level)) {
                scene->cameraspeed >>= 1;
                scene->quaternspeed >>= 1;
                scene->morphspeed >>= 1;
            }
    }
    print("Operation done");
    zo_winbox_consol(-1, -1);
}

// Rebuilds the world's geometry and then that of each skin level that has a scene. The result is
// the number of models, not of scenes rebuilt.
int32_t zo_base_generategeom(zo_tbase *base, int32_t mode)
{
    if (!base)
        return 0;
    zo_world3d_generategeom(base->world, mode);
    for (int32_t k = 0; k < base->nbmodel; k++) {
        zo_tmodel *model = &base->model[k];
        for (int32_t level = 0; level < ZO_SKIN_NBLEVEL; level++) {
            zo_tscn3d *scene = zo_skin_getscn3d(model->skin, level);
            if (!scene)
                continue;
            // The old geometry is detached as well as freed, so the check and the rebuild below
            // never see a dangling pointer.
            zo_geom_free(zo_scn3d_getgeom(scene));
            zo_scn3d_setgeom(scene, nullptr);
            const bool dynamic = zo_skin_getnbweld(model->skin, level) > 0 ||
                                 (model->flag & (ZO_MODEL_NOSTATICGEOM | ZO_MODEL_DYNAMICGEOM));
            // This replaces all earlier scene flags, so it must come before the addition below,
            // and both before zo_scn3d_checkgeom and zo_geom_new, which work on the scene. A level
            // with welds alone gets two flags, a model with ZO_MODEL_DYNAMICGEOM gets three, and
            // one with neither gets only ZO_SCN3D_SHAREDMATERIAL.
            scene->flags =
                dynamic ? ZO_SCN3D_SHAREDMATERIAL | ZO_SCN3D_NOSTATICGEOM : ZO_SCN3D_SHAREDMATERIAL;
            if (model->flag & ZO_MODEL_DYNAMICGEOM)
                scene->flags += ZO_SCN3D_NODYNAMICGEOM;
            zo_scn3d_checkgeom(scene);
            zo_scn3d_setgeom(scene, zo_geom_new(scene, mode));
        }
    }
    return base->nbmodel;
}
