// Script registration of the scene module: the record, lifecycle and accessor
// operations under their own names.
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Makes the scene operations callable from scripts through one list, ZO_SCN3D_SCRIPT, which is
// expanded twice: once into wrapper functions and once into the table that zo_scn3d_ginstall
// registers. An entry gives the script name without its prefix, the function to call, one letter
// per argument and the kind of result. Most entries name the native operation directly. The small
// static functions stand in where the script's argument order or result differs, or where a field
// is reached without an operation of its own.
static const char scn3d_scriptsource[] = "zo_scn3d";

// Code pointers from scripts are called only when they name a registered function.
static void setparentscript(zo_tscn3d *scene, void *parent, void *callback)
{
    // The operation receives what zo_vub_checkcallback returns for the script's pointer, not the
    // pointer itself. The parent is passed on as it came.
    zo_scn3d_setparentclass(
        scene, parent,
        (zo_tscn3dcallback)zo_vub_checkcallback("zo_scn3d_setparentclass", callback));
}

// A null object is reported too.
static int32_t getobj3dindexscript(zo_tscn3d *scene, zo_tobj3d *object)
{
    // No test is made here: the null report belongs to the second "o" in this entry's argument
    // letters, where other pointer arguments are listed as "p".
    return zo_scn3d_getobj3dindex(scene, object);
}

// Floats first for the script, angles first for the operation.
static void setcamerascript(zo_tscn3d *scene, float x, float y, float z, int32_t ax, int32_t ay,
                            int32_t az)
{
    // Integers and floats convert silently, so a mix-up of the two groups would still compile. A
    // script call with 1.5, 2, 3, 0, 1024, 0 must arrive as angles 0, 1024, 0 and position 1.5, 2,
    // 3; swapped, 1.5 would be cut to 1.
    zo_scn3d_setcamera(scene, ax, ay, az, x, y, z);
}

// Positions first for the script, angles first for the operations.
static void insertcameraanimanglescript(zo_tscn3d *scene, int32_t index, float x, float y, float z,
                                        int32_t a1, int32_t a2, int32_t a3)
{
    // The index stays in front, and the order within each group of three is kept; only the two
    // groups change places.
    zo_scn3d_insertcameraanimangle(scene, index, a1, a2, a3, x, y, z);
}
// Unlike the insertion above, both sides take the position first here, so nothing is rearranged.
// The results go straight into the script's variables: three float pointers ("FFF") and three
// integer pointers ("III").
static void getcameraanimanglescript(zo_tscn3d *scene, int32_t index, float *x, float *y, float *z,
                                     int32_t *a1, int32_t *a2, int32_t *a3)
{
    zo_scn3d_getcameraanimangle(scene, index, x, y, z, a1, a2, a3);
}

// The four handle functions read or write the scene's field directly and do not test the scene, so
// it must not be null. Their entries list it as "o". A handle is an untyped pointer that passes
// through unchanged, null included.
static void *getstaticgeomhandlescript(zo_tscn3d *scene)
{
    return scene->staticgeom;
}
// The previous handle is overwritten without being released. A script that still needs it has to
// fetch it before setting a new one.
static void setstaticgeomhandlescript(zo_tscn3d *scene, void *handle)
{
    scene->staticgeom = handle;
}
static void *getdynamicgeomhandlescript(zo_tscn3d *scene)
{
    return scene->dynamicgeom;
}
static void setdynamicgeomhandlescript(zo_tscn3d *scene, void *handle)
{
    scene->dynamicgeom = handle;
}

// Scripts get 0 back; the index is for native callers.
static void insertobj3dscript(zo_tscn3d *scene, const char *name, float x, float y, float z)
{
    // The index is dropped by making this function void. Naming the native operation in the list
    // instead would hand its return value to the script.
    zo_scn3d_insertobj3d(scene, name, x, y, z);
}

