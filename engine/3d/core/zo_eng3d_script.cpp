// Script registration of the 3D engine core: every operation under its own name, and
// the functions that scripts alone have (welding option, render unit conversions,
// degree and frame-rate conversions, the collision record's accessors).
#include <utility>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vubwrap.h"

// Binds the 3D engine's operations to script names through one macro list, ZO_ENG3D_SCRIPT, which
// is expanded twice: first into a wrapper per row, then into the table that zo_eng3d_ginstall
// hands to the script machine. Rows whose arguments already suit a script point straight at the
// engine function; the others go through the static functions here, which reorder arguments or do
// a small computation themselves. The shared state is the engine record behind ptr_teng3d and the
// collision record behind ptr_teng3dcol3dinfo. Both pointers are used without a null test, so they
// must be set before a script calls a function that reads them.
static const char eng3d_scriptsource[] = "zo_eng3d";

// Reads the option back into the engine, so the option and the stored size agree.
static float eng3d_getweldingsize()
{
    // The option is an integer in 256ths of a unit. The cast to float comes before the division,
    // so the fraction survives: 64 gives 0.25, where an integer division would give 0.
    const int32_t value = zo_field_getnamedkeyint(zo_sys_getfield(), "importer_weldingsize", -1);
    // This getter has a side effect, since it overwrites the engine's size on each call. The
    // result is then read from the engine record and not from the local value, so the script sees
    // whatever the setter stored.
    zo_eng3d_setweldingsize((float)value / 256.0f);
    return ptr_teng3d->weldingsize;
}

// Render units count 256 across the full screen width, whatever the resolution. On a screen 640
// wide, u = 128 gives 128 * 640 / 256 = 320. The result is not clamped, so a position off the
// screen stays off it.
static float eng3d_convertrendertoscreenx(float u)
{
    return u * (float)zo_screen_getsizex() / 256.0f;
}

// Uses the height with the same 256 units, so one render unit covers a different number of pixels
// in x and y unless the screen is square. With a height of 480, u = 64 gives 120.
static float eng3d_convertrendertoscreeny(float u)
{
    return u * (float)zo_screen_getsizey() / 256.0f;
}

// Hands out the projection factor itself, the one that eng3d_convert2d and
// eng3d_matrix4transform2d multiply by the depth, and not the integer that the getfov row returns.
static float eng3d_getgenericfov()
{
    return ptr_teng3d->projection;
}

// Works in plain radians and degrees, with 6.2831855 as one full turn: 90 gives about 1.5708. The
// integer angles taken by the sine and cosine functions have conversions of their own in the
// table.
static float eng3d_degtorad(float degrees)
{
    return 6.2831855f * degrees / 360.0f;
}

static float eng3d_radtodeg(float radians)
{
    return 360.0f * radians / 6.2831855f;
}

// An animation speed counts frames per millisecond in 16.16 fixed point; both
// conversions work on the 32-bit product, which wraps as on the console.
static int32_t eng3d_convertanimationtofps(int32_t speed)
{
    // The product is formed unsigned, so that wrapping is defined, and turned back to signed
    // before the shift, so that a negative speed stays negative. The shift drops the fraction: a
    // speed of 1966 gives 1966000 >> 16 = 29. The product leaves the signed range from a speed of
    // 2147484 upwards.
    return (int32_t)((uint32_t)speed * 1000u) >> 16;
}

static int32_t eng3d_convertfpstoanimation(int32_t fps)
{
    // The cast applies to the product before the division, which makes the division signed and
    // truncating towards zero. 30 frames per second gives 1966080 / 1000 = 1966, and converting
    // that back yields 29, so a round trip may lose one. From 32768 upwards the product no longer
    // fits the signed range and the result changes sign.
    return (int32_t)((uint32_t)fps * 65536u) / 1000;
}

// The collision record, read and written by scripts.
static int32_t eng3d_getcol3dtype()
{
    return ptr_teng3dcol3dinfo->type;
}
// The setters store the script's value as it comes, with no range test, in the same record that
// the getters read. A value written here stays visible to later readers until something writes the
// field again.
static void eng3d_setcol3dtype(int32_t v)
{
    ptr_teng3dcol3dinfo->type = v;
}
static int32_t eng3d_getcol3dactor()
{
    return ptr_teng3dcol3dinfo->actor;
}
static void eng3d_setcol3dactor(int32_t v)
{
    ptr_teng3dcol3dinfo->actor = v;
}
static int32_t eng3d_getcol3deventbox()
{
    return ptr_teng3dcol3dinfo->eventbox;
}
static void eng3d_setcol3deventbox(int32_t v)
{
    ptr_teng3dcol3dinfo->eventbox = v;
}
static int32_t eng3d_getcol3dsector()
{
    return ptr_teng3dcol3dinfo->sector;
}
static void eng3d_setcol3dsector(int32_t v)
{
    ptr_teng3dcol3dinfo->sector = v;
}
static int32_t eng3d_getcol3dobj3d()
{
    return ptr_teng3dcol3dinfo->obj3d;
}
static void eng3d_setcol3dobj3d(int32_t v)
{
    ptr_teng3dcol3dinfo->obj3d = v;
}
static int32_t eng3d_getcol3dface()
{
    return ptr_teng3dcol3dinfo->face;
}
static void eng3d_setcol3dface(int32_t v)
{
    ptr_teng3dcol3dinfo->face = v;
}
// Returns three values through pointers, which the table row describes as GGG. The pointers are
// written without a null test, so each must name a valid float.
static void eng3d_getcol3dpos(float *x, float *y, float *z)
{
    *x = ptr_teng3dcol3dinfo->posx;
    *y = ptr_teng3dcol3dinfo->posy;
    *z = ptr_teng3dcol3dinfo->posz;
}
static void eng3d_setcol3dpos(float x, float y, float z)
{
    ptr_teng3dcol3dinfo->posx = x;
    ptr_teng3dcol3dinfo->posy = y;
    ptr_teng3dcol3dinfo->posz = z;
}
static void eng3d_getcol3dnorm(float *x, float *y, float *z)
{
    *x = ptr_teng3dcol3dinfo->normx;
    *y = ptr_teng3dcol3dinfo->normy;
    *z = ptr_teng3dcol3dinfo->normz;
}
// The normal is stored as given and is not normalized here. Code that needs a unit vector, such as
// eng3d_getrebound, relies on the script having supplied one.
static void eng3d_setcol3dnorm(float x, float y, float z)
{
    ptr_teng3dcol3dinfo->normx = x;
    ptr_teng3dcol3dinfo->normy = y;
    ptr_teng3dcol3dinfo->normz = z;
}

