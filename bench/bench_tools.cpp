// The tools on the game's path. Registration: the base editor's, world builder's, graph
// editor's and paint program's tables registered into a compiled class of 5,000 operands
// that calls each of their functions, beside Lua 5.4 registering as many C functions as
// globals. Files: a 1,000-node graph (GRPH) and a 256 x 256 world-builder grid (WBUI)
// loaded from memory files, beside msgpack-c unpacking the same values into the same
// records; saving both is shown beside it. Pairs are tools*/zo/<what> and
// tools*/peer/<what>; a peer is left out when its development package is missing.
#include "bench/bench_driver.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/compiler/zo_vubcompiler.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubclass.h"
#include "engine/script/zo_vubwrap.h"
#include "tools/desktop/zo_grapheditor.h"
#include "tools/desktop/zo_kolvane.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_wbuilder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if ZO_BENCH_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif
#if ZO_BENCH_MSGPACK
#include <msgpack.h>
#endif

namespace
{

// Runs the engine's tool code and its Lua and msgpack-c peers on the same input. registeredrows
// names the functions for both registration benchmarks, while nodes and blockword give the values
// for both the engine's files and the msgpack buffers. main calls files first, which starts the
// engine and saves one graph and one grid; the engine's load benchmarks read those bytes. Two
// pieces of state are shared: savedgraph, which hands a graph to the save callback, and the world
// builder behind ptr_twbuilder, which is filled, saved, loaded and freed in place. Each load round
// checks its last record and aborts on a mismatch.
constexpr int32_t classoperands = 5000;
constexpr int32_t nbnode = 1000;
constexpr int32_t gridside = 256;

// ---------------------------------------------------------------------------
// Registration

typedef const zo_tvubreg *(*tablefn)(int32_t *);
const tablefn tables[] = {zo_baseed_scripttable, zo_wbuilder_scripttable,
                          zo_grapheditor_scripttable, zo_kolvane_scripttable};

// The names the four registrations make.
std::vector<const zo_tvubreg *> registeredrows()
{
    // The vector holds pointers into the tables themselves, not copies, and rows without a
    // function are passed over. Both registration benchmarks report its size as their names
    // counter.
    std::vector<const zo_tvubreg *> rows;
    for (tablefn t : tables) {
        int32_t n = 0;
        const zo_tvubreg *r = t(&n);
        for (int32_t i = 0; i < n; i++)
            if (r[i].function)
                rows.push_back(&r[i]);
    }
    return rows;
}

int32_t countoperands(zo_tvub *c)
{
    // Sums the operands over the instructions, so the result is the size that classoperands is
    // measured in, not an instruction count.
    int32_t n = 0;
    for (int32_t k = 0; k < c->nbinstruction; k++)
        n += c->instruction[k].nboperand;
    return n;
}

zo_tvub *compileclass(int32_t fillers)
{
    // Each name is declared before the main label and then called once after it, so the compiled
    // class refers to every registered function. A void row named foo gives "declareexternfunction
    // void,foo,nothing"; a row of another kind is declared int.
    std::string source;
    for (const zo_tvubreg *r : registeredrows())
        source += std::string("declareexternfunction ") +
                  (r->kind == ZO_VUBREG_VOID ? "void," : "int,") + r->name + ",nothing\n";
    source += "label main\n";
    for (const zo_tvubreg *r : registeredrows())
        source += std::string(r->name) + "()\n";
    for (int32_t i = 0; i < fillers; i++)
        source += "$d0 += 1\n";
    source += "end 0\n";
    zo_ttexteditor *document =
        zo_winbox_texteditorcreatefrombuffer(source.c_str(), (int32_t)source.size());
    // The two calls belong together: the first takes the document and the second hands back the
    // class. toolclass tests that result for null before it counts anything.
    zo_vub_precompile(document);
    return zo_vub_finishprecompilation();
}

// A class of at least classoperands operands: its calls first, then filler lines.
zo_tvub *toolclass()
{
    // The operand cost of a filler line is measured instead of assumed: the same class is compiled
    // with no fillers and with 100, and the difference is divided by 100.
    zo_tvub *a = compileclass(0), *b = compileclass(100);
    if (!a || !b) {
        fprintf(stderr, "the tools' class did not compile\n");
        abort();
    }
    int32_t base = countoperands(a), perfiller = (countoperands(b) - base) / 100;
    zo_vub_free(a);
    zo_vub_free(b);
    // Rounds up so that the class never falls short of the target. With a base of 300 and 3
    // operands a filler, (4700 + 2) / 3 gives 1567 fillers and 5001 operands. The division needs a
    // filler to add at least one operand.
    int32_t fillers =
        base >= classoperands ? 0 : (classoperands - base + perfiller - 1) / perfiller;
    return compileclass(fillers);
}

void BM_zo_register(benchmark::State &state)
{
    // Compiled before the loop, so only the four installs are timed. The rounds share one class,
    // so from the second one on the same names are registered into it again.
    zo_tvub *c = toolclass();
    for (auto _ : state) {
        zo_baseed_ginstall(c);
        zo_wbuilder_ginstall(c);
        zo_grapheditor_ginstall(c);
        zo_kolvane_ginstall(c);
    }
    // Reports the operands really present, which can lie above classoperands because of the
    // rounding up or a large base.
    state.counters["operands"] = countoperands(c);
    state.counters["names"] = (double)registeredrows().size();
    zo_vub_free(c);
}
BENCHMARK(BM_zo_register)->Name("toolsregister/zo/fourtables")->Unit(benchmark::kMicrosecond);

#if ZO_BENCH_LUA
int luanothing(lua_State *)
{
    // The return value tells Lua how many results were left on its stack, here none. The function
    // is only registered, not called.
    return 0;
}

void BM_peer_register(benchmark::State &state)
{
    // Collected before the loop so that walking the tables and growing the vector stay out of
    // Lua's time.
    std::vector<const zo_tvubreg *> rows = registeredrows();
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    for (auto _ : state)
        for (const zo_tvubreg *r : rows) {
            // lua_setglobal pops the function just pushed, so the stack stays level however many
            // rounds run. After the first round the globals exist already and are overwritten.
            lua_pushcfunction(L, &luanothing);
            lua_setglobal(L, r->name);
        }
    state.counters["names"] = (double)rows.size();
    lua_close(L);
}
BENCHMARK(BM_peer_register)->Name("toolsregister/peer/fourtables")->Unit(benchmark::kMicrosecond);
#endif

// ---------------------------------------------------------------------------
// The data: nodes with one link each, and a grid of blocks

struct Node {
    // A record that belongs to neither side: makegraph copies it into the engine's nodes and
    // packgraph writes it as msgpack. The single link is kept flat in the link fields, and target
    // is the index of another node.
    std::string name, type;
    int32_t x, y, color[4], bitmap;
    std::string linkname, linktype;
    int32_t linkcolor[4], target;
};

void setcolor(int32_t *c, int32_t i)
{
    // The first value is fixed and the other three wrap at 256: for i = 300 they are 44, 52 and
    // 60.
    c[0] = 255;
    c[1] = i & 255;
    c[2] = (i * 7) & 255;
    c[3] = (i * 13) & 255;
}

const std::vector<Node> &nodes()
{
    // Built on the first call and kept for the whole run; later callers get a reference to the
    // same vector, so references to its nodes stay valid.
    static const std::vector<Node> all = [] {
        std::vector<Node> v(nbnode);
        for (int32_t i = 0; i < nbnode; i++) {
            Node &n = v[i];
            n.name = "node" + std::to_string(i);
            // Every third node, starting with node 0, is a branch and the others are leaves.
            n.type = i % 3 ? "leaf" : "branch";
            // Lays the nodes out 40 to a row: node 85 stands in column 5 of row 2, at x = 700 and
            // y = 80.
            n.x = (i % 40) * 140;
            n.y = (i / 40) * 40;
            setcolor(n.color, i);
            n.bitmap = -1;
            n.linkname = "to" + std::to_string((i + 1) % nbnode);
            n.linktype = "edge";
            setcolor(n.linkcolor, i + 1);
            // The links form a ring, each node pointing at the next and node 999 back at node 0.
            // The load checks rely on that: the last node's target must be 0.
            n.target = (i + 1) % nbnode;
        }
        return v;
    }();
    return all;
}

zo_tgrapheditor *makegraph()
{
    // The caller owns the graph and releases it with zo_grapheditor_free.
    zo_tgrapheditor *g = zo_grapheditor_new();
    zo_grapheditor_setname(g, "garden");
    for (const Node &n : nodes()) {
        zo_grapheditor_insertnode(g);
        // The new node is looked up as the last one right after its insertion, and the pointer is
        // not kept across the next insertion.
        zo_tgrapheditornode *d = zo_grapheditor_getindexednode(g, g->nbnode - 1);
        zo_str_copy(d->name, n.name.c_str());
        zo_str_copy(d->type, n.type.c_str());
        d->x = n.x;
        d->y = n.y;
        std::memcpy(d->color, n.color, sizeof d->color);
        d->bitmap = n.bitmap;
    }
    // Links go in on a second pass, when all nodes exist, so that a target such as node 1 for node
    // 0 is already a valid index.
    for (int32_t i = 0; i < nbnode; i++) {
        const Node &n = nodes()[i];
        zo_tgrapheditornode *d = zo_grapheditor_getindexednode(g, i);
        zo_grapheditor_nodeinsertlink(g, d, n.target);
        // The link just inserted is taken to be the last of the node's list; its name, type and
        // color are filled in here, while the target went in with the insertion.
        zo_tgrapheditorlink *l = &d->link[d->nblink - 1];
        zo_str_copy(l->name, n.linkname.c_str());
        zo_str_copy(l->type, n.linktype.c_str());
        std::memcpy(l->color, n.linkcolor, sizeof l->color);
    }
    return g;
}

int32_t blockword(int32_t b, int32_t w)
{
    // Gives a repeatable value from 0 to 255 for word w of block b: block 10, word 3 is 310 + 51 =
    // 361, which wraps to 105. makegrid and packgrid must call it with the same word numbers to
    // describe the same grid.
    return (b * 31 + w * 17) & 255;
}

// The 41 stored words of a block, the runtime material words left out.
void blockwords(const zo_twbuilderblock &k, int32_t *out)
{
    // The order is a contract with BM_peer_loadgrid, which reads the words back by position: these
    // 13 first, then seven arrays of four slots, 41 in all. The out array must have room for them.
    const int32_t head[] = {k.flags,        k.ceilingshape, k.ceilinglevel, k.ceilingtexture,
                            k.cwalltexture, k.floorshape,   k.floorlevel,   k.floortexture,
                            k.fwalltexture, k.sector,       k.portal,       k.portalvalue,
                            k.collision};
    int32_t n = 0;
    for (int32_t v : head)
        out[n++] = v;
    for (const int32_t *a : {k.model, k.modelx, k.modely, k.modelz, k.anglex, k.angley, k.anglez})
        for (int32_t s = 0; s < ZO_WBUILDER_NBSLOT; s++)
            out[n++] = a[s];
}

void makegrid()
{
    zo_twbuilder *w = ptr_twbuilder;
    // Whatever grid the shared builder holds is released before its size and block pointer are
    // overwritten.
    zo_wbuilder_free();
    w->columns = w->rows = gridside;
    w->blocksize = 256.0f;
    const int32_t count = gridside * gridside;
    // Fields not set below stay zero, which packgrid reproduces with memset.
    w->block = (zo_twbuilderblock *)zo_mem_clearallocdebug(
        count * (int32_t)sizeof(zo_twbuilderblock), __FILE__, __LINE__);
    for (int32_t b = 0; b < count; b++) {
        zo_twbuilderblock &k = w->block[b];
        k.flags = 3;
        k.ceilinglevel = blockword(b, 1);
        k.floorlevel = blockword(b, 2);
        k.sector = blockword(b, 3);
        // Holds the block's own index, so the last block carries 65535 and the load checks can
        // tell that the grid was read to its end.
        k.collision = b;
        for (int32_t s = 0; s < ZO_WBUILDER_NBSLOT; s++) {
            k.model[s] = -1;
            k.modelx[s] = blockword(b, 4 + s);
        }
    }
}

std::vector<uint8_t> savetomemory(const char *name, void (*save)(int32_t))
{
    // The save callback gets only an open handle; creating the memory file, opening it for writing
    // with mode 0, closing it and removing it are all done here. The save benchmarks time this
    // whole sequence.
    zo_filememory_directcreate(name);
    int32_t h;
    zo_file_open(name, &h, 0);
    save(h);
    zo_file_close(h);
    void *buffer = nullptr;
    int32_t size = 0;
    zo_filememory_getbuffer(name, &buffer, &size);
    // The bytes are copied out before the memory file is uninstalled, so the result does not
    // depend on it afterwards.
    std::vector<uint8_t> b((uint8_t *)buffer, (uint8_t *)buffer + size);
    zo_filememory_uninstall(name);
    return b;
}

// savetomemory takes a plain function pointer with no argument for user data, so the graph to save
// is passed here. It must be set before savegraph runs; whoever sets it also frees the graph and
// resets it to null.
zo_tgrapheditor *savedgraph = nullptr;

void savegraph(int32_t h)
{
    zo_grapheditor_savechunck(savedgraph, h);
}

void savegrid(int32_t h)
{
    zo_wbuilder_savechunck(h);
}

struct Files {
    std::vector<uint8_t> graph, grid;
};

// The engine, started once, and the two files made with it.
const Files &files()
{
    // The lambda runs on the first call only, and its order matters: the driver starts first, then
    // the installs, and only then are the graph and grid built and saved.
    static const Files f = [] {
        bench_startdriver(512 << 20);
        zo_bitmap_install();
        zo_vub_install();
        zo_wbuilder_install();
        zo_tfield *field = zo_field_new();
        zo_field_insertkey(field, "orvandel_pack", "2", "");
        // Set before the first save, so both files and the saves timed later are made with the
        // same field in place.
        zo_sys_setfield(field);
        Files out;
        savedgraph = makegraph();
        out.graph = savetomemory("bench.grp", &savegraph);
        zo_grapheditor_free(savedgraph);
        savedgraph = nullptr;
        makegrid();
        out.grid = savetomemory("bench.wbr", &savegrid);
        zo_wbuilder_free();
        return out;
    }();
    return f;
}

void BM_zo_loadgraph(benchmark::State &state)
{
    const std::vector<uint8_t> &file = files().graph;
    // The bytes belong to the static Files record and so outlive the installed memory file.
    zo_filememory_directinstall("load.grp", file.data(), (int32_t)file.size());
    for (auto _ : state) {
        int32_t h;
        // Opened anew each round so that reading starts at the beginning; mode 1 reads. The open,
        // the close and the freeing of the graph are part of the timed round.
        zo_file_open("load.grp", &h, 1);
        zo_tgrapheditor *g = zo_grapheditor_loadchunck(h, (int32_t)file.size(), 0);
        zo_file_close(h);
        // Tests the pointer and the count before reaching into the last node, whose link closes
        // the ring at 0. A short load stops the program instead of yielding a fast but meaningless
        // time.
        if (!g || g->nbnode != nbnode || g->node[nbnode - 1].link[0].target != 0) {
            fprintf(stderr, "the graph did not load whole\n");
            abort();
        }
        zo_grapheditor_free(g);
    }
    zo_filememory_uninstall("load.grp");
    // Counts the engine's own file size, while the peer counts its msgpack buffer, so the byte
    // rates rest on different sizes; the times per round are the direct comparison.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.size());
}
BENCHMARK(BM_zo_loadgraph)->Name("toolsload/zo/graph1000")->Unit(benchmark::kMillisecond);

void BM_zo_loadgrid(benchmark::State &state)
{
    const std::vector<uint8_t> &file = files().grid;
    zo_filememory_directinstall("load.wbr", file.data(), (int32_t)file.size());
    for (auto _ : state) {
        int32_t h;
        zo_file_open("load.wbr", &h, 1);
        zo_wbuilder_loadchunck(h, (int32_t)file.size(), 0);
        zo_file_close(h);
        // The loader fills the shared builder, so the result is looked up there. The block pointer
        // is tested before the last block is indexed.
        const zo_twbuilder *w = ptr_twbuilder;
        if (w->columns != gridside || !w->block ||
            w->block[gridside * gridside - 1].collision != gridside * gridside - 1) {
            fprintf(stderr, "the grid did not load whole\n");
            abort();
        }
        // Releases the grid within the round, so each load begins from an emptied builder.
        zo_wbuilder_free();
    }
    zo_filememory_uninstall("load.wbr");
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.size());
}
BENCHMARK(BM_zo_loadgrid)->Name("toolsload/zo/grid256")->Unit(benchmark::kMillisecond);

