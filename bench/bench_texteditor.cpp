// The script text editor. One redraw pass of a 10,000-line script in the editor's
// window on a 640 x 528 screen (window, visible lines with syntax colours, block and
// cursor, the screen presented), measured against the 33.3 ms frame of a 30 Hz display.
// The declaration tree of a 50,000-line script beside universal-ctags reading the same
// text with regex rules for the same three sections (constants, variables, declared
// functions); the tool's start-up, timed on an empty file, is subtracted from its rows.
#include "bench/bench_driver.h"
#include "bench/bench_toolkit.h"
#include "engine/data/zo_texteditor.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_texted.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

bool g_installed = false;

// The engine with the toolkit installed from the built-in disk.
bool install()
{
    if (g_installed)
        return zo_winbox_isinstalled() != 0;
    g_installed = true;
    bench_startdriver(64 << 20);
    zo_orvandel_install(0);
    zo_screen_setmode(640, 528, 16, -1, "");
    return bench_installtoolkit();
}

// A script of n lines: a declaration every fourth line, comments, strings and code.
std::string script(int32_t n)
{
    std::string text;
    char line[160];
    for (int32_t i = 0; i < n; i++) {
        switch (i % 8) {
        case 0:
            std::snprintf(line, sizeof line, "const speed%d,%d", i, i);
            break;
        case 2:
            std::snprintf(line, sizeof line, "dim counter%d", i);
            break;
        case 4:
            std::snprintf(line, sizeof line,
                          "declarefunction garden, plant%d, int, int, row, float, depth", i);
            break;
        case 6:
            std::snprintf(line, sizeof line, "Define name%d,\"rose %d\"", i, i);
            break;
        case 1:
            std::snprintf(line, sizeof line, "  $d1 = $d2 + %d ; keep the beds apart", i);
            break;
        default:
            std::snprintf(line, sizeof line, "  print \"watering bed %d\", $d%d", i, i % 16);
            break;
        }
        text += line;
        text += '\n';
    }
    return text;
}

zo_ttexteditor *document(int32_t n)
{
    const std::string text = script(n);
    return zo_winbox_texteditorcreatefrombuffer(text.data(), (int32_t)text.size());
}

void BM_zo_redraw(benchmark::State &state)
{
    if (!install()) {
        state.SkipWithError("the toolkit did not install (built-in disk missing)");
        return;
    }
    zo_ttexteditor *d = document(10000);
    zo_winbox_texteditorsetstartupcursor(12, 5000);
    zo_ttexted e;
    zo_texted_begin(&e, d, 72, 36, 0);
    ptr_twinbox->texteditorscroll[1] = 4990;
    zo_texted_clamp(&e);
    e.anchorline = 4995;
    e.anchorcolumn = 3;
    char status[512] = "";
    e.window = zo_texted_createwindow(&e, "Bench", -1, -1, status);
    zo_texted_status(&e, status);
    if (!e.window) {
        state.SkipWithError("the editor's window was not made");
        zo_texted_end(&e);
        zo_winbox_texteditorfree(d);
        return;
    }
    for (auto _ : state) {
        zo_texted_draw(&e);
        benchmark::ClobberMemory();
    }
    zo_winbox_windowkill(e.window);
    zo_texted_end(&e);
    zo_winbox_texteditorfree(d);
}
BENCHMARK(BM_zo_redraw)->Name("texteditorredraw/zo/lines10000")->Unit(benchmark::kMillisecond);

void BM_zo_tree(benchmark::State &state)
{
    if (!install()) {
        state.SkipWithError("the toolkit did not install (built-in disk missing)");
        return;
    }
    zo_ttexteditor *d = document(50000);
    int32_t entries = 0;
    for (auto _ : state) {
        zo_twinboxtreeselect *tree = zo_winbox_texteditorcreatetreeselect(d);
        entries = zo_winbox_getnbtreeselect(tree);
        zo_winbox_closetreeselect(tree);
    }
    state.counters["entries"] = entries;
    zo_winbox_texteditorfree(d);
}
BENCHMARK(BM_zo_tree)
    ->Name("texteditortree/zo/lines50000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One run of universal-ctags over the file; wall seconds, or -1 when it failed.
double ctags(const char *file)
{
    const std::string command =
        std::string(
            "ctags-universal --options=NONE --sort=no -f /dev/null "
            "--langdef=vubscript --langmap=vubscript:.vub "
            "'--regex-vubscript=/^[ \t]*(const|define|enum)[ \t]+([A-Za-z_][A-Za-z0-9_]*)/"
            "\\2/c,const/i' "
            "'--regex-vubscript=/^[ \t]*dim[ \t]+([A-Za-z_][A-Za-z0-9_]*)/\\1/v,variable/i' "
            "'--regex-vubscript=/^[ \t]*declare(extern|vub)?function[ \t]+[^,]*,[ \t]*"
            "([A-Za-z_][A-Za-z0-9_]*)/\\2/f,function/i' ") +
        file + " 2>/dev/null";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const auto end = std::chrono::steady_clock::now();
    if (status != 0)
        return -1.0;
    return std::chrono::duration<double>(end - start).count();
}

void BM_peer_tree(benchmark::State &state)
{
    const char *file = "/tmp/bench_texteditor_tree.vub";
    const char *empty = "/tmp/bench_texteditor_empty.vub";
    FILE *f = std::fopen(file, "wb");
    FILE *g = std::fopen(empty, "wb");
    if (!f || !g) {
        state.SkipWithError("cannot write the scripts under /tmp");
        return;
    }
    const std::string text = script(50000);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    std::fclose(g);
    if (ctags(empty) < 0) {
        state.SkipWithError("universal-ctags (ctags-universal) is not installed");
        return;
    }
    for (auto _ : state) {
        const double startup = ctags(empty);
        const double whole = ctags(file);
        state.SetIterationTime(whole > startup ? whole - startup : 0.0);
    }
    std::remove(file);
    std::remove(empty);
}
BENCHMARK(BM_peer_tree)
    ->Name("texteditortree/peer/lines50000")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
