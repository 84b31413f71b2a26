// Scenes: creation and freeing, installation against the render back end with the
// geometry marks of the objects and the texture frame cycles, the accessors, the camera
// and the console report.
#include "engine/3d/scene/zo_scn3d.h"

#include <cstdio>
#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_geom.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d_intern.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winboxdialog.h"

// Manages the life of a scene and decides which kind of geometry each object may use. Installation
// resets the light, marks the objects by their faces and render features, loads geometry through
// the driver, then withdraws the marks of any kind that has no loaded geometry. Materials are
// loaded and texture frames linked last. Uninstallation hands the driver's resources back and
// belongs before zo_scn3d_free, which makes no driver call of its own. The accessors accept a null
// scene, and the camera, quatern and morph counts all derive from one shared counter.
static const char scn3d_source[] = "zo_scn3d";

// GEOMFLAGS joins the three marks that zo_scn3d_checkgeom hands out, so that installation can
// clear them in one step.
enum {
    GEOMFLAGS = ZO_OBJ3D_STATICGEOM | ZO_OBJ3D_DYNAMICGEOM | ZO_OBJ3D_FASTGEOM,
    ANIMTYPE_TEXTURE = 4, // material animation type of a texture frame cycle
};

// ---------------------------------------------------------------------------
// Record

zo_tscn3d *zo_scn3d_new()
{
    return (zo_tscn3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tscn3d), scn3d_source, __LINE__);
}

// Frees what the object holds but not the record itself, which lies inside the scene's obj3d array
// and goes with it. The parent and callback pair is released last, once the object's own data is
// gone.
void scn3d_freeobject(zo_tobj3d *o)
{
    zo_obj3d_dropoctree(o);
    zo_field_free(o->field);
    o->field = nullptr;
    zo_array_freedebug(&o->nbchild, (void **)&o->child, scn3d_source, __LINE__);
    zo_array_freedebug(&o->nbquatern, (void **)&o->quatern, scn3d_source, __LINE__);
    zo_array_freedebug(&o->nbmorphpoint, (void **)&o->morphpoint, scn3d_source, __LINE__);
    zo_array_freedebug(&o->nbmorphnorm, (void **)&o->morphnorm, scn3d_source, __LINE__);
    zo_array_freedebug(&o->nbfacepoint, (void **)&o->facepoint, scn3d_source, __LINE__);
    zo_array_freedebug(&o->nbface, (void **)&o->face, scn3d_source, __LINE__);
    // These three buffers have no element count of their own, so they are tested, freed and set to
    // null by hand instead of through zo_array_freedebug.
    float **buffers[] = {&o->normdst, &o->pointdst, &o->pointproj};
    for (float **b : buffers) {
        if (*b)
            zo_mem_deallocdebug(*b, scn3d_source, __LINE__);
        *b = nullptr;
    }
    zo_array_freedebug(&o->nbnorm, (void **)&o->norm, scn3d_source, __LINE__);
    zo_array_freedebug(&o->nbpoint, (void **)&o->point, scn3d_source, __LINE__);
    scn3d_releasepair(o->parent, o->callback);
}

// Works from the contents outwards: bitmaps, pairs and object data are reached through the
// material and obj3d arrays, so each loop must run before its array is freed, and the scene record
// goes last. The pointer is dead for the caller afterwards. A null scene is ignored.
void zo_scn3d_free(zo_tscn3d *scene)
{
    if (!scene)
        return;
    zo_array_freedebug(&scene->nbroot, (void **)&scene->root, scn3d_source, __LINE__);
    for (int32_t k = 0; k < scene->nbmaterial; k++) {
        zo_tmaterial3d *m = &scene->material[k];
        scn3d_releasepair(m->parent, m->callback);
        zo_bitmap_free(m->bitmap);
        m->bitmap = nullptr;
    }
    zo_array_freedebug(&scene->nbmaterial, (void **)&scene->material, scn3d_source, __LINE__);
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        scn3d_freeobject(&scene->obj3d[k]);
    zo_array_freedebug(&scene->nbobj3d, (void **)&scene->obj3d, scn3d_source, __LINE__);
    zo_array_freedebug(&scene->nbcamerakey, (void **)&scene->camerakey, scn3d_source, __LINE__);
    zo_field_free(scene->field);
    scene->field = nullptr;
    zo_geom_free(scene->geom);
    scene->geom = nullptr;
    scn3d_releasepair(scene->parent, scene->callback);
    zo_mem_deallocdebug(scene, scn3d_source, __LINE__);
}

