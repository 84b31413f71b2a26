// Bases: the record, its BASE chunk (read in every layout, written in the current
// one), freeing, checking, merging and replacing the world.
#include "engine/base/zo_base.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/base/zo_worldchunk.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winboxdialog.h"

// Creates, frees, checks, merges, loads and saves a base, the record that owns a 3D world and the
// tables placed in it. Loading goes through the world loader, which calls zo_base_loadchunck; that
// reads the version, then the parts in a fixed order, and leaves the base in the world's user
// pointer for zo_base_load. Saving goes back through zo_base_savechunck, which finds the base by
// the same pointer. Models, actors and lights lie in plain arrays that can move when they grow, so
// bound wrappers are released around each growth and actor model pointers are refreshed.
static const char base_source[] = "zo_base.cpp";

// Layout changes of the BASE chunk, by the version that brought them.
enum {
    BASE_NOVERSION = 256,    // a chunk without VERS
    BASE_GANI = 258,         // old models hold group animations
    BASE_GANINAME512 = 2052, // group animation names take 512 bytes, 256 before
    BASE_LIGHTFLAGS = 4613,  // the light flags as they are now
    BASE_MODELFLAG08 = 5633, // old model flag 0x08 moved to 0x04 before this
    BASE_MATERIALS = 5640,   // pictures held as materials, bare pictures before
    BASE_MODELCHUNKS = 5975, // models as MDEL chunks, inline entries and ITEM before
    BASE_MODELFLAG02 = 6241, // old model flag 0x02 moved to 0x04 before this
};

// Reports a base whose installed flag is set, before the caller changes, saves or frees it. The
// line passed in is the caller's, so the report points at the function that was called on an
// installed base.
static void checkinstalled(zo_tbase *base, int32_t line)
{
    if (base->flags & ZO_BASE_INSTALLED)
        zo_sys_assert("Error, base is allready installed!", base_source, line);
}

// Tells the wrapper bound to a record that the record is going away or moving. The callback gets
// the parent, not the record, and both links are cleared afterwards, so a second release of the
// same record does nothing.
template <typename R> static void releasewrapper(R *r)
{
    if (r->parent && r->callback)
        r->callback(r->parent);
    r->parent = nullptr;
    r->callback = nullptr;
}

// Run around the growth of a table that holds records by value: growth can move the cells, and a
// wrapper still holding a cell's address would then point into the old block.
template <typename R> static void releasewrappers(R *cells, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        releasewrapper(&cells[i]);
}

// Hands the skin's scenes for levels 0 to 2 to the world. A level without a scene is passed over,
// so a skin may have fewer than three.
static void registerskin(zo_tworld3d *world, zo_tskin *skin)
{
    for (int32_t level = 0; level < 3; level++)
        if (zo_tscn3d *scene = zo_skin_getscn3d(skin, level))
            zo_world3d_updatescn3d(world, scene);
}

// ---------------------------------------------------------------------------------
// Record

zo_tbase *zo_base_new()
{
    // The cleared block has zero counts and null tables. zo_base_insertworld3d relies on this:
    // with no models to convert and no old world, it has only to take over the empty one.
    auto *base =
        (zo_tbase *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tbase), base_source, __LINE__);
    zo_base_insertworld3d(base, zo_world3d_createemptyworld3d());
    return base;
}

char *zo_base_getname(zo_tbase *base)
{
    return base ? base->name : nullptr;
}

void zo_base_setname(zo_tbase *base, const char *name)
{
    if (!base)
        return;
    checkinstalled(base, __LINE__);
    zo_str_copy(base->name, name);
}

zo_tworld3d *zo_base_getworld3d(zo_tbase *base)
{
    return base ? base->world : nullptr;
}

zo_tfield *zo_base_getfield(zo_tbase *base)
{
    return base ? base->field : nullptr;
}

// The base takes the field over; freecontents frees it together with the rest.
void zo_base_setfield(zo_tbase *base, zo_tfield *field)
{
    if (!base)
        return;
    checkinstalled(base, __LINE__);
    base->field = field;
}

void *zo_base_getparentclass(zo_tbase *base)
{
    return base ? base->parent : nullptr;
}

// There is no installed check here, so a wrapper can be bound at any time. zo_base_free calls the
// callback after the contents and the world are gone but before the record itself is released.
void zo_base_setparentclass(zo_tbase *base, void *parent, zo_tbasecallback callback)
{
    if (!base)
        return;
    base->parent = parent;
    base->callback = callback;
}

// Either output may be null when the caller does not want it. A null base gives size 0 and a null
// buffer.
void zo_base_getvuz(zo_tbase *base, int32_t *size, void **buffer)
{
    if (size)
        *size = base ? base->vuzsize : 0;
    if (buffer)
        *buffer = base ? base->vuz : nullptr;
}

void zo_base_setvuz(zo_tbase *base, int32_t size, void *buffer)
{
    if (!base)
        return;
    checkinstalled(base, __LINE__);
    // The size is forced to 0 without a buffer, so the two fields agree.
    base->vuzsize = buffer ? size : 0;
    // The pointer is kept as it is and later released by freecontents through zo_mem_deallocdebug,
    // so the buffer must come from the matching allocator and must not be freed by the caller.
    base->vuz = (uint8_t *)buffer;
}

// A null base gives zeros. Unlike in zo_base_getvuz, the outputs are written without a test and
// must not be null.
void zo_base_getcamerapos(zo_tbase *base, float *x, float *y, float *z)
{
    *x = base ? base->cameraposx : 0.0f;
    *y = base ? base->cameraposy : 0.0f;
    *z = base ? base->cameraposz : 0.0f;
}

void zo_base_getcameraang(zo_tbase *base, int32_t *x, int32_t *y, int32_t *z)
{
    *x = base ? base->cameraangx : 0;
    *y = base ? base->cameraangy : 0;
    *z = base ? base->cameraangz : 0;
}

// ---------------------------------------------------------------------------------
// Freeing

static void freemodel(zo_tworld3d *world, zo_tmodel *m)
{
    zo_model_freegroupanim(m);
    // The skin is freed against its world, so the base's world must still exist when a model goes.
    zo_skin_free(world, m->skin);
    m->skin = nullptr;
    releasewrapper(m);
    zo_field_free(m->field);
    m->field = nullptr;
}

