// Skin animations: named ranges of the level-0 key timeline, appended from animation
// scenes, replaced, deleted, thinned and shared with other skins; the 16.16 counters
// that play them and the blending between two of them.
#include <cstring>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_skin_intern.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/winbox/zo_winbox.h"

// Edits and plays the animations of a skin, whose entries lie end to end, in list order, on the
// key timeline of the level-0 scene. An edit changes the scene's keys and the entry's size, and
// recomputestarts then rebuilds the starts from the sizes. For playback, initanim gives the
// counter of an animation's first key and updateanim keeps a moving counter inside its range.
// Both, like the edits of an existing entry, read it through animrange, while the plain getters
// answer the stored values. A clone points at its source's rotation keys, so uncloneanim drops
// them instead of freeing them.
enum : int32_t {
    PREFIXSIZE = 6,
    RED16 = 0xF800, // red 255, green 0, blue 0 in 5-6-5
    KEYSIZE = 7,    // floats of a camera or rotation key
};

// A null skin also answers false, so this one test is enough before reading anim[index].
static bool inrange(const zo_tskin *skin, int32_t index)
{
    return skin && index >= 0 && index < skin->nbanim;
}

// Keys per counter unit: the quaternion speed, else the morph speed.
static uint32_t speed(const zo_tskin *skin)
{
    const zo_tscn3d *s = skin->scn3d[0];
    // A speed of 0 means that no counter can be computed; callers test for it before dividing.
    if (!s)
        return 0;
    return s->quaternspeed ? s->quaternspeed : s->morphspeed;
}

// The animation's range as the level-0 timeline holds it: a loaded skin is not
// repaired, so start, size and event are brought inside the keys before use.
struct range {
    int32_t start, size, event;
};
// Start is clamped first because the room left for size depends on it, and event last because it
// depends on size. With 10 keys, start 8, size 5 and event 4 become 8, 2 and 2. Without a level-0
// scene all three become 0.
static range animrange(const zo_tskin *skin, const zo_tskinanim &a)
{
    const int64_t keys = skin->scn3d[0] ? (int64_t)skin->scn3d[0]->nbmaxanim : 0;
    int64_t start = a.start < 0 ? 0 : a.start;
    start = start > keys ? keys : start;
    int64_t size = a.size < 0 ? 0 : a.size;
    size = size > keys - start ? keys - start : size;
    int64_t event = a.event < 0 ? 0 : a.event;
    event = event > size ? size : event;
    return {(int32_t)start, (int32_t)size, (int32_t)event};
}

// Each start is the sum of the sizes before it, so the list order must match the key order: sizes
// 10, 5 and 8 give starts 0, 10 and 15. Must run after any change to a size or to the number of
// entries.
static void recomputestarts(zo_tskin *skin)
{
    int32_t sum = 0;
    for (int32_t k = 0; k < skin->nbanim; k++) {
        skin->anim[k].start = sum;
        sum += skin->anim[k].size;
    }
}

// The level-0 prefixes of the animation scene's objects go, so its names match the
// skin's level-0 objects; with speeds, the prefixes' kinds zero the other speed.
static void stripprefixes(zo_tscn3d *base, zo_tscn3d *scene, bool speeds)
{
    static const char *const prefix[] = {"lvod0_", "weld0_", "mrph0_"};
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        zo_tobj3d *o = &scene->obj3d[k];
        for (int32_t p = 0; p < 3; p++) {
            if (!skin_hasprefix(o->name, prefix[p]))
                continue;
            // The rest of the name lies inside the name being replaced, so it goes through a
            // separate buffer.
            char rest[sizeof(o->name)];
            zo_str_copy(rest, o->name + PREFIXSIZE);
            zo_obj3d_setname(o, rest);
            if (speeds && p < 2)
                base->morphspeed = 0;
            else if (speeds)
                base->quaternspeed = 0;
            // Only one prefix is taken off: "lvod0_weld0_arm" becomes "weld0_arm".
            break;
        }
    }
}

