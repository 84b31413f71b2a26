// Compiled geometry of the hardware 3D path: static objects as display lists holding
// their vertices, dynamic objects as display lists of indices into vertex arrays
// refreshed from the scene every frame.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_geom.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "platform/sdk/gx.h"
#include "platform/sdk/os.h"
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

namespace
{

// The work buffer holds at least one list of this many bytes; a face list that needs
// more gets a buffer sized for it.
constexpr int64_t WORKLIST = 0x100000;
// Indices are 16 bits: a dynamic face list holds at most this many vertices.
constexpr int32_t MAXDYNAMICVERTEX = 65536;
// Largest vertex count of one primitive (16 bits), a whole number of triangles.
constexpr int32_t MAXPRIMITIVE = 65535;
// Display-list bytes of a vertex: direct (3 floats, 4 bytes, 2 floats) or indexed
// (three 16-bit indices); every vertex may start a primitive (3 bytes).
constexpr int32_t DIRECTVERTEX = 24, INDEXEDVERTEX = 6, PRIMITIVEHEADER = 3;

const char dynamicerror[] =
    "zo_lowdriver_render3dloaddynamicgeom() error, too mutch vertex in dynamic geom.";

// Whether a block of size bytes may be taken now: the test countdown of the state,
// then the memory manager (running out is fatal, so the compile asks first).
bool mayalloc(int64_t size)
{
    int32_t &fail = ptr_tlowdriverglobal.geomallocfail;
    if (fail > 0 && --fail == 0)
        return false;
    return zo_lowmem_canalloc(size) != 0;
}

void *alignedblock(int64_t size)
{
    if (!mayalloc(size + 32))
        return nullptr;
    void *block = zo_lowmem_allocaligndebug(int32_t(size), 32, __FILE__, __LINE__);
    if (block)
        memset(block, 0, size_t(size));
    return block;
}

zo_txarray *newarray(int32_t cellsize, int32_t count)
{
    if (!mayalloc(int64_t(cellsize) * count + 256))
        return nullptr;
    zo_txarray *x = zo_xarray_newarraydebug(cellsize, __FILE__, __LINE__);
    if (x && count > 0 && !zo_xarray_insertblockdebug(x, 0, count, __FILE__, __LINE__)) {
        zo_xarray_freedebug(x, __FILE__, __LINE__);
        return nullptr;
    }
    return x;
}

void freearray(zo_txarray *x)
{
    if (x)
        zo_xarray_freedebug(x, __FILE__, __LINE__);
}

void freerecord(zo_tlowdriverfacelist *r)
{
    if (!r)
        return;
    if (r->list)
        zo_lowmem_deallocaligndebug(r->list, __FILE__, __LINE__);
    freearray(r->position);
    freearray(r->color);
    freearray(r->texcoord);
    freearray(r->positionsource);
    freearray(r->colorsource);
    freearray(r->texcoordsource);
    zo_mem_deallocdebug(r, __FILE__, __LINE__);
}

void refuse(bool indexed, const zo_tobj3d *object, const char *what)
{
    char line[256];
    snprintf(line, sizeof line, "zo_lowdriver_render3dload%sgeom() error: [%s] %s",
             indexed ? "dynamic" : "static", object ? object->name : "", what);
    zo_driver_printconsol(line);
}

int32_t vertexcount(zo_tgeomfacelist *fl)
{
    return zo_geom_facelistgetnbtriangle(fl) + zo_geom_facelistgetnbfan(fl) +
           zo_geom_facelistgetnbstrip(fl);
}

typedef bool (*objecttest)(zo_tobj3d *object);
bool isstatic(zo_tobj3d *o)
{
    return zo_obj3d_isstaticgeom(o) != 0;
}
bool isdynamic(zo_tobj3d *o)
{
    return zo_obj3d_isdynamicgeom(o) != 0;
}

// What one compile does with each vertex: the direct form sends it whole, the indexed
// form sends its running number and fills the arrays.
struct compiler {
    bool indexed;
    zo_tgeommesh *mesh;
    zo_tgeomfacelist *facelist;
    zo_tlowdriverfacelist *record;
    uint8_t alpha;
    int32_t next; // running number of the next vertex