void *zo_scn3d_getparentclass(zo_tscn3d *scene)
{
    return scene ? scene->parent : nullptr;
}

// The pair is only stored here; zo_scn3d_free passes it to scn3d_releasepair.
void zo_scn3d_setparentclass(zo_tscn3d *scene, void *parent, zo_tscn3dcallback callback)
{
    if (!scene)
        return;
    scene->parent = parent;
    scene->callback = callback;
}

// ---------------------------------------------------------------------------
// Installation

// The material a face channel names; an index outside the array names none.
static zo_tmaterial3d *facematerial(zo_tscn3d *scene, const zo_tobj3dface *f, int32_t channel)
{
    int32_t m = f->material[channel];
    return m >= 0 && m < scene->nbmaterial ? &scene->material[m] : nullptr;
}

// Tells whether a face of the object uses a texture-cycle material that has a next frame. The
// first hit ends the search, at most four channels of a face are read, and a channel without a
// valid material is passed over.
static bool animatedtexture(zo_tscn3d *scene, const zo_tobj3d *o)
{
    for (int32_t i = 0; i < o->nbface; i++) {
        const zo_tobj3dface &f = o->face[i];
        for (int32_t c = 0; c < f.nbchannel && c < 4; c++) {
            zo_tmaterial3d *m = facematerial(scene, &f, c);
            if (m && m->animtype == ANIMTYPE_TEXTURE && m->nextframe != -1)
                return true;
        }
    }
    return false;
}

// Links each type-4 material to the materials whose pictures carry its picture's name
// followed by 0, 1, 2, ... and closes the cycle back to it.
static void buildframecycles(zo_tscn3d *scene)
{
    char wanted[512];
    for (int32_t k = 0; k < scene->nbmaterial; k++) {
        // A material that already has a next frame belongs to a cycle built earlier in this loop
        // and is skipped. This relies on the caller having set every nextframe to -1 first.
        zo_tmaterial3d *m = &scene->material[k];
        if (m->nextframe != -1 || m->animtype != ANIMTYPE_TEXTURE)
            continue;
        // prev is the tail of the chain. With pictures "water", "water0" and "water1" at indexes
        // 3, 5 and 6, the links become 3 to 5, 5 to 6 and finally 6 back to 3.
        int32_t prev = k;
        // The first missing number ends the chain: with "water0" and "water2" but no "water1",
        // "water2" is never reached.
        for (int32_t n = 0; n < 0x7FFFFFFF; n++) {
            zo_str_copy(wanted, zo_bitmap_getname(m->bitmap));
            zo_str_appenddec(wanted, n);
            int32_t match = -1;
            // If several materials carry the wanted name, the one with the lowest index is taken.
            for (int32_t j = 0; j < scene->nbmaterial && match < 0; j++)
                if (zo_str_cmpcase(zo_bitmap_getname(scene->material[j].bitmap), wanted) == 0)
                    match = j;
            if (match < 0)
                break;
            scene->material[prev].nextframe = match;
            prev = match;
        }
        // When no numbered picture was found, prev is still k and nextframe stays -1, so a lone
        // picture is not linked to itself.
        if (prev != k)
            scene->material[prev].nextframe = k;
    }
}