// Appends the scene's keys behind the last key and an entry behind the last entry, which keeps
// both in the same order. The caller's scene loses its name prefixes on the way.
void zo_skin_insertanim(zo_tskin *skin, zo_tscn3d *scene, const char *name)
{
    if (!skin || !scene || !skin->scn3d[0])
        return;
    zo_tscn3d *base = skin->scn3d[0];
    stripprefixes(base, scene, true);
    // This only warns; a scene with fewer than two keys is still inserted.
    if (scene->nbmaxanim < 2)
        zo_winbox_printcolorconsol(
            "zo_skin_insertanim() warning, animation must have two frames or more!", RED16);
    zo_scn3d_insertanim(base, (int32_t)base->nbmaxanim, scene);
    auto *a = (zo_tskinanim *)zo_array_insertcelldebug(&skin->nbanim, (void **)&skin->anim,
                                                       (int32_t)sizeof(zo_tskinanim), skin->nbanim,
                                                       skin_source, __LINE__);
    if (!a)
        return;
    std::memset(a, 0, sizeof(*a));
    zo_str_copy(a->name, name);
    a->blend = 0;
    a->blendanim = -1;
    a->size = (int32_t)scene->nbmaxanim;
    // The event starts out at the middle key, for example key 10 of 20.
    a->event = a->size / 2;
    recomputestarts(skin);
}

// Swaps the keys in place, so the entry keeps its index, its blend and its blendanim, while the
// event returns to the middle. The skin's speeds stay as they are, unlike on an insert.
void zo_skin_replaceanim(zo_tskin *skin, int32_t index, zo_tscn3d *scene, const char *name)
{
    if (!inrange(skin, index) || !scene || !skin->scn3d[0])
        return;
    zo_tscn3d *base = skin->scn3d[0];
    stripprefixes(base, scene, false);
    zo_tskinanim &a = skin->anim[index];
    // The old range has to be read before the keys go, since animrange clamps against the current
    // key count.
    const range r = animrange(skin, a);
    zo_scn3d_deleteanim(base, r.start, r.size);
    zo_scn3d_insertanim(base, r.start, scene);
    zo_str_copy(a.name, name);
    a.size = (int32_t)scene->nbmaxanim;
    a.event = a.size / 2;
    recomputestarts(skin);
}

// The keys go first, while the entry still tells where they are; only then is the entry removed.
void zo_skin_deleteanim(zo_tskin *skin, int32_t index)
{
    if (!inrange(skin, index) || !skin->scn3d[0])
        return;
    const range r = animrange(skin, skin->anim[index]);
    zo_scn3d_deleteanim(skin->scn3d[0], r.start, r.size);
    zo_array_deletecelldebug(&skin->nbanim, (void **)&skin->anim, (int32_t)sizeof(zo_tskinanim),
                             index, skin_source, __LINE__);
    // Other entries name their blend source by index, so those indices follow the shift. After
    // deleting entry 2, a blendanim of 2 becomes -1 and one of 3 becomes 2.
    for (int32_t k = 0; k < skin->nbanim; k++) {
        int32_t &b = skin->anim[k].blendanim;
        if (b == index)
            b = -1;
        else if (b > index)
            b--;
    }
    recomputestarts(skin);
}

// Key k - 1 := key k (copy) or the mean of both, over n floats a key.
static void mergekeys(float *keys, int32_t k, int32_t n, bool copy)
{
    float *a = keys + (int64_t)(k - 1) * n, *b = keys + (int64_t)k * n;
    for (int32_t i = 0; i < n; i++)
        a[i] = copy ? b[i] : (a[i] + b[i]) * 0.5f;
}

// Thins the animation to about half its keys: the first key stays, the second is dropped and the
// following ones are merged in pairs. Keys 0 to 7 end as 0, the mean of 2 and 3, the mean of 4 and
// 5, and 7. The size goes from n to n - n/2, so 7 keys leave 4.
void zo_skin_optimizeanim(zo_tskin *skin, int32_t index)
{
    if (!inrange(skin, index) || !skin->scn3d[0])
        return;
    zo_tscn3d *base = skin->scn3d[0];
    zo_tskinanim &a = skin->anim[index];
    const range r = animrange(skin, a);
    if (r.size < 3)
        return;
    const int32_t h = r.size / 2;
    a.event = r.event / 2;
    int32_t size = r.size;
    // Each pass removes key k, which moves the later keys down by one. Stepping i by one therefore
    // reaches the next pair of old keys.
    for (int32_t i = 1; i <= h; i++) {
        const int32_t k = r.start + i;
        if (i > 1) {
            // When the last pass meets an odd number of keys, the final key is copied over its
            // neighbour instead of averaged, so the end pose survives, as key 7 of the 8 above.
            const bool copy = (size & 1) && i == size - 1;
            if (k < base->nbcamerakey)
                mergekeys((float *)base->camerakey, k, KEYSIZE, copy);
            for (int32_t o = 0; o < base->nbobj3d; o++) {
                zo_tobj3d *obj = &base->obj3d[o];
                if (obj->quatern && k < obj->nbquatern)
                    mergekeys((float *)obj->quatern, k, KEYSIZE, copy);
                // Morph arrays hold nbpoint points of three floats for each key, and their counts
                // are in points. With 100 points, key 3 is merged only if at least 400 are stored;
                // the product is 64-bit so that it cannot overflow.
                const int32_t n = obj->nbpoint;
                if (n <= 0)
                    continue;
                if (obj->morphpoint && (int64_t)(k + 1) * n <= obj->nbmorphpoint)
                    mergekeys(obj->morphpoint, k, 3 * n, copy);
                if (obj->morphnorm && (int64_t)(k + 1) * n <= obj->nbmorphnorm)
                    mergekeys(obj->morphnorm, k, 3 * n, copy);
            }
        }
        zo_scn3d_deleteanim(base, k, 1);
        size--;
    }
    a.size = size;
    recomputestarts(skin);
}

