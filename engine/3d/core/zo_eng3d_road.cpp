// The frame road: frames opened and closed, faces handed in and drawn at once, in layer
// batches or far to near out of the depth buckets, the cell pools emptied and grown.
#include <climits>
#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_memarray.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"

static const char road_source[] = "zo_eng3d";

enum : int32_t {
    ROAD_LOWRESET = 0x3FFFFFFF,
    ROAD_HIGHRESET = -0x40000000,
};

static bool road_translucent(const zo_teng3dface *face)
{
    return (zo_render_getflag(face->rendermode[0]) & ZO_RENDER_TRANSLUCENT) != 0;
}

// A cell back to its pool; a pool that has them all already is the pool's own error.
static void road_givecell(zo_tmemarray *pool, void *cell)
{
    if (pool && pool->freecount < pool->count)
        pool->stack[pool->freecount++] = cell;
    else
        zo_memarray_dealloc(pool, cell);
}

// The points go back by the face's point count: the last link is never written.
static void road_free(zo_teng3dface *face)
{
    zo_teng3d *e = ptr_teng3d;
    e->poolsinorder = 0;
    zo_teng3dpoint *p = face->firstpoint;
    for (int32_t i = 0; i < face->nbpoint && p; i++) {
        zo_teng3dpoint *next = p->next;
        road_givecell(e->pointpool, p);
        p = next;
    }
    road_givecell(e->facepool, face);
}

static void road_drawlayer(zo_teng3dface *face, int32_t layer)
{
    zo_eng3d_draw3d(face, layer);
    zo_profile_addelementcount(ZO_PROFILE_NBTRIANGLE, face->nbpoint - 2);
}

// Every layer in order, then the face's cells go back.
static void road_drawall(zo_teng3dface *face)
{
    for (int32_t layer = 0; layer < face->nblayer; layer++)
        road_drawlayer(face, layer);
    zo_profile_addelementcount(ZO_PROFILE_NBFACEFAN, 1);
    road_free(face);
}

// A pool that ran short during the last frame is replaced by one a quarter larger.
static zo_tmemarray *road_grow(zo_tmemarray *pool, int32_t cellsize)
{
    const int32_t n = zo_memarray_getnbtotalcell(pool);
    zo_tmemarray *grown = zo_memarray_new(cellsize, n + (n >> 2));
    if (!grown)
        return pool;
    zo_memarray_free(pool);
    return grown;
}

enum : uint8_t {
    ROAD_CELLS = 0,      // drawn from the face's cells
    ROAD_FLAT = 1,       // x, y, z, u, v of each point
    ROAD_POINTCOLOR = 2, // x, y, z, red, green, blue, u, v of each point
};

// Draw record of a translucent face, followed by nbpoint copied points of its kind: the
// values of layer 0 when the face has one layer and all its points, none otherwise.
struct road_record {
    zo_teng3dface *face;
    zo_tmaterial3d *material;
    uint8_t color[4];
    uint8_t mode;
    uint8_t kind;
    uint16_t nbpoint;
};

static const int32_t road_pointfloats[3] = {0, 5, 8};

// Bytes of a record with its points, a multiple of 8 so the next one is aligned.
static int32_t road_recordsize(int32_t kind, int32_t nbpoint)
{
    const int32_t bytes =
        (int32_t)sizeof(road_record) + nbpoint * road_pointfloats[kind] * (int32_t)sizeof(float);
    return (bytes + 7) & ~7;
}

static_assert(sizeof(road_record) % 8 == 0, "records follow each other aligned");

