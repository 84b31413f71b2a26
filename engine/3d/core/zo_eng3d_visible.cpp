// Visibility and intersection tests: whether a sphere or a box can be seen through
// the clip window, its projected extent, and spheres and boxes against each other.
// The order of the tests is part of the answer: the first failed one decides.
#include "engine/3d/core/zo_eng3d.h"

namespace
{

// A point relative to the camera, as tocamera returns it. The sphere and box tests below start
// from this value, and z is the depth they compare with the near plane at 1.0 and with the far
// distance.
struct campoint {
    float x, y, z;
};

// The point in camera space; world-aligned without a matrix.
campoint tocamera(const zo_teng3dmatrix *m, float camx, float camy, float camz, float x, float y,
                  float z)
{
    // The camera position is subtracted before the matrix is applied, so the matrix turns points
    // about the camera and not about the world origin.
    const float dx = x - camx, dy = y - camy, dz = z - camz;
    if (!m)
        return {dx, dy, dz};
    const float *e = m->cell;
    return {e[0] * dx + e[1] * dy + e[2] * dz, e[3] * dx + e[4] * dy + e[5] * dz,
            e[6] * dx + e[7] * dy + e[8] * dz};
}

// 1 / (max(depth, 1) x k)
float reciprocal(float depth)
{
    // The clamp keeps the divisor away from zero and stops points behind the camera from being
    // mirrored. With a projection of 1, depth 4 gives 0.25, while depths 0.5 and -3 both give 1.
    return 1.0f / ((depth >= 1.0f ? depth : 1.0f) * ptr_teng3d->projection);
}

// Corner signs in the order the box operations visit them.
const float cornersign[8][3] = {{1, 1, 1},  {-1, 1, 1},  {-1, -1, 1},  {1, -1, 1},
                                {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};

// Screen position and unclamped depth of a point; unprojected without a matrix.
void screenof(const zo_teng3dmatrix *m, float camx, float camy, float camz, float x, float y,
              float z, float *sx, float *sy, float *depth)
{
    const campoint p = tocamera(m, camx, camy, camz, x, y, z);
    // Without a matrix the offset from the camera is added to the screen centre as it is, so one
    // world unit is one screen unit at every depth.
    if (m) {
        const float s = reciprocal(p.z);
        *sx = ptr_teng3d->centrex + p.x * s;
        *sy = ptr_teng3d->centrey + p.y * s;
    } else {
        *sx = ptr_teng3d->centrex + p.x;
        *sy = ptr_teng3d->centrey + p.y;
    }
    *depth = p.z;
}

} // namespace

// The pointers carry the world centre and radius in, and the screen centre, screen radius and
// camera depth out, so a caller needing the world values again must keep a copy. The radius is the
// distance between the projected centre and a point r to its right at the same depth: with p.x 10,
// r 5 and s 0.5 it is 7.5 - 5 = 2.5.
void zo_eng3d_getspherevisibilitymin(const zo_teng3dmatrix *m, float camx, float camy, float camz,
                                     float *x, float *y, float *z, float *r)
{
    const campoint p = tocamera(m, camx, camy, camz, *x, *y, *z);
    const float s = reciprocal(p.z);
    const float xs = p.x * s;
    *x = ptr_teng3d->centrex + xs;
    *y = ptr_teng3d->centrey + p.y * s;
    *r = (p.x + *r) * s - xs;
    *z = p.z;
}

// The outer radius adds how far the centre's projection moves between the centre's
// depth and the sphere's nearest depth.
void zo_eng3d_getspherevisibilitymax(const zo_teng3dmatrix *m, float camx, float camy, float camz,
                                     float *x, float *y, float *z, float *r)
{
    const campoint p = tocamera(m, camx, camy, camz, *x, *y, *z);
    // With projection 1, depth 10, r 5 and p.x 10 (p.y 0), s0 is 0.1 and s1 is 0.2. The centre
    // shifts by 1, so the radius becomes 5 x 0.2 + 1 = 2. A nearest depth below 1 is clamped by
    // reciprocal.
    const float s0 = reciprocal(p.z), s1 = reciprocal(p.z - *r);
    const float dx = p.x * s1 - p.x * s0, dy = p.y * s1 - p.y * s0;
    const float shift = zo_eng3d_sqrt(dx * dx + dy * dy);
    *x = ptr_teng3d->centrex + p.x * s0;
    *y = ptr_teng3d->centrey + p.y * s0;
    *r = *r * s1 + shift;
    *z = p.z;
}

// Returns 0 when the sphere is not seen, else 0x4000 with flags added: 0x2000 for crossing the
// near or far depth, 0x0800 for crossing the left or right edge, 0x1000 for crossing the top or
// bottom.
int32_t zo_eng3d_checkspherevisibility(const zo_teng3dmatrix *m, float camx, float camy, float camz,
                                       float x, float y, float z, float r)
{
    const zo_teng3d *e = ptr_teng3d;
    const float left = (float)e->clipxmin, right = (float)e->clipxmax;
    const float top = (float)e->clipymin, bottom = (float)e->clipymax;
    const float far = (float)e->far;
    const campoint p = tocamera(m, camx, camy, camz, x, y, z);
    int32_t code = 0x4000;
    // The rejection test projects at half a radius behind the centre. It may be computed before
    // the near test because reciprocal clamps the depth.
    float s = reciprocal(p.z + r / 2.0f);
    float sx = e->centrex + p.x * s, sy = e->centrey + p.y * s, pr = r * s;
    if (p.z + r < 1.0f)
        return 0;
    if (p.z - r < 1.0f)
        code |= 0x2000;
    if (p.z - r > far)
        return 0;
    if (p.z + r > far)
        code |= 0x2000;
    // Strict comparisons: a sphere that just touches a window edge still counts as seen.
    if (sx + pr < left || sx - pr > right || sy + pr < top || sy - pr > bottom)
        return 0;
    // The edge flags use the nearest depth, where the projection is largest. On the axis with
    // projection 1, r 4 and depth 8, the screen radius is 0.4 in the rejection test and 1 here, so
    // a sphere close to an edge is flagged early.
    s = reciprocal(p.z - r);
    sx = e->centrex + p.x * s, sy = e->centrey + p.y * s, pr = r * s;
    if (sx - pr < left || sx + pr > right)
        code |= 0x0800;
    if (sy - pr < top || sy + pr > bottom)
        code |= 0x1000;
    return code;
}

// Projects all eight corners and keeps the smallest and largest screen x, screen y and depth.
// Corners before the near plane still take part, projected at the clamped depth, while zmin and
// zmax stay unclamped.
void zo_eng3d_getboxvisibilitymax(const zo_teng3dmatrix *m, float camx, float camy, float camz,
                                  float x, float y, float z, float hx, float hy, float hz,
                                  float *xmin, float *xmax, float *ymin, float *ymax, float *zmin,
                                  float *zmax)
{
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (int32_t i = 0; i < 8; i++) {
        float v[3];
        screenof(m, camx, camy, camz, x + cornersign[i][0] * hx, y + cornersign[i][1] * hy,
                 z + cornersign[i][2] * hz, &v[0], &v[1], &v[2]);
        for (int32_t a = 0; a < 3; a++) {
            // The first corner sets both bounds, so the zeros above never reach the result and a
            // later value can only move one bound at a time.
            if (i == 0)
                lo[a] = hi[a] = v[a];
            else if (v[a] < lo[a])
                lo[a] = v[a];
            else if (v[a] > hi[a])
                hi[a] = v[a];
        }
    }
    *xmin = lo[0], *xmax = hi[0], *ymin = lo[1], *ymax = hi[1], *zmin = lo[2], *zmax = hi[2];
}

// On each side the corner that comes closest to the centre; a box reaching before the
// near plane shrinks to its projected centre at the nearest depth.
void zo_eng3d_getboxvisibilitymin(const zo_teng3dmatrix *m, float camx, float camy, float camz,
                                  float x, float y, float z, float hx, float hy, float hz,
                                  float *xmin, float *xmax, float *ymin, float *ymax, float *zmin,
                                  float *zmax)
{
    float centre[3];
    screenof(m, camx, camy, camz, x, y, z, &centre[0], &centre[1], &centre[2]);
    const float half[3] = {hx, hy, hz};
    float lo[3], hi[3];
    bool marklo[3] = {false, false, false}, markhi[3] = {false, false, false};
    // The search starts 65536 half sizes away from the centre, so ordinary corners lie inside it:
    // centre 100 and half size 2 start lo at -130972. With a half size of 0 the bounds start on
    // the centre itself.
    for (int32_t a = 0; a < 3; a++) {
        lo[a] = centre[a] - 65536.0f * half[a];
        hi[a] = centre[a] + 65536.0f * half[a];
    }
    float nearest = centre[2];
    for (int32_t i = 0; i < 8; i++) {
        float v[3];
        screenof(m, camx, camy, camz, x + cornersign[i][0] * hx, y + cornersign[i][1] * hy,
                 z + cornersign[i][2] * hz, &v[0], &v[1], &v[2]);
        // A corner before the near plane gives no screen bound, only its depth.
        if (v[2] < 1.0f) {
            if (v[2] < nearest)
                nearest = v[2];
            continue;
        }
        for (int32_t a = 0; a < 3; a++) {
            // Each side moves inwards towards the centre: with the centre at 100 and corners at
            // 90, 96, 108 and 112, lo ends at 96 and hi at 108. A corner level with the centre is
            // tried on the low side first.
            if (v[a] <= centre[a] && v[a] > lo[a]) {
                lo[a] = v[a];
                marklo[a] = true;
            } else if (v[a] >= centre[a] && v[a] < hi[a]) {
                hi[a] = v[a];
                markhi[a] = true;
            }
        }
    }
    // A side where no corner was accepted would still hold its distant starting value, so it falls
    // back to the centre.
    for (int32_t a = 0; a < 3; a++) {
        if (!marklo[a])
            lo[a] = centre[a];
        if (!markhi[a])
            hi[a] = centre[a];
    }
    // Nearest starts at the centre's depth and is lowered only by skipped corners, so 1 or more
    // means that no corner was skipped and the centre is not before the near plane either.
    if (nearest >= 1.0f) {
        *xmin = lo[0], *xmax = hi[0], *ymin = lo[1], *ymax = hi[1], *zmin = lo[2], *zmax = hi[2];
    } else {
        *xmin = *xmax = centre[0];
        *ymin = *ymax = centre[1];
        *zmin = *zmax = nearest;
    }
}

// Gives the same codes as the sphere test, in the same order, but takes both the rejection and the
// edge flags from the one outer extent of the corners.
int32_t zo_eng3d_checkboxvisibility(const zo_teng3dmatrix *m, float camx, float camy, float camz,
                                    float x, float y, float z, float hx, float hy, float hz)
{
    const zo_teng3d *e = ptr_teng3d;
    float xmin, xmax, ymin, ymax, zmin, zmax;
    zo_eng3d_getboxvisibilitymax(m, camx, camy, camz, x, y, z, hx, hy, hz, &xmin, &xmax, &ymin,
                                 &ymax, &zmin, &zmax);
    const float far = (float)e->far;
    const float left = (float)e->clipxmin, right = (float)e->clipxmax;
    const float top = (float)e->clipymin, bottom = (float)e->clipymax;
    int32_t code = 0x4000;
    if (zmax < 1.0f)
        return 0;
    if (zmin < 1.0f)
        code |= 0x2000;
    if (zmin > far)
        return 0;
    if (zmax > far)
        code |= 0x2000;
    if (xmax < left || xmin > right || ymax < top || ymin > bottom)
        return 0;
    if (xmin < left || xmax > right)
        code |= 0x0800;
    if (ymin < top || ymax > bottom)
        code |= 0x1000;
    return code;
}

// Strict comparisons throughout, so boxes that only touch overlap; z counts only when
// one of the boxes has depth.
int32_t zo_eng3d_checkboxtoboxintersection(float ax, float ay, float az, float ahx, float ahy,
                                           float ahz, float bx, float by, float bz, float bhx,
                                           float bhy, float bhz)
{
    // Returns 0 when apart, 1 when overlapping, 2 when the first box lies inside the second and 3
    // for the reverse. With both depths at 0 the z positions are ignored.
    const int32_t axes = (ahz > 0.0f || bhz > 0.0f) ? 3 : 2;
    const float alo[3] = {ax - ahx, ay - ahy, az - ahz}, ahi[3] = {ax + ahx, ay + ahy, az + ahz};
    const float blo[3] = {bx - bhx, by - bhy, bz - bhz}, bhi[3] = {bx + bhx, by + bhy, bz + bhz};
    for (int32_t i = 0; i < axes; i++)
        if (ahi[i] < blo[i] || alo[i] > bhi[i])
            return 0;
    // Inside means strictly inside on each axis tested. A span of 1 to 2 lies within 0 to 3, but 0
    // to 2 shares an end with it, so that pair, like two equal boxes, answers 1.
    bool ainb = true, bina = true;
    for (int32_t i = 0; i < axes; i++) {
        ainb = ainb && alo[i] > blo[i] && ahi[i] < bhi[i];
        bina = bina && alo[i] < blo[i] && ahi[i] > bhi[i];
    }
    if (ainb)
        return 2;
    if (bina)
        return 3;
    return 1;
}

int32_t zo_eng3d_checkspheretoboxintersection(float sx, float sy, float sz, float r, float bx,
                                              float by, float bz, float hx, float hy, float hz)
{
    // The half diagonal is the radius of a sphere around the whole box. Half sizes 3, 4 and 0 give
    // 5, so a sphere of radius 2 is dismissed beyond a distance of 7 without testing any edge.
    const float reach = zo_eng3d_sqrt(hx * hx + hy * hy + hz * hz);
    if (zo_eng3d_getdistpoint(sx, sy, sz, bx, by, bz) > r + reach)
        return 0;
    // the four corners of a face in x, y signs, each edge to the next
    const float ring[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    const float zsign[2] = {1.0f, -1.0f};
    for (float zs : zsign)
        for (int32_t i = 0; i < 4; i++) {
            // The mask wraps corner 3 back to corner 0, closing the ring.
            const int32_t j = (i + 1) & 3;
            if (zo_eng3d_getdistpointsegment(sx, sy, sz, bx + ring[i][0] * hx, by + ring[i][1] * hy,
                                             bz + zs * hz, bx + ring[j][0] * hx,
                                             by + ring[j][1] * hy, bz + zs * hz) < r)
                return 1;
        }
    // The four edges joining the two faces. A flat box has none, since both faces coincide.
    if (hz > 0.0f)
        for (int32_t i = 0; i < 4; i++)
            if (zo_eng3d_getdistpointsegment(sx, sy, sz, bx + ring[i][0] * hx, by + ring[i][1] * hy,
                                             bz + hz, bx + ring[i][0] * hx, by + ring[i][1] * hy,
                                             bz - hz) < r)
                return 1;
    // No edge is nearer than r, so the sphere may be over the middle of a face, inside the box or
    // clear of it. Its enclosing cube decides: radius 1 at the centre of a box with half sizes 5
    // answers 2. With the radius passed as depth, z counts even against a flat box.
    return zo_eng3d_checkboxtoboxintersection(sx, sy, sz, r, r, r, bx, by, bz, hx, hy, hz);
}
