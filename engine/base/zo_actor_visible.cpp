// Actors: whether the camera can see an actor this frame, from its collision cylinder.
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base_run.h"

void zo_actor_computevisibility(zo_tbase *base, zo_tactor *actor)
{
    if (!base || !actor)
        return;
    actor->flags &= ~ZO_ACTOR_VISIBLE;
    actor->currentsector = zo_world3d_testsector(base->world, actor->currentsector, actor->posx,
                                                 actor->posy, actor->posz);
    if (!(actor->flags & ZO_ACTOR_DISPLAY))
        return;
    // the cylinder rises from the position (y down); a mirrored one reaches as far below
    const bool mirror = actor->model && (actor->model->flag & ZO_MODEL_MIRRORCOLCYLINDER);
    const float h = actor->colheight, r = actor->colradius;
    const float half = mirror ? h : h * 0.5f;
    const float cy = mirror ? actor->posy : actor->posy - half;
    const float radius = half > r ? half : r;
    if (zo_world3d_issphereboxvisible(base->world, actor->currentsector, actor->posx, cy,
                                      actor->posz, radius, r, half, r))
        actor->flags |= ZO_ACTOR_VISIBLE;
}
