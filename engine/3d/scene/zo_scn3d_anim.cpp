// Scene animations: camera keys, the largest key count over the keys shared by index
// with the objects' quaternion keys and morph frames, and the operations on all of them
// at once (merging another scene's animation by object name, deleting, halving).
#include <cstring>
#include <vector>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"

// Keeps camera keys, quaternion keys and morph frames lined up by index while they are inserted,
// removed or thinned out. Edits to the camera list go through the zo_array calls, which take the
// count and the block pointer together, and the object lists are handed to the zo_obj3d functions.
// zo_scn3d_updatenbmaxanim then rescans all the lists and stores the largest count in the scene.
// zo_scn3d_insertanim and zo_scn3d_optimizeanim trust that stored count without rescanning first,
// so it must be current before either is called.
static void maxof(uint32_t *largest, int32_t count)
{
    // The comparison is unsigned, so a negative count would win as a huge value; counts must be 0
    // or more.
    if ((uint32_t)count > *largest)
        *largest = (uint32_t)count;
}

void zo_scn3d_updatenbmaxanim(zo_tscn3d *scene)
{
    if (!scene)
        return;
    uint32_t largest = 0;
    // Morph frames and quaternion keys compete equally: with 10 frames, 24 quaternion keys and 12
    // camera keys the result is 24. A scene with none of them gets 0.
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        maxof(&largest, scene->obj3d[k].nbmorph);
        maxof(&largest, scene->obj3d[k].nbquatern);
    }
    if (scene->nbcamerakey != 0)
        maxof(&largest, scene->nbcamerakey);
    scene->nbmaxanim = largest;
}

int32_t zo_scn3d_getnbcameraanim(zo_tscn3d *scene)
{
    return scene ? scene->nbcamerakey : 0;
}

void zo_scn3d_insertcameraanimarray(zo_tscn3d *scene, int32_t index, int32_t count,
                                    const zo_tscn3dcamerakey *keys)
{
    if (!scene || count <= 0 || !keys)
        return;
    zo_array_insertarraydebug(&scene->nbcamerakey, (void **)&scene->camerakey,
                              sizeof(zo_tscn3dcamerakey), index, count, keys, __FILE__, __LINE__);
    zo_scn3d_updatenbmaxanim(scene);
}

void zo_scn3d_insertcameraanim(zo_tscn3d *scene, int32_t index, zo_tscn3d *source)
{
    // An index equal to the key count is accepted and appends, so a scene with 5 keys takes 0 to
    // 5.
    if (!scene || !source || index < 0 || index > scene->nbcamerakey)
        return;
    if (source->nbcamerakey <= 0) {
        zo_scn3d_updatenbmaxanim(scene);
        return;
    }
    if (source == scene) {
        // the keys are copied out first: the insertion moves the block they live in
        const int32_t n = scene->nbcamerakey;
        zo_tscn3dcamerakey *copy = nullptr;
        int32_t copied = 0;
        zo_array_copydebug(&copied, (void **)&copy, sizeof(zo_tscn3dcamerakey), n, scene->camerakey,
                           __FILE__, __LINE__);
        // A copy that came out short is not inserted, which leaves the scene's keys as they were;
        // the temporary block is released either way.
        if (copied == n)
            zo_scn3d_insertcameraanimarray(scene, index, n, copy);
        zo_array_freedebug(&copied, (void **)&copy, __FILE__, __LINE__);
        return;
    }
    // Two different scenes own separate blocks, so the source keys can be passed without a copy.
    zo_scn3d_insertcameraanimarray(scene, index, source->nbcamerakey, source->camerakey);
}

void zo_scn3d_insertcameraanimangle(zo_tscn3d *scene, int32_t index, int32_t a1, int32_t a2,
                                    int32_t a3, float x, float y, float z)
{
    if (!scene)
        return;
    auto *key = (zo_tscn3dcamerakey *)zo_array_insertcelldebug(
        &scene->nbcamerakey, (void **)&scene->camerakey, sizeof(zo_tscn3dcamerakey), index,
        __FILE__, __LINE__);
    // The angles are stored as floats, which hold whole numbers exactly up to 16777216 in size.
    // The seventh field starts at 0.
    if (key)
        *key = zo_tscn3dcamerakey{x, y, z, (float)a1, (float)a2, (float)a3, 0.0f};
}

