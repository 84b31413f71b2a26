// Quaternions and animation keys: position plus quaternion (or plus three angles),
// products, plain linear interpolation, and conversion to and from matrices and
// angles. Nothing here normalises a quaternion.
#include "engine/3d/core/zo_eng3d.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"

static const char quatern_source[] = "zo_eng3d";

zo_teng3dquatern *zo_eng3d_quaternnew()
{
    return (zo_teng3dquatern *)zo_mem_clearallocdebug((int32_t)sizeof(zo_teng3dquatern),
                                                      quatern_source, __LINE__);
}

void zo_eng3d_quaternfree(zo_teng3dquatern *q)
{
    if (q)
        zo_mem_deallocdebug(q, quatern_source, __LINE__);
}

void zo_eng3d_quaternsetpos(zo_teng3dquatern *q, float x, float y, float z)
{
    if (!q)
        return;
    q->x = x, q->y = y, q->z = z;
}

void zo_eng3d_quaterngetpos(const zo_teng3dquatern *q, float *x, float *y, float *z)
{
    if (!q)
        return;
    *x = q->x, *y = q->y, *z = q->z;
}

void zo_eng3d_quaterngetang(const zo_teng3dquatern *q, float *x, float *y, float *z, float *w)
{
    if (!q)
        return;
    *x = q->qx, *y = q->qy, *z = q->qz, *w = q->qw;
}

void zo_eng3d_quaternsetang(zo_teng3dquatern *q, float x, float y, float z, float w)
{
    if (!q)
        return;
    q->qx = x, q->qy = y, q->qz = z, q->qw = w;
}

// a on the left; formed in locals, so out may be a or b. The position of out is kept.
void zo_eng3d_mulquatern(const zo_teng3dquatern *a, const zo_teng3dquatern *b,
                         zo_teng3dquatern *out)
{
    if (!a || !b || !out)
        return;
    const float x = a->qy * b->qz + (a->qx * b->qw + a->qw * b->qx - a->qz * b->qy);
    const float y = a->qy * b->qw + a->qz * b->qx + a->qw * b->qy - a->qx * b->qz;
    const float z = a->qz * b->qw - a->qy * b->qx + a->qx * b->qy + a->qw * b->qz;
    const float w = a->qw * b->qw - a->qx * b->qx - a->qy * b->qy - a->qz * b->qz;
    out->qx = x, out->qy = y, out->qz = z, out->qw = w;
}

void zo_eng3d_interpolquatern(const zo_teng3dquatern *a, const zo_teng3dquatern *b,
                              zo_teng3dquatern *out, float t)
{
    if (!a || !b || !out)
        return;
    const float *fa = &a->x, *fb = &b->x;
    float r[7];
    for (int32_t i = 0; i < 7; i++)
        r[i] = fa[i] + t * (fb[i] - fa[i]);
    float *fo = &out->x;
    for (int32_t i = 0; i < 7; i++)
        fo[i] = r[i];
}

// The angles of both keys are brought to the shorter arc and written back into the
// keys, which therefore hold angles in 0..16383 afterwards. w is never touched.
void zo_eng3d_interpolquaternposang(zo_teng3dquatern *a, zo_teng3dquatern *b, zo_teng3dquatern *out,
                                    float t)
{
    if (!a || !b || !out)
        return;
    out->x = a->x + t * (b->x - a->x);
    out->y = a->y + t * (b->y - a->y);
    out->z = a->z + t * (b->z - a->z);
    float *sa[3] = {&a->qx, &a->qy, &a->qz}, *sb[3] = {&b->qx, &b->qy, &b->qz};
    float *so[3] = {&out->qx, &out->qy, &out->qz};
    for (int32_t i = 0; i < 3; i++) {
        int32_t ia = zo_sys_ftoi(*sa[i]), ib = zo_sys_ftoi(*sb[i]);
        zo_eng3d_prepinterpolang(&ia, &ib);
        *sa[i] = (float)ia;
        *sb[i] = (float)ib;
        *so[i] = (float)ia + t * (float)(ib - ia);
    }
}

