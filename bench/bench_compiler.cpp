// The script compiler in lines per second on two generated 20,000-line sources, beside
// Lua 5.4's loading of the same programs written in Lua (when its development package
// is installed): "blocks", repeated blocks of declarations, arithmetic, conditions,
// loops and calls after four functions, and "functions", 690 small functions full of
// nested blocks whose generated labels meet, then a call of each. Both shapes are also
// compiled at 2,000, 20,000 and 200,000 lines, whose time per line must stay flat; dim
// sources of 1,000 to 50,000 lines compiled and released, likewise; and three small
// programs (an integer loop, a float loop and a recursive fib) compiled and run on the
// script machine beside the same programs in Lua. Every program's answer is checked
// before it is timed; a wrong answer aborts the run. Names pair the engine and its
// peer: ".../zo/..." and ".../peer/...". With ZO_BENCH_COMPILER_SAVE naming a folder,
// the checked compile of each generated source is saved there, so two builds' outputs
// can be compared byte for byte.
#include "bench/bench_driver.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/script/compiler/zo_vubcompiler.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubclass.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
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

constexpr int32_t sourcelines = 20000;
// the "functions" shape: 690 functions in 20,000 lines, in proportion at other sizes
constexpr int32_t functionsper20000 = 690;
// lines per second both shapes must reach, and the most the time per line may grow
// from the smallest to the largest source
constexpr double targetrate = 250000.0;
constexpr double targetgrowth = 1.3;
constexpr int32_t scalesizes[] = {2000, 20000, 200000};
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

std::string joinlines(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &l : lines)
        text += l + "\n";
    return text;
}

std::string generateblocks(int32_t nbline)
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
    return joinlines(lines);
}

int32_t functioncount(int32_t nbline)
{
    return (int32_t)((int64_t)nbline * functionsper20000 / sourcelines);
}

// The functions shape: a declaration of each function, the globals, then each function
// (26 lines of nested conditions and loops, whose end labels meet on one instruction),
// then a call of each, padded to the exact line count with assignments.
std::string generatefunctions(int32_t nbline)
{
    const int32_t nbfunction = functioncount(nbline);
    std::vector<std::string> lines;
    auto add = [&](const std::string &l) { lines.push_back(l); };
    add("rem generated many-function workload of the compiler benchmark");
    for (int32_t k = 0; k < nbfunction; k++)
        add("declarefunction int,fn" + std::to_string(k) + ",int,a,int,b");
    for (int i = 0; i < 10; i++)
        add("dim g" + std::to_string(i) + ",int");
    add("dim i,int");
    add("goto const::start");
    for (int32_t k = 0; k < nbfunction; k++) {
        add("function fn" + std::to_string(k) + ",a,b");
        add("dim t,int");
        add("dim u,int");
        add("t = b * " + std::to_string(k % 7 + 1) + " + a");
        add("u = 0");
        add("if(t,<,10)");
        add("if(a,>,b)");
        add("t = t + 1");
        add("else");
        add("t = t - 1");
        add("endif");
        add("elseif(t,==,10)");
        add("t = 0");
        add("endif");
        add("for(i,0,<,3,1)");
        add("if(u,>,100)");
        add("u = 0");
        add("endif");
        add("next");
        add("while(u,<,5)");
        add("u += 1");
        add("wend");
        add("t = t + u");
        add("t = t - " + std::to_string(k % 5));
        add("return t");
        add("endfunction");
    }
    add("label start");
    for (int32_t k = 0; k < nbfunction; k++)
        add("g" + std::to_string(k % 8) + " = fn" + std::to_string(k) + "(g" +
            std::to_string((k + 1) % 8) + ", " + std::to_string(k % 11) + ")");
    while (lines.size() < (size_t)nbline - 1)
        add("g3 = g3 + g0 * 2");
    add("end g3");
    return joinlines(lines);
}

