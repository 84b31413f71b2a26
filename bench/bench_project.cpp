// The project scripts' include walk. A project of 2,000 scripts in a diamond lattice (40
// layers of 50; each script includes two of the next layer) under a root script that
// includes the first layer, one script of the last layer changed: the walk from the root
// reads every include line once (the texts held unpacked) and marks every script that
// reaches the changed one.
// Beside it, coreutils tsort ordering the same include edges, run as a child process on
// a file of the edges: its CPU time (user and system, from the children's usage) less
// that of a tsort run on an empty file, so its process start-up is not counted. The
// ratio row holds the walk's CPU time over tsort's.
#include "bench/bench_driver.h"
#include "engine/data/zo_texteditor.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_baseed_projectscript.h"

#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(64 << 20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
