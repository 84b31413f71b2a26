// The save banner's pictures and their RGB5A3 tiling.
#include "disc/makedisc/zo_bannerart.h"

#include <cmath>
#include <cstdint>

// Paints the save banner and its icon frames as 32-bit canvases, and separately packs a canvas
// into 16-bit texels. Both pictures start with garden, which fills every row, so it must run
// before the stems and flowers drawn over it. No state is kept between calls.
std::string zo_bannerart_rgb5a3(const zo_tcanvas &c)
{
    std::string out;
    out.reserve(size_t(c.w) * size_t(c.h) * 2);
    // The inner loops take four steps whatever the size, so a side that is not a multiple of 4
    // would read outside its row or the pixels.
    for (int ty = 0; ty < c.h; ty += 4)
        for (int tx = 0; tx < c.w; tx += 4)
            for (int y = ty; y < ty + 4; y++)
                for (int x = tx; x < tx + 4; x++) {
                    const uint32_t p = c.px[size_t(y) * size_t(c.w) + size_t(x)];
                    const uint32_t a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255,
                                   b = p & 255;
                    uint32_t v;
                    // From 224 up, alpha >> 5 would be 7, so these texels set bit 15 instead and
                    // keep five bits a channel. Below that it is at most 6, leaving bit 15 clear:
                    // alpha 128 gives 4, stored as 0x4000 plus colour.
                    if (a >= 224)
                        v = 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
                    else
                        v = (a >> 5) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
                    out.push_back(char(v >> 8));
                    out.push_back(char(v & 255));
                }
    return out;
}

namespace
{

const double pi = 3.14159265358979;

// A five-petal flower centred at (cx, cy), turned by the angle.
void flower(zo_tcanvas &c, int cx, int cy, int petal, double turn, uint32_t colour)
{
    for (int k = 0; k < 5; k++) {
        const double a = turn + k * 2 * pi / 5;
        zo_canvas_disc(c, cx + int(std::lround(petal * 1.1 * std::cos(a))),
                       cy + int(std::lround(petal * 1.1 * std::sin(a))), petal, colour);
    }
    // Drawn last to cover the petals' inner ends; petal 7 gives radius 6.
    zo_canvas_disc(c, cx, cy, petal * 3 / 4 + 1, zo_canvas_rgb(250, 205, 60));
}

// Sky fading towards the horizon, then a lawn from row ground down.
void garden(zo_tcanvas &c, int ground)
{
    for (int y = 0; y < c.h; y++) {
        // Runs from 0 to 255 at the last row, so the height must exceed 1.
        const int t = y * 255 / (c.h - 1);
        const uint32_t v = y < ground ? zo_canvas_rgb(150 + t / 4, 190 + t / 8, 245)
                                      : zo_canvas_rgb(70, 150 + (y % 2) * 10, 60);
        zo_canvas_box(c, 0, y, c.w, 1, v);
    }
}

} // namespace

zo_tcanvas zo_bannerart_banner()
{
    zo_tcanvas c = zo_canvas_new(ZO_BANNERART_BANNERW, ZO_BANNERART_BANNERH, 0);
    garden(c, 44);
    zo_canvas_disc(c, 170, 14, 9, zo_canvas_rgb(255, 225, 90));
    const uint32_t colours[] = {zo_canvas_rgb(235, 90, 120), zo_canvas_rgb(160, 110, 230),
                                zo_canvas_rgb(250, 250, 250), zo_canvas_rgb(240, 140, 60)};
    for (int i = 0; i < 8; i++) {
        const int x = 14 + i * 23, top = 30 + (i % 3) * 4;
        zo_canvas_line(c, x, top, x, 58, zo_canvas_rgb(40, 110, 40));
        flower(c, x, top, 4 + i % 2, i * 0.4, colours[i % 4]);
    }
    return c;
}

zo_tcanvas zo_bannerart_icon(int frame)
{
    const int side = ZO_BANNERART_ICONSIDE;
    zo_tcanvas c = zo_canvas_new(side, side, 0);
    garden(c, 36);
    zo_canvas_line(c, side / 2, side / 2, side / 2, side - 4, zo_canvas_rgb(40, 110, 40));
    // The eight frames turn 9 degrees each, 72 in all: one petal spacing, so frame 0 follows the
    // last without a jump.
    flower(c, side / 2, side / 2 - 2, 7, frame * 2 * pi / (5 * ZO_BANNERART_ICONS),
           zo_canvas_rgb(235, 90, 120));
    return c;
}
