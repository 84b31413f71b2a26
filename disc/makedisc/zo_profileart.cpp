// The profile and selection screens' sprites, drawn from their names.
#include "disc/makedisc/zo_profileart.h"

#include <cmath>
#include <cstdint>

namespace
{

// Paints one menu sprite, picked by its name, into its rectangle of a texture. The paint function
// tries the name groups in turn and returns at the first match. Button names go through a suffix
// lookup whose result is the row of a colour table. Panels, backdrops and arrows draw through a
// clipping view in coordinates relative to the sprite, while bars and discs go straight to the
// canvas in texture coordinates.
struct rect {
    zo_tcanvas &c;
    int x, y, w, h;
    void set(int px, int py, uint32_t v) const
    {
        // Clipping here keeps a painter that runs past the sprite's sides off its neighbours in
        // the texture.
        if (px >= 0 && py >= 0 && px < w && py < h)
            zo_canvas_set(c, x + px, y + py, v);
    }
};

// Blends channel by channel from the first colour at t = 0 to the second at t = 1. The casts drop
// the fraction: 110 to 235 at t = 0.5 gives 172.
uint32_t mix(int r0, int g0, int b0, int r1, int g1, int b1, double t)
{
    return zo_canvas_rgb(int(r0 + (r1 - r0) * t), int(g0 + (g1 - g0) * t), int(b0 + (b1 - b0) * t));
}

// A rounded panel with a darker edge.
void panel(const rect &a, int r, int g, int b)
{
    // The radius is a quarter of the shorter side: 5 for a 40 by 20 panel, 0 (square corners)
    // below 4 pixels.
    const int round = std::min(a.w, a.h) / 4;
    for (int py = 0; py < a.h; py++)
        for (int px = 0; px < a.w; px++) {
            // How far the pixel lies beyond the corner arc's centre, 0 along the straight sides.
            // With radius 5, pixel (0, 0) gives 5 and 5; 50 > 25, so it is left unpainted.
            const int dx = std::max(std::max(round - px, px - (a.w - 1 - round)), 0);
            const int dy = std::max(std::max(round - py, py - (a.h - 1 - round)), 0);
            if (dx * dx + dy * dy > round * round)
                continue;
            const bool edge = px == 0 || py == 0 || px == a.w - 1 || py == a.h - 1 ||
                              dx * dx + dy * dy > (round - 1) * (round - 1);
            a.set(px, py, edge ? zo_canvas_rgb(r / 2, g / 2, b / 2) : zo_canvas_rgb(r, g, b));
        }
}

// A sky over a meadow.
void background(const rect &a, int r, int g, int b)
{
    for (int py = 0; py < a.h; py++) {
        // The sky pales down to t = 0.7, then the colour jumps to green: in a sprite 100 high, row
        // 70 is the first of the meadow.
        const double t = double(py) / a.h;
        const uint32_t v = t < 0.7 ? mix(r, g, b, 235, 245, 250, t / 0.7)
                                   : mix(90, 170, 70, 60, 130, 50, (t - 0.7) / 0.3);
        for (int px = 0; px < a.w; px++)
            a.set(px, py, v);
    }
}

// A filled triangle pointing left or right.
void arrow(const rect &a, bool right, uint32_t v)
{
    for (int py = 0; py < a.h; py++) {
        // Row centres map to -1..1, so the length peaks in the middle rows: a 8 by 4 arrow has
        // rows of 2, 6, 6 and 2 pixels.
        const double half = 1.0 - std::fabs((py + 0.5) / a.h * 2 - 1);
        const int len = int(half * a.w);
        for (int k = 0; k < len; k++)
            a.set(right ? k : a.w - 1 - k, py, v);
    }
}

// Button states by name suffix: normal, over, pressed, disabled.
int state(const std::string &name, const std::string &base)
{
    static const char *const suffixes[][3] = {{"", "", ""},
                                              {"_over", "_focused", ""},
                                              {"_press", "_pressed", ""},
                                              {"_gray", "_disabled", ""}};
    // Slot 0 is tried even when empty, which lets the bare base name match state 0; later empty
    // slots end the row. The whole name must match, so "btn_keyspecial" is not a state of
    // "btn_key".
    for (int s = 0; s < 4; s++)
        for (int k = 0; k < 3 && (k == 0 || suffixes[s][k][0]); k++)
            if (name == base + suffixes[s][k])
                return s;
    return -1;
}

// Button faces by state: normal, over, pressed, disabled. The on-screen keyboard's keys
// carry white letters and pictograms, so their faces are darker: at least 3:1 against
// white in every state.
const int k_states[4][3] = {{120, 180, 90}, {160, 220, 120}, {80, 130, 60}, {150, 150, 150}};
const int k_keystates[4][3] = {{60, 120, 45}, {85, 150, 60}, {40, 90, 30}, {110, 110, 110}};

struct partypicture {
    const char *name;
    int r, g, b;
};
// clang-format off
const partypicture k_party[] = {
    {"WM", 150, 110, 70}, {"FH", 230, 120, 60}, {"GH", 70, 140, 220}, {"BF", 240, 200, 80},
    {"SM", 230, 240, 250}, {"SC", 200, 170, 90}, {"KG", 110, 180, 70}, {"DS", 160, 120, 200},
    {"SF", 200, 220, 240}, {"WB", 80, 170, 230}, {"JC", 250, 160, 200},
};
// clang-format on

} // namespace

