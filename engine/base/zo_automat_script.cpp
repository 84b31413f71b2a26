// Script registration of the automats: one row per script function. Most read or
// write one field of the record; the family and message-id functions take no automat.
#include <cstddef>
#include <cstring>

#include "engine/base/zo_actor.h"
#include "engine/base/zo_automat.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Makes the automat record reachable from scripts by turning one macro list into both the wrappers
// and the registration table. Each ZO_AUTOMAT_SCRIPT row gives a script name, the function behind
// it, a string with a letter for each argument, and the kind of the result. The list is expanded
// twice, first into wrappers and then into table entries, and zo_automat_ginstall hands the
// finished table to a script. Rows lead either to the small accessors here or straight to
// zo_automat_ functions. The accessors read through the pointer they get without testing it, so
// they need a valid automat.
static const char automat_scriptsource[] = "zo_automat";

// Code pointers from scripts are kept only when they name a registered function.
static void setparentclass(zo_tautomat *a, void *parent, void *callback)
{
    // The first argument of zo_vub_checkcallback is the script-side name of this function, not
    // that of the callback. Only the pointer that the check returns is cast and passed on, never
    // the raw script value. The parent pointer goes through as it came.
    zo_automat_setparentclass(
        a, parent,
        (zo_tautomatcallback)zo_vub_checkcallback("zo_automat_setparentclass", callback));
}

// Field getters and setters: get<field>, set<field>.
#define AUTOMAT_FIELD(field, type)                                                                 \
    [[maybe_unused]] static type get##field(zo_tautomat *a)                                        \
    {                                                                                              \
        return a->field;                                                                           \
    }                                                                                              \
    [[maybe_unused]] static void set##field(zo_tautomat *a, type value)                            \
    {                                                                                              \
        a->field = value;                                                                          \
    }
// clang-format off
#define AUTOMAT_FIELDS(X) \
    X(actor, zo_tactor *) X(state, int32_t) X(userptr, void *) X(life, float) X(family, int32_t) \
    X(target, zo_tautomat *) \
    X(headheight, float) X(headstandardheight, float) X(headcrawlheight, float) \
    X(visibilityradius, float) \
    X(speedwalk, float) X(speedwalkdown, float) X(speedwalkleft, float) X(speedwalkright, float) \
    X(speedrun, float) X(speedrundown, float) X(speedrunleft, float) X(speedrunright, float) \
    X(speedcrawl, float) X(speedcrawldown, float) X(speedcrawlleft, float) \
    X(speedcrawlright, float) X(speedswim, float) X(speedfly, float) X(runlimit, float) \
    X(power, float) X(colcylinder, float) X(colsphere, float) X(colposition, float) \
    X(currentweapon, int32_t) X(pathfind, zo_tpathfind *) \
    X(speedrot, float) X(jumpsize, float) X(gravity, float) X(lastjumplevel, float) \
    X(distancetargetfight, float) X(distancetargetdetectmin, float) \
    X(distancetargetdetectmax, float) X(distancetargetlost, float) \
    X(visionanglemax, int32_t) X(fireanglemax, int32_t) \
    X(soundpitch, int32_t) X(soundvolume, int32_t) X(sounddistance, float) \
    X(nextgroupanim, int32_t) X(currentgroupanim, int32_t) X(nbweapon, int32_t)
// clang-format on
AUTOMAT_FIELDS(AUTOMAT_FIELD)
#undef AUTOMAT_FIELD

static float getfirstlife(zo_tautomat *a)
{
    // firstlife is left out of AUTOMAT_FIELDS because its setter does more than store one field.
    // That is why this pair is written by hand.
    return a->firstlife;
}
// Restarts the life count from a new full value, so a script that wants a wounded automat must
// call this first and setlife after it. The other order loses the wound.
static void setfirstlife(zo_tautomat *a, float value)
{
    // The right-hand assignment runs first, so life and firstlife end up equal. With life at 40, a
    // call with 100 leaves both at 100.
    a->firstlife = a->life = value;
}
// zo_automat_managejump writes lastjumplevel on landing and nothing in the frame step clears it. A
// script that reacts to falls resets it after reading, or it would see the same fall again.
static void resetlastjumplevel(zo_tautomat *a)
{
    // Zero is also what a landing at the starting height stores, so a script cannot tell such a
    // jump from no jump.
    a->lastjumplevel = 0.0f;
}
// Stops the slide left over from earlier frames. Inertia is the one part of the horizontal motion
// that outlives a frame, since zo_automat_manage zeroes the frame velocity and push at its start.
static void resetinertiapos(zo_tautomat *a)
{
    // Only x and z exist here, as height is set through the actor's posy and has no inertia. A
    // push in the next ground frame builds the speed up again from zero.
    a->inertiax = a->inertiaz = 0.0f;
}
static void getang(zo_tautomat *a, int32_t *x, int32_t *y, int32_t *z)
{
    *x = a->angx;
    *y = a->angy;
    *z = a->angz;
}

