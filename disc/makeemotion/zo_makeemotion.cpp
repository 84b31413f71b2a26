// Draws the emotion pictures of the sixteen garden avatars at build time: for each a
// winning face (a wide smile under raised eyebrows, with sparkles) and a losing face (a
// frown and a tear), in the avatar's skin, hair and clothes; the winter variants wear a
// woolly hat. Each picture is its own sprite set, config/GUI/CharacterEmotion_<avatar>_win
// or _lose.cfg, holding one sprite named as the two-player result screen asks for it
// (the pair's "P<n>_S<m>" base + "_WIN" or "_LOSE"). Outputs are rewritten only when
// their bytes change.
//
// zo_makeemotion --work=DIR --disc=DIR [--stamp=FILE] [--preview]
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "disc/artkit/zo_arttool.h"
#include "disc/artkit/zo_canvas.h"

namespace fs = std::filesystem;

static const char program[] = "zo_makeemotion";

// Side of each picture and of its one sprite, pixels.
static const int kSide = 64;

struct avatar {
    const char *name;   // after "CharacterEmotion_"
    const char *sprite; // the result screen's base name of the avatar's pair
    uint32_t skin, hair, cloth;
    bool longhair, beard;
    int hat; // 0 none, 1 red, 2 blue
};

// The sixteen garden avatars in value order: the eight summer ones, then their winter
// variants (Winter1 and Winter2 of each).
static std::vector<avatar> avatars()
{
    const uint32_t light = zo_canvas_rgb(240, 200, 160), tan = zo_canvas_rgb(205, 150, 105);
    const avatar summer[8] = {
        {"Dizoze_Boy", "P3_S1", light, zo_canvas_rgb(120, 70, 30), zo_canvas_rgb(70, 120, 200),
         false, false, 0},
        {"Dizoze_Boy_alt", "P3_S2", tan, zo_canvas_rgb(30, 25, 20), zo_canvas_rgb(230, 150, 40),
         false, false, 0},
        {"Dizoze_Girl", "P4_S1", light, zo_canvas_rgb(230, 190, 70), zo_canvas_rgb(220, 80, 130),
         true, false, 0},
        {"Dizoze_Girl_alt", "P4_S2", tan, zo_canvas_rgb(150, 60, 30), zo_canvas_rgb(130, 80, 200),
         true, false, 0},
        {"Dizoze_Jardinier", "P1_S1", light, zo_canvas_rgb(160, 160, 160),
         zo_canvas_rgb(60, 140, 60), false, true, 0},
        {"Dizoze_Jardinier_alt", "P1_S2", tan, zo_canvas_rgb(60, 40, 30),
         zo_canvas_rgb(150, 110, 60), false, true, 0},
        {"Dizoze_jardiniere", "P2_S1", light, zo_canvas_rgb(200, 200, 210),
         zo_canvas_rgb(90, 160, 90), true, false, 0},
        {"Dizoze_jardiniere_alt", "P2_S2", tan, zo_canvas_rgb(90, 50, 30),
         zo_canvas_rgb(200, 110, 60), true, false, 0},
    };
    static const char *const winter[8] = {
        "Dizoze_Boy_Winter1",        "Dizoze_Boy_Winter2",        "Dizoze_Girl_Winter1",
        "Dizoze_Girl_Winter2",       "Dizoze_Jardinier_Winter1",  "Dizoze_Jardinier_Winter2",
        "Dizoze_jardiniere_Winter1", "Dizoze_jardiniere_Winter2",
    };
    std::vector<avatar> all(summer, summer + 8);
    // each pair's first avatar dressed for winter twice: a red and a blue outfit
    for (int i = 0; i < 8; i++) {
        avatar a = summer[i - i % 2];
        a.name = winter[i];
        a.hat = 1 + i % 2;
        a.cloth = a.hat == 1 ? zo_canvas_rgb(180, 40, 40) : zo_canvas_rgb(40, 70, 170);
        all.push_back(a);
    }
    return all;
}

static float dist(float x, float y, float cx, float cy)
{
    return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
}

