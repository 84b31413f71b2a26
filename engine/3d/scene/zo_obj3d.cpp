// 3D objects: the parent-class pair, name, placement and flag accessors, the points,
// the morph frame reads and the octree drop that guards every change of geometry.
#include "engine/3d/scene/zo_obj3d.h"

#include <cstring>

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_mem.h"

// Reads and changes one 3D object through plain functions that accept a null object: reads then
// give zero or null, and changes do nothing. Flag functions are expanded from two tables over
// testflag and setflag. Points, faces and morph frames are tied together by point index, and each
// morph frame is a run of nbpoint cells in one array, so deleting a point has to update all of
// them in a fixed order.
static const char obj3d_source[] = "zo_obj3d";

enum { POINTSIZE = 3 * (int32_t)sizeof(float), ZLIMIT_MIN = 16 };

void *zo_obj3d_getparentclass(zo_tobj3d *object)
{
    return object ? object->parent : nullptr;
}

// This pair belongs to the object itself. zo_obj3d_dropoctree calls a different one, kept in the
// octree header.
void zo_obj3d_setparentclass(zo_tobj3d *object, void *parent, zo_tobj3dcallback callback)
{
    if (!object)
        return;
    object->parent = parent;
    object->callback = callback;
}

// Points into the object, so a write through it skips the length cut that zo_obj3d_setname makes.
char *zo_obj3d_getname(zo_tobj3d *object)
{
    return object ? object->name : nullptr;
}

void zo_obj3d_setname(zo_tobj3d *object, const char *name)
{
    if (!object)
        return;
    // The name is copied whole into text and cut there to fit the field with its end zero. The
    // memcpy takes the full size of the field, so the field must not grow beyond these 512 bytes.
    char text[512];
    zo_str_copy(text, name);
    text[sizeof(object->name) - 1] = 0;
    memcpy(object->name, text, sizeof(object->name));
}

void zo_obj3d_dropoctree(zo_tobj3d *object)
{
    if (!object)
        return;
    // deleteall clears the whole header, the parent-class pair with it
    void *parent = object->octree.parent;
    // The pair has to be saved before the tree is deleted. The callback runs last, when the octree
    // is already empty, and is not put back, so its owner hears of one drop only unless it
    // registers again.
    zo_toctreecallback callback = object->octree.callback;
    zo_octree_deleteall(&object->octree);
    if (parent && callback)
        callback(parent);
}

// ---------------------------------------------------------------------------
// Placement

static void getthree(const zo_tobj3d *object, const float *v, float *x, float *y, float *z)
{
    *x = object ? v[0] : 0.0f;
    *y = object ? v[1] : 0.0f;
    *z = object ? v[2] : 0.0f;
}

void zo_obj3d_getpos(zo_tobj3d *object, float *x, float *y, float *z)
{
    // Only the address of posx is passed, and getthree reads three floats from it. The x, y and z
    // fields must therefore stay next to each other in the structure, here and in the calls below.
    getthree(object, object ? &object->posx : nullptr, x, y, z);
}

float zo_obj3d_getsphere(zo_tobj3d *object)
{
    return object ? object->radius : 0.0f;
}

void zo_obj3d_getspherepos(zo_tobj3d *object, float *x, float *y, float *z)
{
    getthree(object, object ? &object->spherex : nullptr, x, y, z);
}

void zo_obj3d_getsize(zo_tobj3d *object, float *x, float *y, float *z)
{
    getthree(object, object ? &object->sizex : nullptr, x, y, z);
}

void zo_obj3d_getposdst(zo_tobj3d *object, float *x, float *y, float *z)
{
    getthree(object, object ? &object->posdstx : nullptr, x, y, z);
}

zo_teng3dmatrix *zo_obj3d_getmatrix(zo_tobj3d *object)
{
    return object ? &object->currentmatrix : nullptr;
}

void zo_obj3d_getabspos(zo_tobj3d *object, float *x, float *y, float *z)
{
    getthree(object, object ? &object->absposx : nullptr, x, y, z);
}

