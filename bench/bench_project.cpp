// The project scripts' include walk, and the level text file's import.
//
// The include walk. A project of 2,000 scripts in a diamond lattice (40
// layers of 50; each script includes two of the next layer) under a root script that
// includes the first layer, one script of the last layer changed: the walk from the root
// reads every include line once (the texts held unpacked) and marks every script that
// reaches the changed one.
// Beside it, coreutils tsort ordering the same include edges, run as a child process on
// a file of the edges: its CPU time (user and system, from the children's usage) less
// that of a tsort run on an empty file, so its process start-up is not counted. The
// ratio row holds the walk's CPU time over tsort's.
//
// The level text file: a base of 10 models, 10,000 actors, 10,000 lights and 100 waypoint
// graphs of 100 nodes (10,000 nodes, each linked to its neighbours both ways) written to its
// level file, then that file imported into the base that holds it, as a project's load does
// (every object found by name and set again from its lines, the links made again and every
// graph's way table built). Beside it, libconfig reading a text of the same objects and
// values in its own syntax into its setting tree; both read from memory. A third row reads
// the file without its "endpathfind" lines, so that no way table is built: the way tables
// are computation of the graphs, not reading.
#include "bench/bench_driver.h"
#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_filememory.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_baseed_projectscript.h"

#include <benchmark/benchmark.h>

#if ZO_BENCH_LIBCONFIG
#include <libconfig.h>
#endif

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char **environ;

namespace
{

constexpr int32_t layers = 40, width = 50, nbscript = layers * width + 1;
constexpr int32_t root = layers * width; // the last script of the list

double g_zo = 0, g_peer = 0; // seconds a run of each

std::string scriptname(int32_t i)
{
    if (i == root)
        return "lattice_root";
    return "lattice_" + std::to_string(i / width) + "_" + std::to_string(i % width);
}

// The lattice's includes: script k of layer l includes scripts k and k + 1 (modulo
// the width) of layer l + 1; the root includes the first layer.
std::vector<std::pair<int32_t, int32_t>> lattice()
{
    std::vector<std::pair<int32_t, int32_t>> edges;
    for (int32_t k = 0; k < width; k++)
        edges.emplace_back(root, k);
    for (int32_t l = 0; l + 1 < layers; l++)
        for (int32_t k = 0; k < width; k++) {
            edges.emplace_back(l * width + k, (l + 1) * width + k);
            edges.emplace_back(l * width + k, (l + 1) * width + (k + 1) % width);
        }
    return edges;
}

void makeproject()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    auto edges = lattice();
    std::vector<std::vector<int32_t>> includes(nbscript);
    for (auto &e : edges)
        includes[(size_t)e.first].push_back(e.second);
    for (int32_t i = 0; i < nbscript; i++) {
        zo_baseed_insertbasic();
        zo_ttexteditor *text = zo_baseed_getindexedbasic(i);
        zo_winbox_texteditorsetname(text, scriptname(i).c_str());
        for (int32_t j : includes[(size_t)i])
            zo_winbox_texteditorinsertline(text, ("include \"" + scriptname(j) + "\"").c_str(), -1,
                                           -1, -1);
        zo_winbox_texteditorinsertline(text, "label main", -1, -1, -1);
        zo_winbox_texteditorinsertline(text, "end 0", -1, -1, -1);
        zo_winbox_texteditorcrunch(text, 0);
    }
}

double processcpu()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

double childrencpu()
{
    rusage u;
    getrusage(RUSAGE_CHILDREN, &u);
    return (double)u.ru_utime.tv_sec + (double)u.ru_utime.tv_usec * 1e-6 +
           (double)u.ru_stime.tv_sec + (double)u.ru_stime.tv_usec * 1e-6;
}

