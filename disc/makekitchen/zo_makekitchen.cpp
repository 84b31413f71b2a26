// Draws the kitchen garden's HUD pictures at build time and writes them with the
// engine's picture writer, with the sprite-set file that names their rectangles: the
// two players' bags (a sack with three slots, banded blue for player 1 and red for
// player 2) and the cabbage, radish and carrot shown in the slots and over the
// gardeners. Outputs are rewritten only when their bytes change.
//
// zo_makekitchen --work=DIR --disc=DIR [--stamp=FILE] [--preview]
// --disc is the game's disc folder; with --preview every picture is also written as
// a Targa file in the work folder.
#include <cstdio>
#include <filesystem>
#include <string>

#include "disc/artkit/zo_arttool.h"
#include "disc/artkit/zo_canvas.h"

namespace fs = std::filesystem;

static const char program[] = "zo_makekitchen";

static const int kSheet = 256;
// A slot holds one 32-pixel vegetable; the bag's slots start 6 pixels in and 18 down.
static const int kVegetable = 32;

using sprite = zo_tartsprite;

static const sprite sprites[] = {
    {"PlayerBag1", 0, 0, 108, 56}, {"PlayerBag2", 112, 0, 108, 56}, {"cabbage", 0, 64, 32, 32},
    {"radish", 32, 64, 32, 32},    {"carrot", 64, 64, 32, 32},
};

static void drawbag(zo_tcanvas &c, const sprite &s, uint32_t band)
{
    const uint32_t edge = zo_canvas_rgb(60, 40, 20);
    const uint32_t cloth = zo_canvas_rgb(170, 130, 80);
    const uint32_t slot = zo_canvas_rgb(120, 90, 55);
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++) {
            // rounded corners of radius 6
            const int cx = x < 6 ? 6 - x : (x >= s.w - 6 ? x - (s.w - 7) : 0);
            const int cy = y < 6 ? 6 - y : (y >= s.h - 6 ? y - (s.h - 7) : 0);
            const int d2 = cx * cx + cy * cy;
            if (d2 > 36)
                continue;
            uint32_t v = cloth;
            if (d2 > 25 || x == 0 || y == 0 || x == s.w - 1 || y == s.h - 1)
                v = edge;
            else if (y >= 3 && y < 13)
                v = band;
            else if (y >= 18 && y < 18 + kVegetable && x >= 6 && x < 6 + 3 * kVegetable &&
                     (x - 6) % kVegetable != 0)
                v = slot;
            zo_canvas_set(c, s.x + x, s.y + y, v);
        }
}

// A disc of radius r around (cx, cy) in the sprite, with a darker rim.
static void disc(zo_tcanvas &c, const sprite &s, int cx, int cy, int r, uint32_t fill, uint32_t rim)
{
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++) {
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 <= r * r)
                zo_canvas_set(c, s.x + x, s.y + y, d2 >= (r - 2) * (r - 2) ? rim : fill);
        }
}

static void drawcabbage(zo_tcanvas &c, const sprite &s)
{
    disc(c, s, 16, 16, 14, zo_canvas_rgb(120, 200, 80), zo_canvas_rgb(40, 110, 30));
    disc(c, s, 16, 17, 8, zo_canvas_rgb(170, 230, 120), zo_canvas_rgb(80, 160, 50));
}

static void drawradish(zo_tcanvas &c, const sprite &s)
{
    const uint32_t leaf = zo_canvas_rgb(50, 150, 40);
    for (int y = 2; y < 12; y++)
        for (int x = 12; x < 20; x++)
            if (x - 16 <= (12 - y) / 2 && 16 - x <= (12 - y) / 2 + 1)
                zo_canvas_set(c, s.x + x, s.y + y, leaf);
    disc(c, s, 16, 20, 10, zo_canvas_rgb(220, 50, 80), zo_canvas_rgb(140, 20, 40));
}

static void drawcarrot(zo_tcanvas &c, const sprite &s)
{
    const uint32_t leaf = zo_canvas_rgb(50, 150, 40);
    const uint32_t body = zo_canvas_rgb(245, 140, 30);
    const uint32_t rim = zo_canvas_rgb(170, 80, 10);
    for (int y = 1; y < 9; y++)
        for (int x = 11; x < 22; x++)
            if ((x - 16) * (x - 16) <= (9 - y) * 2)
                zo_canvas_set(c, s.x + x, s.y + y, leaf);
    // a point-down wedge from 10 pixels wide at the top to a point at the bottom
    for (int y = 9; y < 31; y++) {
        const int half = (31 - y) * 5 / 22;
        for (int x = 16 - half; x <= 16 + half; x++)
            zo_canvas_set(c, s.x + x, s.y + y, (x == 16 - half || x == 16 + half) ? rim : body);
    }
}

int main(int argc, char **argv)
{
    return zo_arttool_sheetmain(program, argc, argv, "KitchenDizoze", kSheet,
                                {std::begin(sprites), std::end(sprites)}, [](zo_tcanvas &sheet) {
                                    drawbag(sheet, sprites[0], zo_canvas_rgb(60, 110, 220));
                                    drawbag(sheet, sprites[1], zo_canvas_rgb(220, 60, 60));
                                    drawcabbage(sheet, sprites[2]);
                                    drawradish(sheet, sprites[3]);
                                    drawcarrot(sheet, sprites[4]);
                                });
}
