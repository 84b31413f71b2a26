// Draws the garden hub's pictures at build time and writes them with the engine's
// picture writer, with the sprite-set file that names their rectangles: the text panel,
// the announcement board, the button prompts, the back-to-menu plate, the pointer, the
// contextual menus' backgrounds, frame, medal badge and item icons, and one picture per
// mini-game (MiniGameSpriteSet_0 to MiniGameSpriteSet_9). Outputs are rewritten only
// when their bytes change.
//
// zo_drawgarden --work=DIR --disc=DIR [--stamp=FILE] [--preview]
#include <algorithm>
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

namespace fs = std::filesystem;

namespace
{

// Lays out one square sheet of garden sprites and computes their pixels from simple shapes. The
// list of names and rectangles is built once and serves both the sheet writer and the drawing, so
// the two agree on positions. The drawing picks a branch by sprite name and hands the paint helper
// a function that gives the colour at a position inside the sprite. Those functions lean on shared
// shape helpers, which return 0 outside their shape.
const char program[] = "zo_drawgarden";
// Side of the sheet in pixels. The layout uses the full width, but its last row ends at 416.
const int kAtlas = 512;

using sprite = zo_tartsprite;

// The atlas layout; the drawing below fills each rectangle.
std::vector<sprite> layout()
{
    // The rectangles share one sheet and must not overlap. The drawing also relies on some sizes:
    // button sprites must be square, and the menu backgrounds' centre is fixed at 64.
    std::vector<sprite> s = {
        {"Tutorial_Text_Box", 0, 0, 320, 64}, {"UnlockBoard", 320, 0, 192, 48},
        {"MenuBackground", 0, 64, 128, 128},  {"MenuBackgroundRadial", 128, 64, 128, 128},
        {"MiniGameBack", 256, 64, 96, 96},    {"BackToMainMenuLabel", 352, 64, 128, 24},
        {"ButtonA", 352, 88, 40, 40},         {"ConfirmationA", 392, 88, 28, 28},
        {"ConfirmationB", 420, 88, 28, 28},   {"LevelSucceeded", 448, 88, 24, 24},
        {"Player1_Point", 472, 88, 32, 32},
    };
    // The names steer the drawing: the start selects the mark, and "Rollover" or "Disable"
    // anywhere in the name selects the state. The order only decides the position on the sheet.
    const char *icons[] = {
        "BronzeMenuBtnEnable",   "BronzeMenuBtnRollover", "SilverMenuBtnEnable",
        "SilverMenuBtnRollover", "GoldMenuBtnEnable",     "GoldMenuBtnRollover",
        "MenuBtnDisable",        "PersoMenuBtnEnable",    "PersoMenuBtnRollover",
        "PersoMenuBtnDisable",   "JewelMenuBtnEnable",    "JewelMenuBtnRollover",
        "SeasonMenuBtnEnable",   "SeasonMenuBtnRollover", "SeasonMenuBtnDisable"};
    int k = 0;
    for (const char *name : icons) {
        // Ten icons to a row: icon 9 lands at (432, 192) and icon 10 at (0, 240). The two rows end
        // at 288, where the mini-game pictures begin, so a third row would run into them.
        s.push_back({name, (k % 10) * 48, 192 + (k / 10) * 48, 48, 48});
        k++;
    }
    // Eight pictures to a row: id 7 lands at (448, 288) and id 8 at (0, 352).
    for (int id = 0; id < 10; id++)
        s.push_back({"MiniGameSpriteSet_" + std::to_string(id), (id % 8) * 64, 288 + (id / 8) * 64,
                     64, 64});
    return s;
}

// A rounded plate with a darker rim.
uint32_t plate(const sprite &s, int x, int y, int radius, uint32_t fill, uint32_t rim)
{
    // Positive only within the radius of a side, so both offsets count only in the corner squares.
    // With radius 10, pixel (0, 0) gives 200 > 100 and is cut, while (3, 3) gives 98 and stays.
    const int cx = std::max(radius - x, x - (s.w - 1 - radius));
    const int cy = std::max(radius - y, y - (s.h - 1 - radius));
    const int dx = std::max(cx, 0), dy = std::max(cy, 0);
    const int d2 = dx * dx + dy * dy;
    if (d2 > radius * radius)
        return 0;
    // The rim is 3 pixels wide along the straight sides, and the second test carries the same
    // width round the corners. Pixel (3, 3) with radius 10 is rim because 98 > 49.
    const int edge = std::min(std::min(x, y), std::min(s.w - 1 - x, s.h - 1 - y));
    const bool onRim = edge < 3 || d2 > (radius - 3) * (radius - 3);
    return onRim ? rim : fill;
}

// A round button with a glyph-like mark in its middle.
uint32_t roundButton(const sprite &s, int x, int y, uint32_t fill, uint32_t mark,
                     const std::function<bool(int, int)> &inMark)
{
    // The radius comes from the width alone and serves for both axes, hence the need for a square
    // sprite. Pixel centres are used, so a 40 wide button runs evenly from -19.5 to 19.5.
    const float r = s.w / 2.0f;
    const float dx = x + 0.5f - r, dy = y + 0.5f - r;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > r)
        return 0;
    // Tested before the mark, so a mark that is too large is cut off at the 2 pixel dark rim.
    if (d > r - 2.0f)
        return zo_canvas_rgb(30, 30, 30);
    // The casts round toward zero, so -0.5 and 0.5 both become 0: marks come out symmetric, with
    // their middle row and column two pixels thick.
    return inMark(int(dx), int(dy)) ? mark : fill;
}

