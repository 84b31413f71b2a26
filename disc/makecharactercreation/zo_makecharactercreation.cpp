// Draws the pictures of snowman making and scarecrow crafting at build time and writes
// them with the engine's picture writer, with the sprite-set file that names their
// rectangles: the anchor marks (snap, remove, good, wrong), the Complete buttons of
// both games in their four states, both players' pointers (point, grab, tap) and the
// example's winter and autumn panels. Outputs are rewritten only when their bytes
// change.
//
// zo_makecharactercreation --work=DIR --disc=DIR [--stamp=FILE] [--preview]
// --disc is the game's disc folder; with --preview the picture is also written as a
// Targa file in the work folder.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "disc/artkit/zo_arttool.h"
#include "disc/artkit/zo_canvas.h"

namespace fs = std::filesystem;

static const char program[] = "zo_makecharactercreation";
static const int kAtlas = 512;

using sprite = zo_tartsprite;

static const std::vector<sprite> atlas = {
    {"BtnConfirm", 0, 0, 64, 64},
    {"BtnConfirmOver", 64, 0, 64, 64},
    {"BtnConfirmClicked", 128, 0, 64, 64},
    {"BtnConfirmDisabled", 192, 0, 64, 64},
    {"BtnConfirmSC", 256, 0, 64, 64},
    {"BtnConfirmOverSC", 320, 0, 64, 64},
    {"BtnConfirmClickedSC", 384, 0, 64, 64},
    {"BtnConfirmDisabledSC", 448, 0, 64, 64},
    {"SnapItemSprite", 0, 64, 32, 32},
    {"RemoveItemSprite", 32, 64, 32, 32},
    {"SpriteItemGood", 64, 64, 32, 32},
    {"SpriteItemBad", 96, 64, 32, 32},
    {"Player1_Point", 128, 64, 32, 32},
    {"Player1_Grab", 160, 64, 32, 32},
    {"Player1_Tap", 192, 64, 32, 32},
    {"Player2_Point", 224, 64, 32, 32},
    {"Player2_Grab", 256, 64, 32, 32},
    {"Player2_Tap", 288, 64, 32, 32},
    {"bgWinter", 0, 128, 160, 192},
    {"bgAutomn", 160, 128, 160, 256},
};

static float dist(int x, int y, float cx, float cy)
{
    const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
    return std::sqrt(dx * dx + dy * dy);
}

// A round button with a check mark; the face colour tells the state.
static uint32_t button(int x, int y, uint32_t face, uint32_t rim, uint32_t mark)
{
    const float d = dist(x, y, 32.0f, 32.0f);
    if (d > 30.0f)
        return 0;
    if (d > 26.0f)
        return rim;
    // the check: a short stroke down-right, then a long one up-right
    const bool shortStroke = x >= 16 && x <= 28 && std::abs((y - 32) - (x - 16)) <= 3;
    const bool longStroke = x >= 28 && x <= 48 && std::abs((y - 44) + (x - 28)) <= 3;
    return shortStroke || longStroke ? mark : face;
}

// A pointing hand reduced to a filled arrow; grab closes it to a disc, tap adds a ring.
static uint32_t pointer(int x, int y, int kind, uint32_t colour)
{
    const uint32_t edge = zo_canvas_rgb(20, 20, 20);
    if (kind == 1) {
        const float d = dist(x, y, 16.0f, 16.0f);
        return d <= 10.0f ? (d >= 8.5f ? edge : colour) : 0;
    }
    if (kind == 2 && std::fabs(dist(x, y, 8.0f, 8.0f) - 12.0f) <= 1.0f)
        return colour;
    if (x < 2 || y < 2 || x > 24 || y > 24 || x + y > 30 || std::abs(x - y) > 12)
        return 0;
    return (x + y >= 28 || std::abs(x - y) >= 11 || x <= 3 || y <= 3) ? edge : colour;
}

