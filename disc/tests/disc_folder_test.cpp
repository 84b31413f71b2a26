// The built disc folder: every start-up picture loads with the engine's picture loader
// at its size and with or without alpha as it is drawn, every configuration file reads
// with the field loader and holds its settings, and the hosting game's lists name only
// files that are there.
#include "disc/tests/disc_fixture.h"

#include <filesystem>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/files/zo_file.h"

namespace
{

struct Picture {
    std::string name;
    int32_t sizex, sizey;
    bool alpha; // drawn with a clear ground (modes 6 and 8 keep its pixels out)
};

std::vector<Picture> pictures()
{
    std::vector<Picture> list;
    for (const disctest::Language &l : disctest::languages) {
        list.push_back({std::string("bitmaps/strapA_640x480_") + l.code + ".kvx", 640, 480, false});
        list.push_back({std::string("bitmaps/load_screen_") + l.code + ".kvx", 640, 480, false});
    }
    list.push_back({"bitmaps/vantrell_logo.kvx", 640, 480, false});
    list.push_back({"bitmaps/quorvel_logo.kvx", 640, 480, false});
    // the loading animation: "w0" and the frame number, so w00 to w09 and w010 to w027;
    // drawn at (screen width - 200, screen height - 240), so at most 200 x 240
    for (int i = 0; i < 28; i++)
        list.push_back({"bitmaps/w0" + std::to_string(i) + ".kvx", 128, 128, true});
    for (int i = 0; i < 8; i++)
        list.push_back({"bitmaps/SpinningCD" + std::to_string(i) + ".kvx", 64, 64, true});
    list.push_back({"bitmaps/debug_font.kvx", 256, 256, true});
    for (const char *font : {"FontTitle", "FontLeafBig", "FontGeneral", "FontLeaf", "FontName"})
        list.push_back({std::string("bitmaps/") + font + ".kvx", 512, 512, true});
    return list;
}

// Whether every pixel of the picture is opaque.
bool opaque(zo_tbitmap *p)
{
    for (int32_t y = 0; y < p->sizey; y++)
        for (int32_t x = 0; x < p->sizex; x++) {
            int32_t a = 0, r, g, b;
            zo_bitmap_getpixel(p, x, y, &a, &r, &g, &b);
            if (a != 255)
                return false;
        }
    return true;
}

} // namespace

TEST_F(DiscTest, EveryStartupPictureLoadsAtItsSize)
{
    for (const Picture &p : pictures()) {
        SCOPED_TRACE(p.name);
        zo_tbitmap *picture = zo_bitmap_load(p.name.c_str());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(zo_bitmap_getsizex(picture), p.sizex);
        EXPECT_EQ(zo_bitmap_getsizey(picture), p.sizey);
        ASSERT_EQ(zo_bitmap_decrunch(picture), 0);
        if (p.alpha) {
            int32_t a = -1, r, g, b;
            zo_bitmap_getpixel(picture, 0, 0, &a, &r, &g, &b);
            EXPECT_EQ(a, 0) << "the corner is clear";
            EXPECT_FALSE(opaque(picture));
        } else {
            EXPECT_TRUE(opaque(picture)) << "drawn whole, so the fade factor alone sets it";
        }
        zo_bitmap_free(picture);
    }
}

