// Draws the pictures the text scenes of disc/art name for their scenery faces and writes
// them with the engine's picture writer into the game's disc folder, where the importer
// finds them when it converts those scenes and the texture cache takes them up: the
// dowsing garden's bark, fir needles and maple leaves, and the garden hub greenhouse's
// wood and glass. The game fades that scenery through a mode blended by the texel's and
// the face's alpha, so every texel is opaque (alpha 255) and the faces show the pictures
// whole at full face alpha; their materials are white, so the pictures keep their own
// colours. Outputs are rewritten only when their bytes change.
//
// zo_makescenery --work=DIR --disc=DIR [--stamp=FILE] [--preview]
// --disc is the game's disc folder; with --preview the pictures are also written as
// Targa files in the work folder.
#include <cstdint>
#include <string>
#include <vector>

#include "disc/artkit/zo_arttool.h"
#include "disc/artkit/zo_canvas.h"

static const char program[] = "zo_makescenery";
// Side of every picture in pixels; scenes map it from 0 to 256 across.
static const int kSide = 64;

// A repeatable pseudo-random value 0..n-1 for (a, b, salt): the pictures come out the same
// on every build.
static int scatter(int a, int b, int salt, int n)
{
    uint32_t h =
        uint32_t(a) * 0x9E3779B1u ^ uint32_t(b) * 0x85EBCA77u ^ uint32_t(salt) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return int(h % uint32_t(n));
}

// Bark: brown ridges split by eight dark furrows that jog sideways up the trunk, with a
// few light flecks on the ridges.
static void drawBark(zo_tcanvas &c)
{
    const uint32_t ridge = zo_canvas_rgb(112, 80, 50), furrow = zo_canvas_rgb(62, 42, 26),
                   light = zo_canvas_rgb(150, 112, 74);
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            // eight furrows, each shifted sideways by a slow wave along the height
            const int wave = (y / 8 + x / 8) % 2 ? 1 : 0;
            const int k = (x + wave) % 8;
            uint32_t v = ridge;
            if (k == 0 || (k == 1 && scatter(x / 8, y / 4, 1, 3) == 0))
                v = furrow;
            else if (k == 4 && scatter(x, y / 3, 2, 4) == 0)
                v = light;
            zo_canvas_set(c, x, y, v);
        }
}

// Fir needles: dark green under short slanting strokes of light and deep green.
static void drawNeedles(zo_tcanvas &c)
{
    zo_canvas_box(c, 0, 0, c.w, c.h, zo_canvas_rgb(36, 96, 56));
    const uint32_t strokes[2] = {zo_canvas_rgb(84, 150, 84), zo_canvas_rgb(18, 62, 34)};
    for (int n = 0; n < 180; n++) {
        const int x = scatter(n, 0, 3, c.w), y = scatter(n, 1, 3, c.h);
        const int len = 3 + scatter(n, 2, 3, 3), dir = scatter(n, 3, 3, 2) ? 1 : -1;
        zo_canvas_line(c, x, y, x + dir * len, y + len, strokes[n % 2]);
    }
}

// Maple leaves: a red crown of round clusters in lighter and deeper reds.
static void drawMaple(zo_tcanvas &c)
{
    zo_canvas_box(c, 0, 0, c.w, c.h, zo_canvas_rgb(168, 48, 40));
    const uint32_t clusters[3] = {zo_canvas_rgb(214, 92, 56), zo_canvas_rgb(124, 32, 28),
                                  zo_canvas_rgb(232, 140, 72)};
    for (int n = 0; n < 60; n++) {
        const int x = scatter(n, 0, 4, c.w), y = scatter(n, 1, 4, c.h);
        zo_canvas_disc(c, x, y, 2 + scatter(n, 2, 4, 3), clusters[n % 3]);
    }
}

// Greenhouse wood: planks along the picture's width with darker grain lines and seams.
static void drawWood(zo_tcanvas &c)
{
    zo_canvas_box(c, 0, 0, c.w, c.h, zo_canvas_rgb(152, 102, 62));
    const uint32_t grain = zo_canvas_rgb(122, 80, 46), seam = zo_canvas_rgb(84, 54, 30);
    for (int y = 0; y < c.h; y++) {
        if (y % 16 == 15) {
            zo_canvas_box(c, 0, y, c.w, 1, seam);
            continue;
        }
        for (int x = 0; x < c.w; x++)
            if (scatter(x / 6, y, 5, 5) == 0)
                zo_canvas_set(c, x, y, grain);
    }
}

// Glass: a pale blue-green tint crossed by two slanting light reflections.
static void drawGlass(zo_tcanvas &c)
{
    zo_canvas_box(c, 0, 0, c.w, c.h, zo_canvas_rgb(196, 224, 232));
    const uint32_t shine = zo_canvas_rgb(240, 248, 252);
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            const int d = (x + y) % c.w;
            if ((d >= 10 && d < 16) || (d >= 22 && d < 24))
                zo_canvas_set(c, x, y, shine);
        }
}

struct Picture {
    const char *texture;
    void (*draw)(zo_tcanvas &);
};

static const Picture kPictures[] = {
    {"SceneryBark", drawBark}, {"SceneryNeedles", drawNeedles}, {"SceneryMaple", drawMaple},
    {"SceneryWood", drawWood}, {"SceneryGlass", drawGlass},
};

int main(int argc, char **argv)
{
    zo_tartoptions options;
    if (!zo_arttool_options(program, argc, argv, &options))
        return 1;
    zo_texternplugin *table = zo_arttool_start(program, options.work, "bitmaps", 4 * 1048576);
    if (!table)
        return 1;
    bool ok = true;
    std::vector<std::string> names;
    for (const Picture &p : kPictures) {
        const std::string name = std::string("bitmaps/") + p.texture + ".kvx";
        zo_tcanvas canvas = zo_canvas_new(kSide, kSide, zo_canvas_rgb(255, 255, 255));
        p.draw(canvas);
        ok = ok && zo_arttool_savepicture(program, zo_canvas_picture(canvas, p.texture, 32), name,
                                          options.preview);
        names.push_back(name);
    }
    zo_arttool_stop(table);
    ok = ok && zo_arttool_copyout(program, options.work, options.disc, names);
    ok = ok && zo_arttool_stamp(program, options.stamp, options.disc);
    return ok ? 0 : 5;
}
