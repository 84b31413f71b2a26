// Scene upkeep tools: point normals, face material cleaning, face octrees, object
// order, scaling and welding of a whole scene.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/scene/zo_scn3d_intern.h"
#include "engine/3d/scene/zo_scn3d_toolsintern.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vubtools.h"

// The tools walk the scene's object array and leave much of the work on a single object to
// zo_obj3d functions. Building octrees is the longest path: it sorts the scene, measures every
// face and gives the builder both those boxes and a callback, which have to agree with each other.
// Sorting moves whole records, so the comparator corrects the hierarchy's indices before each
// exchange and the pointers are remade afterwards. Two settings in the system field steer the
// octree depth and the optimization level.
static const char tools_source[] = "zo_scn3d_tools";

// NEEDNORMALS joins the five flag bits from 0x04 to 0x40. The MODE_ values are compared with the
// numbers stored in face.rendermode, so they cannot be renumbered on their own. Each gouraud mode
// is its plain counterpart plus 7, as in 12 and 19.
enum {
    NEEDNORMALS = 0x7C, // force normal, environment light and the three map modes
    MODE_MAP = 12,
    MODE_MAPTRANS = 13,
    MODE_MAPBINARY = 17,
    MODE_MAPALPHA = 18,
    MODE_GOURMAP = 19,
    MODE_GOURMAPTRANS = 20,
    MODE_GOURMAPBINARY = 24,
    MODE_GOURMAPALPHA = 25,
};

// A missing setting reads as 0, and anything not above 0, a NaN included, gives 1, so callers
// always get a positive depth.
float scn3dtools_octreedepth()
{
    const float depth = zo_field_getnamedkeyfloat(zo_sys_getfield(), "orvandel_octreedepth", 0);
    return depth > 0.0f ? depth : 1.0f;
}

// A missing setting gives level 0. zo_scn3d_explodeobj3d compares the result with exactly 2.
int32_t scn3dtools_optimizationlevel()
{
    return zo_field_getnamedkeyint(zo_sys_getfield(), "importer_optimizationlevel", 0);
}

void zo_scn3d_rebuildnormal(zo_tscn3d *scene)
{
    if (!scene)
        return;
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        zo_tobj3d *o = &scene->obj3d[k];
        // One flag out of the group is enough to build the normals; with none set, any that exist
        // are removed. zo_obj3d_makepointer follows in both cases, since either branch can change
        // the object's data.
        if (o->flags & NEEDNORMALS)
            zo_obj3d_makenormpts(o);
        else
            zo_obj3d_deletenormpts(o);
        zo_obj3d_makepointer(o, scene);
    }
}

// ---------------------------------------------------------------------------
// Face material cleaning

static void clampmaterial(int32_t &m, int32_t nbmaterial)
{
    // The upper bound comes first so that a count of 0, which would give -1, still ends at 0. With
    // 5 materials, 7 becomes 4 and -3 becomes 0. The value is corrected in place.
    if (m >= nbmaterial)
        m = nbmaterial - 1;
    if (m < 0)
        m = 0;
}

// The mode a channel's render mode is downgraded to, or the mode itself.
static int32_t cleanmode(int32_t mode, bool opaque, bool noalpha)
{
    // An opaque colour removes the need for translucency, and a picture without alpha removes the
    // need for an alpha test. Mode 18 without picture alpha becomes 12 when opaque and 13
    // otherwise; with alpha it stays 18. The result is final: passing it through again with the
    // same inputs changes nothing.
    switch (mode) {
    case MODE_MAPTRANS:
        return opaque ? MODE_MAP : mode;
    case MODE_MAPBINARY:
        return noalpha ? MODE_MAP : mode;
    case MODE_MAPALPHA:
        return noalpha ? (opaque ? MODE_MAP : MODE_MAPTRANS) : mode;
    case MODE_GOURMAPTRANS:
        return opaque ? MODE_GOURMAP : mode;
    case MODE_GOURMAPBINARY:
        return noalpha ? MODE_GOURMAP : mode;
    case MODE_GOURMAPALPHA:
        return noalpha ? (opaque ? MODE_GOURMAP : MODE_GOURMAPTRANS) : mode;
    default:
        return mode;
    }
}