// Releases the back-end handles a previous installation left, so that installing an
// installed scene does not leak them.
static void releasehandles(zo_tscn3d *scene)
{
    if (scene->staticgeom)
        zo_driver_render3dunloadstaticgeom(scene->staticgeom);
    if (scene->dynamicgeom)
        zo_driver_render3dunloaddynamicgeom(scene->dynamicgeom);
    // Installation tests these pointers after its optional loads, so they must be null here for a
    // skipped load to count as no geometry.
    scene->staticgeom = nullptr;
    scene->dynamicgeom = nullptr;
}

// Takes the bits of mask away from all objects of the scene, used when the driver holds no
// geometry of that kind.
static void clearobjectflags(zo_tscn3d *scene, uint32_t mask)
{
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        scene->obj3d[k].flags &= ~mask;
}

// Can be called again on an installed scene. The order matters: marks are set before the driver is
// given the scene, old handles are released before new ones overwrite them, and marks are
// withdrawn only once the result of each load is known.
void zo_scn3d_install(zo_tscn3d *scene)
{
    if (!scene)
        return;
    // Full environment light becomes a factor of 256 in zo_scn3d_resetlightuv, and a baked value
    // times 256 shifted right by 8 is the baked value again.
    scene->envred = scene->envgreen = scene->envblue = 255.0f;
    // zo_scn3d_resetlightuv skips objects without this flag, so setting it on all of them makes
    // the call below restore every object's colours.
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        scene->obj3d[k].flags |= ZO_OBJ3D_DYNAMICLIGHTSET;
    zo_scn3d_resetlightuv(scene);
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        zo_tobj3d *o = &scene->obj3d[k];
        o->scene = scene;
        o->flags &= ~(uint32_t)(GEOMFLAGS | ZO_OBJ3D_ANIMTEXTURE);
        if (animatedtexture(scene, o))
            o->flags |= ZO_OBJ3D_ANIMTEXTURE;
        for (int32_t n = 0; n < o->octree.nbnode; n++)
            o->octree.node[n].flags &= ~(uint32_t)ZO_OCTREENODE_SKIP;
    }
    // Sets the geometry marks afresh from the faces; the steps below can only take them away.
    zo_scn3d_checkgeom(scene);

    releasehandles(scene);
    uint32_t engine = zo_eng3d_getflag();
    bool nowire = !(engine & ZO_ENG3D_WIREFRAME);
    // Static geometry needs the engine feature, no wireframe and no veto by the scene's own flag.
    if ((engine & ZO_ENG3D_STATICGEOM) && nowire && !(scene->flags & ZO_SCN3D_NOSTATICGEOM))
        scene->staticgeom = zo_driver_render3dloadstaticgeom(scene);
    // Covers both a load that was not wanted and one that returned null. No object may keep a mark
    // for geometry the driver does not hold.
    if (!scene->staticgeom)
        clearobjectflags(scene, ZO_OBJ3D_STATICGEOM);
    if ((engine & ZO_ENG3D_DYNAMICGEOM) && nowire && !(scene->flags & ZO_SCN3D_NODYNAMICGEOM))
        scene->dynamicgeom = zo_driver_render3dloaddynamicgeom(scene);
    if (!scene->dynamicgeom)
        clearobjectflags(scene, ZO_OBJ3D_DYNAMICGEOM);
    // Fast geometry has no handle of its own; its marks depend on the engine's layered feature
    // alone.
    if (!(engine & ZO_ENG3D_LAYERED))
        clearobjectflags(scene, ZO_OBJ3D_FASTGEOM);

    // With shared materials the driver load is left out, and zo_scn3d_uninstall leaves out the
    // unload to match. The indexes and frame links below are still set.
    if (!(scene->flags & ZO_SCN3D_SHAREDMATERIAL))
        zo_material3d_render3dloadmaterial(scene->nbmaterial, scene->material);
    // All nextframe values must be -1 before buildframecycles runs, since it takes any other value
    // as already linked.
    for (int32_t k = 0; k < scene->nbmaterial; k++) {
        scene->material[k].handle3dindex = k;
        scene->material[k].nextframe = -1;
    }
    buildframecycles(scene);
}

