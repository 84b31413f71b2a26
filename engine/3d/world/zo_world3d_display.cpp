// Worlds on the screen: installation of the sector scenes and of the shared materials,
// the camera, the world frame with its portal walk, the occluders of each drawn sector,
// the lights of the rendered sectors and the status report.
#include <cstdio>

#include "engine/3d/scene/zo_geom.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"

// Prepares a world's sector scenes for rendering and draws them frame by frame. Setting the camera
// also finds the sector it stands in; the outermost end of a start/end pair then draws from that
// sector through its portals, or draws all sectors when the camera is in none. The walk leaves
// flags on the sectors, and the light functions use them to light only what was rendered, so
// lights belong after the drawing. Textures are loaded once for the world, and scene materials
// receive copies of the handles.
static const char display_source[] = "zo_world3d_display";

// ---------------------------------------------------------------------------
// Installation and materials

void zo_world3d_install(zo_tworld3d *world)
{
    if (!world)
        return;
    // The list holds pointers to scenes whose materials are pointed at the world's entries along
    // with those of the sectors. An existing list is kept.
    if (!world->skin)
        world->skin =
            zo_xarray_newarraydebug((int32_t)sizeof(zo_tscn3d *), display_source, __LINE__);
    // Sector scenes do not load materials for themselves but share the world's. The world's two
    // geometry switches are passed on as the matching scene flags.
    int32_t flags = ZO_SCN3D_SHAREDMATERIAL;
    if (world->flags & ZO_WORLD3D_NOSTATICGEOM)
        flags |= ZO_SCN3D_NOSTATICGEOM;
    if (world->flags & ZO_WORLD3D_NODYNAMICGEOM)
        flags |= ZO_SCN3D_NODYNAMICGEOM;
    for (int32_t k = 0; k < world->nbsector; k++) {
        zo_tscn3d *scene = world->sector[k].scene;
        if (!scene)
            continue;
        // The flags are set before the install call so that they are in force while it runs.
        zo_scn3d_setflag(scene, flags);
        zo_scn3d_install(scene);
    }
    world->flags |= ZO_WORLD3D_INSTALLED;
}

void zo_world3d_uninstall(zo_tworld3d *world)
{
    if (!world)
        return;
    world->flags &= ~(uint32_t)ZO_WORLD3D_INSTALLED;
    for (int32_t k = 0; k < world->nbsector; k++) {
        zo_tscn3d *scene = world->sector[k].scene;
        if (!scene)
            continue;
        zo_scn3d_uninstall(scene);
        zo_scn3d_setflag(scene, 0);
    }
    // Frees the list of pointers; the scenes they point to are not freed here.
    if (world->skin)
        zo_xarray_freedebug(world->skin, display_source, __LINE__);
    world->skin = nullptr;
}

// Points the scene's materials at the world entries of the same picture.
static void pointmaterials(zo_tworld3d *world, zo_tscn3d *scene)
{
    if (!scene)
        return;
    for (int32_t k = 0; k < scene->nbmaterial; k++) {
        zo_tmaterial3d &m = scene->material[k];
        // The first world entry with an equal bitmap wins. A material without a match keeps the
        // handles it had.
        for (int32_t w = 0; w < world->nbmaterial; w++)
            if (world->material[w].bitmap == m.bitmap) {
                m.handle3dindex = world->material[w].handle3dindex;
                m.handle3d = world->material[w].handle3d;
                break;
            }
    }
}

void zo_world3d_installmaterial3d(zo_tworld3d *world)
{
    if (!world)
        return;
    // The order is fixed: sorting may move entries, loading works on the sorted list, and only
    // then are the handles copied into the scenes.
    zo_world3d_sortmaterial3d(world);
    zo_material3d_render3dloadmaterial(world->nbmaterial, world->material);
    for (int32_t k = 0; k < world->nbsector; k++)
        pointmaterials(world, world->sector[k].scene);
    if (world->skin)
        for (void *c = zo_xarray_getcellfirst(world->skin, 0); c;
             c = zo_xarray_getnextcell(world->skin, c))
            pointmaterials(world, *static_cast<zo_tscn3d **>(c));
    world->flags |= ZO_WORLD3D_MATERIALINSTALLED;
}