// Everything the base owns but its world and the record.
static void freecontents(zo_tbase *base)
{
    if (base->vuz)
        zo_mem_deallocdebug(base->vuz, base_source, __LINE__);
    base->vuz = nullptr;
    base->vuzsize = 0;
    zo_base_freeeventbox(base);
    zo_base_freepathfind(base);
    zo_base_freepath(base);
    zo_base_freebitmap(base);
    zo_base_freeshadow(base);
    zo_base_freelight(base);
    // The field and the custom matrix are reachable only through the actor's cell, so they go
    // before the table does.
    for (int32_t i = 0; i < base->nbactor; i++) {
        zo_tactor *a = &base->actor[i];
        releasewrapper(a);
        zo_field_free(a->field);
        if (a->custommatrix)
            zo_eng3d_freematrix(a->custommatrix);
    }
    zo_array_freedebug(&base->nbactor, (void **)&base->actor, base_source, __LINE__);
    // This step reads base->world. Both callers, zo_base_free and a failed zo_base_loadchunck,
    // therefore still have the world linked when they come here.
    for (int32_t i = 0; i < base->nbmodel; i++)
        freemodel(base->world, &base->model[i]);
    zo_array_freedebug(&base->nbmodel, (void **)&base->model, base_source, __LINE__);
    zo_field_free(base->field);
    base->field = nullptr;
}

int32_t zo_base_free(zo_tbase *base)
{
    if (!base)
        return 0;
    checkinstalled(base, __LINE__);
    base->flags &= ~(uint32_t)ZO_BASE_INSTALLED; // reported once
    freecontents(base);
    // The world's user pointer is cleared only if it names this base; a pointer to something else
    // is left as it is.
    if (base->world && zo_world3d_getuserptr(base->world) == base)
        zo_world3d_setuserptr(base->world, nullptr);
    zo_world3d_free(base->world);
    base->world = nullptr;
    releasewrapper(base);
    zo_mem_deallocdebug(base, base_source, __LINE__);
    return 0;
}

// ---------------------------------------------------------------------------------
// Checking, world replacement, merging

void zo_base_check(zo_tbase *base)
{
    if (!base)
        return;
    zo_world3d_check(base->world);
    for (int32_t i = 0; i < base->nbmodel; i++) {
        zo_tmodel *m = &base->model[i];
        zo_skin_check(m->skin);
        if (!m->name[0])
            zo_str_copy(m->name, "Null_model");
    }
    // The index advances only when the actor stays. After actor 3 is deleted, the former actor 4
    // stands at place 3 and has to be tested there.
    for (int32_t i = 0; i < base->nbactor;) {
        zo_tactor *a = &base->actor[i];
        if (a->modelindex < 0 || a->modelindex >= base->nbmodel) {
            zo_base_deleteactor(base, i);
            continue;
        }
        if (!a->name[0])
            zo_str_copy(a->name, "Null_actor");
        i++;
    }
}

void zo_base_insertworld3d(zo_tbase *base, zo_tworld3d *world)
{
    // Inserting the world already held has to be a no-op, because the steps below would free it
    // and then store the dead pointer.
    if (!base || !world || world == base->world)
        return;
    checkinstalled(base, __LINE__);
    zo_tworld3d *old = base->world;
    for (int32_t i = 0; i < base->nbmodel; i++) {
        zo_tmodel *m = &base->model[i];
        if (!m->skin)
            continue;
        // The copy is taken while the old skin and its world still exist; only then is the old
        // skin freed against the old world. Models without a skin have nothing to carry over.
        zo_tskin *copy = zo_skin_copy(m->skin);
        zo_skin_free(old, m->skin);
        m->skin = copy;
    }
    if (old && zo_world3d_getuserptr(old) == base)
        zo_world3d_setuserptr(old, nullptr);
    zo_world3d_free(old);
    base->world = world;
    // The new world learns of the copied skins only at this point, once base->world names it. Its
    // user pointer is not set here; zo_base_save does that before it writes.
    for (int32_t i = 0; i < base->nbmodel; i++)
        registerskin(world, base->model[i].skin);
}

// A new cell at the end of a record table; null when it cannot be had.
template <typename R> static R *appendcell(int32_t *count, R **cells)
{
    // Inserting at *count means appending. Both the count and the table address can change, so
    // pointers to cells taken before the call must be fetched again.
    return (R *)zo_array_insertcelldebug(count, (void **)cells, (int32_t)sizeof(R), *count,
                                         base_source, __LINE__);
}

// Pointer tables hold addresses only, so their growth does not move the records themselves. That
// is why the merges using this function release no wrappers.
template <typename T> static void appendpointer(int32_t *count, T ***cells, T *record)
{
    auto **cell = (T **)zo_array_insertcelldebug(count, (void **)cells, (int32_t)sizeof(T *),
                                                 *count, base_source, __LINE__);
    if (cell)
        *cell = record;
}

// Adds the models whose names base lacks; on an equal name base keeps its own. Skins and animation
// lists are copied, so each base can free its models without touching the other's.
static void mergemodels(zo_tbase *base, zo_tbase *other)
{
    for (int32_t i = 0; i < other->nbmodel; i++) {
        const zo_tmodel &o = other->model[i];
        if (zo_base_getnamedmodel(base, o.name))
            continue;
        releasewrappers(base->model, base->nbmodel);
        zo_tmodel *m = appendcell(&base->nbmodel, &base->model);
        if (!m)
            return;
        zo_str_copy(m->name, o.name);
        m->flag = o.flag;
        m->skin = zo_skin_copy(o.skin);
        registerskin(base->world, m->skin);
        // The pointer m stays good throughout this loop, since it is the model's own group table
        // that grows and not the table of models.
        for (int32_t g = 0; g < o.nbgroupanim; g++) {
            zo_tgroupanim *copy = appendcell(&m->nbgroupanim, &m->groupanim);
            if (!copy)
                break;
            zo_str_copy(copy->name, o.groupanim[g].name);
            if (o.groupanim[g].nbanim > 0)
                zo_array_insertarraydebug(&copy->nbanim, (void **)&copy->anim, 4, 0,
                                          o.groupanim[g].nbanim, o.groupanim[g].anim, base_source,
                                          __LINE__);
        }
        m->colcylindersize = o.colcylindersize;
        m->colcylinderradius = o.colcylinderradius;
    }
    releasewrappers(base->model, base->nbmodel);
    // Actors hold a direct model pointer besides the index, and the appends above may have moved
    // the model table, so the pointers are refreshed.
    zo_base_updateactormodels(base);
}

// What a copied actor cell must not share with its source.
static void clearruntime(zo_tactor *a)
{
    // The cell was filled by a raw memory copy, so these links still name the source's objects;
    // the custom matrix, for instance, would be freed once by each base. A pointer added to
    // zo_tactor must be cleared here or copied separately, as the field is.
    a->parent = nullptr;
    a->callback = nullptr;
    a->parentactor = nullptr;
    a->nextattached = nullptr;
    a->attachpoint[0] = a->attachpoint[1] = a->attachpoint[2] = nullptr;
    a->physic = nullptr;
    a->automat = nullptr;
    a->custommatrix = nullptr;
    a->clonedvariable = nullptr;
    a->nbmessage = 0;
    a->message = nullptr;
    a->oldestmessage = nullptr;
}