// Undoes the driver side of the installation but keeps the scene's own data, so the scene can be
// installed again.
void zo_scn3d_uninstall(zo_tscn3d *scene)
{
    if (!scene)
        return;
    if (!(scene->flags & ZO_SCN3D_SHAREDMATERIAL))
        zo_material3d_render3dunloadmaterial(scene->nbmaterial, scene->material);
    uint32_t engine = zo_eng3d_getflag();
    // Wireframe is not tested here, unlike at installation, so geometry loaded before a switch to
    // wireframe is still released. Handle and marks go together, so that no object points to
    // geometry that is gone.
    if ((engine & ZO_ENG3D_STATICGEOM) && !(scene->flags & ZO_SCN3D_NOSTATICGEOM)) {
        if (scene->staticgeom)
            zo_driver_render3dunloadstaticgeom(scene->staticgeom);
        scene->staticgeom = nullptr;
        clearobjectflags(scene, ZO_OBJ3D_STATICGEOM);
    }
    if ((engine & ZO_ENG3D_DYNAMICGEOM) && !(scene->flags & ZO_SCN3D_NODYNAMICGEOM)) {
        if (scene->dynamicgeom)
            zo_driver_render3dunloaddynamicgeom(scene->dynamicgeom);
        scene->dynamicgeom = nullptr;
        clearobjectflags(scene, ZO_OBJ3D_DYNAMICGEOM);
    }
    if (engine & ZO_ENG3D_LAYERED)
        clearobjectflags(scene, ZO_OBJ3D_FASTGEOM);
}

// Tells whether a face allows static or dynamic geometry. One double-sided or translucent face,
// one render mode outside the range from ZO_RENDER_FLAT to ZO_RENDER_GOURMAPALPHA or one animated
// material rules it out. A channel whose material index is out of range does not.
static bool eligibleface(zo_tscn3d *scene, const zo_tobj3dface &f)
{
    if (f.flags & (ZO_OBJ3DFACE_DOUBLESIDED | ZO_OBJ3DFACE_TRANSLUCENT))
        return false;
    for (int32_t c = 0; c < f.nbchannel && c < 4; c++) {
        if (f.rendermode[c] < ZO_RENDER_FLAT || f.rendermode[c] > ZO_RENDER_GOURMAPALPHA)
            return false;
        zo_tmaterial3d *m = facematerial(scene, &f, c);
        if (m && zo_material3d_isanimationenabled(m))
            return false;
    }
    return true;
}

// Differs from eligibleface in several ways: double-sided faces pass, more than one channel fails,
// and the render mode has an upper limit only. Channel 0 is read even when nbchannel is 0.
static bool fastface(zo_tscn3d *scene, const zo_tobj3dface &f)
{
    if ((f.flags & ZO_OBJ3DFACE_TRANSLUCENT) || f.nbchannel > 1 ||
        f.rendermode[0] > ZO_RENDER_GOURMAPALPHA)
        return false;
    zo_tmaterial3d *m = facematerial(scene, &f, 0);
    return !(m && zo_material3d_isanimationenabled(m));
}

