// Actor collisions: 2D slide and floor, 3D stop, push-apart, step, skin and event-box
// tests, and sight between actors, all through the installed base's queries.
#include "engine/base/zo_actor_collision.h"

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base_collision.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_eventbox.h"

namespace
{

constexpr int32_t EVERYTHING = -1; // world, actor cylinders and actor skins

struct point {
    float x, y, z;
};

// The moving-sphere query of the installed base; the end comes back in e.
int32_t sweep(uint32_t mask, point s, point *e, point *n, float r)
{
    // The point e is both input and output: it goes in as the wanted end of the move and is
    // overwritten by the query, so callers must reload any coordinate they don't want carried
    // over. The normal n is read by callers only after a nonzero answer.
    return zo_base_testcol3dcylinder(main_tbase, (int32_t)mask, &e->x, &e->y, &e->z, &n->x, &n->y,
                                     &n->z, s.x, s.y, s.z, r, EVERYTHING);
}
// The resting-sphere query; the pushed centre comes back in c.
int32_t rest(uint32_t mask, point *c, float r)
{
    // The contact normal is dropped here, since callers use only the answer and the pushed centre.
    point n;
    return zo_base_testcol3dsphere(main_tbase, (int32_t)mask, &c->x, &c->y, &c->z, &n.x, &n.y, &n.z,
                                   c->x, c->y, c->z, r, EVERYTHING);
}

// A pending forced collision counts once.
int32_t takeforced(zo_tactor *actor)
{
    // Reading and clearing go together, so a test that calls this uses up the request even if it
    // then returns early.
    const int32_t hit = (actor->flags & ZO_ACTOR_FORCECOLLISION) ? 1 : 0;
    actor->flags &= ~ZO_ACTOR_FORCECOLLISION;
    return hit;
}

void setlast(zo_tactor *actor, int32_t hit)
{
    if (hit)
        actor->flags |= ZO_ACTOR_LASTCOLLISION;
    else
        actor->flags &= ~ZO_ACTOR_LASTCOLLISION;
}

bool mirrored(const zo_tactor *actor)
{
    // An actor without a model counts as not mirrored.
    return actor->model && (actor->model->flag & ZO_MODEL_MIRRORCOLCYLINDER);
}
int32_t massof(const zo_tactor *actor)
{
    // An actor without a model has mass 0, which the push-apart leaves in place unless the other
    // actor's mass is 0 too.
    return actor->model ? actor->model->mass : 0;
}

} // namespace

// Slides the actor horizontally along what it meets between its last and present positions, then
// looks for a floor. Only x and z are written back to the position; the floor height is left in
// colposy for the caller to apply. The answer covers the forced hit and the slide queries, not the
// floor probes.
int32_t zo_actor_testcol2d(zo_tactor *actor, uint32_t mask, float offset, float radius,
                           float sphere)
{
    if (!actor)
        return 0;
    int32_t hit = takeforced(actor);
    actor->colposx = actor->posx, actor->colposy = actor->posy, actor->colposz = actor->posz;
    // This exit comes before the cylinder id is cleared, so there is nothing to restore, and the
    // last-collision flag keeps its earlier value.
    if (actor->flags & ZO_ACTOR_NOCOLLISION3D)
        return 0;
    // An actor that has not moved skips the slide, and if no floor lies below it, it keeps its own
    // height and its former normal.
    const bool still = actor->lastposx == actor->posx && actor->lastposy == actor->posy &&
                       actor->lastposz == actor->posz;
    const uint32_t id = actor->colcylinderid;
    actor->colcylinderid = 0; // the queries must not meet the actor itself
    const float px = actor->posx, py = actor->posy, pz = actor->posz;
    const float qx = actor->lastposx, qy = actor->lastposy, qz = actor->lastposz;
    const float h = actor->colheight;
    point t = {px, py + offset, pz}, n;

    // each query's horizontal correction carries into the next end point; the starts
    // always come from the previous position
    if (!(actor->flags & ZO_ACTOR_NOCOLLISION2D) && !still) {
        // Without a sphere size, one sweep at the offset height is followed by a resting test with
        // the actor's own radius. Otherwise the body is tested with up to two spheres, one near
        // the head and one at the offset.
        if (sphere <= 0.0f) {
            hit |= sweep(mask, {qx, qy + offset, qz}, &t, &n, radius);
            t.y = py + offset;
            hit |= rest(mask, &t, actor->colradius);
        } else {
            // With y down, the head sphere's centre sits h - sphere above the feet and the lower
            // sphere's top sits sphere - offset above them. With sphere 30 and offset -40, a
            // height of 180 gives 70 < 150 and the head is tested; a height of 90 gives 70 < 60,
            // so the lower sphere alone is used.
            if (sphere - offset < h - sphere) {
                t.y = py - h + sphere;
                hit |= sweep(mask, {qx, qy - h + 0.5f * sphere, qz}, &t, &n, radius);
                t.y = py - h + sphere;
                hit |= rest(mask, &t, sphere);
            }
            // The height is set again before each query because the previous one may have changed
            // it; only x and z are meant to accumulate.
            t.y = py + offset;
            hit |= sweep(mask, {qx, qy + offset, qz}, &t, &n, radius);
            t.y = py + offset;
            hit |= rest(mask, &t, sphere);
        }
    }
    actor->colposx = t.x, actor->colposz = t.z;

    // floor below, else (for a moving actor) the nearest floor above
    point e = {t.x, py + offset + ZO_ACTOR_PROBEREACH, t.z};
    if (sweep(mask, {t.x, py + offset, t.z}, &e, &n, radius)) {
        // The sweep ends at the sphere's centre, so adding the radius, downward in y, gives the
        // contact height.
        actor->colposy = e.y + radius;
        actor->colnormx = n.x, actor->colnormy = n.y, actor->colnormz = n.z;
    } else if (!still) {
        // The first probe may have altered e, so it is reloaded. This sweep also runs downward,
        // from the probe reach above to the offset height.
        e = {t.x, py + offset, t.z};
        if (sweep(mask, {t.x, py + offset - ZO_ACTOR_PROBEREACH, t.z}, &e, &n, radius)) {
            actor->colposy = e.y + radius;
            actor->colnormx = n.x, actor->colnormy = n.y, actor->colnormz = n.z;
        } else {
            // With no floor either way, height 0 stands in as the ground, with a normal pointing
            // up.
            actor->colposy = 0.0f;
            actor->colnormx = 0.0f, actor->colnormy = -1.0f, actor->colnormz = 0.0f;
        }
    }
    actor->posx = actor->colposx, actor->posz = actor->colposz;
    setlast(actor, hit);
    actor->colcylinderid = id;
    return hit;
}