// Saving, beside the loads: the packing of the graph's strings dominates it.
void BM_zo_savegraph(benchmark::State &state)
{
    files();
    // Built before the loop, so the rounds time the saving of one unchanged graph.
    savedgraph = makegraph();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = savetomemory("save.grp", &savegraph).size();
    zo_grapheditor_free(savedgraph);
    savedgraph = nullptr;
    state.counters["bytes"] = (double)bytes;
}
BENCHMARK(BM_zo_savegraph)->Name("toolssave/zo/graph1000")->Unit(benchmark::kMillisecond);

void BM_zo_savegrid(benchmark::State &state)
{
    files();
    // Fills the shared builder that savegrid writes from; it is saved unchanged in each round and
    // freed after the last.
    makegrid();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = savetomemory("save.wbr", &savegrid).size();
    zo_wbuilder_free();
    state.counters["bytes"] = (double)bytes;
}
BENCHMARK(BM_zo_savegrid)->Name("toolssave/zo/grid256")->Unit(benchmark::kMillisecond);

#if ZO_BENCH_MSGPACK
// The same values as msgpack: per node [name, type, x, y, [a, r, g, b], bitmap, [link
// name, link type, [a, r, g, b], target]]; per block its 41 stored words.
void packcolor(msgpack_packer *p, const int32_t *c)
{
    // An msgpack array header announces how many values follow, so this count and the loop must
    // change together.
    msgpack_pack_array(p, 4);
    for (int32_t i = 0; i < 4; i++)
        msgpack_pack_int32(p, c[i]);
}

