// Animation keys of an object: quaternion keys (position and rotation per key, kept
// with neighbouring rotations in one hemisphere so interpolation takes the short way)
// and morph frames (every point of every frame), inserted, deleted and written.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/data/zo_array.h"
#include "engine/kernel/zo_mem.h"

// Negates key i+1 when it lies nearer the negation of key i; runs in increasing i, so a
// negation carries on to the later keys.
static void keephemisphere(zo_tobj3d *object)
{
    for (int32_t i = 0; i + 1 < object->nbquatern; i++) {
        const float *a = &object->quatern[i].qx;
        float *b = &object->quatern[i + 1].qx;
        float minus = 0.0f, plus = 0.0f;
        for (int32_t c = 0; c < 4; c++) {
            minus += (a[c] - b[c]) * (a[c] - b[c]);
            plus += (a[c] + b[c]) * (a[c] + b[c]);
        }
        if (minus > plus)
            for (int32_t c = 0; c < 4; c++)
                b[c] = -b[c];
    }
}

int32_t zo_obj3d_getnbquaternanim(zo_tobj3d *object)
{
    return object ? object->nbquatern : 0;
}

void zo_obj3d_getindexedquaternanim(zo_tobj3d *object, int32_t index, zo_teng3dquatern *key)
{
    if (!key)
        return;
    if (!object || index < 0 || index >= object->nbquatern) {
        std::memset(key, 0, sizeof(*key));
        return;
    }
    *key = object->quatern[index];
}

void zo_obj3d_setindexedquaternanim(zo_tobj3d *object, int32_t index, const zo_teng3dquatern *key)
{
    if (!object || !key || index < 0 || index >= object->nbquatern)
        return;
    object->quatern[index] = *key;
    keephemisphere(object);
}

void zo_obj3d_insertquaternanim(zo_tobj3d *object, int32_t index, const zo_teng3dquatern *key)
{
    if (!object || !key || index < 0 || index > object->nbquatern)
        return;
    const zo_teng3dquatern copy = *key; // the key may live in the array that moves
    zo_obj3d_dropoctree(object);
    auto *cell = (zo_teng3dquatern *)zo_array_insertcelldebug(
        &object->nbquatern, (void **)&object->quatern, sizeof(zo_teng3dquatern), index, __FILE__,
        __LINE__);
    if (!cell)
        return;
    *cell = copy;
    keephemisphere(object);
}

// ---------------------------------------------------------------------------
// Whole animations and morph frames

static const char anim_source[] = "zo_obj3d";
static const int32_t POINTSIZE = 3 * (int32_t)sizeof(float);

// First cell of a frame in a per-point array; -1 (refused by the array operations) when
// the frame is negative or its cell lies beyond what a count can address.
static int32_t framecell(const zo_tobj3d *o, int64_t frame)
{
    const int64_t cell = frame * (int64_t)o->nbpoint;
    return frame >= 0 && cell <= INT32_MAX ? (int32_t)cell : -1;
}

static void countframes(zo_tobj3d *o)
{
    if (o->nbpoint > 0)
        o->nbmorph = o->nbmorphpoint / o->nbpoint;
}

// Inserts n cells copied from source at index; the source is copied first, since it may
// live in the block that moves.
static void insertcopy(int32_t *count, void **cells, int32_t cellsize, int32_t index, int32_t n,
                       const void *source)
{
    if (n <= 0 || !source)
        return;
    const char *from = (const char *)source;
    std::vector<char> copy(from, from + (size_t)n * (size_t)cellsize);
    zo_array_insertarraydebug(count, cells, cellsize, index, n, copy.data(), anim_source, __LINE__);
}

// Point normals go before the frames change: they are rebuilt afterwards (with the morph
// normals of every frame and a transformed normal buffer of the new count).
static bool dropnormals(zo_tobj3d *o)
{
    if (o->nbnorm == 0)
        return false;
    zo_obj3d_deletenormpts(o);
    return true;
}

static void rebuildnormals(zo_tobj3d *o, bool had)
{
    zo_obj3d_makesphere(o);
    if (!had)
        return;
    zo_obj3d_makenormpts(o);
    if (o->nbnorm > 0)
        o->normdst = (float *)zo_mem_clearallocdebug(o->nbnorm * POINTSIZE, anim_source, __LINE__);
}

void zo_obj3d_insertanim(zo_tobj3d *object, int32_t index, zo_tobj3d *source)
{
    if (!object || !source)
        return;
    zo_obj3d_dropoctree(object);
    insertcopy(&object->nbquatern, (void **)&object->quatern, sizeof(zo_teng3dquatern), index,
               source->nbquatern, source->quatern);
    const bool morphs = source->morphpoint && source->nbmorphpoint > 0;
    if (object->nbpoint != 0 && object->nbpoint == source->nbpoint) {
        const int32_t cell = framecell(object, index);
        insertcopy(&object->nbmorphpoint, (void **)&object->morphpoint, POINTSIZE, cell,
                   source->nbmorphpoint, source->morphpoint);
        insertcopy(&object->nbmorphnorm, (void **)&object->morphnorm, POINTSIZE, cell,
                   source->nbmorphnorm, source->morphnorm);
        countframes(object);
    }
    if (morphs)
        zo_obj3d_makesphere(object);
}