// Smoothing group before the object for the script; a null array is reported.
static void insertobj3dfacescript(zo_tscn3d *scene, int32_t smoothgroup, int32_t index,
                                  int32_t nbchannel, int32_t effectchannel,
                                  const int32_t *materials, const int32_t *alphas,
                                  const int32_t *reds, const int32_t *greens, const int32_t *blues,
                                  const int32_t *rendermodes, int32_t doublesided)
{
    // The four integers after the scene have the same type, so the compiler cannot notice a wrong
    // order. A script call starting with 4, 7, 2, 0 means smoothing group 4, object 7, 2 channels
    // and effect channel 0, and reaches the operation as 7, 2, 0, 4. The six arrays that follow
    // keep their order.
    zo_scn3d_insertobj3dface(scene, index, nbchannel, effectchannel, smoothgroup, materials, alphas,
                             reds, greens, blues, rendermodes, doublesided);
}

// Counter, factor, flags for the script; counter, flags, factor for the operations.
static void blend2dscript(zo_tscn3d *scene, int32_t counter, float factor, int32_t flags)
{
    // A script integer is signed while the counter is not, so -1 arrives as 4294967295. Script
    // arguments 10, 0.5, 3 become counter 10, flags 3, factor 0.5; without the exchange the factor
    // would be cut to 0 as an integer.
    zo_scn3d_blend2d(scene, (uint32_t)counter, flags, factor);
}
// Takes the same argument letters as the 2D version, "oifi", so the factor and flags change places
// here too.
static void blend3dscript(zo_tscn3d *scene, int32_t counter, float factor, int32_t flags)
{
    zo_scn3d_blend3d(scene, (uint32_t)counter, flags, factor);
}

// The scene-level mappings: every object in order, all four channels.
static void eachobject(zo_tscn3d *scene, void (*map)(zo_tobj3d *, int32_t))
{
    // The mapping function gets only the object and the channel number, never the scene. An empty
    // scene makes no call at all.
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        map(&scene->obj3d[k], -1);
}
// The three mapping entries differ only in the function handed to eachobject. Another one would
// need an object function with the same two parameters, a small function like these and a line in
// the list.
static void facemapscript(zo_tscn3d *scene)
{
    eachobject(scene, zo_obj3d_facemap);
}
static void cubemapscript(zo_tscn3d *scene)
{
    eachobject(scene, zo_obj3d_cubemap);
}
static void spheremapscript(zo_tscn3d *scene)
{
    eachobject(scene, zo_obj3d_spheremap);
}

// The script's argument orders: camera position before its matrix, the reference point
// before the colour, the ray-traced switch last.
static int32_t addomnistaticscript(zo_tscn3d *scene, zo_toctree *octree, float camx, float camy,
                                   float camz, zo_teng3dmatrix *matrix, int32_t r, int32_t g,
                                   int32_t b, float lx, float ly, float lz, float radius)
{
    // The operation wants the matrix and colour before the camera position, so the camera's three
    // floats move from before the matrix to just before the light's three. Both triples are plain
    // floats, which makes their order here the only thing telling them apart. The result goes back
    // to the script.
    return zo_scn3d_addomnistatic(scene, octree, matrix, r, g, b, camx, camy, camz, lx, ly, lz,
                                  radius);
}
static int32_t addparallelomnidstscript(zo_tscn3d *scene, float ax, float ay, float az, int32_t r,
                                        int32_t g, int32_t b, float x, float y, float z,
                                        float radius)
{
    // The first float triple moves behind the colour. In the operation it is followed directly by
    // x, y, z and the radius, seven floats in a row whose order the compiler cannot check.
    return zo_scn3d_addparallelomnidst(scene, r, g, b, ax, ay, az, x, y, z, radius);
}
static void addradiosityscript(zo_tscn3d *scene, int32_t passes, float radiusfactor,
                               float attenuation, int32_t raytraced)
{
    // Script arguments 2, 1.5, 0.8, 1 reach the operation as 2 passes, ray tracing 1, radius
    // factor 1.5 and attenuation 0.8.
    zo_scn3d_addradiosity(scene, passes, raytraced, radiusfactor, attenuation);
}

