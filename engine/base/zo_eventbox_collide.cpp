// Event boxes: the event test of a moving point and the two collision tests that
// push a resting or moving sphere out of a solid box.
#include <algorithm>
#include <cmath>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_eventbox.h"
#include "engine/kernel/zo_profile.h"

namespace
{

struct vec {
    float x, y, z;
};

vec add(vec a, vec b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
vec sub(vec a, vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
vec scale(vec a, float k)
{
    return {a.x * k, a.y * k, a.z * k};
}
float length(vec a)
{
    return zo_eng3d_sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}
float &axis(vec &v, int i)
{
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

vec position(const zo_teventbox *box)
{
    return {box->posx, box->posy, box->posz};
}

// A point into the box's own frame: the engine's point rotation by the negated angles
// (about x, then y, then z). Back out, and for directions, the exact reverse: about z,
// then y, then x, each angle as it is; with one angle set it is the rotation by the box's
// angles itself.
vec turn(vec v, int32_t ax, int32_t ay, int32_t az)
{
    vec o;
    zo_eng3d_rotatepoint3d(v.x, v.y, v.z, ax, ay, az, &o.x, &o.y, &o.z);
    return o;
}
vec turnback(const zo_teventbox *box, vec v)
{
    return turn(turn(turn(v, 0, 0, box->angz), 0, box->angy, 0), box->angx, 0, 0);
}
vec toframe(const zo_teventbox *box, vec p)
{
    const vec pos = position(box);
    return add(pos, turn(sub(p, pos), -box->angx, -box->angy, -box->angz));
}
vec toworld(const zo_teventbox *box, vec p)
{
    const vec pos = position(box);
    return add(pos, turnback(box, sub(p, pos)));
}

struct bounds {
    vec m, M;
};
bounds boundsof(const zo_teventbox *box)
{
    const vec pos = position(box), half = {box->sizex, box->sizey, box->sizez};
    return {sub(pos, half), add(pos, half)};
}

bool inside(const bounds &b, vec p)
{
    return b.m.x <= p.x && p.x <= b.M.x && b.m.y <= p.y && p.y <= b.M.y && b.m.z <= p.z &&
           p.z <= b.M.z;
}

// Strictly inside the face on the two axes other than `skip`: a point on the face's
// rim belongs to the edges.
bool insideface(const bounds &b, vec p, int skip)
{
    vec m = b.m, M = b.M;
    for (int i = 0; i < 3; i++)
        if (i != skip && !(axis(m, i) < axis(p, i) && axis(p, i) < axis(M, i)))
            return false;
    return true;
}

// The six faces in the order they are tested: axis, which bound, outward normal.
struct face {
    int axis;
    bool upper;
    vec normal;
};
constexpr face faces[6] = {
    {0, false, {-1.0f, 0.0f, 0.0f}}, {0, true, {1.0f, 0.0f, 0.0f}},
    {2, false, {0.0f, 0.0f, -1.0f}}, {2, true, {0.0f, 0.0f, 1.0f}},
    {1, false, {0.0f, -1.0f, 0.0f}}, {1, true, {0.0f, 1.0f, 0.0f}},
};
// A point of the face's plane: the lower corner, or the upper one for an upper face.
vec planepoint(const bounds &b, const face &f)
{
    return f.upper ? b.M : b.m;
}

// Twelve edges as corner codes: bit 0 picks M on x, bit 1 on y, bit 2 on z.
constexpr int edges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                              {7, 6}, {6, 4}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};
vec corner(const bounds &b, int code)
{
    return {code & 1 ? b.M.x : b.m.x, code & 2 ? b.M.y : b.m.y, code & 4 ? b.M.z : b.m.z};
}

// The box's edges and faces lie along its own axes, so a coordinate gap is a lower
// bound of every distance measured to them: what is clearly farther than reach on one
// coordinate is left out before measuring. "Clearly" leaves room for the rounding of
// the measure at coordinates of the given size; borderline cases are measured.
float clearly(float reach, float size)
{
    return reach * 1.0001f + 1e-4f + 1e-5f * size;
}
bool faredge(vec p, vec a, vec z, float reach)
{
    for (int i = 0; i < 3; i++) {
        const float lo = std::min(axis(a, i), axis(z, i)), hi = std::max(axis(a, i), axis(z, i));
        const float m = clearly(reach, std::fabs(axis(p, i)) + std::fabs(lo) + std::fabs(hi));
        if (axis(p, i) < lo - m || axis(p, i) > hi + m)
            return true;
    }
    return false;
}
bool farplane(float p, float plane, float reach)
{
    const float m = clearly(reach, std::fabs(p) + std::fabs(plane));
    return p > plane + m || p < plane - m;
}
// Both ends clearly on one side of the plane: the line crosses it outside the path.
bool sameside(float s, float e, float plane)
{
    const float m = clearly(0.0f, std::fabs(s) + std::fabs(e) + std::fabs(plane));
    return (s > plane + m && e > plane + m) || (s < plane - m && e < plane - m);
}

bool passes(const zo_teventbox *box)
{
    return box && (box->flags & ZO_EVENTBOX_ENABLED);
}

void record(const zo_teventbox *box, vec position, vec normal)
{
    zo_teng3dcol3dinfo *info = ptr_teng3dcol3dinfo;
    info->type = 2;
    info->sector = box->currentsector;
    info->posx = position.x, info->posy = position.y, info->posz = position.z;
    info->normx = normal.x, info->normy = normal.y, info->normz = normal.z;
}

void put(vec v, float *x, float *y, float *z)
{
    *x = v.x, *y = v.y, *z = v.z;
}

} // namespace

int32_t zo_eventbox_test(zo_teventbox *box, int32_t steps, float x0, float y0, float z0, float x1,
                         float y1, float z1, float radius)
{
    (void)radius;
    if (!passes(box) || box->collisionid != 0)
        return 0;
    zo_profile_addelementcount(ZO_PROFILE_NBCOLLISION, 1);
    zo_profile_beginelementtime(ZO_PROFILE_COLLISION);
    const vec p0 = {x0, y0, z0}, p1 = {x1, y1, z1};
    const float d =
        zo_eng3d_getdistpointsegment(box->posx, box->posy, box->posz, x0, y0, z0, x1, y1, z1);
    int32_t answer = 0;
    if (box->type == ZO_EVENTBOX_SPHERE) {
        answer = d <= box->radius;
    } else if (box->type == ZO_EVENTBOX_BOX && d <= box->radius) {
        const bounds b = boundsof(box);
        const vec f0 = toframe(box, p0), f1 = toframe(box, p1);
        const bool in0 = inside(b, f0), in1 = inside(b, f1);
        if (steps == -1)
            answer = in1;
        else
            answer = in0 || in1;
        // any sample inside counts
        for (int32_t k = 1; !answer && k <= steps; k++) {
            const vec e = scale(sub(f1, f0), (float)k / (float)(steps + 1));
            answer = inside(b, add(f0, e));
        }
    }
    zo_profile_endelementtime(ZO_PROFILE_COLLISION);
    return answer;
}

// Sphere against sphere; the answer and outputs as for the box.
static int32_t spherebox(zo_teventbox *box, vec c, float r, vec *out, vec *normal)
{
    const vec pos = position(box);
    const float d = length(sub(c, pos));
    if (d >= box->radius + r)
        return 0;
    zo_profile_addelementcount(ZO_PROFILE_NBCOLPRIMITIVE, 1);
    const vec n = d == 0.0f ? vec{1.0f, 0.0f, 0.0f} : scale(sub(c, pos), 1.0f / d);
    *out = add(pos, scale(n, box->radius + r));
    *normal = n;
    record(box, add(pos, scale(n, box->radius)), n);
    return 1;
}

// Edges first, then faces, each from the centre the previous one left; in the box's
// frame throughout.
static int32_t orientedbox(zo_teventbox *box, vec c, float r, vec *out, vec *normal)
{
    if (length(sub(c, position(box))) >= box->radius + r)
        return 0;
    zo_profile_addelementcount(ZO_PROFILE_NBCOLPRIMITIVE, 6);
    const bounds b = boundsof(box);
    vec cf = toframe(box, c), n = {0.0f, 0.0f, 0.0f}, contact = cf;
    int32_t hit = 0;
    for (const auto &e : edges) {
        const vec a = corner(b, e[0]), z = corner(b, e[1]);
        if (faredge(cf, a, z, r))
            continue;
        vec q = cf;
        zo_eng3d_projectpointtosegment(a.x, a.y, a.z, z.x, z.y, z.z, &q.x, &q.y, &q.z);
        const float d = length(sub(cf, q));
        if (d >= r)
            continue;
        n = d == 0.0f ? vec{1.0f, 0.0f, 0.0f} : scale(sub(cf, q), 1.0f / d);
        cf = add(q, scale(n, r));
        contact = q;
        hit = 1;
    }
    for (const face &f : faces) {
        vec on = planepoint(b, f);
        if (farplane(axis(cf, f.axis), axis(on, f.axis), r))
            continue;
        vec q = cf;
        zo_eng3d_projectpointtoplane(on.x, on.y, on.z, f.normal.x, f.normal.y, f.normal.z, &q.x,
                                     &q.y, &q.z);
        if (length(sub(cf, q)) >= r || !insideface(b, q, f.axis))
            continue;
        cf = add(q, scale(f.normal, r));
        n = f.normal;
        contact = q;
        hit = 1;
    }
    if (!hit)
        return 0;
    *out = toworld(box, cf);
    *normal = turnback(box, n);
    record(box, toworld(box, contact), *normal);
    return 1;
}

int32_t zo_eventbox_testcol3dsphere(zo_teventbox *box, int32_t mask, float *x, float *y, float *z,
                                    float *nx, float *ny, float *nz, float cx, float cy, float cz,
                                    float r)
{
    put({cx, cy, cz}, x, y, z);
    put({0.0f, -1.0f, 0.0f}, nx, ny, nz);
    if (!passes(box) || !(box->collisionid & mask))
        return 0;
    zo_profile_beginelementtime(ZO_PROFILE_COLLISION);
    vec out, normal;
    int32_t answer = 0;
    if (box->type == ZO_EVENTBOX_SPHERE)
        answer = spherebox(box, {cx, cy, cz}, r, &out, &normal);
    else if (box->type == ZO_EVENTBOX_BOX)
        answer = orientedbox(box, {cx, cy, cz}, r, &out, &normal);
    zo_profile_endelementtime(ZO_PROFILE_COLLISION);
    if (answer) {
        put(out, x, y, z);
        put(normal, nx, ny, nz);
    }
    return answer;
}

// The path's nearest point to a sphere box's centre is pushed out along the line from
// the centre; a path through the very centre is pushed along x, as the resting test does.
static int32_t movingsphere(zo_teventbox *box, vec s, float r, vec *e, vec *normal)
{
    const vec pos = position(box);
    vec q = pos;
    zo_eng3d_projectpointtosegment(s.x, s.y, s.z, e->x, e->y, e->z, &q.x, &q.y, &q.z);
    const float d = length(sub(q, pos));
    if (d >= box->radius + r)
        return 0;
    zo_profile_addelementcount(ZO_PROFILE_NBCOLPRIMITIVE, 1);
    const vec n = d == 0.0f ? vec{1.0f, 0.0f, 0.0f} : scale(sub(q, pos), 1.0f / d);
    *e = add(pos, scale(n, box->radius + r));
    *normal = n;
    record(box, add(pos, scale(n, box->radius)), n);
    return 1;
}

// Face crossings of the centre's path, later faces seeing the shortened path. Answers
// -1 when the path stays beyond the bounding sphere, else whether a face was crossed.
static int32_t movingbox(zo_teventbox *box, vec s, float r, vec *e, vec *normal)
{
    const vec pos = position(box);
    if (zo_eng3d_getdistpointsegment(pos.x, pos.y, pos.z, s.x, s.y, s.z, e->x, e->y, e->z) >=
        box->radius + r)
        return -1;
    zo_profile_addelementcount(ZO_PROFILE_NBCOLPRIMITIVE, 6);
    const bounds b = boundsof(box);
    const vec sf = toframe(box, s);
    vec ef = toframe(box, *e), n = {0.0f, 0.0f, 0.0f};
    int32_t hit = 0;
    for (const face &f : faces) {
        vec on = planepoint(b, f);
        vec s0 = sf;
        if (sameside(axis(s0, f.axis), axis(ef, f.axis), axis(on, f.axis)))
            continue;
        vec cross = ef;
        const float t =
            zo_eng3d_projectlinetoplane(sf.x, sf.y, sf.z, on.x, on.y, on.z, f.normal.x, f.normal.y,
                                        f.normal.z, &cross.x, &cross.y, &cross.z);
        if (!(t > 0.0f && t < 1.0f) || !insideface(b, cross, f.axis))
            continue;
        ef = cross;
        n = f.normal;
        hit = 1;
    }
    if (hit) {
        *e = toworld(box, ef);
        *normal = turnback(box, n);
        record(box, *e, *normal);
    }
    return hit;
}

int32_t zo_eventbox_testcol3dcylinder(zo_teventbox *box, int32_t mask, float *x, float *y, float *z,
                                      float *nx, float *ny, float *nz, float sx, float sy, float sz,
                                      float r)
{
    if (!passes(box) || !(box->collisionid & mask))
        return 0;
    put({0.0f, -1.0f, 0.0f}, nx, ny, nz);
    zo_profile_beginelementtime(ZO_PROFILE_COLLISION);
    vec e = {*x, *y, *z}, normal = {0.0f, -1.0f, 0.0f};
    int32_t answer = 0;
    if (box->type == ZO_EVENTBOX_SPHERE)
        answer = movingsphere(box, {sx, sy, sz}, r, &e, &normal);
    else if (box->type == ZO_EVENTBOX_BOX)
        answer = movingbox(box, {sx, sy, sz}, r, &e, &normal);
    zo_profile_endelementtime(ZO_PROFILE_COLLISION);
    if (answer > 0) {
        put(e, x, y, z);
        put(normal, nx, ny, nz);
    }
    if (box->type != ZO_EVENTBOX_BOX || answer < 0)
        return answer > 0;
    // the end point, crossed or not, is resolved as a resting sphere
    float ignore[3];
    zo_eventbox_testcol3dsphere(box, mask, x, y, z, &ignore[0], &ignore[1], &ignore[2], *x, *y, *z,
                                r);
    return answer;
}
