// Skin record: life cycle (new, load, save, copy, check, free), the SKIN chunk and
// entering and leaving a world's rendering.
#include "engine/3d/world/zo_skin.h"

#include <cstring>
#include <initializer_list>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_skin_intern.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"

// Manages skins whose levels each hold a scene and a list of welds pairing vertices of two
// objects, with one animation list for the whole skin. Installing lends the key arrays of level 0
// to objects of the same name in the other levels, so the loans must be taken back before scenes
// are freed. Loading opens the SKIN chunk, chooses record layouts by its version and runs separate
// readers for scenes, welds and animations; a failure in one frees the whole record. Saving writes
// matching chunks, and their order alone tells which level a scene or weld list belongs to.
extern const char skin_source[] = "zo_skin";
static const char loader[] = "zo_skin_loadchunck";

// The V_ values are thresholds: a file whose version is at or above one has that layout, a lower
// one gets the older branch. A file without a version counts as 0 and so takes the oldest branch
// everywhere.
enum : int32_t {
    CHUNKHEADER = 8,
    NAMESIZE = 512,
    V_NAMEDANIM = 0x804,  // records field by field, name first
    V_ANIMBLEND = 0x1608, // blend stored
    V_BLENDANIM = 0x1609, // blendanim stored
    V_PACKEDNAME = 0x1853,
    V_OLDWELDEND = 0x1860, // from here: link count first
    V_WELD3 = 0x1864,      // from here: three header words, not four
    OLDANIMSIZE = 268,     // name 256, start, size, event
    OLDANIMNAME = 256,
    LINKSIZE = 8,
};

// ---------------------------------------------------------------------------
// Helpers

zo_tskinvertexlink *skin_links(zo_txarray *links, int32_t *count)
{
    *count = links ? zo_xarray_getnbcell(links) : 0;
    // An existing but empty list also gives null, so callers must loop on the count and not test
    // the list itself.
    return *count > 0 ? (zo_tskinvertexlink *)zo_xarray_getptrcell(links) : nullptr;
}

void skin_freewelds(zo_tskin *skin, int32_t level)
{
    // Each weld owns its link list, and the only pointer to it lies in the weld array, so the
    // lists go before the array.
    for (int32_t w = 0; w < skin->nbweld[level]; w++)
        if (skin->weld[level][w].vertexlink)
            zo_xarray_freedebug(skin->weld[level][w].vertexlink, skin_source, __LINE__);
    zo_array_freedebug(&skin->nbweld[level], (void **)&skin->weld[level], skin_source, __LINE__);
}

void skin_freeanims(zo_tskin *skin)
{
    zo_array_freedebug(&skin->nbanim, (void **)&skin->anim, skin_source, __LINE__);
}

// Takes back keys lent by skin_sharekeys. A loan is recognised by pointer equality with an object
// of level 0, so the scene of level 0 must still exist when this runs; without it nothing is
// dropped.
void skin_dropborrowedkeys(zo_tskin *skin, int32_t level)
{
    zo_tscn3d *s = skin->scn3d[level], *base = skin->scn3d[0];
    if (level == 0 || !s || !base)
        return;
    bool dropped = false;
    for (int32_t k = 0; k < s->nbobj3d; k++) {
        zo_tobj3d *o = &s->obj3d[k];
        // Testing o->quatern in the loop condition ends the search once the loan is cleared, and
        // keeps objects without keys from matching base objects that have none either.
        for (int32_t b = 0; o->quatern && b < base->nbobj3d; b++)
            if (base->obj3d[b].quatern == o->quatern) {
                o->quatern = nullptr;
                o->nbquatern = 0;
                dropped = true;
            }
    }
    if (dropped)
        zo_scn3d_updatenbmaxanim(s);
}

