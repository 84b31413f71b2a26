// The script machine beside Lua 5.4 on the same three programs, compiled by each
// one's own compiler: a loop summing 1 to 10^7, an array of 10^6 ints filled and
// summed, and a recursive fib(27). The script language has no arrays: its array program
// stores and reads ints in a block with pokeint and peekint, and Lua's the same values
// in a table whose slots exist before the timed call (each row's label says which). Each
// pair is named vm/zo/<program> and vm/peer/<program>; the peer is left out when Lua's
// development package is missing.
#include "bench/bench_driver.h"
#include "engine/data/zo_texteditor.h"
#include "engine/script/compiler/zo_vubcompiler.h"
#include "engine/script/zo_vub.h"

#include <benchmark/benchmark.h>

#include <cstdint>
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

namespace
{

constexpr int32_t arraysize = 1000000;

struct Program {
    const char *name;
    const char *zo;                 // runs from label main; the array's address comes in $a0
    const char *lua;                // a chunk that answers the function to call
    const char *zolabel, *lualabel; // what each side works on, where it differs
};

const Program programs[] = {
    {"loop",
     "dim i,int\n"
     "dim s,int\n"
     "label main\n"
     "s = 0\n"
     "for(i,1,<=,10000000,1)\n"
     "s += i\n"
     "next\n"
     "end s\n",
     "return function()\n"
     "  local s = 0\n"
     "  for i = 1, 10000000 do s = s + i end\n"
     "  return s\n"
     "end\n",
     nullptr, nullptr},
    {"array",
     "dim i,int\n"
     "dim s,int\n"
     "dim o,int\n"
     "dim p,long\n"
     "label main\n"
     "p = $a0\n"
     "o = 0\n"
     "for(i,0,<,1000000,1)\n"
     "pokeint p,o,i\n"
     "o += 4\n"
     "next\n"
     "s = 0\n"
     "o = 0\n"
     "for(i,0,<,1000000,1)\n"
     "peekint p,o\n"
     "s += $d0\n"
     "o += 4\n"
     "next\n"
     "end s\n",
     // the table's million slots made when the chunk loads, as the block is made before
     // the script runs: the timed call only stores and reads
     "local t = {}\n"
     "for i = 1, 1000000 do t[i] = 0 end\n"
     "return function()\n"
     "  for i = 1, 1000000 do t[i] = i - 1 end\n"
     "  local s = 0\n"
     "  for i = 1, 1000000 do s = s + t[i] end\n"
     "  return s\n"
     "end\n",
     "pokeint/peekint over a block of 10^6 ints",
     "a table of 10^6 slots made before the timed call"},
    {"fib",
     "declarefunction int,fib,int,n\n"
     "goto const::main\n"
     "function fib,n\n"
     "dim r,int\n"
     "if n,<,2\n"
     "return n\n"
     "endif\n"
     "r = fib(n - 1) + fib(n - 2)\n"
     "return r\n"
     "endfunction\n"
     "label main\n"
     "$d1 = fib(27)\n"
     "end $d1\n",
     "local function fib(n)\n"
     "  if n < 2 then return n end\n"
     "  return fib(n - 1) + fib(n - 2)\n"
     "end\n"
     "return function() return fib(27) end\n",
     nullptr, nullptr},
};

zo_tvub *compile(const char *source)
{
    zo_ttexteditor *document =
        zo_winbox_texteditorcreatefrombuffer(source, (int32_t)strlen(source));
    zo_vub_precompile(document);
    return zo_vub_finishprecompilation();
}

void runzo(benchmark::State &st, const Program *p)
{
    zo_tvub *c = compile(p->zo);
    if (!c) {
        st.SkipWithError("the program did not compile");
        return;
    }
    std::vector<int32_t> array(arraysize);
    int32_t start = zo_vub_getlabeladress(c, "main");
    for (auto _ : st) {
        zo_vub_execute(c, start, 0, 0.0f, array.data());
        benchmark::DoNotOptimize(ptr_tvubcontainer->variables[0].value);
    }
    st.counters["result"] = (double)(int32_t)ptr_tvubcontainer->variables[0].value;
    if (p->zolabel)
        st.SetLabel(p->zolabel);
    zo_vub_free(c);
}

#if ZO_BENCH_LUA
void runpeer(benchmark::State &st, const Program *p)
{
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, p->lua) != LUA_OK) {
        st.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    int64_t result = 0;
    for (auto _ : st) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
        lua_call(L, 0, 1);
        result = (int64_t)lua_tointeger(L, -1);
        lua_pop(L, 1);
    }
    // the script machine's ints wrap at 32 bits
    st.counters["result"] = (double)(int32_t)(uint32_t)(uint64_t)result;
    if (p->lualabel)
        st.SetLabel(p->lualabel);
    lua_close(L);
}
#endif

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(64 << 20);
    zo_vub_install();
    for (const Program &p : programs) {
        const Program *pp = &p;
        benchmark::RegisterBenchmark((std::string("vm/zo/") + p.name).c_str(),
                                     [pp](benchmark::State &st) { runzo(st, pp); })
            ->Unit(benchmark::kMillisecond);
#if ZO_BENCH_LUA
        benchmark::RegisterBenchmark((std::string("vm/peer/") + p.name).c_str(),
                                     [pp](benchmark::State &st) { runpeer(st, pp); })
            ->Unit(benchmark::kMillisecond);
#endif
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