void BM_zo_walk(benchmark::State &state)
{
    makeproject();
    const std::string top = scriptname(root);
    const int32_t changed = (layers - 1) * width + width / 2;
    int32_t marked = 0;
    double cpu = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < nbscript; i++)
            zo_baseed_basicresetflagrecompile(i);
        zo_baseed_basicsetflagrecompile(changed);
        state.ResumeTiming();
        double t0 = processcpu();
        zo_baseed_compilebasicdependency(top.c_str());
        cpu += processcpu() - t0;
        runs++;
    }
    // layer l holds the scripts within (layers - 1 - l) places before the changed one
    int32_t expected = 1;
    for (int32_t l = 0; l < layers; l++)
        expected += std::min(width, layers - l);
    for (int32_t i = 0; i < nbscript; i++)
        marked += zo_baseed_basicgetflagrecompile(i);
    if (marked != expected)
        state.SkipWithError("the walk marked other scripts than those reaching the change");
    state.counters["marked"] = marked;
    g_zo = cpu / (double)runs;
    state.counters["scripts"] = nbscript;
    state.counters["edges"] = (double)lattice().size();
}
BENCHMARK(BM_zo_walk)->Name("projectwalk/zo/lattice2000")->Unit(benchmark::kMillisecond);

// One tsort run on the file, output thrown away: the children's CPU seconds it took, or
// a negative value when it could not run.
double tsortrun(const char *input)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char program[] = "tsort";
    char *argv[] = {program, nullptr};
    double before = childrencpu();
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, "tsort", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return childrencpu() - before;
}

void BM_peer_tsort(benchmark::State &state)
{
    char edgesfile[] = "/tmp/zo_bench_tsort_edgesXXXXXX";
    char emptyfile[] = "/tmp/zo_bench_tsort_emptyXXXXXX";
    int fe = mkstemp(edgesfile), fz = mkstemp(emptyfile);
    if (fe < 0 || fz < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    std::string text;
    for (auto &e : lattice())
        text += scriptname(e.first) + " " + scriptname(e.second) + "\n";
    if (write(fe, text.data(), text.size()) != (ssize_t)text.size())
        state.SkipWithError("temporary file not written");
    close(fe);
    close(fz);
    // the start-up: the mean of a few runs on no input
    double startup = 0;
    const int32_t startups = 20;
    for (int32_t i = 0; i < startups; i++)
        startup += tsortrun(emptyfile);
    startup /= startups;
    double total = 0;
    int64_t runs = 0;
    bool ran = startup >= 0;
    for (auto _ : state) {
        double t = ran ? tsortrun(edgesfile) : -1;
        if (t < 0) {
            ran = false;
            state.SkipWithError("tsort did not run");
            break;
        }
        double net = t - startup > 0 ? t - startup : 0;
        state.SetIterationTime(net);
        total += net;
        runs++;
    }
    unlink(edgesfile);
    unlink(emptyfile);
    g_peer = ran && runs ? total / (double)runs : 0;
    state.counters["childcpu_ms"] = g_peer * 1e3;
    state.counters["startup_ms"] = startup * 1e3;
}
BENCHMARK(BM_peer_tsort)
    ->Name("projectwalk/peer/tsort")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ratio(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_zo);
    if (g_zo <= 0 || g_peer <= 0) {
        state.SkipWithError("a side did not run");
        return;
    }
    state.counters["ratio"] = g_zo / g_peer;
}
BENCHMARK(BM_ratio)->Name("projectwalk/ratio/lattice2000")->Iterations(1);

constexpr int32_t levelmodels = 10, levelactors = 10000, levellights = 10000;
constexpr int32_t levelgraphs = 100, levelnodes = 100; // 10,000 nodes

std::string floattext(float v)
{
    char t[64];
    zo_str_floattodec(t, v);
    return t;
}

