// World editing and queries: sectors, portals, occluders, the shared material list,
// the user pointer and data, the name and the parent-class pair.
#include <cstring>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/scene/zo_scn3d_intern.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"

// Edits and queries a world through plain pointers and zero-based indexes. The accessors check the
// world and, where one is passed, the index, and answer a bad request with null or 0. Sectors and
// materials sit by value in arrays the world owns, so an address handed out here points into such
// an array and may stop being valid once a cell is inserted or deleted. Deleting a sector releases
// its contents before its cell goes, and inserting a material takes over the caller's allocation.
static const char edit_source[] = "zo_world3d_edit";

// Accepts 0 to nbsector - 1: with 3 sectors, 2 passes while 3 and -1 fail. The world is tested
// first because nbsector is read through it.
static bool validsector(const zo_tworld3d *world, int32_t index)
{
    return world && index >= 0 && index < world->nbsector;
}

// ---------------------------------------------------------------------------
// Sectors

void zo_world3d_unlinksector(zo_tworld3dsector *sector, int32_t link)
{
    if (!sector)
        return;
    for (int32_t k = 0; k < sector->nbportal; k++)
        if (sector->portal[k].link == link) {
            // Returning right after the deletion means one call drops at most one portal, the
            // first whose link matches, and the loop does not go on over an array that has just
            // changed.
            zo_array_deletecelldebug(&sector->nbportal, (void **)&sector->portal,
                                     (int32_t)sizeof(zo_tworld3dportal), k, edit_source, __LINE__);
            return;
        }
}

void zo_world3d_deletesector(zo_tworld3d *world, int32_t index)
{
    if (!validsector(world, index))
        return;
    // the links are dropped one per linked sector: the world is linked again afterwards
    for (int32_t i = 0; i < world->nbsector; i++)
        for (int32_t k = 0; k < world->nbsector; k++)
            zo_world3d_unlinksector(&world->sector[k], i);
    // s points into the sector array, so its contents must be released before the cell is deleted
    // below; after that the address no longer stands for this sector.
    zo_tworld3dsector *s = &world->sector[index];
    zo_world3d_freescn3d(world, s->scene);
    zo_array_freedebug(&s->nbportal, (void **)&s->portal, edit_source, __LINE__);
    zo_octree_deleteall(&s->octree);
    if (s->occluder)
        zo_xarray_freedebug(s->occluder, edit_source, __LINE__);
    zo_array_deletecelldebug(&world->nbsector, (void **)&world->sector,
                             (int32_t)sizeof(zo_tworld3dsector), index, edit_source, __LINE__);
    // Pulls the current index back inside the shortened array. With 3 sectors and current 2, a
    // deletion leaves 2 sectors and current becomes 1; deleting the sole sector leaves it at -1.
    if (world->currentsector >= world->nbsector)
        world->currentsector = world->nbsector - 1;
}

int32_t zo_world3d_getnbsector(zo_tworld3d *world)
{
    return world ? world->nbsector : 0;
}

zo_tworld3dsector *zo_world3d_getindexedsector(zo_tworld3d *world, int32_t index)
{
    return validsector(world, index) ? &world->sector[index] : nullptr;
}

zo_tworld3dsector *zo_world3d_getnamedsector(zo_tworld3d *world, const char *name)
{
    if (!world || !name)
        return nullptr;
    // Sectors without a scene have no name to compare and are skipped; if names repeat, the first
    // in array order wins.
    for (int32_t k = 0; k < world->nbsector; k++)
        if (world->sector[k].scene && zo_str_cmpcase(world->sector[k].scene->name, name) == 0)
            return &world->sector[k];
    return nullptr;
}

// A null argument gives 0, which is also the index of the first sector, so callers have to rule
// out null themselves.
int32_t zo_world3d_getsectorindex(zo_tworld3d *world, zo_tworld3dsector *sector)
{
    if (!world || !sector)
        return 0;
    return zo_array_getcellindex(world->nbsector, world->sector, (int32_t)sizeof(zo_tworld3dsector),
                                 sector);
}

zo_tscn3d *zo_world3d_getsectorscn3d(zo_tworld3dsector *sector)
{
    return sector ? sector->scene : nullptr;
}

// ---------------------------------------------------------------------------
// Portals and occluders

int32_t zo_world3d_getnbportal(zo_tworld3d *world, int32_t sector)
{
    return validsector(world, sector) ? world->sector[sector].nbportal : 0;
}

char *zo_world3d_getportalname(zo_tworld3d *world, int32_t sector, int32_t portal)
{
    if (!validsector(world, sector))
        return nullptr;
    const zo_tworld3dsector &s = world->sector[sector];
    if (portal < 0 || portal >= s.nbportal || !s.scene)
        return nullptr;
    // A portal refers to its object by number, and the file reader stores that number as read, so
    // it is checked against the scene's object count before use. The name returned is the scene's
    // own, not a copy.
    const int32_t o = s.portal[portal].object;
    if (o < 0 || o >= s.scene->nbobj3d)
        return nullptr;
    return s.scene->obj3d[o].name;
}

// Shared lookup for the occluder accessors. A sector may have no occluder list, so the list is
// tested before its cell count is asked for.
static zo_tworld3doccluder *getoccluder(zo_tworld3d *world, int32_t sector, int32_t index)
{
    if (!validsector(world, sector) || !world->sector[sector].occluder || index < 0 ||
        index >= zo_xarray_getnbcell(world->sector[sector].occluder))
        return nullptr;
    return (zo_tworld3doccluder *)zo_xarray_getcell(world->sector[sector].occluder, index, 0);
}

int32_t zo_world3d_getnboccluder(zo_tworld3d *world, int32_t sector)
{
    if (!validsector(world, sector) || !world->sector[sector].occluder)
        return 0;
    return zo_xarray_getnbcell(world->sector[sector].occluder);
}