// clang-format off
#define ZO_SCN3D_SCRIPT(X) \
    X(ginstall, zo_scn3d_ginstall, "o", INT) \
    X(getparentclass, zo_scn3d_getparentclass, "o", VOID) \
    X(setparentclass, setparentscript, "opp", INT) \
    X(checkgeom, zo_scn3d_checkgeom, "o", INT) \
    X(install, zo_scn3d_install, "o", INT) \
    X(uninstall, zo_scn3d_uninstall, "o", INT) \
    X(new, zo_scn3d_new, "", VOID) \
    X(load, zo_scn3d_load, "t", VOID) \
    X(loadchunck, zo_scn3d_loadchunck, "iii", VOID) \
    X(save, zo_scn3d_save, "ot", INT) \
    X(savechunck, zo_scn3d_savechunck, "oi", INT) \
    X(free, zo_scn3d_free, "o", INT) \
    X(display, zo_scn3d_display, "o", INT) \
    X(updatematrix, zo_scn3d_updatematrix, "o", INT) \
    X(transform2d, zo_scn3d_transform2d, "o", INT) \
    X(blend2d, blend2dscript, "oifi", INT) \
    X(transform3d, zo_scn3d_transform3d, "o", INT) \
    X(blend3d, blend3dscript, "oifi", INT) \
    X(displaytransform, zo_scn3d_displaytransform, "o", INT) \
    X(rebuildnormal, zo_scn3d_rebuildnormal, "o", INT) \
    X(check, zo_scn3d_check, "o", INT) \
    X(cleanupfacematerial, zo_scn3d_cleanupfacematerial, "o", INT) \
    X(insertoctree, zo_scn3d_insertoctree, "o", INT) \
    X(deleteoctree, zo_scn3d_deleteoctree, "o", INT) \
    X(trianglify, zo_scn3d_trianglify, "o", INT) \
    X(ngonify, zo_scn3d_ngonify, "oi", INT) \
    X(sortobj3d, zo_scn3d_sortobj3d, "o", INT) \
    X(getnbparentobj3d, zo_scn3d_getnbparentobj3d, "p", INT) \
    X(getindexedparentobj3d, zo_scn3d_getindexedparentobj3d, "pi", INT) \
    X(getnbobj3d, zo_scn3d_getnbobj3d, "o", INT) \
    X(getindexedobj3d, zo_scn3d_getindexedobj3d, "oi", VOID) \
    X(getnamedobj3d, zo_scn3d_getnamedobj3d, "ot", VOID) \
    X(getobj3dindex, getobj3dindexscript, "oo", INT) \
    X(getobj3dparent, zo_scn3d_getobj3dparent, "oi", INT) \
    X(getobj3dnbchild, zo_scn3d_getobj3dnbchild, "oi", INT) \
    X(getobj3dchild, zo_scn3d_getobj3dchild, "oii", INT) \
    X(isparentobj3d, zo_scn3d_isparentobj3d, "oii", INT) \
    X(linkobj3d, zo_scn3d_linkobj3d, "oii", INT) \
    X(unlinkobj3d, zo_scn3d_unlinkobj3d, "oi", INT) \
    X(unhierarchyquatern, zo_scn3d_unhierarchyquatern, "o", INT) \
    X(mergescn3d, zo_scn3d_mergescn3d, "op", INT) \
    X(copyobj3d, zo_scn3d_copyobj3d, "oi", INT) \
    X(explodeobj3d, zo_scn3d_explodeobj3d, "oif", INT) \
    X(facemap, facemapscript, "o", INT) \
    X(cubemap, cubemapscript, "o", INT) \
    X(spheremap, spheremapscript, "o", INT) \
    X(getenvlightcolor, zo_scn3d_getenvlightcolor, "oFFF", INT) \
    X(setenvlightcolor, zo_scn3d_setenvlightcolor, "offf", INT) \
    X(clearlight, zo_scn3d_clearlight, "o", INT) \
    X(addambient, zo_scn3d_addambient, "oiii", INT) \
    X(addambientdst, zo_scn3d_addambientdst, "oiii", INT) \
    X(mulambient, zo_scn3d_mulambient, "offf", INT) \
    X(mulambientdst, zo_scn3d_mulambientdst, "oiii", INT) \
    X(addomni, zo_scn3d_addomni, "oiiiffff", INT) \
    X(addomnistatic, addomnistaticscript, "opfffpiiiffff", INT) \
    X(addomnidst, zo_scn3d_addomnidst, "oiiiffff", INT) \
    X(addparallelomnidst, addparallelomnidstscript, "offfiiiffff", INT) \
    X(addomniraytrace, zo_scn3d_addomniraytrace, "oiiiffff", INT) \
    X(addradiosity, addradiosityscript, "oiffi", INT) \
    X(smoothlight, zo_scn3d_smoothlight, "o", INT) \
    X(updatenbmaxanim, zo_scn3d_updatenbmaxanim, "o", INT) \
    X(exportanim, zo_scn3d_exportanim, "ot", INT) \
    X(optimizeanim, zo_scn3d_optimizeanim, "o", INT) \
    X(copy, zo_scn3d_copy, "o", VOID) \
    X(weld, zo_scn3d_weld, "o", INT) \
    X(scale, zo_scn3d_scale, "of", INT) \
    X(optimizeface, zo_scn3d_optimizeface, "oi", INT) \
    X(insertanim, zo_scn3d_insertanim, "oip", INT) \
    X(deleteanim, zo_scn3d_deleteanim, "oii", INT) \
    X(freeanim, zo_scn3d_freeanim, "o", INT) \
    X(getnbcameraanim, zo_scn3d_getnbcameraanim, "o", INT) \
    X(insertcameraanimarray, zo_scn3d_insertcameraanimarray, "oiip", INT) \
    X(insertcameraanim, zo_scn3d_insertcameraanim, "oip", INT) \
    X(insertcameraanimangle, insertcameraanimanglescript, "oifffiii", INT) \
    X(getcameraanimangle, getcameraanimanglescript, "oiFFFIII", INT) \
    X(deletecameraanim, zo_scn3d_deletecameraanim, "oii", INT) \
    X(freecameraanim, zo_scn3d_freecameraanim, "o", INT) \
    X(insertobj3d, insertobj3dscript, "otfff", INT) \
    X(deleteobj3d, zo_scn3d_deleteobj3d, "oi", INT) \
    X(insertobj3dsimpleface, zo_scn3d_insertobj3dsimpleface, "piiiiiiiiii", INT) \
    X(insertobj3dface, insertobj3dfacescript, "oiiiiooooooi", INT) \
    X(calculatesphere, zo_scn3d_calculatesphere, "oFFFF", INT) \
    X(calculatebox, zo_scn3d_calculatebox, "oFFFFFF", INT) \
    X(createbox, zo_scn3d_createbox, "otffffffiiiiii", INT) \
    X(createsphere, zo_scn3d_createsphere, "otffffiiiiiii", INT) \
    X(getname, zo_scn3d_getname, "o", VOID) \
    X(setname, zo_scn3d_setname, "ot", INT) \
    X(getflag, zo_scn3d_getflag, "o", INT) \
    X(setflag, zo_scn3d_setflag, "oi", INT) \
    X(getfield, zo_scn3d_getfield, "o", VOID) \
    X(setfield, zo_scn3d_setfield, "op", INT) \
    X(getmatrix1, zo_scn3d_getmatrix1, "o", VOID) \
    X(getmatrix2, zo_scn3d_getmatrix2, "o", VOID) \
    X(getcameraspeed, zo_scn3d_getcameraspeed, "o", INT) \
    X(setcameraspeed, zo_scn3d_setcameraspeed, "oi", INT) \
    X(getquaternspeed, zo_scn3d_getquaternspeed, "o", INT) \
    X(setquaternspeed, zo_scn3d_setquaternspeed, "oi", INT) \
    X(getmorphspeed, zo_scn3d_getmorphspeed, "o", INT) \
    X(setmorphspeed, zo_scn3d_setmorphspeed, "oi", INT) \
    X(getnbmaxanim, zo_scn3d_getnbmaxanim, "o", INT) \
    X(getcount, zo_scn3d_getcount, "o", INT) \
    X(setcount, zo_scn3d_setcount, "oi", INT) \
    X(addcount, zo_scn3d_addcount, "oi", INT) \
    X(getcameracount, zo_scn3d_getcameracount, "o", INT) \
    X(setcameracount, zo_scn3d_setcameracount, "oi", INT) \
    X(getquaterncount, zo_scn3d_getquaterncount, "o", INT) \
    X(setquaterncount, zo_scn3d_setquaterncount, "oi", INT) \
    X(getmorphcount, zo_scn3d_getmorphcount, "o", INT) \
    X(setmorphcount, zo_scn3d_setmorphcount, "oi", INT) \
    X(getcamera, zo_scn3d_getcamera, "oFFF", INT) \
    X(setcamera, setcamerascript, "offfiii", INT) \
    X(insertmaterial3d, zo_scn3d_insertmaterial3d, "ooi", INT) \
    X(deletematerial3d, zo_scn3d_deletematerial3d, "oi", INT) \
    X(replacematerial3d, zo_scn3d_replacematerial3d, "opi", INT) \
    X(purgematerial3d, zo_scn3d_purgematerial3d, "p", INT) \
    X(getnbmaterial3d, zo_scn3d_getnbmaterial3d, "o", INT) \
    X(getindexedmaterial3d, zo_scn3d_getindexedmaterial3d, "oi", VOID) \
    X(getnamedmaterial3d, zo_scn3d_getnamedmaterial3d, "ot", VOID) \
    X(getmaterial3dindex, zo_scn3d_getmaterial3dindex, "oo", INT) \
    X(getgeom, zo_scn3d_getgeom, "o", VOID) \
    X(setgeom, zo_scn3d_setgeom, "op", INT) \
    X(getstaticgeomhandle, getstaticgeomhandlescript, "o", VOID) \
    X(setstaticgeomhandle, setstaticgeomhandlescript, "op", INT) \
    X(getdynamicgeomhandle, getdynamicgeomhandlescript, "o", VOID) \
    X(setdynamicgeomhandle, setdynamicgeomhandlescript, "op", INT) \
    X(printstatus, zo_scn3d_printstatus, "o", INT) \
    X(testcol3dcylindersrc, zo_scn3d_testcol3dcylindersrc, "oiffffFFFIIFFF", INT) \
    X(testcol3dcylinderdst, zo_scn3d_testcol3dcylinderdst, "oiffffFFFIIFFF", INT) \
    X(testcol3dspheresrc, zo_scn3d_testcol3dspheresrc, "oiffffFFFIIFFF", INT) \
    X(testcol3dspheredst, zo_scn3d_testcol3dspheredst, "oiffffFFFIIFFF", INT)
