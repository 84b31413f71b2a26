// The script machine on three small programs (an integer loop, a float loop and a
// recursive fib), in time per executed instruction, beside the same programs in Lua
// 5.4 when its development package is installed. Lua's instructions are counted once
// with a count hook; the timed runs go without it.
#include "bench/bench_driver.h"
#include "engine/script/zo_vub.h"
#include "tests/support/zo_testasm.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#if ZO_BENCH_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace
{

// Loop counts and the fib argument.
constexpr int32_t loops = 1000000;
constexpr int32_t fibof = 24;

struct Program {
    const char *name;
    const char *vub;
    const char *lua; // a chunk that answers the function, called with the argument
    int32_t argument;
};

const Program programs[] = {
    {"intloop",
     "class IntLoop\n"
     "label main\n"
     "  mov $d1,0\n"
     "  mov $d2,0\n"
     "label loop\n"
     "  add $d2,1\n"
     "  add $d1,$d2\n"
     "  iflow $d2,$d0,loop\n"
     "  end $d1\n",
     "return function(n)\n"
     "  local s, i = 0, 0\n"
     "  repeat\n"
     "    i = i + 1\n"
     "    s = s + i\n"
     "  until i >= n\n"
     "  return s\n"
     "end\n",
     loops},
    {"floatloop",
     "class FloatLoop\n"
     "label main\n"
     "  mov $f1,0.0\n"
     "  mov $d2,0\n"
     "label loop\n"
     "  mul $f1,0.999\n"
     "  add $f1,0.5\n"
     "  add $d2,1\n"
     "  iflow $d2,$d0,loop\n"
     "  end $f1\n",
     "return function(n)\n"
     "  local x, i = 0.0, 0\n"
     "  repeat\n"
     "    x = x * 0.999\n"
     "    x = x + 0.5\n"
     "    i = i + 1\n"
     "  until i >= n\n"
     "  return x\n"
     "end\n",
     loops},
    {"fib",
     "class Fib\n"
     "label main\n"
     "  callfunction fib,$d0\n"
     "  pop 0\n"
     "  end $d0\n"
     "label fib\n"
     "  get $d1,0\n"
     "  iflow $d1,2,small\n"
     "  sub $d1,1\n"
     "  callfunction fib,$d1\n"
     "  pop 0\n"
     "  push $d0\n"
     "  get $d1,1\n"
     "  sub $d1,2\n"
     "  callfunction fib,$d1\n"
     "  pop 0\n"
     "  pop $d3\n"
     "  add $d0,$d3\n"
     "  return $d0\n"
     "label small\n"
     "  return $d1\n",
     "local function fib(n)\n"
     "  if n < 2 then return n end\n"
     "  return fib(n - 1) + fib(n - 2)\n"
     "end\n"
     "return fib\n",
     fibof},
};

// Time per executed instruction, and per whole run for the side-by-side ratio.
void setcounters(benchmark::State &st, double instructions)
{
    st.counters["instructions"] = instructions;
    st.counters["time/instruction"] =
        benchmark::Counter(instructions * (double)st.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runvub(benchmark::State &st, const Program *p)
{
    std::string error;
    zo_tvub *c = zotest::assemble(p->vub, &error);
    if (!c) {
        st.SkipWithError(error.c_str());
        return;
    }
    int32_t start = zo_vub_getlabeladress(c, "main");
    zo_vub_resetnbexecutedinstruction();
    zo_vub_execute(c, start, p->argument, 0.0f, nullptr);
    double instructions = (double)zo_vub_getnbexecutedinstruction();
    int32_t first = ptr_tvubcontainer->variables[0].value;
    for (auto _ : st) {
        zo_vub_execute(c, start, p->argument, 0.0f, nullptr);
        benchmark::DoNotOptimize(ptr_tvubcontainer->variables[0].value);
    }
    if ((int32_t)ptr_tvubcontainer->variables[0].value != first)
        st.SkipWithError("runs disagree");
    setcounters(st, instructions);
    zo_vub_free(c);
}

#if ZO_BENCH_LUA
int64_t luacount = 0;
void luacounthook(lua_State *, lua_Debug *)
{
    luacount++;
}

void runlua(benchmark::State &st, const Program *p)
{
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, p->lua) != LUA_OK) {
        st.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    auto call = [&]() {
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
        lua_pushinteger(L, p->argument);
        lua_call(L, 1, 1);
        lua_pop(L, 1);
    };
    luacount = 0;
    lua_sethook(L, &luacounthook, LUA_MASKCOUNT, 1);
    call();
    lua_sethook(L, nullptr, 0, 0);
    double instructions = (double)luacount;
    for (auto _ : st)
        call();
    setcounters(st, instructions);
    lua_close(L);
}
#endif

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(64 << 20);
    zo_vub_install();
    // one class stays loaded, so the registers and stacks outlive each benchmark's class
    zotest::assemble("class Keep\n  nop\n");
    for (const Program &p : programs) {
        const Program *pp = &p;
        benchmark::RegisterBenchmark((std::string("vub/") + p.name).c_str(),
                                     [pp](benchmark::State &st) { runvub(st, pp); })
            ->Unit(benchmark::kMillisecond);
#if ZO_BENCH_LUA
        benchmark::RegisterBenchmark((std::string("lua/") + p.name).c_str(),
                                     [pp](benchmark::State &st) { runlua(st, pp); })
            ->Unit(benchmark::kMillisecond);
#endif
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
