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

// Makes the depth order's arrays for `capacity` faces; without memory for them the
// close walks the bucket lists.
static void road_makeorder(int32_t capacity)
{
    zo_teng3ddepthorder &o = ptr_teng3d->depthorder;
    const int64_t bytes =
        (int64_t)ZO_ENG3D_NBBUCKET * (int64_t)sizeof(int32_t) +
        (int64_t)capacity *
            (int64_t)(2 * sizeof(zo_teng3dface *) + 2 * sizeof(zo_teng3dpoint *) + sizeof(int32_t));
    zo_mem_deallocdebug(o.block, road_source, __LINE__);
    o = zo_teng3ddepthorder();
    if (capacity <= 0 || bytes > INT32_MAX || !zo_lowmem_canalloc(bytes))
        return;
    uint8_t *block = (uint8_t *)zo_mem_clearallocdebug((int32_t)bytes, road_source, __LINE__);
    if (!block)
        return;
    o.block = block;
    o.capacity = capacity;
    o.face = (zo_teng3dface **)block;
    o.sorted = o.face + capacity;
    o.point = (zo_teng3dpoint **)(o.sorted + capacity);
    o.sortedpoint = o.point + capacity;
    o.perbucket = (int32_t *)(o.sortedpoint + capacity);
    o.bucket = o.perbucket + ZO_ENG3D_NBBUCKET;
}

// Far to near, newest first within a bucket: the counts become each bucket's first
// place from the far end, and the faces go in from the newest back.
static void road_sortorder(int32_t low, int32_t high)
{
    zo_teng3ddepthorder &o = ptr_teng3d->depthorder;
    int32_t place = 0;
    for (int32_t b = high; b >= low; b--) {
        const int32_t n = o.perbucket[b];
        o.perbucket[b] = place;
        place += n;
    }
    for (int32_t i = o.count - 1; i >= 0; i--) {
        const int32_t at = o.perbucket[o.bucket[i]]++;
        o.sorted[at] = o.face[i];
        o.sortedpoint[at] = o.point[i];
    }
}

// Draws the sorted faces with their cells loaded some places ahead: the faces come in
// depth order, which is not the order of their cells. The first point was taken at the
// hand-in, so a face and its points load side by side; the pools hand out a face's
// points one after another, so the lines after the first point are loaded with it (a
// guess that costs nothing when it is wrong).
static void road_draworder()
{
    enum : int32_t { AHEAD = 8 };
    const zo_teng3ddepthorder &o = ptr_teng3d->depthorder;
    for (int32_t i = 0; i < o.count; i++) {
        if (i + AHEAD < o.count) {
            const uint8_t *f = (const uint8_t *)o.sorted[i + AHEAD];
            const uint8_t *p = (const uint8_t *)o.sortedpoint[i + AHEAD];
            __builtin_prefetch(f);
            __builtin_prefetch(f + sizeof(zo_teng3dface) - 1);
            if (p) {
                for (size_t at = 0; at < 3 * sizeof(zo_teng3dpoint); at += 64)
                    __builtin_prefetch(p + at);
                __builtin_prefetch(p + 3 * sizeof(zo_teng3dpoint) - 1);
            }
        }
        road_drawall(o.sorted[i]);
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
    e->lowbucket = ROAD_LOWRESET;
    e->highbucket = ROAD_HIGHRESET;
    e->nbqueuedface = 0;

    // Empty pools are refilled too: the last frame gave its cells back in drawing
    // order, and a fresh stack hands them out again in address order, so the cells of
    // one face sit together and the frame's faces follow each other in memory.
    if (e->pointpool) {
        const int32_t leaked = zo_memarray_getnbusedcell(e->pointpool);
        zo_memarray_reinit(e->pointpool);
        if (leaked)
            zo_sys_assert("Error detected, eng3d pointglobal not empty!", road_source, __LINE__);
    }
    if (e->facepool) {
        const int32_t leaked = zo_memarray_getnbusedcell(e->facepool);
        zo_memarray_reinit(e->facepool);
        if (leaked)
            zo_sys_assert("Error detected, eng3d faceglobal not empty!", road_source, __LINE__);
    }
    if (e->pointpool && e->pointshortage) {
        e->pointpool = road_grow(e->pointpool, (int32_t)sizeof(zo_teng3dpoint));
        e->pointshortage = 0;
    }
    if (e->facepool && e->faceshortage) {
        e->facepool = road_grow(e->facepool, (int32_t)sizeof(zo_teng3dface));
        e->faceshortage = 0;
    }
    if (e->bucket && e->facepool &&
        e->depthorder.capacity != zo_memarray_getnbtotalcell(e->facepool))
        road_makeorder(zo_memarray_getnbtotalcell(e->facepool));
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
    if (o.count < o.capacity) {
        o.face[o.count] = face;
        o.point[o.count] = face->firstpoint;
        o.bucket[o.count++] = index;
        o.perbucket[index]++;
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
        road_sortorder(e->lowbucket, e->highbucket);
        road_draworder();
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
