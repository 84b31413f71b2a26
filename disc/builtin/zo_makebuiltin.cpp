// Builds the engine's built-in virtual disk at build time: draws the window toolkit's
// skin pictures, mouse cursor and logo, turns the glyph art of its four fonts into
// glyph sheets, writes them with the engine's picture writer, packs them into one
// virtual archive with the archive builder and emits the archive as a C++ byte array.
//
// zo_makebuiltin --fonts=DIR --work=DIR --output=FILE [--preview]
// With --preview every picture is also written as a Targa file beside its .kvx in the
// work folder, to look at the skin without starting the toolkit.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "disc/artkit/zo_arttool.h"
#include "disc/artkit/zo_canvas.h"
#include "engine/files/zo_filevirtual.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "platform/sdk/sdk.h"

namespace fs = std::filesystem;

static const char mb_archive[] = "orvandel_filebuffer.dsk";
static bool mb_preview = false;

// ---------------------------------------------------------------------------
// Drawing on the shared canvas (disc/artkit).

// The look: the toolkit's greys with a garden green as the one accent.
static const uint32_t mb_black = zo_canvas_rgb(0, 0, 0);
static const uint32_t mb_dark = zo_canvas_rgb(64, 64, 64);
static const uint32_t mb_grey = zo_canvas_rgb(128, 128, 128);
static const uint32_t mb_light = zo_canvas_rgb(192, 192, 192);
static const uint32_t mb_white = zo_canvas_rgb(255, 255, 255);
static const uint32_t mb_green = zo_canvas_rgb(58, 128, 88);
static const uint32_t mb_greendark = zo_canvas_rgb(32, 80, 52);
static const uint32_t mb_greenlight = zo_canvas_rgb(150, 200, 168);
static const uint32_t mb_clear = 0;

// A one-pixel frame: top and left in one colour, bottom and right in the other.
static void mb_frame(zo_tcanvas &c, int x, int y, int w, int h, uint32_t topleft,
                     uint32_t bottomright)
{
    zo_canvas_box(c, x, y, w, 1, topleft);
    zo_canvas_box(c, x, y, 1, h, topleft);
    zo_canvas_box(c, x, y + h - 1, w, 1, bottomright);
    zo_canvas_box(c, x + w - 1, y, 1, h, bottomright);
}

// A filled triangle pointing left, right, up or down inside the box (an arrow head):
// its width across the pointing axis shrinks linearly to the tip.
static void mb_arrow(zo_tcanvas &c, int x, int y, int w, int h, char dir, uint32_t v)
{
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            bool in;
            if (dir == 'l' || dir == 'r')
                in = std::abs(2 * j - (h - 1)) * std::max(1, w - 1) <=
                     (h - 1) * (dir == 'l' ? i : w - 1 - i);
            else
                in = std::abs(2 * i - (w - 1)) * std::max(1, h - 1) <=
                     (w - 1) * (dir == 'u' ? j : h - 1 - j);
            if (in)
                zo_canvas_set(c, x + i, y + j, v);
        }
}

// ---------------------------------------------------------------------------
// Fonts: glyph art of codes 32 to 127 (disc/glyphart).

// Sheet of 16 cells a row, 8 bits: palette entry 0 clear, entry 1 opaque white.
static zo_tbitmap *mb_fontsheet(const zo_tglyphart &font)
{
    const int perrow = 16;
    zo_tbitmap *sheet = zo_bitmap_create(font.name.c_str(), perrow * font.w, 6 * font.h, 8);
    if (!sheet)
        return nullptr;
    zo_bitmap_setpalette(sheet, 0, 0, 0, 0, 0);
    zo_bitmap_setpalette(sheet, 1, 255, 255, 255, 255);
    for (int c = 0; c < 96; c++)
        for (int y = 0; y < font.h; y++)
            for (int x = 0; x < font.w; x++)
                zo_bitmap_setrawpixel(sheet, (c % perrow) * font.w + x, (c / perrow) * font.h + y,
                                      font.glyphs[size_t(c)][size_t(y)][size_t(x)] == '#');
    return sheet;
}

