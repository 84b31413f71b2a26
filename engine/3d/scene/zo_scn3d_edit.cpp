// Scene editing: the material list (add, delete, replace, purge, look up), adding and
// deleting objects, faces built from the immediate renderer's vertices, the scene's
// bounds and the box and sphere primitives.
#include <cmath>
#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/scene/zo_scn3d_intern.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/picture/zo_bitmap.h"

// Edits a scene whose materials and objects are cells in growable arrays that refer to each other
// by index, so a removal goes with renumbering whatever named the removed cell or one above it.
// Pair data is released before the material or object array changes size. New faces are read back
// from the immediate renderer's vertex buffer, reached through ptr_teng3d, so that buffer has to
// be filled before a face is inserted. The box and the sphere use that same path, building one
// face at a time, and finish with mapping and a scene check. Bounds are worked out afresh from the
// points on each call.
static const char edit_source[] = "zo_scn3d";

enum {
    PRIMITIVE_EFFECT = 3,
    PRIMITIVE_SMOOTHING = 1,
    MINSUBDIVISION = 3,
    ANGLEMASK = 8191,
};

// ---------------------------------------------------------------------------
// Materials

static bool validmaterial(const zo_tscn3d *scene, int32_t index)
{
    // The lower bound matters because indexes are signed and come straight from callers; a null
    // scene makes each index invalid.
    return scene && index >= 0 && index < scene->nbmaterial;
}

// Gives a material a picture the scene owns from now on; an old one goes.
static void storepicture(zo_tmaterial3d *m, zo_tbitmap *picture)
{
    // Storing the picture the material already holds must not free it, since the same pointer is
    // handed on two lines below.
    if (m->bitmap != picture)
        zo_bitmap_free(m->bitmap);
    // Cleared so that zo_material3d_setbitmap does not find the pointer just freed.
    m->bitmap = nullptr;
    zo_material3d_setbitmap(m, picture);
}

// Takes over the picture on each path: it ends up in a material or is freed. A material whose
// bitmap has the same name is reused and keeps its index, so faces naming it show the new picture
// without being touched; otherwise a cell is added at the end. The result 0 stands for failure as
// well as for the first material.
int32_t zo_scn3d_insertmaterial3d(zo_tscn3d *scene, zo_tbitmap *picture, int32_t compression)
{
    if (!scene) {
        zo_bitmap_free(picture);
        return 0;
    }
    if (!picture)
        return 0;
    scn3d_releasematerialpairs(scene);
    // The name is read from the incoming picture, so it has to be used before storepicture passes
    // that picture on.
    const char *name = zo_bitmap_getname(picture);
    for (int32_t k = 0; k < scene->nbmaterial; k++) {
        zo_tmaterial3d *m = &scene->material[k];
        if (m->bitmap && zo_str_cmpcase(zo_bitmap_getname(m->bitmap), name) == 0) {
            zo_material3d_setcompression(m, compression);
            storepicture(m, picture);
            return k;
        }
    }
    auto *m = (zo_tmaterial3d *)zo_array_insertcelldebug(
        &scene->nbmaterial, (void **)&scene->material, (int32_t)sizeof(zo_tmaterial3d),
        scene->nbmaterial, edit_source, __LINE__);
    if (!m) {
        zo_bitmap_free(picture);
        return 0;
    }
    zo_material3d_setcompression(m, compression);
    storepicture(m, picture);
    // The insertion has already raised the count, so the new cell is the last one.
    return scene->nbmaterial - 1;
}

// Faces that named material d name d - 1 (0 for d = 0); those above move down by one.
static void reindexfaces(zo_tscn3d *scene, int32_t d)
{
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        zo_tobj3d *o = &scene->obj3d[k];
        for (int32_t i = 0; i < o->nbface; i++)
            for (int32_t &m : o->face[i].material)
                if (m >= d) {
                    // With d = 2, the four entries 0, 2, 3, 5 become 0, 1, 2, 4. The clamp below
                    // acts only when d is 0 and the entry was 0, which would otherwise become -1.
                    m--;
                    if (m < 0)
                        m = 0;
                }
    }
}

