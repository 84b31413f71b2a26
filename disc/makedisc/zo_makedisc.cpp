// Builds the game's start-up content at build time from the text sources in disc/art:
// the data the program embeds (the error font and the six localisation tables, as a
// C++ source of byte arrays) and the pictures of the disc folder (notice, logos,
// loading screens and animation, spinning disc, font sheets), written with the
// engine's own picture writer, and the save banner's pictures in the console's banner
// texture format (zo_bannerart.h). Output files are rewritten only when their bytes
// change, so an unchanged source leaves everything that depends on it alone.
//
// zo_makedisc --fonts=DIR --art=DIR --work=DIR [--embedded=FILE] [--pictures=DIR]
//             [--sprites=DIR] [--stamp=FILE] [--preview]
// --fonts is the glyph art of the built-in fonts (codes 32 to 127); --art holds the
// Latin-1 glyph additions, the accent marks, the texts and the error font's settings;
// --sprites is the game's disc sources, whose menu sprite sets are drawn (zo_menuart.h).
// With --preview every picture is also written as a Targa file beside its .kvx in the
// work folder, to look at it without starting the game.
// A malformed source stops the run with its file and line and a non-zero status.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "disc/artkit/zo_arttool.h"
#include "disc/artkit/zo_canvas.h"
#include "disc/artkit/zo_utf8.h"
#include "disc/makedisc/zo_bannerart.h"
#include "disc/makedisc/zo_gamedata.h"
#include "disc/makedisc/zo_localeids.h"
#include "disc/makedisc/zo_menuart.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "platform/sdk/sdk.h"

namespace fs = std::filesystem;

static const char program[] = "zo_makedisc";

static bool fail(const std::string &where, int line, const std::string &what)
{
    return zo_arttool_fail(program, where, line, what);
}

static bool readbytes(const std::string &path, std::string *bytes)
{
    return zo_arttool_readbytes(path, bytes);
}

static bool writeifchanged(const std::string &path, const std::string &bytes)
{
    return zo_arttool_writeifchanged(program, path, bytes);
}

// ---------------------------------------------------------------------------
// Text sources: UTF-8 lines whose characters must all lie in Latin-1 32..255.

