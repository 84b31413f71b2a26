// The kitchen garden's content on the built disc: every costume the mode loads answers
// the gardener's animations and holds the hand dummy of each vegetable, each vegetable
// model answers the growing, standing and sunk animations, and the sprite sets the
// generic file lists hold the bags and vegetables the HUD shows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "framework/wg_sprite.h"
#include "game/core/dizozegame.h"
#include "game/core/entity.h"
#include "game/core/tests/world_fixture.h"
#include "game/minigames/kitchengarden/kitchenfield.h"
#include "game/minigames/kitchengarden/kitchensettings.h"
#include "game/minigames/kitchengarden/minigamekitchendizoze.h"

namespace
{

std::string readBuilt(const std::string &name)
{
    std::ifstream in(std::string(ZO_TEST_GAMEDISC) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class KitchenContent : public WorldTest
{
protected:
    bool copy(const std::string &name)
    {
        const std::string bytes = readBuilt(name);
        if (bytes.empty())
            return false;
        addDiscFile(name, bytes);
        return true;
    }
    // The built entity file and the model it names copied into the test's disc; the
    // entity made from it.
    Entity *load(const std::string &config)
    {
        const std::string text = readBuilt(config);
        if (text.empty())
            return nullptr;
        addDiscFile(config, text);
        const size_t from = text.find("Model(\"");
        if (from == std::string::npos)
            return nullptr;
        std::string model = text.substr(from + 7, text.find('"', from + 7) - from - 7);
        model.replace(model.rfind(".mdl"), 4, "_wii.mdl");
        const std::string bytes = readBuilt(model);
        if (bytes.empty())
            return nullptr;
        addDiscFile(model, bytes);
        Entity *e = Entity::Create(config.c_str(), nullptr, -1);
        if (e) {
            entities.push_back(e);
            e->InitActor();
        }
        return e;
    }
};

TEST_F(KitchenContent, CostumesAnswerTheGardenersAnimationsAndHoldEachHandDummy)
{
    const KitchenPatch::VegetableType kinds[] = {KitchenPatch::eCabbage, KitchenPatch::eRadish,
                                                 KitchenPatch::eCarrot};
    for (int costume = 48; costume <= 55; costume++) {
        SCOPED_TRACE(costume);
        Entity *e = load(DizozeGame::GetCharacterFile(costume).getstrbuffer());
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->GetModel(), nullptr);
        for (const char *a : {"grab", "idle_empty", "idle_full", "run_empty", "run_full"})
            EXPECT_TRUE(e->AnimExists(a)) << a;
        for (KitchenPatch::VegetableType kind : kinds) {
            const WEString dummy = KitchenSettings::DummyName(e->mModelName.getstrbuffer(), kind);
            ASSERT_NE(dummy.getstrbuffer()[0], 0) << "model " << e->mModelName.getstrbuffer();
            EXPECT_NE(e->GetObjectFromModel(dummy.getstrbuffer()), nullptr) << dummy.getstrbuffer();
        }
    }
}

TEST_F(KitchenContent, VegetablesAnswerGrowingStandingAndSunk)
{
    for (const char *kind : {"cabbage", "radish", "carrot"}) {
        SCOPED_TRACE(kind);
        Entity *e = load(std::string("config/Objects/") + kind + ".cfg");
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->GetModel(), nullptr);
        for (const char *a :
             {KitchenField::kGrowAnim, KitchenField::kIdleAnim, KitchenField::kUnderAnim})
            EXPECT_TRUE(e->AnimExists(a)) << a;
    }
}

TEST_F(KitchenContent, TheListedSpriteSetsHoldTheBagsAndVegetables)
{
    for (const char *name : {"config/MiniGame/KitchenDizoze/GenericParameters.cfg",
                             "config/MiniGame/KitchenDizoze/SpriteSets.cfg",
                             "config/SpriteSets/KitchenDizoze.cfg", "bitmaps/KitchenDizoze.kvx"})
        ASSERT_TRUE(copy(name)) << name;
    MiniGameKitchenDizoze mode(MiniGameMode::eSinglePlayer, 0);
    mode.mSettings.LoadGeneric();
    mode.LoadSpriteSets(mode.mSettings.mSpriteSetListPath);
    struct Case {
        const char *sprite;
        int width, height;
    };
    const Case cases[] = {{"PlayerBag1", 108, 56},
                          {"PlayerBag2", 108, 56},
                          {"cabbage", 32, 32},
                          {"radish", 32, 32},
                          {"carrot", 32, 32}};
    for (const Case &c : cases) {
        WGSprite *s = WGSpriteSetManager::getinstance()->GetSprite(const_cast<char *>(c.sprite));
        ASSERT_NE(s, nullptr) << c.sprite;
        EXPECT_EQ(s->GetWidth(), c.width) << c.sprite;
        EXPECT_EQ(s->GetHeight(), c.height) << c.sprite;
    }
    mode.ReleaseSpriteSets();
}

} // namespace