// The destination gives up its own animations and keys, then shares the source's rotation keys and
// gets its own copy of the list. Nothing happens if either skin is already a clone. The source
// must keep its keys for as long as the clone uses them.
void zo_skin_cloneanim(zo_tskin *source, zo_tskin *destination)
{
    if (!source || !destination || source == destination ||
        ((source->flags | destination->flags) & ZO_SKIN_CLONE))
        return;
    zo_tskin *d = destination;
    // Deleting entry by entry also takes the keys out of the destination's level-0 timeline, which
    // freeing the list alone would not do.
    if (d->scn3d[0])
        while (d->nbanim > 0)
            zo_skin_deleteanim(d, 0);
    skin_freeanims(d);
    if (zo_tscn3d *from = source->scn3d[0]) {
        // keys the destination's levels borrow from its own level 0 are not theirs to free
        for (int32_t l = 1; l < ZO_SKIN_NBLEVEL; l++)
            skin_dropborrowedkeys(d, l);
        // All levels present take their keys from the source's level 0, matched by object name.
        for (int32_t l = 0; l < ZO_SKIN_NBLEVEL; l++) {
            zo_tscn3d *s = d->scn3d[l];
            if (!s)
                continue;
            skin_sharekeys(from, s, true);
        }
    }
    if (source->nbanim > 0)
        zo_array_copydebug(&d->nbanim, (void **)&d->anim, (int32_t)sizeof(zo_tskinanim),
                           source->nbanim, source->anim, skin_source, __LINE__);
    d->flags |= ZO_SKIN_CLONE;
}

// Leaves the skin with no rotation keys and an empty animation list; what it had before cloning
// does not come back.
void zo_skin_uncloneanim(zo_tskin *skin)
{
    if (!skin || !(skin->flags & ZO_SKIN_CLONE))
        return;
    for (int32_t l = 0; l < ZO_SKIN_NBLEVEL; l++)
        if (skin->scn3d[l])
            skin_dropkeys(skin->scn3d[l]);
    skin_freeanims(skin);
    skin->flags &= ~(uint32_t)ZO_SKIN_CLONE;
}

// ---------------------------------------------------------------------------
// Counters

int32_t zo_skin_initanim(zo_tskin *skin, int32_t index)
{
    if (!inrange(skin, index) || !skin->scn3d[0])
        return 0;
    const uint32_t s = speed(skin);
    if (!s)
        return 0;
    const range r = animrange(skin, skin->anim[index]);
    // Key 30 at speed 15 gives 30 * 65536 / 15 = 131072, which is 2.0 in 16.16.
    return (int32_t)(((uint32_t)r.start * 65536u) / s);
}