static void mergeactors(zo_tbase *base, zo_tbase *other)
{
    for (int32_t i = 0; i < other->nbactor; i++) {
        const zo_tactor &o = other->actor[i];
        if (zo_base_getnamedactor(base, o.name))
            continue;
        if (o.modelindex < 0 || o.modelindex >= other->nbmodel)
            continue; // its model is not known by name
        // The stored index counts in the other base's table, so the model is found again by name.
        // If it stands at 2 there and at 5 here, the copied actor gets 5.
        zo_tmodel *model = zo_base_getnamedmodel(base, other->model[o.modelindex].name);
        if (!model)
            continue;
        releasewrappers(base->actor, base->nbactor);
        zo_tactor *a = appendcell(&base->nbactor, &base->actor);
        if (!a)
            return;
        std::memcpy((void *)a, (const void *)&o, sizeof(zo_tactor));
        clearruntime(a);
        a->modelindex = (int32_t)(model - base->model);
        a->model = model;
        // The raw copy left both actors on one field. Each base frees its own actors' fields, so
        // the new actor needs a separate one.
        a->field = zo_field_copy(o.field);
    }
    releasewrappers(base->actor, base->nbactor);
}

static void mergelights(zo_tbase *base, zo_tbase *other)
{
    for (int32_t i = 0; i < other->nblight; i++) {
        const zo_tlight &o = other->light[i];
        if (zo_base_getnamedlight(base, o.name))
            continue;
        releasewrappers(base->light, base->nblight);
        zo_tlight *l = appendcell(&base->nblight, &base->light);
        if (!l)
            return;
        std::memcpy((void *)l, (const void *)&o, sizeof(zo_tlight));
        // As with actors, the raw copy must lose the source's wrapper link, or releasing this
        // light would notify the other light's wrapper.
        l->parent = nullptr;
        l->callback = nullptr;
        l->field = zo_field_copy(o.field);
    }
    releasewrappers(base->light, base->nblight);
}

// A shadow is identified by its sector name and object name together. A pair that base already has
// is left as it is.
static void mergeshadows(zo_tbase *base, zo_tbase *other)
{
    for (int32_t i = 0; i < other->nbshadow; i++) {
        const zo_tbaseshadow &o = other->shadow[i];
        if (zo_base_getshadowindex(base, o.sectorname, o.objectname) >= 0)
            continue;
        if (zo_tbaseshadow *s = appendcell(&base->nbshadow, &base->shadow))
            *s = o;
    }
}

// Here the other base wins on an equal picture name: its material takes over the slot, so the
// order of base's table does not change. A material without a picture has no name to compare and
// is appended.
static void mergebitmaps(zo_tbase *base, zo_tbase *other)
{
    for (int32_t i = 0; i < other->nbbitmap; i++) {
        zo_tmaterial3d *o = other->bitmap[i];
        zo_tbitmap *picture = o ? zo_material3d_getbitmap(o) : nullptr;
        if (!o)
            continue;
        int32_t same = -1;
        for (int32_t k = 0; picture && k < base->nbbitmap && same < 0; k++) {
            zo_tbitmap *p = base->bitmap[k] ? zo_material3d_getbitmap(base->bitmap[k]) : nullptr;
            if (p && zo_str_cmpcase(zo_bitmap_getname(p), zo_bitmap_getname(picture)) == 0)
                same = k;
        }
        // The copy is made before the old material is freed, so a failed copy leaves base's entry
        // in place.
        zo_tmaterial3d *copy = zo_material3d_copy(o);
        if (!copy)
            continue;
        if (same >= 0) {
            zo_material3d_free(base->bitmap[same]);
            base->bitmap[same] = copy;
        } else {
            appendpointer(&base->nbbitmap, &base->bitmap, copy);
        }
    }
}

// Paths, path graphs and event boxes follow one rule: empty slots and names that base already has
// are skipped, and the others are copied, so the other base keeps its objects.
static void mergepaths(zo_tbase *base, zo_tbase *other)
{
    for (int32_t i = 0; i < other->nbpath; i++) {
        zo_tpath *o = other->path[i];
        if (!o || zo_base_getnamedpath(base, zo_path_getname(o)))
            continue;
        if (zo_tpath *copy = zo_path_copy(o))
            appendpointer(&base->nbpath, &base->path, copy);
    }
    for (int32_t i = 0; i < other->nbpathfind; i++) {
        zo_tpathfind *o = other->pathfind[i];
        if (!o || zo_base_getnamedpathfind(base, zo_pathfind_getname(o)))
            continue;
        if (zo_tpathfind *copy = zo_pathfind_copy(o))
            appendpointer(&base->nbpathfind, &base->pathfind, copy);
    }
    for (int32_t i = 0; i < zo_base_getnbeventbox(other); i++) {
        zo_teventbox *o = zo_base_getindexedeventbox(other, i);
        if (!o || zo_base_getnamedeventbox(base, zo_eventbox_getname(o)))
            continue;
        if (zo_teventbox *copy = zo_eventbox_copy(o))
            zo_base_inserteventbox(base, copy);
    }
}

void zo_base_merge(zo_tbase *base, zo_tbase *other)
{
    if (!base || !other)
        return;
    checkinstalled(base, __LINE__);
    checkinstalled(other, __LINE__);
    if (base == other)
        return; // it lacks nothing of its own
    // Models must come first, since mergeactors looks up each actor's model by name in base and
    // leaves out an actor whose model is not there.
    mergemodels(base, other);
    mergeactors(base, other);
    mergelights(base, other);
    mergeshadows(base, other);
    mergebitmaps(base, other);
    mergepaths(base, other);
}

// ---------------------------------------------------------------------------------
// Reading the BASE chunk

namespace
{

// Counts the chunks now open on this file in the shared table of open chunks, which may also hold
// chunks of other files. zo_base_loadchunck compares two such counts to know how many it has to
// close.
int32_t chunkdepth(int32_t file)
{
    int32_t n = 0;
    for (int32_t i = 0; i < ptr_tfileglobal->nbfilechunck; i++)
        n += ptr_tfileglobal->filechunck[i].file == file;
    return n;
}

// The reader's state: the file, the limit of every look-up, the layout's version.
struct Reader {
    int32_t file;
    int32_t end;
    int32_t version;
    zo_tbase *base;
};

// Entries of a table chunk are looked up one after the other: each look-up starts
// where the last chunk found ended (the first at `start`, after the count), and a
// chunk that is not found leaves the start where it was.
struct Seq {
    const Reader &r;
    int32_t start;

    // Opens tag from the start; its offset in the parent's payload in *at.
    bool open(const char *tag, int32_t *at = nullptr)
    {
        const int32_t parent = zo_filechunck_getcurrentstart(r.file);
        const int32_t found = zo_filechunck_openread(r.file, r.end, tag, start);
        if (found < 0)
            return false;
        // The 8 is the size of a chunk header. With a parent start of 1000 and a found position of
        // 1012 the offset is 4, directly after a count word, and it can be used as a start for
        // opening the same chunk again.
        if (at)
            *at = found - parent - 8;
        return true;
    }
    void close() { start = zo_filechunck_close(r.file); }

