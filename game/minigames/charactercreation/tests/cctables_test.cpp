// The snowman's and the scarecrow's item and anchor tables, the item files and the
// anchors made from them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "game/core/coregame.h"
#include "game/minigames/charactercreation/example.h"
#include "game/minigames/charactercreation/tests/cc_fixture.h"

namespace
{

// Pins the tables and lookups the two character creation games are built on. The table tests run
// Init on a figure's data and compare lists that are tied together by index: type to offset,
// offset to model name, anchor index to name, type and rotation. Two more go on from Init to
// InitAnchors and look at the Anchor objects made for one and for two players. The last ones cover
// the item path builder and the factory, whose choice of level file depends on the gameplay mode
// held in GameGlobals. The helper here converts engine strings so that whole lists compare at
// once.
std::vector<std::string> names(const std::vector<WEString> &list)
{
    std::vector<std::string> out;
    for (const WEString &s : list)
        out.push_back(s.getstrbuffer());
    return out;
}

} // namespace

TEST_F(CharacterCreationTest, SnowmanTables)
{
    SnowmanDatas d(MiniGameMode::eSinglePlayer);
    d.Init();
    // Models are numbered from 1 and each count is one above the highest number: type 0 has count
    // 3 and models 1 and 2, type 1 has count 5 and models 1 to 4.
    EXPECT_EQ(d.GetTypeModelCountList(), (std::vector<int>{3, 5, 2, 2, 5, 3, 2, 3}));
    EXPECT_EQ(d.GetPlacementCountList(), (std::vector<int>{1, 1, 2, 2, 2, 1, 1, 1}));
    // Offset plus model number is the index into the model names: (0, 1) gives -1 + 1 = 0, the
    // first name, and (7, 2) gives 13 + 2 = 15, the last of 16. Types 2 and 3 share offset 5
    // because both use the arm at index 6.
    EXPECT_EQ(d.GetModelOffSetList(), (std::vector<int>{-1, 1, 5, 5, 6, 10, 12, 13}));
    // Running sum of the placement counts, so it holds the first anchor of a type: type 4 starts
    // at 1 + 1 + 2 + 2 = 6 and owns anchors 6 and 7.
    EXPECT_EQ(d.GetListOffSet(), (std::vector<int>{0, 1, 2, 4, 6, 8, 9, 10}));
    EXPECT_EQ(d.GetTypeList(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(d.GetAnchorTypeList(), (std::vector<int>{0, 1, 2, 2, 3, 3, 4, 4, 5, 6, 7}));
    const std::vector<std::string> models = names(d.GetModelNameList());
    ASSERT_EQ(models.size(), 16u);
    EXPECT_EQ(models.front(), "eyes_big");
    EXPECT_EQ(models.back(), "button_red");
    const std::vector<std::string> shadows = names(d.GetShadowModelNameList());
    // One shadow has no model. It has to stay last, because indices 0 to 15 are paired with the
    // model names.
    ASSERT_EQ(shadows.size(), 17u);
    for (size_t i = 0; i < models.size(); i++)
        EXPECT_EQ(shadows[i], "shadow_" + models[i]);
    EXPECT_EQ(shadows.back(), "shadow_neck_tie");
    EXPECT_EQ(names(d.GetAnchorNameList()),
              (std::vector<std::string>{"eyes", "mouth_x24", "lefthand_ym30", "lefthand_ym120",
                                        "righthand_y30", "righthand_y120", "hatfront_x15ym26z7",
                                        "hatmiddle", "nose_x90", "neck", "button01"}));
    const std::vector<zo_vector3d> rot = d.GetAchorRotationList();
    ASSERT_EQ(rot.size(), 11u);
    // The angles follow the numbers in the anchor names, with negative turns stored as 360 minus
    // the value: x24 becomes 336. For the hat front, x15 becomes 345, while ym26 ends up in z as
    // 26 and z7 in y as 353.
    EXPECT_EQ(rot[1].x, 336.0f);
    EXPECT_EQ(rot[4].z, 330.0f);
    EXPECT_EQ(rot[6].x, 345.0f);
    EXPECT_EQ(rot[6].y, 353.0f);
    EXPECT_EQ(rot[6].z, 26.0f);
    EXPECT_EQ(rot[8].x, 270.0f);
    EXPECT_EQ(d.GetPickingZoneSizeOffsetList().size(), 16u);
    // every (type, model) pair names a model of its type and a file of its stem
    const struct {
        int type, model;
        const char *name, *file;
    } cases[] = {
        {0, 1, "eyes_big", "eye1.cfg"},      {1, 4, "pipe", "mouth4.cfg"},
        {2, 1, "arm_branch", "arm1.cfg"},    {3, 1, "arm_branch", "arm1.cfg"},
        {4, 3, "hat_highshape", "hat3.cfg"}, {5, 2, "nose_carrot", "nose2.cfg"},
        {6, 1, "neck_scarf", "neck1.cfg"},   {7, 2, "button_red", "belly2.cfg"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(str(d.ModelNameOf(c.type, c.model)), c.name) << c.type;
        EXPECT_EQ(str(d.ItemFileOf(c.type, c.model)),
                  std::string("config/MiniGame/Snowman/items/") + c.file)
            << c.type;
    }
    // Both pairs lie outside the tables. For type 0 and model 9 the sum -1 + 9 = 8 is still a
    // valid index, a hat's, so the model number has to be checked against its own type.
    EXPECT_EQ(str(d.ModelNameOf(8, 1)), "");
    EXPECT_EQ(str(d.ModelNameOf(0, 9)), "");
}

TEST_F(CharacterCreationTest, ScarecrowTables)
{
    ScarecrowDatas d(MiniGameMode::eSinglePlayer);
    d.Init();
    EXPECT_EQ(d.GetTypeModelCountList(), (std::vector<int>{4, 4, 3, 4, 3}));
    EXPECT_EQ(d.GetPlacementCountList(), (std::vector<int>{1, 1, 1, 1, 1}));
    // Same rule as for the snowman: type 4 with model 2 gives 10 + 2 = 12, the last of the 13
    // names.
    EXPECT_EQ(d.GetModelOffSetList(), (std::vector<int>{-1, 2, 5, 7, 10}));
    EXPECT_EQ(d.GetListOffSet(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(d.GetAnchorTypeList(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(names(d.GetAnchorNameList()),
              (std::vector<std::string>{"sc_head", "sc_torso1", "sc_pant", "sc_hat", "sc_torso2"}));
    EXPECT_EQ(d.GetModelNameList().size(), 13u);
    EXPECT_EQ(d.GetShadowModelNameList().size(), 13u);
    EXPECT_EQ(str(d.ModelNameOf(1, 3)), "torso1_tshirt_c");
    EXPECT_EQ(str(d.ItemFileOf(1, 1)), "config/MiniGame/Scarecrow/items/torso11.cfg");
    EXPECT_EQ(str(d.ModelNameOf(4, 2)), "torso2_trenchcoat");
    EXPECT_EQ(str(d.ItemFileOf(4, 2)), "config/MiniGame/Scarecrow/items/torso22.cfg");
    EXPECT_EQ(d.mTitleOffset, 160.0f);
    EXPECT_FALSE(d.mWinter);
}

TEST_F(CharacterCreationTest, AFigureWithoutAnAnchorObjectKeepsTheListsAligned)
{
    // Has to come before Init, so that the warning checked below is captured.
    zotest::captureConsole();
    SnowmanDatas d(MiniGameMode::eMultiPlayer);
    d.Init(); // no example figure: no anchor object at all
    const std::vector<zo_vector3d> at = d.GetAnchorPositionList();
    // A missing anchor object still takes up an entry; otherwise later positions would slip
    // against the names, types and rotations of the same index.
    ASSERT_EQ(at.size(), 11u);
    for (const zo_vector3d &p : at)
        EXPECT_TRUE(p.x == 0.0f && p.y == 0.0f && p.z == 0.0f);
    EXPECT_TRUE(zotest::consoleSaw("CharacterCreationDatas::InitAnchorPosition : no anchor "
                                   "object \"hatmiddle\" in the figure; it is placed at (0, 0, 0)"))
        << zotest::consoleText();
    // the anchors of both players: the build position, the angles converted
    d.mBuildPositions[0] = zo_vector3d(10.0f, 20.0f, 30.0f);
    d.mBuildPositions[1] = zo_vector3d(-10.0f, 0.0f, 0.0f);
    // Reads the build positions, so they must be set by now. With all figure positions at zero,
    // each anchor lands exactly on its player's build position.
    d.InitAnchors();
    ASSERT_EQ(d.GetAnchorList(0).size(), 11u);
    ASSERT_EQ(d.GetAnchorList(1).size(), 11u);
    // Anchor 6 is the first of type 4, as the list offsets say.
    const Anchor *hat = d.GetAnchorList(0)[6];
    EXPECT_EQ(hat->mId, 6);
    EXPECT_EQ(hat->mType, 4);
    EXPECT_EQ(str(hat->mName), "hatfront_x15ym26z7");
    EXPECT_EQ(hat->mPosition.x, 10.0f);
    EXPECT_EQ(hat->mPosition.z, 30.0f);
    EXPECT_EQ(hat->mAngles.x, float(zo_eng3d_degtoang(345.0f)));
    EXPECT_EQ(hat->mAngles.z, float(zo_eng3d_degtoang(26.0f)));
    EXPECT_EQ(d.GetAnchorList(1)[0]->mPlayer, DizozeGame::eWiimote2);
    EXPECT_EQ(d.GetAnchorList(1)[0]->mPosition.x, -10.0f);
    d.UnLoad();
    EXPECT_TRUE(d.GetAnchorList(0).empty());
    EXPECT_TRUE(d.GetAnchorList(1).empty());
}

TEST_F(CharacterCreationTest, SoloMakesAnchorsForPlayerOneOnly)
{
    ScarecrowDatas d(MiniGameMode::eSinglePlayer);
    d.Init();
    // In single player mode only the first list is filled; the multiplayer test above gets 11
    // anchors in both.
    d.InitAnchors();
    EXPECT_EQ(d.GetAnchorList(0).size(), 5u);
    EXPECT_TRUE(d.GetAnchorList(1).empty());
}

TEST_F(CharacterCreationTest, ExampleItemFilePath)
{
    Example e;
    // A new Example points at the Snowman directory until mDirectory is changed. The model number
    // is appended directly to the stem, so "torso2" with 1 gives torso21.
    EXPECT_EQ(str(e.BuildCFGPath(WEString("hat"), 3)), "config/MiniGame/Snowman/items/hat3.cfg");
    e.mDirectory = "Scarecrow";
    EXPECT_EQ(str(e.BuildCFGPath(WEString("torso2"), 1)),
              "config/MiniGame/Scarecrow/items/torso21.cfg");
}

TEST_F(CharacterCreationTest, FactoryMakesBothGamesWithTheirLevelFiles)
{
    // (id, two players, level, level file)
    const struct {
        int id;
        bool two;
        int level;
        const char *file;
    } cases[] = {
        {4, false, 0, "config/MiniGame/Snowman/level0.cfg"},
        {4, false, 1, "config/MiniGame/Snowman/level1.cfg"},
        {4, true, 0, "config/MiniGame/Snowman/level2.cfg"},
        {9, false, 2, "config/MiniGame/Scarecrow/level2.cfg"},
        {9, true, 1, "config/MiniGame/Scarecrow/level2.cfg"},
    };
    for (const auto &c : cases) {
        // Must be set before the factory runs: two players get level2.cfg whatever the level,
        // while a single player gets the file of the level's own number.
        GameGlobals::getinstance()->SetGameplayMode(c.two ? MiniGameMode::eMultiPlayer
                                                          : MiniGameMode::eSinglePlayer);
        std::unique_ptr<MiniGame> mode(CoreGame::CreateMiniGame(c.id, c.level));
        auto *game = dynamic_cast<CharacterCreationGame *>(mode.get());
        ASSERT_NE(game, nullptr) << c.id;
        EXPECT_EQ(game->GetMiniGameId(), c.id);
        EXPECT_EQ(str(game->mLevelFile), c.file);
        EXPECT_EQ(game->PlayerCount(), c.two ? 2 : 1);
        EXPECT_STREQ(game->GetObjectiveId(true), "IC_OBJECTIVE");
        EXPECT_STREQ(game->GetObjectiveId(false), "IC_OBJECTIVE_MP");
        EXPECT_STREQ(game->GetGameTitleId(), c.id == 4 ? "W_MG_SNOWMAN" : "W_MG_SCARECROW");
    }
    // Drops the singleton, so the two-player mode of the last case does not carry over into other
    // tests.
    delete GameGlobals::getexistinginstance();
}