    void vertex(zo_tgeomvertex *v)
    {
        float x, y, z, r, g, b, u, t;
        zo_geom_vertexgetpos(v, &x, &y, &z);
        zo_geom_vertexgetcolor(v, &r, &g, &b);
        zo_geom_vertexgetcoordmap(v, &u, &t);
        if (!indexed) {
            GXPosition3f32(x, y, z);
            GXColor4u8(uint8_t(int32_t(r)), uint8_t(int32_t(g)), uint8_t(int32_t(b)), alpha);
            GXTexCoord2f32(u / 256.0f, t / 256.0f);
            return;
        }
        const int32_t n = next++;
        GXPosition1x16(uint16_t(n));
        GXColor1x16(uint16_t(n));
        GXTexCoord1x16(uint16_t(n));
        float *pos = static_cast<float *>(zo_xarray_getcell(record->position, n, 0));
        pos[0] = x, pos[1] = y, pos[2] = z;
        uint8_t *col = static_cast<uint8_t *>(zo_xarray_getcell(record->color, n, 0));
        const float rgb[3] = {r, g, b};
        for (int32_t k = 0; k < 3; k++)
            col[k] = std::isnan(rgb[k]) ? 0 : uint8_t(int32_t(rgb[k]));
        col[3] = alpha;
        float *tex = static_cast<float *>(zo_xarray_getcell(record->texcoord, n, 0));
        tex[0] = u / 256.0f, tex[1] = t / 256.0f;
        *static_cast<float **>(zo_xarray_getcell(record->positionsource, n, 0)) =
            zo_geom_vertexgetpospointer(mesh, v);
        *static_cast<uint8_t **>(zo_xarray_getcell(record->colorsource, 2 * n, 0)) =
            zo_geom_vertexgetfacecolorpointer(mesh, v);
        *static_cast<uint8_t **>(zo_xarray_getcell(record->colorsource, 2 * n + 1, 0)) =
            zo_geom_vertexgetcolorpointer(mesh, v);
        float *map = zo_geom_vertexgetcoordmappointer(mesh, v);
        const int32_t channel = zo_geom_vertexgetchannel(v);
        *static_cast<float **>(zo_xarray_getcell(record->texcoordsource, n, 0)) =
            map && channel >= 0 && channel < 4 ? map + channel : map;
    }

    // Fans or strips: a vertex with flag 0 begins the next primitive of the run.
    void runs(GXPrimitive kind, int32_t count, zo_tgeomvertex *(*get)(zo_tgeomfacelist *, int32_t),
              int32_t (*primitive)(zo_tgeomfacelist *, int32_t))
    {
        int32_t left = 0; // vertices still owed to the open primitive
        for (int32_t i = 0; i < count; i++) {
            zo_tgeomvertex *v = get(facelist, i);
            if (zo_geom_vertexgetflag(v) == 0) {
                const int32_t n = primitive(facelist, i);
                left = n < MAXPRIMITIVE ? n : MAXPRIMITIVE;
                GXBegin(kind, GX_VTXFMT0, uint16_t(left));
            }
            // a vertex outside any primitive (a list that does not start with flag 0)
            // is not sent, so the list stays parseable
            if (left <= 0)
                continue;
            vertex(v);
            if (--left == 0)
                GXEnd();
        }
    }

