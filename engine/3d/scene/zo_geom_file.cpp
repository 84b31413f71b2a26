// GEOM chunk of render geometry: VERS, PACK and one MESH chunk holding every mesh,
// face list and vertex as little-endian records; scene, object, material and back-end
// pointers are never stored.
#include <cstring>
#include <vector>

#include "engine/3d/scene/zo_geom.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/files/zo_filechunckfile.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"

// Turns a geom's meshes into chunks and rebuilds them from there. Loading copies the whole MESH
// payload into memory and walks it with one Cursor, whose ok flag drops at the first bad read and
// stays down; saving appends the same fields in the same order to a byte vector and writes that in
// one call. The two directions share no layout table, so a field added, dropped or moved in one
// needs the same change in the other and in the size constants. The functions taking a file name
// only wrap the chunk functions.
static const char geomfile_source[] = "zo_geom";
static const char geomloader[] = "zo_geom_loadchunck";

enum {
    MESSAGE_COLOR = 0x8000,
    // Bytes of one stored vertex: five integers and eight floats, 13 * 4 = 52. This is the size in
    // the file, not sizeof(zo_tgeomvertex).
    VERTEXSIZE = 52,
    MESHHEADER = 16,      // object index, face count, triangle count, face-list count
    // Nine 4-byte fields make 36 bytes for a face list whose three vertex counts are 0; vertices
    // come on top. A larger value would make count() refuse good files.
    FACELISTMINIMUM = 36, // type, material, alpha, three counts, three ids
};

namespace
{

// Reads little-endian values from the MESH payload; every read is bounded by it.
struct Cursor {
    const uint8_t *p;
    size_t left;
    bool ok = true;

    int32_t int32()
    {
        if (left < 4) {
            // A short read consumes nothing and yields 0, so callers can read several fields in a
            // row and test ok afterwards.
            ok = false;
            return 0;
        }
        int32_t v = (int32_t)zo_sys_getle32(p);
        p += 4;
        left -= 4;
        return v;
    }
    float float32()
    {
        // The bits are copied, not converted: 0x3F800000 becomes 1.0f.
        uint32_t v = (uint32_t)int32();
        float f;
        memcpy(&f, &v, 4);
        return f;
    }
    // A count of records of at least 'size' bytes each that the rest can hold.
    int32_t count(size_t size)
    {
        int32_t n = int32();
        // Dividing the remaining bytes avoids an overflow in n * size. With 104 bytes left and 52
        // per record, 2 passes and 3 fails, so a corrupt count is caught before anything is
        // allocated for it.
        if (n < 0 || (size_t)n > left / size)
            ok = false;
        return ok ? n : 0;
    }
};

// An empty list is represented by a null container, which the writer in turn stores as count 0.
// Otherwise all n cells are inserted at once, so callers can fill them by index.
zo_txarray *newcontainer(int32_t size, int32_t n)
{
    if (n <= 0)
        return nullptr;
    zo_txarray *x = zo_xarray_newarraydebug(size, geomfile_source, __LINE__);
    zo_xarray_insertblockdebug(x, 0, n, geomfile_source, __LINE__);
    return x;
}

zo_txarray *readvertices(Cursor &c)
{
    int32_t n = c.count(VERTEXSIZE);
    // A null result means either no vertices or a failed count; only c.ok tells the two apart.
    zo_txarray *x = c.ok ? newcontainer((int32_t)sizeof(zo_tgeomvertex), n) : nullptr;
    for (int32_t i = 0; x && i < n; i++) {
        zo_tgeomvertex &v = ((zo_tgeomvertex *)x->cells)[i];
        v.flag = c.int32();
        v.face = c.int32();
        v.facepoint = c.int32();
        v.point = c.int32();
        v.channel = c.int32();
        // The order of these pointers is the file order and must match the float list in
        // putvertices.
        float *f[8] = {&v.x, &v.y, &v.z, &v.r, &v.g, &v.b, &v.u, &v.v};
        for (float *x8 : f)
            *x8 = c.float32();
    }
    return x;
}

// On failure the meshes read so far stay attached to g, and the caller has to free it.
bool readmeshes(Cursor &c, zo_tgeom *g)
{
    int32_t nbmesh = c.count(MESHHEADER);
    if (!c.ok)
        return false;
    g->mesh = newcontainer((int32_t)sizeof(zo_tgeommesh), nbmesh);
    for (int32_t i = 0; c.ok && i < nbmesh; i++) {
        zo_tgeommesh &m = ((zo_tgeommesh *)g->mesh->cells)[i];
        m.objectindex = c.int32();
        m.nbface = c.int32();
        m.nbtriangle = c.int32();
        int32_t nblist = c.count(FACELISTMINIMUM);
        // Attached to the mesh before it is filled, so a later failure leaves it reachable from g.
        m.facelist = c.ok ? newcontainer((int32_t)sizeof(zo_tgeomfacelist), nblist) : nullptr;
        for (int32_t k = 0; c.ok && k < nblist; k++) {
            zo_tgeomfacelist &f = ((zo_tgeomfacelist *)m.facelist->cells)[k];
            f.rendertype = c.int32();
            f.materialindex = c.int32();
            f.alpha = c.float32();
            f.triangle = readvertices(c);
            f.fan = c.ok ? readvertices(c) : nullptr;
            f.strip = c.ok ? readvertices(c) : nullptr;
            f.triangleid = c.int32();
            f.fanid = c.int32();
            f.stripid = c.int32();
        }
    }
    return c.ok;
}

void putint(std::vector<uint8_t> &b, int32_t v)
{
    uint8_t e[4];
    zo_sys_putle32(e, (uint32_t)v);
    b.insert(b.end(), e, e + 4);
}

void putfloat(std::vector<uint8_t> &b, float f)
{
    uint32_t v;
    memcpy(&v, &f, 4);
    putint(b, (int32_t)v);
}

void putvertices(std::vector<uint8_t> &b, zo_txarray *x)
{
    int32_t n = x ? x->nbcell : 0;
    putint(b, n);
    for (int32_t i = 0; i < n; i++) {
        const zo_tgeomvertex &v = ((zo_tgeomvertex *)x->cells)[i];
        for (int32_t k : {v.flag, v.face, v.facepoint, v.point, v.channel})
            putint(b, k);
        for (float f : {v.x, v.y, v.z, v.r, v.g, v.b, v.u, v.v})
            putfloat(b, f);
    }
}

} // namespace