// Text in a font's glyph art, each glyph pixel drawn as a scale x scale square.
static void mb_text(zo_tcanvas &c, const zo_tglyphart &font, const char *text, int x, int y,
                    int scale, uint32_t v)
{
    for (; *text; text++, x += font.w * scale)
        if (const std::vector<std::string> *g = zo_glyphart_glyph(font, (unsigned char)*text))
            zo_canvas_glyph(c, *g, x, y, scale, v);
}

// ---------------------------------------------------------------------------
// The skin pictures.

static zo_tcanvas mb_logo(const zo_tglyphart &bold, const zo_tglyphart &small)
{
    zo_tcanvas c = zo_canvas_new(256, 124, zo_canvas_rgb(36, 44, 40));
    // a leaf on a sun: the garden engine's emblem
    zo_canvas_disc(c, 46, 60, 34, zo_canvas_rgb(232, 196, 84));
    for (int j = -26; j <= 26; j++) {
        int half = (26 * 26 - j * j) * 12 / (26 * 26);
        zo_canvas_box(c, 46 - half + j / 3, 60 + j, 2 * half + 1, 1, mb_green);
    }
    zo_canvas_line(c, 38, 84, 54, 36, mb_greendark);
    mb_text(c, bold, "ORVANDEL", 92, 34, 2, mb_white);
    mb_text(c, bold, "ZO", 92, 62, 2, mb_greenlight);
    mb_text(c, small, "3D GAME ENGINE v1.9", 92, 96, 1, mb_light);
    mb_frame(c, 0, 0, 256, 124, mb_greenlight, mb_greendark);
    return c;
}

static zo_tcanvas mb_winbackground()
{
    zo_tcanvas c = zo_canvas_new(64, 64, mb_grey);
    return c;
}

static zo_tcanvas mb_mainmenu()
{
    zo_tcanvas c = zo_canvas_new(1, 16, mb_green);
    zo_canvas_set(c, 0, 0, mb_greenlight);
    zo_canvas_set(c, 0, 14, mb_greendark);
    zo_canvas_set(c, 0, 15, mb_black);
    return c;
}

static zo_tcanvas mb_submenuselect()
{
    return zo_canvas_new(1, 12, zo_canvas_rgb(96, 168, 124));
}

