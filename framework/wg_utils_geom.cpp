// WGUtils geometry: angles from directions, rotations, box tests, the pointer's world
// ray, world-to-screen projection, the ground probe, ground decals and debug lines.
#include <cmath>

#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_collision.h"
#include "engine/base/zo_base_run.h"
#include "engine/classes/zo_base.h"
#include "engine/classes/zo_eng3d.h"
#include "engine/classes/zo_render.h"
#include "engine/classes/zo_screen.h"
#include "framework/wg_camera.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"

namespace
{

// zo_render_begin kind of a four-vertex face seen from both sides
const int32_t k_quad = 2;
const int32_t k_rendermapalpha = 18;
const int32_t k_renderflat = 2;
const int32_t k_linealpha = 200;
const float k_boxlinewidth = 2.0f;

zo_vector3d sub(const zo_vector3d &a, const zo_vector3d &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Returns a new vector and leaves a alone, so DrawLine can go on using the unscaled side.
zo_vector3d scaled(const zo_vector3d &a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}

zo_vector3d cross(const zo_vector3d &a, const zo_vector3d &b)
{
    // Right-handed product: x cross y gives z. Swapping the arguments flips the sign, and the
    // length is the sine of the angle between two unit vectors, so near-parallel inputs give
    // almost nothing.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Row-major 3 x 3 product with every term formed, so infinities and NaNs spread as
// the full product spreads them.
zo_vector3d product(const float (&m)[9], const zo_vector3d &v)
{
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

void sincos(float angle, float *s, float *c)
{
    // 4096 engine units are half a turn, so an angle of 2048 becomes pi / 2, with sine 1 and a
    // cosine within rounding of 0.
    const float theta = 3.14159265358979f * angle / 4096.0f;
    *s = (float)std::sin((double)theta);
    *c = (float)std::cos((double)theta);
}

void vertex(const zo_vector3d &p)
{
    zo_render::vertex(p.x, p.y, p.z, 255.0f, 255.0f, 255.0f);
}

// The renderer's camera at the base's camera, turned by its world's matrix.
void basecamera(const zo_base &base)
{
    zo_tbase *b = base.getbaseclass();
    float x, y, z;
    zo_base_getcamerapos(b, &x, &y, &z);
    zo_tworld3d *world = zo_base_getworld3d(b);
    // A base without a world passes a null matrix on to the renderer, so world is tested before
    // its matrix is asked for.
    zo_render::camera(x, y, z, world ? zo_world3d_getmatrix(world) : nullptr);
}

} // namespace

int WGUtils::ComputeYawAngle(float a, float b)
{
    // The arc cosine only covers half a turn, so the sign of a picks the half. For (1, 0) the arc
    // is 2048 and the yaw 4096 - 2048 = 2048; for (-1, 0) it is 4096 + 2048 = 6144. With b = -1
    // and a just below 0 the sum reaches 8192 instead of 0, so callers comparing yaws should go
    // through SmallestAngleBetween2Angles.
    const int32_t arc = zo_eng3d::getarccos(b);
    return a >= 0.0f ? ANG_PI - arc : ANG_PI + arc;
}

int WGUtils::ComputePitchAngle(float a, float b)
{
    const int32_t arc = zo_eng3d::getarccos(b);
    return a >= 0.0f ? -arc : arc;
}

int WGUtils::SmallestAngleBetween2Angles(int from, int to)
{
    // in 64 bits, so no pair of ints overflows the difference
    int64_t d = ((int64_t)to - (int64_t)from) % ANG_2PI;
    // The remainder keeps the sign of the difference, so it is first brought into 0..8191 and only
    // then folded at half a turn. From 8000 to 100 the difference is -7900, which becomes 292;
    // from 0 to 6000 it is 6000, which becomes -2192.
    if (d < 0)
        d += ANG_2PI;
    // The strict comparison keeps exactly half a turn positive, whichever way round the two angles
    // are given.
    if (d > ANG_PI)
        d -= ANG_2PI;
    return (int)d;
}

zo_vector3d WGUtils::VectorRotateX(zo_vector3d v, float angle)
{
    float s, c;
    sincos(angle, &s, &c);
    // A positive angle turns +y toward +z; x passes through.
    const float m[9] = {1.0f, 0.0f, 0.0f, 0.0f, c, -s, 0.0f, s, c};
    return product(m, v);
}

zo_vector3d WGUtils::VectorRotateY(zo_vector3d v, float angle)
{
    float s, c;
    sincos(angle, &s, &c);
    // The minus sign sits in the last row here, unlike the X and Z matrices: a positive angle
    // turns +z toward +x, which keeps the three turns cyclic.
    const float m[9] = {c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c};
    return product(m, v);
}

zo_vector3d WGUtils::VectorRotateZ(zo_vector3d v, float angle)
{
    float s, c;
    sincos(angle, &s, &c);
    // A positive angle turns +x toward +y, the same sense as WEUtils::RotateVector2d.
    const float m[9] = {c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f};
    return product(m, v);
}

zo_vector3d WGUtils::MatrixRotation(zo_vector3d v, int ax, int ay, int az, EulerType order)
{
    // axis letters of each order, first turn first
    static const char k_orders[6][4] = {"xyz", "xzy", "yzx", "yxz", "zyx", "zxy"};
    // The unsigned cast sends negative values past 5 as well, so one comparison guards the table
    // index.
    if ((unsigned)order >= 6u)
        return v;
    // Each turn works on the result of the one before and about the fixed axes, so the order
    // matters. XZY applies ax, then az, then ay. The rows of k_orders must stay in step with the
    // values of EulerType.
    for (const char *axis = k_orders[order]; *axis; axis++) {
        if (*axis == 'x')
            v = VectorRotateX(v, (float)ax);
        else if (*axis == 'y')
            v = VectorRotateY(v, (float)ay);
        else
            v = VectorRotateZ(v, (float)az);
    }
    return v;
}

zo_vector3d WGUtils::VectorMin(const zo_vector3d &a, const zo_vector3d &b)
{
    // The comparisons are written so that a's component is kept when the two are equal or either
    // is not a number. VectorMax keeps to the same rule.
    return {b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y, b.z < a.z ? b.z : a.z};
}

zo_vector3d WGUtils::VectorMax(const zo_vector3d &a, const zo_vector3d &b)
{
    return {a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y, a.z < b.z ? b.z : a.z};
}

bool WGUtils::IntersectBox(const zo_vector3d &origin, const zo_vector3d &direction,
                           const zo_vector3d &c1, const zo_vector3d &c2)
{
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float a[3] = {c1.x, c1.y, c1.z};
    const float b[3] = {c2.x, c2.y, c2.z};
    // The range starts as the whole line and each axis narrows it to the stretch between its two
    // planes; the box is hit if something is left after all three.
    float enter = -INFINITY, exit = INFINITY;
    for (int i = 0; i < 3; i++) {
        // A zero direction component relies on float division giving infinities. With planes at 0
        // and 10, an origin at 5 gives minus and plus infinity and leaves the range as it was,
        // while an origin at 20 gives minus infinity twice and pulls exit below any finite enter.
        const float t1 = (a[i] - o[i]) / d[i];
        const float t2 = (b[i] - o[i]) / d[i];
        const float lo = t1 < t2 ? t1 : t2;
        const float hi = t1 < t2 ? t2 : t1;
        if (lo > enter)
            enter = lo;
        if (hi < exit)
            exit = hi;
    }
    // Equality counts as a hit, so a line that only touches an edge or a corner is accepted.
    return exit >= enter;
}

bool WGUtils::IntersectBoxWithSegment(const zo_vector3d &p0, const zo_vector3d &p1,
                                      const zo_vector3d &boxMax, const zo_vector3d &boxMin)
{
    const float s[3] = {p0.x, p0.y, p0.z};
    const float e[3] = {p1.x, p1.y, p1.z};
    const float mx[3] = {boxMax.x, boxMax.y, boxMax.z};
    const float mn[3] = {boxMin.x, boxMin.y, boxMin.z};
    // Parameters run from 0 at p0 to 1 at p1, so starting with that range limits the test to the
    // segment itself.
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; i++) {
        float entry, exit;
        // The direction of travel decides which face is entered first. Between planes 2 and 4,
        // going from 0 to 10 gives entry 0.2 and exit 0.4; going from 10 to 0 enters through the
        // maximum at 0.6 and leaves through the minimum at 0.8.
        if (s[i] < e[i]) {
            if (s[i] > mx[i] || e[i] < mn[i])
                return false;
            entry = s[i] < mn[i] ? (mn[i] - s[i]) / (e[i] - s[i]) : 0.0f;
            exit = e[i] > mx[i] ? (mx[i] - s[i]) / (e[i] - s[i]) : 1.0f;
        } else {
            if (e[i] > mx[i] || s[i] < mn[i])
                return false;
            // with s == e both ends lie inside the slab here, so nothing divides by 0
            entry = s[i] > mx[i] ? (mx[i] - s[i]) / (e[i] - s[i]) : 0.0f;
            exit = e[i] < mn[i] ? (mn[i] - s[i]) / (e[i] - s[i]) : 1.0f;
        }
        if (entry > t0)
            t0 = entry;
        if (exit < t1)
            t1 = exit;
        // An axis whose stretch misses the overlap of the earlier ones ends the test, even though
        // the segment crosses each slab on its own.
        if (t1 < t0)
            return false;
    }
    return true;
}

zo_vector3d WGUtils::CursorToWorldRayDirection(const zo_vector2d &screen)
{
    const float aspect = (float)zo_screen::getsizex() / (float)zo_screen::getsizey();
    const float fov = zo_eng3d::angtorad(zo_eng3d::getfov());
    // The offset from the screen's centre at 128 is turned into an angle, not a distance: the
    // edges lie half the field of view away, widened by the aspect ratio horizontally. The minus
    // sign puts the left half of the screen on the +x side.
    const float ax = -fov * (screen.x - 128.0f) / 256.0f * aspect;
    const float ay = fov * (screen.y - 128.0f) / 256.0f;
    // The ray is built looking along -z, with the tangents giving its sideways and vertical slope;
    // screen position (128, 128) gives (0, 0, -1).
    zo_vector3d d((float)std::tan(ax), (float)std::tan(ay), -1.0f);
    if (g_pMiniGame && g_pMiniGame->mCamera) {
        const int32_t *a = g_pMiniGame->mCamera->mAngles;
        // The camera's angles are negated to carry the ray from the camera's view into the world.
        // XZY matches the order named by the matrix call in Convert3DPositionToScreenPosition, so
        // the two have to change together.
        d = MatrixRotation(d, -a[0], -a[1], -a[2], XZY);
    }
    // This is the fast normalisation, so the length is 1 only to within about 0.2 %.
    d.Normalize();
    return d;
}

zo_vector2d WGUtils::Convert3DPositionToScreenPosition(const WGCamera *camera,
                                                       const zo_vector3d &position)
{
    // No camera gives (0, 0), which a caller can't tell apart from a point shown at the screen's
    // corner.
    if (!camera)
        return {};
    zo_teng3dmatrix *m = zo_eng3d::angletomatrixxzy(zo_eng3d::newmatrix(), camera->mAngles[0],
                                                    camera->mAngles[1], camera->mAngles[2]);
    // The projection writes its result over these copies, so the caller's position stays
    // untouched.
    float x = position.x, y = position.y, z = position.z;
    zo_eng3d::projectpointtocamera2d(m, camera->mPosition.x, camera->mPosition.y,
                                     camera->mPosition.z, &x, &y, &z);
    // The matrix is made afresh for each call and has to be released on every path after its
    // creation.
    zo_eng3d::freematrix(m);
    return {zo_eng3d::convertscreentorenderx(x), zo_eng3d::convertscreentorendery(y)};
}

bool WGUtils::FindGround(zo_vector3d start, zo_vector3d end, zo_vector3d &out)
{
    zo_tbase *base = g_pMiniGame ? g_pMiniGame->GetBaseRecord() : nullptr;
    if (!base)
        return false;
    float nx, ny, nz;
    // The test moves end, which is this function's own copy, to the point of contact. The contact
    // normal is required by the call but dropped here.
    if (!zo_base_testcol3dcylinder(base, 2, &end.x, &end.y, &end.z, &nx, &ny, &nz, start.x, start.y,
                                   start.z, 1.0f, 1))
        return false;
    out = end;
    return true;
}

void WGUtils::Scale3DObject(zo_actor *wrapper, float factor)
{
    zo_tactor *actor = wrapper ? wrapper->getbaseclass() : nullptr;
    if (!actor)
        return;
    if (!zo_actor_getcustommatrix(actor))
        zo_actor_insertcustommatrix(actor);
    // The matrix is fetched again after the insertion, and an actor that still has none is left
    // unscaled.
    if (zo_teng3dmatrix *m = zo_actor_getcustommatrix(actor))
        zo_eng3d::setmatrixscale(m, factor, factor, factor);
}

void WGUtils::RenderPlanarGroundDecal(zo_base &base, const zo_vector3d &centre, float size,
                                      int material, const zo_vector2d &mapOrigin,
                                      const zo_vector2d &mapExtent, int alpha, int red, int green,
                                      int blue, int a1, int a2, int a3)
{
    const float h = size / 2.0f;
    // The corners go round the square in the y = 0 plane about the origin; a size of 10 puts them
    // at -5 and 5.
    zo_vector3d corner[4] = {{-h, 0.0f, -h}, {h, 0.0f, -h}, {h, 0.0f, h}, {-h, 0.0f, h}};
    if (a1 != 0 || a2 != 0 || a3 != 0) {
        zo_teng3dmatrix *m = zo_eng3d::angletomatrixyzx(zo_eng3d::newmatrix(), a1, a2, a3);
        float cell[9];
        // The nine cells are read out in the row by row layout that product expects, after which
        // the engine matrix is no longer needed.
        for (int32_t i = 0; i < 9; i++)
            cell[i] = zo_eng3d::matrixgetcell(m, i);
        for (zo_vector3d &c : corner)
            c = product(cell, c);
        zo_eng3d::freematrix(m);
    }
    // Moving to the centre comes after the turn; the other way round the square would swing about
    // the world's origin.
    for (zo_vector3d &c : corner)
        c = c + centre;
    basecamera(base);
    zo_render::shader(0, material, alpha, red, green, blue, k_rendermapalpha);
    zo_render::begin(k_quad);
    const float u = mapOrigin.x, v = mapOrigin.y, du = mapExtent.x, dv = mapExtent.y;
    // Entries pair with corner by index. The picture's u runs against x, so the corners at -h take
    // u + du, while v grows with z.
    const float map[4][2] = {{u + du, v}, {u, v}, {u, v + dv}, {u + du, v + dv}};
    for (int32_t i = 0; i < 4; i++) {
        vertex(corner[i]);
        zo_render::mapchannel(map[i][0], map[i][1]);
    }
    zo_render::end();
}

void WGUtils::DrawLine(const zo_base &base, const zo_vector3d &from, const zo_vector3d &to, float w,
                       int red, int green, int blue)
{
    zo_vector3d d = sub(to, from);
    d.Normalize();
    // With unit vectors this is the cosine of the angle to the vertical. The absolute value below
    // lets lines going up and down take the same branch.
    const float up = d.x * vUP.x + d.y * vUP.y + d.z * vUP.z;
    // the side is not renormalised: slanted lines come out narrower
    const zo_vector3d side = std::fabs(up) > 0.9f ? cross(d, vZPOS) : cross(d, vUP);
    // For ordinary lines the side is horizontal, so the ribbon lies flat. Two equal end points
    // give a zero direction, hence a zero offset and a quad shrunk to one point.
    const zo_vector3d o = scaled(side, w);
    basecamera(base);
    zo_render::shader(0, 0, k_linealpha, red, green, blue, k_renderflat);
    zo_render::begin(k_quad);
    vertex(sub(from, o));
    vertex(from + o);
    vertex(to + o);
    vertex(sub(to, o));
    zo_render::end();
}

void WGUtils::DrawBoundingBox(const zo_vector3d &min, const zo_vector3d &max)
{
    if (!g_pMiniGame || !g_pMiniGame->mBase)
        return;
    // Corners 0 to 3 go round the face at min.y, and adding 4 gives the corner at max.y on the
    // same vertical. The edge table depends on this numbering.
    const zo_vector3d p[8] = {
        {min.x, min.y, min.z}, {min.x, min.y, max.z}, {max.x, min.y, max.z}, {max.x, min.y, min.z},
        {min.x, max.y, min.z}, {min.x, max.y, max.z}, {max.x, max.y, max.z}, {max.x, max.y, min.z},
    };
    // (from, to, red, green, blue): the four at min.y, the four at max.y, the verticals
    static const int32_t k_edges[12][5] = {
        {0, 1, 0, 0, 255}, {1, 2, 255, 0, 0}, {2, 3, 0, 0, 255}, {3, 0, 255, 0, 0},
        {4, 5, 0, 0, 255}, {5, 6, 255, 0, 0}, {6, 7, 0, 0, 255}, {7, 4, 255, 0, 0},
        {0, 4, 0, 255, 0}, {1, 5, 0, 255, 0}, {2, 6, 0, 255, 0}, {3, 7, 0, 255, 0},
    };
    // Each edge is a separate DrawLine, which sets the camera and the shader again every time.
    for (const auto &e : k_edges)
        DrawLine(*g_pMiniGame->mBase, p[e[0]], p[e[1]], k_boxlinewidth, e[2], e[3], e[4]);
}