// Stops the actor where the sphere's sweep from the last position ends, writing all three
// coordinates back. The contact normal changes only on a real contact, so a forced hit alone
// leaves the former one.
int32_t zo_actor_testcol3d(zo_tactor *actor, uint32_t mask, float radius)
{
    if (!actor)
        return 0;
    int32_t hit = takeforced(actor);
    const uint32_t id = actor->colcylinderid;
    actor->colcylinderid = 0;
    point p = {actor->posx, actor->posy, actor->posz}, n;
    const int32_t answer =
        sweep(mask, {actor->lastposx, actor->lastposy, actor->lastposz}, &p, &n, radius);
    actor->posx = p.x, actor->posy = p.y, actor->posz = p.z;
    if (answer) {
        actor->col3dnormx = n.x, actor->col3dnormy = n.y, actor->col3dnormz = n.z;
        hit |= answer;
    }
    actor->colposx = p.x, actor->colposy = p.y, actor->colposz = p.z;
    setlast(actor, hit);
    actor->colcylinderid = id;
    return hit;
}

int32_t zo_actor_recalecol2dactor(zo_tactor *a, zo_tactor *b)
{
    // The ids act as bit sets: two actors interact only when they share a bit, so an id of 0 meets
    // nobody.
    if (!a || !b || a == b || (a->flags & ZO_ACTOR_NOCOLLISIONACTOR) ||
        !(a->colcylinderid & b->colcylinderid))
        return 0;
    const float dy = b->posy - a->posy;
    if (dy > 0.0f) {
        // With y down, b stands lower here and its height reaches up toward a's feet. For dy =
        // 150, a height of 180 overlaps and one of 120 does not. A mirrored lower actor adds the
        // other's height to the allowed gap.
        if (dy > (mirrored(b) ? b->colheight + a->colheight : b->colheight))
            return 0;
    } else if (-dy > (mirrored(a) ? a->colheight + b->colheight : a->colheight)) {
        return 0;
    }
    float ux = b->posx - a->posx, uz = b->posz - a->posz;
    const float d = zo_eng3d_sqrt(ux * ux + uz * uz);
    // Coinciding centres give no direction, so the vector stays zero and the division is avoided;
    // neither actor is then moved, though the answer is still 1.
    if (d != 0.0f)
        ux /= d, uz /= d;
    const float overlap = b->colradius + a->colradius - d;
    if (overlap <= 0.0f)
        return 0;
    // These defaults make a take the whole correction, which stands when b is exempt from actor
    // collisions or when only b has mass 0.
    float back = overlap, forward = 0.0f; // a moves back, b forward
    if (!(b->flags & ZO_ACTOR_NOCOLLISIONACTOR)) {
        const int32_t ma = massof(a), mb = massof(b);
        if (ma == mb)
            back = forward = overlap * 0.5f;
        else if (ma == 0)
            back = 0.0f, forward = overlap;
        else if (mb != 0) {
            // the heavier actor takes the larger share
            back = overlap * (float)ma / (float)(ma + mb);
            // With radii 30 and 40 and centres 50 apart, the overlap is 20; masses 30 and 10 then
            // move a by 15 and b by 5.
            forward = overlap * (float)mb / (float)(ma + mb);
        }
    }
    a->posx -= ux * back, a->posz -= uz * back;
    b->posx += ux * forward, b->posz += uz * forward;
    return 1;
}

