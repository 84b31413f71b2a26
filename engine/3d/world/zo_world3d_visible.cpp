// World queries: the sector that holds a point, the rendered and linked sectors, the
// visibility of a sphere and box through the portal of its sector and past the
// occluders, and the collisions of cylinders and spheres with the sectors.
#include <cmath>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_plugin.h"

// Answers where a point is, what the camera can see and what a moving shape hits. Visibility
// narrows in steps: the camera's view first, then the portal that the sector is seen through, then
// the sector's occluders, with 0 for hidden, 1 for partly visible and 2 for fully visible.
// Collisions run a plug-in hook first and then test the sectors linked to the one holding the
// start point, merging the results. The camera, current sector, rendered flags, clip spheres and
// occluder screen bounds are read from the world and not computed here, so they must be up to date
// before a query. Sector index -1 means no known sector and is mostly answered generously.
static bool validsector(const zo_tworld3d *world, int32_t index)
{
    return index >= 0 && index < world->nbsector;
}

// ---------------------------------------------------------------------------
// Sectors

// The last root object of the scene whose volume holds the point, by its faces or (by
// sphere) by its bounding sphere.
static bool holds(zo_tscn3d *scene, float x, float y, float z, bool bysphere)
{
    if (!scene || !scene->root)
        return false;
    for (int32_t k = scene->nbroot - 1; k >= 0; k--) {
        // The root list holds indexes into the scene's objects. An index outside the scene is
        // skipped, and the other roots still count.
        const int32_t i = scene->root[k];
        if (i < 0 || i >= scene->nbobj3d)
            continue;
        zo_tobj3d *o = &scene->obj3d[i];
        if (bysphere) {
            // The sphere's centre is the object's position plus its sphere offset. A point exactly
            // on the surface counts as inside: with radius 5, a distance of 5 holds.
            if (zo_eng3d_getdistpoint(o->posx + o->spherex, o->posy + o->spherey,
                                      o->posz + o->spherez, x, y, z) <= o->radius)
                return true;
        } else if (zo_obj3d_testcol3dinsidesrc(o, -1, 0.0f, 0.0f, 0.0f, x, y, z) == 1) {
            return true;
        }
    }
    return false;
}

// Searches in two passes, by exact faces and then by bounding sphere, starting with the hint as
// the likely answer. With 4 sectors and hint 2 the face order is 2, 3, 1, 0, and then only sector
// 2 is tried by sphere. Without a hint both passes run 3, 2, 1, 0. The result is -1 when nothing
// holds the point.
int32_t zo_world3d_testsector(zo_tworld3d *world, int32_t hint, float x, float y, float z)
{
    if (!world)
        return -1;
    // An invalid hint becomes -1, which also opens the sphere pass to all sectors.
    if (!validsector(world, hint))
        hint = -1;
    if (hint != -1 && holds(world->sector[hint].scene, x, y, z, false))
        return hint;
    for (int32_t k = world->nbsector - 1; k >= 0; k--)
        if (k != hint && holds(world->sector[k].scene, x, y, z, false))
            return k;
    // With a hint, only that sector gets the looser sphere test. A point slightly outside all
    // faces thus stays in its sector and does not jump to a neighbour whose sphere happens to
    // overlap.
    if (hint != -1)
        return holds(world->sector[hint].scene, x, y, z, true) ? hint : -1;
    for (int32_t k = world->nbsector - 1; k >= 0; k--)
        if (holds(world->sector[k].scene, x, y, z, true))
            return k;
    return -1;
}

int32_t zo_world3d_getcurrentsector(zo_tworld3d *world)
{
    return world ? world->currentsector : 0;
}

static bool rendered(const zo_tworld3d *world, int32_t sector)
{
    return validsector(world, sector) && (world->sector[sector].flags & ZO_WORLD3D_SECTORRENDERED);
}

// Answers 2 or 0, never 1, to fit the scale of the visibility queries. No sector, -1, counts as
// rendered, while other invalid indexes do not.
int32_t zo_world3d_issectorrendered(zo_tworld3d *world, int32_t sector)
{
    if (!world)
        return 0;
    if (sector == -1)
        return 2;
    return rendered(world, sector) ? 2 : 0;
}