void zo_world3d_uninstallmaterial3d(zo_tworld3d *world)
{
    if (!world)
        return;
    world->flags &= ~(uint32_t)ZO_WORLD3D_MATERIALINSTALLED;
    // One unload of the world's list is enough, because scene materials hold only copies of its
    // handles.
    zo_material3d_render3dunloadmaterial(world->nbmaterial, world->material);
}

void zo_world3d_generategeom(zo_tworld3d *world, int32_t mode)
{
    if (!world)
        return;
    for (int32_t k = 0; k < world->nbsector; k++) {
        zo_tscn3d *scene = world->sector[k].scene;
        if (!scene)
            continue;
        // The pointer is cleared right after the free, so neither the check nor the building of
        // the new geometry can meet the old one.
        zo_geom_free(zo_scn3d_getgeom(scene));
        zo_scn3d_setgeom(scene, nullptr);
        zo_scn3d_checkgeom(scene);
        zo_scn3d_setgeom(scene, zo_geom_new(scene, mode));
    }
}

// ---------------------------------------------------------------------------
// Camera

void zo_world3d_setcamera(zo_tworld3d *world, int32_t ax, int32_t ay, int32_t az, float x, float y,
                          float z)
{
    if (!world)
        return;
    world->camerax = x, world->cameray = y, world->cameraz = z;
    world->cameraax = ax, world->cameraay = ay, world->cameraaz = az;
    // The search is given the previous sector as well as the new position. A result outside the
    // sector range is allowed and makes the frame draw all sectors.
    world->currentsector = zo_world3d_testsector(world, world->currentsector, x, y, z);
    zo_profile_setelementcount(ZO_PROFILE_SECTOR, world->currentsector);
    // Wraps the angles to 0..8191, the index range used with the sine and cosine tables: -100
    // becomes 8092 and 10240 becomes 2048. The driver and the profile text below still get the
    // unwrapped arguments.
    world->cameraax = ax & 8191, world->cameraay = ay & 8191, world->cameraaz = az & 8191;
    const float sa = zo_eng3d_fsin[world->cameraax], ca = zo_eng3d_fcos[world->cameraax];
    const float sb = zo_eng3d_fsin[world->cameraay], cb = zo_eng3d_fcos[world->cameraay];
    const float sc = zo_eng3d_fsin[world->cameraaz], cc = zo_eng3d_fcos[world->cameraaz];
    // Three rows turn a world offset from the camera into camera space, the third giving depth.
    // With all angles 0 the rows are (-1,0,0), (0,1,0) and (0,0,-1), so the camera looks along -z:
    // from z = 10, a point at z = 4 has depth 6.
    float *m = world->cameramatrix.cell;
    m[0] = -cb * cc, m[1] = sc, m[2] = -sb * cc;
    m[3] = sb * sa + ca * cb * sc, m[4] = cc * ca, m[5] = ca * sb * sc - cb * sa;
    m[6] = sb * ca - sa * cb * sc, m[7] = -cc * sa, m[8] = -cb * ca - sa * sb * sc;
    if (zo_eng3d_getflag() & ZO_ENG3D_STATICGEOM)
        zo_driver_render3dsetstaticcamera(x, y, z, ax, ay, az);
    char text[128];
    snprintf(text, sizeof(text), "px=%d py=%d pz=%d", zo_sys_ftoi(x), zo_sys_ftoi(y),
             zo_sys_ftoi(z));
    zo_profile_setelementstring(ZO_PROFILE_CAMPOS, text);
    snprintf(text, sizeof(text), "ax=%d ay=%d az=%d", ax, ay, az);
    zo_profile_setelementstring(ZO_PROFILE_CAMANG, text);
}

zo_teng3dmatrix *zo_world3d_getmatrix(zo_tworld3d *world)
{
    // Points into the world itself, so it is valid only as long as the world and changes with the
    // next camera call.
    return world ? &world->cameramatrix : nullptr;
}

// ---------------------------------------------------------------------------
// Portal walk

