// Draws the pictures of the in-game HUD's sprite sets at build time: every set file
// given names its texture and each sprite's rectangle; each sprite is painted by its
// name into its rectangle and the texture is written as bitmaps/<texture>.kvx with the
// engine's picture writer. An output is rewritten only when its bytes change.
//
// zo_makehud --work=DIR --disc=DIR [--stamp=FILE] SETFILE...
// A set file that does not parse, a sprite no painter knows or a rectangle outside its
// texture stops the run with the file and line and a non-zero status.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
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

static const char program[] = "zo_makehud";

static bool fail(const std::string &where, int line, const std::string &what)
{
    return zo_arttool_fail(program, where, line, what);
}

// ---------------------------------------------------------------------------
// Set files: lines Key("value"), comments after //.

struct sprite {
    std::string name;
    int x, y, w, h;
    int line;
};

struct spriteset {
    std::string path, texture;
    int side = 0;
    std::vector<sprite> sprites;
};

static bool readset(const std::string &path, spriteset *set)
{
    std::ifstream in(path);
    if (!in)
        return fail(path, 0, "not found");
    set->path = path;
    std::map<std::string, std::pair<std::string, int>> keys;
    std::string text;
    for (int line = 1; std::getline(in, text); line++) {
        size_t comment = text.find("//");
        if (comment != std::string::npos)
            text.erase(comment);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\t'))
            text.pop_back();
        if (text.empty())
            continue;
        size_t open = text.find("(\"");
        if (open == std::string::npos || open == 0 || text.size() < open + 4 ||
            text.compare(text.size() - 2, 2, "\")") != 0)
            return fail(path, line, "expected Key(\"value\")");
        keys[text.substr(0, open)] = {text.substr(open + 2, text.size() - open - 4), line};
    }
    auto number = [&](const std::string &key, int *out) {
        auto it = keys.find(key);
        if (it == keys.end())
            return fail(path, 0, "no " + key);
        char *end = nullptr;
        long v = std::strtol(it->second.first.c_str(), &end, 10);
        if (*end || v < 0 || v > 4096)
            return fail(path, it->second.second, key + " is not a count");
        *out = int(v);
        return true;
    };
    int count = 0;
    if (!number("SpriteCount", &count) || !number("TextureSize", &set->side))
        return false;
    auto texture = keys.find("TextureName");
    if (texture == keys.end() || texture->second.first.empty())
        return fail(path, 0, "no TextureName");
    set->texture = texture->second.first;
    for (int n = 0; n < count; n++) {
        auto name = keys.find("SpriteName" + std::to_string(n));
        auto rect = keys.find("Sprite" + std::to_string(n));
        if (name == keys.end() || rect == keys.end())
            return fail(path, 0, "sprite " + std::to_string(n) + " missing");
        sprite s{name->second.first, 0, 0, 0, 0, rect->second.second};
        if (sscanf(rect->second.first.c_str(), "%d,%d,%d,%d", &s.x, &s.y, &s.w, &s.h) != 4 ||
            s.x < 0 || s.y < 0 || s.w <= 0 || s.h <= 0 || s.x + s.w > set->side ||
            s.y + s.h > set->side)
            return fail(path, s.line, "rectangle of " + s.name + " outside the texture");
        set->sprites.push_back(s);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Painters, chosen by the sprite's name.

static const uint32_t clear = zo_canvas_rgb(0, 0, 0, 0);
static const uint32_t leaf = zo_canvas_rgb(106, 154, 34);
static const uint32_t darkleaf = zo_canvas_rgb(60, 100, 20);
static const uint32_t cream = zo_canvas_rgb(250, 244, 220);
static const uint32_t white = zo_canvas_rgb(255, 255, 255);

static void frame(zo_tcanvas &c, const sprite &s, uint32_t border, uint32_t fill, int edge)
{
    zo_canvas_box(c, s.x, s.y, s.w, s.h, border);
    zo_canvas_box(c, s.x + edge, s.y + edge, s.w - 2 * edge, s.h - 2 * edge, fill);
}

static void ring(zo_tcanvas &c, const sprite &s, uint32_t outer, uint32_t inner, int width)
{
    const int r = std::min(s.w, s.h) / 2 - 1;
    zo_canvas_disc(c, s.x + s.w / 2, s.y + s.h / 2, r, outer);
    zo_canvas_disc(c, s.x + s.w / 2, s.y + s.h / 2, r - width, inner);
}

// The dial's piece: a thin wedge from the centre up to the rim at twelve o'clock.
static void wedge(zo_tcanvas &c, const sprite &s)
{
    const double cx = s.x + s.w / 2.0, cy = s.y + s.h / 2.0, r = s.w / 2.0 - 4;
    const double half = 3.14159265358979 / 45.0; // half of a 45th of a turn
    for (int y = s.y; y < s.y + s.h; y++)
        for (int x = s.x; x < s.x + s.w; x++) {
            const double dx = x + 0.5 - cx, dy = cy - (y + 0.5);
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d <= r && dy > 0 && std::fabs(std::atan2(dx, dy)) <= half)
                zo_canvas_set(c, x, y, zo_canvas_rgb(230, 120, 20));
        }
}

static void arrow(zo_tcanvas &c, const sprite &s, bool right, uint32_t colour)
{
    for (int i = 0; i < s.w - 6; i++) {
        const int x = right ? s.x + s.w - 4 - i : s.x + 3 + i;
        const int half = (s.h - 6) * i / (2 * (s.w - 6));
        zo_canvas_line(c, x, s.y + s.h / 2 - half, x, s.y + s.h / 2 + half, colour);
    }
}

static void face(zo_tcanvas &c, const sprite &s, uint32_t skin, bool smile)
{
    const int cx = s.x + s.w / 2, cy = s.y + s.h / 2, r = std::min(s.w, s.h) / 2 - 2;
    zo_canvas_disc(c, cx, cy, r, skin);
    zo_canvas_disc(c, cx - r / 3, cy - r / 4, 2, darkleaf);
    zo_canvas_disc(c, cx + r / 3, cy - r / 4, 2, darkleaf);
    const int mouth = smile ? r / 3 : r / 2;
    zo_canvas_line(c, cx - r / 3, cy + mouth, cx, cy + r / 2 - (smile ? 0 : r / 3), darkleaf);
    zo_canvas_line(c, cx, cy + r / 2 - (smile ? 0 : r / 3), cx + r / 3, cy + mouth, darkleaf);
}

static bool ends(const std::string &s, const char *suffix)
{
    const size_t n = strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

static bool starts(const std::string &s, const char *prefix)
{
    return s.compare(0, strlen(prefix), prefix) == 0;
}

// A colour per player (1 warm, 2 cool) and avatar pair.
static uint32_t playercolour(const std::string &name, int shade)
{
    const bool two = starts(name, "Player2");
    const int base = int(std::hash<std::string>()(name.substr(8, 4)) % 40);
    return two ? zo_canvas_rgb(40 + base, 110 + shade, 200)
               : zo_canvas_rgb(220, 120 + shade, 40 + base);
}

static bool paint(zo_tcanvas &c, const sprite &s)
{
    const std::string &n = s.name;
    if (n == "BigCountDownOutline")
        ring(c, s, darkleaf, clear, 3);
    else if (n == "BigCountDownBG")
        ring(c, s, cream, leaf, 2);
    else if (n == "BigCountDownBGWinter")
        ring(c, s, white, zo_canvas_rgb(150, 190, 230), 2);
    else if (n == "BigCountDownPiece")
        wedge(c, s);
    else if (ends(n, "_Score_Sprite"))
        frame(c, s, darkleaf, playercolour(n, 40), 2);
    else if (ends(n, "_Score_Face"))
        face(c, s, playercolour(n, 80), true);
    else if (ends(n, "_Score_Border"))
        frame(c, s, darkleaf, playercolour(n, 0), 4);
    else if (n == "InGameScreenBackground" || n == "Debriefing_bg")
        frame(c, s, leaf, cream, 4);
    else if (n == "OBJECTIVE") {
        ring(c, s, zo_canvas_rgb(200, 30, 30), white, 4);
        zo_canvas_disc(c, s.x + s.w / 2, s.y + s.h / 2, s.w / 6, zo_canvas_rgb(200, 30, 30));
    } else if (n == "MedalBronze")
        ring(c, s, darkleaf, zo_canvas_rgb(205, 127, 50), 2);
    else if (n == "MedalSilver")
        ring(c, s, darkleaf, zo_canvas_rgb(192, 192, 192), 2);
    else if (n == "MedalGold")
        ring(c, s, darkleaf, zo_canvas_rgb(255, 200, 40), 2);
    else if (n == "MedalComplete")
        ring(c, s, zo_canvas_rgb(255, 200, 40), zo_canvas_rgb(250, 240, 180), 3);
    else if (n == "ScoreBackground" || n == "DrawBackground")
        frame(c, s, darkleaf, leaf, 1);
    else if (starts(n, "InstructionPrevious") || starts(n, "InstructionNext"))
        arrow(c, s, starts(n, "InstructionNext"),
              ends(n, "_gray")   ? zo_canvas_rgb(150, 150, 150)
              : ends(n, "_over") ? zo_canvas_rgb(250, 200, 40)
                                 : leaf);
    else
        return false;
    return true;
}

// ---------------------------------------------------------------------------

int main(int argc, char **argv)
{
    std::string work, disc, stamp;
    std::vector<std::string> sets;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a.compare(0, 7, "--work=") == 0)
            work = a.substr(7);
        else if (a.compare(0, 7, "--disc=") == 0)
            disc = a.substr(7);
        else if (a.compare(0, 8, "--stamp=") == 0)
            stamp = a.substr(8);
        else if (a.compare(0, 2, "--") == 0) {
            fprintf(stderr, "%s: unknown option %s\n", program, a.c_str());
            return 1;
        } else
            sets.push_back(a);
    }
    if (work.empty() || disc.empty() || sets.empty()) {
        fprintf(stderr, "usage: %s --work=DIR --disc=DIR [--stamp=FILE] SETFILE...\n", program);
        return 1;
    }
    // every source read and every sprite known before the engine starts
    std::vector<spriteset> parsed(sets.size());
    for (size_t i = 0; i < sets.size(); i++) {
        if (!readset(sets[i], &parsed[i]))
            return 2;
        zo_tcanvas probe = zo_canvas_new(parsed[i].side, parsed[i].side, clear);
        for (const sprite &s : parsed[i].sprites)
            if (!paint(probe, s))
                return fail(sets[i], s.line, "no painter for " + s.name), 2;
    }

    zo_texternplugin *table = zo_arttool_start(program, work, "bitmaps", 16 * 1048576);
    if (!table)
        return 1;
    bool ok = true;
    std::vector<std::string> written;
    for (const spriteset &set : parsed) {
        zo_tcanvas c = zo_canvas_new(set.side, set.side, clear);
        for (const sprite &s : set.sprites)
            paint(c, s);
        const std::string name = "bitmaps/" + set.texture + ".kvx";
        if (!zo_arttool_savepicture(program, zo_canvas_picture(c, set.texture.c_str(), 32), name,
                                    false)) {
            ok = false;
            break;
        }
        written.push_back(name);
    }
    zo_arttool_stop(table);

    ok = ok && zo_arttool_copyout(program, work, disc, written);
    ok = ok && zo_arttool_stamp(program, stamp, disc);
    return ok ? 0 : 5;
}
