// World record: freeing, the shared material list, sectors, the sector octrees and the
// repair of a loaded or built world.
#include "engine/3d/world/zo_world3d.h"

#include <cmath>
#include <cstring>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/scene/zo_scn3d_intern.h"
#include "engine/3d/scene/zo_scn3d_toolsintern.h"
#include "engine/3d/world/zo_world3d_intern.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/winbox/zo_winbox.h"

// Keeps one material list for all the scenes of a world and looks after its sectors.
// zo_world3d_updatescn3d merges a scene's materials into that list by picture name; from then on
// both point at the same picture and the world owns it, so such a scene must be freed through
// zo_world3d_freescn3d. zo_world3d_check repairs each sector in a fixed order: scene, portals,
// octree pointers. The octree callbacks identify an object by its index in the scene, which is how
// pointers are found again after objects have moved.
static const char world_source[] = "zo_world3d";

// ---------------------------------------------------------------------------
// Materials

void zo_world3d_freescn3d(zo_tworld3d *world, zo_tscn3d *scene)
{
    if (!world || !scene)
        return;
    // The pictures belong to the world and may be in use by other scenes, so the pointers are
    // cleared before zo_scn3d_free can reach them.
    for (int32_t k = 0; k < scene->nbmaterial; k++)
        scene->material[k].bitmap = nullptr;
    zo_scn3d_free(scene);
}

void zo_world3d_updatescn3d(zo_tworld3d *world, zo_tscn3d *scene)
{
    if (!world || !scene || scene->nbmaterial <= 0)
        return;
    for (int32_t k = 0; k < scene->nbmaterial; k++) {
        zo_tmaterial3d *sm = &scene->material[k];
        int32_t found = -1;
        // A material without a picture has no name to match by, so it skips the search and is
        // appended.
        for (int32_t w = 0; w < world->nbmaterial && found < 0 && sm->bitmap; w++) {
            zo_tbitmap *wp = world->material[w].bitmap;
            if (wp && zo_str_cmpcase(zo_bitmap_getname(wp), zo_bitmap_getname(sm->bitmap)) == 0)
                found = w;
        }
        if (found < 0) {
            auto *cell = (zo_tmaterial3d *)zo_array_insertcelldebug(
                &world->nbmaterial, (void **)&world->material, (int32_t)sizeof(zo_tmaterial3d),
                world->nbmaterial, world_source, __LINE__);
            if (cell) {
                *cell = *sm;
                // The new entry takes over the picture but not the wrapper, which stays with the
                // scene's material; otherwise two records would release the same one.
                cell->parent = nullptr;
                cell->callback = nullptr;
            }
            continue;
        }
        zo_tmaterial3d *wm = &world->material[found];
        // a scene merged before already shares the world's picture
        if (sm->bitmap != wm->bitmap) {
            // The world's picture record survives because other scenes may point at it; the
            // scene's record is merged into it and only its block is freed.
            zo_bitmap_merge(wm->bitmap, sm->bitmap);
            zo_mem_deallocdebug(sm->bitmap, world_source, __LINE__);
            sm->bitmap = wm->bitmap;
        }
        // Both wrappers are released before the copy overwrites the entry. The scene merged last
        // decides the settings of a shared material.
        scn3d_releasepair(sm->parent, sm->callback);
        scn3d_releasepair(wm->parent, wm->callback);
        *wm = *sm;
    }
}

static int32_t materialorder(void *a, void *b, void *)
{
    const zo_tbitmap *pa = ((zo_tmaterial3d *)a)->bitmap, *pb = ((zo_tmaterial3d *)b)->bitmap;
    const char *na = pa ? pa->name : "", *nb = pb ? pb->name : "";
    // Equal names answer 0, the same as names already in order, so the sort has no reason to swap
    // them.
    return zo_str_cmpcase(na, nb) > 0 ? 1 : 0;
}

void zo_world3d_sortmaterial3d(zo_tworld3d *world)
{
    if (!world || world->nbmaterial < 2)
        return;
    // Sorting moves the entries, so indices and pointers into the list do not survive it. Scenes
    // are unaffected, as they hold picture pointers and not entries.
    zo_tmaterial3d spare;
    zo_array_sort(world->nbmaterial, world->material, (int32_t)sizeof(zo_tmaterial3d),
                  materialorder, &spare, nullptr);
}