// 20 icons of 24 x 24 on the toolkit's light grey: files, folders, arrows and marks.
static zo_tcanvas mb_icons()
{
    zo_tcanvas c = zo_canvas_new(480, 24, mb_light);
    auto cell = [](int n) { return n * 24; };
    // 0 file, 1 folder, 2 disk, 3 picture, 4 text, 5 script
    for (int n : {0, 3, 4, 5}) {
        zo_canvas_box(c, cell(n) + 5, 3, 14, 18, mb_white);
        mb_frame(c, cell(n) + 5, 3, 14, 18, mb_dark, mb_dark);
    }
    zo_canvas_box(c, cell(1) + 2, 6, 8, 3, zo_canvas_rgb(200, 160, 60));
    zo_canvas_box(c, cell(1) + 2, 8, 20, 13, zo_canvas_rgb(232, 196, 84));
    mb_frame(c, cell(1) + 2, 8, 20, 13, zo_canvas_rgb(150, 110, 30), zo_canvas_rgb(150, 110, 30));
    zo_canvas_box(c, cell(2) + 3, 3, 18, 18, zo_canvas_rgb(60, 90, 150));
    zo_canvas_box(c, cell(2) + 7, 3, 10, 6, mb_light);
    zo_canvas_box(c, cell(2) + 6, 13, 12, 8, mb_white);
    zo_canvas_box(c, cell(3) + 7, 13, 10, 6, mb_green);
    zo_canvas_disc(c, cell(3) + 14, 9, 2, zo_canvas_rgb(232, 196, 84));
    for (int y = 7; y <= 17; y += 3)
        zo_canvas_box(c, cell(4) + 8, y, 8, 1, mb_dark);
    zo_canvas_box(c, cell(5) + 8, 8, 2, 8, mb_green);
    zo_canvas_box(c, cell(5) + 11, 12, 5, 2, mb_green);
    // 6..9 arrows left, right, up, down
    mb_arrow(c, cell(6) + 6, 6, 12, 12, 'l', mb_dark);
    mb_arrow(c, cell(7) + 6, 6, 12, 12, 'r', mb_dark);
    mb_arrow(c, cell(8) + 6, 6, 12, 12, 'u', mb_dark);
    mb_arrow(c, cell(9) + 6, 6, 12, 12, 'd', mb_dark);
    // 10 plus, 11 minus, 12 check, 13 cross
    zo_canvas_box(c, cell(10) + 5, 11, 14, 3, mb_green);
    zo_canvas_box(c, cell(10) + 11, 5, 3, 14, mb_green);
    zo_canvas_box(c, cell(11) + 5, 11, 14, 3, zo_canvas_rgb(176, 48, 48));
    for (int k = 0; k < 3; k++) {
        zo_canvas_line(c, cell(12) + 5, 12 + k, cell(12) + 10, 17 + k, mb_green);
        zo_canvas_line(c, cell(12) + 10, 17 + k, cell(12) + 19, 6 + k, mb_green);
        zo_canvas_line(c, cell(13) + 6 + k, 6, cell(13) + 17 + k, 17, zo_canvas_rgb(176, 48, 48));
        zo_canvas_line(c, cell(13) + 17 + k, 6, cell(13) + 6 + k, 17, zo_canvas_rgb(176, 48, 48));
    }
    // 14 information, 15 warning, 16 question
    zo_canvas_disc(c, cell(14) + 12, 12, 9, zo_canvas_rgb(60, 90, 150));
    zo_canvas_box(c, cell(14) + 11, 6, 3, 3, mb_white);
    zo_canvas_box(c, cell(14) + 11, 10, 3, 8, mb_white);
    for (int j = 0; j < 18; j++)
        zo_canvas_box(c, cell(15) + 12 - j / 2, 3 + j, j + 1, 1, zo_canvas_rgb(232, 196, 84));
    zo_canvas_box(c, cell(15) + 11, 8, 2, 7, mb_black);
    zo_canvas_box(c, cell(15) + 11, 17, 2, 2, mb_black);
    zo_canvas_disc(c, cell(16) + 12, 12, 9, mb_green);
    zo_canvas_box(c, cell(16) + 9, 6, 6, 2, mb_white);
    zo_canvas_box(c, cell(16) + 14, 7, 2, 4, mb_white);
    zo_canvas_box(c, cell(16) + 11, 11, 3, 3, mb_white);
    zo_canvas_box(c, cell(16) + 11, 16, 3, 2, mb_white);
    // 17 play, 18 stop, 19 gear-like wheel
    mb_arrow(c, cell(17) + 7, 5, 12, 14, 'r', mb_green);
    zo_canvas_box(c, cell(18) + 6, 6, 12, 12, zo_canvas_rgb(176, 48, 48));
    zo_canvas_disc(c, cell(19) + 12, 12, 8, mb_dark);
    zo_canvas_disc(c, cell(19) + 12, 12, 3, mb_light);
    for (int k : {-1, 1}) {
        zo_canvas_box(c, cell(19) + 11, 12 + k * 9 - 1, 3, 3, mb_dark);
        zo_canvas_box(c, cell(19) + 12 + k * 9 - 1, 11, 3, 3, mb_dark);
    }
    return c;
}

