// The dowsing stick's content on the built disc: the garden worlds of the three levels
// carry ground under the whole play area, trees that the springs avoid and that turn
// see-through, the models answer every animation the game plays, and the level files
// and sprite set hold what the game shows.
#include "game/minigames/dowsingstick/tests/dowsing_fixture.h"

#include <fstream>
#include <sstream>

#include "engine/data/zo_field.h"
#include "framework/wg_utils.h"

namespace
{

std::string readBuilt(const std::string &name)
{
    std::ifstream in(std::string(ZO_TEST_GAMEDISC) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

class DowsingContent : public DowsingTest
{
protected:
    bool copy(const std::string &name) const
    {
        const std::string text = readBuilt(name);
        if (text.empty())
            return false;
        driver.platform().addDiscFile(name, text);
        return true;
    }
};

TEST_F(DowsingContent, GardenWorldsHaveGroundTreesAndObstacles)
{
    ASSERT_TRUE(copy("config/MiniGame/DowsingStick/DowsingStick.cfg"));
    const int trees[3] = {3, 4, 5};
    for (int level = 0; level < 3; level++) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(copy("levels/DowsingStick/garden_" + std::to_string(level) + "_wii.wld"));
        game->mBase->free();
        game->mBase = nullptr;
        MiniGameDowsingStick mode(MiniGameMode::eSinglePlayer, level);
        mode.LoadWorld();
        EXPECT_STREQ(mode.mWorldFile.getstrbuffer(),
                     ("levels/DowsingStick/garden_" + std::to_string(level) + "_wii.wld").c_str());
        ASSERT_NE(game->mBase, nullptr);
        // ground under the corners and the middle of the play area
        for (const zo_vector3d p : {zo_vector3d(-850, 0, -990), zo_vector3d(1150, 0, 1300),
                                    zo_vector3d(150, 0, 150), zo_vector3d(-850, 0, 1300)}) {
            zo_vector3d g;
            ASSERT_TRUE(MiniGameDowsingStick::GroundAt(p.x, 0.0f, p.z, g)) << p.x << " " << p.z;
            EXPECT_NEAR(g.y, 0.0f, 2.0f);
        }
        mode.InitVisibilityOccludingEntities();
        EXPECT_EQ(int(mode.mOccludingEntities.size()), trees[level]);
        // the first tree of each level stands on its source's place; a trunk is an
        // obstacle, the open lawn is not
        const zo_vector3d first[3] = {{-500, 0, -600}, {-600, 0, 800}, {-650, 0, -750}};
        mode.mMinDistanceFromObstacle = 60.0f;
        EXPECT_TRUE(mode.HitsObstacle(first[level]));
        EXPECT_TRUE(mode.HitsObstacle(zo_vector3d(first[level].x + 70, 0, first[level].z)));
        EXPECT_FALSE(mode.HitsObstacle(zo_vector3d(first[level].x + 150, 0, first[level].z)));
        // looking down over a tree finds its crown (heights grow downwards), and a place
        // found there is an obstacle too, so no spring is put on a crown
        zo_vector3d top;
        ASSERT_TRUE(MiniGameDowsingStick::GroundAt(first[level].x + 10, 0, first[level].z, top));
        EXPECT_LT(top.y, -200.0f);
        EXPECT_TRUE(mode.HitsObstacle(top));
        mode.UnloadVisibilityOccludingEntity();
    }
}

TEST_F(DowsingContent, ModelsAnswerEveryAnimationTheGamePlays)
{
    struct Case {
        const char *config, *model;
        std::vector<const char *> anims;
    };
    const Case cases[] = {
        {"Dowsing_Boy", "Dowsing_Boy", {"wait", "Wait", "walk", "dig", "win", "fail"}},
        {"Dowsing_Jardiniere_alt",
         "Dowsing_Jardiniere_alt",
         {"wait", "Wait", "walk", "dig", "win", "fail"}},
        {"waterSpring", "waterSpring", {"idleclean", "splash", "idle", "idleflat"}},
        {"DowsingHole", "DowsingHole", {"digging", "idle"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.config);
        ASSERT_TRUE(copy(std::string("config/Characters/") + c.config + ".cfg"));
        ASSERT_TRUE(copy(std::string("models/") + c.model + "_wii.mdl"));
        Entity *e = Entity::Create((std::string("config/Characters/") + c.config + ".cfg").c_str(),
                                   nullptr, -1);
        ASSERT_NE(e, nullptr);
        entities.push_back(e);
        e->InitActor();
        ASSERT_NE(e->GetModel(), nullptr);
        for (const char *a : c.anims)
            EXPECT_TRUE(e->AnimExists(a)) << a;
    }
    // every avatar of the dowsing costumes has its file
    for (int c = 16; c < 24; c++)
        EXPECT_FALSE(readBuilt(DizozeGame::GetCharacterFile(c).getstrbuffer()).empty()) << c;
}

TEST_F(DowsingContent, LevelFilesAndSpritesHoldWhatTheGameShows)
{
    for (int level = 0; level < 3; level++) {
        const std::string name =
            "config/MiniGame/DowsingStick/level" + std::to_string(level) + ".cfg";
        ASSERT_TRUE(copy(name));
        MiniGameDowsingStick mode(MiniGameMode::eSinglePlayer, level);
        mode.LoadLevelConfig();
        EXPECT_TRUE(mode.mNumberOfItem == 2 || mode.mNumberOfItem == 3) << level;
        EXPECT_GT(mode.mGameDuration, 0.0f);
        EXPECT_GT(mode.mDiggingRange, 0.0f);
        EXPECT_LT(mode.mInsaneRange, mode.mHighRange);
        EXPECT_LT(mode.mHighRange, mode.mMediumRange);
        EXPECT_LT(mode.mMediumRange, mode.mLowRange);
    }
    const std::string set = readBuilt("config/SpriteSets/DowsingStick.cfg");
    for (const char *s :
         {"DowsingBranchP1", "DowsingBranchP2", "DowsingBranchBackgroundP1",
          "DowsingBranchBackgroundP2", "Left_Number_Zero", "Left_Number_One", "Left_Number_Two",
          "Left_Number_Three", "Right_Number_Two", "Right_Number_Three", "Slash_Number"})
        EXPECT_NE(set.find(std::string("\"") + s + "\""), std::string::npos) << s;
    for (const char *s : {"S_MG_DI_IN", "S_MG_DI_DHIT", "S_MG_DI_DFND", "S_MG_DI_DNO"})
        EXPECT_FALSE(readBuilt(std::string("sounds_wii/") + s + ".snd").empty()) << s;
}
