// Class-layer wrapper of an actor: found for a cell of a base's actor table, which
// releases the wrapper whenever the table may move; a new lookup then builds another.
#pragma once

#include "engine/base/zo_actor.h"
#include "engine/classes/zo_classwrapper.h"
#include "engine/classes/zo_obj3d.h"
#include "engine/classes/zo_skin.h"

class zo_base;

// Rows: (result, method, parameters, function, call arguments).
// clang-format off
#define ZO_ACTOR_CLASS(X) \
    X(int32_t, getmodelindex, (), zo_actor_getmodelindex, (record)) \
    X(void, insertcustommatrix, (), zo_actor_insertcustommatrix, (record)) \
    X(zo_teng3dmatrix *, getcustommatrix, (), zo_actor_getcustommatrix, (record)) \
    X(int32_t, getdisplaystate, (), zo_actor_getdisplaystate, (record)) \
    X(void, setdisplayon, (), zo_actor_setdisplayon, (record)) \
    X(void, setdisplayoff, (), zo_actor_setdisplayoff, (record)) \
    X(void, unlink, (), zo_actor_unlink, (record)) \
    X(int32_t, getcurrentanim, (), zo_actor_getcurrentanim, (record)) \
    X(int32_t, getanimcount, (), zo_actor_getanimcount, (record)) \
    X(void, setanimcount, (int32_t count), zo_actor_setanimcount, (record, count)) \
    X(void, resetanimcount, (), zo_actor_resetanimcount, (record)) \
    X(void, setnextanim, (int32_t anim), zo_actor_setnextanim, (record, anim)) \
    X(int32_t, getanimevent, (), zo_actor_getanimevent, (record)) \
    X(void, resetanimevent, (), zo_actor_resetanimevent, (record)) \
    X(void, enableblendanim, (), zo_actor_enableblendanim, (record)) \
    X(void, disableblendanim, (), zo_actor_disableblendanim, (record)) \
    X(void, setfirstpos, (float x, float y, float z), zo_actor_setfirstpos, (record, x, y, z)) \
    X(void, getpos, (float *x, float *y, float *z), zo_actor_getpos, (record, x, y, z)) \
    X(void, setpos, (float x, float y, float z), zo_actor_setpos, (record, x, y, z)) \
    X(void, setfirstang, (int32_t x, int32_t y, int32_t z), zo_actor_setfirstang, (record, x, y, z)) \
    X(void, getang, (int32_t *x, int32_t *y, int32_t *z), zo_actor_getang, (record, x, y, z)) \
    X(void, setang, (int32_t x, int32_t y, int32_t z), zo_actor_setang, (record, x, y, z)) \
    X(void, setcolcylinderid, (uint32_t id), zo_actor_setcolcylinderid, (record, id))
// clang-format on

class zo_actor
    : public zo_classwrapper<zo_actor, zo_tactor, zo_actor_getparentclass, zo_actor_setparentclass>
{
public:
    static constexpr char source[] = "zo_actor.h";

    explicit zo_actor(zo_tactor *actor) : zo_classwrapper(actor) {}

    // The wrapper of the actor's model's skin; null without one.
    zo_skin *getskin() const { return zo_skin::getparentclass(zo_actor_getskin(record)); }
    // The model entry of the actor's index in base, read as its name.
    char *getmodelname(zo_base *base) const;
    // The parent and the first point must be given; the other points may be null.
    void link(zo_actor *parent, zo_obj3d *point0, zo_obj3d *point1, zo_obj3d *point2) const
    {
        zo_actor_link(record, parent->getbaseclass(), point0->getbaseclass(),
                      point1 ? point1->getbaseclass() : nullptr,
                      point2 ? point2->getbaseclass() : nullptr);
    }

    ZO_ACTOR_CLASS(ZO_CLASS_METHOD)
};

// The base wrapper defines what needs both classes.
#include "engine/classes/zo_base.h"