// Unknown cases answer yes: a null world, an invalid index or twice the same sector. testsectors
// relies on this, since a start of -1 then makes it test every sector that has a scene.
int32_t zo_world3d_issectorlinked(zo_tworld3d *world, int32_t a, int32_t b)
{
    if (!world || !validsector(world, a) || !validsector(world, b) || a == b)
        return 1;
    // Only the portals of a are read, so a link from a to b says nothing about b to a. Locked
    // portals count too.
    const zo_tworld3dsector &s = world->sector[a];
    for (int32_t q = 0; q < s.nbportal; q++)
        if (s.portal[q].link == b)
            return 1;
    return 0;
}

// ---------------------------------------------------------------------------
// Visibility

namespace
{

// A screen rectangle: centre and half sizes.
struct rect {
    float x, y, hx, hy;
};

// The half depth is kept beside the rectangle because the sphere occluder test needs it. The other
// tests are flat and use the rectangle alone.
struct projectedbox {
    rect r;
    float hz;
};

projectedbox projectbox(const zo_tworld3d *w, float x, float y, float z, float hx, float hy,
                        float hz)
{
    float xmin, xmax, ymin, ymax, zmin, zmax;
    zo_eng3d_getboxvisibilitymax(&w->cameramatrix, w->camerax, w->cameray, w->cameraz, x, y, z, hx,
                                 hy, hz, &xmin, &xmax, &ymin, &ymax, &zmin, &zmax);
    // Turns extremes into centre and half size: 100 and 140 give centre 120 and half size 20.
    return {
        {(xmin + xmax) * 0.5f, (ymin + ymax) * 0.5f, (xmax - xmin) * 0.5f, (ymax - ymin) * 0.5f},
        (zmax - zmin) * 0.5f};
}

bool rectsmeet(const rect &a, const rect &b)
{
    // Both boxes get depth 0 and half depth 0, so the box test is decided by x and y alone.
    return zo_eng3d_checkboxtoboxintersection(a.x, a.y, 0.0f, a.hx, a.hy, 0.0f, b.x, b.y, 0.0f,
                                              b.hx, b.hy, 0.0f) != 0;
}

} // namespace

int32_t zo_world3d_issphereboxsectorvisible(zo_tworld3d *world, int32_t sector, float x, float y,
                                            float z, float radius, float hx, float hy, float hz)
{
    if (!world)
        return 0;
    if (sector == -1)
        return 2;
    if (!rendered(world, sector))
        return 0;
    const zo_tworld3dsector &s = world->sector[sector];
    // Three cases have nothing to clip against: the camera is in no known sector, the object
    // shares the camera's sector, or no portal sphere is recorded.
    if (world->currentsector == -1 || sector == world->currentsector || s.clipradius == 0.0f)
        return 2;
    const zo_teng3dmatrix *m = &world->cameramatrix;
    const float cx = world->camerax, cy = world->cameray, cz = world->cameraz;
    // The projection calls overwrite their arguments with screen values, so copies are passed and
    // the sector's own sphere stays intact.
    float px = s.clipx, py = s.clipy, pz = s.clipz, pr = s.clipradius;
    zo_eng3d_getspherevisibilitymin(m, cx, cy, cz, &px, &py, &pz, &pr);
    float ox = x, oy = y, oz = z, orad = radius;
    zo_eng3d_getspherevisibilitymax(m, cx, cy, cz, &ox, &oy, &oz, &orad);
    const float dx = ox - px, dy = oy - py, d2 = dx * dx + dy * dy;
    // Compares squares to reject without a square root. With a portal radius of 50 and an object
    // radius of 20, a distance of 75 gives 5625 against 4900 and the object is hidden. At distance
    // 25 the sum 45 lies within 50, so it is fully visible. At distance 60 the box decides.
    if (d2 > (orad + pr) * (orad + pr))
        return 0;
    if (zo_eng3d_sqrt(d2) + orad <= pr)
        return 2;
    const projectedbox box = projectbox(world, x, y, z, hx, hy, hz);
    // The portal's circle is widened to its enclosing square here. A box that only touches a
    // corner of the square therefore still answers 1, which errs towards drawing.
    return rectsmeet(box.r, {px, py, pr, pr}) ? 1 : 0;
}