#if ZO_BENCH_LUA
// The same program in Lua, line for line: globals for the script's shared variables,
// local functions for its functions.
std::string generateluablocks(int32_t nbline)
{
    std::vector<std::string> lines;
    auto add = [&](const std::string &l) { lines.push_back(l); };
    add("-- generated workload of the compiler benchmark");
    add("local addmul");
    add("local scale");
    add("local bump");
    add("local clamp");
    for (int i = 0; i < 10; i++)
        add("g" + std::to_string(i) + " = 0");
    for (int i = 0; i < 5; i++)
        add("f" + std::to_string(i) + " = 0.0");
    add("i = 0");
    add("j = 0");
    add("do");
    for (const char *l : {"function addmul(a, b)",
                          "local t = 0",
                          "t = a + b * 2",
                          "return t",
                          "end",
                          "function scale(v, k)",
                          "local r = 0.0",
                          "r = v * k + 0.25",
                          "return r",
                          "end",
                          "function bump(v)",
                          "g9 = g9 + v",
                          "end",
                          "function clamp(v, lo, hi)",
                          "if v < lo then",
                          "return lo",
                          "elseif v > hi then",
                          "return hi",
                          "end",
                          "return v",
                          "end",
                          "end",
                          "g1 = 3",
                          "g2 = 7",
                          "f2 = 1.5",
                          "f3 = 0.75"})
        add(l);

    const size_t blocklines = 26;
    for (int k = 0; lines.size() + blocklines <= (size_t)nbline; k++) {
        std::string v = "v" + std::to_string(k);
        std::string g = "g" + std::to_string(k % 8);
        add(v + " = 0");
        add(v + " = g1 + g2 * 3");
        add(g + " = " + v + " - g3 // 2");
        add("f1 = f2 * 0.5 + f3");
        add("if g1 < g2 then");
        add("g4 = g4 + 1");
        add("elseif g1 == g2 then");
        add("g5 = addmul(g1, " + v + ")");
        add("else");
        add("g6 = g6 - 1");
        add("end");
        add("for i = 0, 3 do");
        add("g7 = g7 + i");
        add("end");
        add("bump(" + v + ")");
        add("f4 = scale(f1, 1.5)");
        add("j = 0");
        add("while j < 3 do");
        add("j = j + 1");
        add("end");
        add("if g8 > 0 and g8 < 1000 then");
        add("g8 = clamp(g8 + " + std::to_string(k % 13) + ", 0, 999)");
        add("else");
        add("g8 = 1");
        add("end");
        add("g0 = (g1 + " + v + ") * 2 - g9");
    }
    while (lines.size() < (size_t)nbline - 1)
        add("g3 = g3 + g0 * 2");
    add("return g8");
    return joinlines(lines);
}

// The functions shape in Lua, line for line; the functions are globals, as a chunk
// holds at most 200 locals.
std::string generateluafunctions(int32_t nbline)
{
    const int32_t nbfunction = functioncount(nbline);
    std::vector<std::string> lines;
    auto add = [&](const std::string &l) { lines.push_back(l); };
    add("-- generated many-function workload of the compiler benchmark");
    for (int32_t k = 0; k < nbfunction; k++)
        add("fn" + std::to_string(k) + " = nil");
    for (int i = 0; i < 10; i++)
        add("g" + std::to_string(i) + " = 0");
    add("i = 0");
    add("do");
    for (int32_t k = 0; k < nbfunction; k++) {
        add("function fn" + std::to_string(k) + "(a, b)");
        add("local t = 0");
        add("local u = 0");
        add("t = b * " + std::to_string(k % 7 + 1) + " + a");
        add("u = 0");
        add("if t < 10 then");
        add("if a > b then");
        add("t = t + 1");
        add("else");
        add("t = t - 1");
        add("end");
        add("elseif t == 10 then");
        add("t = 0");
        add("end");
        add("for i = 0, 2 do");
        add("if u > 100 then");
        add("u = 0");
        add("end");
        add("end");
        add("while u < 5 do");
        add("u = u + 1");
        add("end");
        add("t = t + u");
        add("t = t - " + std::to_string(k % 5));
        add("return t");
        add("end");
    }
    add("end");
    for (int32_t k = 0; k < nbfunction; k++)
        add("g" + std::to_string(k % 8) + " = fn" + std::to_string(k) + "(g" +
            std::to_string((k + 1) % 8) + ", " + std::to_string(k % 11) + ")");
    while (lines.size() < (size_t)nbline - 1)
        add("g3 = g3 + g0 * 2");
    add("return g3");
    return joinlines(lines);
}
#endif

