// Three passes of the importer's conversion with algorithms of their own: skinning
// (faces move to their dominant bone), morph frames (numbered objects collapse into
// one object with frames) and light baking into the face-point colours.
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/scene/zo_scn3d_toolsintern.h"
#include "engine/3d/world/zo_importer3d.h"
#include "engine/3d/world/zo_importer3d_intern.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"

/* ---------------------------------------------------------------- skinning */

static int32_t findobject(zo_timporter3d *b, const char *name)
{
    // The scan runs from index 0 and stops at the first name that zo_str_cmpcase finds equal, so
    // with duplicate names the lowest index takes the weights. An unmatched name gives -1, which
    // resolvebones takes as an unknown bone.
    const int32_t n = importer3d_count(b->object);
    for (int32_t i = 0; i < n; i++)
        if (zo_str_cmpcase(importer3d_object(b, i)->name, name) == 0)
            return i;
    return -1;
}

// Clears the geometry and leaves the object in the list with its keys and flags. The indices
// stored in boneindex therefore stay valid, and importer3d_skin can still read a bone's first key
// afterwards.
static void emptyobject(zo_timporter3dobject *o)
{
    importer3d_clearfaces(o);
    importer3d_clearvertices(o);
}

// Resolves the bone names of object oi's weights; the bones lose their geometry and
// unknown bones' weights go. A weight naming its own object makes that object a plain
// bone: its geometry and remaining weights go with it.
static void resolvebones(zo_timporter3d *b, int32_t oi)
{
    zo_timporter3dobject *o = importer3d_object(b, oi);
    // Neighbouring weights often name the same bone, so the last answer is kept to spare the
    // search. The cached name is compared exactly; one that differs merely in case falls through
    // to findobject, which gives the same index.
    int32_t cachedbone = -1;
    const char *cachedname = nullptr;
    for (int32_t v = 0; v < importer3d_count(o->vertex); v++) {
        auto *vertex = (zo_timporter3dvertex *)importer3d_cell(o->vertex, v);
        // The loop header has no increment: after a deletion the next weight has moved into cell w
        // and must be looked at there.
        for (int32_t w = 0; w < importer3d_count(vertex->weight);) {
            auto *weight = (zo_timporter3dweight *)importer3d_cell(vertex->weight, w);
            weight->boneindex = -1;
            int32_t bone;
            if (cachedname && zo_str_cmp(cachedname, weight->bone) == 0)
                bone = cachedbone;
            else
                bone = findobject(b, weight->bone);
            if (bone < 0) {
                zo_xarray_deletecelldebug(vertex->weight, w, importer3d_source, __LINE__);
                // cachedname points at the name held by a weight of this kind of array, and a
                // deletion may move or release it, so the cache is dropped with the cell.
                cachedname = nullptr;
                continue;
            }
            weight->boneindex = bone;
            if (bone == oi) {
                // Clearing the flag as well takes the object out of both later loops of
                // importer3d_skin, so its keys survive. Bones emptied by its earlier weights stay
                // empty.
                emptyobject(o);
                o->flags &= ~ZO_IMPORTER3D_SKINNED;
                return;
            }
            emptyobject(importer3d_object(b, bone));
            cachedbone = bone;
            cachedname = weight->bone;
            w++;
        }
    }
}

// One bone's share of a face, gathered over the three corners: the sum of its weights and how many
// weights name it. The fields are unsigned so that an overflowing sum wraps in a defined way.
struct bonetally {
    int32_t bone;
    uint32_t sum;
    uint32_t count;
};

