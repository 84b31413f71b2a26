// Faces and face points of a 3D object: counting, appending a triangle, deleting a face
// or a corner, and the per-face and per-corner accessors.
#include <cstring>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/data/zo_array.h"

// A face owns a run of consecutive cells in the object's face point array, given by its first cell
// and its corner count; a cell names a point and carries the colours and texture coordinates of
// one corner. Insertion appends faces and their runs at the ends of the two arrays, while deletion
// closes the gap and moves back the start of the runs behind it, so both arrays have to change
// together. The accessors go through getface and getcorner, which turn a null object or a bad
// index into null. Pointers from these two hold only until the array they point into moves.
static const char face_source[] = "zo_obj3d";

static const int32_t FACESIZE = (int32_t)sizeof(zo_tobj3dface);
static const int32_t FACEPOINTSIZE = (int32_t)sizeof(zo_tobj3dfacepoint);
// Matches the four-cell channel arrays in zo_tobj3dface and zo_tobj3dfacepoint; a larger value
// would index past them unless those grow too.
static const int32_t NBCHANNEL = 4;
static const int32_t DEFAULT_EFFECT = 3;
// Smoothing groups are bit masks, so faces left at 1 share bit 0 and count as one smooth surface.
static const int32_t DEFAULT_SMOOTHING = 1;

static const float COORDMAX = 65535.0f;

static zo_tobj3dface *getface(zo_tobj3d *object, int32_t face)
{
    return object && face >= 0 && face < object->nbface ? &object->face[face] : nullptr;
}

static bool validchannel(int32_t channel)
{
    return channel >= 0 && channel < NBCHANNEL;
}

// The face point of a corner, or null when the face or the corner is invalid.
static zo_tobj3dfacepoint *getcorner(zo_tobj3d *object, int32_t face, int32_t corner)
{
    zo_tobj3dface *f = getface(object, face);
    if (!f || corner < 0 || corner >= f->nbpoint)
        return nullptr;
    // The corner is within the face, but the face's run may still point outside the array, so the
    // final cell is checked as well.
    int32_t i = f->firstfacepoint + corner;
    return i >= 0 && i < object->nbfacepoint ? &object->facepoint[i] : nullptr;
}

int32_t zo_obj3d_getnbface(zo_tobj3d *object)
{
    return object ? object->nbface : 0;
}

// A face of n corners is a fan of n - 2 triangles: a triangle adds 1, a quad 2, a pentagon 3.
int32_t zo_obj3d_getnbtriangle(zo_tobj3d *object)
{
    if (!object)
        return 0;
    int32_t sum = 0;
    for (int32_t i = 0; i < object->nbface; i++)
        sum += (int32_t)object->face[i].nbpoint - 2;
    return sum;
}

// Checks the range only; a triangle that names the same point twice passes.
static bool validtriangle(const zo_tobj3d *object, const int32_t *corners)
{
    for (int32_t k = 0; k < 3; k++)
        if (corners[k] < 0 || corners[k] >= object->nbpoint)
            return false;
    return true;
}

void zo_obj3d_insertface(zo_tobj3d *object, int32_t a, int32_t b, int32_t c)
{
    const int32_t corners[3] = {a, b, c};
    zo_obj3d_insertfaces(object, 1, corners);
}