// Flags: set, clear, the bit itself, and 1 or 0.
template <int32_t Flag> static void setflag(zo_tautomat *a)
{
    // The flag is a template argument, so each row gets a function that takes the automat alone
    // and matches the kind string "o". The other bits of the word stay as they were.
    a->flags |= Flag;
}
// Counterpart of setflag, used by rows such as disable and dontlooktarget. Clearing a bit that is
// already clear changes nothing.
template <int32_t Flag> static void clearflag(zo_tautomat *a)
{
    // The complement keeps every bit but Flag: flags 7 with Flag 2 leaves 5.
    a->flags &= ~Flag;
}
// Serves isenabled and getflagagressive, whose scripts must test for nonzero and not compare with
// 1.
template <int32_t Flag> static int32_t flagbit(zo_tautomat *a)
{
    // With flags 6 and Flag 4 this gives 4, where isflag would give 1.
    return a->flags & Flag;
}
// Serves the rows that report a plain yes or no, so the value read here can be passed back to
// switchflag unchanged.
template <int32_t Flag> static int32_t isflag(zo_tautomat *a)
{
    // Reducing the bit to 1 or 0 keeps the flag's position in the word out of the scripts.
    return (a->flags & Flag) ? 1 : 0;
}
// One function for both directions, for rows such as setcrawl whose script passes the wanted
// setting as an integer.
template <int32_t Flag> static void switchflag(zo_tautomat *a, int32_t on)
{
    // Any nonzero value switches the flag on, negative ones included; only 0 switches it off.
    if (on)
        a->flags |= Flag;
    else
        a->flags &= ~Flag;
}

// Sound names keep at most 511 characters.
template <size_t Offset> static void setsound(zo_tautomat *a, const char *name)
{
    // Offset comes from offsetof and counts bytes, hence the char pointer before the addition. One
    // template body thus serves all the sound rows, and a new sound needs only a row with its own
    // field, which must hold 512 bytes.
    char *field = (char *)a + Offset;
    // strnlen stops at 511 even when the name is longer, so one byte of the 512 is left for the
    // ending zero. The name must not be null.
    const size_t length = strnlen(name, 511);
    // Copies the characters without a terminator; the memset below supplies it.
    std::memcpy(field, name, length);
    // Clears the whole rest of the field, so no tail of a longer earlier name stays behind. A name
    // of 4 characters is followed by 508 zeros, and one of 600 is cut to 511 and followed by one.
    std::memset(field + length, 0, 512 - length);
}

// Takes no automat because the id sits in the record shared by all automats, so a script must read
// or store it before other code sets another.
static int32_t getmessageid()
{
    // ptr_tglobalautomat is read without a test here and in setmessageid, so the global record
    // must exist before a script calls either.
    return ptr_tglobalautomat->messageid;
}
// The new id holds for all automats at once, not for the one a script happens to be working on.
static void setmessageid(int32_t id)
{
    ptr_tglobalautomat->messageid = id;
}

// Gives the row a function that returns a plain pointer, as its VOID result kind calls for.
// Scripts give the automat back through the free row.
static void *newautomat()
{
    return zo_automat_new();
}

