// Script functions of the shadow module: the settings (getters exist only here) and the
// four projections.
#include "engine/3d/render/zo_shadow3d.h"
#include "engine/script/zo_vubwrap.h"

// Every generated wrapper gets this same name through the define macro below.
static const char shadow3d_scriptsource[] = "zo_shadow3d_script.cpp";

// The getters read the shared record directly, so a script sees what the setters kept: after a
// rejected setprecision(40000) the earlier precision still comes back.
static float getprecision()
{
    return ptr_tshadow3d->precision;
}

static int32_t getcollisionid()
{
    return ptr_tshadow3d->collisionid;
}

static int32_t getmaterial()
{
    return ptr_tshadow3d->material;
}

static int32_t getrender()
{
    return ptr_tshadow3d->render;
}

// Writes through all four pointers without a null test. The values are the clamped ones:
// setcolor(300, -5, 0, 0) reads back as 255, 0, 0, 0.
static void getcolor(int32_t *alpha, int32_t *red, int32_t *green, int32_t *blue)
{
    const zo_tshadow3d *s = ptr_tshadow3d;
    *alpha = s->alpha;
    *red = s->red;
    *green = s->green;
    *blue = s->blue;
}

// Rows in registration order: X(name, native, argument kinds, result kind).
// clang-format off
#define ZO_SHADOW3D_SCRIPT(X) \
    X(ginstall, zo_shadow3d_ginstall, "o", INT) \
    X(getprecision, getprecision, "", FLOAT) \
    X(setprecision, zo_shadow3d_setprecision, "f", INT) \
    X(getcollisionid, getcollisionid, "", INT) \
    X(setcollisionid, zo_shadow3d_setcollisionid, "i", INT) \
    X(getmaterial, getmaterial, "", INT) \
    X(setmaterial, zo_shadow3d_setmaterial, "i", INT) \
    X(getrender, getrender, "", INT) \
    X(setrender, zo_shadow3d_setrender, "i", INT) \
    X(getcolor, getcolor, "IIII", INT) \
    X(setcolor, zo_shadow3d_setcolor, "iiii", INT) \
    X(projectsrc, zo_shadow3d_projectsrc, "fffpipffff", INT) \
    X(projectdst, zo_shadow3d_projectdst, "fffpppffff", INT) \
    X(projectplanesrc, zo_shadow3d_projectplanesrc, "fffpipffffffffff", INT) \
    X(projectplanedst, zo_shadow3d_projectplanedst, "fffppffffffffff", INT)
// clang-format on

#define GEN_ZO_SHADOW3D_DEFINE(name, fn, kinds, kind)                                              \
    ZO_VUBWRAP_DEFINE(shadow3d, shadow3d_scriptsource, name, fn, kinds)
// Each kinds string has to follow the native's parameters in order: "fffpipffff" is three camera
// floats, the matrix, the index, the scene and four light floats.
ZO_SHADOW3D_SCRIPT(GEN_ZO_SHADOW3D_DEFINE)
#undef GEN_ZO_SHADOW3D_DEFINE

// The script form of the installer: a null class is reported.
int32_t zo_gshadow3d_ginstall()
{
    // Needs the wrapper made from the ginstall row, so this stays below the expansion and that row
    // keeps its name.
    return zo_vubw_shadow3d_ginstall::call();
}

// The same rows give the entries, so a new row adds its wrapper and its entry together.
static const zo_tvubreg shadow3d_scripttable[] = {
#define GEN_ZO_SHADOW3D_ENTRY(name, fn, kinds, kind)                                               \
    ZO_VUBWRAP_ENTRY(shadow3d, "zo_shadow3d_", name, kind)
    ZO_SHADOW3D_SCRIPT(GEN_ZO_SHADOW3D_ENTRY)
#undef GEN_ZO_SHADOW3D_ENTRY
};

void zo_shadow3d_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, shadow3d_scripttable,
                         (int32_t)(sizeof(shadow3d_scripttable) / sizeof(shadow3d_scripttable[0])));
}