namespace
{

// The walk's state: the world being displayed, the scene of the sector being drawn,
// the portal object being examined and the first-level portal object of the branch.
struct portalwalk {
    zo_tworld3d *world;
    zo_tscn3d *scene;
    zo_tobj3d *portal;
    zo_tobj3d *mainportal;
};
// A single state shared by the whole recursion, so only one walk can run at a time.
portalwalk walk;

struct circle {
    float x, y, r;
};

void spherecentre(const zo_tobj3d *o, float c[3])
{
    c[0] = o->posx + o->spherex, c[1] = o->posy + o->spherey, c[2] = o->posz + o->spherez;
}

float cameradistance2(const zo_tworld3d *w, const float c[3])
{
    const float dx = c[0] - w->camerax, dy = c[1] - w->cameray, dz = c[2] - w->cameraz;
    return dx * dx + dy * dy + dz * dz;
}

// The portal object's screen circle from the camera-space placement its scene's display
// left in it.
circle screencircle(const zo_tobj3d *o)
{
    const float *m = o->currentmatrix.cell;
    const float sx = o->spherex, sy = o->spherey, sz = o->spherez;
    const float x = m[0] * sx + m[1] * sy + m[2] * sz + o->posdstx;
    const float y = m[3] * sx + m[4] * sy + m[5] * sz + o->posdsty;
    float z = m[6] * sx + m[7] * sy + m[8] * sz + o->posdstz;
    // Points beside or behind the camera are pulled to depth 1, which keeps the division below
    // finite and the circle's radius from turning negative.
    if (z < 1.0f)
        z = 1.0f;
    const zo_teng3d *e = ptr_teng3d;
    // Shared scale for offset and radius: when z * projection is 2, an x of 10 lands 5 right of
    // the screen centre and a radius of 4 becomes 2.
    const float k = 1.0f / (z * e->projection);
    return {x * k + e->centrex, y * k + e->centrey, o->radius * k};
}

bool overlap(const circle &a, const circle &b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, r = a.r + b.r;
    // Touching circles count as overlapping: radii 3 and 2 with centres 5 apart compare 25 with
    // 25. Comparing squares avoids a square root.
    return dx * dx + dy * dy <= r * r;
}

void placecamera(zo_tworld3d *w, zo_tscn3d *scene)
{
    scene->camerax = w->camerax, scene->cameray = w->cameray, scene->cameraz = w->cameraz;
    scene->cameramatrix = w->cameramatrix;
}

// Draws the sector without a clip sphere: whole when nothing in it needs the world's
// tests, else through the world.
void drawunclipped(zo_tworld3d *w, int32_t index)
{
    zo_tworld3dsector &s = w->sector[index];
    // Radius 0 stands for no clip sphere. It is set before the occluder update, whose visibility
    // test is told which sector it works for.
    s.clipradius = 0.0f;
    zo_world3d_updateoccluder(w, index);
    if (!s.occluder && s.octree.nbnode == 0)
        zo_scn3d_display(s.scene);
    else
        zo_scn3d_portaldisplay(s.scene, w, index, 0.0f, 0.0f, 0.0f, 0.0f);
}

// Draws one sector, then recurses through its open portals. incoming is the sector the walk came
// from and inportal the portal object it passed; -1 and null mark the start. For sectors 0, 1 and
// 2 in a row the calls are (0, -1), (1, 0) and (2, 1). References into the sector array are held
// across the recursion, so nothing called from here may insert or remove sectors.
void displayportal(int32_t index, int32_t incoming, zo_tobj3d *inportal, int32_t depth)
{
    zo_tworld3d *w = walk.world;
    // Bounds the recursion. A sector refused here is neither drawn nor flagged.
    if (depth >= ZO_WORLD3D_MAXPORTALDEPTH)
        return;
    zo_tworld3dsector &s = w->sector[index];
    zo_tscn3d *scene = s.scene;
    // RENDERED keeps a sector from being entered again through visible portals and selects it for
    // lighting. REACHED is also given to some sectors that are found but not drawn. Both are set
    // before the scene test, so a sector without a scene counts too.
    s.flags |= ZO_WORLD3D_SECTORREACHED | ZO_WORLD3D_SECTORRENDERED;
    if (!scene)
        return;
    walk.scene = scene;
    // Drawing has to come before the portal loop: the loop reads the display flags and
    // camera-space placement that this frame's drawing leaves in the portal objects.
    placecamera(w, scene);
    scene->counter = (uint32_t)w->displaytime;
    const bool first = incoming < 0 || !inportal;
    const bool hiddenin = !first && (inportal->flags & ZO_OBJ3D_HIDDEN);
    if (first || hiddenin) {
        drawunclipped(w, index);
    } else {
        float c[3];
        spherecentre(inportal, c);
        // The portal's sphere becomes the sector's clip sphere, so that drawing is limited to what
        // belongs to the opening.
        s.clipx = c[0], s.clipy = c[1], s.clipz = c[2], s.clipradius = inportal->radius;
        // the squared distance against the radius itself, not its square
        if (cameradistance2(w, c) < inportal->radius) {
            // With a radius of 100 this applies within 10 units of the portal's centre; the sector
            // is then drawn without the clip sphere.
            drawunclipped(w, index);
        } else {
            zo_world3d_updateoccluder(w, index);
            zo_scn3d_portaldisplay(scene, w, index, c[0], c[1], c[2], inportal->radius);
        }
    }
    if (hiddenin)
        return; // a sector entered through a hidden portal opens no further portals
    for (int32_t q = 0; q < s.nbportal; q++) {
        zo_tworld3dportal &portal = s.portal[q];
        const int32_t link = portal.link;
        // Portals with a link or object index out of range are skipped, since both are used as
        // array indices right below.
        if (link < 0 || link >= w->nbsector || portal.object < 0 || portal.object >= scene->nbobj3d)
            continue;
        zo_tobj3d *o = &scene->obj3d[portal.object];
        zo_tworld3dsector &target = w->sector[link];
        walk.portal = o;
        // LOCKED is not changed by the walk, while CROSSED holds for one frame and lets a portal
        // be passed only once.
        const bool closed = (portal.flags & (ZO_WORLD3D_PORTALLOCKED | ZO_WORLD3D_PORTALCROSSED));
        // Hidden portal objects have no display result to judge, so they are followed without a
        // screen test. The limit here is the CROSSED flag; RENDERED is not consulted.
        if (o->flags & ZO_OBJ3D_HIDDEN) {
            if (closed)
                continue;
            portal.flags |= ZO_WORLD3D_PORTALCROSSED;
            if (link != incoming)
                displayportal(link, index, o, depth + 1);
            continue;
        }
        if (target.flags & ZO_WORLD3D_SECTORRENDERED) {
            target.flags |= ZO_WORLD3D_SECTORREACHED;
            continue;
        }
        float c[3];
        spherecentre(o, c);
        // A portal counts as seen when its scene displayed it. One that is merely flagged VISIBLE
        // counts only while the squared camera distance is at least its radius.
        const bool seen = (o->flags & ZO_OBJ3D_DISPLAYED) ||
                          ((o->flags & ZO_OBJ3D_VISIBLE) && cameradistance2(w, c) >= o->radius);
        if (!seen) {
            target.flags |= ZO_WORLD3D_SECTORREACHED;
            continue;
        }
        if (first) {
            // Each portal of the starting sector opens a new branch, and all deeper portals of
            // that branch are compared with it.
            walk.mainportal = o;
        } else {
            // A deeper portal can show something only if its circle meets that of the portal just
            // passed. The check costs one projection per circle and may accept too much, since
            // circles enclose the real openings.
            const circle here = screencircle(o);
            if (!overlap(here, screencircle(inportal))) {
                target.flags |= ZO_WORLD3D_SECTORREACHED;
                continue;
            }
            // The first portal of the branch is tested as well: in a chain A, B, C, portal C may
            // overlap B and still lie clear of A. Failing here leaves the target's flags
            // unchanged.
            if (walk.mainportal != o && walk.mainportal &&
                !overlap(here, screencircle(walk.mainportal)))
                continue;
        }
        if (closed) {
            target.flags |= ZO_WORLD3D_SECTORREACHED;
            continue;
        }
        // Marked before descending, so the recursion itself cannot pass this portal again.
        portal.flags |= ZO_WORLD3D_PORTALCROSSED;
        if (link != incoming)
            displayportal(link, index, o, depth + 1);
    }
}

} // namespace