int32_t zo_world3d_issphereboxoccludervisible(zo_tworld3d *world, int32_t sector, float x, float y,
                                              float z, float radius, float hx, float hy, float hz)
{
    if (!world)
        return 0;
    if (sector == -1)
        return 2;
    if (!rendered(world, sector))
        return 0;
    zo_txarray *list = world->sector[sector].occluder;
    if (!list)
        return 2;
    // The object's box does not depend on the occluder, so it is projected once before the loop.
    const projectedbox box = projectbox(world, x, y, z, hx, hy, hz);
    float sx = x, sy = y, sz = z, sr = radius;
    zo_eng3d_getspherevisibilitymax(&world->cameramatrix, world->camerax, world->cameray,
                                    world->cameraz, &sx, &sy, &sz, &sr);
    // Starts as fully visible and can only drop. A partial cover sets 1 and the loop goes on,
    // because a later occluder may still hide the object completely and return 0.
    int32_t answer = 2;
    for (void *c = zo_xarray_getcellfirst(list, 0); c; c = zo_xarray_getnextcell(list, c)) {
        const auto &o = *static_cast<const zo_tworld3doccluder *>(c);
        if (!(o.active & 1))
            continue;
        if (o.type == ZO_WORLD3D_OCCLUDERSPHERE) {
            const float R = o.radius, oz = o.screendepth, orad = o.screenradius;
            // Depths are compared with the unprojected radii, while sr and orad are screen sizes.
            // With R = 5 and oz = 20 the occluder starts at depth 15, and the object's nearest
            // point must lie at 25 or beyond.
            if (oz - R < 1.0f || sz - radius < oz + R)
                continue; // the occluder reaches the near plane, or the object is not behind
            const float dx = sx - o.screenx, dy = sy - o.screeny;
            const float d = zo_eng3d_sqrt(dx * dx + dy * dy);
            // The object's circle lies strictly within the occluder's: distance 10 plus radius 15
            // is below 30, so it is hidden. The absolute value keeps a negative screen radius from
            // shrinking the sum.
            if (d + std::fabs(sr) < orad)
                return 0;
            if (d >= sr + orad)
                continue;
            // The circles overlap without enclosure, so the object's box, placed at the sphere's
            // screen centre, settles it. An answer of 3 counts as hidden, and 1 or 2 as partly
            // hidden.
            const int32_t meet = zo_eng3d_checkspheretoboxintersection(
                o.screenx, o.screeny, 0.0f, orad, sx, sy, 0.0f, box.r.hx, box.r.hy, box.hz);
            if (meet == 3)
                return 0;
            if (meet == 1 || meet == 2)
                answer = 1;
        } else if (o.type == ZO_WORLD3D_OCCLUDERBOX) {
            if (o.boxnear < 1.0f || sz - radius < o.boxfar)
                continue;
            // Strict comparisons on both sides: for an occluder from 100 to 200, a centre of 150
            // with radius 30 spans 120 to 180 and is inside.
            const bool insidex = sx - sr > o.boxminx && sx + sr < o.boxmaxx;
            const bool insidey = sy - sr > o.boxminy && sy + sr < o.boxmaxy;
            if (insidex && insidey)
                return 0;
            const bool coversy = sy - sr <= o.boxminy && sy + sr >= o.boxmaxy;
            const bool coversx = sx - sr <= o.boxminx && sx + sr >= o.boxmaxx;
            // An object spanning the occluder's whole width, or lying within its width but
            // spanning its whole height, sticks out on opposite sides. Such an occluder leaves the
            // answer as it was.
            if ((insidex && coversy) || coversx)
                continue;
            const rect r = {(o.boxminx + o.boxmaxx) * 0.5f, (o.boxminy + o.boxmaxy) * 0.5f,
                            (o.boxmaxx - o.boxminx) * 0.5f, (o.boxmaxy - o.boxminy) * 0.5f};
            const int32_t meet = zo_eng3d_checkboxtoboxintersection(
                r.x, r.y, 0.0f, r.hx, r.hy, 0.0f, sx, sy, 0.0f, box.r.hx, box.r.hy, 0.0f);
            if (meet == 3)
                return 0;
            if (meet == 1 || meet == 2)
                answer = 1;
        }
    }
    return answer;
}

