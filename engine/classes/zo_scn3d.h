// Class-layer wrapper of a scene: found for a scene record, it forwards to the scene
// operations.
#pragma once

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/classes/zo_classwrapper.h"

// Rows: (result, method, parameters, function, call arguments).
// clang-format off
#define ZO_SCN3D_CLASS(X) \
    X(uint32_t, getquaternspeed, (), zo_scn3d_getquaternspeed, (record)) \
    X(int32_t, getnbobj3d, (), zo_scn3d_getnbobj3d, (record)) \
    X(zo_tobj3d *, getnamedobj3d, (const char *name), zo_scn3d_getnamedobj3d, (record, name)) \
    X(int32_t, getobj3dparent, (int32_t i), zo_scn3d_getobj3dparent, (record, i)) \
    X(void, linkobj3d, (int32_t child, int32_t parent), zo_scn3d_linkobj3d, (record, child, parent)) \
    X(void, unlinkobj3d, (int32_t i), zo_scn3d_unlinkobj3d, (record, i)) \
    X(void, unhierarchyquatern, (), zo_scn3d_unhierarchyquatern, (record)) \
    X(void, setquaternspeed, (uint32_t speed), zo_scn3d_setquaternspeed, (record, speed)) \
    X(void, insertanim, (int32_t index, zo_tscn3d *source), zo_scn3d_insertanim, (record, index, source)) \
    X(void, deleteanim, (int32_t index, int32_t count), zo_scn3d_deleteanim, (record, index, count)) \
    X(void, freeanim, (), zo_scn3d_freeanim, (record)) \
    X(int32_t, optimizeanim, (), zo_scn3d_optimizeanim, (record)) \
    X(zo_tscn3d *, copy, (), zo_scn3d_copy, (record)) \
    X(void, save, (const char *path), zo_scn3d_save, (record, path)) \
    X(int32_t, savechunck, (int32_t file), zo_scn3d_savechunck, (record, file)) \
    X(void, check, (), zo_scn3d_check, (record)) \
    X(void, exportanim, (const char *path), zo_scn3d_exportanim, (record, path)) \
    X(int32_t, insertmaterial3d, (zo_tbitmap *picture, int32_t compression), zo_scn3d_insertmaterial3d, (record, picture, compression)) \
    X(void, deletematerial3d, (int32_t index), zo_scn3d_deletematerial3d, (record, index)) \
    X(void, replacematerial3d, (zo_tbitmap *picture, int32_t index), zo_scn3d_replacematerial3d, (record, picture, index)) \
    X(void, purgematerial3d, (), zo_scn3d_purgematerial3d, (record)) \
    X(int32_t, getnbmaterial3d, (), zo_scn3d_getnbmaterial3d, (record)) \
    X(zo_tmaterial3d *, getindexedmaterial3d, (int32_t index), zo_scn3d_getindexedmaterial3d, (record, index)) \
    X(zo_tmaterial3d *, getnamedmaterial3d, (const char *name), zo_scn3d_getnamedmaterial3d, (record, name)) \
    X(int32_t, getmaterial3dindex, (zo_tmaterial3d *material), zo_scn3d_getmaterial3dindex, (record, material)) \
    X(int32_t, insertobj3d, (const char *name, float x, float y, float z), zo_scn3d_insertobj3d, (record, name, x, y, z)) \
    X(void, deleteobj3d, (int32_t index), zo_scn3d_deleteobj3d, (record, index)) \
    X(void, calculatebox, (float *minx, float *maxx, float *miny, float *maxy, float *minz, float *maxz), zo_scn3d_calculatebox, (record, minx, maxx, miny, maxy, minz, maxz)) \
    X(void, calculatesphere, (float *x, float *y, float *z, float *radius), zo_scn3d_calculatesphere, (record, x, y, z, radius)) \
    X(void, createbox, (const char *name, float x, float y, float z, float hx, float hy, float hz, int32_t material, int32_t rendermode, int32_t alpha, int32_t red, int32_t green, int32_t blue), zo_scn3d_createbox, (record, name, x, y, z, hx, hy, hz, material, rendermode, alpha, red, green, blue)) \
    X(void, createsphere, (const char *name, float x, float y, float z, float radius, int32_t subdivision, int32_t material, int32_t rendermode, int32_t alpha, int32_t red, int32_t green, int32_t blue), zo_scn3d_createsphere, (record, name, x, y, z, radius, subdivision, material, rendermode, alpha, red, green, blue)) \
    X(void, display, (), zo_scn3d_display, (record)) \
    X(void, updatematrix, (), zo_scn3d_updatematrix, (record)) \
    X(void, transform2d, (), zo_scn3d_transform2d, (record)) \
    X(void, blend2d, (uint32_t counter, int32_t flags, float factor), zo_scn3d_blend2d, (record, counter, flags, factor)) \
    X(void, transform3d, (), zo_scn3d_transform3d, (record)) \
    X(void, blend3d, (uint32_t counter, int32_t flags, float factor), zo_scn3d_blend3d, (record, counter, flags, factor)) \
    X(void, displaytransform, (), zo_scn3d_displaytransform, (record)) \
    X(void, getenvlightcolor, (float *r, float *g, float *b), zo_scn3d_getenvlightcolor, (record, r, g, b)) \
    X(void, setenvlightcolor, (float r, float g, float b), zo_scn3d_setenvlightcolor, (record, r, g, b)) \
    X(void, clearlight, (), zo_scn3d_clearlight, (record)) \
    X(void, addambient, (int32_t r, int32_t g, int32_t b), zo_scn3d_addambient, (record, r, g, b)) \
    X(void, addambientdst, (int32_t r, int32_t g, int32_t b), zo_scn3d_addambientdst, (record, r, g, b)) \
    X(void, mulambient, (float r, float g, float b), zo_scn3d_mulambient, (record, r, g, b)) \
    X(void, mulambientdst, (int32_t r, int32_t g, int32_t b), zo_scn3d_mulambientdst, (record, r, g, b)) \
    X(int32_t, addomni, (int32_t r, int32_t g, int32_t b, float x, float y, float z, float radius), zo_scn3d_addomni, (record, r, g, b, x, y, z, radius)) \
    X(void, addomniraytrace, (int32_t r, int32_t g, int32_t b, float x, float y, float z, float radius), zo_scn3d_addomniraytrace, (record, r, g, b, x, y, z, radius)) \
    X(int32_t, addomnidst, (int32_t r, int32_t g, int32_t b, float x, float y, float z, float radius), zo_scn3d_addomnidst, (record, r, g, b, x, y, z, radius)) \
    X(int32_t, addparallelomnidst, (int32_t r, int32_t g, int32_t b, float ax, float ay, float az, float x, float y, float z, float radius), zo_scn3d_addparallelomnidst, (record, r, g, b, ax, ay, az, x, y, z, radius)) \
    X(void, addradiosity, (int32_t passes, int32_t raytraced, float radiusfactor, float attenuation), zo_scn3d_addradiosity, (record, passes, raytraced, radiusfactor, attenuation)) \
    X(void, smoothlight, (), zo_scn3d_smoothlight, (record)) \
    X(int32_t, testcol3dcylindersrc, (uint32_t mask, float x, float y, float z, float radius, float *ex, float *ey, float *ez, int32_t *obj3d, int32_t *face, float *nx, float *ny, float *nz), zo_scn3d_testcol3dcylindersrc, (record, mask, x, y, z, radius, ex, ey, ez, obj3d, face, nx, ny, nz)) \
    X(int32_t, testcol3dcylinderdst, (uint32_t mask, float x, float y, float z, float radius, float *ex, float *ey, float *ez, int32_t *obj3d, int32_t *face, float *nx, float *ny, float *nz), zo_scn3d_testcol3dcylinderdst, (record, mask, x, y, z, radius, ex, ey, ez, obj3d, face, nx, ny, nz)) \
    X(int32_t, testcol3dspheresrc, (uint32_t mask, float x, float y, float z, float radius, float *rx, float *ry, float *rz, int32_t *obj3d, int32_t *face, float *nx, float *ny, float *nz), zo_scn3d_testcol3dspheresrc, (record, mask, x, y, z, radius, rx, ry, rz, obj3d, face, nx, ny, nz)) \
    X(int32_t, testcol3dspheredst, (uint32_t mask, float x, float y, float z, float radius, float *rx, float *ry, float *rz, int32_t *obj3d, int32_t *face, float *nx, float *ny, float *nz), zo_scn3d_testcol3dspheredst, (record, mask, x, y, z, radius, rx, ry, rz, obj3d, face, nx, ny, nz))