bool zo_profileart_paint(zo_tcanvas &c, int x, int y, int w, int h, const std::string &name)
{
    const rect a{c, x, y, w, h};
    for (const char *base :
         {"btn_key", "btn_keyspecial", "btn_profile", "btn_delete", "btn_mgselect"}) {
        const int s = state(name, base);
        if (s < 0)
            continue;
        const bool special = std::string(base) == "btn_keyspecial";
        const bool key = special || std::string(base) == "btn_key";
        const int *k = key ? k_keystates[s] : k_states[s];
        // Special keys swap red and green, turning the normal face (60, 120, 45) into (120, 60,
        // 45); the grey disabled face stays the same.
        panel(a, special ? k[1] : k[0], special ? k[0] : k[1], k[2]);
        return true;
    }
    if (name == "PlayerLabel_bg") {
        panel(a, 60, 120, 160);
        return true;
    }
    for (int right = 0; right < 2; right++)
        for (int over = 0; over < 2; over++)
            if (name ==
                std::string(right ? "btn_arrow_right" : "btn_arrow_left") + (over ? "_over" : "")) {
                arrow(a, right == 1,
                      over ? zo_canvas_rgb(250, 230, 90) : zo_canvas_rgb(240, 170, 40));
                return true;
            }
    const uint32_t ink = zo_canvas_rgb(255, 255, 255);
    if (name == "picto_delete") {
        // The arrowhead takes the left third and the bar the rest: at 30 by 15, the head is 10
        // wide and the bar covers rows 5 to 9.
        arrow(rect{c, x, y, std::max(w / 3, 1), h}, false, ink);
        zo_canvas_box(c, x + w / 3, y + h / 3, w - w / 3, std::max(h / 3, 1), ink);
        return true;
    }
    if (name == "picto_shift") {
        for (int py = 0; py < h; py++)
            for (int px = 0; px < w; px++)
                if (std::abs(2 * px - w) <= (py * w) / std::max(h, 1))
                    a.set(px, py, ink);
        return true;
    }
    if (name == "picto_space") {
        zo_canvas_box(c, x, y + h - 2, w, 2, ink);
        // The posts start at half height and use h - h / 2, so they reach the bottom row for odd
        // heights too.
        zo_canvas_box(c, x, y + h / 2, 2, h - h / 2, ink);
        zo_canvas_box(c, x + w - 2, y + h / 2, 2, h - h / 2, ink);
        return true;
    }
    if (name == "MenuMinigame_bg" || name == "MenuProfileSelect_bg" ||
        name == "MenuProfileCreate_bg" || name == "MenuMultiChar_bg") {
        // The last case needs no test of its own, since the condition above admits just these four
        // names; a new backdrop must be added in both places.
        const int tone = name == "MenuMinigame_bg"        ? 0
                         : name == "MenuProfileSelect_bg" ? 1
                         : name == "MenuProfileCreate_bg" ? 2
                                                          : 3;
        const int skies[4][3] = {
            {110, 180, 235}, {150, 170, 230}, {120, 200, 220}, {170, 190, 240}};
        background(a, skies[tone][0], skies[tone][1], skies[tone][2]);
        return true;
    }
    for (const partypicture &p : k_party)
        if (name == p.name) {
            panel(a, p.r, p.g, p.b);
            zo_canvas_disc(c, x + w / 2, y + h / 2, std::min(w, h) / 4,
                           zo_canvas_rgb(255, 255, 255));
            return true;
        }
    // Nothing has been drawn when this is reached.
    return false;
}
