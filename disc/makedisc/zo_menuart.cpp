// Painters of the menus' sprites and the reading of their sprite set files.
#include "disc/makedisc/zo_menuart.h"
#include "disc/makedisc/zo_profileart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "disc/artkit/zo_arttool.h"
#include "disc/artkit/zo_canvas.h"

namespace fs = std::filesystem;

namespace
{

const double k_pi = 3.14159265358979;

// A named rectangle of a set's texture, in pixels from the top-left corner; readset lets through
// only those with a positive size that lie wholly inside the texture.
struct sprite {
    std::string name;
    int x, y, w, h;
};

struct spriteset {
    std::string path, texture;
    // Side of the square texture in pixels; after a successful readset it is a power of two from 8
    // to 1024.
    int size = 0;
    std::vector<sprite> sprites;
};

bool fail(const std::string &path, int line, const std::string &what)
{
    return zo_arttool_fail("zo_makedisc", path, line, what);
}

// Lines key("value"); "//" comments and blank lines skipped.
bool readset(const std::string &path, spriteset *set)
{
    std::ifstream in(path);
    if (!in)
        return fail(path, 0, "cannot be read");
    set->path = path;
    // Each value keeps its line number for later messages. The file is gathered whole before
    // anything is looked up, so keys may come in any order, and a repeated key keeps its last
    // value.
    std::map<std::string, std::pair<std::string, int>> keys;
    std::string text;
    int number = 0;
    while (zo_arttool_getline(in, &text, &number)) {
        size_t start = text.find_first_not_of(' ');
        if (start == std::string::npos || text.compare(start, 2, "//") == 0)
            continue;
        // The closing mark is sought from the end, so a value may itself hold quotes and brackets.
        // For a("x") open is 1 and close is 4, which leaves one character from position 3. In a(")
        // the two marks share the quote; the test close < open + 2 rejects that before the length
        // below would wrap round.
        size_t open = text.find("(\""), close = text.rfind("\")");
        if (open == std::string::npos || close == std::string::npos || close < open + 2)
            return fail(path, number, "expected name(\"value\")");
        keys[text.substr(start, open - start)] = {text.substr(open + 2, close - open - 2), number};
    }
    auto get = [&](const std::string &key) -> const std::pair<std::string, int> * {
        auto it = keys.find(key);
        return it == keys.end() ? nullptr : &it->second;
    };
    const auto *count = get("SpriteCount"), *size = get("TextureSize"), *name = get("TextureName");
    if (!count || !size || !name)
        return fail(path, 0, "SpriteCount, TextureSize and TextureName are needed");
    // Text that is no number reads as 0, which the range test below turns down.
    set->size = std::atoi(size->first.c_str());
    set->texture = name->first;
    // Clearing the lowest set bit leaves 0 only for a power of two: 256 & 255 is 0, but 96 & 95 is
    // 64.
    if (set->size < 8 || set->size > 1024 || (set->size & (set->size - 1)))
        return fail(path, size->second, "the texture size is not a power of two from 8 to 1024");
    const int n = std::atoi(count->first.c_str());
    // Sprites are numbered from 0 without gaps up to the count; entries beyond it are ignored, and
    // a count of 0 gives a set without sprites.
    for (int i = 0; i < n; i++) {
        const auto *s = get("SpriteName" + std::to_string(i));
        const auto *r = get("Sprite" + std::to_string(i));
        if (!s || !r)
            return fail(path, 0, "sprite " + std::to_string(i) + " has no name or rectangle");
        sprite sp{s->first, 0, 0, 0, 0};
        // The right and bottom edges are exclusive, so 0,0,256,256 exactly fills a texture of 256.
        if (sscanf(r->first.c_str(), "%d,%d,%d,%d", &sp.x, &sp.y, &sp.w, &sp.h) != 4 || sp.x < 0 ||
            sp.y < 0 || sp.w <= 0 || sp.h <= 0 || sp.x + sp.w > set->size ||
            sp.y + sp.h > set->size)
            return fail(path, r->second, "the rectangle is not inside the texture");
        set->sprites.push_back(sp);
    }
    return true;
}

uint32_t mix(uint32_t a, uint32_t b, double t)
{
    auto ch = [&](int shift) {
        double v = ((a >> shift) & 255) * (1 - t) + ((b >> shift) & 255) * t;
        return uint32_t(v + 0.5) << shift;
    };
    return ch(24) | ch(16) | ch(8) | ch(0);
}

// An area of the canvas a painter draws in.
struct area {
    // Held by reference, so the canvas must outlive the area.
    zo_tcanvas &c;
    int x, y, w, h;
    void set(int px, int py, uint32_t v) const
    {
        // Positions are relative to the area and clipped to it, so a shape that reaches too far
        // cannot spoil a neighbouring sprite in the same texture.
        if (px >= 0 && py >= 0 && px < w && py < h)
            zo_canvas_set(c, x + px, y + py, v);
    }
    void disc(double cx, double cy, double r, uint32_t v) const
    {
        // Tests the centre of each pixel against the circle, over the whole area whatever the
        // radius; a disc partly outside is simply cut off.
        for (int py = 0; py < h; py++)
            for (int px = 0; px < w; px++)
                if ((px + 0.5 - cx) * (px + 0.5 - cx) + (py + 0.5 - cy) * (py + 0.5 - cy) <= r * r)
                    set(px, py, v);
    }
};

// A leaf lying along the area, its tip to the left (mirrored: to the right), with a
// midrib and a dark edge about two pixels wide that sets it off the menus' grass; the
// colour by state.
void leaf(const area &a, uint32_t body, bool mirrored)
{
    const uint32_t rib = mix(body, zo_canvas_rgb(250, 255, 220), 0.5);
    const uint32_t edge = zo_canvas_rgb(20, 50, 20);
    // v below runs from -1 to 1 over the height, so one pixel is 2 / h and two are 4 / h.
    const double edgewidth = 4.0 / a.h; // two pixels across the leaf's height
    for (int py = 0; py < a.h; py++)
        for (int px = 0; px < a.w; px++) {
            double u = (px + 0.5) / a.w, v = (py + 0.5) / a.h * 2 - 1;
            if (mirrored)
                u = 1 - u;
            // Half the leaf's thickness at u. The sine closes both ends, and the factor growing
            // with u makes the tip end slimmer: about 0.34 at u = 0.25 against 0.56 at u = 0.75.
            double half = std::sin(k_pi * u) * (0.35 + 0.65 * u) * 0.95;
            if (std::fabs(v) > half)
                continue;
            uint32_t shade = mix(body, zo_canvas_rgb(20, 60, 20), (v + 1) * 0.15);
            if (std::fabs(v) > half - edgewidth)
                shade = edge;
            // The rib is chosen last and so wins over the edge colour where the leaf narrows to
            // its ends.
            a.set(px, py, std::fabs(v) < 0.06 ? rib : shade);
        }
}

void flower(const area &a, uint32_t petal, uint32_t heart)
{
    const double cx = a.w / 2.0, cy = a.h / 2.0, r = std::min(a.w, a.h) / 2.0;
    for (int k = 0; k < 5; k++) {
        // Starts a quarter turn back so that the first petal points straight up, y growing
        // downwards. Petals reach 0.5 r + 0.45 r = 0.95 r, just inside the shorter side of the
        // area.
        double t = k * 2 * k_pi / 5 - k_pi / 2;
        a.disc(cx + 0.5 * r * std::cos(t), cy + 0.5 * r * std::sin(t), 0.45 * r, petal);
    }
    // Drawn after the petals to cover the place where they meet.
    a.disc(cx, cy, 0.3 * r, heart);
}

// An arrow pointer whose tip is the top-left corner.
void pointer(const area &a, uint32_t body)
{
    const uint32_t edge = zo_canvas_rgb(255, 255, 255);
    for (int py = 0; py < a.h; py++)
        for (int px = 0; px < a.w; px++) {
            double u = double(px) / a.w, v = double(py) / a.h;
            // The head is bounded by the left side, the diagonal u = v and a slanting lower line;
            // the last two meet near u = v = 0.52. The tail is a band along the same diagonal that
            // carries on past that point.
            bool head = u <= v && u + v * 0.45 <= 0.75;
            bool tail = std::fabs(u - v) < 0.12 && u + v < 1.7 && u + v > 0.5;
            if (head || tail) {
                // Only the head gets the white border; the tail keeps the body colour.
                bool border = u > v - 0.06 || u + v * 0.45 > 0.69 || px < 2;
                a.set(px, py, border && head ? edge : body);
            }
        }
}

// A remote standing upright with its buttons, its outline white; crossed out in red when
// it is not connected, else with a battery beside it whose one low bar is red.
void remoteicon(const area &a, bool crossed)
{
    const uint32_t white = zo_canvas_rgb(255, 255, 255), body = zo_canvas_rgb(235, 240, 245),
                   dark = zo_canvas_rgb(60, 70, 80), red = zo_canvas_rgb(220, 40, 40);
    // Both corners are inclusive, and the outline is one pixel wide.
    auto box = [&](int x0, int y0, int x1, int y1, uint32_t fill, uint32_t edge) {
        for (int py = y0; py <= y1; py++)
            for (int px = x0; px <= x1; px++)
                a.set(px, py, px == x0 || px == x1 || py == y0 || py == y1 ? edge : fill);
    };
    const int rx0 = a.w / 8, rx1 = rx0 + a.w * 5 / 16;
    box(rx0, a.h / 12, rx1, a.h - 1 - a.h / 12, body, dark);
    // The + 1 finds the middle of an inclusive range: with a width of 64 the body covers columns 8
    // to 28, whose centre is 18.5.
    a.disc((rx0 + rx1 + 1) / 2.0, a.h * 0.28, a.w / 14.0, dark);
    a.disc((rx0 + rx1 + 1) / 2.0, a.h * 0.55, a.w / 20.0, dark);
    if (crossed) {
        for (int py = 0; py < a.h; py++)
            for (int px = 0; px < a.w; px++) {
                const double u = double(px) / a.w, v = double(py) / a.h;
                if (std::fabs(u - v) < 0.07 || std::fabs(u + v - 1) < 0.07)
                    a.set(px, py, red);
            }
        return;
    }
    const int bx0 = a.w * 9 / 16, bx1 = a.w - 1 - a.w / 16, by0 = a.h / 5, by1 = a.h - 1 - a.h / 8;
    // The battery's cap, over the middle third of its width. The case is drawn next and covers the
    // row they share.
    box(bx0 + (bx1 - bx0) / 3, by0 - a.h / 16, bx1 - (bx1 - bx0) / 3, by0, white, white);
    box(bx0, by0, bx1, by1, zo_canvas_rgb(30, 30, 30), white);
    // Starts two pixels in from the case's sides, leaving a dark line between the bar and the
    // white outline. In a 64 by 64 area the case spans rows 12 to 55 and the bar rows 45 to 53.
    box(bx0 + 2, by1 - (by1 - by0) / 4, bx1 - 2, by1 - 2, red, red);
}

void background(const area &a, uint32_t top, uint32_t bottom, uint32_t ground)
{
    for (int py = 0; py < a.h; py++) {
        double t = double(py) / a.h;
        // The sky takes the upper 72 percent, its blend stretched to run the full way from top to
        // bottom colour. Below it t - 0.72 stays under 0.28, so the ground darkens only slightly.
        uint32_t v = t < 0.72 ? mix(top, bottom, t / 0.72) : mix(ground, 0xFF183018, (t - 0.72));
        for (int px = 0; px < a.w; px++)
            a.set(px, py, v);
    }
    // a row of small flowers along the grass
    for (int k = 0; k < 12; k++) {
        // One flower in the middle of each twelfth of the width; the sine moves them between 0.74
        // and 0.86 of the height, which keeps their centres below the horizon at 0.72.
        double fx = (k + 0.5) * a.w / 12.0, fy = a.h * (0.8 + 0.06 * std::sin(k * 1.7));
        a.disc(fx, fy, a.w / 80.0 + 1,
               k % 2 ? zo_canvas_rgb(250, 200, 220) : zo_canvas_rgb(250, 240, 120));
    }
}

// Must advance exactly as title does, or the text would be off centre. A character with ink takes
// its ink width plus a gap of one, so 5 wide at scale 2 advances 12; one without a glyph or ink
// takes half the font's width.
int textwidth(const zo_tglyphart &font, const std::string &text, int scale)
{
    int w = 0;
    for (unsigned char ch : text) {
        const std::vector<std::string> *g = zo_glyphart_glyph(font, ch);
        int ink = g ? zo_glyphart_inkwidth(*g) : 0;
        w += (ink ? ink + 1 : font.w / 2) * scale;
    }
    return w;
}

void title(const area &a, const zo_tglyphart &font, const std::string &text)
{
    int scale = 2;
    // Falls back to scale 1 when the text would leave less than 8 pixels free in total; scale 1 is
    // used even if the text is still too wide.
    while (scale > 1 && textwidth(font, text, scale) > a.w - 8)
        scale--;
    int x = (a.w - textwidth(font, text, scale)) / 2, y = a.h / 3;
    for (unsigned char ch : text) {
        const std::vector<std::string> *g = zo_glyphart_glyph(font, ch);
        int ink = g ? zo_glyphart_inkwidth(*g) : 0;
        if (g)
            zo_canvas_glyph(a.c, *g, a.x + x, a.y + y, scale, zo_canvas_rgb(255, 255, 255));
        x += (ink ? ink + 1 : font.w / 2) * scale;
    }
}

// lighter and yellower than the grass of the menus' backgrounds the buttons stand on
const uint32_t k_leafcolours[4] = {
    zo_canvas_rgb(160, 215, 90),  // unfocused
    zo_canvas_rgb(200, 240, 120), // focused
    zo_canvas_rgb(120, 180, 60),  // pressed
    zo_canvas_rgb(180, 185, 175), // disabled
};

// Draws the named sprite; false for a name no painter knows.
bool paint(const zo_tmenuart &art, const std::string &texture, const std::string &name,
           const area &a)
{
    // The order must match k_leafcolours, which is indexed by the same number.
    static const char *const states[4] = {"", "_over", "_press", "_gray"};
    for (int side = 0; side < 2; side++)
        for (int s = 0; s < 4; s++)
            if (name == std::string(side ? "btn_leafright" : "btn_leafleft") + states[s]) {
                leaf(a, k_leafcolours[s], side == 1);
                return true;
            }
    if (name == "title_flowerleft" || name == "title_flowerright") {
        flower(a,
               name == "title_flowerleft" ? zo_canvas_rgb(245, 150, 190)
                                          : zo_canvas_rgb(250, 235, 120),
               zo_canvas_rgb(240, 170, 40));
        return true;
    }
    const uint32_t small[3] = {zo_canvas_rgb(240, 120, 150), zo_canvas_rgb(180, 140, 240),
                               zo_canvas_rgb(250, 250, 250)};
    for (int i = 0; i < 3; i++)
        if (name == "btn_mgselect_flower" + std::to_string(i + 1)) {
            flower(a, small[i], zo_canvas_rgb(250, 210, 60));
            return true;
        }
    if (name == "Player1_Point" || name == "Player2_Point") {
        pointer(a,
                name == "Player1_Point" ? zo_canvas_rgb(60, 120, 220) : zo_canvas_rgb(220, 70, 60));
        return true;
    }
    if (name == "LowBatIcon" || name == "NotConnectedIcon") {
        remoteicon(a, name == "NotConnectedIcon");
        return true;
    }
    if (name == "WhiteBackground") {
        for (int py = 0; py < a.h; py++)
            for (int px = 0; px < a.w; px++)
                a.set(px, py, zo_canvas_rgb(255, 255, 255));
        return true;
    }
    if (name == "MenuMain_bg") {
        background(a, zo_canvas_rgb(120, 190, 240), zo_canvas_rgb(220, 240, 250),
                   zo_canvas_rgb(90, 170, 70));
        return true;
    }
    if (name == "MenuCredits_bg") {
        background(a, zo_canvas_rgb(240, 170, 110), zo_canvas_rgb(250, 230, 190),
                   zo_canvas_rgb(110, 150, 60));
        return true;
    }
    if (name == "MenuSplashScreen_bg") {
        background(a, zo_canvas_rgb(60, 130, 210), zo_canvas_rgb(190, 225, 250),
                   zo_canvas_rgb(80, 160, 60));
        // The language is what follows the last '_' of the texture's name; without a '_', rfind's
        // npos plus 1 wraps to 0 and the whole name is taken.
        std::string language = texture.substr(texture.rfind('_') + 1);
        auto t = art.titles.find(language);
        // Without a bold font or a title for the language, the background stands alone and still
        // counts as painted.
        if (art.bold && t != art.titles.end())
            title(a, *art.bold, t->second);
        return true;
    }
    // Names not matched above go to the profile painter, whose false makes makeset fail.
    return zo_profileart_paint(a.c, a.x, a.y, a.w, a.h, name);
}

bool makeset(const zo_tmenuart &art, const std::string &path)
{
    spriteset set;
    if (!readset(path, &set))
        return false;
    // Starts filled with 0, which remains wherever no sprite paints. Sprites are painted in the
    // order of their numbers, so a later one covers an earlier one where they overlap.
    zo_tcanvas c = zo_canvas_new(set.size, set.size, 0);
    for (const sprite &s : set.sprites)
        if (!paint(art, set.texture, s.name, area{c, s.x, s.y, s.w, s.h}))
            return fail(path, 0, "no painter draws the sprite \"" + s.name + "\"");
    return art.save(zo_canvas_picture(c, set.texture.c_str(), 32),
                    "bitmaps/" + set.texture + ".kvx");
}

} // namespace

bool zo_menuart_make(const zo_tmenuart &art)
{
    std::vector<std::string> sets;
    std::error_code error;
    for (const char *folder : {"config/SpriteSets", "config/GUI"}) {
        fs::path dir = fs::path(art.sources) / folder;
        // A folder that does not exist is skipped and is not an error.
        if (!fs::is_directory(dir, error))
            continue;
        for (const fs::directory_entry &e : fs::directory_iterator(dir, error)) {
            std::string name = e.path().filename().string();
            // rfind with position 0 can match only at the start, so these are prefix tests.
            bool menu = name.rfind("Menu", 0) == 0 || name.rfind("bg_start_", 0) == 0;
            if (menu && e.path().extension() == ".cfg")
                sets.push_back(e.path().string());
        }
    }
    // Directory order is unspecified; sorting makes the sets in the same order for the same paths,
    // so the first failure reported is the same too.
    std::sort(sets.begin(), sets.end());
    for (const std::string &path : sets)
        if (!makeset(art, path))
            return false;
    return true;
}
