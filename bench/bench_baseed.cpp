// The base editor's view and list order. A four-sub-view frame at 640 x 528 with the
// ground grid (about half a million one-step segments, projected and clipped one by one
// straight into the 16-bit screen) and without it, beside cairo stroking the same
// projected segments (filling the same boxes without the grid) into an RGB16_565 image
// surface. The name order of 5,000 actors by zo_baseed_update beside std::stable_sort
// of the same records with the same comparator, which must give the same order.
#include "bench/bench_backend.h"
#include "bench/bench_driver.h"
#include "bench/bench_toolkit.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "tools/editors/zo_baseed.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if ZO_BENCH_CAIRO
#include <cairo.h>
#endif

namespace
{

// main sets up the 16-bit screen, the 3D core, the option field and the editor that the benchmarks
// share. For the view, the engine draws through zo_baseed_display, while the peer first works out
// the same sub-views and projected segments and then times only cairo's drawing. For the name
// order, both sides start from the same generated actors and copy the unsorted records back before
// each sort. The grid option lives in g_options, which main creates before the benchmarks run and
// frees after them.
constexpr int32_t W = 640, H = 528;
constexpr int32_t nbactor = 5000;

zo_tfield *g_options = nullptr;

// Changes a key that main has already inserted, so it works only between main's setup and its
// teardown.
void setgrid(bool on)
{
    zo_field_setnamedkeyvalue(g_options, "baseeditor_displaygrid", on ? "1" : "0");
}

void BM_zo_view(benchmark::State &state, bool grid)
{
    setgrid(grid);
    for (auto _ : state) {
        zo_baseed_display(nullptr);
        benchmark::ClobberMemory();
    }
    // Back to the value main starts with, so the next benchmark does not inherit the grid.
    setgrid(false);
}
BENCHMARK_CAPTURE(BM_zo_view, grid, true)
    ->Name("baseedview/zo/grid")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_zo_view, nogrid, false)
    ->Name("baseedview/zo/nogrid")
    ->Unit(benchmark::kMillisecond);

#if ZO_BENCH_CAIRO
// The four sub-views as the view lays them out at 640 x 528 with the view at (184, 19):
// clip window, background box, grey level, field of view, camera.
struct SubView {
    // The clip limits are inclusive, so a width is xmax - xmin + 1.
    int32_t xmin, xmax, ymin, ymax;
    int32_t bx, by, bw, bh, grey;
    int32_t fov;
    float cx, cy, cz;
    int32_t a0;
    std::vector<float> seg[3]; // x1, y1, x2, y2 per segment, by colour
};

// With these sizes hw is 228 and hh is 254, the half pixel being dropped. The first sub-view then
// clips to x 187 to 410 and y 22 to 270. The camera position comes from the editor, but angles,
// fields of view and grey levels are fixed numbers that must follow the view if it changes.
std::vector<SubView> layout()
{
    const float x = ptr_tbaseed->camerapos[0], y = ptr_tbaseed->camerapos[1],
                z = ptr_tbaseed->camerapos[2];
    const int32_t L = 184, T = 19, hw = (W - L) / 2, hh = (H - T) / 2;
    std::vector<SubView> v(4);
    v[0] = {L + 3, L + hw - 2, T + 3, T + hh - 3, L + 3, T + 3, hw - 4, hh - 4,
            92,    2048,       x,     y,          z,     0,     {}};
    // This camera stands 32768 above the editor's, as y grows downward, and is turned; the next
    // one stands 32768 along z without a turn.
    v[1] = {L + hw + 2, W - 4, T + 3, T + hh - 3, L + hw + 2, T + 3, hw - 5, hh - 4,
            92,         256,   x,     y - 32768,  z,          -2048, {}};
    v[2] = {L + 3, L + hw - 2, T + hh + 2, H - 4, L + 3,     T + hh + 2, hw - 4, hh - 4,
            92,    256,        x,          y,     z + 32768, 0,          {}};
    v[3] = {L + hw + 2, W - 4, T + hh + 2, H - 4, L + hw + 2, T + hh + 2, hw - 5, hh - 4,
            0,          2048,  x,          y,     z,          0,          {}};
    return v;
}

