// Class-layer wrapper of a base: made with the base by newbase and load; free(), or the
// base's own free, deletes it. The wrappers it hands out for models, actors and lights
// go whenever their table may move; a new lookup builds another.
#pragma once

#include "engine/base/zo_base.h"
#include "engine/base/zo_base_collision.h"
#include "engine/base/zo_base_run.h"
#include "engine/classes/zo_bitmap.h"
#include "engine/classes/zo_classwrapper.h"
#include "engine/classes/zo_light.h"
#include "engine/classes/zo_material3d.h"
#include "engine/classes/zo_model.h"
#include "engine/classes/zo_world3d.h"

class zo_actor;

// Rows: (result, method, parameters, function, call arguments).
// clang-format off
#define ZO_BASE_CLASS(X) \
    X(int32_t, free, (), zo_base_free, (record)) \
    X(void, getvuz, (int32_t *size, void **buffer), zo_base_getvuz, (record, size, buffer)) \
    X(void, setvuz, (int32_t size, void *buffer), zo_base_setvuz, (record, size, buffer)) \
    X(void, getcamerapos, (float *x, float *y, float *z), zo_base_getcamerapos, (record, x, y, z)) \
    X(void, getcameraang, (int32_t *x, int32_t *y, int32_t *z), zo_base_getcameraang, \
      (record, x, y, z)) \
    X(void, insertmodel, (const char *name), zo_base_insertmodel, (record, name)) \
    X(void, deletemodel, (int32_t index), zo_base_deletemodel, (record, index)) \
    X(void, insertactor, (const char *name, int32_t model, float x, float y, float z, int32_t ax, \
      int32_t ay, int32_t az), zo_base_insertactor, (record, name, model, x, y, z, ax, ay, az)) \
    X(void, deleteactor, (int32_t index), zo_base_deleteactor, (record, index)) \
    X(int32_t, getnbactor, (), zo_base_getnbactor, (record)) \
    X(int32_t, getnblight, (), zo_base_getnblight, (record))
// clang-format on

// Running the base: install, the frame, the quit request, the locks and the camera.
// clang-format off
#define ZO_BASE_CLASSRUN(X) \
    X(void, install, (), zo_base_install, (record)) \
    X(void, uninstall, (), zo_base_uninstall, (record)) \
    X(void, startmanage, (), zo_base_startmanage, (record)) \
    X(void, endmanage, (), zo_base_endmanage, (record)) \
    X(int32_t, flush, (), zo_base_flush, (record)) \
    X(void, setflagquit, (int32_t value), zo_base_setflagquit, (record, value)) \
    X(void, lock, (), zo_base_lock, (record)) \
    X(void, unlock, (), zo_base_unlock, (record)) \
    X(void, setcamerapos, (float x, float y, float z), zo_base_setcamerapos, (record, x, y, z)) \
    X(void, setcameraang, (int32_t x, int32_t y, int32_t z), zo_base_setcameraang, \
      (record, x, y, z)) \
    X(void, setcamerafollow, (float *x, float *y, float *z, int32_t ax, int32_t ay, int32_t az, \
      float height, float distance), zo_base_setcamerafollow, \
      (record, x, y, z, ax, ay, az, height, distance))
// clang-format on

class zo_base
    : public zo_classwrapper<zo_base, zo_tbase, zo_base_getparentclass, zo_base_setparentclass>
{
public:
    static constexpr char source[] = "zo_base.h";

    explicit zo_base(zo_tbase *base) : zo_classwrapper(base) {}

    // A new base around an empty world, with its wrapper.
    static zo_base *newbase() { return bindnew(zo_base_new()); }
    // Null when the file holds no readable base; no wrapper is made then.
    static zo_base *load(const char *name) { return bindnew(zo_base_load(name)); }

    zo_world3d *getworld3d() const
    {
        return zo_world3d::getparentclass(zo_base_getworld3d(record));
    }
    zo_model *getindexedmodel(int32_t index) const
    {
        return zo_model::getparentclass(zo_base_getindexedmodel(record, index));
    }
    zo_model *getnamedmodel(const char *name) const
    {
        return zo_model::getparentclass(zo_base_getnamedmodel(record, name));
    }
    zo_actor *getindexedactor(int32_t index) const;
    zo_actor *getnamedactor(const char *name) const;
    zo_light *getindexedlight(int32_t index) const
    {
        return zo_light::getparentclass(zo_base_getindexedlight(record, index));
    }
    zo_bitmap *getnamedbitmap(const char *name) const
    {
        return zo_bitmap::getparentclass(zo_base_getnamedbitmap(record, name));
    }
    zo_material3d *getindexedbitmapmaterial3d(int32_t index) const
    {
        return zo_material3d::getparentclass(zo_base_getindexedbitmapmaterial3d(record, index));
    }

    void insertworld3d(zo_world3d *world) const
    {
        zo_base_insertworld3d(record, world->getbaseclass());
    }
    int32_t getmodelindex(zo_model *model) const
    {
        return zo_base_getmodelindex(record, model->getbaseclass());
    }
    int32_t getactorindex(zo_actor *actor) const;
    // The base takes the picture over.
    void insertbitmap(zo_bitmap *picture) const
    {
        zo_base_insertbitmap(record, picture->getbaseclass());
    }
    int32_t getbitmapindex(zo_bitmap *picture) const
    {
        return zo_base_getbitmapindex(record, picture->getbaseclass());
    }

    // Collision queries. The cylinder moves a sphere of the radius from (x, y, z) to
    // (ex, ey, ez), which comes back resolved; the sphere pushes the one at (x, y, z) out
    // to (ex, ey, ez). (nx, ny, nz) gets the last contact's normal.
    int32_t testcol3dcylinder(int32_t mask, float x, float y, float z, float radius, float *ex,
                              float *ey, float *ez, float *nx, float *ny, float *nz,
                              int32_t flags) const
    {
        return zo_base_testcol3dcylinder(record, mask, ex, ey, ez, nx, ny, nz, x, y, z, radius,
                                         flags);
    }
    int32_t testcol3dsphere(int32_t mask, float x, float y, float z, float radius, float *ex,
                            float *ey, float *ez, float *nx, float *ny, float *nz,
                            int32_t flags) const
    {
        return zo_base_testcol3dsphere(record, mask, ex, ey, ez, nx, ny, nz, x, y, z, radius,
                                       flags);
    }

    // free() ends with the wrapper deleted: nothing may touch it afterwards.
    ZO_BASE_CLASS(ZO_CLASS_METHOD)

    // Running the base.
    ZO_BASE_CLASSRUN(ZO_CLASS_METHOD)
};

// What needs both classes is defined once the actor wrapper is complete.
#include "engine/classes/zo_actor.h"

inline char *zo_actor::getmodelname(zo_base *base) const
{
    return (char *)zo_actor_getmodelname(base->getbaseclass(), record);
}

inline zo_actor *zo_base::getindexedactor(int32_t index) const
{
    return zo_actor::getparentclass(zo_base_getindexedactor(record, index));
}
inline zo_actor *zo_base::getnamedactor(const char *name) const
{
    return zo_actor::getparentclass(zo_base_getnamedactor(record, name));
}
inline int32_t zo_base::getactorindex(zo_actor *actor) const
{
    return zo_base_getactorindex(record, actor->getbaseclass());
}