// The score s x n x n of each bone named by the face's corners, in 32-bit arithmetic:
// computed wide and wrapped on purpose. Answers the first bone of the greatest score
// above 0, else -1.
static int32_t dominantbone(zo_timporter3dobject *o, const zo_timporter3dface *f)
{
    zo_timporter3dvertex *corners[3];
    int32_t total = 0;
    for (int32_t k = 0; k < 3; k++) {
        corners[k] = (zo_timporter3dvertex *)importer3d_cell(o->vertex, f->corner[k].vertex);
        // A corner whose vertex can't be found counts as having no weights. The total bounds the
        // number of distinct bones, so it also serves as the size of the tally table.
        total += corners[k] ? importer3d_count(corners[k]->weight) : 0;
    }
    if (total == 0)
        return -1;
    bonetally local[32];
    bonetally *tallies = local;
    // Up to 32 weights fit in the local table, for example three corners of four weights, which
    // make 12. From 33 on the table comes from the heap and is released before the return.
    if (total > 32)
        tallies = (bonetally *)zo_mem_allocdebug(total * (int32_t)sizeof(bonetally),
                                                 importer3d_source, __LINE__);
    int32_t nbtally = 0;
    for (zo_timporter3dvertex *v : corners) {
        const int32_t nw = v ? importer3d_count(v->weight) : 0;
        for (int32_t w = 0; w < nw; w++) {
            auto *weight = (zo_timporter3dweight *)importer3d_cell(v->weight, w);
            if (weight->boneindex < 0)
                continue;
            int32_t t = 0;
            while (t < nbtally && tallies[t].bone != weight->boneindex)
                t++;
            if (t == nbtally)
                tallies[nbtally++] = {weight->boneindex, 0, 0};
            tallies[t].sum += (uint32_t)weight->weight;
            tallies[t].count++;
        }
    }
    int32_t best = -1;
    int32_t bestscore = 0;
    for (int32_t t = 0; t < nbtally; t++) {
        const uint64_t wide = (uint64_t)tallies[t].sum * tallies[t].count * tallies[t].count;
        // The count squared favours a bone shared by several corners: one weight of 100 scores
        // 100, while two weights of 40 score 80 x 2 x 2 = 320 and win. A sum of 536870912 with a
        // count of 2 gives 2147483648, which turns negative here and can't be chosen.
        const auto score = (int32_t)(uint32_t)wide;
        // Tallies stand in the order the corners named them, so an equal score goes to the lower
        // object index. This makes the answer independent of the corner order.
        if (score > bestscore || (score == bestscore && score > 0 && tallies[t].bone < best)) {
            best = tallies[t].bone;
            bestscore = score;
        }
    }
    if (tallies != local)
        zo_mem_deallocdebug(tallies, importer3d_source, __LINE__);
    return best;
}

// Moves a copy of face f of O into bone B: three new vertices shifted by the pivots
// (and turned back by the bone's first key when there is a matrix).
static void moveface(zo_timporter3dobject *o, zo_timporter3dobject *bone,
                     const zo_timporter3dface *f, const zo_teng3dmatrix *matrix)
{
    // All three positions are worked out before anything is inserted. The caller has made sure
    // that the bone is not the source object, so growing the bone's arrays can't move the face or
    // vertices read here.
    float p[3][3];
    for (int32_t k = 0; k < 3; k++) {
        auto *v = (zo_timporter3dvertex *)importer3d_cell(o->vertex, f->corner[k].vertex);
        // Position plus pivot keeps its sum: x = 2 under a pivot of 10 becomes 5 under a bone
        // pivot of 7, and both make 12.
        p[k][0] = v->x + o->pivotx - bone->pivotx;
        p[k][1] = v->y + o->pivoty - bone->pivoty;
        p[k][2] = v->z + o->pivotz - bone->pivotz;
        if (matrix)
            zo_eng3d_transform3d(matrix, &p[k][0], &p[k][1], &p[k][2], p[k][0], p[k][1], p[k][2]);
    }
    // Taken before the insertions, this is the index of the first new vertex. Vertices are not
    // shared between moved faces, so ten faces add thirty vertices to the bone.
    const int32_t first = importer3d_count(bone->vertex);
    for (int32_t k = 0; k < 3; k++) {
        auto *v = (zo_timporter3dvertex *)zo_xarray_insertcellenddebug(bone->vertex,
                                                                       importer3d_source, __LINE__);
        if (!v)
            return;
        v->x = p[k][0];
        v->y = p[k][1];
        v->z = p[k][2];
    }
    auto *copy =
        (zo_timporter3dface *)zo_xarray_insertcellenddebug(bone->face, importer3d_source, __LINE__);
    if (!copy)
        return;
    *copy = *f;
    for (int32_t k = 0; k < 3; k++)
        copy->corner[k].vertex = first + k;
    // The structure copy left both faces pointing at the same strings. The copy gets its own,
    // because the source object's faces are cleared at the end of importer3d_skin.
    for (int32_t c = 0; c < ZO_IMPORTER3D_NBCHANNEL; c++) {
        copy->render[c] = importer3d_strdup(f->render[c]);
        copy->texture[c] = importer3d_strdup(f->texture[c]);
    }
}