void zo_world3d_startdisplay(zo_tworld3d *world, int32_t time)
{
    if (!world)
        return;
    // Nested starts overwrite the time, so the frame uses the one given last.
    world->displaytime = time;
    // Pairs may nest: start, start, end, end begins 3D once, and only the second end draws.
    if (world->displaydepth++ == 0)
        zo_eng3d_begin3d();
}

void zo_world3d_enddisplay(zo_tworld3d *world, int32_t draw)
{
    if (!world)
        return;
    // An end without a start resets the depth to 0, so the next proper pair works again, and
    // returns without ending a 3D block that was not begun.
    if (--world->displaydepth < 0) {
        world->displaydepth = 0;
        zo_sys_assert("Error, zo_world3d::startdisplay() was not called!", display_source,
                      __LINE__);
        return;
    }
    if (world->displaydepth > 0)
        return;
    // Nothing is drawn, but the 3D block opened by the outermost start must still be closed. The
    // sector flags keep their values from the last drawn frame.
    if (!draw || world->nbsector <= 0) {
        zo_eng3d_end3d();
        return;
    }
    const int32_t current = world->currentsector;
    const bool inside = current >= 0 && current < world->nbsector;
    if (zo_tscn3d *scene = world->sector[inside ? current : 0].scene) {
        scene->camerax = world->camerax;
        scene->cameray = world->cameray;
        scene->cameraz = world->cameraz;
    }
    if (!inside) {
        // With the camera in no sector there is no starting point for a walk. All sectors are
        // flagged as rendered so that lights reach them, then drawn whole.
        for (int32_t k = 0; k < world->nbsector; k++)
            world->sector[k].flags |= ZO_WORLD3D_SECTORREACHED | ZO_WORLD3D_SECTORRENDERED;
        for (int32_t k = 0; k < world->nbsector; k++) {
            zo_tscn3d *scene = world->sector[k].scene;
            if (!scene)
                continue;
            scene->counter = (uint32_t)world->displaytime;
            placecamera(world, scene);
            zo_scn3d_display(scene);
        }
    } else {
        // All sectors are cleared before the walk starts, because it reads the flags of neighbours
        // it has not yet visited.
        for (int32_t k = 0; k < world->nbsector; k++) {
            zo_tworld3dsector &s = world->sector[k];
            s.flags &= ~(uint32_t)(ZO_WORLD3D_SECTORREACHED | ZO_WORLD3D_SECTORRENDERED);
            for (int32_t q = 0; q < s.nbportal; q++)
                s.portal[q].flags &= ~ZO_WORLD3D_PORTALCROSSED;
        }
        // Resetting the state drops the object pointers of the previous frame.
        walk = {world, nullptr, nullptr, nullptr};
        displayportal(current, -1, nullptr, 0);
    }
    zo_eng3d_end3d();
}

