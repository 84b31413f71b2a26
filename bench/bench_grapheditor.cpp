// The graph editor's drawing: one pass over a 1,000-node, 3,000-link graph into the
// 640 x 528 16-bit screen (background, each link's line, head and name, each node's box,
// label band, name and type), beside cairo drawing the same boxes, lines and texts into
// an RGB16_565 image surface of the same size, without antialiasing.
#include "bench/bench_driver.h"
#include "bench/bench_toolkit.h"
#include "engine/data/zo_str.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_grapheditor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#if ZO_BENCH_CAIRO
#include <cairo.h>
#endif

namespace
{

constexpr int32_t W = 640, H = 528;
constexpr int32_t nbnode = 1000, linksper = 3;
// targets of node i's links: i + step[k], around the ring
constexpr int32_t step[linksper] = {1, 7, 31};

bool g_installed = false;

// The engine with the toolkit (and so its fonts) installed from the built-in disk.
bool install()
{
    if (g_installed)
        return zo_winbox_isinstalled() != 0;
    g_installed = true;
    bench_startdriver(64 << 20);
    zo_orvandel_install(0);
    zo_screen_setmode(W, H, 16, -1, "");
    // without the console's video the screen draws into a buffer of the benchmark's own
    static std::vector<uint16_t> pixels;
    if (!zo_screen_getbuffer() || zo_screen_getsizex() != W)
        bench_ownscreen(pixels, W, H);
    return bench_installtoolkit();
}

uint32_t g_seed = 0x2545F491u;
int32_t next(int32_t range)
{
    g_seed ^= g_seed << 13, g_seed ^= g_seed >> 17, g_seed ^= g_seed << 5;
    return (int32_t)(g_seed % (uint32_t)range);
}

// Nodes spread over the canvas (some cut by its edges), each with three links.
zo_tgrapheditor *makegraph()
{
    g_seed = 0x2545F491u;
    zo_tgrapheditor *g = zo_grapheditor_new();
    g->color[1] = 40;
    g->color[2] = 60;
    g->color[3] = 40;
    for (int32_t i = 0; i < nbnode; i++) {
        zo_grapheditor_insertnode(g);
        zo_tgrapheditornode *n = &g->node[i];
        std::snprintf(n->name, sizeof n->name, "plant %d", i);
        std::snprintf(n->type, sizeof n->type, "bed %d", i % 37);
        n->x = next(W + 64) - 64;
        n->y = next(H) - 24;
        n->color[1] = 64 + next(192);
        n->color[2] = 64 + next(192);
        n->color[3] = 64 + next(192);
    }
    for (int32_t i = 0; i < nbnode; i++)
        for (int32_t k = 0; k < linksper; k++) {
            zo_tgrapheditornode *n = &g->node[i];
            zo_grapheditor_nodeinsertlink(g, n, (i + step[k]) % nbnode);
            zo_tgrapheditorlink *l = &n->link[n->nblink - 1];
            std::snprintf(l->name, sizeof l->name, "w%d", k);
            l->color[1] = 255 - 40 * k;
            l->color[2] = 80 * k;
            l->color[3] = 200;
        }
    return g;
}

int64_t countdrawn(const uint16_t *screen, uint16_t background)
{
    int64_t n = 0;
    for (int32_t i = 0; i < W * H; i++)
        n += screen[i] != background;
    return n;
}

void BM_zo_display(benchmark::State &state)
{
    if (!install()) {
        state.SkipWithError("the toolkit's fonts are not installed");
        return;
    }
    zo_tgrapheditor *g = makegraph();
    // the background alone, then the whole graph
    const uint16_t *screen = zo_screen_getbuffer();
    g->nbnode = 0;
    zo_grapheditor_display(g);
    g->nbnode = nbnode;
    const uint16_t background = screen[0];
    zo_grapheditor_display(g);
    const int64_t drawn = countdrawn(screen, background);
    if (drawn < W * H / 4) {
        std::fprintf(stderr, "%lld pixels drawn on %d x %d\n", (long long)drawn,
                     zo_screen_getsizex(), zo_screen_getsizey());
        state.SkipWithError("the graph drew almost nothing");
        zo_grapheditor_free(g);
        return;
    }
    for (auto _ : state) {
        zo_grapheditor_display(g);
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = nbnode;
    state.counters["links"] = nbnode * linksper;
    state.counters["drawn"] = (double)drawn;
    zo_grapheditor_free(g);
}
BENCHMARK(BM_zo_display)->Name("graphdisplay/zo/1000nodes")->Unit(benchmark::kMillisecond);
// the same pass again, judged on its own time against a quarter of a 30 Hz frame
BENCHMARK(BM_zo_display)->Name("graphframe/zo/1000nodes")->Unit(benchmark::kMillisecond);

#if ZO_BENCH_CAIRO
void setcolor(cairo_t *cr, const int32_t *c)
{
    cairo_set_source_rgb(cr, c[1] / 255.0, c[2] / 255.0, c[3] / 255.0);
}

// The same primitives as the editor's pass, in its order: the background box, each
// link's line between the box centres, its two head strokes and its name, then each
// node's box, white band, name and type; texts in a face of the toolkit font's height.
void BM_peer_display(benchmark::State &state)
{
    if (!install()) {
        state.SkipWithError("the toolkit's fonts are not installed");
        return;
    }
    zo_tgrapheditor *g = makegraph();
    const double fonty = zo_winbox_getfontsizey(ZO_WINBOX_FONTLOW);
    const int32_t color0 = zo_winbox_getcolor0(), color4 = zo_winbox_getcolor4();
    std::vector<uint16_t> pixels((size_t)W * H);
    cairo_surface_t *surface = cairo_image_surface_create_for_data(
        (unsigned char *)pixels.data(), CAIRO_FORMAT_RGB16_565, W, H, W * 2);
    cairo_t *cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, fonty);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    // the toolkit's colours are 16-bit screen values
    auto textcolor = [&](int32_t packed) {
        cairo_set_source_rgb(cr, ((packed >> 8) & 0xF8) / 255.0, ((packed >> 3) & 0xFC) / 255.0,
                             ((packed << 3) & 0xF8) / 255.0);
    };
    for (auto _ : state) {
        setcolor(cr, g->color);
        cairo_rectangle(cr, 0, 0, W, H);
        cairo_fill(cr);
        for (int32_t i = 0; i < g->nbnode; i++) {
            const zo_tgrapheditornode *s = &g->node[i];
            for (int32_t k = 0; k < s->nblink; k++) {
                const zo_tgrapheditorlink *l = &s->link[k];
                const zo_tgrapheditornode *t = &g->node[l->target];
                double dx = s->x - t->x, dy = s->y - t->y;
                const double length = std::sqrt(dx * dx + dy * dy);
                if (length != 0.0) {
                    dx /= length;
                    dy /= length;
                }
                const int32_t mx = (s->x + t->x) >> 1, my = (s->y + t->y) >> 1;
                const double px = mx + 64.5, py = my + 28.5;
                cairo_move_to(cr, s->x + 64.5, s->y + 28.5);
                cairo_line_to(cr, t->x + 64.5, t->y + 28.5);
                cairo_move_to(cr, px, py);
                cairo_line_to(cr, px + 5 * (dx + dy), py + 5 * (dy - dx));
                cairo_move_to(cr, px, py);
                cairo_line_to(cr, px + 5 * (dx - dy), py + 5 * (dx + dy));
                setcolor(cr, l->color);
                cairo_stroke(cr);
                textcolor(color0);
                cairo_move_to(cr, mx + 74, py - 0.5 + fonty);
                cairo_show_text(cr, l->name);
            }
        }
        for (int32_t i = 0; i < g->nbnode; i++) {
            const zo_tgrapheditornode *n = &g->node[i];
            setcolor(cr, n->color);
            cairo_rectangle(cr, n->x, n->y + 12, 128, 32);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, n->x + 1, n->y + 29, 126, 14);
            cairo_fill(cr);
            textcolor(color4);
            cairo_move_to(cr, n->x + 2, n->y + 18 + fonty);
            cairo_show_text(cr, n->name);
            textcolor(color0);
            cairo_move_to(cr, n->x + 2, n->y + 32 + fonty);
            cairo_show_text(cr, n->type);
        }
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = nbnode;
    state.counters["links"] = nbnode * linksper;
    const uint16_t background =
        (uint16_t)(((g->color[1] & 0xF8) << 8) | ((g->color[2] & 0xFC) << 3) | (g->color[3] >> 3));
    state.counters["drawn"] = (double)countdrawn(pixels.data(), background);
    cairo_font_options_destroy(options);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    zo_grapheditor_free(g);
}
BENCHMARK(BM_peer_display)->Name("graphdisplay/peer/1000nodes")->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