// Header: 32 x 16; the system button on the left half, the close button on the
// right half, and plain header at the middle column that is stretched.
static zo_tcanvas mb_winbutton()
{
    zo_tcanvas c = zo_canvas_new(32, 16, mb_green);
    zo_canvas_box(c, 0, 0, 32, 1, mb_greenlight);
    zo_canvas_box(c, 0, 15, 32, 1, mb_greendark);
    zo_canvas_box(c, 0, 0, 1, 16, mb_greenlight);
    zo_canvas_box(c, 31, 0, 1, 16, mb_greendark);
    zo_canvas_box(c, 3, 4, 9, 8, mb_greenlight);
    mb_frame(c, 3, 4, 9, 8, mb_white, mb_greendark);
    zo_canvas_box(c, 5, 7, 5, 2, mb_greendark);
    zo_canvas_box(c, 20, 4, 9, 8, zo_canvas_rgb(176, 72, 64));
    mb_frame(c, 20, 4, 9, 8, mb_white, mb_greendark);
    for (int k = 0; k < 2; k++) {
        zo_canvas_line(c, 22 + k, 6, 25 + k, 9, mb_white);
        zo_canvas_line(c, 25 + k, 6, 22 + k, 9, mb_white);
    }
    return c;
}

static zo_tcanvas mb_border(bool left)
{
    zo_tcanvas c = zo_canvas_new(4, 1, mb_green);
    zo_canvas_set(c, left ? 0 : 3, 0, left ? mb_greenlight : mb_greendark);
    zo_canvas_set(c, left ? 3 : 0, 0, mb_greendark);
    return c;
}

static zo_tcanvas mb_borderbottom()
{
    zo_tcanvas c = zo_canvas_new(8, 4, mb_green);
    zo_canvas_box(c, 0, 0, 8, 1, mb_greendark);
    zo_canvas_box(c, 0, 3, 8, 1, mb_greendark);
    zo_canvas_box(c, 0, 0, 1, 4, mb_greenlight);
    zo_canvas_box(c, 7, 0, 1, 4, mb_greendark);
    return c;
}

// Push button, 11 x 20: rounded corners left clear, column 4 the stretched middle.
static zo_tcanvas mb_button()
{
    zo_tcanvas c = zo_canvas_new(11, 20, mb_green);
    mb_frame(c, 0, 0, 11, 20, mb_greenlight, mb_greendark);
    for (int x : {0, 10})
        for (int y : {0, 19})
            zo_canvas_set(c, x, y, mb_clear);
    return c;
}

// Scroller track, 168 x 22 (22 x 168 upright): fine and coarse step buttons at both
// ends around a sunken track from +52 to +114. Drawn along the long axis a and the
// short axis b, so both orientations share one drawing.
static zo_tcanvas mb_scroller(bool upright)
{
    zo_tcanvas c = upright ? zo_canvas_new(22, 168, mb_light) : zo_canvas_new(168, 22, mb_light);
    auto box = [&](int a, int b, int la, int lb, uint32_t v) {
        if (upright)
            zo_canvas_box(c, b, a, lb, la, v);
        else
            zo_canvas_box(c, a, b, la, lb, v);
    };
    auto frame = [&](int a, int b, int la, int lb, uint32_t topleft, uint32_t bottomright) {
        box(a, b, la, 1, topleft);
        box(a, b, 1, lb, topleft);
        box(a, b + lb - 1, la, 1, bottomright);
        box(a + la - 1, b, 1, lb, bottomright);
    };
    frame(0, 0, 168, 22, mb_white, mb_grey);
    static const struct {
        int a;
        bool back;
        int heads;
    } steps[] = {{2, true, 1}, {26, true, 2}, {120, false, 2}, {144, false, 1}};
    for (const auto &s : steps) {
        box(s.a, 2, 21, 17, mb_green);
        frame(s.a, 2, 21, 17, mb_greenlight, mb_greendark);
        int total = s.heads * 5 + (s.heads - 1);
        for (int k = 0; k < s.heads; k++) {
            int a = s.a + 10 - total / 2 + k * 6;
            if (upright)
                mb_arrow(c, 6, a, 9, 5, s.back ? 'u' : 'd', mb_white);
            else
                mb_arrow(c, a, 6, 5, 9, s.back ? 'l' : 'r', mb_white);
        }
    }
    box(52, 2, 63, 17, mb_grey);
    frame(52, 2, 63, 17, mb_dark, mb_white);
    return c;
}