// ---------------------------------------------------------------------------
// Occluders and lights

void zo_world3d_updateoccluder(zo_tworld3d *world, int32_t sector)
{
    if (!world || sector < 0 || sector >= world->nbsector || !world->sector[sector].occluder)
        return;
    zo_txarray *list = world->sector[sector].occluder;
    const float *row = world->cameramatrix.cell + 6;
    const float camx = world->camerax, camy = world->cameray, camz = world->cameraz;
    for (void *c = zo_xarray_getcellfirst(list, 0); c; c = zo_xarray_getnextcell(list, c)) {
        auto &o = *static_cast<zo_tworld3doccluder *>(c);
        // Cleared first, so an occluder that fails a test below stays inactive for this frame.
        o.active = 0;
        // A sphere is tested with a cube of its radius, a box with its own half extents. Other
        // types are left inactive.
        float hx = o.radius, hy = o.radius, hz = o.radius;
        if (o.type == ZO_WORLD3D_OCCLUDERBOX)
            hx = o.hx, hy = o.hy, hz = o.hz;
        else if (o.type != ZO_WORLD3D_OCCLUDERSPHERE)
            continue;
        if (!zo_world3d_issphereboxsectorvisible(world, sector, o.x, o.y, o.z, o.radius, hx, hy,
                                                 hz))
            continue;
        // Dot product with the matrix's third row gives the depth of the centre. Centres at depth
        // 1 or less, or at the far clipping limit or beyond, do not occlude.
        const float depth = (o.x - camx) * row[0] + (o.y - camy) * row[1] + (o.z - camz) * row[2];
        if (depth <= 1.0f || depth >= (float)zo_eng3d_getclippingzmax())
            continue;
        o.active = 1;
        // These fields carry the world sphere into the call, which receives their addresses and
        // leaves its result in them. The world values in x, y, z and radius stay intact for the
        // next frame.
        o.screenx = o.x, o.screeny = o.y, o.screendepth = o.z, o.screenradius = o.radius;
        zo_eng3d_getspherevisibilitymin(&world->cameramatrix, camx, camy, camz, &o.screenx,
                                        &o.screeny, &o.screendepth, &o.screenradius);
        // Screen bounds are computed for boxes only; for a sphere these fields are not updated and
        // must not be relied on.
        if (o.type == ZO_WORLD3D_OCCLUDERBOX)
            zo_eng3d_getboxvisibilitymin(&world->cameramatrix, camx, camy, camz, o.x, o.y, o.z, hx,
                                         hy, hz, &o.boxminx, &o.boxmaxx, &o.boxminy, &o.boxmaxy,
                                         &o.boxnear, &o.boxfar);
    }
}

