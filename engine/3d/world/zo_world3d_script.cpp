// Script registration of the world module: its 82 names in one row list, the world
// operations and the script-only ones (flags, camera, portals and occluders by index).
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Exposes the world module to scripts by wrapping native calls in small adapters and registering
// one table of names. Adapters exist where a script call cannot map straight onto the native one:
// code pointers are checked first, arguments are put in another order, and sectors, portals and
// occluders are reached by index. The index lookups build on one another, from world to sector to
// portal or occluder, and give null for a miss, which each caller turns into its own answer. The
// row list near the end is expanded twice, once for the wrappers and once for the table that
// zo_world3d_ginstall hands to the script engine.
static const char world_scriptsource[] = "zo_world3d";

namespace
{

// Code pointers from scripts are called only when they name a registered function.
void setparentscript(zo_tworld3d *world, void *parent, void *callback)
{
    // The raw script pointer goes through the check before the cast to a function type, so the
    // world is given the checked result. The text names the calling script function.
    zo_world3d_setparentclass(
        world, parent,
        (zo_tworld3dcallback)zo_vub_checkcallback("zo_world3d_setparentclass", callback));
}

// Shared by the two load adapters. Each passes its own script name, so the check knows which call
// the pointer came with.
zo_tworld3dreader checkreader(const char *function, void *reader)
{
    return (zo_tworld3dreader)zo_vub_checkcallback(function, reader);
}

zo_tworld3d *loadscript(const char *path, void *reader)
{
    return zo_world3d_load(path, checkreader("zo_world3d_load", reader));
}

// The order is file, end, start, with the end before the start, as the native function takes it.
// The row's kinds "iiip" cannot tell the three integers apart, so a swap here would go unnoticed.
zo_tworld3d *loadchunckscript(int32_t file, int32_t end, int32_t start, void *reader)
{
    return zo_world3d_loadchunck(file, end, start, checkreader("zo_world3d_loadchunck", reader));
}

void savescript(zo_tworld3d *world, const char *path, void *writer)
{
    zo_world3d_save(world, path,
                    (zo_tworld3dwriter)zo_vub_checkcallback("zo_world3d_save", writer));
}

int32_t savechunckscript(zo_tworld3d *world, int32_t file, void *writer)
{
    return zo_world3d_savechunck(
        world, file, (zo_tworld3dwriter)zo_vub_checkcallback("zo_world3d_savechunck", writer));
}

// A zero-filled world of that name and no sector.
zo_tworld3d *newscript(const char *name)
{
    // The zero fill matters beyond the sectors: with flags at 0 a new world answers 1 to both
    // geometry getters and 0 to both installed getters.
    auto *world = (zo_tworld3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tworld3d),
                                                        world_scriptsource, __LINE__);
    zo_str_copy(world->name, name);
    return world;
}

// Adds a one-way portal from this sector to the sector numbered link, unless one is there already.
// Duplicates are judged by link alone: after a call with link 3 and object 5, a call with link 3
// and object 7 changes nothing and object 5 stays. The way back needs its own call on the other
// sector.
void linksectorscript(zo_tworld3dsector *sector, int32_t link, int32_t object)
{
    for (int32_t q = 0; q < sector->nbportal; q++)
        if (sector->portal[q].link == link)
            return;
    // Inserting at index nbportal appends, so the portal indexes that scripts already hold keep
    // their meaning. The count and the table pointer are passed by address because both can change
    // here.
    auto *p = (zo_tworld3dportal *)zo_array_insertcelldebug(
        &sector->nbportal, (void **)&sector->portal, (int32_t)sizeof(zo_tworld3dportal),
        sector->nbportal, world_scriptsource, __LINE__);
    // The cell is filled only if the insertion gave one. Members other than link and object become
    // 0, so a new portal starts unlocked.
    if (p)
        *p = {0, link, object};
}

