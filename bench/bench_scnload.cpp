// Loading a 50k-face scene from a memory file (arrays stored as they are, and packed
// with method 2) beside reading the same file's bytes through the file layer and beside
// tinyobjloader parsing the same mesh as OBJ text; and the triangle strips of a
// 10k-face mesh beside meshoptimizer's stripifier. Rates are bytes of the scene file.
#include "bench/bench_driver.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_geom.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#if ZO_BENCH_TINYOBJ
#include <tiny_obj_loader.h>
#endif
#if ZO_BENCH_MESHOPT
#include <meshoptimizer.h>
#endif

namespace
{

// A grid of side x side quads cut in two triangles each, points 2 units apart (beyond
// the welding size), map coordinates from the position.
struct Grid {
    int32_t side;
    // Three floats per point and two map floats per point, both indexed by the same point number.
    std::vector<float> points, map;
    std::vector<uint32_t> triangles;

    // Points are numbered row by row, side + 1 to a row. A side of 158 gives 25,281 points and
    // 49,928 triangles; a side of 71 gives 5,184 and 10,082.
    explicit Grid(int32_t s) : side(s)
    {
        const int32_t n = side + 1;
        for (int32_t y = 0; y < n; y++)
            for (int32_t x = 0; x < n; x++) {
                // Heights go from 0 to 2 in steps of 0.5, so the grid is not flat: x = 1, y = 0
                // gives 7 % 5 = 2 and a height of 1.
                points.insert(points.end(), {2.0f * x, 0.5f * ((x * 7 + y * 3) % 5), 2.0f * y});
                map.insert(map.end(), {4.0f * x, 4.0f * y});
            }
        for (int32_t y = 0; y < side; y++)
            for (int32_t x = 0; x < side; x++) {
                // For side 158 the quad at x = 2, y = 1 has a = 161, b = 162, c = 321 and d = 320;
                // its two triangles share the edge from a to c.
                uint32_t a = (uint32_t)(y * n + x), b = a + 1, c = a + (uint32_t)n + 1,
                         d = a + (uint32_t)n;
                triangles.insert(triangles.end(), {a, b, c, a, c, d});
            }
    }
    int32_t nbface() const { return (int32_t)(triangles.size() / 3); }
};

// The grid as one object: shared points, a face point per corner with its map.
zo_tscn3d *gridscene(const Grid &g)
{
    zo_tscn3d *scene = zo_scn3d_new();
    int32_t index = zo_scn3d_insertobj3d(scene, "grid", 0, 0, 0);
    zo_tobj3d *o = &scene->obj3d[index];
    // A cell is 12 bytes, the three floats of one point, hence the count of a third of the floats.
    zo_array_insertarraydebug(&o->nbpoint, (void **)&o->point, 12, 0,
                              (int32_t)(g.points.size() / 3), g.points.data(), "bench", __LINE__);
    // Faces and face points are inserted as whole blocks and filled by index below, which avoids
    // growing the arrays once per face.
    zo_array_insertblockdebug(&o->nbface, (void **)&o->face, (int32_t)sizeof(zo_tobj3dface), 0,
                              g.nbface(), "bench", __LINE__);
    zo_array_insertblockdebug(&o->nbfacepoint, (void **)&o->facepoint,
                              (int32_t)sizeof(zo_tobj3dfacepoint), 0, (int32_t)g.triangles.size(),
                              "bench", __LINE__);
    for (int32_t f = 0; f < g.nbface(); f++) {
        zo_tobj3dface &face = o->face[f];
        face.nbpoint = 3;
        face.nbchannel = 1;
        face.effectchannel = 3;
        face.smoothgroup = 1;
        face.rendermode[0] = 12;
        for (auto &c : face.color)
            c[0] = c[1] = c[2] = c[3] = 255;
        // Face points lie three to a face in face order, so face 10 owns entries 30 to 32. The
        // loop below relies on the same layout.
        face.firstfacepoint = f * 3;
        for (int32_t k = 0; k < 3; k++) {
            zo_tobj3dfacepoint &p = o->facepoint[f * 3 + k];
            // Corners that meet at a point share its number but have their own face point. Point
            // 161 takes its map from entries 322 and 323.
            p.point = (int32_t)g.triangles[(size_t)f * 3 + k];
            p.u[0] = g.map[(size_t)p.point * 2];
            p.v[0] = g.map[(size_t)p.point * 2 + 1];
            p.bakedcolor[1] = p.bakedcolor[2] = p.bakedcolor[3] = 255;
        }
    }
    // Called once the arrays have their final size and the faces and face points are filled.
    zo_obj3d_makepointer(o, scene);
    return scene;
}

// One mesh in three forms: the scene file saved with pack method 0, the same with method 2, and
// OBJ text for the peer.
struct Files {
    std::vector<uint8_t> pack0, pack2;
    std::string obj;
};

// Saves the scene into a memory file and returns its bytes. The pack method is set globally and is
// not put back, so it stays at the last value used.
std::vector<uint8_t> savewith(zo_tscn3d *scene, int32_t pack)
{
    zo_sys_setpack(pack);
    zo_filememory_directcreate("bench.scn");
    int32_t h;
    zo_file_open("bench.scn", &h, 0);
    zo_scn3d_savechunck(scene, h);
    zo_file_close(h);
    void *buffer = nullptr;
    int32_t size = 0;
    zo_filememory_getbuffer("bench.scn", &buffer, &size);
    // The bytes are copied out before the memory file is uninstalled, which also frees the name
    // for the next call.
    std::vector<uint8_t> b((uint8_t *)buffer, (uint8_t *)buffer + size);
    zo_filememory_uninstall("bench.scn");
    return b;
}

// The 50k-face files, made once with the driver.
const Files &files()
{
    // The order matters: the driver starts first, and the field with its pack key is in place
    // before savewith() sets the method. Later calls return the same files, so the benchmarks
    // share one set-up.
    static const Files f = [] {
        bench_startdriver(256 << 20);
        zo_bitmap_install();
        // the pack method is an option of the engine field
        zo_tfield *field = zo_field_new();
        zo_field_insertkey(field, "orvandel_pack", "0", "");
        zo_sys_setfield(field);
        // 158 * 158 * 2 = 49,928 faces, the 50000 of the benchmark names. The load checks below
        // repeat 158 and must change with it.
        Grid g(158);
        zo_tscn3d *scene = gridscene(g);
        Files out;
        out.pack0 = savewith(scene, 0);
        out.pack2 = savewith(scene, 2);
        // A file no smaller than the unpacked one means the method did not take effect, and the
        // two load benchmarks would then time the same work.
        if (out.pack2.size() >= out.pack0.size()) {
            fprintf(stderr, "method 2 did not pack the scene\n");
            abort();
        }
        zo_scn3d_free(scene);
        std::ostringstream text;
        // The coordinates are multiples of 0.5 no larger than 632, so the stream's default six
        // significant digits print them without rounding.
        for (size_t i = 0; i < g.points.size(); i += 3)
            text << "v " << g.points[i] << ' ' << g.points[i + 1] << ' ' << g.points[i + 2] << '\n';
        for (size_t i = 0; i < g.map.size(); i += 2)
            text << "vt " << g.map[i] << ' ' << g.map[i + 1] << '\n';
        for (size_t t = 0; t < g.triangles.size(); t += 3) {
            text << 'f';
            // OBJ counts from 1, and a point and its map share one number: the first triangle, 0 1
            // 160, becomes "f 1/1 2/2 161/161".
            for (int k = 0; k < 3; k++)
                text << ' ' << g.triangles[t + k] + 1 << '/' << g.triangles[t + k] + 1;
            text << '\n';
        }
        out.obj = text.str();
        return out;
    }();
    return f;
}

void loadscene(benchmark::State &state, const std::vector<uint8_t> &file)
{
    // The memory file is installed once, outside the timed loop, over bytes that belong to the
    // static Files and so outlive it.
    zo_filememory_directinstall("load.scn", file.data(), (int32_t)file.size());
    for (auto _ : state) {
        int32_t h;
        zo_file_open("load.scn", &h, 1);
        zo_tscn3d *scene = zo_scn3d_loadchunck(h, (int32_t)file.size(), 0);
        zo_file_close(h);
        // The null test comes first because the face count is read through the scene. A partial
        // load aborts rather than passing for a fast one.
        if (!scene || scene->obj3d[0].nbface != 158 * 158 * 2) {
            fprintf(stderr, "the scene did not load whole\n");
            abort();
        }
        // Freeing is part of the timed iteration, along with opening, loading and closing, and
        // keeps scenes from piling up.
        zo_scn3d_free(scene);
    }
    zo_filememory_uninstall("load.scn");
    // The rate counts the bytes of the file given, packed or not, so the two methods are better
    // compared by time than by rate.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.size());
}

void BM_zo_scnload_pack0(benchmark::State &state)
{
    loadscene(state, files().pack0);
}
BENCHMARK(BM_zo_scnload_pack0)->Name("scnload/zo/50000")->Unit(benchmark::kMillisecond);

void BM_zo_scnload_pack2(benchmark::State &state)
{
    loadscene(state, files().pack2);
}
BENCHMARK(BM_zo_scnload_pack2)->Name("scnloadpack2/zo/50000")->Unit(benchmark::kMillisecond);

// The plain read rate of the same file through the file layer.
void BM_zo_scnbytes(benchmark::State &state)
{
    const std::vector<uint8_t> &file = files().pack0;
    zo_filememory_directinstall("read.scn", file.data(), (int32_t)file.size());
    // Allocated once outside the loop, so an iteration covers only the open, the read and the
    // close.
    std::vector<uint8_t> into(file.size());
    for (auto _ : state) {
        int32_t h;
        zo_file_open("read.scn", &h, 1);
        benchmark::DoNotOptimize(zo_file_read(h, into.data(), (int32_t)into.size()));
        zo_file_close(h);
    }
    zo_filememory_uninstall("read.scn");
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.size());
}
BENCHMARK(BM_zo_scnbytes)->Name("scnbytes/zo/50000")->Unit(benchmark::kMillisecond);

