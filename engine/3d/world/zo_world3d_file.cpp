// The world file: one WRLD chunk holding the version, the name, the sectors (scene,
// octree, portals and occluders of each) and the user data.
#include <cstring>
#include <initializer_list>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/files/zo_filechunckfile.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"

// Loads a world from nested tagged chunks and writes it back. Loading opens WRLD, then reads the
// version, the name, the sectors and the user block, passing file, limit and version along in a
// Reader; the version selects the record layouts and decides which repairs run at the end. Counts
// are checked against the chunk's bytes before arrays are created. A failing step may return with
// chunks still open: readworld frees the partial world and zo_world3d_loadchunck closes what is
// left. Saving writes the newest layout in the order the reader searches for it.
static const char file_source[] = "zo_world3d_file";
static const char loader[] = "zo_world3d_loadchunck";

// The V_ values are compared with the file's version. The sizes are bytes in the file, not in
// memory: a portal is two 4-byte integers, 8 bytes; an old occluder is four floats, 16; a newer
// one is an integer and seven floats, 4 + 28 = 32.
enum : int32_t {
    MESSAGE_COLOR = 0x8000,
    V_OCTREE = 0x1750,     // sector octrees stored
    V_KEEPOCTREE = 0x1850, // stored octrees kept as they are
    V_PACKEDNAME = 0x1853,
    V_BOXOCCLUDER = 0x1854,
    NAMESIZE = 512,
    PORTALSIZE = 8,
    OLDOCCLUDERSIZE = 16,
    OCCLUDERSIZE = 32,
    CHUNKHEADER = 8,
};

// Builds a line such as: zo_world3d_loadchunck() warning: [PORT] not found in [SECT]! The texts
// passed in must keep the whole line within 159 characters plus the terminator.
static void message(const char *kind, const char *tag, const char *what)
{
    char line[160];
    zo_str_copy(line, loader);
    zo_str_append(line, "() ");
    zo_str_append(line, kind);
    zo_str_append(line, ": [");
    zo_str_append(line, tag);
    zo_str_append(line, "] ");
    zo_str_append(line, what);
    zo_winbox_printcolorconsol(line, MESSAGE_COLOR);
}

// Counts the table entries that belong to this file. zo_world3d_loadchunck compares the count
// before and after reading to find chunks left open.
static int32_t chunkdepth(int32_t file)
{
    int32_t n = 0;
    for (int32_t i = 0; i < ptr_tfileglobal->nbfilechunck; i++)
        n += ptr_tfileglobal->filechunck[i].file == file;
    return n;
}

// ---------------------------------------------------------------------------
// Reading

struct Reader {
    int32_t file;
    int32_t limit;
    // 0 when VERS cannot be read, which selects the oldest layouts.
    int32_t version;
};

// Reads the count at the start of the open chunk: false when it is negative or more
// cells of the size than the chunk's bytes can hold.
static bool readcount(const Reader &r, int32_t cellsize, int32_t *count)
{
    // The first 4 payload bytes are the count, the rest are cells. A PORT payload of 20 bytes
    // leaves 16, so with 8-byte cells a count of 2 passes and 3 fails.
    const int32_t payload = zo_filechunck_getcurrentpayload(r.file);
    *count = 0;
    if (payload < 4 || zo_filechunck_readint(r.file, count) != 4)
        return false;
    // Dividing the bytes, rather than multiplying the count, keeps a huge count from overflowing
    // the comparison.
    return *count >= 0 && *count <= (payload - 4) / cellsize;
}

static bool readname(const Reader &r, char *name)
{
    // Older files hold the name as a fixed block of 512 bytes, newer ones as a packed string. The
    // buffer needs 512 bytes in both cases, as its last one is written below.
    if (r.version < V_PACKEDNAME) {
        if (zo_filechunck_getcurrentpayload(r.file) < NAMESIZE ||
            zo_filechunck_read(r.file, name, NAMESIZE) != NAMESIZE)
            return false;
    } else if (zo_filechunck_readpackedstring(r.file, name) < 0) {
        return false;
    }
    // A fixed block filled to the end carries no terminator, so one is forced in.
    name[NAMESIZE - 1] = 0;
    return true;
}

