// Script registration of the actors: one row per script function, by the kind of its
// answer (int, float, long, pointer). About fifty exist only for scripts and read or
// write one field or flag of the record.
#include "engine/base/zo_actor.h"
#include "engine/base/zo_actor_collision.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_player.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Exposes the actor operations to scripts through one macro list that is expanded twice, first
// into a wrapper per row and then into the table that zo_actor_ginstall registers. The kinds
// string of a row tells the wrapper how to read the arguments and which object to test for null
// before the call, so the field helpers take their actor without testing it. Rows point either at
// an engine function or at a small helper that reads a field, switches a flag, reorders arguments
// or supplies an answer. A failed object test gives the value chosen by actorfail.
static const char actor_scriptsource[] = "zo_actor";

// Code pointers from scripts are kept only when they name a registered function.
static void setparentclass(zo_tactor *actor, void *parent, void *callback)
{
    // The cast comes after the check, so zo_actor_setparentclass gets the checked result and never
    // the raw pointer from the script.
    zo_actor_setparentclass(
        actor, parent,
        (zo_tactorcallback)zo_vub_checkcallback("zo_actor_setparentclass", callback));
}

// Fields read and written by scripts only.
static zo_tvub *getclass(zo_tactor *a)
{
    // No null test here or in the helpers below whose actor has kind o: the wrapper has refused a
    // null before the call. C++ callers would have to test for themselves.
    return a->vubclass;
}
// The block of cloned variables stays as it is, sized for the class held when zo_actor_clonevar
// last ran.
static void setclass(zo_tactor *a, zo_tvub *script)
{
    a->vubclass = script; // labels are not looked up again
}
static void *getphysic(zo_tactor *a)
{
    return a->physic;
}
static void *getuserpointer(zo_tactor *a)
{
    return a->userptr;
}
static void setuserpointer(zo_tactor *a, void *p)
{
    a->userptr = p;
}
// Despite its name this is the animcount field, read directly; getanimcount has its own row and
// goes through zo_actor_getanimcount.
static int32_t getlastcount(zo_tactor *a)
{
    return a->animcount;
}
static int32_t getblendanimcount(zo_tactor *a)
{
    return a->blendanimcount;
}
static int32_t getblendanimnumber(zo_tactor *a)
{
    return a->blendanim;
}
static float getblendanimfactor(zo_tactor *a)
{
    return a->blendfactor;
}
static float getcameradistance(zo_tactor *a)
{
    return a->cameradistance;
}
// The three results are written without a test, so the row must keep its III kinds, which supply
// the places to write to.
static void getheadang(zo_tactor *a, int32_t *x, int32_t *y, int32_t *z)
{
    *x = a->headangx;
    *y = a->headangy;
    *z = a->headangz;
}
static void setheadang(zo_tactor *a, int32_t x, int32_t y, int32_t z)
{
    a->headangx = x;
    a->headangy = y;
    a->headangz = z;
}
// Height comes first, then radius; both are floats, so a swapped order would compile unnoticed.
static void getcolcylinder(zo_tactor *a, float *height, float *radius)
{
    *height = a->colheight;
    *radius = a->colradius;
}
// zo_actor_computevisibility reads these at its next run: height 180 and radius 40, not mirrored,
// give a centre 90 above the position and a sphere radius of 90.
static void setcolcylinder(zo_tactor *a, float height, float radius)
{
    a->colheight = height;
    a->colradius = radius;
}
// The field is unsigned, so an id with its top bit set reaches the script as a negative number.
static int32_t getcolcylinderid(zo_tactor *a)
{
    return (int32_t)a->colcylinderid;
}
static void setcolcylinderid(zo_tactor *a, int32_t id)
{
    zo_actor_setcolcylinderid(a, (uint32_t)id);
}
static void getcolpos(zo_tactor *a, float *x, float *y, float *z)
{
    *x = a->colposx;
    *y = a->colposy;
    *z = a->colposz;
}
// Changes the collision position only; the actor itself stays at posx, posy, posz.
static void setcolpos(zo_tactor *a, float x, float y, float z)
{
    a->colposx = x;
    a->colposy = y;
    a->colposz = z;
}
static void getcolnorm(zo_tactor *a, float *x, float *y, float *z)
{
    *x = a->colnormx;
    *y = a->colnormy;
    *z = a->colnormz;
}
static void setcolnorm(zo_tactor *a, float x, float y, float z)
{
    a->colnormx = x;
    a->colnormy = y;
    a->colnormz = z;
}
// Separate from colnorm, and without a setter row: scripts can only read it.
static void getcol3dnorm(zo_tactor *a, float *x, float *y, float *z)
{
    *x = a->col3dnormx;
    *y = a->col3dnormy;
    *z = a->col3dnormz;
}