// The grid's segments of one sub-view projected as the view's line routine projects
// them (an end behind the camera at depth 1, both behind: not drawn).
void project(SubView &v)
{
    // Clipping and field of view come first, because the centre and projection factor read from
    // the core below depend on them. Both are state of the shared core and stay changed after the
    // return.
    zo_eng3d_setclipping(v.xmin, v.xmax, v.ymin, v.ymax, 32767);
    zo_eng3d_setfov(v.fov);
    zo_teng3dmatrix *m = zo_eng3d_newmatrix();
    zo_eng3d_angletomatrixxzy(m, v.a0, 0, 0);
    const zo_teng3d *e = ptr_teng3d;
    auto add = [&](int32_t colour, float x1, float y1, float z1, float x2, float y2, float z2) {
        float ax, ay, az, bx, by, bz;
        zo_eng3d_transform3d(m, &ax, &ay, &az, x1 - v.cx, y1 - v.cy, z1 - v.cz);
        zo_eng3d_transform3d(m, &bx, &by, &bz, x2 - v.cx, y2 - v.cy, z2 - v.cz);
        if (az < 1.0f && bz < 1.0f)
            return;
        // Raising the depth to 1 keeps the divisions below away from zero and from negative
        // depths, which would mirror the point.
        az = az < 1.0f ? 1.0f : az;
        bz = bz < 1.0f ? 1.0f : bz;
        std::vector<float> &s = v.seg[colour];
        // Perspective division: the offset from the centre shrinks with depth, so a point twice as
        // deep lands half as far from it.
        s.push_back(e->centrex + ax / (az * e->projection));
        s.push_back(e->centrey + ay / (az * e->projection));
        s.push_back(e->centrex + bx / (bz * e->projection));
        s.push_back(e->centrey + by / (bz * e->projection));
    };
    // 256 x 256 cells with two segments each, plus 256 upright ones, make 131,328 per sub-view and
    // at most 525,312 in all, less those behind a camera.
    for (int32_t i = -128; i <= 127; i++) {
        const float u = 256.0f * (float)i;
        for (int32_t j = -128; j <= 127; j++) {
            const float w = 256.0f * (float)j;
            // Each fifth line gets its own colour, one for lines along x and another for lines
            // along z. Negative indices work too, as -5 % 5 is 0 in C++.
            add(j % 5 == 0 ? 1 : 0, u, 0, w, u + 256.0f, 0, w);
            add(i % 5 == 0 ? 2 : 0, u, 0, w, u, 0, w + 256.0f);
        }
        // Outside the inner loop, so there is one segment per i; together they form the upright
        // axis through the origin.
        add(i % 5 == 0 ? 2 : 0, 0, u, 0, 0, u + 256.0f, 0);
    }
    zo_eng3d_freematrix(m);
}

