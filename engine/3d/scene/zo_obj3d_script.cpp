// Script registration of the object module: accessors, points, geometry tools, faces
// and face points under their own names, and the operations that exist for scripts only.
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Binds the 3D object functions to the script engine. The X-macro list ZO_OBJ3D_SCRIPT is expanded
// twice: once to define a wrapper per entry, once to fill the table that zo_obj3d_ginstall
// registers. An entry names either an engine function or one of the static adapters above the
// list, which reorder arguments, bound an index, touch a field directly or clear a flag. The
// adapters keep no state of their own; what they read and change belongs to the object passed in.
// An adapter has to be defined before the list is expanded, since the generated wrappers refer to
// it by name.
static const char obj3d_scriptsource[] = "zo_obj3d";

// Code pointers from scripts are called only when they name a registered function.
static void setparentscript(zo_tobj3d *object, void *parent, void *callback)
{
    // The raw script value is never cast directly: what reaches zo_obj3d_setparentclass is the
    // result of zo_vub_checkcallback. The string passed along is the script-side name of this
    // operation, so keep it in step with the setparentclass entry in the list.
    zo_obj3d_setparentclass(
        object, parent,
        (zo_tobj3dcallback)zo_vub_checkcallback("zo_obj3d_setparentclass", callback));
}

static void *getfieldscript(zo_tobj3d *object)
{
    // Hands out the stored pointer itself, so a script sees the same field the object uses, or
    // null if none is set.
    return object->field;
}
static void setfieldscript(zo_tobj3d *object, zo_tfield *field)
{
    // Only the pointer is replaced. The field that was attached before is not released here, so
    // its lifetime stays with whoever holds it.
    object->field = field;
}
static void setposscript(zo_tobj3d *object, float x, float y, float z)
{
    // The octree goes before the coordinates change, so that none built for the old position
    // outlives the move. Code that writes posx, posy or posz directly has to do the same.
    zo_obj3d_dropoctree(object);
    object->posx = x;
    object->posy = y;
    object->posz = z;
}
static void getsphereposdstscript(zo_tobj3d *object, float *x, float *y, float *z)
{
    *x = object->spheredstx;
    *y = object->spheredsty;
    *z = object->spheredstz;
}
static zo_teng3dmatrix *getabsmatrixscript(zo_tobj3d *object)
{
    // This is an address inside the object, not a copy: it is valid only as long as the object is,
    // and a write through it changes the object's own matrix.
    return &object->absmatrix;
}
// The argument is read and the flag set whatever its value.
static void setforcenormalscript(zo_tobj3d *object, int32_t)
{
    // Calling with 0 has the same effect as calling with 1. The unnamed parameter is there to
    // match the "oi" kinds of the entry.
    zo_obj3d_setforcenormal(object);
}

// clang-format off
#define OBJ3D_CLEARS(X) \
    X(resetsprite, ZO_OBJ3D_SPRITE) \
    X(unsetenvlight, ZO_OBJ3D_ENVLIGHT) \
    X(unsetenvmap, ZO_OBJ3D_ENVMAP) \
    X(unsetrefmap, ZO_OBJ3D_REFLECTIONMAP) \
    X(unsetabsmap, ZO_OBJ3D_ABSOLUTEMAP) \
    X(unsetsmoothlight, ZO_OBJ3D_SMOOTHLIGHT) \
    X(unsetsimplelight, ZO_OBJ3D_SIMPLELIGHT)
// clang-format on
#define OBJ3D_CLEAR(name, bit)                                                                     \
    static void name##script(zo_tobj3d *object)                                                    \
    {                                                                                              \
        object->flags &= ~(uint32_t)(bit);                                                         \
    }
// Expands to one function per row, each with "script" added to its name: the resetsprite row
// becomes resetspritescript, which clears ZO_OBJ3D_SPRITE. The bit is cast to uint32_t before it
// is inverted, so the mask covers the full 32 bits and the other flags survive. Nothing but the
// flag changes. A new row also needs its own entry in ZO_OBJ3D_SCRIPT to be reachable from
// scripts.
OBJ3D_CLEARS(OBJ3D_CLEAR)
#undef OBJ3D_CLEAR