void world3d_checkscene(zo_tworld3d *world, zo_tscn3d *scene)
{
    if (!scene)
        return;
    // the check frees the pictures of the materials it purges and may add one: it works
    // on pictures of the scene's own, which then merge back into the world's list
    for (int32_t k = 0; k < scene->nbmaterial; k++)
        scene->material[k].bitmap = zo_bitmap_copy(scene->material[k].bitmap);
    zo_scn3d_check(scene);
    // The copies keep their names, so the merge finds the entries they came from and folds them
    // back into the shared pictures.
    zo_world3d_updatescn3d(world, scene);
}

// ---------------------------------------------------------------------------
// Record and sectors

// Frees what one sector owns; the record stays.
static void freesector(zo_tworld3d *world, zo_tworld3dsector *s)
{
    zo_octree_deleteall(&s->octree);
    zo_world3d_freescn3d(world, s->scene);
    s->scene = nullptr;
    zo_array_freedebug(&s->nbportal, (void **)&s->portal, world_source, __LINE__);
    if (s->occluder)
        zo_xarray_freedebug(s->occluder, world_source, __LINE__);
    s->occluder = nullptr;
}

void zo_world3d_free(zo_tworld3d *world)
{
    if (!world)
        return;
    for (int32_t k = 0; k < world->nbsector; k++)
        freesector(world, &world->sector[k]);
    zo_array_freedebug(&world->nbsector, (void **)&world->sector, world_source, __LINE__);
    // The sector scenes gave up their picture pointers without freeing them, so each entry's
    // picture is freed here, once.
    for (int32_t k = 0; k < world->nbmaterial; k++) {
        zo_tmaterial3d &m = world->material[k];
        zo_bitmap_free(m.bitmap);
        m.bitmap = nullptr;
        scn3d_releasepair(m.parent, m.callback);
    }
    zo_array_freedebug(&world->nbmaterial, (void **)&world->material, world_source, __LINE__);
    zo_world3d_freeuserdata(world);
    scn3d_releasepair(world->parent, world->callback);
    zo_mem_deallocdebug(world, world_source, __LINE__);
}

int32_t zo_world3d_insertsector(zo_tworld3d *world, zo_tscn3d *scene)
{
    if (!world || !scene)
        return -1;
    auto *s = (zo_tworld3dsector *)zo_array_insertcelldebug(
        &world->nbsector, (void **)&world->sector, (int32_t)sizeof(zo_tworld3dsector),
        world->nbsector, world_source, __LINE__);
    if (!s)
        return -1;
    // Ownership passes only here: on the -1 answers above the caller still has to free the scene.
    // The insertion may move the array, so earlier sector pointers must be fetched again.
    s->scene = scene;
    zo_world3d_updatescn3d(world, scene);
    return world->nbsector - 1;
}

void world3d_makecube(zo_tscn3d *scene, int32_t index, float r)
{
    zo_render_shader(0, 0, 255, 255, 255, 255, ZO_RENDER_FLAT);
    // the renderer's box sides: the same faces and corner order, wound outwards
    for (const auto &side : zo_render_boxcorner) {
        zo_render_begin(ZO_RENDER_BEGINONESIDED);
        for (const auto &c : side) {
            zo_render_vertex(c[0] * r, c[1] * r, c[2] * r, 0, 0, 0);
            zo_render_mapchannel(0, 0);
        }
        // Ends the primitive without drawing it; the renderer serves only to collect the corners
        // for the face inserted next.
        zo_render_abort();
        zo_scn3d_insertobj3dsimpleface(scene, index, 3, 1, 0, 255, 255, 255, 255, ZO_RENDER_FLAT,
                                       0);
    }
    zo_tobj3d *o = &scene->obj3d[index];
    // Each side brought its own corners, and the weld joins those that coincide.
    zo_obj3d_weld(o);
    zo_obj3d_facemap(o, -1);
    zo_obj3d_hide(o);
}