    void all()
    {
        const int32_t nbtriangle = zo_geom_facelistgetnbtriangle(facelist);
        for (int32_t i = 0; i < nbtriangle; i++) {
            if (i % MAXPRIMITIVE == 0) {
                const int32_t n = nbtriangle - i < MAXPRIMITIVE ? nbtriangle - i : MAXPRIMITIVE;
                GXBegin(GX_TRIANGLES, GX_VTXFMT0, uint16_t(n));
            }
            vertex(zo_geom_facelistgetindexedtriangle(facelist, i));
            if (i % MAXPRIMITIVE == MAXPRIMITIVE - 1 || i == nbtriangle - 1)
                GXEnd();
        }
        runs(GX_TRIANGLEFAN, zo_geom_facelistgetnbfan(facelist), zo_geom_facelistgetindexedfan,
             zo_geom_facelistgetfanprimitivecount);
        runs(GX_TRIANGLESTRIP, zo_geom_facelistgetnbstrip(facelist),
             zo_geom_facelistgetindexedstrip, zo_geom_facelistgetstripprimitivecount);
    }
};

// The work buffer for every face list of the objects: its list capacity.
int64_t workcapacity(zo_tgeom *geom, objecttest test, int32_t pervertex)
{
    int64_t most = 0;
    for (int32_t m = 0; m < zo_geom_getnbmesh(geom); m++) {
        zo_tgeommesh *mesh = zo_geom_getindexedmesh(geom, m);
        zo_tobj3d *object = zo_geom_meshgetobj3d(mesh);
        if (!object || !test(object))
            continue;
        for (int32_t k = 0; k < zo_geom_meshgetnbfacelist(mesh); k++) {
            const int64_t n = vertexcount(zo_geom_meshgetindexedfacelist(mesh, k));
            const int64_t need = n * (pervertex + PRIMITIVEHEADER) + 64;
            if (need > most)
                most = need;
        }
    }
    return most > WORKLIST ? (most + 31) / 32 * 32 : WORKLIST;
}

// The arrays of a dynamic face list; false when one could not be had.
bool makearrays(zo_tlowdriverfacelist *r, int32_t n)
{
    r->position = newarray(12, n);
    r->color = r->position ? newarray(4, n) : nullptr;
    r->texcoord = r->color ? newarray(8, n) : nullptr;
    r->positionsource = r->texcoord ? newarray(int32_t(sizeof(void *)), n) : nullptr;
    r->colorsource = r->positionsource ? newarray(int32_t(sizeof(void *)), 2 * n) : nullptr;
    r->texcoordsource = r->colorsource ? newarray(int32_t(sizeof(void *)), n) : nullptr;
    return r->texcoordsource != nullptr;
}

// One face list compiled into its record; a face list that cannot be compiled is
// skipped with a console line and keeps no record.
void compilefacelist(zo_tgeommesh *mesh, zo_tgeomfacelist *fl, uint8_t *work, int64_t capacity,
                     bool indexed, void *listheap)
{
    zo_tobj3d *object = zo_geom_meshgetobj3d(mesh);
    const int32_t n = vertexcount(fl);
    if (indexed && n > MAXDYNAMICVERTEX) {
        zo_sys_assert(dynamicerror, __FILE__, __LINE__);
        return;
    }
    zo_tlowdriverfacelist *record = nullptr;
    if (mayalloc(int64_t(sizeof *record) + 64))
        record = static_cast<zo_tlowdriverfacelist *>(
            zo_mem_clearallocdebug(int32_t(sizeof *record), __FILE__, __LINE__));
    if (!record || (indexed && !makearrays(record, n))) {
        freerecord(record);
        refuse(indexed, object, "no memory for a face list");
        return;
    }
    zo_geom_facelistsettrianglepointer(fl, record);

    const float a = zo_geom_facelistgetalpha(fl);
    compiler c{indexed, mesh, fl, record, uint8_t(int32_t(a)), 0};
    GXBeginDisplayList(work, uint32_t(capacity));
    c.all();
    const uint32_t size = GXEndDisplayList();
    DCInvalidateRange(work, size);
    void *copy = nullptr;
    if (size > 0) {
        zo_lowdriverprimaryheap heap(listheap);
        copy = alignedblock(int64_t(size) + 32);
    }
    if (!copy) {
        zo_geom_facelistsettrianglepointer(fl, nullptr);
        freerecord(record);
        refuse(indexed, object, size ? "no memory for a display list" : "display list overflow");
        return;
    }
    memcpy(copy, work, size);
    DCFlushRange(copy, size + 32);
    record->size = int32_t(size);
    record->list = copy;
    memset(work, 0, size_t(size) + 32);
    DCFlushRange(work, size + 32);
}

// The load shared by both kinds: the scene's geometry taken over (or made), the
// objects that pass the test compiled face list by face list.
zo_tgeom *compile(zo_tscn3d *scene, objecttest test, bool indexed, void *heap, void *listheap)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    if (!scene)
        return nullptr;
    zo_lowdriverprimaryheap primary(heap);
    zo_tgeom *geom = zo_scn3d_getgeom(scene);
    if (geom)
        zo_geom_updatescn3d(geom, scene);
    else
        geom = zo_geom_new(scene, ZO_GEOM_FANS);
    if (!geom)
        return nullptr;