static void removematerial(zo_tscn3d *scene, int32_t index)
{
    // The bitmap is freed first, because deleting the cell moves the later materials down and the
    // pointer would be lost.
    zo_bitmap_free(scene->material[index].bitmap);
    scene->material[index].bitmap = nullptr;
    zo_array_deletecelldebug(&scene->nbmaterial, (void **)&scene->material,
                             (int32_t)sizeof(zo_tmaterial3d), index, edit_source, __LINE__);
    reindexfaces(scene, index);
}

void zo_scn3d_deletematerial3d(zo_tscn3d *scene, int32_t index)
{
    if (!validmaterial(scene, index))
        return;
    scn3d_releasematerialpairs(scene);
    removematerial(scene, index);
}

// Keeps the index and the array size, so no face needs renumbering. The picture is taken over here
// too: an invalid index frees it, while a null picture leaves the material as it is.
void zo_scn3d_replacematerial3d(zo_tscn3d *scene, zo_tbitmap *picture, int32_t index)
{
    if (!picture)
        return;
    if (!validmaterial(scene, index)) {
        zo_bitmap_free(picture);
        return;
    }
    storepicture(&scene->material[index], picture);
}

// Looks at all four material entries of a face, whatever its nbchannel. Simple faces fill the
// three spare entries with 0, so material 0 counts as used while such a face exists.
static bool materialused(const zo_tscn3d *scene, int32_t j)
{
    if (scene->material[j].animtype == ZO_MATERIAL3D_ANIMTEXTURE)
        return true; // frames of a cycle are reached through the links, not the faces
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        const zo_tobj3d *o = &scene->obj3d[k];
        for (int32_t i = 0; i < o->nbface; i++)
            for (int32_t m : o->face[i].material)
                if (m == j)
                    return true;
    }
    return false;
}

void zo_scn3d_purgematerial3d(zo_tscn3d *scene)
{
    if (!scene || scene->nbmaterial <= 0)
        return;
    scn3d_releasematerialpairs(scene);
    // After a removal j stays put, because the next material has moved into its place. With
    // materials 0 to 3 and only 0 and 3 named, slot 1 is removed twice; the faces' 3 becomes 2 and
    // then 1, which is where that material ends up. No face names a removed material, so none is
    // redirected to a neighbour.
    for (int32_t j = 0; j < scene->nbmaterial;)
        if (materialused(scene, j))
            j++;
        else
            removematerial(scene, j);
}

int32_t zo_scn3d_getnbmaterial3d(zo_tscn3d *scene)
{
    return scene ? scene->nbmaterial : 0;
}

zo_tmaterial3d *zo_scn3d_getindexedmaterial3d(zo_tscn3d *scene, int32_t index)
{
    return validmaterial(scene, index) ? &scene->material[index] : nullptr;
}

zo_tmaterial3d *zo_scn3d_getnamedmaterial3d(zo_tscn3d *scene, const char *name)
{
    if (!scene || !name)
        return nullptr;
    for (int32_t k = 0; k < scene->nbmaterial; k++) {
        zo_tmaterial3d *m = &scene->material[k];
        if (m->bitmap && zo_str_cmpcase(zo_bitmap_getname(m->bitmap), name) == 0)
            return m;
    }
    return nullptr;
}

// Turns a pointer into the material array back into its index. A pointer outside the array, or one
// that is not at the start of a cell, gives 0, the same answer as the first material.
int32_t zo_scn3d_getmaterial3dindex(zo_tscn3d *scene, zo_tmaterial3d *material)
{
    if (!scene || !material || !scene->material)
        return 0;
    // Worked out on integers, since ordering pointers that may belong to different arrays has no
    // defined result in C++.
    uintptr_t first = (uintptr_t)scene->material, at = (uintptr_t)material;
    const uintptr_t size = sizeof(zo_tmaterial3d);
    if (at < first || at >= first + (uintptr_t)scene->nbmaterial * size || (at - first) % size)
        return 0;
    return (int32_t)((at - first) / size);
}

// ---------------------------------------------------------------------------
// Objects