// Flags switched by scripts: set, clear, test.
template <uint32_t Flag> static void setflag(zo_tactor *a)
{
    // A template argument gives each flag its own function taking just the actor, which is the
    // shape a row needs. The other bits are left as they are.
    a->flags |= Flag;
}
template <uint32_t Flag> static void clearflag(zo_tactor *a)
{
    a->flags &= ~Flag;
}
// Answers exactly 1 or 0 rather than the masked bits, which could be any power of two or come out
// negative for the top bit.
template <uint32_t Flag> static int32_t isset(zo_tactor *a)
{
    return (a->flags & Flag) ? 1 : 0;
}
// For flags that store a refusal: iscollision2d answers 1 while ZO_ACTOR_NOCOLLISION2D is clear,
// and enabling a collision means clearing its flag.
template <uint32_t Flag> static int32_t isclear(zo_tactor *a)
{
    return (a->flags & Flag) ? 0 : 1;
}

// The script side passes the mask as a signed int; the cast keeps the bits, so -1 selects all 32.
static int32_t testcol2d(zo_tactor *a, int32_t mask, float offset, float radius, float sphere)
{
    return zo_actor_testcol2d(a, (uint32_t)mask, offset, radius, sphere);
}
static int32_t testcol3d(zo_tactor *a, int32_t mask, float radius)
{
    return zo_actor_testcol3d(a, (uint32_t)mask, radius);
}
static int32_t testevent(zo_tbase *base, zo_tactor *a, float x0, float y0, float z0, float x1,
                         float y1, float z1, int32_t steps, int32_t mask)
{
    // The row's tested object is the base; the actor has kind p and may arrive null, hence the
    // test here.
    return a ? zo_actor_testevent(base, a, x0, y0, z0, x1, y1, z1, steps, (uint32_t)mask) : 0;
}
// Only a is tested by the wrapper; b has kind p and goes on as given, null included.
static float checkactorvisible(zo_tactor *a, zo_tactor *b, float mindist, float maxdist,
                               int32_t anglemax, float eyeoffset, float targetoffset, float radius,
                               int32_t mask, int32_t mode)
{
    return zo_actor_checkactorvisible(a, b, mindist, maxdist, anglemax, eyeoffset, targetoffset,
                                      radius, (uint32_t)mask, mode);
}

// Scripts give the distance before the flags.
static void playsound(zo_tbase *base, zo_tactor *a, const char *name, int32_t volume, int32_t pitch,
                      float distance, int32_t flags)
{
    // Flags and distance trade places here. An int and a float convert into each other silently,
    // so a mistake in the order would still compile.
    zo_actor_playsound(base, a, name, volume, pitch, flags, distance);
}

static int32_t getnbmessage(zo_tactor *a)
{
    return a->nbmessage;
}
// The operation has no answer of its own; 0 tells the script it ran, against the -1 of a null
// actor.
static int32_t freemessage(zo_tactor *a, int32_t threshold)
{
    zo_actor_freemessage(a, threshold);
    return 0;
}
static int32_t stopsound(zo_tactor *a)
{
    zo_actor_stopsound(a);
    return 0;
}

static zo_tautomat *createautomat(zo_tactor *a)
{
    // A second call hands back the same automat. Binding looks up the group animations in the
    // actor's model at once, so the model should be set before the first call; later calls do not
    // look again.
    if (!a->automat)
        zo_automat_setptractor(zo_automat_new(), a);
    return a->automat;
}