TEST_F(DiscTest, StartConfigurationsHoldTheirSettings)
{
    struct Setting {
        const char *file, *key;
        int32_t element, value;
    };
    const Setting settings[] = {
        {"config/ZeraveZed.cfg", "Minigame", 0, -2},
        {"config/ZeraveZed.cfg", "GameplayMode", 0, 1},
        {"config/WiiGame.cfg", "DebugTextColor", 3, 255},
        {"config/WiiGame.cfg", "DebugBackgroundColor", 3, 128},
        {"config/MiniGame/dizoze/Fonts.cfg", "FONT_COUNT", -1, 5},
        {"config/MiniGame/dizoze/SpriteSets.cfg", "SPRITESET_COUNT", -1, 0},
        {"config/MiniGame/dizoze/Bitmaps.cfg", "BITMAP_COUNT", -1, 0},
        {"config/MiniGame/dizoze/Sounds.cfg", "NumSounds", -1, 6},
        {"config/MiniGame/dizoze/Particles.cfg", "PARTICLES_COUNT", -1, 0},
    };
    for (const Setting &s : settings) {
        SCOPED_TRACE(std::string(s.file) + " " + s.key);
        zo_tfield *f = field(s.file);
        ASSERT_NE(f, nullptr);
        EXPECT_GE(zo_field_getkeyindex(f, s.key), 0);
        EXPECT_EQ(zo_field_getnamedkeyint(f, s.key, s.element), s.value);
        zo_field_free(f);
    }
    // the debug overlay: a readable text colour over a band that lets the frame through
    zo_tfield *f = field("config/WiiGame.cfg");
    ASSERT_NE(f, nullptr);
    for (const char *key : {"DebugTextColor", "DebugBackgroundColor"})
        for (int32_t e = 0; e < 4; e++) {
            int32_t v = zo_field_getnamedkeyint(f, key, e);
            EXPECT_TRUE(v >= 0 && v <= 255) << key << " " << e;
        }
    int32_t text = 0, band = 0;
    for (int32_t e = 0; e < 3; e++) {
        text += zo_field_getnamedkeyint(f, "DebugTextColor", e);
        band += zo_field_getnamedkeyint(f, "DebugBackgroundColor", e);
    }
    EXPECT_GT(text - band, 3 * 128) << "text and band contrast";
    zo_field_free(f);
}

// The hosting game's settings name the folder of its lists; the font list names the
// three shared fonts, each with a configuration and a picture that are there.
TEST_F(DiscTest, HostingGameListsNameOnlyFilesThatExist)
{
    zo_tfield *game = field("config/MiniGame/dizoze/dizoze.cfg");
    ASSERT_NE(game, nullptr);
    const char *directory = zo_field_getnamedkeyvalue(game, "Directory");
    ASSERT_NE(directory, nullptr);
    std::string folder = directory;
    zo_field_free(game);
    for (const char *list : {"SpriteSets", "Fonts", "Bitmaps", "Sounds", "Particles"})
        EXPECT_GT(zo_file_getsize((folder + "/" + list + ".cfg").c_str()), 0) << list;

    zo_tfield *fonts = field((folder + "/Fonts.cfg").c_str());
    ASSERT_NE(fonts, nullptr);
    std::vector<std::string> names;
    for (int32_t n = 1; n <= zo_field_getnamedkeyint(fonts, "FONT_COUNT", -1); n++) {
        const char *name = zo_field_getnamedkeyvalue(fonts, std::to_string(n).c_str());
        ASSERT_NE(name, nullptr) << n;
        names.push_back(name);
        std::string bitmap = std::string(zo_field_getnamedkeyvalue(fonts, "BITMAP_PATH")) + name +
                             zo_field_getnamedkeyvalue(fonts, "BITMAP_EXT");
        std::string config = std::string(zo_field_getnamedkeyvalue(fonts, "FONT_PATH")) + name +
                             zo_field_getnamedkeyvalue(fonts, "FONT_EXT");
        EXPECT_GT(zo_file_getsize(bitmap.c_str()), 0) << bitmap;
        zo_tfield *settings = field(config.c_str());
        ASSERT_NE(settings, nullptr) << config;
        EXPECT_EQ(zo_field_getnamedkeyint(settings, "NbChar", -1), 224) << config;
        EXPECT_GT(zo_field_getnamedkeyfloat(settings, "ScreenSizeX", -1), 0.0f) << config;
        EXPECT_GE(zo_field_getkeyindex(settings, "Compressed"), 0) << config;
        zo_field_free(settings);
    }
    zo_field_free(fonts);
    // the leaf font and the garden's panel font come after the three shared fonts, whose
    // indices stay
    EXPECT_EQ(names, (std::vector<std::string>{"FontTitle", "FontLeafBig", "FontGeneral",
                                               "FontLeaf", "FontName"}));
}

