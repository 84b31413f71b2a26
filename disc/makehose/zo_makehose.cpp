// Draws the pictures of the gardening-hose puzzle at build time and writes them with
// the engine's picture writer, with the sprite-set files that name their rectangles:
// the tile atlas (tiles, pipes, water dots, highlights, shadow, Complete button,
// pointers) and the garden background. Outputs are rewritten only when their bytes
// change.
//
// zo_makehose --work=DIR --disc=DIR [--stamp=FILE] [--preview]
// --disc is the game's disc folder; with --preview every picture is also written as
// a Targa file in the work folder.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "disc/artkit/zo_arttool.h"
#include "disc/artkit/zo_canvas.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "platform/sdk/sdk.h"

namespace fs = std::filesystem;

static const char program[] = "zo_makehose";

// One cell of the atlas is 64 pixels, the side of the route templates (TILE_SIZE).
static const int kCell = 64;
static const int kAtlas = 512;
static const int kBackground = 256;

using sprite = zo_tartsprite;

// The atlas layout; the drawing below fills each rectangle.
static const std::vector<sprite> atlas = {
    {"StraightTile", 0, 0, 64, 64},         {"StraightEmpty", 64, 0, 64, 64},
    {"StraightFull", 128, 0, 64, 64},       {"CornerTile", 192, 0, 64, 64},
    {"CornerEmpty", 256, 0, 64, 64},        {"CornerFull", 320, 0, 64, 64},
    {"CrossTile", 384, 0, 64, 64},          {"DoubleCornerTile", 448, 0, 64, 64},
    {"StartTile", 0, 64, 64, 64},           {"FinishTile", 64, 64, 64, 64},
    {"SprinklerTile", 128, 64, 64, 64},     {"HighlightP1", 192, 64, 64, 64},
    {"HighlightP2", 256, 64, 64, 64},       {"Shadow", 320, 64, 64, 64},
    {"WaterDot", 384, 64, 16, 16},          {"WaterDotHalf", 400, 64, 16, 16},
    {"Player1_Point", 384, 96, 32, 32},     {"Player2_Point", 416, 96, 32, 32},
    {"CompleteIdle", 0, 128, 96, 72},       {"CompleteOver", 96, 128, 96, 72},
    {"CompleteDisabled", 192, 128, 96, 72},
};

static const uint32_t pipeGrey = zo_canvas_rgb(120, 128, 120);
static const uint32_t pipeEdge = zo_canvas_rgb(70, 76, 70);
static const uint32_t water = zo_canvas_rgb(40, 120, 230);
static const uint32_t waterEdge = zo_canvas_rgb(20, 70, 160);
static const uint32_t frame = zo_canvas_rgb(110, 80, 45);
static const uint32_t bolt = zo_canvas_rgb(200, 190, 150);

// A horizontal pipe across the cell (the straight at orientation 0: gates 1 and 3).
static uint32_t straightPipe(int, int y, uint32_t fill, uint32_t edge)
{
    const int d = std::abs(2 * y - (kCell - 1));
    return d <= 15 ? (d >= 12 ? edge : fill) : 0;
}

// A quarter ring joining the bottom and the left sides (the corner at orientation 0).
static uint32_t cornerPipe(int x, int y, uint32_t fill, uint32_t edge)
{
    const float dx = x + 0.5f, dy = kCell - (y + 0.5f);
    const float r = std::sqrt(dx * dx + dy * dy);
    const float d = std::fabs(r - kCell / 2.0f);
    return d <= 8.0f ? (d >= 6.0f ? edge : fill) : 0;
}

// The tile picture lies in front of its pipes: a frame with bolts and a clear middle.
static uint32_t tileFrame(int x, int y)
{
    const int e = std::min(std::min(x, y), std::min(kCell - 1 - x, kCell - 1 - y));
    if (e < 3)
        return frame;
    if ((x == 6 || x == kCell - 7) && (y == 6 || y == kCell - 7))
        return bolt;
    return 0;
}