static zo_tcanvas mb_knob(bool upright)
{
    int w = upright ? 17 : 12, h = upright ? 12 : 17;
    zo_tcanvas c = zo_canvas_new(w, h, mb_greenlight);
    mb_frame(c, 0, 0, w, h, mb_white, mb_greendark);
    for (int k = -2; k <= 2; k += 2) {
        if (upright)
            zo_canvas_box(c, 4, h / 2 + k, w - 8, 1, mb_green);
        else
            zo_canvas_box(c, w / 2 + k, 4, 1, h - 8, mb_green);
    }
    return c;
}

// Hue 0..1535 around the six edges of the colour cube, shaded to value (255 full)
// and then lifted toward white (0 none).
static uint32_t mb_hue(int hue, int value, int white)
{
    int f = hue % 256, rgb[3];
    switch (hue / 256) {
    case 0:
        rgb[0] = 255, rgb[1] = f, rgb[2] = 0;
        break;
    case 1:
        rgb[0] = 255 - f, rgb[1] = 255, rgb[2] = 0;
        break;
    case 2:
        rgb[0] = 0, rgb[1] = 255, rgb[2] = f;
        break;
    case 3:
        rgb[0] = 0, rgb[1] = 255 - f, rgb[2] = 255;
        break;
    case 4:
        rgb[0] = f, rgb[1] = 0, rgb[2] = 255;
        break;
    default:
        rgb[0] = 255, rgb[1] = 0, rgb[2] = 255 - f;
        break;
    }
    for (int &v : rgb) {
        v = v * value / 255;
        v += (255 - v) * white / 255;
    }
    return zo_canvas_rgb(rgb[0], rgb[1], rgb[2]);
}

// Colour picker, 352 x 212 (shown at twice its size): hues across the top with light
// above and shade below, a grey ramp, garden swatches bottom left, and a plain panel
// bottom right where the dialog puts its sliders and inputs.
static zo_tcanvas mb_colorpicker()
{
    zo_tcanvas c = zo_canvas_new(352, 212, mb_light);
    for (int y = 0; y < 110; y++)
        for (int x = 0; x < 352; x++) {
            int hue = x * 1535 / 351;
            int white = y < 55 ? (55 - y) * 255 / 55 : 0;
            int value = y < 55 ? 255 : 255 - (y - 55) * 255 / 55;
            zo_canvas_set(c, x, y, mb_hue(hue, value, white));
        }
    for (int x = 0; x < 352; x++) {
        int v = x * 255 / 351;
        zo_canvas_box(c, x, 110, 1, 14, zo_canvas_rgb(v, v, v));
    }
    static const uint32_t swatches[] = {
        zo_canvas_rgb(58, 128, 88),  zo_canvas_rgb(96, 168, 60),   zo_canvas_rgb(150, 200, 168),
        zo_canvas_rgb(32, 80, 52),   zo_canvas_rgb(232, 196, 84),  zo_canvas_rgb(240, 140, 40),
        zo_canvas_rgb(200, 64, 48),  zo_canvas_rgb(120, 72, 40),   zo_canvas_rgb(90, 150, 255),
        zo_canvas_rgb(60, 90, 150),  zo_canvas_rgb(180, 120, 200), zo_canvas_rgb(250, 180, 190),
        zo_canvas_rgb(0, 0, 0),      zo_canvas_rgb(64, 64, 64),    zo_canvas_rgb(128, 128, 128),
        zo_canvas_rgb(255, 255, 255)};
    for (int k = 0; k < 16; k++) {
        int x = 6 + (k % 8) * 23, y = 134 + (k / 8) * 36;
        zo_canvas_box(c, x, y, 20, 30, swatches[k]);
        mb_frame(c, x, y, 20, 30, mb_dark, mb_white);
    }
    mb_frame(c, 198, 128, 152, 82, mb_grey, mb_white);
    return c;
}

