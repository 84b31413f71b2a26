// Script functions of the particle module: the template setters, launches, the walk of a
// base's particle list and the fields of single particles.
#include "engine/3d/render/zo_particle.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_xarray.h"
#include "engine/script/zo_vubwrap.h"

// Gives scripts access to particle launching, to a base's particle list and to the fields of
// single particles. Static adapters turn list calls and struct fields into plain functions,
// reading each value from the particle's cell or, through zo_particle_getcold, from its side
// record. One macro list of rows names every script function with its native function and argument
// kinds; it is expanded once into wrappers and once into the table that zo_particle_ginstall
// registers. A script fills the shared template first, then launches, then reaches the particles
// through the list that getxarray hands out.
static const char particle_scriptsource[] = "zo_particle_script.cpp";

// Removes p from the base's list, so p must be a cell of that same list and must not be used after
// the call. Neither pointer is tested here; the "oo" kinds of the delete row are what has a null
// one reported.
static void deleteone(zo_tbase *base, zo_tparticle *p)
{
    zo_xarray_deletecurrentcelldebug(base->particle, p, particle_scriptsource, __LINE__);
}

static void deleteall(zo_tbase *base)
{
    // The cells go, but base->particle itself is not changed here. Particle pointers a script
    // still holds from this list are stale afterwards.
    zo_xarray_deletealldebug(base->particle, particle_scriptsource, __LINE__);
}

// Answers the live list, not a copy: later launches and deletes on the base change what the caller
// is walking.
static zo_txarray *getxarray(zo_tbase *base)
{
    return base->particle;
}

// Single fields of a particle, in its cell (p) or its side record (zo_particle_getcold(p)).
// clang-format off
#define PARTICLE_FIELDS(X) \
    X(int32_t, getflag, p->flag) \
    X(int32_t, getmaterial, zo_particle_getcold(p)->material) \
    X(int32_t, getrender, zo_particle_getcold(p)->rendermode) \
    X(int32_t, getlifecount, p->lifecount) \
    X(zo_tmodel *, getmodel, p->model) \
    X(int32_t, getcount, p->age) \
    X(float, getground, zo_particle_getcold(p)->ground) \
    X(float, getmaxspeed, zo_particle_getcold(p)->maxspeed) \
    X(float, getstarty, zo_particle_getcold(p)->jumpstarty) \
    X(void *, getuserpointer, zo_particle_getcold(p)->userpointer)
// clang-format on
#define GEN_PARTICLE_FIELD(type, name, field)                                                      \
    static type name(zo_tparticle *p)                                                              \
    {                                                                                              \
        return field;                                                                              \
    }
// Expands to ten getters. The field expressions in the list are written in terms of p, so the
// parameter in the generating macro must keep that name. Two names can mislead: getcount answers
// the age in milliseconds, not a number of particles, and getrender answers the render mode
// number.
PARTICLE_FIELDS(GEN_PARTICLE_FIELD)
#undef GEN_PARTICLE_FIELD

// Three floats of a particle written back, and their overwrites.
// clang-format off
#define PARTICLE_TRIPLES(X) \
    X(coordmap, zo_particle_getcold(p), mapu, mapv, mapspan) \
    X(pos, p, posx, posy, posz) \
    X(ang, p, angx, angy, angz) \
    X(vector, p, vx, vy, vz)
// clang-format on
#define GEN_PARTICLE_TRIPLE(name, record, a, b, c)                                                 \
    static void get##name(zo_tparticle *p, float *x, float *y, float *z)                           \
    {                                                                                              \
        const auto *r = record;                                                                    \
        *x = r->a;                                                                                 \
        *y = r->b;                                                                                 \
        *z = r->c;                                                                                 \
    }
PARTICLE_TRIPLES(GEN_PARTICLE_TRIPLE)
#undef GEN_PARTICLE_TRIPLE

static void changepos(zo_tparticle *p, float x, float y, float z)
{
    // Only the coordinates move. The cell's sector and the side record's jumpstarty keep their
    // values, so a particle moved during a jump still carries the start height of its old place.
    p->posx = x;
    p->posy = y;
    p->posz = z;
}

static void changeang(zo_tparticle *p, float x, float y, float z)
{
    // Angles are stored as given, with no wrapping, in units of 8192 per turn: 2048 is a quarter
    // turn. The rotation speeds are left alone.
    p->angx = x;
    p->angy = y;
    p->angz = z;
}

static void changescale(zo_tparticle *p, float scale)
{
    // A scale of 255 is the instance size, so 510 doubles it. scalestep stays as it was, so a
    // particle that was growing or shrinking goes on from the new value.
    p->scale = scale;
}

static void setuserpointer(zo_tparticle *p, void *pointer)
{
    // Only the address is stored, and nothing here frees what it points to. The owner has to keep
    // the target alive for as long as scripts read it back with getuserpointer.
    zo_particle_getcold(p)->userpointer = pointer;
}

static void getglobalcolor(zo_tparticle *p, int32_t *r, int32_t *g, int32_t *b)
{
    // These are whole numbers from the side record, answered as stored; no fade is applied to
    // them, unlike the values from getcolor.
    const zo_tparticlecold *q = zo_particle_getcold(p);
    *r = q->globalred;
    *g = q->globalgreen;
    *b = q->globalblue;
}

// The colour as drawn (each value times its fade), then the four steps.
static void getcolor(zo_tparticle *p, float *a, float *r, float *g, float *b, float *as, float *rs,
                     float *gs, float *bs)
{
    *a = p->alpha * p->alphafade;
    *r = p->red * p->colorfade;
    *g = p->green * p->colorfade;
    *b = p->blue * p->colorfade;
    *as = p->alphastep;
    *rs = p->redstep;
    *gs = p->greenstep;
    *bs = p->bluestep;
}