// clang-format on

class zo_scn3d
    : public zo_classwrapper<zo_scn3d, zo_tscn3d, zo_scn3d_getparentclass, zo_scn3d_setparentclass>
{
public:
    // The text names the header and not the scene, so it is the same for every wrapper and takes
    // no room in the object. It has to be spelled by hand: renaming the header does not change it,
    // and nothing at compile time compares the two.
    static constexpr char source[] = "zo_scn3d.h";

    // The scene passed here becomes the record that the forwarding methods hand on as their first
    // argument. Explicit keeps a zo_tscn3d pointer, such as the result of copy, from converting
    // silently into a wrapper. Within this class load goes through bindnew, while
    // zo_skin::getscn3d looks up the wrapper of an existing scene with getparentclass. After
    // zo_model::insertskin the scene has been taken over or freed, so the caller must no longer
    // treat the record behind this wrapper as its own.
    explicit zo_scn3d(zo_tscn3d *scene) : zo_classwrapper(scene) {}

    // A scene read from a file gets a new wrapper; null when the file gives none.
    static zo_scn3d *load(const char *path) { return bindnew(zo_scn3d_load(path)); }

    // These methods trade in records, not wrappers: copy answers a zo_tscn3d and getnamedobj3d a
    // zo_tobj3d, unlike load, which answers a wrapper. Pictures and animation sources also go in
    // as records. Argument order and types differ between similar rows, and the compiler accepts
    // some mix-ups. replacematerial3d takes the picture before the index, while insertanim takes
    // the index first. mulambient takes float factors but mulambientdst takes int32_t, so 1.5f
    // passed to the second arrives as 1 and 0.5f as 0.
    ZO_SCN3D_CLASS(ZO_CLASS_METHOD)
};