// Script forms of the 3x3 matrices: results the script does not see, argument orders
// of their own, and the operations that scripts alone have.
static void eng3d_matrixsetidentity(zo_teng3dmatrix *m)
{
    zo_eng3d_matrixsetidentity(m);
}

static void eng3d_matrixsetcell(zo_teng3dmatrix *m, int32_t index, float value)
{
    zo_eng3d_matrixsetcell(m, index, value);
}

static void eng3d_transposmatrix(zo_teng3dmatrix *m)
{
    // Transposes in place by swapping the three pairs mirrored across the diagonal; cells 0, 4 and
    // 8 stay put. Doing it twice restores the matrix. For a pure rotation the result is also the
    // inverse, but not once a scale is in the matrix.
    float *e = m->cell;
    std::swap(e[1], e[3]);
    std::swap(e[2], e[6]);
    std::swap(e[5], e[7]);
}

// Copies the whole structure by value, so later changes to one matrix do not reach the other. The
// destination must already exist; nothing is allocated here.
static void eng3d_matrixcopy(const zo_teng3dmatrix *source, zo_teng3dmatrix *destination)
{
    *destination = *source;
}

static void eng3d_angletomatrixxzy(zo_teng3dmatrix *m, int32_t x, int32_t y, int32_t z)
{
    zo_eng3d_angletomatrixxzy(m, x, y, z);
}

static void eng3d_angletomatrixyzx(zo_teng3dmatrix *m, int32_t x, int32_t y, int32_t z)
{
    zo_eng3d_angletomatrixyzx(m, x, y, z);
}

static void eng3d_angletomatrixzxy(zo_teng3dmatrix *m, int32_t x, int32_t y, int32_t z)
{
    zo_eng3d_angletomatrixzxy(m, x, y, z);
}

static void eng3d_setmatrixscale(zo_teng3dmatrix *m, float sx, float sy, float sz)
{
    zo_eng3d_setmatrixscale(m, sx, sy, sz);
}

static void eng3d_transform3d(const zo_teng3dmatrix *m, float x, float y, float z, float *ox,
                              float *oy, float *oz)
{
    // The script gives the point before the results, while the engine wants the results right
    // after the matrix. The compiler catches a value swapped with a pointer, but not two values or
    // two pointers swapped with each other, so keep x, y, z in order within each group.
    zo_eng3d_transform3d(m, ox, oy, oz, x, y, z);
}

static void eng3d_transform2d(const zo_teng3dmatrix *m, float x, float y, float z, float *sx,
                              float *sy, float *depth, float *divisor)
{
    zo_eng3d_transform2d(m, sx, sy, depth, divisor, x, y, z);
}

static void eng3d_convert3dtoscreen2d(float camx, float camy, float camz, const zo_teng3dmatrix *m,
                                      float *x, float *y, float *z)
{
    // The camera position leads in the script form and closes the engine call. x, y and z are
    // passed on as pointers, so the engine reads and replaces the script's own variables.
    zo_eng3d_convert3dtoscreen2d(m, x, y, z, camx, camy, camz);
}

static void eng3d_convert2d(float *x, float *y, float *depth)
{
    // The depth is held to at least 1 before the division, so a point at or behind the camera
    // neither divides by zero nor flips sign. With a projection of 2, x = 40 at depth 10 becomes
    // 40 / 20 = 2. The depth variable itself is read and left unchanged.
    const float w = (*depth >= 1.0f ? *depth : 1.0f) * ptr_teng3d->projection;
    const float r = 1.0f / w;
    *x = *x * r;
    *y = *y * r;
}

// The depth is not clamped here.
static void eng3d_invertconvert2d(float *x, float *y, float *depth)
{
    // Undoes eng3d_convert2d for depths of at least 1: with a projection of 2 and depth 10, x = 2
    // returns to 40. Below 1 the two differ, because the other function divided by the clamped
    // depth; at depth 0.5, 40 becomes 20 and then stays 20.
    const float w = *depth * ptr_teng3d->projection;
    *x = *x * w;
    *y = *y * w;
}

static void eng3d_invertcamera2d(float camx, float camy, float camz, int32_t ax, int32_t ay,
                                 int32_t az, float *x, float *y, float *depth)
{
    // The engine takes the angles first and the camera last, the reverse of the script order. The
    // three results sit between the two groups.
    zo_eng3d_invertcamera2d(ax, ay, az, x, y, depth, camx, camy, camz);
}

// A camera distance d behind the target along the view of angles x, y; z is not used.
static void eng3d_fitpos(float tx, float ty, float tz, int32_t ax, int32_t ay, int32_t az, float d,
                         float *ox, float *oy, float *oz)
{
    (void)az;
    // The position is the target minus d times the direction that eng3d_getangletovector gives for
    // the same angles, so the signs in the two functions must change together. With both angles 0
    // the direction is (0, 0, -1) and the camera lands at (tx, ty, tz + d). A negative d puts it
    // in front of the target.
    const float sx = zo_eng3d_getfsin(ax), cx = zo_eng3d_getfcos(ax);
    const float sy = zo_eng3d_getfsin(ay), cy = zo_eng3d_getfcos(ay);
    *ox = tx - d * sy * cx;
    *oy = ty + d * sx;
    *oz = tz + d * cy * cx;
}