int32_t zo_actor_testcol2dactor(zo_tactor *a, zo_tactor *b)
{
    if (!a || !b || (a->flags & ZO_ACTOR_NOCOLLISIONACTOR) ||
        !(a->colcylinderid & b->colcylinderid))
        return 0;
    float x0, y0, z0, x1, y1, z1;
    zo_base_getactoraxis(b, &x0, &y0, &z0, &x1, &y1, &z1);
    // Measuring against a's whole path since its last position catches a fast mover that passes
    // through b between two frames. Nobody is moved.
    const float d = zo_eng3d_getdistsegment(x0, y0, z0, x1, y1, z1, a->lastposx, a->lastposy,
                                            a->lastposz, a->posx, a->posy, a->posz);
    return d < a->colradius + b->colradius ? 1 : 0;
}

int32_t zo_actor_testevent(zo_tbase *base, zo_tactor *actor, float x0, float y0, float z0, float x1,
                           float y1, float z1, int32_t steps, uint32_t mask)
{
    if (!base || !actor || !actor->model || !actor->model->skin ||
        !(actor->model->flag & ZO_MODEL_DYNAMICCOLLISION))
        return 0;
    float ax, ay, az, bx, by, bz;
    zo_base_getactoraxis(actor, &ax, &ay, &az, &bx, &by, &bz);
    // A cheap test against the actor's axis comes first, so the skin is posed only for segments
    // that come within its radius.
    if (!(zo_eng3d_getdistsegment(x0, y0, z0, x1, y1, z1, ax, ay, az, bx, by, bz) <
          actor->colradius))
        return 0;
    int32_t level = 0;
    zo_tscn3d *scene = zo_base_getactorcolscn3d(actor, &level);
    if (!scene)
        return 0;
    // Objects are hidden before posing and must be restored after the tests, so the loop ends
    // through found instead of returning on a hit.
    zo_base_hideskinobjects(scene, mask);
    zo_base_poseactorskin(base, actor, level);
    const int32_t count = zo_scn3d_getnbobj3d(scene);
    int32_t found = 0;
    for (int32_t i = count - 1; i >= 0 && !found; i--) {
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, i);
        if (zo_obj3d_getcollisionid(o) & mask)
            found = zo_obj3d_testcol3dinsidedst(o, steps, x0, y0, z0, x1, y1, z1) ? 1 : 0;
    }
    zo_base_restoreskinobjects(scene);
    return found;
}

int32_t zo_actor_testeventbox(zo_tactor *actor, zo_teventbox *box, float radius, int32_t steps)
{
    if (!actor || !box)
        return 0;
    return zo_eventbox_test(box, steps, actor->lastposx, actor->lastposy, actor->lastposz,
                            actor->posx, actor->posy, actor->posz, radius);
}

int32_t zo_actor_getlastcollision(zo_tactor *actor)
{
    return actor && (actor->flags & ZO_ACTOR_LASTCOLLISION) ? 1 : 0;
}

// An answer of 0.0 means seen, or nearer than mindist; a target beyond maxdist gives its distance,
// and a blocked line gives how far from the target the sweep stopped. In mode, bit 1 asks for the
// heading check and bit 2 for the line check. Distance is settled first, whatever the mode.
float zo_actor_checkactorvisible(zo_tactor *a, zo_tactor *b, float mindist, float maxdist,
                                 int32_t anglemax, float eyeoffset, float targetoffset,
                                 float radius, uint32_t mask, int32_t mode)
{
    if (!a || !b || a == b)
        return ZO_ACTOR_NOTSEEN;
    const float dx = a->posx - b->posx, dy = a->posy - b->posy, dz = a->posz - b->posz;
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (d2 < mindist * mindist)
        return 0.0f;
    if (d2 > maxdist * maxdist)
        return zo_eng3d_sqrt(d2);
    mode &= 3;
    if (mode == 0)
        return ZO_ACTOR_NOTSEEN;
    if (mode & 1) {
        int32_t toward = zo_eng3d_getargument(b->posx - a->posx, b->posz - a->posz) + 2048;
        int32_t heading = a->angy;
        zo_eng3d_prepinterpolang(&toward, &heading);
        const int32_t gap = toward - heading;
        // The limit is exclusive: with anglemax 300, a gap of 300 either way is not seen.
        if ((gap < 0 ? -gap : gap) >= anglemax)
            return ZO_ACTOR_NOTSEEN;
        if (mode == 1)
            return 0.0f;
        // When both checks are asked for, a radius of 0 or less drops the line check and the
        // heading alone decides.
        if (radius <= 0.0f)
            return 0.0f;
    }
    // the eye is raised (y down) in the line-only mode, lowered with the heading check
    const float eye = mode == 2 ? a->posy - eyeoffset : a->posy + eyeoffset;
    const point target = {b->posx, b->posy + targetoffset, b->posz};
    point e = target, n;
    if (!sweep(mask, {a->posx, eye, a->posz}, &e, &n, radius))
        return 0.0f;
    // A sweep stopped 3 short in x and 4 short in z answers 5.
    const float ex = e.x - target.x, ey = e.y - target.y, ez = e.z - target.z;
    return zo_eng3d_sqrt(ex * ex + ey * ey + ez * ez);
}