// The flag is cleared before it is set again, so it can also go away. It depends on channel 0
// alone, whichever channel was changed.
static void settranslucentflag(zo_tobj3dface &f)
{
    f.flags = (f.flags & ~(uint32_t)ZO_OBJ3DFACE_TRANSLUCENT) |
              (uint32_t)zo_render_getflag(f.rendermode[0]);
}

void zo_scn3d_cleanupfacematerial(zo_tscn3d *scene)
{
    if (!scene || scene->nbmaterial <= 0)
        return;
    static const char text[] = "Cleaning face materials...";
    zo_vubtools_print(text);
    scn3dtools_progress progress(text);
    // the alpha test reads every pixel: once per material
    const int32_t nbmaterial = scene->nbmaterial;
    int32_t *noalpha = (int32_t *)zo_mem_clearallocdebug(nbmaterial * (int32_t)sizeof(int32_t),
                                                         tools_source, __LINE__);
    for (int32_t m = 0; m < nbmaterial; m++) {
        zo_tbitmap *p = scene->material[m].bitmap;
        // A material without a picture gets 0 and so counts as having alpha, which leaves the
        // binary and alpha modes of its faces alone.
        noalpha[m] = p && !zo_bitmap_isalphapresent(p);
    }
    int32_t changes = 0;
    for (int32_t i = 0; i < scene->nbobj3d; i++) {
        progress.show(i * 256 / scene->nbobj3d);
        zo_tobj3d *o = &scene->obj3d[i];
        for (int32_t f = 0; f < o->nbface; f++) {
            zo_tobj3dface &face = o->face[f];
            // All four channels are treated whatever the face's own channel count, so unused ones
            // end up with a valid material index too. The clamp must come first because noalpha is
            // indexed with the result.
            for (int32_t k = 0; k < 4; k++) {
                clampmaterial(face.material[k], nbmaterial);
                const bool opaque = face.color[k][0] == 255;
                const int32_t mode =
                    cleanmode(face.rendermode[k], opaque, noalpha[face.material[k]] != 0);
                if (mode != face.rendermode[k]) {
                    face.rendermode[k] = (uint8_t)mode;
                    settranslucentflag(face);
                    // Counts downgraded channels, not faces: one face can add up to four. A
                    // clamped material index is not counted.
                    changes++;
                }
            }
        }
    }
    zo_mem_deallocdebug(noalpha, tools_source, __LINE__);
    zo_vubtools_printint("Number of face error found", changes);
}

// ---------------------------------------------------------------------------
// Face octrees

void zo_scn3d_deleteoctree(zo_tscn3d *scene)
{
    if (!scene)
        return;
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        zo_obj3d_dropoctree(&scene->obj3d[k]);
}

// Box of a face in world positions (the object's position added).
static void facebox(const zo_tobj3d *o, const zo_tobj3dface &f, float lo[3], float hi[3])
{
    // The point indices are used unchecked, so validfacepoints must have accepted the face first.
    // The first point sets both bounds, which spares a starting value; a face without points gets
    // an empty box at the object's position.
    const float pos[3] = {o->posx, o->posy, o->posz};
    for (int32_t c = 0; c < f.nbpoint; c++) {
        const int32_t p = o->facepoint[f.firstfacepoint + c].point;
        for (int32_t a = 0; a < 3; a++) {
            const float v = o->point[3 * p + a] + pos[a];
            if (c == 0 || v < lo[a])
                lo[a] = v;
            if (c == 0 || v > hi[a])
                hi[a] = v;
        }
    }
    if (f.nbpoint <= 0)
        for (int32_t a = 0; a < 3; a++)
            lo[a] = hi[a] = pos[a];
}

static bool validfacepoints(const zo_tobj3d *o, const zo_tobj3dface &f)
{
    // The sum is taken in 64 bits because a damaged start index near the 32-bit limit would
    // overflow and could appear to be in range. A face with no points passes.
    if (f.firstfacepoint < 0 || (int64_t)f.firstfacepoint + f.nbpoint > o->nbfacepoint)
        return false;
    for (int32_t c = 0; c < f.nbpoint; c++) {
        const int32_t p = o->facepoint[f.firstfacepoint + c].point;
        if (p < 0 || p >= o->nbpoint)
            return false;
    }
    return true;
}

