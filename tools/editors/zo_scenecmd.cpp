// The base editor's scene commands: load, save and merge by the file's extension (the
// engine's scene and animation files, owy text scenes, OBJ), import and export of the
// text formats, close, and the scene preview under the free camera with its animation
// running.
#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_converter3d.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/media/zo_mouse.h"
#include "engine/startup/zo_orvandel.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_worldcmd.h"
#include "tools/editors/zo_worldcmd_intern.h"

// Commands ask for a path and let its extension choose the reader or writer, so formatof decides
// what happens to a file. The current file name lives in ptr_tbaseed->scn3dfile: load and save-as
// set it, import and close clear it when they drop a scene, and a plain save relies on it. Load
// and import free the scene they are given and return its replacement, so the caller must carry on
// with the returned pointer. The preview at the end runs its own loop and gives the engine back
// afterwards.
static const char scenecmd_patterns[] = "scn,anm,owy,obj";
static const char scenecmd_textpatterns[] = "owy,obj";

// The first four values must stay in the order of names[] in formatof, which casts its index to
// this type.
enum SceneFormat { FORMAT_SCN, FORMAT_ANM, FORMAT_OWY, FORMAT_OBJ, FORMAT_OTHER };

// The format of a file name by its extension, case ignored.
static SceneFormat formatof(const char *path)
{
    const char *dot = std::strrchr(path, '.');
    const char *slash = std::strrchr(path, '/');
    // A dot before the last slash belongs to a directory, so "v1.2/room" has no extension and is
    // FORMAT_OTHER.
    if (!dot || (slash && slash > dot))
        return FORMAT_OTHER;
    static const char *const names[] = {"scn", "anm", "owy", "obj"};
    for (int32_t i = 0; i < 4; i++)
        if (zo_str_cmpcase(dot + 1, names[i]) == 0)
            return (SceneFormat)i;
    return FORMAT_OTHER;
}

// Scene and animation files share one loader. An unknown extension gives null, the same answer as
// a reader that returns no scene.
static zo_tscn3d *readscene(const char *path)
{
    switch (formatof(path)) {
    case FORMAT_SCN:
    case FORMAT_ANM:
        return zo_scn3d_load(path);
    case FORMAT_OWY:
        return zo_converter3d_importowy(path);
    case FORMAT_OBJ:
        return zo_converter3d_importobj(path);
    default:
        return nullptr;
    }
}

// The scene writers answer through the file layer's error word.
static int32_t writescn(zo_tscn3d *scene, const char *path, bool animation)
{
    // Cleared first, so that an error left by an earlier file operation is not taken for a failure
    // of this write.
    zo_file_error = 0;
    if (animation)
        zo_scn3d_exportanim(scene, path);
    else
        zo_scn3d_save(scene, path);
    return zo_file_error != 0 ? -1 : 0;
}

// Writes with the writer of the name's extension; a name of another extension writes
// nothing and answers -1.
static int32_t writescene(zo_tscn3d *scene, const char *path)
{
    int32_t answer;
    switch (formatof(path)) {
    case FORMAT_SCN:
        answer = writescn(scene, path, false);
        break;
    case FORMAT_ANM:
        answer = writescn(scene, path, true);
        break;
    case FORMAT_OWY:
        answer = zo_converter3d_exportowy(scene, path);
        break;
    case FORMAT_OBJ:
        answer = zo_converter3d_exportobj(scene, path);
        break;
    default:
        return -1;
    }
    return worldcmd_report(answer, path);
}

static void freescene(zo_tscn3d *scene)
{
    if (!scene)
        return;
    // The editor lets go of the scene before it is freed; otherwise ptr_tbaseed->scn3d would point
    // at released memory.
    if (ptr_tbaseed->scn3d == scene)
        worldcmd_takescene(nullptr);
    zo_scn3d_free(scene);
}

zo_tscn3d *zo_baseed_loadscn3d(zo_tscn3d *scene)
{
    zo_tbaseed *e = ptr_tbaseed;
    char path[ZO_BASEED_TEXTSIZE];
    if (!worldcmd_ask("Load scn3d", scenecmd_patterns, path))
        return scene; // a cancelled load keeps the scene it was given
    // The old scene is freed before the new file is read, so if the read fails the caller gets
    // null and the old scene is gone.
    if (scene) {
        freescene(scene);
        e->scn3dfile[0] = 0;
    }
    zo_tscn3d *loaded = readscene(path);
    worldcmd_setname(e->scn3dfile, path);
    return loaded;
}

int32_t zo_baseed_savescn3d(zo_tscn3d *scene)
{
    if (!scene)
        return 0;
    const char *name = ptr_tbaseed->scn3dfile;
    // Overwrites in place when the remembered file exists and is not empty, after a backup.
    // Otherwise the user is asked for a name.
    if (name[0] && zo_file_getsize(name) > 0) {
        zo_file_backup(name);
        return writescene(scene, name);
    }
    return zo_baseed_saveasscn3d(scene);
}

int32_t zo_baseed_saveasscn3d(zo_tscn3d *scene)
{
    if (!scene)
        return 0;
    char path[ZO_BASEED_TEXTSIZE];
    if (!worldcmd_ask("Save scn3d", scenecmd_patterns, path))
        return -1;
    // The name is remembered before the write, so it stays the current one even if the write
    // fails.
    worldcmd_setname(ptr_tbaseed->scn3dfile, path);
    return writescene(scene, path);
}

