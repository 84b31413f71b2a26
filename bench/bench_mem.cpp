// The engine's memory manager against the host's malloc/free/realloc on allocation
// traces recorded from a real program: Lua 5.4 running three scripts (strings,
// short-lived objects, compiling generated chunks) through an allocator hook that
// records every call. The traces are recorded at start and replayed identically by
// both sides, beside a synthetic churn of random sizes (the only trace without Lua's
// development package).
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#if ZO_BENCH_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace
{

// One call of a trace: a new block in an empty slot, a free, or a resize of a full slot.
enum Kind : int32_t { ALLOC, FREE, RESIZE };
struct Op {
    Kind kind;
    int32_t slot;
    int32_t size;
};

struct Trace {
    std::vector<Op> ops;
    int32_t slots = 0;
};

// Records calls by block address, naming each live block by a reused slot number.
struct Recorder {
    Trace trace;
    std::unordered_map<uintptr_t, int32_t> slotof; // by address
    std::vector<int32_t> spare;

    int32_t take()
    {
        if (spare.empty())
            return trace.slots++;
        int32_t s = spare.back();
        spare.pop_back();
        return s;
    }
    void alloc(uintptr_t p, size_t size)
    {
        int32_t s = take();
        slotof[p] = s;
        trace.ops.push_back({ALLOC, s, (int32_t)size});
    }
    void free(uintptr_t p)
    {
        auto it = slotof.find(p);
        trace.ops.push_back({FREE, it->second, 0});
        spare.push_back(it->second);
        slotof.erase(it);
    }
    void resize(uintptr_t from, uintptr_t to, size_t size)
    {
        auto it = slotof.find(from);
        int32_t s = it->second;
        slotof.erase(it);
        slotof[to] = s;
        trace.ops.push_back({RESIZE, s, (int32_t)size});
    }
};

#if ZO_BENCH_LUA
void *luarecord(void *ud, void *ptr, size_t, size_t nsize)
{
    Recorder *r = (Recorder *)ud;
    uintptr_t old = (uintptr_t)ptr;
    if (nsize == 0) {
        if (ptr) {
            r->free(old);
            std::free(ptr);
        }
        return nullptr;
    }
    void *p = std::realloc(ptr, nsize);
    if (p) {
        if (old)
            r->resize(old, (uintptr_t)p, nsize);
        else
            r->alloc((uintptr_t)p, nsize);
    }
    return p;
}

const char *const scripts[] = {
    // strings: formatting, sorting, concatenation, pattern matching
    "local t = {}\n"
    "for i = 1, 40000 do t[#t + 1] = string.format('item %d %s', i, tostring(i * 3.7)) end\n"
    "table.sort(t)\n"
    "local s = table.concat(t, ',', 1, 8000)\n"
    "local words = {}\n"
    "for w in s:gmatch('[^,]+') do words[#words + 1] = w:upper():rep(2) end\n"
    "local counts = {}\n"
    "for i = 1, #t do local k = t[i]:sub(1, 8); counts[k] = (counts[k] or 0) + 1 end\n",
    // objects: frames of short-lived records and closures over a live set
    "local live = {}\n"
    "for frame = 1, 150 do\n"
    "  for i = 1, 400 do\n"
    "    local o = {x = i, y = frame, name = 'o' .. i, tags = {i, i + 1, i + 2}}\n"
    "    live[(frame * 400 + i) % 2500 + 1] = o\n"
    "  end\n"
    "  local sum = 0\n"
    "  local f = function(a) return a.x + a.y + #a.tags end\n"
    "  for _, o in pairs(live) do sum = sum + f(o) end\n"
    "end\n",
    // compile: generated chunks through the parser, then run
    "for i = 1, 250 do\n"
    "  local src = {}\n"
    "  for j = 1, 40 do\n"
    "    src[#src + 1] = ('local v%d = %d * %d + (%d or 0)'):format(j, i, j, j)\n"
    "  end\n"
    "  src[#src + 1] = 'return v1 + v40'\n"
    "  local fn = load(table.concat(src, '\\n'))\n"
    "  fn()\n"
    "end\n",
};
const char *const scriptnames[] = {"lua-strings", "lua-objects", "lua-compile"};

Trace record(const char *script)
{
    Recorder r;
    lua_State *L = lua_newstate(luarecord, &r);
    luaL_openlibs(L);
    if (luaL_dostring(L, script) != 0)
        std::abort();
    lua_close(L);
    return r.trace;
}
#endif

// Synthetic stand-ins: random sizes from 8 B to 64 KiB with frees and resizes.
Trace randomchurn(size_t count, int32_t slots)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> logsize(std::log(8.0), std::log(65536.0));
    std::vector<bool> full((size_t)slots);
    Trace t;
    t.slots = slots;
    while (t.ops.size() < count) {
        int32_t s = (int32_t)(rng() % (uint32_t)slots);
        int32_t size = (int32_t)std::exp(logsize(rng));
        if (full[(size_t)s] && rng() % 3 != 0) {
            t.ops.push_back({FREE, s, 0});
            full[(size_t)s] = false;
        } else {
            t.ops.push_back({full[(size_t)s] ? RESIZE : ALLOC, s, size});
            full[(size_t)s] = true;
        }
    }
    for (int32_t s = 0; s < slots; s++)
        if (full[(size_t)s])
            t.ops.push_back({FREE, s, 0});
    return t;
}