static bool readportals(const Reader &r, zo_tworld3dsector *s)
{
    int32_t count = 0;
    if (!readcount(r, PORTALSIZE, &count)) {
        zo_sys_loaderror(loader, "PORT", "corrupted!");
        return false;
    }
    if (count == 0)
        return true;
    zo_array_createdebug(&s->nbportal, (void **)&s->portal, (int32_t)sizeof(zo_tworld3dportal),
                         count, file_source, __LINE__);
    // A failed creation shows as a count other than the one asked for; going on would index cells
    // that do not exist.
    if (s->nbportal != count)
        return false;
    for (int32_t k = 0; k < count; k++) {
        zo_tworld3dportal &p = s->portal[k];
        // The flags are not part of the file record, so they are set here.
        p.flags = 0;
        if (zo_filechunck_readint(r.file, &p.link) != 4 ||
            zo_filechunck_readint(r.file, &p.object) != 4)
            return false;
    }
    return true;
}

static bool readoccluders(const Reader &r, zo_tworld3dsector *s)
{
    const bool old = r.version < V_BOXOCCLUDER;
    int32_t count = 0;
    if (!readcount(r, old ? OLDOCCLUDERSIZE : OCCLUDERSIZE, &count)) {
        zo_sys_loaderror(loader, "OCDR", "corrupted!");
        return false;
    }
    // Without occluders no list is created; the accessors and the writer take a null list as a
    // count of 0.
    if (count == 0)
        return true;
    s->occluder =
        zo_xarray_newarraydebug((int32_t)sizeof(zo_tworld3doccluder), file_source, __LINE__);
    if (!s->occluder)
        return false;
    for (int32_t k = 0; k < count; k++) {
        auto *o =
            (zo_tworld3doccluder *)zo_xarray_insertcellenddebug(s->occluder, file_source, __LINE__);
        if (!o)
            return false;
        // Old records store no type and are taken as spheres.
        int32_t type = ZO_WORLD3D_OCCLUDERSPHERE;
        if (!old && zo_filechunck_readint(r.file, &type) != 4)
            return false;
        o->type = type;
        // The addresses follow the order of the floats in the file, which writesector must match.
        // Old records stop after the fourth, the radius.
        float *f[] = {&o->x, &o->y, &o->z, &o->radius, &o->hx, &o->hy, &o->hz};
        const int32_t n = old ? 4 : 7;
        for (int32_t i = 0; i < n; i++)
            if (zo_filechunck_readfloat(r.file, f[i]) != 4)
                return false;
        // Fills the fields an old record lacks: a radius of 2 gives hx, hy and hz of 2 as well.
        if (old)
            o->hx = o->hy = o->hz = o->radius;
    }
    return true;
}

// One sector from the position pos of the SECT payload; pos moves behind its chunks.
static bool readsector(const Reader &r, zo_tworld3d *world, zo_tworld3dsector *s, int32_t sect,
                       int32_t *pos)
{
    zo_sys_launchprogressbar("Loading sector...");
    // Searches take positions relative to the SECT payload, so base turns chunk ends into such
    // positions. With sect at 100 the base is 108, and a SCEN chunk ending at 308 gives a scenend
    // of 200.
    const int32_t base = sect + CHUNKHEADER;
    if (zo_filechunck_openread(r.file, r.limit, "SCEN", *pos) < 0) {
        message("error", "SCEN", "not found in [SECT]!");
        zo_winbox_consol(-1, -1);
        return false;
    }
    // SCEN was opened just to learn where it ends. It is closed again because the scene loader
    // looks for the chunk itself from the same position.
    const int32_t scenend = zo_filechunck_getcurrentend(r.file) - base;
    zo_filechunck_close(r.file);
    s->scene = zo_scn3d_loadchunck(r.file, r.limit, *pos);
    if (!s->scene)
        return false;
    zo_world3d_updatescn3d(world, s->scene);
    *pos = scenend;
    // The octree is optional: older files are not searched for one, and a newer file without it
    // still loads.
    if (r.version >= V_OCTREE && zo_filechunck_openread(r.file, r.limit, "OTRE", scenend) >= 0) {
        const int32_t end = zo_filechunck_getcurrentend(r.file) - base;
        zo_filechunck_close(r.file);
        zo_toctree *tree = zo_octree_loadchunck(r.file, r.limit, scenend);
        if (tree) {
            // The structure is copied and just its outer allocation is freed; whatever the tree
            // points to now belongs to the sector's copy.
            s->octree = *tree;
            zo_mem_deallocdebug(tree, file_source, __LINE__);
        }
        *pos = end > *pos ? end : *pos;
    }
    // OCDR is searched behind PORT when there is one, otherwise behind the scene. Meanwhile pos
    // moves only forward, to the furthest chunk end found, which is where the next sector begins.
    int32_t ocdrfrom = scenend;
    if (zo_filechunck_openread(r.file, r.limit, "PORT", scenend) >= 0) {
        const int32_t end = zo_filechunck_getcurrentend(r.file) - base;
        const bool ok = readportals(r, s);
        zo_filechunck_close(r.file);
        if (!ok)
            return false;
        ocdrfrom = end;
        *pos = end > *pos ? end : *pos;
    } else {
        message("warning", "PORT", "not found in [SECT]!");
    }
    if (zo_filechunck_openread(r.file, r.limit, "OCDR", ocdrfrom) >= 0) {
        const int32_t end = zo_filechunck_getcurrentend(r.file) - base;
        const bool ok = readoccluders(r, s);
        zo_filechunck_close(r.file);
        if (!ok)
            return false;
        *pos = end > *pos ? end : *pos;
    }
    return true;
}