// Vector geometry: the script argument orders, and the script-only operations.
static void eng3d_getangdelta(float x1, float y1, float z1, float x2, float y2, float z2,
                              int32_t *xangle, int32_t *yangle)
{
    // The differences run from the first point to the second, so swapping the points gives the
    // opposite direction.
    const float dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    // The x angle is measured against the length in the x-z plane, which makes it independent of
    // the heading. The y angle comes from dx and dz alone and gets its offset after the call,
    // without being reduced to a range here. When the points coincide, both calls receive zeros.
    const float h = zo_eng3d_sqrt(dx * dx + dz * dz);
    *xangle = -zo_eng3d_getargument(h, dy);
    *yangle = zo_eng3d_getargument(dx, dz) + 2048;
}

static void eng3d_getangletovector(int32_t ax, int32_t ay, float *x, float *y, float *z)
{
    // Builds a direction of length 1, since the squares of the three products add up to 1. With
    // both angles 0 it points along negative z. eng3d_fitpos depends on this same convention.
    const float sx = zo_eng3d_getfsin(ax), cx = zo_eng3d_getfcos(ax);
    const float sy = zo_eng3d_getfsin(ay), cy = zo_eng3d_getfcos(ay);
    *x = sy * cx;
    *y = -sx;
    *z = -cy * cx;
}

// The mirror image of the velocity in the plane of a unit normal.
static void eng3d_getrebound(float *vx, float *vy, float *vz, float nx, float ny, float nz)
{
    // k is computed before any component is overwritten, as the dot product needs the complete old
    // velocity. For (3, -4, 0) and the normal (0, 1, 0), the dot product is -4 and k is -8, giving
    // (3, 4, 0). A normal of length 2 would turn -4 into 28 instead of 4. The direction of travel
    // is not tested, so a velocity already leaving the plane is mirrored back towards it.
    const float k = 2.0f * (*vx * nx + *vy * ny + *vz * nz);
    *vx = *vx - k * nx;
    *vy = *vy - k * ny;
    *vz = *vz - k * nz;
}

static void eng3d_projectpointtocamera3d(float camx, float camy, float camz,
                                         const zo_teng3dmatrix *m, float *x, float *y, float *z)
{
    // Moves the matrix to the front for the engine. The point goes in and comes back through the
    // same three pointers, so a script that needs the original must copy it first.
    zo_eng3d_projectpointtocamera3d(m, camx, camy, camz, x, y, z);
}

static void eng3d_projectpointtocamera2d(float camx, float camy, float camz,
                                         const zo_teng3dmatrix *m, float *x, float *y, float *z)
{
    zo_eng3d_projectpointtocamera2d(m, camx, camy, camz, x, y, z);
}

static float eng3d_projectpointtosegment(float *px, float *py, float *pz, float ax, float ay,
                                         float az, float bx, float by, float bz)
{
    // The script names the point first, the engine last. The point is passed by pointer and can be
    // replaced by its projection, while the ends of the segment go by value and stay as they were;
    // the engine's float result is passed through.
    return zo_eng3d_projectpointtosegment(ax, ay, az, bx, by, bz, px, py, pz);
}

static void eng3d_projectpointtoplane(float *px, float *py, float *pz, float qx, float qy, float qz,
                                      float nx, float ny, float nz)
{
    // The script order is the point to project, a point of the plane, then the normal. The engine
    // wants the plane first and the projected point at the end.
    zo_eng3d_projectpointtoplane(qx, qy, qz, nx, ny, nz, px, py, pz);
}

static void eng3d_projectlinetoline(float ax1, float ay1, float az1, float *bx1, float *by1,
                                    float *bz1, float ax2, float ay2, float az2, float *bx2,
                                    float *by2, float *bz2)
{
    // Each line arrives as a first point by value and a second point by pointer. The engine call
    // groups the two first points ahead of the two second points, so the middle groups change
    // places. The second points serve as input and as results, and the script's variables are
    // overwritten.
    zo_eng3d_projectlinetoline(ax1, ay1, az1, ax2, ay2, az2, bx1, by1, bz1, bx2, by2, bz2);
}

static void eng3d_projectsegmenttosegment(float ax1, float ay1, float az1, float *bx1, float *by1,
                                          float *bz1, float ax2, float ay2, float az2, float *bx2,
                                          float *by2, float *bz2)
{
    zo_eng3d_projectsegmenttosegment(ax1, ay1, az1, ax2, ay2, az2, bx1, by1, bz1, bx2, by2, bz2);
}

static float eng3d_projectlinetoplane(float ax, float ay, float az, float *bx, float *by, float *bz,
                                      float qx, float qy, float qz, float nx, float ny, float nz)
{
    // The second point of the line goes by pointer and receives the result, while the first point,
    // the plane point and the normal are read by value. The returned float comes from the engine
    // untouched.
    return zo_eng3d_projectlinetoplane(ax, ay, az, qx, qy, qz, nx, ny, nz, bx, by, bz);
}

static int32_t eng3d_projectlinetoface(float ax, float ay, float az, float bx, float by, float bz,
                                       float *ox, float *oy, float *oz, const zo_tobj3d *obj,
                                       int32_t unused)
{
    // Here the results have pointers of their own, so both ends of the line stay intact. The
    // integer after the object is passed on in its place; dropping it would break both this call
    // and the table row, which ends in "oi".
    return zo_eng3d_projectlinetoface(ox, oy, oz, obj, unused, ax, ay, az, bx, by, bz);
}

// Visibility: camera position first, then the matrix.
static void eng3d_getspherevisibilitymin(float camx, float camy, float camz,
                                         const zo_teng3dmatrix *m, float *x, float *y, float *z,
                                         float *r)
{
    // Centre and radius all go by pointer, so this form can alter the four values of the script.
    // eng3d_checkspherevisibility takes them by value and leaves them alone.
    zo_eng3d_getspherevisibilitymin(m, camx, camy, camz, x, y, z, r);
}

