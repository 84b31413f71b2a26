// The kitchen-garden mode on its own: the bag scored with its combo at the player's own
// crate only, nothing dropped during a grab, and the level passed at the required score.
#include <gtest/gtest.h>

#include "game/core/character.h"
#include "game/core/tests/world_fixture.h"
#include "game/core/uimanager.h"
#include "game/minigames/kitchengarden/minigamekitchendizoze.h"

namespace
{

const char *const kFiles[3] = {"config/Objects/cabbage.cfg", "config/Objects/radish.cfg",
                               "config/Objects/carrot.cfg"};

class KitchenModeTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        for (const char *f : kFiles)
            addDiscFile(f, "Name(\"Boy\")\nModel(\"models/boy.mdl\")\n");
        mode = new MiniGameKitchenDizoze(MiniGameMode::eMultiPlayer, 0);
        KitchenSettings &s = mode->mSettings;
        s.mScoring.points[KitchenPatch::eCabbage] = 10;
        s.mScoring.points[KitchenPatch::eRadish] = 7;
        s.mScoring.twoSame = 1.5f;
        s.mDropRange = 50.0f;
        s.mScoreRequired = 36;
        s.mMaxOnField = 3;
        s.mSpawnPeriod = 1e9f; // nothing grows by itself
        mode->mField.CreateObject(3, kFiles);
        for (int i = 0; i < 2; i++)
            mode->mPlayerData[i].character = makeCharacter({0, 0, 0});
        mode->mCrates[0] = zo_vector3d(-300, 0, 0);
        mode->mCrates[1] = zo_vector3d(300, 0, 0);
    }
    void TearDown() override
    {
        for (auto &p : mode->mPlayerData)
            p.character = nullptr; // the fixture's
        delete mode;
        if (UIManager *hud = UIManager::getexistinginstance())
            hud->Clear(); // the floating score labels
        delete UIManager::getexistinginstance();
        WorldTest::TearDown();
    }
    void fillBag(int player)
    {
        auto &bag = mode->mPlayerData[player].bag;
        bag = {mode->mField.GetPool(KitchenPatch::eRadish)[0],
               mode->mField.GetPool(KitchenPatch::eRadish)[1],
               mode->mField.GetPool(KitchenPatch::eCabbage)[0]};
    }
    MiniGameKitchenDizoze *mode = nullptr;
};

TEST_F(KitchenModeTest, EachPlayerScoresAtTheirOwnCrateOnly)
{
    fillBag(0);
    fillBag(1);
    // both stand at crate 1: only player 1 drops
    for (auto &p : mode->mPlayerData)
        p.character->mPosition = zo_vector3d(-290, 0, 10);
    mode->UpdateGame();
    EXPECT_EQ(mode->mPlayerData[0].score, 36) << "floor((2 x 7 + 10) x 1.5)";
    EXPECT_TRUE(mode->mPlayerData[0].bag.empty());
    EXPECT_EQ(mode->mPlayerData[1].score, 0);
    EXPECT_EQ(mode->mPlayerData[1].bag.size(), 3u);
    EXPECT_TRUE(mode->IsLevelPassed()) << "36 is the required score";
    // busy with a grab at its own crate: nothing yet
    mode->mPlayerData[1].busy = true;
    mode->mPlayerData[1].character->mPosition = zo_vector3d(300, 0, 49);
    mode->TryDroppingVegetableInBasket(1);
    EXPECT_EQ(mode->mPlayerData[1].score, 0);
    mode->mPlayerData[1].busy = false;
    mode->TryDroppingVegetableInBasket(1);
    EXPECT_EQ(mode->mPlayerData[1].score, 36);
    EXPECT_TRUE(mode->mPlayerData[1].bag.empty());
    // an empty bag scores nothing
    mode->TryDroppingVegetableInBasket(1);
    EXPECT_EQ(mode->mPlayerData[1].score, 36);
}

} // namespace