static zo_tcanvas mb_progressbar()
{
    zo_tcanvas c = zo_canvas_new(3, 16, mb_green);
    for (int y = 0; y < 16; y++)
        zo_canvas_set(c, 1, y, y < 8 ? zo_canvas_rgb(96, 168, 124) : mb_green);
    zo_canvas_box(c, 0, 0, 3, 1, mb_greenlight);
    zo_canvas_box(c, 0, 15, 3, 1, mb_greendark);
    zo_canvas_box(c, 0, 0, 1, 16, mb_greendark);
    zo_canvas_box(c, 2, 0, 1, 16, mb_greendark);
    return c;
}

// 18 x 18 with a dark well: the toolkit draws its white check mark at 6..11.
static zo_tcanvas mb_checkbox()
{
    zo_tcanvas c = zo_canvas_new(18, 18, mb_clear);
    zo_canvas_box(c, 1, 1, 16, 16, mb_greendark);
    mb_frame(c, 0, 0, 18, 18, mb_dark, mb_white);
    mb_frame(c, 1, 1, 16, 16, mb_black, mb_light);
    return c;
}

// Mouse pointer, 16 x 16: a white arrow with a black outline, the rest clear; its
// tip is the top-left pixel.
static zo_tcanvas mb_cursor()
{
    static const char *const art[16] = {
        "#...............", "##..............", "#o#.............", "#oo#............",
        "#ooo#...........", "#oooo#..........", "#ooooo#.........", "#oooooo#........",
        "#ooooooo#.......", "#ooooo####......", "#oo#oo#.........", "#o#.#oo#........",
        "##..#oo#........", "#....#oo#.......", ".....#oo#.......", "......##........",
    };
    zo_tcanvas c = zo_canvas_new(16, 16, mb_clear);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            if (art[y][x] != '.')
                zo_canvas_set(c, x, y, art[y][x] == '#' ? mb_black : mb_white);
    return c;
}

// ---------------------------------------------------------------------------
// Writing.

static bool mb_save(zo_tbitmap *picture, const std::string &name, std::vector<std::string> *names)
{
    if (!zo_arttool_savepicture("zo_makebuiltin", picture, name, mb_preview))
        return false;
    names->push_back(name);
    return true;
}