// The order of the three loops matters. Names are resolved for all objects first, because
// resolvebones empties the bones and would wipe out faces already moved to them; the skinned
// objects are emptied last, once their faces have been copied.
void importer3d_skin(zo_timporter3d *b)
{
    importer3d_print("Processing skining...");
    scn3dtools_progress p("Processing skining...");
    p.show(0);
    const int32_t n = importer3d_count(b->object);
    for (int32_t i = 0; i < n; i++)
        resolvebones(b, i);
    zo_teng3dmatrix *matrix = zo_eng3d_newmatrix();
    zo_teng3dquatern *key = zo_eng3d_quaternnew();
    for (int32_t i = 0; i < n; i++) {
        p.show((int32_t)((int64_t)i * 256 / n));
        zo_timporter3dobject *o = importer3d_object(b, i);
        if (!(o->flags & ZO_IMPORTER3D_SKINNED))
            continue;
        const int32_t nf = importer3d_count(o->face);
        for (int32_t f = 0; f < nf; f++) {
            auto *face = (zo_timporter3dface *)importer3d_cell(o->face, f);
            const int32_t bi = dominantbone(o, face);
            // A face without a scoring bone is not copied anywhere, so it disappears when its
            // object is emptied below.
            if (bi < 0 || bi == i)
                continue;
            zo_timporter3dobject *bone = importer3d_object(b, bi);
            const zo_teng3dmatrix *m = nullptr;
            auto *first = (zo_teng3dquatern *)importer3d_cell(bone->key, 0);
            // The inverse of the bone's first key takes a point back into the bone's own space at
            // that key. Without the setting, or for a bone with no keys, m stays null and the
            // pivots alone are applied. The one matrix is refilled for each face that needs it.
            if (b->setting[ZO_IMPORTER3D_PIVOTCENTER] && first) {
                zo_eng3d_quaternsetpos(key, first->x, first->y, first->z);
                zo_eng3d_quaternsetang(key, first->qx, first->qy, first->qz, first->qw);
                zo_eng3d_quaterntomatrix(key, matrix);
                zo_eng3d_invertmatrix(matrix);
                m = matrix;
            }
            moveface(o, bone, face, m);
        }
    }
    zo_eng3d_quaternfree(key);
    zo_eng3d_freematrix(matrix);
    for (int32_t i = 0; i < n; i++) {
        zo_timporter3dobject *o = importer3d_object(b, i);
        if (!(o->flags & ZO_IMPORTER3D_SKINNED))
            continue;
        emptyobject(o);
        importer3d_clearkeys(o);
    }
    p.show(256);
}

/* ---------------------------------------------------------------- morph frames */

static bool ismorph(const char *name)
{
    // The prefixes are six characters long, which is the length compared, and end in an
    // underscore. importer3d_morph depends on that underscore when it cuts the name after the last
    // one.
    static const char *const prefixes[] = {"mrph0_", "mrph1_", "mrph2_"};
    for (const char *prefix : prefixes)
        if (strncasecmp(name, prefix, 6) == 0)
            return true;
    return false;
}

// Joins group, padding and number, so "mrph0_arm_", "0" and 7 look up "mrph0_arm_07". A negative k
// leaves the number out, as findbase needs.
static zo_tobj3d *named(zo_tscn3d *scene, const char *group, const char *pad, int32_t k)
{
    char name[512];
    zo_str_copy(name, group);
    zo_str_append(name, pad);
    if (k >= 0)
        zo_str_appenddec(name, k);
    return zo_scn3d_getnamedobj3d(scene, name);
}