#if ZO_BENCH_TINYOBJ
// The same mesh as OBJ text; the rate counts the scene file's bytes so that the two
// loads of one mesh compare.
void BM_peer_scnload(benchmark::State &state)
{
    const Files &f = files();
    for (auto _ : state) {
        // The stream and the result containers are made afresh in each iteration, so copying the
        // text and releasing the results are timed with the parsing.
        std::istringstream in(f.obj);
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        // Two triangles of three corners per quad give 158 * 158 * 6 = 149,784 indices. The text
        // names no groups, so the mesh is expected whole in the first shape.
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in) || shapes.empty() ||
            shapes[0].mesh.indices.size() != (size_t)158 * 158 * 6) {
            fprintf(stderr, "tinyobjloader did not load the mesh\n");
            abort();
        }
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.pack0.size());
}
BENCHMARK(BM_peer_scnload)->Name("scnload/peer/50000")->Unit(benchmark::kMillisecond);
#endif

// Strips of a 10k-face grid (71 x 71 quads), every face in one face list.
zo_tscn3d *stripscene()
{
    // Static, so the grid is built once and outlives the scene returned.
    static Grid g(71);
    // Called for its side effects: it starts the driver and sets the engine field, which must
    // happen before a scene is made, even when this benchmark runs alone.
    files();
    zo_tscn3d *scene = gridscene(g);
    zo_obj3d_setstaticgeom(&scene->obj3d[0]);
    return scene;
}