// Lends by pointer, without copying: afterwards both scenes refer to the same key arrays and only
// the source may free them. Returns how many source objects have no namesake in the scene, for
// example 1 when the source has three objects and the scene lacks one of them.
int32_t skin_sharekeys(zo_tscn3d *source, zo_tscn3d *scene, bool report)
{
    int32_t missing = 0;
    for (int32_t k = 0; k < source->nbobj3d; k++) {
        zo_tobj3d *from = &source->obj3d[k];
        zo_tobj3d *to = zo_scn3d_getnamedobj3d(scene, from->name);
        if (!to) {
            missing++;
            if (report) {
                zo_winbox_printconsol("zo_skin_cloneanim() warning: object animation not found:");
                zo_winbox_printconsol(from->name);
            }
            continue;
        }
        // When source and scene are the same, an object can find itself, and freeing its keys here
        // would destroy the ones about to be lent.
        if (to == from)
            continue;
        // keys of its own would be lost: the object ends with none or borrowed ones
        if (to->quatern != from->quatern)
            zo_obj3d_freequaternanim(to);
        // Reached also when the keys are already shared. The pointer test above then skipped the
        // free, which would have released the source's own array, so installing twice does no
        // harm.
        to->nbquatern = from->nbquatern;
        to->quatern = from->quatern;
    }
    zo_scn3d_updatenbmaxanim(scene);
    return missing;
}

// Forgets the keys without freeing them, so it suits only a scene whose key arrays all belong to
// another one; arrays of its own would leak.
void skin_dropkeys(zo_tscn3d *scene)
{
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        scene->obj3d[k].nbquatern = 0;
        scene->obj3d[k].quatern = nullptr;
    }
    zo_scn3d_updatenbmaxanim(scene);
}

void skin_checkscene(zo_tscn3d *scene)
{
    if (!scene)
        return;
    // the check frees the pictures of the materials it purges: it works on copies, and
    // the materials it keeps get their own pictures back
    const int32_t n = scene->nbmaterial;
    // Remembers the original pictures by their old material index. The count is taken before the
    // check, because the purge can change nbmaterial.
    auto **kept = n > 0 ? (zo_tbitmap **)zo_mem_clearallocdebug(n * (int32_t)sizeof(zo_tbitmap *),
                                                                skin_source, __LINE__)
                        : nullptr;
    for (int32_t k = 0; k < n; k++) {
        kept[k] = scene->material[k].bitmap;
        scene->material[k].bitmap = zo_bitmap_copy(kept[k]);
    }
    zo_scn3d_check(scene);
    // Indexes may have shifted, so pictures are matched by name. With pictures A, B and C and the
    // second material purged, material 1 now holds the copy of C and gets back kept[2]. Clearing
    // the used entry hands each original out once, which also serves two materials that share a
    // picture, as each has its own entry.
    for (int32_t m = 0; m < scene->nbmaterial; m++) {
        zo_tmaterial3d *mat = &scene->material[m];
        for (int32_t k = 0; k < n && mat->bitmap; k++)
            if (kept[k] &&
                zo_str_cmpcase(zo_bitmap_getname(kept[k]), zo_bitmap_getname(mat->bitmap)) == 0) {
                zo_bitmap_free(mat->bitmap);
                mat->bitmap = kept[k];
                kept[k] = nullptr;
                break;
            }
    }
    if (kept)
        zo_mem_deallocdebug(kept, skin_source, __LINE__);
}

// ---------------------------------------------------------------------------
// Record

zo_tskin *zo_skin_new()
{
    // The cleared memory is a valid empty skin: no scenes, welds, animations or wrapper. The
    // loader relies on this when it frees a partly filled record.
    return (zo_tskin *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tskin), skin_source, __LINE__);
}

void *zo_skin_getparentclass(zo_tskin *skin)
{
    return skin ? skin->wrapper : nullptr;
}

// Replaces an earlier wrapper without calling its release function. Returns the skin, or null if
// there is none.
zo_tskin *zo_skin_setparentclass(zo_tskin *skin, void *wrapper, zo_tskincallback release)
{
    if (!skin)
        return nullptr;
    skin->wrapper = wrapper;
    skin->release = release;
    return skin;
}

zo_tscn3d *zo_skin_getscn3d(zo_tskin *skin, int32_t level)
{
    // The unsigned cast turns a negative level into a huge number, so one comparison covers both
    // ends of the range.
    if (!skin || (uint32_t)level >= ZO_SKIN_NBLEVEL)
        return nullptr;
    return skin->scn3d[level];
}