// Works in two passes: the first counts the valid triangles so each array grows once, the second
// fills the new cells. With three triangles of which the second is invalid, n is 2, six face
// points are added, and the new faces start at first and first + 3.
void zo_obj3d_insertfaces(zo_tobj3d *object, int32_t count, const int32_t *corners)
{
    if (!object || count <= 0 || !corners)
        return;
    int32_t n = 0;
    for (int32_t t = 0; t < count; t++)
        n += validtriangle(object, corners + 3 * t);
    // The block size 3 * n is passed as a 32-bit count, so n may be at most 715827882.
    if (n == 0 || (int64_t)n * 3 > INT32_MAX)
        return;
    // The old counts are kept because they are the insertion indexes, which makes this an append,
    // and because first is needed for the rollback and the face starts.
    const int32_t first = object->nbfacepoint, firstface = object->nbface;
    auto *points = (zo_tobj3dfacepoint *)zo_array_insertblockdebug(
        &object->nbfacepoint, (void **)&object->facepoint, FACEPOINTSIZE, first, 3 * n, face_source,
        __LINE__);
    if (!points)
        return;
    auto *faces = (zo_tobj3dface *)zo_array_insertblockdebug(
        &object->nbface, (void **)&object->face, FACESIZE, firstface, n, face_source, __LINE__);
    // Takes the corners back out when the faces cannot be added, so no face points remain without
    // an owner.
    if (!faces) {
        zo_array_deleteblockdebug(&object->nbfacepoint, (void **)&object->facepoint, FACEPOINTSIZE,
                                  first, 3 * n, face_source, __LINE__);
        return;
    }
    zo_tobj3dface *f = faces;
    zo_tobj3dfacepoint *p = points;
    // Has to skip exactly the triangles the counting pass skipped, otherwise f and p would run
    // past the n faces and 3 * n corners reserved.
    for (int32_t t = 0; t < count; t++) {
        const int32_t *c = corners + 3 * t;
        if (!validtriangle(object, c))
            continue;
        // Every channel starts as opaque white.
        memset(f->color, 255, sizeof(f->color));
        for (int32_t ch = 0; ch < NBCHANNEL; ch++)
            f->rendermode[ch] = ZO_RENDER_FLAT;
        f->nbchannel = 1;
        f->effectchannel = DEFAULT_EFFECT;
        f->smoothgroup = DEFAULT_SMOOTHING;
        f->nbpoint = 3;
        // p - points is the number of corners already written, so the start is an index into the
        // whole array and stays valid when the array moves.
        f->firstfacepoint = first + (int32_t)(p - points);
        for (int32_t k = 0; k < 3; k++)
            (p++)->point = c[k];
        f++;
    }
}

void zo_obj3d_deleteface(zo_tobj3d *object, int32_t face)
{
    zo_tobj3dface *f = getface(object, face);
    if (!f)
        return;
    // Runs before anything moves, because the octree holds face addresses.
    zo_obj3d_dropoctree(object);
    // Copied now, since the face's own record is removed at the end.
    int32_t first = f->firstfacepoint, n = f->nbpoint;
    // Runs stored behind the deleted one slide down by its length: after deleting a face with
    // cells 3 to 5, a face starting at 6 starts at 3.
    for (int32_t g = 0; g < object->nbface; g++)
        if (object->face[g].firstfacepoint > first)
            object->face[g].firstfacepoint -= n;
    if (n > 0 && first >= 0 && first + n <= object->nbfacepoint)
        zo_array_deleteblockdebug(&object->nbfacepoint, (void **)&object->facepoint, FACEPOINTSIZE,
                                  first, n, face_source, __LINE__);
    zo_array_deletecelldebug(&object->nbface, (void **)&object->face, FACESIZE, face, face_source,
                             __LINE__);
}

// Removes one corner and leaves the face in place, even when fewer than three corners remain.
void zo_obj3d_deletefacepoint(zo_tobj3d *object, int32_t face, int32_t corner)
{
    if (!getcorner(object, face, corner))
        return;
    zo_obj3d_dropoctree(object);
    zo_tobj3dface *f = &object->face[face];
    int32_t at = f->firstfacepoint + corner;
    // Only runs starting behind the removed cell move. Deleting corner 1 of a face starting at 3
    // removes cell 4: a face starting at 6 now starts at 5, while this face keeps its start and
    // loses one corner.
    for (int32_t g = 0; g < object->nbface; g++)
        if (object->face[g].firstfacepoint > at)
            object->face[g].firstfacepoint--;
    zo_array_deletecelldebug(&object->nbfacepoint, (void **)&object->facepoint, FACEPOINTSIZE, at,
                             face_source, __LINE__);
    // f is still valid here, as only the face point array was changed.
    f->nbpoint--;
}

int32_t zo_obj3d_getfacerender(zo_tobj3d *object, int32_t face, int32_t channel)
{
    zo_tobj3dface *f = getface(object, face);
    return f && validchannel(channel) ? f->rendermode[channel] : 0;
}

void zo_obj3d_setfacerender(zo_tobj3d *object, int32_t face, int32_t channel, int32_t mode)
{
    zo_tobj3dface *f = getface(object, face);
    if (!f || !validchannel(channel) || mode < 0 || mode >= ZO_RENDER_NBMODE)
        return;
    f->rendermode[channel] = (uint8_t)mode;
    // Channel 0 alone decides whether the face is translucent. The old bit is cleared before the
    // mode's table flags are added, so leaving a translucent mode is noticed and the double-sided
    // bit survives.
    if (channel == 0)
        f->flags =
            (f->flags & ~(uint32_t)ZO_OBJ3DFACE_TRANSLUCENT) | (uint32_t)zo_render_flag[mode];
}