// The base of the level benchmark, current in the editor, and its level file's bytes.
const std::string &levelfile()
{
    static std::string bytes;
    if (!bytes.empty())
        return bytes;
    zo_tbase *base = zo_base_new();
    zo_base_setname(base, "bench");
    for (int32_t m = 0; m < levelmodels; m++)
        zo_base_insertmodel(base, ("model_" + std::to_string(m)).c_str());
    for (int32_t i = 0; i < levelactors; i++) {
        zo_base_insertactor(base, ("actor_" + std::to_string(i)).c_str(), i % levelmodels,
                            (float)(i % 100) * 32.0f, 0.5f, (float)(i / 100) * 32.0f, 0, i % 8192,
                            0);
        zo_actor_setclassname(zo_base_getindexedactor(base, i), "walker");
    }
    for (int32_t i = 0; i < levellights; i++) {
        zo_base_insertlight(base, ("light_" + std::to_string(i)).c_str());
        zo_tlight *l = zo_base_getindexedlight(base, i);
        zo_light_setworld(l);
        zo_light_setfirstpos(l, (float)(i % 100) * 64.0f, 200.0f, (float)(i / 100) * 64.0f);
        zo_light_setradius(l, 512.0f + (float)(i % 7));
        zo_light_setcolor(l, i % 256, 128, 255 - i % 256);
    }
    for (int32_t gi = 0; gi < levelgraphs; gi++) {
        zo_tpathfind *g = zo_pathfind_new();
        zo_pathfind_setname(g, ("graph_" + std::to_string(gi)).c_str());
        for (int32_t n = 0; n < levelnodes; n++) {
            zo_pathfind_insertnode(g);
            zo_pathfind_setnodename(g, n, ("node_" + std::to_string(n)).c_str());
            zo_pathfind_setnodepos(g, n, (float)n * 48.0f, 0.0f, (float)gi * 48.0f);
        }
        for (int32_t n = 0; n + 1 < levelnodes; n++) {
            zo_pathfind_linknode(g, n, n + 1, 8.0f);
            zo_pathfind_linknode(g, n + 1, n, 8.0f);
        }
        zo_base_insertpathfind(base, g);
    }
    ptr_tbaseed->base = base;
    zo_filememory_directcreate("bench.cfg");
    zo_baseed_exportlevel();
    void *buffer = nullptr;
    int32_t size = 0;
    zo_filememory_getbuffer("bench.cfg", &buffer, &size);
    if (buffer && size > 0)
        bytes.assign((const char *)buffer, (size_t)size);
    zo_filememory_uninstall("bench.cfg");
    return bytes;
}

// The same objects and values in libconfig's syntax.
std::string levelpeertext()
{
    std::string t = "models = (";
    for (int32_t m = 0; m < levelmodels; m++)
        t += std::string(m ? "," : "") + "\n{ name = \"model_" + std::to_string(m) +
             "\"; dynamiclighttype = 0; mirror = 0; dynamiccollision = 0; mass = 0; colcylinder = "
             "[ 0.00000, 0.00000 ]; }";
    t += ");\nactors = (";
    for (int32_t i = 0; i < levelactors; i++)
        t += std::string(i ? "," : "") + "\n{ name = \"actor_" + std::to_string(i) +
             "\"; model = \"model_" + std::to_string(i % levelmodels) +
             "\"; class = \"walker\"; firstpos = [ " + floattext((float)(i % 100) * 32.0f) + ", " +
             floattext(0.5f) + ", " + floattext((float)(i / 100) * 32.0f) + " ]; firstang = [ 0, " +
             std::to_string(i % 8192) + ", 0 ]; }";
    t += ");\nlights = (";
    for (int32_t i = 0; i < levellights; i++)
        t += std::string(i ? "," : "") + "\n{ name = \"light_" + std::to_string(i) +
             "\"; enabled = 1; world = 1; actor = 0; shadow = 0; firstpos = [ " +
             floattext((float)(i % 100) * 64.0f) + ", " + floattext(200.0f) + ", " +
             floattext((float)(i / 100) * 64.0f) +
             " ]; radius = " + floattext(512.0f + (float)(i % 7)) + "; color = [ " +
             std::to_string(i % 256) + ", 128, " + std::to_string(255 - i % 256) + " ]; }";
    t += ");\npathfinds = (";
    for (int32_t gi = 0; gi < levelgraphs; gi++) {
        t += std::string(gi ? "," : "") + "\n{ name = \"graph_" + std::to_string(gi) +
             "\";\nnodes = (";
        for (int32_t n = 0; n < levelnodes; n++)
            t += std::string(n ? "," : "") + "\n{ name = \"node_" + std::to_string(n) +
                 "\"; id = 1; pos = [ " + floattext((float)n * 48.0f) + ", " + floattext(0.0f) +
                 ", " + floattext((float)gi * 48.0f) + " ]; radius = " + floattext(64.0f) + "; }";
        t += ");\nlinks = (";
        bool first = true;
        for (int32_t n = 0; n < levelnodes; n++)
            for (int32_t to : {n - 1, n + 1}) {
                if (to < 0 || to >= levelnodes)
                    continue;
                t += std::string(first ? "" : ",") + "\n{ from = \"node_" + std::to_string(n) +
                     "\"; to = \"node_" + std::to_string(to) + "\"; radius = \"" + floattext(8.0f) +
                     "\"; }";
                first = false;
            }
        t += "); }";
    }
    t += ");\n";
    return t;
}