// Mode 0 searches for a face that fits a box, mode 1 gives a face's centre and mode 2 its half
// sizes and radius. In mode 0, ex, ey and ez carry the box's half sizes in and the face's reach
// out. The returned pointer leads into the object's face array, so it holds only while that array
// stays put.
void *zo_scn3d_insertoctreecallback(float *ex, float *ey, float *ez, float *radius, int32_t *id,
                                    void *object, int32_t mode, float cx, float cy, float cz)
{
    auto *o = (zo_tobj3d *)object;
    if (!radius || !o || !id || !ex || !ey || !ez)
        return nullptr;
    const float centre[3] = {cx, cy, cz};
    float lo[3], hi[3];
    if (mode == 0) {
        // The search starts at *id itself and stores the hit there, so the next search has to
        // begin one higher. A negative start counts as 0.
        for (int32_t f = *id < 0 ? 0 : *id; f < o->nbface; f++) {
            const zo_tobj3dface &face = o->face[f];
            if (!validfacepoints(o, face))
                continue;
            float d[3] = {0.0f, 0.0f, 0.0f};
            const float pos[3] = {o->posx, o->posy, o->posz};
            for (int32_t c = 0; c < face.nbpoint; c++) {
                const int32_t p = o->facepoint[face.firstfacepoint + c].point;
                for (int32_t a = 0; a < 3; a++)
                    d[a] = std::fmax(d[a], std::fabs(o->point[3 * p + a] + pos[a] - centre[a]));
            }
            // The limits are inclusive and must hold on all three axes. About a centre of 0, a
            // face reaching from -3 to 8 on x has a reach of 8: it fits a half size of 10 but not
            // one of 7.
            if (d[0] <= *ex && d[1] <= *ey && d[2] <= *ez) {
                *ex = d[0];
                *ey = d[1];
                *ez = d[2];
                *id = f;
                *radius = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                return &o->face[f];
            }
        }
        return nullptr;
    }
    if ((mode != 1 && mode != 2) || *id < 0 || *id >= o->nbface ||
        !validfacepoints(o, o->face[*id]))
        return nullptr;
    zo_tobj3dface &face = o->face[*id];
    facebox(o, face, lo, hi);
    // A face from 2 to 8 on x gives a centre of 5 in mode 1 and a half size of 3 in mode 2. Only
    // mode 2 writes the radius: half sizes 3, 4 and 0 give 5.
    if (mode == 1) {
        *ex = (lo[0] + hi[0]) * 0.5f;
        *ey = (lo[1] + hi[1]) * 0.5f;
        *ez = (lo[2] + hi[2]) * 0.5f;
    } else {
        *ex = (hi[0] - lo[0]) * 0.5f;
        *ey = (hi[1] - lo[1]) * 0.5f;
        *ez = (hi[2] - lo[2]) * 0.5f;
        *radius = std::sqrt(*ex * *ex + *ey * *ey + *ez * *ez);
    }
    return &face;
}

// The extents the classifier's fit measures: world coordinates of the face's points, those
// that are not a number left out, as its maximum of |v - c| leaves them out.
static void faceextents(const zo_tobj3d *o, std::vector<zo_toctreeitembox> &boxes)
{
    // The vector is reused from object to object, so every field is set again, for invalid faces
    // too.
    boxes.resize((size_t)o->nbface);
    const float pos[3] = {o->posx, o->posy, o->posz};
    for (int32_t f = 0; f < o->nbface; f++) {
        const zo_tobj3dface &face = o->face[f];
        zo_toctreeitembox &b = boxes[(size_t)f];
        b.valid = validfacepoints(o, face);
        // A low bound above the high one marks an axis as empty. The first usable coordinate then
        // replaces both bounds; an axis without one keeps the mark.
        for (int32_t a = 0; a < 3; a++) {
            b.lo[a] = 1.0f;
            b.hi[a] = 0.0f;
        }
        for (int32_t c = 0; b.valid && c < face.nbpoint; c++) {
            const int32_t p = o->facepoint[face.firstfacepoint + c].point;
            for (int32_t a = 0; a < 3; a++) {
                const float v = o->point[3 * p + a] + pos[a];
                if (std::isnan(v))
                    continue;
                const bool none = b.lo[a] > b.hi[a];
                b.lo[a] = none || v < b.lo[a] ? v : b.lo[a];
                b.hi[a] = none || v > b.hi[a] ? v : b.hi[a];
            }
        }
    }
}