static bool readsectors(const Reader &r, zo_tworld3d *world)
{
    const int32_t sect = zo_filechunck_openread(r.file, r.limit, "SECT", 0);
    // The writer leaves SECT out for a world without sectors, so its absence gives an empty world
    // and not a failure.
    if (sect < 0) {
        message("warning", "sector", "not found!");
        return true;
    }
    // every sector holds at least an empty SCEN chunk
    int32_t count = 0;
    if (!readcount(r, CHUNKHEADER, &count)) {
        zo_sys_loaderror(loader, "SECT", "corrupted!");
        return false;
    }
    if (count > 0) {
        zo_array_createdebug(&world->nbsector, (void **)&world->sector,
                             (int32_t)sizeof(zo_tworld3dsector), count, file_source, __LINE__);
        if (world->nbsector != count)
            return false;
    }
    // Skips the 4-byte sector count. From here each successful readsector call moves pos on to the
    // next sector.
    int32_t pos = 4;
    for (int32_t k = 0; k < count; k++)
        if (!readsector(r, world, &world->sector[k], sect, &pos))
            return false;
    zo_filechunck_close(r.file);
    return true;
}

static bool readuser(const Reader &r, zo_tworld3d *world, zo_tworld3dreader reader)
{
    if (zo_filechunck_openread(r.file, r.limit, "USER", 0) < 0)
        return true;
    // A reader takes over the chunk and reports success with 0; the raw bytes are then not stored
    // in the world here.
    if (reader) {
        const int32_t end = zo_filechunck_getcurrentend(r.file);
        const bool ok = reader(world, r.file, end, 0) == 0;
        zo_filechunck_close(r.file);
        return ok;
    }
    const int32_t size = zo_filechunck_getcurrentpayload(r.file);
    if (size > 0) {
        // The size comes from the file, so it is tested before the allocation is tried.
        if (!zo_lowmem_canalloc(size)) {
            zo_sys_loaderror(loader, "USER", "too large!");
            return false;
        }
        world->userdata = zo_mem_allocdebug(size, file_source, __LINE__);
        // Block and size are recorded before the read, so that after a short read the world still
        // holds them when readworld frees it.
        world->nbuserdata = size;
        if (zo_filechunck_read(r.file, world->userdata, size) != size)
            return false;
    }
    zo_filechunck_close(r.file);
    return true;
}