static void eng3d_getspherevisibilitymax(float camx, float camy, float camz,
                                         const zo_teng3dmatrix *m, float *x, float *y, float *z,
                                         float *r)
{
    zo_eng3d_getspherevisibilitymax(m, camx, camy, camz, x, y, z, r);
}

static int32_t eng3d_checkspherevisibility(float camx, float camy, float camz,
                                           const zo_teng3dmatrix *m, float x, float y, float z,
                                           float r)
{
    return zo_eng3d_checkspherevisibility(m, camx, camy, camz, x, y, z, r);
}

static void eng3d_getboxvisibilitymax(float camx, float camy, float camz, const zo_teng3dmatrix *m,
                                      float x, float y, float z, float hx, float hy, float hz,
                                      float *xmin, float *xmax, float *ymin, float *ymax,
                                      float *zmin, float *zmax)
{
    // The results go in pairs per axis, minimum before maximum. As the six pointers share one
    // type, a changed order would still compile and would silently swap the script's bounds.
    zo_eng3d_getboxvisibilitymax(m, camx, camy, camz, x, y, z, hx, hy, hz, xmin, xmax, ymin, ymax,
                                 zmin, zmax);
}

static void eng3d_getboxvisibilitymin(float camx, float camy, float camz, const zo_teng3dmatrix *m,
                                      float x, float y, float z, float hx, float hy, float hz,
                                      float *xmin, float *xmax, float *ymin, float *ymax,
                                      float *zmin, float *zmax)
{
    zo_eng3d_getboxvisibilitymin(m, camx, camy, camz, x, y, z, hx, hy, hz, xmin, xmax, ymin, ymax,
                                 zmin, zmax);
}

static int32_t eng3d_checkboxvisibility(float camx, float camy, float camz,
                                        const zo_teng3dmatrix *m, float x, float y, float z,
                                        float hx, float hy, float hz)
{
    // The half of the arguments after the matrix is a position followed by the three h values,
    // both by value, so the test changes nothing in the script.
    return zo_eng3d_checkboxvisibility(m, camx, camy, camz, x, y, z, hx, hy, hz);
}

// Returns 0 when the spheres are apart, 2 when the first lies wholly inside the second, 3 when the
// second lies wholly inside the first, and 1 otherwise. For radii that are not negative these
// cases exclude each other.
static int32_t eng3d_checkspheretosphereintersection(float x1, float y1, float z1, float r1,
                                                     float x2, float y2, float z2, float r2)
{
    const float d = zo_eng3d_getdistpoint(x1, y1, z1, x2, y2, z2);
    // The comparison is strict, so spheres that just touch count as meeting: distance 5 with radii
    // 2 and 3 gives 1.
    if (d > r1 + r2)
        return 0;
    // Inside means that the farthest point of the small sphere still falls short of the large
    // one's surface. With distance 1 and radii 1 and 5, 5 > 2 gives 2. Equal spheres at the same
    // centre fail both strict tests and give 1.
    if (r2 > d + r1)
        return 2;
    if (r1 > d + r2)
        return 3;
    return 1;
}

// 4x4 matrices: the operations that scripts alone have.
static zo_teng3dmatrix4 *eng3d_newmatrix4()
{
    // The caller owns the block and gives it back through the freematrix4 row. No identity is
    // written here, so a script must fill the matrix or call matrix4setidentity before using it as
    // a transform. The allocator's result is returned without a test.
    return (zo_teng3dmatrix4 *)zo_mem_clearallocdebug((int32_t)sizeof(zo_teng3dmatrix4),
                                                      eng3d_scriptsource, __LINE__);
}

static float eng3d_matrix4getcell(const zo_teng3dmatrix4 *m, int32_t index)
{
    // The unsigned cast folds both bounds into one comparison, because a negative index becomes a
    // very large number: -1 turns into 4294967295 and fails. An index outside 0 to 15 reads as 0,
    // which a script cannot tell from a cell holding 0.
    return (uint32_t)index <= 15u ? m->cell[index] : 0.0f;
}

static void eng3d_matrix4setcell(zo_teng3dmatrix4 *m, int32_t index, float value)
{
    // Uses the same bounds test as the getter. An index out of range leaves the matrix unchanged
    // and reports nothing.
    if ((uint32_t)index <= 15u)
        m->cell[index] = value;
}

static void eng3d_matrix4copy(const zo_teng3dmatrix4 *source, zo_teng3dmatrix4 *destination)
{
    *destination = *source;
}

static void eng3d_setmatrix4pos(zo_teng3dmatrix4 *m, float x, float y, float z)
{
    // The translation lives in cells 12 to 14, which eng3d_getmatrix4pos reads back. The other
    // cells, including 15, keep their values, so a rotation already in the matrix survives.
    m->cell[12] = x, m->cell[13] = y, m->cell[14] = z;
}

static void eng3d_getmatrix4pos(const zo_teng3dmatrix4 *m, float *x, float *y, float *z)
{
    *x = m->cell[12], *y = m->cell[13], *z = m->cell[14];
}

// x' / w, y' / w, z', w with w = max(z', 1) x k; no view centre.
static void eng3d_matrix4transform2d(const zo_teng3dmatrix4 *m, float x, float y, float z,
                                     float *sx, float *sy, float *depth, float *divisor)
{
    float px, py, pz;
    // The transformed point goes to locals first, since x and y must still be divided before they
    // reach the script.
    zo_eng3d_matrix4transform3d(m, x, y, z, &px, &py, &pz);
    // With a projection of 2, a transformed point (40, 20, 10) gives w = 20 and the result (2, 1).
    // At depth -5 the clamp makes w = 2, but the depth handed back is still -5, so the script can
    // recognise a point behind the camera.
    const float w = (pz >= 1.0f ? pz : 1.0f) * ptr_teng3d->projection;
    *sx = px / w;
    *sy = py / w;
    *depth = pz;
    *divisor = w;
}