void zo_skin_free(zo_tworld3d *world, zo_tskin *skin)
{
    if (!world || !skin)
        return;
    if (skin->flags & ZO_SKIN_CLONE)
        zo_skin_uncloneanim(skin);
    skin_freeanims(skin);
    // All loans are dropped before the first scene is freed. Doing it inside the next loop would
    // be too late: level 0 goes first, its pointer becomes null, and the other levels would then
    // free the shared arrays again.
    for (int32_t l = 0; l < ZO_SKIN_NBLEVEL; l++)
        skin_dropborrowedkeys(skin, l); // a skin freed while installed
    for (int32_t l = 0; l < ZO_SKIN_NBLEVEL; l++) {
        skin_freewelds(skin, l);
        zo_world3d_freescn3d(world, skin->scn3d[l]);
        skin->scn3d[l] = nullptr;
    }
    // The callback receives the wrapper, not the skin, and runs when scenes, welds and animations
    // are already gone.
    if (skin->wrapper && skin->release)
        skin->release(skin->wrapper);
    zo_mem_deallocdebug(skin, skin_source, __LINE__);
}

// Plain fields come over with the structure assignment; the pointers to scenes, welds and
// animations are then replaced by copies so that each record can be freed on its own. The wrapper
// stays with the original, as two skins would otherwise release it twice.
zo_tskin *zo_skin_copy(zo_tskin *skin)
{
    if (!skin)
        return nullptr;
    zo_tskin *copy = zo_skin_new();
    *copy = *skin;
    copy->wrapper = nullptr;
    copy->release = nullptr;
    for (int32_t l = 0; l < ZO_SKIN_NBLEVEL; l++) {
        copy->scn3d[l] = nullptr;
        copy->nbweld[l] = 0;
        copy->weld[l] = nullptr;
        // A level without a scene gets no welds in the copy either.
        if (!skin->scn3d[l])
            continue;
        copy->scn3d[l] = zo_scn3d_copy(skin->scn3d[l]);
        if (skin->nbweld[l] > 0)
            zo_array_copydebug(&copy->nbweld[l], (void **)&copy->weld[l],
                               (int32_t)sizeof(zo_tskinweld), skin->nbweld[l], skin->weld[l],
                               skin_source, __LINE__);
        // The array copy duplicated only the pointers to the link lists, so each list is copied
        // too; otherwise both skins would free the same one.
        for (int32_t w = 0; w < copy->nbweld[l]; w++) {
            zo_tskinweld &weld = copy->weld[l][w];
            if (weld.vertexlink)
                weld.vertexlink = zo_xarray_copydebug(weld.vertexlink, skin_source, __LINE__);
        }
    }
    copy->nbanim = 0;
    copy->anim = nullptr;
    if (skin->nbanim > 0)
        zo_array_copydebug(&copy->nbanim, (void **)&copy->anim, (int32_t)sizeof(zo_tskinanim),
                           skin->nbanim, skin->anim, skin_source, __LINE__);
    return copy;
}

// Brings an index into 0 to count - 1: with a count of 5, 7 becomes 4 and -3 becomes 0. A count of
// 0 also gives 0, which is then not a usable index, so callers must test for an empty array before
// they use it.
static int32_t clampindex(int32_t value, int32_t count)
{
    if (value > count - 1)
        value = count - 1;
    return value < 0 ? 0 : value;
}