// Whether the build over the object can report float imprecision (or, in debug mode, an
// item held twice): a tree that is freed at once has no other effect. The check compares
// each face with its node's box shrunk about the node's faces and widened by 0.5; while
// every world coordinate of the object's points is finite and within 2^16, the few float
// steps between them err by less than 0.07, so no face can fall outside.
static bool buildreports(const zo_tobj3d *o)
{
    if (zo_sys_getdebugmode())
        return true;
    const float pos[3] = {o->posx, o->posy, o->posz};
    for (int32_t p = 0; p < o->nbpoint; p++)
        for (int32_t a = 0; a < 3; a++) {
            const float v = o->point[3 * p + a] + pos[a];
            // The comparison is negated so that a NaN, which fails every comparison, counts as out
            // of range.
            if (!(std::fabs(v) <= 65536.0f))
                return true;
        }
    return false;
}

void zo_scn3d_insertoctree(zo_tscn3d *scene)
{
    scn3dtools_insertoctree(scene, SCN3DTOOLS_OCTREE_KEEP);
}

void scn3dtools_insertoctree(zo_tscn3d *scene, scn3dtools_octrees mode)
{
    if (!scene)
        return;
    // Sorting comes first because it reorders faces and objects, while a tree is built over faces
    // at their present places.
    zo_scn3d_sortobj3d(scene);
    static const char text[] = "Creating octree...";
    zo_vubtools_print(text);
    scn3dtools_progress progress(text);
    const float depth = scn3dtools_octreedepth();
    std::vector<zo_toctreeitembox> boxes;
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        progress.show(k * 256 / scene->nbobj3d);
        zo_tobj3d *o = &scene->obj3d[k];
        zo_obj3d_dropoctree(o);
        // Old trees are dropped in every mode, and SCN3DTOOLS_OCTREE_NONE does no more than that.
        // Objects with quaternion or morph keys are left without a tree, as the extents are taken
        // once from the points as they stand.
        if (o->nbquatern || o->nbmorph || mode == SCN3DTOOLS_OCTREE_NONE)
            continue;
        if (mode == SCN3DTOOLS_OCTREE_DISCARD && !buildreports(o))
            continue;
        faceextents(o, boxes);
        zo_toctree *tree =
            zo_octree_newboxed(zo_scn3d_insertoctreecallback, o, boxes.data(),
                               (int32_t)boxes.size(), o->posx + o->spherex, o->posy + o->spherey,
                               o->posz + o->spherez, o->sizex, o->sizey, o->sizez, depth);
        if (!tree)
            continue;
        if (mode == SCN3DTOOLS_OCTREE_DISCARD) {
            zo_octree_free(tree);
            continue;
        }
        // The tree's record is copied into the object, so just the outer block is freed.
        // zo_octree_free, used for discarded trees, would also release what the object's copy now
        // refers to.
        o->octree = *tree;
        zo_mem_deallocdebug(tree, tools_source, __LINE__);
        zo_obj3d_makepointer(o, scene);
    }
}

// ---------------------------------------------------------------------------
// Object order

static void swapindex(int32_t &v, int32_t a, int32_t b)
{
    // The else matters: with two separate tests, a value equal to a would become b and then turn
    // straight back into a.
    if (v == a)
        v = b;
    else if (v == b)
        v = a;
}