int32_t zo_world3d_getoccludertype(zo_tworld3d *world, int32_t sector, int32_t index)
{
    const zo_tworld3doccluder *o = getoccluder(world, sector, index);
    return o ? o->type : 0;
}

void zo_world3d_getoccluderpos(zo_tworld3d *world, int32_t sector, int32_t index, float *x,
                               float *y, float *z)
{
    // A missing occluder still writes zeros, so the caller's variables end up defined; outputs
    // passed as null are skipped.
    const zo_tworld3doccluder *o = getoccluder(world, sector, index);
    if (x)
        *x = o ? o->x : 0.0f;
    if (y)
        *y = o ? o->y : 0.0f;
    if (z)
        *z = o ? o->z : 0.0f;
}

// ---------------------------------------------------------------------------
// Materials

int32_t zo_world3d_insertmaterial3d(zo_tworld3d *world, zo_tmaterial3d *material)
{
    // On success the contents move into the world's list and the caller's allocation is freed, so
    // material must come from the zo_mem allocator and must not be used afterwards. The result is
    // the list index; 0 also stands for bad input or a failed insertion.
    if (!world || !material || !material->bitmap)
        return 0;
    scn3d_releasepair(material->parent, material->callback);
    for (int32_t k = 0; k < world->nbmaterial; k++) {
        zo_tmaterial3d &m = world->material[k];
        scn3d_releasepair(m.parent, m.callback);
        // Materials are told apart by bitmap name. A match is overwritten in place, so indexes
        // held elsewhere keep their meaning.
        if (m.bitmap && zo_str_cmpcase(m.bitmap->name, material->bitmap->name) == 0) {
            // A bitmap shared by both materials must survive, since the copied cell still points
            // to it; a different old one loses its place in this cell and is freed.
            if (m.bitmap != material->bitmap)
                zo_bitmap_free(m.bitmap);
            m = *material;
            zo_mem_deallocdebug(material, edit_source, __LINE__);
            return k;
        }
    }
    // Inserting at position nbmaterial appends. With 4 materials the new cell is number 4, the
    // count becomes 5 and the result is 5 - 1 = 4.
    auto *cell = (zo_tmaterial3d *)zo_array_insertcelldebug(
        &world->nbmaterial, (void **)&world->material, (int32_t)sizeof(zo_tmaterial3d),
        world->nbmaterial, edit_source, __LINE__);
    // This exit comes before the deallocation, so the material's memory stays with the caller.
    if (!cell)
        return 0;
    *cell = *material;
    zo_mem_deallocdebug(material, edit_source, __LINE__);
    return world->nbmaterial - 1;
}

int32_t zo_world3d_getnbmaterial3d(zo_tworld3d *world)
{
    return world ? world->nbmaterial : 0;
}

zo_tmaterial3d *zo_world3d_getindexedmaterial3d(zo_tworld3d *world, int32_t index)
{
    if (!world || index < 0 || index >= world->nbmaterial)
        return nullptr;
    return &world->material[index];
}

zo_tmaterial3d *zo_world3d_getnamedmaterial3d(zo_tworld3d *world, const char *name)
{
    if (!world || !name)
        return nullptr;
    for (int32_t k = 0; k < world->nbmaterial; k++)
        if (world->material[k].bitmap && zo_str_cmpcase(world->material[k].bitmap->name, name) == 0)
            return &world->material[k];
    return nullptr;
}

int32_t zo_world3d_getmaterial3dindex(zo_tworld3d *world, zo_tmaterial3d *material)
{
    if (!world || !material)
        return 0;
    return zo_array_getcellindex(world->nbmaterial, world->material,
                                 (int32_t)sizeof(zo_tmaterial3d), material);
}

// ---------------------------------------------------------------------------
// User pointer, user data, name and parent class

void zo_world3d_setuserptr(zo_tworld3d *world, void *pointer)
{
    if (world)
        world->user = pointer;
}

void *zo_world3d_getuserptr(zo_tworld3d *world)
{
    return world ? world->user : nullptr;
}

void zo_world3d_getuserdata(zo_tworld3d *world, int32_t *size, void **block)
{
    if (!world)
        return;
    // With a null world neither output is written. Otherwise the caller gets the world's own
    // block, which a later set or free releases.
    if (size)
        *size = world->nbuserdata;
    if (block)
        *block = world->userdata;
}

void zo_world3d_freeuserdata(zo_tworld3d *world)
{
    // The size decides whether there is a block: at 0 nothing is freed and the pointer is left as
    // it is.
    if (!world || world->nbuserdata == 0)
        return;
    zo_mem_deallocdebug(world->userdata, edit_source, __LINE__);
    // Clearing both fields makes a second call stop at the size test instead of freeing the block
    // twice.
    world->nbuserdata = 0;
    world->userdata = nullptr;
}

void zo_world3d_setuserdata(zo_tworld3d *world, int32_t size, void *block)
{
    if (!world)
        return;
    // The new block is adopted without a copy. It must come from the zo_mem allocator and must not
    // be the block already held, which is freed here first.
    zo_world3d_freeuserdata(world);
    world->nbuserdata = size;
    world->userdata = block;
}

char *zo_world3d_getname(zo_tworld3d *world)
{
    return world ? world->name : nullptr;
}

void *zo_world3d_getparentclass(zo_tworld3d *world)
{
    return world ? world->parent : nullptr;
}

zo_tworld3d *zo_world3d_setparentclass(zo_tworld3d *world, void *parent,
                                       zo_tworld3dcallback callback)
{
    if (world) {
        world->parent = parent;
        world->callback = callback;
    }
    // Hands back the world it was given, null included, so the call can be nested in another
    // expression.
    return world;
}