// ---------------------------------------------------------------------------
// Flags

static int32_t testflag(const zo_tobj3d *object, uint32_t bit)
{
    return object && (object->flags & bit) ? 1 : 0;
}

static void setflag(zo_tobj3d *object, uint32_t bit, bool on)
{
    if (!object)
        return;
    if (on)
        object->flags |= bit;
    else
        object->flags &= ~bit;
}

// clang-format off
#define OBJ3D_TESTS(X) \
    X(isdisplay, ZO_OBJ3D_DISPLAYED) \
    X(ishided, ZO_OBJ3D_HIDDEN) \
    X(issprite, ZO_OBJ3D_SPRITE) \
    X(isstaticgeom, ZO_OBJ3D_STATICGEOM) \
    X(isdynamicgeom, ZO_OBJ3D_DYNAMICGEOM) \
    X(isfastgeom, ZO_OBJ3D_FASTGEOM) \
    X(isdynamiclightset, ZO_OBJ3D_DYNAMICLIGHTSET) \
    X(isresetdynamiclightset, ZO_OBJ3D_RESETDYNAMICLIGHT) \
    X(isdynamicuvset, ZO_OBJ3D_DYNAMICUVSET) \
    X(getforcenormal, ZO_OBJ3D_FORCENORMAL) \
    X(getenvlight, ZO_OBJ3D_ENVLIGHT) \
    X(getenvmap, ZO_OBJ3D_ENVMAP) \
    X(getrefmap, ZO_OBJ3D_REFLECTIONMAP) \
    X(getabsmap, ZO_OBJ3D_ABSOLUTEMAP) \
    X(getsmoothlight, ZO_OBJ3D_SMOOTHLIGHT) \
    X(getsimplelight, ZO_OBJ3D_SIMPLELIGHT) \
    X(ismarker, ZO_OBJ3D_MARKER) \
    X(getlod, ZO_OBJ3D_LOD)
// The third column is the value given to the bit, so hide and unhide share ZO_OBJ3D_HIDDEN and
// differ only there.
#define OBJ3D_SETS(X) \
    X(hide, ZO_OBJ3D_HIDDEN, true) \
    X(unhide, ZO_OBJ3D_HIDDEN, false) \
    X(setsprite, ZO_OBJ3D_SPRITE, true) \
    X(setstaticgeom, ZO_OBJ3D_STATICGEOM, true) \
    X(unsetstaticgeom, ZO_OBJ3D_STATICGEOM, false) \
    X(setdynamicgeom, ZO_OBJ3D_DYNAMICGEOM, true) \
    X(unsetdynamicgeom, ZO_OBJ3D_DYNAMICGEOM, false) \
    X(setfastgeom, ZO_OBJ3D_FASTGEOM, true) \
    X(unsetfastgeom, ZO_OBJ3D_FASTGEOM, false) \
    X(setforcenormal, ZO_OBJ3D_FORCENORMAL, true) \
    X(setenvlight, ZO_OBJ3D_ENVLIGHT, true) \
    X(setenvmap, ZO_OBJ3D_ENVMAP, true) \
    X(setrefmap, ZO_OBJ3D_REFLECTIONMAP, true) \
    X(setabsmap, ZO_OBJ3D_ABSOLUTEMAP, true) \
    X(setsmoothlight, ZO_OBJ3D_SMOOTHLIGHT, true) \
    X(setsimplelight, ZO_OBJ3D_SIMPLELIGHT, true) \
    X(setmarker, ZO_OBJ3D_MARKER, true) \
    X(resetmarker, ZO_OBJ3D_MARKER, false)
// clang-format on

#define OBJ3D_TEST(name, bit)                                                                      \
    int32_t zo_obj3d_##name(zo_tobj3d *object)                                                     \
    {                                                                                              \
        return testflag(object, bit);                                                              \
    }