// Returns the lowest of three answers and stops at the first 0. For example, 2 from the view, 1
// from the sector and 2 from the occluders gives 1.
int32_t zo_world3d_issphereboxvisible(zo_tworld3d *world, int32_t sector, float x, float y, float z,
                                      float radius, float hx, float hy, float hz)
{
    if (!world)
        return 0;
    const uint32_t crossing = ZO_ENG3D_CLIPSIDE | ZO_ENG3D_CLIPTOP | ZO_ENG3D_CLIPDEPTH;
    const zo_teng3dmatrix *m = &world->cameramatrix;
    int32_t view = zo_eng3d_checkspherevisibility(m, world->camerax, world->cameray, world->cameraz,
                                                  x, y, z, radius);
    if (view == 0)
        return 0;
    // The sphere crosses an edge of the view, so the box is asked. Its flags replace the sphere's,
    // so an object whose sphere pokes out but whose box is fully inside can still answer 2.
    if (view & crossing) {
        view = zo_eng3d_checkboxvisibility(m, world->camerax, world->cameray, world->cameraz, x, y,
                                           z, hx, hy, hz);
        if (!(view & ZO_ENG3D_VISIBLE))
            return 0;
    }
    int32_t answer = (view & crossing) ? 1 : 2;
    const int32_t bysector =
        zo_world3d_issphereboxsectorvisible(world, sector, x, y, z, radius, hx, hy, hz);
    if (bysector == 0)
        return 0;
    if (bysector == 1)
        answer = 1;
    const int32_t byoccluder =
        zo_world3d_issphereboxoccludervisible(world, sector, x, y, z, radius, hx, hy, hz);
    if (byoccluder == 0)
        return 0;
    if (byoccluder == 1)
        answer = 1;
    return answer;
}

// ---------------------------------------------------------------------------
// Collisions

namespace
{

// The cylinder and sphere tests of a scene share this signature, which lets testsectors serve
// both.
typedef int32_t (*sectortest)(zo_tscn3d *scene, zo_toctree *octree, uint32_t mask, float x, float y,
                              float z, float radius, float *ex, float *ey, float *ez,
                              int32_t *obj3d, int32_t *face, float *nx, float *ny, float *nz);

// The plug-in's share: twelve parameters in the registry's slots, run as an int
// function; a hit hands over its normal.
int32_t runhook(int32_t slot, zo_tworld3d *world, uint32_t mask, float x, float y, float z,
                float radius, float *ox, float *oy, float *oz, float *nx, float *ny, float *nz)
{
    zo_tplugincallback *hook = zo_plugin_gethook(slot);
    if (!hook)
        return 0;
    // The normal goes to temporaries so that a hook which writes one without reporting a hit
    // cannot disturb the caller's. The position outputs are handed over directly.
    float tx = 0.0f, ty = 0.0f, tz = 0.0f;
    // The slot numbers are the contract with the plug-in: 0 world, 1 mask, 2 to 5 start and
    // radius, 6 to 8 the first three outputs, 9 to 11 the normal. All must be set before the hook
    // runs.
    zo_plugin_callbacksetvoidparameter(0, world);
    zo_plugin_callbacksetintparameter(1, (int32_t)mask);
    zo_plugin_callbacksetfloatparameter(2, x);
    zo_plugin_callbacksetfloatparameter(3, y);
    zo_plugin_callbacksetfloatparameter(4, z);
    zo_plugin_callbacksetfloatparameter(5, radius);
    zo_plugin_callbacksetvoidparameter(6, ox);
    zo_plugin_callbacksetvoidparameter(7, oy);
    zo_plugin_callbacksetvoidparameter(8, oz);
    zo_plugin_callbacksetvoidparameter(9, &tx);
    zo_plugin_callbacksetvoidparameter(10, &ty);
    zo_plugin_callbacksetvoidparameter(11, &tz);
    const int32_t hit = zo_plugin_callbackrunintfunction(hook);
    if (hit)
        *nx = tx, *ny = ty, *nz = tz;
    return hit;
}

// The linked sectors' tests; a sphere's centre follows the position as corrected.
int32_t testsectors(zo_tworld3d *world, sectortest test, bool sphere, uint32_t mask, float x,
                    float y, float z, float radius, float *ox, float *oy, float *oz, float *nx,
                    float *ny, float *nz)
{
    // Found once from the original position. The set of sectors to visit does not change even if a
    // sphere is moved on the way.
    const int32_t start = zo_world3d_testsector(world, -1, x, y, z);
    int32_t result = 0;
    for (int32_t k = 0; k < world->nbsector; k++) {
        if (!zo_world3d_issectorlinked(world, start, k) || !world->sector[k].scene)
            continue;
        zo_tworld3dsector &s = world->sector[k];
        // The test's signature asks for an object and a face, but they are dropped here. Only the
        // sector number goes into the shared collision record.
        int32_t obj3d = -1, face = -1;
        float tx = 0.0f, ty = 0.0f, tz = 0.0f;
        const int32_t hit = test(s.scene, &s.octree, mask, x, y, z, radius, ox, oy, oz, &obj3d,
                                 &face, &tx, &ty, &tz);
        if (hit) {
            // Later hits overwrite earlier ones, so the record and the normal describe the last
            // sector that was hit, in ascending index order.
            ptr_teng3dcol3dinfo->type = 1;
            ptr_teng3dcol3dinfo->sector = k;
            *nx = tx, *ny = ty, *nz = tz;
        }
        // Each following sector corrects the position left by the one before, so corrections add
        // up. A cylinder keeps its start, because its outputs are not a position.
        if (sphere)
            x = *ox, y = *oy, z = *oz;
        result |= hit;
    }
    return result;
}

// Outputs the caller left null go to scratch values.
struct outputs {
    // The pointers in p may lead into scratch of the same object, so an instance must stay where
    // it was built and must not be copied.
    float scratch[6];
    float *p[6];
    outputs(float *a, float *b, float *c, float *d, float *e, float *f)
        : scratch{}, p{a, b, c, d, e, f}
    {
        for (int32_t i = 0; i < 6; i++)
            if (!p[i])
                p[i] = &scratch[i];
    }
};

} // namespace