    // Offset of tag (the start moved past it), -1 when not found: for the readers
    // of nested elements, which open the chunk themselves.
    int32_t locate(const char *tag)
    {
        int32_t at = -1;
        if (!open(tag, &at))
            return -1;
        close();
        return at;
    }

    // n 32-bit words; a chunk too short for them leaves the values alone.
    void words(const char *tag, void *values, int32_t n)
    {
        if (!open(tag))
            return;
        // Three values need a payload of at least 12 bytes. Floats take the same way as integers,
        // because the four bytes are stored unchanged.
        if (zo_filechunck_getcurrentpayload(r.file) >= 4 * n)
            for (int32_t i = 0; i < n; i++)
                zo_filechunck_readint(r.file, (int32_t *)values + i);
        close();
    }

    // A name as the version stores it: a packed string, or a fixed 512-byte field.
    void name(const char *tag, char *buffer)
    {
        // A missing chunk leaves the buffer untouched, while a chunk that is found but too short
        // gives an empty name.
        if (!open(tag))
            return;
        readname(buffer, r.version >= ZO_WORLDCHUNK_PACKEDNAME);
        close();
    }

    // The buffer must have 512 bytes, because its last byte is set to zero whatever was read. An
    // unpacked name is read only when the payload holds the full field.
    void readname(char *buffer, bool packed)
    {
        buffer[0] = 0;
        if (packed) {
            if (zo_filechunck_getcurrentpayload(r.file) >= 4)
                zo_filechunck_readpackedstring(r.file, buffer);
        } else if (zo_filechunck_getcurrentpayload(r.file) >= 512) {
            zo_filechunck_readstring(r.file, buffer);
        }
        buffer[511] = 0;
    }