// The loading screen's font, made as the loading screen makes it: cell sizes are the
// picture's size times the configured factors over 256.
TEST_F(DiscTest, LoadingScreenFontBuildsFromItsFiles)
{
    zo_tfield *config = field("config/Font/debug_font.cfg");
    ASSERT_NE(config, nullptr);
    zo_tbitmap *picture = zo_bitmap_load("bitmaps/debug_font.kvx");
    ASSERT_NE(picture, nullptr);
    auto key = [&](const char *name) { return zo_field_getnamedkeyint(config, name, -1); };
    int32_t cellx = zo_bitmap_getsizex(picture) * key("CharSizeX") / 256;
    int32_t celly = zo_bitmap_getsizey(picture) * key("CharSizeY") / 256;
    EXPECT_EQ(cellx, 16);
    EXPECT_EQ(celly, 16);
    zo_tfont *font =
        zo_font_new("debug_font", picture, nullptr, "", key("StartChar"), key("NbChar"), cellx,
                    celly, (float)cellx, (float)celly, key("NbCharX"), key("Proportional") ? 1 : 0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->nbchar, 224);
    EXPECT_LT(zo_font_getproportionnalsizex(font, 'i'), zo_font_getproportionnalsizex(font, 'M'));
    EXPECT_GT(zo_font_strgettextsize(font, "Loading level"), 0);
    zo_font_free(font);
    zo_field_free(config);
}

// The texture cache: every picture of bitmaps/ has textures/<name>.txc, with the
// picture's alpha flag, its width as the first side, and as its first block the texture
// the renderer would make from the picture itself (a stale or missing cache draws the
// level's 8 by 8 placeholder instead).
TEST_F(DiscTest, EveryPictureHasItsTextureInTheCache)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (const fs::directory_entry &e :
         fs::directory_iterator(fs::path(ZO_TEST_GAMEDISC) / "bitmaps"))
        if (e.path().extension() == ".kvx")
            names.push_back(e.path().stem().string());
    ASSERT_GT(names.size(), 60u);
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        zo_tbitmap *picture = zo_bitmap_load(("bitmaps/" + name + ".kvx").c_str());
        ASSERT_NE(picture, nullptr);
        const std::string path = "textures/" + name + ".txc";
        int32_t alpha = -1, side = -1;
        ASSERT_NE(zo_material3d_getinfotxc(path.c_str(), &alpha, &side), 0);
        EXPECT_EQ(alpha, zo_bitmap_isalphapresent(picture));
        EXPECT_EQ(side, zo_bitmap_getsizex(picture));
        zo_tbitmap *stored = zo_material3d_loadtxc(path.c_str(), 0, side);
        zo_tbitmap *made = zo_material3d_generatetexture(nullptr, picture, 0, side);
        ASSERT_NE(stored, nullptr);
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(zo_bitmap_getsizex(stored), zo_bitmap_getsizex(made));
        ASSERT_EQ(zo_bitmap_getsizey(stored), zo_bitmap_getsizey(made));
        int differing = 0;
        for (int32_t y = 0; y < zo_bitmap_getsizey(made); y++)
            for (int32_t x = 0; x < zo_bitmap_getsizex(made); x++) {
                int32_t a1, r1, g1, b1, a2, r2, g2, b2;
                zo_bitmap_getpixel(stored, x, y, &a1, &r1, &g1, &b1);
                zo_bitmap_getpixel(made, x, y, &a2, &r2, &g2, &b2);
                differing += (a1 != a2 || r1 != r2 || g1 != g2 || b1 != b2) ? 1 : 0;
            }
        EXPECT_EQ(differing, 0);
        zo_bitmap_free(stored);
        zo_bitmap_free(made);
        zo_bitmap_free(picture);
    }
}