    const int64_t capacity = workcapacity(geom, test, indexed ? INDEXEDVERTEX : DIRECTVERTEX);
    uint8_t *work = nullptr;
    {
        zo_lowdriverprimaryheap workheap(g.mem2heap);
        work = static_cast<uint8_t *>(alignedblock(capacity + 32));
    }
    if (!work) {
        refuse(indexed, nullptr, "no memory for the work buffer");
    } else {
        DCFlushRange(work, uint32_t(capacity + 32));
        for (int32_t m = 0; m < zo_geom_getnbmesh(geom); m++) {
            zo_tgeommesh *mesh = zo_geom_getindexedmesh(geom, m);
            zo_tobj3d *object = zo_geom_meshgetobj3d(mesh);
            if (!object || !test(object))
                continue;
            for (int32_t k = 0; k < zo_geom_meshgetnbfacelist(mesh); k++)
                compilefacelist(mesh, zo_geom_meshgetindexedfacelist(mesh, k), work, capacity,
                                indexed, listheap);
            // static objects keep only their lists; dynamic arrays point into the mesh
            if (!indexed)
                zo_geom_meshfreevertex(mesh);
        }
        zo_lowmem_deallocaligndebug(work, __FILE__, __LINE__);
    }
    zo_scn3d_setgeom(scene, nullptr);
    return geom;
}

// Every record the load attached, whatever the objects' flags say by now.
void unload(zo_tgeom *geom)
{
    if (!geom)
        return;
    for (int32_t m = 0; m < zo_geom_getnbmesh(geom); m++) {
        zo_tgeommesh *mesh = zo_geom_getindexedmesh(geom, m);
        for (int32_t k = 0; k < zo_geom_meshgetnbfacelist(mesh); k++) {
            zo_tgeomfacelist *fl = zo_geom_meshgetindexedfacelist(mesh, k);
            freerecord(
                static_cast<zo_tlowdriverfacelist *>(zo_geom_facelistgettrianglepointer(fl)));
            zo_geom_facelistsettrianglepointer(fl, nullptr);
        }
    }
    zo_geom_free(geom);
}

// Position matrix 0: the object's rotation with its camera-space position as the
// fourth column, y and z turned into the library's view.
void objectmatrix(zo_tobj3d *object)
{
    const zo_teng3dmatrix *m = zo_obj3d_getmatrix(object);
    float x = 0, y = 0, z = 0;
    zo_obj3d_getposdst(object, &x, &y, &z);
    if (!m)
        return;
    const float *c = m->cell;
    const Mtx mtx = {{c[0], c[1], c[2], x}, {-c[3], -c[4], -c[5], -y}, {-c[6], -c[7], -c[8], -z}};
    GXLoadPosMtxImm(mtx, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
}

void countfaces(zo_tgeommesh *mesh)
{
    zo_profile_addelementcount(ZO_PROFILE_NBFACEFAN, zo_geom_meshgetnbface(mesh));
    zo_profile_addelementcount(ZO_PROFILE_NBTRIANGLE, zo_geom_meshgetnbtriangle(mesh));
}

bool gouraud(int32_t mode)
{
    return (mode >= 7 && mode <= 11) || (mode >= 19 && mode <= 25);
}

// The three arrays of a dynamic face list refreshed from their sources; a source the
// scene model could not give leaves its cell as it was.
void refresh(zo_tobj3d *object, zo_tgeomfacelist *fl, zo_tlowdriverfacelist *r)
{
    const int32_t n = zo_xarray_getnbcell(r->position);
    float *pos = static_cast<float *>(zo_xarray_getptrcell(r->position));
    float *const *possrc = static_cast<float *const *>(zo_xarray_getptrcell(r->positionsource));
    for (int32_t i = 0; i < n; i++)
        if (const float *s = possrc[i])
            memcpy(&pos[3 * i], s, 3 * sizeof(float));
    DCFlushRange(pos, uint32_t(n) * 12);

    if ((zo_obj3d_isdynamiclightset(object) || zo_obj3d_isresetdynamiclightset(object)) &&
        gouraud(zo_geom_facelistgetrender(fl))) {
        uint8_t *col = static_cast<uint8_t *>(zo_xarray_getptrcell(r->color));
        uint8_t *const *colsrc =
            static_cast<uint8_t *const *>(zo_xarray_getptrcell(r->colorsource));
        for (int32_t i = 0; i < n; i++) {
            const uint8_t *face = colsrc[2 * i], *vertex = colsrc[2 * i + 1];
            if (!face || !vertex)
                continue;
            // components 1 to 3 (red, green, blue) of the two A, R, G, B colours
            for (int32_t k = 0; k < 3; k++)
                col[4 * i + k] = uint8_t((face[k + 1] * vertex[k + 1]) >> 8);
        }
        DCFlushRange(col, uint32_t(n) * 4);
    }

    if (zo_obj3d_isdynamicuvset(object)) {
        float *tex = static_cast<float *>(zo_xarray_getptrcell(r->texcoord));
        float *const *texsrc = static_cast<float *const *>(zo_xarray_getptrcell(r->texcoordsource));
        for (int32_t i = 0; i < n; i++)
            if (const float *s = texsrc[i]) {
                // the v values follow the four u values
                tex[2 * i] = s[0] / 256.0f;
                tex[2 * i + 1] = s[4] / 256.0f;
            }
        DCFlushRange(tex, uint32_t(n) * 8);
    }
}

// The objects of one kind that are shown: each with its matrix, then its face lists
// (the dynamic ones refreshed and pointed at first). The static kind also skips
// objects lit dynamically, which only the dynamic arrays follow.
void draw(zo_tgeom *geom, bool dynamic)
{
    for (int32_t m = 0; m < zo_geom_getnbmesh(geom); m++) {
        zo_tgeommesh *mesh = zo_geom_getindexedmesh(geom, m);
        zo_tobj3d *object = zo_geom_meshgetobj3d(mesh);
        if (!object || !(dynamic ? isdynamic(object) : isstatic(object)) ||
            zo_obj3d_ishided(object) || !zo_obj3d_isdisplay(object) ||
            (!dynamic && zo_obj3d_isdynamiclightset(object)))
            continue;
        countfaces(mesh);
        objectmatrix(object);
        for (int32_t k = 0; k < zo_geom_meshgetnbfacelist(mesh); k++) {
            zo_tgeomfacelist *fl = zo_geom_meshgetindexedfacelist(mesh, k);
            auto *r = static_cast<zo_tlowdriverfacelist *>(zo_geom_facelistgettrianglepointer(fl));
            if (!r || !r->list || (dynamic && !r->position))
                continue;
            zo_geom_facelistshader(fl);
            if (dynamic) {
                refresh(object, fl, r);
                GXSetArray(GX_VA_POS, zo_xarray_getptrcell(r->position), 12);
                GXSetArray(GX_VA_CLR0, zo_xarray_getptrcell(r->color), 4);
                GXSetArray(GX_VA_TEX0, zo_xarray_getptrcell(r->texcoord), 8);
            }
            GXCallDisplayList(r->list, uint32_t(r->size));
        }
    }
}

} // namespace