    // The property field, FIEL or the older KINF; an empty chunk stands for none.
    zo_tfield *field(bool kinfrename)
    {
        int32_t at = -1;
        bool kinf = false;
        if (!open("FIEL", &at)) {
            if (!open("KINF", &at))
                return nullptr;
            kinf = true;
        }
        // The payload can be measured only while the chunk is open. It is then closed, because
        // zo_field_loadchunck takes the offset and opens the chunk for itself.
        const bool empty = zo_filechunck_getcurrentpayload(r.file) == 0;
        close();
        if (empty)
            return nullptr;
        const int32_t next = start;
        zo_tfield *f = zo_field_loadchunck(r.file, r.end, at);
        start = next;
        // Only readactor asks for this rename, and only the first key is examined. The value is
        // copied out beforehand because the pointer to it comes from the field that is about to
        // change.
        if (kinf && kinfrename && f && zo_field_getnbkey(f) > 0 &&
            zo_str_cmpcase(zo_field_getindexedkeyname(f, 0), "gameed_field") == 0) {
            char value[512];
            zo_str_copy(value, zo_field_getindexedkeyvalue(f, 0));
            zo_field_renamekey(f, 0, "baseed_field", value, "");
        }
        return f;
    }
};

void damaged(const char *tag)
{
    zo_worldchunk_error("zo_base_loadchunck", tag, "damaged!");
}

// The count at the head of the open table chunk, checked against the chunk: every
// entry takes at least a chunk header, and the cells must be within reach.
bool readcount(const Reader &r, const char *tag, int32_t cellsize, int32_t *count)
{
    const int32_t payload = zo_filechunck_getcurrentpayload(r.file);
    *count = 0;
    if (payload < 4 || zo_filechunck_readint(r.file, count) != 4) {
        damaged(tag);
        return false;
    }
    // A payload of 84 bytes admits (84 - 4) / 8 = 10 entries, so a count of 11 is refused. The
    // memory size is multiplied in 64 bits to keep a large count from wrapping round to a small
    // one.
    if (*count < 0 || *count > (payload - 4) / 8 ||
        !zo_lowmem_canalloc((int64_t)*count * cellsize)) {
        damaged(tag);
        return false;
    }
    return true;
}

// A table chunk opened from the payload's start: the first tag found of the list.
bool opentable(const Reader &r, std::initializer_list<const char *> tags, const char **found)
{
    // The list is in order of preference. On true the chunk stays open, and the caller has to
    // close it.
    for (const char *tag : tags)
        if (zo_filechunck_openread(r.file, r.end, tag, 0) >= 0) {
            *found = tag;
            return true;
        }
    return false;
}

// Record tables are sized to the count in one go, zero-filled.
template <typename R> bool sizetable(int32_t *count, R **cells, int32_t n)
{
    // A count of zero succeeds without a block. Otherwise the cells go in at the end of the table,
    // so the first new one is at *count - n; that lets ACTR and ITEM fill the same actor table one
    // after the other.
    if (n == 0)
        return true;
    return zo_array_insertblockdebug(count, (void **)cells, (int32_t)sizeof(R), *count, n,
                                     base_source, __LINE__) != nullptr;
}

// An old model flag word as it is now; sets the dynamic-light type from bit 0.
void convertmodelflags(zo_tmodel *m, int32_t version, int32_t flags)
{
    // Both ranges end up with the old meaning in bit 0x04. At version 5000, flags 0x09 become
    // 0x05; at version 5700, flags 0x03 become 0x07. The second range only adds 0x04, since 0x02
    // is cleared for both below.
    if (version < BASE_MODELFLAG08) {
        if (flags & 0x08)
            flags = (flags & ~0x08) | 0x04;
    } else if (version < BASE_MODELFLAG02) {
        if (flags & 0x02)
            flags |= 0x04;
    }
    // Bit 0 moves into a field of its own and the rest shifts down by one: 0x05 gives light type 1
    // and flag 0x02. The unsigned shift keeps a set top bit from spreading.
    flags &= ~0x02;
    m->dynamiclighttype = (flags & 0x01) ? 1 : 0;
    m->flag = (int32_t)((uint32_t)flags >> 1);
}

// GANI of an old model entry (open); false when damaged.
bool readoldgroups(const Reader &r, zo_tmodel *m)
{
    // Every group has a fixed head of name and count, followed by 4-byte animation numbers. At
    // version 2000 a payload of 276 bytes leaves 272 after the group count; one head takes 260,
    // and the last 12 bytes hold at most three numbers.
    const int32_t namebytes = r.version < BASE_GANINAME512 ? 256 : 512;
    int32_t left = zo_filechunck_getcurrentpayload(r.file);
    int32_t count = 0;
    if (left < 4)
        return false;
    zo_filechunck_readint(r.file, &count);
    left -= 4;
    if (count < 0 || count > left / (namebytes + 4))
        return false;
    for (int32_t g = 0; g < count; g++) {
        // The first test of the count considered heads only. Numbers of earlier groups may have
        // used up the room since then, so each head is checked again before it is read.
        if (left < namebytes + 4)
            return false;
        zo_tgroupanim *group = appendcell(&m->nbgroupanim, &m->groupanim);
        if (!group)
            return false;
        char name[512] = {0};
        zo_filechunck_read(r.file, name, namebytes);
        // The name is cut at the end of its stored field, which may be filled without a closing
        // zero.
        name[namebytes - 1] = 0;
        zo_str_copy(group->name, name);
        int32_t nb = 0;
        zo_filechunck_readint(r.file, &nb);
        left -= namebytes + 4;
        if (nb < 0 || nb > left / 4)
            return false;
        // A failure from here on leaves the groups read so far in the model. They are freed with
        // the base, so no clean-up is done on the spot.
        if (nb > 0 && !zo_array_insertblockdebug(&group->nbanim, (void **)&group->anim, 4, 0, nb,
                                                 base_source, __LINE__))
            return false;
        for (int32_t k = 0; k < nb; k++)
            zo_filechunck_readint(r.file, &group->anim[k]);
        left -= 4 * nb;
    }
    return true;
}

// The console lines of a refused old model entry; MDEL is closed by the caller.
void modelerror(const char *tag, const char *what)
{
    zo_worldchunk_error("zo_base_loadchunk", tag, what);
    zo_winbox_consol(-1, -1);
}

// Models stored inline (older layouts), MDEL open; false on a refused entry.
bool readoldmodels(const Reader &r)
{
    zo_tbase *base = r.base;
    int32_t count = 0;
    if (!readcount(r, "MDEL", (int32_t)sizeof(zo_tmodel), &count) ||
        !sizetable(&base->nbmodel, &base->model, count))
        return false;
    const int32_t first = base->nbmodel - count;
    // The look-ups start at 4 to pass the count word at the head of the payload.
    Seq s{r, 4};
    for (int32_t i = 0; i < count; i++) {
        zo_tmodel *m = &base->model[first + i];
        // NAME is required, while FLAG, CYLD and the skin chunk may be absent. The look-ups have
        // to keep the order in which the chunks stand in an entry, because the start moves past
        // every chunk found.
        if (!s.open("NAME")) {
            modelerror("NAME", "not found in [MDEL]!");
            return false;
        }
        s.readname(m->name, false);
        s.close();
        int32_t flags = 0;
        if (s.open("FLAG")) {
            if (zo_filechunck_getcurrentpayload(r.file) >= 4)
                zo_filechunck_readint(r.file, &flags);
            s.close();
            convertmodelflags(m, r.version, flags);
        }
        float cylinder[2] = {0.0f, 0.0f};
        s.words("CYLD", cylinder, 2);
        // CYLD stores the radius first and the size second. Both stay 0 if the chunk is missing or
        // too short.
        m->colcylinderradius = cylinder[0];
        m->colcylindersize = cylinder[1];
        int32_t at = s.locate("SKIN");
        // WMDL is tried only when there is no SKIN. With neither, the model has a null skin and
        // the load goes on.
        if (at < 0)
            at = s.locate("WMDL");
        if (at >= 0) {
            const int32_t next = s.start;
            m->skin = zo_skin_loadchunck(base->world, r.file, r.end, at);
            s.start = next;
        }
        // From version 258 the chunk must be present even for a model without group animations; a
        // count of 0 is accepted. Earlier entries are not searched for it.
        if (r.version >= BASE_GANI) {
            if (!s.open("GANI")) {
                modelerror("GANI", "not found in [MDEL]!");
                return false;
            }
            const bool ok = readoldgroups(r, m);
            s.close();
            if (!ok) {
                modelerror("GANI", "damaged in [MDEL]!");
                return false;
            }
        }
        m->field = s.field(false);
    }
    return true;
}

void modelmissing()
{
    zo_winbox_printcolorconsol("zo_base_loadchunk() warning: [MDEL] not found!", 0x8000);
}

// Models as nested MDEL chunks read by the model reader, MDEL open.
bool readmodels(const Reader &r)
{
    int32_t count = 0;
    // The count is checked here but no cells are made for it, unlike in the old layout: the model
    // loader is handed the base itself.
    if (!readcount(r, "MDEL", (int32_t)sizeof(zo_tmodel), &count))
        return false;
    Seq s{r, 4};
    for (int32_t i = 0; i < count; i++) {
        const int32_t at = s.locate("MDEL");
        // A missing entry is reported and passed over without refusing the load.
        if (at < 0) {
            modelmissing();
            continue;
        }
        const int32_t next = s.start;
        zo_model_loadchunck(r.base, r.file, r.end, at);
        s.start = next;
    }
    return true;
}

// Reads one entry in the order writeactors puts it down. In an actor, MDEL is a single word, the
// index of its model, and not a model chunk; whether that index is valid is tested later by
// dropmodelless.
void readactor(Seq &s, zo_tactor *a)
{
    s.name("NAME", a->name);
    s.name("CLAS", a->classname);
    s.words("MDEL", &a->modelindex, 1);
    float pos[3] = {0.0f, 0.0f, 0.0f};
    s.words("POS_", pos, 3);
    a->firstposx = pos[0];
    a->firstposy = pos[1];
    a->firstposz = pos[2];
    int32_t ang[3] = {0, 0, 0};
    s.words("ANG_", ang, 3);
    a->firstangx = ang[0];
    a->firstangy = ang[1];
    a->firstangz = ang[2];
    a->field = s.field(true);
}

// ACTR (or CHRT, CTUR) and, in older layouts, ITEM appended; the open chunk is closed.
bool readactors(const Reader &r, const char *tag)
{
    zo_tbase *base = r.base;
    int32_t count = 0;
    if (!readcount(r, tag, (int32_t)sizeof(zo_tactor), &count) ||
        !sizetable(&base->nbactor, &base->actor, count))
        return false;
    // The table may already hold actors when ITEM is read, so the new cells begin at the old count
    // and not at 0.
    const int32_t first = base->nbactor - count;
    Seq s{r, 4};
    for (int32_t i = 0; i < count; i++)
        readactor(s, &base->actor[first + i]);
    return true;
}

bool readlights(const Reader &r)
{
    zo_tbase *base = r.base;
    int32_t count = 0;
    if (!readcount(r, "LIGH", (int32_t)sizeof(zo_tlight), &count) ||
        !sizetable(&base->nblight, &base->light, count))
        return false;
    Seq s{r, 4};
    for (int32_t i = 0; i < count; i++) {
        zo_tlight *l = &base->light[base->nblight - count + i];
        s.name("NAME", l->name);
        s.words("FLAG", &l->flags, 1);
        // Bit 0 stays, bits 2 to 4 move up by one and the others are dropped. Old flags 0x15 give
        // 0x01 | (0x14 << 1) = 0x29.
        if (r.version < BASE_LIGHTFLAGS)
            l->flags = (l->flags & 0x01) | ((l->flags & 0x1C) << 1);
        float pos[3] = {0.0f, 0.0f, 0.0f};
        s.words("POS_", pos, 3);
        // The first position is the one that writelights saves; the current position begins at the
        // same point.
        l->firstposx = l->posx = pos[0];
        l->firstposy = l->posy = pos[1];
        l->firstposz = l->posz = pos[2];
        s.words("RADS", &l->radius, 1);
        int32_t colour[3] = {0, 0, 0};
        s.words("COLO", colour, 3);
        l->r = colour[0];
        l->g = colour[1];
        l->b = colour[2];
        l->field = s.field(false);
    }
    return true;
}

bool readshadows(const Reader &r)
{
    zo_tbase *base = r.base;
    int32_t count = 0;
    if (!readcount(r, "SHAD", (int32_t)sizeof(zo_tbaseshadow), &count) ||
        !sizetable(&base->nbshadow, &base->shadow, count))
        return false;
    Seq s{r, 4};
    for (int32_t i = 0; i < count; i++) {
        zo_tbaseshadow *e = &base->shadow[base->nbshadow - count + i];
        s.name("SECT", e->sectorname);
        s.name("SOBJ", e->objectname);
        s.name("MATE", e->materialname);
        // Set before the look-up, so that an entry without REND keeps 2.
        e->render = 2;
        s.words("REND", &e->render, 1);
        float pos[3] = {0.0f, 0.0f, 0.0f};
        s.words("SPOS", pos, 3);
        e->posx = pos[0];
        e->posy = pos[1];
        e->posz = pos[2];
        int32_t ang[3] = {0, 0, 0};
        s.words("SANG", ang, 3);
        e->angx = ang[0];
        e->angy = ang[1];
        e->angz = ang[2];
        s.words("COLO", e->color, 4);
        // Older entries have one distance limit, which serves for both levels: a ZLIM of 50 gives
        // 50 and 50. Newer ones store the two distances in DLOD.
        if (r.version < ZO_WORLDCHUNK_PACKEDNAME) {
            float limit = 0.0f;
            s.words("ZLIM", &limit, 1);
            e->distancelod1 = e->distancelod2 = limit;
        } else {
            float lod[2] = {0.0f, 0.0f};
            s.words("DLOD", lod, 2);
            e->distancelod1 = lod[0];
            e->distancelod2 = lod[1];
        }
    }
    return true;
}

// A table of nested element chunks read by their own readers into pointer cells.
template <typename T>
bool readpointers(const Reader &r, const char *tag, int32_t *count, T ***cells,
                  T *(*read)(const Reader &, int32_t at), const char *entrytag)
{
    int32_t n = 0;
    if (!readcount(r, tag, (int32_t)sizeof(T *), &n) || !sizetable(count, cells, n))
        return false;
    const int32_t first = *count - n;
    Seq s{r, 4};
    for (int32_t i = 0; i < n; i++) {
        // The entry is only located here, then its own reader opens it from the offset.
        const int32_t at = s.locate(entrytag);
        if (at < 0)
            continue; // the slot stays empty
        const int32_t next = s.start;
        (*cells)[first + i] = read(r, at);
        s.start = next;
    }
    return true;
}

// Old layouts store bare pictures, while the table holds materials, so each picture is put into a
// new material. It is freed here only if no material could be made to hold it.
zo_tmaterial3d *readpicture(const Reader &r, int32_t at)
{
    zo_tbitmap *picture = zo_bitmap_loadchunck(r.file, r.end, at);
    if (!picture)
        return nullptr;
    zo_tmaterial3d *m = zo_material3d_new();
    if (m)
        zo_material3d_setbitmap(m, picture);
    else
        zo_bitmap_free(picture);
    return m;
}

zo_tmaterial3d *readmaterial(const Reader &r, int32_t at)
{
    return zo_material3d_loadchunck(r.file, r.end, at);
}

zo_tpath *readpath(const Reader &r, int32_t at)
{
    return zo_path_loadchunck(r.file, r.end, at);
}

zo_tpathfind *readpathfind(const Reader &r, int32_t at)
{
    return zo_pathfind_loadchunck(r.file, r.end, at);
}

bool readeventboxes(const Reader &r)
{
    zo_tbase *base = r.base;
    int32_t count = 0;
    if (!readcount(r, "EVTB", (int32_t)sizeof(zo_teventbox *), &count))
        return false;
    // Event boxes lie in an extensible array that does not exist in a fresh base, so it is made on
    // first use, even when the count is 0.
    if (!base->eventbox)
        base->eventbox =
            zo_xarray_newarraydebug((int32_t)sizeof(zo_teventbox *), base_source, __LINE__);
    const int32_t first = zo_xarray_getnbcell(base->eventbox);
    if (count > 0 &&
        !zo_xarray_insertblockdebug(base->eventbox, first, count, base_source, __LINE__))
        return false;
    Seq s{r, 4};
    for (int32_t i = 0; i < count; i++) {
        const int32_t at = s.locate("EVTB");
        if (at < 0)
            continue;
        const int32_t next = s.start;
        zo_teventbox *box = zo_eventbox_loadchunck(r.file, r.end, at);
        s.start = next;
        *(zo_teventbox **)zo_xarray_getcell(base->eventbox, first + i, 0) = box;
    }
    return true;
}

bool readpackage(const Reader &r)
{
    zo_tbase *base = r.base;
    const int32_t payload = zo_filechunck_getcurrentpayload(r.file);
    int32_t size = 0;
    // The bytes follow their size word, so the size may be at most the payload less 4.
    if (payload < 4 || zo_filechunck_readint(r.file, &size) != 4 || size < 0 ||
        size > payload - 4 || !zo_lowmem_canalloc(size)) {
        damaged("VUBX");
        return false;
    }
    if (size == 0)
        return true;
    // The buffer is linked to the base before it is filled, so a short read needs no freeing here:
    // the failed load releases it through freecontents.
    base->vuz = (uint8_t *)zo_mem_allocdebug(size, base_source, __LINE__);
    base->vuzsize = size;
    if (zo_filechunck_read(r.file, base->vuz, size) != size) {
        damaged("VUBX");
        return false;
    }
    return true;
}

// Opens a top-level chunk, runs the part's reader and closes it. A missing chunk is
// no error (the table stays empty); the reader's false is.
template <typename F> bool part(const Reader &r, const char *tag, F read)
{
    if (zo_filechunck_openread(r.file, r.end, tag, 0) < 0)
        return true;
    // The chunk is closed whether the reader succeeds or not, so a reader passed in must leave it
    // open.
    const bool ok = read();
    zo_filechunck_close(r.file);
    return ok;
}

// Actors whose model index names no model are taken out, each with a console line.
void dropmodelless(zo_tbase *base)
{
    // As in zo_base_check, the index stays put after a removal, because the next actor has moved
    // into the freed place.
    for (int32_t i = 0; i < base->nbactor;) {
        zo_tactor *a = &base->actor[i];
        if (a->modelindex >= 0 && a->modelindex < base->nbmodel) {
            i++;
            continue;
        }
        char text[600];
        snprintf(text, sizeof text,
                 "zo_base_loadchunck() warning: actor [%s] has no model, removed!", a->name);
        zo_winbox_printcolorconsol(text, 0x8000);
        // The field has to be freed while the cell still exists, since the cell holds the pointer
        // to it.
        zo_field_free(a->field);
        zo_array_deletecelldebug(&base->nbactor, (void **)&base->actor, (int32_t)sizeof(zo_tactor),
                                 i, base_source, __LINE__);
    }
    // Reading stored only model indexes. The direct pointers are set here, when neither table will
    // grow any more during the load.
    zo_base_updateactormodels(base);
}

bool readbase(Reader &r)
{
    zo_tbase *base = r.base;
    char name[512] = {0};
    if (zo_filechunck_openread(r.file, r.end, "NAME", 0) >= 0) {
        Seq s{r, 0};
        s.readname(name, r.version >= ZO_WORLDCHUNK_PACKEDNAME);
        zo_filechunck_close(r.file);
    }
    zo_str_copy(base->name, name);
    {
        // BASE has no count at its head, so the search for the field starts at 0 and not at 4.
        Seq s{r, 0};
        base->field = s.field(false);
    }

    zo_sys_launchprogressbar("Loading base models...");
    // Models are loaded with the first memory heap as primary and all other parts with the second.
    // The second is put back before ok is tested, so it is in force on both outcomes.
    zo_lowmem_setprimaryheap(zo_driver_extgetvoid(ZO_EXT_MEM1HEAP));
    bool ok;
    if (zo_filechunck_openread(r.file, r.end, "MDEL", 0) < 0) {
        modelmissing();
        ok = true;
    } else {
        // The two readers expect different contents under the same tag: nested model chunks from
        // version 5975, inline entries before that.
        ok = r.version >= BASE_MODELCHUNKS ? readmodels(r) : readoldmodels(r);
        zo_filechunck_close(r.file);
    }
    zo_lowmem_setprimaryheap(zo_driver_extgetvoid(ZO_EXT_MEM2HEAP));
    if (!ok)
        return false;

    zo_sys_launchprogressbar("Loading base actors...");
    const char *tag = nullptr;
    if (opentable(r, {"ACTR", "CHRT", "CTUR"}, &tag)) {
        ok = readactors(r, tag);
        zo_filechunck_close(r.file);
        if (!ok)
            return false;
    }
    // Old layouts keep further actors in ITEM. They are appended after the first table, so the
    // indexes of the actors already read do not change.
    if (r.version < BASE_MODELCHUNKS && !part(r, "ITEM", [&] { return readactors(r, "ITEM"); }))
        return false;

    zo_sys_launchprogressbar("Loading base lights...");
    if (!part(r, "LIGH", [&] { return readlights(r); }))
        return false;
    zo_sys_launchprogressbar("Loading base shadows...");
    if (!part(r, "SHAD", [&] { return readshadows(r); }))
        return false;
    zo_sys_launchprogressbar("Loading base bitmaps...");
    // Both layouts use the BITM tag for the table but differ in the entries: KVXB pictures before
    // version 5640, MATE materials from then on. Either way the table ends up with materials.
    if (!part(r, "BITM", [&] {
            return r.version < BASE_MATERIALS ? readpointers(r, "BITM", &base->nbbitmap,
                                                             &base->bitmap, readpicture, "KVXB")
                                              : readpointers(r, "BITM", &base->nbbitmap,
                                                             &base->bitmap, readmaterial, "MATE");
        }))
        return false;
    zo_sys_launchprogressbar("Loading base paths...");
    if (!part(r, "PT3D", [&] {
            return readpointers(r, "PT3D", &base->nbpath, &base->path, readpath, "PT3D");
        }))
        return false;
    zo_sys_launchprogressbar("Loading base pathfinds...");
    if (!part(r, "PATH", [&] {
            return readpointers(r, "PATH", &base->nbpathfind, &base->pathfind, readpathfind,
                                "PATH");
        }))
        return false;
    zo_sys_launchprogressbar("Loading base eventboxes...");
    if (!part(r, "EVTB", [&] { return readeventboxes(r); }))
        return false;
    zo_sys_launchprogressbar("Loading base Vub classes...");
    if (!part(r, "VUBX", [&] { return readpackage(r); }))
        return false;
    // Runs after both the models and the actors are in, since the test compares each actor's index
    // with the final number of models.
    dropmodelless(base);
    return true;
}

} // namespace