int32_t zo_world3d_testcol3dcylinder(zo_tworld3d *world, uint32_t mask, float *dx, float *dy,
                                     float *dz, float *nx, float *ny, float *nz, float x, float y,
                                     float z, float radius)
{
    if (!world)
        return 0;
    outputs out(dx, dy, dz, nx, ny, nz);
    float **o = out.p;
    *o[3] = *o[4] = *o[5] = 0.0f;
    // The hook runs before the sectors, so a sector hit replaces the normal that the hook gave.
    int32_t result = runhook(ZO_HOOK_zo_world3d_testcol3dcylindercb, world, mask, x, y, z, radius,
                             o[0], o[1], o[2], o[3], o[4], o[5]);
    result |= testsectors(world, zo_scn3d_portaltestcol3dcylindersrc, false, mask, x, y, z, radius,
                          o[0], o[1], o[2], o[3], o[4], o[5]);
    return result;
}

// Writes the start position and a zero normal before looking at the world, so even a null world
// hands back usable outputs along with 0. The position must be set in advance because testsectors
// reads it back after each sector, hit or not.
int32_t zo_world3d_testcol3dsphere(zo_tworld3d *world, uint32_t mask, float *px, float *py,
                                   float *pz, float *nx, float *ny, float *nz, float x, float y,
                                   float z, float radius)
{
    outputs out(px, py, pz, nx, ny, nz);
    float **o = out.p;
    *o[0] = x, *o[1] = y, *o[2] = z;
    *o[3] = *o[4] = *o[5] = 0.0f;
    if (!world)
        return 0;
    int32_t result = runhook(ZO_HOOK_zo_world3d_testcol3dspherecb, world, mask, x, y, z, radius,
                             o[0], o[1], o[2], o[3], o[4], o[5]);
    result |= testsectors(world, zo_scn3d_portaltestcol3dspheresrc, true, mask, x, y, z, radius,
                          o[0], o[1], o[2], o[3], o[4], o[5]);
    return result;
}
