// The base's collision queries over event boxes, world and actors, and its console
// status report.
#include "engine/base/zo_base_collision.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/script/zo_vub.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winboxdialog.h"

namespace
{

struct vec {
    float x, y, z;
};

vec sub(vec a, vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float length(vec a)
{
    return zo_eng3d_sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

// The contact normal of a cylinder push: from the axis point a toward b, along x when
// they coincide.
vec pushnormal(vec a, vec b, float d)
{
    // The caller passes d, which must be the length of b - a, to save a second square root. Zero
    // is the one length that cannot be divided by. For a at the origin, b = (0, 0, 2) and d = 2,
    // the normal is (0, 0, 1).
    if (d == 0.0f)
        return {1.0f, 0.0f, 0.0f};
    const float k = 1.0f / d;
    return {(b.x - a.x) * k, (b.y - a.y) * k, (b.z - a.z) * k};
}

void put(vec v, float *x, float *y, float *z)
{
    *x = v.x, *y = v.y, *z = v.z;
}

// A base without an event box array counts as having none, so the loops below never call
// eventboxat on a null array.
int32_t nbeventbox(zo_tbase *base)
{
    return base->eventbox ? zo_xarray_getnbcell(base->eventbox) : 0;
}
zo_teventbox *eventboxat(zo_tbase *base, int32_t i)
{
    return (zo_teventbox *)zo_xarray_getcellvoid(base->eventbox, i, 0);
}

// The box of a path (or of a point) with the size of its coordinates.
struct span {
    vec lo, hi;
    float size;
};
// The corners are sorted per coordinate, so the path may run in either direction. From (1, 5, -3)
// to (4, 2, 0) the box is (1, 2, -3) to (4, 5, 0) with size 5. A point is given by passing it
// twice.
span spanof(vec p0, vec p1)
{
    span b = {{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::min(p0.z, p1.z)},
              {std::max(p0.x, p1.x), std::max(p0.y, p1.y), std::max(p0.z, p1.z)},
              0.0f};
    b.size = std::max({std::fabs(b.lo.x), std::fabs(b.lo.y), std::fabs(b.lo.z), std::fabs(b.hi.x),
                       std::fabs(b.hi.y), std::fabs(b.hi.z)});
    return b;
}

// Whether the actor's axis (whichever way its model turns it, so y within h of its
// position) is clearly farther than reach from everything in the span, on one
// coordinate. The distances the queries measure are never below that gap, so such an
// actor is left out before them, reading only the fields beside its position. "Clearly"
// leaves room for the rounding of those measures at the coordinates' size; borderline
// cases are measured.
bool apart(const zo_tactor *actor, const span &b, float reach)
{
    // The absolute value covers a negative height, and using h both above and below the position
    // covers mirrored cylinders, so the model need not be read here.
    const float h = std::fabs(actor->colheight);
    const float size =
        b.size + std::fabs(actor->posx) + std::fabs(actor->posy) + h + std::fabs(actor->posz);
    // The margin grows with the coordinates because float rounding does: a reach of 2 at size 1000
    // becomes about 2.0103. Shrinking it could drop actors that the exact measure would still
    // count as touched.
    const float r = reach * 1.0001f + 1e-4f + 1e-5f * size;
    return actor->posx < b.lo.x - r || actor->posx > b.hi.x + r || actor->posz < b.lo.z - r ||
           actor->posz > b.hi.z + r || actor->posy + h < b.lo.y - r || actor->posy - h > b.hi.y + r;
}

// The record of a contact with an actor's cylinder.
void recordcylinder(int32_t index, zo_tactor *actor, vec p, vec n)
{
    // There is one shared record, so a later contact overwrites an earlier one and the caller sees
    // the last actor hit. Type 3 marks a cylinder contact, type 4 a skin contact.
    zo_teng3dcol3dinfo *info = ptr_teng3dcol3dinfo;
    info->type = 3;
    info->actor = index;
    info->sector = actor->currentsector;
    info->posx = p.x, info->posy = p.y, info->posz = p.z;
    info->normx = n.x, info->normy = n.y, info->normz = n.z;
}

// Called after the scene test, so that the type, actor and sector set here stand. Position and
// normal in the record are left as they were.
void recordskin(int32_t index, zo_tactor *actor)
{
    ptr_teng3dcol3dinfo->type = 4;
    ptr_teng3dcol3dinfo->actor = index;
    ptr_teng3dcol3dinfo->sector = actor->currentsector;
}

} // namespace

// Each object's marker keeps whether it was shown, so restoring gives every one its
// state back.
void zo_base_hideskinobjects(zo_tscn3d *scene, uint32_t mask)
{
    // Makes exactly the objects matching mask visible, including ones that were hidden before. The
    // marker has to be written before the visibility changes, since it stores the old state.
    // Calling this twice without a restore would save the altered state and lose the original one.
    for (int32_t i = zo_scn3d_getnbobj3d(scene) - 1; i >= 0; i--) {
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, i);
        if (zo_obj3d_ishided(o))
            zo_obj3d_resetmarker(o);
        else
            zo_obj3d_setmarker(o);
        if (zo_obj3d_getcollisionid(o) & mask)
            zo_obj3d_unhide(o);
        else
            zo_obj3d_hide(o);
    }
}

// Relies on the markers left by zo_base_hideskinobjects, so it must follow that call on the same
// scene, with nothing changing the markers in between.
void zo_base_restoreskinobjects(zo_tscn3d *scene)
{
    for (int32_t i = zo_scn3d_getnbobj3d(scene) - 1; i >= 0; i--) {
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, i);
        if (zo_obj3d_ismarker(o))
            zo_obj3d_unhide(o);
        else
            zo_obj3d_hide(o);
    }
}