// Per-point arrays by index: null when the index is outside the points or the array is
// missing.
static float *pointcell(float *array, const zo_tobj3d *object, int32_t index)
{
    // Points are stored as three consecutive floats, so index 4 gives array + 12 and covers floats
    // 12 to 14. With nbpoint at 5 the accepted range is 0 to 4; -1 and 5 both give null. The index
    // is signed, which is why the lower bound needs its own test.
    return array && index >= 0 && index < object->nbpoint ? array + index * 3 : nullptr;
}
// All three outputs are written in either case, so the caller never reads stale values. A null
// cell reads as 0, 0, 0, which a script cannot tell from a real point at the origin.
static void getcell(const float *cell, float *x, float *y, float *z)
{
    *x = cell ? cell[0] : 0.0f;
    *y = cell ? cell[1] : 0.0f;
    *z = cell ? cell[2] : 0.0f;
}
static void setcell(float *cell, float x, float y, float z)
{
    // This is where a bad index or a missing array ends for the setters that pass the lookup
    // straight in: the write is dropped silently.
    if (!cell)
        return;
    cell[0] = x;
    cell[1] = y;
    cell[2] = z;
}
static void setpointsrc3dscript(zo_tobj3d *object, int32_t index, float x, float y, float z)
{
    // The lookup comes first so that a rejected index leaves the object entirely as it was, octree
    // included.
    float *cell = pointcell(object->point, object, index);
    if (!cell)
        return;
    // Source points are the geometry itself, so the octree is dropped before one of them moves.
    // The setters for transformed points and normals below leave it alone.
    zo_obj3d_dropoctree(object);
    setcell(cell, x, y, z);
}
static void getpointdst3dscript(zo_tobj3d *object, int32_t index, float *x, float *y, float *z)
{
    // A missing pointdst array gives zeroes, just as an index out of range does.
    getcell(pointcell(object->pointdst, object, index), x, y, z);
}
static void setpointdst3dscript(zo_tobj3d *object, int32_t index, float x, float y, float z)
{
    // Writes the transformed copy only; the source point and the octree stay as they are.
    setcell(pointcell(object->pointdst, object, index), x, y, z);
}
static void setpointdst2dscript(zo_tobj3d *object, int32_t index, float x, float y, float z)
{
    // Despite the 2d in the script name, a projected point also has three floats, and z is stored
    // along with x and y.
    setcell(pointcell(object->pointproj, object, index), x, y, z);
}
static float *normalcell(float *array, zo_tobj3d *object, int32_t index)
{
    // Here nbnorm only says whether normals exist; the index is still checked against nbpoint. The
    // normal arrays must therefore hold one triple per point whenever nbnorm is not zero. With 8
    // points and nbnorm at 0, index 7 gives null; with normals present it gives array + 21.
    return object->nbnorm ? pointcell(array, object, index) : nullptr;
}
static void getnormalsrcscript(zo_tobj3d *object, int32_t index, float *x, float *y, float *z)
{
    // An object without normals answers 0, 0, 0, so a script should not assume the result has unit
    // length.
    getcell(normalcell(object->norm, object, index), x, y, z);
}
static void setnormalsrcscript(zo_tobj3d *object, int32_t index, float x, float y, float z)
{
    // The vector is stored as given, without being normalised.
    setcell(normalcell(object->norm, object, index), x, y, z);
}
static void getnormaldstscript(zo_tobj3d *object, int32_t index, float *x, float *y, float *z)
{
    getcell(normalcell(object->normdst, object, index), x, y, z);
}
static void setnormaldstscript(zo_tobj3d *object, int32_t index, float x, float y, float z)
{
    // Changes normdst only; the source normal in norm keeps its value.
    setcell(normalcell(object->normdst, object, index), x, y, z);
}

// The pivot operations take a null object without a report.
static void changepivotscript(zo_tobj3d *object, float x, float y, float z)
{
    // The entry has kind "p" for the object where most have "o", which is what lets null through
    // to this call.
    zo_obj3d_changepivot(object, x, y, z);
}

// The script forms answer 0 x 4 for an invalid face.
static void getfacecolorscript(zo_tobj3d *object, int32_t face, int32_t channel, int32_t *a,
                               int32_t *r, int32_t *g, int32_t *b)
{
    *a = *r = *g = *b = 0;
    // The zeroes are written before the call so that they remain if it returns without filling the
    // outputs. Setting them afterwards would wipe a valid colour.
    zo_obj3d_getfacecolor(object, face, channel, a, r, g, b);
}
// The getter takes the corner before the channel, the setter after it.
static void getpointfacecoordmapscript(zo_tobj3d *object, int32_t face, int32_t corner,
                                       int32_t channel, float *u, float *v)
{
    // Corner and channel change places here. A script asking for face 5, corner 2, channel 1
    // becomes a call with 5, 1, 2. Both are int32_t, so the compiler would not notice if the swap
    // were lost.
    zo_obj3d_getpointfacecoordmap(object, face, channel, corner, u, v);
}

