// The scene tools menu and the commands on a scene as a whole.
#include "tools/editors/zo_scn3dtools.h"

#include <cstring>

#include "engine/3d/scene/zo_geom.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_worldcmd.h"

namespace
{

// A table pairs each menu text with its command, and both the list dialog and a lookup by text run
// commands through it. The commands mostly follow one pattern: leave on a null scene, ask for
// values, call the engine, then have zo_scn3d_check go over the changed scene. Commands that alter
// the faces or vertices also rebuild the normals before that check. Dialog answers are often not
// tested, so a cancelled dialog goes on with whatever values it left.
enum { CENTRED = -1 };

// Passes the scene straight on with no null test of its own; the menu has already turned a null
// scene away.
void optimizeanim(zo_tscn3d *scene)
{
    zo_scn3d_optimizeanim(scene);
}

// The text is both what the list shows and the key that finds the command, so two entries must not
// differ by case alone: the first would be run for both.
struct MenuEntry {
    const char *text;
    void (*run)(zo_tscn3d *scene);
};

// In menu order.
const MenuEntry menu[ZO_SCN3DTOOLS_NBENTRY] = {
    {"Set name", zo_baseed_scn3dsetname},
    {"Insert camera", zo_baseed_scn3dinsertcamera},
    {"Delete camera", zo_baseed_scn3ddeletecamera},
    {"Record camera", zo_baseed_scn3drecordcamera},
    {"Kill frame", zo_baseed_scn3dkillframe},
    {"Optimize anim", optimizeanim},
    {"Scale", zo_baseed_scn3dscale},
    {"Weld", zo_baseed_scn3dweld},
    {"Optimize", zo_baseed_scn3doptimizeface},
    {"Insert octree", zo_baseed_scn3dinsertoctree},
    {"Delete octree", zo_baseed_scn3ddeleteoctree},
    {"Add ambient", zo_baseed_scn3daddambient},
    {"Mul ambient", zo_baseed_scn3dmulambient},
    {"Add omni", zo_baseed_scn3daddomni},
    {"Smooth light", zo_baseed_scn3dsmoothlight},
    {"Clear light", zo_baseed_scn3dclearlight},
    {"Trianglify", zo_baseed_scn3dtrianglify},
    {"Ngonify", zo_baseed_scn3dngonify},
    {"Generate geom", zo_baseed_scn3dgenerategeom},
    {"Render", zo_baseed_scn3drender},
    {"Print status", zo_baseed_scn3dprintstatus},
    {"Obj3d select current", zo_baseed_scn3dobj3dselectcurrent},
    {"Obj3d select", zo_baseed_scn3dobj3dselect},
    {"Obj3d unselect", zo_baseed_scn3dobj3dunselect},
    {"Obj3d select hierarchy", zo_baseed_scn3dobj3dselecthierarchy},
    {"Obj3d unselect hierarchy", zo_baseed_scn3dobj3dunselecthierarchy},
    {"Obj3d select all", zo_baseed_scn3dobj3dselectall},
    {"Obj3d select none", zo_baseed_scn3dobj3dselectnone},
    {"Obj3d select invert", zo_baseed_scn3dobj3dselectinvert},
    {"Obj3d select visible", zo_baseed_scn3dobj3dselectvisible},
    {"Obj3d select hided", zo_baseed_scn3dobj3dselecthided},
    {"Obj3d link", zo_baseed_scn3dobj3dlink},
    {"Obj3d delete", zo_baseed_scn3dobj3ddelete},
    {"Obj3d set shader", zo_baseed_scn3dobj3dsetshader},
    {"Obj3d hide", zo_baseed_scn3dobj3dhide},
    {"Obj3d unhide", zo_baseed_scn3dobj3dunhide},
    {"Obj3d facemap", zo_baseed_scn3dobj3dfacemap},
    {"Obj3d cubemap", zo_baseed_scn3dobj3dcubemap},
    {"Obj3d spheremap", zo_baseed_scn3dobj3dspheremap},
    {"Obj3d set collision id", zo_baseed_scn3dobj3dsetcollisionid},
    {"Obj3d create box", zo_baseed_scn3dobj3dcreatebox},
    {"Obj3d create sphere", zo_baseed_scn3dobj3dcreatesphere},
    {"Texture property", zo_baseed_scn3dtextureproperty},
    {"Texture insert", zo_baseed_scn3dtextureinsert},
    {"Texture delete", zo_baseed_scn3dtexturedelete},
    {"Texture replace", zo_baseed_scn3dtexturereplace},
};

// The colour dialog over four values starting at start; the values as it leaves them.
void askcolor(int32_t start, int32_t *a, int32_t *r, int32_t *g, int32_t *b)
{
    *a = *r = *g = *b = start;
    // The dialog's answer is not used, so after a cancel the caller works with the values as they
    // stand.
    zo_winbox_selectcolor(a, r, g, b);
}

} // namespace