static void eng3d_matrixtomatrix4(float tx, float ty, float tz, const zo_teng3dmatrix *m,
                                  zo_teng3dmatrix4 *m4)
{
    // The translation comes first in the script form and last in the engine call. The source
    // matrix is read through a const pointer, and the second matrix receives the result.
    zo_eng3d_matrixtomatrix4(m, m4, tx, ty, tz);
}

// Script forms of the render faces: coordinates first, then the map-coordinate arrays;
// the simple forms take one channel given by value.
static void eng3d_insertrenderface2d(float x, float y, float z, float red, float green, float blue,
                                     const float *u, const float *v)
{
    // u and v are arrays, one entry per texture channel, and not single coordinates.
    // eng3d_insertsimple passes four entries in each to this same engine function.
    zo_eng3d_insertrenderface2d(u, v, x, y, z, red, green, blue);
}

static void eng3d_insertrenderface3d(float x, float y, float z, float red, float green, float blue,
                                     const float *u, const float *v)
{
    zo_eng3d_insertrenderface3d(u, v, x, y, z, red, green, blue);
}

static void eng3d_renderface3d(int32_t channels, float camx, float camy, float camz,
                               const zo_teng3dmatrix *matrix, const int32_t *material,
                               const int32_t *alpha, const int32_t *red, const int32_t *green,
                               const int32_t *blue, const int32_t *mode, int32_t flags)
{
    // Material, alpha, the three colours and mode are arrays indexed by channel, so each needs at
    // least as many entries as the channel count says. The camera position moves from the front to
    // just before the flags.
    zo_eng3d_renderface3d(channels, matrix, material, alpha, red, green, blue, mode, camx, camy,
                          camz, flags);
}

// Only channel 0's coordinates are given; the buffer keeps the others' as they were.
static void eng3d_insertsimple(float x, float y, float z, float red, float green, float blue,
                               float u, float v)
{
    // Serves both the insertrendersimpleface2d and the insertrendersimpleface3d row, so the two
    // script names store a vertex in the same way.
    zo_teng3d *e = ptr_teng3d;
    // The slot is read below before the engine function is called, so the index has to be checked
    // here. When the buffer is full, the vertex is dropped without a message.
    if (e->nbrendervertex < 0 || e->nbrendervertex >= ZO_ENG3D_NBRENDERVERTEX)
        return;
    const zo_teng3dpoint &slot = e->renderpoint[e->nbrendervertex];
    // Entries 1 to 3 are copied from the slot about to be filled, so the insertion writes the same
    // values back and just channel 0 changes. A script can therefore set the other channels
    // beforehand through the array form.
    float us[4] = {u, slot.u[1], slot.u[2], slot.u[3]};
    float vs[4] = {v, slot.v[1], slot.v[2], slot.v[3]};
    zo_eng3d_insertrenderface2d(us, vs, x, y, z, red, green, blue);
}

static void eng3d_rendersimpleface2d(int32_t material, int32_t alpha, int32_t red, int32_t green,
                                     int32_t blue, int32_t mode)
{
    // The addresses of the parameters stand in for arrays of one entry. This holds just because
    // the channel count is 1; a larger count would make the engine read past each variable.
    zo_eng3d_renderface2d(1, &material, &alpha, &red, &green, &blue, &mode);
}

static void eng3d_rendersimpleface3d(float camx, float camy, float camz,
                                     const zo_teng3dmatrix *matrix, int32_t material, int32_t alpha,
                                     int32_t red, int32_t green, int32_t blue, int32_t mode,
                                     int32_t flags)
{
    // Passes one-entry arrays in the same way as the 2D form, with the camera position moved
    // behind the mode and ahead of the flags.
    zo_eng3d_renderface3d(1, matrix, &material, &alpha, &red, &green, &blue, &mode, camx, camy,
                          camz, flags);
}

// A textured quad of width x height centred on (x, y) in the 2D form, white, channel 0
// mapped over the whole texture.
static void eng3d_rendersprite(int32_t material, float x, float y, float z, float width,
                               float height, int32_t alpha, int32_t red, int32_t green,
                               int32_t blue, int32_t mode)
{
    // Half sizes keep (x, y) at the centre. For a 40 x 20 sprite at (100, 50) the corners are (80,
    // 60), (120, 60), (120, 40) and (80, 40). A negative width or height swaps opposite corners
    // and so mirrors the picture.
    const float hw = width * 0.5f, hh = height * 0.5f;
    // Each row holds x, y, u, v. The corners run around the outline, so neighbours share an edge;
    // another order would give a crossed shape. v is 255 on the side of larger y and 0 on the
    // other.
    const float corner[4][4] = {
        {x - hw, y + hh, 0.0f, 255.0f},
        {x + hw, y + hh, 255.0f, 255.0f},
        {x + hw, y - hh, 255.0f, 0.0f},
        {x - hw, y - hh, 0.0f, 0.0f},
    };
    // The sprite uses the shared vertex buffer, so it has to start empty, or the four corners
    // would join vertices inserted earlier. A face that a script has begun but not yet rendered is
    // lost by drawing a sprite.
    zo_eng3d_resetrenderface();
    // The four corners share one z and white vertices. The requested colour and alpha are given
    // once, to the render call below.
    for (const auto &c : corner)
        eng3d_insertsimple(c[0], c[1], z, 255.0f, 255.0f, 255.0f, c[2], c[3]);
    zo_eng3d_renderface2d(1, &material, &alpha, &red, &green, &blue, &mode);
}