// The letter A or B in a button of radius about r.
bool letterA(int dx, int dy, int r)
{
    // The letter reaches half the radius up and down. For r = 20 that is dy from -10 to 10, with
    // the legs spreading from 0 at the top to 10 at the bottom and the crossbar at dy = 3, where
    // the half width is 6.
    const int h = r / 2;
    if (dy < -h || dy > h)
        return false;
    const int half = (dy + h) / 2; // half width at this height
    return std::abs(std::abs(dx) - half) <= 1 || (dy == h / 3 && std::abs(dx) <= half);
}

// Two upright strokes joined by bars at the top, middle and bottom. For r = 14 the strokes are dx
// -3 to -2 and 2 to 3, and the bars lie at dy -7, 0 and 7.
bool letterB(int dx, int dy, int r)
{
    const int h = r / 2;
    if (dy < -h || dy > h || dx < -h / 2 || dx > h / 2)
        return false;
    return dx <= -h / 2 + 1 || std::abs(dy) == h || dy == 0 || dx >= h / 2 - 1;
}

// Rows are bronze, silver and gold; the second column is the lighter tone for the rollover state.
const uint32_t kMedal[3][2] = {{zo_canvas_rgb(176, 110, 50), zo_canvas_rgb(214, 150, 90)},
                               {zo_canvas_rgb(180, 180, 192), zo_canvas_rgb(225, 225, 235)},
                               {zo_canvas_rgb(230, 185, 30), zo_canvas_rgb(255, 225, 90)}};
// Indexed by the number at the end of the sprite's name, so the order matters.
const uint32_t kMiniGameColour[10] = {zo_canvas_rgb(240, 200, 60),  zo_canvas_rgb(150, 100, 60),
                                      zo_canvas_rgb(220, 70, 60),   zo_canvas_rgb(60, 140, 220),
                                      zo_canvas_rgb(235, 240, 250), zo_canvas_rgb(70, 160, 230),
                                      zo_canvas_rgb(200, 220, 240), zo_canvas_rgb(120, 90, 50),
                                      zo_canvas_rgb(90, 170, 70),   zo_canvas_rgb(210, 170, 90)};