// clang-format off
#define ZO_AUTOMAT_SCRIPT(X) \
    X(ginstall, zo_automat_ginstall, "o", INT) \
    X(getparentclass, zo_automat_getparentclass, "o", VOID) \
    X(setparentclass, setparentclass, "opp", INT) \
    X(insertfamily, zo_automat_insertfamily, "", INT) \
    X(freefamily, zo_automat_freefamily, "", INT) \
    X(getfamilyflag, zo_automat_getfamilyflag, "ii", INT) \
    X(setfamilyflag, zo_automat_setfamilyflag, "iii", INT) \
    X(new, newautomat, "", VOID) \
    X(free, zo_automat_free, "o", INT) \
    X(getptrplayer, zo_automat_getptrplayer, "o", VOID) \
    X(getstate, getstate, "o", INT) \
    X(setstate, setstate, "oi", INT) \
    X(getmessageid, getmessageid, "", INT) \
    X(setmessageid, setmessageid, "i", INT) \
    X(getptractor, getactor, "o", VOID) \
    X(setptractor, zo_automat_setptractor, "oo", INT) \
    X(isenabled, flagbit<ZO_AUTOMAT_ENABLED>, "o", INT) \
    X(enable, setflag<ZO_AUTOMAT_ENABLED>, "o", INT) \
    X(disable, clearflag<ZO_AUTOMAT_ENABLED>, "o", INT) \
    X(sleep, zo_automat_sleep, "o", INT) \
    X(unsleep, zo_automat_unsleep, "o", INT) \
    X(issleeping, zo_automat_issleeping, "o", INT) \
    X(getang, getang, "oIII", INT) \
    X(setang, zo_automat_setang, "oiii", INT) \
    X(looktarget, setflag<ZO_AUTOMAT_LOOKATTARGET>, "o", INT) \
    X(dontlooktarget, clearflag<ZO_AUTOMAT_LOOKATTARGET>, "o", INT) \
    X(islookingtarget, isflag<ZO_AUTOMAT_LOOKATTARGET>, "o", INT) \
    X(getdeltaanglook, zo_automat_getdeltaanglook, "o", INT) \
    X(getcrawl, isflag<ZO_AUTOMAT_CRAWL>, "o", INT) \
    X(setcrawl, switchflag<ZO_AUTOMAT_CRAWL>, "oi", INT) \
    X(getuserpointer, getuserptr, "o", VOID) \
    X(setuserpointer, setuserptr, "op", INT) \
    X(transformvector2d, zo_automat_transformvector2d, "oFF", INT) \
    X(transformvector3d, zo_automat_transformvector3d, "oFFF", INT) \
    X(interpolang, zo_automat_interpolang, "oiiii", INT) \
    X(getflagagressive, flagbit<ZO_AUTOMAT_AGGRESSIVE>, "o", INT) \
    X(setflagagressive, setflag<ZO_AUTOMAT_AGGRESSIVE>, "o", INT) \
    X(resetflagagressive, clearflag<ZO_AUTOMAT_AGGRESSIVE>, "o", INT) \
    X(getfirstlife, getfirstlife, "o", FLOAT) \
    X(getlife, getlife, "o", FLOAT) \
    X(setfirstlife, setfirstlife, "of", INT) \
    X(setlife, setlife, "of", INT) \
    X(getfamily, getfamily, "o", INT) \
    X(setfamily, setfamily, "oi", INT) \
    X(gettarget, gettarget, "o", VOID) \
    X(settarget, settarget, "op", INT) \
    X(getheadheight, getheadheight, "o", FLOAT) \
    X(getheadstandardheight, getheadstandardheight, "o", FLOAT) \
    X(getheadcrawlheight, getheadcrawlheight, "o", FLOAT) \
    X(getvisibilityradius, getvisibilityradius, "o", FLOAT) \
    X(getspeedwalk, getspeedwalk, "o", FLOAT) \
    X(getspeedwalkdown, getspeedwalkdown, "o", FLOAT) \
    X(getspeedwalkleft, getspeedwalkleft, "o", FLOAT) \
    X(getspeedwalkright, getspeedwalkright, "o", FLOAT) \
    X(getspeedrun, getspeedrun, "o", FLOAT) \
    X(getspeedrundown, getspeedrundown, "o", FLOAT) \
    X(getspeedrunleft, getspeedrunleft, "o", FLOAT) \
    X(getspeedrunright, getspeedrunright, "o", FLOAT) \
    X(getspeedcrawl, getspeedcrawl, "o", FLOAT) \
    X(getspeedcrawldown, getspeedcrawldown, "o", FLOAT) \
    X(getspeedcrawlleft, getspeedcrawlleft, "o", FLOAT) \
    X(getspeedcrawlright, getspeedcrawlright, "o", FLOAT) \
    X(getspeedswim, getspeedswim, "o", FLOAT) \
    X(getspeedfly, getspeedfly, "o", FLOAT) \
    X(getrunlimit, getrunlimit, "o", FLOAT) \
    X(getpower, getpower, "o", FLOAT) \
    X(getcolcylinder, getcolcylinder, "o", FLOAT) \
    X(getcolsphere, getcolsphere, "o", FLOAT) \
    X(getcolposition, getcolposition, "o", FLOAT) \
    X(setheadheight, setheadheight, "of", INT) \
    X(setheadstandardheight, setheadstandardheight, "of", INT) \
    X(setheadcrawlheight, setheadcrawlheight, "of", INT) \
    X(setvisibilityradius, setvisibilityradius, "of", INT) \
    X(setspeedwalk, setspeedwalk, "of", INT) \
    X(setspeedwalkdown, setspeedwalkdown, "of", INT) \
    X(setspeedwalkleft, setspeedwalkleft, "of", INT) \
    X(setspeedwalkright, setspeedwalkright, "of", INT) \
    X(setspeedrun, setspeedrun, "of", INT) \
    X(setspeedrundown, setspeedrundown, "of", INT) \
    X(setspeedrunleft, setspeedrunleft, "of", INT) \
    X(setspeedrunright, setspeedrunright, "of", INT) \
    X(setspeedcrawl, setspeedcrawl, "of", INT) \
    X(setspeedcrawldown, setspeedcrawldown, "of", INT) \
    X(setspeedcrawlleft, setspeedcrawlleft, "of", INT) \
    X(setspeedcrawlright, setspeedcrawlright, "of", INT) \
    X(setspeedswim, setspeedswim, "of", INT) \
    X(setspeedfly, setspeedfly, "of", INT) \
    X(setrunlimit, setrunlimit, "of", INT) \
    X(setpower, setpower, "of", INT) \
    X(setcolcylinder, setcolcylinder, "of", INT) \
    X(setcolsphere, setcolsphere, "of", INT) \
    X(setcolposition, setcolposition, "of", INT) \
    X(getperpendicularangx, isflag<ZO_AUTOMAT_TILTX>, "o", INT) \
    X(setperpendicularangx, switchflag<ZO_AUTOMAT_TILTX>, "oi", INT) \
    X(getperpendicularangz, isflag<ZO_AUTOMAT_TILTZ>, "o", INT) \
    X(setperpendicularangz, switchflag<ZO_AUTOMAT_TILTZ>, "oi", INT) \
    X(insertweapon, zo_automat_insertweapon, "ot", INT) \
    X(deleteweapon, zo_automat_deleteweapon, "oi", INT) \
    X(freeweapon, zo_automat_freeweapon, "o", INT) \
    X(getnbweapon, getnbweapon, "o", INT) \
    X(getindexedweapon, zo_automat_getindexedweapon, "oi", VOID) \
    X(getnamedweapon, zo_automat_getnamedweapon, "ot", VOID) \
    X(getweaponindex, zo_automat_getweaponindex, "oo", INT) \
    X(getcurrentweapon, getcurrentweapon, "o", INT) \
    X(setcurrentweapon, zo_automat_setcurrentweapon, "oi", INT) \
    X(getpathfind, getpathfind, "o", VOID) \
    X(setpathfind, setpathfind, "op", INT) \
    X(getspeedrot, getspeedrot, "o", FLOAT) \
    X(getjumpsize, getjumpsize, "o", FLOAT) \
    X(getgravity, getgravity, "o", FLOAT) \
    X(setspeedrot, setspeedrot, "of", INT) \
    X(setjumpsize, setjumpsize, "of", INT) \
    X(setgravity, setgravity, "of", INT) \
    X(getlastjumplevel, getlastjumplevel, "o", FLOAT) \
    X(resetlastjumplevel, resetlastjumplevel, "o", INT) \
    X(getdistancetargetfight, getdistancetargetfight, "o", FLOAT) \
    X(getdistancetargetdetectmin, getdistancetargetdetectmin, "o", FLOAT) \
    X(getdistancetargetdetectmax, getdistancetargetdetectmax, "o", FLOAT) \
    X(getdistancetargetlost, getdistancetargetlost, "o", FLOAT) \
    X(setdistancetargetfight, setdistancetargetfight, "of", INT) \
    X(setdistancetargetdetectmin, setdistancetargetdetectmin, "of", INT) \
    X(setdistancetargetdetectmax, setdistancetargetdetectmax, "of", INT) \
    X(setdistancetargetlost, setdistancetargetlost, "of", INT) \
    X(getvisionanglemax, getvisionanglemax, "o", INT) \
    X(setvisionanglemax, setvisionanglemax, "oi", INT) \
    X(getfireanglemax, getfireanglemax, "o", INT) \
    X(setfireanglemax, setfireanglemax, "oi", INT) \
    X(getsoundpitch, getsoundpitch, "o", INT) \
    X(setsoundpitch, setsoundpitch, "oi", INT) \
    X(getsoundvolume, getsoundvolume, "o", INT) \
    X(setsoundvolume, setsoundvolume, "oi", INT) \
    X(getsounddistance, getsounddistance, "o", FLOAT) \
    X(setsounddistance, setsounddistance, "of", INT) \
    X(setsoundsurprise, setsound<offsetof(zo_tautomat, soundsurprise)>, "ot", INT) \
    X(setsoundfight, setsound<offsetof(zo_tautomat, soundfight)>, "ot", INT) \
    X(setsoundfire, setsound<offsetof(zo_tautomat, soundfire)>, "ot", INT) \
    X(setsoundtalk, setsound<offsetof(zo_tautomat, soundtalk)>, "ot", INT) \
    X(setsoundruntalk, setsound<offsetof(zo_tautomat, soundruntalk)>, "ot", INT) \
    X(setsoundhappy, setsound<offsetof(zo_tautomat, soundhappy)>, "ot", INT) \
    X(setsoundhit, setsound<offsetof(zo_tautomat, soundhit)>, "ot", INT) \
    X(setsounddead, setsound<offsetof(zo_tautomat, sounddead)>, "ot", INT) \
    X(killlife, zo_automat_killlife, "oofi", INT) \
    X(getnextgroupanim, getnextgroupanim, "o", INT) \
    X(setnextgroupanim, zo_automat_setnextgroupanim, "oi", INT) \
    X(getcurrentgroupanim, getcurrentgroupanim, "o", INT) \
    X(updategroupanim, zo_automat_updategroupanim, "o", INT) \
    X(getgroupanim, zo_automat_getgroupanim, "oi", INT) \
    X(setgroupanim, zo_automat_setgroupanim, "oii", INT) \
    X(project, zo_automat_project, "offi", INT) \
    X(resetinertiapos, resetinertiapos, "o", INT) \
    X(resetjump, zo_automat_resetjump, "o", INT)
