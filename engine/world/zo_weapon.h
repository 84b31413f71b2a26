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