// Makes the depth order's arrays for `capacity` faces and `points` points, room for a
// record of every face with all its points copied; without memory for them the close
// walks the bucket lists.
static void road_makeorder(int32_t capacity, int32_t points)
{
    zo_teng3ddepthorder &o = ptr_teng3d->depthorder;
    const int64_t recordbytes =
        (int64_t)capacity * (road_recordsize(ROAD_CELLS, 0) + 8) +
        (int64_t)points * road_pointfloats[ROAD_POINTCOLOR] * (int64_t)sizeof(float);
    const int64_t bytes = (int64_t)ZO_ENG3D_NBBUCKET * (int64_t)sizeof(int32_t) +
                          (int64_t)capacity * (int64_t)(2 * sizeof(uint8_t *) + sizeof(int32_t)) +
                          recordbytes;
    zo_mem_deallocdebug(o.block, road_source, __LINE__);
    o = zo_teng3ddepthorder();
    if (capacity <= 0 || points < 0 || bytes > INT32_MAX || !zo_lowmem_canalloc(bytes))
        return;
    uint8_t *block = (uint8_t *)zo_mem_clearallocdebug((int32_t)bytes, road_source, __LINE__);
    if (!block)
        return;
    o.block = block;
    o.capacity = capacity;
    o.pointcapacity = points;
    o.record = block;
    o.recordsize = (int32_t)recordbytes;
    o.handin = (uint8_t **)(block + recordbytes);
    o.sorted = o.handin + capacity;
    o.perbucket = (int32_t *)(o.sorted + capacity);
    o.bucket = o.perbucket + ZO_ENG3D_NBBUCKET;
}

// Writes the face's draw record; false when the records have no room left.
static bool road_addrecord(zo_teng3ddepthorder &o, zo_teng3dface *face)
{
    const int32_t n = face->nbpoint;
    int32_t walked = 0;
    const zo_teng3dpoint *p = face->firstpoint;
    while (walked < n && p) {
        walked++;
        p = walked < n ? p->next : p;
    }
    const int32_t mode = face->rendermode[0];
    uint8_t kind = ROAD_CELLS;
    if (face->nblayer == 1 && walked == n)
        kind = zo_render_ispointcolor(mode) ? ROAD_POINTCOLOR : ROAD_FLAT;
    const int32_t size = road_recordsize(kind, kind == ROAD_CELLS ? 0 : n);
    if (size > o.recordsize - o.recordused)
        return false;
    uint8_t *at = o.record + o.recordused;
    road_record *r = (road_record *)at;
    r->face = face;
    r->material = face->material[0];
    std::memcpy(r->color, face->color[0], sizeof(r->color));
    r->mode = (uint8_t)mode;
    r->kind = kind;
    r->nbpoint = face->nbpoint;
    float *v = (float *)(r + 1);
    p = face->firstpoint;
    if (kind == ROAD_FLAT) {
        for (int32_t i = 0; i < n; i++, v += 5) {
            v[0] = p->x;
            v[1] = p->y;
            v[2] = p->z;
            v[3] = p->u[0];
            v[4] = p->v[0];
            if (i + 1 < n)
                p = p->next;
        }
    } else if (kind == ROAD_POINTCOLOR) {
        for (int32_t i = 0; i < n; i++, v += 8) {
            v[0] = p->x;
            v[1] = p->y;
            v[2] = p->z;
            v[3] = p->red;
            v[4] = p->green;
            v[5] = p->blue;
            v[6] = p->u[0];
            v[7] = p->v[0];
            if (i + 1 < n)
                p = p->next;
        }
    }
    o.recordused += size;
    o.nbpoint += walked;
    o.handin[o.count] = at;
    return true;
}

// Draws a record's copied points exactly as zo_eng3d_draw3d draws layer 0 of its face.
static void road_drawrecord(const road_record *r)
{
    const zo_teng3dbackend &b = ptr_teng3d->backend;
    const int32_t n = r->nbpoint;
    if (b.shader && b.begin && b.vertex && b.end) {
        const uint8_t *color = r->color;
        b.shader(r->material, color[0], r->mode, 1);
        b.begin(n);
        const float *v = (const float *)(r + 1);
        if (r->kind == ROAD_POINTCOLOR) {
            const float red = (float)color[1] / 256.0f, g = (float)color[2] / 256.0f,
                        bl = (float)color[3] / 256.0f;
            for (int32_t i = 0; i < n; i++, v += 8)
                b.vertex(v[0], v[1], v[2], v[3] * red, v[4] * g, v[5] * bl, v[6], v[7]);
        } else {
            const float red = (float)color[1], g = (float)color[2], bl = (float)color[3];
            for (int32_t i = 0; i < n; i++, v += 5)
                b.vertex(v[0], v[1], v[2], red, g, bl, v[3], v[4]);
        }
        b.end();
    }
    zo_profile_addelementcount(ZO_PROFILE_NBTRIANGLE, n - 2);
    zo_profile_addelementcount(ZO_PROFILE_NBFACEFAN, 1);
}