void *hostalloc(int32_t size)
{
    return std::malloc((size_t)size);
}

void hostfree(void *p)
{
    std::free(p);
}

void *hostresize(void *p, int32_t size)
{
    return std::realloc(p, (size_t)size);
}

// The manager as the game runs it: a 1 MiB first heap from the driver and a 64 MiB
// custom heap over platform memory.
struct Manager {
    void *arena;
    explicit Manager(int32_t mode) : arena(std::malloc(64u << 20))
    {
        ptr_tplugin->rawalloc = hostalloc;
        ptr_tplugin->rawfree = hostfree;
        ptr_tplugin->rawresize = hostresize;
        zo_sys_setdebugmode(mode);
        zo_lowmem_init(1048576);
        zo_lowmem_addcustomheap(arena, 64 << 20);
    }
    ~Manager()
    {
        zo_lowmem_reset();
        zo_sys_setdebugmode(0);
        std::free(arena);
    }
};

void replaymanager(const Trace &t, std::vector<void *> &slots)
{
    for (const Op &op : t.ops) {
        void *&p = slots[(size_t)op.slot];
        switch (op.kind) {
        case ALLOC:
            p = zo_lowmem_allocdebug(op.size, "bench", 1);
            *(volatile uint8_t *)p = 1;
            break;
        case FREE:
            zo_lowmem_deallocdebug(p, "bench", 2);
            break;
        case RESIZE:
            p = zo_lowmem_reallocdebug(p, op.size, "bench", 3);
            break;
        }
    }
}

void replaymalloc(const Trace &t, std::vector<void *> &slots)
{
    for (const Op &op : t.ops) {
        void *&p = slots[(size_t)op.slot];
        switch (op.kind) {
        case ALLOC:
            p = std::malloc((size_t)op.size);
            *(volatile uint8_t *)p = 1;
            break;
        case FREE:
            std::free(p);
            break;
        case RESIZE:
            p = std::realloc(p, (size_t)op.size);
            break;
        }
    }
}

// mode -1: the host's malloc; 0..2: the manager in that debug mode.
void run(benchmark::State &state, const Trace *t, int32_t mode)
{
    // one replay before the timed ones: both sides start with their memory touched
    std::vector<void *> slots((size_t)t->slots);
    if (mode < 0) {
        replaymalloc(*t, slots);
        for (auto _ : state)
            replaymalloc(*t, slots);
    } else {
        Manager manager(mode);
        replaymanager(*t, slots);
        for (auto _ : state)
            replaymanager(*t, slots);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)t->ops.size());
}

// Each trace as a pair mem/zo/<trace> and mem/peer/<trace> (debug mode 0), and the
// manager's debug modes beside them.
void registertrace(const std::string &name, const Trace *t)
{
    benchmark::RegisterBenchmark(("mem/zo/" + name).c_str(), run, t, 0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("mem/peer/" + name).c_str(), run, t, -1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("mem/zo-debug1/" + name).c_str(), run, t, 1)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    static std::vector<Trace> traces;
    std::vector<std::string> names;
#if ZO_BENCH_LUA
    for (size_t i = 0; i < sizeof scripts / sizeof scripts[0]; i++) {
        traces.push_back(record(scripts[i]));
        names.push_back(scriptnames[i]);
    }
#endif
    traces.push_back(randomchurn(20000, 512));
    names.push_back("churn");
    for (size_t i = 0; i < traces.size(); i++)
        registertrace(names[i], &traces[i]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