// The skin hangs on the model rather than the actor, so a pose left by another actor of the same
// model has to be replaced before this actor is tested. Both actor->model and its skin must exist.
void zo_base_poseactorskin(zo_tbase *base, zo_tactor *actor, int32_t level)
{
    zo_skin_process(actor->model->skin, base->world, level, actor->angx, actor->angy, actor->angz,
                    actor->custommatrix, nullptr, actor->posx, actor->posy, actor->posz,
                    actor->blendfactor, 0, 0, actor->animcount, actor->blendanimcount, 0);
}

// The axis runs downward from the position: with posy 10 and colheight 4 it spans 10 to 6, and a
// mirrored cylinder spans 14 to 6. An actor without a model is treated as not mirrored.
void zo_base_getactoraxis(zo_tactor *actor, float *x0, float *y0, float *z0, float *x1, float *y1,
                          float *z1)
{
    const bool mirror = actor->model && (actor->model->flag & ZO_MODEL_MIRRORCOLCYLINDER);
    *x0 = *x1 = actor->posx;
    *z0 = *z1 = actor->posz;
    *y0 = mirror ? actor->posy + actor->colheight : actor->posy;
    *y1 = actor->posy - actor->colheight;
}

// Tries level 2 first and falls back to 1 and 0. The chosen level is returned too, because the
// pose must be applied to the same level that is tested; it is left unwritten when the result is
// null.
zo_tscn3d *zo_base_getactorcolscn3d(zo_tactor *actor, int32_t *level)
{
    zo_tskin *skin = actor->model ? actor->model->skin : nullptr;
    for (int32_t l = 2; skin && l >= 0; l--) {
        if (zo_tscn3d *scene = zo_skin_getscn3d(skin, l)) {
            *level = l;
            return scene;
        }
    }
    return nullptr;
}