// Gives each object at most one of the static and dynamic marks, with static preferred, and
// decides the fast mark separately. An object without faces passes both face tests, because the
// loops find nothing to reject.
void zo_scn3d_checkgeom(zo_tscn3d *scene)
{
    if (!scene)
        return;
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        zo_tobj3d *o = &scene->obj3d[k];
        // The old marks go first, because the dynamic choice below asks whether the object is
        // static and must not see an answer from an earlier call.
        zo_obj3d_unsetstaticgeom(o);
        zo_obj3d_unsetdynamicgeom(o);
        zo_obj3d_unsetfastgeom(o);

        bool eligible = true;
        for (int32_t i = 0; i < o->nbface && eligible; i++)
            eligible = eligibleface(scene, o->face[i]);
        // Static geometry also excludes sprites, environment light, the three special maps and
        // morph animation, whatever the faces allow.
        if (!(scene->flags & ZO_SCN3D_NOSTATICGEOM) && eligible && !zo_obj3d_issprite(o) &&
            !zo_obj3d_getenvlight(o) && !zo_obj3d_getenvmap(o) && !zo_obj3d_getrefmap(o) &&
            !zo_obj3d_getabsmap(o) && zo_obj3d_getnbmorphanim(o) == 0)
            zo_obj3d_setstaticgeom(o);
        // Takes the eligible objects that static geometry turned down: one with a morph animation
        // lands here, and so does every eligible object when the scene forbids static geometry.
        if (!(scene->flags & ZO_SCN3D_NODYNAMICGEOM) && eligible && !zo_obj3d_isstaticgeom(o))
            zo_obj3d_setdynamicgeom(o);

        bool fast = true;
        for (int32_t i = 0; i < o->nbface && fast; i++)
            fast = fastface(scene, o->face[i]);
        if (fast)
            zo_obj3d_setfastgeom(o);
    }
}

// ---------------------------------------------------------------------------
// Accessors

char *zo_scn3d_getname(zo_tscn3d *scene)
{
    return scene ? scene->name : nullptr;
}

void zo_scn3d_setname(zo_tscn3d *scene, const char *name)
{
    if (scene)
        zo_str_copy(scene->name, name);
}

int32_t zo_scn3d_getflag(zo_tscn3d *scene)
{
    return scene ? scene->flags : 0;
}

void zo_scn3d_setflag(zo_tscn3d *scene, int32_t flags)
{
    if (scene)
        scene->flags = flags;
}

zo_tfield *zo_scn3d_getfield(zo_tscn3d *scene)
{
    return scene ? scene->field : nullptr;
}

// The scene keeps the pointer itself and zo_scn3d_free frees it, so the caller gives up ownership.
void zo_scn3d_setfield(zo_tscn3d *scene, zo_tfield *field)
{
    if (scene)
        scene->field = field;
}

// clang-format off
#define SCN3D_SPEEDS(X) \
    X(camera, cameraspeed) \
    X(quatern, quaternspeed) \
    X(morph, morphspeed)
// clang-format on

#define SCN3D_SPEEDACCESSORS(kind, field)                                                          \
    uint32_t zo_scn3d_get##kind##speed(zo_tscn3d *scene)                                           \
    {                                                                                              \
        return scene ? scene->field : 0;                                                           \
    }                                                                                              \
    void zo_scn3d_set##kind##speed(zo_tscn3d *scene, uint32_t speed)                               \
    {                                                                                              \
        if (scene)                                                                                 \
            scene->field = speed;                                                                  \
    }                                                                                              \
    uint32_t zo_scn3d_get##kind##count(zo_tscn3d *scene)                                           \
    {                                                                                              \
        return scene ? (uint32_t)(scene->counter * scene->field) >> 16 : 0;                        \
    }                                                                                              \
    void zo_scn3d_set##kind##count(zo_tscn3d *scene, uint32_t n)                                   \
    {                                                                                              \
        if (scene)                                                                                 \
            scene->counter = scene->field ? (uint32_t)(n * 65536u) / scene->field : 0;             \
    }
// Speeds are 16.16 fixed point: with speed 32768, half a step per tick, a counter of 10 gives 10 *
// 32768 >> 16 = 5, and setting the count to 5 puts the counter back to 327680 / 32768 = 10. Both
// directions round down, and the product is cut to 32 bits, so a count never exceeds 65535.
// Setting one count moves the other two as well, since they share the counter. A speed of 0 sets
// the counter to 0 instead of dividing by it.
SCN3D_SPEEDS(SCN3D_SPEEDACCESSORS)
#undef SCN3D_SPEEDACCESSORS

uint32_t zo_scn3d_getnbmaxanim(zo_tscn3d *scene)
{
    return scene ? scene->nbmaxanim : 0;
}

uint32_t zo_scn3d_getcount(zo_tscn3d *scene)
{
    return scene ? scene->counter : 0;
}