zo_tworld3d *zo_world3d_createemptyworld3d()
{
    zo_tscn3d *scene = zo_scn3d_new();
    if (!scene)
        return nullptr;
    zo_scn3d_setname(scene, "sector_null");
    world3d_makecube(scene, zo_scn3d_insertobj3d(scene, "sector_null", 0, 0, 0), 32767.0f);
    zo_scn3d_check(scene);
    zo_scn3d_sortobj3d(scene);
    auto *world =
        (zo_tworld3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tworld3d), world_source, __LINE__);
    zo_str_copy(world->name, "Emptyworld");
    // On failure the scene was not taken over, so it is freed here and the world comes back
    // without a sector.
    if (zo_world3d_insertsector(world, scene) < 0)
        zo_scn3d_free(scene);
    return world;
}

// ---------------------------------------------------------------------------
// Check

static void report(int32_t sector, bool coloured)
{
    // The text has 54 characters and a 32-bit number at most 11, so 96 bytes leave room to spare.
    char line[96];
    zo_str_copy(line, "zo_world3d_check(): Invalid portal removed in sector: ");
    zo_str_appenddec(line, sector);
    if (coloured)
        zo_winbox_printcolorconsol(line, 0x8000);
    else
        zo_winbox_printconsol(line);
    zo_winbox_showconsol(-1, -1);
}

static void removeportal(zo_tworld3dsector *s, int32_t at)
{
    // Later portals move down by one, so a loop that removes at its index must look at that index
    // again.
    zo_array_deletecelldebug(&s->nbportal, (void **)&s->portal, (int32_t)sizeof(zo_tworld3dportal),
                             at, world_source, __LINE__);
}

static int32_t findlink(const zo_tworld3dsector *s, int32_t link)
{
    for (int32_t k = 0; k < s->nbportal; k++)
        if (s->portal[k].link == link)
            return k;
    return -1;
}

void zo_world3d_check(zo_tworld3d *world)
{
    if (!world)
        return;
    for (int32_t i = 0; i < world->nbsector; i++) {
        zo_tworld3dsector *s = &world->sector[i];
        // Comes before the object count is read, so that portals are tested against the scene as
        // the check leaves it.
        world3d_checkscene(world, s->scene);
        const int32_t nbobject = s->scene ? s->scene->nbobj3d : 0;
        for (int32_t p = 0; p < s->nbportal;) {
            // A copy, because removing a portal shifts the cells and a pointer would then show the
            // next one.
            const zo_tworld3dportal portal = s->portal[p];
            if (portal.link < 0 || portal.link >= world->nbsector) {
                removeportal(s, p);
                report(i, false);
                continue;
            }
            if (portal.object < 0 || portal.object >= nbobject) {
                // the portal back from the linked sector goes too; here the portal
                // examined goes itself, not an earlier valid one with the same link
                if (portal.link != i) {
                    // Example: in sector 0, a portal to sector 2 names object 9 of 5. Sector 2
                    // loses its first portal back to 0, then sector 0 loses this one. The index p
                    // stays valid since the other list belongs to a different sector.
                    zo_tworld3dsector *linked = &world->sector[portal.link];
                    const int32_t back = findlink(linked, i);
                    if (back >= 0)
                        removeportal(linked, back);
                }
                removeportal(s, p);
                report(i, true);
                continue;
            }
            p++;
        }
        // Last for the sector, as the check may have moved the objects the tree points at.
        if (s->scene)
            zo_octree_updatepointer(&s->octree, zo_world3d_updateoctreecallback, s->scene);
    }
    zo_world3d_sortmaterial3d(world);
}

// ---------------------------------------------------------------------------
// Octrees

void *zo_world3d_updateoctreecallback(int32_t id, void *scene)
{
    auto *s = (zo_tscn3d *)scene;
    if (!s || id < 0 || id >= s->nbobj3d)
        return nullptr;
    return &s->obj3d[id];
}

