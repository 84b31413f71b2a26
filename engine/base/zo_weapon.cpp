// Weapons: the engine hands firing, enabling, disabling, installing and uninstalling
// to labels of the weapon's actor's script class; the script decides what a shot does.
#include "engine/base/zo_weapon.h"

#include "engine/base/zo_actor.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubclass.h"

// The class that holds the weapon's labels, null when none.
static zo_tvub *weaponclass(zo_tweapon *weapon)
{
    return weapon && weapon->actor ? weapon->actor->vubclass : nullptr;
}

// Runs a label of the actor's class with the actor's own cloned variables; a label
// of -1 runs nothing.
static void runlabel(zo_tweapon *weapon, int32_t label)
{
    zo_tactor *actor = weapon->actor;
    if (actor->clonedvariable)
        zo_vub_restoreclonedvar(actor->vubclass, actor->clonedvariable);
    zo_vub_execute(actor->vubclass, label, 0, 0.0f, nullptr);
    if (actor->clonedvariable)
        zo_vub_clonevar(actor->vubclass, actor->clonedvariable);
}

void zo_weapon_install(zo_tweapon *weapon)
{
    zo_tvub *script = weaponclass(weapon);
    if (!script)
        return;
    weapon->firelabel = zo_vub_getlabeladress(script, "weapon_fire");
    weapon->enablelabel = zo_vub_getlabeladress(script, "weapon_enable");
    weapon->disablelabel = zo_vub_getlabeladress(script, "weapon_disable");
    zo_vub_pushvoid(weapon);
    runlabel(weapon, zo_vub_getlabeladress(script, "weapon_install"));
}

void zo_weapon_uninstall(zo_tweapon *weapon)
{
    zo_tvub *script = weaponclass(weapon);
    if (!script)
        return;
    runlabel(weapon, zo_vub_getlabeladress(script, "weapon_uninstall"));
}

void zo_weapon_fire(zo_tweapon *weapon, float x, float y, float z, int32_t a, int32_t b, int32_t c)
{
    if (!weaponclass(weapon) || (weapon->flags & ZO_WEAPON_DISABLED))
        return;
    zo_vub_pushfloat(x);
    zo_vub_pushfloat(y);
    zo_vub_pushfloat(z);
    zo_vub_pushint(a);
    zo_vub_pushint(b);
    zo_vub_pushint(c);
    runlabel(weapon, weapon->firelabel);
}

void zo_weapon_enable(zo_tweapon *weapon)
{
    if (!weapon || !weapon->actor || !(weapon->flags & ZO_WEAPON_DISABLED))
        return;
    weapon->flags &= ~(uint32_t)ZO_WEAPON_DISABLED;
    if (weaponclass(weapon))
        runlabel(weapon, weapon->enablelabel);
}

void zo_weapon_disable(zo_tweapon *weapon)
{
    if (!weapon || !weapon->actor || (weapon->flags & ZO_WEAPON_DISABLED))
        return;
    weapon->flags |= ZO_WEAPON_DISABLED;
    if (weaponclass(weapon))
        runlabel(weapon, weapon->disablelabel);
}

int32_t zo_weapon_isenabled(zo_tweapon *weapon)
{
    return weapon && !(weapon->flags & ZO_WEAPON_DISABLED) ? 1 : 0;
}

void zo_weapon_setnbfirstproj(zo_tweapon *weapon, int32_t count)
{
    if (weapon)
        weapon->nbfirstproj = weapon->nbproj = count;
}

void zo_weapon_setnbproj(zo_tweapon *weapon, int32_t count)
{
    if (weapon)
        weapon->nbproj = count;
}

int32_t zo_weapon_getnbproj(zo_tweapon *weapon)
{
    return weapon ? weapon->nbproj : 0;
}