int32_t zo_scn3d_insertobj3d(zo_tscn3d *scene, const char *name, float x, float y, float z)
{
    if (!scene)
        return -1;
    scn3d_releaseobjectpairs(scene);
    auto *o = (zo_tobj3d *)zo_array_insertcelldebug(&scene->nbobj3d, (void **)&scene->obj3d,
                                                    (int32_t)sizeof(zo_tobj3d), scene->nbobj3d,
                                                    edit_source, __LINE__);
    if (!o)
        return -1;
    zo_obj3d_setname(o, name ? name : "");
    o->posx = x;
    o->posy = y;
    o->posz = z;
    zo_obj3d_makepointer(o, scene);
    // Index 0 is a real object, so having no parent is written as -1; it is set before the unlink
    // call so that the call sees no parent.
    o->parentindex = -1;
    const int32_t index = scene->nbobj3d - 1;
    zo_scn3d_unlinkobj3d(scene, index);
    return index;
}

// Removes r from a list of object indexes and lowers those above it, matching the array once
// object r is gone. With r = 2 the list 1, 2, 4 becomes 1, 3. After a deletion k is not advanced,
// because the next entry has slid into that position.
static void dropindex(int32_t *count, int32_t **list, int32_t r)
{
    for (int32_t k = 0; k < *count;) {
        if ((*list)[k] == r) {
            zo_array_deletecelldebug(count, (void **)list, 4, k, edit_source, __LINE__);
            continue;
        }
        if ((*list)[k] > r)
            (*list)[k]--;
        k++;
    }
}

void zo_scn3d_deleteobj3d(zo_tscn3d *scene, int32_t r)
{
    if (!scene || r < 0 || r >= scene->nbobj3d)
        return;
    zo_tobj3d *o = &scene->obj3d[r];
    zo_obj3d_dropoctree(o);
    // the children go to the object's own parent, last first; a link that cannot be
    // made (it would close a cycle) leaves the child a root
    while (o->nbchild > 0) {
        // The count is remembered to see whether a call took the child out of this list. If
        // neither linking nor unlinking did, the last entry is cut off directly, so the loop
        // cannot hang on a child that stays.
        const int32_t before = o->nbchild, child = o->child[before - 1];
        zo_scn3d_linkobj3d(scene, child, o->parentindex);
        if (o->nbchild == before)
            zo_scn3d_unlinkobj3d(scene, child);
        if (o->nbchild == before)
            zo_array_deletecellenddebug(&o->nbchild, (void **)&o->child, 4, edit_source, __LINE__);
    }
    zo_scn3d_unlinkobj3d(scene, r);
    // Done after the unlink, so that a root entry for r is removed whether it was there before or
    // not; the other roots are renumbered in the same pass.
    dropindex(&scene->nbroot, &scene->root, r);
    scn3d_releaseobjectpairs(scene);
    // The cell is still in place, so k and r are old indexes here while the stored values become
    // the new ones. With r = 2 a parent of 5 becomes 4, and a parent of 2, left by a child that
    // was cut off above, becomes -1.
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        zo_tobj3d *x = &scene->obj3d[k];
        if (x->parentindex > r)
            x->parentindex--;
        else if (x->parentindex == r)
            x->parentindex = -1;
        if (k != r)
            dropindex(&x->nbchild, &x->child, r);
    }
    // Has to come before the cell is deleted, because afterwards o would point at the object that
    // moved into the slot.
    scn3d_freeobject(o);
    zo_array_deletecelldebug(&scene->nbobj3d, (void **)&scene->obj3d, (int32_t)sizeof(zo_tobj3d), r,
                             edit_source, __LINE__);
}

// A vertex colour as the byte its integer part ends in; values no int holds give 0.
static uint8_t colourbyte(float v)
{
    // Converting a float outside the int range is undefined, so the test comes first; it is
    // written negated so that NaN, which fails both comparisons, also gives 0. Inside the range
    // the value wraps rather than saturates: 300 gives 44 and -1 gives 255.
    if (!(v > -2147483648.0f && v < 2147483648.0f))
        return 0;
    return (uint8_t)(int32_t)v;
}

