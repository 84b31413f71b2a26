// Script registration of the 3D engine core: every operation under its own name, and
// the functions that scripts alone have (welding option, render unit conversions,
// degree and frame-rate conversions, the collision record's accessors).
#include "engine/3d/core/zo_eng3d.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vubwrap.h"

static const char eng3d_scriptsource[] = "zo_eng3d";

// Reads the option back into the engine, so the option and the stored size agree.
static float eng3d_getweldingsize()
{
    const int32_t value = zo_field_getnamedkeyint(zo_sys_getfield(), "importer_weldingsize", -1);
    zo_eng3d_setweldingsize((float)value / 256.0f);
    return ptr_teng3d->weldingsize;
}

static float eng3d_convertrendertoscreenx(float u)
{
    return u * (float)zo_screen_getsizex() / 256.0f;
}

static float eng3d_convertrendertoscreeny(float u)
{
    return u * (float)zo_screen_getsizey() / 256.0f;
}

static float eng3d_getgenericfov()
{
    return ptr_teng3d->projection;
}

static float eng3d_degtorad(float degrees)
{
    return 6.2831855f * degrees / 360.0f;
}

static float eng3d_radtodeg(float radians)
{
    return 360.0f * radians / 6.2831855f;
}

// An animation speed counts frames per millisecond in 16.16 fixed point; both
// conversions work on the 32-bit product, which wraps as on the console.
static int32_t eng3d_convertanimationtofps(int32_t speed)
{
    return (int32_t)((uint32_t)speed * 1000u) >> 16;
}

static int32_t eng3d_convertfpstoanimation(int32_t fps)
{
    return (int32_t)((uint32_t)fps * 65536u) / 1000;
}

// The collision record, read and written by scripts.
static int32_t eng3d_getcol3dtype()
{
    return ptr_teng3dcol3dinfo->type;
}
static void eng3d_setcol3dtype(int32_t v)
{
    ptr_teng3dcol3dinfo->type = v;
}
static int32_t eng3d_getcol3dactor()
{
    return ptr_teng3dcol3dinfo->actor;
}
static void eng3d_setcol3dactor(int32_t v)
{
    ptr_teng3dcol3dinfo->actor = v;
}
static int32_t eng3d_getcol3deventbox()
{
    return ptr_teng3dcol3dinfo->eventbox;
}
static void eng3d_setcol3deventbox(int32_t v)
{
    ptr_teng3dcol3dinfo->eventbox = v;
}
static int32_t eng3d_getcol3dsector()
{
    return ptr_teng3dcol3dinfo->sector;
}
static void eng3d_setcol3dsector(int32_t v)
{
    ptr_teng3dcol3dinfo->sector = v;
}
static int32_t eng3d_getcol3dobj3d()
{
    return ptr_teng3dcol3dinfo->obj3d;
}
static void eng3d_setcol3dobj3d(int32_t v)
{
    ptr_teng3dcol3dinfo->obj3d = v;
}
static int32_t eng3d_getcol3dface()
{
    return ptr_teng3dcol3dinfo->face;
}
static void eng3d_setcol3dface(int32_t v)
{
    ptr_teng3dcol3dinfo->face = v;
}
static void eng3d_getcol3dpos(float *x, float *y, float *z)
{
    *x = ptr_teng3dcol3dinfo->posx;
    *y = ptr_teng3dcol3dinfo->posy;
    *z = ptr_teng3dcol3dinfo->posz;
}
static void eng3d_setcol3dpos(float x, float y, float z)
{
    ptr_teng3dcol3dinfo->posx = x;
    ptr_teng3dcol3dinfo->posy = y;
    ptr_teng3dcol3dinfo->posz = z;
}
static void eng3d_getcol3dnorm(float *x, float *y, float *z)
{
    *x = ptr_teng3dcol3dinfo->normx;
    *y = ptr_teng3dcol3dinfo->normy;
    *z = ptr_teng3dcol3dinfo->normz;
}
static void eng3d_setcol3dnorm(float x, float y, float z)
{
    ptr_teng3dcol3dinfo->normx = x;
    ptr_teng3dcol3dinfo->normy = y;
    ptr_teng3dcol3dinfo->normz = z;
}

