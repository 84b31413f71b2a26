// Draws whack-a-mole's pictures at build time and writes them with the engine's
// picture writer, with the sprite-set file that names their rectangles: the two
// players' target cursors (a ring with a cross and a centre dot, yellow for player 1
// and red for player 2). Outputs are rewritten only when their bytes change.
//
// zo_makemole --work=DIR --disc=DIR [--stamp=FILE] [--preview]
// --disc is the game's disc folder; with --preview every picture is also written as
// a Targa file in the work folder.
#include <cstdio>
#include <filesystem>
#include <string>

#include "disc/artkit/zo_arttool.h"
#include "disc/artkit/zo_canvas.h"

namespace fs = std::filesystem;

static const char program[] = "zo_makemole";

// Two 64-pixel targets side by side on a 128 x 128 sheet.
static const int kSheet = 128;
static const int kTarget = 64;

using sprite = zo_tartsprite;

static const sprite targets[] = {{"Player1_Target", 0, 0, 63, 63},
                                 {"Player2_Target", 64, 0, 63, 63}};

static void drawtarget(zo_tcanvas &c, const sprite &s, uint32_t colour)
{
    const uint32_t edge = zo_canvas_rgb(20, 20, 20);
    const int centre = s.w / 2;
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++) {
            const int dx = x - centre, dy = y - centre;
            const int d2 = dx * dx + dy * dy;
            uint32_t v = 0;
            if (d2 <= 29 * 29 && d2 >= 24 * 24)
                v = (d2 >= 28 * 28 || d2 <= 25 * 25) ? edge : colour;
            else if ((dx == 0 || dy == 0) && d2 <= 22 * 22 && d2 >= 8 * 8)
                v = colour;
            else if (d2 <= 3 * 3)
                v = edge;
            if (v)
                zo_canvas_set(c, s.x + x, s.y + y, v);
        }
}

int main(int argc, char **argv)
{
    return zo_arttool_sheetmain(program, argc, argv, "WhackAMole", kSheet,
                                {std::begin(targets), std::end(targets)}, [](zo_tcanvas &sheet) {
                                    drawtarget(sheet, targets[0], zo_canvas_rgb(250, 220, 40));
                                    drawtarget(sheet, targets[1], zo_canvas_rgb(230, 60, 60));
                                });
}