int32_t zo_baseed_mergescn3d(zo_tscn3d *scene)
{
    char path[ZO_BASEED_TEXTSIZE];
    if (!worldcmd_ask("Select scene", scenecmd_patterns, path))
        return 0;
    const SceneFormat format = formatof(path);
    // Whatever is not owy or obj goes to the engine's own loader, including extensions that
    // readscene would refuse.
    zo_tscn3d *other = format == FORMAT_OWY   ? zo_converter3d_importowy(path)
                       : format == FORMAT_OBJ ? zo_converter3d_importobj(path)
                                              : zo_scn3d_load(path);
    if (other && scene) {
        // An animation file replaces the scene's animation, inserted from frame 0, while other
        // formats are merged in as scenes.
        if (format == FORMAT_ANM) {
            zo_scn3d_freeanim(scene);
            zo_scn3d_insertanim(scene, 0, other);
        } else {
            zo_scn3d_mergescn3d(scene, other);
        }
    }
    // The loaded scene is a temporary owned here and is freed whether or not there was a scene to
    // merge it into.
    if (other)
        zo_scn3d_free(other);
    if (scene)
        zo_scn3d_check(scene);
    return 0;
}

zo_tscn3d *zo_baseed_importscn3d(zo_tscn3d *scene)
{
    zo_tbaseed *e = ptr_tbaseed;
    char path[ZO_BASEED_TEXTSIZE];
    if (!worldcmd_ask("Import 3d scene file", scenecmd_textpatterns, path))
        return scene; // a cancelled import keeps the scene it was given
    if (scene) {
        freescene(scene);
        // No name is remembered for the imported file, so the next save after replacing a scene
        // asks for one and does not write over the old file.
        e->scn3dfile[0] = 0;
    }
    return formatof(path) == FORMAT_OBJ ? zo_converter3d_importobj(path)
                                        : zo_converter3d_importowy(path);
}

int32_t zo_baseed_exportscn3d(zo_tscn3d *scene)
{
    if (!scene)
        return 0;
    char path[ZO_BASEED_TEXTSIZE];
    if (!worldcmd_ask("Export 3d scene file", scenecmd_textpatterns, path))
        return -1;
    // Names that do not end in obj are written as owy. Unlike save-as, an export leaves the
    // current file name alone.
    const int32_t answer = formatof(path) == FORMAT_OBJ ? zo_converter3d_exportobj(scene, path)
                                                        : zo_converter3d_exportowy(scene, path);
    return worldcmd_report(answer, path);
}

void zo_baseed_closescn3d(zo_tscn3d *scene)
{
    if (!scene)
        return;
    freescene(scene);
    ptr_tbaseed->scn3dfile[0] = 0;
}

// ---------------------------------------------------------------------------
// Scene preview

void zo_baseed_testscn3d(zo_tscn3d *scene)
{
    if (!scene)
        return;
    zo_tbaseed *e = ptr_tbaseed;
    zo_orvandel_installeng3d(ZO_WORLDCMD_HARDWARE);
    zo_scn3d_install(scene);
    zo_driver_settimer();
    zo_tworldcmdcamera c = {};
    while (!zo_mouse_isinputclosed()) {
        zo_tworldcmdinput in;
        zo_worldcmd_readinput(&in);
        zo_worldcmd_freecamera(&c, &in, -1);
        if (c.collision) {
            float *p = e->camerapos;
            // The result starts as the current position and is copied back on a hit alone, so a
            // miss leaves the camera where the flight put it.
            float rx = p[0], ry = p[1], rz = p[2], nx, ny, nz;
            int32_t object = -1, face = -1;
            if (zo_scn3d_testcol3dspheresrc(scene, ZO_WORLDCMD_MASK, p[0], p[1], p[2],
                                            (float)ZO_WORLDCMD_RADIUS, &rx, &ry, &rz, &object,
                                            &face, &nx, &ny, &nz))
                p[0] = rx, p[1] = ry, p[2] = rz;
        }
        zo_scn3d_setcamera(scene, e->cameraang[0], e->cameraang[1], e->cameraang[2],
                           e->camerapos[0], e->camerapos[1], e->camerapos[2]);
        // The animation advances by the frame's elapsed time, so its pace does not depend on the
        // frame rate.
        zo_scn3d_addcount(scene, (uint32_t)in.t);
        zo_eng3d_clearscreen();
        zo_eng3d_begin3d();
        zo_scn3d_display(scene);
        zo_eng3d_end3d();
        zo_eng3d_flush();
        if (in.key == ZO_BASEED_ESCAPE)
            break;
    }
    zo_driver_resettimer();
    zo_scn3d_uninstall(scene);
    zo_eng3d_uninstall();
}

void zo_worldcmd_scriptsavescn3d(zo_tscn3d *scene)
{
    // The answer is dropped because this form returns nothing; the same holds for the two
    // functions that follow.
    zo_baseed_savescn3d(scene);
}

void zo_worldcmd_scriptsaveasscn3d(zo_tscn3d *scene)
{
    zo_baseed_saveasscn3d(scene);
}

void zo_worldcmd_scriptexportscn3d(zo_tscn3d *scene)
{
    zo_baseed_exportscn3d(scene);
}