static std::string trim(const std::string &s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The line decoded to Latin-1 bytes, or false with the reason.
static bool latin1(const std::string &utf8, std::string *out, std::string *why)
{
    out->clear();
    for (size_t i = 0; i < utf8.size();) {
        const size_t at = i;
        uint32_t code;
        if (!zo_utf8_next(utf8, &i, &code)) {
            *why = "malformed UTF-8";
            return false;
        }
        if (code < 32 || code > 255) {
            char text[96];
            snprintf(text, sizeof text, "character U+%04X at byte %zu lies outside 32..255",
                     unsigned(code), at + 1);
            *why = text;
            return false;
        }
        out->push_back(char(code));
    }
    return true;
}

// The source's lines split at '|' into exactly count trimmed Latin-1 parts; blank lines
// and lines starting with "//" are skipped.
struct sourceline {
    int number;
    std::vector<std::string> parts;
};

static bool readsource(const std::string &path, size_t count, std::vector<sourceline> *lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(path, 0, "cannot be read");
    std::string text;
    int number = 0;
    while (zo_arttool_getline(in, &text, &number)) {
        if (trim(text).empty() || text.compare(0, 2, "//") == 0)
            continue;
        std::string decoded, why;
        if (!latin1(text, &decoded, &why))
            return fail(path, number, why);
        sourceline l{number, {}};
        size_t from = 0;
        for (size_t bar; (bar = decoded.find('|', from)) != std::string::npos; from = bar + 1)
            l.parts.push_back(trim(decoded.substr(from, bar - from)));
        l.parts.push_back(trim(decoded.substr(from)));
        if (l.parts.size() != count)
            return fail(path, number,
                        "expected " + std::to_string(count) + " parts separated by '|'");
        lines->push_back(l);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Localisation tables

static const size_t nblocaleid = size_t(zo_locale_nbid);
static const char *const *const localeids = zo_locale_ids;
static const zo_tlocalelanguage *const languages = zo_locale_languages;

static const size_t longestword = size_t(zo_locale_longestword);
// The localiser reads at most this many units of a line.
static const size_t longestline = 511;
static const char soundfolder[] = "voice";

// The languages of the source's text columns, in their order after the ID.
static const char *const sourcecolumns[] = {"en", "fr", "sp", "ge", "it", "du"};

// The column of a language's texts in the source; -1 for a language whose table holds
// empty texts, or one the source has no column for.
static int authoredcolumn(const char *code)
{
    for (const zo_tlocalelanguage &l : zo_locale_languages)
        if (std::strcmp(l.code, code) == 0 && !l.authored)
            return -1;
    int column = 0;
    for (const char *c : sourcecolumns) {
        if (std::strcmp(c, code) == 0)
            return column;
        column++;
    }
    return -1;
}

static constexpr int nbauthored = [] {
    int n = 0;
    for (const zo_tlocalelanguage &l : zo_locale_languages)
        n += l.authored;
    return n;
}();

static_assert(nbauthored <= int(sizeof sourcecolumns / sizeof sourcecolumns[0]),
              "every language with texts has a column in the source");

struct texts {
    std::vector<std::string> ids;
    std::vector<int> lines;                           // the source line of each ID
    std::vector<std::vector<std::string>> byauthored; // [authored language][id]
};

static bool readtexts(const std::string &path, texts *t)
{
    std::vector<sourceline> lines;
    if (!readsource(path, size_t(1 + nbauthored), &lines))
        return false;
    t->byauthored.assign(size_t(nbauthored), {});
    for (const sourceline &l : lines) {
        size_t n = t->ids.size();
        if (n >= nblocaleid)
            return fail(path, l.number, "more than " + std::to_string(nblocaleid) + " IDs");
        if (l.parts[0] != localeids[n])
            return fail(path, l.number,
                        "ID \"" + l.parts[0] + "\" where \"" + localeids[n] + "\" belongs");
        for (int k = 0; k < nbauthored; k++) {
            const std::string &text = l.parts[size_t(k + 1)];
            if (text.empty())
                return fail(path, l.number, "an empty text");
            for (const char *e : zo_locale_errorids) {
                if (l.parts[0] != e)
                    continue;
                size_t run = 0;
                for (char c : text) {
                    run = (c == ' ' || c == '\\') ? 0 : run + 1;
                    if (run > longestword)
                        return fail(path, l.number,
                                    "a word longer than " + std::to_string(longestword) +
                                        " characters in an error screen's text");
                }
            }
            t->byauthored[size_t(k)].push_back(text);
        }
        t->ids.push_back(l.parts[0]);
        t->lines.push_back(l.number);
    }
    if (t->ids.size() != nblocaleid)
        return fail(path, 0,
                    std::to_string(t->ids.size()) + " IDs, " + std::to_string(nblocaleid) +
                        " expected");
    return true;
}

static std::string quotedfield(const std::string &s)
{
    std::string q = "\"";
    for (char c : s) {
        q.push_back(c);
        if (c == '"')
            q.push_back('"');
    }
    return q + "\"";
}

// A table file: UTF-16 little-endian with a byte-order mark, one entry per line ended
// by a line feed: "ID","sound","text",2000.
static bool maketable(const std::string &path, const texts &t, int lang, std::string *table)
{
    int column = authoredcolumn(languages[lang].code);
    table->assign("\xFF\xFE", 2);
    for (size_t i = 0; i < t.ids.size(); i++) {
        std::string sound = std::string("locales/") + soundfolder + "/" + languages[lang].code +
                            "_" + t.ids[i] + ".snd";
        std::string text = column >= 0 ? t.byauthored[size_t(column)][i] : std::string();
        std::string line =
            quotedfield(t.ids[i]) + "," + quotedfield(sound) + "," + quotedfield(text) + ",2000";
        if (line.size() > longestline)
            return fail(path, t.lines[i],
                        std::string("the ") + languages[lang].code +
                            " table's line is longer than " + std::to_string(longestline) +
                            " characters");
        for (char c : line + "\n") {
            table->push_back(c);
            table->push_back('\0');
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Fonts: the built-in glyph art widened to codes 32 to 255.

struct latin1art {
    zo_tglyphart base, accents, extras;
};

// Accented letters: the code, its base letter and its mark (named by the mark's code).
struct composition {
    int code, base, mark;
};
static const composition compositions[] = {
    {192, 'A', 96},
    {193, 'A', 180},
    {194, 'A', 94},
    {195, 'A', 126},
    {196, 'A', 168},
    {197, 'A', 176},
    {199, 'C', 184},
    {200, 'E', 96},
    {201, 'E', 180},
    {202, 'E', 94},
    {203, 'E', 168},
    {204, 'I', 96},
    {205, 'I', 180},
    {206, 'I', 94},
    {207, 'I', 168},
    {209, 'N', 126},
    {210, 'O', 96},
    {211, 'O', 180},
    {212, 'O', 94},
    {213, 'O', 126},
    {214, 'O', 168},
    {217, 'U', 96},
    {218, 'U', 180},
    {219, 'U', 94},
    {220, 'U', 168},
    {221, 'Y', 180},
    {224, 'a', 96},
    {225, 'a', 180},
    {226, 'a', 94},
    {227, 'a', 126},
    {228, 'a', 168},
    {229, 'a', 176},
    {231, 'c', 184},
    {232, 'e', 96},
    {233, 'e', 180},
    {234, 'e', 94},
    {235, 'e', 168},
    {236, 'i', 96},
    {237, 'i', 180},
    {238, 'i', 94},
    {239, 'i', 168},
    {241, 'n', 126},
    {242, 'o', 96},
    {243, 'o', 180},
    {244, 'o', 94},
    {245, 'o', 126},
    {246, 'o', 168},
    {249, 'u', 96},
    {250, 'u', 180},
    {251, 'u', 94},
    {252, 'u', 168},
    {253, 'y', 180},
    {255, 'y', 168},
    // the spacing forms of the marks stand on their own
    {168, ' ', 168},
    {180, ' ', 180},
    {184, ' ', 184},
};

// Rows of the 12-row layout where marks go: above capitals, above small letters (the
// dot of i and j gives way) and under the letter for the cedilla.
enum { capitalmarkrow = 0, smallmarkrow = 2, cedillarow = 9 };
enum { cedilla = 184 };

static std::vector<std::string> compose(const std::vector<std::string> &letter,
                                        const std::vector<std::string> &mark, int base,
                                        int markcode)
{
    std::vector<std::string> g = letter;
    bool small = base >= 'a';
    int row = markcode == cedilla ? cedillarow : (small ? smallmarkrow : capitalmarkrow);
    if (small && markcode != cedilla)
        for (int r = row; r < row + int(mark.size()) && r < int(g.size()); r++)
            g[size_t(r)].assign(g[size_t(r)].size(), '.');
    int offset = (zo_glyphart_inkwidth(letter) - zo_glyphart_inkwidth(mark)) / 2;
    if (offset < 0)
        offset = 0;
    for (size_t j = 0; j < mark.size() && row + int(j) < int(g.size()); j++)
        for (size_t i = 0; i < mark[j].size(); i++)
            if (mark[j][i] == '#' && offset + int(i) < int(g[0].size()))
                g[size_t(row) + j][size_t(offset) + i] = '#';
    return g;
}

static bool widen(const std::string &basepath, const latin1art &parts, zo_tglyphart *out)
{
    const zo_tglyphart &b = parts.base;
    if (parts.extras.w != b.w || parts.extras.h != b.h)
        return fail(basepath, 0, "the Latin-1 glyphs and this font differ in size");
    out->name = b.name;
    out->w = b.w;
    out->h = b.h;
    out->first = 32;
    out->last = 255;
    out->glyphs.assign(224, std::vector<std::string>(size_t(b.h), std::string(size_t(b.w), '.')));
    for (int c = 32; c < 128; c++)
        out->glyphs[size_t(c - 32)] = *zo_glyphart_glyph(b, c);
    for (int c = 160; c < 256; c++)
        if (const std::vector<std::string> *g = zo_glyphart_glyph(parts.extras, c))
            out->glyphs[size_t(c - 32)] = *g;
    for (const composition &k : compositions) {
        const std::vector<std::string> *mark = zo_glyphart_glyph(parts.accents, k.mark);
        if (!mark)
            return fail(basepath, 0, "no accent mark of code " + std::to_string(k.mark));
        out->glyphs[size_t(k.code - 32)] =
            compose(*zo_glyphart_glyph(b, k.base), *mark, k.base, k.mark);
    }
    return true;
}

// A glyph sheet of codes 32 to 255, 16 cells a row of cell x cell pixels, each glyph
// scaled and set `left` pixels from the cell's left edge, `top` rows down; 8 bits,
// palette entry 0 clear and entry 1 opaque white.
static zo_tbitmap *fontsheet(const zo_tglyphart &font, const char *name, int side, int cell,
                             int scale, int top, int left = 0)
{
    zo_tbitmap *sheet = zo_bitmap_create(name, side, side, 8);
    if (!sheet)
        return nullptr;
    zo_bitmap_setpalette(sheet, 0, 0, 0, 0, 0);
    zo_bitmap_setpalette(sheet, 1, 255, 255, 255, 255);
    for (int c = 0; c < 224; c++) {
        const std::vector<std::string> &g = font.glyphs[size_t(c)];
        int cx = (c % 16) * cell + left, cy = (c / 16) * cell + top;
        for (int y = 0; y < font.h * scale; y++)
            for (int x = 0; x < font.w * scale; x++)
                if (g[size_t(y / scale)][size_t(x / scale)] == '#')
                    zo_bitmap_setrawpixel(sheet, cx + x, cy + y, 1);
    }
    return sheet;
}

// Proportional text on a canvas: each glyph advances by its ink and one column, a space
// (or a code without a glyph) by half the cell.
static int advance(const zo_tglyphart &font, unsigned char code)
{
    const std::vector<std::string> *g = zo_glyphart_glyph(font, code);
    int ink = g ? zo_glyphart_inkwidth(*g) : 0;
    return ink ? ink + 1 : font.w / 2;
}

static int textwidth(const zo_tglyphart &font, const std::string &text, int scale)
{
    int w = 0;
    for (unsigned char c : text)
        w += advance(font, c) * scale;
    return w;
}

static void drawtext(zo_tcanvas &c, const zo_tglyphart &font, const std::string &text, int x, int y,
                     int scale, uint32_t v)
{
    for (unsigned char ch : text) {
        if (const std::vector<std::string> *g = zo_glyphart_glyph(font, ch))
            zo_canvas_glyph(c, *g, x, y, scale, v);
        x += advance(font, ch) * scale;
    }
}

static void drawcentred(zo_tcanvas &c, const zo_tglyphart &font, const std::string &text, int y,
                        int scale, uint32_t v)
{
    drawtext(c, font, text, (c.w - textwidth(font, text, scale)) / 2, y, scale, v);
}

// ---------------------------------------------------------------------------
// The pictures

static const uint32_t white = zo_canvas_rgb(255, 255, 255);
static const int screenw = 640, screenh = 480;

// The notice: a title line and the text lines between two rules, centred.
enum {
    noticemargin = 40, // from the picture's edges to the rules
    noticetop = 84,    // the title's top
    titlescale = 4,
    titlestep = 72,
    linescale = 2,
    linestep = 40,
};

// Refuses a notice whose lines name a language without texts of its own, miss an
// authored language, or would not fit between the rules.
static bool noticefits(const std::string &path, const std::vector<sourceline> &lines,
                       const zo_tglyphart &bold, const zo_tglyphart &plain)
{
    for (const zo_tlocalelanguage &known : zo_locale_languages) {
        bool given = false;
        for (const sourceline &l : lines)
            given = given || l.parts[0] == known.code;
        if (known.authored && !given)
            return fail(path, 0, std::string("no notice text for ") + known.code);
    }
    std::string language;
    int y = 0;
    for (const sourceline &l : lines) {
        if (authoredcolumn(l.parts[0].c_str()) < 0)
            return fail(path, l.number, "\"" + l.parts[0] + "\" is not a language with texts");
        bool title = l.parts[0] != language;
        language = l.parts[0];
        y = title ? noticetop : y;
        int width = textwidth(title ? bold : plain, l.parts[1], title ? titlescale : linescale);
        int bottom = y + plain.h * (title ? titlescale : linescale);
        if (width > screenw - 2 * noticemargin || bottom > screenh - noticemargin)
            return fail(path, l.number, "the line does not fit on the notice picture");
        y += title ? titlestep : linestep;
    }
    return true;
}

static zo_tcanvas notice(const zo_tglyphart &bold, const zo_tglyphart &plain,
                         const std::vector<std::string> &lines)
{
    const uint32_t rule = zo_canvas_rgb(150, 200, 168);
    zo_tcanvas c = zo_canvas_new(screenw, screenh, zo_canvas_rgb(24, 52, 36));
    zo_canvas_box(c, noticemargin, noticemargin, screenw - 2 * noticemargin, 4, rule);
    zo_canvas_box(c, noticemargin, screenh - noticemargin - 4, screenw - 2 * noticemargin, 4, rule);
    int y = noticetop;
    for (size_t i = 0; i < lines.size(); i++) {
        bool title = i == 0;
        drawcentred(c, title ? bold : plain, lines[i], y, title ? titlescale : linescale, white);
        y += title ? titlestep : linestep;
    }
    return c;
}

static zo_tcanvas logo(const zo_tglyphart &bold, const char *name, bool sun)
{
    zo_tcanvas c = zo_canvas_new(screenw, screenh,
                                 sun ? zo_canvas_rgb(12, 12, 16) : zo_canvas_rgb(16, 28, 64));
    if (sun) {
        zo_canvas_disc(c, screenw / 2, 170, 80, zo_canvas_rgb(240, 160, 40));
        zo_canvas_disc(c, screenw / 2, 170, 56, zo_canvas_rgb(250, 210, 90));
        for (int k = 0; k < 12; k++) {
            double a = k * 3.14159265358979 / 6;
            zo_canvas_line(c, screenw / 2 + int(96 * std::cos(a)), 170 + int(96 * std::sin(a)),
                           screenw / 2 + int(120 * std::cos(a)), 170 + int(120 * std::sin(a)),
                           zo_canvas_rgb(240, 160, 40));
        }
    } else {
        // a leaf: an ellipse leaning on its stem
        for (int j = -90; j <= 90; j++) {
            int half = int(50 * std::sqrt(1.0 - (j / 90.0) * (j / 90.0)));
            zo_canvas_box(c, screenw / 2 - half + j / 4, 170 + j, 2 * half + 1, 1,
                          zo_canvas_rgb(80, 170, 90));
        }
        zo_canvas_line(c, screenw / 2 + 28, 272, screenw / 2 - 22, 80, zo_canvas_rgb(30, 90, 40));
    }
    drawcentred(c, bold, name, 320, 6, white);
    return c;
}

static zo_tcanvas loadscreen(const zo_tglyphart &bold, const std::string &loading)
{
    zo_tcanvas c = zo_canvas_new(screenw, screenh, 0);
    for (int y = 0; y < screenh; y++) {
        uint32_t v = y < 330 ? zo_canvas_rgb(90 + y / 6, 150 + y / 6, 220)
                             : zo_canvas_rgb(60, 130 - (y - 330) / 4, 50);
        zo_canvas_box(c, 0, y, screenw, 1, v);
    }
    zo_canvas_disc(c, 520, 90, 40, zo_canvas_rgb(250, 220, 110));
    drawtext(c, bold, loading, 40, screenh - 80, 3, white);
    return c;
}

// Loading animation frame: a flower turning by one 28th of a turn each frame, with a
// clear ground around it.
static zo_tcanvas flower(int frame)
{
    const int side = 128;
    zo_tcanvas c = zo_canvas_new(side, side, 0);
    double turn = frame * 2 * 3.14159265358979 / 28;
    for (int k = 0; k < 6; k++) {
        double a = turn + k * 3.14159265358979 / 3;
        zo_canvas_disc(c, side / 2 + int(34 * std::cos(a)), side / 2 + int(34 * std::sin(a)), 20,
                       zo_canvas_rgb(240, 120 + 20 * (k % 2), 170));
    }
    zo_canvas_disc(c, side / 2, side / 2, 18, zo_canvas_rgb(250, 210, 60));
    return c;
}

// Spinning-disc icon frame: a grey disc with its hole and a light sector an eighth of a
// turn further each frame; the ground is clear.
static zo_tcanvas spinningdisc(int frame)
{
    const int side = 64, r = 30;
    zo_tcanvas c = zo_canvas_new(side, side, 0);
    double turn = frame * 3.14159265358979 / 4;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            int dx = x - side / 2, dy = y - side / 2, d2 = dx * dx + dy * dy;
            if (d2 > r * r || d2 < 6 * 6)
                continue;
            double a = std::atan2(double(dy), double(dx)) - turn;
            a -= 2 * 3.14159265358979 * std::floor(a / (2 * 3.14159265358979));
            bool light = a < 3.14159265358979 / 4;
            zo_canvas_set(c, x, y,
                          light ? zo_canvas_rgb(235, 240, 250) : zo_canvas_rgb(150, 156, 168));
        }
    return c;
}

struct build {
    std::string art, fonts, work, pictures;
    std::string sprites;              // the game's disc sources whose menu sprite sets are drawn
    std::vector<std::string> written; // pictures saved in the work folder
    bool preview = false;
};

static bool save(build &b, zo_tbitmap *picture, const std::string &name)
{
    if (!zo_arttool_savepicture(program, picture, name, b.preview))
        return false;
    b.written.push_back(name);
    return true;
}

// A save banner picture written in the work folder as it is copied onto the disc.
static bool savebannerpicture(build &b, const zo_tcanvas &c, const std::string &name)
{
    if (!zo_arttool_writeifchanged(program, (fs::path(b.work) / name).string(),
                                   zo_bannerart_rgb5a3(c)))
        return false;
    b.written.push_back(name);
    return true;
}

static bool readfonts(const build &b, zo_tglyphart *plain, zo_tglyphart *bold, zo_tglyphart *leaf)
{
    latin1art parts;
    if (!zo_glyphart_read(b.art + "/fonts/accents.txt", 32, 255, false, program, &parts.accents) ||
        !zo_glyphart_read(b.art + "/fonts/latin1.txt", 160, 255, false, program, &parts.extras))
        return false;
    const std::string p = b.fonts + "/font_orvandelproportional.txt";
    const std::string d = b.fonts + "/font_orvandelbold.txt";
    if (!zo_glyphart_read(p, 32, 127, true, program, &parts.base) || !widen(p, parts, plain))
        return false;
    if (!zo_glyphart_read(d, 32, 127, true, program, &parts.base) || !widen(d, parts, bold))
        return false;
    const std::string l = b.art + "/fonts/fontleaf.txt";
    if (!zo_glyphart_read(l, 32, 127, true, program, &parts.base) || !widen(l, parts, leaf))
        return false;
    return true;
}

static bool makepictures(build &b, const zo_tglyphart &plain, const zo_tglyphart &bold,
                         const zo_tglyphart &leaf, const texts &t,
                         const std::vector<sourceline> &lines)
{
    size_t loadid = 0;
    while (loadid < t.ids.size() && t.ids[loadid] != "GUI_LOAD")
        loadid++;
    for (const zo_tlocalelanguage &l : zo_locale_languages) {
        // the languages without texts show the English ones
        const char *shown = l.authored ? l.code : "en";
        std::vector<std::string> text;
        for (const sourceline &s : lines)
            if (s.parts[0] == shown)
                text.push_back(s.parts[1]);
        std::string code = l.code;
        if (!save(b, zo_canvas_picture(notice(bold, plain, text), "strap", 16),
                  "bitmaps/strapA_640x480_" + code + ".kvx"))
            return false;
        int column = authoredcolumn(shown);
        if (!save(b,
                  zo_canvas_picture(loadscreen(bold, t.byauthored[size_t(column)][loadid]),
                                    "load_screen", 16),
                  "bitmaps/load_screen_" + code + ".kvx"))
            return false;
    }
    if (!save(b, zo_canvas_picture(logo(bold, "VANTRELL", true), "vantrell_logo", 16),
              "bitmaps/vantrell_logo.kvx") ||
        !save(b, zo_canvas_picture(logo(bold, "QUORVEL", false), "quorvel_logo", 16),
              "bitmaps/quorvel_logo.kvx"))
        return false;
    for (int i = 0; i < 28; i++)
        if (!save(b, zo_canvas_picture(flower(i), "loading", 32),
                  "bitmaps/w0" + std::to_string(i) + ".kvx"))
            return false;
    for (int i = 0; i < 8; i++)
        if (!save(b, zo_canvas_picture(spinningdisc(i), "SpinningCD", 32),
                  "bitmaps/SpinningCD" + std::to_string(i) + ".kvx"))
            return false;
    // the save banner's picture and icon frames, in the console's banner texture format
    if (!savebannerpicture(b, zo_bannerart_banner(), "wii/savebanner.raw"))
        return false;
    for (int i = 0; i < ZO_BANNERART_ICONS; i++)
        if (!savebannerpicture(b, zo_bannerart_icon(i),
                               "wii/saveicon" + std::to_string(i) + ".raw"))
            return false;
    // the loading screen's font and the fonts the game shares (their settings are the
    // text files of config/Font)
    if (!b.sprites.empty()) {
        zo_tmenuart art;
        art.sources = b.sprites;
        art.bold = &bold;
        size_t titleid = 0;
        while (titleid < t.ids.size() && t.ids[titleid] != "MAIN_TIT")
            titleid++;
        for (const zo_tlocalelanguage &l : zo_locale_languages) {
            int column = authoredcolumn(l.authored ? l.code : "en");
            if (titleid < t.ids.size())
                art.titles[l.code] = t.byauthored[size_t(column)][titleid];
        }
        art.save = [&b](zo_tbitmap *picture, const std::string &name) {
            return save(b, picture, name);
        };
        if (!zo_menuart_make(art))
            return false;
    }
    // The game's fonts measure each glyph from its cell's left edge to its last inked
    // column, and the game prints them with a symbol spacing of -3 cell units (the score
    // in FontLeafBig with -6) and moves centred captions 3 units left: each glyph stands
    // one unit more than that spacing from the cell's left edge (a unit is 2 pixels of
    // these 512-pixel sheets), so neighbours keep one clear unit between them.
    const int bearing = 2 * 4, bigbearing = 2 * 7;
    return save(b, fontsheet(plain, "debug_font", 256, 16, 1, 2), "bitmaps/debug_font.kvx") &&
           save(b, fontsheet(bold, "FontTitle", 512, 32, 2, 4, bearing), "bitmaps/FontTitle.kvx") &&
           save(b, fontsheet(bold, "FontLeafBig", 512, 32, 2, 4, bigbearing),
                "bitmaps/FontLeafBig.kvx") &&
           save(b, fontsheet(plain, "FontGeneral", 512, 32, 2, 4, bearing),
                "bitmaps/FontGeneral.kvx") &&
           save(b, fontsheet(leaf, "FontLeaf", 512, 32, 2, 4, bearing), "bitmaps/FontLeaf.kvx") &&
           save(b, fontsheet(plain, "FontName", 512, 32, 2, 4, bearing), "bitmaps/FontName.kvx");
}

// ---------------------------------------------------------------------------
// The embedded data

static void emitarray(std::ostringstream &s, const std::string &symbol, const std::string &bytes)
{
    s << "alignas(32) static const unsigned char " << symbol << "[" << bytes.size() << "] = {\n";
    for (size_t i = 0; i < bytes.size(); i++)
        s << int((unsigned char)bytes[i])
          << (i + 1 == bytes.size() ? "\n" : (i % 24 == 23 ? ",\n" : ","));
    s << "};\n";
}

// The error font's settings: text fields, exactly the nine keys in their order, each
// written name("value").
static const char *const errorfontkeys[] = {"StartChar", "NbChar",       "CharSizeX",
                                            "CharSizeY", "ScreenSizeX",  "ScreenSizeY",
                                            "NbCharX",   "Proportional", "Compressed"};

static bool readfontconfig(const std::string &path, std::string *config)
{
    if (!readbytes(path, config))
        return fail(path, 0, "cannot be read");
    std::istringstream in(*config);
    std::string text;
    int number = 0;
    size_t key = 0;
    while (std::getline(in, text)) {
        number++;
        if (trim(text).empty() || text.compare(0, 2, "//") == 0)
            continue;
        size_t open = text.find("(\""), close = text.rfind("\")");
        if (open == std::string::npos || close != text.size() - 2 || close <= open + 1 ||
            text.find('"', open + 2) != close)
            return fail(path, number, "expected name(\"value\")");
        if (key >= 9 || text.compare(0, open, errorfontkeys[key]) != 0 ||
            std::strlen(errorfontkeys[key]) != open)
            return fail(path, number,
                        std::string("expected the key ") +
                            (key < 9 ? errorfontkeys[key] : "(none)"));
        key++;
    }
    if (key != 9)
        return fail(path, number, "the nine keys of a font's settings are not all there");
    return true;
}

static bool maketables(const std::string &path, const texts &t, std::vector<std::string> *tables)
{
    tables->assign(ZO_GAMEDATA_NBLOCALE, {});
    for (int lang = 0; lang < ZO_GAMEDATA_NBLOCALE; lang++)
        if (!maketable(path, t, lang, &(*tables)[size_t(lang)]))
            return false;
    return true;
}

static bool makeembedded(build &b, const zo_tglyphart &plain, const std::string &config,
                         const std::vector<std::string> &tables, const std::string &output)
{
    // 16 x 16 units of 1/256 of a 512-pixel picture: 32-pixel cells
    if (!save(b, fontsheet(plain, "GUI_Font_2D", 512, 32, 2, 4), "GUI_Font_2D.kvx"))
        return false;
    std::string picture;
    if (!readbytes((fs::path(b.work) / "GUI_Font_2D.kvx").string(), &picture))
        return fail("GUI_Font_2D.kvx", 0, "not written");

    std::ostringstream s;
    s << "// Generated by zo_makedisc from disc/art: the error font and the localisation "
         "tables.\n#include \"disc/makedisc/zo_gamedata.h\"\n\n";
    emitarray(s, "errorfontconfig", config);
    emitarray(s, "errorfontpicture", picture);
    std::string list;
    for (size_t lang = 0; lang < ZO_GAMEDATA_NBLOCALE; lang++) {
        const std::string &table = tables[lang];
        emitarray(s, std::string("locales_") + languages[lang].code, table);
        list += std::string("    {\"locales/locales_") + languages[lang].code + ".txt\", locales_" +
                languages[lang].code + ", " + std::to_string(table.size()) + "},\n";
    }
    s << "\nconst zo_tgamedata zo_gamedata_errorfontconfig = {\"config/Font/GUI_Font_2D.cfg\", "
         "errorfontconfig, "
      << config.size()
      << "};\nconst zo_tgamedata zo_gamedata_errorfontpicture = {\"GUI_Font_2D\", "
         "errorfontpicture, "
      << picture.size() << "};\nconst zo_tgamedata zo_gamedata_locales[ZO_GAMEDATA_NBLOCALE] = {\n"
      << list << "};\n";
    return writeifchanged(output, s.str());
}

static_assert(sizeof zo_locale_languages / sizeof zo_locale_languages[0] == ZO_GAMEDATA_NBLOCALE,
              "six tables");

int main(int argc, char **argv)
{
    build b;
    std::string embedded, stamp;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&](const char *key, std::string *out) {
            size_t n = std::strlen(key);
            if (a.compare(0, n, key) != 0)
                return false;
            *out = a.substr(n);
            return true;
        };
        if (!value("--fonts=", &b.fonts) && !value("--art=", &b.art) &&
            !value("--work=", &b.work) && !value("--embedded=", &embedded) &&
            !value("--pictures=", &b.pictures) && !value("--stamp=", &stamp) &&
            !value("--sprites=", &b.sprites) && !(a == "--preview" && (b.preview = true))) {
            fprintf(stderr, "%s: unknown option %s\n", program, a.c_str());
            return 1;
        }
    }
    if (b.fonts.empty() || b.art.empty() || b.work.empty() ||
        (embedded.empty() && b.pictures.empty())) {
        fprintf(stderr,
                "usage: %s --fonts=DIR --art=DIR --work=DIR [--embedded=FILE] "
                "[--pictures=DIR] [--sprites=DIR] [--stamp=FILE] [--preview]\n",
                program);
        return 1;
    }

    // the sources first: a malformed one stops the run before the engine starts
    texts t;
    zo_tglyphart plain, bold, leaf;
    std::string config;
    std::vector<std::string> tables;
    if (!readtexts(b.art + "/locales.txt", &t) || !readfonts(b, &plain, &bold, &leaf) ||
        !readfontconfig(b.art + "/GUI_Font_2D.cfg", &config) ||
        !maketables(b.art + "/locales.txt", t, &tables))
        return 2;
    std::vector<sourceline> notice;
    const std::string noticepath = b.art + "/notice.txt";
    if (!b.pictures.empty() &&
        (!readsource(noticepath, 2, &notice) || !noticefits(noticepath, notice, bold, plain)))
        return 2;

    // a fresh user folder, so nothing of an earlier run is taken for this one's
    zo_texternplugin *table = zo_arttool_start(program, b.work, "bitmaps", 16 * 1048576);
    if (!table)
        return 1;
    bool ok = true;
    if (!embedded.empty())
        ok = makeembedded(b, plain, config, tables, embedded);
    size_t embeddedfiles = b.written.size();
    if (ok && !b.pictures.empty())
        ok = makepictures(b, plain, bold, leaf, t, notice);
    zo_arttool_stop(table);

    ok = ok && zo_arttool_copyout(
                   program, b.work, b.pictures,
                   std::vector<std::string>(b.written.begin() + embeddedfiles, b.written.end()));
    // the stamp marks the run itself: rewritten even when nothing changed
    ok = ok && zo_arttool_stamp(program, stamp, b.pictures);
    return ok ? 0 : 5;
}