// Tests the path from (sx, sy, sz) to the point in x, y, z, against event boxes, then the world,
// then actors. The end point is both input and output, so each push shortens or shifts the path
// that the following tests see. The normal is that of the last contact, or zero without one. Event
// boxes are tested whatever the flags say.
int32_t zo_base_testcol3dcylinder(zo_tbase *base, int32_t mask, float *x, float *y, float *z,
                                  float *nx, float *ny, float *nz, float sx, float sy, float sz,
                                  float r, int32_t flags)
{
    put({0.0f, 0.0f, 0.0f}, nx, ny, nz);
    if (!base)
        return 0;
    int32_t answer = 0;
    // Holds no value until a test reports a hit, which is why it is copied out only inside the hit
    // branches.
    vec n;
    for (int32_t i = 0; i < nbeventbox(base); i++) {
        if (zo_eventbox_testcol3dcylinder(eventboxat(base, i), mask, x, y, z, &n.x, &n.y, &n.z, sx,
                                          sy, sz, r)) {
            ptr_teng3dcol3dinfo->eventbox = i;
            answer |= 1;
            put(n, nx, ny, nz);
        }
    }
    if ((flags & ZO_BASE_COLWORLD) && base->world) {
        if (int32_t a = zo_world3d_testcol3dcylinder(base->world, (uint32_t)mask, x, y, z, &n.x,
                                                     &n.y, &n.z, sx, sy, sz, r)) {
            answer |= a;
            put(n, nx, ny, nz);
        }
    }
    // Built only now because event boxes and the world may already have moved the end point. It
    // must be rebuilt after each later change too, or apart would reject actors by an outdated
    // path.
    span path = spanof({sx, sy, sz}, {*x, *y, *z});
    for (int32_t i = 0; i < base->nbactor; i++) {
        zo_tactor *actor = &base->actor[i];
        // Cheap rejections come first: the actor must share a bit with mask and lie near the path
        // before its model is even read.
        if (!(actor->colcylinderid & (uint32_t)mask) || apart(actor, path, actor->colradius + r))
            continue;
        zo_tmodel *model = actor->model;
        if (!model)
            continue;
        vec a0, a1;
        zo_base_getactoraxis(actor, &a0.x, &a0.y, &a0.z, &a1.x, &a1.y, &a1.z);
        // The model must offer this kind of collision and the caller must ask for it. A model
        // offering both kinds is tested by its cylinder when both are requested, and by its skin
        // only if the caller leaves out ZO_BASE_COLCYLINDER.
        if ((model->flag & ZO_MODEL_DYNAMICCOLCYLINDER) && (flags & ZO_BASE_COLCYLINDER)) {
            // Both points go in as the far ends of their segments and come back as the closest
            // points: a on the actor's axis, b on the path.
            vec a = a1, b = {*x, *y, *z};
            zo_eng3d_projectsegmenttosegment(a0.x, a0.y, a0.z, sx, sy, sz, &a.x, &a.y, &a.z, &b.x,
                                             &b.y, &b.z);
            const float d = length(sub(b, a));
            const float reach = actor->colradius + r;
            // Exact touching is no contact, so a path ending where a previous push placed it is
            // not meant to be pushed again.
            if (d >= reach)
                continue;
            // a path through the axis itself is pushed along x
            n = pushnormal(a, b, d);
            // The end point is set at reach from the axis, beside the closest point of the path,
            // not at the old end. With a at the origin, b = (0, 0, 0.6) and reach 1.5, it becomes
            // (0, 0, 1.5). This contact shows in the point, normal and record; answer gains no bit
            // from it.
            put({a.x + reach * n.x, a.y + reach * n.y, a.z + reach * n.z}, x, y, z);
            put(n, nx, ny, nz);
            recordcylinder(i, actor, {*x, *y, *z}, n);
            path = spanof({sx, sy, sz}, {*x, *y, *z});
        } else if ((model->flag & ZO_MODEL_DYNAMICCOLLISION) && (flags & ZO_BASE_COLSKIN) &&
                   model->skin) {
            // The cylinder serves as a bound for the skin: the costlier posing and face test run
            // only if the path comes within its radius.
            if (zo_eng3d_getdistsegment(a0.x, a0.y, a0.z, a1.x, a1.y, a1.z, sx, sy, sz, *x, *y,
                                        *z) >= actor->colradius + r)
                continue;
            int32_t level = 0;
            zo_tscn3d *scene = zo_base_getactorcolscn3d(actor, &level);
            if (!scene)
                continue;
            // The order matters: select the objects, pose the skin, test it, then restore. No exit
            // may be added between here and the restore, or the model's scene would keep the wrong
            // objects hidden.
            zo_base_hideskinobjects(scene, (uint32_t)mask);
            zo_base_poseactorskin(base, actor, level);
            int32_t object = -1, face = -1; // every object of the scene
            const int32_t a = zo_scn3d_testcol3dcylinderdst(scene, (uint32_t)mask, sx, sy, sz, r, x,
                                                            y, z, &object, &face, &n.x, &n.y, &n.z);
            if (a) {
                recordskin(i, actor);
                put(n, nx, ny, nz);
            }
            answer |= a;
            zo_base_restoreskinobjects(scene);
            path = spanof({sx, sy, sz}, {*x, *y, *z});
        }
    }
    return answer;
}