// Copies the renderer's current vertices into the object as one face with points and corners of
// its own. Each of the six arrays must hold four entries, whatever nbchannel is. Returns 1 for a
// finished face, -1 when no point was added, and 0 when the arrays grew but the face could not be
// filled in.
int32_t scn3d_appendrenderedface(zo_tscn3d *scene, int32_t index, int32_t nbchannel,
                                 int32_t effectchannel, int32_t smoothgroup,
                                 const int32_t *materials, const int32_t *alphas,
                                 const int32_t *reds, const int32_t *greens, const int32_t *blues,
                                 const int32_t *rendermodes, int32_t doublesided)
{
    const zo_teng3d *e = ptr_teng3d;
    // The count is capped so that the copy loop reads no more than ZO_ENG3D_NBRENDERVERTEX entries
    // of renderpoint.
    const int32_t v =
        e->nbrendervertex < ZO_ENG3D_NBRENDERVERTEX ? e->nbrendervertex : ZO_ENG3D_NBRENDERVERTEX;
    if (!scene || index < 0 || index >= scene->nbobj3d || v < 3 || !materials || !alphas || !reds ||
        !greens || !blues || !rendermodes)
        return -1;
    zo_tobj3d *o = &scene->obj3d[index];
    zo_obj3d_dropoctree(o);
    // Taken before the insertions raise the counts; the new corners and the face refer to their
    // data by these starting positions.
    const int32_t firstpoint = o->nbpoint, firstcorner = o->nbfacepoint;
    auto *points = (float *)zo_array_insertblockdebug(&o->nbpoint, (void **)&o->point,
                                                      3 * (int32_t)sizeof(float), firstpoint, v,
                                                      edit_source, __LINE__);
    if (!points)
        return -1;
    auto *f = (zo_tobj3dface *)zo_array_insertcelldebug(&o->nbface, (void **)&o->face,
                                                        (int32_t)sizeof(zo_tobj3dface), o->nbface,
                                                        edit_source, __LINE__);
    auto *corners = (zo_tobj3dfacepoint *)zo_array_insertblockdebug(
        &o->nbfacepoint, (void **)&o->facepoint, (int32_t)sizeof(zo_tobj3dfacepoint), firstcorner,
        v, edit_source, __LINE__);
    if (!f || !corners)
        return 0;
    f->flags = doublesided ? (uint32_t)ZO_OBJ3DFACE_DOUBLESIDED : 0u;
    for (int32_t c = 0; c < 4; c++) {
        f->material[c] = materials[c];
        f->rendermode[c] = (uint8_t)rendermodes[c];
        f->color[c][0] = (uint8_t)alphas[c];
        f->color[c][1] = (uint8_t)reds[c];
        f->color[c][2] = (uint8_t)greens[c];
        f->color[c][3] = (uint8_t)blues[c];
    }
    f->nbchannel = (uint8_t)(nbchannel < 1 ? 1 : nbchannel > 4 ? 4 : nbchannel);
    f->effectchannel = (uint8_t)effectchannel;
    f->smoothgroup = (uint16_t)smoothgroup;
    f->nbpoint = (uint16_t)v;
    f->firstfacepoint = firstcorner;
    for (int32_t k = 0; k < v; k++) {
        const zo_teng3dpoint &p = e->renderpoint[k];
        points[k * 3] = p.x;
        points[k * 3 + 1] = p.y;
        points[k * 3 + 2] = p.z;
        zo_tobj3dfacepoint &c = corners[k];
        // Points are not shared with earlier faces: corner k uses the k-th point of the new block.
        // With 8 points already there, a triangle gets points 8, 9 and 10.
        c.point = firstpoint + k;
        for (int32_t ch = 0; ch < 4; ch++) {
            c.u[ch] = p.u[ch];
            c.v[ch] = p.v[ch];
        }
        c.bakedcolor[1] = c.color[1] = colourbyte(p.red);
        c.bakedcolor[2] = c.color[2] = colourbyte(p.green);
        c.bakedcolor[3] = c.color[3] = colourbyte(p.blue);
    }
    return 1;
}

void zo_scn3d_insertobj3dface(zo_tscn3d *scene, int32_t index, int32_t nbchannel,
                              int32_t effectchannel, int32_t smoothgroup, const int32_t *materials,
                              const int32_t *alphas, const int32_t *reds, const int32_t *greens,
                              const int32_t *blues, const int32_t *rendermodes, int32_t doublesided)
{
    // A result of 0 also needs the pointers rebuilt, as the object's arrays have grown by then.
    // Any result from 0 up means that index was checked, so it can be used here.
    if (scn3d_appendrenderedface(scene, index, nbchannel, effectchannel, smoothgroup, materials,
                                 alphas, reds, greens, blues, rendermodes, doublesided) >= 0)
        zo_obj3d_makepointer(&scene->obj3d[index], scene);
}