// Lights every sector the last walk rendered, the last first.
template <typename Light>
static void lightsectors(zo_tworld3d *world, Light light, int32_t r, int32_t g, int32_t b, float x,
                         float y, float z, float radius)
{
    if (!world)
        return;
    for (int32_t k = world->nbsector - 1; k >= 0; k--) {
        zo_tworld3dsector &s = world->sector[k];
        if ((s.flags & ZO_WORLD3D_SECTORRENDERED) && s.scene)
            light(s.scene, &s.octree, &world->cameramatrix, r, g, b, world->camerax, world->cameray,
                  world->cameraz, x, y, z, radius);
    }
}

void zo_world3d_addambient(zo_tworld3d *world, int32_t r, int32_t g, int32_t b, float x, float y,
                           float z, float radius)
{
    // Depends on the flags of the last drawn frame, so a sector not rendered then receives no
    // light.
    lightsectors(world, zo_scn3d_addambientstatic, r, g, b, x, y, z, radius);
}

void zo_world3d_addomni(zo_tworld3d *world, int32_t r, int32_t g, int32_t b, float x, float y,
                        float z, float radius)
{
    lightsectors(world, zo_scn3d_addomnistatic, r, g, b, x, y, z, radius);
}

// ---------------------------------------------------------------------------
// Status

static void statusline(const char *label, int32_t value)
{
    char line[128];
    zo_str_copy(line, label);
    zo_str_appenddec(line, value);
    zo_winbox_printconsol(line);
    zo_winbox_showconsol(-1, -1);
}

void zo_world3d_printstatus(zo_tworld3d *world)
{
    if (!world) {
        zo_winbox_printconsol("No world3d in memory");
        zo_winbox_showconsol(-1, -1);
        return;
    }
    zo_winbox_printconsol("");
    zo_winbox_printconsol("World3d status");
    zo_winbox_printconsol("--------------");
    char line[1024];
    zo_str_copy(line, "World3d name:");
    zo_str_append(line, world->name);
    zo_winbox_printconsol(line);
    zo_winbox_showconsol(-1, -1);
    int32_t objects = 0, faces = 0, triangles = 0, points = 0;
    for (int32_t k = 0; k < world->nbsector; k++) {
        zo_tscn3d *scene = world->sector[k].scene;
        if (!scene)
            continue;
        objects += scene->nbobj3d;
        for (int32_t i = 0; i < scene->nbobj3d; i++) {
            // Faces may have more than three points, which is why triangles are counted
            // separately.
            faces += scene->obj3d[i].nbface;
            triangles += zo_obj3d_getnbtriangle(&scene->obj3d[i]);
            points += scene->obj3d[i].nbpoint;
        }
    }
    statusline("Nb textures:", world->nbmaterial);
    statusline("Total objects:", objects);
    statusline("Total faces:", faces);
    statusline("Total triangles:", triangles);
    statusline("Total vertexs:", points);
    statusline("Nb sector:", world->nbsector);
    for (int32_t k = 0; k < world->nbsector; k++) {
        const zo_tworld3dsector &s = world->sector[k];
        zo_str_copy(line, "  world3dsector ");
        zo_str_appenddec(line, k);
        zo_str_append(line, " ");
        zo_str_append(line, s.scene ? s.scene->name : "");
        zo_str_append(line, " link: ");
        // Entries read object/sector, so "3/1 " means portal object 3 leads to sector 1. An entry
        // takes at most 24 characters, so stopping at 990 keeps the text inside the 1024 buffer;
        // further links are left out.
        for (int32_t q = 0; q < s.nbportal && zo_str_getsize(line) < 990; q++) {
            zo_str_appenddec(line, s.portal[q].object);
            zo_str_append(line, "/");
            zo_str_appenddec(line, s.portal[q].link);
            zo_str_append(line, " ");
        }
        zo_winbox_printconsol(line);
        zo_winbox_showconsol(-1, -1);
    }
}