static void drawatlas(zo_tcanvas &c)
{
    struct Theme {
        const char *names[4];
        uint32_t face, rim;
    };
    const Theme themes[2] = {
        {{"BtnConfirm", "BtnConfirmOver", "BtnConfirmClicked", "BtnConfirmDisabled"},
         zo_canvas_rgb(90, 150, 230),
         zo_canvas_rgb(230, 240, 255)},
        {{"BtnConfirmSC", "BtnConfirmOverSC", "BtnConfirmClickedSC", "BtnConfirmDisabledSC"},
         zo_canvas_rgb(210, 120, 40),
         zo_canvas_rgb(250, 220, 150)},
    };
    for (const Theme &t : themes) {
        const uint32_t faces[4] = {t.face, zo_canvas_rgb(250, 210, 60), zo_canvas_rgb(60, 180, 80),
                                   zo_canvas_rgb(130, 130, 130)};
        for (int s = 0; s < 4; s++) {
            const uint32_t face = faces[s], rim = s == 3 ? zo_canvas_rgb(90, 90, 90) : t.rim;
            zo_arttool_paint(c, atlas, t.names[s], [face, rim](int x, int y) {
                return button(x, y, face, rim, zo_canvas_rgb(255, 255, 255));
            });
        }
    }
    zo_arttool_paint(c, atlas, "SnapItemSprite", [](int x, int y) {
        const float d = dist(x, y, 16.0f, 16.0f);
        return d <= 14.0f && d >= 11.0f ? zo_canvas_rgb(120, 230, 120, 220) : 0u;
    });
    zo_arttool_paint(c, atlas, "RemoveItemSprite", [](int x, int y) {
        const float d = dist(x, y, 16.0f, 16.0f);
        return d <= 14.0f && d >= 11.0f ? zo_canvas_rgb(250, 200, 60, 220) : 0u;
    });
    zo_arttool_paint(c, atlas, "SpriteItemGood", [](int x, int y) {
        if (dist(x, y, 16.0f, 16.0f) > 15.0f)
            return 0u;
        const bool mark = (x >= 7 && x <= 14 && std::abs((y - 16) - (x - 7)) <= 2) ||
                          (x >= 14 && x <= 25 && std::abs((y - 23) + (x - 14)) <= 2);
        return mark ? zo_canvas_rgb(255, 255, 255) : zo_canvas_rgb(40, 170, 60);
    });
    zo_arttool_paint(c, atlas, "SpriteItemBad", [](int x, int y) {
        if (dist(x, y, 16.0f, 16.0f) > 15.0f)
            return 0u;
        const bool mark = x >= 8 && x <= 24 && (std::abs(x - y) <= 2 || std::abs(x + y - 32) <= 2);
        return mark ? zo_canvas_rgb(255, 255, 255) : zo_canvas_rgb(200, 40, 40);
    });
    const uint32_t colours[2] = {zo_canvas_rgb(60, 120, 220), zo_canvas_rgb(220, 70, 60)};
    const char *const names[2][3] = {{"Player1_Point", "Player1_Grab", "Player1_Tap"},
                                     {"Player2_Point", "Player2_Grab", "Player2_Tap"}};
    for (int p = 0; p < 2; p++)
        for (int k = 0; k < 3; k++) {
            const uint32_t colour = colours[p];
            zo_arttool_paint(c, atlas, names[p][k],
                             [k, colour](int x, int y) { return pointer(x, y, k, colour); });
        }
    // the example's panels: a rounded frame over a sky, snowy or autumnal; each is as
    // tall as its figure with the tallest item needs under the example's camera (the
    // scarecrow's panel centre stands higher above its feet: its atlas sprite is taller)
    const struct {
        const char *name;
        uint32_t top, bottom, frame;
    } panels[2] = {{"bgWinter", zo_canvas_rgb(150, 190, 240), zo_canvas_rgb(240, 245, 255),
                    zo_canvas_rgb(255, 255, 255)},
                   {"bgAutomn", zo_canvas_rgb(240, 190, 110), zo_canvas_rgb(170, 110, 50),
                    zo_canvas_rgb(120, 70, 30)}};
    for (const auto &p : panels) {
        const auto panel = p;
        const sprite *s = zo_arttool_findsprite(atlas, p.name);
        const int w = s ? s->w : 0, h = s ? s->h : 1;
        zo_arttool_paint(c, atlas, p.name, [panel, w, h](int x, int y) {
            const int e = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
            if (e < 4)
                return panel.frame;
            const int t = 255 * y / h;
            const uint32_t a = panel.top, b = panel.bottom;
            auto mix = [t](uint32_t u, uint32_t v, int shift) {
                return int(((u >> shift) & 255) * (255 - t) / 255 + ((v >> shift) & 255) * t / 255);
            };
            return zo_canvas_rgb(mix(a, b, 16), mix(a, b, 8), mix(a, b, 0), 230);
        });
    }
}

int main(int argc, char **argv)
{
    return zo_arttool_sheetmain(program, argc, argv, "CharacterCreation", kAtlas,
                                {std::begin(atlas), std::end(atlas)}, drawatlas);
}