// Sets the raw counter, before any speed is applied, and so moves the camera, quatern and morph
// counts together.
void zo_scn3d_setcount(zo_tscn3d *scene, uint32_t count)
{
    if (scene)
        scene->counter = count;
}

void zo_scn3d_addcount(zo_tscn3d *scene, uint32_t n)
{
    if (scene)
        scene->counter += n;
}

// The three outputs are written in every case, with zeros for a null scene, so none of them may be
// null.
void zo_scn3d_getcamera(zo_tscn3d *scene, float *x, float *y, float *z)
{
    *x = scene ? scene->camerax : 0.0f;
    *y = scene ? scene->cameray : 0.0f;
    *z = scene ? scene->cameraz : 0.0f;
}

// Stores the position, rebuilds the camera matrix from the angles, and passes both on to the
// driver and the profile display.
void zo_scn3d_setcamera(zo_tscn3d *scene, int32_t ax, int32_t ay, int32_t az, float x, float y,
                        float z)
{
    if (!scene)
        return;
    scene->camerax = x;
    scene->cameray = y;
    scene->cameraz = z;
    // Angles wrap into 0 to 8191, negative ones too: 8200 becomes 8 and -1 becomes 8191. This
    // comes first so that the matrix, the driver and the display all get the same values.
    ax &= 8191;
    ay &= 8191;
    az &= 8191;
    zo_eng3d_angletomatrixxzy(&scene->cameramatrix, ax, ay, az);
    // The driver's static camera is set only while the engine uses static geometry.
    if (zo_eng3d_getflag() & ZO_ENG3D_STATICGEOM)
        zo_driver_render3dsetstaticcamera(x, y, z, ax, ay, az);
    char text[128];
    snprintf(text, sizeof(text), "px=%d py=%d pz=%d", (int32_t)x, (int32_t)y, (int32_t)z);
    zo_profile_setelementstring(ZO_PROFILE_CAMPOS, text);
    snprintf(text, sizeof(text), "ax=%d ay=%d az=%d", ax, ay, az);
    zo_profile_setelementstring(ZO_PROFILE_CAMANG, text);
}

// This is the matrix zo_scn3d_setcamera fills, while zo_scn3d_getmatrix2 returns a separate one.
// Both point into the scene, so callers can write through them and must not keep them after it is
// freed.
zo_teng3dmatrix *zo_scn3d_getmatrix1(zo_tscn3d *scene)
{
    return scene ? &scene->cameramatrix : nullptr;
}

zo_teng3dmatrix *zo_scn3d_getmatrix2(zo_tscn3d *scene)
{
    return scene ? &scene->matrix : nullptr;
}

zo_tgeom *zo_scn3d_getgeom(zo_tscn3d *scene)
{
    return scene ? scene->geom : nullptr;
}

// Hands the geom over to the scene, which frees it in zo_scn3d_free. The scene is returned as it
// came, null included.
zo_tscn3d *zo_scn3d_setgeom(zo_tscn3d *scene, zo_tgeom *geom)
{
    if (scene)
        scene->geom = geom;
    return scene;
}

// Prints label and text as one console line, cut to 599 characters if longer. With show false the
// line is printed without bringing up the console.
static void statusline(const char *label, const char *text, bool show)
{
    char line[600];
    snprintf(line, sizeof(line), "%s%s", label, text);
    zo_winbox_printconsol(line);
    if (show)
        zo_winbox_showconsol(-1, -1);
}

static void statusnumber(const char *label, int32_t value)
{
    // The longest 32-bit value, -2147483648, takes 11 characters and a terminator, so 16 bytes are
    // enough.
    char number[16];
    snprintf(number, sizeof(number), "%d", value);
    statusline(label, number, true);
}