void packstring(msgpack_packer *p, const std::string &s)
{
    // The header carries the length and the body is written without a terminating zero, which
    // readstring has to add.
    msgpack_pack_str(p, s.size());
    msgpack_pack_str_body(p, s.data(), s.size());
}

void packgraph(msgpack_sbuffer *buffer)
{
    msgpack_packer p;
    // The packer appends to the caller's buffer, which must be initialized already and is
    // destroyed by the caller.
    msgpack_packer_init(&p, buffer, msgpack_sbuffer_write);
    msgpack_pack_array(&p, nbnode);
    for (const Node &n : nodes()) {
        // Seven values a node, the link counting as one because it is a nested array of four.
        // BM_peer_loadgraph reads them by position, so a new field must be added in both places.
        msgpack_pack_array(&p, 7);
        packstring(&p, n.name);
        packstring(&p, n.type);
        msgpack_pack_int32(&p, n.x);
        msgpack_pack_int32(&p, n.y);
        packcolor(&p, n.color);
        msgpack_pack_int32(&p, n.bitmap);
        msgpack_pack_array(&p, 4);
        packstring(&p, n.linkname);
        packstring(&p, n.linktype);
        packcolor(&p, n.linkcolor);
        msgpack_pack_int32(&p, n.target);
    }
}

