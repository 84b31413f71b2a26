// Draws the dowsing stick's HUD pictures at build time and writes them with the
// engine's picture writer, with the sprite-set file that names their rectangles: the
// stick of each player, the round plate behind it, and the figures of the spring
// counter (found 0 to 3, a total of 2 or 3, the slash). Outputs are rewritten only when
// their bytes change.
//
// zo_makedowsing --work=DIR --disc=DIR [--stamp=FILE] [--preview]
// --disc is the game's disc folder; with --preview the picture is also written as a
// Targa file in the work folder.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "disc/artkit/zo_arttool.h"
#include "disc/artkit/zo_canvas.h"

namespace fs = std::filesystem;

static const char program[] = "zo_makedowsing";
static const int kAtlas = 256;

using sprite = zo_tartsprite;

static const std::vector<sprite> atlas = {
    {"DowsingBranchP1", 0, 0, 64, 64},
    {"DowsingBranchP2", 64, 0, 64, 64},
    {"DowsingBranchBackgroundP1", 128, 0, 64, 64},
    {"DowsingBranchBackgroundP2", 192, 0, 64, 64},
    {"Left_Number_Zero", 0, 64, 32, 32},
    {"Left_Number_One", 32, 64, 32, 32},
    {"Left_Number_Two", 64, 64, 32, 32},
    {"Left_Number_Three", 96, 64, 32, 32},
    {"Right_Number_Two", 128, 64, 32, 32},
    {"Right_Number_Three", 160, 64, 32, 32},
    {"Slash_Number", 192, 64, 32, 32},
};

// Distance from (x, y) to the segment (ax, ay)-(bx, by).
static float segment(float x, float y, float ax, float ay, float bx, float by)
{
    const float vx = bx - ax, vy = by - ay;
    float t = ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float dx = x - (ax + t * vx), dy = y - (ay + t * vy);
    return std::sqrt(dx * dx + dy * dy);
}

// A forked hazel stick, the fork up, the grip at the bottom.
static uint32_t stick(int x, int y, uint32_t wood, uint32_t edge)
{
    const float px = x + 0.5f, py = y + 0.5f;
    const float d =
        std::min(segment(px, py, 32, 58, 32, 34),
                 std::min(segment(px, py, 32, 34, 14, 6), segment(px, py, 32, 34, 50, 6)));
    return d <= 2.5f ? wood : (d <= 4.0f ? edge : 0u);
}

// Seven-segment figures: segments a (top) to g (middle), the bits of each figure.
static const int figures[4] = {0x3f, 0x06, 0x5b, 0x4f};

static uint32_t figure(int n, int x, int y, uint32_t ink)
{
    const int bits = figures[n];
    const bool top = y >= 3 && y < 7, middle = y >= 14 && y < 18, bottom = y >= 25 && y < 29;
    const bool left = x >= 7 && x < 11, right = x >= 21 && x < 25;
    const bool upper = y >= 3 && y < 18, lower = y >= 14 && y < 29, across = x >= 7 && x < 25;
    const bool on = ((bits & 0x01) && top && across) || ((bits & 0x02) && right && upper) ||
                    ((bits & 0x04) && right && lower) || ((bits & 0x08) && bottom && across) ||
                    ((bits & 0x10) && left && lower) || ((bits & 0x20) && left && upper) ||
                    ((bits & 0x40) && middle && across);
    return on ? ink : 0u;
}

static void drawatlas(zo_tcanvas &c)
{
    const uint32_t wood = zo_canvas_rgb(150, 100, 50), edge = zo_canvas_rgb(70, 45, 20);
    zo_arttool_paint(c, atlas[0], [&](int x, int y) { return stick(x, y, wood, edge); });
    zo_arttool_paint(c, atlas[1],
                     [&](int x, int y) { return stick(x, y, zo_canvas_rgb(120, 130, 60), edge); });
    for (int p = 0; p < 2; p++) {
        const uint32_t ring = p == 0 ? zo_canvas_rgb(250, 220, 40) : zo_canvas_rgb(230, 60, 60);
        zo_arttool_paint(c, atlas[2 + p], [ring](int x, int y) {
            const float dx = x - 31.5f, dy = y - 31.5f, r = std::sqrt(dx * dx + dy * dy);
            return r <= 31.0f ? (r >= 27.0f ? ring : zo_canvas_rgb(40, 90, 160, 200)) : 0u;
        });
    }
    const uint32_t ink = zo_canvas_rgb(255, 255, 255), found = zo_canvas_rgb(120, 200, 255);
    for (int n = 0; n < 4; n++)
        zo_arttool_paint(c, atlas[4 + n],
                         [n, found](int x, int y) { return figure(n, x, y, found); });
    zo_arttool_paint(c, atlas[8], [ink](int x, int y) { return figure(2, x, y, ink); });
    zo_arttool_paint(c, atlas[9], [ink](int x, int y) { return figure(3, x, y, ink); });
    zo_arttool_paint(c, atlas[10], [ink](int x, int y) {
        return segment(x + 0.5f, y + 0.5f, 22, 4, 10, 28) <= 2.0f ? ink : 0u;
    });
}

int main(int argc, char **argv)
{
    return zo_arttool_sheetmain(program, argc, argv, "DowsingStick", kAtlas,
                                {std::begin(atlas), std::end(atlas)}, drawatlas);
}