// clang-format on

#define GEN_ZO_AUTOMAT_DEFINE(name, fn, kinds, kind)                                               \
    ZO_VUBWRAP_DEFINE(automat, automat_scriptsource, name, fn, kinds)
// Must stand before the table, whose entries refer to the wrappers defined here. Both expansions
// read the same rows, so a function added to the list gets its wrapper and its entry together and
// the two cannot drift apart.
ZO_AUTOMAT_SCRIPT(GEN_ZO_AUTOMAT_DEFINE)

static const zo_tvubreg automat_scripttable[] = {
#define GEN_ZO_AUTOMAT_ENTRY(name, fn, kinds, kind)                                                \
    ZO_VUBWRAP_ENTRY(automat, "zo_automat_", name, kind)
    ZO_AUTOMAT_SCRIPT(GEN_ZO_AUTOMAT_ENTRY)};
// Stops the build when a row is added or dropped without changing this number, which makes a lost
// script function show up at compile time and not when a script calls it.
static_assert(sizeof(automat_scripttable) / sizeof(automat_scripttable[0]) == 151,
              "the automat's script functions");

// It is itself the first row of the list, so a script can install these functions into another
// script. There the letter "o" stands for a script object, not an automat.
void zo_automat_ginstall(zo_tvub *script)
{
    // The count is taken from the array itself, so it follows the list. The table is static, so
    // its address stays valid after this call returns.
    zo_vub_registertable(script, automat_scripttable,
                         (int32_t)(sizeof(automat_scripttable) / sizeof(automat_scripttable[0])));
}