const char *zo_baseed_scn3dtoolsentry(int32_t n)
{
    // Out of range gives null, so a caller can count up from 0 until the entries end.
    return n >= 0 && n < ZO_SCN3DTOOLS_NBENTRY ? menu[n].text : nullptr;
}

// Answers 1 when a command of that name was run and 0 when none matched; it says nothing about
// whether the command succeeded. The scene is passed on unchecked.
int32_t zo_baseed_scn3dtoolsrun(zo_tscn3d *scene, const char *text)
{
    if (!text)
        return 0;
    for (const MenuEntry &e : menu)
        if (zo_str_cmpcase(text, e.text) == 0) {
            e.run(scene);
            return 1;
        }
    return 0;
}

void zo_baseed_launchscn3dtools(zo_tscn3d *scene)
{
    if (!scene)
        return;
    // All rows are added with the value 0, so the choice is recognised by its text.
    for (const MenuEntry &e : menu)
        zo_winbox_addselect(0, e.text, 0);
    int32_t value = 0;
    char text[512] = "";
    if (zo_winbox_listselect(&value, text, CENTRED, CENTRED, 0) < 0)
        return;
    zo_baseed_scn3dtoolsrun(scene, text);
}

void zo_baseed_scn3dsetname(zo_tscn3d *scene)
{
    if (!scene)
        return;
    char text[512];
    // The dialog edits a local copy, which is then set as the name in either case. The current
    // name has to fit in 512 characters with its final zero.
    zo_str_copy(text, zo_scn3d_getname(scene));
    zo_winbox_stringmodify("Scn3d name", text, CENTRED, CENTRED);
    zo_scn3d_setname(scene, text);
}

void zo_baseed_scn3dinsertcamera(zo_tscn3d *scene)
{
    if (!scene)
        return;
    char path[512] = "";
    zo_winbox_fileselect("Select scene", "scn", path, CENTRED, CENTRED);
    // The path starts empty and the dialog's answer is ignored, so a path that is still empty
    // means nothing was chosen.
    if (!path[0])
        return;
    if (zo_tscn3d *source = zo_scn3d_load(path)) {
        zo_scn3d_check(source);
        // Inserting at the current key count appends the other scene's camera after the existing
        // keys. The source is a temporary, freed right after.
        zo_scn3d_insertcameraanim(scene, zo_scn3d_getnbcameraanim(scene), source);
        zo_scn3d_free(source);
    }
    zo_scn3d_check(scene);
}

void zo_baseed_scn3ddeletecamera(zo_tscn3d *scene)
{
    if (scene)
        zo_scn3d_freecameraanim(scene);
}

void zo_baseed_scn3dkillframe(zo_tscn3d *scene)
{
    if (!scene)
        return;
    const int32_t last = (int32_t)zo_scn3d_getnbmaxanim(scene) - 1;
    int32_t first = 0, end = last;
    zo_winbox_modify("First frame", &first, 0, last, CENTRED, CENTRED);
    zo_winbox_modify("Last frame", &end, 0, last, CENTRED, CENTRED);
    // Both ends are included, hence the + 1: frames 10 to 19 delete 10 frames.
    zo_scn3d_deleteanim(scene, first, end - first + 1);
}

void zo_baseed_scn3dscale(zo_tscn3d *scene)
{
    if (!scene)
        return;
    int32_t percent = 100;
    zo_winbox_modify("Scale factor", &percent, 0, 400, CENTRED, CENTRED);
    // 150 scales by 1.5, and 100 would change nothing, so the call is skipped.
    if (percent != 100)
        zo_scn3d_scale(scene, (float)percent / 100.0f);
}

void zo_baseed_scn3dweld(zo_tscn3d *scene)
{
    if (!scene)
        return;
    zo_scn3d_weld(scene);
    // Welding changes which vertices the faces share, so the normals computed before it no longer
    // fit.
    zo_scn3d_rebuildnormal(scene);
    zo_scn3d_check(scene);
}

void zo_baseed_scn3doptimizeface(zo_tscn3d *scene)
{
    if (!scene)
        return;
    int32_t level = 1000;
    // The upper limit is the largest int32_t, so in practice the face count is not limited here.
    zo_winbox_modify("Number of faces", &level, 1, 2147483647, CENTRED, CENTRED);
    zo_scn3d_optimizeface(scene, level);
}

void zo_baseed_scn3dinsertoctree(zo_tscn3d *scene)
{
    if (scene)
        zo_scn3d_insertoctree(scene);
}

void zo_baseed_scn3ddeleteoctree(zo_tscn3d *scene)
{
    if (scene)
        zo_scn3d_deleteoctree(scene);
}

