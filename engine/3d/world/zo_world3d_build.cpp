// Building a world from one authored scene whose object names carry the structure, and
// converting a world back into one scene.
#include <cmath>
#include <cstring>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/scene/zo_scn3d_toolsintern.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/3d/world/zo_world3d_intern.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"
#include "engine/winbox/zo_winbox.h"

// Turns one authored scene into a world of sectors, and flattens a world back into a single scene.
// Object names select the roles: lights are dropped, root sector objects are cut out as scenes of
// their own, occluder objects become records and portal objects become links between sectors. The
// given scene is first edited in place, then copied once per sector, and finally freed. The order
// of the later passes matters: occluder objects leave the sector scenes before portals store
// object indices, and portals are matched only once all sectors exist.
static const char build_source[] = "zo_world3d_build";

enum { WARNING_COLOR = 0x8000 };

// Prefix tests over the first characters of the name, ASCII case ignored.
static bool hasprefix(const char *name, const char *prefix)
{
    // Only the name is lowered, so prefixes must be passed in lower case. A name shorter than the
    // prefix fails at its terminator, before anything past its end is read.
    const size_t n = std::strlen(prefix);
    for (size_t k = 0; k < n; k++) {
        char a = name[k], b = prefix[k];
        if (a >= 'A' && a <= 'Z')
            a = (char)(a - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}
static bool islight(const zo_tobj3d &o)
{
    return hasprefix(o.name, "light_");
}
static bool issector(const zo_tobj3d &o)
{
    return hasprefix(o.name, "sector_");
}
static bool isportal(const zo_tobj3d &o)
{
    return hasprefix(o.name, "portal_");
}

static void say(const char *text)
{
    zo_winbox_printconsol(text);
    zo_winbox_showconsol(-1, -1);
}

static void saynumber(const char *text, int32_t n)
{
    // The copy and append calls get no buffer size, so a label must leave room for up to 11
    // characters of number and the terminator.
    char line[96];
    zo_str_copy(line, text);
    zo_str_appenddec(line, n);
    say(line);
}

static void spherecentre(const zo_tobj3d &o, float c[3])
{
    // The sphere offset is added to the position as it stands; no rotation of the object is
    // applied.
    c[0] = o.posx + o.spherex;
    c[1] = o.posy + o.spherey;
    c[2] = o.posz + o.spherez;
}

// Whether the point lies inside the object's closed surface: a ray along +x crosses
// its faces (as fans, world positions) an odd number of times. The ray is moved off
// the point by a hair so that it does not run through shared edges and corners.
static bool inside(const zo_tobj3d &o, const float point[3])
{
    const float p[3] = {point[0], point[1] + 1.3e-4f * (1.0f + std::fabs(point[1])),
                        point[2] + 2.7e-4f * (1.0f + std::fabs(point[2]))};
    int32_t crossings = 0;
    for (int32_t f = 0; f < o.nbface; f++) {
        const zo_tobj3dface &face = o.face[f];
        // A face whose point range leaves the facepoint table is ignored instead of being read out
        // of bounds.
        if (face.firstfacepoint < 0 || face.firstfacepoint + face.nbpoint > o.nbfacepoint)
            continue;
        auto corner = [&](int32_t c, float v[3]) {
            const int32_t i = o.facepoint[face.firstfacepoint + c].point;
            v[0] = o.point[3 * i] + o.posx;
            v[1] = o.point[3 * i + 1] + o.posy;
            v[2] = o.point[3 * i + 2] + o.posz;
        };
        float a[3], b[3], c[3];
        // A face of n points yields n - 2 triangles that share corner 0: four points give (0,1,2)
        // and (0,2,3). Faces with fewer than three points add nothing.
        for (int32_t j = 0; j + 2 < face.nbpoint; j++) {
            corner(0, a);
            corner(j + 1, b);
            corner(j + 2, c);
            // the ray's (y, z) inside the triangle's projection, then its x beyond p
            const float d = (b[1] - a[1]) * (c[2] - a[2]) - (c[1] - a[1]) * (b[2] - a[2]);
            // A zero area in the (y, z) projection means the triangle lies edge-on to the ray;
            // skipping it also avoids the division by zero below.
            if (d == 0.0f)
                continue;
            // u and v are the weights of b and c. With a = (5,0,0), b = (5,4,0), c = (5,0,4) and p
            // = (0,1,1), d is 16, u and v are both 0.25, and x is 5. That is beyond p, so one
            // crossing counts.
            const float u = ((p[1] - a[1]) * (c[2] - a[2]) - (c[1] - a[1]) * (p[2] - a[2])) / d;
            const float v = ((b[1] - a[1]) * (p[2] - a[2]) - (p[1] - a[1]) * (b[2] - a[2])) / d;
            if (u < 0.0f || v < 0.0f || u + v > 1.0f)
                continue;
            const float x = a[0] + u * (b[0] - a[0]) + v * (c[0] - a[0]);
            crossings += x > p[0];
        }
    }
    return crossings % 2 == 1;
}

static void deletelights(zo_tscn3d *scene)
{
    // After a deletion the next object takes index k, so k advances only when the object stays.
    for (int32_t k = 0; k < scene->nbobj3d;) {
        if (islight(scene->obj3d[k]))
            zo_scn3d_deleteobj3d(scene, k);
        else
            k++;
    }
}

// A root sector object enclosing the scene when the author made none.
static void makesectornull(zo_tscn3d *scene)
{
    // Only roots are examined: a sector object below some other parent does not stop the enclosing
    // sector from being made.
    for (int32_t k = 0; k < scene->nbroot; k++) {
        const int32_t r = scene->root[k];
        if (r >= 0 && r < scene->nbobj3d && issector(scene->obj3d[r]))
            return;
    }
    // The sphere is measured before the new object is inserted, so it covers the authored objects
    // only.
    float x, y, z, radius;
    zo_scn3d_calculatesphere(scene, &x, &y, &z, &radius);
    const int32_t index = zo_scn3d_insertobj3d(scene, "sector_null", x, y, z);
    if (index < 0)
        return;
    world3d_makecube(scene, index, radius);
    // Every other parentless object goes under the new sector, which makes the whole scene descend
    // from one sector root.
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        if (k != index && zo_scn3d_getobj3dparent(scene, k) == -1)
            zo_scn3d_linkobj3d(scene, k, index);
}

static void attachloose(zo_tscn3d *scene)
{
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        if (issector(scene->obj3d[k]) || zo_scn3d_getobj3dparent(scene, k) != -1)
            continue;
        float c[3];
        spherecentre(scene->obj3d[k], c);
        int32_t holder = -1, nearest = -1;
        float best = 0.0f;
        // Containment decides first. Where sectors overlap, the one with the lowest object index
        // wins, because the loop ends at the first holder.
        for (int32_t s = 0; s < scene->nbobj3d && holder < 0; s++)
            if (issector(scene->obj3d[s]) && inside(scene->obj3d[s], c))
                holder = s;
        // This loop runs only when no sector contains the centre. It picks the sector with the
        // nearest sphere centre by squared distance: offsets (3,4,0) and (0,0,6) give 25 and 36,
        // so the first is taken.
        for (int32_t s = 0; s < scene->nbobj3d && holder < 0; s++) {
            if (!issector(scene->obj3d[s]))
                continue;
            float sc[3];
            spherecentre(scene->obj3d[s], sc);
            const float d = (sc[0] - c[0]) * (sc[0] - c[0]) + (sc[1] - c[1]) * (sc[1] - c[1]) +
                            (sc[2] - c[2]) * (sc[2] - c[2]);
            if (nearest < 0 || d < best) {
                nearest = s;
                best = d;
            }
        }
        // Without a sector object in the scene both indices are -1 and the object stays loose. The
        // cut keeps only a sector root and its descendants, so a loose object would reach no
        // sector.
        const int32_t parent = holder >= 0 ? holder : nearest;
        if (parent >= 0)
            zo_scn3d_linkobj3d(scene, k, parent);
    }
}

// The sector object's part of the scene as a scene of its own.
static zo_tscn3d *cutsector(zo_tscn3d *scene, int32_t root)
{
    scn3dtools_progress progress("Creating sector...");
    progress.show(0);
    // Working on a full copy leaves the source scene and its indices unchanged for the next sector
    // to be cut.
    zo_tscn3d *copy = zo_scn3d_copy(scene);
    if (!copy)
        return nullptr;
    zo_scn3d_setname(copy, scene->obj3d[root].name);
    // indices shift as objects go: the sector object is followed by name and record
    const int32_t total = copy->nbobj3d;
    // Tracks the sector object inside the copy. If it sits at 5 and object 2 is deleted, it moves
    // to 4; without the adjustment the descendant test would use the wrong object.
    int32_t keep = root;
    progress.text = "Building sector...";
    for (int32_t k = 0, seen = 0; k < copy->nbobj3d; seen++) {
        // Counts objects looked at against the original total, since the copy shrinks meanwhile.
        // With 8 objects, the fifth shows 4 * 256 / 8 = 128, half of the full 256.
        progress.show(seen * 256 / total);
        if (k == keep || zo_scn3d_isparentobj3d(copy, k, keep)) {
            k++;
            continue;
        }
        zo_scn3d_deleteobj3d(copy, k);
        if (k < keep)
            keep--;
    }
    progress.text = "Creating sector...";
    progress.show(256);
    // Covers the kept root as well as sector objects nested below it, which came along as
    // descendants.
    for (int32_t k = 0; k < copy->nbobj3d; k++)
        if (issector(copy->obj3d[k]))
            zo_scn3d_unlinkobj3d(copy, k);
    zo_scn3d_check(copy);
    zo_scn3d_sortobj3d(copy);
    return copy;
}

static void buildoccluders(zo_tworld3d *world, int32_t index)
{
    zo_tworld3dsector *s = &world->sector[index];
    saynumber("Building occluders sector: ", index);
    zo_tscn3d *scene = s->scene;
    for (int32_t k = 0; k < scene->nbobj3d;) {
        zo_tobj3d *o = &scene->obj3d[k];
        const bool sphere = hasprefix(o->name, "occluder_");
        if (!sphere && !hasprefix(o->name, "antiportal_")) {
            k++;
            continue;
        }
        say(o->name);
        // The list is created on the first occluder, so a sector without one keeps a null list,
        // which the display code tests for.
        if (!s->occluder)
            s->occluder = zo_xarray_newarraydebug((int32_t)sizeof(zo_tworld3doccluder),
                                                  build_source, __LINE__);
        auto *c = s->occluder ? (zo_tworld3doccluder *)zo_xarray_insertcellenddebug(
                                    s->occluder, build_source, __LINE__)
                              : nullptr;
        if (c && sphere) {
            c->type = ZO_WORLD3D_OCCLUDERSPHERE;
            zo_obj3d_getpos(o, &c->x, &c->y, &c->z);
            c->radius = zo_obj3d_getsphere(o);
            c->hx = c->hy = c->hz = c->radius;
        } else if (c) {
            float lo[3], hi[3];
            // the box is in world positions
            zo_obj3d_calculatebox(o, &lo[0], &hi[0], &lo[1], &hi[1], &lo[2], &hi[2]);
            // Centre and half extents come from the box limits: -2 to 6 gives centre 2 and half
            // extent 4. The radius is the half diagonal, so half extents 3, 4 and 12 give 13 and
            // the sphere encloses the box.
            c->type = ZO_WORLD3D_OCCLUDERBOX;
            c->x = (lo[0] + hi[0]) * 0.5f;
            c->y = (lo[1] + hi[1]) * 0.5f;
            c->z = (lo[2] + hi[2]) * 0.5f;
            c->hx = (hi[0] - lo[0]) * 0.5f;
            c->hy = (hi[1] - lo[1]) * 0.5f;
            c->hz = (hi[2] - lo[2]) * 0.5f;
            c->radius = std::sqrt(c->hx * c->hx + c->hy * c->hy + c->hz * c->hz);
        }
        // The object goes even when no record could be made, so it is not drawn as ordinary
        // geometry. The index stays put because the next object moves into it.
        zo_scn3d_deleteobj3d(scene, k);
    }
    world3d_checkscene(world, scene);
    zo_scn3d_sortobj3d(scene);
}

static bool haslink(const zo_tworld3dsector &s, int32_t link)
{
    for (int32_t p = 0; p < s.nbportal; p++)
        if (s.portal[p].link == link)
            return true;
    return false;
}

static void buildportals(zo_tworld3d *world, int32_t index)
{
    saynumber("Building portals sector: ", index);
    zo_tscn3d *scene = world->sector[index].scene;
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        const zo_tobj3d &p = scene->obj3d[k];
        if (!isportal(p))
            continue;
        // Searches the portal objects of all other sectors for the nearest position, with no
        // distance limit. Matching doorway portals placed at the same spot give distance 0. Each
        // sector searches for itself, so a link one way does not by itself create the link back.
        int32_t found = -1;
        float best = 0.0f;
        for (int32_t t = 0; t < world->nbsector; t++) {
            const zo_tscn3d *other = world->sector[t].scene;
            if (t == index || !other)
                continue;
            for (int32_t j = 0; j < other->nbobj3d; j++) {
                const zo_tobj3d &q = other->obj3d[j];
                if (!isportal(q))
                    continue;
                const float dx = q.posx - p.posx, dy = q.posy - p.posy, dz = q.posz - p.posz;
                const float d = dx * dx + dy * dy + dz * dz;
                if (found < 0 || d < best) {
                    found = t;
                    best = d;
                }
            }
        }
        zo_tworld3dsector *s = &world->sector[index];
        // One portal per neighbour: when two portal objects lead to the same sector, the first in
        // object order keeps the link.
        if (found < 0 || haslink(*s, found))
            continue;
        auto *portal = (zo_tworld3dportal *)zo_array_insertcelldebug(
            &s->nbportal, (void **)&s->portal, (int32_t)sizeof(zo_tworld3dportal), s->nbportal,
            build_source, __LINE__);
        if (portal)
            *portal = {0, found, k};
    }
    if (world->sector[index].nbportal == 0) {
        char line[96];
        zo_str_copy(line, "zo_world3d_build() warning: no portal found in sector: ");
        zo_str_appenddec(line, index);
        zo_winbox_printcolorconsol(line, WARNING_COLOR);
        zo_winbox_showconsol(-1, -1);
    }
    world3d_checkscene(world, scene);
    zo_scn3d_sortobj3d(scene);
}