// clang-format off
#define ZO_ENG3D_SCRIPT(X) \
    X(ginstall, zo_eng3d_ginstall, "o", INT) \
    X(install, zo_eng3d_install, "ii", INT) \
    X(uninstall, zo_eng3d_uninstall, "", INT) \
    X(switchtowireframe, zo_eng3d_switchtowireframe, "", INT) \
    X(switchtozbuffer, zo_eng3d_switchtozbuffer, "", INT) \
    X(clearscreen, zo_eng3d_clearscreen, "", INT) \
    X(getflag, zo_eng3d_getflag, "", INT) \
    X(getclippingxmin, zo_eng3d_getclippingxmin, "", INT) \
    X(getclippingxmax, zo_eng3d_getclippingxmax, "", INT) \
    X(getclippingymin, zo_eng3d_getclippingymin, "", INT) \
    X(getclippingymax, zo_eng3d_getclippingymax, "", INT) \
    X(getclippingzmax, zo_eng3d_getclippingzmax, "", INT) \
    X(getfov, zo_eng3d_getfov, "", INT) \
    X(isinstalled, zo_eng3d_isinstalled, "", INT) \
    X(isdisplaying, zo_eng3d_isdisplaying, "", INT) \
    X(getbackgroundcolor, zo_eng3d_getbackgroundcolor, "III", INT) \
    X(setbackgroundcolor, zo_eng3d_setbackgroundcolor, "iii", INT) \
    X(setclipping, zo_eng3d_setclipping, "iiiii", INT) \
    X(convertscreentorenderx, zo_eng3d_convertscreentorenderx, "f", FLOAT) \
    X(convertscreentorendery, zo_eng3d_convertscreentorendery, "f", FLOAT) \
    X(convertrendertoscreenx, eng3d_convertrendertoscreenx, "f", FLOAT) \
    X(convertrendertoscreeny, eng3d_convertrendertoscreeny, "f", FLOAT) \
    X(getweldingsize, eng3d_getweldingsize, "", FLOAT) \
    X(setweldingsize, zo_eng3d_setweldingsize, "f", INT) \
    X(setfov, zo_eng3d_setfov, "i", INT) \
    X(getgenericfov, eng3d_getgenericfov, "", FLOAT) \
    X(screencapture, zo_eng3d_screencapture, "pii", INT) \
    X(updatematerial, zo_eng3d_updatematerial, "opii", INT) \
    X(screentomaterial, zo_eng3d_screentomaterial, "o", INT) \
    X(getarctan, zo_eng3d_getarctan, "f", INT) \
    X(getfcos, zo_eng3d_getfcos, "i", FLOAT) \
    X(getfsin, zo_eng3d_getfsin, "i", FLOAT) \
    X(getftan, zo_eng3d_getftan, "i", FLOAT) \
    X(getarccos, zo_eng3d_getarccos, "f", INT) \
    X(getarcsin, zo_eng3d_getarcsin, "f", INT) \
    X(fastmodulo, zo_eng3d_fastmodulo, "ff", FLOAT) \
    X(sqrt, zo_eng3d_sqrt, "f", FLOAT) \
    X(fastsqrt, zo_eng3d_fastsqrt, "f", FLOAT) \
    X(fabsolute, zo_eng3d_fabsolute, "f", FLOAT) \
    X(iabsolute, zo_eng3d_iabsolute, "i", INT) \
    X(angtodeg, zo_eng3d_angtodeg, "i", FLOAT) \
    X(angtorad, zo_eng3d_angtorad, "i", FLOAT) \
    X(degtoang, zo_eng3d_degtoang, "f", INT) \
    X(radtoang, zo_eng3d_radtoang, "f", INT) \
    X(degtorad, eng3d_degtorad, "f", FLOAT) \
    X(radtodeg, eng3d_radtodeg, "f", FLOAT) \
    X(convertanimationtofps, eng3d_convertanimationtofps, "i", INT) \
    X(convertfpstoanimation, eng3d_convertfpstoanimation, "i", INT) \
    X(getcol3dtype, eng3d_getcol3dtype, "", INT) \
    X(setcol3dtype, eng3d_setcol3dtype, "i", INT) \
    X(getcol3dactor, eng3d_getcol3dactor, "", INT) \
    X(setcol3dactor, eng3d_setcol3dactor, "i", INT) \
    X(getcol3deventbox, eng3d_getcol3deventbox, "", INT) \
    X(setcol3deventbox, eng3d_setcol3deventbox, "i", INT) \
    X(getcol3dsector, eng3d_getcol3dsector, "", INT) \
    X(setcol3dsector, eng3d_setcol3dsector, "i", INT) \
    X(getcol3dobj3d, eng3d_getcol3dobj3d, "", INT) \
    X(setcol3dobj3d, eng3d_setcol3dobj3d, "i", INT) \
    X(getcol3dface, eng3d_getcol3dface, "", INT) \
    X(setcol3dface, eng3d_setcol3dface, "i", INT) \
    X(getcol3dpos, eng3d_getcol3dpos, "GGG", INT) \
    X(setcol3dpos, eng3d_setcol3dpos, "fff", INT) \
    X(getcol3dnorm, eng3d_getcol3dnorm, "GGG", INT) \
    X(setcol3dnorm, eng3d_setcol3dnorm, "fff", INT) \
    X(newmatrix, zo_eng3d_newmatrix, "", VOID) \
    X(freematrix, zo_eng3d_freematrix, "o", INT) \
    X(matrixsetidentity, eng3d_matrixsetidentity, "o", INT) \
    X(invertmatrix, zo_eng3d_invertmatrix, "o", INT) \
    X(transposmatrix, eng3d_transposmatrix, "o", INT) \
    X(matrixgetcell, zo_eng3d_matrixgetcell, "oi", FLOAT) \
    X(matrixsetcell, eng3d_matrixsetcell, "oif", INT) \
    X(matrixcopy, eng3d_matrixcopy, "oo", INT) \
    X(rotatexmatrix, zo_eng3d_rotatexmatrix, "ooi", INT) \
    X(rotateymatrix, zo_eng3d_rotateymatrix, "ooi", INT) \
    X(rotatezmatrix, zo_eng3d_rotatezmatrix, "ooi", INT) \
    X(angletomatrixxzy, eng3d_angletomatrixxzy, "oiii", INT) \
    X(angletomatrixyzx, eng3d_angletomatrixyzx, "oiii", INT) \
    X(angletomatrixzxy, eng3d_angletomatrixzxy, "oiii", INT) \
    X(matrixtoanglexzy, zo_eng3d_matrixtoanglexzy, "oIII", INT) \
    X(matrixtoangleyzx, zo_eng3d_matrixtoangleyzx, "oIII", INT) \
    X(matrixtoanglezxy, zo_eng3d_matrixtoanglezxy, "oIII", INT) \
    X(setmatrixscale, eng3d_setmatrixscale, "offf", INT) \
    X(transform3d, eng3d_transform3d, "offfGGG", INT) \
    X(transform2d, eng3d_transform2d, "offfGGGG", INT) \
    X(convert3dtoscreen2d, eng3d_convert3dtoscreen2d, "fffpFFF", INT) \
    X(convert2d, eng3d_convert2d, "FFF", INT) \
    X(invertconvert2d, eng3d_invertconvert2d, "FFF", INT) \
    X(invertcamera2d, eng3d_invertcamera2d, "fffiiiFFF", INT) \
    X(fitpos, eng3d_fitpos, "fffiiifGGG", INT) \
    X(prepinterpolang, zo_eng3d_prepinterpolang, "II", INT) \
    X(mulmatrix, zo_eng3d_mulmatrix, "ooo", INT) \
    X(quaternnew, zo_eng3d_quaternnew, "", VOID) \
    X(quaternfree, zo_eng3d_quaternfree, "o", INT) \
    X(quaterngetpos, zo_eng3d_quaterngetpos, "oGGG", INT) \
    X(quaternsetpos, zo_eng3d_quaternsetpos, "offf", INT) \
    X(quaterngetang, zo_eng3d_quaterngetang, "oGGGG", INT) \
    X(quaternsetang, zo_eng3d_quaternsetang, "offff", INT) \
    X(mulquatern, zo_eng3d_mulquatern, "ooo", INT) \
    X(interpolquatern, zo_eng3d_interpolquatern, "ooof", INT) \
    X(interpolquaternposang, zo_eng3d_interpolquaternposang, "ooof", INT) \
    X(quaterntomatrix, zo_eng3d_quaterntomatrix, "oo", INT) \
    X(matrixtoquatern, zo_eng3d_matrixtoquatern, "oo", INT) \
    X(angletoquatern, zo_eng3d_angletoquatern, "oiii", INT) \
    X(getargument, zo_eng3d_getargument, "ff", INT) \
    X(getangdelta, eng3d_getangdelta, "ffffffII", INT) \
    X(vectortoangle, zo_eng3d_vectortoangle, "ffffffII", INT) \
    X(normaltoangle, zo_eng3d_normaltoangle, "fffIiI", INT) \
    X(getangletovector, eng3d_getangletovector, "iiGGG", INT) \
    X(normalizevector, zo_eng3d_normalizevector, "FFF", INT) \
    X(rotatepoint3d, zo_eng3d_rotatepoint3d, "fffiiiGGG", INT) \
    X(getspline, zo_eng3d_getspline, "iooio", INT) \
    X(getgravity, zo_eng3d_getgravity, "ffIfi", FLOAT) \
    X(getrebound, eng3d_getrebound, "FFFfff", INT) \
    X(getdistpoint, zo_eng3d_getdistpoint, "ffffff", FLOAT) \
    X(getdistpointline, zo_eng3d_getdistpointline, "fffffffff", FLOAT) \
    X(getdistpointsegment, zo_eng3d_getdistpointsegment, "fffffffff", FLOAT) \
    X(getdistline, zo_eng3d_getdistline, "ffffffffffff", FLOAT) \
    X(getdistsegment, zo_eng3d_getdistsegment, "ffffffffffff", FLOAT) \
    X(projectpointtocamera3d, eng3d_projectpointtocamera3d, "fffpFFF", INT) \
    X(projectpointtocamera2d, eng3d_projectpointtocamera2d, "fffoFFF", INT) \
    X(projectpointtosegment, eng3d_projectpointtosegment, "FFFffffff", FLOAT) \
    X(projectpointtoplane, eng3d_projectpointtoplane, "FFFffffff", INT) \
    X(projectlinetoline, eng3d_projectlinetoline, "fffFFFfffFFF", INT) \
    X(projectsegmenttosegment, eng3d_projectsegmenttosegment, "fffFFFfffFFF", INT) \
    X(projectlinetoplane, eng3d_projectlinetoplane, "fffFFFffffff", FLOAT) \
    X(projectlinetoface, eng3d_projectlinetoface, "ffffffFFFoi", INT) \
    X(getcrossproduct, zo_eng3d_getcrossproduct, "fffffffffGGG", INT) \
    X(getscalarproduct, zo_eng3d_getscalarproduct, "ffffff", FLOAT) \
    X(rotatepts2d, zo_eng3d_rotatepts2d, "o", INT) \
    X(rotateblendpts2d, zo_eng3d_rotateblendpts2d, "o", INT) \
    X(rotatepts2dfix, zo_eng3d_rotatepts2dfix, "o", INT) \
    X(rotateblendpts2dfix, zo_eng3d_rotateblendpts2dfix, "o", INT) \
    X(rotatepts3d, zo_eng3d_rotatepts3d, "o", INT) \
    X(rotatepts3dfix, zo_eng3d_rotatepts3dfix, "o", INT) \
    X(rotateblendpts3d, zo_eng3d_rotateblendpts3d, "o", INT) \
    X(rotateblendpts3dfix, zo_eng3d_rotateblendpts3dfix, "o", INT) \
    X(rotatenorm3d, zo_eng3d_rotatenorm3d, "o", INT) \
    X(rotateblendnorm3d, zo_eng3d_rotateblendnorm3d, "o", INT) \
    X(morph3d, zo_eng3d_morph3d, "o", INT) \
    X(getspherevisibilitymin, eng3d_getspherevisibilitymin, "fffpFFFF", INT) \
    X(getspherevisibilitymax, eng3d_getspherevisibilitymax, "fffpFFFF", INT) \
    X(checkspherevisibility, eng3d_checkspherevisibility, "fffpffff", INT) \
    X(getboxvisibilitymax, eng3d_getboxvisibilitymax, "fffpffffffGGGGGG", INT) \
    X(getboxvisibilitymin, eng3d_getboxvisibilitymin, "fffpffffffGGGGGG", INT) \
    X(checkboxvisibility, eng3d_checkboxvisibility, "fffpffffff", INT) \
    X(checkspheretosphereintersection, eng3d_checkspheretosphereintersection, "ffffffff", INT) \
    X(checkspheretoboxintersection, zo_eng3d_checkspheretoboxintersection, "ffffffffff", INT) \
    X(checkboxtoboxintersection, zo_eng3d_checkboxtoboxintersection, "ffffffffffff", INT) \
    X(newmatrix4, eng3d_newmatrix4, "", VOID) \
    X(freematrix4, zo_eng3d_freematrix4, "o", INT) \
    X(matrix4setidentity, zo_eng3d_matrix4setidentity, "o", INT) \
    X(transposmatrix4, zo_eng3d_transposmatrix4, "o", INT) \
    X(invertmatrix4, zo_eng3d_invertmatrix4, "o", INT) \
    X(matrix4getcell, eng3d_matrix4getcell, "oi", FLOAT) \
    X(matrix4setcell, eng3d_matrix4setcell, "oif", INT) \
    X(matrix4copy, eng3d_matrix4copy, "oo", INT) \
    X(rotatexmatrix4, zo_eng3d_rotatexmatrix4, "opi", INT) \
    X(rotateymatrix4, zo_eng3d_rotateymatrix4, "opi", INT) \
    X(rotatezmatrix4, zo_eng3d_rotatezmatrix4, "opi", INT) \
    X(translatematrix4, zo_eng3d_translatematrix4, "opfff", INT) \
    X(setmatrix4pos, eng3d_setmatrix4pos, "offf", INT) \
    X(getmatrix4pos, eng3d_getmatrix4pos, "oGGG", INT) \
    X(angletomatrix4xzy, zo_eng3d_angletomatrix4xzy, "oiii", INT) \
    X(angletomatrix4yzx, zo_eng3d_angletomatrix4yzx, "oiii", INT) \
    X(angletomatrix4zxy, zo_eng3d_angletomatrix4zxy, "oiii", INT) \
    X(matrix4toanglexzy, zo_eng3d_matrix4toanglexzy, "oIII", INT) \
    X(matrix4toangleyzx, zo_eng3d_matrix4toangleyzx, "oIII", INT) \
    X(matrix4toanglezxy, zo_eng3d_matrix4toanglezxy, "oIII", INT) \
    X(setmatrix4scale, zo_eng3d_setmatrix4scale, "offf", INT) \
    X(matrix4transform3d, zo_eng3d_matrix4transform3d, "offfGGG", INT) \
    X(matrix4transform2d, eng3d_matrix4transform2d, "offfGGGG", INT) \
    X(mulmatrix4, zo_eng3d_mulmatrix4, "opp", INT) \
    X(quaterntomatrix4, zo_eng3d_quaterntomatrix4, "op", INT) \
    X(matrix4toquatern, zo_eng3d_matrix4toquatern, "op", INT) \
    X(matrix4tomatrix, zo_eng3d_matrix4tomatrix, "oGGGp", INT) \
    X(matrixtomatrix4, eng3d_matrixtomatrix4, "fffpp", INT) \
    X(begin3d, zo_eng3d_begin3d, "", INT) \
    X(update3d, zo_eng3d_update3d, "", INT) \
    X(end3d, zo_eng3d_end3d, "", INT) \
    X(flush, zo_eng3d_flush, "", INT) \
    X(resetrenderface, zo_eng3d_resetrenderface, "", INT) \
    X(insertrenderface2d, eng3d_insertrenderface2d, "ffffffoo", INT) \
    X(insertrenderface3d, eng3d_insertrenderface3d, "ffffffoo", INT) \
    X(renderface2d, zo_eng3d_renderface2d, "ioooooo", INT) \
    X(renderface3d, eng3d_renderface3d, "ifffoooooooi", INT) \
    X(insertrendersimpleface2d, eng3d_insertsimple, "ffffffff", INT) \
    X(insertrendersimpleface3d, eng3d_insertsimple, "ffffffff", INT) \
    X(rendersimpleface2d, eng3d_rendersimpleface2d, "iiiiii", INT) \
    X(rendersimpleface3d, eng3d_rendersimpleface3d, "fffoiiiiiii", INT) \
    X(rendersprite, eng3d_rendersprite, "ifffffiiiii", INT)
