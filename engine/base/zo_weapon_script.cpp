// Script registration of weapons and projectiles: one row per script function.
#include "engine/base/zo_projectile.h"
#include "engine/base/zo_weapon.h"
#include "engine/data/zo_str.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Makes weapon and projectile operations callable from scripts. Each family has one row list that
// is expanded twice, first into a wrapper per row and then into a registration entry per row, so
// the two cannot drift apart. A row leads either to an engine function or to one of the small
// accessors here, which touch the weapon record directly. The two ginstall functions hand the
// finished tables to a script class.
static const char weapon_scriptsource[] = "zo_weapon";
static const char projectile_scriptsource[] = "zo_projectile";

static void *getparentclass(zo_tweapon *w)
{
    return w->parent;
}

// Code pointers from scripts are kept only when they name a registered function.
static void setparentclass(zo_tweapon *w, void *parent, void *callback)
{
    // The parent is stored as given; only the callback is checked, because it is the one that
    // would be called as code.
    w->parent = parent;
    // The name passed along is the one scripts use: the table's "zo_weapon_" prefix plus the row
    // name.
    w->callback = (zo_tweaponcallback)zo_vub_checkcallback("zo_weapon_setparentclass", callback);
}

// The record's address is its name's.
static char *getname(zo_tweapon *w)
{
    // This is the live array inside the record, not a copy. Weapons are held by value in a list,
    // so the pointer is good only while the record stays where it is.
    return w->name;
}

static void setname(zo_tweapon *w, const char *name)
{
    // The text is copied into the record, so a pointer answered earlier by getname shows the new
    // name.
    zo_str_copy(w->name, name);
}

// Field getters and setters of the record.
#define WEAPON_FIELD(field, type)                                                                  \
    [[maybe_unused]] static type get##field(zo_tweapon *w)                                         \
    {                                                                                              \
        return w->field;                                                                           \
    }                                                                                              \
    [[maybe_unused]] static void set##field(zo_tweapon *w, type value)                             \
    {                                                                                              \
        w->field = value;                                                                          \
    }
// Each line makes a getter and a setter, and not all of them are used: the setnbfirstproj row goes
// to zo_weapon_setnbfirstproj, which sets both counts (5 gives nbfirstproj 5 and nbproj 5), while
// the plain setter made here would change one. Hence the maybe_unused marks.
WEAPON_FIELD(id, int32_t)
WEAPON_FIELD(userptr, void *)
WEAPON_FIELD(actor, zo_tactor *)
WEAPON_FIELD(automat, zo_tautomat *)
WEAPON_FIELD(actorlink, zo_tactor *)
WEAPON_FIELD(nbfirstproj, int32_t)
#undef WEAPON_FIELD

// clang-format off
#define ZO_WEAPON_SCRIPT(X) \
    X(ginstall, zo_weapon_ginstall, "o", INT) \
    X(getparentclass, getparentclass, "o", VOID) \
    X(setparentclass, setparentclass, "opp", INT) \
    X(getname, getname, "o", VOID) \
    X(setname, setname, "ot", INT) \
    X(getid, getid, "o", INT) \
    X(setid, setid, "oi", INT) \
    X(getuserpointer, getuserptr, "o", VOID) \
    X(setuserpointer, setuserptr, "op", INT) \
    X(getptractor, getactor, "o", VOID) \
    X(setptractor, setactor, "op", INT) \
    X(getptrautomat, getautomat, "o", VOID) \
    X(setptrautomat, setautomat, "op", INT) \
    X(getactorlink, getactorlink, "o", VOID) \
    X(setactorlink, setactorlink, "op", INT) \
    X(getnbfirstproj, getnbfirstproj, "o", INT) \
    X(setnbfirstproj, zo_weapon_setnbfirstproj, "oi", INT) \
    X(getnbproj, zo_weapon_getnbproj, "o", INT) \
    X(setnbproj, zo_weapon_setnbproj, "oi", INT) \
    X(install, zo_weapon_install, "o", INT) \
    X(uninstall, zo_weapon_uninstall, "o", INT) \
    X(fire, zo_weapon_fire, "offfiii", INT) \
    X(enable, zo_weapon_enable, "o", INT) \
    X(disable, zo_weapon_disable, "o", INT) \
    X(isenabled, zo_weapon_isenabled, "o", INT)

#define ZO_PROJECTILE_SCRIPT(X) \
    X(ginstall, zo_projectile_ginstall, "o", INT) \
    X(create, zo_projectile_create, "ipiiifffiii", VOID) \
    X(delete, zo_projectile_delete, "o", INT)
// clang-format on

#define GEN_ZO_WEAPON_DEFINE(name, fn, kinds, kind)                                                \
    ZO_VUBWRAP_DEFINE(weapon, weapon_scriptsource, name, fn, kinds)
ZO_WEAPON_SCRIPT(GEN_ZO_WEAPON_DEFINE)
#define GEN_ZO_PROJECTILE_DEFINE(name, fn, kinds, kind)                                            \
    ZO_VUBWRAP_DEFINE(projectile, projectile_scriptsource, name, fn, kinds)
ZO_PROJECTILE_SCRIPT(GEN_ZO_PROJECTILE_DEFINE)

static const zo_tvubreg weapon_scripttable[] = {
#define GEN_ZO_WEAPON_ENTRY(name, fn, kinds, kind)                                                 \
    ZO_VUBWRAP_ENTRY(weapon, "zo_weapon_", name, kind)
    ZO_WEAPON_SCRIPT(GEN_ZO_WEAPON_ENTRY)};

// The entry macro uses only a row's name and result kind; the function and the argument letters
// were already used by the define pass. A new row in the list therefore needs no edit here.
static const zo_tvubreg projectile_scripttable[] = {
#define GEN_ZO_PROJECTILE_ENTRY(name, fn, kinds, kind)                                             \
    ZO_VUBWRAP_ENTRY(projectile, "zo_projectile_", name, kind)
    ZO_PROJECTILE_SCRIPT(GEN_ZO_PROJECTILE_ENTRY)};

void zo_weapon_ginstall(zo_tvub *script)
{
    // The count comes from the array itself, so it follows the row list without a number to
    // maintain.
    zo_vub_registertable(script, weapon_scripttable,
                         (int32_t)(sizeof(weapon_scripttable) / sizeof(weapon_scripttable[0])));
}

void zo_projectile_ginstall(zo_tvub *script)
{
    // Projectiles have a table of their own, so installing the weapon functions in a class does
    // not bring these along.
    zo_vub_registertable(
        script, projectile_scripttable,
        (int32_t)(sizeof(projectile_scripttable) / sizeof(projectile_scripttable[0])));
}