// The middle output is the reserved float that follows the position in the cell, which stays 0. It
// holds a place in the script's argument list ("oFFF"), so dropping it would shift the step into
// the wrong argument.
static void getscale(zo_tparticle *p, float *scale, float *reserved, float *step)
{
    *scale = p->scale;
    *reserved = p->reserved1;
    *step = p->scalestep;
}

// The first three outputs are the rotation speeds per millisecond; the last three are reserved
// zeros that keep the six-output form scripts call.
static void getrotation(zo_tparticle *p, float *x, float *y, float *z, float *r0, float *r1,
                        float *r2)
{
    *x = p->rotx;
    *y = p->roty;
    *z = p->rotz;
    // The reserved values are split over both records: reserved2 sits in the cell, reserved3 and
    // reserved4 in the side record.
    const zo_tparticlecold *q = zo_particle_getcold(p);
    *r0 = p->reserved2;
    *r1 = q->reserved3;
    *r2 = q->reserved4;
}

static void getgravity(zo_tparticle *p, float *jumpspeed, float *gravity, int32_t *timer)
{
    const zo_tparticlecold *q = zo_particle_getcold(p);
    *jumpspeed = q->jumpspeed;
    *gravity = q->gravity;
    *timer = q->jumptimer;
}

// Rows in registration order: X(name, native, argument kinds, result kind). Bases and
// particles are reported when null.
// clang-format off
#define ZO_PARTICLE_SCRIPT(X) \
    X(ginstall, zo_particle_ginstall, "o", INT) \
    X(install, zo_particle_install, "", INT) \
    X(uninstall, zo_particle_uninstall, "", INT) \
    X(setdefaultparam, zo_particle_setdefaultparam, "", INT) \
    X(setflag, zo_particle_setflag, "iif", INT) \
    X(setinstance, zo_particle_setinstance, "piiffff", INT) \
    X(setpos, zo_particle_setpos, "fffi", INT) \
    X(setang, zo_particle_setang, "fff", INT) \
    X(setemitersize, zo_particle_setemitersize, "fff", INT) \
    X(setvector, zo_particle_setvector, "fff", INT) \
    X(setrotation, zo_particle_setrotation, "fff", INT) \
    X(setgravity, zo_particle_setgravity, "fff", INT) \
    X(setglobalcolor, zo_particle_setglobalcolor, "iii", INT) \
    X(setstartcolor, zo_particle_setstartcolor, "ii", INT) \
    X(setcolor, zo_particle_setcolor, "ffffffff", INT) \
    X(setscale, zo_particle_setscale, "ff", INT) \
    X(launch, zo_particle_launch, "oi", INT) \
    X(delete, deleteone, "oo", INT) \
    X(deleteall, deleteall, "o", INT) \
    X(display, zo_particle_display, "o", INT) \
    X(getxarray, getxarray, "o", VOID) \
    X(getflag, getflag, "o", INT) \
    X(getmaterial, getmaterial, "o", INT) \
    X(getrender, getrender, "o", INT) \
    X(getlifecount, getlifecount, "o", INT) \
    X(getmodel, getmodel, "o", VOID) \
    X(getcount, getcount, "o", INT) \
    X(getground, getground, "o", FLOAT) \
    X(getmaxspeed, getmaxspeed, "o", FLOAT) \
    X(getstarty, getstarty, "o", FLOAT) \
    X(getcoordmap, getcoordmap, "oFFF", INT) \
    X(getpos, getpos, "oFFF", INT) \
    X(getang, getang, "oFFF", INT) \
    X(getvector, getvector, "oFFF", INT) \
    X(getglobalcolor, getglobalcolor, "oIII", INT) \
    X(getcolor, getcolor, "oFFFFFFFF", INT) \
    X(getscale, getscale, "oFFF", INT) \
    X(getrotation, getrotation, "oFFFFFF", INT) \
    X(getgravity, getgravity, "oFFI", INT) \
    X(changepos, changepos, "offf", INT) \
    X(changeang, changeang, "offf", INT) \
    X(changescale, changescale, "of", INT) \
    X(getuserpointer, getuserpointer, "o", VOID) \
    X(setuserpointer, setuserpointer, "op", INT)
// clang-format on

#define GEN_ZO_PARTICLE_DEFINE(name, fn, kinds, kind)                                              \
    ZO_VUBWRAP_DEFINE(particle, particle_scriptsource, name, fn, kinds)
// Makes one wrapper per row. The kinds string has to follow the native parameters in order, with
// capitals for values written back through pointers: "oFFI" fits getgravity's particle, two float
// pointers and one int32_t pointer. The ginstall row names zo_particle_ginstall before its
// definition below, which works because the header declares it.
ZO_PARTICLE_SCRIPT(GEN_ZO_PARTICLE_DEFINE)
#undef GEN_ZO_PARTICLE_DEFINE

static const zo_tvubreg particle_scripttable[] = {
#define GEN_ZO_PARTICLE_ENTRY(name, fn, kinds, kind)                                               \
    ZO_VUBWRAP_ENTRY(particle, "zo_particle_", name, kind)
    ZO_PARTICLE_SCRIPT(GEN_ZO_PARTICLE_ENTRY)
#undef GEN_ZO_PARTICLE_ENTRY
};

void zo_particle_ginstall(zo_tvub *script)
{
    // The count comes from the table's own size, so a row added to the macro list is registered
    // without another edit. The table is static, so it outlives this call.
    zo_vub_registertable(script, particle_scripttable,
                         (int32_t)(sizeof(particle_scripttable) / sizeof(particle_scripttable[0])));
}