// clang-format on

#define GEN_ZO_ENG3D_DEFINE(name, fn, kinds, kind)                                                 \
    ZO_VUBWRAP_DEFINE(eng3d, eng3d_scriptsource, name, fn, kinds)
// Expands each row into a wrapper function. This must precede the table, whose entries refer to
// those wrappers. The kinds string has one letter per parameter, in order: i for an integer, f for
// a float, capitals for pointers to numbers, o and p for other pointers. eng3d_fitpos, for
// instance, has "fffiiifGGG" for its ten parameters. When a signature changes, its string must
// change too.
ZO_ENG3D_SCRIPT(GEN_ZO_ENG3D_DEFINE)

static const zo_tvubreg eng3d_scripttable[] = {
#define GEN_ZO_ENG3D_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(eng3d, "zo_eng3d_", name, kind)
    ZO_ENG3D_SCRIPT(GEN_ZO_ENG3D_ENTRY)};

// The count is derived from the array, so a row added to the list is registered with no other
// edit.
enum {
    ENG3D_NBSCRIPT = (int32_t)(sizeof(eng3d_scripttable) / sizeof(eng3d_scripttable[0])),
};

// Registers each row under the prefix zo_eng3d_ followed by its name. The table is static, so its
// entries stay valid after this call returns. The function is itself a row of the list, which lets
// a script run the registration for another script object.
void zo_eng3d_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, eng3d_scripttable, ENG3D_NBSCRIPT);
}