// Imports bytes, installed as the level file, once an iteration; the mean process CPU
// milliseconds of one import.
double timedimports(benchmark::State &state, const std::string &bytes)
{
    zo_filememory_directinstall("bench.cfg", bytes.data(), (int32_t)bytes.size());
    double cpu = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        double t0 = processcpu();
        zo_baseed_importlevel();
        cpu += processcpu() - t0;
        runs++;
    }
    zo_filememory_uninstall("bench.cfg");
    return runs ? cpu / (double)runs * 1e3 : 0;
}

void BM_zo_levelimport(benchmark::State &state)
{
    const std::string &bytes = levelfile();
    zo_tbase *base = ptr_tbaseed->base;
    if (bytes.empty() || !base) {
        state.SkipWithError("the level file was not written");
        return;
    }
    const double cpu = timedimports(state, bytes);
    int32_t nodes = 0, ways = 0;
    for (int32_t gi = 0; gi < zo_base_getnbpathfind(base); gi++) {
        zo_tpathfind *g = zo_base_getindexedpathfind(base, gi);
        nodes += zo_pathfind_getnbnode(g);
        ways += zo_pathfind_getwaypresent(g);
    }
    // the import found every object: it made none, and rebuilt every graph's way table
    if (zo_base_getnbmodel(base) != levelmodels || zo_base_getnbactor(base) != levelactors ||
        zo_base_getnblight(base) != levellights || nodes != levelgraphs * levelnodes ||
        ways != levelgraphs)
        state.SkipWithError("the import changed what the base holds");
    state.counters["cpu_ms"] = cpu;
    state.counters["bytes"] = (double)bytes.size();
    state.counters["objects"] = levelactors + levellights + levelgraphs * levelnodes;
}
BENCHMARK(BM_zo_levelimport)->Name("levelimport/zo/30000")->Unit(benchmark::kMillisecond);

// The same file without its "endpathfind" lines: every line read and applied as above,
// no way table built (each graph stays current until the next one's begin line).
void BM_zo_levelimportnoway(benchmark::State &state)
{
    std::string bytes = levelfile();
    zo_tbase *base = ptr_tbaseed->base;
    const std::string end = "\nendpathfind";
    for (size_t at = bytes.find(end); at != std::string::npos; at = bytes.find(end, at))
        bytes.erase(at, end.size());
    if (bytes.empty() || !base) {
        state.SkipWithError("the level file was not written");
        return;
    }
    const double cpu = timedimports(state, bytes);
    int32_t links = 0;
    for (int32_t gi = 0; gi < zo_base_getnbpathfind(base); gi++) {
        zo_tpathfind *g = zo_base_getindexedpathfind(base, gi);
        for (int32_t n = 0; n < zo_pathfind_getnbnode(g); n++)
            links += zo_pathfind_getnodenblink(g, n);
    }
    if (zo_base_getnbactor(base) != levelactors || zo_base_getnblight(base) != levellights ||
        links != levelgraphs * (levelnodes - 1) * 2)
        state.SkipWithError("the import changed what the base holds");
    state.counters["cpu_ms"] = cpu;
    state.counters["bytes"] = (double)bytes.size();
}
BENCHMARK(BM_zo_levelimportnoway)->Name("levelimport/zo/30000noway")->Unit(benchmark::kMillisecond);

#if ZO_BENCH_LIBCONFIG
void BM_peer_levelimport(benchmark::State &state)
{
    const std::string text = levelpeertext();
    double cpu = 0;
    int64_t runs = 0;
    int32_t read = 0;
    for (auto _ : state) {
        double t0 = processcpu();
        config_t config;
        config_init(&config);
        const bool ok = config_read_string(&config, text.c_str()) == CONFIG_TRUE;
        read = ok ? config_setting_length(config_lookup(&config, "actors")) +
                        config_setting_length(config_lookup(&config, "lights"))
                  : -1;
        config_destroy(&config);
        cpu += processcpu() - t0;
        runs++;
    }
    if (read != levelactors + levellights)
        state.SkipWithError("libconfig did not read the text whole");
    state.counters["cpu_ms"] = runs ? cpu / (double)runs * 1e3 : 0;
    state.counters["bytes"] = (double)text.size();
}
BENCHMARK(BM_peer_levelimport)->Name("levelimport/peer/30000")->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(64 << 20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
