// The script compiler on a generated 10,000-line source, in lines per second, and three
// small programs (an integer loop, a float loop and a recursive fib) written as script
// source, compiled and run on the script machine beside the same programs in Lua 5.4
// when its development package is installed. Every program's answer is checked before
// it is timed; a wrong answer aborts the run.
#include "bench/bench_driver.h"
#include "engine/data/zo_texteditor.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/script/compiler/zo_vubcompiler.h"
#include "engine/script/zo_vub.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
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

constexpr int32_t sourcelines = 10000;
constexpr int32_t loops = 1000000;
constexpr int32_t fibof = 24;

// ---------------------------------------------------------------------------
// Console capture: the compiler reports its errors there.

std::string &consoletext()
{
    static std::string text;
    return text;
}

int32_t captureconsole()
{
    const char *line = (const char *)zo_plugin_callbackgetvoidparameter(0);
    consoletext() += line ? line : "";
    consoletext() += "\n";
    return 0;
}

[[noreturn]] void fail(const char *what, const std::string &detail)
{
    std::fprintf(stderr, "bench_compiler: %s\n%s\n", what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

// Compiles the source text into a class, or null after a compile error.
zo_tvub *compilesource(const std::string &source)
{
    zo_ttexteditor *document =
        zo_winbox_texteditorcreatefrombuffer(source.c_str(), (int32_t)source.size());
    if (!document)
        return nullptr;
    zo_vub_precompile(document);
    return zo_vub_finishprecompilation();
}

// ---------------------------------------------------------------------------
// The generated source: globals, four functions behind a jump, then repeated blocks of
// declarations, arithmetic, conditional chains, loops and calls, padded to the exact
// line count with assignments.

std::string generatesource(int32_t nbline)
{
    std::vector<std::string> lines;
    auto add = [&](const std::string &l) { lines.push_back(l); };
    add("rem generated workload of the compiler benchmark");
    add("declarefunction int,addmul,int,a,int,b");
    add("declarefunction float,scale,float,v,float,k");
    add("declarefunction nothing,bump,int,v");
    add("declarefunction int,clamp,int,v,int,lo,int,hi");
    for (int i = 0; i < 10; i++)
        add("dim g" + std::to_string(i) + ",int");
    for (int i = 0; i < 5; i++)
        add("dim f" + std::to_string(i) + ",float");
    add("dim i,int");
    add("dim j,int");
    add("goto const::start");
    for (const char *l : {"function addmul,a,b",
                          "dim t,int",
                          "t = a + b * 2",
                          "return t",
                          "endfunction",
                          "function scale,v,k",
                          "dim r,float",
                          "r = v * k + 0.25",
                          "return r",
                          "endfunction",
                          "function bump,v",
                          "g9 += v",
                          "endfunction",
                          "function clamp,v,lo,hi",
                          "if(v,<,lo)",
                          "return lo",
                          "elseif(v,>,hi)",
                          "return hi",
                          "endif",
                          "return v",
                          "endfunction",
                          "label start",
                          "g1 = 3",
                          "g2 = 7",
                          "f2 = 1.5",
                          "f3 = 0.75"})
        add(l);

    const size_t blocklines = 26;
    for (int k = 0; lines.size() + blocklines <= (size_t)nbline; k++) {
        std::string v = "v" + std::to_string(k);
        std::string g = "g" + std::to_string(k % 8);
        add("dim " + v + ",int");
        add(v + " = g1 + g2 * 3");
        add(g + " = " + v + " - g3 / 2");
        add("f1 = f2 * 0.5 + f3");
        add("if(g1,<,g2)");
        add("g4 = g4 + 1");
        add("elseif(g1,==,g2)");
        add("g5 = addmul(g1, " + v + ")");
        add("else");
        add("g6 = g6 - 1");
        add("endif");
        add("for(i,0,<,4,1)");
        add("g7 += i");
        add("next");
        add("bump(" + v + ")");
        add("f4 = scale(f1, 1.5)");
        add("j = 0");
        add("while(j,<,3)");
        add("j += 1");
        add("wend");
        add("if g8,>,0,and,g8,<,1000");
        add("g8 = clamp(g8 + " + std::to_string(k % 13) + ", 0, 999)");
        add("else");
        add("g8 = 1");
        add("endif");
        add("g0 = (g1 + " + v + ") * 2 - g9");
    }
    while (lines.size() < (size_t)nbline - 1)
        add("g3 = g3 + g0 * 2");
    add("end g8");

    std::string text;
    for (const std::string &l : lines)
        text += l + "\n";
    return text;
}

void BM_compile(benchmark::State &st)
{
    const std::string source = generatesource(sourcelines);
    int32_t nbline = 0;
    for (char c : source)
        nbline += c == '\n';
    if (nbline != sourcelines)
        fail("the generated source has the wrong length", std::to_string(nbline));

    // one checked compile and run before timing
    consoletext().clear();
    zo_tvub *c = compilesource(source);
    if (!c)
        fail("the generated source does not compile", consoletext());
    int32_t instructions = c->nbinstruction;
    if (instructions < sourcelines)
        fail("the generated source made too few instructions", std::to_string(instructions));
    if (zo_vub_execute(c, 0, 0, 0.0f, nullptr) != 0)
        fail("the generated program did not run to its end", consoletext());
    zo_vub_free(c);

    for (auto _ : st) {
        st.PauseTiming();
        zo_ttexteditor *document =
            zo_winbox_texteditorcreatefrombuffer(source.c_str(), (int32_t)source.size());
        st.ResumeTiming();
        zo_vub_precompile(document);
        c = zo_vub_finishprecompilation();
        st.PauseTiming();
        if (!c || c->nbinstruction != instructions)
            fail("a timed compile disagrees with the checked one", consoletext());
        zo_vub_free(c);
        st.ResumeTiming();
    }
    st.counters["lines"] = sourcelines;
    st.counters["instructions"] = instructions;
    st.counters["lines/s"] =
        benchmark::Counter((double)sourcelines, benchmark::Counter::kIsIterationInvariantRate);
}

// ---------------------------------------------------------------------------
// The three programs. The argument arrives in register 0; every program ends with its
// answer. Script integers are 32 bits wide, so the integer loop's sum wraps where Lua's
// 64-bit integers hold it; script floats are single precision where Lua's are double.

struct Program {
    const char *name;
    const char *vub;
    const char *lua; // a chunk that answers the function, called with the argument
    int32_t argument;
};

const Program programs[] = {
    {"intloop",
     "dim n,int\n"
     "dim i,int\n"
     "dim s,int\n"
     "n = $d0\n"
     "s = 0\n"
     "for(i,1,<=,n,1)\n"
     "s += i\n"
     "next\n"
     "end s\n",
     "return function(n)\n"
     "  local s = 0\n"
     "  for i = 1, n do\n"
     "    s = s + i\n"
     "  end\n"
     "  return s\n"
     "end\n",
     loops},
    {"floatloop",
     "dim n,int\n"
     "dim i,int\n"
     "dim x,float\n"
     "n = $d0\n"
     "x = 0.0\n"
     "i = 0\n"
     "while(i,<,n)\n"
     "x *= 0.999\n"
     "x += 0.5\n"
     "i += 1\n"
     "wend\n"
     "end x\n",
     "return function(n)\n"
     "  local x, i = 0.0, 0\n"
     "  while i < n do\n"
     "    x = x * 0.999\n"
     "    x = x + 0.5\n"
     "    i = i + 1\n"
     "  end\n"
     "  return x\n"
     "end\n",
     loops},
    {"fib",
     "declarefunction int,fib,int,n\n"
     "dim arg,int\n"
     "dim result,int\n"
     "arg = $d0\n"
     "goto const::start\n"
     "function fib,n\n"
     "dim r,int\n"
     "if n,<,2\n"
     "return n\n"
     "endif\n"
     "r = fib(n - 1) + fib(n - 2)\n"
     "return r\n"
     "endfunction\n"
     "label start\n"
     "result = fib(arg)\n"
     "end result\n",
     "local function fib(n)\n"
     "  if n < 2 then return n end\n"
     "  return fib(n - 1) + fib(n - 2)\n"
     "end\n"
     "return fib\n",
     fibof},
};

// The answers worked out here, in each language's number widths.
int64_t expectedint(const Program &p)
{
    if (std::strcmp(p.name, "intloop") == 0)
        return (int64_t)p.argument * (p.argument + 1) / 2;
    int64_t a = 0, b = 1;
    for (int32_t i = 0; i < p.argument; i++) {
        int64_t t = a + b;
        a = b;
        b = t;
    }
    return a;
}

float expectedfloat32(int32_t n)
{
    float x = 0.0f;
    for (int32_t i = 0; i < n; i++) {
        x = x * 0.999f;
        x = x + 0.5f;
    }
    return x;
}

double expectedfloat64(int32_t n)
{
    double x = 0.0;
    for (int32_t i = 0; i < n; i++) {
        x = x * 0.999;
        x = x + 0.5;
    }
    return x;
}

bool isfloat(const Program &p)
{
    return std::strcmp(p.name, "floatloop") == 0;
}

int32_t vubint()
{
    return (int32_t)ptr_tvubcontainer->variables[0].value;
}

float vubfloat()
{
    uint32_t bits = (uint32_t)(uintptr_t)ptr_tvubcontainer->variables[1].value;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void checkvub(const Program &p)
{
    char got[64], want[64];
    bool ok;
    if (isfloat(p)) {
        float w = expectedfloat32(p.argument);
        ok = vubfloat() == w;
        std::snprintf(got, sizeof got, "%.9g", (double)vubfloat());
        std::snprintf(want, sizeof want, "%.9g", (double)w);
    } else {
        int32_t w = (int32_t)(uint32_t)(uint64_t)expectedint(p); // 32-bit wrap
        ok = vubint() == w;
        std::snprintf(got, sizeof got, "%d", vubint());
        std::snprintf(want, sizeof want, "%d", w);
    }
    if (!ok)
        fail((std::string("vub/") + p.name + " answers a wrong value").c_str(),
             std::string("got ") + got + ", expected " + want);
}

void runvub(benchmark::State &st, const Program *p)
{
    consoletext().clear();
    zo_tvub *c = compilesource(p->vub);
    if (!c)
        fail((std::string("vub/") + p->name + " does not compile").c_str(), consoletext());
    zo_vub_resetnbexecutedinstruction();
    if (zo_vub_execute(c, 0, p->argument, 0.0f, nullptr) != 0)
        fail((std::string("vub/") + p->name + " did not run to its end").c_str(), consoletext());
    double instructions = (double)zo_vub_getnbexecutedinstruction();
    checkvub(*p);
    for (auto _ : st) {
        zo_vub_execute(c, 0, p->argument, 0.0f, nullptr);
        benchmark::DoNotOptimize(ptr_tvubcontainer->variables[0].value);
    }
    checkvub(*p); // the timed runs still answer right
    st.counters["instructions"] = instructions;
    zo_vub_free(c);
}

#if ZO_BENCH_LUA
void checklua(lua_State *L, const Program &p)
{
    bool ok;
    char got[64], want[64];
    if (isfloat(p)) {
        double w = expectedfloat64(p.argument);
        double g = lua_tonumber(L, -1);
        ok = lua_isnumber(L, -1) && g == w;
        std::snprintf(got, sizeof got, "%.17g", g);
        std::snprintf(want, sizeof want, "%.17g", w);
    } else {
        int64_t w = expectedint(p);
        lua_Integer g = lua_tointeger(L, -1);
        ok = lua_isinteger(L, -1) && g == w;
        std::snprintf(got, sizeof got, "%lld", (long long)g);
        std::snprintf(want, sizeof want, "%lld", (long long)w);
    }
    if (!ok)
        fail((std::string("lua/") + p.name + " answers a wrong value").c_str(),
             std::string("got ") + got + ", expected " + want);
}

void runlua(benchmark::State &st, const Program *p)
{
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, p->lua) != LUA_OK)
        fail((std::string("lua/") + p->name + " does not load").c_str(), lua_tostring(L, -1));
    int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
    lua_pushinteger(L, p->argument);
    lua_call(L, 1, 1);
    checklua(L, *p);
    lua_pop(L, 1);
    for (auto _ : st) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
        lua_pushinteger(L, p->argument);
        lua_call(L, 1, 1);
        lua_pop(L, 1);
    }
    lua_close(L);
}
#endif

// Prints the runs as usual, then the script machine's time beside Lua's per program.
class SideBySide : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-10s %12s %12s %10s\n", "program", "vub ms", "lua ms", "vub/lua");
        for (const Program &p : programs) {
            auto v = times.find(std::string("vub/") + p.name);
            auto l = times.find(std::string("lua/") + p.name);
            if (v == times.end())
                continue;
            if (l == times.end())
                std::printf("%-10s %12.3f %12s %10s\n", p.name, v->second, "-", "-");
            else
                std::printf("%-10s %12.3f %12.3f %10.2f\n", p.name, v->second, l->second,
                            v->second / l->second);
        }
    }

private:
    std::map<std::string, double> times; // in the runs' unit, milliseconds
};

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(256 << 20);
    zo_vub_install();
    zo_plugin_callbackinsert("zo_driver_printconsolcb", (zo_tfunction)&captureconsole);
    // one class stays loaded, so the registers and stacks outlive each benchmark's class
    if (!compilesource("nop\n"))
        fail("the resident class does not compile", consoletext());

    benchmark::RegisterBenchmark("compile/10000lines", &BM_compile)
        ->MinTime(3.0)
        ->Unit(benchmark::kMillisecond);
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
    SideBySide reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
