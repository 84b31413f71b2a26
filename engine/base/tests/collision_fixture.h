// Fixture of the collision tests: a base filled by hand (models, actors in their
// start state, solid event boxes) made the running base, and small vector checks.
#pragma once

#include <string>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/tests/world_fixture.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/tests/world_fixture.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_eventbox.h"

struct v3 {
    float x, y, z;
};

inline void expectnear(v3 got, v3 want, const std::string &what, float eps = 1e-3f)
{
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

class CollisionTest : public WorldTest
{
protected:
    zo_tbase *base = nullptr;

    void SetUp() override
    {
        WorldTest::SetUp();
        base = zo_base_new();
        main_tbase = base;
        *ptr_teng3dcol3dinfo = {};
    }
    void TearDown() override
    {
        main_tbase = nullptr;
        zo_base_free(base);
        WorldTest::TearDown();
    }

    // A model with a collision cylinder of the height and radius; answers its index.
    int32_t model(int32_t flag, float height, float radius, int32_t mass = 0)
    {
        const std::string name = "model" + std::to_string(base->nbmodel);
        zo_base_insertmodel(base, name.c_str());
        zo_tmodel *m = &base->model[base->nbmodel - 1];
        m->flag = flag;
        m->colcylindersize = height;
        m->colcylinderradius = radius;
        m->mass = mass;
        return base->nbmodel - 1;
    }

    // An actor of the model at the point, in its start state with the collision id;
    // answers its index (actor cells move while actors are added: fetch them by index).
    int32_t actor(int32_t modelindex, v3 p, uint32_t id)
    {
        const std::string name = "actor" + std::to_string(base->nbactor);
        zo_base_insertactor(base, name.c_str(), modelindex, p.x, p.y, p.z, 0, 0, 0);
        zo_tactor *a = &base->actor[base->nbactor - 1];
        zo_actor_startstate(base, a);
        a->colcylinderid = id;
        return base->nbactor - 1;
    }
    zo_tactor *at(int32_t index) { return &base->actor[index]; }

    // Gives the model a skin whose level 0 holds one flat triangle per collision id,
    // each with its corner at (-1, 0, -1) in the skin's space; answers that scene.
    zo_tscn3d *giveskin(int32_t modelindex, std::initializer_list<uint32_t> ids)
    {
        zo_tskin *skin = zo_skin_new();
        zo_tscn3d *scene = zo_scn3d_new();
        int32_t k = 0;
        for (uint32_t id : ids) {
            (void)id;
            const std::string name = "lvod0_part" + std::to_string(k++);
            worldtest::addobject(scene, name.c_str(), {worldtest::flat(-1, 0, -1)});
        }
        zo_skin_setscn3d(base->world, skin, scene);
        base->model[modelindex].skin = skin;
        zo_tscn3d *level0 = zo_skin_getscn3d(skin, 0);
        k = 0;
        for (uint32_t id : ids)
            zo_obj3d_setcollisionid(zo_scn3d_getindexedobj3d(level0, k++), id);
        return level0;
    }

    // A solid enabled box of the half sizes at the point, turned about y.
    zo_teventbox *solid(v3 p, v3 half, int32_t id, int32_t angy = 0)
    {
        zo_teventbox *b = zo_eventbox_new();
        zo_eventbox_setsize(b, half.x, half.y, half.z);
        zo_eventbox_setfirstpos(b, p.x, p.y, p.z);
        zo_eventbox_setcollisionid(b, id);
        zo_eventbox_setang(b, 0, angy, 0);
        zo_eventbox_enable(b);
        zo_base_inserteventbox(base, b);
        return b;
    }

    // A floor: the top face of a wide solid box lies at y (y grows downward).
    zo_teventbox *floorat(float y, int32_t id)
    {
        return solid({0, y + 100, 0}, {5000, 100, 5000}, id);
    }

    static v3 recordnormal()
    {
        return {ptr_teng3dcol3dinfo->normx, ptr_teng3dcol3dinfo->normy, ptr_teng3dcol3dinfo->normz};
    }
};