// An automat first when the actor has none, then a player when the automat has none.
static zo_tplayer *createplayer(zo_tactor *a)
{
    zo_tautomat *automat = createautomat(a);
    // createautomat comes first because the player is kept in the automat. The answer is read back
    // from there, so zo_player_setactor has to store it.
    if (!automat->player)
        zo_player_setactor(zo_player_new(), a);
    return automat->player;
}

static void computevisibility(zo_tbase *base, zo_tactor *a)
{
    zo_actor_computevisibility(base, a);
}

// The first object is always tested (kind o); a second one of kind o is tested too, of
// kind p handed on as given.
// clang-format off
#define ZO_ACTOR_SCRIPT(X) \
    X(ginstall, zo_actor_ginstall, "o", INT) \
    X(setparentclass, setparentclass, "opp", INT) \
    X(setname, zo_actor_setname, "ot", INT) \
    X(getmodelindex, zo_actor_getmodelindex, "o", INT) \
    X(setmodelindex, zo_actor_setmodelindex, "ooi", INT) \
    X(setmodelname, zo_actor_setmodelname, "oot", INT) \
    X(setclass, setclass, "op", INT) \
    X(setclassname, zo_actor_setclassname, "ot", INT) \
    X(setfield, zo_actor_setfield, "op", INT) \
    X(setuserpointer, setuserpointer, "op", INT) \
    X(insertcustommatrix, zo_actor_insertcustommatrix, "o", INT) \
    X(deletecustommatrix, zo_actor_deletecustommatrix, "o", INT) \
    X(getcurrentsector, zo_actor_getcurrentsector, "o", INT) \
    X(getdisplaystate, zo_actor_getdisplaystate, "o", INT) \
    X(setdisplayon, zo_actor_setdisplayon, "o", INT) \
    X(setdisplayoff, zo_actor_setdisplayoff, "o", INT) \
    X(link, zo_actor_link, "ooopp", INT) \
    X(unlink, zo_actor_unlink, "o", INT) \
    X(getnbanim, zo_actor_getnbanim, "o", INT) \
    X(getcurrentanim, zo_actor_getcurrentanim, "o", INT) \
    X(getanimcount, zo_actor_getanimcount, "o", INT) \
    X(setanimcount, zo_actor_setanimcount, "oi", INT) \
    X(resetanimcount, zo_actor_resetanimcount, "o", INT) \
    X(randomanimcount, zo_actor_randomanimcount, "o", INT) \
    X(setnextanim, zo_actor_setnextanim, "oi", INT) \
    X(pauseanim, setflag<ZO_ACTOR_PAUSEANIM>, "o", INT) \
    X(resumeanim, clearflag<ZO_ACTOR_PAUSEANIM>, "o", INT) \
    X(isanimpaused, isset<ZO_ACTOR_PAUSEANIM>, "o", INT) \
    X(getlastcount, getlastcount, "o", INT) \
    X(getblendanimcount, getblendanimcount, "o", INT) \
    X(getblendanimnumber, getblendanimnumber, "o", INT) \
    X(getanimevent, zo_actor_getanimevent, "o", INT) \
    X(resetanimevent, zo_actor_resetanimevent, "o", INT) \
    X(enableblendanim, zo_actor_enableblendanim, "o", INT) \
    X(disableblendanim, zo_actor_disableblendanim, "o", INT) \
    X(isblendanim, isset<ZO_ACTOR_BLENDANIM>, "o", INT) \
    X(enableshadow, zo_actor_enableshadow, "o", INT) \
    X(disableshadow, zo_actor_disableshadow, "o", INT) \
    X(isshadowenabled, isset<ZO_ACTOR_SHADOW>, "o", INT) \
    X(getfirstpos, zo_actor_getfirstpos, "oFFF", INT) \
    X(setfirstpos, zo_actor_setfirstpos, "offf", INT) \
    X(getpos, zo_actor_getpos, "oFFF", INT) \
    X(setpos, zo_actor_setpos, "offf", INT) \
    X(resetpos, zo_actor_resetpos, "o", INT) \
    X(move, zo_actor_move, "offf", INT) \
    X(getfirstang, zo_actor_getfirstang, "oIII", INT) \
    X(setfirstang, zo_actor_setfirstang, "oiii", INT) \
    X(getang, zo_actor_getang, "oIII", INT) \
    X(setang, zo_actor_setang, "oiii", INT) \
    X(addang, zo_actor_addang, "oiii", INT) \
    X(interpolang, zo_actor_interpolang, "oiiii", INT) \
    X(getheadang, getheadang, "oIII", INT) \
    X(setheadang, setheadang, "oiii", INT) \
    X(setcameratarget, zo_actor_setcameratarget, "offffffi", INT) \
    X(setcamerafollow, zo_actor_setcamerafollow, "offfiiiff", INT) \
    X(getcolcylinder, getcolcylinder, "oFF", INT) \
    X(setcolcylinder, setcolcylinder, "off", INT) \
    X(getcolcylinderid, getcolcylinderid, "o", INT) \
    X(setcolcylinderid, setcolcylinderid, "oi", INT) \
    X(forcecollision, setflag<ZO_ACTOR_FORCECOLLISION>, "o", INT) \
    X(enablecollision2d, clearflag<ZO_ACTOR_NOCOLLISION2D>, "o", INT) \
    X(disablecollision2d, setflag<ZO_ACTOR_NOCOLLISION2D>, "o", INT) \
    X(iscollision2d, isclear<ZO_ACTOR_NOCOLLISION2D>, "o", INT) \
    X(enablecollision3d, clearflag<ZO_ACTOR_NOCOLLISION3D>, "o", INT) \
    X(disablecollision3d, setflag<ZO_ACTOR_NOCOLLISION3D>, "o", INT) \
    X(iscollision3d, isclear<ZO_ACTOR_NOCOLLISION3D>, "o", INT) \
    X(enablecollisionactor, clearflag<ZO_ACTOR_NOCOLLISIONACTOR>, "o", INT) \
    X(disablecollisionactor, setflag<ZO_ACTOR_NOCOLLISIONACTOR>, "o", INT) \
    X(iscollisionactor, isclear<ZO_ACTOR_NOCOLLISIONACTOR>, "o", INT) \
    X(testcol2d, testcol2d, "oifff", INT) \
    X(testcol3d, testcol3d, "oif", INT) \
    X(getcol3dnorm, getcol3dnorm, "oFFF", INT) \
    X(getlastcollision, zo_actor_getlastcollision, "o", INT) \
    X(getcolpos, getcolpos, "oFFF", INT) \
    X(setcolpos, setcolpos, "offf", INT) \
    X(getcolnorm, getcolnorm, "oFFF", INT) \
    X(setcolnorm, setcolnorm, "offf", INT) \
    X(recalecol2dactor, zo_actor_recalecol2dactor, "oo", INT) \
    X(testcol2dactor, zo_actor_testcol2dactor, "oo", INT) \
    X(testevent, testevent, "opffffffii", INT) \
    X(testeventbox, zo_actor_testeventbox, "oofi", INT) \
    X(clonevar, zo_actor_clonevar, "o", INT) \
    X(freeclonedvar, zo_actor_freeclonedvar, "o", INT) \
    X(getnbmessage, getnbmessage, "o", INT) \
    X(readmessageint, zo_actor_readmessageint, "oi", INT) \
    X(writemessageint, zo_actor_writemessageint, "oii", INT) \
    X(writemessagefloat, zo_actor_writemessagefloat, "oif", INT) \
    X(writemessagelong, zo_actor_writemessagelong, "oil", INT) \
    X(writemessagevoid, zo_actor_writemessagevoid, "oip", INT) \
    X(popmessage, zo_actor_popmessage, "oi", INT) \
    X(freemessage, freemessage, "oi", INT) \
    X(playsound, playsound, "optiifi", INT) \
    X(updatesound, zo_actor_updatesound, "oiif", INT) \
    X(stopsound, stopsound, "o", INT) \
    X(getsoundstate, zo_actor_getsoundstate, "o", INT) \
    X(getvector3d, zo_actor_getvector3d, "oFFF", INT) \
    X(transformvector2d, zo_actor_transformvector2d, "oFF", INT) \
    X(transformvector3d, zo_actor_transformvector3d, "oFFF", INT) \
    X(getactorangdelta, zo_actor_getactorangdelta, "ooIIII", INT) \
    X(computevisibility, computevisibility, "op", INT) \
    X(isvisible, isset<ZO_ACTOR_VISIBLE>, "o", INT) \
    X(getblendanimfactor, getblendanimfactor, "o", FLOAT) \
    X(readmessagefloat, zo_actor_readmessagefloat, "oi", FLOAT) \
    X(getcameradistance, getcameradistance, "o", FLOAT) \
    X(getactordistance2d, zo_actor_getactordistance2d, "oo", FLOAT) \
    X(getactordistance3d, zo_actor_getactordistance3d, "oo", FLOAT) \
    X(checkactorvisible, checkactorvisible, "opffifffii", FLOAT) \
    X(readmessagelong, zo_actor_readmessagelong, "oi", LONG) \
    X(getparentclass, zo_actor_getparentclass, "o", VOID) \
    X(getname, zo_actor_getname, "o", VOID) \
    X(getmodelname, zo_actor_getmodelname, "oo", VOID) \
    X(getclass, getclass, "o", VOID) \
    X(getclassname, zo_actor_getclassname, "o", VOID) \
    X(getmodel, zo_actor_getmodel, "o", VOID) \
    X(getskin, zo_actor_getskin, "o", VOID) \
    X(getfield, zo_actor_getfield, "o", VOID) \
    X(createautomat, createautomat, "o", VOID) \
    X(getphysic, getphysic, "o", VOID) \
    X(getptrautomat, zo_actor_getptrautomat, "o", VOID) \
    X(createplayer, createplayer, "o", VOID) \
    X(getuserpointer, getuserpointer, "o", VOID) \
    X(getcustommatrix, zo_actor_getcustommatrix, "o", VOID) \
    X(getclonedvar, zo_actor_getclonedvar, "o", VOID) \
    X(pushmessage, zo_actor_pushmessage, "oiii", VOID) \
    X(getnextmessage, zo_actor_getnextmessage, "oIII", VOID) \
    X(readmessagevoid, zo_actor_readmessagevoid, "oi", VOID)