void BM_zo_strips(benchmark::State &state)
{
    zo_tscn3d *scene = stripscene();
    // Set before the geometry is built, and below the 2 units between grid points, so that no two
    // points are welded and the mesh keeps its 5,184 points.
    zo_eng3d_setweldingsize(1.0f);
    int64_t vertices = 0;
    for (auto _ : state) {
        zo_tgeom *g = zo_geom_new(scene, ZO_GEOM_STRIPS);
        zo_tgeomfacelist *f = zo_geom_meshgetindexedfacelist(zo_geom_getindexedmesh(g, 0), 0);
        // The face list's two counts are added into one figure. Each iteration builds from the
        // same scene, and the last one's figure is reported.
        vertices = zo_geom_facelistgetnbstrip(f) + zo_geom_facelistgetnbtriangle(f);
        zo_geom_free(g);
    }
    state.counters["vertices"] = (double)vertices;
    zo_scn3d_free(scene);
}
BENCHMARK(BM_zo_strips)->Name("strips/zo/10082")->Unit(benchmark::kMillisecond);

#if ZO_BENCH_MESHOPT
// Works on the bare index list and needs no engine set-up. Its loop times the stripifier alone,
// whereas the engine's also creates and frees the geometry around the strips.
void BM_peer_strips(benchmark::State &state)
{
    static Grid g(71);
    // Sized for the worst case, since the stripifier writes without being told the buffer's size.
    std::vector<unsigned int> out(meshopt_stripifyBound(g.triangles.size()));
    size_t n = 0;
    for (auto _ : state)
        n = meshopt_stripify(out.data(), g.triangles.data(), g.triangles.size(),
                             g.points.size() / 3, ~0u);
    state.counters["vertices"] = (double)n;
}
BENCHMARK(BM_peer_strips)->Name("strips/peer/10082")->Unit(benchmark::kMillisecond);
#endif

} // namespace

// The stock main is enough, because files() starts the driver on first use.
BENCHMARK_MAIN();
