// Weapons: records held by value in an automat's weapon list. The engine only tells a
// weapon's script when it fires, is enabled, disabled, installed or uninstalled.
#pragma once

#include <cstdint>

struct zo_tactor;
struct zo_tautomat;

typedef void (*zo_tweaponcallback)(void *parent);

enum : uint32_t {
    ZO_WEAPON_DISABLED = 1,
};

struct zo_tweapon {
    char name[512]; // first: the record's address is its name's
    uint32_t flags;
    void *parent; // wrapper object, released before the list moves
    zo_tweaponcallback callback;
    zo_tactor *actor; // the actor whose script class holds the weapon labels
    int32_t id;
    zo_tautomat *automat; // the owner
    zo_tactor *actorlink;
    int32_t nbfirstproj;
    int32_t nbproj;                               // 0: the holder counts as unarmed
    int32_t firelabel, enablelabel, disablelabel; // -1 until install finds them
    void *userptr;
};

struct zo_tvub;

// A weapon without an actor, or whose actor has no class, ignores install,
// uninstall, fire, enable and disable. Labels run with the actor's own cloned
// variables restored before and saved after.
void zo_weapon_install(zo_tweapon *weapon);   // resolves the labels, runs "weapon_install"
void zo_weapon_uninstall(zo_tweapon *weapon); // runs "weapon_uninstall"
// Runs the fire label with x, y, z and a, b, c pushed; nothing when disabled.
void zo_weapon_fire(zo_tweapon *weapon, float x, float y, float z, int32_t a, int32_t b, int32_t c);
void zo_weapon_enable(zo_tweapon *weapon);  // on a change only
void zo_weapon_disable(zo_tweapon *weapon); // on a change only
int32_t zo_weapon_isenabled(zo_tweapon *weapon);
void zo_weapon_setnbfirstproj(zo_tweapon *weapon, int32_t count); // both counts
void zo_weapon_setnbproj(zo_tweapon *weapon, int32_t count);
int32_t zo_weapon_getnbproj(zo_tweapon *weapon);

// Script registration.
void zo_weapon_ginstall(zo_tvub *script);