#define OBJ3D_SET(name, bit, on)                                                                   \
    void zo_obj3d_##name(zo_tobj3d *object)                                                        \
    {                                                                                              \
        setflag(object, bit, on);                                                                  \
    }
// Each table row becomes one function here: the row for hide defines zo_obj3d_hide, which calls
// setflag with ZO_OBJ3D_HIDDEN and true. Searching for the full function name does not lead to its
// definition.
OBJ3D_TESTS(OBJ3D_TEST)
OBJ3D_SETS(OBJ3D_SET)
#undef OBJ3D_TEST
#undef OBJ3D_SET

uint32_t zo_obj3d_getcollisionid(zo_tobj3d *object)
{
    return object ? object->col3did : 0;
}

void zo_obj3d_setcollisionid(zo_tobj3d *object, uint32_t id)
{
    if (object)
        object->col3did = id;
}

void zo_obj3d_setlod(zo_tobj3d *object, int32_t on)
{
    setflag(object, ZO_OBJ3D_LOD, on != 0);
}

int32_t zo_obj3d_getzlimit(zo_tobj3d *object)
{
    return object ? object->zlimit : 0;
}

void zo_obj3d_setzlimit(zo_tobj3d *object, int32_t limit)
{
    // Limits up to 16 are stored as 0: 17 stays 17, while 16 and negative values become 0.
    if (object)
        object->zlimit = limit > ZLIMIT_MIN ? limit : 0;
}

// ---------------------------------------------------------------------------
// Points

static void grow(float *lo, float *hi, float v)
{
    if (*lo > v)
        *lo = v;
    if (*hi < v)
        *hi = v;
}

// The box is the points moved by the object's position; its matrix is not applied. An object
// without points gives six zeros, even if it has morph points.
void zo_obj3d_calculatebox(zo_tobj3d *object, float *minx, float *maxx, float *miny, float *maxy,
                           float *minz, float *maxz)
{
    *minx = *maxx = *miny = *maxy = *minz = *maxz = 0.0f;
    if (!object || object->nbpoint <= 0)
        return;
    const float pos[3] = {object->posx, object->posy, object->posz};
    float *lo[3] = {minx, miny, minz};
    float *hi[3] = {maxx, maxy, maxz};
    // Starting from the first point instead of zero keeps the origin out of the box: x values 5
    // and 8 with posx 10 give 15 to 18, not 0 to 18.
    for (int32_t a = 0; a < 3; a++)
        *lo[a] = *hi[a] = object->point[a] + pos[a];
    // The points of all morph frames are counted in, so the box holds for the whole animation. A
    // null morph array gets a count of 0 and is not read.
    const float *arrays[2] = {object->point, object->morphpoint};
    const int32_t counts[2] = {object->nbpoint, object->morphpoint ? object->nbmorphpoint : 0};
    for (int32_t k = 0; k < 2; k++)
        for (int32_t i = 0; i < counts[k]; i++)
            for (int32_t a = 0; a < 3; a++)
                grow(lo[a], hi[a], arrays[k][i * 3 + a] + pos[a]);
}