// Pushes a sphere out of whatever it overlaps, in the same order as the cylinder query, but from a
// centre instead of a path. The output point starts as that centre, even for a null base, so the
// caller can always use it.
int32_t zo_base_testcol3dsphere(zo_tbase *base, int32_t mask, float *x, float *y, float *z,
                                float *nx, float *ny, float *nz, float cx, float cy, float cz,
                                float r, int32_t flags)
{
    put({0.0f, 0.0f, 0.0f}, nx, ny, nz);
    put({cx, cy, cz}, x, y, z);
    if (!base)
        return 0;
    int32_t answer = 0;
    vec c = {cx, cy, cz}, n;
    for (int32_t i = 0; i < nbeventbox(base); i++) {
        if (zo_eventbox_testcol3dsphere(eventboxat(base, i), mask, x, y, z, &n.x, &n.y, &n.z, c.x,
                                        c.y, c.z, r)) {
            ptr_teng3dcol3dinfo->eventbox = i;
            answer |= 1;
            put(n, nx, ny, nz);
            // The next box is tested from the pushed centre, so successive pushes add up instead
            // of each starting from the original position.
            c = {*x, *y, *z};
        }
    }
    if ((flags & ZO_BASE_COLWORLD) && base->world) {
        if (int32_t a = zo_world3d_testcol3dsphere(base->world, (uint32_t)mask, x, y, z, &n.x, &n.y,
                                                   &n.z, c.x, c.y, c.z, r)) {
            answer |= a;
            put(n, nx, ny, nz);
            c = {*x, *y, *z};
        }
    }
    // The same point twice gives a box without extent, which lets apart serve for both queries.
    span at = spanof({*x, *y, *z}, {*x, *y, *z});
    for (int32_t i = 0; i < base->nbactor; i++) {
        zo_tactor *actor = &base->actor[i];
        if (!(actor->colcylinderid & (uint32_t)mask) || apart(actor, at, actor->colradius + r))
            continue;
        zo_tmodel *model = actor->model;
        if (!model)
            continue;
        vec a0, a1;
        zo_base_getactoraxis(actor, &a0.x, &a0.y, &a0.z, &a1.x, &a1.y, &a1.z);
        if ((model->flag & ZO_MODEL_DYNAMICCOLCYLINDER) && (flags & ZO_BASE_COLCYLINDER)) {
            // Goes in as the sphere's centre and comes back as its nearest point on the actor's
            // axis.
            vec q = {*x, *y, *z};
            zo_eng3d_projectpointtosegment(a0.x, a0.y, a0.z, a1.x, a1.y, a1.z, &q.x, &q.y, &q.z);
            const vec p = {*x, *y, *z};
            const float d = length(sub(p, q));
            const float reach = actor->colradius + r;
            if (d >= reach)
                continue;
            n = pushnormal(q, p, d);
            // With q = (0, 5, 0), a centre at (3, 5, 0), colradius 3 and r 1, d is 3 and reach 4,
            // so the centre moves out to (4, 5, 0).
            put({q.x + reach * n.x, q.y + reach * n.y, q.z + reach * n.z}, x, y, z);
            put(n, nx, ny, nz);
            recordcylinder(i, actor, {*x, *y, *z}, n);
            at = spanof({*x, *y, *z}, {*x, *y, *z});
        } else if ((model->flag & ZO_MODEL_DYNAMICCOLLISION) && (flags & ZO_BASE_COLSKIN) &&
                   model->skin) {
            if (zo_eng3d_getdistpointsegment(*x, *y, *z, a0.x, a0.y, a0.z, a1.x, a1.y, a1.z) >=
                actor->colradius + r)
                continue;
            int32_t level = 0;
            zo_tscn3d *scene = zo_base_getactorcolscn3d(actor, &level);
            if (!scene)
                continue;
            zo_base_hideskinobjects(scene, (uint32_t)mask);
            zo_base_poseactorskin(base, actor, level);
            int32_t object = -1, face = -1; // every object of the scene
            const int32_t a = zo_scn3d_testcol3dspheredst(
                scene, (uint32_t)mask, c.x, c.y, c.z, r, x, y, z, &object, &face, &n.x, &n.y, &n.z);
            if (a) {
                recordskin(i, actor);
                put(n, nx, ny, nz);
                c = {*x, *y, *z};
            }
            answer |= a;
            zo_base_restoreskinobjects(scene);
            at = spanof({*x, *y, *z}, {*x, *y, *z});
        }
    }
    return answer;
}

// ---------------------------------------------------------------------------
// Status report

namespace
{

struct counts {
    int32_t objects, faces, triangles, points;
};

// Adds to the running totals without clearing them, so one record can gather many scenes. A null
// scene adds nothing, which lets callers pass lookup results unchecked.
void addscene(counts *c, zo_tscn3d *scene)
{
    if (!scene)
        return;
    for (int32_t i = 0; i < zo_scn3d_getnbobj3d(scene); i++) {
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, i);
        c->objects++;
        c->faces += zo_obj3d_getnbface(o);
        c->triangles += zo_obj3d_getnbtriangle(o);
        c->points += zo_obj3d_getnbpoint(o);
    }
}

// The level-0 skin scene of the actor's model, null when there is none.
zo_tscn3d *actorscene(zo_tbase *base, int32_t index)
{
    // Both the actor index and its model index are range checked, so any index may be passed.
    if (index < 0 || index >= base->nbactor)
        return nullptr;
    const int32_t m = base->actor[index].modelindex;
    if (m < 0 || m >= base->nbmodel || !base->model[m].skin)
        return nullptr;
    return zo_skin_getscn3d(base->model[m].skin, 0);
}

