// Script registration of the importer: the builder's 111 operations under their own
// names. Camera keys, angle keys, faces, face channels and lights take their floats
// first in scripts.
#include "engine/3d/world/zo_importer3d.h"
#include "engine/data/zo_field.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Exposes the importer to scripts through one list of rows, ZO_IMPORTER3D_SCRIPT, which is
// expanded twice: first into a wrapper for each row, then into the table that
// zo_importer3d_ginstall registers. A row gives the script name, the function to call, one letter
// for each argument and a result kind. Most rows name the importer function directly. The static
// adapters stand in where the script's argument order differs from the C one, or where an argument
// needs handling of its own, so an adapter's parameters and the letters in its row have to change
// together.
static const char importer3d_scriptsource[] = "zo_importer3d";

// Code pointers from scripts are called only when they name a registered function.
static void setparentscript(zo_timporter3d *builder, void *parent, void *callback)
{
    // parent goes through as given, while callback is replaced by the result of the check, made
    // under the script name of this same operation. The cast restores the callback type that
    // zo_importer3d_setparentclass expects.
    zo_importer3d_setparentclass(
        builder, parent,
        (zo_timporter3dcallback)zo_vub_checkcallback("zo_importer3d_setparentclass", callback));
}

// The builder owns the field from then on; one held before stays with its owner.
static void scenesetfieldscript(zo_timporter3d *builder, zo_tfield *field)
{
    // This is scenefield, held apart from the options field that zo_importer3d_insertfield
    // replaces. Nothing is freed here, unlike in that function, which releases the field it drops.
    builder->scenefield = field;
}

// Matches the row letters "offfiii": the builder, three floats, three integers.
static void cameraanglescript(zo_timporter3d *builder, float x, float y, float z, int32_t ax,
                              int32_t ay, int32_t az)
{
    // The two groups swap places: a script passing 1, 2, 3 and then 10, 20, 30 reaches the
    // importer as 10, 20, 30, 1, 2, 3. Integers and floats convert into each other silently, so a
    // wrong order here would still compile and only show up as misplaced keys.
    zo_importer3d_sceneinsertcameraangle(builder, ax, ay, az, x, y, z);
}

static void cameratargetscript(zo_timporter3d *builder, float x, float y, float z, float tx,
                               float ty, float tz, int32_t roll)
{
    // roll is last in the script and first after the builder in C. Script arguments 0, 0, 10, 0,
    // 0, 0, 90 arrive as 90, 0, 0, 10, 0, 0, 0, with the order of the six floats unchanged.
    zo_importer3d_sceneinsertcameratarget(builder, roll, x, y, z, tx, ty, tz);
}

static void animanglescript(zo_timporter3d *builder, float x, float y, float z, int32_t ax,
                            int32_t ay, int32_t az)
{
    // The same swap as for camera angle keys, but for the object's animation. The quaternion and
    // matrix rows need no adapter, because they take floats alone after the builder and so are
    // already in script order.
    zo_importer3d_objinsertanimangle(builder, ax, ay, az, x, y, z);
}

static void faceinsertscript(zo_timporter3d *builder, float x1, float y1, float z1, float x2,
                             float y2, float z2, float x3, float y3, float z3, const char *material)
{
    // Only the material moves, from the end of the script's arguments to just after the builder.
    // The nine floats keep their order, three for each corner, so the order of the corners is the
    // one the script gave.
    zo_importer3d_faceinsert(builder, material, x1, y1, z1, x2, y2, z2, x3, y3, z3);
}

// Row letters "offffffiiiitt": six floats, four integers, two texts. A parameter added here needs
// its letter at the same place in that string.
static void faceinsertchannelscript(zo_timporter3d *builder, float u1, float v1, float u2, float v2,
                                    float u3, float v3, int32_t alpha, int32_t red, int32_t green,
                                    int32_t blue, const char *texture, const char *render)
{
    // The three texture coordinate pairs go from the front to the back, behind the colour and the
    // texts. The colour stays in the order alpha, red, green, blue, and texture stays ahead of
    // render; swapping those two texts would pass the compiler unnoticed.
    zo_importer3d_faceinsertchannel(builder, alpha, red, green, blue, texture, render, u1, v1, u2,
                                    v2, u3, v3);
}

