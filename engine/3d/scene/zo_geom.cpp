// Render geometry: freeing, binding a loaded geometry to its scene, and the accessors
// a back end walks meshes, face lists and vertices with.
#include "engine/3d/scene/zo_geom.h"

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"

// Owns the teardown of a geometry's nested containers (meshes, their face lists, and each list's
// triangle, fan and strip vertices), binds them to a scene, and reads them for a back end. A
// loaded geometry holds only indices, so zo_geom_updatescn3d has to turn these into object and
// material pointers before the getters that reach into the source object return anything but null.
// Indexed reads go through one bounds-checked helper, which is why a null or short container reads
// as empty. The plain field getters are generated from macro tables. Vertices hold their own
// copies of position, colour and mapping, while the pointer getters lead to the object's current
// data.
static const char geom_source[] = "zo_geom";

// The cast is unchecked: T must be the type the container was created for, or the index steps by
// the wrong size. A null container, a negative index or one at nbcell or beyond gives null.
template <typename T> static T *cell(zo_txarray *x, int32_t index)
{
    return x && index >= 0 && index < x->nbcell ? &((T *)x->cells)[index] : nullptr;
}

static int32_t count(zo_txarray *x)
{
    return x ? x->nbcell : 0;
}

// Takes the address of the owner's pointer so that it can be cleared: a second call on the same
// field then does nothing, and later counts on it read 0.
static void freecontainer(zo_txarray **x)
{
    if (*x)
        zo_xarray_freedebug(*x, geom_source, __LINE__);
    *x = nullptr;
}

// Drops the vertices but keeps the face lists with their material, ids and back-end pointers, so a
// back end that has made its own copy can go on drawing from them. Calling it twice is harmless.
void zo_geom_meshfreevertex(zo_tgeommesh *mesh)
{
    for (int32_t k = 0; mesh && k < count(mesh->facelist); k++) {
        zo_tgeomfacelist *f = cell<zo_tgeomfacelist>(mesh->facelist, k);
        freecontainer(&f->triangle);
        freecontainer(&f->fan);
        freecontainer(&f->strip);
    }
}

void zo_geom_freevertex(zo_tgeom *geom)
{
    for (int32_t i = 0; geom && i < count(geom->mesh); i++)
        zo_geom_meshfreevertex(cell<zo_tgeommesh>(geom->mesh, i));
}

void zo_geom_free(zo_tgeom *geom)
{
    if (!geom)
        return;
    // Works from the inside out, since the vertex containers are reachable only through the face
    // list cells, and those only through the mesh cells. The scene, its objects and the back end's
    // pointers are left alone.
    for (int32_t i = 0; i < count(geom->mesh); i++) {
        zo_tgeommesh *m = cell<zo_tgeommesh>(geom->mesh, i);
        zo_geom_meshfreevertex(m);
        freecontainer(&m->facelist);
    }
    freecontainer(&geom->mesh);
    zo_mem_deallocdebug(geom, geom_source, __LINE__);
}

// Every vertex names a face of the object, a corner of that face and a point.
static bool verticesresolve(const zo_tobj3d *o, zo_txarray *list)
{
    // A null list passes, as a face list need not have all three kinds.
    for (int32_t k = 0; k < count(list); k++) {
        const zo_tgeomvertex *v = cell<zo_tgeomvertex>(list, k);
        if (v->face < 0 || v->face >= o->nbface || v->point < 0 || v->point >= o->nbpoint)
            return false;
        const zo_tobj3dface &f = o->face[v->face];
        // The corner has to lie within its face and also within the object's face point array:
        // with firstfacepoint 8, facepoint 3 and nbfacepoint 11, 8 + 3 = 11 is refused. The sum is
        // taken in 64 bits so that large indices from a file cannot wrap past the test.
        if (v->facepoint < 0 || v->facepoint >= f.nbpoint || f.firstfacepoint < 0 ||
            (int64_t)f.firstfacepoint + v->facepoint >= o->nbfacepoint)
            return false;
    }
    return true;
}