void packgrid(msgpack_sbuffer *buffer)
{
    static zo_twbuilderblock k; // every block's words as makegrid sets them
    msgpack_packer p;
    msgpack_packer_init(&p, buffer, msgpack_sbuffer_write);
    const int32_t count = gridside * gridside;
    msgpack_pack_array(&p, count);
    for (int32_t b = 0; b < count; b++) {
        // One block is reused for the whole grid, so it is cleared each time and the words not set
        // below go out as zero.
        std::memset(&k, 0, sizeof k);
        k.flags = 3;
        k.ceilinglevel = blockword(b, 1);
        k.floorlevel = blockword(b, 2);
        k.sector = blockword(b, 3);
        k.collision = b;
        for (int32_t s = 0; s < ZO_WBUILDER_NBSLOT; s++) {
            k.model[s] = -1;
            k.modelx[s] = blockword(b, 4 + s);
        }
        int32_t words[ZO_WBUILDER_BLOCKWORDS];
        blockwords(k, words);
        // The announced count must equal the number of words blockwords writes, or the blocks
        // after this one would be read out of step.
        msgpack_pack_array(&p, ZO_WBUILDER_BLOCKWORDS);
        for (int32_t v : words)
            msgpack_pack_int32(&p, v);
    }
}

void readcolor(const msgpack_object &o, int32_t *c)
{
    // Stops at four values or at the array's end, whichever comes first. Reading i64 also suits
    // the positive numbers msgpack-c stores as u64, since the two share a union and these values
    // are small.
    for (uint32_t i = 0; i < 4 && i < o.via.array.size; i++)
        c[i] = (int32_t)o.via.array.ptr[i].via.i64;
}

