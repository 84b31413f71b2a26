// Butterfly catching's content on the built disc: the level files carry every key with
// a rising requirement and a flock that fits the pool, the butterfly models flap through
// "idle_butterfly" long enough for the out-of-step wing beats, the sprite set holds
// every sprite the game draws, and the net and the seed tray draw their own colours in
// tones lit from above.
#include <fstream>
#include <sstream>

#include "engine/data/zo_field.h"
#include "framework/wg_utils.h"
#include "game/core/tests/scene_probe.h"
#include "game/minigames/butterfly/tests/butterfly_fixture.h"

namespace
{

std::string readBuilt(const std::string &name)
{
    std::ifstream in(std::string(ZO_TEST_GAMEDISC) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ButterflyContent : public ButterflyGameTest
{
protected:
    bool copy(const std::string &name) const
    {
        const std::string text = readBuilt(name);
        if (text.empty())
            return false;
        addDiscFile(name, text);
        return true;
    }
};

} // namespace

TEST_F(ButterflyContent, LevelFilesCarryEveryKeyWithARisingRequirement)
{
    const char *const keys[] = {"SPRITESET_LIST_PATH",
                                "SOUNDS_LIST_PATH",
                                "RETURNING_DELAY_DURATION",
                                "SCORE_REQUIRED",
                                "PICKING_ZONE_SIZE",
                                "MAX_BUTTERFLY_NUMBER",
                                "FLYING_ZONE_LAYER_DISTANCE_WII",
                                "ZONE_POS",
                                "CAMERA_POS",
                                "NET_INIT_POS_OFFSET",
                                "SKY_POS_OFFSET",
                                "BUTTERFLY_RESPAWN_TIME",
                                "GAME_DURATION",
                                "ORANGE_BUTTERFLY_PRESENCE_COUNT",
                                "ORANGE_BUTTERFLY_PRESENCE_TIME",
                                "BLUE_BUTTERFLY_SCORE_VALUE",
                                "PINK_BUTTERFLY_PRESENCE_POURCENTAGE",
                                "ORANGE_BUTTERFLY_SPEED_MAX_VALUE",
                                "NUNCHUCK_ACC_TO_LAUNCH_NET",
                                "LOCK_TIME"};
    int previous = 0;
    for (const char *level : {"level0", "level1", "level2", "levelMP"}) {
        const std::string path = std::string("config/MiniGame/Butterfly/") + level + ".cfg";
        ASSERT_TRUE(copy(path)) << path;
        zo_tfield *f = WGUtils::CreateFieldFromFile(path.c_str());
        ASSERT_NE(f, nullptr);
        for (const char *k : keys)
            EXPECT_NE(WGUtils::GetStringFromField(f, k), nullptr) << level << " " << k;
        const int required = WGUtils::GetIntFromField(f, "SCORE_REQUIRED", -1);
        if (std::string(level) != "levelMP") {
            EXPECT_GT(required, previous) << level;
            previous = required;
        }
        const int max = WGUtils::GetIntFromField(f, "MAX_BUTTERFLY_NUMBER", -1);
        EXPECT_GT(max, 0);
        EXPECT_LE(max, 75);
        int presence = 0;
        for (const char *c : {"BLUE", "RED", "GREEN", "DARKBLUE", "PINK"})
            presence += WGUtils::GetIntFromField(
                f, (std::string(c) + "_BUTTERFLY_PRESENCE_POURCENTAGE").c_str(), -1);
        EXPECT_EQ(presence, 100) << level;
        const int windows = WGUtils::GetIntFromField(f, "ORANGE_BUTTERFLY_PRESENCE_COUNT", -1);
        for (int n = 1; n <= windows; n++) {
            const std::string k = "ORANGE_BUTTERFLY_PRESENCE_POURCENT" + std::to_string(n);
            const float start = WGUtils::GetFloatFromField(f, k.c_str(), -1);
            EXPECT_GT(start, 0.0f) << level << " " << k;
            EXPECT_LT(start, 100.0f) << level << " " << k;
        }
        zo_field_free(f);
    }
}

TEST_F(ButterflyContent, EveryButterflyModelFlapsThroughIdleButterfly)
{
    for (const char *m : {"model_butterfly_blue", "model_butterfly_red", "model_butterfly_green",
                          "model_butterfly_darkblue", "model_butterfly_pink", "Butterfly_brown"}) {
        const std::string cfg = std::string("config/Characters/") + m + ".cfg";
        const std::string mdl = std::string("models/") + m + "_wii.mdl";
        ASSERT_TRUE(copy(cfg)) << cfg;
        ASSERT_TRUE(copy(mdl)) << mdl;
        Butterfly *b = Butterfly::Create(cfg.c_str(), Butterfly::eBlue);
        ASSERT_NE(b, nullptr);
        entities.push_back(b);
        b->InitActor();
        ASSERT_NE(b->GetModel(), nullptr) << m;
        ASSERT_TRUE(b->AnimExists("idle_butterfly")) << m;
        b->PlayAnim("idle_butterfly", true, false);
        b->StopAnim();
        // frames 2 to 12 are set by the game: the animation reaches frame 12
        b->SetAnimFrame("idle_butterfly", 12.0f);
        EXPECT_GT(b->GetAnimProgress(), 60.0f) << m;
        EXPECT_LT(b->GetAnimProgress(), 100.0f) << m;
    }
}

TEST_F(ButterflyContent, TheSpriteSetHoldsEverySpriteTheGameDraws)
{
    const std::string set = readBuilt("config/SpriteSets/ButterflyCatching.cfg");
    ASSERT_FALSE(set.empty());
    for (const char *s :
         {"Player1_Target", "Player2_Target", "Etoile1", "Etoile2", "Etoile3", "lCloud"})
        EXPECT_NE(set.find(std::string("\"") + s + "\""), std::string::npos) << s;
    for (const char *f : {"config/Characters/Net.cfg", "config/Objects/scene_butterflycatching.cfg",
                          "models/butterfly_net.scn", "models/scene_butterflycatching.scn",
                          "config/Interface/Instructions/ButterflyCatching.cfg",
                          "sounds_wii/S_MG_BU_SWING.snd", "sounds_wii/S_MG_BU_CATCH.snd",
                          "sounds_wii/S_MG_BU_SPCATCH.snd", "bitmaps/ButterflyCatching.kvx"})
        EXPECT_FALSE(readBuilt(f).empty()) << f;
}

// The garden tools' built models draw every face in a tone of one of their own colours,
// in a mode that takes no picture, lit from above as the game shows them (the net held up
// with its handle rising, seen from +z): each colour in several tones, its faces turned
// up or toward the camera lighter than those turned down or away. The seed tray lies
// flat, its rim up (y grows downward), and the net's hoop sits at the end of its handle,
// both across the handle's line.
TEST_F(ButterflyContent, TheNetAndTheSeedTrayDrawTheirColoursTheRightWayUp)
{
    using zotest::Colour;
    const Colour grip = {120, 40, 35}, wood = {150, 105, 60}, hoop = {170, 170, 180},
                 mesh = {235, 235, 220}, meshShade = {210, 205, 170};
    const Colour soil = {96, 64, 32}, trayWood = {160, 120, 80};
    // held up: the handle's +z rises (to -y), then turned half round toward the camera
    void (*heldUp)(float n[3]) = [](float n[3]) {
        const float x = n[0], y = n[1], z = n[2];
        n[0] = -x, n[1] = -z, n[2] = -y;
    };
    const struct {
        const char *name, *object;
        std::vector<Colour> colours, lit;
        void (*shown)(float n[3]);
    } models[] = {
        {"models/butterfly_net.scn",
         "net",
         {grip, wood, hoop, mesh, meshShade},
         {wood, hoop, mesh},
         heldUp},
        {"models/seedtray.scn", "tray", {soil, trayWood}, {trayWood}, nullptr},
    };
    zotest::Extent extent[2];
    for (int i = 0; i < 2; i++) {
        ASSERT_TRUE(copy(models[i].name)) << models[i].name;
        zo_tscn3d *scene = zo_scn3d_load(models[i].name);
        ASSERT_NE(scene, nullptr) << models[i].name;
        std::set<zotest::Colour> colours;
        EXPECT_TRUE(zotest::drawnColours(scene, &colours)) << models[i].name;
        const zotest::Lighting lighting =
            zotest::lightingOf(scene, models[i].colours, models[i].shown);
        for (const Colour &c : models[i].colours)
            EXPECT_EQ(lighting.families.count(c), 1u)
                << models[i].name << ": no face in " << c[0] << "," << c[1] << "," << c[2];
        zotest::expectLitFromAbove(lighting, models[i].lit, models[i].name);
        EXPECT_TRUE(zotest::extentOf(scene, models[i].object, &extent[i])) << models[i].name;
        zo_scn3d_free(scene);
    }
    const zotest::Extent &net = extent[0], &tray = extent[1];
    EXPECT_NEAR(net.lo[2], 0.0f, 0.5f) << "the grip at the origin";
    EXPECT_NEAR(net.hi[2], 232.0f, 0.5f) << "the hoop beyond the handle's end";
    EXPECT_NEAR(net.hi[0] - net.lo[0], 72.0f, 0.5f) << "the hoop across the handle";
    EXPECT_LT(net.hi[1] - net.lo[1], 40.0f) << "the hoop lies along the handle";
    EXPECT_NEAR(tray.hi[0] - tray.lo[0], 4.0f, 0.01f);
    EXPECT_NEAR(tray.hi[1] - tray.lo[1], 0.5f, 0.01f) << "as high as its sides";
    EXPECT_NEAR(tray.hi[2] - tray.lo[2], 2.0f, 0.01f);
}