// The transpose of the usual rotation matrix of q, so that (sin(a/2), 0, 0, cos(a/2))
// gives the engine's Rx(a).
void zo_eng3d_quaterntomatrix(const zo_teng3dquatern *q, zo_teng3dmatrix *m)
{
    if (!q || !m)
        return;
    const float x = q->qx, y = q->qy, z = q->qz, w = q->qw;
    const float X = 2.0f * x, Y = 2.0f * y, Z = 2.0f * z;
    float *e = m->cell;
    e[0] = 1.0f - (y * Y + z * Z);
    e[1] = x * Y + w * Z;
    e[2] = x * Z - w * Y;
    e[3] = x * Y - w * Z;
    e[4] = 1.0f - (x * X + z * Z);
    e[5] = y * Z + w * X;
    e[6] = x * Z + w * Y;
    e[7] = y * Z - w * X;
    e[8] = 1.0f - (x * X + y * Y);
}

// The standard extraction on the engine's cells: since the engine's matrix is the
// transposed form, a round trip gives the conjugate (up to sign).
void zo_eng3d_matrixtoquatern(const zo_teng3dmatrix *m, zo_teng3dquatern *q)
{
    if (!m || !q)
        return;
    const float *e = m->cell;
    const float trace = e[8] + (e[0] + e[4]);
    if (trace > 0.0f) {
        const float r = zo_eng3d_sqrt(1.0f + trace), s = 0.5f / r;
        q->qw = 0.5f * r;
        q->qx = s * (e[7] - e[5]);
        q->qy = s * (e[2] - e[6]);
        q->qz = s * (e[3] - e[1]);
    } else if (e[4] > e[0] && e[8] <= e[4]) {
        const float r = zo_eng3d_sqrt(1.0f + (e[4] - (e[8] + e[0]))), s = 0.5f / r;
        q->qy = 0.5f * r;
        q->qw = s * (e[2] - e[6]);
        q->qz = s * (e[7] + e[5]);
        q->qx = s * (e[1] + e[3]);
    } else if (e[4] > e[0] || e[8] > e[0]) {
        const float r = zo_eng3d_sqrt(1.0f + (e[8] - (e[0] + e[4]))), s = 0.5f / r;
        q->qz = 0.5f * r;
        q->qw = s * (e[3] - e[1]);
        q->qx = s * (e[2] + e[6]);
        q->qy = s * (e[5] + e[7]);
    } else {
        const float r = zo_eng3d_sqrt(1.0f + (e[0] - (e[4] + e[8]))), s = 0.5f / r;
        q->qx = 0.5f * r;
        q->qw = s * (e[7] - e[5]);
        q->qy = s * (e[3] + e[1]);
        q->qz = s * (e[6] + e[2]);
    }
}

// qx (x) qy (x) qz of the half-angle quaternions; the halving is an unsigned shift
// before the mask, so -2 halves to 8191.
void zo_eng3d_angletoquatern(zo_teng3dquatern *q, int32_t x, int32_t y, int32_t z)
{
    if (!q)
        return;
    const uint32_t hx = ((uint32_t)x >> 1) & 8191, hy = ((uint32_t)y >> 1) & 8191,
                   hz = ((uint32_t)z >> 1) & 8191;
    const float sx = zo_eng3d_fsin[hx], cx = zo_eng3d_fcos[hx];
    const float sy = zo_eng3d_fsin[hy], cy = zo_eng3d_fcos[hy];
    const float sz = zo_eng3d_fsin[hz], cz = zo_eng3d_fcos[hz];
    q->qx = sx * (cy * cz) + cx * (sy * sz);
    q->qy = cz * (cx * sy) - sz * (sx * cy);
    q->qz = sz * (cx * cy) + cz * (sx * sy);
    q->qw = cx * (cy * cz) - sx * (sy * sz);
}