void readstring(const msgpack_object &o, char *out)
{
    // Keeps at most 511 bytes and adds the zero, so out needs 512 bytes in the worst case;
    // "node12" copies 6 bytes and ends at out[6].
    uint32_t n = o.via.str.size < 511 ? o.via.str.size : 511;
    std::memcpy(out, o.via.str.ptr, n);
    out[n] = 0;
}

// Unpacked into the engine's own records, as the engine's loader fills them.
void BM_peer_loadgraph(benchmark::State &state)
{
    msgpack_sbuffer buffer;
    msgpack_sbuffer_init(&buffer);
    packgraph(&buffer);
    // one zone large enough for every object, cleared between rounds, as the engine's
    // heap is made once
    msgpack_zone zone;
    // Unpacked data is far larger than packed: a small integer takes one byte in the buffer but a
    // whole msgpack_object in the zone, hence a multiple of the buffer's size.
    msgpack_zone_init(&zone, buffer.size * 32);
    for (auto _ : state) {
        msgpack_object all;
        // The offset starts at 0 each round so that the same buffer is unpacked from its
        // beginning.
        size_t off = 0;
        msgpack_unpack(buffer.data, buffer.size, &off, &zone, &all);
        const uint32_t n = all.via.array.size;
        zo_tgrapheditornode *node = (zo_tgrapheditornode *)std::calloc(n, sizeof *node);
        for (uint32_t i = 0; i < n; i++) {
            const msgpack_object *f = all.via.array.ptr[i].via.array.ptr;
            zo_tgrapheditornode &d = node[i];
            readstring(f[0], d.name);
            readstring(f[1], d.type);
            d.x = (int32_t)f[2].via.i64;
            d.y = (int32_t)f[3].via.i64;
            readcolor(f[4], d.color);
            d.bitmap = (int32_t)f[5].via.i64;
            const msgpack_object *l = f[6].via.array.ptr;
            d.nblink = 1;
            // The link gets its own allocation, zeroed like the nodes, and must be freed before
            // the node array that holds its pointer.
            d.link = (zo_tgrapheditorlink *)std::calloc(1, sizeof *d.link);
            readstring(l[0], d.link->name);
            readstring(l[1], d.link->type);
            readcolor(l[2], d.link->color);
            d.link->target = (int32_t)l[3].via.i64;
        }
        if (n != nbnode || node[nbnode - 1].link->target != 0) {
            fprintf(stderr, "msgpack's graph did not unpack whole\n");
            abort();
        }
        for (uint32_t i = 0; i < n; i++)
            std::free(node[i].link);
        std::free(node);
        // The unpacked objects live in the zone, so it is cleared only after their values have
        // been copied out and checked.
        msgpack_zone_clear(&zone);
    }
    msgpack_zone_destroy(&zone);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)buffer.size);
    msgpack_sbuffer_destroy(&buffer);
}
BENCHMARK(BM_peer_loadgraph)->Name("toolsload/peer/graph1000")->Unit(benchmark::kMillisecond);

