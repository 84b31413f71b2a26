// Projected shadows: receiver triangles in a caster's shadow are clipped by the shadow
// volume of each caster triangle and drawn again; plane shadows are the caster's faces
// flattened onto a plane and drawn through the immediate renderer.
#include <cmath>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/render/zo_shadow3d.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/kernel/zo_profile.h"

static zo_tshadow3d shadow3d_record;
zo_tshadow3d *const ptr_tshadow3d = &shadow3d_record;

namespace
{

const float PRECISIONLIMIT = 32768.0f;
// The clipped polygon never grows past this many vertices (both arrays hold more).
const int32_t MAXVERTEX = 256;
static_assert(ZO_ENG3D_NBCLIPPOINT >= MAXVERTEX, "the core's vertex arrays hold a full polygon");

// Render-face flag: no facing test.
const int32_t NOCULLING = 1;

struct vec {
    float x, y, z;
};
inline vec add(vec a, vec b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline vec sub(vec a, vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline vec scale(vec a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline float dot(vec a, vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline vec cross(vec a, vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float dist2(vec a, vec b)
{
    const vec d = sub(a, b);
    return dot(d, d);
}
// The vector divided by its length, or unchanged when that is 0.
inline vec normalised(vec a)
{
    const float len = std::sqrt(dot(a, a));
    return len != 0.0f ? vec{a.x / len, a.y / len, a.z / len} : a;
}

inline vec vmin(vec a, vec b)
{
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}
inline vec vmax(vec a, vec b)
{
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}

// A distance well above the rounding of clipping at the box's coordinates.
inline float boxmargin(vec lo, vec hi)
{
    const float m = std::fmax(std::fmax(std::fabs(lo.x), std::fabs(hi.x)),
                              std::fmax(std::fmax(std::fabs(lo.y), std::fabs(hi.y)),
                                        std::fmax(std::fabs(lo.z), std::fabs(hi.z))));
    return 1e-4f * (m + 1.0f);
}

// Whether two boxes are separated by more than the margin on some axis.
inline bool apart(vec alo, vec ahi, vec blo, vec bhi, float margin)
{
    return alo.x > bhi.x + margin || ahi.x < blo.x - margin || alo.y > bhi.y + margin ||
           ahi.y < blo.y - margin || alo.z > bhi.z + margin || ahi.z < blo.z - margin;
}

// Which data of a caster a projection reads: source points shifted by the position, or
// the transformed (world-space) points.
enum form { SRC, DST };

// A caster object with its world sphere.
struct castobject {
    const zo_tobj3d *object;
    form f;
    vec centre;
    float radius;

    castobject(const zo_tobj3d *o, form fm) : object(o), f(fm), radius(o->radius)
    {
        centre = f == SRC ? vec{o->posx + o->spherex, o->posy + o->spherey, o->posz + o->spherez}
                          : vec{o->posdstx + o->spheredstx, o->posdsty + o->spheredsty,
                                o->posdstz + o->spheredstz};
    }
    // Whether its points can be read: a dst caster needs its transformed points.
    bool usable() const { return f == SRC || object->pointdst || object->nbface == 0; }
    vec point(int32_t i) const
    {
        const zo_tobj3d *o = object;
        if (f == DST)
            return {o->pointdst[3 * i], o->pointdst[3 * i + 1], o->pointdst[3 * i + 2]};
        return {o->point[3 * i] + o->posx, o->point[3 * i + 1] + o->posy,
                o->point[3 * i + 2] + o->posz};
    }
    vec facepoint(const zo_tobj3dface &face, int32_t k) const
    {
        return point(object->facepoint[face.firstfacepoint + k].point);
    }
};

inline vec receiverpoint(const zo_tobj3d *o, int32_t i)
{
    return {o->point[3 * i] + o->posx, o->point[3 * i + 1] + o->posy,
            o->point[3 * i + 2] + o->posz};
}

inline vec lightof(const zo_tshadow3dcontext &c)
{
    return {c.lightx, c.lighty, c.lightz};
}

inline bool reaches(vec centre, float radius, vec light, float lightradius)
{
    const float r = radius + lightradius;
    return dist2(centre, light) < r * r;
}

inline bool seessphere(const zo_tshadow3dcontext &c, vec centre, float radius)
{
    return (zo_eng3d_checkspherevisibility(c.matrix, c.camx, c.camy, c.camz, centre.x, centre.y,
                                           centre.z, radius) &
            ZO_ENG3D_VISIBLE) != 0;
}

inline void countprimitive()
{
    zo_profile_addelementcount(ZO_PROFILE_SHADOWPRIMITIVE, 1);
}

// Whether any fan triangle of the face turns its front to the light.
bool facinglight(const castobject &k, const zo_tobj3dface &face, vec light)
{
    if (face.nbpoint < 3)
        return false;
    const vec q0 = k.facepoint(face, 0);
    for (int32_t j = 0; j + 2 < face.nbpoint; j++) {
        const vec q1 = k.facepoint(face, j + 1), q2 = k.facepoint(face, j + 2);
        if (dot(cross(sub(q1, q0), sub(q2, q1)), sub(light, q0)) > 0.0f)
            return true;
    }
    return false;
}

// The receiving object may take shadows under the settings' collision mask.
bool receives(const zo_tobj3d *o)
{
    const uint32_t mask = (uint32_t)ptr_tshadow3d->collisionid;
    if (o->flags & (ZO_OBJ3D_HIDDEN | ZO_OBJ3D_LOD))
        return false;
    return mask == 0 || (o->col3did & mask) != 0;
}

// The engine material index of a face's channel-0 material, -1 when the face names no
// material of the scene.
int32_t facematerial(const zo_tscn3d *scene, const zo_tobj3dface &face)
{
    const int32_t m = face.material[0];
    if (!scene || m < 0 || m >= scene->nbmaterial)
        return -1;
    return scene->material[m].handle3dindex;
}

// Whether the projected caster centre's circle can touch the triangle: it does when an
// edge comes within rp; otherwise the triangle counts only when no edge has the centre
// on its outer side.
bool edgetest(const vec p[3], vec light, vec centre, float rp)
{
    bool outside = false;
    for (int32_t e = 0; e < 3; e++) {
        const vec a = p[e], b = p[(e + 1) % 3];
        if (zo_eng3d_getdistpointsegment(centre.x, centre.y, centre.z, a.x, a.y, a.z, b.x, b.y,
                                         b.z) < rp)
            return true;
        if (dot(cross(sub(a, light), sub(b, a)), sub(centre, light)) > 0.0f)
            outside = true;
    }
    return !outside;
}

// Position, colour and channel 0 of a clip output vertex.
inline void putvertex(zo_teng3dpoint *out, const zo_teng3dpoint &s)
{
    out->x = s.x;
    out->y = s.y;
    out->z = s.z;
    out->red = s.red;
    out->green = s.green;
    out->blue = s.blue;
    out->u[0] = s.u[0];
    out->v[0] = s.v[0];
}

inline void putcrossing(zo_teng3dpoint *out, const zo_teng3dpoint &s, const zo_teng3dpoint &e,
                        float t)
{
    out->x = s.x + t * (e.x - s.x);
    out->y = s.y + t * (e.y - s.y);
    out->z = s.z + t * (e.z - s.z);
    out->red = s.red + t * (e.red - s.red);
    out->green = s.green + t * (e.green - s.green);
    out->blue = s.blue + t * (e.blue - s.blue);
    out->u[0] = s.u[0] + t * (e.u[0] - s.u[0]);
    out->v[0] = s.v[0] + t * (e.v[0] - s.v[0]);
}

// Clips n vertices of `in` by the plane through the light with normal m (inside where
// m . (X - L) <= 0) into `out`; answers the output count, at most MAXVERTEX.
int32_t clipplane(const zo_teng3dpoint *in, int32_t n, zo_teng3dpoint *out, vec m, vec light)
{
    int32_t count = 0;
    for (int32_t i = 0; i < n; i++) {
        const zo_teng3dpoint &s = in[i], &e = in[i + 1 < n ? i + 1 : 0];
        const vec sp = {s.x, s.y, s.z}, ep = {e.x, e.y, e.z};
        const float ds = dot(m, sub(sp, light));
        const float den = dot(m, sub(ep, sp));
        if (den == 0.0f) {
            if (ds <= 0.0f && count < MAXVERTEX)
                putvertex(&out[count++], s);
            continue;
        }
        const float t = -ds / den;
        if (t > 0.0f && t < 1.0f) {
            if (ds < 0.0f) {
                if (count + 1 < MAXVERTEX) {
                    putvertex(&out[count++], s);
                    putcrossing(&out[count++], s, e, t);
                }
            } else if (count < MAXVERTEX) {
                putcrossing(&out[count++], s, e, t);
            }
        } else if (ds <= 0.0f && count < MAXVERTEX) {
            putvertex(&out[count++], s);
        }
    }
    return count;
}

// The receiver-triangle step: the part of receiver triangle p (face points fp) that lies
// in the shadow of each caster triangle is drawn again with the shadow settings.
void receivertriangle(const zo_tshadow3dcontext &c, const castobject &k, const zo_tobj3dface &face,
                      const zo_tobj3dfacepoint *const fp[3], int32_t flags)
{
    const zo_tshadow3d *set = ptr_tshadow3d;
    const vec light = lightof(c);
    vec p[3];
    for (int32_t i = 0; i < 3; i++)
        p[i] = receiverpoint(c.object, fp[i]->point);
    const vec nt = cross(sub(p[1], p[0]), sub(p[2], p[1]));
    if (!(face.flags & ZO_OBJ3DFACE_DOUBLESIDED) && dot(nt, sub(light, p[0])) <= 0.0f)
        return; // faces away from the light
    const vec n = normalised(nt);
    const float dc = dot(n, sub(k.centre, light));
    if (dc == 0.0f)
        return;
    const float reach = -dot(n, sub(light, p[0])); // light to plane along n, negated
    const float t = reach / dc;
    if (t <= 1.0f)
        return; // the plane lies on the light's side of the caster centre
    const vec centre = add(light, scale(sub(k.centre, light), t));
    const float rp = 2.0f * k.radius * t;
    if (!seessphere(c, centre, rp) || !edgetest(p, light, centre, rp))
        return;
    int32_t material = facematerial(c.scene, face);
    if (material < 0)
        return;
    const vec lift = scale(n, set->precision);
    // the receiver triangle as the clipping starts from it, and its box
    zo_teng3dpoint shaded[3];
    vec lo = add(p[0], lift), hi = lo;
    for (int32_t i = 0; i < 3; i++) {
        zo_teng3dpoint &o = shaded[i];
        const vec at = add(p[i], lift);
        o.x = at.x;
        o.y = at.y;
        o.z = at.z;
        o.red = (float)fp[i]->color[1] * (float)set->red / 255.0f;
        o.green = (float)fp[i]->color[2] * (float)set->green / 255.0f;
        o.blue = (float)fp[i]->color[3] * (float)set->blue / 255.0f;
        for (int32_t ch = 0; ch < 4; ch++) {
            o.u[ch] = fp[i]->u[ch];
            o.v[ch] = fp[i]->v[ch];
        }
        o.next = nullptr;
        lo = vmin(lo, at);
        hi = vmax(hi, at);
    }
    const float margin = boxmargin(lo, hi);
    zo_teng3d *e = ptr_teng3d;
    const zo_tobj3d *ko = k.object;
    for (int32_t g = 0; g < ko->nbface; g++) {
        const zo_tobj3dface &cf = ko->face[g];
        if (cf.flags & ZO_OBJ3DFACE_TRANSLUCENT)
            continue;
        countprimitive();
        if (!(cf.flags & ZO_OBJ3DFACE_DOUBLESIDED) && !facinglight(k, cf, light))
            continue;
        for (int32_t j = 0; j + 2 < cf.nbpoint; j++) {
            countprimitive();
            vec q[3];
            int32_t nq = 0;
            const int32_t corner[3] = {0, j + 1, j + 2};
            for (int32_t v : corner) {
                const vec pv = k.facepoint(cf, v);
                const float d = dot(n, sub(pv, light));
                if (d == 0.0f)
                    continue;
                const float s = reach / d;
                if (s < 1.0f)
                    continue; // projects behind the caster point
                q[nq++] = add(add(light, scale(sub(pv, light), s)), lift);
            }
            if (nq < 3)
                continue;
            // both lie in the receiver's plane: boxes apart by more than the rounding
            // of the clipping leave nothing to clip
            const vec qlo = vmin(vmin(q[0], q[1]), q[2]), qhi = vmax(vmax(q[0], q[1]), q[2]);
            if (apart(qlo, qhi, lo, hi, margin))
                continue;
            zo_teng3dpoint *scratch = e->clippoint, *buffer = e->renderpoint;
            for (int32_t i = 0; i < 3; i++)
                scratch[i] = shaded[i];
            // three planes: scratch -> buffer -> scratch -> buffer
            int32_t count = 3;
            zo_teng3dpoint *from = scratch, *to = buffer;
            for (int32_t i = 0; i < 3 && count > 0; i++) {
                const vec m = normalised(cross(sub(q[i], light), sub(q[(i + 1) % 3], q[i])));
                count = clipplane(from, count, to, m, light);
                zo_teng3dpoint *swap = from;
                from = to;
                to = swap;
            }
            if (count <= 2)
                continue;
            e->nbrendervertex = count;
            zo_eng3d_renderface3d(1, c.matrix, &material, &set->alpha, &set->red, &set->green,
                                  &set->blue, &set->render, c.camx, c.camy, c.camz, flags);
        }
    }
}

// Every fan triangle of one receiving face.
void receiverface(const zo_tshadow3dcontext &c, const castobject &k, const zo_tobj3dface &face,
                  int32_t flags)
{
    const zo_tobj3dfacepoint *fp = c.object->facepoint + face.firstfacepoint;
    for (int32_t j = 0; j + 2 < face.nbpoint; j++) {
        const zo_tobj3dfacepoint *const tri[3] = {&fp[0], &fp[j + 1], &fp[j + 2]};
        receivertriangle(c, k, face, tri, flags);
    }
}

int32_t octreecallback(form f, void *item, void *user, float cx, float cy, float cz, float hx,
                       float hy, float hz, float radius)
{
    const zo_tshadow3dcontext &c = *(const zo_tshadow3dcontext *)user;
    const castobject k(c.caster, f);
    if (item) {
        const zo_tobj3dface &face = *(const zo_tobj3dface *)item;
        if (!(face.flags & ZO_OBJ3DFACE_TRANSLUCENT))
            receiverface(c, k, face, 0);
        return 0;
    }
    const vec node = {cx, cy, cz}, light = lightof(c);
    const float dx = std::fabs(cx - c.lightx), dy = std::fabs(cy - c.lighty),
                dz = std::fabs(cz - c.lightz);
    const float lr = c.lightradius;
    if (!reaches(node, radius, light, lr) || dx - lr >= hx || dy - lr >= hy || dz - lr >= hz)
        return -1;
    if (!reaches(node, radius, k.centre, k.radius))
        return -1;
    const bool seen =
        seessphere(c, node, radius) &&
        (zo_eng3d_checkboxvisibility(c.matrix, c.camx, c.camy, c.camz, cx, cy, cz, hx, hy, hz) &
         ZO_ENG3D_VISIBLE) != 0;
    return seen ? 0 : -1;
}

// Steps over one receiving object: its octree, or the sphere tests and then every face.
void receiverobject(zo_tshadow3dcontext &c, const castobject &k, zo_tobj3d *r, int32_t flags)
{
    c.object = r;
    if (r->octree.nbnode != 0) {
        zo_octree_test(&r->octree,
                       k.f == SRC ? zo_shadow3d_projectsrccbk : zo_shadow3d_projectdstcbk, &c);
        return;
    }
    const vec rc = {r->posx + r->spherex, r->posy + r->spherey, r->posz + r->spherez};
    if (!reaches(rc, r->radius, lightof(c), c.lightradius) || !seessphere(c, rc, r->radius) ||
        !reaches(rc, r->radius, k.centre, k.radius))
        return;
    for (int32_t i = 0; i < r->nbface; i++)
        if (!(r->face[i].flags & ZO_OBJ3DFACE_TRANSLUCENT))
            receiverface(c, k, r->face[i], flags);
}

zo_tshadow3dcontext makecontext(float camx, float camy, float camz, const zo_teng3dmatrix *m,
                                zo_tscn3d *scene, float lx, float ly, float lz, float lr)
{
    zo_tshadow3dcontext c{};
    c.camx = camx;
    c.camy = camy;
    c.camz = camz;
    c.matrix = m;
    c.lightx = lx;
    c.lighty = ly;
    c.lightz = lz;
    c.lightradius = lr;
    c.scene = scene;
    return c;
}

// The planar texture coordinate of a point: its coordinate less the anchor. The anchor
// of a component is the first emitted point's coordinate less the low 8 bits of that
// coordinate truncated toward zero, so the first point maps to an integer 0..255.
inline float planeanchor(float first)
{
    float low = std::fmod(std::trunc(first), 256.0f);
    if (low < 0.0f)
        low += 256.0f; // two's complement low bits of a negative value
    return first - low;
}

// The caster's faces flattened onto the plane (point, unit normal), each drawn as one
// polygon; tmin is the smallest plane distance (in caster-centre units) that draws.
void planeobject(const zo_tshadow3dcontext &c, const castobject &k, vec plane, vec n, float tmin)
{
    const vec light = lightof(c);
    const float lr = c.lightradius;
    if (!k.usable() || !reaches(k.centre, k.radius, light, lr) || dist2(plane, light) >= lr * lr)
        return;
    const float dc = dot(n, sub(k.centre, light));
    if (dc == 0.0f)
        return;
    const float reach = -dot(n, sub(light, plane));
    const float t = reach / dc;
    if (t <= tmin)
        return;
    if (!seessphere(c, add(light, scale(sub(k.centre, light), t)), 2.0f * k.radius * t))
        return;
    const vec lift = scale(n, ptr_tshadow3d->precision);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // the texture axes: the two coordinates across the dominant axis of the normal
    const int32_t axis = ax > ay && ax > az ? 0 : (az > ax && az > ay ? 2 : 1);
    const zo_tobj3d *o = k.object;
    for (int32_t g = 0; g < o->nbface; g++) {
        const zo_tobj3dface &face = o->face[g];
        if (face.flags & ZO_OBJ3DFACE_TRANSLUCENT)
            continue;
        countprimitive();
        if (!(face.flags & ZO_OBJ3DFACE_DOUBLESIDED) && !facinglight(k, face, light))
            continue;
        countprimitive();
        zo_render_begin(ZO_RENDER_BEGINONESIDED);
        bool anchored = false;
        float anchoru = 0.0f, anchorv = 0.0f;
        for (int32_t i = 0; i < face.nbpoint; i++) {
            const vec pv = k.facepoint(face, i);
            const float d = dot(n, sub(pv, light));
            if (d == 0.0f)
                continue;
            const float s = reach / d;
            if (s < 1.0f)
                continue;
            const vec q = add(add(light, scale(sub(pv, light), s)), lift);
            const float u = axis == 0 ? q.z : q.x;
            const float v = axis == 1 ? q.z : q.y;
            if (!anchored) {
                anchoru = planeanchor(u);
                anchorv = planeanchor(v);
                anchored = true;
            }
            zo_render_vertex(q.x, q.y, q.z, 255.0f, 255.0f, 255.0f);
            zo_render_mapchannel(u - anchoru, v - anchorv);
        }
        zo_render_end();
    }
}

void planeshader()
{
    const zo_tshadow3d *s = ptr_tshadow3d;
    zo_render_shader(0, s->material, s->alpha, s->red, s->green, s->blue, s->render);
}

} // namespace

void zo_shadow3d_setprecision(float precision)
{
    if (precision >= 0.0f && precision < PRECISIONLIMIT)
        ptr_tshadow3d->precision = precision;
}

void zo_shadow3d_setcollisionid(int32_t id)
{
    ptr_tshadow3d->collisionid = id;
}

void zo_shadow3d_setmaterial(int32_t material)
{
    ptr_tshadow3d->material = material;
}

void zo_shadow3d_setrender(int32_t render)
{
    ptr_tshadow3d->render = render;
}

static int32_t clampbyte(int32_t v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

void zo_shadow3d_setcolor(int32_t alpha, int32_t red, int32_t green, int32_t blue)
{
    zo_tshadow3d *s = ptr_tshadow3d;
    s->alpha = clampbyte(alpha);
    s->red = clampbyte(red);
    s->green = clampbyte(green);
    s->blue = clampbyte(blue);
}

void zo_shadow3d_projectsrc(float camx, float camy, float camz, const zo_teng3dmatrix *matrix,
                            int32_t index, zo_tscn3d *scene, float lightx, float lighty,
                            float lightz, float lightradius)
{
    if (!scene || index < 0 || index >= scene->nbobj3d)
        return;
    zo_profile_beginelementtime(ZO_PROFILE_SHADOW);
    zo_tobj3d *caster = &scene->obj3d[index];
    const castobject k(caster, SRC);
    zo_tshadow3dcontext c =
        makecontext(camx, camy, camz, matrix, scene, lightx, lighty, lightz, lightradius);
    c.caster = caster;
    if (reaches(k.centre, k.radius, lightof(c), lightradius))
        for (int32_t i = 0; i < scene->nbobj3d; i++) {
            zo_tobj3d *r = &scene->obj3d[i];
            if (r != caster && receives(r))
                receiverobject(c, k, r, NOCULLING);
        }
    zo_profile_endelementtime(ZO_PROFILE_SHADOW);
}

void zo_shadow3d_projectdst(float camx, float camy, float camz, const zo_teng3dmatrix *matrix,
                            zo_tscn3d *caster, zo_tscn3d *receiver, float lightx, float lighty,
                            float lightz, float lightradius)
{
    if (!caster || !receiver)
        return;
    zo_render_camera(camx, camy, camz, matrix);
    zo_profile_beginelementtime(ZO_PROFILE_SHADOW);
    zo_tshadow3dcontext c =
        makecontext(camx, camy, camz, matrix, receiver, lightx, lighty, lightz, lightradius);
    for (int32_t j = 0; j < caster->nbobj3d; j++) {
        zo_tobj3d *ko = &caster->obj3d[j];
        if (ko->flags & ZO_OBJ3D_HIDDEN)
            continue;
        const castobject k(ko, DST);
        if (!k.usable() || !reaches(k.centre, k.radius, lightof(c), lightradius))
            continue;
        c.caster = ko;
        for (int32_t i = 0; i < receiver->nbobj3d; i++) {
            zo_tobj3d *r = &receiver->obj3d[i];
            if (receives(r))
                receiverobject(c, k, r, 0);
        }
    }
    zo_profile_endelementtime(ZO_PROFILE_SHADOW);
}

void zo_shadow3d_projectplanesrc(float camx, float camy, float camz, const zo_teng3dmatrix *matrix,
                                 int32_t index, zo_tscn3d *scene, float planex, float planey,
                                 float planez, float normalx, float normaly, float normalz,
                                 float lightx, float lighty, float lightz, float lightradius)
{
    if (!scene || index < 0 || index >= scene->nbobj3d)
        return;
    zo_profile_beginelementtime(ZO_PROFILE_SHADOW);
    zo_render_camera(camx, camy, camz, matrix);
    planeshader();
    const zo_tshadow3dcontext c =
        makecontext(camx, camy, camz, matrix, scene, lightx, lighty, lightz, lightradius);
    planeobject(c, castobject(&scene->obj3d[index], SRC), {planex, planey, planez},
                normalised({normalx, normaly, normalz}), 0.0f);
    zo_profile_endelementtime(ZO_PROFILE_SHADOW);
}

void zo_shadow3d_projectplanedst(float camx, float camy, float camz, const zo_teng3dmatrix *matrix,
                                 zo_tscn3d *caster, float planex, float planey, float planez,
                                 float normalx, float normaly, float normalz, float lightx,
                                 float lighty, float lightz, float lightradius)
{
    if (!caster)
        return;
    zo_profile_beginelementtime(ZO_PROFILE_SHADOW);
    zo_render_camera(camx, camy, camz, matrix);
    planeshader();
    const zo_tshadow3dcontext c =
        makecontext(camx, camy, camz, matrix, caster, lightx, lighty, lightz, lightradius);
    const vec n = normalised({normalx, normaly, normalz});
    for (int32_t j = 0; j < caster->nbobj3d; j++)
        if (!(caster->obj3d[j].flags & ZO_OBJ3D_HIDDEN))
            planeobject(c, castobject(&caster->obj3d[j], DST), {planex, planey, planez}, n, 1.0f);
    zo_profile_endelementtime(ZO_PROFILE_SHADOW);
}

int32_t zo_shadow3d_projectsrccbk(void *face, void *context, float cx, float cy, float cz, float hx,
                                  float hy, float hz, float radius)
{
    return octreecallback(SRC, face, context, cx, cy, cz, hx, hy, hz, radius);
}

int32_t zo_shadow3d_projectdstcbk(void *face, void *context, float cx, float cy, float cz, float hx,
                                  float hy, float hz, float radius)
{
    return octreecallback(DST, face, context, cx, cy, cz, hx, hy, hz, radius);
}