void zo_scn3d_insertobj3dsimpleface(zo_tscn3d *scene, int32_t index, int32_t effectchannel,
                                    int32_t smoothgroup, int32_t material, int32_t alpha,
                                    int32_t red, int32_t green, int32_t blue, int32_t rendermode,
                                    int32_t doublesided)
{
    const int32_t m[4] = {material, 0, 0, 0}, a[4] = {alpha, 0, 0, 0}, r[4] = {red, 0, 0, 0},
                  g[4] = {green, 0, 0, 0}, b[4] = {blue, 0, 0, 0}, mode[4] = {rendermode, 0, 0, 0};
    zo_scn3d_insertobj3dface(scene, index, 1, effectchannel, smoothgroup, m, a, r, g, b, mode,
                             doublesided);
}

// ---------------------------------------------------------------------------
// Bounds

void zo_scn3d_calculatebox(zo_tscn3d *scene, float *minx, float *maxx, float *miny, float *maxy,
                           float *minz, float *maxz)
{
    *minx = *maxx = *miny = *maxy = *minz = *maxz = 0.0f;
    if (!scene)
        return;
    // Collects the outputs by axis so that one loop serves x, y and z. The outputs were zeroed
    // before the scene test, so a null scene, or one with no visible points, gives a box of zeros.
    float *lo[3] = {minx, miny, minz}, *hi[3] = {maxx, maxy, maxz};
    bool any = false;
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        const zo_tobj3d *o = &scene->obj3d[k];
        if (o->flags & ZO_OBJ3D_HIDDEN)
            continue;
        const float pos[3] = {o->posx, o->posy, o->posz};
        for (int32_t i = 0; i < o->nbpoint; i++)
            for (int32_t a = 0; a < 3; a++) {
                // Only the object's position is added: a point at x = -2 in an object at posx = 10
                // counts as 8.
                float v = o->point[i * 3 + a] + pos[a];
                if (!any || v < *lo[a])
                    *lo[a] = v;
                if (!any || v > *hi[a])
                    *hi[a] = v;
                // Set after the third axis, so that the first point seeds all three. Were it set
                // after x, a first point with y = 6 would be compared with the initial 0 and the
                // minimum would stay 0.
                if (a == 2)
                    any = true;
            }
    }
}

// Takes the centre of the box and half its diagonal, so the sphere encloses the whole box but need
// not be the tightest one round the points. A box of 2 by 4 by 4 has a diagonal of 6 and gives a
// radius of 3.
void zo_scn3d_calculatesphere(zo_tscn3d *scene, float *x, float *y, float *z, float *radius)
{
    float lo[3], hi[3];
    zo_scn3d_calculatebox(scene, &lo[0], &hi[0], &lo[1], &hi[1], &lo[2], &hi[2]);
    *x = (lo[0] + hi[0]) * 0.5f;
    *y = (lo[1] + hi[1]) * 0.5f;
    *z = (lo[2] + hi[2]) * 0.5f;
    const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    *radius = zo_eng3d_sqrt(dx * dx + dy * dy + dz * dz) * 0.5f;
}

// ---------------------------------------------------------------------------
// Primitives

struct Corner {
    // The position is relative to the object, whose own position is stored apart from its points.
    float x, y, z, u, v;
};

// One primitive of the immediate renderer turned into a face of the object.
static void addface(zo_tscn3d *scene, int32_t index, const Corner *corners, int32_t n,
                    int32_t material, int32_t rendermode, int32_t alpha, int32_t red, int32_t green,
                    int32_t blue)
{
    zo_render_begin(ZO_RENDER_BEGINONESIDED);
    for (int32_t k = 0; k < n; k++) {
        zo_render_vertex(corners[k].x, corners[k].y, corners[k].z, 255.0f, 255.0f, 255.0f);
        zo_render_mapchannel(corners[k].u, corners[k].v);
    }
    // Ends the primitive here because its vertices are only wanted as data; the insertion below
    // reads them from the renderer's buffer, so nothing may begin another primitive in between.
    zo_render_abort();
    zo_scn3d_insertobj3dsimpleface(scene, index, PRIMITIVE_EFFECT, PRIMITIVE_SMOOTHING, material,
                                   alpha, red, green, blue, rendermode, 0);
}