// The points first for the script, the step count first for the operations.
static int32_t insidesrcscript(zo_tobj3d *object, float ax, float ay, float az, float bx, float by,
                               float bz, int32_t steps)
{
    // The step count moves from last place to second. Since int32_t and float convert to each
    // other implicitly, a wrong order would still compile and would shift every coordinate by one.
    return zo_obj3d_testcol3dinsidesrc(object, steps, ax, ay, az, bx, by, bz);
}
static int32_t insidedstscript(zo_tobj3d *object, float ax, float ay, float az, float bx, float by,
                               float bz, int32_t steps)
{
    // Same reordering for the transformed geometry. Both entries share the kinds "offffffi", so a
    // change to one signature has to be made in the other as well.
    return zo_obj3d_testcol3dinsidedst(object, steps, ax, ay, az, bx, by, bz);
}

// clang-format off
#define ZO_OBJ3D_SCRIPT(X) \
    X(ginstall, zo_obj3d_ginstall, "o", INT) \
    X(getparentclass, zo_obj3d_getparentclass, "o", VOID) \
    X(setparentclass, setparentscript, "opp", INT) \
    X(makepointer, zo_obj3d_makepointer, "oo", INT) \
    X(weld, zo_obj3d_weld, "o", INT) \
    X(snapobj3d, zo_obj3d_snapobj3d, "oo", INT) \
    X(scale, zo_obj3d_scale, "of", INT) \
    X(changepivot, changepivotscript, "pfff", INT) \
    X(centerpivot, zo_obj3d_centerpivot, "p", INT) \
    X(centerpivoty, zo_obj3d_centerpivoty, "p", INT) \
    X(insertanim, zo_obj3d_insertanim, "oip", INT) \
    X(deleteanim, zo_obj3d_deleteanim, "oii", INT) \
    X(freeanim, zo_obj3d_freeanim, "o", INT) \
    X(insertquaternanim, zo_obj3d_insertquaternanim, "oio", INT) \
    X(deletequaternanim, zo_obj3d_deletequaternanim, "oi", INT) \
    X(freequaternanim, zo_obj3d_freequaternanim, "o", INT) \
    X(getnbquaternanim, zo_obj3d_getnbquaternanim, "o", INT) \
    X(getindexedquaternanim, zo_obj3d_getindexedquaternanim, "oio", INT) \
    X(setindexedquaternanim, zo_obj3d_setindexedquaternanim, "oio", INT) \
    X(insertmorphanim, zo_obj3d_insertmorphanim, "oi", INT) \
    X(insertmorphanimobj3d, zo_obj3d_insertmorphanimobj3d, "oip", INT) \
    X(deletemorphanim, zo_obj3d_deletemorphanim, "oii", INT) \
    X(freemorphanim, zo_obj3d_freemorphanim, "o", INT) \
    X(getnbmorphanim, zo_obj3d_getnbmorphanim, "o", INT) \
    X(getindexedmorphanim, zo_obj3d_getindexedmorphanim, "oiiFFF", INT) \
    X(setindexedmorphanim, zo_obj3d_setindexedmorphanim, "oiifff", INT) \
    X(facemap, zo_obj3d_facemap, "oi", INT) \
    X(cubemap, zo_obj3d_cubemap, "oi", INT) \
    X(spheremap, zo_obj3d_spheremap, "oi", INT) \
    X(sortface, zo_obj3d_sortface, "o", INT) \
    X(smoothlight, zo_obj3d_smoothlight, "oo", INT) \
    X(getname, zo_obj3d_getname, "o", VOID) \
    X(setname, zo_obj3d_setname, "ot", INT) \
    X(getfield, getfieldscript, "o", VOID) \
    X(setfield, setfieldscript, "op", INT) \
    X(getpos, zo_obj3d_getpos, "oFFF", INT) \
    X(setpos, setposscript, "offf", INT) \
    X(getsphere, zo_obj3d_getsphere, "o", FLOAT) \
    X(getspherepos, zo_obj3d_getspherepos, "oFFF", INT) \
    X(getsize, zo_obj3d_getsize, "oFFF", INT) \
    X(getposdst, zo_obj3d_getposdst, "oFFF", INT) \
    X(getsphereposdst, getsphereposdstscript, "oFFF", INT) \
    X(getmatrix, zo_obj3d_getmatrix, "o", VOID) \
    X(getabspos, zo_obj3d_getabspos, "oFFF", INT) \
    X(getabsmatrix, getabsmatrixscript, "o", VOID) \
    X(isdisplay, zo_obj3d_isdisplay, "o", INT) \
    X(hide, zo_obj3d_hide, "o", INT) \
    X(unhide, zo_obj3d_unhide, "o", INT) \
    X(ishided, zo_obj3d_ishided, "o", INT) \
    X(setsprite, zo_obj3d_setsprite, "o", INT) \
    X(resetsprite, resetspritescript, "o", INT) \
    X(issprite, zo_obj3d_issprite, "o", INT) \
    X(setstaticgeom, zo_obj3d_setstaticgeom, "o", INT) \
    X(unsetstaticgeom, zo_obj3d_unsetstaticgeom, "o", INT) \
    X(isstaticgeom, zo_obj3d_isstaticgeom, "o", INT) \
    X(setdynamicgeom, zo_obj3d_setdynamicgeom, "o", INT) \
    X(unsetdynamicgeom, zo_obj3d_unsetdynamicgeom, "o", INT) \
    X(isdynamicgeom, zo_obj3d_isdynamicgeom, "o", INT) \
    X(setfastgeom, zo_obj3d_setfastgeom, "o", INT) \
    X(unsetfastgeom, zo_obj3d_unsetfastgeom, "o", INT) \
    X(isfastgeom, zo_obj3d_isfastgeom, "o", INT) \
    X(isdynamiclightset, zo_obj3d_isdynamiclightset, "o", INT) \
    X(isresetdynamiclightset, zo_obj3d_isresetdynamiclightset, "o", INT) \
    X(isdynamicuvset, zo_obj3d_isdynamicuvset, "o", INT) \
    X(getforcenormal, zo_obj3d_getforcenormal, "o", INT) \
    X(setforcenormal, setforcenormalscript, "oi", INT) \
    X(getenvlight, zo_obj3d_getenvlight, "o", INT) \
    X(setenvlight, zo_obj3d_setenvlight, "o", INT) \
    X(unsetenvlight, unsetenvlightscript, "o", INT) \
    X(getenvmap, zo_obj3d_getenvmap, "o", INT) \
    X(setenvmap, zo_obj3d_setenvmap, "o", INT) \
    X(unsetenvmap, unsetenvmapscript, "o", INT) \
    X(getrefmap, zo_obj3d_getrefmap, "o", INT) \
    X(setrefmap, zo_obj3d_setrefmap, "o", INT) \
    X(unsetrefmap, unsetrefmapscript, "o", INT) \
    X(getabsmap, zo_obj3d_getabsmap, "o", INT) \
    X(setabsmap, zo_obj3d_setabsmap, "o", INT) \
    X(unsetabsmap, unsetabsmapscript, "o", INT) \
    X(getsmoothlight, zo_obj3d_getsmoothlight, "o", INT) \
    X(setsmoothlight, zo_obj3d_setsmoothlight, "o", INT) \
    X(unsetsmoothlight, unsetsmoothlightscript, "o", INT) \
    X(getsimplelight, zo_obj3d_getsimplelight, "o", INT) \
    X(setsimplelight, zo_obj3d_setsimplelight, "o", INT) \
    X(unsetsimplelight, unsetsimplelightscript, "o", INT) \
    X(setmarker, zo_obj3d_setmarker, "o", INT) \
    X(resetmarker, zo_obj3d_resetmarker, "o", INT) \
    X(ismarker, zo_obj3d_ismarker, "o", INT) \
    X(getcollisionid, zo_obj3d_getcollisionid, "o", INT) \
    X(setcollisionid, zo_obj3d_setcollisionid, "oi", INT) \
    X(getlod, zo_obj3d_getlod, "o", INT) \
    X(setlod, zo_obj3d_setlod, "oi", INT) \
    X(getzlimit, zo_obj3d_getzlimit, "o", INT) \
    X(setzlimit, zo_obj3d_setzlimit, "oi", INT) \
    X(calculatebox, zo_obj3d_calculatebox, "oFFFFFF", INT) \
    X(insertpoint, zo_obj3d_insertpoint, "offf", INT) \
    X(deletepoint, zo_obj3d_deletepoint, "oi", INT) \
    X(getnbpoint, zo_obj3d_getnbpoint, "o", INT) \
    X(getpointsrc3d, zo_obj3d_getpointsrc3d, "oiFFF", INT) \
    X(setpointsrc3d, setpointsrc3dscript, "oifff", INT) \
    X(getpointdst3d, getpointdst3dscript, "oiFFF", INT) \
    X(setpointdst3d, setpointdst3dscript, "oifff", INT) \
    X(getpointdst2d, zo_obj3d_getpointdst2d, "oiFFF", INT) \
    X(setpointdst2d, setpointdst2dscript, "oifff", INT) \
    X(getnormalsrc, getnormalsrcscript, "oiFFF", INT) \
    X(setnormalsrc, setnormalsrcscript, "oifff", INT) \
    X(getnormaldst, getnormaldstscript, "oiFFF", INT) \
    X(setnormaldst, setnormaldstscript, "oifff", INT) \
    X(getnbtriangle, zo_obj3d_getnbtriangle, "o", INT) \
    X(insertface, zo_obj3d_insertface, "oiii", INT) \
    X(deleteface, zo_obj3d_deleteface, "oi", INT) \
    X(getnbface, zo_obj3d_getnbface, "o", INT) \
    X(getfacerender, zo_obj3d_getfacerender, "oii", INT) \
    X(setfacerender, zo_obj3d_setfacerender, "oiii", INT) \
    X(getfacenbchannel, zo_obj3d_getfacenbchannel, "oi", INT) \
    X(setfacenbchannel, zo_obj3d_setfacenbchannel, "oii", INT) \
    X(getfaceeffectchannel, zo_obj3d_getfaceeffectchannel, "oi", INT) \
    X(setfaceeffectchannel, zo_obj3d_setfaceeffectchannel, "oii", INT) \
    X(getfacesmoothinggroup, zo_obj3d_getfacesmoothinggroup, "oi", INT) \
    X(setfacesmoothinggroup, zo_obj3d_setfacesmoothinggroup, "oii", INT) \
    X(getfacecolor, getfacecolorscript, "oiiIIII", INT) \
    X(setfacecolor, zo_obj3d_setfacecolor, "oiiiiii", INT) \
    X(getfacematerial, zo_obj3d_getfacematerial, "oii", INT) \
    X(setfacematerial, zo_obj3d_setfacematerial, "oiii", INT) \
    X(getfaceflag, zo_obj3d_getfaceflag, "oi", INT) \
    X(setfaceflag, zo_obj3d_setfaceflag, "oii", INT) \
    X(getfacecenter, zo_obj3d_getfacecenter, "oiFFF", INT) \
    X(deletefacepoint, zo_obj3d_deletefacepoint, "oii", INT) \
    X(getnbpointface, zo_obj3d_getnbpointface, "oi", INT) \
    X(getpointface, zo_obj3d_getpointface, "oiiFFF", INT) \
    X(getnormalfacepoint, zo_obj3d_getnormalfacepoint, "oiiFFF", INT) \
    X(getnormalface, zo_obj3d_getnormalface, "oiFFF", INT) \
    X(getpointfaceindex, zo_obj3d_getpointfaceindex, "oii", INT) \
    X(getpointfacecoordmap, getpointfacecoordmapscript, "oiiiFF", INT) \
    X(setpointfacecoordmap, zo_obj3d_setpointfacecoordmap, "oiiiff", INT) \
    X(getpointfacecolor, zo_obj3d_getpointfacecolor, "oiiIIII", INT) \
    X(setpointfacecolor, zo_obj3d_setpointfacecolor, "oiiiiii", INT) \
    X(testcol3dinsidesrc, insidesrcscript, "offffffi", INT) \
    X(testcol3dinsidedst, insidedstscript, "offffffi", INT)
// clang-format on

#define GEN_ZO_OBJ3D_DEFINE(name, fn, kinds, kind)                                                 \
    ZO_VUBWRAP_DEFINE(obj3d, obj3d_scriptsource, name, fn, kinds)
ZO_OBJ3D_SCRIPT(GEN_ZO_OBJ3D_DEFINE)

static const zo_tvubreg obj3d_scripttable[] = {
#define GEN_ZO_OBJ3D_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(obj3d, "zo_obj3d_", name, kind)
    ZO_OBJ3D_SCRIPT(GEN_ZO_OBJ3D_ENTRY)};

// Call this once the script engine exists and before scripts use these functions.
void zo_obj3d_ginstall(zo_tvub *script)
{
    // The count is computed from the array, so adding an entry to the list needs no change here.
    // The table is static and constant, so its address stays valid after this function returns.
    zo_vub_registertable(script, obj3d_scripttable,
                         (int32_t)(sizeof(obj3d_scripttable) / sizeof(obj3d_scripttable[0])));
}