// clang-format off
#define ZO_ENG3D_SCRIPT(X) \
    X(ginstall, zo_eng3d_ginstall, "o", INT) \
    X(install, zo_eng3d_install, "ii", INT) \
    X(uninstall, zo_eng3d_uninstall, "", INT) \
    X(switchtowireframe, zo_eng3d_switchtowireframe, "", INT) \
    X(switchtozbuffer, zo_eng3d_switchtozbuffer, "", INT) \
    X(clearscreen, zo_eng3d_clearscreen, "", INT) \
    X(getflag, zo_eng3d_getflag, "", INT) \
    X(getclippingxmin, zo_eng3d_getclippingxmin, "", INT) \
    X(getclippingxmax, zo_eng3d_getclippingxmax, "", INT) \
    X(getclippingymin, zo_eng3d_getclippingymin, "", INT) \
    X(getclippingymax, zo_eng3d_getclippingymax, "", INT) \
    X(getclippingzmax, zo_eng3d_getclippingzmax, "", INT) \
    X(getfov, zo_eng3d_getfov, "", INT) \
    X(isinstalled, zo_eng3d_isinstalled, "", INT) \
    X(isdisplaying, zo_eng3d_isdisplaying, "", INT) \
    X(getbackgroundcolor, zo_eng3d_getbackgroundcolor, "III", INT) \
    X(setbackgroundcolor, zo_eng3d_setbackgroundcolor, "iii", INT) \
    X(setclipping, zo_eng3d_setclipping, "iiiii", INT) \
    X(convertscreentorenderx, zo_eng3d_convertscreentorenderx, "f", FLOAT) \
    X(convertscreentorendery, zo_eng3d_convertscreentorendery, "f", FLOAT) \
    X(convertrendertoscreenx, eng3d_convertrendertoscreenx, "f", FLOAT) \
    X(convertrendertoscreeny, eng3d_convertrendertoscreeny, "f", FLOAT) \
    X(getweldingsize, eng3d_getweldingsize, "", FLOAT) \
    X(setweldingsize, zo_eng3d_setweldingsize, "f", INT) \
    X(setfov, zo_eng3d_setfov, "i", INT) \
    X(getgenericfov, eng3d_getgenericfov, "", FLOAT) \
    X(screencapture, zo_eng3d_screencapture, "pii", INT) \
    X(updatematerial, zo_eng3d_updatematerial, "opii", INT) \
    X(screentomaterial, zo_eng3d_screentomaterial, "o", INT) \
    X(getarctan, zo_eng3d_getarctan, "f", INT) \
    X(getfcos, zo_eng3d_getfcos, "i", FLOAT) \
    X(getfsin, zo_eng3d_getfsin, "i", FLOAT) \
    X(getftan, zo_eng3d_getftan, "i", FLOAT) \
    X(getarccos, zo_eng3d_getarccos, "f", INT) \
    X(getarcsin, zo_eng3d_getarcsin, "f", INT) \
    X(fastmodulo, zo_eng3d_fastmodulo, "ff", FLOAT) \
    X(sqrt, zo_eng3d_sqrt, "f", FLOAT) \
    X(fastsqrt, zo_eng3d_fastsqrt, "f", FLOAT) \
    X(fabsolute, zo_eng3d_fabsolute, "f", FLOAT) \
    X(iabsolute, zo_eng3d_iabsolute, "i", INT) \
    X(angtodeg, zo_eng3d_angtodeg, "i", FLOAT) \
    X(angtorad, zo_eng3d_angtorad, "i", FLOAT) \
    X(degtoang, zo_eng3d_degtoang, "f", INT) \
    X(radtoang, zo_eng3d_radtoang, "f", INT) \
    X(degtorad, eng3d_degtorad, "f", FLOAT) \
    X(radtodeg, eng3d_radtodeg, "f", FLOAT) \
    X(convertanimationtofps, eng3d_convertanimationtofps, "i", INT) \
    X(convertfpstoanimation, eng3d_convertfpstoanimation, "i", INT) \
    X(getcol3dtype, eng3d_getcol3dtype, "", INT) \
    X(setcol3dtype, eng3d_setcol3dtype, "i", INT) \
    X(getcol3dactor, eng3d_getcol3dactor, "", INT) \
    X(setcol3dactor, eng3d_setcol3dactor, "i", INT) \
    X(getcol3deventbox, eng3d_getcol3deventbox, "", INT) \
    X(setcol3deventbox, eng3d_setcol3deventbox, "i", INT) \
    X(getcol3dsector, eng3d_getcol3dsector, "", INT) \
    X(setcol3dsector, eng3d_setcol3dsector, "i", INT) \
    X(getcol3dobj3d, eng3d_getcol3dobj3d, "", INT) \
    X(setcol3dobj3d, eng3d_setcol3dobj3d, "i", INT) \
    X(getcol3dface, eng3d_getcol3dface, "", INT) \
    X(setcol3dface, eng3d_setcol3dface, "i", INT) \
    X(getcol3dpos, eng3d_getcol3dpos, "GGG", INT) \
    X(setcol3dpos, eng3d_setcol3dpos, "fff", INT) \
    X(getcol3dnorm, eng3d_getcol3dnorm, "GGG", INT) \
    X(setcol3dnorm, eng3d_setcol3dnorm, "fff", INT)
// clang-format on

#define GEN_ZO_ENG3D_DEFINE(name, fn, kinds, kind)                                                 \
    ZO_VUBWRAP_DEFINE(eng3d, eng3d_scriptsource, name, fn, kinds)
ZO_ENG3D_SCRIPT(GEN_ZO_ENG3D_DEFINE)

static const zo_tvubreg eng3d_scripttable[] = {
#define GEN_ZO_ENG3D_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(eng3d, "zo_eng3d_", name, kind)
    ZO_ENG3D_SCRIPT(GEN_ZO_ENG3D_ENTRY)};

enum {
    ENG3D_NBSCRIPT = (int32_t)(sizeof(eng3d_scripttable) / sizeof(eng3d_scripttable[0])),
};

void zo_eng3d_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, eng3d_scripttable, ENG3D_NBSCRIPT);
}
