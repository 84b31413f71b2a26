// Vector geometry: angles of directions and normals, point rotation, the sampled
// spline, distances and projections between points, lines, segments, planes and the
// faces of an object. Square roots go through the back end's slot.
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/kernel/zo_mem.h"

// Answers geometric queries for callers that pass loose floats, which most entry points pack into
// a small vector record for the helpers below. Line and segment queries share one solver that
// gives a parameter along each line; the caller then picks inner points, end points or a fallback
// for parallel input. Several projections take their last point through pointers and overwrite it
// with the result, so the inputs are copied first. Spline sampling computes its coefficients in a
// work buffer that lives for one call. The screen projection and the face test read the engine
// record through ptr_teng3d, which must be set before they run.
static const char geom_source[] = "zo_eng3d";

namespace
{

// Passed and returned by value, so the helpers nest in one expression and cannot alter the
// caller's variables.
struct vec {
    float x, y, z;
};

vec sub(vec a, vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

vec add(vec a, vec b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

vec scale(vec a, float k)
{
    return {a.x * k, a.y * k, a.z * k};
}

float dot(vec a, vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// x cross y gives z, and swapping the arguments flips the sign, so the order used at a call
// decides which way a face normal points.
vec cross(vec a, vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float length(vec a)
{
    return zo_eng3d_sqrt(dot(a, a));
}

// The unit vector, or the vector itself when its length is 0.
vec unit(vec a)
{
    // A zero vector goes on as zero, so the plane and face code below gets a dot product of 0 and
    // handles it like a parallel line.
    const float l = length(a);
    return l != 0.0f ? scale(a, 1.0f / l) : a;
}

// Closest points of the lines a1 + s d1 and a2 + t d2; 0 when they are parallel.
int32_t closest(vec a1, vec d1, vec a2, vec d2, float *s, float *t)
{
    // n is perpendicular to both lines, so the part of w along n is the gap and the rest splits
    // into s and t. With a1 = 0, d1 = (1,0,0), a2 = (2,3,5) and d2 = (0,1,0), n is (0,0,1), s is 2
    // and t is -3: the points are (2,0,0) and (2,0,5).
    const vec n = cross(d1, d2);
    const float nn = dot(n, n);
    // nn is also 0 when either direction has no length. s and t stay unwritten then, so a caller
    // must test the answer before it reads them.
    if (nn == 0.0f)
        return 0;
    const vec w = sub(a2, a1);
    *s = dot(w, cross(d2, n)) / nn;
    *t = dot(w, cross(d1, n)) / nn;
    return 1;
}

} // namespace

// Angle of (x, y) counted from +x towards +y. The result is not wrapped: it runs from -1024 for
// (1,-1) up to about 7168, so a caller that needs 0..8191 must mask it.
int32_t zo_eng3d_getargument(float x, float y)
{
    // The smaller magnitude is divided by the larger one, which keeps the quotient within -1..1,
    // where the arctangent has its finest table. For (-1, 1) the y branch gives 2048 + 1024 =
    // 3072.
    const float ax = x < 0.0f ? -x : x, ay = y < 0.0f ? -y : y;
    if (ax > ay)
        return x > 0.0f ? zo_eng3d_getarctan(y / x) : zo_eng3d_getarctan(y / x) + 4096;
    // |y| is at least |x| here, so y equal to 0 means both are 0. The zero vector answers a
    // quarter turn and never reaches the divisions below.
    if (y == 0.0f)
        return 2048;
    if (y > 0.0f)
        return 2048 - zo_eng3d_getarctan(x / y);
    return 6144 - zo_eng3d_getarctan(x / y);
}

// Angles that look from the first point to the second. Zero means along -z: for (0,0,-1) the
// argument is 6144, and adding 2048 gives 8192, a full turn. Neither angle is masked.
void zo_eng3d_vectortoangle(float x1, float y1, float z1, float x2, float y2, float z2,
                            int32_t *xangle, int32_t *yangle)
{
    const float dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    *yangle = zo_eng3d_getargument(dx, dz) + 2048;
    // A target higher in y gives a negative xangle: with dy equal to h the argument is 1024, so
    // xangle is -1024. Without horizontal distance the sign of dy alone decides, and two equal
    // points count as straight up.
    const float h = zo_eng3d_sqrt(dx * dx + dz * dz);
    if (h > 0.0f)
        *xangle = zo_eng3d_getargument(dy, h) - 2048;
    else
        *xangle = dy >= 0.0f ? -2048 : 2048;
}

// Turns the normal about y by the given yangle first, then reads the tilt about x and z from the
// turned parts u and v. The normal (0,1,0) with yangle 0 gives 4096 for both, and the results are
// not masked.
void zo_eng3d_normaltoangle(float nx, float ny, float nz, int32_t *xangle, int32_t yangle,
                            int32_t *zangle)
{
    const int32_t a = (-yangle) & 8191;
    const float s = zo_eng3d_fsin[a], c = zo_eng3d_fcos[a];
    const float u = nx * s + nz * c;
    const float v = nx * c - nz * s;
    *xangle = zo_eng3d_getargument(ny, -u) + 4096;
    *zangle = zo_eng3d_getargument(-v, ny) + 2048;
}

void zo_eng3d_normalizevector(float *x, float *y, float *z)
{
    // A zero vector is left as it is, since it has no direction to scale.
    const float l = zo_eng3d_sqrt(*x * *x + *y * *y + *z * *z);
    if (l == 0.0f)
        return;
    const float r = 1.0f / l;
    *x *= r;
    *y *= r;
    *z *= r;
}

// Turns the point by -a about x, then -b about y, then -c about z.
void zo_eng3d_rotatepoint3d(float x, float y, float z, int32_t a, int32_t b, int32_t c, float *ox,
                            float *oy, float *oz)
{
    // The mask wraps negative and oversized angles into the tables, so -1 reads entry 8191. The
    // coordinates are copies, so ox, oy and oz may point at the caller's own x, y and z.
    const float sa = zo_eng3d_fsin[a & 8191], ca = zo_eng3d_fcos[a & 8191];
    const float sb = zo_eng3d_fsin[b & 8191], cb = zo_eng3d_fcos[b & 8191];
    const float sc = zo_eng3d_fsin[c & 8191], cc = zo_eng3d_fcos[c & 8191];
    *ox = x * cb * cc + y * (sa * sb * cc + ca * sc) + z * (sa * sc - ca * sb * cc);
    *oy = -x * cb * sc + y * (ca * cc - sa * sb * sc) + z * (sa * cc + ca * sb * sc);
    *oz = x * sb - y * sa * cb + z * ca * cb;
}

// Second derivatives M of the spline with zero end slopes through the keys at unit
// spacing, solved by elimination without pivoting, then the cubic of each segment
// j = 1..count-1 around its end key: s1 (slope), s2 and s3.
void zo_eng3d_getsplinecoef(int32_t count, const float *y, float *s1, float *s2, float *s3)
{
    // One key has no segment, so the output arrays stay untouched.
    if (count < 2)
        return;
    // The three output arrays double as scratch space, which spares an allocation but makes the
    // order of the last loop matter.
    float *p = s1, *rp = s2, *m = s3; // pivots, eliminated right-hand sides, M
    const int32_t last = count - 1;
    for (int32_t i = 0; i < count; i++) {
        // r is the right-hand side of row i and a its factor on M[i - 1]. The end rows differ
        // because they carry the zero slope condition instead of a second difference.
        float r, a;
        if (i == 0)
            r = 6.0f * (y[1] - y[0]), a = 0.0f;
        else if (i == last)
            r = 6.0f * (y[last - 1] - y[last]), a = 1.0f;
        else
            r = 3.0f * (y[i - 1] - 2.0f * y[i] + y[i + 1]), a = 0.5f;
        if (i == 0) {
            p[0] = 2.0f;
            rp[0] = r;
        } else {
            // Factor of M[i] in the row above: 1 in row 0, 0.5 in the inner rows. The diagonal 2
            // outweighs its neighbours, so the pivots stay between 1.5 and 2 and no row exchange
            // is needed.
            const float cprev = i == 1 ? 1.0f : 0.5f;
            p[i] = 2.0f - a * cprev / p[i - 1];
            rp[i] = r - a * rp[i - 1] / p[i - 1];
        }
    }
    // The 1e-9 stands in for a zero r'i only as a divisor: the leading r'i / pi keeps
    // its value, so a zero right-hand side gives Mi = 0 exactly.
    m[last] = rp[last] / p[last];
    for (int32_t i = last - 1; i >= 0; i--) {
        const float ci = i == 0 ? 1.0f : 0.5f;
        const float divisor = rp[i] == 0.0f ? 1e-9f : rp[i];
        m[i] = (rp[i] / p[i]) * (1.0f - ci * m[i + 1] / divisor);
    }
    // downwards, so M[j - 1] is still there when segment j reads it
    for (int32_t j = last; j >= 1; j--) {
        // Both values are read before s3[j] is written, because m and s3 are the same array.
        const float mj = m[j], mp = m[j - 1];
        // For two keys 0 and 1, M is 6 and -6, so s1 = 0, s2 = -3 and s3 = -2. At u = -1 the cubic
        // gives 1 - 3 + 2 = 0, the start key, and at u = 0 it gives 1.
        s1[j] = (y[j] - y[j - 1]) + (2.0f * mj + mp) / 6.0f;
        s2[j] = mj / 2.0f;
        s3[j] = (mj - mp) / 6.0f;
    }
    // No segment ends at key 0, so its coefficients are only cleared.
    s1[0] = s2[0] = s3[0] = 0.0f;
}

// Key positions are clamped to 0..n and never fall below the previous one, so no
// segment writes outside the n outputs.
void zo_eng3d_getspline(int32_t count, const int32_t *positions, const float *values, int32_t n,
                        float *out)
{
    if (count <= 0 || n <= 0)
        return;
    // A single key has no curve and fills the whole output with its value.
    if (count == 1) {
        for (int32_t i = 0; i < n; i++)
            out[i] = values[0];
        return;
    }
    // One block holds the three coefficient arrays of count floats each, so a single release at
    // the end covers them.
    float *work =
        (float *)zo_mem_allocdebug(3 * count * (int32_t)sizeof(float), geom_source, __LINE__);
    float *s1 = work, *s2 = work + count, *s3 = work + 2 * count;
    zo_eng3d_getsplinecoef(count, values, s1, s2, s3);

    auto clampto = [n](int32_t v, int32_t low) { return v < low ? low : (v > n ? n : v); };
    int32_t prev = clampto(positions[0], 0);
    // Remembers the latest sample written, for the tail after the last key.
    float lastsample = 0.0f;
    for (int32_t i = 0; i < prev; i++)
        out[i] = lastsample = values[0];
    for (int32_t j = 1; j < count; j++) {
        const int32_t pos = clampto(positions[j], prev);
        const int32_t k = pos - prev;
        // Keys that share a position, or were clamped onto one, form an empty segment; skipping it
        // also avoids dividing by 0.
        if (k > 0) {
            const float step = 1.0f / (float)k;
            // u runs from -1 at the start key towards 0 at the end key, which is left to the next
            // segment. Positions 0 and 4 with values 0 and 1 give 0, 0.15625, 0.5 and 0.84375.
            float u = -1.0f;
            for (int32_t i = prev; i < pos; i++) {
                out[i] = lastsample = values[j] + u * (s1[j] + u * (s2[j] + u * s3[j]));
                u += step;
            }
        }
        prev = pos;
    }
    // The tail repeats the last sample written, which lies one step before the last key, not the
    // key's own value.
    for (int32_t i = prev; i < n; i++)
        out[i] = lastsample;
    zo_mem_deallocdebug(work, geom_source, __LINE__);
}

// Evaluates the height at the old time and then advances the time, so the first call at time 0
// returns start. With start 100, speed 4, gravity 1 and time 2 the result is 100 + 2 * (2 - 4) =
// 96.
float zo_eng3d_getgravity(float start, float speed, int32_t *time, float gravity, int32_t step)
{
    const float t = (float)*time;
    *time = (int32_t)((uint32_t)*time + (uint32_t)step); // wraps as the console's add
    return start + t * (gravity * t - speed);
}

float zo_eng3d_getdistpoint(float x1, float y1, float z1, float x2, float y2, float z2)
{
    return length(sub({x2, y2, z2}, {x1, y1, z1}));
}

float zo_eng3d_getdistpointsegment(float px, float py, float pz, float ax, float ay, float az,
                                   float bx, float by, float bz)
{
    const vec p = {px, py, pz}, a = {ax, ay, az}, b = {bx, by, bz};
    const vec d = sub(b, a);
    const float dd = dot(d, d);
    vec q;
    // A segment without length has no direction to divide by, so its midpoint stands for it.
    if (dd == 0.0f)
        q = scale(add(a, b), 0.5f);
    else {
        const float t = dot(d, sub(p, a)) / dd;
        // t is the place of the foot point along a-b, and outside 0..1 the nearer end is the
        // closest point.
        q = t < 0.0f ? a : (t > 1.0f ? b : add(a, scale(d, t)));
    }
    return length(sub(p, q));
}

float zo_eng3d_getdistpointline(float px, float py, float pz, float ax, float ay, float az,
                                float bx, float by, float bz)
{
    const vec p = {px, py, pz}, a = {ax, ay, az}, b = {bx, by, bz};
    const vec d = sub(b, a);
    const float dd = dot(d, d);
    if (dd == 0.0f)
        return length(sub(p, a));
    // Unlike the segment version t is not limited, so the foot may lie beyond a or b.
    const float t = dot(d, sub(p, a)) / dd;
    return length(sub(p, add(a, scale(d, t))));
}

float zo_eng3d_getdistline(float ax1, float ay1, float az1, float bx1, float by1, float bz1,
                           float ax2, float ay2, float az2, float bx2, float by2, float bz2)
{
    const vec a1 = {ax1, ay1, az1}, a2 = {ax2, ay2, az2};
    const vec d1 = sub({bx1, by1, bz1}, a1), d2 = sub({bx2, by2, bz2}, a2);
    float s, t;
    // s and t are unset for parallel lines, so this case must return before they are used.
    if (!closest(a1, d1, a2, d2, &s, &t))
        return length(sub(a2, a1));
    return length(sub(add(a2, scale(d2, t)), add(a1, scale(d1, s))));
}

float zo_eng3d_getdistsegment(float ax1, float ay1, float az1, float bx1, float by1, float bz1,
                              float ax2, float ay2, float az2, float bx2, float by2, float bz2)
{
    const vec a1 = {ax1, ay1, az1}, b1 = {bx1, by1, bz1};
    const vec a2 = {ax2, ay2, az2}, b2 = {bx2, by2, bz2};
    const vec d1 = sub(b1, a1), d2 = sub(b2, a2);
    float s, t;
    if (!closest(a1, d1, a2, d2, &s, &t))
        return length(sub(a2, a1));
    // Outside the first segment the answer is measured between two end points, and t only picks
    // the end of the second. The s tests come first: s = 1.2 with t = -1 compares b1 with a2.
    if (s <= 0.0f)
        return length(sub(t < 0.5f ? a2 : b2, a1));
    if (s >= 1.0f)
        return length(sub(t < 0.5f ? a2 : b2, b1));
    if (t <= 0.0f)
        return length(sub(s < 0.5f ? a1 : b1, a2));
    if (t >= 1.0f)
        return length(sub(s < 0.5f ? a1 : b1, b2));
    return length(sub(add(a2, scale(d2, t)), add(a1, scale(d1, s))));
}

void zo_eng3d_projectpointtocamera3d(const zo_teng3dmatrix *m, float camerax, float cameray,
                                     float cameraz, float *x, float *y, float *z)
{
    // The offsets are taken before any write, because x, y and z are both input and output.
    // Without a matrix the point is only moved relative to the camera.
    const float dx = *x - camerax, dy = *y - cameray, dz = *z - cameraz;
    if (!m) {
        *x = dx, *y = dy, *z = dz;
        return;
    }
    const float *e = m->cell;
    *x = e[0] * dx + e[1] * dy + e[2] * dz;
    *y = e[3] * dx + e[4] * dy + e[5] * dz;
    *z = e[6] * dx + e[7] * dy + e[8] * dz;
}

void zo_eng3d_projectpointtocamera2d(const zo_teng3dmatrix *m, float camerax, float cameray,
                                     float cameraz, float *x, float *y, float *z)
{
    zo_eng3d_projectpointtocamera3d(m, camerax, cameray, cameraz, x, y, z);
    const zo_teng3d *e = ptr_teng3d;
    // The depth is held at 1 or more, so points at or behind the camera neither divide by 0 nor
    // flip sign; z itself keeps the true depth. With projection 0.5, centrex 160, x 30 and z 4 the
    // screen x is 160 + 30 / 2 = 175.
    const float w = (*z >= 1.0f ? *z : 1.0f) * e->projection;
    *x = e->centrex + *x / w;
    *y = e->centrey + *y / w;
}

float zo_eng3d_projectpointtosegment(float ax, float ay, float az, float bx, float by, float bz,
                                     float *px, float *py, float *pz)
{
    const vec a = {ax, ay, az};
    const vec d = sub({bx, by, bz}, a);
    const float dd = dot(d, d);
    // Replaces the point by the nearest one on the segment and returns its place, 0 at a and 1 at
    // b. A segment without length returns 0.5.
    float t = dd == 0.0f ? 0.5f : dot(d, sub({*px, *py, *pz}, a)) / dd;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const vec p = add(a, scale(d, t));
    *px = p.x, *py = p.y, *pz = p.z;
    return t;
}

// 0 means parallel: a crossing at the very start answers 0.00001 instead.
float zo_eng3d_projectlinetoplane(float ax, float ay, float az, float qx, float qy, float qz,
                                  float nx, float ny, float nz, float *bx, float *by, float *bz)
{
    const vec a = {ax, ay, az};
    const vec n = unit({nx, ny, nz});
    const vec e = sub({*bx, *by, *bz}, a);
    const float den = dot(n, e);
    if (den == 0.0f)
        return 0.0f;
    // t is not limited to 0..1, so the crossing may lie before a or past b. From z = 10 to z = 0
    // against the plane z = 5, den is -10 and t is -5 / -10 = 0.5.
    const float t = -dot(n, sub(a, {qx, qy, qz})) / den;
    const vec b = add(a, scale(e, t));
    *bx = b.x, *by = b.y, *bz = b.z;
    return t == 0.0f ? 0.00001f : t;
}

float zo_eng3d_projectpointtoplane(float qx, float qy, float qz, float nx, float ny, float nz,
                                   float *px, float *py, float *pz)
{
    // Runs a line from the point plus the normal back to the point, so it crosses the plane at
    // right angles. With a unit normal the result is the signed distance plus 1: a point 3 above
    // gives 4.
    return zo_eng3d_projectlinetoplane(*px + nx, *py + ny, *pz + nz, qx, qy, qz, nx, ny, nz, px, py,
                                       pz);
}

void zo_eng3d_projectlinetoline(float ax1, float ay1, float az1, float ax2, float ay2, float az2,
                                float *bx1, float *by1, float *bz1, float *bx2, float *by2,
                                float *bz2)
{
    const vec a1 = {ax1, ay1, az1}, a2 = {ax2, ay2, az2};
    const vec b1 = {*bx1, *by1, *bz1}, b2 = {*bx2, *by2, *bz2};
    const vec d1 = sub(b1, a1), d2 = sub(b2, a2);
    float s, t;
    vec r1, r2;
    // Parallel lines have no single closest pair, so the midpoints of the two given stretches are
    // used.
    if (!closest(a1, d1, a2, d2, &s, &t)) {
        r1 = scale(add(a1, b1), 0.5f);
        r2 = scale(add(a2, b2), 0.5f);
    } else {
        r1 = add(a1, scale(d1, s));
        r2 = add(a2, scale(d2, t));
    }
    *bx1 = r1.x, *by1 = r1.y, *bz1 = r1.z;
    *bx2 = r2.x, *by2 = r2.y, *bz2 = r2.z;
}

// The same point pairs whose distance getdistsegment measures.
void zo_eng3d_projectsegmenttosegment(float ax1, float ay1, float az1, float ax2, float ay2,
                                      float az2, float *bx1, float *by1, float *bz1, float *bx2,
                                      float *by2, float *bz2)
{
    const vec a1 = {ax1, ay1, az1}, a2 = {ax2, ay2, az2};
    const vec b1 = {*bx1, *by1, *bz1}, b2 = {*bx2, *by2, *bz2};
    const vec d1 = sub(b1, a1), d2 = sub(b2, a2);
    float s, t;
    // Starting from the b ends lets the branches below write only when an a end is chosen.
    vec r1 = b1, r2 = b2;
    if (!closest(a1, d1, a2, d2, &s, &t)) {
        r1 = scale(add(a1, b1), 0.5f);
        r2 = scale(add(a2, b2), 0.5f);
    } else if (s <= 0.0f) {
        r1 = a1;
        if (t < 0.5f)
            r2 = a2;
    } else if (s >= 1.0f) {
        if (t < 0.5f)
            r2 = a2;
    } else if (t <= 0.0f) {
        r2 = a2;
        if (s < 0.5f)
            r1 = a1;
    } else if (t >= 1.0f) {
        if (s < 0.5f)
            r1 = a1;
    } else {
        r1 = add(a1, scale(d1, s));
        r2 = add(a2, scale(d2, t));
    }
    *bx1 = r1.x, *by1 = r1.y, *bz1 = r1.z;
    *bx2 = r2.x, *by2 = r2.y, *bz2 = r2.z;
}

// Corner j of a face placed at the object's position; 0 when the face's indices
// leave the object's arrays.
static int32_t facecorner(const zo_tobj3d *obj, const zo_tobj3dface *face, int32_t j, vec *out)
{
    // Both indices are checked before use, and out is written only on success. The object's
    // position is added, but no rotation is applied here.
    const int32_t fp = face->firstfacepoint + j;
    if (fp < 0 || fp >= obj->nbfacepoint)
        return 0;
    const int32_t pt = obj->facepoint[fp].point;
    if (pt < 0 || pt >= obj->nbpoint)
        return 0;
    const float *p = obj->point + 3 * pt;
    *out = {p[0] + obj->posx, p[1] + obj->posy, p[2] + obj->posz};
    return 1;
}

// A face the segment a-b passes through: 1 or 2 by the face's winding as seen along
// the segment, 0 when none. The result point is written only when nothing is hit.
int32_t zo_eng3d_projectlinetoface(float *ox, float *oy, float *oz, const zo_tobj3d *obj,
                                   int32_t unused, float ax, float ay, float az, float bx, float by,
                                   float bz)
{
    (void)unused;
    const vec a = {ax, ay, az}, b = {bx, by, bz};
    const vec e = sub(b, a);
    const float weld = ptr_teng3d->weldingsize * ptr_teng3d->weldingsize;
    // Holds the latest plane crossing, or a when no plane was reached; this is what a miss
    // reports.
    vec q = a;
    for (int32_t f = 0; obj && f < obj->nbface; f++) {
        const zo_tobj3dface *face = obj->face + f;
        vec p0, p1, p2;
        if (face->nbpoint < 3 || !facecorner(obj, face, 0, &p0) || !facecorner(obj, face, 1, &p1) ||
            !facecorner(obj, face, 2, &p2))
            continue;
        // The first three corners fix the plane. If they lie on one line, m is zero, den is 0 and
        // the face is skipped.
        const vec m = unit(cross(sub(p1, p0), sub(p2, p1)));
        const float den = dot(m, e);
        if (den == 0.0f)
            continue;
        const float t = -dot(m, sub(a, p0)) / den;
        if (t < 0.0f || t > 1.0f)
            continue;
        q = add(a, scale(e, t));
        const vec bq = sub(b, q);
        // A face is passed over when b lies within the welding size of the crossing or of a
        // corner, so a segment that ends on a face does not count as passing through it. Squared
        // lengths avoid the roots.
        bool ends = dot(bq, bq) < weld;
        vec corner[2];
        for (int32_t j = 0; !ends && j < face->nbpoint; j++) {
            if (!facecorner(obj, face, j, &corner[0])) {
                // A bad index rejects the face here, so the edge loop below can ignore
                // facecorner's answer.
                ends = true;
                break;
            }
            const vec bc = sub(b, corner[0]);
            ends = dot(bc, bc) < weld;
        }
        if (ends)
            continue;
        int32_t side = 0;
        for (int32_t j = 0; j < face->nbpoint; j++) {
            facecorner(obj, face, j, &corner[0]);
            facecorner(obj, face, (j + 1) % face->nbpoint, &corner[1]);
            // g is the normal of the plane through a and one edge, so the sign of sd tells on
            // which side of that edge the crossing lies. A value of 0, exactly on the edge, sets
            // no bit.
            const vec g = unit(cross(sub(corner[0], a), sub(corner[1], corner[0])));
            const float sd = dot(g, sub(q, a));
            if (sd > 0.0f)
                side |= 1;
            else if (sd < 0.0f)
                side |= 2;
        }
        // One sign for the edges means inside; 3 means mixed signs, so outside. On a convex face,
        // 1 means its normal m points along a-b and 2 against it. Faces are taken in array order,
        // so the first hit is not necessarily the nearest.
        if (side == 1 || side == 2)
            return side;
    }
    *ox = q.x, *oy = q.y, *oz = q.z;
    return 0;
}

void zo_eng3d_getcrossproduct(float x0, float y0, float z0, float x1, float y1, float z1, float x2,
                              float y2, float z2, float *nx, float *ny, float *nz)
{
    // The result is not unit length: it is twice the triangle's area long. (0,0,0), (1,0,0),
    // (0,1,0) give (0,0,1).
    const vec n = cross(sub({x1, y1, z1}, {x0, y0, z0}), sub({x2, y2, z2}, {x1, y1, z1}));
    *nx = n.x, *ny = n.y, *nz = n.z;
}

float zo_eng3d_getscalarproduct(float ax, float ay, float az, float bx, float by, float bz)
{
    return dot({ax, ay, az}, {bx, by, bz});
}