void *zo_world3d_insertoctreecallback(float *ex, float *ey, float *ez, float *radius, int32_t *id,
                                      void *scene, int32_t mode, float cx, float cy, float cz)
{
    auto *s = (zo_tscn3d *)scene;
    if (!radius || !s || !id || !ex || !ey || !ez)
        return nullptr;
    if (mode == 0) {
        // Finds the first object from *id on that fits the box around cx, cy, cz with half sizes
        // *ex, *ey, *ez. Its index goes back into *id; without a match the outputs stay untouched.
        for (int32_t k = *id < 0 ? 0 : *id; k < s->nbobj3d; k++) {
            const zo_tobj3d &o = s->obj3d[k];
            // Half size plus centre offset is the reach needed from the box's centre. In a box of
            // half size 10, an object of half size 3 fits at offset 4, needing 7, but not at
            // offset 8, needing 11.
            const float nx = o.sizex + std::fabs(o.posx + o.spherex - cx);
            const float ny = o.sizey + std::fabs(o.posy + o.spherey - cy);
            const float nz = o.sizez + std::fabs(o.posz + o.spherez - cz);
            if (nx <= *ex && ny <= *ey && nz <= *ez) {
                *id = k;
                *ex = nx;
                *ey = ny;
                *ez = nz;
                *radius = std::sqrt(nx * nx + ny * ny + nz * nz);
                return &s->obj3d[k];
            }
        }
        return nullptr;
    }
    if ((mode != 1 && mode != 2) || *id < 0 || *id >= s->nbobj3d)
        return nullptr;
    zo_tobj3d &o = s->obj3d[*id];
    // Mode 1 answers the object's centre and leaves the radius alone; mode 2 answers its half
    // sizes and the radius of the sphere around them.
    if (mode == 1) {
        *ex = o.posx + o.spherex;
        *ey = o.posy + o.spherey;
        *ez = o.posz + o.spherez;
    } else {
        *ex = o.sizex;
        *ey = o.sizey;
        *ez = o.sizez;
        *radius = std::sqrt(o.sizex * o.sizex + o.sizey * o.sizey + o.sizez * o.sizez);
    }
    return &o;
}

void zo_world3d_deleteoctree(zo_tworld3d *world)
{
    if (!world)
        return;
    for (int32_t k = 0; k < world->nbsector; k++) {
        zo_octree_deleteall(&world->sector[k].octree);
        zo_scn3d_deleteoctree(world->sector[k].scene);
    }
}

// Box of the scene's static objects; of all objects when every one is animated. False
// for a scene without objects.
static bool sectorbox(const zo_tscn3d *scene, float lo[3], float hi[3])
{
    bool any = false;
    for (int32_t pass = 0; pass < 2 && !any; pass++)
        for (int32_t k = 0; k < scene->nbobj3d; k++) {
            const zo_tobj3d &o = scene->obj3d[k];
            if (pass == 0 && (o.nbquatern || o.nbmorph))
                continue;
            const float c[3] = {o.posx + o.spherex, o.posy + o.spherey, o.posz + o.spherez};
            const float h[3] = {o.sizex, o.sizey, o.sizez};
            for (int32_t a = 0; a < 3; a++) {
                // any turns true only after all three axes, so the first object sets every bound
                // and lo and hi need no starting value.
                if (!any || c[a] - h[a] < lo[a])
                    lo[a] = c[a] - h[a];
                if (!any || c[a] + h[a] > hi[a])
                    hi[a] = c[a] + h[a];
            }
            any = true;
        }
    return any;
}

void zo_world3d_insertoctree(zo_tworld3d *world)
{
    if (!world)
        return;
    // The old trees go first, since the assignment below would overwrite the only reference to
    // their nodes.
    zo_world3d_deleteoctree(world);
    const float depth = scn3dtools_octreedepth();
    for (int32_t k = 0; k < world->nbsector; k++) {
        zo_tworld3dsector *s = &world->sector[k];
        if (!s->scene)
            continue;
        zo_scn3d_insertoctree(s->scene);
        float lo[3], hi[3];
        if (!sectorbox(s->scene, lo, hi))
            continue;
        // Takes a centre and half sizes: bounds of -2 and 13 on an axis become 5.5 and 7.5.
        zo_toctree *tree =
            zo_octree_new(zo_world3d_insertoctreecallback, s->scene, (lo[0] + hi[0]) * 0.5f,
                          (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f, (hi[0] - lo[0]) * 0.5f,
                          (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f, depth);
        if (!tree)
            continue;
        // The root is copied into the sector, which now owns what hangs below it; only the root's
        // own block is freed, not the tree.
        s->octree = *tree;
        zo_mem_deallocdebug(tree, world_source, __LINE__);
    }
}
