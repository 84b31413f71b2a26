// Model entries: the shared description of one kind of actor held in a base's model
// table (name, skin, collision cylinder, mass, light type, flags, field and the group
// animations that behaviour machines pick from).
#pragma once

#include <cstdint>

struct zo_tfield;
struct zo_tskin;

typedef void (*zo_tmodelcallback)(void *parent);

// Model flags; other bits are kept as stored.
enum {
    ZO_MODEL_MIRRORCOLCYLINDER = 1,
    ZO_MODEL_DYNAMICCOLCYLINDER = 2,
    ZO_MODEL_DYNAMICCOLLISION = 4,
    ZO_MODEL_DYNAMICGEOM = 8,
    ZO_MODEL_NOSTATICGEOM = 16,
};

// A named set of animation indices of the entry's skin.
struct zo_tgroupanim {
    char name[512];
    int32_t nbanim;
    int32_t *anim;
};

// One cell of a base's model table; the table may move, so an entry is reached again by
// its index after anything appends to it.
struct zo_tmodel {
    char name[512]; // first: the entry's address is its name's
    void *parent;   // wrapper object, released before the table moves
    zo_tmodelcallback callback;
    int32_t flag;
    zo_tfield *field; // owned, may be null
    zo_tskin *skin;   // owned, may be null
    void *customskin; // set by scripts: a plug-in supplies the animations
    int32_t nbgroupanim;
    zo_tgroupanim *groupanim;
    float colcylindersize;
    float colcylinderradius;
    int32_t mass;             // 0..255
    int32_t dynamiclighttype; // 0 static light .. 4 full light
};