// A comparator with a side effect: answering 1 has already exchanged the two indices throughout
// the hierarchy, so the sort must swap the records exactly then. The order is by the first face's
// material, then by its render mode; equal objects stay put, as does any pair in which one has no
// faces.
int32_t zo_scn3d_sortobj3dcb(void *first, void *second, void *user)
{
    auto *a = (zo_tobj3d *)first;
    auto *b = (zo_tobj3d *)second;
    auto *scene = (zo_tscn3d *)user;
    if (!a || !b || !scene || a->nbface <= 0 || b->nbface <= 0)
        return 0;
    const zo_tobj3dface &fa = a->face[0];
    const zo_tobj3dface &fb = b->face[0];
    const bool after = fa.material[0] > fb.material[0] ||
                       (fa.material[0] == fb.material[0] && fa.rendermode[0] > fb.rendermode[0]);
    if (!after)
        return 0;
    // the records are about to trade places: the hierarchy follows them
    const int32_t ia = (int32_t)(a - scene->obj3d);
    // Subtraction gives an index only if both pointers lead into the scene's own array.
    const int32_t ib = (int32_t)(b - scene->obj3d);
    for (int32_t k = 0; k < scene->nbroot; k++)
        swapindex(scene->root[k], ia, ib);
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        zo_tobj3d &o = scene->obj3d[k];
        swapindex(o.parentindex, ia, ib);
        for (int32_t c = 0; c < o.nbchild; c++)
            swapindex(o.child[c], ia, ib);
    }
    return 1;
}

void zo_scn3d_sortobj3d(zo_tscn3d *scene)
{
    if (!scene)
        return;
    scn3d_releaseobjectpairs(scene);
    // Faces are sorted before objects because the comparator looks at each object's first face.
    // The spare record below is the sort's scratch space for exchanges.
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        zo_obj3d_sortface(&scene->obj3d[k]);
    zo_tobj3d spare;
    zo_array_bubblesort(scene->nbobj3d, scene->obj3d, (int32_t)sizeof(zo_tobj3d),
                        zo_scn3d_sortobj3dcb, &spare, scene);
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        zo_obj3d_makepointer(&scene->obj3d[k], scene);
}

// ---------------------------------------------------------------------------
// Size and welding

void zo_scn3d_scale(zo_tscn3d *scene, float factor)
{
    if (!scene)
        return;
    scene->camerax *= factor;
    scene->cameray *= factor;
    scene->cameraz *= factor;
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        zo_obj3d_scale(&scene->obj3d[k], factor);
    // Only the position of a camera key is scaled, by the same factor as the objects, so a
    // recorded path keeps its proportions to the scene.
    for (int32_t k = 0; k < scene->nbcamerakey; k++) {
        scene->camerakey[k].x *= factor;
        scene->camerakey[k].y *= factor;
        scene->camerakey[k].z *= factor;
    }
}

// Deletes the objects without faces or points, re-examining the index each frees.
void scn3dtools_deleteempty(zo_tscn3d *scene)
{
    for (int32_t k = 0; k < scene->nbobj3d;) {
        const zo_tobj3d &o = scene->obj3d[k];
        if (o.nbface <= 0 || o.nbpoint <= 0)
            zo_scn3d_deleteobj3d(scene, k);
        else
            k++;
    }
}

void zo_scn3d_weld(zo_tscn3d *scene)
{
    if (!scene)
        return;
    scn3dtools_progress progress("Welding...");
    // The count is fixed for both passes, which is why empty objects are deleted only at the end.
    // The turn record lives on the stack and is used only during the snap call; the lambda
    // captures nothing and gets it through the user pointer.
    const int32_t n = scene->nbobj3d;
    struct snapturn {
        scn3dtools_progress &progress;
        int32_t n;
    } turn = {progress, n};
    zo_obj3d_snapall(
        scene->obj3d, n,
        [](void *user, int32_t i) {
            auto *t = (snapturn *)user;
            // The snap pass reports 128 to 255 and the weld loop 0 to 127. With 4 objects, index 3
            // shows 224 here and 96 there.
            t->progress.show(128 + 128 * i / t->n);
        },
        &turn);
    for (int32_t i = 0; i < n; i++) {
        progress.show(128 * i / n);
        zo_obj3d_weld(&scene->obj3d[i]);
    }
    scn3dtools_deleteempty(scene);
}