void *zo_lowdriver::render3dloadstaticgeom(void *scene)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    return compile(static_cast<zo_tscn3d *>(scene), isstatic, false, g.mem2heap, g.mem2heap);
}

void *zo_lowdriver_render3dloadstaticgeom(void *scene)
{
    return zo_lowdriver::render3dloadstaticgeom(scene);
}

int32_t zo_lowdriver_render3dunloadstaticgeom(void *handle)
{
    unload(static_cast<zo_tgeom *>(handle));
    return 0;
}

int32_t zo_lowdriver::render3ddrawstaticgeom(void *handle)
{
    zo_tgeom *geom = static_cast<zo_tgeom *>(handle);
    if (!geom)
        return 0;
    GXSetCullMode(GX_CULL_FRONT);
    draw(geom, false);
    GXSetCullMode(GX_CULL_NONE);
    zo_lowdriver_render3dcameramatrix();
    return 0;
}

int32_t zo_lowdriver_render3ddrawstaticgeom(void *handle)
{
    return zo_lowdriver::render3ddrawstaticgeom(handle);
}

void *zo_lowdriver::render3dloaddynamicgeom(void *scene)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    return compile(static_cast<zo_tscn3d *>(scene), isdynamic, true, g.mem1heap, g.mem2heap);
}

void *zo_lowdriver_render3dloaddynamicgeom(void *scene)
{
    return zo_lowdriver::render3dloaddynamicgeom(scene);
}

int32_t zo_lowdriver_render3dunloaddynamicgeom(void *handle)
{
    unload(static_cast<zo_tgeom *>(handle));
    return 0;
}

int32_t zo_lowdriver::render3ddrawdynamicgeom(void *handle)
{
    zo_tgeom *geom = static_cast<zo_tgeom *>(handle);
    if (!geom)
        return 0;
    GXDrawDone();
    GXInvalidateVtxCache();
    GXSetCullMode(GX_CULL_FRONT);
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
    GXSetVtxDesc(GX_VA_TEX0, GX_INDEX16);
    draw(geom, true);
    zo_lowdriver_render3ddirectformat();
    GXSetCullMode(GX_CULL_NONE);
    zo_lowdriver_render3dcameramatrix();
    return 0;
}

int32_t zo_lowdriver_render3ddrawdynamicgeom(void *handle)
{
    return zo_lowdriver::render3ddrawdynamicgeom(handle);
}