void zo_obj3d_insertpoint(zo_tobj3d *object, float x, float y, float z)
{
    if (!object)
        return;
    // Inserting at nbpoint appends. The call receives the addresses of the count and the array
    // pointer so that it can change both, so pointers into the array should not be kept across it.
    auto *p = (float *)zo_array_insertcelldebug(&object->nbpoint, (void **)&object->point,
                                                POINTSIZE, object->nbpoint, obj3d_source, __LINE__);
    if (!p)
        return;
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

void zo_obj3d_insertpoints(zo_tobj3d *object, int32_t count, const float *xyz)
{
    if (!object || count <= 0 || !xyz)
        return;
    // Appends like zo_obj3d_insertpoint, and xyz must supply three floats for each of the count
    // points.
    auto *p =
        (float *)zo_array_insertarraydebug(&object->nbpoint, (void **)&object->point, POINTSIZE,
                                           object->nbpoint, count, xyz, obj3d_source, __LINE__);
    (void)p;
}

void zo_obj3d_deletepoint(zo_tobj3d *object, int32_t index)
{
    if (!object || index < 0 || index >= object->nbpoint)
        return;
    zo_obj3d_dropoctree(object);
    // Faces that use the point go first, while the face points still carry the old numbering.
    for (int32_t f = 0; f < object->nbface;) {
        const zo_tobj3dface &face = object->face[f];
        bool uses = false;
        for (int32_t k = 0; k < face.nbpoint && !uses; k++)
            uses = object->facepoint[face.firstfacepoint + k].point == index;
        if (uses)
            zo_obj3d_deleteface(object, f); // the later faces moved down: look at f again
        else
            f++;
    }
    // No remaining face uses the deleted index now, so only higher ones change: after deleting
    // point 2, a reference to 5 becomes 4.
    for (int32_t i = 0; i < object->nbfacepoint; i++)
        if (object->facepoint[i].point > index)
            object->facepoint[i].point--;
    // The old point count is the length of a frame, so the point itself is deleted only after this
    // loop. Frames are taken from last to first so that a deletion does not shift cells still to
    // come: with 4 points, 3 frames and index 1, cells 9, 5 and 1 go.
    int32_t count = object->nbpoint;
    for (int32_t n = object->nbmorph - 1; n >= 0; n--) {
        int32_t cell = index + n * count;
        // The arrays may be shorter than the full set of frames, so each one is tested against its
        // own count.
        if (cell < object->nbmorphpoint)
            zo_array_deletecelldebug(&object->nbmorphpoint, (void **)&object->morphpoint, POINTSIZE,
                                     cell, obj3d_source, __LINE__);
        if (cell < object->nbmorphnorm)
            zo_array_deletecelldebug(&object->nbmorphnorm, (void **)&object->morphnorm, POINTSIZE,
                                     cell, obj3d_source, __LINE__);
    }
    zo_array_deletecelldebug(&object->nbpoint, (void **)&object->point, POINTSIZE, index,
                             obj3d_source, __LINE__);
}

int32_t zo_obj3d_getnbpoint(zo_tobj3d *object)
{
    return object ? object->nbpoint : 0;
}

static void getpoint(const zo_tobj3d *object, const float *array, int32_t index, float *x, float *y,
                     float *z)
{
    // The bound is nbpoint for either array, so pointproj must have that many cells whenever it is
    // set.
    bool ok = object && array && index >= 0 && index < object->nbpoint;
    *x = ok ? array[index * 3] : 0.0f;
    *y = ok ? array[index * 3 + 1] : 0.0f;
    *z = ok ? array[index * 3 + 2] : 0.0f;
}

void zo_obj3d_getpointsrc3d(zo_tobj3d *object, int32_t index, float *x, float *y, float *z)
{
    getpoint(object, object ? object->point : nullptr, index, x, y, z);
}

void zo_obj3d_getpointdst2d(zo_tobj3d *object, int32_t index, float *x, float *y, float *z)
{
    getpoint(object, object ? object->pointproj : nullptr, index, x, y, z);
}

// ---------------------------------------------------------------------------
// Morph frames

int32_t zo_obj3d_getnbmorphanim(zo_tobj3d *object)
{
    return object ? object->nbmorph : 0;
}

void zo_obj3d_getindexedmorphanim(zo_tobj3d *object, int32_t frame, int32_t point, float *x,
                                  float *y, float *z)
{
    *x = *y = *z = 0.0f;
    if (!object || frame < 0 || frame >= object->nbmorph || point < 0 || point >= object->nbpoint)
        return;
    // Cells count whole points: frame 2 of a 4-point object, point 1, is cell 9, which starts at
    // float 27.
    int32_t cell = frame * object->nbpoint + point;
    if (cell >= object->nbmorphpoint) // a short frame block reads as zero
        return;
    *x = object->morphpoint[cell * 3];
    *y = object->morphpoint[cell * 3 + 1];
    *z = object->morphpoint[cell * 3 + 2];
}