static bool mb_writesource(const std::string &archive, const std::string &output)
{
    std::ifstream in(archive, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (bytes.size() < 8 || memcmp(bytes.data(), "FVRT", 4) != 0) {
        fprintf(stderr, "zo_makebuiltin: %s: no archive was built\n", archive.c_str());
        return false;
    }
    std::ostringstream s;
    s << "// Generated by zo_makebuiltin from disc/builtin: the engine's built-in virtual disk.\n"
         "#include <cstdint>\n\n"
         "extern const unsigned char zo_orvandel_filebuffer[];\n"
         "extern const int32_t zo_orvandel_filebuffersize;\n\n"
         "alignas(32) const unsigned char zo_orvandel_filebuffer["
      << bytes.size() << "] = {\n";
    for (size_t i = 0; i < bytes.size(); i++)
        s << int(bytes[i]) << (i + 1 == bytes.size() ? "\n" : (i % 24 == 23 ? ",\n" : ","));
    s << "};\nconst int32_t zo_orvandel_filebuffersize = " << bytes.size() << ";\n";
    // written beside the target and renamed, so a failed run leaves no half source
    std::string temporary = output + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << s.str();
        if (!out.flush()) {
            fprintf(stderr, "zo_makebuiltin: %s: not written\n", temporary.c_str());
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, output, error);
    if (error) {
        fprintf(stderr, "zo_makebuiltin: %s: %s\n", output.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

static bool mb_build(const std::string &fonts)
{
    static const struct {
        const char *file;
        const char *name;
    } fontlist[] = {
        {"font_orvandellow.txt", "winbox/font_orvandellow.kvx"},
        {"font_orvandelmonospaced.txt", "winbox/font_orvandelmonospaced.kvx"},
        {"font_orvandelproportional.txt", "winbox/font_orvandelproportional.kvx"},
        {"font_orvandelbold.txt", "winbox/font_orvandelbold.kvx"},
    };
    std::vector<zo_tglyphart> font(4);
    for (int i = 0; i < 4; i++) {
        font[size_t(i)].name = fs::path(fontlist[i].name).stem().string();
        if (!zo_glyphart_read(fonts + "/" + fontlist[i].file, 32, 127, true, "zo_makebuiltin",
                              &font[size_t(i)]))
            return false;
    }

    std::vector<std::string> names;
    bool ok = true;
    auto add = [&](const zo_tcanvas &c, const char *file, int32_t bitpixel) {
        std::string name = std::string("winbox/") + file + ".kvx";
        ok = ok && mb_save(zo_canvas_picture(c, file, bitpixel), name, &names);
    };
    add(mb_logo(font[3], font[0]), "logoorvandel", 16);
    add(mb_winbackground(), "winbackground", 16);
    add(mb_mainmenu(), "mainmenu", 16);
    add(mb_submenuselect(), "submenuselect", 16);
    add(mb_icons(), "icons", 16);
    add(mb_winbutton(), "winbutton", 16);
    add(mb_border(true), "winborderleft", 16);
    add(mb_border(false), "winborderright", 16);
    add(mb_borderbottom(), "winborderbottom", 16);
    add(mb_button(), "button", 32);
    add(mb_scroller(false), "hscroller", 16);
    add(mb_knob(false), "hcursor", 16);
    add(mb_scroller(true), "vscroller", 16);
    add(mb_knob(true), "vcursor", 16);
    add(mb_colorpicker(), "colorpck", 16);
    add(mb_progressbar(), "progressbar", 16);
    add(mb_checkbox(), "checkbox", 32);
    add(mb_cursor(), "cursor", 32);
    for (int i = 0; i < 4 && ok; i++)
        ok = mb_save(mb_fontsheet(font[size_t(i)]), fontlist[i].name, &names);
    if (!ok)
        return false;

    if (zo_filevirtual_createopen(mb_archive) != 0) {
        fprintf(stderr, "zo_makebuiltin: %s: cannot be created\n", mb_archive);
        return false;
    }
    for (const std::string &name : names)
        if (zo_filevirtual_createaddfile(name.c_str(), name.c_str()) != 0) {
            fprintf(stderr, "zo_makebuiltin: %s: not added to the archive\n", name.c_str());
            zo_filevirtual_createclose();
            return false;
        }
    return zo_filevirtual_createclose() == 0;
}

int main(int argc, char **argv)
{
    std::string fonts, work, output;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a.compare(0, 8, "--fonts=") == 0)
            fonts = a.substr(8);
        else if (a.compare(0, 7, "--work=") == 0)
            work = a.substr(7);
        else if (a.compare(0, 9, "--output=") == 0)
            output = a.substr(9);
        else if (a == "--preview")
            mb_preview = true;
    }
    if (fonts.empty() || work.empty() || output.empty()) {
        fprintf(stderr, "usage: zo_makebuiltin --fonts=DIR --work=DIR --output=FILE [--preview]\n");
        return 2;
    }
    // a fresh user folder, so nothing of an earlier run reaches the archive
    std::error_code error;
    fs::remove_all(work, error);
    fs::create_directories(fs::path(work) / "winbox", error);
    if (error) {
        fprintf(stderr, "zo_makebuiltin: %s: %s\n", work.c_str(), error.message().c_str());
        return 1;
    }
    sdk_setuserroot(work.c_str());
    sdk_setvirtualclock(1);

    zo_texternplugin *table = zo_driver_start(-1, "zo_makebuiltin", 4 * 1048576, nullptr, nullptr,
                                              nullptr, nullptr, nullptr);
    zo_driver_setexternplugin(table);
    zo_sys_install();
    zo_filevirtual_install();
    zo_bitmap_install();
    bool ok = mb_build(fonts);
    zo_filevirtual_uninstall();
    zo_sys_uninstall();
    zo_driver_stopengine(table, nullptr);

    ok = ok && mb_writesource((fs::path(work) / mb_archive).string(), output);
    return ok ? 0 : 1;
}