// Returns null when GEOM or PACK can't be read or MESH is refused, but an empty geom when there is
// no MESH chunk at all. Every exit after GEOM is opened has to close it again.
zo_tgeom *zo_geom_loadchunck(int32_t file, int32_t end, int32_t start)
{
    if (zo_filechunck_openread(file, end, "GEOM", start) < 0) {
        zo_winbox_printcolorconsol("zo_geom_loadchunck() error: [GEOM] not found!", MESSAGE_COLOR);
        return nullptr;
    }
    int32_t value = 0;
    zo_filechunck_readvalue(file, end, "VERS", &value);
    if (zo_filechunck_readvalue(file, end, "PACK", &value) != 0) {
        zo_filechunck_close(file);
        return nullptr;
    }
    auto *g =
        (zo_tgeom *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tgeom), geomfile_source, __LINE__);
    if (zo_filechunck_openread(file, end, "MESH", 0) < 0) {
        zo_filechunck_close(file);
        return g;
    }
    const int32_t payload = zo_filechunck_getcurrentpayload(file);
    bool ok = payload >= 0 && zo_lowmem_canload(geomloader, "MESH", payload);
    std::vector<uint8_t> bytes(ok ? (size_t)payload : 0);
    // Cleared so that the test after the read sees only errors raised by this read.
    zo_file_error = 0;
    if (ok && payload > 0)
        ok = zo_filechunck_read(file, bytes.data(), payload) == payload && zo_file_error == 0;
    // An empty payload fails too, as the mesh count alone needs 4 bytes; a geom without meshes is
    // stored as a count of 0.
    Cursor c{bytes.data(), bytes.size()};
    if (ok && !readmeshes(c, g)) {
        zo_sys_loaderror(geomloader, "MESH", "corrupted!");
        ok = false;
    }
    // Two closes, for MESH and then for the GEOM around it; they come before the result is tested
    // so that failures pass through them as well.
    zo_filechunck_close(file);
    zo_filechunck_close(file);
    if (!ok) {
        zo_geom_free(g);
        return nullptr;
    }
    return g;
}

int32_t zo_geom_savechunck(zo_tgeom *geom, int32_t file)
{
    zo_filechunck_openwrite(file, "GEOM");
    // A null geom still produces a GEOM chunk, with nothing inside.
    if (!geom)
        return zo_filechunck_close(file);
    zo_filechunck_openwrite(file, "VERS");
    zo_filechunck_writeint(file, zo_orvandel_getversion());
    zo_filechunck_close(file);
    zo_filechunck_openwrite(file, "PACK");
    zo_filechunck_writeint(file, zo_sys_getpack());
    zo_filechunck_close(file);
    // One mesh with one face list of three loose vertices takes 4 + 16 + 36 + 3 * 52 = 212 bytes.
    std::vector<uint8_t> b;
    const int32_t nbmesh = geom->mesh ? geom->mesh->nbcell : 0;
    putint(b, nbmesh);
    for (int32_t i = 0; i < nbmesh; i++) {
        const zo_tgeommesh &m = ((zo_tgeommesh *)geom->mesh->cells)[i];
        const int32_t nblist = m.facelist ? m.facelist->nbcell : 0;
        for (int32_t v : {m.objectindex, m.nbface, m.nbtriangle, nblist})
            putint(b, v);
        for (int32_t k = 0; k < nblist; k++) {
            const zo_tgeomfacelist &f = ((zo_tgeomfacelist *)m.facelist->cells)[k];
            putint(b, f.rendertype);
            putint(b, f.materialindex);
            putfloat(b, f.alpha);
            putvertices(b, f.triangle);
            putvertices(b, f.fan);
            putvertices(b, f.strip);
            for (int32_t v : {f.triangleid, f.fanid, f.stripid})
                putint(b, v);
        }
    }
    zo_filechunck_openwrite(file, "MESH");
    zo_filechunck_write(file, b.data(), (int32_t)b.size());
    zo_filechunck_close(file);
    return zo_filechunck_close(file);
}

zo_tgeom *zo_geom_load(const char *name)
{
    // The lambda passes its three arguments on in the same order and only changes the result type
    // to void *.
    return (zo_tgeom *)zo_filechunck_loadfile(
        "zo_geom_load", name,
        [](int32_t f, int32_t e, int32_t s) -> void * { return zo_geom_loadchunck(f, e, s); });
}

void zo_geom_save(zo_tgeom *geom, const char *name)
{
    zo_filechunck_savefile(name, geom, [](void *x, int32_t f) -> int32_t {
        zo_geom_savechunck((zo_tgeom *)x, f);
        return 0;
    });
}
