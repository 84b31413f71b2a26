// 3x3 matrices and screen projection: rotations, the three angle orders and back,
// products and inverse, and the projections between world, camera and screen.
#include "engine/3d/core/zo_eng3d.h"
#include "engine/kernel/zo_mem.h"

// Builds and combines rotation matrices, reads angles back out of them and maps points between
// world, view and screen. Cells are stored row by row and a 3x3 matrix multiplies a column, so in
// a product the right-hand factor acts on the point first. Much of the 4x4 half copies the
// rotation block out, runs the 3x3 function and puts the result back, with the translation handled
// beside it. The public functions accept a null matrix. The screen functions read the projection
// and clip fields through ptr_teng3d, which must be set by then.
static const char matrix_source[] = "zo_eng3d";

// Sine by table; the mask lets callers pass negative angles or angles beyond a full turn.
static float s(int32_t a)
{
    return zo_eng3d_fsin[a & 8191];
}

static float c(int32_t a)
{
    return zo_eng3d_fcos[a & 8191];
}

// The caller owns the result and gives it back through zo_eng3d_freematrix. It is not set to the
// identity here.
zo_teng3dmatrix *zo_eng3d_newmatrix()
{
    return (zo_teng3dmatrix *)zo_mem_clearallocdebug((int32_t)sizeof(zo_teng3dmatrix),
                                                     matrix_source, __LINE__);
}

void zo_eng3d_freematrix(zo_teng3dmatrix *matrix)
{
    if (matrix)
        zo_mem_deallocdebug(matrix, matrix_source, __LINE__);
}