// Far to near, newest first within a bucket: the records are counted per bucket, the
// counts become each bucket's first place from the far end, and the records go in from
// the newest back.
static void road_sortorder(int32_t low, int32_t high)
{
    zo_teng3ddepthorder &o = ptr_teng3d->depthorder;
    for (int32_t i = 0; i < o.count; i++)
        o.perbucket[o.bucket[i]]++;
    int32_t place = 0;
    for (int32_t b = high; b >= low; b--) {
        const int32_t n = o.perbucket[b];
        o.perbucket[b] = place;
        place += n;
    }
    for (int32_t i = o.count - 1; i >= 0; i--)
        o.sorted[o.perbucket[o.bucket[i]]++] = o.handin[i];
}

// Draws the sorted records with the records some places ahead loaded early: they come
// in depth order, which is not the order they were written in. A flat triangle's record
// is loaded whole (a guess that costs nothing when it is wrong). The faces' cells go back
// one by one only when `givecells` is set.
static void road_draworder(bool givecells)
{
    enum : int32_t { AHEAD = 16 };
    const zo_teng3ddepthorder &o = ptr_teng3d->depthorder;
    for (int32_t i = 0; i < o.count; i++) {
        if (i + AHEAD < o.count) {
            const uint8_t *r = o.sorted[i + AHEAD];
            __builtin_prefetch(r);
            __builtin_prefetch(r + road_recordsize(ROAD_FLAT, 3) - 1);
        }
        const road_record *r = (const road_record *)o.sorted[i];
        if (r->kind != ROAD_CELLS) {
            road_drawrecord(r);
            if (givecells)
                road_free(r->face);
        } else if (givecells) {
            road_drawall(r->face);
        } else {
            for (int32_t layer = 0; layer < r->face->nblayer; layer++)
                road_drawlayer(r->face, layer);
            zo_profile_addelementcount(ZO_PROFILE_NBFACEFAN, 1);
        }
    }
}

// Whether the pools hold exactly the cells of the faces handed in, nothing else.
static bool road_onlyorder(zo_teng3d *e)
{
    const zo_teng3ddepthorder &o = e->depthorder;
    return zo_memarray_getnbusedcell(e->facepool) == o.count &&
           zo_memarray_getnbusedcell(e->pointpool) == o.nbpoint;
}

// The close of the depth order. When the pools hold only the cells of the faces handed
// in, before the drawing and after it, both pools are refilled whole; otherwise each
// face's cells go back one by one.
static void road_closeorder(zo_teng3d *e)
{
    const zo_teng3ddepthorder &o = e->depthorder;
    road_sortorder(e->lowbucket, e->highbucket);
    const bool whole = road_onlyorder(e);
    road_draworder(!whole);
    if (!whole)
        return;
    if (road_onlyorder(e)) {
        zo_memarray_reinit(e->facepool);
        zo_memarray_reinit(e->pointpool);
        e->poolsinorder = 1;
    } else {
        for (int32_t i = 0; i < o.count; i++)
            road_free(((const road_record *)o.sorted[i])->face);
    }
}