// The two shapes of generated source, by name.
struct Shape {
    const char *name;
    std::string (*vub)(int32_t nbline);
#if ZO_BENCH_LUA
    std::string (*lua)(int32_t nbline);
#endif
};

const Shape shapes[] = {
#if ZO_BENCH_LUA
    {"blocks", &generateblocks, &generateluablocks},
    {"functions", &generatefunctions, &generateluafunctions},
#else
    {"blocks", &generateblocks},
    {"functions", &generatefunctions},
#endif
};

int32_t countlines(const std::string &text)
{
    int32_t n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// Saves the class through a memory file of the engine, then to the host file.
void saveclass(zo_tvub *c, const char *hostname)
{
    const char *memoryname = "bench_compiler.vub";
    zo_filememory_directcreate(memoryname);
    void *buffer = nullptr;
    int32_t size = 0;
    if (zo_vub_save(c, memoryname) == 0)
        zo_filememory_getbuffer(memoryname, &buffer, &size);
    FILE *out = buffer ? std::fopen(hostname, "wb") : nullptr;
    bool written = out && std::fwrite(buffer, 1, (size_t)size, out) == (size_t)size;
    if (out)
        written = std::fclose(out) == 0 && written;
    zo_filememory_uninstall(memoryname);
    if (!written)
        fail("the compiled class could not be saved", hostname);
}

void BM_compile(benchmark::State &st, const Shape *shape, int32_t nbline)
{
    const std::string source = shape->vub(nbline);
    if (countlines(source) != nbline)
        fail("the generated source has the wrong length", std::to_string(countlines(source)));

    // one checked compile and run before timing
    consoletext().clear();
    zo_tvub *c = compilesource(source);
    if (!c)
        fail("the generated source does not compile", consoletext());
    int32_t instructions = c->nbinstruction;
    if (instructions < nbline / 2)
        fail("the generated source made too few instructions", std::to_string(instructions));
    // saved on the row's first call only: the compiler numbers its temporary classes, so a
    // later call's output differs in that name with how many compiles came before
    static std::set<std::string> saved;
    const std::string row = shape->name + std::to_string(nbline);
    if (const char *folder = std::getenv("ZO_BENCH_COMPILER_SAVE"))
        if (saved.insert(row).second)
            saveclass(c, (std::string(folder) + "/" + row + ".vux").c_str());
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
    st.counters["lines"] = nbline;
    st.counters["instructions"] = instructions;
}

#if ZO_BENCH_LUA
void BM_compilelua(benchmark::State &st, const Shape *shape, int32_t nbline)
{
    const std::string source = shape->lua(nbline);
    if (countlines(source) != nbline)
        fail("the generated Lua source has the wrong length", std::to_string(countlines(source)));
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    // one checked load and run before timing
    if (luaL_loadbuffer(L, source.data(), source.size(), "generated") != LUA_OK ||
        lua_pcall(L, 0, 1, 0) != LUA_OK)
        fail("the generated Lua source does not run", lua_tostring(L, -1));
    lua_pop(L, 1);
    for (auto _ : st) {
        if (luaL_loadbuffer(L, source.data(), source.size(), "generated") != LUA_OK)
            fail("the generated Lua source does not load", lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_close(L);
    st.counters["lines"] = nbline;
}
#endif

// N dim lines compiled and the class released again, as the script tools do: the time
// per line must stay flat as N grows.
std::string dimsource(int32_t n)
{
    std::string text = "label main\n";
    for (int32_t i = 0; i < n; i++)
        text += "dim v" + std::to_string(i) + ",int\n";
    return text + "end 0\n";
}

void BM_dims(benchmark::State &st, int32_t n)
{
    const std::string source = dimsource(n);
    consoletext().clear();
    zo_tvub *c = compilesource(source);
    if (!c || c->nbvariable != n)
        fail("the dim source does not compile", consoletext());
    zo_vub_free(c);
    for (auto _ : st) {
        st.PauseTiming();
        zo_ttexteditor *document =
            zo_winbox_texteditorcreatefrombuffer(source.c_str(), (int32_t)source.size());
        st.ResumeTiming();
        zo_vub_precompile(document);
        c = zo_vub_finishprecompilation();
        if (!c)
            fail("a timed dim compile failed", consoletext());
        zo_vub_free(c);
    }
    st.counters["lines"] = n + 2;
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

#if ZO_BENCH_LUA
double expectedfloat64(int32_t n)
{
    double x = 0.0;
    for (int32_t i = 0; i < n; i++) {
        x = x * 0.999;
        x = x + 0.5;
    }
    return x;
}
#endif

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

// Prints the runs as usual, then each ".../zo/..." run beside its ".../peer/..." twin
// (CPU time, the engine's over the peer's); each compile row in lines per second of
// CPU time beside Lua's and the target; each shape's time per line at the largest
// source over the smallest, beside Lua's growth and the target; and how the time per
// dim line grew. A row that misses its target is marked.
class SideBySide : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                // names without the "/min_time:..." that a row's own minimum adds
                std::string name = r.benchmark_name();
                name = name.substr(0, name.find("/min_time:"));
                times[name] = r.GetAdjustedCPUTime();
                auto lines = r.counters.find("lines");
                if (lines != r.counters.end() && r.GetAdjustedCPUTime() > 0)
                    rates[name] = lines->second.value / (r.GetAdjustedCPUTime() / 1000.0);
            }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-32s %12s %12s %10s\n", "benchmark", "zo", "peer", "zo/peer");
        for (const auto &t : times) {
            size_t at = t.first.find("/zo/");
            if (at == std::string::npos)
                continue;
            auto p = times.find(peerof(t.first));
            if (p == times.end())
                std::printf("%-32s %12.3f %12s %10s\n", t.first.c_str(), t.second, "-", "-");
            else
                std::printf("%-32s %12.3f %12.3f %10.2f\n", t.first.c_str(), t.second, p->second,
                            t.second / p->second);
        }

        std::printf("\n%-32s %12s %12s %10s  %s\n", "compile (CPU time)", "zo lines/s",
                    "peer lines/s", "zo/peer", "target");
        for (const auto &r : rates) {
            if (r.first.compare(0, 11, "compile/zo/") != 0)
                continue;
            auto p = rates.find(peerof(r.first));
            bool met = r.second >= targetrate;
            if (p == rates.end())
                std::printf("%-32s %12.0f %12s %10s", r.first.c_str(), r.second, "-", "-");
            else
                std::printf("%-32s %12.0f %12.0f %10.2f", r.first.c_str(), r.second, p->second,
                            p->second / r.second);
            std::printf("  >= %.0f%s\n", targetrate, met ? "" : "  NOT MET");
        }
        for (const Shape &shape : shapes) {
            std::string zo = std::string("compile/zo/") + shape.name + "/";
            std::string smallest = std::to_string(scalesizes[0]);
            std::string largest = std::to_string(scalesizes[std::size(scalesizes) - 1]);
            double growth = ratio(zo + smallest, zo + largest);
            if (growth <= 0)
                continue;
            double peer = ratio(peerof(zo + smallest), peerof(zo + largest));
            std::printf("time per line, %s %s over %s: %.2f (peer ", shape.name, largest.c_str(),
                        smallest.c_str(), growth);
            if (peer > 0)
                std::printf("%.2f", peer);
            else
                std::printf("-");
            std::printf("), target <= %.1f%s\n", targetgrowth,
                        growth <= targetgrowth ? "" : "  NOT MET");
        }
        double dims = ratio("dims/zo/1000", "dims/zo/50000");
        if (dims > 0)
            std::printf("time per dim line, 50000 over 1000: %.2f, target < 2%s\n", dims,
                        dims < 2 ? "" : "  NOT MET");
    }

private:
    static std::string peerof(std::string name)
    {
        size_t at = name.find("/zo/");
        if (at != std::string::npos)
            name.replace(at, 4, "/peer/");
        return name;
    }

    // Time per line of the large run over the small one; 0 when either is missing.
    double ratio(const std::string &small, const std::string &large) const
    {
        auto s = rates.find(small), l = rates.find(large);
        return s != rates.end() && l != rates.end() && l->second > 0 ? s->second / l->second : 0;
    }

    std::map<std::string, double> times; // CPU time in the runs' unit, milliseconds
    std::map<std::string, double> rates; // lines per second of CPU time
};

} // namespace