void zo_obj3d_deleteanim(zo_tobj3d *object, int32_t index, int32_t count)
{
    if (!object || index < 0 || count <= 0)
        return;
    zo_array_deleteblockdebug(&object->nbquatern, (void **)&object->quatern,
                              sizeof(zo_teng3dquatern), index, count, anim_source, __LINE__);
    const int32_t first = framecell(object, index);
    const int32_t end = framecell(object, (int64_t)index + count);
    if (first >= 0 && end > first) {
        zo_array_deleteblockdebug(&object->nbmorphnorm, (void **)&object->morphnorm, POINTSIZE,
                                  first, end - first, anim_source, __LINE__);
        zo_array_deleteblockdebug(&object->nbmorphpoint, (void **)&object->morphpoint, POINTSIZE,
                                  first, end - first, anim_source, __LINE__);
    }
    countframes(object);
}

void zo_obj3d_freequaternanim(zo_tobj3d *object)
{
    if (object)
        zo_array_freedebug(&object->nbquatern, (void **)&object->quatern, anim_source, __LINE__);
}

void zo_obj3d_deletequaternanim(zo_tobj3d *object, int32_t index)
{
    if (object)
        zo_array_deleteblockdebug(&object->nbquatern, (void **)&object->quatern,
                                  sizeof(zo_teng3dquatern), index, 1, anim_source, __LINE__);
}

void zo_obj3d_freemorphanim(zo_tobj3d *object)
{
    if (!object)
        return;
    zo_array_freedebug(&object->nbmorphpoint, (void **)&object->morphpoint, anim_source, __LINE__);
    zo_array_freedebug(&object->nbmorphnorm, (void **)&object->morphnorm, anim_source, __LINE__);
    object->nbmorph = 0;
}

void zo_obj3d_freeanim(zo_tobj3d *object)
{
    zo_obj3d_freequaternanim(object);
    zo_obj3d_freemorphanim(object);
}

void zo_obj3d_insertmorphanim(zo_tobj3d *object, int32_t frame)
{
    if (!object || object->nbpoint == 0)
        return;
    zo_obj3d_dropoctree(object);
    const bool had = dropnormals(object);
    zo_array_insertblockdebug(&object->nbmorphpoint, (void **)&object->morphpoint, POINTSIZE,
                              framecell(object, frame), object->nbpoint, anim_source, __LINE__);
    countframes(object);
    rebuildnormals(object, had);
}

int32_t zo_obj3d_insertmorphanimobj3d(zo_tobj3d *object, int32_t frame, zo_tobj3d *source)
{
    if (!object || !source || (object->nbpoint != 0 && object->nbpoint != source->nbpoint))
        return -1;
    if (object->nbpoint == 0)
        return 0; // cells of a frame without points would name no point
    zo_obj3d_dropoctree(object);
    const bool had = dropnormals(object);
    const int32_t cell = framecell(object, frame);
    insertcopy(&object->nbmorphpoint, (void **)&object->morphpoint, POINTSIZE, cell,
               source->nbpoint, source->point);
    if (source->nbnorm > 0)
        insertcopy(&object->nbmorphnorm, (void **)&object->morphnorm, POINTSIZE, cell,
                   source->nbnorm, source->norm);
    countframes(object);
    rebuildnormals(object, had);
    return 0;
}

void zo_obj3d_deletemorphanim(zo_tobj3d *object, int32_t frame, int32_t count)
{
    if (!object || count <= 0)
        return;
    const int32_t first = framecell(object, frame);
    const int32_t end = framecell(object, (int64_t)frame + count);
    if (first < 0 || end < first)
        return;
    zo_array_deleteblockdebug(&object->nbmorphpoint, (void **)&object->morphpoint, POINTSIZE, first,
                              end - first, anim_source, __LINE__);
    zo_array_deleteblockdebug(&object->nbmorphnorm, (void **)&object->morphnorm, POINTSIZE, first,
                              end - first, anim_source, __LINE__);
    countframes(object);
}

void zo_obj3d_setindexedmorphanim(zo_tobj3d *object, int32_t frame, int32_t point, float x, float y,
                                  float z)
{
    if (!object || frame < 0 || frame >= object->nbmorph || point < 0 || point >= object->nbpoint)
        return;
    const int64_t cell = (int64_t)frame * object->nbpoint + point;
    if (cell >= object->nbmorphpoint) // a short frame block has no cell to write
        return;
    const bool had = dropnormals(object);
    float *p = object->morphpoint + cell * 3;
    p[0] = x;
    p[1] = y;
    p[2] = z;
    rebuildnormals(object, had);
}