void zo_eng3d_begin3d()
{
    zo_teng3d *e = ptr_teng3d;
    if (++e->nbdisplay != 1)
        return;
    zo_profile_beginelementtime(ZO_PROFILE_FLUSH);
    e->batch[0] = e->batch[1] = e->batch[2] = nullptr;
    if (e->bucket && e->highbucket >= e->lowbucket) {
        const size_t n = (size_t)(e->highbucket - e->lowbucket + 1);
        std::memset(e->bucket + e->lowbucket, 0, n * sizeof(zo_teng3dface *));
        if (e->depthorder.perbucket)
            std::memset(e->depthorder.perbucket + e->lowbucket, 0, n * sizeof(int32_t));
    }
    e->depthorder.count = 0;
    e->depthorder.overflow = 0;
    e->depthorder.nbpoint = 0;
    e->depthorder.recordused = 0;
    e->lowbucket = ROAD_LOWRESET;
    e->highbucket = ROAD_HIGHRESET;
    e->nbqueuedface = 0;

    // Empty pools are refilled too when cells came back to them one by one since their
    // last refill: those came back in drawing order, and a fresh stack hands them out
    // again in address order, so the cells of one face sit together and the frame's
    // faces follow each other in memory. Pools the last close refilled whole, with no
    // cell given back since, already stand so.
    const bool inorder = e->poolsinorder != 0;
    if (e->pointpool) {
        const int32_t leaked = zo_memarray_getnbusedcell(e->pointpool);
        if (leaked || !inorder)
            zo_memarray_reinit(e->pointpool);
        if (leaked)
            zo_sys_assert("Error detected, eng3d pointglobal not empty!", road_source, __LINE__);
    }
    if (e->facepool) {
        const int32_t leaked = zo_memarray_getnbusedcell(e->facepool);
        if (leaked || !inorder)
            zo_memarray_reinit(e->facepool);
        if (leaked)
            zo_sys_assert("Error detected, eng3d faceglobal not empty!", road_source, __LINE__);
    }
    e->poolsinorder = 1;
    if (e->pointpool && e->pointshortage) {
        e->pointpool = road_grow(e->pointpool, (int32_t)sizeof(zo_teng3dpoint));
        e->pointshortage = 0;
    }
    if (e->facepool && e->faceshortage) {
        e->facepool = road_grow(e->facepool, (int32_t)sizeof(zo_teng3dface));
        e->faceshortage = 0;
    }
    if (e->bucket && e->facepool && e->pointpool &&
        (e->depthorder.capacity != zo_memarray_getnbtotalcell(e->facepool) ||
         e->depthorder.pointcapacity != zo_memarray_getnbtotalcell(e->pointpool)))
        road_makeorder(zo_memarray_getnbtotalcell(e->facepool),
                       zo_memarray_getnbtotalcell(e->pointpool));
    zo_profile_endelementtime(ZO_PROFILE_FLUSH);
    zo_profile_beginelementtime(ZO_PROFILE_RENDER);
    if (e->backend.start)
        e->backend.start();
}

void zo_eng3d_draw3d(zo_teng3dface *face, int32_t layer)
{
    const zo_teng3dbackend &b = ptr_teng3d->backend;
    if (!face || (uint32_t)layer > 3u || !b.shader || !b.begin || !b.vertex || !b.end)
        return;
    const int32_t mode = face->rendermode[layer];
    const uint8_t *color = face->color[layer];
    b.shader(face->material[layer], color[0], mode, 1);
    b.begin(face->nbpoint);
    zo_teng3dpoint *p = face->firstpoint;
    if (zo_render_ispointcolor(mode)) {
        const float r = (float)color[1] / 256.0f, g = (float)color[2] / 256.0f,
                    bl = (float)color[3] / 256.0f;
        for (int32_t i = 0; i < face->nbpoint && p; i++, p = p->next)
            b.vertex(p->x, p->y, p->z, p->red * r, p->green * g, p->blue * bl, p->u[layer],
                     p->v[layer]);
    } else {
        const float r = (float)color[1], g = (float)color[2], bl = (float)color[3];
        for (int32_t i = 0; i < face->nbpoint && p; i++, p = p->next)
            b.vertex(p->x, p->y, p->z, r, g, bl, p->u[layer], p->v[layer]);
    }
    b.end();
}

// Counted faces run the batch when the count reaches the face buffer size; the
// buckets wait for the outermost close.
static void road_count()
{
    zo_teng3d *e = ptr_teng3d;
    if (++e->nbqueuedface >= e->facebuffersize) {
        zo_eng3d_update3d();
        e->nbqueuedface = 0;
    }
}