// The scene pointer is set before anything is resolved and stays set on failure, so callers must
// go by the result. A geometry without meshes binds with 1.
int32_t zo_geom_updatescn3d(zo_tgeom *geom, zo_tscn3d *scene)
{
    if (!geom || !scene)
        return 0;
    geom->scene = scene;
    for (int32_t i = 0; i < count(geom->mesh); i++) {
        zo_tgeommesh *m = cell<zo_tgeommesh>(geom->mesh, i);
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, m->objectindex);
        if (!o)
            return 0;
        // Set before the face lists are checked, so a mesh whose lists fail keeps its object too.
        m->object = o;
        for (int32_t k = 0; k < count(m->facelist); k++) {
            zo_tgeomfacelist *f = cell<zo_tgeomfacelist>(m->facelist, k);
            f->material = zo_scn3d_getindexedmaterial3d(scene, f->materialindex);
            if (!f->material || !verticesresolve(o, f->triangle) || !verticesresolve(o, f->fan) ||
                !verticesresolve(o, f->strip))
                return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Accessors

zo_tscn3d *zo_geom_getscn3d(zo_tgeom *geom)
{
    return geom ? geom->scene : nullptr;
}

int32_t zo_geom_getnbmesh(zo_tgeom *geom)
{
    return geom ? count(geom->mesh) : 0;
}

zo_tgeommesh *zo_geom_getindexedmesh(zo_tgeom *geom, int32_t index)
{
    return geom ? cell<zo_tgeommesh>(geom->mesh, index) : nullptr;
}

// clang-format off
#define GEOM_MESHFIELDS(X) \
    X(meshgetnumobj3d, int32_t, objectindex) \
    X(meshgetobj3d, zo_tobj3d *, object) \
    X(meshgetnbface, int32_t, nbface) \
    X(meshgetnbtriangle, int32_t, nbtriangle)
// The result type of each entry has to agree with the field, as the name, type and field are
// pasted into a getter as they stand.
#define GEOM_FACELISTFIELDS(X) \
    X(facelistgetrender, int32_t, rendertype) \
    X(facelistgetnummaterial3d, int32_t, materialindex) \
    X(facelistgetmaterial3d, zo_tmaterial3d *, material) \
    X(facelistgetalpha, float, alpha) \
    X(facelistgettriangleid, int32_t, triangleid) \
    X(facelistgetfanid, int32_t, fanid) \
    X(facelistgetstripid, int32_t, stripid) \
    X(facelistgettrianglepointer, void *, trianglepointer) \
    X(facelistgetfanpointer, void *, fanpointer) \
    X(facelistgetstrippointer, void *, strippointer)
#define GEOM_VERTEXFIELDS(X) \
    X(vertexgetflag, int32_t, flag) \
    X(vertexgetfaceindex, int32_t, face) \
    X(vertexgetpointfaceindex, int32_t, facepoint) \
    X(vertexgetpointindex, int32_t, point) \
    X(vertexgetchannel, int32_t, channel)
// clang-format on

#define GEOM_FIELDGETTER(type_, name, result, field)                                               \
    result zo_geom_##name(type_ *record)                                                           \
    {                                                                                              \
        return record ? record->field : decltype(record->field)();                                 \
    }
// Each entry becomes one function. X(facelistgetalpha, float, alpha) gives float
// zo_geom_facelistgetalpha(zo_tgeomfacelist *record), which returns record->alpha, or 0.0 for a
// null record through the value-initialised decltype.
#define GEOM_MESHGETTER(name, result, field) GEOM_FIELDGETTER(zo_tgeommesh, name, result, field)
#define GEOM_FACELISTGETTER(name, result, field)                                                   \
    GEOM_FIELDGETTER(zo_tgeomfacelist, name, result, field)
#define GEOM_VERTEXGETTER(name, result, field) GEOM_FIELDGETTER(zo_tgeomvertex, name, result, field)
GEOM_MESHFIELDS(GEOM_MESHGETTER)
GEOM_FACELISTFIELDS(GEOM_FACELISTGETTER)
GEOM_VERTEXFIELDS(GEOM_VERTEXGETTER)
#undef GEOM_MESHGETTER
#undef GEOM_FACELISTGETTER
#undef GEOM_VERTEXGETTER
#undef GEOM_FIELDGETTER

int32_t zo_geom_meshgetnbfacelist(zo_tgeommesh *mesh)
{
    return mesh ? count(mesh->facelist) : 0;
}

zo_tgeomfacelist *zo_geom_meshgetindexedfacelist(zo_tgeommesh *mesh, int32_t index)
{
    return mesh ? cell<zo_tgeomfacelist>(mesh->facelist, index) : nullptr;
}

// Plain pointer arithmetic, valid because the cells of a container are contiguous. Bound the walk
// with zo_geom_meshgetnbfacelist: after the last cell the result must not be read.
zo_tgeomfacelist *zo_geom_getnextfacelist(zo_tgeomfacelist *facelist)
{
    return facelist + 1;
}

void zo_geom_facelistsettriangleid(zo_tgeomfacelist *facelist, int32_t id)
{
    if (facelist)
        facelist->triangleid = id;
}

void zo_geom_facelistsetfanid(zo_tgeomfacelist *facelist, int32_t id)
{
    if (facelist)
        facelist->fanid = id;
}

void zo_geom_facelistsetstripid(zo_tgeomfacelist *facelist, int32_t id)
{
    if (facelist)
        facelist->stripid = id;
}

// Hands back the face list it was given, null included. The data is only stored here: freeing the
// geometry does not release it, so its owner must do so while it can still be reached.
zo_tgeomfacelist *zo_geom_facelistsettrianglepointer(zo_tgeomfacelist *facelist, void *data)
{
    if (facelist)
        facelist->trianglepointer = data;
    return facelist;
}

zo_tgeomfacelist *zo_geom_facelistsetfanpointer(zo_tgeomfacelist *facelist, void *data)
{
    if (facelist)
        facelist->fanpointer = data;
    return facelist;
}

zo_tgeomfacelist *zo_geom_facelistsetstrippointer(zo_tgeomfacelist *facelist, void *data)
{
    if (facelist)
        facelist->strippointer = data;
    return facelist;
}

// The three vertex lists of a face list.
static zo_txarray *vertexlist(zo_tgeomfacelist *facelist, int32_t which)
{
    if (!facelist)
        return nullptr;
    return which == 0 ? facelist->triangle : which == 1 ? facelist->fan : facelist->strip;
}

// Counts from a first vertex up to the next flag 0 or the end of the list. With flags 0 1 1 0 1 1
// 1, index 0 gives 3, index 3 gives 4, and index 1 gives 0 because it is inside a primitive.
static int32_t primitivecount(zo_txarray *list, int32_t index)
{
    const zo_tgeomvertex *v = cell<zo_tgeomvertex>(list, index);
    if (!v || v->flag != 0)
        return 0;
    int32_t n = 1;
    // The bound is tested before the flag is read, which ends the last primitive at the last cell.
    while (index + n < list->nbcell && ((zo_tgeomvertex *)list->cells)[index + n].flag != 0)
        n++;
    return n;
}

// clang-format off
#define GEOM_VERTEXLISTS(X) \
    X(triangle, 0) \
    X(fan, 1) \
    X(strip, 2)
// clang-format on

#define GEOM_LISTACCESSORS(name, which)                                                            \
    int32_t zo_geom_facelistgetnb##name(zo_tgeomfacelist *facelist)                                \
    {                                                                                              \
        return count(vertexlist(facelist, which));                                                 \
    }                                                                                              \
    zo_tgeomvertex *zo_geom_facelistgetindexed##name(zo_tgeomfacelist *facelist, int32_t index)    \
    {                                                                                              \
        return cell<zo_tgeomvertex>(vertexlist(facelist, which), index);                           \
    }                                                                                              \
    int32_t zo_geom_facelistget##name##primitivecount(zo_tgeomfacelist *facelist, int32_t index)   \
    {                                                                                              \
        return primitivecount(vertexlist(facelist, which), index);                                 \
    }
// Makes the count, indexed and primitivecount functions for each list. Indices count vertices, not
// primitives: to walk a list, start at 0 and add each primitive's count until the list's count is
// reached.
GEOM_VERTEXLISTS(GEOM_LISTACCESSORS)
#undef GEOM_LISTACCESSORS

void zo_geom_facelistshader(zo_tgeomfacelist *facelist)
{
    // The cast cuts the fraction off alpha, so 127.9 is passed on as 127.
    if (facelist)
        zo_driver_render3dshader(facelist->material, (int32_t)facelist->alpha, facelist->rendertype,
                                 0);
}

// Reads three floats in a row from v, so x, y, z and r, g, b must stay adjacent and in this order
// in zo_tgeomvertex. The outputs are written even for a null vertex and must not be null
// themselves.
static void getthree(const zo_tgeomvertex *vertex, const float *v, float *a, float *b, float *c)
{
    *a = vertex ? v[0] : 0.0f;
    *b = vertex ? v[1] : 0.0f;
    *c = vertex ? v[2] : 0.0f;
}

void zo_geom_vertexgetpos(zo_tgeomvertex *vertex, float *x, float *y, float *z)
{
    getthree(vertex, vertex ? &vertex->x : nullptr, x, y, z);
}

void zo_geom_vertexgetcolor(zo_tgeomvertex *vertex, float *r, float *g, float *b)
{
    getthree(vertex, vertex ? &vertex->r : nullptr, r, g, b);
}

void zo_geom_vertexgetcoordmap(zo_tgeomvertex *vertex, float *u, float *v)
{
    *u = vertex ? vertex->u : 0.0f;
    *v = vertex ? vertex->v : 0.0f;
}

// The face point a vertex stands for in its bound object, or null.
static zo_tobj3dfacepoint *sourcecorner(zo_tgeommesh *mesh, zo_tgeomvertex *vertex)
{
    if (!mesh || !vertex || !mesh->object)
        return nullptr;
    zo_tobj3d *o = mesh->object;
    if (vertex->face < 0 || vertex->face >= o->nbface)
        return nullptr;
    const zo_tobj3dface &f = o->face[vertex->face];
    // The face's first face point plus the corner: 12 and 2 give cell 14.
    int64_t at = (int64_t)f.firstfacepoint + vertex->facepoint;
    if (vertex->facepoint < 0 || at < 0 || at >= o->nbfacepoint)
        return nullptr;
    return &o->facepoint[at];
}

float *zo_geom_vertexgetpospointer(zo_tgeommesh *mesh, zo_tgeomvertex *vertex)
{
    if (!mesh || !vertex || !mesh->object || vertex->point < 0 ||
        vertex->point >= mesh->object->nbpoint)
        return nullptr;
    // Three floats per point, so point 5 starts at float 15. This is the object's own array: it
    // shows later changes to the points, which zo_geom_vertexgetpos does not.
    return &mesh->object->point[vertex->point * 3];
}

uint8_t *zo_geom_vertexgetfacecolorpointer(zo_tgeommesh *mesh, zo_tgeomvertex *vertex)
{
    if (!mesh || !vertex || !mesh->object || vertex->face < 0 ||
        vertex->face >= mesh->object->nbface)
        return nullptr;
    // Points at channel 0 whatever the vertex's channel is. With four bytes per channel, channel 2
    // starts at byte 8.
    return &mesh->object->face[vertex->face].color[0][0];
}

uint8_t *zo_geom_vertexgetcolorpointer(zo_tgeommesh *mesh, zo_tgeomvertex *vertex)
{
    zo_tobj3dfacepoint *p = sourcecorner(mesh, vertex);
    return p ? p->color : nullptr;
}

float *zo_geom_vertexgetcoordmappointer(zo_tgeommesh *mesh, zo_tgeomvertex *vertex)
{
    zo_tobj3dfacepoint *p = sourcecorner(mesh, vertex);
    // The start of the per-channel u values: the caller adds the vertex's channel itself.
    return p ? p->u : nullptr;
}