int32_t zo_base_loadchunck(zo_tworld3d *world, int32_t file, int32_t end, int32_t start)
{
    zo_sys_launchprogressbar("Loading base...");
    // The caller's heap is remembered and put back on every way out, including the early return
    // below.
    void *heap = zo_lowmem_getprimaryheap();
    zo_lowmem_setprimaryheap(zo_driver_extgetvoid(ZO_EXT_MEM2HEAP));
    // Taken before BASE is opened, so BASE itself is among the chunks closed at the end.
    const int32_t depth = chunkdepth(file);
    if (zo_filechunck_openread(file, end, "BASE", start) < 0 &&
        zo_filechunck_openread(file, end, "GAME", start) < 0) {
        zo_winbox_printcolorconsol("zo_base_loadchunck() error: [BASE] not found!", 0x8000);
        zo_lowmem_setprimaryheap(heap);
        return -1;
    }
    Reader r = {file, end, BASE_NOVERSION, nullptr};
    if (zo_filechunck_readvalue(file, end, "VERS", &r.version) != 0) {
        // Set again because the failed read may have changed the value. 256 lies below every
        // layout change listed above, so such a chunk is read by the oldest rules.
        r.version = BASE_NOVERSION;
        zo_winbox_printcolorconsol(
            "zo_base_loadchunck() warning: obsolete version found, resave file!", 0x8000);
    }
    auto *base =
        (zo_tbase *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tbase), base_source, __LINE__);
    base->world = world;
    // This pointer is how the new base gets out of the loader: the function returns only a status,
    // and zo_base_load asks the world for its base.
    zo_world3d_setuserptr(world, base);
    r.base = base;
    const bool ok = readbase(r);
    // Closes BASE and anything a reader left open, down to the depth on entry. Chunks that the
    // world loader holds open stay open.
    while (chunkdepth(file) > depth)
        zo_filechunck_close(file);
    if (!ok) {
        // what was read goes; the world stays its caller's
        freecontents(base);
        releasewrapper(base);
        zo_mem_deallocdebug(base, base_source, __LINE__);
        // Without this, zo_base_load could take the freed record for a loaded base.
        zo_world3d_setuserptr(world, nullptr);
    }
    zo_lowmem_setprimaryheap(heap);
    return ok ? 0 : -1;
}