int32_t zo_obj3d_getfacenbchannel(zo_tobj3d *object, int32_t face)
{
    zo_tobj3dface *f = getface(object, face);
    return f ? f->nbchannel : 0;
}

// Raising the count gives each new channel the coordinates of the channel below it. Going from 1
// to 3 copies channel 0 to 1, then 1 to 2, so all three match. Lowering it only changes the count,
// and raising it again overwrites the old coordinates.
void zo_obj3d_setfacenbchannel(zo_tobj3d *object, int32_t face, int32_t count)
{
    zo_tobj3dface *f = getface(object, face);
    if (!f || count < 1 || count > NBCHANNEL)
        return;
    // A count of 0 is taken as 1, so that the copy below never reads channel -1.
    if (f->nbchannel == 0)
        f->nbchannel = 1;
    int32_t m = f->nbchannel > NBCHANNEL ? NBCHANNEL : f->nbchannel;
    if (count > m)
        for (int32_t k = 0; k < f->nbpoint; k++) {
            zo_tobj3dfacepoint *p = getcorner(object, face, k);
            if (!p)
                break;
            for (int32_t j = m; j < count; j++) {
                p->u[j] = p->u[j - 1];
                p->v[j] = p->v[j - 1];
            }
        }
    f->nbchannel = (uint8_t)count;
}

int32_t zo_obj3d_getfaceeffectchannel(zo_tobj3d *object, int32_t face)
{
    zo_tobj3dface *f = getface(object, face);
    return f ? f->effectchannel : DEFAULT_EFFECT;
}

// An out-of-range value is not ignored but stores the default 3.
void zo_obj3d_setfaceeffectchannel(zo_tobj3d *object, int32_t face, int32_t value)
{
    if (zo_tobj3dface *f = getface(object, face))
        f->effectchannel = (uint8_t)(value >= 0 && value <= 3 ? value : DEFAULT_EFFECT);
}

int32_t zo_obj3d_getfacesmoothinggroup(zo_tobj3d *object, int32_t face)
{
    zo_tobj3dface *f = getface(object, face);
    return f ? f->smoothgroup : DEFAULT_SMOOTHING;
}

// The group is stored in 16 bits; a value outside 0 to 65535 becomes the default 1 instead of
// being cut.
void zo_obj3d_setfacesmoothinggroup(zo_tobj3d *object, int32_t face, int32_t value)
{
    if (zo_tobj3dface *f = getface(object, face))
        f->smoothgroup = (uint16_t)(value >= 0 && value <= 65535 ? value : DEFAULT_SMOOTHING);
}

// A channel outside 0 ... 3 is ignored: the colour rows hold four channels only.
void zo_obj3d_getfacecolor(zo_tobj3d *object, int32_t face, int32_t channel, int32_t *a, int32_t *r,
                           int32_t *g, int32_t *b)
{
    zo_tobj3dface *f = getface(object, face);
    // The outputs are left as the caller had them, so set them beforehand if the face or channel
    // may be invalid.
    if (!f || !validchannel(channel))
        return;
    *a = f->color[channel][0];
    *r = f->color[channel][1];
    *g = f->color[channel][2];
    *b = f->color[channel][3];
}

void zo_obj3d_setfacecolor(zo_tobj3d *object, int32_t face, int32_t channel, int32_t a, int32_t r,
                           int32_t g, int32_t b)
{
    zo_tobj3dface *f = getface(object, face);
    if (!f || !validchannel(channel))
        return;
    // The casts keep the low eight bits without clamping: 256 is stored as 0 and -1 as 255.
    f->color[channel][0] = (uint8_t)a;
    f->color[channel][1] = (uint8_t)r;
    f->color[channel][2] = (uint8_t)g;
    f->color[channel][3] = (uint8_t)b;
}

int32_t zo_obj3d_getfacematerial(zo_tobj3d *object, int32_t face, int32_t channel)
{
    zo_tobj3dface *f = getface(object, face);
    return f && validchannel(channel) ? f->material[channel] : 0;
}

void zo_obj3d_setfacematerial(zo_tobj3d *object, int32_t face, int32_t channel, int32_t index)
{
    zo_tobj3dface *f = getface(object, face);
    if (f && validchannel(channel))
        f->material[channel] = index;
}

uint32_t zo_obj3d_getfaceflag(zo_tobj3d *object, int32_t face)
{
    zo_tobj3dface *f = getface(object, face);
    return f ? f->flags : 0;
}

// Replaces the whole word, including the translucent bit that zo_obj3d_setfacerender keeps in step
// with channel 0.
void zo_obj3d_setfaceflag(zo_tobj3d *object, int32_t face, uint32_t flags)
{
    if (zo_tobj3dface *f = getface(object, face))
        f->flags = flags;
}