static void lightinsertscript(zo_timporter3d *builder, const char *name, float x, float y, float z,
                              float radius, int32_t red, int32_t green, int32_t blue)
{
    // The name stays in front, and the colour moves ahead of the four floats. A script call with
    // "lamp", 1, 2, 3, 50, 255, 128, 0 becomes "lamp", 255, 128, 0, 1, 2, 3, 50.
    zo_importer3d_lightinsert(builder, name, red, green, blue, x, y, z, radius);
}

// clang-format off
#define ZO_IMPORTER3D_SCRIPT(X) \
    X(ginstall, zo_importer3d_ginstall, "o", INT) \
    X(getparentclass, zo_importer3d_getparentclass, "o", VOID) \
    X(setparentclass, setparentscript, "opp", INT) \
    X(new, zo_importer3d_new, "", VOID) \
    X(free, zo_importer3d_free, "o", INT) \
    X(convert, zo_importer3d_convert, "o", VOID) \
    X(usefield, zo_importer3d_usefield, "oi", INT) \
    X(insertfield, zo_importer3d_insertfield, "op", INT) \
    X(updatefield, zo_importer3d_updatefield, "o", INT) \
    X(editfield, zo_importer3d_editfield, "o", INT) \
    X(getfield, zo_importer3d_getfield, "o", VOID) \
    X(scenesetname, zo_importer3d_scenesetname, "ott", INT) \
    X(scenesettargetfile, zo_importer3d_scenesettargetfile, "ot", INT) \
    X(scenesettargetworld3dfile, zo_importer3d_scenesettargetworld3dfile, "ot", INT) \
    X(scenesetfield, scenesetfieldscript, "op", INT) \
    X(scenesetoptimizationlevel, zo_importer3d_scenesetoptimizationlevel, "oi", INT) \
    X(scenesetwelding, zo_importer3d_scenesetwelding, "oi", INT) \
    X(scenesetngonify, zo_importer3d_scenesetngonify, "oi", INT) \
    X(scenesetoctree, zo_importer3d_scenesetoctree, "oi", INT) \
    X(scenesetweldingsize, zo_importer3d_scenesetweldingsize, "oi", INT) \
    X(scenesetxyzcenter, zo_importer3d_scenesetxyzcenter, "oi", INT) \
    X(scenesetycenter, zo_importer3d_scenesetycenter, "oi", INT) \
    X(scenesetpivotcenter, zo_importer3d_scenesetpivotcenter, "oi", INT) \
    X(scenesettexturecompression, zo_importer3d_scenesettexturecompression, "oi", INT) \
    X(scenesetlightraytracing, zo_importer3d_scenesetlightraytracing, "oi", INT) \
    X(scenesetlightradiosity, zo_importer3d_scenesetlightradiosity, "oi", INT) \
    X(scenesetfastradiosity, zo_importer3d_scenesetfastradiosity, "oi", INT) \
    X(scenesetscale, zo_importer3d_scenesetscale, "oi", INT) \
    X(scenesetradiosityiteration, zo_importer3d_scenesetradiosityiteration, "oi", INT) \
    X(scenesetradiosityradius, zo_importer3d_scenesetradiosityradius, "oi", INT) \
    X(scenesetradiosityattenuation, zo_importer3d_scenesetradiosityattenuation, "oi", INT) \
    X(scenesetcameraspeed, zo_importer3d_scenesetcameraspeed, "oi", INT) \
    X(scenesetquaternspeed, zo_importer3d_scenesetquaternspeed, "oi", INT) \
    X(scenesetmorphspeed, zo_importer3d_scenesetmorphspeed, "oi", INT) \
    X(scenesetreleaselight, zo_importer3d_scenesetreleaselight, "oi", INT) \
    X(scenesetsmoothlight, zo_importer3d_scenesetsmoothlight, "oi", INT) \
    X(scenesetforcenormal, zo_importer3d_scenesetforcenormal, "oi", INT) \
    X(scenesetpreserveemptyobject, zo_importer3d_scenesetpreserveemptyobject, "oi", INT) \
    X(scenesetreleasefirstframe, zo_importer3d_scenesetreleasefirstframe, "oi", INT) \
    X(scenesethierarchisedanimation, zo_importer3d_scenesethierarchisedanimation, "oi", INT) \
    X(scenesetcrunch, zo_importer3d_scenesetcrunch, "oi", INT) \
    X(scenesetambientlight, zo_importer3d_scenesetambientlight, "oiii", INT) \
    X(scenemergescene, zo_importer3d_scenemergescene, "op", INT) \
    X(sceneinsertcameraangle, cameraanglescript, "offfiii", INT) \
    X(sceneinsertcameratarget, cameratargetscript, "offffffi", INT) \
    X(sceneinsertcameraquatern, zo_importer3d_sceneinsertcameraquatern, "offfffff", INT) \
    X(materialinsert, zo_importer3d_materialinsert, "ot", INT) \
    X(materialinsertchannel, zo_importer3d_materialinsertchannel, "opttiiii", INT) \
    X(materialsetparent, zo_importer3d_materialsetparent, "ot", INT) \
    X(materialsetcollisionid, zo_importer3d_materialsetcollisionid, "oi", INT) \
    X(materialsethidden, zo_importer3d_materialsethidden, "oi", INT) \
    X(materialsetlod, zo_importer3d_materialsetlod, "oi", INT) \
    X(materialsetzlimit, zo_importer3d_materialsetzlimit, "oi", INT) \
    X(materialsettwosided, zo_importer3d_materialsettwosided, "oi", INT) \
    X(materialseteffectchannel, zo_importer3d_materialseteffectchannel, "oi", INT) \
    X(materialsetsmoothinggroup, zo_importer3d_materialsetsmoothinggroup, "oi", INT) \
    X(materialsetsmoothlight, zo_importer3d_materialsetsmoothlight, "oi", INT) \
    X(materialsetsimplelight, zo_importer3d_materialsetsimplelight, "oi", INT) \
    X(materialsetsprite, zo_importer3d_materialsetsprite, "oi", INT) \
    X(materialsetfacemap, zo_importer3d_materialsetfacemap, "oi", INT) \
    X(materialsetcubemap, zo_importer3d_materialsetcubemap, "oi", INT) \
    X(materialsetspheremap, zo_importer3d_materialsetspheremap, "oi", INT) \
    X(materialsetforcenormal, zo_importer3d_materialsetforcenormal, "oi", INT) \
    X(materialsetenvlight, zo_importer3d_materialsetenvlight, "oi", INT) \
    X(materialsetenvmap, zo_importer3d_materialsetenvmap, "oi", INT) \
    X(materialsetrefmap, zo_importer3d_materialsetrefmap, "oi", INT) \
    X(materialsetabsmap, zo_importer3d_materialsetabsmap, "oi", INT) \
    X(materialsetmipmap, zo_importer3d_materialsetmipmap, "oi", INT) \
    X(materialsetfiltering, zo_importer3d_materialsetfiltering, "oi", INT) \
    X(materialsetcompression, zo_importer3d_materialsetcompression, "oi", INT) \
    X(materialsetdynamic, zo_importer3d_materialsetdynamic, "oi", INT) \
    X(materialsetanimblock, zo_importer3d_materialsetanimblock, "oiii", INT) \
    X(materialsetanimscroll, zo_importer3d_materialsetanimscroll, "oiii", INT) \
    X(materialsetanimwave, zo_importer3d_materialsetanimwave, "oiii", INT) \
    X(materialsetanimtexture, zo_importer3d_materialsetanimtexture, "oiii", INT) \
    X(objinsert, zo_importer3d_objinsert, "otfff", INT) \
    X(objinsertchannel, zo_importer3d_objinsertchannel, "ottiiii", INT) \
    X(objsetparent, zo_importer3d_objsetparent, "ot", INT) \
    X(objsetcollisionid, zo_importer3d_objsetcollisionid, "oi", INT) \
    X(objsetempty, zo_importer3d_objsetempty, "oi", INT) \
    X(objsethidden, zo_importer3d_objsethidden, "oi", INT) \
    X(objsetlod, zo_importer3d_objsetlod, "oi", INT) \
    X(objsetzlimit, zo_importer3d_objsetzlimit, "oi", INT) \
    X(objsetexplode, zo_importer3d_objsetexplode, "oi", INT) \
    X(objsettwosided, zo_importer3d_objsettwosided, "oi", INT) \
    X(objseteffectchannel, zo_importer3d_objseteffectchannel, "oi", INT) \
    X(objsetsmoothlight, zo_importer3d_objsetsmoothlight, "oi", INT) \
    X(objsetsimplelight, zo_importer3d_objsetsimplelight, "oi", INT) \
    X(objsetsprite, zo_importer3d_objsetsprite, "oi", INT) \
    X(objsetfacemap, zo_importer3d_objsetfacemap, "oi", INT) \
    X(objsetcubemap, zo_importer3d_objsetcubemap, "oi", INT) \
    X(objsetspheremap, zo_importer3d_objsetspheremap, "oi", INT) \
    X(objsetforcenormal, zo_importer3d_objsetforcenormal, "oi", INT) \
    X(objsetenvlight, zo_importer3d_objsetenvlight, "oi", INT) \
    X(objsetenvmap, zo_importer3d_objsetenvmap, "oi", INT) \
    X(objsetrefmap, zo_importer3d_objsetrefmap, "oi", INT) \
    X(objsetabsmap, zo_importer3d_objsetabsmap, "oi", INT) \
    X(objinsertanimquatern, zo_importer3d_objinsertanimquatern, "offfffff", INT) \
    X(objinsertanimmatrix, zo_importer3d_objinsertanimmatrix, "offffffffffff", INT) \
    X(objinsertanimangle, animanglescript, "offfiii", INT) \
    X(vertexinsert, zo_importer3d_vertexinsert, "offf", INT) \
    X(vertexweight, zo_importer3d_vertexweight, "oit", INT) \
    X(faceinsert, faceinsertscript, "offffffffft", INT) \
    X(faceinsertindexed, zo_importer3d_faceinsertindexed, "oiiit", INT) \
    X(faceweight, zo_importer3d_faceweight, "oititit", INT) \
    X(facesetcolor, zo_importer3d_facesetcolor, "oiiiiiiiii", INT) \
    X(faceinsertchannel, faceinsertchannelscript, "offffffiiiitt", INT) \
    X(facesettwosided, zo_importer3d_facesettwosided, "oi", INT) \
    X(faceseteffectchannel, zo_importer3d_faceseteffectchannel, "oi", INT) \
    X(facesetsmoothinggroup, zo_importer3d_facesetsmoothinggroup, "oi", INT) \
    X(lightinsert, lightinsertscript, "otffffiii", INT)