// Reduces the masked bit to exactly 0 or 1. The geometry getters subtract this from 1, so
// returning the raw bit would break them: a bit worth 8 would give -7.
int32_t getflag(zo_tworld3d *world, uint32_t bit)
{
    return (world->flags & bit) ? 1 : 0;
}
// Inverts the stored bit, because the flag means the geometry is off while the script asks whether
// it is on.
int32_t getflagstaticgeom(zo_tworld3d *world)
{
    return 1 - getflag(world, ZO_WORLD3D_NOSTATICGEOM);
}
int32_t getflagdynamicgeom(zo_tworld3d *world)
{
    return 1 - getflag(world, ZO_WORLD3D_NODYNAMICGEOM);
}
// The script says whether the geometry is on; the flag says it is off.
void setgeomflag(zo_tworld3d *world, uint32_t bit, int32_t on)
{
    // A nonzero value of any kind counts as on. Only the given bit is cleared or set, so the other
    // world flags survive.
    if (on)
        world->flags &= ~bit;
    else
        world->flags |= bit;
}
void setflagstaticgeom(zo_tworld3d *world, int32_t on)
{
    setgeomflag(world, ZO_WORLD3D_NOSTATICGEOM, on);
}
void setflagdynamicgeom(zo_tworld3d *world, int32_t on)
{
    setgeomflag(world, ZO_WORLD3D_NODYNAMICGEOM, on);
}
int32_t ismaterial3dinstalled(zo_tworld3d *world)
{
    return getflag(world, ZO_WORLD3D_MATERIALINSTALLED);
}
int32_t isinstalled(zo_tworld3d *world)
{
    return getflag(world, ZO_WORLD3D_INSTALLED);
}

// The script gives the start and size first, the outputs after them.
int32_t cylinderscript(zo_tworld3d *world, int32_t mask, float x, float y, float z, float radius,
                       float *dx, float *dy, float *dz, float *nx, float *ny, float *nz)
{
    // The native function wants the six outputs between the mask and the start position, hence the
    // new order. The mask arrives as a signed integer and is reinterpreted, so -1 from a script
    // becomes 0xFFFFFFFF, every bit set.
    return zo_world3d_testcol3dcylinder(world, (uint32_t)mask, dx, dy, dz, nx, ny, nz, x, y, z,
                                        radius);
}
int32_t spherescript(zo_tworld3d *world, int32_t mask, float x, float y, float z, float radius,
                     float *px, float *py, float *pz, float *nx, float *ny, float *nz)
{
    // Same reordering as for the cylinder, but the first three outputs receive a position here,
    // not a displacement.
    return zo_world3d_testcol3dsphere(world, (uint32_t)mask, px, py, pz, nx, ny, nz, x, y, z,
                                      radius);
}

// Silent: a null world is left alone without a report.
void setnamescript(zo_tworld3d *world, const char *name)
{
    if (world)
        zo_str_copy(world->name, name);
}
void getcamerascript(zo_tworld3d *world, float *x, float *y, float *z, int32_t *ax, int32_t *ay,
                     int32_t *az)
{
    // With a null world the six outputs keep what the caller had in them, so a script should set
    // them beforehand if it must notice this case.
    if (!world)
        return;
    *x = world->camerax, *y = world->cameray, *z = world->cameraz;
    *ax = world->cameraax, *ay = world->cameraay, *az = world->cameraaz;
}

// The script gives the position first.
void setcamerascript(zo_tworld3d *world, float x, float y, float z, int32_t ax, int32_t ay,
                     int32_t az)
{
    // The native call takes the three angles before the three coordinates. The types differ but
    // convert silently, so a wrong order would compile.
    zo_world3d_setcamera(world, ax, ay, az, x, y, z);
}

zo_tworld3dsector *sectorat(zo_tworld3d *world, int32_t sector)
{
    return zo_world3d_getindexedsector(world, sector);
}