static void drawatlas(zo_tcanvas &c)
{
    zo_arttool_paint(c, atlas, "StraightTile", tileFrame);
    zo_arttool_paint(c, atlas, "StraightEmpty",
                     [](int x, int y) { return straightPipe(x, y, pipeGrey, pipeEdge); });
    zo_arttool_paint(c, atlas, "StraightFull",
                     [](int x, int y) { return straightPipe(x, y, water, waterEdge); });
    zo_arttool_paint(c, atlas, "CornerTile", tileFrame);
    zo_arttool_paint(c, atlas, "CornerEmpty",
                     [](int x, int y) { return cornerPipe(x, y, pipeGrey, pipeEdge); });
    zo_arttool_paint(c, atlas, "CornerFull",
                     [](int x, int y) { return cornerPipe(x, y, water, waterEdge); });
    // the cross's middle shows a collar where the pipes pass over each other
    zo_arttool_paint(c, atlas, "CrossTile", [](int x, int y) {
        const uint32_t f = tileFrame(x, y);
        if (f)
            return f;
        const int dx = std::abs(2 * x - (kCell - 1)), dy = std::abs(2 * y - (kCell - 1));
        return (dx <= 19 && dy <= 19 && (dx >= 17 || dy >= 17)) ? bolt : 0u;
    });
    zo_arttool_paint(c, atlas, "DoubleCornerTile", [](int x, int y) {
        const uint32_t f = tileFrame(x, y);
        return f ? f : (x + y == kCell - 1 ? frame : 0u);
    });
    // the start: a tap on the left feeding the right side
    zo_arttool_paint(c, atlas, "StartTile", [](int x, int y) {
        if (const uint32_t f = tileFrame(x, y))
            return f;
        const int dx = x - 18, dy = y - 32;
        if (dx * dx + dy * dy <= 12 * 12)
            return zo_canvas_rgb(190, 40, 40);
        return straightPipe(x, y, x > 18 ? water : 0u, x > 18 ? waterEdge : 0u);
    });
    // the finish: a drain on the left taking the right side's water
    zo_arttool_paint(c, atlas, "FinishTile", [](int x, int y) {
        if (const uint32_t f = tileFrame(x, y))
            return f;
        const int dx = x - 22, dy = y - 32;
        const int r2 = dx * dx + dy * dy;
        if (r2 <= 14 * 14)
            return (r2 >= 11 * 11 || (x % 6) < 2) ? zo_canvas_rgb(60, 60, 60)
                                                  : zo_canvas_rgb(20, 20, 20);
        return x > 22 ? straightPipe(x, y, pipeGrey, pipeEdge) : 0u;
    });
    // the sprinkler: a head in the middle of a straight pipe
    zo_arttool_paint(c, atlas, "SprinklerTile", [](int x, int y) {
        if (const uint32_t f = tileFrame(x, y))
            return f;
        const int dx = x - 32, dy = y - 32;
        const int r2 = dx * dx + dy * dy;
        if (r2 <= 10 * 10)
            return r2 >= 7 * 7 ? zo_canvas_rgb(40, 40, 40) : zo_canvas_rgb(230, 200, 40);
        return 0u;
    });
    for (const char *name : {"HighlightP1", "HighlightP2"}) {
        const uint32_t colour =
            name[10] == '1' ? zo_canvas_rgb(250, 220, 40) : zo_canvas_rgb(230, 60, 60);
        zo_arttool_paint(c, atlas, name, [colour](int x, int y) {
            const int e = std::min(std::min(x, y), std::min(kCell - 1 - x, kCell - 1 - y));
            return e < 5 ? colour : 0u;
        });
    }
    zo_arttool_paint(c, atlas, "Shadow", [](int, int) { return zo_canvas_rgb(0, 0, 0, 60); });
    zo_arttool_paint(c, atlas, "WaterDot", [](int x, int y) {
        const int dx = 2 * x - 15, dy = 2 * y - 15;
        return dx * dx + dy * dy <= 14 * 14 ? zo_canvas_rgb(170, 220, 255) : 0u;
    });
    // the half dot's round side points left: the picture is turned towards the exit
    zo_arttool_paint(c, atlas, "WaterDotHalf", [](int x, int y) {
        const int dx = 2 * x - 15, dy = 2 * y - 15;
        return (x < 8 && dx * dx + dy * dy <= 14 * 14) ? zo_canvas_rgb(170, 220, 255) : 0u;
    });
    for (const char *name : {"Player1_Point", "Player2_Point"}) {
        const uint32_t colour =
            name[6] == '1' ? zo_canvas_rgb(250, 220, 40) : zo_canvas_rgb(230, 60, 60);
        zo_arttool_paint(c, atlas, name, [colour](int x, int y) {
            // an arrow with its tip at the top-left corner
            if (y >= 24 || x > y)
                return 0u;
            return (x == 0 || x == y || y == 23) ? zo_canvas_rgb(0, 0, 0) : colour;
        });
    }
    struct button {
        const char *name;
        uint32_t fill;
    } buttons[] = {{"CompleteIdle", zo_canvas_rgb(60, 150, 60)},
                   {"CompleteOver", zo_canvas_rgb(110, 210, 90)},
                   {"CompleteDisabled", zo_canvas_rgb(120, 120, 120)}};
    for (const button &b : buttons) {
        const uint32_t fill = b.fill;
        zo_arttool_paint(c, atlas, b.name, [fill](int x, int y) {
            const int e = std::min(std::min(x, y), std::min(95 - x, 71 - y));
            if (e < 0)
                return 0u;
            if (e < 4)
                return zo_canvas_rgb(30, 60, 30);
            // a water drop: the sign of releasing the water
            const int dx = x - 48, dy = y - 40;
            if (dx * dx + dy * dy <= 14 * 14 ||
                (y >= 16 && y < 40 && std::abs(dx) * 24 <= (y - 16) * 14))
                return water;
            return fill;
        });
    }
}