// Repairs rather than rejects: weld indexes outside the scene are moved to the nearest existing
// object or vertex. A skin without a scene at level 0 is left untouched.
void zo_skin_check(zo_tskin *skin)
{
    if (!skin || !skin->scn3d[0])
        return;
    for (int32_t l = 0; l < ZO_SKIN_NBLEVEL; l++) {
        zo_tscn3d *s = skin->scn3d[l];
        if (!s)
            continue;
        // Comes before the clamping, so that the indexes are measured against the object and point
        // counts the scene has after its check.
        skin_checkscene(s);
        for (int32_t w = 0; w < skin->nbweld[l]; w++) {
            zo_tskinweld &weld = skin->weld[l][w];
            weld.srcobj3d = clampindex(weld.srcobj3d, s->nbobj3d);
            weld.dstobj3d = clampindex(weld.dstobj3d, s->nbobj3d);
            int32_t n;
            zo_tskinvertexlink *link = skin_links(weld.vertexlink, &n);
            // Without objects the clamped index 0 points at nothing, so the point counts below
            // cannot be read.
            if (s->nbobj3d <= 0)
                continue;
            const int32_t srcpoints = s->obj3d[weld.srcobj3d].nbpoint;
            const int32_t dstpoints = s->obj3d[weld.dstobj3d].nbpoint;
            for (int32_t k = 0; k < n; k++) {
                link[k].srcvertex = clampindex(link[k].srcvertex, srcpoints);
                link[k].dstvertex = clampindex(link[k].dstvertex, dstpoints);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Installation

void zo_skin_clonelodanim(zo_tskin *skin)
{
    if (!skin || !skin->scn3d[0])
        return;
    // Level 0 is the lender and is left out. Objects of a lower level without a namesake in level
    // 0 keep the keys they have, and the number of missing names is ignored.
    for (int32_t l = 1; l < ZO_SKIN_NBLEVEL; l++)
        if (skin->scn3d[l])
            skin_sharekeys(skin->scn3d[0], skin->scn3d[l], false);
}

void zo_skin_install(zo_tworld3d *world, zo_tskin *skin)
{
    if (!world || !skin)
        return;
    // Keys are shared first, so that every level already has its animation when the world takes it
    // in.
    zo_skin_clonelodanim(skin);
    for (int32_t l = 0; l < ZO_SKIN_NBLEVEL; l++)
        zo_world3d_installskin(world, skin, l);
}

void zo_skin_uninstall(zo_tworld3d *world, zo_tskin *skin)
{
    if (!world || !skin)
        return;
    // The loans last until the world has let go of all levels, and only then are the pointers
    // cleared.
    for (int32_t l = 0; l < ZO_SKIN_NBLEVEL; l++)
        if (skin->scn3d[l])
            zo_world3d_uninstallskin(world, skin, l);
    // only borrowed keys go: keys a level's object holds of its own stay with it
    for (int32_t l = 1; l < ZO_SKIN_NBLEVEL; l++)
        skin_dropborrowedkeys(skin, l);
}

// ---------------------------------------------------------------------------
// Reading

namespace
{

struct Reader {
    int32_t file;
    int32_t limit;
    int32_t version;
    int32_t payload; // file position of the SKIN payload
};

// A count at the start of the open chunk: false when negative or larger than the
// chunk's remaining bytes hold cells of the size.
bool readcount(const Reader &r, int32_t cellsize, int32_t *count)
{
    // The limit stops a damaged count before it sizes an allocation. A payload of 40 bytes with
    // cells of 12 allows (40 - 4) / 12 = 3 cells. Dividing the payload instead of multiplying the
    // count avoids overflow.
    const int32_t payload = zo_filechunck_getcurrentpayload(r.file);
    *count = 0;
    if (payload < 4 || zo_filechunck_readint(r.file, count) != 4)
        return false;
    return *count >= 0 && *count <= (payload - 4) / cellsize;
}

bool readint(const Reader &r, int32_t *value)
{
    return zo_filechunck_readint(r.file, value) == 4;
}

// Opens the next chunk of the tag from *pos in the SKIN payload; *pos moves behind it.
bool opennext(const Reader &r, const char *tag, int32_t *pos)
{
    // On success the chunk stays open and the caller must close it; on failure *pos is unchanged.
    // Positions count from the SKIN payload: with a payload at 108 and a chunk ending at 508, *pos
    // becomes 400.
    if (zo_filechunck_openread(r.file, r.limit, tag, *pos) < 0)
        return false;
    *pos = zo_filechunck_getcurrentend(r.file) - r.payload;
    return true;
}

// false for a damaged scene; an empty SCEN leaves the level absent.
bool readscenes(const Reader &r, zo_tworld3d *world, zo_tskin *skin)
{
    int32_t pos = 0;
    for (int32_t l = 0; l < ZO_SKIN_NBLEVEL; l++) {
        const int32_t from = pos;
        // Fewer chunks than levels is not an error; the remaining levels stay absent.
        if (!opennext(r, "SCEN", &pos))
            return true;
        const int32_t payload = zo_filechunck_getcurrentpayload(r.file);
        // The chunk was opened only to learn its size and end. The scene loader opens it again
        // itself, from the offset saved before *pos moved.
        zo_filechunck_close(r.file);
        // The empty chunk still uses up its level, so a scene behind it lands in the right slot.
        if (payload == 0)
            continue;
        skin->scn3d[l] = zo_scn3d_loadchunck(r.file, r.limit, from);
        if (!skin->scn3d[l])
            return false;
        zo_world3d_updatescn3d(world, skin->scn3d[l]);
    }
    return true;
}

// Reads one weld in one of three layouts. The words 0, 2, 5, 3 in the oldest one mean source
// object 2, five links and destination object 3; the middle layout stores the same weld as 5, 2,
// 3, 0, and the newest as 5, 2, 3.
bool readweld(const Reader &r, zo_tskinweld *weld)
{
    int32_t links = 0, ignored = 0;
    bool ok;
    if (r.version >= V_WELD3)
        ok = readint(r, &links) && readint(r, &weld->srcobj3d) && readint(r, &weld->dstobj3d);
    else if (r.version >= V_OLDWELDEND)
        ok = readint(r, &links) && readint(r, &weld->srcobj3d) && readint(r, &weld->dstobj3d) &&
             readint(r, &ignored);
    else
        ok = readint(r, &ignored) && readint(r, &weld->srcobj3d) && readint(r, &links) &&
             readint(r, &weld->dstobj3d);
    // Measured after the header words, so it covers what the links can really use: 100 bytes left
    // allow at most 12 links of 8 bytes.
    const int32_t left = zo_filechunck_getcurrentend(r.file) - zo_file_getpos(r.file);
    if (!ok || links < 0 || links > left / LINKSIZE)
        return false;
    if (links == 0)
        return true;
    // The list is attached to the weld before it is filled, so a failure further down leaves it
    // where zo_skin_free finds it.
    weld->vertexlink =
        zo_xarray_newarraydebug((int32_t)sizeof(zo_tskinvertexlink), skin_source, __LINE__);
    auto *cells = (zo_tskinvertexlink *)zo_xarray_insertblockdebug(weld->vertexlink, 0, links,
                                                                   skin_source, __LINE__);
    if (!cells)
        return false;
    for (int32_t k = 0; k < links; k++)
        if (!readint(r, &cells[k].srcvertex) || !readint(r, &cells[k].dstvertex))
            return false;
    return true;
}

bool readwelds(const Reader &r, zo_tskin *skin)
{
    int32_t pos = 0;
    // The smallest size of a stored weld, its header without links. It bounds the weld count,
    // while readweld checks the links of each weld.
    const int32_t header = r.version >= V_WELD3 ? 12 : 16;
    for (int32_t l = 0; l < ZO_SKIN_NBLEVEL; l++) {
        if (!opennext(r, "WELD", &pos))
            return true;
        int32_t count = 0;
        bool ok = readcount(r, header, &count);
        if (ok && count > 0) {
            zo_array_createdebug(&skin->nbweld[l], (void **)&skin->weld[l],
                                 (int32_t)sizeof(zo_tskinweld), count, skin_source, __LINE__);
            ok = skin->nbweld[l] == count;
            for (int32_t w = 0; ok && w < count; w++) {
                // readweld leaves vertexlink alone when a weld has no links, so it must be null
                // beforehand.
                skin->weld[l][w] = {0, 0, nullptr};
                ok = readweld(r, &skin->weld[l][w]);
            }
        }
        // Closed on success and failure alike, before the result is looked at, so the next search
        // starts from the SKIN level.
        zo_filechunck_close(r.file);
        if (!ok) {
            zo_sys_loaderror(loader, "WELD", "corrupted!");
            return false;
        }
    }
    return true;
}

bool readanim(const Reader &r, zo_tskinanim *a)
{
    if (r.version >= V_PACKEDNAME) {
        if (zo_filechunck_readpackedstring(r.file, a->name) < 0)
            return false;
    } else if (zo_filechunck_read(r.file, a->name, NAMESIZE) != NAMESIZE) {
        return false;
    }
    // A fixed-size name may fill all 512 bytes without a terminator.
    a->name[NAMESIZE - 1] = 0;
    // Defaults for files that lack these fields: version 0x1608 stores blend but not blendanim,
    // which then stays -1.
    a->blend = 0;
    a->blendanim = -1;
    if (r.version >= V_ANIMBLEND && !readint(r, &a->blend))
        return false;
    if (r.version >= V_BLENDANIM && !readint(r, &a->blendanim))
        return false;
    return readint(r, &a->start) && readint(r, &a->size) && readint(r, &a->event);
}

bool readoldanims(const Reader &r, zo_tskin *skin)
{
    // Cannot overflow, because readcount already limited the number of records to what the chunk's
    // payload holds.
    const int32_t bytes = skin->nbanim * OLDANIMSIZE;
    auto *block = (uint8_t *)zo_mem_allocdebug(bytes, skin_source, __LINE__);
    const bool ok = zo_filechunck_read(r.file, block, bytes) == bytes;
    for (int32_t k = 0; ok && k < skin->nbanim; k++) {
        // Record 2 starts at byte 536, with its name there and its three integers at 792, 796 and
        // 800. They are decoded as little-endian from bytes, independent of the machine and of
        // alignment.
        const uint8_t *p = block + k * OLDANIMSIZE;
        zo_tskinanim *a = &skin->anim[k];
        // The old name fills only 256 bytes of the field, so the rest is cleared first.
        std::memset(a->name, 0, sizeof(a->name));
        std::memcpy(a->name, p, OLDANIMNAME);
        a->name[OLDANIMNAME - 1] = 0;
        a->blend = 0;
        a->blendanim = 0;
        a->start = (int32_t)zo_sys_getle32(p + OLDANIMNAME);
        a->size = (int32_t)zo_sys_getle32(p + OLDANIMNAME + 4);
        a->event = (int32_t)zo_sys_getle32(p + OLDANIMNAME + 8);
    }
    zo_mem_deallocdebug(block, skin_source, __LINE__);
    return ok;
}

bool readanims(const Reader &r, zo_tskin *skin)
{
    // A skin without an ANIM chunk is valid and has no animations.
    if (zo_filechunck_openread(r.file, r.limit, "ANIM", 0) < 0)
        return true;
    const bool old = r.version < V_NAMEDANIM;
    int32_t count = 0;
    // a newer record is at least its three integers and a name's header
    bool ok = readcount(r, old ? OLDANIMSIZE : 16, &count);
    if (ok && count > 0) {
        zo_array_createdebug(&skin->nbanim, (void **)&skin->anim, (int32_t)sizeof(zo_tskinanim),
                             count, skin_source, __LINE__);
        ok = skin->nbanim == count;
        if (ok && old)
            ok = readoldanims(r, skin);
        for (int32_t k = 0; ok && !old && k < count; k++)
            ok = readanim(r, &skin->anim[k]);
    }
    zo_filechunck_close(r.file);
    if (!ok)
        zo_sys_loaderror(loader, "ANIM", "corrupted!");
    return ok;
}

// Counts the chunks open on this file alone, as the table is shared by all files. The loader uses
// the number to return to the nesting it started from.
int32_t chunkdepth(int32_t file)
{
    int32_t n = 0;
    for (int32_t i = 0; i < ptr_tfileglobal->nbfilechunck; i++)
        n += ptr_tfileglobal->filechunck[i].file == file;
    return n;
}

} // namespace

zo_tskin *zo_skin_loadchunck(zo_tworld3d *world, int32_t file, int32_t limit, int32_t offset)
{
    if (!world)
        return nullptr;
    // Taken before SKIN is opened, so depth + 1 means that only SKIN itself is open.
    const int32_t depth = chunkdepth(file);
    int32_t start = zo_filechunck_openread(file, limit, "SKIN", offset);
    // WMDL is accepted as a second tag for the same content and read by the same code.
    if (start < 0)
        start = zo_filechunck_openread(file, limit, "WMDL", offset);
    if (start < 0)
        return nullptr;
    zo_tskin *skin = nullptr;
    // An empty chunk gives null, which is what zo_skin_savechunck writes for a null skin.
    if (zo_filechunck_getcurrentpayload(file) > 0) {
        Reader r = {file, limit, 0, start + CHUNKHEADER};
        if (zo_filechunck_readvalue(file, limit, "VERS", &r.version) != 0)
            r.version = 0;
        skin = zo_skin_new();
        if (!readscenes(r, world, skin) || !readwelds(r, skin) || !readanims(r, skin)) {
            // Closes whatever a failed reader left open inside SKIN; the last loop then closes
            // SKIN itself on every path.
            while (chunkdepth(file) > depth + 1)
                zo_filechunck_close(file);
            zo_skin_free(world, skin);
            skin = nullptr;
        }
    }
    while (chunkdepth(file) > depth)
        zo_filechunck_close(file);
    return skin;
}

// ---------------------------------------------------------------------------
// Writing

void zo_skin_savechunck(zo_tskin *skin, int32_t file)
{
    zo_filechunck_openwrite(file, "SKIN");
    if (!skin) {
        zo_filechunck_close(file);
        return;
    }
    zo_filechunck_openwrite(file, "VERS");
    // The reader chooses its layouts by this number, so a change to the records written below also
    // needs a new threshold there.
    zo_filechunck_writeint(file, zo_orvandel_getversion());
    zo_filechunck_close(file);
    zo_filechunck_openwrite(file, "PACK");
    zo_filechunck_writeint(file, 0);
    zo_filechunck_close(file);
    for (int32_t l = 0; l < ZO_SKIN_NBLEVEL; l++) {
        // the scene writer checks the scene: first so that the world's pictures stay
        skin_checkscene(skin->scn3d[l]);
        // Called for absent levels too, since the reader gives scenes to levels by order.
        zo_scn3d_savechunck(skin->scn3d[l], file);
    }
    for (int32_t l = 0; l < ZO_SKIN_NBLEVEL; l++) {
        // Written even for a level without welds, with a count of 0, to keep the later levels in
        // their places.
        zo_filechunck_openwrite(file, "WELD");
        zo_filechunck_writeint(file, skin->nbweld[l]);
        for (int32_t w = 0; w < skin->nbweld[l]; w++) {
            const zo_tskinweld &weld = skin->weld[l][w];
            int32_t n;
            const zo_tskinvertexlink *link = skin_links(weld.vertexlink, &n);
            // Link count, source and destination follow the newest branch of readweld, and the
            // order must stay the same in both.
            zo_filechunck_writeint(file, n);
            zo_filechunck_writeint(file, weld.srcobj3d);
            zo_filechunck_writeint(file, weld.dstobj3d);
            for (int32_t k = 0; k < n; k++) {
                zo_filechunck_writeint(file, link[k].srcvertex);
                zo_filechunck_writeint(file, link[k].dstvertex);
            }
        }
        zo_filechunck_close(file);
    }
    zo_filechunck_openwrite(file, "ANIM");
    zo_filechunck_writeint(file, skin->nbanim);
    for (int32_t k = 0; k < skin->nbanim; k++) {
        const zo_tskinanim &a = skin->anim[k];
        zo_filechunck_writepackedstring(file, a.name);
        // The same field order as in readanim, where blend and blendanim come before start, size
        // and event.
        for (int32_t v : {a.blend, a.blendanim, a.start, a.size, a.event})
            zo_filechunck_writeint(file, v);
    }
    zo_filechunck_close(file);
    // The first close ends ANIM, this one ends the enclosing SKIN chunk.
    zo_filechunck_close(file);
}