void zo_scn3d_printstatus(zo_tscn3d *scene)
{
    if (!scene) {
        statusline("No scn3d in memory", "", true);
        return;
    }
    // The totals are summed over all objects before anything is printed.
    int32_t faces = 0, triangles = 0, points = 0;
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        faces += scene->obj3d[k].nbface;
        triangles += zo_obj3d_getnbtriangle(&scene->obj3d[k]);
        points += scene->obj3d[k].nbpoint;
    }
    statusline("", "", false);
    statusline("Scn3d status", "", false);
    statusline("------------", "", false);
    statusline("Scn3d name:", scene->name, true);
    statusnumber("Nb textures:", scene->nbmaterial);
    statusnumber("Total objects:", scene->nbobj3d);
    statusnumber("Total faces:", faces);
    statusnumber("Total triangles:", triangles);
    statusnumber("Total vertexs:", points);
}

// ---------------------------------------------------------------------------
// Objects and light

int32_t zo_scn3d_getobj3dindex(zo_tscn3d *scene, zo_tobj3d *object)
{
    if (!scene || !object || !scene->obj3d)
        return 0;
    // The addresses are compared as integers, because ordering pointers from unrelated arrays is
    // not defined in C++. The remainder test rejects a pointer into the middle of a record: if
    // records were 400 bytes, offset 1200 would give index 3 and offset 1300 would be refused.
    uintptr_t first = (uintptr_t)scene->obj3d;
    uintptr_t at = (uintptr_t)object;
    if (at < first || at >= first + (uintptr_t)scene->nbobj3d * sizeof(zo_tobj3d) ||
        (at - first) % sizeof(zo_tobj3d) != 0)
        return 0;
    return (int32_t)((at - first) / sizeof(zo_tobj3d));
}

// Recomputes the face point colours of objects flagged ZO_OBJ3D_DYNAMICLIGHTSET from their baked
// colours. That flag is used up and ZO_OBJ3D_RESETDYNAMICLIGHT put in its place, which the next
// call clears again, so it marks the objects restored by the latest call.
void zo_scn3d_resetlightuv(zo_tscn3d *scene)
{
    if (!scene)
        return;
    zo_profile_beginelementtime(6);
    // Maps 0 to 255 onto 0 to 256 so that a shift by 8 can replace a division: light 127.5 gives
    // 128, and a baked 200 becomes 200 * 128 >> 8 = 100. The light must stay within 0 to 255 for
    // the result to fit a byte.
    int32_t fr = zo_sys_ftoi(256.0f * scene->envred / 255.0f);
    int32_t fg = zo_sys_ftoi(256.0f * scene->envgreen / 255.0f);
    int32_t fb = zo_sys_ftoi(256.0f * scene->envblue / 255.0f);
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        zo_tobj3d *o = &scene->obj3d[k];
        o->flags &= ~(uint32_t)(ZO_OBJ3D_RESETDYNAMICLIGHT | ZO_OBJ3D_DYNAMICUVSET);
        if (!(o->flags & ZO_OBJ3D_DYNAMICLIGHTSET))
            continue;
        o->flags &= ~(uint32_t)ZO_OBJ3D_DYNAMICLIGHTSET;
        o->flags |= ZO_OBJ3D_RESETDYNAMICLIGHT;
        for (int32_t i = 0; i < o->nbfacepoint; i++) {
            zo_tobj3dfacepoint &p = o->facepoint[i];
            // Only entries 1 to 3 are scaled; entry 0 is left as it is.
            p.color[1] = (uint8_t)((p.bakedcolor[1] * fr) >> 8);
            p.color[2] = (uint8_t)((p.bakedcolor[2] * fg) >> 8);
            p.color[3] = (uint8_t)((p.bakedcolor[3] * fb) >> 8);
        }
    }
    zo_profile_endelementtime(6);
}

// Turns a face index into the address of that face in the object's current array. The object must
// really be a zo_tobj3d, as the cast can't check it; a null object or an index outside 0 to nbface
// - 1 gives null.
void *zo_scn3d_updateoctreecallback(int32_t id, void *object)
{
    auto *o = (zo_tobj3d *)object;
    if (!o || id < 0 || id >= o->nbface)
        return nullptr;
    return &o->face[id];
}