void BM_peer_loadgrid(benchmark::State &state)
{
    msgpack_sbuffer buffer;
    msgpack_sbuffer_init(&buffer);
    packgrid(&buffer);
    // one zone large enough for every object, cleared between rounds, as the engine's
    // heap is made once
    msgpack_zone zone;
    msgpack_zone_init(&zone, buffer.size * 32);
    std::vector<zo_twbuilderblock> blocks; // its pages kept between rounds, as the heap's
    for (auto _ : state) {
        msgpack_object all;
        size_t off = 0;
        msgpack_unpack(buffer.data, buffer.size, &off, &zone, &all);
        const uint32_t n = all.via.array.size;
        // Resets every block to zero; after the first round the vector already has the capacity,
        // so nothing is allocated again.
        blocks.assign(n, zo_twbuilderblock());
        zo_twbuilderblock *block = blocks.data();
        for (uint32_t b = 0; b < n; b++) {
            const msgpack_object *w = all.via.array.ptr[b].via.array.ptr;
            zo_twbuilderblock &k = block[b];
            int32_t *head[] = {&k.flags,        &k.ceilingshape, &k.ceilinglevel, &k.ceilingtexture,
                               &k.cwalltexture, &k.floorshape,   &k.floorlevel,   &k.floortexture,
                               &k.fwalltexture, &k.sector,       &k.portal,       &k.portalvalue,
                               &k.collision};
            // One index runs through the head words and on into the arrays, so model[0] comes from
            // w[13] and modelx[0] from w[17].
            int32_t i = 0;
            for (int32_t *v : head)
                *v = (int32_t)w[i++].via.i64;
            for (int32_t *a : {k.model, k.modelx, k.modely, k.modelz, k.anglex, k.angley, k.anglez})
                for (int32_t s = 0; s < ZO_WBUILDER_NBSLOT; s++)
                    a[s] = (int32_t)w[i++].via.i64;
        }
        if (n != (uint32_t)(gridside * gridside) ||
            block[n - 1].collision != gridside * gridside - 1) {
            fprintf(stderr, "msgpack's grid did not unpack whole\n");
            abort();
        }
        msgpack_zone_clear(&zone);
    }
    msgpack_zone_destroy(&zone);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)buffer.size);
    msgpack_sbuffer_destroy(&buffer);
}
BENCHMARK(BM_peer_loadgrid)->Name("toolsload/peer/grid256")->Unit(benchmark::kMillisecond);

void BM_peer_savegraph(benchmark::State &state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        // A new buffer each round keeps its growth in the measured time, as the engine's save
        // creates a new memory file each round.
        msgpack_sbuffer buffer;
        msgpack_sbuffer_init(&buffer);
        packgraph(&buffer);
        bytes = buffer.size;
        msgpack_sbuffer_destroy(&buffer);
    }
    state.counters["bytes"] = (double)bytes;
}
BENCHMARK(BM_peer_savegraph)->Name("toolssave/peer/graph1000")->Unit(benchmark::kMillisecond);

void BM_peer_savegrid(benchmark::State &state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        msgpack_sbuffer buffer;
        msgpack_sbuffer_init(&buffer);
        packgrid(&buffer);
        // The size is read before the buffer is destroyed; each round packs the same grid, so the
        // last value stands for all.
        bytes = buffer.size;
        msgpack_sbuffer_destroy(&buffer);
    }
    state.counters["bytes"] = (double)bytes;
}
BENCHMARK(BM_peer_savegrid)->Name("toolssave/peer/grid256")->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char **argv)
{
    // Runs before any benchmark because BM_zo_register needs a started engine but does not call
    // files itself. It also keeps the building of the nodes out of the first timed round.
    files();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