// Worlds before sector octrees were stored sorted their objects differently: the
// portals find their objects again by name.
static void repairportals(zo_tworld3d *world)
{
    // Sorting makes object numbers stale, so the names are noted before it and looked up after it.
    // If object 3 is door and the sort puts wall at 3 and door at 0, the portal changes from 3 to
    // 0.
    for (int32_t k = 0; k < world->nbsector; k++) {
        zo_tworld3dsector *s = &world->sector[k];
        if (!s->scene)
            continue;
        const int32_t n = s->nbportal;
        // The memory must be cleared: a portal whose object number is out of range leaves its name
        // empty, which the second loop takes as nothing to repair.
        char(*names)[NAMESIZE] =
            n ? (char(*)[NAMESIZE])zo_mem_clearallocdebug(n * NAMESIZE, file_source, __LINE__)
              : nullptr;
        for (int32_t p = 0; p < n; p++) {
            const int32_t o = s->portal[p].object;
            if (o >= 0 && o < s->scene->nbobj3d)
                zo_str_copy(names[p], s->scene->obj3d[o].name);
        }
        zo_scn3d_sortobj3d(s->scene);
        for (int32_t p = 0; p < n; p++) {
            const int32_t o = s->portal[p].object;
            // A number whose object still carries the right name is kept, which avoids a jump to
            // another object of the same name.
            if (!names[p][0] || (o >= 0 && o < s->scene->nbobj3d &&
                                 zo_str_cmpcase(s->scene->obj3d[o].name, names[p]) == 0))
                continue;
            // If no object has the name, the portal keeps its old number.
            zo_tobj3d *named = zo_scn3d_getnamedobj3d(s->scene, names[p]);
            if (named)
                s->portal[p].object = zo_scn3d_getobj3dindex(s->scene, named);
        }
        if (names)
            zo_mem_deallocdebug(names, file_source, __LINE__);
    }
}

static zo_tworld3d *readworld(Reader &r, zo_tworld3dreader reader)
{
    if (zo_filechunck_readvalue(r.file, r.limit, "VERS", &r.version) != 0)
        r.version = 0;
    // NAME is the one required chunk at this level. It is searched before the world is allocated,
    // so this exit has nothing to free.
    if (zo_filechunck_openread(r.file, r.limit, "NAME", 0) < 0) {
        message("error", "NAME", "not found in [WRLD]!");
        return nullptr;
    }
    auto *world =
        (zo_tworld3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tworld3d), file_source, __LINE__);
    const bool named = readname(r, world->name);
    zo_filechunck_close(r.file);
    if (!named)
        zo_sys_loaderror(loader, "NAME", "corrupted!");
    if (!named || !readsectors(r, world) || !readuser(r, world, reader)) {
        zo_world3d_free(world);
        return nullptr;
    }
    // The repair sorts the objects, so it runs before the octree insertion. Version 0x1700 gets
    // both steps, 0x1800 just the insertion and 0x1850 neither.
    if (r.version < V_OCTREE)
        repairportals(world);
    if (r.version < V_KEEPOCTREE)
        zo_world3d_insertoctree(world);
    // Runs last, after the sort and the insertion, so the callback meets the scenes in their final
    // state.
    for (int32_t k = 0; k < world->nbsector; k++)
        if (world->sector[k].scene)
            zo_octree_updatepointer(&world->sector[k].octree, zo_world3d_updateoctreecallback,
                                    world->sector[k].scene);
    return world;
}

zo_tworld3d *zo_world3d_loadchunck(int32_t file, int32_t end, int32_t start,
                                   zo_tworld3dreader reader)
{
    zo_sys_launchprogressbar("Loading world3d...");
    // Taken before WRLD is opened, so chunks the caller already had open stay open.
    const int32_t depth = chunkdepth(file);
    if (zo_filechunck_openread(file, end, "WRLD", start) < 0) {
        message("error", "WRLD", "not found!");
        return nullptr;
    }
    Reader r = {file, end, 0};
    zo_tworld3d *world = readworld(r, reader);
    // Closes WRLD after a success and also what a failed step left behind. With a corrupted sector
    // count, SECT and WRLD are still open, two above the starting depth, and both are closed here.
    while (chunkdepth(file) > depth)
        zo_filechunck_close(file);
    return world;
}