// clang-format on

// Answers after a null-object report: -1 for the message count, pop and free and for
// the sound state and stop; the sight test answers "not seen" for a missing first
// actor, as the operation does; 0 for the others.
static constexpr bool samename(const char *a, const char *b)
{
    // Usable at compile time, unlike strcmp. It stops at the first difference or at the end of a,
    // and the last comparison then rejects prefixes: popmessage against pop compares m with the
    // terminator.
    while (*a && *a == *b)
        a++, b++;
    return *a == *b;
}
static constexpr int actorfail(const char *name)
{
    // Names are as in the first column of the list, without zo_actor_. A renamed row must be
    // renamed here too, or its answer quietly becomes 0.
    const char *const minus1[] = {"getnbmessage", "popmessage", "freemessage", "stopsound",
                                  "getsoundstate"};
    for (const char *m : minus1)
        if (samename(name, m))
            return -1;
    return samename(name, "checkactorvisible") ? (int)ZO_ACTOR_NOTSEEN : 0;
}

#define GEN_ZO_ACTOR_DEFINE(name, fn, kinds, kind)                                                 \
    ZO_VUBWRAP_DEFINE_FAIL(actor, actor_scriptsource, name, fn, kinds, actorfail(#name))
// The wrappers must exist before the table below, whose entries refer to them.
ZO_ACTOR_SCRIPT(GEN_ZO_ACTOR_DEFINE)

static const zo_tvubreg actor_scripttable[] = {
#define GEN_ZO_ACTOR_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(actor, "zo_actor_", name, kind)
    ZO_ACTOR_SCRIPT(GEN_ZO_ACTOR_ENTRY)};
// Adding or removing a row means changing this count, which catches a row lost by accident.
static_assert(sizeof(actor_scripttable) / sizeof(actor_scripttable[0]) == 126,
              "the actor's script functions");

// Listed in its own table, so a script can install the actor functions into another script; there
// the tested object is a script, not an actor.
void zo_actor_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, actor_scripttable,
                         (int32_t)(sizeof(actor_scripttable) / sizeof(actor_scripttable[0])));
}