// Finds a portal by sector index and portal index, or gives null if either does not exist. The
// pointer leads into the sector's own table, which linksectorscript can reallocate, so use it at
// once and do not keep it.
zo_tworld3dportal *portalat(zo_tworld3d *world, int32_t sector, int32_t portal)
{
    zo_tworld3dsector *s = sectorat(world, sector);
    // The sector is tested before its count is read. Valid indexes run from 0 to nbportal - 1, so
    // with 3 portals index 3 already gives null.
    return s && portal >= 0 && portal < s->nbportal ? &s->portal[portal] : nullptr;
}

// A sector outside the world writes nothing.
void getsectorlastportalparam(zo_tworld3d *world, int32_t sector, float *x, float *y, float *z,
                              float *radius)
{
    // Copies the clip sphere that the sector visibility test also reads. There a radius of 0 means
    // that no portal limits the view, so a 0 received here is not an error.
    if (zo_tworld3dsector *s = sectorat(world, sector))
        *x = s->clipx, *y = s->clipy, *z = s->clipz, *radius = s->clipradius;
}

// Portals carry no name of their own. The name is that of the scene object the portal refers to,
// and the first portal in table order that matches wins. The result is a portal index for the
// functions below, or -1.
int32_t getnamedportal(zo_tworld3d *world, int32_t sector, const char *name)
{
    zo_tworld3dsector *s = sectorat(world, sector);
    if (!s || !s->scene)
        return -1;
    for (int32_t q = 0; q < s->nbportal; q++) {
        // linksectorscript stores whatever object number the script gave, so the index is checked
        // against the scene before it is used.
        const int32_t o = s->portal[q].object;
        if (o >= 0 && o < s->scene->nbobj3d && zo_str_cmpcase(s->scene->obj3d[o].name, name) == 0)
            return q;
    }
    return -1;
}

// Answers -1 when the sector or portal does not exist, since 0 is a valid sector index.
int32_t getportallink(zo_tworld3d *world, int32_t sector, int32_t portal)
{
    const zo_tworld3dportal *p = portalat(world, sector, portal);
    return p ? p->link : -1;
}
// Locks one direction only. A portal leading back belongs to the other sector's table and has a
// flag of its own, so closing a passage both ways takes two calls. A missing portal is ignored.
void lockportal(zo_tworld3d *world, int32_t sector, int32_t portal)
{
    if (zo_tworld3dportal *p = portalat(world, sector, portal))
        p->flags |= ZO_WORLD3D_PORTALLOCKED;
}
void unlockportal(zo_tworld3d *world, int32_t sector, int32_t portal)
{
    if (zo_tworld3dportal *p = portalat(world, sector, portal))
        p->flags &= ~ZO_WORLD3D_PORTALLOCKED;
}
// A missing portal also answers 0, so this cannot be used to find out whether a portal exists.
int32_t isportallocked(zo_tworld3d *world, int32_t sector, int32_t portal)
{
    const zo_tworld3dportal *p = portalat(world, sector, portal);
    return p && (p->flags & ZO_WORLD3D_PORTALLOCKED) ? 1 : 0;
}

const zo_tworld3doccluder *occluderat(zo_tworld3d *world, int32_t sector, int32_t index)
{
    zo_tworld3dsector *s = sectorat(world, sector);
    // The list pointer is tested before its cell count is asked for, because a sector may have no
    // occluder list at all.
    if (!s || !s->occluder || index < 0 || index >= zo_xarray_getnbcell(s->occluder))
        return nullptr;
    return (const zo_tworld3doccluder *)zo_xarray_getcell(s->occluder, index, 0);
}
// Gives 0 for a missing occluder. The stored radius is returned without a look at the occluder's
// type.
float getoccluderradius(zo_tworld3d *world, int32_t sector, int32_t index)
{
    const zo_tworld3doccluder *o = occluderat(world, sector, index);
    return o ? o->radius : 0.0f;
}
void getoccludersize(zo_tworld3d *world, int32_t sector, int32_t index, float *x, float *y,
                     float *z)
{
    // Unlike the portal parameters above, the outputs are written in every case, with 0 for a
    // missing occluder, so no old values remain in them.
    const zo_tworld3doccluder *o = occluderat(world, sector, index);
    *x = o ? o->hx : 0.0f, *y = o ? o->hy : 0.0f, *z = o ? o->hz : 0.0f;
}

} // namespace