zo_tworld3d *zo_world3d_load(const char *path, zo_tworld3dreader reader)
{
    if (!path || zo_file_getsize(path) <= 0)
        return nullptr;
    int32_t handle = -1;
    zo_file_open(path, &handle, 1);
    // The handle starts at -1, so an open that does not set it also counts as failed.
    if (handle < 0)
        return nullptr;
    zo_tworld3d *world = zo_world3d_loadchunck(handle, zo_file_getsize(path), 0, reader);
    zo_file_close(handle);
    // A world without a name takes one from the path, cut to 15 characters: harbour_district_01
    // would become harbour_distric.
    if (world && !world->name[0]) {
        char name[NAMESIZE];
        zo_str_getfilename(name, path);
        name[15] = 0;
        zo_str_copy(world->name, name);
    }
    return world;
}

// ---------------------------------------------------------------------------
// Writing

static void writesector(const zo_tworld3dsector &s, int32_t file)
{
    // Scene, octree, PORT and OCDR must keep this order, because readsector searches for them
    // forward from the end of the scene.
    zo_scn3d_savechunck(s.scene, file);
    zo_octree_savechunck(const_cast<zo_toctree *>(&s.octree), file);
    zo_filechunck_openwrite(file, "PORT");
    // Two portals give 4 + 2 * 8 = 20 payload bytes, the size readcount checks against. The flags
    // are not written.
    zo_filechunck_writeint(file, s.nbportal);
    for (int32_t p = 0; p < s.nbportal; p++) {
        zo_filechunck_writeint(file, s.portal[p].link);
        zo_filechunck_writeint(file, s.portal[p].object);
    }
    zo_filechunck_close(file);
    zo_filechunck_openwrite(file, "OCDR");
    // A null list is written as a count of 0, so the chunk is there even without occluders.
    const int32_t n = s.occluder ? zo_xarray_getnbcell(s.occluder) : 0;
    zo_filechunck_writeint(file, n);
    for (int32_t k = 0; k < n; k++) {
        const auto *o = (const zo_tworld3doccluder *)zo_xarray_getcell(s.occluder, k, 0);
        zo_filechunck_writeint(file, o->type);
        // With the type these seven floats make the 32 bytes of OCCLUDERSIZE; a change of order or
        // number needs the same change in readoccluders.
        for (float v : {o->x, o->y, o->z, o->radius, o->hx, o->hy, o->hz})
            zo_filechunck_writefloat(file, v);
    }
    zo_filechunck_close(file);
}

int32_t zo_world3d_savechunck(zo_tworld3d *world, int32_t file, zo_tworld3dwriter writer)
{
    if (!world)
        return 0;
    zo_filechunck_openwrite(file, "WRLD");
    zo_filechunck_openwrite(file, "VERS");
    // The chunks below use the newest layout the reader knows, so this version must be at least
    // V_BOXOCCLUDER for the file to read back correctly.
    zo_filechunck_writeint(file, zo_orvandel_getversion());
    zo_filechunck_close(file);
    zo_filechunck_openwrite(file, "NAME");
    zo_filechunck_writepackedstring(file, world->name);
    zo_filechunck_close(file);
    if (world->nbsector > 0) {
        zo_filechunck_openwrite(file, "SECT");
        zo_filechunck_writeint(file, world->nbsector);
        for (int32_t k = 0; k < world->nbsector; k++)
            writesector(world->sector[k], file);
        zo_filechunck_close(file);
    }
    // Written even when there is nothing to put in it; readuser takes an empty payload as no user
    // data. A writer replaces the raw block, so a file saved with one needs a matching reader on
    // load.
    zo_filechunck_openwrite(file, "USER");
    if (writer)
        writer(world, file);
    else if (world->nbuserdata > 0 && world->userdata)
        zo_filechunck_write(file, world->userdata, world->nbuserdata);
    zo_filechunck_close(file);
    // This closes WRLD, and its result becomes that of the function.
    return zo_filechunck_close(file);
}

int32_t zo_world3d_save(zo_tworld3d *world, const char *path, zo_tworld3dwriter writer)
{
    if (!world || !path)
        return -1;
    // Bundles both arguments behind the single pointer the callback receives. It lives on the
    // stack, so it is valid only while this call runs.
    struct Save {
        zo_tworld3d *world;
        zo_tworld3dwriter writer;
    } save = {world, writer};
    return zo_filechunck_savefile(path, &save, [](void *x, int32_t f) -> int32_t {
        auto *s = (Save *)x;
        zo_world3d_savechunck(s->world, f, s->writer);
        return 0;
    });
}