static zo_tobj3d *findbase(zo_tscn3d *scene, const char *group)
{
    for (const char *zeros : {"0", "00", "000"}) {
        zo_tobj3d *base = named(scene, group, zeros, -1);
        if (base)
            return base;
    }
    return nullptr;
}

// The padding is fixed and not a width: frame 3 is tried as 3, 03 and 003, frame 12 as 12, 012 and
// 0012. The first name found wins.
static zo_tobj3d *findframe(zo_tscn3d *scene, const char *group, int32_t k)
{
    for (const char *pad : {"", "0", "00"}) {
        zo_tobj3d *frame = named(scene, group, pad, k);
        if (frame)
            return frame;
    }
    return nullptr;
}

// Whether the object is the base of a group built earlier in this pass.
static bool builtbase(zo_tscn3d *scene, zo_txarray *built, int32_t index)
{
    const char *name = scene->obj3d[index].name;
    for (int32_t i = 0; i < importer3d_count(built); i++) {
        const char *b = (const char *)importer3d_cell(built, i);
        // The name alone is not enough when objects share it: the entry must also be the one the
        // lookup returns, since that is the object the frames were attached to.
        if (zo_str_cmpcase(b, name) == 0 &&
            zo_scn3d_getnamedobj3d(scene, name) == &scene->obj3d[index])
            return true;
    }
    return false;
}

void importer3d_morph(zo_tscn3d *scene)
{
    // Names of finished bases are kept, not pointers or indices, because deleting frames shifts
    // the objects of the scene.
    zo_txarray *built = zo_xarray_newarraydebug(64, importer3d_source, __LINE__);
    for (int32_t i = 0; i < scene->nbobj3d; i++) {
        if (!ismorph(scene->obj3d[i].name))
            continue;
        // a base whose frames were attached earlier in this pass keeps them
        if (!builtbase(scene, built, i))
            zo_obj3d_freeanim(&scene->obj3d[i]);
        // The group is the name up to and including its last underscore, so "mrph1_face_002" gives
        // "mrph1_face_".
        char group[512];
        zo_str_copy(group, scene->obj3d[i].name);
        *(strrchr(group, '_') + 1) = 0;
        zo_tobj3d *base = findbase(scene, group);
        if (!base)
            continue;
        // The base is remembered by name and looked up again for each frame, since the deletion in
        // the loop can move it and leave the pointer stale.
        char basename[512];
        zo_str_copy(basename, base->name);
        importer3d_print("Building morph...");
        importer3d_show();
        bool attached = false;
        // Frames start at 1 and end at the first gap: with 1, 2 and 4 present, two are attached
        // and 4 stays an object. Appending at nbmorph keeps them in numeric order.
        for (int32_t k = 1;; k++) {
            base = zo_scn3d_getnamedobj3d(scene, basename);
            zo_tobj3d *frame = findframe(scene, group, k);
            if (!frame || !base || frame == base)
                break;
            importer3d_print(frame->name);
            importer3d_show();
            zo_obj3d_insertmorphanimobj3d(base, base->nbmorph, frame);
            attached = true;
            const int32_t d = zo_scn3d_getobj3dindex(scene, frame);
            zo_scn3d_deleteobj3d(scene, d);
            // With i = 5 and the frame at 3, the object visited is now at 4, so i becomes 4 and
            // the loop goes on at 5, formerly 6.
            if (d <= i)
                i--; // the objects from d on moved down; the visit goes on after them
        }
        // A frame can come before its base in the scene. When the loop later reaches that base,
        // this record stops zo_obj3d_freeanim from discarding the frames just attached.
        if (attached) {
            auto *cell = (char *)zo_xarray_insertcellenddebug(built, importer3d_source, __LINE__);
            if (cell)
                zo_str_copy(cell, basename);
        }
    }
    zo_xarray_freedebug(built, importer3d_source, __LINE__);
}

/* ---------------------------------------------------------------- light baking */