// clang-format on

#define GEN_ZO_IMPORTER3D_DEFINE(name, fn, kinds, kind)                                            \
    ZO_VUBWRAP_DEFINE(importer3d, importer3d_scriptsource, name, fn, kinds)
// First expansion, which must precede the table because its entries refer to these wrappers. The
// result kind is ignored here and used only by the table. Read that kind with care: VOID marks
// functions that return a pointer, such as getfield, while INT also covers functions that return
// nothing, such as usefield and updatefield.
ZO_IMPORTER3D_SCRIPT(GEN_ZO_IMPORTER3D_DEFINE)

static const zo_tvubreg importer3d_scripttable[] = {
#define GEN_ZO_IMPORTER3D_ENTRY(name, fn, kinds, kind)                                             \
    ZO_VUBWRAP_ENTRY(importer3d, "zo_importer3d_", name, kind)
    ZO_IMPORTER3D_SCRIPT(GEN_ZO_IMPORTER3D_ENTRY)};

// Stops the build when a row is added or lost by accident. A deliberate change to the list needs
// the new total here, in both the number and the message.
static_assert(sizeof(importer3d_scripttable) / sizeof(importer3d_scripttable[0]) == 111,
              "the importer registers 111 script names");

// Makes the operations known to one script instance. It is itself a row of the list, so a script
// that has the table can call it with another script as the argument.
void zo_importer3d_ginstall(zo_tvub *script)
{
    // The count is computed from the table, so registration follows the list without a second
    // number to maintain.
    zo_vub_registertable(
        script, importer3d_scripttable,
        (int32_t)(sizeof(importer3d_scripttable) / sizeof(importer3d_scripttable[0])));
}
