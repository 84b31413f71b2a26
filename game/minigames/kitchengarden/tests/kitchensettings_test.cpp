// The kitchen garden's settings: the level file of each level, the files' values, the
// number of vegetables kept within the reachable cells, the costumes and the hand
// dummies.
#include <gtest/gtest.h>

#include <string>

#include "game/core/tests/game_fixture.h"
#include "game/minigames/kitchengarden/kitchensettings.h"

namespace
{

using KitchenSettingsTest = GameTest;

// None of these lookups needs a settings object or a mounted disc, so the test runs without the
// game fixture.
TEST(KitchenSettings, LevelFilesCostumesAndDummies)
{
    EXPECT_STREQ(KitchenSettings::LevelPath(2).getstrbuffer(),
                 "config/MiniGame/KitchenDizoze/level2.cfg");
    // The mode takes part in the lookup as well as the avatar: costume 55 belongs to avatar 15
    // with a single player but to avatar 7 with several, while avatar 3 gets 51 in both.
    struct Costume {
        MiniGameMode::Mode mode;
        int avatar, costume;
    } costumes[] = {{MiniGameMode::eSinglePlayer, 9, 49},
                    {MiniGameMode::eSinglePlayer, 3, 51},
                    {MiniGameMode::eSinglePlayer, 15, 55},
                    {MiniGameMode::eMultiPlayer, 3, 51},
                    {MiniGameMode::eMultiPlayer, 7, 55}};
    for (const Costume &c : costumes)
        EXPECT_EQ(KitchenSettings::Costume(c.mode, c.avatar), c.costume) << c.avatar;

    // Models match whatever their letter case, and the alternative models share the dummies of the
    // plain ones. The last two rows must give an empty name: a model without the _KG ending, and a
    // type past the three vegetables.
    struct Dummy {
        const char *model;
        KitchenPatch::VegetableType type;
        const char *dummy;
    } dummies[] = {
        {"jardinier_model_KG", KitchenPatch::eCabbage, "Dummy_Cabbage"},
        {"JARDINIER_MODEL_ALT_KG", KitchenPatch::eRadish, "dummy_radish"},
        {"jardiniere_model_kg", KitchenPatch::eCarrot, "dummy_jardiniere_carrot"},
        {"girl1_model_alt_KG", KitchenPatch::eRadish, "dummy_girl1_radish"},
        {"boy1_model_KG", KitchenPatch::eCarrot, "dummy_boy1_carrot"},
        {"boy1_model", KitchenPatch::eCarrot, ""},
        {"boy1_model_KG", KitchenPatch::VegetableType(3), ""},
    };
    for (const Dummy &d : dummies)
        EXPECT_STREQ(KitchenSettings::DummyName(d.model, d.type).getstrbuffer(), d.dummy)
            << d.model;
    EXPECT_STREQ(KitchenSettings::DummyName(nullptr, KitchenPatch::eCabbage).getstrbuffer(), "");
}

TEST_F(KitchenSettingsTest, FilesAndTheVegetablesOnTheField)
{
    // The pickup range holds two numbers on purpose, to show that only the first is kept.
    driver.platform().addDiscFile(
        KitchenSettings::kGenericPath,
        "RANGE_PICKUP_VEGETABLE(\"120,9\")\nCONE_OFFSET(\"-20\")\nCAMERA_POS(\"1,2,3\")\n"
        "CAMERA_ROT(\"-900.7,15.2,4\")\nPLAYER0(\"-50,0,60\")\nPLAYER1(\"50,0,60\")\n"
        "SOUNDS_LIST_PATH(\"config/MiniGame/KitchenDizoze/Sounds.cfg\")\n");
    KitchenSettings s;
    s.LoadGeneric();
    EXPECT_EQ(s.mPickupRange, 120.0f) << "element 0";
    EXPECT_EQ(s.mConeOffset, -20.0f);
    // The fraction must survive, so the rotation is not cut to whole units.
    EXPECT_EQ(s.mCameraRotation.x, -900.7f);
    EXPECT_EQ(s.mPlayerStart[1].x, 50.0f);
    EXPECT_STREQ(s.mSoundListPath.getstrbuffer(), "config/MiniGame/KitchenDizoze/Sounds.cfg");

    // The limit is held between 0 and 56: 1000 comes down to 56 and -4 goes up to 0. Keep the 30
    // row last, because the missing file check below expects the values it leaves behind.
    struct Case {
        const char *max;
        int kept;
    } cases[] = {{"1000", 56}, {"56", 56}, {"-4", 0}, {"30", 30}};
    for (const Case &c : cases) {
        driver.platform().addDiscFile(
            "config/MiniGame/KitchenDizoze/level0.cfg",
            std::string("MAX_VEGETABLES_ON_FIELD(\"") + c.max +
                "\")\nSCORE_PER_CABBAGE(\"10\")\nTHREE_SAME_COMBO_MODIFIER(\"1.5\")\n"
                "GAME_DURATION(\"45.5\")\nSCORE_REQUIRED(\"45\")\n");
        s.LoadLevel(KitchenSettings::LevelPath(0).getstrbuffer());
        EXPECT_EQ(s.mMaxOnField, c.kept) << c.max;
        EXPECT_EQ(s.mScoring.points[KitchenPatch::eCabbage], 10);
        EXPECT_EQ(s.mScoring.threeSame, 1.5f);
        EXPECT_EQ(s.mGameDuration, 45.5f);
        EXPECT_EQ(s.mScoreRequired, 45);
    }
    // a missing level file changes nothing
    s.LoadLevel("config/MiniGame/KitchenDizoze/level9.cfg");
    // Still the 30 of the last case, not a default.
    EXPECT_EQ(s.mMaxOnField, 30);
    EXPECT_EQ(s.mScoreRequired, 45);
}

} // namespace