// clang-format on

#define GEN_ZO_SCN3D_DEFINE(name, fn, kinds, kind)                                                 \
    ZO_VUBWRAP_DEFINE(scn3d, scn3d_scriptsource, name, fn, kinds)
// Defines one wrapper per list entry and has to precede the table, whose entries refer to these
// wrappers. The entry X(blend2d, blend2dscript, "oifi", INT) yields a wrapper around blend2dscript
// and the script name zo_scn3d_blend2d. The letters must match the called function's parameters
// one for one: "i" for an integer, "f" for a float, "t" for text. VOID marks results that are
// pointers; INT also covers functions without a result. A new operation needs just one new line in
// the list.
ZO_SCN3D_SCRIPT(GEN_ZO_SCN3D_DEFINE)

static const zo_tvubreg scn3d_scripttable[] = {
#define GEN_ZO_SCN3D_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(scn3d, "zo_scn3d_", name, kind)
    ZO_SCN3D_SCRIPT(GEN_ZO_SCN3D_ENTRY)};

// The entry count is computed from the table's size, so it follows the list without being kept by
// hand. The table is static and stays in place for the whole run of the program.
void zo_scn3d_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, scn3d_scripttable,
                         (int32_t)(sizeof(scn3d_scripttable) / sizeof(scn3d_scripttable[0])));
}
