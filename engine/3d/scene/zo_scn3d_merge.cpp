// Scene tools that append objects: merging a scene into another, copying an object and
// splitting an object into pieces of nearby faces. Object records move when the array
// grows, so each of them lets every object wrapper go afterwards.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/scene/zo_scn3d_intern.h"
#include "engine/3d/scene/zo_scn3d_toolsintern.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vubtools.h"

// Objects are added at the end of the array: the raw bytes of a record go into the new cell and
// scn3d_copyobject then finishes it, so existing indices stay valid while addresses may not.
// scn3d_releaseobjectpairs comes before every such growth. A merge also shifts the copied root,
// parent and child indices by the destination's old object count and redirects face channels to
// materials matched by picture name. The split builds on the single-object copy: it duplicates the
// object, then deletes complementary faces from the two.
static const char merge_source[] = "zo_scn3d_merge";

// Index of the scene's first material whose picture carries the name (ASCII case
// ignored), -1 when none does.
static int32_t namedmaterial(const zo_tscn3d *scene, const char *name)
{
    // The search runs from the front, so with duplicate names the lowest index wins. Materials
    // without a picture are passed over.
    for (int32_t k = 0; k < scene->nbmaterial; k++) {
        zo_tbitmap *p = scene->material[k].bitmap;
        if (p && zo_str_cmpcase(zo_bitmap_getname(p), name) == 0)
            return k;
    }
    return -1;
}

// D's pictures that S also has (by name) become copies of S's.
static void takesourcepictures(zo_tscn3d *dest, zo_tscn3d *source)
{
    for (int32_t k = 0; k < dest->nbmaterial; k++) {
        zo_tmaterial3d &m = dest->material[k];
        if (!m.bitmap)
            continue;
        const int32_t s = namedmaterial(source, zo_bitmap_getname(m.bitmap));
        if (s < 0)
            continue;
        // The copy is made before the old picture is freed, so a failed copy leaves the material
        // as it was. The material keeps its position, which keeps the destination's own face
        // indices right.
        zo_tbitmap *copy = zo_bitmap_copy(source->material[s].bitmap);
        if (!copy)
            continue;
        zo_bitmap_free(m.bitmap);
        m.bitmap = copy;
    }
}

// Points the copied object's face channels at the destination's materials, adding the
// source's pictures the destination lacks.
static void remapmaterials(zo_tscn3d *dest, zo_tscn3d *source, int32_t index)
{
    for (int32_t f = 0; f < dest->obj3d[index].nbface; f++) {
        zo_tobj3dface &face = dest->obj3d[index].face[f];
        // The count is capped at four so that a larger stored value cannot run past the face's
        // channels.
        const int32_t nbchannel = face.nbchannel > 4 ? 4 : face.nbchannel;
        for (int32_t c = 0; c < nbchannel; c++) {
            // The copied face still holds a source index here. Each channel is rewritten at most
            // once, so a destination index is never looked up in the source by mistake.
            const int32_t m = face.material[c];
            if (m < 0 || m >= source->nbmaterial || !source->material[m].bitmap)
                continue;
            // This pointer survives the insertion below because only the destination's material
            // array grows, and zo_scn3d_mergescn3d never passes the same scene on both sides.
            zo_tmaterial3d *sm = &source->material[m];
            int32_t d = namedmaterial(dest, zo_bitmap_getname(sm->bitmap));
            if (d < 0)
                d = zo_scn3d_insertmaterial3d(dest, zo_bitmap_copy(sm->bitmap),
                                              zo_material3d_getcompression(sm));
            // the face record may have moved: materials do not, objects do not here
            dest->obj3d[index].face[f].material[c] = d;
        }
    }
}

// Inserting at position *count appends; 4 is the byte size of one index. When no cell comes back
// the value is dropped.
static void appendindex(int32_t *count, int32_t **list, int32_t value)
{
    auto *cell = (int32_t *)zo_array_insertcelldebug(count, (void **)list, 4, *count, merge_source,
                                                     __LINE__);
    if (cell)
        *cell = value;
}