// The primitive's object and shader slot 0; -1 for a null scene.
static int32_t startprimitive(zo_tscn3d *scene, const char *name, float x, float y, float z,
                              int32_t material, int32_t rendermode, int32_t alpha, int32_t red,
                              int32_t green, int32_t blue)
{
    int32_t index = zo_scn3d_insertobj3d(scene, name, x, y, z);
    if (index >= 0)
        zo_render_shader(0, material, alpha, red, green, blue, rendermode);
    return index;
}

void zo_scn3d_createbox(zo_tscn3d *scene, const char *name, float x, float y, float z, float hx,
                        float hy, float hz, int32_t material, int32_t rendermode, int32_t alpha,
                        int32_t red, int32_t green, int32_t blue)
{
    const int32_t index =
        startprimitive(scene, name, x, y, z, material, rendermode, alpha, red, green, blue);
    if (index < 0)
        return;
    static const float map[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}};
    for (const auto &face : zo_render_boxcorner) {
        Corner c[4];
        for (int32_t k = 0; k < 4; k++)
            c[k] = {face[k][0] * hx, face[k][1] * hy, face[k][2] * hz, map[k][0], map[k][1]};
        addface(scene, index, c, 4, material, rendermode, alpha, red, green, blue);
    }
    // Each face brought four points of its own, so welding waits until the last face has been
    // added.
    zo_obj3d_weld(&scene->obj3d[index]);
    zo_obj3d_facemap(&scene->obj3d[index], -1);
    zo_scn3d_check(scene);
}

// Point i, j of the sphere of n rows: polar angle 4096 i / n, azimuth 8192 j / n.
static Corner spherepoint(float radius, int32_t n, int32_t i, int32_t j)
{
    // A full turn is 8192 steps, so the mask wraps columns that lie one step outside the range.
    // With n = 4, column -1 gives -2048, which masks to 6144, the angle of column 3; column 4
    // gives 8192, which masks to 0.
    const int32_t t = (int32_t)(4096.0f * (float)i / (float)n) & ANGLEMASK;
    const int32_t a = (int32_t)(8192.0f * (float)j / (float)n) & ANGLEMASK;
    const float st = zo_eng3d_fsin[t], ct = zo_eng3d_fcos[t];
    const float sa = zo_eng3d_fsin[a], ca = zo_eng3d_fcos[a];
    // The poles lie on the y axis: row 0 is at +radius and row n at -radius.
    return {radius * ca * st, radius * ct, radius * sa * st, 256.0f * ca * st, 256.0f * sa * st};
}

void zo_scn3d_createsphere(zo_tscn3d *scene, const char *name, float x, float y, float z,
                           float radius, int32_t subdivision, int32_t material, int32_t rendermode,
                           int32_t alpha, int32_t red, int32_t green, int32_t blue)
{
    const int32_t index =
        startprimitive(scene, name, x, y, z, material, rendermode, alpha, red, green, blue);
    if (index < 0)
        return;
    // With fewer than three columns the ring would not enclose any volume.
    const int32_t n = subdivision < MINSUBDIVISION ? MINSUBDIVISION : subdivision;
    // Each pass joins row i to row i - 1. In row 1 the upper two corners both fall on the pole, so
    // the fourth is left out and the face is a triangle. The bottom cap is built by the next loop;
    // n = 4 gives 12 faces here and 4 there.
    for (int32_t i = 1; i < n; i++)
        for (int32_t j = 0; j < n; j++) {
            Corner c[4] = {spherepoint(radius, n, i, j), spherepoint(radius, n, i, j - 1),
                           spherepoint(radius, n, i - 1, j - 1), spherepoint(radius, n, i - 1, j)};
            addface(scene, index, c, i > 1 ? 4 : 3, material, rendermode, alpha, red, green, blue);
        }
    for (int32_t j = 0; j < n; j++) {
        // Steps to j + 1 and then down, where the faces above step to j - 1 and then up; that is
        // half a turn of the same winding, which matters because the faces are one-sided.
        Corner c[3] = {spherepoint(radius, n, n - 1, j), spherepoint(radius, n, n - 1, j + 1),
                       spherepoint(radius, n, n, j + 1)};
        addface(scene, index, c, 3, material, rendermode, alpha, red, green, blue);
    }
    zo_obj3d_spheremap(&scene->obj3d[index], -1);
    zo_scn3d_check(scene);
}