zo_tbase *zo_base_load(const char *name)
{
    void *heap = zo_lowmem_getprimaryheap();
    zo_lowmem_setprimaryheap(zo_driver_extgetvoid(ZO_EXT_MEM2HEAP));
    zo_tworld3d *world = zo_world3d_load(name, zo_base_loadchunck);
    zo_lowmem_setprimaryheap(heap);
    if (!world)
        return nullptr;
    auto *base = (zo_tbase *)zo_world3d_getuserptr(world);
    // A world without a base is of no use to the caller, so it is freed and null is returned. On
    // success the base owns the world and zo_base_free releases both.
    if (!base)
        zo_world3d_free(world);
    return base;
}

// ---------------------------------------------------------------------------------
// Writing the BASE chunk

static void writecount(int32_t file, const char *tag, int32_t count)
{
    // The chunk is left open for the entries; the caller closes it.
    zo_filechunck_openwrite(file, tag);
    zo_filechunck_writeint(file, count);
}

template <typename T> static int32_t countset(T **cells, int32_t count)
{
    int32_t n = 0;
    for (int32_t i = 0; i < count; i++)
        n += cells[i] != nullptr;
    return n;
}

template <typename T>
static void writepointers(int32_t file, const char *tag, T **cells, int32_t count,
                          int32_t (*write)(T *, int32_t))
{
    // Empty slots are neither counted nor written, so the count matches the entries that follow. A
    // table of A, empty, B is saved with count 2 and read back with B at index 1.
    writecount(file, tag, countset(cells, count));
    for (int32_t i = 0; i < count; i++)
        if (cells[i])
            write(cells[i], file);
    zo_filechunck_close(file);
}