static void mergefrom(zo_tscn3d *dest, zo_tscn3d *source)
{
    // Taken before anything is added, so source object k lands at base + k. With 5 objects in the
    // destination, source object 2 with parent 0 becomes object 7 with parent 5.
    const int32_t base = dest->nbobj3d;
    for (int32_t k = 0; k < source->nbroot; k++)
        appendindex(&dest->nbroot, &dest->root, source->root[k] + base);
    if (source->nbmaterial > 0)
        takesourcepictures(dest, source);
    for (int32_t k = 0; k < source->nbobj3d; k++) {
        scn3d_releaseobjectpairs(dest);
        auto *o = (zo_tobj3d *)zo_array_insertcelldebug(&dest->nbobj3d, (void **)&dest->obj3d,
                                                        (int32_t)sizeof(zo_tobj3d), dest->nbobj3d,
                                                        merge_source, __LINE__);
        if (!o)
            break;
        // Until scn3d_copyobject has run, the new record carries the source's own pointer values,
        // so nothing may be changed or freed through it in between.
        std::memcpy(o, &source->obj3d[k], sizeof(zo_tobj3d));
        scn3d_copyobject(o, dest);
        if (source->nbmaterial > 0)
            remapmaterials(dest, source, dest->nbobj3d - 1);
        zo_obj3d_makepointer(&dest->obj3d[dest->nbobj3d - 1], dest);
    }
    if (source->nbcamerakey > 0)
        zo_scn3d_insertcameraanimarray(dest, dest->nbcamerakey, source->nbcamerakey,
                                       source->camerakey);
    // Only the new records are shifted. A parent of -1 means none and has to stay -1.
    for (int32_t k = base; k < dest->nbobj3d; k++) {
        zo_tobj3d &o = dest->obj3d[k];
        if (o.parentindex != -1)
            o.parentindex += base;
        for (int32_t c = 0; c < o.nbchild; c++)
            o.child[c] += base;
    }
    scn3d_releaseobjectpairs(dest);
    zo_scn3d_updatenbmaxanim(dest);
}

void zo_scn3d_mergescn3d(zo_tscn3d *dest, zo_tscn3d *source)
{
    if (!dest || !source)
        return;
    if (dest != source) {
        mergefrom(dest, source);
        return;
    }
    // merging a scene into itself would read the arrays it grows: merge a copy instead
    zo_tscn3d *copy = zo_scn3d_copy(source);
    if (!copy)
        return;
    mergefrom(dest, copy);
    zo_scn3d_free(copy);
}

// Appends a copy of the object as a root; answers its index, -1 when nothing was added.
static int32_t appendcopy(zo_tscn3d *scene, int32_t index)
{
    scn3d_releaseobjectpairs(scene);
    auto *o = (zo_tobj3d *)zo_array_insertcelldebug(&scene->nbobj3d, (void **)&scene->obj3d,
                                                    (int32_t)sizeof(zo_tobj3d), scene->nbobj3d,
                                                    merge_source, __LINE__);
    if (!o)
        return -1;
    // The original is looked up by index again because the insertion may have moved it. Children
    // and parent are cleared before scn3d_copyobject runs, so the copy never works on the
    // original's child array.
    std::memcpy(o, &scene->obj3d[index], sizeof(zo_tobj3d));
    o->nbchild = 0;
    o->child = nullptr;
    o->parentindex = -1;
    scn3d_copyobject(o, scene);
    const int32_t copy = scene->nbobj3d - 1;
    zo_scn3d_unlinkobj3d(scene, copy);
    return copy;
}

void zo_scn3d_copyobj3d(zo_tscn3d *scene, int32_t index)
{
    if (!scene || index < 0 || index >= scene->nbobj3d)
        return;
    // Read before the array grows and used at the end: the copy starts as a root and joins the
    // original's parent only if there is one. The original's children are not copied along.
    const int32_t parent = scene->obj3d[index].parentindex;
    const int32_t copy = appendcopy(scene, index);
    if (copy < 0)
        return;
    scn3d_releaseobjectpairs(scene);
    // All objects are done, not just the copy, since the growth may have moved every record.
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        zo_obj3d_makepointer(&scene->obj3d[k], scene);
    if (parent >= 0)
        zo_scn3d_linkobj3d(scene, copy, parent);
}

// ---------------------------------------------------------------------------
// Explode