void zo_scn3d_getcameraanimangle(zo_tscn3d *scene, int32_t index, float *x, float *y, float *z,
                                 int32_t *a1, int32_t *a2, int32_t *a3)
{
    // The key starts zeroed, so a null scene or an index out of range yields 0 in each output
    // instead of leaving it unset. Any output pointer may be null.
    zo_tscn3dcamerakey key{};
    if (scene && index >= 0 && index < scene->nbcamerakey)
        key = scene->camerakey[index];
    if (x)
        *x = key.x;
    if (y)
        *y = key.y;
    if (z)
        *z = key.z;
    if (a1)
        *a1 = zo_sys_ftoi(key.angle1);
    if (a2)
        *a2 = zo_sys_ftoi(key.angle2);
    if (a3)
        *a3 = zo_sys_ftoi(key.angle3);
}

void zo_scn3d_deletecameraanim(zo_tscn3d *scene, int32_t index, int32_t count)
{
    if (!scene || index <= 0 || count <= 0)
        return;
    zo_array_deleteblockdebug(&scene->nbcamerakey, (void **)&scene->camerakey,
                              sizeof(zo_tscn3dcamerakey), index, count, __FILE__, __LINE__);
    zo_scn3d_updatenbmaxanim(scene);
}

void zo_scn3d_freecameraanim(zo_tscn3d *scene)
{
    if (!scene)
        return;
    zo_array_freedebug(&scene->nbcamerakey, (void **)&scene->camerakey, __FILE__, __LINE__);
}

// ---------------------------------------------------------------------------
// Whole animations: every object's keys and frames with the camera keys

static const char scn3danim_source[] = "zo_scn3d";
static const int32_t RED16 = 0xF800; // red 255, green 0, blue 0 in 5-6-5

static void reportanim(const char *text)
{
    zo_winbox_printcolorconsol(text, RED16);
}

void zo_scn3d_deleteanim(zo_tscn3d *scene, int32_t index, int32_t count)
{
    if (!scene || index < 0 || count <= 0)
        return;
    // The same range goes from every object and from the camera, because a key index stands for
    // the same moment in all of them.
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        zo_obj3d_deleteanim(&scene->obj3d[k], index, count);
    zo_array_deleteblockdebug(&scene->nbcamerakey, (void **)&scene->camerakey,
                              sizeof(zo_tscn3dcamerakey), index, count, scn3danim_source, __LINE__);
    zo_scn3d_updatenbmaxanim(scene);
}

void zo_scn3d_freeanim(zo_tscn3d *scene)
{
    if (!scene)
        return;
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        zo_obj3d_freeanim(&scene->obj3d[k]);
    zo_array_freedebug(&scene->nbcamerakey, (void **)&scene->camerakey, scn3danim_source, __LINE__);
    zo_scn3d_updatenbmaxanim(scene);
}

void zo_scn3d_insertanim(zo_tscn3d *scene, int32_t index, zo_tscn3d *source)
{
    if (!scene || !source)
        return;
    // This reads the stored count, not the lists themselves. Both refusals come before the first
    // change, so a rejected source leaves the scene untouched.
    if (source->nbmaxanim == 0) {
        reportanim("zo_scn3d_insertanim() error, no animation found!");
        return;
    }
    // Camera keys are optional, but when present they must span the whole animation: 20 camera
    // keys beside 24 object keys are refused.
    if (source->nbcamerakey != 0 && (uint32_t)source->nbcamerakey != source->nbmaxanim) {
        reportanim("zo_scn3d_insertanim() error, camera animation differ nbmaxanim!");
        return;
    }
    int32_t matched = 0;
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        zo_tobj3d *o = &scene->obj3d[k];
        int32_t found = 0;
        // The search goes on after a match, so a second source object of the same name is inserted
        // at the same index too and only causes a warning.
        for (int32_t n = 0; n < source->nbobj3d; n++) {
            zo_tobj3d *q = &source->obj3d[n];
            if (zo_str_cmpcase(o->name, q->name) != 0)
                continue;
            found++;
            // zo_scn3d_check also drops the octree of objects that have keys or frames, so an
            // object about to gain some gives it up here.
            zo_obj3d_dropoctree(o);
            if (q->nbquatern == 0 && q->nbmorph == 0)
                reportanim("zo_scn3d_insertanim() error, object have no animation!");
            zo_obj3d_insertanim(o, index, q);
        }
        if (found == 0) {
            reportanim("zo_scn3d_insertanim() warning, animation object not found:");
            reportanim(o->name);
        } else if (found > 1) {
            reportanim("zo_scn3d_insertanim() warning, multiple object animation found:");
            reportanim(o->name);
        }
        if (found > 0)
            matched++;
    }
    // matched counts objects of this scene, once each however many namesakes they had. Source
    // objects without a counterpart here are not reported.
    if (matched != scene->nbobj3d)
        reportanim("zo_scn3d_insertanim() warning, object animation missing.");
    if (source->nbcamerakey > 0) {
        // copied first: the source may be this scene, whose block moves
        std::vector<zo_tscn3dcamerakey> keys(source->camerakey,
                                             source->camerakey + source->nbcamerakey);
        zo_array_insertarraydebug(&scene->nbcamerakey, (void **)&scene->camerakey,
                                  sizeof(zo_tscn3dcamerakey), index, (int32_t)keys.size(),
                                  keys.data(), scn3danim_source, __LINE__);
    }
    zo_scn3d_updatenbmaxanim(scene);
}