static void writeactors(zo_tbase *base, int32_t file)
{
    writecount(file, "ACTR", base->nbactor);
    for (int32_t i = 0; i < base->nbactor; i++) {
        const zo_tactor &a = base->actor[i];
        zo_worldchunk_writename(file, "NAME", a.name);
        zo_worldchunk_writename(file, "CLAS", a.classname);
        zo_worldchunk_writeints(file, "MDEL", &a.modelindex, 1);
        // The first position and angles are saved, not where the actor stands at the moment, so a
        // reload places it at its start.
        const float pos[3] = {a.firstposx, a.firstposy, a.firstposz};
        zo_worldchunk_writefloats(file, "POS_", pos, 3);
        const int32_t ang[3] = {a.firstangx, a.firstangy, a.firstangz};
        zo_worldchunk_writeints(file, "ANG_", ang, 3);
        zo_field_savechunck(a.field, file);
    }
    zo_filechunck_close(file);
}

static void writelights(zo_tbase *base, int32_t file)
{
    writecount(file, "LIGH", base->nblight);
    for (int32_t i = 0; i < base->nblight; i++) {
        const zo_tlight &l = base->light[i];
        zo_worldchunk_writename(file, "NAME", l.name);
        zo_worldchunk_writeints(file, "FLAG", &l.flags, 1);
        const float pos[3] = {l.firstposx, l.firstposy, l.firstposz};
        zo_worldchunk_writefloats(file, "POS_", pos, 3);
        zo_worldchunk_writefloats(file, "RADS", &l.radius, 1);
        const int32_t colour[3] = {l.r, l.g, l.b};
        zo_worldchunk_writeints(file, "COLO", colour, 3);
        zo_field_savechunck(l.field, file);
    }
    zo_filechunck_close(file);
}

static void writeshadows(zo_tbase *base, int32_t file)
{
    writecount(file, "SHAD", base->nbshadow);
    for (int32_t i = 0; i < base->nbshadow; i++) {
        const zo_tbaseshadow &e = base->shadow[i];
        zo_worldchunk_writename(file, "SECT", e.sectorname);
        zo_worldchunk_writename(file, "SOBJ", e.objectname);
        zo_worldchunk_writename(file, "MATE", e.materialname);
        zo_worldchunk_writeints(file, "REND", &e.render, 1);
        const float pos[3] = {e.posx, e.posy, e.posz};
        zo_worldchunk_writefloats(file, "SPOS", pos, 3);
        const int32_t ang[3] = {e.angx, e.angy, e.angz};
        zo_worldchunk_writeints(file, "SANG", ang, 3);
        zo_worldchunk_writeints(file, "COLO", e.color, 4);
        // Written as a pair even when both are equal, since the current layout has DLOD in place
        // of the older ZLIM.
        const float lod[2] = {e.distancelod1, e.distancelod2};
        zo_worldchunk_writefloats(file, "DLOD", lod, 2);
    }
    zo_filechunck_close(file);
}

int32_t zo_base_savechunck(zo_tworld3d *world, int32_t file)
{
    // The world is the only link to the base here, so a world without a user pointer cannot be
    // saved as a base and gives -1.
    auto *base = (zo_tbase *)zo_world3d_getuserptr(world);
    if (!base)
        return -1;
    checkinstalled(base, __LINE__);
    // Checking comes before any count is written, because it can delete actors with a bad model
    // index and so change the number of entries. Saving may therefore alter the base in memory.
    zo_base_check(base);
    zo_filechunck_openwrite(file, "BASE");
    const int32_t version = ZO_BASE_VERSION;
    // The version goes first because the reader needs it to decide how names and tables are
    // stored.
    zo_worldchunk_writeints(file, "VERS", &version, 1);
    zo_worldchunk_writename(file, "NAME", base->name);
    zo_field_savechunck(base->field, file);
    writecount(file, "MDEL", base->nbmodel);
    for (int32_t i = 0; i < base->nbmodel; i++)
        zo_model_savechunck(&base->model[i], file);
    zo_filechunck_close(file);
    writeactors(base, file);
    writelights(base, file);
    writeshadows(base, file);
    writepointers(file, "BITM", base->bitmap, base->nbbitmap, zo_material3d_savechunck);
    writepointers(file, "PT3D", base->path, base->nbpath, zo_path_savechunck);
    writepointers(file, "PATH", base->pathfind, base->nbpathfind, zo_pathfind_savechunck);
    const int32_t nbbox = zo_base_getnbeventbox(base);
    // Boxes are counted first for the same reason as in writepointers: the count must match the
    // boxes actually written.
    int32_t held = 0;
    for (int32_t i = 0; i < nbbox; i++)
        held += zo_base_getindexedeventbox(base, i) != nullptr;
    writecount(file, "EVTB", held);
    for (int32_t i = 0; i < nbbox; i++)
        if (zo_teventbox *box = zo_base_getindexedeventbox(base, i))
            zo_eventbox_savechunck(box, file);
    zo_filechunck_close(file);
    // The whole chunk is left out when there is no data, which the reader accepts. Otherwise the
    // count word holds the number of bytes, not of entries.
    if (base->vuzsize > 0 && base->vuz) {
        writecount(file, "VUBX", base->vuzsize);
        zo_filechunck_write(file, base->vuz, base->vuzsize);
        zo_filechunck_close(file);
    }
    return zo_filechunck_close(file);
}

int32_t zo_base_save(zo_tbase *base, const char *name)
{
    if (!base)
        return -1;
    checkinstalled(base, __LINE__);
    // zo_base_savechunck gets only the world, so the link has to be in place first. A world
    // brought in by zo_base_insertworld3d does not have it yet.
    zo_world3d_setuserptr(base->world, base);
    return zo_world3d_save(base->world, name, zo_base_savechunck);
}