void BM_peer_view(benchmark::State &state, bool grid)
{
    std::vector<SubView> views = layout();
    // Done ahead of the timed loop, so cairo is not charged for the projection. Without the grid
    // the lists stay empty and only boxes are filled.
    if (grid)
        for (SubView &v : views)
            project(v);
    int64_t segments = 0;
    for (const SubView &v : views)
        for (const auto &s : v.seg)
            segments += (int64_t)s.size() / 4;
    std::vector<uint16_t> pixels((size_t)W * H);
    // The surface draws straight into pixels with a stride of 1280 bytes, so the vector has to
    // outlive it.
    cairo_surface_t *surface = cairo_image_surface_create_for_data(
        (unsigned char *)pixels.data(), CAIRO_FORMAT_RGB16_565, W, H, W * 2);
    cairo_t *cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    // Indexed like SubView::seg: plain lines, then the fifth lines along x, then those along z.
    const double colour[3][3] = {{64, 64, 64}, {64, 128, 64}, {128, 64, 64}};
    for (auto _ : state) {
        // the six bars, then each sub-view's background and clipped segments
        cairo_set_source_rgb(cr, 192 / 255.0, 192 / 255.0, 0);
        const int32_t L = 184, T = 19, hw = (W - L) / 2, hh = (H - T) / 2;
        cairo_rectangle(cr, L, T, W - L, 3);
        cairo_rectangle(cr, L, T + hh - 1, W - L, 3);
        cairo_rectangle(cr, L, H - 3, W - L, 3);
        cairo_rectangle(cr, L, T, 3, H - T);
        cairo_rectangle(cr, L + hw - 1, T, 3, H - T);
        cairo_rectangle(cr, W - 3, T, 3, H - T);
        cairo_fill(cr);
        for (const SubView &v : views) {
            // Cairo's clip can only shrink within a saved state. Without this save and the restore
            // below, the second sub-view would be cut by the first one's window and show nothing.
            cairo_save(cr);
            cairo_set_source_rgb(cr, v.grey / 255.0, v.grey / 255.0, v.grey / 255.0);
            cairo_rectangle(cr, v.bx, v.by, v.bw, v.bh);
            cairo_fill(cr);
            cairo_rectangle(cr, v.xmin, v.ymin, v.xmax - v.xmin + 1, v.ymax - v.ymin + 1);
            cairo_clip(cr);
            for (int32_t c = 0; c < 3; c++) {
                const std::vector<float> &s = v.seg[c];
                if (s.empty())
                    continue;
                // Collects all segments of a colour into one path, so there is a single stroke per
                // colour.
                for (size_t k = 0; k < s.size(); k += 4) {
                    // The half moves the point to the pixel's centre, as whole numbers are pixel
                    // edges in cairo.
                    cairo_move_to(cr, s[k] + 0.5, s[k + 1] + 0.5);
                    cairo_line_to(cr, s[k + 2] + 0.5, s[k + 3] + 0.5);
                }
                cairo_set_source_rgb(cr, colour[c][0] / 255.0, colour[c][1] / 255.0,
                                     colour[c][2] / 255.0);
                cairo_stroke(cr);
            }
            cairo_restore(cr);
        }
        // Completes pending drawing, so that its cost falls into this iteration.
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    state.counters["segments"] = (double)segments;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK_CAPTURE(BM_peer_view, grid, true)
    ->Name("baseedview/peer/grid")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_peer_view, nogrid, false)
    ->Name("baseedview/peer/nogrid")
    ->Unit(benchmark::kMillisecond);
#endif

// ---------------------------------------------------------------------------
// Name order of 5,000 actors

// Names of mixed case with repeats (about one in eight names occurs twice).
zo_tbase *actors()
{
    zo_tbase *base = zo_base_new();
    zo_base_insertmodel(base, "m");
    // A fixed start value gives the same names on each call, so both sorts get the same input. It
    // must not be zero, as this xor and shift generator would then stay at zero.
    uint32_t s = 0x2545F491u;
    for (int32_t i = 0; i < nbactor; i++) {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        char name[32];
        // Bit 32 turns the first letter to lower case: a remainder of 3 gives D, or d with the bit
        // set. The number stays below 4375, so the name fits the buffer easily.
        std::snprintf(name, sizeof name, "%c%cactor%u", 'A' + (int)(s % 26) + (s & 32 ? 32 : 0),
                      'a' + (int)((s >> 8) % 26), (unsigned)((s >> 16) % (nbactor - nbactor / 8)));
        // The index goes in as x, which marks the record's original place.
        zo_base_insertactor(base, name, 0, (float)i, 0, 0, 0, 0, 0);
    }
    return base;
}

// Comparing x besides the name also catches two actors of the same name in swapped places. Both
// arrays must hold at least n records.
bool sameorder(const zo_tactor *a, const zo_tactor *b, int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        if (std::strcmp(a[i].name, b[i].name) != 0 || a[i].firstposx != b[i].firstposx)
            return false;
    return true;
}

void BM_zo_update(benchmark::State &state)
{
    zo_tbase *base = actors();
    const std::vector<zo_tactor> stored(base->actor, base->actor + base->nbactor);
    for (auto _ : state) {
        // Restores the unsorted order, since later iterations would otherwise sort sorted input.
        // The copy is timed, but the peer pays for the same one. It copies records byte by byte,
        // so pointers in them still belong to the base.
        std::memcpy(base->actor, stored.data(), stored.size() * sizeof(zo_tactor));
        zo_baseed_update(base);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * nbactor);
    zo_base_free(base);
}
BENCHMARK(BM_zo_update)->Name("baseedupdate/zo/5000actors")->Unit(benchmark::kMillisecond);

// The callback gets the two records swapped, and its 1 is read as "the first belongs after the
// second". Equal records must give false, as std::stable_sort requires.
bool precedes(const zo_tactor &x, const zo_tactor &y)
{
    return zo_baseed_updateactorcb((void *)&y, (void *)&x, nullptr) == 1;
}

void BM_peer_update(benchmark::State &state)
{
    zo_tbase *base = actors();
    const std::vector<zo_tactor> stored(base->actor, base->actor + base->nbactor);
    std::vector<zo_tactor> work(stored);
    // Both sides sort once before the clock starts, and a difference skips the benchmark instead
    // of timing two unlike jobs.
    std::stable_sort(work.begin(), work.end(), &precedes);
    zo_baseed_update(base);
    if (!sameorder(base->actor, work.data(), nbactor)) {
        state.SkipWithError("zo_baseed_update and std::stable_sort disagree");
        zo_base_free(base);
        return;
    }
    for (auto _ : state) {
        std::memcpy(work.data(), stored.data(), stored.size() * sizeof(zo_tactor));
        std::stable_sort(work.begin(), work.end(), &precedes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * nbactor);
    zo_base_free(base);
}
BENCHMARK(BM_peer_update)->Name("baseedupdate/peer/5000actors")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(256 << 20);
    zo_bitmap_install();
    std::vector<uint16_t> screen;
    bench_ownscreen(screen, W, H);
    zo_eng3d_install(0, 1000);
    bench_bindcountingbackend();
    g_options = zo_field_new();
    // The options are filled and handed to the system before the editor is installed, so they are
    // there from its first use.
    zo_field_insertkey(g_options, "orvandel_viewmode", "0", "");
    zo_field_insertkey(g_options, "render_farclipping", "32767", "");
    zo_field_insertkey(g_options, "baseeditor_displaygrid", "0", "");
    zo_sys_setfield(g_options);
    zo_baseed_install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zo_baseed_uninstall();
    // Detached before the field is freed, so the system keeps no pointer to freed memory; the
    // editor is already uninstalled by then.
    zo_sys_setfield(nullptr);
    zo_field_free(g_options);
    zo_eng3d_uninstall();
    // The screen vector dies when main returns, so the engine has to let go of its pixels first.
    zo_screen_setbuffer(nullptr);
    return 0;
}