// Scene position of a corner: its source point plus the object position.
static bool cornerposition(zo_tobj3d *object, const zo_tobj3dfacepoint *p, float out[3])
{
    // On failure out is left unwritten, so callers have to test the result or preset it.
    if (!p || p->point < 0 || p->point >= object->nbpoint)
        return false;
    out[0] = object->point[p->point * 3] + object->posx;
    out[1] = object->point[p->point * 3 + 1] + object->posy;
    out[2] = object->point[p->point * 3 + 2] + object->posz;
    return true;
}

// The mean of the corner positions: corners at x 0, 3 and 6 in an object at x 10 give (10 + 13 +
// 16) / 3 = 13. An invalid or cornerless face gives the origin.
void zo_obj3d_getfacecenter(zo_tobj3d *object, int32_t face, float *x, float *y, float *z)
{
    *x = *y = *z = 0.0f;
    zo_tobj3dface *f = getface(object, face);
    if (!f || f->nbpoint == 0)
        return;
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (int32_t k = f->nbpoint - 1; k >= 0; k--) {
        float p[3];
        if (cornerposition(object, getcorner(object, face, k), p))
            for (int32_t a = 0; a < 3; a++)
                sum[a] += p[a];
    }
    *x = sum[0] / f->nbpoint;
    *y = sum[1] / f->nbpoint;
    *z = sum[2] / f->nbpoint;
}

int32_t zo_obj3d_getnbpointface(zo_tobj3d *object, int32_t face)
{
    zo_tobj3dface *f = getface(object, face);
    return f ? f->nbpoint : 0;
}

void zo_obj3d_getpointface(zo_tobj3d *object, int32_t face, int32_t corner, float *x, float *y,
                           float *z)
{
    float p[3] = {0.0f, 0.0f, 0.0f};
    if (!cornerposition(object, getcorner(object, face, corner), p))
        p[0] = p[1] = p[2] = 0.0f;
    *x = p[0];
    *y = p[1];
    *z = p[2];
}

int32_t zo_obj3d_getpointfaceindex(zo_tobj3d *object, int32_t face, int32_t corner)
{
    zo_tobj3dfacepoint *p = getcorner(object, face, corner);
    // 0 is also a real point index, so the result alone does not reveal an invalid corner.
    return p ? p->point : 0;
}

void zo_obj3d_getpointfacecoordmap(zo_tobj3d *object, int32_t face, int32_t channel, int32_t corner,
                                   float *u, float *v)
{
    zo_tobj3dfacepoint *p = validchannel(channel) ? getcorner(object, face, corner) : nullptr;
    *u = p ? p->u[channel] : 0.0f;
    *v = p ? p->v[channel] : 0.0f;
}

// NaN fails both comparisons and is returned unchanged.
static float clampcoord(float c)
{
    return c > COORDMAX ? COORDMAX : c < -COORDMAX ? -COORDMAX : c;
}

void zo_obj3d_setpointfacecoordmap(zo_tobj3d *object, int32_t face, int32_t channel, int32_t corner,
                                   float u, float v)
{
    zo_tobj3dfacepoint *p = validchannel(channel) ? getcorner(object, face, corner) : nullptr;
    if (!p)
        return;
    p->u[channel] = clampcoord(u);
    p->v[channel] = clampcoord(v);
}

void zo_obj3d_getpointfacecolor(zo_tobj3d *object, int32_t face, int32_t corner, int32_t *a,
                                int32_t *r, int32_t *g, int32_t *b)
{
    zo_tobj3dfacepoint *p = getcorner(object, face, corner);
    *a = p ? p->bakedcolor[0] : 0;
    *r = p ? p->bakedcolor[1] : 0;
    *g = p ? p->bakedcolor[2] : 0;
    *b = p ? p->bakedcolor[3] : 0;
}

// Writes the baked static light, not the colour drawn this frame; values keep their low eight
// bits.
void zo_obj3d_setpointfacecolor(zo_tobj3d *object, int32_t face, int32_t corner, int32_t a,
                                int32_t r, int32_t g, int32_t b)
{
    zo_tobj3dfacepoint *p = getcorner(object, face, corner);
    if (!p)
        return;
    p->bakedcolor[0] = (uint8_t)a;
    p->bakedcolor[1] = (uint8_t)r;
    p->bakedcolor[2] = (uint8_t)g;
    p->bakedcolor[3] = (uint8_t)b;
}