// The 82 names in registration order, X(name, native, argument kinds, result kind).
// clang-format off
#define ZO_WORLD3D_SCRIPT(X) \
    X(ginstall, zo_world3d_ginstall, "o", INT) \
    X(getparentclass, zo_world3d_getparentclass, "o", VOID) \
    X(setparentclass, setparentscript, "opp", INT) \
    X(new, newscript, "t", VOID) \
    X(load, loadscript, "tp", VOID) \
    X(loadchunck, loadchunckscript, "iiip", VOID) \
    X(save, savescript, "otp", INT) \
    X(savechunck, savechunckscript, "oip", INT) \
    X(free, zo_world3d_free, "o", INT) \
    X(insertoctree, zo_world3d_insertoctree, "o", INT) \
    X(deleteoctree, zo_world3d_deleteoctree, "o", INT) \
    X(generategeom, zo_world3d_generategeom, "oi", INT) \
    X(createemptyworld3d, zo_world3d_createemptyworld3d, "", VOID) \
    X(updatescn3d, zo_world3d_updatescn3d, "op", INT) \
    X(freescn3d, zo_world3d_freescn3d, "op", INT) \
    X(insertsector, zo_world3d_insertsector, "op", INT) \
    X(deletesector, zo_world3d_deletesector, "oi", INT) \
    X(getnbsector, zo_world3d_getnbsector, "o", INT) \
    X(getindexedsector, zo_world3d_getindexedsector, "oi", VOID) \
    X(getnamedsector, zo_world3d_getnamedsector, "ot", VOID) \
    X(getsectorindex, zo_world3d_getsectorindex, "oo", INT) \
    X(linksector, linksectorscript, "oii", INT) \
    X(unlinksector, zo_world3d_unlinksector, "oi", INT) \
    X(getsectorscn3d, zo_world3d_getsectorscn3d, "o", VOID) \
    X(testsector, zo_world3d_testsector, "oifff", INT) \
    X(getcurrentsector, zo_world3d_getcurrentsector, "o", INT) \
    X(issectorrendered, zo_world3d_issectorrendered, "oi", INT) \
    X(issectorlinked, zo_world3d_issectorlinked, "oii", INT) \
    X(issphereboxvisible, zo_world3d_issphereboxvisible, "oifffffff", INT) \
    X(issphereboxsectorvisible, zo_world3d_issphereboxsectorvisible, "oifffffff", INT) \
    X(issphereboxoccludervisible, zo_world3d_issphereboxoccludervisible, "oifffffff", INT) \
    X(check, zo_world3d_check, "o", INT) \
    X(build, zo_world3d_build, "to", VOID) \
    X(converttoscn3d, zo_world3d_converttoscn3d, "o", VOID) \
    X(getflagstaticgeom, getflagstaticgeom, "o", INT) \
    X(setflagstaticgeom, setflagstaticgeom, "oi", INT) \
    X(getflagdynamicgeom, getflagdynamicgeom, "o", INT) \
    X(setflagdynamicgeom, setflagdynamicgeom, "oi", INT) \
    X(install, zo_world3d_install, "o", INT) \
    X(uninstall, zo_world3d_uninstall, "o", INT) \
    X(sortmaterial3d, zo_world3d_sortmaterial3d, "o", INT) \
    X(installmaterial3d, zo_world3d_installmaterial3d, "o", INT) \
    X(uninstallmaterial3d, zo_world3d_uninstallmaterial3d, "o", INT) \
    X(ismaterial3dinstalled, ismaterial3dinstalled, "o", INT) \
    X(isinstalled, isinstalled, "o", INT) \
    X(installskin, zo_world3d_installskin, "ooi", INT) \
    X(uninstallskin, zo_world3d_uninstallskin, "ooi", INT) \
    X(startdisplay, zo_world3d_startdisplay, "oi", INT) \
    X(enddisplay, zo_world3d_enddisplay, "oi", INT) \
    X(addambient, zo_world3d_addambient, "oiiiffff", INT) \
    X(addomni, zo_world3d_addomni, "oiiiffff", INT) \
    X(printstatus, zo_world3d_printstatus, "o", INT) \
    X(testcol3dcylinder, cylinderscript, "oiffffFFFFFF", INT) \
    X(testcol3dsphere, spherescript, "oiffffGGGGGG", INT) \
    X(setuserptr, zo_world3d_setuserptr, "op", INT) \
    X(getuserptr, zo_world3d_getuserptr, "o", VOID) \
    X(getuserdata, zo_world3d_getuserdata, "oIP", INT) \
    X(setuserdata, zo_world3d_setuserdata, "oip", INT) \
    X(freeuserdata, zo_world3d_freeuserdata, "o", INT) \
    X(getname, zo_world3d_getname, "o", VOID) \
    X(setname, setnamescript, "pt", INT) \
    X(getcamera, getcamerascript, "pGGGIII", INT) \
    X(setcamera, setcamerascript, "offfiii", INT) \
    X(getmatrix, zo_world3d_getmatrix, "o", VOID) \
    X(insertmaterial3d, zo_world3d_insertmaterial3d, "oo", INT) \
    X(getnbmaterial3d, zo_world3d_getnbmaterial3d, "o", INT) \
    X(getindexedmaterial3d, zo_world3d_getindexedmaterial3d, "oi", VOID) \
    X(getnamedmaterial3d, zo_world3d_getnamedmaterial3d, "ot", VOID) \
    X(getmaterial3dindex, zo_world3d_getmaterial3dindex, "oo", INT) \
    X(getsectorlastportalparam, getsectorlastportalparam, "oiGGGG", INT) \
    X(getnbportal, zo_world3d_getnbportal, "oi", INT) \
    X(getnamedportal, getnamedportal, "oit", INT) \
    X(getportalname, zo_world3d_getportalname, "oii", VOID) \
    X(getportallink, getportallink, "oii", INT) \
    X(lockportal, lockportal, "oii", INT) \
    X(unlockportal, unlockportal, "oii", INT) \
    X(isportallocked, isportallocked, "oii", INT) \
    X(getnboccluder, zo_world3d_getnboccluder, "oi", INT) \
    X(getoccludertype, zo_world3d_getoccludertype, "oii", INT) \
    X(getoccluderpos, zo_world3d_getoccluderpos, "oiiGGG", INT) \
    X(getoccluderradius, getoccluderradius, "oii", FLOAT) \
    X(getoccludersize, getoccludersize, "oiiGGG", INT)
// clang-format on

#define GEN_ZO_WORLD3D_DEFINE(name, fn, kinds, kind)                                               \
    ZO_VUBWRAP_DEFINE(world3d, world_scriptsource, name, fn, kinds)
// First expansion: one wrapper for each row. The kinds hold one letter per native argument in
// order, so "offfiii" for setcamera stands for the world, three floats and three integers. A
// change to a native signature must be matched in its row. The rows setname and getcamera use p
// for the world, and their functions test it for null themselves.
ZO_WORLD3D_SCRIPT(GEN_ZO_WORLD3D_DEFINE)

static const zo_tvubreg world_scripttable[] = {
#define GEN_ZO_WORLD3D_ENTRY(name, fn, kinds, kind)                                                \
    ZO_VUBWRAP_ENTRY(world3d, "zo_world3d_", name, kind)
    ZO_WORLD3D_SCRIPT(GEN_ZO_WORLD3D_ENTRY)};

void zo_world3d_ginstall(zo_tvub *script)
{
    // The row count is worked out from the array, so adding a row to the list is enough to
    // register it. The table is static and stays in place after this call.
    zo_vub_registertable(script, world_scripttable,
                         (int32_t)(sizeof(world_scripttable) / sizeof(world_scripttable[0])));
}