// Faces whose centres lie within the distance of the seed face's centre, ascending.
static void cluster(const std::vector<float> &centres, int32_t seed, float distance,
                    std::vector<int32_t> &out)
{
    out.clear();
    const float *s = &centres[3 * (size_t)seed];
    // Squared distances are compared, and the limit is inclusive. With a distance of 2, an offset
    // of (1, 1, 1) gives 3 <= 4 and is in, while (2, 1, 0) gives 5 and is out.
    const float d2 = distance * distance;
    const int32_t n = (int32_t)(centres.size() / 3);
    for (int32_t f = 0; f < n; f++) {
        const float *c = &centres[3 * (size_t)f];
        const float dx = c[0] - s[0], dy = c[1] - s[1], dz = c[2] - s[2];
        if (dx * dx + dy * dy + dz * dz <= d2)
            out.push_back(f);
    }
}

// The largest cluster over the seeds tried (seed 0 only below level 2); an earlier seed
// wins a tie.
static void bestcluster(zo_tobj3d *o, float distance, bool everyseed, std::vector<int32_t> &best)
{
    // Needs at least one face, because seed 0 is read in any case; the loop in
    // zo_scn3d_explodeobj3d sees to that.
    std::vector<float> centres(3 * (size_t)o->nbface);
    for (int32_t f = 0; f < o->nbface; f++)
        zo_obj3d_getfacecenter(o, f, &centres[3 * (size_t)f], &centres[3 * (size_t)f + 1],
                               &centres[3 * (size_t)f + 2]);
    cluster(centres, 0, distance, best);
    if (!everyseed)
        return;
    std::vector<int32_t> other;
    for (int32_t seed = 1; seed < o->nbface; seed++) {
        cluster(centres, seed, distance, other);
        if (other.size() > best.size())
            best.swap(other);
    }
}

void zo_scn3d_explodeobj3d(zo_tscn3d *scene, int32_t index, float distance)
{
    // The distance test is written as a negation so that a NaN is refused along with values up to
    // 1.
    if (!scene || index < 0 || index >= scene->nbobj3d || !(distance > 1.0f))
        return;
    zo_obj3d_dropoctree(&scene->obj3d[index]);
    static const char text[] = "Exploding object...";
    zo_vubtools_print(text);
    zo_vubtools_print(scene->obj3d[index].name);
    scn3dtools_progress progress(text);
    const bool everyseed = scn3dtools_optimizationlevel() == 2;
    const int32_t initial = scene->obj3d[index].nbface;
    std::vector<int32_t> best;
    for (int32_t piece = 0; scene->obj3d[index].nbface > 0; piece++) {
        // The loop condition keeps initial from being zero here. With 200 faces at the start and
        // 150 left, 50 * 256 / 200 shows 64.
        progress.show((initial - scene->obj3d[index].nbface) * 256 / initial);
        bestcluster(&scene->obj3d[index], distance, everyseed, best);
        // A cluster that covers all remaining faces is not split off: the original object stays as
        // the last piece.
        if ((int32_t)best.size() >= scene->obj3d[index].nbface)
            break;
        const int32_t before = scene->nbobj3d;
        zo_scn3d_copyobj3d(scene, index);
        // The copy function returns nothing, so success is read from the object count. The new
        // record then sits at the old count.
        if (scene->nbobj3d != before + 1)
            break;
        const int32_t copy = before;
        char name[128];
        snprintf(name, sizeof(name), "%.63s_exploded%d", scene->obj3d[index].name, piece);
        zo_obj3d_setname(&scene->obj3d[copy], name);
        std::vector<char> inside((size_t)scene->obj3d[index].nbface, 0);
        for (int32_t f : best)
            inside[(size_t)f] = 1;
        // Both objects start with the same faces, so one mask serves both, and each index is
        // deleted from exactly one of them. Going downwards keeps the lower indices valid. With 5
        // faces and a cluster of 1 and 3, the copy keeps those two and the original keeps 0, 2 and
        // 4.
        for (int32_t f = (int32_t)inside.size() - 1; f >= 0; f--) {
            if (inside[(size_t)f])
                zo_obj3d_deleteface(&scene->obj3d[index], f);
            else
                zo_obj3d_deleteface(&scene->obj3d[copy], f);
        }
        zo_obj3d_weld(&scene->obj3d[copy]);
        zo_obj3d_centerpivot(&scene->obj3d[copy]);
    }
    zo_obj3d_weld(&scene->obj3d[index]);
    zo_obj3d_centerpivot(&scene->obj3d[index]);
    zo_scn3d_check(scene);
}