void zo_eng3d_addfacetowzlist(zo_teng3dface *face, int32_t depth)
{
    zo_teng3d *e = ptr_teng3d;
    if (!face)
        return;
    if (!road_translucent(face)) {
        if (!(e->flags & ZO_ENG3D_LAYERED) || face->nblayer <= 1) {
            road_drawall(face);
            return;
        }
        face->next = e->batch[0];
        e->batch[0] = face;
        road_count();
        return;
    }
    if (depth < 1)
        depth = 1;
    int32_t index = depth >> e->bucketshift;
    // a depth at or past the far distance (the unclipped paths pass it) stays in range
    if (index > ZO_ENG3D_NBBUCKET - 1)
        index = ZO_ENG3D_NBBUCKET - 1;
    if (index > e->highbucket)
        e->highbucket = index;
    if (index < e->lowbucket)
        e->lowbucket = index;
    face->next = e->bucket[index];
    e->bucket[index] = face;
    zo_teng3ddepthorder &o = e->depthorder;
    if (o.count < o.capacity && road_addrecord(o, face)) {
        o.bucket[o.count++] = index;
    } else {
        o.overflow = 1;
    }
    road_count();
}

// One hardware pass: draws `layer` of every face of the list, in list order, and moves
// the faces that have a further layer onto the front of `out` (emptied first).
static void road_pass(zo_teng3dface *list, int32_t layer, zo_teng3dface **out)
{
    *out = nullptr;
    while (list) {
        zo_teng3dface *next = list->next;
        road_drawlayer(list, layer);
        if (layer == 0)
            zo_profile_addelementcount(ZO_PROFILE_NBFACEFAN, 1);
        if (list->nblayer > layer + 1 && layer < 3) {
            list->next = *out;
            *out = list;
        } else {
            road_free(list);
        }
        list = next;
    }
}

void zo_eng3d_update3d()
{
    zo_teng3d *e = ptr_teng3d;
    zo_teng3dface *list = e->batch[0];
    e->batch[0] = nullptr;
    if (!(e->flags & ZO_ENG3D_HARDWARE)) {
        while (list) {
            zo_teng3dface *next = list->next;
            road_drawall(list);
            list = next;
        }
        return;
    }
    // the third list is the second one again: four passes, three heads
    static const int32_t passin[4] = {0, 1, 2, 1};
    static const int32_t passout[4] = {1, 2, 1, 1};
    for (int32_t layer = 0; layer < 4; layer++) {
        if (layer > 0) {
            list = e->batch[passin[layer]];
            e->batch[passin[layer]] = nullptr;
        }
        if (!list)
            continue;
        road_pass(list, layer, &e->batch[passout[layer]]);
    }
}

void zo_eng3d_end3d()
{
    zo_teng3d *e = ptr_teng3d;
    if (--e->nbdisplay < 0) {
        e->nbdisplay = 0;
        zo_sys_assert("Error, zo_eng3d::start3d() was not called!", road_source, __LINE__);
        return;
    }
    if (e->nbdisplay > 0)
        return;
    zo_eng3d_update3d();
    if (e->bucket && e->depthorder.count && !e->depthorder.overflow) {
        road_closeorder(e);
    } else if (e->bucket) {
        // far to near; within a bucket the last face handed in comes first
        for (int32_t b = e->highbucket; b >= e->lowbucket; b--) {
            zo_teng3dface *face = e->bucket[b];
            while (face) {
                zo_teng3dface *next = face->next;
                road_drawall(face);
                face = next;
            }
        }
    }
    if (e->backend.stop)
        e->backend.stop();
    zo_profile_endelementtime(ZO_PROFILE_RENDER);
}

void zo_eng3d_flush()
{
    zo_teng3d *e = ptr_teng3d;
    if (e->nbdisplay != 0)
        zo_sys_assert("Error, zo_eng3d::end3d() was not called!", road_source, __LINE__);
    if (zo_profile_isenabled()) {
        if (e->flags & ZO_ENG3D_HARDWARE) {
            zo_profile_lock();
            zo_eng3d_begin3d();
            zo_profile_display3d();
            zo_eng3d_end3d();
            zo_profile_unlock();
        } else {
            zo_profile_fastdisplay3d();
        }
    }
    zo_profile_clear();
    zo_profile_beginelementtime(ZO_PROFILE_FLUSH);
    if (e->backend.screenflush3d)
        e->backend.screenflush3d();
    zo_profile_endelementtime(ZO_PROFILE_FLUSH);
    e->nbfastprintline = 0;
}