static void drawbackground(zo_tcanvas &c)
{
    // grass with lighter and darker stripes
    for (int y = 0; y < kBackground; y++)
        for (int x = 0; x < kBackground; x++) {
            const int stripe = ((x + y / 2) / 16) % 2;
            const int speck = ((x * 7 + y * 13) % 23 == 0) ? 20 : 0;
            zo_canvas_set(c, x, y, zo_canvas_rgb(70 + speck, stripe ? 140 : 125, 60));
        }
}

static bool save(bool preview, const zo_tcanvas &c, const char *name)
{
    return zo_arttool_savepicture(program, zo_canvas_picture(c, name, 32),
                                  std::string("bitmaps/") + name + ".kvx", preview);
}

int main(int argc, char **argv)
{
    zo_tartoptions options;
    if (!zo_arttool_options(program, argc, argv, &options))
        return 1;
    const std::string &work = options.work, &disc = options.disc, &stamp = options.stamp;
    const bool preview = options.preview;
    zo_texternplugin *table = zo_arttool_start(program, work, "bitmaps", 16 * 1048576);
    if (!table)
        return 1;
    zo_tcanvas sheet = zo_canvas_new(kAtlas, kAtlas, 0);
    drawatlas(sheet);
    zo_tcanvas grass = zo_canvas_new(kBackground, kBackground, 0);
    drawbackground(grass);
    bool ok =
        save(preview, sheet, "DizozeingHose") && save(preview, grass, "DizozeingHoseBackground");
    zo_arttool_stop(table);

    const std::vector<sprite> sprites(std::begin(atlas), std::end(atlas));
    const std::vector<sprite> background = {
        {"DizozeingHoseBackground", 0, 0, kBackground, kBackground}};
    ok = ok &&
         zo_arttool_copyout(program, work, disc,
                            {"bitmaps/DizozeingHose.kvx", "bitmaps/DizozeingHoseBackground.kvx"});
    ok = ok &&
         zo_arttool_writeifchanged(
             program, (fs::path(disc) / "config/SpriteSets/DizozeingHose.cfg").string(),
             zo_arttool_spriteset(program, "DizozeingHose", kAtlas, sprites)) &&
         zo_arttool_writeifchanged(
             program, (fs::path(disc) / "config/SpriteSets/DizozeingHoseBackground.cfg").string(),
             zo_arttool_spriteset(program, "DizozeingHoseBackground", kBackground, background));
    ok = ok && zo_arttool_stamp(program, stamp, disc);
    return ok ? 0 : 5;
}