int main(int argc, char **argv)
{
    // the 200,000-line rows hold a 100 MB source document beside the compile's own 160 MB
    bench_startdriver(512 << 20);
    zo_vub_install();
    zo_plugin_callbackinsert("zo_driver_printconsolcb", (zo_tfunction)&captureconsole);
    // one class stays loaded, so the registers and stacks outlive each benchmark's class
    if (!compilesource("nop\n"))
        fail("the resident class does not compile", consoletext());

    for (const Shape &shape : shapes)
        for (int32_t n : scalesizes) {
            const Shape *sp = &shape;
            std::string name = std::string(shape.name) + "/" + std::to_string(n);
            // the 20,000-line sources are the headline rows: timed longer
            double mintime = n == sourcelines ? 3.0 : 0.5;
            benchmark::RegisterBenchmark(("compile/zo/" + name).c_str(),
                                         [sp, n](benchmark::State &st) { BM_compile(st, sp, n); })
                ->MinTime(mintime)
                ->Unit(benchmark::kMillisecond);
#if ZO_BENCH_LUA
            benchmark::RegisterBenchmark(
                ("compile/peer/" + name).c_str(),
                [sp, n](benchmark::State &st) { BM_compilelua(st, sp, n); })
                ->MinTime(mintime)
                ->Unit(benchmark::kMillisecond);
#endif
        }
    for (int32_t n : {1000, 10000, 50000})
        benchmark::RegisterBenchmark(("dims/zo/" + std::to_string(n)).c_str(),
                                     [n](benchmark::State &st) { BM_dims(st, n); })
            ->Unit(benchmark::kMillisecond);
    for (const Program &p : programs) {
        const Program *pp = &p;
        benchmark::RegisterBenchmark((std::string("run/zo/") + p.name).c_str(),
                                     [pp](benchmark::State &st) { runvub(st, pp); })
            ->Unit(benchmark::kMillisecond);
#if ZO_BENCH_LUA
        benchmark::RegisterBenchmark((std::string("run/peer/") + p.name).c_str(),
                                     [pp](benchmark::State &st) { runlua(st, pp); })
            ->Unit(benchmark::kMillisecond);
#endif
    }
    // a format asked for on the command line (scripts/bench.sh reads JSON) replaces the
    // side-by-side table
    bool formatgiven = false;
    for (int i = 1; i < argc; i++)
        formatgiven = formatgiven || std::strncmp(argv[i], "--benchmark_format", 18) == 0;
    benchmark::Initialize(&argc, argv);
    if (formatgiven) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        SideBySide reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
    return 0;
}