zo_teng3dmatrix *zo_eng3d_matrixsetidentity(zo_teng3dmatrix *matrix)
{
    if (!matrix)
        return nullptr;
    // Cells 0, 4 and 8 form the diagonal, the multiples of 4.
    for (int32_t i = 0; i < 9; i++)
        matrix->cell[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    return matrix;
}

float zo_eng3d_matrixgetcell(zo_teng3dmatrix *matrix, int32_t index)
{
    // As an unsigned number a negative index becomes huge, so one comparison rejects both ends. A
    // null matrix or a bad index reads as 0.
    if (!matrix || (uint32_t)index > 8u)
        return 0.0f;
    return matrix->cell[index];
}

zo_teng3dmatrix *zo_eng3d_matrixsetcell(zo_teng3dmatrix *matrix, int32_t index, float value)
{
    // A bad index changes nothing, and the matrix pointer comes back either way.
    if (matrix && (uint32_t)index <= 8u)
        matrix->cell[index] = value;
    return matrix;
}

// out = b x a, formed in a local record so that out may be a or b.
void zo_eng3d_mulmatrix(const zo_teng3dmatrix *a, const zo_teng3dmatrix *b, zo_teng3dmatrix *out)
{
    if (!out || !a || !b)
        return;
    zo_teng3dmatrix r;
    for (int32_t i = 0; i < 3; i++)
        for (int32_t j = 0; j < 3; j++)
            r.cell[3 * i + j] = b->cell[3 * i] * a->cell[j] + b->cell[3 * i + 1] * a->cell[3 + j] +
                                b->cell[3 * i + 2] * a->cell[6 + j];
    *out = r;
}

// Forms matrix x r, so the new rotation acts on a point before the existing matrix does. out may
// be the same record as matrix.
static void rotate(const zo_teng3dmatrix *matrix, zo_teng3dmatrix *out, const zo_teng3dmatrix &r)
{
    if (matrix && out)
        zo_eng3d_mulmatrix(&r, matrix, out);
}

void zo_eng3d_rotatexmatrix(const zo_teng3dmatrix *matrix, zo_teng3dmatrix *out, int32_t angle)
{
    // With angle 2048 the point (0,1,0) goes to (0,0,-1), so these matrices turn points by minus
    // the angle, as zo_eng3d_rotatepoint3d does.
    const float sa = s(angle), ca = c(angle);
    rotate(matrix, out, {{1.0f, 0.0f, 0.0f, 0.0f, ca, sa, 0.0f, -sa, ca}});
}

void zo_eng3d_rotateymatrix(const zo_teng3dmatrix *matrix, zo_teng3dmatrix *out, int32_t angle)
{
    const float sa = s(angle), ca = c(angle);
    rotate(matrix, out, {{ca, 0.0f, -sa, 0.0f, 1.0f, 0.0f, sa, 0.0f, ca}});
}

void zo_eng3d_rotatezmatrix(const zo_teng3dmatrix *matrix, zo_teng3dmatrix *out, int32_t angle)
{
    const float sa = s(angle), ca = c(angle);
    rotate(matrix, out, {{ca, sa, 0.0f, -sa, ca, 0.0f, 0.0f, 0.0f, 1.0f}});
}

// Rx(x) Rz(z) Ry(4096 - y): the camera order, looking along world -z at zero angles.
zo_teng3dmatrix *zo_eng3d_angletomatrixxzy(zo_teng3dmatrix *m, int32_t x, int32_t y, int32_t z)
{
    if (!m)
        return nullptr;
    // At zero angles the cells reduce to the diagonal -1, 1, -1: a point at (0,0,-5) gets depth 5
    // and world x is mirrored. The angle readers below rely on exactly these cell formulas, so a
    // sign changed here must be changed there too.
    const float sx = s(x), cx = c(x), sy = s(y), cy = c(y), sz = s(z), cz = c(z);
    float *e = m->cell;
    e[0] = -cy * cz;
    e[1] = sz;
    e[2] = -sy * cz;
    e[3] = sy * sx + cx * (cy * sz);
    e[4] = cz * cx;
    e[5] = cx * (sy * sz) - cy * sx;
    e[6] = sx * (-cy * sz) + sy * cx;
    e[7] = -cz * sx;
    e[8] = -cy * cx - sx * (sy * sz);
    return m;
}

// Ry(y) Rz(z) Rx(x)
zo_teng3dmatrix *zo_eng3d_angletomatrixyzx(zo_teng3dmatrix *m, int32_t x, int32_t y, int32_t z)
{
    if (!m)
        return nullptr;
    // Cell 3 holds only -sin z, which is why the reader for this order takes z from it first. At
    // zero angles the result is the identity.
    const float sx = s(x), cx = c(x), sy = s(y), cy = c(y), sz = s(z), cz = c(z);
    float *e = m->cell;
    e[0] = cz * cy;
    e[1] = cy * (cx * sz) + sx * sy;
    e[2] = cy * (sx * sz) - cx * sy;
    e[3] = -sz;
    e[4] = cx * cz;
    e[5] = sx * cz;
    e[6] = cz * sy;
    e[7] = sy * (cx * sz) - sx * cy;
    e[8] = sy * (sx * sz) + cx * cy;
    return m;
}

// Ry(y) Rx(x) Rz(z)
zo_teng3dmatrix *zo_eng3d_angletomatrixzxy(zo_teng3dmatrix *m, int32_t x, int32_t y, int32_t z)
{
    if (!m)
        return nullptr;
    const float sx = s(x), cx = c(x), sy = s(y), cy = c(y), sz = s(z), cz = c(z);
    zo_eng3d_zxycells(m->cell, sx, cx, sy, cy, sz, cz);
    return m;
}

// The first angle decides: a quarter turn either way is the gimbal case, where only
// the sum or difference of the two others shows, and one of them is taken as 0.
void zo_eng3d_matrixtoanglexzy(const zo_teng3dmatrix *m, int32_t *x, int32_t *y, int32_t *z)
{
    int32_t ax = 0, ay = 0, az = 0;
    if (m) {
        const float *e = m->cell;
        // Cell 1 is sin z. The sine table rounds to six decimals and holds 1 for 2047 as well as
        // 2048, so both angles reach the gimbal branch.
        az = zo_eng3d_getarcsin(e[1]);
        // With cos z = 0 the quotient is tan(y - x), so ax becomes x - y and ay stays 0. For z =
        // -2048 it is tan(x + y), and ax becomes the sum.
        if (az >= 2048)
            ax = -zo_eng3d_getarctan(-e[6] / e[8]);
        else if (az <= -2048)
            ax = zo_eng3d_getarctan(-e[6] / e[8]);
        else {
            // cos z cancels in both quotients, leaving -tan x and tan y. An arctangent of a
            // quotient stays within a quarter turn either way, so angles beyond that are not
            // recovered as they were given.
            ax = -zo_eng3d_getarctan(e[7] / e[4]);
            ay = zo_eng3d_getarctan(e[2] / e[0]);
        }
    }
    *x = ax;
    *y = ay;
    *z = az;
}

void zo_eng3d_matrixtoangleyzx(const zo_teng3dmatrix *m, int32_t *x, int32_t *y, int32_t *z)
{
    int32_t ax = 0, ay = 0, az = 0;
    if (m) {
        const float *e = m->cell;
        // Cell 3 is -sin z, hence the minus. At 2048 ax takes x - y, while at -2048 ay takes x +
        // y.
        az = -zo_eng3d_getarcsin(e[3]);
        if (az >= 2048)
            ax = -zo_eng3d_getarctan(e[7] / e[8]);
        else if (az <= -2048)
            ay = -zo_eng3d_getarctan(e[7] / e[8]); // c7 / c8 = -tan(x + y) here
        else {
            // Here -e[6] / e[0] is -tan y and -e[5] / e[4] is -tan x, so the leading minus signs
            // restore both angles.
            ay = -zo_eng3d_getarctan(-e[6] / e[0]);
            ax = -zo_eng3d_getarctan(-e[5] / e[4]);
        }
    }
    *x = ax;
    *y = ay;
    *z = az;
}

void zo_eng3d_matrixtoanglezxy(const zo_teng3dmatrix *m, int32_t *x, int32_t *y, int32_t *z)
{
    int32_t ax = 0, ay = 0, az = 0;
    if (m) {
        const float *e = m->cell;
        // In this order x is the middle rotation and cell 5 is its sine. At 2048 ay takes y + z,
        // at -2048 it takes y - z, and az stays 0.
        ax = zo_eng3d_getarcsin(e[5]);
        if (ax >= 2048)
            ay = -zo_eng3d_getarctan(-e[1] / e[0]);
        else if (ax <= -2048)
            ay = zo_eng3d_getarctan(-e[1] / e[0]);
        else {
            ay = -zo_eng3d_getarctan(e[2] / e[8]);
            az = -zo_eng3d_getarctan(e[3] / e[4]);
        }
    }
    *x = ax;
    *y = ay;
    *z = az;
}

zo_teng3dmatrix *zo_eng3d_setmatrixscale(zo_teng3dmatrix *matrix, float sx, float sy, float sz)
{
    if (!matrix)
        return nullptr;
    // Replaces the whole matrix; an earlier rotation in it is lost, not scaled.
    zo_eng3d_matrixsetidentity(matrix);
    matrix->cell[0] = sx;
    matrix->cell[4] = sy;
    matrix->cell[8] = sz;
    return matrix;
}

void zo_eng3d_transform3d(const zo_teng3dmatrix *m, float *ox, float *oy, float *oz, float x,
                          float y, float z)
{
    if (!m)
        return;
    // The outputs are written one after another, which is harmless because x, y and z are copies.
    // A null matrix leaves the outputs as they were.
    const float *e = m->cell;
    *ox = e[0] * x + e[1] * y + e[2] * z;
    *oy = e[3] * x + e[4] * y + e[5] * z;
    *oz = e[6] * x + e[7] * y + e[8] * z;
}

void zo_eng3d_transform2d(const zo_teng3dmatrix *m, float *sx, float *sy, float *depth,
                          float *divisor, float x, float y, float z)
{
    if (!m)
        return;
    float px, py, pz;
    zo_eng3d_transform3d(m, &px, &py, &pz, x, y, z);
    // Depths under 1 divide as if they were 1, while depth returns the true value, so a caller can
    // still tell that the point lies before the near plane. No screen centre is added, so sx and
    // sy are offsets from it.
    const float w = (pz >= 1.0f ? pz : 1.0f) * ptr_teng3d->projection;
    *depth = pz;
    *divisor = w;
    *sx = px / w;
    *sy = py / w;
}

// The offset added is half the clip window's size, not the view centre; points
// before the near plane get none.
void zo_eng3d_convert3dtoscreen2d(const zo_teng3dmatrix *m, float *x, float *y, float *z,
                                  float camerax, float cameray, float cameraz)
{
    if (!m)
        return;
    float px, py, pz;
    // The point is read in full here, before x, y and z are overwritten with the screen position
    // and depth.
    zo_eng3d_transform3d(m, &px, &py, &pz, *x - camerax, *y - cameray, *z - cameraz);
    const zo_teng3d *e = ptr_teng3d;
    const float w = (pz >= 1.0f ? pz : 1.0f) * e->projection;
    float sx = px / w, sy = py / w;
    if (pz >= 1.0f) {
        // A window from 10 to 330 adds 160, not its middle 170.
        sx += (float)(e->clipxmax - e->clipxmin) * 0.5f;
        sy += (float)(e->clipymax - e->clipymin) * 0.5f;
    }
    *x = sx;
    *y = sy;
    *z = pz;
}

// The inverse of the camera projection of xzy angles with no roll: the depth along
// the view direction, plus the screen offsets turned back into world axes.
void zo_eng3d_invertcamera2d(int32_t ax, int32_t ay, int32_t az, float *x, float *y, float *depth,
                             float camerax, float cameray, float cameraz)
{
    const zo_teng3d *e = ptr_teng3d;
    // The true middle of the clip window, 170 for a window from 10 to 330.
    const float cx0 = ((float)e->clipxmin + (float)e->clipxmax) * 0.5f;
    const float cy0 = ((float)e->clipymin + (float)e->clipymax) * 0.5f;
    const float d = *depth;
    // Undoes the perspective divide by multiplying with depth and projection. The minus answers
    // the mirrored x of the camera matrix. With zero angles, the camera at 0, depth 100 and
    // projection 0.01, a point 30 right of the middle comes back as (-30, 0, -100).
    const float u = -(*x - cx0) * d * e->projection;
    const float v = (*y - cy0) * d * e->projection;
    float ux, uy, uz, vx, vy, vz;
    // The two screen offsets are turned separately and added to the point at distance d along the
    // view direction. The inputs are already in locals, so the writes below cannot disturb them.
    zo_eng3d_rotatepoint3d(u, 0.0f, 0.0f, ax, ay, az, &ux, &uy, &uz);
    zo_eng3d_rotatepoint3d(0.0f, v, 0.0f, ax, ay, az, &vx, &vy, &vz);
    *x = camerax + d * (s(ay) * c(ax)) + ux + vx;
    *y = cameray + d * -s(ax) + uy + vy;
    *depth = cameraz + d * (-c(ay) * c(ax)) + uz + vz;
}

// Afterwards |a - b| <= 4096, so a blend between them takes the shorter arc.
void zo_eng3d_prepinterpolang(int32_t *a, int32_t *b)
{
    // Both angles are first brought into 0..8191. For 100 and 8000 the gap is -7900, so the first
    // becomes 8292 and the blend covers 292 units. One result may thus exceed 8191, and a blended
    // angle needs the mask that the table lookups apply.
    int32_t ia = *a & 8191, ib = *b & 8191;
    const int32_t diff = ia - ib;
    if (diff >= 0 && diff > 4096)
        ib += 8192;
    if (diff < 0 && -diff > 4096)
        ia += 8192;
    *a = ia;
    *b = ib;
}

// Determinant terms are split by sign, so a determinant that vanishes against the
// size of its terms counts as singular; a singular matrix becomes the identity.
static int32_t invert3(const float *m, float *out)
{
    const float t[6] = {m[0] * m[4] * m[8],  m[1] * m[5] * m[6],  m[2] * m[3] * m[7],
                        -m[2] * m[4] * m[6], -m[1] * m[3] * m[8], -m[0] * m[5] * m[7]};
    // p gathers the positive terms and n the negative ones, so p - n is the sum of their
    // magnitudes.
    float p = 0.0f, n = 0.0f;
    for (float v : t) {
        if (v >= 0.0f)
            p += v;
        else
            n += v;
    }
    const float det = p + n;
    // Testing det first matters: when every term is 0 the division would be 0 / 0.
    if (det == 0.0f || det / (p - n) == 0.0f)
        return 0;
    // Cofactors over the determinant, with rows and columns swapped. m is read again after out has
    // been partly written, so the two must not overlap. On failure out is left untouched.
    const float r = 1.0f / det;
    out[0] = r * (m[4] * m[8] - m[5] * m[7]);
    out[1] = -r * (m[1] * m[8] - m[2] * m[7]);
    out[2] = r * (m[1] * m[5] - m[2] * m[4]);
    out[3] = -r * (m[3] * m[8] - m[5] * m[6]);
    out[4] = r * (m[0] * m[8] - m[2] * m[6]);
    out[5] = -r * (m[0] * m[5] - m[2] * m[3]);
    out[6] = r * (m[3] * m[7] - m[4] * m[6]);
    out[7] = -r * (m[0] * m[7] - m[1] * m[6]);
    out[8] = r * (m[0] * m[4] - m[1] * m[3]);
    return 1;
}

void zo_eng3d_invertmatrix(zo_teng3dmatrix *matrix)
{
    if (!matrix)
        return;
    // The copy keeps the source intact while invert3 writes into the caller's matrix.
    const zo_teng3dmatrix m = *matrix;
    if (!invert3(m.cell, matrix->cell))
        zo_eng3d_matrixsetidentity(matrix);
}

// 4x4 matrices: a rotation block (cells 0-2, 4-6, 8-10) working as the 3x3 matrix,
// and the translation in cells 12-14.

static void block(const zo_teng3dmatrix4 *m, zo_teng3dmatrix *out)
{
    // Rows are 4 cells apart in the 4x4 matrix and 3 apart in the block: row 1 starts at cell 4
    // there and at cell 3 here.
    for (int32_t r = 0; r < 3; r++)
        for (int32_t c = 0; c < 3; c++)
            out->cell[3 * r + c] = m->cell[4 * r + c];
}

// Writes nine cells only; the translation and cells 3, 7, 11 and 15 stay as they were.
static void setblock(zo_teng3dmatrix4 *m, const zo_teng3dmatrix *b)
{
    for (int32_t r = 0; r < 3; r++)
        for (int32_t c = 0; c < 3; c++)
            m->cell[4 * r + c] = b->cell[3 * r + c];
}

// The block, zeros in cells 3, 7, 11 and the translation, 1 in cell 15.
static void fromblock(zo_teng3dmatrix4 *m, const zo_teng3dmatrix *b)
{
    // Clearing comes first, because setblock leaves the other seven cells alone.
    for (float &v : m->cell)
        v = 0.0f;
    setblock(m, b);
    m->cell[15] = 1.0f;
}

// Accepts null; otherwise the memory must come from the zo_mem allocator.
void zo_eng3d_freematrix4(zo_teng3dmatrix4 *matrix)
{
    if (matrix)
        zo_mem_deallocdebug(matrix, matrix_source, __LINE__);
}

void zo_eng3d_matrix4setidentity(zo_teng3dmatrix4 *matrix)
{
    if (!matrix)
        return;
    // The diagonal of a 4x4 matrix lies at the multiples of 5: cells 0, 5, 10 and 15.
    for (int32_t i = 0; i < 16; i++)
        matrix->cell[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// out = b x a, formed in a local record so that out may be a or b.
void zo_eng3d_mulmatrix4(const zo_teng3dmatrix4 *a, const zo_teng3dmatrix4 *b,
                         zo_teng3dmatrix4 *out)
{
    if (!out || !a || !b)
        return;
    zo_teng3dmatrix4 r;
    // The full product covers the bottom row as well, so the translation of b is carried through
    // the block of a and the translation of a is added to it.
    for (int32_t i = 0; i < 4; i++)
        for (int32_t j = 0; j < 4; j++)
            r.cell[4 * i + j] = b->cell[4 * i] * a->cell[j] + b->cell[4 * i + 1] * a->cell[4 + j] +
                                b->cell[4 * i + 2] * a->cell[8 + j] +
                                b->cell[4 * i + 3] * a->cell[12 + j];
    *out = r;
}

static void rotate4(const zo_teng3dmatrix4 *matrix, zo_teng3dmatrix4 *out, const zo_teng3dmatrix &r)
{
    if (!matrix || !out)
        return;
    // The rotation is widened to 4x4 with no translation. As the right-hand factor it also turns
    // the translation already in matrix, not just its block.
    zo_teng3dmatrix4 r4;
    fromblock(&r4, &r);
    zo_eng3d_mulmatrix4(&r4, matrix, out);
}

void zo_eng3d_rotatexmatrix4(const zo_teng3dmatrix4 *matrix, zo_teng3dmatrix4 *out, int32_t angle)
{
    const float sa = s(angle), ca = c(angle);
    rotate4(matrix, out, {{1.0f, 0.0f, 0.0f, 0.0f, ca, sa, 0.0f, -sa, ca}});
}

void zo_eng3d_rotateymatrix4(const zo_teng3dmatrix4 *matrix, zo_teng3dmatrix4 *out, int32_t angle)
{
    const float sa = s(angle), ca = c(angle);
    rotate4(matrix, out, {{ca, 0.0f, -sa, 0.0f, 1.0f, 0.0f, sa, 0.0f, ca}});
}

void zo_eng3d_rotatezmatrix4(const zo_teng3dmatrix4 *matrix, zo_teng3dmatrix4 *out, int32_t angle)
{
    const float sa = s(angle), ca = c(angle);
    rotate4(matrix, out, {{ca, sa, 0.0f, -sa, ca, 0.0f, 0.0f, 0.0f, 1.0f}});
}

void zo_eng3d_translatematrix4(const zo_teng3dmatrix4 *matrix, zo_teng3dmatrix4 *out, float tx,
                               float ty, float tz)
{
    if (!matrix || !out)
        return;
    zo_teng3dmatrix4 t;
    // The identity is needed so that the product keeps the block. When cell 15 of matrix is 1, its
    // translation simply grows by tx, ty and tz: 5 with tx = 2 becomes 7.
    zo_eng3d_matrix4setidentity(&t);
    t.cell[12] = tx, t.cell[13] = ty, t.cell[14] = tz;
    zo_eng3d_mulmatrix4(&t, matrix, out);
}

// Shared body of the three angle orders: order fills a 3x3 matrix, which then becomes the block of
// a matrix without translation. Whatever m held before is replaced.
static void angletomatrix4(zo_teng3dmatrix4 *m, int32_t x, int32_t y, int32_t z,
                           zo_teng3dmatrix *(*order)(zo_teng3dmatrix *, int32_t, int32_t, int32_t))
{
    if (!m)
        return;
    zo_teng3dmatrix b;
    order(&b, x, y, z);
    fromblock(m, &b);
}

void zo_eng3d_angletomatrix4xzy(zo_teng3dmatrix4 *m, int32_t x, int32_t y, int32_t z)
{
    angletomatrix4(m, x, y, z, zo_eng3d_angletomatrixxzy);
}

void zo_eng3d_angletomatrix4yzx(zo_teng3dmatrix4 *m, int32_t x, int32_t y, int32_t z)
{
    angletomatrix4(m, x, y, z, zo_eng3d_angletomatrixyzx);
}

void zo_eng3d_angletomatrix4zxy(zo_teng3dmatrix4 *m, int32_t x, int32_t y, int32_t z)
{
    angletomatrix4(m, x, y, z, zo_eng3d_angletomatrixzxy);
}

static void matrix4toangle(const zo_teng3dmatrix4 *m, int32_t *x, int32_t *y, int32_t *z,
                           void (*order)(const zo_teng3dmatrix *, int32_t *, int32_t *, int32_t *))
{
    // b stays unset for a null matrix, so null is passed on instead and the 3x3 reader answers
    // three zero angles.
    zo_teng3dmatrix b;
    if (m)
        block(m, &b);
    order(m ? &b : nullptr, x, y, z);
}

void zo_eng3d_matrix4toanglexzy(const zo_teng3dmatrix4 *m, int32_t *x, int32_t *y, int32_t *z)
{
    matrix4toangle(m, x, y, z, zo_eng3d_matrixtoanglexzy);
}

void zo_eng3d_matrix4toangleyzx(const zo_teng3dmatrix4 *m, int32_t *x, int32_t *y, int32_t *z)
{
    matrix4toangle(m, x, y, z, zo_eng3d_matrixtoangleyzx);
}

void zo_eng3d_matrix4toanglezxy(const zo_teng3dmatrix4 *m, int32_t *x, int32_t *y, int32_t *z)
{
    matrix4toangle(m, x, y, z, zo_eng3d_matrixtoanglezxy);
}

void zo_eng3d_setmatrix4scale(zo_teng3dmatrix4 *m, float sx, float sy, float sz)
{
    if (!m)
        return;
    // Starts from the identity, so an earlier rotation and translation are both dropped.
    zo_eng3d_matrix4setidentity(m);
    m->cell[0] = sx, m->cell[5] = sy, m->cell[10] = sz;
}

void zo_eng3d_transposmatrix4(zo_teng3dmatrix4 *m)
{
    if (!m)
        return;
    // c starts past the diagonal so that each pair is swapped once; a full inner loop would swap
    // it back. A translation in cells 12-14 ends up in cells 3, 7 and 11.
    for (int32_t r = 0; r < 4; r++)
        for (int32_t c = r + 1; c < 4; c++) {
            const float v = m->cell[4 * r + c];
            m->cell[4 * r + c] = m->cell[4 * c + r];
            m->cell[4 * c + r] = v;
        }
}

// The block inverts as a 3x3 matrix; the translation becomes minus the translation
// as a row vector times the inverse block. A singular block becomes the identity
// and keeps the translation.
void zo_eng3d_invertmatrix4(zo_teng3dmatrix4 *m)
{
    if (!m)
        return;
    zo_teng3dmatrix b, inv;
    block(m, &b);
    if (!invert3(b.cell, inv.cell)) {
        zo_eng3d_matrixsetidentity(&b);
        setblock(m, &b);
        // The last column is reset too, so the result is a plain translation whatever these cells
        // held.
        m->cell[3] = m->cell[7] = m->cell[11] = 0.0f;
        m->cell[15] = 1.0f;
        return;
    }
    // Saved first because the loop overwrites cell 12 before cells 13 and 14 are worked out from
    // it. A block that scales by 2 with translation 6 gives a block of 0.5 and translation -3.
    const float t0 = m->cell[12], t1 = m->cell[13], t2 = m->cell[14];
    setblock(m, &inv);
    for (int32_t j = 0; j < 3; j++)
        m->cell[12 + j] = -(t0 * inv.cell[j] + t1 * inv.cell[3 + j] + t2 * inv.cell[6 + j]);
}

// The quaternion record carries a position in x, y and z beside its rotation, and that becomes the
// translation. Cells 3, 7 and 11 are not written and keep their earlier values.
void zo_eng3d_quaterntomatrix4(const zo_teng3dquatern *q, zo_teng3dmatrix4 *m)
{
    if (!q || !m)
        return;
    zo_teng3dmatrix b;
    zo_eng3d_quaterntomatrix(q, &b);
    setblock(m, &b);
    m->cell[12] = q->x, m->cell[13] = q->y, m->cell[14] = q->z;
    m->cell[15] = 1.0f;
}

void zo_eng3d_matrix4toquatern(const zo_teng3dmatrix4 *m, zo_teng3dquatern *q)
{
    if (!m || !q)
        return;
    zo_teng3dmatrix b;
    block(m, &b);
    zo_eng3d_matrixtoquatern(&b, q);
    // Written after the conversion, so the translation is what finally stands in x, y and z.
    q->x = m->cell[12], q->y = m->cell[13], q->z = m->cell[14];
}

void zo_eng3d_matrix4tomatrix(const zo_teng3dmatrix4 *m4, float *tx, float *ty, float *tz,
                              zo_teng3dmatrix *m)
{
    // If either matrix is null, tx, ty and tz are not written either.
    if (!m4 || !m)
        return;
    block(m4, m);
    *tx = m4->cell[12], *ty = m4->cell[13], *tz = m4->cell[14];
}

void zo_eng3d_matrixtomatrix4(const zo_teng3dmatrix *m, zo_teng3dmatrix4 *m4, float tx, float ty,
                              float tz)
{
    if (!m || !m4)
        return;
    // fromblock clears the translation, so it must run before cells 12-14 are set.
    fromblock(m4, m);
    m4->cell[12] = tx, m4->cell[13] = ty, m4->cell[14] = tz;
}

void zo_eng3d_matrix4transform3d(const zo_teng3dmatrix4 *m, float x, float y, float z, float *ox,
                                 float *oy, float *oz)
{
    if (!m)
        return;
    // The block multiplies the point as a column and the translation is added last. Cells 3, 7, 11
    // and 15 are ignored, so there is no perspective divide.
    const float *e = m->cell;
    *ox = e[0] * x + e[1] * y + e[2] * z + e[12];
    *oy = e[4] * x + e[5] * y + e[6] * z + e[13];
    *oz = e[8] * x + e[9] * y + e[10] * z + e[14];
}