// A line with a number right after the colon, then the console's snapshot.
void line(const char *label, int32_t value)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s%d", label, (int)value);
    zo_winbox_printconsol(text);
    zo_winbox_showconsol(-1, -1);
}

} // namespace

void zo_base_printstatus(zo_tbase *base)
{
    if (!base) {
        zo_winbox_printconsol("No base in memory");
        zo_winbox_showconsol(-1, -1);
        return;
    }
    zo_winbox_printconsol("");
    zo_winbox_printconsol("Base status");
    zo_winbox_printconsol("-----------");
    char text[600];
    std::snprintf(text, sizeof text, "Base name:%s", base->name);
    zo_winbox_printconsol(text);
    zo_winbox_showconsol(-1, -1);

    zo_tworld3d *world = base->world;
    // Counts material entries, including any that have no picture.
    line("Nb textures:", (world ? zo_world3d_getnbmaterial3d(world) : 0) + base->nbbitmap);
    counts c = {};
    const int32_t nbsector = world ? zo_world3d_getnbsector(world) : 0;
    for (int32_t i = 0; i < nbsector; i++)
        addscene(&c, zo_world3d_getsectorscn3d(zo_world3d_getindexedsector(world, i)));
    // Counted per actor, not per model: three actors sharing a model of 100 faces add 300 faces to
    // the total.
    for (int32_t i = 0; i < base->nbactor; i++)
        addscene(&c, actorscene(base, i));
    line("Total objects:", c.objects);
    line("Total faces:", c.faces);
    line("Total triangles:", c.triangles);
    line("Total vertexs:", c.points);

    // one actor per model index, as the keys have always been counted
    int32_t quatern = 0, morph = 0;
    for (int32_t i = 0; i < base->nbmodel; i++) {
        zo_tscn3d *scene = actorscene(base, i);
        // When there are more models than actors, actorscene gives null for the surplus indices
        // and the scene test ends this loop at once.
        for (int32_t k = 0; scene && k < zo_scn3d_getnbobj3d(scene); k++) {
            quatern += zo_obj3d_getnbquaternanim(zo_scn3d_getindexedobj3d(scene, k));
            morph += zo_obj3d_getnbmorphanim(zo_scn3d_getindexedobj3d(scene, k));
        }
    }
    line("Total quatern animation keys:", quatern);
    line("Total morph animation keys:", morph);

    line("Nb sector:", nbsector);
    line("Nb model:", base->nbmodel);
    line("Nb actor:", base->nbactor);
    line("Nb light:", base->nblight);
    line("Nb shadow:", base->nbshadow);
    line("Nb pathfind:", base->nbpathfind);
    int32_t nodes = 0;
    for (int32_t i = 0; i < base->nbpathfind; i++)
        nodes += zo_pathfind_getnbnode(base->pathfind[i]);
    line("Nb pathfind node:", nodes);
    line("Nb path:", base->nbpath);
    int32_t keys = 0;
    for (int32_t i = 0; i < base->nbpath; i++)
        keys += zo_path_getnbkey(base->path[i]);
    line("Nb path key:", keys);
}

// ---------------------------------------------------------------------------
// Script forms

int32_t zo_base_testcol3dcylinderscript(zo_tbase *base, int32_t mask, float sx, float sy, float sz,
                                        float r, float *x, float *y, float *z, float *nx, float *ny,
                                        float *nz)
{
    // argument 9 still holds the flags: the normal is written back after the call
    int32_t flags = 0;
    // If the read leaves flags at 0, only event boxes are tested, since the world and both actor
    // tests each need a flag.
    zo_vub_getargumentint(9, &flags);
    return zo_base_testcol3dcylinder(base, mask, x, y, z, nx, ny, nz, sx, sy, sz, r, flags);
}

int32_t zo_base_testcol3dspherescript(zo_tbase *base, int32_t mask, float cx, float cy, float cz,
                                      float r, float *x, float *y, float *z, float *nx, float *ny,
                                      float *nz)
{
    int32_t flags = 0;
    // Counting base as 0, index 6 falls on x, an output of the query. The flags are therefore read
    // before the call, which begins by writing the centre to x, y and z.
    zo_vub_getargumentint(6, &flags);
    return zo_base_testcol3dsphere(base, mask, x, y, z, nx, ny, nz, cx, cy, cz, r, flags);
}
