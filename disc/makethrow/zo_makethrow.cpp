// Draws the pictures of the throw fights at build time and writes them with the
// engine's picture writer, with the sprite-set file that names their rectangles: the
// sixteen screen-splash frames, the frenzy gauges and panels of both fights, the
// ammunition and back pictures, and the two aiming targets. Outputs are rewritten
// only when their bytes change.
//
// zo_makethrow --work=DIR --disc=DIR [--stamp=FILE] [--preview]
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "disc/artkit/zo_arttool.h"
#include "disc/artkit/zo_canvas.h"
#include "engine/kernel/zo_driver.h"
#include "engine/picture/zo_bitmap.h"
#include "platform/sdk/sdk.h"

namespace fs = std::filesystem;

static const char program[] = "zo_makethrow";
static const int kAtlas = 512;

using sprite = zo_tartsprite;

// The atlas: splash frames in two rows of eight 64-pixel cells, then the panels
// (96 x 32, five to a row), then the targets.
static std::vector<sprite> layout()
{
    std::vector<sprite> s;
    for (int k = 0; k < 16; k++)
        s.push_back({"splash" + std::to_string(k), (k % 8) * 64, (k / 8) * 64, 64, 64});
    const char *const panels[] = {"frenzy",         "frenzybar", "snowfrenzy",  "snowfront",
                                  "snowbucketball", "snowback",  "waterfrenzy", "waterfront",
                                  "bucketball",     "waterback"};
    int n = 0;
    for (const char *p : panels)
        for (int player = 1; player <= 2; player++, n++)
            s.push_back({std::string(p) + std::to_string(player), (n % 5) * 96, 128 + (n / 5) * 32,
                         96, 32});
    s.push_back({"Player1_Target", 0, 384, 32, 32});
    s.push_back({"Player2_Target", 32, 384, 32, 32});
    return s;
}

static void draw(zo_tcanvas &c, const std::vector<sprite> &sprites)
{
    for (const sprite &s : sprites) {
        const std::string &name = s.name;
        if (name.rfind("splash", 0) == 0) {
            // a drop that spreads and thins out over the frames
            const int k = std::atoi(name.c_str() + 6);
            const float radius = 8.0f + 1.6f * float(k);
            const int alpha = 230 - 12 * k;
            zo_arttool_paint(c, s, [radius, alpha, k](int x, int y) {
                const float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
                const float r = std::sqrt(dx * dx + dy * dy);
                const float wobble = 3.0f * std::sin(std::atan2(dy, dx) * 7.0f + float(k));
                return r <= radius + wobble ? zo_canvas_rgb(235, 245, 255, alpha) : 0u;
            });
        } else if (name.rfind("Player", 0) == 0) {
            const uint32_t colour =
                name[6] == '1' ? zo_canvas_rgb(250, 220, 40) : zo_canvas_rgb(230, 60, 60);
            zo_arttool_paint(c, s, [colour](int x, int y) {
                const int dx = 2 * x - 31, dy = 2 * y - 31;
                const int r2 = dx * dx + dy * dy;
                if ((r2 <= 30 * 30 && r2 >= 24 * 24) || (std::abs(dx) <= 1 && r2 <= 26 * 26) ||
                    (std::abs(dy) <= 1 && r2 <= 26 * 26))
                    return colour;
                return 0u;
            });
        } else {
            uint32_t fill = zo_canvas_rgb(120, 160, 220);
            if (name.find("frenzybar") != std::string::npos || name.rfind("frenzy", 0) == 0)
                fill = zo_canvas_rgb(230, 90, 40);
            else if (name.rfind("water", 0) == 0 || name.rfind("bucket", 0) == 0)
                fill = zo_canvas_rgb(60, 150, 90);
            const bool gauge = name.find("front") != std::string::npos ||
                               name.find("frenzybar") != std::string::npos;
            const bool back = name.find("back") != std::string::npos;
            const bool ball = name.find("ball") != std::string::npos;
            zo_arttool_paint(c, s, [=](int x, int y) {
                const int e = std::min(std::min(x, y), std::min(95 - x, 31 - y));
                if (ball) {
                    const int dx = 2 * x - 31, dy = 2 * y - 31;
                    return dx * dx + dy * dy <= 26 * 26 ? fill : 0u;
                }
                if (back)
                    return e < 2 ? zo_canvas_rgb(40, 40, 40) : zo_canvas_rgb(200, 200, 200, 160);
                if (gauge)
                    return e >= 4 ? fill : 0u;
                return e < 3 ? zo_canvas_rgb(30, 30, 30) : 0u;
            });
        }
    }
}

int main(int argc, char **argv)
{
    const std::vector<sprite> sprites = layout();
    return zo_arttool_sheetmain(program, argc, argv, "ThrowFight", kAtlas, sprites,
                                [&](zo_tcanvas &sheet) { draw(sheet, sprites); });
}