void zo_baseed_scn3daddambient(zo_tscn3d *scene)
{
    if (!scene)
        return;
    int32_t a, r, g, b;
    askcolor(256, &a, &r, &g, &b);
    // The dialog also returns a, but the light has just the three colour channels.
    zo_scn3d_addambient(scene, r, g, b);
    zo_scn3d_check(scene);
}

void zo_baseed_scn3dmulambient(zo_tscn3d *scene)
{
    if (!scene)
        return;
    int32_t a, r, g, b;
    askcolor(256, &a, &r, &g, &b);
    // Channels become factors, with 255 as 1.0 and 51 as 0.2.
    zo_scn3d_mulambient(scene, (float)r / 255.0f, (float)g / 255.0f, (float)b / 255.0f);
    zo_scn3d_check(scene);
}

void zo_baseed_scn3daddomni(zo_tscn3d *scene)
{
    if (!scene)
        return;
    int32_t range = 4096;
    zo_winbox_modify("Light range", &range, 1, 655350, CENTRED, CENTRED);
    int32_t a, r, g, b;
    askcolor(255, &a, &r, &g, &b);
    // The light is computed for one fixed pose, so the camera, rotation and morph counts all go
    // back to 0 first.
    zo_scn3d_setcameracount(scene, 0);
    zo_scn3d_setquaterncount(scene, 0);
    zo_scn3d_setmorphcount(scene, 0);
    float x = 0, y = 0, z = 0;
    // The light goes where the scene's camera stands. This has to be read before the next call
    // moves the camera to the origin with zero angles, which is the view the scene is transformed
    // under. The old camera is not put back here.
    zo_scn3d_getcamera(scene, &x, &y, &z);
    zo_scn3d_setcamera(scene, 0, 0, 0, 0.0f, 0.0f, 0.0f);
    zo_scn3d_transform3d(scene);
    zo_tfield *options = zo_sys_getfield();
    const char *raytracing = "importer_lightraytracing";
    // A missing option gives -1 and so turns ray tracing on. It takes an option that is present
    // and reads as 0 to choose the plain light.
    const int32_t raytrace = zo_field_getkeyindex(options, raytracing) < 0
                                 ? -1
                                 : zo_field_getnamedkeyint(options, raytracing, 0);
    if (raytrace != 0) {
        zo_scn3d_addomniraytrace(scene, r, g, b, x, y, z, (float)range);
        // Smoothing follows the ray traced light alone; the plain one is left as computed.
        zo_scn3d_smoothlight(scene);
    } else {
        zo_scn3d_addomni(scene, r, g, b, x, y, z, (float)range);
    }
    zo_scn3d_check(scene);
}

void zo_baseed_scn3dsmoothlight(zo_tscn3d *scene)
{
    if (!scene)
        return;
    zo_scn3d_smoothlight(scene);
    zo_scn3d_check(scene);
}

void zo_baseed_scn3dclearlight(zo_tscn3d *scene)
{
    if (scene)
        zo_scn3d_clearlight(scene);
}

void zo_baseed_scn3dtrianglify(zo_tscn3d *scene)
{
    if (!scene)
        return;
    zo_scn3d_trianglify(scene);
    // The faces have just been split, so their normals are computed again before the check.
    zo_scn3d_rebuildnormal(scene);
    zo_scn3d_check(scene);
}

void zo_baseed_scn3dngonify(zo_tscn3d *scene)
{
    if (!scene)
        return;
    zo_scn3d_ngonify(scene, 2);
    zo_scn3d_rebuildnormal(scene);
    zo_scn3d_check(scene);
}

void zo_baseed_scn3dgenerategeom(zo_tscn3d *scene)
{
    if (!scene)
        return;
    static const char *const kinds[] = {"None", "Triangle list", "Triangle fan", "Triangle strip",
                                        "Triangle fan and strip"};
    // Here each row carries its index as value, and the answer is used as that index, so the order
    // of kinds[] fixes the number given to zo_geom_new.
    for (int32_t i = 0; i < 5; i++)
        zo_winbox_addselect(i, kinds[i], 0);
    int32_t value = 0;
    char text[512] = "";
    const int32_t chosen = zo_winbox_listselect(&value, text, CENTRED, CENTRED, 0);
    if (chosen < 0 || chosen > 4)
        return;
    zo_geom_free(zo_scn3d_getgeom(scene));
    // The pointer is cleared as soon as the old geometry is freed, so that the check that follows
    // does not meet released memory. The new geometry is then built from the checked scene;
    // choosing "None" takes the same path with 0.
    zo_scn3d_setgeom(scene, nullptr);
    zo_scn3d_checkgeom(scene);
    zo_scn3d_setgeom(scene, zo_geom_new(scene, chosen));
}