// a := the mean of a and b, or b itself when b is the last key of an odd count.
static void meanorlast(float *a, const float *b, int32_t floats, bool last)
{
    for (int32_t c = 0; c < floats; c++)
        a[c] = last ? b[c] : (a[c] + b[c]) * 0.5f;
}

// Key j-1 of a list of n keys of floats floats each, from keys j-1 and j.
static void halvekey(float *keys, int32_t n, int32_t j, int32_t floats)
{
    // n is the count at the time of the call, which falls as keys are deleted. With 4 camera keys,
    // the second call sees n = 3 and j = 2, so key 1 becomes a copy of the last key, not a mean.
    meanorlast(keys + (size_t)(j - 1) * floats, keys + (size_t)j * floats, floats,
               (n & 1) && j == n - 1);
}

// Frame j-1 of the object's morph points and normals, as halvekey does for keys; cells
// missing from a short block are left alone.
static void halveframe(zo_tobj3d *o, int32_t j)
{
    const int32_t frames = o->nbmorph;
    const bool last = (frames & 1) && j == frames - 1;
    float *arrays[2] = {o->morphpoint, o->morphnorm};
    const int32_t counts[2] = {o->nbmorphpoint, o->nbmorphnorm};
    for (int32_t k = 0; k < 2; k++) {
        for (int32_t p = 0; p < o->nbpoint; p++) {
            // Frames lie one after another, nbpoint points each, three floats per point. For j =
            // 2, nbpoint = 100 and p = 5, point 205 is blended into point 105. The 64-bit product
            // cannot overflow, and since from grows with p, the first missing cell ends the loop.
            const int64_t from = (int64_t)j * o->nbpoint + p;
            const int64_t to = from - o->nbpoint;
            if (!arrays[k] || from >= counts[k])
                break;
            meanorlast(arrays[k] + to * 3, arrays[k] + from * 3, 3, last);
        }
    }
}

int32_t zo_scn3d_optimizeanim(zo_tscn3d *scene)
{
    if (!scene)
        return 0;
    // the speeds halve even when there are too few keys to halve
    scene->cameraspeed >>= 1;
    // The shift rounds down: 5 becomes 2, and 1 becomes 0.
    scene->quaternspeed >>= 1;
    scene->morphspeed >>= 1;
    // The count is saved before the loop because each zo_scn3d_deleteanim call below recomputes
    // the scene's own.
    const uint32_t n = scene->nbmaxanim;
    if (n < 3)
        return 0;
    scene->nbmaxanim = n / 2;
    // Keys are blended as plain runs of floats, so a key structure must hold nothing but floats;
    // its size then sets the stride.
    const int32_t camerafloats = (int32_t)(sizeof(zo_tscn3dcamerakey) / sizeof(float));
    const int32_t quaternfloats = (int32_t)(sizeof(zo_teng3dquatern) / sizeof(float));
    // Each pass merges one pair and closes the gap, so the next pair starts at index j. Camera
    // keys a b c d e f become ab c d e f, then ab cd e f, then ab cd ef.
    for (int32_t j = 1; (uint32_t)j <= n / 2; j++) {
        if (j < scene->nbcamerakey)
            halvekey(&scene->camerakey[0].x, scene->nbcamerakey, j, camerafloats);
        // In the first pass objects are not blended: they keep key 0 as it is and lose key 1.
        for (int32_t k = 0; k < scene->nbobj3d && j != 1; k++) {
            zo_tobj3d *o = &scene->obj3d[k];
            if (j < o->nbquatern)
                halvekey(&o->quatern[0].x, o->nbquatern, j, quaternfloats);
            if (j < o->nbmorph)
                halveframe(o, j);
        }
        // The deletion must follow the blending, since key j is still read there, and it covers
        // all lists at once so that they stay aligned.
        zo_scn3d_deleteanim(scene, j, 1);
    }
    // 1 means the keys were thinned out; 0 means there was no scene or fewer than 3 keys.
    return 1;
}