static void face(zo_tcanvas &c, const avatar &a, bool win)
{
    const float cx = 32.0f, cy = 30.0f, r = 17.0f;
    const uint32_t dark = zo_canvas_rgb(40, 25, 20);
    for (int y = 0; y < kSide; y++)
        for (int x = 0; x < kSide; x++) {
            const float px = x + 0.5f, py = y + 0.5f;
            // a round backdrop: warm for a win, grey-blue for a loss
            if (dist(px, py, 32.0f, 32.0f) <= 31.0f)
                zo_canvas_set(c, x, y,
                              win ? zo_canvas_rgb(255, 230, 120, 200)
                                  : zo_canvas_rgb(150, 165, 190, 200));
            // shoulders in the clothes' colour
            if (py >= 48.0f && std::fabs(px - 32.0f) <= 22.0f + (py - 48.0f) * 0.6f &&
                dist(px, py, 32.0f, 32.0f) <= 31.0f)
                zo_canvas_set(c, x, y, a.cloth);
            // long hair falls behind the face
            if (a.longhair && py >= cy - 4.0f && py <= cy + 18.0f && std::fabs(px - cx) <= r + 3.0f)
                zo_canvas_set(c, x, y, a.hair);
            const float d = dist(px, py, cx, cy);
            if (d <= r)
                zo_canvas_set(c, x, y, a.skin);
            // hair on top of the head (a hat in winter)
            if (d <= r + 1.0f && py <= cy - 8.0f)
                zo_canvas_set(c, x, y, a.hat ? a.cloth : a.hair);
            if (a.hat && d <= r + 1.0f && py > cy - 10.0f && py <= cy - 7.0f)
                zo_canvas_set(c, x, y, zo_canvas_rgb(245, 245, 245));
            if (a.beard && d <= r && py >= cy + 6.0f &&
                !(std::fabs(px - cx) <= 5.0f && py <= cy + 10.0f))
                zo_canvas_set(c, x, y, a.hair);
        }
    if (a.hat)
        zo_canvas_disc(c, int(cx), int(cy - r - 2.0f), 3,
                       zo_canvas_rgb(245, 245, 245)); // the bobble
    // eyes, and eyebrows raised in joy or slanted in sorrow
    for (int side = -1; side <= 1; side += 2) {
        const int ex = int(cx) + side * 6, ey = int(cy) - 2;
        zo_canvas_disc(c, ex, ey, 2, dark);
        if (win)
            zo_canvas_line(c, ex - 3, ey - 5, ex + 3, ey - 6, dark);
        else
            zo_canvas_line(c, ex - 3 * side, ey - 6, ex + 3 * side, ey - 4, dark);
    }
    // the mouth: a smile opening downwards, or a frown bending upwards
    for (int i = -6; i <= 6; i++) {
        const float t = float(i) / 6.0f;
        const int mx = int(cx) + i;
        const int my =
            int(cy) + 8 + int(std::lround(win ? 3.0f * (1.0f - t * t) : -2.0f * (1.0f - t * t)));
        zo_canvas_set(c, mx, my, dark);
        zo_canvas_set(c, mx, my + 1, dark);
    }
    if (win) {
        // sparkles in the corners
        static const int sparkles[3][2] = {{9, 12}, {55, 14}, {52, 50}};
        for (const auto &p : sparkles) {
            zo_canvas_line(c, p[0] - 4, p[1], p[0] + 4, p[1], zo_canvas_rgb(255, 255, 255));
            zo_canvas_line(c, p[0], p[1] - 4, p[0], p[1] + 4, zo_canvas_rgb(255, 255, 255));
        }
    } else {
        // a tear under the left eye
        zo_canvas_disc(c, int(cx) - 7, int(cy) + 4, 2, zo_canvas_rgb(90, 160, 240));
    }
}

int main(int argc, char **argv)
{
    zo_tartoptions options;
    if (!zo_arttool_options(program, argc, argv, &options))
        return 1;
    zo_texternplugin *table = zo_arttool_start(program, options.work, "bitmaps", 16 * 1048576);
    if (!table)
        return 1;
    const std::vector<avatar> all = avatars();
    std::vector<std::string> pictures;
    bool ok = true;
    for (const avatar &a : all)
        for (bool win : {true, false}) {
            const std::string texture =
                std::string("CharacterEmotion_") + a.name + (win ? "_win" : "_lose");
            zo_tcanvas sheet = zo_canvas_new(kSide, kSide, 0);
            face(sheet, a, win);
            const std::string picture = "bitmaps/" + texture + ".kvx";
            ok =
                ok && zo_arttool_savepicture(program, zo_canvas_picture(sheet, texture.c_str(), 32),
                                             picture, options.preview);
            pictures.push_back(picture);
        }
    zo_arttool_stop(table);
    ok = ok && zo_arttool_copyout(program, options.work, options.disc, pictures);
    for (const avatar &a : all)
        for (bool win : {true, false}) {
            if (!ok)
                break;
            const std::string texture =
                std::string("CharacterEmotion_") + a.name + (win ? "_win" : "_lose");
            const std::vector<zo_tartsprite> sprites = {
                {std::string(a.sprite) + (win ? "_WIN" : "_LOSE"), 0, 0, kSide, kSide}};
            ok = zo_arttool_writeifchanged(
                program, (fs::path(options.disc) / "config/GUI" / (texture + ".cfg")).string(),
                zo_arttool_spriteset(program, texture.c_str(), kSide, sprites));
        }
    ok = ok && zo_arttool_stamp(program, options.stamp, options.disc);
    return ok ? 0 : 5;
}