// An index outside the list plays animation 0. Previous is the counter of the last call and serves
// only to detect that the event key was crossed.
int32_t zo_skin_updateanim(zo_tskin *skin, int32_t index, int32_t previous, int32_t *counter)
{
    if (!skin || skin->nbanim <= 0 || !counter)
        return 0;
    if (!inrange(skin, index))
        index = 0;
    const uint32_t s = speed(skin);
    // key positions in 1/256 keys; the products wrap as unsigned, the tests are signed
    const int32_t p = s ? (int32_t)(((uint32_t)*counter * s) >> 8) : 0;
    const int32_t q = s ? (int32_t)(((uint32_t)previous * s) >> 8) : 0;
    const range r = animrange(skin, skin->anim[index]);
    const int64_t a = (int64_t)r.start * 256;
    // The span runs from the first key to the last, so 5 keys make 4 intervals, or 1024. With 0 or
    // 1 key it is not positive, and the counter is held at the start.
    const int64_t l = (int64_t)r.size * 256 - 256;
    const int64_t e = a + (int64_t)r.event * 256;
    int64_t to;
    int32_t flags;
    // A counter before the range, as after switching animation, is moved to the first key without
    // flags.
    if (p < a) {
        to = a;
        flags = 0;
    } else if (p >= a + l) {
        // With start 10 and size 5 the range is 2560 to 3584. A position of 3700 is 116 past the
        // end and becomes 2676.
        flags = ZO_SKIN_WRAPPED;
        to = l > 0 ? a + (p - a) % l : a;
        if (to >= e)
            flags |= ZO_SKIN_EVENT;
    } else {
        // Inside the range the counter stays untouched, and the event is reported only on the call
        // that crosses its key.
        return q < e && e <= p ? ZO_SKIN_EVENT : 0;
    }
    *counter = s ? (int32_t)(((uint32_t)to * 256u) / s) : 0;
    return flags;
}

// ---------------------------------------------------------------------------
// Queries and settings

int32_t zo_skin_getnbanim(zo_tskin *skin)
{
    return skin ? skin->nbanim : 0;
}

// With duplicate names the first entry wins.
int32_t zo_skin_getnamedanim(zo_tskin *skin, const char *name)
{
    if (!skin || !name)
        return -1;
    for (int32_t k = 0; k < skin->nbanim; k++)
        if (zo_str_cmpcase(skin->anim[k].name, name) == 0)
            return k;
    return -1;
}

// The pointer leads into the entry itself, so it must not be kept across a change of the list.
char *zo_skin_getanimname(zo_tskin *skin, int32_t index)
{
    return inrange(skin, index) ? skin->anim[index].name : nullptr;
}

void zo_skin_setanimname(zo_tskin *skin, int32_t index, const char *name)
{
    if (inrange(skin, index))
        zo_str_copy(skin->anim[index].name, name);
}

// The stored value, not clamped to the timeline as initanim does.
int32_t zo_skin_getanimstart(zo_tskin *skin, int32_t index)
{
    return inrange(skin, index) ? skin->anim[index].start : 0;
}

int32_t zo_skin_getanimsize(zo_tskin *skin, int32_t index)
{
    return inrange(skin, index) ? skin->anim[index].size : 0;
}

int32_t zo_skin_getanimblend(zo_tskin *skin, int32_t index)
{
    return inrange(skin, index) ? skin->anim[index].blend : 0;
}

void zo_skin_setanimblend(zo_tskin *skin, int32_t index, int32_t blend)
{
    if (inrange(skin, index))
        skin->anim[index].blend = blend;
}

// The stronger setting of the two animations decides: blends 1 and 2 give 0.75. Values other than
// 1, 2 and 3 count as no blend, as setanimblend stores whatever it is given.
float zo_skin_initanimblend(zo_tskin *skin, int32_t from, int32_t to)
{
    if (!inrange(skin, from) || !inrange(skin, to))
        return 0.0f;
    const int32_t a = skin->anim[from].blend, b = skin->anim[to].blend;
    if (a == 3 || b == 3)
        return 1.0f;
    if (a == 2 || b == 2)
        return 0.75f;
    if (a == 1 || b == 1)
        return 0.5f;
    return 0.0f;
}

int32_t zo_skin_getanimblendanim(zo_tskin *skin, int32_t index)
{
    return inrange(skin, index) ? skin->anim[index].blendanim : -1;
}

// An index outside the list is stored as -1.
void zo_skin_setanimblendanim(zo_tskin *skin, int32_t index, int32_t blendanim)
{
    if (inrange(skin, index))
        skin->anim[index].blendanim = blendanim >= -1 && blendanim < skin->nbanim ? blendanim : -1;
}

// Picks the animation to blend from: the one set on next, or previous when that is -1. If either
// index is invalid, next itself is answered.
int32_t zo_skin_initanimblendanim(zo_tskin *skin, int32_t previous, int32_t next)
{
    if (!inrange(skin, previous) || !inrange(skin, next))
        return next;
    const int32_t b = skin->anim[next].blendanim;
    return b == -1 ? previous : b;
}