// Takes over the scene: it is modified, then freed, so the caller must not use it after a non-null
// call. A null scene gives null; a null name becomes an empty one.
zo_tworld3d *zo_world3d_build(const char *name, zo_tscn3d *scene)
{
    if (!scene)
        return nullptr;
    auto *world =
        (zo_tworld3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tworld3d), build_source, __LINE__);
    zo_str_copy(world->name, name ? name : "");
    zo_scn3d_deleteoctree(scene);
    deletelights(scene);
    zo_winbox_printconsol("");
    zo_winbox_printconsol("Building level");
    zo_winbox_printconsol("--------------");
    zo_winbox_showconsol(-1, -1);
    say("Building sectors...");
    makesectornull(scene);
    attachloose(scene);
    // the root list changes as sectors are cut from copies: walk a snapshot of it
    const int32_t nbroot = scene->nbroot;
    for (int32_t r = 0; r < nbroot; r++) {
        const int32_t root = scene->root[r];
        if (root < 0 || root >= scene->nbobj3d || !issector(scene->obj3d[root]))
            continue;
        char line[96];
        zo_str_copy(line, "Sector found: ");
        zo_str_append(line, scene->obj3d[root].name);
        say(line);
        zo_tscn3d *sector = cutsector(scene, root);
        // An accepted sector scene belongs to the world; a refused one is freed here.
        if (sector && zo_world3d_insertsector(world, sector) < 0)
            zo_scn3d_free(sector);
    }
    zo_scn3d_free(scene);
    for (int32_t k = 0; k < world->nbsector; k++)
        buildoccluders(world, k);
    // A separate loop, because matching portals reads the scenes of all sectors, and those must
    // already be free of occluder objects.
    for (int32_t k = 0; k < world->nbsector; k++)
        buildportals(world, k);
    say("Building octree...");
    zo_world3d_insertoctree(world);
    say("Checking world...");
    zo_world3d_check(world);
    return world;
}

// Merges copies, so the world stays intact and the caller owns the result. Occluder objects
// removed during a build do not come back, since only the sector scenes are merged. An empty world
// gives null.
zo_tscn3d *zo_world3d_converttoscn3d(zo_tworld3d *world)
{
    if (!world || world->nbsector <= 0)
        return nullptr;
    scn3dtools_progress progress("Converting world3d to scn3d...");
    progress.show(0);
    zo_tscn3d *result = zo_scn3d_copy(world->sector[0].scene);
    for (int32_t k = 1; k < world->nbsector && result; k++) {
        zo_tscn3d *copy = zo_scn3d_copy(world->sector[k].scene);
        zo_scn3d_mergescn3d(result, copy);
        zo_scn3d_free(copy);
        progress.show(k * 256 / world->nbsector);
    }
    progress.show(256);
    return result;
}