// A light object the baking adds: one larger than twice the welding size, with a face.
static bool bakedlight(const zo_tobj3d *o)
{
    return importer3d_islight(o->name) && o->radius > 2.0f * ptr_teng3d->weldingsize &&
           o->nbface > 0;
}

// Answers beforehand whether importer3d_bake would reach its ray tracing or radiosity calls, so
// its conditions must follow the ones there. Both need level 2, and ray tracing also needs at
// least one light that passes bakedlight.
bool importer3d_bakecastsrays(zo_timporter3d *b, zo_tscn3d *scene)
{
    const int32_t *s = b->setting;
    if (s[ZO_IMPORTER3D_OPTIMIZATIONLEVEL] != 2)
        return false;
    if (s[ZO_IMPORTER3D_LIGHTRADIOSITY])
        return true;
    if (!s[ZO_IMPORTER3D_LIGHTRAYTRACING])
        return false;
    for (int32_t i = 0; i < scene->nbobj3d; i++)
        if (bakedlight(&scene->obj3d[i]))
            return true;
    return false;
}

void importer3d_bake(zo_timporter3d *b, zo_tscn3d *scene)
{
    const int32_t *s = b->setting;
    const int32_t level = s[ZO_IMPORTER3D_OPTIMIZATIONLEVEL];
    importer3d_print("Rendering lights...");
    zo_scn3d_addambient(scene, s[ZO_IMPORTER3D_AMBIENTRED], s[ZO_IMPORTER3D_AMBIENTGREEN],
                        s[ZO_IMPORTER3D_AMBIENTBLUE]);
    // The counters go to zero and the camera to the origin before the transform, because the loop
    // below takes the light positions from the transformed fields posdst and spheredst.
    zo_scn3d_setcameracount(scene, 0);
    zo_scn3d_setquaterncount(scene, 0);
    zo_scn3d_setmorphcount(scene, 0);
    zo_scn3d_setcamera(scene, 0, 0, 0, 0, 0, 0);
    zo_scn3d_transform3d(scene);
    for (int32_t i = 0; i < scene->nbobj3d; i++) {
        zo_tobj3d *o = &scene->obj3d[i];
        if (!importer3d_islight(o->name))
            continue;
        char text[512];
        zo_str_copy(text, "Adding omni: ");
        zo_str_append(text, o->name);
        importer3d_print(text);
        if (!bakedlight(o))
            continue;
        // The light's colour comes from the first point of its first face, entries 1 to 3.
        // bakedlight has already made sure that a face exists.
        const int32_t red = o->face[0].color[0][1];
        const int32_t green = o->face[0].color[0][2];
        const int32_t blue = o->face[0].color[0][3];
        const float x = o->posdstx + o->spheredstx;
        const float y = o->posdsty + o->spheredsty;
        const float z = o->posdstz + o->spheredstz;
        // Level 0 adds the light's colour to the ambient and ignores its position. Level 1 uses
        // the plain omni even when ray tracing is set.
        if (level == 0)
            zo_scn3d_addambient(scene, red, green, blue);
        else if (s[ZO_IMPORTER3D_LIGHTRAYTRACING] && level == 2)
            zo_scn3d_addomniraytrace(scene, red, green, blue, x, y, z, o->radius);
        else
            zo_scn3d_addomni(scene, red, green, blue, x, y, z, o->radius);
    }
    if (s[ZO_IMPORTER3D_SMOOTHLIGHT] && level != 0)
        zo_scn3d_smoothlight(scene);
    // Radiosity comes after the direct lights and the smoothing. The fast setting is passed
    // inverted, and the attenuation is in 256ths, so 128 gives 0.5.
    if (s[ZO_IMPORTER3D_LIGHTRADIOSITY] && level == 2)
        zo_scn3d_addradiosity(scene, s[ZO_IMPORTER3D_RADIOSITYITERATION],
                              s[ZO_IMPORTER3D_FASTRADIOSITY] ? 0 : 1,
                              (float)s[ZO_IMPORTER3D_RADIOSITYRADIUS],
                              (float)s[ZO_IMPORTER3D_RADIOSITYATTENUATION] / 256.0f);
}