// Branches are tried from the top and the first match paints. A sprite that matches none is still
// in the layout but gets no pixels, so a new name there needs a branch here.
void drawatlas(zo_tcanvas &c, const std::vector<sprite> &sprites)
{
    for (const sprite &s : sprites) {
        const std::string &n = s.name;
        if (n == "Tutorial_Text_Box" || n == "UnlockBoard" || n == "BackToMainMenuLabel") {
            const uint32_t fill = n == "UnlockBoard" ? zo_canvas_rgb(90, 140, 60, 230)
                                                     : zo_canvas_rgb(245, 235, 200, 235);
            zo_arttool_paint(c, s, [&](int x, int y) {
                return plate(s, x, y, 10, fill, zo_canvas_rgb(110, 80, 45));
            });
        } else if (n == "MenuBackground" || n == "MenuBackgroundRadial") {
            const bool radial = n == "MenuBackgroundRadial";
            zo_arttool_paint(c, s, [&](int x, int y) {
                const float dx = x + 0.5f - 64.0f, dy = y + 0.5f - 64.0f;
                const float d = std::sqrt(dx * dx + dy * dy);
                if (radial)
                    return d > 63.0f ? 0u
                                     : (d > 60.0f ? zo_canvas_rgb(80, 60, 35)
                                                  : zo_canvas_rgb(120, 170, 80, 200));
                return plate(s, x, y, 16, zo_canvas_rgb(120, 170, 80, 200),
                             zo_canvas_rgb(80, 60, 35));
            });
        } else if (n == "MiniGameBack") {
            zo_arttool_paint(c, s, [&](int x, int y) {
                return plate(s, x, y, 8, 0u + zo_canvas_rgb(250, 245, 225),
                             zo_canvas_rgb(110, 80, 45));
            });
        } else if (n == "ButtonA" || n == "ConfirmationA") {
            // The letter scales with the button: r is 20 for the 40 pixel prompt and 14 for the 28
            // pixel one.
            const int r = s.w / 2;
            zo_arttool_paint(c, s, [&](int x, int y) {
                return roundButton(s, x, y, zo_canvas_rgb(90, 170, 230),
                                   zo_canvas_rgb(255, 255, 255),
                                   [r](int dx, int dy) { return letterA(dx, dy, r); });
            });
        } else if (n == "ConfirmationB") {
            const int r = s.w / 2;
            zo_arttool_paint(c, s, [&](int x, int y) {
                return roundButton(s, x, y, zo_canvas_rgb(200, 70, 60),
                                   zo_canvas_rgb(255, 255, 255),
                                   [r](int dx, int dy) { return letterB(dx, dy, r); });
            });
        } else if (n == "LevelSucceeded") {
            zo_arttool_paint(c, s, [&](int x, int y) {
                return roundButton(s, x, y, kMedal[2][1], kMedal[2][0],
                                   [](int dx, int dy) { return std::abs(dx) + std::abs(dy) <= 4; });
            });
        } else if (n == "Player1_Point") {
            // A right triangle whose tip is the sprite's top left corner: row 10 is black at x = 0
            // and x = 10 and yellow between. The bottom 8 rows and right 8 columns of the 32 pixel
            // sprite stay empty. The 0u matters, as both returns must have the same type for the
            // lambda to compile.
            zo_arttool_paint(c, s, [](int x, int y) {
                if (y >= 24 || x > y)
                    return 0u;
                return (x == 0 || x == y || y == 23) ? zo_canvas_rgb(0, 0, 0)
                                                     : zo_canvas_rgb(250, 220, 40);
            });
        } else if (n.find("MenuBtn") != std::string::npos) {
            const bool over = n.find("Rollover") != std::string::npos;
            const bool off = n.find("Disable") != std::string::npos;
            uint32_t fill = zo_canvas_rgb(130, 190, 90), mark = zo_canvas_rgb(255, 255, 255);
            // Starts as a mark that covers nothing, because "MenuBtnDisable" matches none of the
            // prefixes below and calling an empty std::function would throw.
            std::function<bool(int, int)> inMark = [](int, int) { return false; };
            if (n.rfind("Bronze", 0) == 0 || n.rfind("Silver", 0) == 0 || n.rfind("Gold", 0) == 0) {
                // The first letter is enough, as the condition above has left only three prefixes.
                const int m = n[0] == 'B' ? 0 : (n[0] == 'S' ? 1 : 2);
                fill = kMedal[m][over ? 1 : 0];
                inMark = [](int dx, int dy) { return dx * dx + dy * dy <= 64; };
            } else if (n.rfind("Perso", 0) == 0) {
                // A head of radius 5 centred 7 above the middle, over a block of shoulders from 2
                // to 12 below it.
                inMark = [](int dx, int dy) {
                    return dx * dx + (dy + 7) * (dy + 7) <= 25 ||
                           (dy >= 2 && dy <= 12 && std::abs(dx) <= 7);
                };
            } else if (n.rfind("Jewel", 0) == 0) {
                inMark = [](int dx, int dy) { return std::abs(dx) + std::abs(dy) <= 10; };
            } else if (n.rfind("Season", 0) == 0) {
                // Eight rays, limited to 12 on each axis. The diagonal ones end about 17 from the
                // centre, inside the rim that starts at 22.
                inMark = [](int dx, int dy) {
                    return dx == 0 || dy == 0 || dx == dy || dx == -dy
                               ? std::abs(dx) <= 12 && std::abs(dy) <= 12
                               : false;
                };
            }
            // The medals already took their lighter tone from the table; without this exception
            // their rollover would turn green.
            if (over)
                fill = n.rfind("Bronze", 0) == 0 || n.rfind("Silver", 0) == 0 ||
                               n.rfind("Gold", 0) == 0
                           ? fill
                           : zo_canvas_rgb(170, 225, 120);
            // Placed last so that grey replaces whatever fill was chosen; the mark keeps its shape
            // in a darker grey.
            if (off) {
                fill = zo_canvas_rgb(130, 130, 130);
                mark = zo_canvas_rgb(90, 90, 90);
            }
            zo_arttool_paint(
                c, s, [&](int x, int y) { return roundButton(s, x, y, fill, mark, inMark); });
        } else if (n.rfind("MiniGameSpriteSet_", 0) == 0) {
            const int id = std::atoi(n.c_str() + std::strlen("MiniGameSpriteSet_"));
            // The remainder keeps the index inside the ten colours.
            const uint32_t colour = kMiniGameColour[id % 10];
            zo_arttool_paint(c, s, [&](int x, int y) {
                // the mini-game's colour over grass, a band per id under it
                const uint32_t base =
                    plate(s, x, y, 6, zo_canvas_rgb(100, 160, 70), zo_canvas_rgb(60, 45, 25));
                if (!base)
                    return 0u;
                // The disc is centred 4 above the middle and ends at y = 46, leaving room for the
                // band at 52 to 57.
                const int dx = x - 32, dy = y - 28;
                if (dx * dx + dy * dy <= 18 * 18)
                    return colour;
                // The band is 5 pixels long per step: id 0 covers x 8 to 12 and id 9 covers 8 to
                // 57. One more step would reach 62 and cover the rim, which starts at 61.
                if (y >= 52 && y < 58 && x >= 8 && x < 8 + 5 * (id + 1))
                    return zo_canvas_rgb(250, 245, 225);
                return base;
            });
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<sprite> sprites = layout();
    // The lambda holds the list by reference, which works because the list lives in main until
    // this call returns.
    return zo_arttool_sheetmain(program, argc, argv, "Garden", kAtlas, sprites,
                                [&](zo_tcanvas &sheet) { drawatlas(sheet, sprites); });
}
