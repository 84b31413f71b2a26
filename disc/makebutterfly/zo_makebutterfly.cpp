// Draws the pictures of butterfly catching at build time and writes them with the
// engine's picture writer, with the sprite-set file that names their rectangles: the
// players' aiming targets, the three stars and the cloud puff of the special
// butterfly's trail. Outputs are rewritten only when their bytes change.
//
// zo_makebutterfly --work=DIR --disc=DIR [--stamp=FILE] [--preview]
// --disc is the game's disc folder; with --preview every picture is also written as
// a Targa file in the work folder.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "disc/artkit/zo_arttool.h"
#include "disc/artkit/zo_canvas.h"

namespace fs = std::filesystem;

static const char program[] = "zo_makebutterfly";

static const int kAtlas = 128;

using sprite = zo_tartsprite;

static const std::vector<sprite> atlas = {
    {"Player1_Target", 0, 0, 64, 64}, {"Player2_Target", 64, 0, 64, 64}, {"Etoile1", 0, 64, 32, 32},
    {"Etoile2", 32, 64, 32, 32},      {"Etoile3", 64, 64, 32, 32},       {"lCloud", 96, 64, 32, 32},
};

// A five-pointed star of the given points' reach inside a 32-pixel cell.
static uint32_t star(int x, int y, float reach, uint32_t fill)
{
    const float dx = x + 0.5f - 16.0f, dy = y + 0.5f - 16.0f;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float a = std::atan2(dy, dx) + 1.5707963f;
    // the outline swings between the inner radius and the points five times a turn
    const float edge = reach * (0.45f + 0.55f * std::pow(std::fabs(std::cos(2.5f * a)), 3.0f));
    return r <= edge ? fill : 0u;
}

static void drawatlas(zo_tcanvas &c)
{
    // the targets: a ring with four ticks and a dot, yellow for player one, red for two
    for (const char *name : {"Player1_Target", "Player2_Target"}) {
        const uint32_t colour =
            name[6] == '1' ? zo_canvas_rgb(250, 220, 40) : zo_canvas_rgb(230, 60, 60);
        zo_arttool_paint(c, atlas, name, [colour](int x, int y) {
            const float dx = x + 0.5f - 32.0f, dy = y + 0.5f - 32.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r >= 24.0f && r <= 29.0f)
                return r < 25.0f || r > 28.0f ? zo_canvas_rgb(0, 0, 0) : colour;
            if (r <= 3.0f)
                return colour;
            const bool tick =
                (std::fabs(dx) <= 1.5f || std::fabs(dy) <= 1.5f) && r >= 12.0f && r < 24.0f;
            return tick ? colour : 0u;
        });
    }
    zo_arttool_paint(c, atlas, "Etoile1",
                     [](int x, int y) { return star(x, y, 15.0f, zo_canvas_rgb(255, 240, 120)); });
    zo_arttool_paint(c, atlas, "Etoile2",
                     [](int x, int y) { return star(x, y, 11.0f, zo_canvas_rgb(255, 255, 255)); });
    zo_arttool_paint(c, atlas, "Etoile3",
                     [](int x, int y) { return star(x, y, 13.0f, zo_canvas_rgb(255, 200, 90)); });
    // a soft puff: three overlapping discs, fading toward the edge
    zo_arttool_paint(c, atlas, "lCloud", [](int x, int y) {
        const float cx[3] = {11.0f, 21.0f, 16.0f}, cy[3] = {18.0f, 18.0f, 12.0f};
        float best = 99.0f;
        for (int i = 0; i < 3; i++) {
            const float dx = x + 0.5f - cx[i], dy = y + 0.5f - cy[i];
            best = std::fmin(best, std::sqrt(dx * dx + dy * dy));
        }
        if (best > 9.0f)
            return 0u;
        return zo_canvas_rgb(255, 255, 255, int(230.0f * (1.0f - best / 10.0f)));
    });
}

int main(int argc, char **argv)
{
    return zo_arttool_sheetmain(program, argc, argv, "ButterflyCatching", kAtlas,
                                {std::begin(atlas), std::end(atlas)}, drawatlas);
}
